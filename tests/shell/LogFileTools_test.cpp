// The log-file tools on real files in a temporary log folder: cleanup by age, the list of
// earlier logs, the summary of a log, the archive.
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "platform/ZipArchive.h"
#include "shell/LogFileTools.h"
#include "shell/SendLogFilesForm.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Every file age in these tests is measured back from this fixed moment, and 21:30 on 13 December
// also appears in the archive name expected below. Moving it changes the expected texts.
const QDateTime TestNow(QDate(2026, 12, 13), QTime(21, 30, 0));
// The LL suffix makes the constant 64 bits wide. 30 * DayMs is 2,592,000,000, which would already
// overflow a 32-bit int.
constexpr qint64 DayMs = 24LL * 3600 * 1000;

// Points the global LogFolder and LogFilePrefix at a temporary folder and a known prefix for the
// length of one test, so the tools under test, which read these globals, work on the files made
// here.
class LogFileToolsTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        // The old values are saved before they are overwritten. The globals outlive the test, and
        // TearDown puts these copies back for whatever runs next in the process.
        FOldFolder = LogFolder;
        FOldPrefix = LogFilePrefix;
        LogFolder = Path(QStringLiteral("logs"));
        LogFilePrefix = QStringLiteral("BlackBox");
        // A fatal failure here makes GoogleTest skip the test body but still call TearDown, so the
        // globals are restored in that case too.
        ASSERT_TRUE(QDir().mkpath(LogFolder));
    }
    void TearDown() override
    {
        LogFolder = FOldFolder;
        LogFilePrefix = FOldPrefix;
        // These two are emptied rather than restored. The sender name test sets them, and a name
        // left behind would change what TakeLogSenderName returns later.
        LogSenderName.clear();
        OwnerName.clear();
        TTempAreaTest::TearDown();
    }
    // A file in the log folder last written Age milliseconds before the test's now.
    QString MakeFile(const QString& Name, qint64 AgeMs)
    {
        const QString File = LogFolder + QLatin1Char('/') + Name;
        WriteFileBytes(File, "x\r\n");
        // The date is set after the write, because writing stamps the file with the real time.
        // EXPECT is used since ASSERT macros can't stand in a function that returns a value.
        EXPECT_TRUE(SetFileDate(File, TestNow.addMSecs(-AgeMs)));
        return File;
    }
    // A session log opened at When, named as the log names it.
    QString MakeSessionLog(const QDateTime& Opened, const QDateTime& Closed)
    {
        const QString Name = LogFilePrefix + QStringLiteral(" Opened ") + FormatDateTimeCode(QLatin1Char('F'), Opened) +
                             QStringLiteral("== Closed ") + FormatDateTimeCode(QLatin1Char('F'), Closed) + QStringLiteral(".log");
        // The age is the distance from Closed to TestNow, so the file ends up dated at Closed. A
        // log closed at 18:00 gets an age of 3.5 hours.
        MakeFile(Name, Closed.msecsTo(TestNow));
        // Returns the bare name, as the log list reports it, whereas MakeFile returns the full
        // path.
        return Name;
    }
    QString FOldFolder, FOldPrefix;
    // As a member it is in place before SetUp and until after TearDown. CleanupOldLogFiles takes
    // no time argument, so its ages depend on this clock.
    const TScopedTestClock FClock{TestNow};
};

TEST_F(LogFileToolsTest, CleanupDeletesOnlyWhatIsStrictlyOlderThanItsLimit)
{
    // Exactly at the limit of 7 days, which still counts as young enough. The next file is about
    // 14 minutes past it and must go.
    const QString KeptZip = MakeFile(QStringLiteral("kept.zip"), 7 * DayMs);
    const QString OldZip = MakeFile(QStringLiteral("old.zip"), qint64(7.01 * DayMs));
    const QString YoungLog = MakeFile(QStringLiteral("young.log"), 8 * DayMs);  // a zip's age, a log's limit
    const QString KeptLog = MakeFile(QStringLiteral("kept.log"), 30 * DayMs);
    const QString OldReadOnly = MakeFile(QStringLiteral("read only.log"), qint64(30.5 * DayMs));
    // Set only after MakeFile has written and dated the file. Some platforms refuse to delete a
    // read-only file, so the cleanup has to cope with that.
    ASSERT_TRUE(QFile::setPermissions(OldReadOnly, QFileDevice::ReadOwner));
    // Far past both limits, yet neither a zip nor a log, so it shows that the extension decides
    // what may be deleted.
    const QString Other = MakeFile(QStringLiteral("notes.txt"), 400 * DayMs);
    // A link to an old file elsewhere: neither the link nor its target is touched.
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("elsewhere"))));
    const QString Target = Path(QStringLiteral("elsewhere/target.log"));
    WriteFileBytes(Target, "keep");
    // At 90 days the target is older than both limits, so its survival can't be put down to its
    // age.
    ASSERT_TRUE(SetFileDate(Target, TestNow.addDays(-90)));
    const QString Link = LogFolder + QStringLiteral("/link.log");
    ASSERT_TRUE(QFile::link(Target, Link));

    TScriptedDialogs Dialogs;
    CleanupOldLogFiles(LogFolder, 7, 30);

    EXPECT_TRUE(QFile::exists(KeptZip));
    EXPECT_FALSE(QFile::exists(OldZip));
    EXPECT_TRUE(QFile::exists(YoungLog));
    EXPECT_TRUE(QFile::exists(KeptLog));
    EXPECT_FALSE(QFile::exists(OldReadOnly));
    EXPECT_TRUE(QFile::exists(Other));
    // Asks about the link itself. QFile::exists would follow it and report on the target instead.
    EXPECT_TRUE(QFileInfo(Link).isSymLink());
    EXPECT_EQ(ReadFileBytes(Target), QByteArray("keep"));
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 0);
    // One lock dialog for the whole run, although two files were deleted.
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 1);
}

