/*
 * Writes a race meeting's results as HTML, JPEG or PDF printouts, with optional XML and CSV data
 * files and an HTML index page. CreateWebFiles takes the choices from a dialog, or from the stored
 * preferences when run automatically, shows a progress window and hands the chosen class names to
 * RunWebFiles. That function walks the race files and the class table, calls the printouts with
 * one shared PrintoutList, and builds the index from the titles left in that list. Preferences are
 * changed for the length of a run and put back by a guard object. The dialog's widgets are found
 * again by object name, so building and reading it must use the same name functions.
 */
#include "printouts/WebFiles.h"

#include "kit/tvCommaText.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvTextFile.h"
#include "kit/tvTranslation.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "output/HtmlWriter.h"
#include "output/OverallPrint.h"
#include "output/PrintJob.h"
#include "output/RecordListings.h"
#include "output/ReportHeading.h"
#include "output/SummaryPrint.h"
#include "printouts/CombinedResultsPrint.h"
#include "progression/FinishingPositions.h"
#include "printouts/QualifyingListsPrint.h"
#include "printouts/RaceAnalysisPrint.h"
#include "progression/RaceResultFile.h"
#include "printouts/RaceResultsPrint.h"
#include "progression/RaceTexts.h"
#include "results/MeetingSummary.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

