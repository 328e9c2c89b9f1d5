// The log upload and the update check against a real FTP server (Debian's pyftpdlib) on
// 127.0.0.1, whose accounts for profiles 'L' and 'N' come from the test's FTP settings file.
#include "kit/tvClock.h"
#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvFTP.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "platform/TransferBound.h"
#include "platform/ZipArchive.h"
#include "shell/LogFileTools.h"
#include "shell/QuitProg.h"
#include "shell/SendLogFilesForm.h"
#include "shell/UpdateCheck.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

// The same pair is handed to the server at its start and written into both profile sections, so a
// login works only when the settings file gives the values back exactly, the blank inside the
// password included.
const QString TestUser = QStringLiteral("maker");
const QString TestPassword = QStringLiteral("s3cret pass");

// Fixture that points the program's global folders, version and update state at a temporary area
// and puts them back afterwards. The server is not started here: a test asks for it with
// START_SERVER, because some tests need no account at all and others need a server whose files or
// listings have no end.
class LogServerTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        // TearDown restores these five by position, FOld[0] to FOld[4], so a value added here must
        // keep the order. GoogleTest also calls TearDown after a skip in SetUp, which is why the
        // list is filled before the check for Python: an empty list could not be indexed.
        FOld = {ExeVersion, ExeRelease, LogFolder, LogFilePrefix, Installation};
        // The automatic check runs once a session: each test's session starts afresh.
        FOldAutoCheckStarted = AutoUpdateCheckStarted;
        AutoUpdateCheckStarted = false;
        if (!QFile::exists(SystemPython))
            GTEST_SKIP() << "no /usr/bin/python3";
        ClearFTPProfileEnvironment();
        // Sets the path only; StartServer writes the file once the port is known. A test that does
        // not start the server therefore runs without an account.
        SetFTPProfileFileName(Path(QStringLiteral("config/FTPProfiles.ini")));
        ExeVersion = QStringLiteral("2018.2");
        ExeRelease = QStringLiteral("19");
        LogFolder = Path(QStringLiteral("logs"));
        LogFilePrefix = QStringLiteral("BlackBox");
        // The folder is named but not made: the automatic check's test takes a missing or empty
        // folder as proof that nothing was downloaded, and ReleasesAndAnOldCopy creates it where a
        // download needs it.
        Installation = Path(QStringLiteral("install"));
        ASSERT_TRUE(QDir().mkpath(LogFolder));
        ASSERT_TRUE(QDir().mkpath(ServerFile(QStringLiteral("PublicReleases"))));
    }
    void TearDown() override
    {
        // Waits up to ten seconds for background transfers before the rest of the cleaning up,
        // since a worker still running would meet a server being taken down and globals changing
        // under it.
        EXPECT_TRUE(WaitForFTPWorkers(10000));
        SetFTPProfileFileName(QString());
        FServer.reset();
        ExeVersion = FOld[0];
        ExeRelease = FOld[1];
        LogFolder = FOld[2];
        LogFilePrefix = FOld[3];
        Installation = FOld[4];
        LogSenderName.clear();
        // The update check's shared state goes back to idle. These are globals of the process, so
        // a running flag or a build list left behind would change what the next test's check does
        // or shows.
        UpdateCheckRunning = false;
        AutoUpdateCheckRunning = false;
        AutoUpdateCheckStarted = FOldAutoCheckStarted;
        UpdateCheckListMode = false;
        UpdateBuildList.clear();
        UpdateReleaseFolder.clear();
        UpdatePanelState = TUpdatePanelState::None;
        UpdateLatestText.clear();
        TTempAreaTest::TearDown();
    }

    // Starts the server and writes the accounts of profiles 'L' and 'N' for it; false when it
    // could not start.
    bool StartServer(const QString& Mode = QStringLiteral("plain"))
    {
        FServer = std::make_unique<TTestFTPServer>(Path(QStringLiteral("ftp")));
        // The port is known only after the start, so the settings file has to be written after
        // this call; zero or less means no server, and the caller then skips the test.
        const int Port = FServer->Start(Path(QStringLiteral("server")), Mode, TestUser, TestPassword);
        if (Port <= 0)
            return false;
        QByteArray Settings;
        for (const char* Letter : {"L", "N"})
            Settings += QByteArray("[") + Letter + "]\nHost=127.0.0.1\nPort=" + QByteArray::number(Port) +
                        "\nUsername=" + TestUser.toUtf8() + "\nPassword=" + TestPassword.toUtf8() + "\n";
        QDir().mkpath(Path(QStringLiteral("config")));
        WriteFileBytes(Path(QStringLiteral("config/FTPProfiles.ini")), Settings);
        // The file holds the password, so access is cut down to its owner before the first
        // connection reads it.
        QFile::setPermissions(Path(QStringLiteral("config/FTPProfiles.ini")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        FServer->AgreePlain();
        return true;
    }
    QString ServerFile(const QString& Name) const { return Path(QStringLiteral("server/") + Name); }
    // Gives back the bare name without the folder, because the archive lists its entries that way
    // and the tests compare against it.
    QString LogFile(const QString& Name, const QByteArray& Text)
    {
        WriteFileBytes(LogFolder + QLatin1Char('/') + Name, Text);
        return Name;
    }

    std::unique_ptr<TTestFTPServer> FServer;
    QStringList FOld;
    bool FOldAutoCheckStarted = false;
};

// A macro rather than a function because GTEST_SKIP returns from the function it stands in: it has
// to expand inside the test body to end the test itself.
#define START_SERVER(...)                                                                             \
    if (!StartServer(__VA_ARGS__))                                                                    \
        GTEST_SKIP() << "the pyftpdlib server did not start (python3-pyftpdlib missing?)";

TEST_F(LogServerTest, WithoutAnAccountTheServerIsUnreachable)
{
    TScriptedDialogs Dialogs;
    EXPECT_FALSE(CheckLogServerAvailable(QStringLiteral("2018.2.19")));
    EXPECT_EQ(Dialogs.Texts(), QStringList{LogServerUnreachableText});
}

// The version file names 2018.1, which 2018.2.19 would satisfy, so the refusal can come from the
// off file alone. Its content is expected word for word after "Reason is:", and in a single
// dialog.
TEST_F(LogServerTest, TheOffFileRefusesWithItsReason)
{
    START_SERVER();
    WriteFileBytes(ServerFile(LogServerOffFile), "Server moving this week");
    WriteFileBytes(ServerFile(LogServerVersionFile), "2018.1");
    TScriptedDialogs Dialogs;
    EXPECT_FALSE(CheckLogServerAvailable(QStringLiteral("2018.2.19")));
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests()[0].Kind, TDialogKind::Error);
    EXPECT_EQ(Dialogs.Requests()[0].Text, QStringLiteral("Sending of Log Files is currently unavailable.\r\n\r\nReason is:"
                                                         "\r\n\r\nServer moving this week"));
}

