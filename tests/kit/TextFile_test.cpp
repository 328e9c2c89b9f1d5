#include "kit/tvCodePage.h"
#include "kit/tvExceptions.h"
#include "kit/tvTextFile.h"
#include "support/TestSupport.h"

#include <QBuffer>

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
