/*
 * Checks how edits to race rows carry through to drivers, settings, practice marks and the running
 * order. The tests fill shared globals (RaceData, RaceEntries, OverallRaces, LivePreferences),
 * call one setup function, and read the result back, mostly as short text. In an order text "2.1"
 * means row 2, round 1, and final legs carry round numbers above NumberOfHeatRounds. Rows, slots
 * and order positions count from 1, and a race pointer of 0 ends the running order. As the state
 * is global, a test that loops over cases must rebuild what the previous case changed.
 */
#include "setup/RaceRows.h"

#include "kit/tvDialogs.h"
#include "kit/tvWindowUtilities.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "setup/MeetingsScreen.h"

#include "SetupTest.h"

#include <gtest/gtest.h>

namespace {

// Kept at file level because the plain function below has no object to count in. SetUp resets it,
// and so does the loop over refused moves, which expects exactly one beep per case.
int RaceRowsBeeps = 0;
void RaceRowsCountBeep() { ++RaceRowsBeeps; }

// Number counts final legs from 1, so LegText(2, 1) is row 2 in the first round after the heat
// rounds. Using the constant keeps the expected texts right if the number of heat rounds changes.
QString LegText(int Row, int Number) { return QStringLiteral("%1.%2").arg(Row).arg(NumberOfHeatRounds + Number); }

class RaceRowsTest : public TSetupTest {
protected:
    void SetUp() override
    {
        // The base setup runs first so that the values below are the ones the test starts with.
        TSetupTest::SetUp();
        // These preferences affect how groups are created and placed, so they are pinned here. A
        // test that needs another value, such as descending groups, sets it after this point.
        LivePreferences->CreateGroupsDescending = false;
        LivePreferences->SwapGroups123ToABC = false;
        LivePreferences->GroupOrderForFinals = QLatin1Char('N');
        LivePreferences->MaximumCarsInRace = 4;
        RaceRowsBeeps = 0;
        ScreenRaceNumber = 1;
        OverallRaceNumber = 0;
        MeetingRaces = 0;
    }

    // Race rows by class: "Stock", "Buggy", ... each a single row without group.
    static void Rows(const QStringList& Names, int Heats = 1, int Finals = 0)
    {
        // Row numbers start at 1 while the list is indexed from 0, hence Row - 1.
        for (int Row = 1; Row <= Names.size(); ++Row)
            RaceRow(Row, Names[Row - 1], QLatin1Char(' '), Heats, Finals);
    }

    static void Driver(int Row, int Slot, const QString& Name) { RaceEntries->Name.SetValue(Row, Slot, Name); }

    // "name group" of every race row.
    static QString RowsText()
    {
        QStringList Texts;
        // A blank group leaves a trailing space that trimmed() removes, so "Stock" with group ' '
        // gives "Stock" and with 'A' gives "Stock A". The row count bounds the loop, so a row left
        // over or lost shows up in the text.
        for (int Row = 1; Row <= RaceRowCount(); ++Row)
            Texts << (RaceData->Name.GetValue(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row)).trimmed();
        return Texts.join(QLatin1Char(','));
    }

    int NoticesOf(int Number) const
    {
        int Count = 0;
        for (const auto& Notice : Notices)
            Count += Notice.first == Number ? 1 : 0;
        return Count;
    }

