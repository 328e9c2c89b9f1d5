/*
 * Exercises the separate steps of the program's start: command line, greeting, preferences,
 * meeting folder, single instance, boot ini and the not-closed check. Each test lays out files in
 * a temporary version data area, calls the step and compares both the globals it sets and the
 * bytes it leaves on disk. TScriptedDialogs takes the boxes a step raises, so their kind and text
 * can be checked and answers given. The steps hand on state through globals such as
 * CurrentPreferenceNumber, LivePreferences, SaveDirectory and BootIni, so the order of calls
 * within a test matters.
 */
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "shell/LogFileTools.h"
#include "kit/tvUtilities.h"
#include "model/PreferenceSets.h"
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "setup/MeetingFolder.h"
#include "shell/BootFolder.h"
#include "shell/BootProcess.h"
#include "model/InstallationFolders.h"
#include "shell/InstallationSettings.h"
#include "model/ShellServices.h"
#include "output/OutputDestination.h"
#include "output/PrintSettings.h"
#include "support/TestSupport.h"
#include "VersionAreaTest.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <gtest/gtest.h>

namespace {

TEST(BootCommandLine, OnlyTheFirstThreeArgumentsAreSeen)
{
    EXPECT_EQ(BootCommandLine({"tarvex"}), QString());
    // The program's name is dropped and a space follows each argument, the last one too. An
    // argument holding a space is not quoted.
    EXPECT_EQ(BootCommandLine({"tarvex", "a", "b c"}), QStringLiteral("a b c "));
    // The switch is the fourth argument, one past the three that are read, so it has no effect.
    const QString Line = BootCommandLine({"tarvex", "x", "y", "z", "/CorvaneModeOnly"});
    EXPECT_EQ(Line, QStringLiteral("x y z "));
    EXPECT_FALSE(Line.contains(DatabaseOnlySwitch));
    // A switch is found anywhere in the text, inside another argument too.
    EXPECT_TRUE(BootCommandLine({"tarvex", "--what?"}).contains(BootMenuSwitch));
}

TEST(VersionGreeting, ReleaseSpokenApartFromTheYear)
{
    EXPECT_EQ(VersionGreeting(QStringLiteral("2018.2")), QStringLiteral(" This is Tarvex, version 2018 release 2"));
    // The text after the last dot is spoken as the release: with two dots ".2" stays with the year
    // and 5 is the release. Without a dot, as below, the release is blank. The spaces are part of
    // what is compared.
    EXPECT_EQ(VersionGreeting(QStringLiteral("2018.2.5")), QStringLiteral("This is Tarvex, version 2018 .2 release 5"));
    EXPECT_EQ(VersionGreeting(QStringLiteral("ZZZZZ")), QStringLiteral(" This is Tarvex, version ZZZZZ release "));
}

TEST(SignedInUserName, NeverEmpty)
{
    const QString Name = SignedInUserName();
    EXPECT_FALSE(Name.isEmpty());
    EXPECT_LE(Name.size(), 255);
}

// A version data area with its preference folder, and the meeting state made.
class BootStepsTest : public TVersionAreaTest {
protected:
    void SetUp() override
    {
        TVersionAreaTest::SetUp();
        BackupDataRoot.clear();
    }
    // Read from disk at each call, so it shows the settings as the last write left them.
    QString SettingsText() const { return QString::fromUtf8(ReadFileBytes(InstallationSettingsFile())); }
};

TEST_F(BootStepsTest, AllPreferenceNumbersTakenRunsOnDefaultsWithoutSaving)
{
    // Every number a new set may take is occupied, each file with a text of its own so that an
    // overwritten one can be told.
    for (uint16_t Number = 1; Number <= HighestNewPreferenceNumber; ++Number)
        WriteFileBytes(PreferenceFileName(Number), "kept " + QByteArray::number(Number));
    // 0 is the answer for "none free"; real sets start at 1.
    EXPECT_EQ(FirstFreePreferenceNumber(), 0);
    LivePreferences->Description = QStringLiteral("built in");

    TScriptedDialogs Dialogs;
    StartupNewPreferences();
    // Fatal, since the lines below index the first request and would fail on an empty list.
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests().at(0).Kind, TDialogKind::Warning);
    EXPECT_TRUE(Dialogs.Texts().at(0).contains(QStringLiteral("no free Preferences number")));
    // 255 stands for running without a numbered set of its own; in this state SavePreferences must
    // refuse.
    EXPECT_EQ(CurrentPreferenceNumber, 255);
    EXPECT_EQ(ReadFileBytes(PreferenceFileName(99)), QByteArray("kept 99"));
    EXPECT_EQ(LivePreferences->Description, QStringLiteral("built in"));
    // Nothing can save the defaults over a set later either.
    EXPECT_FALSE(SavePreferences());
    EXPECT_EQ(ReadFileBytes(PreferenceFileName(99)), QByteArray("kept 99"));
    // The count shows that no file was added under some other number and none was lost.
    EXPECT_EQ(QDir(PreferenceFilesFolder).entryList(QDir::Files).size(), int(HighestNewPreferenceNumber));
}

