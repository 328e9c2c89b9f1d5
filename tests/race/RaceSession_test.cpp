#include "race/RaceSession.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "decoder/PassingBuffer.h"
#include "model/GlobalData.h"
#include "model/MeetingStateHelpers.h"
#include "model/PassingStatus.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "platform/SpeechEngineRecording.h"
#include "platform/WindowMessages.h"
#include "progression/RaceResultFile.h"
#include "race/CloseRace.h"
#include "race/Countdown.h"
#include "race/FinishRules.h"
#include "race/RaceGridRefresh.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "support/TestSupport.h"

#include "RaceScreenTest.h"
#include "RecordingRaceView.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The race run through the race session on a recording view: no window is made. Each tick
// moves the clock on first.
class RaceSessionTest : public TRaceRunTest {
protected:
    void SetUp() override
    {
        TRaceRunTest::SetUp();
        LivePreferences->MaximumLastLap = 60;
        LivePreferences->ForceFinishInterval = 0;
        LivePreferences->SaveRaceInterval = 0;
    }
    void TearDown() override
    {
        RaceSession().ScreenGone(FView.get());
        TRaceRunTest::TearDown();
    }

    static constexpr int TickStepMs = 50;

    // Opens the session on the recording view and starts a race with Method: of Laps laps, or
    // without laps timed by Minutes.
    void Start(QChar Method, int Laps, int Minutes = 0)
    {
        RaceData->Start.SetValue(1, Method);
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_RACE), 0);
        ASSERT_EQ(RaceView(), FView.get());
        SetRaceLength(Laps, Minutes);
    }
    void Tick(int64_t Ms)
    {
        AdvanceClockForTest(Ms);
        RaceSession().Tick();
    }
    void Key(int Car)
    {
        if (RacePreferences != nullptr)
            RaceSession().KeyedLap(RacePreferences->CarKey.GetValue(Car));
    }
    TRecordingRaceView& View() const { return *FView; }
    // The note in the lower row of Car's place.
    QString LowerNote(int Car) const
    {
        return View().RaceCells().Cells(4, 2 * std::abs(Cars().RacePosition.GetValue(Car)));
    }

private:
    std::unique_ptr<TRecordingRaceView> FView = std::make_unique<TRecordingRaceView>();
    const TScopedSeam<TRaceScreenOpener> FOpener{RaceScreenOpener, [this]() -> TRaceView* { return FView.get(); }};
};

