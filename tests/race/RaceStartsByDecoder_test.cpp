// Rolling and staggered starts timed by a network decoder on loopback: the decoder's clock runs
// with the test clock, its passings are cut by the real reader thread and taken by the race tick,
// tick after tick, on the moved clock; the race times, the laps and the finish are the decoder's
// to the millisecond.
#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/PassingBuffer.h"
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "progression/RaceResultFile.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "kit/tvFormScreen.h"
#include "kit/tvModalResult.h"
#include "kit/tvSeam.h"
#include "support/ManagedDisplay.h"
#include "support/TestSupport.h"

#include "LoopbackDecoderRace.h"
#include "RunRaceFormTestAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr uint64_t StartsDecoderClock = 1'650'000'000'000'000;
constexpr int32_t StartsDecoderNumber = 1401;
constexpr int32_t StartsFirstTransponder = 7100000;
constexpr int StartsCars = 3;
constexpr int64_t StartsTickMs = 50;

struct TStartsCrossing {
    int64_t At;
    int Car;
};

// Crossings 0 to LastLap of every car, at CrossingAt(car, crossing), in time order.
std::vector<TStartsCrossing> CrossingsInTimeOrder(int LastLap, const std::function<int64_t(int, int)>& CrossingAt)
{
    std::vector<TStartsCrossing> Crossings;
    for (int Lap = 0; Lap <= LastLap; ++Lap)
        for (int Car = 1; Car <= StartsCars; ++Car)
            Crossings.push_back({CrossingAt(Car, Lap), Car});
    std::sort(Crossings.begin(), Crossings.end(),
              [](const TStartsCrossing& A, const TStartsCrossing& B) { return A.At < B.At; });
    return Crossings;
}

// Three drivers with transponders in the first race row; the decoder on 127.0.0.1 linked, its
// clock following the test clock from the moment the race starts.
class RaceStartsByDecoderTest : public TLoopbackDecoderRaceTest {
protected:
    void SetUp() override
    {
        TLoopbackDecoderRaceTest::SetUp();
        const char* const Names[] = {"Alice Brown", "Carl Dunn", "Eve Ford"};
        for (int Slot = 1; Slot <= StartsCars; ++Slot) {
            RaceEntries->Name.SetValue(1, Slot, QString::fromLatin1(Names[Slot - 1]));
            RaceEntries->AMBrc.SetValue(1, Slot, StartsFirstTransponder + Slot);
        }
        LinkLoopbackDecoder(StartsDecoderNumber, StartsDecoderClock, StartsCars);
    }

