/*
 * Calculates entry fees from the driver's code, the order of the driver's entries, fixed class
 * fees and family discounts, and stores them in RaceEntries. A driver is known by name alone:
 * DriverEntries gathers the entries with the same name, and their order decides which class counts
 * as first, second or later. AutoCalculate is the centre: it has differing codes matched, finds
 * the family, works out the class fees, takes off the discount and then stores or returns the
 * result. The functions after it run it over a driver, a class or the whole meeting. Screen may be
 * null, and then nothing is shown, though the questions about differing codes can still appear.
 */
#include "setup/EntryFees.h"

#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/Validations.h"
#include "setup/DriversPage.h"
#include "setup/RaceRows.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

const QString FeeDetailsHeading = QStringLiteral("Entry fee details");
// A fee below this is no fee.
constexpr double FeeTolerance = 0.005;
// The press after a consistency question must not start a drag on the entries grid.
constexpr uint16_t NoDragAfterDialog = 10;

int EntryFeesRowCount() { return RaceData->Name.GetLength(); }
int SlotCount() { return LivePreferences->MaximumCarsInRace; }

QString FixedMoney(double Value) { return QString::number(Value, 'f', 2); }

// Names are compared in this form, so that letter case and outer blanks do not split one driver
// into two. An unused slot gives an empty key.
QString DriverKey(int Row, int Slot) { return TrimUpper(RaceEntries->Name.GetValue(Row, Slot)); }

// Either list may be the longer one; items count from 1 up to this number.
int MiscItemCount()
{
    return std::max(LivePreferences->AutoCalcMiscDesc.GetLength(), LivePreferences->AutoCalcMiscFee.GetLength());
}

// The amount of misc item Item at the entry Row, Slot (a negative count gives a negative amount).
double MiscAmount(int Row, int Slot, int Item)
{
    return LivePreferences->AutoCalcMiscFee.GetValue(Item) * RaceEntries->AutoCalcMiscItems.GetValue(Row, Slot, Item);
}

QChar UpperCode(QChar Code) { return Code.toUpper(); }

// The ID2 codes differ between the driver's entries: the operator picks one for all of them.
void MatchDriverID2(int Row, int Slot, TFeeScreen* Screen)
{
    const QString Name = TrimText(RaceEntries->Name.GetValue(Row, Slot));
    // Items is built in the order of Choices, so the index the dialog returns fits both lists.
    const QList<TID2Choice> Choices = ID2CodeChoices(*LivePreferences);
    QStringList Items;
    for (const TID2Choice& Choice : Choices)
        Items << Choice.Text;
    DriverDragState = NoDragAfterDialog;
    const int Chosen = PopupAskList(
        QStringLiteral("Auto Calc Entry Fees"),
        QStringLiteral("Auto Calc Entry Fees in force - this requires all values for ") + LivePreferences->DescriptionID2 +
            QStringLiteral(" for a driver to be matched.\r\nValues for driver: ") + Name +
            QStringLiteral(" do not match.\r\nChange all values for this driver to:"),
        Items, 450, 300, 200, false);
    // The dialog answers only with a choice; gone without one (the program closing), no code
    // is made up for the driver.
    if (Chosen < 0)
        return;
    // Codes are compared in upper case throughout, and the chosen one is stored that way for every
    // entry of the driver.
    const QChar Code = UpperCode(Choices[Chosen].Code);
    for (const TEntryCell& Cell : DriverEntries(Name))
        RaceEntries->ID2.SetValue(Cell.first, Cell.second, Code);
    if (Screen)
        Screen->MarkChanged();
}

