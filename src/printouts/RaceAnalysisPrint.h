#pragma once
// The printed lap-by-lap analysis of one run race.

#include "printouts/RaceResultsPrint.h"

struct TPrintRaceInfo;

// Positions and lap times per lap, a block of cars at a time; optionally preceded by the result
// sheet and followed by the recorded passings. The order of the cars follows the live
// settings' PrintRaceInfo.LapTimesInOrder, not Options'.
void PrintAnalysis(TResizeRunRace& Race, const TPrintRaceInfo& Options, QStringList* List, TReportMode Mode);
