/*
 * Checks how the rows of a racing class are gathered, searched, lettered, ordered and named. The
 * tests fill shared tables through the fixture's helpers: RaceData holds the class rows,
 * RaceEntries the drivers by row and slot, and OverallRaces the running order, whose entries point
 * back to rows. They then call the functions with a row, race or class name and read the results
 * from return values, output structures or the same tables. Rows, slots and races count from 1,
 * and 0 stands for nothing found. Some tests build on the state left by their earlier calls, so
 * the order of steps within them matters.
 */
#include "progression/ClassGroups.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/InstallationFolders.h"
#include "model/MeetingStateTest.h"
#include "kit/tvStringGrid.h"
#include "progression/Reseeding.h"
#include "setup/MeetingsScreen.h"

#include <gtest/gtest.h>

namespace {

class ClassGroupsTest : public TMeetingStateTest {
protected:
    // Writes only name, group and method. A blank Group means the row has no group letter; other
    // fields, such as SuperPole or NumberHeats, must be set by the test itself.
    void AddRow(int Row, const QString& Name, char Group, char Method = 'F')
    {
        RaceData->Name.SetValue(Row, Name);
        RaceData->Group.SetValue(Row, QLatin1Char(Group));
        RaceData->Method.SetValue(Row, QLatin1Char(Method));
    }
    void Enter(int Row, int Slot, const QString& Driver, int Promoted = 0)
    {
        RaceEntries->Name.SetValue(Row, Slot, Driver);
        RaceEntries->Promoted.SetValue(Row, Slot, int32_t(Promoted));
    }
    // RacePointer takes a RaceData row, not a race number, so several races can share a row. The
    // expectations treat round 16 as the first round of finals and 17 as its second leg; lower
    // rounds are heats.
    void AddRace(int Race, int Row, int Round)
    {
        OverallRaces->RacePointer.SetValue(Race, int32_t(Row));
        OverallRaces->RoundNo.SetValue(Race, int32_t(Round));
    }
    QString Groups(std::initializer_list<int> Rows) const
    {
        QString Letters;
        for (int Row : Rows)
            Letters += RaceData->Group.GetValue(Row);
        return Letters;
    }
};

TEST_F(ClassGroupsTest, DriversOfAClassGathered)
{
    AddRow(1, QStringLiteral("Buggy"), 'A');
    AddRow(2, QStringLiteral("Touring"), ' ');
    AddRow(3, QStringLiteral("BUGGY"), 'B');
    AddRow(4, QStringLiteral("Buggy "), 'C');   // not the same class when names are not trimmed
    AddRow(5, QStringLiteral("buggy"), 'D');
    RaceData->SuperPole.SetValue(5, true);
    Enter(1, 1, QStringLiteral("Ann"));
    Enter(1, 3, QStringLiteral("Bob"));      // slot 2 empty
    Enter(3, 1, QStringLiteral("Cy"), 1);    // promoted
    Enter(3, 2, QStringLiteral("Dee"));
    Enter(5, 1, QStringLiteral("Eve"));
    Enter(2, 1, QStringLiteral("Fay"));

    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    // Rows 1 and 3 match regardless of case; row 4 fails on its trailing blank and row 5 is a
    // Super Pole row. Promoted Cy is left out, so Ann, Bob and Dee remain.
    GetDrivers(1, 3, true, false, false, List, Match);
    EXPECT_EQ(Match.Race, 1);
    EXPECT_EQ(Match.Races, 2);
    EXPECT_EQ(Match.DataNos.GetValue(1), 1);
    EXPECT_EQ(Match.DataNos.GetValue(2), 3);
    // DataNos and Groups are indexed by match position, so entry 2 describes row 3. Matches and
    // InEachGroup below are indexed by the row itself.
    EXPECT_EQ(Match.Groups.GetValue(2), QChar(u'B'));
    EXPECT_FALSE(Match.Matches.GetValue(4));
    EXPECT_FALSE(Match.Matches.GetValue(5));
    EXPECT_EQ(Match.Drivers, 3);
    EXPECT_EQ(List.NoDrivers, 3);
    EXPECT_EQ(Match.InEachGroup.GetValue(1), 2);
    EXPECT_EQ(Match.InEachGroup.GetValue(3), 1);
    const char* Names[] = {"Ann", "Bob", "Dee"};
    const int Rows[] = {1, 1, 3};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(List.DriverData.Name.GetValue(i, 1), QString::fromLatin1(Names[i - 1]));
        EXPECT_EQ(List.DriverData.InRace.GetValue(i, 1), Rows[i - 1]);
        // Prevrace packs the source row into the low byte and the group letter above it: Ann gives
        // 1 + 256 * 65 = 16641, Dee 3 + 256 * 66 = 16899.
        EXPECT_EQ(List.DriverData.Prevrace.GetValue(i, 1), Rows[i - 1] + 256 * (Rows[i - 1] == 1 ? 'A' : 'B'));
    }
    // OldPos keeps the slot in the source row: Bob is second in the list but came from slot 3.
    EXPECT_EQ(List.DriverData.OldPos.GetValue(2, 1), 3);