// The ID1 numbers differ between the driver's entries while families count: one for all.
void MatchDriverID1(int Row, int Slot, TFeeScreen* Screen)
{
    const QString Name = TrimText(RaceEntries->Name.GetValue(Row, Slot));
    const QList<TEntryCell> Cells = DriverEntries(Name);
    QStringList Items;
    for (const TEntryCell& Cell : Cells) {
        const QString Value = QString::number(RaceEntries->ID1.GetValue(Cell.first, Cell.second));
        // Only numbers the driver already has are offered, each once: entries with 12, 0 and 12
        // give the choices 12 and 0. Picking 0 leaves the driver without a family, as FamilyOf
        // takes 0 for none.
        if (!Items.contains(Value))
            Items << Value;
    }
    DriverDragState = NoDragAfterDialog;
    const int Chosen = PopupAskList(
        QStringLiteral("Auto Calc Entry Fees"),
        QStringLiteral("Auto Calc Entry Fees in force, and Family option on  - this requires all values for ") +
            LivePreferences->DescriptionID1 + QStringLiteral(" for a driver to be matched.\r\nValues for driver: ") + Name +
            QStringLiteral(" do not match.\r\nChange all values for this driver to:"),
        Items, 450, 300, 200, false);
    if (Chosen < 0)
        return;
    const int32_t Value = Items[Chosen].toInt();
    for (const TEntryCell& Cell : Cells)
        RaceEntries->ID1.SetValue(Cell.first, Cell.second, Value);
    if (Screen)
        Screen->MarkChanged();
}

// The drivers of the family of the entry at Row, Slot (same non-zero ID1), each at the entry
// where it stands first.
QList<TEntryCell> FamilyOf(int Row, int Slot)
{
    QList<TEntryCell> Members;
    const int32_t Family = RaceEntries->ID1.GetValue(Row, Slot);
    if (Family == 0)
        return Members;
    // A driver with several entries must count once, or one person alone would pass for a family.
    // With Ann in rows 1 and 3 and Bob in row 2, all with number 7, the result is Ann at row 1 and
    // Bob at row 2.
    QStringList Seen;
    for (int r = 1; r <= EntryFeesRowCount(); ++r)
        for (int s = 1; s <= SlotCount(); ++s) {
            const QString Key = DriverKey(r, s);
            if (Key.isEmpty() || RaceEntries->ID1.GetValue(r, s) != Family || Seen.contains(Key))
                continue;
            Seen << Key;
            Members << TEntryCell(r, s);
        }
    return Members;
}

// The class fees of the driver of the entry at Row, Slot, one per entry in order.
QList<double> ClassFees(int Row, int Slot, const QList<TEntryCell>& Entries)
{
    const TPreferences& P = *LivePreferences;
    // One code, that of the entry passed in, sets the rates for all the driver's entries;
    // AutoCalculate therefore has differing codes matched first.
    const QChar Code = UpperCode(RaceEntries->ID2.GetValue(Row, Slot));
    // The concessional code counts as Member too, but its own branch below comes first, so Member
    // only decides between the member and non-member rates. A code that fits none of the four pays
    // as a non-member.
    const bool Member = Code == UpperCode(P.AutoCalcMember) || Code == UpperCode(P.AutoCalcConcessional);
    const bool Visitor = Code == UpperCode(P.AutoCalcVisitor);
    const bool Exempt = Code == UpperCode(P.AutoCalcExempt);
    const bool Concessional = Code == UpperCode(P.AutoCalcConcessional);
    QList<double> Fees;
    // The position in Entries picks the rate, and from the third entry on it stays the same: a
    // visitor with four entries pays the Visitor1, Visitor2, Visitor3 and Visitor3 fees.
    for (int i = 0; i < Entries.size(); ++i) {
        double Fee = 0;
        if (Exempt)
            Fee = 0;
        else if (Concessional)
            Fee = P.AutoCalcConcessionalFee;
        else if (i == 0)
            Fee = Visitor ? P.AutoCalcVisitor1Fee : Member ? P.AutoCalcStandard : P.AutoCalcNonMember;
        else if (i == 1)
            Fee = Visitor ? P.AutoCalcVisitor2Fee : Member ? P.AutoCalcClass2M : P.AutoCalcClass2N;
        else
            Fee = Visitor ? P.AutoCalcVisitor3Fee : Member ? P.AutoCalcClass3M : P.AutoCalcClass3N;
        const int EntryRow = Entries[i].first;
        // A fixed race fee replaces whatever was worked out, for exempt and concessional drivers
        // too. The entry still keeps its place in the count, so the one after a fixed-fee first
        // entry pays the second-class rate.
        if (RaceData->AutoCalcUseRaceFee.GetValue(EntryRow))
            Fee = RaceData->AutoCalcRaceFee.GetValue(EntryRow);
        Fees << Fee;
    }
    return Fees;
}

