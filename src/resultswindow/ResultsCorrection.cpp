/*
 * Applies the operator's corrections to a race held in memory: laps added or taken off, typed
 * results, edited lap times and transponders given to cars. The functions change the
 * TResizeRunRace they are given and leave saving to the caller. LapsDone and FinalTime hold what
 * counts, while ManualLaps and ManualTimes hold the part that was adjusted by hand, so the
 * recorded figure is the difference. FinalTime and RaceTimes are in milliseconds, ManualTimes in
 * seconds. RaceTimes holds running times of crossings, closed by an end mark that every change to
 * the list must keep in place.
 */
#include "resultswindow/ResultsCorrection.h"

#include "kit/tvCommaText.h"
#include "kit/tvLog.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "progression/RaceResultFile.h"
#include "results/LapAverages.h"

#include <algorithm>
#include <cmath>

namespace {

const QString ResultsCorrectionLogName = QStringLiteral("ResultsCorrection");
constexpr int32_t MsPerMinute = 60000;
constexpr uint16_t TimedRace = 1;

// The arrays of all cars sit behind Drivers[0], which must exist; the const overload serves the
// functions that only read.
TResizeRunRaceDriver& CarsOf(TResizeRunRace& Race) { return *Race.Drivers[0]; }
const TResizeRunRaceDriver& CarsOf(const TResizeRunRace& Race) { return *Race.Drivers[0]; }

// Milliseconds to the nearest, halves to even (as the typed-in result is stored).
int32_t RoundMs(double Seconds) { return int32_t(std::nearbyint(Seconds * 1000.0)); }

}  // namespace

bool IsDisqualified(const TResizeRunRace& Race, int Car)
{
    // A car that did not run has no laps either, so both manual adjustments must be nonzero as
    // well.
    const TResizeRunRaceDriver& Cars = CarsOf(Race);
    return Cars.LapsDone.GetValue(Car) == 0 && Cars.ManualLaps.GetValue(Car) != 0 && Cars.ManualTimes.GetValue(Car) != 0.0;
}

// Both counts move together, so RecordedLaps stays put: 10 done with 0 manual becomes 11 with 1,
// still 10 recorded. The time is not touched; AddFinishLap adds it itself.
void AddLap(TResizeRunRace& Race, int Car)
{
    TResizeRunRaceDriver& Cars = CarsOf(Race);
    Cars.LapsDone.SetValue(Car, Cars.LapsDone.GetValue(Car) + 1);
    Cars.ManualLaps.SetValue(Car, Cars.ManualLaps.GetValue(Car) + 1);
}

bool DeductLap(TResizeRunRace& Race, int Car, int First)
{
    TResizeRunRaceDriver& Cars = CarsOf(Race);
    // The count may not fall below First: with First 1, a car on 1 lap is refused and nothing
    // changes.
    if (Cars.LapsDone.GetValue(Car) <= First)
        return false;
    Cars.LapsDone.SetValue(Car, Cars.LapsDone.GetValue(Car) - 1);
    Cars.ManualLaps.SetValue(Car, Cars.ManualLaps.GetValue(Car) - 1);
    return true;
}

QString Disqualify(TResizeRunRace& Race, int Car)
{
    // Judged like the results page shows it: a car with a lap deducted is not disqualified.
    if (IsDisqualified(Race, Car))
        return AlreadyDisqualifiedText;
    TResizeRunRaceDriver& Cars = CarsOf(Race);
    // Each adjustment is taken from the count or time before that is zeroed, so the order matters.
    // 12 laps in 300500 ms become -12 laps and -300.5 seconds.
    Cars.ManualLaps.SetValue(Car, -Cars.LapsDone.GetValue(Car));
    Cars.LapsDone.SetValue(Car, 0);
    Cars.ManualTimes.SetValue(Car, -double(Cars.FinalTime.GetValue(Car)) / 1000.0);
    Cars.FinalTime.SetValue(Car, 0);
    return QString();
}

void EnterResult(TResizeRunRace& Race, int Car, int32_t Laps, double Seconds)
{
    TResizeRunRaceDriver& Cars = CarsOf(Race);
    // A car that crossed no line recorded no laps, whatever its count stands at before the first
    // lap column: the typed laps are then all its adjustment, as the file reads them back.
    const int RecordedLapCount = std::max(0, Cars.LapsDone.GetValue(Car) - Cars.ManualLaps.GetValue(Car));
    // Both recorded figures must be worked out before the fields are overwritten. At 19 laps with
    // -1 manual, 20 were recorded, so typing 21 stores +1. At 305000 ms with 5.0 manual, 300000
    // were recorded, so typing 302.5 stores +2.5.
    const int32_t RecordedTime = Cars.FinalTime.GetValue(Car) - RoundMs(Cars.ManualTimes.GetValue(Car));
    Cars.ManualLaps.SetValue(Car, Laps - RecordedLapCount);
    Cars.LapsDone.SetValue(Car, Laps);
    Cars.ManualTimes.SetValue(Car, Seconds - double(RecordedTime) / 1000.0);
    Cars.FinalTime.SetValue(Car, RoundMs(Seconds));
}

