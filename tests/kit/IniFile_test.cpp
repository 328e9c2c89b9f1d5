#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvIniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <vector>

namespace {

class IniFileTest : public TTempAreaTest {
protected:
    QString FileName() const { return Path(QStringLiteral("Settings.ini")); }
};

} // namespace

TEST_F(IniFileTest, WritesKeyEqualsValueWithWindowsLineEndsAndReadsItBack)
{
    TIniFile Ini(FileName(), TFileKind::SettingsIni);
    Ini.WriteString("Files", "ComponentsMain", "Components");
    Ini.WriteInteger("Screens", "DialogHeightLines", 15);
    Ini.WriteBool("Screens", "DialogSizesEnforce", true);
    Ini.WriteFloat("Screens", "DialogWidthRatio", 1.5);
    Ini.UpdateFile();

    const QByteArray Bytes = ReadFileBytes(FileName());
    EXPECT_TRUE(Bytes.contains("[Files]\r\nComponentsMain=Components\r\n"));
    EXPECT_TRUE(Bytes.contains("DialogHeightLines=15\r\n"));
    EXPECT_TRUE(Bytes.contains("DialogSizesEnforce=1\r\n"));
    EXPECT_TRUE(Bytes.contains("DialogWidthRatio=1.5\r\n"));
    EXPECT_FALSE(Bytes.contains(" = "));
    EXPECT_FALSE(QByteArray(Bytes).replace("\r\n", "").contains('\n'));

    const TIniFile Again(FileName(), TFileKind::SettingsIni);
    EXPECT_EQ(Again.ReadString("files", "COMPONENTSMAIN", ""), "Components");
    EXPECT_EQ(Again.ReadInteger("SCREENS", "dialogheightlines", 0), 15);
    EXPECT_TRUE(Again.ReadBool("Screens", "DialogSizesEnforce", false));
    EXPECT_DOUBLE_EQ(Again.ReadFloat("Screens", "DialogWidthRatio", 0), 1.5);
    EXPECT_EQ(Again.ReadString("Screens", "Missing", "ZZZ"), "ZZZ");
}

TEST_F(IniFileTest, ReadsFilesWrittenOnWindowsKeepingCommentsOrderAndOtherSections)
{
    WriteFileBytes(FileName(), "; written by hand\r\n[Boot]\r\nProgramVersion=2018.1\r\n\r\n"
                               "[FormsData]\r\nMainForm.TopX = 10\r\nMainForm.TopY=20\r\n");
    TIniFile Ini(FileName(), TFileKind::SettingsIni);
    EXPECT_EQ(Ini.ReadInteger("FormsData", "MainForm.TopX", 0), 10);
    EXPECT_EQ(Ini.ReadSections(), QStringList({"Boot", "FormsData"}));
    EXPECT_EQ(Ini.ReadSection("formsdata"), QStringList({"MainForm.TopX", "MainForm.TopY"}));
    Ini.WriteInteger("FormsData", "MainForm.TopY", 25);
    Ini.WriteInteger("FormsData", "MainForm.BottomX", 309);
    Ini.UpdateFile();

    const QByteArray Bytes = ReadFileBytes(FileName());
    EXPECT_TRUE(Bytes.startsWith("; written by hand\r\n"));
    EXPECT_TRUE(Bytes.contains("ProgramVersion=2018.1"));
    EXPECT_LT(Bytes.indexOf("MainForm.TopY=25"), Bytes.indexOf("MainForm.BottomX=309"));
}

TEST_F(IniFileTest, IntegerTexts)
{
    const struct {
        const char* Text;
        int Expected;
    } Cases[] = {
        {"42", 42},          {"-7", -7},           {"+3", 3},          {"0x1F", 31},
        {"0XFF", 255},       {"$10", 16},          {"0xFFFFFFFF", -1}, {"-2147483648", INT32_MIN},
        {"2147483648", -99}, {"12a", -99},         {"", -99},          {"1 2", -99},
        {"1.5", -99},        {"--1", -99},         {"0x", -99},        {"٣", -99},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        TIniFile Ini(FileName(), TFileKind::SettingsIni);
        Ini.WriteString("S", "K", QString::fromUtf8(Case.Text));
        EXPECT_EQ(Ini.ReadInteger("S", "K", -99), Case.Expected);
    }
    TIniFile Ini(FileName(), TFileKind::SettingsIni);
    Ini.WriteString("S", "Flag", "2");
    Ini.WriteString("S", "Off", "0");
    Ini.WriteString("S", "Word", "yes");
    EXPECT_TRUE(Ini.ReadBool("S", "Flag", false));
    EXPECT_FALSE(Ini.ReadBool("S", "Off", true));
    EXPECT_TRUE(Ini.ReadBool("S", "Word", true));
    Ini.WriteString("S", "Comma", "1,25");
    Ini.WriteString("S", "Bad", "1.2.3");
    EXPECT_DOUBLE_EQ(Ini.ReadFloat("S", "Comma", 0), 1.25);
    EXPECT_DOUBLE_EQ(Ini.ReadFloat("S", "Bad", 7.5), 7.5);
}

