// The decoder link against decoders that answer for real: fake network decoders on 127.0.0.1
// and 127.0.0.2, and a serial decoder on a socat pseudo-terminal. Nothing is ever broadcast.
#include "FakeDecoders.h"

#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/SerialProtocols.h"
#include "decoder/TransponderThread.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvCustomDialogForm.h"
#include "meeting/ApplyPreferences.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "support/ManagedDisplay.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <map>

namespace {

constexpr uint64_t MainClock = 1'700'000'000'000'000;
constexpr uint64_t SectorClock = 1'700'000'555'000'000;

} // namespace

class DecoderLinkTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        FOldNetwork = DecoderNetwork;
        DecoderNetwork.ReplyPort = 0;
        DecoderNetwork.DiscoveryTargets = {QHostAddress(QStringLiteral("127.0.0.1"))};
        FOldDevices = TransponderSerialDevices;
        FOldKeyFile = DecoderChallengeKeyFile;
        MainDecoderID = SectorDecoderID = 0;
        MainDecoderStartTime = SectorDecoderStartTime = 0;
        P().RaceInputMethod = u'N';
    }
    void TearDown() override
    {
        {
            // Letting go of the link needs no real second of settling.
            TScopedSeam Quick(DecoderWait, TDecoderWaitRoutine([](int) { QCoreApplication::processEvents(); }));
            StopTransponders();
            ShutdownTransponders(u'K');
        }
        ActiveInputMethod = u'K';
        DecoderNetwork = FOldNetwork;
        TransponderSerialDevices = FOldDevices;
        DecoderChallengeKeyFile = FOldKeyFile;
        DoNotWriteDecoder = false;
        TMeetingStateTest::TearDown();
    }

    static TPreferences& P() { return *LivePreferences; }

    // Waits of the link counted by their length; each runs the events briefly, for the waits
    // where nothing is to come.
    void CountWaits()
    {
        FCounting.emplace(DecoderWait, TDecoderWaitRoutine([this](int Milliseconds) {
                              ++Waits[Milliseconds];
                              QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                              QThread::msleep(2);
                          }));
    }

    // The next record the ring gets after Position, waiting for the reader thread to cut it.
    TCriticalDataType NextRecord(TCriticalReadIndex& Position)
    {
        TCriticalDataType Record;
        EXPECT_TRUE(ProcessEventsUntil([&] { return CheckCriticalBuffer(Position); }));
        EXPECT_TRUE(ReadCriticalBuffer(Position, Record));
        return Record;
    }

    QString WriteKeyFile(const TChallengeKey& Key)
    {
        const QString Name = Path(QStringLiteral("decoder.key"));
        WriteFileBytes(Name, QStringLiteral("; a key for the tests only\nKey=%1 %2 %3 %4\nProgramID=%5\n")
                                 .arg(Key.Key[0], 0, 16).arg(Key.Key[1], 0, 16).arg(Key.Key[2], 0, 16)
                                 .arg(Key.Key[3], 0, 16).arg(Key.ProgramID, 0, 16).toLatin1());
        QFile::setPermissions(Name, QFile::ReadOwner | QFile::WriteOwner);
        return Name;
    }

    std::map<int, int> Waits;

    // The operator clicks Cancel on the set-up's box once the wait that shows Text is under way
    // (its bar shown); the link waits in its own wait meanwhile, every event served.
    void CancelOnceWaiting(const QString& Text)
    {
        FCanceller = std::make_unique<QTimer>();
        FCanceller->setInterval(10);
        QObject::connect(FCanceller.get(), &QTimer::timeout, FCanceller.get(), [this, Text] {
            for (QWidget* Window : QApplication::topLevelWidgets()) {
                auto* Box = qobject_cast<TCustomDialogForm*>(Window);
                if (Box == nullptr || !Box->isVisible() || Box->ProgressBar->isHidden()
                    || !Box->HeaderRichEdit->toPlainText().contains(Text))
                    continue;
                CancelShown = Box->CancelButton->isVisible();
                QTest::mouseClick(Box->CancelButton, Qt::LeftButton);
                Cancelled = true;
                FCanceller->stop();
                return;
            }
        });
        FCanceller->start();
    }
    // The wait ended by Cancel, and no time-out told, since the operator ended it. Asked: the
    // dialogs asked for before the wait's box.
    void ExpectEndedByCancel(qsizetype Asked)
    {
        EXPECT_TRUE(Cancelled) << "the wait never showed its box";
        EXPECT_TRUE(CancelShown) << "the box has no Cancel";
        const QList<TDialogRequest> Requests = Dialogs.Requests().mid(Asked);
        ASSERT_FALSE(Requests.isEmpty());
        EXPECT_EQ(Requests.first().Kind, TDialogKind::Lock);
        EXPECT_TRUE(Requests.first().ShowCancel);
        for (const TDialogRequest& Request : Requests)
            EXPECT_NE(Request.Kind, TDialogKind::Error) << Request.Text.toStdString();
    }
    // The set-up ended by Cancel: not ready.
    void ExpectSetUpCancelled(bool Ready, qsizetype Asked = 0)
    {
        EXPECT_FALSE(Ready);
        EXPECT_FALSE(DecoderLinkReady);
        ExpectEndedByCancel(Asked);
    }
    bool Cancelled = false;
    bool CancelShown = false;

private:
    std::unique_ptr<QTimer> FCanceller;
    TDecoderNetwork FOldNetwork;
    std::array<QString, 4> FOldDevices;
    QString FOldKeyFile;
    std::optional<TScopedSeam<TDecoderWaitRoutine>> FCounting;
};

