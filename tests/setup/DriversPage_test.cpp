/*
 * Works the drivers page of the meeting setup screen, partly by real clicks and keys and partly by
 * calling its handlers, and checks the global entry tables, the saved entries file and the
 * recorded dialogs. The fixture fills two races; a test opens the screen, finds controls by object
 * name, acts on them and reads the results. Page and tests share ScreenRaceNumber and
 * ScreenDriverNumber, which name the selected entry. A second fixture adds a database of three
 * drivers. Tests that depend on focus, clicks or visibility must show the window first, and a
 * closed screen is gone only after its deferred deletion has been carried out.
 */
#include "setup/DriversPage.h"

#include "decoder/DecoderState.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDatabaseComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvComboBox.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvModalResult.h"
#include "kit/tvSpinButton.h"
#include "meeting/MeetingRoutines.h"
#include "kit/tvStringGrid.h"
#include "meeting/MeetingEntries.h"
#include "model/DriverPasteBuffer.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/Validations.h"
#include "progression/SetupWindows.h"
#include "race/RaceMonitorFeed.h"
#include "setup/ApplySetup.h"
#include "model/DatabaseTables.h"
#include "model/InstallationFolders.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseRecords.h"
#include "setup/DriverDatabaseTree.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/DriverSlots.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"

#include "SetupTest.h"
#include "support/TestSupport.h"
#include "../kit/WheelTurn.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSize>
#include <QLineEdit>
#include <QListView>

#include <QApplication>
#include <QScreen>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QMenuBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Declared ahead because OpenOnFirstRace calls it, while the definition stands further down with
// the other mouse and keyboard helpers.
static void ShowDriversPageActive();

// Row 1 is Stock A with Ann, Bob and Cy in slots 1 to 3, and row 2 is Buggy with Di in slot 1. The
// remaining slots up to 6 are empty but flagged. The slot numbers and driver counts expected by
// the tests rest on this layout, so a change here reaches nearly all of them.
class DriversPageTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        DriverBuffer.clear();
        LivePreferences->MaximumCarsInRace = 6;
        // The screen opens on the page, race and driver that these globals name. They are
        // therefore set before Open is called, and a test that wants another start changes them
        // first.
        SetupPageIndex = SetupDriversPage;
        ScreenRaceNumber = 1;
        ScreenDriverNumber = 1;
        RaceRunningState = RUNNING_NOTHING;
        RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 1, 0);
        RaceRow(2, QStringLiteral("Buggy"), QLatin1Char(' '), 1, 0);
        // A zero time is itself a problem for VerifyMeetingSetup. Both rows get a time so that the
        // meeting verifies without a problem until a test makes one.
        for (int Row = 1; Row <= 2; ++Row)
            RaceData->DefaultHeatTime.SetValue(Row, 5);
        Name(1, 1, "Ann Baker");
        Name(1, 2, "Bob Carter");
        Name(1, 3, "Cy Dunn");
        Name(2, 1, "Di Evans");
        // Each item is a race row and a round: round 1 of row 1, then round 1 of row 2.
        SetOrderText(QStringLiteral("1.1 2.1"));
        MeetingDescription = QStringLiteral("Club Day");
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
        // Held in an optional so that the replacement starts here and can be ended in TearDown at
        // a chosen point, before the base fixture is taken down.
        GuardWindows.emplace(SetupWindowsRoutine, &SetupScreenShownState);
    }

    void TearDown() override
    {
        // Null when the test has closed the screen itself, and deleting null does nothing. An open
        // screen goes first, while the replaced windows routine and the base fixture's data are
        // still in place.
        delete SetupMeetingsForm.data();
        DriverBuffer.clear();
        GuardWindows.reset();
        TSetupTest::TearDown();
    }

    static void Name(int Row, int Slot, const char* Text) { RaceEntries->Name.SetValue(Row, Slot, QString::fromLatin1(Text)); }

    // Gives null when the screen or the page is missing or the widget of that name has another
    // type, so a caller asserts on the result before using it. The EXPECT records a missing screen
    // but does not stop the test.
    TDriversPage* Open()
    {
        ShowMeetingsScreen(false, false);
        EXPECT_TRUE(SetupMeetingsForm);
        return SetupMeetingsForm ? dynamic_cast<TDriversPage*>(SetupMeetingsForm->findChild<QWidget*>(QStringLiteral("DriversPage"))) : nullptr;
    }
    // The drivers page shown, on the meeting's first race.
    TDriversPage* OpenOnFirstRace()
    {
        TDriversPage* Page = Open();
        if (Page == nullptr)
            return nullptr;
        ShowDriversPageActive();
        ScreenRaceNumber = 1;
        // The race number was set directly in the global, so the controls have to be brought in
        // line with it.
        SetupMeetingsForm->RefreshMeetingScreen(false);
        return Page;
    }

    // Searches all texts recorded so far in the test. It can show that something was said, but not
    // that it was said by the latest action; SaidCount before and after serves for that.
    bool Said(const QString& Part) const
    {
        for (const QString& Text : Dialogs.Texts())
            if (Text.contains(Part))
                return true;
        return false;
    }

    // Counts dialogs, not occurrences: a text that holds the part twice counts once. The count
    // runs on through the test, so an unchanged number after a second action means that the action
    // said nothing new.
    int SaidCount(const QString& Part) const
    {
        int Count = 0;
        for (const QString& Text : Dialogs.Texts())
            Count += Text.contains(Part) ? 1 : 0;
        return Count;
    }

    // The screen is deleted by a deferred delete, and no event loop runs in the body of a test to
    // carry it out. This sends the waiting deletions at once. Without it SetupMeetingsForm would
    // still be set after a successful OK.
    static void FinishClosing() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::optional<TScopedSeam<TSetupWindowsRoutine>> GuardWindows;
};

// ---- The verification of OK ----

TEST_F(DriversPageTest, AZeroRaceTimeIsAProblemOfItsRow)
{
    RaceData->DefaultHeatTime.SetValue(2, 0);
    uint16_t Race = 0, Driver = 0;
    // True means that a problem was found; the two arguments then name the place to show. A fault
    // of the race itself, such as a missing time, gives its row with driver 0.
    EXPECT_TRUE(VerifyMeetingSetup(Race, Driver));
    EXPECT_TRUE(Said(QStringLiteral("Zero race time for Buggy  ")));
    EXPECT_EQ(Race, 2);
    EXPECT_EQ(Driver, 0);
}

TEST_F(DriversPageTest, ClassNamesLikeStockAAndStockBAreReportedFromBothSides)
{
    RaceRow(1, QStringLiteral("Stock A"), QLatin1Char(' '), 1, 0);
    RaceRow(2, QStringLiteral("Stock B"), QLatin1Char(' '), 1, 0);
    uint16_t Race = 0, Driver = 0;
    VerifyMeetingSetup(Race, Driver);
    // Each of the two rows finds the other, hence two messages for one pair of names.
    EXPECT_EQ(SaidCount(QStringLiteral("Possible incorrect multi-group setup")), 2);
    EXPECT_TRUE(Said(QStringLiteral("the groups to A, B, etc")));

    // Names that differ only in letter case are one class, not two groups.
    RaceRow(2, QStringLiteral("stock a"), QLatin1Char(' '), 1, 0);
    VerifyMeetingSetup(Race, Driver);
    // Still 2 from the first verification: the second one added no message of this kind.
    EXPECT_EQ(SaidCount(QStringLiteral("Possible incorrect multi-group setup")), 2);
}

TEST_F(DriversPageTest, TransponderNumbersMustHaveSevenDigitsUnlessClubTransponders)
{
    // The check of the numbers depends on the input method. Other verification tests leave the
    // method alone and pass although their entries carry no number.
    LivePreferences->RaceInputMethod = QLatin1Char('A');
    for (int Slot = 1; Slot <= 3; ++Slot)
        RaceEntries->AMBrc.SetValue(1, Slot, 1234567);
    RaceEntries->AMBrc.SetValue(2, 1, 1234568);
    RaceEntries->AMBrc.SetValue(1, 2, 0);
    RaceEntries->AMBrc.SetValue(1, 3, 2000001);
    uint16_t Race = 0, Driver = 0;
    // 1000000 is the smallest number with seven digits and has to pass. The four entries now hold
    // 1000000, 0, 2000001 and 1234568, so Bob's 0 is the one to be reported.
    RaceEntries->AMBrc.SetValue(1, 1, 1000000);
    EXPECT_TRUE(VerifyMeetingSetup(Race, Driver));
    EXPECT_TRUE(Said(QStringLiteral("MyLaps# for driver: Bob Carter (0) is not 7 digits")));
    EXPECT_EQ(SaidCount(QStringLiteral("is not 7 digits")), 1);
    EXPECT_EQ(Race, 1);
    EXPECT_EQ(Driver, 2);

    LivePreferences->OptionsClubTransponders = true;
    // The same 0 is accepted once club transponders are in use, and the message count below stays
    // at 1.
    EXPECT_FALSE(VerifyMeetingSetup(Race, Driver)) << "0 stands for a club transponder";
    EXPECT_EQ(SaidCount(QStringLiteral("is not 7 digits")), 1);
}

TEST_F(DriversPageTest, AnOtherClassMarkOfTheDriversOwnClassIsCleared)
{
    OtherClassNames->SetValue(1, QStringLiteral("Stock"));
    OtherClassNames->SetValue(2, QStringLiteral("Buggy"));
    // Bob runs in Stock and is marked for other class 1, which is Stock as well. Such a mark is
    // cleared with a message and is not a problem, so the verification returns false.
    RaceEntries->InAnotherClass.SetValue(1, 2, 1);
    uint16_t Race = 0, Driver = 0;
    EXPECT_FALSE(VerifyMeetingSetup(Race, Driver));
    EXPECT_EQ(RaceEntries->InAnotherClass.GetValue(1, 2), 0);
    EXPECT_TRUE(Said(QStringLiteral("the \"other class\" flag has been cleared: \r\nStock\r\nBob Carter")));

    // Another class of the meeting cannot be an "other class".
    RaceEntries->InAnotherClass.SetValue(1, 3, 2);
    // Mark 2 names Buggy, which has a race row in this meeting. This one does count as a problem,
    // and the race and slot of Cy are given back.
    EXPECT_TRUE(VerifyMeetingSetup(Race, Driver));
    EXPECT_TRUE(Said(QStringLiteral("Driver Cy Dunn is set to be regarded as running in Buggy which already exists")));
    EXPECT_EQ(Race, 1);
    EXPECT_EQ(Driver, 3);
}

TEST_F(DriversPageTest, ADriverTwiceInOneClassIsReportedFromBothSides)
{
    RaceRow(2, QStringLiteral("stock"), QLatin1Char('B'), 1, 0);
    // Differs from the entry in row 1 by its small letters and a trailing blank, and the class
    // names differ by case too. Driver and class must still be recognised as the same, with one
    // message for each spelling.
    Name(2, 2, "ann baker ");
    uint16_t Race = 0, Driver = 0;
    EXPECT_TRUE(VerifyMeetingSetup(Race, Driver));
    EXPECT_TRUE(Said(QStringLiteral("Duplicate drivers (ann baker) in Race: Stock")));
    EXPECT_TRUE(Said(QStringLiteral("Duplicate drivers (Ann Baker) in Race: Stock")));
    EXPECT_EQ(Race, 1);
    // A promoted entry is not a duplicate.
    RaceEntries->Promoted.SetValue(2, 2, 1);
    EXPECT_FALSE(VerifyMeetingSetup(Race, Driver));
}

// ---- OK on the screen ----

TEST_F(DriversPageTest, NoToExitAnywayGoesToTheLastProblem)
{
    ASSERT_NE(Open(), nullptr);
    // Started from another page, so that the move to the drivers page after the refusal can be
    // seen.
    SetupMeetingsForm->SelectPage(SetupRaceDataPage);
    LivePreferences->RaceInputMethod = QLatin1Char('A');
    for (int Slot = 1; Slot <= 3; ++Slot)
        RaceEntries->AMBrc.SetValue(1, Slot, 1234560 + Slot);
    // The drivers of row 1 have seven-digit numbers, 1234561 to 1234563. Di's 42 is the problem
    // that the screen must go to: row 2, slot 1.
    RaceEntries->AMBrc.SetValue(2, 1, 42);
    // Queued before OK is pressed, because the question is asked and answered inside that call.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Exit anyway?"));
    SetupMeetingsForm->OkButtonClick();
    FinishClosing();
    ASSERT_TRUE(SetupMeetingsForm) << "the screen stays open";
    EXPECT_EQ(SetupMeetingsForm->CurrentPage(), SetupDriversPage);
    EXPECT_EQ(ScreenRaceNumber, 2);
    EXPECT_EQ(ScreenDriverNumber, 1);

    // Mended, OK verifies again and leaves.
    RaceEntries->AMBrc.SetValue(2, 1, 7654321);
    // The No was used up by the first question. With 42 replaced by a seven-digit number no
    // question is expected, so no further answer is queued.
    SetupMeetingsForm->OkButtonClick();
    FinishClosing();
    EXPECT_FALSE(SetupMeetingsForm);
}

