#include "race/RaceSession.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvCommaText.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "decoder/DecoderState.h"
#include "decoder/PassingBuffer.h"
#include "decoder/SerialProtocols.h"
#include "race/RaceTick.h"
#include "decoder/DecoderLink.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/InstallationFolders.h"
#include "model/PassingStatus.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "platform/SpeechEngineRecording.h"
#include "platform/WindowMessages.h"
#include "progression/NextRaceDisplay.h"
#include "progression/RaceResultFile.h"
#include "race/CloseRace.h"
#include "race/CurrentResultsForm.h"
#include "race/CurrentStandings.h"
#include "meeting/MeetingResultsServices.h"
#include "results/ResultsServices.h"
#include "race/Countdown.h"
#include "race/FinishRules.h"
#include "race/RaceCommands.h"
#include "race/RaceGridRefresh.h"
#include "race/RaceMonitorFeed.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "results/ResultsWindowOpener.h"
#include "resultswindow/ResultsWindowForm.h"
#include "support/TestSupport.h"

#include "RaceScreenTest.h"
#include "RecordingRaceView.h"
#include "RunRaceFormTestAccess.h"
#include "../kit/MeasuredContrast.h"

#include <QCoreApplication>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTextEdit>
#include <QToolBar>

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
        LeaveTheRaceToTheTest();
        // As the dialogs of the race screen's tests: every question answered yes.
        View().DefaultYesNo = true;
    }
    void TearDown() override
    {
        // The race asked its questions of the view alone: no dialog opened.
        EXPECT_EQ(Dialogs.Texts(), QStringList());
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
    // A passing of Transponder at Time from the decoder numbered Decoder, next in Sequence.
    static void DecoderPassing(int32_t Transponder, int32_t Time, int32_t Decoder, int32_t& Sequence)
    {
        TCriticalDataType Passing;
        Passing.Data = Transponder;
        Passing.Time = Time;
        Passing.Hits = 3;
        Passing.Sequence = ++Sequence;
        Passing.DecoderID = Decoder;
        AddToCriticalBuffer(Passing);
    }
    // The note in the lower row of Car's place.
    QString LowerNote(int Car) const
    {
        return View().RaceCells().Cells(4, 2 * std::abs(Cars().RacePosition.GetValue(Car)));
    }

private:
    std::unique_ptr<TRecordingRaceView> FView = std::make_unique<TRecordingRaceView>();
    const TScopedSeam<TRaceScreenOpener> FOpener{RaceScreenOpener, [this]() -> TRaceView* { return FView.get(); }};
    const TScopedSeam<TRaceQuestions*> FQuestions{RaceQuestions, FView.get()};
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

    // The results of the race just run head as those of the stored race.
    const TRaceHeadingItems Run = RaceHeadingItems(*CurrentRunRace);
    const TRaceHeadingItems Stored = RaceHeadingItems(*Read);
    EXPECT_EQ(Run.RaceText, Stored.RaceText);
    EXPECT_FALSE(Run.RaceText.endsWith(QStringLiteral(" of 0"))) << Run.RaceText.toStdString();
    EXPECT_EQ(Run.MinLap, Stored.MinLap);
    EXPECT_EQ(Run.FirstLapMinimum, Stored.FirstLapMinimum);
    EXPECT_EQ(Run.Lap1Note, Stored.Lap1Note);
    EXPECT_EQ(Run.RoundText, Stored.RoundText);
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
    // Passings of up to a thousand seconds: the race is past its decoder time check, which takes
    // later times for none of the race's.
    RaceRun.TimerCheckDone = true;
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

// A rolling start of five minutes: thirty seconds of formation lap, then the first crossing
// starts the race clock; car 1 laps every twenty seconds, car 2 crosses a second behind it. The
// race time, the laps and the finish run from the first crossing, keyed or from a decoder.
class RaceSessionRollingTest : public RaceSessionTest, public ::testing::WithParamInterface<bool> {
protected:
    // Car crossing the line now, by key or as a decoder passing at its race-start-relative time.
    void Cross(int Car, int64_t SinceStart)
    {
        if (!GetParam()) {
            Key(Car);
            return;
        }
        TCriticalDataType Passing;
        Passing.Data = 6100000 + Car;
        Passing.Time = int32_t(SinceStart);
        Passing.Hits = 3;
        Passing.Sequence = ++FSequence;
        AddToCriticalBuffer(Passing);
    }

private:
    int FSequence = 0;
};

TEST_P(RaceSessionRollingTest, TheRaceRunsFromTheFirstCrossingOnce)
{
    Start(QLatin1Char('R'), 0, 5);
    ASSERT_FALSE(RaceClockStarted);
    if (GetParam()) {
        RacePreferences->RaceInputMethod = QLatin1Char('N');
        for (int Car = 1; Car <= 6; ++Car)
            Cars().AMBrc.SetValue(Car, 6100000 + Car);
        RaceReadIndex = CriticalBufferWriteCount();
    }
    int64_t SinceStart = 0;
    auto Run = [&](int64_t Ms) {
        for (int64_t Done = 0; Done < Ms; Done += 500) {
            Tick(500);
            SinceStart += 500;
        }
    };
    Run(30000);
    EXPECT_FALSE(RaceClockStarted);
    Cross(1, SinceStart);
    Run(1000);
    Cross(2, SinceStart);
    Run(1000);
    ASSERT_TRUE(RaceClockStarted);
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 1);
    EXPECT_EQ(Cars().RaceTimes.GetValue(1, 1), 0);
    EXPECT_EQ(Cars().RaceTimes.GetValue(2, 1), 1000);
    EXPECT_NEAR(double(CurrentRunRace->RaceElap), 2000, 600);

    Run(18000);
    EXPECT_NEAR(double(CurrentRunRace->RaceElap), 20000, 600);
    EXPECT_EQ(View().RemainingText, QStringLiteral("4m40s"));
    Cross(1, SinceStart);
    Run(500);
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 2);
    EXPECT_NEAR(double(Cars().RaceTimes.GetValue(1, 2)), 20000, 600);
    EXPECT_NEAR(double(Cars().BestLap.GetValue(1)), 20000, 600);

    // Five minutes after the first crossing the race is finishing, not before.
    Run(300000 - 20500 - 2000);
    EXPECT_FALSE(RaceRun.RaceFinishing);
    Run(3000);
    EXPECT_TRUE(RaceRun.RaceFinishing);
}

