// The program itself, started as a second process in a temporary home: what its boot leaves on
// the disk and, on a display with a window manager, how its windows are titled and stacked.

#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvIniFile.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "model/RunRaceTables.h"
#include "platform/CrashCapture.h"
#include "progression/CrashState.h"
#include "progression/RaceResultFile.h"
#include "race/MasterSlave.h"
#include "race/MasterSlaveProtocol.h"
#include "shell/HandleExceptionRoutines.h"
#include "shell/DeveloperMode.h"
#include "shell/MainForm.h"
#include "MainWindowTest.h"
#include "support/FifoRelease.h"
#include "support/ManagedDisplay.h"
#include "support/TestSupport.h"

#include "../decoder/FakeDecoders.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <algorithm>
#include <QFileInfo>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int StartTimeoutMs = 60000;

struct TRun {
    int ExitCode = -1;
    bool Finished = false;
    QString Errors;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FHome.isValid());
        // The program's own user (below) must be able to reach the home.
        ::chmod(FHome.path().toLocal8Bit().constData(), 0755);
        QDir().mkpath(BootFolder());
        // Speech would only slow the boot down here.
        WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini")), "[Sounds]\r\nDoNotUseSpeech=1\r\n");
    }

    QString Home() const { return FHome.path(); }
    QString BootFolder() const { return JoinPath(Home(), QStringLiteral(".local/share/Tarvex")); }
    // Tarvex.ini with the automatic start Option, and no speech.
    void WriteAutoStart(int Option) const
    {
        WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini")),
                       "[Development]\r\nAutoStartupOption=" + QByteArray::number(Option) + "\r\n[Sounds]\r\nDoNotUseSpeech=1\r\n");
    }
    QString DataArea() const { return JoinPath(Home(), QStringLiteral("Tarvex/") + ExeVersion); }
    QString InArea(const QString& Name) const { return JoinPath(DataArea(), Name); }
    QString Settings() const { return QString::fromUtf8(ReadFileBytes(InArea(QStringLiteral("Settings.ini")))); }

    QProcessEnvironment Environment(bool QuitAfterBoot) const
    {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("HOME"), Home());
        Env.remove(QStringLiteral("XDG_DATA_HOME"));
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The splash's fixed pauses would only make every start slower.
        Env.insert(QStringLiteral("TARVEX_SHORT_PAUSES"), QStringLiteral("1"));
        if (QuitAfterBoot)
            Env.insert(QStringLiteral("TARVEX_QUIT_AFTER_BOOT"), QStringLiteral("1"));
        for (const QString& Key : FExtra.keys())
            Env.insert(Key, FExtra.value(Key));
        return Env;
    }

    void Start(QProcess& Process, bool QuitAfterBoot, const QStringList& Arguments = {})
    {
        // Standard error goes to a file, not a pipe: a program started again by this one writes
        // to it too, after this test has stopped reading.
        const QString ErrorFile = JoinPath(Home(), QStringLiteral("stderr-%1.txt").arg(++FStarts));
        Process.setStandardErrorFile(ErrorFile);
        Process.setProperty("ErrorFile", ErrorFile);
        Process.setProcessEnvironment(Environment(QuitAfterBoot));
        Process.setProgram(FProgram);
        Process.setArguments(Arguments);
        Process.setWorkingDirectory(FStartFolder.isEmpty() ? Home() : FStartFolder);
        Process.start();
    }

    TRun Run(const QStringList& Arguments = {})
    {
        QProcess Process;
        Start(Process, true, Arguments);
        return Finish(Process);
    }

    static TRun Finish(QProcess& Process)
    {
        TRun Result;
        Result.Finished = Process.waitForFinished(StartTimeoutMs);
        if (!Result.Finished)
            Process.kill();
        Result.ExitCode = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
        Result.Errors = QString::fromLocal8Bit(ReadFileBytes(Process.property("ErrorFile").toString()));
        return Result;
    }

    // The session logs of the log folder, by name.
    QStringList SessionLogs() const
    {
        return QDir(InArea(QStringLiteral("Log Files"))).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    }

    // Starts the program on Display, waits until Ready holds for its windows (WaitForWindows)
    // and ends it. False, with the program's standard error in Errors, when they never came.
    bool WatchWindowsOnDisplay(const TManagedDisplay& Display,
                               const std::function<bool(const QList<TManagedWindow>&)>& Ready,
                               QList<TManagedWindow>& Windows, std::string& Errors);
    // Starts the program on Display with Answers (TARVEX_ANSWERS) and leaves it running.
    void StartOnDisplay(QProcess& Program, const TManagedDisplay& Display, const QString& Answers);
    // Starts the program on Display with Answers and the start-up wizard answered: its Continue as
    // a user chooses it (Return on its own window, where it is chosen already), or else Cancel. A
    // race the start before left running (a program this test killed) is not taken up.
    void StartThroughTheWizard(QProcess& Program, const TManagedDisplay& Display, const QString& Answers, bool Continue);
    // After the start-up wizard the window titled WorkedIn is worked in, in front of those Behind.
    // Then, when given, runs once every window has settled, with the program still running and
    // the windows as they stand.
    using TThenOnTheDisplay = std::function<void(QProcess&, const QList<TManagedWindow>&)>;
    void ExpectWorkedInAfterTheWizard(const TManagedDisplay& Display, const QString& WorkedIn, const QStringList& Behind,
                                      const QStringList& Also, bool Continue, const TThenOnTheDisplay& Then = {});
    // The automatic start Option after the start-up wizard's Continue (or Cancel) leaves the window
    // titled Title in front.
    void ExpectInFrontAfterTheWizard(const TManagedDisplay& Display, int Option, const QString& Title, bool Continue = true);
    // The boot's own emulation asked for (the boot menu's "Auto Start Emulation", kept in the boot
    // ini with the further [Development] lines MoreKeys), the race input method a network decoder:
    // after the wizard's Continue and after its Cancel, WorkedIn is the window worked in, above
    // Behind, with the emulation window shown.
    // With FloatingBar, the main tool bar is left floating (not kept on top) where the emulation
    // cannot help overlapping it.
    void ExpectWorkedInWithTheBootsEmulation(const TManagedDisplay& Display, const QByteArray& MoreKeys,
                                             const QString& WorkedIn, const QStringList& Behind,
                                             const TThenOnTheDisplay& Then = {}, bool MainKeptOnTop = false,
                                             bool FloatingBar = false);
    // The boot's emulation among Windows stands under Next Race Details and the floating main tool
    // bar wherever it overlaps them, and a real click on Next Race Details' Start reaches it.
    void ExpectTheEmulationUnderTheWindowsOfEveryMoment(const TManagedDisplay& Display, const QList<TManagedWindow>& Windows);
    // The user clicks the boot's emulation among Windows, then the main window: the windows of
    // every moment stand over the emulation again. Windows as they stand after.
    void ExpectTheWindowsOfEveryMomentOverTheEmulationAfterClicks(const TManagedDisplay& Display, QProcess& Program,
                                                                  QList<TManagedWindow>& Windows);
    void ExpectTheBootsEmulationUnderTheWindowOfTheStart(const TManagedDisplay& Display, int Option, const QString& WorkedIn,
                                                         bool MainKeptOnTop);
    void ExpectTheBootsEmulationClearAfterTheSetupScreensCancel(const TManagedDisplay& Display, bool MainKeptOnTop);
    // Ends Program as the scope ends: a test that stops midway leaves no program running.
    [[nodiscard]] static auto EndedWithTheScope(QProcess& Program)
    {
        return qScopeGuard([&Program] {
            Program.kill();
            Program.waitForFinished(StartTimeoutMs);
        });
    }
    // What Program wrote to its standard error.
    static std::string ErrorsOf(const QProcess& Program) { return ReadFileBytes(Program.property("ErrorFile").toString()).toStdString(); }

    int FStarts = 0;
    // The program started; a copy of it for an ordinary user who cannot reach the build folder.
    QString FProgram = QStringLiteral(TARVEX_PROGRAM);
    // Further variables for the program's environment.
    QProcessEnvironment FExtra;
    // The folder the program is started in; the home when empty.
    QString FStartFolder;
    QTemporaryDir FHome;

    QString LogText(const QString& Name) const
    {
        return QString::fromUtf8(ReadFileBytes(JoinPath(InArea(QStringLiteral("Log Files")), Name)));
    }
    // Every session log's text, in the order of their names.
    QStringList LogTexts() const
    {
        QStringList Texts;
        for (const QString& Name : SessionLogs())
            Texts.append(LogText(Name));
        return Texts;
    }
    QString AllLogs() const { return LogTexts().join(QStringLiteral("\n=====\n")); }
    QString LockFile() const { return JoinPath(BootFolder(), QStringLiteral("Tarvex.lock")); }

    // Settings.ini as an earlier build of this release left it: the next start is a new build's.
    void MarkAsAnEarlierBuild() const
    {
        QString Text = Settings();
        Text.replace(QStringLiteral("ProgramVersion=") + ExeVersion + QLatin1Char('.') + ExeRelease,
                     QStringLiteral("ProgramVersion=") + ExeVersion + QStringLiteral(".0"));
        WriteFileBytes(InArea(QStringLiteral("Settings.ini")), Text.toUtf8());
    }

    // Preference set 01 with each named setting given its value, as the file writes them
    // (";KeepMainScreenOnTop" then "TRUE"); false, with a failure, when a name is not in it.
    bool SetPreferences(const std::vector<std::pair<const char*, const char*>>& Values) const
    {
        const QString SetFile = InArea(QStringLiteral("Preference Files/Preferences01.prf"));
        QList<QByteArray> SetLines = ReadFileBytes(SetFile).split('\n');
        for (const auto& [Name, Value] : Values) {
            const qsizetype Row = SetLines.indexOf(";" + QByteArray(Name) + "\r");
            if (Row < 0 || Row + 1 >= SetLines.size()) {
                ADD_FAILURE() << "no setting " << Name;
                return false;
            }
            SetLines[Row + 1] = QByteArray(Value) + "\r";
        }
        WriteFileBytes(SetFile, SetLines.join('\n'));
        return true;
    }

    // A meeting of two race rows waiting in the meeting folder that Meeting.ini names.
    bool PlaceClubDayMeeting() const
    {
        const QString Meeting = InArea(QStringLiteral("Meeting Results/Club Day"));
        QDir().mkpath(Meeting);
        WriteFileBytes(InArea(QStringLiteral("Meeting.ini")), "[Meeting]\r\nSaveDirectory=Meeting Results/Club Day\r\n");
        return QFile::copy(QStringLiteral(TARVEX_TEST_FIXTURES "/entries/TwoRowMeeting.dat"),
                           JoinPath(Meeting, QStringLiteral("Entries Data.dat")));
    }

    // Waits for a program this test did not start itself (a restart) to write Text into a log and
    // to end; false after a minute.
    bool WaitForLaterProgram(const QString& Text) const
    {
        QElapsedTimer Timer;
        Timer.start();
        while (Timer.elapsed() < StartTimeoutMs) {
            if (AllLogs().count(Text) > 0 && !QFile::exists(LockFile()))
                return true;
            QThread::msleep(100);
        }
        return false;
    }
};

QStringList SectionsOf(const QString& Text)
{
    QStringList Sections;
    const QRegularExpression Header(QStringLiteral("^\\[(.*)\\]\\r$"), QRegularExpression::MultilineOption);
    for (auto It = Header.globalMatch(Text); It.hasNext();)
        Sections.append(It.next().captured(1));
    return Sections;
}

