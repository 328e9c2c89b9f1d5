/*
 * Keeps the time left to the next race and decides which calls, sirens and starts are due. No
 * timer counts down: StartCountdown notes a moment in milliseconds of the day and a length, and
 * GetCountdownRemaining works out the time left from the clock at each reading. Stopping or
 * pausing freezes the reading at CountdownPausedAt, and resuming moves the start moment on by the
 * length of the pause. SetupCountdownBeeps must run again after each such change, because it arms
 * the calls still ahead. DecideCountdownTick then turns a time left into a list of actions,
 * marking each one-time call as done when it decides it.
 */
#include "race/Countdown.h"
#include "race/RaceState.h"
#include "race/RaceView.h"

#include "decoder/DecoderState.h"
#include "decoder/TransponderTest.h"
#include "kit/tvClock.h"
#include "kit/tvCommon.h"
#include "kit/tvSpeech.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/MainScreenView.h"
#include "model/DataLinesAndTexts.h"
#include "progression/RaceTimings.h"
#include "progression/MeetingProgress.h"
#include "progression/DriverEntries.h"
#include "setup/RunningOrder.h"

#include <cmath>

TCountdownStatus CountdownStatus = COUNTDOWN_ACTIVE;
// Slots count from 1 and entry 0 stays 0. Above zero means the call is still to be made.
std::array<uint16_t, CountdownCallSlots + 1> CountdownCallFlags{};
// Milliseconds of the day at which a stopped or paused countdown stands still.
int32_t CountdownPausedAt = 0;
// Indexes 1 and 2 are used. True means the siren has sounded or its moment had already passed when
// the calls were armed.
std::array<bool, 3> SirenBeforeRace1Done{};
std::array<bool, 3> SirenBeforeRace2Done{};
// Set once the call is decided. SetupCountdownBeeps does not clear it, so pausing and resuming
// cannot repeat the call; ResetCountdown does.
bool GridsCalled = false;
bool NextRaceCallDone = false;
bool ResultsOpenCalled = false;
bool UncheckedDriversCalled = false;
// An invalid time means nothing is pending; DecideCountdownTick clears it once it has passed.
QDateTime ReturnTranspondersTime;
QDateTime QuickTestStartTime;

namespace {
const QString CountdownLogName = QStringLiteral("Countdown");
// At this much left or less the race starts, and no countdown is shown.
constexpr int32_t StartRaceAtMs = 1000;
constexpr int32_t RaceDirectorWithinSeconds = 60;
// A race may ask for no timed call in its last seconds.
constexpr int32_t NoCallInLastSeconds = 10;

// Under this much left the countdown shows urgent.
constexpr int32_t UrgentBelowMs = 30000;
constexpr int32_t ConfirmUpToSeconds = 60;
constexpr int SlavePc = 3;
const QString ConfirmCaption = QStringLiteral("Setting countdown timer");
const QString ConfirmQuestion = QStringLiteral("This will set countdown timer to 60 seconds or less!\r\nSet this value?");
const QString NoneText = QStringLiteral("None");

// The text a paused countdown keeps showing.
QString LastShownText = NoneText;

int32_t NowMsOfDay() { return NowTime().msecsSinceStartOfDay(); }

void ShowPauseCaption(const QString& Caption)
{
    if (TMainScreenView* View = MainScreenView.Get())
        View->ShowPauseCaption(Caption);
}

// As a stopwatch the time runs upwards from the start moment, so the race start, the armed calls
// and the short-time question do not apply.
bool StopWatch() { return LivePreferences != nullptr && LivePreferences->UseCountdownasStopWatch; }

bool ScheduleEnforced()
{
    return LivePreferences != nullptr && LivePreferences->ScheduleEnforce && MeetingScheduleSet;
}

// The race counted down to: the one after a race whose results are open or closed.
int NextRaceForRemaining()
{
    // Before the first race the number is 0, and the countdown is then to race 1.
    const int Race = OverallRaceNumber == 0 ? 1 : OverallRaceNumber;
    return Race + ((RaceRunningState == RUNNING_RACE_FINISHED || RaceRunningState == RUNNING_RESULTS_CLOSED) ? 1 : 0);
}

// The race whose calls are armed: also the one after a race still running.
int NextRaceForCalls()
{
    const bool Later = RaceRunningState == RUNNING_RACE || RaceRunningState == RUNNING_RACE_FINISHED
                       || RaceRunningState == RUNNING_RESULTS_CLOSED;
    return OverallRaceNumber + (Later ? 1 : 0);
}

int CountdownSoundSet()
{
    if (RaceData == nullptr || OverallRaces == nullptr)
        return 1;
    const int Row = OverallRaces->RacePointer.GetValue(NextRaceForCalls());
    // Any stored value other than 2 means set 1.
    return RaceData->CountdownSoundSet.GetValue(Row) == 2 ? 2 : 1;
}

} // namespace

