/*
 * Prints the treasurer's report in two forms: from the stored treasurer records, which include
 * drivers no longer entered, and from the live race entries. Both ask which entries to list, open
 * a print job with its heading, print a block per class while adding up the totals, then print the
 * sums and the misc items table and close the job. The first form detects a new class by comparing
 * neighbouring records, so it depends on sorted lines; the second walks race rows and slots. They
 * share the paid and unpaid test, so both select by the same rule.
 */
#include "setup/TreasurerReport.h"

#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "output/PrintJob.h"
#include "output/ReportWriter.h"
#include "output/OutputServices.h"
#include "setup/EntryFees.h"
#include "setup/ScreenWords.h"
#include "setup/TreasurerData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

constexpr QChar FontD = PrintFontD;
constexpr QChar FontH = PrintFontH;
constexpr QChar FontI = PrintFontI;
// Below a cent a fee counts as nothing.
constexpr double TreasurerReportZeroFee = 0.01;

// Fields of a treasurer record.
enum TTreasurerField { ClassField = 0, DriverField, ID2Field, FeeField, OwedField, CashField, PayPalField, BankField, FirstMiscField };

enum class TTreasurerChoice { All, Paid, Unpaid };

// The report from the treasurer data also lists drivers deleted since they entered: the question says so.
std::optional<TTreasurerChoice> AskTreasurerChoice(bool DeletedDriversNote)
{
    QString Question = QStringLiteral("Print Treasurer's Report");
    if (DeletedDriversNote)
        Question += QStringLiteral("\r\nNOTE: this report includes ALL drivers, including drivers who have "
                                   "entered and been deleted. If you wish to remove these, use ")
                    + SetupMeetingButtonCaption(*LivePreferences) + QStringLiteral(" - ")
                    + SetupDriversMenuCaption(*LivePreferences) + QStringLiteral(" - Edit Treasurer Report Data");
    const int Answer = PopupAskButtons(QStringLiteral("Treasurer's report"), Question,
                                       QStringLiteral("Print all entries,Print paid entries,Print unpaid entries,Cancel"));
    // The answers are the button places counted from one and negated, so the order of the captions
    // must match these cases. Cancel, like every other answer, gives no choice, and both reports
    // then stop before a job is opened.
    switch (Answer) {
    case -1: return TTreasurerChoice::All;
    case -2: return TTreasurerChoice::Paid;
    case -3: return TTreasurerChoice::Unpaid;
    default: return std::nullopt;
    }
}

QString ChoiceHeading(TTreasurerChoice Choice)
{
    switch (Choice) {
    case TTreasurerChoice::Paid: return QStringLiteral("Paid entries");
    case TTreasurerChoice::Unpaid: return QStringLiteral("Unpaid entries");
    default: return QStringLiteral("All entries");
    }
}

// Records differ in length because of their misc counts, so a field past the end reads as empty
// text.
QString TreasurerReportField(const QStringList& Fields, int Index) { return Index < Fields.size() ? Fields[Index] : QString(); }
// Empty or unreadable text converts to 0, so a record with a bad amount is still listed.
double Amount(const QStringList& Fields, int Index) { return TreasurerReportField(Fields, Index).trimmed().toDouble(); }
// Just the word True, in upper or lower case, marks a fee as owed; a missing field counts as not
// owed.
bool Owed(const QStringList& Fields) { return TreasurerReportField(Fields, OwedField).trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0; }

// Paid leaves out what is owed and, unless the driver is exempt, what costs nothing; unpaid keeps
// what is owed or costs nothing.
bool PassesChoice(bool EntryOwed, double Fee, const QString& ID2, TTreasurerChoice Choice)
{
    // The sign is dropped first, so 0.005 and -0.005 count as nothing, while 0.01 and -5 do not.
    const bool Zero = std::fabs(Fee) < TreasurerReportZeroFee;
    switch (Choice) {
    case TTreasurerChoice::Paid: {
        // An entry whose ID2 is the exempt mark has nothing to pay, so a fee of zero does not keep
        // it off the paid list.
        const bool Exempt = ID2.trimmed().toUpper() == QString(LivePreferences->AutoCalcExempt).toUpper();
        return !EntryOwed && (!Zero || Exempt);
    }
    // Paid and unpaid are not exact opposites: an exempt driver with a fee of 0 and nothing owed
    // passes both, so the two lists together can hold more entries than the full one.
    case TTreasurerChoice::Unpaid: return EntryOwed || Zero;
    default: return true;
    }
}

