#include "kit/tvCommon.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvExceptions.h"

#include <atomic>
#include <cmath>
#include <memory>

TUnitLog CommonLog;

namespace {

QChar CaseConversionMode = QLatin1Char('P');
std::unique_ptr<TResizeString> ExcludedNames;
QString LayoutIniFileName;
std::atomic<bool> ConnectionTerminating{false};

bool StartsWordAfter(const QString& Text, qsizetype i)
{
    if (i == 0)
        return true;
    const QChar Before = Text[i - 1];
    if (Before == QLatin1Char(' ') || Before == QLatin1Char('-') || Before == QLatin1Char('/') ||
        Before == QLatin1Char('.'))
        return true;
    if (i >= 2) {
        const QStringView Two = QStringView(Text).mid(i - 2, 2);
        if (Two == QLatin1String("O'") || Two == QLatin1String("Mc"))
            return true;
    }
    return i >= 3 && QStringView(Text).mid(i - 3, 3) == QLatin1String("Mac");
}

// Names come from every country: a letter is judged by its own case, whatever its script, and
// converted one code point for one (a full lower-casing would turn a capital I with a dot into
// two characters). A capital already at a word's start stays as typed, so that a name that is
// right is never changed; the word rules look at the text converted so far.
QString ProperCase(const QString& Text)
{
    QString Result;
    Result.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size();) {
        char32_t Code = Text[i].unicode();
        qsizetype Units = 1;
        if (Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate()) {
            Code = QChar::surrogateToUcs4(Text[i], Text[i + 1]);
            Units = 2;
        }
        if (!StartsWordAfter(Result, Result.size()))
            Code = QChar::toLower(Code);
        else if (QChar::isLower(Code))
            Code = QChar::toTitleCase(Code);
        Result.append(QChar::fromUcs4(Code));
        i += Units;
    }
    return Result;
}

void ApplyExcludedNames(QString& Text)
{
    TResizeString& Names = ConversionExcludedNames();
    const QString Upper = Text.toUpper();
    for (int i = 1; i <= Names.GetLength(); ++i) {
        const QString Name = Names.GetValue(i);
        // An empty name has no spelling to restore; it must not stop the names after it.
        if (Name.isEmpty())
            continue;
        if (Upper.contains(Name.toUpper())) {
            Text.replace(Name, Name, Qt::CaseInsensitive);
            return;
        }
    }
}

QString NotANumberText(const QString& Text) { return QStringLiteral("'%1' is not a valid number").arg(Text); }

// A decimal integer as the data files write it: leading blanks, an optional sign, digits.
double ReadDecimalInteger(const QString& Text, const QString& Whole)
{
    qsizetype i = 0;
    while (i < Text.size() && Text[i] == QLatin1Char(' '))
        ++i;
    bool Negative = false;
    if (i < Text.size() && (Text[i] == QLatin1Char('-') || Text[i] == QLatin1Char('+'))) {
        Negative = Text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == Text.size())
        throw EConvertError(NotANumberText(Whole));
    double Value = 0;
    for (; i < Text.size(); ++i) {
        if (!Text[i].isDigit() || Text[i].unicode() > 127)
            throw EConvertError(NotANumberText(Whole));
        Value = Value * 10 + (Text[i].unicode() - u'0');
    }
    return Negative ? -Value : Value;
}

} // namespace

void SetCaseConversion(QChar Mode) { CaseConversionMode = Mode; }

QChar GetCaseConversion() { return CaseConversionMode; }

TResizeString& ConversionExcludedNames()
{
    if (!ExcludedNames)
        ExcludedNames = std::make_unique<TResizeString>(QString());
    return *ExcludedNames;
}

void ConvertCase(QString& Text)
{
    if (CaseConversionMode == QLatin1Char('L'))
        return;
    if (CaseConversionMode == QLatin1Char('U')) {
        Text = Text.toUpper();
        return;
    }
    if (Text.isEmpty())
        return;
    if (CaseConversionMode == QLatin1Char('P'))
        Text = ProperCase(Text);
    ApplyExcludedNames(Text);
}

void ConvertArrayElementCase(TResizeString& Strings, int Index)
{
    QString Text = Strings.GetValue(Index);
    ConvertCase(Text);
    Strings.SetValue(Index, Text);
}

void ConvertArrayElementCaseX2(TResizeStringX2& Strings, int Index1, int Index2)
{
    QString Text = Strings.GetValue(Index1, Index2);
    ConvertCase(Text);
    Strings.SetValue(Index1, Index2, Text);
}

double ParseDecimal(const QString& Text)
{
    qsizetype Separator = Text.indexOf(QLatin1Char('.'));
    if (Separator < 0)
        Separator = Text.indexOf(QLatin1Char(','));
    double Result = 0;
    if (Separator < 0) {
        Result = ReadDecimalInteger(Text, Text);
    } else {
        const double IntegerPart = ReadDecimalInteger(Text.left(Separator), Text);
        QString FractionText = Text.mid(Separator + 1);
        if (FractionText.isEmpty())
            FractionText = QStringLiteral("0");
        // The sign belongs before the number: "1.-5" is no number.
        if (FractionText.contains(QLatin1Char('-')) || FractionText.contains(QLatin1Char('+')))
            throw EConvertError(NotANumberText(Text));
        double Fraction = ReadDecimalInteger(FractionText, Text);
        for (qsizetype n = 0; n < FractionText.size(); ++n)
            Fraction /= 10;
        // "-0.5" has an integer part of 0, so the sign is taken from the text itself.
        if (Text.trimmed().startsWith(QLatin1Char('-')))
            Fraction = -std::fabs(Fraction);
        Result = IntegerPart + Fraction;
    }
    // Hundreds of digits overflow; no data file can hold the infinity that would give.
    if (!std::isfinite(Result))
        throw EConvertError(NotANumberText(Text));
    return Result;
}

double WritableDecimal(double Value) { return std::isfinite(Value) ? Value : 0.0; }

void BooleanToText(bool Value, QString& Text) { Text = BooleanToText(Value); }

QString BooleanToText(bool Value)
{
    return Value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString BooleanToLogText(bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); }

bool TextToBoolean(const QString& Text) { return Text == QLatin1String("TRUE"); }

void SetIniFileName(const QString& Name) { LayoutIniFileName = Name; }

void GetIniFileName(QString& Name) { Name = LayoutIniFileName; }

QString GetIniFileName() { return LayoutIniFileName; }

void SetConnectionTerminating() { ConnectionTerminating.store(true); }

bool GetConnectionTerminating() { return ConnectionTerminating.load(); }

void ClearConnectionTerminatingForTest() { ConnectionTerminating.store(false); }

void FinaliseCommon()
{
    ExcludedNames.reset();
    LayoutIniFileName.clear();
}
