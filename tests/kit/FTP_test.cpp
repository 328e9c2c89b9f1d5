// The FTP component against a real FTP server (Debian's pyftpdlib) on 127.0.0.1, started by
// each test on a port of its own choosing.
#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvFTP.h"
#include "platform/FtpTransport.h"
#include "platform/TransferBound.h"
#include "platform/WindowMessages.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const QString TestUser = QStringLiteral("racer");
const QString TestPassword = QStringLiteral("Pa55 w0rd!");

std::mutex CapturedLock;
QStringList Captured;

void CaptureLog(const QString& Name, const QString& Text)
{
    std::lock_guard<std::mutex> Guard(CapturedLock);
    Captured.append(Name + QStringLiteral(" : ") + Text);
}

QStringList CapturedLines()
{
    std::lock_guard<std::mutex> Guard(CapturedLock);
    return Captured;
}

int CountCaptured(const QString& Part)
{
    int Count = 0;
    for (const QString& Line : CapturedLines())
        Count += Line.contains(Part) ? 1 : 0;
    return Count;
}

struct TPosted {
    TMessageNumber Msg;
    qintptr WParam;
    qintptr LParam;
};

// Stands for the main window: keeps every numbered message it receives.
class TMessageRecorder : public QObject {
public:
    std::vector<TPosted> Messages;

protected:
    bool event(QEvent* Event) override
    {
        if (Event->type() != TWindowMessageEvent::MessageEventType())
            return QObject::event(Event);
        const auto* Message = static_cast<TWindowMessageEvent*>(Event);
        Messages.push_back({Message->Msg(), Message->WParam(), Message->LParam()});
        return true;
    }
};

class FTPTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        if (!QFile::exists(SystemPython))
            GTEST_SKIP() << "no /usr/bin/python3";
        ClearFTPProfileEnvironment();
        SetFTPProfileFileName(Path("config/FTPProfiles.ini"));
        UseNativeFTP = false;
        SetFTPWaitTimings(600, 99);
        {
            std::lock_guard<std::mutex> Guard(CapturedLock);
            Captured.clear();
        }
        ASSERT_TRUE(QDir().mkpath(Path("server")));
        ASSERT_TRUE(QDir().mkpath(Path("local")));
    }

    void TearDown() override
    {
        EXPECT_TRUE(WaitForFTPWorkers(10000));
        SetFTPProfileFileName(QString());
        SetFTPWaitTimings(600, 99);
        UseNativeFTP = false;
        LocalFTPServer.clear();
        LocalFTPUsername.clear();
        LocalFTPPassword.clear();
        FServer.Stop();
        TTempAreaTest::TearDown();
    }

    // Starts the server on the folder "server" and returns its port once it listens; 0 when it
    // could not start.
    int StartServer(const QString& Mode) { return FServer.Start(Path("server"), Mode, TestUser, TestPassword); }

    // A component set up for the test server the way the web upload sets its own (profile 'U').
    std::unique_ptr<TtvFTP> NewClient(int Port)
    {
        auto Client = std::make_unique<TtvFTP>();
        Client->Host = QStringLiteral("127.0.0.1");
        Client->Port = Port;
        Client->Username = TestUser;
        Client->Password = TestPassword;
        return Client;
    }

    std::unique_ptr<TtvFTP> ConnectedClient(int Port)
    {
        auto Client = NewClient(Port);
        EXPECT_TRUE(Client->Connect(QLatin1Char('U'), 0)) << FTPErrorText(*Client).toStdString();
        return Client;
    }

    QString ServerFile(const QString& Name) const { return Path(QStringLiteral("server/") + Name); }
    QString LocalFile(const QString& Name) const { return Path(QStringLiteral("local/") + Name); }

    void WriteProfileFile(const QByteArray& Text, QFileDevice::Permissions Permissions)
    {
        ASSERT_TRUE(QDir().mkpath(Path("config")));
        WriteFileBytes(Path("config/FTPProfiles.ini"), Text);
        ASSERT_TRUE(QFile::setPermissions(Path("config/FTPProfiles.ini"), Permissions));
        // The new file keeps the user's agreement to the test's plain server.
        if (Permissions == (QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            FServer.AgreePlain();
    }

    TTestFTPServer FServer{FTemp.path()};
    const TScopedSeam<TLogRoutine> FLogCatcher{CommonLog, CaptureLog};
};

#define START_SERVER(Port, Mode)                                                                      \
    const int Port = StartServer(QStringLiteral(Mode));                                               \
    if (Port <= 0)                                                                                    \
        GTEST_SKIP() << "the pyftpdlib server did not start (python3-pyftpdlib missing?)";

constexpr auto Owner600 = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

TEST(FTPListingTest, ParsesUnixAndDosLines)
{
    const QStringList Lines{
        "total 12",
        "-rw-r--r--   1 root     root         1234 Dec 13 13:49 TarvexSetup2018.2.5.exe",
        "drwxr-xr-x   3 owner    group        4096 Jan  2  2023 Public Releases",
        "lrwxrwxrwx   1 owner                   11 Mar  5 09:07 current -> Releases",
        "-rw-r--r--+  1 1000     1000            7 Dec  1 08:00 acl file",
        "01-15-24  10:30AM       <DIR>          BetaReleases",
        "01-15-24  10:31PM                 2048 MeetingData.dat",
        "garbage that is no listing",
    };
    const QList<TtvFTPListItem> Items = ParseFTPListing(Lines);
    ASSERT_EQ(Items.size(), 6);
    const struct {
        const char* Name;
        qint64 Size;
        bool Folder;
        bool Link;
    } Expected[] = {
        {"TarvexSetup2018.2.5.exe", 1234, false, false}, {"Public Releases", 4096, true, false},
        {"current", 11, false, true},                    {"acl file", 7, false, false},
        {"BetaReleases", 0, true, false},                {"MeetingData.dat", 2048, false, false},
    };
    for (int i = 0; i < Items.size(); ++i) {
        EXPECT_EQ(Items[i].FileName, QString::fromUtf8(Expected[i].Name)) << i;
        EXPECT_EQ(Items[i].Size, Expected[i].Size) << i;
        EXPECT_EQ(Items[i].IsFolder, Expected[i].Folder) << i;
        EXPECT_EQ(Items[i].IsLink, Expected[i].Link) << i;
    }
    EXPECT_EQ(Items[0].ModifiedText, "Dec 13 13:49");
    EXPECT_EQ(Items[4].ModifiedText, "01-15-24  10:30AM");
}

TEST_F(FTPTest, ListGetPutAndRename)
{
    START_SERVER(Port, "plain");
    WriteFileBytes(ServerFile("MeetingData.dat"), "meeting one\r\nmeeting two\r\n");
    WriteFileBytes(ServerFile("SENDLOGFILESVERSION"), "2018.1");
    ASSERT_TRUE(QDir().mkpath(ServerFile("PublicReleases")));

    auto Client = ConnectedClient(Port);
    ASSERT_TRUE(Client->Connected());
    EXPECT_EQ(Client->RetrieveCurrentDir(), "/");

    QStringList Lines;
    ASSERT_TRUE(Client->List(Lines, QString(), true));
    EXPECT_EQ(Lines.size(), 3);
    QStringList Names;
    for (const TtvFTPListItem& Item : Client->DirectoryListing())
        Names << Item.FileName + (Item.IsFolder ? "/" : "");
    Names.sort();
    EXPECT_EQ(Names, (QStringList{"MeetingData.dat", "PublicReleases/", "SENDLOGFILESVERSION"}));

    // Into a stream, by an absolute and by a relative name.
    QBuffer Memory;
    Memory.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Client->Get("/MeetingData.dat", Memory, 0));
    EXPECT_EQ(Memory.data(), "meeting one\r\nmeeting two\r\n");
    QBuffer Version;
    Version.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Client->Get("SENDLOGFILESVERSION", Version, -1));
    EXPECT_EQ(Version.data(), "2018.1");

    // Into a file, byte for byte (binary transfers).
    QByteArray Binary;
    for (int i = 0; i < 70000; ++i)
        Binary.append(static_cast<char>(i * 7 % 256));
    WriteFileBytes(ServerFile("archive.zip"), Binary);
    ASSERT_TRUE(Client->Get("archive.zip", LocalFile("archive.zip"), false, 0));
    EXPECT_EQ(ReadFileBytes(LocalFile("archive.zip")), Binary);

    // Upload under a temporary name, then rename, as the log upload does.
    WriteFileBytes(LocalFile("log.zip"), Binary);
    ASSERT_TRUE(Client->Put(LocalFile("log.zip"), "log.tmp", 1));
    ASSERT_TRUE(Client->Rename("log.tmp", "log.zip"));
    EXPECT_EQ(ReadFileBytes(ServerFile("log.zip")), Binary);
    EXPECT_FALSE(QFile::exists(ServerFile("log.tmp")));

    QBuffer Source;
    Source.setData("from a stream");
    Source.open(QIODevice::ReadOnly);
    ASSERT_TRUE(Client->Put(Source, "stream name with spaces.txt", 0));
    EXPECT_EQ(ReadFileBytes(ServerFile("stream name with spaces.txt")), "from a stream");

    // Failures are false with the server's reply, never an exception.
    QBuffer Missing;
    Missing.open(QIODevice::WriteOnly);
    EXPECT_FALSE(Client->Get("no such file", Missing, 0));
    EXPECT_TRUE(FTPErrorText(*Client).startsWith("550")) << FTPErrorText(*Client).toStdString();
    EXPECT_TRUE(FTPErrorText(*Client).endsWith("\r\n"));
    EXPECT_FALSE(Client->Rename("no such file", "other"));
    EXPECT_FALSE(Client->Put(LocalFile("not here"), "x", 0));
    EXPECT_FALSE(QFile::exists(ServerFile("x")));

    // Still connected after failures; a disconnected component refuses work.
    EXPECT_TRUE(Client->List(Lines, "MeetingData.dat", true));
    ASSERT_EQ(Client->DirectoryListing().size(), 1);
    EXPECT_EQ(Client->DirectoryListing().first().Size, 26);
    Client->Disconnect();
    EXPECT_FALSE(Client->Connected());
    EXPECT_FALSE(Client->List(Lines, QString(), true));
    EXPECT_EQ(FTPErrorText(*Client), "Not connected.\r\n");

    // The password never reaches the log.
    for (const QString& Line : CapturedLines())
        EXPECT_FALSE(Line.contains(TestPassword)) << Line.toStdString();
}

