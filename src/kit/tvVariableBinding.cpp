/*
 * Moves values between bound program variables and the text of controls. ValueToText picks a
 * reader by the variable kind, formats the value and drops trailing blanks; TextToValue goes the
 * other way, converting and limiting the text before a matching store routine writes it. Readers
 * and stores probe the binding for each storage type they know, and a binding of another type is
 * left alone without an error. Real numbers have their own formatting and parsing, usable
 * separately. The last part finds the owner of a control through its parent widgets and keeps a
 * counter of data replacements.
 */
#include "kit/tvVariableBinding.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCommon.h"
#include "kit/tvExceptions.h"
#include "kit/tvWindowUtilities.h"

#include <QFocusEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Two digits at least, so the scientific form has a decimal separator to work on; the upper bound
// also caps the number of decimals.
constexpr int MinRealPrecision = 2;
constexpr int MaxRealPrecision = 18;

// The readers share one pattern: the plain variable is tried first, then arrays by rising number
// of dimensions, each with as many indexes as it has. An empty result means the binding holds none
// of these types, which ValueToText takes as "leave the text alone".
std::optional<bool> ReadBoolean(const TtvBinding& B)
{
    if (auto* V = B.Target<bool>())
        return *V;
    if (auto* A = B.Target<TResizeBoolean>())
        return A->GetValue(B.Index1());
    if (auto* A = B.Target<TResizeBooleanX2>())
        return A->GetValue(B.Index1(), B.Index2());
    return std::nullopt;
}

std::optional<QChar> ReadChar(const TtvBinding& B)
{
    if (auto* V = B.Target<QChar>())
        return *V;
    if (auto* A = B.Target<TResizeChar>())
        return A->GetValue(B.Index1());
    if (auto* A = B.Target<TResizeCharX2>())
        return A->GetValue(B.Index1(), B.Index2());
    return std::nullopt;
}

std::optional<int32_t> ReadInteger(const TtvBinding& B)
{
    if (auto* V = B.Target<int32_t>())
        return *V;
    if (auto* A = B.Target<TResizeInteger>())
        return A->GetValue(B.Index1());
    if (auto* A = B.Target<TResizeIntegerX2>())
        return A->GetValue(B.Index1(), B.Index2());
    if (auto* A = B.Target<TResizeIntegerX3>())
        return A->GetValue(B.Index1(), B.Index2(), B.Index3());
    return std::nullopt;
}

std::optional<int32_t> ReadLongint(const TtvBinding& B)
{
    if (auto* V = B.Target<int32_t>())
        return *V;
    if (auto* A = B.Target<TResizeLongint>())
        return A->GetValue(B.Index1());
    if (auto* A = B.Target<TResizeLongintX2>())
        return A->GetValue(B.Index1(), B.Index2());
    return std::nullopt;
}

// A Word lives in a plain uint16_t or in an Integer array.
std::optional<int32_t> ReadWord(const TtvBinding& B)
{
    // The unsigned 16-bit value is widened, so 65535 shows as 65535 and not as -1. An array
    // element is given with its full 32 bits.
    if (auto* V = B.Target<uint16_t>())
        return *V;
    if (auto* A = B.Target<TResizeInteger>())
        return A->GetValue(B.Index1());
    if (auto* A = B.Target<TResizeIntegerX2>())
        return A->GetValue(B.Index1(), B.Index2());
    return std::nullopt;
}

std::optional<QString> ReadString(const TtvBinding& B)
{
    if (auto* V = B.Target<QString>())
        return *V;
    if (auto* A = B.Target<TResizeString>())
        return A->GetValue(B.Index1());
    if (auto* A = B.Target<TResizeStringX2>())
        return A->GetValue(B.Index1(), B.Index2());
    if (auto* A = B.Target<TResizeStringX3>())
        return A->GetValue(B.Index1(), B.Index2(), B.Index3());
    return std::nullopt;
}

std::optional<double> ReadDouble(const TtvBinding& B)
{
    if (auto* V = B.Target<double>())
        return *V;
    if (auto* A = B.Target<TResizeDouble>())
        return A->GetValue(B.Index1());
    if (auto* A = B.Target<TResizeDoubleX2>())
        return A->GetValue(B.Index1(), B.Index2());
    return std::nullopt;
}

