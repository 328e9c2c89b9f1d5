#pragma once
// Opening the meeting of the current meeting folder: its entries, then what the race result
// files say about the races already run.

// LEAST FORM: filled by meeting progression (src/progression)
// Loads the meeting of SaveDirectory: the entries file (a folder without one starts a new
// meeting there, said on the status bar unless Quiet), and OverallRaceNumber on the race after
// the last one run. Quiet shows no wait box and no status text. Until the race result files are
// read back, every meeting counts as having run no race, so the next race is the first.
void LoadMeetingData(bool Quiet);