TEST_F(IniFileTest, ValuesStayOnOneLineAndOtherCodePagesStillRead)
{
    TIniFile Ini(FileName(), TFileKind::SettingsIni);
    Ini.WriteString("Text", "Two", "first\r\nsecond\nthird");
    Ini.WriteString("Text", "Name", QString::fromUtf8("Zoë Ånström"));
    Ini.UpdateFile();
    const TIniFile Again(FileName(), TFileKind::SettingsIni);
    EXPECT_EQ(Again.ReadString("Text", "Two", ""), "first second third");
    EXPECT_EQ(Again.ReadString("Text", "Name", ""), QString::fromUtf8("Zoë Ånström"));

    // A value written by an older installation in Windows-1252.
    WriteFileBytes(FileName(), "[Text]\r\nName=Zo\xEB \x80\r\n");
    EXPECT_EQ(TIniFile(FileName(), TFileKind::SettingsIni).ReadString("Text", "Name", ""), QString::fromUtf8("Zoë €"));
}

// Every value comes back whole, blanks at either end and quotes included (a history box's items
// are typed texts); values of older files, which were never quoted, read as before.
TEST_F(IniFileTest, ValuesComeBackWholeAndOlderValuesReadAsBefore)
{
    const QStringList Values = {" leading", "trailing ", "  both  ", "\t tab", "\"quoted\"", "\"", "\"\"",
                                "\" half", "mid \"quote\" here", "", " ", "plain value", "\"  \""};
    {
        TIniFile Ini(FileName(), TFileKind::SettingsIni);
        for (int i = 0; i < Values.size(); ++i)
            Ini.WriteString("History", QStringLiteral("Item%1").arg(i + 1), Values[i]);
        for (int i = 0; i < Values.size(); ++i)
            EXPECT_EQ(Ini.ReadString("History", QStringLiteral("Item%1").arg(i + 1), "?"), Values[i]) << i;
        Ini.UpdateFile();
    }
    const QByteArray Bytes = ReadFileBytes(FileName());
    EXPECT_TRUE(Bytes.contains("\r\nItem1=\" leading\"\r\n"));
    EXPECT_TRUE(Bytes.contains("\r\nItem12=plain value\r\n")) << "a value that needs nothing is written as ever";
    const TIniFile Again(FileName(), TFileKind::SettingsIni);
    for (int i = 0; i < Values.size(); ++i)
        EXPECT_EQ(Again.ReadString("History", QStringLiteral("Item%1").arg(i + 1), "?"), Values[i]) << i;

    WriteFileBytes(FileName(), "[Old]\r\nA=  padded  \r\nB=say \"hi\"\r\nC=\"\r\nD=12\r\n");
    const TIniFile Old(FileName(), TFileKind::SettingsIni);
    EXPECT_EQ(Old.ReadString("Old", "A", "?"), "padded");
    EXPECT_EQ(Old.ReadString("Old", "B", "?"), "say \"hi\"");
    EXPECT_EQ(Old.ReadString("Old", "C", "?"), "\"");
    EXPECT_EQ(Old.ReadInteger("Old", "D", 0), 12);
}

// A section name is read up to its first "]": such a name could never be found again, so it is
// refused rather than written into a file that would lose it.
TEST_F(IniFileTest, ASectionNameHoldingABracketIsRefused)
{
    TIniFile Ini(FileName(), TFileKind::SettingsIni);
    Ini.WriteString("Forms", "Kept", "1");
    EXPECT_THROW(Ini.WriteString("Grid[2]", "Width", "80"), EInOutError);
    EXPECT_THROW(Ini.WriteInteger("a]b", "Width", 80), EInOutError);
    EXPECT_THROW(Ini.WriteBool("]", "On", true), EInOutError);
    Ini.UpdateFile();
    const TIniFile Again(FileName(), TFileKind::SettingsIni);
    EXPECT_EQ(Again.ReadSections(), QStringList({"Forms"}));
    EXPECT_EQ(Again.ReadString("Forms", "Kept", ""), "1");
    EXPECT_EQ(Again.ReadString("Grid[2]", "Width", "none"), "none");
}