    // Held as a member so that the counting beep is in place for the whole of each test in this
    // fixture.
    const TScopedSeam<TBeepRoutine> Beeper{BeepRoutine, RaceRowsCountBeep};
};

TEST_F(RaceRowsTest, DeleteRaceClosesTheGapWithEntriesRunsAndPracticeMarks)
{
    Rows({"Stock", "Buggy", "Truck"});
    Driver(2, 1, "Bea");
    Driver(3, 1, "Cal");
    Driver(3, 2, "Dot");
    // A value that differs from a fresh row's, so finding 7 in row 2 later proves that the
    // settings moved up with Truck.
    RaceData->MinLap.SetValue(3, 7);
    // The first index is the row that owns the practice list, the second the row it names. Row 1
    // names Truck here, so the mark has to become (1, 2) once Truck moves up.
    RaceData->RacesInControlPractice.SetValue(1, 3, true);
    SetOrderText("1.1 2.1 3.1");
    OverallRaceNumber = 3;
    ScreenRaceNumber = 3;

    DeleteRace(2, false);

    EXPECT_EQ(RowsText(), "Stock,Truck");
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 1), "Cal");
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 2), "Dot");
    // The vacated row must be emptied too, or Cal would be entered twice.
    EXPECT_EQ(RaceEntries->Name.GetValue(3, 1), "");
    EXPECT_EQ(RaceData->MinLap.GetValue(2), 7);
    EXPECT_TRUE(RaceData->RacesInControlPractice.GetValue(1, 2));
    EXPECT_FALSE(RaceData->RacesInControlPractice.GetValue(1, 3));
    // Buggy's run 2.1 is dropped and Truck's 3.1 is renumbered to 2.1, leaving two entries.
    EXPECT_EQ(OrderText(), "1.1 2.1");
    // The next race is still Truck's heat.
    EXPECT_EQ(OverallRaceNumber, 2);
    EXPECT_EQ(ScreenRaceNumber, 2);
}

TEST_F(RaceRowsTest, DeletingTheLastRowFocusesTheOneBefore)
{
    Rows({"Stock", "Buggy"});
    SetOrderText("1.1 2.1");
    // The focus is on the row about to go. With one row left, 2 would point past the end, so it
    // has to fall back to 1.
    ScreenRaceNumber = 2;
    DeleteRace(2, false);
    EXPECT_EQ(RaceRowCount(), 1);
    EXPECT_EQ(ScreenRaceNumber, 1);
    EXPECT_EQ(OrderText(), "1.1");
}

TEST_F(RaceRowsTest, InsertRaceOpensABlankRowAndRenumbersTheRest)
{
    Rows({"Stock", "Buggy"});
    Driver(2, 1, "Bea");
    RaceData->MinLap.SetValue(2, 9);
    RaceData->Method.SetValue(2, QLatin1Char('R'));
    RaceData->TrackLayout.SetValue(2, 3);
    // Row 1 names Buggy by its row number. The insert pushes Buggy to row 3, so the mark must
    // follow to (1, 3) and leave the new row unmarked.
    RaceData->RacesInControlPractice.SetValue(1, 2, true);
    SetOrderText("1.1 2.1");

    InsertRace(2);

    EXPECT_EQ(RowsText(), "Stock,<inserted>,Buggy");
    EXPECT_EQ(RaceEntries->Name.GetValue(3, 1), "Bea");
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 1), "");
    EXPECT_EQ(RaceData->MinLap.GetValue(3), 9);
    EXPECT_EQ(RaceData->MinLap.GetValue(2), 0);
    // Buggy stood here with method R, so F shows that the new row gets its own method rather than
    // keeping the old one.
    EXPECT_EQ(RaceData->Method.GetValue(2), QLatin1Char('F'));
    EXPECT_EQ(RaceData->Start.GetValue(2), QLatin1Char('G'));
    // Settings not named for a fresh row stay those of the row that stood there.
    EXPECT_EQ(RaceData->TrackLayout.GetValue(2), 3);
    EXPECT_FALSE(RaceData->RacesInControlPractice.GetValue(1, 2));
    EXPECT_TRUE(RaceData->RacesInControlPractice.GetValue(1, 3));
    // Buggy's run becomes 3.1, and the blank row gets no run of its own from the insert.
    EXPECT_EQ(OrderText(), "1.1 3.1");
}

