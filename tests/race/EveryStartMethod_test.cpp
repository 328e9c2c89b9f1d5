// Every start method's race timed whole by a network decoder on loopback: six cars, the first
// crossing soon after the start or long after it, the crossings spread over many ticks or bunched
// into one, and races in which the program stops mid-race (killed, a fatal signal, a crash state
// of an older program) and takes the race up again. Every lap of every car, in memory and in the
// stored result, each car's finish, its place and the history (one time base throughout) are the
// decoder's own crossings.
#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/PassingBuffer.h"
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "model/DataLinesAndTexts.h"
#include "model/GlobalData.h"
#include "model/PassingStatus.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "progression/FinishingPositions.h"
#include "progression/RaceResultFile.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "support/TestSupport.h"

#include "LoopbackDecoderRace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint64_t TableDecoderClock = 1'700'000'000'000'000;
constexpr int32_t TableDecoderNumber = 1501;
constexpr int32_t TableFirstTransponder = 7200000;
constexpr int TableCars = 6;
constexpr int64_t TableTickMs = 50;
constexpr int TableRaceMinutes = 2;
constexpr int64_t TableRaceMs = TableRaceMinutes * 60000;
// Crossings within this of the first of a bunch come to the race in one tick.
constexpr int64_t TableBunchMs = 250;
// No car's own time comes this close to the race's length: which side of it a crossing falls is
// then the decoder's to say, not a tick's.
constexpr int64_t TableFinishClearance = 400;

// Where a car's race times are measured from.
enum class TTimedFrom {
    Start,           // the race's start (heads-up)
    FirstCrossing,   // the first crossing of any car (rolling)
    Release,         // the car's release (individual grid start)
    OwnFirstCrossing // the car's own first crossing, which is its lap 0 (IFMAR, fastest laps)
};

// How the program stops mid-race and comes back.
enum class TStopKind {
    Kill9,           // kill -9; the operator starts it again and says yes to the resume
    FatalSignal,     // it restarts itself
    OlderCrashState  // kill -9, and the crash state holds only what an older program wrote
};

struct TStartMethodCase {
    const char* Name;
    char Method;
    TTimedFrom From;
    // Staggered releases spread over 8 s (called IFMAR and individual grid).
    bool Spread;
    // The first crossing after the start, or after the last release of a staggered start.
    int64_t FirstCrossingMs;
    // The cars of a lap cross within tens of milliseconds and come to the race in one tick.
    bool Bunched;
    // The program stops after this many crossings and takes the race up again (0: never).
    size_t StopAfter;
    // Each lap goes into the race's interim copy as it is taken; without, a race taken up again
    // has only what the decoder sends it again.
    bool InterimCopies = true;
    TStopKind Stop = TStopKind::Kill9;
};

void PrintTo(const TStartMethodCase& Case, std::ostream* Out) { *Out << Case.Name; }

struct TTableCrossing {
    int64_t At;  // since the start stamp of the race, on the decoder's clock
    int Car;
    uint32_t Sequence = 0;
};

class EveryStartMethodTest : public TLoopbackDecoderRaceTest, public ::testing::WithParamInterface<TStartMethodCase> {
protected:
    void SetUp() override
    {
        TLoopbackDecoderRaceTest::SetUp();
        for (int Slot = 1; Slot <= TableCars; ++Slot) {
            RaceEntries->Name.SetValue(1, Slot, QStringLiteral("Driver %1").arg(Slot));
            RaceEntries->AMBrc.SetValue(1, Slot, TableFirstTransponder + Slot);
        }
        LivePreferences->FastestLapsNum = 3;
        LinkLoopbackDecoder(TableDecoderNumber, TableDecoderClock, TableCars);
        // Interim copies as set by default.
        LivePreferences->SaveRaceInterval = GetParam().InterimCopies ? 15 : 0;
    }

