#include "kit/tvEventWait.h"

#include "kit/tvClock.h"

#include <QEventLoop>
#include <QTimer>

void WaitWithEvents(int Milliseconds)
{
    QEventLoop Loop;
    QTimer::singleShot(Milliseconds, &Loop, &QEventLoop::quit);
    Loop.exec();
}

void WaitOnClock(int Milliseconds)
{
    const qint64 End = TickCount() + Milliseconds;
    for (qint64 Left = Milliseconds; Left > 0; Left = End - TickCount()) {
        QEventLoop Loop;
        QTimer::singleShot(int(Left), &Loop, &QEventLoop::quit);
        // Any event wakes the wait too, so it sees a clock that was moved meanwhile.
        Loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}
