/*
 * Tests the start-up wizard from the offer it makes, through the dialog, to the carrying out of
 * the answer. MakeStartupWizardOffer looks at the meeting in SaveDirectory by loading it quietly,
 * StartupWizardOfferFor builds the offer from the global meeting data as it stands,
 * AskStartupWizard shows the dialog and CarryOutStartupWizardAnswer acts on the answer;
 * StartupWizard runs the whole path. Dialogs are answered by a script, by a replaced dialog
 * function or by timers that click the real windows. Such timers must be queued before the call
 * that blocks, since they fire inside its event loop.
 */
#include "shell/StartupWizard.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvFolderChooser.h"
#include "meeting/MeetingLoad.h"
#include "meeting/MeetingRoutines.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/RaceClassTable.h"
#include "model/Preferences.h"
#include "race/CurrentResultsForm.h"
#include "race/CurrentStandings.h"
#include "kit/tvStringGrid.h"
#include "output/PrintSettings.h"
#include "setup/MeetingsScreen.h"
#include "setup/RunningOrder.h"
#include "shell/AutoStartup.h"
#include "shell/MainForm.h"
#include "support/TestSupport.h"

#include "VersionAreaTest.h"
#include "support/ScopedMeetingRoutines.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString Fixture = QStringLiteral(TARVEX_TEST_FIXTURES "/entries/TwoRowMeeting.dat");

// A data area with the meeting folder SaveDirectory (made only when a test asks) and an empty
// templates folder.
class StartupWizardTest : public TVersionAreaTest {
protected:
    void SetUp() override
    {
        TVersionAreaTest::SetUp();
        // A failed ASSERT leaves just the function it stands in, so the base class's failure has
        // to be asked for here before going on.
        if (HasFatalFailure())
            return;
        FOldSave = SaveDirectory;
        SaveDirectory = Path(QStringLiteral("Tarvex/2018.2/Meeting Results/Club Day"));
        // With an empty path QDir would mean the working directory, and MakeTemplate would write
        // its folders there.
        ASSERT_FALSE(Templates.isEmpty());
        QDir().mkpath(Templates);
        // Any value but -1 would do: the tests look for the -1 that the wizard leaves behind.
        ClockTickCounter = 5;
        // A shut-down run by an earlier test would end the dialog's wait at once.
        ClearConnectionTerminatingForTest();
    }
    void TearDown() override
    {
        // Windows a test has left open go first, while the folder and the data area they were
        // opened on are still in place.
        delete SetupMeetingsForm.data();
        delete WhatDirectoryForm.data();
        SaveDirectory = FOldSave;
        ClockTickCounter = -1;
        TVersionAreaTest::TearDown();
    }

    // Call it once in a test: QFile::copy does not overwrite, so a second call fails. Its ASSERTs
    // end this helper but not the test that called it.
    void MakeMeeting()
    {
        ASSERT_TRUE(QDir().mkpath(SaveDirectory));
        ASSERT_TRUE(QFile::copy(Fixture, EntriesFileName(SaveDirectory)));
    }
    // A template is a folder below Templates with an entries file of its own, here the same
    // two-row fixture that MakeMeeting uses. Each name can be made once in a test, as the copy
    // does not overwrite.
    void MakeTemplate(const QString& Name)
    {
        const QString Folder = QDir(Templates).filePath(Name);
        ASSERT_TRUE(QDir().mkpath(Folder));
        ASSERT_TRUE(QFile::copy(Fixture, EntriesFileName(Folder)));
    }

    // One template, "Club Day", offered.
    TStartupWizardOffer TemplateOffer()
    {
        MakeTemplate(QStringLiteral("Club Day"));
        return StartupWizardOfferFor(false);
    }
    // Template is an index into the offer's Templates, counted from 0; -1 stands for no template
    // selected.
    static TStartupWizardAnswer TemplateAnswer(int Template)
    {
        TStartupWizardAnswer Answer;
        Answer.Choice = TStartupWizardChoice::NewFromTemplate;
        Answer.Template = Template;
        return Answer;
    }

