#pragma once
// Routines of the running order.

// False, after an error dialog that points to the meeting setup's Initialise command, when the
// running order is empty.
bool CheckMeetingDataSetUp();
// Removes from the running order the race row's heats above its NumberHeats and final legs above
// its NumberFinals, moving OverallRaceNumber back as needed.
void DeleteUnNeededOverall(int RaceRow);