    void StartRace()
    {
        const TStartMethodCase& Case = GetParam();
        RaceData->Start.SetValue(1, QChar(Case.Method));
        RaceData->StaggeredUseSpread.SetValue(1, Case.Spread);
        RaceData->StaggeredSpread.SetValue(1, Case.Spread ? 8 : 0);
        const TTimeStamp Started = TimeStampNow();
        Decoder->FollowClock([Started] { return TableDecoderClock + uint64_t(TimeStampDiff(Started, TimeStampNow())) * 1000; });
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_RACE), 0);
        ASSERT_TRUE(RunRaceForm);
        KeepScreenTimerOut();
        FinishStartOnTheDecodersAnswers();
        // The start calls take their time before the race's zero; the decoder's clock runs on.
        StartCallsMs = TimeStampDiff(Started, RaceStartTime);
        SetRaceLength(0, TableRaceMinutes);
        LapsStart = RaceRun.LapsStart;
    }
    static void KeepScreenTimerOut()
    {
        QTimer* const ScreenTimer = RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"));
        ASSERT_TRUE(ScreenTimer);
        ScreenTimer->blockSignals(true);
    }
    void Tick()
    {
        AdvanceClockForTest(TableTickMs);
        Now += TableTickMs;
        if (RunRaceForm)
            RunRaceForm->RunRaceTimerTimer();
        QCoreApplication::processEvents();
    }
    void RunUntil(int64_t At)
    {
        while (Now < At)
            Tick();
    }

    // The staggered releases, each on its tick; the moment each car was let go.
    void RunReleases()
    {
        const TStartMethodCase& Case = GetParam();
        if (!Case.Spread)
            return;
        for (int i = 0; i < 2000 && !RaceRun.StaggeredStartDone; ++i) {
            const int Index = RaceRun.StartOrderIndex;
            const int Car = RaceArrays->StartOrderCars.GetValue(Index);
            Tick();
            if (RaceRun.StartOrderIndex != Index && Car >= 1)
                ReleasedAt[Car] = CurrentRunRace->RaceElap;
        }
        ASSERT_TRUE(RaceRun.StaggeredStartDone);
    }

    // Each car's crossings from First on: laps of 13 to 15 s that change the order now and then,
    // until its own time is past the race's length, and one crossing more after its finish.
    void PlanCrossings(int64_t First)
    {
        const TStartMethodCase& Case = GetParam();
        const bool Bunched = Case.Bunched;
        std::map<int, int64_t> FirstOf;
        for (int Car = 1; Car <= TableCars; ++Car)
            FirstOf[Car] = First + (Bunched ? 30 * (Car - 1) : (Car - 1) * 1700 + (Car - 1) * (Car - 2) * 35);
        for (int Car = 1; Car <= TableCars; ++Car) {
            int64_t At = FirstOf[Car];
            bool Finished = false;
            for (int Lap = 0; Lap < 40; ++Lap) {
                const int64_t Own = OwnTime(Car, At, FirstOf);
                if (Case.Method != START_FASTEST_LAPS && std::abs(Own - TableRaceMs) < TableFinishClearance)
                    At += 2 * TableFinishClearance;
                if (Case.Method == START_FASTEST_LAPS && std::abs(At - TableRaceMs) < TableFinishClearance)
                    At += 2 * TableFinishClearance;
                Crossings.push_back({At, Car});
                if (Finished)
                    break;
                Finished = Case.Method == START_FASTEST_LAPS ? At > TableRaceMs : OwnTime(Car, At, FirstOf) > TableRaceMs;
                if (Finished)
                    FinishingAt[Car] = At;
                At += 13000 + 230 * Car + ((Lap * 7919 + Car * 104729) % 1300) - 650;
            }
            ASSERT_TRUE(Finished) << Car;
        }
        // The race closes as its last car finishes: a crossing after that is nobody's.
        int64_t LastFinish = 0;
        for (const auto& [Car, At] : FinishingAt)
            LastFinish = std::max(LastFinish, At);
        std::erase_if(Crossings, [LastFinish](const TTableCrossing& Crossing) { return Crossing.At > LastFinish; });
        std::stable_sort(Crossings.begin(), Crossings.end(),
                         [](const TTableCrossing& A, const TTableCrossing& B) { return A.At < B.At; });
        RollingZero = Crossings.front().At;
        OwnStart = {};
        for (int Car = 1; Car <= TableCars; ++Car)
            OwnStart[Car] = StartOfCar(Car, FirstOf);
    }
    int64_t StartOfCar(int Car, const std::map<int, int64_t>& FirstOf) const
    {
        switch (GetParam().From) {
        case TTimedFrom::Start:
            return 0;
        case TTimedFrom::FirstCrossing: {
            int64_t Earliest = FirstOf.at(1);
            for (const auto& [Other, At] : FirstOf)
                Earliest = std::min(Earliest, At);
            return Earliest;
        }
        case TTimedFrom::Release:
            return ReleasedAt.at(Car);
        case TTimedFrom::OwnFirstCrossing:
            return FirstOf.at(Car);
        }
        return 0;
    }
    int64_t OwnTime(int Car, int64_t At, const std::map<int, int64_t>& FirstOf) const { return At - StartOfCar(Car, FirstOf); }

    QByteArray Frame(const TTableCrossing& Crossing) const
    {
        return PassingFrame(TableDecoderNumber, uint32_t(TableFirstTransponder + Crossing.Car),
                            TableDecoderClock + uint64_t(StartCallsMs + Crossing.At) * 1000, Crossing.Sequence);
    }

    // The decoder sends Crossings[From, To) as each happens: one tick takes each, or, bunched,
    // one tick takes every crossing within a bunch.
    void RunCrossings(size_t From, size_t To)
    {
        size_t i = From;
        while (i < To) {
            size_t End = i + 1;
            if (GetParam().Bunched)
                while (End < To && Crossings[End].At - Crossings[i].At <= TableBunchMs)
                    ++End;
            RunUntil(Crossings[End - 1].At);
            const int Before = CriticalBufferWriteCount();
            for (size_t k = i; k < End; ++k) {
                Decoder->Keep(Crossings[k].Sequence, Frame(Crossings[k]));
                Decoder->Send(Frame(Crossings[k]));
            }
            const int Sent = int(End - i);
            ASSERT_TRUE(ProcessEventsUntil([Before, Sent] { return CriticalBufferWriteCount() - Before >= Sent; }))
                << "crossing " << i;
            const int32_t Lines = CurrentRunRace->NoPush;
            Tick();
            ASSERT_GE(CurrentRunRace->NoPush, Lines + Sent) << "crossings " << i << " to " << End - 1 << " in one tick";
            i = End;
        }
    }

    // The program stops after Crossings[Stop - 1]; the next crossings happen while it is down
    // (the decoder keeps them) and it is running again 5 s after the last of them.
    size_t StopAndResume(size_t Stop)
    {
        const TStopKind Kind = GetParam().Stop;
        ProgramStopsAndRestarts(Kind != TStopKind::FatalSignal, Kind == TStopKind::OlderCrashState);
        if (HasFatalFailure())
            return Stop;
        size_t Down = Stop;
        while (Down < Crossings.size() && Crossings[Down].At < Crossings[Stop].At + 6000) {
            Decoder->Keep(Crossings[Down].Sequence, Frame(Crossings[Down]));
            ++Down;
        }
        const int64_t Back = Crossings[Down - 1].At + 5000;
        AdvanceClockForTest(Back - Now);
        Now = Back;
        CheckStartRace(true, 0);
        EXPECT_TRUE(RunRaceForm);
        if (!RunRaceForm)
            return Down;
        EXPECT_EQ(RaceSessionKind, QChar(SESSION_RACE_RESUMED));
        KeepScreenTimerOut();
        FinishStartOnTheDecodersAnswers();
        SetRaceLength(0, TableRaceMinutes);
        // What the decoder sent while the program was down comes when the resume asks for it.
        EXPECT_TRUE(ProcessEventsUntil([this] { return !Decoder->ResendRequests().isEmpty(); }));
        // Every crossing up to Down is a line of the history once the ring is worked off: read back
        // from the interim copy, or sent again by the decoder.
        const int Wanted = int(Down);
        for (int i = 0; i < 400 && CurrentRunRace->NoPush < Wanted; ++i) {
            ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }, 50);
            Tick();
        }
        EXPECT_EQ(CurrentRunRace->NoPush, Wanted);
        return Down;
    }

    void RunUntilClosed()
    {
        for (int i = 0; i < 400000 / TableTickMs && RaceRunningState != RUNNING_RACE_FINISHED; ++i)
            Tick();
    }

    // What the decoder's crossings make of each car: its race times lap by lap.
    std::map<int, std::vector<int32_t>> ExpectedTimes() const
    {
        std::map<int, std::vector<int32_t>> Times;
        for (const TTableCrossing& Crossing : Crossings)
            if (Crossing.At <= FinishingAt.at(Crossing.Car))
                Times[Crossing.Car].push_back(int32_t(Crossing.At - OwnStart.at(Crossing.Car)));
        return Times;
    }
    // The lap list of Car up to its end (a negative value, or a run of zeros late in the list).
    std::vector<int32_t> HeldTimes(const TResizeRunRaceDriver& D, int Car) const
    {
        std::vector<int32_t> Times;
        for (int Lap = LapsStart + 1; Lap <= 100; ++Lap) {
            const int32_t Time = D.RaceTimes.GetValue(Car, Lap);
            if (Time < 0 || (Lap > 10 && Time == 0 && D.RaceTimes.GetValue(Car, Lap + 1) == 0))
                break;
            Times.push_back(Time);
        }
        return Times;
    }
    // The result each car should have: its final time (the best run of laps when qualifying on
    // fastest laps), and the order of the cars.
    int32_t ExpectedFinalTime(const std::vector<int32_t>& Times) const
    {
        if (GetParam().Method != START_FASTEST_LAPS)
            return Times.back();
        const size_t Run = LivePreferences->FastestLapsNum;
        int32_t Best = 0;
        // Times hold lap 0 at 0 first: a run of Run laps ends at index Run or later.
        for (size_t End = Run; End < Times.size(); ++End) {
            const int32_t T = Times[End] - Times[End - Run];
            if (Best == 0 || T < Best)
                Best = T;
        }
        return Best;
    }
    std::vector<int> ExpectedOrder() const
    {
        const std::map<int, std::vector<int32_t>> Times = ExpectedTimes();
        std::vector<int> Order;
        for (int Car = 1; Car <= TableCars; ++Car)
            Order.push_back(Car);
        const bool Qualifying = GetParam().Method == START_FASTEST_LAPS;
        std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
            const auto& TA = Times.at(A);
            const auto& TB = Times.at(B);
            if (!Qualifying && TA.size() != TB.size())
                return TA.size() > TB.size();
            return ExpectedFinalTime(TA) < ExpectedFinalTime(TB);
        });
        return Order;
    }

    void ExpectRaceAsCrossed(TResizeRunRace& Race, bool Stored)
    {
        SCOPED_TRACE(Stored ? "as stored" : "as the race holds it");
        const TResizeRunRaceDriver& D = *Race.Drivers[0];
        const std::map<int, std::vector<int32_t>> Expected = ExpectedTimes();
        for (int Car = 1; Car <= TableCars; ++Car) {
            SCOPED_TRACE(testing::Message() << "car " << Car);
            const std::vector<int32_t>& Times = Expected.at(Car);
            const std::vector<int32_t> Held = HeldTimes(D, Car);
            ASSERT_EQ(Held.size(), Times.size()) << testing::PrintToString(Held) << " held, the decoder's "
                                                 << testing::PrintToString(Times);
            for (size_t Lap = 0; Lap < Times.size(); ++Lap)
                EXPECT_NEAR(Held[Lap], Times[Lap], 1) << "lap " << LapsStart + 1 + int(Lap);
            EXPECT_NEAR(D.FinalTime.GetValue(Car), ExpectedFinalTime(Times), 1);
            // A stored qualifying race counts the laps of its best run; a race as it runs, all.
            const bool RunOnly = Stored && GetParam().Method == START_FASTEST_LAPS;
            EXPECT_EQ(D.LapsDone.GetValue(Car), RunOnly ? int(LivePreferences->FastestLapsNum) : LapsStart + int(Times.size()));
            EXPECT_EQ(D.Finished.GetValue(Car), QLatin1Char('O'));
        }
        GetPos(LapsStart, true, false, &Race);
        const std::vector<int> Order = ExpectedOrder();
        for (size_t Place = 0; Place < Order.size(); ++Place)
            EXPECT_EQ(D.RacePosition.GetValue(Order[Place]), int(Place) + 1) << "car " << Order[Place];
        // Each crossing is one line of the history: a lap up to the car's finish, none after it.
        std::map<uint32_t, QChar> StatusOf;
        for (int Line = 1; Line <= Race.NoPush; ++Line)
            if (Race.History.TxNum.GetValue(Line) != 0) {
                const uint32_t Sequence = uint32_t(Race.History.Sequence.GetValue(Line));
                EXPECT_FALSE(StatusOf.count(Sequence)) << "passing " << Sequence << " twice in the history";
                StatusOf[Sequence] = Race.History.Status.GetValue(Line);
            }
        // Every line has the race's one time base, the decoder's time from the start stamp, on
        // either side of a stop: whatever reads the history back reads each crossing's own time.
        std::map<uint32_t, int32_t> TimeOf;
        for (int Line = 1; Line <= Race.NoPush; ++Line)
            if (Race.History.TxNum.GetValue(Line) != 0)
                TimeOf[uint32_t(Race.History.Sequence.GetValue(Line))] = int32_t(Race.History.Time.GetValue(Line));
        for (const TTableCrossing& Crossing : Crossings)
            EXPECT_NEAR(TimeOf[Crossing.Sequence], Crossing.At, 1) << "the history's time of passing " << Crossing.Sequence;
        for (const TTableCrossing& Crossing : Crossings) {
            ASSERT_TRUE(StatusOf.count(Crossing.Sequence)) << "passing " << Crossing.Sequence << " not in the history";
            const QChar Status = StatusOf[Crossing.Sequence];
            if (Crossing.At < FinishingAt.at(Crossing.Car))
                EXPECT_EQ(Status, QChar(LAP_VALID)) << Crossing.Sequence;
            else if (Crossing.At == FinishingAt.at(Crossing.Car))
                EXPECT_EQ(Status, QChar(LAP_FINISHED)) << Crossing.Sequence;
            else
                EXPECT_EQ(Status, QChar(LAP_ALREADY_FINISHED)) << Crossing.Sequence;
        }
    }

    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    // The clock since the race's start stamp as the start was pressed.
    int64_t Now = 0;
    int64_t StartCallsMs = 0;
    int LapsStart = 0;
    int64_t RollingZero = 0;
    std::map<int, int64_t> ReleasedAt;
    std::map<int, int64_t> OwnStart;
    std::map<int, int64_t> FinishingAt;
    std::vector<TTableCrossing> Crossings;
};

