
/*
 * Checks ConvertFrequencyText, which looks a text up in the frequency table of LivePreferences and
 * returns the form chosen by its second argument: 1 channel, 2 colour, 3 frequency. Text with no
 * match or no value in the wanted form comes back as given.
 */
#include "model/MeetingStateTest.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using TFrequencyConversionTest = TMeetingStateTest;

TEST_F(TFrequencyConversionTest, TextsAreFoundByNumberChannelOrColour)
{
    TPreferences& Prefs = *LivePreferences;
    // Entry 2 of the table: 29.745 MHz, channel 12.
    ASSERT_EQ(Prefs.FreqConv2.GetValue(2), QStringLiteral("12"));
    // Entry 2 gets a colour here, since the colour column is empty by default.
    Prefs.FreqConv3.SetValue(2, QStringLiteral("Red"));

    // The number is matched by value: a trailing zero, or a comma as the decimal sign, still finds
    // 29.745.
    EXPECT_EQ(ConvertFrequencyText(QStringLiteral("29.7450"), 1), QStringLiteral("12"));
    EXPECT_EQ(ConvertFrequencyText(QStringLiteral("29,745"), 2), QStringLiteral("Red"));
    EXPECT_EQ(ConvertFrequencyText(QStringLiteral("RED"), 3), QStringLiteral("29.745"));
    EXPECT_EQ(ConvertFrequencyText(QStringLiteral("12"), 3), QStringLiteral("29.745"));
    EXPECT_EQ(ConvertFrequencyText(QStringLiteral("40V"), 3), QStringLiteral("40.875"));
}

TEST_F(TFrequencyConversionTest, UnmatchedTextsAndEmptyColumnsComeBackUnchanged)
{
    EXPECT_EQ(ConvertFrequencyText(QStringLiteral("Purple"), 3), QStringLiteral("Purple"));
    EXPECT_EQ(ConvertFrequencyText(QString(), 3), QString());
    // The colour column holds nothing by default.
    EXPECT_EQ(ConvertFrequencyText(QStringLiteral("29.745"), 2), QStringLiteral("29.745"));
    // Form 4 does not exist.
    EXPECT_EQ(ConvertFrequencyText(QStringLiteral("29.745"), 4), QStringLiteral("29.745"));
    // Differs from 29.745 by 0.0011, too far to match.
    EXPECT_EQ(ConvertFrequencyText(QStringLiteral("29.7461"), 1), QStringLiteral("29.7461"));
}

TEST_F(TFrequencyConversionTest, FrequencyNumbersKeepTheirPointUnderADecimalCommaLocale)
{
    const QLocale Previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString FromColour = ConvertFrequencyText(QStringLiteral("12"), 3);
    const QString FromComma = ConvertFrequencyText(QStringLiteral("29,745"), 3);
    // The default locale is process-wide, so it is restored before the checks.
    QLocale::setDefault(Previous);
    EXPECT_EQ(FromColour, QStringLiteral("29.745"));
    EXPECT_EQ(FromComma, QStringLiteral("29.745"));
}

}  // namespace