TEST_F(RaceRowsTest, AppendRaceCopiesTheLastRowOrStartsFresh)
{
    // With no rows yet there is nothing to copy, so this call covers the fresh start.
    const int First = AppendRace();
    EXPECT_EQ(First, 1);
    EXPECT_EQ(RowsText(), "<New Race>");
    EXPECT_EQ(ScreenRaceNumber, 1);

    RaceData->MinLap.SetValue(1, 11);
    // Set so the copy can be told apart from a plain duplicate: MinLap is carried into row 2, but
    // SuperPole and the name are not.
    RaceData->SuperPole.SetValue(1, true);
    EXPECT_EQ(AppendRace(), 2);
    EXPECT_EQ(RaceData->MinLap.GetValue(2), 11);
    EXPECT_FALSE(RaceData->SuperPole.GetValue(2));
    EXPECT_EQ(RaceData->Name.GetValue(2), "<New Race>");
    EXPECT_EQ(ScreenRaceNumber, 2);
    // Each row runs its three heats and one final leg.
    const QStringList Runs = OrderText().split(QLatin1Char(' '));
    // Two rows with four runs each make 8. The loop below checks only that row 2's runs are
    // present, not where they stand in the order.
    EXPECT_EQ(Runs.size(), 8);
    for (const QString& Run : {QStringLiteral("2.1"), QStringLiteral("2.2"), QStringLiteral("2.3"), LegText(2, 1)})
        EXPECT_TRUE(Runs.contains(Run)) << qPrintable(Run);
}

TEST_F(RaceRowsTest, NewGroupOnAOneRowClassGivesAAndB)
{
    struct TCase {
        bool Descending;
        const char* Rows;
        int NewRow;
    };
    // In both cases the existing row becomes A and the new one B; the preference decides which
    // stands first. Ascending puts the new row at 2, while descending puts it at 1 and pushes
    // Ann's row down to 2.
    const TCase Cases[] = {{false, "Stock A,Stock B,Buggy", 2}, {true, "Stock B,Stock A,Buggy", 1}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Descending);
        // The fixture is not rebuilt between cases, so the three rows and the driver from the
        // first case must go before the second starts.
        RaceData->Clear();
        RaceEntries->Clear();
        Rows({"Stock", "Buggy"});
        Driver(1, 1, "Ann");
        SetOrderText("1.1 2.1");
        LivePreferences->CreateGroupsDescending = Case.Descending;

        const int NewRow = CreateNewGroup(true, 1, 1, false);

        EXPECT_EQ(NewRow, Case.NewRow);
        EXPECT_EQ(RowsText(), Case.Rows);
        EXPECT_EQ(ScreenRaceNumber, NewRow);
        EXPECT_EQ(RaceEntries->Name.GetValue(NewRow, 1), "");
        // Ann stays in group A, which is row 2 when groups descend and row 1 otherwise.
        EXPECT_EQ(RaceEntries->Name.GetValue(Case.Descending ? 2 : 1, 1), "Ann");
        // Buggy moved from row 2 to row 3, so its run is now 3.1 and the new group has a run as
        // well.
        EXPECT_EQ(OrderText(), "1.1 2.1 3.1");
    }
}

TEST_F(RaceRowsTest, NewGroupForFinalsOnlyRunsNoFinalLeg)
{
    RaceRow(1, "Stock", QLatin1Char('A'), 2, 1);
    RaceRow(2, "Stock", QLatin1Char('B'), 2, 1);
    SetOrderText(QStringLiteral("1.1 2.1 1.2 2.2 %1 %2").arg(LegText(1, 1), LegText(2, 1)));

    // The class fills rows 1 and 2, and the new group lands right behind it in row 3.
    const int NewRow = CreateNewGroup(false, 1, 2, true);

    EXPECT_EQ(NewRow, 3);
    EXPECT_EQ(RaceData->Group.GetValue(3), QLatin1Char('C'));
    EXPECT_EQ(RaceData->NumberFinals.GetValue(3), 0);
    // The focus stays on row 1 here, unlike in the test above, where it goes to the new row.
    EXPECT_EQ(ScreenRaceNumber, 1);
    // Group C joins in round 2 alone: 3.2 is added after the other second heats and ahead of the
    // final legs, and there is no 3.1.
    EXPECT_EQ(OrderText(), QStringLiteral("1.1 2.1 1.2 2.2 3.2 %1 %2").arg(LegText(1, 1), LegText(2, 1)));
}