TEST_F(LogFileToolsTest, SortKeysAreNineDigitsAndOrderNewestFirst)
{
    const QDateTime Start = TestNow;
    const QString Newer = LogFileSortKey(TestNow.addSecs(-60), Start);
    const QString Older = LogFileSortKey(TestNow.addDays(-400), Start);
    EXPECT_EQ(Newer.size(), LogFileSortKeyLength);
    EXPECT_EQ(Older.size(), LogFileSortKeyLength);
    // This compares strings, which agrees with numeric order only because both keys have the same
    // length. The key grows with the distance back from Start, so the newest log sorts first.
    EXPECT_LT(Newer, Older);
    // The packed form holds the month from bit 21, the day from bit 16 and the seconds halved in
    // the lowest bits; 1980 is year zero. Halving is why 21:29:50 and 21:29:51 both give 25 in the
    // next check.
    EXPECT_EQ(PackedFileDateTime(QDateTime(QDate(1980, 1, 1), QTime(0, 0, 2))), (1u << 21) | (1u << 16) | 1u);
    // Equal stamps at two-second precision: equal keys, so the names decide.
    EXPECT_EQ(LogFileSortKey(TestNow.addSecs(-10), Start), LogFileSortKey(TestNow.addSecs(-9), Start));
}

TEST_F(LogFileToolsTest, TheWindowListsEarlierLogsNewestFirstAndSelectsTheSecondWithItsDay)
{
    const QDate Day1(2026, 12, 12), Day2(2026, 12, 13);
    // The logs are made oldest first, the reverse of the expected list, so creation order can't
    // pass for sorting.
    const QString A = MakeSessionLog(QDateTime(Day1, QTime(9, 0)), QDateTime(Day1, QTime(12, 0)));
    const QString B = MakeSessionLog(QDateTime(Day2, QTime(8, 0)), QDateTime(Day2, QTime(10, 0)));
    const QString C = MakeSessionLog(QDateTime(Day2, QTime(11, 0)), QDateTime(Day2, QTime(15, 0)));
    const QString D = MakeSessionLog(QDateTime(Day2, QTime(16, 0)), QDateTime(Day2, QTime(18, 0)));
    // This file and the hidden one are a minute old and would head the list if they were let in.
    // Neither name starts with the log prefix.
    MakeFile(QStringLiteral("Boot.log"), 60000);
    MakeFile(QStringLiteral(".hidden.log"), 60000);
    const QString Current = LogFilePrefix + QStringLiteral(" Opened now== Not Closed.log");
    // The youngest file of all, left out because its name is passed to GatherFiles as the current
    // log.
    MakeFile(Current, 1000);

    TLogFilesForm Form;
    Form.GatherFiles(LogFolder, Current, TestNow);
    QStringList Names;
    for (const QString& Item : Form.HiddenItems())
        Names.append(LogFileOfItem(Item));
    EXPECT_EQ(Names, (QStringList{D, C, B, A}));
    const QStringList Display = Form.DisplayItems();
    ASSERT_EQ(Display.size(), 4);
    // The prefix is gone and the two equals signs have become spaces, which with the blank already
    // in the name makes three.
    EXPECT_EQ(Display[0], QStringLiteral("Opened 2026 Dec 13 at 16 00   Closed 2026 Dec 13 at 18 00.log"));
    EXPECT_EQ(Form.CurrentIndex(), 1);
    EXPECT_EQ(Form.SelectedIndexes(), (QList<int>{1}));

    Form.MarkSimilarFiles();
    // The current row is C, opened on 13 December, so D and B join it while A, from the day
    // before, stays unmarked.
    EXPECT_EQ(Form.SelectedIndexes(), (QList<int>{0, 1, 2}));
    // Another day as the current one: only its own logs are marked.
    Form.SetCurrentIndex(3);
    Form.MarkSimilarFiles();
    // Marking replaces the earlier selection: rows 0 to 2 are no longer selected.
    EXPECT_EQ(Form.SelectedIndexes(), (QList<int>{3}));
}