TEST_F(DecoderLinkTest, KeyboardNeedsNoDecoder)
{
    QStringList Labels;
    TScopedSeam Label(TransponderLabelRoutine, TTransponderLabelRoutine([&](const QString& Text) { Labels.append(Text); }));
    P().RaceInputMethod = u'K';
    EXPECT_TRUE(SetupTransponders(false));
    EXPECT_EQ(Labels, QStringList{QStringLiteral("Keyboard")});
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 0);
    EXPECT_EQ(TransponderSerialPort, nullptr);
    EXPECT_EQ(DecoderConnection(MAIN_DECODER), nullptr);

    P().RaceInputMethod = u'A';
    P().SectorTiming = true;
    EXPECT_EQ(TransponderLabelText(u'A', true), QStringLiteral("AMBrc via serial\r\nSectors"));
    EXPECT_EQ(TransponderLabelText(u'4', false), QStringLiteral("MyLaps PureRC4 via Network"));
}

// The settling second after letting go is for a decoder that was connected; keyboard input
// never had one.
TEST_F(DecoderLinkTest, ShutdownSettlesOnlyAfterAnOpenLink)
{
    P().RaceInputMethod = u'K';
    ASSERT_TRUE(SetupTransponders(false));
    CountWaits();
    ShutdownTransponders(u'K');
    EXPECT_EQ(Waits.count(SHUTDOWN_SETTLE_MS), 0u);

    TFakeNetworkDecoder Decoder(TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), 1001, MainClock, 4));
    DecoderNetwork.DecoderPort = ListenOnOnePort({&Decoder});
    ASSERT_NE(DecoderNetwork.DecoderPort, 0);
    P().RaceInputMethod = u'N';
    ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
    Waits.clear();
    ShutdownTransponders(u'N');
    EXPECT_EQ(Waits[SHUTDOWN_SETTLE_MS], 1);
    EXPECT_EQ(DecoderConnection(MAIN_DECODER), nullptr);
}

// Letting an open link go settles it for a second in the link's own wait under its box, the other
// windows locked meanwhile; the box goes with the wait.
TEST_F(DecoderLinkTest, TheShutdownSettlesUnderItsBox)
{
    TFakeNetworkDecoder Decoder(TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), 1001, MainClock));
    DecoderNetwork.DecoderPort = ListenOnOnePort({&Decoder});
    ASSERT_NE(DecoderNetwork.DecoderPort, 0);
    ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
    QWidget Other;
    Other.show();
    bool Seen = false;
    bool OtherLocked = false;
    QTimer Look;
    QObject::connect(&Look, &QTimer::timeout, &Look, [&] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Box = qobject_cast<TCustomDialogForm*>(Window); Box && Box->isVisible()
                && Box->HeaderRichEdit->toPlainText() == QStringLiteral("Shutting down Transponders...")) {
                Seen = true;
                OtherLocked = !Other.isEnabled();
                Look.stop();
            }
    });
    Look.start(20);
    ShutdownTransponders(u'N');
    EXPECT_TRUE(Seen);
    EXPECT_TRUE(OtherLocked);
    EXPECT_TRUE(Other.isEnabled());
    EXPECT_EQ(DecoderConnection(MAIN_DECODER), nullptr);
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (auto* Box = qobject_cast<TCustomDialogForm*>(Window)) {
            EXPECT_FALSE(Box->isVisible());
        }
}

TEST_F(DecoderLinkTest, NothingIsSetUpOrShutDownWhileARaceRuns)
{
    RaceRunningState = RUNNING_RACE;
    EXPECT_FALSE(SetupTransponders(true));
    ShutdownTransponders(u'N');
    RaceRunningState = RUNNING_NOTHING;
    const QStringList Texts = Dialogs.Texts();
    ASSERT_EQ(Texts.size(), 2);
    EXPECT_EQ(Texts[0], QStringLiteral("Last chance check: \r\nCannot setup transponders with a transponder test, race or practice running"));
    EXPECT_EQ(Texts[1], QStringLiteral("Last chance check: \r\nCannot shutdown transponders with a transponder test, race or practice running"));
}

// Found, connected, identified; the clock read after the records that came first, which are kept
// for the reader; passings through the reader thread into the ring; the next start reads none of
// the earlier ones.
TEST_F(DecoderLinkTest, NetworkDecoderFromDiscoveryToPassings)
{
    // The clock stands: the answer comes the moment it was asked for.
    const TScopedTestClock Stopped{QDateTime(QDate(2023, 11, 14), QTime(22, 13))};
    TFakeNetworkDecoder Decoder(TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), 1001, MainClock, 4));
    DecoderNetwork.DecoderPort = ListenOnOnePort({&Decoder});
    ASSERT_NE(DecoderNetwork.DecoderPort, 0);

    ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
    EXPECT_EQ(DecoderAddress(1), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(MainDecoderID, 1001);
    EXPECT_EQ(Decoder.Connections(), 1);
    EXPECT_TRUE(DecoderLinkReady);

    const TCriticalReadIndex Before = CriticalBufferWriteCount();
    TCriticalReadIndex Position = StartTransponders(false);
    EXPECT_EQ(Position, Before);
    EXPECT_EQ(MainDecoderStartTime.load(), static_cast<int64_t>(MainClock));
    EXPECT_TRUE(TransponderThreadRunning());
    // What came ahead of the clock answer, in its order: a passing made while the start waited is
    // not lost (this one, a millisecond before the zero, is the race's to judge).
    for (int Before = 0; Before < 4; ++Before) {
        const TCriticalDataType Record = NextRecord(Position);
        EXPECT_EQ(Record.Data, Before % 2 ? CRITICAL_DATA_STATUS : 777) << Before;
        if (Before % 2 == 0) {
            EXPECT_EQ(Record.Time, -1) << Before;
        }
    }

    Decoder.Send(PassingFrame(1001, 4242, MainClock + 1'500'000) + StatusFrame(1001));
    const TCriticalDataType Passing = NextRecord(Position);
    EXPECT_EQ(Passing.Data, 4242);
    EXPECT_EQ(Passing.Time, 1500);
    EXPECT_EQ(Passing.DecoderID, 1001);
    EXPECT_EQ(NextRecord(Position).Data, CRITICAL_DATA_STATUS);
    EXPECT_TRUE(TimingReceived);

    StopTransponders();
    EXPECT_FALSE(TransponderThreadRunning());
    const TCriticalReadIndex Written = CriticalBufferWriteCount();
    EXPECT_EQ(StartTransponders(false), Written);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(" | ").toStdString();
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 0);
}

