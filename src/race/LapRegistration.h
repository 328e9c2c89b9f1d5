#pragma once
// Lap registration: what a car's passing, or a car number typed on the race grid, does to the
// running race, and the passings history shown beside the race grid.

#include <QChar>
#include <cstdint>

class TResizeRunRaceHistory;

// Adds the one line of Line to the race's passings and the history grid.
// LEAST FORM: filled by the lap registration (src/race)
void RunRaceHistory(const TResizeRunRaceHistory& Line);

// Registers a passing of Car (1 onwards).
// LEAST FORM: filled by the lap registration (src/race)
void RunRaceProcessKey(int Car, int Hits, int32_t Sequence, int32_t Strength, QChar Status, int32_t Transponder,
                       int32_t Time, int32_t TxNum, int32_t CarId, int32_t DecoderId);
