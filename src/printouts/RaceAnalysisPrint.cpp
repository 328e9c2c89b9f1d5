/*
 * Prints a race lap by lap, with a block of cars side by side and one row per lap, plus optional
 * rows for sector splits and elapsed times. PrintAnalysis opens the job, prints the heading and,
 * if asked, the result sheet, then hands the race and a working copy to the table class. For every
 * lap the table writes each running car's laps and total time into the copy and has the copy
 * ranked, so the finishing positions that order the columns are not overwritten. The lap distance
 * has to be set in the race before the table prints, because the lap time texts depend on it.
 */
#include "printouts/RaceAnalysisPrint.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCommaText.h"
#include "kit/tvLog.h"
#include "kit/tvWindowUtilities.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "output/OutputDestination.h"
#include "output/PrintJob.h"
#include "output/ReportHeading.h"
#include "progression/FinishingPositions.h"
#include "progression/RaceTimings.h"
#include "progression/DriverEntries.h"
#include "progression/NextRaceDisplay.h"
#include "progression/LapTimesAndCalls.h"
#include "progression/RaceResultFile.h"
#include "progression/RaceTexts.h"

#include <cstdlib>
#include <vector>

namespace {

// A block of cars side by side, from its first lap to the lap its last car stopped at.
class TAnalysisTable {
public:
    TAnalysisTable(TResizeRunRace& Race, TResizeRunRace& Copy, TPrintSystem& Job, const TPrintRaceInfo& Options)
        : R(Race), Copy(Copy), J(Job), T{Job}, O(Options), P(*LivePreferences), Max(P.MaximumCarsInRace),
          InOrder(P.PrintRaceInfo.LapTimesInOrder)
    {
        // A count below 1 would never move on to the next block.
        PerBlock = std::max<int>(1, P.PrintAnalysisCarsPerLine);
        // 'A' gives elapsed times a row of their own on every printout, 'H' only when the job's
        // destination is 'H' too. Any other letter leaves the row out.
        Elapsed = O.ProgressiveTime == QLatin1Char('A')
                  || (O.ProgressiveTime == QLatin1Char('H') && J.PrinterDestination == QLatin1Char('H'));
        // One table of splits per car, added from car 1 upwards, so car 5 is at index 4. LapRow
        // reads them under the same setting, since the vector stays empty without it.
        if (P.SectorTiming)
            for (int Car = 1; Car <= Max; ++Car)
                Splits.push_back(GetSectorSplits(R, uint16_t(Car)));
    }
    void Print();

private:
    void Item(int Position, QChar Font, const QString& Text = QString()) { T.Item(Position, Font, Text); }
    void Cell() { T.Cell(); }
    void RowEnd() { T.RowEnd(); }
    const TResizeRunRaceDriver& Cars() const { return *R.Drivers[0]; }
    // The car of position I: by finishing position, or car I; 0 when no car holds it.
    int CarOf(int I) const
    {
        // Here the place in the block is the car number itself, even for an empty slot. Callers
        // still have to test the driver's name.
        if (!InOrder)
            return I;
        // The sign of a position is ignored: a car stored as -3 is found for place 3.
        for (int Car = 1; Car <= Max; ++Car)
            if (std::abs(Cars().RacePosition.GetValue(Car)) == I)
                return Car;
        return 0;
    }
    // A car with times and a driver: the race screen's race leaves its empty slots without the
    // end mark a stored race reads back for them.
    bool Shown(int Car) const
    {
        return Car > 0 && Cars().RaceTimes.GetValue(Car, First) != TIMES_END_MARK
            && !TrimText(Cars().Name.GetValue(Car)).isEmpty();
    }
    bool Ends(int Car, int Lap) const { return IsEndOfRaceTimes(Car, Lap, Cars().RaceTimes); }
    // K counts the columns of one block from 1. With 12 cells per car and a margin of 6, the third
    // car starts at (3 - 1) * 12 + 6 = 30.
    int Column(int K) const { return (K - 1) * P.PrintAnalysisLapTimes + P.PrintAnalysisHeadingMargin; }
    QString LapTime(int32_t Time) const
    {
        QString Text;
        // R.LapDist takes part in the text, so PrintAnalysis sets it before the table is printed.
        RunRaceDisplayLapTime(1, Time, P.DistanceInput, Text, P.SpeedDisplay, R.LapDist);
        return Text;
    }
    QString CarText(int Car) const
    {
        // The race on the race screen is recognised by its address, and its cars are labelled
        // through the entries row of the current race (0 without a race table). Any other race
        // uses the flags stored with it.
        if (&R == CurrentRunRace)
            return GetIDValue(uint8_t(Car), uint16_t(OverallRaces ? OverallRaces->RacePointer.GetValue(OverallRaceNumber) : 0), R);
        return Cars().Flag.GetValue(Car);
    }
    void Block(int Start);
    void LapRow(int Lap);
    void PositionsAt(int Lap);
    // Done is only ever set here, never cleared, so a car that has stopped stays stopped for the
    // rest of the block. Cars of other blocks are not marked; PositionsAt tests those itself.
    void MarkEnded(int Lap)
    {
        for (int Car : BlockCars)
            if (!Done[Car] && Ends(Car, Lap))
                Done[Car] = true;
    }

