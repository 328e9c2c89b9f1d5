/*
 * Checks how drivers are ranked, dealt to the races of their class and moved up from lower finals.
 * The fixture replaces the source of stored results, so a test sets its race rows, fills Results
 * or Gatherings, and then calls SortReplace or one of the promotion functions. These read the
 * results through FillList and write to the shared tables RaceEntries and RaceData, which the test
 * examines afterwards. Questions are answered by TScriptedDialogs, which must exist before the
 * call and also keeps the errors shown.
 */
#include "progression/Reseeding.h"

#include "progression/Promotion.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCommaText.h"
#include "kit/tvCustomDialogForm.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/MeetingStateTest.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "results/StoredResults.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <algorithm>
#include <deque>
#include <optional>

namespace {

// One driver's results as the stored races would give them: laps and time per round column.
struct TResult {
    QString Name;
    // Element 0 is round column 1. Where a driver has no result in a column that must still be
    // there, the tests put -1 laps and 999999.0 as time.
    std::vector<std::pair<int, double>> Columns;
    // The place he had in his race; ranking by mode 'A' goes by this and not by laps and time.
    int Position = 0;
    // The race row he drove in, which the promotion tests set.
    int InRace = 0;
};

// Copies the results into the tables, whose rows and columns count from 1 while the vectors count
// from 0. A column the test does not give is left as the table has it.
void FillList(const std::vector<TResult>& Results, TResizeTempDriver& List, TResizeMatchDriverInfo& Match)
{
    for (int i = 1; i <= int(Results.size()); ++i) {
        const TResult& Result = Results[size_t(i) - 1];
        List.DriverData.Name.SetValue(i, 1, Result.Name);
        List.DriverData.RacePosition.SetValue(i, 1, int32_t(Result.Position));
        List.DriverData.InRace.SetValue(i, 1, int32_t(Result.InRace));
        for (int Column = 1; Column <= int(Result.Columns.size()); ++Column) {
            List.LapsRnd.SetValue(i, Column, int32_t(Result.Columns[size_t(Column) - 1].first));
            List.TimesRnd.SetValue(i, Column, Result.Columns[size_t(Column) - 1].second);
        }
    }
    // The number of drivers is held in both structures, so both are set.
    Match.Drivers = uint16_t(Results.size());
    List.NoDrivers = uint16_t(Results.size());
}

// Names are taken as they stand and blanks are kept, so a caller can ask for more rows than there
// are drivers to see that the rest is empty.
QStringList ListNames(const TResizeTempDriver& List, int Drivers)
{
    QStringList Names;
    for (int i = 1; i <= Drivers; ++i)
        Names << List.DriverData.Name.GetValue(i, 1);
    return Names;
}

// Rows of the class, by row, and every driver D01..Drivers in exactly one of them.
void ExpectEveryDriverOnce(const std::vector<QStringList>& Rows, int Drivers)
{
    // All rows are joined and sorted, then compared with the full list. A driver who is missing or
    // stands twice makes the two differ. The numbers have two digits so that sorting as text gives
    // the order D01, D02 up to D10 and on.
    QStringList All;
    for (const QStringList& Names : Rows)
        All += Names;
    QStringList Wanted;
    for (int i = 1; i <= Drivers; ++i)
        Wanted << QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0'));
    QStringList Sorted = All;
    Sorted.sort();
    EXPECT_EQ(Sorted, Wanted) << All.join(u' ').toStdString();
}

// Holds the replaced results source and the helpers to set up a class and read it back. The class
// always starts at row 1.
class ReseedingTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        // Takes the place of the real results source until TearDown. The lambda looks at the
        // fields when it is called, so a test may fill them at any time before it starts the sort.
        FSource.emplace(StoredResultsSource,
                        [this](const char*, int, int, TResizeTempDriver& List, TResizeMatchDriverInfo& Match) {
                            // False stands for results that could not be gathered; the list and
                            // the counts are then left untouched.
                            if (GatheringFails)
                                return false;
                            // Used up from the front, one per call, so the order of filling must
                            // be the order in which the code asks. After the last one, Results is
                            // given.
                            if (!Gatherings.empty()) {
                                FillList(Gatherings.front(), List, Match);
                                Gatherings.pop_front();
                                return true;
                            }
                            FillList(Results, List, Match);
                            return true;
                        });
        FStatus.emplace(StatusBarMessageRoutine, [](const QString&, const QString&) {});
        // Ten cars at most and four at least per race after sorting: most of the group sizes
        // expected below rest on these two numbers.
        LivePreferences->SortMaximumCars = 10;
        LivePreferences->SortMinimumCars = 4;
        LivePreferences->FrequencyResolution = QLatin1Char('N');
    }
    void TearDown() override
    {
        // Taken off by hand because members are destroyed only after TearDown, which would be
        // later than the base class's own clearing.
        FStatus.reset();
        FSource.reset();
        TMeetingStateTest::TearDown();
    }
    // Rows 1..Rows of class "Buggy", method Method, groups A, B, ...
    void AddClass(int Rows, QChar Method = QLatin1Char('F'))
    {
        // Each row also gets the overall race of the same number, in round 1. Tests that need
        // another running order change the pointers afterwards.
        for (int Row = 1; Row <= Rows; ++Row) {
            RaceData->Name.SetValue(Row, QStringLiteral("Buggy"));
            // Row 1 is group A, row 3 group C.
            RaceData->Group.SetValue(Row, QChar(u'A' + Row - 1));
            RaceData->Method.SetValue(Row, Method);
            OverallRaces->RacePointer.SetValue(Row, int32_t(Row));
            OverallRaces->RoundNo.SetValue(Row, int32_t(1));
        }
    }
    // A bump-up class whose finals keep 2 places each for drivers from below.
    void AddBumpUpClass(int Rows)
    {
        AddClass(Rows, QLatin1Char('P'));
        // The settings are written to row 1 only, the first row of the class.
        for (int Column = 1; Column <= 3; ++Column)
            RaceData->InEachGroupAfterSorting.SetValue(1, Column, 2);
    }
    // Drivers D01.. ranked in that order (more laps first), each in a heat column.
    void RankedDrivers(int Count)
    {
        Results.clear();
        // D01 has 99 laps, D02 98 and so on, all with the same time, so laps alone make the
        // ranking.
        for (int i = 1; i <= Count; ++i)
            Results.push_back({QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')), {{100 - i, 300.0}}, i});
    }
    // Leaves out empty slots, so the order of the names is kept but not their slot numbers. Where
    // the slot matters, tests read the table directly or use Slots.
    QStringList RowNames(int Row) const
    {
        QStringList Names;
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
            const QString Name = RaceEntries->Name.GetValue(Row, Slot).trimmed();
            if (!Name.isEmpty())
                Names << Name;
        }
        return Names;
    }
    // Picks the error texts in the order shown; questions and locks are left out, so an empty list
    // means only that no error came up.
    QStringList Errors(const TScriptedDialogs& Dialogs) const
    {
        QStringList Texts;
        for (const TDialogRequest& Request : Dialogs.Requests())
            if (Request.Kind == TDialogKind::Error)
                Texts << Request.Text;
        return Texts;
    }
    // The first leg of the finals, numbered straight after the last heat round.
    int FinalRound() const { return NumberOfHeatRounds + 1; }
    // Lock dialogs still standing.
    static int OpenLocks()
    {
        // Counts only visible dialogs, so one that is already closed but not yet deleted is no
        // longer a lock.
        int Open = 0;
        for (QWidget* Window : QApplication::topLevelWidgets())
            Open += qobject_cast<TCustomDialogForm*>(Window) != nullptr && Window->isVisible() ? 1 : 0;
        return Open;
    }

    // What the stored races give: each gathering takes the next of Gatherings, then Results.
    std::vector<TResult> Results;
    std::deque<std::vector<TResult>> Gatherings;
    // Comes before both sources above: while it is set, no gathering is taken from the queue.
    bool GatheringFails = false;

private:
    // Kept in optionals so that the replacement can begin in SetUp, after the base class is ready,
    // and end in TearDown.
    std::optional<TScopedSeam<TStoredResultsSource>> FSource;
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatus;
};

