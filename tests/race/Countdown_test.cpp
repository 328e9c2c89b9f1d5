/*
 * Drives the race countdown with a test clock and checks the time left, the status changes and
 * what each clock tick decides. StartCountdown arms the calls and sirens, GetCountdownRemaining
 * works out the time left from the clock, and DecideCountdownTick turns that into calls or a race
 * start while marking what it has reported. These share global state with the preferences and race
 * tables, so the fixtures create it, reset it between cases and free it at the end. Three fixtures
 * build on each other: a bare clock, a two-race meeting, and the same meeting with a gap before
 * race 1. Most tests run a table of cases through one countdown each.
 */
#include "race/Countdown.h"

#include "decoder/TransponderTest.h"
#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Countdown state is global, so it is reset on both sides of a test, while the global data still
// exists.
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

    // Starts 30 seconds before midnight, so that even a short countdown crosses into the next day.
    // As a member it is in place before SetUp runs and lasts until after TearDown.
    const TScopedTestClock Clock{QDateTime(QDate(2026, 5, 2), QTime(23, 59, 30))};
};

TEST_F(CountdownTest, RemainingTimeFollowsTheClockAcrossMidnightAndAPause)
{
    EXPECT_EQ(GetCountdownRemaining(), NoCountdown);
    StartCountdown(60, false);
    // 23:59:30 plus 45 s is 00:00:15 on the next day, and 60000 - 45000 = 15000 ms are left. Time
    // of day alone would go backwards here.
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
    // 60 s have passed since the start, 45 + 10 + 5, and the 10 s pause is taken off. Switching
    // the preference changes the reading at once, without a new start.
    EXPECT_EQ(GetCountdownRemaining(), 50000);  // a stop watch counts up from its start, less the pause
}

TEST_F(CountdownTest, CallsAndSirensNotShorterThanTheCountdownAreSpent)
{
    // Sound set 1 gets a call at 2:00 in slot 1 and one at 0:10 in slot 2. Of the siren list,
    // entries 1 and 2 hold the times 30 and 10.
    LivePreferences->CountdownLeftMins.SetValue(1, 1, int32_t(2));
    LivePreferences->CountdownLeftSecs.SetValue(1, 1, int32_t(0));
    LivePreferences->CountdownLeftMins.SetValue(1, 2, int32_t(0));
    LivePreferences->CountdownLeftSecs.SetValue(1, 2, int32_t(10));
    LivePreferences->SoundSirenBeforeRace1 = {0, 30, 10};
    StartCountdown(25, false);
    // The two kinds of mark read in opposite ways: a call flag of 0 means spent and 1 means armed,
    // while a siren's Done is true when spent. With 25 s to go, the 120 s call and the 30 s siren
    // are already past, and both 10 s ones are still to come.
    EXPECT_EQ(CountdownCallFlags[1], 0);
    EXPECT_EQ(CountdownCallFlags[2], 1);
    EXPECT_TRUE(SirenBeforeRace1Done[1]);
    EXPECT_FALSE(SirenBeforeRace1Done[2]);
    LivePreferences->UseCountdownasStopWatch = true;
    StartCountdown(25, false);
    EXPECT_EQ(CountdownCallFlags[2], 0);  // a stop watch makes no calls
}

