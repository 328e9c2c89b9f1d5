/*
 * Exercises the program's clock in two states: running with the machine's time, and held at a
 * chosen moment by a TScopedTestClock. During a hold, the date, time and tick readers must
 * describe one stopped moment that tests move by hand. When the scope ends, the state it found
 * must return, whether that was the running clock or an outer hold. Ticks are compared as
 * differences, since their starting value is arbitrary here.
 */
#include "kit/tvClock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The machine's time, with room for a slow test machine.
bool RunsWithTheMachine()
{
    if (qAbs(NowDateTime().msecsTo(QDateTime::currentDateTime())) > 5000)
        return false;
    const QTime Now = NowTime();
    // Read after Now, so Real alone can have passed midnight: 23:59:59.999 to 00:00:00.001 gives
    // -86399998 ms, not 2.
    const QTime Real = QTime::currentTime();
    // No day change between the two reads.
    return (Real.hour() == 0 && Real.minute() == 0) || qAbs(Now.msecsTo(Real)) <= 5000;
}

} // namespace

TEST(ClockTest, SetAndAdvanceMoveDateTimeAndTickTogether)
{
    const QDateTime Start(QDate(2018, 12, 31), QTime(23, 59, 59, 900));
    const TScopedTestClock Clock(Start);
    EXPECT_EQ(NowDateTime(), Start);
    EXPECT_EQ(TodayDate(), Start.date());
    EXPECT_EQ(NowTime(), Start.time());
    const qint64 Tick = TickCount();
    EXPECT_EQ(TickCount(), Tick);  // a stopped clock stands still

    // 100 ms reach midnight and 150 remain, so day, month and year all roll over.
    AdvanceClockForTest(250);
    EXPECT_EQ(TickCount() - Tick, 250);
    EXPECT_EQ(TodayDate(), QDate(2019, 1, 1));
    EXPECT_EQ(NowTime(), QTime(0, 0, 0, 150));

    // Setting the time again leaves the tick where it stands.
    SetClockForTest(QDateTime(QDate(2000, 1, 1), QTime(8, 0)));
    EXPECT_EQ(TickCount() - Tick, 250);
    EXPECT_EQ(NowTime(), QTime(8, 0));
}

TEST(ClockTest, TheEndOfAHoldReturnsToTheMachinesTime)
{
    {
        const TScopedTestClock Clock(QDateTime(QDate(2000, 1, 1), QTime(8, 0)));
        EXPECT_FALSE(RunsWithTheMachine());
    }
    EXPECT_TRUE(RunsWithTheMachine());
    // Two reads may fall in the same millisecond, so an equal tick passes.
    const qint64 First = TickCount();
    EXPECT_GE(TickCount(), First);
}

TEST(ClockTest, NestedHoldsPutBackTheClockAndTickTheyFound)
{
    const TScopedTestClock Outer(QDateTime(QDate(2018, 3, 5), QTime(14, 0)));
    AdvanceClockForTest(500);
    const qint64 Tick = TickCount();
    {
        const TScopedTestClock Inner(QDateTime(QDate(2020, 1, 1), QTime(9, 0)));
        AdvanceClockForTest(60000);
        // The inner hold starts from the outer tick, so its minute is the whole difference.
        EXPECT_EQ(TickCount() - Tick, 60000);
        EXPECT_EQ(NowTime(), QTime(9, 1));
    }
    EXPECT_EQ(NowDateTime(), QDateTime(QDate(2018, 3, 5), QTime(14, 0, 0, 500)));
    EXPECT_EQ(TickCount(), Tick);
}

// Outside a hold nothing would let the clock run again, so this runs in a process of its own.
TEST(ClockDeathTest, AdvancingARunningClockStopsItAtTheMachinesTimePlusTheStep)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process reports through its exit code; 5000 ms of slack covers a slow start.
    EXPECT_EXIT(
        {
            const QDateTime Before = QDateTime::currentDateTime();
            AdvanceClockForTest(60000);
            const qint64 Moved = Before.msecsTo(NowDateTime());
            const QDateTime Stopped = NowDateTime();
            std::exit(Moved >= 60000 && Moved <= 65000 && NowDateTime() == Stopped ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ClockTest, ReadersOnOtherThreadsSeeTheSetTime)
{
    const QDateTime Set(QDate(2018, 3, 5), QTime(14, 7, 9, 42));
    const TScopedTestClock Clock(Set);
    std::vector<std::thread> Readers;
    std::atomic<int> Wrong{0};
    for (int i = 0; i < 4; ++i)
        Readers.emplace_back([&] {
            for (int j = 0; j < 1000; ++j)
                if (NowDateTime() != Set)
                    ++Wrong;
        });
    // Joining comes before reading Wrong and before the captured locals are destroyed.
    for (auto& Reader : Readers)
        Reader.join();
    EXPECT_EQ(Wrong, 0);
}
