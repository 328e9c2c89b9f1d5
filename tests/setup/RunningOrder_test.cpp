/*
 * Checks the routines that build, trim, query and verify the running order, without opening a
 * screen. Orders are written as short texts such as "1.1 2.1", race row and round, so a test fills
 * the race rows, stores an order with SetOrderText, calls a routine and reads the result back with
 * OrderText. Much of the checking concerns OverallRaceNumber, the position of the next race
 * counted from 1: some routines keep it on its race as entries come and go, others leave it alone.
 * The last tests look at the error dialogs in which findings are reported.
 */
#include "setup/RunningOrder.h"

#include "kit/tvMessageTable.h"
#include "model/GlobalData.h"

#include "SetupTest.h"

#include <gtest/gtest.h>

namespace {

// Round numbers of the final legs: the first leg comes after the last heat round.
int Leg(int Number) { return NumberOfHeatRounds + Number; }
// Heats and legs share one numbering, so leg 1 of row 2 is row 2 with round NumberOfHeatRounds +
// 1.
QString RunningOrderLegText(int Row, int Number) { return QStringLiteral("%1.%2").arg(Row).arg(Leg(Number)); }

class RunningOrderTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        // A fixed starting point for the group order. Tests that need another order set it after
        // this.
        LivePreferences->CreateGroupsDescending = false;
        LivePreferences->GroupOrderForFinals = QLatin1Char('N');
    }

    // Counts by number only, as a notice is a pair of number and text. The tests below use it for
    // 18, the notice about a changed next race.
    int NoticesOf(int Number) const
    {
        int Count = 0;
        for (const auto& Notice : Notices)
            Count += Notice.first == Number ? 1 : 0;
        return Count;
    }
};

TEST_F(RunningOrderTest, InsertedRunsGoWhereTheGroupOrderPutsThem)
{
    // Before and After are orders as text; Pointer and PointerAfter are OverallRaceNumber around
    // the call.
    struct TCase {
        const char* Why;
        bool Descending;
        const char* Before;
        // Heats becomes the number of heats of row Race. Rounds below FirstRound are left out, so
        // two heats from round 2 add a single run.
        int Race, Heats, FirstRound;
        // Also decides what happens to the pointer: a run inserted at position 2 with the pointer
        // at 2 moves it to 3 when this is false and leaves it at 2 when this is true.
        bool BeforeFinals;
        int Pointer;
        const char* After;
        int PointerAfter;
    };
    // Race rows 1 to 3 are groups A to C of "Stock" with one heat and no final, row 3 a Super
    // Pole race; row 4 "Buggy" has two heats; rows 5 and 6 are controlled practice sessions.
    // The inserted row runs the heats given; "L" stands for the first final leg.
    const TCase Cases[] = {
        {"between its neighbours, ascending", false, "1.1 3.1", 2, 1, 1, false, 0, "1.1 2.1 3.1", 0},
        {"right after the row before it, descending", true, "1.1 3.1", 2, 1, 1, false, 0, "1.1 2.1 3.1", 0},
        {"row 1 before row 2, ascending", false, "2.1", 1, 1, 1, false, 0, "1.1 2.1", 0},
        {"row 1 before row 2, descending", true, "2.1", 1, 1, 1, false, 0, "1.1 2.1", 0},
        {"each heat at the end of its round", false, "4.1 4.2", 2, 2, 1, false, 0, "4.1 2.1 4.2 2.2", 0},
        {"from the first round given", false, "4.1 4.2", 2, 2, 2, false, 0, "4.1 4.2 2.2", 0},
        {"a run already there stays single", false, "2.1 2.2", 2, 2, 1, false, 0, "2.1 2.2", 0},
        {"at the pointer: the pointer follows its race", false, "1.1 3.1", 2, 1, 1, false, 2, "1.1 2.1 3.1", 3},
        {"before the pointer, then after it", false, "4.1 4.2", 2, 2, 1, false, 2, "4.1 2.1 4.2 2.2", 3},
        {"after the pointer", false, "1.1 3.1", 2, 1, 1, false, 1, "1.1 2.1 3.1", 1},
        {"before the finals, pointer kept", false, "1.1 1.2 L", 4, 2, 1, true, 3, "1.1 1.2 4.1 4.2 L", 3},
        {"before a later Super Pole row", false, "1.1 3.1", 2, 1, 1, true, 2, "1.1 2.1 3.1", 2},
        {"at the end of the practice block", false, "5.1 4.1", 6, 1, 1, false, 0, "5.1 6.1 4.1", 0},
    };
    // An order is otherwise made of digits, dots and blanks, so a plain replacement of the letter
    // is enough.
    const auto WithLeg = [](const char* Order) { return QString::fromLatin1(Order).replace(QStringLiteral("L"), RunningOrderLegText(1, 1)); };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        // Each case sets the heats of one row, so the rows are built again from an empty table.
        RaceData->Clear();
        for (int Row = 1; Row <= 3; ++Row)
            RaceRow(Row, QStringLiteral("Stock"), QChar(u'A' + Row - 1), 1, 0);
        RaceData->SuperPole.SetValue(3, true);
        RaceRow(4, QStringLiteral("Buggy"), QLatin1Char(' '), 2, 0);
        RaceRow(5, QStringLiteral("Practice"), QLatin1Char('A'), 1, 0);
        RaceRow(6, QStringLiteral("Practice"), QLatin1Char('B'), 1, 0);
        RaceData->ControlPractice.SetValue(5, true);
        RaceData->ControlPractice.SetValue(6, true);
        // Comes after the RaceRow calls, which would set the heats back to their own number.
        RaceData->NumberHeats.SetValue(Case.Race, Case.Heats);
        LivePreferences->CreateGroupsDescending = Case.Descending;
        SetOrderText(WithLeg(Case.Before));
        OverallRaceNumber = uint16_t(Case.Pointer);

        // Example with "4.1 4.2" and the pointer at 2: run 2.1 goes in at 2 and pushes 4.2 and the
        // pointer to 3, then 2.2 lands at 4, behind the pointer, which stays.
        InsertOverallRaces(Case.Race, Case.FirstRound, Case.BeforeFinals);

        EXPECT_EQ(OrderText(), WithLeg(Case.After));
        EXPECT_EQ(OverallRaceNumber, Case.PointerAfter);
    }
}