TEST_F(RaceRowsTest, MoveRaceRowTakesEntriesSettingsAndPracticeFlags)
{
    Rows({"Stock", "Buggy", "Truck", "Practice"});
    Driver(1, 1, "Ann");
    Driver(1, 2, "Ben");
    RaceData->MinLap.SetValue(1, 5);
    // Practice row 4 includes Stock; Stock's own list names Truck.
    RaceData->RacesInControlPractice.SetValue(4, 1, true);
    RaceData->RacesInControlPractice.SetValue(1, 3, true);
    SetOrderText("1.1 2.1 3.1 4.1");

    // Moving row 1 to 3 shifts Buggy from 2 to 1 and Truck from 3 to 2, while row 4 stays put.
    // Both indexes of a practice mark need this mapping: (4, 1) becomes (4, 3), and (1, 3) becomes
    // (3, 2).
    ASSERT_TRUE(MoveRaceRow(1, 3));

    EXPECT_EQ(RowsText(), "Buggy,Truck,Stock,Practice");
    EXPECT_EQ(RaceEntries->Name.GetValue(3, 1), "Ann");
    EXPECT_EQ(RaceEntries->Name.GetValue(3, 2), "Ben");
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), "");
    EXPECT_EQ(RaceData->MinLap.GetValue(3), 5);
    EXPECT_TRUE(RaceData->RacesInControlPractice.GetValue(4, 3));
    EXPECT_FALSE(RaceData->RacesInControlPractice.GetValue(4, 1));
    // Truck is now row 2.
    EXPECT_TRUE(RaceData->RacesInControlPractice.GetValue(3, 2));
    EXPECT_FALSE(RaceData->RacesInControlPractice.GetValue(3, 3));
    // The text is unchanged although the rows moved, so the first run, 1.1, now belongs to Buggy
    // instead of Stock.
    EXPECT_EQ(OrderText(), "1.1 2.1 3.1 4.1");
    EXPECT_EQ(RaceRowsBeeps, 0);
}

TEST_F(RaceRowsTest, MoveRaceRowRefusesMovesThatLeaveAGap)
{
    struct TCase {
        const char* Why;
        int From, To;
    };
    // With three rows, moving row 1 to 5 would leave row 4 empty, and moving row 3 to 4 would
    // leave row 3 empty. Row 4 holds nothing to move.
    const TCase Cases[] = {
        {"from an empty row", 4, 1},
        {"to beyond the row after the last", 1, 5},
        {"the last row further down", 3, 4},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        Rows({"Stock", "Buggy", "Truck"});
        SetOrderText("1.1 2.1 3.1");
        RaceRowsBeeps = 0;
        EXPECT_FALSE(MoveRaceRow(Case.From, Case.To));
        // A refusal gives one beep and leaves both the rows and the order as they were.
        EXPECT_EQ(RaceRowsBeeps, 1);
        EXPECT_EQ(RowsText(), "Stock,Buggy,Truck");
        EXPECT_EQ(OrderText(), "1.1 2.1 3.1");
    }
}

TEST_F(RaceRowsTest, CheckDuplicateGroupNamesTheOtherRows)
{
    RaceRow(1, "Stock", QLatin1Char('A'), 1, 0);
    // The leading space and lower case are deliberate: names and groups must match regardless of
    // case and outer spaces.
    RaceRow(2, " stock", QLatin1Char('a'), 1, 0);
    RaceRow(3, "Stock", QLatin1Char('B'), 1, 0);
    // The result is the number of the other matching row, or 0 when there is none, as for row 3.
    EXPECT_EQ(CheckDuplicateGroup(1), 2);
    EXPECT_EQ(CheckDuplicateGroup(3), 0);
    RaceData->ControlPractice.SetValue(2, true);
    EXPECT_EQ(CheckDuplicateGroup(2), 1);
    // The message names the other row as it was typed, which explains the double space before
    // "stock". With practice set on the checked row the wording changes and the group is left out.
    // The check of row 3 adds no message.
    EXPECT_EQ(DialogTexts(TDialogKind::Error),
              QStringList({"Duplicate group:  stock a", "Duplicate Controlled Practice: Stock"}));
}

