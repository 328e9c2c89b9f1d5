/*
 * Checks the two ways a meeting is made without laying out its race data by hand: the ready-made
 * test meeting and the wizard's answers. A test sets up the class list or folders it needs, puts
 * dialog answers in place, runs SetupTestMeeting or ApplyWizardAnswers, and reads the outcome from
 * the shared race, entry and running order tables, SaveDirectory and the files on disk. Dialog
 * scripting has to be there before the call, because both routes show messages or ask questions
 * while they run. Tests that show the setup screen themselves also feed the command guard a state
 * that says the screen is open, and see the form gone before they end.
 */
#include "kit/tvDialogs.h"
#include "kit/tvSeam.h"
#include "kit/tvCustomDialogForm.h"
#include "meeting/MeetingEntries.h"
#include "model/EntriesFile.h"
#include "model/EntriesTables.h"
#include "model/DataLinesAndTexts.h"
#include "setup/DriverDatabaseTest.h"
#include "setup/MeetingFolder.h"
#include "setup/TestMeeting.h"
#include "results/FrequencyClash.h"
#include "setup/TurnDialFrequency.h"
#include "setup/Frequencies.h"
#include "setup/MeetingsScreen.h"
#include "support/TestSupport.h"
#include "progression/SetupWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QToolBar>
#include <QListWidget>
#include <QLineEdit>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QLabel>
#include <QTabWidget>

#include <QFile>

#include <utility>

namespace {

// Adds to the driver database fixture the return to the starting directory and a few counts over
// the shared tables. The counts read the tables as they stand, so they serve after either way of
// making a meeting.
class TestMeetingTest : public TDriverDatabaseTest {
protected:
    // The wizard enters the meeting folder; the next test must not start inside a removed one.
    void TearDown() override
    {
        // Comes before the base class clears up, so the process has already stepped out of the
        // meeting folder; some platforms refuse to remove a folder that is a current directory.
        QDir::setCurrent(FOldCurrent);
        TDriverDatabaseTest::TearDown();
    }

    // Filled when the fixture object is built, before SetUp and the test body, so it holds the
    // directory from before the wizard moved it. GoogleTest builds a new fixture for each test.
    QString FOldCurrent = QDir::currentPath();

    // Looks at rows 1 to 10 and slots 1 to 10 only; a name further out is not counted. Gaps do not
    // matter, since each slot is tested by itself.
    static int DriverCount()
    {
        int Count = 0;
        for (int Row = 1; Row <= 10; ++Row)
            for (int Slot = 1; Slot <= 10; ++Slot)
                Count += RaceEntries->Name.GetValue(Row, Slot).isEmpty() ? 0 : 1;
        return Count;
    }

    // Stops at the first row without a name, so a row after a gap is not counted. With five named
    // rows the read of row 6 ends the loop and 5 is returned.
    static int RowCount()
    {
        int Rows = 0;
        while (!RaceData->Name.GetValue(Rows + 1).isEmpty())
            ++Rows;
        return Rows;
    }