// Time left in milliseconds, or NoCountdown. It is not held at zero, so an overdue countdown reads
// negative. Example: a gap of 300 seconds started at 36000000 reads 300000 + 36000000 - 36060000 =
// 240000 one minute later. UseNow measures a stopped or paused countdown against the clock instead
// of the moment it stands still at.
int32_t GetCountdownRemaining(bool UseNow)
{
    if (LivePreferences != nullptr && LivePreferences->MasterSlaveOption == SlavePc)
        return NoCountdown;
    if (CountdownStartTime == -1 && (CountdownSetSeconds == 0 || !MeetingDataLoaded))
        return NoCountdown;
    if (CountdownStatus == COUNTDOWN_ABORTED)
        return NoCountdown;
    const int Gap = GetGapBeforeNextRace();
    if (Gap == 0 && !StopWatch())
        return NoCountdown;
    if (CheckMeetingOver(0) != 0)
        return NoCountdown;
    int32_t Now = NowMsOfDay();
    if (!UseNow && (CountdownStatus == COUNTDOWN_STOPPED || CountdownStatus == COUNTDOWN_USER_SUSPENDED))
        Now = CountdownPausedAt;
    // Started at 86340000 and read at 60000, the clock counts as 86460000, which gives 120000
    // elapsed instead of a large negative number.
    if (Now < CountdownStartTime)
        Now += MsPerDay;  // the countdown has crossed midnight
    if (StopWatch())
        return Now - CountdownStartTime;
    if (ScheduleEnforced() && OverallRaces != nullptr) {
        // An enforced schedule replaces the gap and the start moment: scheduled at second 36600
        // and read at 36000000, 600000 is left. A negative entry means the race has no scheduled
        // time, and the gap below applies.
        const double Scheduled = OverallRaces->ScheduleTime.GetValue(NextRaceForRemaining());
        if (Scheduled >= 0)
            return int32_t(std::nearbyint(Scheduled * 1000 - Now));
    }
    return Gap * 1000 + CountdownStartTime - Now;
}

// Sets a countdown of Seconds from now. If the operator refuses a short time, nothing has been
// changed yet. Confirm also turns on the minimum gap check further down.
void StartCountdown(int32_t Seconds, bool Confirm)
{
    LogEnter(QStringLiteral("StartCountdown,") + QString::number(Seconds) + QLatin1Char(',') + BooleanToLogText(Confirm));
    if (!StopWatch() && Seconds >= 1 && Seconds <= ConfirmUpToSeconds && Confirm
        && !RaceOperator().AskYesNo(ConfirmCaption, ConfirmQuestion))
        return;
    CountdownSetSeconds = Seconds;
    // A countdown of 60 seconds or more lets the race director be called again; a shorter one
    // leaves an earlier call standing.
    if (Seconds >= ConfirmUpToSeconds)
        RaceDirectorCalled = false;
    // Must come before the new start moment is set: the restart adds the pause to
    // CountdownStartTime and would push the new moment into the future.
    if (CountdownStatus == COUNTDOWN_USER_SUSPENDED)
        RestartCountdown(false);
    if (CountdownStatus == COUNTDOWN_ABORTED)
        return;
    CountdownStartTime = NowMsOfDay();
    // A countdown set while stopped stands still at its whole length, not at a moment before it
    // was set (which would read as a day gone by).
    if (CountdownStatus == COUNTDOWN_STOPPED)
        CountdownPausedAt = CountdownStartTime;
    // Measured from the start moment just set, so it cannot move above that line. With a minimum
    // gap of 120 seconds and 90000 left, the length becomes 120 seconds.
    if (Confirm && LivePreferences != nullptr && LivePreferences->ScheduleEnforce
        && int64_t(GetCountdownRemaining(false)) < int64_t(LivePreferences->ScheduleMinimumGap) * 1000)
        CountdownSetSeconds = LivePreferences->ScheduleMinimumGap;
    LogTextNumber(CountdownLogName, QStringLiteral("CountdownStartTime="), CountdownStartTime);
    // Zero makes the routine read the time left itself; false keeps a stopped countdown measured
    // at its standing moment.
    SetupCountdownBeeps(0, false);
    ShowPauseCaption(CountdownPauseCaption);
}