    // Promoted drivers by either switch, Super Pole rows included, the last row first in mode 4.
    GetDrivers(1, 4, false, false, true, List, Match);
    EXPECT_EQ(Match.Races, 3);
    // Rows are taken as 5, 3, 1 but slots within a row still ascend, giving Eve, Cy, Dee, Ann,
    // Bob.
    ASSERT_EQ(Match.Drivers, 5);
    EXPECT_EQ(List.DriverData.Name.GetValue(1, 1), QStringLiteral("Eve"));
    EXPECT_EQ(List.DriverData.Name.GetValue(2, 1), QStringLiteral("Cy"));
    EXPECT_EQ(List.DriverData.Name.GetValue(5, 1), QStringLiteral("Bob"));
    // The list is reused from the first call, which left 16641 here, so the 0 shows that no old
    // value survives.
    EXPECT_EQ(List.DriverData.Prevrace.GetValue(1, 1), 0);

    // Another mode takes the row alone, and counts no groups.
    GetDrivers(3, 2, false, true, false, List, Match);
    EXPECT_EQ(Match.Races, 1);
    EXPECT_EQ(Match.DataNos.GetValue(1), 3);
    EXPECT_EQ(Match.Drivers, 2);
    // The first call set this count to 1, so it must be cleared even in a mode that does not count
    // groups.
    EXPECT_EQ(Match.InEachGroup.GetValue(3), 0);
}

TEST_F(ClassGroupsTest, RowsAndDriversFound)
{
    AddRow(1, QStringLiteral("Buggy"), 'A');
    AddRow(2, QStringLiteral(" buggy "), 'b');
    AddRow(3, QStringLiteral("Truck"), ' ');
    Enter(2, 4, QStringLiteral(" Dee Smith "));
    struct TCase {
        const char* Name;
        char16_t Group;
        int Row;
    };
    // Names match without regard to case or outer blanks, and group letters without regard to
    // case. AnyGroup yields the first row of the class, and a group or class that does not exist
    // yields 0.
    const TCase Cases[] = {
        {"BUGGY", u'B', 2}, {"buggy", u'a', 1}, {"Buggy", AnyGroup, 1}, {"Buggy", u'C', 0}, {"Truck ", u' ', 3}, {"Car", AnyGroup, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Name << int(Case.Group));
        EXPECT_EQ(GetCl(QString::fromLatin1(Case.Name), QChar(Case.Group)), Case.Row);
        EXPECT_EQ(GetClass(QString::fromLatin1(Case.Name), QChar(Case.Group)), Case.Row);
    }
    int Row = -1;
    int Slot = -1;
    // No group is given, so the search has to go past the empty row 1 to reach row 2. The entry's
    // outer blanks and capitals do not prevent the match.
    FindDriverInClass(QStringLiteral("BUGGY"), QStringLiteral("dee smith"), Row, Slot);
    EXPECT_EQ(Row, 2);
    EXPECT_EQ(Slot, 4);
    // Row and Slot still hold 2 and 4 here, so the zeros expected below must be written by the
    // call itself.
    FindDriverInClass(QStringLiteral("Truck"), QStringLiteral("dee smith"), Row, Slot);
    EXPECT_EQ(Row, 0);
    EXPECT_EQ(Slot, 0);

    EXPECT_EQ(CountDriversInRace(2), 1);
    Enter(2, 1, QStringLiteral("  "));
    // Neither a name of blanks nor an entry beyond MaximumCarsInRace counts as a driver, so the
    // total stays at 1.
    Enter(2, LivePreferences->MaximumCarsInRace + 1, QStringLiteral("Spare"));
    EXPECT_EQ(CountDriversInRace(2), 1);
    EXPECT_EQ(CountDriversInRace(3), 0);
}

