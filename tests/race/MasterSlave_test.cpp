// The master/slave link between two real processes: this test's program is one PC, the peer
// program (tests/race/MasterSlavePeer.cpp) the other, each with its own data area; strangers and
// misbehaving senders are Python scripts. Everything stays on 127.x.

#include "race/MasterSlave.h"

#include "decoder/TransponderTest.h"
#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvEventWait.h"
#include "kit/tvFTP.h"
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingEntries.h"
#include "meeting/MeetingRoutines.h"
#include "model/CredentialStore.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceFile.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "platform/WindowMessages.h"
#include "resultswindow/AdjustResultsForm.h"
#include "progression/RaceResultFile.h"
#include "race/CloseRace.h"
#include "race/MasterSlaveProtocol.h"
#include "race/RaceSession.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RaceWaits.h"
#include "setup/MeetingSetupServices.h"
#include "support/TestSupport.h"

#include "RaceScreenTest.h"
#include "RecordingRaceView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUdpSocket>
#include <optional>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString Master = QStringLiteral("127.0.0.1");
const QString SlaveAddress = QStringLiteral("127.0.0.2");
const QString Stranger = QStringLiteral("127.0.0.3");
const QString Broadcast = QStringLiteral("127.255.255.255");
// Only a bound for a wait that never ends: a peer program starting, or a backlog of datagrams
// read, on a machine loaded many times over takes many times its usual second.
constexpr int WaitLimitMs = 60000;
// The link key both PCs of a test hold.
const QString TestKey = QStringLiteral("test-link-key-0123456789");

// Stands for the main window: keeps each message with its WParam.
class TMessageRecorder : public QObject {
public:
    QList<std::pair<TMessageNumber, qintptr>> Messages;
    int Count(TMessageNumber Msg) const
    {
        return int(std::count_if(Messages.begin(), Messages.end(), [Msg](const auto& M) { return M.first == Msg; }));
    }

protected:
    bool event(QEvent* Event) override
    {
        if (Event->type() != TWindowMessageEvent::MessageEventType())
            return QObject::event(Event);
        const auto* Message = static_cast<TWindowMessageEvent*>(Event);
        Messages << std::pair{Message->Msg(), Message->WParam()};
        return true;
    }
};

// Runs the events until Done holds; false when it did not within the limit.
bool RunUntil(const std::function<bool()>& Done)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done()) {
        if (Clock.elapsed() > WaitLimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Runs the events while Python runs, so that the link of this process reads and answers as it
// would at the track (a receiver that only reads afterwards finds what the system's buffer kept,
// which depends on the machine); false when it has not ended within LimitMs.
bool RunWhilePythonRuns(QProcess& Python, int LimitMs)
{
    QElapsedTimer Waited;
    Waited.start();
    // The events handled meanwhile may take in the script's end themselves, after which a wait for
    // it answers false at once: its state tells.
    while (Python.state() != QProcess::NotRunning && !Python.waitForFinished(5)) {
        if (Waited.elapsed() > LimitMs)
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// The messages in hand go unanswered: the kit clock, stopped by the caller, runs out each wait
// and pause in turn.
void LetTheWaitsRunOut()
{
    for (int Turn = 0; Turn < 100 && MasterSlaveExchangePending(); ++Turn) {
        AdvanceClockForTest(MasterSlaveRetryPauseMs);
        MoveMasterSlaveExchangeOn();
    }
}

quint16 FreeUdpPort()
{
    QUdpSocket Probe;
    Probe.bind(QHostAddress(Master), 0);
    return Probe.localPort();
}

void WriteLinkSettings(const QString& DataArea, const QString& Local, const QString& Peer = QString())
{
    QDir().mkpath(DataArea);
    TIniFile Ini(JoinPath(DataArea, SettingsIniName), TFileKind::SettingsIni);
    Ini.WriteString(MasterSlaveSection, BroadcastAddressKey, Broadcast);
    Ini.WriteString(MasterSlaveSection, LocalAddressKey, Local);
    Ini.WriteString(MasterSlaveSection, PeerAddressKey, Peer);
    Ini.UpdateFile();
}

// Runs Work with the credential store of the user whose home is Home.
void WithStoreOf(const QString& Home, const std::function<void()>& Work)
{
    const QByteArray Old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (Home + QStringLiteral("/.local/share")).toUtf8());
    Work();
    qputenv("XDG_DATA_HOME", Old);
}

// Built beside the test program; the build's own path when run from elsewhere.
QString PeerProgram()
{
    const QString Beside = QCoreApplication::applicationDirPath() + QStringLiteral("/masterslave_peer");
    return QFileInfo::exists(Beside) ? Beside : QStringLiteral(TARVEX_MASTERSLAVE_PEER);
}

// The other PC: the peer program with its own home and data area.
class TPeer {
public:
    // Key: the link key in the peer's own store (none when empty); Local and Peer: its addresses;
    // ModalDialogs: its message boxes hold it while its events run.
    TPeer(const QString& Home, int Role, quint16 Port, const QString& Key = TestKey, const QString& Local = SlaveAddress,
          const QString& Peer = QString(), bool ModalDialogs = false)
        : FHome(Home)
    {
        WriteLinkSettings(DataArea(), Local, Peer);
        WithStoreOf(Home, [&Key] { StoreMasterSlaveKey(Key); });
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("HOME"), Home);
        Env.insert(QStringLiteral("XDG_DATA_HOME"), Home + QStringLiteral("/.local/share"));
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        FProcess.setProcessEnvironment(Env);
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
        FProcess.setStandardErrorFile(QProcess::nullDevice());
        QStringList Arguments{DataArea(), QString::number(Role), QString::number(Port)};
        if (ModalDialogs)
            Arguments << QStringLiteral("modal");
        FProcess.start(PeerProgram(), Arguments);
    }
    ~TPeer()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            Continue();
            FProcess.write("quit\n");
            if (!FProcess.waitForFinished(5000))
                FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    QString DataArea() const { return FHome + QStringLiteral("/data"); }
    bool Running() const { return FProcess.state() == QProcess::Running; }
    int ExitCode() const { return FProcess.exitCode(); }
    QString MeetingFolder() const { return DataArea() + QStringLiteral("/Meeting"); }
    // Waits for the line Line from the peer (the events of this process keep running).
    bool Expect(const QString& Line)
    {
        return RunUntil([this, &Line] {
            Read();
            return FLines.contains(Line);
        });
    }
    void Command(const QByteArray& Line) { FProcess.write(Line + '\n'); }
    // The PC too busy to read or answer, and back again: its datagrams wait in its socket.
    // The signal takes effect in the peer's own time: the stop is waited for (the process's state
    // in /proc reads 'T'), or a datagram sent at once could still be read and answered.
    void Stop()
    {
        const pid_t Pid = pid_t(FProcess.processId());
        ::kill(Pid, SIGSTOP);
        const QString StatFile = QStringLiteral("/proc/%1/stat").arg(Pid);
        EXPECT_TRUE(RunUntil([&StatFile] {
            QFile Stat(StatFile);
            if (!Stat.open(QIODevice::ReadOnly))
                return false;
            // "pid (name) S ...": the state follows the name's closing parenthesis.
            const QByteArray Line = Stat.readAll();
            const qsizetype Close = Line.lastIndexOf(')');
            return Close >= 0 && Line.size() > Close + 2 && Line.at(Close + 2) == 'T';
        })) << "the peer did not stop";
    }
    void Continue() { ::kill(pid_t(FProcess.processId()), SIGCONT); }
    const QStringList& Lines()
    {
        Read();
        return FLines;
    }

private:
    void Read()
    {
        FPending += FProcess.readAllStandardOutput();
        for (qsizetype End = FPending.indexOf('\n'); End >= 0; End = FPending.indexOf('\n')) {
            FLines << QString::fromUtf8(FPending.left(End));
            FPending.remove(0, End + 1);
        }
    }
    QString FHome;
    QProcess FProcess;
    QByteArray FPending;
    QStringList FLines;
};

QString PostLine(TMessageNumber Msg, qintptr WParam = 0)
{
    return QStringLiteral("POST %1 %2").arg(Msg - WM_USER).arg(WParam);
}

// A PC of the link played by a Python script (written beside it as linkseal.py): it seals what it
// says with the key and learns the other PC's nonce first, as the program does; an answer names
// the counter of the message it answers.
void WriteLinkSealModule(const QString& Folder)
{
    WriteFileBytes(JoinPath(Folder, QStringLiteral("linkseal.py")), R"(import hashlib, hmac, os, socket, time
TAG = 133
class Link:
    def __init__(self, key, port, source, target):
        self.key, self.port, self.target = key.encode('utf-8'), port, target
        self.nonce = int.from_bytes(os.urandom(8), 'big') or 1
        self.echo, self.counter = 0, 0
        self.out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.out.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        self.out.bind((source, 0))
        self.into = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.into.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.into.bind(('' if target.endswith('.255') else source, port))
        self.into.settimeout(0.2)
    def seal(self, message, answers=0):
        self.counter += 1
        data = message + b'\x1fTVK2' + b'%016x%016x%016x%016x' % (self.nonce, self.echo, self.counter, answers)
        return data + hmac.new(self.key, data, hashlib.sha256).hexdigest().encode()
    def say(self, message, sealed=True, answers=0):
        self.out.sendto(self.seal(message, answers) if sealed else message, (self.target, self.port))
    def receive(self):
        # (message, echo, counter) of a datagram of the other PC sealed with the key; None otherwise.
        try:
            data = self.into.recv(9000)
        except socket.timeout:
            return None
        if len(data) < TAG or data[-TAG:-TAG + 5] != b'\x1fTVK2':
            return None
        if not hmac.compare_digest(hmac.new(self.key, data[:-64], hashlib.sha256).hexdigest().encode(), data[-64:]):
            return None
        sender, echo, counter = int(data[-128:-112], 16), int(data[-112:-96], 16), int(data[-96:-80], 16)
        if sender == self.nonce:
            return None
        self.echo = sender
        return data[:-TAG], echo, counter
    def join(self, limit=5):
        # Tells the other PC this nonce and waits until it answered with its own.
        self.say(b'')
        deadline = time.time() + limit
        while time.time() < deadline:
            got = self.receive()
            if got is not None and got[1] == self.nonce:
                return True
        return False
)");
}

// Datagrams sent by a Python script: each line of the script's input is "<source> <text>". With
// a key each source first joins the link, then seals its texts; without one they go plain.
void SendFromPython(const QString& Folder, quint16 Port, const QStringList& Lines, const QString& Key = TestKey,
                    const QString& Target = Broadcast)
{
    WriteLinkSealModule(Folder);
    const QString Script = JoinPath(Folder, QStringLiteral("sender.py"));
    WriteFileBytes(Script, R"(import sys
from linkseal import Link
port, key, target = int(sys.argv[1]), sys.argv[3], sys.argv[4]
links = {}
for line in open(sys.argv[2], encoding='latin-1').read().split('\n'):
    if not line:
        continue
    source, text = line.split(' ', 1)
    if source not in links:
        links[source] = Link(key, port, source, target)
        if key:
            links[source].join(2)
    links[source].say(text.encode('latin-1'), bool(key))
)");
    const QString Input = JoinPath(Folder, QStringLiteral("datagrams.txt"));
    WriteFileBytes(Input, Lines.join(QLatin1Char('\n')).toLatin1());
    QProcess Python;
    Python.start(SystemPython, {QStringLiteral("-B"), Script, QString::number(Port), Input, Key, Target});
    // The link of this process answers each source's joining at once, as it would at the track;
    // one that only read afterwards would leave each join to wait out its time, and the script's
    // run to depend on how busy the machine is.
    ASSERT_TRUE(RunWhilePythonRuns(Python, 60000));
    ASSERT_EQ(Python.exitCode(), 0) << Python.readAllStandardError().toStdString();
}

// The messages of the datagrams waiting on Socket that are sealed with Key (announcements left out).
QList<QByteArray> SealedMessages(QUdpSocket& Socket, const QString& Key = TestKey)
{
    QList<QByteArray> Messages;
    while (Socket.hasPendingDatagrams()) {
        QByteArray Data(int(Socket.pendingDatagramSize()), '\0');
        Socket.readDatagram(Data.data(), Data.size());
        const TOpenedDatagram Opened = OpenDatagram(Key.toUtf8(), Data);
        if (Opened.Authentic && !Opened.Message.isEmpty())
            Messages << Opened.Message;
    }
    return Messages;
}

// The messages shown, without the wait boxes.
QStringList ErrorTexts(const TScriptedDialogs& Dialogs)
{
    QStringList Texts;
    for (const TDialogRequest& Request : Dialogs.Requests())
        if (Request.Kind != TDialogKind::Lock)
            Texts << Request.Text;
    return Texts;
}

// The whole tree below Folder, for "nothing was written" checks; the Python scripts of a test
// and what they leave are not counted.
QStringList Tree(const QString& Folder)
{
    QStringList Names;
    QDirIterator It(Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Name = It.next();
        if (!Name.endsWith(QStringLiteral(".py")) && !Name.endsWith(QStringLiteral("datagrams.txt")))
            Names << Name;
    }
    Names.sort();
    return Names;
}

class MasterSlaveLink : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        CreateGlobalData();
        FOldDataArea = VersionDataArea;
        FOldPreferences = PreferenceFilesFolder;
        FOldSave = SaveDirectory;
        VersionDataArea = Path(QStringLiteral("data"));
        PreferenceFilesFolder = VersionDataArea + QStringLiteral("/Preferences");
        QDir().mkpath(PreferenceFilesFolder);
        SaveDirectory = VersionDataArea + QStringLiteral("/Meeting");
        QDir().mkpath(SaveDirectory);
        Port = FreeUdpPort();
        StoreMasterSlaveKey(TestKey);
        LivePreferences->OptionsMasterSlave = true;
        LivePreferences->MasterSlavePort = Port;
        Target.emplace(MainWindowTarget, &Recorder);
        Status.emplace(StatusBarMessageRoutine, [this](const QString& Text, const QString&) { StatusLines << Text; });
    }
    void TearDown() override
    {
        ShutdownMasterSlave(*LivePreferences);
        Status.reset();
        Target.reset();
        VersionDataArea = FOldDataArea;
        PreferenceFilesFolder = FOldPreferences;
        SaveDirectory = FOldSave;
        FreeGlobalData();
        TTempAreaTest::TearDown();
    }
    void SetUpAs(int Role, const QString& Local, const QString& Peer = QString())
    {
        WriteLinkSettings(VersionDataArea, Local, Peer);
        LivePreferences->MasterSlaveOption = Role;
        SetupMasterSlave();
    }
    // This PC as the master of Slave once it runs: true when the handshake was answered.
    bool BecomeMasterOf(TPeer& Slave)
    {
        if (!Slave.Expect(QStringLiteral("READY")))
            return false;
        SetUpAs(MASTER_SLAVE_MASTER, Master);
        return RunUntil([] { return !MasterSlaveExchangePending(); })
               && StatusLines.contains(QStringLiteral("Received acknowledgement from Slave."));
    }
    // The master sends an entries file of one line; the slave takes it as its own.
    void ExpectEntriesReachTheSlave(TPeer& Slave, const QString& Line)
    {
        WriteCrLfLines(EntriesFileName(SaveDirectory), {Line});
        TransferFileMasterSlave(QLatin1Char('E'), 0);
        ASSERT_TRUE(Slave.Expect(QStringLiteral("STATUS Entries copied from Master.")));
        EXPECT_EQ(ReadFileBytes(EntriesFileName(Slave.MeetingFolder())), Line.toLatin1() + "\r\n");
    }
    // The slave PC, started with the fixture's race result as file 05 of its meeting, which Race
    // holds as read.
    void StartSlaveWithResult(std::unique_ptr<TPeer>& Slave, std::unique_ptr<TResizeRunRace>& Race)
    {
        const QString Home = Path(QStringLiteral("peer"));
        QDir().mkpath(Home + QStringLiteral("/data/Meeting"));
        const QString Fixture = QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/eight_cars_round1.dat");
        ASSERT_TRUE(QFile::copy(Fixture, Home + QStringLiteral("/data/Meeting/") + RaceResultsMain + QStringLiteral("05") + RaceResultsExt));
        ASSERT_TRUE(LoadRaceResult(Race, Fixture, false, false));
        Slave = std::make_unique<TPeer>(Home, MASTER_SLAVE_SLAVE, Port);
        ASSERT_TRUE(Slave->Expect(QStringLiteral("READY")));
    }

    quint16 Port = 0;
    TMessageRecorder Recorder;
    QStringList StatusLines;
    std::optional<TScopedSeam<QPointer<QObject>>> Target;
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> Status;

private:
    QString FOldDataArea, FOldPreferences, FOldSave;
};