TEST_F(DecoderLinkTest, PureRC4AnswersTheChallengeWithItsKey)
{
    TChallengeKey Key;
    Key.Key = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};
    Key.ProgramID = 0x00C0FFEE;
    DecoderChallengeKeyFile = WriteKeyFile(Key);
    TFakeNetworkDecoder::TOptions Options = TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), 4004);
    Options.Key = Key;
    Options.Challenge = 0x1122334455667788;
    TFakeNetworkDecoder Decoder(Options);
    DecoderNetwork.DecoderPort = ListenOnOnePort({&Decoder});
    ASSERT_NE(DecoderNetwork.DecoderPort, 0);

    P().RaceInputMethod = u'4';
    ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Decoder.ChallengeAnswered(); }));
    EXPECT_TRUE(Decoder.ChallengeVerified());

    // Without the key file there is nothing to answer with: the set-up says so and fails.
    DecoderChallengeKeyFile = Path(QStringLiteral("missing.key"));
    CountWaits();
    ShutdownTransponders(u'4');
    EXPECT_FALSE(SetupTransponders(false));
    EXPECT_TRUE(Dialogs.Texts().last().contains(QStringLiteral("missing.key")));
}

// Two decoders with sector timing: the operator's second button makes 127.0.0.2 the main one;
// the other times sectors from its own clock.
TEST_F(DecoderLinkTest, SecondDecoderChosenAsMainTimesTheRaceAndTheOtherTheSectors)
{
    const TScopedTestClock Stopped{QDateTime(QDate(2023, 11, 14), QTime(22, 13))};
    TFakeNetworkDecoder Sector(TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), 1001, SectorClock));
    TFakeNetworkDecoder::TOptions Second = TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.2"), 2002, MainClock, 2);
    Second.RepliesAfter = &Sector;   // heard second, so the second button names it
    TFakeNetworkDecoder Main(Second);
    DecoderNetwork.DecoderPort = ListenOnOnePort({&Sector, &Main});
    ASSERT_NE(DecoderNetwork.DecoderPort, 0);
    DecoderNetwork.DiscoveryTargets = {QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("127.0.0.2"))};
    P().SectorTiming = true;
    P().AMBrcMultiNetworkScan = true;
    Dialogs.Answer(TDialogAnswer::Button(2), QStringLiteral("Two AMBrc via Network decoders detected."));

    ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
    EXPECT_EQ(Dialogs.PendingAnswers(), 0);
    EXPECT_EQ(DecoderAddress(1), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(DecoderAddress(2), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(MainDecoderID, 2002);
    EXPECT_EQ(SectorDecoderID, 1001);

    TCriticalReadIndex Position = StartTransponders(false);
    ASSERT_NE(Position, TRANSPONDERS_NOT_STARTED);
    EXPECT_EQ(MainDecoderStartTime.load(), static_cast<int64_t>(MainClock));
    EXPECT_EQ(SectorDecoderStartTime.load(), static_cast<int64_t>(SectorClock));
    // The main decoder's records ahead of its clock answer come first.
    EXPECT_EQ(NextRecord(Position).Data, 777);
    EXPECT_EQ(NextRecord(Position).Data, CRITICAL_DATA_STATUS);
    Sector.Send(PassingFrame(1001, 77, SectorClock + 2'000'000));
    TCriticalDataType Record = NextRecord(Position);
    EXPECT_EQ(Record.Data, 77);
    EXPECT_EQ(Record.DecoderID, 1001);
    EXPECT_EQ(Record.Time, 2000);
    Main.Send(PassingFrame(2002, 88, MainClock + 3'000'000));
    Record = NextRecord(Position);
    EXPECT_EQ(Record.Data, 88);
    EXPECT_EQ(Record.Time, 3000);
}

// A start asks both decoders for their clocks; each answer is placed by when it came. The sector
// decoder answers 200 ms after the main one: its zero is still its clock at the moment the main
// clock was asked, and both zeros move to the race's start together.
TEST_F(DecoderLinkTest, EachDecodersZeroComesFromItsOwnClockAnswer)
{
    const TScopedTestClock Stopped{QDateTime(QDate(2023, 11, 14), QTime(22, 13))};
    TFakeNetworkDecoder Main(TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), 1001));
    TFakeNetworkDecoder::TOptions Second = TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.2"), 2002);
    Second.RepliesAfter = &Main;
    TFakeNetworkDecoder Sector(Second);
    DecoderNetwork.DecoderPort = ListenOnOnePort({&Main, &Sector});
    ASSERT_NE(DecoderNetwork.DecoderPort, 0);
    DecoderNetwork.DiscoveryTargets = {QHostAddress(QStringLiteral("127.0.0.1")),
                                       QHostAddress(QStringLiteral("127.0.0.2"))};
    P().SectorTiming = true;
    Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("Two AMBrc via Network decoders detected."));
    ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
    ASSERT_EQ(MainDecoderID, 1001);
    ASSERT_EQ(SectorDecoderID, 2002);
    // Each decoder's clock runs with the test's from here.
    const TTimeStamp Asked = TimeStampNow();
    Main.FollowClock([Asked] { return MainClock + uint64_t(TimeStampDiff(Asked, TimeStampNow())) * 1000; });
    Sector.FollowClock([Asked] { return SectorClock + uint64_t(TimeStampDiff(Asked, TimeStampNow())) * 1000; });
    Main.HoldClockRequests();
    Sector.HoldClockRequests();

    ASSERT_EQ(BeginStartTransponders(false), TRANSPONDERS_STARTING);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Sector.ClockRequests() == 1 && Main.ClockRequests() == 1; },
                                   DecoderAnswerLimitMs));
    // The main decoder answers at once: its bytes are in before the clock moves on.
    Main.AnswerClockRequests();
    ASSERT_TRUE(
        ProcessEventsUntil([] { return DecoderConnection(MAIN_DECODER)->PendingBytes() > 0; }, DecoderAnswerLimitMs));
    AdvanceClockForTest(200);
    Sector.AnswerClockRequests();
    ASSERT_TRUE(ProcessEventsUntil([] { return TakeStartAnswers(); }, DecoderAnswerLimitMs));
    AdvanceClockForTest(100);
    ASSERT_NE(MoveStartTranspondersOn(100), TRANSPONDERS_STARTING);
    EXPECT_TRUE(TransponderThreadRunning());
    EXPECT_EQ(MainDecoderStartTime.load(), static_cast<int64_t>(MainClock));
    EXPECT_EQ(SectorDecoderStartTime.load(), static_cast<int64_t>(SectorClock));

    AlignDecoderTimeBase(AddToTimeStamp(Asked, 500));
    EXPECT_EQ(MainDecoderStartTime.load(), static_cast<int64_t>(MainClock) + 500000);
    EXPECT_EQ(SectorDecoderStartTime.load(), static_cast<int64_t>(SectorClock) + 500000);
    // Once per start.
    AlignDecoderTimeBase(AddToTimeStamp(Asked, 900));
    EXPECT_EQ(MainDecoderStartTime.load(), static_cast<int64_t>(MainClock) + 500000);
}

