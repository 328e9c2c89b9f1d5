// A Christmas-tree class run as a club runs it, in one session of the main window: heats, the sort
// into the tree, each lower final's best promoted as its results close; then the meeting summed up
// into a point score from the Driver Point Scores window.

#include "FinalsMeetingTest.h"

#include <algorithm>
#include <map>

namespace {

const QString TreeClass = QStringLiteral("Kart");

class ChristmasTreeMeetingTest : public TFinalsMeetingTest {
protected:
    void SetUp() override
    {
        TFinalsMeetingTest::SetUp();
        if (HasFatalFailure())
            return;
        LivePreferences->SortMaximumCars = 8;
        SetUpMeeting();
    }

    // Kart in four heat groups of three, run as a tree of four finals: A the main, B and C the
    // semi-finals, D a quarter-final. Two drivers are seeded straight into the main, each
    // semi-final sends two up, the quarter-final two into its semi-final. One heat round, then
    // the finals from the lowest up. The entries file is written; the first race is next.
    static void SetUpMeeting()
    {
        const int Sizes[] = {2, 2, 0, 2};
        for (int Row = 1; Row <= 4; ++Row) {
            RaceData->Name.SetValue(Row, TreeClass);
            RaceData->Group.SetValue(Row, QChar(u'A' + Row - 1));
            RaceData->Method.SetValue(Row, QChar(RACE_METHOD_CHRISTMAS_TREES));
            RaceData->NumberHeats.SetValue(Row, 1);
            RaceData->NumberFinals.SetValue(Row, 1);
            RaceData->HeatSort.SetValue(Row, true);
            for (int Column = 1; Column <= 4; ++Column)
                RaceData->InEachGroupAfterSorting.SetValue(Row, Column, Sizes[Column - 1]);
            for (int Slot = 1; Slot <= 4; ++Slot)
                RaceEntries->Name.SetValue(Row, Slot, Driver((Row - 1) * 4 + Slot));
        }
        // A class after it, so that the main is not the meeting's last race.
        RaceData->Name.SetValue(5, QStringLiteral("My Second Class"));
        RaceData->Method.SetValue(5, QChar(RACE_METHOD_FINALS));
        RaceData->NumberHeats.SetValue(5, 1);
        RaceData->NumberFinals.SetValue(5, 1);
        RaceEntries->Name.SetValue(5, 1, Driver(41));
        RaceEntries->Name.SetValue(5, 2, Driver(42));
        const int Final = NumberOfHeatRounds + 1;
        SaveWaitingForTheFirstRace(
            {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {4, Final}, {3, Final}, {2, Final}, {1, Final}, {5, Final}});
    }

    // Runs the next race with its drivers finishing in the order of their slots (Backwards: the
    // last slot first), the winner Laps laps; notes every driver's laps.
    void RunNextRaceInSlotOrder(int Laps, bool Backwards = false)
    {
        const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
        QStringList Order = EnteredNames(Row);
        if (Backwards)
            std::reverse(Order.begin(), Order.end());
        for (int i = 0; i < Order.size(); ++i)
            LapsDriven[Order[i].toStdString()] += Laps - i;
        RunNextRace(Order, Laps);
    }

    std::map<std::string, int> LapsDriven;
};

// The main final (7 laps for its winner) awards the class's points: with "Total Laps in Meeting"
// each driver who raced it, seeded or promoted, has his laps of the whole meeting; the drivers of
// the lower finals, whose finals ran longer, have no line at all.
TEST_F(ChristmasTreeMeetingTest, OnlyTheMainsDriversScoreTheirLapsOfTheMeeting)
{
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    for (int Heat = 1; Heat <= 5; ++Heat)
        RunNextRaceInSlotOrder(10 + Heat);
    // The best two of the heats straight into the main, the rest dealt to the lower finals.
    ASSERT_EQ(Entered(1), Drivers({13, 9}));
    ASSERT_EQ(Entered(4), Drivers({8, 4}));
    // The finals finish the last slot first, so that those promoted are told by their results,
    // not by where they stand: the drivers promoted from D win B and go on up into the main.
    RunNextRaceInSlotOrder(20, true);  // D: 4 and 8 up into B
    ASSERT_EQ(Entered(2), Drivers({14, 10, 1, 11, 2, 12, 4, 8}));
    RunNextRaceInSlotOrder(18, true);  // C: 3 and 7 up into the main
    RunNextRaceInSlotOrder(16, true);  // B: 8 and 4 up into the main
    ASSERT_EQ(Entered(1), Drivers({13, 9, 3, 7, 8, 4}));
    RunNextRaceInSlotOrder(7);  // the main
    ASSERT_EQ(OverallRaces->RacePointer.GetValue(OverallRaceNumber), 5);
    for (const TDialogRequest& Request : Dialogs.Requests())
        EXPECT_NE(Request.Kind, TDialogKind::Error) << Request.Text.toStdString();

    UpdateNewPointScore(QStringLiteral("Total Laps in Meeting"), Dialogs);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(u'|').toStdString();
    std::map<std::string, int> Expected;
    for (const QString& Name : EnteredNames(1))
        Expected[Name.toStdString()] = LapsDriven[Name.toStdString()];
    EXPECT_EQ(PointScoreTotals(TreeClass), Expected);
}

}  // namespace