TEST_F(ProgramTest, FirstStartLeavesSettingsFoldersAndLogs)
{
    const TRun First = Run();
    ASSERT_TRUE(First.Finished);
    ASSERT_EQ(First.ExitCode, 0) << First.Errors.toStdString();

    const QString Text = Settings();
    EXPECT_EQ(SectionsOf(Text),
              QStringList({"Boot", "Database", "Directories", "Exit", "Files", "Grids", "HeaderControls",
                           "Logging", "Miscellaneous", "Printer", "RaceMonitor", "ResultsService", "RunRace", "Screens", "Sound",
                           "StringGrids", "Toolbars", "Transponders"}));
    EXPECT_TRUE(Text.startsWith(QStringLiteral("[Boot]\r\nProgramVersion=") + ExeVersion + QLatin1Char('.') + ExeRelease
                                + QStringLiteral("\r\nRunsOnThisBuild=1\r\nRunsOnThisRelease=1\r\n")))
        << Text.left(200).toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("\r\nDefaultPreferenceFile=01\r\n")));

    for (const char* Folder : {"Meeting Results", "Databases", "Preference Files", "Driver Point Scores",
                               "Fastest Times", "Temporary Files", "Temporary Files/HTMLviaLANTemp", "Templates",
                               "Installation Files", "HTML via LAN", "Log Files"})
        EXPECT_TRUE(QDir(InArea(QLatin1String(Folder))).exists()) << Folder;
    // The backup area is the user's choice: none is set, and nothing is copied onto this disk.
    EXPECT_FALSE(QDir(InArea(QStringLiteral("Backup"))).exists());
    EXPECT_TRUE(Text.contains(QStringLiteral("\r\nBackupDataRoot=\r\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("\r\nUseBackupDataArea=0\r\n")));
    EXPECT_TRUE(QFile::exists(InArea(QStringLiteral("Preference Files/Preferences01.prf"))));

    // Tarvex.ini holds every key now, the one set by hand as it was.
    const QString BootIni = QString::fromUtf8(ReadFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini"))));
    for (const char* Line : {"DoNotUseSpeech=1", "DataArea=", "AutoStartupOption=0", "StartInWizard=0"})
        EXPECT_TRUE(BootIni.contains(QLatin1String(Line))) << Line;

    // The boot ended cleanly: no marker of an unfinished boot, none of an unclosed session.
    EXPECT_FALSE(QFile::exists(JoinPath(BootFolder(), QStringLiteral("TarvexBootFailed"))));
    EXPECT_FALSE(QFile::exists(InArea(QStringLiteral("TarvexNotClosed"))));

    const QString BootLog = QString::fromUtf8(ReadFileBytes(JoinPath(BootFolder(), QStringLiteral("Boot.log"))));
    EXPECT_TRUE(BootLog.startsWith(QStringLiteral("Tarvex Log File")));
    for (const char* Line : {"Was restarted: False", "loading DataArea from INI: ", "Creating Data Area",
                             "Loading from Settings.ini...", "Tarvex: booting ", "=== Closing Boot.log"})
        EXPECT_TRUE(BootLog.contains(QLatin1String(Line))) << Line;

    const QStringList Logs = SessionLogs();
    ASSERT_EQ(Logs.size(), 1);
    EXPECT_TRUE(Logs.at(0).startsWith(QStringLiteral("BlackBox Opened "))) << Logs.at(0).toStdString();
    EXPECT_TRUE(Logs.at(0).contains(QStringLiteral("== Closed "))) << Logs.at(0).toStdString();
    const QString Session = QString::fromUtf8(ReadFileBytes(JoinPath(InArea(QStringLiteral("Log Files")), Logs.at(0))));
    const QStringList Expected = {
        QStringLiteral("Tarvex: booting ") + ExeVersion + QLatin1Char('.') + ExeRelease,
        QStringLiteral("StartOfFile"),
        QStringLiteral("Tarvex: booting ") + ExeVersion + QStringLiteral(" build: ") + ExeRelease,
        QStringLiteral("Enter proc           : QuitProg,W, False"),
        QStringLiteral("=== System closing down, called by QuitProg"),
    };
    qsizetype At = 0;
    for (const QString& Line : Expected) {
        const qsizetype Found = Session.indexOf(Line, At);
        EXPECT_GE(Found, 0) << "in order: " << Line.toStdString();
        if (Found >= 0)
            At = Found;
    }
}

TEST_F(ProgramTest, LaterStartsRaiseTheCountersAndKeepHandSetValues)
{
    ASSERT_EQ(Run().ExitCode, 0);
    QString Text = Settings();
    EXPECT_FALSE(Text.contains(QStringLiteral("NumberOfHeatRounds")));
    // The buffer sizes are set by hand for one start: the start that reads them drops them.
    Text.append(QStringLiteral("\r\n[BufferSizes]\r\nNumberOfHeatRounds=10\r\n"));
    Text.replace(QStringLiteral("RaceScreenInterval=50"), QStringLiteral("RaceScreenInterval=often"));
    WriteFileBytes(InArea(QStringLiteral("Settings.ini")), Text.toUtf8());

    ASSERT_EQ(Run().ExitCode, 0);
    Text = Settings();
    EXPECT_TRUE(Text.contains(QStringLiteral("RunsOnThisBuild=2\r\nRunsOnThisRelease=2\r\n")));
    EXPECT_FALSE(Text.contains(QStringLiteral("BufferSizes")));
    EXPECT_FALSE(Text.contains(QStringLiteral("NumberOfHeatRounds")));
    EXPECT_TRUE(Text.contains(QStringLiteral("RaceScreenInterval=50\r\n")));

    // A new build starts its count again; the release keeps counting.
    Text.replace(QStringLiteral("ProgramVersion=") + ExeVersion + QLatin1Char('.') + ExeRelease,
                 QStringLiteral("ProgramVersion=") + ExeVersion + QStringLiteral(".0"));
    WriteFileBytes(InArea(QStringLiteral("Settings.ini")), Text.toUtf8());
    ASSERT_EQ(Run().ExitCode, 0);
    EXPECT_TRUE(Settings().contains(QStringLiteral("RunsOnThisBuild=1\r\nRunsOnThisRelease=3\r\n")));
    EXPECT_EQ(SessionLogs().size(), 3);
}

TEST_F(ProgramTest, ADataAreaThatCannotBeMadeHaltsTheStart)
{
    const QString Blocker = JoinPath(Home(), QStringLiteral("blocked"));
    WriteFileBytes(Blocker, "a file, not a folder");
    WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini")),
                   "[Directories]\r\nDataArea=" + JoinPath(Blocker, QStringLiteral("Tarvex")).toUtf8()
                       + "\r\n[Sounds]\r\nDoNotUseSpeech=1\r\n");
    const TRun Run = this->Run();
    ASSERT_TRUE(Run.Finished);
    EXPECT_NE(Run.ExitCode, 0);
    EXPECT_TRUE(Run.Errors.contains(QStringLiteral("Unable to create the Tarvex Version Data Area"))) << Run.Errors.toStdString();
    EXPECT_EQ(ReadFileBytes(Blocker), QByteArray("a file, not a folder"));
}

TEST_F(ProgramTest, DatabaseOnlyModeOpensTheDatabaseWindowAndEndsWhenItCloses)
{
    const TRun Run = this->Run({QStringLiteral("/CorvaneModeOnly")});
    ASSERT_TRUE(Run.Finished);
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    const QStringList Logs = SessionLogs();
    ASSERT_EQ(Logs.size(), 1);
    const QString Session = QString::fromUtf8(ReadFileBytes(JoinPath(InArea(QStringLiteral("Log Files")), Logs.at(0))));
    EXPECT_TRUE(Session.startsWith(QStringLiteral("Corvane Log File")));
    EXPECT_TRUE(QFile::exists(InArea(QStringLiteral("Preference Files/Preferences01.prf"))));
    EXPECT_FALSE(Session.contains(QStringLiteral("InitEnt")));
    EXPECT_FALSE(Session.contains(QStringLiteral("ReadMeetingIni")));
    EXPECT_FALSE(QFile::exists(JoinPath(BootFolder(), QStringLiteral("TarvexBootFailed"))));
    EXPECT_FALSE(QFile::exists(InArea(QStringLiteral("TarvexNotClosed"))));
    // The window opens once the database is loaded; its closing is the user's exit, which asks
    // nothing in this mode.
    const QStringList InOrder = {QStringLiteral("Enter proc           : LoadDatabase"), QStringLiteral("ShowDatabaseWindow"),
                                 QStringLiteral("FinishDatabaseWindow,2"), QStringLiteral("QuitProg, , False"),
                                 QStringLiteral("normal close"), QStringLiteral("=== System closing down, called by QuitProg")};
    qsizetype At = 0;
    for (const QString& Line : InOrder) {
        const qsizetype Found = Session.indexOf(Line, At);
        EXPECT_GE(Found, 0) << "in order: " << Line.toStdString();
        if (Found >= 0)
            At = Found;
    }
    EXPECT_FALSE(Session.contains(QStringLiteral("Do you really want to exit?")));
    EXPECT_FALSE(Session.contains(QStringLiteral("ShutdownTransponders")));

    // Only the first three arguments count: as the fourth the switch is not seen.
    const TRun Normal = this->Run({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                   QStringLiteral("/CorvaneModeOnly")});
    ASSERT_EQ(Normal.ExitCode, 0) << Normal.Errors.toStdString();
    bool Found = false;
    for (const QString& Log : SessionLogs()) {
        const QByteArray Text = ReadFileBytes(JoinPath(InArea(QStringLiteral("Log Files")), Log));
        Found = Found || (Text.startsWith("Tarvex Log File") && Text.contains("ReadMeetingIni"));
    }
    EXPECT_TRUE(Found);
}

// Runs the program's child as an ordinary user when the tests run as root, for whom no folder
// is read-only.
class ProgramAsUserTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (geteuid() != 0)
            return;
        const passwd* Nobody = getpwnam("nobody");
        if (Nobody == nullptr)
            GTEST_SKIP() << "no unprivileged user to run the program as";
        FUser = Nobody->pw_uid;
        FGroup = Nobody->pw_gid;
        // The build folder may lie where that user cannot go (a private temporary folder): the
        // user runs a copy of the program kept in the test's home.
        const QString Copy = JoinPath(Home(), QStringLiteral("program/tarvex"));
        QDir().mkpath(QFileInfo(Copy).path());
        ASSERT_TRUE(QFile::copy(FProgram, Copy));
        ASSERT_TRUE(QFile::setPermissions(Copy, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
        FProgram = Copy;
        for (QDirIterator It(Home(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             It.hasNext();)
            ChangeOwner(It.next());
        ChangeOwner(Home());
    }

    void ChangeOwner(const QString& Path) const
    {
        if (FUser >= 0) {
            ASSERT_EQ(::chown(Path.toLocal8Bit().constData(), uid_t(FUser), gid_t(FGroup)), 0) << Path.toStdString();
        }
    }

    TRun RunAsUser()
    {
        QProcess Process;
        if (FUser >= 0) {
            const uid_t User = uid_t(FUser);
            const gid_t Group = gid_t(FGroup);
            Process.setChildProcessModifier([User, Group] {
                if (setgroups(0, nullptr) != 0 || setgid(Group) != 0 || setuid(User) != 0)
                    _exit(126);
            });
        }
        Start(Process, true);
        return Finish(Process);
    }

    long FUser = -1;
    long FGroup = -1;
};

TEST_F(ProgramAsUserTest, UnwritableDataAreaHaltsAndKeepsTheOldSettings)
{
    QDir().mkpath(DataArea());
    const QByteArray Old = "[Boot]\r\nProgramVersion=2018.2.1\r\nRunsOnThisBuild=41\r\n[Files]\r\nDefaultPreferenceFile=03\r\n";
    WriteFileBytes(InArea(QStringLiteral("Settings.ini")), Old);
    for (QString Path = DataArea(); Path != Home(); Path = QFileInfo(Path).path())
        ChangeOwner(Path);
    // The data area belongs to somebody else and may only be read.
    ::chown(DataArea().toLocal8Bit().constData(), 0, 0);
    ::chmod(DataArea().toLocal8Bit().constData(), 0555);

    const TRun Run = RunAsUser();
    ::chmod(DataArea().toLocal8Bit().constData(), 0755);
    ASSERT_TRUE(Run.Finished);
    EXPECT_NE(Run.ExitCode, 0);
    EXPECT_NE(Run.ExitCode, 126) << "the program could not be started as an ordinary user";
    EXPECT_TRUE(Run.Errors.contains(QStringLiteral("Unable to write to Settings.ini"))) << Run.Errors.toStdString();
    EXPECT_TRUE(Run.Errors.contains(QStringLiteral("Tarvex halting..."))) << Run.Errors.toStdString();
    EXPECT_EQ(ReadFileBytes(InArea(QStringLiteral("Settings.ini"))), Old);
    // The unfinished boot is left marked for the next start.
    EXPECT_TRUE(QFile::exists(JoinPath(BootFolder(), QStringLiteral("TarvexBootFailed"))));
}

TEST_F(ProgramTest, ASecondProgramIsRefusedBeforeItLogsAnything)
{
    QProcess First;
    Start(First, false);
    ASSERT_TRUE(First.waitForStarted(StartTimeoutMs));
    // The first program has booted once its session is marked as not closed.
    QElapsedTimer Timer;
    Timer.start();
    while (!QFile::exists(InArea(QStringLiteral("TarvexNotClosed"))) && Timer.elapsed() < StartTimeoutMs
           && First.state() == QProcess::Running)
        First.waitForFinished(50);
    ASSERT_TRUE(QFile::exists(InArea(QStringLiteral("TarvexNotClosed"))))
        << QString::fromLocal8Bit(ReadFileBytes(First.property("ErrorFile").toString())).toStdString();
    const QByteArray BootLog = ReadFileBytes(JoinPath(BootFolder(), QStringLiteral("Boot.log")));

    const TRun Second = Run();
    EXPECT_TRUE(Second.Finished);
    EXPECT_NE(Second.ExitCode, 0);
    EXPECT_TRUE(Second.Errors.contains(QStringLiteral("Tarvex is already running!"))) << Second.Errors.toStdString();
    EXPECT_EQ(ReadFileBytes(JoinPath(BootFolder(), QStringLiteral("Boot.log"))), BootLog);
    EXPECT_EQ(SessionLogs().size(), 1);

    First.kill();
    First.waitForFinished(StartTimeoutMs);
    // A lock left by a program that died does not keep the next one out.
    EXPECT_EQ(Run().ExitCode, 0);
}

TEST_F(ProgramTest, ExceptionsInHandlersAndWorkersAreReportedAndTheProgramGoesOn)
{
    struct TCase {
        const char* Fault;
        const char* Message;
        const char* Thread;
    };
    const TCase Cases[] = {
        {"throw", "Test fault: an exception in an event handler", "thread : main"},
        {"thread", "Test fault: an exception in a worker thread", "thread : test worker"},
    };
    for (const TCase& Case : Cases) {
        for (const QString& Name : SessionLogs())
            QFile::remove(JoinPath(InArea(QStringLiteral("Log Files")), Name));
        FExtra.insert(QStringLiteral("TARVEX_TEST_FAULT"), QLatin1String(Case.Fault));
        FExtra.insert(QStringLiteral("TARVEX_ANSWERS"), QStringLiteral("Tarvex - Program Error=1"));
        const TRun Run = this->Run();
        ASSERT_TRUE(Run.Finished);
        EXPECT_EQ(Run.ExitCode, 0) << Case.Fault << Run.Errors.toStdString();
        EXPECT_TRUE(Run.Errors.contains(QStringLiteral("Dialog: Tarvex - Program Error: "))) << Case.Fault;

        // The report ends a log of its own; the program went on in a new one and closed normally.
        const QStringList Logs = LogTexts();
        ASSERT_EQ(Logs.size(), 2) << Case.Fault;
        const QString Reported = Logs.at(0).contains(QStringLiteral("=== ERROR")) ? Logs.at(0) : Logs.at(1);
        const QString Continued = Logs.at(0).contains(QStringLiteral("=== ERROR")) ? Logs.at(1) : Logs.at(0);
        EXPECT_TRUE(Reported.contains(QStringLiteral("LogBugReport         : exception message : ") + QLatin1String(Case.Message)))
            << Case.Fault;
        EXPECT_TRUE(Reported.contains(QStringLiteral("LogBugReport         : ") + QLatin1String(Case.Thread))) << Case.Fault;
        EXPECT_TRUE(Reported.contains(QStringLiteral("stack trace of the throw :\r\n"))) << Case.Fault;
        EXPECT_TRUE(Reported.trimmed().endsWith(QStringLiteral("=== System closing down, called by HandleException\r\n"
                                                               "=== Log file closed ")
                                                + Reported.trimmed().section(QStringLiteral("=== Log file closed "), -1)))
            << Case.Fault;
        EXPECT_TRUE(Continued.contains(QStringLiteral("ExceptionHandler     : Continuing...")));
        EXPECT_TRUE(Continued.contains(QStringLiteral("=== System closing down, called by QuitProg")));
        EXPECT_FALSE(QFile::exists(InArea(QStringLiteral("TarvexNotClosed"))));
    }
}

TEST_F(ProgramTest, AFatalSignalIsReportedAndTheProgramStartsAgain)
{
    FExtra.insert(QStringLiteral("TARVEX_TEST_FAULT"), QStringLiteral("segv"));
    const TRun Run = this->Run();
    ASSERT_TRUE(Run.Finished);
    EXPECT_NE(Run.ExitCode, 0);
    EXPECT_TRUE(Run.Errors.contains(QStringLiteral("SIGSEGV")));
    // The program started again knows it was, says so at its exit, and makes no fault of its own.
    ASSERT_TRUE(WaitForLaterProgram(QStringLiteral("Was restarted: True"))) << AllLogs().right(3000).toStdString();
    ASSERT_TRUE(WaitForLaterProgram(QStringLiteral("=== System closing down, called by QuitProg")));
    const QString Logs = AllLogs();
    EXPECT_TRUE(Logs.contains(QStringLiteral("ExceptionHandler     : === ERROR")));
    // The record written just before the crash is not lost, and the report follows it.
    const qsizetype Raised = Logs.indexOf(QStringLiteral("MakeTestFault        : raising SIGSEGV"));
    EXPECT_GE(Raised, 0);
    EXPECT_LT(Raised, Logs.indexOf(QStringLiteral("ExceptionHandler     : === ERROR")));
    EXPECT_TRUE(Logs.contains(QStringLiteral("LogBugReport         : exception message : Signal SIGSEGV")));
    EXPECT_TRUE(Logs.contains(QStringLiteral("LogBugReport         : stack trace :")));
    EXPECT_TRUE(Logs.contains(QStringLiteral("LogBugReport         : #1 ")));
    EXPECT_TRUE(Logs.contains(QStringLiteral("This session of Tarvex had been restarted automatically")));
    EXPECT_EQ(Logs.count(QStringLiteral("Signal SIGSEGV")), 1);
}

// The history of restarts after a crash, with restarts the given numbers of minutes ago.
QByteArray RestartsAgo(std::initializer_list<int> Minutes)
{
    const QDateTime Now = NowDateTime().toUTC();
    QByteArray Text;
    for (const int Ago : Minutes)
        Text += Now.addSecs(-60 * Ago).toString(Qt::ISODateWithMs).toLatin1() + "\r\n";
    return Text;
}

// A fault that comes back more than a minute after every restart would start the program for
// ever; after three restarts within the hour it is not started again, and the next start says so.
TEST_F(ProgramTest, NoFurtherCrashRestartAfterThreeWithinAnHour)
{
    const QString History = JoinPath(BootFolder(), CrashRestartHistoryName);
    WriteFileBytes(History, RestartsAgo({50, 30, 10}));
    FExtra.insert(QStringLiteral("TARVEX_TEST_FAULT"), QStringLiteral("segv"));
    const TRun Crashed = this->Run();
    ASSERT_TRUE(Crashed.Finished);
    EXPECT_TRUE(Crashed.Errors.contains(QStringLiteral("SIGSEGV")));
    // The crash itself says why it starts nothing, and leaves the mark for the next start.
    EXPECT_TRUE(AllLogs().contains(
        QStringLiteral("ExceptionHandler     : Not started again: 3 restarts after a crash within the last 60 minutes")))
        << AllLogs().right(3000).toStdString();
    EXPECT_TRUE(ReadFileBytes(History).endsWith(QByteArray(CrashRestartRefusedMark) + "\r\n"));

    FExtra.remove(QStringLiteral("TARVEX_TEST_FAULT"));
    for (const QString& Name : SessionLogs())
        QFile::remove(JoinPath(InArea(QStringLiteral("Log Files")), Name));
    const TRun Next = this->Run();
    ASSERT_EQ(Next.ExitCode, 0) << Next.Errors.toStdString();
    EXPECT_TRUE(Next.Errors.contains(QStringLiteral("Dialog: Warning: ") + RefusedCrashRestartText)) << Next.Errors.toStdString();
    const QString Logs = AllLogs();
    EXPECT_TRUE(Logs.contains(QStringLiteral("Was restarted: False")));
    EXPECT_TRUE(Logs.contains(QStringLiteral("The previous session was not restarted after its crash")));
    // Told once; the restarts themselves still count.
    EXPECT_EQ(ReadFileBytes(History).count('\n'), 3);
    EXPECT_FALSE(ReadFileBytes(History).contains(CrashRestartRefusedMark));
    EXPECT_FALSE(this->Run().Errors.contains(RefusedCrashRestartText));
}

TEST_F(ProgramTest, RestartsOlderThanAnHourOrADamagedHistoryLeaveRoomForARestart)
{
    const QString History = JoinPath(BootFolder(), CrashRestartHistoryName);
    struct TCase {
        const char* Name;
        QByteArray Text;
        const char* Counted;
        qsizetype Kept;
    };
    const TCase Cases[] = {
        {"one of three over an hour old", RestartsAgo({61, 30, 10}), "3 of 3, a further crash will not start", 3},
        {"damaged", "2018-06-02 at lunch time\r\n" + RestartsAgo({5, 4, 3}), "1 of 3", 1},
    };
    for (const TCase& Case : Cases) {
        for (const QString& Name : SessionLogs())
            QFile::remove(JoinPath(InArea(QStringLiteral("Log Files")), Name));
        WriteFileBytes(History, Case.Text);
        FExtra.insert(QStringLiteral("TARVEX_TEST_FAULT"), QStringLiteral("segv"));
        const TRun Crashed = this->Run();
        ASSERT_TRUE(Crashed.Finished) << Case.Name;
        ASSERT_TRUE(WaitForLaterProgram(QStringLiteral("Was restarted: True"))) << Case.Name << AllLogs().right(3000).toStdString();
        ASSERT_TRUE(WaitForLaterProgram(QStringLiteral("=== System closing down, called by QuitProg"))) << Case.Name;
        const QString Logs = AllLogs();
        EXPECT_FALSE(Logs.contains(QStringLiteral("Not started again"))) << Case.Name;
        EXPECT_TRUE(Logs.contains(QStringLiteral("Restarts after a crash within the last 60 minutes: ") + QLatin1String(Case.Counted)))
            << Case.Name;
        // The restart added its own start; what had gone out of date or could not be read is gone.
        const QByteArray Text = ReadFileBytes(History);
        EXPECT_EQ(Text.count('\n'), Case.Kept) << Case.Name << Text.toStdString();
        const QDateTime Last = QDateTime::fromString(QString::fromLatin1(Text.trimmed().split('\n').last().trimmed()),
                                                     Qt::ISODateWithMs);
        EXPECT_LE(qAbs(Last.secsTo(NowDateTime())), 120) << Case.Name << Text.toStdString();
    }
}

TEST_F(ProgramTest, CrashStateOfEachKindIsTakenUpAfterACrashRestart)
{
    ASSERT_EQ(Run().ExitCode, 0);  // the data area is made, the first runs are over
    const QString StateFile = JoinPath(BootFolder(), QStringLiteral("CrashState") + ExeVersion);
    struct TCase {
        QByteArray File;
        QStringList Expected;
        QStringList Absent;
    };
    const TCase Cases[] = {
        {"E\r\n", {"Crash state: \"E\"", "Resuming the meeting"}, {"OverallRaceNumber=7", "StartPracticeSession", "CheckStartRace"}},
        {"P\r\n", {"Crash state: \"P\"", "StartPracticeSession : open"}, {"Resuming the meeting", "CheckStartRace"}},
        // No meeting is there to load: the start of race 7 is refused.
        {"ER\r\n36000123\r\n736856\r\n7\r\n\r\n",
         {"Crash state: \"ER\"", "Resuming the meeting", "OverallRaceNumber=7",
          "Resuming the race started at 36000123,736856", "Enter proc           : CheckStartRace"},
         {"StartPracticeSession", "Start time: "}},
        {"garbage\r\n", {"Crash state: \"\" (the file was damaged"}, {"Resuming the meeting"}},
    };
    FExtra.insert(QString::fromLatin1(CrashRestartVariable), QStringLiteral("1"));
    for (const TCase& Case : Cases) {
        for (const QString& Name : SessionLogs())
            QFile::remove(JoinPath(InArea(QStringLiteral("Log Files")), Name));
        WriteFileBytes(StateFile, Case.File);
        const TRun Run = this->Run();
        ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
        const QString Logs = AllLogs();
        EXPECT_TRUE(Logs.contains(QStringLiteral("Was restarted: True")));
        for (const QString& Line : Case.Expected)
            EXPECT_TRUE(Logs.contains(Line)) << Case.File.toStdString() << ": " << Line.toStdString();
        for (const QString& Line : Case.Absent)
            EXPECT_FALSE(Logs.contains(Line)) << Case.File.toStdString() << ": " << Line.toStdString();
        EXPECT_FALSE(Logs.contains(QStringLiteral("Enter proc           : FirstRunActions")));
        // Read once: the boot wrote the new session's own state (no meeting) in its place.
        EXPECT_EQ(ReadFileBytes(StateFile), QByteArray("\r\n"));
    }

    // A race taken up is the race that was running, not the automatic start's first race: the
    // automatic start is left out while the race left running is resumed.
    WriteAutoStart(1);
    for (const QString& Name : SessionLogs())
        QFile::remove(JoinPath(InArea(QStringLiteral("Log Files")), Name));
    WriteFileBytes(StateFile, "ER\r\n36000123\r\n736856\r\n7\r\n\r\n");
    {
        const TRun Resumed = Run();
        ASSERT_EQ(Resumed.ExitCode, 0) << Resumed.Errors.toStdString();
        const QString Logs = AllLogs();
        EXPECT_TRUE(Logs.contains(QStringLiteral("Resuming the race started at 36000123,736856")));
        EXPECT_FALSE(Logs.contains(QStringLiteral("Automatic start: "))) << "the automatic start ran before the resume";
    }
    WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini")), "[Sounds]\r\nDoNotUseSpeech=1\r\n");

    // Without the restart mark the file is left for a restart to come.
    FExtra.remove(QString::fromLatin1(CrashRestartVariable));
    for (const QString& Name : SessionLogs())
        QFile::remove(JoinPath(InArea(QStringLiteral("Log Files")), Name));
    WriteFileBytes(StateFile, "E\r\n");
    ASSERT_EQ(Run().ExitCode, 0);
    EXPECT_FALSE(AllLogs().contains(QStringLiteral("Crash state:")));
}

// A crash state far larger than any run writes, or /dev/zero in its place, is refused before it
// is read, at a crash restart and at a plain start alike: the program starts as after no crash
// state at all, and its log tells what was refused. Lines refused inside a state that reads are
// told too (the file is read before the log opens).
TEST_F(ProgramTest, ACrashStateNoRunCouldWriteIsRefusedAndTheProgramStarts)
{
    ASSERT_EQ(Run().ExitCode, 0);
    const QString StateFile = JoinPath(BootFolder(), QStringLiteral("CrashState") + ExeVersion);
    struct TCase {
        const char* Name;
        bool Restart;
        std::function<void()> Make;
        QStringList Expected;
        QStringList Absent;
    };
    const TCase Cases[] = {
        {"a gigabyte at a restart", true,
         [&StateFile] {
             WriteFileBytes(StateFile, "ER\r\n36000123\r\n736856\r\n7\r\n\r\n");
             QFile File(StateFile);
             ASSERT_TRUE(File.resize(qint64(1) << 30));
         },
         {"Crash state: \"\" (the file was damaged", "ReadCrashState       : file refused: 1,073,741,824 bytes, more than the 1,048,576 a crash state can hold"},
         {"Resuming the"}},
        {"/dev/zero at a restart", true, [&StateFile] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), StateFile)); },
         {"Crash state: \"\" (the file was damaged", "ReadCrashState       : file refused: not a regular file but a character device"},
         {"Resuming the"}},
        {"/dev/zero at a plain start", false, [&StateFile] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), StateFile)); },
         {"ReadCrashState       : file refused: not a regular file but a character device"},
         {"Crash state left by a stopped program"}},
        {"refused lines at a restart", true,
         [&StateFile] {
             WriteFileBytes(StateFile, "ER\r\n36000123\r\n736856\r\n7\r\n\r\nRollingStart=2147483647\r\nRandomGrid=BUGGY,A,R,1,65536\r\n");
         },
         {"Crash state: \"ER\"", "ReadCrashState       : RollingStart= line refused: \"2147483647\", a day or more after the Start press",
          "ReadCrashState       : RandomGrid= line refused: a place past the last of any race: \"65536\"",
          "Resuming the race started at 36000123,736856"},
         {}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        for (const QString& Name : SessionLogs())
            QFile::remove(JoinPath(InArea(QStringLiteral("Log Files")), Name));
        QFile::remove(StateFile);
        Case.Make();
        if (Case.Restart)
            FExtra.insert(QString::fromLatin1(CrashRestartVariable), QStringLiteral("1"));
        else
            FExtra.remove(QString::fromLatin1(CrashRestartVariable));
        const TRun Run = this->Run();
        ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
        const QString Logs = AllLogs();
        for (const QString& Line : Case.Expected)
            EXPECT_TRUE(Logs.contains(Line)) << Line.toStdString();
        for (const QString& Line : Case.Absent)
            EXPECT_FALSE(Logs.contains(Line)) << Line.toStdString();
        // What stood in the state's place is gone once the program wrote its own state.
        EXPECT_FALSE(QFileInfo(StateFile).isSymLink());
        EXPECT_LT(QFileInfo(StateFile).size(), 1000);
    }
    FExtra.remove(QString::fromLatin1(CrashRestartVariable));
}