// Any host may answer a discovery: a reply that claims an address it did not come from is no
// decoder's, and the link must not connect there.
TEST_F(DecoderLinkTest, AReplyClaimingAnotherAddressIsIgnored)
{
    TFakeNetworkDecoder Impostor(TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), 1001, 0, 0, QStringLiteral("127.0.0.9")));
    DecoderNetwork.DecoderPort = ListenOnOnePort({&Impostor});
    ASSERT_NE(DecoderNetwork.DecoderPort, 0);
    CountWaits();

    EXPECT_FALSE(SetupTransponders(false));
    EXPECT_GE(Impostor.DiscoveryQuestions(), 1);
    EXPECT_EQ(Waits[DISCOVERY_ROUND_MS], DECODER_WAIT_ROUNDS);
    EXPECT_TRUE(DecoderAddress(1).isEmpty());
    EXPECT_EQ(DecoderConnection(MAIN_DECODER), nullptr);
    ASSERT_FALSE(Dialogs.Texts().isEmpty());
    EXPECT_TRUE(Dialogs.Texts().last().startsWith(QStringLiteral("Timed out reading decoder IP address via UDP\r\n")));

    // The datagram itself: taken only when whole, checked and from the address it names.
    const QByteArray Honest = EncodePacket(DecoderPacket(RECORD_DISCOVERY, DecoderField(0x08, 4, QHostAddress(QStringLiteral("10.0.0.7")).toIPv4Address())));
    EXPECT_TRUE(IdUDPServerUDPRead(Honest, QHostAddress(QStringLiteral("10.0.0.7"))));
    EXPECT_EQ(DecoderAddress(1), QStringLiteral("10.0.0.7"));
    EXPECT_FALSE(IdUDPServerUDPRead(Honest, QHostAddress(QStringLiteral("10.0.0.8"))));
    QByteArray Damaged = Honest;
    Damaged[12] = static_cast<char>(Damaged[12] ^ 0x01);
    EXPECT_FALSE(IdUDPServerUDPRead(Damaged, QHostAddress(QStringLiteral("10.0.0.6"))));
    EXPECT_FALSE(IdUDPServerUDPRead(Honest.left(Honest.size() - 1), QHostAddress(QStringLiteral("10.0.0.7"))));
    const QByteArray Nameless = EncodePacket(DecoderPacket(RECORD_DISCOVERY, DecoderField(0x81, 4, 5)));
    EXPECT_FALSE(IdUDPServerUDPRead(Nameless, QHostAddress(QStringLiteral("10.0.0.7"))));
    EXPECT_TRUE(DecoderAddress(2).isEmpty());
}

TEST_F(DecoderLinkTest, OneDecoderWhenTwoAreNeededTimesOut)
{
    TFakeNetworkDecoder Decoder(TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), 1001));
    DecoderNetwork.DecoderPort = ListenOnOnePort({&Decoder});
    ASSERT_NE(DecoderNetwork.DecoderPort, 0);
    P().SectorTiming = true;
    P().AMBrcMultiNetworkScan = true;
    CountWaits();

    EXPECT_FALSE(SetupTransponders(false));
    EXPECT_EQ(DecoderAddress(1), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Waits[DISCOVERY_ROUND_MS], DECODER_WAIT_ROUNDS);
    EXPECT_EQ(Decoder.Connections(), 0);
}