    // The race of the first row started with Method: of Laps laps, or timed by Minutes; the
    // screen's own timer kept out, the test runs every tick.
    void StartRace(QChar Method, int Laps, int Minutes)
    {
        RaceData->Start.SetValue(1, Method);
        const TTimeStamp Started = TimeStampNow();
        Decoder->FollowClock([Started] { return StartsDecoderClock + uint64_t(TimeStampDiff(Started, TimeStampNow())) * 1000; });
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_RACE), 0);
        ASSERT_TRUE(RunRaceForm);
        QTimer* const ScreenTimer = RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"));
        ASSERT_TRUE(ScreenTimer);
        ScreenTimer->blockSignals(true);
        // The start calls take their time before the race clock starts; the decoder's clock is
        // read as it does.
        StartCallsMs = TimeStampDiff(Started, RaceStartTime);
        ASSERT_EQ(MainDecoderStartTime.load(), int64_t(StartsDecoderClock) + StartCallsMs * 1000);
        SetRaceLength(Laps, Minutes);
    }
    // One tick of the race screen StartsTickMs after the last.
    void Tick()
    {
        AdvanceClockForTest(StartsTickMs);
        SinceStart += StartsTickMs;
        if (RunRaceForm)
            RunRaceForm->RunRaceTimerTimer();
        QCoreApplication::processEvents();
    }
    // Ticks until the clock reads At since the race clock started.
    void RunUntil(int64_t At)
    {
        while (SinceStart + StartsTickMs <= At)
            Tick();
    }
    // Car crosses the line At since the race clock started: the decoder stamps the passing with its clock and
    // sends it; the next tick takes it.
    void Crosses(int Car, int64_t At)
    {
        RunUntil(At);
        Decoder->Send(PassingFrame(StartsDecoderNumber, uint32_t(StartsFirstTransponder + Car),
                                   StartsDecoderClock + uint64_t(StartCallsMs + At) * 1000, ++Sequence));
        ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
        const int32_t Lines = CurrentRunRace->NoPush;
        Tick();
        ASSERT_EQ(CurrentRunRace->NoPush, Lines + 1) << "car " << Car << " at " << At;
    }
    // Ticks until the race has closed by itself.
    void RunUntilClosed()
    {
        for (int i = 0; i < 200000 / StartsTickMs && RaceRunningState != RUNNING_RACE_FINISHED; ++i)
            Tick();
    }
    static TResizeRunRaceDriver& Cars() { return *CurrentRunRace->Drivers[0]; }
    // Car's race times from its first counted lap on.
    static std::vector<int32_t> HeldTimes(const TResizeRunRaceDriver& D, int Car, int From)
    {
        std::vector<int32_t> Times;
        for (int Lap = From; Lap <= D.LapsDone.GetValue(Car); ++Lap)
            Times.push_back(D.RaceTimes.GetValue(Car, Lap));
        return Times;
    }
    static std::unique_ptr<TResizeRunRace> StoredRace()
    {
        std::unique_ptr<TResizeRunRace> Read;
        EXPECT_TRUE(LoadRaceResult(Read, QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat")), false, false));
        return Read;
    }

    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    // Race time: the clock since the race clock started.
    int64_t SinceStart = 0;
    int64_t StartCallsMs = 0;
    uint32_t Sequence = 0;
};

// A rolling start of five minutes: thirty seconds of formation lap, then car 1 crosses and
// starts the race clock, cars 2 and 3 a second and two behind it; car c laps in 20 s + 111c ms.
// The race time, the laps and the finish run from the first crossing, once.
TEST_F(RaceStartsByDecoderTest, ARollingStartRunsFromTheFirstCrossing)
{
    StartRace(QChar(START_ROLLING), 0, 5);
    ASSERT_FALSE(RaceClockStarted);
    constexpr int64_t Formation = 30000;
    auto CrossingAt = [](int Car, int Lap) { return Formation + (Car - 1) * 1000 + Lap * (20000 + 111 * Car); };

    RunUntil(Formation - 100);
    EXPECT_FALSE(RaceClockStarted);
    EXPECT_EQ(RaceRun.LapsStart, 0);
    const TRunRaceFormTestAccess Screen(RunRaceForm.data());

    // Every car's crossings in time order, the race clock checked on every tick between them.
    bool FinishingSeen = false;
    for (const TStartsCrossing& Crossing : CrossingsInTimeOrder(15, CrossingAt)) {
        while (SinceStart + StartsTickMs <= Crossing.At) {
            Tick();
            if (!RaceClockStarted)
                continue;
            ASSERT_EQ(CurrentRunRace->RaceElap, SinceStart - Formation);
            // The race is finishing from five minutes after the first crossing, not before.
            ASSERT_EQ(RaceRun.RaceFinishing, SinceStart - Formation >= 300000) << SinceStart;
            FinishingSeen = FinishingSeen || RaceRun.RaceFinishing;
            if (SinceStart - Formation == 20000) {
                EXPECT_EQ(Screen.RemainingTimeLabel()->text(), QStringLiteral("4m40s"));
            }
        }
        Crosses(Crossing.Car, Crossing.At);
        if (HasFatalFailure())
            return;
    }
    EXPECT_TRUE(FinishingSeen);
    for (int Car = 1; Car <= StartsCars; ++Car) {
        SCOPED_TRACE(Car);
        std::vector<int32_t> Expected;
        for (int Lap = 0; Lap <= 15; ++Lap)
            Expected.push_back(int32_t(CrossingAt(Car, Lap) - Formation));
        // The first crossing is lap 1 at its race time; each later one a lap of its car.
        EXPECT_EQ(HeldTimes(Cars(), Car, 1), Expected);
        EXPECT_EQ(Cars().LapsDone.GetValue(Car), 16);
        EXPECT_EQ(Cars().FinalTime.GetValue(Car), Expected.back());
        EXPECT_EQ(Cars().BestLap.GetValue(Car), 20000 + 111 * Car);
        EXPECT_EQ(Cars().Finished.GetValue(Car), QLatin1Char('O'));
        EXPECT_EQ(Cars().RacePosition.GetValue(Car), Car);
    }

    RunUntilClosed();
    ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    const std::unique_ptr<TResizeRunRace> Stored = StoredRace();
    ASSERT_TRUE(Stored);
    for (int Car = 1; Car <= StartsCars; ++Car) {
        EXPECT_EQ(Stored->Drivers[0]->LapsDone.GetValue(Car), 16) << Car;
        EXPECT_EQ(Stored->Drivers[0]->FinalTime.GetValue(Car), CrossingAt(Car, 15) - Formation) << Car;
    }
}

// The car whose crossing starts a rolling start's clock leads from that crossing: it has its
// place, it leads lap 1, and the cars behind it take the places after it.
TEST_F(RaceStartsByDecoderTest, TheCarThatStartsARollingStartsClockLeadsItsFirstLap)
{
    StartRace(QChar(START_ROLLING), 0, 5);
    constexpr int64_t Formation = 30000;
    Crosses(1, Formation);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RaceClockStarted);
    EXPECT_EQ(Cars().RacePosition.GetValue(1), 1);
    EXPECT_EQ(Cars().LapsLed.GetValue(1), 1);
    Crosses(2, Formation + 1000);
    Crosses(3, Formation + 2000);
    ASSERT_FALSE(HasFatalFailure());
    for (int Car = 1; Car <= 3; ++Car)
        EXPECT_EQ(Cars().RacePosition.GetValue(Car), Car) << Car;
    EXPECT_EQ(Cars().LapsLed.GetValue(1), 1);
    EXPECT_EQ(Cars().LapsLed.GetValue(2), 0);
    EXPECT_EQ(Cars().LapsLed.GetValue(3), 0);
}