// The rules of the clock tick, driven by the clock alone: a meeting of two races in round 1,
// the next race the first; timed calls of sound set 1 at 120, 60, 30 and 10 seconds; nothing
// else timed.
class CountdownTickTest : public CountdownTest {
protected:
    void SetUp() override
    {
        // The base class creates the global data first, since everything below writes into it. The
        // clock is then moved away from midnight.
        CountdownTest::SetUp();
        SetClockForTest(QDateTime(QDate(2026, 5, 2), QTime(10, 0)));
        // Overall race 1 points at race row 1 and overall race 2 at row 2, both in round 1. An
        // OverallRaceNumber of 3 is therefore past the end of the meeting, which some cases use.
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
        // The globals are put back first; the base class comes last because it frees the global
        // data.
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
            // The list counts from 0 and the slots from 1. The time is split into minutes and
            // seconds, so 120 is stored as 2:00 and 45 as 0:45; a time of 0 means no call.
            const int Time = i <= Seconds.size() ? Seconds[i - 1] : 0;
            LivePreferences->CountdownLeftMins.SetValue(1, i, int32_t(Time / 60));
            LivePreferences->CountdownLeftSecs.SetValue(1, i, int32_t(Time % 60));
        }
    }

    // One tick, Milliseconds after the last.
    static TCountdownTick Tick(qint64 Milliseconds = 1000)
    {
        // The clock moves before the time left is read, so the first tick of a 120 s countdown
        // sees 119 s. Deciding also marks what it reports as done, so the same moment cannot be
        // asked about twice.
        AdvanceClockForTest(Milliseconds);
        return DecideCountdownTick(NowDateTime(), GetCountdownRemaining());
    }

    // Ticks once a second until the countdown starts the race; for each tick on which Due says
    // something is due, the tick's number and Due's value.
    template <typename TValue>
    static QList<std::pair<int, TValue>> RunDown(const std::function<TValue(const TCountdownTick&)>& Due)
    {
        QList<std::pair<int, TValue>> Seen;
        // The limit ends the run for a countdown that never starts a race. A 120 s countdown
        // normally ends on tick 119, with one second left.
        for (int TickNo = 1; TickNo <= 1000; ++TickNo) {
            const TCountdownTick Decided = Tick();
            // The tick that starts the race is not looked at by Due, so it never appears in the
            // result.
            if (Decided.StartRace)
                break;
            const TValue Value = Due(Decided);
            // A default value stands for "nothing due": 0, false, an empty text or an empty list.
            // Due must return exactly that on the quiet ticks.
            if (Value != TValue())
                Seen.append({TickNo, Value});
        }
        return Seen;
    }

    // TransponderTestState from before the test, put back by TearDown.
    uint8_t FOldTestState = 0;
};

