// The program itself, started as a second process in a temporary home: what its boot leaves on
// the disk.

#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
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
    QString DataArea() const { return JoinPath(Home(), QStringLiteral("Tarvex/") + ExeVersion); }
    QString InArea(const QString& Name) const { return JoinPath(DataArea(), Name); }
    QString Settings() const { return QString::fromUtf8(ReadFileBytes(InArea(QStringLiteral("Settings.ini")))); }

    QProcessEnvironment Environment(bool QuitAfterBoot) const
    {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("HOME"), Home());
        Env.remove(QStringLiteral("XDG_DATA_HOME"));
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (QuitAfterBoot)
            Env.insert(QStringLiteral("TARVEX_QUIT_AFTER_BOOT"), QStringLiteral("1"));
        return Env;
    }

    void Start(QProcess& Process, bool QuitAfterBoot, const QStringList& Arguments = {})
    {
        Process.setProcessEnvironment(Environment(QuitAfterBoot));
        Process.setProgram(QStringLiteral(TARVEX_PROGRAM));
        Process.setArguments(Arguments);
        Process.setWorkingDirectory(Home());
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
        Result.Errors = QString::fromLocal8Bit(Process.readAllStandardError());
        return Result;
    }

    // The session logs of the log folder, by name.
    QStringList SessionLogs() const
    {
        return QDir(InArea(QStringLiteral("Log Files"))).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    }

    QTemporaryDir FHome;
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
              QStringList({"Boot", "BufferSizes", "Database", "Directories", "Exit", "Files", "Grids", "HeaderControls",
                           "Logging", "Miscellaneous", "Printer", "RaceMonitor", "RunRace", "Screens", "Sound",
                           "StringGrids", "Toolbars", "Transponders"}));
    EXPECT_TRUE(Text.startsWith(QStringLiteral("[Boot]\r\nProgramVersion=") + ExeVersion + QLatin1Char('.') + ExeRelease
                                + QStringLiteral("\r\nRunsOnThisBuild=1\r\nRunsOnThisRelease=1\r\n")))
        << Text.left(200).toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("\r\nDefaultPreferenceFile=01\r\n")));

    for (const char* Folder : {"Meeting Results", "Databases", "Preference Files", "Driver Point Scores",
                               "Fastest Times", "Temporary Files", "Temporary Files/HTMLviaLANTemp", "Templates",
                               "Installation Files", "HTML via LAN", "Log Files", "Backup"})
        EXPECT_TRUE(QDir(InArea(QLatin1String(Folder))).exists()) << Folder;
    EXPECT_TRUE(QFile::exists(InArea(QStringLiteral("Preference Files/Preferences01.prf"))));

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
    Text.replace(QStringLiteral("NumberOfHeatRounds=15"), QStringLiteral("NumberOfHeatRounds=10"));
    Text.replace(QStringLiteral("RaceScreenInterval=50"), QStringLiteral("RaceScreenInterval=often"));
    WriteFileBytes(InArea(QStringLiteral("Settings.ini")), Text.toUtf8());

    ASSERT_EQ(Run().ExitCode, 0);
    Text = Settings();
    EXPECT_TRUE(Text.contains(QStringLiteral("RunsOnThisBuild=2\r\nRunsOnThisRelease=2\r\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("NumberOfHeatRounds=10\r\n")));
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

TEST_F(ProgramTest, DatabaseOnlyModeStopsAfterThePreferences)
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
        << QString::fromLocal8Bit(First.readAllStandardError()).toStdString();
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

} // namespace
