#pragma once
// The crash-state file: what a restart after a crash needs to know of the run it follows.

// Records whether a meeting is loaded (MeetingDataLoaded) and whether a practice or a race runs.
void WriteCrashState();