TEST_F(ReseedingTest, RankingTable)
{
    const int LastColumn = NumberOfHeatRounds + NumberOfFinalRounds;
    struct TCase {
        const char* What;
        QChar Mode;
        std::vector<TResult> Drivers;
        QStringList Expected;
    };
    // In the first case the times differ by 0.0004, under half a millisecond, so they count as
    // equal. The second rounds then decide, and Bob's 10 laps beat Ann's 9. In the next case the
    // second rounds are as close as the first, and the order given is kept. A time of 0.0 means no
    // time: it loses against equal laps but still wins with more laps.
    const std::vector<TCase> Cases = {
        {"best round within half a millisecond: the next round decides", QLatin1Char('B'),
         {{"Ann", {{10, 300.0000}, {9, 310.0}}}, {"Bob", {{10, 300.0004}, {10, 305.0}}}},
         {QStringLiteral("Bob"), QStringLiteral("Ann")}},
        {"tied throughout: order kept", QLatin1Char('B'),
         {{"Ann", {{10, 300.0}, {9, 310.0}}}, {"Bob", {{10, 300.0003}, {9, 310.0004}}}},
         {QStringLiteral("Ann"), QStringLiteral("Bob")}},
        {"a lower time wins", QLatin1Char('B'),
         {{"Ann", {{10, 300.0}}}, {"Bob", {{10, 299.0}}}, {"Cy", {{11, 400.0}}}},
         {QStringLiteral("Cy"), QStringLiteral("Bob"), QStringLiteral("Ann")}},
        {"no time loses to equal laps", QLatin1Char('B'),
         {{"Ann", {{10, 0.0}}}, {"Bob", {{10, 300.0}}}},
         {QStringLiteral("Bob"), QStringLiteral("Ann")}},
        {"no time stays behind a time, whatever the number of passes", QLatin1Char('B'),
         {{"Ann", {{10, 300.0}}}, {"Bob", {{10, 0.0}}}, {"Cy", {{9, 200.0}}}},
         {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")}},
        {"laps decide before times", QLatin1Char('B'),
         {{"Ann", {{9, 100.0}}}, {"Bob", {{10, 0.0}}}, {"Cy", {{10, 400.0}}}},
         {QStringLiteral("Cy"), QStringLiteral("Bob"), QStringLiteral("Ann")}},
        {"mode A by position", QLatin1Char('A'),
         {{"Ann", {}, 3}, {"Bob", {}, 1}, {"Cy", {}, 2}},
         {QStringLiteral("Bob"), QStringLiteral("Cy"), QStringLiteral("Ann")}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TResizeTempDriver List;
        TResizeMatchDriverInfo Match;
        FillList(Case.Drivers, List, Match);
        // Sorts List in place; Match gives the number of drivers to sort.
        SortQul(Case.Mode, QLatin1Char('N'), false, 1, 0, 0, Match, List);
        EXPECT_EQ(ListNames(List, Match.Drivers), Case.Expected);
    }
    // Mode 'R' walks from the last column down: the final decides before the heats.
    std::vector<TResult> Drivers = {{"Ann", {{12, 300.0}}}, {"Bob", {{10, 300.0}}}};
    // Bob keeps his heat in column 1, gets the mark for no result in the columns after it, and
    // then 5 laps in the last one. Ann has nothing there.
    Drivers[1].Columns.resize(size_t(LastColumn), {-1, 999999.0});
    Drivers[1].Columns.back() = {5, 100.0};
    for (const QChar Mode : {QLatin1Char('B'), QLatin1Char('R')}) {
        TResizeTempDriver List;
        TResizeMatchDriverInfo Match;
        FillList(Drivers, List, Match);
        SortQul(Mode, QLatin1Char('N'), false, 1, 0, 0, Match, List);
        // By best round Ann's 12 laps beat Bob's 10. From the last column down, Bob is the only
        // one with a result in the final, so he comes first despite fewer laps in the heat.
        EXPECT_EQ(List.DriverData.Name.GetValue(1, 1), Mode == QLatin1Char('R') ? QStringLiteral("Bob") : QStringLiteral("Ann"));
    }
}

// Three more than two finals of 10 hold, fewer than the minimum for another final: asked whether
// to discard them, Yes places the best twenty; No keeps them all, the lowest final, allowed 13
// cars, taking the three.
TEST_F(ReseedingTest, DriversThatDoNotFitAreDiscardedOrKeptInTheLowestFinal)
{
    for (const bool Discard : {true, false}) {
        SCOPED_TRACE(Discard);
        // The entries of the pass before would still be in the rows, so the second pass starts
        // from empty ones.
        RaceEntries->Clear();
        AddClass(2);
        // Three more than the ten after sorting, which leaves the lowest final just enough room
        // for the drivers who are kept.
        LivePreferences->MaximumCarsInRace = 13;
        // 23 drivers less 2 * 10 places leaves 3, below the minimum of 4 for a race of their own.
        RankedDrivers(23);
        TScriptedDialogs Dialogs;
        Dialogs.Answer(Discard ? TDialogAnswer::Yes() : TDialogAnswer::No(),
                       QStringLiteral("Race (to be created) would contain less than minimum drivers: Discard these 3 driver(s)?"));
        // The row goes in by reference, so it needs a variable.
        int Row = 1;
        EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 0);
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(u'\n').toStdString();
        EXPECT_EQ(Errors(Dialogs), QStringList{});
        // The question with several buttons is for leftovers that could fill a race; here only the
        // Yes or No question may come.
        EXPECT_EQ(Dialogs.Count(TDialogKind::AskButtons), 0);
        EXPECT_EQ(RowNames(1).size(), 10);
        EXPECT_EQ(RowNames(1).front(), QStringLiteral("D01"));
        if (Discard) {
            EXPECT_EQ(RowNames(2).size(), 10);
            // Places 11 to 20 fill the second final, and D21 to D23 are the three left out.
            EXPECT_EQ(RowNames(2).back(), QStringLiteral("D20"));
        } else {
            ExpectEveryDriverOnce({RowNames(1), RowNames(2)}, 23);
            EXPECT_EQ(RowNames(2).size(), 13);
            // Index 12 is the thirteenth car, the last one the raised limit allows.
            EXPECT_EQ(RowNames(2).value(12), QStringLiteral("D23"));
        }
    }
}

TEST_F(ReseedingTest, ExtraRaceCreatedForDriversThatDoNotFit)
{
    AddClass(2);
    // Ten drivers are left over after two finals of 10, enough for a race, so the choice with
    // three buttons is offered.
    RankedDrivers(30);
    TScriptedDialogs Dialogs;
    // Buttons count from 1 and the second one creates the race. The text is given so that the
    // answer fits this question only.
    Dialogs.Answer(TDialogAnswer::Button(2), QStringLiteral("Insufficient races to fit drivers!,1 Race(s) need to be created"));
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 0);
    ASSERT_EQ(Dialogs.Count(TDialogKind::AskButtons), 1);
    // Index 0 is the lock shown during the sort, so the question is the second request.
    const TDialogRequest& Question = Dialogs.Requests()[1];  // after the lock
    EXPECT_EQ(Question.Caption, QStringLiteral("Create extra race(s)"));
    EXPECT_EQ(Question.Items, (QStringList{QStringLiteral("Abort sort"), QStringLiteral("Create extra race(s) (1)"),
                                           QStringLiteral("Place extras in lowest final")}));
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    // AddClass made only two rows; the third was added by the sort and has taken over the class
    // name.
    EXPECT_EQ(RaceData->Name.GetValue(3), QStringLiteral("Buggy"));
    for (int Row3 = 1; Row3 <= 3; ++Row3)
        EXPECT_EQ(RowNames(Row3).size(), 10) << Row3;
    EXPECT_EQ(RowNames(3).back(), QStringLiteral("D30"));
}

TEST_F(ReseedingTest, AbortingLeavesTheEntries)
{
    AddClass(2);
    // Stands in the very slot the best driver would get, so any placing before the question was
    // answered would show.
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Kept"));
    RankedDrivers(30);
    TScriptedDialogs Dialogs;
    // The first button aborts the sort.
    Dialogs.Answer(TDialogAnswer::Button(1));
    int Row = 1;
    // 1 tells the caller that the sort did not go through; the completed sorts in these tests give
    // 0.
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 1);
    EXPECT_EQ(Errors(Dialogs), QStringList{QStringLiteral("Sort of drivers has failed for Class: BUGGY")});
    EXPECT_EQ(RowNames(1), QStringList{QStringLiteral("Kept")});
    // The lock must be taken down on this way out too, or the program would stay blocked.
    EXPECT_EQ(OpenLocks(), 0);
}