// A new controlled practice without its duration: OK says so once, and every driver without a
// proper transponder number in one message, then keeps the screen, saving nothing, until the
// duration is set; the question that follows lists what was found.
TEST_F(DriversPageTest, OkWaitsForAPracticeDurationAndListsWhatItFound)
{
    LivePreferences->RaceInputMethod = QLatin1Char('A');
    // Ann alone gets a proper number. Bob, Cy and Di keep 0 and make up the list of three expected
    // below.
    RaceEntries->AMBrc.SetValue(1, 1, 1234561);
    ASSERT_NE(Open(), nullptr);
    // The practice takes row 1 and the two races move down. Ann's number moves with her entry,
    // which is why she is missing from the list of faulty numbers.
    SetupMeetingsForm->findChild<QAction*>(QStringLiteral("NewPracticeMenu"))->trigger();
    ASSERT_TRUE(RaceData->ControlPractice.GetValue(1));
    RaceData->DefaultHeatTime.SetValue(1, 0);
    const QString File = EntriesFileName(SaveDirectory);
    // Removed once the screen is open, so that a file found later can only have been written by
    // OK.
    QFile::remove(File);
    auto* Ok = SetupMeetingsForm->findChild<QPushButton*>(QStringLiteral("OkButton"));
    ASSERT_NE(Ok, nullptr);
    QTest::mouseClick(Ok, Qt::LeftButton);
    FinishClosing();
    ASSERT_TRUE(SetupMeetingsForm) << "the screen stays open";
    // While the duration is missing the user is told what is wrong but is not asked whether to
    // exit anyway; there is no way out by answering Yes.
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 0);
    EXPECT_EQ(SaidCount(QStringLiteral("Zero race time for Controlled Practice")), 1);
    EXPECT_TRUE(Said(QStringLiteral("Set the duration before leaving with OK.")));
    EXPECT_EQ(SaidCount(QStringLiteral("not 7 digits")), 1);
    EXPECT_TRUE(Said(QStringLiteral("MyLaps# is not 7 digits for these drivers:\r\nBob Carter (0)\r\nCy Dunn (0)\r\nDi Evans (0)")));
    // The missing duration decides the page shown: the race data page on row 1, although drivers
    // have faults as well.
    EXPECT_EQ(SetupMeetingsForm->CurrentPage(), SetupRaceDataPage);
    EXPECT_EQ(ScreenRaceNumber, 1);
    EXPECT_FALSE(QFile::exists(File)) << "nothing saved while the duration is missing";

    RaceData->DefaultHeatTime.SetValue(1, 5);
    // The answer is tied to the text expected in the question. It covers the summary, a count of 3
    // drivers in place of the names listed before.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("MyLaps# not 7 digits: 3 drivers\r\n"));
    QTest::mouseClick(Ok, Qt::LeftButton);
    FinishClosing();
    EXPECT_FALSE(SetupMeetingsForm);
    ASSERT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 1);
    // The summary comes first and the question itself last, so the end of the text is compared
    // here and its beginning by the queued answer above.
    for (const TDialogRequest& Request : Dialogs.Requests()) {
        if (Request.Kind == TDialogKind::AskYesNo) {
            EXPECT_TRUE(Request.Text.endsWith(QStringLiteral("\r\n\r\nExit anyway?"))) << Request.Text.toStdString();
        }
    }
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('|')).toStdString();
}

TEST_F(DriversPageTest, OkSavesTheEntriesOnlyAfterChanges)
{
    const QString File = EntriesFileName(SaveDirectory);
    ASSERT_NE(Open(), nullptr);
    // Removed after opening, so that the opening itself cannot account for the file. What OK does
    // is then the sole thing tested.
    QFile::remove(File);
    SetupMeetingsForm->OkButtonClick();
    FinishClosing();
    EXPECT_FALSE(QFile::exists(File)) << "nothing changed, nothing saved";

    // The first OK closed the screen, so it is opened afresh. SetFormAsChanged stands in for an
    // edit, and with it the same OK must write the file.
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->SetFormAsChanged();
    SetupMeetingsForm->OkButtonClick();
    FinishClosing();
    EXPECT_TRUE(QFile::exists(File));
}

TEST_F(DriversPageTest, TheRaceMonitorGetsEveryEntryEveryRowAndTheRunLast)
{
    LivePreferences->RaceMonitor = true;
    RaceEntries->AMBrc.SetValue(1, 2, 1234567);
    RaceEntries->Specs.SetValue(1, 2, QStringLiteral("Losi"));
    ASSERT_TRUE(RaceMonitorSetup(0));
    // Created after the feed is set up and before OK is pressed, so that it is there to receive
    // the records sent on closing.
    TRaceMonitorReader Feed;
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->OkButtonClick();
    FinishClosing();
    const QStringList Records = Feed.Take();
    // Builds a pattern such as ^\$C, for the start of a record. The backslash makes the dollar a
    // plain character, and the comma keeps $C from also matching $COMP.
    auto Tagged = [&Records](const char* Tag) { return Records.filter(QRegularExpression(QStringLiteral("^\\") + Tag + ",")); };
    // One $A and one $COMP for each of the four entries, one $C for each of the two race rows, and
    // a single $R.
    EXPECT_EQ(Tagged("$A").size(), 4);
    EXPECT_EQ(Tagged("$COMP").size(), 4);
    EXPECT_EQ(Tagged("$C").size(), 2);
    EXPECT_EQ(Tagged("$R").size(), 1);
    // Position 1 is the second entry, Bob, whose name is split at the space into first and last
    // name. His number is in this record and his specs, Losi, in the $COMP record.
    EXPECT_EQ(Tagged("$A").value(1), "$A,,\"2\",1234567,\"Bob\",\"Carter\",\"\",1\r\n");
    EXPECT_EQ(Tagged("$COMP").value(1), "$COMP,\"\",\"2\",2,\"Bob\",\"Carter\",\"\",\"Losi\"\r\n");
    EXPECT_EQ(Tagged("$C").value(1), "$C,2,\"Buggy\"\r\n");
    // The run comes after the entries and classes it refers to, so it has to be the last record of
    // all.
    EXPECT_EQ(Records.value(Records.size() - 1), "$R,1,\"Club Day\"\r\n");

    // The feed itself stays up and only the preference is off. An empty result therefore shows
    // that OK looks at the preference.
    LivePreferences->RaceMonitor = false;
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->OkButtonClick();
    FinishClosing();
    EXPECT_TRUE(Feed.Take().isEmpty());
    RaceMonitorShutdown();
}

// ---- The page ----

TEST_F(DriversPageTest, TheGridShowsTheSlotsWithBlankFlagsAndTheTotals)
{
    LivePreferences->CarFlag.SetValue(4, QStringLiteral(" "));
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    // Six slots and the heading row, which is row 0. Grid rows and slot numbers are therefore the
    // same from 1 on.
    EXPECT_EQ(Grid->RowCount(), 7);
    EXPECT_EQ(Grid->Rows(0), QStringList({"Flag/#", "Name"}));
    EXPECT_EQ(Grid->Rows(2), QStringList({"Blu", "Bob Carter"}));
    EXPECT_EQ(Grid->Rows(4), QStringList({"(blank)", ""}));
    EXPECT_EQ(Control<QLabel>("TotalLabel")->text(), "Entries- Class: 3 Total: 4 Total fees: 0.00   ");
    EXPECT_EQ(Control<QLabel>("DriverNameHeadingLabel")->text(), "Driver: Ann Baker  Flag: Red Stock A");

    // Selecting binds the details to the entry.
    Page->MeetingDriversStringGridSelectCell(2);
    auto* Club = Control<TtvEdit>("DriverClubEdit");
    Club->setText(QStringLiteral("Eastside"));
    // Setting the text stores nothing yet. Close does what leaving the edit does: it writes the
    // text to the entry the edit is bound to and marks the form as changed.
    Club->Close();
    EXPECT_EQ(RaceEntries->Club.GetValue(1, 2), "Eastside");
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());
}

TEST_F(DriversPageTest, PrevWithEveryFlagBlankStopsWithMessage65)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    // An empty string counts as a blank flag just as a single space does. With no flagged slot
    // left, a backward search over slots and rows must stop with the message and not go round for
    // ever.
    for (int Slot = 1; Slot <= 6; ++Slot)
        LivePreferences->CarFlag.SetValue(Slot, QString());
    Page->PrevDriverToolButtonClick();
    EXPECT_TRUE(Said(QStringLiteral("No available non-N/A flags!")));
}

TEST_F(DriversPageTest, TwoCutsDropDownAMenuAndTheSecondIsPasted)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    auto* Paste = Control<QToolButton>("PasteFromBufferButton");
    Page->MeetingDriversStringGridSelectCell(1);
    Page->CutButtonClick();
    EXPECT_TRUE(RaceEntries->Name.GetValue(1, 1).isEmpty()) << "a cut leaves the slot empty";
    // The cut did not close the gap, so Bob is still in slot 2. Deleting through DeleteADriver
    // would have moved him up to slot 1.
    Page->MeetingDriversStringGridSelectCell(2);
    Page->CutButtonClick();
    // The button has a menu only while the buffer holds more than one entry; its items stand in
    // the order of the cuts.
    ASSERT_NE(Paste->menu(), nullptr);
    QStringList Items;
    for (QAction* Item : Paste->menu()->actions())
        Items << Item->text();
    EXPECT_EQ(Items, QStringList({"Ann Baker", "Bob Carter"}));

    Page->MeetingDriversStringGridSelectCell(5);
    // Item 1 is Bob, the second cut. The paste changes the button's menu, so it is fetched anew
    // below and not kept in a variable.
    Paste->menu()->actions().at(1)->trigger();
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 5), "Bob Carter");
    EXPECT_EQ(PasteBufferNames(), QStringList({"Ann Baker"})) << "the first stays";
    EXPECT_EQ(Paste->menu(), nullptr) << "one entry left: a plain button";
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());
}

TEST_F(DriversPageTest, TheBufferOutlivesTheScreen)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    // No cell has been selected, so the copy takes the entry the screen opened on: race 1, slot 1,
    // Ann.
    Page->CopyButtonClick();
    SetupMeetingsForm->OkButtonClick();
    FinishClosing();
    ASSERT_FALSE(SetupMeetingsForm);
    Page = Open();
    ASSERT_NE(Page, nullptr);
    // Race and slot are set straight in the globals after the screen has been built anew. The
    // paste must read them at the time of the click.
    ScreenRaceNumber = 2;
    ScreenDriverNumber = 2;
    Page->PasteFromBufferClick();
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 2), "Ann Baker");
}

TEST_F(DriversPageTest, CutWithoutADriverIsRefusedByTheGuard)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    // Slot 5 is empty. The command has to be refused before it touches the buffer, otherwise a
    // blank entry would be waiting there for the next paste.
    Page->MeetingDriversStringGridSelectCell(5);
    Page->CutButtonClick();
    EXPECT_TRUE(Said(QStringLiteral("This command requires a driver to be selected.")));
    EXPECT_EQ(PasteBufferCount(), 0);
}

TEST_F(DriversPageTest, InsertRefusesWhenTheLastFlaggedSlotHoldsADriver)
{
    // With 5 and 6 made N/A, slot 4 is the last flagged one, and Ed sits in it. Making room at
    // slot 2 would push him out of the race, so the row must stay as it is.
    LivePreferences->CarFlag.SetValue(5, QStringLiteral(" "));
    LivePreferences->CarFlag.SetValue(6, QStringLiteral(" "));
    Name(1, 4, "Ed Fox");
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    Page->MeetingDriversStringGridSelectCell(2);
    Page->InsertDriverButtonClick();
    EXPECT_TRUE(Said(QStringLiteral("Unable to insert a blank driver, last position is in use")));
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 4), "Ed Fox");
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 2), "Bob Carter");
}

TEST_F(DriversPageTest, DroppingOnAnotherRaceCopiesIntoItsFirstEmptySlot)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    Page->MeetingDriversStringGridSelectCell(2);
    // A positive number is a row of the race list and a negative one a slot of the grid.
    // DatabaseDriverDropped uses the signs the other way round, so the two must not be given each
    // other's values.
    Page->EntryDropped(2);
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 2), "Bob Carter");
    EXPECT_TRUE(RaceEntries->Name.GetValue(1, 2).isEmpty()) << "the old slot is blanked";
    // A drop on a slot of the same race moves the entry there.
    ScreenRaceNumber = 1;
    Page->MeetingDriversStringGridSelectCell(1);
    // Row 1 now holds Ann, an empty slot and Cy. Taking Ann out moves the empty slot to 1 and Cy
    // to 2, and Ann goes in at 3.
    Page->EntryDropped(-3);
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 2), "Cy Dunn");
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 3), "Ann Baker");
}

TEST_F(DriversPageTest, QuickEntryIntoAFullClassMakesANewGroup)
{
    // Three slots make Stock A full with Ann, Bob and Cy. Stock has no second group, so the quick
    // entry must create one.
    LivePreferences->MaximumCarsInRace = 3;
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    auto* Classes = Control<QComboBox>("QuickSelectRaceComboBox");
    ASSERT_EQ(Classes->count(), 2);
    Classes->setCurrentIndex(0);
    Page->QuickDriverPasteButtonClick();
    EXPECT_TRUE(Said(QStringLiteral("No driver selected to paste to")));
    DBNewDatabase();
    DatabaseLoaded = true;
    DriverDatabase->DriverData.Name.SetValue(1, QStringLiteral("Zed Quick"));
    // Set directly in place of a look-up in the quick entry boxes; it is the record number of Zed.
    QuickEntryDatabaseDriver = 1;
    Page->QuickDriverPasteButtonClick();
    // Row 2 held Buggy until now. The new Stock group is put in directly after the group that was
    // full, and the driver becomes its first entry.
    EXPECT_EQ(RaceData->Name.GetValue(2), "Stock") << "the new group follows the class";
    EXPECT_EQ(ScreenRaceNumber, 2);
    EXPECT_EQ(ScreenDriverNumber, 1);
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 1), QStringLiteral("Zed Quick"));
    // -1 stands for no driver chosen. It is set back after a paste, so that another click does not
    // enter the same driver again.
    EXPECT_EQ(QuickEntryDatabaseDriver, -1);
}

// ---- The database tree, look-ups and searches ----