    // Gives empty bytes when the file cannot be opened, so a missing file shows up as a failed
    // text check in the caller.
    static QByteArray MeetingIniText()
    {
        QFile File(VersionDataArea + QLatin1Char('/') + MeetingIniName);
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }
};

TEST_F(TestMeetingTest, SampleMeetingHasItsRowsDriversAndFrequencies)
{
    TScriptedDialogs Dialogs;
    ASSERT_TRUE(SetupTestMeeting(false));
    EXPECT_EQ(RowCount(), 5);
    // Five rows of eight drivers, 5 x 8 = 40.
    EXPECT_EQ(DriverCount(), 40);
    EXPECT_EQ(RaceData->Name.GetValue(5), QStringLiteral("My Second Class"));
    EXPECT_EQ(RaceData->Group.GetValue(4), QLatin1Char('D'));
    // The number in a name does not follow from the position: counting eight to a row would give
    // 29 here and 33 for row 5, slot 1, where the meeting has 39 and 41.
    EXPECT_EQ(RaceEntries->Name.GetValue(4, 5), QStringLiteral("My Driver 39"));
    EXPECT_EQ(RaceEntries->Name.GetValue(5, 1), QStringLiteral("My Driver 41"));
    // The last index is the driver's choice of frequency, 1 to 3, and FreqUsed says which choice
    // is in use. With FreqUsed at 1 this driver is on 10.
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 1), QStringLiteral("10"));
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 2), QStringLiteral("12"));
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 3), QStringLiteral("14"));
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 1), 1);
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(2, 7, 1), QStringLiteral("40A"));
    // Zero stands for no transponder number, as expected when developer mode is off.
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 1), 0);
    EXPECT_TRUE(MeetingDataLoaded);
    EXPECT_TRUE(SaveDirectory.endsWith(QStringLiteral("/My Test Meeting")));
    // Written to its folder as it is set up: reloading finds it, and the screen has nothing to save.
    EXPECT_TRUE(QFile::exists(EntriesFileName(SaveDirectory)));
    ASSERT_TRUE(SetupMeetingsForm);
    EXPECT_FALSE(SetupMeetingsForm->GetFormHasChanged());
    EXPECT_TRUE(MeetingIniText().contains("My Test Meeting"));
    // Exactly one note must have been shown; without this the loop below could pass without
    // checking any text.
    ASSERT_EQ(Dialogs.Count(TDialogKind::Display), 1);
    for (const TDialogRequest& Request : Dialogs.Requests()) {
        if (Request.Kind == TDialogKind::Display) {
            EXPECT_TRUE(Request.Text.contains(QStringLiteral("with a minimum lap time 3 seconds")));
        }
    }
}

TEST_F(TestMeetingTest, DeveloperModeAddsTransponders)
{
    TScriptedDialogs Dialogs;
    ASSERT_TRUE(SetupTestMeeting(true));
    // The numbers are row x 1000000 + slot, so row 1, slot 8 gives 1000008. Row 3 shows that not
    // every row gets them.
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 8), 1000008);
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(2, 1), 2000001);
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(3, 1), 0);
    // The preferences hold the same numbering: row 2, slot 5 gives 2000005.
    EXPECT_EQ(LivePreferences->AMBrcNumbers.GetValue(2, 5), 2000005);
}

TEST_F(TestMeetingTest, AnOccupiedTestFolderIsReplacedOnlyAfterAsking)
{
    const QString Folder = SaveResultsRoot + QStringLiteral("/My Test Meeting");
    QDir().mkpath(Folder);
    // An empty entries file is enough to make the folder count as occupied; its contents play no
    // part in the question.
    QFile Entries(EntriesFileName(Folder));
    ASSERT_TRUE(Entries.open(QIODevice::WriteOnly));
    Entries.close();
    TScriptedDialogs Dialogs;
    // The same question is expected twice, once for each call below: No for the first, Yes for the
    // second.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("already holds a meeting"))
        .Answer(TDialogAnswer::Yes(), QStringLiteral("already holds a meeting"));
    // A No ends the setup with false and leaves no meeting loaded, so the second call starts from
    // the same state.
    EXPECT_FALSE(SetupTestMeeting(false));
    EXPECT_FALSE(MeetingDataLoaded);
    EXPECT_TRUE(SetupTestMeeting(false));
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TestMeetingTest, WizardRefusesBadFolderNames)
{
    QDir().mkpath(SaveResultsRoot + QStringLiteral("/Used"));
    QFile Entries(EntriesFileName(SaveResultsRoot + QStringLiteral("/Used")));
    ASSERT_TRUE(Entries.open(QIODevice::WriteOnly));
    Entries.close();
    // The first four names are no plain folder name: blank, a path upwards, a backslash, a drive
    // colon. They share one message. The last is a good name whose folder already holds entries,
    // and its message gives the full path.
    const struct {
        QString Name;
        QString Error;
    } Cases[] = {{QStringLiteral("  "), QStringLiteral("No folder setup to save results")},
                 {QStringLiteral("../x"), QStringLiteral("No folder setup to save results")},
                 {QStringLiteral("a\\b"), QStringLiteral("No folder setup to save results")},
                 {QStringLiteral("c:"), QStringLiteral("No folder setup to save results")},
                 {QStringLiteral("Used"), QStringLiteral("Entries already exists in the folder selected: \r\n")
                                              + SaveResultsRoot + QStringLiteral("/Used")}};
    for (const auto& Case : Cases) {
        // New for each case, so the list of texts holds this case's messages alone and the
        // comparison also proves that just one was shown.
        TScriptedDialogs Dialogs;
        TWizardAnswers Answers;
        Answers.Folder = Case.Name;
        EXPECT_FALSE(ApplyWizardAnswers(Answers)) << Case.Name.toStdString();
        EXPECT_EQ(Dialogs.Texts(), QStringList{Case.Error});
    }
    // Taken from the results root, "../x" would land directly in the data area, so this is where a
    // folder made by mistake would appear.
    EXPECT_FALSE(QDir(VersionDataArea + QStringLiteral("/x")).exists());
    EXPECT_FALSE(MeetingDataLoaded);
}

