#pragma once
// The radio frequency clash check, which guards the start of every race.

#include <cstdint>

class TResizeBoolean;

// The last clash check of every race found no clash in the next race to run (also while
// frequencies are not used).
extern bool NextRaceClashFree;

// Checks for radio frequency clashes: Start 0 every race row, a race row that row (its clashing
// slots marked in Marks, which is cleared first), a negative Start the cars of the race screen.
// 0 when there is no clash, else the earlier slot of the last clashing pair, for race rows as
// race row * 65536 + slot.
int32_t CheckIfClash(int Start, TResizeBoolean* Marks);