    TResizeRunRace& R;
    // Scratch race for the ranking at each lap. Its LapsDone, FinalTime and RacePosition hold
    // values for the lap being printed, not for the finish.
    TResizeRunRace& Copy;
    TPrintSystem& J;
    TReportTable T;
    const TPrintRaceInfo& O;
    const TPreferences& P;
    const int Max;
    const bool InOrder;
    int PerBlock = 1;
    bool Elapsed = false;
    // The race's first lap number, set at the start of Print. Shown, LapRow and Block all depend
    // on it.
    int First = 0;
    std::vector<std::unique_ptr<TResizeLongint>> Splits;
    // Indexed by car number, so it has Max + 1 entries and entry 0 is unused.
    std::vector<bool> Done;
    // The block's cars, including those without a column. They decide how many laps the block
    // runs, while ShownCars decides what is printed.
    std::vector<int> BlockCars;
    std::vector<int> ShownCars;
};

// Works out the order as it stood at this lap by giving the copy only what was known then, and
// ranking it.
void TAnalysisTable::PositionsAt(int Lap)
{
    TResizeRunRaceDriver& C = *Copy.Drivers[0];
    // All cars take part, not just those of the block, because a position counts across the whole
    // race.
    for (int Car = 1; Car <= Max; ++Car) {
        if (Done[Car] || Ends(Car, Lap)) {
            // A stopped car gets -1 laps and no time, so its earlier laps do not count in the
            // ranking at this lap.
            C.LapsDone.SetValue(Car, -1);
            C.FinalTime.SetValue(Car, 0);
        } else {
            C.LapsDone.SetValue(Car, Lap);
            // RaceTimes holds running totals, so the entry for this lap is already the car's race
            // time so far.
            C.FinalTime.SetValue(Car, Cars().RaceTimes.GetValue(Car, Lap));
        }
    }
    GetPos(0, false, false, &Copy);
}

void TAnalysisTable::LapRow(int Lap)
{
    const TResizeLongintX2& Times = Cars().RaceTimes;
    // The hint goes out once per lap, ahead of the lap number, and not between the time, split and
    // elapsed rows of the same lap.
    Item(PRINT_PAGE_BREAK_HINT, QLatin1Char('D'));
    Item(P.PrintAnalysisMargin, QLatin1Char('D'));
    Item(PRINT_CONTINUE, QLatin1Char('B'), QString::number(Lap));
    Item(PRINT_CONTINUE, QLatin1Char('D'));
    Cell();
    MarkEnded(Lap);
    PositionsAt(Lap);
    const TResizeRunRaceDriver& C = *Copy.Drivers[0];
    // On the first lap a car counts as placed even without a position, so its time still prints,
    // with blanks where the number would be.
    auto Placed = [&](int Car) { return C.RacePosition.GetValue(Car) > 0 || Lap == First; };
    auto Running = [&](int Car) { return !Done[Car] && !Ends(Car, Lap); };
    // Called for every shown car, printed or not: a car that has stopped leaves an empty cell, and
    // the cars to its right keep their columns.
    auto CarEnd = [&] {
        Item(P.PrintAnalysisMargin, QLatin1Char('D'));
        Cell();
    };

    J.PrinterSetSpaceCharSize(QLatin1Char('S'));
    Item(PRINT_CONTINUE, QLatin1Char('S'), QStringLiteral(" "));
    const QChar Start = GetStartMethod(&R, OverallRaceNumber);
    const bool ForceStart = Start == QChar(START_IFMAR_CALLED) || Start == QChar(START_IFMAR_UNCALLED);
    for (size_t k = 0; k < ShownCars.size(); ++k) {
        const int Car = ShownCars[k];
        if (Placed(Car)) {
            const int Position = C.RacePosition.GetValue(Car);
            Item(Column(int(k) + 1), QLatin1Char('S'), Position < 1 ? QStringLiteral("  ") : QString::number(Position) + QLatin1Char(')'));
            Item(PRINT_CONTINUE, QLatin1Char('D'));
            if (Running(Car)) {
                // A lap time is the difference of two running totals: 2850 at lap 4 less 2100 at
                // lap 3 gives 750. The first lap has no total before it and is taken as it stands.
                const int32_t Time = Times.GetValue(Car, Lap) - (Lap == First ? 0 : Times.GetValue(Car, Lap - 1));
                // Compared by value, so two laps that both equal the best are both bold.
                const bool Best = Time == Cars().BestLap.GetValue(Car);
                Item(PRINT_CONTINUE, Best ? QLatin1Char('B') : QLatin1Char('S'), LapTime(Time));
                // Only the first lap can carry the star, as the start method affects no later one.
                // The legend under the table explains it.
                if (Lap == First && ForceStart && Time > 0)
                    Item(PRINT_CONTINUE, QLatin1Char('S'), QStringLiteral("*"));
            }
        }
        CarEnd();
    }
    RowEnd();

    if (P.SectorTiming) {
        J.PrinterSetSpaceCharSize(QLatin1Char('S'));
        Item(PRINT_CONTINUE, QLatin1Char('S'), QStringLiteral(" "));
        for (size_t k = 0; k < ShownCars.size(); ++k) {
            const int Car = ShownCars[k];
            if (Placed(Car)) {
                Item(PRINT_CONTINUE, QLatin1Char('D'));
                // Splits start at index 0 for car 1. A split of 0 or less leaves the cell empty.
                const int32_t Split = Splits[size_t(Car - 1)]->GetValue(Lap);
                if (!Done[Car] && Split > 0)
                    Item(Column(int(k) + 1), QLatin1Char('S'), QStringLiteral("s)") + LapTime(Split));
            }
            CarEnd();
        }
        RowEnd();
    }

    // The elapsed row prints the running total itself, where the first row printed the difference.
    if (Elapsed) {
        Cell();
        for (size_t k = 0; k < ShownCars.size(); ++k) {
            const int Car = ShownCars[k];
            if (Placed(Car) && Running(Car)) {
                QString Text;
                FormatDuration(Times.GetValue(Car, Lap), QLatin1Char('P'), Text);
                Item(Column(int(k) + 1), QLatin1Char('S'), Text);
            }
            Cell();
        }
        RowEnd();
    }
}

void TAnalysisTable::Block(int Start)
{
    // The last block may be short: with Start 9, 8 cars per block and Max 12, End is min(12, 16) =
    // 12.
    const int End = std::min(Max, Start + PerBlock - 1);
    BlockCars.clear();
    ShownCars.clear();
    // The "Pos" row counts a place no car holds, but ends at the last place a shown car holds.
    int LastHeld = Start - 1;
    for (int I = Start; I <= End; ++I) {
        const int Car = CarOf(I);
        if (Car > 0)
            BlockCars.push_back(Car);
        if (Shown(Car)) {
            ShownCars.push_back(Car);
            LastHeld = I;
        }
    }
    if (InOrder) {
        Item(1, QLatin1Char('B'), QStringLiteral("Pos"));
        Cell();
        for (int I = Start; I <= LastHeld; ++I) {
            Item(Column(I - Start + 1), QLatin1Char('B'), QString::number(I) + GetOrdinalSuffix(uint8_t(I)));
            Cell();
        }
        Item(PRINT_NEW_LINE, QLatin1Char('B'));
        Item(PRINT_TABLE_ROW, QLatin1Char('B'));
    }
    Item(1, QLatin1Char('S'));
    Item(1, QLatin1Char('B'), QStringLiteral("Lap"));
    Cell();
    for (size_t k = 0; k < ShownCars.size(); ++k) {
        Item(Column(int(k) + 1), QLatin1Char('B'), QStringLiteral("Car ") + CarText(ShownCars[k]));
        if (ShownCars[k] != Max)
            Cell();
    }
    Item(PRINT_NEW_LINE, QLatin1Char('B'));
    Item(PRINT_TABLE_ROW, QLatin1Char('B'));

    // Every block begins again at the first lap, so the marks of the block before must go.
    Done.assign(size_t(Max) + 1, false);
    // Slots without a driver count as stopped from the start, otherwise they could keep the lap
    // loop running.
    for (int Car = 1; Car <= Max; ++Car)
        Done[size_t(Car)] = TrimText(Cars().Name.GetValue(Car)).isEmpty();
    auto AnyRunning = [&] {
        for (int Car : BlockCars)
            if (!Done[size_t(Car)])
                return true;
        return false;
    };
    int Lap = First;
    // The lap is raised before the marks are renewed, so the test looks one lap ahead: if the last
    // car stopped after lap 12, it is marked at 13 and no row 13 is printed. The first row is
    // printed even when no car of the block is running.
    do {
        LapRow(Lap);
        ++Lap;
        MarkEnded(Lap);
    } while (AnyRunning());
}

void TAnalysisTable::Print()
{
    First = GetFirstLap(&R);
    Item(PRINT_NEW_LINE, QLatin1Char('D'));
    Item(PRINT_RULE, QLatin1Char('D'));
    Item(PRINT_NEW_LINE, QLatin1Char('D'));
    Item(1, QLatin1Char('B'), QStringLiteral("Car Positions and Lap Times"));
    Item(PRINT_NEW_LINE, QLatin1Char('B'));
    Item(PRINT_NEW_LINE, QLatin1Char('B'));
    Item(PRINT_TABLE_START, QLatin1Char('S'));
    for (int Start = 1; Start <= Max; Start += PerBlock) {
        Block(Start);
        // Another block only while a later position has a driver.
        bool More = false;
        // Looks at all later places, not just the next block. With 5 cars per block and a driver
        // at place 11 only, the block of places 6 to 10 is still printed on the way to his.
        for (int I = Start + PerBlock; I <= Max && !More; ++I) {
            const int Car = CarOf(I);
            More = Car > 0 && !TrimText(Cars().Name.GetValue(Car)).isEmpty();
        }
        if (!More)
            break;
    }
    Item(PRINT_TABLE_END, QLatin1Char('S'));
    Item(1, QLatin1Char('B'), QStringLiteral("Bold"));
    Item(PRINT_CONTINUE, QLatin1Char('S'), QStringLiteral("=Best Lap (excluding first lap)"));
    J.PrinterSetSpaceCharSize(QLatin1Char('D'));
    Item(PRINT_NEW_LINE, QLatin1Char('S'));
    Item(1, QLatin1Char('B'), QStringLiteral("*"));
    Item(PRINT_CONTINUE, QLatin1Char('S'), QStringLiteral("=force started"));
    J.PrinterSetSpaceCharSize(QLatin1Char('D'));
    Item(PRINT_NEW_LINE, QLatin1Char('D'));

    if (O.RecordLaps) {
        Item(PRINT_RULE, QLatin1Char('D'));
        Item(PRINT_NEW_LINE, QLatin1Char('D'));
        Item(1, QLatin1Char('I'), QStringLiteral("Recorded Laps"));
        Item(PRINT_NEW_LINE, QLatin1Char('D'));
        // Passings are printed 80 to a line, car numbers above and their status below in the same
        // columns. With 170 passings the lines cover 1-80, 81-160 and 161-170, and passing 81 is
        // back in column 1.
        for (int From = 1; From <= R.NoPush; From += 80) {
            const int To = std::min<int>(R.NoPush, From + 79);
            for (int v = From; v <= To; ++v)
                Item((v - 1) % 80 + 1, QLatin1Char('S'), QString::number(R.History.CarNo.GetValue(v)));
            Item(PRINT_NEW_LINE, QLatin1Char('S'));
            for (int v = From; v <= To; ++v)
                Item((v - 1) % 80 + 1, QLatin1Char('S'), QString(R.History.Status.GetValue(v)));
            Item(PRINT_NEW_LINE, QLatin1Char('S'));
        }
        Item(PRINT_NEW_LINE, QLatin1Char('S'));
    }
    Item(PRINT_TABLE_END, QLatin1Char('S'));
}

}  // namespace

