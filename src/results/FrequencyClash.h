#pragma once
// The radio frequency clash check.

#include <cstdint>

class TResizeInteger;

// Checks for radio frequency clashes: Start 0 every race row, a race row that row (its clashing
// slots flagged in Flags), a negative Start the cars of the race screen. 0 when there is no
// clash, else race row * 65536 + slot of the last clash. Least form until the check is in
// place: logs and finds none.
int32_t CheckIfClash(int Start, TResizeInteger* Flags);