// The family member who pays in full: with FullPriceDriver 1 the one whose class fees add up to
// the most, else the least; on a tie the one met first.
int FullPriceMember(const QList<QList<double>>& Fees)
{
    // Totals of 50, 80 and 80 choose index 1 when the highest pays in full and index 0 otherwise.
    // The tolerance keeps tiny differences of floating-point sums from breaking a tie in favour of
    // a later member.
    const bool Highest = LivePreferences->AutoCalcFamilyFullPriceDriver == 1;
    int Chosen = 0;
    double ChosenTotal = 0;
    for (int d = 0; d < Fees.size(); ++d) {
        const double Total = std::accumulate(Fees[d].cbegin(), Fees[d].cend(), 0.0);
        if (d == 0 || (Highest ? Total > ChosenTotal + FeeTolerance : Total < ChosenTotal - FeeTolerance)) {
            Chosen = d;
            ChosenTotal = Total;
        }
    }
    return Chosen;
}

// Every family member but the one paying in full has the discount (a percentage) taken off each
// calculated class fee. A class's fixed fee is what every driver of that class pays, so it stays.
void ApplyFamilyDiscount(const QList<QList<TEntryCell>>& Cells, QList<QList<double>>& Fees)
{
    // The limits keep the factor between 0 and 1: a setting of 120 works as 100 and gives a fee of
    // nil, not a negative one.
    const double Percent = std::clamp(LivePreferences->AutoCalcFamilyDiscount, 0.0, 100.0);
    const double Factor = 1.0 - Percent / 100.0;
    // The member is chosen before the loop lowers any fee, since the choice compares the full
    // totals.
    const int FullPrice = FullPriceMember(Fees);
    for (int d = 0; d < Fees.size(); ++d) {
        if (d == FullPrice)
            continue;
        // Each fee is rounded to whole cents by itself: 33.33 less 10 percent is 29.997 and
        // becomes 30.00. Cells and Fees run in step, so Cells[d][i] is the class that Fees[d][i]
        // is for.
        for (int i = 0; i < Fees[d].size(); ++i)
            if (!RaceData->AutoCalcUseRaceFee.GetValue(Cells[d][i].first))
                Fees[d][i] = std::round(Fees[d][i] * Factor * 100.0) / 100.0;
    }
}

}  // namespace

QList<TEntryCell> DriverEntries(const QString& Name)
{
    QList<TEntryCell> Cells;
    const QString Key = TrimUpper(Name);
    // Without this check an empty name would match every unused slot.
    if (Key.isEmpty())
        return Cells;
    // The order is by row and then by slot. ClassFees relies on it for the first, second and later
    // class, and DriverMeetingFees takes the first cell to stand for the driver.
    for (int r = 1; r <= EntryFeesRowCount(); ++r)
        for (int s = 1; s <= SlotCount(); ++s)
            if (DriverKey(r, s) == Key)
                Cells << TEntryCell(r, s);
    return Cells;
}

bool DriverID1Differs(int Row, int Slot)
{
    // Comparing with this one entry is enough: if no other differs from it, they are all alike. An
    // entry without a name has nothing to compare and gives false.
    const int32_t Own = RaceEntries->ID1.GetValue(Row, Slot);
    for (const TEntryCell& Cell : DriverEntries(RaceEntries->Name.GetValue(Row, Slot)))
        if (RaceEntries->ID1.GetValue(Cell.first, Cell.second) != Own)
            return true;
    return false;
}

bool DriverID2Differs(int Row, int Slot)
{
    // Letter case does not count as a difference, in line with how ClassFees reads the codes.
    const QChar Own = UpperCode(RaceEntries->ID2.GetValue(Row, Slot));
    for (const TEntryCell& Cell : DriverEntries(RaceEntries->Name.GetValue(Row, Slot)))
        if (UpperCode(RaceEntries->ID2.GetValue(Cell.first, Cell.second)) != Own)
            return true;
    return false;
}

