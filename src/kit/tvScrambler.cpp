/*
 * Shifts each byte of a text's code-page form by an amount that depends only on its position, and
 * subtracts the same amount to read it back.
 */
#include "kit/tvScrambler.h"

#include "kit/tvCodePage.h"

namespace {

// Texts scrambled with one pair read back only with the same pair: never change them.
constexpr int ScrambleMultiplier = 3;
constexpr int ScrambleModulus = 7;

} // namespace

int ScrambleOffset(int Position)
{
    // Positions 1, 2, 3 give 3, 6, 2; every seventh gives 0, so its byte stays unchanged.
    return (Position * ScrambleMultiplier) % ScrambleModulus;
}

QByteArray ScrambleText(const QString& Text)
{
    QByteArray Bytes = TextToAnsi(Text);
    for (int i = 0; i < Bytes.size(); ++i) {
        const int Byte = static_cast<unsigned char>(Bytes[i]);
        Bytes[i] = static_cast<char>((Byte + ScrambleOffset(i + 1)) & 0xFF);
    }
    return Bytes;
}

QString UnscrambleText(const QByteArray& Scrambled)
{
    QByteArray Bytes = Scrambled;
    for (int i = 0; i < Bytes.size(); ++i) {
        const int Byte = static_cast<unsigned char>(Bytes[i]);
        // The mask undoes the wrap: 254 + 3 was stored as 1, and 1 - 3 = -2 becomes 254 again.
        Bytes[i] = static_cast<char>((Byte - ScrambleOffset(i + 1)) & 0xFF);
    }
    return AnsiToText(Bytes);
}
