/*
 * Checks the commands that put controlled practices in front of a meeting's races and add cars to
 * a running practice. The tests build rows with Group, write the run order as "row.heat" pairs,
 * call one command and read the result back from the global tables. Rows count from 1, so a
 * practice inserted at the top renumbers each race below it, and the run order has to be
 * renumbered with it.
 */
#include "setup/PracticeSetup.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvMessageTable.h"
#include "model/RaceClassTable.h"

#include <QRegularExpression>
#include "setup/RaceRows.h"

#include "HeatsTest.h"

#include <gtest/gtest.h>

namespace {

class PracticeSetupTest : public THeatsTest {};

TEST_F(PracticeSetupTest, AllPracticePutsAPracticeBeforeTheRacesForEachRace)
{
    Group(1, "A", ' ', {"a1"});
    Group(2, "B", 'A', {"b1"});
    Group(3, "C", ' ', {"c1"});
    SetOrderText("1.1 2.1 3.1");

    EXPECT_TRUE(AllPractice());

    EXPECT_EQ(RowsText(), QStringList({"Controlled Practice for: A", "Controlled Practice for: B A",
                                       "Controlled Practice for: C", "A", "B A", "C"}));
    // The practices take rows 1 to 3 and push the races to 4 to 6, so practice n holds race n + 3
    // alone: practice 2 has just row 5 flagged.
    for (int Practice = 1; Practice <= 3; ++Practice) {
        EXPECT_TRUE(RaceData->ControlPractice.GetValue(Practice));
        EXPECT_EQ(RaceData->NumberFinals.GetValue(Practice), 0);
        // The letter of "B A" goes into the practice's name; its own group stays blank.
        EXPECT_EQ(RaceData->Group.GetValue(Practice), QLatin1Char(' '));
        for (int Row = 1; Row <= 6; ++Row)
            EXPECT_EQ(RaceData->RacesInControlPractice.GetValue(Practice, Row), Row == Practice + 3) << Practice << "," << Row;
    }
    for (int Race = 4; Race <= 6; ++Race)
        EXPECT_FALSE(RaceData->ControlPractice.GetValue(Race));
    EXPECT_EQ(DriversOf(4), QStringList({"a1"}));
    EXPECT_EQ(DriversOf(6), QStringList({"c1"}));
    // The races run in their old order, each still naming its race; each practice has its session.
    QStringList Races;
    QStringList Practices;
    for (const QString& Run : OrderText().split(' '))
        (Run.section('.', 0, 0).toInt() > 3 ? Races : Practices) << Run;
    EXPECT_EQ(Races, QStringList({"4.1", "5.1", "6.1"}));
    // Sorting makes the check independent of where in the order the sessions were placed.
    Practices.sort();
    EXPECT_EQ(Practices, QStringList({"1.1", "2.1", "3.1"}));
    EXPECT_EQ(ScreenRaceNumber, 1);
}

TEST_F(PracticeSetupTest, NewPracticeTwiceGivesTwoAtTheTopTheNewerFirst)
{
    Group(1, "Stock", ' ', {"a1"});
    RaceData->NumberHeats.SetValue(1, 3);
    SetOrderText("1.1 1.2 1.3");

    // The clock is fixed because the name carries the time of creation, to the second and with
    // leading zeros.
    SetClockForTest(QDateTime(Now.date(), QTime(9, 5, 7)));
    EXPECT_EQ(NewPractice(), 1);
    SetClockForTest(QDateTime(Now.date(), QTime(14, 0, 59)));
    // The answer is the row of the new practice. It is 1 again because the first practice moves
    // down to row 2 and Stock to row 3.
    EXPECT_EQ(NewPractice(), 1);

    EXPECT_EQ(RowsText(), QStringList({"Controlled Practice created 14:00:59", "Controlled Practice created 09:05:07", "Stock"}));
    EXPECT_TRUE(RaceData->ControlPractice.GetValue(1));
    EXPECT_TRUE(RaceData->ControlPractice.GetValue(2));
    EXPECT_EQ(RaceData->RaceDirector.GetValue(1), "Do not call for race director");
    EXPECT_EQ(ScreenRaceNumber, 1);
    // Made in front of a class with 3 heats, a practice has 3 sessions; Stock's runs moved with it.
    QStringList Runs = OrderText().split(' ');
    EXPECT_EQ(Runs.filter(QRegularExpression("^1\\.")).size(), 3);
    EXPECT_EQ(Runs.filter(QRegularExpression("^3\\.")), QStringList({"3.1", "3.2", "3.3"}));
}

TEST_F(PracticeSetupTest, EnduroMeetingsAndEmptyMeetingsAreRefused)
{
    // No row has been set up yet, which is the empty meeting.
    EXPECT_FALSE(AllPractice());
    EXPECT_EQ(DialogTexts(TDialogKind::Error), QStringList({"This command requires at least one race to be setup"}));

    Group(1, "Team", ' ', {"a1"});
    RaceData->Method.SetValue(1, QChar(RACE_METHOD_ENDURO));
    // A refusal answers 0, which can't be mistaken for a row because rows start at 1.
    EXPECT_EQ(NewPractice(), 0);
    EXPECT_FALSE(AllPractice());
    EXPECT_EQ(RowsText(), QStringList({"Team"}));
    EXPECT_EQ(Dialogs.Texts().filter(DialogMessages[66]).size(), 2);
}

TEST_F(PracticeSetupTest, PageFaceFollowsThePracticeFlag)
{
    Group(1, "Stock", ' ', {});
    Group(2, "Practice", ' ', {});
    // Setting the flag by hand is enough to swap all three parts of the page.
    RaceData->ControlPractice.SetValue(2, true);
    const TPracticePageFace Race = PracticePageFace(1);
    EXPECT_TRUE(Race.ClassGroupBox);
    EXPECT_TRUE(Race.GroupControls);
    EXPECT_FALSE(Race.ControlledPracticeGroupBox);
    const TPracticePageFace Practice = PracticePageFace(2);
    EXPECT_FALSE(Practice.ClassGroupBox);
    EXPECT_FALSE(Practice.GroupControls);
    EXPECT_TRUE(Practice.ControlledPracticeGroupBox);
    // An Enduro race is a third face: it loses the class box like a practice but keeps the group
    // controls.
    RaceData->Method.SetValue(1, QChar(RACE_METHOD_ENDURO));
    EXPECT_FALSE(PracticePageFace(1).ClassGroupBox);
    EXPECT_TRUE(PracticePageFace(1).GroupControls);
}

TEST_F(PracticeSetupTest, AddToPracticeTakesTheFirstFreeCar)
{
    Group(1, "Stock", ' ', {"Ann"});
    RaceEntries->AMBrc.SetValue(1, 1, 4711);
    RaceEntries->Frequencies.SetValue(1, 1, 2, "27.145");
    RaceEntries->FreqUsed.SetValue(1, 1, 2);
    TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers.front();
    // Cars 1 to 5 are taken, so the first free one is 6.
    for (int Car = 1; Car <= 5; ++Car)
        Cars.Name.SetValue(Car, QStringLiteral("Car %1").arg(Car));
    TRecordedCalls Recorded;

    // Without a running practice the call answers 0 and must leave car 6 empty.
    RaceRunningState = RUNNING_NOTHING;
    EXPECT_EQ(AddToPractice(1, 1), 0);
    EXPECT_EQ(Cars.Name.GetValue(6), "");

    RaceRunningState = RUNNING_OPEN_PRACTICE;
    EXPECT_EQ(AddToPractice(1, 1), 6);
    EXPECT_EQ(Cars.Name.GetValue(6), "Ann");
    EXPECT_EQ(Cars.AMBrc.GetValue(6), 4711);
    // The entry's frequency was stored under 2 and is read from the car under 1, while the car's
    // FreqUsed is still 2.
    EXPECT_EQ(Cars.Frequencies.GetValue(6, 1), "27.145");
    EXPECT_EQ(Cars.FreqUsed.GetValue(6), 2);
    EXPECT_EQ(Cars.CarWithDriver.GetValue(6), QLatin1Char('T'));
    // The same driver again is a second car.
    EXPECT_EQ(AddToPractice(1, 1), 7);
    EXPECT_EQ(Recorded.Arguments("ShowAddedPracticeCar"), QList<QStringList>({{"6"}, {"7"}}));
    // The running state is global and would carry over into later tests.
    RaceRunningState = RUNNING_NOTHING;
}

} // namespace
