/*
 * Checks helpers for paths, two-character file codes, I/O error texts, bit fields, text escaping
 * and file copying. Many tests run a table of inputs and expected results through one function,
 * and opposite functions such as EscapeText and UnescapeText are also checked by round trip. The
 * copy tests share a fixture that records each progress call, so the reports can be compared as
 * well as the result. They work on real files and rely on Unix permissions, FIFOs and /proc.
 */
#include "kit/tvUtilities.h"
#include "support/FifoRelease.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

TEST(Paths, JoinPathAddsOneDelimiterAndDropsADotFolder)
{
    const struct {
        const char* Folder;
        const char* Name;
        const char* Joined;
    } Cases[] = {
        {"/data", "x.txt", "/data/x.txt"},
        {"/data/", "x.txt", "/data/x.txt"},
        {"/data", "./x.txt", "/data/x.txt"},
        {"/data/", "./x.txt", "/data/x.txt"},
        // A folder read from a Windows data area keeps its own delimiter.
        {"C:\\Data\\", "x.txt", "C:\\Data\\x.txt"},
        {"C:\\Data", ".\\x.txt", "C:\\Data/x.txt"},
        // Only the first "/./" is reduced.
        {"/a/./b", "./x", "/a/b/./x"},
    };
    // The last case first joins to "/a/./b/./x"; reducing only the first "/./" gives "/a/b/./x". A
    // folder that already ends in either kind of slash gets no second delimiter.
    for (const auto& Case : Cases)
        EXPECT_EQ(JoinPath(Case.Folder, Case.Name), QString(Case.Joined)) << Case.Folder << " + " << Case.Name;
}

TEST(Paths, MakeFullPathAnchorsOnlyRelativePaths)
{
    EXPECT_EQ(MakeFullPath("/base", "/other/place"), "/other/place");
    // A drive letter or a leading backslash counts as absolute, although on Unix both are ordinary
    // file name characters.
    EXPECT_EQ(MakeFullPath("/base", "D:\\Other"), "D:\\Other");
    EXPECT_EQ(MakeFullPath("/base", "\\Root"), "\\Root");
    EXPECT_EQ(MakeFullPath("/base", "Sub"), "/base/Sub");
    // An empty path gives the base folder with a closing delimiter.
    EXPECT_EQ(MakeFullPath("/base", ""), "/base/");
}

TEST(Paths, ExePathIsTheFolderOfTheRunningProgram)
{
    const QString Folder = GetExePath();
    EXPECT_TRUE(Folder.endsWith('/'));
    EXPECT_TRUE(QFileInfo(Folder).isDir());
    // On Linux /proc/self/exe links to the running program, so its file name must be found in the
    // returned folder.
    EXPECT_TRUE(QFileInfo::exists(Folder + QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).fileName()));
}