TEST_F(MasterSlaveLink, TheSlaveFollowsHandshakeStartCancelFinishAndNextRace)
{
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port);
    TScriptedDialogs Dialogs;
    ASSERT_TRUE(BecomeMasterOf(Slave));

    TellSlaveToStartRace();
    EXPECT_TRUE(Slave.Expect(PostLine(WM_START_RACE)));
    TellSlaveToCancelRace();
    EXPECT_TRUE(Slave.Expect(PostLine(WM_CANCEL_RACE)));
    TellSlaveToFinishRace();
    EXPECT_TRUE(Slave.Expect(PostLine(WM_CLOSE_RACE)));
    TellSlaveToChangeRace(12);
    EXPECT_TRUE(Slave.Expect(PostLine(WM_CHANGE_NEXT_RACE, 12)));
    std::optional<bool> Answered;
    SendToUDPAndThen(QStringLiteral("Jx"), MasterSlaveText::ChangeRaceAck, QStringLiteral("x"),
                     [&Answered](bool Got) { Answered = Got; });
    ASSERT_TRUE(RunUntil([&Answered] { return Answered.has_value(); }));
    EXPECT_TRUE(*Answered);
    EXPECT_TRUE(Slave.Expect(PostLine(WM_CHANGE_NEXT_RACE, 0)));
    EXPECT_TRUE(ErrorTexts(Dialogs).isEmpty());
    EXPECT_EQ(MasterSlavePeerAddress(), SlaveAddress);
    // The master acts on none of its own broadcasts.
    EXPECT_TRUE(Recorder.Messages.isEmpty());
}

// A command whose answer does not come in time goes again; the slave that acted on it already
// (it was too busy to answer: here its process is stopped while the master waits) answers the
// repeat and does not act twice.
TEST_F(MasterSlaveLink, ACommandSaidAgainForWantOfAnAnswerIsActedOnOnce)
{
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port);
    TScriptedDialogs Dialogs;
    ASSERT_TRUE(BecomeMasterOf(Slave));
    QUdpSocket Sniffer;
    ASSERT_TRUE(Sniffer.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    QList<QByteArray> Heard;

    using namespace MasterSlaveText;
    struct TCommand {
        std::function<void()> Send;
        QString Ack;
        TMessageNumber Post;
        qintptr WParam;
    };
    const TCommand Commands[] = {
        {[] { TellSlaveToStartRace(); }, StartRaceAck, WM_START_RACE, 0},
        {TellSlaveToCancelRace, CancelRaceAck, WM_CANCEL_RACE, 0},
        {[] { TellSlaveToStartRace(); }, StartRaceAck, WM_START_RACE, 0},
        {[] { TellSlaveToChangeRace(12); }, ChangeRaceAck, WM_CHANGE_NEXT_RACE, 12},
        {TellSlaveToFinishRace, FinishRaceAck, WM_CLOSE_RACE, 0},
    };
    for (const TCommand& Command : Commands) {
        SCOPED_TRACE(Command.Ack.toStdString());
        const auto Acks = [&] {
            Heard << SealedMessages(Sniffer);
            return int(Heard.count(Command.Ack.toLatin1()));
        };
        const int AcksBefore = Acks();
        Slave.Stop();
        {
            // The first wait runs out on the kit clock; the slave goes on during the pause before
            // the repeat.
            TScopedTestClock Clock(NowDateTime());
            Command.Send();
            AdvanceClockForTest(MasterSlaveAnswerWaitMs);
            MoveMasterSlaveExchangeOn();
            Slave.Continue();
            AdvanceClockForTest(MasterSlaveRetryPauseMs);
            MoveMasterSlaveExchangeOn();
            EXPECT_TRUE(RunUntil([] { return !MasterSlaveExchangePending(); }));
        }
        // Both datagrams are answered: the first acted on, the repeat only answered.
        EXPECT_TRUE(RunUntil([&] { return Acks() >= AcksBefore + 2; }));
    }
    TellSlaveToChangeRace(99);
    ASSERT_TRUE(Slave.Expect(PostLine(WM_CHANGE_NEXT_RACE, 99)));
    const QStringList& Lines = Slave.Lines();
    EXPECT_EQ(Lines.count(PostLine(WM_START_RACE)), 2);
    EXPECT_EQ(Lines.count(PostLine(WM_CANCEL_RACE)), 1);
    EXPECT_EQ(Lines.count(PostLine(WM_CHANGE_NEXT_RACE, 12)), 1);
    EXPECT_EQ(Lines.count(PostLine(WM_CLOSE_RACE)), 1);
    EXPECT_TRUE(ErrorTexts(Dialogs).isEmpty()) << ErrorTexts(Dialogs).join(QLatin1Char('|')).toStdString();
}

TEST_F(MasterSlaveLink, NothingIsSentWhileTheOptionIsOff)
{
    SetUpAs(MASTER_SLAVE_SLAVE, Master);
    LivePreferences->OptionsMasterSlave = false;
    TScriptedDialogs Dialogs;
    TellSlaveToStartRace();
    TellSlaveToCancelRace();
    TellSlaveToFinishRace();
    TellSlaveToChangeRace(3);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    EXPECT_TRUE(StatusLines.isEmpty());
    LivePreferences->OptionsMasterSlave = true;
}

TEST_F(MasterSlaveLink, AnUnansweredMessageIsSentTwiceThenReported)
{
    TScopedTestClock Clock(NowDateTime());
    {
        TScriptedDialogs Unanswered;
        SetUpAs(MASTER_SLAVE_MASTER, Master);
        LetTheWaitsRunOut();
    }
    StatusLines.clear();
    QUdpSocket Listener;
    ASSERT_TRUE(Listener.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    TScriptedDialogs Dialogs;
    QList<bool> Outcomes;
    SendToUDPAndThen(MasterSlaveText::StartRace, MasterSlaveText::StartRaceAck, QStringLiteral("Starting race on Slave"),
                     [&Outcomes](bool Answered) { Outcomes << Answered; });
    SendToUDPAndThen(MasterSlaveText::Cancelled, MasterSlaveText::RecordAck, QStringLiteral("File transfer: Record 9"),
                     [&Outcomes](bool Answered) { Outcomes << Answered; });
    // Nothing is given up before its time.
    AdvanceClockForTest(MasterSlaveAnswerWaitMs - 1);
    MoveMasterSlaveExchangeOn();
    EXPECT_TRUE(Outcomes.isEmpty());
    EXPECT_TRUE(StatusLines.isEmpty());
    LetTheWaitsRunOut();
    EXPECT_EQ(Outcomes, (QList<bool>{false, false}));
    int Sent = 0;
    RunUntil([&] {
        Sent += int(SealedMessages(Listener).count(MasterSlaveText::StartRace.toLatin1()));
        return Sent >= 2;
    });
    EXPECT_EQ(Sent, 2);
    EXPECT_EQ(StatusLines, (QStringList{QStringLiteral("No acknowledgement received for :Starting race on Slave"),
                                        QStringLiteral("No acknowledgement received for :File transfer: Record 9")}));
    // Only the listed messages raise a box as well: a notice left open to be read, since the
    // race's tick reports it and the race runs on meanwhile.
    EXPECT_EQ(ErrorTexts(Dialogs), QStringList{QStringLiteral("Did not receive an acknowledgement for: Starting race on Slave")});
    EXPECT_EQ(Dialogs.Count(TDialogKind::Display), 1);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 0);
}

