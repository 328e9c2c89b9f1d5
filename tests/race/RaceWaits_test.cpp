// The waits of a race (the start's random delay, the Super Pole prompt) and its close, run
// whole through the race session on a recording view: each wait is a state the tick moves on,
// shown through the view, and no window of any kind is shown while the race runs.
#include "decoder/DecoderLink.h"
#include "decoder/PassingBuffer.h"
#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "meeting/MeetingEntries.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "progression/FinishingPositions.h"
#include "progression/RaceResultFile.h"
#include "race/CloseRace.h"
#include "race/FinishRules.h"
#include "race/RaceSession.h"
#include "race/RaceStart.h"
#include "race/RaceStartCalls.h"
#include "race/RaceState.h"
#include "race/RaceWaits.h"

#include "RaceScreenTest.h"
#include "RecordingRaceView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Notes every window (a top-level widget of any kind: a form, a dialog, a prompt) shown while
// it lives.
class TWindowShowWatch : public QObject {
public:
    TWindowShowWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~TWindowShowWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    QStringList Shown;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Show) {
            if (auto* Widget = qobject_cast<QWidget*>(Watched); Widget != nullptr && Widget->isWindow())
                Shown.append(QString::fromLatin1(Widget->metaObject()->className()) + QLatin1Char(' ')
                             + Widget->windowTitle());
        }
        return false;
    }
};

class RaceWaitsTest : public TRaceRunTest {
protected:
    void SetUp() override
    {
        TRaceRunTest::SetUp();
        LivePreferences->SaveRaceInterval = 0;
        TPreferences& P = *LivePreferences;
        for (TSpeechInfo* Beep : {&P.WavRaceDelayBeep1, &P.WavRaceDelayBeep2}) {
            Beep->UseSpeech = true;
            Beep->SpeechText = QStringLiteral("beep");
        }
        View().DefaultYesNo = true;
    }
    void TearDown() override
    {
        // The race asked its questions of the view alone: no dialog opened.
        EXPECT_EQ(Dialogs.Texts(), QStringList());
        RaceSession().ScreenGone(FView.get());
        // A Super Pole session restarts the decoder link at each stage; a case left mid-session
        // lets it go.
        StopTransponders();
        // Whatever the case did, the windows it must not have shown.
        QCoreApplication::processEvents();
        EXPECT_TRUE(Watch.Shown.isEmpty()) << Watch.Shown.join(QStringLiteral("; ")).toStdString();
        TRaceRunTest::TearDown();
    }

    void Tick(int64_t Ms)
    {
        AdvanceClockForTest(Ms);
        RaceSession().Tick();
        // What a window would have posted meanwhile gets its turn between ticks.
        QCoreApplication::processEvents();
    }
    void Key(int Car)
    {
        if (RacePreferences != nullptr)
            RaceSession().KeyedLap(RacePreferences->CarKey.GetValue(Car));
    }
    int Beeps() const { return int(Spoken().filter(QStringLiteral("beep")).size()); }
    // A random start delay of 2 s with a beep each second: three steps of 1 s.
    static void AskForARandomDelay()
    {
        RaceData->UseRandomStart.SetValue(1, true);
        LivePreferences->RaceDelayStart1 = 2;
        LivePreferences->RaceDelayStart2 = 2;
        LivePreferences->RandomRaceStartBeeps = RandomStartBeepsOnceASecond;
        LivePreferences->RandomRaceStartSpread = 0;
    }
    TRecordingRaceView& View() const { return *FView; }

    TWindowShowWatch Watch;

private:
    std::unique_ptr<TRecordingRaceView> FView = std::make_unique<TRecordingRaceView>();
    const TScopedSeam<TRaceScreenOpener> FOpener{RaceScreenOpener, [this]() -> TRaceView* { return FView.get(); }};
    const TScopedSeam<TRaceQuestions*> FQuestions{RaceQuestions, FView.get()};
};

