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

// A whole number from 1 to N (N at least 1) made from the milliseconds of the time of day, so a
// test that holds the clock holds the draw too.
uint16_t GetClockRandom(uint16_t N);
