/*
 * Checks how the drivers of one class are shared out again over its groups: at random, by skill,
 * by number, by practice times or by sizes the operator enters. The tests fill race rows, call
 * ArrangeDrivers with a row of the class and a method letter, and then read the rows back to
 * compare group sizes, driver order and the race order text. Dialog answers, size requests and
 * practice files are supplied in advance, because the call asks for them while it runs. The result
 * tells whether the arrangement went through; where it is false, the tests that look at the groups
 * expect them unchanged.
 */
#include "setup/ArrangeDrivers.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvMessageTable.h"
#include "model/WorkingTables.h"
#include "setup/RaceRows.h"

#include "HeatsTest.h"

#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ArrangeDriversTest : public THeatsTest {
protected:
    void SetUp() override
    {
        THeatsTest::SetUp();
        // Eight cars are the starting point. The flags limit the group size along with
        // MaximumCarsInRace, so several tests set both.
        CarFlags(8);
    }

    // Class "Stock" over groups A, B, C, ... holding Counts drivers each, named D1, D2, ...
    static void Class(const QList<int>& Counts)
    {
        // The numbering runs on across the groups: {3, 3, 2, 2} gives D1 to D3, D4 to D6, D7 and
        // D8, then D9 and D10. Each name is therefore used once, and a lost or doubled driver
        // shows up.
        int Next = 0;
        for (int k = 0; k < Counts.size(); ++k) {
            QStringList Names;
            for (int n = 0; n < Counts[k]; ++n)
                Names << QStringLiteral("D%1").arg(++Next);
            Group(k + 1, QStringLiteral("Stock"), QChar(u'A' + k), Names);
        }
    }

    // Covers all race rows and not just one class, so comparing whole lists also shows a group
    // added or removed.
    static QList<int> Sizes()
    {
        QList<int> Counts;
        for (int Row = 1; Row <= RaceRowCount(); ++Row)
            Counts << int(DriversOf(Row).size());
        return Counts;
    }

    static QStringList AllDrivers()
    {
        QStringList Names;
        for (int Row = 1; Row <= RaceRowCount(); ++Row)
            Names << DriversOf(Row);
        // Sorted so that only who is present counts, not where. Doubled names stay in the list and
        // make the comparison fail.
        Names.sort();
        return Names;
    }
};

TEST_F(ArrangeDriversTest, EvenSizesRoundHalvesUp)
{
    struct TCase {
        int Drivers;
        int Races;
        QList<int> Sizes;
    };
    // The expected sizes fit dividing what is left by the groups left, with halves going up. For
    // 17 over 3: 17/3 gives 6, 11/2 = 5.5 gives 6, and 5 remain. For 10 over 3: 3, then 7/2 = 3.5
    // gives 4, then 3.
    const TCase Cases[] = {{9, 3, {3, 3, 3}}, {10, 3, {3, 4, 3}}, {17, 3, {6, 6, 5}}, {5, 2, {3, 2}}, {1, 1, {1}}};
    for (const TCase& Case : Cases)
        EXPECT_EQ(EvenGroupSizes(Case.Drivers, Case.Races), Case.Sizes) << Case.Drivers << " over " << Case.Races;
}

TEST_F(ArrangeDriversTest, RandomSortSharesTheClassEvenlyAndPlacesEveryoneOnce)
{
    struct TCase {
        QList<int> Before;
        QList<int> After;
    };
    const TCase Cases[] = {{{4, 3, 2}, {3, 3, 3}}, {{5, 4, 1}, {3, 4, 3}}};
    for (const TCase& Case : Cases) {
        // Both tables are emptied for each case, or groups and drivers of the case before would be
        // counted as well.
        RaceData->Clear();
        RaceEntries->Clear();
        Class(Case.Before);
        const QStringList Before = AllDrivers();
        SetClockForTest(Now.addMSecs(417));
        EXPECT_TRUE(ArrangeDrivers(1, QLatin1Char(ArrangeRandomly), 1, 0, false));
        EXPECT_EQ(Sizes(), Case.After);
        EXPECT_EQ(AllDrivers(), Before);
    }
}

