#include "race/Countdown.h"

#include "decoder/TransponderTest.h"
#include "kit/tvClock.h"
#include "model/GlobalData.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class CountdownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateGlobalData();
        ResetCountdown();
    }
    void TearDown() override
    {
        ResetCountdown();
        FreeGlobalData();
    }

    const TScopedTestClock Clock{QDateTime(QDate(2026, 5, 2), QTime(23, 59, 30))};
};

TEST_F(CountdownTest, RemainingTimeFollowsTheClockAcrossMidnightAndAPause)
{
    EXPECT_EQ(GetCountdownRemaining(), NoCountdown);
    StartCountdown(60, false);
    AdvanceClockForTest(45000);  // past midnight
    EXPECT_EQ(GetCountdownRemaining(), 15000);
    DelayCountdown(false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_USER_SUSPENDED);
    AdvanceClockForTest(10000);
    EXPECT_EQ(GetCountdownRemaining(), 15000);
    RestartCountdown(false);
    AdvanceClockForTest(5000);
    EXPECT_EQ(GetCountdownRemaining(), 10000);
    LivePreferences->UseCountdownasStopWatch = true;
    EXPECT_EQ(GetCountdownRemaining(), 5000);  // a stop watch counts up
}

TEST_F(CountdownTest, CallsAndSirensNotShorterThanTheCountdownAreSpent)
{
    LivePreferences->CountdownLeftMins.SetValue(1, 1, int32_t(2));
    LivePreferences->CountdownLeftSecs.SetValue(1, 1, int32_t(0));
    LivePreferences->CountdownLeftMins.SetValue(1, 2, int32_t(0));
    LivePreferences->CountdownLeftSecs.SetValue(1, 2, int32_t(10));
    LivePreferences->SoundSirenBeforeRace1 = {0, 30, 10};
    StartCountdown(25, false);
    EXPECT_EQ(CountdownCallsLeft[1], 0);
    EXPECT_EQ(CountdownCallsLeft[2], 1);
    EXPECT_TRUE(SirenBeforeRace1Done[1]);
    EXPECT_FALSE(SirenBeforeRace1Done[2]);
    LivePreferences->UseCountdownasStopWatch = true;
    StartCountdown(25, false);
    EXPECT_EQ(CountdownCallsLeft[2], 0);  // a stop watch makes no calls
}

// The rules of the clock tick, driven by the clock alone: a meeting of two races in round 1,
// the next race the first; timed calls of sound set 1 at 120, 60, 30 and 10 seconds; nothing
// else timed.
class CountdownTickTest : public CountdownTest {
protected:
    void SetUp() override
    {
        CountdownTest::SetUp();
        SetClockForTest(QDateTime(QDate(2026, 5, 2), QTime(10, 0)));
        for (int Row = 1; Row <= 2; ++Row) {
            RaceData->Name.SetValue(Row, QStringLiteral("Buggy 2WD"));
            RaceEntries->Name.SetValue(Row, 1, QStringLiteral("Alice Brown"));
            OverallRaces->RacePointer.SetValue(Row, int32_t(Row));
            OverallRaces->RoundNo.SetValue(Row, int32_t(1));
        }
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
        RaceRunningState = RUNNING_NOTHING;
        SetCallTimes({120, 60, 30, 10});
        TPreferences& P = *LivePreferences;
        P.SoundSirenBeforeRace1 = {0, 0, 0};
        P.SoundSirenBeforeRace2 = {0, 0, 0};
        FOldTestState = TransponderTestState;
    }
    void TearDown() override
    {
        TransponderTestState = FOldTestState;
        MeetingDataLoaded = false;
        OverallRaceNumber = 0;
        RaceRunningState = RUNNING_NOTHING;
        CountdownTest::TearDown();
    }

    // The timed calls of sound set 1, slot by slot from slot 1; the other slots get none.
    static void SetCallTimes(const QList<int>& Seconds)
    {
        for (int i = 1; i <= CountdownCallSlots; ++i) {
            const int Time = i <= Seconds.size() ? Seconds[i - 1] : 0;
            LivePreferences->CountdownLeftMins.SetValue(1, i, int32_t(Time / 60));
            LivePreferences->CountdownLeftSecs.SetValue(1, i, int32_t(Time % 60));
        }
    }