// The parts compare as numbers from the left: 2018.2.19 is below 2018.2.20, an equal version
// passes, and 2018.3.1 passes because 3 beats 2 although its last part is smaller. The line end in
// the version file must not disturb this, and the two accepted versions raise no dialog.
TEST_F(LogServerTest, AnOlderVersionIsRefusedAndAnEqualOneMayUpload)
{
    START_SERVER();
    TScriptedDialogs Dialogs;
    // No version file: the server counts as unreachable.
    EXPECT_FALSE(CheckLogServerAvailable(QStringLiteral("2018.2.19")));
    WriteFileBytes(ServerFile(LogServerVersionFile), "2018.2.20\r\n");
    EXPECT_FALSE(CheckLogServerAvailable(QStringLiteral("2018.2.19")));
    EXPECT_TRUE(CheckLogServerAvailable(QStringLiteral("2018.2.20")));
    EXPECT_TRUE(CheckLogServerAvailable(QStringLiteral("2018.3.1")));
    EXPECT_EQ(Dialogs.Texts(), (QStringList{LogServerUnreachableText,
                                            QStringLiteral("Program version: 2018.2.19 is too old to upload log files.")}));
}

// Server files whose downloads never end: each stops at the small limit of such a file, the user
// is told why, and no log goes to that server.
TEST_F(LogServerTest, ServerFilesWithoutEndAreToldAndNothingIsSent)
{
    START_SERVER(QStringLiteral("endless"));
    const QString Stopped = TransferBoundText(LogServerAnswerLimit) + QStringLiteral("\r\n");
    // The off file is there, though too long to read: the server refuses logs.
    WriteFileBytes(ServerFile(LogServerOffFile), "Server moving this week");
    WriteFileBytes(ServerFile(LogServerVersionFile), "2018.1");
    TScriptedDialogs Off;
    EXPECT_FALSE(CheckLogServerAvailable(QStringLiteral("2018.2.19")));
    EXPECT_EQ(Off.Texts(), QStringList{QStringLiteral("Sending of Log Files is currently unavailable.\r\n\r\nReason is:\r\n\r\n") +
                                       Stopped});
    // Without an off file, the version file without end.
    QFile::remove(ServerFile(LogServerOffFile));
    TScriptedDialogs Version;
    EXPECT_FALSE(CheckLogServerAvailable(QStringLiteral("2018.2.19")));
    EXPECT_EQ(Version.Texts(), QStringList{LogServerUnreachableText + QStringLiteral("\r\n") + Stopped});
    // Two checks give two streams: the first was stopped in the off file, the second in the
    // version file. Their byte counts show that the client broke off near the limit instead of
    // reading on.
    const QList<qint64> Sent = FServer->Sent(QStringLiteral("RETR"), 2);
    ASSERT_EQ(Sent.size(), 2) << "both streams were stopped";
    for (const qint64 Bytes : Sent)
        ExpectStreamStoppedAt(Bytes, LogServerAnswerLimit);
    EXPECT_TRUE(FServer->Changes().isEmpty());
}