// A database of Ann (Stock, Buggy), Bob (no class) and Cy (Buggy).
class DriversPageDatabaseTest : public DriversPageTest {
protected:
    void SetUp() override
    {
        DriversPageTest::SetUp();
        LivePreferences->SelectedDataBase = 1;
        // The empty database has to exist before records are inserted, and the inserts below must
        // run in order, because the tests refer to the drivers by record numbers 1 to 3.
        DBNewDatabase();
        InitialiseDatabase();
        DatabaseLoaded = true;
        LivePreferences->DatabaseDriversDisplay = QLatin1Char('F');
        const QStringList Names{QStringLiteral("Ann Baker"), QStringLiteral("Bob Carter"), QStringLiteral("Cy Dunn")};
        const QList<QList<int>> Classes{{1, 2}, {}, {2}};
        for (int i = 1; i <= 3; ++i) {
            DbInsertRecord(i);
            DriverDatabase->DriverData.Name.SetValue(i, Names[i - 1]);
            // The ID1 values are 101, 102 and 103. They differ from the record numbers, so a test
            // can tell a look-up by ID1 from one by record.
            DriverDatabase->DriverData.ID1.SetValue(i, 100 + i);
            for (int Class : Classes[i - 1]) {
                DbInsertSubRecord(i);
                // The sub-record just inserted is the one numbered DbSubRecordCount. Ann thus gets
                // sub-records 1 (Stock) and 2 (Buggy), Bob none, and Cy sub-record 3 (Buggy).
                DriverDatabase->DriverSubRecords.ClassPtr.SetValue(DbSubRecordCount, Class);
            }
        }
        // These numbers are the ones used in Classes above: 1 is Stock and 2 is Buggy.
        DriverDatabase->RaceClass.Name.SetValue(1, QStringLiteral("Stock"));
        DriverDatabase->RaceClass.Name.SetValue(2, QStringLiteral("Buggy"));
        // The selection in the tree is kept in globals, which an earlier test may have left set.
        DatabaseTreeSubRecord = 0;
        DatabaseTreeExpandNext = false;
    }

    void TearDown() override
    {
        // The write-backs mark the database changed; later tests start with it clean.
        DatabaseLoaded = false;
        DatabaseChanged = false;
        DriversPageTest::TearDown();
    }

    // Types Text into Box as an operator would, so its list holds what matches.
    static void TypeInto(TtvDatabaseComboBox* Box, const QString& Text)
    {
        Box->setEditText(Text);
        // Setting the text sends no key event, so the handler that fills the list is called by
        // hand. The key given only has to be an ordinary letter; it is not added to the text.
        Box->LookupKeyUp(Qt::Key_A);
    }
};

TEST_F(DriversPageDatabaseTest, TheTreeHoldsEveryDriverWithItsClasses)
{
    ASSERT_NE(Open(), nullptr);
    auto* Tree = Control<QTreeWidget>("MeetingDriversDatabaseList");
    // Tree items count from 0 and database records from 1, so item 0 is Ann's record 1. Child
    // nodes are the classes of a driver in the order of their sub-records.
    ASSERT_EQ(Tree->topLevelItemCount(), 3);
    EXPECT_EQ(Tree->topLevelItem(0)->text(0), "Ann Baker");
    ASSERT_EQ(Tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(Tree->topLevelItem(0)->child(1)->text(0), "Buggy");
    EXPECT_EQ(Tree->topLevelItem(1)->childCount(), 0);
    EXPECT_EQ(Tree->topLevelItem(2)->child(0)->text(0), "Buggy");
}

TEST_F(DriversPageDatabaseTest, EditDatabaseOpensTheWindowThenRefillsTheTreeAndTheClassList)
{
    ASSERT_NE(Open(), nullptr);
    auto* Tree = Control<QTreeWidget>("MeetingDriversDatabaseList");
    auto* Classes = Control<QListWidget>("RacesDatabaseList");
    ASSERT_EQ(Classes->count(), 2);
    bool WasOpen = false;
    // The window runs its own loop: the operator renames a driver there, adds a class and
    // presses OK.
    QTimer::singleShot(0, [&WasOpen] {
        WasOpen = DatabaseForm && DatabaseForm->InModalLoop();
        // With no window there is nothing to press. WasOpen stays false and the check after the
        // call reports it.
        if (!DatabaseForm)
            return;
        DriverDatabase->DriverData.Name.SetValue(2, QStringLiteral("Bo Carter"));
        DriverDatabase->RaceClass.Name.SetValue(3, QStringLiteral("Scale 50%"));
        DriverDatabase->RaceClass.DefaultHeatTime.SetValue(3, 7);
        DatabaseForm->OkButtonClick();
    });
    // The signal is handled before emit returns, so by the next statement the window has opened,
    // been changed and closed again.
    emit Control<QLabel>("EditDatabaseTextLabel")->linkActivated(QStringLiteral("#"));
    EXPECT_TRUE(WasOpen);
    EXPECT_FALSE(DatabaseForm);
    EXPECT_EQ(Tree->topLevelItem(1)->text(0), QStringLiteral("Bo Carter"));
    // The race data page's class list is filled again from the database.
    ASSERT_EQ(Classes->count(), 3);
    // The list text is the class name with its minutes. The per cent sign in the name has to come
    // through unchanged.
    EXPECT_EQ(Classes->item(2)->text(), QStringLiteral("Scale 50% (7 mins)"));
    EXPECT_EQ(Classes->item(2)->data(Qt::UserRole).toInt(), 3);

    // The picture beside the link opens the window too.
    WasOpen = false;
    // The first timer fired once and is spent, so a second one is needed to close the window this
    // time.
    QTimer::singleShot(0, [&WasOpen] {
        WasOpen = DatabaseForm && DatabaseForm->InModalLoop();
        if (DatabaseForm)
            DatabaseForm->OkButtonClick();
    });
    // A class without a name is left out when the list is filled again, which brings the count
    // back from 3 to 2.
    DriverDatabase->RaceClass.Name.SetValue(3, QString());
    QTest::mouseClick(Control<QLabel>("EditDatabaseLabel"), Qt::LeftButton);
    EXPECT_TRUE(WasOpen);
    EXPECT_EQ(Classes->count(), 2);
}

TEST_F(DriversPageDatabaseTest, CollapseExpandStartsByCollapsing)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    auto* Tree = Control<QTreeWidget>("MeetingDriversDatabaseList");
    // Expanded at the start, so the first click has something to collapse. Afterwards items 0 and
    // 2 are looked at, the two drivers with classes; Bob's node has no children to show.
    Tree->expandAll();
    Page->CollapsedButtonClick();
    EXPECT_FALSE(Tree->topLevelItem(0)->isExpanded());
    Page->CollapsedButtonClick();
    EXPECT_TRUE(Tree->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(Tree->topLevelItem(2)->isExpanded());
}

TEST_F(DriversPageDatabaseTest, AClickOnAClassNodeSelectsItsDriverAndSubRecord)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    auto* Tree = Control<QTreeWidget>("MeetingDriversDatabaseList");
    // Set to a driver other than those clicked, so that the change to 3 must come from the click.
    DbCurrentDriver = 1;
    Tree->setCurrentItem(Tree->topLevelItem(2)->child(0));
    Page->DriverListBoxClick();
    EXPECT_EQ(DbCurrentDriver, 3);
    // Cy's Buggy node is sub-record 3, after Ann's 1 and 2. The node gives both numbers: the
    // driver from its parent and the sub-record for the class.
    EXPECT_EQ(DatabaseTreeSubRecord, 3);
    Tree->setCurrentItem(Tree->topLevelItem(1));
    Page->DriverListBoxClick();
    EXPECT_EQ(DbCurrentDriver, 2);
    // A click on a driver's own node clears the sub-record. Left at 3, it would still point at
    // Cy's class while Bob is selected.
    EXPECT_EQ(DatabaseTreeSubRecord, 0);
}

// A database driver pasted into the entries by the quick entry (or by any other paste from the
// database) is a change of the meeting: OK saves it, Cancel asks.
TEST_F(DriversPageDatabaseTest, ADriverPastedFromTheDatabaseCountsAsAChange)
{
    LivePreferences->OptionsQuickDriverEntry = true;
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    ShowDriversPageActive();
    // Opening and showing the screen must not count as a change, or the check at the end would
    // prove nothing.
    ASSERT_FALSE(SetupMeetingsForm->GetFormHasChanged());
    auto* NameBox = Control<TtvDatabaseComboBox>("QuickLookupByNameDatabaseComboBox");
    QTest::mouseClick(NameBox->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(NameBox, QStringLiteral("Cy"));
    // Down moves from the typed text to the first match in the list and Return takes it. "Cy"
    // matches one driver, so the first match is the right one.
    QTest::keyClick(NameBox, Qt::Key_Down);
    QTest::keyClick(NameBox, Qt::Key_Return);
    auto* Classes = Control<QComboBox>("QuickSelectRaceComboBox");
    // Chosen by its text and not by position. Di holds slot 1 of Buggy, so Cy is expected in slot
    // 2.
    Classes->setCurrentIndex(Classes->findText(QStringLiteral("Buggy")));
    QTest::mouseClick(Control<QPushButton>("QuickDriverPasteButton"), Qt::LeftButton);
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 2), QStringLiteral("Cy Dunn"));
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());
}

TEST_F(DriversPageDatabaseTest, DoubleClickPastesIntoTheNextGroupWithRoom)
{
    // Row 1, Stock A, is full with three drivers, and row 2 is turned from Buggy into Stock B with
    // one. The paste has to go on to the next group of the same class.
    LivePreferences->MaximumCarsInRace = 3;
    RaceRow(2, QStringLiteral("Stock"), QLatin1Char('B'), 1, 0);
    Name(2, 1, "Di Evans");
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    auto* Tree = Control<QTreeWidget>("MeetingDriversDatabaseList");
    Tree->setCurrentItem(Tree->topLevelItem(1));
    ScreenRaceNumber = 1;
    ScreenDriverNumber = 2;
    // Double-click pasting is an option. The race and slot set before it are the starting point
    // for the search for room, not the place of the paste.
    LivePreferences->DatabaseUseDoubleClick = true;
    Page->MeetingDriversDatabaseListDblClick();
    EXPECT_EQ(ScreenRaceNumber, 2) << "row 1 is full";
    EXPECT_EQ(ScreenDriverNumber, 2);
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 2), "Bob Carter");
    EXPECT_EQ(DbCurrentDriver, 2);
}

TEST_F(DriversPageDatabaseTest, DatabaseDropsPasteIntoTheRaceShownOrTheRowDroppedOn)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    auto* Tree = Control<QTreeWidget>("MeetingDriversDatabaseList");
    Tree->setCurrentItem(Tree->topLevelItem(2)->child(0));
    ScreenRaceNumber = 1;
    // Counts Cy in both rows. The fixture already has him in row 1, so the checks compare with the
    // count before the drop and not with zero or one.
    const auto Entered = [] {
        int n = 0;
        for (int r = 1; r <= 2; ++r)
            for (int d = 1; d <= LivePreferences->MaximumCarsInRace; ++d)
                n += RaceEntries->Name.GetValue(r, d) == QLatin1String("Cy Dunn");
        return n;
    };
    const int Before = Entered();
    // For a database driver a negative number is a row of the race list and a positive one a slot
    // of the grid, the reverse of EntryDropped.
    Page->DatabaseDriverDropped(-2);
    EXPECT_EQ(ScreenRaceNumber, 2) << "a race-list drop shows that row";
    EXPECT_EQ(Entered(), Before + 1);
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 2).trimmed(), "Cy Dunn") << "the first free flagged slot of row 2";
    // The race shown is still row 2 from the drop before, and a drop on the grid goes into the
    // race shown.
    Page->DatabaseDriverDropped(4);
    EXPECT_EQ(ScreenRaceNumber, 2) << "a grid drop does not choose the row";
    EXPECT_EQ(Entered(), Before + 2);
    // NoDropRow is what the drop tests give for a place that takes no drop. It must not be read as
    // a slot or a race row, so the count stays the same.
    Page->DatabaseDriverDropped(NoDropRow);
    EXPECT_EQ(Entered(), Before + 2);
}

TEST_F(DriversPageDatabaseTest, DatabaseDropTestAcceptsNaSlotsOfTheGrid)
{
    LivePreferences->CarFlag.SetValue(2, QStringLiteral(" "));
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    // The positions below are read from the laid-out widgets, so the screen needs a size and must
    // be shown first.
    SetupMeetingsForm->resize(1100, 620);
    SetupMeetingsForm->show();
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    auto* Races = Control<QListWidget>("MeetingDriversRaceListBox");
    // The grid's cell rectangles are in the grid's own co-ordinates.
    const auto GridPoint = [&](int Slot) { return Grid->mapTo(Page, Grid->CellRect(1, Slot).center()); };
    EXPECT_EQ(Page->MeetingDriversDatabaseCheckIfDropOk(GridPoint(2)), 2) << "the paste finds the flagged slot";
    // An entry dragged within the grid would land on the very slot under the pointer, so an N/A
    // slot is refused. A database driver may be dropped there, because his paste looks for a free
    // flagged slot by itself.
    EXPECT_EQ(Page->MeetingDriversCheckIfDropOk(GridPoint(2)), NoDropRow);
    // The rectangle of a list item is given in the co-ordinates of the viewport, so the mapping
    // starts there and not at the list as for the grid. Item 1, counted from 0, is race row 2 and
    // gives -2.
    const QPoint RowTwo = Races->viewport()->mapTo(Page, Races->visualItemRect(Races->item(1)).center());
    EXPECT_EQ(Page->MeetingDriversDatabaseCheckIfDropOk(RowTwo), -2);
    EXPECT_EQ(Page->MeetingDriversDatabaseCheckIfDropOk(QPoint(2, 2)), NoDropRow);
}

TEST_F(DriversPageDatabaseTest, DatabasePasteNeedsASelectedNode)
{
    LivePreferences->OptionsDatabase = true;
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    EXPECT_TRUE(Control<QPushButton>("DatabasePasteLastFlagButton")->isVisibleTo(SetupMeetingsForm));
    Page->PasteButtonClick(false);
    EXPECT_TRUE(Said(QStringLiteral("No driver has been selected in the database")));
    auto* Tree = Control<QTreeWidget>("MeetingDriversDatabaseList");
    // Ann's second class node, not her own node: the paste has to find the driver from the class
    // under him.
    Tree->setCurrentItem(Tree->topLevelItem(0)->child(1));
    // Ann is already in slot 1 of the race shown, so finding her name would prove nothing. The
    // number of her entries is compared before and after.
    const auto Pasted = [] {
        int n = 0;
        for (int d = 1; d <= LivePreferences->MaximumCarsInRace; ++d)
            n += RaceEntries->Name.GetValue(ScreenRaceNumber, d) == QLatin1String("Ann Baker");
        return n;
    };
    const int Before = Pasted();
    Page->PasteButtonClick(false);
    EXPECT_EQ(Pasted(), Before + 1) << "the selected class node's driver";
}

