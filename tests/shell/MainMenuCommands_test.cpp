/*
 * Exercises the countdown commands of the main menu by calling their click handlers directly and
 * checking the global countdown state they leave behind. The fixture builds the global data,
 * resets the countdown and holds the clock, so time moves only when a test advances it and
 * remaining times can be compared exactly. Commands that ask for minutes open a modal dialog, so
 * the answer is queued before the handler is called. Refusals are checked through scripted
 * dialogs, and the rounding arithmetic is also tested on its own without the fixture.
 */
#include "shell/MainMenuCommands.h"

#include "kit/tvSpeech.h"
#include "kit/tvClock.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "platform/SpeechEngineRecording.h"
#include "race/Countdown.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A meeting of two races, the first next, on a stopped clock.
class CountdownCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateGlobalData();
        ResetCountdown();
        Engine = RestartSoundWithRecordingEngine();
        // Rows count from 1, and each overall race points to the race in the same row, both in
        // round 1 with one entry.
        for (int Row = 1; Row <= 2; ++Row) {
            RaceData->Name.SetValue(Row, QStringLiteral("Buggy 2WD"));
            RaceEntries->Name.SetValue(Row, 1, QStringLiteral("Alice Brown"));
            OverallRaces->RacePointer.SetValue(Row, int32_t(Row));
            OverallRaces->RoundNo.SetValue(Row, int32_t(1));
        }
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
        RaceRunningState = RUNNING_NOTHING;
    }
    void TearDown() override
    {
        // These globals outlive the fixture, so they are put back here, or a schedule set by one
        // test would still be in force in the next.
        MeetingDataLoaded = false;
        MeetingScheduleSet = false;
        OverallRaceNumber = 0;
        ResetCountdown();
        SoundFree();
        FreeGlobalData();
    }

    // Types Text (minutes) into the next time request and presses OK (Cancel when Text is
    // empty); Proposed receives what the request offered.
    void AnswerTime(const QString& Text)
    {
        // Must be called before the command that asks for the time: the zero timer fires inside
        // the dialog's own event loop, while the command is still waiting. Text is captured by
        // value because this function has returned by then.
        QTimer::singleShot(0, [this, Text] {
            auto* Dialog = qobject_cast<TCustomDialogForm*>(QApplication::activeModalWidget());
            ASSERT_NE(Dialog, nullptr);
            auto* Edit = Dialog->findChild<TtvEdit*>();
            ASSERT_NE(Edit, nullptr);
            // Read before the text is replaced, and before the cancel branch, so the offer is
            // known for either answer.
            Proposed = Edit->text();
            if (Text.isEmpty()) {
                QTest::mouseClick(Dialog->CancelButton, Qt::LeftButton);
                return;
            }
            Edit->setText(Text);
            QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
        });
    }

    // As a member it is built before SetUp and destroyed after TearDown, so both run on the test
    // clock.
    const TScopedTestClock Clock{QDateTime(QDate(2026, 5, 2), QTime(10, 0))};
    TRecordingSpeechEngine* Engine = nullptr;
    QString Proposed;
};

TEST_F(CountdownCommandsTest, SetIsRefusedWhileTheScheduleIsEnforced)
{
    StartCountdown(120, false);
    LivePreferences->ScheduleEnforce = true;
    MeetingScheduleSet = true;
    const int32_t Start = CountdownStartTime;
    TScriptedDialogs Dialogs;
    ToolsTimerNewValueClick();
    EXPECT_EQ(Dialogs.Texts(), QStringList{ScheduleEnforcedRefusal});
    EXPECT_EQ(CountdownStartTime, Start);
    EXPECT_EQ(CountdownSetSeconds, 120);
}

TEST_F(CountdownCommandsTest, SetProposesWhatRemainsAndCancelChangesNothing)
{
    StartCountdown(120, false);
    AdvanceClockForTest(20000);
    AnswerTime(QString());
    ToolsTimerNewValueClick();
    EXPECT_EQ(Proposed, QStringLiteral("1")) << "100 s remain: whole minutes";
    EXPECT_EQ(CountdownSetSeconds, 120);
    // The typed minutes replace the countdown rather than extend it: 5 gives a fresh 300 s,
    // whatever was left of the 120.
    AnswerTime(QStringLiteral("5"));
    ToolsTimerNewValueClick();
    EXPECT_EQ(CountdownSetSeconds, 300);
    EXPECT_EQ(GetCountdownRemaining(), 300000);
}