// TwoDimensions lets the caller exclude two-dimensional arrays: TextToValue passes true for a
// plain Boolean and false for a check box. With false such an array is not written at all.
void StoreBoolean(const TtvBinding& B, bool Value, bool TwoDimensions)
{
    if (auto* V = B.Target<bool>())
        *V = Value;
    else if (auto* A = B.Target<TResizeBoolean>())
        A->SetValue(B.Index1(), Value);
    else if (auto* A = B.Target<TResizeBooleanX2>(); A && TwoDimensions)
        A->SetValue(B.Index1(), B.Index2(), Value);
}

void StoreChar(const TtvBinding& B, QChar Value)
{
    if (auto* V = B.Target<QChar>())
        *V = Value;
    else if (auto* A = B.Target<TResizeChar>())
        A->SetValue(B.Index1(), Value);
    else if (auto* A = B.Target<TResizeCharX2>())
        A->SetValue(B.Index1(), B.Index2(), Value);
}

// Tries the same types in the same order as ReadInteger, so a value goes back to where it was
// read. Keep the two in step when a storage type is added; the other pairs of readers and stores
// work alike.
void StoreInteger(const TtvBinding& B, int32_t Value)
{
    if (auto* V = B.Target<int32_t>())
        *V = Value;
    else if (auto* A = B.Target<TResizeInteger>())
        A->SetValue(B.Index1(), Value);
    else if (auto* A = B.Target<TResizeIntegerX2>())
        A->SetValue(B.Index1(), B.Index2(), Value);
    else if (auto* A = B.Target<TResizeIntegerX3>())
        A->SetValue(B.Index1(), B.Index2(), B.Index3(), Value);
}

void StoreLongint(const TtvBinding& B, int32_t Value)
{
    if (auto* V = B.Target<int32_t>())
        *V = Value;
    else if (auto* A = B.Target<TResizeLongint>())
        A->SetValue(B.Index1(), Value);
    else if (auto* A = B.Target<TResizeLongintX2>())
        A->SetValue(B.Index1(), B.Index2(), Value);
}

void StoreWord(const TtvBinding& B, int32_t Value)
{
    if (auto* V = B.Target<uint16_t>())
        *V = static_cast<uint16_t>(Value);  // the low 16 bits
    else if (auto* A = B.Target<TResizeInteger>())
        A->SetValue(B.Index1(), Value);
    else if (auto* A = B.Target<TResizeIntegerX2>())
        A->SetValue(B.Index1(), B.Index2(), Value);
}

void StoreString(const TtvBinding& B, const QString& Value)
{
    if (auto* V = B.Target<QString>())
        *V = Value;
    else if (auto* A = B.Target<TResizeString>())
        A->SetValue(B.Index1(), Value);
    else if (auto* A = B.Target<TResizeStringX2>())
        A->SetValue(B.Index1(), B.Index2(), Value);
    else if (auto* A = B.Target<TResizeStringX3>())
        A->SetValue(B.Index1(), B.Index2(), B.Index3(), Value);
}

void StoreDouble(const TtvBinding& B, double Value)
{
    if (auto* V = B.Target<double>())
        *V = Value;
    else if (auto* A = B.Target<TResizeDouble>())
        A->SetValue(B.Index1(), Value);
    else if (auto* A = B.Target<TResizeDoubleX2>())
        A->SetValue(B.Index1(), B.Index2(), Value);
}

// Anything that is not a whole number within 32 bits gives 0: "12a", "2.5", an empty text and
// "3000000000" alike.
int32_t TextToInteger(const QString& Text)
{
    bool Ok = false;
    const int32_t Value = Text.toInt(&Ok, 10);
    return Ok ? Value : 0;
}

// The limits of Integer and Word values, in this order.
int32_t LimitInteger(const QString& Text, int MinValue, int MaxValue)
{
    int32_t Value = TextToInteger(Text);
    // A MaxValue of 0 means no upper limit. With MaxValue 10, the text "25" gives 10 and a beep.
    if (MaxValue > 0 && Value > MaxValue) {
        Value = MaxValue;
        SystemBeep();
    }
    // A MaxValue of -1 is a case of its own: it turns 0 and above into 0, without a beep. Other
    // negative maximums have no effect.
    if (MaxValue == -1 && Value > -1)
        Value = 0;
    // A MinValue of 0 means no lower limit, so "-3" passes. This test comes last and sees the
    // value as already changed above; if the two limits contradict each other, the minimum wins.
    if (MinValue != 0 && Value < MinValue) {
        Value = MinValue;
        SystemBeep();
    }
    return Value;
}