TEST_F(DriversPageDatabaseTest, TheDatabaseSearchSelectsTheDriversNode)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    auto* Search = Control<TtvDatabaseComboBox>("SearchDatabaseComboBox");
    // Small letters and the surname alone are enough to find Cy Dunn, the one match among the
    // three names.
    TypeInto(Search, QStringLiteral("dunn"));
    ASSERT_EQ(Search->count(), 1);
    Search->setCurrentIndex(0);
    // Choosing a line from code does not count as a choice by the user in Qt, so the handler for
    // it is called here.
    Page->SearchDatabaseComboBoxOnSelect();
    auto* Tree = Control<QTreeWidget>("MeetingDriversDatabaseList");
    EXPECT_EQ(Tree->currentItem(), Tree->topLevelItem(2));
}

TEST_F(DriversPageDatabaseTest, TheEntriesSearchJumpsToTheEntry)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    auto* Search = Control<TtvDatabaseComboBox>("SearchEntriesComboBox");
    TypeInto(Search, QStringLiteral("Di"));
    ASSERT_EQ(Search->count(), 1);
    // The list names the class after the driver, which tells entries of one driver in several
    // races apart.
    EXPECT_EQ(Search->itemText(0), "Di Evans(Buggy)");
    Search->setCurrentIndex(0);
    Page->SearchEntriesComboBoxOnSelect();
    EXPECT_EQ(ScreenRaceNumber, 2);
    EXPECT_EQ(ScreenDriverNumber, 1);
    // List rows count from 0, so race 2 is row 1. The list has to follow the jump as the two
    // globals do.
    EXPECT_EQ(Control<QListWidget>("MeetingDriversRaceListBox")->currentRow(), 1);
}

TEST_F(DriversPageDatabaseTest, ANamePickedFromTheDatabaseIsPastedATypedOneStored)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    Page->MeetingDriversStringGridSelectCell(4);
    auto* Box = Control<TtvDatabaseComboBox>("LookupByNameComboBox");
    {
        TypeInto(Box, QStringLiteral("carter"));
        ASSERT_EQ(Box->count(), 1);
        Box->setCurrentIndex(0);
        // Leaving the box decides what happens: with a line of the list chosen, the database
        // record is pasted into the slot.
        Page->LookupDatabaseComboBoxExit(Box);
        EXPECT_EQ(RaceEntries->Name.GetValue(1, 4), "Bob Carter");
    }
    Page->MeetingDriversStringGridSelectCell(5);
    {
        Box->setEditText(QStringLiteral("New Face"));
        // No database driver has this name, so the text itself becomes the name of the entry, and
        // the grid shows it at once.
        Page->LookupDatabaseComboBoxExit(Box);
        EXPECT_EQ(RaceEntries->Name.GetValue(1, 5), "New Face");
        EXPECT_EQ(Control<TtvStringGrid>("MeetingDriversStringGrid")->Cells(1, 5), "New Face");
    }
}

TEST_F(DriversPageDatabaseTest, ATypedID1IsStoredAndWrittenBackWhenAsked)
{
    LivePreferences->OptionsID1 = true;
    // With this option an ID1 typed into an entry also goes to the database record of the driver
    // with that name.
    LivePreferences->DatabaseUpdateDisabledEntryFields = true;
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    Page->MeetingDriversStringGridSelectCell(3);  // Cy Dunn, driver 3 of the database
    auto* Box = Control<TtvDatabaseComboBox>("LookupByIDDatabaseComboBox");
    EXPECT_TRUE(Box->isVisibleTo(SetupMeetingsForm));
    struct TCase {
        QString Typed;
        int Stored;
    };
    // Text that is not a number is stored as 0, not as its leading digit: "7x" gives 0, in the
    // entry and in the database.
    for (const TCase& Case : {TCase{QStringLiteral("77"), 77}, TCase{QStringLiteral("7x"), 0}}) {
        Box->setEditText(Case.Typed);
        Page->LookupDatabaseComboBoxExit(Box);
        EXPECT_EQ(RaceEntries->ID1.GetValue(1, 3), Case.Stored) << Case.Typed.toStdString();
        EXPECT_EQ(DriverDatabase->DriverData.ID1.GetValue(3), Case.Stored) << Case.Typed.toStdString();
    }
    EXPECT_EQ(DriverDatabase->DriverData.ID1.GetValue(1), 101) << "only the entry's own record";
}

TEST_F(DriversPageDatabaseTest, ID2ChosenIsStoredAndWrittenBack)
{
    LivePreferences->OptionsID2 = true;
    LivePreferences->DatabaseUpdateDisabledEntryFields = true;
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    Page->MeetingDriversStringGridSelectCell(1);
    auto* Box = Control<TtvComboBox>("ID2ComboBox");
    // The test chooses the line at position 1, which needs a list of at least two.
    ASSERT_GE(Box->count(), 2);
    Box->setCurrentIndex(1);
    Box->Close(Box);
    // The code is taken from the list itself, so the test does not depend on which codes are set
    // up or on their order.
    const QChar Code = Box->ItemKey(1);
    EXPECT_EQ(RaceEntries->ID2.GetValue(1, 1), Code);
    EXPECT_EQ(DriverDatabase->DriverData.ID2.GetValue(1), Code);
}

// Answers the race chooser with a class row and a final.
class TChooserServices : public TMeetingSetupServices {
public:
    // A single 0 is the answer of a chooser that was cancelled. With it no promotion may be
    // started.
    QList<int> Answer{0};
    QList<int> GetRaceNumber(const QString& Options, int& Races) override
    {
        // Called for the record it makes of the request, which the test reads later. What it
        // returns is dropped in favour of Answer.
        TMeetingSetupServices::GetRaceNumber(Options, Races);
        return Answer;
    }
};

TEST_F(DriversPageDatabaseTest, PromotionCommandsActOnTheChosenFinal)
{
    RaceRow(2, QStringLiteral("Stock"), QLatin1Char('B'), 1, 1);
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 1, 1);
    // Rounds of the finals are numbered on from the heats, so the first final round is one more
    // than the number of heat rounds.
    const int Final = NumberOfHeatRounds + 1;
    // Both places marked %1 get the same round. The order is the heats of rows 1 and 2, then the
    // final of row 2 and the final of row 1; the third item is the race number 3 expected below.
    SetOrderText(QStringLiteral("1.1 2.1 2.%1 1.%1").arg(Final));
    TChooserServices Services;
    const TScopedSeam<TMeetingSetupServices*> Seam(MeetingSetupServices, &Services);
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    const TRecordedCalls Recorded;
    Page->PromoteDriversMenuClick(QLatin1Char('C'));
    EXPECT_EQ(Recorded.Count(QStringLiteral("PromoteDrivers")), 0) << "cancelled";
    Services.Answer = {1, 2};
    Page->PromoteDriversMenuClick(QLatin1Char('B'));
    // Position 1 is the second request. The first was made by the cancelled command, which also
    // asked for a race.
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("GetRaceNumber")).value(1).value(0), "CH");
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PromoteDrivers")).value(0), QStringList({"3"}));
    Page->TimePromoteDriversMenuClick();
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PromoteDriversByTime")).value(0), QStringList({"3"}));
    // The super pole has a routine of its own, so the letter must lead to another call than the B
    // and C commands do.
    Page->PromoteDriversMenuClick(QLatin1Char('S'));
    EXPECT_EQ(Recorded.Count(QStringLiteral("PromoteDriversFromSuperPole")), 1);
}

TEST_F(DriversPageTest, PageKeysMoveBetweenFlaggedSlots)
{
    LivePreferences->CarFlag.SetValue(2, QStringLiteral(" "));
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    SetupMeetingsForm->show();
    ScreenRaceNumber = 1;
    Page->MeetingDriversStringGridSelectCell(1);
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    Grid->setFocus();
    // Page Down passes over the N/A slot 2 and lands on 3, and Page Up comes back the same way.
    // The Down arrow behaves differently: it stays where it is before an N/A slot.
    QTest::keyClick(Grid, Qt::Key_PageDown);
    EXPECT_EQ(ScreenDriverNumber, 3) << "slot 2 is N/A";
    QTest::keyClick(Grid, Qt::Key_PageUp);
    EXPECT_EQ(ScreenDriverNumber, 1);
}

// ---- Typing into the details, selecting with the mouse and the keys ----

// The screen shown and active, big enough for every row, so that focus and clicks go where a
// user's would.
static void ShowDriversPageActive()
{
    SetupMeetingsForm->resize(1300, 760);
    SetupMeetingsForm->show();
    QApplication::setActiveWindow(SetupMeetingsForm);
    // An ASSERT in a helper returns from the helper alone. A window that does not become active
    // marks the test as failed, but the caller goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(SetupMeetingsForm));
}

// The cell rectangle is in the co-ordinates of the grid, while mouse events are sent to its
// viewport, so the point has to be mapped. Column 1 is the driver's name; the flags in column 0
// belong to the vertical header, which has a viewport of its own.
static QPoint DriversGridRowPoint(TtvStringGrid* Grid, int Slot)
{
    return Grid->viewport()->mapFrom(Grid, Grid->CellRect(1, Slot).center());
}

// A driver whose entries carry different ID#2 codes while fees are calculated is asked for one
// code for all of them, by a dialog with OK alone. OK with no line chosen is refused with a word
// and the dialog stays open; the code then chosen is written to every entry of the driver. No
// code turns blank that nobody chose.
TEST_F(DriversPageTest, TheID2QuestionWantsACodeChosenAndWritesItToEveryEntry)
{
    LivePreferences->OptionsID2 = true;
    LivePreferences->AutoCalcUse = true;
    // Ann's Buggy entry was just made a member's; her Stock entry, made before, has no code.
    Name(2, 2, "Ann Baker");
    // A blank code and M do not match. That makes the question appear when Ann is selected, and
    // gives two different values to look at after a refused OK.
    RaceEntries->ID2.SetValue(1, 1, QLatin1Char(' '));
    RaceEntries->ID2.SetValue(2, 2, QLatin1Char('M'));
    const QList<TID2Choice> Choices = ID2CodeChoices(*LivePreferences);
    const auto Member = std::find_if(Choices.begin(), Choices.end(), [](const TID2Choice& C) { return C.Code == u'M'; });
    ASSERT_NE(Member, Choices.end());
    // The dialog lists the choices in the same order, so the position found here is also the line
    // to click in its list.
    const int MemberLine = int(Member - Choices.begin());
    // The screen opens on the Buggy race, on Di's entry.
    ScreenRaceNumber = 2;
    ASSERT_NE(Open(), nullptr);
    ShowDriversPageActive();
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    // Makes sure that the row clicked later is Ann's entry in the Buggy race, not an empty slot.
    ASSERT_EQ(Grid->Cells(1, 2), QStringLiteral("Ann Baker"));

    // The question is shown as the operator meets it.
    Dialogs.Answer(TDialogAnswer::ShowTheDialog(), QStringLiteral("Values for driver: Ann Baker do not match."));
    bool Asked = false;
    // Set up before the click that raises the dialog, because that click does not return until the
    // dialog is closed. Asked records that the dialog did appear; without it, checks that never
    // ran would pass unnoticed.
    RunOnShownDialog([&](TCustomDialogForm* Dialog) {
        Asked = true;
        EXPECT_TRUE(Dialog->HeaderRichEdit->toPlainText().contains(QStringLiteral("Values for driver: Ann Baker do not match.")));
        EXPECT_FALSE(Dialog->CancelButton->isVisible()) << "the codes cannot be left as they are";
        auto* List = Dialog->findChild<QListWidget*>();
        ASSERT_NE(List, nullptr);
        EXPECT_EQ(List->currentRow(), -1);
        // OK with no line chosen: refused with a word, the dialog open, nothing written.
        QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
        EXPECT_TRUE(Dialog->isVisible());
        EXPECT_EQ(Dialog->ModalResult(), mrNone);
        if (Dialog->ModalResult() != mrNone)
            return;  // ended without a choice: what it did with the codes is checked below
        auto* Refusal = Dialog->findChild<QLabel*>(QStringLiteral("AskListChooseFirstLabel"));
        EXPECT_TRUE(Refusal && Refusal->isVisible() && !Refusal->text().isEmpty());
        // TARVEX_GRAB_ID2_REFUSAL names a picture of the dialog refusing OK; the screen then stays
        // a few seconds for a picture of the whole display.
        if (const QString Grab = qEnvironmentVariable("TARVEX_GRAB_ID2_REFUSAL"); !Grab.isEmpty()) {
            Dialog->grab().save(Grab);
            QTest::qWait(3000);
        }
        if (Refusal) {
            // The refusal has to stand between the list and the button. Compared by position,
            // since a label that is visible may still be covered or out of place.
            EXPECT_GT(Refusal->geometry().top(), List->geometry().bottom());
            EXPECT_LT(Refusal->geometry().bottom(), Dialog->OKButton->geometry().top()) << "above the button, not under it";
        }
        EXPECT_EQ(RaceEntries->ID2.GetValue(1, 1), QLatin1Char(' '));
        EXPECT_EQ(RaceEntries->ID2.GetValue(2, 2), QLatin1Char('M'));
        // The list given the keys marks its first line, which chooses nothing: Return on OK is
        // refused the same way.
        QApplication::setActiveWindow(Dialog);
        List->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_TRUE(List->hasFocus());
        EXPECT_EQ(List->currentRow(), 0) << "the list marks its first line as it gets the keys";
        Dialog->OKButton->setFocus();
        QTest::keyClick(Dialog->OKButton, Qt::Key_Return);
        EXPECT_TRUE(Dialog->isVisible());
        EXPECT_EQ(Dialog->ModalResult(), mrNone);
        // The member line chosen, then OK.
        QListWidgetItem* Line = List->item(MemberLine);
        // Scrolled into view before its rectangle is read: the rectangle depends on the scroll
        // position, and a click outside the visible part would reach no line.
        List->scrollToItem(Line);
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(Line).center());
        ASSERT_EQ(List->currentRow(), MemberLine);
        QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
        EXPECT_EQ(Dialog->ModalResult(), mrOk);
    });
    // Ann's Buggy entry chosen in the grid: her codes differ.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, DriversGridRowPoint(Grid, 2));
    QCoreApplication::processEvents();
    ASSERT_TRUE(Asked);
    EXPECT_EQ(ScreenDriverNumber, 2);
    // Ann's Stock entry is in another race than the one shown and must get the code as well; it
    // was blank before.
    EXPECT_EQ(RaceEntries->ID2.GetValue(1, 1), QLatin1Char('M'));
    EXPECT_EQ(RaceEntries->ID2.GetValue(2, 2), QLatin1Char('M'));
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());
    EXPECT_EQ(Control<TtvComboBox>("ID2ComboBox")->currentText(), Member->Text);
}

