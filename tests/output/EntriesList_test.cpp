/*
 * Checks the printed list of all entries, first through the recorded print calls and then as a
 * spreadsheet file. The fixture loads two races with four entries; PrintAllEntries collects them,
 * sorts them and prints one line for each under a heading. The tests read the recorded lines back
 * to check order, columns and closing calls. The marks such as #1016 and #1017 stay in those lines
 * and serve to count columns and find line ends.
 */
#include "output/EntriesList.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "setup/DriverDatabaseTest.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The entries are chosen for the sorting: two share the surname Smith, one is written in small
// letters and one has a single word. Race 2 uses slots 1 and 3, so the list must also cope with an
// unused slot between entries.
class EntriesListTest : public TDriverDatabaseTest {
protected:
    void SetUp() override
    {
        TDriverDatabaseTest::SetUp();
        MeetingDataLoaded = true;
        RaceRow(1, QStringLiteral("Touring"), u'A', 3, 1);
        RaceRow(2, QStringLiteral("Buggy"), u'B', 3, 1);
        Entry(1, 1, QStringLiteral("Mary Ann Smith"), QStringLiteral("Hills"), 12.5);
        Entry(1, 2, QStringLiteral("bob jones"), QStringLiteral("Coast"), 10);
        Entry(2, 1, QStringLiteral("Al Smith"), QStringLiteral("Hills"), 0);
        Entry(2, 3, QStringLiteral("Cher"), QString(), 5);
    }
    static void Entry(int Row, int Slot, const QString& Name, const QString& Club, double Fee)
    {
        RaceEntries->Name.SetValue(Row, Slot, Name);
        RaceEntries->Club.SetValue(Row, Slot, Club);
        RaceEntries->EntryFees.SetValue(Row, Slot, Fee);
        RaceEntries->ID2.SetValue(Row, Slot, u'M');
    }
    // The names of the printed records, in order.
    static QStringList Names(const QStringList& Lines)
    {
        QStringList Found;
        // A record's line opens with the row mark that ended the line before.
        for (QString Line : Lines) {
            // The mark and its blank are six characters, so "#1017 2:Cher #1016" becomes "2:Cher
            // #1016", from which the steps below take "Cher".
            if (Line.startsWith(QStringLiteral("#1017 ")))
                Line = Line.mid(6);
            if (Line.startsWith(QStringLiteral("2:")) && !Line.startsWith(QStringLiteral("2:Driver Name")))
                Found << Line.section(QStringLiteral(" #"), 0, 0).mid(2);
        }
        return Found;
    }
};

TEST_F(EntriesListTest, EntriesComeBySurnameThenNameWithTheirClasses)
{
    LivePreferences->OptionsClub = true;
    // The recorder must exist before the list is printed, as the checks below read the calls it
    // collected.
    TRecordedCalls Recorded;
    PrintAllEntries();
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")),
              QList<QStringList>({{"List of all Drivers", "P", "Print  List Of All Drivers", "False"}}));
    const QStringList Lines = RecordedPrintLines(Recorded);
    // The word after the last blank sorts, without regard to case; a single word is all of it.
    EXPECT_EQ(Names(Lines), QStringList({"Cher", "bob jones", "Al Smith", "Mary Ann Smith"}));
    // One heading is expected for the whole list, and its first and last columns are fixed by the
    // start and end of the line.
    const QStringList Heads = Lines.filter(QStringLiteral("2:Driver Name"));
    ASSERT_EQ(Heads.size(), 1);
    EXPECT_TRUE(Heads.first().startsWith(QStringLiteral("#1014 2:Driver Name #1016 "))) << Heads.first().toStdString();
    EXPECT_TRUE(Heads.first().contains(QStringLiteral(":Club #1016")));
    EXPECT_TRUE(Heads.first().endsWith(QStringLiteral(":Driver in Race #1016")));
    const QStringList Mary = Lines.filter(QStringLiteral("Mary Ann Smith"));
    ASSERT_EQ(Mary.size(), 1);
    EXPECT_TRUE(Mary.first().contains(QStringLiteral(":Hills #1016")));
    // The fee was entered as 12.5 and is printed with two decimals.
    EXPECT_TRUE(Mary.first().contains(QStringLiteral(":12.50 #1016")));
    // The class column joins the name of the entry's race with its letter, here Touring and A from
    // race 1.
    EXPECT_TRUE(Mary.first().endsWith(QStringLiteral(":Touring A #1016"))) << Mary.first().toStdString();
    EXPECT_TRUE(Lines.filter(QStringLiteral("Al Smith")).first().endsWith(QStringLiteral(":Buggy B #1016")));
    EXPECT_EQ(Lines.last(), QStringLiteral("#1017 #1015"));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrinterClose")), QList<QStringList>({{"True"}}));
}