TEST_F(ReseedingTest, ZeroSizedThirdGroupCannotBeCreated)
{
    AddClass(2);
    // With no general size set, only the first two groups have room, 10 each from the row's own
    // settings. The third group that 30 drivers need would have to take its size from this 0.
    LivePreferences->SortMaximumCars = 0;
    RaceData->InEachGroupAfterSorting.SetValue(1, 1, 10);
    RaceData->InEachGroupAfterSorting.SetValue(1, 2, 10);
    RankedDrivers(30);
    // No answer is prepared, because the sort gives up with an error before it would offer to
    // create a race.
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 1);
    EXPECT_EQ(Errors(Dialogs), QStringList{QStringLiteral("Error creating additional groups: 3 or more groups are "
                                                          "required but the maximum number of drivers after sorting is set to zero!")});
    EXPECT_EQ(OpenLocks(), 0);
}

TEST_F(ReseedingTest, EvenSpreadInAHeatRound)
{
    AddClass(3);
    RankedDrivers(17);
    TScriptedDialogs Dialogs;
    int Row = 1;
    // Round 2 is a heat, so the 17 drivers are spread as evenly as they go, 6 + 6 + 5. A final
    // round would fill the first race up to ten.
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, 2), 0);
    EXPECT_EQ(RowNames(1).size(), 6);
    EXPECT_EQ(RowNames(2).size(), 6);
    EXPECT_EQ(RowNames(3).size(), 5);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
}

TEST_F(ReseedingTest, RoundRobinDealsTheDrivers)
{
    AddClass(3);
    RankedDrivers(9);
    // The round set here is the same 2 that is passed to SortReplace, so this entry and the
    // dealing method under the same index apply to the sort.
    LivePreferences->SortHeatsBeforeRoundNumbers.SetValue(1, 2);
    LivePreferences->ReplaceUsingDirtTrackMethod.SetValue(1, true);
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, 2), 0);
    // Dealt one by one like cards: D01 to A, D02 to B, D03 to C, then D04 to A again. Filled in
    // blocks, A would have D01 to D03.
    EXPECT_EQ(RowNames(1), (QStringList{QStringLiteral("D01"), QStringLiteral("D04"), QStringLiteral("D07")}));
    EXPECT_EQ(RowNames(2), (QStringList{QStringLiteral("D02"), QStringLiteral("D05"), QStringLiteral("D08")}));
    EXPECT_EQ(Errors(Dialogs), QStringList{});
}

TEST_F(ReseedingTest, BumpUpFinalsKeepPlacesForPromotedDrivers)
{
    AddBumpUpClass(3);
    RankedDrivers(24);
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 0);
    // Ten places less the two kept for promoted drivers give 8 in each final, and 24 drivers fill
    // all three.
    for (int Row3 = 1; Row3 <= 3; ++Row3)
        EXPECT_EQ(RowNames(Row3).size(), 8) << Row3;
    EXPECT_EQ(Errors(Dialogs), QStringList{});
}

TEST_F(ReseedingTest, FailedPlacingPutsTheClassBack)
{
    AddClass(2);
    // Both rows are full beforehand, so it can be seen that the old entries come back whole and in
    // their slots.
    for (int Slot = 1; Slot <= 10; ++Slot) {
        RaceEntries->Name.SetValue(1, Slot, QStringLiteral("Old%1").arg(Slot));
        RaceEntries->Name.SetValue(2, Slot, QStringLiteral("Low%1").arg(Slot));
    }
    // Slots 9 and 10 have no car flag and cannot be used, so each of the two races takes 8: 16 of
    // the 20 drivers find a place and the sort fails.
    LivePreferences->CarFlag.SetValue(9, QString());
    LivePreferences->CarFlag.SetValue(10, QString());
    RankedDrivers(20);
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, 2), 1);
    EXPECT_EQ(Errors(Dialogs), (QStringList{QStringLiteral("Error in PutBackDrsNextRace"),
                                            QStringLiteral("Fatal error in PutBackDrivers - 20 found, but 16 put back")}));
    // The rows had been rewritten when the failure was noticed; all ten old names are back, none
    // of the new ones is left.
    EXPECT_EQ(RowNames(1).size(), 10);
    EXPECT_EQ(RowNames(1).front(), QStringLiteral("Old1"));
    EXPECT_EQ(RowNames(2).back(), QStringLiteral("Low10"));
    EXPECT_EQ(OpenLocks(), 0);
}