// "Open AMBrc Gathering..." of the Setup Drivers menu is the command of the "GetMyLaps" button:
// both wait for the next transponder for the entry selected, in the same dialog, and both are
// shown only while transponders are in use; refused, both say why the same way.
TEST_F(DriversPageTest, TheGatheringMenuItemRunsTheGetMyLapsCommand)
{
    LivePreferences->OptionsTransponders = true;
    LivePreferences->RaceInputMethod = QLatin1Char('N');
    const QChar OldMethod = ActiveInputMethod;
    // The input method in force is a global that this test changes. The guard puts it back when
    // the test ends, also when an ASSERT leaves it early.
    const auto PutBack = qScopeGuard([OldMethod] { ActiveInputMethod = OldMethod; });
    TDriversPage* Page = OpenOnFirstRace();
    ASSERT_NE(Page, nullptr);
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, DriversGridRowPoint(Grid, 2));
    ASSERT_EQ(ScreenDriverNumber, 2);
    QMenuBar* Bar = SetupMeetingsForm->menuBar();
    auto* Menu = Control<QMenu>("DriverSetupMenu");
    auto* Item = Control<QAction>("OpenAMBrcGathering");
    ASSERT_TRUE(Bar && Menu && Item);
    EXPECT_EQ(Item->text(), QStringLiteral("Open AMBrc Gathering..."));
    auto* Button = Control<QPushButton>("GatherAMBrcButton");
    EXPECT_TRUE(Item->isVisible());
    EXPECT_TRUE(Button->isVisible());
    // The menu opened from the menu bar and the item clicked, as the operator does.
    const auto ClickItem = [&] {
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(Menu->isVisible());
            // TARVEX_GRAB_DRIVERS_MENU names a picture of the open menu.
            if (const QString Grab = qEnvironmentVariable("TARVEX_GRAB_DRIVERS_MENU"); !Grab.isEmpty())
                Menu->grab().save(Grab);
            QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Item).center());
        });
        QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->actionGeometry(Menu->menuAction()).center());
        QCoreApplication::processEvents();
    };

    // Refused: the method in force reads no transponder numbers.
    ActiveInputMethod = QLatin1Char('K');
    for (const auto& Run : {std::function<void()>(ClickItem), std::function<void()>([&] { QTest::mouseClick(Button, Qt::LeftButton); })}) {
        // Remembered so that each way of giving the command is seen to raise exactly one dialog.
        // The last request is then known to be its own.
        const qsizetype Asked = Dialogs.Requests().size();
        Run();
        ASSERT_EQ(Dialogs.Requests().size(), Asked + 1);
        EXPECT_EQ(Dialogs.Requests().last().Kind, TDialogKind::Error);
        EXPECT_TRUE(Dialogs.Requests().last().Text.contains(QStringLiteral("\"AMBrc\" is not selected as the transponder method")));
    }

    // Numbers read: the dialog waits for the selected entry's transponder; its OK ends the wait.
    ActiveInputMethod = QLatin1Char('N');
    for (const auto& Run : {std::function<void()>(ClickItem), std::function<void()>([&] { QTest::mouseClick(Button, Qt::LeftButton); })}) {
        QString Waiting;
        // Arranged before the command is given, because the command waits inside the dialog. If no
        // dialog comes up, Waiting stays empty and the comparison below fails.
        RunOnShownDialog([&Waiting](TCustomDialogForm* Dialog) {
            Waiting = Dialog->HeaderRichEdit->toPlainText();
            QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
        });
        Run();
        EXPECT_EQ(Waiting, QStringLiteral("Waiting for AMBrc data..."));
        EXPECT_EQ(ScreenDriverNumber, 2);
    }

    // Without transponders neither is offered.
    LivePreferences->OptionsTransponders = false;
    SetupMeetingsForm->RefreshMeetingScreen(false);
    // Selecting a cell works out the details anew, so that the changed preference reaches the
    // button as well as the menu item.
    Page->MeetingDriversStringGridSelectCell(2);
    EXPECT_FALSE(Item->isVisible());
    EXPECT_FALSE(Button->isVisible());
}

TEST_F(DriversPageTest, EveryDetailTypedInIsKeptHoweverTheEditIsLeft)
{
    // Every column shown: leaving a field redraws the grid, which binds the edits afresh.
    for (bool* Shown : {&LivePreferences->ShowDriverDetailsInList, &LivePreferences->ShowEntryFeeInList,
                        &LivePreferences->ShowID3InList, &LivePreferences->ShowClubInList, &LivePreferences->ShowUser1InList,
                        &LivePreferences->ShowSkillInList, &LivePreferences->ShowAMBrcInList, &LivePreferences->OptionsClub,
                        &LivePreferences->OptionsSkill, &LivePreferences->OptionsID3})
        *Shown = true;
    LivePreferences->RaceInputMethod = QLatin1Char('4');
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    ShowDriversPageActive();
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    struct TField {
        const char* Edit;
        const char* Typed;
        // Reads the global table directly. The text in the edit would not show whether the value
        // had been stored.
        std::function<QString(int Slot)> Stored;
    };
    // The typed texts are chosen so that they read back unchanged: the fee 12.5 becomes a number
    // and returns as "12.5", without trailing zeros. One text can then serve as input and as
    // expected result.
    const QList<TField> Fields = {
        {"DriverDetailsEdit", "Blue buggy", [](int Slot) { return RaceEntries->Specs.GetValue(1, Slot); }},
        {"DriverClubEdit", "Hill RC", [](int Slot) { return RaceEntries->Club.GetValue(1, Slot); }},
        {"DriverSkillEdit", "7", [](int Slot) { return QString::number(RaceEntries->Skill.GetValue(1, Slot)); }},
        {"ID3Edit", "42", [](int Slot) { return QString::number(RaceEntries->ID3.GetValue(1, Slot)); }},
        {"UserField1Edit", "9", [](int Slot) { return QString::number(RaceEntries->UserField1.GetValue(1, Slot)); }},
        {"AMBrcNumEdit", "1234567", [](int Slot) { return QString::number(RaceEntries->AMBrc.GetValue(1, Slot)); }},
        {"DriversPhoneticEdit", "Ann Bayker", [](int Slot) { return RaceEntries->Phonetic.GetValue(1, Slot); }},
        {"DriverFeeEdit", "12.5", [](int Slot) { return QString::number(RaceEntries->EntryFees.GetValue(1, Slot)); }},
    };
    // One slot per way of leaving: Tab, a click on the entry's row of the grid, Return.
    const QList<std::pair<const char*, std::function<void(TtvEdit*, int)>>> Ways = {
        {"Tab", [](TtvEdit* Edit, int) { QTest::keyClick(Edit, Qt::Key_Tab); }},
        {"click", [Grid](TtvEdit*, int Slot) { QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, DriversGridRowPoint(Grid, Slot)); }},
        {"Return", [](TtvEdit* Edit, int) { QTest::keyClick(Edit, Qt::Key_Return); }},
    };
    for (int Way = 0; Way < Ways.size(); ++Way) {
        // Each way of leaving works on a driver of its own, slots 1 to 3, so a value stored by one
        // way cannot make up for a failure of the next.
        const int Slot = Way + 1;
        for (const TField& Field : Fields) {
            SCOPED_TRACE(std::string(Ways[Way].first) + " " + Field.Edit);
            // Selected again for each field, as leaving the field before has redrawn the grid and
            // bound the edits afresh.
            Page->MeetingDriversStringGridSelectCell(Slot);
            auto* Edit = Control<TtvEdit>(Field.Edit);
            Edit->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(Edit->hasFocus());
            // The typed text has to replace what is there; added to an old value it would never
            // compare equal.
            Edit->selectAll();
            QTest::keyClicks(Edit, QString::fromLatin1(Field.Typed));
            Ways[Way].second(Edit, Slot);
            EXPECT_EQ(Field.Stored(Slot), QString::fromLatin1(Field.Typed));
        }
    }
    // Saved and read back: every value is in the meeting's file.
    QDir().mkpath(SaveDirectory);
    ASSERT_TRUE(SaveEntries(false, SaveDirectory));
    // The screen goes before the entries are read back, so that what is compared comes from the
    // tables and no edit is still bound to them.
    delete SetupMeetingsForm.data();
    // The specs are wiped in memory, so that finding them again shows they came from the file.
    for (int Slot = 1; Slot <= 3; ++Slot)
        RaceEntries->Specs.SetValue(1, Slot, QString());
    ASSERT_TRUE(LoadEntries(true, SaveDirectory));
    for (int Slot = 1; Slot <= 3; ++Slot)
        for (const TField& Field : Fields)
            EXPECT_EQ(Field.Stored(Slot), QString::fromLatin1(Field.Typed)) << "slot " << Slot << " " << Field.Edit;
}

// A new driver typed into the look-up boxes of an empty slot is a change of the meeting like any
// other: OK writes it into the entries file, however the box was left.
TEST_F(DriversPageTest, ANewDriverTypedIntoTheLookUpBoxesIsSavedByOk)
{
    LivePreferences->OptionsID1 = true;
    const QString File = EntriesFileName(SaveDirectory);
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    // Removed after opening, so that the file asserted at the end must come from the click on OK.
    QFile::remove(File);
    ShowDriversPageActive();
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    auto* Name = Control<TtvDatabaseComboBox>("LookupByNameComboBox");
    auto* ID1 = Control<TtvDatabaseComboBox>("LookupByIDDatabaseComboBox");
    auto* Details = Control<TtvEdit>("DriverDetailsEdit");
    // One empty slot per way of leaving the box.
    const QList<std::pair<const char*, std::function<void(QWidget*)>>> Ways = {
        {"Tab", [](QWidget* Box) { QTest::keyClick(Box, Qt::Key_Tab); }},
        {"click elsewhere", [Details](QWidget*) { QTest::mouseClick(Details, Qt::LeftButton); }},
        {"Return", [](QWidget* Box) { QTest::keyClick(Box, Qt::Key_Return); }},
    };
    for (int Way = 0; Way < Ways.size(); ++Way) {
        // Slots 4, 5 and 6 are the empty ones of race 1, one for each way of leaving.
        const int Slot = 4 + Way;
        SCOPED_TRACE(Ways[Way].first);
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, DriversGridRowPoint(Grid, Slot));
        ASSERT_EQ(ScreenDriverNumber, Slot);
        for (const auto& [Box, Typed] : {std::pair<TtvDatabaseComboBox*, QString>{Name, QStringLiteral("Lost Racer %1").arg(Slot)},
                                         std::pair<TtvDatabaseComboBox*, QString>{ID1, QString::number(770 + Slot)}}) {
            QTest::mouseClick(Box->lineEdit(), Qt::LeftButton);
            // The line edit of a Qt combo box hands its focus to the box, so it is the box that
            // reports the focus.
            ASSERT_TRUE(Box->hasFocus());
            Box->lineEdit()->selectAll();
            // In slot 4 this types "Lost Racer 4" into the name box and 774 into the ID1 box, so
            // that a value stored in the wrong slot would be noticed.
            QTest::keyClicks(Box, Typed);
            Ways[Way].second(Box);
            EXPECT_FALSE(Box->IsLookingUp()) << "the list closes as the box is left";
        }
        EXPECT_EQ(RaceEntries->Name.GetValue(1, Slot), QStringLiteral("Lost Racer %1").arg(Slot));
        EXPECT_EQ(RaceEntries->ID1.GetValue(1, Slot), 770 + Slot);
        EXPECT_EQ(Grid->Cells(1, Slot), QStringLiteral("Lost Racer %1").arg(Slot));
    }
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged()) << "Cancel would ask, OK saves";
    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
    FinishClosing();
    EXPECT_FALSE(SetupMeetingsForm);
    ASSERT_TRUE(QFile::exists(File));

    // The meeting read back from its file holds them.
    for (int Slot = 4; Slot <= 6; ++Slot) {
        // Name and ID1 are wiped in memory before loading, so that the values compared afterwards
        // can only be those of the file.
        RaceEntries->Name.SetValue(1, Slot, QString());
        RaceEntries->ID1.SetValue(1, Slot, 0);
    }
    ASSERT_TRUE(LoadEntries(true, SaveDirectory));
    for (int Slot = 4; Slot <= 6; ++Slot) {
        EXPECT_EQ(RaceEntries->Name.GetValue(1, Slot), QStringLiteral("Lost Racer %1").arg(Slot));
        EXPECT_EQ(RaceEntries->ID1.GetValue(1, Slot), 770 + Slot);
    }
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('|')).toStdString();
}

// A look-up box entered and left as it was changes nothing and counts no change.
TEST_F(DriversPageTest, TheNameBoxEnteredAndLeftUnchangedChangesNothing)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    ShowDriversPageActive();
    auto* Name = Control<TtvDatabaseComboBox>("LookupByNameComboBox");
    // The box is entered and left three times on the same screen, with Ann selected throughout.
    // The changed mark is checked after each round, which shows the way that set it.
    for (const auto& Leave : {std::function<void()>([Name] { QTest::keyClick(Name, Qt::Key_Tab); }),
                              std::function<void()>([Name] { QTest::keyClick(Name, Qt::Key_Return); }),
                              std::function<void()>([] { QTest::mouseClick(Control<TtvEdit>("DriverDetailsEdit"), Qt::LeftButton); })}) {
        QTest::mouseClick(Name->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(Name->hasFocus());
        Leave();
        EXPECT_FALSE(Name->hasFocus() && QApplication::focusWidget() != Name);
        EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), QStringLiteral("Ann Baker"));
        EXPECT_FALSE(SetupMeetingsForm->GetFormHasChanged());
    }
}

