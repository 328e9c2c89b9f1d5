#pragma once
// Re-seeding the drivers of a class by their results: the counts it works with.

#include <QChar>
#include <QString>
#include <cstdint>

// The drivers of race row RaceRow: its slots 1 to MaximumCarsInRace whose name is not blank.
uint16_t CountDriversInRace(int RaceRow);
// How many race rows of class ClassName have a group letter before Group (both upper-cased):
// 0 for the top group.
uint8_t GetHigherRaces(const QString& ClassName, QChar Group);
