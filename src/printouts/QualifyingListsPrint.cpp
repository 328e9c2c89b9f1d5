/*
 * Prints one class's qualifying order: the drivers' laps and times are gathered, sorted by the
 * class's own method and written as a table of two lines per driver, laps above times. PrintQual
 * drives the work and owns the print job and the driver data, while a sheet object turns them into
 * columns. The order of calls matters, since the rounds in use must be found before sorting, and
 * the headings must be laid out before the first driver is written. PrintQualLists is the
 * interactive way in and runs PrintQual once for each chosen class.
 */
#include "printouts/QualifyingListsPrint.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCommaText.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "output/HtmlWriter.h"
#include "output/OutputDestination.h"
#include "output/OutputServices.h"
#include "output/PrintJob.h"
#include "output/PrintSettings.h"
#include "output/ReportHeading.h"
#include "output/WebPublishing.h"
#include "progression/ClassGroups.h"
#include "printouts/CombinedResultsPrint.h"
#include "progression/MeetingLookups.h"
#include "progression/RaceChooser.h"
#include "progression/Reseeding.h"
#include "results/StoredResults.h"

#include <QDir>
#include <cmath>
#include <cstdlib>

namespace {

const QString QualifyingListsPrintLogName = QStringLiteral("PrintQual");
// The time of a result column that holds no result.
constexpr double NoTime = 999999.0;
// Two results this close on the same laps are equal: both are marked as the one that counts.
constexpr double EqualTime = 0.01;
// GetDrivers: every race row of the class; GetResults: the heats (all of them, or those the
// current sort uses).
constexpr uint16_t QualifyingListsPrintAllRowsOfClass = 3;
constexpr uint16_t AllHeats = 15;
constexpr uint16_t QualifyingListsPrintSortedHeats = 9;

// Keeps references to the job and the driver data, so both must outlive it. Headings fixes the
// column positions that Driver reuses, and must run exactly once before it: without it
// RoundColumns is empty when indexed, and a second run would append duplicate positions.
class TQualifyingSheet {
public:
    // LivePreferences is dereferenced here, so it must not be null; PrintQual returns before this
    // point when it is.
    TQualifyingSheet(TPrintSystem& Job, TResizeTempDriver& List, const TResizeMatchDriverInfo& Match, bool Speak)
        : J(Job), L(List), M(Match), P(*LivePreferences), Speak(Speak)
    {
    }
    // The heat rounds in which some driver has laps.
    void FindUsedRounds()
    {
        // Before sorting, result column k holds heat round k, which is why the column number can
        // be taken as the round number. Sorting may move the columns, so this must run before
        // SortQul.
        for (int k = 1; k <= NumberOfHeatRounds; ++k)
            for (int i = 1; i <= M.Drivers; ++i)
                if (L.LapsRnd.GetValue(i, k) > 0) {
                    // The break leaves only the loop over drivers, so a round is listed once
                    // however many drivers have laps in it, and the rounds stay in ascending
                    // order. With no laps at all the list stays empty and the table gets no round
                    // columns.
                    UsedRounds << k;
                    break;
                }
    }
    void Headings();
    void Driver(int i);

private:
    // Position is either a print column or one of the PRINT_ codes; the codes are sent with empty
    // text or, for a cell, a single space.
    void Item(int Position, QChar Font, const QString& Text = QString()) { J.Print(Position, Font, Text, false, PRINT_AS_IS); }
    // A column is at least as wide as its heading drawn in the heading font, and a space: the
    // set's widths count characters, and a longer heading ("MbrNo", "Status") would run into
    // the next column.
    int ColumnWidth(int Width, const QString& Heading) const
    {
        // With a set width of 5 and a heading drawn 6 wide, the result is 7. A drawn width of zero
        // or less gives nothing to compare with, so the set width stands.
        const int Drawn = J.PrinterGetTextWidthIn(HeadingFont, Heading);
        return Drawn > 0 ? std::max(Width, Drawn + 1) : Width;
    }
    static constexpr QChar HeadingFont = QLatin1Char('I');
    void Cell() { Item(PRINT_TABLE_CELL, QLatin1Char(' ')); }
    // The exact comparison relies on the marker being stored unchanged; a value that had been
    // through arithmetic might no longer match it.
    bool HasTime(int i, int k) const { return L.TimesRnd.GetValue(i, k) != NoTime; }
    // The result column of driver i that came from heat round Round; 0 when none.
    int ColumnOfRound(int i, int Round) const
    {
        // The sign of the stored round is ignored, so -3 and 3 both match round 3. Columns count
        // from 1, which leaves 0 free to mean none.
        for (int k = 1; k <= NumberOfHeatRounds; ++k)
            if (std::abs(L.AggnOrgRnd.GetValue(i, k)) == Round)
                return k;
        return 0;
    }
    // Times are held in seconds and formatted from whole milliseconds: 301.25 becomes 301250.
    // Callers check HasTime first, or the no-result marker would be printed as a time.
    QString Time(int i, int k) const { return FormatDuration(std::llround(L.TimesRnd.GetValue(i, k) * 1000.0), QLatin1Char('P')); }
    void SpeakPlace(int i);