// A staggered start released by the tick: a spread of 8 s over three cars lets one go every 2 s,
// on the first tick past each release time. Each car then crosses the line and laps in
// 20 s + 111c ms for three laps; its times run on its own clock.
struct TStaggeredDecoderCase {
    const char* Name;
    char Method;
    // The first crossing is lap 0 (it starts the car's clock) or lap 1 (timed from the release).
    int LapsStart;
};

class RaceStaggeredByDecoderTest : public RaceStartsByDecoderTest,
                                   public ::testing::WithParamInterface<TStaggeredDecoderCase> {};

TEST_P(RaceStaggeredByDecoderTest, EachCarRunsOnItsOwnClockFromItsStart)
{
    const TStaggeredDecoderCase& Case = GetParam();
    RaceData->StaggeredUseSpread.SetValue(1, true);
    RaceData->StaggeredSpread.SetValue(1, 8);
    StartRace(QChar(Case.Method), 3, 0);
    ASSERT_TRUE(RaceClockStarted);
    ASSERT_EQ(RaceRun.LapsStart, Case.LapsStart);
    ASSERT_EQ(RaceRun.StaggeredStartInterval, 2000);

    // The releases: each on the first tick whose race time is past its turn.
    std::vector<int32_t> Released;
    for (int Turn = 1; Turn <= StartsCars; ++Turn) {
        const int Car = RaceArrays->StartOrderCars.GetValue(RaceRun.StartOrderIndex);
        EXPECT_EQ(Car, Turn) << "the grid's order";
        const int Index = RaceRun.StartOrderIndex;
        while (RaceRun.StartOrderIndex == Index)
            Tick();
        EXPECT_EQ(CurrentRunRace->RaceElap, 2000 * Turn + StartsTickMs) << Turn;
        Released.push_back(Cars().StartTcar.GetValue(Car));
    }
    EXPECT_TRUE(RaceRun.StaggeredStartDone);
    const bool ReleaseStarts = Case.Method == START_INDIVIDUAL_GRID;
    for (int Turn = 1; Turn <= StartsCars; ++Turn)
        EXPECT_EQ(Released[size_t(Turn - 1)], ReleaseStarts ? 2000 * Turn + StartsTickMs : START_NOT_SET) << Turn;

    auto CrossingAt = [](int Car, int Lap) { return 8000 + 700 * Car + Lap * (20000 + 111 * Car); };
    const int LastCrossing = 3 - 1 - Case.LapsStart;
    for (const TStartsCrossing& Crossing : CrossingsInTimeOrder(LastCrossing, CrossingAt)) {
        Crosses(Crossing.Car, Crossing.At);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(CurrentRunRace->RaceElap, SinceStart);
    }
    for (int Car = 1; Car <= StartsCars; ++Car) {
        SCOPED_TRACE(Car);
        // The car's own start: its release, or its first crossing.
        const int64_t Start = ReleaseStarts ? 2000 * Car + StartsTickMs : CrossingAt(Car, 0);
        EXPECT_EQ(Cars().StartTcar.GetValue(Car), Start);
        std::vector<int32_t> Expected;
        for (int Lap = 0; Lap <= LastCrossing; ++Lap)
            Expected.push_back(int32_t(CrossingAt(Car, Lap) - Start));
        EXPECT_EQ(HeldTimes(Cars(), Car, Case.LapsStart + 1), Expected);
        EXPECT_EQ(Cars().LapsDone.GetValue(Car), 3);
        EXPECT_EQ(Cars().FinalTime.GetValue(Car), Expected.back());
        EXPECT_EQ(Cars().Finished.GetValue(Car), QLatin1Char('O'));
    }
    // Laps alike, the order is that of the times on the cars' own clocks.
    for (int A = 1; A <= StartsCars; ++A)
        for (int B = 1; B <= StartsCars; ++B)
            if (A != B) {
                EXPECT_EQ(Cars().RacePosition.GetValue(A) < Cars().RacePosition.GetValue(B),
                          Cars().FinalTime.GetValue(A) < Cars().FinalTime.GetValue(B))
                    << A << " before " << B;
            }

    RunUntilClosed();
    ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    const std::unique_ptr<TResizeRunRace> Stored = StoredRace();
    ASSERT_TRUE(Stored);
    for (int Car = 1; Car <= StartsCars; ++Car) {
        EXPECT_EQ(Stored->Drivers[0]->LapsDone.GetValue(Car), 3) << Car;
        EXPECT_EQ(Stored->Drivers[0]->FinalTime.GetValue(Car), Cars().FinalTime.GetValue(Car)) << Car;
    }
}

