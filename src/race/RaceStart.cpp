#include "race/RaceStart.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"

void CheckStartRace(bool Resume, uint16_t SuperPoleCar)
{
    if (RecordBoundaryCall(QStringLiteral("CheckStartRace"), Resume, SuperPoleCar))
        return;
    LogEnter(QStringLiteral("CheckStartRace"));
    LogText(QStringLiteral("CheckStartRace"),
            QStringLiteral("resume=%1 super pole car=%2").arg(Resume).arg(SuperPoleCar));
    LogExit(QStringLiteral("CheckStartRace"));
}

void CheckCancelRace(int Reason)
{
    if (!RecordBoundaryCall(QStringLiteral("CheckCancelRace"), Reason))
        LogTextNumber(QStringLiteral("CheckCancelRace"), QStringLiteral("reason"), Reason);
}

void CheckCloseRace(int Reason)
{
    if (!RecordBoundaryCall(QStringLiteral("CheckCloseRace"), Reason))
        LogTextNumber(QStringLiteral("CheckCloseRace"), QStringLiteral("reason"), Reason);
}

void StartPracticeSession(bool OpenPractice)
{
    if (!RecordBoundaryCall(QStringLiteral("StartPracticeSession"), OpenPractice))
        LogText(QStringLiteral("StartPracticeSession"), OpenPractice ? QStringLiteral("open") : QStringLiteral("next race"));
}
