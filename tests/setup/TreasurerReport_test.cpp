/*
 * Checks the two treasurer's reports by answering their choice dialog from a script and examining
 * what reaches the printer. The first fixture saves records to the treasurer's file for
 * PrintTreasurer; the one derived from it fills RaceEntries for PrintOldTreasurer. In the recorded
 * tests a TRecordedCalls object has to be alive during the print, and its lines are compared
 * afterwards. Two tests use the real print system instead and read the text, CSV and PDF files it
 * writes, with MeetingReportsDirectory pointed at a test folder meanwhile.
 */
#include "setup/TreasurerReport.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "output/PrintJob.h"
#include "setup/TreasurerData.h"

#include "SetupTest.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <cmath>
#include <tuple>

namespace {

class TreasurerReportTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        QDir().mkpath(SaveDirectory);
        // Records store only quantities of misc items, so the misc amounts expected below follow
        // from these two unit fees, 3.50 and 2.00.
        LivePreferences->AutoCalcUse = true;
        LivePreferences->AutoCalcMiscDesc.SetValue(1, QStringLiteral("Pit pass"));
        LivePreferences->AutoCalcMiscFee.SetValue(1, 3.5);
        LivePreferences->AutoCalcMiscDesc.SetValue(2, QStringLiteral("Sticker"));
        LivePreferences->AutoCalcMiscFee.SetValue(2, 2);
        MeetingDateText = QStringLiteral("14/12/2026");
    }

    // Paid in full; owed; exempt with no fee; not exempt with no fee; overpaid.
    static void WriteRecords()
    {
        // After the owed flag come the three payments, then the quantities of misc items 1 and 2.
        // Cy Roe and Di Fox have no quantities, which the report shows as 0.00. Touring is listed
        // first here, yet the report starts with Buggy.
        QStringList Records = {
            QStringLiteral("Touring,\"Ann Lee\",M,10.00,False,4.00,3.00,3.00,2,0"),
            QStringLiteral("Touring,\"Bob Hay\",N,5.00,True,1.00,0.00,0.00,0,-1"),
            QStringLiteral("Buggy,\"Cy Roe\",X,0.00,False,0.00,0.00,0.00"),
            QStringLiteral("Buggy,\"Di Fox\",N,0.00,False,0.00,0.00,0.00"),
            QStringLiteral("Touring,\"Eve Ng\",M,10.00,False,12.00,0.00,0.00,0,0"),
        };
        SaveTreasurerData(Records);
    }

    // The lines of the report of the choice on button Button.
    static QStringList PrintedReport(int Button)
    {
        // Both objects must exist before PrintTreasurer runs: one answers its dialog, the other
        // takes its printer calls.
        TScriptedDialogs Dialogs;
        Dialogs.Answer(TDialogAnswer::Button(Button));
        TRecordedCalls Recorded;
        PrintTreasurer();
        return RecordedPrintLines(Recorded);
    }

    // Driver rows are found by the " 25:" before the status; heading rows have it too and are
    // skipped. From "2:Cy Roe 25:X 32:0.00" section() keeps "2:Cy Roe" and mid(2) cuts off the
    // "2:".
    static QStringList DriverLines(const QStringList& Lines)
    {
        QStringList Drivers;
        for (const QString& Line : Lines)
            if (Line.contains(QStringLiteral(" 25:")) && !Line.contains(QStringLiteral("'s Name")))
                Drivers << Line.section(QStringLiteral(" 25:"), 0, 0).mid(2);
        return Drivers;
    }
};

