#pragma once
// A class's standing over several races: the qualifying order over heats ('H'), the result of a
// final run in legs ('L') and the overall result over rounds ('R'). Each round is scored (points
// or distance), each driver's rounds sorted best first, the worst dropped, the rest added up and
// the drivers ranked with the tie-break the operator chose.

#include <QChar>
#include <cstdint>

class TResizeMatchDriverInfo;
class TResizeTempDriver;

// Gathers (unless Kind is 2), scores and ranks Race's class by Source for the sort of Round
// (NumberOfHeatRounds + 1 for an overall result) into RacePosition[slot, 1] of List's drivers.
// IncludeAll: heats with QualIncludeAll; legs with the heats. Kind: 0 gather and combine, 1 gather
// only (false), 2 use List as given and score only the current round. PointScore: a driver point
// score whose disqualified drivers are skipped (0 none). False when no ranking was made; after
// too few rounds to count both lists are emptied. The drivers its rankings leave tied with a total
// above 0 are told once, unless Quiet: one message 38 naming each group of drivers tied together.
bool GetCombinedResult(uint16_t Round, QChar Source, uint16_t Race, bool IncludeAll, TResizeMatchDriverInfo& Match,
                       TResizeTempDriver& List, uint16_t Kind, bool Quiet, int PointScore, bool ExcludeSuperPole);

// Ranks the slots by AggnTotLaps then AggnTotTime (Method 'D') or by AggnTotPts; a driver is
// placed only when his total is above Minimum; Excluded the rounds the sort leaves out. Called on
// its own, it tells its ties as a combined result does; within one, that result tells them.
void GetCombinedPositions(QChar Source, QChar Method, int Minimum, int PointScore, int Excluded, bool Quiet,
                          TResizeTempDriver& List, TResizeMatchDriverInfo& Match);

// Sorts each named driver's round columns best first: 'A' every column, 'D', 'H', 'I', 'Q', 'R'
// the class's heat rounds, any other letter the final legs. By distance with ByDistance, always
// for 'A', 'D' and 'I', for 'H', 'L', 'R' when their combine method is distance; else by points.
void SortRndLegs(QChar Source, TResizeMatchDriverInfo& Match, TResizeTempDriver& List, bool ByDistance);

// Rounds dropped from Race's combined result: 'H' and 'R' by the row's count or percentage of
// Rounds, 'L' its dropped legs, any other kind none.
uint16_t GetNumberOfDropped(QChar Kind, int Rounds, uint16_t Race);
