#pragma once
// Routines of the running order.

// False, after an error dialog that points to the meeting setup's Initialise command, when the
// running order is empty.
bool CheckMeetingDataSetUp();
// Removes from the running order the race row's heats above its NumberHeats and final legs above
// its NumberFinals, moving OverallRaceNumber back as needed.
void DeleteUnNeededOverall(int RaceRow);
// The position in the running order of the race after OverallRaceNumber.
int GetNextRaceNumber();
// The position of running-order entry OverallRace within its round (each final round counted
// on its own); 0 for an entry outside the running order.
int OverallToRaceNumberInRound(int OverallRace);
// The overall race number of the Position-th race of round Round; 0 when there is none.
int RaceNumberInRoundToOverall(int Position, int Round);
