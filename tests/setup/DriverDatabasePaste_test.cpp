/*
 * Checks the traffic between the driver database and the meeting: pasting a driver into a race
 * slot, pasting a class as a race row, and counting meetings raced. The fixture fills global
 * tables with a small meeting and two drivers, then puts its own screen state and database
 * controls in place through seams. A test sets the chosen node, slot or preference, calls the
 * operation and reads the tables back. The tables and the shown race and slot are shared globals,
 * so what one call leaves behind is where the next call in the same test starts.
 */
#include "kit/tvDialogs.h"
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "progression/SetupWindows.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseOperations.h"
#include "setup/DriverDatabaseRecords.h"
#include "setup/MeetingsScreen.h"
#include "setup/DriverDatabaseTest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <optional>

namespace {

// The choices the setup screen's database controls would hold.
class TChosenControls : public TSetupDatabaseControls {
public:
    // Number of the driver whose tree node is chosen. With 0 no node is chosen, and a paste that
    // takes its driver from the tree fails.
    int TreeDriver = 0;
    // Place of the sub-record among the driver's own, counted from 1; 0 is the driver node itself.
    // Driver 2 with child 2 leads to table row 3, because row 1 belongs to driver 1.
    int TreeChild = 0;
    int OtherItem = -1;
    QString OtherText;
    // Class numbers in the order PasteRace takes them, which need not be ascending.
    QList<int> Selected;
    // A count rather than a flag, so a test can tell one call for the whole selection from one
    // call per class.
    int Deselected = 0;

    void SelectedTreeNode(int& Driver, int& Child) const override
    {
        Driver = TreeDriver;
        Child = TreeChild;
    }
    int OtherClassItem() const override { return OtherItem; }
    QString OtherClassText() const override { return OtherText; }
    QList<int> SelectedDatabaseClasses() const override { return Selected; }
    void DeselectDatabaseClasses() override { ++Deselected; }
};

// A meeting of "Buggy" (row 1, three drivers) and "Truggy" (row 2) with slots 1 to 4 flagged,
// and a database of Alice Brown (Buggy) and Zed Quick (Buggy raced 2017, Truggy raced 2018).
class DriverDatabasePasteTest : public TDriverDatabaseTest {
protected:
    void SetUp() override
    {
        TDriverDatabaseTest::SetUp();
        SetUpSmallMeeting();
        LivePreferences->MaximumCarsInRace = 6;
        // The last two flags are blanks: slots 5 and 6 are within the six-car limit but count as
        // unflagged. With three drivers entered, slot 4 is the only free flagged slot of race 1.
        const QStringList Flags = {"Red", "Blue", "Green", "Black", " ", " "};
        for (int Slot = 1; Slot <= Flags.size(); ++Slot)
            LivePreferences->CarFlag.SetValue(Slot, Flags[Slot - 1]);
        ScreenRaceNumber = 1;
        ScreenDriverNumber = 1;
        // Sub-record rows follow the driver order: row 1 is driver 1 in class 1, rows 2 and 3 are
        // driver 2 in classes 1 and 2. The look-ups in the tests return these row numbers.
        MakeDrivers({QStringLiteral("Alice Brown"), QStringLiteral("Zed Quick")}, {{1}, {1, 2}});
        Classes().Name.SetValue(1, QStringLiteral("Buggy"));
        Classes().Name.SetValue(2, QStringLiteral("Truggy"));
        Drivers().Club.SetValue(2, QStringLiteral("Hilltop"));
        Drivers().ID1.SetValue(2, 77);
        Subs().Fees.SetValue(2, 12.5);
        // Lower case here against "Green" in the preferences, so the paste by last flag has to
        // ignore case to find slot 3.
        Subs().Flag.SetValue(2, QStringLiteral("green"));
        Subs().Freq.SetValue(2, 1, QStringLiteral("27.125"));
        Subs().Freq.SetValue(2, 2, QStringLiteral("27.145"));
        Subs().FUsed.SetValue(2, 2);
        Subs().FreqBand1.SetValue(2, 0);
        // Together with row 3 this pair needs a real date comparison: as plain text "12/05/2017"
        // sorts after "01/06/2018", although it is a year older.
        Subs().LastRun.SetValue(2, QStringLiteral("12/05/2017"));
        Subs().Specs.SetValue(3, QStringLiteral("4wd"));
        Subs().LastRun.SetValue(3, QStringLiteral("01/06/2018"));
        GuardWindows.emplace(SetupWindowsRoutine, &SetupScreenShownState);
        ControlsInPlace.emplace(SetupDatabaseControls, &Controls);
    }