void StopCountdown()
{
    // A stopped countdown stands still where it stopped: its time left is read at this moment.
    if (CountdownStatus == COUNTDOWN_ACTIVE)
        CountdownPausedAt = NowMsOfDay();
    CountdownStatus = COUNTDOWN_STOPPED;
}

// Pauses the countdown. A stopped one also becomes paused, which is what lets RestartCountdown run
// it again, since that refuses a stopped countdown.
void DelayCountdown(bool Speak)
{
    LogEnter(QStringLiteral("DelayCountdown, ") + BooleanToText(Speak));
    // A countdown already standing still keeps the moment it stopped at.
    if (CountdownStatus != COUNTDOWN_STOPPED && CountdownStatus != COUNTDOWN_USER_SUSPENDED)
        CountdownPausedAt = NowMsOfDay();
    // Tested before the status changes below, so pausing twice speaks once.
    if (Speak && CountdownStatus == COUNTDOWN_ACTIVE && GetGapBeforeNextRace() != 0 && LivePreferences != nullptr)
        Sound(LivePreferences->WavCountdownSuspended);
    CountdownStatus = COUNTDOWN_USER_SUSPENDED;
    LogText(CountdownLogName, QStringLiteral("CountdownStatus:=COUNTDOWN_USER_SUSPENDED"));
    ShowPauseCaption(CountdownResumeCaption);
}

// Resumes with the time left that the pause began with. Example: a 300 second gap started at
// 36000000, paused at 36060000 and resumed at 36180000 moves its start to 36120000, so 240000 is
// left both before and after. A stopped or aborted countdown is left as it is.
void RestartCountdown(bool Speak)
{
    LogEnter(QStringLiteral("RestartCountdown, ") + BooleanToText(Speak));
    if (CountdownStatus == COUNTDOWN_STOPPED || CountdownStatus == COUNTDOWN_ABORTED)
        return;
    if (CountdownStatus == COUNTDOWN_USER_SUSPENDED && CountdownStartTime != -1) {
        int32_t Pause = NowMsOfDay() - CountdownPausedAt;
        if (Pause < 0)
            Pause += MsPerDay;  // paused before midnight
        CountdownStartTime += Pause;
        LogTextNumber(CountdownLogName, QStringLiteral("CountdownStartTime="), CountdownStartTime);
    }
    // The status is still paused here, so the clock must be asked for. Measured at the old pause
    // moment against the moved start, the example would read 360000 and arm calls already made.
    SetupCountdownBeeps(0, true);
    CountdownStatus = COUNTDOWN_ACTIVE;
    LogText(CountdownLogName, QStringLiteral("CountdownStatus:=COUNTDOWN_ACTIVE"));
    if (Speak && GetGapBeforeNextRace() != 0 && LivePreferences != nullptr)
        Sound(LivePreferences->WavCountdownRestarted);
    ShowPauseCaption(CountdownPauseCaption);
}

// Arms the calls still ahead and disarms those gone by; a RemainingMs of 0 means read it now. With
// 240 seconds left, a call set at 5 minutes (300) is disarmed and one at 2 minutes (120) stays
// armed.
void SetupCountdownBeeps(int32_t RemainingMs, bool UseNow)
{
    CountdownCallFlags.fill(StopWatch() ? 0 : 1);
    CountdownCallFlags[0] = 0;
    if (RemainingMs == 0)
        RemainingMs = GetCountdownRemaining(UseNow);
    const int32_t Seconds = RemainingMs / 1000;
    LogTextNumber(CountdownLogName, QStringLiteral("Time to go: "), Seconds);
    if (LivePreferences == nullptr)
        return;
    const TPreferences& P = *LivePreferences;
    const int Set = CountdownSoundSet();
    for (int i = 1; i <= CountdownCallSlots; ++i) {
        const int64_t Moment = int64_t(P.CountdownLeftMins.GetValue(Set, i)) * 60 + P.CountdownLeftSecs.GetValue(Set, i);
        if (Moment > Seconds)
            CountdownCallFlags[i] = 0;  // its moment has passed
        LogTextNumber(CountdownLogName, QStringLiteral("Countdown flags: "), CountdownCallFlags[i]);
    }
    for (int k = 1; k <= 2; ++k) {
        // A siren time of 0 leaves the flag false, but DecideTimedCalls passes over zero times.
        SirenBeforeRace1Done[k] = P.SoundSirenBeforeRace1[k] > Seconds;
        SirenBeforeRace2Done[k] = P.SoundSirenBeforeRace2[k] > Seconds;
    }
    // Only ever sets the flag, so arming again cannot bring back a call already made.
    if (Seconds != 0 && P.CallUncheckedInQuickAt > Seconds)
        UncheckedDriversCalled = true;
}

