#pragma once
// Decoders for the tests: a network decoder on a loopback address, in a thread of its own, that
// answers discovery, identity, clock and challenge requests and sends passings on demand; and
// a pseudo-terminal pair made by socat, whose far end a test answers as a serial decoder would.

#include "decoder/BinaryProtocol.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMap>
#include <QMutex>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// How long a wait for the test's decoder to hear or answer may take at most: on a loaded machine
// its thread may not run for a while (a limit against a hang, not a measure of speed).
constexpr int DecoderAnswerLimitMs = 60000;

// Runs the events of this thread until Done holds or a generous limit passes (a limit against a
// hang, not a measure of speed); returns Done's last answer.
inline bool ProcessEventsUntil(const std::function<bool()>& Done, int LimitMs = 10000)
{
    const QDeadlineTimer Limit(LimitMs);
    while (!Done()) {
        if (Limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// An unescaped packet of record type Type with Fields, ready for EncodePacket.
inline QByteArray DecoderPacket(uint16_t Type, const QByteArray& Fields)
{
    QByteArray Packet = QByteArray::fromHex("8E00000000000000") + NumberToBytesLE(2, Type) + Fields;
    return Packet + QByteArray(1, static_cast<char>(PACKET_END));
}

inline QByteArray DecoderField(uint8_t Tag, int Width, uint64_t Value)
{
    return QByteArray(1, static_cast<char>(Tag)) + QByteArray(1, static_cast<char>(Width)) + NumberToBytesLE(Width, Value);
}

// The fields of a decoded packet by tag, each value little-endian.
inline QMap<uint8_t, uint64_t> PacketFieldValues(const QByteArray& Packet)
{
    QMap<uint8_t, uint64_t> Values;
    for (qsizetype i = 10; i + 1 < Packet.size() - 1;) {
        const int Width = static_cast<uint8_t>(Packet[i + 1]);
        uint64_t Value = 0;
        for (int b = Width - 1; b >= 0 && i + 2 + b < Packet.size(); --b)
            Value = (Value << 8) | static_cast<uint8_t>(Packet.at(i + 2 + b));
        Values[static_cast<uint8_t>(Packet[i])] = Value;
        i += 2 + Width;
    }
    return Values;
}

// A passing frame of decoder DecoderID.
inline QByteArray PassingFrame(int32_t DecoderID, uint32_t Transponder, uint64_t Clock, uint32_t Sequence = 1)
{
    return EncodePacket(DecoderPacket(RECORD_PASSING, DecoderField(0x01, 4, Sequence) + DecoderField(0x03, 4, Transponder)
                                                          + DecoderField(0x04, 8, Clock) + DecoderField(0x05, 2, 120)
                                                          + DecoderField(0x06, 2, 33) + DecoderField(0x81, 4, DecoderID)));
}

inline QByteArray StatusFrame(int32_t DecoderID)
{
    return EncodePacket(DecoderPacket(RECORD_STATUS, DecoderField(0x01, 2, 40) + DecoderField(0x81, 4, DecoderID)));
}

// A passing of a captured decoder: its number, transponder and time (microseconds since 1970).
struct TCapturedPassing {
    uint32_t Sequence = 0;
    uint32_t Transponder = 0;
    uint64_t Clock = 0;
};

// The passing records of a capture file, one frame a line as hexadecimal text.
inline std::vector<TCapturedPassing> ReadCapturedPassings(const QString& FileName)
{
    std::vector<TCapturedPassing> Passings;
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return Passings;
    while (!File.atEnd()) {
        const QByteArray Packet = DecodePacket(QByteArray::fromHex(File.readLine().trimmed()));
        if (Packet.size() < 12 || PacketRecordType(Packet) != RECORD_PASSING)
            continue;
        const QMap<uint8_t, uint64_t> Fields = PacketFieldValues(Packet);
        Passings.push_back({uint32_t(Fields.value(0x01)), uint32_t(Fields.value(0x03)), Fields.value(0x04)});
    }
    return Passings;
}

class TFakeNetworkDecoder : public QObject {
public:
    struct TOptions {
        QString Address;          // the loopback address it listens on
        int32_t DecoderID = 0;
        QString ClaimedAddress;   // the address its discovery reply claims; empty: its own
        int RecordsBeforeClock = 0;
        uint64_t Clock = 0;       // what it answers a clock request with
        TChallengeKey Key;        // the key its challenge reply must be made with
        uint64_t Challenge = 0;
        // Another decoder whose discovery reply goes out before this one's, so that the order in
        // which the link hears them is known.
        const class TFakeNetworkDecoder* RepliesAfter = nullptr;
        bool AnswersIdentity = true;
        bool AnswersChallenge = true;
    };

    // A decoder at Address numbered DecoderID whose clock reads Clock, sending Before records
    // ahead of its clock reply; its discovery reply claims Claimed (empty: its own address).
    static TOptions Options(const QString& Address, int32_t DecoderID, uint64_t Clock = 0, int Before = 0,
                            const QString& Claimed = QString())
    {
        TOptions Made;
        Made.Address = Address;
        Made.DecoderID = DecoderID;
        Made.Clock = Clock;
        Made.RecordsBeforeClock = Before;
        Made.ClaimedAddress = Claimed;
        return Made;
    }

    explicit TFakeNetworkDecoder(const TOptions& Options) : FOptions(Options)
    {
        moveToThread(&FThread);
        FThread.start();
    }
    ~TFakeNetworkDecoder() override
    {
        QMetaObject::invokeMethod(this, [this] {
            delete FServer;
            delete FUdp;
            FServer = nullptr;
            FUdp = nullptr;
        }, Qt::BlockingQueuedConnection);
        FThread.quit();
        FThread.wait();
    }

    // Listens for TCP and UDP on Port of its address (0: a free one); the port, 0 on failure.
    quint16 Listen(quint16 Port)
    {
        quint16 Bound = 0;
        QMetaObject::invokeMethod(this, [&] { Bound = ListenHere(Port); }, Qt::BlockingQueuedConnection);
        return Bound;
    }
    // How a decoder that went away meets a connection: refused (switched off, its cable pulled),
    // or taken and closed at once without a word (rebooting, or serving another client).
    enum class TDownMode { Refuses, AcceptsAndCloses };
    // Goes away: every connection closed, and until ListenAgain new ones met as Mode says.
    void GoAway(TDownMode Mode = TDownMode::Refuses)
    {
        QMetaObject::invokeMethod(this, [this, Mode] {
            FClosesAtOnce = Mode == TDownMode::AcceptsAndCloses;
            if (!FClosesAtOnce)
                FServer->close();
            FInput.clear();
            for (QTcpSocket* Client : std::exchange(FClients, {})) {
                Client->disconnectFromHost();
                Client->deleteLater();
            }
        }, Qt::BlockingQueuedConnection);
    }
    // Comes back on the port it had: connections are taken and served again.
    bool ListenAgain()
    {
        bool Listening = false;
        QMetaObject::invokeMethod(this, [this, &Listening] {
            FClosesAtOnce = false;
            const quint16 Port = FUdp->localPort();
            Listening = FServer->isListening() || FServer->listen(QHostAddress(FOptions.Address), Port);
        }, Qt::BlockingQueuedConnection);
        return Listening;
    }
    // Sends Bytes to every connected client.
    void Send(const QByteArray& Bytes)
    {
        QMetaObject::invokeMethod(this, [this, Bytes] {
            for (QTcpSocket* Client : std::as_const(FClients)) {
                Client->write(Bytes);
                Client->flush();
            }
        });
    }
    // What it answers a clock request with from now on: Now's answer, read on its own thread
    // when the request comes (a clock that runs on as the program's does).
    void FollowClock(std::function<uint64_t()> Now)
    {
        QMetaObject::invokeMethod(this, [this, Now] { FClockNow = Now; }, Qt::BlockingQueuedConnection);
    }
    // From now on a clock request waits for AnswerClockRequests, which answers it with the clock
    // as it reads then: a decoder slow to answer.
    void HoldClockRequests()
    {
        QMetaObject::invokeMethod(
            this, [this] { FHoldClock = true; }, Qt::BlockingQueuedConnection);
    }
    // Answers the clock requests held so far, and every later one at once; returns once they are
    // written.
    void AnswerClockRequests()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                FHoldClock = false;
                for (QTcpSocket* Client : std::exchange(FHeldClock, {})) {
                    AnswerClock(Client);
                    Client->flush();
                }
            },
            Qt::BlockingQueuedConnection);
    }
    // The clock requests heard so far.
    int ClockRequests() const { return FClockRequests; }
    // Keeps Frame, the passing numbered Sequence, for a resend request.
    void Keep(uint32_t Sequence, const QByteArray& Frame)
    {
        QMetaObject::invokeMethod(this, [this, Sequence, Frame] { FKept[Sequence] = Frame; }, Qt::BlockingQueuedConnection);
    }
    // Resend requests are heard but their answers held back until ReleaseResendAnswers: a
    // decoder that answers later than the program's next tick.
    void HoldResendAnswers()
    {
        QMetaObject::invokeMethod(this, [this] { FHoldResends = true; }, Qt::BlockingQueuedConnection);
    }
    void ReleaseResendAnswers()
    {
        QMetaObject::invokeMethod(this, [this] {
            FHoldResends = false;
            for (const auto& [Client, Range] : std::as_const(FHeldResends))
                if (FClients.contains(Client))
                    AnswerResend(Client, Range.first, Range.second);
            FHeldResends.clear();
        }, Qt::BlockingQueuedConnection);
    }
    // Resend requests are heard and never answered.
    void IgnoreResends()
    {
        QMetaObject::invokeMethod(this, [this] { FIgnoreResends = true; }, Qt::BlockingQueuedConnection);
    }
    // The resend requests heard, as the first and last passing number asked for.
    QList<std::pair<uint32_t, uint32_t>> ResendRequests() const
    {
        QList<std::pair<uint32_t, uint32_t>> Requests;
        QMetaObject::invokeMethod(const_cast<TFakeNetworkDecoder*>(this), [this, &Requests] { Requests = FResends; },
                                  Qt::BlockingQueuedConnection);
        return Requests;
    }
    // Returns once the decoder's thread has answered whatever reached it before the call: two
    // turns of its event loop, the first of which may have begun before it came. False when the
    // thread did not turn within TimeoutMs.
    bool CaughtUp(int TimeoutMs = 60000) const
    {
        for (int Turn = 0; Turn < 2; ++Turn) {
            auto Turned = std::make_shared<QSemaphore>();
            QMetaObject::invokeMethod(const_cast<TFakeNetworkDecoder*>(this), [Turned] { Turned->release(); }, Qt::QueuedConnection);
            if (!Turned->tryAcquire(1, TimeoutMs))
                return false;
        }
        return true;
    }
    // The passings sent again in answer to resend requests, each time one was sent.
    int ResentPassings() const { return FResentPassings; }
    int DiscoveryQuestions() const { return FDiscoveryQuestions; }
    bool DiscoveryAnswered() const { return FDiscoveryAnswered; }
    int Connections() const { return FConnections; }
    bool ChallengeVerified() const { return FVerified; }
    bool ChallengeAnswered() const { return FAnswered; }

private:
    quint16 ListenHere(quint16 Port)
    {
        FServer = new QTcpServer;
        FUdp = new QUdpSocket;
        const QHostAddress Address(FOptions.Address);
        if (!FServer->listen(Address, Port) || !FUdp->bind(Address, FServer->serverPort()))
            return 0;
        connect(FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* Client = FServer->nextPendingConnection()) {
                ++FConnections;
                if (FClosesAtOnce) {
                    Client->abort();
                    Client->deleteLater();
                    continue;
                }
                FClients.append(Client);
                connect(Client, &QTcpSocket::readyRead, this, [this, Client] { Received(Client); });
            }
        });
        connect(FUdp, &QUdpSocket::readyRead, this, [this] {
            while (FUdp->hasPendingDatagrams()) {
                const QNetworkDatagram Question = FUdp->receiveDatagram();
                if (PacketRecordType(DecodePacket(Question.data())) != RECORD_DISCOVERY)
                    continue;
                ++FDiscoveryQuestions;
                ReplyToDiscovery(Question.senderAddress(), Question.senderPort());
            }
        });
        return FServer->serverPort();
    }

    void ReplyToDiscovery(const QHostAddress& To, quint16 Port)
    {
        if (FOptions.RepliesAfter && !FOptions.RepliesAfter->DiscoveryAnswered()) {
            QTimer::singleShot(2, this, [this, To, Port] { ReplyToDiscovery(To, Port); });
            return;
        }
        const QString Claimed = FOptions.ClaimedAddress.isEmpty() ? FOptions.Address : FOptions.ClaimedAddress;
        const QByteArray Reply = EncodePacket(DecoderPacket(
            RECORD_DISCOVERY, DecoderField(0x08, 4, QHostAddress(Claimed).toIPv4Address()) + DecoderField(0x81, 4, FOptions.DecoderID)));
        FUdp->writeDatagram(Reply, To, Port);
        FDiscoveryAnswered = true;
    }

    void Received(QTcpSocket* Client)
    {
        FInput.append(Client->readAll());
        for (qsizetype End = FInput.indexOf(static_cast<char>(PACKET_END)); End >= 0;
             End = FInput.indexOf(static_cast<char>(PACKET_END))) {
            const QByteArray Packet = DecodePacket(FInput.left(End + 1));
            FInput.remove(0, End + 1);
            Answer(Client, Packet);
        }
    }

    void Answer(QTcpSocket* Client, const QByteArray& Packet)
    {
        const int32_t Id = FOptions.DecoderID;
        switch (PacketRecordType(Packet)) {
        case RECORD_IDENTITY:
            if (FOptions.AnswersIdentity)
                Client->write(StatusFrame(Id));
            break;
        case RECORD_CLOCK:
            ++FClockRequests;
            if (FHoldClock)
                FHeldClock.append(Client);
            else
                AnswerClock(Client);
            break;
        case RECORD_RESEND: {
            // Fields 0x01 and 0x02: the first and the last passing number wanted.
            const QMap<uint8_t, uint64_t> Fields = PacketFieldValues(Packet);
            const uint32_t From = uint32_t(Fields.value(0x01));
            const uint32_t Until = uint32_t(Fields.value(0x02));
            FResends.append({From, Until});
            if (FIgnoreResends)
                break;
            if (FHoldResends) {
                FHeldResends.append({Client, {From, Until}});
                break;
            }
            AnswerResend(Client, From, Until);
            break;
        }
        case RECORD_CHALLENGE:
            if (Packet.size() > 10 && static_cast<uint8_t>(Packet[10]) == 0x02)
                CheckChallengeReply(Packet);
            else if (FOptions.AnswersChallenge)
                Client->write(EncodePacket(DecoderPacket(RECORD_CHALLENGE, DecoderField(0x01, 8, FOptions.Challenge))));
            break;
        default:
            break;
        }
        Client->flush();
    }

    // A resend request's answer: first a record of the resend type with the first passing it
    // sends again (0x01) and the newest it holds (0x02), then those passings.
    void AnswerResend(QTcpSocket* Client, uint32_t From, uint32_t Until)
    {
        const auto FirstKept = FKept.lowerBound(From);
        const uint32_t First = FirstKept != FKept.end() ? FirstKept.key() : From;
        const uint32_t Newest = FKept.isEmpty() ? 0 : FKept.lastKey();
        Client->write(EncodePacket(DecoderPacket(RECORD_RESEND, DecoderField(0x01, 4, First) + DecoderField(0x02, 4, Newest)
                                                                    + DecoderField(0x81, 4, FOptions.DecoderID))));
        for (auto Kept = FirstKept; Kept != FKept.end() && Kept.key() <= Until; ++Kept) {
            Client->write(Kept.value());
            ++FResentPassings;
        }
        Client->flush();
    }

    void AnswerClock(QTcpSocket* Client)
    {
        const int32_t Id = FOptions.DecoderID;
        for (int i = 0; i < FOptions.RecordsBeforeClock; ++i)
            Client->write(i % 2 ? StatusFrame(Id) : PassingFrame(Id, 777, FOptions.Clock - 1000, 90 + i));
        Client->write(
            EncodePacket(DecoderPacket(RECORD_CLOCK, DecoderField(0x01, 8, FClockNow ? FClockNow() : FOptions.Clock)
                                                         + DecoderField(0x81, 4, Id))));
    }

    // The reply: field 0x02 with the encrypted challenge, field 0x03 with the program number.
    void CheckChallengeReply(const QByteArray& Packet)
    {
        FAnswered = true;
        if (Packet.size() < 10 + 10 + 6 + 1)
            return;
        uint64_t Reply = 0;
        for (int i = 7; i >= 0; --i)
            Reply = (Reply << 8) | static_cast<uint8_t>(Packet[12 + i]);
        uint32_t Program = 0;
        for (int i = 3; i >= 0; --i)
            Program = (Program << 8) | static_cast<uint8_t>(Packet[22 + i]);
        uint32_t High = static_cast<uint32_t>(FOptions.Challenge >> 32);
        uint32_t Low = static_cast<uint32_t>(FOptions.Challenge);
        EncodeChallenge(High, Low, FOptions.Key.Key);
        FVerified = Reply == ((static_cast<uint64_t>(High) << 32) | Low) && Program == FOptions.Key.ProgramID;
    }

    TOptions FOptions;
    QThread FThread;
    QTcpServer* FServer = nullptr;
    QUdpSocket* FUdp = nullptr;
    QList<QTcpSocket*> FClients;
    QByteArray FInput;
    std::function<uint64_t()> FClockNow;
    QMap<uint32_t, QByteArray> FKept;
    QList<std::pair<uint32_t, uint32_t>> FResends;
    bool FHoldResends = false;
    bool FIgnoreResends = false;
    QList<std::pair<QTcpSocket*, std::pair<uint32_t, uint32_t>>> FHeldResends;
    bool FClosesAtOnce = false;
    std::atomic<int> FResentPassings{0};
    bool FHoldClock = false;
    QList<QTcpSocket*> FHeldClock;
    std::atomic<int> FClockRequests{0};
    std::atomic<int> FDiscoveryQuestions{0};
    std::atomic<bool> FDiscoveryAnswered{false};
    std::atomic<int> FConnections{0};
    std::atomic<bool> FVerified{false};
    std::atomic<bool> FAnswered{false};
};