TEST_F(RaceRowsTest, FinalsFollowTheRaceMethod)
{
    struct TCase {
        char Method;
        int Finals;
        bool SuperPole, Practice;
        int FinalsAfter;
        bool Result;
    };
    // R drops its finals to 0, F gains one, and P keeps its two. The result is not simply "the
    // count changed": F with practice set returns true although its finals stay at 0.
    const TCase Cases[] = {
        {'R', 2, false, false, 0, true},  {'E', 0, false, false, 0, false}, {'F', 0, false, false, 1, true},
        {'C', 0, true, false, 0, false},  {'F', 0, false, true, 0, true},   {'P', 2, false, false, 2, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1Char(Case.Method)).arg(Case.Finals).toStdString());
        RaceRow(1, "Stock", QLatin1Char(' '), 1, Case.Finals);
        RaceData->Method.SetValue(1, QLatin1Char(Case.Method));
        RaceData->SuperPole.SetValue(1, Case.SuperPole);
        RaceData->ControlPractice.SetValue(1, Case.Practice);
        EXPECT_EQ(SetFinalsForRaceMethod(1), Case.Result);
        EXPECT_EQ(RaceData->NumberFinals.GetValue(1), Case.FinalsAfter);
    }
}

TEST_F(RaceRowsTest, ClassWideSettingsReachEveryRowOfTheClass)
{
    RaceRow(1, "Stock", QLatin1Char('A'), 3, 1);
    // Differs from row 1 in case and by a trailing space, yet must count as the same class.
    RaceRow(2, "STOCK ", QLatin1Char('B'), 3, 1);
    RaceRow(3, "Buggy", QLatin1Char(' '), 3, 1);
    // Set on row 1 only, so row 2 can get R, and with it 0 finals, only through the call below.
    RaceData->Method.SetValue(1, QLatin1Char('R'));
    RaceData->TrackLayout.SetValue(1, 2);
    RaceData->StaggeredGap.SetValue(1, 1.5);
    RaceData->InEachGroupAfterSorting.SetValue(1, 3, 8);
    RaceData->MinLap.SetValue(1, 4);

    EXPECT_TRUE(EnforceClassWideSettings(1));

    EXPECT_EQ(RaceData->Method.GetValue(2), QLatin1Char('R'));
    EXPECT_EQ(RaceData->NumberFinals.GetValue(2), 0);
    EXPECT_EQ(RaceData->TrackLayout.GetValue(2), 2);
    EXPECT_EQ(RaceData->StaggeredGap.GetValue(2), 1.5);
    EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(2, 3), 8);
    // Per-row settings and other classes stay.
    EXPECT_EQ(RaceData->MinLap.GetValue(2), 0);
    EXPECT_EQ(RaceData->Method.GetValue(3), QLatin1Char('F'));
    // An assertion that stops the test, because the next line reads the last notice and needs one
    // to exist.
    ASSERT_EQ(NoticesOf(64), 1);
    EXPECT_EQ(Notices.back().second, "Stock");

    // With the rows already in agreement, a second call reports no change and raises no further
    // notice.
    EXPECT_FALSE(EnforceClassWideSettings(1));
    EXPECT_EQ(NoticesOf(64), 1);
}

