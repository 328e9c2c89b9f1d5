#pragma once
// Each car's average lap and count of suspect laps in a run race.

class TResizeRunRace;

// Fills AvgeLap and SuspectLaps of every car of Race.
// LEAST FORM: filled by the results (src/results)
void GetAverageAndSuspectLaps(TResizeRunRace* Race);