    // Cancels the folder chooser once it shows; Shown tells whether it did.
    void CancelChooser()
    {
        // Runs on the first pass of the next event loop, which is the chooser's own if the chooser
        // is what the code under test opens. If something else runs the loop first, nothing is
        // clicked and ChooserShown stays false, which the tests check.
        QTimer::singleShot(0, [this] {
            if (WhatDirectoryForm && WhatDirectoryForm->isVisible()) {
                ChooserShown = true;
                QTest::mouseClick(WhatDirectoryForm->CancelButton, Qt::LeftButton);
            }
        });
    }
    // False at the start of each test, as GoogleTest makes a new fixture object for every one.
    bool ChooserShown = false;

private:
    QString FOldSave;
};

TEST_F(StartupWizardTest, WithoutAMeetingFolderNothingIsToldAndContinueIsChosen)
{
    // Made before the call it watches; the count of 0 below shows that without a folder no load is
    // even tried.
    TRecordedCalls Recorded;
    const TStartupWizardOffer Offer = MakeStartupWizardOffer();
    EXPECT_EQ(Offer.State, QLatin1Char('N'));
    EXPECT_TRUE(Offer.Message.isEmpty());
    EXPECT_EQ(Offer.Choices,
              (QStringList{"Continue meeting", "Create new meeting", "Open old meeting",
                           "Create new meeting and load from Template", "Close Wizard"}));
    EXPECT_EQ(Offer.Preselected, TStartupWizardChoice::ContinueMeeting);
    EXPECT_EQ(Recorded.Count(QStringLiteral("LoadMeetingData")), 0);
    EXPECT_FALSE(Offer.TemplateChoiceEnabled()) << "an empty templates folder";
}

TEST_F(StartupWizardTest, AnIncompleteMeetingIsLoadedQuietlyAndOfferedToContinue)
{
    MakeMeeting();
    TScriptedDialogs Dialogs;
    TRecordedCalls Recorded;
    const TStartupWizardOffer Offer = MakeStartupWizardOffer();
    // One load, with the argument True for the quiet look. The load that continues a meeting
    // passes False instead, as a later test checks.
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("LoadMeetingData")), QList<QStringList>{QStringList{"True"}});
    // The meeting can count as incomplete only with a race in its running order, so an empty order
    // would make the checks below meaningless.
    ASSERT_GE(RunningOrderLength(), 1);
    EXPECT_EQ(Offer.State, QLatin1Char('I'));
    EXPECT_EQ(Offer.Message, QStringLiteral("Current meeting in \r\n") + SaveDirectory + QStringLiteral("\r\n\r\nwas not completed."));
    EXPECT_EQ(Offer.Choices.first(), QStringLiteral("Continue meeting"));
    EXPECT_EQ(Offer.Preselected, TStartupWizardChoice::ContinueMeeting);
}