TEST_F(RaceRowsTest, EnduroBuildsTeamRowsAndOneRace)
{
    // Four members give five rows: the team row "Enduro T" followed by "Enduro 1" to "Enduro 4".
    EnduroTeamSize = 4;
    Rows({"Enduro", "Buggy", "Truck"}, 3, 1);
    RaceData->Method.SetValue(1, QLatin1Char('E'));
    RaceData->DefaultHeatTime.SetValue(1, 3600);
    SetOrderText("1.1 2.1 3.1 1.2");

    SetupEnduro(1);

    // Buggy and Truck are gone: the enduro takes over the whole meeting. Row 5 carrying the 3600
    // shows that the settings reach the last member row.
    EXPECT_EQ(RowsText(), "Enduro T,Enduro 1,Enduro 2,Enduro 3,Enduro 4");
    EXPECT_EQ(RaceData->DefaultHeatTime.GetValue(5), 3600);
    EXPECT_EQ(RaceData->NumberHeats.GetValue(1), 1);
    EXPECT_EQ(RaceData->NumberFinals.GetValue(1), 0);
    // Three heats and one final shrink to a single run, and the other entries leave the order with
    // their rows.
    EXPECT_EQ(OrderText(), "1.1");
    EXPECT_EQ(OverallRaces->PriorGap.GetValue(1), 0);
    EXPECT_EQ(OverallRaceNumber, 1);
    EXPECT_TRUE(IsEnduroMeeting());
}

TEST_F(RaceRowsTest, SetupEnduroLeavesOtherMethodsAlone)
{
    Rows({"Stock", "Buggy"});
    SetOrderText("1.1 2.1");
    SetupEnduro(1);
    EXPECT_EQ(RowsText(), "Stock,Buggy");
    EXPECT_EQ(OrderText(), "1.1 2.1");
    EXPECT_FALSE(IsEnduroMeeting());
}

TEST_F(RaceRowsTest, SetupRaceByRaceDataRunsRoundByRound)
{
    RaceRow(1, "Stock", QLatin1Char(' '), 3, 2);
    RaceRow(2, "Buggy", QLatin1Char(' '), 2, 1);
    RaceRow(3, "Truck", QLatin1Char(' '), 3, 0);
    // A leftover from an earlier order. The rebuild must replace it, which the check for D at the
    // end confirms.
    OverallRaces->StartMethod.SetValue(1, QLatin1Char('R'));

    SetupRaceByRaceData();

    // Buggy's second heat is its last, so its final comes in the third pass.
    EXPECT_EQ(OrderText(), QStringLiteral("1.1 2.1 3.1 1.2 2.2 3.2 1.3 %1 3.3 %2 %3")
                               .arg(LegText(2, 1), LegText(1, 1), LegText(1, 2)));
    EXPECT_EQ(OverallRaces->StartMethod.GetValue(1), QLatin1Char('D'));
}

TEST_F(RaceRowsTest, HeatsCountsKeepTheRunningOrderInStep)
{
    RaceRow(1, "Stock", QLatin1Char(' '), 3, 0);
    RaceRow(2, "Buggy", QLatin1Char(' '), 3, 0);
    SetupRaceByRaceData();
    // Stores the present counts as the baseline that FollowHeatsAndFinalsCounts compares with, so
    // it has to come before the first edit.
    KeepHeatsAndFinalsCounts();

    RaceData->NumberHeats.SetValue(1, 4);
    FollowHeatsAndFinalsCounts();
    // The added heat goes to the end as 1.4, and the entries already there keep their places.
    EXPECT_EQ(OrderText(), "1.1 2.1 1.2 2.2 1.3 2.3 1.4");
    EXPECT_EQ(NoticesOf(70), 0);

    // Now the meeting is under way with the third entry next. Going from 4 heats to 2 removes 1.3
    // and 1.4, which lie at or after that entry, and raises notice 70.
    MeetingRaces = 2;
    OverallRaceNumber = 3;
    RaceData->NumberHeats.SetValue(1, 2);
    FollowHeatsAndFinalsCounts();
    EXPECT_EQ(OrderText(), "1.1 2.1 1.2 2.2 2.3");
    EXPECT_EQ(NoticesOf(70), 1);
    // The baseline has moved on to the new count, so the next comparison starts from 2.
    EXPECT_EQ(KeptNumberHeats.GetValue(1), 2);
}

