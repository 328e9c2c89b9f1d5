/*
 * Checks how version texts are normalised, compared, validated and read from files. The normal
 * form has four fields of four digits, so that versions with unequal numbers of parts can be set
 * against each other. A file without a version gives "ZZZZZ", which normalises to zeros and so
 * ranks below real versions.
 */
#include "kit/tvVersion.h"
#include "support/TestSupport.h"

#include <QFileInfo>

TEST(Versions, NormalForm)
{
    const struct {
        const char* Version;
        const char* Normal;
    } Cases[] = {
        {"9.5.2.23", "0009000500020023"},
        {"2018.2.19", "2018000000020019"},
        {"2018.2", "2018000000000002"},
        {"7", "0000000000000007"},
        {"ZZZZZ", "0000000000000000"},
        {"", "0000000000000000"},
        {"12345.2.19", "2345000000020019"},
        {"2018.2b.19x", "2018000000020019"},
        {"1.2.3.", "0001000000020003"},
        {"1.2.3.4.5", "0001000200030004"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(NormaliseVersion(Case.Version), QString(Case.Normal)) << Case.Version;
}

// The order follows the normal form. 2018.3 puts its 3 in the last field, while 2018.2.19 has a 2
// in the third, so 2018.2.19 is the higher. Parts compare as numbers: 4 is below 17.
TEST(Versions, ComparisonsOfUnevenLengths)
{
    const struct {
        const char* Version;
        const char* Operator;
        const char* Reference;
        bool Result;
    } Cases[] = {
        {"2018.2.19", ">=", "9.5.2.23", true},
        {"2018.2.2", "<", "2018.2.9", true},
        {"9.5.1.4", "<", "9.5.1.17", true},
        {"9.5.1.17", "<=", "9.5.1.4", false},
        {"2018.2", "=", "2018.0.0.2", true},
        {"2018.2", "<>", "2018.0.0.2", false},
        {"2018.2.19", ">", "2018.2", true},
        {"2018.2.19", "<", "2018.3", false},
        {"9.1.1.71", ">=", "9.1.1.73", false},
        {"9.1.1.73", ">=", "9.1.1.73", true},
        {"ZZZZZ", "<", "0.0.0.1", true},
        {"ZZZZZ", "<", "9.5.2.23", true},
        // Only the six operators compare.
        {"2018.2", "=>", "2018.2", false},
        {"2018.2", "==", "2018.2", false},
        {"2018.2", "", "9.5", false},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(CompareVersions(Case.Version, Case.Operator, Case.Reference), Case.Result)
            << Case.Version << " " << Case.Operator << " " << Case.Reference;
}

TEST(Versions, TheRunningProgramsVersionComesFromTheBuild)
{
    EXPECT_EQ(ExeVersion, QStringLiteral(TARVEX_EXE_VERSION));
    EXPECT_EQ(ExeRelease, QStringLiteral(TARVEX_EXE_RELEASE));
    QString Version, Build;
    // On Linux this link leads to the running program, here the test program itself.
    GetFileVersionText(QFileInfo("/proc/self/exe").symLinkTarget(), VersionOfProgramFile, Version, Build);
    EXPECT_EQ(Version, ExeVersion);
    EXPECT_EQ(Build, ExeRelease);
    // year.release, then the build
    EXPECT_EQ(Version.count('.'), 1);
    EXPECT_FALSE(Build.isEmpty());
}

class VersionFileTest : public TTempAreaTest {};

// Only the first 100 lines are searched: after 99 others the version is found, after 100 it is
// not. The first version line wins, and its text ends at the "<"; without one the version is
// empty, not "ZZZZZ".
TEST_F(VersionFileTest, VersionLineOfATextFile)
{
    const struct {
        QByteArray Text;
        QString Version;
    } Cases[] = {
        {"<html>\r\n<body>\r\n   Version 2018.2.19<br>\r\nVersion 1.0<br>\r\n", "2018.2.19"},
        {"Version 9.5.2.23\r\n", ""},
        {"no version here\r\n", "ZZZZZ"},
        {"", "ZZZZZ"},
        {QByteArray("line\r\n").repeated(100) + "Version 1.2<\r\n", "ZZZZZ"},
        {QByteArray("line\r\n").repeated(99) + "Version 1.2<\r\n", "1.2"},
    };
    for (const auto& Case : Cases) {
        WriteFileBytes(Path("notes.html"), Case.Text);
        // A text file has no build, so the caller's value must survive.
        QString Version, Build = "kept";
        GetFileVersionText(Path("notes.html"), VersionOfTextFile, Version, Build);
        EXPECT_EQ(Version, Case.Version) << Case.Text.left(40).constData();
        EXPECT_EQ(Build, "kept");
    }
}

TEST_F(VersionFileTest, FilesWithoutAVersion)
{
    QString Version, Build;
    GetFileVersionText(Path("absent.exe"), VersionOfProgramFile, Version, Build);
    EXPECT_EQ(Version, "ZZZZZ");
    GetFileVersionText(Path("absent.html"), VersionOfTextFile, Version, Build);
    EXPECT_EQ(Version, "ZZZZZ");
    // A program file other than the running one carries no version record here.
    WriteFileBytes(Path("other"), "\x7f" "ELF");
    GetFileVersionText(Path("other"), VersionOfProgramFile, Version, Build);
    EXPECT_EQ(Version, "ZZZZZ");
}

// Stricter than NormaliseVersion: three or four parts of digits only, with blanks allowed just
// around the whole. "7" and "2018.2" normalise but are refused here.
TEST(Versions, WhatCountsAsAVersion)
{
    for (const char* Good : {"9.0.3.32", "8.1.1.7", "2018.2.19", " 9.4.1.7 ", "2018.2.1"})
        EXPECT_TRUE(IsVersionText(QString::fromLatin1(Good))) << Good;
    // A line that only begins with a digit is damage: read as the oldest layout it would lose
    // the sector times, hits, transponders and decoder times without a word.
    for (const char* Bad : {"not a version", "", " ", "9..1", "v9.1", "1.2.3.4.5", ".9", "9.", "1garbage",
                            "2@18.2.19", "9zz.1", "3;DROP", "9.3.1.75b", "7", "2018.2", "2018.2.19 x", "2018.-2.19"})
        EXPECT_FALSE(IsVersionText(QString::fromLatin1(Bad))) << Bad;
}
