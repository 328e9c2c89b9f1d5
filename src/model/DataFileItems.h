#pragma once
// What the comma-text data files share when read and written: the two-decimal form of a fixed
// number and the items of one line with the checks that make the line damaged.

#include "kit/tvCommaText.h"
#include "kit/tvCommon.h"
#include "kit/tvExceptions.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// The value with exactly two decimals and "." as separator, rounded half away from zero on the
// decimal digits the value stands for (12.345 gives 12.35, as a user expects), never in
// exponent form.
QString TwoDecimalsText(double Value);

class TResizeRaceClass;

// The flags word and the siren word of a race row or class as the data files hold them: the
// random start, point-score and track-record flags as bits of 65535, the siren as bit 5.
int32_t RaceFlagsWord(const TResizeRaceClass& Table, int Row);
int32_t RaceSirenWord(const TResizeRaceClass& Table, int Row);
void SetRaceFlagsWord(TResizeRaceClass& Table, int Row, int32_t Flags);
void SetRaceSirenWord(TResizeRaceClass& Table, int Row, int32_t Siren);

// True for an optional sign followed by decimal digits only.
bool IsWholeNumberText(const QString& Text);

// The items of one comma-text line of a data file, with the checks that make a line damaged:
// each check raises EError(line number, problem).
template <class EError>
class TLineItemsOf {
public:
    TLineItemsOf(const QString& Line, int LineNumber) : FItems(CommaTextSplit(Line)), FLine(LineNumber) {}

    int Count() const { return int(FItems.size()); }
    bool Has(int i) const { return i < Count(); }
    QString Item(int i) const { return Has(i) ? FItems[i] : QString(); }

    // The line must hold at least Minimum items; What names the line's content.
    void Require(int Minimum, const QString& What) const
    {
        if (Count() < Minimum)
            Damaged(QStringLiteral("%1: at least %2 items expected, the line holds %3").arg(What).arg(Minimum).arg(Count()));
    }

    int32_t Integer(int i) const { return ToInteger(i, Required(i)); }
    int32_t IntegerOr(int i, int32_t Default) const { return Has(i) ? Integer(i) : Default; }
    // Absent or empty give the default.
    int32_t IntegerOrEmpty(int i, int32_t Default) const { return Item(i).isEmpty() ? Default : Integer(i); }

    double Real(int i) const
    {
        const QString Text = Required(i);
        try {
            return ParseDecimal(Text);
        } catch (const EConvertError&) {
            Damaged(QStringLiteral("item %1 (\"%2\") is not a number").arg(i + 1).arg(Text));
        }
    }
    double RealOr(int i, double Default) const { return Has(i) ? Real(i) : Default; }

    // "True" or "False" in any case, or a number (not zero = true).
    bool Flag(int i) const
    {
        const QString Text = Required(i);
        if (Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        try {
            return ParseDecimal(Text) != 0.0;
        } catch (const EConvertError&) {
            Damaged(QStringLiteral("item %1 (\"%2\") is not True or False").arg(i + 1).arg(Text));
        }
    }
    bool FlagOr(int i, bool Default) const { return Has(i) ? Flag(i) : Default; }

    QChar Letter(int i) const
    {
        const QString Text = Required(i);
        if (Text.isEmpty())
            Damaged(QStringLiteral("item %1 is empty where a letter belongs").arg(i + 1));
        return Text[0];
    }
    // Absent or empty give the default.
    QChar LetterOrEmpty(int i, QChar Default) const { return Item(i).isEmpty() ? Default : Item(i)[0]; }

    [[noreturn]] void Damaged(const QString& Problem) const { throw EError(FLine, Problem); }

private:
    QString Required(int i) const
    {
        if (!Has(i))
            Damaged(QStringLiteral("item %1 is missing, the line holds %2").arg(i + 1).arg(Count()));
        return FItems[i];
    }

    int32_t ToInteger(int i, const QString& Text) const
    {
        bool Ok = IsWholeNumberText(Text);
        const int32_t Value = Ok ? Text.toInt(&Ok) : 0;
        if (!Ok)
            Damaged(QStringLiteral("item %1 (\"%2\") is not a whole number").arg(i + 1).arg(Text));
        return Value;
    }

    QStringList FItems;
    int FLine;
};
