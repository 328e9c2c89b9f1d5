/*
 * Turns one race record into heading-topped lists of text cells, cell marks and sentences for
 * speech, without touching a widget. The sorted results and the spoken results first have GetPos
 * work on the race and then read the places from Drivers[0], so both take a race they may change.
 * Lap times, flags, limits and spoken words follow the current settings in LivePreferences. Cars,
 * places and passings count from 1, which leaves row 0 of each grid free for its heading.
 */
#include "resultswindow/ResultsWindowRows.h"

#include "kit/tvCommaText.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/PassingStatus.h"
#include "model/Preferences.h"
#include "model/RaceCodes.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "progression/ClassGroups.h"
#include "progression/FinishingPositions.h"
#include "progression/LapTimesAndCalls.h"
#include "progression/RaceResultFile.h"
#include "progression/RaceTexts.h"
#include "results/DriverComments.h"
#include "results/LapAverages.h"

#include <cstdlib>

namespace {

// A best lap of this value or more counts as no lap at all: 99999 would still be shown, 100000
// leaves the cell empty.
constexpr int32_t NoFastestLap = 100000;
// Must equal the number of headings in SortedResultRows: the blank rows get this many cells, and
// the code writes up to index 9.
constexpr int SortedColumns = 10;

// Both the results grid and the lap grid format through here, so a change of the distance or speed
// settings reaches them alike. The race's own LapDist goes along with those settings.
QString LapTime(const TResizeRunRace& Race, int32_t Time)
{
    QString Text;
    RunRaceDisplayLapTime(1, Time, LivePreferences->DistanceInput, Text, LivePreferences->SpeedDisplay, Race.LapDist);
    return Text;
}

// A phonetic name of blanks only counts as missing, and the written name is spoken instead.
QString SpokenName(const TResizeRunRaceDriver& Cars, int Car)
{
    const QString Phonetic = TrimText(Cars.Phonetic.GetValue(Car));
    return Phonetic.isEmpty() ? Cars.Name.GetValue(Car) : Phonetic;
}

}  // namespace

QString ResultsCarFlag(const TResizeRunRace& Race, int Car, bool Stored)
{
    return Stored ? Race.Drivers[0]->Flag.GetValue(Car) : LivePreferences->CarFlag.GetValue(Car);
}