TEST(FileCodes, NumbersAndCodes)
{
    // Below 100 the code is two decimal digits. From 100 on, a letter counts the tens above 100:
    // 253 is 15 tens and 3, hence "P3", and 359 ends the range at "Z9". 254 and 255 have no code;
    // 255 is also what FileCodeToNumber returns when it finds none.
    const struct {
        uint16_t Number;
        const char* Code;
    } Cases[] = {
        {0, "00"}, {7, "07"}, {99, "99"}, {100, "A0"}, {109, "A9"}, {110, "B0"},
        {250, "P0"}, {253, "P3"}, {254, ""}, {255, ""}, {256, "P6"}, {260, "Q0"}, {359, "Z9"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(NumberToFileCode(Case.Number), QString(Case.Code)) << Case.Number;
        if (*Case.Code) {
            EXPECT_EQ(FileCodeToNumber(QStringLiteral("Race Result%1.dat").arg(Case.Code)), Case.Number) << Case.Code;
        }
    }
    // Every code written reads back.
    for (uint16_t Number = 0; Number < 360; ++Number) {
        const QString Code = NumberToFileCode(Number);
        if (!Code.isEmpty()) {
            EXPECT_EQ(FileCodeToNumber("Preferences" + Code + ".prf"), Number);
        }
    }
}

TEST(FileCodes, NamesWithoutACodeGive255)
{
    const struct {
        const char* Name;
        uint16_t Number;
    } Cases[] = {
        {"Race ResultA5.dat", 105},
        {"Preferences07.prf", 7},
        {"Preferences07", 7},
        {"DatabaseAB.dat", 255},
        {"Databasea5.dat", 255},
        {"Database 5.dat", 255},
        {"5.dat", 255},
        {"", 255},
        // The extension is the name's own, not a dot in a folder above it.
        {"/data/v2.1/Race Result05", 5},
        {"/data/v2.1/Race Result05.dat", 5},
    };
    // The code is the two characters before the extension, or the last two without one: "A5" is
    // 100 + 0 * 10 + 5 = 105. A small letter, a letter in second place, a blank or a name that is
    // too short gives 255.
    for (const auto& Case : Cases)
        EXPECT_EQ(FileCodeToNumber(Case.Name), Case.Number) << Case.Name;
}

TEST(IOErrors, PrefixAndMessage)
{
    // The number's range selects the prefix. A known error has its number before the message, an
    // undocumented one after it: 42 lies in the DOS range but has no message, while 0, -3 and 5000
    // are outside every range.
    EXPECT_EQ(IOErrorText(2), "DOS error-(2) File not found");
    EXPECT_EQ(IOErrorText(103), "I/O error-(103) File not open");
    EXPECT_EQ(IOErrorText(150), "Critical error-(150) Disk is write-protected");
    EXPECT_EQ(IOErrorText(209), "Fatal error-(209) Overlay file read error");
    EXPECT_EQ(IOErrorText(0), "Non DOS error-Undocumented error (0)");
    EXPECT_EQ(IOErrorText(-3), "Non DOS error-Undocumented error (-3)");
    EXPECT_EQ(IOErrorText(5000), "Non DOS error-Undocumented error (5000)");
    EXPECT_EQ(IOErrorText(42), "DOS error-Undocumented error (42)");
}

TEST(Bits, FieldsStayInTheirWidth)
{
    // The arguments are value, lowest bit and width, then the new field value for SetBits. Below,
    // bits 4 and 5 of 0xFF change from 11 to 01, which gives 0xDF.
    EXPECT_EQ(GetBits(0xF0, 4, 4), 15);
    EXPECT_EQ(SetBits(0xFF, 4, 2, 1), 0xDF);
    // A value wider than its field is cut to it, leaving the neighbouring flags alone.
    EXPECT_EQ(SetBits(0, 4, 2, 0xFF), 0x30);
    // 0x1A is cut to its low four bits, 0xA, before it goes into bits 4 to 7.
    EXPECT_EQ(SetBits(0x0F0F, 4, 4, 0x1A), 0x0FAF);
    // A full-width field is the edge case for the mask, as shifting a 32-bit value by 32 is
    // undefined in C++.
    EXPECT_EQ(SetBits(0x12345678, 0, 32, -1), -1);
    // The field runs past bit 31, so just four bits are left to read, and the sign must not fill
    // the rest.
    EXPECT_EQ(GetBits(-1, 28, 8), 0xF);
    EXPECT_EQ(SetBit(0, 31), INT32_MIN);
    EXPECT_EQ(ClearBit(-1, 31), INT32_MAX);
    EXPECT_EQ(ClearBit(0xFF, 3), 0xF7);
    // There is no bit 40, so the value comes back unchanged.
    EXPECT_EQ(SetBit(0, 40), 0);
    EXPECT_EQ(GetBits(0x00FF0000, 16, 8), 0xFF);
}

TEST(Texts, TextLengthCountsCharacters)
{
    EXPECT_EQ(TextLength(""), 0);
    // Six characters, though the same text takes nine bytes in UTF-8.
    EXPECT_EQ(TextLength(QString::fromUtf8("Caf\u00e9 \u20ac")), 6);
}

class FileCopyTest : public TTempAreaTest {
protected:
    struct TReport {
        QChar Kind;
        QString Text;
    };
    // The call-back holds a pointer to the fixture and appends to Reports in call order, so it
    // must not outlive the test.
    TCopyProgress Recorder()
    {
        return [this](const QString& Text, QChar Kind) { Reports.append({Kind, Text}); };
    }
    QList<TReport> Reports;
    QByteArray Buffer;
};

TEST_F(FileCopyTest, CopiesBlockByBlockWithProgress)
{
    // The pattern repeats every 256 bytes, which does not divide the block size of 400, so a block
    // that is repeated or out of place changes the result.
    QByteArray Bytes;
    for (int i = 0; i < 1000; ++i)
        Bytes.append(char(i * 7));
    const QString Source = Path("source.dat");
    const QString Destination = Path("copy.dat");
    WriteFileBytes(Source, Bytes);
    // The mode and the old date differ from what a new file would normally get, so finding them on
    // the copy shows that they were carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(Source).constData(), 0640), 0);
    const QDateTime Stamp(QDate(2017, 6, 1), QTime(10, 30, 0));
    ASSERT_TRUE(SetFileDate(Source, Stamp));
    WriteFileBytes(Destination, QByteArray(5000, 'x'));  // emptied, not merged

    ASSERT_EQ(CopyFileWithProgress(Source, Destination, Buffer, 400, Recorder()), 0);
    EXPECT_EQ(ReadFileBytes(Destination), Bytes);
    EXPECT_EQ(GetFileDate(Destination), Stamp);
    EXPECT_EQ(QFileInfo(Destination).permissions(), QFileInfo(Source).permissions());

    QStringList Seen;
    for (const TReport& Report : Reports)
        Seen << QString(Report.Kind) + ":" + Report.Text;
    // 1000 bytes in blocks of 400 make 400, 400 and 200. "1" announces the copy, "2" gives the
    // size and "R" the running total, with the final total reported once more at the end.
    EXPECT_EQ(Seen, QStringList({"1:Copying " + Source + " to " + Destination, "2:1000", "R:400", "R:800",
                                 "R:1000", "R:1000"}));
    // Without a call-back the copy is the same.
    ASSERT_EQ(CopyFileWithProgress(Source, Path("quiet.dat"), Buffer, 400), 0);
    EXPECT_EQ(ReadFileBytes(Path("quiet.dat")), Bytes);
    // A block size of 0 still copies the whole file.
    ASSERT_EQ(CopyFileWithProgress(Source, Path("zero.dat"), Buffer, 0), 0);
    EXPECT_EQ(ReadFileBytes(Path("zero.dat")), Bytes);
}

TEST_F(FileCopyTest, MissingSourceOrFolderFailsWithoutReport)
{
    EXPECT_EQ(CopyFileWithProgress(Path("absent.dat"), Path("copy.dat"), Buffer, 400, Recorder()), 1);
    // A folder as source is handled like a missing file: the result is 1, with no report.
    EXPECT_EQ(CopyFileWithProgress(FTemp.path(), Path("copy.dat"), Buffer, 400, Recorder()), 1);
    EXPECT_TRUE(Reports.isEmpty());
    EXPECT_FALSE(QFile::exists(Path("copy.dat")));
}

TEST_F(FileCopyTest, FailuresReportTheirKindAndCode)
{
    const QString Source = Path("source.dat");
    WriteFileBytes(Source, "some bytes");
    QDir(FTemp.path()).mkdir("folder");
    const struct {
        QString From;
        QString To;
        QString Report;
    } Cases[] = {
        {Source, Path("folder"), "Error opening destination file:" + Path("folder") + ": DOS error-(5) File access denied"},
        {Source, Path("none/x.dat"), "Error opening destination file:" + Path("none/x.dat") + ": DOS error-(3) Path not found"},
        // The kernel refuses to read this one.
        {"/proc/self/mem", Path("mem.dat"), "Error reading source file:/proc/self/mem: I/O error-(100) Disk read error"},
        // Devices and FIFOs are refused at either end before a byte is read or written: a FIFO
        // would hold the copy up without end.
        {Source, "/dev/full", "Error opening destination file:/dev/full: DOS error-(5) File access denied"},
        {Path("fifo"), Path("from fifo.dat"), "Error opening source file:" + Path("fifo") + ": DOS error-(5) File access denied"},
        {Source, Path("fifo"), "Error opening destination file:" + Path("fifo") + ": DOS error-(5) File access denied"},
    };
    // The table holds only the path; the FIFO itself has to exist before the loop runs.
    TFifoRelease Fifo(Path("fifo"));
    ASSERT_TRUE(Fifo.Made());
    for (const auto& Case : Cases) {
        Reports.clear();
        EXPECT_EQ(CopyFileWithProgress(Case.From, Case.To, Buffer, 400, Recorder()), 1) << qPrintable(Case.To);
        ASSERT_FALSE(Reports.isEmpty());
        // Progress reports may come first, so the error is looked for at the end of the list.
        EXPECT_EQ(Reports.last().Kind, QChar('E'));
        EXPECT_EQ(Reports.last().Text, Case.Report);
    }
    EXPECT_FALSE(Fifo.Released()) << "the copy waited on a FIFO";

    // A disk that fills up refuses the write.
    WriteFileBytes(Source, QByteArray(5000, 'a'));
    Reports.clear();
    {
        // The copy passes 1000 bytes in its third block of 400. The inner braces end the limit's
        // life before anything else is written.
        const TFileSizeLimit Full(1000);
        EXPECT_EQ(CopyFileWithProgress(Source, Path("full.dat"), Buffer, 400, Recorder()), 1);
    }
    ASSERT_FALSE(Reports.isEmpty());
    EXPECT_EQ(Reports.last().Text, "Error writing destination file:" + Path("full.dat") + ": I/O error-(101) Disk write error");
}

TEST_F(FileCopyTest, WriteProtectedDestinationIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    const QString Source = Path("source.dat");
    const QString Destination = Path("locked.dat");
    WriteFileBytes(Source, "new");
    WriteFileBytes(Destination, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(Destination).constData(), 0444), 0);
    EXPECT_EQ(CopyFileWithProgress(Source, Destination, Buffer, 400, Recorder()), 1);
    // The error is the only report, so the destination is opened before the copy is announced. The
    // old content must survive the refusal.
    ASSERT_EQ(Reports.size(), 1);
    EXPECT_EQ(Reports[0].Text, "Error opening destination file:" + Destination + ": DOS error-(5) File access denied");
    EXPECT_EQ(ReadFileBytes(Destination), "old");
}

