#include "shell/EndOfMeeting.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"

void ProcessEndOfMeeting()
{
    MeetingEndProcessed = true;
    if (!RecordBoundaryCall(QStringLiteral("ProcessEndOfMeeting")))
        LogEnter(QStringLiteral("ProcessEndOfMeeting"));
}