TEST_F(BootStepsTest, NewPreferencesTakeTheFirstFreeNumber)
{
    for (uint16_t Number = 1; Number <= 3; ++Number)
        WriteFileBytes(PreferenceFileName(Number), "kept");
    // Sets 1 to 3 exist, so the first gap is 4, shown as "04" in the notice.
    EXPECT_EQ(FirstFreePreferenceNumber(), 4);
    TScriptedDialogs Dialogs;
    StartupNewPreferences();
    // Besides the wait box of the save, only the notice.
    QStringList Shown;
    for (const TDialogRequest& Request : Dialogs.Requests())
        if (Request.Kind != TDialogKind::Lock)
            Shown << Request.Text;
    EXPECT_EQ(Shown, QStringList({QStringLiteral("No Preferences loaded - New Preferences (04) setup")}));
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 1);
    EXPECT_EQ(CurrentPreferenceNumber, 4);
    const QByteArray Saved = ReadFileBytes(PreferenceFileName(4));
    // A saved set opens with version, dot and release, which tells it from the placeholder text of
    // the other files.
    EXPECT_TRUE(Saved.startsWith((ExeVersion + QLatin1Char('.') + ExeRelease).toUtf8()));
    EXPECT_EQ(ReadFileBytes(PreferenceFileName(3)), QByteArray("kept"));
}

TEST_F(BootStepsTest, MissingSetIsCreatedAsSetOneAndMadeTheDefault)
{
    // The default names set 7, for which no file exists.
    WriteFileBytes(InstallationSettingsFile(), "[Files]\r\nDefaultPreferenceFile=07\r\n");
    TScriptedDialogs Dialogs;
    QString Label;
    {
        // The recorder lives only for this block, so Label holds what the first load announced and
        // the second load cannot change it.
        const TScopedSeam LabelRecorder(CurrentPreferencesLabelRoutine, [&Label](const QString& Text) { Label = Text; });
        StartupLoadPreferences(false);
    }
    EXPECT_EQ(CurrentPreferenceNumber, 1);
    EXPECT_TRUE(QFile::exists(PreferenceFileName(1)));
    // The main window names the set just made.
    EXPECT_EQ(Label, QStringLiteral("Current Preferences: (1) ") + LivePreferences->Description);
    EXPECT_TRUE(SettingsText().contains(QStringLiteral("DefaultPreferenceFile=01")));
    EXPECT_TRUE(Dialogs.Failures().isEmpty());

    // The next start loads it.
    LivePreferences->Description = QStringLiteral("changed in memory");
    StartupLoadPreferences(false);
    EXPECT_EQ(CurrentPreferenceNumber, 1);
    // The text changed in memory must be gone, which proves that the set was read from its file.
    EXPECT_NE(LivePreferences->Description, QStringLiteral("changed in memory"));
}

