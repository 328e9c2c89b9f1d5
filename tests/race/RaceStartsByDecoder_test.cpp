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
#include "model/PassingStatus.h"
#include "model/RunRaceTables.h"
#include "progression/RaceResultFile.h"
#include "race/FinishRules.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RaceWaits.h"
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
#include <utility>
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
        FinishStartOnTheDecodersAnswers();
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
    // The start still waits for the decoder; its held clock answer is given now, the program has
    // it before the clock moves on, and the next tick ends the wait.
    void AnswerAndEndTheWait()
    {
        ASSERT_EQ(RaceWaitKind(), TRaceWaitKind::DecoderStart);
        Decoder->AnswerClockRequests();
        ASSERT_TRUE(ProcessEventsUntil([] { return TakeStartAnswers(); }, DecoderAnswerLimitMs))
            << "the program never had the answer";
        Tick();
        ASSERT_FALSE(RaceWaiting());
    }
    // Car's laps from its first counted one are Expected, the last its result; it finished in
    // its place.
    static void ExpectFinishedWith(int Car, int FirstLap, const std::vector<int32_t>& Expected)
    {
        EXPECT_EQ(HeldTimes(Cars(), Car, FirstLap), Expected);
        EXPECT_EQ(Cars().FinalTime.GetValue(Car), Expected.back());
        EXPECT_EQ(Cars().Finished.GetValue(Car), QLatin1Char('O'));
        EXPECT_EQ(Cars().RacePosition.GetValue(Car), Car);
    }
    // The race runs to its close by itself; its stored result holds each car's laps as the race
    // held them and the result time FinalTimeOf(car).
    void ExpectStoredOnceClosed(const std::function<int64_t(int Car)>& FinalTimeOf)
    {
        RunUntilClosed();
        ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
        const std::unique_ptr<TResizeRunRace> Stored = StoredRace();
        ASSERT_TRUE(Stored);
        for (int Car = 1; Car <= StartsCars; ++Car) {
            EXPECT_EQ(Stored->Drivers[0]->LapsDone.GetValue(Car), Cars().LapsDone.GetValue(Car)) << Car;
            EXPECT_EQ(Stored->Drivers[0]->FinalTime.GetValue(Car), FinalTimeOf(Car)) << Car;
        }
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
        ExpectFinishedWith(Car, 1, Expected);
        EXPECT_EQ(Cars().LapsDone.GetValue(Car), 16);
        EXPECT_EQ(Cars().BestLap.GetValue(Car), 20000 + 111 * Car);
    }
    ExpectStoredOnceClosed([&](int Car) { return CrossingAt(Car, 15) - Formation; });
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

// Counts the key presses the window system hands the program, whoever takes them.
class TKeysSeen : public QObject {
public:
    TKeysSeen() { QCoreApplication::instance()->installEventFilter(this); }
    ~TKeysSeen() override { QCoreApplication::instance()->removeEventFilter(this); }
    TKeysSeen(const TKeysSeen&) = delete;
    TKeysSeen& operator=(const TKeysSeen&) = delete;
    int Pressed = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Counted where the window system hands it over, at the native window, before it goes on
        // to the focused widget.
        if (Event->type() == QEvent::KeyPress && Watched->isWindowType())
            ++Pressed;
        return false;
    }
};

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

// A decoder slow to answer the start's clock request: it answers AnswerAfterMs after the start
// asked, with its clock as it reads then. Cars cross the line from 100 ms after the Start, some
// while the start still waits for the answer.
struct TLateClockCase {
    const char* Name;
    char16_t Method;
    int64_t AnswerAfterMs;
};

