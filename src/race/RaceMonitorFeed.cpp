#include "race/RaceMonitorFeed.h"

#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/MainScreenView.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "race/RaceState.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QIODevice>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <sys/ioctl.h>
#include <sys/socket.h>

int32_t RaceMonitorPort = 50000;
bool RaceMonitorLogSending = false;
TSeam<TLogRoutine> RaceMonitorLog{LogText};

namespace {

const QString FeedLog = QStringLiteral("RaceMonitor");
const QString Crlf = QStringLiteral("\r\n");
constexpr int64_t MillisecondsADay = 24LL * 60 * 60 * 1000;
constexpr int UsedSlots = RaceMonitorRingSlots - 1;
constexpr int FirstNameLength = 9;
constexpr int LastNameLength = 30;
constexpr int ExtraLength = 50;
constexpr int FeedTextLength = 40;
constexpr int FlagLength = 8;
// How long a client's thread rests when it has nothing to send; new records wake it at once.
constexpr int ClientIdleWaitMs = 50;

void RaceMonitorFeedLog(const QString& Text)
{
    if (const TLogRoutine Routine = RaceMonitorLog.Get())
        Routine(FeedLog, Text);
}

// Names and texts come from online entries and the master PC: a quote, comma or line break would
// move the record's fields or start a false record, so each becomes a blank.
QString FieldText(const QString& Text, int Length = -1)
{
    QString Result = Length < 0 ? Text : Text.left(Length);
    for (QChar& C : Result)
        if (C == QLatin1Char('"') || C == QLatin1Char(',') || C == QLatin1Char('\r') || C == QLatin1Char('\n'))
            C = QLatin1Char(' ');
    return Result;
}

QString RaceMonitorFeedQuoted(const QString& Text, int Length = -1)
{
    return QLatin1Char('"') + FieldText(Text, Length) + QLatin1Char('"');
}

QString Record(const QString& Tag, const QStringList& Fields)
{
    return Tag + QLatin1Char(',') + Fields.join(QLatin1Char(',')) + Crlf;
}

QString Number(int64_t Value) { return QString::number(Value); }

// The ring of queued records. Every record written is numbered; slot = number counted 1 to 999
// and round again, so a reader that knows the number it has taken knows when it was lapped.
class TRaceMonitorRing {
public:
    void Reset()
    {
        QMutexLocker Lock(&FLock);
        FSlots = QList<QString>(RaceMonitorRingSlots);
        FWritten = 0;
        for (auto& [Id, Taken] : FReaders)
            Taken = 0;
    }
    // Stores Record and gives the text of the positions: the slowest reader's, then the write's.
    QString Write(const QString& Record)
    {
        QMutexLocker Lock(&FLock);
        ++FWritten;
        FSlots[SlotOf(FWritten)] = Record;
        uint64_t Slowest = FWritten;
        for (const auto& [Id, Taken] : FReaders)
            Slowest = std::min(Slowest, Taken);
        FChanged.wakeAll();
        return Number(SlotOf(Slowest)) + QLatin1Char(',') + Number(SlotOf(FWritten));
    }
    int WritePosition() const
    {
        QMutexLocker Lock(&FLock);
        return SlotOf(FWritten);
    }
    int AddReader()
    {
        QMutexLocker Lock(&FLock);
        FReaders[++FLastId] = FWritten;
        return FLastId;
    }
    void RemoveReader(int Id)
    {
        QMutexLocker Lock(&FLock);
        FReaders.erase(Id);
    }
    QStringList Take(int Id, int64_t& Missed)
    {
        QMutexLocker Lock(&FLock);
        uint64_t& Taken = FReaders[Id];
        Missed = 0;
        if (FWritten - Taken > uint64_t(UsedSlots)) {
            Missed = int64_t(FWritten - Taken - UsedSlots);
            Taken = FWritten - UsedSlots;
        }
        QStringList Records;
        Records.reserve(int(FWritten - Taken));
        while (Taken < FWritten)
            Records << FSlots[SlotOf(++Taken)];
        return Records;
    }
    void WaitForRecords(int Id, int Milliseconds)
    {
        QMutexLocker Lock(&FLock);
        if (FReaders[Id] == FWritten)
            FChanged.wait(&FLock, QDeadlineTimer(Milliseconds));
    }
    void WakeAll()
    {
        QMutexLocker Lock(&FLock);
        FChanged.wakeAll();
    }
    int ReadPosition(int Id) const
    {
        QMutexLocker Lock(&FLock);
        const auto Found = FReaders.find(Id);
        return Found == FReaders.end() ? 0 : SlotOf(Found->second);
    }

private:
    static int SlotOf(uint64_t Number) { return Number == 0 ? 0 : int((Number - 1) % UsedSlots) + 1; }