TEST_F(ReseedingTest, ClassWithoutDriversIsTold)
{
    AddClass(2);
    TScriptedDialogs Dialogs;
    int Row = 1;
    // The gathering succeeds but brings nobody, since Results is empty. The user is told, yet the
    // return value is 0, as after a completed sort.
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, 2), 0);
    EXPECT_EQ(Errors(Dialogs), QStringList{QStringLiteral("No drivers to replace after sorting ...")});
    EXPECT_EQ(OpenLocks(), 0);
}

TEST_F(ReseedingTest, DeclinedSuperPoleReplacementIsNoSort)
{
    AddClass(3, QLatin1Char('C'));
    RaceData->SuperPole.SetValue(3, true);
    // A driver in the existing Super Pole shows whether the group was touched after the No.
    RaceEntries->Name.SetValue(3, 1, QStringLiteral("Pole"));
    RankedDrivers(24);
    TScriptedDialogs Dialogs;
    // Answering No here ends the whole sort, not just the replacement of this group.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Class already has a Super Pole race setup: Buggy Group Super Pole\r\n"
                                                       "Replace this group and continue sort (otherwise will abort sort)?"));
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 1, nullptr, FinalRound()), 1);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(u'\n').toStdString();
    // The question is the first request of all and no lock follows it, so refusing leaves no lock
    // to take down.
    EXPECT_EQ(Dialogs.Requests().front().Caption, QStringLiteral("Super Pole group exists"));
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 0);
    EXPECT_TRUE(RaceData->SuperPole.GetValue(3));
    EXPECT_EQ(RowNames(3), QStringList{QStringLiteral("Pole")});
    // The ranked drivers never reached the finals: the question comes before any placing.
    EXPECT_TRUE(RowNames(1).isEmpty());
}

TEST_F(ReseedingTest, BeforeASuperPoleItsGroupIsAdded)
{
    // The Super Pole takes six drivers from the third best on; the two best go straight in.
    AddClass(3, QLatin1Char('C'));
    const int Sizes[] = {4, 4, 0, 4, 6, 2};
    for (int Column = 1; Column <= 6; ++Column)
        RaceData->InEachGroupAfterSorting.SetValue(1, Column, Sizes[Column - 1]);
    RankedDrivers(24);
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 1, nullptr, FinalRound()), 0);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    // Row 4 did not exist before; the sort added it behind the three rows of the class.
    ASSERT_EQ(TrimUpper(RaceData->Name.GetValue(4)), QStringLiteral("BUGGY"));
    EXPECT_TRUE(RaceData->SuperPole.GetValue(4));
    EXPECT_EQ(RowNames(4), (QStringList{QStringLiteral("D03"), QStringLiteral("D04"), QStringLiteral("D05"),
                                        QStringLiteral("D06"), QStringLiteral("D07"), QStringLiteral("D08")}));
    // The Super Pole's drivers carry the same mark as those promoted from a lower final.
    EXPECT_EQ(RaceEntries->Promoted.GetValue(4, 1), 1);
    // The three finals hold 4 + 10 + 10 = 24 names, as many as there are drivers. The six in row 4
    // come on top of that, so a name can stand both there and in a final.
    EXPECT_EQ(RowNames(1).size(), 4);
    EXPECT_EQ(RowNames(2).size(), 10);
    EXPECT_EQ(RowNames(3).size(), 10);
}

TEST_F(ReseedingTest, FailedGatheringChangesNothing)
{
    AddClass(2);
    RaceEntries->Name.SetValue(2, 4, QStringLiteral("Kept"));
    GatheringFails = true;
    TScriptedDialogs Dialogs;
    int Row = 1;
    // A failed gathering also returns 0 and shows no error here, so the return value alone does
    // not say that drivers were placed.
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 0);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    // RowNames drops the empty slots, so the one driver entered in slot 4 makes up the whole list.
    EXPECT_EQ(RowNames(2), QStringList{QStringLiteral("Kept")});
    EXPECT_EQ(OpenLocks(), 0);
}

TEST_F(ReseedingTest, BumpUpClassGetsItsExtraRacesWithoutAsking)
{
    AddBumpUpClass(2);
    // Two finals hold 10 + 10 - 2; four hold 10 + 10 + 2 * 8 - 4 = 32.
    RankedDrivers(30);
    // No answers are prepared: this kind of class gets its missing races without a question, and
    // the counts below confirm it.
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 0);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskButtons), 0);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 0);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    // Two rows were added to the two set up, making the four finals that 30 drivers need.
    ASSERT_EQ(TrimUpper(RaceData->Name.GetValue(4)), QStringLiteral("BUGGY"));
    // 8 + 8 + 8 + 6 = 30.
    const std::vector<int> Sizes = {8, 8, 8, 6};  // the lowest final takes the rest
    for (int Row4 = 1; Row4 <= 4; ++Row4)
        EXPECT_EQ(RowNames(Row4).size(), Sizes[size_t(Row4) - 1]) << Row4;
    EXPECT_EQ(RowNames(1).front(), QStringLiteral("D01"));
    EXPECT_EQ(RowNames(4).back(), QStringLiteral("D30"));
}

TEST_F(ReseedingTest, ChristmasTreeDealsTheSemiFinalsAlternately)
{
    // The main final takes the four seeded drivers; the two semi-finals, nothing below them,
    // are filled whole: the odd places to the first, the even places to the second.
    AddClass(3, QLatin1Char('C'));
    // Four seeded drivers leave 20 of the 24, which is what two semi-finals of ten hold.
    RaceData->InEachGroupAfterSorting.SetValue(1, 1, 4);
    RaceData->InEachGroupAfterSorting.SetValue(1, 2, 4);
    RaceData->InEachGroupAfterSorting.SetValue(1, 4, 4);
    RankedDrivers(24);
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 0);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    // Names from First to Last in steps; a step of 2 gives every other place, as the semi-finals
    // are dealt.
    auto Drivers = [](int First, int Last, int Step) {
        QStringList Names;
        for (int i = First; i <= Last; i += Step)
            Names << QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0'));
        return Names;
    };
    EXPECT_EQ(RowNames(1), Drivers(1, 4, 1));
    // D05, D07 and so on to D23, ten names; the even places from D06 to D24 make the other ten.
    EXPECT_EQ(RowNames(2), Drivers(5, 23, 2));
    EXPECT_EQ(RowNames(3), Drivers(6, 24, 2));
}