class RaceStartsByALateDecoderTest : public RaceStartsByDecoderTest,
                                     public ::testing::WithParamInterface<TLateClockCase> {
protected:
    // The race of the first row started with Method and the decoder's clock request held: the
    // start waits for the decoder on the screen's tick. The race's zero is the moment the start
    // began to ready the decoder: the clock stands there until the test moves it.
    void StartWithTheClockRequestHeld(QChar Method)
    {
        RaceData->Start.SetValue(1, Method);
        RaceData->UseRandomStart.SetValue(1, false);
        RaceData->MinLap.SetValue(1, 0);
        Decoder->HoldClockRequests();
        StartOnTheScreen();
        Zero = TimeStampNow();
        const TTimeStamp At = Zero;
        Decoder->FollowClock([At] { return StartsDecoderClock + uint64_t(TimeStampDiff(At, TimeStampNow())) * 1000; });
        ASSERT_TRUE(ProcessEventsUntil([this] { return Decoder->ClockRequests() == 1; }, DecoderAnswerLimitMs));
        ASSERT_EQ(RaceWaitKind(), TRaceWaitKind::DecoderStart);
    }
    // The decoder stamps Car's crossing At since the race's zero with its clock and sends it.
    void SendsCrossing(int Car, int64_t At)
    {
        Decoder->Send(PassingFrame(StartsDecoderNumber, uint32_t(StartsFirstTransponder + Car),
                                   StartsDecoderClock + uint64_t(At) * 1000, ++Sequence));
        ++Sent;
    }
    // Ticks until every crossing sent is a line of the race's history.
    void TakeEverySent()
    {
        const bool Taken = ProcessEventsUntil([this] {
            if (CurrentRunRace->NoPush < Sent && CheckCriticalBuffer(RaceReadIndex))
                RunRaceForm->RunRaceTimerTimer();
            return CurrentRunRace->NoPush >= Sent;
        });
        ASSERT_TRUE(Taken) << CurrentRunRace->NoPush << " of " << Sent;
    }

    TTimeStamp Zero;
    int Sent = 0;
};

TEST_P(RaceStartsByALateDecoderTest, EveryCrossingIsTimedAsWithAPromptDecoder)
{
    const TLateClockCase& Case = GetParam();
    const bool Rolling = Case.Method == START_ROLLING;
    StartWithTheClockRequestHeld(QChar(Case.Method));
    ASSERT_FALSE(HasFatalFailure());
    // Car c's crossing k: the first three 100 ms, 700 ms and 1.3 s after the Start.
    auto CrossingAt = [](int Car, int Lap) { return 100 + 600 * (Car - 1) + Lap * (20000 + 111 * Car); };
    std::vector<TStartsCrossing> Crossings = CrossingsInTimeOrder(3, CrossingAt);

    // The start waits while the decoder is silent; the cars cross meanwhile.
    size_t Next = 0;
    while (SinceStart + StartsTickMs <= Case.AnswerAfterMs) {
        Tick();
        ASSERT_EQ(RaceWaitKind(), TRaceWaitKind::DecoderStart) << SinceStart;
        for (; Next < Crossings.size() && Crossings[Next].At <= SinceStart; ++Next)
            SendsCrossing(Crossings[Next].Car, Crossings[Next].At);
    }
    AnswerAndEndTheWait();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(MainDecoderStartTime.load(), int64_t(StartsDecoderClock)) << "the decoder's zero is the Start";
    EXPECT_EQ(RaceStartTime, Zero) << "the race's zero is the Start";
    SetRaceLength(0, 1);

    for (; Next < Crossings.size(); ++Next) {
        while (SinceStart + StartsTickMs <= Crossings[Next].At)
            Tick();
        SendsCrossing(Crossings[Next].Car, Crossings[Next].At);
        TakeEverySent();
        ASSERT_FALSE(HasFatalFailure());
    }
    TakeEverySent();
    ASSERT_FALSE(HasFatalFailure());

    // Every crossing is a line of the history at its time since the Start, none left out.
    ASSERT_EQ(CurrentRunRace->NoPush, int(Crossings.size()));
    for (size_t Line = 1; Line <= Crossings.size(); ++Line)
        EXPECT_EQ(CurrentRunRace->History.Time.GetValue(int(Line)), Crossings[Line - 1].At) << Line;
    // The race clock of a rolling start ran from the first crossing.
    const int64_t ClockFrom = Rolling ? CrossingAt(1, 0) : 0;
    for (int Car = 1; Car <= StartsCars; ++Car) {
        SCOPED_TRACE(Car);
        std::vector<int32_t> Expected;
        for (int Lap = 0; Lap <= 3; ++Lap)
            Expected.push_back(int32_t(CrossingAt(Car, Lap) - ClockFrom));
        ExpectFinishedWith(Car, RaceRun.LapsStart + 1, Expected);
    }
    ExpectStoredOnceClosed([&](int Car) { return CrossingAt(Car, 3) - ClockFrom; });
}

