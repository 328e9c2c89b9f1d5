/*
 * Checks how a race start is decided and what it sets in motion. CheckStartRace() looks at shared
 * globals (RaceRunningState, TransponderTestState, MeetingDataLoaded) and refuses with a box, asks
 * about a running practice, hands the start to a closing quick test, or opens a new race screen.
 * Other cases take the later steps singly: RunRaceInitLoad() opens the screen with its own
 * settings and arrays, and RunRaceStart2() then starts its clock. As the globals outlive a call,
 * the tables put them back or write them anew in each round.
 */
#include "race/RaceStart.h"

#include "progression/CommandGuard.h"

#include "decoder/TransponderTest.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvCommon.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "kit/tvWindowUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"
#include "progression/CrashState.h"
#include "progression/SetupWindows.h"
#include "race/Countdown.h"
#include "race/RaceGridRefresh.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "support/TestSupport.h"

#include "model/MeetingStateTest.h"

#include "RaceScreenTest.h"
#include "RunRaceFormTestAccess.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include <QFontMetrics>
#include <cmath>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Compared with the whole text of the box, line breaks included: the refusals use \r\n, the
// practice question a bare \r.
const QString ResultsOpenText = QStringLiteral("Unable to start the next race\r\nResults from the previous race are not closed");
const QString AfterRaceTasksText =
    QStringLiteral("Unable to start the next race\r\nAfter race tasks from the previous race are not finished");
const QString TestOpenText = QStringLiteral("Unable to start the next race\r\nTransponder Test screen is open");
const QString PracticeCloseQuestion =
    QStringLiteral("Unable to start the next race\rA practice session is current\rClick \"Yes\" to close practice session");
const QString NoMeetingText =
    QStringLiteral("This command requires meeting data to have been set up. This can be achieved by using \"Run a Meeting - "
                   "Setup, Adjust Meeting\" and then either \"Load, New or Reload\".");

TRunRaceFormTestAccess Screen() { return TRunRaceFormTestAccess(RunRaceForm.data()); }

// Looks through the program's forms rather than at RunRaceForm, so a second race screen that the
// pointer does not name is counted too.
int RaceScreensAlive()
{
    int Count = 0;
    for (TtvFormScreen* Form : AllForms())
        if (qobject_cast<TRunRaceForm*>(Form) != nullptr)
            ++Count;
    return Count;
}

int Beeps = 0;
void CountBeep() { ++Beeps; }

// The small meeting in a temporary data area with a layout file and a boot folder, a stopped
// clock, scripted dialogs and the calls into the parts still to come recorded; the countdown to
// its next race runs.
class RaceStartTest : public TRaceScreenTest {
protected:
    // The test state is a plain global that cases set by hand, so it is put back to 0 before the
    // base fixture closes down.
    void TearDown() override
    {
        TransponderTestState = 0;
        TRaceScreenTest::TearDown();
    }

    // A practice screen as an open practice leaves it.
    static void OpenPracticeScreen()
    {
        // Opens the screen without preparing a session, so the running state and the session kind
        // that a start would set are written by hand.
        RunRaceInitLoad();
        RaceRunningState = RUNNING_OPEN_PRACTICE;
        RaceSessionKind = QChar(SESSION_OPEN_PRACTICE);
        // Its tick runs, so that it answers a close.
        RunRaceForm->StartRaceTimer(RaceScreenInterval, true);
    }

public:
    // The cases prepare through these.
    using TMeetingStateTest::Dialogs;
    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    TRecordedCalls Recorded;
    // Declared before the seam that reads it, so it is still there when the seam goes. The seam
    // returns the current value at each call, which lets a case change Windows at any time before
    // its start.
    TSetupWindowsState Windows;
    const TScopedSeam<TSetupWindowsRoutine> WindowsSeam{SetupWindowsRoutine, [this] { return Windows; }};
};

