/*
 * Works out plain texts, widths, heights and rows for the further monitors, and leaves the drawing
 * to its callers. MonitorResults first has positions and consistency calculated in the race, then
 * MonitorResultRows reads them. MonitorTopQualifiers loads the drivers and heats of a class,
 * reduces them with KeepBestSingleHeat, has them ranked and takes the first. Drivers, rounds and
 * race rows count from 1, while the Qt lists built from them count from 0. NoTimeRun marks a
 * missing time throughout the gathered lists and must be tested before a time is formatted.
 */
#include "race/MultipleMonitors.h"

#include "kit/tvCommaText.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "progression/ClassGroups.h"
#include "progression/FinishingPositions.h"
#include "progression/LapTimesAndCalls.h"
#include "progression/Reseeding.h"
#include "race/RaceGridRefresh.h"
#include "results/DriverComments.h"
#include "results/LapAverages.h"
#include "results/StoredResults.h"

#include <QLocale>
#include <cmath>

uint16_t MultipleMonitorsLastResultNumber = 0;
uint16_t MultipleMonitorsPreviousResultNumber = 0;

namespace {

// The race grid's heading lines are split by a carriage return.
constexpr QChar HeadingLineBreak = u'\r';
// A time not run in a gathered list.
constexpr double NoTimeRun = 999999.0;
// The simple screen's column widths; -1 keeps the width the column has.
constexpr int SimpleColumnWidths[] = {50, 0, 80, 0, 220, 60, 230, 100, 100, 100, -1, 100};
// Results columns: heading and the sample text its width is taken from.
const QStringList ResultsHeadings = {QStringLiteral("Pos'n"), QStringLiteral("Name"), QStringLiteral("Laps"),
                                     QStringLiteral("Time"), QStringLiteral("Comment"), QStringLiteral("Fastest"),
                                     QStringLiteral("Cons")};
const QStringList ResultsWidthTexts = {QStringLiteral("Pos'nXX"), QStringLiteral("Driver with big name"),
                                       QStringLiteral("LapsXX"), QStringLiteral("99m59.123sXX"),
                                       QStringLiteral("CommentXX"), QStringLiteral("FastestXX"),
                                       QStringLiteral("ConsXX")};
const QString ClassPrefix = QStringLiteral("Class: ");

QString PlaceText(int Place) { return QString::number(Place) + GetOrdinalSuffix(uint8_t(Place)); }

// Seconds are rounded to whole milliseconds rather than cut, so a binary fraction just below
// 61.234 still gives 61234.
QString MultipleMonitorsSecondsText(double Seconds, QChar Style) { return FormatDuration(std::llround(Seconds * 1000.0), Style); }

// Driver a's run in round r is better than b's in round s: more laps, then the lower time.
bool BetterRun(int LapsA, double TimeA, int LapsB, double TimeB)
{
    return LapsA > LapsB || (LapsA == LapsB && TimeA < TimeB);
}

} // namespace

QString RaceHeadingLine(const QString& Heading, int Line) { return Heading.section(HeadingLineBreak, Line - 1, Line - 1); }