TEST_F(RaceSessionTest, ALapsRaceEndsOnTheLeadersLastLapAndTheOthersGetTheLastLapLimit)
{
    Start(RaceData->Start.GetValue(1), 10);
    Tick(1000);
    // Cars 1 to 4 lap every 20 s, car 1 first; car 5 stops after five laps; car 6 never runs.
    for (int Lap = 0; Lap <= 10; ++Lap) {
        for (int Car = 1; Car <= 5; ++Car) {
            Tick(1000);
            if (Car < 5 || Lap <= 5)
                Key(Car);
        }
        Tick(15000);
    }
    ASSERT_EQ(RaceView(), &View());
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 10);
    EXPECT_EQ(Cars().Finished.GetValue(1), QLatin1Char('O'));
    EXPECT_TRUE(RaceRun.RaceFinishing);
    const int64_t FinishedAt = RaceRun.FinishReachedAt;
    EXPECT_EQ(Cars().Finished.GetValue(6), QLatin1Char('N'));
    EXPECT_EQ(LowerNote(6), NoLapsCancelledText);
    // The others finished their tenth lap; car 5 is still out.
    for (int Car = 2; Car <= 4; ++Car)
        EXPECT_EQ(Cars().Finished.GetValue(Car), QLatin1Char('O')) << Car;
    EXPECT_EQ(Cars().Finished.GetValue(5), QLatin1Char(' '));
    EXPECT_EQ(RaceRunningState, RUNNING_RACE);

    // Sixty seconds after the finish the race is over and closes.
    while (RaceView() != nullptr && CurrentRunRace->RaceElap < FinishedAt + 59000)
        Tick(1000);
    ASSERT_EQ(RaceRunningState, RUNNING_RACE);
    Tick(2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    EXPECT_EQ(RaceCloseReason, CLOSE_RACE_OVER);
    EXPECT_EQ(RaceTimerStopState, RACE_TIMER_STOPPED);
    EXPECT_EQ(MainWindow.Count(WM_DISPLAY_RACE_RESULTS), 1);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);
    EXPECT_EQ(RacePreferences, nullptr);

    // The result file reads back with the laps and times run.
    EXPECT_EQ(ResultFiles(QStringLiteral("*.dat")), QStringList({QStringLiteral("Race Result01.dat")}));
    std::unique_ptr<TResizeRunRace> Read;
    ASSERT_TRUE(LoadRaceResult(Read, QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat")), false, false));
    const TResizeRunRaceDriver& R = *Read->Drivers[0];
    for (int Car = 1; Car <= 6; ++Car)
        EXPECT_EQ(R.LapsDone.GetValue(Car), Cars().LapsDone.GetValue(Car)) << Car;
    // The first crossing of the line counts as lap 1 here: car 5 crossed six times.
    EXPECT_EQ(R.LapsDone.GetValue(5), 6);
    EXPECT_EQ(R.LapsDone.GetValue(6), 0);
    EXPECT_EQ(R.FinalTime.GetValue(1), Cars().FinalTime.GetValue(1));
    EXPECT_EQ(R.RaceTimes.GetValue(1, 10), Cars().RaceTimes.GetValue(1, 10));
}

TEST_F(RaceSessionTest, AFullRingOfPassingsIsAllTakenOnOneTickInOrder)
{
    constexpr int32_t FirstTransponder = 5000001;
    LivePreferences->MaximumLastLap = 0;
    LivePreferences->ForceFinishInterval = 0;
    LivePreferences->SaveRaceInterval = 0;
    Start(RaceData->Start.GetValue(1), 0, 24 * 60);
    RacePreferences->RaceInputMethod = QLatin1Char('N');
    for (int Car = 1; Car <= 6; ++Car) {
        Cars().AMBrc.SetValue(Car, FirstTransponder + Car);
        Cars().CarWithDriver.SetValue(Car, QLatin1Char('T'));
    }
    RaceClockStarted = true;
    RaceReadIndex = CriticalBufferWriteCount();
    const int32_t Before = CurrentRunRace->NoPush;
    for (int i = 1; i <= CRITICAL_BUFFER_SIZE; ++i) {
        TCriticalDataType Passing;
        Passing.Data = FirstTransponder + 1 + i % 6;
        Passing.Time = 1000 + i * 100;
        Passing.Hits = 3;
        Passing.Sequence = i;
        AddToCriticalBuffer(Passing);
    }
    Tick(TickStepMs);
    // Nothing is left, and a further tick takes nothing.
    EXPECT_FALSE(CheckCriticalBuffer(RaceReadIndex));
    Tick(TickStepMs);
    ASSERT_EQ(CurrentRunRace->NoPush - Before, CRITICAL_BUFFER_SIZE);
    int InOrder = 0;
    for (int i = 1; i <= CRITICAL_BUFFER_SIZE; ++i)
        if (CurrentRunRace->History.Sequence.GetValue(Before + i) == i)
            ++InOrder;
    EXPECT_EQ(InOrder, CRITICAL_BUFFER_SIZE);
    // The screen's history keeps its last lines.
    EXPECT_EQ(View().HistoryCells().Cells(3, View().HistoryCells().RowCount() - 1), QStringLiteral("3"));
}

TEST_F(RaceSessionTest, ABurstOfPassingsWaitingInTheRingIsAllShownAfterOneTick)
{
    constexpr int32_t FirstTransponder = 5000001;
    Start(RaceData->Start.GetValue(1), 0, 10);
    RacePreferences->RaceInputMethod = QLatin1Char('N');
    for (int Car = 1; Car <= 6; ++Car) {
        Cars().AMBrc.SetValue(Car, FirstTransponder + Car);
        Cars().CarWithDriver.SetValue(Car, QLatin1Char('T'));
    }
    RaceClockStarted = true;
    // Past the decoder's early-time check: times beyond 20 s are taken as they come.
    RaceRun.TimerCheckDone = true;
    RaceReadIndex = CriticalBufferWriteCount();
    Tick(TickStepMs);
    const int32_t Before = CurrentRunRace->NoPush;
    // Three laps of the six cars a second apart, with the decoder's clock records between the
    // laps, all waiting before the tick comes.
    int Records = 0;
    for (int Lap = 1; Lap <= 3; ++Lap) {
        for (int Car = 1; Car <= 6; ++Car) {
            TCriticalDataType Passing;
            Passing.Data = FirstTransponder + Car;
            Passing.Time = Lap * 30000 + Car * 1000;
            Passing.Hits = 3;
            AddToCriticalBuffer(Passing);
            ++Records;
        }
        TCriticalDataType Clock;
        Clock.Data = CRITICAL_DATA_STATUS;
        AddToCriticalBuffer(Clock);
        ++Records;
    }
    Tick(TickStepMs);
    EXPECT_FALSE(CheckCriticalBuffer(RaceReadIndex));
    EXPECT_EQ(CurrentRunRace->NoPush - Before, Records);
    // Each lap timed by the decoder's passing time, whenever it was worked off; the grid shows
    // every car's laps and race time.
    for (int Car = 1; Car <= 6; ++Car) {
        EXPECT_EQ(Cars().LapsDone.GetValue(Car), 3) << Car;
        EXPECT_EQ(Cars().RaceTimes.GetValue(Car, 2) - Cars().RaceTimes.GetValue(Car, 1), 30000) << Car;
        EXPECT_EQ(Cars().FinalTime.GetValue(Car), 90000 + Car * 1000) << Car;
        const int Upper = 2 * Cars().RacePosition.GetValue(Car) - 1;
        EXPECT_EQ(Cars().RacePosition.GetValue(Car), Car);
        EXPECT_EQ(View().RaceCells().Cells(5, Upper), QStringLiteral("3")) << Car;
        EXPECT_EQ(View().RaceCells().Cells(6, Upper), FormatDuration(90000 + Car * 1000, QLatin1Char('S'))) << Car;
    }
}

// A one-minute race: the first crossing after the minute and the next car's crossing 20 ms
// later come either on ticks of their own or waiting in the ring together. Either way the
// minute is seen between them, so the next car finishes on that crossing.
class RaceSessionLastLapTest : public RaceSessionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RaceSessionLastLapTest, ACrossingJustAfterTheTimeIsUpFinishesTheCarWhateverTheTick)
{
    constexpr int32_t FirstTransponder = 5000001;
    Start(RaceData->Start.GetValue(1), 0, 1);
    RacePreferences->RaceInputMethod = QLatin1Char('N');
    for (int Car = 1; Car <= 2; ++Car) {
        Cars().AMBrc.SetValue(Car, FirstTransponder + Car);
        Cars().CarWithDriver.SetValue(Car, QLatin1Char('T'));
    }
    RaceClockStarted = true;
    RaceRun.TimerCheckDone = true;
    RaceReadIndex = CriticalBufferWriteCount();
    const auto Cross = [&](int Car, int32_t Time) {
        TCriticalDataType Passing;
        Passing.Data = FirstTransponder + Car;
        Passing.Time = Time;
        Passing.Hits = 3;
        AddToCriticalBuffer(Passing);
    };
    for (int Lap = 0; Lap < 3; ++Lap) {
        Cross(1, 20 + Lap * 20000);
        Tick(500);
        Cross(2, 520 + Lap * 20000);
        Tick(Lap < 2 ? 19500 : 19450);
    }
    ASSERT_FALSE(RaceRun.RaceFinishing) << CurrentRunRace->RaceElap;
    // The minute passes with the leader's next crossing.
    Cross(1, 60020);
    if (!GetParam())
        Tick(TickStepMs);
    Cross(2, 60040);
    Tick(TickStepMs);
    Tick(TickStepMs);
    ASSERT_TRUE(RaceRun.RaceFinishing) << CurrentRunRace->RaceElap;
    EXPECT_EQ(Cars().Finished.GetValue(2), QLatin1Char('O'));
    EXPECT_EQ(Cars().LapsDone.GetValue(2), 4);
}

