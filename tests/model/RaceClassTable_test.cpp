/*
 * Checks a table of race settings that keeps each setting in a column of its own. One list of
 * cases gives each column's name, its default as text and a way to read and write it, so a test
 * can fill or compare a whole row in one call. Samples are made from a seed, and the texts that
 * come back are the values expected later. Fresh tables, clearing, copies of one row or of the
 * whole table and changes of length are covered, with hand-written values where list columns
 * behave differently.
 */
#include "model/RaceClassTable.h"

#include "ColumnCases.h"

namespace {

using TCase = TColumnCase<TResizeRaceClass, int>;
#define C1(Field, DefaultText) COLUMN_1D(TResizeRaceClass, Field, DefaultText)
#define CL(Field, DefaultText) COLUMN_LIST(TResizeRaceClass, Field, DefaultText)

// Every column of a race row with the default a fresh row reads.
const std::vector<TCase>& RaceClassColumns()
{
    // Built on the first call and then shared. The order matters: texts recorded for a row are
    // matched to their columns by position in this list.
    static const std::vector<TCase> Cases = {
        C1(AnotherClass, "0"),
        C1(AutoCalcRaceFee, "0.000"),
        C1(AutoCalcUseRaceFee, "false"),
        C1(ControlPractice, "false"),
        C1(CountdownSoundSet, "1"),
        C1(DefaultFinalTime, "0"),
        C1(DefaultHeatTime, "0"),
        C1(DropHeatsQualifying, "0"),
        C1(DropHeatsQualifyingMethod, "1"),
        C1(DroppedLegs, "0"),
        C1(DurnMth, "1"),
        C1(FinalsStart, "1"),
        CL(FinalsNumberByGroup, "0"),
        CL(FinalTimeByGroup, "0"),
        C1(Gap, "0"),
        C1(GapMinsSecs, "'M'"),
        C1(GridMethodHeats, "'R'"),
        C1(Group, "' '"),
        C1(HeatSort, "true"),
        C1(IncludeInDPS, "true"),
        C1(IncludeInTR, "true"),
        C1(LapDis, "0.000"),
        C1(MarshalGroup, "0"),
        CL(InEachGroupAfterSorting, "0"),
        C1(MaximumCarsInRaceByClass, "0"),
        C1(Method, "'F'"),
        C1(MinLap, "0"),
        C1(Name, "\"\""),
        C1(NoMarshalling, "false"),
        C1(NumberHeats, "3"),
        C1(NumberFinals, "1"),
        C1(Phonetic, "\"\""),
        C1(PracticeEliminateDrivers1, "0"),
        C1(PracticeEliminateTime1, "0"),
        C1(PracticeEliminateMinSecs1, "'M'"),
        C1(PracticeEliminateDrivers2, "0"),
        C1(PracticeEliminateTime2, "0"),
        C1(PracticeEliminateMinSecs2, "'M'"),
        C1(Prev, "0"),
        C1(RaceDirector, "\"Do not call for race director\""),
        CL(RacesInControlPractice, "false"),
        C1(RaceTimesByRnd, "\"\""),
        C1(RefuelDelay, "0"),
        C1(RefuelFreq, "0"),
        C1(RestrictControlPractice, "true"),
        C1(ShowInPractice, "true"),
        C1(SortFinalsMethod, "'B'"),
        C1(StaggeredSpread, "12"),
        C1(StaggeredGap, "0.750"),
        C1(StaggeredUseSpread, "true"),
        C1(Start, "'G'"),
        C1(StartRaceSoundSet, "1"),
        C1(SuperPole, "false"),
        C1(TrackLayout, "0"),
        C1(UseRaceSiren, "true"),
        C1(UseRandomStart, "true"),
        C1(Valid, "true"),
    };
    return Cases;
}

// The columns that the copy of one row takes only from a row the source has stored.
bool IsCopiedOnlyWhenStored(const char* Name)
{
    // Made a QString so that == compares the text, not the addresses of two char arrays.
    const QString Column = QString::fromLatin1(Name);
    return Column == "DefaultFinalTime" || Column == "DefaultHeatTime" || Column == "RaceTimesByRnd" ||
           Column == "Start";
}

// Every column's default, except the columns copied only from stored rows, which read Kept.
std::vector<QString> DefaultsKeeping(const std::vector<QString>& Kept)
{
    std::vector<QString> Expected;
    // Kept is indexed without a check, so it must hold one text per column in list order, as
    // WriteSamples returns it.
    for (size_t i = 0; i < RaceClassColumns().size(); ++i) {
        const TCase& Case = RaceClassColumns()[i];
        Expected.push_back(IsCopiedOnlyWhenStored(Case.Name) ? Kept[i] : Case.Default);
    }
    return Expected;
}

TEST(RaceClassTable, ListsEveryColumnOnce)
{
    EXPECT_EQ(RaceClassColumns().size(), 57u);
}

TEST(RaceClassTable, FreshRowReadsEveryDefault)
{
    const TResizeRaceClass Table;
    // Nothing is stored yet, so rows 1 and 7 below lie past the end of the columns and must still
    // read as defaults.
    EXPECT_EQ(Table.Name.GetLength(), 0);
    ExpectDefaults(RaceClassColumns(), Table, 1, "row 1");
    ExpectDefaults(RaceClassColumns(), Table, 7, "row 7");
}

TEST(RaceClassTable, ClearEmptiesEveryRow)
{
    TResizeRaceClass Table;
    for (int Row = 1; Row <= 3; ++Row)
        WriteSamples(RaceClassColumns(), Table, Row, Row);
    Table.Clear();
    // Length 0 shows that the rows are gone; the reads below would look the same if they had only
    // been overwritten with defaults.
    EXPECT_EQ(Table.Name.GetLength(), 0);
    for (int Row = 1; Row <= 3; ++Row)
        ExpectDefaults(RaceClassColumns(), Table, Row, "after Clear()");
}

TEST(RaceClassTable, CopyOfOneRowWithinTheSameTable)
{
    TResizeRaceClass Table;
    std::vector<std::vector<QString>> Rows(4);
    for (int Row = 1; Row <= 3; ++Row)
        Rows[Row] = WriteSamples(RaceClassColumns(), Table, Row, Row);

    // The target lies two past the last stored row, so the columns must grow while the same table
    // is being read.
    Table.CopyTo(2, 5, &Table);

    ExpectValues(RaceClassColumns(), Table, 5, Rows[2], "row 5 takes row 2");
    for (int Row = 1; Row <= 3; ++Row)
        ExpectValues(RaceClassColumns(), Table, Row, Rows[Row], "rows 1 to 3 unchanged");
    // Row 4 is the gap that this growth leaves between the old last row and the new one.
    ExpectDefaults(RaceClassColumns(), Table, 4, "row 4 untouched");
}

TEST(RaceClassTable, CopyOfOneRowIntoAnotherTableCopiesWholeLists)
{
    TResizeRaceClass Source, Destn;
    for (int Group = 1; Group <= 4; ++Group) {
        Source.FinalsNumberByGroup.SetValue(2, Group, 10 + Group);
        Source.FinalTimeByGroup.SetValue(2, Group, 20 + Group);
    }
    Source.RacesInControlPractice.SetValue(2, 9, true);
    Destn.FinalsNumberByGroup.SetValue(1, 7, 99);  // longer than the source's list: replaced whole

    Source.CopyTo(2, 1, &Destn);

    // The target's list had reached group 7. Length 4 shows that it was replaced and not merged,
    // so the 99 is gone and reads as 0.
    EXPECT_EQ(Destn.FinalsNumberByGroup.GetLength(1), 4);
    EXPECT_EQ(Destn.FinalsNumberByGroup.GetValue(1, 7), 0);
    for (int Group = 1; Group <= 4; ++Group) {
        EXPECT_EQ(Destn.FinalsNumberByGroup.GetValue(1, Group), 10 + Group);
        EXPECT_EQ(Destn.FinalTimeByGroup.GetValue(1, Group), 20 + Group);
    }
    EXPECT_TRUE(Destn.RacesInControlPractice.GetValue(1, 9));
}

TEST(RaceClassTable, CopyFromAnAbsentRowGivesDefaultsExceptTheStoredOnlyColumns)
{
    TResizeRaceClass Source, Destn;
    for (int Row = 1; Row <= 3; ++Row)
        WriteSamples(RaceClassColumns(), Source, Row, Row);
    const std::vector<QString> Old = WriteSamples(RaceClassColumns(), Destn, 1, 7);

    // The source holds rows 1 to 3, so row 9 is absent. NumberHeats, for one, falls back to 3 in
    // the target, while Start keeps the text recorded in Old.
    Source.CopyTo(9, 1, &Destn);

    ExpectValues(RaceClassColumns(), Destn, 1, DefaultsKeeping(Old), "row 1 after copying row 9");
}

TEST(RaceClassTable, ClearOfOneRowKeepsTheStoredOnlyColumns)
{
    TResizeRaceClass Table;
    const std::vector<QString> Row1 = WriteSamples(RaceClassColumns(), Table, 1, 1);
    const std::vector<QString> Row2 = WriteSamples(RaceClassColumns(), Table, 2, 2);
    // Both values differ from their defaults, 'G' and 3, so the checks can tell a kept column from
    // a cleared one.
    Table.Start.SetValue(2, u'R');
    Table.NumberHeats.SetValue(2, 5);

    Table.Clear(2);

    EXPECT_EQ(Table.NumberHeats.GetValue(2), 3);
    EXPECT_EQ(Table.Start.GetValue(2), QChar(u'R'));
    // Row2 was recorded before Start became 'R', so that text is replaced. NumberHeats needs no
    // such change, because DefaultsKeeping takes its default whatever Kept holds.
    std::vector<QString> Kept = Row2;
    Kept[ColumnIndex(RaceClassColumns(), "Start")] = ValueText(QChar(u'R'));
    ExpectValues(RaceClassColumns(), Table, 2, DefaultsKeeping(Kept), "row 2 cleared");
    ExpectValues(RaceClassColumns(), Table, 1, Row1, "row 1 unchanged");
    EXPECT_EQ(Table.FinalsNumberByGroup.GetLength(2), 0);
}

TEST(RaceClassTable, CopyOfOneRowTakesSixGroupCountsOnly)
{
    TResizeRaceClass Source, Destn;
    for (int Group = 1; Group <= 7; ++Group)
        Source.InEachGroupAfterSorting.SetValue(3, Group, Group * 10);
    Destn.InEachGroupAfterSorting.SetValue(4, 7, 77);

    Source.CopyTo(3, 4, &Destn);

    // Unlike the lists that a row copy replaces whole, this one receives elements 1 to 6 and keeps
    // what the target has beyond them: group 7 stays 77 and does not become the source's 70.
    for (int Group = 1; Group <= 6; ++Group)
        EXPECT_EQ(Destn.InEachGroupAfterSorting.GetValue(4, Group), Group * 10);
    EXPECT_EQ(Destn.InEachGroupAfterSorting.GetValue(4, 7), 77);
}

TEST(RaceClassTable, WholeCopyIsCompleteAndIndependent)
{
    TResizeRaceClass Source, Destn;
    std::vector<std::vector<QString>> Rows(3);
    for (int Row = 1; Row <= 2; ++Row)
        Rows[Row] = WriteSamples(RaceClassColumns(), Source, Row, Row);
    // Row 3 is written in this column alone and reaches group 7, which the copy of a single row
    // leaves out. The whole copy must bring it along.
    for (int Group = 1; Group <= 7; ++Group)
        Source.InEachGroupAfterSorting.SetValue(3, Group, Group);

    Source.CopyTo(&Destn);
    WriteSamples(RaceClassColumns(), Source, 1, 9);  // later changes of the source stay there

    ExpectValues(RaceClassColumns(), Destn, 1, Rows[1], "copy of row 1");
    ExpectValues(RaceClassColumns(), Destn, 2, Rows[2], "copy of row 2");
    EXPECT_EQ(Destn.InEachGroupAfterSorting.GetValue(3, 7), 7);

    Source.CopyTo(&Source);  // onto itself: nothing lost
    // Name was written for rows 1 and 2 only, so its length is 2 although InEachGroupAfterSorting
    // reaches row 3.
    EXPECT_EQ(Source.Name.GetLength(), 2);
}

TEST(RaceClassTable, SetLengthCutsBackEveryColumn)
{
    TResizeRaceClass Table;
    std::vector<std::vector<QString>> Rows(5);
    for (int Row = 1; Row <= 4; ++Row) {
        WriteSamples(RaceClassColumns(), Table, Row, Row);
        for (int Group = 1; Group <= 3; ++Group)
            Table.FinalTimeByGroup.SetValue(Row, Group, Row * 10 + Group);
        for (int Race = 1; Race <= 4; ++Race)
            Table.RacesInControlPractice.SetValue(Row, Race, true);
        Rows[Row] = ReadAll(RaceClassColumns(), Table, Row);
    }

    Table.SetLength(2);

    EXPECT_LE(Table.Name.GetLength(), 2);
    for (int Row = 1; Row <= 2; ++Row) {
        ExpectValues(RaceClassColumns(), Table, Row, Rows[Row], "rows kept");
        for (int Group = 1; Group <= 3; ++Group)
            EXPECT_EQ(Table.FinalTimeByGroup.GetValue(Row, Group), Row * 10 + Group);
        // For this column the new length limits the list inside each row: four races become two,
        // and race 3 reads false again.
        EXPECT_EQ(Table.RacesInControlPractice.GetLength(Row), 2);
        EXPECT_TRUE(Table.RacesInControlPractice.GetValue(Row, 2));
        EXPECT_FALSE(Table.RacesInControlPractice.GetValue(Row, 3));
    }
    for (int Row = 3; Row <= 4; ++Row) {
        for (const TCase& Case : RaceClassColumns()) {
            if (QString::fromLatin1(Case.Name) != "RacesInControlPractice") {  // a list cut, not a row
                EXPECT_EQ(Case.Read(Table, Row), Case.Default) << "row " << Row << " " << Case.Name;
            }
        }
        EXPECT_EQ(Table.FinalTimeByGroup.GetLength(Row), 0);
    }
    EXPECT_EQ(Table.Valid.GetLength(), 2);
}

TEST(RaceClassTable, SetLengthGrowsAShortColumnWithItsDefault)
{
    TResizeRaceClass Table;
    for (int Row = 1; Row <= 4; ++Row)
        Table.Name.SetValue(Row, QStringLiteral("Class %1").arg(Row));
    // Columns grow separately: Name has four rows by now, Valid and Method get one each. The
    // single SetLength call must cut the first and lengthen the second.
    Table.Valid.SetValue(1, false);
    Table.Method.SetValue(1, u'E');

    Table.SetLength(3);

    EXPECT_EQ(Table.Name.GetLength(), 3);
    EXPECT_EQ(Table.Valid.GetLength(), 3);
    // A new row takes the column's default, here true, where a zeroed bool would give false.
    EXPECT_TRUE(Table.Valid.GetValue(3));
    EXPECT_EQ(Table.Method.GetValue(2), QChar(u'F'));
    EXPECT_EQ(Table.NumberHeats.GetValue(3), 3);
    EXPECT_EQ(Table.RaceDirector.GetValue(3), QStringLiteral("Do not call for race director"));
}

}  // namespace
