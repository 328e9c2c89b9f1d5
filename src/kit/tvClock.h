#pragma once
// The program's one source of time: the time of day, the date and a millisecond tick. Every
// routine reads time through here, so that a test can stop the clock, set it and move it on
// without sleeping. All routines may be called from any thread.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtGlobal>

QDateTime NowDateTime();  // local date and time, to the millisecond
QDate TodayDate();
QTime NowTime();
// Milliseconds from an arbitrary start; never goes backwards, unaffected by changes of the
// wall clock. Differences of two ticks measure elapsed time.
qint64 TickCount();

// Stops the clock at Now (local time). The tick stops too, where it stands.
void SetClockForTest(const QDateTime& Now);
// Moves a stopped clock and its tick on by Milliseconds; stops a running clock first.
void AdvanceClockForTest(qint64 Milliseconds);
// Lets the clock run with the machine's time again.
void ResetClock();