TEST_F(FTPTest, FolderCommands)
{
    START_SERVER(Port, "plain");
    auto Client = ConnectedClient(Port);

    Client->MakeDir("Results");
    EXPECT_TRUE(QFileInfo(ServerFile("Results")).isDir());
    EXPECT_THROW(Client->MakeDir("Results"), EFTPError);  // exists already

    Client->ChangeDir("Results");
    EXPECT_EQ(Client->RetrieveCurrentDir(), "/Results");
    Client->MakeDir("Club Meeting");
    Client->ChangeDir("Club Meeting");
    EXPECT_EQ(Client->RetrieveCurrentDir(), "/Results/Club Meeting");

    // Names are relative to the current folder, for uploads, listings and renames alike.
    QBuffer Page;
    Page.setData("<HTML></HTML>");
    Page.open(QIODevice::ReadOnly);
    ASSERT_TRUE(Client->Put(Page, "index.html", 0));
    EXPECT_EQ(ReadFileBytes(ServerFile("Results/Club Meeting/index.html")), "<HTML></HTML>");
    QStringList Lines;
    ASSERT_TRUE(Client->List(Lines, QString(), true));
    ASSERT_EQ(Client->DirectoryListing().size(), 1);
    EXPECT_EQ(Client->DirectoryListing().first().FileName, "index.html");
    ASSERT_TRUE(Client->Rename("index.html", "old.html"));
    EXPECT_TRUE(QFile::exists(ServerFile("Results/Club Meeting/old.html")));

    Client->ChangeDirUp();
    EXPECT_EQ(Client->RetrieveCurrentDir(), "/Results");
    QBuffer Index;
    Index.open(QIODevice::WriteOnly);
    EXPECT_TRUE(Client->Get("Club Meeting/old.html", Index, 0));

    // A missing folder raises and leaves the current folder alone.
    try {
        Client->ChangeDir("Nowhere");
        ADD_FAILURE() << "no error";
    } catch (const EFTPError& Error) {
        EXPECT_TRUE(Error.Message().startsWith("550")) << Error.Message().toStdString();
    }
    EXPECT_EQ(Client->RetrieveCurrentDir(), "/Results");
    Client->ChangeDir("/");
    Client->ChangeDirUp();  // the root has no parent
    EXPECT_EQ(Client->RetrieveCurrentDir(), "/");
}

TEST_F(FTPTest, ProgressMessagesArePostedInOrder)
{
    START_SERVER(Port, "plain");
    QByteArray Big(3 * 1024 * 1024 + 17, 'x');
    WriteFileBytes(ServerFile("TarvexSetup2018.3.exe"), Big);
    WriteFileBytes(LocalFile("upload.bin"), Big.left(1500000));
    TMessageRecorder MainWindow;
    const TScopedSeam Target(MainWindowTarget, &MainWindow);
    auto Client = ConnectedClient(Port);
    QCoreApplication::sendPostedEvents(&MainWindow);
    EXPECT_TRUE(MainWindow.Messages.empty());  // connecting posts nothing

    const auto CheckTransfer = [&MainWindow](qint64 Size, qintptr Number) {
        QCoreApplication::sendPostedEvents(&MainWindow);
        const auto& Messages = MainWindow.Messages;
        ASSERT_GE(Messages.size(), 3u);
        EXPECT_EQ(Messages[0].Msg, WM_FTP_WORK_BEGIN);
        EXPECT_EQ(Messages[0].WParam, Size);
        qintptr Last = 0;
        for (size_t i = 1; i < Messages.size(); ++i) {
            EXPECT_EQ(Messages[i].Msg, WM_FTP_WORK) << i;
            EXPECT_GT(Messages[i].WParam, Last) << i;
            Last = Messages[i].WParam;
        }
        EXPECT_EQ(Last, Size);
        for (const TPosted& Message : Messages)
            EXPECT_EQ(Message.LParam, Number);
    };

    ASSERT_TRUE(Client->Get("TarvexSetup2018.3.exe", LocalFile("TarvexSetup2018.3.exe"), false, 10));
    CheckTransfer(Big.size(), 10);
    EXPECT_EQ(QFileInfo(LocalFile("TarvexSetup2018.3.exe")).size(), Big.size());

    MainWindow.Messages.clear();
    ASSERT_TRUE(Client->Put(LocalFile("upload.bin"), "upload.tmp", 1));
    CheckTransfer(1500000, 1);

    // Without a number nothing is posted; nor are listings and renames.
    MainWindow.Messages.clear();
    QBuffer Memory;
    Memory.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Client->Get("TarvexSetup2018.3.exe", Memory, -1));
    QStringList Lines;
    ASSERT_TRUE(Client->List(Lines, QString(), true));
    ASSERT_TRUE(Client->Rename("upload.tmp", "upload.zip"));
    QCoreApplication::sendPostedEvents(&MainWindow);
    EXPECT_TRUE(MainWindow.Messages.empty());
}

