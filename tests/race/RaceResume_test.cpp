// A race fed by a network decoder on loopback, the program stopped mid-race and the race taken
// up again as the restart after a crash does: the laps held before the fault, the decoder's time
// base and the passings sent while the program was down.
#include "decoder/BinaryProtocol.h"
#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/PassingBuffer.h"
#include "decoder/TransponderThread.h"
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvEventWait.h"
#include "kit/tvSpeech.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "progression/CrashState.h"
#include "progression/RaceResultFile.h"
#include "race/RaceStart.h"
#include "race/RaceStartCalls.h"
#include "race/RaceState.h"
#include "race/RaceView.h"
#include "race/RaceWaits.h"
#include "race/RunRaceForm.h"
#include "support/TestSupport.h"

#include "LoopbackDecoderRace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int32_t ResumeDecoderNumber = 1301;

// Three drivers with the captured transponders; the decoder on 127.0.0.1 linked; the clock
// stands still and the test moves it.
class RaceResumeTest : public TLoopbackDecoderRaceTest {
protected:
    void SetUp() override
    {
        TLoopbackDecoderRaceTest::SetUp();
        const QString Folder = SharedFixturesFolder();
        if (Folder.isEmpty())
            GTEST_SKIP() << "no shared fixtures";
        Captured = ReadCapturedPassings(QDir(Folder).filePath(QStringLiteral("decoder-p3/amb.out")));
        if (Captured.size() < 60)
            GTEST_SKIP() << "capture missing";
        // The three transponders of the capture in order of first passing.
        for (const TCapturedPassing& Passing : Captured)
            if (!CarOf.contains(Passing.Transponder))
                CarOf.insert(Passing.Transponder, CarOf.size() + 1);
        ASSERT_EQ(CarOf.size(), 3);
        const char* const Names[] = {"Alpha", "Bravo", "Charlie"};
        for (auto It = CarOf.cbegin(); It != CarOf.cend(); ++It) {
            RaceEntries->Name.SetValue(1, It.value(), QString::fromLatin1(Names[It.value() - 1]));
            RaceEntries->AMBrc.SetValue(1, It.value(), int32_t(It.key()));
        }
        // The race starts two seconds before the first passing, on the decoder's clock.
        StartClock = Captured.front().Clock - 2'000'000;
        LinkLoopbackDecoder(ResumeDecoderNumber, StartClock, 3);
    }

    // The race started, its screen's own timer kept out: the test runs every tick.
    void StartRace(QChar Kind)
    {
        RunRaceInitLoad();
        RunRaceStart(Kind, 0);
        ASSERT_TRUE(RunRaceForm);
        QTimer* const ScreenTimer = RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"));
        ASSERT_TRUE(ScreenTimer);
        ScreenTimer->blockSignals(true);
        FinishStartOnTheDecodersAnswers();
        MinimumLapTime = 0;
    }
    static int64_t RaceTimeNow() { return TimeStampDiff(RaceStartTime, TimeStampNow()); }
    // Moves the clock on to race time Ms (never back) and runs a tick.
    static void TickAt(int64_t Ms)
    {
        while (RaceTimeNow() + 10000 < Ms) {
            AdvanceClockForTest(10000);
            RunRaceForm->RunRaceTimerTimer();
        }
        AdvanceClockForTest(std::max<int64_t>(0, Ms - RaceTimeNow()));
        RunRaceForm->RunRaceTimerTimer();
        QCoreApplication::processEvents();
    }
    // Ticks until the ring is empty.
    static void TickThroughRing()
    {
        for (int i = 0; i < 1000 && CheckCriticalBuffer(RaceReadIndex); ++i) {
            AdvanceClockForTest(50);
            RunRaceForm->RunRaceTimerTimer();
            QCoreApplication::processEvents();
        }
    }
    int64_t RaceTimeOf(const TCapturedPassing& Passing) const { return int64_t(Passing.Clock - StartClock) / 1000; }
    QByteArray Frame(const TCapturedPassing& Passing) const
    {
        return PassingFrame(ResumeDecoderNumber, Passing.Transponder, Passing.Clock, Passing.Sequence);
    }
    // The decoder sends Passing as it crosses the line; the race takes it on the tick.
    void Crosses(const TCapturedPassing& Passing)
    {
        Decoder->Keep(Passing.Sequence, Frame(Passing));
        TickAt(RaceTimeOf(Passing) + 20);
        Decoder->Send(Frame(Passing));
        ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
        TickThroughRing();
    }
    static TResizeRunRaceDriver& Cars() { return *CurrentRunRace->Drivers[0]; }
    // Each car's lap times (race time at each crossing) as the race holds them.
    static std::vector<std::vector<int64_t>> HeldTimes()
    {
        std::vector<std::vector<int64_t>> Times(4);
        for (int Car = 1; Car <= 3; ++Car)
            for (int Lap = std::max(0, RaceRun.LapsStart + 1); Lap <= Cars().LapsDone.GetValue(Car); ++Lap)
                Times[Car].push_back(Cars().RaceTimes.GetValue(Car, Lap));
        return Times;
    }
    // The program stops once passings up to Fault - 1 are taken and is started again 5 s after
    // passing Down - 1: the decoder keeps the passings between and its clock runs on from the
    // race's start. The race time the program comes back at.
    int64_t StopsUntilAfter(size_t Fault, size_t Down)
    {
        ProgramStopsAndRestarts(Killed, OlderCrashStateFile);
        for (size_t i = Fault; i < Down; ++i)
            Decoder->Keep(Captured[i].Sequence, Frame(Captured[i]));
        const int64_t ResumedAt = RaceTimeOf(Captured[Down - 1]) + 5000;
        AdvanceClockForTest(ResumedAt - RaceTimeNow());
        Decoder->FollowClock([Start = RaceStartTime, Base = StartClock] {
            return Base + uint64_t(TimeStampDiff(Start, TimeStampNow())) * 1000;
        });
        return ResumedAt;
    }