TEST_F(IniFileTest, DeletingKeysAndSections)
{
    TIniFile Ini(FileName(), TFileKind::SettingsIni);
    Ini.WriteString("A", "One", "1");
    Ini.WriteString("A", "Two", "2");
    Ini.WriteString("B", "Three", "3");
    Ini.UpdateFile();
    EXPECT_FALSE(Ini.Modified());
    Ini.WriteString("A", "One", "1");
    EXPECT_FALSE(Ini.Modified());  // the same value changes nothing
    Ini.DeleteKey("a", "ONE");
    Ini.DeleteKey("A", "Missing");
    Ini.EraseSection("b");
    Ini.UpdateFile();
    const TIniFile Again(FileName(), TFileKind::SettingsIni);
    EXPECT_FALSE(Again.ValueExists("A", "One"));
    EXPECT_TRUE(Again.ValueExists("A", "Two"));
    EXPECT_FALSE(Again.SectionExists("B"));
}

TEST_F(IniFileTest, ClearedFileIsWrittenAnewWithoutWhatItHeld)
{
    WriteFileBytes(FileName(), "; notes\r\n[Old]\r\nKey=1\r\n[Boot]\r\nRuns=4\r\n");
    TIniFile Ini(FileName(), TFileKind::SettingsIni);
    Ini.Clear();
    EXPECT_TRUE(Ini.ReadSections().isEmpty());
    Ini.WriteString("Boot", "Runs", "5");
    Ini.UpdateFile();
    EXPECT_EQ(ReadFileBytes(FileName()), QByteArray("[Boot]\r\nRuns=5\r\n"));
}

TEST_F(IniFileTest, AFileThatCannotBeReadOrWrittenIsNeverReplaced)
{
    // A damaged file (a NUL byte never belongs to an INI text) reads as empty and stays as it is.
    const QByteArray Damaged("[FormsData]\r\nMainForm.TopX=10\r\n\0\0\x01garbage", 38);
    WriteFileBytes(FileName(), Damaged);
    TIniFile Ini(FileName(), TFileKind::SettingsIni);
    EXPECT_TRUE(Ini.ReadFailed());
    EXPECT_EQ(Ini.ReadInteger("FormsData", "MainForm.TopX", -1), -1);
    Ini.WriteInteger("FormsData", "MainForm.TopX", 20);
    EXPECT_THROW(Ini.UpdateFile(), EInOutError);
    EXPECT_EQ(ReadFileBytes(FileName()), Damaged);

    // A read-only file is not replaced behind its owner's back.
    const QString ReadOnly = Path("ReadOnly.dat");
    WriteFileBytes(ReadOnly, "[FormsData]\r\nMainForm.TopX=10\r\n");
    QFile::setPermissions(ReadOnly, QFile::ReadOwner);
    TIniFile Locked(ReadOnly, TFileKind::SettingsIni);
    EXPECT_EQ(Locked.ReadInteger("FormsData", "MainForm.TopX", 0), 10);
    Locked.WriteInteger("FormsData", "MainForm.TopX", 30);
    EXPECT_THROW(Locked.UpdateFile(), EInOutError);
    EXPECT_EQ(TIniFile(ReadOnly, TFileKind::SettingsIni).ReadInteger("FormsData", "MainForm.TopX", 0), 10);

    TIniFile NoFolder(Path("missing/folder/Settings.ini"), TFileKind::SettingsIni);
    NoFolder.WriteString("A", "B", "C");
    EXPECT_THROW(NoFolder.UpdateFile(), EInOutError);
}

