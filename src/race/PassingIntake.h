#pragma once
// The race screen's intake of decoder messages: each tick takes every record waiting in the
// passing ring through the race's own read index (lap times are the decoder's passing times, so
// a burst worked off in one tick times every lap as it was run), finds the car each belongs to
// and hands a car passing on to the lap registration. Clock, bad-data and echo records become history lines;
// transponders of no car of a race go to the missed list with every passing time; in practice
// an unknown transponder becomes a new car. Main thread, inside the race tick.

#include <QString>

// The class of a practice car that no entry or database record names.
inline const QString PracticeClassNotFound = QStringLiteral("Class not Found");

// Takes and works off the next record of the ring; false when none was waiting.
bool RunRaceCheckTransponder();
// Takes every record waiting in the ring, until the race closes.
void RunRaceTakeWaitingPassings();

// How a transponder text is spoken when it names a new practice car: a blank before every
// character from the third on, "-" said as "car id".
QString SpacedTransponderPhonetic(const QString& Text);