TEST_F(LogServerTest, SendStoresATemporaryFileAndRenamesItToTheArchive)
{
    START_SERVER();
    // The stopped clock fixes the "21 30" in the archive's name and the ages of the logs below:
    // the first was last written at 10:30, the second at 12:30 and the old one three days earlier,
    // so that one is not marked as similar.
    const TScopedTestClock Clock(QDateTime(QDate(2026, 12, 13), QTime(21, 30)));
    const QString A = LogFile(QStringLiteral("BlackBox Opened 2026 Dec 13 at 09 00== Closed 2026 Dec 13 at 10 00.log"), "first\r\n");
    const QString B = LogFile(QStringLiteral("BlackBox Opened 2026 Dec 13 at 11 00== Closed 2026 Dec 13 at 12 00.log"), "second\r\n");
    const QString Old = LogFile(QStringLiteral("BlackBox Opened 2026 Dec 10 at 11 00== Closed 2026 Dec 10 at 12 00.log"), "old\r\n");
    SetFileDate(LogFolder + QLatin1Char('/') + Old, NowDateTime().addDays(-3));
    SetFileDate(LogFolder + QLatin1Char('/') + A, NowDateTime().addSecs(-3600 * 11));
    SetFileDate(LogFolder + QLatin1Char('/') + B, NowDateTime().addSecs(-3600 * 9));
    LogSenderName = QStringLiteral("Hilltop RC");

    TLogFilesForm Form;
    Form.GatherFiles(LogFolder, QString(), NowDateTime());
    Form.SetCurrentIndex(0);
    Form.MarkSimilarFiles();
    ASSERT_EQ(Form.SelectedIndexes(), (QList<int>{0, 1}));
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("send your compressed log file - proceed?"));
    // The click starts the upload and returns, so the test waits for it to end and then runs the
    // event loop once, letting what is still queued for this thread arrive before the captions are
    // read.
    Form.SendButtonClick();
    Form.WaitForUpload();
    QCoreApplication::processEvents();

    const QString Archive = QStringLiteral("BlackBox from Hilltop RC == Zipped 2026 Dec 13 at 21 30.zip");
    EXPECT_EQ(Form.ArchiveName(), LogFolder + QLatin1Char('/') + Archive);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Form.ProgressText(), QStringLiteral("Sent."));
    EXPECT_EQ(Form.CloseCaption(), QStringLiteral("Close"));
    // The privacy note comes before the question.
    const QStringList Texts = Dialogs.Texts();
    ASSERT_GE(Texts.size(), 3);
    EXPECT_TRUE(Texts[0].startsWith(QStringLiteral("Compressed to ")));
    EXPECT_TRUE(Texts[1].startsWith(QStringLiteral("It needs to be noted that sending log files")));
    const QString Stem = QStringLiteral("BlackBox from Hilltop RC == Zipped 2026 Dec 13 at 21 30");
    // The order of the commands is the point: the data goes up under a .tmp name and is renamed
    // afterwards, so a name ending in .zip stands on the server only once the whole file has been
    // stored.
    EXPECT_EQ(FServer->Changes(),
              (QStringList{QStringLiteral("STOR /") + Stem + QStringLiteral(".tmp"), QStringLiteral("RNFR /") + Stem + QStringLiteral(".tmp"),
                           QStringLiteral("RNTO /") + Archive}));
    EXPECT_FALSE(QFile::exists(ServerFile(Stem + QStringLiteral(".tmp"))));
    QString Comment;
    QStringList Names;
    ASSERT_TRUE(ReadZipArchive(ServerFile(Archive), Comment, Names));
    EXPECT_EQ(Comment, QStringLiteral("2018.2.19"));
    EXPECT_EQ(Names, (QStringList{B, A}));
    EXPECT_EQ(ReadZipEntry(ServerFile(Archive), A), QByteArray("first\r\n"));
}