TEST_F(ArrangeDriversTest, RandomSortOfThreeHundredDriversEndsWithEachPlacedOnce)
{
    LivePreferences->MaximumCarsInRace = 20;
    CarFlags(20);
    QList<int> Counts;
    // Fifteen groups of 20 make 300 drivers and fill each group to its limit, so the even share is
    // again 20 and there is no spare slot.
    for (int k = 0; k < 15; ++k)
        Counts << 20;
    Class(Counts);
    const QStringList Before = AllDrivers();
    ASSERT_EQ(Before.size(), 300);
    SetClockForTest(Now.addMSecs(123));

    EXPECT_TRUE(ArrangeDrivers(1, QLatin1Char(ArrangeRandomly), 1, 0, false));

    EXPECT_EQ(AllDrivers(), Before);
    EXPECT_EQ(Sizes(), Counts);
    EXPECT_NE(DriversOf(1), QStringList(Before.mid(0, 20)));
}

TEST_F(ArrangeDriversTest, SkillSortFollowsTheOrderCode)
{
    struct TCase {
        int OrderCode;
        QStringList GroupA, GroupB;
        QStringList AfterA, AfterB;
    };
    // In case 11 the drivers are gathered as b1, b2, a1, a2 and sorted to a2, b1, a1, b2; filling
    // group B first leaves a1 and b2 for A. In case 22 the sorted order is b1, a3, a1, a2, and the
    // sizes 3 and 1 become 1 and 3. In case 21 b2 leads, and the three with skill 5 follow as
    // gathered.
    const TCase Cases[] = {
        // 11: gathered from the last group, highest skill first, written from the last group.
        {11, {"a1:5", "a2:9"}, {"b1:7", "b2:1"}, {"a1", "b2"}, {"a2", "b1"}},
        // 22: gathered from the first group, lowest skill first, the group sizes reversed.
        {22, {"a1:5", "a2:9", "a3:3"}, {"b1:1"}, {"b1"}, {"a3", "a1", "a2"}},
        // Equal skills keep the order they were gathered in.
        {21, {"a1:5", "a2:5"}, {"b1:5", "b2:8"}, {"b2", "a1"}, {"a2", "b1"}},
    };
    for (const TCase& Case : Cases) {
        RaceData->Clear();
        RaceEntries->Clear();
        Group(1, "Stock", 'A', Case.GroupA);
        Group(2, "Stock", 'B', Case.GroupB);
        EXPECT_TRUE(ArrangeDrivers(1, QLatin1Char(ArrangeBySkill), 0, Case.OrderCode, false));
        EXPECT_EQ(DriversOf(1), Case.AfterA) << Case.OrderCode;
        EXPECT_EQ(DriversOf(2), Case.AfterB) << Case.OrderCode;
    }
}

TEST_F(ArrangeDriversTest, ID1AndID3SortByTheirNumbers)
{
    Group(1, "Stock", 'A', {"a1", "a2", "a3"});
    Group(2, "Stock", 'B', {"b1"});
    const int ID1[] = {30, 10, 40, 20};
    const int ID3[] = {2, 4, 1, 3};
    // The pairs are race row and slot, in the order of the two number lists: a1 gets 30 and 2, a2
    // 10 and 4, a3 40 and 1, b1 20 and 3.
    const std::pair<int, int> Slots[] = {{1, 1}, {1, 2}, {1, 3}, {2, 1}};
    int k = 0;
    for (auto [Row, Slot] : Slots) {
        RaceEntries->ID1.SetValue(Row, Slot, ID1[k]);
        RaceEntries->ID3.SetValue(Row, Slot, ID3[k++]);
    }

    EXPECT_TRUE(ArrangeDrivers(1, QLatin1Char(ArrangeByID1), 0, 0, false));
    // Even sizes, lowest number first.
    EXPECT_EQ(DriversOf(1), QStringList({"a2", "b1"}));
    EXPECT_EQ(DriversOf(2), QStringList({"a1", "a3"}));

    // ID#3, large numbers best, best into the top group.
    EXPECT_TRUE(ArrangeDrivers(1, QLatin1Char(ArrangeByID3), 0, 21, false));
    EXPECT_EQ(DriversOf(1), QStringList({"a2", "b1"}));
    EXPECT_EQ(DriversOf(2), QStringList({"a1", "a3"}));
}

