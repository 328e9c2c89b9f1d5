/*
 * Converts text to and from the Windows-1252 bytes of the data files, with one table serving both
 * directions. Reading gives one character for each byte, and writing that text back gives the same
 * bytes. Writing turns a character without a byte into "?", so the marking routines test the text
 * first and keep such a value in escaped form.
 */
#include "kit/tvCodePage.h"

#include "kit/tvUtilities.h"

#include <QStringDecoder>

namespace {

// 0x80 to 0x9F of Windows-1252; 0 marks the five bytes the code page leaves undefined, which
// read as the control character of the same number (as the platform's conversion does).
constexpr char16_t HighBlock[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr char NoAnsiByte = '?';

// A zero entry matches only its own number: 0x81 finds entry 1 and stays 0x81, while 0x20AC finds
// entry 0 and gives 0x80. A character stored as a surrogate pair comes in as two codes and gives
// two "?".
char UnicodeToAnsi(char16_t Code)
{
    if (Code < 0x80 || (Code >= 0xA0 && Code <= 0xFF))
        return static_cast<char>(Code);
    for (int i = 0; i < 32; ++i) {
        if (HighBlock[i] == Code || (HighBlock[i] == 0 && Code == 0x80 + i))
            return static_cast<char>(0x80 + i);
    }
    return NoAnsiByte;
}

} // namespace

char CharToAnsi(QChar Char) { return UnicodeToAnsi(Char.unicode()); }

QString AnsiToText(const QByteArray& Bytes)
{
    QString Result;
    Result.reserve(Bytes.size());
    for (char Byte : Bytes) {
        // Plain char may be signed, and a byte from 0x80 up would then be negative and miss the
        // table.
        const auto Code = static_cast<unsigned char>(Byte);
        if (Code >= 0x80 && Code <= 0x9F && HighBlock[Code - 0x80] != 0)
            Result.append(QChar(HighBlock[Code - 0x80]));
        else
            Result.append(QChar(static_cast<char16_t>(Code)));
    }
    return Result;
}

QByteArray TextToAnsi(const QString& Text)
{
    QByteArray Result;
    Result.reserve(Text.size());
    for (QChar Char : Text)
        Result.append(UnicodeToAnsi(Char.unicode()));
    return Result;
}

QString Utf8OrAnsiToText(const QByteArray& Bytes)
{
    // Stateless makes a sequence cut off at the end count as an error.
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString Result = Decoder.decode(Bytes);
    return Decoder.hasError() ? AnsiToText(Bytes) : Result;
}

bool FitsCodePage(const QString& Text)
{
    for (QChar Char : Text) {
        // A real "?" is passed over, as its byte equals the failure value.
        if (Char != QLatin1Char(NoAnsiByte) && UnicodeToAnsi(Char.unicode()) == NoAnsiByte)
            return false;
    }
    return true;
}

QString MarkedText(const QString& Text) { return EscapeMark + EscapeText(Text); }

QString CodePageSafeText(const QString& Text)
{
    // Text that begins with the mark is escaped even when it fits, or UnmarkedText would unescape
    // it.
    return Text.startsWith(EscapeMark) || !FitsCodePage(Text) ? MarkedText(Text) : Text;
}

QString UnmarkedText(const QString& Value)
{
    return Value.startsWith(EscapeMark) ? UnescapeText(Value.mid(1)) : Value;
}
