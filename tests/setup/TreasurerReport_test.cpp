#include "setup/TreasurerReport.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "output/PrintJob.h"
#include "setup/TreasurerData.h"

#include "SetupTest.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class TreasurerReportTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        QDir().mkpath(SaveDirectory);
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
        QStringList Records = {
            QStringLiteral("Touring,\"Ann Lee\",M,10.00,False,4.00,3.00,3.00,2,0"),
            QStringLiteral("Touring,\"Bob Hay\",N,5.00,True,1.00,0.00,0.00,0,-1"),
            QStringLiteral("Buggy,\"Cy Roe\",X,0.00,False,0.00,0.00,0.00"),
            QStringLiteral("Buggy,\"Di Fox\",N,0.00,False,0.00,0.00,0.00"),
            QStringLiteral("Touring,\"Eve Ng\",M,10.00,False,12.00,0.00,0.00,0,0"),
        };
        SaveTreasurerData(Records);
    }

    // The printed items as lines: "column:text" items, a line end starting the next line.
    static QStringList PrintedLines(const TRecordedCalls& Recorded)
    {
        QStringList Lines{QString()};
        for (const QStringList& Call : Recorded.Arguments(QStringLiteral("Print"))) {
            const int Column = Call[0].toInt();
            if (Column == PRINT_NEW_LINE)
                Lines << Call[2];
            else if (Column != PRINT_PAGE_BREAK_HINT)
                Lines.last() += (Lines.last().isEmpty() ? QString() : QStringLiteral(" ")) + Call[0] + QLatin1Char(':') + Call[2];
        }
        return Lines;
    }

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
        const QStringList Lines = PrintedLines(Recorded);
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
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Button(1));
    TRecordedCalls Recorded;
    PrintTreasurer();
    const QStringList Lines = PrintedLines(Recorded);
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
    QStringList Filled = Lines;
    Filled.removeAll(QString());
    // The lines in this order, with the report's blank lines between them left out.
    EXPECT_EQ(Filled.mid(2), Expected);
}

TEST_F(TreasurerReportTest, NoDataOrCancelPrintsNothing)
{
    {
        TScriptedDialogs Dialogs;
        TRecordedCalls Recorded;
        PrintTreasurer();
        EXPECT_TRUE(Dialogs.Texts().isEmpty());
        EXPECT_TRUE(Recorded.Routines().isEmpty());
    }
    WriteRecords();
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Button(4));
    TRecordedCalls Recorded;
    PrintTreasurer();
    EXPECT_TRUE(Recorded.Routines().isEmpty());
}

TEST_F(TreasurerReportTest, WithoutAutoCalcTheMiscColumnsAndChannelLinesAreLeftOut)
{
    LivePreferences->AutoCalcUse = false;
    WriteRecords();
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Button(1));
    TRecordedCalls Recorded;
    PrintTreasurer();
    const QStringList Lines = PrintedLines(Recorded);
    EXPECT_TRUE(Lines.filter(QStringLiteral("Misc Fees")).isEmpty());
    EXPECT_TRUE(Lines.filter(QStringLiteral("48:Unallocated")).isEmpty());
    EXPECT_TRUE(Lines.filter(QStringLiteral("2:Pit pass")).isEmpty());
    EXPECT_EQ(Lines.last(), QString());
    EXPECT_EQ(Lines.filter(QStringLiteral("2:Description")).size(), 1);
}

}  // namespace