    void TearDown() override
    {
        // The seams go in the reverse order of SetUp, and before the base fixture takes its own
        // state down.
        ControlsInPlace.reset();
        GuardWindows.reset();
        TDriverDatabaseTest::TearDown();
    }

    static QString EntryName(int Row, int Slot) { return RaceEntries->Name.GetValue(Row, Slot); }

    // Declared before the seam that holds its address, so the seam is destroyed first even if
    // TearDown did not reset it.
    TChosenControls Controls;
    // Held in an optional because the seam can only be set after the base SetUp, and because one
    // test takes it out early.
    std::optional<TScopedSeam<TSetupWindowsRoutine>> GuardWindows;
    std::optional<TScopedSeam<TSetupDatabaseControls*>> ControlsInPlace;
};

TEST_F(DriverDatabasePasteTest, ComboPasteFillsTheShownSlotFromTheClassSubRecord)
{
    ScreenDriverNumber = 4;
    // The last argument asks for a look-up only: the result is then a sub-record row, not a paste
    // status. Race 1 is "Buggy", so driver 2 gives row 2 rather than row 3.
    EXPECT_EQ(PasteDriverRecord(2, 1, QLatin1Char('k'), true), 2) << "look-up gives the Buggy sub-record";
    EXPECT_TRUE(EntryName(1, 4).isEmpty()) << "a look-up pastes nothing";
    EXPECT_EQ(PasteDriverRecord(2, 1, QLatin1Char('k'), false), PASTE_DONE);
    const TResizeDriver& E = *RaceEntries;
    EXPECT_EQ(EntryName(1, 4), QStringLiteral("Zed Quick"));
    EXPECT_EQ(E.Club.GetValue(1, 4), QStringLiteral("Hilltop"));
    EXPECT_EQ(E.ID1.GetValue(1, 4), 77);
    EXPECT_DOUBLE_EQ(E.EntryFees.GetValue(1, 4), 12.5);
    EXPECT_EQ(E.Frequencies.GetValue(1, 4, 2), QStringLiteral("27.145"));
    EXPECT_EQ(E.FreqUsed.GetValue(1, 4), 2);
    EXPECT_TRUE(E.AutoCalcFees.GetValue(1, 4));
    EXPECT_EQ(PasteDriverRecord(9, 1, QLatin1Char('k'), false), PASTE_FAILED) << "no such driver";
}

TEST_F(DriverDatabasePasteTest, FeeAndIdentifierSettings)
{
    struct TCase {
        char Fee;
        bool PasteID1;
        double Expected;
        int ID1;
    };
    LivePreferences->DatabaseFeeToPaste = 8.25;
    ScreenDriverNumber = 4;
    // 'D' takes the fee of the sub-record (12.5), 'S' the fixed fee from the preferences (8.25)
    // and 'Z' gives 0. ID1 arrives as 77 only when its own setting is on, whatever the fee choice.
    for (const TCase& Case : {TCase{'D', true, 12.5, 77}, TCase{'S', false, 8.25, 0}, TCase{'Z', true, 0, 77}}) {
        // Slot 4 is still filled from the case before, so both values are put back first. 99
        // matches no expected fee, which means a paste that leaves the fee alone fails the check,
        // even in the zero case.
        RaceEntries->EntryFees.SetValue(1, 4, 99);
        RaceEntries->ID1.SetValue(1, 4, 0);
        LivePreferences->DatabasePasteFee = QLatin1Char(Case.Fee);
        LivePreferences->DatabasePasteID1 = Case.PasteID1;
        ASSERT_EQ(PasteDriverRecord(2, 1, QLatin1Char('k'), false), PASTE_DONE);
        EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 4), Case.Expected) << Case.Fee;
        EXPECT_EQ(RaceEntries->ID1.GetValue(1, 4), Case.ID1) << Case.Fee;
    }
}