bool PassesChoice(const QStringList& Fields, TTreasurerChoice Choice)
{
    // The record's text fields are converted here and go through the same test as a live entry.
    return PassesChoice(Owed(Fields), Amount(Fields, FeeField), TreasurerReportField(Fields, ID2Field), Choice);
}

// Opens the report's job and prints the choice and the meeting's date at its top.
std::unique_ptr<TPrintSystem> OpenTreasurerJob(TTreasurerChoice Choice)
{
    std::unique_ptr<TPrintSystem> Job = PrintSystemCreate(QStringLiteral("Treasurer's Report"), LivePreferences->PrinterDestinationAll,
                                                          QStringLiteral("Treasurer's Report"), false);
    // Without a job there is nothing to write to; the caller gets the null pointer and stops as
    // well.
    if (!Job)
        return Job;
    TReportWriter Out(*Job);
    Out.At(PRINT_CONTINUE, ChoiceHeading(Choice), FontH);
    Out.NewLine();
    Out.NewLine(FontI, LivePreferences->DescriptionDriver + QStringLiteral(" entries created ") + MeetingDateText);
    return Job;
}

// The misc items sold: description, quantity, unit cost and total at Columns. The quantity is
// counted, not worked back from the total, so an item priced at nothing still shows how many
// were taken.
void PrintItemsTable(TReportWriter& Out, const std::array<int, 4>& Columns, const QList<qint64>& Quantities,
                     const QList<double>& Totals)
{
    const TPreferences& P = *LivePreferences;
    Out.At(Columns[0], QStringLiteral("Description"), FontI);
    Out.At(Columns[1], QStringLiteral("Quantity"));
    Out.At(Columns[2], QStringLiteral("Unit Cost"));
    Out.At(Columns[3], QStringLiteral("Total"));
    Out.NewLine();
    Out.NewLine();
    // The column headings are printed even when automatic fees are off; the item rows are not.
    if (!P.AutoCalcUse)
        return;
    // Quantities and Totals count from 0 and the preference arrays from 1, hence Item + 1. Totals
    // is indexed by the size of Quantities, so both lists must have the same length.
    for (int Item = 0; Item < Quantities.size(); ++Item) {
        Out.At(Columns[0], P.AutoCalcMiscDesc.GetValue(Item + 1), FontD);
        Out.At(Columns[1], QString::number(Quantities[Item]));
        Out.At(Columns[2], NumberMoney(P.AutoCalcMiscFee.GetValue(Item + 1)));
        // The total is the caller's own sum and is not worked out here from quantity and unit
        // cost.
        Out.At(Columns[3], NumberMoney(Totals[Item]));
        Out.NewLine();
    }
    Out.NewLine();
}

}  // namespace

