#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "support/FifoRelease.h"
#include "support/FailingFolder.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <map>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What the log showed the user, and on which thread.
QStringList ShownErrors;
bool ShownOnMainThread = true;

void RecordError(const QString& Message)
{
    ShownErrors.append(Message);
    ShownOnMainThread = ShownOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
}

const QRegularExpression RecordPattern(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d--(.*)$"));

class LogTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        FOldLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        ShownErrors.clear();
        ShownOnMainThread = true;
        FOldLogFolder = LogFolder;
        LogFolder = Path("Log Files");
        LogFilePrefix = "BlackBox";
        LogFileExtension = ".log";
        LogMaxRecords = -1;
        SetLogFileHeader("Tarvex Log File");
    }
    void TearDown() override
    {
        LoggingClose("test over");
        QCoreApplication::processEvents();
        LogFolder = FOldLogFolder;
        LogMaxRecords = -1;
        SetLogFileHeader(QString());
        QLocale::setDefault(FOldLocale);
        TTempAreaTest::TearDown();
    }
    static QStringList Lines(const QString& FileName)
    {
        QString Text = QString::fromLatin1(ReadFileBytes(FileName));
        EXPECT_TRUE(Text.isEmpty() || Text.endsWith("\r\n")) << qPrintable(FileName);
        Text.chop(2);
        return Text.split("\r\n");
    }
    // The texts of the time-stamped records of a file.
    static QStringList Records(const QString& FileName)
    {
        QStringList Result;
        for (const QString& Line : Lines(FileName)) {
            const auto Match = RecordPattern.match(Line);
            if (Match.hasMatch())
                Result << Match.captured(1);
        }
        return Result;
    }
    QStringList LogFiles() const
    {
        return QDir(Path("Log Files")).entryList(QDir::Files, QDir::Name);
    }
    // The closed files in the order they were written: the plain name first, then " (2)" ...
    QStringList LogFilesInOrder() const
    {
        QStringList Files = LogFiles();
        const QRegularExpression Number(QStringLiteral(" \\((\\d+)\\)\\.log$"));
        std::sort(Files.begin(), Files.end(), [&](const QString& A, const QString& B) {
            const auto MatchA = Number.match(A), MatchB = Number.match(B);
            return (MatchA.hasMatch() ? MatchA.captured(1).toInt() : 1) < (MatchB.hasMatch() ? MatchB.captured(1).toInt() : 1);
        });
        return Files;
    }

private:
    QLocale FOldLocale;
    QString FOldLogFolder;
    const TScopedSeam<TLogErrorRoutine> FErrors{LogErrorRoutine, RecordError};
    const TScopedTestClock FClock{QDateTime(QDate(2019, 1, 12), QTime(14, 5, 9, 42))};
};

const QString OpenedName = "BlackBox Opened 2019 Jan 12 at 14 05== Not Closed.log";

} // namespace

TEST_F(LogTest, RecordFormatOfEveryWriter)
{
    LogEnter("BootProcess");  // before opening: nothing, and no failure
    LoggingInitialise();
    ASSERT_TRUE(LoggingActive);
    EXPECT_EQ(GetLogFileName(), Path("Log Files/") + OpenedName);

    LogEnter("BootProcess");
    LogExit("BootProcess");
    LogText("TwentyCharacterName!", "exact");
    LogText("TwentyFiveCharacterName!!", "longer");
    LogText("", "no name");
    LogText("Short", "two\r\nlines");
    LogTextNumber("Counter", "value", -5);
    LogNumber("Big", UINT64_MAX);
    SetClockForTest(QDateTime(QDate(2019, 1, 12), QTime(0, 1, 2, 7)));
    LogText("Early", "x");

    const QStringList Written = Lines(GetLogFileName());
    ASSERT_GE(Written.size(), 4);
    EXPECT_EQ(Written[0], "Tarvex Log File");
    EXPECT_TRUE(Written[1].startsWith("=== Log file created ")) << qPrintable(Written[1]);
    EXPECT_EQ(Written.mid(2), QStringList({
        "14:05:09:042--LoggingInitialise    : Logging system operative: logging to " + GetLogFileName(),
        "14:05:09:042--LoggingInitialise    : Logging setup.",
        "14:05:09:042--Enter proc           : BootProcess",
        "14:05:09:042--Exit proc            : BootProcess",
        "14:05:09:042--TwentyCharacterName! : exact",
        "14:05:09:042--TwentyFiveCharacterName!! : longer",
        "14:05:09:042--                     : no name",
        "14:05:09:042--Short                : two\\nlines",
        "14:05:09:042--Counter              : value,-5",
        "14:05:09:042--Big                  : 18446744073709551615",
        "00:01:02:007--Early                : x",
    }));
}

