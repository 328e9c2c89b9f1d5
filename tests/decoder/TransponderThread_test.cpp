// The reader's port operations and polls against a real TCP peer on loopback, and the reader
// thread itself.
#include "DecoderTest.h"
#include "FakeDecoders.h"

#include "decoder/DecoderLink.h"
#include "decoder/TransponderThread.h"

#include <QTcpServer>
#include <memory>
#include <thread>

class TransponderThreadTest : public TDecoderTest {
protected:
    void SetUp() override
    {
        TDecoderTest::SetUp();
        ASSERT_TRUE(Server.listen(QHostAddress::LocalHost, 0));
        auto* Connection = new TDecoderConnection(QStringLiteral("127.0.0.1"));
        SetDecoderConnection(MAIN_DECODER, Connection);
        QString Error;
        ASSERT_TRUE(Connection->Connect(Server.serverPort(), 5000, Error)) << Error.toStdString();
        ASSERT_TRUE(Server.waitForNewConnection(5000));
        Peer.reset(Server.nextPendingConnection());
        ActiveInputMethod = u'N';
        MainDecoderStartTime = 1'000'000'000;
    }
    void TearDown() override
    {
        DestroyTransponderThread();
        SetDecoderConnection(MAIN_DECODER, nullptr);
        ActiveInputMethod = u'K';
        TransponderEmulationActive = false;
        CriticalBufferLockActive = false;
        TDecoderTest::TearDown();
    }

    // The decoder sends Bytes; they are on their way when this returns.
    void DecoderSends(const QByteArray& Bytes)
    {
        Peer->write(Bytes);
        ASSERT_TRUE(Peer->waitForBytesWritten(5000));
    }
    QList<int32_t> PolledData()
    {
        QList<int32_t> Data;
        for (const TCriticalDataType& Record : NewRecords())
            Data.append(Record.Data);
        return Data;
    }
    QByteArray PeerReceives(int Bytes)
    {
        QByteArray Received;
        ProcessEventsUntil([&] {
            Peer->waitForReadyRead(10);
            Received += Peer->readAll();
            return Received.size() >= Bytes;
        });
        return Received;
    }

    QTcpServer Server;
    std::unique_ptr<QTcpSocket> Peer;
    QList<int32_t> NewRecordsSeen;
};

TEST_F(TransponderThreadTest, AnEmptyReadAddsNothing)
{
    EXPECT_EQ(ReadFromTransponderPort(EITHER_DECODER), QByteArray(1, static_cast<char>(PACKET_END)));
    PollTransponderInput(ThreadRecord);
    EXPECT_TRUE(CopyTransponderInput().isEmpty());
    EXPECT_TRUE(NewRecords().isEmpty());
}

// Whole frames that came together are all cut in one poll, in order.
TEST_F(TransponderThreadTest, TwoFramesInOneWriteTakeOnePoll)
{
    DecoderSends(PassingFrame(9, 501, 1'000'250'000) + PassingFrame(9, 502, 1'000'750'000));
    PollTransponderInput(ThreadRecord);
    const QList<TCriticalDataType> First = NewRecords();
    ASSERT_EQ(First.size(), 2);
    EXPECT_EQ(First[0].Data, 501);
    EXPECT_EQ(First[0].Time, 250);
    EXPECT_EQ(First[1].Data, 502);
    PollTransponderInput(ThreadRecord);
    EXPECT_TRUE(NewRecords().isEmpty());
}