TEST_F(LogServerTest, DecliningTheUploadKeepsTheArchiveHereOnly)
{
    START_SERVER();
    LogFile(QStringLiteral("BlackBox Opened 2026 Dec 13 at 09 00== Closed 2026 Dec 13 at 10 00.log"), "first\r\n");
    LogFile(QStringLiteral("BlackBox Opened 2026 Dec 13 at 11 00== Closed 2026 Dec 13 at 12 00.log"), "second\r\n");
    LogSenderName = QStringLiteral("Club");
    TLogFilesForm Form;
    Form.GatherFiles(LogFolder, QString(), NowDateTime());
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("proceed?"));
    Form.SendButtonClick();
    EXPECT_FALSE(Form.Sending());
    // The archive is made before the question is asked, so No leaves it in the log folder and the
    // closing message names its path for sending by other means.
    EXPECT_TRUE(QFile::exists(Form.ArchiveName()));
    EXPECT_TRUE(Dialogs.Texts().last().startsWith(QStringLiteral("You have chosen not to have Tarvex FTP the file.")));
    EXPECT_TRUE(Dialogs.Texts().last().contains(Form.ArchiveName()));
    EXPECT_EQ(Form.CloseCaption(), QStringLiteral("Close"));
    EXPECT_TRUE(FServer->Changes().isEmpty());
}

// ---- The update check ----

void PutReleases(const QString& Folder)
{
    // Two names carry a proper version, the newest being 2018.2.25; the hidden file, the one with
    // empty version parts and the readme must be passed over. Each file's content repeats its own
    // name, so a test can tell which one was downloaded.
    for (const char* Name : {"TarvexSetup2018.2.18.exe", "TarvexSetup2018.2.25.exe", ".TarvexSetup9.exe", "TarvexSetup..x.exe", "readme"})
        WriteFileBytes(Folder + QLatin1Char('/') + QLatin1String(Name), QByteArray("setup ") + Name);
}

// The releases in the server's public folder, that folder chosen, and an old local copy of build
// 2018.2.18's setup program; the copy's path.
QString ReleasesAndAnOldCopy(const QString& PublicFolder)
{
    PutReleases(PublicFolder);
    // RunLatestBuildCheck fills this in while it looks at the server; a test that goes straight to
    // OfferBuildInstall has to set it by hand, or the download would have no folder to look in.
    UpdateReleaseFolder = QStringLiteral("PublicReleases");
    EXPECT_TRUE(QDir().mkpath(Installation));
    const QString Local = SetupDownloadPath(QStringLiteral("2018.2.18"));
    WriteFileBytes(Local, "an old copy");
    return Local;
}

TEST_F(LogServerTest, TheAutomaticCheckShowsTheNewestBuildAndOffersNothing)
{
    START_SERVER();
    PutReleases(ServerFile(QStringLiteral("PublicReleases")));
    // Against the server's 2018.2.25, release 19 is older and turns the panel to Newer, 25 is
    // equal, and 30 is ahead of the server; the last two both count as Current.
    const struct {
        const char* Release;
        TUpdatePanelState State;
    } Cases[] = {{"19", TUpdatePanelState::Newer}, {"25", TUpdatePanelState::Current}, {"30", TUpdatePanelState::Current}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Release);
        ExeRelease = QLatin1String(Case.Release);
        TScriptedDialogs Dialogs;
        // Raised by hand, as RunLatestBuildCheck is called here without its usual caller, so that
        // the test can see the check lower the flag at its end.
        UpdateCheckRunning = true;
        UpdateCheckListMode = false;
        RunLatestBuildCheck({});
        EXPECT_EQ(UpdatePanelState, Case.State);
        EXPECT_EQ(UpdateLatestText, QStringLiteral("2018.2.25"));
        EXPECT_EQ(UpdateReleaseFolder, QStringLiteral("PublicReleases"));
        EXPECT_FALSE(UpdateCheckRunning);
        EXPECT_TRUE(Dialogs.Requests().isEmpty());
    }
    // Nothing was fetched, let alone started.
    EXPECT_FALSE(QDir(Installation).exists() && !QDir(Installation).isEmpty());
}