TEST_F(ClassGroupsTest, NextGroupLetter)
{
    AddRow(1, QStringLiteral("Buggy"), 'A');
    AddRow(2, QStringLiteral("Buggy"), 'C');
    AddRow(3, QStringLiteral("Buggy"), 'b');
    // The letter after the highest one, C, is expected. By character code 'b' (98) lies above 'C'
    // (67), so the comparison has to ignore case.
    EXPECT_EQ(GetNextGroup(1), QChar(u'D'));

    AddRow(4, QStringLiteral("Truck"), ' ');
    EXPECT_EQ(GetNextGroup(4), QChar(u'A'));
    // The call is more than a query: the blank group of the row passed in has become A.
    EXPECT_EQ(RaceData->Group.GetValue(4), QChar(u'A'));
    AddRow(5, QStringLiteral("Rally"), ' ');
    LivePreferences->SwapGroups123ToABC = true;
    EXPECT_EQ(GetNextGroup(5), QChar(u'1'));
    AddRow(6, QStringLiteral("Rally"), '1');
    EXPECT_EQ(GetNextGroup(6), QChar(u'2'));
}

TEST_F(ClassGroupsTest, GroupsLetteredAgainInRowOrder)
{
    AddRow(1, QStringLiteral("Buggy"), 'B');
    AddRow(2, QStringLiteral("Truck"), 'C');
    AddRow(3, QStringLiteral("Buggy"), 'A');
    // Unlike in GetDrivers, the trailing blank does not separate this row from the class: it is
    // lettered together with rows 1 and 3.
    AddRow(4, QStringLiteral("buggy "), 'D');
    // The setup screen, open, shows the letters anew after a change.
    ShowMeetingsScreen(false, false);
    ASSERT_TRUE(SetupMeetingsForm);
    // Looks the grid up by name at each use instead of keeping a pointer, which would dangle if a
    // refresh replaced the grid.
    const auto RaceList = [] { return SetupMeetingsForm->findChild<TtvStringGrid*>(QStringLiteral("SetupMeetingRaceList")); };
    ASSERT_NE(RaceList(), nullptr);
    EXPECT_EQ(RaceList()->Cells(0, 3), QStringLiteral("Buggy A"));
    // Any row of the class will do as the argument: the whole class is relettered in row order,
    // from B, A, D to A, B, C, while Truck keeps its C. The second argument asks for the open
    // screen to be refreshed.
    SetupGroupsForRace(3, true);
    EXPECT_EQ(Groups({1, 3, 4}), QStringLiteral("ABC"));
    EXPECT_EQ(Groups({2}), QStringLiteral("C"));
    EXPECT_EQ(RaceList()->Cells(0, 3), QStringLiteral("Buggy B"));
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests()[0].Text,
              QStringLiteral("Group sequence has been enforced for class: Buggy\r\n\r\n"
                             "The group sequence was changed to B,A,D\r\n\r\n"
                             "The group sequence is now returned to: A,B,C\r\n\r\n"
                             "{r{bNote: }b If a race had been moved and/or inserted, drivers in that group had beeen "
                             "moved and this renumbering has just changed the numbers assigned to each group.}r"));

    // Letters already in order: nothing to say or redraw.
    SetupGroupsForRace(1, true);
    // Requests accumulate over the test, so an unchanged size means that no further message
    // appeared.
    EXPECT_EQ(Dialogs.Requests().size(), 1);

    // Descending, and digits; a first letter that was blank is not worth a message.
    LivePreferences->CreateGroupsDescending = true;
    LivePreferences->SwapGroups123ToABC = true;
    RaceData->Group.SetValue(1, QLatin1Char(' '));
    SetupGroupsForRace(1, false);
    // Three rows numbered downwards: row 1 gets 3, row 3 gets 2 and row 4 gets 1.
    EXPECT_EQ(Groups({1, 3, 4}), QStringLiteral("321"));
    EXPECT_EQ(Dialogs.Requests().size(), 1);
    // Not asked to refresh: the screen still shows the letters it had.
    EXPECT_EQ(RaceList()->Cells(0, 1), QStringLiteral("Buggy A"));
    delete SetupMeetingsForm.data();

    // A single row loses its letter; enduro and controlled practice rows are left alone.
    SetupGroupsForRace(2, false);
    EXPECT_EQ(Groups({2}), QStringLiteral(" "));
    // As the only row of its class it would lose its letter like Truck above; keeping B shows that
    // method E is exempt. The practice row below does the same for ControlPractice.
    AddRow(5, QStringLiteral("Enduro"), 'B', 'E');
    SetupGroupsForRace(5, false);
    EXPECT_EQ(Groups({5}), QStringLiteral("B"));
    AddRow(6, QStringLiteral("Practice"), 'B');
    RaceData->ControlPractice.SetValue(6, true);
    SetupGroupsForRace(6, false);
    EXPECT_EQ(Groups({6}), QStringLiteral("B"));
}

