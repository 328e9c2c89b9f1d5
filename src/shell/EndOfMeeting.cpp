#include "shell/EndOfMeeting.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"

namespace {

// The progress windows do not exist yet: their progress only goes to the log.
void ShowProgress(const QString& Name, qint64 Bytes)
{
    if (!RecordBoundaryCall(Name, Bytes))
        LogNumber(Name, quint64(Bytes));
}

} // namespace

void ProcessEndOfMeeting()
{
    MeetingEndProcessed = true;
    if (!RecordBoundaryCall(QStringLiteral("ProcessEndOfMeeting")))
        LogEnter(QStringLiteral("ProcessEndOfMeeting"));
}

void LogFilesFTPOnWorkBegin(qint64 ExpectedBytes) { ShowProgress(QStringLiteral("LogFilesFTPOnWorkBegin"), ExpectedBytes); }

void LogFilesFTPOnWork(qint64 BytesSoFar) { ShowProgress(QStringLiteral("LogFilesFTPOnWork"), BytesSoFar); }

void UpdateCheckFTPOnWorkBegin(qint64 ExpectedBytes) { ShowProgress(QStringLiteral("UpdateCheckFTPOnWorkBegin"), ExpectedBytes); }

void UpdateCheckFTPOnWork(qint64 BytesSoFar) { ShowProgress(QStringLiteral("UpdateCheckFTPOnWork"), BytesSoFar); }