// Super Pole with a prompt of 2 s before each individual session: the tick counts each prompt
// down and starts the session; a lap keyed while the prompt is up is not taken; the six prompts
// come and go on the view, not as windows.
TEST_F(RaceWaitsTest, SuperPolesPromptsAreCountedDownByTheTickOnTheView)
{
    SetUpSuperPole();
    LivePreferences->SuperPoleGap = 2;
    CheckStartRace(false, 0);
    ASSERT_EQ(RaceView(), &View());
    ASSERT_TRUE(CurrentRunRace->SuperPole);
    MinimumLapTime = 0;

    QList<QPair<int, int>> Sessions;
    int PromptsSeen = 0;
    bool KeyedDuringPrompt = false;
    for (int Turn = 0; Turn < 4000 && RaceRunningState == RUNNING_RACE; ++Turn) {
        if (RaceWaitKind() == TRaceWaitKind::SuperPolePrompt) {
            ASSERT_TRUE(View().PromptShown);
            ASSERT_TRUE(View().TimerRunning) << "the tick moves the prompt on";
            const TSuperPolePromptShown Shown = View().Prompts.last();
            EXPECT_EQ(Shown.Steps, 8);
            if (!KeyedDuringPrompt) {
                KeyedDuringPrompt = true;
                const int Laps = Cars().LapsDone.GetValue(RaceRun.SuperPoleCar);
                const int HistoryRows = View().HistoryCells().RowCount();
                Key(RaceRun.SuperPoleCar);
                EXPECT_EQ(Cars().LapsDone.GetValue(RaceRun.SuperPoleCar), Laps);
                EXPECT_EQ(View().HistoryCells().RowCount(), HistoryRows);
            }
            Tick(250);
            continue;
        }
        const QPair<int, int> Now(RaceRun.SuperPoleStage, RaceRun.SuperPoleCar);
        if (Sessions.isEmpty() || Sessions.last() != Now)
            Sessions.append(Now);
        if (RaceRun.SuperPoleStage == SUPER_POLE_QUALIFIER)
            Key(RaceRun.SuperPoleCar);
        Tick(5000);
    }
    PromptsSeen = int(View().Calls.count(QStringLiteral("ShowSuperPolePrompt")));
    const QList<QPair<int, int>> Expected = {{1, 0}, {2, 3}, {3, 3}, {2, 2}, {3, 2}, {2, 1}, {3, 1}};
    EXPECT_EQ(Sessions, Expected);
    EXPECT_EQ(PromptsSeen, 6);
    EXPECT_EQ(View().Calls.count(QStringLiteral("HideSuperPolePrompt")), 6);
    // Each prompt counted from 8 quarter seconds down, a quarter second a tick.
    QList<int> FirstBar;
    for (int i = 0; i < 9 && i < View().Prompts.size(); ++i)
        FirstBar.append(View().Prompts[i].Left);
    EXPECT_EQ(FirstBar.mid(0, 8), QList<int>({8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_TRUE(View().Prompts.first().Text.endsWith(QStringLiteral("Next session is Individual Warmup for: Eve Ford")))
        << View().Prompts.first().Text.toStdString();
    EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    EXPECT_TRUE(View().Closed);
    EXPECT_FALSE(RaceWaiting());
}

// The Super Pole of a meeting saved and read back from its file, its prompts 5 s long and the
// cars timed by the decoder: the general warm-up, then from the last car down each car's warm-up
// and qualifier. Each prompt and the warning call name the car whose session comes, and in a
// car's own sessions the other cars' passings are not timed. The row's group holds 3 cars, or
// has no size (a row never sized, or from a file before the setting): then its entered cars run.
class RaceWaitsSuperPoleFileTest : public RaceWaitsTest, public ::testing::WithParamInterface<int> {};

TEST_P(RaceWaitsSuperPoleFileTest, ASuperPoleLoadedFromItsFileRunsEachCarsSessionsAlone)
{
    constexpr int32_t FirstTransponder = 6000001;
    SetUpSuperPole();
    RaceData->InEachGroupAfterSorting.SetValue(1, 5, GetParam());
    LivePreferences->SuperPoleGap = 5;
    for (int Car = 1; Car <= 3; ++Car)
        RaceEntries->AMBrc.SetValue(1, Car, FirstTransponder + Car);
    ASSERT_TRUE(SaveEntries(false));
    // The meeting read again as a reload reads it: the tables hold only what the file gave.
    ASSERT_TRUE(LoadEntries(true));
    ASSERT_TRUE(RaceData->SuperPole.GetValue(1));
    ASSERT_EQ(RaceData->InEachGroupAfterSorting.GetValue(1, 5), GetParam());
    const QString Names[] = {QStringLiteral("Alice Brown"), QStringLiteral("Carl Dunn"), QStringLiteral("Eve Ford")};
    for (int Car = 1; Car <= 3; ++Car)
        ASSERT_EQ(RaceEntries->Name.GetValue(1, Car), Names[Car - 1]);
    ASSERT_EQ(RaceEntries->Name.GetValue(1, 4), QString()) << "three cars in the file";

    CheckStartRace(false, 0);
    ASSERT_EQ(RaceView(), &View());
    ASSERT_TRUE(CurrentRunRace->SuperPole);
    MinimumLapTime = 0;
    // The passings come from the decoder from here on; the ring's older records are not this race's.
    RacePreferences->RaceInputMethod = QLatin1Char('N');
    RaceRun.TimerCheckDone = true;
    RaceReadIndex = CriticalBufferWriteCount();
    int32_t Sequence = 0;
    const auto AllCross = [&] {
        for (int Car = 1; Car <= 3; ++Car) {
            TCriticalDataType Passing;
            Passing.Data = FirstTransponder + Car;
            Passing.Time = int32_t(CurrentRunRace->RaceElap) + Car * 10;
            Passing.Hits = 3;
            Passing.Sequence = ++Sequence;
            AddToCriticalBuffer(Passing);
        }
    };
    const auto Laps = [&] {
        QList<int> Done;
        for (int Car = 1; Car <= 3; ++Car)
            Done.append(Cars().LapsDone.GetValue(Car));
        return Done;
    };

    QList<QPair<int, int>> Sessions;
    QStringList Labels;
    QMap<QPair<int, int>, int> Timed;  // laps the session's own car was timed
    for (int Turn = 0; Turn < 4000 && RaceRunningState == RUNNING_RACE; ++Turn) {
        if (RaceWaitKind() == TRaceWaitKind::SuperPolePrompt) {
            Tick(250);
            continue;
        }
        const QPair<int, int> Now(RaceRun.SuperPoleStage, RaceRun.SuperPoleCar);
        if (Sessions.isEmpty() || Sessions.last() != Now) {
            Sessions.append(Now);
            Labels.append(View().RaceDetailsText());
        }
        const bool OneCar = Now.first != SUPER_POLE_GROUP_WARMUP;
        if (OneCar)
            AllCross();
        const QList<int> Before = Laps();
        Tick(5000);
        if (!OneCar || RaceRunningState != RUNNING_RACE || RaceWaiting()
            || QPair<int, int>(RaceRun.SuperPoleStage, RaceRun.SuperPoleCar) != Now)
            continue;
        const QList<int> After = Laps();
        for (int Car = 1; Car <= 3; ++Car) {
            if (Car == Now.second)
                Timed[Now] += After[Car - 1] - Before[Car - 1];
            else
                EXPECT_EQ(After[Car - 1], Before[Car - 1]) << "car " << Car << " in the session of car " << Now.second;
        }
    }
    QCoreApplication::processEvents();

    const QList<QPair<int, int>> Expected = {{1, 0}, {2, 3}, {3, 3}, {2, 2}, {3, 2}, {2, 1}, {3, 1}};
    EXPECT_EQ(Sessions, Expected);
    for (const QPair<int, int>& Session : Expected.mid(1))
        EXPECT_GT(Timed.value(Session), 0) << Session.first << "," << Session.second;
    ASSERT_EQ(Labels.size(), Expected.size());
    for (int i = 1; i < Expected.size(); ++i) {
        const QString& Name = Names[Expected[i].second - 1];
        const QString Session = Expected[i].first == SUPER_POLE_INDIVIDUAL_WARMUP ? QStringLiteral(" Warmup ")
                                                                                  : QStringLiteral(" Qual ");
        EXPECT_EQ(Labels[i], QStringLiteral("Buggy") + Session + Name);
    }

    // Each prompt named the car of the session it led to.
    QStringList Prompted;
    for (const TSuperPolePromptShown& Prompt : View().Prompts) {
        const QString Line = Prompt.Text.section(QStringLiteral("\r\n"), -1);
        if (Prompted.isEmpty() || Prompted.last() != Line)
            Prompted.append(Line);
    }
    QStringList PromptsWanted;
    for (int i = 1; i < Expected.size(); ++i)
        PromptsWanted << (Expected[i].first == SUPER_POLE_INDIVIDUAL_WARMUP ? QStringLiteral("Next session is Individual Warmup for: ")
                                                                            : QStringLiteral("Next session is Individual Qualifier for: "))
                             + Names[Expected[i].second - 1];
    EXPECT_EQ(Prompted, PromptsWanted);
    // The race's one warning call, in the first car's warm-up, names that car.
    const QStringList Warnings = Spoken().filter(LivePreferences->WavSuperPoleWarningIndividualRun.SpeechText);
    ASSERT_EQ(Warnings.size(), 1);
    EXPECT_TRUE(Warnings[0].contains(LivePreferences->WavSuperPoleWarningIndividualRun.SpeechText + Names[2]))
        << Warnings[0].toStdString();
    EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    EXPECT_TRUE(View().Closed);
}

INSTANTIATE_TEST_SUITE_P(GroupSizes, RaceWaitsSuperPoleFileTest, ::testing::Values(3, 0),
                         [](const ::testing::TestParamInfo<int>& Info) {
                             return Info.param == 0 ? std::string("Unsized") : std::string("OfThree");
                         });

// A Super Pole class of three, each qualifier run to its two-lap limit, in a meeting as set up or
// saved and read back from its file: the stored race keeps every car's qualifier whole (its
// crossing that starts it and both laps), and its results place all three by their best laps.
class RaceWaitsSuperPoleQualifiersTest : public RaceWaitsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RaceWaitsSuperPoleQualifiersTest, EveryCarsQualifierIsStoredAndPlaced)
{
    SetUpSuperPole();
    if (GetParam()) {
        ASSERT_TRUE(SaveEntries(false));
        ASSERT_TRUE(LoadEntries(true));
        ASSERT_TRUE(RaceData->SuperPole.GetValue(1));
    }
    CheckStartRace(false, 0);
    ASSERT_EQ(RaceView(), &View());
    ASSERT_TRUE(CurrentRunRace->SuperPole);
    MinimumLapTime = 0;
    // Each car's two laps: Carl's best lap is the best, then Alice's, then Eve's.
    const QMap<int, QList<int32_t>> LapsOf = {{1, {12000, 11500}}, {2, {11000, 11800}}, {3, {12500, 12200}}};
    QMap<int, int> Crossed;
    for (int Turn = 0; Turn < 4000 && RaceRunningState == RUNNING_RACE; ++Turn) {
        const int Car = RaceRun.SuperPoleCar;
        if (RaceRun.SuperPoleStage != SUPER_POLE_QUALIFIER || RaceWaiting() || Crossed.value(Car) > 2) {
            Tick(5000);
            continue;
        }
        // The crossing that starts the car's run, then its laps.
        const int Crossing = Crossed.value(Car);
        Tick(Crossing == 0 ? 3000 : LapsOf[Car][Crossing - 1]);
        Key(Car);
        Crossed[Car] = Crossing + 1;
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    EXPECT_EQ(Crossed, (QMap<int, int>{{1, 3}, {2, 3}, {3, 3}}));

    const QStringList Stored = ResultFiles(QStringLiteral("Race Result*.dat"));
    ASSERT_EQ(Stored, QStringList({QStringLiteral("Race Result01.dat")}));
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_TRUE(LoadRaceResult(Race, QDir(SaveDirectory).filePath(Stored[0]), false, false));
    const TResizeRunRaceDriver& D = *Race->Drivers[0];
    for (int Car = 1; Car <= 3; ++Car) {
        SCOPED_TRACE(testing::Message() << "car " << Car);
        const QList<int32_t>& Laps = LapsOf[Car];
        EXPECT_EQ(D.RaceTimes.GetValue(Car, 0), 0);
        EXPECT_EQ(D.RaceTimes.GetValue(Car, 1), Laps[0]);
        EXPECT_EQ(D.RaceTimes.GetValue(Car, 2), Laps[0] + Laps[1]);
        EXPECT_LT(D.RaceTimes.GetValue(Car, 3), 0) << "the qualifier ends after its second lap";
        EXPECT_EQ(D.FinalTime.GetValue(Car), std::min(Laps[0], Laps[1]));
        EXPECT_EQ(D.LapsDone.GetValue(Car), 1);
        EXPECT_EQ(D.Finished.GetValue(Car), QLatin1Char('O'));
    }
    GetPos(0, true, false, Race.get());
    EXPECT_EQ(D.RacePosition.GetValue(2), 1);
    EXPECT_EQ(D.RacePosition.GetValue(1), 2);
    EXPECT_EQ(D.RacePosition.GetValue(3), 3);
}

INSTANTIATE_TEST_SUITE_P(Meetings, RaceWaitsSuperPoleQualifiersTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return Info.param ? std::string("SavedAndLoaded") : std::string("AsSetUp");
                         });

// The prompt's buttons, as the screen hands them on: pause holds the count, a second press
// resumes it, "Start Session" starts the session on the next tick.
TEST_F(RaceWaitsTest, ThePromptsButtonsPauseResumeAndStartTheSession)
{
    SetUpSuperPole();
    LivePreferences->SuperPoleGap = 5;
    CheckStartRace(false, 0);
    ASSERT_EQ(RaceView(), &View());
    for (int Turn = 0; Turn < 100 && !RaceWaiting(); ++Turn)
        Tick(5000);
    ASSERT_EQ(RaceWaitKind(), TRaceWaitKind::SuperPolePrompt);
    Tick(500);
    EXPECT_EQ(SuperPolePromptShown().Left, 18);
    SuperPolePauseCounterClick();
    EXPECT_TRUE(View().Prompts.last().Paused);
    Tick(3000);
    EXPECT_EQ(SuperPolePromptShown().Left, 18);
    SuperPolePauseCounterClick();
    EXPECT_FALSE(View().Prompts.last().Paused);
    Tick(250);
    EXPECT_EQ(SuperPolePromptShown().Left, 17);
    SuperPoleStartSessionClick();
    EXPECT_TRUE(RaceWaiting()) << "the tick starts it";
    Tick(50);
    EXPECT_FALSE(RaceWaiting());
    EXPECT_FALSE(View().PromptShown);
    EXPECT_EQ(RaceRun.SuperPoleStage, SUPER_POLE_INDIVIDUAL_WARMUP);
    EXPECT_EQ(RaceRun.SuperPoleCar, 3);
    EXPECT_FALSE(RaceRun.SuperPoleChanging);
    EXPECT_EQ(View().RaceDetailsText(), QStringLiteral("Buggy Warmup Eve Ford"));
}

// The random delay of a start: the screen is up, the tick beeps each second and then starts
// the race; nothing of the race runs before (no clock, no keyed lap).
TEST_F(RaceWaitsTest, TheRandomStartDelayIsHeldByTheTick)
{
    AskForARandomDelay();
    CheckStartRace(false, 0);
    ASSERT_EQ(RaceView(), &View());
    ASSERT_EQ(RaceWaitKind(), TRaceWaitKind::StartDelay);
    EXPECT_EQ(View().StartDelayText, QStringLiteral("Delayed race start ... (2000)"));
    EXPECT_TRUE(View().Shown);
    EXPECT_TRUE(View().TimerRunning);
    EXPECT_FALSE(View().ToolBarEnabled);
    Key(1);
    EXPECT_EQ(Cars().LapsDone.GetValue(1), RaceRun.LapsStart);
    Tick(999);
    EXPECT_EQ(Beeps(), 0);
    Tick(1);
    EXPECT_EQ(Beeps(), 1);
    Tick(1000);
    EXPECT_EQ(Beeps(), 2);
    EXPECT_TRUE(RaceWaiting());
    Tick(1000);
    EXPECT_EQ(Beeps(), 3);
    EXPECT_FALSE(RaceWaiting());
    EXPECT_TRUE(View().StartDelayText.isEmpty());
    EXPECT_TRUE(View().ToolBarEnabled);
    // The clock starts as the delay ends (once the start call has been said).
    EXPECT_EQ(TimeStampToDateTime(RaceStartTime), NowDateTime());
    // The race runs from here.
    Tick(5000);
    Key(1);
    EXPECT_EQ(Cars().LapsDone.GetValue(1), RaceRun.LapsStart + 1);
}

// Stopped while the start is held, or while a Super Pole prompt is up: the wait goes with the
// race, nothing of it follows, and the session's dialogs are ended through the view.
TEST_F(RaceWaitsTest, AStopDuringAWaitEndsTheWaitAndTheRace)
{
    AskForARandomDelay();
    CheckStartRace(false, 0);
    ASSERT_TRUE(RaceWaiting());
    Tick(1000);
    CheckCancelRace(false);
    EXPECT_FALSE(RaceWaiting());
    EXPECT_TRUE(View().StartDelayText.isEmpty());
    EXPECT_TRUE(View().Closed);
    EXPECT_EQ(RaceRunningState, RUNNING_NOTHING);
    EXPECT_EQ(View().AbortedDialogPrefixes, QStringList({QStringLiteral("Race:"), QStringLiteral("Practice:")}));
    const int BeepsAtStop = Beeps();
    Tick(5000);
    EXPECT_EQ(Beeps(), BeepsAtStop);
    EXPECT_FALSE(Spoken().filter(QStringLiteral("beep")).isEmpty());

    // A Super Pole prompt.
    RaceData->UseRandomStart.SetValue(1, false);
    SetUpSuperPole();
    LivePreferences->SuperPoleGap = 10;
    View() = TRecordingRaceView();
    StartCountdown(120, false);
    CheckStartRace(false, 0);
    ASSERT_EQ(RaceView(), &View());
    for (int Turn = 0; Turn < 100 && !RaceWaiting(); ++Turn)
        Tick(5000);
    ASSERT_TRUE(View().PromptShown);
    ForceFinishRace();  // the operator's "Finish" while the stage changes: nothing
    EXPECT_TRUE(RaceWaiting());
    CheckCloseRace(CLOSE_FORCE_FINISH);
    EXPECT_FALSE(RaceWaiting());
    EXPECT_FALSE(View().PromptShown);
    EXPECT_TRUE(View().Closed);
    EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
}

// A race started while an open practice runs: the practice closes at once (no wait that runs
// the window's events) and the race starts on its own screen.
TEST_F(RaceWaitsTest, ARaceStartClosesTheOpenPracticeWithoutWaiting)
{
    StartPracticeSession(true);
    ASSERT_EQ(RaceView(), &View());
    ASSERT_EQ(RaceRunningState, RUNNING_OPEN_PRACTICE);
    Tick(1000);
    View().YesNoAnswers = {true};
    CheckStartRace(false, 0);
    ASSERT_EQ(View().Questions.size(), 1);
    EXPECT_EQ(View().Questions[0].Caption, QStringLiteral("Practice: Close Session"));
    EXPECT_TRUE(View().Questions[0].Text.contains(QStringLiteral("A practice session is current")));
    EXPECT_EQ(RaceCloseReason, CLOSE_PRACTICE_FOR_RACE);
    EXPECT_EQ(RaceRunningState, RUNNING_RACE);
    EXPECT_EQ(RaceView(), &View());
    EXPECT_EQ(View().Calls.count(QStringLiteral("CloseScreen")), 1);
    EXPECT_EQ(View().Calls.count(QStringLiteral("ShowScreen")), 2);
}

// A race taken up again after a crash: no start calls and no delay, even with one asked for; the
// race goes on at once on its screen.
TEST_F(RaceWaitsTest, AResumedRaceIsNeitherHeldNorCalledAgain)
{
    LivePreferences->SaveRaceInterval = 15;
    CheckStartRace(false, 0);
    ASSERT_EQ(RaceView(), &View());
    Tick(20000);
    Key(1);
    Tick(20000);
    Key(1);
    const TTimeStamp StartedAt = RaceStartTime;
    // The program stops with the race on: its screen and session go, the state stays.
    RaceSession().ScreenGone(&View());
    View() = TRecordingRaceView();
    AskForARandomDelay();
    const int BeepsBefore = Beeps();
    CheckStartRace(true, 0);
    ASSERT_EQ(RaceView(), &View());
    EXPECT_FALSE(RaceWaiting());
    EXPECT_EQ(RaceSessionKind, QChar(SESSION_RACE_RESUMED));
    EXPECT_EQ(RaceStartTime.Date, StartedAt.Date);
    EXPECT_EQ(RaceStartTime.Time, StartedAt.Time);
    EXPECT_TRUE(View().TimerRunning);
    EXPECT_TRUE(View().StartDelayText.isEmpty());
    Tick(5000);
    EXPECT_EQ(Beeps(), BeepsBefore);
}

} // namespace