TEST_F(ClassGroupsTest, FinalsOrderedByGroup)
{
    // Groups A, B, C in rows 1 to 3.
    for (int Row = 1; Row <= 3; ++Row)
        AddRow(Row, QStringLiteral("Buggy"), char('A' + Row - 1));
    // This row's final stands between the Buggy finals, at position 6, and must stay there while
    // they are sorted around it.
    AddRow(4, QStringLiteral("Truck"), ' ');
    // Heats keep their order; the finals of round 16 (positions 4, 5, 7) are sorted in place.
    AddRace(1, 1, 1);
    AddRace(2, 2, 1);
    AddRace(3, 3, 1);
    AddRace(4, 1, 16);
    AddRace(5, 3, 16);
    AddRace(6, 4, 16);
    AddRace(7, 2, 16);
    // Gives one digit per race, the row it points to. The running order starts as 1231342.
    auto Order = [this] {
        QString Rows;
        for (int Race = 1; Race <= 7; ++Race)
            Rows += QString::number(OverallRaces->RacePointer.GetValue(Race));
        return Rows;
    };
    struct TCase {
        char Setting;
        char Method;
        const char* Rows;
    };
    // The cases share one running order, so their sequence matters. The first 'U' case expects the
    // ascending order left by the 'N' case before it, and the last starts from a descending order
    // that 'N' with method F would have reversed.
    const TCase Cases[] = {
        {'R', 'F', "1233241"},   // descending: the lowest final first
        {'N', 'F', "1231243"},   // ascending
        {'U', 'F', "1231243"},   // left as the user set it
        {'U', 'C', "1233241"},   // Christmas trees always descending
        {'N', 'P', "1233241"},   // bump-ups too
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Setting << Case.Method);
        LivePreferences->GroupOrderForFinals = QLatin1Char(Case.Setting);
        for (int Row = 1; Row <= 3; ++Row)
            RaceData->Method.SetValue(Row, QLatin1Char(Case.Method));
        SetupGroupsForRace(1, false);
        EXPECT_EQ(Order(), QString::fromLatin1(Case.Rows));
    }
    // The letters were A, B, C in row order throughout, so only races moved and no message was
    // due.
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(ClassGroupsTest, GroupNames)
{
    for (int Row = 1; Row <= 4; ++Row)
        AddRow(Row, QStringLiteral("Buggy"), char('A' + Row - 1), 'C');
    // Counts the groups of the class that rank above the given one: A and B for C, none for A.
    EXPECT_EQ(GetHigherRaces(QStringLiteral(" BUGGY"), QLatin1Char('c')), 2);
    EXPECT_EQ(GetHigherRaces(QStringLiteral("Buggy"), QLatin1Char('A')), 0);
    // The speech texts are indexed by the group's place in the class: entry 1 is spoken for A and
    // entry 3 for C.
    LivePreferences->WavChristmasTreeFinals.SpeechText.SetValue(1, QStringLiteral("the A main"));
    LivePreferences->WavChristmasTreeFinals.SpeechText.SetValue(3, QStringLiteral("the half final"));
    const QString Buggy = QStringLiteral("Buggy");
    struct TCase {
        char Group;
        char Method;
        int Round;
        bool SuperPole;
        bool Speech;
        const char* Text;
    };
    // Method C turns a letter into a final's name only from round 16 on. Super Pole replaces the
    // letter, and method E gives an empty text. The blank after "Odd" is part of the expected
    // result.
    const TCase Cases[] = {
        {'A', 'C', 16, false, false, "A Main"},
        {'A', 'C', 16, false, true, "the A main"},
        {'B', 'C', 16, false, false, "1/2 Odd "},
        {'C', 'C', 16, false, false, "1/2 Even"},
        {'C', 'C', 17, false, true, "the half final"},
        {'D', 'C', 16, false, false, "1/4 Odd "},
        {'C', 'C', 3, false, false, "C"},           // a heat keeps its letter
        {'C', 'C', 3, true, false, "Super Pole"},
        {'C', 'F', 16, false, false, "C"},
        {'C', 'E', 16, false, false, ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Group << Case.Method << Case.Round << Case.Speech);
        EXPECT_EQ(ConvertGroup(Buggy, QLatin1Char(Case.Group), QLatin1Char(Case.Method), Case.Round, Case.SuperPole, Case.Speech),
                  QString::fromLatin1(Case.Text));
    }
    // Numbered groups read as letters in the finals.
    LivePreferences->SwapGroups123ToABC = true;
    for (int Row = 1; Row <= 4; ++Row)
        RaceData->Group.SetValue(Row, QChar(u'1' + Row - 1));
    EXPECT_EQ(ConvertGroup(Buggy, QLatin1Char('3'), QLatin1Char('F'), 16, false, false), QStringLiteral("C"));
    EXPECT_EQ(ConvertGroup(Buggy, QLatin1Char('3'), QLatin1Char('F'), 2, false, false), QStringLiteral("3"));

    // ConvertOverallGroup takes only a race and reads group, method and round from the tables.
    // With method C this row would read as "1/2 Even"; with F its group 3 becomes the plain letter
    // C.
    RaceData->Method.SetValue(3, QLatin1Char('F'));
    AddRace(1, 3, 16);
    EXPECT_EQ(ConvertOverallGroup(1, false), QStringLiteral("C"));
}