TEST_F(RaceStartTest, EachStartSituationRefusesOrStartsAsItMust)
{
    struct TCase {
        const char* Name;
        std::function<void(RaceStartTest&)> Prepare;
        bool Resume;
        uint16_t SuperPoleCar;
        QString Dialog;                // the text asked or shown; empty: none
        TCountdownStatus Countdown;
        bool ScreenOpened;
        QStringList Calls;             // what crossed into the parts still to come, in order
    };
    const TCase Cases[] = {
        {"nothing running", [](auto&) {}, false, 0, "", COUNTDOWN_STOPPED, true, {"UpdateCurrentResults"}},
        {"resumed after a crash", [](auto&) {}, true, 4, "", COUNTDOWN_STOPPED, true, {"UpdateCurrentResults"}},
        // The chosen car's warm-up follows at once (no wait before it).
        {"a Super Pole car",
         [](auto&) {
             RaceData->SuperPole.SetValue(1, true);
             LivePreferences->SuperPoleGap = 0;
         },
         false, 3, "", COUNTDOWN_STOPPED, true,
         {"UpdateCurrentResults"}},
        {"no meeting", [](auto&) { MeetingDataLoaded = false; }, false, 0, NoMeetingText, COUNTDOWN_STOPPED, false, {}},
        {"results open", [](auto&) { RaceRunningState = RUNNING_RACE_FINISHED; }, false, 0, ResultsOpenText,
         COUNTDOWN_STOPPED, false, {}},
        {"after-race tasks", [](auto&) { RaceRunningState = RUNNING_RESULTS_CLOSED; }, false, 0, AfterRaceTasksText,
         COUNTDOWN_STOPPED, false, {}},
        {"quick test open, network decoder",
         [](auto&) {
             // 1 is the quick test. With a network decoder it is given the start instead of
             // causing a refusal, so neither a box nor a new screen is expected, nor any recorded
             // call, although automatic allocation is switched on.
             TransponderTestState = 1;
             LivePreferences->RaceInputMethod = QLatin1Char('4');
             LivePreferences->TransponderAutoAllocateInvalid = true;
         },
         // The start is the test's to hand on: the clock does not ask again meanwhile.
         false, 0, "", COUNTDOWN_STOPPED, false, {}},
        {"full test open, network decoder",
         [](auto&) {
             TransponderTestState = 2;
             LivePreferences->RaceInputMethod = QLatin1Char('N');
             LivePreferences->TransponderAutoAllocateInvalid = true;
         },
         false, 0, "", COUNTDOWN_STOPPED, false, {}},
        {"test open, keyboard",
         [](auto&) {
             // With keyboard input nothing is handed over: the same open test now refuses the
             // start with a box.
             TransponderTestState = 1;
             LivePreferences->RaceInputMethod = QLatin1Char('K');
         },
         false, 0, TestOpenText, COUNTDOWN_STOPPED, false, {}},
        {"practice running, not closed",
         [](auto& T) {
             OpenPracticeScreen();
             T.Recorded.Clear();
             T.Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("A practice session is current"));
         },
         false, 0, PracticeCloseQuestion, COUNTDOWN_STOPPED, false, {}},
        {"practice running, closed",
         [](auto& T) {
             OpenPracticeScreen();
             T.Recorded.Clear();
             T.Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("A practice session is current"));
         },
         false, 0, PracticeCloseQuestion, COUNTDOWN_STOPPED, true, {"UpdateCurrentResults"}},
        {"controlled practice next",
         [](auto&) {
             // Row 1 is the practice and lists row 2, whose cars it takes over; the next case
             // leaves the list empty and is refused.
             RaceData->ControlPractice.SetValue(1, true);
             RaceData->RacesInControlPractice.SetValue(1, 2, true);
         },
         // Each car seated from the included race is checked for a frequency clash.
         false, 0, "", COUNTDOWN_STOPPED, true, {"UpdateCurrentResults", "CheckIfClash"}},
        // Its drivers are those of the races it includes: with none it has no driver to start.
        {"controlled practice of no race next", [](auto&) { RaceData->ControlPractice.SetValue(1, true); }, false, 0,
         CommandRequirementText(QLatin1Char('M')), COUNTDOWN_STOPPED, false, {}},
        {"setup screen open", [](auto& T) { T.Windows.SetupMeetingsOpen = true; }, false, 0, "", COUNTDOWN_STOPPED, true,
         {"SetupRaceDataIfRaceRunning", "UpdateCurrentResults"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Rebuilds the meeting for each row. The screen goes first, while the data it was opened
        // on still exists, and Prepare comes last so that its changes are not overwritten by the
        // set-up.
        delete RunRaceForm.data();
        FreeGlobalData();
        CreateGlobalData();
        SetUpSmallMeeting();
        Windows = TSetupWindowsState();
        TransponderTestState = 0;
        ResetCountdown();
        // A countdown is set running before the start because each row expects it stopped
        // afterwards, whether the race starts or is refused.
        StartCountdown(120, false);
        Case.Prepare(*this);
        // A QPointer turns null when its screen is deleted. It lets the check below tell a new
        // race screen from a practice that was kept: the same screen as before means that none was
        // opened.
        const QPointer<TRunRaceForm> Before = RunRaceForm;
        // The scripted dialogs keep what earlier rows asked, so the part after this count belongs
        // to this row.
        const qsizetype Asked = Dialogs.Requests().size();
        Recorded.Clear();

        CheckStartRace(Case.Resume, Case.SuperPoleCar);

        const QList<TDialogRequest> Shown = Dialogs.Requests().mid(Asked);
        if (Case.Dialog.isEmpty()) {
            EXPECT_TRUE(Shown.isEmpty()) << Shown.value(0).Text.toStdString();
        } else {
            ASSERT_EQ(Shown.size(), 1);
            EXPECT_EQ(Shown[0].Text, Case.Dialog);
            // The practice question is the one yes/no box in the table and has its own caption;
            // the other texts must come as errors.
            if (Shown[0].Kind == TDialogKind::AskYesNo)
                EXPECT_EQ(Shown[0].Caption, QStringLiteral("Practice: Close Session"));
            else
                EXPECT_EQ(Shown[0].Kind, TDialogKind::Error);
        }
        EXPECT_EQ(CountdownStatus, Case.Countdown);
        EXPECT_EQ(RunRaceForm && (Before.isNull() || RunRaceForm.data() != Before.data()), Case.ScreenOpened);
        EXPECT_EQ(Recorded.Routines(), Case.Calls);
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(RaceStartTest, StartArgumentsAndTheTestWindowsHandOver)
{
    // A resumed race starts no Super Pole run.
    CheckStartRace(true, 4);
    // Resuming wins over the given car 4: the kind is T, as for a resumed race, and SuperPoleCar
    // is left at 0.
    EXPECT_EQ(RaceRunningState, RUNNING_RACE);
    EXPECT_EQ(RaceSessionKind, QLatin1Char('T'));
    EXPECT_EQ(RaceRun.SuperPoleCar, 0);
    // Without a screen and with nothing running, the next call is a start of its own and not a
    // second request.
    delete RunRaceForm.data();
    RaceRunningState = RUNNING_NOTHING;
    RaceData->SuperPole.SetValue(1, true);
    LivePreferences->SuperPoleGap = 0;
    CheckStartRace(false, 3);
    EXPECT_EQ(RaceSessionKind, QLatin1Char('R'));
    // The finish rules moved the race to that car's warm-up.
    EXPECT_EQ(RaceRun.SuperPoleCar, 3);
    EXPECT_EQ(RaceRun.SuperPoleStage, 2);
    RaceData->SuperPole.SetValue(1, false);
    delete RunRaceForm.data();
    RaceRunningState = RUNNING_NOTHING;

    // A quick test handed the start over closes itself and asks again.
    TransponderTestState = 1;
    LivePreferences->RaceInputMethod = QLatin1Char('A');
    CheckStartRace(false, 0);
    // From 1, quick test open, the state goes to 3, closing for a start; the race itself does not
    // begin within this call.
    EXPECT_EQ(TransponderTestState, 3);
    EXPECT_EQ(Recorded.Count(QStringLiteral("AutoAllocateInvalid")), 0);  // not asked for
}

// A start that cannot happen says so once and closes nothing: an open quick test stays open
// whichever check refuses, and the status line says why no race started instead of
// "Starting race...".
TEST_F(RaceStartTest, ARefusedStartLeavesTheQuickTestOpenAndSaysWhyOnce)
{
    QList<QPair<QString, QString>> Status;
    const TScopedSeam<TStatusBarMessageRoutine> StatusSeam{
        StatusBarMessageRoutine, [&Status](const QString& Text, const QString& Options) { Status.append({Text, Options}); }};
    const struct {
        const char* Name;
        std::function<void(RaceStartTest&)> Prepare;
        QString Box;
        QString Said;
    } Cases[] = {
        {"results open", [](auto&) { RaceRunningState = RUNNING_RACE_FINISHED; }, ResultsOpenText,
         QStringLiteral("Countdown stopped: the race could not start while the race results are displayed")},
        {"after-race tasks", [](auto&) { RaceRunningState = RUNNING_RESULTS_CLOSED; }, AfterRaceTasksText,
         QStringLiteral("Countdown stopped: the race could not start while the after race tasks are in progress")},
        {"practice kept",
         [](auto& T) {
             OpenPracticeScreen();
             T.Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("A practice session is current"));
         },
         PracticeCloseQuestion, QStringLiteral("Countdown stopped: a race or practice session is in progress")},
        {"no meeting", [](auto&) { MeetingDataLoaded = false; }, NoMeetingText,
         QStringLiteral("Countdown stopped at the last race start")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        delete RunRaceForm.data();
        FreeGlobalData();
        CreateGlobalData();
        SetUpSmallMeeting();
        ResetCountdown();
        StartCountdown(10, false);
        // Together with the open quick test this is the setting under which a start would be
        // handed over, so a refusal that came too late would already have moved the state from 1
        // to 3.
        LivePreferences->RaceInputMethod = QLatin1Char('4');
        TransponderTestState = 1;
        Case.Prepare(*this);
        const qsizetype Asked = Dialogs.Requests().size();
        Status.clear();

        CheckStartRace(false, 0);

        const QList<TDialogRequest> Shown = Dialogs.Requests().mid(Asked);
        ASSERT_EQ(Shown.size(), 1);
        EXPECT_EQ(Shown[0].Text, Case.Box);
        EXPECT_EQ(TransponderTestState, 1) << "the quick test was closed for a start that did not happen";
        EXPECT_EQ(CountdownStatus, COUNTDOWN_STOPPED);
        // Its "Starting race..." line is replaced by the reason.
        ASSERT_EQ(Status.size(), 2);
        EXPECT_EQ(Status[0].first, QStringLiteral("Starting race..."));
        // The beginning is compared, so the line may go on after the tested words.
        EXPECT_TRUE(Status[1].first.startsWith(Case.Said)) << Status[1].first.toStdString();
        EXPECT_EQ(Status[1].second, QStringLiteral("R"));
        // Test, screen and running state are put back, or the next row could be judged on what
        // this one left.
        TransponderTestState = 0;
        delete RunRaceForm.data();
        RaceRunningState = RUNNING_NOTHING;
    }
}

// Handed to the closing quick test, the start is that test's: a second request meanwhile (the
// clock's next tick, the Start key) starts no race beside it and refuses nothing.
TEST_F(RaceStartTest, ARequestWhileTheQuickTestClosesForTheStartStartsNoRaceBesideIt)
{
    // The state runs from 1 through 3 to 0: the first request passes the start to the quick test,
    // the second finds it closing and, with no window in the way, opens the race.
    LivePreferences->RaceInputMethod = QLatin1Char('4');
    TransponderTestState = 1;
    CheckStartRace(false, 0);
    ASSERT_EQ(TransponderTestState, 3);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_STOPPED);
    // No test window to close (none was opened here): the start goes on at once.
    CheckStartRace(false, 0);
    EXPECT_EQ(TransponderTestState, 0);
    EXPECT_TRUE(RunRaceForm);
    EXPECT_EQ(RaceRunningState, RUNNING_RACE);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(RaceStartTest, ASecondRequestOnlyBringsTheRunningRaceForward)
{
    CheckStartRace(false, 0);
    ASSERT_TRUE(RunRaceForm);
    const TRunRaceForm* First = RunRaceForm.data();
    ASSERT_EQ(RaceRunningState, RUNNING_RACE);
    // Started anew so the second request has a countdown to stop: it must do that even though it
    // begins no race.
    StartCountdown(60, false);
    CheckStartRace(false, 0);
    EXPECT_EQ(RunRaceForm.data(), First);
    EXPECT_EQ(RaceScreensAlive(), 1);
    // Prepared once.
    EXPECT_EQ(Recorded.Count(QStringLiteral("UpdateCurrentResults")), 1);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_STOPPED);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(RaceStartTest, APracticeThatDoesNotCloseIsNotWaitedFor)
{
    OpenPracticeScreen();
    const TRunRaceForm* Practice = RunRaceForm.data();
    // A close of the practice is already under way and does not finish.
    RaceRun.RaceCloseStarted = true;
    Recorded.Clear();
    // The question is answered with yes, so it is the practice's own refusal to close, and not the
    // user's, that ends the start.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("A practice session is current"));
    // The practice refuses to close: the start gives up at once, with no wait that lets the
    // window's events (a tick, a click) run inside it.
    CheckStartRace(false, 0);

    EXPECT_EQ(RunRaceForm.data(), Practice);
    EXPECT_EQ(RaceRunningState, RUNNING_OPEN_PRACTICE);
    EXPECT_TRUE(Recorded.Routines().isEmpty());
    EXPECT_EQ(CountdownStatus, COUNTDOWN_STOPPED);
    EXPECT_EQ(RaceScreensAlive(), 1);
}

TEST_F(RaceStartTest, TheGridsRowHeightsOutlastItsShowing)
{
    // Three cars make six car rows under the heading, rows 1 to 6; the font setting of 150 makes
    // them one and a half times the default height.
    LivePreferences->MaximumCarsInRace = 3;
    LivePreferences->RaceLargerFontSize = 150;
    RunRaceInitLoad();
    ASSERT_TRUE(RunRaceForm);
    TtvStringGrid* Grid = Screen().RunRaceStringGrid();
    const int Default = Grid->DefaultRowHeight();
    const int Spacing = QFontMetrics(Grid->font()).lineSpacing();
    // The heading takes the larger of two default rows and two text lines plus 4 pixels, so
    // neither a small default height nor a large font cuts off its second line.
    EXPECT_EQ(Grid->RowHeights(0), std::max(2 * Default, 2 * Spacing + 4));
    for (int Row = 1; Row < Grid->RowCount(); ++Row)
        EXPECT_EQ(Grid->RowHeights(Row), int(std::lround(Default * 1.5))) << Row;

    // A heading of three lines takes the row further.
    RunRaceForm->SetRaceGridHeadings({QStringLiteral("Pos"), QStringLiteral("one\ntwo\nthree")}, {});
    EXPECT_GE(Grid->RowHeights(0), 3 * Spacing + 4);
    // Taken before the window is shown, because showing it and serving its events can make the
    // grid lay itself out again; the heights must come through unchanged.
    const int Heading = Grid->RowHeights(0);
    RunRaceForm->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Grid->RowHeights(0), Heading);
    EXPECT_EQ(Grid->RowHeights(6), int(std::lround(Default * 1.5)));
    // The larger heights belong to the single rows; the default height itself stays as it was.
    EXPECT_EQ(Grid->DefaultRowHeight(), Default);
}

TEST_F(RaceStartTest, TheOpenedScreenHasItsOwnSettingsAndIsReadyForCars)
{
    LivePreferences->MaximumCarsInRace = 6;
    LivePreferences->StrGridShadeSecondRows = false;
    LivePreferences->EstimatedNextLapPosition = true;
    LivePreferences->RaceLargerFontSize = 130;
    // Stands for a pause left over from an earlier race, so that IsRacePaused() being false below
    // shows that opening the screen clears it.
    RacePausedAt.store(TTimeStamp{1000, 736848});
    RunRaceInitLoad();
    ASSERT_TRUE(RunRaceForm);

    EXPECT_EQ(RunRaceForm->windowTitle(), QStringLiteral("Running a Race"));
    ASSERT_NE(RacePreferences, nullptr);
    EXPECT_NE(RacePreferences, LivePreferences);
    EXPECT_EQ(RacePreferences->MaximumCarsInRace, 6);
    LivePreferences->MaximumCarsInRace = 8;  // the screen keeps its copy
    EXPECT_EQ(RacePreferences->MaximumCarsInRace, 6);
    ASSERT_NE(RaceArrays, nullptr);
    // The arrays do not start at zero: with -1 in the laps and line times, an untouched slot
    // differs from a real 0.
    EXPECT_EQ(RaceArrays->PriorPositionGaps.GetValue(3), 2147483647);
    EXPECT_EQ(RaceArrays->PositionLaps.GetValue(3), -1);
    EXPECT_EQ(RaceArrays->PositionTimes.GetValue(3), 999999);
    EXPECT_EQ(RaceArrays->LastLinePassingTime.GetValue(3), -1);
    EXPECT_FALSE(IsRacePaused());
    EXPECT_FALSE(RaceCloseAllowed);

    TtvStringGrid* Grid = Screen().RunRaceStringGrid();
    // Six cars at two rows each, and the heading: 13.
    EXPECT_EQ(Grid->RowCount(), 13);
    EXPECT_FALSE(Grid->ShadeEvenSecondRows());
    EXPECT_EQ(Screen().HistoryStringGrid()->FontIncrease(), Grid->FontIncrease());
    for (QMenu* Menu : {Screen().AddLapsPopupMenu(), Screen().LessLapsPopupMenu(), Screen().BlackFlagPopupMenu(),
                        Screen().BummerPopupMenu()}) {
        ASSERT_EQ(Menu->actions().size(), 6) << Menu->objectName().toStdString();
        // Each item is named after its menu with the car number added, so the one at index 5 ends
        // in 6.
        EXPECT_EQ(Menu->actions()[5]->objectName(), Menu->objectName() + QStringLiteral("6"));
    }
    // Each item reaches its own car.
    CurrentRunRace->Drivers[0]->CarWithDriver.SetValue(2, QLatin1Char('T'));
    // Index 1 is car 2. Set to T just before, it must change to B, and its item must show as
    // checked.
    Screen().BlackFlagPopupMenu()->actions()[1]->trigger();
    EXPECT_EQ(CurrentRunRace->Drivers[0]->CarWithDriver.GetValue(2), QLatin1Char('B'));
    EXPECT_TRUE(Screen().BlackFlagPopupMenu()->actions()[1]->isChecked());
    for (int Panel = 0; Panel <= 2; ++Panel)
        EXPECT_TRUE(RunRaceForm->StatusPanel(Panel).isEmpty()) << Panel;
    EXPECT_EQ(RunRaceForm->StatusPanel(3), QStringLiteral("Timer"));
    EXPECT_EQ(Screen().ElapsedLabel()->text(), QStringLiteral("Elapsed"));
    EXPECT_EQ(Screen().ElapsedTimeLabel()->text(), QStringLiteral("  "));
    EXPECT_EQ(Screen().RemainingLabel()->text(), QStringLiteral("Remaining"));
    EXPECT_EQ(Screen().EstimatedLapLabels().size(), 6);
    EXPECT_EQ(Screen().EstimatedLapLabels()[4]->text(), QStringLiteral("5"));
    // isHidden() is asked since the screen has not been shown yet: isVisible() would be false here
    // for any panel in it.
    EXPECT_FALSE(Screen().CurrentLapPanel()->isHidden());
    // The heading row holds two lines; the car rows grow with the larger font.
    EXPECT_EQ(Grid->RowHeights(0), RaceGridRowHeights(Grid->DefaultRowHeight(), 130,
                                                     QFontMetrics(Grid->font()).lineSpacing(), 2).Heading);
    EXPECT_EQ(Grid->RowHeights(7), int(std::lround(Grid->DefaultRowHeight() * 1.3)));
    // The opened screen waits for RunRaceStart2(): until then its timer is idle and its tool bar
    // disabled.
    EXPECT_FALSE(Screen().RunRaceTimer()->isActive());
    EXPECT_FALSE(Screen().RunRaceToolBar()->isEnabled());

    // Laps typed before the start go nowhere.
    RunRaceForm->show();
    // A key press like this one counts in NoPush once RunRaceStart2() has run; before it, NoPush
    // must stay 0.
    QTest::keyClick(Grid, Qt::Key_5);
    // Nor did the finish rules run.
    EXPECT_FALSE(RaceRun.RaceFinishing);
    EXPECT_EQ(CurrentRunRace->NoPush, 0);

    // The screen's settings and arrays go with it: deleting it must also clear both global
    // pointers, so that none is left to freed data.
    delete RunRaceForm.data();
    EXPECT_EQ(RacePreferences, nullptr);
    EXPECT_EQ(RaceArrays, nullptr);
}

TEST_F(RaceStartTest, TheClockStartsNowOrKeepsAResumedStart)
{
    struct TCase {
        const char* Name;
        QChar Kind;
        QChar StartMethod;   // of the race row
        uint16_t SuperPoleCar;
        bool TimerActive;
        bool Started;        // the tool bar is enabled and the race announced as started
        bool KeepsStart;
    };
    const TCase Cases[] = {
        {"race", QLatin1Char('R'), QLatin1Char('G'), 0, true, true, false},
        {"resumed race", QLatin1Char('T'), QLatin1Char('G'), 0, true, true, true},
        // The run's first session starts the timer once it is set up.
        {"Super Pole run", QLatin1Char('R'), QLatin1Char('G'), 3, true, true, false},
        {"roll start", QLatin1Char('R'), QLatin1Char('R'), 0, true, false, false},
    };
    // Six and a half minutes before the stopped clock of 14:05, so a kept start time and a new one
    // cannot be mistaken for each other.
    const TTimeStamp Stored = DateTimeToTimeStamp(QDateTime(QDate(2018, 6, 3), QTime(13, 58, 30)));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        delete RunRaceForm.data();
        RaceData->Start.SetValue(1, Case.StartMethod);
        RaceStartTime = Stored;
        RunRaceInitLoad();
        // What the preparation leaves behind.
        RaceRun = TRaceRunValues();
        CurrentRunRace->DurnMth = 1;
        CurrentRaceTime = 5 * 60000;
        RaceSessionKind = Case.Kind;
        RaceRunningState = RUNNING_RACE;
        RaceStartMethod = Case.StartMethod;
        // For a roll start (R) the clock is not marked as started, and that row expects the tool
        // bar to stay disabled even though the timer runs.
        RaceClockStarted = Case.StartMethod != QLatin1Char('R');
        // Set to the opposite of what is expected, so the check for RACE_TIMER_RUNNING shows that
        // the call changed it.
        RaceTimerStopState = RACE_TIMER_STOPPED;
        // Gives car 2 a start of its own. A new race must put it back to -1000 like the other
        // cars; a resumed race must keep 35000.
        CurrentRunRace->Drivers[0]->StartTcar.SetValue(2, int32_t(35000));
        // Leftover hits: each row, the resumed one included, must clear them to 0.
        RaceArrays->CarHits.SetValue(1, int32_t(9));
        RacePreferences->RaceInputMethod = QLatin1Char('N');
        CurrentRunRace->SuperPole = Case.SuperPoleCar != 0;
        RacePreferences->SuperPoleGap = 0;
        Recorded.Clear();

        RunRaceStart2(Case.SuperPoleCar);

        const TTimeStamp Expected = Case.KeepsStart ? Stored : TimeStampNow();
        EXPECT_EQ(RaceStartTime, Expected);
        // The crash file must hold the start time in force, so for the resumed race the stored
        // 13:58:30 is written and not the present time.
        EXPECT_EQ(ReadFileBytes(CrashStateFileName()),
                  QStringLiteral("ER\r\n%1\r\n%2\r\n1\r\n\r\n").arg(Expected.Time).arg(Expected.Date).toLatin1());
        EXPECT_EQ(Screen().RunRaceTimer()->isActive(), Case.TimerActive);
        EXPECT_EQ(Screen().RunRaceTimer()->interval(), int(RaceScreenInterval));
        EXPECT_EQ(RaceTimerStopState, RACE_TIMER_RUNNING);
        // A resumed race keeps the cars' own starts it read back.
        for (int Car = 1; Car <= RacePreferences->MaximumCarsInRace; ++Car)
            EXPECT_EQ(CurrentRunRace->Drivers[0]->StartTcar.GetValue(Car), Case.KeepsStart && Car == 2 ? 35000 : -1000) << Car;
        EXPECT_EQ(RaceArrays->CarHits.GetValue(1), 0);
        EXPECT_EQ(Screen().RunRaceToolBar()->isEnabled(), Case.Started);
        EXPECT_EQ(RaceRun.SuperPoleCar, Case.SuperPoleCar);

        // Laps may be typed now.
        RunRaceForm->show();
        Recorded.Clear();
        QTest::keyClick(Screen().RunRaceStringGrid(), Qt::Key_7);
        EXPECT_GT(CurrentRunRace->NoPush, 0);
    }
}

