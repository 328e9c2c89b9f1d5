#include "kit/tvClock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { ResetClock(); }
};

TEST_F(ClockTest, SetAndAdvanceMoveDateTimeAndTickTogether)
{
    const QDateTime Start(QDate(2018, 12, 31), QTime(23, 59, 59, 900));
    SetClockForTest(Start);
    EXPECT_EQ(NowDateTime(), Start);
    EXPECT_EQ(TodayDate(), Start.date());
    EXPECT_EQ(NowTime(), Start.time());
    const qint64 Tick = TickCount();
    EXPECT_EQ(TickCount(), Tick);  // a stopped clock stands still

    AdvanceClockForTest(250);
    EXPECT_EQ(TickCount() - Tick, 250);
    EXPECT_EQ(TodayDate(), QDate(2019, 1, 1));
    EXPECT_EQ(NowTime(), QTime(0, 0, 0, 150));

    // Setting the time again leaves the tick where it stands.
    SetClockForTest(QDateTime(QDate(2000, 1, 1), QTime(8, 0)));
    EXPECT_EQ(TickCount() - Tick, 250);
    EXPECT_EQ(NowTime(), QTime(8, 0));
}

TEST_F(ClockTest, ResetReturnsToTheMachinesTime)
{
    SetClockForTest(QDateTime(QDate(2000, 1, 1), QTime(8, 0)));
    ResetClock();
    EXPECT_LE(qAbs(NowDateTime().msecsTo(QDateTime::currentDateTime())), 5000);
    const QTime Now = NowTime();
    const QTime Real = QTime::currentTime();
    if (Real.hour() != 0 || Real.minute() != 0) {  // no day change between the two reads
        EXPECT_LE(qAbs(Now.msecsTo(Real)), 5000);
    }
    const qint64 First = TickCount();
    EXPECT_GE(TickCount(), First);
    // Advancing a running clock stops it at the machine's time plus the step.
    const QDateTime Before = QDateTime::currentDateTime();
    AdvanceClockForTest(60000);
    EXPECT_GE(Before.msecsTo(NowDateTime()), 60000);
    EXPECT_LE(Before.msecsTo(NowDateTime()), 65000);
}

TEST_F(ClockTest, ReadersOnOtherThreadsSeeTheSetTime)
{
    const QDateTime Set(QDate(2018, 3, 5), QTime(14, 7, 9, 42));
    SetClockForTest(Set);
    std::vector<std::thread> Readers;
    std::atomic<int> Wrong{0};
    for (int i = 0; i < 4; ++i)
        Readers.emplace_back([&] {
            for (int j = 0; j < 1000; ++j)
                if (NowDateTime() != Set)
                    ++Wrong;
        });
    for (auto& Reader : Readers)
        Reader.join();
    EXPECT_EQ(Wrong, 0);
}