    mutable QMutex FLock;
    QWaitCondition FChanged;
    QList<QString> FSlots = QList<QString>(RaceMonitorRingSlots);
    uint64_t FWritten = 0;
    std::map<int, uint64_t> FReaders;
    int FLastId = 0;
};

TRaceMonitorRing Ring;
std::atomic<bool> SetUp{false};

void ShowPanel(const QString& Text)
{
    auto Show = [Text] {
        if (TMainScreenView* View = MainScreenView.Get())
            View->ShowRaceMonitorPanel(Text);
    };
    QCoreApplication* App = QCoreApplication::instance();
    if (App == nullptr || QThread::currentThread() == App->thread())
        Show();
    else
        QMetaObject::invokeMethod(App, Show, Qt::QueuedConnection);
}

// The address a connection comes from, as text; empty when the connection is already gone. A
// connection from this machine counts as one host whichever of its addresses it comes from (its
// IPv6 loopback, its own interface addresses, IPv4 or IPv6): one machine must not take twice its
// share by speaking IPv4 and IPv6 in turn.
QString PeerHostOf(qintptr Descriptor)
{
    sockaddr_storage Address{};
    socklen_t Length = sizeof Address;
    if (::getpeername(int(Descriptor), reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
        return QString();
    QHostAddress Host(reinterpret_cast<const sockaddr*>(&Address));
    bool Mapped = false;
    const quint32 V4 = Host.toIPv4Address(&Mapped);
    if (Mapped)
        Host = QHostAddress(V4);
    const QString ThisMachine = QHostAddress(QHostAddress::LocalHost).toString();
    if (Host.protocol() == QAbstractSocket::IPv6Protocol && Host.isLoopback())
        return ThisMachine;
    if (!Host.isLoopback()) {
        QHostAddress Plain = Host;
        Plain.setScopeId(QString());
        // The machine's own addresses, asked again once a minute at most: a flood of connections
        // does not walk the interfaces for each.
        static QList<QHostAddress> OwnAddresses;
        static int64_t OwnAddressesAt = 0;
        if (OwnAddresses.isEmpty() || TickCount() - OwnAddressesAt > 60000) {
            OwnAddresses = QNetworkInterface::allAddresses();
            for (QHostAddress& Own : OwnAddresses)
                Own.setScopeId(QString());
            OwnAddressesAt = TickCount();
        }
        if (OwnAddresses.contains(Plain))
            return ThisMachine;
    }
    return Host.toString();
}

// What a client has not taken yet: what Qt still holds for it and what the system's queue holds
// (not sent, or sent and not acknowledged). Qt hands data to the system at once, so its own
// count alone falls to 0 even for a client that never reads.
qint64 FeedUnreadBytes(QTcpSocket& Socket)
{
    int Queued = 0;
    if (::ioctl(int(Socket.socketDescriptor()), TIOCOUTQ, &Queued) != 0)
        Queued = 0;
    return Socket.bytesToWrite() + std::max(Queued, 0);
}

// One connected client: its own thread writes the picture it was given at connection, then
// every record queued after it, and throws away whatever the client sends.
class TRaceMonitorClient : public QThread {
public:
    TRaceMonitorClient(qintptr Descriptor, QString Host, QStringList Picture)
        : FDescriptor(Descriptor), FHost(std::move(Host)), FPicture(std::move(Picture)),
          FReader(std::make_unique<TRaceMonitorReader>())
    {
    }
    const QString& Host() const { return FHost; }
    int64_t Passes() const { return FPasses; }
    ~TRaceMonitorClient() override { wait(); }
    void RequestStop()
    {
        FStop = true;
        Ring.WakeAll();
    }

protected:
    void run() override
    {
        QTcpSocket Socket;
        if (!Socket.setSocketDescriptor(FDescriptor))
            return;
        const QString Peer = Socket.peerAddress().toString() + QLatin1Char(':') + Number(Socket.peerPort());
        for (const QString& Line : std::as_const(FPicture))
            RaceMonitorWriteLine(Socket, Line);
        FPicture.clear();
        // A display takes what is sent: what it has not taken drains. A client whose unread data
        // stops draining (it never reads: the heartbeat every second only fills its buffers),
        // or that neither sends nor is sent anything, only holds a place another display may
        // need, and goes after the idle time.
        qint64 LastActivity = TickCount();
        qint64 Owed = FeedUnreadBytes(Socket);
        qint64 Mark = Owed;
        while (!FStop) {
            int64_t Missed = 0;
            const QStringList Records = FReader->Take(&Missed);
            if (Missed > 0)
                RaceMonitorFeedLog(QStringLiteral("Client ") + Peer + QStringLiteral(" lapped by the ring, records lost: ")
                    + Number(Missed));
            const qint64 HeldBefore = Socket.bytesToWrite();
            for (const QString& Line : Records)
                RaceMonitorWriteLine(Socket, Line);
            Owed += Socket.bytesToWrite() - HeldBefore;
            if (Socket.bytesToWrite() > RaceMonitorMaxUnsentBytes) {
                RaceMonitorFeedLog(QStringLiteral("Client ") + Peer + QStringLiteral(" dropped, not reading"));
                Socket.abort();
                return;
            }
            if (Records.isEmpty()) {
                if (Socket.bytesToWrite() > 0)
                    Socket.waitForBytesWritten(ClientIdleWaitMs);
                else
                    FReader->WaitForRecords(ClientIdleWaitMs);
            }
            // Whatever the client sends is never looked at.
            Socket.waitForReadyRead(0);
            const bool Spoke = !Socket.readAll().isEmpty();
            if (Socket.state() != QAbstractSocket::ConnectedState)
                break;
            const qint64 Unread = FeedUnreadBytes(Socket);
            // Drained: data left, and it brought what is owed down to almost nothing or well
            // below where it stood when it last drained; the few bytes a full buffer still
            // lets in now and then do not count.
            const bool Took = Unread < Owed && (Unread <= RaceMonitorSmallUnread || Unread + RaceMonitorSmallUnread <= Mark);
            Owed = Unread;
            if (Took)
                Mark = Unread;
            // Speaking keeps a place only for a client that owes nothing.
            if (Took || (Spoke && Unread == 0)) {
                LastActivity = TickCount();
            } else if (TickCount() - LastActivity >= RaceMonitorIdleMs) {
                RaceMonitorFeedLog(QStringLiteral("Client ") + Peer
                    + (Unread > 0 ? QStringLiteral(" dropped, its data not taken: ") + Number(Unread) + QStringLiteral(" bytes")
                                  : QStringLiteral(" dropped, idle")));
                Socket.abort();
                return;
            }
            ++FPasses;
        }
        RaceMonitorFeedLog(QStringLiteral("Client ") + Peer + QStringLiteral(" disconnected"));
        Socket.abort();
    }

private:
    qintptr FDescriptor;
    QString FHost;
    QStringList FPicture;
    std::unique_ptr<TRaceMonitorReader> FReader;
    std::atomic<bool> FStop{false};
    std::atomic<int64_t> FPasses{0};
};

class TRaceMonitorServer : public QTcpServer {
public:
    ~TRaceMonitorServer() override { StopClients(0); }

    int ClientCount()
    {
        Reap();
        return int(FClients.size());
    }
    QList<int64_t> ClientPasses()
    {
        Reap();
        QList<int64_t> Passes;
        for (const auto& Client : FClients)
            Passes << Client->Passes();
        return Passes;
    }
    int64_t ConnectionsHandled() const { return FHandled; }
    // Asks every client to stop and waits for them together, at most Milliseconds.
    void StopClients(int Milliseconds)
    {
        for (auto& Client : FClients)
            Client->RequestStop();
        const QDeadlineTimer Deadline(Milliseconds);
        for (auto& Client : FClients)
            if (!Client->wait(Deadline))
                RaceMonitorFeedLog(QStringLiteral("Client thread still running at shutdown"));
        FClients.clear();
    }

protected:
    void incomingConnection(qintptr Descriptor) override
    {
        Reap();
        ++FHandled;
        const QString Host = PeerHostOf(Descriptor);
        const int FromHost = int(std::count_if(FClients.begin(), FClients.end(),
                                               [&Host](const auto& Client) { return Client->Host() == Host; }));
        const bool Full = int(FClients.size()) >= RaceMonitorMaxClients || FromHost >= RaceMonitorMaxClientsPerHost;
        if (!SetUp || Host.isEmpty() || Full || !TakeConnectTurn(Host)) {
            // One line for a run of refusals from a host, not one per attempt; a host that
            // connects and leaves over and over gets in only at the connection rate, so its
            // lines come no faster.
            if (!FRefusing.contains(Host) && FRefusing.size() < RaceMonitorRefusingHostsLogged) {
                FRefusing.insert(Host);
                RaceMonitorFeedLog(QStringLiteral("Client refused, ") + Number(int(FClients.size())) + QStringLiteral(" connected, ")
                    + Number(FromHost) + QStringLiteral(" from ") + Host
                    + (Full ? QString() : QStringLiteral(", connecting too often")));
            }
            QTcpSocket Refused;
            if (Refused.setSocketDescriptor(Descriptor))
                Refused.abort();
            return;
        }
        FRefusing.remove(Host);
        RaceMonitorFeedLog(QStringLiteral("Client connected"));
        // Built here on the main thread while the tables hold still; the client's read position
        // starts now, so nothing is missed and nothing comes twice.
        auto Client = std::make_unique<TRaceMonitorClient>(Descriptor, Host, RaceMonitorFullPicture());
        QPointer<TRaceMonitorServer> Self(this);
        connect(Client.get(), &QThread::finished, this, [Self] {
            if (Self)
                Self->Reap();
        }, Qt::QueuedConnection);
        Client->start();
        FClients.push_back(std::move(Client));
    }

private:
    void Reap()
    {
        FClients.remove_if([](const std::unique_ptr<TRaceMonitorClient>& Client) { return Client->isFinished(); });
    }

    // A host may connect RaceMonitorConnectBurst times at once and then once every
    // RaceMonitorConnectSpacingMs: each connection costs the main thread the full picture.
    bool TakeConnectTurn(const QString& Host)
    {
        const qint64 Now = TickCount();
        // Hosts whose turns are whole again need no entry: the table stays as small as the
        // hosts connecting now.
        for (auto It = FTurns.begin(); It != FTurns.end();)
            It = TurnsNow(It->second, Now) >= RaceMonitorConnectBurst ? FTurns.erase(It) : std::next(It);
        auto Found = FTurns.find(Host);
        if (Found == FTurns.end()) {
            if (int(FTurns.size()) >= RaceMonitorMaxClients * RaceMonitorConnectBurst)
                return false;
            Found = FTurns.emplace(Host, TConnectTurns{double(RaceMonitorConnectBurst), Now}).first;
        }
        TConnectTurns& Turns = Found->second;
        Turns.Left = TurnsNow(Turns, Now);
        Turns.At = Now;
        if (Turns.Left < 1)
            return false;
        Turns.Left -= 1;
        return true;
    }
    struct TConnectTurns {
        double Left;
        qint64 At;
    };
    static double TurnsNow(const TConnectTurns& Turns, qint64 Now)
    {
        return std::min<double>(RaceMonitorConnectBurst, Turns.Left + double(Now - Turns.At) / RaceMonitorConnectSpacingMs);
    }

    std::list<std::unique_ptr<TRaceMonitorClient>> FClients;
    QSet<QString> FRefusing;  // hosts refused since their last accepted connection
    std::map<QString, TConnectTurns> FTurns;
    int64_t FHandled = 0;
};

std::unique_ptr<TRaceMonitorServer> Server;

QString HostAddress()
{
    QString Address;
    for (const QHostAddress& Each : QHostInfo::fromName(QHostInfo::localHostName()).addresses())
        if (Each.protocol() == QAbstractSocket::IPv4Protocol)
            Address = Each.toString();
    return Address;
}

}  // namespace

// ---- records ----

QString RaceMonitorTimeText(int64_t Milliseconds, bool WithMilliseconds)
{
    const int64_t Day = ((Milliseconds % MillisecondsADay) + MillisecondsADay) % MillisecondsADay;
    const auto Two = [](int64_t V) { return QStringLiteral("%1").arg(V, 2, 10, QLatin1Char('0')); };
    QString Text = Two(Day / 3600000) + QLatin1Char(':') + Two(Day / 60000 % 60) + QLatin1Char(':')
                   + Two(Day / 1000 % 60);
    if (WithMilliseconds)
        Text += QLatin1Char('.') + QStringLiteral("%1").arg(Day % 1000, 3, 10, QLatin1Char('0'));
    return Text;
}

QString RaceMonitorDateText(const QDate& Date)
{
    if (!Date.isValid())
        return QString();
    static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QStringLiteral("%1 %2 %3")
        .arg(Date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(Months[Date.month() - 1]))
        .arg(Date.year() % 100, 2, 10, QLatin1Char('0'));
}

void RaceMonitorSplitName(const QString& Name, QString& First, QString& Last)
{
    const int Blank = Name.lastIndexOf(QLatin1Char(' '));
    First = (Blank < 0 ? Name : Name.left(Blank)).left(FirstNameLength);
    Last = (Blank < 0 ? Name : Name.mid(Blank + 1)).left(LastNameLength);
}

QString RaceMonitorInitRecord(const QDateTime& Now)
{
    return Record(QStringLiteral("$I"), {RaceMonitorFeedQuoted(RaceMonitorTimeText(Now.time().msecsSinceStartOfDay(), true)),
                                         RaceMonitorFeedQuoted(RaceMonitorDateText(Now.date()))});
}

QString RaceMonitorHeartbeatRecord(int LapsToGo, int SecondsToGo, int TimeOfDaySeconds, const QString& Flag,
                                   int RaceTimeMs)
{
    return Record(QStringLiteral("$F"),
                  {Number(LapsToGo), RaceMonitorFeedQuoted(RaceMonitorTimeText(int64_t(SecondsToGo) * 1000, false)),
                   RaceMonitorFeedQuoted(RaceMonitorTimeText(int64_t(TimeOfDaySeconds) * 1000, false)),
                   RaceMonitorFeedQuoted(RaceMonitorTimeText(RaceTimeMs, false)), RaceMonitorFeedQuoted(Flag)});
}

QString RaceMonitorCompetitorRecord(const QString& Number, int32_t Transponder, int RaceNumber, const QString& Name,
                                    const QString& Extra)
{
    QString First, Last;
    RaceMonitorSplitName(Name, First, Last);
    return Record(QStringLiteral("$A"), {QString(), RaceMonitorFeedQuoted(Number), ::Number(Transponder), RaceMonitorFeedQuoted(First),
                                         RaceMonitorFeedQuoted(Last), RaceMonitorFeedQuoted(Extra, ExtraLength), ::Number(RaceNumber)});
}

QString RaceMonitorCompetitorExtRecord(const QString& Number, int Car, const QString& Specs, const QString& Name,
                                       const QString& Extra)
{
    QString First, Last;
    RaceMonitorSplitName(Name, First, Last);
    return Record(QStringLiteral("$COMP"), {RaceMonitorFeedQuoted(QString()), RaceMonitorFeedQuoted(Number), ::Number(Car), RaceMonitorFeedQuoted(First),
                                            RaceMonitorFeedQuoted(Last), RaceMonitorFeedQuoted(Extra, ExtraLength), RaceMonitorFeedQuoted(Specs, ExtraLength)});
}

QString RaceMonitorRunRecord(int Run, const QString& Text)
{
    return Record(QStringLiteral("$R"), {Number(Run), RaceMonitorFeedQuoted(Text, FeedTextLength)});
}

QString RaceMonitorClassRecord(int RaceNumber, const QString& ClassName)
{
    return Record(QStringLiteral("$C"), {Number(RaceNumber), RaceMonitorFeedQuoted(ClassName, FeedTextLength)});
}

namespace {

// A time field. A car without a lap or a best lap yet has no time, but a display reads every
// time field as a time: such a car is sent as no time at all, zero.
QString FeedTimeField(int64_t Milliseconds, bool None)
{
    return RaceMonitorFeedQuoted(RaceMonitorTimeText(None ? 0 : Milliseconds, true));
}

} // namespace

QString RaceMonitorRaceInfoRecord(int Position, const QString& Flag, int Laps, int64_t RaceTimeMs)
{
    return Record(QStringLiteral("$G"), {Number(Position), RaceMonitorFeedQuoted(Flag, FlagLength), Number(Laps),
                                         FeedTimeField(RaceTimeMs, RaceTimeMs < 0)});
}

QString RaceMonitorBestLapRecord(int Position, const QString& Flag, int32_t BestLapNo, int32_t BestLap)
{
    return Record(QStringLiteral("$H"), {Number(Position), RaceMonitorFeedQuoted(Flag, FlagLength), Number(BestLapNo),
                                         FeedTimeField(BestLap, BestLap < 0 || BestLap >= NO_LAP_TIME)});
}

int64_t RaceMonitorCarTime(const TResizeRunRaceDriver& D, int Car, int LapsStart)
{
    const int Laps = D.LapsDone.GetValue(Car);
    return Laps > LapsStart ? int64_t(D.RaceTimes.GetValue(Car, Laps)) : -1;
}

QString RaceMonitorPassingRecord(const QString& Flag, int32_t LapTime, int64_t RaceTimeMs)
{
    return Record(QStringLiteral("$J"), {RaceMonitorFeedQuoted(Flag, FlagLength), RaceMonitorFeedQuoted(RaceMonitorTimeText(LapTime, true)),
                                         RaceMonitorFeedQuoted(RaceMonitorTimeText(RaceTimeMs, true))});
}

QStringList RaceMonitorFullPicture()
{
    QStringList Records;
    const TPreferences* P = RacePreferences != nullptr ? RacePreferences : LivePreferences;
    if (P == nullptr || RaceData == nullptr || RaceEntries == nullptr)
        return Records;
    for (int r = 1; r <= RaceData->Name.GetLength(); ++r) {
        for (int s = 1; s <= P->MaximumCarsInRace; ++s) {
            const QString Name = RaceEntries->Name.GetValue(r, s);
            if (Name.trimmed().isEmpty())
                continue;
            Records << RaceMonitorCompetitorRecord(Number(s), RaceEntries->AMBrc.GetValue(r, s), r, Name, QString());
            Records << RaceMonitorCompetitorExtRecord(Number(s), s, RaceEntries->Specs.GetValue(r, s), Name, QString());
        }
        Records << RaceMonitorClassRecord(r, RaceData->Name.GetValue(r));
    }
    Records << RaceMonitorRunRecord(1, MeetingDescription);

    const bool Race = RaceRunningState == RUNNING_RACE;
    if ((Race || RaceRunningState == RUNNING_CONTROLLED_PRACTICE) && CurrentRunRace != nullptr) {
        const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
        const int Cars = D.Name.GetLength();
        for (int Position = 1; Position <= Cars; ++Position)
            for (int c = 1; c <= Cars; ++c) {
                if (D.RacePosition.GetValue(c) != Position)
                    continue;
                if (Race)
                    Records << RaceMonitorRaceInfoRecord(Position, P->CarFlag.GetValue(c), D.LapsDone.GetValue(c),
                                                         RaceMonitorCarTime(D, c, RaceRun.LapsStart));
                else
                    Records << RaceMonitorBestLapRecord(Position, P->CarFlag.GetValue(c), D.BestLapNo.GetValue(c),
                                                        D.BestLap.GetValue(c));
                break;
            }
    }
    return Records;
}

// ---- the feed ----

bool RaceMonitorSetup(int Port)
{
    if (SetUp)
        RaceMonitorShutdown();
    RaceMonitorHostAddress = HostAddress();
    Ring.Reset();
    Server = std::make_unique<TRaceMonitorServer>();
    if (!Server->listen(QHostAddress::Any, quint16(Port))) {
        RaceMonitorFeedLog(QStringLiteral("Cannot listen on port ") + Number(Port) + QStringLiteral(": ") + Server->errorString());
        Server.reset();
        return false;
    }
    SetUp = true;
    RaceMonitorFeedLog(QStringLiteral("Listening on port ") + Number(Server->serverPort()) + QStringLiteral(", host ")
        + RaceMonitorHostAddress);
    return true;
}

void RaceMonitorShutdown()
{
    SetUp = false;
    if (!Server)
        return;
    Server->close();
    Server->StopClients(RaceMonitorShutdownWaitMs);
    Server.reset();
    // Nothing is queued while the feed is off: the next start begins at the ring's first slot,
    // as the first start did.
    Ring.Reset();
    RaceMonitorFeedLog(QStringLiteral("Shut down"));
}

bool RaceMonitorIsSetUp() { return SetUp; }

int RaceMonitorListeningPort() { return Server && SetUp ? Server->serverPort() : 0; }

int RaceMonitorClientCount() { return Server ? Server->ClientCount() : 0; }

QList<int64_t> RaceMonitorClientPasses() { return Server ? Server->ClientPasses() : QList<int64_t>(); }

int64_t RaceMonitorConnectionsHandled() { return Server ? Server->ConnectionsHandled() : 0; }

void AddToAccessDataBuffer(const QString& Record)
{
    if (RaceMonitorLogSending)
        RaceMonitorFeedLog(QStringLiteral("AddToAccessDataBuffer, ") + Number(Ring.WritePosition()) + QStringLiteral(", ") + Record);
    if (!SetUp) {
        RaceMonitorFeedLog(QStringLiteral("Not set up yet"));
        return;
    }
    ShowPanel(Ring.Write(Record));
}

int RaceMonitorWritePosition() { return Ring.WritePosition(); }

TRaceMonitorReader::TRaceMonitorReader() : FId(Ring.AddReader()) {}

TRaceMonitorReader::~TRaceMonitorReader() { Ring.RemoveReader(FId); }

QStringList TRaceMonitorReader::Take(int64_t* Missed)
{
    int64_t Lost = 0;
    QStringList Records = Ring.Take(FId, Lost);
    if (Missed != nullptr)
        *Missed = Lost;
    return Records;
}

void TRaceMonitorReader::WaitForRecords(int Milliseconds) { Ring.WaitForRecords(FId, Milliseconds); }

int TRaceMonitorReader::ReadPosition() const { return Ring.ReadPosition(FId); }

void RaceMonitorWriteLine(QIODevice& Out, const QString& Record) { Out.write((Record + Crlf).toUtf8()); }

int RaceMonitorWritePending(TRaceMonitorReader& Reader, QIODevice& Out)
{
    const QStringList Records = Reader.Take();
    for (const QString& Line : Records)
        RaceMonitorWriteLine(Out, Line);
    return int(Records.size());
}

// ---- what the program sends ----

void RaceMonitorSendAll()
{
    if (!SetUp)
        return;
    for (const QString& Each : RaceMonitorFullPicture())
        AddToAccessDataBuffer(Each);
}

void RaceMonitorSendInit() { AddToAccessDataBuffer(RaceMonitorInitRecord(NowDateTime())); }

void RaceMonitorSendHeartbeat(int LapsToGo, int SecondsToGo, int TimeOfDaySeconds, const QString& Flag, int RaceTimeMs)
{
    AddToAccessDataBuffer(RaceMonitorHeartbeatRecord(LapsToGo, SecondsToGo, TimeOfDaySeconds, Flag, RaceTimeMs));
}

void RaceMonitorSendCompetitor(const QString& Number, int32_t Transponder, int RaceNumber, const QString& Name,
                               const QString& Extra)
{
    AddToAccessDataBuffer(RaceMonitorCompetitorRecord(Number, Transponder, RaceNumber, Name, Extra));
}

void RaceMonitorSendCompetitorExt(const QString& Number, int Car, const QString& Specs, const QString& Name,
                                  const QString& Extra)
{
    AddToAccessDataBuffer(RaceMonitorCompetitorExtRecord(Number, Car, Specs, Name, Extra));
}

void RaceMonitorSendRun(int Run, const QString& Text) { AddToAccessDataBuffer(RaceMonitorRunRecord(Run, Text)); }

void RaceMonitorSendClass(int RaceNumber, const QString& ClassName) { AddToAccessDataBuffer(RaceMonitorClassRecord(RaceNumber, ClassName)); }

void RaceMonitorSendRaceInfo(int Position, const QString& Flag, int Laps, int64_t RaceTimeMs)
{
    AddToAccessDataBuffer(RaceMonitorRaceInfoRecord(Position, Flag, Laps, RaceTimeMs));
}

void RaceMonitorSendBestLap(int Position, const QString& Flag, int32_t BestLapNo, int32_t BestLap)
{
    AddToAccessDataBuffer(RaceMonitorBestLapRecord(Position, Flag, BestLapNo, BestLap));
}

void RaceMonitorSendPassing(const QString& Flag, int32_t LapTime, int64_t RaceTimeMs)
{
    AddToAccessDataBuffer(RaceMonitorPassingRecord(Flag, LapTime, RaceTimeMs));
}