TEST_F(RunningOrderTest, AnInsertedRunTakesTheClassDefaults)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char(' '), 1, 0);
    InsertOverallRaces(1, 1, false);
    EXPECT_EQ(OrderText(), "1.1");
    // These values mean that the entry has nothing of its own: 0 for the time, 'D' for the start
    // method, -1 for the gap and for the schedule.
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(1), 0);
    EXPECT_EQ(OverallRaces->StartMethod.GetValue(1), QLatin1Char('D'));
    EXPECT_EQ(OverallRaces->PriorGap.GetValue(1), -1);
    EXPECT_EQ(OverallRaces->ScheduleTime.GetValue(1), -1.0);
    EXPECT_FALSE(OverallRaces->DoNotCallCountdown.GetValue(1));
}

TEST_F(RunningOrderTest, FinalLegsFollowTheirOwnGroupOrder)
{
    // Heats ascending, finals descending: the final of row 1 goes before that of row 2 by the
    // row-1 rule, and the heat of row 2 after the heat of row 1.
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 1, 1);
    RaceRow(2, QStringLiteral("Stock"), QLatin1Char('B'), 1, 1);
    LivePreferences->GroupOrderForFinals = QLatin1Char('R');
    // The heat of row 1 and the final of row 2 are there already, so each call adds only what is
    // missing: first 2.1, then the final of row 1.
    SetOrderText(QStringLiteral("1.1 ") + RunningOrderLegText(2, 1));
    InsertOverallRaces(2, 1, false);
    InsertOverallRaces(1, 1, false);
    EXPECT_EQ(OrderText(), QStringLiteral("1.1 2.1 ") + RunningOrderLegText(1, 1) + QLatin1Char(' ') + RunningOrderLegText(2, 1));
}