TEST_F(ArrangeDriversTest, SpreadProposesEachGroupsShareAndTakesTheAnswers)
{
    Class({3, 3, 2, 2});
    // One answer is used for each group asked about. They equal the proposals: 10/4 = 2.5 is
    // offered as 2, 8/3 as 3, 5/2 = 2.5 as 2, and the last group gets the 3 left. A half goes down
    // here, unlike in EvenGroupSizes.
    Services.RequestAnswers = {2, 3, 2, 3};

    EXPECT_TRUE(ArrangeDrivers(1, QLatin1Char(ArrangeSpread), 1, 0, false));

    EXPECT_EQ(Services.RequestOffered, QList<int>({2, 3, 2, 3}));
    EXPECT_EQ(Services.RequestPrompts.first(), "Drivers in group A:(# remaining to be spread=10)");
    EXPECT_EQ(Sizes(), QList<int>({2, 3, 2, 3}));
    // The list keeps its order.
    EXPECT_EQ(DriversOf(1), QStringList({"D1", "D2"}));
    EXPECT_EQ(DriversOf(4), QStringList({"D8", "D9", "D10"}));
}

TEST_F(ArrangeDriversTest, SpreadRefusesASizeThatCannotBeMetAndAsksAgain)
{
    Class({3, 3, 2, 2});
    // 9 is above the cars; 0 leaves more than the three other groups hold.
    LivePreferences->MaximumCarsInRace = 3;
    CarFlags(3);
    // With 3 cars at most, 9 is too many, and 0 would leave 10 drivers for three groups that hold
    // 9. Both are refused and group A is asked again, so four groups take six prompts.
    Services.RequestAnswers = {9, 0, 2, 3, 2, 3};

    EXPECT_TRUE(ArrangeDrivers(1, QLatin1Char(ArrangeSpread), 1, 0, false));

    EXPECT_EQ(DialogTexts(TDialogKind::Error),
              QStringList({"Unable to spread drivers with entered value", "Unable to spread drivers with entered value"}));
    EXPECT_EQ(Services.RequestPrompts.size(), 6);
    EXPECT_EQ(Sizes(), QList<int>({2, 3, 2, 3}));
}

TEST_F(ArrangeDriversTest, SpreadCancelledWritesNothingBack)
{
    Class({4, 1});
    // An empty list stands for the operator cancelling the first request.
    Services.RequestAnswers = {};

    EXPECT_FALSE(ArrangeDrivers(1, QLatin1Char(ArrangeSpread), 1, 0, false));

    EXPECT_EQ(Sizes(), QList<int>({4, 1}));
}

TEST_F(ArrangeDriversTest, SpreadWithMinimumRacesDeletesTheGroupsLeftEmpty)
{
    Class({2, 2, 2});
    LivePreferences->MaximumCarsInRace = 4;
    CarFlags(4);

    // Six drivers at four to a race need two races, so they are shared as 3 and 3 and group C,
    // left without drivers, is removed.
    EXPECT_TRUE(ArrangeDrivers(1, QLatin1Char(ArrangeSpread), ArrangeMinimumRaces, 0, true));

    EXPECT_EQ(RowsText(), QStringList({"Stock A", "Stock B"}));
    EXPECT_EQ(Sizes(), QList<int>({3, 3}));
}

TEST_F(ArrangeDriversTest, TooFewGroupsAsksForMoreAndYesAddsThem)
{
    LivePreferences->MaximumCarsInRace = 10;
    // The lower limit counts: two groups of 8 hold only 16 of the 17 drivers, although a maximum
    // of 10 alone would have been enough. One more race is needed, and it is also added to the
    // order text as 3.1.
    CarFlags(8);
    Class({9, 8});
    SetOrderText("1.1 2.1");
    Dialogs.Answer(TDialogAnswer::Yes(), "Insufficient races to fit drivers! - 1 Race(s) need to be created");

    EXPECT_TRUE(ArrangeDrivers(1, QLatin1Char(ArrangeRandomly), 1, 0, false));

    EXPECT_EQ(RowsText(), QStringList({"Stock A", "Stock B", "Stock C"}));
    EXPECT_EQ(Sizes(), QList<int>({6, 6, 5}));
    EXPECT_EQ(AllDrivers().size(), 17);
    EXPECT_EQ(OrderText(), "1.1 2.1 3.1");
}