QString CountdownLeftStillNote()
{
    if (CountdownStatus == COUNTDOWN_ABORTED)
        return QStringLiteral("Countdown aborted: Start or Set runs it again");
    // Running and paused countdowns both get an empty note.
    if (CountdownStatus != COUNTDOWN_STOPPED)
        return QString();
    switch (RaceRunningState) {
    case RUNNING_RACE:
    case RUNNING_OPEN_PRACTICE:
    case RUNNING_CONTROLLED_PRACTICE:
        return QStringLiteral("Countdown stopped: a race or practice session is in progress");
    case RUNNING_RACE_FINISHED:
        return QStringLiteral("Countdown stopped: the race could not start while the race results are displayed "
                              "(Pause, then Resume, runs it again)");
    case RUNNING_RESULTS_CLOSED:
        return QStringLiteral("Countdown stopped: the race could not start while the after race tasks are in progress "
                              "(Pause, then Resume, runs it again)");
    default:
        return QStringLiteral("Countdown stopped at the last race start (Pause, then Resume, runs it again)");
    }
}

// The clock time at which the countdown ends: at second 36000 with 240000 left, second 36240 is
// formatted.
QString CountdownDisplayText(int32_t RemainingMs)
{
    const int64_t Start = int64_t(NowTime().msecsSinceStartOfDay() / 1000) + RemainingMs / 1000;
    return FormatTimeOfDay(false, true, true, double(Start));
}

// Also stores the text it returns, which a later pause repeats. A stopped countdown stores the
// "None" text, so pausing it afterwards keeps showing that.
TCountdownDisplay CountdownDisplay(int32_t RemainingMs)
{
    TCountdownDisplay Shown;
    if (RemainingMs <= 0) {
        Shown.Text = NoneText;
    } else if (CountdownStatus != COUNTDOWN_ACTIVE) {
        Shown.Text = CountdownStatus == COUNTDOWN_STOPPED ? NoneText : LastShownText;
    } else {
        // Exactly 30000 still shows as normal.
        Shown.Look = RemainingMs < UrgentBelowMs ? TCountdownDisplay::Urgent : TCountdownDisplay::Normal;
        FormatDuration(RemainingMs, QLatin1Char('C'), Shown.Text);
        Shown.StartTime = CountdownDisplayText(RemainingMs);
    }
    LastShownText = Shown.Text;
    return Shown;
}

void DisplayCountdown(int32_t RemainingMs)
{
    // Worked out once for all views, so they show the same text.
    const TCountdownDisplay Shown = CountdownDisplay(RemainingMs);
    ShowOnScreenViews([&Shown](TMainScreenView& View) {
        View.ShowCountdownText(Shown.Text, int(Shown.Look));
        View.ShowCountdown(Shown.StartTime);
    });
}

// Back to no countdown: the status is active, but a start of -1 with a length of 0 makes
// GetCountdownRemaining answer NoCountdown. The call flags stay at 0 until SetupCountdownBeeps
// arms them.
void ResetCountdown()
{
    CountdownStatus = COUNTDOWN_ACTIVE;
    CountdownStartTime = -1;
    CountdownSetSeconds = 0;
    CountdownPausedAt = 0;
    LastShownText = NoneText;
    CountdownCallFlags.fill(0);
    SirenBeforeRace1Done.fill(false);
    SirenBeforeRace2Done.fill(false);
    GridsCalled = NextRaceCallDone = ResultsOpenCalled = UncheckedDriversCalled = RaceDirectorCalled = false;
    ReturnTranspondersTime = QDateTime();
    QuickTestStartTime = QDateTime();
}

