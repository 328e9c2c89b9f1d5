#pragma once
// The channel text of a turn-dial radio, and the form frequency texts are shown in.

#include <QString>
#include <cstdint>

// The radio band of an entry (FreqBand1): a 2.4 GHz radio needs no frequency; fixed
// frequencies are chosen from the entry's list; any other band is a turn-dial radio.
inline constexpr int OpenRadioBand = -1;
inline constexpr int FixedFrequenciesBand = 0;
inline const QString OpenRadioFrequencyText = QStringLiteral("2.4Ghz Open");
// The text of a channel a band does not have.
inline const QString UnknownChannelText = QStringLiteral("???");

// The conversion column frequency texts are shown and stored in on the setup screen: 1
// channels, 2 colours, 3 frequencies. Set from FreqConvScreen when the screen opens.
extern uint8_t FrequencyDisplayMode;

// Text in the form of FrequencyDisplayMode, as every screen shows a frequency: the conversion
// table's text in that column; where the table has no text there for it (colours without colour
// names), its channel; a text the table does not know unchanged. So a frequency shows alike
// whether it was typed as a channel or read back from the entries file as a number.
QString DisplayedFrequencyText(const QString& Text);

// The plain text of a frequency number, always with "." so that data files move between
// machines ("29.745", "40").
QString PlainFrequencyText(double Value);

// The text of channel Position of turn-dial band Band (Band2 kept with the band), converted to
// FrequencyDisplayMode; with Count above 0 the Count-th channel instead. "???" when the band has
// no such channel or the conversion table no such row.
QString GetDriverTurnDialFrequency(int Band, int Band2, int Position, int Count);