// One record, one line, whatever line breaks its text holds: every line of the file is a record
// with its time, so that nothing in the log stands without one.
TEST_F(LogTest, ARecordWithLineBreaksStaysOnItsLine)
{
    LoggingInitialise();
    const struct {
        const char* Text;
        const char* Written;
    } Cases[] = {
        {"550 No such file\r\n  (second line)", "550 No such file\\n  (second line)"},
        {"cr\ralone", "cr\\nalone"},
        {"lf\nalone", "lf\\nalone"},
        {"ends\r\n", "ends\\n"},
        {"\n\r\n\r", "\\n\\n\\n"},
        {"plain", "plain"},
    };
    for (const auto& Case : Cases)
        LogText("FTP", QString::fromLatin1(Case.Text));
    LogEnter("Two\r\nLines");
    const QStringList Written = Lines(GetLogFileName());
    const QStringList Stamped = Records(GetLogFileName());
    EXPECT_EQ(Written.size(), 2 + Stamped.size()) << "the header and the opening line, then records only";
    QStringList Expected;
    for (const auto& Case : Cases)
        Expected << "FTP                  : " + QString::fromLatin1(Case.Written);
    Expected << "Enter proc           : Two\\nLines";
    EXPECT_EQ(Stamped.mid(Stamped.size() - Expected.size()), Expected);
}

// The log is a code-page file like the data files: a character the code page holds is its byte,
// any other is "?"; a name is filled to its width by its own characters, a line break in it
// counting as one.
TEST_F(LogTest, RecordsAreWrittenInTheCodePage)
{
    LoggingInitialise();
    LogText(QString::fromUtf8("Caf\u00e9\r"), QString::fromUtf8("5 \u20ac, \u2603 \u00fcber"));
    LogTextNumber(QString::fromUtf8("\u0141\u00f3d\u017a"), "lap", 7);
    const QStringList Stamped = Records(GetLogFileName());
    ASSERT_GE(Stamped.size(), 2);
    EXPECT_EQ(Stamped[Stamped.size() - 2],
              QString::fromLatin1("Caf\xe9\\n                : 5 \x80, ? \xfc" "ber"));
    EXPECT_EQ(Stamped.last(), QString::fromLatin1("?\xf3" "d?                 : lap,7"));
}

// Records are gathered and written out together; an error record goes to disk at once with all
// before it, the rest follows within the flush interval without another record to push it.
TEST_F(LogTest, AnErrorRecordReachesTheFileAtOnceWithEverythingBeforeIt)
{
    LoggingInitialise();
    const QString Name = GetLogFileName();
    for (int i = 1; i <= 50; ++i)
        LogTextNumber("Load", "line", i);

    const struct {
        const char* Text;
    } Urgent[] = {{"PopupError, Unable to open file"}, {"=== ERROR"}, {"exception message : out of range"}};
    int Written = 50;
    for (const auto& Case : Urgent) {
        LogText("Load", "before the failure");
        LogText("Handler", QString::fromLatin1(Case.Text));
        Written += 2;
        // Read straight from disk, not through the log's own routines.
        const QStringList OnDisk = Records(Name);
        ASSERT_EQ(OnDisk.size(), 2 + Written) << Case.Text;
        EXPECT_EQ(OnDisk[2], "Load                 : line,1");
        EXPECT_EQ(OnDisk[OnDisk.size() - 2], "Load                 : before the failure");
        EXPECT_EQ(OnDisk.last(), "Handler              : " + QString::fromLatin1(Case.Text));
    }

    LogText("Load", "quiet afterwards");
    // The flusher runs on its own; bounded by far more than its interval.
    QDeadlineTimer Limit(5000);
    while (Records(Name).last() != "Load                 : quiet afterwards" && !Limit.hasExpired())
        QThread::msleep(5);
    EXPECT_EQ(Records(Name).last(), "Load                 : quiet afterwards");
}

