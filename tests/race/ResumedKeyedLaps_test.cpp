// A race whose laps are keyed in, stopped by kill -9 mid-race and taken up again from the crash
// state and the interim copy the program wrote: the keys typed on the race window after the
// resume are laps as they were before the stop, whatever the start method.
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvStringGrid.h"
#include "model/DataLinesAndTexts.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "progression/CrashState.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"

#include "RaceScreenTest.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

struct TKeyedResumeCase {
    const char* Name;
    char16_t Method;
};

void PrintTo(const TKeyedResumeCase& Case, std::ostream* Out) { *Out << Case.Name; }

// A keyed lap: the car whose key is typed and when, on the clock from the Start press.
struct TKeyedCrossing {
    int Car;
    int64_t At;
};

// A field of six, three of its cars keyed in on the real race window; a ten-minute race with
// interim copies, as set by default; the clock stands still until the test moves it.
class ResumedKeyedLapsTest : public TRaceRunTest, public testing::WithParamInterface<TKeyedResumeCase> {
protected:
    void SetUp() override
    {
        TRaceRunTest::SetUp();
        LeaveTheRaceToTheTest();
        LivePreferences->SaveRaceInterval = 15;
        RaceData->Start.SetValue(1, QChar(GetParam().Method));
        RaceData->DurnMth.SetValue(1, 1);
        OverallRaces->RaceTime.SetValue(OverallRaceNumber, 10);
    }

    // The race window's timer kept out: the test runs each tick.
    static void KeepTheWindowsTimerOut()
    {
        QTimer* const Timer = RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"));
        ASSERT_TRUE(Timer);
        Timer->blockSignals(true);
        MinimumLapTime = 0;
        RunRaceForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(RunRaceForm.data()));
    }
    void Start()
    {
        Pressed = TimeStampNow();
        CheckStartRace(false, 0);
        ASSERT_TRUE(RunRaceForm);
        KeepTheWindowsTimerOut();
        // The start calls are made before the race's zero.
        StartCallsMs = TimeStampDiff(Pressed, RaceStartTime);
    }
    int64_t SincePressed() const { return TimeStampDiff(Pressed, TimeStampNow()); }
    // The clock moves on to At, a tick runs, and the car's key is typed on the race grid.
    void Keys(const TKeyedCrossing& Crossing)
    {
        AdvanceClockForTest(std::max<int64_t>(0, Crossing.At - SincePressed()));
        RunRaceForm->RunRaceTimerTimer();
        RunRaceForm->RaceGrid()->setFocus();
        QTest::keyClick(RunRaceForm->RaceGrid(), RacePreferences->CarKey.GetValue(Crossing.Car).toLower().toLatin1());
        QCoreApplication::processEvents();
    }
    // The program is killed where it stands and started again 34 s later; the operator says yes
    // to the resume. Nothing it held in memory is kept: the new run has the crash state and the
    // meeting's files.
    void KilledAndResumed()
    {
        RunRaceForm->blockSignals(true);
        delete RunRaceForm.data();
        RaceRunningState = RUNNING_NOTHING;
        CurrentRunRace->Clear();
        RaceStartTime = TTimeStamp();
        ResetRaceState();
        AdvanceClockForTest(34000);
        ASSERT_TRUE(QFile::exists(CrashStateFileName()));
        const TCrashState State = ReadCrashState(CrashStateFileName());
        ASSERT_TRUE(State.Letters.contains(QLatin1Char('R')));
        TakeUpCrashStateRace(State);
        CheckStartRace(true, 0);
        ASSERT_TRUE(RunRaceForm);
        ASSERT_EQ(RaceSessionKind, QChar(SESSION_RACE_RESUMED));
        KeepTheWindowsTimerOut();
    }
    // Each car's race times, lap by lap.
    std::vector<std::vector<int64_t>> HeldTimes() const
    {
        std::vector<std::vector<int64_t>> Times(4);
        for (int Car = 1; Car <= 3; ++Car)
            for (int Lap = RaceRun.LapsStart + 1; Lap <= Cars().LapsDone.GetValue(Car); ++Lap)
                Times[size_t(Car)].push_back(Cars().RaceTimes.GetValue(Car, Lap));
        return Times;
    }

    TTimeStamp Pressed;
    int64_t StartCallsMs = 0;
};

TEST_P(ResumedKeyedLapsTest, KeysTypedAfterTheResumeAreLapsAsBefore)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const bool Rolling = GetParam().Method == START_ROLLING;
    // A rolling start's clock starts at the first key; the others' as the start calls end.
    const int64_t Zero = Rolling ? 4000 : StartCallsMs;
    const std::vector<TKeyedCrossing> BeforeStop = {{1, 4000}, {2, 4600}, {3, 5100}, {1, 34000}, {2, 35200}, {3, 36900}};
    for (const TKeyedCrossing& Crossing : BeforeStop)
        Keys(Crossing);
    // The laps of the start method: a car's own first key is its lap 0 where its clock starts there.
    const int LapsStart = RaceRun.LapsStart;
    const auto Expected = [&](const std::vector<TKeyedCrossing>& Typed) {
        std::vector<std::vector<int64_t>> Times(4);
        std::vector<int64_t> OwnStart(4, -1);
        for (const TKeyedCrossing& Crossing : Typed) {
            const int64_t RaceTime = Crossing.At - Zero;
            if (LapsStart < 0 && OwnStart[size_t(Crossing.Car)] < 0)
                OwnStart[size_t(Crossing.Car)] = RaceTime;
            Times[size_t(Crossing.Car)].push_back(LapsStart < 0 ? RaceTime - OwnStart[size_t(Crossing.Car)] : RaceTime);
        }
        return Times;
    };
    ASSERT_EQ(HeldTimes(), Expected(BeforeStop));

    KilledAndResumed();
    ASSERT_FALSE(HasFatalFailure());
    // The laps before the stop are back.
    EXPECT_EQ(HeldTimes(), Expected(BeforeStop));

    // Every key after the resume is a lap of its car at its race time.
    std::vector<TKeyedCrossing> All = BeforeStop;
    for (const TKeyedCrossing& Crossing : std::vector<TKeyedCrossing>{{1, 95000}, {3, 96500}, {2, 97100}, {1, 125300}}) {
        Keys(Crossing);
        All.push_back(Crossing);
    }
    EXPECT_EQ(HeldTimes(), Expected(All));
    EXPECT_EQ(RaceRunningState, RUNNING_RACE);
}

INSTANTIATE_TEST_SUITE_P(StartMethods, ResumedKeyedLapsTest,
    testing::Values(TKeyedResumeCase{"HeadsUp", START_HEADS_UP}, TKeyedResumeCase{"Rolling", START_ROLLING},
                    TKeyedResumeCase{"FastestLaps", START_FASTEST_LAPS},
                    TKeyedResumeCase{"IfmarUncalled", START_IFMAR_UNCALLED}),
    [](const testing::TestParamInfo<TKeyedResumeCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