TEST_F(ArrangeDriversTest, TooFewGroupsAnsweredNoLeavesTheClass)
{
    CarFlags(8);
    LivePreferences->MaximumCarsInRace = 10;
    Class({9, 8});
    Dialogs.Answer(TDialogAnswer::No(), "Insufficient races");

    // Declining the extra race ends the call before anything is moved, so the 9 and 8 drivers stay
    // where they were.
    EXPECT_FALSE(ArrangeDrivers(1, QLatin1Char(ArrangeRandomly), 1, 0, false));

    EXPECT_EQ(RowsText(), QStringList({"Stock A", "Stock B"}));
    EXPECT_EQ(Sizes(), QList<int>({9, 8}));
}

TEST_F(ArrangeDriversTest, NoCarFlagIsRefusedWithItsMessage)
{
    CarFlags(0);
    Class({2, 2});

    // With no car flag set there is nothing to place drivers on, so the call stops with its
    // message and the groups stay as they are.
    EXPECT_FALSE(ArrangeDrivers(1, QLatin1Char(ArrangeRandomly), 1, 0, false));

    EXPECT_TRUE(Dialogs.Texts().contains(DialogMessages[65]));
    EXPECT_EQ(Sizes(), QList<int>({2, 2}));
}

TEST_F(ArrangeDriversTest, ClassWithoutDriversIsRefusedUnlessQuiet)
{
    Group(1, "Stock", 'A', {});
    // The driver in Buggy does not count, because only the class of the given row is looked at.
    Group(2, "Buggy", 'A', {"b1"});

    EXPECT_FALSE(ArrangeDrivers(1, QLatin1Char(ArrangeRandomly), 1, 0, false));
    EXPECT_EQ(DialogTexts(TDialogKind::Error).size(), 1);
    EXPECT_TRUE(DialogTexts(TDialogKind::Error).first().contains("at least one driver to exist in this class"));

    // The quiet call is refused as well, but the count stays at the one error from the first call.
    EXPECT_FALSE(ArrangeDrivers(1, QLatin1Char(ArrangeRandomly), 1, 0, true));
    EXPECT_EQ(DialogTexts(TDialogKind::Error).size(), 1);
}

TEST_F(ArrangeDriversTest, PromotedDriversAreArrangedToo)
{
    Group(1, "Stock", 'A', {"a1", "a2"});
    Group(2, "Stock", 'B', {});
    // Both drivers of group A are marked as promoted, and they must still be shared out, one to
    // each group.
    RaceEntries->Promoted.SetValue(1, 1, 1);
    RaceEntries->Promoted.SetValue(1, 2, 1);

    EXPECT_TRUE(ArrangeDrivers(1, QLatin1Char(ArrangeRandomly), 1, 0, false));

    EXPECT_EQ(Sizes(), QList<int>({1, 1}));
}

TEST_F(ArrangeDriversTest, ExtraRaceOptionAddsAGroupFirst)
{
    Class({2, 2});
    SetOrderText("1.1 2.1");

    EXPECT_TRUE(ArrangeDrivers(1, QLatin1Char(ArrangeRandomly), ArrangeExtraRace, 0, false));

    EXPECT_EQ(RowsText(), QStringList({"Stock A", "Stock B", "Stock C"}));
    // The sizes are worked out after the third group exists: 4/3 gives 1, 3/2 = 1.5 gives 2, and 1
    // remains.
    EXPECT_EQ(Sizes(), QList<int>({1, 2, 1}));
    EXPECT_EQ(OrderText(), "1.1 2.1 3.1");
}

// Closes the practice order dialog once it shows, keeping its rows.
class TPracticeOrderReader : public QObject {
public:
    QStringList Rows;
    // Has to be called before ArrangeDrivers, which does not return while the dialog is open. The
    // timer fires from the dialog's own event loop, and it ends with this object because the
    // object is its context.
    void Start()
    {
        QTimer::singleShot(0, this, [this]() { Look(); });
    }

private:
    void Look()
    {
        for (QWidget* Window : QApplication::topLevelWidgets()) {
            auto* Dialog = qobject_cast<TCustomDialogForm*>(Window);
            auto* Grid = Dialog != nullptr ? Dialog->findChild<QTableWidget*>("PracticeOrderGrid") : nullptr;
            // Passes over other windows and a dialog that is built but not yet on screen, whose
            // grid might not be filled.
            if (Grid == nullptr || !Dialog->isVisible())
                continue;
            for (int Row = 0; Row < Grid->rowCount(); ++Row)
                Rows << Grid->item(Row, 0)->text() + "|" + Grid->item(Row, 1)->text();
            // Closes the dialog as if OK had been pressed, which lets ArrangeDrivers go on with
            // the order shown.
            Dialog->SetModalResult(mrOk);
            return;
        }
        // Nothing found yet, so it looks again shortly. This repeats until the dialog appears or
        // the reader is destroyed.
        QTimer::singleShot(10, this, [this]() { Look(); });
    }
};