TEST_P(EveryStartMethodTest, EveryLapOfEveryCarIsTheDecodersOwn)
{
    const TStartMethodCase& Case = GetParam();
    StartRace();
    ASSERT_FALSE(HasFatalFailure());
    const bool LapZero = Case.From == TTimedFrom::OwnFirstCrossing;
    ASSERT_EQ(LapsStart, LapZero ? -1 : 0) << "the first crossing is lap " << (LapZero ? 0 : 1);
    RunReleases();
    ASSERT_FALSE(HasFatalFailure());
    PlanCrossings(Now + Case.FirstCrossingMs);
    ASSERT_FALSE(HasFatalFailure());
    uint32_t Sequence = 0;
    for (TTableCrossing& Crossing : Crossings)
        Crossing.Sequence = ++Sequence;

    size_t Next = 0;
    if (Case.StopAfter > 0) {
        RunCrossings(0, Case.StopAfter);
        ASSERT_FALSE(HasFatalFailure());
        Next = StopAndResume(Case.StopAfter);
        ASSERT_FALSE(HasFatalFailure());
    }
    RunCrossings(Next, Crossings.size());
    ASSERT_FALSE(HasFatalFailure());
    // A rolling start's clock started at the first crossing, after the start stamp; a race taken up
    // again knows it still.
    if (Case.From == TTimedFrom::FirstCrossing) {
        EXPECT_EQ(RaceRun.RollingStartOffset, RollingZero);
    }
    ExpectRaceAsCrossed(*CurrentRunRace, false);

    RunUntilClosed();
    ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    std::unique_ptr<TResizeRunRace> Stored;
    ASSERT_TRUE(LoadRaceResult(Stored, QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat")), false, false));
    ExpectRaceAsCrossed(*Stored, true);
}

// The race screen at 1366x768 halfway through the race, every car's laps from its first
// crossing on: a picture for whoever checks the screen by eye.
TEST_P(EveryStartMethodTest, PictureOfTheRaceScreenHalfway)
{
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_START_METHOD_RACE");
    if (GrabFile.isEmpty() || GetParam().StopAfter != 0 || !QString::fromLatin1(GetParam().Name).endsWith(QStringLiteral("Late")))
        GTEST_SKIP() << "no picture asked for";
    StartRace();
    ASSERT_FALSE(HasFatalFailure());
    RunReleases();
    PlanCrossings(Now + GetParam().FirstCrossingMs);
    uint32_t Sequence = 0;
    for (TTableCrossing& Crossing : Crossings)
        Crossing.Sequence = ++Sequence;
    RunCrossings(0, Crossings.size() / 2);
    ASSERT_FALSE(HasFatalFailure());
    RunRaceForm->resize(1366, 768);
    RunRaceForm->show();
    QTest::qWait(300);
    const QString Name = QFileInfo(GrabFile).completeBaseName() + QLatin1Char('-') + QString::fromLatin1(GetParam().Name);
    EXPECT_TRUE(RunRaceForm->grab().save(QFileInfo(GrabFile).dir().filePath(Name + QStringLiteral(".png"))));
}

std::string StartMethodCaseName(const ::testing::TestParamInfo<TStartMethodCase>& Info) { return Info.param.Name; }

// Heads-up and rolling starts: the first crossing half a second and fifteen seconds after the
// start, spread and bunched; a stop mid-race.
INSTANTIATE_TEST_SUITE_P(
    GridStarts, EveryStartMethodTest,
    ::testing::Values(TStartMethodCase{"HeadsUpSoon", START_HEADS_UP, TTimedFrom::Start, false, 500, false, 0},
                      TStartMethodCase{"HeadsUpLateBunched", START_HEADS_UP, TTimedFrom::Start, false, 15000, true, 0},
                      TStartMethodCase{"HeadsUpStopped", START_HEADS_UP, TTimedFrom::Start, false, 500, false, 25},
                      TStartMethodCase{"RollingSoon", START_ROLLING, TTimedFrom::FirstCrossing, false, 500, false, 0},
                      TStartMethodCase{"RollingSoonBunched", START_ROLLING, TTimedFrom::FirstCrossing, false, 500, true, 0},
                      TStartMethodCase{"RollingLate", START_ROLLING, TTimedFrom::FirstCrossing, false, 15000, false, 0},
                      TStartMethodCase{"RollingLateBunched", START_ROLLING, TTimedFrom::FirstCrossing, false, 15000, true, 0},
                      TStartMethodCase{"RollingLateStopped", START_ROLLING, TTimedFrom::FirstCrossing, false, 15000, false, 25},
                      TStartMethodCase{"RollingLateBunchedStopped", START_ROLLING, TTimedFrom::FirstCrossing, false, 15000,
                                       true, 30},
                      TStartMethodCase{"RollingStoppedWithoutCopies", START_ROLLING, TTimedFrom::FirstCrossing, false, 15000,
                                       false, 25, false},
                      TStartMethodCase{"HeadsUpStoppedByAFatalSignal", START_HEADS_UP, TTimedFrom::Start, false, 500, false, 25,
                                       true, TStopKind::FatalSignal},
                      TStartMethodCase{"RollingLateStoppedByAFatalSignal", START_ROLLING, TTimedFrom::FirstCrossing, false,
                                       15000, false, 25, true, TStopKind::FatalSignal},
                      TStartMethodCase{"RollingLateStoppedWithAnOlderCrashState", START_ROLLING, TTimedFrom::FirstCrossing,
                                       false, 15000, false, 25, true, TStopKind::OlderCrashState}),
    StartMethodCaseName);

// Staggered and IFMAR starts and qualifying on fastest laps: each car on its own clock.
INSTANTIATE_TEST_SUITE_P(
    OwnClockStarts, EveryStartMethodTest,
    ::testing::Values(
        TStartMethodCase{"IndividualGridSpread", START_INDIVIDUAL_GRID, TTimedFrom::Release, true, 500, false, 0},
        TStartMethodCase{"IndividualGridLateBunched", START_INDIVIDUAL_GRID, TTimedFrom::Release, true, 15000, true, 0},
        TStartMethodCase{"IndividualGridStopped", START_INDIVIDUAL_GRID, TTimedFrom::Release, true, 500, false, 25},
        TStartMethodCase{"IfmarCalledSpread", START_IFMAR_CALLED, TTimedFrom::OwnFirstCrossing, true, 500, false, 0},
        TStartMethodCase{"IfmarCalledNoSpread", START_IFMAR_CALLED, TTimedFrom::OwnFirstCrossing, false, 15000, true, 0},
        TStartMethodCase{"IfmarCalledStopped", START_IFMAR_CALLED, TTimedFrom::OwnFirstCrossing, false, 500, false, 25},
        TStartMethodCase{"IfmarUncalledSoon", START_IFMAR_UNCALLED, TTimedFrom::OwnFirstCrossing, false, 500, false, 0},
        TStartMethodCase{"IfmarUncalledLateBunched", START_IFMAR_UNCALLED, TTimedFrom::OwnFirstCrossing, false, 15000, true, 0},
        TStartMethodCase{"IfmarUncalledStopped", START_IFMAR_UNCALLED, TTimedFrom::OwnFirstCrossing, false, 15000, true, 30},
        TStartMethodCase{"IfmarUncalledStoppedWithoutCopies", START_IFMAR_UNCALLED, TTimedFrom::OwnFirstCrossing, false, 500,
                         false, 25, false},
        TStartMethodCase{"FastestLapsSoon", START_FASTEST_LAPS, TTimedFrom::OwnFirstCrossing, false, 500, false, 0},
        TStartMethodCase{"FastestLapsLateBunched", START_FASTEST_LAPS, TTimedFrom::OwnFirstCrossing, false, 15000, true, 0},
        TStartMethodCase{"FastestLapsStopped", START_FASTEST_LAPS, TTimedFrom::OwnFirstCrossing, false, 500, false, 25},
        TStartMethodCase{"IfmarCalledStoppedByAFatalSignal", START_IFMAR_CALLED, TTimedFrom::OwnFirstCrossing, false, 500,
                         false, 25, true, TStopKind::FatalSignal},
        TStartMethodCase{"IfmarUncalledStoppedWithAnOlderCrashState", START_IFMAR_UNCALLED, TTimedFrom::OwnFirstCrossing,
                         false, 15000, true, 30, true, TStopKind::OlderCrashState},
        TStartMethodCase{"IndividualGridStoppedWithAnOlderCrashState", START_INDIVIDUAL_GRID, TTimedFrom::Release, true,
                         500, false, 25, true, TStopKind::OlderCrashState}),
    StartMethodCaseName);

}  // namespace