TEST_F(ProgramTest, ARaceLeftRunningByAStoppedProgramIsOfferedAtTheNextStart)
{
    ASSERT_EQ(Run().ExitCode, 0);
    const QString StateFile = JoinPath(BootFolder(), QStringLiteral("CrashState") + ExeVersion);
    struct TCase {
        const char* Name;
        QByteArray File;      // as the program killed mid-race left it
        const char* Answers;
        QStringList Expected;
        QStringList Absent;
    };
    const TCase Cases[] = {
        // Taken up at once: the start-up wizard does not come first.
        {"resumed", "ER\r\n36000123\r\n736856\r\n7\r\n\r\n", "Resume Race=Yes",
         {"Crash state left by a stopped program: \"ER\"", "Resuming the meeting", "OverallRaceNumber=7",
          "Resuming the race started at 36000123,736856", "Enter proc           : CheckStartRace"},
         {"not resumed", "Enter proc           : StartupWizard"}},
        // The question comes first, the wizard after it.
        {"declined", "ER\r\n36000123\r\n736856\r\n7\r\n\r\n", "Resume Race=No",
         {"Crash state left by a stopped program: \"ER\"", "The race left running is not resumed",
          "Enter proc           : StartupWizard"},
         {"Resuming the race", "CheckStartRace"}},
        {"no race", "E\r\n", "Resume Race=Yes", {}, {"Crash state left", "Resuming the"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        for (const QString& Name : SessionLogs())
            QFile::remove(JoinPath(InArea(QStringLiteral("Log Files")), Name));
        WriteFileBytes(StateFile, Case.File);
        FExtra.insert(QStringLiteral("TARVEX_ANSWERS"), QLatin1String(Case.Answers));
        const TRun Run = this->Run();
        ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
        const QString Logs = AllLogs();
        EXPECT_TRUE(Logs.contains(QStringLiteral("Was restarted: False")));
        for (const QString& Line : Case.Expected)
            EXPECT_TRUE(Logs.contains(Line)) << Line.toStdString();
        for (const QString& Line : Case.Absent)
            EXPECT_FALSE(Logs.contains(Line)) << Line.toStdString();
        // In the order the lines were expected.
        qsizetype Previous = -1;
        for (const QString& Line : Case.Expected) {
            const qsizetype At = Logs.indexOf(Line);
            EXPECT_GT(At, Previous) << Line.toStdString();
            Previous = std::max(Previous, At);
        }
    }
}

TEST_F(ProgramTest, QuitProgVariantsLeaveTheirMarksInTheLog)
{
    ASSERT_EQ(Run().ExitCode, 0);
    struct TCase {
        const char* Letters;
        const char* Answers;
        QStringList Expected;
        QStringList Absent;
    };
    const TCase Cases[] = {
        {" ", "Tarvex Exit=Yes", {"QuitProg, , False", "normal close", "deleting TarvexNotClosed"}, {"not exiting..."}},
        {" ", "", {"QuitProg, , False", "Do you really want to exit?", "not exiting...", "QuitProg,W, False", "deleting TarvexNotClosed"}, {"normal close"}},
        {"W", "", {"QuitProg,W, False", "deleting TarvexNotClosed"}, {"normal close", "Do you really want to exit?"}},
    };
    for (const TCase& Case : Cases) {
        for (const QString& Name : SessionLogs())
            QFile::remove(JoinPath(InArea(QStringLiteral("Log Files")), Name));
        FExtra.insert(QStringLiteral("TARVEX_QUIT_AFTER_BOOT"), QLatin1String(Case.Letters));
        FExtra.insert(QStringLiteral("TARVEX_ANSWERS"), QLatin1String(Case.Answers));
        const TRun Run = this->Run();
        ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
        const QString Logs = AllLogs();
        for (const QString& Line : Case.Expected)
            EXPECT_TRUE(Logs.contains(Line)) << Case.Letters << Case.Answers << ": " << Line.toStdString();
        for (const QString& Line : Case.Absent)
            EXPECT_FALSE(Logs.contains(Line)) << Case.Letters << Case.Answers << ": " << Line.toStdString();
        EXPECT_TRUE(Logs.contains(QStringLiteral("=== System closing down, called by QuitProg")));
        EXPECT_FALSE(QFile::exists(InArea(QStringLiteral("TarvexNotClosed"))));
        EXPECT_EQ(SessionLogs().size(), 1);
    }
}

TEST_F(ProgramTest, RestartStartsTheProgramAgainWhichWaitsForTheOldOne)
{
    FExtra.insert(QStringLiteral("TARVEX_QUIT_AFTER_BOOT"), QStringLiteral("R"));
    const TRun Run = this->Run();
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    ASSERT_TRUE(WaitForLaterProgram(QStringLiteral("Restarted by the program: UserRestarted")))
        << AllLogs().right(2000).toStdString();
    ASSERT_TRUE(WaitForLaterProgram(QStringLiteral("QuitProg,W, False")));
    const QStringList Logs = LogTexts();
    ASSERT_EQ(Logs.size(), 2);
    for (const QString& Log : Logs)
        EXPECT_TRUE(Log.contains(QStringLiteral("=== System closing down, called by QuitProg")));
    EXPECT_FALSE(QFile::exists(InArea(QStringLiteral("TarvexNotClosed"))));
}

TEST_F(ProgramTest, BootMenuOnQuestionMarkAndAfterAnUnfinishedBoot)
{
    const TRun Asked = Run({QStringLiteral("?")});
    ASSERT_EQ(Asked.ExitCode, 0) << Asked.Errors.toStdString();
    QString BootLog = QString::fromUtf8(ReadFileBytes(JoinPath(BootFolder(), QStringLiteral("Boot.log"))));
    for (const char* Line : {"Running boot menu...", "Options: 0,0,0,0,0,0,0", "Data Area Drive: ", "saving INI"})
        EXPECT_TRUE(BootLog.contains(QLatin1String(Line))) << Line;
    EXPECT_FALSE(BootLog.contains(QStringLiteral("did not appear to have loaded completely")));
    const QString Ini = QString::fromUtf8(ReadFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini"))));
    EXPECT_TRUE(Ini.contains(QStringLiteral("DataArea=") + JoinPath(Home(), QStringLiteral("Tarvex")))) << Ini.toStdString();
    EXPECT_TRUE(Ini.contains(QStringLiteral("DoNotUseSpeech=1")));

    ASSERT_EQ(Run().ExitCode, 0);
    BootLog = QString::fromUtf8(ReadFileBytes(JoinPath(BootFolder(), QStringLiteral("Boot.log"))));
    EXPECT_FALSE(BootLog.contains(QStringLiteral("Running boot menu...")));

    WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("TarvexBootFailed")), "Tarvex dummy file\r\ncontains no data\r\n");
    ASSERT_EQ(Run().ExitCode, 0);
    BootLog = QString::fromUtf8(ReadFileBytes(JoinPath(BootFolder(), QStringLiteral("Boot.log"))));
    EXPECT_TRUE(BootLog.contains(QStringLiteral("...did not appear to have loaded completely at the previous attempt")));
    EXPECT_FALSE(QFile::exists(JoinPath(BootFolder(), QStringLiteral("TarvexBootFailed"))));
}

TEST_F(ProgramTest, FirstRunsOfANewBuildAndALateCrashReport)
{
    const TRun First = Run();
    ASSERT_EQ(First.ExitCode, 0);
    EXPECT_TRUE(First.Errors.contains(QStringLiteral("First run on this build of Tarvex")));
    EXPECT_TRUE(First.Errors.contains(QStringLiteral("Setup a test meeting to start trying Tarvex?")));
    EXPECT_TRUE(First.Errors.contains(QStringLiteral("First run page: Cancel")));

    const TRun Second = Run();
    EXPECT_FALSE(Second.Errors.contains(QStringLiteral("First run on this build of Tarvex")));
    EXPECT_FALSE(Second.Errors.contains(QStringLiteral("Setup a test meeting")));

    // A new build of the release: welcome again, no test meeting.
    MarkAsAnEarlierBuild();
    const QString LateCrash = InArea(QStringLiteral("Log Files/bugreport.txt"));
    WriteFileBytes(LateCrash, "exception message : after the log had closed\r\n");
    const TRun NewBuild = Run();
    EXPECT_TRUE(NewBuild.Errors.contains(QStringLiteral("First run on this build of Tarvex")));
    EXPECT_FALSE(NewBuild.Errors.contains(QStringLiteral("Setup a test meeting")));
    EXPECT_TRUE(NewBuild.Errors.contains(QStringLiteral("contained a report from a program crash that occurred after logging had closed")));
    EXPECT_FALSE(QFile::exists(LateCrash));
    EXPECT_TRUE(AllLogs().contains(QStringLiteral("exception message : after the log had closed\r\n")));
    EXPECT_TRUE(AllLogs().contains(QStringLiteral("=== Closing for Late Crash")));
}

// Yes to the first run's question makes the test meeting and opens it on the setup screen; the
// start-up wizard then stays away. No leaves the meeting folder alone and the wizard comes.
TEST_F(ProgramTest, TheFirstRunsTestMeetingIsMadeLoadedAndShown)
{
    struct TCase {
        const char* Answer;
        bool Made;
    };
    for (const TCase& Case : {TCase{"Yes", true}, TCase{"No", false}}) {
        QDir(Home()).removeRecursively();
        QDir().mkpath(BootFolder());
        WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini")), "[Sounds]\r\nDoNotUseSpeech=1\r\n");
        FExtra.insert(QStringLiteral("TARVEX_ANSWERS"), QStringLiteral("Setup Test Meeting=") + QLatin1String(Case.Answer));
        const TRun First = Run();
        ASSERT_EQ(First.ExitCode, 0) << Case.Answer << First.Errors.toStdString();
        EXPECT_TRUE(First.Errors.contains(QStringLiteral("Dialog: Setup Test Meeting: Setup a test meeting to start trying Tarvex?")));
        EXPECT_EQ(First.Errors.contains(QStringLiteral("A small test meeting has been set up for you.")), Case.Made) << Case.Answer;
        const QString Logs = AllLogs();
        EXPECT_EQ(Logs.contains(QStringLiteral("ShowMeetingsScreen")), Case.Made) << Case.Answer;
        EXPECT_EQ(Logs.contains(QStringLiteral("Enter proc           : StartupWizard")), !Case.Made) << Case.Answer;
        const QString MeetingIni = QString::fromUtf8(ReadFileBytes(InArea(QStringLiteral("Meeting.ini"))));
        EXPECT_EQ(MeetingIni.contains(QStringLiteral("My Test Meeting")), Case.Made) << MeetingIni.toStdString();
    }
}

// A new build with the manual installed shows its upgrade notes; a resource leak report the last
// session left goes into a log of its own, which the user is told of.
TEST_F(ProgramTest, ANewBuildShowsTheUpgradeNotesAndTheLastSessionsLeakIsReported)
{
    // The help folder lies beside the program file: a copy of the program gets one of its own.
    const QString Copy = JoinPath(Home(), QStringLiteral("program/tarvex"));
    QDir().mkpath(QFileInfo(Copy).path());
    ASSERT_TRUE(QFile::copy(FProgram, Copy));
    ASSERT_TRUE(QFile::setPermissions(Copy, QFile::permissions(FProgram)));
    FProgram = Copy;
    ASSERT_EQ(Run().ExitCode, 0);
    const QString Help = JoinPath(Home(), QStringLiteral("program/Help Files"));
    QDir().mkpath(Help);
    WriteFileBytes(JoinPath(Help, QStringLiteral("Manual.html")), "<html><body><a name=\"1\">Manual</a></body></html>");
    WriteFileBytes(JoinPath(Help, QStringLiteral("UpgradeNotes.html")), "<html><body>What is new</body></html>");
    MarkAsAnEarlierBuild();
    const QString Leak = InArea(QStringLiteral("Temporary Files/Resource Leak.txt"));
    WriteFileBytes(Leak, "3 handles not freed\r\n");

    const TRun NewBuild = Run();
    ASSERT_EQ(NewBuild.ExitCode, 0) << NewBuild.Errors.toStdString();
    EXPECT_TRUE(NewBuild.Errors.contains(QStringLiteral("Window: Tarvex Upgrade Notes: Closed"))) << NewBuild.Errors.toStdString();
    EXPECT_TRUE(NewBuild.Errors.contains(QStringLiteral("The previous session of Tarvex contained a resource leak.")));
    EXPECT_FALSE(QFile::exists(Leak));
    EXPECT_TRUE(AllLogs().contains(QStringLiteral("3 handles not freed\r\n")));
    EXPECT_TRUE(AllLogs().contains(QStringLiteral("=== Closing for Leak Report")));
}

// The boot ini's access code starts the program in the developer mode; any other text does not.
TEST_F(ProgramTest, TheBootIniCodeStartsTheDeveloperMode)
{
    for (const bool Right : {true, false}) {
        QFile::remove(JoinPath(BootFolder(), QStringLiteral("Boot.log")));
        WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini")),
                       "[Development]\r\nStartInWizard=" + (Right ? WizardBootCode : QStringLiteral("654321")).toUtf8()
                           + "\r\n[Sounds]\r\nDoNotUseSpeech=1\r\n");
        const TRun Run = this->Run();
        ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
        const QByteArray BootLog = ReadFileBytes(JoinPath(BootFolder(), QStringLiteral("Boot.log")));
        EXPECT_EQ(BootLog.contains("Starting in the developer mode"), Right) << Right;
    }
}

TEST_F(ProgramTest, TheFirstRunVocabularyChosenIsSavedWithTheSet)
{
    const QString Picture = JoinPath(Home(), QStringLiteral("first-run-page.png"));
    FExtra.insert(QStringLiteral("TARVEX_FIRST_RUN_VOCABULARY"), QStringLiteral("English"));
    FExtra.insert(QStringLiteral("TARVEX_GRAB_FIRST_RUN_PAGE"), Picture);
    const TRun First = Run();
    ASSERT_EQ(First.ExitCode, 0) << First.Errors.toStdString();
    EXPECT_TRUE(First.Errors.contains(QStringLiteral("First run page: OK")));
    EXPECT_TRUE(QFile::exists(Picture));
    // The English words replace the American defaults in the saved set.
    bool Saved = false;
    for (QDirIterator Files(DataArea(), QDir::Files, QDirIterator::Subdirectories); Files.hasNext();) {
        const QString Name = Files.next();
        if (Name.contains(QStringLiteral("Pref"), Qt::CaseInsensitive) &&
            ReadFileBytes(Name).contains("Driver Point Score"))
            Saved = true;
    }
    EXPECT_TRUE(Saved);
}

TEST_F(ProgramTest, TheFirstRunViewPageSavesTheSetOnlyWhenAccepted)
{
    const QString Picture = JoinPath(Home(), QStringLiteral("first-run-view.png"));
    FExtra.insert(QStringLiteral("TARVEX_GRAB_FIRST_RUN_VIEW"), Picture);
    const TRun Cancelled = Run();
    ASSERT_EQ(Cancelled.ExitCode, 0) << Cancelled.Errors.toStdString();
    EXPECT_TRUE(Cancelled.Errors.contains(QStringLiteral("First run View page: Cancel")));
    EXPECT_TRUE(QFile::exists(Picture));
    // The preference sets written so far, with how many of their values are switched on.
    const auto SwitchedOn = [this] {
        QHash<QString, qsizetype> Sets;
        for (QDirIterator Files(DataArea(), QDir::Files, QDirIterator::Subdirectories); Files.hasNext();) {
            const QString Name = Files.next();
            if (Name.contains(QStringLiteral("Pref"), Qt::CaseInsensitive) && !Name.endsWith(QStringLiteral(".idx")))
                Sets.insert(Name, ReadFileBytes(Name).count("TRUE"));
        }
        return Sets;
    };
    const QHash<QString, qsizetype> Before = SwitchedOn();

    // A new build of the release shows the page again; this time "Typical" is accepted.
    MarkAsAnEarlierBuild();
    FExtra.insert(QStringLiteral("TARVEX_FIRST_RUN_VIEW"), QStringLiteral("Typical"));
    const TRun Accepted = Run();
    ASSERT_EQ(Accepted.ExitCode, 0) << Accepted.Errors.toStdString();
    EXPECT_TRUE(Accepted.Errors.contains(QStringLiteral("First run View page: OK")));
    // "Typical" switches seven features on that a fresh set has off.
    const QHash<QString, qsizetype> After = SwitchedOn();
    bool MoreOn = false;
    for (auto Set = After.cbegin(); Set != After.cend(); ++Set)
        MoreOn = MoreOn || (Before.contains(Set.key()) && Set.value() > Before.value(Set.key()));
    QStringList Seen;
    for (auto Set = After.cbegin(); Set != After.cend(); ++Set)
        Seen << Set.key() + QLatin1Char(' ') + QString::number(Before.value(Set.key(), -1)) + QLatin1Char('>') +
                    QString::number(Set.value());
    EXPECT_TRUE(MoreOn) << Seen.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ProgramTest, ARelativeDataAreaLiesInTheHomeWhereverTheProgramIsStarted)
{
    // Started from a launcher whose folder is not the home.
    FStartFolder = JoinPath(Home(), QStringLiteral("launcher"));
    QDir().mkpath(FStartFolder);
    const QString Expected = JoinPath(Home(), QStringLiteral("RaceData/") + ExeVersion);
    for (const char* Setting : {"~/RaceData", "RaceData"}) {
        QDir(JoinPath(Home(), QStringLiteral("RaceData"))).removeRecursively();
        WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini")),
                       QByteArray("[Directories]\r\nDataArea=") + Setting + "\r\n[Sounds]\r\nDoNotUseSpeech=1\r\n");
        const TRun Run = this->Run();
        ASSERT_EQ(Run.ExitCode, 0) << Setting << Run.Errors.toStdString();
        EXPECT_TRUE(QFile::exists(JoinPath(Expected, QStringLiteral("Settings.ini")))) << Setting;
        EXPECT_EQ(QDir(FStartFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList()) << Setting;
    }
}

// The crash state's lines other than the random grid drawn for the meeting's next race, which a
// session that shows a random grid keeps after them; at most one such line.
QByteArray CrashStateWithoutItsGrid(const QByteArray& State)
{
    QList<QByteArray> Lines = State.split('\n');
    const qsizetype Grids = std::count_if(Lines.cbegin(), Lines.cend(), [](const QByteArray& Line) {
        return Line.startsWith("RandomGrid=");
    });
    EXPECT_LE(Grids, 1) << State.toStdString();
    Lines.removeIf([](const QByteArray& Line) { return Line.startsWith("RandomGrid="); });
    return Lines.join('\n');
}

TEST_F(ProgramTest, TheAutomaticStartOptionOfTheBootIniRunsAtTheEndOfTheBoot)
{
    // A meeting waits in the meeting folder that Meeting.ini names.
    ASSERT_TRUE(PlaceClubDayMeeting());
    const QString StateFile = JoinPath(BootFolder(), QStringLiteral("CrashState") + ExeVersion);
    struct TCase {
        const char* Option;
        QByteArray State;  // the crash-restart state the session leaves: "E" while a meeting is loaded
    };
    const TCase Cases[] = {{"0", "\r\n"}, {"2", "E\r\n"}};
    for (const TCase& Case : Cases) {
        WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini")),
                       QByteArray("[Development]\r\nAutoStartupOption=") + Case.Option
                           + "\r\n[Sounds]\r\nDoNotUseSpeech=1\r\n");
        const TRun Run = this->Run();
        ASSERT_EQ(Run.ExitCode, 0) << Case.Option << Run.Errors.toStdString();
        EXPECT_EQ(CrashStateWithoutItsGrid(ReadFileBytes(StateFile)), Case.State) << Case.Option;
    }
}

// The automatic start "Load meeting, run 1st race" after a restart, the first race run already:
// the race number is set to 1 and, before the Start Race command, the operator is asked, as the
// choice of a run race in "Set Next Race to Run" does, whether its stored result is set aside. No
// starts nothing; Yes sets the file aside and runs the race. (The start went ahead unasked and
// the race was stored a second time under the next number: "ERROR! Duplicates found".)
TEST_F(ProgramTest, TheAutomaticFirstRaceAlreadyRunIsAskedAboutBeforeItStarts)
{
    ASSERT_EQ(Run().ExitCode, 0);  // the data area is made, the first runs are over
    ASSERT_TRUE(PlaceClubDayMeeting());
    const QString Meeting = InArea(QStringLiteral("Meeting Results/Club Day"));
    const QString Stored = JoinPath(Meeting, QStringLiteral("Race Result01.dat"));
    // The meeting's first race (Touring, group A, round 1), stored when it was run.
    QByteArray Race = ReadFileBytes(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"));
    ASSERT_TRUE(Race.contains("\r\nBuggy,A,2,"));
    Race.replace("\r\nBuggy,A,2,", "\r\nTouring,A,1,");
    WriteAutoStart(1);
    const QString Question = QStringLiteral("This race/practice has already been run!");
    struct TCase {
        const char* Answer;
        bool Started;
    };
    for (const TCase Case : {TCase{"No", false}, TCase{"Yes", true}}) {
        SCOPED_TRACE(Case.Answer);
        for (const QString& Name : QDir(Meeting).entryList(QDir::Files))
            if (Name != QStringLiteral("Entries Data.dat"))
                QFile::remove(JoinPath(Meeting, Name));
        for (const QString& Name : SessionLogs())
            QFile::remove(JoinPath(InArea(QStringLiteral("Log Files")), Name));
        WriteFileBytes(Stored, Race);
        FExtra.insert(QStringLiteral("TARVEX_ANSWERS"), QStringLiteral("Deleting file=") + QLatin1String(Case.Answer));
        const TRun Run = this->Run();
        ASSERT_TRUE(Run.Finished);
        const QString Logs = AllLogs();
        EXPECT_TRUE(Logs.contains(QStringLiteral("OverallRaceNumber=1"))) << Logs.toStdString();
        EXPECT_TRUE(Run.Errors.contains(Question)) << Run.Errors.toStdString();
        EXPECT_EQ(Logs.contains(QStringLiteral("RunRaceInitLoad")), Case.Started) << Logs.toStdString();
        EXPECT_EQ(Logs.contains(QStringLiteral("next race already run: not started")), !Case.Started);
        EXPECT_FALSE(Run.Errors.contains(QStringLiteral("Duplicates found"))) << Run.Errors.toStdString();
        // Refused, the stored race stays where it was; run again, it was set aside first. No
        // second file of the race either way.
        EXPECT_EQ(QFile::exists(Stored), !Case.Started);
        EXPECT_FALSE(QFile::exists(JoinPath(Meeting, QStringLiteral("Race Result02.dat"))));
        const QStringList Aside = QDir(Meeting).entryList({QStringLiteral("Race Result01*")}, QDir::Files);
        EXPECT_EQ(Aside.size(), 1) << Aside.join(QLatin1Char(' ')).toStdString();
    }
}

// A meeting whose next race has a random grid, loaded by the automatic start: the grid drawn is
// kept with the crash state, and a restart after a crash (which loads the meeting by the automatic
// start and again as it takes the session up) shows that grid again rather than draw another.
TEST_F(ProgramTest, ARandomGridDrawnBeforeACrashIsTheGridAfterTheRestart)
{
    ASSERT_TRUE(PlaceClubDayMeeting());
    const QString StateFile = JoinPath(BootFolder(), QStringLiteral("CrashState") + ExeVersion);
    WriteAutoStart(2);
    const TRun First = Run();
    ASSERT_EQ(First.ExitCode, 0) << First.Errors.toStdString();
    const QByteArray Drawn = ReadFileBytes(StateFile);
    ASSERT_TRUE(Drawn.startsWith("E\r\nRandomGrid=")) << Drawn.toStdString();
    for (const QString& Name : SessionLogs())
        QFile::remove(JoinPath(InArea(QStringLiteral("Log Files")), Name));

    // The session went down with that state; the program restarts itself.
    WriteFileBytes(StateFile, Drawn);
    FExtra.insert(QString::fromLatin1(CrashRestartVariable), QStringLiteral("1"));
    const TRun Again = Run();
    ASSERT_EQ(Again.ExitCode, 0) << Again.Errors.toStdString();
    EXPECT_EQ(ReadFileBytes(StateFile), Drawn);
    const QString Logs = AllLogs();
    EXPECT_TRUE(Logs.contains(QStringLiteral("random, already done")));
}

// The automatic start that creates the web files asks which classes in a window of its own: an
// unattended run cancels it and ends, as it does with every window it opens.
TEST_F(ProgramTest, AnUnattendedRunCancelsTheWindowsItOpens)
{
    ASSERT_EQ(Run().ExitCode, 0);  // the data area is made, the first runs are over
    ASSERT_TRUE(PlaceClubDayMeeting());
    WriteAutoStart(10);
    const TRun Run = this->Run();
    ASSERT_TRUE(Run.Finished);
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    EXPECT_TRUE(Run.Errors.contains(QStringLiteral("Window: Create Web Files: Cancel"))) << Run.Errors.toStdString();
}

TEST_F(ProgramTest, ARaceInterruptedByACrashGoesOnFromItsStoredStart)
{
    ASSERT_EQ(Run().ExitCode, 0);  // the data area is made, the first runs are over
    ASSERT_TRUE(PlaceClubDayMeeting());
    for (const QString& Name : SessionLogs())
        QFile::remove(JoinPath(InArea(QStringLiteral("Log Files")), Name));
    // The crashed session was running race 1, started on 3 June 2018 at 14:05.
    const QString StateFile = JoinPath(BootFolder(), QStringLiteral("CrashState") + ExeVersion);
    const QByteArray State = "ER\r\n50700000\r\n736848\r\n1\r\n\r\n";
    WriteFileBytes(StateFile, State);
    FExtra.insert(QString::fromLatin1(CrashRestartVariable), QStringLiteral("1"));

    const TRun Run = this->Run();
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    const QString Logs = AllLogs();
    for (const char* Line : {"Crash state: \"ER\"", "OverallRaceNumber=1", "Enter proc           : CheckStartRace",
                             "Enter proc           : RunRaceStart2", "Start time: 2018-06-03 14:05:00.000"})
        EXPECT_TRUE(Logs.contains(QLatin1String(Line))) << Line;
    EXPECT_LT(Logs.indexOf(QStringLiteral("OverallRaceNumber=1")), Logs.indexOf(QStringLiteral("Start time: ")));
    EXPECT_FALSE(Run.Errors.contains(QStringLiteral("Unable to start the next race"))) << Run.Errors.toStdString();
    // The race goes on as it was: the session's state tells the same start again.
    EXPECT_EQ(CrashStateWithoutItsGrid(ReadFileBytes(StateFile)), State);
}

// Waits up to a minute for Done while Program runs; false when it does not come or the program
// ends first.
bool KilledRaceWaitFor(QProcess& Program, const std::function<bool()>& Done)
{
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < StartTimeoutMs && Program.state() != QProcess::NotRunning) {
        if (Done())
            return true;
        Program.waitForFinished(100);
    }
    return Done();
}