TEST_F(RaceStartTest, ResultsWhosePrintoutWasDelayedArePrintedAtTheNextStart)
{
    struct TCase {
        const char* Name;
        bool Delay;
        bool Analysis;
        int MasterSlave;
        bool Printed;
        bool Told;
    };
    // Printing needs a delayed printout and a machine that is not the slave. The slave still shows
    // the status line, and in the last row neither happens.
    const TCase Cases[] = {
        {"delayed results", true, false, MASTER_SLAVE_OFF, true, true},
        {"delayed analysis", true, true, MASTER_SLAVE_MASTER, true, true},
        {"a slave leaves it to its master", true, false, MASTER_SLAVE_SLAVE, false, true},
        {"printed at the close already", false, false, MASTER_SLAVE_OFF, false, false},
    };
    const QString Delayed = QDir(Path(QString())).filePath(QStringLiteral("Race Result04.dat"));
    // copy() fails when the target exists or the fixture cannot be read, and without the file no
    // row below would mean anything. One copy serves the four rows.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"), Delayed));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        delete RunRaceForm.data();
        RunRaceInitLoad();
        RaceRun = TRaceRunValues();
        CurrentRunRace->DurnMth = 1;
        CurrentRaceTime = 5 * 60000;
        RaceSessionKind = QChar(SESSION_RACE);
        RaceRunningState = RUNNING_RACE;
        RaceStartMethod = QLatin1Char('G');
        RaceClockStarted = true;
        LivePreferences->PrintRaceInfo.Results = true;
        LivePreferences->PrintRaceInfo.Analysis = Case.Analysis;
        LivePreferences->PrintRaceInfo.DelayPrintout = Case.Delay;
        LivePreferences->MasterSlaveOption = Case.MasterSlave;
        // Named again in each round, as the start must empty it whether or not it printed; the
        // last row shows a name being dropped without a printout.
        DelayedPrintResultFile = Delayed;
        QStringList Status;
        const TScopedSeam<TStatusBarMessageRoutine> StatusSeam{StatusBarMessageRoutine,
                                                               [&Status](const QString& Text, const QString&) { Status << Text; }};
        // Cleared here so that what opening the screen recorded is not mistaken for a printout.
        Recorded.Clear();

        RunRaceStart2(0);

        QString Printed;
        // Joins the arguments of the Print calls into one text, so an empty string means that
        // nothing was printed.
        for (const QStringList& Item : Recorded.Arguments(QStringLiteral("Print")))
            Printed += Item.join(u' ') + QLatin1Char('|');
        EXPECT_EQ(!Printed.isEmpty(), Case.Printed);
        // The race of the file, not the one starting.
        if (Case.Printed) {
            EXPECT_TRUE(Printed.contains(QStringLiteral("Buggy"))) << Printed.toStdString();
        }
        EXPECT_EQ(Status.contains(QStringLiteral("Printing delayed results ... ")), Case.Told);
        EXPECT_TRUE(DelayedPrintResultFile.isEmpty());
        EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(u'|').toStdString();
    }
}