// A file of a kind that holds a few keys, read within its bound: one larger, or a name that stands
// for a device or a FIFO, is refused before it is read, reads as the defaults, tells why, and is
// never written over in place.
TEST_F(IniFileTest, ABoundedFileRefusesWhatNoSuchFileCouldBe)
{
    WriteFileBytes(FileName(), "[NextRace]\r\nRound=2\r\n");
    const TIniFile Small(FileName(), TFileKind::KeptChoice);
    EXPECT_FALSE(Small.ReadFailed());
    EXPECT_TRUE(Small.ReadRefused().isEmpty());
    EXPECT_EQ(Small.ReadInteger("NextRace", "Round", 0), 2);
    const TIniFile Missing(Path("missing.ini"), TFileKind::KeptChoice);
    EXPECT_FALSE(Missing.ReadFailed());

    {
        QFile File(FileName());
        ASSERT_TRUE(File.resize(qint64(2) << 30));
    }
    const QString Fifo = Path("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.ini")));
    const std::pair<QString, QString> Cases[] = {
        {FileName(), "2,147,483,648 bytes, more than the 65,536 a kept choice can hold"},
        {Fifo, "not a regular file but a FIFO"},
        {Path("zero.ini"), "not a regular file but a character device"},
    };
    for (const auto& [Name, Why] : Cases) {
        TIniFile Ini(Name, TFileKind::KeptChoice);
        EXPECT_TRUE(Ini.ReadFailed()) << Name.toStdString();
        EXPECT_EQ(Ini.ReadRefused(), Why);
        EXPECT_EQ(Ini.ReadInteger("NextRace", "Round", -1), -1);
        Ini.WriteInteger("NextRace", "Round", 3);
        EXPECT_THROW(Ini.UpdateFile(), EInOutError);
    }
    EXPECT_EQ(QFileInfo(FileName()).size(), qint64(2) << 30);
    EXPECT_TRUE(QFileInfo(Path("zero.ini")).isSymLink());
    // Read without a bound, a device or a FIFO is refused all the same: its read would never
    // end, and a FIFO with no writer would not even open.
    for (const auto& [Name, Why] : {Cases[1], Cases[2]}) {
        const TIniFile Ini(Name, TFileKind::SettingsIni);
        EXPECT_TRUE(Ini.ReadFailed()) << Name.toStdString();
        EXPECT_EQ(Ini.ReadRefused(), Why);
    }

    // What is no INI text is told too.
    WriteFileBytes(Path("damaged.ini"), QByteArray("[A]\r\n\0\0", 7));
    EXPECT_EQ(TIniFile(Path("damaged.ini"), TFileKind::KeptChoice).ReadRefused(), QStringLiteral("not an INI text"));
}

// A file written anew reads nothing of what stands under its name, whatever it is (a FIFO would
// hold a read up, a file of gigabytes fill the memory), and its text takes that place whole.
TEST_F(IniFileTest, AFileWrittenAnewReadsNothingAndTakesThePlaceOfWhatStoodThere)
{
    const QString Fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    const QString Large = Path("large.ini");
    WriteFileBytes(Large, "[NextRace]\r\nRound=2\r\n");
    {
        QFile File(Large);
        ASSERT_TRUE(File.resize(qint64(2) << 30));
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.ini")));
    ASSERT_TRUE(QFile::link(Fifo, Path("fifo.ini")));
    for (const QString& Name : {Large, Path("zero.ini"), Path("fifo.ini")}) {
        SCOPED_TRACE(Name.toStdString());
        TIniFile Ini = TIniFile::Anew(Name);
        EXPECT_FALSE(Ini.ReadFailed());
        EXPECT_EQ(Ini.ReadInteger("NextRace", "Round", -1), -1);
        Ini.WriteInteger("NextRace", "OverallRace", 3);
        Ini.UpdateFile();
        EXPECT_EQ(ReadFileBytes(Name), QByteArray("[NextRace]\r\nOverallRace=3\r\n"));
    }
    EXPECT_TRUE(QFileInfo(Fifo).exists());
}

// The program's own INI files are written through one routine that catches a write failure and
// says so; a file that cannot be read is set aside beside itself, whatever stands under its name.
TEST_F(IniFileTest, AWriteFailureIsToldAndADamagedFileIsSetAside)
{
    const QString Damaged = Path("Meeting.ini");
    WriteFileBytes(Damaged, QByteArray("[Meeting]\r\nSaveDirectory=Club\r\n\0\0\0\0", 35));
    TIniFile Ini(Damaged, TFileKind::MeetingIni);
    ASSERT_TRUE(Ini.ReadFailed());
    Ini.WriteString("Meeting", "SaveDirectory", "Other");
    TScriptedDialogs Dialogs;
    EXPECT_FALSE(WriteIniChanges(Ini, QStringLiteral("Test"), TIniWriteTelling::LogAndBox));
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_TRUE(Dialogs.Texts().value(0).contains(QStringLiteral("Unable to write ") + Damaged)) << Dialogs.Texts().join('|').toStdString();
    EXPECT_FALSE(WriteIniChanges(Ini, QStringLiteral("Test"), TIniWriteTelling::LogOnly));
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 1);

    EXPECT_EQ(SetAsideDamagedFile(Damaged), Damaged + ".damaged");
    EXPECT_FALSE(QFileInfo::exists(Damaged));
    EXPECT_EQ(ReadFileBytes(Damaged + ".damaged").size(), 35);
    // Every copy kept before stays: a second damage (four NULs) takes the next free name; a
    // folder or a FIFO under the name is moved as it stands.
    WriteFileBytes(Damaged, QByteArray(4, '\0'));
    EXPECT_EQ(SetAsideDamagedFile(Damaged), Damaged + ".damaged2");
    EXPECT_EQ(ReadFileBytes(Damaged + ".damaged").size(), 35);
    EXPECT_EQ(ReadFileBytes(Damaged + ".damaged2"), QByteArray(4, '\0'));
    QDir().mkpath(Damaged);
    EXPECT_EQ(SetAsideDamagedFile(Damaged), Damaged + ".damaged3");
    EXPECT_TRUE(QFileInfo(Damaged + ".damaged3").isDir());
    ASSERT_EQ(::mkfifo(QFile::encodeName(Damaged).constData(), 0600), 0);
    EXPECT_EQ(SetAsideDamagedFile(Damaged), Damaged + ".damaged4");
    EXPECT_TRUE(QFileInfo(Damaged + ".damaged3").isDir());
    EXPECT_EQ(ReadFileBytes(Damaged + ".damaged").size(), 35);
    QString Why;
    EXPECT_EQ(SetAsideDamagedFile(Path("missing.ini"), &Why), QString());
    EXPECT_EQ(Why, QStringLiteral("No such file or directory"));
    // Eleven damages in a row: eleven copies, none written over.
    const QString Layout = Path("Components01.dat");
    for (int Damage = 1; Damage <= 11; ++Damage) {
        WriteFileBytes(Layout, QByteArray(Damage, '\0'));
        EXPECT_EQ(SetAsideDamagedFile(Layout), Layout + ".damaged" + (Damage > 1 ? QString::number(Damage) : QString()));
    }
    for (int Damage = 1; Damage <= 11; ++Damage)
        EXPECT_EQ(ReadFileBytes(Layout + ".damaged" + (Damage > 1 ? QString::number(Damage) : QString())).size(), Damage);
    TIniFile Fresh(Damaged, TFileKind::MeetingIni);
    EXPECT_FALSE(Fresh.ReadFailed());
    Fresh.WriteString("Meeting", "SaveDirectory", "Other");
    EXPECT_TRUE(WriteIniChanges(Fresh, QStringLiteral("Test")));
}

