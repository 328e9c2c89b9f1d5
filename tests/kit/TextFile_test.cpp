#include "kit/tvCodePage.h"
#include "kit/tvExceptions.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "support/FifoRelease.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <utility>

TEST(CodePage, RoundTripsEveryByteTheCodePageDefines)
{
    for (int Byte = 1; Byte < 256; ++Byte) {
        const QByteArray One(1, static_cast<char>(Byte));
        EXPECT_EQ(TextToAnsi(AnsiToText(One)), One) << Byte;
    }
    EXPECT_EQ(AnsiToText(QByteArray("\x80")), QString(QChar(0x20AC)));
    EXPECT_EQ(TextToAnsi(QString(QChar(0x20AC))), QByteArray("\x80"));
    // A character the code page lacks becomes "?".
    EXPECT_EQ(TextToAnsi(QString(QChar(0x0416))), QByteArray("?"));
}

class TextFileTest : public TTempAreaTest {};

TEST_F(TextFileTest, WritesCrLfAndReadsCrLfOrLf)
{
    const QString Name = Path("lines.dat");
    {
        TTextFile File;
        File.OpenWrite(Name);
        File.WriteLine("first");
        File.WriteLine(QString());
        File.WriteLine(QString::fromUtf8("caf\u00e9 \u20ac"));
        File.Close();
    }
    EXPECT_EQ(ReadFileBytes(Name), QByteArray("first\r\n\r\ncaf\xe9 \x80\r\n"));

    WriteFileBytes(Name, QByteArray("a\nb\r\n\nlast"));
    TTextFile File;
    File.OpenRead(Name, TFileKind::DataFile);
    EXPECT_EQ(File.ReadLine(), "a");
    EXPECT_EQ(File.ReadLine(), "b");
    EXPECT_EQ(File.ReadLine(), "");
    EXPECT_FALSE(File.Eof());
    EXPECT_EQ(File.ReadLine(), "last");
    EXPECT_TRUE(File.Eof());
    // Past the end a read gives the empty text.
    EXPECT_EQ(File.ReadLine(), "");
}

TEST_F(TextFileTest, MissingFileRaisesInOutError)
{
    TTextFile File;
    EXPECT_THROW(File.OpenRead(Path("absent.dat"), TFileKind::DataFile), EInOutError);
    EXPECT_THROW(File.OpenWrite(Path("no/such/folder/x.dat")), EInOutError);
}

TEST_F(TextFileTest, WholeFileAsLines)
{
    const QString Name = Path("whole.dat");
    bool Ok = false;
    EXPECT_TRUE(ReadTextFileLines(Name, TFileKind::DataFile, &Ok).isEmpty());
    EXPECT_FALSE(Ok);
    const struct {
        QByteArray Bytes;
        QStringList Expected;
    } Cases[] = {
        {"", {}},
        {"a\r\n\r\nlast", {"a", "", "last"}},
        {"a\nb\r\n", {"a", "b"}},
        {"caf\xe9\r\n\r\n", {QString::fromUtf8("caf\u00e9"), ""}},
    };
    for (const auto& Case : Cases) {
        WriteFileBytes(Name, Case.Bytes);
        EXPECT_EQ(ReadTextFileLines(Name, TFileKind::DataFile, &Ok), Case.Expected) << Case.Bytes.toStdString();
        EXPECT_TRUE(Ok);
    }
}

TEST(TextFileBuffer, ReadsAnAttachedDevice)
{
    QByteArray Bytes("x\r\ny\r\n");
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::ReadOnly);
    TTextFile File;
    File.Attach(&Buffer);
    EXPECT_EQ(File.ReadLine(), "x");
    EXPECT_EQ(File.ReadLine(), "y");
    EXPECT_TRUE(File.Eof());
}

