#pragma once
// The grid listings: one table per race with who lines up where, the drivers' identifiers, club,
// details, transponder, radio frequencies, best result so far and other class, after a check
// for radio frequency clashes that the operator may correct, stop at or print through.

class TPrintSystem;

// The grid listing of race row RaceRow in Round, written into Job. FrequencyText false prints
// frequencies still to be allocated as "TBA"; NoClashCheck leaves the clash check out. False
// only when the operator stopped the printing of grids: Job has then been aborted and the caller
// prints no further grids.
bool PrintGrid(int RaceRow, int Round, TPrintSystem& Job, bool FrequencyText, bool NoClashCheck);

// The menu command: asks which races' grids to list and prints them into one job.
void PrintGrids();