// A Christmas tree of five finals: two seeded into the main, the two semi-finals keep two places
// each for the quarter-finals below; every final takes 8 after sorting. That makes 30 places for
// 32 drivers, two fewer than the minimum of 3 an extra final would need: the quarter-finals,
// which have cars to spare, take one more each, and nobody is left out.
TEST_F(ReseedingTest, ChristmasTreeWithTooFewPlacesPlacesEveryDriver)
{
    AddClass(5, QLatin1Char('C'));
    RaceData->InEachGroupAfterSorting.SetValue(1, 1, 2);
    RaceData->InEachGroupAfterSorting.SetValue(1, 4, 2);
    LivePreferences->SortMaximumCars = 8;
    LivePreferences->SortMinimumCars = 3;
    RankedDrivers(32);
    // 2 in the main, 8 - 2 = 6 in each semi-final and 8 in each quarter-final: 2 + 12 + 16 = 30.
    // Checking this first shows that the two drivers too many are really there.
    ASSERT_EQ(SortRepFit(1, 5, true), 30);
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 0);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    // Neither discarding drivers nor adding a race may be offered, since the existing races can
    // take the two.
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 0);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskButtons), 0);
    EXPECT_EQ(TrimText(RaceData->Name.GetValue(6)), QString());  // no final added
    std::vector<QStringList> Rows;
    for (int r = 1; r <= 5; ++r)
        Rows.push_back(RowNames(r));
    ExpectEveryDriverOnce(Rows, 32);
    EXPECT_EQ(RowNames(1), (QStringList{QStringLiteral("D01"), QStringLiteral("D02")}));
    // The places above with one more in each quarter-final: 2 + 6 + 6 + 9 + 9 = 32.
    const std::vector<qsizetype> Sizes = {2, 6, 6, 9, 9};
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(RowNames(r).size(), Sizes[size_t(r) - 1]) << r;
    // The quarter-finals are still dealt alternately, down to the last two drivers.
    EXPECT_EQ(RowNames(4).value(8), QStringLiteral("D31"));
    // Index 8 is the ninth car, the extra one. The two last drivers went to different races and
    // not both to one.
    EXPECT_EQ(RowNames(5).value(8), QStringLiteral("D32"));
    EXPECT_EQ(OpenLocks(), 0);
}

// A class switched to Christmas trees with no finals below its main final, or a single one, as a
// club sorts it by results: every driver has his place.
TEST_F(ReseedingTest, ChristmasTreeOfOneOrTwoFinalsPlacesEveryDriver)
{
    struct TCase {
        int Rows;
        int Drivers;
        // Expected number of drivers per row, from the main final down.
        std::vector<qsizetype> Sizes;
    };
    // Nothing seeded straight into the main by the class's settings.
    for (const TCase& Case : {TCase{1, 7, {7}}, TCase{2, 15, {10, 5}}}) {
        SCOPED_TRACE(Case.Rows);
        // All three tables are cleared, since AddClass writes only the rows it is asked for and
        // the rest would stay from the case before.
        RaceData->Clear();
        RaceEntries->Clear();
        OverallRaces->Clear();
        AddClass(Case.Rows, QLatin1Char('C'));
        // With two finals the main is set to take ten, and the other five of the 15 go to the
        // final below.
        if (Case.Rows == 2)
            RaceData->InEachGroupAfterSorting.SetValue(1, 1, 10);
        RankedDrivers(Case.Drivers);
        TScriptedDialogs Dialogs;
        // Any question that comes up is answered with No, so the sizes hold only if every driver
        // finds his place without a Yes.
        Dialogs.SetDefaultAnswer(TDialogAnswer::No());
        int Row = 1;
        EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 0);
        EXPECT_EQ(Errors(Dialogs), QStringList{});
        std::vector<QStringList> Rows;
        for (int r = 1; r <= Case.Rows; ++r) {
            Rows.push_back(RowNames(r));
            EXPECT_EQ(RowNames(r).size(), Case.Sizes[size_t(r) - 1]) << r;
        }
        ExpectEveryDriverOnce(Rows, Case.Drivers);
    }
}

TEST_F(ReseedingTest, GroupsFilledFromTheLastLetterWhenDescending)
{
    AddClass(2);
    // The order of filling is turned round: the best ten go to the last row, D11 to D20 to row 1.
    LivePreferences->CreateGroupsDescending = true;
    RankedDrivers(20);
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 0);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    EXPECT_EQ(RowNames(2).front(), QStringLiteral("D01"));
    EXPECT_EQ(RowNames(1).front(), QStringLiteral("D11"));
}

TEST_F(ReseedingTest, KeptFlagsKeepCarNumbers)
{
    AddClass(1);
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    FillList({{"Ann", {}}, {"Bob", {}}, {"Cy", {}}}, List, Match);
    // Ann and Bob both had car 3 and Cy had car 1, so just one of the first two can keep the
    // number.
    List.DriverData.OldPos.SetValue(1, 1, 3);
    List.DriverData.OldPos.SetValue(2, 1, 3);  // clashes with Ann
    List.DriverData.OldPos.SetValue(3, 1, 1);
    // Only row 1 takes part, and Counts gives it all three drivers.
    Match.Matches.SetValue(1, true);
    Match.Races = 1;
    TResizeInteger Counts(0);
    Counts.SetValue(1, 3);
    TScriptedDialogs Dialogs;
    // Calls the placing step directly, without a ranking, so the order of the list is the one
    // given above.
    EXPECT_TRUE(PutBackDrivers(QLatin1Char(' '), 0, true, 0, List, Match, Counts));
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 3), QStringLiteral("Ann"));
    // Slot 1 is free when Bob's turn comes, but it was Cy's, so Bob gets 2. Filling simply from
    // the front would cost Cy his number.
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 2), QStringLiteral("Bob"));  // lowest slot nobody had
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), QStringLiteral("Cy"));
    EXPECT_EQ(Errors(Dialogs), QStringList{});
}

// A bump-up class: the A final (row 1) runs after the B final (row 2); the B final's drivers
// are handed in as its results, the first Starters of them with laps.
class PromotionTest : public ReseedingTest {
protected:
    // Drivers is the size of the B final. NonStarters lists by number those who get 0 laps in the
    // first final round.
    void SetUpBumpUps(int Drivers, const std::vector<int>& NonStarters)
    {
        AddClass(2, QLatin1Char('P'));
        // RacePointer leads from the running order to the race row: race 1 is the B final in row
        // 2, race 2 the A final in row 1. PromoteDrivers takes the number in the running order,
        // not the row.
        OverallRaces->RacePointer.SetValue(1, int32_t(2));
        OverallRaces->RacePointer.SetValue(2, int32_t(1));
        for (int Race = 1; Race <= 2; ++Race)
            OverallRaces->RoundNo.SetValue(Race, int32_t(FinalRound()));
        // The setting stands on the lower final's row: four of its drivers move up.
        RaceData->InEachGroupAfterSorting.SetValue(2, 1, 4);
        // Six direct entries leave slots 7 to 10 of the ten for those four.
        for (int Slot = 1; Slot <= 6; ++Slot)
            RaceEntries->Name.SetValue(1, Slot, QStringLiteral("Top%1").arg(Slot));
        Results.clear();
        const int Column = FinalRound();
        for (int i = 1; i <= Drivers; ++i) {
            TResult Result{QStringLiteral("B%1").arg(i), {}, i, 2};
            // The heats before the final get the mark for no result, so the ranking rests on the
            // last column alone.
            Result.Columns.resize(size_t(Column), {-1, 999999.0});
            const bool Started = std::find(NonStarters.begin(), NonStarters.end(), i) == NonStarters.end();
            // Starters have 19, 18, 17 laps and so on, which ranks them by number. A non-starter
            // has a time but no laps; the 0 laps mark him.
            Result.Columns.back() = {Started ? 20 - i : 0, 300.0};
            Results.push_back(Result);
        }
    }
};