TEST_F(StartupWizardTest, ACompletedMeetingOffersANewOne)
{
    MakeMeeting();
    TScriptedDialogs Dialogs;
    // This first offer fills the global meeting data. The values are then changed by hand and the
    // offer is built again with StartupWizardOfferFor, which takes them as they stand instead of
    // loading the meeting anew.
    MakeStartupWizardOffer();
    // A meeting is complete once the race number lies past the running order: with 8 races, number
    // 8 is still to be run and 9 means completed.
    OverallRaceNumber = uint16_t(RunningOrderLength() + 1);
    MeetingDescription = QStringLiteral("Winter Series");
    MeetingDateText = QStringLiteral("2026-05-02 09:00");
    const TStartupWizardOffer Offer = StartupWizardOfferFor(true);
    EXPECT_EQ(Offer.State, QLatin1Char('C'));
    EXPECT_TRUE(Offer.Message.contains(QStringLiteral("{bwas completed}b")));
    EXPECT_TRUE(Offer.Message.contains(QStringLiteral("Meeting description: Winter Series")));
    EXPECT_TRUE(Offer.Message.contains(QStringLiteral("Stored in: ") + SaveDirectory));
    EXPECT_TRUE(Offer.Message.contains(QStringLiteral("Commenced on: 2026-05-02 09:00")));
    EXPECT_EQ(Offer.Choices.first(), QStringLiteral("Reload meeting"));
    EXPECT_EQ(Offer.Preselected, TStartupWizardChoice::NewMeeting);

    // Race number 0 gives the same state letter as a missing folder, but here with a message,
    // where the missing folder has none.
    OverallRaceNumber = 0;
    const TStartupWizardOffer NoResults = StartupWizardOfferFor(true);
    EXPECT_EQ(NoResults.State, QLatin1Char('N'));
    EXPECT_EQ(NoResults.Message, QStringLiteral("No results found for meeting in \r\n") + SaveDirectory);
}

TEST_F(StartupWizardTest, TemplatesAreTheTemplateFoldersButNotDotNames)
{
    MakeTemplate(QStringLiteral("Club Day"));
    // This folder has a valid entries file as well, so it is the leading dot alone that keeps it
    // out of the list.
    MakeTemplate(QStringLiteral(".old"));
    const TStartupWizardOffer Offer = StartupWizardOfferFor(false);
    EXPECT_EQ(Offer.Templates, QStringList{QStringLiteral("Club Day")});
    EXPECT_TRUE(Offer.TemplateChoiceEnabled());
}

TEST_F(StartupWizardTest, CancelActsAsCloseWizard)
{
    MakeMeeting();
    const uint16_t Set = CurrentPreferenceNumber;
    // Radio answers count from 0, so 4 is the fifth choice, "Close Wizard". The cancelled answer
    // carries choice 1, "Create new meeting", which must have no effect.
    for (const TDialogAnswer& Given : {TDialogAnswer::RadioCancelled(1), TDialogAnswer::Radio(4)}) {
        TScriptedDialogs Dialogs;
        Dialogs.Answer(Given);
        TRecordedCalls Recorded;
        OverallRaceNumber = 2;
        // Starts as the opposite of the expected result, so that the check fails if StartupWizard
        // leaves it unwritten.
        bool Opened = true;
        StartupWizard(Opened);
        EXPECT_FALSE(Opened);
        EXPECT_TRUE(Dialogs.Failures().isEmpty());
        const QList<TDialogRequest> Asked = Dialogs.Requests();
        // Found by its caption rather than its position, so that other questions asked on the way
        // do not matter.
        const auto Wizard = std::find_if(Asked.begin(), Asked.end(),
                                         [](const TDialogRequest& R) { return R.Caption == StartupWizardCaption; });
        // The lines below follow the iterator, which must not be done at the end of the list.
        ASSERT_NE(Wizard, Asked.end());
        EXPECT_EQ(Wizard->Items.size(), 5);
        EXPECT_EQ(Wizard->Selected, 0) << "an incomplete meeting: continue";
        // No meeting: the entries were reset and the next tick does its every-minute work.
        EXPECT_EQ(OverallRaceNumber, 0);
        EXPECT_EQ(ClockTickCounter, -1);
        EXPECT_EQ(Recorded.Count(QStringLiteral("LoadMeetingData")), 1) << "only the quiet look";
        EXPECT_EQ(CurrentPreferenceNumber, Set);
        EXPECT_FALSE(SetupMeetingsForm);
    }
}

