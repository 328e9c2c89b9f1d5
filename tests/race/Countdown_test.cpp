#include "race/Countdown.h"

#include "kit/tvClock.h"
#include "model/GlobalData.h"

#include <gtest/gtest.h>

namespace {

class CountdownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateGlobalData();
        ResetCountdown();
    }
    void TearDown() override
    {
        ResetCountdown();
        FreeGlobalData();
    }

    const TScopedTestClock Clock{QDateTime(QDate(2026, 5, 2), QTime(23, 59, 30))};
};

TEST_F(CountdownTest, RemainingTimeFollowsTheClockAcrossMidnightAndAPause)
{
    EXPECT_EQ(GetCountdownRemaining(), NoCountdown);
    StartCountdown(60, false);
    AdvanceClockForTest(45000);  // past midnight
    EXPECT_EQ(GetCountdownRemaining(), 15000);
    DelayCountdown(false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_USER_SUSPENDED);
    AdvanceClockForTest(10000);
    EXPECT_EQ(GetCountdownRemaining(), 15000);
    RestartCountdown(false);
    AdvanceClockForTest(5000);
    EXPECT_EQ(GetCountdownRemaining(), 10000);
    LivePreferences->UseCountdownasStopWatch = true;
    EXPECT_EQ(GetCountdownRemaining(), 5000);  // a stop watch counts up
}

TEST_F(CountdownTest, CallsAndSirensNotShorterThanTheCountdownAreSpent)
{
    LivePreferences->CountdownLeftMins.SetValue(1, 1, int32_t(2));
    LivePreferences->CountdownLeftSecs.SetValue(1, 1, int32_t(0));
    LivePreferences->CountdownLeftMins.SetValue(1, 2, int32_t(0));
    LivePreferences->CountdownLeftSecs.SetValue(1, 2, int32_t(10));
    LivePreferences->SoundSirenBeforeRace1 = {0, 30, 10};
    StartCountdown(25, false);
    EXPECT_EQ(CountdownCallsLeft[1], 0);
    EXPECT_EQ(CountdownCallsLeft[2], 1);
    EXPECT_TRUE(SirenBeforeRace1Done[1]);
    EXPECT_FALSE(SirenBeforeRace1Done[2]);
    LivePreferences->UseCountdownasStopWatch = true;
    StartCountdown(25, false);
    EXPECT_EQ(CountdownCallsLeft[2], 0);  // a stop watch makes no calls
}

} // namespace