TEST_F(BootStepsTest, DefaultPreferenceFileFromEitherKey)
{
    // Exact asks for the file as the settings name it, whether or not it exists; without it, a
    // missing file gives way to set 1.
    struct TCase {
        QByteArray Settings;
        bool Exact;
        QString Expected;
    };
    // Only set 3 exists. So without Exact, 07 falls back to set 1 while 03 is kept.
    WriteFileBytes(PreferenceFileName(3), "x");
    // In the last case both keys are present and DefaultPrefFile wins: its Windows folder is
    // dropped and the file is looked for as Preferences03 in the program's own folder.
    const TCase Cases[] = {
        {"", true, PreferenceFileName(1)},
        {"[Files]\r\nDefaultPreferenceFile=07\r\n", true, PreferenceFileName(7)},
        {"[Files]\r\nDefaultPreferenceFile=07\r\n", false, PreferenceFileName(1)},
        {"[Files]\r\nDefaultPreferenceFile=03\r\n", false, PreferenceFileName(3)},
        {"[Files]\r\nDefaultPreferenceFile=/sets/Mine.prf\r\n", true, QStringLiteral("/sets/Mine.prf")},
        {"[Files]\r\nDefaultPrefFile=C:\\Sets\\Preferences03.prf\r\nDefaultPreferenceFile=07\r\n", true,
         PreferenceFileName(3)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Settings.toStdString());
        WriteFileBytes(InstallationSettingsFile(), Case.Settings);
        QString Path;
        GetDefaultPreferenceFile(Case.Exact, Path);
        EXPECT_EQ(Path, Case.Expected);
    }
    // The settings still hold the last case, with both keys. The new number is written with two
    // digits and DefaultPrefFile is removed, as it would otherwise go on winning over the new
    // value.
    SetDefaultPreferenceFile(5);
    const QString Text = SettingsText();
    EXPECT_TRUE(Text.contains(QStringLiteral("DefaultPreferenceFile=05")));
    EXPECT_FALSE(Text.contains(QStringLiteral("DefaultPrefFile")));
}

TEST_F(BootStepsTest, MeetingIniKeepsTheFolderRelativeInsideTheDataArea)
{
    const QString Ini = JoinPath(VersionDataArea, MeetingIniName);
    // Read before this test has written any folder: the results root is the fallback, and the
    // reports folder follows from it.
    ReadMeetingIni();
    EXPECT_EQ(SaveDirectory, SaveResultsRoot);
    EXPECT_EQ(MeetingReportsDirectory, JoinPath(SaveResultsRoot, QStringLiteral("Reports")));

    SaveDirectory = JoinPath(SaveResultsRoot, QStringLiteral("20180602"));
    QDir().mkpath(SaveDirectory);
    ASSERT_TRUE(WriteMeetingIni());
    // The folder is stored relative to the data area and with forward slashes, so the area can be
    // moved as a whole.
    EXPECT_EQ(ReadFileBytes(Ini), QByteArray("[Meeting]\r\nSaveDirectory=Meeting Results/20180602\r\n"));
    // Emptied first, so the value checked next can only have come from the file.
    SaveDirectory.clear();
    ReadMeetingIni();
    EXPECT_EQ(SaveDirectory, JoinPath(SaveResultsRoot, QStringLiteral("20180602")));

    const QString Elsewhere = Path(QStringLiteral("club/June"));
    QDir().mkpath(Elsewhere);
    // A folder outside the data area must come back unchanged from the same round trip.
    SaveDirectory = Elsewhere;
    ASSERT_TRUE(WriteMeetingIni());
    SaveDirectory.clear();
    ReadMeetingIni();
    EXPECT_EQ(SaveDirectory, Elsewhere);

    // A damaged Meeting.ini (NUL bytes after its text, as a power cut leaves it) is not used: it is
    // kept beside itself, told in a box naming it, and the next write succeeds.
    const QByteArray Damaged = QByteArray("[Meeting]\r\nSaveDirectory=x\r\n") + QByteArray(4, '\0');
    WriteFileBytes(Ini, Damaged);
    TScriptedDialogs Dialogs;
    ReadMeetingIni();
    EXPECT_EQ(SaveDirectory, SaveResultsRoot);
    ASSERT_EQ(Dialogs.Count(TDialogKind::Warning), 1);
    EXPECT_TRUE(Dialogs.Requests().first().Text.contains(Ini)) << Dialogs.Requests().first().Text.toStdString();
    EXPECT_EQ(ReadFileBytes(Ini + QStringLiteral(".damaged")), Damaged);
    EXPECT_TRUE(WriteMeetingIni());
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 0);
    // The fallback taken after the damage is what gets written, so the file is whole again.
    EXPECT_EQ(ReadFileBytes(Ini), QByteArray("[Meeting]\r\nSaveDirectory=Meeting Results\r\n"));
}