namespace {

const QString WebFilesLogName = QStringLiteral("CreateWebFiles");
const QString WebFilesCaption = QStringLiteral("Create Web Files");
const QString XmlFileName = QStringLiteral("AllDriverResults.xml");
const QString CopyrightNotice = QStringLiteral("Copyright (c) the Tarvex developers");

constexpr int AsHtml = 1;
constexpr int AsJpeg = 2;
constexpr int AsPdf = 3;
// The two box numbers below are positions in BoxSettings counted from 0, so adding or moving a
// setting means changing them too.
constexpr int BoxCount = 12;
constexpr int IncludeAllBox = 11;
constexpr int PersonalBestBox = 7;
constexpr int DialogLeft = 10;
constexpr int ProgressWidth = 420;
constexpr int WebFilesProgressListHeight = 150;
constexpr int ClassListHeight = 100;
constexpr int SelectionWidth = 420;

// The twelve settings in the order of the dialog's boxes.
bool TPreferences::* const BoxSettings[BoxCount] = {
    &TPreferences::CreateWebFilesResults,       &TPreferences::CreateWebFilesAnalysis,
    &TPreferences::CreateWebFilesQualifying,    &TPreferences::CreateWebFilesCombined,
    &TPreferences::CreateWebFilesFullSummary,   &TPreferences::CreateWebFilesPresentation,
    &TPreferences::CreateWebFilesDriverPScore,  &TPreferences::CreateWebFilesPersonalBests,
    &TPreferences::CreateWebFilesCSVFile,       &TPreferences::CreateWebFilesXMLFile,
    &TPreferences::CreateWebFilesIndexFile,     &TPreferences::CreateWebFilesIncludeAll,
};

// Captions are paired with BoxSettings by index alone, so both lists must have the same length and
// order. The words for meeting and driver come from the preferences.
QStringList BoxCaptions(const TPreferences& P)
{
    return {QStringLiteral("Race Results"),
            QStringLiteral("Race Analysis (lap times)"),
            QStringLiteral("Qualifying Lists"),
            QStringLiteral("Round/Leg/Ch Tree Combined Results"),
            QStringLiteral("Full ") + P.DescriptionMeeting + QStringLiteral(" Summary"),
            QStringLiteral("Presentation Summary"),
            P.DescriptionDriverPScore,
            P.DescriptionDriver + QStringLiteral("s' Personal Best Times"),
            QStringLiteral("\"CSV\" file of all ") + P.DescriptionDriver + QStringLiteral("s' results"),
            QStringLiteral("\"XML\" file of all ") + P.DescriptionDriver + QStringLiteral("s' results"),
            QStringLiteral("Create index file"),
            QStringLiteral("Include all classes in output")};
}

const QStringList RadioCaptions = {QStringLiteral("Create HTML files with index"), QStringLiteral("Create JPEG Image files"),
                                   QStringLiteral("Create PDF files")};

// Box names count from 0 but radio names from 1: RadioName(0) gives WebFilesRadio1. Callers pass
// the index counted from 0 in both cases.
QString BoxName(int I) { return QStringLiteral("WebFilesBox%1").arg(I); }
QString RadioName(int I) { return QStringLiteral("WebFilesRadio%1").arg(I + 1); }
const QString ClassListName = QStringLiteral("WebFilesClassList");
const QString ProgressListName = QStringLiteral("WebFilesProgress");

// The class list follows "Include all classes in output": usable only while it is unchecked,
// and every class ticked again when it is checked.
void FollowIncludeAll(TCustomDialogForm& Dialog)
{
    auto* All = Dialog.findChild<QCheckBox*>(BoxName(IncludeAllBox));
    auto* List = Dialog.findChild<QListWidget*>(ClassListName);
    // Without both widgets there is nothing to keep in step, so a partly built dialog is left as
    // it is.
    if (All == nullptr || List == nullptr)
        return;
    List->setEnabled(!All->isChecked());
    if (All->isChecked())
        for (int I = 0; I < List->count(); ++I)
            List->item(I)->setCheckState(Qt::Checked);
}

// Only Name is trimmed here; the entries of Selected are compared as they stand. They come from
// WebFilesClassNames, which has trimmed them already.
bool ClassSelected(const QStringList& Selected, const QString& Name)
{
    return Selected.contains(Name.trimmed(), Qt::CaseInsensitive);
}

// Value goes in unchanged, so callers must pass free text through EscapeXMLText first. Numbers and
// fixed letters need no escaping.
QString XmlElement(int Indent, const QString& Tag, const QString& Value)
{
    return QString(Indent, QLatin1Char(' ')) + QLatin1Char('<') + Tag + QLatin1Char('>') + Value + QStringLiteral("</")
           + Tag + QLatin1Char('>');
}

// Finals share the round counter with the heats and are numbered above NumberOfHeatRounds; a round
// equal to that number is still a heat.
bool WebFilesIsFinalRound(const TResizeRunRace& Race) { return Race.RndNo > NumberOfHeatRounds; }

// Puts back what the run changed, whichever way it ends.
class TWebFilesRunGuard {
public:
    // Must be created before the run changes a preference, since the values copied here are the
    // ones put back. The guard keeps a reference, so the preferences must outlive it.
    explicit TWebFilesRunGuard(TPreferences& P)
        : FPreferences(P), FDestinations(P.PrinterDestinationAll), FViaLAN(P.HTMLviaLANUse)
    {
    }
    ~TWebFilesRunGuard()
    {
        FPreferences.PrinterDestinationAll = FDestinations;
        FPreferences.HTMLviaLANUse = FViaLAN;
        // Also drops the title list when an exception ends the run, so no later printout finds a
        // half-filled one.
        PrintoutList.reset();
        PrintoutListPos = 0;
    }
    // A copy would restore the preferences a second time when it was destroyed, so copying is
    // ruled out.
    TWebFilesRunGuard(const TWebFilesRunGuard&) = delete;
    TWebFilesRunGuard& operator=(const TWebFilesRunGuard&) = delete;

private:
    TPreferences& FPreferences;
    QString FDestinations;
    bool FViaLAN;
};

// Expects Titles to name pages that exist, as WrittenTitles ensures. An empty list still gives a
// page, with the closing line but no links.
void WriteIndexPage(const TPreferences& P, const QStringList& Titles)
{
    std::unique_ptr<TPrintSystem> Job =
        PrintSystemCreate(P.DescriptionMeeting + QStringLiteral(" Results Index"), QStringLiteral("H"), IndexFile, false);
    if (!Job)
        return;
    Job->PrintMarkup(1, u'D', QStringLiteral("<CENTER>"), false, PRINT_AS_IS);
    Job->Print(PRINT_NEW_LINE, u' ', QString(), false, PRINT_AS_IS);
    for (const QString& Title : Titles) {
        Job->Print(PRINT_NEW_LINE, u'D', QString(), false, PRINT_AS_IS);
        // The link target is built from the full title, giving the same file name that
        // WrittenTitles looks for. The visible text is shortened by IndexLinkText and escaped
        // separately, because it is placed inside ready-made markup.
        Job->PrintMarkup(1, u'D',
                         QStringLiteral("<A HREF=\"") + HTMLFileLink(ConvertTitleToFileName(Title) + QStringLiteral(".html")) + QStringLiteral("\">")
                             + EscapeHTMLText(IndexLinkText(Title)) + QStringLiteral("</A>"),
                         false, PRINT_AS_IS);
    }
    for (int I = 0; I < 3; ++I)
        Job->Print(PRINT_NEW_LINE, u' ', QString(), false, PRINT_AS_IS);
    Job->Print(1, u'I', QStringLiteral("Produced with Tarvex automatic Web File Creation"), false, PRINT_AS_IS);
    Job->Print(PRINT_NEW_LINE, u'S', QString(), false, PRINT_AS_IS);
    Job->Print(PRINT_NEW_LINE, u'D', QString(), false, PRINT_AS_IS);
    Job->PrintMarkup(1, u'D', QStringLiteral("</CENTER>"), false, PRINT_AS_IS);
    Job->PrinterClose(false);
}

// The meeting's reports folder, also before a meeting set it; empty without a meeting folder.
QString ReportsFolder()
{
    if (!MeetingReportsDirectory.isEmpty())
        return MeetingReportsDirectory;
    // CreateWebFiles relies on the empty result to stop before anything is written, so a missing
    // meeting folder must not be joined with FileOutput into a relative path.
    return SaveDirectory.isEmpty() ? QString() : JoinPath(SaveDirectory, FileOutput);
}

// The titles whose page this run wrote; a report that found nothing wrote none.
QStringList WrittenTitles(const QStringList& Titles, const QDateTime& Started)
{
    QStringList Written;
    for (const QString& Title : Titles) {
        const QFileInfo Page(JoinPath(ReportsFolder(), ConvertTitleToFileName(Title) + QStringLiteral(".html")));
        // A page of the same name left by an earlier run exists too, but its older file time keeps
        // it out of the index.
        if (Page.exists() && Page.lastModified() >= Started)
            Written << Title;
    }
    return Written;
}

// The path cut into pieces that each fit the progress list.
QStringList CutToWidth(const QString& Path, const QFontMetrics& Metrics, int Width)
{
    QStringList Pieces;
    QString Piece;
    for (const QChar C : Path) {
        // The test for an empty piece lets every piece take at least one character, even one wider
        // than Width, so no empty pieces arise. The cut falls at any character, not just at folder
        // separators: if four characters fit, abcdefghij becomes abcd, efgh and ij. An empty path
        // gives no pieces.
        if (!Piece.isEmpty() && Metrics.horizontalAdvance(Piece + C) > Width) {
            Pieces << Piece;
            Piece.clear();
        }
        Piece += C;
    }
    if (!Piece.isEmpty())
        Pieces << Piece;
    return Pieces;
}

} // namespace