QList<TSimpleMonitorColumn> SimpleMonitorColumns(const QStringList& OperatorHeadings, const TPreferences& P)
{
    QList<TSimpleMonitorColumn> Columns(RaceGridColumnCount);
    // Fills column Col from line Line of the operator's heading From. A heading that is missing
    // there still sets SetHeading, with an empty text; the columns not taken below (1, 3 and 11)
    // keep the heading they have.
    const auto Take = [&](int Col, int From, int Line) {
        Columns[Col].SetHeading = true;
        Columns[Col].Heading = RaceHeadingLine(OperatorHeadings.value(From), Line);
    };
    for (int Col : {0, 2, 4, 5, 6})
        Take(Col, Col, 1);
    // The last lap without its speed unit or "(This Lap)": up to the first bracket.
    Take(7, 7, 1);
    // The blank before the bracket stays: "Lap (x)" becomes "Lap ". A heading without a bracket is
    // kept whole.
    Columns[7].Heading = Columns[7].Heading.section(QLatin1Char('('), 0, 0);
    // The operator's column 7 is spread over two columns here, its first line in 7 and its second
    // in 8. Column 9 therefore takes its heading from the operator's column 8.
    Take(8, 7, 2);
    Take(9, 8, 2);
    Take(10, 10, 1);
    for (int Col = 0; Col < RaceGridColumnCount; ++Col)
        Columns[Col].Width = SimpleColumnWidths[Col];
    // The switches come after the width table because they can only hide: an off switch overwrites
    // the width with 0, an on switch leaves the table's value. Columns 1, 2, 3, 5, 8 and 10 have
    // no switch.
    const std::pair<int, bool> Switches[] = {{0, P.MultipleMonitorsSimplePosition}, {4, P.MultipleMonitorsSimpleName},
                                             {6, P.MultipleMonitorsSimpleElapsed},  {7, P.MultipleMonitorsSimpleLastLap},
                                             {9, P.MultipleMonitorsSimpleGapNext},  {11, P.MultipleMonitorsSimpleComments}};
    for (const auto& [Col, On] : Switches)
        if (!On)
            Columns[Col].Width = 0;
    return Columns;
}

// Nine operator rows are a heading and four cars: (9 - 1) / 2 + 1 = 5. The heading alone gives 1,
// and an unpaired last row is dropped by the whole-number division.
int SimpleMonitorRowCount(int OperatorRowCount) { return (OperatorRowCount - 1) / 2 + 1; }

// Halves round away from zero: 150 percent of 17 is 25.5 and gives 26.
int PercentOf(int Percent, double Size) { return int(std::lround(Percent * Size / 100.0)); }

TMonitorRowHeights MultipleMonitorGridRowHeights(bool Simple, int DefaultRowHeight, const TPreferences& P)
{
    if (Simple) {
        const int Height = PercentOf(P.MultipleMonitorsSimpleFont, DefaultRowHeight);
        return {Height, Height};
    }
    // The heading is scaled from the doubled height, not doubled after rounding: with a default of
    // 17 and 150 percent the row is 26 and the heading 51, not 52.
    return {PercentOf(P.RaceLargerFontSize, DefaultRowHeight * 2.0), PercentOf(P.RaceLargerFontSize, DefaultRowHeight)};
}

int MainScreenPercent(bool Simple, const TPreferences& P)
{
    return Simple ? P.MultipleMonitorsSimpleMainFontSize : P.MultipleMonitorsNormalMainFontSize;
}

bool MainScreenWanted(bool Simple, const TPreferences& P)
{
    return P.MultipleMonitorsCutDownMain && (Simple ? P.MultipleMonitorsSimpleRace : P.MultipleMonitorsNormalRace);
}

QStringList FurtherMonitorNextRaceLabels(const TNextRaceDetails& Details, bool Simple)
{
    QStringList Labels(3);
    // Both value() calls fall back to something empty, so a grid with too few rows or columns
    // gives empty texts instead of an access out of range.
    const auto Cell = [&Details](int Row, int Col) { return Details.Rows.value(Row).value(Col); };
    if (Details.StatusOnly) {
        const QString Status = Cell(1, 0);
        // The prefix is removed only at the very start and in this exact case: "Class: Stock"
        // becomes "Stock".
        Labels[0] = Status.startsWith(ClassPrefix) ? Status.mid(ClassPrefix.size()) : Status;
        return Labels;
    }
    if (Details.Rows.isEmpty())
        return Labels;
    Labels[0] = Cell(1, 1);
    // Cells "2", "Race" and "5" give "2 Race 5". The third label stays empty on every path, but
    // the list keeps its three entries for the callers.
    const QString Round = Cell(2, 1) + QLatin1Char(' ') + Cell(3, 0) + QLatin1Char(' ') + Cell(3, 1);
    if (Simple)
        Labels[0] += QLatin1Char(' ') + Round;
    else
        Labels[1] = Round;
    return Labels;
}