TEST_F(StartupWizardTest, ContinueLoadsTheMeetingWithItsPromptsAndKeepsTheSameSet)
{
    MakeMeeting();
    TScriptedDialogs Dialogs;
    const TStartupWizardOffer Offer = StartupWizardOfferFor(true);
    TStartupWizardAnswer Answer;
    Answer.Choice = TStartupWizardChoice::ContinueMeeting;
    TStartupWizardOffer SameSet = Offer;
    // The offer is cut down to the set already in use, so index 0 in the answer picks that very
    // set and the number must come out unchanged.
    SameSet.PreferenceSets = {CurrentPreferenceNumber};
    Answer.PreferenceSet = 0;
    // Made after the offer, so that it holds just the loads done in carrying out the answer.
    TRecordedCalls Recorded;
    // The result tells whether the setup screen was opened; continuing a meeting needs none.
    EXPECT_FALSE(CarryOutStartupWizardAnswer(SameSet, Answer));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("LoadMeetingData")), QList<QStringList>{QStringList{"False"}});
    EXPECT_EQ(CurrentPreferenceNumber, SameSet.PreferenceSets.first());
    EXPECT_EQ(OverallRaceNumber, 1);
    EXPECT_EQ(ClockTickCounter, -1);
}

// The boot is told when the wizard has loaded the meeting to be continued, and only then.
TEST_F(StartupWizardTest, TheBootLearnsWhetherTheMeetingWasContinued)
{
    MakeMeeting();
    // The middle case has "Continue meeting" selected but the dialog cancelled: the selection
    // alone must not count as a load.
    const struct {
        TDialogAnswer Given;
        bool Loaded;
    } Cases[] = {{TDialogAnswer::Radio(0), true}, {TDialogAnswer::RadioCancelled(0), false}, {TDialogAnswer::Radio(4), false}};
    for (const auto& Case : Cases) {
        TScriptedDialogs Dialogs;
        Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
        Dialogs.Answer(Case.Given);
        bool Opened = true;
        // Given the wrong value on purpose, so the wizard has to write it in all three cases, for
        // false as well as true.
        bool Loaded = !Case.Loaded;
        StartupWizard(Opened, &Loaded);
        EXPECT_EQ(Loaded, Case.Loaded) << Case.Given.Choice << " " << Case.Given.ModalResult;
        EXPECT_FALSE(Opened);
    }
}

// The boot keeps what the wizard's look at the meeting read for the load that follows it: the
// wizard's own ("Continue meeting") or, after "Close Wizard", the automatic start's.
TEST_F(StartupWizardTest, TheLookAndTheLoadAfterItReadEachResultFileOnce)
{
    MakeMeeting();
    // Two races of the meeting's class: the stored results of a Buggy class made Touring.
    const QStringList Files{QStringLiteral("Race Result01.dat"), QStringLiteral("Race Result02.dat")};
    const QStringList Fixtures{QStringLiteral("eight_cars_round1.dat"), QStringLiteral("small_race.dat")};
    for (int i = 0; i < Files.size(); ++i) {
        QFile Fixture(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/") + Fixtures[i]);
        ASSERT_TRUE(Fixture.open(QIODevice::ReadOnly));
        QByteArray Text = Fixture.readAll();
        // Without this text the replacement below would do nothing, and the result would stay in a
        // class the meeting does not have.
        ASSERT_TRUE(Text.contains("\nBuggy,A,"));
        Text.replace("\nBuggy,A,", "\nTouring,A,");
        QFile Result(QDir(SaveDirectory).filePath(Files[i]));
        // The file is closed, and its text written out, when Result goes out of scope at the end
        // of each turn, before the wizard reads the folder.
        ASSERT_TRUE(Result.open(QIODevice::WriteOnly));
        ASSERT_EQ(Result.write(Text), Text.size());
    }
    // Each case leads to exactly one full load after the look: by the wizard itself, or by the
    // automatic start when the wizard is closed.
    const struct {
        TDialogAnswer Given;
        int AutomaticStart;  // "Load meeting" after the wizard closed without one
    } Cases[] = {{TDialogAnswer::Radio(0), 0}, {TDialogAnswer::Radio(4), 2}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Given.Choice);
        TScriptedDialogs Dialogs;
        Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
        Dialogs.Answer(Case.Given);
        QStringList Read;
        // Puts a listener in the place of MeetingRaceFileRead that notes the name of each result
        // file as it is read.
        const TScopedSeam Told(MeetingRaceFileRead,
                               TMeetingRaceFileRead([&Read](const QString& Name) { Read << QFileInfo(Name).fileName(); }));
        {
            // Must live across both the wizard and the automatic start, so that the load finds
            // what the look has read. If each read the files for itself, Read would hold four
            // names instead of two. The block ends it before the next case.
            const TKeptRaceResults ReadOnce;
            bool Opened = true;
            bool Loaded = false;
            StartupWizard(Opened, &Loaded);
            RunAutoStartupOption(Case.AutomaticStart, Loaded);
        }
        // Compares the whole list, so a file read twice, left out or read in another order fails.
        EXPECT_EQ(Read, Files);
        EXPECT_EQ(MeetingRaces, 2) << "the meeting was loaded";
    }
}

