#pragma once
// Turning the next race of the running order into a running race or practice session.

#include <QChar>
#include <cstdint>

// Checks that the next race (OverallRaceNumber) can start and starts it; Resume for a race
// resumed after a crash restart.
// LEAST FORM: filled by the race screen (src/race)
void CheckStartRace(bool Resume, uint16_t SuperPoleCar);
// Confirms and stops a running race or practice for a restart.
// LEAST FORM: filled by the race screen (src/race)
void CheckCancelRace(int Reason);
// Closes the race screen; reason 2 forces the finish.
// LEAST FORM: filled by the race screen (src/race)
void CheckCloseRace(int Reason);
// Starts an open practice session (true) or the practice of the next race.
// LEAST FORM: filled by the race screen (src/race)
void StartPracticeSession(bool OpenPractice);