TEST_F(BootStepsTest, DamagedSettingsAreSetAsideAndTold)
{
    // The length is given because the text holds NUL bytes: 6 characters and 3 NULs make 9.
    // Without it the array would end at the first NUL and nothing would be damaged.
    const QByteArray Damaged("[Boot]\0\0\0", 9);
    WriteFileBytes(InstallationSettingsFile(), Damaged);
    TScriptedDialogs Dialogs;
    EXPECT_TRUE(SetAsideDamagedSettings(InstallationSettingsFile()));
    EXPECT_FALSE(QFile::exists(InstallationSettingsFile()));
    EXPECT_EQ(ReadFileBytes(InstallationSettingsFile() + QStringLiteral(".damaged")), Damaged);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Warning), 1);
    QString Error;
    // With the damaged file moved away, the settings can be written anew at the same path.
    EXPECT_TRUE(WriteInstallationSettings(InstallationSettingsFile(), QStringLiteral("01"), Error));
}

TEST_F(BootStepsTest, OneRunningProgramPerUser)
{
    ASSERT_TRUE(SetUpBootFolder());
    EXPECT_TRUE(BootFolder.startsWith(Path(QStringLiteral(".local/share/Tarvex"))));
    // Takes the very lock file the program uses, and so plays the part of a copy already running.
    QLockFile Other(JoinPath(BootFolder, SingleInstanceLockName));
    // A wait of 0 makes the attempt answer at once instead of waiting for the lock.
    ASSERT_TRUE(Other.tryLock(0));
    EXPECT_FALSE(AcquireSingleInstance(false));
    Other.unlock();
    EXPECT_TRUE(AcquireSingleInstance(false));
    ReleaseSingleInstance();
    // Releasing also removes the file, so nothing is left in the boot folder for the next start to
    // find.
    EXPECT_FALSE(QFile::exists(JoinPath(BootFolder, SingleInstanceLockName)));
}

// The first start leaves a Tarvex.ini holding every key, so a user finds DoNotUseSpeech to set;
// a later start keeps what the user set and adds only what is missing.
TEST_F(BootStepsTest, TheBootIniIsWrittenWithItsKeysAndKeepsHandSetValues)
{
    ASSERT_TRUE(SetUpBootFolder());
    // Starts from no ini at all, whatever the folder's set-up may have put there.
    QFile::remove(BootIniFileName);
    ReadBootIni();
    CompleteBootIni();
    ASSERT_TRUE(QFile::exists(BootIniFileName));
    const QString Written = QString::fromUtf8(ReadFileBytes(BootIniFileName));
    // DataArea and ForceLogFile are looked for by key only; the other keys must carry their
    // default of 0.
    for (const char* Line : {"[Sounds]", "DoNotUseSpeech=0", "[Directories]", "DataArea=", "[Development]", "AutoStartupOption=0",
                             "StartInWizard=0", "ForceLogFile=", "AutoEmulateOption=0", "AutoRawData=0", "SplashScreenAtTopLeft=0",
                             "ForceToSecondMonitor=0"})
        EXPECT_TRUE(Written.contains(QLatin1String(Line))) << Line;
    ReadBootIni();
    EXPECT_FALSE(BootIni.DoNotUseSpeech);
    EXPECT_EQ(DataArea, Path(QStringLiteral("Tarvex")));

    // A file with a single key set by hand: completing it must leave the 1 alone and add the rest.
    WriteFileBytes(BootIniFileName, "[Sounds]\r\nDoNotUseSpeech=1\r\n");
    CompleteBootIni();
    ReadBootIni();
    EXPECT_TRUE(BootIni.DoNotUseSpeech);
    EXPECT_TRUE(QString::fromUtf8(ReadFileBytes(BootIniFileName)).contains(QLatin1String("AutoRawData=0")));
    // BootIni is global and this fixture does not reset it, so the test clears what it read.
    BootIni = TBootIniSettings();
}