// The crash state File holds, read from a copy: reading takes the file away.
TCrashState KilledRaceState(const QString& File)
{
    const QString Copy = File + QStringLiteral(".test");
    QFile::remove(Copy);
    return QFile::copy(File, Copy) ? ReadCrashState(Copy) : TCrashState();
}

// The race time of each crossing of each driver in a race file, by name;
// empty when the file does not read.
std::map<std::string, std::vector<int64_t>> KilledRaceTimes(const QString& FileName)
{
    std::map<std::string, std::vector<int64_t>> Times;
    std::unique_ptr<TResizeRunRace> Race;
    if (!QFile::exists(FileName) || !LoadRaceResult(Race, FileName, false, false))
        return Times;
    const TResizeRunRaceDriver& D = *Race->Drivers[0];
    for (int Car = 1; Car <= D.Name.GetLength(); ++Car) {
        const QString Name = D.Name.GetValue(Car).trimmed();
        if (Name.isEmpty())
            continue;
        std::vector<int64_t>& Laps = Times[Name.toStdString()];
        for (int Lap = 0; Lap <= 1000 && D.RaceTimes.GetValue(Car, Lap) >= 0; ++Lap)
            if (D.RaceTimes.GetValue(Car, Lap) > 0)
                Laps.push_back(D.RaceTimes.GetValue(Car, Lap));
    }
    return Times;
}

// A race timed by a network decoder on 127.0.0.1, the program killed with SIGKILL mid-race and
// started again: the race is taken up with every lap, the passings sent while it was down are
// asked for, and each passing counts once at its own time.
TEST_F(ProgramTest, ARaceKilledMidwayIsResumedAtTheNextStartWithEveryLapOnce)
{
    const QString Fixtures = SharedFixturesFolder();
    if (Fixtures.isEmpty())
        GTEST_SKIP() << "no shared fixtures";
    const std::vector<TCapturedPassing> Captured = ReadCapturedPassings(QDir(Fixtures).filePath(QStringLiteral("decoder-p3/amb.out")));
    if (Captured.size() < 40)
        GTEST_SKIP() << "capture missing";
    ASSERT_EQ(Run().ExitCode, 0);  // the data area is made, the first runs are over
    ASSERT_TRUE(PlaceClubDayMeeting());
    // Alan Smith carries 1234567; Beth Jones and Carl Brown are given transponders of their own.
    const QString Entries = InArea(QStringLiteral("Meeting Results/Club Day/Entries Data.dat"));
    QByteArray Meeting = ReadFileBytes(Entries);
    Meeting.replace("?,?,?,0,,0,0,FALSE,FALSE,FALSE", "?,?,?,2345678,,0,0,FALSE,FALSE,FALSE");
    Meeting.replace("?,?,?,0,,0,0,TRUE,FALSE,FALSE", "?,?,?,3456789,,0,0,TRUE,FALSE,FALSE");
    WriteFileBytes(Entries, Meeting);
    const QMap<uint32_t, QString> DriverOf = {{1234567, QStringLiteral("Alan Smith")},
                                              {2345678, QStringLiteral("Beth Jones")},
                                              {3456789, QStringLiteral("Carl Brown")}};
    // The capture's transponders in the order they are first seen, as the meeting's.
    QMap<uint32_t, uint32_t> TransponderOf;
    for (const TCapturedPassing& Passing : Captured)
        if (!TransponderOf.contains(Passing.Transponder) && TransponderOf.size() < 3)
            TransponderOf.insert(Passing.Transponder, DriverOf.keys().at(TransponderOf.size()));
    // The settings time races by a network decoder; the meeting is loaded by the automatic
    // start, not the wizard.
    ASSERT_TRUE(SetPreferences({{"RaceInputMethod", "N"}, {"UseStartupWizard", "FALSE"}}));
    WriteAutoStart(1);

    constexpr int32_t DecoderNumber = 1301;
    TFakeNetworkDecoder Decoder(TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), DecoderNumber));
    const quint16 Port = ListenOnOnePort({&Decoder});
    ASSERT_NE(Port, 0);
    // The decoder's clock is the time of day, in microseconds.
    Decoder.FollowClock([] { return uint64_t(QDateTime::currentMSecsSinceEpoch()) * 1000; });
    FExtra.insert(QStringLiteral("TARVEX_DECODER_NETWORK"), QStringLiteral("127.0.0.1:%1").arg(Port));

    // The meeting's warnings are read; every question and window is written to standard error.
    const QString Answers = QStringLiteral("Warning=OK|Resume Race=");
    FExtra.insert(QStringLiteral("TARVEX_ANSWERS"), Answers + QStringLiteral("No"));
    QProcess Program;
    Start(Program, false);
    // The race has started once the crash state holds its start.
    const QString StateFile = JoinPath(BootFolder(), QStringLiteral("CrashState") + ExeVersion);
    TCrashState State;
    ASSERT_TRUE(KilledRaceWaitFor(Program, [&State, &StateFile] {
        State = KilledRaceState(StateFile);
        return State.Letters.contains(QLatin1Char('R')) && State.RaceStartTime.Date != 0
               && std::abs(TimeStampToDateTime(State.RaceStartTime).msecsTo(QDateTime::currentDateTime())) < 60000;
    })) << ReadFileBytes(Program.property("ErrorFile").toString()).toStdString();
    const int64_t StartMs = TimeStampToDateTime(State.RaceStartTime).toMSecsSinceEpoch();
    Decoder.Send(StatusFrame(DecoderNumber));
    // Each passing at its race time of the capture (from 2 s on), on the decoder's clock.
    const auto RaceMs = [&Captured](size_t i) { return 2000 + int64_t((Captured[i].Clock - Captured[0].Clock) / 1000); };
    const auto Frame = [&](size_t i) {
        return PassingFrame(DecoderNumber, TransponderOf.value(Captured[i].Transponder),
                            uint64_t(StartMs + RaceMs(i)) * 1000, Captured[i].Sequence);
    };
    constexpr size_t Fault = 24;  // passings taken before the kill
    constexpr size_t Down = 30;   // the decoder's passings up to here come while the program is down
    const auto NameOf = [&](size_t i) { return DriverOf.value(TransponderOf.value(Captured[i].Transponder)).toStdString(); };
    // Each driver's laps from the first Count passings; the program's zero on the decoder's clock
    // is the moment it read that clock, so the race's times may stand a little from the start
    // stamp (the link's delay, longer on a busy machine): Before for the passings up to the kill,
    // After for those after the restart.
    const auto Expected = [&](size_t Count, int64_t Before, int64_t After) {
        std::map<std::string, std::vector<int64_t>> Times;
        for (const QString& Name : DriverOf)
            Times[Name.toStdString()];
        for (size_t i = 0; i < Count; ++i)
            Times[NameOf(i)].push_back(RaceMs(i) + (i < Fault ? Before : After));
        return Times;
    };
    // How far passing i stands in Times from its time on the decoder's clock.
    const auto OffsetOf = [&](const std::map<std::string, std::vector<int64_t>>& Times, size_t i) -> int64_t {
        size_t Lap = 0;
        for (size_t j = 0; j < i; ++j)
            Lap += NameOf(j) == NameOf(i);
        const auto Laps = Times.find(NameOf(i));
        return Laps != Times.end() && Laps->second.size() > Lap ? Laps->second[Lap] - RaceMs(i) : 0;
    };
    // The first start takes the decoder's zero from a clock reading over the link, whose answer
    // a busy machine can handle late: the race's times stand that far from the start stamp. A
    // zero seconds off would be a wrong one.
    constexpr int64_t LinkDelayMs = 2000;
    // The decoder's first seconds pass as the race's do: the early-time check is over.
    ASSERT_TRUE(KilledRaceWaitFor(Program, [StartMs] { return QDateTime::currentMSecsSinceEpoch() > StartMs + 16000; }));

    // What the program reads back goes through this process's meeting state.
    CreateGlobalData();
    const std::shared_ptr<void> FreeData(nullptr, [](void*) { FreeGlobalData(); });
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    const QString Interim = InArea(QStringLiteral("Meeting Results/Club Day/Race Result01.int"));
    for (size_t i = 0; i < Fault; ++i) {
        Decoder.Keep(Captured[i].Sequence, Frame(i));
        Decoder.Send(Frame(i));
    }
    // Every lap is in the interim copy before the kill.
    int64_t Before = 0;
    KilledRaceWaitFor(Program, [&] {
        const auto Times = KilledRaceTimes(Interim);
        Before = OffsetOf(Times, 0);
        return Times == Expected(Fault, Before, 0);
    });
    ASSERT_EQ(KilledRaceTimes(Interim), Expected(Fault, Before, 0))
        << ReadFileBytes(Program.property("ErrorFile").toString()).toStdString();
    EXPECT_LE(std::abs(Before), LinkDelayMs);

    Program.kill();
    ASSERT_TRUE(Program.waitForFinished(StartTimeoutMs));
    EXPECT_EQ(Program.exitStatus(), QProcess::CrashExit);
    // The decoder goes on while the program is down.
    for (size_t i = Fault; i < Down; ++i)
        Decoder.Keep(Captured[i].Sequence, Frame(i));
    // The program stopped from outside left its race running.
    ASSERT_TRUE(KilledRaceState(StateFile).Letters.contains(QLatin1Char('R'))) << ReadFileBytes(StateFile).toStdString();
    WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini")), "[Sounds]\r\nDoNotUseSpeech=1\r\n");
    FExtra.insert(QStringLiteral("TARVEX_ANSWERS"), Answers + QStringLiteral("Yes"));
    QProcess Again;
    Start(Again, false);
    // The race is taken up and asks for what came after the last passing it holds.
    ASSERT_TRUE(KilledRaceWaitFor(Again, [&Decoder] { return !Decoder.ResendRequests().isEmpty(); }))
        << ReadFileBytes(Again.property("ErrorFile").toString()).toStdString();
    EXPECT_EQ(Decoder.ResendRequests().first().first, Captured[Fault - 1].Sequence + 1);
    // The laps before the kill stay as they were; the ones sent meanwhile come once each.
    int64_t After = 0;
    KilledRaceWaitFor(Again, [&] {
        const auto Times = KilledRaceTimes(Interim);
        After = OffsetOf(Times, Fault);
        return Times == Expected(Down, Before, After);
    });
    ASSERT_EQ(KilledRaceTimes(Interim), Expected(Down, Before, After))
        << ReadFileBytes(Again.property("ErrorFile").toString()).toStdString();
    // The race taken up keeps the zero it was timed on: every lap on the decoder's clock, the
    // same distance from the start stamp as before the kill, whatever the link's delay now.
    EXPECT_EQ(After, Before);
    // A passing sent again counts once; the next ones at their own times, to the millisecond of
    // the race's zero.
    Decoder.Send(Frame(Fault - 1));
    for (size_t i = Down; i < Down + 3; ++i)
        Decoder.Send(Frame(i));
    KilledRaceWaitFor(Again, [&] { return KilledRaceTimes(Interim) == Expected(Down + 3, Before, After); });
    EXPECT_EQ(KilledRaceTimes(Interim), Expected(Down + 3, Before, After));
    Again.kill();
    Again.waitForFinished(StartTimeoutMs);
}

// Waits until Ready holds for the windows of Display twice in a row, the same windows in the same
// places and order, so that the window manager and the program have finished placing and stacking
// them; false after a minute or once Program has ended.
bool WaitForWindows(const TManagedDisplay& Display, QProcess& Program,
                    const std::function<bool(const QList<TManagedWindow>&)>& Ready, QList<TManagedWindow>& Windows)
{
    QElapsedTimer Timer;
    Timer.start();
    std::optional<QList<TManagedWindow>> Previous;
    if (!Program.waitForStarted(StartTimeoutMs))
        return false;
    while (Timer.elapsed() < StartTimeoutMs && Program.state() == QProcess::Running) {
        Windows = Display.Windows();
        if (Ready(Windows) && Windows == Previous)
            return true;
        Previous.reset();
        if (Ready(Windows))
            Previous = Windows;
        Program.waitForFinished(200);
    }
    return false;
}

bool ProgramTest::WatchWindowsOnDisplay(const TManagedDisplay& Display,
                                        const std::function<bool(const QList<TManagedWindow>&)>& Ready,
                                        QList<TManagedWindow>& Windows, std::string& Errors)
{
    FExtra.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    FExtra.insert(QStringLiteral("DISPLAY"), Display.Name());
    QProcess Program;
    Start(Program, false);
    const bool Shown = WaitForWindows(Display, Program, Ready, Windows);
    Program.kill();
    Program.waitForFinished(StartTimeoutMs);
    Errors = ReadFileBytes(Program.property("ErrorFile").toString()).toStdString();
    return Shown;
}

void ProgramTest::StartOnDisplay(QProcess& Program, const TManagedDisplay& Display, const QString& Answers)
{
    FExtra.insert(QStringLiteral("TARVEX_ANSWERS"), Answers);
    FExtra.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    FExtra.insert(QStringLiteral("DISPLAY"), Display.Name());
    Start(Program, false);
}

bool IsProgramWindow(const TManagedWindow& Window)
{
    return Window.Class.compare(QStringLiteral("tarvex"), Qt::CaseInsensitive) == 0;
}

TEST_F(ProgramTest, UnderAWindowManagerEveryWindowIsTitledTarvex2018)
{
    TManagedDisplay Display;
    if (!Display.Usable())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo or xprop is not installed";
    // A first start: once the main window is up it welcomes the user and waits.
    QList<TManagedWindow> Windows;
    std::string Errors;
    ASSERT_TRUE(WatchWindowsOnDisplay(Display, [](const QList<TManagedWindow>& Found) {
        return std::any_of(Found.begin(), Found.end(), [](const TManagedWindow& Window) {
            return Window.Title.startsWith(MainFormCaption);
        });
    }, Windows, Errors)) << Errors;
    for (const TManagedWindow& Window : Windows) {
        if (!IsProgramWindow(Window))
            continue;
        if (Window.Title.startsWith(MainFormCaption))
            EXPECT_EQ(Window.Title, MainFormCaption + QStringLiteral(" \u2014 Tarvex 2018")) << Window.Title.toStdString();
        else
            EXPECT_TRUE(Window.Title.endsWith(QStringLiteral("Tarvex 2018"))) << Window.Title.toStdString();
    }
}

TEST_F(ProgramTest, UnderAWindowManagerAQuestionDuringTheSplashOpensAboveIt)
{
    TManagedDisplay Display;
    if (!Display.Usable())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo or xprop is not installed";
    ASSERT_EQ(Run().ExitCode, 0);  // the data area, preference set 01 and the first runs
    // A preference set that cannot be read: while the splash is up the boot asks whether to load
    // a backup copy.
    WriteFileBytes(InArea(QStringLiteral("Preference Files/Preferences01.prf")), "not a preference file\r\n");
    const auto IsSplash = [](const TManagedWindow& Window) {
        return IsProgramWindow(Window) && Window.Size == QSize(641, 550);
    };
    const auto IsDialog = [&IsSplash](const TManagedWindow& Window) { return IsProgramWindow(Window) && !IsSplash(Window); };
    QList<TManagedWindow> Windows;
    std::string Errors;
    ASSERT_TRUE(WatchWindowsOnDisplay(Display, [&](const QList<TManagedWindow>& Found) {
        return std::any_of(Found.begin(), Found.end(), IsSplash) && std::any_of(Found.begin(), Found.end(), IsDialog);
    }, Windows, Errors)) << Errors;
    const qsizetype Splash = std::find_if(Windows.begin(), Windows.end(), IsSplash) - Windows.begin();
    const qsizetype Dialog = std::find_if(Windows.begin(), Windows.end(), IsDialog) - Windows.begin();
    // Top-most first: the question lies above the splash.
    EXPECT_LT(Dialog, Splash) << Windows.at(Dialog).Title.toStdString();
}

// The screen of a club's track-side laptop.
const QRect LaptopArea(0, 0, 1366, 768);
const QString CurrentQualifyingTitle = QStringLiteral("Current Qualifying");
const QString NextRaceDetailsTitle = QStringLiteral("Next Race Details");

const TManagedWindow* WindowTitled(const QList<TManagedWindow>& Windows, const QString& Title)
{
    const auto Found = std::find_if(Windows.begin(), Windows.end(), [&Title](const TManagedWindow& Window) {
        return IsProgramWindow(Window) && Window.Title.startsWith(Title);
    });
    return Found == Windows.end() ? nullptr : &*Found;
}

// A first start on a laptop's screen with Current Qualifying on (as a new preference set has it):
// the strip stands down the right-hand edge with its title bar in sight, and the main window
// opens beside it, neither covering the other.
TEST_F(ProgramTest, UnderAWindowManagerTheMainWindowOpensBesideTheCurrentQualifyingStrip)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo or xprop is not installed";
    QList<TManagedWindow> Windows;
    std::string Errors;
    ASSERT_TRUE(WatchWindowsOnDisplay(Display, [](const QList<TManagedWindow>& Found) {
        return WindowTitled(Found, MainFormCaption) && WindowTitled(Found, CurrentQualifyingTitle);
    }, Windows, Errors)) << Errors;
    const QRect Main = WindowTitled(Windows, MainFormCaption)->Frame;
    const QRect Strip = WindowTitled(Windows, CurrentQualifyingTitle)->Frame;
    EXPECT_TRUE(LaptopArea.contains(Strip)) << Strip.x() << "," << Strip.y() << " " << Strip.width() << "x" << Strip.height();
    EXPECT_TRUE(LaptopArea.contains(Main)) << Main.x() << "," << Main.y() << " " << Main.width() << "x" << Main.height();
    EXPECT_GE(Strip.right(), LaptopArea.right() - 4) << "down the right-hand edge";
    EXPECT_EQ(Strip.height(), LaptopArea.height()) << "from top to bottom";
    EXPECT_FALSE(Main.intersects(Strip)) << "main window to " << Main.right() << ", strip from " << Strip.left();
}

// A main window that the user left over the strip's column opens there again; the strip still
// stands above it once the boot has brought the main window forward, and the main window keeps
// the keys.
TEST_F(ProgramTest, UnderAWindowManagerTheStripStaysAboveAMainWindowPlacedOverIt)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo or xprop is not installed";
    ASSERT_EQ(Run().ExitCode, 0);  // the data area and preference set 01 with its layout file
    const QString Layout = InArea(QStringLiteral("Preference Files/Components01.dat"));
    const QByteArray Kept = ReadFileBytes(Layout);
    WriteFileBytes(Layout, Kept + "\r\n[FormsData]\r\nMainForm.TopX=108\r\nMainForm.TopY=50\r\n"
                                  "MainForm.BottomX=1259\r\nMainForm.BottomY=742\r\n");
    FExtra.insert(QStringLiteral("TARVEX_ANSWERS"), QStringLiteral("Tarvex Startup Wizard=Cancel"));
    QList<TManagedWindow> Windows;
    QString Active;
    std::string Errors;
    ASSERT_TRUE(WatchWindowsOnDisplay(Display, [&](const QList<TManagedWindow>& Found) {
        Active = Display.ActiveWindow();
        const TManagedWindow* Main = WindowTitled(Found, MainFormCaption);
        const TManagedWindow* Strip = WindowTitled(Found, CurrentQualifyingTitle);
        const TManagedWindow* NextRace = WindowTitled(Found, NextRaceDetailsTitle);
        // The boot raises the strip and the next race's details once the main window has come
        // forward: on a slow machine the stacking is read between the two.
        return Main && Strip && NextRace && !WindowTitled(Found, QStringLiteral("Tarvex Startup Wizard"))
               && Active == Main->Id && Strip < Main && NextRace < Main;
    }, Windows, Errors)) << Errors;
    const TManagedWindow* Main = WindowTitled(Windows, MainFormCaption);
    const TManagedWindow* Strip = WindowTitled(Windows, CurrentQualifyingTitle);
    // The next race's details float on their own by default: they too stand above the main window.
    const TManagedWindow* NextRace = WindowTitled(Windows, NextRaceDetailsTitle);
    EXPECT_LT(NextRace - Windows.data(), Main - Windows.data());
    EXPECT_EQ(Main->Frame.topLeft(), QPoint(108, 50)) << "the user's place holds";
    EXPECT_TRUE(Main->Frame.intersects(Strip->Frame));
    EXPECT_TRUE(LaptopArea.contains(Strip->Frame));
    // Top-most first: the strip lies above the main window.
    EXPECT_LT(Strip - Windows.data(), Main - Windows.data());
    EXPECT_EQ(Active, Main->Id);
}