    // Each row of the race window's race grid, history grid and lap-by-lap grid.
    static QList<QStringList> ShownGrids()
    {
        QList<QStringList> Rows;
        for (const TtvTextCells* Cells : {&RaceView()->RaceCells(), &RaceView()->HistoryCells(), &RaceView()->SplitLapsCells()}) {
            for (int Row = 0; Row < Cells->RowCount(); ++Row)
                Rows.append(Cells->Rows(Row));
            Rows.append({QStringLiteral("----")});
        }
        return Rows;
    }

    // A synthetic passing of car Car (1 to 3, the capture's transponders) at DecoderMs on the
    // decoder's clock from the race's zero.
    TCapturedPassing PassingOf(int Car, int64_t DecoderMs, uint32_t Sequence) const
    {
        return {Sequence, CarOf.key(Car), StartClock + uint64_t(DecoderMs) * 1000};
    }
    // The decoder's clock runs PpmFast parts in a million faster than the PC's from the race's start.
    void DecoderClockRunsFast(double PpmFast)
    {
        Decoder->FollowClock([Start = RaceStartTime, Base = StartClock, PpmFast] {
            const double Us = double(TimeStampDiff(Start, TimeStampNow())) * 1000.0;
            return Base + uint64_t(std::llround(Us * (1.0 + PpmFast / 1e6)));
        });
    }

    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    // How the program stops: kill -9 (the operator starts it again) or a fatal signal.
    bool Killed = false;
    // The crash state left is of a program that kept no decoder zero in it.
    bool OlderCrashStateFile = false;
    std::vector<TCapturedPassing> Captured;
    QMap<uint32_t, int> CarOf;
    uint64_t StartClock = 0;
};

