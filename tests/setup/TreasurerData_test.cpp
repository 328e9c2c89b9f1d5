/*
 * Exercises the treasurer's file: a version line, then one comma-separated record per entry with
 * class, driver, status, fee, owed flag, three payments and any misc item counts. The fixture sets
 * up two classes and a file path inside SaveDirectory. A test then either fills RaceEntries and
 * lets the code write the file, or writes raw lines first and sees how they are read, listed,
 * deleted or edited. The checks look at the stored text itself, so they pin the format as well as
 * the values.
 */
#include "setup/TreasurerData.h"

#include "kit/tvCommaText.h"
#include "meeting/MeetingEntries.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "setup/DriverSlots.h"

#include "SetupTest.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class TreasurerDataTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        QDir().mkpath(SaveDirectory);
        LivePreferences->MaximumCarsInRace = 4;
        for (int Slot = 1; Slot <= 4; ++Slot)
            LivePreferences->CarFlag.SetValue(Slot, QString::number(Slot));
        RaceRow(1, QStringLiteral("Touring"), QLatin1Char('A'), 2, 0);
        RaceRow(2, QStringLiteral("Buggy"), QLatin1Char('A'), 2, 0);
    }

    static QString File() { return SaveDirectory + QStringLiteral("/Treasurers Data.dat"); }

    static QStringList Read()
    {
        const std::unique_ptr<QStringList> Lines = ReadTreasurerData();
        return Lines ? *Lines : QStringList({"<none>"});
    }
};

TEST_F(TreasurerDataTest, RecordsWithCommasAndQuotesComeBackAsWritten)
{
    RaceRow(1, QStringLiteral("Touring, Open"), QLatin1Char('A'), 2, 0);
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Sam \"Flash\" O'Neil"));
    RaceEntries->ID2.SetValue(1, 1, u'M');
    RaceEntries->EntryFees.SetValue(1, 1, 12.5);
    RaceEntries->EntryFeeOwed.SetValue(1, 1, true);
    RaceEntries->EntryFeeCash.SetValue(1, 1, 2);
    RaceEntries->AutoCalcMiscItems.SetValue(1, 1, 2, -1);
    UpdateTreasurerData(0, nullptr);

    const QStringList Lines = Read();
    ASSERT_EQ(Lines.size(), 1);
    // Amounts get two decimals, 12.5 as 12.50, while misc counts stay whole and may be negative.
    // Item 1 was not set, yet it is written as 0 so that item 2's -1 keeps its position.
    EXPECT_EQ(CommaTextSplit(Lines[0]), QStringList({"Touring, Open", "Sam \"Flash\" O'Neil", "M", "12.50", "True", "2.00",
                                                     "0.00", "0.00", "0", "-1"}));
    EXPECT_EQ(ReadCrLfLines(File()).first(), "2018.2.7");
}

TEST_F(TreasurerDataTest, OlderLayoutsAreBroughtToTheCurrentOne)
{
    const QStringList Current = {"Touring", "Driver A", "A", "15.00", "False", "0.0", "0.0", "0.0", "3"};
    struct TCase {
        QByteArray Version;
        QByteArray Record;
    };
    // The 2018.2.5 record has an extra N after the status, which is dropped. Both older layouts
    // lack the three payments, which go in as 0.0 ahead of the misc count 3. The last case already
    // has the current layout.
    for (const TCase& Case : {TCase{"2018.2.5", "Touring,\"Driver A\",A,N,15.00,False,3"},
                              TCase{"2018.1", "Touring,\"Driver A\",A,15.00,False,3"},
                              TCase{"2018.2.9", "Touring,\"Driver A\",A,15.00,False,0.0,0.0,0.0,3"}}) {
        WriteFileBytes(File(), Case.Version + "\r\n" + Case.Record + "\r\n");
        const QStringList Lines = Read();
        ASSERT_EQ(Lines.size(), 1) << Case.Version.constData();
        EXPECT_EQ(CommaTextSplit(Lines[0]), Current) << Case.Version.constData();
    }
}

TEST_F(TreasurerDataTest, ADamagedRecordIsReportedAndSurvivesAnEntriesSave)
{
    const QByteArray Stored = "2018.2.9\r\nTouring,\"Driver A\",A,15.00\r\n";
    WriteFileBytes(File(), Stored);
    EXPECT_EQ(Read(), QStringList({"<none>"}));
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_EQ(Dialogs.Requests().last().Text, "Error reading Treasurer's Data: \r\nTouring,\"Driver A\",A,15.00");

    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Ann Lee"));
    ASSERT_TRUE(SaveEntries(false));
    // Saving entries must leave a file it could not read byte for byte alone; rewriting it would
    // lose the stored record.
    EXPECT_EQ(ReadFileBytes(File()), Stored);
}