namespace {

// The calls made while the countdown runs and no race does; Seconds are the whole seconds left.
void DecideTimedCalls(TCountdownTick& Tick, int32_t Seconds)
{
    const TPreferences& P = *LivePreferences;
    // A race still running or its results open: the countdown is to the race after it.
    const int RaceCounted = OverallRaceNumber + (RaceRunningState != RUNNING_NOTHING ? 1 : 0);
    const int CountedRow = OverallRaces->RacePointer.GetValue(RaceCounted);
    const int SoundSet = RaceData->CountdownSoundSet.GetValue(CountedRow) == 2 ? 2 : 1;
    for (int i = 1; i <= CountdownCallSlots; ++i) {
        LogTextNumber(ClockTickLogName, QStringLiteral("Countdown timer: "), i);
        const int32_t t = P.CountdownLeftMins.GetValue(SoundSet, i) * 60 + P.CountdownLeftSecs.GetValue(SoundSet, i);
        QChar Method(u' ');
        // Without the preference the method stays blank, so the test below cannot match and the
        // start method is not looked up.
        if (P.DoNotCallBeforeStagd != 0)
            Method = GetStartMethod(nullptr, RaceCounted);
        // Ends only the timed calls of this tick; sirens and the other calls are still checked.
        // With a limit of 30, calls are allowed at 30 seconds and held back from 29.
        if ((Method == QLatin1Char('S') || Method == QLatin1Char('U')) && P.DoNotCallBeforeStagd > Seconds)
            break;
        if (OverallRaces->DoNotCallCountdown.GetValue(RaceCounted) && Seconds < NoCallInLastSeconds)
            break;
        // A call set at 60 is due at the first tick with 59 whole seconds left, that is at 59999
        // or less. A second slot due at the same time waits for the next tick.
        if (t > Seconds && CountdownCallFlags[i] > 0) {
            LogText(ClockTickLogName, QStringLiteral("invoking"));
            Tick.CallSlot = i;
            Tick.CallSoundSet = SoundSet;
            --CountdownCallFlags[i];
            break;  // at most one call a tick
        }
    }
    LogText(ClockTickLogName, QStringLiteral("Countdown timers checked"));
    for (int i = 1; i <= CountdownCallSlots; ++i)
        LogTextNumber(ClockTickLogName, QStringLiteral("Countdown flags: "), CountdownCallFlags[i]);

    LogText(ClockTickLogName, QStringLiteral("Checking siren"));
    if (RaceData->UseRaceSiren.GetValue(OverallRaces->RacePointer.GetValue(OverallRaceNumber))) {
        const auto Sirens = [&](int Siren, const TSoundSirenBeforeRace& Times, std::array<bool, 3>& Done) {
            for (int k = 2; k >= 1; --k) {
                // Zero means no siren. Both times of one siren can fall due in the same tick, and
                // then it is listed twice.
                if (!Done[k] && Times[k] != 0 && Times[k] > Seconds) {
                    Tick.Sirens << Siren;
                    Done[k] = true;
                }
            }
        };
        Sirens(1, P.SoundSirenBeforeRace1, SirenBeforeRace1Done);
        Sirens(2, P.SoundSirenBeforeRace2, SirenBeforeRace2Done);
    }

    LogText(ClockTickLogName, QStringLiteral("Checking call grids"));
    const int32_t GridCallTime = P.GridCallAtToRaceMins * 60 + P.GridCallAtToRaceSecs;
    // Unlike the timed calls, this includes the second itself: set to 2 minutes 30, it is due at
    // 150. Zero turns it off.
    if (!GridsCalled && GridCallTime != 0 && GridCallTime >= Seconds) {
        Tick.CallGrids = true;
        GridsCalled = true;
    }

    LogText(ClockTickLogName, QStringLiteral("Checking call next race"));
    const int32_t NextRaceTime = P.CallNextRaceBeforeMins * 60 + P.CallNextRaceBeforeSecs;
    if (!NextRaceCallDone && NextRaceTime != 0 && NextRaceTime >= Seconds) {
        const bool Later = RaceRunningState == RUNNING_RACE || RaceRunningState == RUNNING_RACE_FINISHED
                           || RaceRunningState == RUNNING_RESULTS_CLOSED;
        Tick.CallNextRace = true;
        Tick.NextRace = OverallRaceNumber + (Later ? 1 : 0);
        NextRaceCallDone = true;
    }

    LogText(ClockTickLogName, QStringLiteral("Checking results open"));
    if (RaceRunningState == RUNNING_RACE_FINISHED && !ResultsOpenCalled
        && P.CallResultsOpenMins * 60 + P.CallResultsOpenSecs > Seconds) {
        Tick.CallResultsOpen = true;
        ResultsOpenCalled = true;
    }

    LogText(ClockTickLogName, QStringLiteral("Call unchecked quick test drivers"));
    if (P.TransponderQuickStartRace && TransponderTestState == 1 && P.CallUncheckedInQuickAt != 0
        && !UncheckedDriversCalled && P.CallUncheckedInQuickAt > Seconds) {
        Tick.CallUncheckedDrivers = true;
        UncheckedDriversCalled = true;
    }
}
} // namespace

