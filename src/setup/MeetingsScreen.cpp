#include "setup/MeetingsScreen.h"

#include "kit/tvLog.h"

int SetupPageIndex = SetupRaceDataPage;
int MeetingsScreenOpenings = 0;

bool ShowMeetingsScreen(bool /*DriverOnly*/, bool /*SortPreview*/)
{
    LogEnter(QStringLiteral("ShowMeetingsScreen"));
    ++MeetingsScreenOpenings;
    return false;
}