void PrintAnalysis(TResizeRunRace& Race, const TPrintRaceInfo& Options, QStringList* List, TReportMode Mode)
{
    if (LivePreferences == nullptr)
        return;
    LogEnter(QStringLiteral("PrintAnalysis"));
    const QString Description = GetRaceDescription(Race);
    AddStatusBarMessage(QStringLiteral("Printing race analysis for ") + Description + QStringLiteral("..."), QString());
    const QString Title = QStringLiteral("Print  Race Analysis - ") + Description;
    // Listing the title must not open a job, so this mode returns first.
    if (Mode == QLatin1Char('W')) {
        if (List)
            AddToPrintoutList(*List, Title);
        LogExit(QStringLiteral("PrintAnalysis"));
        return;
    }
    std::unique_ptr<TPrintSystem> Job = PrintSystemCreate(QStringLiteral("Race Analysis"), PrinterDestinationsInForce(),
                                                          Title, CheckHTMLviaLANOutput(QLatin1Char('R')));
    if (!Job) {
        LogExit(QStringLiteral("PrintAnalysis"));
        return;
    }
    TResizeRunRace Copy;
    // The copy is needed because PositionsAt overwrites laps, times and positions at every lap.
    Race.CopyTo(&Copy);
    DisplayNextRace(QLatin1Char('P'), &Race, Job.get());
    // Handing over the job makes the result sheet part of this printout. PrintResults then prints
    // no heading of its own and leaves the job open for the table.
    if (Options.Results)
        PrintResults(Race, Job.get(), nullptr, QLatin1Char(' '));
    // This is stored in the race itself and stays there after printing. The copy gets the same
    // value.
    Race.LapDist = GetLapDistance(Race);
    Copy.LapDist = Race.LapDist;
    TAnalysisTable(Race, Copy, *Job, Options).Print();
    Job->PrinterClose(Mode == QLatin1Char(' '));
    AddStatusBarMessage(QStringLiteral("Printed race analysis for ") + Description + QStringLiteral("."), QString());
    LogExit(QStringLiteral("PrintAnalysis"));
}

bool PrintRaceAsTheSettingsAsk(TResizeRunRace& Race)
{
    const TPreferences& P = *LivePreferences;
    // The settings are read without a test here, so they must exist before this is called.
    if (P.MasterSlaveOption == MASTER_SLAVE_SLAVE || (!P.PrintRaceInfo.Results && !P.PrintRaceInfo.Analysis))
        return false;
    // Has to live until the function returns, so that it covers the whole printout.
    const TActingOnItsOwn OnItsOwn;
    // The analysis goes first because it prints the results itself when Results is also set.
    // Calling both would print the sheet twice.
    if (P.PrintRaceInfo.Analysis)
        PrintAnalysis(Race, P.PrintRaceInfo, nullptr, QLatin1Char(' '));
    else
        PrintResults(Race, nullptr, nullptr, QLatin1Char(' '));
    return true;
}