TEST_F(RunningOrderTest, UnneededRunsGoAndThePointerStaysOnItsRace)
{
    struct TCase {
        int Pointer;
        int PointerAfter;
        // Expected number of notices, one for each step the pointer takes back.
        int Told;
    };
    // The pointer on the removed run itself moves back too (at or before it).
    const TCase Cases[] = {{0, 0, 0}, {2, 2, 0}, {3, 2, 1}, {4, 2, 2}, {5, 3, 2}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Pointer);
        Notices.clear();
        RaceRow(1, QStringLiteral("Stock"), QLatin1Char(' '), 2, 1);
        RaceRow(2, QStringLiteral("Buggy"), QLatin1Char(' '), 1, 0);
        // Row 1 has two heats and one final, so 1.3, 1.4 and its second leg are the runs to go, at
        // positions 3, 4 and 7.
        SetOrderText(QStringLiteral("1.1 1.2 1.3 1.4 2.1 ") + RunningOrderLegText(1, 1) + QLatin1Char(' ') + RunningOrderLegText(1, 2));
        OverallRaceNumber = uint16_t(Case.Pointer);

        // From pointer 4, removing 1.3 gives 3, and 1.4, by then at 3 itself, takes it to 2. From
        // 5, the Buggy heat, the same two steps give 3, where that heat now stands.
        DeleteUnNeededOverall(1);

        EXPECT_EQ(OrderText(), QStringLiteral("1.1 1.2 2.1 ") + RunningOrderLegText(1, 1));
        EXPECT_EQ(OverallRaceNumber, Case.PointerAfter);
        EXPECT_EQ(NoticesOf(18), Case.Told);
    }
    // The notice names the race now next.
    ASSERT_FALSE(Notices.empty());
    // The notices are cleared for each case, so this one comes from the last: the pointer went
    // from 5 to 3, Buggy's heat.
    EXPECT_EQ(Notices.back().second,
              QStringLiteral("to be run has been changed to maintain the meeting order, the next race is: Buggy   Round: ") +
                  LivePreferences->DescriptionMeetingHeat + QStringLiteral(" 1"));
}

TEST_F(RunningOrderTest, DeletedRunsMoveThePointerOnlyWhenBeforeIt)
{
    struct TCase {
        const char* Why;
        // Start 0 takes out the whole row and lowers the numbers of the rows after it. A position
        // takes out only the runs from there on.
        int Race, Start;
        bool Tell;
        int Pointer;
        const char* After;
        int PointerAfter;
        int Told;
    };
    // Rows 1 to 3; row 2 has runs at positions 2 and 4.
    const TCase Cases[] = {
        {"the row deleted: later rows renumbered", 2, 0, false, 0, "1.1 2.1 1.2 2.2", 0, 0},
        {"a run at the pointer leaves it (strictly before)", 2, 0, true, 2, "1.1 2.1 1.2 2.2", 2, 0},
        {"runs before the pointer lower it, told", 2, 0, true, 6, "1.1 2.1 1.2 2.2", 4, 2},
        {"not told without the flag", 2, 0, false, 6, "1.1 2.1 1.2 2.2", 4, 0},
        {"from a start position: no renumbering", 2, 3, false, 0, "1.1 2.1 3.1 1.2 3.2", 0, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        Notices.clear();
        for (int Row = 1; Row <= 3; ++Row)
            RaceRow(Row, QStringLiteral("Stock"), QChar(u'A' + Row - 1), 2, 0);
        // The runs of row 2 stand at 2 and, once the first has gone, at 4. A pointer at 6
        // therefore drops to 5 and then to 4.
        SetOrderText(QStringLiteral("1.1 2.1 3.1 1.2 2.2 3.2"));
        OverallRaceNumber = uint16_t(Case.Pointer);

        // With Start 3 the run at 2 is spared and only the later one goes. Row 2 is then still in
        // the order, and row 3 keeps its number.
        DeleteOverallRaces(Case.Race, Case.Start, Case.Tell);

        EXPECT_EQ(OrderText(), Case.After);
        // A run exactly at the pointer does not lower it, unlike in DeleteUnNeededOverall.
        EXPECT_EQ(OverallRaceNumber, Case.PointerAfter);
        EXPECT_EQ(NoticesOf(18), Case.Told);
    }
}

TEST_F(RunningOrderTest, ARemovedEntryLeavesDefaultsAtTheEnd)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char(' '), 3, 0);
    SetOrderText(QStringLiteral("1.1 1.2 1.3"));
    // A time of its own on the last entry shows that the fields move along: 240 goes from 3 to 2
    // and leaves 0 behind.
    OverallRaces->RaceTime.SetValue(3, 240);
    OverallRaceNumber = 3;
    RemoveOverallEntry(1);
    EXPECT_EQ(OrderText(), "1.2 1.3");
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(2), 240);
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(3), 0);
    EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 2);
    // Adjusting the pointer is left to the caller: it still says 3 although only two entries
    // remain.
    EXPECT_EQ(OverallRaceNumber, 3);
}

