#include "kit/tvExceptions.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvUtilities.h"
#include "support/FifoRelease.h"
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

    SafeCopyFile(Source, TFileKind::DataFile, FileName);
    EXPECT_EQ(ReadFileBytes(FileName), ReadFileBytes(Source));
    EXPECT_EQ(QFileInfo(FileName).lastModified(), Written);

    WriteFileBytes(FileName, OldText);
    EXPECT_THROW(SafeCopyFile(Path("Data/absent.dat"), TFileKind::DataFile, FileName), EInOutError);
    EXPECT_EQ(ReadFileBytes(FileName), OldText);
    QStringList Left = Others();
    Left.removeAll("source.dat");
    EXPECT_TRUE(Left.isEmpty());
}

}  // namespace

// A save of a process that ended before its rename (killed while it wrote) leaves its temporary
// file; the next start removes those of processes that no longer run and nothing else.
// A copy reads its source as the kind the caller names: a file larger than the kind can hold,
// and what is no regular file, are refused at once with the reason, the destination as it was.
TEST_F(SafeWriteTest, ACopyReadsItsSourceAsItsKind)
{
    const QString Source = Path("Data/Tarvex.ini");
    WriteFileBytes(Source, "[Directories]\r\n");
    {
        QFile File(Source);
        ASSERT_TRUE(File.resize(FileKindBytes(TFileKind::BootIni) + 1));
    }
    TFifoRelease Fifo(Path("Data/fifo.ini"));
    ASSERT_TRUE(Fifo.Made());
    WriteFileBytes(FileName, OldText);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("Data/zero.ini")));
    const std::pair<QString, const char*> Refusals[] = {
        {Source, "1,048,577 bytes, more than the 1,048,576 a Tarvex.ini can hold"},
        {Path("Data/fifo.ini"), "not a regular file but a FIFO"},
        {Path("Data/zero.ini"), "not a regular file but a character device"},
    };
    for (const auto& [From, Why] : Refusals) {
        try {
            SafeCopyFile(From, TFileKind::BootIni, FileName);
            ADD_FAILURE() << "copied " << From.toStdString();
        } catch (const EInOutError& Error) {
            // The door's reason and nothing after it: no system text of some other call.
            EXPECT_TRUE(Error.Message().endsWith(QStringLiteral("(") + QLatin1String(Why) + QStringLiteral(")")))
                << Error.Message().toStdString();
            EXPECT_EQ(Error.Reason(), QLatin1String(Why));
            EXPECT_EQ(WriteFailureText(QStringLiteral("Lead"), Error), QStringLiteral("Lead\r\n") + QLatin1String(Why));
        }
        EXPECT_EQ(ReadFileBytes(FileName), OldText);
    }
    EXPECT_FALSE(Fifo.Released());
    // The same file is no more than a data file can hold.
    SafeCopyFile(Source, TFileKind::DataFile, FileName);
    EXPECT_EQ(QFileInfo(FileName).size(), FileKindBytes(TFileKind::BootIni) + 1);
}

// A file set aside takes the first of its names under which nothing stands: a copy set aside
// before (a file, a folder, a FIFO, a link, even one to nothing) is never written over.
TEST_F(SafeWriteTest, ASetAsideFileTakesTheNextFreeNameAndNeverAKeptOne)
{
    const auto Kept = [this](int Number) { return NumberedFileName(Path("Data/Race Result01.BRS"), Number); };
    EXPECT_EQ(Kept(1), Path("Data/Race Result01.BRS"));
    EXPECT_EQ(Kept(2), Path("Data/Race Result01 (2).BRS"));
    EXPECT_EQ(NumberedFileName(Path("Data/Race Result03.int.BRS"), 3), Path("Data/Race Result03 (3).int.BRS"));

    WriteFileBytes(Kept(1), "first");
    ASSERT_TRUE(QDir().mkpath(Kept(2)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Kept(3)).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(Path("Data/nothing"), Kept(4)));
    WriteFileBytes(FileName, "second");
    EXPECT_EQ(SetAsideUnderFreeName(FileName, Kept), Kept(5));
    EXPECT_FALSE(QFileInfo::exists(FileName));
    EXPECT_EQ(ReadFileBytes(Kept(1)), "first");
    EXPECT_TRUE(QFileInfo(Kept(2)).isDir());
    EXPECT_TRUE(QFileInfo(Kept(4)).isSymLink());
    EXPECT_EQ(ReadFileBytes(Kept(5)), "second");

    // What stands under the name is moved as it stands.
    ASSERT_EQ(::mkfifo(QFile::encodeName(FileName).constData(), 0600), 0);
    EXPECT_EQ(SetAsideUnderFreeName(FileName, Kept), Kept(6));
    EXPECT_FALSE(QFileInfo(Kept(6)).isFile());

    // Nothing to move; no name free: told why, the file where it was.
    QString Why;
    EXPECT_EQ(SetAsideUnderFreeName(FileName, Kept, &Why), QString());
    EXPECT_EQ(Why, QStringLiteral("No such file or directory"));
    WriteFileBytes(FileName, "third");
    for (int Number = 7; Number <= MostKeptNames; ++Number)
        WriteFileBytes(Kept(Number), QByteArray());
    EXPECT_EQ(SetAsideUnderFreeName(FileName, Kept, &Why), QString());
    EXPECT_EQ(Why, QStringLiteral("every name up to ") + Kept(MostKeptNames) + QStringLiteral(" is taken"));
    EXPECT_EQ(ReadFileBytes(FileName), "third");
}