// "Open old meeting", its folder chooser cancelled, then the setup screen cancelled: no meeting
// is loaded, and no window (the standings strip neither) shows the one the wizard looked at.
TEST_F(StartupWizardTest, AnOldMeetingNotChosenLeavesNoMeetingShownAnywhere)
{
    MakeMeeting();
    const TScopedMeetingRoutines MeetingRoutines;
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    // Made before the assignment below, so that it holds the preference's earlier value.
    const TKeptValue<bool> List(LivePreferences->CurrentQualifyingList);
    LivePreferences->CurrentQualifyingList = true;
    OpenCurrentResultsWindow();
    ASSERT_TRUE(CurrentResultsForm);
    // A destructor closes the strip even when an ASSERT leaves the test early. As locals go in
    // reverse order, this happens before the preference is put back.
    struct TClosedStrip {
        ~TClosedStrip() { ShutdownCurrentResults(); }
    } Closed;
    const QString NoEntries = QStringLiteral("No entries made");
    TStartupWizardAnswer Answer;
    Answer.Choice = TStartupWizardChoice::OpenOldMeeting;
    // Stands in for the dialog, so it runs after the wizard's look at the meeting and before its
    // answer is carried out.
    const TScopedSeam<TStartupWizardDialog> Given(StartupWizardDialog, [&](const TStartupWizardOffer&) {
        // The strip shows the meeting the wizard has looked at while the operator chooses.
        UpdateCurrentResults(false);
        // Shows that the strip did display the meeting at this point; without it, the empty strip
        // at the end would prove nothing.
        EXPECT_NE(CurrentResultsForm->ClassText(), NoEntries);
        return Answer;
    });
    CancelChooser();
    bool Opened = false;
    StartupWizard(Opened);
    // Cancelling the folder chooser does not cancel the choice: the setup screen opens all the
    // same and is still open when StartupWizard returns.
    ASSERT_TRUE(Opened);
    EXPECT_TRUE(ChooserShown);
    ASSERT_TRUE(SetupMeetingsForm);
    auto* Cancel = SetupMeetingsForm->findChild<QPushButton*>(QStringLiteral("CancelButton"));
    ASSERT_NE(Cancel, nullptr);
    QTest::mouseClick(Cancel, Qt::LeftButton);
    // Delivers the deferred deletions by hand, as no event loop runs here; the next check accepts
    // a screen that is deleted or merely hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(SetupMeetingsForm && SetupMeetingsForm->isVisible());
    EXPECT_FALSE(MeetingDataLoaded);
    EXPECT_TRUE(RaceData->Name.GetValue(1).trimmed().isEmpty()) << "no meeting's rows stay behind";
    ASSERT_TRUE(CurrentResultsForm);
    EXPECT_EQ(CurrentResultsForm->ClassText(), NoEntries);
    for (int Row = 1; Row < CurrentResultsForm->Grid()->RowCount(); ++Row)
        EXPECT_TRUE(CurrentResultsForm->Grid()->Rows(Row).join(QString()).trimmed().isEmpty()) << Row;
}