TEST_F(ArrangeDriversTest, PracticeResultsSortByBestTimeAndOtherClassesHaveNoLapTimes)
{
    Group(1, "Stock", 'A', {"Ann", "Bob"});
    Group(2, "Stock", 'B', {"Cat", "Dan"});
    Services.PracticeFiles = {"Practice Session01.dat"};
    Services.PracticeLoader = [](TResizeRunRace& Race, const QString&) {
        TResizeRunRaceDriver& Cars = *Race.Drivers.front();
        const struct {
            const char* Name;
            const char* Club;
            int Best;
        } Cars_[] = {{"ann ", "stock", 65000}, {"Bob", "Buggy", 30000}, {"Cat", "Stock", 61500}, {"Dan", "Stock", 70250}};
        int Car = 0;
        for (const auto& Car_ : Cars_) {
            ++Car;
            Cars.Name.SetValue(Car, Car_.Name);
            Cars.Club.SetValue(Car, Car_.Club);
            Cars.BestLapsConsecutive.SetValue(Car, Car_.Best);
            // Both kinds of best time differ by the same 1000 for each car, so the order is the
            // same whichever one is used.
            Cars.BestLapsNonConsecutive.SetValue(Car, Car_.Best - 1000);
        }
    };
    TPracticeOrderReader Reader;
    Reader.Start();

    EXPECT_TRUE(ArrangeDrivers(1, QLatin1Char(ArrangeByPractice), 0, 0, false));

    EXPECT_EQ(Services.LoadedPaths, QStringList({SaveDirectory + "/Practice Sessions/Practice Session01.dat"}));
    ASSERT_EQ(Reader.Rows.size(), 4);
    EXPECT_TRUE(Reader.Rows[0].startsWith("Cat|"));
    EXPECT_TRUE(Reader.Rows[1].startsWith("Ann|"));
    EXPECT_TRUE(Reader.Rows[2].startsWith("Dan|"));
    EXPECT_EQ(Reader.Rows[3], "Bob|no lap times");
    // The two groups are joined, so this checks the order over the class and not where it is
    // divided.
    EXPECT_EQ(DriversOf(1) + DriversOf(2), QStringList({"Cat", "Ann", "Dan", "Bob"}));
}

TEST_F(ArrangeDriversTest, PracticeWithoutAChosenSessionChangesNothing)
{
    Group(1, "Stock", 'A', {"Ann", "Bob"});
    Group(2, "Stock", 'B', {"Cat"});
    Services.PracticeFiles = {};

    // Choosing no session still counts as success, unlike cancelling a spread. Nothing is loaded
    // and no reader is started, since no order dialog is expected.
    EXPECT_TRUE(ArrangeDrivers(1, QLatin1Char(ArrangeByPractice), 0, 0, false));

    EXPECT_TRUE(Services.LoadedPaths.isEmpty());
    EXPECT_EQ(DriversOf(1), QStringList({"Ann", "Bob"}));
}

TEST_F(ArrangeDriversTest, ControlledPracticeReadsTheLastSavedSession)
{
    Group(1, "Stock", 'A', {"Ann", "Bob"});
    // The session file is found from this number, written with two digits, so 3 becomes 03 and the
    // operator is not asked to choose a file.
    PracticeSaveNumber = 3;
    TPracticeOrderReader Reader;
    Reader.Start();

    EXPECT_TRUE(ArrangeDrivers(1, QLatin1Char(ArrangeByControlledPractice), 0, 0, false));

    EXPECT_EQ(Services.LoadedPaths,
              QStringList({SaveDirectory + "/Practice Sessions/" + PracticeSessionsMain + "03" + PracticeSessionsExt}));
    // No practice times are supplied here, so both drivers are listed without lap times and keep
    // the order they had.
    EXPECT_EQ(Reader.Rows, QStringList({"Ann|no lap times", "Bob|no lap times"}));
}

} // namespace