TEST_F(TreasurerDataTest, DeletingARecordTakesTheFirstMatchAndRewritesSorted)
{
    WriteFileBytes(File(), "2018.2.9\r\nzeta,Zed,A,1.00,False,0.00,0.00,0.00\r\n"
                           "TOURING,\" ann lee \",A,2.00,False,0.00,0.00,0.00\r\n"
                           "Touring,\"Ann Lee\",A,3.00,False,0.00,0.00,0.00\r\n"
                           "alpha,Al,A,4.00,False,0.00,0.00,0.00\r\n");
    RaceEntries->Name.SetValue(1, 2, QStringLiteral("Ann Lee"));
    DeleteTreasurerRecord(1, 2);
    // The match ignores case and outer spaces, so the 2.00 record goes and the later 3.00 one
    // stays. Sorting ignores case too: by character code, Touring would come before alpha.
    EXPECT_EQ(ReadCrLfLines(File()), QStringList({"2018.2.7", "alpha,Al,A,4.00,False,0.00,0.00,0.00",
                                                  "Touring,\"Ann Lee\",A,3.00,False,0.00,0.00,0.00",
                                                  "zeta,Zed,A,1.00,False,0.00,0.00,0.00"}));
    EXPECT_TRUE(QFileInfo::exists(RollbackCopyFile(QChar(ROLLBACK_TREASURER), 0, 1)));
}

TEST_F(TreasurerDataTest, TheEditorListsOnlyDriversNoLongerEntered)
{
    const QStringList Lines = {"Touring,\"Ann Lee\",A,3.00,False,0.00,0.00,0.00",
                               "Touring,\"Gone Driver\",A,bad,False,0.00,0.00,0.00",
                               "Buggy,\"Ann Lee\",A,4.00,False,0.00,0.00,0.00"};
    // This matches the Touring record despite its case and leading space. Nobody is entered in
    // Buggy, so Ann's record there is still listed: class and driver must both match.
    RaceEntries->Name.SetValue(1, 3, QStringLiteral(" ANN LEE"));
    const QList<TTreasurerEditRow> Rows = TreasurerEditRows(Lines);
    ASSERT_EQ(Rows.size(), 2);
    EXPECT_EQ(Rows[0].Driver, "Gone Driver");
    // Line is the zero-based index into the list passed in, so a row still leads to its record
    // after others were left out.
    EXPECT_EQ(Rows[0].Line, 1);
    EXPECT_EQ(Rows[1].ClassName, "Buggy");
    EXPECT_EQ(Rows[1].Line, 2);
    EXPECT_DOUBLE_EQ(TreasurerRecordFee(Lines[1]), 0);
    EXPECT_DOUBLE_EQ(TreasurerRecordFee(Lines[2]), 4);
}

TEST_F(TreasurerDataTest, EditedFeesAreWrittenInFullWithAPoint)
{
    // German writes 1234,50, and that comma would split the fee into two fields of the record.
    QLocale::setDefault(QLocale(QLocale::German));
    const QStringList Lines = {"Touring,\"Zed\",A,3.00,False,0.00,0.00,0.00,2",
                               "Buggy,\"Ann Lee\",A,4.00,True,0.00,0.00,0.00"};
    WriteEditedTreasurerData(Lines, {1234.50, 12345.67});
    QLocale::setDefault(QLocale::c());
    // Fees are paired with records by position and the order is kept, Touring ahead of Buggy;
    // unlike a deletion, an edit does not sort.
    EXPECT_EQ(ReadCrLfLines(File()), QStringList({"2018.2.7", "Touring,Zed,A,1234.50,False,0.00,0.00,0.00,2",
                                                  "Buggy,\"Ann Lee\",A,12345.67,True,0.00,0.00,0.00"}));
    const QStringList Back = Read();
    ASSERT_EQ(Back.size(), 2);
    EXPECT_DOUBLE_EQ(TreasurerRecordFee(Back[0]), 1234.50);
    EXPECT_DOUBLE_EQ(TreasurerRecordFee(Back[1]), 12345.67);
    EXPECT_FALSE(QFileInfo::exists(RollbackCopyFile(QChar(ROLLBACK_TREASURER), 0, 1)));
}

TEST_F(TreasurerDataTest, DeletingAnEntryRecordsTheDropInTheDriversTotal)
{
    LivePreferences->AutoCalcUse = true;
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Ann Lee"));
    RaceEntries->ID2.SetValue(1, 1, u'M');
    RaceEntries->Name.SetValue(2, 1, QStringLiteral("Ann Lee"));
    RaceEntries->ID2.SetValue(2, 1, u'M');
    RaceEntries->Name.SetValue(2, 2, QStringLiteral("Bob Ray"));
    RaceEntries->ID2.SetValue(2, 2, u'N');

    // Ann pays 10 + 5; without her Touring entry her Buggy entry is her first class: 10.
    DeleteADriver(1, 1, true);
    const QStringList Lines = Read();
    // Ann's total falls from 15 to 10, so the deleted Touring entry is recorded with the drop of
    // 5, not with the 10 it cost. Her two records still add up to the 15 she paid.
    EXPECT_TRUE(Lines.contains("Touring,\"Ann Lee\",M,5.00,False,0.00,0.00,0.00")) << Lines.join('\n').toStdString();
    EXPECT_TRUE(Lines.contains("Buggy,\"Ann Lee\",M,10.00,False,0.00,0.00,0.00")) << Lines.join('\n').toStdString();
    EXPECT_TRUE(Lines.contains("Buggy,\"Bob Ray\",N,5.00,False,0.00,0.00,0.00")) << Lines.join('\n').toStdString();
}

}  // namespace