// The driver-name list closes when the focus leaves the box, so it never hides the fields below.
TEST_F(DriversPageDatabaseTest, TheLookUpListClosesWhenTheFocusLeavesTheBox)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    ShowDriversPageActive();
    auto* Name = Control<TtvDatabaseComboBox>("LookupByNameComboBox");
    // Slot 4 is empty, so the box starts without a name and the text typed below is all it holds.
    QTest::mouseClick(Control<TtvStringGrid>("MeetingDriversStringGrid")->viewport(), Qt::LeftButton, {},
                      DriversGridRowPoint(Control<TtvStringGrid>("MeetingDriversStringGrid"), 4));
    const QList<std::pair<const char*, std::function<void()>>> Ways = {
        {"Tab", [Name] { QTest::keyClick(Name, Qt::Key_Tab); }},
        {"click on Details", [] { QTest::mouseClick(Control<TtvEdit>("DriverDetailsEdit"), Qt::LeftButton); }},
        {"click on the spoken name", [] { QTest::mouseClick(Control<TtvEdit>("DriversPhoneticEdit"), Qt::LeftButton); }},
    };
    for (const auto& [What, Leave] : Ways) {
        SCOPED_TRACE(What);
        QTest::mouseClick(Name->lineEdit(), Qt::LeftButton);
        Name->lineEdit()->selectAll();
        // Of the three database names only Bob Carter contains "ar", in the middle of his surname.
        // One match is enough to open the list.
        QTest::keyClicks(Name, QStringLiteral("ar"));
        ASSERT_TRUE(Name->IsLookingUp());
        ASSERT_TRUE(Name->LookupList()->isVisible());
        Leave();
        EXPECT_FALSE(Name->hasFocus());
        // The state of the box and the visibility of the list are checked separately, as a list
        // still drawn would cover the fields below even if the look-up had ended.
        EXPECT_FALSE(Name->IsLookingUp());
        EXPECT_FALSE(Name->LookupList()->isVisible());
    }
}

// Which fields the page shows follows the view settings: each option off hides its controls.
TEST_F(DriversPageTest, TheDetailsShowWhatTheViewSettingsAsk)
{
    struct TOption {
        const char* What;
        std::function<void(TPreferences&, bool)> Set;
        QStringList Controls;
    };
    const QList<TOption> Options = {
        {"OptionsID1", [](TPreferences& P, bool On) { P.OptionsID1 = On; }, {"LookupByIDDatabaseComboBox"}},
        {"OptionsID2", [](TPreferences& P, bool On) { P.OptionsID2 = On; }, {"ID2ComboBox", "ID2QuickLinkLabel"}},
        {"OptionsID3", [](TPreferences& P, bool On) { P.OptionsID3 = On; }, {"ID3Edit"}},
        {"OptionsClub", [](TPreferences& P, bool On) { P.OptionsClub = On; }, {"DriverClubEdit"}},
        {"OptionsSkill", [](TPreferences& P, bool On) { P.OptionsSkill = On; }, {"DriverSkillEdit", "DriverSkillSpinButton"}},
        {"OptionsTransponders", [](TPreferences& P, bool On) { P.OptionsTransponders = On; },
         {"AMBrcNumEdit", "AMBrc4CarIDComboBox", "GatherAMBrcButton", "MyLapsHistoryListBox", "PasteAMBrcHistoryButton"}},
        {"OptionsDriverPScore", [](TPreferences& P, bool On) { P.OptionsDriverPScore = On; },
         {"CheckBoxDisqDPS", "SetupDriversOtherClassComboBox", "EditOtherClassesQuickLink"}},
        {"HTMLviaEmailSendEmails", [](TPreferences& P, bool On) { P.HTMLviaEmailSendEmails = On; }, {"SendviaEmailCheckBox"}},
        {"OptionsQuickDriverEntry", [](TPreferences& P, bool On) { P.OptionsQuickDriverEntry = On; }, {"QuickEntryPanel"}},
        {"OptionsDatabase", [](TPreferences& P, bool On) { P.OptionsDatabase = On; },
         {"DriversDatabasePanel", "DatabaseMaintenanceQuickLink"}},
    };
    TPreferences& P = *LivePreferences;
    // Chosen so that each control in the table can appear when its option is on: the car id list,
    // for one, is shown with this input method and not with A.
    P.RaceInputMethod = QLatin1Char('4');
    P.HTMLviaLANUse = true;
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    SetupMeetingsForm->show();
    for (const TOption& Option : Options) {
        SCOPED_TRACE(Option.What);
        for (const bool On : {true, false}) {
            // All options are switched on before the one under test is set, so that a hidden
            // control can be put down to that option alone and not to the round before.
            for (const TOption& Each : Options)
                Each.Set(P, true);
            Option.Set(P, On);
            // The controls follow the preferences only when the details are worked out again, and
            // selecting a cell does that.
            Page->MeetingDriversStringGridSelectCell(1);
            for (const QString& Name : Option.Controls) {
                auto* Shown = SetupMeetingsForm->findChild<QWidget*>(Name);
                ASSERT_NE(Shown, nullptr) << Name.toStdString();
                EXPECT_EQ(Shown->isVisible(), On) << Name.toStdString();
            }
        }
    }
    // The car id is the RC4 decoder's; the older serial decoder names the slot's number instead
    // of a transponder.
    for (const auto& Option : Options)
        Option.Set(P, true);
    P.RaceInputMethod = QLatin1Char('A');
    Page->MeetingDriversStringGridSelectCell(2);
    EXPECT_FALSE(Control<QWidget>("AMBrc4CarIDComboBox")->isVisible());
    EXPECT_TRUE(Control<QWidget>("AMBrcNumEdit")->isVisible());
    EXPECT_FALSE(Control<QLabel>("NonAMBrcLabel")->isVisible());
    P.RaceInputMethod = QLatin1Char('S');
    Page->MeetingDriversStringGridSelectCell(2);
    EXPECT_FALSE(Control<QWidget>("AMBrcNumEdit")->isVisible());
    EXPECT_FALSE(Control<QWidget>("MyLapsHistoryListBox")->isVisible());
    ASSERT_TRUE(Control<QLabel>("NonAMBrcLabel")->isVisible());
    // The number is that of the slot selected. Slots up to 9 show their own number, slot 10 shows
    // 0, and from 11 on the text says that the hardware does not support it.
    EXPECT_EQ(Control<QLabel>("NonAMBrcLabel")->text(), QStringLiteral("AMB serial/AMB Interface #2"));
    EXPECT_EQ(SerialDecoderSlotText(10), QStringLiteral("AMB serial/AMB Interface #0"));
    EXPECT_EQ(SerialDecoderSlotText(11), QStringLiteral("AMB serial/AMB Interface #not supported by hardware"));
    P.RaceInputMethod = QLatin1Char('K');
    Page->MeetingDriversStringGridSelectCell(2);
    EXPECT_FALSE(Control<QLabel>("NonAMBrcLabel")->isVisible());
    EXPECT_FALSE(Control<QWidget>("AMBrcNumEdit")->isVisible());
}

// Scrolling the page with the wheel over the car id list changes no car id; the wheel changes it
// only once the list has the focus.
TEST_F(DriversPageTest, TheWheelChangesTheCarIdOnlyWhenItsListHasTheFocus)
{
    LivePreferences->OptionsTransponders = true;
    LivePreferences->RaceInputMethod = QLatin1Char('4');
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    ShowDriversPageActive();
    auto* CarId = Control<TtvComboBox>("AMBrc4CarIDComboBox");
    ASSERT_TRUE(CarId->isVisible());
    // Puts the focus into another field first. The list must not have it, or the wheel would be
    // allowed to change the car id.
    QTest::mouseClick(Control<TtvEdit>("DriverDetailsEdit"), Qt::LeftButton);
    TurnWheelOver(CarId);
    TurnWheelOver(CarId);
    EXPECT_EQ(CarId->currentIndex(), 0);
    EXPECT_FALSE(CarId->hasFocus());
    // Another click outside the list, so that a change waiting to be stored would be written
    // before the table is read.
    QTest::mouseClick(Control<TtvEdit>("DriverDetailsEdit"), Qt::LeftButton);
    EXPECT_EQ(RaceEntries->AMBrcCarId.GetValue(1, 1), 0);

    CarId->setFocus(Qt::TabFocusReason);
    TurnWheelOver(CarId);
    EXPECT_EQ(CarId->currentIndex(), 1);
    // The new index reaches the table when the list is left, so the focus is moved away before the
    // stored value is checked.
    QTest::mouseClick(Control<TtvEdit>("DriverDetailsEdit"), Qt::LeftButton);
    EXPECT_EQ(RaceEntries->AMBrcCarId.GetValue(1, 1), 1);
}

TEST_F(DriversPageTest, ClicksAndArrowKeysSelectTheDriver)
{
    LivePreferences->CarFlag.SetValue(4, QStringLiteral(" "));
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    ShowDriversPageActive();
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    auto* Heading = Control<QLabel>("DriverNameHeadingLabel");
    struct TStep {
        const char* What;
        std::function<void()> Act;
        int Slot;
        const char* Driver;
    };
    // The steps build on each other, each one starting where the last one ended. From slot 3 the
    // Down key meets the N/A slot 4 and stays, and a click on that slot leaves Ann selected.
    const QList<TStep> Steps = {
        {"click on row 2", [Grid] { QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, DriversGridRowPoint(Grid, 2)); }, 2, "Bob Carter"},
        {"Down", [Grid] { QTest::keyClick(Grid, Qt::Key_Down); }, 3, "Cy Dunn"},
        {"Down onto an N/A slot", [Grid] { QTest::keyClick(Grid, Qt::Key_Down); }, 3, "Cy Dunn"},
        {"Up", [Grid] { QTest::keyClick(Grid, Qt::Key_Up); }, 2, "Bob Carter"},
        {"click on row 1", [Grid] { QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, DriversGridRowPoint(Grid, 1)); }, 1, "Ann Baker"},
        {"click on the N/A row", [Grid] { QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, DriversGridRowPoint(Grid, 4)); }, 1, "Ann Baker"},
    };
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(Step.What);
        Step.Act();
        // Three places have to agree after each step: the global slot number, the heading and the
        // name box. A name box left behind would write its text to the wrong driver.
        EXPECT_EQ(ScreenDriverNumber, Step.Slot);
        EXPECT_TRUE(Heading->text().startsWith(QStringLiteral("Driver: ") + QString::fromLatin1(Step.Driver))) << Heading->text().toStdString();
        EXPECT_EQ(Control<TtvDatabaseComboBox>("LookupByNameComboBox")->currentText(), QString::fromLatin1(Step.Driver));
    }
}

// An entry dragged in the grid with the mouse lands on the slot it is dropped on, the entries
// from there on moving down: the entry pressed is the one moved, whatever rows the pointer
// passes over while the button is held.
TEST_F(DriversPageTest, AnEntryDraggedWithTheMouseLandsOnTheSlotDroppedOn)
{
    // The screen is wider than the test program's own: it runs on one of the size it is used on.
    if (RanOnScreen(QSize(1366, 768)))
        return;
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    ShowDriversPageActive();
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    QWidget* View = Grid->viewport();
    // Takes the second word of each name, so that "Driver 3" reads "3" and a row compares with the
    // short texts in the table.
    const auto Entries = [] {
        QStringList Shown;
        for (int Slot = 1; Slot <= 5; ++Slot)
            Shown << RaceEntries->Name.GetValue(1, Slot).section(QLatin1Char(' '), 1);
        return Shown.join(QLatin1Char(' '));
    };
    struct TDragCase {
        const char* Before;
        int From;
        int To;
        const char* After;
    };
    // The entry is taken out first and then put in at the drop slot. Dragging 2 onto 4 in 1 5 2 3
    // 4 leaves 1 2 3 4, and 5 goes in as the fourth: 1 2 3 5 4. The last case drags upwards, 4
    // onto 2, and gives 1 4 2 3 5.
    const TDragCase Cases[] = {
        {"1 2 3 4 5", 2, 4, "1 3 4 2 5"},
        {"1 5 2 3 4", 2, 4, "1 2 3 5 4"},
        {"1 2 3 4 5", 1, 5, "2 3 4 5 1"},
        {"1 2 3 4 5", 4, 2, "1 4 2 3 5"},
    };
    for (const TDragCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Before << ": " << Case.From << " onto " << Case.To);
        const QStringList Numbers = QString::fromLatin1(Case.Before).split(QLatin1Char(' '));
        for (int Slot = 1; Slot <= 5; ++Slot)
            RaceEntries->Name.SetValue(1, Slot, QStringLiteral("Driver ") + Numbers[Slot - 1]);
        // The case before left another slot selected and the rows in another order, so the
        // selection and the grid are put back before the press.
        ScreenDriverNumber = 1;
        SetupMeetingsForm->RefreshMeetingScreen(false);

        QTest::mousePress(View, Qt::LeftButton, {}, DriversGridRowPoint(Grid, Case.From));
        EXPECT_EQ(ScreenDriverNumber, Case.From);
        // The pointer wanders while the drag has not started yet.
        const int Step = Case.To > Case.From ? 1 : -1;
        QTest::mouseMove(View, DriversGridRowPoint(Grid, Case.From + Step));
        EXPECT_EQ(ScreenDriverNumber, Case.From) << "the pressed entry stays selected";
        // State 2 means that the drag is under way and 0 that there is none. The move made before
        // this point must not select another row, as the pointer is still only held down.
        ASSERT_TRUE(QTest::qWaitFor([] { return DriverDragState == 2; }, 10000)) << "the drag starts after its delay";
        ASSERT_TRUE(Page->DragWindow()->isVisible());
        EXPECT_EQ(Page->DragWindow()->text(), QStringLiteral("Driver ") + Numbers[Case.From - 1]);
        // Passes over each row from the neighbour of the start up to and including the drop slot,
        // in the direction of the drag. Ordinary grids select the row under a held pointer; here
        // the selection must stay put.
        for (int Slot = Case.From + Step; Slot != Case.To + Step; Slot += Step) {
            QTest::mouseMove(View, DriversGridRowPoint(Grid, Slot));
            EXPECT_EQ(ScreenDriverNumber, Case.From) << "over slot " << Slot;
        }
        EXPECT_EQ(View->cursor().shape(), Qt::DragMoveCursor);
        QTest::mouseRelease(View, Qt::LeftButton, {}, DriversGridRowPoint(Grid, Case.To));
        EXPECT_EQ(DriverDragState, 0);
        EXPECT_FALSE(Page->DragWindow()->isVisible());
        EXPECT_EQ(Entries(), Case.After);
    }
}