TMonitorResults MonitorResults(TResizeRunRace& Race, const TPreferences& P)
{
    // The rows come last because MonitorResultRows reads the positions and the consistency and
    // calculates neither.
    GetPos(0, false, false, &Race);
    CalcConsistency(&Race);
    return MonitorResultRows(Race, P);
}

TMonitorResults MonitorResultRows(TResizeRunRace& Race, const TPreferences& P)
{
    TMonitorResults Results;
    Results.Header = QStringLiteral("Results: ") + TrimText(Race.Name) + QLatin1Char(' ')
                     + ConvertGroup(Race.Name, Race.Group, Race.Method, Race.RndNo, Race.SuperPole, false);
    Results.Headings = ResultsHeadings;
    Results.WidthTexts = ResultsWidthTexts;
    // The order is that of ResultsHeadings. A new column needs its place in the headings, the
    // width texts, this list and the row cells below, as they are matched by index alone.
    Results.Shown = {P.MultipleMonitorsResultsPosn,     P.MultipleMonitorsResultsName, P.MultipleMonitorsResultsLaps,
                     P.MultipleMonitorsResultsTime,     P.MultipleMonitorsResultsComments,
                     P.MultipleMonitorsResultsFast,     P.MultipleMonitorsResultsCons};
    TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    const int Count = Cars.Name.GetLength();
    // There is one row for each place up to the number of cars, so the row index always tells the
    // place. If two cars hold place 2, the first fills row 2 and the other is not shown; when no
    // car holds place 3, row 3 stays blank.
    for (int Place = 1; Place <= Count; ++Place) {
        QStringList Row(ResultsHeadings.size());
        int Car = 0;
        for (int c = 1; c <= Count && Car == 0; ++c)
            if (std::abs(Cars.RacePosition.GetValue(c)) == Place)
                Car = c;
        if (Car != 0) {
            // The search goes by the absolute value, but a place is printed only for a positive
            // position: a car at -3 fills the third row with its place cell empty.
            const int Position = Cars.RacePosition.GetValue(Car);
            if (Position >= 1)
                Row[0] = PlaceText(Position);
            Row[1] = Cars.Name.GetValue(Car);
            Row[2] = QString::number(Cars.LapsDone.GetValue(Car));
            Row[3] = FormatDuration(Cars.FinalTime.GetValue(Car), QLatin1Char('S'));
            Row[4] = GetDriverCommentString(Race, uint16_t(Car), true, false, true);
            RunRaceDisplayLapTime(1, int32_t(Cars.BestLap.GetValue(Car)), P.DistanceInput, Row[5], P.SpeedDisplay,
                                  Race.LapDist);
            // The fixed English locale keeps the decimal point whatever language the system uses.
            Row[6] = QLocale(QLocale::English).toString(Cars.Consistency0.GetValue(Car), 'f', 1);
        }
        Results.Rows.append(Row);
    }
    return Results;
}

TMonitorTopTen MonitorTopTen(const QString& ClassName, TResizeTempDriver& List)
{
    TMonitorTopTen Top;
    Top.Header = QStringLiteral("Top 10 Qualifiers for ") + ClassName;
    // The place shown is simply the index, so List must be ranked before it comes here. An empty
    // list gives the header without rows.
    const int Count = std::min<int>(List.NoDrivers, TopTenRows);
    for (int p = 1; p <= Count; ++p) {
        QStringList Row{PlaceText(p), List.DriverData.Name.GetValue(p, 1), QString(), QString()};
        const double Time = List.TimesRnd.GetValue(p, 1);
        // Comparing a double exactly works here because the marker is a stored whole number, not a
        // calculated one.
        if (Time != NoTimeRun) {
            Row[2] = QString::number(List.LapsRnd.GetValue(p, 1));
            Row[3] = MultipleMonitorsSecondsText(Time, QLatin1Char('P'));
        } else {
            Row[2] = QStringLiteral("DNS");
        }
        Top.Rows.append(Row);
    }
    return Top;
}

