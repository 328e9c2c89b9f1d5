/*
 * Tests the next race window and its countdown controls: where its panel sits, what it shows, how
 * it is sized and what its buttons do to the countdown. The fixture fills the global race tables
 * and swaps its own bar in for the main window's. Tests that need the window open it with
 * ShowNextRaceDetails, change a preference or some global state, then read the outcome through the
 * form's accessors or from child widgets found by object name. The window, the countdown and the
 * race state are globals shared between tests, so the order of set-up steps matters and TearDown
 * puts them back.
 */
#include "shell/NextRaceDetailsForm.h"
#include "kit/tvColours.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "model/GlobalData.h"
#include "model/ShellServices.h"
#include "platform/SpeechEngineRecording.h"
#include "progression/NextRaceDisplay.h"
#include "progression/RequestDialogs.h"
#include "kit/tvControlBar.h"
#include "kit/tvCustomDialogForm.h"
#include "race/Countdown.h"
#include "shell/MainMenuCommands.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A two-race meeting on a stopped clock, with a stand-in for the main window's top bar.
class NextRaceDetailsFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables have to exist before the loop below can fill them through RaceData,
        // RaceEntries and OverallRaces.
        CreateGlobalData();
        ResetCountdown();
        Engine = RestartSoundWithRecordingEngine();
        // Both races share a class name and a driver and differ in group: overall race 1 points at
        // row 1, group A, and overall race 2 at row 2, group B, both in round 1.
        for (int Row = 1; Row <= 2; ++Row) {
            RaceData->Name.SetValue(Row, QStringLiteral("Buggy 2WD"));
            RaceData->Group.SetValue(Row, QChar(Row == 1 ? u'A' : u'B'));
            RaceEntries->Name.SetValue(Row, 1, QStringLiteral("Alice Brown"));
            OverallRaces->RacePointer.SetValue(Row, int32_t(Row));
            OverallRaces->RoundNo.SetValue(Row, int32_t(1));
        }
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
        Bar.setObjectName(QStringLiteral("MainTopControlBar"));
        BarSeam.emplace(MainTopControlBar, &Bar);
    }
    void TearDown() override
    {
        // The window goes first, while the bar that may hold its docked panel and the global data
        // are still there. Deleting null is harmless, so tests that never opened the window need
        // no check.
        delete NextRaceDetailsForm.data();
        // Outside a running event loop, objects given to deleteLater would linger into the next
        // test, so their deletion is forced here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MobileInterfaceActive = false;
        MobileScaleFactor = 2.0;
        MeetingDataLoaded = false;
        MeetingScheduleSet = false;
        OverallRaceNumber = 0;
        RaceRunningState = RUNNING_NOTHING;
        ResetCountdown();
        SoundFree();
        BarSeam.reset();
        FreeGlobalData();
    }

    // Since time stands still, a countdown just set to 10 seconds can be compared with exactly
    // 10000 ms.
    const TScopedTestClock Clock{QDateTime(QDate(2026, 5, 2), QTime(10, 0))};
    TRecordingSpeechEngine* Engine = nullptr;
    TtvControlBar Bar;
    // Optional so that SetUp can put the seam in place and TearDown can end it at a chosen moment.
    // Declared after Bar, it is also destroyed before the bar it points to.
    std::optional<TScopedSeam<TtvControlBar*>> BarSeam;
};