// Works in three stages: a heading and blank rows for every possible place, then the calls that
// refresh the race's figures, then one pass over the places that fills the two rows of each car
// found. Places without a named car keep their blank rows, so a row number can be turned back into
// its place.
QList<QStringList> SortedResultRows(TResizeRunRace& Race, bool Stored)
{
    const TPreferences& P = *LivePreferences;
    const int Max = P.MaximumCarsInRace;
    QList<QStringList> Rows;
    Rows << QStringList{QStringLiteral("Pos'n"),
                        Race.Method == RACE_METHOD_ENDURO ? QStringLiteral("No.") : QString(),
                        QStringLiteral("Car"),
                        QString(),
                        QStringLiteral("Name/Details"),
                        QStringLiteral("Laps/Time"),
                        QStringLiteral("Fastest\nLap"),
                        QStringLiteral("Avg: All, Top 10, Top 5"),
                        QStringLiteral("Cons: All, -1, -2"),
                        P.DescriptionID2 + QStringLiteral("\nComments")};
    // All rows are made in advance so that place p can write straight to 2p - 1 and 2p. With Max 3
    // there are 7 rows, and place 3 fills rows 5 and 6.
    for (int i = 1; i <= 2 * Max; ++i)
        Rows << QStringList(SortedColumns, QString());
    // These calls, and GetPos after them, must come before the loop, which only reads averages,
    // consistency and places from the race.
    GetAverageAndSuspectLaps(&Race);
    if (P.DisplayConsistency)
        CalcConsistency(&Race);
    GetPos(0, false, false, &Race);
    TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    for (int Place = 1; Place <= Max; ++Place) {
        int Car = 0;
        // The absolute value lets a car with a negative position keep its row, though it gets no
        // position text further down. The search stops at the lowest car number holding the place.
        for (int c = 1; c <= Max && Car == 0; ++c)
            if (std::abs(Cars.RacePosition.GetValue(c)) == Place)
                Car = c;
        if (Car == 0 || TrimText(Cars.Name.GetValue(Car)).isEmpty())
            continue;
        // Set before GetDriverCommentString is handed the race at the end of this pass. It changes
        // the race itself, not just the rows.
        if (Stored && !TrimText(Cars.Flag.GetValue(Car)).isEmpty())
            Cars.CarWithDriver.SetValue(Car, QLatin1Char('T'));
        QStringList& Row = Rows[2 * Place - 1];
        QStringList& Second = Rows[2 * Place];
        Row[1] = Race.Method == RACE_METHOD_ENDURO ? QString::number(Car) : QString();
        Row[2] = ResultsCarFlag(Race, Car, Stored);
        Row[4] = Cars.Name.GetValue(Car);
        Second[4] = Cars.Specs.GetValue(Car);
        const int Laps = Cars.LapsDone.GetValue(Car);
        const int ManualLaps = Cars.ManualLaps.GetValue(Car);
        const double ManualTimes = Cars.ManualTimes.GetValue(Car);
        // All three conditions are needed. A car with 0 laps and only one of the two manual values
        // set takes the other branch and gets a laps/time text with an asterisk.
        if (Laps == 0 && ManualLaps != 0 && ManualTimes != 0.0) {
            Row[6] = QStringLiteral("Disq");
        } else {
            QString Time;
            FormatDuration(Cars.FinalTime.GetValue(Car), QLatin1Char('S'), Time);
            QString Text = QString::number(Laps) + QLatin1Char('/') + Time;
            // Either manual value alone is enough for the asterisk that tells an adjusted result
            // from a timed one.
            if (ManualLaps != 0 || ManualTimes != 0.0)
                Text += QLatin1Char('*');
            // A stored race's problems were confirmed before it was handed on (its laps page says
            // they were corrected), so only the race just run still marks its suspect laps.
            const int Problem = Stored ? 0 : Race.TmpClean.GetValue(Car);
            // Other problem values give no mark, and neither does a car with a single lap. An
            // adjusted car can carry both marks, as "*?".
            if (Laps > 1 && (Problem == 1 || Problem == 3))
                Text += QLatin1Char('?');
            Row[5] = Text;
            const int32_t Best = Cars.BestLap.GetValue(Car);
            if (Best < NoFastestLap) {
                Row[6] = LapTime(Race, Best);
                if (P.SectorTiming)
                    Row[6] += QStringLiteral(" (") + LapTime(Race, Cars.BestSector.GetValue(Car)) + QLatin1Char(')');
            }
            // With no lap or one lap there is nothing to average, so both cells stay blank.
            if (Laps > 1) {
                Row[7] = LapTime(Race, Cars.AvgeLap.GetValue(Car)) + QStringLiteral("  ") + LapTime(Race, Cars.AvgeLap10.GetValue(Car))
                         + QStringLiteral("  ") + LapTime(Race, Cars.AvgeLap5.GetValue(Car));
                if (P.DisplayConsistency)
                    Row[8] = QString::number(Cars.Consistency0.GetValue(Car), 'f', 2) + QStringLiteral("  ")
                             + QString::number(Cars.Consistency1.GetValue(Car), 'f', 2) + QStringLiteral("  ")
                             + QString::number(Cars.Consistency2.GetValue(Car), 'f', 2);
            }
        }
        const int Position = Cars.RacePosition.GetValue(Car);
        if (Position > 0) {
            // A positive second position that differs replaces the number shown but not the row.
            // Position 4 with second position 2 shows 2 in the rows of place 4; with second
            // position 0 it shows 4.
            const int Second2 = Cars.RacePosition2.GetValue(Car);
            const int Shown = Second2 != Position && Second2 > 0 ? Second2 : Position;
            Row[0] = QString::number(Shown) + GetOrdinalSuffix(uint8_t(Shown));
        }
        // Stands outside the branches above, so a disqualified car gets its comment too.
        Row[9] = GetDriverCommentString(Race, uint16_t(Car), true, false, true);
    }
    return Rows;
}

