#include "shell/EndOfMeeting.h"

#include "kit/tvLog.h"
#include "model/GlobalData.h"

void ProcessEndOfMeeting()
{
    LogEnter(QStringLiteral("ProcessEndOfMeeting"));
    MeetingEndProcessed = true;
}

void LogFilesFTPOnWorkBegin(qint64 ExpectedBytes) { LogNumber(QStringLiteral("LogFilesFTPOnWorkBegin"), quint64(ExpectedBytes)); }

void LogFilesFTPOnWork(qint64 BytesSoFar) { LogNumber(QStringLiteral("LogFilesFTPOnWork"), quint64(BytesSoFar)); }

void UpdateCheckFTPOnWorkBegin(qint64 ExpectedBytes) { LogNumber(QStringLiteral("UpdateCheckFTPOnWorkBegin"), quint64(ExpectedBytes)); }

void UpdateCheckFTPOnWork(qint64 BytesSoFar) { LogNumber(QStringLiteral("UpdateCheckFTPOnWork"), quint64(BytesSoFar)); }