TEST_F(TestMeetingTest, WizardMakesOneRowPerTickedClass)
{
    Classes().Name.SetValue(1, QStringLiteral("Stock"));
    Classes().Name.SetValue(2, QStringLiteral("Modified"));
    Classes().Name.SetValue(3, QStringLiteral("Truck"));
    // The minimum lap and the group are both set on the class to show the difference: the lap time
    // of 7 reaches the race row, while the group C does not and the row's group stays a space.
    Classes().MinLap.SetValue(3, 7);
    Classes().Group.SetValue(3, QLatin1Char('C'));
    // A leftover at position 2, which the wizard must drop: afterwards the list has length 1 and
    // holds only the 3 from the answers.
    LivePreferences->SortHeatsBeforeRoundNumbers.SetValue(2, 4);
    TWizardAnswers Answers;
    Answers.Folder = QStringLiteral("Club Night");
    Answers.Heats = 4;
    Answers.Finals = 2;
    Answers.Duration = 6;
    Answers.ResortBeforeRound = 3;
    // The order counts. Class 3 comes first, so Truck becomes row 1 and Stock row 2; Modified is
    // not listed and gets no row.
    Answers.Classes = {3, 1};
    TScriptedDialogs Dialogs;
    ASSERT_TRUE(ApplyWizardAnswers(Answers));
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(RaceData->Name.GetValue(1), QStringLiteral("Truck"));
    EXPECT_EQ(RaceData->MinLap.GetValue(1), 7);
    EXPECT_EQ(RaceData->Group.GetValue(1), QLatin1Char(' '));
    EXPECT_EQ(RaceData->Name.GetValue(2), QStringLiteral("Stock"));
    EXPECT_EQ(RaceData->NumberHeats.GetValue(2), 4);
    EXPECT_EQ(RaceData->NumberFinals.GetValue(2), 2);
    EXPECT_EQ(RaceData->DefaultHeatTime.GetValue(2), 6);
    EXPECT_EQ(LivePreferences->SortHeatsBeforeRoundNumbers.GetLength(), 1);
    EXPECT_EQ(LivePreferences->SortHeatsBeforeRoundNumbers.GetValue(1), 3);
    EXPECT_EQ(SaveDirectory, SaveResultsRoot + QStringLiteral("/Club Night"));
    EXPECT_TRUE(QDir(SaveDirectory).exists());
    EXPECT_TRUE(MeetingDataLoaded);
    // Heats first, then the finals, row by row.
    EXPECT_EQ(OverallRaces->RacePointer.GetValue(1), 1);
    // Row 2 follows at once although row 1 has four heats, so a round runs through the rows before
    // the next round begins.
    EXPECT_EQ(OverallRaces->RacePointer.GetValue(2), 2);
}