TEST_F(RunningOrderTest, PositionsWithinRounds)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 2);
    RaceRow(2, QStringLiteral("Stock"), QLatin1Char('B'), 2, 2);
    // Round 2, round 1, round 2, leg 1 of A, leg 2 of B.
    SetOrderText(QStringLiteral("1.2 1.1 2.2 ") + RunningOrderLegText(1, 1) + QLatin1Char(' ') + RunningOrderLegText(2, 2));
    struct TCase {
        int Overall;
        // When set, all final legs count as one round, so position 5 is the second final after
        // position 4. Otherwise leg 2 is a round of its own and position 5 its first race.
        bool FinalsAsOne;
        int Expected;
    };
    // Position 0 gives 0. Position 3 is the second run of round 2, after position 1, and the flag
    // makes no difference to a heat.
    const TCase Cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 1}, {3, false, 2},
                           {4, false, 1}, {5, false, 1}, {5, true, 2},  {3, true, 2}};
    for (const TCase& Case : Cases)
        EXPECT_EQ(OverallToRaceNumberInRound(Case.Overall, Case.FinalsAsOne), Case.Expected)
            << Case.Overall << " " << Case.FinalsAsOne;

    // The way back, from the number within a round to the position. A result of 0 means that there
    // is no such race.
    EXPECT_EQ(RaceNumberInRoundToOverall(2, 2), 3);
    EXPECT_EQ(RaceNumberInRoundToOverall(1, 1), 2);
    EXPECT_EQ(RaceNumberInRoundToOverall(3, 2), 0);
    // The first argument is a race row here, not a position: row 2 comes second in round 2.
    EXPECT_EQ(GetRaceNumberInRound(2, 2), 2);
    EXPECT_EQ(GetRaceNumberInRound(1, 2), 1);
    EXPECT_EQ(GetRaceNumberInRound(2, 1), 1);  // not in round 1: the round's count
    EXPECT_EQ(GetTotalRacesInRound(2), 2);
    EXPECT_EQ(GetTotalRacesInRound(Leg(1)), 1);
    EXPECT_EQ(GetFirstFinalOverallRace(), 4);
    OverallRaceNumber = 4;
    // Only looks ahead and leaves OverallRaceNumber as it was.
    EXPECT_EQ(GetNextRaceNumber(), 5);
    EXPECT_EQ(OverallRaceNumber, 4);

    // Without a class name in race row 1 nothing counts.
    RaceData->Name.SetValue(1, QStringLiteral("  "));
    EXPECT_EQ(GetTotalRacesInRound(2), 0);
}

TEST_F(RunningOrderTest, FirstFinalOfHeatsOnlyIsOnePastTheEnd)
{
    // One past the end is 1 for an empty order and 3 after two heats, so the result marks the end
    // of the heats even when there are no finals.
    EXPECT_EQ(GetFirstFinalOverallRace(), 1);
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char(' '), 2, 0);
    SetOrderText(QStringLiteral("1.1 1.2"));
    EXPECT_EQ(GetFirstFinalOverallRace(), 3);
}

TEST_F(RunningOrderTest, ARaceIsInARoundByClassAndGroup)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('a'), 1, 1);
    // The same class and group as row 1 apart from case and outer blanks. Only row 2 is in the
    // order, so row 1 is found through it.
    RaceRow(2, QStringLiteral(" STOCK "), QLatin1Char('A'), 1, 1);
    RaceRow(3, QStringLiteral("Stock"), QLatin1Char('B'), 1, 1);
    SetOrderText(QStringLiteral("2.1 ") + RunningOrderLegText(2, 2));
    EXPECT_TRUE(IsRaceInRound(1, 1));
    EXPECT_FALSE(IsRaceInRound(1, 2));
    EXPECT_FALSE(IsRaceInRound(3, 1));
    // From the last heat round on every round counts as one.
    EXPECT_TRUE(IsRaceInRound(1, NumberOfHeatRounds));
    // The order has leg 2 only, yet both leg 1 and the last heat round find it. The round below is
    // still looked up by its own number.
    EXPECT_TRUE(IsRaceInRound(1, Leg(1)));
    EXPECT_FALSE(IsRaceInRound(1, NumberOfHeatRounds - 1));
}