// Connected, but the decoder never says who it is.
TEST_F(DecoderLinkTest, SilentNetworkDecoderIsNotFound)
{
    TFakeNetworkDecoder::TOptions Options = TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), 1001);
    Options.AnswersIdentity = false;
    TFakeNetworkDecoder Decoder(Options);
    DecoderNetwork.DecoderPort = ListenOnOnePort({&Decoder});
    ASSERT_NE(DecoderNetwork.DecoderPort, 0);
    CountWaits();

    EXPECT_FALSE(SetupTransponders(false));
    EXPECT_EQ(Decoder.Connections(), 1);
    EXPECT_EQ(MainDecoderID, 0);
    EXPECT_GE(Waits[IDENTITY_ROUND_MS], DECODER_WAIT_ROUNDS);
    EXPECT_EQ(Dialogs.Texts().last(),
              QStringLiteral("Timed out searching for Decoder.\r\nPower on Decoder, and try a Transponder Test command"));
}

// Each wait of a network set-up ends on Cancel: the discovery nobody answers, a decoder that never
// says who it is, a PureRC4 decoder that sends no challenge. Cancel is clicked once the box shows
// that wait's text with its bar.
TEST_F(DecoderLinkTest, CancelEndsEachWaitOfANetworkSetUp)
{
    TChallengeKey Key;
    Key.Key = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};
    Key.ProgramID = 0x00C0FFEE;
    DecoderChallengeKeyFile = WriteKeyFile(Key);
    const struct {
        const char* Name;
        QChar Method;
        const char* Target; // where discovery asks: the decoder's own address or nobody's
        bool AnswersIdentity;
        const char* WaitText;
        int32_t Identified;
    } Cases[] = {
        {"discovery nobody answers", u'N', "127.0.0.2", true, "Setting up for AMBrc3/4 via Network", 0},
        {"no identity", u'N', "127.0.0.1", false, "Searching for AMBrc3 via Network", 0},
        {"no challenge", u'4', "127.0.0.1", true, "PureRC4: waiting for challenge...", 4004},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFakeNetworkDecoder::TOptions Options = TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), 4004);
        Options.AnswersIdentity = Case.AnswersIdentity;
        Options.AnswersChallenge = false;
        Options.Key = Key;
        TFakeNetworkDecoder Decoder(Options);
        DecoderNetwork.DecoderPort = ListenOnOnePort({&Decoder});
        ASSERT_NE(DecoderNetwork.DecoderPort, 0);
        DecoderNetwork.DiscoveryTargets = {QHostAddress(QString::fromLatin1(Case.Target))};
        P().RaceInputMethod = Case.Method;
        MainDecoderID = 0;
        Cancelled = CancelShown = false;
        const qsizetype Asked = Dialogs.Requests().size();
        CancelOnceWaiting(QString::fromLatin1(Case.WaitText));
        ExpectSetUpCancelled(SetupTransponders(false), Asked);
        EXPECT_EQ(MainDecoderID, Case.Identified);
        EXPECT_FALSE(Decoder.ChallengeAnswered());
        const TScopedSeam Quick(DecoderWait, TDecoderWaitRoutine([](int) { QCoreApplication::processEvents(); }));
        ShutdownTransponders(Case.Method);
    }
}

// A start waited for in the link's own wait (the transponder test's) shows its box with Cancel while
// the decoder keeps its clock back: Cancel gives the start up, with no message and no reader.
TEST_F(DecoderLinkTest, CancelEndsTheWaitOfAStartForTheDecodersClock)
{
    TFakeNetworkDecoder Decoder(TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), 1001, MainClock));
    DecoderNetwork.DecoderPort = ListenOnOnePort({&Decoder});
    ASSERT_NE(DecoderNetwork.DecoderPort, 0);
    ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
    Decoder.HoldClockRequests();
    const qsizetype Asked = Dialogs.Requests().size();
    CancelOnceWaiting(QStringLiteral("Starting transponders..."));
    EXPECT_EQ(StartTransponders(false), TRANSPONDERS_NOT_STARTED);
    ExpectEndedByCancel(Asked);
    EXPECT_FALSE(TransponderThreadRunning());
    EXPECT_FALSE(StartTranspondersUnderWay());
    EXPECT_EQ(Decoder.ClockRequests(), 1);
}

// When the decoder whose link a race lost serves again, measured from the start of the link's next
// start (its waits moving the program's clock): before that start, while it waits for the clock
// answer, or not within that wait.
struct TLostLinkCase {
    const char* Name;
    int BackAtMs;
};
constexpr int BackBeforeTheStart = -1;
constexpr int NotBackInTheStart = 1'000'000;

void PrintTo(const TLostLinkCase& Case, std::ostream* Out) { *Out << Case.Name; }

class LinkLostForGoodTest : public DecoderLinkTest, public testing::WithParamInterface<TLostLinkCase> {};

