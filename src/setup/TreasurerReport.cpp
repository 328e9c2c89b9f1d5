#include "setup/TreasurerReport.h"

#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "output/PrintJob.h"
#include "setup/TreasurerData.h"

#include <QLocale>
#include <cmath>
#include <optional>

namespace {

constexpr QChar FontD = u'D';
constexpr QChar FontH = u'H';
constexpr QChar FontI = u'I';
constexpr QChar KeepFont = u' ';
// Below a cent a fee counts as nothing.
constexpr double ZeroFee = 0.01;

// Fields of a treasurer record.
enum TTreasurerField { ClassField = 0, DriverField, ID2Field, FeeField, OwedField, CashField, PayPalField, BankField, FirstMiscField };

enum class TTreasurerChoice { All, Paid, Unpaid };

std::optional<TTreasurerChoice> AskTreasurerChoice()
{
    const int Answer = PopupAskButtons(
        QStringLiteral("Treasurer's report"),
        QStringLiteral("Print Treasurer's Report\r\nNOTE: this report includes ALL drivers, including drivers who have "
                       "entered and been deleted. If you wish to remove these, use Setup Meeting-Driver Setup-Edit "
                       "Treasurer Report Data"),
        QStringLiteral("Print all entries,Print paid entries,Print unpaid entries,Cancel"));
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

QString Field(const QStringList& Fields, int Index) { return Index < Fields.size() ? Fields[Index] : QString(); }
double Amount(const QStringList& Fields, int Index) { return Field(Fields, Index).trimmed().toDouble(); }
bool Owed(const QStringList& Fields) { return Field(Fields, OwedField).trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0; }

bool PassesChoice(const QStringList& Fields, TTreasurerChoice Choice)
{
    const bool Zero = std::fabs(Amount(Fields, FeeField)) < ZeroFee;
    switch (Choice) {
    case TTreasurerChoice::Paid: {
        const bool Exempt = Field(Fields, ID2Field).trimmed().toUpper() == QString(LivePreferences->AutoCalcExempt).toUpper();
        return !Owed(Fields) && (!Zero || Exempt);
    }
    case TTreasurerChoice::Unpaid: return Owed(Fields) || Zero;
    default: return true;
    }
}

// Amounts with the locale's separators: grouped as a number, or fixed without grouping.
QString NumberMoney(double Value) { return QLocale().toString(Value, 'f', 2); }
QString FixedMoney(double Value)
{
    QLocale Locale;
    Locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return Locale.toString(Value, 'f', 2);
}

// Prints through one job; every item goes with the same translation.
class TReportWriter {
public:
    explicit TReportWriter(TPrintSystem& Job) : FJob(Job) {}
    void At(int Column, const QString& Text, QChar Font = KeepFont) { FJob.Print(Column, Font, Text, false, PRINT_AS_IS); }
    void NewLine(QChar Font = KeepFont, const QString& Text = QString()) { At(PRINT_NEW_LINE, Text, Font); }
    void BreakHint() { At(PRINT_PAGE_BREAK_HINT, QString()); }

private:
    TPrintSystem& FJob;
};

}  // namespace

void PrintTreasurer()
{
    const std::unique_ptr<QStringList> Records = ReadTreasurerData();
    if (!Records)
        return;
    const std::optional<TTreasurerChoice> Choice = AskTreasurerChoice();
    if (!Choice)
        return;
    std::unique_ptr<TPrintSystem> Job = PrintSystemCreate(QStringLiteral("Treasurer's Report"), LivePreferences->PrinterDestinationAll, QStringLiteral("Treasurer's Report"), false);
    if (!Job)
        return;
    const TPreferences& P = *LivePreferences;
    const QString Driver = P.DescriptionDriver;
    TReportWriter Out(*Job);
    Out.At(PRINT_CONTINUE, ChoiceHeading(*Choice), FontH);
    Out.NewLine();
    Out.NewLine(FontI, Driver + QStringLiteral(" entries created ") + MeetingDateText);

    QStringList Lines = *Records;
    Lines.sort(Qt::CaseInsensitive);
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
        const QString Class = Field(Fields, ClassField);
        if (End || !ClassOpen || Class != ClassName) {
            if (ClassOpen) {
                Out.At(2,
                       ClassName.trimmed() + QStringLiteral(" Entries=") + NumberMoney(ClassFees) + QLatin1Char(' ') + Driver +
                           QStringLiteral("s=") + QString::number(ClassEntries),
                       FontI);
                Out.NewLine();
                Out.BreakHint();
            }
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
        if (!PassesChoice(Fields, *Choice))
            continue;
        const double Fee = Amount(Fields, FeeField);
        const double Cash = Amount(Fields, CashField);
        const double PayPal = Amount(Fields, PayPalField);
        const double Bank = Amount(Fields, BankField);
        const double Remainder = Fee - Cash - PayPal - Bank;
        Out.At(2, Field(Fields, DriverField), FontD);
        Out.At(25, Field(Fields, ID2Field));
        Out.At(32, Field(Fields, FeeField));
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
            const qint64 Quantity = Field(Fields, FirstMiscField + Item).trimmed().toLongLong();
            const double ItemAmount = double(Quantity) * P.AutoCalcMiscFee.GetValue(Item + 1);
            Misc += ItemAmount;
            ItemTotals[Item] += ItemAmount;
            ItemQuantities[Item] += Quantity;
        }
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
    Out.At(2, QString::number(Entries));
    Out.At(32, NumberMoney(FeeSum));
    Out.At(40, NumberMoney(MiscSum));
    Out.At(56, NumberMoney(FeeSum + MiscSum));
    Out.NewLine();
    if (P.AutoCalcUse) {
        Out.NewLine();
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
    Out.At(2, QStringLiteral("Description"), FontI);
    Out.At(32, QStringLiteral("Quantity"));
    Out.At(40, QStringLiteral("Unit Cost"));
    Out.At(48, QStringLiteral("Total"));
    Out.NewLine();
    Out.NewLine();
    if (P.AutoCalcUse) {
        // The quantity is counted, so an item priced at nothing still shows how many were taken.
        for (int Item = 0; Item < Items; ++Item) {
            Out.At(2, P.AutoCalcMiscDesc.GetValue(Item + 1), FontD);
            Out.At(32, QString::number(ItemQuantities[Item]));
            Out.At(40, NumberMoney(P.AutoCalcMiscFee.GetValue(Item + 1)));
            Out.At(48, NumberMoney(ItemTotals[Item]));
            Out.NewLine();
        }
        Out.NewLine();
    }
    Job->PrinterClose(true);
}