TEST_F(RunningOrderTest, TheCheckReportsEveryFindingInOneBox)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 1);
    RaceRow(2, QStringLiteral("Buggy"), QLatin1Char(' '), 1, 1);
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Ann"));
    // Heat 1 of Stock twice, a third heat Stock does not run, Buggy's heat and both finals left
    // out; Buggy has no driver, so its final is not missed.
    SetOrderText(QStringLiteral("1.1 1.1 1.3"));
    // The result is true in spite of the findings, so a caller learns of them only through the
    // dialog.
    EXPECT_TRUE(CheckOverallRaces());
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    const QString Text = Dialogs.Requests().last().Text;
    EXPECT_TRUE(Text.startsWith(QStringLiteral("{bOn the Meeting Setup screen:}b\r\n")));
    // The one pair of equal entries, positions 1 and 2, yields this text twice.
    EXPECT_EQ(Text.count(QStringLiteral("{rRaces ")), 2);
    EXPECT_TRUE(Text.contains(QStringLiteral("{rRaces 1 and 2 are both to set to run Stock Group A ")));
    EXPECT_TRUE(Text.contains(QStringLiteral("{rRace: 3 on the Meeting Setup screen is set for  round: 3 which exceeds "
                                             "the number of  heats set on the Race Setup screen of 2}r")));
    EXPECT_TRUE(Text.contains(QStringLiteral("\r\nRace: Stock A is set not to be run in round: 2(valid setup, just a warning)")));
    EXPECT_TRUE(Text.contains(QStringLiteral("\r\nRace: Stock A is set not to be run in round:  Final 1(valid setup")));
    // The wording is matched to the blank: an empty group leaves extra blanks after the class
    // name. A missing heat is reported even for a class without drivers.
    EXPECT_TRUE(Text.contains(QStringLiteral("\r\nRace: Buggy   is set not to be run in round: 1(valid setup")));
    EXPECT_FALSE(Text.contains(QStringLiteral("Buggy   is set not to be run in round:  Final")));
    EXPECT_TRUE(Text.endsWith(QStringLiteral("use \"Initialise\" on the Meeting Setup screen.}b")));
}

TEST_F(RunningOrderTest, TheCheckLeavesEnduroAndEmptyMeetingsAlone)
{
    // An empty order passes without a message.
    EXPECT_TRUE(CheckOverallRaces());
    RaceRow(1, QStringLiteral("Enduro"), QLatin1Char(' '), 2, 0);
    RaceData->Method.SetValue(1, QChar(RACE_METHOD_ENDURO));
    // The double heat and the round beyond the two heats would both be findings in the test above;
    // for an enduro neither is.
    SetOrderText(QStringLiteral("1.1 1.1 1.5"));
    EXPECT_TRUE(CheckOverallRaces());
    EXPECT_TRUE(Dialogs.Requests().isEmpty());

    // A final beyond the row's count is reported with the final's number.
    RaceData->Method.SetValue(1, QChar(RACE_METHOD_FINALS));
    SetOrderText(QStringLiteral("1.1 1.2 ") + RunningOrderLegText(1, 2));
    // Leg 2 now stands against a count of 1. The message gives it as final 2, not by its round
    // number NumberOfHeatRounds + 2.
    RaceData->NumberFinals.SetValue(1, 1);
    EXPECT_TRUE(CheckOverallRaces());
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_TRUE(Dialogs.Requests().last().Text.contains(
        QStringLiteral("{rRace: 3 on the Meeting Setup screen is set for  final: 2 which exceeds the number of  finals "
                       "set on the Race Setup screen of 1}r")));
}

TEST_F(RunningOrderTest, AMeetingWithoutARunningOrderIsNotSetUp)
{
    // Unlike CheckOverallRaces, this check does return false when it reports something.
    EXPECT_FALSE(CheckMeetingDataSetUp());
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_EQ(Dialogs.Requests().last().Text,
              QStringLiteral("No data has been set up on the \"") + LivePreferences->DescriptionMeeting +
                  QStringLiteral(" Setup\" screen - use the \"Initialise...\" command there and then change the data if "
                                 "required."));
    // A single entry is enough. The dialog count staying at 1 shows that the second call reported
    // nothing.
    SetOrderText(QStringLiteral("1.1"));
    EXPECT_TRUE(CheckMeetingDataSetUp());
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 1);
}

}  // namespace