TEST_F(EntriesListTest, OptionalColumnsFollowTheirSettings)
{
    struct TCase {
        bool Club, ID1, ID3;
        int Columns;
    };
    // Four columns are always present and each setting adds one: none gives 4, all three give 7,
    // ID1 alone gives 5.
    for (const TCase& Case : {TCase{false, false, false, 4}, TCase{true, true, true, 7}, TCase{false, true, false, 5}}) {
        LivePreferences->OptionsClub = Case.Club;
        LivePreferences->PrintID1 = Case.ID1;
        LivePreferences->PrintID3 = Case.ID3;
        // A new recorder for each case keeps the lines of the earlier lists out of the counts.
        TRecordedCalls Recorded;
        PrintAllEntries();
        const QStringList Lines = RecordedPrintLines(Recorded);
        // If no line matches, value(0) gives an empty string, so the count below fails instead of
        // the index going out of range.
        const QString Head = Lines.filter(QStringLiteral("2:Driver Name")).value(0);
        // Each column ends in one #1016 mark, so counting the marks counts the columns. The ID3
        // column is checked through this count alone.
        EXPECT_EQ(Head.count(QStringLiteral("#1016")), Case.Columns) << Head.toStdString();
        EXPECT_EQ(Head.contains(QStringLiteral(":Club ")), Case.Club);
        // The ID1 heading comes from the preferences, so the test looks it up rather than fixing a
        // text.
        EXPECT_EQ(Head.contains(QStringLiteral(":") + LivePreferences->DescriptionID1 + QStringLiteral(" ")), Case.ID1);
        const QString Mary = Lines.filter(QStringLiteral("Mary Ann Smith")).value(0);
        EXPECT_EQ(Mary.count(QStringLiteral("#1016")), Case.Columns);
        EXPECT_EQ(Mary.contains(QStringLiteral(":Hills ")), Case.Club);
    }
}

TEST_F(EntriesListTest, NoEntriesLeaveTheHeadsAlone)
{
    // With all entries removed, the heading is still printed once and the list is still closed in
    // the usual way.
    RaceEntries->Clear();
    TRecordedCalls Recorded;
    PrintAllEntries();
    const QStringList Lines = RecordedPrintLines(Recorded);
    EXPECT_TRUE(Names(Lines).isEmpty());
    EXPECT_EQ(Lines.filter(QStringLiteral("Driver Name")).size(), 1);
    EXPECT_EQ(Lines.last(), QStringLiteral("#1017 #1015"));
}

// The spreadsheet file of the list, field for field as the kept copy.
TEST_F(EntriesListTest, TheCsvFileMatchesTheKeptCopy)
{
    LivePreferences->OptionsClub = true;
    // This test needs the file itself, so the real print system stands in for the recorded calls
    // of the tests above.
    TScopedRealPrintSystem Real;
    const QString OldReports = MeetingReportsDirectory;
    // Reports go to a folder inside the test's data area, and the old path is put back after
    // reading.
    MeetingReportsDirectory = VersionDataArea + QStringLiteral("/Reports");
    QDir().mkpath(MeetingReportsDirectory);
    // With this destination the list ends up as a csv file.
    LivePreferences->PrinterDestinationAll = QStringLiteral("C");
    PrintAllEntries();
    // The file is found by its ending, so the test does not depend on its name; exactly one must
    // have been written.
    const QStringList Files = QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.csv")});
    ASSERT_EQ(Files.size(), 1);
    // Both files go through the same reader, so they are compared line by line.
    const QStringList Lines = ReadCrLfLines(MeetingReportsDirectory + QLatin1Char('/') + Files.first());
    MeetingReportsDirectory = OldReports;
    EXPECT_EQ(Lines, ReadCrLfLines(QStringLiteral(TARVEX_TEST_FIXTURES "/reports/AllEntries.csv")))
        << Lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