TEST_F(CountdownCommandsTest, AbortThenStartResumesWhereItWasAborted)
{
    StartCountdown(60, false);
    AdvanceClockForTest(10000);
    AbortTimerClick();
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ABORTED);
    EXPECT_EQ(GetCountdownRemaining(), NoCountdown);
    // By now 30 s have passed since the start. Had the second abort stored the remainder again, or
    // the restart counted the idle time, 30000 would be left instead of 60 - 10 = 50 s.
    AdvanceClockForTest(20000);
    AbortTimerClick();  // already aborted: nothing
    ToolsTimerRestartClick();
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);
    EXPECT_EQ(GetCountdownRemaining(), 50000);
}

TEST_F(CountdownCommandsTest, AdjustDownByMoreThanRemainsLeavesOneSecond)
{
    StartCountdown(60, false);
    AdvanceClockForTest(15000);
    // The answer is in minutes, so this takes 6000 s from the 45 that remain; the negative result
    // is raised to one second and the countdown stays active.
    AnswerTime(QStringLiteral("100"));
    ToolsTimerAdjustClick(false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);
    EXPECT_EQ(GetCountdownRemaining(), 1000);
    // The race is due on the next tick.
    EXPECT_TRUE(DecideCountdownTick(NowDateTime(), GetCountdownRemaining()).StartRace);
}

TEST_F(CountdownCommandsTest, AdjustUpAddsToWhatRemains)
{
    StartCountdown(60, false);
    AdvanceClockForTest(15000);
    AnswerTime(QStringLiteral("1"));
    ToolsTimerAdjustClick(true);
    // 45 s remain, which is no whole minute, yet the adjustment works on the seconds: 45 + 60 =
    // 105.
    EXPECT_EQ(Proposed, QStringLiteral("0"));
    EXPECT_EQ(GetCountdownRemaining(), 105000);
}

TEST_F(CountdownCommandsTest, AdjustDownWithoutACountdownStartsOneSecond)
{
    ASSERT_EQ(GetCountdownRemaining(), NoCountdown);
    AnswerTime(QStringLiteral("2"));
    ToolsTimerAdjustClick(false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);
    EXPECT_EQ(GetCountdownRemaining(), 1000);
}

TEST(AdjustedCountdown, NoCountdownCountsAsZeroAndNeverBelowOneSecond)
{
    EXPECT_EQ(AdjustedCountdownSeconds(NoCountdown, 30), 30);
    EXPECT_EQ(AdjustedCountdownSeconds(NoCountdown, -30), 1);
    // The first argument is in milliseconds, the second in seconds, and part seconds are dropped:
    // 15500 less 5 s gives 10, less 13 s gives 2. Less 15 s leaves no whole second, so the minimum
    // of 1 applies.
    EXPECT_EQ(AdjustedCountdownSeconds(15500, -5), 10);
    EXPECT_EQ(AdjustedCountdownSeconds(15500, -15), 1);
    EXPECT_EQ(AdjustedCountdownSeconds(15500, -14), 1);
    EXPECT_EQ(AdjustedCountdownSeconds(15500, -13), 2);
}

TEST_F(CountdownCommandsTest, PauseButtonTogglesItsCaption)
{
    StartCountdown(60, false);
    EXPECT_EQ(PauseTimerButtonClick(QStringLiteral("Pause")), QStringLiteral("Resume"));
    EXPECT_EQ(CountdownStatus, COUNTDOWN_USER_SUSPENDED);
    EXPECT_EQ(PauseTimerButtonClick(QStringLiteral("Resume")), QStringLiteral("Pause"));
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);
}

TEST_F(CountdownCommandsTest, RefusedGuardLeavesTheCountdown)
{
    StartCountdown(60, false);
    LivePreferences->UseCountdownasStopWatch = true;
    TScriptedDialogs Dialogs;
    ToolsTimerDelayClick();
    // A refused pause hands back the caption it was given, so the button does not change. The two
    // errors counted below cover this call and the delay before it.
    EXPECT_EQ(PauseTimerButtonClick(QStringLiteral("Pause")), QStringLiteral("Pause"));
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 2);
}

}  // namespace