// The real wizard: "Open old meeting" chosen with the mouse, the folder chooser cancelled. The
// setup screen that stays open says no meeting is loaded and shows nothing of the one the wizard
// looked at: no description, no folder, no race rows.
TEST_F(StartupWizardTest, TheRealWizardsOldMeetingNotChosenLeavesTheSetupScreenEmpty)
{
    MakeMeeting();
    const TScopedMeetingRoutines MeetingRoutines;
    // Lets the real wizard appear and answers every other question with Yes, so no further dialog
    // waits for a click.
    const TScopedSeam<TDialogResponder> Questions(DialogResponder, [](const TDialogRequest& Request) {
        return Request.Caption == StartupWizardCaption ? TDialogAnswer::ShowTheDialog() : TDialogAnswer::Yes();
    });
    bool Chose = false;
    bool Cancelled = false;
    QTimer Operator;
    // A repeating timer, unlike the single shots elsewhere, because it has to act in two dialogs
    // one after the other: first the wizard, then the folder chooser. The two flags make each step
    // happen once.
    Operator.setInterval(10);
    QObject::connect(&Operator, &QTimer::timeout, [&] {
        if (!Chose) {
            for (QWidget* W : QApplication::topLevelWidgets())
                if (W->objectName() == QStringLiteral("StartupWizardDialog") && W->isVisible() && W->isEnabled()) {
                    auto* Dialog = static_cast<TCustomDialogForm*>(W);
                    // The object names count from 1, so this is the third choice; in the scripted
                    // answers the same one is number 2.
                    auto* OldMeeting = Dialog->findChild<QRadioButton*>(QStringLiteral("WizardChoice3"));
                    // The choices read from the right: the round button stands at the right-hand end.
                    QTest::mouseClick(OldMeeting, Qt::LeftButton, {}, QPoint(OldMeeting->width() - 6, OldMeeting->height() / 2));
                    // Tries the left-hand end if the first click missed the round button: at a
                    // width of 200 the clicks fall at 194 and then at 6.
                    if (!OldMeeting->isChecked())
                        QTest::mouseClick(OldMeeting, Qt::LeftButton, {}, QPoint(6, OldMeeting->height() / 2));
                    EXPECT_TRUE(OldMeeting->isChecked());
                    // Set before the click, so that a tick arriving while the click is handled
                    // cannot enter this branch again.
                    Chose = true;
                    QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
                    // Leaves at once: the click on OK ends the dialog, so neither it nor the list
                    // of windows should be used any further.
                    return;
                }
        } else if (!Cancelled && WhatDirectoryForm && WhatDirectoryForm->isVisible()) {
            Cancelled = true;
            QTest::mouseClick(WhatDirectoryForm->CancelButton, Qt::LeftButton);
        }
    });
    Operator.start();
    bool Opened = false;
    StartupWizard(Opened);
    Operator.stop();
    ASSERT_TRUE(Chose);
    // With both steps done, the empty screen below is the result of the cancelled chooser and not
    // of a wizard that was never answered.
    ASSERT_TRUE(Cancelled);
    EXPECT_FALSE(MeetingDataLoaded);
    ASSERT_TRUE(SetupMeetingsForm);
    ASSERT_TRUE(SetupMeetingsForm->isVisible());
    auto* Warning = SetupMeetingsForm->findChild<QLabel*>(QStringLiteral("NoMeetingLoadedWarningLabel"));
    ASSERT_NE(Warning, nullptr);
    EXPECT_TRUE(Warning->isVisible());
    auto* Description = SetupMeetingsForm->findChild<QComboBox*>(QStringLiteral("MeetingDescriptionComboBox"));
    ASSERT_NE(Description, nullptr);
    EXPECT_EQ(Description->currentText(), QString());
    auto* Folder = SetupMeetingsForm->findChild<QLabel*>(QStringLiteral("DirectoryLabel"));
    ASSERT_NE(Folder, nullptr);
    EXPECT_FALSE(Folder->text().contains(SaveDirectory)) << Folder->text().toStdString();
    auto* Races = SetupMeetingsForm->findChild<TtvStringGrid*>(QStringLiteral("SetupMeetingRaceList"));
    ASSERT_NE(Races, nullptr);
    for (int Row = 1; Row < Races->RowCount(); ++Row)
        EXPECT_TRUE(Races->Rows(Row).join(QString()).trimmed().isEmpty()) << Row;
    // Deleted here rather than in TearDown, which runs after the replaced routines and the
    // responder of this test have gone.
    delete SetupMeetingsForm.data();
}

