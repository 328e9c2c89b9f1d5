#pragma once
// What the transponder test and collection tests share: a small meeting whose drivers carry
// transponders, a fake network decoder on 127.0.0.1 with the real link and reader thread, the
// meeting layer's services, a recording speech engine, a stopped clock, the status bar and the
// main window's messages recorded.

#include "FakeDecoders.h"

#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/TransponderTest.h"
#include "decoder/TransponderTestForm.h"
#include "decoder/TransponderTestServices.h"
#include "decoder/TransponderThread.h"
#include "kit/tvClock.h"
#include "kit/tvSpeech.h"
#include "meeting/MeetingRoutines.h"
#include "model/EntriesTables.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "race/Countdown.h"
#include "platform/SpeechEngineRecording.h"
#include "platform/WindowMessages.h"

#include <QDir>
#include <memory>
#include <optional>
#include <vector>

class TTransponderTestFixture : public TMeetingStateTest {
protected:
    // Transponders of the small meeting's drivers: Buggy (row 1) and Truggy (row 2).
    static constexpr int32_t Alice = 1111111, Carl = 2222222, Eve = 3333333, Gus = 4444444;
    static constexpr int32_t DecoderNumber = 1001;

    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        FOldNetwork = DecoderNetwork;
        DecoderNetwork.ReplyPort = 0;
        DecoderNetwork.DiscoveryTargets = {QHostAddress(QStringLiteral("127.0.0.1"))};
        MainDecoderID = SectorDecoderID = 0;
        P().RaceInputMethod = u'N';
        P().MaximumCarsInRace = 10;
        P().TransponderWarnIfNoDecoder = true;
        SetUpSmallMeeting();
        const int32_t Numbers[] = {Alice, Carl, Eve};
        for (int Slot = 1; Slot <= 3; ++Slot)
            RaceEntries->AMBrc.SetValue(1, Slot, Numbers[Slot - 1]);
        RaceEntries->AMBrc.SetValue(2, 1, Gus);
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        TransponderTestState = TRANSPONDER_TEST_CLOSED;
        TransponderTestDone = false;
        TestUseAllRaces = false;
        TestKeyPressed = QChar();
        Speech = RestartSoundWithRecordingEngine();
        FServices.emplace(TransponderTestServices, MeetingLayerTransponderServices());
        FStatus.emplace(StatusBarMessageRoutine, [this](const QString& Text, const QString&) { StatusLines.append(Text); });
        FMainWindow.emplace(MainWindowTarget, QPointer<QObject>(&MainWindow));
    }
    void TearDown() override
    {
        if (OpenTransponderTest()) {
            TransponderTestState = TRANSPONDER_TEST_CLOSE_REQUESTED;
            TestTransponderCheck();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        {
            TScopedSeam Quick(DecoderWait, TDecoderWaitRoutine([](int) { QCoreApplication::processEvents(); }));
            StopTransponders();
            ShutdownTransponders(u'K');
        }
        Decoder.reset();
        ActiveInputMethod = u'K';
        DecoderNetwork = FOldNetwork;
        TransponderTestState = TRANSPONDER_TEST_CLOSED;
        TestUseAllRaces = false;
        // A race start stops the countdown; the next test finds it as a fresh program has it.
        ResetCountdown();
        FMainWindow.reset();
        FStatus.reset();
        FServices.reset();
        SoundFree();
        TMeetingStateTest::TearDown();
    }

    static TPreferences& P() { return *LivePreferences; }

    // The fake decoder found and the link set up, as the boot leaves it.
    void ConnectDecoder()
    {
        Decoder = std::make_unique<TFakeNetworkDecoder>(TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), DecoderNumber));
        DecoderNetwork.DecoderPort = ListenOnOnePort({Decoder.get()});
        ASSERT_NE(DecoderNetwork.DecoderPort, 0);
        ASSERT_TRUE(SetupTransponders(true));
    }
    // Opens the test and stops the window's own timer: the test calls the check itself.
    TTransponderTestSession& Open(QChar Option)
    {
        TestTransponders(Option);
        EXPECT_NE(OpenTransponderTest(), nullptr);
        if (TransponderForm)
            TransponderForm->StopTimer();
        TimingReceived = false;
        return *OpenTransponderTest();
    }
    // The decoder sends Frames, Count records; returns once the reader thread has put them in
    // the ring.
    void Send(const QByteArray& Frames, int Count)
    {
        const TCriticalReadIndex Before = CriticalBufferWriteCount();
        Decoder->Send(Frames);
        ASSERT_TRUE(ProcessEventsUntil([&] { return CriticalBufferWriteCount() >= Before + Count; }));
    }
    // Before: bytes sent ahead of the passings, making BeforeRecords records of their own.
    void SendPassings(const QList<int32_t>& Numbers, const QByteArray& Before = {}, int BeforeRecords = 0)
    {
        QByteArray Frames = Before;
        for (int32_t Number : Numbers)
            Frames += PassingFrame(DecoderNumber, uint32_t(Number), 1'000'000, uint32_t(++FSequence));
        Send(Frames, int(Numbers.size()) + BeforeRecords);
    }
    // Runs the check until the test has read everything in the ring.
    void CheckAll()
    {
        for (int Guard = 0; Guard < 1000 && OpenTransponderTest() && CheckCriticalBuffer(OpenTransponderTest()->ReadPos); ++Guard)
            TestTransponderCheck();
    }
    // What both voices were asked to say.
    QStringList Spoken() const { return Speech->SpokenTexts(SPEECH_MAIN_VOICE) + Speech->SpokenTexts(SPEECH_PRIORITY_VOICE); }
    int SpokenCount(const QString& Part) const
    {
        int Count = 0;
        for (const QString& Text : Spoken())
            Count += Text.contains(Part) ? 1 : 0;
        return Count;
    }
    int Messages(TMessageNumber Msg) const { return MainWindow.Count(int(Msg)); }
    // Column Column of the quick test's rows from 1.
    static QStringList Column(const TTransponderTestSession& Session, int Column)
    {
        QStringList Texts;
        for (int Row = 1; Row < Session.Grid.size(); ++Row)
            Texts.append(Session.Grid[Row][Column]);
        return Texts;
    }

    const TScopedTestClock Clock{QDateTime(QDate(2019, 5, 4), QTime(10, 0))};
    std::unique_ptr<TFakeNetworkDecoder> Decoder;
    TRecordingSpeechEngine* Speech = nullptr;
    QStringList StatusLines;
    TMainWindowStandIn MainWindow;

private:
    TDecoderNetwork FOldNetwork;
    uint32_t FSequence = 0;
    std::optional<TScopedSeam<TTransponderTestServices*>> FServices;
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatus;
    std::optional<TScopedSeam<QPointer<QObject>>> FMainWindow;
};