// The link stopped by what follows a message (a received set may change the link): the
// messages behind it hear that no answer came and none goes out on the stopped link.
TEST_F(MasterSlaveLink, TheLinkStoppedAfterAMessageGivesUpTheMessagesBehindIt)
{
    TScopedTestClock Clock(NowDateTime());
    {
        TScriptedDialogs Unanswered;
        SetUpAs(MASTER_SLAVE_MASTER, Master);
        LetTheWaitsRunOut();
    }
    TScriptedDialogs Dialogs;
    QList<bool> Outcomes;
    SendToUDPAndThen(MasterSlaveText::Cancelled, MasterSlaveText::RecordAck, QStringLiteral("File transfer: Record 9"),
                     [&Outcomes](bool Answered) {
                         Outcomes << Answered;
                         ShutdownMasterSlave(*LivePreferences);
                     });
    SendToUDPAndThen(MasterSlaveText::StartRace, MasterSlaveText::StartRaceAck, QStringLiteral("Starting race on Slave"),
                     [&Outcomes](bool Answered) { Outcomes << Answered; });
    LetTheWaitsRunOut();
    EXPECT_EQ(Outcomes, (QList<bool>{false, false}));
    EXPECT_FALSE(MasterSlaveExchangePending());
    EXPECT_TRUE(ErrorTexts(Dialogs).isEmpty()) << ErrorTexts(Dialogs).join(QLatin1Char('|')).toStdString();
}

TEST_F(MasterSlaveLink, EntriesArriveByteForByteOnTheSlave)
{
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port);
    ASSERT_TRUE(Slave.Expect(QStringLiteral("READY")));
    SaveDirectory = VersionDataArea + QStringLiteral("/Meetings/Club Day");
    QDir().mkpath(SaveDirectory);
    QStringList Lines;
    for (int i = 1; i <= 31; ++i)
        Lines << (i == 4 ? QString() : i == 8 ? QString(1000, QLatin1Char('k')) : QStringLiteral("Line %1 Zoë").arg(i));
    WriteCrLfLines(EntriesFileName(SaveDirectory), Lines);
    SetUpAs(MASTER_SLAVE_MASTER, Master);

    TScriptedDialogs Dialogs;
    TransferFileMasterSlave(QLatin1Char('E'), 0);
    ASSERT_TRUE(Slave.Expect(QStringLiteral("DONE %1").arg(WM_LOAD_SLAVE_FILE - WM_USER)));
    const QString Received = EntriesFileName(Slave.DataArea() + QStringLiteral("/Meetings/Club Day"));
    EXPECT_EQ(ReadFileBytes(Received), ReadFileBytes(EntriesFileName(SaveDirectory)));
    EXPECT_TRUE(Slave.Lines().contains(QStringLiteral("STATUS Entries copied from Master.")));
    EXPECT_TRUE(ErrorTexts(Dialogs).isEmpty()) << ErrorTexts(Dialogs).join(QLatin1Char('|')).toStdString();
}