TFeeDetails EntryFeeDetails(int Row, int Slot)
{
    TFeeDetails Details;
    Details.Lines << FeeDetailsHeading;
    // Counts the class lines so that each new one goes in after those before it. Class A at 30.00
    // with a misc item of 5.00, then class B at 20.00, gives the heading, A, B and the misc line,
    // with a total of 55.00.
    int ClassLines = 0;
    for (const TEntryCell& Cell : DriverEntries(RaceEntries->Name.GetValue(Row, Slot))) {
        const QString ClassName = RaceData->Name.GetValue(Cell.first);
        const double Fee = RaceEntries->EntryFees.GetValue(Cell.first, Cell.second);
        const bool Shown = std::any_of(Details.Lines.cbegin() + 1, Details.Lines.cend(),
                                       [&](const QString& Line) { return Line.startsWith(ClassName); });
        if (Shown && std::fabs(Fee) < FeeTolerance)
            continue;
        Details.Total += Fee;
        for (int Item = 1; Item <= MiscItemCount(); ++Item) {
            // Only a count of zero is left out; a negative count is listed and lowers the total.
            if (RaceEntries->AutoCalcMiscItems.GetValue(Cell.first, Cell.second, Item) == 0)
                continue;
            const double Amount = MiscAmount(Cell.first, Cell.second, Item);
            Details.Total += Amount;
            Details.Lines << LivePreferences->AutoCalcMiscDesc.GetValue(Item) + QLatin1Char(' ') + FixedMoney(Amount);
        }
        // Class lines stay together at the top, in entry order.
        Details.Lines.insert(1 + ClassLines++, ClassName + QLatin1Char(':') + FixedMoney(Fee));
    }
    return Details;
}

double DriverMeetingFees(const QString& Name)
{
    const QList<TEntryCell> Cells = DriverEntries(Name);
    // Any entry of the driver would do, because EntryFeeDetails collects by name. A name that is
    // not entered gives 0.
    return Cells.isEmpty() ? 0 : EntryFeeDetails(Cells.first().first, Cells.first().second).Total;
}