INSTANTIATE_TEST_SUITE_P(KeyedOrDecoder, RaceSessionRollingTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return std::string(Info.param ? "Decoder" : "Keyed");
                         });

// An IFMAR called start released five seconds apart: panel 0 names the next car while its own
// panel counts down to the release; in a heat round the settings keep the position calls and
// the lapping calls quiet.
struct TStaggeredCallCase {
    const char* Name;
    bool HeatRound;
    bool NeverCallPositions;
    bool NeverCallLapping;
    bool PositionsCalled;
    bool LappingCalled;
};

class RaceSessionStaggeredTest : public RaceSessionTest, public ::testing::WithParamInterface<TStaggeredCallCase> {};

TEST_P(RaceSessionStaggeredTest, TheCountdownHasItsOwnPanelAndTheCallsFollowTheSetting)
{
    const TStaggeredCallCase& Case = GetParam();
    RaceData->StaggeredUseSpread.SetValue(1, true);
    RaceData->StaggeredSpread.SetValue(1, 5);
    Start(QLatin1Char('S'), 4);
    CurrentRunRace->RndNo = Case.HeatRound ? 1 : NumberOfHeatRounds + 1;
    RacePreferences->CallRacePositionsEachLap = true;
    RacePreferences->CallRacePositionsNo = 6;
    RacePreferences->NeverCallPosnsUnderStagd = Case.NeverCallPositions;
    RacePreferences->NeverCallLappingUnderStagd = Case.NeverCallLapping;
    RacePreferences->LappingGap = 2;
    RacePreferences->SoundCallLapping = QLatin1Char('N');

    // Before the first release: the next car's name stays, the countdown is beside it.
    Tick(1000);
    Tick(500);
    const QString NextCar = View().StatusPanels[0];
    EXPECT_TRUE(NextCar.startsWith(QStringLiteral("Next car: "))) << NextCar.toStdString();
    bool CountedDown = false;
    for (int i = 0; i < 30; ++i) {
        Tick(500);
        if (!View().StatusPanels[1].isEmpty() && View().StatusPanels[0].startsWith(QStringLiteral("Next car: ")))
            CountedDown = true;
        EXPECT_FALSE(View().StatusPanels[0].endsWith(QLatin1Char('s')) && !View().StatusPanels[0].contains(QLatin1Char('(')))
            << View().StatusPanels[0].toStdString();
    }
    EXPECT_TRUE(CountedDown);

    // Cars 2 and 3 cross, car 4 every other lap only, then car 1 a second behind car 4: every
    // other lap car 1 closes on car 4, a lap down.
    for (int Lap = 0; Lap <= 4; ++Lap) {
        for (int Car : {2, 3, 4, 1}) {
            Tick(1000);
            if (Car != 4 || Lap % 2 == 0)
                Key(Car);
        }
        Tick(16000);
    }
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 4);
    SoundWaitUntilDone();
    int PositionCalls = 0;
    int LappingCalls = 0;
    for (const QString& Text : Spoken()) {
        for (const char* Place : {"First", "Second", "Third"})
            if (Text.contains(QLatin1Char('>') + QLatin1String(Place) + QLatin1Char('<')))
                ++PositionCalls;
        if (Text.contains(QStringLiteral(", lapping ")))
            ++LappingCalls;
    }
    EXPECT_EQ(PositionCalls > 0, Case.PositionsCalled) << Spoken().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(LappingCalls > 0, Case.LappingCalled) << Spoken().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Calls, RaceSessionStaggeredTest,
                         ::testing::Values(TStaggeredCallCase{"HeatQuiet", true, true, true, false, false},
                                           TStaggeredCallCase{"HeatLappingQuiet", true, false, true, true, false},
                                           TStaggeredCallCase{"HeatCalled", true, false, false, true, true},
                                           TStaggeredCallCase{"FinalCalled", false, true, true, true, true}),
                         [](const ::testing::TestParamInfo<TStaggeredCallCase>& Info) {
                             return std::string(Info.param.Name);
                         });

// A burst of decoder passings is taken a tick each, seconds after they happened: the feed
// carries each passing's own race time, and a car without a lap or a best lap is sent with no
// time.
TEST_F(RaceSessionTest, TheFeedCarriesEachPassingsRaceTime)
{
    Start(QLatin1Char('G'), 10);
    RacePreferences->RaceInputMethod = QLatin1Char('N');
    RacePreferences->RaceMonitor = true;
    for (int Car = 1; Car <= 6; ++Car)
        Cars().AMBrc.SetValue(Car, 6200000 + Car);
    ASSERT_TRUE(RaceMonitorSetup(0));
    TRaceMonitorReader Feed;
    Feed.Take();
    RaceReadIndex = CriticalBufferWriteCount();
    // Passings at 2.001 s and 2.500 s, taken in from 9.5 s on, one a tick.
    Tick(9500);
    const int32_t Times[] = {2001, 2500};
    QStringList Taken[2];
    for (int i = 0; i < 2; ++i) {
        TCriticalDataType Passing;
        Passing.Data = 6200000 + 1 + i;
        Passing.Time = Times[i];
        Passing.Hits = 3;
        Passing.Sequence = 1 + i;
        AddToCriticalBuffer(Passing);
        Tick(TickStepMs);
        Taken[i] = Feed.Take();
    }
    const QStringList& First = Taken[0];
    const QStringList& Second = Taken[1];
    RaceMonitorShutdown();

    auto Of = [](const QStringList& Records, const QString& Tag) {
        QStringList Found;
        for (const QString& Record : Records)
            if (Record.startsWith(Tag))
                Found << Record.trimmed();
        return Found;
    };
    const QString Flag1 = RacePreferences->CarFlag.GetValue(1).left(8);
    const QString Flag2 = RacePreferences->CarFlag.GetValue(2).left(8);
    ASSERT_EQ(Of(First, QStringLiteral("$J")).size(), 1) << First.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Of(First, QStringLiteral("$J"))[0].endsWith(QStringLiteral(",\"00:00:02.001\"")))
        << First.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Of(First, QStringLiteral("$G")).contains(RaceMonitorRaceInfoRecord(1, Flag1, 1, 2001).trimmed()))
        << First.join(QLatin1Char('|')).toStdString();
    // Car 2 has not crossed yet: no time, never a made-up one.
    const QStringList Racing = Of(First, QStringLiteral("$G"));
    const QStringList Best = Of(First, QStringLiteral("$H"));
    for (const QStringList& Records : {Racing, Best})
        for (const QString& Record : Records) {
            if (!Record.contains(QLatin1Char('"') + Flag1 + QLatin1Char('"'))) {
                EXPECT_TRUE(Record.endsWith(QStringLiteral(",\"\""))) << Record.toStdString();
            }
            EXPECT_FALSE(Record.contains(QStringLiteral("00:16:39"))) << Record.toStdString();
        }
    ASSERT_EQ(Of(Second, QStringLiteral("$J")).size(), 1) << Second.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Of(Second, QStringLiteral("$J"))[0].endsWith(QStringLiteral(",\"00:00:02.500\"")));
    EXPECT_TRUE(Of(Second, QStringLiteral("$G")).contains(RaceMonitorRaceInfoRecord(2, Flag2, 1, 2500).trimmed()))
        << Second.join(QLatin1Char('|')).toStdString();
}