// The wizard run from a setup screen that shows no meeting leaves the screen on the new one,
// its changes still to be saved.
TEST_F(TestMeetingTest, TheOpenSetupScreenShowsTheMeetingTheWizardMade)
{
    Classes().Name.SetValue(1, QStringLiteral("Stock"));
    // Makes the screen open in its no-meeting state, which is what puts up the warning label
    // checked below.
    MeetingDataLoaded = false;
    const TScopedSeam<TSetupWindowsRoutine> Guard(SetupWindowsRoutine, &SetupScreenShownState);
    ShowMeetingsScreen(false, false);
    ASSERT_TRUE(SetupMeetingsForm);
    // Fetched before the wizard runs and read again after it, so the test depends on the same form
    // staying open throughout.
    auto* Warning = SetupMeetingsForm->findChild<QLabel*>(QStringLiteral("NoMeetingLoadedWarningLabel"));
    ASSERT_NE(Warning, nullptr);
    EXPECT_TRUE(Warning->isVisible());
    TWizardAnswers Answers;
    Answers.Folder = QStringLiteral("Club Night");
    Answers.Heats = 2;
    Answers.Finals = 1;
    Answers.Duration = 5;
    Answers.Classes = {1};
    TScriptedDialogs Dialogs;
    ASSERT_TRUE(ApplyWizardAnswers(Answers));
    ASSERT_TRUE(SetupMeetingsForm);
    EXPECT_FALSE(Warning->isVisible());
    EXPECT_FALSE(SetupMeetingsForm->findChild<QLabel*>(QStringLiteral("NoSetupPanel"))->isVisible());
    EXPECT_TRUE(SetupMeetingsForm->findChild<QTabWidget*>(QStringLiteral("MeetingPageControl"))->isEnabled());
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged()) << "the new rows are still to be saved";
    // The form pointer is shared between tests. Deleting the form here, while the guard's state is
    // still in place, keeps it out of the next test.
    delete SetupMeetingsForm.data();
}

