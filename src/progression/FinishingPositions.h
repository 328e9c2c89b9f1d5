#pragma once
// The order of the cars of one race: finishing positions, the order at one lap column and
// whether the start crossing counts as a lap.

#include <cstdint>

class TResizeRunRace;
class TResizeString;

// Writes RacePosition and RacePosition2 of every car slot of Race (1 = first). RacePosition2 is
// the place among cars of this race's class, or, for a car counted in another class whose
// position is above Threshold, its place among all such cars. Unplaced slots get -(k+1),
// -(k+2) ... in slot order after the k placed ones; their RacePosition2 stays -1.
// For the race screen's race while practice runs, PracticeClasses (entry PracticeCar, or each
// car's own entry when 0) or ByAverageLap choose the ranking instead of laps and time.
// Called on every passing and tick: when the values it ranks and the positions the cars hold are
// those of its last ranking on this thread, it leaves them as they are instead of ranking again.
void GetPos(int Threshold, bool AddManualLaps, bool UseEstimates, TResizeRunRace* Race,
            const TResizeString* PracticeClasses = nullptr, uint16_t PracticeCar = 0,
            bool ByAverageLap = false);

// Writes Position1: the order of the cars with laps by their time at lap column Column;
// unplaced slots get -(k+1), -(k+2) ... in slot order.
void GetPos1(int Column, TResizeRunRace* Race);

// Whether the first crossing of the line is lap 0 or lap 1 for Race, or for the next race of
// the meeting when Race is null: a heat started by fastest laps, Super Pole or its variant
// always counts it as 0; otherwise the class's own setting.
uint16_t GetFirstLap(TResizeRunRace* Race = nullptr);