    TPrintSystem& J;
    TResizeTempDriver& L;
    const TResizeMatchDriverInfo& M;
    const TPreferences& P;
    bool Speak;
    // Runs parallel to RoundColumns: entry n of one belongs to entry n of the other.
    QList<int> UsedRounds;
    // One position for each identifier that is shown, in the order ID1, ID2, ID3; hidden ones
    // leave no gap.
    QList<int> IdColumns;
    int BestColumn = 0;
    QList<int> RoundColumns;
};

// Works from left to right with a running Column: a name column starting at 5 and 20 wide puts the
// next column at 25. Every position needed later is stored as it is passed.
void TQualifyingSheet::Headings()
{
    const QChar I = HeadingFont;
    Item(PRINT_TABLE_START, I);
    Item(PRINT_TABLE_ROW, I);
    Item(PRINT_CONTINUE, I, QStringLiteral("Pos"));
    Cell();
    int Column = P.PrintQualifyingPos;
    Item(Column, I, QStringLiteral("Name"));
    Cell();
    Column += ColumnWidth(P.PrintQualifyingName, QStringLiteral("Name"));
    const auto Id = [&](bool Shown, const QString& Heading, int Width) {
        if (!Shown)
            return;
        // A hidden identifier returns before this, so it takes neither width nor an entry.
        IdColumns << Column;
        Item(Column, I, Heading);
        Cell();
        Column += ColumnWidth(Width, Heading);
    };
    // These three conditions and their order must stay the same as in Driver, which finds its
    // columns by counting the shown identifiers.
    Id(P.OptionsID1 && P.PrintID1, P.DescriptionID1, P.PrintQualifyingID1);
    Id(P.OptionsID2, P.DescriptionID2, P.PrintQualifyingID2);
    Id(P.OptionsID3 && P.PrintID3, P.DescriptionID3, P.PrintQualifyingID3);
    BestColumn = Column;
    Item(Column, I, QStringLiteral("Best"));
    Cell();
    Column += ColumnWidth(P.PrintQualifyingBest, QStringLiteral("Best"));
    for (const int k : UsedRounds) {
        RoundColumns << Column;
        Item(Column, I, QStringLiteral("Rnd ") + QString::number(k));
        Cell();
        Column += ColumnWidth(P.PrintQualifyingRound, QStringLiteral("Rnd ") + QString::number(k));
    }
    Item(PRINT_NEW_LINE, QLatin1Char('D'));
    Item(PRINT_NEW_LINE, QLatin1Char('D'));
    // Opens the row that the first driver fills. Driver in turn ends by opening the row for the
    // next one.
    Item(PRINT_TABLE_ROW, QLatin1Char('D'));
}

// Reads result column 1 as the driver's best, so it depends on the sorted order. The phonetic
// spelling is spoken when it is not blank, otherwise the name.
void TQualifyingSheet::SpeakPlace(int i)
{
    const QString Name = L.DriverData.Name.GetValue(i, 1);
    const QString Phonetic = L.DriverData.Phonetic.GetValue(i, 1);
    Sound(P.WavCarPositions.SpeechText.GetValue(i) + QStringLiteral(" , ") + (TrimText(Phonetic).isEmpty() ? Name : Phonetic)
          + QStringLiteral(", ") + P.WavBestTimeOf.SpeechText + QLatin1Char(' ') + QString::number(L.LapsRnd.GetValue(i, 1))
          + QLatin1Char(' ') + P.WavLaps.SpeechText + QStringLiteral(", ")
          + FormatDuration(std::llround(L.TimesRnd.GetValue(i, 1) * 1000.0), QLatin1Char('U')));
}

// The index i is itself printed as the position, so drivers must already be sorted and be passed
// in ascending order.
void TQualifyingSheet::Driver(int i)
{
    const QChar S = QLatin1Char('S');
    Item(PRINT_CONTINUE, S, QString::number(i));
    Cell();
    Item(P.PrintQualifyingPos, S, L.DriverData.Name.GetValue(i, 1));
    Cell();
    // Advances only for identifiers shown. With ID1 hidden, ID2 takes entry 0, just where Headings
    // stored it.
    int IdIndex = 0;
    const auto Id = [&](bool Shown, const QString& Value) {
        if (!Shown)
            return;
        Item(IdColumns.value(IdIndex++), S, Value);
        Cell();
    };
    Id(P.OptionsID1 && P.PrintID1, QString::number(L.DriverData.ID1.GetValue(i, 1)));
    Id(P.OptionsID2, QString(L.DriverData.ID2.GetValue(i, 1)));
    Id(P.OptionsID3 && P.PrintID3, QString::number(L.DriverData.ID3.GetValue(i, 1)));
    const bool HasBest = HasTime(i, 1);
    // The laps stand here with a slash, such as "12/", and the time follows beneath on the second
    // line.
    Item(BestColumn, S, HasBest ? QString::number(L.LapsRnd.GetValue(i, 1)) + QLatin1Char('/') : QStringLiteral("DNS"));
    Cell();
    if (Speak && i <= 3)
        SpeakPlace(i);
    for (int n = 0; n < UsedRounds.size(); ++n) {
        const int k = ColumnOfRound(i, UsedRounds[n]);
        QString Text = QStringLiteral("???");
        if (k != 0 && HasTime(i, k)) {
            Text = QString::number(L.LapsRnd.GetValue(i, k)) + QStringLiteral("/ ");
            // With a best of 12 laps in 301.250, another 12 laps in 301.255 differs by 0.005 and
            // is starred too, while 301.270 is not. Column 1 matches itself, so the best result
            // carries a star whenever it has a time.
            if (L.LapsRnd.GetValue(i, k) == L.LapsRnd.GetValue(i, 1)
                && std::abs(L.TimesRnd.GetValue(i, k) - L.TimesRnd.GetValue(i, 1)) < EqualTime)
                Text += QLatin1Char('*');
        } else if (k != 0) {
            Text = QStringLiteral("DNS");
        }
        Item(RoundColumns[n], S, Text);
        Cell();
    }
    Item(PRINT_PAGE_BREAK_HINT, S);
    Item(PRINT_NEW_LINE, S);
    Item(PRINT_TABLE_ROW, S);

    // The times under the laps.
    Cell();
    if (P.PrintSpecs)
        Item(P.PrintQualifyingPos, S, L.DriverData.Specs.GetValue(i, 1));
    // Cells are closed even when nothing was printed in them; otherwise the times below would slip
    // into the wrong table columns.
    Cell();
    for (int n = 0; n < IdColumns.size(); ++n)
        Cell();
    if (HasBest)
        Item(BestColumn, S, Time(i, 1));
    Cell();
    for (int n = 0; n < UsedRounds.size(); ++n) {
        const int k = ColumnOfRound(i, UsedRounds[n]);
        if (k == 0)
            Item(RoundColumns[n], S, QStringLiteral("???"));
        else if (HasTime(i, k))
            Item(RoundColumns[n], S, Time(i, k));
        Cell();
    }
    Item(PRINT_NEW_LINE, S);
    Item(PRINT_TABLE_ROW, S);
}

}  // namespace