// A click on a driver's Flag cell selects that driver and leaves the name box: what is typed
// next changes no driver's name, least of all the one the box showed before.
TEST_F(DriversPageTest, TypingAfterAClickOnTheFlagCellChangesNoOtherDriversName)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    ShowDriversPageActive();
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    auto* NameBox = Control<TtvDatabaseComboBox>("LookupByNameComboBox");
    ASSERT_EQ(ScreenDriverNumber, 1);
    // The flags are drawn by the vertical header, not by the cells, so a click on a flag has to be
    // sent to the viewport of the header.
    QWidget* FlagColumn = Grid->verticalHeader()->viewport();
    for (int Slot : {3, 2}) {
        SCOPED_TRACE(Slot);
        // The focus is put into the name box first. That is the dangerous start: if the click on
        // the flag left it there, the letters typed next would go into a name.
        QTest::mouseClick(NameBox->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(NameBox->lineEdit()->hasFocus());
        QTest::mouseClick(FlagColumn, Qt::LeftButton, {}, FlagColumn->mapFrom(Grid, Grid->CellRect(0, Slot).center()));
        EXPECT_EQ(ScreenDriverNumber, Slot);
        EXPECT_TRUE(Control<QLabel>("DriverNameHeadingLabel")->text().startsWith(
            QStringLiteral("Driver: ") + RaceEntries->Name.GetValue(1, Slot)));
        // The keys go to whatever has the focus now, as those of a real keyboard would, and not to
        // a widget picked by the test.
        QWidget* Typed = QApplication::focusWidget();
        ASSERT_NE(Typed, nullptr);
        QTest::keyClicks(Typed, QStringLiteral("xyz"));
        // Leaves any box that may have taken the letters, so that a wrong change would be stored
        // before the names are compared.
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, DriversGridRowPoint(Grid, 1));
    }
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), "Ann Baker");
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 2), "Bob Carter");
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 3), "Cy Dunn");
}

// With fees calculated, the grid's fee column shows the fee that selecting a driver calculated;
// a driver taken off the calculation shows no calculation details, and the fee typed for him is
// kept with its two decimals however the box is left.
TEST_F(DriversPageTest, TheFeeColumnAndBoxShowTheFeeCalculatedOrTypedWithTwoDecimals)
{
    LivePreferences->AutoCalcUse = true;
    LivePreferences->OptionsID2 = true;
    LivePreferences->ShowEntryFeeInList = true;
    // An old fee that differs from the calculated 5.00, so that selecting Bob has to replace it
    // visibly.
    RaceEntries->EntryFees.SetValue(1, 2, 12.0);
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    ShowDriversPageActive();
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    // The position of the fee column depends on which optional columns are shown, so it is looked
    // up by its heading.
    const int FeeColumn = int(Grid->Rows(0).indexOf(QStringLiteral("Fee")));
    ASSERT_GE(FeeColumn, 0);
    auto* FeeBox = Control<TtvEdit>("DriverFeeEdit");

    // Selected, a non-member in his first class pays the standard non-member fee.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, DriversGridRowPoint(Grid, 2));
    ASSERT_EQ(ScreenDriverNumber, 2);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 2), 5.0);
    EXPECT_EQ(FeeBox->text(), "5.00");
    EXPECT_EQ(Grid->Cells(FeeColumn, 2), "5.00");
    const char* const Calculation[] = {"ClassNoLabel", "AutoCalcDetailsComboBox", "TotalEntryFeeLabel"};
    for (const char* Name : Calculation)
        EXPECT_TRUE(Control<QWidget>(Name)->isVisible()) << Name;
    // A calculated fee cannot be typed over. The box opens for input once the driver is taken off
    // the calculation.
    EXPECT_FALSE(FeeBox->isEnabled());

    // Taken off the calculation: the fee is typed by hand.
    QTest::mouseClick(Control<QCheckBox>("UseAutoCalcCheckBox"), Qt::LeftButton);
    EXPECT_FALSE(RaceEntries->AutoCalcFees.GetValue(1, 2));
    for (const char* Name : Calculation)
        EXPECT_FALSE(Control<QWidget>(Name)->isVisible()) << Name;
    ASSERT_TRUE(FeeBox->isEnabled());
    struct TTyped {
        const char* Text;
        double Stored;
        const char* Shown;
    };
    // The stored number is exactly what was typed, and box and grid both show two decimals: 12.5
    // is stored as 12.5 and shown as 12.50. The 0.01 makes sure that a very small fee is not lost.
    for (const TTyped& Typed : {TTyped{"12.5", 12.5, "12.50"}, TTyped{"0.01", 0.01, "0.01"}, TTyped{"7", 7.0, "7.00"}}) {
        SCOPED_TRACE(Typed.Text);
        QTest::mouseClick(FeeBox, Qt::LeftButton);
        FeeBox->selectAll();
        QTest::keyClicks(FeeBox, QString::fromLatin1(Typed.Text));
        QTest::keyClick(FeeBox, Qt::Key_Tab);
        EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 2), Typed.Stored);
        EXPECT_EQ(FeeBox->text(), QString::fromLatin1(Typed.Shown));
        EXPECT_EQ(Grid->Cells(FeeColumn, 2), QString::fromLatin1(Typed.Shown));
    }
    // Selected again, the typed fee stays.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, DriversGridRowPoint(Grid, 1));
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, DriversGridRowPoint(Grid, 2));
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 2), 7.0);
    EXPECT_EQ(FeeBox->text(), "7.00");
}

TEST_F(DriversPageTest, DriverSetupNeedsARaceInRowOne)
{
    // Opened on the race data page, so that staying there after the refusal and leaving it
    // afterwards can both be seen.
    SetupPageIndex = SetupRaceDataPage;
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    // An empty name in row 1 is what counts as no race. Drivers would have no race to be entered
    // in, so the command is refused and the page does not change.
    RaceData->Name.SetValue(1, QString());
    Page->DriverSetupMenuClick();
    EXPECT_TRUE(Said(QStringLiteral("Please enter at least one race before entering drivers")));
    EXPECT_EQ(SetupMeetingsForm->CurrentPage(), SetupRaceDataPage);
    RaceData->Name.SetValue(1, QStringLiteral("Stock"));
    Page->DriverSetupMenuClick();
    EXPECT_EQ(SetupMeetingsForm->CurrentPage(), SetupDriversPage);
}

TEST_F(DriversPageDatabaseTest, QuickEntryLooksUpByNameAndByID1ThenPastesIntoTheClass)
{
    LivePreferences->OptionsID1 = true;
    ASSERT_NE(Open(), nullptr);
    ShowDriversPageActive();
    Control<QComboBox>("QuickSelectRaceComboBox")->setCurrentIndex(1);  // Buggy: Di Evans in slot 1
    struct TCase {
        const char* Box;
        const char* Typed;
        int Record;
        int Slot;
        const char* Driver;
    };
    // The first paste takes slot 2, so the second driver is expected in slot 3. The two cases have
    // to run in this order.
    const TCase Cases[] = {
        {"QuickLookupByNameDatabaseComboBox", "carter", 2, 2, "Bob Carter"},
        {"QuickLookupByIDDatabaseComboBox", "103", 3, 3, "Cy Dunn"},
    };
    auto* NameBox = Control<TtvDatabaseComboBox>("QuickLookupByNameDatabaseComboBox");
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Box);
        auto* Box = Control<TtvDatabaseComboBox>(Case.Box);
        Box->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(Box, QString::fromLatin1(Case.Typed));
        QTest::keyClick(Box, Qt::Key_Down);
        QTest::keyClick(Box, Qt::Key_Return);
        // Both boxes lead to a record number: "carter" to 2, and the ID1 of 103 to record 3.
        EXPECT_EQ(QuickEntryDatabaseDriver, Case.Record);
        EXPECT_EQ(NameBox->currentText(), QString::fromLatin1(Case.Driver)) << "the name box names the driver";
        QTest::mouseClick(Control<QPushButton>("QuickDriverPasteButton"), Qt::LeftButton);
        EXPECT_EQ(RaceEntries->Name.GetValue(2, Case.Slot), QString::fromLatin1(Case.Driver));
        EXPECT_EQ(QuickEntryDatabaseDriver, -1);
        // The paste empties the look-up box as well as the chosen record, so the next case starts
        // typing in an empty box.
        EXPECT_TRUE(Box->currentText().isEmpty());
    }
    EXPECT_FALSE(Said(QStringLiteral("No driver selected to paste to")));
    QDir().mkpath(SaveDirectory);
    ASSERT_TRUE(SaveEntries(false, SaveDirectory));
    delete SetupMeetingsForm.data();
    // Bob's slot is wiped in memory before loading, so that his name has to come back from the
    // file.
    RaceEntries->Name.SetValue(2, 2, QString());
    ASSERT_TRUE(LoadEntries(true, SaveDirectory));
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 2), QStringLiteral("Bob Carter"));
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 3), QStringLiteral("Cy Dunn"));
}

TEST_F(DriversPageDatabaseTest, PasteAtLastFlagIsOfferedOnlyWhileTheRaceHasAnEmptySlot)
{
    LivePreferences->OptionsDatabase = true;
    ASSERT_NE(Open(), nullptr);
    ShowDriversPageActive();
    auto* Tree = Control<QTreeWidget>("MeetingDriversDatabaseList");
    auto* Button = Control<QPushButton>("DatabasePasteLastFlagButton");
    // A real click on a driver's node, by its position counted from 0. The button is enabled or
    // disabled as part of handling the click.
    const auto ClickDriver = [Tree](int Position) {
        QTreeWidgetItem* Item = Tree->topLevelItem(Position);
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(Item).center());
    };
    ClickDriver(1);
    EXPECT_TRUE(Button->isEnabled()) << "slots 4 to 6 are empty";
    // Written straight into the table, which does not touch the button. The click on another
    // driver makes the page look at the slots again.
    for (int Slot = 4; Slot <= 6; ++Slot)
        Name(1, Slot, "Filler");
    ClickDriver(2);
    EXPECT_FALSE(Button->isEnabled()) << "every slot taken";
    // A gap in the middle of the row is enough: slot 5 is free while 4 and 6 are taken.
    RaceEntries->Name.SetValue(1, 5, QString());
    ClickDriver(0);
    EXPECT_TRUE(Button->isEnabled());
}

TEST_F(DriversPageDatabaseTest, AHistoryLineChosenIsPastedAsTransponderAndCarId)
{
    // A history line is a transponder number, optionally followed by a dash and the car id:
    // "1234567-3" is pasted as number 1234567 and car id 3.
    DriverDatabase->DriverData.AMBrcHistory.SetValue(1, 1, QStringLiteral("1234567-3"));
    DriverDatabase->DriverData.AMBrcHistory.SetValue(1, 2, QStringLiteral("7654321"));
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    ShowDriversPageActive();
    Page->MeetingDriversStringGridSelectCell(1);  // Ann Baker, driver 1 of the database
    auto* History = Control<QListWidget>("MyLapsHistoryListBox");
    ASSERT_EQ(History->count(), 2);
    auto* Paste = Control<QPushButton>("PasteAMBrcHistoryButton");
    // Pressed first with no line chosen. The command must say so and leave the number at 0, and
    // not take the first line on its own.
    QTest::mouseClick(Paste, Qt::LeftButton);
    EXPECT_TRUE(Said(QStringLiteral("No AMBrc# selected to paste!")));
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 1), 0);
    QTest::mouseClick(History->viewport(), Qt::LeftButton, {}, History->visualItemRect(History->item(0)).center());
    QTest::mouseClick(Paste, Qt::LeftButton);
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 1), 1234567);
    EXPECT_EQ(RaceEntries->AMBrcCarId.GetValue(1, 1), 3);
    // The edits have to show the pasted values too. One still showing the old number could write
    // it back when it is left.
    EXPECT_EQ(Control<TtvEdit>("AMBrcNumEdit")->text(), QStringLiteral("1234567"));
    EXPECT_EQ(Control<TtvComboBox>("AMBrc4CarIDComboBox")->currentText(), QStringLiteral("3"));
}

TEST_F(DriversPageTest, TheSkillSpinButtonStepsBetweenOneAndTen)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    ShowDriversPageActive();
    Page->MeetingDriversStringGridSelectCell(2);
    auto* Spin = Control<TtvSpinButton>("DriverSkillSpinButton");
    struct TCase {
        int Start;
        bool Up;
        int Stored;
    };
    // At either end the value stays: 10 does not go up to 11, nor 1 down to 0.
    for (const TCase& Case : {TCase{5, true, 6}, TCase{10, true, 10}, TCase{1, false, 1}, TCase{3, false, 2}}) {
        RaceEntries->Skill.SetValue(1, 2, Case.Start);
        // The start value was written straight into the table, so the entry is selected again to
        // bring it to the page before the button is pressed.
        Page->MeetingDriversStringGridSelectCell(2);
        QTest::mouseClick(Case.Up ? Spin->UpButton() : Spin->DownButton(), Qt::LeftButton);
        EXPECT_EQ(RaceEntries->Skill.GetValue(1, 2), Case.Stored) << Case.Start << (Case.Up ? " up" : " down");
    }
}