// Two neighbouring columns make one lap, and rows count from 1. With 10 columns and First 1,
// columns 2 and 3 of row 2 both give 1 + 5 + 1 = 7.
int LapIndexOfCell(int Column, int Row, int Columns, int First) { return Column / 2 + (Columns / 2) * (Row - 1) + First; }

int RecordedLaps(const TResizeRunRace& Race, int Car)
{
    const TResizeRunRaceDriver& Cars = CarsOf(Race);
    return Cars.LapsDone.GetValue(Car) - Cars.ManualLaps.GetValue(Car);
}

// Gives the column of the end mark, one past the last crossing, or First for an empty list. The
// loop has no other bound, so the list must be closed by a mark.
int EndOfTimes(const TResizeRunRace& Race, int Car, int First)
{
    const TResizeLongintX2& Times = CarsOf(Race).RaceTimes;
    int n = First;
    while (!IsEndOfRaceTimes(Car, n, Times))
        ++n;
    return n;
}

int32_t LapTimeAt(const TResizeRunRace& Race, int Car, int N, int First)
{
    const TResizeLongintX2& Times = CarsOf(Race).RaceTimes;
    // Times are running totals, so a lap is the difference from the crossing before; the first
    // column has none and counts in full.
    return N == First ? Times.GetValue(Car, N) : Times.GetValue(Car, N) - Times.GetValue(Car, N - 1);
}

void EditLap(TResizeRunRace& Race, int Car, int N, int First, double Seconds, TLapEdit Edit)
{
    TResizeRunRaceDriver& Cars = CarsOf(Race);
    TResizeLongintX2& Times = Cars.RaceTimes;
    const int End = EndOfTimes(Race, Car, First);
    // Only a column holding a crossing can be edited; the end mark and anything outside are left
    // alone.
    if (N < First || N >= End)
        return;
    // A split first gives the lap its typed length, then halves it. With crossings 20000, 41000,
    // 60000, splitting the second at 22.0 seconds shifts by 1000 to 42000 and 61000, then puts
    // 31000 in between.
    if (Edit == TLapEdit::Change || Edit == TLapEdit::Split) {
        // Every later crossing moves with the lap, so only this lap changes length.
        const int32_t Shift = RoundMs(Seconds - double(LapTimeAt(Race, Car, N, First)) / 1000.0);
        LogText(ResultsCorrectionLogName, QStringLiteral("Ok or Ignore..."));
        for (int i = N; i < End; ++i)
            Times.SetValue(Car, i, Times.GetValue(Car, i) + Shift);
    }
    if (Edit == TLapEdit::Split) {
        // Split at the real end of the list: after a deducted lap LapsDone stops short of it,
        // and the crossings past it must not be overwritten.
        LogText(ResultsCorrectionLogName, QStringLiteral("Ignore..."));
        // The mark goes in first, because its old column is about to take the last crossing. The
        // copy runs downwards so that each time is read before it is overwritten.
        Times.SetValue(Car, End + 1, TIMES_END_MARK);
        for (int i = End - 1; i >= N; --i)
            Times.SetValue(Car, i + 1, Times.GetValue(Car, i));
        const int32_t Before = N > 0 ? Times.GetValue(Car, N - 1) : 0;
        Times.SetValue(Car, N, Before + (Times.GetValue(Car, N + 1) - Before) / 2);
        Cars.LapsDone.SetValue(Car, Cars.LapsDone.GetValue(Car) + 1);
    } else if (Edit == TLapEdit::Delete) {
        // Taking out a crossing joins its lap to the next: 20000, 41000, 60000 becomes 20000,
        // 60000, a lap of 40000. The last step copies the end mark down too. Seconds is not used.
        LogText(ResultsCorrectionLogName, QStringLiteral("Abort..."));
        for (int i = N; i < End; ++i)
            Times.SetValue(Car, i, Times.GetValue(Car, i + 1));
        Cars.LapsDone.SetValue(Car, Cars.LapsDone.GetValue(Car) - 1);
    }
    LogText(ResultsCorrectionLogName, QStringLiteral("Setting up best lap, etc..."));
    // The best lap by the rule the race file is read with, so the window shows what the same
    // race shows once stored and read back.
    const TFastestLap Fastest = FastestLapOf(Car, First, Times);
    Cars.BestLap.SetValue(Car, Fastest.Time);
    Cars.BestLapNo.SetValue(Car, Fastest.Column);
    const int NewEnd = EndOfTimes(Race, Car, First);
    if (NewEnd > 0)
        Cars.FinalTime.SetValue(Car, Times.GetValue(Car, NewEnd - 1));
}