TEST_F(TreasurerReportTest, TheChoiceDecidesWhichEntriesArePrinted)
{
    WriteRecords();
    struct TCase {
        int Button;
        QString Heading;
        QStringList Drivers;
    };
    // Cy Roe, status X without a fee, belongs to both the paid and the unpaid list, while Di Fox,
    // status N without a fee, is only unpaid. Eve Ng's overpayment counts as paid; Bob Hay's part
    // payment of 1.00 does not.
    const QList<TCase> Cases = {
        {1, "All entries", {"Cy Roe", "Di Fox", "Ann Lee", "Bob Hay", "Eve Ng"}},
        {2, "Paid entries", {"Cy Roe", "Ann Lee", "Eve Ng"}},
        {3, "Unpaid entries", {"Cy Roe", "Di Fox", "Bob Hay"}},
    };
    for (const TCase& Case : Cases) {
        TScriptedDialogs Dialogs;
        Dialogs.Answer(TDialogAnswer::Button(Case.Button), QStringLiteral("Print Treasurer's Report"));
        TRecordedCalls Recorded;
        PrintTreasurer();
        EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")),
                  QList<QStringList>({{"Treasurer's Report", "P", "Treasurer's Report", "False"}}));
        const QStringList Lines = RecordedPrintLines(Recorded);
        EXPECT_EQ(Lines.first(), "998:" + Case.Heading);
        EXPECT_EQ(Lines[2], "Racer entries created 14/12/2026");
        EXPECT_EQ(DriverLines(Lines), Case.Drivers) << Case.Heading.toStdString();
        // Every class keeps its heading and subtotal, whatever passed.
        EXPECT_EQ(Lines.filter(QStringLiteral("2:Buggy Entries=")).size(), 1);
        EXPECT_EQ(Lines.filter(QStringLiteral("2:Touring Entries=")).size(), 1);
        EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrinterClose")), QList<QStringList>({{"True"}}));
    }
}

TEST_F(TreasurerReportTest, AmountsRemaindersAndTotalsOfTheAllEntriesReport)
{
    WriteRecords();
    const QStringList Lines = PrintedReport(1);
    // With nothing owed, the fee less the payments stands under Unalloc'd: Eve 10 - 12 = -2.00.
    // With the owed flag it stands under Unpaid: Bob 5 - 1 = 4.00. Misc is quantity times unit
    // fee, so Ann has 2 x 3.50 = 7.00. The channel lines add up to the fees, 17 + 3 + 3 + 4 - 2 =
    // 25, and misc of 7 - 2 = 5 brings the grand total to 30.
    const QStringList Expected = {
        "2:Buggy",
        "2:Racer's Name 25:Status 32:Entry Fee 40:Cash 48:PayPal 56:Bank 64:Unalloc'd 72:Unpaid 80:Misc Fees",
        "2:Cy Roe 25:X 32:0.00 40:0.00 48:0.00 56:0.00 64:0.00 72:0.00 80:0.00",
        "2:Di Fox 25:N 32:0.00 40:0.00 48:0.00 56:0.00 64:0.00 72:0.00 80:0.00",
        "2:Buggy Entries=0.00 Racers=2",
        "2:Touring",
        "2:Racer's Name 25:Status 32:Entry Fee 40:Cash 48:PayPal 56:Bank 64:Unalloc'd 72:Unpaid 80:Misc Fees",
        "2:Ann Lee 25:M 32:10.00 40:4.00 48:3.00 56:3.00 64:0.00 72:0.00 80:7.00",
        "2:Bob Hay 25:N 32:5.00 40:1.00 48:0.00 56:0.00 64:0.00 72:4.00 80:-2.00",
        "2:Eve Ng 25:M 32:10.00 40:12.00 48:0.00 56:0.00 64:-2.00 72:0.00 80:0.00",
        "2:Touring Entries=25.00 Racers=3",
        "2:Total Entries 32:Total Fees 40:Total Misc 56:Grand Total",
        "2:5 32:25.00 40:5.00 56:30.00",
        "48:Unallocated 64:-2.00",
        "48:Unpaid 64:4.00",
        "48:Cash 64:17.00",
        "48:Bank Deposit 64:3.00",
        "48:PayPal 64:3.00",
        "2:Description 32:Quantity 40:Unit Cost 48:Total",
        "2:Pit pass 32:2 40:3.50 48:7.00",
        "2:Sticker 32:-1 40:2.00 48:-2.00",
    };
    // Once the blanks are gone, the choice heading and the date line are the first two lines;
    // mid(2) skips them.
    QStringList Filled = Lines;
    Filled.removeAll(QString());
    // The lines in this order, with the report's blank lines between them left out.
    EXPECT_EQ(Filled.mid(2), Expected);
}

