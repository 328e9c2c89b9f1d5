#pragma once
// Lap registration: what a car's passing, or a car number typed on the race grid, does to the
// running race, and the passings history shown beside the race grid.

#include <QChar>
#include <cstdint>

class TResizeRunRaceHistory;

// Adds the one line of Line to the race's passings (all of them kept) and to the history grid
// (which keeps MaximumHistoryLines rows).
void RunRaceHistory(const TResizeRunRaceHistory& Line);

// Registers a passing of Car (1 onwards; negative: no car): decides its status letter, counts
// the lap, keeps the car's times and finish, refreshes the grids, speaks the calls and adds
// the history line. Status is ' ' for a decoder passing or a lap keyed with the keyboard method,
// 'k' for a lap keyed under a decoder method, 'B' for a refused one.
void RunRaceProcessKey(int Car, int Hits, int32_t Sequence, int32_t Strength, QChar Status, int32_t Transponder,
                       int32_t Time, int32_t TxNum, int32_t CarId, int32_t DecoderId);