// Works out the fees of the entry's driver, and of the whole family where families count. Without
// CalcOnly the fees are stored for all those entries, not just the one passed in; with CalcOnly no
// fee is stored and the one for Row, Slot is returned. The questions about differing codes can
// come up in both cases, and the codes picked are stored. An empty result therefore does not mean
// that nothing was calculated.
std::optional<TAutoCalcResult> AutoCalculate(int Row, int Slot, TFeeScreen* Screen, bool CalcOnly, bool MiscResult)
{
    const QString LogName = QStringLiteral("AutoCalculate");
    LogText(LogName, QStringLiteral("AutoCalculate, %1,%2").arg(Row).arg(Slot));
    const TPreferences& P = *LivePreferences;
    if (!P.AutoCalcUse && !CalcOnly)
        return std::nullopt;
    // Either a fixed fee of the class or the entry's own flag lets the calculation go on; with
    // neither, the fee was typed by hand and is left alone.
    if (!RaceData->AutoCalcUseRaceFee.GetValue(Row) && !RaceEntries->AutoCalcFees.GetValue(Row, Slot))
        return std::nullopt;
    if (TrimText(RaceEntries->Name.GetValue(Row, Slot)).isEmpty()) {
        if (Screen)
            Screen->ShowNoDriver();
        return std::nullopt;
    }
    std::optional<TAutoCalcResult> Result;
    if (CalcOnly)
        Result.emplace();
    if (Screen)
        Screen->DisableFeeEdit();

    // The codes are matched before any fee is worked out, since ClassFees applies a single ID2
    // code to all the driver's entries and FamilyOf looks for a single ID1 number. If a question
    // ends without a choice, the calculation goes on with the values as they are.
    if (DriverID2Differs(Row, Slot))
        MatchDriverID2(Row, Slot, Screen);
    if (P.AutoCalcUseFamily && DriverID1Differs(Row, Slot))
        MatchDriverID1(Row, Slot, Screen);

    // Families are found and calculated together; all but one member get the family discount.
    const QList<TEntryCell> Family = P.AutoCalcUseFamily ? FamilyOf(Row, Slot) : QList<TEntryCell>();
    // A family needs two different drivers. One alone is calculated as a single driver, with no
    // discount.
    const bool AsFamily = Family.size() >= 2;
    const QList<TEntryCell> Drivers = AsFamily ? Family : QList<TEntryCell>{TEntryCell(Row, Slot)};
    // The fee is noted before the loop below overwrites it, for the FeeChanged test at the end.
    const double OldFee = RaceEntries->EntryFees.GetValue(Row, Slot);
    QList<QList<TEntryCell>> DriverCells;
    QList<QList<double>> DriverFees;
    // The fees of all members are collected before the discount, because the member who pays in
    // full can only be found by comparing every total.
    for (const TEntryCell& Driver : Drivers) {
        DriverCells << DriverEntries(RaceEntries->Name.GetValue(Driver.first, Driver.second));
        DriverFees << ClassFees(Driver.first, Driver.second, DriverCells.last());
    }
    if (AsFamily)
        ApplyFamilyDiscount(DriverCells, DriverFees);
    int Classes = 0;
    // One sum per driver in the order of Drivers, so for a family MiscTotals[i] belongs to
    // Family[i].
    QList<double> MiscTotals;
    for (int d = 0; d < Drivers.size(); ++d) {
        const TEntryCell& Driver = Drivers[d];
        const QList<TEntryCell>& Entries = DriverCells[d];
        const QList<double>& Fees = DriverFees[d];
        // Fees has one value per entry in the same order, so the index serves both.
        for (int i = 0; i < Entries.size(); ++i) {
            if (!CalcOnly)
                RaceEntries->EntryFees.SetValue(Entries[i].first, Entries[i].second, Fees[i]);
            else if (Entries[i] == TEntryCell(Row, Slot))
                Result->Fee = Fees[i];
        }
        // In a family only one of the drivers owns the entry passed in, and that driver's number
        // of entries is the one to show.
        if (Entries.contains(TEntryCell(Row, Slot)))
            Classes = int(Entries.size());
        double MiscTotal = 0;
        for (int Item = 1; Item <= MiscItemCount(); ++Item)
            if (RaceEntries->AutoCalcMiscItems.GetValue(Driver.first, Driver.second, Item) != 0)
                MiscTotal += MiscAmount(Driver.first, Driver.second, Item);
        MiscTotals << MiscTotal;
    }

    // Callers pass the same Screen for many entries in turn, so only the one selected there may
    // change what it shows.
    if (Screen && Row == Screen->SelectedRow() && Slot == Screen->SelectedSlot()) {
        TFeeShown Shown;
        // This is read after the storing loop and so is the new fee, unless CalcOnly kept it from
        // being stored.
        Shown.Fee = RaceEntries->EntryFees.GetValue(Row, Slot);
        // The family label counts drivers, while the other counts the entries of the one driver.
        Shown.ClassLabel = AsFamily ? QStringLiteral("Total Family members: ") + QString::number(Family.size())
                                    : QStringLiteral("Total Classes: ") + QString::number(Classes);
        Shown.Details = EntryFeeDetails(Row, Slot);
        if (AsFamily) {
            Shown.Details.Lines << QString() << QStringLiteral("Family details");
            for (int i = 0; i < Family.size(); ++i)
                if (MiscTotals[i] != 0)
                    Shown.Details.Lines << TrimText(RaceEntries->Name.GetValue(Family[i].first, Family[i].second)) +
                                               QLatin1Char(' ') + FixedMoney(MiscTotals[i]);
        }
        Shown.FeeChanged = std::fabs(Shown.Fee - OldFee) > 0.01;
        // A fixed class fee applies whatever the entry's flag says, so the switch is then
        // disabled.
        Shown.UseAutoCalcEnabled = !RaceData->AutoCalcUseRaceFee.GetValue(Row);
        Screen->ShowCalculated(Shown);
    }
    if (!Screen && MiscResult) {
        if (!Result) {
            // Without CalcOnly there is no result yet. The fee is then taken from RaceEntries,
            // where the loop above has just stored it.
            Result.emplace();
            Result->Fee = RaceEntries->EntryFees.GetValue(Row, Slot);
        }
        // Items with a count of zero are added as well, so that the amount of item n is found at
        // index n - 1.
        for (int Item = 1; Item <= MiscItemCount(); ++Item)
            Result->MiscAmounts << MiscAmount(Row, Slot, Item);
    }
    LogText(LogName, QStringLiteral("AutoCalculateEntryFee, ") + FixedMoney(RaceEntries->EntryFees.GetValue(Row, Slot)));
    return Result;
}

