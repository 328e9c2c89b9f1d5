#include "setup/RaceRows.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"

void DeleteRace(int RaceRow, bool Notice)
{
    if (!RecordBoundaryCall(QStringLiteral("DeleteRace"), RaceRow, Notice))
        LogText(QStringLiteral("DeleteRace"), QString::number(RaceRow));
}

void RefreshMeetingScreen(bool Full)
{
    if (!RecordBoundaryCall(QStringLiteral("RefreshMeetingScreen"), Full))
        LogEnter(QStringLiteral("RefreshMeetingScreen"));
}