// Makes text fit for the content of an XML element. Control characters below 0x20 are dropped
// except the tab, so line breaks disappear as well. Quotes are left alone, which makes the result
// unsuitable for an attribute value.
QString EscapeXMLText(const QString& Text)
{
    QString Out;
    Out.reserve(Text.size());
    // The check for two closing brackets looks at Out and not at the input. If a dropped control
    // character stood between the brackets and the greater-than sign, the three would become
    // neighbours in the output, and this still catches them.
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        if ((U < 0x20 && U != u'\t') || U == 0xFFFE || U == 0xFFFF)
            continue;  // XML 1.0 has no way to carry these
        if (U == u'&')
            Out += QStringLiteral("&amp;");
        else if (U == u'<')
            Out += QStringLiteral("&lt;");
        else if (U == u'>' && Out.endsWith(QStringLiteral("]]")))
            Out += QStringLiteral("&gt;");  // "]]>" may not stand in a text
        else
            Out += C;
    }
    return Out;
}

// Cuts the six characters of the leading word and its space, so "Print Race Results" becomes "Race
// Results". The match is case-sensitive and only at the start; other titles come back unchanged.
QString IndexLinkText(const QString& Title)
{
    return Title.startsWith(QStringLiteral("Print ")) ? Title.mid(6) : Title;
}

// The class table counts from row 1 and ends at the first blank name, so rows behind a gap are not
// seen. A class may fill several rows, one for each group; the first spelling is kept and later
// ones differing only in case are skipped.
QStringList WebFilesClassNames()
{
    QStringList Names;
    for (int Row = 1; !RaceData->Name.GetValue(Row).trimmed().isEmpty(); ++Row) {
        const QString Name = RaceData->Name.GetValue(Row).trimmed();
        if (!Names.contains(Name, Qt::CaseInsensitive))
            Names << Name;
    }
    return Names;
}

// Returns one car's lap times in seconds with three decimals, joined as comma text: a stored 12345
// becomes 12.345. Car counts from 1, as in the callers' loops.
QString WebFilesLapList(TResizeRunRace& Race, int Car)
{
    const TResizeLongintX2& Times = Race.Drivers[0]->RaceTimes;
    QStringList Laps;
    // A list always ends: past the stored columns every entry is 0.
    const int Last = Times.GetLength(Car) + 3;
    // The entry is added before the end test, so the one that ends the list is written too. Last
    // is a second stop that bounds the loop whatever the stored times hold.
    for (int Column = GetFirstLap(&Race); Column <= Last; ++Column) {
        Laps << QString::number(Times.GetValue(Car, Column) / 1000.0, 'f', 3);
        if (IsEndOfRaceTimes(Car, Column, Times))
            break;
    }
    return CommaTextJoin(Laps);
}

