/*
 * Checks how a meeting's entries are numbered, cleared of zero fees and sorted. A test fills the
 * global tables RaceData and RaceEntries, queues the replies a user would give in Dialogs and
 * Services, runs a command and reads the rows back. Where the call matters rather than its effect,
 * TRecordedCalls notes what was called and with which arguments. Replies have to be queued before
 * the command runs, and tests that loop over cases with new entries clear both tables first.
 */
#include "setup/EntrySorting.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/DatabaseTables.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "setup/ArrangeDrivers.h"
#include "setup/RaceRows.h"

#include "HeatsTest.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Switches the global DatabaseLoaded off and puts its former value back afterwards. A test that
// wants the driver database to count sets the flag itself, as the next-ID test does.
class EntrySortingTest : public THeatsTest {
protected:
    void SetUp() override
    {
        THeatsTest::SetUp();
        CarFlags(8);
        FOldDatabaseLoaded = DatabaseLoaded;
        DatabaseLoaded = false;
    }
    void TearDown() override
    {
        DatabaseLoaded = FOldDatabaseLoaded;
        THeatsTest::TearDown();
    }

    static QList<int> ID1Of(int Row, int Slots)
    {
        QList<int> Numbers;
        for (int Slot = 1; Slot <= Slots; ++Slot)
            Numbers << RaceEntries->ID1.GetValue(Row, Slot);
        return Numbers;
    }

private:
    bool FOldDatabaseLoaded = false;
};

TEST_F(EntrySortingTest, AllocatedNumbersFollowTheSlots)
{
    struct TCase {
        TID1Range Range;
        int Chosen;
        QList<int> Row1, Row2, Row3;
    };
    // A blank slot between drivers uses up a number: a1 and a2 get 100 and 101, the gap stays 0
    // and a4 gets 103. Blank slots after the last driver use none, so row 2 starts at 104. Chosen
    // is a row: 3 by class covers rows 1 and 3, as " stock" matches "Stock" despite the space and
    // the case.
    const TCase Cases[] = {
        {TID1Range::AllRaces, 0, {100, 101, 0, 103}, {104, 105, 0, 0}, {106, 0, 0, 0}},
        {TID1Range::Class, 3, {100, 101, 0, 103}, {0, 0, 0, 0}, {104, 0, 0, 0}},
        {TID1Range::OneRace, 2, {0, 0, 0, 0}, {100, 101, 0, 0}, {0, 0, 0, 0}},
    };
    for (const TCase& Case : Cases) {
        RaceData->Clear();
        RaceEntries->Clear();
        Group(1, "Stock", 'A', {"a1", "a2", "", "a4"});
        Group(2, "Buggy", ' ', {"b1", "b2"});
        Group(3, " stock", 'B', {"c1"});
        AllocateID1(100, Case.Range, Case.Chosen);
        EXPECT_EQ(ID1Of(1, 4), Case.Row1);
        EXPECT_EQ(ID1Of(2, 4), Case.Row2);
        EXPECT_EQ(ID1Of(3, 4), Case.Row3);
    }
}

TEST_F(EntrySortingTest, AllocateCommandAsksWhichEntriesAndTheFirstNumber)
{
    Group(1, "Stock", 'A', {"a1", "a2"});
    Group(2, "Buggy", ' ', {"b1"});
    Dialogs.Answer(TDialogAnswer::Button(3), "Fill ID values");
    Services.RequestAnswers = {50};
    // Row 2 is chosen and the 0 closes the choice, so b1 takes the first number, 50, while row 1
    // keeps its zeros.
    Services.ChosenRows = {2, 0};

    AllocateDriversID1();

    EXPECT_EQ(Services.RequestPrompts, QStringList({"Start filling ID's with:"}));
    EXPECT_EQ(ID1Of(1, 2), QList<int>({0, 0}));
    EXPECT_EQ(ID1Of(2, 1), QList<int>({50}));
}