// Car 1 laps every ten seconds, car 2 every twenty: car 2 is lapped, and once car 1 has crossed
// again its gaps never read as a time below nothing.
TEST_F(RaceSessionTest, ALappedCarsGapsAreNeverNegative)
{
    Start(QLatin1Char('G'), 0, 10);
    Tick(1000);
    int Shown = 0;
    for (int Second = 1; Second <= 90; ++Second) {
        if (Second % 10 == 1)
            Key(1);
        if (Second % 20 == 5)
            Key(2);
        Tick(1000);
        const TRecordingTextCells& Grid = View().RaceCells();
        for (int Row = 1; Row < Grid.RowCount(); ++Row) {
            const QString Gap = Grid.Cells(8, Row);
            EXPECT_FALSE(Gap.contains(QLatin1Char('-'))) << Second << " row " << Row << ": " << Gap.toStdString();
            if (Gap.contains(QLatin1Char('/')))
                ++Shown;
        }
    }
    EXPECT_GT(Cars().LapsDone.GetValue(1), Cars().LapsDone.GetValue(2) + 1);
    EXPECT_GT(Shown, 0) << "the lapped car's gaps show its laps";
    for (int Position = 1; Position <= 6; ++Position)
        EXPECT_FALSE(RaceArrays->GapTexts.GetValue(Position).contains(QLatin1Char('-'))) << Position;
}

