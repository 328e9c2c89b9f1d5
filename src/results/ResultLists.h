#pragma once
// The marks kept from the races of the meeting (track records, fastest time of the day, personal
// bests of all time and of the day) brought up to date after a race and after a result was
// corrected.

#include <cstdint>

class TResizeRunRace;

// The fastest time of the day and the track record of a race before its result is corrected;
// laps -1 when the race had none. The holders' names are PriorFtdHolder and
// PriorTrackRecordHolder, each car's result PriorLapsDone and PriorFinalTimes.
extern int32_t PriorFtdLaps;
extern int32_t PriorFtdTime;
extern int32_t PriorTrackRecordLaps;
extern int32_t PriorTrackRecordTime;

// Keeps the race's marks and every car's result as they stand, before a correction; nothing for
// the race of the race screen.
void UpdateResListsInit(TResizeRunRace& Race);

// The race's winner takes the fastest-of-day entry Entry (the one of the race's class and
// duration, a free one allowed; 0 for none) when he did more laps, or as many in less time; the
// positions must be worked out.
void UpdateFastestOfDay(const TResizeRunRace& Race, uint16_t Entry);

// Unless CheckOnly, raises the track records, the fastest time of the day and the personal bests
// from the race. With Check, for a race other than the race screen's: re-saves the corrected race
// (unless CheckOnly) and, for each list whose holder's result the correction made worse, asks
// whether to rebuild it from the meeting's race files (the race is read again after a rebuild).
// False when the corrected race could not be written and the operator dropped the correction:
// nothing is offered then, and the caller saves nothing more of it.
bool UpdateResLists(bool Check, bool CheckOnly, TResizeRunRace& Race);

// A race taken out of the results (set aside or deleted): every car's laps and final time are
// cleared and the lists checked against that, check only, so that lists it held are offered for
// a rebuild.
void CheckResListsWithoutRace(TResizeRunRace& Race);
