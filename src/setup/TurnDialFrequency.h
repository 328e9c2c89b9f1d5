#pragma once
// The channel text of a turn-dial radio.

#include <QString>

// The radio band of an entry (FreqBand1): a 2.4 GHz radio needs no frequency; fixed
// frequencies are chosen from the entry's list; any other band is a turn-dial radio.
inline constexpr int OpenRadioBand = -1;
inline constexpr int FixedFrequenciesBand = 0;
inline const QString OpenRadioFrequencyText = QStringLiteral("2.4Ghz Open");

// The text of channel Position of turn-dial band Band (Band2 kept with the band), converted for
// display.
// LEAST FORM: filled by meeting setup's frequencies (src/setup)
QString GetDriverTurnDialFrequency(int Band, int Band2, int Position, int Column);