// Builds the lines of one race, indented to sit inside the meeting element that RunWebFiles opens
// and closes. RacePosition is read as it stands, so the positions must be worked out before the
// call.
QStringList WebFilesXmlRace(TResizeRunRace& Race)
{
    const TResizeRunRaceDriver& D = *Race.Drivers[0];
    QStringList Lines{QStringLiteral("    <race>"),
                      XmlElement(6, QStringLiteral("title"), EscapeXMLText(Race.Name.trimmed())),
                      XmlElement(6, QStringLiteral("group"), EscapeXMLText(QString(Race.Group))),
                      XmlElement(6, QStringLiteral("raceduration"), QString::number(Race.Rtime)),
                      XmlElement(6, QStringLiteral("durationmethod"), Race.DurnMth == 1 ? QStringLiteral("T") : QStringLiteral("L")),
                      XmlElement(6, QStringLiteral("round"), WebFilesIsFinalRound(Race) ? QStringLiteral("F") : QString::number(Race.RndNo)),
                      XmlElement(6, QStringLiteral("leg"), QString::number(Race.LegNo))};
    // A blank name marks an unused car and not the end of the list, so the loop goes on and later
    // cars are still written.
    for (int Car = 1; Car <= D.Name.GetLength(); ++Car) {
        const QString Name = D.Name.GetValue(Car);
        if (Name.trimmed().isEmpty())
            continue;
        Lines << QStringLiteral("      <driver>") << XmlElement(8, QStringLiteral("name"), EscapeXMLText(Name))
              << XmlElement(8, QStringLiteral("position"), QString::number(D.RacePosition.GetValue(Car)))
              << XmlElement(8, QStringLiteral("laps"), EscapeXMLText(WebFilesLapList(Race, Car)))
              << QStringLiteral("      </driver>");
    }
    Lines << QStringLiteral("    </race>");
    return Lines;
}

// Gives one record for each named car. Unlike the XML it needs no finishing positions, only laps,
// final time and best lap.
QStringList WebFilesCsvRecords(TResizeRunRace& Race)
{
    const TResizeRunRaceDriver& D = *Race.Drivers[0];
    QStringList Records;
    const bool Final = WebFilesIsFinalRound(Race);
    for (int Car = 1; Car <= D.Name.GetLength(); ++Car) {
        const QString Name = D.Name.GetValue(Car);
        if (Name.trimmed().isEmpty())
            continue;
        // The order of these ten cells must match the column line RunWebFiles writes at the top of
        // the file. A heat in round 3 gives 3 and leg 0, a final's second leg gives F and 2. A
        // best lap that was not set becomes an empty cell, so it can't be taken for a time of 0.
        QStringList Cells{Race.Name.trimmed(), QString(Race.Group), QString::number(Race.Rtime),
                          QString::number(Race.DurnMth), Final ? QStringLiteral("F") : QString::number(Race.RndNo),
                          Final ? QString::number(Race.LegNo) : QStringLiteral("0"), Name,
                          QString::number(D.LapsDone.GetValue(Car)), QString::number(D.FinalTime.GetValue(Car)),
                          IsLapTimeSet(D.BestLap.GetValue(Car)) ? QString::number(D.BestLap.GetValue(Car)) : QString()};
        // Done on each cell while it still stands alone; after CommaTextJoin the record is a
        // single string and the cells can't be treated one by one.
        for (QString& Cell : Cells)
            Cell = SpreadsheetSafeCell(Cell);
        Records << CommaTextJoin(Cells);
    }
    return Records;
}