// The recorded times are running totals, so each lap is the difference from the total before it.
// Columns must be at least 2, as each lap writes two cells. Note the order of indexes: Rows is
// addressed row first, while Suspect and Best hold column first.
TLapGridCells LapGridCells(TResizeRunRace& Race, int Car, int Columns)
{
    TLapGridCells Cells;
    const int Pairs = std::max(1, Columns / 2);
    QStringList Heading;
    for (int c = 0; c < Columns; ++c)
        Heading << (c % 2 == 0 ? QStringLiteral("Lap") : QStringLiteral("Time"));
    Cells.Rows << Heading;
    // Only a starting size, taken from the number of passings: 40 passings and 8 columns give the
    // heading and 6 blank rows. The loop below adds rows when a car needs more.
    const int RowCount = Race.NoPush / std::max(1, Columns) + 2;
    for (int r = 1; r < RowCount; ++r)
        Cells.Rows << QStringList(Columns, QString());
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    const TResizeLongintX2& Times = Cars.RaceTimes;
    const int First = GetFirstLap(&Race);
    // An end mark in the first place means the car has no laps; the caller still gets the heading
    // and the blank rows.
    if (Times.GetValue(Car, First) == TIMES_END_MARK)
        return Cells;
    const QChar Start = Race.StMth;
    const bool Staggered = Start == QLatin1Char('H') || Start == QLatin1Char('h');
    int Zeros = 0;
    for (int n = First; !IsEndOfRaceTimes(Car, n, Times); ++n) {
        // Totals of 30, 62 and 95 give laps of 30, 32 and 33. The first lap has no total before it
        // and is taken as it stands.
        int32_t Lap = n == First ? Times.GetValue(Car, First) : Times.GetValue(Car, n) - Times.GetValue(Car, n - 1);
        // In these start modes the first total includes the car's own start offset. A total of 35
        // with an offset of 5 makes a first lap of 30.
        if (n == First && Staggered)
            Lap -= Cars.StartTcar.GetValue(Car);
        // A list that never ends would hang the window: three zero times past index 10 stop it.
        Zeros = Times.GetValue(Car, n) == 0 ? Zeros + 1 : 0;
        // One time other than zero restarts the count, so the zeros must follow each other: zeros
        // at 9, 10 and 11 stop the loop at 11. Laps already placed stay in the grid, and Error
        // tells the caller why the list is short.
        if (n > 10 && Zeros >= 3) {
            Cells.Error = QStringLiteral("\"Fail safe\" loop breaker in lap time display, please send this log file");
            LogText(QStringLiteral("DisplayResultsSplits"), Cells.Error);
            break;
        }
        // With 8 columns there are 4 pairs a row. If the first lap is 1, lap 6 has offset 5, which
        // gives pair 1 in row 2, so cells 2 and 3.
        const int Pair = (n - First) % Pairs;
        const int Row = (n - First) / Pairs + 1;
        while (Cells.Rows.size() <= Row)
            Cells.Rows << QStringList(Columns, QString());
        Cells.Rows[Row][2 * Pair] = QString::number(n);
        Cells.Rows[Row][2 * Pair + 1] = LapTime(Race, Lap);
        if (IsSuspectLap(Cars.BestLap.GetValue(Car), Lap))
            Cells.Suspect.insert({2 * Pair + 1, Row});
        // When several laps equal the best, each overwrites the mark and the last one keeps it.
        if (Lap == Cars.BestLap.GetValue(Car))
            Cells.Best = {2 * Pair + 1, Row};
    }
    return Cells;
}