// Each entry gets every field set apart from the others, so a move shows whether all travel.
void NumberedOrder(int Entries)
{
    // An insert case leaves seven entries. Without clearing, the seventh would survive into the
    // next six-entry order, because reading goes on until a pointer of 0.
    OverallRaces->Clear();
    for (int p = 1; p <= Entries; ++p) {
        OverallRaces->RacePointer.SetValue(p, p);
        OverallRaces->RoundNo.SetValue(p, 1);
        OverallRaces->RaceTime.SetValue(p, 100 * p);
        OverallRaces->PriorGap.SetValue(p, p);
        OverallRaces->ScheduleTime.SetValue(p, 0.5 * p);
        OverallRaces->DoNotCallCountdown.SetValue(p, p % 2 == 0);
        OverallRaces->StartMethod.SetValue(p, QChar(u'A' + p));
    }
}

// "pointer" of every entry, with a check that its other fields travelled with it.
QString NumberedOrderText()
{
    QStringList Texts;
    for (int p = 1; OverallRaces->RacePointer.GetValue(p) != 0; ++p) {
        // The pointer tells where the entry started, and the other fields are worked out from it:
        // entry 2 must have time 200, gap 2, schedule 1.0, the countdown flag set and start method
        // C. A mismatch adds "!", which makes the text comparison fail.
        const int Was = OverallRaces->RacePointer.GetValue(p);
        const bool Whole = OverallRaces->RaceTime.GetValue(p) == 100 * Was && OverallRaces->PriorGap.GetValue(p) == Was &&
                           OverallRaces->ScheduleTime.GetValue(p) == 0.5 * Was &&
                           OverallRaces->DoNotCallCountdown.GetValue(p) == (Was % 2 == 0) &&
                           OverallRaces->StartMethod.GetValue(p) == QChar(u'A' + Was);
        Texts << QString::number(Was) + (Whole ? QString() : QStringLiteral("!"));
    }
    return Texts.join(QLatin1Char(' '));
}

TEST_F(RaceRowsTest, RunningOrderEditsKeepTheNextRace)
{
    struct TCase {
        const char* Why;
        char Edit;
        int Position, To, Next;
        const char* After;
        int NextAfter;
    };
    // Moving entry 2 to 5 closes the gap ahead of the next race, so 3 becomes 2; moving 5 to 2
    // pushes it to 4. Deleting the next race keeps the number, and the following entry takes its
    // place. Deleting the last leaves 6, one past the remaining five.
    const TCase Cases[] = {
        {"move down past the next race", 'M', 2, 5, 3, "1 3 4 5 2 6", 2},
        {"move up past the next race", 'M', 5, 2, 3, "1 5 2 3 4 6", 4},
        {"move the next race itself", 'M', 2, 5, 2, "1 3 4 5 2 6", 5},
        {"move after the next race", 'M', 5, 6, 3, "1 2 3 4 6 5", 3},
        {"move onto itself", 'M', 3, 3, 3, "1 2 3 4 5 6", 3},
        {"move beyond the end", 'M', 3, 7, 3, "1 2 3 4 5 6", 3},
        {"delete before the next race", 'D', 1, 0, 3, "2 3 4 5 6", 2},
        {"delete the next race", 'D', 3, 0, 3, "1 2 4 5 6", 3},
        {"delete the last, still to run", 'D', 6, 0, 6, "1 2 3 4 5", 6},
        {"insert before the next race", 'I', 1, 0, 3, "1 1 2 3 4 5 6", 4},
        {"insert at the next race", 'I', 3, 0, 3, "1 2 3 3 4 5 6", 3},
        {"insert after the next race", 'I', 4, 0, 3, "1 2 3 4 4 5 6", 3},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        NumberedOrder(6);
        OverallRaceNumber = uint16_t(Case.Next);
        // Read before the edit, since afterwards this position may hold another entry.
        const int NextPointer = OverallRaces->RacePointer.GetValue(Case.Next);
        if (Case.Edit == 'M')
            MoveOverallEntry(Case.Position, Case.To);
        else if (Case.Edit == 'D')
            DeleteOverallEntry(Case.Position);
        else
            DuplicateOverallEntry(Case.Position);
        EXPECT_EQ(NumberedOrderText(), Case.After);
        EXPECT_EQ(OverallRaceNumber, Case.NextAfter);
        // When the next race itself was deleted its pointer is gone, so there is nothing to find
        // again.
        if (Case.Edit != 'D' || Case.Position != Case.Next) {
            EXPECT_EQ(OverallRaces->RacePointer.GetValue(OverallRaceNumber), NextPointer);
        }
    }
}

}  // namespace

