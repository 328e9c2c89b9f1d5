/*
 * Checks that scrambling moves each byte by an offset chosen by its place, counted from 1, and
 * that unscrambling restores the text. The samples cover sums that wrap past 255, characters
 * outside Latin-1 and control codes.
 */
#include "kit/tvCodePage.h"
#include "kit/tvScrambler.h"

#include <gtest/gtest.h>

TEST(Scrambler, EmptyTextStaysEmpty)
{
    EXPECT_TRUE(ScrambleText(QString()).isEmpty());
    EXPECT_TRUE(UnscrambleText(QByteArray()).isEmpty());
}

TEST(Scrambler, OneCharacterMovesByTheFirstOffsetOnly)
{
    const QByteArray Scrambled = ScrambleText(QStringLiteral("A"));
    ASSERT_EQ(Scrambled.size(), 1);
    // 'A' is 65 and offsets stay below 16, so the sum is at most 80 and cannot wrap.
    EXPECT_EQ(static_cast<unsigned char>(Scrambled[0]), 'A' + ScrambleOffset(1));
    EXPECT_NE(Scrambled, QByteArray("A"));
}

TEST(Scrambler, OffsetsAreSmallAndRepeat)
{
    bool AnyNonZero = false;
    for (int i = 1; i <= 50; ++i) {
        EXPECT_GE(ScrambleOffset(i), 0);
        EXPECT_LT(ScrambleOffset(i), 16);
        AnyNonZero = AnyNonZero || ScrambleOffset(i) != 0;
    }
    // Offsets that were all zero would pass the range checks above and yet leave every text
    // readable.
    EXPECT_TRUE(AnyNonZero);
    // Equal characters at different places scramble differently.
    const QByteArray Row = ScrambleText(QStringLiteral("aaaaaaa"));
    EXPECT_NE(Row[0], Row[1]);
}

TEST(Scrambler, RoundTripsTextsKeepingTheirLength)
{
    const QString Texts[] = {
        QStringLiteral("secret"),
        QStringLiteral("Pass word 123 !\"#;"),
        QString::fromUtf16(u"\u00ff\u00fe\u00fd\u00fc\u00fb\u00fa\u00f9\u00f8"),  // wrap past 255
        QString::fromUtf16(u"\u00ff"),
        QString::fromUtf16(u"caf\u00e9 \u20ac \u0160\u017d\u0178"),                // the 0x80 block
        QString::fromUtf16(u"\u0001\u001f\u007f\u0081\u009d"),                     // control codes
    };
    for (const QString& Text : Texts) {
        const QByteArray Scrambled = ScrambleText(Text);
        // Sizes count bytes on one side and UTF-16 units on the other; they agree because each of
        // these characters takes one byte.
        EXPECT_EQ(Scrambled.size(), Text.size()) << Text.toStdString();
        EXPECT_EQ(UnscrambleText(Scrambled), Text) << Text.toStdString();
    }
}

TEST(Scrambler, EveryByteAtEveryPlaceRoundTrips)
{
    for (int Position = 1; Position <= 7; ++Position) {
        for (int Byte = 0; Byte < 256; ++Byte) {
            // The tested byte comes last, so Position selects its offset: 3 gives "xx" plus the
            // byte, moved by ScrambleOffset(3).
            QByteArray Bytes(Position, 'x');
            Bytes[Position - 1] = static_cast<char>(Byte);
            const QString Text = AnsiToText(Bytes);
            EXPECT_EQ(UnscrambleText(ScrambleText(Text)), Text) << Position << " " << Byte;
        }
    }
}