// The operator's own window on the screen, whose button opens a window of its own, shown
// modally: the window a command of the main window opens.
class TOperatorsWindow : public TtvFormScreen {
public:
    TOperatorsWindow()
    {
        setObjectName(QStringLiteral("OperatorsWindow"));
        // Above the race screen that the start opens over the screen.
        setWindowFlag(Qt::WindowStaysOnTopHint);
        OpenButton = new QPushButton(QStringLiteral("Open"), this);
        setCentralWidget(OpenButton);
        resize(240, 120);
        connect(OpenButton, &QPushButton::clicked, this, [this] {
            QPointer<TtvFormScreen> Opened(new TtvFormScreen);
            Opened->setObjectName(QStringLiteral("OpenedWindow"));
            Opened->resize(300, 200);
            // Whatever the operator does there, for as long as it stays open.
            QTimer::singleShot(0, Opened, [this, Opened] {
                if (OnOpen)
                    OnOpen();
                Opened->SetModalResult(mrOk);
            });
            Opened->ShowModal();
            delete Opened.data();
        });
    }
    QPushButton* OpenButton = nullptr;
    std::function<void()> OnOpen;
};

// As a desktop shows them: the operator's click comes through the window system.
class RaceStartsByDecoderUnderAWindowManagerTest : public RaceStartsByDecoderTest {};