TEST_F(CountdownTickTest, TimedCallsComeAtTheirSlotsOneATick)
{
    struct TCase {
        const char* Name;
        QList<int> Times;
        QList<std::pair<int, int>> Calls;  // tick, slot
    };
    // The tick number follows from the time left: tick n of a 120 s countdown has 120 - n seconds
    // to go. A 60 s call therefore comes on tick 61, with 59 s left, a 30 s call on tick 91 and a
    // 10 s call on tick 111. A 121 s call was spent at the start.
    const TCase Cases[] = {
        // Each on the first tick with less than its time left; a call as long as the countdown
        // on the first tick, one longer never.
        {"slots apart", {120, 60, 30, 10}, {{1, 1}, {61, 2}, {91, 3}, {111, 4}}},
        {"one longer than the countdown", {121, 60}, {{61, 2}}},
        // Two calls due on one tick: the second waits for the next tick.
        {"two at once", {60, 60, 45}, {{61, 1}, {62, 2}, {76, 3}}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetCallTimes(Case.Times);
        StartCountdown(120, false);
        EXPECT_EQ(RunDown<int>([](const TCountdownTick& T) { return T.CallSlot; }), Case.Calls);
        // Clears the marks and the countdown, so that the next case starts from nothing.
        ResetCountdown();
    }
}

TEST_F(CountdownTickTest, TimedCallsUseTheSoundSetOfTheRaceCountedDownTo)
{
    // Race 2 gets sound set 2, whose only call is at 50 s in slot 2. It shares no time with set 1,
    // so the tick alone shows which set was used: 120 - 50 = 70, and the first tick below that is
    // 71.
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
        {RUNNING_NOTHING, {{1, {1, 1}}, {61, {2, 1}}, {91, {3, 1}}, {111, {4, 1}}}},
        // While the results of race 1 are open the countdown is to race 2, whose class uses set 2.
        {RUNNING_RESULTS_CLOSED, {{71, {2, 2}}}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(int(Case.State));
        // The state is set before the start, so that arming and ticking both see the same race as
        // the next one.
        RaceRunningState = Case.State;
        StartCountdown(120, false);
        // The sound set is reported only along with a call; on other ticks the pair must be the
        // default, or RunDown would record every tick.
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
    // With 70 s to go, the 120 s call is already spent and the others fall on ticks 11, 41 and 61,
    // with 59, 29 and 9 s left. The first case loses only the call at 9 s; the staggered start
    // with 35 s loses those at 29 and 9 s. The last case keeps the 35 s but has the default start
    // method again, so nothing is held back.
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
        // The cases change the shared race table and preferences, so each change is undone before
        // the next case.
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
        // A time already one second past is a mark that an ordinary tick uses up and clears. If it
        // is still valid after the tick, the tick stopped at the race start. It is cleared even
        // when the countdown is paused or aborted, so this reminder does not depend on a running
        // countdown.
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
    // Entry 1 sounds siren 1 at 50 s and the grid call is set to 55 s. With the 60 s call, three
    // things are overdue once 45 s are left, and only the prepared state keeps them quiet.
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
        // The marks are copied after the silent state is in place. They must be the same ten ticks
        // later, because a call that is held back must not be spent either.
        const auto Marks = CountdownCallFlags;
        for (int TickNo = 1; TickNo <= 10; ++TickNo) {
            const TCountdownTick Due = Tick();
            EXPECT_FALSE(Due.StartRace);
            EXPECT_EQ(Due.CallSlot, 0);
            EXPECT_TRUE(Due.Sirens.isEmpty());
            EXPECT_FALSE(Due.CallGrids);
        }
        EXPECT_EQ(CountdownCallFlags, Marks);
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
    // Only the slot numbers are compared, since the tick numbers would depend on how much of the
    // countdown had already gone.
    const auto Calls = [] {
        QStringList Seen;
        for (const auto& [TickNo, Slot] : RunDown<int>([](const TCountdownTick& T) { return T.CallSlot; }))
            Seen << QString::number(Slot);
        return Seen;
    };
    // 70 - 20 = 50 s, and the next tick leaves 49. That is below the siren's 50 s and below the
    // minute at which the race director is called.
    StartCountdown(70, false);
    AdvanceClockForTest(20000);
    ASSERT_EQ(Tick().Sirens, QList<int>({1}));  // 49 s left: the siren and the race director
    EXPECT_TRUE(RaceDirectorCalled);
    // The 120 s call was longer than the countdown and the 60 s call fell on the tick just taken,
    // so only slots 3 and 4 remain.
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
    EXPECT_EQ(CountdownCallFlags[3], 0);
    EXPECT_EQ(CountdownCallFlags[4], 1);
}

TEST_F(CountdownTickTest, SirensSoundOnceForEachOfTheirTimes)
{
    TPreferences& P = *LivePreferences;
    // Siren 1 sounds at 30 and 20 s and siren 2 at 25 s. In a 60 s countdown the first ticks below
    // these are 31, 36 and 41, with 29, 24 and 19 s left. The timed calls are taken out so that
    // only sirens are left.
    P.SoundSirenBeforeRace1 = {0, 30, 20};
    P.SoundSirenBeforeRace2 = {0, 25, 0};
    SetCallTimes({});
    RaceData->UseRaceSiren.SetValue(1, true);
    StartCountdown(60, false);
    EXPECT_EQ(RunDown<QList<int>>([](const TCountdownTick& T) { return T.Sirens; }),
              (QList<std::pair<int, QList<int>>>{{31, {1}}, {36, {2}}, {41, {1}}}));

    // Passed in one tick: siren 1 for its later time and its earlier, then siren 2.
    StartCountdown(60, false);
    // One jump leaves 15 s, below all three times. Nothing is dropped, and the following tick is
    // quiet because every time has been marked.
    EXPECT_EQ(Tick(45000).Sirens, QList<int>({1, 1, 2}));
    EXPECT_TRUE(Tick().Sirens.isEmpty());

    // A class without the siren never sounds it.
    RaceData->UseRaceSiren.SetValue(1, false);
    StartCountdown(60, false);
    EXPECT_TRUE(RunDown<QList<int>>([](const TCountdownTick& T) { return T.Sirens; }).isEmpty());
}

TEST_F(CountdownTickTest, GridNextRaceResultsAndUncheckedDriversAreCalledOnceAtTheirTimes)
{
    // Each kind of call gets its own time, and a 90 s countdown is run again for each, since
    // RunDown watches one kind at a time. The last three settings together open the quick test,
    // which the call for unchecked drivers needs.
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
    // The grid call comes as soon as its time is reached, on tick 60 with exactly 30 s left. The
    // call for the next race does the same at 45 s, but those for open results and unchecked
    // drivers wait until the time left is below theirs: tick 31 with 59 s, and tick 71 with 19 s.
    EXPECT_EQ(RunDown<bool>([](const TCountdownTick& T) { return T.CallGrids; }), (QList<std::pair<int, bool>>{{60, true}}));
    EXPECT_TRUE(GridsCalled);

    // The next race is the one after the race whose results are open.
    ResetCountdown();
    StartCountdown(90, false);
    // The value is the number of the race to be called, which is 2 here because race 1 has just
    // finished.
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
    // Each condition is taken away in turn: the state closes the results and the quick test, and a
    // time of 0 switches off the grid and next-race calls.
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
    // The call for transponders needs both its setting and an input method that uses them. The
    // call for marshals follows its own setting.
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
        // The ticks fall at 1, 2 and 3 s. The second one meets the time exactly and still does
        // nothing, so the call comes on the third.
        ReturnTranspondersTime = NowDateTime().addSecs(2);
        EXPECT_FALSE(Tick().CallMarshals);
        EXPECT_FALSE(Tick().CallMarshals);  // not yet later than the time
        const TCountdownTick Due = Tick();
        EXPECT_EQ(Due.CallReturnTransponders, Case.CallsTransponders);
        EXPECT_EQ(Due.CallMarshals, Case.MarshalsSetting);
        // The time is cleared even in the case where neither call is made, so a later change of
        // settings does not bring up an old reminder.
        EXPECT_FALSE(ReturnTranspondersTime.isValid());
        EXPECT_FALSE(Tick().CallMarshals);
    }
}

TEST_F(CountdownTickTest, TheDelayedQuickTestOpensOnceItsTimeHasPassedUnlessARaceRuns)
{
    LivePreferences->RaceInputMethod = QLatin1Char('A');
    LivePreferences->TransponderQuickStartRace = true;
    // As with the transponders, a tick at exactly this time is too early, so the test opens on the
    // third tick. Clearing the time keeps it from opening again.
    QuickTestStartTime = NowDateTime().addSecs(2);
    EXPECT_FALSE(Tick().StartQuickTest);
    EXPECT_FALSE(Tick().StartQuickTest);
    EXPECT_TRUE(Tick().StartQuickTest);
    EXPECT_FALSE(QuickTestStartTime.isValid());
    EXPECT_FALSE(Tick().StartQuickTest);

    // A race or practice already has the track, so a test that falls due then is cancelled and not
    // put off.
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
    // Although five seconds overdue, the time must stay valid: an input method without a decoder
    // holds the test back but does not cancel it.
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
    // In a 90 s countdown, tick 31 is the first with less than a minute to go. The fixed text in
    // the second case is a choice that means no call, and a name of blanks counts as none. Race 3
    // does not exist in this two-race meeting, so nobody is called for it.
    const TCase Cases[] = {
        {"named", QStringLiteral("Dan Evans"), [] {}, {{31, QStringLiteral("Dan Evans")}}},
        {"none wanted", QStringLiteral("Do not call for race director"), [] {}, {}},
        {"blank", QStringLiteral("   "), [] {}, {}},
        {"meeting over", QStringLiteral("Dan Evans"), [] { OverallRaceNumber = 3; }, {}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The last case moves the meeting past its end, so the race number is set again at the top
        // of each round.
        OverallRaceNumber = 1;
        RaceData->RaceDirector.SetValue(1, Case.Director);
        Case.Prepare();
        StartCountdown(90, false);
        EXPECT_EQ(RunDown<QString>([](const TCountdownTick& T) { return T.RaceDirector; }), Case.Calls);
        ResetCountdown();
    }
}


// The routines the operator commands and the race close call, on the two-race meeting: race 1
// has a 60-second gap before it.
class CountdownRoutinesTest : public CountdownTickTest {
protected:
    void SetUp() override
    {
        CountdownTickTest::SetUp();
        // A gap of 60 with the unit 'S' is 60 seconds. The gaps between rounds and the default gap
        // are zero, so the 60 s can only come from the race itself.
        RaceData->Gap.SetValue(1, int32_t(60));
        RaceData->GapMinsSecs.SetValue(1, QChar(u'S'));
        LivePreferences->GapBetweenRounds = {0, 0, 0, 0, 0};
        LivePreferences->GapDefault = 0;
    }
    void TearDown() override
    {
        // This flag is a global that the schedule test switches on.
        MeetingScheduleSet = false;
        CountdownTickTest::TearDown();
    }
    // Sets an absolute time, while AdvanceClockForTest moves on from the present one.
    static void At(QTime Time, QDate Day = QDate(2026, 5, 2)) { SetClockForTest(QDateTime(Day, Time)); }
};

TEST_F(CountdownRoutinesTest, NoCountdownWhereThereIsNothingToCountTo)
{
    struct TCase {
        const char* Name;
        std::function<void()> Prepare;  // after the countdown to race 1 has started
    };
    // Each case starts from a running countdown with 60000 ms and takes away one thing it needs,
    // so the change to NoCountdown has a single cause.
    const TCase Cases[] = {
        {"a slave PC", [] { LivePreferences->MasterSlaveOption = 3; }},
        {"never started", [] { CountdownStartTime = -1; }},
        {"aborted", [] { CountdownStatus = COUNTDOWN_ABORTED; }},
        {"no gap, no stop watch", [] { RaceData->Gap.SetValue(1, int32_t(0)); }},
        {"the meeting over", [] { OverallRaceNumber = 3; }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A length of 0 means no length of its own, so the gap of the coming race is counted: 60 s
        // here.
        StartCountdown(0, false);
        ASSERT_EQ(GetCountdownRemaining(), 60000);
        Case.Prepare();
        EXPECT_EQ(GetCountdownRemaining(), NoCountdown);
        EXPECT_EQ(CountdownDisplay(0).Text, QStringLiteral("None"));
        EXPECT_FALSE(DecideCountdownTick(NowDateTime(), GetCountdownRemaining()).StartRace);
        ResetCountdown();
        // ResetCountdown does not touch the preferences, the race table or the race number that
        // the cases change, so these are set back by hand.
        LivePreferences->MasterSlaveOption = 1;
        RaceData->Gap.SetValue(1, int32_t(60));
        OverallRaceNumber = 1;
    }
    // A length set with no meeting loaded and no start time is no countdown either.
    MeetingDataLoaded = false;
    CountdownSetSeconds = 90;
    EXPECT_EQ(GetCountdownRemaining(), NoCountdown);
}

TEST_F(CountdownRoutinesTest, TheCountdownRunsAcrossMidnightAndThroughAPause)
{
    At(QTime(23, 59, 30));
    StartCountdown(0, false);
    // Half of the 60 s gap has passed when the date changes. At 00:00:30 nothing is left and the
    // race starts.
    At(QTime(0, 0), QDate(2026, 5, 3));
    EXPECT_EQ(GetCountdownRemaining(), 30000);
    EXPECT_FALSE(DecideCountdownTick(NowDateTime(), GetCountdownRemaining()).StartRace);
    At(QTime(0, 0, 30), QDate(2026, 5, 3));
    EXPECT_EQ(GetCountdownRemaining(), 0);
    EXPECT_TRUE(DecideCountdownTick(NowDateTime(), GetCountdownRemaining()).StartRace);

    ResetCountdown();
    At(QTime(23, 59, 30));
    StartCountdown(0, false);
    At(QTime(23, 59, 50));
    // Paused after 20 s, so 40 s are left and stay so.
    DelayCountdown(false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_USER_SUSPENDED);
    At(QTime(0, 0, 20), QDate(2026, 5, 3));
    EXPECT_EQ(GetCountdownRemaining(), 40000);  // stands still
    // With true the pause is ignored: 50 s have passed since the start, so 60 - 50 = 10 s are
    // left.
    EXPECT_EQ(GetCountdownRemaining(true), 10000);
    RestartCountdown(false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);
    // The 30 s spent paused are not counted, so it goes on from 40 s, and 15 s later 25 s are
    // left.
    EXPECT_EQ(GetCountdownRemaining(), 40000);
    AdvanceClockForTest(15000);
    EXPECT_EQ(GetCountdownRemaining(), 25000);
}

// A countdown stopped by a start stands still at what it had left; one set while it stands
// stopped stands at its whole length: neither reads a day gone by (a negative time).
TEST_F(CountdownRoutinesTest, AStoppedCountdownStandsStillAtWhatItHadLeft)
{
    At(QTime(10, 0));
    StartCountdown(120, false);
    AdvanceClockForTest(30000);
    StopCountdown();
    EXPECT_EQ(CountdownStatus, COUNTDOWN_STOPPED);
    AdvanceClockForTest(45000);
    // 120 - 30 = 90 s were left at the stop, and the 45 s since then do not count. The display
    // still shows "None", because it goes by the status and not by the time.
    EXPECT_EQ(GetCountdownRemaining(), 90000);
    EXPECT_EQ(CountdownDisplay(GetCountdownRemaining()).Text, QStringLiteral("None"));

    AdvanceClockForTest(60000);
    // Starting does not lift the stopped status. The new length is stored and stands at its full
    // 30 s until the countdown is paused and resumed.
    StartCountdown(30, false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_STOPPED);
    EXPECT_EQ(GetCountdownRemaining(), 30000);
    AdvanceClockForTest(10000);
    EXPECT_EQ(GetCountdownRemaining(), 30000);
    // Paused and resumed, it runs on from there: the time it stood stopped does not count.
    DelayCountdown(false);
    AdvanceClockForTest(20000);
    // A second pause during a pause must change nothing: the 20 s already waited are neither
    // counted nor lost.
    DelayCountdown(false);
    EXPECT_EQ(GetCountdownRemaining(), 30000);
    RestartCountdown(false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);
    EXPECT_EQ(GetCountdownRemaining(), 30000);
    AdvanceClockForTest(5000);
    EXPECT_EQ(GetCountdownRemaining(), 25000);
}

TEST_F(CountdownRoutinesTest, AStopWatchCountsUpWithNoCallArmed)
{
    LivePreferences->UseCountdownasStopWatch = true;
    LivePreferences->SoundSirenBeforeRace1 = {0, 300, 0};
    // A stop watch needs no gap. With a gap of 0 an ordinary countdown would be NoCountdown, but
    // this one still starts at 0 and counts up.
    for (const int Gap : {60, 0}) {
        SCOPED_TRACE(Gap);
        RaceData->Gap.SetValue(1, int32_t(Gap));
        StartCountdown(0, false);
        EXPECT_EQ(GetCountdownRemaining(), 0);
        for (int i = 1; i <= CountdownCallSlots; ++i)
            EXPECT_EQ(CountdownCallFlags[i], 0) << i;
        // 300 s is far longer than anything reached here, yet the siren is marked done at the
        // start, so it cannot sound as the time goes up.
        EXPECT_TRUE(SirenBeforeRace1Done[1]);
        AdvanceClockForTest(7500);
        EXPECT_EQ(GetCountdownRemaining(), 7500);
        EXPECT_FALSE(DecideCountdownTick(NowDateTime(), GetCountdownRemaining()).StartRace);
        ResetCountdown();
    }
}

TEST_F(CountdownRoutinesTest, AnEnforcedScheduleCountsToTheScheduledStart)
{
    LivePreferences->ScheduleEnforce = true;
    MeetingScheduleSet = true;
    // Scheduled times are seconds since midnight, so 14 * 3600 is 14:00.
    OverallRaces->ScheduleTime.SetValue(1, 14 * 3600.0);
    At(QTime(13, 50));
    StartCountdown(0, false);
    At(QTime(13, 59, 0, 400));
    // From 13:59:00.400 to 14:00 is 59.6 s. The gap of 60 s plays no part, having run out at
    // 13:51.
    EXPECT_EQ(GetCountdownRemaining(), 59600);  // whatever the gap
    At(QTime(14, 0, 2));
    // A time left below zero is a late start, not an absent countdown, so the race is still
    // started.
    EXPECT_EQ(GetCountdownRemaining(), -2000);
    EXPECT_TRUE(DecideCountdownTick(NowDateTime(), GetCountdownRemaining()).StartRace);
    // A race without a scheduled time counts its gap.
    OverallRaces->ScheduleTime.SetValue(1, -1.0);
    EXPECT_EQ(GetCountdownRemaining(), 60000 - 10 * 60000 - 2000);
}

TEST_F(CountdownRoutinesTest, AShortCountdownIsConfirmedOnlyWhenTheCallerAsks)
{
    const QString Question = QStringLiteral("This will set countdown timer to 60 seconds or less!\r\nSet this value?");
    {
        TScriptedDialogs Dialogs;
        Dialogs.Answer(TDialogAnswer::Yes(), Question);
        // 45 s is within the limit of 60 and the caller asks for confirmation, so the question
        // appears and Yes sets the value.
        StartCountdown(45, true);
        ASSERT_EQ(Dialogs.Requests().size(), 1);
        EXPECT_EQ(Dialogs.Requests()[0].Caption, QStringLiteral("Setting countdown timer"));
        EXPECT_EQ(Dialogs.Requests()[0].Text, Question);
        EXPECT_TRUE(Dialogs.Failures().isEmpty());
        EXPECT_EQ(GetCountdownRemaining(), 45000);
    }
    {
        // No leaves the countdown as it was.
        TScriptedDialogs Dialogs;
        Dialogs.Answer(TDialogAnswer::No(), Question);
        AdvanceClockForTest(5000);
        StartCountdown(30, true);
        // The refused 30 s is not stored. The first countdown goes on undisturbed, at 45 - 5 = 40
        // s.
        EXPECT_EQ(CountdownSetSeconds, 45);
        EXPECT_EQ(GetCountdownRemaining(), 40000);
    }
    struct TCase {
        int32_t Seconds;
        bool Confirm;
        int32_t Remaining;
    };
    // No question in these cases: the first caller does not ask for one, 0 leaves the length to
    // the gap although that is 60 s, and 61 is just above the limit.
    for (const TCase& Case : {TCase{45, false, 45000}, TCase{0, true, 60000}, TCase{61, true, 61000}}) {
        SCOPED_TRACE(Case.Seconds);
        TScriptedDialogs Dialogs;
        StartCountdown(Case.Seconds, Case.Confirm);
        EXPECT_TRUE(Dialogs.Requests().isEmpty());
        EXPECT_EQ(GetCountdownRemaining(), Case.Remaining);
    }
}

TEST_F(CountdownRoutinesTest, TheStatusChangesAsItsTableSays)
{
    // Aborted: a start only stores the length; the Start command's path revives it.
    StartCountdown(0, false);
    CountdownStatus = COUNTDOWN_ABORTED;
    // Kept to show that a start during an aborted countdown stores the new length but does not
    // move the start time.
    const int32_t Started = CountdownStartTime;
    AdvanceClockForTest(10000);
    StartCountdown(90, false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ABORTED);
    EXPECT_EQ(CountdownSetSeconds, 90);
    EXPECT_EQ(CountdownStartTime, Started);
    // Restarting resumes only a countdown paused by the user. An aborted one stays aborted, so its
    // status has to become paused before it can run again, as the next lines do.
    RestartCountdown(false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ABORTED);
    EXPECT_EQ(GetCountdownRemaining(), NoCountdown);
    CountdownStatus = COUNTDOWN_USER_SUSPENDED;
    RestartCountdown(false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);

    // Stopped by a race start: a new start is stored but stays stopped and shows "None".
    CountdownStatus = COUNTDOWN_STOPPED;
    StartCountdown(120, false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_STOPPED);
    EXPECT_EQ(CountdownSetSeconds, 120);
    // Unlike the aborted case, a stopped countdown does take the new start time, in milliseconds
    // since midnight.
    EXPECT_EQ(CountdownStartTime, NowTime().msecsSinceStartOfDay());
    RestartCountdown(false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_STOPPED);
    EXPECT_EQ(CountdownDisplay(GetCountdownRemaining()).Text, QStringLiteral("None"));
    // Paused and resumed, it runs again.
    DelayCountdown(false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_USER_SUSPENDED);
    // A start during a pause makes the countdown active again and gives it the whole new length.
    StartCountdown(100, false);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);
    EXPECT_EQ(GetCountdownRemaining(), 100000);
    // Any status pauses.
    for (const TCountdownStatus From : {COUNTDOWN_ACTIVE, COUNTDOWN_STOPPED, COUNTDOWN_ABORTED}) {
        CountdownStatus = From;
        DelayCountdown(false);
        EXPECT_EQ(CountdownStatus, COUNTDOWN_USER_SUSPENDED) << int(From);
    }
}

TEST_F(CountdownRoutinesTest, TheDisplayFollowsTheStatus)
{
    StartCountdown(0, false);
    using TLook = TCountdownDisplay::TLook;
    struct TCase {
        const char* Name;
        TCountdownStatus Status;
        int32_t RemainingMs;
        QString Text;
        TLook Look;
        bool StartTime;
    };
    // The order of the rows matters: the paused row has a null text, which means "the same as the
    // row before", here the display at 29999 ms. That value also pins the urgent look to below 30
    // s, just one millisecond under.
    const TCase Cases[] = {
        {"none", COUNTDOWN_ACTIVE, 0, QStringLiteral("None"), TCountdownDisplay::Grey, false},
        {"running", COUNTDOWN_ACTIVE, 45000, QStringLiteral("0:45"), TCountdownDisplay::Normal, true},
        {"under 30 s", COUNTDOWN_ACTIVE, 29999, QStringLiteral("0:29"), TCountdownDisplay::Urgent, true},
        {"paused keeps its text", COUNTDOWN_USER_SUSPENDED, 25000, QString(), TCountdownDisplay::Grey, false},
        {"stopped", COUNTDOWN_STOPPED, 25000, QStringLiteral("None"), TCountdownDisplay::Grey, false},
    };
    QString Last;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        CountdownStatus = Case.Status;
        const TCountdownDisplay Shown = CountdownDisplay(Case.RemainingMs);
        QString Expected = Case.Text.isNull() ? Last : Case.Text;
        // In the rows that are not grey, the expected text is taken from FormatDuration with
        // format 'C', so the display is compared with the shared formatter.
        if (Case.Look != TCountdownDisplay::Grey)
            FormatDuration(Case.RemainingMs, QLatin1Char('C'), Expected);
        EXPECT_EQ(Shown.Text, Expected);
        EXPECT_FALSE(Shown.Text.isEmpty());
        Last = Shown.Text;
        EXPECT_EQ(Shown.Look, Case.Look);
        // The start time of day is shown only for a countdown that is running; a paused, stopped
        // or absent one has no start to foretell.
        EXPECT_EQ(Shown.StartTime.isEmpty(), !Case.StartTime);
    }
    // The start time of day, 12-hour, without seconds, past midnight wrapped.
    EXPECT_EQ(CountdownDisplayText(150000), QStringLiteral("10:02 am"));
    At(QTime(23, 58, 30));
    EXPECT_EQ(CountdownDisplayText(150000), QStringLiteral("12:01 am"));
}

} // namespace
