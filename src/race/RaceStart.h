#pragma once
// Turning the next race of the running order into a running race or practice session.

#include <QChar>
#include <cstdint>

// Fills the header of CurrentRunRace from the race rows and the running order (growing its
// Drivers for an enduro race), shows the race screen and sets the race running state. Kind: 'R'
// race, 'T' race resumed after a crash restart, 'C' controlled practice, 'P' open practice;
// SuperPoleStart: the car of a chosen Super Pole start, else 0.
void RunRaceStart(QChar Kind, uint16_t SuperPoleStart);
