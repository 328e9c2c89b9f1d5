#include "kit/tvExceptions.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvUtilities.h"
#include "support/FailingFolder.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QByteArray OldText = "2018.2.1\r\nthe old file, complete\r\n";

class SafeWriteTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        FileName = Path("Data/Entries Data.dat");
        QDir().mkpath(Path("Data"));
    }
    // What lies in the folder besides the data file: no temporary file may be left.
    QStringList Others() const
    {
        QStringList Names = QDir(Path("Data")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        Names.removeAll("Entries Data.dat");
        return Names;
    }
    QString FileName;
};

TEST_F(SafeWriteTest, NewFileIsWrittenWholeAndTheOldOneReplacedOnlyAfterTheCallerKeptIt)
{
    SafeWriteTextFile(FileName, [](TTextFile& File) { File.WriteLine("first"); });
    EXPECT_EQ(ReadFileBytes(FileName), "first\r\n");
    const QFileInfo New(FileName);
    EXPECT_TRUE(New.permissions() & QFile::ReadOwner);
    EXPECT_TRUE(New.permissions() & QFile::WriteOwner);

    WriteFileBytes(FileName, OldText);
    QFile::setPermissions(FileName, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QByteArray SeenBeforeReplace;
    QStringList TemporaryBeforeReplace;
    SafeWriteTextFile(
        FileName,
        [](TTextFile& File) {
            File.WriteLine("2018.2.1");
            File.WriteLine(QString::fromUtf8("Zoë, the new file"));
        },
        [&] {
            SeenBeforeReplace = ReadFileBytes(FileName);
            TemporaryBeforeReplace = Others();
        });
    // The caller saw the old file still complete, and the new one already complete beside it.
    EXPECT_EQ(SeenBeforeReplace, OldText);
    ASSERT_EQ(TemporaryBeforeReplace.size(), 1);
    EXPECT_TRUE(TemporaryBeforeReplace[0].startsWith("Entries Data.dat.~"));
    // Written in the data files' code page; the old permissions kept; nothing left behind.
    EXPECT_EQ(ReadFileBytes(FileName), "2018.2.1\r\nZo\xEB, the new file\r\n");
    EXPECT_EQ(QFileInfo(FileName).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_TRUE(Others().isEmpty());
}

TEST_F(SafeWriteTest, AnInterruptedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    WriteFileBytes(FileName, OldText);
    bool Replaced = false;
    const auto Keep = [&] { Replaced = true; };

    // The caller's data fails half way.
    EXPECT_THROW(SafeWriteTextFile(
                     FileName,
                     [](TTextFile& File) {
                         File.WriteLine("half");
                         throw EConvertError("a value the file cannot hold");
                     },
                     Keep),
                 EConvertError);
    EXPECT_EQ(ReadFileBytes(FileName), OldText);
    EXPECT_TRUE(Others().isEmpty());

    // The disk fills up half way through a large file.
    {
        const TFileSizeLimit DiskFull(4096);
        try {
            SafeWriteFile(
                FileName, [](QIODevice& Device) { Device.write(QByteArray(256 * 1024, 'x')); }, Keep);
            ADD_FAILURE() << "a write beyond the disk's room was reported as success";
        } catch (const EInOutError& Error) {
            EXPECT_EQ(Error.Code(), IO_DISK_WRITE_ERROR) << qPrintable(Error.Message());
        }
    }
    EXPECT_EQ(ReadFileBytes(FileName), OldText);
    EXPECT_TRUE(Others().isEmpty());
    EXPECT_FALSE(Replaced);
}

TEST_F(SafeWriteTest, DestinationsThatCannotTakeTheFileAreReportedWithTheirCode)
{
    // No folder to write in.
    try {
        SafeWriteTextFile(Path("Missing/Entries Data.dat"), [](TTextFile& File) { File.WriteLine("x"); });
        ADD_FAILURE() << "a file was written into a missing folder";
    } catch (const EInOutError& Error) {
        EXPECT_EQ(Error.Code(), IO_PATH_NOT_FOUND) << qPrintable(Error.Message());
    }
    EXPECT_FALSE(QFileInfo::exists(Path("Missing")));

    // The name is taken by a folder: the new file is complete but cannot take its place.
    QDir().mkpath(FileName);
    WriteFileBytes(FileName + "/inside.dat", OldText);
    EXPECT_THROW(SafeWriteTextFile(FileName, [](TTextFile& File) { File.WriteLine("x"); }), EInOutError);
    EXPECT_TRUE(QFileInfo(FileName).isDir());
    EXPECT_EQ(ReadFileBytes(FileName + "/inside.dat"), OldText);
    EXPECT_TRUE(Others().isEmpty());
}

TEST_F(SafeWriteTest, CopiesKeepTheSourcesTimeAndNeverHalfReplaceTheDestination)
{
    const QString Source = Path("Data/source.dat");
    WriteFileBytes(Source, QByteArray(200000, 'a') + "end");
    const QDateTime Written(QDate(2017, 5, 6), QTime(7, 8, 9));
    ASSERT_TRUE(SetFileDate(Source, Written));
    WriteFileBytes(FileName, OldText);

    SafeCopyFile(Source, FileName);
    EXPECT_EQ(ReadFileBytes(FileName), ReadFileBytes(Source));
    EXPECT_EQ(QFileInfo(FileName).lastModified(), Written);

    WriteFileBytes(FileName, OldText);
    EXPECT_THROW(SafeCopyFile(Path("Data/absent.dat"), FileName), EInOutError);
    EXPECT_EQ(ReadFileBytes(FileName), OldText);
    QStringList Left = Others();
    Left.removeAll("source.dat");
    EXPECT_TRUE(Left.isEmpty());
}

}  // namespace

// A save of a process that ended before its rename (killed while it wrote) leaves its temporary
// file; the next start removes those of processes that no longer run and nothing else.
TEST_F(SafeWriteTest, TemporaryFilesOfEndedProcessesAreRemoved)
{
    QProcess Writer;
    Writer.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo \"partial\" > \"$0.~$$-0.tmp\"; kill -9 $$"),
                                             FileName});
    ASSERT_TRUE(Writer.waitForFinished(10000));
    const QStringList Left = Others();
    ASSERT_EQ(Left.size(), 1);
    const QString Leftover = Left.first();
    QDir().mkpath(Path("Data/Meeting"));
    const QString Deeper = Path("Data/Meeting/Race Result01.dat.~%1-7.tmp").arg(Leftover.section(QLatin1Char('~'), 1).section(QLatin1Char('-'), 0, 0));
    WriteFileBytes(Deeper, "partial");
    const QStringList Kept = {QStringLiteral("Entries Data.dat.~%1-2.tmp").arg(::getpid()),
                              QStringLiteral("Entries Data.dat.~%1-3.tmp").arg(::getppid()),
                              QStringLiteral("notes.~abc-1.tmp"), QStringLiteral("Entries Data.tmp")};
    for (const QString& Name : Kept)
        WriteFileBytes(Path("Data/") + Name, "in use");
    WriteFileBytes(FileName, OldText);

    const QStringList Removed = RemoveStaleTemporaryFiles(Path("Data"));
    EXPECT_EQ(Removed.size(), 2) << qPrintable(Removed.join(QLatin1Char('\n')));
    EXPECT_FALSE(QFile::exists(Path("Data/") + Leftover));
    EXPECT_FALSE(QFile::exists(Deeper));
    QStringList Want = Kept;
    Want.sort();
    QStringList Have = Others();
    Have.removeAll(QStringLiteral("Meeting"));
    Have.sort();
    EXPECT_EQ(Have, Want);
    EXPECT_EQ(ReadFileBytes(FileName), OldText);
}