INSTANTIATE_TEST_SUITE_P(AnswerDelays, RaceStartsByALateDecoderTest,
                         ::testing::Values(TLateClockCase{"HeadsUpPrompt", START_HEADS_UP, 0},
                                           TLateClockCase{"HeadsUp300ms", START_HEADS_UP, 300},
                                           TLateClockCase{"HeadsUp1500ms", START_HEADS_UP, 1500},
                                           TLateClockCase{"RollingPrompt", START_ROLLING, 0},
                                           TLateClockCase{"Rolling300ms", START_ROLLING, 300},
                                           TLateClockCase{"Rolling1500ms", START_ROLLING, 1500}),
                         [](const ::testing::TestParamInfo<TLateClockCase>& Info) {
                             return std::string(Info.param.Name);
                         });

// A decoder that never answers: the start waits its time on the tick and the race goes on without
// passings, the operator told why; a passing sent meanwhile is not read.
TEST_F(RaceStartsByDecoderTest, ADecoderThatNeverAnswersLetsTheRaceGoOnAndSaysSo)
{
    RaceData->Start.SetValue(1, QChar(START_HEADS_UP));
    RaceData->UseRandomStart.SetValue(1, false);
    Decoder->HoldClockRequests();
    StartOnTheScreen();
    const TTimeStamp Started = TimeStampNow();
    for (int i = 0; i < 2500 / StartsTickMs - 1; ++i) {
        Tick();
        ASSERT_EQ(RaceWaitKind(), TRaceWaitKind::DecoderStart) << i;
    }
    Tick();
    EXPECT_FALSE(RaceWaiting());
    EXPECT_EQ(RaceStartTime, Started);
    EXPECT_FALSE(TransponderThreadRunning());
    const QStringList Texts = Dialogs.Texts();
    ASSERT_FALSE(Texts.isEmpty());
    EXPECT_EQ(Texts.last(), QStringLiteral("Timed out waiting to recover AMBrc3 decoder time counter"));
    EXPECT_EQ(Dialogs.Requests().last().Kind, TDialogKind::Display);
}