// A crash cannot take the log's lock: its handler writes what is waiting with raw writes.
TEST_F(LogTest, TheCrashPathWritesTheWaitingRecords)
{
    LoggingInitialise();
    const QString Name = GetLogFileName();
    LogText("Race", "lap 12 for car 7");
    LogText("Race", "lap 13 for car 7");
    const int Fd = LogFileDescriptor.load();
    ASSERT_GE(Fd, 0);
    LogFlushFromCrash(Fd);
    const QStringList OnDisk = Records(Name);
    ASSERT_GE(OnDisk.size(), 2);
    EXPECT_EQ(OnDisk.mid(OnDisk.size() - 2),
              QStringList({"Race                 : lap 12 for car 7", "Race                 : lap 13 for car 7"}));
    // Written once: the next flush adds nothing.
    LogFlush();
    EXPECT_EQ(Records(Name), OnDisk);
}

TEST_F(LogTest, ClosingRenamesAndLaterWritesDoNothing)
{
    LoggingInitialise();
    const QString Opened = GetLogFileName();
    SetClockForTest(QDateTime(QDate(2019, 1, 12), QTime(18, 30)));
    LoggingClose("System closing down, called by QuitProg");
    EXPECT_FALSE(LoggingActive);
    const QString Closed = Path("Log Files/BlackBox Opened 2019 Jan 12 at 14 05== Closed 2019 Jan 12 at 18 30.log");
    EXPECT_EQ(GetLogFileName(), Closed);
    EXPECT_FALSE(QFile::exists(Opened));
    const QStringList Written = Lines(Closed);
    ASSERT_GE(Written.size(), 2);
    EXPECT_EQ(Written[Written.size() - 2], "=== System closing down, called by QuitProg");
    EXPECT_TRUE(Written.last().startsWith("=== Log file closed 18:30:00 ")) << qPrintable(Written.last());

    const QByteArray Before = ReadFileBytes(Closed);
    LogText("After", "closing");
    LoggingClose("again");
    EXPECT_EQ(ReadFileBytes(Closed), Before);
    EXPECT_TRUE(ShownErrors.isEmpty());
}

TEST_F(LogTest, ExistingFileIsAppendedWithoutHeaderAndKeepsANameWithoutEquals)
{
    // An "=" in a folder name is not the file's own.
    const QString Name = Path("a=b/Boot.log");
    LoggingInitialise(Name);
    LogText("First", "run");
    LoggingClose("Closing Boot.log");
    EXPECT_EQ(GetLogFileName(), Name);
    ASSERT_EQ(::chmod(QFile::encodeName(Name).constData(), 0444), 0);

    LoggingInitialise(Name);
    ASSERT_TRUE(LoggingActive);
    EXPECT_TRUE(QFileInfo(Name).permissions() & QFileDevice::WriteOwner);
    LogText("Second", "run");
    LoggingClose("done");

    const QStringList Written = Lines(Name);
    EXPECT_EQ(Written.count("Tarvex Log File"), 1);
    EXPECT_EQ(Written.filter(QRegularExpression("^=== Log file created ")).size(), 1);
    EXPECT_EQ(Written.filter(QRegularExpression("^=== Log file appended ")).size(), 1);
    EXPECT_EQ(Records(Name).filter(QRegularExpression(" : run$")).size(), 2);
}

