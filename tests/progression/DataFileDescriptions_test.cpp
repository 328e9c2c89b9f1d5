/*
 * Checks reading and rewriting of the description line inside data files, using real files written
 * byte by byte in a test data area. Each test sets SelectedDataBase first, because the path
 * DataFileOfKind gives for kind 'B' depends on it, then writes the file at that path. It then
 * calls the get or set function and compares the result with the exact bytes on disk and, after a
 * rewrite, with the globals DatabaseDescription and FastestTimesDescription.
 */
#include "progression/DataFileDescriptions.h"

#include "kit/tvUtilities.h"
#include "model/DataAreaTest.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class DataFileDescriptionsTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        TDataAreaTest::SetUp();
        // TempFiles and Practice are globals, so the old values are kept for TearDown; otherwise
        // later tests in the same process would go on using this fixture's folders.
        FOldTemp = TempFiles;
        FOldPractice = Practice;
        TempFiles = VersionDataArea + QStringLiteral("/Temporary Files");
        Practice = QStringLiteral("Practice Sessions");
        QDir().mkpath(TempFiles);
    }
    void TearDown() override
    {
        TempFiles = FOldTemp;
        Practice = FOldPractice;
        TDataAreaTest::TearDown();
    }

    // A failed ASSERT_TRUE leaves only this helper, so the calling test is marked as failed but
    // runs on. Without the Text flag the line ends reach the disk as given.
    static void Write(const QString& Name, const QByteArray& Bytes)
    {
        QDir().mkpath(QFileInfo(Name).path());
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
    }
    // A missing file reads as empty, so comparing with non-empty bytes also proves that the file
    // exists.
    static QByteArray Read(const QString& Name)
    {
        QFile File(Name);
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }

private:
    QString FOldTemp;
    QString FOldPractice;
};

TEST_F(DataFileDescriptionsTest, EachKindReadsItsOwnLine)
{
    LivePreferences->SelectedDataBase = 3;
    LivePreferences->SelectedTrackRecordsPBs = 2;
    LivePreferences->DescriptionMeetingRound = QStringLiteral("Heat");
    Write(DataFileOfKind(QLatin1Char('B'), 0), "V2018\r\n12\r\nClub drivers\r\nrest\r\n");
    Write(DataFileOfKind(QLatin1Char('D'), 4), "V1\r\na\r\nb\r\nc\r\nWinter series\r\n");
    Write(DataFileOfKind(QLatin1Char('F'), 0), "V1\na\nb\nc\nTrack records\n");
    // For 'P' the text is composed: "Stock,2" with the round word "Heat" becomes "Stock Heat: 2".
    Write(DataFileOfKind(QLatin1Char('P'), 1), "V1\r\nStock,2\r\n");
    struct TCase {
        char Kind;
        uint16_t Number;
        const char* Description;
    };
    const TCase Cases[] = {
        {'B', 9, "Club drivers"},  // the selected database whatever the number
        {'D', 4, "Winter series"},
        {'D', 5, "Unassigned"},  // no file of that number
        {'F', 0, "Track records"},
        {'P', 1, "Stock Heat: 2"},
        {'X', 1, "Unassigned"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(GetDataFileDescription(QLatin1Char(Case.Kind), Case.Number), QString::fromLatin1(Case.Description))
            << Case.Kind << Case.Number;
    // The 3 in the file name comes from SelectedDataBase, not from the 0 passed in.
    EXPECT_TRUE(DataFileOfKind(QLatin1Char('B'), 0).endsWith(DataBaseMain + NumberToFileCode(3) + DataBaseExt));
}

TEST_F(DataFileDescriptionsTest, RewritingKeepsEveryOtherLine)
{
    LivePreferences->SelectedDataBase = 3;
    const QString Database = DataFileOfKind(QLatin1Char('B'), 0);
    // The last line has no line end, and the rewrite must not add one.
    Write(Database, "V2018\r\n12\r\nOld text\r\nline 4\r\nline 5");
    SetDataFileDescription(QStringLiteral("Caf\u00e9 club"), QLatin1Char('B'), 0);
    // The text is stored as Latin-1, so the accented letter is the single byte e9; UTF-8 would
    // take two.
    EXPECT_EQ(Read(Database), QByteArray("V2018\r\n12\r\nCaf\xe9 club\r\nline 4\r\nline 5"));
    EXPECT_EQ(DatabaseDescription, QStringLiteral("Caf\u00e9 club"));
    EXPECT_FALSE(QFile::exists(JoinPath(TempFiles, QFileInfo(Database).fileName())));

    const QString Fastest = DataFileOfKind(QLatin1Char('F'), 0);
    Write(Fastest, "V1\na\nb\nc\nOld\nrecord\n");
    SetDataFileDescription(QStringLiteral("Records"), QLatin1Char('F'), 0);
    EXPECT_EQ(Read(Fastest), QByteArray("V1\na\nb\nc\nRecords\nrecord\n"));
    EXPECT_EQ(FastestTimesDescription, QStringLiteral("Records"));
}

TEST_F(DataFileDescriptionsTest, ALineBreakInTheNewTextMovesNoLine)
{
    LivePreferences->SelectedDataBase = 3;
    const QString Database = DataFileOfKind(QLatin1Char('B'), 0);
    Write(Database, "V2018\r\n12\r\nOld text\r\nline 4\r\n");
    SetDataFileDescription(QStringLiteral("A\r\nB"), QLatin1Char('B'), 0);
    EXPECT_EQ(Read(Database), QByteArray("V2018\r\n12\r\nA  B\r\nline 4\r\n"));
    EXPECT_EQ(GetDataFileDescription(QLatin1Char('B'), 0), QStringLiteral("A  B"));
    EXPECT_EQ(DatabaseDescription, QStringLiteral("A  B"));
    // Nothing is left behind, neither in the temporary folder nor beside the file.
    EXPECT_TRUE(QDir(TempFiles).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QDir(QFileInfo(Database).path()).entryList(QDir::Files).size(), 1);
}

TEST_F(DataFileDescriptionsTest, AMissingFileOrAnotherKindRewritesNothing)
{
    // This marker shows that the global changes only when a file was really rewritten; database 6
    // has none.
    DatabaseDescription = QStringLiteral("kept");
    LivePreferences->SelectedDataBase = 6;
    SetDataFileDescription(QStringLiteral("New"), QLatin1Char('B'), 0);
    EXPECT_FALSE(QFile::exists(DataFileOfKind(QLatin1Char('B'), 0)));
    EXPECT_EQ(DatabaseDescription, QStringLiteral("kept"));

    // Kind 'P' can be read but not rewritten, so even an existing file must keep its bytes.
    const QString Practice1 = DataFileOfKind(QLatin1Char('P'), 1);
    Write(Practice1, "V1\r\nStock,2\r\n");
    SetDataFileDescription(QStringLiteral("New"), QLatin1Char('P'), 1);
    EXPECT_EQ(Read(Practice1), QByteArray("V1\r\nStock,2\r\n"));
}

} // namespace