// A burst of 5,000 records of the resend type sent unasked, then a live passing: the polls work
// the whole burst through as it comes off the socket, never one record a poll, so the live
// passing is in the ring after a few polls however long the burst.
TEST_F(TransponderThreadTest, ABurstIsWorkedThroughInAFewPolls)
{
    QByteArray Burst;
    for (uint32_t i = 1; i <= 5000; ++i)
        Burst += EncodePacket(DecoderPacket(RECORD_RESEND, DecoderField(0x01, 4, i) + DecoderField(0x02, 4, i + 1)
                                                               + DecoderField(0x81, 4, 9)));
    Peer->write(Burst + PassingFrame(9, 503, 1'002'000'000));
    Peer->flush();
    // Each poll waits for the socket as the reader does; a thousand of them are ten seconds of a
    // machine slow to hand the bytes over, and a fifth of what one record a poll would need.
    int Polls = 0;
    QList<int32_t> Polled;
    while (Polled.isEmpty() && Polls < 1000) {
        Peer->waitForBytesWritten(0);
        PollTransponderInput(ThreadRecord);
        ++Polls;
        Polled = PolledData();
    }
    EXPECT_EQ(Polled, QList<int32_t>{503}) << "after " << Polls << " polls";
    TakeResendAnswers();
}

// Garbage in front of a frame is one bad-data record; the frame behind it is still read.
TEST_F(TransponderThreadTest, GarbageBeforeAFrame)
{
    DecoderSends(QByteArray("line noise") + PassingFrame(9, 601, 1'001'000'000));
    PollTransponderInput(ThreadRecord);
    EXPECT_EQ(PolledData(), (QList<int32_t>{CRITICAL_DATA_BAD, 601}));
    EXPECT_TRUE(CopyTransponderInput().isEmpty());
}

// A decoder (or anything answering as one) that never sends an end byte: what it sends stays
// within the bound, and a frame that follows is still read.
TEST_F(TransponderThreadTest, AStreamWithoutEndBytesStaysBounded)
{
    const QByteArray Noise(256 * 1024, 'x');
    TDecoderConnection* Connection = DecoderConnection(MAIN_DECODER);
    for (int Round = 0; Round < 32; ++Round) {
        DecoderSends(Noise);
        bool Failed = false;
        for (int Read = 0; Read < 8; ++Read) {
            EXPECT_TRUE(Connection->ReadFrame(DECODER_POLL_READ_MS, Failed).isEmpty());
            EXPECT_FALSE(Failed);
            ASSERT_LE(Connection->PendingBytes(), TRANSPONDER_INPUT_LIMIT);
        }
    }
    DecoderSends(PassingFrame(9, 801, 1'002'000'000));
    for (int Poll = 0; Poll < 64 && NewRecordsSeen.isEmpty(); ++Poll) {
        PollTransponderInput(ThreadRecord);
        NewRecordsSeen += PolledData();
        ASSERT_LE(CopyTransponderInput().size(), TRANSPONDER_INPUT_LIMIT);
    }
    EXPECT_TRUE(NewRecordsSeen.contains(801));
}

TEST_F(TransponderThreadTest, TheEmulationReadsNothingAndWritesNothing)
{
    TransponderEmulationActive = true;
    DecoderSends(PassingFrame(9, 701, 1'001'000'000));
    EXPECT_TRUE(ReadFromTransponderPort(EITHER_DECODER).isEmpty());
    EXPECT_TRUE(WriteToTransponderPort(u'N', "emulated"));
    TransponderEmulationActive = false;
    EXPECT_TRUE(WriteToTransponderPort(u'N', "real"));
    // Only the real write reached the decoder; the frame it sent is still there to read.
    EXPECT_EQ(PeerReceives(4), QByteArray("real"));
    PollTransponderInput(ThreadRecord);
    EXPECT_EQ(PolledData(), QList<int32_t>{701});
}

TEST_F(TransponderThreadTest, SerialReadTakesTheWholeInput)
{
    ActiveInputMethod = u'A';
    AppendTransponderInput("\x01@\t1\t2\t3");
    EXPECT_EQ(ReadFromTransponderPort(EITHER_DECODER), QByteArray("\x01@\t1\t2\t3"));
    EXPECT_TRUE(CopyTransponderInput().isEmpty());

    // The receive handler keeps nothing while the link holds no lock.
    CriticalBufferLockActive = false;
    ZylSerialPort1Receive("lost");
    EXPECT_TRUE(CopyTransponderInput().isEmpty());
    CriticalBufferLockActive = true;
    ZylSerialPort1Receive("kept");
    EXPECT_EQ(CopyTransponderInput(), QByteArray("kept"));
}

// The thread takes the connection over while it runs: it reads what comes, a stop waits for
// the read under way, and the connection serves this thread again afterwards.
TEST_F(TransponderThreadTest, TheThreadReadsAndGivesTheConnectionBack)
{
    CreateTransponderThread();
    ASSERT_TRUE(TransponderThreadRunning());
    DecoderSends(PassingFrame(9, 801, 1'002'000'000));
    ASSERT_TRUE(ProcessEventsUntil([&] { return CheckCriticalBuffer(ReadIndex); }));
    EXPECT_EQ(PolledData(), QList<int32_t>{801});

    // Asked to stop while it waits in a read of a silent decoder.
    DestroyTransponderThread();
    EXPECT_FALSE(TransponderThreadRunning());

    DecoderSends(PassingFrame(9, 802, 1'003'000'000));
    QByteArray Read;
    ASSERT_TRUE(ProcessEventsUntil([&] { return (Read = ReadFromTransponderPort(MAIN_DECODER)).size() > 1; }));
    TCriticalDataType Record;
    ExtractAMBrc3Record(DecodePacket(Read), Record);
    EXPECT_EQ(Record.Data, 802);

    // Writes from another thread wait for the owner's next read.
    std::thread Other([] { WriteToTransponderPort(u'N', "queued"); });
    Other.join();
    EXPECT_TRUE(ReadFromTransponderPort(MAIN_DECODER).size() == 1);
    EXPECT_EQ(PeerReceives(6), QByteArray("queued"));
}
