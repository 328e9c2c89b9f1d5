// The reader's port operations and polls against a real TCP peer on loopback, and the reader
// thread itself.
#include "DecoderTest.h"
#include "FakeDecoders.h"

#include "decoder/DecoderLink.h"
#include "decoder/TransponderThread.h"
#include "kit/tvClock.h"

#include <QTcpServer>
#include <algorithm>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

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

// A network decoder whose connection broke, polled here as the reader polls it, on the program's
// clock the test moves.
class DecoderComesBackTest : public TDecoderTest {
protected:
    using TDownMode = TFakeNetworkDecoder::TDownMode;

    void SetUp() override
    {
        TDecoderTest::SetUp();
        ActiveInputMethod = u'N';
    }
    void TearDown() override
    {
        SetDecoderConnection(MAIN_DECODER, nullptr);
        Decoder.reset();
        ActiveInputMethod = u'K';
        EmptyTransponderInput();
        TDecoderTest::TearDown();
    }
    // The decoder listening (answering who it is, or not) and the link connected to it.
    void Connect(bool AnswersIdentity)
    {
        TFakeNetworkDecoder::TOptions Options = TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), ComingBackNumber);
        Options.AnswersIdentity = AnswersIdentity;
        Decoder.emplace(Options);
        const quint16 Port = Decoder->Listen(0);
        ASSERT_NE(Port, 0);
        auto* Connection = new TDecoderConnection(QStringLiteral("127.0.0.1"));
        SetDecoderConnection(MAIN_DECODER, Connection);
        QString Error;
        ASSERT_TRUE(Connection->Connect(Port, 5000, Error)) << Error.toStdString();
        ASSERT_TRUE(ProcessEventsUntil([this] { return Decoder->Connections() == 1; }));
    }
    // The clock moves on Milliseconds; the reader polls, the decoder meets what it was sent, and
    // the reader polls again.
    void Step(int Milliseconds)
    {
        AdvanceClockForTest(Milliseconds);
        Now += Milliseconds;
        PollTransponderInput(ThreadRecord);
        ASSERT_TRUE(Decoder->CaughtUp());
        PollTransponderInput(ThreadRecord);
    }
    // The decoder goes away as Mode says, and the reader finds its connection broken.
    void GoesAway(TDownMode Mode)
    {
        Decoder->GoAway(Mode);
        ASSERT_TRUE(ProcessEventsUntil([this] {
            PollTransponderInput(ThreadRecord);
            return NetworkDecoderLost();
        }));
        EXPECT_FALSE(TakeNetworkDecoderReturn(MAIN_DECODER));
    }

    static constexpr int32_t ComingBackNumber = 77;
    static constexpr int StepMs = 50;
    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    std::optional<TFakeNetworkDecoder> Decoder;
    qint64 Now = 0;
};

// A decoder rebooting takes each connection and closes it at once: the link stays lost through
// every attempt (one loss, no return without a word from the decoder), the attempts come less
// often after each failure, up to two seconds apart, and once the decoder serves again it is
// connected within that and its answer to who it is brings the link back, once.
TEST_F(DecoderComesBackTest, ADecoderThatClosesEachConnectionIsOneLossUntilItAnswers)
{
    Connect(true);
    GoesAway(TDownMode::AcceptsAndCloses);
    const int Taken = Decoder->Connections();
    std::vector<qint64> TakenAt;
    for (int i = 0; i < 15000 / StepMs; ++i) {
        Step(StepMs);
        ASSERT_FALSE(HasFatalFailure());
        while (Decoder->Connections() > Taken + int(TakenAt.size()))
            TakenAt.push_back(Now);
        ASSERT_TRUE(NetworkDecoderLost()) << "back at " << Now << " ms without a word from the decoder";
        ASSERT_FALSE(TakeNetworkDecoderReturn(MAIN_DECODER)) << Now << " ms";
    }
    ASSERT_GE(TakenAt.size(), 6u);
    EXPECT_LE(TakenAt.front(), DECODER_RECONNECT_FIRST_MS + StepMs);
    for (size_t i = 1; i < TakenAt.size(); ++i) {
        const qint64 Wanted = std::min<qint64>(qint64(DECODER_RECONNECT_FIRST_MS) << i, DECODER_RECONNECT_MOST_MS);
        EXPECT_GE(TakenAt[i] - TakenAt[i - 1], Wanted) << "attempt " << i + 1;
        EXPECT_LE(TakenAt[i] - TakenAt[i - 1], Wanted + 3 * StepMs) << "attempt " << i + 1;
    }

    ASSERT_TRUE(Decoder->ListenAgain());
    const qint64 BackAt = Now;
    while (NetworkDecoderLost() && Now - BackAt <= DECODER_RECONNECT_MOST_MS + 4 * StepMs) {
        Step(StepMs);
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_FALSE(NetworkDecoderLost()) << "not back " << Now - BackAt << " ms after the decoder served again";
    EXPECT_TRUE(TakeNetworkDecoderReturn(MAIN_DECODER));
    EXPECT_FALSE(TakeNetworkDecoderReturn(MAIN_DECODER));
}

// A connection the decoder takes but never answers over is no return: after its time it is
// dropped and made again, and the decoder's first record over it brings the link back.
TEST_F(DecoderComesBackTest, AConnectionNeverAnsweredOverIsMadeAgainAndTheFirstRecordBringsTheLinkBack)
{
    Connect(false);
    GoesAway(TDownMode::Refuses);
    ASSERT_TRUE(Decoder->ListenAgain());
    const int Taken = Decoder->Connections();
    while (Decoder->Connections() == Taken && Now < 5000) {
        Step(StepMs);
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_EQ(Decoder->Connections(), Taken + 1);
    const qint64 ConnectedAt = Now;
    while (Decoder->Connections() == Taken + 1 && Now - ConnectedAt < DECODER_ANSWER_WAIT_MS + DECODER_RECONNECT_MOST_MS + 500) {
        Step(StepMs);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(NetworkDecoderLost()) << "back at " << Now - ConnectedAt << " ms without a word from the decoder";
    }
    EXPECT_GE(Now - ConnectedAt, DECODER_ANSWER_WAIT_MS);
    ASSERT_EQ(Decoder->Connections(), Taken + 2);

    Decoder->Send(StatusFrame(ComingBackNumber));
    ASSERT_TRUE(ProcessEventsUntil([this] {
        PollTransponderInput(ThreadRecord);
        return !NetworkDecoderLost();
    }));
    EXPECT_TRUE(TakeNetworkDecoderReturn(MAIN_DECODER));
}