void PrintTreasurer()
{
    // The records are read before the question, so a meeting without usable treasurer data ends
    // here and the operator is not asked.
    const std::unique_ptr<QStringList> Records = ReadTreasurerData();
    if (!Records)
        return;
    const std::optional<TTreasurerChoice> Choice = AskTreasurerChoice(true);
    if (!Choice)
        return;
    std::unique_ptr<TPrintSystem> Job = OpenTreasurerJob(*Choice);
    if (!Job)
        return;
    const TPreferences& P = *LivePreferences;
    const QString Driver = P.DescriptionDriver;
    TReportWriter Out(*Job);

    QStringList Lines = *Records;
    // Class blocks are found by comparing neighbours, so records of one class must stand together.
    // The file's own order cannot be relied on, because the editor writes its records back
    // unsorted.
    Lines.sort(Qt::CaseInsensitive);
    // The longer array sets the number of items, so one with just a description or just a fee
    // still has a place in the totals.
    const int Items = std::max(P.AutoCalcMiscDesc.GetLength(), P.AutoCalcMiscFee.GetLength());
    QList<double> ItemTotals(Items, 0.0);
    QList<qint64> ItemQuantities(Items, 0);
    double FeeSum = 0, CashSum = 0, PayPalSum = 0, BankSum = 0, MiscSum = 0, Unallocated = 0, Unpaid = 0;
    int Entries = 0;
    bool ClassOpen = false;
    QString ClassName;
    double ClassFees = 0;
    int ClassEntries = 0;
    // One step past the last record closes the last class.
    for (int i = 0; i <= Lines.size(); ++i) {
        const bool End = i == Lines.size();
        const QStringList Fields = End ? QStringList() : CommaTextSplit(Lines[i]);
        const QString Class = TreasurerReportField(Fields, ClassField);
        // For the classes A, A, B the step at 0 opens A, the step at 2 closes A and opens B, and
        // the step at 3 closes B and leaves. ClassOpen marks the start because an empty ClassName
        // could also be the class of the first record.
        if (End || !ClassOpen || Class != ClassName) {
            if (ClassOpen) {
                // The figure after "Entries=" is the sum of the fees listed in the class; the
                // number of entries follows the driver word.
                Out.At(2,
                       ClassName.trimmed() + QStringLiteral(" Entries=") + NumberMoney(ClassFees) + QLatin1Char(' ') + Driver +
                           QStringLiteral("s=") + QString::number(ClassEntries),
                       FontI);
                Out.NewLine();
                Out.BreakHint();
            }
            // The extra step has no record behind it, so it must leave after closing the class and
            // before a new heading is printed.
            if (End)
                break;
            ClassOpen = true;
            ClassName = Class;
            ClassFees = 0;
            ClassEntries = 0;
            Out.NewLine(FontI);
            Out.At(2, Class.trimmed());
            Out.NewLine(FontD);
            Out.NewLine(FontI);
            Out.At(2, Driver + QStringLiteral("'s Name"));
            Out.At(25, P.DescriptionID2);
            Out.At(32, QStringLiteral("Entry Fee"));
            Out.At(40, QStringLiteral("Cash"));
            Out.At(48, QStringLiteral("PayPal"));
            Out.At(56, QStringLiteral("Bank"));
            Out.At(64, QStringLiteral("Unalloc'd"));
            Out.At(72, QStringLiteral("Unpaid"));
            if (P.AutoCalcUse)
                Out.At(80, QStringLiteral("Misc Fees"));
            Out.NewLine(FontD);
        }
        // The choice is tested after the class change, so a class with no matching record still
        // gets its heading and a closing line with zero totals.
        if (!PassesChoice(Fields, *Choice))
            continue;
        const double Fee = Amount(Fields, FeeField);
        const double Cash = Amount(Fields, CashField);
        const double PayPal = Amount(Fields, PayPalField);
        const double Bank = Amount(Fields, BankField);
        // What the three payment channels do not explain. A fee of 20 with 5 in cash and 10 by
        // PayPal leaves 5, which goes under Unpaid when the entry is owed and under Unalloc'd
        // otherwise. It turns negative when more was taken than the fee.
        const double Remainder = Fee - Cash - PayPal - Bank;
        Out.At(2, TreasurerReportField(Fields, DriverField), FontD);
        Out.At(25, TreasurerReportField(Fields, ID2Field));
        // The fee is printed as the text in the record, while the sums use its converted number.
        Out.At(32, TreasurerReportField(Fields, FeeField));
        Out.At(40, FixedMoney(Cash));
        Out.At(48, FixedMoney(PayPal));
        Out.At(56, FixedMoney(Bank));
        if (Owed(Fields)) {
            Out.At(64, FixedMoney(0));
            Out.At(72, FixedMoney(Remainder));
            Unpaid += Remainder;
        } else {
            Out.At(64, FixedMoney(Remainder));
            Out.At(72, FixedMoney(0));
            Unallocated += Remainder;
        }
        double Misc = 0;
        for (int Item = 0; Item < Items; ++Item) {
            // An item the record has no count for adds 0, as does an unreadable count. Counts
            // beyond the items in the preferences are not read.
            const qint64 Quantity = TreasurerReportField(Fields, FirstMiscField + Item).trimmed().toLongLong();
            // The price comes from the present preferences because the record holds counts alone:
            // 3 items at 2.50 give 7.50, and a later price change alters the amount for old
            // records too.
            const double ItemAmount = double(Quantity) * P.AutoCalcMiscFee.GetValue(Item + 1);
            Misc += ItemAmount;
            ItemTotals[Item] += ItemAmount;
            ItemQuantities[Item] += Quantity;
        }
        // The misc fees have their column only where they are charged.
        if (P.AutoCalcUse)
            Out.At(80, NumberMoney(Misc));
        Out.NewLine();
        Out.BreakHint();
        MiscSum += Misc;
        FeeSum += Fee;
        CashSum += Cash;
        PayPalSum += PayPal;
        BankSum += Bank;
        ClassFees += Fee;
        ++ClassEntries;
        ++Entries;
    }

    Out.NewLine();
    Out.At(2, QStringLiteral("Total Entries"), FontI);
    Out.At(32, QStringLiteral("Total Fees"));
    Out.At(40, QStringLiteral("Total Misc"));
    Out.At(56, QStringLiteral("Grand Total"));
    Out.NewLine();
    Out.NewLine();
    // These totals cover the records that passed the choice, not the whole file.
    Out.At(2, QString::number(Entries));
    Out.At(32, NumberMoney(FeeSum));
    Out.At(40, NumberMoney(MiscSum));
    Out.At(56, NumberMoney(FeeSum + MiscSum));
    Out.NewLine();
    if (P.AutoCalcUse) {
        Out.NewLine();
        // Together these five sums make up the total fees, apart from rounding: each fee is split
        // into cash, PayPal, bank and a remainder, and the remainder goes to either Unallocated or
        // Unpaid. The fee of 20 above, if not owed, adds 5 to Unallocated, 5 to Cash and 10 to
        // PayPal.
        const QList<QPair<QString, double>> Channels = {{QStringLiteral("Unallocated"), Unallocated},
                                                        {QStringLiteral("Unpaid"), Unpaid},
                                                        {QStringLiteral("Cash"), CashSum},
                                                        {QStringLiteral("Bank Deposit"), BankSum},
                                                        {QStringLiteral("PayPal"), PayPalSum}};
        for (const auto& [Label, Value] : Channels) {
            Out.At(48, Label, FontI);
            Out.At(64, NumberMoney(Value));
            Out.NewLine();
        }
    }
    Out.NewLine();
    PrintItemsTable(Out, {2, 32, 40, 48}, ItemQuantities, ItemTotals);
    // The job is closed after the last output. The earlier returns all happen before a job exists,
    // so none of them leaves one open.
    Job->PrinterClose(true);
}