TEST_F(LogServerTest, AnEmptyFolderGivesNoBuildOnGreen)
{
    START_SERVER();
    UpdateCheckListMode = false;
    RunLatestBuildCheck({});
    EXPECT_EQ(UpdatePanelState, TUpdatePanelState::Current);
    EXPECT_EQ(UpdateLatestText, QStringLiteral("0.0.0.0"));
}

TEST_F(LogServerTest, TheListingReportsItsStepsAndKeepsOnlySafeVersions)
{
    START_SERVER();
    ASSERT_TRUE(QDir().mkpath(ServerFile(QStringLiteral("BetaReleases"))));
    PutReleases(ServerFile(QStringLiteral("BetaReleases")));
    const TScopedSeam<TBetaKeysRoutine> Beta(BetaKeysRoutine, [] { return true; });
    QStringList Reports;
    UpdateCheckListMode = true;
    RunLatestBuildCheck([&](const QString& Text) { Reports.append(Text); });
    EXPECT_EQ(UpdateReleaseFolder, QStringLiteral("BetaReleases"));
    EXPECT_EQ(UpdateBuildList, (QStringList{QStringLiteral("2018.2.18"), QStringLiteral("2018.2.25")}));
    EXPECT_EQ(Reports, (QStringList{QStringLiteral("Connecting..."), QStringLiteral("Obtaining directory listing..."),
                                    QStringLiteral("Obtaining setup files listing...")}));
}

TEST_F(LogServerTest, AMissingFolderIsReportedAndEndsTheCheck)
{
    START_SERVER();
    QDir(ServerFile(QStringLiteral("PublicReleases"))).removeRecursively();
    TScriptedDialogs Dialogs;
    UpdateCheckRunning = true;
    RunLatestBuildCheck({});
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Error changing directory to: PublicReleases")});
    EXPECT_FALSE(UpdateCheckRunning);
    EXPECT_EQ(UpdatePanelState, TUpdatePanelState::None);
}

TEST_F(LogServerTest, AChosenBuildIsDownloadedOverAnOldCopyAndNeverStarted)
{
    START_SERVER();
    const QString Local = ReleasesAndAnOldCopy(ServerFile(QStringLiteral("PublicReleases")));
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Requested install is: 2018.2.18"));
    EXPECT_TRUE(OfferBuildInstall(QStringLiteral("2018.2.18"), nullptr, true));
    // The content is the server's file, so the old copy was replaced; the next line checks that
    // the download was not given the right to run.
    EXPECT_EQ(ReadFileBytes(Local), QByteArray("setup TarvexSetup2018.2.18.exe"));
    EXPECT_FALSE(QFileInfo(Local).isExecutable());
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Dialogs.Texts().last().contains(Local));
    EXPECT_FALSE(QuitProgClosing);

    // A version that is no plain dotted number is never asked for nor fetched.
    TScriptedDialogs Unsafe;
    EXPECT_FALSE(OfferBuildInstall(QStringLiteral("../../evil"), nullptr, true));
    EXPECT_EQ(Unsafe.Count(TDialogKind::AskYesNo), 0);
    // A missing build: the download error, and the program goes on.
    TScriptedDialogs Missing;
    Missing.Answer(TDialogAnswer::Yes());
    // A well-formed version passes the first test and is asked about; the failure comes later,
    // when the server has no such file. The refused text above did not get as far as the question.
    EXPECT_FALSE(OfferBuildInstall(QStringLiteral("2018.9.9"), nullptr, true));
    EXPECT_EQ(Missing.Texts().last(), QStringLiteral("Error GETting install file"));
}

