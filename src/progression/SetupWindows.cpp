#include "progression/SetupWindows.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"

TSeam<TSetupWindowsRoutine> SetupWindowsRoutine;

TSetupWindowsState SetupWindowsState()
{
    const TSetupWindowsRoutine Routine = SetupWindowsRoutine.Get();
    return Routine ? Routine() : TSetupWindowsState();
}

void SetupRaceDataIfRaceRunning(bool RaceRunning)
{
    if (!RecordBoundaryCall(QStringLiteral("SetupRaceDataIfRaceRunning"), RaceRunning))
        LogText(QStringLiteral("SetupRaceDataIfRaceRunning"), BoundaryArgument(RaceRunning));
}