// A window shown modally stays above the main window it blocks when the user clicks the main
// window (which takes no input meanwhile), and keeps the keys: the start-up wizard of a later
// start, the View page of a first start and the upgrade notes of a new build. Each used to fall
// behind the main window at that click, and the program looked hung until the user found it;
// then the window stayed above but the keys went to the main window, which drops them.
TEST_F(ProgramTest, UnderAWindowManagerAModalWindowStaysAboveTheMainWindowClickedBehindIt)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    // The help folder lies beside the program file: a copy of the program gets one of its own.
    const QString Copy = JoinPath(Home(), QStringLiteral("program/tarvex"));
    QDir().mkpath(QFileInfo(Copy).path());
    ASSERT_TRUE(QFile::copy(FProgram, Copy));
    ASSERT_TRUE(QFile::setPermissions(Copy, QFile::permissions(FProgram)));
    FProgram = Copy;
    const QString Help = JoinPath(Home(), QStringLiteral("program/Help Files"));
    QDir().mkpath(Help);
    WriteFileBytes(JoinPath(Help, QStringLiteral("Manual.html")), "<html><body><a name=\"1\">Manual</a></body></html>");
    WriteFileBytes(JoinPath(Help, QStringLiteral("UpgradeNotes.html")), "<html><body>What is new</body></html>");
    // What the start the window is shown at follows.
    enum TBefore { Nothing, ABoot, AnEarlierBuild };
    struct TCase {
        const char* Title;    // of the modal window
        const char* Answers;  // for the windows before it
        TBefore Before;
    };
    const TCase Cases[] = {
        {"Tarvex View Settings", "Information=Yes", Nothing},
        {"Tarvex Startup Wizard", "", ABoot},
        {"Tarvex Upgrade Notes", "Information=Yes|Tarvex View Settings=Cancel|International=Cancel", AnEarlierBuild},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        FExtra = QProcessEnvironment();
        if (Case.Before == ABoot) {
            ASSERT_EQ(Run().ExitCode, 0);
        }
        if (Case.Before == AnEarlierBuild)
            MarkAsAnEarlierBuild();
        QProcess Program;
        StartOnDisplay(Program, Display, QString::fromLatin1(Case.Answers));
        const auto Stop = EndedWithTheScope(Program);
        const QString Title = QString::fromLatin1(Case.Title);
        QList<TManagedWindow> Windows;
        ASSERT_TRUE(WaitForWindows(Display, Program, [&Title](const QList<TManagedWindow>& Found) {
            return WindowTitled(Found, MainFormCaption) && WindowTitled(Found, Title);
        }, Windows)) << ReadFileBytes(Program.property("ErrorFile").toString()).toStdString();
        // A click on the main window beside the modal window and its other windows.
        const QRect Main = WindowTitled(Windows, MainFormCaption)->Frame;
        const QPoint Spot(Main.left() + 40, Main.bottom() - 100);
        for (const TManagedWindow& Window : Windows)
            ASSERT_TRUE(!IsProgramWindow(Window) || Window.Title.startsWith(MainFormCaption) || !Window.Frame.contains(Spot))
                << Window.Title.toStdString();
        const QString MainId = WindowTitled(Windows, MainFormCaption)->Id;
        const QString PressedBefore = Display.LastPressIn(MainId);
        Display.Click(Spot);
        // The window manager makes the main window active before the program takes the click
        // (its press time then moves on), and the program may answer later still on a loaded
        // machine: so the press is waited for, then the modal window above the main window
        // (top-most first) and active again; one that never is fails after the wait.
        const auto ModalAboveWithTheKeys = [&](const QList<TManagedWindow>& Found) {
            const TManagedWindow* Modal = WindowTitled(Found, Title);
            const TManagedWindow* Main = WindowTitled(Found, MainFormCaption);
            return Modal && Main && Modal < Main && Display.ActiveWindow() == Modal->Id;
        };
        bool Pressed = false;
        ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
            Pressed = Pressed || Display.LastPressIn(MainId) != PressedBefore;
            return Pressed && ModalAboveWithTheKeys(Found);
        }, Windows)) << ReadFileBytes(Program.property("ErrorFile").toString()).toStdString();
        EXPECT_TRUE(ModalAboveWithTheKeys(Windows));
    }
}

// A results window opened from Adjust Race Results stands above that dialog; once it is closed
// the dialog, still waiting, stands above the main window again, and stays there with the keys at
// a click on the main window (it used to stay hidden behind the main window, which ignores clicks).
TEST_F(ProgramTest, UnderAWindowManagerAdjustRaceResultsComesBackAboveTheMainWindowAfterAResultsWindow)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    ASSERT_EQ(Run().ExitCode, 0);
    // A meeting with one stored race, and the boot ini's automatic start that opens Adjust Race
    // Results on it ("Load meeting, Adjust, First race").
    ASSERT_TRUE(PlaceClubDayMeeting());
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"),
                            InArea(QStringLiteral("Meeting Results/Club Day/Race Result01.dat"))));
    WriteAutoStart(3);
    // The stored race is not of these entries: the load warns and offers to set the next race.
    QProcess Program;
    StartOnDisplay(Program, Display, QStringLiteral("Warning=Yes|Error=Yes|Tarvex Startup Wizard=Cancel|"
                                                    "Set Next Race to Run=Cancel"));
    const auto Stop = EndedWithTheScope(Program);
    const QString Adjust = QStringLiteral("Adjust Race Results");
    const QString Results = QStringLiteral("Results: ");
    const auto Errors = [&Program] { return ErrorsOf(Program); };
    const auto Above = [](const QList<TManagedWindow>& Windows, const QString& Upper, const QString& Lower) {
        return WindowTitled(Windows, Upper) - Windows.data() < WindowTitled(Windows, Lower) - Windows.data();
    };
    QList<TManagedWindow> Windows;
    ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
        return WindowTitled(Found, MainFormCaption) && WindowTitled(Found, Adjust);
    }, Windows)) << Errors();
    // A double click on the race in the dialog's list (its first line) opens its results.
    const QRect Dialog = WindowTitled(Windows, Adjust)->Frame;
    Display.DoubleClick(Dialog.topLeft() + QPoint(60, 107));
    ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
        return WindowTitled(Found, Results) != nullptr;
    }, Windows)) << Errors();
    EXPECT_TRUE(Above(Windows, Results, Adjust));
    // Closed as the user closes a window: a click on its title bar, then the window manager's
    // close key.
    const QRect Shown = WindowTitled(Windows, Results)->Frame;
    Display.Click(QPoint(Shown.center().x(), Shown.top() + 8));
    ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
        const TManagedWindow* Window = WindowTitled(Found, Results);
        return Window && Display.ActiveWindow() == Window->Id;
    }, Windows)) << Errors();
    Display.PressKeys(QStringLiteral("alt+F4"));
    ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
        return !WindowTitled(Found, Results) && WindowTitled(Found, Adjust);
    }, Windows)) << Errors();
    EXPECT_TRUE(Above(Windows, Adjust, MainFormCaption));
    const QRect Main = WindowTitled(Windows, MainFormCaption)->Frame;
    const QString MainId = WindowTitled(Windows, MainFormCaption)->Id;
    const QString PressedBefore = Display.LastPressIn(MainId);
    Display.Click(QPoint(Main.left() + 40, Main.bottom() - 100));
    bool Pressed = false;
    ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
        Pressed = Pressed || Display.LastPressIn(MainId) != PressedBefore;
        const TManagedWindow* Waiting = WindowTitled(Found, Adjust);
        return Pressed && Waiting && Display.ActiveWindow() == Waiting->Id;
    }, Windows)) << Errors();
    EXPECT_TRUE(Above(Windows, Adjust, MainFormCaption));
}

// The windows, top-most first, for a failure's message.
std::string WindowList(const QList<TManagedWindow>& Windows)
{
    std::string Text;
    for (const TManagedWindow& Window : Windows)
        Text += "\n  " + Window.Id.toStdString() + " " + Window.Title.toStdString();
    return Text;
}

// The automatic start "Load meeting, Setup Drivers" with the start-up wizard answered Cancel opens
// the meeting setup screen as the window worked in: in front and active, the next race's window and
// the Current Qualifying strip behind it, so that nothing stands over its OK and Cancel.
TEST_F(ProgramTest, UnderAWindowManagerTheSetupDriversStartLeavesTheSetupScreenInFront)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo or xprop is not installed";
    ASSERT_EQ(Run().ExitCode, 0);
    ASSERT_TRUE(PlaceClubDayMeeting());
    ExpectInFrontAfterTheWizard(Display, 8, QStringLiteral("Setup, Adjust Meeting"), false);
}

const QString StartupWizardTitle = QStringLiteral("Tarvex Startup Wizard");

void ProgramTest::StartThroughTheWizard(QProcess& Program, const TManagedDisplay& Display, const QString& Answers,
                                        bool Continue)
{
    StartOnDisplay(Program, Display, QStringLiteral("Warning=Yes|Error=Yes|Set Next Race to Run=Cancel|Resume Race=No")
                                         + Answers + (Continue ? QString() : QStringLiteral("|Tarvex Startup Wizard=Cancel")));
    if (!Continue)
        return;
    QList<TManagedWindow> Windows;
    ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
        const TManagedWindow* Shown = WindowTitled(Found, StartupWizardTitle);
        return Shown && Display.ActiveWindow() == Shown->Id;
    }, Windows)) << ReadFileBytes(Program.property("ErrorFile").toString()).toStdString() << WindowList(Windows);
    Display.PressKeys(QStringLiteral("Return"));
}

// After the start-up wizard (its Continue, or else Cancel, StartThroughTheWizard), once every window
// has settled, the window titled WorkedIn is the window worked in: active, above the windows titled
// Behind, which cover none of its controls (its OK and Cancel); the windows titled Also are shown.
void ProgramTest::ExpectWorkedInAfterTheWizard(const TManagedDisplay& Display, const QString& WorkedIn,
                                               const QStringList& Behind, const QStringList& Also, bool Continue,
                                               const TThenOnTheDisplay& Then)
{
    SCOPED_TRACE(Continue ? "after Continue" : "after Cancel");
    QProcess Program;
    const auto Stop = EndedWithTheScope(Program);
    const auto Errors = [&Program] { return ErrorsOf(Program); };
    ASSERT_NO_FATAL_FAILURE(StartThroughTheWizard(Program, Display, QString(), Continue));
    QList<TManagedWindow> Windows;
    const auto AllShown = [&](const QList<TManagedWindow>& Found) {
        const QStringList Titles = QStringList{WorkedIn} + Behind + Also;
        return !WindowTitled(Found, StartupWizardTitle)
               && std::all_of(Titles.begin(), Titles.end(), [&Found](const QString& Title) { return WindowTitled(Found, Title); });
    };
    ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
        return AllShown(Found) && Display.ActiveWindow() == WindowTitled(Found, WorkedIn)->Id;
    }, Windows)) << Errors() << WindowList(Windows);
    // Still so once the windows have had their time to settle.
    QThread::msleep(2000);
    ASSERT_TRUE(WaitForWindows(Display, Program, AllShown, Windows)) << Errors() << WindowList(Windows);
    const TManagedWindow* Worked = WindowTitled(Windows, WorkedIn);
    EXPECT_EQ(Display.ActiveWindow().toStdString(), Worked->Id.toStdString()) << WindowList(Windows);
    for (const QString& Under : Behind)
        EXPECT_LT(Worked - Windows.data(), WindowTitled(Windows, Under) - Windows.data())
            << Under.toStdString() << WindowList(Windows);
    if (Then)
        Then(Program, Windows);
}

void ProgramTest::ExpectInFrontAfterTheWizard(const TManagedDisplay& Display, int Option, const QString& Title, bool Continue)
{
    SCOPED_TRACE("automatic start " + std::to_string(Option));
    WriteAutoStart(Option);
    ExpectWorkedInAfterTheWizard(Display, Title, {NextRaceDetailsTitle, CurrentQualifyingTitle, MainFormCaption}, {},
                                 Continue);
}

// The automatic starts that open the meeting setup screen, after the wizard's Continue: "Load
// meeting, Setup Races", "Load meeting, Setup Drivers", and that one again with the main window
// kept on top. The setup screen stands in front of the next race's details and the strip.
TEST_F(ProgramTest, UnderAWindowManagerTheSetupScreenOfAnAutomaticStartStandsInFrontAfterTheWizardsContinue)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    ASSERT_EQ(Run().ExitCode, 0);
    ASSERT_TRUE(PlaceClubDayMeeting());
    const QString Setup = QStringLiteral("Setup, Adjust Meeting");
    ExpectInFrontAfterTheWizard(Display, 7, Setup);
    ExpectInFrontAfterTheWizard(Display, 8, Setup);
    ASSERT_TRUE(SetPreferences({{"KeepMainScreenOnTop", "TRUE"}}));
    SCOPED_TRACE("the main window kept on top");
    ExpectInFrontAfterTheWizard(Display, 8, Setup);
}

// The automatic starts that open the race screen after the wizard's Continue: "Load meeting, run
// 1st race" and "Load meeting, Practice". The screen stands in front of the next race's details,
// which covered its car rows, and of the strip, which covered its right-hand edge.
TEST_F(ProgramTest, UnderAWindowManagerTheRaceScreenOfAnAutomaticStartStandsInFrontAfterTheWizardsContinue)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    ASSERT_EQ(Run().ExitCode, 0);
    ASSERT_TRUE(PlaceClubDayMeeting());
    ExpectInFrontAfterTheWizard(Display, 1, QStringLiteral("Race: "));
    ExpectInFrontAfterTheWizard(Display, 6, QStringLiteral("Open Practice Session"));
}

// The automatic starts that open a window of their own after the wizard's Continue: Adjust Race
// Results, Preferences, All Driver Data and User Defined Reports, each in front.
TEST_F(ProgramTest, UnderAWindowManagerTheWindowOfAnAutomaticStartStandsInFrontAfterTheWizardsContinue)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    ASSERT_EQ(Run().ExitCode, 0);
    ASSERT_TRUE(PlaceClubDayMeeting());
    const std::pair<int, const char*> Cases[] = {
        {3, "Adjust Race Results"}, {4, "Preferences Settings"}, {11, "All Driver Data"}, {13, "User Defined Reports"}};
    for (const auto& [Option, Title] : Cases)
        ExpectInFrontAfterTheWizard(Display, Option, QString::fromLatin1(Title));
}

// The boot's own emulation (the boot menu's "Auto Start Emulation", kept in the boot ini), with the
// race input method a network decoder: after the start-up wizard's Continue and after its Cancel the
// emulation window is shown, but the main window is the window worked in once every window has
// settled (the emulation used to come up active, and a click meant for the tool bar landed on it).
TEST_F(ProgramTest, UnderAWindowManagerTheBootsEmulationLeavesTheKeysWithTheMainWindow)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    ExpectWorkedInWithTheBootsEmulation(Display, {}, MainFormCaption, {});
}

void ProgramTest::ExpectWorkedInWithTheBootsEmulation(const TManagedDisplay& Display, const QByteArray& MoreKeys,
                                                      const QString& WorkedIn, const QStringList& Behind,
                                                      const TThenOnTheDisplay& Then, bool MainKeptOnTop, bool FloatingBar)
{
    ASSERT_EQ(Run().ExitCode, 0);
    ASSERT_TRUE(PlaceClubDayMeeting());
    ASSERT_TRUE(SetPreferences({{"RaceInputMethod", "N"}, {"KeepMainScreenOnTop", MainKeptOnTop ? "TRUE" : "FALSE"}}));
    // Across the middle of the laptop's screen: a window of the emulation's size overlaps it wherever
    // it stands.
    if (FloatingBar)
        SaveMainToolBarFloating(QPoint(380, 330), false, InArea(QStringLiteral("Preference Files/Components01.dat")));
    for (const bool Continue : {true, false}) {
        WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini")),
                       "[Development]\r\nAutoEmulateOption=1\r\n" + MoreKeys + "[Sounds]\r\nDoNotUseSpeech=1\r\n");
        ExpectWorkedInAfterTheWizard(Display, WorkedIn, Behind, {QStringLiteral("Transponder Emulation")}, Continue, Then);
    }
}

// A picture of Display's screen, for a person to look at, when TARVEX_SCREENSHOTS names a folder.
void ScreenshotOf(const TManagedDisplay& Display, const QString& Name)
{
    const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS");
    if (Folder.isEmpty())
        return;
    QProcess Import;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("DISPLAY"), Display.Name());
    Import.setProcessEnvironment(Env);
    Import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), Folder + QLatin1Char('/') + Name + QStringLiteral(".png")});
    Import.waitForFinished(30000);
}

// The window titled Placed, opened by the program on its own, covers no more of the program's
// windows it stands above than the screen makes it: tried every few pixels, among the places clear
// of the main window's title, menu and tool bars (the top 100 pixels of its frame; the main window's
// other commands are judged in the program's own tests), none covers fewer. Frames as the window
// manager has framed them.
void ExpectClearOfTheWindowsUnder(const QList<TManagedWindow>& Windows, const QString& Placed)
{
    const TManagedWindow* Shown = WindowTitled(Windows, Placed);
    ASSERT_NE(Shown, nullptr) << Placed.toStdString() << WindowList(Windows);
    const TManagedWindow* Main = WindowTitled(Windows, MainFormCaption);
    ASSERT_NE(Main, nullptr) << WindowList(Windows);
    const QRect Bars(Main->Frame.topLeft(), QSize(Main->Frame.width(), 100));
    QList<const TManagedWindow*> Under;
    for (qsizetype Place = Shown - Windows.data() + 1; Place < Windows.size(); ++Place)
        if (&Windows.at(Place) != Main && Windows.at(Place).Frame.isValid())
            Under << &Windows.at(Place);
    const auto Covered = [&Under](const QRect& Frame) {
        QStringList Titles;
        for (const TManagedWindow* Window : std::as_const(Under))
            if (Frame.intersects(Window->Frame))
                Titles << Window->Title;
        return Titles;
    };
    const QStringList Here = Covered(Shown->Frame);
    const QRect Screen(0, 0, 1366, 768);
    for (int Left = Screen.left(); Left + Shown->Frame.width() <= Screen.right() + 1; Left += 6)
        for (int Top = Screen.top(); Top + Shown->Frame.height() <= Screen.bottom() + 1; Top += 6) {
            const QRect Place(QPoint(Left, Top), Shown->Frame.size());
            if (const QStringList There = Covered(Place); !Place.intersects(Bars) && There.size() < Here.size()) {
                ADD_FAILURE() << Placed.toStdString() << " at " << Shown->Frame.x() << "," << Shown->Frame.y() << " covers "
                              << Here.join(QStringLiteral(", ")).toStdString() << "; at " << Left << "," << Top << " only "
                              << There.join(QStringLiteral(", ")).toStdString() << WindowList(Windows);
                return;
            }
        }
}

// Each window titled in Over that overlaps the window titled Placed, opened by the program on its
// own, stands over it (the windows carrying the commands of every moment: the strip, Next Race
// Details, a floating bar).
void ExpectStandingOver(const QList<TManagedWindow>& Windows, const QString& Placed, const QStringList& Over)
{
    const TManagedWindow* Shown = WindowTitled(Windows, Placed);
    ASSERT_NE(Shown, nullptr) << Placed.toStdString() << WindowList(Windows);
    for (const QString& Title : Over) {
        const TManagedWindow* Standing = WindowTitled(Windows, Title);
        ASSERT_NE(Standing, nullptr) << Title.toStdString() << WindowList(Windows);
        if (Standing->Frame.intersects(Shown->Frame)) {
            EXPECT_LT(Standing - Windows.data(), Shown - Windows.data())
                << Title.toStdString() << " at " << Standing->Frame.x() << "," << Standing->Frame.y() << " stands under "
                << Placed.toStdString() << " at " << Shown->Frame.x() << "," << Shown->Frame.y() << WindowList(Windows);
        }
    }
}

// The box titled Box, waiting with the window titled With on the screen, is active and stands over
// every window of the program it overlaps, also once the windows have had their time to settle (a
// picture named Picture taken then). Windows as they stand after.
void ExpectBoxActiveOverEveryWindow(const TManagedDisplay& Display, QProcess& Program, const QString& Box,
                                    const QString& With, const QString& Picture, QList<TManagedWindow>& Windows)
{
    const auto Errors = [&Program] { return ReadFileBytes(Program.property("ErrorFile").toString()).toStdString(); };
    const auto BoxActive = [&](const QList<TManagedWindow>& Found) {
        const TManagedWindow* Shown = WindowTitled(Found, Box);
        return Shown && WindowTitled(Found, With) && Display.ActiveWindow() == Shown->Id;
    };
    ASSERT_TRUE(WaitForWindows(Display, Program, BoxActive, Windows)) << Errors() << WindowList(Windows);
    QThread::msleep(2000);
    ASSERT_TRUE(WaitForWindows(Display, Program, BoxActive, Windows)) << Errors() << WindowList(Windows);
    ScreenshotOf(Display, Picture);
    const TManagedWindow* Shown = WindowTitled(Windows, Box);
    for (const TManagedWindow& Window : std::as_const(Windows)) {
        if (&Window != Shown && IsProgramWindow(Window) && Window.Frame.intersects(Shown->Frame)) {
            EXPECT_LT(Shown - Windows.data(), &Window - Windows.data())
                << Window.Title.toStdString() << " stands over " << Box.toStdString() << WindowList(Windows);
        }
    }
}

// The boot's emulation with the main window kept on top, after the wizard's Continue and after its
// Cancel: the emulation stands clear of the Current Qualifying strip and Next Race Details, where
// the screen has room for it (it stood over the strip, shown after it was placed).
TEST_F(ProgramTest, UnderAWindowManagerTheBootsEmulationStandsClearOfTheStripWithTheMainWindowKeptOnTop)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    ExpectWorkedInWithTheBootsEmulation(Display, {}, MainFormCaption, {}, [&Display](QProcess&, const QList<TManagedWindow>& Windows) {
        ScreenshotOf(Display, QStringLiteral("boot_emulation"));
        ExpectClearOfTheWindowsUnder(Windows, QStringLiteral("Transponder Emulation"));
        ExpectStandingOver(Windows, QStringLiteral("Transponder Emulation"), {NextRaceDetailsTitle, CurrentQualifyingTitle});
    }, true);
}

// The boot's emulation with the automatic start "Load meeting, run 1st race": the emulation starts
// first and is the race's decoder, so the race screen opens in front with the emulation shown, and
// nothing refused the emulation (the race used to start first, and the emulation was refused with
// "Cannot start Transponder Emulation with a race, practice or transponder test running").
TEST_F(ProgramTest, UnderAWindowManagerTheBootsEmulationStartsBeforeTheAutomaticStartsRace)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    ExpectWorkedInWithTheBootsEmulation(Display, "AutoStartupOption=1\r\n", QStringLiteral("Race: "), {MainFormCaption});
    EXPECT_FALSE(AllLogs().contains(QStringLiteral("Cannot start Transponder Emulation"))) << "the emulation was refused";
}

