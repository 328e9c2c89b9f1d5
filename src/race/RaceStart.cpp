#include "race/RaceStart.h"

#include "kit/tvLog.h"

void CheckStartRace(bool Resume, uint16_t SuperPoleCar)
{
    LogEnter(QStringLiteral("CheckStartRace"));
    LogText(QStringLiteral("CheckStartRace"),
            QStringLiteral("resume=%1 super pole car=%2").arg(Resume).arg(SuperPoleCar));
    LogExit(QStringLiteral("CheckStartRace"));
}

void CheckCancelRace(int Reason) { LogTextNumber(QStringLiteral("CheckCancelRace"), QStringLiteral("reason"), Reason); }

void CheckCloseRace(int Reason) { LogTextNumber(QStringLiteral("CheckCloseRace"), QStringLiteral("reason"), Reason); }

void StartPracticeSession(bool OpenPractice)
{
    LogText(QStringLiteral("StartPracticeSession"), OpenPractice ? QStringLiteral("open") : QStringLiteral("next race"));
}