TEST_F(RaceResumeTest, ACrashRestartKeepsEveryLapItsTimeBaseAndAsksOnceForWhatItMissed)
{
    // Interim copies every 15 minutes, as set by default.
    LivePreferences->SaveRaceInterval = 15;
    StartRace(QChar(SESSION_RACE));
    CurrentRunRace->DurnMth = 1;
    CurrentRaceTime = 3 * 3600 * 1000;
    constexpr size_t Fault = 40;     // passings taken before the fault
    constexpr size_t Down = 46;      // the decoder's passings up to here come while the program is down
    // The decoder says it is alive as the race starts; after the restart it does not.
    Decoder->Send(StatusFrame(ResumeDecoderNumber));
    ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
    TickThroughRing();
    for (size_t i = 0; i < Fault; ++i)
        Crosses(Captured[i]);
    const std::vector<std::vector<int64_t>> Before = HeldTimes();
    // The capture's first two cars run here; the third comes later in it.
    for (int Car = 1; Car <= 2; ++Car)
        ASSERT_GT(Before[Car].size(), 5u) << Car;
    // The race's interim copy holds every lap taken, the last one too.
    std::unique_ptr<TResizeRunRace> Copy;
    ASSERT_TRUE(LoadRaceResult(Copy, QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.int")), false, false));
    for (int Car = 1; Car <= 2; ++Car)
        EXPECT_EQ(Copy->Drivers[0]->RaceTimes.GetValue(Car, Cars().LapsDone.GetValue(Car)), Before[Car].back()) << Car;

    StopsUntilAfter(Fault, Down);
    ASSERT_FALSE(HasFatalFailure());

    CheckStartRace(true, 0);
    ASSERT_TRUE(RunRaceForm);
    EXPECT_EQ(RaceSessionKind, QChar(SESSION_RACE_RESUMED));
    QTimer* const ScreenTimer = RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"));
    ASSERT_TRUE(ScreenTimer);
    ScreenTimer->blockSignals(true);
    FinishStartOnTheDecodersAnswers();
    CurrentRaceTime = 3 * 3600 * 1000;
    MinimumLapTime = 0;

    // The time base of the race is kept.
    EXPECT_EQ(MainDecoderStartTime.load(), int64_t(StartClock));
    // Every lap from before the fault is back.
    EXPECT_EQ(HeldTimes(), Before);
    // The decoder is asked for what came after the last passing held, and sends it.
    ASSERT_TRUE(ProcessEventsUntil([this] { return !Decoder->ResendRequests().isEmpty(); }));
    const QList<std::pair<uint32_t, uint32_t>> Asked = Decoder->ResendRequests();
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_EQ(Asked[0].first, Captured[Fault - 1].Sequence + 1);
    EXPECT_GE(Asked[0].second, Captured[Down - 1].Sequence);
    ASSERT_TRUE(ProcessEventsUntil([] { return CriticalBufferWriteCount() - RaceReadIndex >= int(Down - Fault); }));
    TickThroughRing();
    // The decoder replays a passing the race held already: it counts once.
    Decoder->Send(Frame(Captured[Fault - 1]));
    ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
    TickThroughRing();
    // The same crossing again under a number the race never saw (a replayed passing and its
    // live copy): no second lap of no length.
    TCapturedPassing Renumbered = Captured[Fault - 1];
    Renumbered.Sequence = Captured[Down - 1].Sequence + 1000;
    Decoder->Send(Frame(Renumbered));
    ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
    TickThroughRing();

    // The next passing is timed on the race's base, to the millisecond.
    const TCapturedPassing& Next = Captured[Down];
    Crosses(Next);
    const int Car = CarOf.value(Next.Transponder);
    EXPECT_EQ(Cars().RaceTimes.GetValue(Car, Cars().LapsDone.GetValue(Car)), RaceTimeOf(Next));

    // Every passing is a lap of its car once, at its own time.
    std::vector<std::vector<int64_t>> Expected(4);
    for (size_t i = 0; i <= Down; ++i)
        Expected[CarOf.value(Captured[i].Transponder)].push_back(RaceTimeOf(Captured[i]));
    EXPECT_EQ(HeldTimes(), Expected);
    // The race is past its first seconds: no claim that the decoder sends nothing.
    for (const QString& Text : Dialogs.Texts())
        EXPECT_FALSE(Text.contains(QStringLiteral("No timing values"))) << Text.toStdString();
}

TEST_F(RaceResumeTest, AResumedRaceMakesNoStartCallsOrDelayAndTheSpeechBoxWaitsForItsClock)
{
    auto* const Engine = static_cast<TRecordingSpeechEngine*>(SoundEngine());
    ASSERT_TRUE(Engine);
    TPreferences& P = *LivePreferences;
    // A ready and a start call for every start method, and a random delay of 2 to 4 s.
    for (int i = 1; i <= 7; ++i) {
        for (TResizeSpeechInfo* List : {&P.WavRaceReady1, &P.WavRaceStart1})
            List->UseSpeech.SetValue(i, true);
        P.WavRaceReady1.SpeechText.SetValue(i, QStringLiteral("ready %1").arg(i));
        P.WavRaceStart1.SpeechText.SetValue(i, QStringLiteral("go %1").arg(i));
    }
    P.RaceDelayStart1 = 2;
    P.RaceDelayStart2 = 4;
    P.SaveRaceInterval = 15;
    RaceData->UseRandomStart.SetValue(1, true);
    RaceData->StartRaceSoundSet.SetValue(1, 1);
    RaceData->Start.SetValue(1, QLatin1Char('G'));

    // The first start calls the field and holds it; the delay runs on the test clock, which
    // stands again once the decoder's clock is asked for.
    const qint64 StartAsked = TickCount();
    {
        QTimer Mover;
        Mover.setInterval(0);
        QObject::connect(&Mover, &QTimer::timeout, [] { AdvanceClockForTest(50); });
        Mover.start();
        StartRace(QChar(SESSION_RACE));
        // The random delay is a state the race screen's tick moves on.
        ASSERT_TRUE(RunRaceForm);
        for (int i = 0;
             i < 400 && RaceWaitKind() != TRaceWaitKind::None && RaceWaitKind() != TRaceWaitKind::DecoderStart; ++i) {
            AdvanceClockForTest(50);
            RunRaceForm->RunRaceTimerTimer();
        }
        Mover.stop();
        FinishStartOnTheDecodersAnswers();
        ASSERT_EQ(RaceWaitKind(), TRaceWaitKind::None);
    }
    SoundWaitUntilDone();
    EXPECT_GE(TickCount() - StartAsked, RandomStartShortestMs);
    const QString FirstCalls = Engine->SpokenTexts(SPEECH_MAIN_VOICE).join(QLatin1Char('|'));
    EXPECT_TRUE(FirstCalls.contains(QStringLiteral("ready"))) << FirstCalls.toStdString();
    EXPECT_TRUE(FirstCalls.contains(QStringLiteral("go"))) << FirstCalls.toStdString();
    CurrentRunRace->DurnMth = 1;
    CurrentRaceTime = 3 * 3600 * 1000;
    constexpr size_t Fault = 20;
    constexpr size_t Down = 26;
    for (size_t i = 0; i < Fault; ++i)
        Crosses(Captured[i]);
    const std::vector<std::vector<int64_t>> Before = HeldTimes();

    const int64_t ResumedAt = StopsUntilAfter(Fault, Down);
    ASSERT_FALSE(HasFatalFailure());
    Engine->ClearRecord();
    // The restarted program finds no sound device; the operator reads the box for half a minute.
    Engine->SimulateOutputFailure(QStringLiteral("no sound output device was found"));
    constexpr int ReadingMs = 30000;
    struct TAtTheBox {
        bool Shown = false;
        bool TimerRunning = false;
        int64_t TimeBase = 0;
        std::vector<std::vector<int64_t>> Times;
    } AtTheBox;
    TScopedSeam Operator(DialogResponder, TDialogResponder([&AtTheBox](const TDialogRequest& Request) {
        if (Request.Text.startsWith(SpeechErrorHeading) && !AtTheBox.Shown) {
            AtTheBox.Shown = true;
            const QTimer* const Timer =
                RunRaceForm ? RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer")) : nullptr;
            AtTheBox.TimerRunning = Timer != nullptr && Timer->isActive() && RaceTimerStopState == RACE_TIMER_RUNNING;
            AtTheBox.TimeBase = MainDecoderStartTime.load();
            AtTheBox.Times = HeldTimes();
            AdvanceClockForTest(ReadingMs);
        }
        return TDialogAnswer::Yes();
    }));

    // Should the start hold the field again, its wait runs on the test clock.
    bool Delayed = false;
    const TScopedSeam StatusLine(StatusBarMessageRoutine, TStatusBarMessageRoutine([&Delayed](const QString& Text, const QString&) {
        Delayed = Delayed || Text.startsWith(QStringLiteral("Delayed race start"));
    }));
    QTimer DelayMover;
    DelayMover.setInterval(0);
    QObject::connect(&DelayMover, &QTimer::timeout, [&Delayed] {
        if (Delayed)
            AdvanceClockForTest(50);
    });
    DelayMover.start();
    CheckStartRace(true, 0);
    DelayMover.stop();
    ASSERT_TRUE(RunRaceForm);
    QTimer* const ScreenTimer = RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"));
    ASSERT_TRUE(ScreenTimer);
    ScreenTimer->blockSignals(true);
    FinishStartOnTheDecodersAnswers();
    CurrentRaceTime = 3 * 3600 * 1000;
    MinimumLapTime = 0;
    // Neither calls nor a delay: the clock stands where the restart found it.
    EXPECT_FALSE(Delayed);
    for (const TSpeechRequest& Request : Engine->Requests())
        EXPECT_TRUE(Request.Kind != TSpeechRequest::Speak && Request.Kind != TSpeechRequest::PlayFile)
            << Request.Text.toStdString();
    EXPECT_EQ(RaceTimeNow(), ResumedAt);

    // The box opens once the race runs again: its laps back, its decoder on the race's base.
    ASSERT_TRUE(ProcessEventsUntil([&AtTheBox] { return AtTheBox.Shown; }));
    EXPECT_TRUE(AtTheBox.TimerRunning);
    EXPECT_EQ(AtTheBox.TimeBase, int64_t(StartClock));
    EXPECT_EQ(AtTheBox.Times, Before);

    // The race went on under the box: what the decoder sent meanwhile, and the next passing,
    // are timed on the race's clock to the millisecond, each once.
    ASSERT_TRUE(ProcessEventsUntil([] { return CriticalBufferWriteCount() - RaceReadIndex >= int(Down - Fault); }));
    TickThroughRing();
    size_t Next = Down;
    while (Next + 1 < Captured.size() && RaceTimeOf(Captured[Next]) <= RaceTimeNow())
        ++Next;
    ASSERT_GT(RaceTimeOf(Captured[Next]), RaceTimeNow());
    for (size_t i = Down; i < Next; ++i)
        Decoder->Send(Frame(Captured[i]));
    ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
    TickThroughRing();
    Crosses(Captured[Next]);
    const int Car = CarOf.value(Captured[Next].Transponder);
    EXPECT_EQ(Cars().RaceTimes.GetValue(Car, Cars().LapsDone.GetValue(Car)), RaceTimeOf(Captured[Next]));
    std::vector<std::vector<int64_t>> Expected(4);
    for (size_t i = 0; i <= Next; ++i)
        Expected[CarOf.value(Captured[i].Transponder)].push_back(RaceTimeOf(Captured[i]));
    EXPECT_EQ(HeldTimes(), Expected);
}

TEST_F(RaceResumeTest, TheRaceWindowAfterAResumeShowsItsGridAndHistoryAsBefore)
{
    LivePreferences->SaveRaceInterval = 15;
    // The lap-by-lap grid beside the race grid too.
    LivePreferences->SplitLapsRace = true;
    // A race of three hours, both times the race starts.
    RaceData->DurnMth.SetValue(1, 1);
    OverallRaces->RaceTime.SetValue(OverallRaceNumber, 180);
    StartRace(QChar(SESSION_RACE));
    constexpr size_t Fault = 30;
    for (size_t i = 0; i < Fault; ++i)
        Crosses(Captured[i]);
    const QList<QStringList> Before = ShownGrids();
    ASSERT_GE(RaceView()->HistoryCells().RowCount(), int(Fault));
    ASSERT_GT(RaceView()->SplitLapsCells().RowCount(), 5);

    // Taken up again a few seconds later: nothing was missed meanwhile.
    StopsUntilAfter(Fault, Fault);
    ASSERT_FALSE(HasFatalFailure());
    CheckStartRace(true, 0);
    ASSERT_TRUE(RunRaceForm);
    RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"))->blockSignals(true);
    FinishStartOnTheDecodersAnswers();
    EXPECT_EQ(ShownGrids(), Before);
}

TEST_F(RaceResumeTest, PassingsCountFromTheStartStampBeforeAndAfterAResume)
{
    LivePreferences->SaveRaceInterval = 15;
    // The decoder's clock runs with the program's; the decoder answers at once, and the start
    // stamp comes a while after its answer.
    const TTimeStamp Anchor = TimeStampNow();
    Decoder->FollowClock([Anchor, Base = StartClock] {
        return Base + uint64_t(TimeStampDiff(Anchor, TimeStampNow())) * 1000;
    });
    {
        const TScopedSeam SlowRead(DecoderWait, TDecoderWaitRoutine([](int Ms) {
            WaitWithEvents(Ms);
            AdvanceClockForTest(Ms);
        }));
        StartRace(QChar(SESSION_RACE));
    }
    ASSERT_GT(TimeStampDiff(Anchor, RaceStartTime), 0);
    CurrentRunRace->DurnMth = 1;
    CurrentRaceTime = 3 * 3600 * 1000;
    Decoder->Send(StatusFrame(ResumeDecoderNumber));
    const uint32_t Alpha = CarOf.key(1);
    uint32_t Sequence = 0;
    // Alpha crosses the line at Ms on the race clock.
    const auto CrossesAt = [&](int64_t Ms) {
        const QByteArray Passing = PassingFrame(ResumeDecoderNumber, Alpha,
            StartClock + uint64_t(TimeStampDiff(Anchor, RaceStartTime) + Ms) * 1000, ++Sequence);
        Decoder->Keep(Sequence, Passing);
        TickAt(Ms + 20);
        Decoder->Send(Passing);
        ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
        TickThroughRing();
    };
    for (const int64_t Ms : {2000, 31000, 60000})
        CrossesAt(Ms);
    ProgramStopsAndRestarts(Killed, OlderCrashStateFile);
    ASSERT_FALSE(HasFatalFailure());
    AdvanceClockForTest(5000);
    CheckStartRace(true, 0);
    ASSERT_TRUE(RunRaceForm);
    RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"))->blockSignals(true);
    FinishStartOnTheDecodersAnswers();
    CurrentRaceTime = 3 * 3600 * 1000;
    MinimumLapTime = 0;
    CrossesAt(90000);
    EXPECT_EQ(HeldTimes()[1], std::vector<int64_t>({2000, 31000, 60000, 90000}));
}

// How the program stopped and what it left behind.
struct TStopCase {
    const char* Case;
    bool Killed;
    bool OlderCrashStateFile;
};

void PrintTo(const TStopCase& Case, std::ostream* Out) { *Out << Case.Case; }

class RaceResumeStopTest : public RaceResumeTest, public testing::WithParamInterface<TStopCase> {
protected:
    void SetUp() override
    {
        RaceResumeTest::SetUp();
        Killed = GetParam().Killed;
        OlderCrashStateFile = GetParam().OlderCrashStateFile;
    }
    // Takes the race up again, its screen's timer kept out.
    void Resumes()
    {
        CheckStartRace(true, 0);
        ASSERT_TRUE(RunRaceForm);
        RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"))->blockSignals(true);
        FinishStartOnTheDecodersAnswers();
        MinimumLapTime = 0;
    }
};

TEST_P(RaceResumeStopTest, CarsThatFinishedBeforeTheStopStayFinished)
{
    // A four-minute race: Alpha and Bravo take their 15th lap past 4:00, Charlie is a lap down.
    LivePreferences->SaveRaceInterval = 15;
    RaceData->DurnMth.SetValue(1, 1);
    OverallRaces->RaceTime.SetValue(OverallRaceNumber, 4);
    StartRace(QChar(SESSION_RACE));
    ASSERT_EQ(CurrentRaceTime, 4 * 60000);
    const int64_t LapOf[] = {0, 16100, 16050, 17000};
    std::vector<TCapturedPassing> Passings;
    for (int Car = 1; Car <= 3; ++Car)
        for (int Lap = 1; Lap * LapOf[Car] < 243000; ++Lap)
            Passings.push_back(PassingOf(Car, Lap * LapOf[Car], 0));
    std::sort(Passings.begin(), Passings.end(), [](const auto& A, const auto& B) { return A.Clock < B.Clock; });
    uint32_t Sequence = 0;
    for (TCapturedPassing& Passing : Passings) {
        Passing.Sequence = ++Sequence;
        Crosses(Passing);
    }
    for (int Car = 1; Car <= 2; ++Car) {
        ASSERT_EQ(Cars().LapsDone.GetValue(Car), 15) << Car;
        ASSERT_EQ(Cars().Finished.GetValue(Car), QChar(u'O')) << Car;
    }
    ASSERT_EQ(Cars().Finished.GetValue(3), QChar(u' '));

    // The program stops at 4:03 and is back at 4:05.
    TickAt(243000);
    ProgramStopsAndRestarts(Killed, OlderCrashStateFile);
    ASSERT_FALSE(HasFatalFailure());
    AdvanceClockForTest(245000 - RaceTimeNow());
    Decoder->FollowClock([Start = RaceStartTime, Base = StartClock] {
        return Base + uint64_t(TimeStampDiff(Start, TimeStampNow())) * 1000;
    });
    Resumes();
    ASSERT_FALSE(HasFatalFailure());
    for (int Car = 1; Car <= 2; ++Car)
        EXPECT_EQ(Cars().Finished.GetValue(Car), QChar(u'O')) << Car;
    EXPECT_TRUE(RaceRun.RaceFinishing);
    EXPECT_EQ(RaceRun.FinishReachedAt, 4 * 60000);

    // Alpha crosses the line again: no 16th lap, its finish stays 15 laps in 4:01.500.
    Crosses(PassingOf(1, 16 * LapOf[1], ++Sequence));
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 15);
    EXPECT_EQ(Cars().FinalTime.GetValue(1), 15 * LapOf[1]);
    EXPECT_EQ(Cars().Finished.GetValue(1), QChar(u'O'));
    // Charlie, a lap down, is still on his last lap: the race waits for him.
    EXPECT_EQ(Cars().Finished.GetValue(3), QChar(u' '));
    EXPECT_EQ(RaceRunningState, RUNNING_RACE);
}

TEST_P(RaceResumeStopTest, TheResumedRaceTimesOnTheDecodersOwnZero)
{
    LivePreferences->SaveRaceInterval = 15;
    StartRace(QChar(SESSION_RACE));
    CurrentRunRace->DurnMth = 1;
    CurrentRaceTime = 3 * 3600 * 1000;
    ASSERT_EQ(MainDecoderStartTime.load(), int64_t(StartClock));
    // The decoder's clock runs 50 ppm ahead of the PC's: 10 ms in 200 s.
    DecoderClockRunsFast(50);
    // Alpha laps every 20 s by the PC, a millisecond more each lap by the decoder.
    const auto DecoderMsAt = [](int64_t PcMs) { return PcMs + PcMs / 20000; };
    uint32_t Sequence = 0;
    std::vector<int64_t> Expected;
    for (int64_t PcMs = 20000; PcMs <= 200000; PcMs += 20000) {
        Crosses(PassingOf(1, DecoderMsAt(PcMs), ++Sequence));
        Expected.push_back(DecoderMsAt(PcMs));
    }
    ASSERT_EQ(HeldTimes()[1], Expected);

    // Stopped at 201 s, back at 205 s.
    TickAt(201000);
    ProgramStopsAndRestarts(Killed, OlderCrashStateFile);
    ASSERT_FALSE(HasFatalFailure());
    AdvanceClockForTest(205000 - RaceTimeNow());
    DecoderClockRunsFast(50);
    Resumes();
    ASSERT_FALSE(HasFatalFailure());
    CurrentRaceTime = 3 * 3600 * 1000;
    EXPECT_EQ(MainDecoderStartTime.load(), int64_t(StartClock));
    // Nothing came while it was down: the decoder's answer to the request holds nothing.
    ASSERT_TRUE(ProcessEventsUntil([this] { return !Decoder->ResendRequests().isEmpty(); }));
    // The lap across the stop and every later one are the decoder's own times.
    for (int64_t PcMs = 220000; PcMs <= 260000; PcMs += 20000) {
        Crosses(PassingOf(1, DecoderMsAt(PcMs), ++Sequence));
        Expected.push_back(DecoderMsAt(PcMs));
    }
    EXPECT_EQ(HeldTimes()[1], Expected);
}

TEST_P(RaceResumeStopTest, AStopBeforeTheFirstPassingAsksForEveryPassingSinceTheStart)
{
    LivePreferences->SaveRaceInterval = 15;
    // The decoder still holds passings of the race before, timed before this race's zero.
    const TCapturedPassing Earlier[] = {{7001, CarOf.key(1), StartClock - 95000000}, {7002, CarOf.key(2), StartClock - 94000000}};
    for (const TCapturedPassing& Passing : Earlier)
        Decoder->Keep(Passing.Sequence, Frame(Passing));
    StartRace(QChar(SESSION_RACE));
    CurrentRunRace->DurnMth = 1;
    CurrentRaceTime = 3 * 3600 * 1000;
    // Before the first lap there is no interim copy: only the crash state can keep the zero, and
    // an older one does not, so its decoder keeps the PC's time there.
    const double PpmFast = GetParam().OlderCrashStateFile ? 0 : 50;
    DecoderClockRunsFast(PpmFast);
    // Stopped at 16 s, before any passing; five come while the program is down.
    TickAt(16000);
    ProgramStopsAndRestarts(Killed, OlderCrashStateFile);
    ASSERT_FALSE(HasFatalFailure());
    const TCapturedPassing WhileDown[] = {PassingOf(1, 17200, 7003), PassingOf(2, 17900, 7004), PassingOf(3, 18600, 7005),
                                          PassingOf(1, 33100, 7006), PassingOf(2, 34000, 7007)};
    for (const TCapturedPassing& Passing : WhileDown)
        Decoder->Keep(Passing.Sequence, Frame(Passing));
    AdvanceClockForTest(40000 - RaceTimeNow());
    DecoderClockRunsFast(PpmFast);
    Resumes();
    ASSERT_FALSE(HasFatalFailure());
    CurrentRaceTime = 3 * 3600 * 1000;

    // The decoder is asked for all it holds, once.
    ASSERT_TRUE(ProcessEventsUntil([this] { return !Decoder->ResendRequests().isEmpty(); }));
    ASSERT_EQ(Decoder->ResendRequests().size(), 1);
    EXPECT_LE(Decoder->ResendRequests()[0].first, WhileDown[0].Sequence);
    EXPECT_GE(Decoder->ResendRequests()[0].second, WhileDown[4].Sequence);
    ASSERT_TRUE(ProcessEventsUntil([] { return CriticalBufferWriteCount() - RaceReadIndex >= 7; }));
    TickThroughRing();
    // The passings of the race before are none of this race's; the five are each a lap at its time.
    const std::vector<std::vector<int64_t>> After = {{}, {17200, 33100}, {17900, 34000}, {18600}};
    EXPECT_EQ(HeldTimes(), After);
    // The next crossing is a lap of its own; one the decoder sends once more counts once.
    Crosses(PassingOf(3, 35200, 7008));
    EXPECT_EQ(HeldTimes()[3], std::vector<int64_t>({18600, 35200}));
    Decoder->Send(Frame(WhileDown[3]));
    ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
    TickThroughRing();
    EXPECT_EQ(HeldTimes()[1], std::vector<int64_t>({17200, 33100}));
}

INSTANTIATE_TEST_SUITE_P(Stops, RaceResumeStopTest,
    testing::Values(TStopCase{"FatalSignal", false, false}, TStopCase{"Kill9", true, false},
        TStopCase{"Kill9WithAnOlderCrashStateFile", true, true}),
    [](const testing::TestParamInfo<TStopCase>& Info) { return std::string(Info.param.Case); });

// A twenty-minute race with its timed calls: the positions every minute from 30 s, the gaps
// every two minutes from 45 s, the time remaining every minute, the time left at 15, 10, 5 and
// 1 minutes, and the count of its last ten seconds.
class RaceResumeCallsTest : public RaceResumeTest {
protected:
    void SetUp() override
    {
        RaceResumeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Engine = static_cast<TRecordingSpeechEngine*>(SoundEngine());
        ASSERT_TRUE(Engine);
        TPreferences& P = *LivePreferences;
        P.SaveRaceInterval = 15;
        P.AutoCallRacePositions1 = 30;
        P.AutoCallRacePositions2 = 60;
        P.AutoCallLeaderGaps1 = 45;
        P.AutoCallLeaderGaps2 = 120;
        P.CallStandardRemaining1 = 60;
        P.CallStandardRemaining2 = 60;
        P.CallStopInRace = 0;
        P.WavPositionsInRace.SpeechText = QStringLiteral("positions");
        P.WavRaceLeftStandard.UseSpeech = true;
        P.WavRaceLeftStandard.SpeechText = QStringLiteral("remaining");
        P.WavRaceInTen.UseSpeech = true;
        P.WavRaceInTen.SpeechText = QStringLiteral("tick");
        P.WavRaceNext.SpeechText = QStringLiteral("next race,");
        const int LeftAt[] = {15, 10, 5, 1};
        for (int i = 1; i <= 4; ++i) {
            P.RaceLeftMins.SetValue(i, LeftAt[i - 1]);
            P.RaceLeftSecs.SetValue(i, 0);
            P.WavRaceLeft.UseSpeech.SetValue(i, true);
            P.WavRaceLeft.SpeechText.SetValue(i, QStringLiteral("left %1").arg(LeftAt[i - 1]));
        }
        RaceData->DurnMth.SetValue(1, 1);
        OverallRaces->RaceTime.SetValue(OverallRaceNumber, 20);
    }
    // Each call spoken, by its text up to the first comma, markup left out.
    std::map<std::string, int> Spoken() const
    {
        SoundWaitUntilDone();
        std::map<std::string, int> Count;
        for (const TSpeechVoice Voice : {SPEECH_MAIN_VOICE, SPEECH_PRIORITY_VOICE})
            for (QString Text : Engine->SpokenTexts(Voice))
                ++Count[Text.remove(QRegularExpression(QStringLiteral("<[^>]*>"))).section(QLatin1Char(','), 0, 0).toStdString()];
        return Count;
    }
    // The race runs with its passings up to race time DownAt, the program stops there and is
    // started again at ResumedAt, the decoder's clock running on; the calls are heard from then.
    void RunsAndResumes(int64_t DownAt, int64_t ResumedAt)
    {
        StartRace(QChar(SESSION_RACE));
        for (size_t i = 0; RaceTimeOf(Captured[i]) < DownAt; ++i)
            Crosses(Captured[i]);
        TickAt(DownAt);
        ProgramStopsAndRestarts(Killed, OlderCrashStateFile);
        ASSERT_FALSE(HasFatalFailure());
        AdvanceClockForTest(ResumedAt - RaceTimeNow());
        Decoder->FollowClock([Start = RaceStartTime, Base = StartClock] {
            return Base + uint64_t(TimeStampDiff(Start, TimeStampNow())) * 1000;
        });
        Engine->ClearRecord();
        CheckStartRace(true, 0);
        ASSERT_TRUE(RunRaceForm);
        RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"))->blockSignals(true);
        FinishStartOnTheDecodersAnswers();
        MinimumLapTime = 0;
        ASSERT_EQ(CurrentRaceTime, 20 * 60000);
    }
    // A tick every 50 ms from the present race time to Ms.
    static void TicksUntil(int64_t Ms)
    {
        while (RaceTimeNow() < Ms)
            TickAt(RaceTimeNow() + 50);
    }

    TRecordingSpeechEngine* Engine = nullptr;
};

TEST_F(RaceResumeCallsTest, CallsWhoseMomentsPassedWhileTheProgramWasDownAreNotMadeOnTheResume)
{
    // The program is down from 100 s to 700 s of the race.
    RunsAndResumes(100000, 700000);
    ASSERT_FALSE(HasFatalFailure());
    // Its first seconds say nothing of what passed while it was down.
    TicksUntil(705000);
    EXPECT_EQ(Spoken(), (std::map<std::string, int>()));
    // The next moments come as they would have: the time remaining at 720 s, the positions at
    // 750 s, each once; then the gaps at 765 s, and the time left at 5 minutes at 900 s, none
    // of the passed ones.
    TickAt(760000);
    EXPECT_EQ(Spoken(), (std::map<std::string, int>{{"positions", 1}, {"remaining", 1}}));
    TickAt(905000);
    EXPECT_EQ(Spoken(), (std::map<std::string, int>{{"positions", 3}, {"Leading Gaps", 2}, {"remaining", 4}, {"left 5", 1}}));
}

TEST_F(RaceResumeCallsTest, TheLastSecondsCountGoesOnFromWhereTheResumeFindsIt)
{
    // Taken up again with 7.5 s left: the count's 10, 9 and 8 have passed.
    RunsAndResumes(100000, 1192500);
    ASSERT_FALSE(HasFatalFailure());
    // The next race's drivers are still told to get ready, once; nothing of the count.
    TicksUntil(1192900);
    EXPECT_EQ(Spoken(), (std::map<std::string, int>{{"next race", 1}}));
    // 7 down to 1 s left, each once.
    TicksUntil(1199500);
    EXPECT_EQ(Spoken()["tick"], 7);
}

// Where the three cars of the capture stand on a grid of five: the names entered in those slots,
// the other slots left empty; with SharedFlag the two cars named alike also carry one flag. With
// AddedWhileDown slot 2 gets that name and that flag too while the program is down, with no
// transponder.
struct TResumeGridCase {
    const char* Case;
    int Slots[3];
    const char* Names[3];
    bool SharedFlag;
    bool AddedWhileDown = false;
};

void PrintTo(const TResumeGridCase& Case, std::ostream* Out) { *Out << Case.Case; }

class RaceResumeGridTest : public RaceResumeTest, public testing::WithParamInterface<TResumeGridCase> {};

TEST_P(RaceResumeGridTest, EveryCarGetsItsOwnLapsBackWhenSlotsAreEmpty)
{
    const TResumeGridCase& Case = GetParam();
    TPreferences& P = *LivePreferences;
    P.MaximumCarsInRace = 5;
    P.SaveRaceInterval = 15;
    // The capture has a pause of minutes in it; the grid's marks for such a lap count its
    // refreshes, which no copy holds, so they stay off here.
    P.SuspectLapsIgnore = true;
    for (int Slot = 1; Slot <= 5; ++Slot) {
        RaceEntries->Name.SetValue(1, Slot, QString());
        RaceEntries->AMBrc.SetValue(1, Slot, 0);
    }
    QMap<uint32_t, int> SlotOf;
    for (auto It = CarOf.cbegin(); It != CarOf.cend(); ++It) {
        const int Slot = Case.Slots[It.value() - 1];
        RaceEntries->Name.SetValue(1, Slot, QString::fromLatin1(Case.Names[It.value() - 1]));
        RaceEntries->AMBrc.SetValue(1, Slot, int32_t(It.key()));
        SlotOf.insert(It.key(), Slot);
    }
    if (Case.SharedFlag)
        P.CarFlag.SetValue(Case.Slots[2], P.CarFlag.GetValue(Case.Slots[0]));
    RaceData->DurnMth.SetValue(1, 1);
    OverallRaces->RaceTime.SetValue(OverallRaceNumber, 180);
    StartRace(QChar(SESSION_RACE));

    // Each slot's race times as the race holds them, and as the passings up to Last make them.
    const auto Held = [] {
        std::vector<std::vector<int64_t>> Times(6);
        for (int Slot = 1; Slot <= 5; ++Slot)
            for (int Lap = std::max(0, RaceRun.LapsStart + 1); Lap <= Cars().LapsDone.GetValue(Slot); ++Lap)
                Times[size_t(Slot)].push_back(Cars().RaceTimes.GetValue(Slot, Lap));
        return Times;
    };
    const auto Expected = [&](size_t Last) {
        std::vector<std::vector<int64_t>> Times(6);
        for (size_t i = 0; i <= Last; ++i)
            Times[size_t(SlotOf.value(Captured[i].Transponder))].push_back(RaceTimeOf(Captured[i]));
        return Times;
    };
    // The fault comes late, once every car has laps.
    const size_t Fault = Captured.size() - 8;
    const size_t Down = Captured.size() - 4;
    for (size_t i = 0; i < Fault; ++i)
        Crosses(Captured[i]);
    ASSERT_EQ(Held(), Expected(Fault - 1));
    for (int Car = 0; Car < 3; ++Car)
        ASSERT_GT(Held()[size_t(Case.Slots[Car])].size(), 2u) << Car;
    const QList<QStringList> Before = ShownGrids();

    StopsUntilAfter(Fault, Down);
    ASSERT_FALSE(HasFatalFailure());
    if (Case.AddedWhileDown) {
        RaceEntries->Name.SetValue(1, 2, QString::fromLatin1(Case.Names[0]));
        P.CarFlag.SetValue(2, P.CarFlag.GetValue(Case.Slots[0]));
    }
    CheckStartRace(true, 0);
    ASSERT_TRUE(RunRaceForm);
    RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"))->blockSignals(true);
    FinishStartOnTheDecodersAnswers();
    CurrentRaceTime = 3 * 3600 * 1000;
    MinimumLapTime = 0;
    // Each car's laps are back in its own slot, and the window shows them as before (but for
    // the row of a car added meanwhile).
    EXPECT_EQ(Held(), Expected(Fault - 1));
    if (!Case.AddedWhileDown) {
        EXPECT_EQ(ShownGrids(), Before);
    }

    // What the decoder sent meanwhile and the next passing go to their cars, each once.
    ASSERT_TRUE(ProcessEventsUntil([Fault, Down] { return CriticalBufferWriteCount() - RaceReadIndex >= int(Down - Fault); }));
    TickThroughRing();
    Crosses(Captured[Down]);
    EXPECT_EQ(Held(), Expected(Down));
    // Every passing's line names the slot of its transponder.
    const TResizeRunRaceHistory& History = CurrentRunRace->History;
    ASSERT_EQ(CurrentRunRace->NoPush, int(Down) + 1);
    for (int Line = 1; Line <= CurrentRunRace->NoPush; ++Line)
        EXPECT_EQ(History.CarNo.GetValue(Line), SlotOf.value(uint32_t(History.TxNum.GetValue(Line)))) << Line;
}

INSTANTIATE_TEST_SUITE_P(Grids, RaceResumeGridTest,
    testing::Values(TResumeGridCase{"EmptySlotsBetween", {1, 3, 5}, {"Alpha", "Bravo", "Charlie"}, false},
        TResumeGridCase{"EmptyFirstSlots", {2, 4, 5}, {"Alpha", "Bravo", "Charlie"}, false},
        TResumeGridCase{"ANameTwice", {2, 3, 5}, {"Alpha", "Bravo", "Alpha"}, false},
        TResumeGridCase{"ANameTwiceUnderOneFlag", {1, 3, 5}, {"Alpha", "Bravo", "Alpha"}, true},
        TResumeGridCase{"ANameEnteredAgainWhileDown", {1, 3, 5}, {"Alpha", "Bravo", "Alpha"}, true, true}),
    [](const testing::TestParamInfo<TResumeGridCase>& Info) { return std::string(Info.param.Case); });

}  // namespace