INSTANTIATE_TEST_SUITE_P(Ticks, RaceSessionLastLapTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) { return Info.param ? "SameTick" : "OwnTicks"; });

// One start method's race: three cars crossing the line a second apart every twenty seconds,
// three laps to run.
struct TStartCase {
    const char* Name;
    char Method;
    // Cars released one by one, this many seconds apart (0: none).
    int Spread;
    // The start call the method makes.
    const char* StartCall;
    // The first car's result time (ms; -1 not checked) and how far behind it each next car
    // finishes.
    int32_t FirstFinal;
    int32_t FinalGap;
};

class RaceSessionStartTest : public RaceSessionTest, public ::testing::WithParamInterface<TStartCase> {};

TEST_P(RaceSessionStartTest, ThreeLapsThroughRealTicksWithoutAWindow)
{
    const TStartCase& Case = GetParam();
    RaceData->StaggeredUseSpread.SetValue(1, Case.Spread != 0);
    RaceData->StaggeredSpread.SetValue(1, Case.Spread);
    Start(QLatin1Char(Case.Method), 3);
    EXPECT_EQ(RaceStartMethod, QLatin1Char(Case.Method));
    EXPECT_EQ(RunRaceForm.data(), nullptr) << "no window";
    EXPECT_TRUE(View().Shown);
    EXPECT_TRUE(View().KeyboardEnabled);
    EXPECT_EQ(View().TimerRunning, true);
    EXPECT_EQ(RaceClockStarted, Case.Method != 'R') << "a rolling start waits for its first passing";

    Tick(1000);
    for (int Lap = 0; Lap <= 3; ++Lap) {
        for (int Car = 1; Car <= 3; ++Car) {
            Tick(1000);
            Key(Car);
            EXPECT_TRUE(RaceClockStarted);
        }
        Tick(17000);
    }
    // Every car has run its laps; the race waits for the others, then closes.
    for (int Car = 1; Car <= 3; ++Car) {
        SCOPED_TRACE(Car);
        EXPECT_EQ(Cars().LapsDone.GetValue(Car), 3);
        EXPECT_EQ(Cars().Finished.GetValue(Car), QLatin1Char('O'));
        EXPECT_EQ(Cars().RacePosition.GetValue(Car), Car);
        EXPECT_EQ(Cars().FinalTime.GetValue(Car) - Cars().FinalTime.GetValue(1), (Car - 1) * Case.FinalGap);
        if (Case.FirstFinal >= 0) {
            EXPECT_EQ(Cars().FinalTime.GetValue(Car), Case.FirstFinal + (Car - 1) * Case.FinalGap);
        }
        // The last lap is twenty seconds, whatever clock the car runs on.
        EXPECT_EQ(Cars().RaceTimes.GetValue(Car, 3) - Cars().RaceTimes.GetValue(Car, 2), 20000);
    }
    // The order on the screen: each car's two rows at its place, the name in the upper one.
    const TRecordingTextCells& Grid = View().RaceCells();
    EXPECT_EQ(Grid.Cells(4, 1), SixDrivers()[0]);
    EXPECT_EQ(Grid.Cells(4, 3), SixDrivers()[1]);
    EXPECT_EQ(Grid.Cells(4, 5), SixDrivers()[2]);
    for (int Row = 1; Row <= 6; ++Row)
        EXPECT_TRUE(Grid.ChangedRows.contains(Row)) << "row " << Row << " redrawn";
    EXPECT_EQ(Grid.Cells(5, 1), QStringLiteral("3"));

    for (int Turn = 0; Turn < 120 && RaceView() != nullptr; ++Turn)
        Tick(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(RaceView(), nullptr);
    EXPECT_TRUE(View().Closed);
    EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    EXPECT_EQ(RaceCloseReason, CLOSE_RACE_OVER);
    EXPECT_EQ(MainWindow.Count(WM_DISPLAY_RACE_RESULTS), 1);
    EXPECT_EQ(RacePreferences, nullptr) << "the settings copy goes with the screen";
    EXPECT_EQ(RaceArrays, nullptr);

    // Every passing has its history line; the last lap of each car shows its finish.
    const TRecordingTextCells& History = View().HistoryCells();
    ASSERT_GE(History.RowCount(), 4);
    for (int Row = History.RowCount() - 3; Row < History.RowCount(); ++Row)
        EXPECT_EQ(History.Cells(4, Row), GetLapStatusText(QChar(LAP_FINISHED))) << Row;

    SoundWaitUntilDone();
    const QStringList Calls = Spoken();
    auto Called = [&Calls](const QString& Text) {
        return std::any_of(Calls.begin(), Calls.end(), [&Text](const QString& Call) { return Call.contains(Text); });
    };
    EXPECT_TRUE(Called(QString::fromLatin1(Case.StartCall))) << Calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Called(QStringLiteral("All drivers finished, thank you marshals")));
}