TEST_F(StartupWizardTest, ATemplateChoiceWithoutATemplateMakesANewMeetingOnly)
{
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    const TStartupWizardOffer Offer = TemplateOffer();
    // A template exists and is offered, but none is selected, so the choice falls back to a plain
    // new meeting.
    const TStartupWizardAnswer Answer = TemplateAnswer(-1);
    TRecordedCalls Recorded;
    CancelChooser();
    EXPECT_TRUE(CarryOutStartupWizardAnswer(Offer, Answer));
    EXPECT_TRUE(SetupMeetingsForm);
    EXPECT_TRUE(ChooserShown) << "a new meeting asks for its folder";
    // Loading a template would run this clean-out, as the next test shows by its index page, so a
    // count of 0 means that no template was loaded.
    EXPECT_EQ(Recorded.Count(QStringLiteral("CleanOutHTMLviaLANFolder")), 0) << "nothing was loaded";
}

TEST_F(StartupWizardTest, ATemplateLoadsItsEntriesIntoTheNewMeeting)
{
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    // Called for the template folder it makes; the offer is dropped because StartupWizard makes
    // its own.
    TemplateOffer();
    const TStartupWizardAnswer Answer = TemplateAnswer(0);
    const TScopedSeam<TStartupWizardDialog> Given(StartupWizardDialog, [&](const TStartupWizardOffer&) { return Answer; });
    // The meeting layer's clean-out of the local-network pages, answered Yes by default.
    const TScopedMeetingRoutines MeetingRoutines;
    LivePreferences->HTMLviaLANUse = true;
    LivePreferences->HTMLviaLANDirectory = VersionDataArea;
    // The folder the pages are copied into, as the applied preferences set it.
    const TKeptValue KeptLanFolder(HTMLviaLANFolder);
    HTMLviaLANFolder = VersionDataArea;
    TRecordedCalls Recorded;
    // The new meeting's folder as the chooser proposes it.
    QTimer::singleShot(0, [] {
        // A failure here ends the lambda alone, not the test; it is still reported, and the null
        // pointer below is not followed.
        ASSERT_TRUE(WhatDirectoryForm);
        QTest::mouseClick(WhatDirectoryForm->OKButton, Qt::LeftButton);
    });
    // Kept now, because the wizard puts the new meeting's folder into SaveDirectory.
    const QString OldFolder = SaveDirectory;
    bool Opened = false;
    StartupWizard(Opened);
    EXPECT_TRUE(Opened);
    EXPECT_NE(SaveDirectory, OldFolder) << "a new meeting folder";
    EXPECT_FALSE(RaceData->Name.GetValue(1).trimmed().isEmpty()) << "the template's race rows";
    EXPECT_TRUE(QFile::exists(QDir(HTMLviaLANTemp).filePath(QStringLiteral("index.html")))) << "the clean-out's index page";
    EXPECT_TRUE(QFile::exists(QDir(VersionDataArea).filePath(QStringLiteral("index.html")))) << "copied to the local network";
}