// Rows and Red grow together, the heading included, so the same index serves both lists.
TDumpRows DumpRows(const TResizeRunRace& Race)
{
    TDumpRows Dump;
    Dump.Rows << QStringList{QStringLiteral("No"),       QStringLiteral("Car No"),          QStringLiteral("Status"),
                             QStringLiteral("Hits"),     QStringLiteral("Transponder"),     QStringLiteral("MyLaps Sequence"),
                             QStringLiteral("Strength"), QStringLiteral("Decoder Time"),    QStringLiteral("Decoder ID")};
    Dump.Red << false;
    const TResizeRunRaceHistory& H = Race.History;
    const QChar InputMethod = LivePreferences->RaceInputMethod;
    for (int v = 1; v <= Race.NoPush; ++v) {
        const QChar Status = H.Status.GetValue(v);
        const QString StatusText = GetLapStatusText(Status);
        const int CarNo = H.CarNo.GetValue(v);
        QString Time;
        // A passing with this status keeps an empty time cell.
        if (Status != QLatin1Char('o'))
            FormatDuration(H.Time.GetValue(v), QLatin1Char('S'), Time);
        // The strength is blanked by comparing the status text, so this wording must stay equal to
        // what GetLapStatusText returns.
        Dump.Rows << QStringList{QString::number(v),
                                 CarNo > 0 ? QString::number(CarNo) : QStringLiteral(" "),
                                 StatusText + QLatin1Char(' '),
                                 QString::number(H.Hits.GetValue(v)),
                                 TransponderNumberText(InputMethod, H.TxNum.GetValue(v), H.AMBrcCarId.GetValue(v)),
                                 QString::number(H.Sequence.GetValue(v)),
                                 StatusText == QStringLiteral("Clock value") ? QStringLiteral(" ") : QString::number(H.Strength.GetValue(v)),
                                 Time,
                                 QString::number(H.DecoderID.GetValue(v))};
        Dump.Red << IsNonCountingLapStatus(Status);
    }
    return Dump;
}

// Numbers and Counts are parallel lists. Passings of 7, 9 and 7 give the numbers 7, 9 and the
// counts 2, 1.
TMissedTransponders MissedTransponders(const TResizeRunRace& Race)
{
    TMissedTransponders Missed;
    QList<int> Counts;
    for (int v = 1; v <= Race.NoPush; ++v) {
        const int32_t Tx = Race.History.TxNum.GetValue(v);
        // Zero stands for a passing without a number and is not counted.
        if (Tx == 0)
            continue;
        const QString Number = QString::number(Tx);
        const int At = Missed.Numbers.indexOf(Number);
        if (At < 0) {
            Missed.Numbers << Number;
            Counts << 1;
        } else {
            ++Counts[At];
        }
    }
    for (int Count : Counts)
        Missed.Counts << QString::number(Count);
    return Missed;
}

namespace {

// The opening words of a spoken text, then the race's name and group.
QString SpokenRaceTitle(const TResizeRunRace& Race, const QString& Words)
{
    const QString RaceName = TrimText(Race.Phonetic).isEmpty() ? Race.Name : Race.Phonetic;
    QString Text = Words + QStringLiteral(", ") + RaceName;
    // A blank group is the sign for none, and the group words are then left out.
    if (Race.Group != QLatin1Char(' '))
        Text += QStringLiteral(", ") + LivePreferences->WavGroup.SpeechText + QLatin1Char(' ')
                + ConvertGroup(Race.Name, Race.Group, Race.Method, Race.RndNo, Race.SuperPole, true);
    return Text;
}

}  // namespace

// Reads the places as they stand in the race and does not refresh them, unlike RaceResultsSpeech.
// The title is added last, so that a race without comments gives an empty text and not a title
// alone.
QString RaceCommentsSpeech(TResizeRunRace& Race, bool Stored)
{
    const TPreferences& P = *LivePreferences;
    TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    if (Stored)
        for (int Car = 1; Car <= P.MaximumCarsInRace; ++Car)
            if (!TrimText(Cars.Name.GetValue(Car)).isEmpty() && !TrimText(P.CarFlag.GetValue(Car)).isEmpty())
                Cars.CarWithDriver.SetValue(Car, QLatin1Char('T'));
    QString Comments;
    // The places are the outer loop, so comments come in finishing order. Cars sharing a place are
    // all spoken, by car number.
    for (int Place = 1; Place <= P.CallRaceCommentsNo; ++Place)
        for (int Car = 1; Car <= P.MaximumCarsInRace; ++Car) {
            if (Cars.RacePosition.GetValue(Car) != Place || TrimText(Cars.Name.GetValue(Car)).isEmpty())
                continue;
            const QString Comment = GetDriverCommentString(Race, uint16_t(Car), false, false, true);
            if (!TrimText(Comment).isEmpty())
                Comments += SpokenName(Cars, Car) + QStringLiteral(" ,") + Comment + QStringLiteral(" <silence msec=\"1000\"/> ");
        }
    return Comments.isEmpty() ? QString() : SpokenRaceTitle(Race, P.WavRaceComments.SpeechText) + QLatin1Char(' ') + Comments;
}

