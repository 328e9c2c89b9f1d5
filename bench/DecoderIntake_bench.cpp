// How fast a burst a network decoder sends goes from the socket to passings the race reads: the
// decoder's stored passings sent at once after a drop or a resend request, or its records ahead
// of a clock answer. A peer on loopback writes a burst of Arg records (passings, each fifth one a
// record of the resend type sent unasked) and one live passing; the reader's polls take the bytes
// from the socket and cut them into the ring, and the race's read index takes every passing. The
// aim: a burst of 5,000 records worked through within a race tick or two (50 ms each), so that a
// live passing is never held behind it.
#include "BenchMain.h"

#include "decoder/BinaryProtocol.h"
#include "decoder/DecoderState.h"
#include "decoder/PassingBuffer.h"
#include "decoder/TransponderThread.h"
#include "kit/tvLog.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <memory>

namespace {

constexpr int32_t DecoderNumber = 4711;

QByteArray Field(uint8_t Tag, int Width, uint64_t Value)
{
    return QByteArray(1, static_cast<char>(Tag)) + QByteArray(1, static_cast<char>(Width)) + NumberToBytesLE(Width, Value);
}

QByteArray Frame(uint16_t Type, const QByteArray& Fields)
{
    QByteArray Packet = QByteArray::fromHex("8E00000000000000") + NumberToBytesLE(2, Type) + Fields;
    Packet += static_cast<char>(PACKET_END);
    return EncodePacket(Packet);
}

QByteArray Passing(uint32_t Sequence)
{
    return Frame(RECORD_PASSING, Field(0x01, 4, Sequence) + Field(0x03, 4, 5691251 + Sequence % 12)
                                     + Field(0x04, 8, 1551542808933000 + uint64_t(Sequence) * 7'000'000)
                                     + Field(0x05, 2, 178) + Field(0x06, 2, 52) + Field(0x81, 4, DecoderNumber));
}

QByteArray ResendRecord(uint32_t Sequence)
{
    return Frame(RECORD_RESEND, Field(0x01, 4, Sequence) + Field(0x02, 4, Sequence + 1) + Field(0x81, 4, DecoderNumber));
}

// The burst of Records records and the live passing after it; the count of passings among them.
QByteArray Burst(int Records, int& Passings)
{
    QByteArray Bytes;
    Passings = 0;
    for (int i = 1; i <= Records; ++i) {
        if (i % 5 == 0) {
            Bytes += ResendRecord(uint32_t(i));
        } else {
            Bytes += Passing(uint32_t(i));
            ++Passings;
        }
    }
    ++Passings;
    return Bytes + Passing(uint32_t(Records + 1));
}

// A decoder on loopback in a thread of its own, and the program's connection to it.
struct TLoopbackPeer {
    QThread Thread;
    QTcpServer* Server = nullptr;
    QTcpSocket* Peer = nullptr;
    std::unique_ptr<TDecoderConnection> Connection;

    bool Open()
    {
        Thread.start();
        Server = new QTcpServer;
        Server->moveToThread(&Thread);
        quint16 Port = 0;
        QMetaObject::invokeMethod(Server, [&] { Server->listen(QHostAddress::LocalHost, 0); Port = Server->serverPort(); },
                                  Qt::BlockingQueuedConnection);
        Connection = std::make_unique<TDecoderConnection>(QStringLiteral("127.0.0.1"));
        QString Error;
        if (Port == 0 || !Connection->Connect(Port, 5000, Error))
            return false;
        QMetaObject::invokeMethod(Server, [&] {
            Server->waitForNewConnection(5000);
            Peer = Server->nextPendingConnection();
        }, Qt::BlockingQueuedConnection);
        return Peer != nullptr;
    }
    void Send(const QByteArray& Bytes)
    {
        QMetaObject::invokeMethod(Server, [this, Bytes] { Peer->write(Bytes); Peer->flush(); });
    }
    ~TLoopbackPeer()
    {
        Connection.reset();
        QMetaObject::invokeMethod(Server, [this] { delete Server; }, Qt::BlockingQueuedConnection);
        Thread.quit();
        Thread.wait();
    }
};

void BM_BurstFromSocketToRace(benchmark::State& State)
{
    TLoopbackPeer Loopback;
    if (!Loopback.Open()) {
        State.SkipWithError("no loopback connection");
        return;
    }
    const QChar OldMethod = ActiveInputMethod;
    ActiveInputMethod = u'N';
    MainDecoderID = DecoderNumber;
    MainDecoderStartTime = 1551542800000000;
    TDecoderConnection* const Previous = DecoderConnection(MAIN_DECODER);
    if (Previous != nullptr) {
        State.SkipWithError("a decoder connection exists already");
        return;
    }
    SetDecoderConnection(MAIN_DECODER, Loopback.Connection.release());
    int Passings = 0;
    const QByteArray Bytes = Burst(int(State.range(0)), Passings);
    TCriticalDataType Record;
    int64_t Polls = 0;
    for (auto _ : State) {
        TCriticalReadIndex RaceReadIndex = CriticalBufferWriteCount();
        Loopback.Send(Bytes);
        int Taken = 0;
        while (Taken < Passings) {
            PollTransponderInput(Record);
            ++Polls;
            TCriticalDataType Passing;
            while (ReadCriticalBuffer(RaceReadIndex, Passing))
                ++Taken;
        }
    }
    SetDecoderConnection(MAIN_DECODER, nullptr);
    TakeResendAnswers();
    ActiveInputMethod = OldMethod;
    State.counters["polls per burst"] = double(Polls) / double(State.iterations());
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

} // namespace

BENCHMARK(BM_BurstFromSocketToRace)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

TARVEX_BENCHMARK_MAIN()