TEST_F(FileCopyTest, FileDates)
{
    const QString Name = Path("dated.dat");
    WriteFileBytes(Name, "content");
    const QDateTime Stamp(QDate(2018, 3, 5), QTime(14, 7, 9));
    EXPECT_TRUE(SetFileDate(Name, Stamp));
    EXPECT_EQ(GetFileDate(Name), Stamp);
    EXPECT_EQ(ReadFileBytes(Name), "content");
    // A missing file gives this fixed date, not an invalid QDateTime.
    EXPECT_EQ(GetFileDate(Path("absent.dat")), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(SetFileDate(Path("absent.dat"), Stamp));
    // Setting a date must not create the file.
    EXPECT_FALSE(QFile::exists(Path("absent.dat")));
}

TEST(EscapeText, CodesSpecialCharacters)
{
    const QString Text = QStringLiteral("a\tb\\c<word>");
    const QString Escaped = EscapeText(Text);
    // Special characters become a backslash and three decimal digits: tab is 009, "<" is 060 and
    // ">" is 062. A backslash is doubled.
    EXPECT_EQ(Escaped, QStringLiteral("a\\009b\\\\c\\060word\\062"));
    EXPECT_EQ(UnescapeText(Escaped), Text);
    EXPECT_EQ(UnescapeText(EscapeText("  leading blanks;")), "  leading blanks;");
}

TEST(EscapeText, EveryCharacterRoundTrips)
{
    // Codes of 1000 and above take the long form, so the euro sign comes back too.
    const QString Euro(QChar(0x20AC));
    EXPECT_EQ(EscapeText(Euro), QStringLiteral("\\u20AC"));
    QString All;
    // Steps of 7 sample the 16-bit range, surrogate halves included; character 0 is left out.
    for (int Code = 1; Code < 0x10000; Code += 7)
        All.append(QChar(static_cast<char16_t>(Code)));
    EXPECT_EQ(UnescapeText(EscapeText(All)), All);
    // Text that already looks like an escape must come back as text, not as a euro sign; doubling
    // its backslash ensures that.
    EXPECT_EQ(UnescapeText(EscapeText(QStringLiteral("\\u20AC"))), QStringLiteral("\\u20AC"));
}

TEST(EscapeText, MalformedEscapesStayLiteral)
{
    const struct {
        const char* In;
        QString Out;
    } Cases[] = {
        {"\\12", QStringLiteral("\\12")},
        {"\\x41", QStringLiteral("\\x41")},
        {"\\u12G4", QStringLiteral("\\u12G4")},
        {"ab\\", QStringLiteral("ab") + QChar(0)},
        {"\\065\\\\", QStringLiteral("A\\")},
    };
    // Too few digits, an unknown letter or a wrong hex digit leaves the text as it is. A single
    // backslash at the very end is different: it turns into character 0. The last case is well
    // formed, with 065 giving "A".
    for (const auto& Case : Cases)
        EXPECT_EQ(UnescapeText(QString::fromLatin1(Case.In)), Case.Out) << Case.In;
}