// The wizard run from the setup screen while the description box holds the focus: the new
// meeting has no description, neither the one the meeting before had nor a text typed there
// (which counted as a change of that meeting and was asked about, and dropped, first).
TEST_F(TestMeetingTest, TheWizardsMeetingTakesNoDescriptionFromTheMeetingBefore)
{
    Classes().Name.SetValue(1, QStringLiteral("Stock"));
    const TScopedSeam<TSetupWindowsRoutine> Guard(SetupWindowsRoutine, &SetupScreenShownState);
    // The first pass only puts the focus in the box; the second also changes the text, which
    // brings up the discard question.
    for (const char* Typed : {"", " Two"}) {
        SCOPED_TRACE(Typed);
        // Each pass needs its own folder, because the wizard refuses one that already holds
        // entries and the first pass saves its meeting.
        const QString Folder = *Typed == 0 ? QStringLiteral("Wiz One") : QStringLiteral("Wiz Two");
        // The wizard moves SaveDirectory and empties the description, so the earlier meeting is
        // laid out afresh in each pass.
        SaveDirectory = SaveResultsRoot + QStringLiteral("/Club Day");
        ASSERT_TRUE(QDir().mkpath(SaveDirectory));
        RaceData->Name.SetValue(1, QStringLiteral("Stock"));
        RaceData->NumberHeats.SetValue(1, 1);
        MeetingDescription = QStringLiteral("Club Night");
        MeetingDataLoaded = true;
        // Saved before the screen opens, so the disk holds the description that the last check of
        // the pass expects to find untouched.
        ASSERT_TRUE(SaveEntries(false, SaveDirectory));
        ShowMeetingsScreen(false, false);
        ASSERT_TRUE(SetupMeetingsForm);
        // A widget has the keyboard focus only while its window is active, so the focus check
        // below depends on this.
        QApplication::setActiveWindow(SetupMeetingsForm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(SetupMeetingsForm));
        auto* Box = SetupMeetingsForm->findChild<QComboBox*>(QStringLiteral("MeetingDescriptionComboBox"));
        ASSERT_NE(Box, nullptr);
        ASSERT_EQ(Box->currentText(), QStringLiteral("Club Night"));
        QTest::mouseClick(Box->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(Box->hasFocus());
        // Moves the cursor to the end without selecting, so the typed text is added to give "Club
        // Night Two" and does not replace what is there.
        Box->lineEdit()->end(false);
        QTest::keyClicks(Box->lineEdit(), QString::fromLatin1(Typed));

        TScriptedDialogs Dialogs;
        if (*Typed != 0)
            Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
        // The wizard's questions answered at its own keys and boxes: the folder typed, the class
        // ticked, OK.
        RunOnModalDialog([Folder](TCustomDialogForm* Dialog) {
            // Both controls are found by type alone, so this holds as long as the folder box is
            // the first line edit found in the dialog.
            auto* Name = Dialog->findChild<QLineEdit*>();
            auto* List = Dialog->findChild<QListWidget*>();
            ASSERT_TRUE(Name && List);
            QTest::mouseClick(Name, Qt::LeftButton);
            QTest::keyClicks(Name, Folder);
            List->item(0)->setCheckState(Qt::Checked);
            QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
        });
        // The click does not return until the modal wizard has closed, which is why the answers to
        // it are set up beforehand.
        auto* Bar = SetupMeetingsForm->findChild<QToolBar*>(QStringLiteral("SetupMeetingsToolBar"));
        QTest::mouseClick(Bar->widgetForAction(SetupMeetingsForm->findChild<QAction*>(QStringLiteral("WizardButton"))),
                          Qt::LeftButton);
        // Proves that the discard question was really asked in the pass that typed something.
        EXPECT_EQ(Dialogs.PendingAnswers(), 0);
        ASSERT_EQ(SaveDirectory, SaveResultsRoot + QLatin1Char('/') + Folder);
        EXPECT_EQ(MeetingDescription, QString());
        EXPECT_EQ(Box->currentText(), QString());

        // The box left for OK: the new meeting's entries are written without a description.
        QTest::mouseClick(SetupMeetingsForm->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
        // A deferred delete waits for an event loop, so it is carried out here by hand; only then
        // does the form pointer become null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(SetupMeetingsForm);
        EXPECT_EQ(MeetingDescription, QString());
        // A marker that shows whether loading sets the description. If the load left it alone,
        // this text would remain and the next check would fail.
        MeetingDescription = QStringLiteral("(not read)");
        ASSERT_TRUE(LoadEntries(true, SaveDirectory));
        EXPECT_EQ(MeetingDescription, QString());
        // The meeting before keeps what it had on disk.
        ASSERT_TRUE(LoadEntries(true, SaveResultsRoot + QStringLiteral("/Club Day")));
        EXPECT_EQ(MeetingDescription, QStringLiteral("Club Night"));
    }
}

// The test meeting's note names the setup screen's tabs as they read there, in the set's words.
TEST_F(TestMeetingTest, TheNoteNamesTheSetupTabsAsTheyRead)
{
    const TKeptValue<QString> Driver(LivePreferences->DescriptionDriver), Meeting(LivePreferences->DescriptionMeeting);
    const TScopedSeam<TSetupWindowsRoutine> Guard(SetupWindowsRoutine, &SetupScreenShownState);
    // The second pair differs from the first in both words, so a note with fixed tab names could
    // not pass both times.
    for (const auto& [DriverWord, MeetingWord] : {std::pair{"Driver", "Meeting"}, std::pair{"Racer", "Meet"}}) {
        SCOPED_TRACE(DriverWord);
        LivePreferences->DescriptionDriver = QString::fromLatin1(DriverWord);
        LivePreferences->DescriptionMeeting = QString::fromLatin1(MeetingWord);
        TScriptedDialogs Dialogs;
        // The pass before left its test meeting in the folder.
        if (QFile::exists(EntriesFileName(SaveResultsRoot + QStringLiteral("/My Test Meeting"))))
            Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("already holds a meeting"));
        ASSERT_TRUE(SetupTestMeeting(false));
        QString Note;
        for (const TDialogRequest& Request : Dialogs.Requests())
            if (Request.Kind == TDialogKind::Display)
                Note = Request.Text;
        ShowMeetingsScreen(false, false);
        ASSERT_TRUE(SetupMeetingsForm);
        auto* Tabs = SetupMeetingsForm->findChild<QTabWidget*>(QStringLiteral("MeetingPageControl"));
        ASSERT_NE(Tabs, nullptr);
        for (const int Page : {SetupDriversPage, SetupRunningOrderPage})
            EXPECT_TRUE(Note.contains(QLatin1Char('"') + Tabs->tabText(Page) + QLatin1Char('"')))
                << Tabs->tabText(Page).toStdString() << " in " << Note.toStdString();
        // The next pass needs a newly built screen, with its tabs captioned in the other words.
        delete SetupMeetingsForm.data();
    }
}

// The note on the test meeting is its own: captioned "Setup Test Meeting", it opens in the
// screen's top left corner, leaving the race data beside it in view, and does not wait.
TEST_F(TestMeetingTest, TheNoteIsCaptionedSetupTestMeetingAndOpensInTheTopLeftCorner)
{
    // The note shows as the user sees it; any question would be a failure here.
    QList<TDialogRequest> Asked;
    // A note is let through as a real window, while any other request is aborted. The list is
    // captured by reference and so is declared before this responder, which makes it outlive it.
    const TScopedSeam<TDialogResponder> ShowTheNote(DialogResponder, TDialogResponder([&Asked](const TDialogRequest& Request) {
        Asked << Request;
        return Request.Kind == TDialogKind::Display ? TDialogAnswer::ShowTheDialog() : TDialogAnswer::Abort();
    }));
    ASSERT_TRUE(SetupTestMeeting(false));
    QList<TDialogRequest> Shown;
    for (const TDialogRequest& Request : Asked) {
        EXPECT_NE(Request.Kind, TDialogKind::AskYesNo) << qPrintable(Request.Text);
        if (Request.Kind == TDialogKind::Display)
            Shown << Request;
    }
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(Shown[0].Caption, QStringLiteral("Setup Test Meeting"));
    EXPECT_TRUE(Shown[0].Text.startsWith(QStringLiteral("A small test meeting has been set up for you.")));
    // A guarded pointer, since the note may be destroyed once it is closed; the check after OK
    // accepts either a deleted or a hidden note.
    QPointer<TCustomDialogForm> Note;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Window); Dialog && Dialog->isVisible())
            Note = Dialog;
    ASSERT_TRUE(Note);
    EXPECT_EQ(Note->windowTitle(), QStringLiteral("Setup Test Meeting"));
    // That SetupTestMeeting has returned with the note still on screen already shows it does not
    // wait; this confirms that the note does not block the other windows either.
    EXPECT_FALSE(Note->isModal());
    // isHidden is true only for a button hidden in its own right, so this does not depend on
    // whether the dialog is showing.
    EXPECT_TRUE(Note->CancelButton->isHidden());
    EXPECT_EQ(Note->pos(), QPoint(1, 1));
    ASSERT_TRUE(SetupMeetingsForm);
    EXPECT_TRUE(SetupMeetingsForm->isVisible());
    // Saves a picture of the whole screen when the variable names a file; otherwise the step and
    // its half-second wait are skipped.
    if (const QString File = qEnvironmentVariable("TARVEX_TEST_MEETING_PICTURE"); !File.isEmpty()) {
        QTest::qWait(500);
        Note->screen()->grabWindow(0).save(File);
    }
    QTest::mouseClick(Note->OKButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!Note || !Note->isVisible());
    delete SetupMeetingsForm.data();
}

} // namespace