TEST_F(NextRaceDetailsFormTest, DockedIntoTheTopBarOrFloating)
{
    LivePreferences->DockNextRaceOnMainScreen = true;
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm);
    TNextRaceDetailsForm& Form = *NextRaceDetailsForm;
    // Docking moves the panel out of the form and under the bar, where a search of the form's
    // children no longer finds it, so both places are tried.
    auto* Holder = Form.findChild<QWidget*>(QStringLiteral("HolderPanel"));
    if (Holder == nullptr)
        Holder = Bar.findChild<QWidget*>(QStringLiteral("HolderPanel"));
    ASSERT_NE(Holder, nullptr);
    EXPECT_TRUE(Form.Docked());
    EXPECT_EQ(Holder->parentWidget(), &Bar);
    EXPECT_EQ(Holder->x(), DockedNextRaceLeft);
    EXPECT_EQ(Bar.height(), Holder->height());
    EXPECT_EQ(Form.NextRaceFontSize(), 7);
    EXPECT_EQ(Form.TopPanelHeight(), 15);
    EXPECT_EQ(Form.DockFloatText(), QStringLiteral("Float"));
    // While docked, the form is an empty shell and stays hidden; the bar shows its panel.
    EXPECT_FALSE(Form.isVisible());

    LivePreferences->DockNextRaceOnMainScreen = false;
    SetNextRaceDetailsDocking();
    EXPECT_FALSE(Form.Docked());
    // Holder is the pointer found while docked. The panel therefore has to be moved back into the
    // form, not destroyed and built anew.
    EXPECT_EQ(Holder->window(), &Form);
    EXPECT_EQ(Form.NextRaceFontSize(), 14);
    EXPECT_EQ(Form.TopPanelHeight(), 25);
    EXPECT_EQ(Form.DockFloatText(), QStringLiteral("Dock"));
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Next Race Details"));
    // Opening again reuses the window.
    ShowNextRaceDetails();
    EXPECT_EQ(NextRaceDetailsForm.data(), &Form);
}

TEST_F(NextRaceDetailsFormTest, ShowsTheNextRaceAndClearsToNoEntries)
{
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm);
    EXPECT_EQ(NextRaceDetailsForm->NextRaceText(), NextRaceTitle(1));
    // The title is compared with NextRaceTitle above; this pins the start of that text to the
    // fixture's row 1: name, group A, then the race number. What follows is left open.
    EXPECT_TRUE(NextRaceTitle(1).startsWith(QStringLiteral("Buggy 2WD A Race 1 ")));
    MeetingDataLoaded = false;
    ClearNextRaceDetails();
    EXPECT_EQ(NextRaceDetailsForm->NextRaceText(), QStringLiteral("No entries made"));
}

TEST_F(NextRaceDetailsFormTest, SizedToItsTextsUnlessTheMobileLayoutIsOn)
{
    ShowNextRaceDetails();
    TNextRaceDetailsForm& Form = *NextRaceDetailsForm;
    // The least width that fits a long countdown text in the label's own font beside the button
    // panel. It is measured at run time because font widths differ between machines.
    const int Room = QFontMetrics(Form.findChild<QLabel*>(QStringLiteral("CountdownLabel2"))->font()).horizontalAdvance(QStringLiteral("99m 59s"))
                     + Form.findChild<QWidget*>(QStringLiteral("ButtonHolderPanel"))->sizeHint().width();
    EXPECT_GT(Form.width(), Room);
    MobileInterfaceActive = true;
    Form.resize(700, 400);  // room above what its controls need
    // With the mobile layout on, this call must leave the size alone, so the 700 by 400 set just
    // before has to survive it.
    SizeNextRaceDetails();
    EXPECT_EQ(Form.size(), QSize(700, 400));
}

TEST_F(NextRaceDetailsFormTest, TheCountdownShowsGreyWhenNoneAndRedOnWhiteNearTheEnd)
{
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm);
    // The zero case comes first because no countdown has been started at that point; the loop does
    // not reset between cases. An empty style means the label keeps its normal look, as at 90
    // seconds.
    const struct {
        int32_t RemainingMs;
        QString Style;
    } Cases[] = {{0, ColourStyleSheet(ProgramColour::QuietOnFrame)},
                 {90000, QString()},
                 {20000, ColourStyleSheet(ProgramColour::AlertText, Qt::white)}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.RemainingMs);
        // StartCountdown takes seconds while the cases are in milliseconds: 90000 becomes 90 and
        // 20000 becomes 20.
        if (Case.RemainingMs > 0)
            StartCountdown(Case.RemainingMs / 1000, false);
        const TCountdownDisplay Shown = CountdownDisplay(Case.RemainingMs);
        // The text and look are worked out by CountdownDisplay and handed straight to the form, so
        // the test does not wait for a timer tick. The look travels as a plain int.
        NextRaceDetailsForm->ShowCountdown(Shown.Text, int(Shown.Look));
        EXPECT_EQ(NextRaceDetailsForm->CountdownText(), Shown.Text);
        EXPECT_EQ(NextRaceDetailsForm->findChild<QLabel*>(QStringLiteral("CountdownLabel2"))->styleSheet(), Case.Style);
    }
}