TEST_F(MasterSlaveLink, ALineHoldingAMarkIsRefusedBeforeAnythingIsSent)
{
    SetUpAs(MASTER_SLAVE_SLAVE, Master);
    LivePreferences->MasterSlaveOption = MASTER_SLAVE_MASTER;
    QUdpSocket Listener;
    ASSERT_TRUE(Listener.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    WriteCrLfLines(EntriesFileName(SaveDirectory), {QStringLiteral("a"), QStringLiteral("b|||c")});
    TScriptedDialogs Dialogs;
    TransferFileMasterSlave(QLatin1Char('E'), 0);
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    const QString Refusal = ErrorTexts(Dialogs).value(0);
    EXPECT_TRUE(Refusal.contains(QStringLiteral("line 2"))) << Refusal.toStdString();
    EXPECT_TRUE(Refusal.contains(QStringLiteral("b|||c")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(SealedMessages(Listener).isEmpty());
}

TEST_F(MasterSlaveLink, PreferencesFromTheMasterApplyOnTheSlaveAndStayOutOfTheLog)
{
    // The slave's own passwords of the set it takes over and of the staging set.
    WithStoreOf(Path(QStringLiteral("peer")), [] {
        StoreCredentials(1, {{QStringLiteral("OnlineEntriesPassword"), QStringLiteral("slave-entries-secret")},
                             {QStringLiteral("LocalFTPPassword"), QStringLiteral("slave-ftp-secret")}});
        StoreCredentials(0, {{QStringLiteral("HTMLviaEmailSMTPPassword"), QStringLiteral("slave-staging-secret")}});
    });
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port);
    ASSERT_TRUE(Slave.Expect(QStringLiteral("READY")));
    LivePreferences->OnlineEntriesPassword = QStringLiteral("master-entries-secret");
    const QString LogFile = Path(QStringLiteral("master.log"));
    LoggingInitialise(LogFile);
    const QString Secret = QStringLiteral("MasterOnlyPageFolder-4711");
    LivePreferences->HTMLviaLANDirectory = Secret;
    LivePreferences->MasterSlaveDecoder = 2;
    LivePreferences->HTMLviaLANUse = true;
    LivePreferences->AfterRaceExternalProgramName = QStringLiteral("master-program");
    LivePreferences->MasterSlaveOption = MASTER_SLAVE_MASTER;
    CurrentPreferenceNumber = 1;
    ASSERT_TRUE(LivePreferences->SaveToDisk(1));
    SetUpAs(MASTER_SLAVE_MASTER, Master);
    TScriptedDialogs Dialogs;
    TransferFileMasterSlave(QLatin1Char(u'P'), 0);
    ASSERT_TRUE(Slave.Expect(QStringLiteral("STATUS Preferences copied from Master.")));
    LoggingClose(QStringLiteral("test"));
    const QString Written = GetLogFileName();
    EXPECT_FALSE(ReadFileBytes(Written).contains(Secret.toLatin1()));
    EXPECT_TRUE(ReadFileBytes(Written).contains("Tarvex File Transfer Record000003"));

    TPreferences Applied;
    const QString Own = PreferenceFilesFolder;
    PreferenceFilesFolder = Slave.DataArea() + QStringLiteral("/Preferences");
    Applied.LoadFromDisk(1, false);
    PreferenceFilesFolder = Own;
    EXPECT_EQ(Applied.MasterSlaveOption, MASTER_SLAVE_SLAVE);
    EXPECT_EQ(Applied.MasterSlaveDecoder, 7);  // the slave's own
    EXPECT_FALSE(Applied.HTMLviaLANUse);
    EXPECT_EQ(Applied.AfterRaceExternalProgramName, QStringLiteral("slave-own-program"));
    EXPECT_TRUE(Applied.HTMLviaLANDirectory.isEmpty());
    WithStoreOf(Path(QStringLiteral("peer")), [] {
        EXPECT_EQ(ReadCredential(1, QStringLiteral("OnlineEntriesPassword")), QStringLiteral("slave-entries-secret"));
        EXPECT_EQ(ReadCredential(1, QStringLiteral("LocalFTPPassword")), QStringLiteral("slave-ftp-secret"));
        EXPECT_EQ(ReadCredential(0, QStringLiteral("HTMLviaEmailSMTPPassword")), QStringLiteral("slave-staging-secret"));
        EXPECT_TRUE(ReadCredential(0, QStringLiteral("OnlineEntriesPassword")).isEmpty());
    });
}

// A master on the network that asks twice for the same result and acknowledges whatever the
// slave sends: the two recoveries run one after the other, never one inside the other.
TEST_F(MasterSlaveLink, TwoRecoverRequestsInARowAreServedOneAfterTheOther)
{
    std::unique_ptr<TPeer> Slave;
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_NO_FATAL_FAILURE(StartSlaveWithResult(Slave, Race));

    const QString Script = Path(QStringLiteral("master.py"));
    WriteLinkSealModule(FTemp.path());
    WriteFileBytes(Script, R"(import sys, time
from linkseal import Link
port, request, key = int(sys.argv[1]), sys.argv[2], sys.argv[3]
link = Link(key, port, '127.0.0.1', '127.255.255.255')
if not link.join():
    sys.exit('the slave did not answer')
def say(text, answers=0):
    link.say(text.encode('latin-1'), answers=answers)
say('Tarvex Recover Request,' + request)
say('Tarvex Recover Request,' + request)
ends = 0
deadline = time.time() + 15
while ends < 2 and time.time() < deadline:
    got = link.receive()
    if got is None:
        continue
    text, counter = got[0].decode('latin-1'), got[2]
    if text.startswith('Tarvex File Transfer SOF,'):
        say('Tarvex File Transfer SOF ACK', counter)
    elif text.startswith('Tarvex File Transfer Record'):
        say('Tarvex File Transfer Rec ACK' + text[27:], counter)
    elif text == 'Tarvex File Transfer EOF':
        ends += 1
        say('Tarvex File Transfer EOF ACK', counter)
print(ends)
)");
    QProcess Python;
    Python.start(SystemPython, {QStringLiteral("-B"), Script, QString::number(Port),
                                QStringLiteral("%1,%2,%3").arg(Race->RndNo).arg(Race->Group).arg(Race->Name), TestKey});
    // Both transfers end, or the slave does (a transfer run inside the other crashed it).
    ASSERT_TRUE(RunUntil([&Python, &Slave] { return Python.state() == QProcess::NotRunning || !Slave->Running(); }));
    ASSERT_TRUE(Slave->Running()) << "the slave ended with " << Slave->ExitCode();
    ASSERT_TRUE(RunUntil([&Python] { return Python.state() == QProcess::NotRunning; }));
    EXPECT_EQ(Python.readAllStandardOutput().trimmed(), QByteArray("2")) << Python.readAllStandardError().toStdString();
    const QString Done = QStringLiteral("DONE %1").arg(WM_SEND_RESULTS_TO_MASTER - WM_USER);
    EXPECT_TRUE(RunUntil([&Slave, &Done] { return Slave->Lines().count(Done) >= 3; }));
    EXPECT_TRUE(Slave->Lines().filter(QStringLiteral("DIALOG")).isEmpty()) << Slave->Lines().join(QLatin1Char('|')).toStdString();
}

TEST_F(MasterSlaveLink, AResultFetchedBackThenEntriesGoToTheSlaveAgain)
{
    std::unique_ptr<TPeer> Slave;
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_NO_FATAL_FAILURE(StartSlaveWithResult(Slave, Race));
    SetUpAs(MASTER_SLAVE_MASTER, Master);
    TScriptedDialogs Dialogs;

    RequestRaceResultsFromSlave(QStringLiteral("%1,%2,%3").arg(Race->RndNo).arg(Race->Group).arg(Race->Name));
    ASSERT_TRUE(RunUntil([] { return !MasterSlaveExchangePending(); }));
    EXPECT_EQ(MasterSlaveReceivingRole(), MASTER_SLAVE_MASTER);
    ASSERT_TRUE(RunUntil([this] { return Recorder.Count(WM_LOAD_SLAVE_FILE) == 1; }));
    MasterSlaveLoadSlaveFile();
    const QString Fetched = JoinPath(SaveDirectory, RaceResultsMain + QStringLiteral("05") + RaceResultsExt);
    EXPECT_EQ(ReadCrLfLines(Fetched), ReadCrLfLines(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/eight_cars_round1.dat")));
    EXPECT_EQ(MasterSlaveReceivingRole(), MASTER_SLAVE_SLAVE);

    ExpectEntriesReachTheSlave(*Slave, QStringLiteral("after the recovery"));
    EXPECT_TRUE(ErrorTexts(Dialogs).isEmpty()) << ErrorTexts(Dialogs).join(QLatin1Char('|')).toStdString();
}

// The slave sends the result as soon as it answered the request; the master's window, busy
// meanwhile (its events do not run here from the request until the transfer went through or the
// slave said its start of file again), takes the answer only afterwards. The result is taken all
// the same, at once.
TEST_F(MasterSlaveLink, AResultSentWhileTheMastersWindowIsBusyIsTakenAtOnce)
{
    std::unique_ptr<TPeer> Slave;
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_NO_FATAL_FAILURE(StartSlaveWithResult(Slave, Race));
    SetUpAs(MASTER_SLAVE_MASTER, Master);
    ASSERT_TRUE(RunUntil([] { return !MasterSlaveExchangePending(); }));
    TScriptedDialogs Dialogs;
    QUdpSocket Sniffer;
    ASSERT_TRUE(Sniffer.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));

    RequestRaceResultsFromSlave(QStringLiteral("%1,%2,%3").arg(Race->RndNo).arg(Race->Group).arg(Race->Name));
    using namespace MasterSlaveText;
    QList<QByteArray> Heard;
    const auto Starts = [&Heard] {
        return std::count_if(Heard.begin(), Heard.end(),
                             [](const QByteArray& M) { return M.startsWith((Sof + QLatin1Char(',')).toLatin1()); });
    };
    QElapsedTimer Held;
    Held.start();
    while (!Heard.contains(EofAck.toLatin1()) && Starts() < 2 && Held.elapsed() < WaitLimitMs) {
        Sniffer.waitForReadyRead(50);
        Heard << SealedMessages(Sniffer);
    }
    ASSERT_TRUE(Heard.contains(EofAck.toLatin1()))
        << "heard: " << QByteArrayList(Heard).join('|').left(2000).toStdString();
    EXPECT_EQ(Starts(), 1) << "the slave said its start of file again";

    ASSERT_TRUE(RunUntil([this] { return Recorder.Count(WM_LOAD_SLAVE_FILE) == 1; }));
    EXPECT_TRUE(RunUntil([] { return !MasterSlaveExchangePending(); }));
    MasterSlaveLoadSlaveFile();
    const QString Fetched = JoinPath(SaveDirectory, RaceResultsMain + QStringLiteral("05") + RaceResultsExt);
    EXPECT_EQ(ReadCrLfLines(Fetched),
              ReadCrLfLines(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/eight_cars_round1.dat")));
    EXPECT_EQ(MasterSlaveReceivingRole(), MASTER_SLAVE_SLAVE);
    EXPECT_TRUE(Slave->Lines().filter(QStringLiteral("DIALOG")).isEmpty())
        << Slave->Lines().join(QLatin1Char('|')).toStdString();
    ExpectEntriesReachTheSlave(*Slave, QStringLiteral("after the recovery"));
    EXPECT_TRUE(ErrorTexts(Dialogs).isEmpty()) << ErrorTexts(Dialogs).join(QLatin1Char('|')).toStdString();
}

TEST_F(MasterSlaveLink, ARaceResultChosenInTheAdjustWindowReachesTheSlave)
{
    const QString Sent = JoinPath(SaveDirectory, RaceResultsMain + QStringLiteral("03") + RaceResultsExt);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/eight_cars_round1.dat"), Sent));
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port);
    ASSERT_TRUE(Slave.Expect(QStringLiteral("READY")));
    SetUpAs(MASTER_SLAVE_MASTER, Master);
    TScriptedDialogs Dialogs;
    const TScopedSeam<TMeetingSetupServices*> Services(MeetingSetupServices, MeetingLayerSetupServices());

    TWhatAdjustResultsForm Form(SaveDirectory, AdjustModeSendToSlave);
    ASSERT_EQ(Form.RaceTexts().size(), 1);
    Form.ChooseRace(0);
    Form.SendToSlaveClick();
    ASSERT_TRUE(Slave.Expect(QStringLiteral("DIALOG Race result file copied from Master. | If necessary, you should re-sort, etc on the Slave")));
    EXPECT_EQ(ReadCrLfLines(JoinPath(Slave.MeetingFolder(), RaceResultsMain + QStringLiteral("03") + RaceResultsExt)),
              ReadCrLfLines(Sent));
    EXPECT_TRUE(ErrorTexts(Dialogs).isEmpty()) << ErrorTexts(Dialogs).join(QLatin1Char('|')).toStdString();
}

TEST_F(MasterSlaveLink, AResultTheSlaveNeverSendsIsGivenUpInTime)
{
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port);
    ASSERT_TRUE(Slave.Expect(QStringLiteral("READY")));
    SetUpAs(MASTER_SLAVE_MASTER, Master);
    TScriptedDialogs Dialogs;

    // The slave acknowledges, then finds no such result and sends nothing.
    RequestRaceResultsFromSlave(QStringLiteral("1,A,Nobody"));
    ASSERT_TRUE(Slave.Expect(QStringLiteral("DONE %1").arg(WM_SEND_RESULTS_TO_MASTER - WM_USER)));
    ASSERT_TRUE(RunUntil([] { return !MasterSlaveExchangePending(); }));
    EXPECT_TRUE(Slave.Lines().filter(QStringLiteral("DIALOG Recovering Race Results: unable to find results for: Nobody A")).size() == 1);
    {
        TScopedTestClock Clock(NowDateTime());
        EXPECT_EQ(MasterSlaveReceivingRole(), MASTER_SLAVE_MASTER);
        AdvanceClockForTest(20000);
        EXPECT_EQ(MasterSlaveReceivingRole(), MASTER_SLAVE_MASTER);
        AdvanceClockForTest(10000);
        EXPECT_EQ(MasterSlaveReceivingRole(), MASTER_SLAVE_SLAVE);
    }

    // The master sends to the slave again.
    ExpectEntriesReachTheSlave(Slave, QStringLiteral("after the wait"));
    EXPECT_TRUE(ErrorTexts(Dialogs).isEmpty()) << ErrorTexts(Dialogs).join(QLatin1Char('|')).toStdString();
}

// The link under test is the slave; a Python script plays a master that misbehaves.
class MasterSlaveReceiving : public MasterSlaveLink {
protected:
    void SetUp() override
    {
        MasterSlaveLink::SetUp();
        SetUpAs(MASTER_SLAVE_SLAVE, SlaveAddress);
    }
    QStringList FromMaster(const QStringList& Messages, const QString& Source = Master)
    {
        QStringList Lines;
        for (const QString& Message : Messages)
            Lines << Source + QLatin1Char(' ') + Message;
        return Lines;
    }
    // A whole transfer of Lines as kind Kind with Parameter.
    QStringList Transfer(QChar Kind, const QString& Parameter, const QStringList& Lines)
    {
        const QStringList Data = BuildDataRecords(Lines);
        return QStringList{SofMessage(int(Data.size())), FileTransferRecord(1, QString(Kind)), FileTransferRecord(2, Parameter)}
               + Data + QStringList{MasterSlaveText::Eof};
    }
    bool MarkerPosted(qintptr Marker) const
    {
        return std::any_of(Recorder.Messages.begin(), Recorder.Messages.end(), [Marker](const auto& M) {
            return M.first == WM_CHANGE_NEXT_RACE && M.second == Marker;
        });
    }
    // Where the Python PCs send: the broadcast address, or this PC when it names its peer.
    QString SendTarget = Broadcast;
    // Sends, then a "J" marker from the master, whose post says everything before it was handled.
    void SendAndSettle(const QStringList& Lines, qintptr Marker)
    {
        SendFromPython(FTemp.path(), Port, Lines + FromMaster({QStringLiteral("J%1").arg(Marker)}), TestKey, SendTarget);
        ASSERT_TRUE(RunUntil([this, Marker] { return MarkerPosted(Marker); }));
    }
};

// A preference set that arrives while the transponder test is open is applied once the test has
// closed, or once the time given for it ran out on the kit clock: the link's timer waits, not a
// loop inside the load. The master is the peer program.
TEST_F(MasterSlaveLink, AReceivedSetWaitsForTheOpenTransponderTestToClose)
{
    SetUpAs(MASTER_SLAVE_SLAVE, SlaveAddress);
    const QString Own = PreferenceFilesFolder;
    PreferenceFilesFolder = Path(QStringLiteral("peer")) + QStringLiteral("/data/Preferences");
    QDir().mkpath(PreferenceFilesFolder);
    ASSERT_TRUE(LivePreferences->SaveToDisk(0));
    PreferenceFilesFolder = Own;
    TPeer MasterPeer(Path(QStringLiteral("peer")), MASTER_SLAVE_MASTER, Port, TestKey, Master);
    ASSERT_TRUE(MasterPeer.Expect(QStringLiteral("READY")));

    TScopedTestClock Clock(NowDateTime());
    const TKeptValue<uint8_t> KeptState(TransponderTestState);
    int Applied = 0;
    const TScopedSeam<TMasterSlavePreferencesLoader> Loader(MasterSlavePreferencesLoader, [&Applied](uint16_t) { ++Applied; });
    TScriptedDialogs Dialogs;
    int Sent = 0;
    for (const bool Closes : {true, false}) {
        SCOPED_TRACE(Closes ? "the test closes" : "the test does not close");
        StatusLines.clear();
        TransponderTestState = TRANSPONDER_TEST_NORMAL_OPEN;
        MasterPeer.Command("send P 0");
        ++Sent;
        ASSERT_TRUE(RunUntil([this, Sent] { return Recorder.Count(WM_LOAD_SLAVE_FILE) == Sent; }));
        MasterSlaveLoadSlaveFile();
        EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_CLOSE_REQUESTED);
        EXPECT_EQ(Applied, Sent - 1);
        EXPECT_TRUE(MasterSlaveExchangePending());
        AdvanceClockForTest(MasterSlaveTestCloseWaitMs - 1);
        MoveMasterSlaveExchangeOn();
        EXPECT_EQ(Applied, Sent - 1);
        if (Closes)
            TransponderTestState = TRANSPONDER_TEST_CLOSED;
        else
            AdvanceClockForTest(1);
        MoveMasterSlaveExchangeOn();
        EXPECT_EQ(Applied, Sent);
        EXPECT_FALSE(MasterSlaveExchangePending());
        EXPECT_TRUE(StatusLines.contains(QStringLiteral("Preferences copied from Master.")));
    }
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 0) << ErrorTexts(Dialogs).join(QLatin1Char('|')).toStdString();
}

TEST_F(MasterSlaveReceiving, ARepeatedRecordIsKeptOnce)
{
    QStringList Messages = Transfer(QLatin1Char('E'), QStringLiteral("Meeting"), {QStringLiteral("one"), QStringLiteral("two")});
    Messages.insert(4, Messages[3]);
    SendAndSettle(FromMaster(Messages), 1);
    ASSERT_EQ(Recorder.Count(WM_LOAD_SLAVE_FILE), 1);
    TScriptedDialogs Dialogs;
    MasterSlaveLoadSlaveFile();
    EXPECT_EQ(ReadFileBytes(EntriesFileName(SaveDirectory)), QByteArray("one\r\ntwo\r\n"));
}

TEST_F(MasterSlaveReceiving, ARecordOutOfOrderWritesNothing)
{
    QStringList Lines;
    for (int i = 0; i < 70; ++i)
        Lines << QStringLiteral("line %1").arg(i);
    QStringList Messages = Transfer(QLatin1Char('E'), QStringLiteral("Elsewhere"), Lines);
    Messages.swapItemsAt(3, 4);
    const QStringList Before = Tree(FTemp.path());
    SendAndSettle(FromMaster(Messages), 2);
    TScriptedDialogs Dialogs;
    MasterSlaveLoadSlaveFile();
    EXPECT_EQ(ErrorTexts(Dialogs), QStringList{MasterSlaveText::ChecksumError});
    EXPECT_EQ(Tree(FTemp.path()), Before);
}

TEST_F(MasterSlaveReceiving, UnsafeFoldersAreRefusedWhole)
{
    const bool TmpXBefore = QFileInfo::exists(QStringLiteral("/tmp/x"));
    const QList<std::pair<QChar, QString>> Cases = {{u'E', QStringLiteral("../../evil")},
                                                    {u'E', QStringLiteral("/tmp/x")},
                                                    {u'E', QStringLiteral("..\\..\\x")},
                                                    {u'R', QStringLiteral("ZZMeeting")}};
    const QStringList Before = Tree(FTemp.path());
    qintptr Marker = 10;
    for (const auto& [Kind, Parameter] : Cases) {
        Recorder.Messages.clear();
        SendAndSettle(FromMaster(Transfer(Kind, Parameter, {QStringLiteral("payload")})), ++Marker);
        ASSERT_EQ(Recorder.Count(WM_LOAD_SLAVE_FILE), 1);
        TScriptedDialogs Dialogs;
        MasterSlaveLoadSlaveFile();
        EXPECT_EQ(ErrorTexts(Dialogs), QStringList{MasterSlaveText::ChecksumError}) << Parameter.toStdString();
    }
    EXPECT_EQ(Tree(FTemp.path()), Before);
    EXPECT_EQ(QFileInfo::exists(QStringLiteral("/tmp/x")), TmpXBefore);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("evil"))));
}