TEST_F(DriverDatabasePasteTest, FirstEmptyFlaggedSlotAndAFullRace)
{
    // Race argument 0 means the race on screen, here race 1, and the driver comes from the tree
    // node instead of the first argument.
    Controls.TreeDriver = 1;
    ASSERT_EQ(PasteDriverRecord(PASTE_FIRST_FLAGGED_SLOT, 0, QLatin1Char('b'), false), PASTE_DONE);
    EXPECT_EQ(EntryName(1, 4), QStringLiteral("Alice Brown"));
    EXPECT_EQ(ScreenDriverNumber, 4) << "the shown race follows the paste";
    // Slots 5 and 6 have no flag: the race is full now.
    EXPECT_EQ(PasteDriverRecord(PASTE_FIRST_FLAGGED_SLOT, 0, QLatin1Char('b'), false), PASTE_FAILED);
    // Into another race the shown slot stays.
    EXPECT_EQ(PasteDriverRecord(PASTE_FIRST_FLAGGED_SLOT, 2, QLatin1Char('b'), false), PASTE_DONE);
    // Race 2 has one driver, so its first free flagged slot is 2.
    EXPECT_EQ(EntryName(2, 2), QStringLiteral("Alice Brown"));
    EXPECT_EQ(ScreenDriverNumber, 4);
    Controls.TreeDriver = 0;
    EXPECT_EQ(PasteDriverRecord(PASTE_FIRST_FLAGGED_SLOT, 2, QLatin1Char('b'), false), PASTE_FAILED) << "no node";
}

TEST_F(DriverDatabasePasteTest, TreeNodesChooseTheSubRecord)
{
    // A sub-record node: its own record, whatever the race.
    Controls.TreeDriver = 2;
    // Race 1 would call for the "Buggy" row 2, yet the chosen node wins and row 3 comes back. The
    // look-up also makes the driver of the node the current one.
    Controls.TreeChild = 2;
    EXPECT_EQ(PasteDriverRecord(PASTE_FIRST_FLAGGED_SLOT, 1, QLatin1Char('b'), true), 3);
    EXPECT_EQ(DbCurrentDriver, 2);
    // A driver node in a race of a class it has no record for: the one raced last.
    Controls.TreeChild = 0;
    // No class has this name, so the dates decide: row 3 (01/06/2018) beats row 2 (12/05/2017).
    // Moving row 2 to 02/06/2018, one day later than row 3, turns the result round.
    RaceData->Name.SetValue(1, QStringLiteral("Stock"));
    EXPECT_EQ(PasteDriverRecord(PASTE_FIRST_FLAGGED_SLOT, 1, QLatin1Char('b'), true), 3);
    Subs().LastRun.SetValue(2, QStringLiteral("02/06/2018"));
    EXPECT_EQ(PasteDriverRecord(PASTE_FIRST_FLAGGED_SLOT, 1, QLatin1Char('b'), true), 2);
    // The other-class list names the class instead of the race shown.
    Controls.OtherItem = 1;
    // Matched without regard to case and outer blanks. Row 2 is the latest raced by now, so
    // getting row 3 proves that the class name goes before the date.
    Controls.OtherText = QStringLiteral(" truggy ");
    EXPECT_EQ(PasteDriverRecord(PASTE_FIRST_FLAGGED_SLOT, 0, QLatin1Char('b'), true), 3);
}

TEST_F(DriverDatabasePasteTest, DoubleClickOnADriverNeedsTheSetting)
{
    Controls.TreeDriver = 1;
    LivePreferences->DatabaseUseDoubleClick = false;
    // With the setting off the call still reports PASTE_DONE although no slot was filled. The
    // status alone is therefore no proof of a paste, and the entry has to be checked too.
    EXPECT_EQ(PasteDriverRecord(PASTE_FIRST_FLAGGED_SLOT, 0, QLatin1Char('C'), false), PASTE_DONE);
    EXPECT_TRUE(EntryName(1, 4).isEmpty());
    LivePreferences->DatabaseUseDoubleClick = true;
    EXPECT_EQ(PasteDriverRecord(PASTE_FIRST_FLAGGED_SLOT, 0, QLatin1Char('C'), false), PASTE_DONE);
    EXPECT_EQ(EntryName(1, 4), QStringLiteral("Alice Brown"));
}

TEST_F(DriverDatabasePasteTest, PasteAtTheLastFlag)
{
    Controls.TreeDriver = 2;
    ASSERT_EQ(PasteDriverRecord(PASTE_AT_LAST_FLAG, 0, QLatin1Char('b'), false), PASTE_DONE);
    // Slot 3 already held a driver: a flag match replaces the entry there instead of looking for a
    // free slot.
    EXPECT_EQ(EntryName(1, 3), QStringLiteral("Zed Quick")) << "slot of flag Green";
    Subs().Flag.SetValue(2, QStringLiteral("Purple"));
    // Slot 5 carries no flag and is empty. It can only be filled through the question about the
    // cursor position, not by a match.
    ScreenDriverNumber = 5;
    {
        // The block ends this script before the next one is made, so the refused and the accepted
        // paste each have their own answer.
        TScriptedDialogs Dialogs;
        Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("No match for flag Purple in race."));
        EXPECT_EQ(PasteDriverRecord(PASTE_AT_LAST_FLAG, 0, QLatin1Char('b'), false), PASTE_FAILED);
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(EntryName(1, 5).isEmpty());
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Paste at current cursor position?"));
    EXPECT_EQ(PasteDriverRecord(PASTE_AT_LAST_FLAG, 0, QLatin1Char('b'), false), PASTE_DONE);
    EXPECT_EQ(EntryName(1, 5), QStringLiteral("Zed Quick"));
    EXPECT_TRUE(Dialogs.Failures().isEmpty());
}