// The boot's emulation with an automatic start that opens a window after the wizard (Option, the
// window titled WorkedIn), the main window kept on top or not, after the wizard's Continue and its
// Cancel: that window is the window worked in, and the emulation, opened before it on its own,
// stands over none of it (it came over the setup screen's drivers page and its OK, over the race
// screen's car rows, once the main window was first activated). Where it stands over Next Race
// Details or the strip, it covers no more of them than the screen makes it.
void ProgramTest::ExpectTheBootsEmulationUnderTheWindowOfTheStart(const TManagedDisplay& Display, int Option,
                                                                  const QString& WorkedIn, bool MainKeptOnTop)
{
    SCOPED_TRACE("automatic start " + std::to_string(Option) + (MainKeptOnTop ? ", main window kept on top" : ""));
    const QString Emulation = QStringLiteral("Transponder Emulation");
    const QString Picture = QStringLiteral("boot_emulation_start%1%2").arg(Option).arg(MainKeptOnTop ? "_on_top" : "");
    const auto Uncovered = [&](QProcess&, const QList<TManagedWindow>& Windows) {
        ScreenshotOf(Display, Picture);
        const TManagedWindow* Shown = WindowTitled(Windows, Emulation);
        const TManagedWindow* Worked = WindowTitled(Windows, WorkedIn);
        ASSERT_TRUE(Shown && Worked) << WindowList(Windows);
        EXPECT_TRUE(Worked < Shown || !Shown->Frame.intersects(Worked->Frame))
            << "the emulation (" << Shown->Frame.x() << "," << Shown->Frame.y() << " " << Shown->Frame.width() << "x"
            << Shown->Frame.height() << ") stands over " << WorkedIn.toStdString() << WindowList(Windows);
        ExpectClearOfTheWindowsUnder(Windows, Emulation);
        ExpectStandingOver(Windows, Emulation, {NextRaceDetailsTitle, CurrentQualifyingTitle});
    };
    ExpectWorkedInWithTheBootsEmulation(Display, "AutoStartupOption=" + QByteArray::number(Option) + "\r\n", WorkedIn, {},
                                        Uncovered, MainKeptOnTop);
}

// "Load meeting, Setup Drivers" and "Load meeting, run 1st race", each with the main window kept on
// top and without.
class ProgramBootsEmulationTest : public ProgramTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(ProgramBootsEmulationTest, UnderAWindowManagerWaitsUnderTheWindowOfTheAutomaticStart)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    const auto [Option, MainKeptOnTop] = GetParam();
    ExpectTheBootsEmulationUnderTheWindowOfTheStart(
        Display, Option, Option == 8 ? QStringLiteral("Setup, Adjust Meeting") : QStringLiteral("Race: "), MainKeptOnTop);
}

INSTANTIATE_TEST_SUITE_P(SetupDriversAndFirstRace, ProgramBootsEmulationTest,
                         ::testing::Combine(::testing::Values(8, 1), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& Info) {
                             return std::string(std::get<0>(Info.param) == 8 ? "SetupDrivers" : "FirstRace")
                                    + (std::get<1>(Info.param) ? "OnTop" : "");
                         });

// Where a click lands on the OK button of a program window whose OK and Cancel stand in its
// bottom right-hand corner (the preference pages of a first run, the meeting setup screen).
QPoint OkButtonOf(const TManagedWindow& Window)
{
    return QPoint(Window.Frame.x() + Window.Frame.width() - 137, Window.Frame.y() + Window.Frame.height() - 25);
}

// The boot's emulation with the automatic start "Load meeting, Setup Drivers", the main window kept
// on top or not: once the setup screen is left by its Cancel, the emulation stands over no more of
// Next Race Details and the strip than the screen makes it.
void ProgramTest::ExpectTheBootsEmulationClearAfterTheSetupScreensCancel(const TManagedDisplay& Display, bool MainKeptOnTop)
{
    const QString Setup = QStringLiteral("Setup, Adjust Meeting");
    const QString Picture = QStringLiteral("boot_emulation_after_setup_cancel%1").arg(MainKeptOnTop ? "_on_top" : "");
    const auto CancelTheSetupScreen = [this, &Display, &Setup, &Picture](QProcess& Program, const QList<TManagedWindow>& Shown) {
        const TManagedWindow* Screen = WindowTitled(Shown, Setup);
        ASSERT_NE(Screen, nullptr);
        // Its Cancel stands just right of its OK.
        Display.Click(OkButtonOf(*Screen) + QPoint(85, 0));
        QList<TManagedWindow> Windows;
        ASSERT_TRUE(WaitForWindows(Display, Program, [&Setup](const QList<TManagedWindow>& Found) { return !WindowTitled(Found, Setup); },
                                   Windows))
            << "the setup screen stayed" << WindowList(Windows);
        QThread::msleep(1000);
        ASSERT_TRUE(WaitForWindows(Display, Program, [](const QList<TManagedWindow>&) { return true; }, Windows));
        ScreenshotOf(Display, Picture);
        ExpectClearOfTheWindowsUnder(Windows, QStringLiteral("Transponder Emulation"));
        ExpectTheEmulationUnderTheWindowsOfEveryMoment(Display, Windows);
    };
    ExpectWorkedInWithTheBootsEmulation(Display, "AutoStartupOption=8\r\n", Setup, {}, CancelTheSetupScreen, MainKeptOnTop, true);
}

class ProgramBootsEmulationAfterCancelTest : public ProgramTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgramBootsEmulationAfterCancelTest, UnderAWindowManagerStandsClearOfTheNextRaceWindowAfterTheSetupScreensCancel)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    ExpectTheBootsEmulationClearAfterTheSetupScreensCancel(Display, GetParam());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ProgramBootsEmulationAfterCancelTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) { return std::string(Info.param ? "KeptOnTop" : "AsAnyOther"); });

// Where a click lands on Next Race Details' Start, floating at the size the program first gives it
// (490 x 135, frame included).
QPoint StartButtonOf(const TManagedWindow& Details)
{
    return Details.Frame.topLeft() + QPoint(264, 107);
}

void ProgramTest::ExpectTheEmulationUnderTheWindowsOfEveryMoment(const TManagedDisplay& Display, const QList<TManagedWindow>& Windows)
{
    const TManagedWindow* Shown = WindowTitled(Windows, QStringLiteral("Transponder Emulation"));
    const TManagedWindow* Details = WindowTitled(Windows, NextRaceDetailsTitle);
    const TManagedWindow* Bar = WindowTitled(Windows, QStringLiteral("Standard"));
    ASSERT_TRUE(Shown && Details && Bar) << WindowList(Windows);
    EXPECT_TRUE(Bar->Frame.intersects(Shown->Frame)) << WindowList(Windows);
    for (const TManagedWindow* Over : {Details, Bar}) {
        if (Over->Frame.intersects(Shown->Frame)) {
            EXPECT_LT(Over - Windows.data(), Shown - Windows.data())
                << Over->Title.toStdString() << " at " << Over->Frame.x() << "," << Over->Frame.y() << " stands under the emulation at "
                << Shown->Frame.x() << "," << Shown->Frame.y() << WindowList(Windows);
        }
    }
    // Counted across the sessions of the data area: each start of the test adds its own. Start runs
    // the countdown, or says in a box why it cannot (no meeting loaded after the wizard's Cancel).
    const auto Restarts = [this] {
        const QString Logs = AllLogs();
        return Logs.count(QStringLiteral("RestartCountdown")) + Logs.count(QStringLiteral("PopupError, This command requires"));
    };
    const qsizetype Before = Restarts();
    const auto Started = [&Restarts, Before] { return Restarts() > Before; };
    Display.Click(StartButtonOf(*Details));
    QElapsedTimer Waited;
    Waited.start();
    while (!Started() && Waited.elapsed() < StartTimeoutMs)
        QThread::msleep(100);
    EXPECT_TRUE(Started()) << "the click on Next Race Details' Start (" << Details->Frame.width() << "x" << Details->Frame.height()
                           << ") landed elsewhere" << WindowList(Display.Windows());
}

// A point of the window titled Title among Windows that no window above it covers, along the row
// Row pixels below its frame's top, from Left pixels in.
std::optional<QPoint> UncoveredPointOf(const QList<TManagedWindow>& Windows, const QString& Title, int Left, int Row)
{
    const TManagedWindow* Window = WindowTitled(Windows, Title);
    if (Window == nullptr)
        return std::nullopt;
    for (int X = Window->Frame.x() + Left; X < Window->Frame.right(); X += 10) {
        const QPoint Point(X, Window->Frame.y() + Row);
        if (std::none_of(Windows.data(), Window, [&Point](const TManagedWindow& Above) { return Above.Frame.contains(Point); }))
            return Point;
    }
    return std::nullopt;
}

void ProgramTest::ExpectTheWindowsOfEveryMomentOverTheEmulationAfterClicks(const TManagedDisplay& Display, QProcess& Program,
                                                                         QList<TManagedWindow>& Windows)
{
    const QString Emulation = QStringLiteral("Transponder Emulation");
    const auto ActiveIs = [&Display](const QString& Title) {
        return [&Display, Title](const QList<TManagedWindow>& Found) {
            const TManagedWindow* Window = WindowTitled(Found, Title);
            return Window != nullptr && Display.ActiveWindow() == Window->Id;
        };
    };
    // On its title bar: the user takes it.
    const std::optional<QPoint> OnTheEmulation = UncoveredPointOf(Windows, Emulation, 40, 8);
    ASSERT_TRUE(OnTheEmulation) << WindowList(Windows);
    Display.Click(*OnTheEmulation);
    ASSERT_TRUE(WaitForWindows(Display, Program, ActiveIs(Emulation), Windows)) << "the click on the emulation" << WindowList(Windows);
    // On the main window's heading, a caption and no command: the user works there again.
    const std::optional<QPoint> OnTheMain = UncoveredPointOf(Windows, MainFormCaption, 40, 86);
    ASSERT_TRUE(OnTheMain) << WindowList(Windows);
    Display.Click(*OnTheMain);
    ASSERT_TRUE(WaitForWindows(Display, Program, ActiveIs(MainFormCaption), Windows)) << "the click on the main window" << WindowList(Windows);
    QThread::msleep(1000);
    ASSERT_TRUE(WaitForWindows(Display, Program, ActiveIs(MainFormCaption), Windows)) << WindowList(Windows);
    ExpectStandingOver(Windows, Emulation, {NextRaceDetailsTitle, CurrentQualifyingTitle, QStringLiteral("Standard")});
}

// The boot's emulation after the start-up wizard's Cancel (and its Continue), the main window kept on
// top or not, the main tool bar left floating: Next Race Details and the bar stand over the
// emulation wherever it overlaps them, and Next Race Details' Start takes a click (the emulation,
// opened on its own, stood over both). Clicked by the user, the emulation comes over them; once he
// clicks the main window, they stand over it again (it stayed over them, and with the main window
// kept on top the click alone put it over them).
class ProgramBootsEmulationBesideTheWindowsOfEveryMomentTest : public ProgramTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgramBootsEmulationBesideTheWindowsOfEveryMomentTest, UnderAWindowManagerStandsUnderNextRaceDetailsAndAFloatingBar)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    const QString Picture = QStringLiteral("boot_emulation_beside_details%1").arg(GetParam() ? "_on_top" : "");
    ExpectWorkedInWithTheBootsEmulation(Display, {}, MainFormCaption, {}, [&](QProcess& Program, const QList<TManagedWindow>& Shown) {
        ScreenshotOf(Display, Picture);
        ExpectTheEmulationUnderTheWindowsOfEveryMoment(Display, Shown);
        QList<TManagedWindow> Windows = Display.Windows();
        ExpectTheWindowsOfEveryMomentOverTheEmulationAfterClicks(Display, Program, Windows);
        ScreenshotOf(Display, Picture + QStringLiteral("_after_clicks"));
    }, GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ProgramBootsEmulationBesideTheWindowsOfEveryMomentTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) { return std::string(Info.param ? "KeptOnTop" : "AsAnyOther"); });

// The boot's emulation with "Load meeting, run 1st race" after the start-up wizard's Cancel, in a
// meeting that has run a race, the main window kept on top or not: the meeting's load names the
// next race in a box ("Meeting reloaded: ..."), which stands over every window it overlaps while
// it waits for its answer, the emulation and the load's wait box included (both stood over it,
// active but out of sight). Once Return has answered it, no wait box stays on the screen, and the
// emulation stands under Next Race Details and the strip.
class ProgramBootsEmulationUnderTheReloadsBoxTest : public ProgramTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgramBootsEmulationUnderTheReloadsBoxTest, UnderAWindowManagerTheBoxStandsOverEveryWindow)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    ASSERT_EQ(Run().ExitCode, 0);
    ASSERT_TRUE(PlaceClubDayMeeting());
    ASSERT_TRUE(SetPreferences({{"RaceInputMethod", "N"}, {"KeepMainScreenOnTop", GetParam() ? "TRUE" : "FALSE"}}));
    // A stored race of the meeting's second row, Buggy B: the load names the race after it.
    QByteArray Stored = ReadFileBytes(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"));
    Stored.replace("\r\nBuggy,A,", "\r\nBuggy,B,");
    WriteFileBytes(InArea(QStringLiteral("Meeting Results/Club Day/Race Result01.dat")), Stored);
    WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini")),
                   "[Development]\r\nAutoEmulateOption=1\r\nAutoStartupOption=1\r\n[Sounds]\r\nDoNotUseSpeech=1\r\n");
    QProcess Program;
    const auto Stop = EndedWithTheScope(Program);
    const auto Errors = [&Program] { return ErrorsOf(Program); };
    ASSERT_NO_FATAL_FAILURE(StartThroughTheWizard(Program, Display, QString(), false));
    const QString Box = QStringLiteral("Information");
    const QString Emulation = QStringLiteral("Transponder Emulation");
    QList<TManagedWindow> Windows;
    ASSERT_NO_FATAL_FAILURE(ExpectBoxActiveOverEveryWindow(
        Display, Program, Box, Emulation, QStringLiteral("boot_emulation_reload_box%1").arg(GetParam() ? "_on_top" : ""), Windows));
    Display.PressKeys(QStringLiteral("Return"));
    ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
        return !WindowTitled(Found, Box) && WindowTitled(Found, QStringLiteral("Race: ")) && WindowTitled(Found, Emulation);
    }, Windows)) << Errors() << WindowList(Windows);
    QThread::msleep(2000);
    ASSERT_TRUE(WaitForWindows(Display, Program, [](const QList<TManagedWindow>&) { return true; }, Windows));
    EXPECT_EQ(WindowTitled(Windows, QStringLiteral("Please wait")), nullptr) << "a wait box stayed" << WindowList(Windows);
    ExpectStandingOver(Windows, Emulation, {NextRaceDetailsTitle, CurrentQualifyingTitle});
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ProgramBootsEmulationUnderTheReloadsBoxTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) { return std::string(Info.param ? "KeptOnTop" : "AsAnyOther"); });

// The main tool bar left floating across the middle of the screen with its own "Keep on top" (as a
// floating bar is by default), the main window not kept on top, the boot's emulation asked for: at
// every start the start-up wizard stands over the bar, active, its Continue and Cancel in reach (it
// came up under the bar, which covered them); after Continue the emulation stands under the bar.
TEST_F(ProgramTest, UnderAWindowManagerTheStartupWizardStandsOverAFloatingBarKeptOnTop)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    ASSERT_EQ(Run().ExitCode, 0);
    ASSERT_TRUE(PlaceClubDayMeeting());
    ASSERT_TRUE(SetPreferences({{"RaceInputMethod", "N"}, {"KeepMainScreenOnTop", "FALSE"}}));
    SaveMainToolBarFloating(QPoint(417, 444), true, InArea(QStringLiteral("Preference Files/Components01.dat")));
    const QString Bar = QStringLiteral("Standard");
    const QString Emulation = QStringLiteral("Transponder Emulation");
    // Twice: a start after a start.
    for (int Start = 1; Start <= 2; ++Start) {
        SCOPED_TRACE("start " + std::to_string(Start));
        WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini")),
                       "[Development]\r\nAutoEmulateOption=1\r\n[Sounds]\r\nDoNotUseSpeech=1\r\n");
        QProcess Program;
        const auto Stop = EndedWithTheScope(Program);
        const auto Errors = [&Program] { return ErrorsOf(Program); };
        StartOnDisplay(Program, Display, QStringLiteral("Warning=Yes|Error=Yes|Set Next Race to Run=Cancel|Resume Race=No"));
        QList<TManagedWindow> Windows;
        ASSERT_NO_FATAL_FAILURE(ExpectBoxActiveOverEveryWindow(
            Display, Program, StartupWizardTitle, Bar, QStringLiteral("startup_wizard_over_the_floating_bar%1").arg(Start), Windows));
        Display.PressKeys(QStringLiteral("Return"));
        ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
            return !WindowTitled(Found, StartupWizardTitle) && WindowTitled(Found, Emulation);
        }, Windows)) << Errors() << WindowList(Windows);
        QThread::msleep(2000);
        ASSERT_TRUE(WaitForWindows(Display, Program, [](const QList<TManagedWindow>&) { return true; }, Windows));
        ExpectStandingOver(Windows, Emulation, {Bar});
    }
}

// The first run ever, answered as an operator does: the welcome box, the View and International
// settings, the upgrade notes and "Setup a test meeting..." with Yes. The note about the test
// meeting, left open, is shown without taking the keys: once OK has closed the setup screen the
// test meeting opened, the main window is the active one, Return there leaves the note open and
// Ctrl+M opens the setup screen again.
TEST_F(ProgramTest, UnderAWindowManagerTheTestMeetingNoteNeverTakesTheKeysAfterTheFirstRun)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    QProcess Program;
    StartOnDisplay(Program, Display, QString());  // an empty data area: the first run ever
    const auto Stop = EndedWithTheScope(Program);
    const auto Errors = [&Program] { return ErrorsOf(Program); };
    const auto ActiveOf = [&Display](const QList<TManagedWindow>& Windows) -> std::string {
        for (const TManagedWindow& Window : Windows)
            if (Window.Id == Display.ActiveWindow())
                return Window.Title.toStdString();
        return "none";
    };
    const QString Setup = QStringLiteral("Setup, Adjust Meeting");
    const QString Note = QStringLiteral("Setup Test Meeting");
    // Each window of the first run answered by its own control once it stands still and active;
    // answered again should it still be there a few seconds later.
    std::map<QString, int> Waiting;
    QList<TManagedWindow> Before;
    QList<TManagedWindow> Windows;
    const auto AskedFor = [this] { return AllLogs().contains(QStringLiteral("Test meeting asked for")); };
    ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
        const bool Still = Found == Before;
        Before = Found;
        const QString Active = Display.ActiveWindow();
        const auto IsActive = [&](const QString& Title) -> const TManagedWindow* {
            const TManagedWindow* Window = WindowTitled(Found, Title);
            return Still && Window && Window->Id == Active && Waiting[Active]-- <= 0 ? Window : nullptr;
        };
        const auto Answer = [&](const QString& Title, const std::function<void(const TManagedWindow&)>& Control) {
            const TManagedWindow* Window = IsActive(Title);
            if (Window != nullptr) {
                Control(*Window);
                Waiting[Active] = 15;
            }
            return Window != nullptr;
        };
        const auto Press = [&Display](const char* Keys) {
            return [&Display, Keys](const TManagedWindow&) { Display.PressKeys(QString::fromLatin1(Keys)); };
        };
        const auto ClickOk = [&Display](const TManagedWindow& Page) { Display.Click(OkButtonOf(Page)); };
        Answer(QStringLiteral("Information"), Press("Return")) || Answer(QStringLiteral("Tarvex View Settings"), ClickOk)
            || Answer(QStringLiteral("International"), ClickOk)
            || Answer(QStringLiteral("Tarvex Upgrade Notes"), Press("alt+F4"))  // its close box
            || (!WindowTitled(Found, Setup) && !AskedFor() && Answer(Note, Press("Return")));  // Yes
        return WindowTitled(Found, Setup) && WindowTitled(Found, Note) && WindowTitled(Found, MainFormCaption);
    }, Windows)) << Errors() << WindowList(Windows);
    ASSERT_TRUE(AllLogs().contains(QStringLiteral("Test meeting asked for")));

    // OK on the setup screen; the main window is the one worked in then, the note still open.
    Display.Click(OkButtonOf(*WindowTitled(Windows, Setup)));
    const bool MainActive = WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
        const TManagedWindow* Main = WindowTitled(Found, MainFormCaption);
        return !WindowTitled(Found, Setup) && WindowTitled(Found, Note) && Main && Display.ActiveWindow() == Main->Id;
    }, Windows);
    ASSERT_TRUE(MainActive) << "active: " << ActiveOf(Windows) << Errors() << WindowList(Windows);

    // Return leaves the note open; Ctrl+M, pressed after it, opens the setup screen again.
    Display.PressKeys(QStringLiteral("Return"));
    Display.PressKeys(QStringLiteral("ctrl+m"));
    ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
        return WindowTitled(Found, Setup) != nullptr;
    }, Windows)) << "active: " << ActiveOf(Display.Windows()) << Errors() << WindowList(Windows);
    EXPECT_TRUE(WindowTitled(Windows, Note)) << WindowList(Windows);
}

// The middle of the close box openbox puts at the right-hand end of Window's title bar.
QPoint CloseBoxOfManaged(const TManagedWindow& Window)
{
    const int Title = Window.Frame.height() - Window.Size.height() - 1;
    return QPoint(Window.Frame.right() - Title / 2, Window.Frame.top() + Title / 2);
}