TEST_F(LogTest, RolloverAtTheRecordLimitNeverOverwritesAClosedLog)
{
    LogMaxRecords = 1001;
    LoggingInitialise();
    // Three files' worth in the same minute: each closed one needs a name of its own.
    for (int i = 1; i <= 2500; ++i)
        LogTextNumber("Rollover", "record", i);
    LoggingClose("test over");

    const QString Stem = "BlackBox Opened 2019 Jan 12 at 14 05== Closed 2019 Jan 12 at 14 05";
    EXPECT_EQ(LogFiles(), QStringList({Stem + " (2).log", Stem + " (3).log", Stem + ".log"}));
    int Next = 1;
    for (const QString& File : {Stem + ".log", Stem + " (2).log", Stem + " (3).log"}) {
        const QStringList Written = Lines(Path("Log Files/" + File));
        const QStringList Texts = Records(Path("Log Files/" + File));
        EXPECT_EQ(Written[0], "Tarvex Log File");
        EXPECT_TRUE(Written[1].startsWith("=== Log file created "));
        if (File != Stem + " (3).log") {
            // The opening line counts, so 1000 time-stamped records fill a file of 1001.
            EXPECT_EQ(Texts.size(), 1000) << qPrintable(File);
            EXPECT_EQ(Written[Written.size() - 2], "=== Maximum records per log file reached, closing...");
        }
        for (const QString& Text : Texts) {
            if (Text.startsWith("Rollover")) {
                EXPECT_EQ(Text, QStringLiteral("Rollover             : record,%1").arg(Next++));
            }
        }
    }
    EXPECT_EQ(Next, 2501);
}

TEST_F(LogTest, LimitsOfAThousandOrLessNeverRollOver)
{
    for (const qint64 Limit : {qint64(1000), qint64(0), qint64(-1)}) {
        LogMaxRecords = Limit;
        LoggingInitialise(Path("Log Files/limit.log"));
        for (int i = 0; i < 1500; ++i)
            LogText("Limit", "x");
        LoggingClose("done");
    }
    EXPECT_EQ(LogFiles(), QStringList({"limit.log"}));
}

TEST_F(LogTest, EightThreadsWriteWholeLinesAcrossRollovers)
{
    constexpr int Threads = 8;
    constexpr int PerThread = 2500;
    LogMaxRecords = 3001;
    LoggingInitialise();
    std::vector<std::thread> Writers;
    for (int t = 0; t < Threads; ++t)
        Writers.emplace_back([t] {
            const QString Name = QStringLiteral("Writer%1").arg(t);
            const QString Payload(40 + t * 13, QChar('a' + t));
            for (int i = 0; i < PerThread; ++i) {
                if (i % 2)
                    LogTextNumber(Name, Payload, i);
                else
                    LogText(Name, Payload + QLatin1Char(',') + QString::number(i));
            }
        });
    for (auto& Writer : Writers)
        Writer.join();
    LoggingClose("test over");

    const QRegularExpression Line(QStringLiteral("^14:05:09:042--Writer(\\d) {14}: ([a-h]+),(\\d+)$"));
    std::map<int, int> NextOf;
    int ClosedByLimit = 0;
    for (const QString& File : LogFilesInOrder()) {
        int Stamped = 0;
        for (const QString& Text : Lines(Path("Log Files/" + File))) {
            if (Text == "Tarvex Log File" || Text.startsWith("=== "))
                continue;
            ++Stamped;
            if (Text.contains("--LoggingInitialise    : "))
                continue;
            const auto Match = Line.match(Text);
            ASSERT_TRUE(Match.hasMatch()) << qPrintable(Text);
            const int Writer = Match.captured(1).toInt();
            EXPECT_EQ(Match.captured(2), QString(40 + Writer * 13, QChar('a' + Writer)));
            // Each thread's records arrive whole and in its own order.
            EXPECT_EQ(Match.captured(3).toInt(), NextOf[Writer]++);
        }
        if (Lines(Path("Log Files/" + File)).contains("=== Maximum records per log file reached, closing...")) {
            ++ClosedByLimit;
            EXPECT_EQ(Stamped, 3000) << qPrintable(File);
        }
    }
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(NextOf[t], PerThread) << t;
    // 20000 records and two opening records per file: six full files and a seventh.
    EXPECT_EQ(ClosedByLimit, 6);
    EXPECT_EQ(LogFiles().size(), 7);
    EXPECT_TRUE(LogFiles().filter("Not Closed").isEmpty());
}