INSTANTIATE_TEST_SUITE_P(StartMethods, RaceSessionStartTest,
                         ::testing::Values(TStartCase{"HeadsUp", 'G', 0, "Drivers, watch your cars", 42000, 1000},
                                           TStartCase{"Rolling", 'R', 0, "Drivers, ready for a roll start", -1, 1000},
                                           TStartCase{"Staggered", 'I', 1, "Drivers, go when you are called", 41000, 0},
                                           TStartCase{"IfmarCalled", 'S', 0, "Drivers, go when you are called", 60000, 0},
                                           TStartCase{"IfmarUncalled", 'U', 0, "Drivers, start when ready after siren", 60000, 0},
                                           TStartCase{"FastestLaps", 'Q', 0, "Drivers, qualifying session has commenced", 60000, 0}),
                         [](const ::testing::TestParamInfo<TStartCase>& Info) { return std::string(Info.param.Name); });

// Super Pole: the general warmup, then from the last car each car's warmup and qualifier; the
// session's screen shows each stage's name above the grid.
TEST_F(RaceSessionTest, SuperPoleRunsItsStagesOnTheRecordingView)
{
    SetUpSuperPole();
    RunRaceInitLoad();
    RunRaceStart(QChar(SESSION_RACE), 0);
    ASSERT_EQ(RaceView(), &View());
    ASSERT_TRUE(CurrentRunRace->SuperPole);
    MinimumLapTime = 0;

    QList<QPair<int, int>> Sessions;
    QStringList Labels;
    for (int Turn = 0; Turn < 2000 && RaceRunningState == RUNNING_RACE; ++Turn) {
        const QPair<int, int> Now(RaceRun.SuperPoleStage, RaceRun.SuperPoleCar);
        if (Sessions.isEmpty() || Sessions.last() != Now) {
            Sessions.append(Now);
            Labels.append(View().RaceDetailsText());
        }
        if (RaceRun.SuperPoleStage == SUPER_POLE_QUALIFIER)
            Key(RaceRun.SuperPoleCar);
        Tick(5000);
    }
    QCoreApplication::processEvents();
    const QList<QPair<int, int>> Expected = {{1, 0}, {2, 3}, {3, 3}, {2, 2}, {3, 2}, {2, 1}, {3, 1}};
    EXPECT_EQ(Sessions, Expected);
    ASSERT_GE(Labels.size(), 3);
    EXPECT_EQ(Labels[1], QStringLiteral("Buggy Warmup Eve Ford"));
    EXPECT_EQ(Labels[2], QStringLiteral("Buggy Qual Eve Ford"));
    EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    EXPECT_EQ(RaceCloseReason, CLOSE_RACE_OVER);
    EXPECT_TRUE(View().Closed);
    EXPECT_EQ(RunRaceForm.data(), nullptr) << "no window";
}

