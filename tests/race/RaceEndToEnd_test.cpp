// A whole race timed by a network decoder on loopback: found and linked by the real decoder
// link, its passings cut by the real reader thread, taken by the race tick on a moved clock,
// and stored at the finish.
#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/PassingBuffer.h"
#include "decoder/TransponderThread.h"
#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "platform/SpeechEngineRecording.h"
#include "progression/RaceResultFile.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "support/TestSupport.h"

#include "LoopbackDecoderRace.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr uint64_t DecoderClock = 1'700'000'000'000'000;
constexpr int32_t DecoderNumber = 1001;
constexpr int32_t FirstTransponder = 7000000;
constexpr int RaceCars = 20;
constexpr int TickStepMs = 50;

// Twenty drivers with transponders in the first race row; a network decoder on 127.0.0.1 found
// and linked before each case; the clock stands still and each tick moves it on.
class RaceEndToEndTest : public TLoopbackDecoderRaceTest {
protected:
    void SetUp() override
    {
        TLoopbackDecoderRaceTest::SetUp();
        for (int Slot = 1; Slot <= RaceCars; ++Slot) {
            RaceEntries->Name.SetValue(1, Slot, QStringLiteral("Driver %1").arg(Slot));
            RaceEntries->AMBrc.SetValue(1, Slot, FirstTransponder + Slot);
        }
        LinkLoopbackDecoder(DecoderNumber, DecoderClock, RaceCars);
    }

    // Moves the clock on and runs one tick, then lets the window's events run as the event loop
    // would between two ticks; false when those events did not run.
    bool Tick(int64_t Ms = TickStepMs)
    {
        AdvanceClockForTest(Ms);
        if (RunRaceForm)
            RunRaceForm->RunRaceTimerTimer();
        bool Ran = false;
        QTimer::singleShot(0, [&Ran] { Ran = true; });
        QCoreApplication::processEvents();
        return Ran;
    }
    // The decoder stamps Passing with its own clock and sends it; its record is in the ring
    // when this returns.
    void DecoderSends(const TLoopbackPassing& Passing)
    {
        Decoder->Send(Frame(Passing));
        ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
    }
    static QByteArray Frame(const TLoopbackPassing& Passing)
    {
        return PassingFrame(DecoderNumber, uint32_t(FirstTransponder + Passing.Car),
                            DecoderClock + uint64_t(Passing.TimeMs) * 1000, Passing.Sequence);
    }
    static TResizeRunRaceDriver& Cars() { return *CurrentRunRace->Drivers[0]; }
    // The race's passings from the first line on, as sequence and car.
    static std::vector<std::pair<int32_t, int32_t>> HistoryFrom(int First)
    {
        std::vector<std::pair<int32_t, int32_t>> Lines;
        const TResizeRunRaceHistory& H = CurrentRunRace->History;
        for (int i = First; i <= CurrentRunRace->NoPush; ++i)
            Lines.emplace_back(H.Sequence.GetValue(i), H.CarNo.GetValue(i));
        return Lines;
    }

    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
};

