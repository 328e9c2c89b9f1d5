#pragma once
// Race screen tests whose races are timed by a network decoder on 127.0.0.1: found and linked by
// the real decoder link, its passings cut by the real reader thread.

#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/TransponderThread.h"
#include "kit/tvDialogs.h"
#include "kit/tvEventWait.h"
#include "kit/tvSpeech.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "progression/CrashState.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RaceWaits.h"
#include "race/RunRaceForm.h"
#include "support/TestSupport.h"

#include "../decoder/FakeDecoders.h"
#include "RaceScreenTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

// A passing the test's decoder sends: the race time it stamps on it, the car and its sequence.
struct TLoopbackPassing {
    int64_t TimeMs = 0;
    int Car = 0;
    uint32_t Sequence = 0;
};

class TLoopbackDecoderRaceTest : public TRaceScreenTest {
protected:
    // A race of Cars cars on the network method, saved to the "meeting" folder, with its calls
    // recorded and every question answered Yes; the decoder numbered Number, whose clock reads
    // Clock, linked.
    void LinkLoopbackDecoder(int32_t Number, uint64_t Clock, int Cars)
    {
        TPreferences& P = *LivePreferences;
        P.MaximumCarsInRace = Cars;
        P.RaceInputMethod = QLatin1Char('N');
        P.SaveRaceInterval = 0;
        P.MaximumLastLap = 0;
        P.ForceFinishInterval = 0;
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        RestartSoundWithRecordingEngine();
        FStatusBar.emplace(StatusBarMessageRoutine, [](const QString&, const QString&) {});
        Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());

        FOldNetwork = DecoderNetwork;
        DecoderNetwork.ReplyPort = 0;
        DecoderNetwork.DiscoveryTargets = {QHostAddress(QStringLiteral("127.0.0.1"))};
        MainDecoderID = SectorDecoderID = 0;
        MainDecoderStartTime = SectorDecoderStartTime = 0;
        TimingReceived = false;
        // The reader takes one frame a poll; a short poll interval lets a burst through in a
        // few seconds rather than minutes.
        FOldInterval = InterfaceTransponderInterval;
        InterfaceTransponderInterval = 1;
        Decoder.emplace(TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), Number, Clock));
        DecoderNetwork.DecoderPort = ListenOnOnePort({&*Decoder});
        ASSERT_NE(DecoderNetwork.DecoderPort, 0);
        // Each wait of the link runs as the program's does, then lets the decoder's thread answer
        // what it was sent: on a loaded machine that thread may not run at all within the link's
        // rounds, which a decoder on the network, a machine of its own, never keeps it from.
        FLinkWait.emplace(DecoderWait, TDecoderWaitRoutine([this](int Milliseconds) {
            WaitWithEvents(Milliseconds);
            if (Decoder) {
                EXPECT_TRUE(Decoder->CaughtUp()) << "the test's decoder did not answer";
            }
        }));
        ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
    }
    // The race screen's own timer kept out: the test runs every tick itself.
    static void KeepTheScreensTimerOut()
    {
        ASSERT_TRUE(RunRaceForm);
        QTimer* const ScreenTimer = RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"));
        ASSERT_TRUE(ScreenTimer);
        ScreenTimer->blockSignals(true);
    }
    // The race of the first row started on its screen, whose own timer is kept out.
    static void StartOnTheScreen()
    {
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_RACE), 0);
        KeepTheScreensTimerOut();
    }
    // The start waits for the decoder's answers on the race screen's tick: once they have come,
    // one tick (the program's timer kept out, the clock where it stands) ends the wait and the
    // start goes on.
    void FinishStartOnTheDecodersAnswers()
    {
        KeepTheScreensTimerOut();
        ASSERT_TRUE(ProcessEventsUntil(
            [] { return RaceWaitKind() != TRaceWaitKind::DecoderStart || TakeStartAnswers(); }, DecoderAnswerLimitMs));
        if (RaceWaitKind() == TRaceWaitKind::DecoderStart)
            RunRaceForm->RunRaceTimerTimer();
        ASSERT_NE(RaceWaitKind(), TRaceWaitKind::DecoderStart) << "the start still waits for the decoder";
    }
    // The program stops where it stands: no close, no save, nothing it held in memory kept; the
    // next process starts from the crash state, the meeting's files and a decoder link set up
    // again. Killed: by kill -9, after which the operator starts it and says yes to the resume
    // (a fatal signal restarts it by itself). OlderCrashState: the crash state is cut to what a
    // program that kept no more than the race's start and number wrote.
    void ProgramStopsAndRestarts(bool Killed, bool OlderCrashState)
    {
        {
            TScopedSeam Quick(DecoderWait, TDecoderWaitRoutine([](int) { QCoreApplication::processEvents(); }));
            StopTransponders();
            RunRaceForm->blockSignals(true);
            delete RunRaceForm.data();
            RaceRunningState = RUNNING_NOTHING;
            ShutdownTransponders(u'N');
        }
        CurrentRunRace->Clear();
        RaceStartTime = TTimeStamp();
        MainDecoderStartTime = 0;
        ResetRaceState();
        if (OlderCrashState) {
            QFile File(CrashStateFileName());
            ASSERT_TRUE(File.open(QIODevice::ReadOnly));
            const QList<QByteArray> Lines = File.readAll().split('\n');
            File.close();
            ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
            for (int i = 0; i < 5 && i < Lines.size(); ++i)
                File.write(Lines[i] + '\n');
        }
        const TCrashState State = ReadCrashState(CrashStateFileName());
        ASSERT_TRUE(State.Letters.contains(QLatin1Char('R')));
        TakeUpCrashStateRace(State);
        WasRestarted = !Killed;
        ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
    }

    void TearDown() override
    {
        WasRestarted = false;
        KeptDecoderZero = TKeptDecoderZero();
        if (Decoder) {
            // Letting go of the link needs no real second of settling.
            TScopedSeam Quick(DecoderWait, TDecoderWaitRoutine([](int) { QCoreApplication::processEvents(); }));
            StopTransponders();
            ShutdownTransponders(u'K');
            Decoder.reset();
            InterfaceTransponderInterval = FOldInterval;
            DecoderNetwork = FOldNetwork;
        }
        FLinkWait.reset();
        ActiveInputMethod = u'K';
        FStatusBar.reset();
        SoundFree();
        TRaceScreenTest::TearDown();
    }

    std::optional<TFakeNetworkDecoder> Decoder;

private:
    TDecoderNetwork FOldNetwork;
    uint16_t FOldInterval = 0;
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatusBar;
    std::optional<TScopedSeam<TDecoderWaitRoutine>> FLinkWait;
};