// Needs LivePreferences, RaceData and a reports folder, which CreateWebFiles checks beforehand.
// Progress receives each status line, and FolderLine gets the output folder once, at the very end.
void RunWebFiles(const QStringList& Selected, const std::function<void(const QString&)>& Progress,
                 const std::function<void(const QString&)>& FolderLine)
{
    TPreferences& P = *LivePreferences;
    TWebFilesRunGuard Guard(P);
    // Any stored value other than JPEG or PDF counts as HTML, the same rule the dialog uses to
    // tick its first button.
    const bool Html = P.CreateWebFilesAs != AsJpeg && P.CreateWebFilesAs != AsPdf;
    P.PrinterDestinationAll = Html ? QStringLiteral("H") : P.CreateWebFilesAs == AsJpeg ? QStringLiteral("J") : QStringLiteral("Q");
    WebFilesIndexWanted = P.CreateWebFilesIndexFile;
    P.HTMLviaLANUse = false;
    // Pages written from now on are this run's; the index links only those.
    const QDateTime Started = QDateTime::currentDateTime().addSecs(-2);

    const QString Folder = ReportsFolder();
    // The XML declaration written below names no encoding, which by the standard means UTF-8, so
    // this file must stay UTF-8.
    TTextFile Xml(TTextFile::TTextEncoding::Utf8);
    TTextFile Csv;
    // The two data files are opened directly here, so their folder has to exist first. An existing
    // folder is no error for mkpath.
    if (P.CreateWebFilesXMLFile || P.CreateWebFilesCSVFile)
        QDir().mkpath(Folder);
    if (P.CreateWebFilesXMLFile) {
        Xml.OpenWrite(JoinPath(Folder, XmlFileName));
        Xml.WriteLine(QStringLiteral("<?xml version=\"1.0\"?>"));
        Xml.WriteLine(QStringLiteral("  <meeting>"));
        Xml.WriteLine(XmlElement(4, QStringLiteral("created"),
                                 QStringLiteral("Tarvex Race Management System ") + ExeVersion + QLatin1Char('.') + ExeRelease));
        Xml.WriteLine(XmlElement(4, QStringLiteral("copyright"), EscapeXMLText(CopyrightNotice)));
        Xml.WriteLine(XmlElement(4, QStringLiteral("description"), EscapeXMLText(MeetingDescription)));
    }
    if (P.CreateWebFilesCSVFile) {
        Csv.OpenWrite(JoinPath(Folder, WebCSVFile));
        PrintHeading(&Csv, QStringLiteral("T"), 0, MeetingDescription);
        Csv.WriteLine(QStringLiteral("Class,Group,RaceDuration,Mins/Laps,Round,Leg,DriverName,Laps,FinishingHunds,BestHunds"));
    }

    PrintoutList = std::make_unique<QStringList>();
    PrintoutListPos = 0;
    // HTML goes through all printouts twice, first in mode W and then in mode R; the image formats
    // need a single pass in mode R. Both passes share one PrintoutList, while its position goes
    // back to 0 at the start of each. Keep the printouts in the same order in both passes.
    const int Passes = Html ? 2 : 1;
    for (int Pass = 1; Pass <= Passes; ++Pass) {
        const TReportMode Mode = Html && Pass == 1 ? QLatin1Char('W') : QLatin1Char('R');
        const QString Prefix = Html ? QStringLiteral("Pass %1 of 2 -- ").arg(Pass) : QString();
        const auto Line = [&](const QString& Text) { Progress(Prefix + Text); };
        PrintoutListPos = 0;

        // Each race file is read, used and freed before the next.
        const auto EachRace = [&](bool Finals, const std::function<void(TResizeRunRace&)>& Use) {
            // Race numbers may have gaps, so a missing file is skipped instead of ending the walk.
            // An unreadable one is logged and left out, and the rest of the meeting is still
            // printed.
            for (int Number = 1; Number <= 255; ++Number) {
                const QString FileName = RaceResultFileName(SaveDirectory, uint16_t(Number));
                if (!QFileInfo::exists(FileName))
                    continue;
                std::unique_ptr<TResizeRunRace> Race;
                if (!LoadRaceResult(Race, FileName, false, false)) {
                    LogText(WebFilesLogName, QStringLiteral("left out, unreadable: ") + FileName);
                    continue;
                }
                // Lets the progress window repaint during a long run. Events handled here may also
                // destroy widgets, which is why the caller holds them through QPointer.
                QCoreApplication::processEvents();
                if (Finals != WebFilesIsFinalRound(*Race) || !ClassSelected(Selected, Race->Name))
                    continue;
                Use(*Race);
            }
        };
        const auto RaceLine = [&](const TResizeRunRace& Race) {
            Line(QStringLiteral("After race output: ") + Race.Name.trimmed() + QLatin1Char(' ') + Race.Group + QLatin1Char(' ')
                 + P.DescriptionMeetingRound + QLatin1Char(' ') + GetRoundDescription(Race.RndNo, Race.Method));
        };
        // These options go only to PrintAnalysis, so Analysis is fixed to true. Results tells it
        // whether the race results are wanted as well.
        TPrintRaceInfo Options;
        Options.Results = P.CreateWebFilesResults;
        Options.Analysis = true;
        Options.ProgressiveTime = P.PrintRaceInfo.ProgressiveTime;
        const auto RacePrintouts = [&](bool Finals) {
            // When results and analysis are both chosen, only the second branch runs and passes
            // the wish for results through Options. Calling PrintResults as well would print each
            // race's results twice.
            if (P.CreateWebFilesResults && !P.CreateWebFilesAnalysis)
                EachRace(Finals, [&](TResizeRunRace& Race) {
                    RaceLine(Race);
                    PrintResults(Race, nullptr, PrintoutList.get(), Mode);
                });
            if (P.CreateWebFilesAnalysis)
                EachRace(Finals, [&](TResizeRunRace& Race) {
                    RaceLine(Race);
                    PrintAnalysis(Race, Options, PrintoutList.get(), Mode);
                });
        };

        // Heats come first, then the qualifying lists, then the finals and the combined results,
        // following the course of a meeting. This order is why EachRace takes the Finals switch
        // and walks the files once for each half.
        RacePrintouts(false);
        if (P.CreateWebFilesQualifying) {
            QStringList Done;
            // The row of a class's first group stands for the whole class; Done keeps its further
            // groups from printing the same list again.
            for (int Row = 1; !RaceData->Name.GetValue(Row).trimmed().isEmpty(); ++Row) {
                const QString Name = RaceData->Name.GetValue(Row).trimmed();
                if (Done.contains(Name, Qt::CaseInsensitive))
                    continue;
                Done << Name;
                Line(QStringLiteral("Qualifying Lists: ") + Name);
                QCoreApplication::processEvents();
                if (ClassSelected(Selected, Name))
                    PrintQual(Row, false, PrintoutList.get(), Mode);
            }
        }
        RacePrintouts(true);
        if (P.CreateWebFilesCombined) {
            // Names are not filtered for repeats here, because each row is a group with a combined
            // result of its own.
            for (int Row = 1; !RaceData->Name.GetValue(Row).trimmed().isEmpty(); ++Row) {
                const QString Name = RaceData->Name.GetValue(Row).trimmed();
                const QChar Method = RaceData->Method.GetValue(Row);
                QCoreApplication::processEvents();
                // Combining makes sense only with more than one final leg, or when the rounds
                // themselves decide the result. Rounds are printed with the letter R; finals and
                // bump-ups with L.
                if ((RaceData->NumberFinals.GetValue(Row) > 1 || Method == RACE_METHOD_ROUNDS) && ClassSelected(Selected, Name)) {
                    Line(QStringLiteral("Combined Results: ") + Name + QLatin1Char(' ') + RaceData->Group.GetValue(Row));
                    if (Method == RACE_METHOD_ROUNDS)
                        PrintCombinedResult(u'R', Row, u'F', true, PrintoutList.get(), Mode);
                    else if (Method == RACE_METHOD_FINALS || Method == RACE_METHOD_BUMP_UPS)
                        PrintCombinedResult(u'L', Row, u'F', true, PrintoutList.get(), Mode);
                }
                // The overall of a Christmas tree covers the whole class, selected or not.
                if (Method == RACE_METHOD_CHRISTMAS_TREES && GetHigherRaces(Name, RaceData->Group.GetValue(Row)) == 0) {
                    Line(QStringLiteral("Christmas Tree Overall: ") + Name);
                    PrintChristmasTreeOverall(Row, PrintoutList.get(), Mode);
                }
            }
        }
        if (P.CreateWebFilesFullSummary) {
            Line(P.DescriptionMeeting + QStringLiteral(" summary"));
            // The summary is written once, before its first printout; the second HTML pass prints
            // without writing it again.
            if (Pass == 1)
                WriteSummary(u'F');
            PrintMeetingSummary(PrintoutList.get(), Mode);
        }
        if (P.CreateWebFilesPresentation) {
            Line(P.DescriptionMeeting + QStringLiteral(" Presentation Summary"));
            if (Pass == 1)
                WriteSummary(u'P');
            PrintPresentation(PrintoutList.get(), Mode);
        }
        if (P.CreateWebFilesDriverPScore) {
            Line(P.DescriptionDriverPScore);
            PrintDriverPScoreAll(PrintoutList.get(), Mode);
        }
        if (P.CreateWebFilesPersonalBests) {
            Line(QStringLiteral("Personal Best Times"));
            PrintPersonalBests(PrintoutList.get(), Mode);
        }
        // The data files don't depend on the print mode. Writing them in the second HTML pass too
        // would put every race in them twice.
        if (Pass != 1)
            continue;
        // Takes heats and finals together in order of race number, unlike EachRace, so one walk
        // fills a whole data file.
        const auto EachDataRace = [&](const QString& What, const std::function<void(TResizeRunRace&)>& Use) {
            for (int Number = 1; Number <= 255; ++Number) {
                const QString FileName = RaceResultFileName(SaveDirectory, uint16_t(Number));
                if (!QFileInfo::exists(FileName))
                    continue;
                std::unique_ptr<TResizeRunRace> Race;
                if (!LoadRaceResult(Race, FileName, false, false) || !ClassSelected(Selected, Race->Name))
                    continue;
                Line(What + QString::number(Number));
                QCoreApplication::processEvents();
                Use(*Race);
            }
        };
        if (P.CreateWebFilesXMLFile)
            EachDataRace(QStringLiteral("XML file: "), [&](TResizeRunRace& Race) {
                // Comes before WebFilesXmlRace because that writes each driver's finishing
                // position. The CSV branch has no position column and goes without this step.
                GetPos(0, false, false, &Race);
                for (const QString& L : WebFilesXmlRace(Race))
                    Xml.WriteLine(L);
            });
        if (P.CreateWebFilesCSVFile)
            EachDataRace(QStringLiteral("CSV file: "), [&](TResizeRunRace& Race) {
                for (const QString& L : WebFilesCsvRecords(Race))
                    Csv.WriteLine(L);
            });
    }

    if (P.CreateWebFilesCSVFile) {
        Csv.WriteLine(QStringLiteral("#EOF"));
        Csv.Close();
    }
    if (P.CreateWebFilesXMLFile) {
        Xml.WriteLine(QStringLiteral("  </meeting>"));
        Xml.Close();
    }
    // The titles are copied out first, since the reset destroys the list. The index page is then
    // printed with no PrintoutList in place.
    const QStringList Titles = *PrintoutList;
    PrintoutList.reset();
    if (Html && P.CreateWebFilesIndexFile) {
        WriteIndexPage(P, WrittenTitles(Titles, Started));
        Progress(QStringLiteral("Web files written and Index created in: "));
    } else
        Progress(QStringLiteral("Web files written in: "));
    FolderLine(Folder);
}