// Adds one lap of average length to a car that has not finished. In a timed race of 5, the limit
// is 300000 ms: a car at 298000 averaging 20000 goes to 318000 with 20.0 more manual seconds, and
// a second call is refused.
QString AddFinishLap(TResizeRunRace& Race, int Car)
{
    TResizeRunRaceDriver& Cars = CarsOf(Race);
    // A timed race is over at its duration, a race over laps at its number of laps.
    const bool Finished = Race.DurnMth == TimedRace ? Cars.FinalTime.GetValue(Car) >= Race.Rtime * MsPerMinute
                                                    : Cars.LapsDone.GetValue(Car) >= Race.Rtime;
    if (Finished)
        return AlreadyFinishedText;
    const int32_t Average = Cars.AvgeLap.GetValue(Car);
    Cars.FinalTime.SetValue(Car, Cars.FinalTime.GetValue(Car) + Average);
    Cars.ManualTimes.SetValue(Car, Cars.ManualTimes.GetValue(Car) + double(Average) / 1000.0);
    AddLap(Race, Car);
    return QString();
}

int FirstBlankCar(const TResizeRunRace& Race, int Cars)
{
    for (int Car = 1; Car <= Cars; ++Car)
        if (TrimText(CarsOf(Race).Name.GetValue(Car)).isEmpty())
            return Car;
    return 0;
}

int CarOfDriver(const TResizeRunRace& Race, int Cars, const QString& Name)
{
    const QString Wanted = TrimUpper(Name);
    // Without this a blank name would match the first unnamed car.
    if (Wanted.isEmpty())
        return 0;
    for (int Car = 1; Car <= Cars; ++Car)
        if (TrimUpper(CarsOf(Race).Name.GetValue(Car)) == Wanted)
            return Car;
    return 0;
}

QString AlreadyInRaceText(const QString& Name) { return TrimText(Name) + QStringLiteral(" is already in this race"); }

void StartBlankCar(TResizeRunRace& Race, int Car, int First)
{
    TResizeRunRaceDriver& Cars = CarsOf(Race);
    // A flag already set is kept; the preferences fill in an empty one.
    if (Cars.Flag.GetValue(Car).isEmpty())
        Cars.Flag.SetValue(Car, LivePreferences->CarFlag.GetValue(Car));
    Cars.StartTcar.SetValue(Car, START_NOT_SET);
    // The end mark in the first column makes the list empty, so EndOfTimes stops at once.
    Cars.RaceTimes.SetValue(Car, First, TIMES_END_MARK);
}

QStringList AllocationDriverLines(const TResizeRunRace& Race, int Cars, int First)
{
    QStringList Lines;
    const TResizeRunRaceDriver& D = CarsOf(Race);
    for (int Car = 1; Car <= Cars; ++Car) {
        // Unnamed cars show by number, and brackets mark a named car whose lap count has reached
        // First.
        const QString Name = D.Name.GetValue(Car);
        if (TrimText(Name).isEmpty())
            Lines << QStringLiteral("Driver ") + QString::number(Car);
        else if (D.LapsDone.GetValue(Car) >= First)
            Lines << QLatin1Char('(') + Name + QLatin1Char(')');
        else
            Lines << Name;
    }
    return Lines;
}

void AllocateTransponder(TResizeRunRace& Race, int Car, int32_t Number, int First)
{
    TResizeRunRaceDriver& Cars = CarsOf(Race);
    LogText(ResultsCorrectionLogName, QStringLiteral("Allocating ") + QString::number(Number) + QStringLiteral(" to ") + Cars.Name.GetValue(Car));
    if (TrimText(Cars.Name.GetValue(Car)).isEmpty())
        StartBlankCar(Race, Car, First);
    Cars.AMBrc.SetValue(Car, Number);
    // Without recorded passings only the number is stored, and a named car keeps its times and
    // laps.
    if (Race.NoPush > 0) {
        // Every passing of the number, whatever the decoder made of it.
        int k = First - 1;
        // k is the last column filled. With First 0, three passings fill columns 0 to 2, the mark
        // goes to 3 and the car has 2 laps; with none, k stays -1 and both laps and final time
        // become 0.
        for (int v = 1; v <= Race.NoPush; ++v)
            if (Race.History.TxNum.GetValue(v) == Number) {
                ++k;
                Cars.RaceTimes.SetValue(Car, k, Race.History.Time.GetValue(v));
            }
        Cars.RaceTimes.SetValue(Car, k + 1, TIMES_END_MARK);
        Cars.LapsDone.SetValue(Car, std::max(k, 0));
        Cars.FinalTime.SetValue(Car, k >= 0 ? Cars.RaceTimes.GetValue(Car, k) : 0);
        // Comes after the times, laps and final time of the car are in place.
        GetAverageAndSuspectLaps(&Race);
    }
    if (TrimText(Cars.Name.GetValue(Car)).isEmpty())
        Cars.Name.SetValue(Car, QStringLiteral("Driver ") + QString::number(Car));
}

// Looks from the car after Current, wrapping from the last to 1, and tries Current itself last. Of
// 4 cars from 3 the order is 4, 1, 2, 3. Current must lie within 1 to Cars, since coming back to
// it is what ends a search without a find.
int NextProblemCar(const TResizeRunRace& Race, int Current, int Cars)
{
    int Car = Current;
    do {
        Car = Car >= Cars ? 1 : Car + 1;
        if (Race.TmpClean.GetValue(Car) != 0)
            return Car;
    } while (Car != Current);
    return Current;
}
