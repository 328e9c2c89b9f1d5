#pragma once
// Lap statistics of one race (the race screen's or one read back): each car's lap list, its
// average lap and the averages of its fastest 5 and 10 laps, the mark of a suspect lap or a
// jumped rolling start, and three consistency figures.

#include <memory>

class TResizeLongint;
class TResizeRunRace;

// The lap times of Car in milliseconds, entry n (above the race's first lap) the n-th lap; with
// Element above 0 those of that team driver, each lap counted from the car's latest crossing
// before it.
std::unique_ptr<TResizeLongint> GetLapTimes(TResizeRunRace& Race, int Car, int Element);

// Fills AvgeLap, AvgeLap5, AvgeLap10 and CleanResult of every car of Race.
void GetAverageAndSuspectLaps(TResizeRunRace* Race);

// GetAverageAndSuspectLaps, then each car's Consistency0 (the standard deviation of its laps),
// Consistency1 (without its slowest lap) and Consistency2 (without its two slowest).
void CalcConsistency(TResizeRunRace* Race);