// Lays the dialog out from top to bottom, each part placed below the one before it. It only reads
// the preferences; nothing is stored until StoreWebFilesChoices runs.
void BuildWebFilesDialog(TCustomDialogForm& Dialog, bool Automatic)
{
    const TPreferences& P = *LivePreferences;
    Dialog.setObjectName(QStringLiteral("CreateWebFilesDialog"));
    Dialog.setWindowTitle(TranslateText(WebFilesCaption));
    Dialog.SetIcon(IconQuestion);
    Dialog.SetClientWidth(SelectionWidth);
    if (!Automatic)
        Dialog.SetText(QStringLiteral("Select from the following tasks to automatically create HTML, JPEG or PDF output for "
                                      "uploading to your web site.\r\n\r\nIf HTML and an index file is created, links are "
                                      "included at the top of each page, otherwise a drop menu is written"));
    Dialog.SetTopOfUserArea();
    const int Width = Dialog.ClientWidth() - 2 * DialogLeft;
    int Top = Dialog.TopOfUserArea + 10;
    int Last = Top;
    for (int I = 0; I < RadioCaptions.size(); ++I) {
        auto* Radio = new QRadioButton(TranslateText(RadioCaptions[I]), &Dialog);
        Radio->setObjectName(RadioName(I));
        Radio->setGeometry(DialogLeft, Top, Width, Radio->sizeHint().height());
        // The first button also takes every value that is not one of the three formats, so a
        // stored 0 still shows HTML as chosen.
        Radio->setChecked(P.CreateWebFilesAs == I + 1 || (I == 0 && P.CreateWebFilesAs != AsJpeg && P.CreateWebFilesAs != AsPdf));
        Last = Top + Radio->height();
        Top = Last + 10;
    }
    const QStringList Captions = BoxCaptions(P);
    int Bottom = Last;
    for (int I = 0; I < BoxCount; ++I) {
        auto* Box = new QCheckBox(TranslateText(Captions[I]), &Dialog);
        Box->setObjectName(BoxName(I));
        Box->setChecked(P.*BoxSettings[I]);
        // Boxes stand 15 pixels apart, and the last is set 25 lower to separate it from the tasks.
        // Measured from Last, box 0 is at 10, box 10 at 160 and box 11 at 200.
        Box->setGeometry(DialogLeft, Last + 10 + 15 * I + (I == IncludeAllBox ? 25 : 0), Width, 15);
        Bottom = Box->geometry().bottom();
        // Every box calls the handler, but it looks only at the include-all box, so clicks on the
        // others merely repeat the current state.
        QObject::connect(Box, &QCheckBox::clicked, &Dialog, [&Dialog] { FollowIncludeAll(Dialog); });
    }
    // With no personal best records selected there is nothing to print. As the box is also
    // unticked, confirming the dialog stores this setting as off.
    if (P.SelectedTrackRecordsPBs == 0) {
        auto* Box = Dialog.findChild<QCheckBox*>(BoxName(PersonalBestBox));
        Box->setChecked(false);
        Box->setEnabled(false);
    }
    auto* List = new QListWidget(&Dialog);
    List->setObjectName(ClassListName);
    List->setGeometry(DialogLeft, Bottom + 10, Width, ClassListHeight);
    for (const QString& Name : WebFilesClassNames()) {
        auto* Item = new QListWidgetItem(Name, List);
        // Qt draws a check box on a list item only once it has a check state, and the flag lets
        // the user change it.
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        Item->setCheckState(Qt::Checked);
    }
    List->setEnabled(false);
    // The 60 pixels below the list leave room for the buttons, which are placed last because their
    // position depends on the final height.
    Dialog.SetClientHeight(List->geometry().bottom() + 60);
    Dialog.PositionButtonsAndSize();
}