// The title is always returned, even when no car meets the conditions below.
QString RaceResultsSpeech(TResizeRunRace& Race)
{
    const TPreferences& P = *LivePreferences;
    QString Text = SpokenRaceTitle(Race, P.WavRaceResults.SpeechText);
    GetPos(0, false, false, &Race);
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    for (int Place = 1; Place <= P.CallRaceResultsNo; ++Place) {
        for (int Car = 1; Car <= P.MaximumCarsInRace; ++Car) {
            // The position must match exactly, so a car with a negative one is not read out; nor
            // is a car without a lap.
            if (Cars.RacePosition.GetValue(Car) != Place || TrimText(Cars.Name.GetValue(Car)).isEmpty()
                || Cars.LapsDone.GetValue(Car) <= 0)
                continue;
            // From the fourth place on, only the name is spoken, without position words.
            if (Place <= 3)
                Text += QLatin1Char(' ') + P.WavCarPositions.SpeechText.GetValue(Place);
            Text += QStringLiteral(", ") + SpokenName(Cars, Car);
            if (P.CallRaceResultsLaps) {
                QString Time;
                FormatDuration(Cars.FinalTime.GetValue(Car), QLatin1Char('U'), Time);
                Text += QStringLiteral(", ") + QString::number(Cars.LapsDone.GetValue(Car)) + QLatin1Char(' ')
                        + P.WavLaps.SpeechText + QStringLiteral(", ") + Time;
            }
            Text += QStringLiteral("<silence msec=\"1000\"/>");
        }
    }
    return Text;
}

void NumberRollingGrid(TResizeRunRace& Race)
{
    TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    const int Max = LivePreferences->MaximumCarsInRace;
    // Cleared before the start method is looked at, so a race with another start ends with zeros
    // and not with old numbers.
    for (int Car = 1; Car <= Max; ++Car)
        Cars.GridRelative.SetValue(Car, 0);
    const QChar Start = Race.StMth;
    if (Start != QLatin1Char('R') && Start != QLatin1Char('r'))
        return;
    int Next = 0;
    // The numbers close up over cars left out: with grid places 1, 2 and 4, where the car on 2 has
    // no lap, the cars get 1, 0 and 2.
    for (int Grid = 1; Grid <= Max; ++Grid)
        for (int Car = 1; Car <= Max; ++Car)
            if (Cars.Grid2.GetValue(Car) == Grid && !TrimText(Cars.Name.GetValue(Car)).isEmpty()
                && Cars.LapsDone.GetValue(Car) >= 1)
                Cars.GridRelative.SetValue(Car, ++Next);
}

// Any value but 0 counts here, which is wider than the 1 and 3 that earn a "?" in the results.
int FirstProblemCar(const TResizeRunRace& Race)
{
    for (int Car = 1; Car <= LivePreferences->MaximumCarsInRace; ++Car)
        if (Race.TmpClean.GetValue(Car) != 0)
            return Car;
    return 0;
}

// A blank name drops the brackets: car 7 gives "car 7", with the name Lee "car 7 (Lee)".
QString CloseWaitsText(int Car, const QString& Name)
{
    QString Driver = QStringLiteral("car ") + QString::number(Car);
    if (!Name.trimmed().isEmpty())
        Driver += QStringLiteral(" (") + Name.trimmed() + QLatin1Char(')');
    return QStringLiteral(" Close waits until every car is confirmed: ") + Driver
           + QStringLiteral(" has lap problems. Adjust laps/time and use Confirm");
}

QString OffCommandsText(bool ProblemsLeft)
{
    return ProblemsLeft ? QStringLiteral(" Lap problems! Adjust laps/time and use Confirm on the Lap Times page: Print and Call "
                                         "Results wait until every car is confirmed")
                        : QStringLiteral(" Laps are corrected on a driver's Lap Times page");
}
