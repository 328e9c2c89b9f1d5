#include "progression/MeetingProgress.h"

#include "model/GlobalData.h"
#include "setup/RunningOrder.h"

#include <gtest/gtest.h>

namespace {

class MeetingProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateGlobalData();
        // Three races: two heats of round 1, then the final (round 16).
        const int Rows[] = {1, 2, 1};
        const int Rounds[] = {1, 1, 16};
        for (int n = 1; n <= 3; ++n) {
            OverallRaces->RacePointer.SetValue(n, int32_t(Rows[n - 1]));
            OverallRaces->RoundNo.SetValue(n, int32_t(Rounds[n - 1]));
        }
        MeetingDataLoaded = true;
    }
    void TearDown() override { FreeGlobalData(); }
};

TEST_F(MeetingProgressTest, MeetingOverOnlyPastTheRunningOrderOrWithTheLastResultsOpen)
{
    struct TCase {
        bool Loaded;
        uint16_t Race;
        TRaceRunningState State;
        int Over;
    };
    const TCase Cases[] = {
        {false, 4, RUNNING_NOTHING, 0},          // no meeting
        {true, 0, RUNNING_NOTHING, 0},           // no next race
        {true, 2, RUNNING_NOTHING, 0},           // races remain
        {true, 3, RUNNING_NOTHING, 0},           // the last race still to run
        {true, 3, RUNNING_RACE_FINISHED, 3},     // its results open
        {true, 3, RUNNING_RESULTS_CLOSED, 3},    // its after-race tasks pending
        {true, 2, RUNNING_RESULTS_CLOSED, 0},
        {true, 4, RUNNING_NOTHING, 2},           // past the running order
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Loaded << " race " << Case.Race << " state " << int(Case.State));
        MeetingDataLoaded = Case.Loaded;
        OverallRaceNumber = Case.Race;
        RaceRunningState = Case.State;
        EXPECT_EQ(CheckMeetingOver(0), Case.Over);
    }
    // An empty entry inside the running order counts as its end.
    MeetingDataLoaded = true;
    RaceRunningState = RUNNING_NOTHING;
    OverallRaces->RacePointer.SetValue(2, int32_t(0));
    OverallRaceNumber = 2;
    EXPECT_EQ(CheckMeetingOver(0), 2);
}

TEST_F(MeetingProgressTest, PositionWithinTheRoundCountsEachRoundOnItsOwn)
{
    EXPECT_EQ(OverallToRaceNumberInRound(1, false), 1);
    EXPECT_EQ(OverallToRaceNumberInRound(2, false), 2);
    EXPECT_EQ(OverallToRaceNumberInRound(3, false), 1);
    EXPECT_EQ(OverallToRaceNumberInRound(0, false), 0);
    // Past the end: the empty entry's round 0 holds no race before it, so it would be the first.
    EXPECT_EQ(OverallToRaceNumberInRound(4, false), 1);
}

TEST(MemoryUsageDisplay, RedAbove250MegabytesAndTheWarningAbove350)
{
    constexpr qint64 MB = 1024 * 1024;
    struct TCase {
        qint64 Bytes;
        const char* Text;
        bool Red;
        bool Warning;
    };
    const TCase Cases[] = {
        {0, "Mem: 0 MB", false, false},
        {120 * MB + MB / 2, "Mem: 120 MB", false, false},
        {250 * MB, "Mem: 250 MB", false, false},
        {250 * MB + 1, "Mem: 250 MB", true, false},
        {350 * MB, "Mem: 350 MB", true, false},
        {350 * MB + 1, "Mem: 350 MB", true, true},
        {2048 * MB, "Mem: 2048 MB", true, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Bytes);
        const TMemoryDisplay Display = MemoryUsageDisplay(Case.Bytes);
        EXPECT_EQ(Display.Text, QString::fromLatin1(Case.Text));
        EXPECT_EQ(Display.Red, Case.Red);
        EXPECT_EQ(Display.Warning, Case.Warning);
    }
}

TEST(FormatTimeOfDay, HoursMinutesAndTheTwelveHourForm)
{
    EXPECT_EQ(FormatTimeOfDay(false, false, true, 9 * 3600 + 5 * 60 + 59), QStringLiteral("9:05"));
    EXPECT_EQ(FormatTimeOfDay(true, false, true, 9 * 3600 + 5 * 60 + 7), QStringLiteral("9:05:07"));
    EXPECT_EQ(FormatTimeOfDay(false, true, true, 0), QStringLiteral("12:00 am"));
    EXPECT_EQ(FormatTimeOfDay(false, true, true, 12 * 3600), QStringLiteral("12:00 pm"));
    EXPECT_EQ(FormatTimeOfDay(false, true, true, 13 * 3600 + 30 * 60), QStringLiteral("1:30 pm"));
    // Past midnight: folded with Wrap, kept as a duration without.
    EXPECT_EQ(FormatTimeOfDay(false, false, true, 25 * 3600), QStringLiteral("1:00"));
    EXPECT_EQ(FormatTimeOfDay(false, false, false, 25 * 3600), QStringLiteral("25:00"));
    EXPECT_EQ(FormatTimeOfDay(false, false, true, -1), QStringLiteral("???"));
}

} // namespace