TEST_F(DriverDatabasePasteTest, CopyModeCopiesTheShownEntry)
{
    // No tree node is chosen in this test. Mode 'D' reads its source from the shown race and slot,
    // race 1 slot 2, and the arguments only name the target.
    ScreenDriverNumber = 2;
    RaceEntries->Club.SetValue(1, 2, QStringLiteral("Lakeside"));
    ASSERT_EQ(PasteDriverRecord(PASTE_FIRST_FLAGGED_SLOT, 2, QLatin1Char('D'), false), PASTE_DONE);
    EXPECT_EQ(EntryName(2, 2), QStringLiteral("Carl Dunn"));
    EXPECT_EQ(RaceEntries->Club.GetValue(2, 2), QStringLiteral("Lakeside"));
    EXPECT_EQ(EntryName(1, 2), QStringLiteral("Carl Dunn")) << "a copy, not a move";
}

TEST_F(DriverDatabasePasteTest, RefusedWithoutASelectedRaceRow)
{
    GuardWindows.reset();
    // A default state has no race row selected, which must stop even a paste whose driver and race
    // are valid.
    const TScopedSeam<TSetupWindowsRoutine> NoScreen(SetupWindowsRoutine, [] { return TSetupWindowsState(); });
    TScriptedDialogs Dialogs;
    // Any question would be answered Yes, so the refusal cannot come from a declined dialog.
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    EXPECT_EQ(PasteDriverRecord(2, 1, QLatin1Char('k'), false), PASTE_FAILED);
    EXPECT_TRUE(EntryName(1, 4).isEmpty());
}

// ---- Classes as race rows ----

TEST_F(DriverDatabasePasteTest, PastingAClassTwiceGivesSuccessiveGroups)
{
    Classes().Name.SetValue(2, QStringLiteral("Stock"));
    Classes().MinLap.SetValue(2, 14);
    // A negative argument names one class directly, here class 2. Rows 1 and 2 are taken, so the
    // calls fill rows 3 and 4, and the second gets the next group letter because the name is
    // already there.
    PasteRace(-2);
    PasteRace(-2);
    EXPECT_EQ(RaceData->Name.GetValue(3), QStringLiteral("Stock"));
    EXPECT_EQ(RaceData->Name.GetValue(4), QStringLiteral("Stock"));
    EXPECT_EQ(RaceData->MinLap.GetValue(4), 14);
    EXPECT_EQ(RaceData->Group.GetValue(3), QLatin1Char('A'));
    EXPECT_EQ(RaceData->Group.GetValue(4), QLatin1Char('B'));
}

TEST_F(DriverDatabasePasteTest, ClassTimesFollowTheGroup)
{
    Classes().Name.SetValue(2, QStringLiteral("Stock"));
    // Triples of group (from 0), round and seconds: group A round 1 is 300, group B round 1 is
    // 360, group A round 2 is 0.
    Classes().RaceTimesByRnd.SetValue(2, QStringLiteral("0,1,300,1,1,360,0,2,0"));
    Classes().FinalTimeByGroup.SetValue(2, 1, 420);
    Classes().FinalsNumberByGroup.SetValue(2, 2, 3);
    // Each item is race.round, and its position is the index into OverallRaces. Position 5 is race
    // 3 in round 2, which meets the zero triple and so keeps the 200 set beforehand.
    SetOrderText(QStringLiteral("1.1 2.1 3.1 4.1 3.2"));
    OverallRaces->RaceTime.SetValue(5, 200);
    PasteRace(-2);
    PasteRace(-2);
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(3), 300) << "group A, round 1";
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(4), 360) << "group B, round 1";
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(5), 200) << "a time of 0 is not taken";
    // The group columns count from 1: column 1 goes to race 3 as group A, column 2 to race 4 as
    // group B.
    EXPECT_EQ(RaceData->DefaultFinalTime.GetValue(3), 420);
    EXPECT_EQ(RaceData->NumberFinals.GetValue(4), 3);
}