// Sector timing with an interim copy each minute: car 1 laps every twenty seconds with a sector
// read ten seconds into each lap, and the sector read just after the first interim copy is
// missed. The stored result keeps every later sector time.
TEST_F(RaceSessionTest, AMissedSectorReadAfterAnInterimCopyKeepsTheLaterSectorTimes)
{
    constexpr int32_t Transponder = 6300001;
    constexpr int32_t SectorDecoder = 7;
    LivePreferences->SectorTiming = true;
    LivePreferences->SaveRaceInterval = 1;
    const int32_t OldSector = SectorDecoderID;
    SectorDecoderID = SectorDecoder;
    Start(QLatin1Char('G'), 0, 3);
    RacePreferences->RaceInputMethod = QLatin1Char('N');
    Cars().AMBrc.SetValue(1, Transponder);
    RaceReadIndex = CriticalBufferWriteCount();
    int32_t Sequence = 0;
    auto Pass = [&](int32_t Time, int32_t Decoder) { DecoderPassing(Transponder, Time, Decoder, Sequence); };
    // The line at 1 s, 21 s, ...; the sector ten seconds later, except the one at 71 s.
    for (int32_t Time = 500; Time <= 200000 && RaceView() != nullptr; Time += 500) {
        Tick(500);
        if (Time % 20000 == 1000)
            Pass(Time, 0);
        else if (Time % 20000 == 11000 && Time != 71000)
            Pass(Time, SectorDecoder);
    }
    for (int Turn = 0; Turn < 120 && RaceView() != nullptr; ++Turn)
        Tick(1000);
    QCoreApplication::processEvents();
    SectorDecoderID = OldSector;
    ASSERT_EQ(RaceView(), nullptr);
    EXPECT_FALSE(ResultFiles(QStringLiteral("*") + InterimResultExt).isEmpty()) << "an interim copy was saved";

    std::unique_ptr<TResizeRunRace> Read;
    ASSERT_TRUE(LoadRaceResult(Read, QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat")), false, false));
    const TResizeRunRaceDriver& R = *Read->Drivers[0];
    ASSERT_GE(R.LapsDone.GetValue(1), 9);
    int Kept = 0;
    for (int Lap = 1; Lap <= 8; ++Lap) {
        const int32_t Sector = R.SectorTimes.GetValue(1, Lap);
        if (Lap == 4) {
            EXPECT_LE(Sector, 0) << "the missed read";
            continue;
        }
        EXPECT_EQ(Sector, (Lap - 1) * 20000 + 11000) << Lap;
        if (Sector > 0)
            ++Kept;
    }
    EXPECT_EQ(Kept, 7);
}

// Sector timing with an interim copy on the way: car 1 passes the sector ten seconds into each
// lap, car 2 only ever the line. In the stored result car 2's lap line closes with the single
// -1.000 that says it has no sector times, car 1's carries its sector times; both read back.
TEST_F(RaceSessionTest, ACarThatNeverPassedTheSectorStoresNoSectorTimes)
{
    constexpr int32_t SectorDecoder = 7;
    const int32_t Transponders[] = {6300001, 6300002};
    LivePreferences->SectorTiming = true;
    LivePreferences->SaveRaceInterval = 1;
    const int32_t OldSector = SectorDecoderID;
    SectorDecoderID = SectorDecoder;
    Start(QLatin1Char('G'), 0, 2);
    RacePreferences->RaceInputMethod = QLatin1Char('N');
    Cars().AMBrc.SetValue(1, Transponders[0]);
    Cars().AMBrc.SetValue(2, Transponders[1]);
    RaceReadIndex = CriticalBufferWriteCount();
    int32_t Sequence = 0;
    auto Pass = [&](int Car, int32_t Time, int32_t Decoder) { DecoderPassing(Transponders[Car - 1], Time, Decoder, Sequence); };
    for (int32_t Time = 500; Time <= 150000 && RaceView() != nullptr; Time += 500) {
        Tick(500);
        if (Time % 20000 == 1000)
            Pass(1, Time, 0);
        else if (Time % 20000 == 11000)
            Pass(1, Time, SectorDecoder);
        else if (Time % 20000 == 2000)
            Pass(2, Time, 0);
    }
    for (int Turn = 0; Turn < 120 && RaceView() != nullptr; ++Turn)
        Tick(1000);
    QCoreApplication::processEvents();
    SectorDecoderID = OldSector;
    ASSERT_EQ(RaceView(), nullptr);
    EXPECT_FALSE(ResultFiles(QStringLiteral("*") + InterimResultExt).isEmpty()) << "an interim copy was saved";

    const QString Stored = QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat"));
    const QStringList Lines = ReadCrLfLines(Stored);
    // The lap line follows the identity line that names the driver.
    const auto LapLine = [&Lines](int Car) {
        for (int i = 0; i + 1 < Lines.size(); ++i)
            if (CommaTextSplit(Lines[i]).value(1) == SixDrivers()[Car - 1])
                return Lines[i + 1].split(QLatin1Char(','));
        return QStringList();
    };
    const QStringList Plain = LapLine(2);
    ASSERT_GE(Plain.size(), 4) << Lines.join('\n').toStdString();
    // Its lap times, their end, and the one value of no sector times.
    EXPECT_EQ(Plain.mid(Plain.size() - 2), QStringList({QStringLiteral("-1.000"), QStringLiteral("-1.000")}))
        << Plain.join(',').toStdString();
    EXPECT_EQ(Plain.count(QStringLiteral("-1.000")), 2) << Plain.join(',').toStdString();
    EXPECT_FALSE(Plain.mid(1).contains(QStringLiteral("0.000"))) << Plain.join(',').toStdString();
    const QStringList Timed = LapLine(1);
    EXPECT_TRUE(Timed.contains(QStringLiteral("11.000"))) << Timed.join(',').toStdString();

    std::unique_ptr<TResizeRunRace> Read;
    ASSERT_TRUE(LoadRaceResult(Read, Stored, false, false));
    const TResizeRunRaceDriver& R = *Read->Drivers[0];
    EXPECT_EQ(R.LapsDone.GetValue(2), Cars().LapsDone.GetValue(2));
    EXPECT_GE(R.LapsDone.GetValue(2), 6);
    for (int Lap = 0; Lap <= R.SectorTimes.GetLength(2); ++Lap)
        EXPECT_LE(R.SectorTimes.GetValue(2, Lap), 0) << Lap;
    EXPECT_EQ(R.LapsDone.GetValue(1), Cars().LapsDone.GetValue(1));
    EXPECT_EQ(R.SectorTimes.GetValue(1, 1), 11000);
    EXPECT_EQ(R.SectorTimes.GetValue(1, 3), 51000);
}

// The serial decoder's cable is pulled mid-race and put back: the race screen says so while it
// lasts, and the text goes when the link is back.
TEST_F(RaceSessionTest, ALostSerialDecoderIsShownWhileItLasts)
{
    Start(QLatin1Char('G'), 10);
    RacePreferences->RaceInputMethod = QLatin1Char('S');
    Tick(1000);
    EXPECT_TRUE(View().StatusPanels[2].isEmpty());
    EXPECT_TRUE(View().Alarm.isEmpty());
    SerialDecoderLost = true;
    Tick(TickStepMs);
    EXPECT_EQ(View().StatusPanels[2], DecoderLostPanelText);
    // Over the race grid as well, where it is seen from across the room.
    EXPECT_EQ(View().Alarm, DecoderLostPanelText);
    Tick(1000);
    EXPECT_EQ(View().StatusPanels[2], DecoderLostPanelText);
    EXPECT_EQ(View().Alarm, DecoderLostPanelText);
    SerialDecoderLost = false;
    Tick(TickStepMs);
    EXPECT_TRUE(View().StatusPanels[2].isEmpty());
    EXPECT_TRUE(View().Alarm.isEmpty());
}

// A serial decoder asked again for messages lost while its cable was out: a passing it resends
// after newer ones of its car is a lap in its place by its decoder time, not a lap too short.
TEST_F(RaceSessionTest, APassingResentAfterNewerOnesIsALapInItsPlace)
{
    Start(QLatin1Char('G'), 0, 10);
    RacePreferences->RaceInputMethod = QLatin1Char('A');
    MinimumLapTime = 15000;
    RaceArrays->CarHits.SetValue(1, 10);
    const auto Crosses = [](int32_t Sequence, int32_t Time) {
        return RaceSession().Passing(1, 10, Sequence, 0, QChar(LAP_VALID), Time, 4001, 0, 12);
    };
    Crosses(1, 20000);
    Crosses(2, 41000);
    Crosses(5, 103000);
    // Messages 3 and 4 come when asked for, after message 5.
    const TLapOutcome Late = Crosses(3, 61500);
    Crosses(4, 82000);
    EXPECT_EQ(Late.Status, QChar(LAP_VALID));
    EXPECT_EQ(Late.LapTime, 20500);
    std::vector<int64_t> Held;
    for (int Lap = RaceRun.LapsStart + 1; Lap <= Cars().LapsDone.GetValue(1); ++Lap)
        Held.push_back(Cars().RaceTimes.GetValue(1, Lap));
    EXPECT_EQ(Held, std::vector<int64_t>({20000, 41000, 61500, 82000, 103000}));
    EXPECT_EQ(Cars().FinalTime.GetValue(1), 103000);
    EXPECT_EQ(Cars().BestLap.GetValue(1), 20500);
    // Every passing's line counts as a lap: none is a minimum lap.
    for (int Line = 1; Line <= CurrentRunRace->NoPush; ++Line)
        EXPECT_EQ(CurrentRunRace->History.Status.GetValue(Line), QChar(LAP_VALID)) << Line;
}

// Without resending, the gap the decoder's messages show is told to the operator: its passings
// are lost.
TEST_F(RaceSessionTest, LostSerialDecoderMessagesAreToldWhenNotAskedForAgain)
{
    Start(QLatin1Char('G'), 0, 10);
    RacePreferences->RaceInputMethod = QLatin1Char('A');
    Tick(1000);
    EXPECT_TRUE(View().Questions.isEmpty());
    ReportLostDecoderMessages(7, 22);
    Tick(TickStepMs);
    EXPECT_EQ(View().QuestionTexts(), QStringList({LostDecoderMessagesText(7, 22)}));
    ASSERT_EQ(View().Questions.size(), 1);
    // The race runs on while the message stands.
    EXPECT_EQ(View().Questions[0].Kind, TRaceQuestionAsked::Notice);
    Tick(TickStepMs);
    EXPECT_EQ(View().Questions.size(), 1);
}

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

// A decoder race whose sixth car's transponder is not the one entered: its passings are kept
// as missed, and the operator gives them to a driver from the screen. Each question goes to the
// view and is answered there; no dialog opens.
TEST_F(RaceSessionTest, AMissedTransponderIsGivenToADriverWithTheQuestionsAnsweredByTheView)
{
    constexpr int32_t FirstTransponder = 5000001;
    constexpr int32_t Missed = 7654321;
    Start(QLatin1Char('G'), 0, 10);
    RacePreferences->RaceInputMethod = QLatin1Char('N');
    for (int Car = 1; Car <= 6; ++Car) {
        Cars().AMBrc.SetValue(Car, Car < 6 ? FirstTransponder + Car : 0);
        Cars().CarWithDriver.SetValue(Car, QLatin1Char('T'));
    }
    RaceClockStarted = true;
    RaceRun.TimerCheckDone = true;
    RaceReadIndex = CriticalBufferWriteCount();
    const auto Crosses = [this](int32_t Transponder, int32_t Time) {
        TCriticalDataType Passing;
        Passing.Data = Transponder;
        Passing.Time = Time;
        Passing.Hits = 3;
        AddToCriticalBuffer(Passing);
        Tick(TickStepMs);
    };
    for (int Lap = 1; Lap <= 3; ++Lap) {
        Crosses(FirstTransponder + 3, Lap * 30000);
        Crosses(Missed, Lap * 30000 + 500);
    }
    ASSERT_EQ(RaceArrays->MissedTransponders.size(), 1);
    EXPECT_EQ(RaceArrays->MissedTransponderCounts.GetValue(1), 3);
    EXPECT_EQ(View().MissedTransponders, RaceArrays->MissedTransponders);
    EXPECT_EQ(Cars().LapsDone.GetValue(6), RaceRun.LapsStart);

    // The screen's "Allocate", the operator choosing each time in the allocation window.
    int ChosenDriver = -1;
    const TScopedSeam<TAllocateDialogRoutine> Allocation(
        AllocateDialog, [&ChosenDriver](const QStringList&, int Selected, const QStringList&, int& Transponder, int& Driver) {
            Transponder = Selected;
            Driver = ChosenDriver;
            return true;
        });
    // Nobody chosen: told so.
    AllocateMissingLabelClick(0);
    // Eve Ford has laps: asked, and No keeps her transponder.
    View().YesNoAnswers = {false};
    ChosenDriver = 2;
    AllocateMissingLabelClick(0);
    EXPECT_EQ(Cars().AMBrc.GetValue(3), FirstTransponder + 3);
    // Kate Lowe has none: hers at once, with the passings kept for her.
    ChosenDriver = 5;
    AllocateMissingLabelClick(0);
    ASSERT_EQ(View().Questions.size(), 2);
    EXPECT_EQ(View().Questions[0].Kind, TRaceQuestionAsked::Message);
    EXPECT_EQ(View().Questions[0].Text, AllocateNothingChosenText);
    EXPECT_EQ(View().Questions[1].Kind, TRaceQuestionAsked::YesNo);
    EXPECT_EQ(View().Questions[1].Caption, DriverHasLapsCaption);
    EXPECT_EQ(View().Questions[1].Text, QStringLiteral("Driver: Eve Ford has recorded laps - proceed?"));
    EXPECT_EQ(Cars().AMBrc.GetValue(6), Missed);
    EXPECT_EQ(Cars().LapsDone.GetValue(6), RaceRun.LapsStart + 3);
    // Its next crossing is her lap.
    Crosses(Missed, 120500);
    EXPECT_EQ(Cars().LapsDone.GetValue(6), RaceRun.LapsStart + 4);
    EXPECT_EQ(Cars().FinalTime.GetValue(6), 120500);

    // "Finish", asked first: No goes on, Yes finishes the race.
    View().YesNoAnswers = {false, true};
    ForceFinishRace();
    EXPECT_EQ(RaceRunningState, RUNNING_RACE);
    ForceFinishRace();
    QCoreApplication::processEvents();
    EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    ASSERT_EQ(View().Questions.size(), 4);
    EXPECT_EQ(View().Questions[3].Caption, QStringLiteral("Race: Finish Race"));
    EXPECT_EQ(View().Questions[3].Text, QStringLiteral("Finish this race now and save results?"));
}

// A go-kart rental session: karts added with "New Kart" while it runs, timed by their passings;
// a kart number it refuses and the stop are told and asked on the view.
TEST_F(RaceSessionTest, RentalKartsAreAddedAndTheSessionStoppedWithTheQuestionsAnsweredByTheView)
{
    LivePreferences->OptionsGoKartRental = true;
    LivePreferences->PracticeSearchEntries = false;
    LivePreferences->PracticeSearchDatabase = false;
    RunRaceInitLoad();
    RunRaceStart(QChar(SESSION_OPEN_PRACTICE), 0);
    ASSERT_EQ(RaceView(), &View());
    EXPECT_TRUE(View().ToolBarNewKart);
    RacePreferences->RaceInputMethod = QLatin1Char('N');
    MinimumLapTime = 0;
    RaceClockStarted = true;
    RaceRun.TimerCheckDone = true;
    RaceReadIndex = CriticalBufferWriteCount();

    TNewKartInput Typed;
    const TScopedSeam<TNewKartDialogRoutine> NewKart(NewKartDialog, [&Typed](TNewKartInput& Input) {
        Input = Typed;
        return true;
    });
    const auto KartCar = [](const QString& Name) {
        for (int Car = 1; Car <= CurrentRunRace->Drivers[0]->Name.GetLength(); ++Car)
            if (CurrentRunRace->Drivers[0]->Name.GetValue(Car) == Name)
                return Car;
        return 0;
    };
    Typed = {QStringLiteral("Pat Quinn"), QStringLiteral("5"), QStringLiteral("0004001-1")};
    NewKartToolButtonClick();
    Typed = {QStringLiteral("Sam Reid"), QStringLiteral("5"), QStringLiteral("4002")};
    NewKartToolButtonClick();
    const int Pat = KartCar(QStringLiteral("Pat Quinn"));
    ASSERT_GT(Pat, 0);
    EXPECT_EQ(KartCar(QStringLiteral("Sam Reid")), 0);
    ASSERT_EQ(View().Questions.size(), 1);
    EXPECT_EQ(View().Questions[0].Kind, TRaceQuestionAsked::Error);
    EXPECT_EQ(View().Questions[0].Text, KartNumberFormatError);

    for (int Lap = 1; Lap <= 3; ++Lap) {
        TCriticalDataType Passing;
        Passing.Data = 4001;
        Passing.Time = Lap * 40000;
        Passing.Hits = 3;
        AddToCriticalBuffer(Passing);
        Tick(TickStepMs);
    }
    EXPECT_EQ(Cars().LapsDone.GetValue(Pat), 2);

    // "Stop", asked first: No keeps the session, Yes stops it.
    View().YesNoAnswers = {false, true};
    CheckCancelRace(true);
    EXPECT_EQ(RaceRunningState, RUNNING_OPEN_PRACTICE);
    CheckCancelRace(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(View().Closed);
    ASSERT_EQ(View().Questions.size(), 3);
    for (int Asked = 1; Asked <= 2; ++Asked) {
        EXPECT_EQ(View().Questions[Asked].Caption, QStringLiteral("Practice: Stop Practice"));
        EXPECT_EQ(View().Questions[Asked].Text, QStringLiteral("Stop the practice session?"));
    }
}

// A practice locked by a password, alone on the screen: the stop asks for the password on the
// view, and only the right one, then Yes, stops it and gives the other windows back.
TEST_F(RaceSessionTest, APasswordLockedPracticeStopsOnlyForItsPasswordAskedOnTheView)
{
    LivePreferences->SetExitPracticePassword(QStringLiteral("open sesame"));
    RunRaceInitLoad();
    RunRaceStart(QChar(SESSION_OPEN_PRACTICE), 0);
    ASSERT_EQ(RaceView(), &View());
    EXPECT_TRUE(View().Calls.contains(QStringLiteral("DisableOtherWindows")));

    // Cancelled, then a wrong one: the practice runs on.
    CheckCancelRace(true);
    View().PasswordAnswers = {QStringLiteral("open says me")};
    CheckCancelRace(true);
    EXPECT_EQ(RaceRunningState, RUNNING_OPEN_PRACTICE);
    EXPECT_FALSE(View().Calls.contains(QStringLiteral("EnableOtherWindows")));
    View().PasswordAnswers = {QStringLiteral("open sesame")};
    CheckCancelRace(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(View().Closed);
    EXPECT_TRUE(View().Calls.contains(QStringLiteral("EnableOtherWindows")));

    const QString Prompt = QStringLiteral("Practice session is password locked - please supply password?");
    ASSERT_EQ(View().Questions.size(), 5);
    EXPECT_EQ(View().Questions[0].Kind, TRaceQuestionAsked::Password);
    EXPECT_EQ(View().QuestionTexts(), QStringList({Prompt, Prompt, WrongPasswordText, Prompt,
                                                   QStringLiteral("Stop the practice session?")}));
}

// The minimum lap changed while the race runs: asked on the view; a cancelled prompt keeps it.
TEST_F(RaceSessionTest, TheMinimumLapIsAskedOnTheView)
{
    Start(QLatin1Char('G'), 3);
    MinimumLapTime = 12000;
    ChangeMinimumLap();
    EXPECT_EQ(MinimumLapTime, 12000);
    View().NumberAnswers = {15};
    ChangeMinimumLap();
    EXPECT_EQ(MinimumLapTime, 15000);
    ASSERT_EQ(View().Questions.size(), 2);
    EXPECT_EQ(View().Questions[1].Kind, TRaceQuestionAsked::WholeNumber);
    EXPECT_EQ(View().Questions[1].Caption, QStringLiteral("Enter Minimum Lap"));
    EXPECT_EQ(View().Questions[1].Text, QStringLiteral("Enter new minimum lap:"));
}

// Without a test's opener the program opens the race window, which is the session's view until
// it goes; the settings copy goes with it.
class RaceSessionWindowTest : public TRaceRunTest {
protected:
    void TearDown() override
    {
        if (FStripOpened)
            ShutdownCurrentResults();
        FServices.reset();
        TRaceRunTest::TearDown();
    }
    // The Current Qualifying strip open over the meeting layer's results, showing the standings
    // between races as the meeting's load shows them; the race ends as the test runs it.
    void OpenTheStrip()
    {
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        LivePreferences->CurrentQualifyingList = true;
        LeaveTheRaceToTheTest();
        SetupCurrentResults();
        FStripOpened = true;
        UpdateCurrentResults(false);
    }
    // A race of ten minutes started on its window, whose own timer is left to the test.
    void StartTenMinuteRace()
    {
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_RACE), 0);
        ASSERT_TRUE(RunRaceForm);
        TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceTimer()->blockSignals(true);
        SetRaceLength(0, 10);
    }
    // Moves the clock on and runs one tick of the race.
    static void Tick(int64_t Ms)
    {
        AdvanceClockForTest(Ms);
        RaceSession().Tick();
    }

private:
    std::optional<TScopedSeam<TResultsServices>> FServices;
    bool FStripOpened = false;
};

// The program's questions are its dialogs: the race window's "Finish" asks in a real dialog,
// whose No goes on and whose Yes finishes the race.
TEST_F(RaceSessionWindowTest, TheRaceWindowsFinishAsksInADialog)
{
    RunRaceInitLoad();
    RunRaceStart(QChar(SESSION_RACE), 0);
    ASSERT_TRUE(RunRaceForm);
    TRunRaceFormTestAccess Access(RunRaceForm.data());
    Access.RunRaceTimer()->blockSignals(true);
    QAction* FinishAction = RunRaceForm->findChild<QAction*>(QStringLiteral("ForceFinishToolButton"));
    ASSERT_NE(FinishAction, nullptr);
    QWidget* Finish = Access.RunRaceToolBar()->widgetForAction(FinishAction);
    ASSERT_NE(Finish, nullptr);

    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    QStringList Asked;
    bool Agree = false;
    const TScopedSeam<TModalWindowResponder> Operator(ModalWindowResponder, [&](QWidget& Window) {
        auto* Dialog = qobject_cast<TCustomDialogForm*>(&Window);
        ASSERT_NE(Dialog, nullptr);
        Asked << Dialog->windowTitle() + QStringLiteral(": ") + Dialog->HeaderRichEdit->toPlainText();
        QTest::mouseClick(Agree ? Dialog->OKButton : Dialog->CancelButton, Qt::LeftButton);
    });
    QTest::mouseClick(Finish, Qt::LeftButton);
    EXPECT_EQ(RaceRunningState, RUNNING_RACE);
    Agree = true;
    QTest::mouseClick(Finish, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    const QString Question = QStringLiteral("Race: Finish Race: Finish this race now and save results?");
    EXPECT_EQ(Asked, QStringList({Question, Question}));
}

// A practice locked by a password kept as the operator typed it, stopped with the window's "Stop":
// the password typed into the real prompt as it was kept stops it, whatever case the program
// turns names into; typed in another case it is refused with "Nope!" and the practice runs on.
TEST_F(RaceSessionWindowTest, APasswordLockedPracticeStopsForThePasswordTypedAsKept)
{
    SetCaseConversion(QLatin1Char('P'));
    struct TCase {
        const char* Kept;
        const char* Typed;
        bool Stops;
    };
    const TCase Cases[] = {
        {"abc", "abc", true},
        {"pIT lAne McRae", "pIT lAne McRae", true},
        {"abc", "Abc", false},
    };
    const QString Prompt = QStringLiteral("Practice session is password locked - please supply password?");
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Typed);
        LivePreferences->SetExitPracticePassword(QString::fromLatin1(Case.Kept));
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_OPEN_PRACTICE), 0);
        ASSERT_TRUE(RunRaceForm);
        ASSERT_EQ(RaceRunningState, RUNNING_OPEN_PRACTICE);
        TRunRaceFormTestAccess Access(RunRaceForm.data());
        Access.RunRaceTimer()->blockSignals(true);
        QWidget* Stop = Access.RunRaceToolBar()->widgetForAction(RunRaceForm->findChild<QAction*>(QStringLiteral("CancelToolButton")));
        ASSERT_NE(Stop, nullptr);

        // The operator types the password into the prompt, key by key, and presses OK.
        QStringList Prompts;
        const TScopedSeam<TModalWindowResponder> Operator(ModalWindowResponder, [&](QWidget& Window) {
            auto* Dialog = qobject_cast<TCustomDialogForm*>(&Window);
            ASSERT_NE(Dialog, nullptr);
            Prompts << Dialog->windowTitle() + QStringLiteral(": ") + Dialog->HeaderRichEdit->toPlainText();
            auto* Edit = Dialog->findChild<TtvEdit*>();
            ASSERT_NE(Edit, nullptr);
            QTest::keyClicks(Edit, QString::fromLatin1(Case.Typed));
            QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
        });
        const qsizetype Asked = Dialogs.Requests().size();
        QTest::mouseClick(Stop, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(Prompts, QStringList{QStringLiteral("Password: ") + Prompt});
        const QStringList Told = Dialogs.Texts().mid(Asked);
        if (Case.Stops) {
            EXPECT_EQ(Told, QStringList{QStringLiteral("Stop the practice session?")});
            EXPECT_EQ(RaceRunningState, RUNNING_NOTHING);
        } else {
            EXPECT_EQ(Told, QStringList{WrongPasswordText});
            EXPECT_EQ(RaceRunningState, RUNNING_OPEN_PRACTICE);
            CheckCloseRace(CLOSE_CANCELLED);
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(RunRaceForm);
    }
}

// A race finished early with the window's "Finish": the Current Qualifying strip, which ranked the
// estimate of the race's whole length while it ran, ranks the result just stored at once.
TEST_F(RaceSessionWindowTest, AfterAnEarlyFinishTheStripShowsTheStoredResultNotTheEstimate)
{
    LivePreferences->AdjustDNFDrivers = QLatin1Char('N');
    OpenTheStrip();
    ASSERT_TRUE(CurrentResultsForm);
    StartTenMinuteRace();
    ASSERT_FALSE(HasFatalFailure());
    TRunRaceFormTestAccess Access(RunRaceForm.data());
    Tick(1000);
    // Alice Brown keys four laps 10 s apart on the race grid; the others none.
    const char AliceKey = RacePreferences->CarKey.GetValue(1).toLatin1();
    for (int Lap = 1; Lap <= 4; ++Lap) {
        Tick(10000);
        QTest::keyClick(RunRaceForm->RaceGrid(), AliceKey);
        Tick(50);
    }
    const auto AliceRow = [] {
        TtvStringGrid* Grid = CurrentResultsForm->Grid();
        for (int Row = 1; Row < Grid->RowCount(); ++Row)
            if (Grid->Cells(1, Row).trimmed() == QStringLiteral("Alice Brown"))
                return Row;
        return -1;
    };
    UpdateCurrentResults(false);
    ASSERT_GT(AliceRow(), 0);
    const QString Estimate = CurrentResultsForm->Grid()->Cells(2, AliceRow()).trimmed();
    EXPECT_NE(CurrentResultsForm->RowMark(AliceRow()), 0) << "while the race runs her row is the race's";
    const int Laps = Cars().LapsDone.GetValue(1);
    const int FinalTime = Cars().FinalTime.GetValue(1);
    ASSERT_GT(Laps, 0);

    QAction* FinishAction = RunRaceForm->findChild<QAction*>(QStringLiteral("ForceFinishToolButton"));
    ASSERT_NE(FinishAction, nullptr);
    QWidget* Finish = Access.RunRaceToolBar()->widgetForAction(FinishAction);
    ASSERT_NE(Finish, nullptr);
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    const TScopedSeam<TModalWindowResponder> Operator(ModalWindowResponder, [](QWidget& Window) {
        if (auto* Dialog = qobject_cast<TCustomDialogForm*>(&Window))
            QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
    });
    QTest::mouseClick(Finish, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);

    ASSERT_GT(AliceRow(), 0);
    QString Time;
    FormatDuration(FinalTime, QLatin1Char('P'), Time);
    const QString Stored = QString::number(Laps) + QLatin1Char('/') + Time;
    EXPECT_NE(Stored, Estimate) << "the estimate is of the whole ten minutes";
    EXPECT_EQ(CurrentResultsForm->Grid()->Cells(2, AliceRow()).trimmed(), Stored);
    EXPECT_EQ(CurrentResultsForm->RowMark(AliceRow()), 0) << "no row is the running race's any more";
}

// While a race runs, the Current Qualifying strip reads "DNS" for every car until it has an
// estimate, and all race for a car that never laps; a car with an estimate reads its laps and time.
TEST_F(RaceSessionWindowTest, TheStripReadsDnsForACarUntilItHasAnEstimate)
{
    OpenTheStrip();
    ASSERT_TRUE(CurrentResultsForm);
    StartTenMinuteRace();
    ASSERT_FALSE(HasFatalFailure());
    const auto Results = [] {
        QMap<QString, QString> Shown;
        TtvStringGrid* Grid = CurrentResultsForm->Grid();
        for (int Row = 1; Row < Grid->RowCount(); ++Row)
            if (!Grid->Cells(1, Row).trimmed().isEmpty())
                Shown[Grid->Cells(1, Row).trimmed()] = Grid->Cells(2, Row).trimmed();
        return Shown;
    };
    Tick(1000);
    // Alice Brown crosses the line at the start: no lap yet, no estimate.
    const char AliceKey = RacePreferences->CarKey.GetValue(1).toLatin1();
    QTest::keyClick(RunRaceForm->RaceGrid(), AliceKey);
    Tick(50);
    UpdateCurrentResults(false);
    QMap<QString, QString> Shown = Results();
    ASSERT_EQ(Shown.size(), SixDrivers().size());
    for (const QString& Name : SixDrivers())
        EXPECT_EQ(Shown.value(Name), QStringLiteral("DNS")) << Name.toStdString();
    // Three laps 10 s apart give her an estimate; the others never lap.
    for (int Lap = 1; Lap <= 3; ++Lap) {
        Tick(10000);
        QTest::keyClick(RunRaceForm->RaceGrid(), AliceKey);
        Tick(50);
    }
    ASSERT_GT(Cars().EstimateLaps.GetValue(1), 0);
    UpdateCurrentResults(false);
    Shown = Results();
    QString Time;
    FormatDuration(Cars().EstimateTime.GetValue(1), QLatin1Char('P'), Time);
    EXPECT_EQ(Shown.value(SixDrivers()[0]), QString::number(Cars().EstimateLaps.GetValue(1)) + QLatin1Char('/') + Time);
    for (int Driver = 1; Driver < SixDrivers().size(); ++Driver)
        EXPECT_EQ(Shown.value(SixDrivers()[Driver]), QStringLiteral("DNS")) << SixDrivers()[Driver].toStdString();
}

// The race just run, finished on the race screen and shown in the results window: its Lap Times
// page names each car's flag, as the settings give them and the stored race will keep them.
TEST_F(RaceSessionWindowTest, TheLapTimesPageOfTheRaceJustRunNamesTheCarsFlag)
{
    const TScopedSeam<TResultsServices> Services(ResultsServices, MeetingLayerResultsServices());
    LivePreferences->CloseResultsIfOK = false;
    LivePreferences->CarFlag.SetValue(1, QStringLiteral("Red"));
    LivePreferences->CarFlag.SetValue(2, QStringLiteral("Blue"));
    LeaveTheRaceToTheTest();
    StartTenMinuteRace();
    ASSERT_FALSE(HasFatalFailure());
    TRunRaceFormTestAccess Access(RunRaceForm.data());
    Tick(1000);
    for (int Lap = 0; Lap <= 2; ++Lap) {
        Tick(10000);
        for (int Car = 1; Car <= 2; ++Car)
            QTest::keyClick(RunRaceForm->RaceGrid(), RacePreferences->CarKey.GetValue(Car).toLatin1());
        Tick(50);
    }
    QAction* FinishAction = RunRaceForm->findChild<QAction*>(QStringLiteral("ForceFinishToolButton"));
    ASSERT_NE(FinishAction, nullptr);
    QWidget* Finish = Access.RunRaceToolBar()->widgetForAction(FinishAction);
    ASSERT_NE(Finish, nullptr);
    QTest::mouseClick(Finish, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    ASSERT_EQ(MainWindow.Count(WM_DISPLAY_RACE_RESULTS), 1);

    // What the main window does with that message.
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    struct TClosedWindow {
        TDisplayResultsForm* Form;
        ~TClosedWindow() { delete Form; }
    } Closed{Form};
    Form->show();
    QTabBar* Tabs = Form->RaceResultsPageControl->tabBar();
    QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(1).center());
    ASSERT_EQ(Form->RaceResultsPageControl->tabText(Form->RaceResultsPageControl->currentIndex()), QStringLiteral("Lap Times"));
    // The first car, then the next one chosen in the page's driver list.
    QComboBox* Drivers = Form->MoveToDriverComboBox;
    ASSERT_EQ(Drivers->currentIndex(), 0);
    EXPECT_EQ(Form->DriverDetailsLabel1->text(), QStringLiteral(" Flag: Red"));
    QTest::keyClick(Drivers, Qt::Key_Down);
    ASSERT_EQ(Drivers->currentIndex(), 1);
    EXPECT_EQ(Form->DriverDetailsLabel1->text(), QStringLiteral(" Flag: Blue"));
}

// The slots without a driver show their club transponder "(0)" in the lower row: drawn in the
// window at the grid's row height, it reads at the contrast of the grid's other texts.
TEST_F(RaceSessionWindowTest, AnEmptySlotsTransponderReadsLikeTheGridsOtherTexts)
{
    LivePreferences->RaceInputMethod = QLatin1Char('N');
    LivePreferences->MaximumCarsInRace = 8;
    RunRaceInitLoad();
    RunRaceStart(QChar(SESSION_RACE), 0);
    ASSERT_TRUE(RunRaceForm);
    TRunRaceFormTestAccess Access(RunRaceForm.data());
    Access.RunRaceTimer()->blockSignals(true);
    RunRaceForm->resize(1366, 740);
    RunRaceForm->show();
    QCoreApplication::processEvents();
    TtvStringGrid* Grid = RunRaceForm->RaceGrid();
    int Empty = -1;
    for (int Row = 2; Row < Grid->RowCount() && Empty < 0; Row += 2)
        if (Grid->Cells(1, Row).trimmed() == QStringLiteral("(0)") && Grid->Cells(4, Row - 1).trimmed().isEmpty())
            Empty = Row;
    ASSERT_GT(Empty, 0) << "an empty slot shows its club transponder";
    Grid->scrollTo(Grid->model()->index(Empty - 1, 1));
    QCoreApplication::processEvents();
    const QRect Cell = Grid->CellRect(1, Empty);
    ASSERT_TRUE(Grid->rect().contains(Cell)) << "the cell is in sight";
    const TMeasuredColours Drawn = MeasuredColours(Grid->grab().toImage(), Cell.adjusted(1, 1, -1, -1));
    EXPECT_GE(Drawn.Contrast, ReadableContrast) << Drawn.Text.name().toStdString() << " on " << Drawn.Background.name().toStdString()
                                                << " in a cell " << Cell.height() << " px high";
}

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