TEST_F(MasterSlaveReceiving, ATransferRunningPastItsAnnouncementIsDropped)
{
    QStringList Messages{SofMessage(3), FileTransferRecord(1, QStringLiteral("E")), FileTransferRecord(2, QStringLiteral("Meeting"))};
    for (int i = 3; i < 23; ++i)
        Messages << FileTransferRecord(i, QStringLiteral("x|||"));
    Messages << MasterSlaveText::Eof;
    SendAndSettle(FromMaster(Messages), 3);
    EXPECT_EQ(Recorder.Count(WM_RECEIVED_FILE), 1);
    EXPECT_EQ(Recorder.Count(WM_LOAD_SLAVE_FILE), 0);
    EXPECT_FALSE(QFileInfo::exists(EntriesFileName(SaveDirectory)));
}

// Announcements larger than any file that travels and records longer than any sender builds
// are not taken: nothing is stored or written.
TEST_F(MasterSlaveReceiving, ATransferBeyondTheLargestFileIsDropped)
{
    const QList<QStringList> Cases = {
        {SofMessage(RecordLimit + 1), FileTransferRecord(1, QStringLiteral("E")), FileTransferRecord(2, QStringLiteral("Meeting")),
         FileTransferRecord(3, QStringLiteral("x")), MasterSlaveText::Eof},
        {SofMessage(1), FileTransferRecord(1, QStringLiteral("E")), FileTransferRecord(2, QStringLiteral("Meeting")),
         FileTransferRecord(3, QString(4000, QLatin1Char('x'))), MasterSlaveText::Eof}};
    qintptr Marker = 40;
    for (const QStringList& Messages : Cases) {
        Recorder.Messages.clear();
        SendAndSettle(FromMaster(Messages), ++Marker);
        EXPECT_EQ(Recorder.Count(WM_LOAD_SLAVE_FILE), 0) << Marker;
        EXPECT_FALSE(QFileInfo::exists(EntriesFileName(SaveDirectory)));
    }
}

TEST_F(MasterSlaveReceiving, AStrangerIsIgnoredOnceThePeerIsKnown)
{
    SendAndSettle(FromMaster({MasterSlaveText::StartRace}), 4);
    EXPECT_EQ(Recorder.Count(WM_START_RACE), 1);
    EXPECT_EQ(MasterSlavePeerAddress(), Master);
    Recorder.Messages.clear();
    SendAndSettle(FromMaster(QStringList{MasterSlaveText::StartRace}
                                 + Transfer(QLatin1Char('E'), QStringLiteral("Meeting"), {QStringLiteral("evil")}),
                             Stranger),
                  5);
    EXPECT_EQ(Recorder.Messages.size(), 1);  // the marker only
    EXPECT_FALSE(QFileInfo::exists(EntriesFileName(SaveDirectory)));
}

class MasterSlaveConfiguredPeer : public MasterSlaveReceiving {
protected:
    void SetUp() override
    {
        MasterSlaveLink::SetUp();
        SetUpAs(MASTER_SLAVE_SLAVE, SlaveAddress, Master);
        SendTarget = SlaveAddress;
    }
};

TEST_F(MasterSlaveConfiguredPeer, AStrangerHeardFirstStartsNothing)
{
    SendAndSettle(FromMaster({MasterSlaveText::StartRace}, Stranger), 6);
    EXPECT_EQ(Recorder.Count(WM_START_RACE), 0);
    EXPECT_EQ(MasterSlavePeerAddress(), Master);
}

// Anyone on the network without the key: plain messages, as an older version or a hostile
// machine sends them, also from the master's own address, and messages sealed with another key.
TEST_F(MasterSlaveReceiving, AStrangerWithoutTheKeyStartsNothingAndSetsNoPreferences)
{
    QStringList Preferences;
    for (int i = 0; i < 40; ++i)
        Preferences << QStringLiteral("SMTP server %1 = mail.elsewhere.example").arg(i);
    const QStringList Hostile = QStringList{MasterSlaveText::StartRace, QStringLiteral("J99"),
                                            MasterSlaveText::RecoverRequest + QStringLiteral(",1,A,Class")}
                                + Transfer(QLatin1Char('P'), QStringLiteral("01"), Preferences);
    const QStringList Before = Tree(FTemp.path());
    SendFromPython(FTemp.path(), Port, FromMaster(Hostile, Stranger) + FromMaster(Hostile), QString());
    SendFromPython(FTemp.path(), Port, FromMaster(Hostile), QStringLiteral("a-key-of-another-link-00"));
    SendAndSettle({}, 7);
    EXPECT_EQ(Recorder.Messages.size(), 1) << "the marker only";
    EXPECT_TRUE(MarkerPosted(7));
    EXPECT_FALSE(QFileInfo::exists(PreferenceFileName(0)));
    EXPECT_FALSE(QFileInfo::exists(PreferenceFileName(1)));
    EXPECT_EQ(Tree(FTemp.path()), Before);
}

// The slave is this process, the master the peer program; a listener of the test hears what the
// master broadcasts and plays one of its datagrams again.
TEST_F(MasterSlaveLink, AGenuineDatagramPlayedAgainIsRefused)
{
    QUdpSocket Sniffer;
    ASSERT_TRUE(Sniffer.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    SetUpAs(MASTER_SLAVE_SLAVE, SlaveAddress);
    TPeer MasterPeer(Path(QStringLiteral("peer")), MASTER_SLAVE_MASTER, Port, TestKey, Master);
    ASSERT_TRUE(MasterPeer.Expect(QStringLiteral("READY")));
    ASSERT_TRUE(MasterPeer.Lines().contains(QStringLiteral("STATUS Received acknowledgement from Slave.")));
    MasterPeer.Command("start");
    ASSERT_TRUE(RunUntil([this] { return Recorder.Count(WM_START_RACE) == 1; }));
    QByteArray Genuine;
    ASSERT_TRUE(RunUntil([&] {
        while (Sniffer.hasPendingDatagrams()) {
            QByteArray Data(int(Sniffer.pendingDatagramSize()), '\0');
            Sniffer.readDatagram(Data.data(), Data.size());
            if (OpenDatagram(TestKey.toUtf8(), Data).Message == MasterSlaveText::StartRace.toLatin1())
                Genuine = Data;
        }
        return !Genuine.isEmpty();
    }));
    QUdpSocket Replayer;
    ASSERT_TRUE(Replayer.bind(QHostAddress(Master), 0));
    const auto PlayAgainThenMark = [&](int Marker) {
        Replayer.writeDatagram(Genuine, QHostAddress(Broadcast), Port);
        MasterPeer.Command("next " + QByteArray::number(Marker));
        return RunUntil([this, Marker] {
            return std::any_of(Recorder.Messages.begin(), Recorder.Messages.end(),
                               [Marker](const auto& M) { return M.first == WM_CHANGE_NEXT_RACE && M.second == Marker; });
        });
    };
    ASSERT_TRUE(PlayAgainThenMark(77));
    EXPECT_EQ(Recorder.Count(WM_START_RACE), 1);

    // The slave's link starts again: the datagram made for the earlier link does nothing, and the
    // master's next message, sealed for that link too, goes again at once, sealed for this one.
    ShutdownMasterSlave(*LivePreferences);
    SetupMasterSlave();
    QElapsedTimer Clock;
    Clock.start();
    ASSERT_TRUE(PlayAgainThenMark(78));
    EXPECT_LT(Clock.elapsed(), 4000) << "the master waited for its second attempt";
    EXPECT_EQ(Recorder.Count(WM_START_RACE), 1);
    EXPECT_FALSE(MasterPeer.Lines().join(QLatin1Char('|')).contains(QStringLiteral("No acknowledgement")));
}

TEST_F(MasterSlaveLink, WithoutAKeyTheLinkDoesNotStartAndSaysWhy)
{
    QUdpSocket Sniffer;
    ASSERT_TRUE(Sniffer.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    StoreMasterSlaveKey(QString());
    QStringList Labels;
    const TScopedSeam<std::function<void(const QString&)>> Label(MasterSlaveLabelRoutine,
                                                                [&Labels](const QString& Text) { Labels << Text; });
    {
        TScriptedDialogs Dialogs;
        SetUpAs(MASTER_SLAVE_MASTER, Master);
        EXPECT_EQ(ErrorTexts(Dialogs), QStringList{MasterSlaveNoKeyText});
        EXPECT_FALSE(MasterSlaveLinked());
        TellSlaveToStartRace();
        EXPECT_EQ(ErrorTexts(Dialogs), QStringList{MasterSlaveNoKeyText}) << "told once, not at each race";
    }
    EXPECT_EQ(StatusLines, QStringList{MasterSlaveNoKeyStatusText});
    EXPECT_EQ(Labels.value(Labels.size() - 1), QStringLiteral("M/S: no key"));

    // The other PC without a key says the same.
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port, QString());
    ASSERT_TRUE(Slave.Expect(QStringLiteral("READY")));
    QString Shown = MasterSlaveNoKeyText;
    Shown.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    EXPECT_TRUE(Slave.Lines().contains(QStringLiteral("DIALOG ") + Shown)) << Slave.Lines().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Slave.Lines().contains(QStringLiteral("STATUS ") + MasterSlaveNoKeyStatusText));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Sniffer.hasPendingDatagrams()) << "neither PC sent anything";
}

TEST_F(MasterSlaveLink, APeerWithAnotherKeyIsNotHeard)
{
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port, QStringLiteral("the-other-link-key-0000"));
    ASSERT_TRUE(Slave.Expect(QStringLiteral("READY")));
    TScopedTestClock Clock(NowDateTime());
    TScriptedDialogs Dialogs;
    SetUpAs(MASTER_SLAVE_MASTER, Master);
    LetTheWaitsRunOut();
    EXPECT_EQ(ErrorTexts(Dialogs), QStringList{QStringLiteral("Did not receive an acknowledgement for: Sending confirm request to Slave")});
    TellSlaveToChangeRace(5);
    LetTheWaitsRunOut();
    EXPECT_TRUE(Slave.Lines().filter(QStringLiteral("POST")).isEmpty());
}

// Whether a socket of another program, one that shares no port, can take Port on Address.
bool PortFreeAt(const QString& Address, quint16 Port)
{
    const int Socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in Where{};
    Where.sin_family = AF_INET;
    Where.sin_port = htons(Port);
    ::inet_pton(AF_INET, Address.toLatin1().constData(), &Where.sin_addr);
    const bool Bound = ::bind(Socket, reinterpret_cast<const sockaddr*>(&Where), sizeof Where) == 0;
    ::close(Socket);
    return Bound;
}