TEST_F(TreasurerReportTest, NoDataOrCancelPrintsNothing)
{
    {
        // Nothing has been saved yet, so the choice is not even offered. The block ends this
        // script and recorder before the second case creates its own.
        TScriptedDialogs Dialogs;
        TRecordedCalls Recorded;
        PrintTreasurer();
        EXPECT_TRUE(Dialogs.Texts().isEmpty());
        EXPECT_TRUE(Recorded.Routines().isEmpty());
    }
    WriteRecords();
    TScriptedDialogs Dialogs;
    // Button 4 cancels. Records exist by now, so the answer alone stops the report.
    Dialogs.Answer(TDialogAnswer::Button(4));
    TRecordedCalls Recorded;
    PrintTreasurer();
    EXPECT_TRUE(Recorded.Routines().isEmpty());
}

TEST_F(TreasurerReportTest, WithoutAutoCalcTheMiscColumnsAndChannelLinesAreLeftOut)
{
    LivePreferences->AutoCalcUse = false;
    WriteRecords();
    const QStringList Lines = PrintedReport(1);
    // The quantities are still in the file; the preference alone hides them. The Description
    // heading stays, with no Pit pass row beneath it.
    EXPECT_TRUE(Lines.filter(QStringLiteral("Misc Fees")).isEmpty());
    EXPECT_TRUE(Lines.filter(QStringLiteral("48:Unallocated")).isEmpty());
    EXPECT_TRUE(Lines.filter(QStringLiteral("2:Pit pass")).isEmpty());
    EXPECT_EQ(Lines.last(), QString());
    EXPECT_EQ(Lines.filter(QStringLiteral("2:Description")).size(), 1);
}

TEST_F(TreasurerReportTest, PaidEntriesWhenEveryoneOwesKeepEveryClassWithZeroTotals)
{
    // Ann's Pit pass is worth 3.50 and her unpaid fee is 10.00, yet the totals below are all zero:
    // a record the choice leaves out adds nothing to subtotals, misc or channels.
    QStringList Records = {QStringLiteral("Touring,\"Ann Lee\",M,10.00,True,0.00,0.00,0.00,1,0"),
                           QStringLiteral("Buggy,\"Cy Roe\",N,8.00,True,0.00,0.00,0.00,0,0")};
    SaveTreasurerData(Records);
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Button(2));
    TRecordedCalls Recorded;
    PrintTreasurer();
    const QStringList Lines = RecordedPrintLines(Recorded);
    EXPECT_TRUE(DriverLines(Lines).isEmpty());
    EXPECT_EQ(Lines.filter(QStringLiteral("'s Name")).size(), 2);
    EXPECT_TRUE(Lines.contains(QStringLiteral("2:Buggy Entries=0.00 Racers=0")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("2:Touring Entries=0.00 Racers=0")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("2:0 32:0.00 40:0.00 56:0.00")));
    for (const QString Channel : {"Unallocated", "Unpaid", "Cash", "Bank Deposit", "PayPal"})
        EXPECT_TRUE(Lines.contains(QStringLiteral("48:") + Channel + QStringLiteral(" 64:0.00"))) << Channel.toStdString();
}

TEST_F(TreasurerReportTest, ACreditIsAPaidEntryNotOneThatCostsNothing)
{
    QStringList Records = {QStringLiteral("Touring,\"Ann Lee\",M,-5.00,False,0.00,0.00,0.00,0,0"),
                           QStringLiteral("Buggy,\"Cy Roe\",N,0.00,False,0.00,0.00,0.00,0,0")};
    SaveTreasurerData(Records);
    // Each tuple holds the button, then whether Ann and Cy are listed. A fee of -5.00 counts as
    // paid although no payment is recorded, so the rule cannot be "fee above zero"; only Cy's fee
    // of exactly 0.00 with status N is unpaid.
    for (const auto& [Button, Ann, Cy] : {std::tuple{2, true, false}, std::tuple{3, false, true}}) {
        TScriptedDialogs Dialogs;
        Dialogs.Answer(TDialogAnswer::Button(Button));
        TRecordedCalls Recorded;
        PrintTreasurer();
        const QStringList Lines = RecordedPrintLines(Recorded);
        EXPECT_EQ(!Lines.filter(QStringLiteral("Ann Lee")).isEmpty(), Ann) << Button;
        EXPECT_EQ(!Lines.filter(QStringLiteral("Cy Roe")).isEmpty(), Cy) << Button;
    }
}