// No running process has the number 0 or one above the system's highest, so their files are
// stale; 0 once made the check ask the whole process group, and more than nine digits were not
// looked at at all.
TEST_F(SafeWriteTest, TemporaryFilesOfImpossibleProcessNumbersAreRemoved)
{
    const QStringList Stale = {QStringLiteral("Entries Data.dat.~0-1.tmp"), QStringLiteral("Entries Data.dat.~0000-2.tmp"),
                               QStringLiteral("Entries Data.dat.~1234567890-3.tmp"),
                               QStringLiteral("Entries Data.dat.~4294967295-4.tmp"),
                               QStringLiteral("Entries Data.dat.~18446744073709551616-5.tmp"),
                               QStringLiteral("Entries Data.dat.~99999999999999999999999-6.tmp")};
    const QString Own = QStringLiteral("Entries Data.dat.~%1-7.tmp").arg(::getpid());
    for (const QString& Name : Stale + QStringList{Own})
        WriteFileBytes(Path("Data/") + Name, "partial");

    const QStringList Removed = RemoveStaleTemporaryFiles(Path("Data"));
    EXPECT_EQ(Removed.size(), Stale.size()) << qPrintable(Removed.join(QLatin1Char('\n')));
    EXPECT_EQ(Others(), QStringList{Own});
}