// A race's decoder takes connections and closes them at once from some moment on, and the race
// closes with its link still lost. The next start of the link (the quick test's, a practice's or
// the next race's) connects again at once instead of flushing and writing a dead connection, tries
// again on the back-off while it waits for the clock answer, and takes the decoder up as soon as
// it serves: the loss ends, nothing from before the start is asked for, and passings come timed
// from the new start. A decoder still away when the wait is over fails the start with the time-out
// alone, and the link stays lost for the next one.
TEST_P(LinkLostForGoodTest, TheNextStartConnectsAgainAndTakesTheDecoderUp)
{
    const TLostLinkCase& Case = GetParam();
    const TScopedTestClock Stopped{QDateTime(QDate(2023, 11, 14), QTime(22, 13))};
    TFakeNetworkDecoder Decoder(TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), 1001, MainClock));
    DecoderNetwork.DecoderPort = ListenOnOnePort({&Decoder});
    ASSERT_NE(DecoderNetwork.DecoderPort, 0);
    ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
    ASSERT_NE(StartTransponders(false), TRANSPONDERS_NOT_STARTED) << Dialogs.Texts().join(" | ").toStdString();

    // Mid-race the decoder goes away for good; the reader loses the link and keeps trying.
    Decoder.GoAway(TFakeNetworkDecoder::TDownMode::AcceptsAndCloses);
    ASSERT_TRUE(ProcessEventsUntil([] { return NetworkDecoderLost(); }, DecoderAnswerLimitMs));
    const int TakenInRace = Decoder.Connections();
    ASSERT_TRUE(ProcessEventsUntil([&] {
        AdvanceClockForTest(50);
        return Decoder.Connections() >= TakenInRace + 2;
    }, DecoderAnswerLimitMs));
    // The race closes at its limit, the link still lost.
    StopTransponders();
    ASSERT_TRUE(NetworkDecoderLost());

    if (Case.BackAtMs == BackBeforeTheStart) {
        ASSERT_TRUE(Decoder.ListenAgain());
    }
    const int ClockRequests = Decoder.ClockRequests();
    const int Taken = Decoder.Connections();
    const qsizetype Asked = Dialogs.Requests().size();
    int Waited = 0;
    TCriticalReadIndex Position = TRANSPONDERS_NOT_STARTED;
    {
        const TScopedSeam Wait(DecoderWait, TDecoderWaitRoutine([&](int Milliseconds) {
            AdvanceClockForTest(Milliseconds);
            Waited += Milliseconds;
            if (Case.BackAtMs >= 0 && Waited >= Case.BackAtMs && Waited - Milliseconds < Case.BackAtMs) {
                EXPECT_TRUE(Decoder.ListenAgain());
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }));
        Position = StartTransponders(false);
    }
    QStringList Shown;
    for (const TDialogRequest& Request : Dialogs.Requests().mid(Asked))
        if (Request.Kind != TDialogKind::Lock)
            Shown.append(Request.Text);

    if (Case.BackAtMs == NotBackInTheStart) {
        EXPECT_EQ(Position, TRANSPONDERS_NOT_STARTED);
        EXPECT_EQ(Shown, QStringList{QStringLiteral("Timed out waiting to recover AMBrc3 decoder time counter")});
        // At once, and again after a quarter, a half and a whole second of its wait.
        EXPECT_GE(Decoder.Connections(), Taken + 3);
        EXPECT_TRUE(NetworkDecoderLost());
        EXPECT_FALSE(TransponderThreadRunning());
        return;
    }
    ASSERT_NE(Position, TRANSPONDERS_NOT_STARTED) << Shown.join(" | ").toStdString();
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(" | ").toStdString();
    EXPECT_GT(Decoder.Connections(), Taken);
    EXPECT_GT(Decoder.ClockRequests(), ClockRequests);
    EXPECT_FALSE(NetworkDecoderLost());
    EXPECT_FALSE(TakeNetworkDecoderReturn(MAIN_DECODER));
    EXPECT_TRUE(TransponderThreadRunning());
    // The zero is the decoder's clock when the start asked for it, however late it could answer.
    EXPECT_LE(MainDecoderStartTime.load(), int64_t(MainClock));
    EXPECT_GE(MainDecoderStartTime.load(), int64_t(MainClock) - int64_t(Waited) * 1000);
    const int64_t PassingClock = MainDecoderStartTime.load() + 1'500'000;
    Decoder.Send(PassingFrame(1001, 4242, uint64_t(PassingClock)));
    const TCriticalDataType Passing = NextRecord(Position);
    EXPECT_EQ(Passing.Data, 4242);
    EXPECT_EQ(Passing.Time, 1500);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkLostForGoodTest,
                         testing::Values(TLostLinkCase{"BackBeforeTheNextStart", BackBeforeTheStart},
                                         TLostLinkCase{"BackWhileTheStartWaits", 600},
                                         TLostLinkCase{"NotBackWithinTheStart", NotBackInTheStart}),
                         [](const testing::TestParamInfo<TLostLinkCase>& Info) { return std::string(Info.param.Name); });

// As a desktop shows it: the title bar's close box of the set-up's box, clicked through the window
// system while a PureRC4 decoder keeps its challenge back, ends the set-up as its Cancel does.
TEST_F(DecoderLinkTest, TheCloseBoxOfTheSetUpsBoxIsItsCancel)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_TRUE(TManagedDisplay::CanClick());
    TChallengeKey Key;
    Key.ProgramID = 0x00C0FFEE;
    DecoderChallengeKeyFile = WriteKeyFile(Key);
    TFakeNetworkDecoder::TOptions Options = TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), 4004);
    Options.AnswersChallenge = false;
    TFakeNetworkDecoder Decoder(Options);
    DecoderNetwork.DecoderPort = ListenOnOnePort({&Decoder});
    ASSERT_NE(DecoderNetwork.DecoderPort, 0);
    P().RaceInputMethod = u'4';
    QTimer Operator;
    QObject::connect(&Operator, &QTimer::timeout, &Operator, [&] {
        for (QWidget* Window : QApplication::topLevelWidgets()) {
            const QPointer<TCustomDialogForm> Box = qobject_cast<TCustomDialogForm*>(Window);
            if (Box == nullptr || !Box->isVisible() || Box->ProgressBar->isHidden()
                || !Box->HeaderRichEdit->toPlainText().contains(QStringLiteral("waiting for challenge"))
                || ActiveWindowOnThisDisplay() != ManagedIdOf(Box))
                continue;
            Operator.stop();
            CancelShown = Box->CancelButton->isVisible();
            const QPoint CloseBox = CloseBoxOf(Box);
            ASSERT_TRUE(Box) << "the wait was over before its box settled";
            ASSERT_FALSE(CloseBox.isNull());
            Cancelled = true;
            ClickOnThisDisplay(CloseBox);
            return;
        }
    });
    Operator.start(20);
    ExpectSetUpCancelled(SetupTransponders(false));
    EXPECT_EQ(MainDecoderID, 4004);
}