// The handler is a free function and works here without the window ever being opened.
TEST_F(NextRaceDetailsFormTest, SetTenSecondsMarksTheCallsAndStartsTheCountdown)
{
    SoundPurge();
    Engine->ClearRecord();
    Set10SecsButtonClick();
    EXPECT_TRUE(NextRaceCallDone);
    EXPECT_EQ(CountdownSetSeconds, 10);
    EXPECT_EQ(GetCountdownRemaining(), 10000);
}

TEST_F(NextRaceDetailsFormTest, CountdownChangesRefusedUnderAnEnforcedSchedule)
{
    ShowNextRaceDetails();
    StartCountdown(120, false);
    LivePreferences->ScheduleEnforce = true;
    MeetingScheduleSet = true;
    // Stands in for real message boxes, which would block the test, and keeps their texts for the
    // checks below.
    TScriptedDialogs Dialogs;
    NextRaceDetailsForm->findChild<QPushButton*>(QStringLiteral("Set10SecsButton"))->click();
    NextRaceDetailsForm->SetTimerClick();
    // One refusal comes from the 10 second button and one from SetTimerClick. The countdown set to
    // 120 before the schedule was enforced must keep that value.
    EXPECT_EQ(Dialogs.Texts(), QStringList({ScheduleEnforcedRefusal, ScheduleEnforcedRefusal}));
    EXPECT_EQ(CountdownSetSeconds, 120);
    // Guard S: a countdown used as a stopwatch refuses before the schedule is looked at.
    LivePreferences->UseCountdownasStopWatch = true;
    // The schedule is still enforced here, so the wording of the third error shows which of the
    // two guards answered first.
    Set10SecsButtonClick();
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 3);
    EXPECT_FALSE(Dialogs.Texts().last().contains(QStringLiteral("enforcing of schedule")));
    EXPECT_EQ(CountdownSetSeconds, 120);
}

// A countdown that a start attempt stopped (the race could not start: its results were still
// open, its after-race tasks still ran) or that a race start stopped is not run again by Start or
// set running by "Set 10s"; neither button stands there doing nothing: the status line says why
// and how to run it again. An aborted countdown's Pause says that Start or Set takes it up.
TEST_F(NextRaceDetailsFormTest, ACountdownButtonThatLeavesTheCountdownStillSaysWhy)
{
    QStringList Status;
    // The lambda writes to Status by reference, so Status is declared first and outlives the seam.
    const TScopedSeam<TStatusBarMessageRoutine> Recorder{StatusBarMessageRoutine,
                                                         [&Status](const QString& Text, const QString&) { Status << Text; }};
    TScriptedDialogs Dialogs;
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm);
    const auto Button = [](const char* Name) {
        return NextRaceDetailsForm->findChild<QPushButton*>(QString::fromLatin1(Name));
    };
    const struct {
        const char* Name;
        TRaceRunningState State;
        const char* Pressed;
        QString Said;
    } Cases[] = {
        {"Start, the results open", RUNNING_RACE_FINISHED, "StartTimerButton",
         QStringLiteral("Countdown stopped: the race could not start while the race results are displayed")},
        {"Set 10s, the results open", RUNNING_RACE_FINISHED, "Set10SecsButton",
         QStringLiteral("Countdown stopped: the race could not start while the race results are displayed")},
        {"Start, the after-race tasks", RUNNING_RESULTS_CLOSED, "StartTimerButton",
         QStringLiteral("Countdown stopped: the race could not start while the after race tasks are in progress")},
        {"Start, a race running", RUNNING_RACE, "StartTimerButton",
         QStringLiteral("Countdown stopped: a race or practice session is in progress")},
        {"Start, nothing running", RUNNING_NOTHING, "StartTimerButton",
         QStringLiteral("Countdown stopped at the last race start")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Each case starts from a fresh countdown, and the stopped status is written directly
        // instead of being reached through a real race start. Status is cleared last, so that
        // messages from this preparation cannot pass for the button's answer.
        ResetCountdown();
        StartCountdown(0, false);
        RaceRunningState = Case.State;
        CountdownStatus = COUNTDOWN_STOPPED;  // as a start, or a refused start attempt, leaves it
        Status.clear();
        QTest::mouseClick(Button(Case.Pressed), Qt::LeftButton);
        EXPECT_EQ(CountdownStatus, COUNTDOWN_STOPPED) << "the countdown's own rules stand";
        ASSERT_FALSE(Status.isEmpty()) << "not a button that does nothing";
        // The last message counts, and by its beginning only, because advice may follow the
        // reason.
        EXPECT_TRUE(Status.constLast().startsWith(Case.Said)) << Status.join(u'|').toStdString();
        // While a race is running, only the reason is asked for, not the advice to pause and
        // resume.
        if (Case.State != RUNNING_RACE) {
            EXPECT_TRUE(Status.constLast().contains(QStringLiteral("Pause, then Resume, runs it again")));
        }
    }
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << "told on the status line, without a box";

    // Pause, then Resume, runs it again, as the note says.
    RaceRunningState = RUNNING_NOTHING;
    // The last case left the countdown stopped. The first press pauses it and the second resumes
    // it, which is why the same button is clicked twice.
    QTest::mouseClick(Button("PauseTimerButton"), Qt::LeftButton);
    QTest::mouseClick(Button("PauseTimerButton"), Qt::LeftButton);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);

    // A running countdown's Start says nothing more.
    Status.clear();
    QTest::mouseClick(Button("StartTimerButton"), Qt::LeftButton);
    EXPECT_TRUE(Status.isEmpty()) << Status.join(u'|').toStdString();

    AbortTimerClick();
    // Cleared after the abort, so that the exact comparison below sees nothing but what Pause
    // says.
    Status.clear();
    QTest::mouseClick(Button("PauseTimerButton"), Qt::LeftButton);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ABORTED);
    EXPECT_EQ(Status, QStringList{QStringLiteral("Countdown aborted: Start or Set runs it again")});
    QTest::mouseClick(Button("StartTimerButton"), Qt::LeftButton);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);
    RaceRunningState = RUNNING_NOTHING;
}