TEST_F(TreasurerReportTest, AnItemThatCostsNothingStillShowsHowManyWereTaken)
{
    // At a unit fee of 0 the amount is 0.00 whatever the quantity, so a row must not be left out
    // because of its amount.
    LivePreferences->AutoCalcMiscFee.SetValue(2, 0);
    WriteRecords();
    const QStringList Lines = PrintedReport(1);
    EXPECT_TRUE(Lines.contains(QStringLiteral("2:Sticker 32:-1 40:0.00 48:0.00")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("2:Pit pass 32:2 40:3.50 48:7.00")));
}

TEST_F(TreasurerReportTest, ADamagedTreasurerFileIsReportedAndNothingPrinted)
{
    WriteRecords();
    QStringList Lines = ReadCrLfLines(TreasurerFileName());
    ASSERT_GE(Lines.size(), 2);
    // One record cut short after the driver stops the whole report, even with five good ones
    // before it.
    Lines << QStringLiteral("Touring,\"Zed\"");
    WriteCrLfLines(TreasurerFileName(), Lines);
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    TRecordedCalls Recorded;
    PrintTreasurer();
    // A single dialog means the error was shown and the choice never came up. The message holds
    // the record written anew, so Zed has lost the quotes given above.
    ASSERT_EQ(Dialogs.Texts().size(), 1);
    EXPECT_TRUE(Dialogs.Texts().first().contains(QStringLiteral("Touring,Zed"))) << Dialogs.Texts().first().toStdString();
    EXPECT_TRUE(Recorded.Routines().isEmpty());
}

// The text file of the report, line for line as the printer's text destination writes it.
TEST_F(TreasurerReportTest, TheTextFileMatchesTheKeptCopy)
{
    WriteRecords();
    // The real print system writes a file, so the report folder is redirected and created before
    // printing. The folder name is a global and is put back as soon as the file has been read.
    TScopedRealPrintSystem Real;
    const QString OldReports = MeetingReportsDirectory;
    MeetingReportsDirectory = VersionDataArea + QStringLiteral("/Reports");
    QDir().mkpath(MeetingReportsDirectory);
    LivePreferences->PrinterDestinationAll = QStringLiteral("D");
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Button(1));
    PrintTreasurer();
    const QStringList Lines = ReadCrLfLines(MeetingReportsDirectory + QStringLiteral("/Treasurer's_Report.prn"));
    MeetingReportsDirectory = OldReports;
    // An intended change of the layout needs this fixture file updated too; on a mismatch the
    // message shows all the lines just printed.
    EXPECT_EQ(Lines, ReadCrLfLines(QStringLiteral(TARVEX_TEST_FIXTURES "/reports/TreasurersReport.prn")))
        << Lines.join(QLatin1Char('\n')).toStdString();
}