TEST_F(DecoderLinkTest, ChangedSettingsRestartTheLink)
{
    TRecordedCalls Recorded;
    TPreferences Prior;
    LivePreferences->CopyTo(Prior);
    QStringList Labels;
    TScopedSeam Label(TransponderLabelRoutine, TTransponderLabelRoutine([&](const QString& Text) { Labels.append(Text); }));
    CountWaits();

    P().RaceInputMethod = Prior.RaceInputMethod = u'K';
    ShutdownAndSetupPreferences(Prior, false);
    EXPECT_TRUE(Labels.isEmpty());
    P().SectorTiming = true;
    ShutdownAndSetupPreferences(Prior, false);
    EXPECT_EQ(Labels, QStringList{QStringLiteral("Keyboard\r\nSectors")});
    P().SectorTiming = false;
    ShutdownAndSetupPreferences(Prior, true);
    EXPECT_EQ(Labels.size(), 2);
}

class SerialDecoderTest : public DecoderLinkTest {
protected:
    void SetUp() override
    {
        DecoderLinkTest::SetUp();
        if (!Pair.Start(FTemp.path()))
            GTEST_SKIP() << "socat is not available";
        TransponderSerialDevices[0] = Pair.LinkEnd;
        P().RaceInputMethod = u'A';
        P().TransponderPort = 1;
        Decoder.setPortName(Pair.DecoderEnd);
        ASSERT_TRUE(Decoder.open(QIODevice::ReadWrite)) << Decoder.errorString().toStdString();
        QObject::connect(&Decoder, &QSerialPort::readyRead, &Decoder, [this] { Answer(); });
    }
    void TearDown() override
    {
        Decoder.close();
        DecoderLinkTest::TearDown();
    }

    // Plays an 'A' decoder: its number in the information reply, and the reset echoed when it will.
    void Answer()
    {
        Heard.append(Decoder.readAll());
        if (Silent)
            return;
        if (Heard.contains(AMBrcInformationRequest()) && !Informed) {
            Informed = true;
            Decoder.write(QByteArray("\x01$\t4711\t2\t9\r\n"));
        }
        if (EchoReset && Heard.contains(AMBrcResetTimeCommand(4711)) && !Echoed) {
            Echoed = true;
            Decoder.write(QByteArray("\x01#\t0\t1\r\n\x01$\t4711\t0\t11\r\n"));
        }
    }

    TSocatPair Pair;
    QSerialPort Decoder;
    QByteArray Heard;
    bool Informed = false;
    bool EchoReset = false;
    bool Echoed = false;
    bool Silent = false;
};

TEST_F(SerialDecoderTest, InformationReplyGivesTheDecoderNumber)
{
    ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
    EXPECT_EQ(MainDecoderID, 4711);
    ASSERT_NE(TransponderSerialPort, nullptr);
    EXPECT_FALSE(TransponderSerialPort->isOpen());   // the start opens it again
    ASSERT_TRUE(ProcessEventsUntil([&] { return Heard.contains(AMBrcResetTimeCommand(4711)); }));
    EXPECT_TRUE(Heard.contains(AMBrcCommand37(4711)));

    // Started: the reset echoed, then passings arrive through the port and the reader thread.
    EchoReset = true;
    TCriticalReadIndex Position = StartTransponders(false);
    ASSERT_NE(Position, TRANSPONDERS_NOT_STARTED) << Dialogs.Texts().join(" | ").toStdString();
    Decoder.write(QByteArray("\x01@\t4711\t5\t1234567\t12.5\t30\t80\r\n"));
    const TCriticalDataType Passing = NextRecord(Position);
    EXPECT_EQ(Passing.Data, 1234567);
    EXPECT_EQ(Passing.Time, 12500);
    EXPECT_EQ(Passing.Hits, 30);
    StopTransponders();
    EXPECT_FALSE(TransponderSerialPort->isOpen());
}

TEST_F(SerialDecoderTest, AResumedRaceKeepsTheTimeCounterAndAsksForThePassingsAgain)
{
    ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Heard.contains(AMBrcResetTimeCommand(4711)); }));
    Heard.clear();
    // The decoder's counter runs from the race's start: not reset, so nothing to wait for.
    TCriticalReadIndex Position = StartTransponders(false, 322000);
    ASSERT_NE(Position, TRANSPONDERS_NOT_STARTED) << Dialogs.Texts().join(" | ").toStdString();
    EXPECT_TRUE(RequestMissedPassings(MAIN_DECODER, 0));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Heard.contains(AMBrcResendPassingsCommand(4711)); }));
    EXPECT_FALSE(Heard.contains(AMBrcResetTimeCommand(4711)));
    // What it resends is timed on the counter as it stands.
    Decoder.write(QByteArray("\x01@\t4711\t5\t1234567\t351.407\t30\t80\r\n"));
    EXPECT_EQ(NextRecord(Position).Time, 351407);
    StopTransponders();
}

TEST_F(SerialDecoderTest, UnansweredCounterResetFailsTheStart)
{
    ASSERT_TRUE(SetupTransponders(false));
    CountWaits();
    EXPECT_EQ(StartTransponders(false), TRANSPONDERS_NOT_STARTED);
    EXPECT_EQ(Waits[SERIAL_ECHO_ROUND_MS], DECODER_WAIT_ROUNDS);
    EXPECT_EQ(Dialogs.Texts().last(), QStringLiteral("Timed out waiting to reset AMBrc decoder time counter"));
    EXPECT_FALSE(TransponderThreadRunning());
}

