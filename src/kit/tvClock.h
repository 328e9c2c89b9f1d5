#pragma once
// The program's one source of time: the time of day, the date and a millisecond tick. Every
// routine reads time through here, so that a test can stop the clock, set it and move it on
// without sleeping. All routines may be called from any thread.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtGlobal>
#include <cstdint>

QDateTime NowDateTime();  // local date and time, to the millisecond
QDate TodayDate();
QTime NowTime();
// Milliseconds from an arbitrary start; never goes backwards, unaffected by changes of the
// wall clock. Differences of two ticks measure elapsed time.
qint64 TickCount();

// A test's hold on the clock: stops it at Now (local time) for as long as it lives, the tick
// too where it stands, and at the end of the scope puts the clock back as it found it (running
// with the machine's time, or stopped where an outer hold had it).
class [[nodiscard]] TScopedTestClock {
public:
    explicit TScopedTestClock(const QDateTime& Now);
    ~TScopedTestClock();
    TScopedTestClock(const TScopedTestClock&) = delete;
    TScopedTestClock& operator=(const TScopedTestClock&) = delete;

private:
    bool FWasStopped;
    qint64 FMSecs;
    qint64 FTick;
};

// Within a hold: sets the stopped clock to Now, leaving the tick where it stands.
void SetClockForTest(const QDateTime& Now);
// Moves a stopped clock and its tick on by Milliseconds; stops a running clock first.
void AdvanceClockForTest(qint64 Milliseconds);

// A number from 1 to N (N of 0 counts as 1) drawn from the program's one random generator,
// seeded from the clock at its first use.
uint16_t GetClockRandom(uint16_t N);
// Seeds that generator again (tests repeat a draw this way).
void SeedClockRandom(uint32_t Seed);