TEST_F(ClassGroupsTest, SpokenRaceNames)
{
    TPreferences& P = *LivePreferences;
    P.WavGroup.SpeechText = QStringLiteral("group");
    P.WavRoundNumber.SpeechText = QStringLiteral("round");
    P.WavFinal.SpeechText = QStringLiteral("final");
    P.WavLeg.SpeechText = QStringLiteral("leg");
    P.WavRaceNumber.SpeechText = QStringLiteral("race");
    AddRow(1, QStringLiteral("Buggy"), 'A');
    AddRow(2, QStringLiteral("Buggy"), 'B');
    RaceData->Phonetic.SetValue(2, QStringLiteral("Bugee"));
    AddRow(3, QStringLiteral("Enduro"), 'A', 'E');
    AddRow(4, QStringLiteral("Truck"), ' ');
    // A phonetic name replaces the class name in speech, but one made only of blanks is ignored,
    // so Truck is still spoken.
    RaceData->Phonetic.SetValue(4, QStringLiteral("  "));
    AddRace(1, 1, 2);
    AddRace(2, 2, 2);
    AddRace(3, 3, 2);
    AddRace(4, 4, 2);
    AddRace(5, 2, 16);
    AddRace(6, 1, 17);
    // The race number counts within the round, so overall races 5 and 6 are each race 1 of their
    // own round. Round 16 is spoken as the final without a leg, and round 17 as leg 2.
    const char* Texts[] = {
        "Buggy group A, round 2, race 1",
        "Bugee group B, round 2, race 2",
        "Enduro, round 2, race 3",          // an enduro class speaks no group
        "Truck, round 2, race 4",
        "Bugee group B final, race 1",
        "Buggy group A final leg 2, race 1",
    };
    for (int Race = 1; Race <= 6; ++Race) {
        SCOPED_TRACE(Race);
        QString Text;
        GetSpokenRaceName(Race, Text);
        EXPECT_EQ(Text, QString::fromLatin1(Texts[Race - 1]));
    }
}