void PrintOldTreasurer()
{
    // This report lists current entries alone, so the question goes without the note about deleted
    // drivers.
    const std::optional<TTreasurerChoice> Choice = AskTreasurerChoice(false);
    if (!Choice)
        return;
    std::unique_ptr<TPrintSystem> Job = OpenTreasurerJob(*Choice);
    if (!Job)
        return;
    const TPreferences& P = *LivePreferences;
    const QString Driver = P.DescriptionDriver;
    TReportWriter Out(*Job);
    const int Items = std::max(P.AutoCalcMiscDesc.GetLength(), P.AutoCalcMiscFee.GetLength());
    QList<double> ItemTotals(Items, 0.0);
    QList<qint64> ItemQuantities(Items, 0);
    // Race number 0 has no race behind it, so the round is set to 0 without looking into
    // OverallRaces.
    const int Round = OverallRaceNumber == 0 ? 0 : OverallRaces->RoundNo.GetValue(OverallRaceNumber);
    double MiscSum = 0;
    int Entries = 0;
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
        const QString ClassName = RaceData->Name.GetValue(Row);
        // A race row without a class name is unused and gets no block.
        if (ClassName.trimmed().isEmpty())
            continue;
        const QString Title = ClassName.trimmed() + QLatin1Char(' ')
                              + OutputCall::ConvertGroup(ClassName, RaceData->Group.GetValue(Row), RaceData->Method.GetValue(Row), Round);
        Out.NewLine(FontI, Title);
        Out.NewLine(FontD);
        Out.NewLine(FontI, Driver + QStringLiteral("'s Name"));
        Out.At(25, P.DescriptionID2);
        Out.At(33, QStringLiteral("Entry Fee"));
        if (P.AutoCalcUse)
            Out.At(50, QStringLiteral("Miscellaneous Fees"));
        Out.NewLine(FontD);
        double ClassFees = 0;
        int ClassEntries = 0;
        // The slots are walked up to the maximum and not just to the first blank name, so entries
        // after a gap are still found.
        for (int Slot = 1; Slot <= P.MaximumCarsInRace; ++Slot) {
            const QString Name = RaceEntries->Name.GetValue(Row, Slot);
            if (Name.trimmed().isEmpty()
                || !PassesChoice(RaceEntries->EntryFeeOwed.GetValue(Row, Slot), RaceEntries->EntryFees.GetValue(Row, Slot),
                                 QString(RaceEntries->ID2.GetValue(Row, Slot)), *Choice))
                continue;
            Out.At(1, Name);
            if (P.AutoCalcUse) {
                Out.At(25, QString(RaceEntries->ID2.GetValue(Row, Slot)));
                const std::optional<TAutoCalcResult> Result = AutoCalculate(Row, Slot, nullptr, false, true);
                // An entry without a result, or with no misc amounts in it, adds nothing to the
                // misc sums; its entry fee is printed either way.
                if (Result && !Result->MiscAmounts.isEmpty()) {
                    double Misc = 0;
                    for (int Item = 0; Item < Result->MiscAmounts.size(); ++Item) {
                        Misc += Result->MiscAmounts[Item];
                        // An amount beyond the known items still counts in the driver's misc sum
                        // but has no row in the items table; the test keeps both lists within
                        // their size.
                        if (Item < Items) {
                            ItemTotals[Item] += Result->MiscAmounts[Item];
                            // The result supplies the money here and the entry supplies the count,
                            // numbered from 1.
                            ItemQuantities[Item] += RaceEntries->AutoCalcMiscItems.GetValue(Row, Slot, Item + 1);
                        }
                    }
                    Out.At(33, NumberMoney(RaceEntries->EntryFees.GetValue(Row, Slot)));
                    Out.At(50, NumberMoney(Misc));
                    MiscSum += Misc;
                } else {
                    Out.At(33, NumberMoney(RaceEntries->EntryFees.GetValue(Row, Slot)));
                }
                if (!RaceEntries->AutoCalcFees.GetValue(Row, Slot))
                    Out.At(50, QStringLiteral("(Manual Fee: ") + RaceEntries->FeeReason.GetValue(Row, Slot) + QLatin1Char(')'));
            } else {
                Out.At(33, NumberMoney(RaceEntries->EntryFees.GetValue(Row, Slot)));
            }
            Out.NewLine();
            // The class sum takes in just the entries listed, unlike the meeting's race fees
            // further down.
            ClassFees += RaceEntries->EntryFees.GetValue(Row, Slot);
            ++ClassEntries;
            ++Entries;
        }
        Out.NewLine();
        Out.At(1, Title + QStringLiteral(" Entries=") + NumberMoney(ClassFees) + QLatin1Char(' ') + Driver + QStringLiteral("s=")
                      + QString::number(ClassEntries),
               FontI);
        Out.NewLine();
        Out.BreakHint();
    }

    // The race fees of the whole meeting, whichever entries were listed.
    double AllFees = 0;
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
        for (int Slot = 1; Slot <= P.MaximumCarsInRace; ++Slot)
            if (!RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())
                AllFees += RaceEntries->EntryFees.GetValue(Row, Slot);
    Out.NewLine();
    Out.At(1, QStringLiteral("Total Entries"), FontI);
    Out.At(33, QStringLiteral("Total Race Fees"));
    if (P.AutoCalcUse) {
        Out.At(50, QStringLiteral("Total Miscellaneous"));
        Out.At(79, QStringLiteral("Grand Total"));
    }
    Out.NewLine();
    // The count is of listed entries and the fees are of all entries. With paid entries chosen,
    // one listed at 10 and one left out at 15, this prints 1 entry and race fees of 25.
    Out.At(1, QString::number(Entries), FontI);
    Out.At(33, NumberMoney(AllFees));
    // Without the automatic fees there is no misc heading, so no misc total under it.
    if (P.AutoCalcUse) {
        Out.At(50, NumberMoney(MiscSum));
        Out.At(79, NumberMoney(AllFees + MiscSum));
    }
    Out.NewLine();
    Out.NewLine();
    // The columns follow this report's own layout. With automatic fees off nothing was added to
    // the item lists, and the table shows its headings alone.
    PrintItemsTable(Out, {1, 33, 50, 67}, ItemQuantities, ItemTotals);
    Job->PrinterClose(true);
}