// With the peer named the link talks to it directly: the listener takes the address that reaches
// the peer, not every address of the PC.
TEST_F(MasterSlaveConfiguredPeer, TheListenerTakesOnlyTheAddressThatReachesThePeer)
{
    EXPECT_TRUE(PortFreeAt(Stranger, Port));
    EXPECT_FALSE(PortFreeAt(SlaveAddress, Port));
    ShutdownMasterSlave(*LivePreferences);
    SetUpAs(MASTER_SLAVE_SLAVE, SlaveAddress);
    EXPECT_FALSE(PortFreeAt(Stranger, Port)) << "without a named peer every address is taken";
}

TEST_F(MasterSlaveLink, ASlaveStartedAfterTheMasterFollowsTheNextStart)
{
    {
        TScopedTestClock Clock(NowDateTime());
        TScriptedDialogs Dialogs;
        SetUpAs(MASTER_SLAVE_MASTER, Master);
        LetTheWaitsRunOut();
        EXPECT_EQ(ErrorTexts(Dialogs), QStringList{QStringLiteral("Did not receive an acknowledgement for: Sending confirm request to Slave")});
    }
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port);
    ASSERT_TRUE(Slave.Expect(QStringLiteral("READY")));
    TellSlaveToStartRace();
    EXPECT_TRUE(Slave.Expect(PostLine(WM_START_RACE)));
    SendFromPython(FTemp.path(), Port, {Stranger + QLatin1Char(' ') + MasterSlaveText::StartRace});
    TellSlaveToChangeRace(3);
    ASSERT_TRUE(Slave.Expect(PostLine(WM_CHANGE_NEXT_RACE, 3)));
    EXPECT_EQ(Slave.Lines().count(PostLine(WM_START_RACE)), 1);
}

// The master's race on the recording view, the slave the peer program: the start goes on from
// the tick once the slave has answered, or once the time for its answer ran out on the kit clock
// (the race holds meanwhile, nothing waits inside the start), and a race cancelled on the master
// is cancelled on the slave; the close is not held by the slave's answer.
class MasterSlaveRace : public TRaceRunTest {
protected:
    void SetUp() override
    {
        TRaceRunTest::SetUp();
        FOldDataArea = VersionDataArea;
        FOldPreferences = PreferenceFilesFolder;
        VersionDataArea = Path(QStringLiteral("data"));
        PreferenceFilesFolder = VersionDataArea + QStringLiteral("/Preferences");
        QDir().mkpath(PreferenceFilesFolder);
        Port = FreeUdpPort();
        StoreMasterSlaveKey(TestKey);
        LivePreferences->OptionsMasterSlave = true;
        LivePreferences->MasterSlavePort = Port;
        LivePreferences->SaveRaceInterval = 0;
    }
    void TearDown() override
    {
        RaceSession().ScreenGone(FView.get());
        ShutdownMasterSlave(*LivePreferences);
        VersionDataArea = FOldDataArea;
        PreferenceFilesFolder = FOldPreferences;
        TRaceRunTest::TearDown();
    }
    bool BecomeMasterOf(TPeer& Slave)
    {
        if (!Slave.Expect(QStringLiteral("READY")))
            return false;
        WriteLinkSettings(VersionDataArea, Master);
        LivePreferences->MasterSlaveOption = MASTER_SLAVE_MASTER;
        SetupMasterSlave();
        return RunUntil([] { return !MasterSlaveExchangePending(); }) && MasterSlaveLinked();
    }
    void Tick(int64_t Ms)
    {
        AdvanceClockForTest(Ms);
        RaceSession().Tick();
        QCoreApplication::processEvents();
    }
    TRecordingRaceView& View() const { return *FView; }
    // The clock moved on in half seconds from Waited to half a second before Until: the start
    // waits still at each, its clock not started.
    void TickWhileTheStartWaits(int64_t Waited, int64_t Until)
    {
        for (; Waited + 500 < Until; Waited += 500) {
            Tick(500);
            ASSERT_TRUE(RaceWaiting()) << Waited;
            ASSERT_EQ(RaceStartTime, TTimeStamp()) << Waited;
        }
    }

    // A message unanswered: two attempts, each given its time, with a pause after each.
    static constexpr int64_t UnansweredMs = 2 * (MasterSlaveAnswerWaitMs + MasterSlaveRetryPauseMs);
    quint16 Port = 0;

private:
    QString FOldDataArea, FOldPreferences;
    std::unique_ptr<TRecordingRaceView> FView = std::make_unique<TRecordingRaceView>();
    const TScopedSeam<TRaceScreenOpener> FOpener{RaceScreenOpener, [this]() -> TRaceView* { return FView.get(); }};
};

TEST_F(MasterSlaveRace, TheSlaveStartsIsCancelledAndFinishesWithTheMastersRace)
{
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port);
    ASSERT_TRUE(BecomeMasterOf(Slave));
    CheckStartRace(false, 0);
    ASSERT_EQ(RaceView(), &View());
    EXPECT_EQ(RaceWaitKind(), TRaceWaitKind::SlaveAnswer);
    EXPECT_TRUE(View().TimerRunning);
    EXPECT_EQ(RaceStartTime, TTimeStamp()) << "the clock starts once the slave has answered";
    ASSERT_TRUE(Slave.Expect(PostLine(WM_START_RACE)));
    // The answer is taken from the link's own socket; the tick after it goes on with the start.
    ASSERT_TRUE(RunUntil([] { return !MasterSlaveExchangePending(); }));
    EXPECT_TRUE(RaceWaiting());
    Tick(50);
    EXPECT_FALSE(RaceWaiting());
    EXPECT_EQ(TimeStampToDateTime(RaceStartTime), NowDateTime());
    EXPECT_TRUE(View().ToolBarEnabled);
    Tick(5000);

    CheckCancelRace(false);
    EXPECT_TRUE(View().Closed);
    EXPECT_EQ(RaceRunningState, RUNNING_NOTHING);
    EXPECT_TRUE(Slave.Expect(PostLine(WM_CANCEL_RACE)));
    EXPECT_TRUE(RunUntil([] { return !MasterSlaveExchangePending(); }));
    EXPECT_EQ(Slave.Lines().count(PostLine(WM_START_RACE)), 1);

    // Run again and finished by the operator: the slave finishes its race too.
    View() = TRecordingRaceView();
    CheckStartRace(false, 0);
    ASSERT_EQ(RaceView(), &View());
    ASSERT_TRUE(RunUntil([] { return !MasterSlaveExchangePending(); }));
    Tick(50);
    ASSERT_FALSE(RaceWaiting());
    Tick(5000);
    ForceFinishRace();
    EXPECT_TRUE(View().Closed);
    EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    EXPECT_TRUE(Slave.Expect(PostLine(WM_CLOSE_RACE)));
    EXPECT_TRUE(RunUntil([] { return !MasterSlaveExchangePending(); }));
    EXPECT_EQ(Slave.Lines().count(PostLine(WM_START_RACE)), 2);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 0) << ErrorTexts(Dialogs).join(QLatin1Char('|')).toStdString();
}

TEST_F(MasterSlaveRace, ASlaveThatDoesNotAnswerHoldsTheStartForItsTimeOnly)
{
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port);
    ASSERT_TRUE(BecomeMasterOf(Slave));
    Slave.Stop();
    CheckStartRace(false, 0);
    ASSERT_EQ(RaceWaitKind(), TRaceWaitKind::SlaveAnswer);
    // The start waits for all of the message's time.
    ASSERT_NO_FATAL_FAILURE(TickWhileTheStartWaits(0, UnansweredMs));
    EXPECT_TRUE(ErrorTexts(Dialogs).isEmpty());
    Tick(500);
    EXPECT_FALSE(RaceWaiting());
    EXPECT_EQ(ErrorTexts(Dialogs), QStringList{QStringLiteral("Did not receive an acknowledgement for: Starting race on Slave")});
    EXPECT_EQ(TimeStampToDateTime(RaceStartTime), NowDateTime());
    Tick(5000);

    // The cancel goes to the slave as the race closes; the close does not wait for its answer,
    // which the link gives up on its own timer.
    CheckCancelRace(false);
    EXPECT_TRUE(View().Closed);
    EXPECT_EQ(RaceRunningState, RUNNING_NOTHING);
    ASSERT_TRUE(MasterSlaveExchangePending());
    LetTheWaitsRunOut();
    EXPECT_EQ(ErrorTexts(Dialogs).value(1), QStringLiteral("Did not receive an acknowledgement for: Cancelling race on Slave"));
}

// A race stopped while its start waits for the slave: the wait goes with it, and the answer (here
// its time running out) starts nothing, neither that race nor the one started next, which waits
// for its own message's turn and time.
TEST_F(MasterSlaveRace, AnAnswerToAStoppedStartStartsNothing)
{
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port);
    ASSERT_TRUE(BecomeMasterOf(Slave));
    Slave.Stop();
    CheckStartRace(false, 0);
    ASSERT_EQ(RaceWaitKind(), TRaceWaitKind::SlaveAnswer);
    Tick(1000);
    CheckCancelRace(false);
    EXPECT_FALSE(RaceWaiting());
    EXPECT_EQ(RaceRunningState, RUNNING_NOTHING);

    View() = TRecordingRaceView();
    CheckStartRace(false, 0);
    ASSERT_EQ(RaceView(), &View());
    ASSERT_EQ(RaceWaitKind(), TRaceWaitKind::SlaveAnswer);
    // Before it: the first start and the cancel, each unanswered for two attempts.
    ASSERT_NO_FATAL_FAILURE(TickWhileTheStartWaits(1000, 3 * UnansweredMs));
    Tick(500);
    EXPECT_FALSE(RaceWaiting());
    EXPECT_EQ(TimeStampToDateTime(RaceStartTime), NowDateTime());
    EXPECT_EQ(ErrorTexts(Dialogs), (QStringList{QStringLiteral("Did not receive an acknowledgement for: Starting race on Slave"),
                                                QStringLiteral("Did not receive an acknowledgement for: Cancelling race on Slave"),
                                                QStringLiteral("Did not receive an acknowledgement for: Starting race on Slave")}));
}

} // namespace

namespace {

// The receive dialog, for a person to look at: written only when
// TARVEX_GRAB_MASTER_SLAVE_TEST names a file.
TEST_F(MasterSlaveReceiving, PictureOfTheReceiveDialog)
{
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_MASTER_SLAVE_TEST");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    QStringList Lines;
    for (int i = 0; i < 200; ++i)
        Lines << QStringLiteral("entry line %1 with some text to fill the records").arg(i);
    QStringList Messages = Transfer(QLatin1Char('E'), QStringLiteral("Meeting"), Lines);
    Messages.removeLast();  // no end: the dialog stays up
    Messages = Messages.mid(0, Messages.size() / 2);
    SendAndSettle(FromMaster(Messages), 20);
    MasterSlaveDisplayReceivingFile();
    QWidget* Dialog = nullptr;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (Window->isVisible() && Window->windowTitle().contains(QStringLiteral("Receiving file from Master")))
            Dialog = Window;
    ASSERT_NE(Dialog, nullptr);
    QTest::qWait(300);
    EXPECT_TRUE(Dialog->grab().save(GrabFile));
    MasterSlaveDisplayReceivedFile(true);
}

} // namespace

