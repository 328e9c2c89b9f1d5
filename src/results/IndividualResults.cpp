/*
 * Collects each driver's results by round in the shared IndividualResults store and writes one
 * driver's results as an HTML page. UpdateIndividualDriverResults copies the cars of a race into
 * the store under a key of race name and driver name, and FindIndividualResult looks up that key
 * for updates and pages alike. WriteIndividualDriverHTMLFile finds the entry,
 * WriteIndividualDriverHTMLPage names the file and handles failure, and WritePage builds the
 * content. A race must therefore be stored before a page can show it.
 */
#include "results/IndividualResults.h"

#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvTextFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "output/HtmlWriter.h"
#include "output/ReportHeading.h"
#include "results/LapAverages.h"
#include "results/ResultsServices.h"

#include <QDir>
#include <cmath>

namespace {

// IsCrossing tests for this value by equality, which works because a double holds this whole
// number exactly.
const double NoCrossing = 999999.0;

QString KeyOf(const QString& RaceName, const QString& DriverName)
{
    // The separator keeps names apart that would otherwise run together: "A B" with "C" and "A"
    // with "B C" give different keys.
    return RaceName + QChar(INDIVIDUAL_RESULTS_KEY_SEPARATOR) + DriverName;
}

bool IndividualPagesWanted()
{
    return LivePreferences->HTMLviaLANUse && LivePreferences->HTMLIndividualDriver != QLatin1Char('N');
}

// Value rounded to Precision significant digits and shown with Decimals decimals; Grouped puts
// "," between thousands (the number format of the pages).
QString FormatNumberText(double Value, int Precision, int Decimals, bool Grouped)
{
    // Zero and non-finite values skip this, as their logarithm gives no usable magnitude. Example:
    // 12345.678 at Precision 5 has Magnitude 5 and Scale 1, becomes 12346 and is shown grouped
    // with three decimals as "12,346.000".
    if (Value != 0.0 && std::isfinite(Value)) {
        const int Magnitude = int(std::floor(std::log10(std::fabs(Value)))) + 1;
        const double Scale = std::pow(10.0, Precision - Magnitude);
        Value = std::round(Value * Scale) / Scale;
    }
    QString Text = QString::number(Value, 'f', Decimals);
    if (!Grouped)
        return Text;
    // The sign is taken off while grouping, or -123456 would come out as "-,123,456".
    const bool Negative = Text.startsWith(QLatin1Char('-'));
    if (Negative)
        Text.remove(0, 1);
    qsizetype Point = Text.indexOf(QLatin1Char('.'));
    if (Point < 0)
        Point = Text.size();
    // Works from the point to the left, so an insertion does not shift the places still to come.
    // Stopping above 0 prevents a leading comma: "123456.000" gets one at 3 only.
    for (qsizetype i = Point - 3; i > 0; i -= 3)
        Text.insert(i, QLatin1Char(','));
    return Negative ? QLatin1Char('-') + Text : Text;
}

// Precision counts all digits, not just decimals: 123456 ms gives "123.456" at Precision 8 but
// "123.460" at Precision 5.
QString IndividualResultsSeconds(double Milliseconds, int Precision) { return FormatNumberText(Milliseconds / 1000.0, Precision, 3, true); }

bool IsCrossing(double Time) { return Time >= 0 && Time != NoCrossing; }

// The rounds of Entry that hold lap times, in order.
QList<int> RoundsWithTimes(int Entry)
{
    QList<int> Rounds;
    // Heats and finals share one numbering that starts at 1, so the sum of both counts is the last
    // round.
    for (int Round = 1; Round <= NumberOfHeatRounds + NumberOfFinalRounds; ++Round)
        if (IndividualResults->DriverLapTimes.GetLength(Entry, Round) > 0)
            Rounds << Round;
    return Rounds;
}

// Writes the page of Entry into FileName; raises EInOutError when the file cannot be written.
void WritePage(int Entry, const QString& FileName, const QString& Title)
{
    const TResizeIndividualDriverResults& Store = *IndividualResults;
    const TPreferences& Settings = *LivePreferences;
    const QString Colour = ColorToHTMLColor(Settings.PrinterHTMLShadeColor);
    const bool Shading = Settings.PrinterHTMLShadeSecondRows;
    const QString ShadedOpening = QStringLiteral("<TD BGCOLOR=") + Colour;
    // Leaves the tag unclosed so that attributes can follow; each use has to supply the ">"
    // itself, as ValueCell does.
    const auto Opening = [&](bool Shaded) { return Shaded ? ShadedOpening : QStringLiteral("<TD"); };
    const auto ValueCell = [&](bool Shaded) { return Opening(Shaded) + QLatin1Char('>'); };
    const QList<int> Rounds = RoundsWithTimes(Entry);

    TTextFile Page;
    Page.OpenWrite(FileName);
    WriteHTMLHeader(&Page, 0);
    // Pieces that are no line of their own run on into the next piece.
    QString Pending;
    // Writes whatever Run has gathered in front of its own text. Text from Run reaches the file
    // only with a later Put, so the page must end with a Put.
    const auto Put = [&](const QString& Text) {
        Page.WriteLine(Pending + Text);
        Pending.clear();
    };
    const auto Run = [&](const QString& Text) { Pending += Text; };
    Put(QStringLiteral("<BODY>"));
    PrintNavigationIndex(&Page);
    // A blank meeting description falls back to the one in the settings.
    const QString Meeting = MeetingDescription.trimmed().isEmpty() ? QStringLiteral("Tarvex ") + Settings.DescriptionMeeting
                                                                   : MeetingDescription;
    Put(QStringLiteral("<SPAN CLASS=\"HEADING\">") + EscapeHTMLText(Meeting));
    Put(QStringLiteral("</SPAN><BR>"));
    Put(QStringLiteral("<SPAN CLASS=\"Heading\">Individual Driver Results</SPAN><BR>"));
    Put(QStringLiteral("<SPAN CLASS=\"Heading\">Driver: ") + EscapeHTMLText(Title) + QStringLiteral("</SPAN><BR><BR>"));
    Put(QStringLiteral("<SPAN CLASS=\"Small\">"));
    Put(ProgramVersionLine());
    Put(QStringLiteral("</SPAN><BR>"));
    Put(QStringLiteral("<SPAN CLASS=\"Small\">File Written: ") + FormatDateTimeCode(QLatin1Char('P'), NowDateTime())
                   + QStringLiteral("</SPAN><BR><BR>"));

    Put(QStringLiteral("<BR><TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0>"));
    Put(QStringLiteral("<TR>"));
    Put(QStringLiteral("<TD CLASS=\"SecondHeading\">Lap#</TD><TD WIDTH=10></TD>"));
    // Each round takes two cells, its value and a spacer 10 wide. The rows below must keep to that
    // pair, or their columns no longer stand under the headings.
    for (const int Round : Rounds)
        Run(QStringLiteral("<TD CLASS=\"SecondHeading\">") + EscapeHTMLText(ResultsCall::GetRoundDescription(Round, QLatin1Char('G')))
            + QStringLiteral("</TD><TD WIDTH=10></TD>"));
    Put(QStringLiteral("</TR>"));
    Put(QStringLiteral("<TR>"));

    // Lap rows until the row at which every round has run out of crossings; a round without a
    // crossing at a row stays finished for the rows after it.
    QList<bool> Finished(Rounds.size(), false);
    // Has no lap limit of its own and tests for the end after writing, so row 0 appears even
    // without rounds, and the last lap row has no values.
    for (int Lap = 0;; ++Lap) {
        // Lap 0 is shaded, then every second row.
        const bool Shaded = Shading && Lap % 2 == 0;
        Put(Opening(Shaded));
        Put(QStringLiteral(" CLASS=\"SecondHeading\">") + QString::number(Lap) + QStringLiteral("</TD>"));
        Put(Opening(Shaded));
        Put(QStringLiteral(" WIDTH=10></TD>"));
        bool AllFinished = true;
        for (qsizetype r = 0; r < Rounds.size(); ++r) {
            const int Round = Rounds[r];
            const double Time = Store.DriverLapTimes.GetValue(Entry, Round, Lap);
            Finished[r] = Finished[r] || !IsCrossing(Time);
            QString Value;
            if (!Finished[r]) {
                AllFinished = false;
                // Stored times run on from the start of the race, so a lap is the difference of
                // two crossings: 2100, 14600 and 27000 show as 2.100, 12.500 and 12.400. Row 0 has
                // no earlier crossing and shows its time as it is. The previous crossing is valid
                // here, since otherwise the round would already be finished.
                const double LapTime = Lap == 0 ? Time : Time - Store.DriverLapTimes.GetValue(Entry, Round, Lap - 1);
                Value = IndividualResultsSeconds(LapTime, 8);
            }
            Put(ValueCell(Shaded));
            Put(Value + QStringLiteral("</TD>"));
            Put(Opening(Shaded));
            Put(QStringLiteral(" WIDTH=10></TD>"));
        }
        Put(QStringLiteral("</TR>"));
        Put(QStringLiteral("<TR>"));
        if (AllFinished)
            break;
    }

    const auto Heading = [&](const char* Text) {
        Put(QStringLiteral("<TD CLASS=\"SecondHeading\">") + QLatin1String(Text) + QStringLiteral("</TD><TD WIDTH-10></TD>"));
    };
    // Each row is opened by the one before it, so only the last row leaves out the new opening
    // tag.
    const auto EndRow = [&](bool Last) {
        Put(QStringLiteral("</TR>"));
        if (!Last)
            Put(QStringLiteral("<TR>"));
    };
    const QString Gap = QStringLiteral("</TD><TD WIDTH=10></TD>");
    // Goes into the row that the lap loop opened just before it ended.
    Heading("Laps Done");
    for (const int Round : Rounds) {
        // Summary rows alternate: this one, Position and Average Lap are shaded when shading is
        // on, while those between them stay plain.
        Put(ValueCell(Shading));
        Put(QString::number(Store.DriverLaps.GetValue(Entry, Round)) + QStringLiteral("</TD>") + Opening(Shading));
        Put(QStringLiteral(" WIDTH=10></TD>"));
    }
    EndRow(false);
    Heading("Final Time");
    for (const int Round : Rounds) {
        QString Duration;
        // Crossing 0 comes before the first lap, so the number of laps done is also the index of
        // the last crossing: 20 laps read item 20.
        const double Final = Store.DriverLapTimes.GetValue(Entry, Round, Store.DriverLaps.GetValue(Entry, Round));
        FormatDuration(int64_t(std::trunc(Final)), QLatin1Char('S'), Duration);
        Run(QStringLiteral("<TD>") + Duration + Gap);
    }
    EndRow(false);
    Heading("Position");
    for (const int Round : Rounds) {
        Put(ValueCell(Shading));
        Run(QString::number(Store.RacePosition.GetValue(Entry, Round)) + Gap);
    }
    EndRow(false);
    Heading("Best Lap");
    // A round without a best lap leaves its cell empty, never the race's "none yet" as seconds.
    for (const int Round : Rounds) {
        const double BestLap = Store.BestLap.GetValue(Entry, Round);
        // The test comes before the conversion to seconds because IsLapTimeSet works on whole
        // milliseconds.
        Run(QStringLiteral("<TD>") + (IsLapTimeSet(std::llround(BestLap)) ? IndividualResultsSeconds(BestLap, 5) : QString()) + Gap);
    }
    EndRow(false);
    Heading("Average Lap");
    for (const int Round : Rounds) {
        Put(ValueCell(Shading));
        // One cell holds three averages, in the order AverageLap, AverageLap10, AverageLap5.
        Run(IndividualResultsSeconds(Store.AverageLap.GetValue(Entry, Round), 5) + QStringLiteral("  ")
                       + IndividualResultsSeconds(Store.AverageLap10.GetValue(Entry, Round), 5) + QStringLiteral("  ")
                       + IndividualResultsSeconds(Store.AverageLap5.GetValue(Entry, Round), 5) + Gap);
    }
    EndRow(false);
    Heading("Consistency");
    // Consistency is no time, so it is formatted directly, without the division by 1000 and
    // without grouping.
    for (const int Round : Rounds)
        Run(QStringLiteral("<TD>") + FormatNumberText(Store.Consistency0.GetValue(Entry, Round), 5, 2, false) + QStringLiteral("  ")
                + FormatNumberText(Store.Consistency1.GetValue(Entry, Round), 5, 2, false) + QStringLiteral("  ")
                + FormatNumberText(Store.Consistency2.GetValue(Entry, Round), 5, 2, false) + Gap);
    EndRow(true);
    Put(QStringLiteral("</TABLE>"));
    // Closed before returning, because the caller copies the file next.
    Page.Close();
}

} // namespace