TEST_F(DriversPageTest, TheLinksOpenTheirPreferencesPagesOrSayTheDriverIsNotInTheDatabase)
{
    QStringList Opened;
    // Stands in for the code that opens the preferences, and notes the name of the page asked for.
    const TScopedSeam<TPreferencesPageOpener> Opener(PreferencesPageOpener, [&Opened](const QString& Page) { Opened << Page; });
    ASSERT_NE(Open(), nullptr);
    ShowDriversPageActive();
    // Clicked near the left edge, where the text of the link begins. The middle of a label wider
    // than its text would miss the link.
    const auto ClickLink = [](QLabel* Label) { QTest::mouseClick(Label, Qt::LeftButton, {}, QPoint(4, Label->height() / 2)); };
    const std::pair<const char*, const char*> Links[] = {
        {"MaximumDriversQuickLink", "Cars in a Race"},
        {"ColumnSettingsQuickLink", "Driver Entry"},
        {"EditOtherClassesQuickLink", "\"Other\" Classes"},
        {"ID2QuickLinkLabel", "International"},
        {"UnpaidLegendLabel", "Cars in a Race"},
    };
    for (const auto& [Link, Page] : Links) {
        SCOPED_TRACE(Link);
        Opened.clear();
        ClickLink(Control<QLabel>(Link));
        EXPECT_EQ(Opened, QStringList{QString::fromLatin1(Page)});
    }
    // This fixture fills no database, so Ann, the driver selected, cannot be found in it and the
    // link answers with a message.
    ClickLink(Control<QLabel>("DatabaseMaintenanceQuickLink"));
    EXPECT_TRUE(Said(QStringLiteral("Could not match driver in Database: Ann Baker")));
}

TEST_F(DriversPageTest, EditNameAfterRacedRunsTheChangeOfADriversNameThroughoutTheMeeting)
{
    ASSERT_NE(Open(), nullptr);
    ShowDriversPageActive();
    // The change asks first whose name to change; closing that question ends it.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Entry of driver name"));
    auto* Link = Control<QLabel>("EditNameQuickLink");
    QTest::mouseClick(Link, Qt::LeftButton, {}, QPoint(4, Link->height() / 2));
    // The queued answer has been used, which shows that the question was really asked and that it
    // was the expected one.
    ASSERT_EQ(Dialogs.PendingAnswers(), 0);
    const auto Asked = std::find_if(Dialogs.Requests().begin(), Dialogs.Requests().end(),
                                    [](const TDialogRequest& R) { return R.Kind == TDialogKind::AskButtons; });
    ASSERT_NE(Asked, Dialogs.Requests().end());
    EXPECT_EQ(Asked->Caption, QStringLiteral("Enter driver's name to be changed"));
    // Ending the question changes no name.
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), QStringLiteral("Ann Baker"));
}

TEST_F(DriversPageDatabaseTest, Screenshot)
{
    // Names the file for the picture. Without it the test still builds and draws the page and
    // checks that a picture results, but saves nothing.
    const QByteArray Target = qgetenv("TARVEX_SCREENSHOT");
    LivePreferences->CarFlag.SetValue(4, QStringLiteral(" "));
    RaceEntries->EntryFees.SetValue(1, 2, 15);
    RaceEntries->Club.SetValue(1, 1, QStringLiteral("Eastside"));
    LivePreferences->ShowClubInList = true;
    LivePreferences->OptionsClub = true;
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->resize(1100, 620);
    const QPixmap Picture = SetupMeetingsForm->grab();
    EXPECT_FALSE(Picture.isNull());
    if (!Target.isEmpty())
        Picture.save(QString::fromLocal8Bit(Target));
}

}  // namespace

// An entry dragged over the race list shows the race a drop would go to selected there; let go
// elsewhere, the list shows the page's own race again and nothing moved.
TEST_F(DriversPageDatabaseTest, TheRaceUnderADraggedEntryIsSelectedInTheRaceList)
{
    const TScopedSeam Delay(DragDropDelaySetting, std::function<int()>([] { return 300; }));
    TDriversPage* Page = OpenOnFirstRace();
    ASSERT_NE(Page, nullptr);
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    auto* Races = Control<QListWidget>("MeetingDriversRaceListBox");
    ASSERT_GE(Races->count(), 2);
    ASSERT_EQ(Races->currentRow(), 0);
    QWidget* GridView = Grid->viewport();
    const QPoint OnSlot1 = GridView->mapFrom(Grid, Grid->CellRect(1, 1).center());
    // All points are given in the co-ordinates of the grid's viewport, even those outside it:
    // while a button is held, the widget that was pressed goes on receiving the mouse events.
    const QPoint OnRace2 = GridView->mapFromGlobal(Races->viewport()->mapToGlobal(Races->visualItemRect(Races->item(1)).center()));
    const QPoint Outside = GridView->mapFromGlobal(Page->mapToGlobal(QPoint(2, 2)));

    QTest::mousePress(GridView, Qt::LeftButton, {}, OnSlot1);
    // Called directly, so that the drag starts without waiting for the delay. The press has to
    // come first, as it chooses the entry that is dragged.
    Page->DragTimerFired();
    ASSERT_TRUE(Page->DragWindow()->isVisible());
    QTest::mouseMove(GridView, OnRace2);
    EXPECT_EQ(Races->currentRow(), 1);
    EXPECT_EQ(GridView->cursor().shape(), Qt::DragMoveCursor);
    QTest::mouseMove(GridView, Outside);
    QTest::mouseRelease(GridView, Qt::LeftButton, {}, Outside);
    // The row selected under the pointer was a preview of the drop. With the drop refused, the
    // list goes back to race 1, which the page has been showing all along.
    EXPECT_EQ(Races->currentRow(), 0);
    EXPECT_EQ(ScreenRaceNumber, 1);
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), "Ann Baker") << "a drop nowhere moves nothing";
}

// While an entry or a database driver is dragged, the drag window follows the pointer, standing
// just above it, and the cursor says whether the place under it takes the drop: a move for an
// entry, a copy for a database driver, no drop elsewhere.
TEST_F(DriversPageDatabaseTest, TheDragWindowFollowsThePointerAndTheCursorTellsTheDrop)
{
    const TScopedSeam Delay(DragDropDelaySetting, std::function<int()>([] { return 300; }));
    LivePreferences->OptionsDatabase = true;
    TDriversPage* Page = OpenOnFirstRace();
    ASSERT_NE(Page, nullptr);
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    auto* Tree = Control<QTreeWidget>("MeetingDriversDatabaseList");
    const auto GlobalOfSlot = [Grid](int Slot) {
        return Grid->viewport()->mapToGlobal(Grid->viewport()->mapFrom(Grid, Grid->CellRect(1, Slot).center()));
    };
    const QPoint Outside = Page->mapToGlobal(QPoint(2, 2));
    // The lower left corner of the window stands at the pointer: same x, and y less the height of
    // the window. It therefore does not cover the place the drop would go to.
    const auto Follows = [Page](const QPoint& Global) {
        return Page->DragWindow()->pos() == QPoint(Global.x(), Global.y() - Page->DragWindow()->height());
    };

    // An entry of the grid.
    QWidget* GridView = Grid->viewport();
    QTest::mousePress(GridView, Qt::LeftButton, {}, GridView->mapFromGlobal(GlobalOfSlot(1)));
    ASSERT_NE(Page->DragTimer(), nullptr);
    // An entry of the grid has a delay of its own, 500, whatever the setting says. The 300 of the
    // setting applies to the drag from the database tree further down.
    EXPECT_EQ(Page->DragTimer()->interval(), 500);
    Page->DragTimerFired();
    ASSERT_NE(Page->DragWindow(), nullptr);
    ASSERT_TRUE(Page->DragWindow()->isVisible());
    EXPECT_EQ(Page->DragWindow()->text(), "Ann Baker");
    QTest::mouseMove(GridView, GridView->mapFromGlobal(GlobalOfSlot(5)));
    EXPECT_TRUE(Follows(GlobalOfSlot(5)));
    EXPECT_EQ(GridView->cursor().shape(), Qt::DragMoveCursor);
    QTest::mouseMove(GridView, GridView->mapFromGlobal(Outside));
    EXPECT_TRUE(Follows(Outside));
    EXPECT_EQ(GridView->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseRelease(GridView, Qt::LeftButton, {}, GridView->mapFromGlobal(Outside));
    EXPECT_FALSE(Page->DragWindow()->isVisible());
    EXPECT_EQ(GridView->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), "Ann Baker") << "a drop nowhere moves nothing";

    // A database driver, after the installation's delay.
    QTreeWidgetItem* Cy = Tree->topLevelItem(2)->child(0);
    ASSERT_NE(Cy, nullptr);
    // The node is made visible before its rectangle is read; a child of a collapsed node has no
    // place in the view to click on.
    Tree->expandItem(Tree->topLevelItem(2));
    Tree->scrollToItem(Cy);
    QWidget* TreeView = Tree->viewport();
    const QPoint OnCy = Tree->visualItemRect(Cy).center();
    ASSERT_TRUE(Tree->isVisible());
    QTest::mousePress(TreeView, Qt::LeftButton, {}, OnCy);
    ASSERT_NE(Page->DragTimer(), nullptr);
    EXPECT_EQ(Page->DragTimer()->interval(), 300);
    // The tree has its own handler for the end of the delay, while timer and drag window are the
    // same as for the grid.
    Page->TreeDragTimerFired();
    ASSERT_TRUE(Page->DragWindow()->isVisible());
    QTest::mouseMove(TreeView, TreeView->mapFromGlobal(GlobalOfSlot(4)));
    EXPECT_TRUE(Follows(GlobalOfSlot(4)));
    EXPECT_EQ(TreeView->cursor().shape(), Qt::DragCopyCursor);
    QTest::mouseMove(TreeView, TreeView->mapFromGlobal(Outside));
    EXPECT_EQ(TreeView->cursor().shape(), Qt::ForbiddenCursor);
    // Back onto slot 4 before the release, as the last move ended outside where no drop is taken.
    QTest::mouseMove(TreeView, TreeView->mapFromGlobal(GlobalOfSlot(4)));
    QTest::mouseRelease(TreeView, Qt::LeftButton, {}, TreeView->mapFromGlobal(GlobalOfSlot(4)));
    EXPECT_FALSE(Page->DragWindow()->isVisible());
    EXPECT_EQ(TreeView->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 4).trimmed(), "Cy Dunn");
}

// While the look-up list is open under the Name box the editing keys still act on the box: what
// they select is selected, and the next key typed replaces it.
TEST_F(DriversPageDatabaseTest, EditingKeysActOnTheNameBoxWithItsListOpen)
{
    ASSERT_NE(OpenOnFirstRace(), nullptr);
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    auto* Name = Control<TtvDatabaseComboBox>("LookupByNameComboBox");
    struct TKeys {
        const char* What;
        std::function<void()> Select;
    };
    const QList<TKeys> Cases = {
        {"Ctrl+A", [Name] { QTest::keyClick(Name, Qt::Key_A, Qt::ControlModifier); }},
        {"Shift+Home", [Name] { QTest::keyClick(Name, Qt::Key_Home, Qt::ShiftModifier); }},
        {"Home, then Shift+End",
         [Name] {
             // Home puts the cursor at the start, and Shift+End then selects from there to the
             // end. Both keys must reach the edit and not move through the open list.
             QTest::keyClick(Name, Qt::Key_Home);
             QTest::keyClick(Name, Qt::Key_End, Qt::ShiftModifier);
         }},
    };
    for (int Case = 0; Case < Cases.size(); ++Case) {
        SCOPED_TRACE(Cases[Case].What);
        // An empty slot each.
        const int Slot = 4 + Case;
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, DriversGridRowPoint(Grid, Slot));
        ASSERT_EQ(ScreenDriverNumber, Slot);
        QTest::mouseClick(Name->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(Name->hasFocus());
        QTest::keyClicks(Name, QStringLiteral("Cy"));
        ASSERT_TRUE(Name->IsLookingUp()) << "a database driver matches";
        Cases[Case].Select();
        EXPECT_EQ(Name->lineEdit()->selectedText(), QStringLiteral("Cy"));
        EXPECT_TRUE(Name->IsLookingUp()) << "a key that changes no text keeps the list";
        // Typed over the selection, X becomes the whole text. If the keys had selected nothing,
        // the box would hold "CyX" or the like.
        QTest::keyClicks(Name, QStringLiteral("X"));
        EXPECT_EQ(Name->currentText(), QStringLiteral("X"));
        QTest::keyClick(Name, Qt::Key_Tab);
        // No database driver is taken for X, so leaving the box stores the letter itself as the
        // name.
        EXPECT_EQ(RaceEntries->Name.GetValue(1, Slot), QStringLiteral("X"));
    }
}

// The drivers page with the focus in the Name box and its look-up list open; the selected line
// of the drivers grid is to show whole.
TEST_F(DriversPageDatabaseTest, PictureOfTheNameBoxWithItsListOpen)
{
    const QString Target = qEnvironmentVariable("TARVEX_GRAB_NAME_BOX_LIST");
    if (Target.isEmpty())
        GTEST_SKIP() << "TARVEX_GRAB_NAME_BOX_LIST names no file";
    LivePreferences->OptionsClub = true;
    LivePreferences->ShowClubInList = true;
    RaceEntries->Club.SetValue(1, 2, QStringLiteral("Eastside"));
    ASSERT_NE(OpenOnFirstRace(), nullptr);
    SetupMeetingsForm->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(SetupMeetingsForm));
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, DriversGridRowPoint(Grid, 2));
    auto* Name = Control<TtvDatabaseComboBox>("LookupByNameComboBox");
    QTest::mouseClick(Name->lineEdit(), Qt::LeftButton);
    // Deleting the last letter of "Bob Carter" is a change of the text, which opens the list with
    // him still among the matches.
    QTest::keyClick(Name, Qt::Key_End);
    QTest::keyClick(Name, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    // The offscreen platform has no real display to take a picture of, so the form draws itself
    // there. Elsewhere the whole screen is taken, which also catches windows lying over the form.
    const QPixmap Picture = QGuiApplication::platformName() == QLatin1String("offscreen")
                                ? SetupMeetingsForm->grab()
                                : SetupMeetingsForm->screen()->grabWindow(0);
    EXPECT_TRUE(Picture.save(Target));
}
