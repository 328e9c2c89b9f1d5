/*
 * These tests cover whether the meeting is over, where a race stands in its round, and how memory
 * use is read and shown. The meeting tests build a short running order in the global tables, then
 * change the loaded flag, the next race number and the running state, which together decide the
 * answer. One fixture also opens a trace log to check what the call writes on entry and exit. The
 * memory tests need no meeting and mostly replace the reader with a value they control.
 */
#include "progression/MeetingProgress.h"

#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "setup/RunningOrder.h"
#include "support/TestSupport.h"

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
    // The answer is 0 while the meeting goes on, 2 when the next race lies past the order and
    // nothing is open, and 3 when the last race has been run but its results or tasks are still
    // pending. A finished state alone is not enough: with race 2 of 3 it still gives 0.
    const TCase Cases[] = {
        {false, 4, RUNNING_NOTHING, 0},          // no meeting
        {true, 0, RUNNING_NOTHING, 0},           // no next race
        {true, 2, RUNNING_NOTHING, 0},           // races remain
        {true, 3, RUNNING_NOTHING, 0},           // the last race still to run
        {true, 3, RUNNING_RACE_FINISHED, 3},     // its results open
        {true, 3, RUNNING_RESULTS_CLOSED, 3},    // its after-race tasks pending
        {true, 2, RUNNING_RESULTS_CLOSED, 0},
        {true, 4, RUNNING_NOTHING, 2},           // past the running order
        {true, 4, RUNNING_RACE_FINISHED, 3},     // past it with results open: the last was run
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
    // Race 3 still has a row, but the order is taken to end at the first empty entry, so race 2 is
    // already past it.
    OverallRaces->RacePointer.SetValue(2, int32_t(0));
    OverallRaceNumber = 2;
    EXPECT_EQ(CheckMeetingOver(0), 2);
    // ... and so does the race just run on it.
    RaceRunningState = RUNNING_RACE_FINISHED;
    EXPECT_EQ(CheckMeetingOver(0), 3);
}

// The base fixture is set up first because the log's path comes from it. Teardown goes the other
// way: the log is closed before the tables are freed and the base fixture is torn down.
class MeetingOverLogTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        CreateGlobalData();
        LoggingInitialise(Path(QStringLiteral("trace.log")));
    }
    void TearDown() override
    {
        LoggingClose(QStringLiteral("test over"));
        FreeGlobalData();
        TTempAreaTest::TearDown();
    }
};

TEST_F(MeetingOverLogTest, EntersAndLeavesWithTheTagAndTheAnswer)
{
    OverallRaces->RacePointer.SetValue(1, int32_t(1));
    MeetingDataLoaded = true;
    // One race is in the order, so race 2 is past its end and the answer is 2.
    OverallRaceNumber = 2;
    EXPECT_EQ(CheckMeetingOver(7), 2);
    MeetingDataLoaded = false;
    EXPECT_EQ(CheckMeetingOver(1), 0);
    // The log is read while still open, so the lines must have reached the file by now. An exit
    // line holds the tag and then the answer, as in 7,2; the tag has no part in the answer itself.
    const QString Trace = QString::fromUtf8(ReadFileBytes(GetLogFileName()));
    for (const char* Line : {"Enter proc           : CheckMeetingOver, 7\r\n", "Exit proc            : CheckMeetingOver, 7,2\r\n",
                             "Enter proc           : CheckMeetingOver, 1\r\n", "Exit proc            : CheckMeetingOver, 1,0\r\n"})
        EXPECT_TRUE(Trace.contains(QLatin1String(Line))) << Line;
}

TEST_F(MeetingProgressTest, PositionWithinTheRoundCountsEachRoundOnItsOwn)
{
    // Races 1 and 2 share round 1 and get 1 and 2. Race 3 is alone in round 16, so its count
    // starts again at 1.
    EXPECT_EQ(OverallToRaceNumberInRound(1, false), 1);
    EXPECT_EQ(OverallToRaceNumberInRound(2, false), 2);
    EXPECT_EQ(OverallToRaceNumberInRound(3, false), 1);
    EXPECT_EQ(OverallToRaceNumberInRound(0, false), 0);
    // Past the end: the empty entry's round 0 holds no race before it, so it would be the first.
    EXPECT_EQ(OverallToRaceNumberInRound(4, false), 1);
}

TEST(MemoryUsageDisplay, RedAbove250MegabytesAndTheWarningAbove350)
{
    struct TCase {
        uint32_t Megabytes;
        const char* Text;
        bool Red;
        bool Warning;
    };
    // Both limits are exclusive: 250 is not yet red and 351 is the first value with a warning. The
    // text has one decimal and a comma for thousands, as in 2,048.0.
    const TCase Cases[] = {
        {0, "0.0", false, false},
        {120, "120.0", false, false},
        {250, "250.0", false, false},
        {251, "251.0", true, false},
        {350, "350.0", true, false},
        {351, "351.0", true, true},
        {2048, "2,048.0", true, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Megabytes);
        const TMemoryDisplay Display = MemoryUsageDisplay(Case.Megabytes);
        EXPECT_EQ(Display.Text, QString::fromLatin1(Case.Text));
        EXPECT_EQ(Display.Red, Case.Red);
        EXPECT_EQ(Display.Warning, Case.Warning);
    }
}

TEST(MemoryUsage, WholeMegabytesOfTheResidentSizeRoundedDown)
{
    constexpr quint64 MB = 1048576;
    quint64 Resident = 0;
    // The reader captures Resident by reference, so each new value assigned in the loop is what
    // the next call sees.
    const TScopedSeam Reader(ResidentMemoryReader, TResidentMemoryReader([&] { return Resident; }));
    // One byte short of a megabyte still gives 0, and 351 and a half megabytes gives 351.
    for (const auto& [Bytes, Megabytes] : {std::pair<quint64, uint32_t>{0, 0}, {MB - 1, 0}, {MB, 1}, {351 * MB + MB / 2, 351}}) {
        Resident = Bytes;
        EXPECT_EQ(GetMemoryUsage(), Megabytes) << Bytes;
    }
}

// The real reader is used here. Its figure varies from run to run, so only a lower bound can be
// tested.
TEST(MemoryUsage, TheProgramsOwnResidentSizeIsRead)
{
    // This test program itself holds at least a megabyte.
    EXPECT_GE(ReadResidentMemory(), 1048576u);
    EXPECT_GE(GetMemoryUsage(), 1u);
}

} // namespace