// In developer mode the link starts without the decoder's answer to the counter reset.
TEST_F(SerialDecoderTest, UnansweredCounterResetStartsAllTheSameInWizardMode)
{
    ASSERT_TRUE(SetupTransponders(false));
    struct TWizardOn {
        TWizardOn() { WizardMode = true; }
        ~TWizardOn() { WizardMode = false; }
    } Wizard;
    CountWaits();
    EXPECT_NE(StartTransponders(false), TRANSPONDERS_NOT_STARTED) << Dialogs.Texts().join(" | ").toStdString();
    EXPECT_EQ(Waits[SERIAL_ECHO_ROUND_MS], DECODER_WAIT_ROUNDS);
    EXPECT_TRUE(TransponderThreadRunning());
    StopTransponders();
}

// A start waiting for the counter reset's echo of a decoder that never gives it ends on Cancel.
TEST_F(SerialDecoderTest, CancelEndsTheWaitForTheCounterResetsEcho)
{
    ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
    const qsizetype Asked = Dialogs.Requests().size();
    CancelOnceWaiting(QStringLiteral("Starting transponders..."));
    EXPECT_EQ(StartTransponders(false), TRANSPONDERS_NOT_STARTED);
    ExpectEndedByCancel(Asked);
    EXPECT_FALSE(TransponderThreadRunning());
    EXPECT_TRUE(Heard.contains(AMBrcResetTimeCommand(4711)));
}

// The search for a serial decoder that never answers ends on Cancel.
TEST_F(SerialDecoderTest, CancelEndsTheSearchForASilentDecoder)
{
    Silent = true;
    CancelOnceWaiting(QStringLiteral("Searching for Decoder"));
    ExpectSetUpCancelled(SetupTransponders(false));
    EXPECT_EQ(MainDecoderID, 0);
}

TEST_F(SerialDecoderTest, SilentDecoderIsNotFound)
{
    Silent = true;
    CountWaits();
    EXPECT_FALSE(SetupTransponders(false));
    EXPECT_EQ(Waits[SERIAL_SEARCH_ROUND_MS], DECODER_WAIT_ROUNDS);
    EXPECT_EQ(Dialogs.Texts().last(),
              QStringLiteral("Timed out searching for Decoder.\r\nPower on Decoder, and try a Transponder Test command"));
}

// A cable pulled mid-race: the port is closed rather than read in a loop, the operator is told,
// and when the cable is back the port opens again by itself, the passings go on and the decoder
// is asked for the records it numbered in between.
TEST_F(SerialDecoderTest, APulledCableIsToldAndTheLinkComesBackWithTheMissedRecordsAskedFor)
{
    QStringList Status;
    TScopedSeam StatusLines(StatusBarMessageRoutine,
                            TStatusBarMessageRoutine([&Status](const QString& Text, const QString&) { Status.append(Text); }));
    UseAMBrcResend = true;
    ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
    EchoReset = true;
    TCriticalReadIndex Position = StartTransponders(false);
    ASSERT_NE(Position, TRANSPONDERS_NOT_STARTED) << Dialogs.Texts().join(" | ").toStdString();
    Decoder.write(QByteArray("\x01@\t4711\t5\t1234567\t12.5\t30\t80\r\n"));
    EXPECT_EQ(NextRecord(Position).Time, 12500);

    Decoder.close();
    Pair.Stop();
    ASSERT_TRUE(ProcessEventsUntil([] { return SerialDecoderLost; }));
    EXPECT_FALSE(TransponderSerialPort->isOpen());
    ASSERT_FALSE(Status.isEmpty());
    EXPECT_TRUE(Status.last().startsWith(QStringLiteral("Decoder connection lost on "))) << Status.last().toStdString();

    // The cable back: the same device name leads to the decoder again.
    ASSERT_TRUE(Pair.Start(FTemp.path()));
    Decoder.setPortName(Pair.DecoderEnd);
    ASSERT_TRUE(Decoder.open(QIODevice::ReadWrite));
    ASSERT_TRUE(ProcessEventsUntil([] { return !SerialDecoderLost; }, 10000));
    EXPECT_TRUE(TransponderSerialPort->isOpen());
    EXPECT_TRUE(Status.last().startsWith(QStringLiteral("Decoder connection restored on "))) << Status.last().toStdString();

    Heard.clear();
    Decoder.write(QByteArray("\x01@\t4711\t9\t1234567\t52.5\t30\t80\r\n"));
    EXPECT_EQ(NextRecord(Position).Time, 52500);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Heard.contains(AMBrcResendMessageCommand(4711, 8)); }));
    for (const int Missed : {6, 7})
        EXPECT_TRUE(Heard.contains(AMBrcResendMessageCommand(4711, Missed))) << Missed;
    UseAMBrcResend = false;
}

// Stopping the link while the cable is out stops the attempts to open the port again.
TEST_F(SerialDecoderTest, AStoppedLinkIsNotOpenedAgain)
{
    ASSERT_TRUE(SetupTransponders(false));
    EchoReset = true;
    ASSERT_NE(StartTransponders(false), TRANSPONDERS_NOT_STARTED);
    Decoder.close();
    Pair.Stop();
    ASSERT_TRUE(ProcessEventsUntil([] { return SerialDecoderLost; }));
    EXPECT_TRUE(SerialPortReopening());
    StopTransponders();
    EXPECT_FALSE(SerialDecoderLost);
    EXPECT_FALSE(SerialPortReopening());
}