// A passing at or before the decoders' zero is no lap of the race: one stamped at the zero, a
// millisecond or two before it, or with a clock no race can have (0, 1 us, the largest values, a
// time 10^12 us before the zero). Every one of them is refused; a passing a millisecond after the
// zero is the race's first.
TEST_F(RaceStartsByDecoderTest, APassingAtOrBeforeTheDecodersZeroIsNoLap)
{
    RaceData->Start.SetValue(1, QChar(START_HEADS_UP));
    RaceData->UseRandomStart.SetValue(1, false);
    RaceData->MinLap.SetValue(1, 0);
    Decoder->HoldClockRequests();
    StartOnTheScreen();
    Decoder->AnswerClockRequests();
    FinishStartOnTheDecodersAnswers();
    ASSERT_EQ(MainDecoderStartTime.load(), int64_t(StartsDecoderClock));
    SetRaceLength(10, 0);
    const uint64_t Stamps[] = {StartsDecoderClock - 2000, StartsDecoderClock - 1000, StartsDecoderClock, 0, 1,
                               uint64_t(INT64_MAX), UINT64_MAX, StartsDecoderClock - 1'000'000'000'000};
    QByteArray Frames;
    uint32_t Sequence = 0;
    for (const uint64_t Stamp : Stamps)
        Frames += PassingFrame(StartsDecoderNumber, uint32_t(StartsFirstTransponder + 1), Stamp, ++Sequence);
    Frames += PassingFrame(StartsDecoderNumber, uint32_t(StartsFirstTransponder + 2), StartsDecoderClock + 1000, ++Sequence);
    Decoder->Send(Frames);
    const int Sent = int(Sequence);
    ASSERT_TRUE(ProcessEventsUntil([Sent] { return CriticalBufferWriteCount() - RaceReadIndex >= Sent; }));
    Tick();
    // Those whose time cannot be told at all are bad data; none is a car's passing.
    QStringList CarPassings;
    for (int Line = 1; Line <= CurrentRunRace->NoPush; ++Line)
        if (CurrentRunRace->History.CarNo.GetValue(Line) > 0)
            CarPassings.append(QStringLiteral("%1 at %2").arg(CurrentRunRace->History.CarNo.GetValue(Line))
                                   .arg(CurrentRunRace->History.Time.GetValue(Line)));
    EXPECT_EQ(CarPassings, QStringList{QStringLiteral("2 at 1")});
    EXPECT_EQ(Cars().LapsDone.GetValue(1), RaceRun.LapsStart);
    EXPECT_EQ(Cars().LapsDone.GetValue(2), RaceRun.LapsStart + 1);
}

// A Super Pole race: each session readies the decoder again from the session's own start. A
// decoder that answers 300 ms late still has its zero at that start, and every crossing of the
// session's car is timed from it: each car's warm-up and qualifier, to the race's close.
TEST_F(RaceStartsByDecoderTest, ASuperPoleSessionsDecoderZeroIsItsStartHoweverLateTheAnswer)
{
    RaceData->SuperPole.SetValue(1, true);
    RaceData->InEachGroupAfterSorting.SetValue(1, 5, 3);
    RaceData->MinLap.SetValue(1, 0);
    LivePreferences->SuperPoleGroupWarmup = 1;
    LivePreferences->SuperPoleIndividualWarmup = 1;
    LivePreferences->SuperPoleDuration = 2;
    LivePreferences->MaximumLastLap = 1;
    LivePreferences->SuperPoleGap = 0;
    const TTimeStamp Started = TimeStampNow();
    Decoder->FollowClock(
        [Started] { return StartsDecoderClock + uint64_t(TimeStampDiff(Started, TimeStampNow())) * 1000; });
    StartOnTheScreen();
    FinishStartOnTheDecodersAnswers();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(CurrentRunRace->SuperPole);
    ASSERT_EQ(RaceRun.SuperPoleStage, SUPER_POLE_GROUP_WARMUP);

    // The session's car crosses at these times into it: a warm-up takes each, a qualifier of two
    // laps is over with the last.
    const int64_t CrossingsAt[] = {2000, 22000, 42000};
    std::vector<std::pair<int, int>> Sessions;
    // Held from here: a session may begin on the tick that takes the last crossing of the one before.
    Decoder->HoldClockRequests();
    for (int Asked = 2; Sessions.size() < 2 * StartsCars; ++Asked) {
        SCOPED_TRACE(testing::Message() << "session " << Sessions.size() + 1);
        // The session before runs out; the next one readies the link and waits.
        for (int i = 0; i < 4000 && RaceWaitKind() != TRaceWaitKind::DecoderStart && RaceRunningState == RUNNING_RACE;
             ++i)
            Tick();
        ASSERT_EQ(RaceWaitKind(), TRaceWaitKind::DecoderStart);
        const TTimeStamp SessionStart = RaceStartTime;
        const int Car = RaceRun.SuperPoleCar;
        ASSERT_GT(Car, 0);
        Sessions.push_back({Car, RaceRun.SuperPoleStage});
        const bool Qualifier = RaceRun.SuperPoleStage == SUPER_POLE_QUALIFIER;
        ASSERT_TRUE(ProcessEventsUntil([this, Asked] { return Decoder->ClockRequests() == Asked; }, DecoderAnswerLimitMs));
        for (int i = 0; i < 300 / StartsTickMs; ++i)
            Tick();
        AnswerAndEndTheWait();
        ASSERT_FALSE(HasFatalFailure());
        Decoder->HoldClockRequests();
        EXPECT_EQ(RaceStartTime, SessionStart);
        const int64_t SessionAt = TimeStampDiff(Started, SessionStart);
        EXPECT_EQ(MainDecoderStartTime.load(), int64_t(StartsDecoderClock) + SessionAt * 1000)
            << "the decoder's zero is the session's start";

        for (const int64_t At : CrossingsAt) {
            while (TimeStampDiff(SessionStart, TimeStampNow()) + StartsTickMs <= At)
                Tick();
            const int32_t Lines = CurrentRunRace->NoPush;
            Decoder->Send(PassingFrame(StartsDecoderNumber, uint32_t(StartsFirstTransponder + Car),
                                       StartsDecoderClock + uint64_t(SessionAt + At) * 1000, ++Sequence));
            ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
            Tick();
            // A qualifier's last lap ends it: the next session clears the history.
            if (Qualifier && At == CrossingsAt[2])
                break;
            ASSERT_EQ(CurrentRunRace->NoPush, Lines + 1) << "crossing at " << At;
            EXPECT_EQ(CurrentRunRace->History.Time.GetValue(Lines + 1), At);
            EXPECT_EQ(CurrentRunRace->History.CarNo.GetValue(Lines + 1), Car);
        }
        // A qualifier's laps run on the car's own clock from its first crossing.
        if (Qualifier) {
            EXPECT_EQ(HeldTimes(Cars(), Car, 1), std::vector<int32_t>({20000, 40000}));
            EXPECT_EQ(Cars().Finished.GetValue(Car), QLatin1Char('O'));
        }
    }
    EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    // Each car had its warm-up, then its qualifier, the last car of the grid first.
    const std::vector<std::pair<int, int>> Expected = {
        {3, SUPER_POLE_INDIVIDUAL_WARMUP}, {3, SUPER_POLE_QUALIFIER}, {2, SUPER_POLE_INDIVIDUAL_WARMUP},
        {2, SUPER_POLE_QUALIFIER},         {1, SUPER_POLE_INDIVIDUAL_WARMUP}, {1, SUPER_POLE_QUALIFIER}};
    EXPECT_EQ(Sessions, Expected);
}

