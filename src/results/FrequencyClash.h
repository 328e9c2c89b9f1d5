#pragma once
// The radio frequency clash check.

#include <cstdint>

class TResizeInteger;

// The last clash check of the next race found no clash (also while frequencies are not used).
extern bool NextRaceClashFree;

// Checks for radio frequency clashes: Start 0 every race row, a race row that row (its clashing
// slots flagged in Flags), a negative Start the cars of the race screen. 0 when there is no
// clash, else race row * 65536 + slot of the last clash. Until the check is filled in it finds
// none.
// LEAST FORM: filled by the results (src/results)
int32_t CheckIfClash(int Start, TResizeInteger* Flags);