TEST_F(ClassGroupsTest, NextRoundEmptyRowsAndMostHeats)
{
    AddRow(1, QStringLiteral("Buggy"), 'A');
    AddRow(2, QStringLiteral("Truck"), ' ');
    AddRow(3, QStringLiteral("Buggy"), 'B');
    RaceData->NumberHeats.SetValue(1, int32_t(2));
    RaceData->NumberHeats.SetValue(2, int32_t(5));
    RaceData->NumberHeats.SetValue(3, int32_t(4));
    AddRace(1, 1, 1);
    AddRace(2, 2, 1);
    AddRace(3, 3, 1);
    AddRace(4, 2, 2);
    AddRace(5, 1, 3);
    // The search covers the class, not just the row: race 3 is Buggy B, yet finds round 3 through
    // Buggy A's race 5. Race 4 has no later Truck race and gives its own round 2. Position 0 gives
    // 1, and the unused position 9 gives 3.
    const std::pair<int, int> Rounds[] = {{0, 1}, {1, 3}, {2, 2}, {3, 3}, {4, 2}, {5, 3}, {9, 3}};
    for (const auto& [Race, Round] : Rounds)
        EXPECT_EQ(GetNextRoundOfClass(Race), Round) << Race;
    EXPECT_EQ(GetMaxNumberHeats(), 5);

    Enter(3, 2, QStringLiteral("Ann"));
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    // Fills Match with the rows of the Buggy class, which is what the deletion works from. Truck
    // has no drivers either but is not matched, so it stays.
    GetDrivers(1, 1, false, false, false, List, Match);
    DeleteEmptyMatchedRaces(Match);
    // Only the empty Buggy A row went, with its races; the later rows moved up.
    EXPECT_EQ(RaceData->Name.GetValue(1), QStringLiteral("Truck"));
    EXPECT_EQ(RaceData->Name.GetValue(2), QStringLiteral("Buggy"));
    EXPECT_EQ(RaceData->Group.GetValue(2), QLatin1Char('B'));
    EXPECT_TRUE(RaceData->Name.GetValue(3).isEmpty());
    // The pointers were 1, 2, 3, 2, 1. Races 1 and 5 go with row 1, and the remaining 2, 3, 2 drop
    // by one to follow the moved rows, leaving 1, 2, 1 and then 0.
    EXPECT_EQ(OverallRaces->RacePointer.GetValue(1), 1);
    EXPECT_EQ(OverallRaces->RacePointer.GetValue(2), 2);
    EXPECT_EQ(OverallRaces->RacePointer.GetValue(3), 1);
    EXPECT_EQ(OverallRaces->RacePointer.GetValue(4), 0);
}

} // namespace
