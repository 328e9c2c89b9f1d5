/*
 * Runs the membership receipts from the chooser dialog to the finished print, over three drivers
 * of whom two hold a membership number. An answer to the modal dialog is queued first, because
 * PrintMembershipReceipts opens it and waits for it. Most of the tests then compare recorded print
 * calls, while one prints for real and counts the pages of the PDF. The tests share the driver
 * table and LivePreferences, which SetUp fills again before each test. They also check what must
 * stay unchanged: the driver order, and the field choice after a cancel.
 */
#include "output/MembershipReceipts.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCustomDialogForm.h"
#include "model/GlobalData.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "setup/DriverDatabaseTest.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class MembershipReceiptsTest : public TDriverDatabaseTest {
protected:
    void SetUp() override
    {
        TDriverDatabaseTest::SetUp();
        // Cy, Al and Zoe become drivers 1, 2 and 3, which is neither surname order nor number
        // order, so a sorted listing can be told from the table's own order.
        MakeDrivers({QStringLiteral("Cy Cole"), QStringLiteral("Al Brown"), QStringLiteral("Zoe Adams")});
        Drivers().ID1.SetValue(1, 7);
        // A number of 0 means no membership, so Al Brown must not appear in the dialog.
        Drivers().ID1.SetValue(2, 0);
        Drivers().ID1.SetValue(3, 12);
        Drivers().Phonetic.SetValue(3, QStringLiteral("Zo-ee"));
        Drivers().EmailAddress.SetValue(3, QStringLiteral("zoe@example.org"));
        Drivers().Club.SetValue(3, QStringLiteral("Hills"));
        LivePreferences->MembershipReceiptText = QStringLiteral("Thank you for your membership.");
    }

    // Chooses every listed driver and, besides the fields already chosen, field numbers Extra.
    void ChooseAll(const QList<int>& Extra, QStringList* Listed = nullptr)
    {
        // The lambda runs only once the dialog is open, after ChooseAll has returned. Extra is
        // therefore captured by copy, while Listed must point to a list that outlives the print
        // call.
        RunOnModalDialog([Extra, Listed](TCustomDialogForm* Dialog) {
            auto* Items = Dialog->findChild<QListWidget*>(QStringLiteral("ItemsList"));
            for (int i = 0; Listed && i < Items->count(); ++i)
                *Listed << Items->item(i)->text();
            // Field numbers count from 1 and list rows from 0, so field 17 is row 16.
            auto* Fields = Dialog->findChild<QListWidget*>(QStringLiteral("FieldsList"));
            for (int Number : Extra)
                Fields->item(Number - 1)->setSelected(true);
            Dialog->findChild<QPushButton*>(QStringLiteral("SelectAllButton"))->click();
            Dialog->OKButton->click();
        });
    }
};