// A copy put in the place of a file that cannot be read: written whole first, then the old file
// kept under a free name and the copy in its place; a copy that cannot be read changes nothing.
TEST_F(SafeWriteTest, ARestoredCopyTakesTheDamagedFilesPlaceOnlyOnceItIsWhole)
{
    const auto Kept = [this](int Number) { return NumberedFileName(FileName + QStringLiteral(".BRS"), Number); };
    const QString Backup = Path("Backup/Entries Data.dat");
    QDir().mkpath(Path("Backup"));
    WriteFileBytes(Backup, OldText);
    const QByteArray Damaged("2018.2.1\r\nthe old fi", 19);
    WriteFileBytes(FileName, Damaged);
    WriteFileBytes(Kept(1), "kept before");

    EXPECT_EQ(RestoreCopyInPlaceOf(Backup, TFileKind::Entries, FileName, Kept), Kept(2));
    EXPECT_EQ(ReadFileBytes(FileName), OldText);
    EXPECT_EQ(ReadFileBytes(Kept(1)), "kept before");
    EXPECT_EQ(ReadFileBytes(Kept(2)), Damaged);
    EXPECT_EQ(ReadFileBytes(Backup), OldText);

    // A folder under the name is moved aside for the copy.
    QFile::remove(FileName);
    ASSERT_TRUE(QDir().mkpath(FileName + QStringLiteral("/inside")));
    EXPECT_EQ(RestoreCopyInPlaceOf(Backup, TFileKind::Entries, FileName, Kept), Kept(3));
    EXPECT_EQ(ReadFileBytes(FileName), OldText);
    EXPECT_TRUE(QFileInfo(Kept(3) + QStringLiteral("/inside")).isDir());

    // A copy that is no regular file, or too large for its kind: refused at once, nothing moved.
    WriteFileBytes(FileName, Damaged);
    TFifoRelease Fifo(Path("Backup/fifo.dat"));
    ASSERT_TRUE(Fifo.Made());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("Backup/zero.dat")));
    for (const QString& Copy : {Path("Backup/fifo.dat"), Path("Backup/zero.dat")}) {
        SCOPED_TRACE(Copy.toStdString());
        EXPECT_THROW(RestoreCopyInPlaceOf(Copy, TFileKind::Entries, FileName, Kept), EInOutError);
        EXPECT_EQ(ReadFileBytes(FileName), Damaged);
        EXPECT_FALSE(QFileInfo::exists(Kept(4)));
    }
    EXPECT_FALSE(Fifo.Released()) << "a restore waited on a FIFO";
    QStringList Left = Others();
    for (const char* Name : {"Entries Data.dat.BRS", "Entries Data (2).dat.BRS", "Entries Data (3).dat.BRS"})
        Left.removeAll(Name);
    EXPECT_TRUE(Left.isEmpty()) << Left.join(',').toStdString();
}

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

    // A FIFO under the name is refused at once, with the reason; nothing waits for a reader.
    const TFifoRelease Fifo(Path("Data/pipe"));
    ASSERT_TRUE(Fifo.Made());
    TTextFile Pipe;
    try {
        Pipe.OpenWrite(Path("Data/pipe"));
        ADD_FAILURE() << "a FIFO opened for writing";
    } catch (const EInOutError& Error) {
        EXPECT_EQ(Error.Reason(), QStringLiteral("not a regular file but a FIFO"));
    }
    EXPECT_FALSE(Fifo.Released()) << "the write open waited on the FIFO";
    EXPECT_FALSE(QFileInfo(Path("Data/pipe")).isFile());
}