namespace {

// Makes every later write to the open log file fail as on a full disk.
bool FillDiskUnderLog(const QString& FileName)
{
    const QDir Fds("/proc/self/fd");
    for (const QString& Entry : Fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFileInfo(Fds.filePath(Entry)).symLinkTarget() != FileName)
            continue;
        const int Full = ::open("/dev/full", O_WRONLY);
        const bool Done = Full >= 0 && ::dup2(Full, Entry.toInt()) >= 0;
        ::close(Full);
        return Done;
    }
    return false;
}

} // namespace

TEST_F(LogTest, WriteErrorSwitchesLoggingOffWithOneBoxOnTheMainThread)
{
    LoggingInitialise();
    const QString Name = GetLogFileName();
    LogText("Before", "the error");
    ASSERT_TRUE(FillDiskUnderLog(Name));

    // The failing write comes from a worker thread: its record is written out there.
    std::thread([] {
        LogText("Worker", "cannot be written");
        LogFlush();
    }).join();
    EXPECT_FALSE(LoggingActive);
    EXPECT_TRUE(ShownErrors.isEmpty());  // posted, not shown on the writing thread
    LogText("After", "the error");
    LoggingClose("closing");
    QCoreApplication::processEvents();

    ASSERT_EQ(ShownErrors.size(), 1);
    EXPECT_TRUE(ShownErrors[0].startsWith("Logging System: error writing to log file, logging switched off!\n" + Name))
        << qPrintable(ShownErrors[0]);
    EXPECT_TRUE(ShownOnMainThread);
    // Closing after the error did nothing: the file keeps its "Not Closed" name.
    EXPECT_TRUE(QFile::exists(Name));
    EXPECT_EQ(Records(Name).last(), "Before               : the error");

    // A later opening logs again.
    LoggingInitialise(Path("Log Files/next.log"));
    EXPECT_TRUE(LoggingActive);
}

TEST_F(LogTest, OpeningFailuresLeaveLoggingOff)
{
    WriteFileBytes(Path("plain"), "a file, not a folder");
    LoggingInitialise(Path("plain/sub/x.log"));
    EXPECT_FALSE(LoggingActive);
    LoggingInitialise(Path("plain/x.log"));
    EXPECT_FALSE(LoggingActive);
    LogText("Nowhere", "to go");
    QCoreApplication::processEvents();
    ASSERT_EQ(ShownErrors.size(), 2);
    EXPECT_TRUE(ShownErrors[0].startsWith("Logging System: error creating directory\n" + Path("plain/sub")))
        << qPrintable(ShownErrors[0]);
    EXPECT_TRUE(ShownErrors[1].startsWith("Logging System: error")) << qPrintable(ShownErrors[1]);
    EXPECT_TRUE(ShownOnMainThread);
}

// A log named by hand (the boot ini's forced name) that is a FIFO, a device or a folder is
// refused at once with the reason, never waited on or written into, and logging stays off.
TEST_F(LogTest, ALogNameThatIsNoFileIsRefusedAtOnce)
{
    TFifoRelease Fifo(Path("fifo.log"));
    ASSERT_TRUE(Fifo.Made());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.log")));
    ASSERT_TRUE(QDir().mkpath(Path("folder.log")));
    const std::pair<const char*, const char*> Cases[] = {
        {"fifo.log", "not a regular file but a FIFO"},
        {"zero.log", "not a regular file but a character device"},
        {"folder.log", "not a regular file but a folder"},
    };
    for (const auto& [Name, Why] : Cases) {
        SCOPED_TRACE(Name);
        ShownErrors.clear();
        LoggingInitialise(Path(Name));
        EXPECT_FALSE(LoggingActive);
        LogText("Nowhere", "to go");
        QCoreApplication::processEvents();
        ASSERT_EQ(ShownErrors.size(), 1);
        EXPECT_TRUE(ShownErrors[0].contains(Path(Name) + QLatin1Char(' ') + QLatin1String(Why))) << qPrintable(ShownErrors[0]);
    }
    EXPECT_FALSE(Fifo.Released()) << "the log waited on a FIFO";
    EXPECT_TRUE(QFileInfo(Path("folder.log")).isDir());
}