// Cuts characters, not digits: -1234 with FormatNumber 3 becomes "-12". A FormatNumber of 0 keeps
// the whole text.
QString CutText(const QString& Text, uint8_t FormatNumber)
{
    return FormatNumber > 0 ? Text.left(FormatNumber) : Text;
}

// Removes the space character alone; tabs and leading blanks stay.
QString RemoveTrailingBlanks(const QString& Text)
{
    qsizetype End = Text.size();
    while (End > 0 && Text[End - 1] == QLatin1Char(' '))
        --End;
    return Text.left(End);
}

// QString::number writes "." whatever the locale, so the callers do their searching and trimming
// on that form and convert as the last step.
QString WithLocaleSeparator(QString Text)
{
    return Text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// Shortest mantissa of Precision significant digits with an exponent: "1.2E2", "5E-7".
QString GeneralForm(double Value, int Precision)
{
    // For 120 and Precision 3 this is "1.20e+02". The mantissa is trimmed to "1.2", and reading
    // the exponent as a number drops its plus sign and leading zero, giving "1.2E2".
    QString Scientific = QString::number(Value, 'e', Precision - 1);
    const qsizetype ExponentAt = Scientific.indexOf(QLatin1Char('e'));
    QString Mantissa = Scientific.left(ExponentAt);
    const int Exponent = Scientific.mid(ExponentAt + 1).toInt();
    // Zeros are trimmed only behind a separator; those of a whole mantissa would carry value.
    if (Mantissa.contains(QLatin1Char('.'))) {
        while (Mantissa.endsWith(QLatin1Char('0')))
            Mantissa.chop(1);
        if (Mantissa.endsWith(QLatin1Char('.')))
            Mantissa.chop(1);
    }
    return WithLocaleSeparator(Mantissa) + QLatin1Char('E') + QString::number(Exponent);
}

} // namespace

