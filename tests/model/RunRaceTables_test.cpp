/*
 * Checks the data of one race: single header values, a History table of passings, two arrays, and
 * Drivers, a list of separately owned car tables. Three case lists let the same helpers fill, read
 * and compare these parts; FillRace writes a seeded race and ExpectSameRace compares two. The
 * tests cover a new race, clearing, copies between races with different numbers of car tables, lap
 * lists with only element 0, and a race of full size.
 */
#include "model/RunRaceTables.h"

#include "ColumnCases.h"

namespace {

using TCarCase = TColumnCase<TResizeRunRaceDriver, int>;
#define CC(Field, DefaultText) COLUMN_1D(TResizeRunRaceDriver, Field, DefaultText)
#define CCL(Field, DefaultText) COLUMN_LIST(TResizeRunRaceDriver, Field, DefaultText)

// Not all defaults are zero: the best laps and the best sector start at 999999, and APosition,
// both RacePosition columns and FreqBand1 at -1, so a table that merely zeroed its rows would
// fail.
const std::vector<TCarCase>& CarColumns()
{
    static const std::vector<TCarCase> Cases = {
        CC(AMBrc, "0"),
        CC(AMBrcCarId, "0"),
        CC(APosition, "-1"),
        CC(AvgeLap, "0"),
        CC(AvgeLap5, "0"),
        CC(AvgeLap10, "0"),
        CC(BestLap, "999999"),
        CC(BestLapsConsecutive, "999999"),
        CC(BestLapsNonConsecutive, "999999"),
        CC(BestLapNo, "0"),
        CC(BestSector, "999999"),
        CC(CarWithDriver, "' '"),
        CC(Club, "\"\""),
        CC(Consistency0, "0.000"),
        CC(Consistency1, "0.000"),
        CC(Consistency2, "0.000"),
        CC(DisqFromDPS, "false"),
        CC(EntryFees, "0.000"),
        CC(EntryFeeOwed, "false"),
        CC(EstimateLaps, "0"),
        CC(EstimateTime, "0"),
        CC(FinalTime, "0"),
        CC(Finished, "' '"),
        CC(Flag, "\"\""),
        CC(ForceStarted, "false"),
        CC(FreqBand1, "-1"),
        CC(FreqBand2, "0"),
        CC(FreqUsed, "0"),
        CCL(Frequencies, "\"\""),
        CC(FudgedElap, "0"),
        CC(Grid2, "0"),
        CC(GridRelative, "0"),
        CC(HasRaced, "0"),
        CC(ID1, "0"),
        CC(ID2, "' '"),
        CC(ID3, "0"),
        CC(Improving, "0"),
        CC(InAnotherClass, "0"),
        CC(LapsLed, "0"),
        CC(LapsDone, "0"),
        CC(ManualLaps, "0"),
        CC(ManualTimes, "0.000"),
        CC(Name, "\"\""),
        CC(OldPositions, "0"),
        CC(PbdLaps, "0"),
        CC(PbdTime, "0"),
        CC(Phonetic, "\"\""),
        CC(Position1, "0"),
        CC(PracticeClass, "\"\""),
        CC(PracticeDurationGoKart, "0"),
        CC(PreCalc, "0"),
        CC(Promoted, "0"),
        CC(RacePosition, "-1"),
        CC(RacePosition2, "-1"),
        CCL(RaceTimes, "0"),
        CC(Removed, "0"),
        CCL(SectorTimes, "0"),
        CC(Skill, "0"),
        CC(Specs, "\"\""),
        CC(SpeedTrap, "0.000"),
        CC(StartTcar, "0"),
        CC(SuspectLaps, "0"),
        CC(Temperature, "0"),
        CC(Voltage, "0"),
    };
    return Cases;
}

using THistoryCase = TColumnCase<TResizeRunRaceHistory, int>;
#define CH(Field, DefaultText) COLUMN_1D(TResizeRunRaceHistory, Field, DefaultText)

const std::vector<THistoryCase>& HistoryColumns()
{
    static const std::vector<THistoryCase> Cases = {
        CH(AMBrcCarId, "0"), CH(CarNo, "0"),    CH(DecoderID, "0"), CH(Hits, "0"), CH(Sequence, "0"),
        CH(Status, "' '"),   CH(Strength, "0"), CH(Time, "0"),      CH(TxNum, "0"),
    };
    return Cases;
}

// The header values of a race (the record key is unused).
using THeaderCase = TColumnCase<TResizeRunRace, int>;
// Header values are plain members, not columns. The lambdas give them the shape of a column case
// by ignoring the key, so ExpectDefaults, WriteSamples and ReadAll work on a whole race too. The
// writer returns the text of what the member holds after the assignment.
#define HV(Field, DefaultText)                                                          \
    THeaderCase                                                                         \
    {                                                                                   \
        #Field, DefaultText, [](const TResizeRunRace& R, int) { return ValueText(R.Field); }, \
            [](TResizeRunRace& R, int, int Seed) {                                      \
                R.Field = SampleValue(R.Field, Seed);                                   \
                return ValueText(R.Field);                                              \
            }                                                                           \
    }

const std::vector<THeaderCase>& HeaderValues()
{
    // The tests pass 0 as the key. StMth starts as a null character, so its expected text is built
    // by ValueText instead of being typed out.
    static const std::vector<THeaderCase> Cases = {
        HV(DayNumber, "0"),
        HV(DurnMth, "0"),
        HV(FinalsStart, "0"),
        HV(Group, "' '"),
        HV(Lap1min, "0.000"),
        HV(LapDist, "0.000"),
        HV(Layout, "' '"),
        HV(LegNo, "0"),
        HV(Method, "' '"),
        HV(MinLap, "0"),
        HV(Name, "\"\""),
        HV(NoPush, "0"),
        HV(Phonetic, "\"\""),
        HV(PracticeEliminateDrivers1, "0"),
        HV(PracticeEliminateTime1, "0"),
        HV(PracticeEliminateMinSecs1, "'M'"),
        HV(PracticeEliminateDrivers2, "0"),
        HV(PracticeEliminateTime2, "0"),
        HV(PracticeEliminateMinSecs2, "'M'"),
        HV(QulLaps, "0"),
        HV(RaceElap, "0"),
        HV(RaceRnd, "0"),
        HV(RacesRnd, "0"),
        HV(RndNo, "0"),
        HV(Rtime, "0"),
        HV(SectorDecoder, "0"),
        HV(StMth, ValueText(QChar(u'\0'))),  // not yet worked out
        HV(SuperPole, "false"),
        HV(Time, "\"\""),
        HV(TotRnds, "0"),
    };
    return Cases;
}

// The caller's part for an enduro race: a table for each team driver beside the cars.
void GiveDriverTables(TResizeRunRace& Race, size_t Count)
{
    // Only adds tables. A new race already has one, so a Count of 5 adds four, and a Count below
    // the present size changes nothing.
    while (Race.Drivers.size() < Count)
        Race.Drivers.push_back(std::make_unique<TResizeRunRaceDriver>());
}

// Fills cars 1 to Cars of every Drivers element, the passings and the header of a race.
void FillRace(TResizeRunRace& Race, int Cars, int Seed)
{
    // Each car of each table gets its own seed: with Seed 1, car 3 of element 2 is filled from 1 +
    // 20 + 3 = 24. The step of 10 keeps the tables' seeds apart for up to ten cars.
    for (size_t Element = 0; Element < Race.Drivers.size(); ++Element)
        for (int Car = 1; Car <= Cars; ++Car)
            WriteSamples(CarColumns(), *Race.Drivers[Element], Car, Seed + static_cast<int>(Element) * 10 + Car);
    for (int Passing = 1; Passing <= 3; ++Passing)
        WriteSamples(HistoryColumns(), Race.History, Passing, Seed + Passing);
    WriteSamples(HeaderValues(), Race, 0, Seed);
    // The two arrays are in none of the case lists, so they are set and compared by hand, with the
    // same values for every Seed.
    Race.CleanResult.SetValue(2, 3);
    Race.TmpClean.SetValue(1, 7);
}

void ExpectSameRace(const TResizeRunRace& Expected, const TResizeRunRace& Actual, int Cars)
{
    // The loop below indexes Actual by the size of Expected, so a different size must stop here.
    // ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(Actual.Drivers.size(), Expected.Drivers.size());
    for (size_t Element = 0; Element < Expected.Drivers.size(); ++Element)
        for (int Car = 1; Car <= Cars; ++Car)
            ExpectValues(CarColumns(), *Actual.Drivers[Element], Car,
                         ReadAll(CarColumns(), *Expected.Drivers[Element], Car), "car");
    for (int Passing = 1; Passing <= 3; ++Passing)
        ExpectValues(HistoryColumns(), Actual.History, Passing, ReadAll(HistoryColumns(), Expected.History, Passing),
                     "passing");
    ExpectValues(HeaderValues(), Actual, 0, ReadAll(HeaderValues(), Expected, 0), "header");
    EXPECT_EQ(Actual.CleanResult.GetValue(2), Expected.CleanResult.GetValue(2));
    EXPECT_EQ(Actual.TmpClean.GetValue(1), Expected.TmpClean.GetValue(1));
}

TEST(RunRaceTables, ListsEveryColumnOnce)
{
    EXPECT_EQ(CarColumns().size(), 64u);
    EXPECT_EQ(HistoryColumns().size(), 9u);
    EXPECT_EQ(HeaderValues().size(), 30u);  // and the two arrays and two sub-tables: 34 fields
}

TEST(RunRaceTables, NewRaceReadsEveryDefault)
{
    const TResizeRunRace Race;
    // Element 0 is dereferenced below, so the test stops if it is missing. The race makes this
    // table itself, without GiveDriverTables.
    ASSERT_EQ(Race.Drivers.size(), 1u);
    ExpectDefaults(HeaderValues(), Race, 0, "header");
    ExpectDefaults(CarColumns(), *Race.Drivers[0], 3, "car 3");
    ExpectDefaults(HistoryColumns(), Race.History, 1, "passing 1");
    EXPECT_EQ(Race.CleanResult.GetValue(4), 0);
    EXPECT_EQ(Race.TmpClean.GetValue(4), 0);
}

TEST(RunRaceTables, ClearKeepsTheNumberOfDriverTables)
{
    TResizeRunRace Race;
    GiveDriverTables(Race, 5);
    FillRace(Race, 3, 1);

    Race.Clear();

    // Each table is emptied but all five stay, so a caller need not add the team tables again.
    ASSERT_EQ(Race.Drivers.size(), 5u);
    for (const auto& Team : Race.Drivers)
        for (int Car = 1; Car <= 3; ++Car)
            ExpectDefaults(CarColumns(), *Team, Car, "car after Clear()");
    ExpectDefaults(HistoryColumns(), Race.History, 2, "passing after Clear()");
    ExpectDefaults(HeaderValues(), Race, 0, "header after Clear()");
    EXPECT_EQ(Race.CleanResult.GetValue(2), 0);
    EXPECT_EQ(Race.TmpClean.GetValue(1), 0);
}

TEST(RunRaceTables, CopyOfAWholeEnduroRace)
{
    TResizeRunRace Source;
    GiveDriverTables(Source, 3);
    FillRace(Source, 4, 1);

    TResizeRunRace Prepared;  // the caller made the team tables first
    GiveDriverTables(Prepared, 3);
    TResizeRunRace Fresh;  // only element 0: the copy makes the others
    Source.CopyTo(&Prepared);
    Source.CopyTo(&Fresh);

    ExpectSameRace(Source, Prepared, 4);
    ExpectSameRace(Source, Fresh, 4);

    FillRace(Source, 4, 50);  // the copies are independent of the source
    // Source has changed, so the two copies are compared with each other, Fresh by way of one more
    // copy. If one of them still shared a table with Source, it would show the second fill and
    // differ.
    TResizeRunRace Again;
    Fresh.CopyTo(&Again);
    ExpectSameRace(Prepared, Again, 4);
}

TEST(RunRaceTables, CopyGivesTheDestinationTheSourcesNumberOfDriverTables)
{
    TResizeRunRace Source, Destn;
    // The reverse of copying into Fresh: the target has more tables than the source, and the three
    // extra ones must go.
    GiveDriverTables(Destn, 4);
    Source.CopyTo(&Destn);
    EXPECT_EQ(Destn.Drivers.size(), 1u);
}

TEST(RunRaceTables, CopyKeepsACarsStartingValueAlone)
{
    TResizeRunRace Source, Destn;
    TResizeRunRaceDriver& Cars = *Source.Drivers[0];
    // Element 0 of a car's list is its starting value, and lap times follow from 1. GetLength
    // gives the highest element, so for car 4 it cannot tell a starting value from an empty list;
    // the copy must bring the value over all the same.
    Cars.RaceTimes.SetValue(2, 0, 150);
    Cars.RaceTimes.SetValue(2, 1, 20150);
    Cars.RaceTimes.SetValue(4, 0, -1000);  // only its starting value
    Destn.Drivers[0]->RaceTimes.SetValue(6, 0, 33);  // a car beyond the source keeps its row

    Source.CopyTo(&Destn);

    const TResizeRunRaceDriver& Copied = *Destn.Drivers[0];
    EXPECT_EQ(Copied.RaceTimes.GetValue(4, 0), -1000);
    EXPECT_EQ(Copied.RaceTimes.GetValue(2, 0), 150);
    EXPECT_EQ(Copied.RaceTimes.GetValue(2, 1), 20150);
    // The source's lap lists end at car 4, so row 6 is left alone: the copy does not clear the
    // target's column first.
    EXPECT_EQ(Copied.RaceTimes.GetValue(6, 0), 33);
}

TEST(RunRaceTables, HoldsAFullRaceOfEveryLapAndPassing)
{
    // The most cars and a long race: every lap, sector and passing is kept and copied.
    constexpr int Cars = 99, Laps = 400, Passings = Cars * Laps;
    TResizeRunRace Race;
    TResizeRunRaceDriver& Table = *Race.Drivers[0];
    // With the starting value at lap 0, each car holds 401 elements, although GetLength reports
    // 400 below. The largest time is 400 * 20000 + 99 = 8000099, which fits a 32-bit int.
    for (int Car = 1; Car <= Cars; ++Car) {
        Table.Name.SetValue(Car, QStringLiteral("Driver %1").arg(Car));
        for (int Lap = 0; Lap <= Laps; ++Lap) {
            Table.RaceTimes.SetValue(Car, Lap, Lap * 20000 + Car);
            Table.SectorTimes.SetValue(Car, Lap, Lap + Car);
        }
    }
    // Passings of all cars share one numbering, up to 99 * 400 = 39600. The remainder plus 1 keeps
    // CarNo within 1 to 99: passing 98 gives car 99 and passing 99 gives car 1.
    for (int Passing = 1; Passing <= Passings; ++Passing) {
        Race.History.CarNo.SetValue(Passing, Passing % Cars + 1);
        Race.History.Time.SetValue(Passing, Passing * 50);
    }
    Race.NoPush = Passings;

    TResizeRunRace Copy;
    Race.CopyTo(&Copy);

    const TResizeRunRaceDriver& Copied = *Copy.Drivers[0];
    EXPECT_EQ(Copied.Name.GetLength(), Cars);
    EXPECT_EQ(Copied.RaceTimes.GetLength(Cars), Laps);
    EXPECT_EQ(Copied.RaceTimes.GetValue(Cars, Laps), Laps * 20000 + Cars);
    EXPECT_EQ(Copied.SectorTimes.GetValue(37, 250), 287);
    EXPECT_EQ(Copy.History.Time.GetValue(Passings), Passings * 50);
    EXPECT_EQ(Copy.NoPush, Passings);
}

}  // namespace
