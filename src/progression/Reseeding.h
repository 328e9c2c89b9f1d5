#pragma once
// Re-seeding the drivers of a class by their results: the counts it works with.

#include "model/MeetingStateHelpers.h"

#include <QChar>
#include <QString>
#include <cstdint>

// The drivers of race row RaceRow: its slots 1 to MaximumCarsInRace whose name is not blank.
uint16_t CountDriversInRace(int RaceRow);
class TResizeInteger;
class TResizeMatchDriverInfo;
class TResizeTempDriver;

// Empties the race rows of Match's class and writes List back into them in list order, each
// row taking up to Counts[row] drivers into the slots that have a car flag (KeepFlags: each
// driver's old slot). Rows are walked by group letter, from the last letter with Mode 'R' or
// descending groups. A Round above 0 letters the groups again afterwards. Round robin ('D'),
// Christmas-tree ('C') and the Super Pole seeding modes come with the results sort.
void PutBackDrivers(QChar Mode, int Round, bool KeepFlags, int SeedingMode, TResizeTempDriver& List,
                    TResizeMatchDriverInfo& Match, const TResizeInteger& Counts);