QString FormatRealNumber(double Value, uint8_t Precision, uint8_t FormatDecimal)
{
    // Handled before any rounding, since neither a NaN nor an infinity has digits to count.
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const int Digits = std::clamp<int>(Precision, MinRealPrecision, MaxRealPrecision);
    const int Decimals = std::min<int>(FormatDecimal, MaxRealPrecision);
    // The value as it reads with Digits significant digits; digits beyond them show as zeros.
    const double Rounded = QString::number(Value, 'e', Digits - 1).toDouble();
    const double Magnitude = std::fabs(Rounded);
    // Counted on the rounded value because rounding can add a digit: 99.9 with two digits becomes
    // 100, which has three, and so goes to GeneralForm as "1E2". Values below 1 are set apart to
    // keep log10 away from zero.
    const int IntegerDigits = Magnitude < 1.0 ? 0 : static_cast<int>(std::floor(std::log10(Magnitude))) + 1;
    if (IntegerDigits > Digits)
        return GeneralForm(Value, Digits);
    // With Precision 5 and two decimals, 1234.567 is first rounded to 1234.6 and then shows as
    // "1234.60".
    QString Fixed = QString::number(Rounded, 'f', Decimals);
    // A negative value that rounds to nothing shows as a plain zero.
    if (Fixed.startsWith(QLatin1Char('-')) && !Fixed.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        Fixed.remove(0, 1);
    return WithLocaleSeparator(Fixed);
}

namespace {

// The number of the text, infinite when no double can hold it; raises EConvertError for a text
// that is no number.
double RealNumberOf(const QString& Text)
{
    const QString Trimmed = Text.trimmed();
    // The exponent is split off and read as a whole number of its own, so ParseDecimal is given
    // the mantissa alone. A text such as "5E" has no exponent digits and raises.
    const qsizetype ExponentAt = Trimmed.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    if (ExponentAt < 0)
        return ParseDecimal(Trimmed);
    bool Ok = false;
    const int Exponent = Trimmed.mid(ExponentAt + 1).toInt(&Ok, 10);
    if (!Ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid number").arg(Text));
    // "1.2E2" gives 1.2 times 100. In "9e999" the power is already infinite, and the product
    // carries that to the callers, who decide what it means.
    return ParseDecimal(Trimmed.left(ExponentAt)) * std::pow(10.0, Exponent);
}

} // namespace

double ParseRealNumber(const QString& Text)
{
    const double Value = RealNumberOf(Text);
    // Stored, an infinity ("9e999") would make every data file it reaches unreadable.
    if (!std::isfinite(Value))
        throw EConvertError(QStringLiteral("'%1' is beyond the range of numbers").arg(Text));
    return Value;
}

// Tells a number too large to store from a text that is no number: "9e999" gives true, while "abc"
// and "5" both give false. TextToValue stores 0 for the first two, so this difference can't be
// seen in its result.
bool RealNumberOutOfRange(const QString& Text)
{
    try {
        return !std::isfinite(RealNumberOf(Text));
    } catch (const EConvertError&) {
        return false;
    }
}

// Text is assigned only when a value could be read. For an unmatched binding, or a check box or
// combo box kind, the caller's text stays as it was.
void ValueToText(const TtvBinding& Binding, TtvVariableType Kind, uint8_t FormatNumber,
                 uint8_t FormatDecimal, QString& Text)
{
    std::optional<QString> Shown;
    switch (Kind) {
    case TV_BOOLEAN_VALUE:
        // True is written as "-1", the one text TextToValue takes as true for this kind.
        if (const auto Value = ReadBoolean(Binding))
            Shown = *Value ? QStringLiteral("-1") : QStringLiteral("0");
        break;
    case TV_CHARACTER:
        if (const auto Value = ReadChar(Binding))
            Shown = QString(*Value);
        break;
    case TV_INTEGER_NUMBER:
        if (const auto Value = ReadInteger(Binding))
            Shown = CutText(QString::number(*Value), FormatNumber);
        break;
    case TV_LONGINT_NUMBER:
        if (const auto Value = ReadLongint(Binding))
            Shown = CutText(QString::number(*Value), FormatNumber);
        break;
    case TV_WORD_NUMBER:
        // Array elements show their value too: an empty text would be stored back as 0.
        if (const auto Value = ReadWord(Binding))
            Shown = CutText(QString::number(*Value), FormatNumber);
        break;
    case TV_LONG_STRING:
        if (const auto Value = ReadString(Binding))
            Shown = CutText(*Value, FormatNumber);
        break;
    case TV_REAL_NUMBER:
        if (const auto Value = ReadDouble(Binding))
            Shown = FormatRealNumber(*Value, FormatNumber, FormatDecimal);
        break;
    default:
        break;
    }
    // A blank character ends up as an empty text here; TextToValue turns an empty text back into a
    // blank, so the round trip holds.
    if (Shown)
        Text = RemoveTrailingBlanks(*Shown);
}

// Starts from an empty text, so a value that can't be read and an empty one look the same to the
// caller.
QString ValueToText(const TtvBinding& Binding, TtvVariableType Kind, uint8_t FormatNumber,
                    uint8_t FormatDecimal)
{
    QString Text;
    ValueToText(Binding, Kind, FormatNumber, FormatDecimal, Text);
    return Text;
}

void TextToValue(const QString& Text, const TtvBinding& Binding, TtvVariableType Kind,
                 uint8_t /*FormatNumber*/, uint8_t /*FormatDecimal*/, bool UseCaseConversion,
                 int MinValue, int MaxValue)
{
    if (!Binding.IsBound())
        return;
    switch (Kind) {
    case TV_BOOLEAN_VALUE:
        // Anything but "-1" is false here, whereas a check box below takes anything but "0" as
        // true, even an empty text.
        StoreBoolean(Binding, Text == QLatin1String("-1"), true);
        break;
    case TV_CHARACTER: {
        QString Value = Text.isEmpty() ? QStringLiteral(" ") : Text;
        if (UseCaseConversion)
            ConvertCase(Value);
        // Tested again, because only a text with at least one character may be indexed after the
        // case conversion.
        StoreChar(Binding, Value.isEmpty() ? QChar(u' ') : Value[0]);
        break;
    }
    case TV_CHECKBOX_BOOLEAN:
        StoreBoolean(Binding, Text != QLatin1String("0"), false);
        break;
    case TV_COMBOBOX_CHAR:
    case TV_COMBOBOX_CHAR_INDEX:
        // The combo box kinds write to plain variables only; a binding to an array element is
        // ignored.
        if (auto* V = Binding.Target<QChar>())
            *V = Text.isEmpty() ? QChar(u' ') : Text[0];
        break;
    case TV_COMBOBOX_NUMBER:
    case TV_COMBOBOX_NUMBER_ZERO:
        if (auto* V = Binding.Target<int32_t>())
            *V = TextToInteger(Text);
        break;
    case TV_COMBOBOX_STRING:
        if (auto* V = Binding.Target<QString>())
            *V = Text;
        break;
    case TV_INTEGER_NUMBER:
        StoreInteger(Binding, LimitInteger(Text, MinValue, MaxValue));
        break;
    case TV_WORD_NUMBER:
        StoreWord(Binding, LimitInteger(Text, MinValue, MaxValue));
        break;
    case TV_LONGINT_NUMBER:
        // MinValue and MaxValue are not applied to this kind.
        StoreLongint(Binding, TextToInteger(Text));
        break;
    case TV_LONG_STRING: {
        QString Value = Text;
        if (UseCaseConversion)
            ConvertCase(Value);
        StoreString(Binding, Value);
        break;
    }
    case TV_REAL_NUMBER: {
        // "." and "," both read as the decimal separator, whatever the locale: a locale-bound
        // parse would turn "2.5" into 0 on a decimal-comma machine.
        double Value = 0.0;
        try {
            // An empty field means 0 and is settled without raising an exception.
            Value = Text.trimmed().isEmpty() ? 0.0 : ParseRealNumber(Text);
        } catch (const EConvertError&) {
            // A text that is no number, or one out of range, stores 0, so nothing is raised to the
            // caller for either.
            Value = 0.0;
        }
        StoreDouble(Binding, Value);
        break;
    }
    default:
        break;
    }
}

// For a real number FormatNumber counts significant digits, and those beyond it show as zeros, so
// a small setting is raised to RealEditorPrecision. For other kinds it is a cutting length, where
// 0 means uncut, and must pass unchanged.
uint8_t TtvBoundSettings::ShownFormatNumber() const
{
    return FVarType == TV_REAL_NUMBER ? std::max(FFormatNumber, RealEditorPrecision) : FFormatNumber;
}

// The search starts at the parent, so a control is not its own sink, and the nearest ancestor that
// is one wins. A null Control gives null. The const is cast away because callers need a sink they
// can notify.
TtvChangeSink* FindChangeSink(const QWidget* Control)
{
    for (const QWidget* W = Control ? Control->parentWidget() : nullptr; W; W = W->parentWidget()) {
        if (auto* Sink = dynamic_cast<TtvChangeSink*>(const_cast<QWidget*>(W)))
            return Sink;
    }
    return nullptr;
}

void ReportControlChange(QWidget* Control)
{
    if (TtvChangeSink* Sink = FindChangeSink(Control))
        Sink->ControlChanged(Control);
}

// A control with no sink above it counts as editable.
bool IsOwnerReadOnly(const QWidget* Control)
{
    const TtvChangeSink* Sink = FindChangeSink(Control);
    return Sink && Sink->ControlsReadOnly();
}

// Opening a popup or switching to another window takes the focus for a while without the user
// leaving the field, so these two reasons don't count. Event must not be null.
bool IsControlExit(const QFocusEvent* Event)
{
    return Event->reason() != Qt::PopupFocusReason && Event->reason() != Qt::ActiveWindowFocusReason;
}

namespace {
// A plain counter without locking, shared by the two functions below. It wraps to 0 after 32 bits,
// so compare generations for equality, not for order.
uint32_t ReplacedGeneration = 0;
}  // namespace

void BoundDataReplaced() { ++ReplacedGeneration; }

// Keep the number and compare it later: a different one means BoundDataReplaced was called in
// between.
uint32_t BoundDataGeneration() { return ReplacedGeneration; }