TEST_F(DriverDatabasePasteTest, SelectedClassesFillTheFirstFreeRows)
{
    Classes().Name.SetValue(3, QStringLiteral("Stock"));
    // A row with this placeholder name counts as free, so the first class lands in row 3 and not
    // behind it.
    RaceData->Name.SetValue(3, QStringLiteral("<New Race>"));
    // A positive argument to PasteRace works through this selection in list order: class 3 goes to
    // row 3 and class 2 to row 4.
    Controls.Selected = {3, 2};
    PasteRace(1);
    EXPECT_EQ(RaceData->Name.GetValue(3), QStringLiteral("Stock"));
    EXPECT_EQ(RaceData->Name.GetValue(4), QStringLiteral("Truggy"));
    EXPECT_EQ(Controls.Deselected, 1);
}

TEST_F(DriverDatabasePasteTest, ControlledPracticeAlreadyEnteredStopsThePaste)
{
    Classes().Name.SetValue(3, QStringLiteral("Open Practice"));
    Classes().ControlPractice.SetValue(3, true);
    // Differs from the class name in case and a trailing blank, and must still be seen as the same
    // session.
    RaceData->Name.SetValue(3, QStringLiteral("OPEN PRACTICE "));
    Classes().Name.SetValue(4, QStringLiteral("Stock"));
    // The practice class stands in the middle: class 4 before it is pasted, class 1 after it is
    // not, and nothing is undone.
    Controls.Selected = {4, 3, 1};
    TScriptedDialogs Dialogs;
    PasteRace(1);
    EXPECT_EQ(RaceData->Name.GetValue(4), QStringLiteral("Stock")) << "rows pasted before stay";
    EXPECT_TRUE(RaceData->Name.GetValue(5).isEmpty());
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_TRUE(Dialogs.Texts().last().startsWith(QStringLiteral("Cannot paste controlled practice session:\r\nOpen Practice")));
}

// ---- Meetings raced ----

class RacedDriversTest : public DriverDatabasePasteTest {
protected:
    void SetUp() override
    {
        DriverDatabasePasteTest::SetUp();
        // QFile::copy does not create folders, so the target has to exist before the fixtures are
        // copied.
        QDir().mkpath(SaveDirectory);
        const QString Fixture = QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat");
        // Two races with the same drivers; a name with one digit is no race result file.
        for (const char* Name : {"Race Result01.dat", "Race Result02.dat", "Race Result3.dat"})
            ASSERT_TRUE(QFile::copy(Fixture, SaveDirectory + QLatin1Char('/') + QLatin1String(Name)));
        // Both counters start at different values above zero, so a reset or a mix-up of the two
        // would show.
        Drivers().NumMeetings.SetValue(1, 4);
        Drivers().NumMeetingsEver.SetValue(1, 9);
    }
};

TEST_F(RacedDriversTest, EachRacedDriverCountsOnce)
{
    TScriptedDialogs Dialogs;
    UpdateDatabaseForRacedDrivers(false);
    // Driver 1 is in both result files, yet 4 becomes 5 and not 6: the files are gathered first by
    // driver, not added one by one.
    EXPECT_EQ(Drivers().NumMeetings.GetValue(1), 5);
    EXPECT_EQ(Drivers().NumMeetingsEver.GetValue(1), 10);
    const QStringList Texts = Dialogs.Texts();
    EXPECT_TRUE(Texts.contains(QStringLiteral(
        "Driver not found in Database when attempting to to increment meetings competed: Carl Dunn")))
        << Texts.join(QLatin1Char('\n')).toStdString();
    // The list is searched for this whole text, so the summary must name driver 1 alone, closing
    // comma included.
    EXPECT_TRUE(Texts.contains(QStringLiteral("The following drivers had their meeting count incremented: Alice Brown,")));
}

TEST_F(RacedDriversTest, QuietCountsWithoutTheSummary)
{
    // Gives driver 2 a name from the results in another case. Its count goes from 0 to 1, so names
    // are matched without regard to case.
    Drivers().Name.SetValue(2, QStringLiteral("carl dunn"));
    TScriptedDialogs Dialogs;
    UpdateDatabaseForRacedDrivers(true);
    EXPECT_EQ(Drivers().NumMeetings.GetValue(1), 5);
    EXPECT_EQ(Drivers().NumMeetings.GetValue(2), 1);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Display), 0);
}

}  // namespace