TEST_F(RaceStartTest, TheNextCarToBeReleasedIsShownInTheFirstPanel)
{
    RunRaceInitLoad();
    CurrentRunRace->Drivers[0]->Name.SetValue(3, QStringLiteral("Eve Ford"));
    RacePreferences->CarFlag.SetValue(3, QStringLiteral("Yellow"));
    // Position 2 of the start order holds car 3, so RunRaceNextCar(2) must look up the name and
    // flag of car 3 and not of car 2.
    RaceArrays->StartOrderCars.SetValue(2, int32_t(3));
    RunRaceNextCar(2);
    EXPECT_EQ(RunRaceForm->StatusPanel(0), QStringLiteral("Next car: Eve Ford (Yellow)"));
    // Such a position leaves the panel as it was, whereas position 0 clears it.
    RunRaceNextCar(4);  // an empty start position
    EXPECT_EQ(RunRaceForm->StatusPanel(0), QStringLiteral("Next car: Eve Ford (Yellow)"));
    RunRaceNextCar(0);
    EXPECT_TRUE(RunRaceForm->StatusPanel(0).isEmpty());
}

TEST_F(RaceStartTest, MinimumLapIsAskedForOnlyWithARaceScreen)
{
    Beeps = 0;
    const TScopedSeam<TBeepRoutine> Beeper(BeepRoutine, CountBeep);
    MinimumLapTime = 12000;
    // Without a race screen the call must beep and come back without asking.
    ChangeMinimumLap();
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Recorded.Count(QStringLiteral("RequestData")), 0);

    RunRaceInitLoad();
    // Cancelled: kept.
    RunOnModalDialog([](TCustomDialogForm* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Enter Minimum Lap"));
        EXPECT_EQ(Dialog->HeaderRichEdit->toPlainText(), QStringLiteral("Enter new minimum lap:"));
        // The 12000 ms set above are offered as 12 whole seconds.
        EXPECT_EQ(Dialog->findChild<TtvEdit*>()->text(), QStringLiteral("12"));
        QTest::mouseClick(Dialog->CancelButton, Qt::LeftButton);
    });
    // The dialog is modal and holds this call until the routine handed over above clicks a button,
    // so that routine has to be set beforehand.
    ChangeMinimumLap();
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(MinimumLapTime, 12000);
    // Letters are refused by the whole-number edit; the digits typed are taken.
    RunOnModalDialog([](TCustomDialogForm* Dialog) {
        auto* Edit = Dialog->findChild<TtvEdit*>();
        // Selected so that the typing replaces the 12. Of x1y5 the digits 1 and 5 remain, giving
        // 15, which OK stores as 15000 ms.
        Edit->selectAll();
        QTest::keyClicks(Edit, QStringLiteral("x1y5"));
        EXPECT_EQ(Edit->text(), QStringLiteral("15"));
        QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
    });
    ChangeMinimumLap();
    EXPECT_EQ(MinimumLapTime, 15000);
}