TEST_F(PromotionTest, PromotedCountLimitedToTheStarters)
{
    SetUpBumpUps(3, {});
    TScriptedDialogs Dialogs;
    // Race 1 is the B final, the one whose drivers move up.
    PromoteDrivers(1);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    // Four places are kept at the end of the A final's ten; three drivers ran the B final.
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 8), QStringLiteral("B1"));
    // Three drivers are fitted to the end of the row: 10 - 3 + 1 = 8 is the first slot used, and
    // slot 7, kept for a fourth, stays empty.
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 9), QStringLiteral("B2"));
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 10), QStringLiteral("B3"));
    EXPECT_EQ(RaceEntries->Promoted.GetValue(1, 9), 1);
    // The grid place is the same as the slot.
    EXPECT_EQ(RaceEntries->Grids2.GetValue(1, 9), 9);
    EXPECT_TRUE(RaceEntries->Name.GetValue(1, 7).isEmpty());
}

TEST_F(PromotionTest, NonStarterCutsThePromotedList)
{
    // The B final ran two legs; B2 missed the first but was second in the second, which ranks
    // first, so he stands second among the four to promote.
    SetUpBumpUps(4, {2});
    // Adds the second leg with 29, 28, 27 and 26 laps. B2's 28 there puts him second, although he
    // has 0 in the first leg.
    for (int i = 1; i <= 4; ++i)
        Results[size_t(i) - 1].Columns.push_back({30 - i, 300.0});
    TScriptedDialogs Dialogs;
    PromoteDrivers(1);
    // One notice tells that a driver who did not start was left out.
    EXPECT_EQ(NoticeNumbers(), std::vector<int>{54});
    // The message's own text says it: nothing is added to it.
    EXPECT_EQ(Notices.front().second, QString());
    // The list ends before B2, so B1 is the only one promoted and gets the last slot, 10.
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 10), QStringLiteral("B1"));
    EXPECT_TRUE(RaceEntries->Name.GetValue(1, 9).isEmpty());
    EXPECT_FALSE(RowNames(1).contains(QStringLiteral("B3")));  // cut, not skipped
    EXPECT_EQ(Errors(Dialogs), QStringList{});
}

TEST_F(PromotionTest, TakenSlotIsNeverOverwrittenAndTopFinalPromotesNobody)
{
    SetUpBumpUps(3, {});
    // Slot 9 is the one B2 would get, between B1 in 8 and B3 in 10.
    RaceEntries->Name.SetValue(1, 9, QStringLiteral("Sitting"));
    TScriptedDialogs Dialogs;
    PromoteDrivers(1);
    // A single error: only B2 meets a taken slot. B3 is still placed after him, so the promotion
    // goes on past the clash.
    EXPECT_EQ(Errors(Dialogs), QStringList{QStringLiteral("Error in promoting driver - Destination position already in use!")});
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 9), QStringLiteral("Sitting"));
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 10), QStringLiteral("B3"));

    const QStringList Before = RowNames(1);
    // Number 2 in the running order is the A final; no race stands above it, so the call changes
    // nothing.
    PromoteDrivers(2);  // the A final itself
    EXPECT_EQ(RowNames(1), Before);
}

TEST_F(PromotionTest, NextMatchingRaceOfABumpUpClass)
{
    SetUpBumpUps(1, {});
    // The result is again a number in the running order: after the B final comes race 2, the A
    // final.
    EXPECT_EQ(GetNextMatchingRace(1, 0), 2);
    // 0 means there is no race to move up to.
    EXPECT_EQ(GetNextMatchingRace(2, 0), 0);
}

// A Christmas-tree class in its first final round: A the main final (row 1), B and C the
// semi-finals, D and E the quarter-finals, run from the lowest up (E, D, C, B, A). Every row
// keeps 4 places for seeded drivers in the main final, promotes 2 from each semi-final, 2 more
// by time, and 3 from each quarter-final.
class ChristmasTreePromotionTest : public ReseedingTest {
protected:
    void SetUp() override
    {
        ReseedingTest::SetUp();
        AddClass(5, QLatin1Char('C'));
        for (int Race = 1; Race <= 5; ++Race) {
            // 6 - Race turns the order round: race 1 is row 5 (E), race 2 row 4 (D) and race 5 the
            // main final in row 1.
            OverallRaces->RacePointer.SetValue(Race, int32_t(6 - Race));
            OverallRaces->RoundNo.SetValue(Race, int32_t(FinalRound()));
        }
        const int Sizes[] = {4, 2, 2, 3};
        for (int Row = 1; Row <= 5; ++Row)
            for (int Column = 1; Column <= 4; ++Column)
                RaceData->InEachGroupAfterSorting.SetValue(Row, Column, Sizes[Column - 1]);
        // The four seeded drivers fill slots 1 to 4, so those who move up start at slot 5 at the
        // earliest.
        for (int Slot = 1; Slot <= 4; ++Slot)
            RaceEntries->Name.SetValue(1, Slot, QStringLiteral("Seed%1").arg(Slot));
    }
    static constexpr int QuarterOdd = 2;   // overall race of row D
    static constexpr int SemiOdd = 4;      // overall race of row B
    // The result of one final: drivers Prefix1.. of race row Row with their laps and times.
    static std::vector<TResult> Final(const QString& Prefix, int Row, const std::vector<std::pair<int, double>>& Runs)
    {
        // Every driver gets a single column and his place in the order given. That order need not
        // be the ranking: a later entry with the same laps and a lower time still comes first.
        std::vector<TResult> Drivers;
        for (size_t i = 0; i < Runs.size(); ++i)
            Drivers.push_back({Prefix + QString::number(i + 1), {Runs[i]}, int(i) + 1, Row});
        return Drivers;
    }
    // Keeps the empty slots in the list, unlike RowNames, so the exact place of each driver is
    // checked.
    QStringList Slots(int Row, int First, int Last) const
    {
        QStringList Names;
        for (int Slot = First; Slot <= Last; ++Slot)
            Names << RaceEntries->Name.GetValue(Row, Slot);
        return Names;
    }
};