// The command is given up at two points: first the question is answered but no starting number is
// waiting, then the fourth button is pressed at the question itself.
TEST_F(EntrySortingTest, AllocateCommandCancelledNumbersNothing)
{
    Group(1, "Stock", 'A', {"a1"});
    Dialogs.Answer(TDialogAnswer::Button(1), "Fill ID values");
    Services.RequestAnswers = {};
    AllocateDriversID1();
    Dialogs.Answer(TDialogAnswer::Button(4), "Fill ID values");
    AllocateDriversID1();
    EXPECT_EQ(ID1Of(1, 1), QList<int>({0}));
}

TEST_F(EntrySortingTest, NextIDIsOneAboveTheDatabaseAndTheEntries)
{
    struct TCase {
        bool Loaded;
        int InDatabase;
        int InEntries;
        uint32_t Next;
    };
    // The result is one above the larger number, with the database left out when it is not loaded:
    // 9 and 7 give 10, but 8 with the flag off. The last two cases go past 65535, where a 16-bit
    // result would wrap.
    const TCase Cases[] = {{true, 3, 7, 8}, {true, 9, 7, 10}, {false, 9, 7, 8}, {true, 3, 70000, 70001}, {true, 65535, 1, 65536}};
    for (const TCase& Case : Cases) {
        RaceData->Clear();
        RaceEntries->Clear();
        Group(1, "Stock", 'A', {"a1", "a2"});
        RaceEntries->ID1.SetValue(1, 2, Case.InEntries);
        DriverDatabase->DriverData.Name.SetValue(1, "Zed");
        DriverDatabase->DriverData.ID1.SetValue(1, Case.InDatabase);
        DatabaseLoaded = Case.Loaded;
        EXPECT_EQ(GetNextID(), Case.Next) << Case.InDatabase << " " << Case.InEntries;
    }
}

// Fees below a cent count as zero: 0.005 goes, 0.01 stays. Slots must be taken from the last to
// the first because the callback closes the row up; going forwards, removing a1 would move a2 into
// slot 1, and the step to slot 2 would pass it over.
TEST_F(EntrySortingTest, ZeroFeeDeletionGoesBackwardsAndKeepsACent)
{
    Group(1, "Stock", 'A', {"a1", "a2", "a3", "a4"});
    Group(2, "Buggy", ' ', {"b1"});
    const double Fees[] = {0.0, 0.005, 0.01, 0.0};
    for (int Slot = 1; Slot <= 4; ++Slot)
        RaceEntries->EntryFees.SetValue(1, Slot, Fees[Slot - 1]);
    RaceEntries->EntryFees.SetValue(2, 1, 20.0);
    Dialogs.Answer(TDialogAnswer::Yes(), "Delete ALL drivers in current entries with zero entry fees?");
    QStringList Calls;
    // Deleting closes the row up, as the drivers page does.
    const auto Delete = [&Calls](int Row, int Slot) {
        Calls << QStringLiteral("%1.%2").arg(Row).arg(Slot);
        for (int Later = Slot; Later < 8; ++Later) {
            RaceEntries->Name.SetValue(Row, Later, RaceEntries->Name.GetValue(Row, Later + 1));
            RaceEntries->EntryFees.SetValue(Row, Later, RaceEntries->EntryFees.GetValue(Row, Later + 1));
        }
    };

    EXPECT_EQ(DeleteDriversWithZeroFees(Delete), 3);

    // The row shrinks from a1 a2 a3 to a1 a3 and then to a3, one callback for each of the 3
    // returned.
    EXPECT_EQ(Calls, QStringList({"1.4", "1.2", "1.1"}));
    EXPECT_EQ(DriversOf(1), QStringList({"a3"}));
    EXPECT_EQ(DriversOf(2), QStringList({"b1"}));
}

TEST_F(EntrySortingTest, ZeroFeeDeletionAnsweredNoDeletesNothing)
{
    Group(1, "Stock", 'A', {"a1"});
    Dialogs.Answer(TDialogAnswer::No(), "zero entry fees");
    int Calls = 0;
    EXPECT_EQ(DeleteDriversWithZeroFees([&Calls](int, int) { ++Calls; }), 0);
    EXPECT_EQ(Calls, 0);
}