// As a desktop shows them: the operator's click and keys come through the window system.
class RaceStartsByDecoderUnderAWindowManagerTest : public RaceStartsByDecoderTest {};

// The operator clicks a button that opens a window while the start waits for the decoder's clock,
// and keeps that window open for 5 min 48 s; the decoder answers meanwhile. The window opens at
// once, and the race's zero stays the Start: the decoder's passings of those minutes are race
// times from it. A passing the decoder stamped before the zero is no lap of the race.
TEST_F(RaceStartsByDecoderUnderAWindowManagerTest, AWindowOpenedDuringTheDecoderWaitDoesNotMoveTheRacesZero)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_TRUE(TManagedDisplay::CanClick());
    QPointer<TOperatorsWindow> Operator(new TOperatorsWindow);
    Operator->show();
    ASSERT_TRUE(SettledFrameOf(Operator).isValid());
    const QPoint Button = Operator->OpenButton->mapToGlobal(Operator->OpenButton->rect().center());
    constexpr int64_t KeptOpenMs = 348000;
    bool WaitingWhenOpened = false;
    bool Opened = false;
    Operator->OnOpen = [&] {
        Opened = true;
        WaitingWhenOpened = RaceWaitKind() == TRaceWaitKind::DecoderStart;
        AdvanceClockForTest(KeptOpenMs);
        // The decoder answers while the window is up, and the race screen's tick goes on under it.
        Decoder->AnswerClockRequests();
        EXPECT_TRUE(ProcessEventsUntil([] { return TakeStartAnswers(); }, DecoderAnswerLimitMs));
        RunRaceForm->RunRaceTimerTimer();
    };

    RaceData->Start.SetValue(1, QChar(START_HEADS_UP));
    RaceData->UseRandomStart.SetValue(1, false);
    Decoder->HoldClockRequests();
    const TTimeStamp Started = TimeStampNow();
    Decoder->FollowClock([Started] { return StartsDecoderClock + uint64_t(TimeStampDiff(Started, TimeStampNow())) * 1000; });
    StartOnTheScreen();
    // The start calls took their time (the clock stands now): the start asked for the decoder's
    // clock here.
    const TTimeStamp Zero = TimeStampNow();
    StartCallsMs = TimeStampDiff(Started, Zero);
    ASSERT_EQ(RaceWaitKind(), TRaceWaitKind::DecoderStart);
    ASSERT_TRUE(ProcessEventsUntil([this] { return Decoder->ClockRequests() == 1; }, DecoderAnswerLimitMs));
    ClickOnThisDisplay(Button);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Opened; })) << "the click opened no window";
    EXPECT_TRUE(WaitingWhenOpened) << "the click was held back until the start was over";
    ASSERT_FALSE(RaceWaiting());
    EXPECT_EQ(RaceStartTime, Zero) << "the race's zero is the Start";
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
    EXPECT_EQ(Cars().Finished.GetValue(1), QLatin1Char(' '));
    delete Operator.data();
}