TEST_F(LogTest, CopyingAFileIntoTheLog)
{
    QByteArray Text;
    for (int i = 1; i <= 250; ++i)
        Text += QStringLiteral("%1 line %2\r\n").arg(QTime(10, 0).addSecs(i).toString("HH:mm:ss")).arg(i).toLatin1();
    WriteFileBytes(Path("Boot.log"), Text);
    WriteFileBytes(Path("empty.dat"), "");
    LoggingInitialise();
    QStringList Progress;
    LoggingCopyToLogFile(Path("Boot.log"), [&](const QString& Shown) { Progress << Shown; });
    LoggingCopyToLogFile(Path("empty.dat"));
    LoggingCopyToLogFile(Path("absent.dat"));

    EXPECT_EQ(Progress, QStringList({"10:01:39", "10:03:19"}));  // lines 99 and 199
    const QStringList Texts = Records(GetLogFileName()).mid(2);
    ASSERT_EQ(Texts.size(), 4 + 250 + 4 + 1 + 2);
    EXPECT_EQ(Texts[0], "Enter proc           : LoggingCopyToLogFile," + Path("Boot.log"));
    EXPECT_EQ(Texts[1], "LoggingCopyToLogFile : StartOfFile");
    EXPECT_EQ(Texts[2], "                     : 10:00:01 line 1");
    EXPECT_EQ(Texts[251], "                     : 10:04:10 line 250");
    EXPECT_EQ(Texts[252], "LoggingCopyToLogFile : EndOfFile");
    EXPECT_EQ(Texts[253], "Exit proc            : LoggingCopyToLogFile");
    // An empty file gives one empty line.
    EXPECT_EQ(Texts.mid(254, 5), QStringList({"Enter proc           : LoggingCopyToLogFile," + Path("empty.dat"),
                                              "LoggingCopyToLogFile : StartOfFile", "                     : ",
                                              "LoggingCopyToLogFile : EndOfFile",
                                              "Exit proc            : LoggingCopyToLogFile"}));
    // A missing file: no exit record.
    EXPECT_EQ(Texts.mid(259), QStringList({"Enter proc           : LoggingCopyToLogFile," + Path("absent.dat"),
                                           "LoggingCopyToLogFile : Missing File: " + Path("absent.dat")}));
}

TEST_F(LogTest, CopiedFilesShowNoPasswords)
{
    // A preference set (comment line naming the setting, then its value), an ini file and a
    // meeting file with a driver called "Password" that must stay readable.
    WriteFileBytes(Path("Preferences01.prf"), ";OnlineEntriesUserName\r\nclub\r\n;OnlineEntriesPassword\r\nhunter2\r\n"
                                              ";HTMLviaEmailSMTPPassword\r\n\r\n;ExitPracticePassword\r\n"
                                              "pbkdf2$1000$c2FsdA==$aGFzaA==\r\n;Description\r\nClub night\r\n");
    WriteFileBytes(Path("Tarvex.ini"), "[Ftp]\r\nUser=maker\r\nFtpPassword=letmein\r\nsmtp_passwd=x\r\nBlank"
                                       "Password=\r\nClientSecret=s3\r\n");
    WriteFileBytes(Path("Entries Data.dat"), "2018.2.1\r\nPassword,4,\"Password Club\"\r\n");
    LoggingInitialise();
    LoggingCopyToLogFile(Path("Preferences01.prf"));
    LoggingCopyToLogFile(Path("Tarvex.ini"));
    LoggingCopyToLogFile(Path("Entries Data.dat"));

    QStringList Copied;
    for (const QString& Text : Records(GetLogFileName())) {
        if (Text.startsWith("                     : "))
            Copied << Text.mid(23);
    }
    EXPECT_EQ(Copied, QStringList({";OnlineEntriesUserName", "club", ";OnlineEntriesPassword", "********",
                                   ";HTMLviaEmailSMTPPassword", "", ";ExitPracticePassword", "********",
                                   ";Description", "Club night",
                                   "[Ftp]", "User=maker", "FtpPassword=********", "smtp_passwd=********",
                                   "BlankPassword=", "ClientSecret=********",
                                   "2018.2.1", "Password,4,\"Password Club\""}));
    const QString Whole = QString::fromLatin1(ReadFileBytes(GetLogFileName()));
    for (const char* Secret : {"hunter2", "letmein", "pbkdf2", "s3\r"})
        EXPECT_FALSE(Whole.contains(Secret)) << Secret;
}

