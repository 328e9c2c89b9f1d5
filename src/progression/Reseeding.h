#pragma once
// Re-seeding the drivers of a class by their results: the counts it works with.

#include "model/MeetingStateHelpers.h"

#include <QChar>
#include <QString>
#include <cstdint>

// The drivers of race row RaceRow: its slots 1 to MaximumCarsInRace whose name is not blank.
uint16_t CountDriversInRace(int RaceRow);
