/*
 * Checks three resizable working tables: the gathered driver list, the match information and the
 * individual results. Column tables list the fields of a type with their default texts, and the
 * shared helpers walk those tables to write samples, read values back as text and compare them. A
 * test fills rows through the helpers, copies or clears, and then compares texts; the single
 * counters and the nested driver entries lie outside the column tables and are checked by hand. A
 * column absent from these tables is therefore not covered by the helper checks.
 */
#include "model/WorkingTables.h"

#include "ColumnCases.h"

namespace {

using TTempCase = TColumnCase<TResizeTempDriver, int>;
// The default is given as text because the helpers compare values in their printed form: a
// character shows with its quotes, a time with three decimals.
#define CT(Field, DefaultText) COLUMN_1D(TResizeTempDriver, Field, DefaultText)
#define CTL(Field, DefaultText) COLUMN_LIST(TResizeTempDriver, Field, DefaultText)

// The per-driver arrays of a gathered list (lists read at their position 2).
const std::vector<TTempCase>& TempDriverColumns()
{
    static const std::vector<TTempCase> Cases = {
        CT(AggnsNo, "' '"),         CTL(AggnOrgRnd, "-254"),     CTL(AggnPts, "0"),
        CT(AggnTotLaps, "0"),       CT(AggnTotPts, "0"),         CT(AggnTotTime, "0.000"),
        CTL(LapsRnd, "-1"),         CTL(TimesRnd, "999999.000"), CTL(TmpRdates, "\"\""),
        CT(TotalLapsDone, "0"),     CT(TotalLapsFinals, "0"),
    };
    return Cases;
}

using TMatchCase = TColumnCase<TResizeMatchDriverInfo, int>;
#define CM(Field, DefaultText) COLUMN_1D(TResizeMatchDriverInfo, Field, DefaultText)

const std::vector<TMatchCase>& MatchColumns()
{
    static const std::vector<TMatchCase> Cases = {
        CM(DataNos, "0"), CM(Groups, "' '"), CM(InEachGroup, "0"), CM(Matches, "false"),
    };
    return Cases;
}

// A record of the individual results at round 2 (the lap times at passing 3).
using TResultCase = TColumnCase<TResizeIndividualDriverResults, int>;
#define CR(Field, DefaultText) COLUMN_LIST(TResizeIndividualDriverResults, Field, DefaultText)

// Most columns use the macros, but the lap times take a third index, so their reader and writer
// are spelled out. Both must address the same cell (R, 2, 3), or a sample written would not be the
// one read back.
const std::vector<TResultCase>& ResultColumns()
{
    static const std::vector<TResultCase> Cases = {
        COLUMN_1D(TResizeIndividualDriverResults, RaceDriverDetail, "\"\""),
        TResultCase{"DriverLapTimes", "999999.000",
                    [](const TResizeIndividualDriverResults& T, int R) {
                        return ValueText(T.DriverLapTimes.GetValue(R, 2, 3));
                    },
                    [](TResizeIndividualDriverResults& T, int R, int Seed) {
                        // The half makes the sample a fraction: seed 2 stores 2.5. The writer
                        // returns the text built by the same ValueText as the reader, so the two
                        // can be compared directly.
                        T.DriverLapTimes.SetValue(R, 2, 3, Seed + 0.5);
                        return ValueText(Seed + 0.5);
                    }},
        CR(DriverLaps, "-1"),
        CR(RacePosition, "-1"),
        CR(Consistency0, "0.000"),
        CR(Consistency1, "0.000"),
        CR(Consistency2, "0.000"),
        CR(AverageLap, "0"),
        CR(AverageLap10, "0"),
        CR(AverageLap5, "0"),
        CR(BestLap, "0"),
    };
    return Cases;
}

TEST(WorkingTables, NewTempDriverReadsEveryDefault)
{
    const TResizeTempDriver Gathered;
    // Driver 4 was never written, so this reads beyond the stored data and must give defaults
    // without storing anything first.
    ExpectDefaults(TempDriverColumns(), Gathered, 4, "driver 4");
    EXPECT_EQ(Gathered.LapsRnd.GetValue(4, 2), -1);
    EXPECT_EQ(Gathered.TimesRnd.GetValue(4, 2), 999999.0);
    // Position 1 is read here, while the column table looks at position 2, so the default is seen
    // not to depend on the position.
    EXPECT_EQ(Gathered.AggnOrgRnd.GetValue(4, 1), -254);
    EXPECT_EQ(Gathered.NoDrivers, 0);
    EXPECT_EQ(Gathered.RacesFound, 0);
    EXPECT_EQ(Gathered.Aggns, 0);
    // The nested driver entry has defaults of its own; an unset skill reads 5, not 0.
    EXPECT_EQ(Gathered.DriverData.Skill.GetValue(4, 1), 5);
}

TEST(WorkingTables, NewMatchInfoAndIndividualResultsReadEveryDefault)
{
    const TResizeMatchDriverInfo Match;
    ExpectDefaults(MatchColumns(), Match, 3, "race row 3");
    EXPECT_EQ(Match.Race, 0);
    EXPECT_EQ(Match.Races, 0);
    EXPECT_EQ(Match.Drivers, 0);

    const TResizeIndividualDriverResults Results;
    ExpectDefaults(ResultColumns(), Results, 1, "record 1");
    // Another round and passing than the table's (2, 3), again with nothing stored.
    EXPECT_EQ(Results.DriverLapTimes.GetValue(1, 1, 5), 999999.0);
    EXPECT_EQ(Results.DriverLaps.GetValue(1, 1), -1);
    EXPECT_EQ(Results.RacePosition.GetValue(1, 1), -1);
}

TEST(WorkingTables, ClearOfTheIndividualResults)
{
    TResizeIndividualDriverResults Results;
    // The record number doubles as the seed, so the three records get different samples before the
    // clear.
    for (int Record = 1; Record <= 3; ++Record)
        WriteSamples(ResultColumns(), Results, Record, Record);
    Results.Clear();
    for (int Record = 1; Record <= 3; ++Record)
        ExpectDefaults(ResultColumns(), Results, Record, "after Clear()");
}

TEST(WorkingTables, MatchInfoCopiesOnlyStoredPositions)
{
    // Source gets rows 1 to 3 only, which leaves row 6 as a position that was never stored.
    TResizeMatchDriverInfo Source, Destn;
    for (int Row = 1; Row <= 3; ++Row)
        WriteSamples(MatchColumns(), Source, Row, Row);
    Source.Race = 4;
    Source.Races = 3;
    Source.Drivers = 17;
    // Seed 8 lies outside the seeds 1 to 3 used in Source. The returned texts are what row 2 must
    // still show after a copy that brings no row.
    const std::vector<QString> Old = WriteSamples(MatchColumns(), Destn, 2, 8);

    // The arguments are source row, then destination row. The counters are copied even though the
    // row itself is not, hence 4, 3 and 17 below.
    Source.CopyTo(6, 2, &Destn);  // row 6 was never stored: the destination keeps its values
    ExpectValues(MatchColumns(), Destn, 2, Old, "row 2 kept");
    EXPECT_EQ(Destn.Race, 4);
    EXPECT_EQ(Destn.Races, 3);
    EXPECT_EQ(Destn.Drivers, 17);

    Source.CopyTo(3, 2, &Destn);
    ExpectValues(MatchColumns(), Destn, 2, ReadAll(MatchColumns(), Source, 3), "row 2 takes row 3");

    TResizeMatchDriverInfo Whole;
    Source.CopyTo(&Whole);
    // The source is cleared before the copy is examined, so a copy that merely shared its storage
    // would fail here.
    Source.Clear();
    EXPECT_EQ(Whole.Drivers, 17);
    EXPECT_EQ(Whole.Groups.GetLength(), 3);
    EXPECT_EQ(Source.Drivers, 0);
    ExpectDefaults(MatchColumns(), Source, 1, "after Clear()");
}

TEST(WorkingTables, TempDriverReordersOneDriverWithItsEntry)
{
    TResizeTempDriver Gathered;
    // Four places for three drivers: index 0 stays unused so that the index equals the driver
    // number.
    std::vector<std::vector<QString>> Drivers(4);
    for (int Driver = 1; Driver <= 3; ++Driver) {
        WriteSamples(TempDriverColumns(), Gathered, Driver, Driver);
        // These values replace the sample that the helper wrote at round 2. The reference texts
        // must therefore be read after this loop; those returned by WriteSamples would be out of
        // date for this column.
        for (int Round = 1; Round <= 4; ++Round)
            Gathered.LapsRnd.SetValue(Driver, Round, Driver * 10 + Round);
        Gathered.DriverData.Name.SetValue(Driver, 1, QStringLiteral("Driver %1").arg(Driver));
        Gathered.DriverData.InRace.SetValue(Driver, 1, Driver + 20);
        Gathered.DriverData.PreCalc.SetValue(Driver, 1, 3, Driver);
        Drivers[Driver] = ReadAll(TempDriverColumns(), Gathered, Driver);
    }
    Gathered.Aggns = 5;
    Gathered.NoDrivers = 3;
    Gathered.RacesFound = 2;

    // Exchange drivers 1 and 3 through a scratch list.
    TResizeTempDriver Scratch;
    // The order matters: driver 1 is saved before driver 3 overwrites it. The second copy has the
    // same object as source and destination, and the third also hands back the counters that the
    // scratch list took over in the first.
    Gathered.CopyTo(1, 1, &Scratch);
    Gathered.CopyTo(3, 1, &Gathered);
    Scratch.CopyTo(1, 3, &Gathered);

    ExpectValues(TempDriverColumns(), Gathered, 1, Drivers[3], "driver 1 (was 3)");
    ExpectValues(TempDriverColumns(), Gathered, 3, Drivers[1], "driver 3 (was 1)");
    // Driver 3 stored 3 * 10 + 4 = 34 at round 4, so the rounds move with the driver and not just
    // position 2.
    EXPECT_EQ(Gathered.LapsRnd.GetValue(1, 4), 34);
    EXPECT_EQ(Gathered.DriverData.Name.GetValue(1, 1), QStringLiteral("Driver 3"));
    // The entry moves too: the old driver 1 stored 1 + 20 = 21 and now stands at 3.
    EXPECT_EQ(Gathered.DriverData.InRace.GetValue(3, 1), 21);
    EXPECT_EQ(Gathered.DriverData.PreCalc.GetValue(1, 1, 3), 3);
    EXPECT_EQ(Scratch.NoDrivers, 3);
    EXPECT_EQ(Scratch.RacesFound, 2);
    EXPECT_EQ(Scratch.Aggns, 5);
}

TEST(WorkingTables, TempDriverWholeCopyAndClear)
{
    TResizeTempDriver Source, Copy;
    // Only driver 2 is written, so the whole copy has to keep the position of a row that has an
    // unwritten one before it.
    const std::vector<QString> Driver2 = WriteSamples(TempDriverColumns(), Source, 2, 2);
    Source.DriverData.Name.SetValue(2, 1, QStringLiteral("Ann"));
    Source.NoDrivers = 2;
    Source.RacesFound = 4;
    Source.Aggns = 3;

    Source.CopyTo(&Copy);
    // Clearing first shows that the copy owns its values, including the nested name.
    Source.Clear();

    ExpectValues(TempDriverColumns(), Copy, 2, Driver2, "copy of driver 2");
    EXPECT_EQ(Copy.DriverData.Name.GetValue(2, 1), QStringLiteral("Ann"));
    EXPECT_EQ(Copy.NoDrivers, 2);
    EXPECT_EQ(Copy.RacesFound, 4);
    EXPECT_EQ(Copy.Aggns, 3);
    ExpectDefaults(TempDriverColumns(), Source, 2, "after Clear()");
    EXPECT_EQ(Source.DriverData.Name.GetValue(2, 1), QString());
    EXPECT_EQ(Source.NoDrivers, 0);
    EXPECT_EQ(Source.RacesFound, 0);
    EXPECT_EQ(Source.Aggns, 0);
}

}  // namespace