TEST_F(RaceEndToEndTest, TwentyCarsTimedThroughTheReaderThreadThenAFullRingAtOnce)
{
    RunRaceInitLoad();
    RunRaceStart(QChar(SESSION_RACE), 0);
    ASSERT_TRUE(RunRaceForm);
    // The test runs every tick itself on the moved clock: the screen's own timer, firing in real
    // time while the test waits for the reader, would take records out of turn.
    QTimer* const ScreenTimer = RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"));
    ASSERT_TRUE(ScreenTimer);
    ScreenTimer->blockSignals(true);
    FinishStartOnTheDecodersAnswers();
    ASSERT_TRUE(TransponderThreadRunning());
    MinimumLapTime = 0;
    CurrentRunRace->DurnMth = 1;
    CurrentRaceTime = 60 * 60000;
    const int FirstLine = CurrentRunRace->NoPush + 1;

    // The decoder says it is alive, then every car crosses the line at the start and laps five
    // times, the cars a tenth of a second apart.
    Decoder->Send(StatusFrame(DecoderNumber));
    ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
    ASSERT_TRUE(Tick());
    std::vector<TLoopbackPassing> Race;
    uint32_t Sequence = 0;
    for (int Lap = 0; Lap <= 5; ++Lap)
        for (int Car = 1; Car <= RaceCars; ++Car)
            Race.push_back({500 + Lap * (20000 + 10 * Car) + 100 * Car, Car, ++Sequence});
    std::sort(Race.begin(), Race.end(),
              [](const TLoopbackPassing& A, const TLoopbackPassing& B) { return A.TimeMs < B.TimeMs; });
    for (const TLoopbackPassing& Passing : Race) {
        while (CurrentRunRace->RaceElap < Passing.TimeMs)
            ASSERT_TRUE(Tick());
        DecoderSends(Passing);
        const int32_t Lines = CurrentRunRace->NoPush;
        ASSERT_TRUE(Tick());
        ASSERT_EQ(CurrentRunRace->NoPush, Lines + 1) << Passing.Sequence;
    }
    EXPECT_TRUE(TimingReceived);
    for (int Car = 1; Car <= RaceCars; ++Car)
        EXPECT_EQ(Cars().LapsDone.GetValue(Car), 6) << Car;
    std::map<int, int> LapsBefore;
    for (int Car = 1; Car <= RaceCars; ++Car)
        LapsBefore[Car] = Cars().LapsDone.GetValue(Car);

    // After a reconnect the decoder sends a full ring at once; it all reaches the ring before
    // the tick takes any of it.
    std::vector<TLoopbackPassing> Burst;
    const int64_t BurstFrom = CurrentRunRace->RaceElap + 1000;
    QByteArray Bytes;
    for (int i = 0; i < CRITICAL_BUFFER_SIZE; ++i) {
        Burst.push_back({BurstFrom + int64_t(i) * 100, 1 + i % RaceCars, ++Sequence});
        Bytes += Frame(Burst.back());
    }
    const int BurstLine = CurrentRunRace->NoPush + 1;
    Decoder->Send(Bytes);
    ASSERT_TRUE(ProcessEventsUntil(
        [] { return CriticalBufferWriteCount() - RaceReadIndex == CRITICAL_BUFFER_SIZE; }, 300000))
        << CriticalBufferWriteCount() - RaceReadIndex;

    // The next tick takes every record waiting; the one after finds none.
    {
        const int32_t Lines = CurrentRunRace->NoPush;
        ASSERT_TRUE(Tick());
        ASSERT_EQ(CurrentRunRace->NoPush, Lines + CRITICAL_BUFFER_SIZE);
    }
    EXPECT_FALSE(CheckCriticalBuffer(RaceReadIndex));
    const int32_t Lines = CurrentRunRace->NoPush;
    Tick();
    EXPECT_EQ(CurrentRunRace->NoPush, Lines);

    // Every passing of the burst is a line of its car, in the order sent, none twice, none lost;
    // each is a lap of its car.
    std::vector<std::pair<int32_t, int32_t>> Expected;
    for (const TLoopbackPassing& Passing : Burst)
        Expected.emplace_back(int32_t(Passing.Sequence), Passing.Car);
    EXPECT_EQ(HistoryFrom(BurstLine), Expected);
    for (int Car = 1; Car <= RaceCars; ++Car)
        EXPECT_EQ(Cars().LapsDone.GetValue(Car), LapsBefore[Car] + CRITICAL_BUFFER_SIZE / RaceCars) << Car;
    // The race's own passings came before it, in time order.
    std::vector<std::pair<int32_t, int32_t>> RaceLines;
    for (const auto& Line : HistoryFrom(FirstLine))
        if (Line.second > 0 && Line.first <= int32_t(Race.size()))
            RaceLines.push_back(Line);
    std::vector<std::pair<int32_t, int32_t>> RaceExpected;
    for (const TLoopbackPassing& Passing : Race)
        RaceExpected.emplace_back(int32_t(Passing.Sequence), Passing.Car);
    EXPECT_EQ(RaceLines, RaceExpected);

    // The finish stores the race as run.
    ScreenTimer->blockSignals(false);
    RunRaceForm->Forcefinish1Click();
    QCoreApplication::processEvents();
    ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    EXPECT_FALSE(TransponderThreadRunning());
    std::unique_ptr<TResizeRunRace> Read;
    ASSERT_TRUE(LoadRaceResult(Read, QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat")), false, false));
    for (int Car = 1; Car <= RaceCars; ++Car)
        EXPECT_EQ(Read->Drivers[0]->LapsDone.GetValue(Car), LapsBefore[Car] + CRITICAL_BUFFER_SIZE / RaceCars) << Car;
}

}  // namespace