// The picture of the race screen, for a person to look at: written only when
// TARVEX_GRAB_RACE_SCREEN_TEST names a file.
TEST_F(RaceStartTest, PictureOfTheRaceScreen)
{
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_RACE_SCREEN_TEST");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    LivePreferences->MaximumCarsInRace = 6;
    RunRaceInitLoad();
    // A few cells as a race fills them, to see the grid draw its rows.
    TtvStringGrid* Grid = Screen().RunRaceStringGrid();
    const QStringList Headings = {"Pos'n", "Car No.", "Car", "", "Name", "Laps", "Time", "Last Lap", "Gap to in front",
                                  "Frequency", "ID2", "Comments"};
    for (int Col = 0; Col < Headings.size(); ++Col)
        Grid->SetCells(Col, 0, Headings[Col]);
    const QStringList Names = {"Alice Brown", "Carl Dunn", "Eve Ford"};
    for (int Car = 1; Car <= Names.size(); ++Car) {
        // Car 1 goes in row 1, car 2 in row 3 and car 3 in row 5; the row below each stays empty.
        Grid->SetCells(0, Car * 2 - 1, QString::number(Car));
        Grid->SetCells(1, Car * 2 - 1, QString::number(Car));
        Grid->SetCells(4, Car * 2 - 1, Names[Car - 1]);
    }
    RunRaceForm->show();
    QTest::qWait(300);
    EXPECT_TRUE(RunRaceForm->grab().save(GrabFile));
}

} // namespace