namespace {

// Built on the base fixture alone, so the preferences and beep counter set up above do not apply
// here.
class RaceRowCountsTest : public TSetupTest {};

TEST_F(RaceRowCountsTest, QuickSetChangesOnlyFinalsRowsThatAreNotPractice)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 3, 1);
    RaceRow(2, QStringLiteral("Truck"), QLatin1Char(' '), 2, 1);
    RaceRow(3, QStringLiteral("Buggy"), QLatin1Char(' '), 2, 1);
    RaceRow(4, QStringLiteral("Practice"), QLatin1Char(' '), 1, 0);
    // Row 2 is excluded by its method and row 4 by its practice flag, leaving rows 1 and 3 to
    // change.
    RaceData->Method.SetValue(2, QLatin1Char('P'));
    RaceData->ControlPractice.SetValue(4, true);
    int Changes = 0;
    // The first argument selects the count: false sets heats, true sets finals. The callback runs
    // once for each of the two rows changed, and the counter is not reset, so the second call
    // brings it to 4.
    QuickSetRaceCounts(false, 4, [&Changes] { ++Changes; });
    EXPECT_EQ(Changes, 2);
    for (const auto& [Row, Heats] : {std::pair{1, 4}, std::pair{2, 2}, std::pair{3, 4}, std::pair{4, 1}})
        EXPECT_EQ(RaceData->NumberHeats.GetValue(Row), Heats) << Row;
    QuickSetRaceCounts(true, 2, [&Changes] { ++Changes; });
    EXPECT_EQ(Changes, 4);
    EXPECT_EQ(RaceData->NumberFinals.GetValue(2), 1);
    EXPECT_EQ(RaceData->NumberFinals.GetValue(3), 2);
    EXPECT_EQ(RaceData->NumberFinals.GetValue(4), 0);
}

TEST_F(RaceRowCountsTest, TheEntriesAreSavedAfterTheSettingsNumberOfChanges)
{
    // The limit is 2, and saving falls due only when the count exceeds it: counts of 0, 1 and 2 do
    // nothing, and the third change triggers the save.
    const TScopedSeam<std::function<int()>> Setting{SaveEntriesAfterChangesSetting, [] { return 2; }};
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 1);
    MeetingDataLoaded = true;
    // The directory has to exist before the entry files can be written into it.
    QDir().mkpath(SaveDirectory);
    EntriesChangeCount = 0;
    EXPECT_FALSE(SaveEntriesWhenDue());
    CountEntriesChange();
    EXPECT_FALSE(SaveEntriesWhenDue());
    CountEntriesChange();
    EXPECT_FALSE(SaveEntriesWhenDue());
    EXPECT_FALSE(QFileInfo::exists(EntriesFileName(SaveDirectory)));
    EXPECT_EQ(EntriesChangeCount, 2);
    // Created just before the save that opens a box, so the box is recorded here and the count of
    // one belongs to this save.
    const TScriptedDialogs Dialogs;
    CountEntriesChange();
    EXPECT_TRUE(SaveEntriesWhenDue());
    EXPECT_TRUE(QFileInfo::exists(EntriesFileName(SaveDirectory)));
    // Saving starts the count again, so another full round of changes is needed before the next
    // save.
    EXPECT_EQ(EntriesChangeCount, 0);
    // The operator waits on a box while the files are written.
    ASSERT_EQ(Dialogs.Count(TDialogKind::Lock), 1);
    EXPECT_EQ(Dialogs.Texts().value(0), QStringLiteral("Auto saving entry files..."));
}

}  // namespace