// Two fake decoders on 127.0.0.1 and 127.0.0.2 (or one) listening on the same port number.
inline quint16 ListenOnOnePort(const QList<TFakeNetworkDecoder*>& Decoders)
{
    for (int Attempt = 0; Attempt < 20; ++Attempt) {
        const quint16 Port = Decoders.first()->Listen(0);
        bool All = Port != 0;
        for (qsizetype i = 1; All && i < Decoders.size(); ++i)
            All = Decoders[i]->Listen(Port) == Port;
        if (All)
            return Port;
    }
    return 0;
}

// A pseudo-terminal pair: the link opens DecoderEnd's partner, the test plays the decoder.
class TSocatPair {
public:
    ~TSocatPair() { Stop(); }
    // Ends socat: both ends go, as when a decoder's cable is pulled.
    void Stop()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            FProcess.waitForFinished(5000);
        }
    }
    // Starts socat with two links in Folder; false when socat is missing or the links never came.
    bool Start(const QString& Folder)
    {
        LinkEnd = QDir(Folder).filePath(QStringLiteral("ttyLink"));
        DecoderEnd = QDir(Folder).filePath(QStringLiteral("ttyDecoder"));
        const QString Socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (Socat.isEmpty())
            return false;
        FProcess.start(Socat, {QStringLiteral("pty,raw,echo=0,link=") + LinkEnd, QStringLiteral("pty,raw,echo=0,link=") + DecoderEnd});
        if (!FProcess.waitForStarted(5000))
            return false;
        return ProcessEventsUntil([this] { return QFileInfo::exists(LinkEnd) && QFileInfo::exists(DecoderEnd); });
    }
    QString LinkEnd, DecoderEnd;

private:
    QProcess FProcess;
};