TEST_F(FTPTest, GetOntoAnExistingFile)
{
    START_SERVER(Port, "plain");
    WriteFileBytes(ServerFile("DriverData-ABC.dat"), "new entries");
    auto Client = ConnectedClient(Port);
    WriteFileBytes(LocalFile("DriverData-ABC.dat"), "old entries");

    EXPECT_FALSE(Client->Get("DriverData-ABC.dat", LocalFile("DriverData-ABC.dat"), false, 0));
    EXPECT_EQ(ReadFileBytes(LocalFile("DriverData-ABC.dat")), "old entries");
    EXPECT_EQ(CountCaptured("Get failed, destination exists"), 1);

    ASSERT_TRUE(Client->Get("DriverData-ABC.dat", LocalFile("DriverData-ABC.dat"), true, 0));
    EXPECT_EQ(ReadFileBytes(LocalFile("DriverData-ABC.dat")), "new entries");
}

TEST_F(FTPTest, FailedGetLeavesTheOldFileIntact)
{
    START_SERVER(Port, "plain");
    auto Client = ConnectedClient(Port);
    WriteFileBytes(LocalFile("MeetingData.dat"), "the list of last time");

    EXPECT_FALSE(Client->Get("MeetingData.dat", LocalFile("MeetingData.dat"), true, 0));
    EXPECT_EQ(ReadFileBytes(LocalFile("MeetingData.dat")), "the list of last time");
    EXPECT_FALSE(Client->Get("MeetingData.dat", LocalFile("Fresh.dat"), false, 0));
    EXPECT_FALSE(QFile::exists(LocalFile("Fresh.dat")));
    // No partial or temporary file is left to block the next try.
    EXPECT_EQ(QDir(Path("local")).entryList(QDir::Files), QStringList{"MeetingData.dat"});
}

// A server whose answer never ends: each kind of transfer stops at its own limit (the server sent
// more), tells why, keeps nothing of what came and leaves the old local file as it was, and the
// component goes on to its next transfer.
TEST_F(FTPTest, EachTransferStopsAtItsLimitAgainstAServerWithoutEnd)
{
    constexpr qint64 Limit = 256 * 1024;
    struct TCase {
        const char* Mode;
        const char* Command;  // the server's endless stream
        std::function<bool(TtvFTP&)> Transfer;
        std::function<void(TtvFTP&)> KeptNothing;
        std::function<bool(TtvFTP&)> Next;  // a transfer the server does end
    };
    QBuffer Memory;
    QStringList Listing;
    const auto ListingWorks = [&](TtvFTP& Client) { return Client.List(Listing, QString(), true); };
    const std::vector<TCase> Cases = {
        {"endless", "RETR",
         [&](TtvFTP& Client) {
             Client.MemoryDownloadLimit = Limit;
             Memory.open(QIODevice::WriteOnly);
             return Client.Get(QStringLiteral("MeetingData.dat"), Memory, 0);
         },
         [&](TtvFTP&) { EXPECT_TRUE(Memory.data().isEmpty()); },
         ListingWorks},
        {"endless", "RETR",
         [&](TtvFTP& Client) {
             Client.FileDownloadLimit = Limit;
             WriteFileBytes(LocalFile("DriverData-ABC.dat"), "old entries");
             return Client.Get(QStringLiteral("DriverData-ABC.dat"), LocalFile("DriverData-ABC.dat"), true, 0);
         },
         [&](TtvFTP&) {
             EXPECT_EQ(ReadFileBytes(LocalFile("DriverData-ABC.dat")), "old entries");
             EXPECT_EQ(QDir(Path("local")).entryList(QDir::Files | QDir::Hidden), QStringList{"DriverData-ABC.dat"});
         },
         ListingWorks},
        {"endlesslist", "LIST",
         [&](TtvFTP& Client) {
             Client.ListingLimit = Limit;
             Listing = QStringList{QStringLiteral("from before")};
             return Client.List(Listing, QString(), true);
         },
         [&](TtvFTP& Client) {
             EXPECT_EQ(Listing, QStringList{QStringLiteral("from before")});
             EXPECT_TRUE(Client.DirectoryListing().isEmpty());
         },
         [&](TtvFTP& Client) {
             QBuffer Whole;
             Whole.open(QIODevice::WriteOnly);
             return Client.Get(QStringLiteral("MeetingData.dat"), Whole, 0) && Whole.data() == "1,\"Club Day\"\r\n";
         }},
    };
    WriteFileBytes(ServerFile("MeetingData.dat"), "1,\"Club Day\"\r\n");
    WriteFileBytes(ServerFile("DriverData-ABC.dat"), "new entries");
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Mode) + " " + Case.Command);
        const int Port = StartServer(QString::fromLatin1(Case.Mode));
        if (Port <= 0)
            GTEST_SKIP() << "the pyftpdlib server did not start (python3-pyftpdlib missing?)";
        auto Client = ConnectedClient(Port);
        const QString Command = QString::fromLatin1(Case.Command);
        const qsizetype Earlier = FServer.Sent(Command, 0).size();  // the log outlives the server
        EXPECT_FALSE(Case.Transfer(*Client));
        EXPECT_TRUE(Client->OverLimit());
        EXPECT_EQ(FTPErrorText(*Client), TransferBoundText(Limit) + QStringLiteral("\r\n"));
        Case.KeptNothing(*Client);
        const QList<qint64> Sent = FServer.Sent(Command, int(Earlier) + 1);
        ASSERT_EQ(Sent.size(), Earlier + 1) << "the stream was stopped";
        ExpectStreamStoppedAt(Sent.last(), Limit);
        EXPECT_TRUE(Case.Next(*Client)) << FTPErrorText(*Client).toStdString();
        EXPECT_FALSE(Client->OverLimit());
        Client->Disconnect();
        FServer.Stop();
    }
}

