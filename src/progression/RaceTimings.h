#pragma once
// A race's times: its duration, the gap before the next race, the lap distance its speeds are
// worked from, the order of its timed announcements, and the time of day in parts.

#include <QChar>
#include <QString>
#include <cstdint>

// The duration in minutes of a race: RaceNumber is the overall race number, or with Round not 0
// the race's position within that round. The race's own time when set, else its class's
// default heat or final time.
int GetRaceTime(uint16_t RaceNumber, uint16_t Round);

class TResizeRunRace;

// Seconds to wait before the next race: the countdown length chosen by hand when there is one;
// else for the next race (the race after the one on the race screen while one is on) its
// PriorGap when set, else the gap of its round when it opens one, else its class's gap; when
// that comes to 0, the settings' default gap. 0 with no next race.
int GetGapBeforeNextRace();

// The lap distance of Race's class row: the next race's row for the race screen's race, else
// the row of Race's class and group; 0 when there is none.
double GetLapDistance(const TResizeRunRace& Race);

// The current time of day in parts.
void GetTimeOfDayParts(uint16_t& Hour, uint16_t& Minute, uint16_t& Second, uint16_t& Millisecond);

class TPreferences;
// Orders the race's remaining-time announcements of Settings, longest time first (equal times
// keep their order); each speech item moves with its time.
void SortRaceTimes(TPreferences& Settings);
// Orders both countdown announcement lists of Settings the same way.
void SortCountdownTimes(TPreferences& Settings);