void AutoCalculateAll()
{
    // Unused slots need no check here, as AutoCalculate returns at once for an entry without a
    // name. A driver with three entries is worked out up to three times.
    for (int r = 1; r <= EntryFeesRowCount(); ++r)
        for (int s = 1; s <= SlotCount(); ++s)
            AutoCalculate(r, s, nullptr, false, false);
}

// Makes the driver's entries agree on the auto-calc flag and calculates each of them. Normally the
// entry at Row, Slot gives its flag to the others. With Reverse it takes theirs, and if they
// differ the last other entry in order decides, since each pass overwrites the one before; a
// driver with a single entry keeps the flag as it is.
void SpreadAutoCalcFlag(int Row, int Slot, bool Reverse, TFeeScreen* Screen)
{
    for (const TEntryCell& Cell : DriverEntries(RaceEntries->Name.GetValue(Row, Slot))) {
        if (Reverse)
            RaceEntries->AutoCalcFees.SetValue(Row, Slot, RaceEntries->AutoCalcFees.GetValue(Cell.first, Cell.second));
        else
            RaceEntries->AutoCalcFees.SetValue(Cell.first, Cell.second, RaceEntries->AutoCalcFees.GetValue(Row, Slot));
        AutoCalculate(Cell.first, Cell.second, Screen, false, false);
    }
}

bool RecalculateClassFees(int Row, TFeeScreen* Screen)
{
    // The class-wide settings are put in force before any fee is calculated from them, and a
    // change there already counts as a change.
    bool Changed = EnforceClassWideSettings(Row);
    const QString ClassName = TrimUpper(RaceData->Name.GetValue(Row));
    for (int r = 1; r <= EntryFeesRowCount(); ++r) {
        // A class can stand in several rows, so all rows of that name are calculated and not only
        // the one passed in.
        if (TrimUpper(RaceData->Name.GetValue(r)) != ClassName)
            continue;
        for (int s = 1; s <= SlotCount(); ++s) {
            // AutoCalculate returns nothing in this mode, so a change is found by comparing the
            // stored fee before and after.
            const double Before = RaceEntries->EntryFees.GetValue(r, s);
            AutoCalculate(r, s, Screen, false, false);
            Changed |= std::fabs(RaceEntries->EntryFees.GetValue(r, s) - Before) > 0.01;
        }
    }
    return Changed;
}

QList<TFeeVerifyRow> VerifyEntryFeeRows()
{
    // Amounts as the operator reads money: grouped thousands, two decimals.
    const QLocale Locale;
    const auto Money = [&](double Value) { return Locale.toString(Value, 'f', 2); };
    QList<TFeeVerifyRow> Rows;
    for (int r = 1; r <= EntryFeesRowCount(); ++r)
        for (int s = 1; s <= SlotCount(); ++s) {
            if (TrimText(RaceEntries->Name.GetValue(r, s)).isEmpty())
                continue;
            const double Stored = RaceEntries->EntryFees.GetValue(r, s);
            // CalcOnly leaves the stored fee alone, so both can be set side by side. Where there
            // is no calculation, as for a fee typed by hand, the stored fee fills both columns and
            // the row shows no difference.
            const std::optional<TAutoCalcResult> Calculated = AutoCalculate(r, s, nullptr, true, false);
            Rows << TFeeVerifyRow{RaceData->Name.GetValue(r), RaceEntries->Name.GetValue(r, s),
                                  Money(Calculated ? Calculated->Fee : Stored), Money(Stored)};
        }
    return Rows;
}

bool ClearAllEntryFeeOwed()
{
    // On a refusal no flag is touched and the result is false. True means that the clearing was
    // run, even if no flag was set before.
    if (!PopupAskYesNo(QStringLiteral("Clear Entry Fee Owed"),
                       QStringLiteral("Clear Entry Fee Owed flag for all drivers in entries?")))
        return false;
    for (int r = 1; r <= EntryFeesRowCount(); ++r)
        for (int s = 1; s <= SlotCount(); ++s)
            if (!TrimText(RaceEntries->Name.GetValue(r, s)).isEmpty())
                RaceEntries->EntryFeeOwed.SetValue(r, s, false);
    return true;
}