// A small file read whole within its bound; a larger one, and a name that stands for no regular
// file, refused before a byte of it is read, each with its reason. Nothing waits: a FIFO with no
// writer would hold a plain open up for ever, /dev/zero would fill the memory.
TEST_F(TextFileTest, ABoundedReadTakesOnlyARegularFileWithinItsBound)
{
    const QString Small = Path("small.ini");
    WriteFileBytes(Small, "[A]\r\nB=1\r\n");
    TBoundedFile Read = ReadFileBounded(Small, 10);
    EXPECT_TRUE(Read.Present);
    EXPECT_TRUE(Read.Read);
    EXPECT_EQ(Read.Bytes, QByteArray("[A]\r\nB=1\r\n"));
    EXPECT_TRUE(Read.Refused.isEmpty());
    // Through a link to it too.
    ASSERT_TRUE(QFile::link(Small, Path("link to small")));
    EXPECT_EQ(ReadFileBounded(Path("link to small"), 10).Bytes, QByteArray("[A]\r\nB=1\r\n"));
    WriteFileBytes(Path("empty"), QByteArray());
    EXPECT_TRUE(ReadFileBounded(Path("empty"), 10).Read);

    // Nothing there, or a link to nothing: no file, nothing refused.
    ASSERT_TRUE(QFile::link(Path("gone"), Path("dangling")));
    for (const QString& Name : {Path("missing"), Path("dangling"), QString()}) {
        const TBoundedFile None = ReadFileBounded(Name, 10);
        EXPECT_FALSE(None.Present) << Name.toStdString();
        EXPECT_FALSE(None.Read);
        EXPECT_TRUE(None.Refused.isEmpty());
    }

    const QString Large = Path("large");
    WriteFileBytes(Large, "[A]\r\n");
    {
        QFile File(Large);
        ASSERT_TRUE(File.resize(qint64(2) << 30));  // sparse: no room on the disk is taken
    }
    const QString Fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero")));
    ASSERT_TRUE(QFile::link(Fifo, Path("link to fifo")));
    const std::pair<QString, QString> Refusals[] = {
        {Small, "10 bytes, more than the 9 it can hold"},
        {Large, "2147483648 bytes, more than the 9 it can hold"},
        {Path("zero"), "not a regular file but a character device"},
        {Fifo, "not a regular file but a FIFO"},
        {Path("link to fifo"), "not a regular file but a FIFO"},
        {FTemp.path(), "not a regular file but a folder"},
    };
    for (const auto& [Name, Why] : Refusals) {
        const TBoundedFile Refused = ReadFileBounded(Name, 9);
        EXPECT_TRUE(Refused.Present) << Name.toStdString();
        EXPECT_FALSE(Refused.Read) << Name.toStdString();
        EXPECT_TRUE(Refused.Bytes.isEmpty());
        EXPECT_EQ(Refused.Refused, Why) << Name.toStdString();
    }

    // A file that holds more than its size said when it was looked at (as one that grew since,
    // or a file of the system whose size reads 0) is read no further than one byte past the
    // bound, then refused.
    const QString Status = QStringLiteral("/proc/self/status");
    if (QFileInfo(Status).isFile() && QFileInfo(Status).size() == 0) {
        const TBoundedFile Grown = ReadFileBounded(Status, 9);
        EXPECT_TRUE(Grown.Present);
        EXPECT_FALSE(Grown.Read);
        EXPECT_TRUE(Grown.Bytes.isEmpty());
        EXPECT_EQ(Grown.Refused, QStringLiteral("grew past the 9 bytes it can hold while it was read"));
        EXPECT_TRUE(ReadFileBounded(Status, 1024 * 1024).Bytes.startsWith("Name:"));
    }

    // A file its owner may not read is refused with the system's reason, unless read as root.
    const QString Locked = Path("locked");
    WriteFileBytes(Locked, "x");
    QFile::setPermissions(Locked, QFileDevice::Permissions());
    if (::geteuid() != 0) {
        const TBoundedFile Refused = ReadFileBounded(Locked, 9);
        EXPECT_TRUE(Refused.Present);
        EXPECT_FALSE(Refused.Read);
        EXPECT_TRUE(Refused.Refused.startsWith(QStringLiteral("cannot be opened ("))) << Refused.Refused.toStdString();
    }
}

