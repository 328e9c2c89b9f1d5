/*
 * Packs race options into the words of the data files and unpacks them, writes numbers with two
 * decimals and tests text for whole numbers. The packing and unpacking routines share the bit
 * constants, so changing one changes how existing files are read.
 */
#include "model/DataFileItems.h"

#include "kit/tvUtilities.h"
#include "model/RaceClassTable.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

constexpr int FlagUseRandomStart = 1;
constexpr int FlagIncludeInDPS = 14;
constexpr int FlagIncludeInTR = 15;
constexpr int32_t AllFlags = 65535;
constexpr int SirenBit = 5;

}  // namespace

int32_t RaceFlagsWord(const TResizeRaceClass& Table, int Row)
{
    // Bits without an option here stay on in the written word, as only switched-off options are
    // cleared.
    int32_t Flags = AllFlags;
    if (!Table.UseRandomStart.GetValue(Row))
        Flags = ClearBit(Flags, FlagUseRandomStart);
    if (!Table.IncludeInDPS.GetValue(Row))
        Flags = ClearBit(Flags, FlagIncludeInDPS);
    if (!Table.IncludeInTR.GetValue(Row))
        Flags = ClearBit(Flags, FlagIncludeInTR);
    return Flags;
}

int32_t RaceSirenWord(const TResizeRaceClass& Table, int Row) { return Table.UseRaceSiren.GetValue(Row) ? SetBit(0, SirenBit) : 0; }

// Other bits of Flags are not kept; RaceFlagsWord writes them as ones again.
void SetRaceFlagsWord(TResizeRaceClass& Table, int Row, int32_t Flags)
{
    Table.UseRandomStart.SetValue(Row, GetBits(Flags, FlagUseRandomStart, 1) != 0);
    Table.IncludeInDPS.SetValue(Row, GetBits(Flags, FlagIncludeInDPS, 1) != 0);
    Table.IncludeInTR.SetValue(Row, GetBits(Flags, FlagIncludeInTR, 1) != 0);
}

void SetRaceSirenWord(TResizeRaceClass& Table, int Row, int32_t Siren)
{
    Table.UseRaceSiren.SetValue(Row, GetBits(Siren, SirenBit, 1) != 0);
}

QString TwoDecimalsText(double Value)
{
    if (!std::isfinite(Value))
        Value = 0;
    // Fifteen digits give back the decimal that was meant: 1.005 is stored slightly lower, yet
    // reads "1.005" here and becomes 1.01, where direct formatting to two decimals gives 1.00.
    QString Text = QString::number(std::fabs(Value), 'g', 15);
    if (Text.contains(QLatin1Char('e')))
        Text = QString::number(std::fabs(Value), 'f', 3);  // tiny or huge: no digits to keep
    qsizetype Point = Text.indexOf(QLatin1Char('.'));
    if (Point < 0) {
        Point = Text.size();
        Text += QLatin1Char('.');
    }
    // Guarantees a third decimal for the rounding test: 7 becomes "7.000".
    Text += QStringLiteral("000");
    const bool RoundUp = Text[Point + 3] >= QLatin1Char('5');
    // The digits of the value in cents, raised by one when rounding up.
    QString Cents = Text.left(Point) + Text.mid(Point + 1, 2);
    // Carries through nines: 9.996 gives the cents 999, then 1000, and so 10.00.
    for (qsizetype i = Cents.size() - 1; RoundUp && i >= 0; --i) {
        if (Cents[i] == QLatin1Char('9')) {
            Cents[i] = QLatin1Char('0');
            if (i == 0)
                Cents.prepend(QLatin1Char('1'));
            continue;
        }
        Cents[i] = QChar(Cents[i].unicode() + 1);
        break;
    }
    while (Cents.size() < 3)
        Cents.prepend(QLatin1Char('0'));
    QString Result = Cents.left(Cents.size() - 2) + QLatin1Char('.') + Cents.right(2);
    // A value rounded to nothing loses its sign: -0.004 gives 0.00.
    const bool Zero = std::all_of(Cents.begin(), Cents.end(), [](QChar c) { return c == QLatin1Char('0'); });
    if (Value < 0 && !Zero)
        Result.prepend(QLatin1Char('-'));
    return Result;
}

bool IsWholeNumberText(const QString& Text)
{
    static const QRegularExpression Digits(QStringLiteral("^[+-]?[0-9]+$"));
    // Only the form is tested: 99999999999 passes, and TLineItemsOf rejects it when toInt
    // overflows.
    return Digits.match(Text).hasMatch();
}
