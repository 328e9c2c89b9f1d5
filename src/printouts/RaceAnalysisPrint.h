#pragma once
// The printed lap-by-lap analysis of one run race.

#include "printouts/RaceResultsPrint.h"

struct TPrintRaceInfo;

// Positions and lap times per lap, a block of cars at a time; optionally preceded by the result
// sheet and followed by the recorded passings. The order of the cars follows the live
// settings' PrintRaceInfo.LapTimesInOrder, not Options'.
void PrintAnalysis(TResizeRunRace& Race, const TPrintRaceInfo& Options, QStringList* List, TReportMode Mode);

// The printout the settings ask for once a race is done (PrintRaceInfo: the results, or the
// analysis with its options), as the results window of the race just run closes or, held back, as
// the next race starts. It is the program's own doing whatever click or key closed the window or
// started the race: a preview of it opens as every window the program opens by itself does (in
// front, the keys left with the window worked in, clear of the main window's commands). A slave of
// the master/slave link leaves the printing to its master. True when something was printed.
bool PrintRaceAsTheSettingsAsk(TResizeRunRace& Race);