// Gives Count + 1 when nothing matches, which is the place for a new entry. Callers that only read
// must compare the result with the length first, as WriteIndividualDriverHTMLFile does.
int FindIndividualResult(const QString& RaceName, const QString& DriverName)
{
    // Both sides are trimmed and case is ignored, so blanks around the whole key do not matter;
    // blanks next to the separator still do.
    const QString Key = KeyOf(RaceName, DriverName).trimmed();
    const int Count = IndividualResults->RaceDriverDetail.GetLength();
    // Asked for every car of every race a load reads: compared in place, without a copy each.
    for (int Entry = 1; Entry <= Count; ++Entry) {
        const QString Detail = IndividualResults->RaceDriverDetail.GetValue(Entry);
        if (QStringView(Detail).trimmed().compare(Key, Qt::CaseInsensitive) == 0)
            return Entry;
    }
    return Count + 1;
}

void UpdateIndividualDriverResults(const TResizeRunRace& Race)
{
    const QString LogName = QStringLiteral("UpdateIndividualDriverResults");
    LogEnter(LogName);
    // The figures are worked out on a copy: the caller's race stays as it was saved.
    TResizeRunRace Worked;
    Race.CopyTo(&Worked);
    // Has to run before the loop, which stores the consistency figures from this copy.
    CalcConsistency(&Worked);
    TResizeIndividualDriverResults& Store = *IndividualResults;
    const TResizeRunRaceDriver& Cars = *Worked.Drivers[0];
    const int Round = Worked.RndNo;
    for (int Car = 1; Car <= Cars.Name.GetLength(); ++Car) {
        const int Entry = FindIndividualResult(Worked.Name, Cars.Name.GetValue(Car));
        // Written first, so that a new entry is found by later searches. Two cars with the same
        // name in one race share an entry, and the later car's values replace the earlier one's.
        Store.RaceDriverDetail.SetValue(Entry, KeyOf(Worked.Name, Cars.Name.GetValue(Car)));
        Store.RacePosition.SetValue(Entry, Round, Cars.RacePosition.GetValue(Car));
        // Emptied first, because a race saved again with fewer laps would otherwise keep the old
        // times beyond its new end.
        Store.DriverLapTimes.Clear(Entry, Round);
        for (int Lap = 0;; ++Lap) {
            // Stored before the end test, so the item at which the times end is kept as well.
            Store.DriverLapTimes.SetValue(Entry, Round, Lap, double(Cars.RaceTimes.GetValue(Car, Lap)));
            if (ResultsCall::IsEndOfRaceTimes(Car, Lap, Cars.RaceTimes))
                break;
        }
        Store.BestLap.SetValue(Entry, Round, Cars.BestLap.GetValue(Car));
        Store.DriverLaps.SetValue(Entry, Round, Cars.LapsDone.GetValue(Car));
        Store.Consistency0.SetValue(Entry, Round, Cars.Consistency0.GetValue(Car));
        Store.Consistency1.SetValue(Entry, Round, Cars.Consistency1.GetValue(Car));
        Store.Consistency2.SetValue(Entry, Round, Cars.Consistency2.GetValue(Car));
        Store.AverageLap.SetValue(Entry, Round, Cars.AvgeLap.GetValue(Car));
        Store.AverageLap10.SetValue(Entry, Round, Cars.AvgeLap10.GetValue(Car));
        Store.AverageLap5.SetValue(Entry, Round, Cars.AvgeLap5.GetValue(Car));
    }
    LogExit(LogName);
}