// The operator presses car 1's key on the race screen while the start waits for the decoder's
// clock: the race has not begun, the key is no lap. Once the race runs the same key is one.
TEST_F(RaceStartsByDecoderUnderAWindowManagerTest, AKeyPressedWhileTheStartWaitsForTheDecoderIsNoLap)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_TRUE(TManagedDisplay::CanClick());
    RaceData->Start.SetValue(1, QChar(START_HEADS_UP));
    RaceData->UseRandomStart.SetValue(1, false);
    Decoder->HoldClockRequests();
    StartOnTheScreen();
    ASSERT_TRUE(SettledFrameOf(RunRaceForm).isValid());
    ASSERT_TRUE(ProcessEventsUntil([] { return ActiveWindowOnThisDisplay() == ManagedIdOf(RunRaceForm); }));
    ASSERT_EQ(RaceWaitKind(), TRaceWaitKind::DecoderStart);

    // Every key the window system hands the program, counted as it comes.
    TKeysSeen Keys;
    const QChar CarKey = LivePreferences->CarKey.GetValue(1);
    PressKeysOnThisDisplay(QString(CarKey));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Keys.Pressed == 1; })) << "the key never came";
    for (int i = 0; i < 3; ++i)
        Tick();
    AnswerAndEndTheWait();
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(CurrentRunRace->NoPush, 0) << "a key before the race began";
    EXPECT_EQ(Cars().LapsDone.GetValue(1), RaceRun.LapsStart);

    ASSERT_TRUE(ProcessEventsUntil([] { return ActiveWindowOnThisDisplay() == ManagedIdOf(RunRaceForm); }));
    PressKeysOnThisDisplay(QString(CarKey));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Keys.Pressed == 2; })) << "the key never came";
    ASSERT_EQ(CurrentRunRace->NoPush, 1);
    EXPECT_EQ(CurrentRunRace->History.Status.GetValue(1), QChar(LAP_KEYED));
    EXPECT_EQ(CurrentRunRace->History.CarNo.GetValue(1), 1);
}

INSTANTIATE_TEST_SUITE_P(StartMethods, RaceStaggeredByDecoderTest,
                         ::testing::Values(TStaggeredDecoderCase{"IfmarCalled", START_IFMAR_CALLED, -1},
                                           TStaggeredDecoderCase{"IndividualGrid", START_INDIVIDUAL_GRID, 0}),
                         [](const ::testing::TestParamInfo<TStaggeredDecoderCase>& Info) {
                             return std::string(Info.param.Name);
                         });

}  // namespace
