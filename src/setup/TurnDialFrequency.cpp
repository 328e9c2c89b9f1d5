/*
 * Turns a band and a channel position of a turn-dial radio into the text to show, in the form
 * chosen by FrequencyDisplayMode. The band's row says which channels exist, the conversion table
 * gives the frequency number, and the shared display conversion makes the final text from it.
 */
#include "setup/TurnDialFrequency.h"

#include "kit/tvLog.h"
#include "model/GlobalData.h"

#include <algorithm>

uint8_t FrequencyDisplayMode = 3;

QString PlainFrequencyText(double Value) { return QString::number(Value, 'g', 12); }

QString DisplayedFrequencyText(const QString& Text)
{
    constexpr int ChannelColumn = 1;
    constexpr int ColourColumn = 2;
    // By way of the channel: a colour the table does not name leaves the channel standing.
    if (FrequencyDisplayMode == ColourColumn)
        return ConvertFrequencyText(ConvertFrequencyText(Text, ChannelColumn), ColourColumn);
    return ConvertFrequencyText(Text, FrequencyDisplayMode);
}

QString GetDriverTurnDialFrequency(int Band, int Band2, int Position, int Count)
{
    LogText(QStringLiteral("GetDriverTurnDialFrequency, "), QString::number(Band) + QStringLiteral(",") +
                                                             QString::number(Band2) + QStringLiteral(",") +
                                                             QString::number(Position));
    const TResizeIntegerX2& BandData = LivePreferences->FreqTurnDialBandData;
    // A position of 0 is the first channel.
    const int Target = Count > 0 ? Count : std::max(Position, 1);
    const int RowLength = Band >= 1 && Band <= BandData.GetLength2() ? BandData.GetLength(Band) : 0;
    int Found = 0;
    for (int i = 1; i <= RowLength; ++i) {
        // The cell's value serves only as a flag: a 0 is a channel the band lacks and is not
        // counted. With a row of 0, 1, 0, 1 and a Target of 2 the match is i = 4, and that i is
        // then the row looked up in FreqConv1.
        if (BandData.GetValue(Band, i) == 0 || ++Found < Target)
            continue;
        if (i > LivePreferences->FreqConv1.GetLength())
            return UnknownChannelText;
        return DisplayedFrequencyText(PlainFrequencyText(LivePreferences->FreqConv1.GetValue(i)));
    }
    return UnknownChannelText;
}