TEST_F(EntrySortingTest, SkillSortQuestionsGiveTheOrderCode)
{
    // 1 is best into the top group (22): the lowest skill leads group A.
    struct TCase {
        int Best;
        int Group;
        QStringList RowA;
        QStringList RowB;
    };
    // Best 1 takes the highest number as best, 2 the lowest; Group 1 is the top group, 2 the
    // bottom. By skill the drivers run b1 1, a3 3, a1 5, a2 9. First case: b1 goes to A, then a3,
    // a1, a2 to B. Second case: a2 goes to B, then a1, a3, b1 to A.
    const TCase Cases[] = {
        {2, 1, {"b1"}, {"a3", "a1", "a2"}},   // 22
        {1, 2, {"a1", "a3", "b1"}, {"a2"}},   // 11: the best into the bottom group, written from it
    };
    for (const TCase& Case : Cases) {
        RaceData->Clear();
        RaceEntries->Clear();
        Group(1, "Stock", 'A', {"a1:5", "a2:9", "a3:3"});
        Group(2, "Stock", 'B', {"b1:1"});
        Services.ChosenRows = {1, 0};
        Dialogs.Answer(TDialogAnswer::Button(Case.Best), "which is to be regarded as the highest skill level?");
        Dialogs.Answer(TDialogAnswer::Button(Case.Group), "In which group are the best drivers to be placed?");
        SortDriversBySkill();
        EXPECT_EQ(DriversOf(1), Case.RowA);
        EXPECT_EQ(DriversOf(2), Case.RowB);
    }
}

// Two ways out: the third button at the second question, then a class choice of just 0. Neither
// may move a driver.
TEST_F(EntrySortingTest, SkillSortCancelledSortsNothing)
{
    Group(1, "Stock", 'A', {"a1:5", "a2:9"});
    Group(2, "Stock", 'B', {"b1:1"});
    Services.ChosenRows = {1, 0};
    Dialogs.Answer(TDialogAnswer::Button(1));
    Dialogs.Answer(TDialogAnswer::Button(3));
    SortDriversBySkill();
    Services.ChosenRows = {0};
    SortDriversBySkill();
    EXPECT_EQ(DriversOf(1), QStringList({"a1", "a2"}));
    EXPECT_EQ(DriversOf(2), QStringList({"b1"}));
}

// Rows 1 and 3 each stand for their whole class. Stock goes from 3 and 1 drivers to 2 and 2, and
// Buggy's empty group is filled from its full one.
TEST_F(EntrySortingTest, SeveralClassesAreEachArranged)
{
    Group(1, "Stock", 'A', {"a1", "a2", "a3"});
    Group(2, "Stock", 'B', {"a4"});
    Group(3, "Buggy", 'A', {"b1", "b2", "b3", "b4"});
    Group(4, "Buggy", 'B', {});
    Services.ChosenRows = {1, 3, 0};
    SortByID1();
    EXPECT_EQ(DriversOf(1).size(), 2);
    EXPECT_EQ(DriversOf(3).size(), 2);
    EXPECT_EQ(DriversOf(4).size(), 2);
}

TEST_F(EntrySortingTest, RearrangeRemembersTheRacesChoice)
{
    Group(1, "Stock", 'A', {"a1", "a2", "a3"});
    Group(2, "Stock", 'B', {"a4"});
    Services.ChosenRows = {1, 0};
    Services.ChosenRaces = ArrangeExtraRace;
    // Sizes of the three races, adding up to the four drivers: a1 and a2, then a3, then a4.
    Services.RequestAnswers = {2, 1, 1};
    SortDriversRearrange();
    EXPECT_EQ(RowsText(), QStringList({"Stock A", "Stock B", "Stock C"}));
    EXPECT_EQ(DriversOf(1), QStringList({"a1", "a2"}));
    EXPECT_EQ(DriversOf(3), QStringList({"a4"}));

    Services.ChosenRows = {0};
    SortDriversRearrange();
    EXPECT_EQ(Services.OfferedRaces, ArrangeExtraRace);
    // The remembered choice outlives this test, so it is set to 1 rather than left at the extra
    // race for later tests.
    RearrangeRacesChoice = 1;
}