// The CSV file and the PDF of the report without misc fees: every value stands under its heading.
TEST_F(TreasurerReportTest, CsvAndPdfRowsStandUnderTheirHeadings)
{
    LivePreferences->AutoCalcUse = false;
    WriteRecords();
    TScopedRealPrintSystem Real;
    const QString OldReports = MeetingReportsDirectory;
    MeetingReportsDirectory = VersionDataArea + QStringLiteral("/Reports");
    QDir().mkpath(MeetingReportsDirectory);
    // Each print raises the choice dialog again and so needs its own script. The destination comes
    // from the preference: C gives the CSV file, Q the PDF.
    const auto Print = [](const QString& Destination) {
        LivePreferences->PrinterDestinationAll = Destination;
        TScriptedDialogs Dialogs;
        Dialogs.Answer(TDialogAnswer::Button(1));
        PrintTreasurer();
    };
    Print(QStringLiteral("C"));
    const QStringList Csv = ReadCrLfLines(MeetingReportsDirectory + QStringLiteral("/Treasurer's_Report.csv"));
    QStringList Heading;
    int Rows = 0;
    for (const QString& Line : Csv) {
        const QStringList Fields = CommaTextSplit(Line);
        // Heading is replaced at each heading row, so a driver row is measured against the nearest
        // one above it.
        if (Line.contains(QStringLiteral("Entry Fee"))) {
            Heading = Fields;
            continue;
        }
        // Cy Roe and Di Fox are passed over because their fee of 0.00 would fail the check for an
        // amount above 0.
        if (!Line.contains(QStringLiteral("Ann Lee")) && !Line.contains(QStringLiteral("Bob Hay")) && !Line.contains(QStringLiteral("Eve Ng")))
            continue;
        ++Rows;
        EXPECT_EQ(Fields.size(), Heading.size()) << qPrintable(Line);
        EXPECT_TRUE(QStringList({"Ann Lee", "Bob Hay", "Eve Ng"}).contains(Fields.value(Heading.indexOf(QStringLiteral("Racer's Name")))))
            << qPrintable(Line);
        EXPECT_GT(Fields.value(Heading.indexOf(QStringLiteral("Entry Fee"))).toDouble(), 0) << qPrintable(Line);
    }
    // Without this count, a loop that matched no row would pass unnoticed.
    EXPECT_EQ(Rows, 3) << qPrintable(Csv.join(QLatin1Char('\n')));

    // GTEST_SKIP leaves the test at once, so the directory is put back first. The CSV checks have
    // already run.
    if (!PdfReaderInstalled()) {
        MeetingReportsDirectory = OldReports;
        GTEST_SKIP() << "pdftotext is not installed";
    }
    Print(QStringLiteral("Q"));
    const QStringList Pdfs = QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(Pdfs.size(), 1);
    const QList<TPdfWord> Words = PdfWords(QDir(MeetingReportsDirectory).filePath(Pdfs.first()));
    MeetingReportsDirectory = OldReports;
    // On the line of Ann Lee: as many amounts as amount headings (Entry Fee to Unpaid), each
    // starting within its heading's column.
    const TPdfWord Ann = PdfWordNamed(Words, QStringLiteral("Ann"));
    const TPdfWord Fee = PdfWordNamed(Words, QStringLiteral("Entry"));
    QList<double> Amounts;
    // The same page and nearly the same height make up a line; the left limit drops the name and
    // status.
    for (const TPdfWord& Word : Words)
        if (Word.Page == Ann.Page && std::abs(Word.YMin - Ann.YMin) < 2 && Word.XMin >= Fee.XMin - 1)
            Amounts << Word.XMin;
    QList<double> Headings;
    // "Entry Fee" arrives as two words, so the second is dropped to count the heading once. That
    // leaves Entry, Cash, PayPal, Bank, Unalloc'd and Unpaid, six in all, as Misc Fees is absent
    // with AutoCalcUse off.
    for (const TPdfWord& Word : Words)
        if (Word.Page == Fee.Page && std::abs(Word.YMin - Fee.YMin) < 2 && Word.XMin >= Fee.XMin - 1 && Word.Text != QStringLiteral("Fee"))
            Headings << Word.XMin;
    EXPECT_EQ(Amounts.size(), 6);
    EXPECT_EQ(Headings.size(), 6);
}

// Entries of the meeting itself: the older report.
class OldTreasurerReportTest : public TreasurerReportTest {
protected:
    void SetUp() override
    {
        TreasurerReportTest::SetUp();
        // The meeting is marked as loaded and its entries are set directly, without a treasurer's
        // file. The fees are 10 + 5 + 7 = 22, of which only Bob's 5 is owed.
        MeetingDataLoaded = true;
        RaceRow(1, QStringLiteral("Touring"), u'A', 3, 1);
        RaceRow(2, QStringLiteral("Buggy"), u'A', 3, 1);
        Entry(1, 1, QStringLiteral("Ann Lee"), 10, false);
        Entry(1, 2, QStringLiteral("Bob Hay"), 5, true);
        Entry(2, 1, QStringLiteral("Cy Roe"), 7, false);
    }
    static void Entry(int Row, int Slot, const QString& Name, double Fee, bool Owed)
    {
        RaceEntries->Name.SetValue(Row, Slot, Name);
        RaceEntries->EntryFees.SetValue(Row, Slot, Fee);
        RaceEntries->EntryFeeOwed.SetValue(Row, Slot, Owed);
        RaceEntries->ID2.SetValue(Row, Slot, u'N');
        // Fees set by hand, so that printing leaves them as they are.
        RaceEntries->AutoCalcFees.SetValue(Row, Slot, false);
        RaceEntries->FeeReason.SetValue(Row, Slot, QStringLiteral("junior"));
    }
};