TEST_F(BootStepsTest, BootIniKeysAndTheOlderReleasesCopy)
{
    ASSERT_TRUE(SetUpBootFolder());
    QDir().mkpath(JoinPath(BootFolder, QStringLiteral("2017.1")));
    WriteFileBytes(JoinPath(BootFolder, OlderBootIniName),
                   "[Directories]\r\nDataArea=/srv/tarvex\r\n[Sounds]\r\nDoNotUseSpeech=1\r\n"
                   "[Development]\r\nAutoStartupOption=14\r\nForceLogFile= \r\nSplashScreenAtTopLeft=1\r\n");
    // Called a second time now that the older copy lies in the boot folder: with no Tarvex.ini
    // there yet, this call takes the older one over.
    ASSERT_TRUE(SetUpBootFolder());
    ASSERT_TRUE(QFile::exists(BootIniFileName));
    ReadBootIni();
    EXPECT_EQ(DataArea, QStringLiteral("/srv/tarvex"));
    EXPECT_TRUE(BootIni.DoNotUseSpeech);
    // 14 is out of range and read as 0: the boot menu lists 14 options, numbered 0 to 13.
    EXPECT_EQ(BootIni.AutoStartupOption, 0);
    EXPECT_EQ(BootIni.SplashScreenAtTopLeft, 1);
    // Missing from the file, so the default shows; this setting is kept as text, not as a number.
    EXPECT_EQ(BootIni.StartInWizard, QStringLiteral("0"));

    // Tarvex.ini is never replaced by the older copy; without DataArea the home folder's is used.
    WriteFileBytes(BootIniFileName, "[Development]\r\nAutoStartupOption=2\r\n");
    ASSERT_TRUE(SetUpBootFolder());
    ReadBootIni();
    // The older copy still holds 14, which would read as 0; the 2 proves that Tarvex.ini was left
    // alone.
    EXPECT_EQ(BootIni.AutoStartupOption, 2);
    EXPECT_EQ(DataArea, Path(QStringLiteral("Tarvex")));
    BootIni = TBootIniSettings();
}

} // namespace

namespace {

// The previous session left its not-closed mark: Yes to the question opens the sending of the
// log files (which here finds no log server and says so); No goes on. Either way this session
// is marked in its turn.
TEST_F(BootStepsTest, YesToNotClosedCorrectlySendsTheLogFiles)
{
    const QString OldVersion = ExeVersion;
    // The version is a global, changed for this test only and put back on the last line.
    ExeVersion = QStringLiteral("2018.3");
    LoggingInitialise(Path(QStringLiteral("boot.log")));
    for (const bool Send : {true, false}) {
        // Written anew in each round, so both answers start from a session that did not close.
        ASSERT_TRUE(WriteMarkerFile(NotClosedMarkerFile()));
        TScriptedDialogs Dialogs;
        Dialogs.Answer(Send ? TDialogAnswer::Yes() : TDialogAnswer::No(),
                       QStringLiteral("Tarvex did not appear to have closed normally at the previous attempt."));
        CheckNotClosed();
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
        // The text must appear exactly when Yes was given: its absence after No is checked as
        // well.
        EXPECT_EQ(Dialogs.Texts().contains(LogServerUnreachableText), Send) << Dialogs.Texts().join(" | ").toStdString();
        EXPECT_TRUE(QFile::exists(NotClosedMarkerFile()));
    }
    const QString Log = QString::fromUtf8(ReadFileBytes(GetLogFileName()));
    // Two rounds but one entry: the log files are compressed only on the way to being sent, so No
    // must not get there.
    EXPECT_EQ(Log.count(QStringLiteral("Enter proc           : CompressLogFile")), 1);
    LoggingClose(QStringLiteral("test over"));
    ExeVersion = OldVersion;
}

} // namespace
