/*
 * Checks the entry table TResizeDriver and the running-order table TResizeOverall column by
 * column. Two static lists describe the columns as a name, the text of the default, a reader and a
 * sample writer, and the shared helpers walk those lists. Most tests write samples with a seed,
 * copy or clear one entry, and compare the texts at the destination and at a neighbour that must
 * stay the same. List columns are sampled at position 2 alone, so tests about list lengths or
 * other positions add their own writes and reads.
 */
#include "model/EntriesTables.h"

#include "ColumnCases.h"

#include <utility>

namespace {

using TEntry = std::pair<int, int>;  // race row, slot
using TEntryDriverCase = TColumnCase<TResizeDriver, TEntry>;

// A column of the entry itself, and a list column read and written at its position 2.
#define CE(Field, DefaultText)                                                                          \
    TEntryDriverCase                                                                                    \
    {                                                                                                   \
        #Field, DefaultText,                                                                            \
            [](const TResizeDriver& T, TEntry E) { return ValueText(T.Field.GetValue(E.first, E.second)); }, \
            [](TResizeDriver& T, TEntry E, int Seed) {                                                  \
                const auto Value = SampleValue(T.Field.GetValue(-1, -1), Seed);                         \
                T.Field.SetValue(E.first, E.second, Value);                                             \
                return ValueText(Value);                                                                \
            }                                                                                           \
    }
// The sample is derived from what the column reads at index -1, which no case writes, so it has
// the column's value type and does not depend on what the entry holds. Writing at position 2 also
// leaves position 1 unwritten, which makes the list two long.
#define CE3(Field, DefaultText)                                                                         \
    TEntryDriverCase                                                                                    \
    {                                                                                                   \
        #Field, DefaultText,                                                                            \
            [](const TResizeDriver& T, TEntry E) { return ValueText(T.Field.GetValue(E.first, E.second, 2)); }, \
            [](TResizeDriver& T, TEntry E, int Seed) {                                                  \
                const auto Value = SampleValue(T.Field.GetValue(-1, -1, -1), Seed);                     \
                T.Field.SetValue(E.first, E.second, 2, Value);                                          \
                return ValueText(Value);                                                                \
            }                                                                                           \
    }

// The row order matters: the helpers return their texts in this order, and tests pair them by
// index. A default is given as ValueText prints it, so strings carry double quotes, characters
// single quotes, and real numbers three decimals, as in "0.000".
const std::vector<TEntryDriverCase>& EntryDriverColumns()
{
    // Built at the first call and shared by the tests after it. The lambdas capture nothing and
    // get their table as an argument, so no state passes from one test to the next.
    static const std::vector<TEntryDriverCase> Cases = {
        CE(AMBrc, "0"),
        CE(AMBrcCarId, "0"),
        CE(AutoCalcFees, "true"),
        CE3(AutoCalcMiscItems, "0"),
        CE(Club, "\"\""),
        CE(DisqFromDPS, "false"),
        CE(EntryFees, "0.000"),
        CE(EntryFeeOwed, "false"),
        CE(EntryPaidBy, "'N'"),
        CE(EntryFeeCash, "0.000"),
        CE(EntryFeePayPal, "0.000"),
        CE(EntryFeeBankDeposit, "0.000"),
        CE(FeeReason, "\"\""),
        CE(FreqBand1, "-1"),
        CE(FreqBand2, "0"),
        CE(FreqUsed, "0"),
        CE3(Frequencies, "\"\""),
        CE(Grids2, "0"),
        CE(Hand, "0"),
        CE(HasRaced, "0"),
        CE(ID1, "0"),
        CE(ID2, "' '"),
        CE(ID3, "0"),
        CE(InAnotherClass, "0"),
        CE(InRace, "0"),
        CE(LapsLed, "0"),
        CE(Name, "\"\""),
        CE(OldPos, "0"),
        CE(PbdLaps, "0"),
        CE(PbdTime, "0"),
        CE(PbLaps, "0"),
        CE(PbTime, "0"),
        CE(Phonetic, "\"\""),
        CE3(PreCalc, "0"),
        CE(Prevgrd1, "0"),
        CE(Prevgrd2, "0"),
        CE(Prevrace, "0"),
        CE(Promoted, "0"),
        CE(RacePosition, "-1"),
        CE(Skill, "5"),
        CE(Specs, "\"\""),
        CE(UserField1, "0"),
        CE(SendHTMLviaEmail, "false"),
    };
    return Cases;
}

using TOverallCase = TColumnCase<TResizeOverall, int>;
// These columns have one index, the race number, so COLUMN_1D supplies the reader and writer that
// CE spells out for a pair of indexes.
#define CO(Field, DefaultText) COLUMN_1D(TResizeOverall, Field, DefaultText)

// Same rules as EntryDriverColumns, with an int position in place of the race row and slot.
const std::vector<TOverallCase>& OverallColumns()
{
    static const std::vector<TOverallCase> Cases = {
        CO(DoNotCallCountdown, "false"),
        CO(PriorGap, "-1"),
        CO(RacePointer, "0"),
        CO(RaceTime, "0"),
        CO(RoundNo, "0"),
        CO(ScheduleTime, "-1.000"),
        CO(StartMethod, "'D'"),
    };
    return Cases;
}

// Writes a 0-based list to 1-based positions: "27.145" at index 0 goes to position 1, "2.4G" at
// index 2 to position 3. Positions past the end of List are not touched, so a longer list already
// in the table keeps its tail.
void SetFrequencies(TResizeDriver& Table, TEntry Entry, const QStringList& List)
{
    for (int i = 0; i < List.size(); ++i)
        Table.Frequencies.SetValue(Entry.first, Entry.second, i + 1, List.at(i));
}

// Reads back as many positions as the table reports, so comparing the result checks the length of
// the list as well as its texts.
QStringList FrequenciesOf(const TResizeDriver& Table, TEntry Entry)
{
    QStringList List;
    for (int i = 1; i <= Table.Frequencies.GetLength(Entry.first, Entry.second); ++i)
        List.append(Table.Frequencies.GetValue(Entry.first, Entry.second, i));
    return List;
}

// The helpers see the listed columns and no others, so a new column needs its row above and a new
// count here.
TEST(EntriesTables, DriverListsEveryColumnOnce)
{
    EXPECT_EQ(EntryDriverColumns().size(), 43u);
    EXPECT_EQ(OverallColumns().size(), 7u);
}

// Entry [4, 9] lies far outside an empty table and [1, 1] at its first position. Both must read
// defaults, and race row 4 must still have no slots afterwards.
TEST(EntriesTables, FreshEntryReadsEveryDefault)
{
    const TResizeDriver Table;
    ExpectDefaults(EntryDriverColumns(), Table, TEntry{4, 9}, "entry [4, 9]");
    ExpectDefaults(EntryDriverColumns(), Table, TEntry{1, 1}, "entry [1, 1]");
    EXPECT_EQ(Table.Name.GetLength(4), 0);
}

// Source and destination share race row 2, so the copy writes into the row it is reading from.
TEST(EntriesTables, CopyOfOneEntryWithinTheSameTable)
{
    TResizeDriver Table;
    const std::vector<QString> Entry23 = WriteSamples(EntryDriverColumns(), Table, TEntry{2, 3}, 1);
    SetFrequencies(Table, {2, 3}, {"27.145", "40.665", "2.4G"});
    for (int Round = 1; Round <= 8; ++Round)
        Table.PreCalc.SetValue(2, 3, Round, Round * 3);
    // Read again after the extra writes, because SetFrequencies and the PreCalc loop replaced the
    // samples at position 2: the frequency there is now "40.665" and PreCalc holds 2 * 3 = 6.
    // Entry23 therefore serves for the size check only.
    const std::vector<QString> Before = ReadAll(EntryDriverColumns(), Table, TEntry{2, 3});
    ASSERT_EQ(Before.size(), Entry23.size());

    Table.CopyTo(2, 3, 2, 5, &Table);

    ExpectValues(EntryDriverColumns(), Table, TEntry{2, 5}, Before, "entry [2, 5]");
    ExpectValues(EntryDriverColumns(), Table, TEntry{2, 3}, Before, "entry [2, 3] unchanged");
    EXPECT_EQ(FrequenciesOf(Table, {2, 5}), QStringList({"27.145", "40.665", "2.4G"}));
    for (int Round = 1; Round <= 8; ++Round)
        EXPECT_EQ(Table.PreCalc.GetValue(2, 5, Round), Round * 3) << "round " << Round;
}

TEST(EntriesTables, CopyOfOneEntryBetweenRaceRowsAndTables)
{
    TResizeDriver Source, Destn;
    const std::vector<QString> Written = WriteSamples(EntryDriverColumns(), Source, TEntry{1, 2}, 4);
    // Position 5 lies outside what the column case reads, so it needs its own check after the
    // copy.
    Source.AutoCalcMiscItems.SetValue(1, 2, 5, 55);
    const std::vector<QString> Expected = ReadAll(EntryDriverColumns(), Source, TEntry{1, 2});
    // Four texts against the two of the source: a copy that overwrote without shortening would
    // leave "c" and "d" behind.
    SetFrequencies(Destn, {3, 1}, {"a", "b", "c", "d"});  // replaced by the source's list

    Source.CopyTo(1, 2, 3, 1, &Destn);

    ExpectValues(EntryDriverColumns(), Destn, TEntry{3, 1}, Expected, "entry [3, 1]");
    EXPECT_EQ(Destn.AutoCalcMiscItems.GetValue(3, 1, 5), 55);
    const QString Frequency = Written[ColumnIndex(EntryDriverColumns(), "Frequencies")];  // written at position 2
    // ValueText put quotes around the written text, so mid(1, size - 2) takes them off: a text of
    // 7 characters gives the 5 in the middle. Position 1 was not written in the source and reads
    // empty.
    EXPECT_EQ(FrequenciesOf(Destn, {3, 1}), QStringList({"", Frequency.mid(1, Frequency.size() - 2)}));
}

// Entry [6, 6] was not written, so the copy acts as a reset of [2, 2]. The lists end differently:
// Frequencies keeps one empty position, while PreCalc and AutoCalcMiscItems shrink to length 0.
TEST(EntriesTables, CopyFromAnAbsentEntryGivesDefaultsAndOneEmptyFrequency)
{
    TResizeDriver Source, Destn;
    WriteSamples(EntryDriverColumns(), Destn, TEntry{2, 2}, 3);
    SetFrequencies(Destn, {2, 2}, {"a", "b", "c"});
    Destn.PreCalc.SetValue(2, 2, 4, 4);

    Source.CopyTo(6, 6, 2, 2, &Destn);

    ExpectDefaults(EntryDriverColumns(), Destn, TEntry{2, 2}, "entry [2, 2]");
    EXPECT_EQ(Destn.Frequencies.GetLength(2, 2), 1);
    EXPECT_EQ(Destn.Frequencies.GetValue(2, 2, 1), QString());
    EXPECT_EQ(Destn.PreCalc.GetLength(2, 2), 0);
    EXPECT_EQ(Destn.AutoCalcMiscItems.GetLength(2, 2), 0);
}

// Clearing one slot leaves the same state as copying from an absent entry, including the single
// empty frequency, and must not reach slot 1 of the same race row.
TEST(EntriesTables, ClearOfOneEntry)
{
    TResizeDriver Table;
    const std::vector<QString> Other = WriteSamples(EntryDriverColumns(), Table, TEntry{3, 1}, 1);
    WriteSamples(EntryDriverColumns(), Table, TEntry{3, 2}, 2);
    SetFrequencies(Table, {3, 2}, {"a", "b", "c"});

    Table.Clear(3, 2);

    ExpectDefaults(EntryDriverColumns(), Table, TEntry{3, 2}, "entry [3, 2]");
    EXPECT_EQ(Table.Frequencies.GetLength(3, 2), 1);
    EXPECT_EQ(Table.Frequencies.GetValue(3, 2, 1), QString());
    ExpectValues(EntryDriverColumns(), Table, TEntry{3, 1}, Other, "entry [3, 1] unchanged");
}

// A copy that cleared the destination before reading the source would lose everything here, as
// both are the same entry.
TEST(EntriesTables, EntryCopiedOntoItselfStaysAsItIs)
{
    TResizeDriver Table;
    WriteSamples(EntryDriverColumns(), Table, TEntry{1, 1}, 1);
    SetFrequencies(Table, {1, 1}, {"x", "y"});
    const std::vector<QString> Before = ReadAll(EntryDriverColumns(), Table, TEntry{1, 1});

    Table.CopyTo(1, 1, 1, 1, &Table);

    ExpectValues(EntryDriverColumns(), Table, TEntry{1, 1}, Before, "entry [1, 1]");
    EXPECT_EQ(FrequenciesOf(Table, {1, 1}), QStringList({"x", "y"}));
}

TEST(EntriesTables, WholeCopyOfTheEntriesIsCompleteAndIndependent)
{
    TResizeDriver Source, Destn;
    const std::vector<QString> First = WriteSamples(EntryDriverColumns(), Source, TEntry{1, 1}, 1);
    const std::vector<QString> Second = WriteSamples(EntryDriverColumns(), Source, TEntry{2, 4}, 2);

    Source.CopyTo(&Destn);
    // The source is overwritten with another seed and then cleared after the copy. If the tables
    // shared storage, either step would show in Destn.
    WriteSamples(EntryDriverColumns(), Source, TEntry{1, 1}, 7);
    Source.Clear();

    ExpectValues(EntryDriverColumns(), Destn, TEntry{1, 1}, First, "entry [1, 1]");
    ExpectValues(EntryDriverColumns(), Destn, TEntry{2, 4}, Second, "entry [2, 4]");
    ExpectDefaults(EntryDriverColumns(), Source, TEntry{2, 4}, "source after Clear()");
}

TEST(EntriesTables, FreshRaceOfTheRunningOrderReadsEveryDefault)
{
    const TResizeOverall Table;
    ExpectDefaults(OverallColumns(), Table, 12, "race 12");
    // Reading race 12 must not make the table grow.
    EXPECT_EQ(Table.RacePointer.GetLength(), 0);
}

TEST(EntriesTables, RunningOrderCopiesAndClears)
{
    TResizeOverall Table;
    // Six elements so that the race numbers 1 to 5 index directly; element 0 stays empty.
    std::vector<std::vector<QString>> Races(6);
    for (int Race = 1; Race <= 5; ++Race)
        Races[Race] = WriteSamples(OverallColumns(), Table, Race, Race);

    Table.CopyTo(5, 6, &Table);
    ExpectValues(OverallColumns(), Table, 6, Races[5], "race 6");
    ExpectValues(OverallColumns(), Table, 5, Races[5], "race 5 unchanged");

    Table.CopyTo(9, 2, &Table);  // an absent race gives defaults
    ExpectDefaults(OverallColumns(), Table, 2, "race 2");

    TResizeOverall Copy;
    Table.CopyTo(&Copy);
    Table.Clear();
    ExpectValues(OverallColumns(), Copy, 3, Races[3], "copy of race 3");
    ExpectDefaults(OverallColumns(), Table, 3, "race 3 after Clear()");
    // The length is 6 because race 6 was made by the copy of race 5, and resetting race 2 did not
    // shorten the table. The copy was taken before Clear.
    EXPECT_EQ(Copy.RacePointer.GetLength(), 6);
}

}  // namespace