TEST_F(OldTreasurerReportTest, PaidEntriesStillCountTheRaceFeesOfEveryEntry)
{
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Button(2), QStringLiteral("Print Treasurer's Report"));
    TRecordedCalls Recorded;
    PrintOldTreasurer();
    ASSERT_EQ(Dialogs.Texts().size(), 1);
    EXPECT_FALSE(Dialogs.Texts().first().contains(QStringLiteral("NOTE")));
    const QStringList Lines = RecordedPrintLines(Recorded);
    EXPECT_EQ(Lines.first(), QStringLiteral("998:Paid entries"));
    EXPECT_TRUE(Lines.contains(QStringLiteral("1:Ann Lee 25:N 33:10.00 50:(Manual Fee: junior)")));
    EXPECT_TRUE(Lines.filter(QStringLiteral("Bob Hay")).isEmpty());
    // Subtotals cover the listed entries only, 10 and 7, while the total race fees further down
    // are 22.00 because Bob's 5 is included. PrintTreasurer differs: its totals leave out what the
    // choice drops.
    EXPECT_TRUE(Lines.contains(QStringLiteral("1:Touring A Entries=10.00 Racers=1")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("1:Buggy A Entries=7.00 Racers=1")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("1:Total Entries 33:Total Race Fees 50:Total Miscellaneous 79:Grand Total")));
    // Two entries listed, the fees of all three counted.
    EXPECT_TRUE(Lines.contains(QStringLiteral("1:2 33:22.00 50:0.00 79:22.00")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("1:Description 33:Quantity 50:Unit Cost 67:Total")));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrinterClose")), QList<QStringList>({{"True"}}));
}

TEST_F(OldTreasurerReportTest, CalculatedFeesGiveTheMiscAmountsAndTheirQuantities)
{
    RaceEntries->AutoCalcFees.SetValue(1, 1, true);
    RaceEntries->AutoCalcMiscItems.SetValue(1, 1, 1, 2);
    RaceEntries->AutoCalcMiscItems.SetValue(1, 1, 2, 3);
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Button(1));
    TRecordedCalls Recorded;
    PrintOldTreasurer();
    const QStringList Lines = RecordedPrintLines(Recorded);
    const QStringList Ann = Lines.filter(QStringLiteral("1:Ann Lee"));
    ASSERT_EQ(Ann.size(), 1);
    // 2 x 3.50 + 3 x 2.00 = 13.00. Only the end of the line is compared, so the test does not
    // depend on the entry fee printed before it.
    EXPECT_TRUE(Ann.first().endsWith(QStringLiteral(" 50:13.00"))) << Ann.first().toStdString();
    EXPECT_TRUE(Lines.contains(QStringLiteral("1:Pit pass 33:2 50:3.50 67:7.00")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("1:Sticker 33:3 50:2.00 67:6.00")));
}

TEST_F(OldTreasurerReportTest, WithoutAutoCalcTheTotalsLineHasNoMiscAmount)
{
    LivePreferences->AutoCalcUse = false;
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Button(1));
    TRecordedCalls Recorded;
    PrintOldTreasurer();
    const QStringList Lines = RecordedPrintLines(Recorded);
    // Button 1 lists all three entries, hence 3 and 22.00. Each entry still has a fee reason, yet
    // no Manual Fee note appears while AutoCalcUse is off.
    EXPECT_TRUE(Lines.contains(QStringLiteral("1:Total Entries 33:Total Race Fees")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("1:3 33:22.00")));
    EXPECT_TRUE(Lines.filter(QStringLiteral("Miscellaneous")).isEmpty());
    EXPECT_TRUE(Lines.filter(QStringLiteral("Manual Fee")).isEmpty());
}

TEST_F(OldTreasurerReportTest, CancelPrintsNothing)
{
    // The fixture has entries ready to print, so only the Cancel answer keeps the printer idle.
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Button(4));
    TRecordedCalls Recorded;
    PrintOldTreasurer();
    EXPECT_TRUE(Recorded.Routines().isEmpty());
}

}  // namespace
