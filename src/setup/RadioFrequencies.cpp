/*
 * Looks a frequency, channel or colour up in the three parallel lists of LivePreferences and gives
 * back another column of the same row. The lists are walked from 1 and the first row that any of
 * them matches decides; the text itself comes back when nothing matches or LivePreferences is not
 * set.
 */
#include "setup/RadioFrequencies.h"

#include "kit/tvCommon.h"
#include "kit/tvExceptions.h"
#include "model/Preferences.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// Conversion positions are counted in 8 bits.
constexpr int MaximumConversionEntries = 255;
// Two frequencies this close are the same entry of the table.
constexpr double SameFrequency = 0.001;

// Gives -1 for text that is no number, so a channel or colour name matches no table number from 0
// up and is left to the text comparisons.
double TextToFrequency(const QString& Text)
{
    try {
        return ParseDecimal(Text.trimmed());
    } catch (const EConvertError&) {
        return -1.0;
    }
}

// The table's number with 3 decimals after rounding to 6 significant digits, in the user's
// number format.
QString FrequencyNumberText(double Value)
{
    // 2400.126 becomes 2400.13 here and so shows as 2400.130, apart from the locale's separators.
    const double Rounded = QString::number(Value, 'g', 6).toDouble();
    return QLocale().toString(Rounded, 'f', 3);
}

}  // namespace

QString ConvertFrequencyText(const QString& Text, int Column)
{
    if (Text.isEmpty() || !LivePreferences)
        return Text;
    const TResizeDouble& Numbers = LivePreferences->FreqConv1;
    const TResizeString& Channels = LivePreferences->FreqConv2;
    const TResizeString& Colours = LivePreferences->FreqConv3;

    const double Value = TextToFrequency(Text);
    const QString Key = Text.toUpper();
    const int Last = std::min(MaximumConversionEntries,
                              std::max({Numbers.GetLength(), Channels.GetRealLength(), Colours.GetRealLength()}));
    for (int i = 1; i <= Last; ++i) {
        const bool Matches =
            (i <= Numbers.GetLength() && std::fabs(Value - Numbers.GetValue(i)) < SameFrequency) ||
            (!Channels.GetValue(i).isEmpty() && Channels.GetValue(i).toUpper() == Key) ||
            (!Colours.GetValue(i).isEmpty() && Colours.GetValue(i).toUpper() == Key);
        if (!Matches)
            continue;
        // No later row is tried once one matches: where its wanted cell is blank, or its number 0,
        // the text comes back.
        switch (Column) {
        case 1:
            return Channels.GetValue(i).trimmed().isEmpty() ? Text : Channels.GetValue(i);
        case 2:
            return Colours.GetValue(i).trimmed().isEmpty() ? Text : Colours.GetValue(i);
        case 3:
            return (i > Numbers.GetLength() || Numbers.GetValue(i) == 0.0) ? Text
                                                                            : FrequencyNumberText(Numbers.GetValue(i));
        default:
            return Text;
        }
    }
    return Text;
}