// A setup program whose download never ends stops at the download's limit with the reason told;
// the old copy stays as it was and nothing else is left in the installation folder.
TEST_F(LogServerTest, ASetupDownloadWithoutEndStopsAtItsLimitAndTheOldCopyStays)
{
    START_SERVER(QStringLiteral("endless"));
    const QString Local = ReleasesAndAnOldCopy(ServerFile(QStringLiteral("PublicReleases")));
    TtvFTP FTP;
    ASSERT_TRUE(FTP.Connect(QLatin1Char('N'), 0)) << FTPErrorText(FTP).toStdString();
    FTP.ChangeDir(UpdateReleaseFolder);
    // The component's own limit, lower than a setup program's, holds.
    constexpr qint64 Limit = 1024 * 1024;
    FTP.FileDownloadLimit = Limit;
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Requested install is: 2018.2.18"));
    EXPECT_FALSE(OfferBuildInstall(QStringLiteral("2018.2.18"), &FTP, true));
    EXPECT_EQ(Dialogs.Texts().last(), QStringLiteral("Error GETting install file\r\n") + TransferBoundText(Limit) + QStringLiteral("\r\n"));
    EXPECT_EQ(ReadFileBytes(Local), QByteArray("an old copy"));
    // Hidden files are listed too, so a partly downloaded file left under a temporary name would
    // show up here beside the old copy.
    EXPECT_EQ(QDir(Installation).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(Local).fileName()});
    EXPECT_EQ(FTP.FileDownloadLimit, Limit);
    const QList<qint64> Sent = FServer->Sent(QStringLiteral("RETR"), 1);
    ASSERT_EQ(Sent.size(), 1);
    ExpectStreamStoppedAt(Sent[0], Limit);
    EXPECT_FALSE(UpdateCheckRunning);
}

// A release folder whose listing never ends: the manual check stops at the listing's limit, says
// why, and offers no build.
TEST_F(LogServerTest, AListingWithoutEndEndsTheCheckWithItsReason)
{
    START_SERVER(QStringLiteral("endlesslist"));
    QStringList Reports;
    UpdateCheckListMode = true;
    UpdateCheckRunning = true;
    RunLatestBuildCheck([&](const QString& Text) { Reports.append(Text); });
    // The last report is the reason for the stop. Its limit is read from a freshly made TtvFTP, so
    // the test follows the component's default instead of repeating the number.
    EXPECT_EQ(Reports, (QStringList{QStringLiteral("Connecting..."), QStringLiteral("Obtaining directory listing..."),
                                    QStringLiteral("Failed to obtain directory listing..."),
                                    TransferBoundText(TtvFTP().ListingLimit)}));
    EXPECT_TRUE(UpdateBuildList.isEmpty());
    EXPECT_FALSE(UpdateCheckRunning);
    EXPECT_EQ(UpdatePanelState, TUpdatePanelState::None);
}

TEST_F(LogServerTest, TheManualCheckIsRefusedWhileTheAutomaticOneRuns)
{
    AutoUpdateCheckRunning = true;
    TScriptedDialogs Dialogs;
    CheckLatestBuildManual();
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Auto checking for upgrades running, cannot run manual check.")});
}

TEST_F(LogServerTest, TheAutomaticCheckRunsInTheBackgroundFromYellowToRed)
{
    START_SERVER();
    PutReleases(ServerFile(QStringLiteral("PublicReleases")));
    QList<TUpdatePanelState> Shown;
    const TScopedSeam<TUpdatePanelRoutine> Panel(UpdatePanelRoutine,
                                                  [&](TUpdatePanelState State, const QString&) { Shown.append(State); });
    // Cleared for the test so that the line after the start can see the check install LogText
    // itself; the seam puts the former routine back at the end.
    const TScopedSeam<TLogRoutine> CommonLogKept(CommonLog, nullptr);
    CheckLatestBuildAuto();
    EXPECT_EQ(CommonLog.Get(), &LogText);
    EXPECT_TRUE(UpdateCheckRunning);
    EXPECT_EQ(Shown, QList<TUpdatePanelState>{TUpdatePanelState::Checking});
    QElapsedTimer Clock;
    Clock.start();
    // The result reaches the panel through this thread's event loop, so the test keeps it turning
    // in slices of 20 ms, for 30 seconds at most in case the check does not end.
    while (UpdateCheckRunning && Clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    EXPECT_FALSE(UpdateCheckRunning);
    EXPECT_EQ(Shown, (QList<TUpdatePanelState>{TUpdatePanelState::Checking, TUpdatePanelState::Newer}));
    EXPECT_EQ(UpdateLatestText, QStringLiteral("2018.2.25"));
    // Once a session only.
    CheckLatestBuildAuto();
    EXPECT_FALSE(UpdateCheckRunning);
}

} // namespace