// A limit is the most a download may bring: a file of exactly that size comes whole, one byte
// more is refused and leaves nothing.
TEST_F(FTPTest, ADownloadOfExactlyItsLimitComesWhole)
{
    START_SERVER(Port, "plain");
    const QByteArray Content(64 * 1024, 'e');
    WriteFileBytes(ServerFile("entries.dat"), Content);
    auto Client = ConnectedClient(Port);
    struct TCase {
        const char* Kind;
        qint64 TtvFTP::*Limit;
        std::function<bool(TtvFTP&)> Transfer;
    };
    const std::vector<TCase> Cases = {
        {"memory", &TtvFTP::MemoryDownloadLimit,
         [&](TtvFTP& FTP) {
             QBuffer Memory;
             Memory.open(QIODevice::WriteOnly);
             return FTP.Get(QStringLiteral("entries.dat"), Memory, 0) && Memory.data() == Content;
         }},
        {"file", &TtvFTP::FileDownloadLimit,
         [&](TtvFTP& FTP) {
             QFile::remove(LocalFile("entries.dat"));
             return FTP.Get(QStringLiteral("entries.dat"), LocalFile("entries.dat"), false, 0) &&
                    ReadFileBytes(LocalFile("entries.dat")) == Content;
         }},
    };
    const qint64 Size = Content.size();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Kind);
        (*Client).*Case.Limit = Size;
        EXPECT_TRUE(Case.Transfer(*Client)) << FTPErrorText(*Client).toStdString();
        EXPECT_FALSE(Client->OverLimit());
        (*Client).*Case.Limit = Size - 1;
        EXPECT_FALSE(Case.Transfer(*Client));
        EXPECT_TRUE(Client->OverLimit());
        EXPECT_EQ(FTPErrorText(*Client), TransferBoundText(Size - 1) + QStringLiteral("\r\n"));
    }
    EXPECT_FALSE(QFile::exists(LocalFile("entries.dat")));
}

// A reply on the control connection that never ends stops the login at the replies' limit, and
// a login stopped so is not tried again.
TEST_F(FTPTest, AControlReplyWithoutEndStopsTheLogin)
{
    START_SERVER(Port, "chatty");
    auto Client = NewClient(Port);
    EXPECT_FALSE(Client->Connect(QLatin1Char('U'), 0));
    EXPECT_FALSE(Client->Connected());
    EXPECT_TRUE(Client->OverLimit());
    EXPECT_EQ(Client->LastReply().last(), TransferBoundText(TFtpTransport::ControlReplyLimit));
    EXPECT_EQ(FServer.Logins().size(), 1);
}

TEST_F(FTPTest, RefusedConnectionIsTriedFiveTimes)
{
    int ClosedPort = 0;
    {
        QTcpServer Probe;
        ASSERT_TRUE(Probe.listen(QHostAddress::LocalHost, 0));
        ClosedPort = Probe.serverPort();
    }
    auto Client = NewClient(ClosedPort);
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_FALSE(Client->Connect(QLatin1Char('U'), 0));
    EXPECT_LT(Clock.elapsed(), 10000);
    EXPECT_FALSE(Client->Connected());
    EXPECT_EQ(CountCaptured("connecting..."), 5);
    for (int Attempt = 1; Attempt <= 5; ++Attempt)
        EXPECT_EQ(CountCaptured(QStringLiteral("retrying: %1").arg(Attempt)), 1) << Attempt;
    EXPECT_EQ(CountCaptured("all retries ..."), 1);
    EXPECT_NE(FTPErrorText(*Client), "No error returned by FTP Client");
}

TEST_F(FTPTest, WrongPasswordFailsWithTheServersReply)
{
    START_SERVER(Port, "plain");
    auto Client = NewClient(Port);
    Client->Password = QStringLiteral("not the password");
    EXPECT_FALSE(Client->Connect(QLatin1Char('U'), 0));
    EXPECT_TRUE(FTPErrorText(*Client).startsWith("530")) << FTPErrorText(*Client).toStdString();
    // A refused login is not asked again and again.
    EXPECT_EQ(CountCaptured("connecting..."), 1);
    for (const QString& Line : CapturedLines())
        EXPECT_FALSE(Line.contains("not the password")) << Line.toStdString();

    // A fresh component says so when nothing went wrong yet.
    TtvFTP Fresh;
    EXPECT_EQ(FTPErrorText(Fresh), "No error returned by FTP Client");
}

