/*
 * Answers the meeting flow's questions about the setup windows and passes its race changes on to
 * them through the global form pointers, which may be null. A routine set in SetupWindowsRoutine
 * replaces the state query alone; the other two functions still act on the real form.
 */
#include "progression/SetupWindows.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/MeetingsScreen.h"

TSeam<TSetupWindowsRoutine> SetupWindowsRoutine;

TSetupWindowsState SetupWindowsState()
{
    const TSetupWindowsRoutine Routine = SetupWindowsRoutine.Get();
    if (Routine)
        return Routine();
    // The setup windows as they stand.
    TSetupWindowsState State;
    State.SetupMeetingsOpen = SetupMeetingsForm && SetupMeetingsForm->isVisible();
    State.DatabaseOpen = DatabaseForm && DatabaseForm->isVisible();
    // With the screen closed both selections stay 0, whatever ScreenRaceNumber and
    // ScreenDriverNumber hold.
    if (State.SetupMeetingsOpen) {
        State.SelectedRaceRow = ScreenRaceNumber;
        State.SelectedSlot = ScreenDriverNumber;
    }
    return State;
}

void SetupRaceDataIfRaceRunning(bool RaceRunning)
{
    // The recorder sees the call; the screen is set all the same.
    RecordBoundaryCall(QStringLiteral("SetupRaceDataIfRaceRunning"), RaceRunning);
    if (SetupMeetingsForm && SetupMeetingsForm->isVisible())
        SetupMeetingsForm->SetupRaceDataIfRaceRunning(RaceRunning);
}

void KeepNextRaceOnSetupScreen()
{
    if (!SetupMeetingsForm)
        return;
    KeptOverallRaceNumber = OverallRaceNumber;
    LogTextNumber(QStringLiteral("KeepNextRaceOnSetupScreen"), QStringLiteral("OverallRaceNumber="), OverallRaceNumber);
}