// The step is 0.25 added or taken away, not 25 per cent: 2.0 goes to 2.25, where a percentage
// would give 2.5. At 1.0 a step down would give 0.75, so the factor stays put.
TEST_F(NextRaceDetailsFormTest, FontButtonsStepTheScaleByAQuarterNeverBelowOne)
{
    EXPECT_DOUBLE_EQ(MobileScaleFactorAfter(2.0, true), 2.25);
    EXPECT_DOUBLE_EQ(MobileScaleFactorAfter(2.0, false), 1.75);
    EXPECT_DOUBLE_EQ(MobileScaleFactorAfter(1.0, false), 1.0);
}

// Runs only when the environment variable names a folder for the pictures. The folder must already
// exist, since saving a picture does not create it.
TEST_F(NextRaceDetailsFormTest, PicturesOfTheWindowAndTheRoundChooser)
{
    const QString Folder = qEnvironmentVariable("TARVEX_GRAB_NEXT_RACE");
    if (Folder.isEmpty())
        GTEST_SKIP() << "no pictures asked for";
    ShowNextRaceDetails();
    QApplication::processEvents();
    EXPECT_TRUE(NextRaceDetailsForm->grab().save(Folder + QStringLiteral("/floating.png")));
    LivePreferences->DockNextRaceOnMainScreen = true;
    Bar.resize(1100, 40);
    SetNextRaceDetailsDocking();
    Bar.show();
    QApplication::processEvents();
    EXPECT_TRUE(Bar.grab().save(Folder + QStringLiteral("/docked.png")));
    RaceData->NumberHeats.SetValue(1, int32_t(3));
    RaceData->NumberFinals.SetValue(1, int32_t(3));
    bool Saved = false;
    // Set before GetRound because that call does not return until its dialog is closed. The timer
    // fires inside the dialog's event loop, saves the picture and presses Cancel, which lets
    // GetRound return. Saved stays false if no visible dialog was found.
    QTimer::singleShot(300, [&] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Window); Dialog && Dialog->isVisible()) {
                Saved = Dialog->grab().save(Folder + QStringLiteral("/getround.png"));
                Dialog->CancelButton->click();
            }
    });
    GetRound(17, QStringLiteral("A"), true);
    EXPECT_TRUE(Saved);
}

} // namespace