TEST_F(FTPTest, StalledServerIsGivenUpAndTheWorkerLeftBehindIsHarmless)
{
    START_SERVER(Port, "stall");
    WriteFileBytes(ServerFile("stuck.dat"), "never sent");
    SetFTPWaitTimings(50, 10);  // give up after half a second without a sign of life
    TMessageRecorder MainWindow;
    const TScopedSeam Target(MainWindowTarget, &MainWindow);
    auto Client = ConnectedClient(Port);

    QElapsedTimer Clock;
    Clock.start();
    EXPECT_FALSE(Client->Get("stuck.dat", LocalFile("stuck.dat"), false, 0));
    EXPECT_LT(Clock.elapsed(), 5000);
    EXPECT_EQ(CountCaptured("timed out"), 1);
    EXPECT_FALSE(Client->Connected());
    EXPECT_EQ(FTPErrorText(*Client), "No answer from the FTP server in time\r\n");
    // The component goes at once; its worker must not need it any more.
    Client.reset();
    EXPECT_TRUE(WaitForFTPWorkers(5000));
    EXPECT_EQ(QDir(Path("local")).entryList(QDir::Files), QStringList());
    QCoreApplication::sendPostedEvents(&MainWindow);
    ASSERT_EQ(MainWindow.Messages.size(), 1u);  // the begin message, before the server stalled
    EXPECT_EQ(MainWindow.Messages[0].Msg, WM_FTP_WORK_BEGIN);

    // The same server still takes a new connection.
    auto Again = ConnectedClient(Port);
    QStringList Lines;
    EXPECT_TRUE(Again->List(Lines, QString(), true));
}

TEST_F(FTPTest, DirectModeRunsOnTheCallersThread)
{
    START_SERVER(Port, "stall");
    ASSERT_TRUE(QDir().mkpath(ServerFile("PublicReleases")));
    WriteFileBytes(ServerFile("PublicReleases/TarvexSetup2018.2.9.exe"), "setup");
    WriteFileBytes(ServerFile("stuck.dat"), "never sent");
    UseNativeFTP = true;
    TMessageRecorder MainWindow;
    const TScopedSeam Target(MainWindowTarget, &MainWindow);
    auto Client = ConnectedClient(Port);

    // The specifier is passed on: the listing is of the folder asked for.
    QStringList Lines;
    ASSERT_TRUE(Client->List(Lines, "PublicReleases", true));
    ASSERT_EQ(Client->DirectoryListing().size(), 1);
    EXPECT_EQ(Client->DirectoryListing().first().FileName, "TarvexSetup2018.2.9.exe");

    // A stalled download ends by the read time-out.
    Client->ReadTimeout = 1000;
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_FALSE(Client->Get("stuck.dat", LocalFile("stuck.dat"), false, 0));
    EXPECT_LT(Clock.elapsed(), 5000);
    EXPECT_FALSE(QFile::exists(LocalFile("stuck.dat")));
    EXPECT_EQ(CountCaptured("starting thread"), 0);
    QCoreApplication::sendPostedEvents(&MainWindow);
    EXPECT_TRUE(MainWindow.Messages.empty());
}

TEST_F(FTPTest, NamesWithLineBreaksOrNulAreRefused)
{
    START_SERVER(Port, "plain");
    WriteFileBytes(ServerFile("keep.txt"), "keep");
    WriteFileBytes(LocalFile("up.txt"), "up");
    auto Client = ConnectedClient(Port);
    const int Started = CountCaptured("starting thread");
    const QString Bad[] = {
        QStringLiteral("a\r\nDELE keep.txt"),
        QStringLiteral("a\nDELE keep.txt"),
        QStringLiteral("a\rDELE keep.txt"),
        QString(QStringLiteral("keep.txt")) + QChar(0) + QStringLiteral("x"),
    };
    for (const QString& Name : Bad) {
        const std::string Shown = Name.toUtf8().toPercentEncoding().toStdString();
        QStringList Lines;
        QBuffer Memory;
        Memory.open(QIODevice::WriteOnly);
        EXPECT_FALSE(Client->List(Lines, Name, true)) << Shown;
        EXPECT_FALSE(Client->Get(Name, Memory, 0)) << Shown;
        EXPECT_FALSE(Client->Get(Name, LocalFile("got.txt"), true, 0)) << Shown;
        EXPECT_FALSE(Client->Put(LocalFile("up.txt"), Name, 0)) << Shown;
        EXPECT_FALSE(Client->Rename("keep.txt", Name)) << Shown;
        EXPECT_FALSE(Client->Rename(Name, "other.txt")) << Shown;
        EXPECT_THROW(Client->MakeDir(Name), EFTPError) << Shown;
        EXPECT_THROW(Client->ChangeDir(Name), EFTPError) << Shown;
    }
    EXPECT_EQ(CountCaptured("starting thread"), Started);  // nothing reached the server
    EXPECT_EQ(ReadFileBytes(ServerFile("keep.txt")), "keep");
    EXPECT_EQ(QDir(Path("server")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"keep.txt"});
    EXPECT_TRUE(Client->Connected());
}