// A folder that stops taking writes in each way a disk does: the write fails with the system's
// own words for it, the old file stays whole, and no new file (and no temporary one) is left
// where there was none, also by a text file written line by line.
class SafeWriteFaultTest : public TTempAreaTest, public ::testing::WithParamInterface<TWriteFault> {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        Disk.emplace(Path("Disk"), GetParam());
        if (!Disk->Unavailable().isEmpty())
            GTEST_SKIP() << Disk->Unavailable().toStdString();
        Old = Path("Disk/Preferences01.prf");
        WriteFileBytes(Old, OldText);
        Disk->Fail();
    }
    void TearDown() override
    {
        Disk.reset();
        TTempAreaTest::TearDown();
    }
    QStringList InFolder() const
    {
        return QDir(Path("Disk")).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden).filter(QRegularExpression("^[^.]"));
    }
    std::optional<TFailingFolder> Disk;
    QString Old;
};

TEST_P(SafeWriteFaultTest, TheFailureNamesTheSystemsReasonAndLeavesNoNewFile)
{
    const QString New = Path("Disk/Preferences01.idx");
    for (const QString& Name : {Old, New}) {
        try {
            SafeWriteTextFile(Name, [](TTextFile& File) { File.WriteLine(QString(5000, QLatin1Char('x'))); });
            ADD_FAILURE() << "written: " << qPrintable(Name);
        } catch (const EInOutError& Error) {
            EXPECT_EQ(Error.Reason(), Disk->Reason()) << qPrintable(Error.Message());
            EXPECT_EQ(WriteFailureText("Unable to save it to: " + Name, Error),
                      "Unable to save it to: " + Name + "\r\n" + Disk->Reason());
        }
    }
    // The same through a text file kept open while its lines are written.
    for (const QString& Name : {Old, New}) {
        try {
            TTextFile File;
            File.OpenWrite(Name);
            File.WriteLine(QString(5000, QLatin1Char('x')));
            File.Close();
            ADD_FAILURE() << "written: " << qPrintable(Name);
        } catch (const EInOutError& Error) {
            EXPECT_EQ(Error.Reason(), Disk->Reason()) << qPrintable(Error.Message());
        }
    }
    EXPECT_EQ(ReadFileBytes(Old), OldText);
    EXPECT_EQ(InFolder(), QStringList{"Preferences01.prf"});
    // Once the disk takes writes again the same calls write.
    Disk->Heal();
    TTextFile File;
    File.OpenWrite(New);
    File.WriteLine("2018.2.1");
    File.Close();
    EXPECT_EQ(ReadFileBytes(New), "2018.2.1\r\n");
}

INSTANTIATE_TEST_SUITE_P(EveryWayADiskFails, SafeWriteFaultTest, EveryWriteFault, TWriteFaultTestName());

// A text file written anew is in its place only once it is closed whole: a writer cut short by
// an exception leaves the old file, and no file where there was none; a name that is no file
// (a FIFO) is written directly, as before.
TEST_F(SafeWriteTest, ATextFileWrittenAnewTakesItsPlaceOnlyWhenClosed)
{
    WriteFileBytes(FileName, OldText);
    const QString New = Path("Data/new.dat");
    for (const QString& Name : {FileName, New}) {
        try {
            TTextFile File;
            File.OpenWrite(Name);
            File.WriteLine("half");
            EXPECT_FALSE(Name == New && QFile::exists(New)) << "a half-written file under its name";
            throw EConvertError("a value the file cannot hold");
        } catch (const EConvertError&) {
        }
    }
    EXPECT_EQ(ReadFileBytes(FileName), OldText);
    EXPECT_FALSE(QFile::exists(New));
    EXPECT_TRUE(Others().isEmpty());
    {
        TTextFile File;
        File.OpenWrite(New);
        File.WriteLine("whole");
    }
    EXPECT_EQ(ReadFileBytes(New), "whole\r\n");

    const QString Fifo = Path("Data/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    QByteArray Read;
    std::thread Reader([&] {
        QFile Pipe(Fifo);
        if (Pipe.open(QIODevice::ReadOnly))
            Read = Pipe.readAll();
    });
    {
        TTextFile File;
        File.OpenWrite(Fifo);
        File.WriteLine("through");
    }
    Reader.join();
    EXPECT_EQ(Read, "through\r\n");
    EXPECT_FALSE(QFileInfo(Fifo).isFile());
}