// Exit asked for while a step of the boot waits ends the program: the main window's close box,
// then Yes (Return) to "Do you really want to exit?", while the first run's upgrade notes are
// read, and while the start-up wizard of a later start waits. The process ends with its log
// closed, and nothing of the boot comes after the exit (the next race's details used to appear by
// themselves, and the program stayed in its loop for good); the boot counts as finished.
TEST_F(ProgramTest, UnderAWindowManagerAnExitDuringTheBootEndsTheProgram)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    struct TCase {
        const char* Waiting;  // the title of the window a boot step waits on
        const char* Answers;  // for the windows before it
    };
    // The first start of a new data area, then a later one.
    for (const TCase& Case : {TCase{"Tarvex Upgrade Notes", "Information=Yes|Tarvex View Settings=Cancel|International=Cancel"},
                              TCase{"Tarvex Startup Wizard", ""}}) {
        SCOPED_TRACE(Case.Waiting);
        FExtra = QProcessEnvironment();
        QProcess Program;
        StartOnDisplay(Program, Display, QString::fromLatin1(Case.Answers));
        const auto Stop = EndedWithTheScope(Program);
        const auto Errors = [&Program] { return ErrorsOf(Program); };
        const QString Waiting = QString::fromLatin1(Case.Waiting);
        QList<TManagedWindow> Windows;
        ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
            const TManagedWindow* Shown = WindowTitled(Found, Waiting);
            return Shown && WindowTitled(Found, MainFormCaption) && Display.ActiveWindow() == Shown->Id;
        }, Windows)) << Errors() << WindowList(Windows);
        const bool DetailsBefore = WindowTitled(Windows, NextRaceDetailsTitle) != nullptr;
        Display.Click(CloseBoxOfManaged(*WindowTitled(Windows, MainFormCaption)));
        ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
            const TManagedWindow* Question = WindowTitled(Found, QStringLiteral("Tarvex Exit"));
            return Question && Display.ActiveWindow() == Question->Id;
        }, Windows)) << Errors() << WindowList(Windows);
        Display.PressKeys(QStringLiteral("Return"));
        // Looked at until the program has ended: no window of the boot's later steps comes. The
        // exit line a user exit may show is read and answered.
        bool DetailsCame = false;
        QElapsedTimer Timer;
        Timer.start();
        while (Program.state() == QProcess::Running && Timer.elapsed() < StartTimeoutMs) {
            const QList<TManagedWindow> Now = Display.Windows();
            DetailsCame = DetailsCame || (!DetailsBefore && WindowTitled(Now, NextRaceDetailsTitle));
            if (const TManagedWindow* Line = WindowTitled(Now, QStringLiteral("Information")); Line && Display.ActiveWindow() == Line->Id)
                Display.PressKeys(QStringLiteral("Return"));
            Program.waitForFinished(200);
        }
        ASSERT_EQ(Program.state(), QProcess::NotRunning) << "still running after the exit" << Errors();
        EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Program.exitCode(), 0) << Errors();
        EXPECT_FALSE(DetailsCame) << "the boot went on after the exit";
        EXPECT_TRUE(AllLogs().contains(QStringLiteral("System closing down, called by QuitProg")));
        EXPECT_FALSE(QFile::exists(JoinPath(BootFolder(), QStringLiteral("TarvexBootFailed"))));
        EXPECT_FALSE(QFile::exists(LockFile()));
    }
    // The next start is the only program, and boots to its end.
    const TRun Next = Run();
    EXPECT_EQ(Next.ExitCode, 0) << Next.Errors.toStdString();
    EXPECT_FALSE(Next.Errors.contains(QStringLiteral("already running"))) << Next.Errors.toStdString();
}

// The laps a race file holds, all drivers together; none when there is no file.
int KeyedRaceLaps(const QString& File)
{
    if (!QFile::exists(File))
        return 0;
    int Laps = 0;
    for (const auto& [Name, Times] : KilledRaceTimes(File))
        Laps += int(Times.size());
    return Laps;
}

// A race timed by keys, taken up after the program crashed (started again by its crash reporter)
// and after it was killed (the next start asks "Resume Race", answered Yes with the keys): the
// race screen the program opens is the window worked in, and keys 1 and 2 count laps at once,
// with no click on it first. The boxes on the way are answered with Return, as a user does.
TEST_F(ProgramTest, UnderAWindowManagerARaceTakenUpAfterACrashCountsTheKeysAtOnce)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    ASSERT_EQ(Run().ExitCode, 0);  // the data area is made, the first runs are over
    ASSERT_TRUE(PlaceClubDayMeeting());
    CreateGlobalData();
    const std::shared_ptr<void> FreeData(nullptr, [](void*) { FreeGlobalData(); });
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    const QString StateFile = JoinPath(BootFolder(), QStringLiteral("CrashState") + ExeVersion);
    const QString Interim = InArea(QStringLiteral("Meeting Results/Club Day/Race Result01.int"));
    struct TCase {
        const char* Name;
        bool Restarted;  // by the crash reporter; otherwise a start after a kill
    };
    for (const TCase& Case : {TCase{"crash restart", true}, TCase{"start after a kill", false}}) {
        SCOPED_TRACE(Case.Name);
        QFile::remove(Interim);
        // Race 1 of the meeting started half a minute ago.
        const TTimeStamp Start = DateTimeToTimeStamp(QDateTime::currentDateTime().addSecs(-30));
        WriteFileBytes(StateFile, "ER\r\n" + QByteArray::number(Start.Time) + "\r\n" + QByteArray::number(Start.Date)
                                      + "\r\n1\r\n\r\n");
        FExtra = QProcessEnvironment();
        if (Case.Restarted)
            FExtra.insert(QString::fromLatin1(CrashRestartVariable), QStringLiteral("1"));
        QProcess Program;
        StartOnDisplay(Program, Display, QString());
        const auto Stop = EndedWithTheScope(Program);
        const auto Errors = [&Program] { return ErrorsOf(Program); };
        // The boxes on the way ("Resume Race", a note of the meeting's load) answered with Return as
        // each comes up active, until the race is taken up and the windows stand still.
        const QStringList Boxes = {QStringLiteral("Resume Race"), QStringLiteral("Information"), QStringLiteral("Warning")};
        QList<TManagedWindow> Windows;
        ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
            const QString Active = Display.ActiveWindow();
            for (const QString& Box : Boxes)
                if (const TManagedWindow* Window = WindowTitled(Found, Box); Window && Window->Id == Active) {
                    Display.PressKeys(QStringLiteral("Return"));
                    return false;
                }
            return AllLogs().contains(QStringLiteral("Enter proc           : RunRaceStart2"))
                   && !WindowTitled(Found, QStringLiteral("Please wait")) && WindowTitled(Found, MainFormCaption);
        }, Windows)) << Errors();
        const int Before = KeyedRaceLaps(Interim);
        Display.PressKeys(QStringLiteral("1"));
        Display.PressKeys(QStringLiteral("2"));
        EXPECT_TRUE(KilledRaceWaitFor(Program, [&] { return KeyedRaceLaps(Interim) >= Before + 2; }))
            << "laps " << KeyedRaceLaps(Interim) << "; active " << Display.ActiveWindow().toStdString() << " of"
            << WindowList(Display.Windows());
    }
}

// A race of a meeting that has run a race before it, taken up after a crash restart and after a
// kill ("Resume Race" answered Yes with Return): no box stands between the answer and the race
// screen, which opens while the race runs on. The meeting's load used to name the next race in a
// box ("Meeting reloaded: next race to be run set to: ...") that held the race screen until it was
// answered. The warnings of the meeting's entries are answered unseen; every other window that
// becomes active on the way is a box that held the race.
TEST_F(ProgramTest, UnderAWindowManagerARaceTakenUpOpensItsScreenWithNoBoxOnTheWay)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    ASSERT_EQ(Run().ExitCode, 0);
    ASSERT_TRUE(PlaceClubDayMeeting());
    // A stored race of the meeting's second row, Buggy B.
    QByteArray Stored = ReadFileBytes(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"));
    Stored.replace("\r\nBuggy,A,", "\r\nBuggy,B,");
    WriteFileBytes(InArea(QStringLiteral("Meeting Results/Club Day/Race Result01.dat")), Stored);
    const QString StateFile = JoinPath(BootFolder(), QStringLiteral("CrashState") + ExeVersion);
    for (const bool Restarted : {true, false}) {
        SCOPED_TRACE(Restarted ? "crash restart" : "start after a kill");
        // Race 1 of the meeting, the next after the stored race, started half a minute ago.
        const TTimeStamp Start = DateTimeToTimeStamp(QDateTime::currentDateTime().addSecs(-30));
        WriteFileBytes(StateFile, "ER\r\n" + QByteArray::number(Start.Time) + "\r\n" + QByteArray::number(Start.Date)
                                      + "\r\n1\r\n\r\n");
        FExtra = QProcessEnvironment();
        if (Restarted)
            FExtra.insert(QString::fromLatin1(CrashRestartVariable), QStringLiteral("1"));
        QProcess Program;
        StartOnDisplay(Program, Display, QStringLiteral("Warning=OK"));
        const auto Stop = EndedWithTheScope(Program);
        const auto Errors = [&Program] { return ErrorsOf(Program); };
        // The wait boxes on the way ("Please wait-Tarvex Restarting...") ask for nothing.
        const QStringList Expected = {MainFormCaption, CurrentQualifyingTitle, NextRaceDetailsTitle, QStringLiteral("Race: "),
                                      QStringLiteral("Please wait")};
        QStringList Held;
        QList<TManagedWindow> Windows;
        ASSERT_TRUE(WaitForWindows(Display, Program, [&](const QList<TManagedWindow>& Found) {
            // From the main window on (the booting window and the splash come before it).
            const QString Active = WindowTitled(Found, MainFormCaption) ? Display.ActiveWindow() : QString();
            for (const TManagedWindow& Window : Found) {
                if (!IsProgramWindow(Window) || Window.Id != Active
                    || std::any_of(Expected.begin(), Expected.end(), [&](const QString& Title) { return Window.Title.startsWith(Title); }))
                    continue;
                if (!Window.Title.startsWith(QStringLiteral("Resume Race")))
                    Held << Window.Title;
                Display.PressKeys(QStringLiteral("Return"));
                return false;
            }
            return AllLogs().contains(QStringLiteral("Enter proc           : RunRaceStart2"))
                   && WindowTitled(Found, QStringLiteral("Race: ")) && !WindowTitled(Found, QStringLiteral("Please wait"));
        }, Windows)) << Errors() << WindowList(Windows);
        EXPECT_TRUE(Held.isEmpty()) << Held.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(AllLogs().contains(QStringLiteral("Meeting reloaded: next race to be run set to")));
    }
}

// A saved rectangle of a window as the layout file holds it: left, top, inclusive right and bottom.
QRect SavedWindowRect(const QString& LayoutFile, const QString& Form)
{
    const QString Text = QString::fromUtf8(ReadFileBytes(LayoutFile));
    const auto Value = [&](const char* Key) {
        const QRegularExpression Line(QRegularExpression::escape(Form + QLatin1Char('.') + QLatin1String(Key))
                                      + QStringLiteral("=(-?\\d+)"));
        const QRegularExpressionMatch Found = Line.match(Text);
        return Found.hasMatch() ? Found.captured(1).toInt() : INT_MIN;
    };
    return QRect(QPoint(Value("TopX"), Value("TopY")), QPoint(Value("BottomX"), Value("BottomY")));
}

// A saved place of a window, as the layout file of preference set 01 holds it ("TopX", "TopY").
QPoint SavedWindowCorner(const QString& LayoutFile, const QString& Form) { return SavedWindowRect(LayoutFile, Form).topLeft(); }

// The window titled Title once it has stood in the same place at the same size for a dozen looks
// running while Ready holds (a busy machine places it late); nothing once Program has ended or
// after four minutes.
std::optional<TManagedWindow> StillWindow(const TManagedDisplay& Display, QProcess& Program, const QString& Title,
                                          const std::function<bool()>& Ready = {})
{
    std::optional<TManagedWindow> Last;
    int Still = 0;
    QElapsedTimer Looking;
    Looking.start();
    while (Still < 12 && Looking.elapsed() < 4 * StartTimeoutMs && !Program.waitForFinished(100)) {
        // The list is kept while its window is read.
        const QList<TManagedWindow> Windows = Display.Windows();
        const TManagedWindow* Window = WindowTitled(Windows, Title);
        const bool Seen = Window != nullptr && Window->Frame.isValid() && (!Ready || Ready());
        Still = Seen && Last && Window->Frame == Last->Frame && Window->Size == Last->Size ? Still + 1 : 0;
        Last = Seen ? std::optional<TManagedWindow>(*Window) : std::nullopt;
    }
    return Still == 12 ? Last : std::nullopt;
}

// The floating next-race window comes back where it was left, to the pixel, start after start:
// its saved place is its frame's corner, and that is where the window manager shows it again
// (it used to climb a title bar's height at every start).
TEST_F(ProgramTest, UnderAWindowManagerTheNextRaceWindowKeepsItsPlaceStartAfterStart)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo or xprop is not installed";
    FExtra.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    FExtra.insert(QStringLiteral("DISPLAY"), Display.Name());
    // Each start closes as the user's File > Exit does, which saves the windows' places, once the
    // test has seen the window stand still on the screen (a busy machine places it late).
    FExtra.insert(QStringLiteral("TARVEX_QUIT_AFTER_BOOT"), QStringLiteral(" "));
    const QString QuitSignal = JoinPath(Home(), QStringLiteral("close-now"));
    FExtra.insert(QStringLiteral("TARVEX_QUIT_WHEN_FILE"), QuitSignal);
    FExtra.insert(QStringLiteral("TARVEX_ANSWERS"), QStringLiteral("Tarvex Exit=Yes"));
    FExtra.insert(QStringLiteral("TARVEX_GRAB_MAIN_WINDOW"), JoinPath(Home(), QStringLiteral("main.png")));
    const QString Layout = InArea(QStringLiteral("Preference Files/Components01.dat"));
    QList<QPoint> Saved;
    QList<QRect> Shown;
    for (int Round = 0; Round < 4; ++Round) {
        SCOPED_TRACE(Round);
        QFile::remove(QuitSignal);
        QProcess Program;
        Start(Program, false);
        ASSERT_TRUE(Program.waitForStarted(StartTimeoutMs));
        const std::optional<TManagedWindow> Window = StillWindow(Display, Program, NextRaceDetailsTitle);
        ASSERT_TRUE(Window) << "the window never stood still; the program ended with "
                            << ReadFileBytes(Program.property("ErrorFile").toString()).toStdString();
        WriteFileBytes(QuitSignal, QByteArray());
        ASSERT_TRUE(Program.waitForFinished(StartTimeoutMs));
        ASSERT_EQ(Program.exitCode(), 0) << ReadFileBytes(Program.property("ErrorFile").toString()).toStdString();
        Saved.append(SavedWindowCorner(Layout, QStringLiteral("NextRaceDetailsForm")));
        Shown.append(Window->Frame);
    }
    // The first start places the window by itself; every later one shows it where the last left it.
    for (int Round = 1; Round < Saved.size(); ++Round) {
        EXPECT_EQ(Saved.at(Round), Saved.at(0)) << "saved after start " << Round;
        EXPECT_EQ(Shown.at(Round).topLeft(), Saved.at(Round - 1)) << "shown at start " << Round;
        EXPECT_EQ(Shown.at(Round).size(), Shown.at(0).size()) << "shown at start " << Round;
    }
}

// The next-race window the user left larger than its texts comes back at that size start after
// start, a meeting loaded by the start-up wizard's Continue: it used to be sized to its texts again
// at every start (600 x 140 came back 514 x 138), and its saved height then lost 10 pixels a start.
TEST_F(ProgramTest, UnderAWindowManagerTheNextRaceWindowKeepsItsSizeStartAfterStart)
{
    TManagedDisplay Display(LaptopScreen);
    if (!Display.Usable() || !TManagedDisplay::CanClick())
        GTEST_SKIP() << "Xvfb, openbox, xwininfo, xprop or xdotool is not installed";
    ASSERT_EQ(Run().ExitCode, 0);  // the data area and preference set 01 with its layout file
    ASSERT_TRUE(PlaceClubDayMeeting());
    const QString Layout = InArea(QStringLiteral("Preference Files/Components01.dat"));
    const QRect Left(QPoint(300, 200), QSize(600, 140));
    WriteFileBytes(Layout, ReadFileBytes(Layout) + "\r\n[FormsData]\r\nNextRaceDetailsForm.TopX=300\r\n"
                                                  "NextRaceDetailsForm.TopY=200\r\nNextRaceDetailsForm.BottomX=899\r\n"
                                                  "NextRaceDetailsForm.BottomY=339\r\n");
    ASSERT_EQ(SavedWindowRect(Layout, QStringLiteral("NextRaceDetailsForm")), Left);
    for (int Round = 0; Round < 3; ++Round) {
        SCOPED_TRACE(Round);
        const qsizetype Continued = AllLogs().count(QStringLiteral("Processing Startup Wizard"));
        // The wizard continues the meeting that Meeting.ini names; the meeting's notices are read.
        QProcess Program;
        StartOnDisplay(Program, Display, QStringLiteral("Warning=Yes|Error=Yes|Information=Yes|Tarvex Startup Wizard=OK|"
                                                        "Tarvex Exit=Yes"));
        const auto Stop = EndedWithTheScope(Program);
        ASSERT_TRUE(Program.waitForStarted(StartTimeoutMs));
        // Looked at once the wizard's Continue has loaded the meeting and shown its next race.
        const std::optional<TManagedWindow> Window = StillWindow(Display, Program, NextRaceDetailsTitle, [&] {
            return AllLogs().count(QStringLiteral("Processing Startup Wizard")) > Continued;
        });
        ASSERT_TRUE(Window) << "the window never stood still; the program wrote " << ErrorsOf(Program);
        EXPECT_EQ(Window->Size, Left.size()) << Window->Size.width() << "x" << Window->Size.height();
        // Closed as the user closes the main window: a click on its title bar, the close key.
        const QList<TManagedWindow> Windows = Display.Windows();
        const TManagedWindow* Main = WindowTitled(Windows, MainFormCaption);
        ASSERT_NE(Main, nullptr);
        Display.Click(QPoint(Main->Frame.center().x(), Main->Frame.top() + 8));
        Display.PressKeys(QStringLiteral("alt+F4"));
        ASSERT_TRUE(Program.waitForFinished(StartTimeoutMs)) << ErrorsOf(Program);
        const QRect Saved = SavedWindowRect(Layout, QStringLiteral("NextRaceDetailsForm"));
        EXPECT_EQ(Saved.size(), Left.size()) << "saved " << Saved.width() << "x" << Saved.height();
        if (HasFailure())
            break;
    }
}