// Decides what this tick should do without doing it. Calls are marked as done here, so the caller
// must act on the returned tick or they are lost. LivePreferences must be set, and OverallRaces
// and RaceData too for the calls.
TCountdownTick DecideCountdownTick(const QDateTime& Now, int32_t RemainingMs)
{
    TCountdownTick Tick;
    const TPreferences& P = *LivePreferences;
    // A start returns at once, so pending transponder calls and quick tests keep their times for a
    // later tick. A stopwatch begins near zero and must not start a race.
    if (RemainingMs <= StartRaceAtMs && CountdownStatus == COUNTDOWN_ACTIVE && !P.UseCountdownasStopWatch) {
        LogText(ClockTickLogName, QStringLiteral("countdown expired"));
        LogText(ClockTickLogName, QStringLiteral("starting race"));
        Tick.StartRace = true;
        return Tick;
    }

    const bool Shown = RemainingMs != NoCountdown && RemainingMs > StartRaceAtMs;
    const int32_t Seconds = RemainingMs / 1000;
    LogTextNumber(ClockTickLogName, QStringLiteral("Remaining time: "), Seconds);
    if (Shown) {
        Tick.ShownMs = RemainingMs;
        Tick.ShowGridOnMonitors = P.MultipleMonitorsSimpleRace && P.MultipleMonitorsCutDownMain
                                  && int64_t(P.MultipleMonitorsSimpleSwapToGrid) * 1000 > RemainingMs;
        // A paused countdown is still shown but makes no timed calls.
        if (CountdownStatus == COUNTDOWN_ACTIVE && RaceRunningState != RUNNING_RACE)
            DecideTimedCalls(Tick, Seconds);
    }

    LogText(ClockTickLogName, QStringLiteral("Checking call return transponders"));
    if (ReturnTranspondersTime.isValid() && Now > ReturnTranspondersTime) {
        Tick.CallReturnTransponders = P.CallReturnTransponders && IsDecoderInputMethod(P.RaceInputMethod);
        Tick.CallMarshals = P.CallNextRaceMarshals;
        // Cleared even when neither preference asks for a call, so the moment is used once.
        ReturnTranspondersTime = QDateTime();
    }

    if (QuickTestStartTime.isValid()) {
        LogText(ClockTickLogName, QStringLiteral("Delayed quick test ..."));
        // A race or practice drops the delayed test for good; the time is therefore checked again
        // below.
        if (RaceOrPracticeRunning()) {
            LogText(ClockTickLogName, QStringLiteral("Race running ..."));
            QuickTestStartTime = QDateTime();
        }
        if (QuickTestStartTime.isValid() && P.TransponderQuickStartRace && IsDecoderInputMethod(P.RaceInputMethod)
            && CheckMeetingOver(1) == 0) {
            LogText(ClockTickLogName, QStringLiteral("Delayed quick test, checking time"));
            if (Now > QuickTestStartTime) {
                QuickTestStartTime = QDateTime();
                Tick.StartQuickTest = true;
            }
        }
    }

    // Marked as called even when no race is set or no director is named, so the lookup is made
    // once until the flag is cleared.
    if (Shown && MeetingDataLoaded && !RaceDirectorCalled && Seconds < RaceDirectorWithinSeconds
        && CheckMeetingOver(2) == 0) {
        RaceDirectorCalled = true;
        if (OverallRaceNumber != 0) {
            const QString Director = RaceData->RaceDirector.GetValue(OverallToRaceNumberInRound(OverallRaceNumber, false));
            if (Director != NoRaceDirector && !Director.trimmed().isEmpty())
                Tick.RaceDirector = Director;
        }
    }
    return Tick;
}