// Mode ' ' prints with a popup and optional speech, 'W' with a list only records the title, and
// other modes print without popup or speech. Class is a row of RaceData counted from 1; its upper
// limit is checked by PrintQualLists, not here.
void PrintQual(int Class, bool /*NoEffect*/, QStringList* List, TReportMode Mode)
{
    if (LivePreferences == nullptr || Class < 1)
        return;
    const TPreferences& P = *LivePreferences;
    const QString ClassName = RaceData->Name.GetValue(Class);
    LogEnter(QualifyingListsPrintLogName);
    AddStatusBarMessage(QStringLiteral("Printing ") + P.DescriptionQualifyingList + QStringLiteral(" for ") + ClassName + QStringLiteral("..."),
                        QString());
    // Tested before the 'W' mode, so List and Mode are handed on and the combined listing deals
    // with them itself.
    if (RaceData->SortFinalsMethod.GetValue(Class) == QLatin1Char('A')) {
        PrintCombinedResult(QLatin1Char('H'), Class, QLatin1Char('H'), false, List, Mode);
        LogExit(QualifyingListsPrintLogName);
        return;
    }
    const QString FileTitle = QStringLiteral("Print ") + P.DescriptionQualifyingList + QLatin1Char(' ') + ClassName;
    if (Mode == QLatin1Char('W') && List != nullptr) {
        AddToPrintoutList(*List, FileTitle);
        LogExit(QualifyingListsPrintLogName);
        return;
    }
    const bool Shown = Mode == QLatin1Char(' ');
    TCustomDialogForm* Lock = Shown ? PopupLock(QStringLiteral("Printing Qualifying List..."), false) : nullptr;
    // Clears the pointer after closing, so a repeated call does nothing. Each way out from here on
    // has to call it, or the popup would stay up.
    const auto CloseLock = [&Lock] {
        if (Lock != nullptr)
            Lock->CloseLock();
        Lock = nullptr;
    };
    const bool WantLAN = CheckHTMLviaLANOutput(QLatin1Char('Q'));
    std::unique_ptr<TPrintSystem> Job =
        PrintSystemCreate(P.DescriptionQualifyingList + QStringLiteral(" - ") + ClassName, P.PrinterDestinationAll, FileTitle, WantLAN, 0,
                          false, QString(), uint16_t(GetClassNumberInEntries(ClassName)));
    if (!Job) {
        CloseLock();
        LogExit(QualifyingListsPrintLogName);
        return;
    }
    TResizeTempDriver Drivers;
    TResizeMatchDriverInfo Match;
    // Drivers and Match are filled here first, because GetResults works on the same two objects.
    GetDrivers(uint16_t(Class), QualifyingListsPrintAllRowsOfClass, false, false, false, Drivers, Match);
    const bool Gathered = GetResults(uint16_t(Class), P.QualIncludeAll ? AllHeats : QualifyingListsPrintSortedHeats, 0, Match, Drivers, false, false)
                          && Match.Drivers > 0;
    if (Gathered) {
        const bool Speak = P.CallQualifyingPlaces && Shown;
        TQualifyingSheet Sheet(*Job, Drivers, Match, Speak);
        Sheet.FindUsedRounds();
        // From here on column 1 is read as each driver's best result, and AggnOrgRnd tells which
        // round a column came from.
        SortQul(RaceData->SortFinalsMethod.GetValue(Class), QLatin1Char('H'), false, Class, 0, 0, Match, Drivers);
        Job->Print(PRINT_PAGE_BREAK_HINT, QLatin1Char('D'), QString(), false, PRINT_AS_IS);
        Job->Print(PRINT_NEW_LINE, QLatin1Char('D'), QString(), false, PRINT_AS_IS);
        // A next round beyond the last heat round is shown as the final: with 4 heat rounds, 5
        // prints the final's description and 3 prints "3".
        const int NextRound = GetNextRoundOfClass(OverallRaceNumber);
        Job->Print(1, QLatin1Char('D'),
                   QStringLiteral("    (calculated for ") + P.DescriptionMeetingRound + QStringLiteral(": ")
                       + (NextRound > NumberOfHeatRounds ? P.DescriptionMeetingFinal : QString::number(NextRound)) + QLatin1Char(')'),
                   false, PRINT_AS_IS);
        Job->Print(PRINT_NEW_LINE, QLatin1Char('D'), QString(), false, PRINT_AS_IS);
        Job->Print(PRINT_NEW_LINE, QLatin1Char('D'), QString(), false, PRINT_AS_IS);
        if (Speak) {
            const QString Phonetic = RaceData->Phonetic.GetValue(Class);
            Sound(P.WavQualifyingPositions.SpeechText + QLatin1Char(' ') + (TrimText(Phonetic).isEmpty() ? ClassName : Phonetic));
        }
        Sheet.Headings();
        for (int i = 1; i <= Match.Drivers; ++i)
            Sheet.Driver(i);
        // The further main screens' top lists follow this class's qualifying order.
        if (P.MultipleMonitorsCutDownMain && (P.MultipleMonitorsNormalRace || P.MultipleMonitorsSimpleRace)) {
            // Comes after SortQul because the top list is handed the same sorted driver data.
            if (P.MultipleMonitorsShowTop10Qualifying)
                OutputCall::ShowTopTenOnMonitors(uint16_t(Class), Match, Drivers);
            if (P.MultipleMonitorsShowTopQualifiers)
                OutputCall::ShowTopQualifiersOnMonitors();
        }
        Job->Print(PRINT_TABLE_END, QLatin1Char('D'), QString(), false, PRINT_AS_IS);
        Job->Print(PRINT_NEW_LINE, QLatin1Char('D'), QString(), false, PRINT_AS_IS);
        Job->Print(1, QLatin1Char('D'), QStringLiteral("*") + P.DescriptionDriver + QStringLiteral("'s best result"), false, PRINT_AS_IS);
        Job->Print(PRINT_NEW_LINE, QLatin1Char('D'), QString(), false, PRINT_AS_IS);
        Job->Print(1, QLatin1Char('D'), QStringLiteral("** Sort penalty applied (1 lap)"), false, PRINT_AS_IS);
        Job->PrinterClose(Shown);
    } else {
        // Nothing to list: the job goes without leaving a begun file behind.
        Job->PrinterAbort();
    }
    if (WantLAN) {
        // Built from the same FileTitle that was given to PrintSystemCreate; a change to one title
        // must be made to both, or the queued path would no longer correspond to the job.
        const QString Page = QDir(HTMLviaLANTemp).filePath(ConvertTitleToFileName(FileTitle) + QStringLiteral(".html"));
        for (int i = 1; i <= Match.Drivers; ++i)
            QueueHTMLviaEmail(ClassName, Drivers.DriverData.Name.GetValue(i, 1), Page, QLatin1Char('Q'));
    }
    CloseLock();
    AddStatusBarMessage(QStringLiteral("Printed ") + P.DescriptionQualifyingList + QStringLiteral(" for ") + ClassName + QLatin1Char('.'),
                        QString());
    LogExit(QualifyingListsPrintLogName);
}

// Each chosen class gets a print job of its own, in the shown mode.
void PrintQualLists()
{
    LogEnter(QStringLiteral("PrintQualLists"));
    const QString Options = QStringLiteral("CO");
    TResizeInteger Chosen(0);
    GetRaceNumber(RaceChooserItemOfNextRace(Options), Options, true, Chosen);
    for (int n = 1; n <= Chosen.GetLength(); ++n) {
        const int Row = Chosen.GetValue(n);
        // A zero ends the selection, not just that entry: with 3, 0, 5 only row 3 is printed. A
        // row past the end of the class table stops the loop in the same way.
        if (Row == 0 || Row > RaceData->Name.GetLength())
            break;
        PrintQual(Row, false, nullptr, QLatin1Char(' '));
    }
    LogExit(QStringLiteral("PrintQualLists"));
}