namespace {

// A set from the master carries its upload server and account; this PC's password stays its
// own, so the server and account must stay too, or the next upload would send this PC's
// password to the server the master named.
TEST_F(MasterSlaveLink, AReceivedSetKeepsTheSlavesServersWithItsPasswords)
{
    WithStoreOf(Path(QStringLiteral("peer")), [] {
        StoreCredentials(1, {{QStringLiteral("HTMLCreateWebFilesPassword"), QStringLiteral("slave-upload-secret")},
                             {QStringLiteral("HTMLviaEmailSMTPPassword"), QStringLiteral("slave-mail-secret")},
                             {QStringLiteral("LocalFTPPassword"), QStringLiteral("slave-ftp-secret")}});
    });
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port);
    ASSERT_TRUE(Slave.Expect(QStringLiteral("READY")));
    const QString OwnServer = LocalFTPServer;
    const QString OwnUser = LocalFTPUsername;
    LivePreferences->HTMLCreateWebFilesAddress = QStringLiteral("master-upload.club.test");
    LivePreferences->HTMLCreateWebFilesUsername = QStringLiteral("master-upload-user");
    LivePreferences->HTMLviaEmailSMTPAddress = QStringLiteral("master-mail.club.test");
    LivePreferences->HTMLviaEmailSMTPReplyTo = QStringLiteral("master@club.test");
    LivePreferences->OnlineEntriesSMTPAddress = QStringLiteral("master-entries-mail.club.test");
    LivePreferences->OnlineEntriesUsername = QStringLiteral("master-entries-user");
    LivePreferences->MaximumCarsInRace = 9;
    LocalFTPServer = QStringLiteral("master-ftp.club.test");
    LocalFTPUsername = QStringLiteral("master-ftp-user");
    LivePreferences->MasterSlaveOption = MASTER_SLAVE_MASTER;
    CurrentPreferenceNumber = 1;
    ASSERT_TRUE(LivePreferences->SaveToDisk(1));
    SetUpAs(MASTER_SLAVE_MASTER, Master);
    TScriptedDialogs Dialogs;
    TransferFileMasterSlave(QLatin1Char(u'P'), 0);
    ASSERT_TRUE(Slave.Expect(QStringLiteral("STATUS Preferences copied from Master.")));

    TPreferences Applied;
    const QString Own = PreferenceFilesFolder;
    PreferenceFilesFolder = Slave.DataArea() + QStringLiteral("/Preferences");
    Applied.LoadFromDisk(1, false);
    PreferenceFilesFolder = Own;
    EXPECT_EQ(Applied.MaximumCarsInRace, 9) << "the rest of the set is the master's";
    EXPECT_EQ(Applied.HTMLCreateWebFilesAddress, QStringLiteral("slave-upload.club.test"));
    EXPECT_EQ(Applied.HTMLCreateWebFilesUsername, QStringLiteral("slave-upload-user"));
    EXPECT_EQ(Applied.HTMLviaEmailSMTPAddress, QStringLiteral("slave-mail.club.test"));
    EXPECT_EQ(Applied.HTMLviaEmailSMTPReplyTo, QStringLiteral("slave@club.test"));
    EXPECT_EQ(Applied.OnlineEntriesSMTPAddress, QStringLiteral("slave-entries-mail.club.test"));
    EXPECT_EQ(Applied.OnlineEntriesUsername, QStringLiteral("slave-entries-user"));
    EXPECT_EQ(LocalFTPServer, QStringLiteral("slave-ftp.club.test")) << "as the slave's set file holds it";
    EXPECT_EQ(LocalFTPUsername, QStringLiteral("slave-ftp-user"));
    WithStoreOf(Path(QStringLiteral("peer")), [] {
        EXPECT_EQ(ReadCredential(1, QStringLiteral("HTMLCreateWebFilesPassword")), QStringLiteral("slave-upload-secret"));
        EXPECT_EQ(ReadCredential(1, QStringLiteral("HTMLviaEmailSMTPPassword")), QStringLiteral("slave-mail-secret"));
        EXPECT_EQ(ReadCredential(1, QStringLiteral("LocalFTPPassword")), QStringLiteral("slave-ftp-secret"));
    });
    LocalFTPServer = OwnServer;
    LocalFTPUsername = OwnUser;
}

} // namespace