    // One tick, Milliseconds after the last.
    static TCountdownTick Tick(qint64 Milliseconds = 1000)
    {
        AdvanceClockForTest(Milliseconds);
        return DecideCountdownTick(NowDateTime(), GetCountdownRemaining());
    }

    // Ticks once a second until the countdown starts the race; for each tick on which Due says
    // something is due, the tick's number and Due's value.
    template <typename TValue>
    static QList<std::pair<int, TValue>> RunDown(const std::function<TValue(const TCountdownTick&)>& Due)
    {
        QList<std::pair<int, TValue>> Seen;
        for (int TickNo = 1; TickNo <= 1000; ++TickNo) {
            const TCountdownTick Decided = Tick();
            if (Decided.StartRace)
                break;
            const TValue Value = Due(Decided);
            if (Value != TValue())
                Seen.append({TickNo, Value});
        }
        return Seen;
    }

    uint8_t FOldTestState = 0;
};

TEST_F(CountdownTickTest, TimedCallsComeAtTheirSlotsOneATick)
{
    struct TCase {
        const char* Name;
        QList<int> Times;
        QList<std::pair<int, int>> Calls;  // tick, slot
    };
    const TCase Cases[] = {
        // The 120-second call is not shorter than the countdown and never sounds; the others on
        // the first tick with less than their time left.
        {"slots apart", {120, 60, 30, 10}, {{61, 2}, {91, 3}, {111, 4}}},
        // Two calls due on one tick: the second waits for the next tick.
        {"two at once", {60, 60, 45}, {{61, 1}, {62, 2}, {76, 3}}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetCallTimes(Case.Times);
        StartCountdown(120, false);
        EXPECT_EQ(RunDown<int>([](const TCountdownTick& T) { return T.CallSlot; }), Case.Calls);
        ResetCountdown();
    }
}

TEST_F(CountdownTickTest, TimedCallsUseTheSoundSetOfTheRaceCountedDownTo)
{
    RaceData->CountdownSoundSet.SetValue(2, int32_t(2));
    for (int i = 1; i <= CountdownCallSlots; ++i) {
        LivePreferences->CountdownLeftMins.SetValue(2, i, int32_t(0));
        LivePreferences->CountdownLeftSecs.SetValue(2, i, int32_t(i == 2 ? 50 : 0));
    }
    using TCall = std::pair<int, int>;  // slot, sound set
    struct TCase {
        TRaceRunningState State;
        QList<std::pair<int, TCall>> Calls;
    };
    const TCase Cases[] = {
        {RUNNING_NOTHING, {{61, {2, 1}}, {91, {3, 1}}, {111, {4, 1}}}},
        // While the results of race 1 are open the countdown is to race 2, whose class uses set 2.
        {RUNNING_RESULTS_CLOSED, {{71, {2, 2}}}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(int(Case.State));
        RaceRunningState = Case.State;
        StartCountdown(120, false);
        EXPECT_EQ(RunDown<TCall>([](const TCountdownTick& T) { return T.CallSlot != 0 ? TCall(T.CallSlot, T.CallSoundSet) : TCall(); }),
                  Case.Calls);
        ResetCountdown();
    }
}

TEST_F(CountdownTickTest, NoTimedCallInTheLastSecondsWhenTheRaceOrItsStaggeredStartAsks)
{
    struct TCase {
        const char* Name;
        std::function<void()> Prepare;
        QList<std::pair<int, int>> Calls;
    };
    const TCase Cases[] = {
        {"no calls in the last ten seconds", [] { OverallRaces->DoNotCallCountdown.SetValue(1, true); },
         {{11, 2}, {41, 3}}},
        {"staggered start, no calls in the last 35 s",
         [] {
             OverallRaces->StartMethod.SetValue(1, QChar(u'S'));
             LivePreferences->DoNotCallBeforeStagd = 35;
         },
         {{11, 2}}},
        {"other starts call to the end", [] { LivePreferences->DoNotCallBeforeStagd = 35; }, {{11, 2}, {41, 3}, {61, 4}}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Case.Prepare();
        StartCountdown(70, false);
        EXPECT_EQ(RunDown<int>([](const TCountdownTick& T) { return T.CallSlot; }), Case.Calls);
        ResetCountdown();
        OverallRaces->DoNotCallCountdown.SetValue(1, false);
        OverallRaces->StartMethod.SetValue(1, QChar(START_DEFAULT));
        LivePreferences->DoNotCallBeforeStagd = 0;
    }
}

TEST_F(CountdownTickTest, RaceStartsAtOneSecondLeftOnlyWhileTheCountdownRuns)
{
    struct TCase {
        const char* Name;
        std::function<void()> Prepare;  // at one second left
        bool Starts;
    };
    const TCase Cases[] = {
        {"running", [] {}, true},
        {"paused by the user", [] { DelayCountdown(false); }, false},
        {"aborted", [] { CountdownStatus = COUNTDOWN_ABORTED; }, false},
        {"used as a stop watch", [] { LivePreferences->UseCountdownasStopWatch = true; }, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        LivePreferences->UseCountdownasStopWatch = false;
        StartCountdown(5, false);
        EXPECT_FALSE(Tick(3000).StartRace);  // 2000 ms left: too early
        AdvanceClockForTest(1000);           // 1000 ms left
        Case.Prepare();
        const QDateTime ReturnAt = NowDateTime().addSecs(-1);
        ReturnTranspondersTime = ReturnAt;
        const TCountdownTick Due = DecideCountdownTick(NowDateTime(), GetCountdownRemaining());
        EXPECT_EQ(Due.StartRace, Case.Starts);
        // A starting tick decides nothing else and spends no mark.
        EXPECT_EQ(ReturnTranspondersTime.isValid(), Case.Starts);
        ResetCountdown();
    }
}

TEST_F(CountdownTickTest, NoCallsWhileTheCountdownIsPausedOrAbortedOrARaceRuns)
{
    LivePreferences->SoundSirenBeforeRace1 = {0, 50, 0};
    RaceData->UseRaceSiren.SetValue(1, true);
    LivePreferences->GridCallAtToRaceMins = 0;
    LivePreferences->GridCallAtToRaceSecs = 55;
    struct TCase {
        const char* Name;
        std::function<void()> Prepare;  // with 45 s left: a call, a siren and the grid call due
    };
    const TCase Cases[] = {
        {"paused by the user", [] { DelayCountdown(false); }},
        {"aborted",
         [] {
             DelayCountdown(false);
             CountdownStatus = COUNTDOWN_ABORTED;
         }},
        {"a race running", [] { RaceRunningState = RUNNING_RACE; }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        StartCountdown(120, false);
        AdvanceClockForTest(75000);
        Case.Prepare();
        const auto Marks = CountdownCallsLeft;
        for (int TickNo = 1; TickNo <= 10; ++TickNo) {
            const TCountdownTick Due = Tick();
            EXPECT_FALSE(Due.StartRace);
            EXPECT_EQ(Due.CallSlot, 0);
            EXPECT_TRUE(Due.Sirens.isEmpty());
            EXPECT_FALSE(Due.CallGrids);
        }
        EXPECT_EQ(CountdownCallsLeft, Marks);
        EXPECT_FALSE(SirenBeforeRace1Done[1]);
        EXPECT_FALSE(GridsCalled);
        ResetCountdown();
        RaceRunningState = RUNNING_NOTHING;
    }
}

TEST_F(CountdownTickTest, StartingTheCountdownAgainArmsItsCallsAgain)
{
    LivePreferences->SoundSirenBeforeRace1 = {0, 50, 0};
    RaceData->UseRaceSiren.SetValue(1, true);
    RaceData->RaceDirector.SetValue(1, QStringLiteral("Dan Evans"));
    const auto Calls = [] {
        QStringList Seen;
        for (const auto& [TickNo, Slot] : RunDown<int>([](const TCountdownTick& T) { return T.CallSlot; }))
            Seen << QString::number(Slot);
        return Seen;
    };
    StartCountdown(70, false);
    AdvanceClockForTest(20000);
    ASSERT_EQ(Tick().Sirens, QList<int>({1}));  // 49 s left: the siren and the race director
    EXPECT_TRUE(RaceDirectorCalled);
    EXPECT_EQ(Calls(), QStringList({"3", "4"}));

    // Each start arms them again, also when they have sounded.
    StartCountdown(70, false);
    EXPECT_FALSE(SirenBeforeRace1Done[1]);
    EXPECT_FALSE(RaceDirectorCalled);
    AdvanceClockForTest(20000);
    const TCountdownTick Due = Tick();
    EXPECT_EQ(Due.Sirens, QList<int>({1}));
    EXPECT_EQ(Due.RaceDirector, QStringLiteral("Dan Evans"));
    EXPECT_EQ(Calls(), QStringList({"3", "4"}));

    // Re-arming for less time left spends the calls not shorter than it.
    SetupCountdownBeeps(25000, false);
    EXPECT_EQ(CountdownCallsLeft[3], 0);
    EXPECT_EQ(CountdownCallsLeft[4], 1);
}

TEST_F(CountdownTickTest, SirensSoundOnceForEachOfTheirTimes)
{
    TPreferences& P = *LivePreferences;
    P.SoundSirenBeforeRace1 = {0, 30, 20};
    P.SoundSirenBeforeRace2 = {0, 25, 0};
    SetCallTimes({});
    RaceData->UseRaceSiren.SetValue(1, true);
    StartCountdown(60, false);
    EXPECT_EQ(RunDown<QList<int>>([](const TCountdownTick& T) { return T.Sirens; }),
              (QList<std::pair<int, QList<int>>>{{31, {1}}, {36, {2}}, {41, {1}}}));

    // Passed in one tick: siren 1 for its later time and its earlier, then siren 2.
    StartCountdown(60, false);
    EXPECT_EQ(Tick(45000).Sirens, QList<int>({1, 1, 2}));
    EXPECT_TRUE(Tick().Sirens.isEmpty());

    // A class without the siren never sounds it.
    RaceData->UseRaceSiren.SetValue(1, false);
    StartCountdown(60, false);
    EXPECT_TRUE(RunDown<QList<int>>([](const TCountdownTick& T) { return T.Sirens; }).isEmpty());
}

TEST_F(CountdownTickTest, GridNextRaceResultsAndUncheckedDriversAreCalledOnceAtTheirTimes)
{
    TPreferences& P = *LivePreferences;
    SetCallTimes({});
    P.GridCallAtToRaceMins = 0;
    P.GridCallAtToRaceSecs = 30;
    P.CallNextRaceBeforeMins = 0;
    P.CallNextRaceBeforeSecs = 45;
    // While the results are open, under a minute before the start.
    P.CallResultsOpenMins = 1;
    P.CallResultsOpenSecs = 0;
    P.TransponderQuickStartRace = true;
    P.CallUncheckedInQuickAt = 20;
    TransponderTestState = 1;
    RaceRunningState = RUNNING_RACE_FINISHED;  // race 1's results are open
    StartCountdown(90, false);
    EXPECT_EQ(RunDown<bool>([](const TCountdownTick& T) { return T.CallGrids; }), (QList<std::pair<int, bool>>{{60, true}}));
    EXPECT_TRUE(GridsCalled);

    // The next race is the one after the race whose results are open.
    ResetCountdown();
    StartCountdown(90, false);
    EXPECT_EQ(RunDown<int>([](const TCountdownTick& T) { return T.CallNextRace ? T.NextRace : 0; }),
              (QList<std::pair<int, int>>{{45, 2}}));
    ResetCountdown();
    StartCountdown(90, false);
    EXPECT_EQ(RunDown<bool>([](const TCountdownTick& T) { return T.CallResultsOpen; }),
              (QList<std::pair<int, bool>>{{31, true}}));
    ResetCountdown();
    StartCountdown(90, false);
    EXPECT_EQ(RunDown<bool>([](const TCountdownTick& T) { return T.CallUncheckedDrivers; }),
              (QList<std::pair<int, bool>>{{71, true}}));

    // Nothing is due for what is not set up: no results open, no quick test open, no times.
    ResetCountdown();
    RaceRunningState = RUNNING_NOTHING;
    TransponderTestState = 0;
    P.GridCallAtToRaceSecs = 0;
    P.CallNextRaceBeforeSecs = 0;
    StartCountdown(90, false);
    EXPECT_TRUE(RunDown<bool>([](const TCountdownTick& T) {
                    return T.CallGrids || T.CallNextRace || T.CallResultsOpen || T.CallUncheckedDrivers;
                }).isEmpty());
}

TEST_F(CountdownTickTest, TranspondersAreCalledBackOnceTheirTimeHasPassed)
{
    struct TCase {
        QChar InputMethod;
        bool CallSetting;
        bool MarshalsSetting;
        bool CallsTransponders;
    };
    const TCase Cases[] = {
        {QLatin1Char('A'), true, true, true},
        {QLatin1Char('K'), true, false, false},  // keyed in: no transponders to return
        {QLatin1Char('4'), false, true, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.InputMethod.toLatin1());
        LivePreferences->RaceInputMethod = Case.InputMethod;
        LivePreferences->CallReturnTransponders = Case.CallSetting;
        LivePreferences->CallNextRaceMarshals = Case.MarshalsSetting;
        ReturnTranspondersTime = NowDateTime().addSecs(2);
        EXPECT_FALSE(Tick().CallMarshals);
        EXPECT_FALSE(Tick().CallMarshals);  // not yet later than the time
        const TCountdownTick Due = Tick();
        EXPECT_EQ(Due.CallReturnTransponders, Case.CallsTransponders);
        EXPECT_EQ(Due.CallMarshals, Case.MarshalsSetting);
        EXPECT_FALSE(ReturnTranspondersTime.isValid());
        EXPECT_FALSE(Tick().CallMarshals);
    }
}

TEST_F(CountdownTickTest, TheDelayedQuickTestOpensOnceItsTimeHasPassedUnlessARaceRuns)
{
    LivePreferences->RaceInputMethod = QLatin1Char('A');
    LivePreferences->TransponderQuickStartRace = true;
    QuickTestStartTime = NowDateTime().addSecs(2);
    EXPECT_FALSE(Tick().StartQuickTest);
    EXPECT_FALSE(Tick().StartQuickTest);
    EXPECT_TRUE(Tick().StartQuickTest);
    EXPECT_FALSE(QuickTestStartTime.isValid());
    EXPECT_FALSE(Tick().StartQuickTest);

    for (const TRaceRunningState State : {RUNNING_RACE, RUNNING_OPEN_PRACTICE, RUNNING_CONTROLLED_PRACTICE}) {
        SCOPED_TRACE(int(State));
        RaceRunningState = State;
        QuickTestStartTime = NowDateTime().addSecs(-5);
        EXPECT_FALSE(Tick().StartQuickTest);
        EXPECT_FALSE(QuickTestStartTime.isValid());  // dropped
    }
    // Without the quick test at the race start, or without a decoder, it waits.
    RaceRunningState = RUNNING_NOTHING;
    LivePreferences->RaceInputMethod = QLatin1Char('K');
    QuickTestStartTime = NowDateTime().addSecs(-5);
    EXPECT_FALSE(Tick().StartQuickTest);
    EXPECT_TRUE(QuickTestStartTime.isValid());
}

TEST_F(CountdownTickTest, TheRaceDirectorIsCalledOnceUnderAMinuteBeforeTheStart)
{
    struct TCase {
        const char* Name;
        QString Director;
        std::function<void()> Prepare;
        QList<std::pair<int, QString>> Calls;
    };
    const TCase Cases[] = {
        {"named", QStringLiteral("Dan Evans"), [] {}, {{31, QStringLiteral("Dan Evans")}}},
        {"none wanted", QStringLiteral("Do not call for race director"), [] {}, {}},
        {"blank", QStringLiteral("   "), [] {}, {}},
        {"meeting over", QStringLiteral("Dan Evans"), [] { OverallRaceNumber = 3; }, {}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        OverallRaceNumber = 1;
        RaceData->RaceDirector.SetValue(1, Case.Director);
        Case.Prepare();
        StartCountdown(90, false);
        EXPECT_EQ(RunDown<QString>([](const TCountdownTick& T) { return T.RaceDirector; }), Case.Calls);
        ResetCountdown();
    }
}

} // namespace