void KeepBestSingleHeat(TResizeTempDriver& List)
{
    for (int d = 1; d <= List.NoDrivers; ++d) {
        // The start values lose to any valid run with 0 laps or more. If no round is valid they
        // are written back as they are, and the driver counts as one without a time.
        int Laps = -1;
        double Time = NoTimeRun;
        const int Rounds = List.LapsRnd.GetLength(d);
        for (int r = 1; r <= Rounds; ++r) {
            const int RoundLaps = List.LapsRnd.GetValue(d, r);
            const double RoundTime = List.TimesRnd.GetValue(d, r);
            // A negative lap count or time marks no usable run. Rounds of 12 laps in 305.2, 13 in
            // 301.0 and 13 in 299.8 leave 13 laps in 299.8; on a full tie the earlier round is
            // kept.
            if (RoundLaps >= 0 && RoundTime >= 0 && BetterRun(RoundLaps, RoundTime, Laps, Time)) {
                Laps = RoundLaps;
                Time = RoundTime;
            }
        }
        for (int r = 2; r <= Rounds; ++r) {
            List.LapsRnd.SetValue(d, r, -1);
            List.TimesRnd.SetValue(d, r, NoTimeRun);
        }
        List.LapsRnd.SetValue(d, 1, Laps);
        List.TimesRnd.SetValue(d, 1, Time);
    }
}

TMonitorTopQualifiers MonitorTopQualifiers()
{
    TMonitorTopQualifiers Top;
    Top.Headings = {QStringLiteral("Class"), QStringLiteral("Driver Name"), QStringLiteral("Laps"), QStringLiteral("Time")};
    Top.WidthTexts = {QStringLiteral("ClassXX"), QStringLiteral("Driver NameXX"), QStringLiteral("LapsXX"),
                      QStringLiteral("TimeXX")};
    if (!MeetingDataLoaded || RaceData == nullptr)
        return Top;
    // A class can fill several rows of RaceData; its first row alone is used for the lookups, so
    // it gets one line.
    QStringList Done;
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
        const QString Name = RaceData->Name.GetValue(Row);
        if (TrimText(Name).isEmpty() || Done.contains(Name))
            continue;
        Done.append(Name);
        TResizeTempDriver List;
        TResizeMatchDriverInfo Match;
        GetDrivers(uint16_t(Row), 1, true, false, false, List, Match);
        GetResults(uint16_t(Row), 1, 0, Match, List, false, true);
        // This must stand between loading and ranking: it needs all rounds from GetResults, and
        // SortQul has to see the best heat in round 1.
        KeepBestSingleHeat(List);
        SortQul(RaceData->SortFinalsMethod.GetValue(Row), QLatin1Char('H'), false, Row, 0, 0, Match, List);
        QStringList Line{TrimText(Name), QString(), QString(), QString()};
        // A class without drivers still gets its line, with the name alone. A leader without a
        // time is named, but laps and time stay empty, with no "DNS" as in the top ten.
        if (List.NoDrivers > 0) {
            Line[1] = List.DriverData.Name.GetValue(1, 1);
            if (List.TimesRnd.GetValue(1, 1) != NoTimeRun) {
                Line[2] = QString::number(List.LapsRnd.GetValue(1, 1));
                Line[3] = MultipleMonitorsSecondsText(List.TimesRnd.GetValue(1, 1), QLatin1Char('P'));
            }
        }
        Top.Rows.append(Line);
    }
    return Top;
}

void ForgetMultipleMonitorResultRaces()
{
    MultipleMonitorsLastResultNumber = 0;
    MultipleMonitorsPreviousResultNumber = 0;
}