TEST_F(LogTest, ListingAFolderNeverFollowsLinks)
{
    const QString Root = Path("tree");
    QDir().mkpath(Root + "/sub/deeper");
    WriteFileBytes(Root + "/a.txt", "a");
    WriteFileBytes(Root + "/sub/deeper/b.txt", "b");
    WriteFileBytes(Root + "/.hidden", "h");
    // A link back up the tree would make the walk endless if it were followed.
    ASSERT_EQ(::symlink(QFile::encodeName(Root).constData(), QFile::encodeName(Root + "/sub/loop").constData()), 0);
    LoggingInitialise();
    LoggingLogDirectory(Root);

    const QStringList Texts = Records(GetLogFileName()).mid(2);
    QStringList Listed, Headed;
    for (const QString& Text : Texts) {
        if (Text.startsWith("LoggingLogDirectory  : Logging files in "))
            Headed << Text.mid(QString("LoggingLogDirectory  : Logging files in ").size());
        else if (Text.startsWith("                     : "))
            Listed << Text.mid(23);
    }
    Headed.sort();
    Listed.sort();
    EXPECT_EQ(Headed, QStringList({Root, Root + "/sub", Root + "/sub/deeper"}));
    EXPECT_EQ(Listed, QStringList({Root + "/.hidden", Root + "/a.txt", Root + "/sub", Root + "/sub/deeper",
                                   Root + "/sub/deeper/b.txt", Root + "/sub/loop"}));
    // A sub-folder's listing follows right after its own line.
    const qsizetype SubLine = Texts.indexOf("                     : " + Root + "/sub");
    ASSERT_GE(SubLine, 0);
    EXPECT_EQ(Texts[SubLine + 1], "LoggingLogDirectory  : Logging files in " + Root + "/sub");
}

// Text from a file that may be hostile is quoted whole up to LogQuoteLength characters, and a
// longer one cut there with its length told: a class name of 2 MB is never copied into the log.
TEST(LogQuotedText, QuotesABoundedLength)
{
    EXPECT_EQ(LogQuoted(QString()), QStringLiteral("\"\""));
    EXPECT_EQ(LogQuoted(QStringLiteral("Buggy A")), QStringLiteral("\"Buggy A\""));
    const QString Whole(LogQuoteLength, u'x');
    EXPECT_EQ(LogQuoted(Whole), QLatin1Char('"') + Whole + QLatin1Char('"'));
    const QString Huge(2 * 1024 * 1024, u'B');
    EXPECT_EQ(LogQuoted(Huge), QLatin1Char('"') + QString(LogQuoteLength, u'B') + QStringLiteral("...\" (2097152 characters)"));
    // A character outside the basic plane is never cut in half.
    const QString Emoji = QString(LogQuoteLength - 1, u'a') + QString::fromUtf8("\xF0\x9F\x8F\x81") + QStringLiteral("tail");
    EXPECT_EQ(LogQuoted(Emoji), QLatin1Char('"') + QString(LogQuoteLength - 1, u'a') + QStringLiteral("...\" (85 characters)"));
}