// Every read goes by its file's kind: the bound of the kind, and a refusal that names the kind;
// a file opened to be read piece by piece is refused as a file read whole is, never waited for.
TEST_F(TextFileTest, TheDoorReadsEachKindWithinItsBound)
{
    EXPECT_EQ(FileKindBytes(TFileKind::SettingsIni), 1024 * 1024);
    const QString Settings = Path("Settings.ini");
    WriteFileBytes(Settings, "[Boot]\r\n");
    {
        QFile File(Settings);
        ASSERT_TRUE(File.resize(qint64(1) << 30));
    }
    const TBoundedFile Large = ReadFileOfKind(Settings, TFileKind::SettingsIni);
    EXPECT_TRUE(Large.Present);
    EXPECT_FALSE(Large.Read);
    EXPECT_EQ(Large.Refused, QStringLiteral("1,073,741,824 bytes, more than the 1,048,576 a Settings.ini can hold"));
    // The same file is no more than a data file can hold.
    EXPECT_TRUE(OpenFileOfKind(Settings, TFileKind::DataFile).File != nullptr);

    const QString Fifo = Path("Preferences01.prf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    const TOpenedFile Opened = OpenFileOfKind(Fifo, TFileKind::PreferenceSet);
    EXPECT_TRUE(Opened.Present);
    EXPECT_FALSE(Opened.File);
    EXPECT_EQ(Opened.Refused, QStringLiteral("not a regular file but a FIFO"));
    TTextFile Text;
    try {
        Text.OpenRead(Fifo, TFileKind::PreferenceSet);
        ADD_FAILURE() << "a FIFO was opened";
    } catch (const EInOutError& Error) {
        EXPECT_TRUE(Error.Message().contains(QStringLiteral("not a regular file but a FIFO"))) << Error.Message().toStdString();
    }
    const TOpenedFile Missing = OpenFileOfKind(Path("missing.dat"), TFileKind::Entries);
    EXPECT_FALSE(Missing.Present);
    EXPECT_FALSE(Missing.File);

    bool Ok = true;
    EXPECT_TRUE(ReadTextFileLines(Path("zero"), TFileKind::TextList, &Ok).isEmpty());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero")));
    EXPECT_TRUE(ReadTextFileLines(Path("zero"), TFileKind::TextList, &Ok).isEmpty());
    EXPECT_FALSE(Ok);
}

// Every kind read whole at a start is bounded to what its reader takes in about a second (the
// bench FileKindBounds_bench times them), far above any real file of the kind: a start is never
// held up for long by a file padded to its bound. The kinds read piece by piece keep theirs.
TEST(FileKindBounds, EachKindReadWholeIsBoundedToWhatItsReaderTakesInASecond)
{
    constexpr qint64 MiB = 1024 * 1024;
    const std::pair<TFileKind, qint64> MostBytes[] = {
        {TFileKind::BootIni, MiB},        {TFileKind::SettingsIni, MiB},  {TFileKind::MeetingIni, MiB},
        {TFileKind::LayoutFile, MiB / 2}, {TFileKind::KeptChoice, MiB / 16}, {TFileKind::CrashState, MiB},
        {TFileKind::FtpProfile, MiB},     {TFileKind::PreferenceSet, 4 * MiB}, {TFileKind::Entries, MiB},
        {TFileKind::RaceResults, 4 * MiB}, {TFileKind::Database, 4 * MiB}, {TFileKind::PointScores, 4 * MiB},
        {TFileKind::Records, 4 * MiB},    {TFileKind::Summary, 8 * MiB},   {TFileKind::Treasurer, 4 * MiB},
        {TFileKind::Practice, 4 * MiB},   {TFileKind::Credentials, MiB},   {TFileKind::TextList, 4 * MiB},
        {TFileKind::Passings, 8 * MiB},   {TFileKind::Import, 8 * MiB},
    };
    for (const auto& [Kind, Most] : MostBytes)
        EXPECT_LE(FileKindBytes(Kind), Most) << FileKindName(Kind).toStdString();
}

// A file opened for writing in place goes through the door too: what is no regular file is
// refused before it is opened (a FIFO's opening would wait for a reader without end, a device
// would swallow the lines), with the reason; a file is made, emptied or written on at its end.
TEST_F(TextFileTest, AWriteOpensOnlyARegularFile)
{
    TFifoRelease Fifo(Path("fifo.txt"));
    ASSERT_TRUE(Fifo.Made());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.txt")));
    ASSERT_TRUE(QFile::link(Path("fifo.txt"), Path("link to fifo.txt")));
    ASSERT_TRUE(QDir().mkpath(Path("folder.txt")));
    const std::pair<const char*, const char*> Refusals[] = {
        {"fifo.txt", "not a regular file but a FIFO"},
        {"link to fifo.txt", "not a regular file but a FIFO"},
        {"zero.txt", "not a regular file but a character device"},
        {"folder.txt", "not a regular file but a folder"},
    };
    for (const auto& [Name, Why] : Refusals) {
        SCOPED_TRACE(Name);
        for (const TWriteOpening How : {TWriteOpening::Anew, TWriteOpening::Append}) {
            const TOpenedFile Opened = OpenFileForWriting(Path(Name), How);
            EXPECT_FALSE(Opened.File);
            EXPECT_TRUE(Opened.Present);
            EXPECT_EQ(Opened.Refused, QLatin1String(Why));
        }
        TTextFile File;
        try {
            File.OpenWrite(Path(Name));
            ADD_FAILURE() << "opened for writing";
        } catch (const EInOutError& Error) {
            EXPECT_TRUE(Error.Message().contains(QLatin1String(Why))) << Error.Message().toStdString();
            EXPECT_EQ(Error.Code(), IO_ACCESS_DENIED);
        }
        EXPECT_THROW(File.OpenAppend(Path(Name)), EInOutError);
    }
    EXPECT_FALSE(Fifo.Released()) << "a write open waited on a FIFO";
    EXPECT_TRUE(QFileInfo(Path("folder.txt")).isDir());

    // A missing folder: the system's reason and number.
    const TOpenedFile Nowhere = OpenFileForWriting(Path("none/x.txt"), TWriteOpening::Anew);
    EXPECT_FALSE(Nowhere.File);
    EXPECT_EQ(Nowhere.Errno, ENOENT);
    EXPECT_EQ(Nowhere.Refused, QStringLiteral("cannot be opened (No such file or directory)"));
    try {
        TTextFile File;
        File.OpenWrite(Path("none/x.txt"));
        ADD_FAILURE() << "opened in a missing folder";
    } catch (const EInOutError& Error) {
        EXPECT_EQ(Error.Code(), IO_PATH_NOT_FOUND);
    }

    // A regular file, and a link to one: emptied, added to; the link keeps leading to the file.
    const QString Name = Path("lines.txt");
    WriteFileBytes(Name, "old\r\n");
    ASSERT_TRUE(QFile::link(Name, Path("link.txt")));
    {
        TTextFile File;
        File.OpenWrite(Path("link.txt"));
        File.WriteLine("one");
        File.Close();
    }
    {
        TTextFile File;
        File.OpenAppend(Name);
        File.WriteLine("two");
        File.Close();
    }
    EXPECT_EQ(ReadFileBytes(Name), QByteArray("one\r\ntwo\r\n"));
    {
        TTextFile File;
        File.OpenWrite(Name);
        File.WriteLine("three");
        File.Close();
    }
    EXPECT_EQ(ReadFileBytes(Name), QByteArray("three\r\n"));
    EXPECT_TRUE(QFileInfo(Path("link.txt")).isSymLink());
}

// A power cut during a write leaves NUL bytes at the end of a file, or over its last lines: such
// a file opens, but its reading is refused from its first line, naming the file. A file of lines
// reads as ever, and so does one with a NUL byte inside a line, which real files may hold.
TEST_F(TextFileTest, AFileEndingInNulBytesIsRefusedAtItsReading)
{
    const std::pair<const char*, QByteArray> Damaged[] = {
        {"appended.dat", QByteArray("2018.2.1\r\nline\r\n") + QByteArray(4, '\0')},
        {"overwritten.dat", QByteArray("2018.2.1\r\nli") + QByteArray(4, '\0')},
    };
    for (const auto& [Name, Bytes] : Damaged) {
        WriteFileBytes(Path(Name), Bytes);
        TTextFile File;
        File.OpenRead(Path(Name), TFileKind::Entries);
        QString Read;
        try {
            while (!File.Eof())
                Read += File.ReadLine() + QLatin1Char('|');
            ADD_FAILURE() << Name << " read whole: " << Read.toStdString();
        } catch (const EInOutError& Error) {
            EXPECT_TRUE(Error.Message().contains(QStringLiteral("NUL bytes"))) << Error.Message().toStdString();
            EXPECT_TRUE(Error.Message().contains(Path(Name))) << Error.Message().toStdString();
        }
    }
    WriteFileBytes(Path("whole.dat"), "2018.2.1\r\nline\r\n");
    TTextFile File;
    File.OpenRead(Path("whole.dat"), TFileKind::Entries);
    EXPECT_EQ(File.ReadLine(), "2018.2.1");
    EXPECT_EQ(File.ReadLine(), "line");
    EXPECT_TRUE(File.Eof());

    WriteFileBytes(Path("inside.dat"), QByteArray("2018.2.1\r\nli\0ne\r\nlast\r\n", 23));
    TTextFile Inside;
    Inside.OpenRead(Path("inside.dat"), TFileKind::Entries);
    EXPECT_EQ(Inside.ReadLine(), "2018.2.1");
    EXPECT_EQ(Inside.ReadLine(), QString::fromLatin1("li\0ne", 5));
    EXPECT_EQ(Inside.ReadLine(), "last");
    EXPECT_TRUE(Inside.Eof());
}
