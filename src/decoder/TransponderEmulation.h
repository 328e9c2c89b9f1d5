#pragma once
// The transponder emulation window, which plays passings of the current race's cars.

#include <cstdint>

// Refreshes the window, when it is open, for overall race RaceNumber (0: the next race).
// LEAST FORM: filled by the decoder link (src/decoder)
void UpdateTransponderEmulation(uint16_t RaceNumber);
// Starts the emulated cars' lap clocks again from now (a new Super Pole session).
// LEAST FORM: filled by the decoder link (src/decoder)
void ResetTransponderEmulationClock();