TEST_F(StartupWizardTest, TheDialogShowsTheOfferAndReturnsTheChoices)
{
    MakeTemplate(QStringLiteral("Club Day"));
    MakeTemplate(QStringLiteral("Open Day"));
    TStartupWizardOffer Offer = StartupWizardOfferFor(false);
    Offer.Message = QStringLiteral("Current meeting in \r\n") + SaveDirectory + QStringLiteral("\r\n\r\nwas not completed.");
    // Filled by hand, so the test does not depend on stored preferences. The two lists run side by
    // side: index 0 is set 1 with the first text, index 1 is set 2 with the second.
    Offer.PreferenceSets = {1, 2};
    Offer.PreferenceTexts = {QStringLiteral("01 Club settings"), QStringLiteral("02 Nitro finals")};
    Offer.PreferencePreselected = 0;
    QString Shot = qEnvironmentVariable("TARVEX_SHOTS");
    // Fires inside AskStartupWizard's event loop. The captured references stay valid, since that
    // call returns only after the click on OK.
    QTimer::singleShot(0, [&] {
        QWidget* Found = nullptr;
        for (QWidget* W : QApplication::topLevelWidgets())
            if (W->objectName() == QStringLiteral("StartupWizardDialog") && W->isVisible())
                Found = W;
        ASSERT_NE(Found, nullptr);
        // The cast is unchecked and relies on the object name: just the wizard's dialog may bear
        // it.
        auto* Dialog = static_cast<TCustomDialogForm*>(Found);
        EXPECT_EQ(Dialog->windowTitle(), StartupWizardCaption);
        EXPECT_TRUE(Dialog->findChild<QRadioButton*>(QStringLiteral("WizardChoice1"))->isChecked());
        EXPECT_TRUE(Dialog->findChild<QRadioButton*>(QStringLiteral("WizardChoice4"))->isEnabled());
        auto* Preferences = Dialog->findChild<QListWidget*>(QStringLiteral("WizardPreferenceSets"));
        EXPECT_EQ(Preferences->currentRow(), 0);
        if (!Shot.isEmpty())
            Dialog->grab().save(Shot + QStringLiteral("/startup-wizard.png"));
        QTest::mouseClick(Dialog->findChild<QRadioButton*>(QStringLiteral("WizardChoice4")), Qt::LeftButton);
        // Row 1 in both lists differs from the preselected preference row 0, so an answer of 1
        // must come from the selection and not from the offer.
        Dialog->findChild<QListWidget*>(QStringLiteral("WizardTemplates"))->setCurrentRow(1);
        Preferences->setCurrentRow(1);
        QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
    });
    const TStartupWizardAnswer Answer = AskStartupWizard(Offer);
    EXPECT_FALSE(Answer.Cancelled);
    EXPECT_EQ(Answer.Choice, TStartupWizardChoice::NewFromTemplate);
    EXPECT_EQ(Answer.Template, 1);
    EXPECT_EQ(Answer.PreferenceSet, 1);
}

TEST_F(StartupWizardTest, WithoutTemplatesTheTemplateChoiceIsOffAndCancelIsTold)
{
    // SetUp has made the templates folder but put nothing in it, so the offer has no templates.
    const TStartupWizardOffer Offer = StartupWizardOfferFor(false);
    QTimer::singleShot(0, [&] {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (W->objectName() == QStringLiteral("StartupWizardDialog") && W->isVisible()) {
                auto* Dialog = static_cast<TCustomDialogForm*>(W);
                EXPECT_FALSE(Dialog->findChild<QRadioButton*>(QStringLiteral("WizardChoice4"))->isEnabled());
                // Besides being tested, this click ends the dialog; without it AskStartupWizard
                // would go on waiting.
                QTest::mouseClick(Dialog->CancelButton, Qt::LeftButton);
            }
    });
    const TStartupWizardAnswer Answer = AskStartupWizard(Offer);
    EXPECT_TRUE(Answer.Cancelled);
}

}  // namespace