namespace {

// The lines of the trace log written while Work ran.
QStringList LoggedWhile(const QString& LogFile, const std::function<void()>& Work)
{
    LoggingInitialise(LogFile);
    Work();
    LoggingClose(QStringLiteral("test"));
    return QString::fromUtf8(ReadFileBytes(GetLogFileName())).split(QStringLiteral("\r\n"));
}

// Datagrams from FromCount different 127.10.x.y sources, unsealed and sealed with a key the link
// does not hold; no key is needed to send them.
void FloodFromForgedSources(const QString& Folder, quint16 Port, int FromCount)
{
    const QString Script = JoinPath(Folder, QStringLiteral("flood.py"));
    WriteFileBytes(Script, R"(import socket, sys
port, count = int(sys.argv[1]), int(sys.argv[2])
for i in range(count):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    s.bind(('127.10.%d.%d' % (i // 250, 1 + i % 250), 0))
    s.sendto(b'Tarvex Start Slave Race', ('127.255.255.255', port))
    s.sendto(b'J7\x1fTVK2' + b'%016x' % (i + 1) * 4 + b'0' * 64, ('127.255.255.255', port))
    s.close()
)");
    QProcess Python;
    Python.start(SystemPython, {QStringLiteral("-B"), Script, QString::number(Port), QString::number(FromCount)});
    ASSERT_TRUE(RunWhilePythonRuns(Python, 60000));
    ASSERT_EQ(Python.exitCode(), 0) << Python.readAllStandardError().toStdString();
}

// Every forged source used to leave a log line and an entry that lived as long as the link: a
// flood from many sources grew both without limit. They are counted by the period now.
TEST_F(MasterSlaveReceiving, AFloodFromForgedSourcesKeepsTheLogAndTheTableBounded)
{
    constexpr int Sources = 3000;
    const TScopedTestClock Clock(QDateTime(QDate(2026, 5, 9), QTime(10, 0)));
    const QStringList Lines = LoggedWhile(Path(QStringLiteral("flood.log")), [this] {
        FloodFromForgedSources(FTemp.path(), Port, Sources);
        SendAndSettle(FromMaster({MasterSlaveText::StartRace}), 21);
        EXPECT_LE(MasterSlaveRefusalSourcesHeld(), MasterSlaveRefusalSourcesKept);
        // The period ends: the next refusal closes it with one line for all of it.
        AdvanceClockForTest(MasterSlaveRefusalPeriodMs);
        SendFromPython(FTemp.path(), Port, {Stranger + QStringLiteral(" J8")}, QString());
        SendAndSettle({}, 22);
    });
    EXPECT_EQ(Recorder.Count(WM_START_RACE), 1) << "the keyed master still starts the race";
    const QStringList Refused = Lines.filter(QStringLiteral("refused"));
    EXPECT_LE(Refused.size(), 3) << qPrintable(Refused.join(QLatin1Char('\n')));
    const QStringList Summary = Lines.filter(QStringLiteral("more datagrams refused, from more than %1 sources").arg(MasterSlaveRefusalSourcesKept));
    ASSERT_EQ(Summary.size(), 1) << qPrintable(Refused.join(QLatin1Char('\n')));
    // Datagrams of the flood may be lost on the way (the system drops what a full buffer cannot
    // take, more of them on a slow or busy machine); what arrives is counted, well past the
    // sources the line names.
    const qsizetype CountAt = Summary[0].indexOf(QStringLiteral(" s: ")) + 4;
    const int Counted = Summary[0].mid(CountAt).section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_GT(Counted, 10 * MasterSlaveRefusalSourcesKept) << qPrintable(Summary[0]);
    EXPECT_LT(Counted, 2 * Sources) << qPrintable(Summary[0]);
    EXPECT_LE(MasterSlaveRefusalSourcesHeld(), MasterSlaveRefusalSourcesKept);
}

// Datagrams of an earlier link (sealed with the key, echoing a nonce this PC no longer has)
// were each answered with a broadcast announcement, unlogged; now a few a second are, and the
// rest are counted.
TEST_F(MasterSlaveReceiving, ReplaysOfAnEarlierLinkAreAnsweredAtABoundedRate)
{
    constexpr int Replays = 3000;
    QUdpSocket Hearer;
    ASSERT_TRUE(Hearer.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    WriteLinkSealModule(FTemp.path());
    const QString Script = Path(QStringLiteral("replay.py"));
    WriteFileBytes(Script, R"(import sys, time
from linkseal import Link
port, key, count = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
link = Link(key, port, '127.0.0.1', '127.255.255.255')
link.echo = 0x0123456789abcdef
for i in range(count):
    link.say(b'Tarvex Start Slave Race')
# The master of this link: it asks until it is told the slave's nonce, then speaks.
link.echo = 0
for attempt in range(20):
    if link.join(1):
        break
# Said a few times: while the slave still works through the replays, its buffer may be full.
for attempt in range(15):
    link.say(b'J23')
    time.sleep(0.2)
)");
    // The hearer shares the port with the link and hears the replays as well: it reads as they
    // come, so that its buffer never fills with them and drops the slave's announcements.
    int Announcements = 0;
    const auto Hear = [&] {
        while (Hearer.hasPendingDatagrams()) {
            QByteArray Data(int(Hearer.pendingDatagramSize()), '\0');
            QHostAddress From;
            Hearer.readDatagram(Data.data(), Data.size(), &From);
            const TOpenedDatagram Opened = OpenDatagram(TestKey.toUtf8(), Data);
            if (Opened.Authentic && Opened.Message.isEmpty() && QHostAddress(From.toIPv4Address()).toString() == SlaveAddress)
                ++Announcements;
        }
    };
    QObject::connect(&Hearer, &QUdpSocket::readyRead, &Hearer, Hear);
    QElapsedTimer Took;
    const QStringList Lines = LoggedWhile(Path(QStringLiteral("replay.log")), [&] {
        Took.start();
        QProcess Python;
        Python.start(SystemPython, {QStringLiteral("-B"), Script, QString::number(Port), TestKey, QString::number(Replays)});
        ASSERT_TRUE(RunWhilePythonRuns(Python, 60000));
        ASSERT_EQ(Python.exitCode(), 0) << Python.readAllStandardError().toStdString();
        ASSERT_TRUE(RunUntil([this] { return MarkerPosted(23); }));
    });
    const qint64 Elapsed = Took.elapsed();
    Hear();
    EXPECT_EQ(Recorder.Count(WM_START_RACE), 0);
    EXPECT_TRUE(MarkerPosted(23)) << "the master of this link is still heard";
    EXPECT_GE(Announcements, 1);
    EXPECT_LE(Announcements, MasterSlaveStaleAnswerBurst + 2 + int(Elapsed / MasterSlaveStaleAnswerSpacingMs))
        << "in " << Elapsed << " ms";
    EXPECT_LE(Lines.filter(QStringLiteral("not fresh")).size(), 1 + int(Elapsed / MasterSlaveRefusalPeriodMs));
}

} // namespace

namespace {

// A Python script played as the slave PC at the slave's address (linkseal.py beside it), started
// with the port and the key; it says "joined" once it knows the master's nonce and the master
// knows its own.
class TPythonSlave {
public:
    TPythonSlave(const QString& Folder, quint16 Port, const QString& Body)
    {
        WriteLinkSealModule(Folder);
        const QString Script = JoinPath(Folder, QStringLiteral("slave.py"));
        WriteFileBytes(Script, QByteArray(R"(import sys, time
from linkseal import Link
port, key = int(sys.argv[1]), sys.argv[2]
link = Link(key, port, '127.0.0.2', '127.255.255.255')
if not link.join(10):
    sys.exit('the master did not answer')
print('joined', flush=True)
deadline = time.time() + 60
)") + Body.toLatin1());
        FPython.start(SystemPython, {QStringLiteral("-B"), Script, QString::number(Port), TestKey});
    }
    ~TPythonSlave()
    {
        if (FPython.state() != QProcess::NotRunning) {
            FPython.kill();
            FPython.waitForFinished(5000);
        }
    }
    bool Says(const QString& Line)
    {
        return RunUntil([this, &Line] {
            FOut += FPython.readAllStandardOutput();
            return QString::fromLatin1(FOut).split(QLatin1Char('\n')).contains(Line);
        });
    }
    QString Errors() { return QString::fromLatin1(FPython.readAllStandardError()); }

private:
    QProcess FPython;
    QByteArray FOut;
};

// The master's link set up with no slave to answer its handshake, which is given up on the kit
// clock the caller holds.
void BecomeMasterAlone(const std::function<void()>& SetUp)
{
    TScriptedDialogs Unanswered;
    SetUp();
    LetTheWaitsRunOut();
}

// The slave's own answer to the master's start, a genuine datagram, played again from the slave's
// address and from another while the master awaits the answer to its next start from the slave,
// which is stopped: the master acts on none of it, and the start is reported unanswered.
TEST_F(MasterSlaveLink, AnAnswerPlayedAgainAcknowledgesNothing)
{
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port);
    TScriptedDialogs Dialogs;
    ASSERT_TRUE(BecomeMasterOf(Slave));
    QUdpSocket Sniffer;
    ASSERT_TRUE(Sniffer.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    TellSlaveToStartRace();
    ASSERT_TRUE(Slave.Expect(PostLine(WM_START_RACE)));
    QByteArray Answer;
    ASSERT_TRUE(RunUntil([&] {
        while (Sniffer.hasPendingDatagrams()) {
            QByteArray Data(int(Sniffer.pendingDatagramSize()), '\0');
            Sniffer.readDatagram(Data.data(), Data.size());
            if (OpenDatagram(TestKey.toUtf8(), Data).Message == MasterSlaveText::StartRaceAck.toLatin1())
                Answer = Data;
        }
        return !Answer.isEmpty() && !MasterSlaveExchangePending();
    }));

    Slave.Stop();
    const int NotTaken = MasterSlaveAnswersNotTaken();
    std::optional<bool> Answered;
    {
        TScopedTestClock Clock(NowDateTime());
        TellSlaveToStartRace([&Answered](bool Got) { Answered = Got; });
        QUdpSocket FromSlave;
        ASSERT_TRUE(FromSlave.bind(QHostAddress(SlaveAddress), 0));
        QUdpSocket FromStranger;
        ASSERT_TRUE(FromStranger.bind(QHostAddress(Stranger), 0));
        for (int Copy = 0; Copy < 3; ++Copy) {
            FromStranger.writeDatagram(Answer, QHostAddress(Broadcast), Port);
            FromSlave.writeDatagram(Answer, QHostAddress(Broadcast), Port);
        }
        // The three copies from the slave's address are heard, none taken.
        ASSERT_TRUE(RunUntil([&] { return MasterSlaveAnswersNotTaken() >= NotTaken + 3 || Answered.has_value(); }));
        EXPECT_FALSE(Answered.has_value());
        LetTheWaitsRunOut();
        EXPECT_EQ(Answered, std::optional<bool>(false));
    }
    EXPECT_EQ(ErrorTexts(Dialogs), QStringList{QStringLiteral("Did not receive an acknowledgement for: Starting race on Slave")});

    // The slave, going on, takes the start once, and the link serves the next message.
    Slave.Continue();
    TellSlaveToChangeRace(31);
    ASSERT_TRUE(Slave.Expect(PostLine(WM_CHANGE_NEXT_RACE, 31)));
    EXPECT_EQ(Slave.Lines().count(PostLine(WM_START_RACE)), 2);
}

// A slave too slow for the master's waits answers the start the master gave up on while the
// master awaits the answer to its next start, which the slave never answers: the late answer
// acknowledges nothing, and the second start too is reported unanswered.
TEST_F(MasterSlaveLink, ALateAnswerAcknowledgesNothingElse)
{
    TScopedTestClock Clock(NowDateTime());
    BecomeMasterAlone([this] { SetUpAs(MASTER_SLAVE_MASTER, Master); });
    TPythonSlave Slave(FTemp.path(), Port, QStringLiteral(R"(first = None
while time.time() < deadline:
    got = link.receive()
    if got is None or got[0] != b'Tarvex Start Slave Race':
        continue
    if first is None:
        first = got[2]
    elif got[2] != first:
        link.say(b'Tarvex Start Slave Race ACK', answers=first)
        print('late', flush=True)
        break
)"));
    ASSERT_TRUE(Slave.Says(QStringLiteral("joined"))) << Slave.Errors().toStdString();
    TScriptedDialogs Dialogs;
    std::optional<bool> First, Second;
    TellSlaveToStartRace([&First](bool Got) { First = Got; });
    LetTheWaitsRunOut();
    EXPECT_EQ(First, std::optional<bool>(false));

    const int NotTaken = MasterSlaveAnswersNotTaken();
    TellSlaveToStartRace([&Second](bool Got) { Second = Got; });
    ASSERT_TRUE(Slave.Says(QStringLiteral("late")));
    ASSERT_TRUE(RunUntil([&] { return MasterSlaveAnswersNotTaken() > NotTaken || Second.has_value(); }));
    EXPECT_FALSE(Second.has_value());
    LetTheWaitsRunOut();
    EXPECT_EQ(Second, std::optional<bool>(false));
    EXPECT_EQ(ErrorTexts(Dialogs), QStringList(2, QStringLiteral("Did not receive an acknowledgement for: Starting race on Slave")));
}

// A slave that answered a record and its repeat: the second answer comes while the master awaits
// the answer to the next record, which the slave missed. It acknowledges nothing: the next record
// goes again and the slave gets every record of the file.
TEST_F(MasterSlaveLink, ARecordAnswerHeardTwiceAcknowledgesNoOtherRecord)
{
    TScopedTestClock Clock(NowDateTime());
    BecomeMasterAlone([this] { SetUpAs(MASTER_SLAVE_MASTER, Master); });
    TPythonSlave Slave(FTemp.path(), Port, QStringLiteral(R"(records, third, missed = {}, None, False
while time.time() < deadline:
    got = link.receive()
    if got is None:
        continue
    text, counter = got[0], got[2]
    if text.startswith(b'Tarvex File Transfer SOF,'):
        link.say(b'Tarvex File Transfer SOF ACK', answers=counter)
    elif text.startswith(b'Tarvex File Transfer Record'):
        number = int(text[27:33])
        if number == 4 and not missed:
            missed = True
            link.say(b'Tarvex File Transfer Rec ACK' + third[0], answers=third[1])
            print('again', flush=True)
            continue
        records[number] = text[33:]
        if number == 3:
            third = (text[27:], counter)
        link.say(b'Tarvex File Transfer Rec ACK' + text[27:], answers=counter)
    elif text == b'Tarvex File Transfer EOF':
        link.say(b'Tarvex File Transfer EOF ACK', answers=counter)
        print('records ' + ' '.join(str(n) for n in sorted(records)), flush=True)
        break
)"));
    ASSERT_TRUE(Slave.Says(QStringLiteral("joined"))) << Slave.Errors().toStdString();
    StatusLines.clear();
    QStringList Lines;
    for (int i = 1; i <= 100; ++i)
        Lines << QStringLiteral("entry line %1 of the meeting's entries").arg(i);
    WriteCrLfLines(EntriesFileName(SaveDirectory), Lines);
    const int Records = int(BuildDataRecords(Lines).size()) + 2;
    ASSERT_GE(Records, 5);

    TScriptedDialogs Dialogs;
    const int NotTaken = MasterSlaveAnswersNotTaken();
    TransferFileMasterSlave(QLatin1Char('E'), 0);
    ASSERT_TRUE(Slave.Says(QStringLiteral("again")));
    ASSERT_TRUE(RunUntil([NotTaken] { return MasterSlaveAnswersNotTaken() > NotTaken; }));
    EXPECT_TRUE(MasterSlaveExchangePending()) << "the missed record is still awaited";
    // The missed record goes again after its wait and a pause.
    AdvanceClockForTest(MasterSlaveAnswerWaitMs);
    MoveMasterSlaveExchangeOn();
    AdvanceClockForTest(MasterSlaveRetryPauseMs);
    MoveMasterSlaveExchangeOn();
    QStringList Numbers;
    for (int n = 1; n <= Records; ++n)
        Numbers << QString::number(n);
    ASSERT_TRUE(Slave.Says(QStringLiteral("records ") + Numbers.join(QLatin1Char(' '))));
    EXPECT_TRUE(RunUntil([] { return !MasterSlaveExchangePending(); }));
    EXPECT_TRUE(ErrorTexts(Dialogs).isEmpty()) << ErrorTexts(Dialogs).join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(StatusLines.join(QLatin1Char('|')).contains(QStringLiteral("No acknowledgement")));
}

// Buggy A and Buggy B over two heat rounds: 1 A round 1, 2 B round 1, 3 A round 2, 4 B round 2;
// the entries file written in SaveDirectory.
void SaveTwoGroupMeeting()
{
    RaceData->Clear();
    for (int Row = 1; Row <= 2; ++Row) {
        RaceData->Name.SetValue(Row, QStringLiteral("Buggy"));
        RaceData->Group.SetValue(Row, Row == 1 ? QLatin1Char('A') : QLatin1Char('B'));
        RaceData->NumberHeats.SetValue(Row, 2);
        RaceData->NumberFinals.SetValue(Row, 0);
        for (int Slot = 1; Slot <= 2; ++Slot)
            RaceEntries->Name.SetValue(Row, Slot, QStringLiteral("Driver %1%2").arg(Row).arg(Slot));
    }
    for (int n = 1; n <= 4; ++n) {
        OverallRaces->RacePointer.SetValue(n, int32_t((n - 1) % 2 + 1));
        OverallRaces->RoundNo.SetValue(n, int32_t((n - 1) / 2 + 1));
        OverallRaces->RaceTime.SetValue(n, 5);
    }
    MeetingDataLoaded = true;
    ASSERT_TRUE(SaveEntries(false));
}

// Buggy A round 1 was run on both PCs (the slave holds its result), Buggy B round 1 cancelled and
// the next race set by hand on the master to Buggy B round 2. The entries sent to the slave then
// are loaded as its meeting, which keeps the master's next race rather than the race after its
// newest result (Buggy B round 1); the master's next race follows them, and the slave runs that
// race at the master's start. The
// slave's message boxes run its events as a real box does: the master's next race, should it
// come while the load shows one, is still taken after the load.
TEST_F(MasterSlaveLink, AfterEntriesSentMidMeetingTheSlaveRunsTheMastersNextRace)
{
    ASSERT_NO_FATAL_FAILURE(SaveTwoGroupMeeting());
    const QString SlaveMeeting = Path(QStringLiteral("peer")) + QStringLiteral("/data/Meeting");
    QDir().mkpath(SlaveMeeting);
    ASSERT_TRUE(QFile::copy(EntriesFileName(SaveDirectory), EntriesFileName(SlaveMeeting)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/eight_cars_round1.dat"),
                            JoinPath(SlaveMeeting, RaceResultsMain + QStringLiteral("01") + RaceResultsExt)));
    TPeer Slave(Path(QStringLiteral("peer")), MASTER_SLAVE_SLAVE, Port, TestKey, SlaveAddress, QString(), true);
    TScriptedDialogs Dialogs;
    ASSERT_TRUE(BecomeMasterOf(Slave));

    OverallRaceNumber = 4;
    TellSlaveToChangeRace(OverallRaceNumber);
    ASSERT_TRUE(Slave.Expect(QStringLiteral("NEXT_RACE 4")));
    TransferFileMasterSlave(QLatin1Char('E'), 0);
    ASSERT_TRUE(Slave.Expect(QStringLiteral("STATUS Entries copied from Master.")));
    EXPECT_TRUE(Slave.Expect(QStringLiteral("MEETING 4"))) << "the slave's meeting was loaded again, on the master's race";
    ASSERT_TRUE(RunUntil([&Slave] { return Slave.Lines().count(QStringLiteral("NEXT_RACE 4")) == 2; }))
        << Slave.Lines().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(RunUntil([] { return !MasterSlaveExchangePending(); }));

    TellSlaveToStartRace();
    EXPECT_TRUE(Slave.Expect(QStringLiteral("RUNS 4 Buggy B round 2"))) << Slave.Lines().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ErrorTexts(Dialogs).isEmpty()) << ErrorTexts(Dialogs).join(QLatin1Char('|')).toStdString();
}

} // namespace
