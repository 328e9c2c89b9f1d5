// A one-minute race timed by the test's network decoder on loopback, the program killed mid-race
// (or before the race's first passing) and started again after the race's end, the resume said
// yes to: the race waits for the passings the decoder sends again and stores every crossing up to
// each car's finish, in its place; a decoder that sends nothing (or not all) ends the wait after
// ten seconds without a new passing, and the operator is told what did not come.
#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/PassingBuffer.h"
#include "decoder/TransponderTest.h"
#include "decoder/TransponderTestForm.h"
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvLog.h"
#include "model/DataLinesAndTexts.h"
#include "model/GlobalData.h"
#include "model/PassingStatus.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "progression/FinishingPositions.h"
#include "progression/RaceResultFile.h"
#include "race/CloseRace.h"
#include "race/RaceResume.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RaceTick.h"
#include "race/RunRaceForm.h"
#include "support/TestSupport.h"

#include "LoopbackDecoderRace.h"
#include "RunRaceFormTestAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint64_t LateDecoderClock = 1'650'000'000'000'000;
constexpr int32_t LateDecoderNumber = 1601;
constexpr int32_t LateFirstTransponder = 7300000;
constexpr int LateCars = 4;
constexpr int64_t LateTickMs = 50;
constexpr int64_t LateRaceMs = 60000;
// The program is started again this long after it stopped.
constexpr int64_t LateDownMs = 73000;
// The decoder numbers this race's passings from here; two of a race before come first.
constexpr uint32_t LateFirstSequence = 501;

struct TLateCrossing {
    int64_t At;  // race time, on the decoder's clock
    int Car;
    uint32_t Sequence = 0;
};

// Where the program stops, and how.
struct TLateCase {
    const char* Name;
    int64_t FaultAt;  // race time of the stop
    bool Killed;      // kill -9 (else a fatal signal that restarts it)
};

