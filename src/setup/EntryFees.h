#pragma once
// Entry fees: the automatic calculation from the membership code (ID2), the number of classes a
// driver entered, a fixed fee for a whole class and the priced extras (misc items), the fee
// details of a driver, the verify rows and the owed flags. The calculation works on RaceEntries;
// a screen, when one is given, is told what to show.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// One entry of the meeting: race row and slot.
using TEntryCell = QPair<int, int>;

// Every entry of the driver named Name (trimmed, upper-cased): rows in order, slots in order.
QList<TEntryCell> DriverEntries(const QString& Name);
// True when another entry of the same driver has a different ID1.
bool DriverID1Differs(int Row, int Slot);
// True when another entry of the same driver has a different ID2 (letter case ignored).
bool DriverID2Differs(int Row, int Slot);

// The lines of the fee details box ("Entry fee details", the class lines, the misc lines) and
// the driver's total over them.
struct TFeeDetails {
    QStringList Lines;
    double Total = 0;
};
// The fee details of the driver of the entry at Row, Slot.
TFeeDetails EntryFeeDetails(int Row, int Slot);
// The driver's total fee over the meeting (what the details box totals); 0 when not entered.
double DriverMeetingFees(const QString& Name);

// What the setup screen shows after the selected entry was calculated.
struct TFeeShown {
    double Fee = 0;
    QString ClassLabel;      // "Total Classes: n" or "Total Family members: n"
    TFeeDetails Details;     // with the family lines after them
    bool FeeChanged = false;  // by more than a cent
    bool UseAutoCalcEnabled = true;  // false while the class has a fixed fee
};

// The setup screen as the calculation sees it.
class TFeeScreen {
public:
    virtual ~TFeeScreen() = default;
    virtual int SelectedRow() const = 0;
    virtual int SelectedSlot() const = 0;
    // The entry at Row, Slot has no driver: no details, misc items editable.
    virtual void ShowNoDriver() = 0;
    // The fee is being calculated, so it cannot be typed.
    virtual void DisableFeeEdit() = 0;
    virtual void ShowCalculated(const TFeeShown& Shown) = 0;
    virtual void MarkChanged() = 0;
};

// The result of a calculation: the fee of the entry itself, and with the misc result asked for
// the amount of each misc item of that entry (element k - 1 for item k).
struct TAutoCalcResult {
    double Fee = 0;
    QList<double> MiscAmounts;
};

// Calculates the fees of the driver of the entry at Row, Slot (with the family option, of every
// member of the driver's family) and stores them in EntryFees, or with CalcOnly only returns the
// entry's fee. Nothing is done unless the calculation is on (or CalcOnly) and the entry takes a
// calculated fee (its own flag or its class's fixed fee). A result comes back with CalcOnly, or
// without a screen with MiscResult.
std::optional<TAutoCalcResult> AutoCalculate(int Row, int Slot, TFeeScreen* Screen, bool CalcOnly, bool MiscResult);
// AutoCalculate for every race row and slot, without a screen.
void AutoCalculateAll();

// Spreads the auto-calc flag among the driver's entries: from the entry at Row, Slot to the
// others, or with Reverse from them to it (it ends with the value of the driver's last entry);
// every entry of the driver is calculated again.
void SpreadAutoCalcFlag(int Row, int Slot, bool Reverse, TFeeScreen* Screen);

// Copies the class-wide settings of Row to every row of its class and calculates every entry of
// the class again; true when a setting or a fee changed.
bool RecalculateClassFees(int Row, TFeeScreen* Screen);

// One row of the verify view.
struct TFeeVerifyRow {
    QString ClassName;
    QString Driver;
    QString Calculated;
    QString Entered;
    // The two amounts differ, so the row is drawn red.
    bool Differs() const { return Calculated != Entered; }
};
// A row for every entry with a driver: the fee a calculation gives it against the stored fee.
// An entry whose fee is set by hand (own flag off, no class fee) shows its stored fee twice.
QList<TFeeVerifyRow> VerifyEntryFeeRows();

// Asks, and on Yes clears the owed flag of every entry with a driver; true when cleared.
bool ClearAllEntryFeeOwed();