TEST_F(MembershipReceiptsTest, MembersGetAReceiptEachInSurnameOrder)
{
    QStringList Status;
    TScopedSeam<TStatusBarMessageRoutine> StatusSeam(StatusBarMessageRoutine, [&Status](const QString& Text, const QString& Options) {
        Status << Text + QLatin1Char('|') + Options;
    });
    QStringList Listed;
    ChooseAll({5, 16, 17}, &Listed);
    TRecordedCalls Recorded;
    PrintMembershipReceipts();
    // The driver without a membership number is not offered.
    EXPECT_EQ(Listed, QStringList({"Zoe Adams", "Cy Cole"}));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).value(0).value(0), QStringLiteral("Membership Receipt"));
    const QStringList Lines = RecordedPrintLines(Recorded);
    EXPECT_EQ(Lines.filter(QStringLiteral("10:Date: 35:")).size(), 2);
    EXPECT_EQ(Lines.filter(QStringLiteral("#1000")).size(), 1);
    // The recorded line containing #1000 occurs once for two receipts. Its position between Zoe's
    // name and Cy's shows that it separates them and that Adams comes before Cole.
    const int Break = int(Lines.indexOf(QRegularExpression(QStringLiteral(".*#1000.*"))));
    const int Zoe = int(Lines.indexOf(QStringLiteral("10:Driver Name 35:Zoe Adams")));
    const int Cy = int(Lines.indexOf(QStringLiteral("10:Driver Name 35:Cy Cole")));
    EXPECT_TRUE(Zoe >= 0 && Zoe < Break && Break < Cy) << Lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Lines.contains(QStringLiteral("10:Club 35:Hills")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("10:Email 35:zoe@example.org")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("10:") + LivePreferences->DescriptionID1 + QStringLiteral(" 35:12")));
    // Zoe does have a phonetic name, so its absence shows that a field not chosen is left out, not
    // that it was empty.
    EXPECT_TRUE(Lines.filter(QStringLiteral("Zo-ee")).isEmpty());
    EXPECT_TRUE(Lines.filter(QStringLiteral("Phonetic")).isEmpty());
    EXPECT_EQ(Lines.filter(QStringLiteral("10:Thank you for your membership.")).size(), 2);
    // The 12 is Zoe's membership number; the part after the bar is the options argument of the
    // status routine.
    EXPECT_TRUE(Status.contains(QStringLiteral("Membership Receipts - printing: 12...|R")));
    EXPECT_TRUE(Status.contains(QStringLiteral("Membership Receipts - printed.|")));
    // The choice is kept, in the set's file too; the database itself is as it was.
    EXPECT_TRUE(LivePreferences->MembershipReportFields.GetValue(17));
    // A fresh object loaded from disk proves that the choice was written, which the live
    // preferences alone could not show.
    TPreferences Saved;
    Saved.LoadFromDisk(CurrentPreferenceNumber, false);
    EXPECT_TRUE(Saved.MembershipReportFields.GetValue(17));
    EXPECT_EQ(NameOrder(), QStringLiteral("Cy Cole|Al Brown|Zoe Adams"));
}

TEST_F(MembershipReceiptsTest, CancelPrintsAndKeepsNothing)
{
    // Field 17 is selected before Cancel is clicked, so the last check shows that a changed choice
    // is dropped.
    RunOnModalDialog([](TCustomDialogForm* Dialog) {
        Dialog->findChild<QListWidget*>(QStringLiteral("FieldsList"))->item(16)->setSelected(true);
        Dialog->CancelButton->click();
    });
    TRecordedCalls Recorded;
    PrintMembershipReceipts();
    EXPECT_TRUE(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).isEmpty());
    EXPECT_FALSE(LivePreferences->MembershipReportFields.GetValue(17));
}

TEST_F(MembershipReceiptsTest, TwoReceiptsMakeTwoPdfPages)
{
    TScopedRealPrintSystem Real;
    const QString OldReports = MeetingReportsDirectory;
    MeetingReportsDirectory = VersionDataArea + QStringLiteral("/Reports");
    QDir().mkpath(MeetingReportsDirectory);
    LivePreferences->PrinterDestinationAll = QStringLiteral("Q");
    ChooseAll({});
    PrintMembershipReceipts();
    const QStringList Files = QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.pdf")});
    const QString Folder = MeetingReportsDirectory;
    // Restored before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // keep the changed directory for later tests.
    MeetingReportsDirectory = OldReports;
    ASSERT_EQ(Files.size(), 1);
    QProcess Info;
    // Needs the pdfinfo tool on the search path; without it the wait below fails.
    Info.start(QStringLiteral("pdfinfo"), {Folder + QLatin1Char('/') + Files.first()});
    ASSERT_TRUE(Info.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(Info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
}

TEST_F(MembershipReceiptsTest, WithoutMembershipNumbersNoDriverIsOffered)
{
    // With every number at 0 the list is empty. The dialog is still accepted with OK, and even so
    // no print job may be created.
    for (int Driver = 1; Driver <= 3; ++Driver)
        Drivers().ID1.SetValue(Driver, 0);
    QStringList Listed;
    ChooseAll({}, &Listed);
    TRecordedCalls Recorded;
    PrintMembershipReceipts();
    EXPECT_TRUE(Listed.isEmpty());
    EXPECT_TRUE(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).isEmpty());
    EXPECT_EQ(NameOrder(), QStringLiteral("Cy Cole|Al Brown|Zoe Adams"));
}

}  // namespace
