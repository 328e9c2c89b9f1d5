#pragma once
// Helpers that much of the meeting flow shares: race durations, gaps, texts and values.

#include <cstdint>

// The duration in minutes of a race: RaceNumber is the overall race number, or with Round not 0
// the race's position within that round. The race's own time when set, else its class's
// default heat or final time.
int GetRaceTime(uint16_t RaceNumber, uint16_t Round);