// What the lap rules decide for a passing, before anything is shown: taken or not, its status
// (why a lap is refused), its lap time and what the screen redraws.
TEST_F(RaceSessionTest, ThePassingsOutcomeSaysWhatTheRulesDecided)
{
    Start(QLatin1Char('G'), 3);
    MinimumLapTime = 10000;
    Tick(2000);
    struct TCase {
        const char* Name;
        int Car;
        int64_t AfterMs;  // the clock moved on before the passing
        bool Taken;
        char16_t Status;
        int32_t LapTime;
        bool Shown;
        TLapCall Call;
    };
    RacePreferences->CallLapDiscarded = true;
    const TCase Cases[] = {
        {"no car", -1, 0, false, LAP_VALID, 0, false, TLapCall::None},
        {"first crossing counts", 1, 1000, true, LAP_VALID, 3000, true, TLapCall::RaceFirstLap},
        {"under the minimum lap", 1, 5000, true, LAP_MIN_LAP, 5000, false, TLapCall::Discarded},
        {"a lap from the last counted one", 1, 20000, true, LAP_VALID, 25000, true, TLapCall::RaceLap},
        {"beyond the cars on the grid", 7, 0, true, LAP_BAD_DATA, 0, false, TLapCall::None},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        AdvanceClockForTest(Case.AfterMs);
        CurrentRunRace->RaceElap = RaceElapsedNow();
        const TLapOutcome Lap = RaceSession().Passing(Case.Car, 0, 0, 0, QChar(LAP_VALID), 0, 0, 0, 0);
        EXPECT_EQ(Lap.Taken, Case.Taken);
        EXPECT_EQ(Lap.Car, Case.Car);
        if (!Case.Taken)
            continue;
        EXPECT_EQ(Lap.Status, QChar(Case.Status));
        EXPECT_EQ(Lap.LapTime, Case.LapTime);
        EXPECT_EQ(Lap.Shown, Case.Shown);
        EXPECT_EQ(Lap.Call, Case.Call);
        EXPECT_EQ(Lap.Passing.Status, Lap.Status);
        // The history shows it as the last line.
        const TRecordingTextCells& History = View().HistoryCells();
        EXPECT_EQ(History.Cells(4, History.RowCount() - 1), GetLapStatusText(QChar(Case.Status)));
    }
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 2);
    EXPECT_EQ(View().RaceCells().Cells(5, 1), QStringLiteral("2"));
}