TEST_F(FTPTest, ProfilesTakeTheirAccountsFromTheUsersSettings)
{
    START_SERVER(Port, "plain");
    const QByteArray PortText = QByteArray::number(Port);

    // Without settings the maker's profiles are not configured and nothing is tried.
    TtvFTP Client;
    for (const QChar Letter : {QLatin1Char('L'), QLatin1Char('N')}) {
        EXPECT_FALSE(Client.Connect(Letter, 0));
        EXPECT_EQ(FTPErrorText(Client), QStringLiteral("FTP profile %1 is not configured\r\n").arg(Letter));
    }
    EXPECT_EQ(CountCaptured("connecting..."), 0);

    // A settings file that other users could read is not used.
    const QByteArray Settings = "[L]\nHost=127.0.0.1\nPort=" + PortText + "\nUsername=" + TestUser.toUtf8() +
                                "\nPassword=" + TestPassword.toUtf8() + "\n";
    WriteProfileFile(Settings, Owner600 | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_FALSE(Client.Connect(QLatin1Char('L'), 0));
    EXPECT_EQ(CountCaptured("it must be mode 0600"), 1);

    WriteProfileFile(Settings, Owner600);
    ASSERT_TRUE(Client.Connect(QLatin1Char('L'), 1)) << FTPErrorText(Client).toStdString();
    EXPECT_EQ(Client.ConnectTimeout, 30000);
    EXPECT_EQ(Client.ReadTimeout, 90000);
    Client.Disconnect();
    EXPECT_FALSE(Client.Connect(QLatin1Char('N'), 0));  // only L is set

    // The environment serves as well, and wins over the file.
    qputenv("TARVEX_FTP_N_HOST", "127.0.0.1:" + PortText);
    qputenv("TARVEX_FTP_N_USERNAME", TestUser.toUtf8());
    qputenv("TARVEX_FTP_N_PASSWORD", TestPassword.toUtf8());
    EXPECT_TRUE(Client.Connect(QLatin1Char('N'), 0)) << FTPErrorText(Client).toStdString();
    Client.Disconnect();
    qputenv("TARVEX_FTP_L_PASSWORD", "wrong");
    EXPECT_FALSE(Client.Connect(QLatin1Char('L'), 0));
    Client.Disconnect();

    // 'E' is the club's server from the preference set; 'U' keeps what the caller set.
    LocalFTPServer = QStringLiteral("127.0.0.1:") + QString::number(Port);
    LocalFTPUsername = TestUser;
    LocalFTPPassword = TestPassword;
    EXPECT_TRUE(Client.Connect(QLatin1Char('E'), 0)) << FTPErrorText(Client).toStdString();
    Client.Disconnect();
    Client.Host = QStringLiteral("127.0.0.1");
    Client.Port = Port;
    Client.ReadTimeout = 5;
    EXPECT_TRUE(Client.Connect(QLatin1Char('U'), 0));
    EXPECT_EQ(Client.ReadTimeout, 90000);
    EXPECT_EQ(Client.TransferType, ftBinary);

    for (const QString& Line : CapturedLines())
        EXPECT_FALSE(Line.contains(TestPassword)) << Line.toStdString();
}

TEST_F(FTPTest, TlsIsUsedWhenOfferedAndTheCertificateChecked)
{
    START_SERVER(Port, "tls");
    WriteFileBytes(ServerFile("secret.dat"), "over TLS");

    // The server's own certificate named as trusted: TLS on control and data connections.
    auto Client = NewClient(Port);
    Client->CAFile = FServer.CertFile();
    ASSERT_TRUE(Client->Connect(QLatin1Char('U'), 0)) << FTPErrorText(*Client).toStdString();
    EXPECT_EQ(CountCaptured("connected with TLS..."), 1);
    QBuffer Memory;
    Memory.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Client->Get("secret.dat", Memory, 0)) << FTPErrorText(*Client).toStdString();
    EXPECT_EQ(Memory.data(), "over TLS");
    Client.reset();

    // A certificate nobody vouches for is refused, and not tried again.
    auto Untrusted = NewClient(Port);
    EXPECT_FALSE(Untrusted->Connect(QLatin1Char('U'), 0));
    EXPECT_EQ(CountCaptured("connecting..."), 2);
}

TEST_F(FTPTest, RequiredTlsRefusesAPlainServer)
{
    START_SERVER(Port, "plain");
    // Without the requirement a plain server the user agreed to is used as it is.
    auto Client = ConnectedClient(Port);
    EXPECT_EQ(CountCaptured("connected without TLS..."), 1);
    Client.reset();

    // A per-profile setting requires TLS.
    WriteProfileFile("[U]\nRequireTLS=true\n", Owner600);
    auto Strict = NewClient(Port);
    EXPECT_FALSE(Strict->Connect(QLatin1Char('U'), 0));
    EXPECT_TRUE(Strict->RequireTLS);
    EXPECT_EQ(CountCaptured("connecting..."), 2);
}

// A transfer started on the main thread must not stall the race clock: the caller's timers keep
// running at their own pace while the component waits.
TEST_F(FTPTest, TheCallersTimersKeepTheirPaceDuringATransfer)
{
    START_SERVER(Port, "slow");
    WriteFileBytes(ServerFile("results.zip"), QByteArray(48 * 1024, 'r'));  // a few seconds at its pace
    auto Client = ConnectedClient(Port);
    int Firings = 0;
    QTimer Tick;
    Tick.setInterval(20);
    QObject::connect(&Tick, &QTimer::timeout, [&Firings] { ++Firings; });
    Tick.start();
    ASSERT_TRUE(Client->Get("results.zip", LocalFile("results.zip"), false, 0)) << FTPErrorText(*Client).toStdString();
    Tick.stop();
    EXPECT_EQ(ReadFileBytes(LocalFile("results.zip")).size(), 48 * 1024);
    // Served every 600 ms, the timer would fire a handful of times; every 20 ms or so, dozens.
    EXPECT_GE(Firings, 25);
    EXPECT_EQ(CountCaptured("timed out"), 0);
}