TEST_F(EntrySortingTest, ResultsSortGoesToTheFinalsUnlessRegradeRoundsAreSet)
{
    Group(1, "Stock", 'A', {"a1"});
    Services.ChosenRows = {1, 0};
    {
        TRecordedCalls Recorded;
        SortDriversByResults(2);
        ASSERT_EQ(Recorded.Count("SortReplace"), 1);
        EXPECT_EQ(Recorded.Arguments("SortReplace").first(),
                  QStringList({"1", "0", "False", QString::number(NumberOfHeatRounds + 1)}));
    }
    // With a round set here the sort asks for one through GetRound instead of going straight to
    // the round after the heats.
    LivePreferences->SortHeatsBeforeRoundNumbers.SetValue(1, 3);
    {
        // This test's services leave the round chooser (GetRound) with its own answer, cancelled: nothing is sorted.
        TRecordedCalls Recorded;
        SortDriversByResults(1);
        EXPECT_EQ(Recorded.Count("GetRound"), 1);
        EXPECT_EQ(Recorded.Count("SortReplace"), 0);
    }
}

TEST_F(EntrySortingTest, ResultsSortOpensTheFrequencyJobForPrintedResolution)
{
    Group(1, "Stock", 'A', {"a1"});
    Services.ChosenRows = {1, 0};
    LivePreferences->FrequencyResolution = QLatin1Char('P');
    LivePreferences->FrequencyResolutionBRCA = false;
    TRecordedCalls Recorded;
    SortDriversByResults(0);
    // The whole list of recorded calls is compared, so opening the job a second time would fail as
    // well.
    EXPECT_EQ(Recorded.Arguments("OpenFrequencyChangesJob"), QList<QStringList>({{"1"}}));
}

TEST_F(EntrySortingTest, SortButtonWithoutAMeetingIsRefused)
{
    MeetingDataLoaded = false;
    TRecordedCalls Recorded;
    SortToolButton();
    EXPECT_EQ(DialogTexts(TDialogKind::Error), QStringList({"No meeting has been setup.\r\nUse \"New\" or \"Load\" to setup a meeting"}));
    EXPECT_EQ(Recorded.Count("SortReplace"), 0);
}

TEST_F(EntrySortingTest, FreqResolutionSpreadRefusesAClassWithoutDrivers)
{
    Group(1, "Stock", 'A', {});
    Services.ChosenRows = {1, 0};
    SortDriversFreqResolutionSpread();
    ASSERT_EQ(DialogTexts(TDialogKind::Error).size(), 1);
    EXPECT_TRUE(DialogTexts(TDialogKind::Error).first().contains("at least one driver"));
}

// The button is the plain results sort and asks nothing else, whether or not a race has run: the
// results sort chooses the class, and an empty meeting gets no sorts offered in its place.
TEST_F(EntrySortingTest, SortButtonIsThePlainResultsSortBeforeAndAfterTheFirstRace)
{
    Group(1, "Stock", 'A', {"a1:5", "a2:9", "a3:3"});
    MeetingDataLoaded = true;
    QDir().mkpath(SaveDirectory);
    LivePreferences->OptionsSkill = true;
    TRecordedCalls Recorded;
    // The pass without a race has to come first, since the result file written in the other one
    // stays on disk.
    for (const bool Raced : {false, true}) {
        SCOPED_TRACE(Raced ? "a race has run" : "no race has run");
        if (Raced)
            WriteFileBytes(RaceResultFileName(SaveDirectory, 1), QByteArray("9.3.1.75\r\n"));
        Services.ChooserOptions.clear();
        Services.ChosenRows = {1, 0};
        // Requests and recorded calls add up over both passes, so each pass is measured against
        // the counts just before its press.
        const int Asked = int(Dialogs.Requests().size());
        const int Sorted = Recorded.Count("SortReplace");
        SortToolButton();
        EXPECT_EQ(Dialogs.Requests().size(), Asked) << "no question of its own";
        EXPECT_EQ(Services.ChooserOptions, QStringList({"C"}));
        EXPECT_EQ(Recorded.Count("SortReplace"), Sorted + 1);
    }
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('|')).toStdString();
}

} // namespace