// The link's peer settings in Settings.ini used to be erased by the next start's rewrite, so
// after a restart the link listened on every address and broadcast again. They survive two real
// starts now, and the link then listens only on the address that reaches its peer.
// No Tarvex.ini, and the older release's one a FIFO: it is refused at once (never waited on),
// the start goes on with the defaults and the log says why it was not copied.
TEST_F(ProgramTest, AnOlderReleasesBootIniThatIsAFifoIsRefusedAtOnce)
{
    ASSERT_TRUE(QFile::remove(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini"))));
    QDir().mkpath(JoinPath(BootFolder(), QStringLiteral("2017.1")));
    // Released well inside the start's minute: a start that waited on it ends, and fails here.
    TFifoRelease Fifo(JoinPath(BootFolder(), QStringLiteral("2017.1/Tarvex.ini")), std::chrono::seconds(30));
    ASSERT_TRUE(Fifo.Made());
    const TRun Run = this->Run();
    ASSERT_TRUE(Run.Finished);
    EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    EXPECT_FALSE(Fifo.Released()) << "the start waited on the older Tarvex.ini";
    EXPECT_TRUE(AllLogs().contains(QStringLiteral("The older release's boot ini file was not copied")));
    EXPECT_TRUE(AllLogs().contains(QStringLiteral("not a regular file but a FIFO")));
    EXPECT_FALSE(QFileInfo(JoinPath(BootFolder(), QStringLiteral("2017.1/Tarvex.ini"))).isFile());
}

// A log file forced by Tarvex.ini that is a FIFO is refused at once with the reason, and the
// session is logged under the default name.
TEST_F(ProgramTest, AForcedLogFileThatIsAFifoIsRefusedAndTheSessionLoggedAnyway)
{
    const QString Forced = JoinPath(Home(), QStringLiteral("forced.log"));
    TFifoRelease Fifo(Forced, std::chrono::seconds(30));
    ASSERT_TRUE(Fifo.Made());
    WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini")),
                   "[Sounds]\r\nDoNotUseSpeech=1\r\n[Development]\r\nForceLogFile=" + Forced.toUtf8() + "\r\n");
    const TRun Run = this->Run();
    ASSERT_TRUE(Run.Finished);
    EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    EXPECT_FALSE(Fifo.Released()) << "the log waited on a FIFO";
    EXPECT_TRUE(Run.Errors.contains(Forced + QStringLiteral(" not a regular file but a FIFO"))) << Run.Errors.toStdString();
    EXPECT_TRUE(AllLogs().contains(QStringLiteral("could not be opened: ") + Forced)) << SessionLogs().join(',').toStdString();
    EXPECT_TRUE(AllLogs().contains(QStringLiteral("Tarvex: booting ")));
}

TEST_F(ProgramTest, TheLinksPeerSettingsSurviveStartsAndAreUsed)
{
    ASSERT_EQ(Run().ExitCode, 0);
    QString Text = Settings();
    Text += QStringLiteral("[MasterSlave]\r\nPeerAddress=127.0.0.2\r\n[FromALaterVersion]\r\nKey=its value\r\n");
    WriteFileBytes(InArea(QStringLiteral("Settings.ini")), Text.toUtf8());
    for (int Start = 0; Start < 2; ++Start) {
        ASSERT_EQ(Run().ExitCode, 0);
        EXPECT_TRUE(Settings().contains(QStringLiteral("[MasterSlave]\r\nPeerAddress=127.0.0.2\r\n"))) << Start;
        EXPECT_TRUE(Settings().contains(QStringLiteral("[FromALaterVersion]\r\nKey=its value\r\n"))) << Start;
    }

    // The link of this data area, with a key in this home's store.
    const QString OldArea = VersionDataArea;
    const QByteArray OldStore = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", JoinPath(Home(), QStringLiteral(".local/share")).toUtf8());
    VersionDataArea = DataArea();
    CreateGlobalData();
    StoreMasterSlaveKey(QStringLiteral("program-test-link-key-4711"));
    LivePreferences->OptionsMasterSlave = true;
    LivePreferences->MasterSlaveOption = MASTER_SLAVE_SLAVE;
    QUdpSocket Probe;
    ASSERT_TRUE(Probe.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    LivePreferences->MasterSlavePort = Probe.localPort();
    Probe.close();
    {
        TScriptedDialogs Dialogs;
        SetupMasterSlave();
        EXPECT_TRUE(MasterSlaveLinked());
        const QHostAddress Listening(MasterSlaveListenAddress());
        EXPECT_TRUE(Listening.isLoopback()) << MasterSlaveListenAddress().toStdString();
        EXPECT_EQ(MasterSlavePeerAddress(), QStringLiteral("127.0.0.2"));
        ShutdownMasterSlave(*LivePreferences);
    }
    StoreMasterSlaveKey(QString());
    FreeGlobalData();
    VersionDataArea = OldArea;
    qputenv("XDG_DATA_HOME", OldStore);
}

} // namespace

namespace {

// Every file of Folder below it, by its path from Folder, with its bytes; links and what is no
// regular file by what they stand for.
std::map<QString, QByteArray> FilesBelow(const QString& Folder)
{
    std::map<QString, QByteArray> Files;
    QDirIterator It(Folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        const QFileInfo Info(Path);
        const QString Name = QDir(Folder).relativeFilePath(Path);
        constexpr qint64 MostComparedBytes = 64 * 1024 * 1024;
        Files[Name] = Info.isSymLink()                      ? "link to " + QFile::encodeName(Info.symLinkTarget())
                      : !Info.isFile()                      ? QByteArray("no regular file")
                      : Info.size() > MostComparedBytes     ? "size " + QByteArray::number(Info.size())
                                                            : ReadFileBytes(Path);
    }
    return Files;
}

// How a power cut, a mistake or a stray program can leave a file the program keeps.
struct TFileDamage {
    const char* Name;
    bool Detectable;  // the file no longer reads as what it was: its reader must say so
    std::function<bool(const QString&)> Make;
};

std::vector<TFileDamage> FileDamages()
{
    const auto Replace = [](const QString& Path) {
        return QFile::remove(Path) || QDir(Path).removeRecursively();
    };
    return {
        {"cut short", false, [](const QString& Path) { QFile File(Path); return File.resize(File.size() / 2); }},
        {"NULs appended", true,
         [](const QString& Path) {
             QFile File(Path);
             return File.open(QIODevice::Append) && File.write(QByteArray(4, '\0')) == 4;
         }},
        {"tail overwritten by NULs", true,
         [](const QString& Path) {
             QFile File(Path);
             const qint64 Tail = std::max<qint64>(1, File.size() / 4);
             return File.open(QIODevice::ReadWrite) && File.seek(File.size() - Tail) && File.write(QByteArray(Tail, '\0')) == Tail;
         }},
        {"empty", false, [](const QString& Path) { QFile File(Path); return File.resize(0); }},
        {"FIFO", true,
         [Replace](const QString& Path) { return Replace(Path) && ::mkfifo(QFile::encodeName(Path).constData(), 0600) == 0; }},
        {"folder", true, [Replace](const QString& Path) { return Replace(Path) && QDir().mkpath(Path); }},
        {"/dev/zero link", true,
         [Replace](const QString& Path) { return Replace(Path) && QFile::link(QStringLiteral("/dev/zero"), Path); }},
        {"huge sparse", true, [](const QString& Path) { QFile File(Path); return File.resize(qint64(1) << 40); }},
        {"unwritable", false,
         [](const QString& Path) { return QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::ReadGroup); }},
    };
}

// A file the program keeps, where it lies in the home, and what its damage is told with.
struct TKeptFileKind {
    const char* Name;
    QString Path;            // from the home
    QStringList BoxTexts;    // what a box says of a detectable damage (the program's standard error)
    bool HaltsWhenUnwritable = false;
    QStringList AnyBoxText = {}; // one of these is shown in a box for a detectable damage
    QStringList NeverShown = {}; // what no start on this kind of damage shows
    QStringList Logged = {};     // what every start on it logs all the same
};

// A line of Said names FileName with a reason it was not read.
bool TellsOfDamage(const QString& Said, const QString& FileName)
{
    static const QStringList Reasons = {QStringLiteral("could not be read"), QStringLiteral("Error opening file"),
                                        QStringLiteral("NUL bytes"), QStringLiteral("not a regular file"),
                                        QStringLiteral("more than the"), QStringLiteral("refused")};
    for (const QString& Line : Said.split(QLatin1Char('\n')))
        if (Line.contains(FileName) && std::any_of(Reasons.cbegin(), Reasons.cend(), [&Line](const QString& Why) { return Line.contains(Why); }))
            return true;
    return false;
}

class ProgramFileDamageTest : public ProgramTest {
protected:
    // A data area as a meeting day leaves it: the club meeting loaded at every start (the
    // automatic start option), every file written once by a start before.
    void SetUp() override
    {
        ProgramTest::SetUp();
        WriteFileBytes(JoinPath(BootFolder(), QStringLiteral("Tarvex.ini")),
                       "[Sounds]\r\nDoNotUseSpeech=1\r\n[Development]\r\nAutoStartupOption=2\r\n");
        ASSERT_EQ(Run().ExitCode, 0);
        ASSERT_TRUE(PlaceClubDayMeeting());
        ASSERT_EQ(Run().ExitCode, 0);
        ASSERT_EQ(Run().ExitCode, 0);
        FPristine = JoinPath(FKept.path(), QStringLiteral("home"));
        ASSERT_TRUE(CopyFolder(Home(), FPristine));
    }

    static bool CopyFolder(const QString& From, const QString& To)
    {
        QDir().mkpath(To);
        QDirIterator It(From, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        bool Ok = true;
        while (It.hasNext()) {
            const QString Path = It.next();
            const QString Target = JoinPath(To, QDir(From).relativeFilePath(Path));
            if (QFileInfo(Path).isDir())
                Ok = QDir().mkpath(Target) && Ok;
            else
                Ok = QFile::copy(Path, Target) && Ok;
        }
        return Ok;
    }

    // The home as SetUp left it again.
    void RestoreHome()
    {
        QDir Home(this->Home());
        for (const QString& Name : Home.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString Path = Home.filePath(Name);
            if (!QFile::remove(Path))
                QDir(Path).removeRecursively();
        }
        ASSERT_TRUE(CopyFolder(FPristine, this->Home()));
    }

    // What every start writes anew (the logs, the markers, the crash state, Settings.ini's
    // rewrite, temporary files) is left out; so are the damaged file and the copy kept of it.
    static bool WrittenAtEveryStart(const QString& Name, const QString& Damaged)
    {
        static const QRegularExpression Every(QStringLiteral(
            "(^|/)(Log Files/|Temporary Files/|Boot\\.log$|Settings\\.ini$|TarvexBootFailed$|TarvexNotClosed$|CrashState|"
            "Tarvex\\.lock$|stderr-|Restart History)"));
        return Every.match(Name).hasMatch() || Name == Damaged || Name.startsWith(Damaged + QStringLiteral(".damaged"));
    }

    void StartOnEachDamage(const TKeptFileKind& Kind)
    {
        for (const TFileDamage& Damage : FileDamages()) {
            SCOPED_TRACE(std::string(Kind.Name) + ", " + Damage.Name);
            RestoreHome();
            const std::map<QString, QByteArray> Before = FilesBelow(Home());
            const QString Path = JoinPath(Home(), Kind.Path);
            if (!Damage.Make(Path)) {
                ADD_FAILURE() << "the damage could not be made";
                continue;
            }
            const auto Restore = qScopeGuard([&Path] {
                QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            });
            QElapsedTimer Timer;
            Timer.start();
            const TRun Run = this->Run();
            // Far above a start's few seconds, for a loaded machine: a start that waits on the
            // file or reads it without end never ends at all.
            ASSERT_TRUE(Run.Finished) << "no end after " << Timer.elapsed() << " ms";
            const bool Halts = Kind.HaltsWhenUnwritable && std::string(Damage.Name) == "unwritable";
            if (Halts) {
                EXPECT_NE(Run.ExitCode, 0);
            } else {
                EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
            }
            const QString FileName = QFileInfo(Path).fileName();
            const QString Said = AllLogs() + QString::fromUtf8(ReadFileBytes(JoinPath(BootFolder(), QStringLiteral("Boot.log"))));
            if (Damage.Detectable) {
                EXPECT_TRUE(TellsOfDamage(Said, FileName)) << "the log does not name " << FileName.toStdString();
                for (const QString& Text : Kind.BoxTexts)
                    EXPECT_TRUE(Run.Errors.contains(Text)) << Text.toStdString() << "\n" << Run.Errors.toStdString();
                if (!Kind.AnyBoxText.isEmpty()) {
                    EXPECT_TRUE(std::any_of(Kind.AnyBoxText.cbegin(), Kind.AnyBoxText.cend(),
                                            [&Run](const QString& Text) { return Run.Errors.contains(Text); }))
                        << Run.Errors.toStdString();
                }
            }
            // A file emptied or cut short still reads, as one with fewer keys (an empty
            // Settings.ini is a first run); a damaged one is told and changes nothing else.
            if (Damage.Detectable) {
                for (const QString& Text : Kind.NeverShown)
                    EXPECT_FALSE(Run.Errors.contains(Text)) << Text.toStdString();
                for (const QString& Text : Kind.Logged)
                    EXPECT_TRUE(Said.contains(Text)) << Text.toStdString();
            }
            // Nothing else of the day is lost or changed.
            const std::map<QString, QByteArray> After = FilesBelow(Home());
            for (const auto& [Name, Bytes] : Before) {
                if (WrittenAtEveryStart(Name, Kind.Path))
                    continue;
                const auto Found = After.find(Name);
                EXPECT_TRUE(Found != After.end() && Found->second == Bytes) << Name.toStdString() << " changed";
            }
        }
    }

    // The club day's result of its Buggy race, written where the meeting keeps it, and the home
    // kept as it is then for RestoreHome.
    static QString ResultPath()
    {
        return QStringLiteral("Tarvex/") + ExeVersion + QStringLiteral("/Meeting Results/Club Day/Race Result01.dat");
    }
    bool PlaceRaceResult()
    {
        QByteArray Result = ReadFileBytes(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"));
        Result.replace("\nBuggy,A,", "\nBuggy,B,");
        WriteFileBytes(JoinPath(Home(), ResultPath()), Result);
        if (Run().ExitCode != 0)
            return false;
        QDir(FPristine).removeRecursively();
        return CopyFolder(Home(), FPristine);
    }

    QTemporaryDir FKept;
    QString FPristine;
};

TEST_F(ProgramFileDamageTest, ADamagedBootIniStartsOnTheDefaultsAndSaysSo)
{
    StartOnEachDamage({"Tarvex.ini", QStringLiteral(".local/share/Tarvex/Tarvex.ini"),
                       {QStringLiteral("Tarvex.ini could not be read"), QStringLiteral("default data area")}});
}

TEST_F(ProgramFileDamageTest, ADamagedSettingsIniIsToldAndTheStartIsNoFirstRun)
{
    StartOnEachDamage({"Settings.ini", QStringLiteral("Tarvex/") + ExeVersion + QStringLiteral("/Settings.ini"),
                       {QStringLiteral("Settings.ini could not be read")}, true, {},
                       {QStringLiteral("First run on this build of Tarvex")},
                       // The meeting Meeting.ini names is loaded.
                       {QStringLiteral("LoggingCopyToLogFile,") + InArea(QStringLiteral("Meeting Results/Club Day/Entries Data.dat"))}});
}

// A power cut's NULs at the end of Settings.ini lose nothing it held before them: the run
// counters go on from where they were.
TEST_F(ProgramFileDamageTest, SettingsIniCutOffByAPowerCutKeepsWhatItHeldBeforeTheDamage)
{
    const QString Settings = JoinPath(Home(), QStringLiteral("Tarvex/") + ExeVersion + QStringLiteral("/Settings.ini"));
    const auto Runs = [&Settings] {
        return TIniFile(Settings, TFileKind::SettingsIni).ReadInteger(QStringLiteral("Boot"), QStringLiteral("RunsOnThisBuild"), 0);
    };
    const int Before = Runs();
    ASSERT_GE(Before, 3);
    QFile File(Settings);
    ASSERT_TRUE(File.open(QIODevice::Append));
    ASSERT_EQ(File.write(QByteArray(300, '\0')), 300);
    File.close();
    const QByteArray Damaged = ReadFileBytes(Settings);
    const TRun Run = this->Run();
    ASSERT_TRUE(Run.Finished);
    EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    EXPECT_TRUE(Run.Errors.contains(QStringLiteral("The settings it held before the damage are used"))) << Run.Errors.toStdString();
    EXPECT_FALSE(Run.Errors.contains(QStringLiteral("First run on this build of Tarvex")));
    EXPECT_EQ(Runs(), Before + 1);
    EXPECT_EQ(ReadFileBytes(Settings + QStringLiteral(".damaged")), Damaged);
}

TEST_F(ProgramFileDamageTest, ADamagedMeetingIniIsKeptAsideAndTold)
{
    StartOnEachDamage({"Meeting.ini", QStringLiteral("Tarvex/") + ExeVersion + QStringLiteral("/Meeting.ini"),
                       {QStringLiteral("Meeting.ini could not be read"), QStringLiteral("use Load")}});
}

TEST_F(ProgramFileDamageTest, ADamagedPreferenceSetOffersABackupCopy)
{
    StartOnEachDamage({"preference set", QStringLiteral("Tarvex/") + ExeVersion + QStringLiteral("/Preference Files/Preferences01.prf"),
                       {QStringLiteral("Load data from a backup copy?")}});
}

// A file that cannot be opened is told with the reason; one that opens but is damaged offers a
// backup copy.
TEST_F(ProgramFileDamageTest, DamagedEntriesOfferABackupCopy)
{
    StartOnEachDamage({"entries", QStringLiteral("Tarvex/") + ExeVersion + QStringLiteral("/Meeting Results/Club Day/Entries Data.dat"),
                       {}, false, {QStringLiteral("Load data from a backup copy?"), QStringLiteral("Error opening entry file:")}});
}

TEST_F(ProgramFileDamageTest, ADamagedLayoutFileGivesCentredWindows)
{
    StartOnEachDamage({"layout file", QStringLiteral("Tarvex/") + ExeVersion + QStringLiteral("/Preference Files/Components01.dat"), {}});
}

// Each damage of a race result (FIFO, folder, link to a device, huge, NULs, cut short) is told
// once a start, with the reason the file was refused, and the start goes on; nothing else of
// the day changes.
TEST_F(ProgramFileDamageTest, ADamagedRaceResultIsToldOnceAStartWithItsReason)
{
    ASSERT_TRUE(PlaceRaceResult());
    const TKeptFileKind Result{"race result", ResultPath(), {QStringLiteral("Unable to read from race result file: ")}};
    StartOnEachDamage(Result);
    // Cut short, read by every command that gathers results: still one box.
    RestoreHome();
    const QString Path = JoinPath(Home(), ResultPath());
    QFile Cut(Path);
    ASSERT_TRUE(Cut.resize(Cut.size() / 2));
    const TRun Run = this->Run();
    ASSERT_TRUE(Run.Finished);
    EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    EXPECT_EQ(Run.Errors.count(QStringLiteral("Unable to read from race result file: ") + Path), 1) << Run.Errors.toStdString();
    EXPECT_FALSE(Run.Errors.contains(QStringLiteral("DOS error"))) << Run.Errors.toStdString();
}

// A Meeting.ini cut short names no meeting folder there is: told as its other damage is, never
// a folder made under the name cut short.
TEST_F(ProgramFileDamageTest, AMeetingIniCutShortIsTold)
{
    for (const int Bytes : {25, 35}) {
        SCOPED_TRACE(Bytes);
        RestoreHome();
        const QString Ini = InArea(QStringLiteral("Meeting.ini"));
        QFile Cut(Ini);
        ASSERT_TRUE(Cut.resize(Bytes));
        const TRun Run = this->Run();
        ASSERT_TRUE(Run.Finished);
        EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
        EXPECT_TRUE(Run.Errors.contains(Ini + QStringLiteral(" names"))) << Run.Errors.toStdString();
        EXPECT_TRUE(Run.Errors.contains(QStringLiteral("use Load"))) << Run.Errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(InArea(QStringLiteral("Meeting Re"))));
        EXPECT_FALSE(QFileInfo::exists(InArea(QStringLiteral("Meeting Results/Club"))));
    }
}

// A layout file or a Settings.ini padded far beyond any real one (16 MB of keys: a start once
// took twenty seconds over it) is refused for its size before it is read, told as its other
// damage is, and set aside; the start goes on with the defaults.
TEST_F(ProgramFileDamageTest, AFilePaddedBeyondItsKindsBoundIsRefusedAndTold)
{
    const std::pair<QString, QString> Files[] = {
        {QStringLiteral("Tarvex/") + ExeVersion + QStringLiteral("/Preference Files/Components01.dat"), QStringLiteral("a layout file")},
        {QStringLiteral("Tarvex/") + ExeVersion + QStringLiteral("/Settings.ini"), QStringLiteral("a Settings.ini")},
    };
    for (const auto& [Name, Kind] : Files) {
        SCOPED_TRACE(Name.toStdString());
        RestoreHome();
        const QString Path = JoinPath(Home(), Name);
        QByteArray Padded = ReadFileBytes(Path);
        for (int Section = 0; Padded.size() < 16 * 1024 * 1024; ++Section) {
            Padded += "[Padding" + QByteArray::number(Section) + "]\r\n";
            for (int Key = 0; Key < 40; ++Key)
                Padded += "Key" + QByteArray::number(Key) + "=a value of the length a setting has\r\n";
        }
        WriteFileBytes(Path, Padded);
        const TRun Run = this->Run();
        ASSERT_TRUE(Run.Finished);
        EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
        EXPECT_TRUE(Run.Errors.contains(QStringLiteral(" bytes, more than the ")) && Run.Errors.contains(Kind + QStringLiteral(" can hold")))
            << Run.Errors.toStdString();
        EXPECT_EQ(QFileInfo(Path + QStringLiteral(".damaged")).size(), Padded.size());
    }
}

// Two damages in a row leave two set-aside copies: the second never replaces the first.
TEST_F(ProgramFileDamageTest, TwoDamagesInARowLeaveTwoSetAsideCopies)
{
    const QStringList Files = {QStringLiteral(".local/share/Tarvex/Tarvex.ini"), QStringLiteral("Tarvex/") + ExeVersion + QStringLiteral("/Settings.ini"),
                               QStringLiteral("Tarvex/") + ExeVersion + QStringLiteral("/Meeting.ini"),
                               QStringLiteral("Tarvex/") + ExeVersion + QStringLiteral("/Preference Files/Components01.dat")};
    for (const QString& Name : Files) {
        SCOPED_TRACE(Name.toStdString());
        RestoreHome();
        const QString Path = JoinPath(Home(), Name);
        QList<QByteArray> Damaged;
        for (int Damage = 1; Damage <= 2; ++Damage) {
            // Written whole again by the start before, then damaged as a power cut leaves it.
            QFile File(Path);
            ASSERT_TRUE(File.open(QIODevice::Append));
            ASSERT_EQ(File.write(QByteArray(4 * Damage, '\0')), 4 * Damage);
            File.close();
            Damaged << ReadFileBytes(Path);
            const TRun Run = this->Run();
            ASSERT_TRUE(Run.Finished);
            EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
            if (!QFileInfo(Path).isFile())
                WriteFileBytes(Path, ReadFileBytes(JoinPath(FPristine, Name)));
        }
        EXPECT_EQ(ReadFileBytes(Path + QStringLiteral(".damaged")), Damaged.value(0));
        EXPECT_EQ(ReadFileBytes(Path + QStringLiteral(".damaged2")), Damaged.value(1));
    }
}

// The damaged newest result's backup copy is offered only when it reads as a whole race: a
// FIFO, a link to a device or an empty file is refused at once and never put in the result's
// place; a good copy is, the damaged file then set aside under the next free name, never over
// one set aside before.
TEST_F(ProgramFileDamageTest, ARestoreRefusesAWorseCopyAndNeverLosesASetAsideFile)
{
    ASSERT_TRUE(PlaceRaceResult());
    const QString Root = JoinPath(Home(), QStringLiteral("Backup"));
    QString Text = Settings();
    Text.replace(QStringLiteral("UseBackupDataArea=0"), QStringLiteral("UseBackupDataArea=1"));
    Text.replace(QStringLiteral("BackupDataRoot=\r\n"), QStringLiteral("BackupDataRoot=") + Root + QStringLiteral("\r\n"));
    WriteFileBytes(InArea(QStringLiteral("Settings.ini")), Text.toUtf8());
    const QString Result = JoinPath(Home(), ResultPath());
    const QString Copy = JoinPath(Root, QStringLiteral("Meeting Results/Club Day/Race Result01.dat"));
    QDir().mkpath(QFileInfo(Copy).path());
    const QByteArray Good = ReadFileBytes(Result);
    const QString SetAside = ChangeExtension(Result, QStringLiteral(".BRS"));
    WriteFileBytes(SetAside, "set aside before");
    FExtra.insert(QStringLiteral("TARVEX_ANSWERS"), QStringLiteral("Race Result01.dat=Yes"));
    const QByteArray Cut = Good.left(Good.size() / 2);
    struct TCase {
        const char* Name;
        std::function<bool()> Make;
        const char* Why;
    };
    std::optional<TFifoRelease> Fifo;
    const TCase Worse[] = {
        {"FIFO", [&] { Fifo.emplace(Copy, std::chrono::seconds(30)); return Fifo->Made(); }, "not a regular file but a FIFO"},
        {"/dev/zero link", [&] { Fifo.reset(); return QFile::remove(Copy) && QFile::link(QStringLiteral("/dev/zero"), Copy); },
         "not a regular file but a character device"},
        {"empty", [&] { return QFile::remove(Copy) && (WriteFileBytes(Copy, QByteArray()), true); }, "cannot be read either"},
    };
    for (const TCase& Case : Worse) {
        SCOPED_TRACE(Case.Name);
        WriteFileBytes(Result, Cut);
        ASSERT_TRUE(Case.Make());
        for (int Start = 0; Start < 2; ++Start) {
            const TRun Run = this->Run();
            ASSERT_TRUE(Run.Finished);
            EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
            EXPECT_FALSE(Run.Errors.contains(QStringLiteral("Load data from a backup copy?"))) << Run.Errors.toStdString();
            EXPECT_TRUE(Run.Errors.contains(QLatin1String(Case.Why))) << Run.Errors.toStdString();
            EXPECT_EQ(ReadFileBytes(Result), Cut);
            EXPECT_EQ(ReadFileBytes(SetAside), "set aside before");
            EXPECT_FALSE(AllLogs().contains(QStringLiteral("Restored from the backup copy")));
        }
        EXPECT_FALSE(Fifo && Fifo->Released()) << "the restore waited on a FIFO";
    }
    // A good copy is put in place, twice: each damaged file kept under a name of its own.
    QFile::remove(Copy);
    WriteFileBytes(Copy, Good);
    for (int Damage = 2; Damage <= 3; ++Damage) {
        WriteFileBytes(Result, Cut + QByteArray::number(Damage));
        const TRun Run = this->Run();
        ASSERT_TRUE(Run.Finished);
        EXPECT_TRUE(Run.Errors.contains(QStringLiteral("Load data from a backup copy?"))) << Run.Errors.toStdString();
        EXPECT_EQ(ReadFileBytes(Result), Good);
        EXPECT_EQ(ReadFileBytes(JoinPath(QFileInfo(Result).path(), QStringLiteral("Race Result01 (%1).BRS").arg(Damage))),
                  Cut + QByteArray::number(Damage));
        EXPECT_EQ(ReadFileBytes(SetAside), "set aside before");
    }
}

} // namespace