// A download that breaks off tells why, not the reply that opened it.
TEST_F(FTPTest, ABrokenOffDownloadReportsWhatWentWrong)
{
    START_SERVER(Port, "cut");
    WriteFileBytes(ServerFile("entries.dat"), QByteArray(64 * 1024, 'e'));
    auto Client = ConnectedClient(Port);
    EXPECT_FALSE(Client->Get("entries.dat", LocalFile("entries.dat"), false, 0));
    // Neither the reply that opened the transfer nor one that called it complete.
    const QString Error = FTPErrorText(*Client);
    EXPECT_NE(Error, FTPErrorText(TtvFTP())) << "something is said";
    EXPECT_FALSE(Error.contains(QStringLiteral("150 "))) << Error.toStdString();
    EXPECT_FALSE(Error.startsWith(QLatin1Char('1')) || Error.startsWith(QLatin1Char('2'))) << Error.toStdString();
    EXPECT_FALSE(QFile::exists(LocalFile("entries.dat")));

    // A download the server refuses still reports the server's own answer.
    QBuffer Sink;
    Sink.open(QIODevice::WriteOnly);
    EXPECT_FALSE(Client->Get("not there.dat", Sink, 0));
    EXPECT_TRUE(FTPErrorText(*Client).startsWith(QStringLiteral("550"))) << FTPErrorText(*Client).toStdString();
}

TEST_F(FTPTest, AbortEndsARunningTransfer)
{
    START_SERVER(Port, "stall");
    WriteFileBytes(ServerFile("stuck.dat"), "never sent");
    auto Client = ConnectedClient(Port);
    // Another thread cancels once the download has begun, as the log window's Cancel does.
    std::thread Canceller([&Client] {
        while (CountCaptured("Get...") == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Client->Abort();
    });
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_FALSE(Client->Get("stuck.dat", LocalFile("stuck.dat"), false, 0));
    Canceller.join();
    EXPECT_LT(Clock.elapsed(), 5000);
    EXPECT_FALSE(QFile::exists(LocalFile("stuck.dat")));
    // The component stays usable: the next operation logs in again by itself.
    QStringList Lines;
    EXPECT_TRUE(Client->List(Lines, QString(), true)) << FTPErrorText(*Client).toStdString();
}

// A server that refuses AUTH TLS (or anyone between that strips it) gets no password until the
// user agrees, for that server, to send it in clear; the agreement is kept for later connections.
TEST_F(FTPTest, APlainServerGetsNoPasswordWithoutTheUsersAgreement)
{
    START_SERVER(Port, "plain");
    ASSERT_TRUE(QFile::remove(Path("config/FTPProfiles.ini")));
    const QString Told = QStringLiteral("127.0.0.1:%1: ").arg(Port) + FTPNoEncryptionText;
    {
        TScriptedDialogs Answers;
        Answers.Answer(TDialogAnswer::No(), Told + QStringLiteral(".\r\nSend it in clear to this server?"));
        auto Client = NewClient(Port);
        EXPECT_FALSE(Client->Connect(QLatin1Char('U'), 0));
        EXPECT_EQ(FTPErrorText(*Client), Told + QStringLiteral("\r\n"));
        EXPECT_EQ(Answers.PendingAnswers(), 0);
        EXPECT_TRUE(Answers.Failures().isEmpty()) << qPrintable(Answers.Failures().join(QLatin1Char('\n')));
    }
    EXPECT_TRUE(FServer.Logins().isEmpty()) << qPrintable(FServer.Logins().join(QLatin1Char(' ')));
    EXPECT_FALSE(PlainFTPAgreed(QStringLiteral("127.0.0.1"), Port));

    // Where no one can be asked (a worker thread), the answer is no.
    {
        TScriptedDialogs Nobody;
        bool Connected = true;
        std::thread([&] {
            auto Client = NewClient(Port);
            Connected = Client->Connect(QLatin1Char('U'), -1);
        }).join();
        EXPECT_FALSE(Connected);
        EXPECT_TRUE(Nobody.Requests().isEmpty());
    }
    EXPECT_TRUE(FServer.Logins().isEmpty());

    {
        TScriptedDialogs Answers;
        Answers.Answer(TDialogAnswer::Yes(), Told + QStringLiteral(".\r\nSend it in clear to this server?"));
        auto Client = NewClient(Port);
        EXPECT_TRUE(Client->Connect(QLatin1Char('U'), 0)) << FTPErrorText(*Client).toStdString();
        EXPECT_EQ(Answers.PendingAnswers(), 0);
    }
    EXPECT_EQ(FServer.Logins(), QStringList{QStringLiteral("USER ") + TestUser});
    EXPECT_TRUE(PlainFTPAgreed(QStringLiteral("127.0.0.1"), Port));
    // The agreement lies in a file no one else may open.
    EXPECT_EQ(QFile::permissions(Path("config/FTPProfiles.ini"))
                  & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // Another server is still asked about.
    EXPECT_FALSE(PlainFTPAgreed(QStringLiteral("127.0.0.1"), Port + 1));

    // Agreed once, later connections ask nothing.
    {
        TScriptedDialogs Nobody;
        auto Client = NewClient(Port);
        EXPECT_TRUE(Client->Connect(QLatin1Char('U'), 0)) << FTPErrorText(*Client).toStdString();
        EXPECT_TRUE(Nobody.Requests().isEmpty());
    }
    for (const QString& Line : CapturedLines())
        EXPECT_FALSE(Line.contains(TestPassword)) << Line.toStdString();
}