// The test entries carry the frequencies the welcome text names, so the screens show them and the
// clash checks see them.
TEST_F(TestMeetingTest, TheTestEntriesUseTheirListedFrequencies)
{
    TScriptedDialogs Dialogs;
    ASSERT_TRUE(SetupTestMeeting(false));
    // Covers the 5 x 8 filled places of the test meeting; each entry must be in the fixed list's
    // band for its listed frequencies to count.
    for (int Row = 1; Row <= 5; ++Row)
        for (int Slot = 1; Slot <= 8; ++Slot)
            EXPECT_EQ(RaceEntries->FreqBand1.GetValue(Row, Slot), FixedFrequenciesBand) << Row << "," << Slot;
    EXPECT_EQ(EntryFrequencyText(1, 1), QStringLiteral("10"));
    EXPECT_EQ(EntryFrequencyText(2, 7), QStringLiteral("40A"));
    LivePreferences->OptionsFrequencies = true;
    // Zero means no clash. Checking this first shows that the clash found below comes from the one
    // changed choice, which moves the driver from 10 to 12.
    EXPECT_EQ(CheckIfClash(1, nullptr), 0);
    // My Driver 1 switched to 12 clashes with My Driver 2 in the same race.
    RaceEntries->FreqUsed.SetValue(1, 1, 2);
    EXPECT_NE(CheckIfClash(1, nullptr), 0);
}
