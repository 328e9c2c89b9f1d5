#pragma once
// The channel text of a turn-dial radio.

#include <QString>

// The text of channel Position of turn-dial band Band (Band2 kept with the band), converted for
// display.
// LEAST FORM: filled by meeting setup's frequencies (src/setup)
QString GetDriverTurnDialFrequency(int Band, int Band2, int Position, int Column);
