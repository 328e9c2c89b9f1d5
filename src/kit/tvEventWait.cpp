#include "kit/tvEventWait.h"

#include <QEventLoop>
#include <QTimer>

void WaitWithEvents(int Milliseconds)
{
    QEventLoop Loop;
    QTimer::singleShot(Milliseconds, &Loop, &QEventLoop::quit);
    Loop.exec();
}
