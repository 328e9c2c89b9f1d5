#include "kit/tvCodePage.h"
#include "kit/tvExceptions.h"
#include "kit/tvTextFile.h"
#include "support/TestSupport.h"

#include <QBuffer>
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
    File.OpenRead(Name);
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
    EXPECT_THROW(File.OpenRead(Path("absent.dat")), EInOutError);
    EXPECT_THROW(File.OpenWrite(Path("no/such/folder/x.dat")), EInOutError);
}

TEST_F(TextFileTest, WholeFileAsLines)
{
    const QString Name = Path("whole.dat");
    bool Ok = false;
    EXPECT_TRUE(ReadTextFileLines(Name, &Ok).isEmpty());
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
        EXPECT_EQ(ReadTextFileLines(Name, &Ok), Case.Expected) << Case.Bytes.toStdString();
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