// The screen's close is the session's to allow: refused while the race runs, and once allowed
// the session is finished and saved and forgets its screen and settings copy.
TEST_F(RaceSessionTest, TheScreenClosesOnlyWhenTheRaceAllowsIt)
{
    Start(QLatin1Char('G'), 3);
    View().CloseScreen();
    EXPECT_FALSE(View().Closed);
    EXPECT_EQ(RaceView(), &View());
    EXPECT_NE(RacePreferences, nullptr);
    EXPECT_EQ(RaceRunningState, RUNNING_RACE);

    CheckCloseRace(CLOSE_CANCELLED);
    QCoreApplication::processEvents();
    EXPECT_TRUE(View().Closed);
    EXPECT_FALSE(View().Shown);
    EXPECT_EQ(RaceView(), nullptr);
    EXPECT_EQ(RacePreferences, nullptr);
    EXPECT_EQ(RaceArrays, nullptr);
    EXPECT_EQ(RaceCloseReason, CLOSE_CANCELLED);
}

// Without a test's opener the program opens the race window, which is the session's view until
// it goes; the settings copy goes with it.
using RaceSessionWindowTest = TRaceRunTest;

TEST_F(RaceSessionWindowTest, TheProgramsRaceScreenIsTheWindow)
{
    RunRaceInitLoad();
    RunRaceStart(QChar(SESSION_RACE), 0);
    ASSERT_TRUE(RunRaceForm);
    EXPECT_EQ(RaceView(), static_cast<TRaceView*>(RunRaceForm.data()));
    EXPECT_EQ(&RaceView()->RaceCells(), &RunRaceForm->RaceCells());
    EXPECT_EQ(RaceView()->RaceCells().Cells(4, 1), RunRaceForm->RaceGrid()->Cells(4, 1));
    EXPECT_NE(RacePreferences, nullptr);
    delete RunRaceForm.data();
    EXPECT_EQ(RaceView(), nullptr);
    EXPECT_EQ(RacePreferences, nullptr);
    EXPECT_EQ(RaceArrays, nullptr);
}

} // namespace