// A power cut leaves NUL bytes where the end of the text was: the whole lines before them come
// back; a file that keeps no key, or was not damaged so, is left to its defaults.
TEST_F(IniFileTest, TheLinesBeforeAPowerCutsDamageAreWrittenBack)
{
    struct TCase {
        const char* Name;
        QByteArray Damaged;
        QByteArray Restored; // empty: nothing restored
    };
    const QByteArray Text("[Boot]\r\nProgramVersion=9.5.1.3\r\nRunsOnThisBuild=41\r\n[Files]\r\nDefaultPreferences=03\r\n");
    const std::vector<TCase> Cases = {
        {"NULs appended", Text + QByteArray(512, '\0'), Text},
        {"tail overwritten by NULs", Text.left(60) + QByteArray(Text.size() - 60, '\0'),
         QByteArray("[Boot]\r\nProgramVersion=9.5.1.3\r\nRunsOnThisBuild=41\r\n")},
        {"LF line ends", QByteArray("[Boot]\nRunsOnThisBuild=7\nProgram", 32) + QByteArray(8, '\0'),
         QByteArray("[Boot]\nRunsOnThisBuild=7\n")},
        {"a section and no key", QByteArray("[Boot]\r\n\0\0\0", 11), {}},
        {"NULs from the first byte", QByteArray(64, '\0'), {}},
        {"no NUL at all", Text, {}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Kept = FileName() + QStringLiteral(".damaged");
        WriteFileBytes(Kept, Case.Damaged);
        QFile::remove(FileName());
        EXPECT_EQ(RestoreIniTextBeforeDamage(Kept, FileName(), TFileKind::SettingsIni), !Case.Restored.isEmpty());
        if (Case.Restored.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(FileName()));
            continue;
        }
        EXPECT_EQ(ReadFileBytes(FileName()), Case.Restored);
        const TIniFile Ini(FileName(), TFileKind::SettingsIni);
        EXPECT_FALSE(Ini.ReadFailed());
        EXPECT_GT(Ini.ReadInteger(QStringLiteral("Boot"), QStringLiteral("RunsOnThisBuild"), 0), 0);
    }
    // What is no regular file is never read for it.
    EXPECT_FALSE(RestoreIniTextBeforeDamage(Path("missing.ini"), FileName(), TFileKind::SettingsIni));
    QDir().mkpath(Path("folder.ini"));
    EXPECT_FALSE(RestoreIniTextBeforeDamage(Path("folder.ini"), FileName(), TFileKind::SettingsIni));
}