// Copies the dialog's state into the live preferences, saves them and returns the ticked classes.
// The class choice itself is not stored, so the next dialog starts with all classes ticked again.
// A box that can't be found leaves its setting unchanged.
QStringList StoreWebFilesChoices(TCustomDialogForm& Dialog)
{
    TPreferences& P = *LivePreferences;
    const auto Checked = [&](const QString& Name) {
        auto* Radio = Dialog.findChild<QRadioButton*>(Name);
        return Radio && Radio->isChecked();
    };
    P.CreateWebFilesAs = Checked(RadioName(1)) ? AsJpeg : Checked(RadioName(2)) ? AsPdf : AsHtml;
    for (int I = 0; I < BoxCount; ++I)
        if (auto* Box = Dialog.findChild<QCheckBox*>(BoxName(I)))
            P.*BoxSettings[I] = Box->isChecked();
    SavePreferences();
    QStringList Classes;
    if (auto* List = Dialog.findChild<QListWidget*>(ClassListName))
        for (int I = 0; I < List->count(); ++I)
            if (List->item(I)->checkState() == Qt::Checked)
                Classes << List->item(I)->text();
    return Classes;
}

// In automatic mode no dialog is shown and all classes are taken. Each way out calls LogExit to
// match the LogEnter at the top, so a new early return needs it too.
void CreateWebFiles(bool Automatic)
{
    LogEnter(WebFilesLogName);
    // Without a meeting folder there is nothing to publish and nowhere to put it.
    if (LivePreferences == nullptr || RaceData == nullptr || ReportsFolder().isEmpty()) {
        LogExit(WebFilesLogName);
        return;
    }
    QStringList Selected = WebFilesClassNames();
    if (!Automatic) {
        TCustomDialogForm Dialog;
        BuildWebFilesDialog(Dialog, false);
        // Cancelling returns before StoreWebFilesChoices, so the preferences keep their old
        // values.
        if (Dialog.ShowModal() != mrOk) {
            LogExit(WebFilesLogName);
            return;
        }
        Selected = StoreWebFilesChoices(Dialog);
    } else
        SavePreferences();

    QPointer<TCustomDialogForm> Progress = new TCustomDialogForm();
    Progress->setObjectName(QStringLiteral("CreateWebFilesProgress"));
    Progress->setWindowTitle(TranslateText(WebFilesCaption));
    Progress->SetIcon(IconWait);
    Progress->SetClientWidth(ProgressWidth);
    Progress->SetText(QStringLiteral("Creating Web Files from race meeting: ") + MeetingDescription);
    Progress->SetTopOfUserArea();
    auto* List = new QListWidget(Progress);
    List->setObjectName(ProgressListName);
    List->setGeometry(DialogLeft, Progress->TopOfUserArea, Progress->ClientWidth() - 2 * DialogLeft, WebFilesProgressListHeight);
    // The window closes by itself at the end of the run, so it offers no buttons.
    Progress->OKButton->hide();
    Progress->CancelButton->hide();
    Progress->SetClientHeight(Progress->TopOfUserArea + WebFilesProgressListHeight + 10);
    // From here the rest of the program is locked until CloseLock, which both the normal and the
    // failing path must reach.
    Progress->ShowAndLockRest();
    const QPointer<QListWidget> Lines = List;
    const auto AddLine = [Lines](const QString& Text) {
        if (!Lines)
            return;
        Lines->addItem(Text);
        Lines->scrollToBottom();
    };
    try {
        RunWebFiles(Selected, AddLine, [&](const QString& Folder) {
            // The list is measured directly here, so it needs its own null test besides the one
            // inside AddLine.
            if (Lines)
                for (const QString& Piece : CutToWidth(Folder, Lines->fontMetrics(), Lines->width() - 10))
                    AddLine(Piece);
        });
        AddStatusBarMessage(QStringLiteral("Created Web Files."), QString());
    } catch (const EInOutError& Error) {
        // By now the guard in RunWebFiles has already put the preferences back, because it is
        // destroyed while the exception leaves that function. The lock is lifted before the error
        // box opens, so the box doesn't appear behind a locked progress window.
        if (Progress)
            Progress->CloseLock();
        PopupError(Error.Message());
        LogExit(WebFilesLogName);
        return;
    }
    if (Progress)
        Progress->CloseLock();
    LogExit(WebFilesLogName);
}
