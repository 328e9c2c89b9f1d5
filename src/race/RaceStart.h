#pragma once
// Turning the next race of the running order into a running race or practice session.

#include <QChar>
#include <cstdint>

// Checks that the next race (OverallRaceNumber) can start and starts it; Resume for a race
// resumed after a crash restart. Least form until the race screen is in place: it logs the
// request and starts nothing.
void CheckStartRace(bool Resume, uint16_t SuperPoleCar);
// Confirms and stops a running race or practice for a restart (least form: logs).
void CheckCancelRace(int Reason);
// Closes the race screen; reason 2 forces the finish (least form: logs).
void CheckCloseRace(int Reason);
// Starts an open practice session (true) or the practice of the next race (least form: logs).
void StartPracticeSession(bool OpenPractice);
