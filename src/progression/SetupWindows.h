#pragma once
// What the meeting flow asks of the setup windows (the meeting setup screen and the driver
// database window): whether they are open and what is selected on the setup screen. The
// answer is read from the open setup screen, unless a test sets the routine here.

#include "kit/tvSeam.h"

#include <cstdint>
#include <functional>

struct TSetupWindowsState {
    bool SetupMeetingsOpen = false;
    bool DatabaseOpen = false;
    // The race row and driver slot selected on the meeting setup screen; 0 = none.
    uint16_t SelectedRaceRow = 0;
    uint16_t SelectedSlot = 0;
};

using TSetupWindowsRoutine = std::function<TSetupWindowsState()>;
extern TSeam<TSetupWindowsRoutine> SetupWindowsRoutine;

TSetupWindowsState SetupWindowsState();

// Puts the open meeting setup screen into its restricted state while a race runs (true), or
// takes it out of it (false).
void SetupRaceDataIfRaceRunning(bool RaceRunning);

// The meeting moved on to the race at OverallRaceNumber after a race ended: the open meeting
// setup screen keeps that race as the next race, the one its Cancel puts back, since the race
// that was next when it opened has been run.
void KeepNextRaceOnSetupScreen();
