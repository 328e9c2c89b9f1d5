#include "progression/SetupWindows.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "setup/MeetingsScreen.h"

TSeam<TSetupWindowsRoutine> SetupWindowsRoutine;

TSetupWindowsState SetupWindowsState()
{
    const TSetupWindowsRoutine Routine = SetupWindowsRoutine.Get();
    if (Routine)
        return Routine();
    // The meeting setup screen as it stands; the driver database has no window yet.
    TSetupWindowsState State;
    State.SetupMeetingsOpen = SetupMeetingsForm && SetupMeetingsForm->isVisible();
    if (State.SetupMeetingsOpen) {
        State.SelectedRaceRow = ScreenRaceNumber;
        State.SelectedSlot = ScreenDriverNumber;
    }
    return State;
}

void SetupRaceDataIfRaceRunning(bool RaceRunning)
{
    if (!RecordBoundaryCall(QStringLiteral("SetupRaceDataIfRaceRunning"), RaceRunning))
        LogText(QStringLiteral("SetupRaceDataIfRaceRunning"), BoundaryArgument(RaceRunning));
}