TEST_F(ChristmasTreePromotionTest, NextMatchingRaceKeepsToItsSide)
{
    // D is "1/4 Odd", E "1/4 Even"; B "1/2 Odd", C "1/2 Even".
    EXPECT_EQ(GetNextMatchingRace(QuarterOdd, 0), SemiOdd);
    // Race 3 is C, the semi-final of the other side. With 0 it is passed over, although it runs
    // before race 4, because D feeds only B.
    EXPECT_EQ(GetNextMatchingRace(QuarterOdd, 1), 3);
    EXPECT_EQ(GetNextMatchingRace(QuarterOdd, 2), 3);
    EXPECT_EQ(GetNextMatchingRace(1, 0), 3);  // E to C
    EXPECT_EQ(GetNextMatchingRace(SemiOdd, 0), 5);  // the main final takes either side
    EXPECT_EQ(GetNextMatchingRace(SemiOdd, 1), 5);
    // Nothing lies above the main final, whatever the second argument.
    EXPECT_EQ(GetNextMatchingRace(5, 2), 0);
}

TEST_F(ChristmasTreePromotionTest, QuarterFinalsFeedTheirSidesSemiFinals)
{
    // D's result goes in first because the code asks for the given race's side before the other.
    Gatherings.push_back(Final(QStringLiteral("D"), 4, {{12, 300.0}, {12, 301.0}, {11, 300.0}, {10, 300.0}}));
    Gatherings.push_back(Final(QStringLiteral("E"), 5, {{13, 300.0}, {12, 300.0}, {12, 299.0}, {9, 300.0}}));
    TRecordedCalls Recorded;
    TScriptedDialogs Dialogs;
    // D is the last quarter-final to run, so the one call moves up the drivers of both sides.
    PromoteDrivers(QuarterOdd);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    // Each pass gathers its own level: D's, then the one beside it.
    const QList<QStringList> Gathered = Recorded.Arguments(QStringLiteral("GetResults"));
    ASSERT_EQ(Gathered.size(), 2);
    EXPECT_EQ(Gathered[0].mid(1, 2), (QStringList{QStringLiteral("5"), QStringLiteral("3")}));
    EXPECT_EQ(Gathered[1].mid(1, 2), (QStringList{QStringLiteral("5"), QStringLiteral("4")}));
    // The last three places of ten.
    EXPECT_EQ(Slots(2, 8, 10), (QStringList{QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")}));
    // E2 and E3 both have 12 laps, and E3's 299 seconds beat 300, so he takes the better slot.
    EXPECT_EQ(Slots(3, 8, 10), (QStringList{QStringLiteral("E1"), QStringLiteral("E3"), QStringLiteral("E2")}));
    // Three drivers at the end of ten take slots 8, 9 and 10; the row before them stays as it was.
    EXPECT_TRUE(RaceEntries->Name.GetValue(2, 7).isEmpty());
    EXPECT_EQ(RaceEntries->Promoted.GetValue(3, 9), 1);
    EXPECT_EQ(RaceEntries->Grids2.GetValue(3, 9), 9);
    // One notice for each semi-final that received drivers.
    ASSERT_EQ(NoticeNumbers(), (std::vector<int>{55, 55}));
    // What follows the message's own opening: the final and the drivers.
    EXPECT_EQ(Notices[0].second, QStringLiteral("Buggy 1/2 Odd \r\n D1, D2, D3,"));
    EXPECT_TRUE(Notices[1].second.startsWith(QStringLiteral("Buggy 1/2 Even"))) << Notices[1].second.toStdString();
    EXPECT_EQ(OpenLocks(), 0);
}

// The notice as the operator reads it: the message's opening once, then the final and the drivers.
TEST_F(ChristmasTreePromotionTest, ThePromotionNoticeOpensOnce)
{
    // Replaces the recording of notices with the routine that shows them, so that the whole text
    // reaches the scripted dialogs. The old routine comes back at the end of the test.
    const TScopedSeam<TMeetingNoticeRoutine> Shown(MeetingNoticeRoutine, ShowMeetingNoticeAsDialog);
    Gatherings.push_back(Final(QStringLiteral("D"), 4, {{12, 300.0}, {12, 301.0}, {11, 300.0}, {10, 300.0}}));
    // E3 and E4 did not start: E's promotion stops at them.
    Gatherings.push_back(Final(QStringLiteral("E"), 5, {{13, 300.0}, {12, 300.0}, {0, 0.0}, {0, 0.0}}));
    TScriptedDialogs Dialogs;
    PromoteDrivers(QuarterOdd);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    const QString Opening = QStringLiteral("Christmas Tree: the following drivers have been promoted to ");
    const QStringList Texts = Dialogs.Texts();
    // E3 and E4 are both missing from the start, yet the message comes once.
    EXPECT_EQ(Texts.filter(QStringLiteral("DNS driver(s) not promoted")),
              QStringList{QStringLiteral("DNS driver(s) not promoted")});
    const QStringList Promoted = Texts.filter(QStringLiteral("Christmas Tree"));
    ASSERT_EQ(Promoted.size(), 2) << Texts.join(u'|').toStdString();
    // The blank after "Odd" is part of the text: it makes the name as long as "1/2 Even" in the
    // next one.
    EXPECT_EQ(Promoted[0], Opening + QStringLiteral("Buggy 1/2 Odd \r\n D1, D2, D3,"));
    // Two names instead of three, since the third place of E has no starter to fill it.
    EXPECT_EQ(Promoted[1], Opening + QStringLiteral("Buggy 1/2 Even\r\n E1, E2,"));
}

TEST_F(ChristmasTreePromotionTest, SemiFinalistsRankedTogetherBehindTheSeeded)
{
    Gatherings.push_back(Final(QStringLiteral("B"), 2, {{20, 300.0}, {20, 305.0}, {19, 300.0}}));
    Gatherings.push_back(Final(QStringLiteral("C"), 3, {{21, 310.0}, {20, 302.0}, {18, 300.0}}));
    TScriptedDialogs Dialogs;
    // Race 4 is B, the second semi-final to run, so C's result is there as well.
    PromoteDrivers(SemiOdd);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    // The best two of each semi-final are ranked as one group: C1 with 21 laps, then B1, C2 and B2
    // with 20 laps each and 300, 302 and 305 seconds. They follow the seeded in slots 5 to 8.
    EXPECT_EQ(Slots(1, 1, 9), (QStringList{QStringLiteral("Seed1"), QStringLiteral("Seed2"), QStringLiteral("Seed3"),
                                           QStringLiteral("Seed4"), QStringLiteral("C1"), QStringLiteral("B1"),
                                           QStringLiteral("C2"), QStringLiteral("B2"), QString()}));
    EXPECT_EQ(RaceEntries->Promoted.GetValue(1, 5), 1);
    EXPECT_EQ(RaceEntries->Grids2.GetValue(1, 8), 8);
    // Both semi-finals lead to the same final, so there is one notice and not two.
    EXPECT_EQ(NoticeNumbers(), std::vector<int>{55});
}

TEST_F(ChristmasTreePromotionTest, FastestOfTheRestPromotedByTime)
{
    RaceData->InEachGroupAfterSorting.SetValue(2, 3, 2);
    // Places 3 and 4 of each semi-final go forward; of them the best two by laps and time.
    Gatherings.push_back(Final(QStringLiteral("B"), 2, {{20, 300.0}, {20, 305.0}, {19, 400.0}, {18, 300.0}}));
    // Of the thirds and fourths, C3 and B3 lead with 19 laps, C3 in 390 seconds and B3 in 400; B4
    // has 18 laps and C4 17.
    Gatherings.push_back(Final(QStringLiteral("C"), 3, {{21, 310.0}, {20, 302.0}, {19, 390.0}, {17, 300.0}}));
    TRecordedCalls Recorded;
    TScriptedDialogs Dialogs;
    PromoteDriversByTime(SemiOdd);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    // The results were gathered twice, once for each semi-final; the two calls differ in this
    // argument.
    const QList<QStringList> Gathered = Recorded.Arguments(QStringLiteral("GetResults"));
    ASSERT_EQ(Gathered.size(), 2);
    EXPECT_EQ(Gathered[0][2], QStringLiteral("1"));
    EXPECT_EQ(Gathered[1][2], QStringLiteral("2"));
    // After the 4 seeded and 2 + 2 promoted from the semi-finals.
    EXPECT_EQ(Slots(1, 9, 10), (QStringList{QStringLiteral("C3"), QStringLiteral("B3")}));
    EXPECT_EQ(RaceEntries->Promoted.GetValue(1, 10), 1);
    EXPECT_EQ(RaceEntries->Grids2.GetValue(1, 10), 10);
    // Slots 5 to 8 belong to those promoted by place. PromoteDrivers was not called here, so they
    // are empty, yet the drivers promoted by time still start at slot 9.
    EXPECT_TRUE(RaceEntries->Name.GetValue(1, 5).isEmpty());
    EXPECT_EQ(NoticeNumbers(), std::vector<int>{55});
    EXPECT_EQ(OpenLocks(), 0);
}

TEST_F(ChristmasTreePromotionTest, TakenPlaceStopsThePromotionByTime)
{
    RaceData->InEachGroupAfterSorting.SetValue(2, 3, 2);
    // Slot 9 is where C3, the faster of the two, would go.
    RaceEntries->Name.SetValue(1, 9, QStringLiteral("Sitting"));
    Gatherings.push_back(Final(QStringLiteral("B"), 2, {{20, 300.0}, {20, 305.0}, {19, 400.0}, {18, 300.0}}));
    Gatherings.push_back(Final(QStringLiteral("C"), 3, {{21, 310.0}, {20, 302.0}, {19, 390.0}, {17, 300.0}}));
    TScriptedDialogs Dialogs;
    PromoteDriversByTime(SemiOdd);
    EXPECT_EQ(Errors(Dialogs), QStringList{QStringLiteral("Error in promoting driver - Destination position already in use!")});
    // Here the first clash ends the promotion: slot 10 stays empty although it is free, whereas in
    // a bump-up class the next driver is still placed.
    EXPECT_EQ(Slots(1, 9, 10), (QStringList{QStringLiteral("Sitting"), QString()}));
}

// A Christmas-tree class whose Super Pole (row 3) feeds the main final (row 1) behind its 6
// direct qualifiers.
TEST_F(ReseedingTest, SuperPolePromotionMovesTheBestIntoTheMainFinal)
{
    AddClass(3, QLatin1Char('C'));
    RaceData->SuperPole.SetValue(3, true);
    // Read from the Super Pole's own row: 6 direct qualifiers go before its drivers in the main
    // final, and 2 move up.
    RaceData->InEachGroupAfterSorting.SetValue(3, 1, 6);
    RaceData->InEachGroupAfterSorting.SetValue(3, 6, 2);
    // The Super Pole runs first, so the promotion is asked for race 1.
    OverallRaces->RacePointer.SetValue(1, int32_t(3));
    for (int Slot = 1; Slot <= 4; ++Slot)
        RaceEntries->Name.SetValue(3, Slot, QStringLiteral("P%1").arg(Slot));
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Direct"));
    // P3 and P1 both have 5 laps, and P3 was ten seconds faster; P2 with 4 laps and P4 with 3 stay
    // behind.
    Results = {{QStringLiteral("P1"), {{5, 200.0}}, 0, 3},
               {QStringLiteral("P2"), {{4, 200.0}}, 0, 3},
               {QStringLiteral("P3"), {{5, 190.0}}, 0, 3},
               {QStringLiteral("P4"), {{3, 200.0}}, 0, 3}};
    TScriptedDialogs Dialogs;
    PromoteDriversFromSuperPole(1);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    // The first slot after the 6 direct places, 6 + 1. It holds although only one direct qualifier
    // is entered, so slots 2 to 6 stay empty.
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 7), QStringLiteral("P3"));
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 8), QStringLiteral("P1"));
    EXPECT_EQ(RaceEntries->Promoted.GetValue(1, 7), 1);
    EXPECT_EQ(RaceEntries->Grids2.GetValue(1, 8), 8);
    EXPECT_EQ(RowNames(1), (QStringList{QStringLiteral("Direct"), QStringLiteral("P3"), QStringLiteral("P1")}));
    // They race in the final now, no longer in the Super Pole.
    EXPECT_EQ(RowNames(3), (QStringList{QStringLiteral("P2"), QStringLiteral("P4")}));
    EXPECT_EQ(NoticeNumbers(), std::vector<int>{55});
    EXPECT_EQ(OpenLocks(), 0);
}