TEST_F(LogFileToolsTest, OneEarlierLogIsListedButNotPreselected)
{
    const QString Only = MakeSessionLog(QDateTime(QDate(2026, 12, 1), QTime(9, 0)), QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    TLogFilesForm Form;
    Form.GatherFiles(LogFolder, QString(), TestNow);
    EXPECT_EQ(Form.DisplayItems().size(), 1);
    // Preselection takes the second row, which a list of one doesn't have. With nothing selected,
    // marking similar files has no day to go by and changes nothing.
    EXPECT_TRUE(Form.SelectedIndexes().isEmpty());
    Form.MarkSimilarFiles();
    EXPECT_TRUE(Form.SelectedIndexes().isEmpty());
    EXPECT_FALSE(Form.findChild<QPushButton*>(QStringLiteral("SimilarButton"))->isEnabled());
}

TEST_F(LogFileToolsTest, SimilarFilesAreThoseOfTheSameOpeningDay)
{
    const QStringList Items{QStringLiteral("Opened 2026 Dec 13 at 16 00  Closed"), QStringLiteral("Opened 2026 Dec 13 at 08 00  Closed"),
                            QStringLiteral("Opened 2026 Dec 12 at 23 59  Closed")};
    // The result includes the row asked about. The times 16 00 and 08 00 differ, so only the text
    // up to the day can be what is compared.
    EXPECT_EQ(SimilarLogFiles(Items, 1), (QList<int>{0, 1}));
    EXPECT_EQ(SimilarLogFiles(Items, 2), (QList<int>{2}));
    // Minus one is what Qt list widgets report when there is no current row; 3 is one past the
    // last item. Both give an empty list.
    EXPECT_TRUE(SimilarLogFiles(Items, -1).isEmpty());
    EXPECT_TRUE(SimilarLogFiles(Items, 3).isEmpty());
}

TEST_F(LogFileToolsTest, SummaryOfAFixtureLog)
{
    const TLogSummary Summary = SummariseLogFile(QStringLiteral(TARVEX_TEST_FIXTURES "/logs/BlackBox Sample.log"));
    const QStringList Expected{
        QStringLiteral("Summary of log file: "),
        QStringLiteral("BlackBox Sample.log"),
        QStringLiteral("Log file created: 2026 Dec 12 at 20 01"),
        QStringLiteral("Race started: : Round 1 Race 3 - Stock Buggy"),
        QStringLiteral("ERROR:"),
        QStringLiteral("Access violation at address 0040"),
        QStringLiteral("Time logged at: 20:06:00"),
        QStringLiteral("es         : GDI objects 412"),
        QStringLiteral("Race started: : Round 1 Race 4 - Truggy"),
        QStringLiteral("Log file closed: System closing down"),
        QStringLiteral("=Fatal program errors found: 1"),
        QStringLiteral("=Races started: 2"),
        QStringLiteral("=Lines read: 10"),
    };
    EXPECT_EQ(Summary.Items, Expected);
    EXPECT_EQ(Summary.Errors, 1);
    EXPECT_EQ(Summary.Races, 2);
    EXPECT_FALSE(Summary.Stopped);
}

TEST_F(LogFileToolsTest, StoppingTheSummaryKeepsTheTotalsOfWhatWasRead)
{
    int Asked = 0;
    // The callback answers true three times and false on the fourth call. Four lines are expected,
    // so the line at which it says stop is still counted.
    const TLogSummary Summary =
        SummariseLogFile(QStringLiteral(TARVEX_TEST_FIXTURES "/logs/BlackBox Sample.log"), [&](qint64) { return ++Asked < 4; });
    EXPECT_TRUE(Summary.Stopped);
    EXPECT_EQ(Summary.Lines, 4);
    EXPECT_EQ(Summary.Races, 1);
    // The three totals close the list even after a stop, and they cover only the lines read so
    // far.
    EXPECT_EQ(Summary.Items.mid(Summary.Items.size() - 3),
              (QStringList{QStringLiteral("=Fatal program errors found: 0"), QStringLiteral("=Races started: 1"),
                           QStringLiteral("=Lines read: 4")}));
}

TEST_F(LogFileToolsTest, SummaryItemsAreDrawnByTheirKind)
{
    // "ERROR:" must match as a whole, while the "Log file" headings match by their beginning. A
    // leading equals sign marks a total: it is stripped from the text and gives bold without red.
    const struct {
        const char* Item;
        const char* Text;
        bool Bold;
        bool Red;
    } Cases[] = {
        {"Log file created: x", "Log file created: x", true, true}, {"Log file closed", "Log file closed", true, true},
        {"Log file appended", "Log file appended", true, true},     {"ERROR:", "ERROR:", true, true},
        {"ERROR: more", "ERROR: more", false, false},               {"=Races started: 2", "Races started: 2", true, false},
        {"Race started: : x", "Race started: : x", false, false},
    };
    for (const auto& Case : Cases) {
        const TSummaryItemStyle Style = SummaryItemStyle(QString::fromUtf8(Case.Item));
        EXPECT_EQ(Style.Text, QString::fromUtf8(Case.Text)) << Case.Item;
        EXPECT_EQ(Style.Bold, Case.Bold) << Case.Item;
        EXPECT_EQ(Style.Red, Case.Red) << Case.Item;
    }
}

TEST_F(LogFileToolsTest, TheSendersNameKeepsOnlySafeCharacters)
{
    // The result becomes part of a file name, so slashes, dots, quotes, line ends and the accented
    // letter are dropped. Blanks survive inside the name but not at its ends, and a name may come
    // out empty.
    const struct {
        const char* Typed;
        const char* Kept;
    } Cases[] = {
        {"Hilltop RC Club", "Hilltop RC Club"}, {"../../etc/passwd", "etcpasswd"}, {" Ann_Lee-2 ", "Ann_Lee-2"},
        {"Café \"Racers\"\r\n", "Caf Racers"},   {"/\\:*?", ""},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(FilterSenderName(QString::fromUtf8(Case.Typed)), QString::fromUtf8(Case.Kept)) << Case.Typed;

    // With no sender name set, TakeLogSenderName falls back on the owner's name, filters it and
    // stores the result in LogSenderName, which the archive name then uses.
    OwnerName = QStringLiteral("Hilltop/RC Club");
    EXPECT_EQ(TakeLogSenderName(), QStringLiteral("HilltopRC Club"));
    EXPECT_EQ(LogSenderName, QStringLiteral("HilltopRC Club"));
    EXPECT_EQ(MakeLogArchiveName(LogSenderName, TestNow),
              LogFolder + QStringLiteral("/BlackBox from HilltopRC Club == Zipped 2026 Dec 13 at 21 30.zip"));
}

TEST_F(LogFileToolsTest, AnArchiveHoldsTheChosenLogsAndTheVersionAsComment)
{
    const QString A = MakeFile(QStringLiteral("BlackBox Opened a.log"), 1000);
    // Replaces the three bytes from MakeFile with a longer run, so reading the entry back checks
    // more than a trivial content.
    WriteFileBytes(A, QByteArray(5000, 'a'));
    MakeFile(QStringLiteral("BlackBox Opened b.log"), 1000);
    const QString Archive = Path(QStringLiteral("out.zip"));
    QString Error;
    // Each progress report overwrites the one before, so the check for 1.0 concerns the final
    // report only.
    double Last = 0;
    ASSERT_TRUE(WriteZipArchive(Archive, LogFolder, {QStringLiteral("BlackBox Opened a.log"), QStringLiteral("BlackBox Opened b.log")},
                                QStringLiteral("2018.2.19"), [&](double Fraction) { Last = Fraction; }, Error))
        << Error.toStdString();
    EXPECT_DOUBLE_EQ(Last, 1.0);
    QString Comment;
    QStringList Names;
    ASSERT_TRUE(ReadZipArchive(Archive, Comment, Names));
    EXPECT_EQ(Comment, QStringLiteral("2018.2.19"));
    EXPECT_EQ(Names, (QStringList{QStringLiteral("BlackBox Opened a.log"), QStringLiteral("BlackBox Opened b.log")}));
    EXPECT_EQ(ReadZipEntry(Archive, QStringLiteral("BlackBox Opened a.log")), QByteArray(5000, 'a'));

    // A missing file: no archive, and the error names it.
    EXPECT_FALSE(WriteZipArchive(Path(QStringLiteral("bad.zip")), LogFolder, {QStringLiteral("missing.log")}, QString(), {}, Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("missing.log")));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("bad.zip"))));
}

} // namespace