void PrintTo(const TLateCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ResumedAfterItsEndTest : public TLoopbackDecoderRaceTest {
protected:
    void SetUp() override
    {
        TLoopbackDecoderRaceTest::SetUp();
        EnterRace(1);
        LinkLoopbackDecoder(LateDecoderNumber, LateDecoderClock, LateCars);
        // The finish rules as set by default: 30 s for the last lap, idle cars force-finished
        // after 120 s; interim copies.
        LivePreferences->MaximumLastLap = 30;
        LivePreferences->ForceFinishInterval = 120;
        LivePreferences->SaveRaceInterval = 15;
        Lines.emplace(StatusBarMessageRoutine, [this](const QString& Text, const QString&) { StatusLines.append(Text); });
        PlanCrossings(LateFirstSequence);
    }
    void TearDown() override
    {
        Lines.reset();
        TLoopbackDecoderRaceTest::TearDown();
    }

    // The race Overall (its race row the same number) of the four cars, a minute long.
    static void EnterRace(int Overall)
    {
        for (int Slot = 1; Slot <= LateCars; ++Slot) {
            RaceEntries->Name.SetValue(Overall, Slot, QStringLiteral("Racer %1").arg(Slot));
            RaceEntries->AMBrc.SetValue(Overall, Slot, LateFirstTransponder + Slot);
        }
        RaceData->DurnMth.SetValue(Overall, 1);
        OverallRaces->RaceTime.SetValue(Overall, int(LateRaceMs / 60000));
    }
    // Each car's crossings: laps of 8 to 10 s, until its time is past the race's minute, and one
    // crossing more after its finish (or, with CoolDownUntil, cool-down laps on until that race
    // time). Numbered in the order they happen.
    void PlanCrossings(uint32_t FirstSequence, int64_t CoolDownUntil = 0)
    {
        Crossings.clear();
        FinishingAt.clear();
        for (int Car = 1; Car <= LateCars; ++Car) {
            int64_t At = 2600 + 700 * Car;
            for (int Lap = 0;; ++Lap) {
                if (std::abs(At - LateRaceMs) < 400)
                    At += 800;
                Crossings.push_back({At, Car});
                if (FinishingAt.count(Car) && At > CoolDownUntil)
                    break;
                if (At > LateRaceMs)
                    FinishingAt[Car] = At;
                At += 8000 + 450 * Car + ((Lap * 7919 + Car * 104729) % 900) - 450;
            }
        }
        std::stable_sort(Crossings.begin(), Crossings.end(), [](const auto& A, const auto& B) { return A.At < B.At; });
        uint32_t Sequence = FirstSequence;
        for (TLateCrossing& Crossing : Crossings)
            Crossing.Sequence = Sequence++;
    }

    void StartRace()
    {
        // The decoder still holds the last two passings of the race before.
        for (uint32_t Sequence : {LateFirstSequence - 2, LateFirstSequence - 1})
            Decoder->Keep(Sequence, PassingFrame(LateDecoderNumber, uint32_t(LateFirstTransponder + 1), DecoderClockAtStart - 90'000'000, Sequence));
        const TTimeStamp Started = TimeStampNow();
        const uint64_t AtStart = DecoderClockAtStart;
        Decoder->FollowClock([Started, AtStart] { return AtStart + uint64_t(TimeStampDiff(Started, TimeStampNow())) * 1000; });
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_RACE), 0);
        ASSERT_TRUE(RunRaceForm);
        FinishStartOnTheDecodersAnswers();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(CurrentRaceTime, LateRaceMs);
        MinimumLapTime = 0;
        // The start calls take their time before the race's zero; the decoder's clock runs on.
        StartCallsMs = TimeStampDiff(Started, RaceStartTime);
        LapsStart = RaceRun.LapsStart;
    }
    void Tick()
    {
        AdvanceClockForTest(LateTickMs);
        Now += LateTickMs;
        if (RunRaceForm)
            RunRaceForm->RunRaceTimerTimer();
        QCoreApplication::processEvents();
        if (ClosedAt < 0 && RaceRunningState != RUNNING_RACE)
            ClosedAt = Now;
    }
    void RunUntil(int64_t At)
    {
        while (Now < At && RaceRunningState == RUNNING_RACE)
            Tick();
    }
    QByteArray Frame(const TLateCrossing& Crossing) const
    {
        return PassingFrame(LateDecoderNumber, uint32_t(LateFirstTransponder + Crossing.Car),
                            DecoderClockAtStart + uint64_t(StartCallsMs + Crossing.At) * 1000, Crossing.Sequence);
    }
    // The crossings before FaultAt happen with the program running: each is taken on its tick.
    void RunUntilTheFault(int64_t FaultAt)
    {
        for (const TLateCrossing& Crossing : Crossings) {
            if (Crossing.At >= FaultAt)
                break;
            RunUntil(Crossing.At);
            Decoder->Keep(Crossing.Sequence, Frame(Crossing));
            const int Before = CriticalBufferWriteCount();
            Decoder->Send(Frame(Crossing));
            ASSERT_TRUE(ProcessEventsUntil([Before] { return CriticalBufferWriteCount() > Before; }));
            Tick();
            ++TakenBeforeFault;
        }
        RunUntil(FaultAt);
    }
    // The program stops at FaultAt; every later crossing happens while it is down (the decoder
    // keeps it, but for those Lost), and it is taken up again LateDownMs after the stop. The
    // decoder's answer to the request waits for the test, as one on the network may come after
    // the race's first ticks.
    void StopsAndIsResumedAfterTheEnd(const TLateCase& Case, const std::set<uint32_t>& Lost = {})
    {
        RunUntilTheFault(Case.FaultAt);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(RaceRunningState, RUNNING_RACE);
        ProgramStopsAndRestarts(Case.Killed, false);
        ASSERT_FALSE(HasFatalFailure());
        for (const TLateCrossing& Crossing : Crossings)
            if (Crossing.At >= Case.FaultAt && !Lost.count(Crossing.Sequence))
                Decoder->Keep(Crossing.Sequence, Frame(Crossing));
        const int64_t Back = Case.FaultAt + LateDownMs;
        AdvanceClockForTest(Back - Now);
        Now = Back;
        Decoder->HoldResendAnswers();
        CheckStartRace(true, 0);
        ASSERT_TRUE(RunRaceForm);
        ASSERT_EQ(RaceSessionKind, QChar(SESSION_RACE_RESUMED));
        FinishStartOnTheDecodersAnswers();
        ASSERT_FALSE(HasFatalFailure());
        MinimumLapTime = 0;
        ASSERT_TRUE(ProcessEventsUntil([this] { return !Decoder->ResendRequests().isEmpty(); }));
        AskedAt = Now;
        // The race's first ticks come before the decoder's answer.
        for (int i = 0; i < 5; ++i)
            Tick();
    }
    // The decoder's answer comes: its passings are in the ring before the next tick.
    void DecoderAnswers(int Resent)
    {
        const int Before = CriticalBufferWriteCount();
        Decoder->ReleaseResendAnswers();
        ASSERT_TRUE(ProcessEventsUntil([Before, Resent] { return CriticalBufferWriteCount() - Before >= Resent; }))
            << CriticalBufferWriteCount() - Before << " of " << Resent;
    }
    int ResentAfterTheFault(const std::set<uint32_t>& Lost = {}) const
    {
        int Resent = 0;
        for (const TLateCrossing& Crossing : Crossings)
            Resent += !Lost.count(Crossing.Sequence) && Crossing.Sequence >= Crossings[size_t(TakenBeforeFault)].Sequence;
        return Resent;
    }

    // The race time of car Car's finish: its first crossing after the race's minute that came
    // (none: -1).
    int64_t FinishOf(int Car, const std::set<uint32_t>& Missing) const
    {
        for (const TLateCrossing& Crossing : Crossings)
            if (Crossing.Car == Car && Crossing.At > LateRaceMs && !Missing.count(Crossing.Sequence))
                return Crossing.At;
        return -1;
    }
    // Each car's race times lap by lap as the decoder's crossings make them (those up to its finish
    // that came); its finish; its place.
    std::map<int, std::vector<int32_t>> ExpectedTimes(const std::set<uint32_t>& Missing) const
    {
        std::map<int, std::vector<int32_t>> Times;
        for (int Car = 1; Car <= LateCars; ++Car)
            Times[Car];
        for (const TLateCrossing& Crossing : Crossings) {
            const int64_t Finish = FinishOf(Crossing.Car, Missing);
            if ((Finish < 0 || Crossing.At <= Finish) && !Missing.count(Crossing.Sequence))
                Times[Crossing.Car].push_back(int32_t(Crossing.At));
        }
        return Times;
    }
    std::vector<int32_t> HeldTimes(const TResizeRunRaceDriver& D, int Car) const
    {
        std::vector<int32_t> Times;
        for (int Lap = LapsStart + 1; Lap <= D.LapsDone.GetValue(Car); ++Lap)
            Times.push_back(D.RaceTimes.GetValue(Car, Lap));
        return Times;
    }
    // The stored race against the decoder's crossings, but Missing, which never came.
    void ExpectStoredAsCrossed(const std::set<uint32_t>& Missing, QChar Unfinished)
    {
        std::unique_ptr<TResizeRunRace> Stored;
        ASSERT_TRUE(LoadRaceResult(Stored, RaceResultFileName(SaveDirectory, OverallRaceNumber), false, false));
        const TResizeRunRaceDriver& D = *Stored->Drivers[0];
        const std::map<int, std::vector<int32_t>> Expected = ExpectedTimes(Missing);
        std::vector<int> Order;
        for (int Car = 1; Car <= LateCars; ++Car) {
            SCOPED_TRACE(testing::Message() << "car " << Car);
            const std::vector<int32_t>& Times = Expected.at(Car);
            EXPECT_EQ(HeldTimes(D, Car), Times);
            EXPECT_EQ(D.LapsDone.GetValue(Car), LapsStart + int(Times.size()));
            if (!Times.empty()) {
                EXPECT_EQ(D.FinalTime.GetValue(Car), Times.back());
            }
            const bool CameToTheLine = !Times.empty() && Times.back() == FinishOf(Car, Missing);
            EXPECT_EQ(D.Finished.GetValue(Car), CameToTheLine ? QChar(u'O') : Unfinished);
            Order.push_back(Car);
        }
        std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
            const auto& TA = Expected.at(A);
            const auto& TB = Expected.at(B);
            if (TA.size() != TB.size())
                return TA.size() > TB.size();
            return TA.back() < TB.back();
        });
        GetPos(LapsStart, true, false, Stored.get());
        for (size_t Place = 0; Place < Order.size(); ++Place)
            EXPECT_EQ(D.RacePosition.GetValue(Order[Place]), int(Place) + 1) << "car " << Order[Place];
        // Every crossing that came is one line of the history: a lap up to its car's finish, the
        // finish, and none after it.
        std::map<uint32_t, QChar> StatusOf;
        for (int Line = 1; Line <= Stored->NoPush; ++Line)
            if (Stored->History.TxNum.GetValue(Line) != 0) {
                const uint32_t Sequence = uint32_t(Stored->History.Sequence.GetValue(Line));
                EXPECT_FALSE(StatusOf.count(Sequence)) << "passing " << Sequence << " twice in the history";
                StatusOf[Sequence] = Stored->History.Status.GetValue(Line);
            }
        for (const TLateCrossing& Crossing : Crossings) {
            if (Missing.count(Crossing.Sequence)) {
                EXPECT_FALSE(StatusOf.count(Crossing.Sequence)) << Crossing.Sequence;
                continue;
            }
            ASSERT_TRUE(StatusOf.count(Crossing.Sequence)) << "passing " << Crossing.Sequence << " not in the history";
            const int64_t Finish = FinishOf(Crossing.Car, Missing);
            const QChar Wanted = Finish < 0 || Crossing.At < Finish ? QChar(LAP_VALID)
                                 : Crossing.At == Finish           ? QChar(LAP_FINISHED)
                                                                   : QChar(LAP_ALREADY_FINISHED);
            EXPECT_EQ(StatusOf[Crossing.Sequence], Wanted) << "passing " << Crossing.Sequence;
        }
    }

    std::vector<TLateCrossing> Crossings;
    std::map<int, int64_t> FinishingAt;
    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    // The clock since the start was pressed.
    int64_t Now = 0;
    int64_t StartCallsMs = 0;
    // What the decoder's clock reads when the start is pressed.
    uint64_t DecoderClockAtStart = LateDecoderClock;
    int64_t AskedAt = 0;
    // The clock when the race was found closed after a tick (-1: not yet).
    int64_t ClosedAt = -1;
    int LapsStart = 0;
    int TakenBeforeFault = 0;
    QStringList StatusLines;
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> Lines;
};