// Gives the path of the page, or an empty string when pages are not wanted, the driver has no
// entry or writing fails.
QString WriteIndividualDriverHTMLFile(const QString& ClassName, const QString& DriverName)
{
    if (!IndividualPagesWanted())
        return QString();
    LogText(QStringLiteral("WriteIndividualDriverHTMLFile"), QStringLiteral("WriteIndividualDriverHTMLFile, ") + ClassName
                                                                  + QLatin1Char(' ') + DriverName);
    const int Entry = FindIndividualResult(ClassName, DriverName);
    if (Entry > IndividualResults->RaceDriverDetail.GetLength()) {
        // No race of this class holds the driver: a page would carry no title and no results.
        AddStatusBarMessage(QStringLiteral("No individual results found for ") + DriverName + QStringLiteral(" in ") + ClassName,
                            QStringLiteral("H"));
        return QString();
    }
    return WriteIndividualDriverHTMLPage(Entry);
}

// Checks neither the setting nor the entry, so Entry must be an existing one, from 1 to the length
// of RaceDriverDetail.
QString WriteIndividualDriverHTMLPage(int Entry)
{
    const QString LogName = QStringLiteral("WriteIndividualDriverHTMLFile");
    QString Title = IndividualResults->RaceDriverDetail.GetValue(Entry);
    // The separator serves only the key; the title is shown on the page and also goes into the
    // file name, so a blank takes its place.
    Title.replace(QChar(INDIVIDUAL_RESULTS_KEY_SEPARATOR), QLatin1Char(' '));
    const QString FileName = QDir(HTMLviaLANTemp).filePath(
        ConvertTitleToFileName(QStringLiteral("Print Individual Drivers ") + Title) + QStringLiteral(".html"));
    try {
        QDir().mkpath(HTMLviaLANTemp);
        WritePage(Entry, FileName, Title);
    } catch (const ETarvexError& Error) {
        // One page that cannot be written must not stop the other drivers' pages and e-mails.
        LogText(LogName, Error.Message());
        AddStatusBarMessage(QStringLiteral("Unable to write individual driver results file: ") + FileName, QStringLiteral("H"));
        return QString();
    }
    // Reached only when WritePage has finished, so a page broken off by an error is not copied on.
    LoggingCopyToLogFile(FileName);
    CopyFileToHTMLviaLAN(FileName);
    LogText(LogName, QStringLiteral("WriteIndividualDriverHTMLFile, ") + Title);
    return FileName;
}