TEST_F(ReseedingTest, DriversWhoReachedNoFinalAreNotQualified)
{
    AddClass(2);
    RaceData->Name.SetValue(3, QStringLiteral("Truggy"));
    // The capitals here and the blanks around "bob" below differ from the gathered "Ann" and
    // "Bob", and the drivers are still recognised as qualified.
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("ANN"));
    RaceEntries->Name.SetValue(2, 3, QStringLiteral(" bob "));
    // Cy has an entry only in Truggy, so for Buggy he counts as not qualified.
    RaceEntries->Name.SetValue(3, 1, QStringLiteral("Cy"));  // another class
    Results = {{QStringLiteral("Ann"), {}}, {QStringLiteral("Cy"), {}}, {QStringLiteral("Bob"), {}},
               {QStringLiteral("Dee"), {}}, {QStringLiteral("Eve"), {}}};
    TRecordedCalls Recorded;
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    ASSERT_TRUE(GetDNQ(1, Match, List));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("GetResults")).front().mid(0, 2),
              (QStringList{QStringLiteral("1"), QStringLiteral("7")}));
    // Five were gathered and Ann and Bob have a final, which leaves three; both counts must
    // follow.
    EXPECT_EQ(Match.Drivers, 3);
    EXPECT_EQ(List.NoDrivers, 3);
    // Those left close up in their old order. Five rows are read to show that the two at the end
    // were emptied and hold no old names.
    EXPECT_EQ(ListNames(List, 5), (QStringList{QStringLiteral("Cy"), QStringLiteral("Dee"), QStringLiteral("Eve"),
                                               QString(), QString()}));

    // A failed gathering is passed on as false, so the caller can tell it from a class in which
    // everyone qualified.
    GatheringFails = true;
    EXPECT_FALSE(GetDNQ(1, Match, List));
}

} // namespace
