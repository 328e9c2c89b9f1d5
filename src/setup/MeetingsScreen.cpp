#include "setup/MeetingsScreen.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"

int SetupPageIndex = SetupRaceDataPage;
bool ShowMeetingsScreen(bool DriverOnly, bool SortPreview)
{
    if (!RecordBoundaryCall(QStringLiteral("ShowMeetingsScreen"), DriverOnly, SortPreview, SetupPageIndex))
        LogEnter(QStringLiteral("ShowMeetingsScreen"));
    return false;
}