class ResumedAfterItsEndCaseTest : public ResumedAfterItsEndTest, public testing::WithParamInterface<TLateCase> {};

TEST_P(ResumedAfterItsEndCaseTest, EveryCrossingTheDecoderSendsAgainIsStoredUpToEachCarsFinish)
{
    StartRace();
    ASSERT_FALSE(HasFatalFailure());
    StopsAndIsResumedAfterTheEnd(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    // Past the race's end and its last-lap limit, the race waits for what the decoder sends again.
    ASSERT_EQ(RaceRunningState, RUNNING_RACE) << "closed before the decoder answered";

    DecoderAnswers(ResentAfterTheFault() + (TakenBeforeFault == 0 ? 2 : 0));
    ASSERT_FALSE(HasFatalFailure());
    // Once the passings up to the decoder's newest are in, the race closes: no need to wait for
    // a quiet decoder.
    for (int i = 0; i < 20 && RaceRunningState == RUNNING_RACE; ++i)
        Tick();
    ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    EXPECT_LT(Now - AskedAt, ResentPassingsQuietMs / 2);
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Passings missed while Tarvex was stopped: all received.")))
        << StatusLines.join(QStringLiteral(" | ")).toStdString();
    ExpectStoredAsCrossed({}, QChar(u' '));
}

INSTANTIATE_TEST_SUITE_P(Stops, ResumedAfterItsEndCaseTest,
    testing::Values(TLateCase{"MidRace", 30800, true}, TLateCase{"MidRaceByAFatalSignal", 30800, false},
                    TLateCase{"BeforeTheFirstPassing", 1500, true}),
    [](const testing::TestParamInfo<TLateCase>& Info) { return std::string(Info.param.Name); });

// A decoder that does not answer, or does not send all it says it holds: the race waits ten
// seconds from the last new passing on the program's clock, then ends the wait, names what did
// not come and closes.
struct TQuietCase {
    const char* Name;
    bool Silent;          // it never answers the request
    bool OperatorFinishes;  // the operator presses "Finish" while the race waits
};

void PrintTo(const TQuietCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ResumedAfterItsEndQuietTest : public ResumedAfterItsEndTest, public testing::WithParamInterface<TQuietCase> {};

TEST_P(ResumedAfterItsEndQuietTest, TheWaitEndsAfterTenSecondsWithoutANewPassingAndNamesWhatIsMissing)
{
    const TQuietCase& Case = GetParam();
    StartRace();
    ASSERT_FALSE(HasFatalFailure());
    // Racer 2's third crossing after the stop never comes.
    std::vector<uint32_t> AfterTheStop;
    for (const TLateCrossing& Crossing : Crossings)
        if (Crossing.At >= 30800 && Crossing.Car == 2)
            AfterTheStop.push_back(Crossing.Sequence);
    ASSERT_GE(AfterTheStop.size(), 4u);
    const std::set<uint32_t> Lost = {AfterTheStop[2]};
    if (Case.Silent)
        Decoder->IgnoreResends();
    StopsAndIsResumedAfterTheEnd(TLateCase{"MidRace", 30800, true}, Lost);
    ASSERT_FALSE(HasFatalFailure());
    int64_t LastNew = AskedAt;
    if (!Case.Silent) {
        DecoderAnswers(ResentAfterTheFault(Lost));
        ASSERT_FALSE(HasFatalFailure());
        Tick();
        LastNew = Now;
    }
    if (Case.OperatorFinishes) {
        QWidget* Finish = TRunRaceFormTestAccess(RunRaceForm.data()).ToolButton(QStringLiteral("ForceFinishToolButton"));
        ASSERT_NE(Finish, nullptr);
        ASSERT_TRUE(Finish->isEnabled());
        // The finish ends the wait at once and closes the race.
        QTest::mouseClick(Finish, Qt::LeftButton);
        QCoreApplication::processEvents();
    } else {
        // Short of ten seconds without a new passing the race waits.
        RunUntil(LastNew + ResentPassingsQuietMs - LateTickMs);
        ASSERT_EQ(RaceRunningState, RUNNING_RACE) << "closed " << Now - LastNew << " ms after the last new passing";
        Tick();
        Tick();
    }
    ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    EXPECT_EQ(RaceCloseReason, Case.OperatorFinishes ? CLOSE_FORCE_FINISH : CLOSE_RACE_OVER);
    const QString Missing = Case.Silent ? QStringLiteral("decoder %1 sent none of those after %2")
                                              .arg(LateDecoderNumber).arg(Crossings[size_t(TakenBeforeFault) - 1].Sequence)
                                        : QStringLiteral("decoder %1: %2").arg(LateDecoderNumber).arg(*Lost.begin());
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Passings missed while Tarvex was stopped, not received: ") + Missing))
        << StatusLines.join(QStringLiteral(" | ")).toStdString();

    // What came is stored; what did not is not made up. A car that never reached the line again
    // is no finisher.
    std::set<uint32_t> Missed = Lost;
    if (Case.Silent)
        for (const TLateCrossing& Crossing : Crossings)
            if (Crossing.At >= 30800)
                Missed.insert(Crossing.Sequence);
    ExpectStoredAsCrossed(Missed, QChar(u' '));
}

INSTANTIATE_TEST_SUITE_P(Decoders, ResumedAfterItsEndQuietTest,
    testing::Values(TQuietCase{"Silent", true, false}, TQuietCase{"OnePassingLost", false, false},
                    TQuietCase{"SilentAndTheOperatorFinishes", true, true}),
    [](const testing::TestParamInfo<TQuietCase>& Info) { return std::string(Info.param.Name); });

// The decoder goes away in the middle of the race (its connection closed, as by a cable pulled or
// a power cycle) and takes connections again five seconds later: the race screen says so at once
// and the call is made, the read error is logged once, the link is connected again as soon as the
// decoder answers, and the passings made meanwhile are asked for again: every lap of every car is
// stored as the decoder sent it.
class DecoderGoesAwayTest : public ResumedAfterItsEndTest {
protected:
    // Ticks on the clock where it stands (the reader notices the break on its own time) until Done.
    bool TicksUntil(const std::function<bool()>& Done)
    {
        return ProcessEventsUntil([&] {
            if (RunRaceForm)
                RunRaceForm->RunRaceTimerTimer();
            return Done();
        }, DecoderAnswerLimitMs);
    }
    // Ticks with the program's clock moving on (the reader's attempts to connect again are timed
    // on it) until Done.
    bool TicksOnTheClockUntil(const std::function<bool()>& Done)
    {
        return ProcessEventsUntil([&] {
            Tick();
            return Done();
        }, DecoderAnswerLimitMs);
    }
    // Sends Crossing as the decoder makes it, and the next tick takes it.
    void SentAndTaken(const TLateCrossing& Crossing)
    {
        const int Before = CriticalBufferWriteCount();
        Decoder->Send(Frame(Crossing));
        ASSERT_TRUE(ProcessEventsUntil([Before] { return CriticalBufferWriteCount() > Before; }));
        Tick();
    }
    // Crossing made at its time and taken; false for one made after the race closed, which goes
    // into NotSent.
    bool MadeAndTaken(const TLateCrossing& Crossing, std::set<uint32_t>& NotSent)
    {
        RunUntil(Crossing.At);
        if (RaceRunningState != RUNNING_RACE) {
            NotSent.insert(Crossing.Sequence);
            return false;
        }
        SentAndTaken(Crossing);
        return true;
    }
    void RunUntilClosed()
    {
        for (int i = 0; i < 200000 / int(LateTickMs) && RaceRunningState == RUNNING_RACE; ++i)
            Tick();
        ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    }
    // The log's lines that hold Text.
    int LoggedLines(const QString& Text) const
    {
        int Lines = 0;
        for (const QString& Line : QString::fromUtf8(ReadFileBytes(GetLogFileName())).split(QLatin1Char('\n')))
            Lines += Line.contains(Text);
        return Lines;
    }
};

TEST_F(DecoderGoesAwayTest, ADecoderThatGoesAwayMidRaceIsToldAndEveryLapItSentIsStored)
{
    LoggingInitialise(Path(QStringLiteral("trace.log")));
    TRecordingSpeechEngine* Speech = RestartSoundWithRecordingEngine();
    StartRace();
    ASSERT_FALSE(HasFatalFailure());
    auto* Alarm = RunRaceForm->findChild<QLabel*>(QStringLiteral("AlarmLabel"));
    ASSERT_TRUE(Alarm);
    constexpr int64_t GoesAt = 31800;
    constexpr int64_t BackAt = 36800;
    bool Gone = false;
    bool Back = false;
    int MadeWhileGone = 0;
    // The crossings after the race closed (each car's after its finish, once all have finished).
    std::set<uint32_t> NotSent;
    for (const TLateCrossing& Crossing : Crossings) {
        if (!Gone && Crossing.At >= GoesAt) {
            RunUntil(GoesAt);
            Decoder->GoAway();
            ASSERT_TRUE(TicksUntil([Alarm] { return !Alarm->isHidden(); })) << "the loss never shown";
            EXPECT_EQ(Alarm->text(), DecoderLostPanelText);
            const QStringList Spoken = Speech->SpokenTexts(SPEECH_MAIN_VOICE) + Speech->SpokenTexts(SPEECH_PRIORITY_VOICE);
            EXPECT_TRUE(Spoken.join(QLatin1Char('|')).contains(QStringLiteral("Warning, connection to decoder lost")))
                << Spoken.join(QStringLiteral(" | ")).toStdString();
            Gone = true;
        }
        if (Gone && !Back && Crossing.At >= BackAt) {
            RunUntil(BackAt);
            const int Connections = Decoder->Connections();
            ASSERT_TRUE(Decoder->ListenAgain());
            ASSERT_TRUE(TicksOnTheClockUntil([&] { return Decoder->Connections() > Connections; })) << "never connected again";
            ASSERT_TRUE(TicksUntil([this] { return !Decoder->ResendRequests().isEmpty(); })) << "nothing asked for again";
            EXPECT_EQ(Decoder->ResendRequests().first().first, Crossings[size_t(TakenBeforeFault)].Sequence);
            // Its answer: every passing made while it was gone, taken by the race.
            const QString AllIn = QStringLiteral("Passings missed while the decoder's connection was lost: all received.");
            ASSERT_TRUE(TicksUntil([&] { return StatusLines.contains(AllIn); })) << StatusLines.join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(Alarm->isHidden());
            Back = true;
        }
        RunUntil(Crossing.At);
        if (RaceRunningState != RUNNING_RACE) {
            NotSent.insert(Crossing.Sequence);
            continue;
        }
        Decoder->Keep(Crossing.Sequence, Frame(Crossing));
        if (Gone && !Back) {
            ++MadeWhileGone;
            continue;
        }
        SentAndTaken(Crossing);
        ASSERT_FALSE(HasFatalFailure());
        TakenBeforeFault += !Gone;
    }
    ASSERT_TRUE(Back);
    ASSERT_GT(MadeWhileGone, 0);
    RunUntilClosed();
    ASSERT_FALSE(HasFatalFailure());
    ExpectStoredAsCrossed(NotSent, QChar(u' '));
    LoggingClose(QStringLiteral("test over"));
    EXPECT_EQ(LoggedLines(QStringLiteral("error reading from TCP")), 1);
}

// How the decoder's link drops during a race, and whether the decoder answers the request for
// the passings it made meanwhile.
struct TOutageCase {
    const char* Name;
    TFakeNetworkDecoder::TDownMode Mode;
    bool Answers;
    // The race times of each drop and of the decoder's return (-1: it never comes back).
    std::vector<std::pair<int64_t, int64_t>> Outages;
};

void PrintTo(const TOutageCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DecoderOutageTest : public DecoderGoesAwayTest, public testing::WithParamInterface<TOutageCase> {
protected:
    // The decoder goes away at race time At, meeting new connections as Mode says, and the race
    // screen shows the loss. One that takes connections and closes them has taken three before
    // it comes back (the program's clock moves on meanwhile).
    void GoesAway(int64_t At, TFakeNetworkDecoder::TDownMode Mode)
    {
        RunUntil(At);
        Decoder->GoAway(Mode);
        ASSERT_TRUE(TicksUntil([] { return RaceRun.DecoderLostShown; })) << "the loss never shown";
        if (Mode != TFakeNetworkDecoder::TDownMode::AcceptsAndCloses)
            return;
        const int Taken = Decoder->Connections();
        ASSERT_TRUE(TicksOnTheClockUntil([&] { return Decoder->Connections() >= Taken + 3 || RaceRunningState != RUNNING_RACE; }))
            << "no connection taken while it was away";
    }
    // The decoder comes back at race time At (or now, when the clock is past it): it is connected
    // again and asked for the passings it made meanwhile. When it answers, the race has every one
    // of them before it goes on; Resent gets how many it sent again.
    void ComesBack(int64_t At, bool Answers, int& Resent)
    {
        RunUntil(At);
        const qsizetype Requests = Decoder->ResendRequests().size();
        const int ResentBefore = Decoder->ResentPassings();
        const qsizetype AllInBefore = StatusLines.count(LinkAllIn);
        ASSERT_TRUE(Decoder->ListenAgain());
        ASSERT_TRUE(TicksOnTheClockUntil([&] { return Decoder->ResendRequests().size() > Requests; })) << "nothing asked for again";
        if (Answers) {
            ASSERT_TRUE(TicksUntil([&] { return StatusLines.count(LinkAllIn) > AllInBefore; }))
                << StatusLines.join(QStringLiteral(" | ")).toStdString();
        }
        ASSERT_TRUE(Decoder->CaughtUp());
        Resent = Decoder->ResentPassings() - ResentBefore;
    }
    // The numbers of the log's lines "... N passings sent again", in order.
    std::vector<int> LoggedSentAgain() const
    {
        std::vector<int> Counts;
        static const QRegularExpression Sent(QStringLiteral("(\\d+) passings sent again"));
        for (const QString& Line : QString::fromUtf8(ReadFileBytes(GetLogFileName())).split(QLatin1Char('\n')))
            if (const QRegularExpressionMatch Match = Sent.match(Line); Match.hasMatch())
                Counts.push_back(Match.captured(1).toInt());
        return Counts;
    }

    const QString LinkAllIn = QStringLiteral("Passings missed while the decoder's connection was lost: all received.");
};

// The decoder's link drops (refusing connections, or taking them and closing them at once, as a
// decoder rebooting or serving another client does) for a few seconds, twice, across the race's
// end or for good, while cars race on and go round on their cool-down laps after their finish:
// each outage is one loss (one status change, one notice, one call, one request), the race waits
// only for the decoder's answer about the passings it made meanwhile (or its silence about them),
// "Sent again" counts what it sent again, and the race closes at its end within the finish rules'
// own waits with every passing that came stored once.
TEST_P(DecoderOutageTest, EachOutageIsOneLossAndTheRaceClosesAtItsEnd)
{
    const TOutageCase& Case = GetParam();
    LoggingInitialise(Path(QStringLiteral("trace.log")));
    TRecordingSpeechEngine* Speech = RestartSoundWithRecordingEngine();
    PlanCrossings(LateFirstSequence, 200000);
    StartRace();
    ASSERT_FALSE(HasFatalFailure());
    if (!Case.Answers)
        Decoder->IgnoreResends();
    // The race is over at the last-lap limit after its minute at the latest, or once a request that
    // goes unanswered has been waited for.
    int64_t ClosesBy = LateRaceMs + 30000;
    std::set<uint32_t> Missing;
    std::vector<int> SentAgain;
    QStringList NotReceived;
    size_t Next = 0;
    bool Gone = false;
    uint32_t LastTaken = 0;
    for (const TLateCrossing& Crossing : Crossings) {
        while (Next < Case.Outages.size() && RaceRunningState == RUNNING_RACE) {
            const auto [GoesAt, BackAt] = Case.Outages[Next];
            if (!Gone && Crossing.At >= GoesAt) {
                GoesAway(GoesAt, Case.Mode);
                ASSERT_FALSE(HasFatalFailure());
                Gone = true;
                // Unanswered, the request is named once: the decoder sent none of the passings
                // asked for, or those that came may be ones made since its return.
                const QString NotIn = QStringLiteral("Passings missed while the decoder's connection was lost, not received: decoder %1 ")
                                          .arg(LateDecoderNumber);
                if (!Case.Answers)
                    NotReceived.append({NotIn + QStringLiteral("sent none of those after %1").arg(LastTaken),
                                        NotIn + QStringLiteral("did not answer the request for its passings after %1").arg(LastTaken)});
            } else if (Gone && BackAt >= 0 && Crossing.At >= BackAt) {
                int Resent = 0;
                ComesBack(BackAt, Case.Answers, Resent);
                ASSERT_FALSE(HasFatalFailure());
                SentAgain.push_back(Resent);
                if (!Case.Answers)
                    ClosesBy = std::max(ClosesBy, Now + ResentPassingsQuietMs);
                Gone = false;
                ++Next;
            } else {
                break;
            }
        }
        RunUntil(Crossing.At);
        if (RaceRunningState != RUNNING_RACE) {
            Missing.insert(Crossing.Sequence);
            continue;
        }
        Decoder->Keep(Crossing.Sequence, Frame(Crossing));
        if (Gone) {
            if (!Case.Answers || Case.Outages[Next].second < 0)
                Missing.insert(Crossing.Sequence);
            continue;
        }
        SentAndTaken(Crossing);
        ASSERT_FALSE(HasFatalFailure());
        LastTaken = Crossing.Sequence;
    }
    RunUntilClosed();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_LE(ClosedAt, ClosesBy + 2 * LateTickMs) << "the race was held open";
    ExpectStoredAsCrossed(Missing, QChar(u' '));

    const int Outages = int(Case.Outages.size());
    const int Returns = int(std::count_if(Case.Outages.begin(), Case.Outages.end(), [](const auto& O) { return O.second >= 0; }));
    EXPECT_EQ(Decoder->ResendRequests().size(), Returns);
    const QStringList Spoken = Speech->SpokenTexts(SPEECH_MAIN_VOICE) + Speech->SpokenTexts(SPEECH_PRIORITY_VOICE);
    EXPECT_EQ(Spoken.filter(QStringLiteral("Warning, connection to decoder lost")).size(), Outages)
        << Spoken.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(StatusLines.count(QStringLiteral("Waiting for the passings sent again...")), Returns);
    EXPECT_EQ(StatusLines.count(LinkAllIn), Case.Answers ? Returns : 0) << StatusLines.join(QStringLiteral(" | ")).toStdString();
    for (int Return = 0; Return < (Case.Answers ? 0 : Returns); ++Return)
        EXPECT_EQ(StatusLines.count(NotReceived[2 * Return]) + StatusLines.count(NotReceived[2 * Return + 1]), 1)
            << NotReceived[2 * Return + 1].toStdString() << "\n" << StatusLines.join(QStringLiteral(" | ")).toStdString();
    // A link lost for good is named once at the close: from when, and after which passing
    // nothing of that decoder was received.
    const int ForGood = Outages - Returns;
    if (ForGood > 0) {
        const int64_t LostAt = Case.Outages.back().first;
        const QRegularExpression LostForGood(
            QRegularExpression::escape(
                QStringLiteral("Passings missed while the decoder's connection was lost, not received: decoder %1: link lost from ")
                    .arg(LateDecoderNumber))
            + QStringLiteral("0:(%1|%2)").arg(LostAt / 1000, 2, 10, QLatin1Char('0')).arg(LostAt / 1000 + 1, 2, 10, QLatin1Char('0'))
            + QRegularExpression::escape(QStringLiteral(", passings after %1 not received").arg(LastTaken)) + QStringLiteral("$"));
        EXPECT_EQ(StatusLines.filter(LostForGood).size(), 1) << StatusLines.join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_EQ(StatusLines.filter(QStringLiteral("not received")).size(), (Case.Answers ? 0 : Returns) + ForGood)
        << StatusLines.join(QStringLiteral(" | ")).toStdString();
    LoggingClose(QStringLiteral("test over"));
    EXPECT_EQ(LoggedLines(QStringLiteral("decoder connection lost")), Outages);
    EXPECT_EQ(LoggedLines(QStringLiteral("decoder connection back")), Returns);
    EXPECT_EQ(LoggedLines(QStringLiteral("asking for its passings after")), Returns);
    EXPECT_LE(LoggedLines(QStringLiteral("waiting for the passings sent again")), Returns);
    EXPECT_EQ(LoggedSentAgain(), SentAgain);
    for (const int Resent : SentAgain)
        EXPECT_EQ(Resent > 0, Case.Answers);
}

INSTANTIATE_TEST_SUITE_P(Links, DecoderOutageTest,
    testing::Values(
        TOutageCase{"RefusedForFiveSecondsAnswered", TFakeNetworkDecoder::TDownMode::Refuses, true, {{31800, 36800}}},
        TOutageCase{"RefusedForFiveSecondsIgnored", TFakeNetworkDecoder::TDownMode::Refuses, false, {{31800, 36800}}},
        TOutageCase{"ClosedAtOnceForFiveSecondsAnswered", TFakeNetworkDecoder::TDownMode::AcceptsAndCloses, true, {{31800, 36800}}},
        TOutageCase{"ClosedAtOnceForTwentySecondsIgnored", TFakeNetworkDecoder::TDownMode::AcceptsAndCloses, false, {{25000, 45000}}},
        TOutageCase{"ClosedAtOnceTwiceAnswered", TFakeNetworkDecoder::TDownMode::AcceptsAndCloses, true, {{15000, 20000}, {38000, 43000}}},
        TOutageCase{"RefusedAcrossTheEndAnswered", TFakeNetworkDecoder::TDownMode::Refuses, true, {{55000, 75000}}},
        TOutageCase{"ClosedAtOnceAcrossTheEndIgnored", TFakeNetworkDecoder::TDownMode::AcceptsAndCloses, false, {{55000, 75000}}},
        TOutageCase{"RefusedForGood", TFakeNetworkDecoder::TDownMode::Refuses, true, {{31800, -1}}},
        TOutageCase{"ClosedAtOnceForGood", TFakeNetworkDecoder::TDownMode::AcceptsAndCloses, true, {{31800, -1}}}),
    [](const testing::TestParamInfo<TOutageCase>& Info) { return std::string(Info.param.Name); });

// A decoder that sends, after every fifth real passing, passings of the same car stamped with a
// clock of 0, 1 us, the largest values, 10^12 us before the race and the race's zero itself: none
// of them is a lap, and every lap of every car is stored as the real passings made it.
TEST_F(DecoderGoesAwayTest, PassingsStampedAtOrBeforeTheRacesZeroAreNoLaps)
{
    StartRace();
    ASSERT_FALSE(HasFatalFailure());
    const uint64_t Zero = LateDecoderClock + uint64_t(StartCallsMs) * 1000;
    const uint64_t Stamps[] = {0, 1, uint64_t(INT64_MAX), UINT64_MAX, Zero - 1'000'000'000'000, Zero};
    uint32_t Hostile = 900000;
    int Real = 0;
    std::set<uint32_t> NotSent;
    for (const TLateCrossing& Crossing : Crossings) {
        if (!MadeAndTaken(Crossing, NotSent))
            continue;
        ASSERT_FALSE(HasFatalFailure());
        if (++Real % 5 != 0 || RaceRunningState != RUNNING_RACE)
            continue;
        QByteArray Frames;
        for (const uint64_t Stamp : Stamps)
            Frames += PassingFrame(LateDecoderNumber, uint32_t(LateFirstTransponder + Crossing.Car), Stamp, ++Hostile);
        const int Before = CriticalBufferWriteCount();
        Decoder->Send(Frames);
        ASSERT_TRUE(ProcessEventsUntil([Before] { return CriticalBufferWriteCount() - Before >= 6; }));
        Tick();
    }
    RunUntilClosed();
    ASSERT_FALSE(HasFatalFailure());
    ExpectStoredAsCrossed(NotSent, QChar(u' '));
}

// A race taken up again whose decoder does not answer the request while passings of transponders
// of no car keep coming every 0.2 s: the operator's Finish ends the wait at once, names what did
// not come, and the race is finished with what it has.
TEST_F(DecoderGoesAwayTest, FinishDuringTheWaitForResentPassingsFinishesTheRaceAtOnce)
{
    StartRace();
    ASSERT_FALSE(HasFatalFailure());
    Decoder->IgnoreResends();
    StopsAndIsResumedAfterTheEnd(TLateCase{"MidRace", 30800, true});
    ASSERT_FALSE(HasFatalFailure());
    uint32_t Sequence = Crossings.back().Sequence;
    const auto Stream = [&](int Ticks) {
        for (int i = 0; i < Ticks && RaceRunningState == RUNNING_RACE; ++i) {
            if (i % 4 == 0) {
                const int Before = CriticalBufferWriteCount();
                ++Sequence;
                Decoder->Send(PassingFrame(LateDecoderNumber, 5550000 + (Sequence - 1) % 7, LateDecoderClock + uint64_t(StartCallsMs + Now) * 1000,
                                           Sequence));
                ASSERT_TRUE(ProcessEventsUntil([Before] { return CriticalBufferWriteCount() > Before; }));
            }
            Tick();
        }
    };
    // Passings of no car the decoder did not say it sends again keep coming meanwhile: they are no
    // answer, and the race goes on waiting for one.
    Stream(int(ResentPassingsQuietMs / LateTickMs) / 2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(RaceRunningState, RUNNING_RACE) << "the wait ended before its time";
    QWidget* Finish = TRunRaceFormTestAccess(RunRaceForm.data()).ToolButton(QStringLiteral("ForceFinishToolButton"));
    ASSERT_NE(Finish, nullptr);
    QTest::mouseClick(Finish, Qt::LeftButton);
    QCoreApplication::processEvents();
    Stream(40);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED) << "the finish was put off";
    EXPECT_EQ(RaceCloseReason, CLOSE_FORCE_FINISH);
    const QString NotReceived = QStringLiteral("Passings missed while Tarvex was stopped, not received: decoder %1").arg(LateDecoderNumber);
    EXPECT_TRUE(std::any_of(StatusLines.begin(), StatusLines.end(), [&](const QString& Line) { return Line.startsWith(NotReceived); }))
        << StatusLines.join(QStringLiteral(" | ")).toStdString();
    std::set<uint32_t> Missed;
    for (const TLateCrossing& Crossing : Crossings)
        if (Crossing.At >= 30800)
            Missed.insert(Crossing.Sequence);
    ExpectStoredAsCrossed(Missed, QChar(u' '));
}

// A burst of 5,000 records of the resend type sent unasked, then a live passing: the reader works
// the burst through at the program's own poll interval and the live passing is taken by the race's
// next tick, with its time.
TEST_F(DecoderGoesAwayTest, ABurstOfRecordsDoesNotHoldALivePassingBack)
{
    StartRace();
    ASSERT_FALSE(HasFatalFailure());
    InterfaceTransponderInterval = 10;
    const TLateCrossing& First = Crossings.front();
    RunUntil(First.At);
    QByteArray Burst;
    for (uint32_t i = 0; i < 5000; ++i)
        Burst += EncodePacket(DecoderPacket(RECORD_RESEND, DecoderField(0x01, 4, 1 + i) + DecoderField(0x02, 4, 2 + i)
                                                               + DecoderField(0x81, 4, LateDecoderNumber)));
    const int Before = CriticalBufferWriteCount();
    Decoder->Send(Burst + Frame(First));
    // At one record a poll the burst would take the reader some fifty seconds.
    ASSERT_TRUE(ProcessEventsUntil([Before] { return CriticalBufferWriteCount() > Before; }, 20000))
        << "the live passing was held back by the burst";
    Tick();
    ASSERT_EQ(CurrentRunRace->NoPush, 1);
    EXPECT_EQ(CurrentRunRace->History.Time.GetValue(1), int32_t(First.At));
    EXPECT_EQ(CurrentRunRace->History.CarNo.GetValue(1), First.Car);
    EXPECT_EQ(CurrentRunRace->History.Sequence.GetValue(1), int32_t(First.Sequence));
}


// The decoder is switched off and on between two races (its connection closed, its clock started
// anew) and the operator opens the normal transponder test and closes it before the next race:
// the test sets the link up again, and the next race is timed, every lap of every car stored as
// the decoder sent it.
TEST_F(DecoderGoesAwayTest, TheTransponderTestAfterTheDecoderRestartedConnectsItForTheNextRace)
{
    const auto RunAsSent = [this](std::set<uint32_t>& NotSent) {
        for (const TLateCrossing& Crossing : Crossings) {
            MadeAndTaken(Crossing, NotSent);
            ASSERT_FALSE(HasFatalFailure());
        }
        RunUntilClosed();
    };
    StartRace();
    ASSERT_FALSE(HasFatalFailure());
    std::set<uint32_t> NotSentInTheFirst;
    RunAsSent(NotSentInTheFirst);
    ASSERT_FALSE(HasFatalFailure());
    ExpectStoredAsCrossed(NotSentInTheFirst, QChar(u' '));

    // Its results closed, the meeting goes on to its next race.
    RaceRunningState = RUNNING_NOTHING;
    delete RunRaceForm.data();
    OverallRaceNumber = 2;
    EnterRace(2);
    // The decoder's power cycle: its connection goes, its clock starts from nothing.
    Decoder->GoAway();
    const TTimeStamp PoweredOn = TimeStampNow();
    Decoder->FollowClock([PoweredOn] { return uint64_t(TimeStampDiff(PoweredOn, TimeStampNow())) * 1000; });
    ASSERT_TRUE(Decoder->ListenAgain());
    const int Connections = Decoder->Connections();

    const auto CloseTheTest = qScopeGuard([] {
        if (OpenTransponderTest()) {
            TransponderTestState = TRANSPONDER_TEST_CLOSE_REQUESTED;
            TestTransponderCheck();
        }
    });
    TestTransponders(QChar(TRANSPONDER_TEST_NORMAL));
    ASSERT_NE(OpenTransponderTest(), nullptr) << Dialogs.Texts().join(" | ").toStdString();
    ASSERT_TRUE(TransponderForm);
    EXPECT_GT(Decoder->Connections(), Connections) << "the test did not connect to the decoder";
    auto* Close = TransponderForm->findChild<QPushButton*>(QStringLiteral("OkButton"));
    ASSERT_NE(Close, nullptr);
    QTest::mouseClick(Close, Qt::LeftButton);
    ASSERT_EQ(OpenTransponderTest(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The next race, started on the decoder's new clock two minutes after it came on.
    AdvanceClockForTest(120000 - TimeStampDiff(PoweredOn, TimeStampNow()));
    DecoderClockAtStart = uint64_t(TimeStampDiff(PoweredOn, TimeStampNow())) * 1000;
    Now = 0;
    PlanCrossings(Crossings.back().Sequence + 1);
    StartRace();
    ASSERT_FALSE(HasFatalFailure());
    std::set<uint32_t> NotSent;
    RunAsSent(NotSent);
    ASSERT_FALSE(HasFatalFailure());
    ExpectStoredAsCrossed(NotSent, QChar(u' '));
}

// The decoder goes away for good 29 s into a race, taking each connection and closing it at once,
// and the race closes at its limit with its link still lost. The decoder serves again before the
// next race and the operator starts that race straight away, no transponder test between: its
// start connects the decoder again, with no message on the way, and the race is timed, every lap
// of every car stored as the decoder sent it.
TEST_F(DecoderGoesAwayTest, ALinkLostForGoodIsTakenUpAgainByTheNextRace)
{
    StartRace();
    ASSERT_FALSE(HasFatalFailure());
    constexpr int64_t GoesAt = 29000;
    bool Gone = false;
    for (const TLateCrossing& Crossing : Crossings) {
        if (!Gone && Crossing.At >= GoesAt) {
            RunUntil(GoesAt);
            Decoder->GoAway(TFakeNetworkDecoder::TDownMode::AcceptsAndCloses);
            ASSERT_TRUE(TicksUntil([] { return RaceRun.DecoderLostShown; })) << "the loss never shown";
            Gone = true;
        }
        RunUntil(Crossing.At);
        if (RaceRunningState != RUNNING_RACE)
            break;
        if (!Gone)
            SentAndTaken(Crossing);
        ASSERT_FALSE(HasFatalFailure());
    }
    RunUntilClosed();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(NetworkDecoderLost());

    // Its results closed, the meeting goes on to its next race; the decoder serves again.
    RaceRunningState = RUNNING_NOTHING;
    delete RunRaceForm.data();
    OverallRaceNumber = 2;
    EnterRace(2);
    ASSERT_TRUE(Decoder->ListenAgain());
    const int Connections = Decoder->Connections();
    const qsizetype Asked = Dialogs.Requests().size();
    const qsizetype Shown = StatusLines.size();
    Now = 0;
    ClosedAt = -1;
    PlanCrossings(Crossings.back().Sequence + 1);
    StartRace();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(Decoder->Connections(), Connections) << "the start did not connect to the decoder";
    EXPECT_FALSE(NetworkDecoderLost());
    std::set<uint32_t> NotSent;
    for (const TLateCrossing& Crossing : Crossings) {
        MadeAndTaken(Crossing, NotSent);
        ASSERT_FALSE(HasFatalFailure());
    }
    RunUntilClosed();
    ASSERT_FALSE(HasFatalFailure());
    ExpectStoredAsCrossed(NotSent, QChar(u' '));
    EXPECT_FALSE(RaceRun.DecoderLostShown);
    QStringList Told;
    for (const TDialogRequest& Request : Dialogs.Requests().mid(Asked))
        Told.append(Request.Text);
    Told += StatusLines.mid(Shown).filter(QStringLiteral("decoder"), Qt::CaseInsensitive);
    EXPECT_TRUE(Told.filter(QStringLiteral("Error flushing")).isEmpty()) << Told.join(" | ").toStdString();
    EXPECT_TRUE(Told.filter(QStringLiteral("Timed out")).isEmpty()) << Told.join(" | ").toStdString();
    EXPECT_TRUE(Told.filter(QStringLiteral("not received")).isEmpty()) << Told.join(" | ").toStdString();
}

}  // namespace