// The operator clicks a button that opens a window while the start waits for the decoder's clock,
// and keeps that window open for 5 min 48 s. The start does not wait for it: the race has
// started by the time the window opens, its zero is the Start, and the decoder's passings of those
// minutes are race times from that zero. A passing the decoder stamped before the zero is no lap
// of the race: no history time is negative.
TEST_F(RaceStartsByDecoderUnderAWindowManagerTest, AWindowOpenedDuringTheDecoderWaitDoesNotHoldTheStart)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_TRUE(TManagedDisplay::CanClick());
    QPointer<TOperatorsWindow> Operator(new TOperatorsWindow);
    Operator->show();
    ASSERT_TRUE(SettledFrameOf(Operator).isValid());
    const QPoint Button = Operator->OpenButton->mapToGlobal(Operator->OpenButton->rect().center());
    constexpr int64_t KeptOpenMs = 348000;
    bool StartedWhenOpened = false;
    bool Opened = false;
    Operator->OnOpen = [&] {
        Opened = true;
        StartedWhenOpened = RaceTimerStopState == RACE_TIMER_RUNNING && RaceStartTime.Date != 0;
        AdvanceClockForTest(KeptOpenMs);
    };
    bool Clicked = false;
    TScopedSeam<TDecoderWaitRoutine> Wait(DecoderWait, TDecoderWaitRoutine([&](int Milliseconds) {
        // 0.3 s after the Start, while the link asks for the decoder's clock.
        if (!Clicked && RaceRunningState == RUNNING_RACE) {
            Clicked = true;
            ClickOnThisDisplay(Button);
        }
        WaitForDecoderAnswers(Milliseconds);
        EXPECT_TRUE(Decoder->CaughtUp()) << "the test's decoder did not answer";
    }));

    RaceData->Start.SetValue(1, QChar(START_HEADS_UP));
    RaceData->UseRandomStart.SetValue(1, false);
    const TTimeStamp Started = TimeStampNow();
    Decoder->FollowClock([Started] { return StartsDecoderClock + uint64_t(TimeStampDiff(Started, TimeStampNow())) * 1000; });
    RunRaceInitLoad();
    RunRaceStart(QChar(SESSION_RACE), 0);
    ASSERT_TRUE(RunRaceForm);
    ASSERT_TRUE(Clicked) << "the start waited for the decoder";
    QTimer* const ScreenTimer = RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"));
    ASSERT_TRUE(ScreenTimer);
    ScreenTimer->blockSignals(true);
    StartCallsMs = TimeStampDiff(Started, RaceStartTime);
    // The click is taken once the start is done.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Opened; })) << "the click opened no window";
    EXPECT_TRUE(StartedWhenOpened) << "the race had not started when the window opened";
    EXPECT_LT(StartCallsMs, KeptOpenMs) << "the start waited for the window";
    EXPECT_EQ(MainDecoderStartTime.load(), int64_t(StartsDecoderClock) + StartCallsMs * 1000)
        << "the decoder's zero is the race's start";
    SetRaceLength(10, 0);

    // The race runs on from where the clock stands: a passing the decoder sends now is a race time
    // of those minutes; one it stamped before the zero is left out.
    SinceStart = TimeStampDiff(RaceStartTime, TimeStampNow());
    Decoder->Send(PassingFrame(StartsDecoderNumber, uint32_t(StartsFirstTransponder + 2),
                               StartsDecoderClock + uint64_t(StartCallsMs) * 1000 - 1000000, ++Sequence));
    ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
    Tick();
    EXPECT_EQ(CurrentRunRace->NoPush, 0) << "a passing before the race's zero";
    const int64_t CrossedAt = SinceStart + 500;
    Crosses(1, CrossedAt);
    ASSERT_EQ(CurrentRunRace->NoPush, 1);
    EXPECT_EQ(CurrentRunRace->History.Time.GetValue(1), CrossedAt);
    for (int Line = 1; Line <= CurrentRunRace->NoPush; ++Line)
        EXPECT_GE(CurrentRunRace->History.Time.GetValue(Line), 0) << Line;
    EXPECT_EQ(Cars().Finished.GetValue(1), QLatin1Char(' '));
    delete Operator.data();
}

INSTANTIATE_TEST_SUITE_P(StartMethods, RaceStaggeredByDecoderTest,
                         ::testing::Values(TStaggeredDecoderCase{"IfmarCalled", START_IFMAR_CALLED, -1},
                                           TStaggeredDecoderCase{"IndividualGrid", START_INDIVIDUAL_GRID, 0}),
                         [](const ::testing::TestParamInfo<TStaggeredDecoderCase>& Info) {
                             return std::string(Info.param.Name);
                         });

}  // namespace
