#include "kit/tvUtilities.h"

namespace {

constexpr QChar Backslash = QLatin1Char('\\');

bool NeedsCode(char16_t Code)
{
    return Code < 32 || Code >= 127 || Code == u'<' || Code == u'>';
}

int DigitValue(QChar Char, int Base)
{
    const char16_t Code = Char.unicode();
    if (Code >= u'0' && Code <= u'9')
        return Code - u'0';
    if (Base == 16 && Code >= u'A' && Code <= u'F')
        return Code - u'A' + 10;
    if (Base == 16 && Code >= u'a' && Code <= u'f')
        return Code - u'a' + 10;
    return -1;
}

// Reads Count digits of Base at Position; -1 when they are not all there.
int ReadNumber(const QString& Text, qsizetype Position, int Count, int Base)
{
    if (Position + Count > Text.size())
        return -1;
    int Value = 0;
    for (int i = 0; i < Count; ++i) {
        const int Digit = DigitValue(Text[Position + i], Base);
        if (Digit < 0)
            return -1;
        Value = Value * Base + Digit;
    }
    return Value;
}

} // namespace

QString EscapeText(const QString& Text)
{
    QString Result;
    Result.reserve(Text.size() + 8);
    for (QChar Char : Text) {
        const char16_t Code = Char.unicode();
        if (Char == Backslash) {
            Result.append(Backslash).append(Backslash);
        } else if (!NeedsCode(Code)) {
            Result.append(Char);
        } else if (Code < 1000) {
            Result.append(Backslash).append(QStringLiteral("%1").arg(int(Code), 3, 10, QLatin1Char('0')));
        } else {
            Result.append(Backslash).append(QLatin1Char('u'))
                .append(QStringLiteral("%1").arg(int(Code), 4, 16, QLatin1Char('0')).toUpper());
        }
    }
    return Result;
}

QString UnescapeText(const QString& Text)
{
    QString Result;
    Result.reserve(Text.size());
    qsizetype i = 0;
    while (i < Text.size()) {
        const QChar Char = Text[i];
        if (Char != Backslash) {
            Result.append(Char);
            ++i;
            continue;
        }
        if (i + 1 == Text.size()) {
            // A backslash at the very end stands for the character of code 0.
            Result.append(QChar(0));
            ++i;
            continue;
        }
        if (Text[i + 1] == Backslash) {
            Result.append(Backslash);
            i += 2;
            continue;
        }
        if (Text[i + 1] == QLatin1Char('u')) {
            const int Code = ReadNumber(Text, i + 2, 4, 16);
            if (Code >= 0) {
                Result.append(QChar(static_cast<char16_t>(Code)));
                i += 6;
                continue;
            }
        } else {
            const int Code = ReadNumber(Text, i + 1, 3, 10);
            if (Code >= 0) {
                Result.append(QChar(static_cast<char16_t>(Code)));
                i += 4;
                continue;
            }
        }
        // Not a well-formed escape: keep the backslash as it stands.
        Result.append(Char);
        ++i;
    }
    return Result;
}