// What cannot be read is never waited for: a FIFO without a writer, a device, a folder and a file
// larger than any log are each told with the record of a file that cannot be opened and the
// reason, and the copy goes on to the next file. A line longer than any record (a file of NUL
// bytes without a line end) is cut, not held whole.
TEST_F(LogTest, ACopyRefusesWhatIsNoLogAndCutsLinesWithoutEnd)
{
    const QString Fifo = Path("fifo.log");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.log")));
    QDir().mkpath(Path("folder.log"));
    {
        QFile Huge(Path("huge.log"));
        ASSERT_TRUE(Huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(Huge.resize(qint64(1) << 40));
    }
    QByteArray Long(200 * 1024, '\0');
    Long.prepend("start ");
    Long.append("\r\nnext line\r\n");
    WriteFileBytes(Path("nul.log"), Long);
    LoggingInitialise();
    for (const char* Name : {"fifo.log", "zero.log", "folder.log", "huge.log", "nul.log"})
        LoggingCopyToLogFile(Path(Name));

    const QStringList Texts = Records(GetLogFileName()).mid(2);
    const std::pair<const char*, const char*> Refused[] = {
        {"fifo.log", "not a regular file but a FIFO"},
        {"zero.log", "not a regular file but a character device"},
        {"folder.log", "not a regular file but a folder"},
        {"huge.log", "1,099,511,627,776 bytes, more than the 68,719,476,736 a log can hold"},
    };
    for (const auto& [Name, Why] : Refused) {
        const qsizetype At = Texts.indexOf("LoggingCopyToLogFile : Error opening file: " + Path(Name));
        ASSERT_GE(At, 0) << Name;
        EXPECT_EQ(Texts.value(At + 1), QStringLiteral("LoggingCopyToLogFile : ") + Why);
    }
    const qsizetype Start = Texts.indexOf("LoggingCopyToLogFile : StartOfFile");
    ASSERT_GE(Start, 0);
    EXPECT_TRUE(Texts.value(Start + 1).endsWith(" ...")) << Texts.value(Start + 1).left(40).toStdString();
    EXPECT_LT(Texts.value(Start + 1).size(), 70 * 1024);
    EXPECT_EQ(Texts.value(Start + 2), "                     : next line");
    EXPECT_EQ(Texts.value(Start + 3), "LoggingCopyToLogFile : EndOfFile");
}

namespace {

// The log's disk fills up under it: a write the disk takes in part and refuses the rest of.
class LogDiskFullTest : public LogTest, public ::testing::WithParamInterface<TWriteFault> {};

} // namespace

TEST_P(LogDiskFullTest, TheWriteErrorBoxGivesTheSystemsReason)
{
    QDir().mkpath(Path("Disk"));
    std::optional<TFailingFolder> Disk;
    if (GetParam() == TWriteFault::FullDisk) {
        Disk.emplace(Path("Disk"), GetParam());
        if (!Disk->Unavailable().isEmpty())
            GTEST_SKIP() << Disk->Unavailable().toStdString();
    }
    LoggingInitialise(Path("Disk/session.log"));
    const QString Name = GetLogFileName();
    LogText("Before", "the disk fills");
    LogFlush();
    if (GetParam() == TWriteFault::FileSizeLimit)
        Disk.emplace(Path("Disk"), GetParam(), rlim_t(QFileInfo(Name).size() + 100));
    Disk->Fail();
    // A record larger than the room left: its first bytes are taken, the rest refused.
    LogText("Large", QString(20000, QLatin1Char('x')));
    LogFlush();
    Disk->Heal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(LoggingActive);
    ASSERT_EQ(ShownErrors.size(), 1);
    EXPECT_EQ(ShownErrors[0], "Logging System: error writing to log file, logging switched off!\n" + Name + Disk->Reason());
}

INSTANTIATE_TEST_SUITE_P(TwoWaysADiskFills, LogDiskFullTest,
                         ::testing::Values(TWriteFault::FullDisk, TWriteFault::FileSizeLimit),
                         TWriteFaultTestName());
