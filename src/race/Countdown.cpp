#include "race/Countdown.h"

#include "decoder/DecoderState.h"
#include "decoder/TransponderTest.h"
#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/MainScreenView.h"
#include "progression/MeetingProgress.h"
#include "progression/MeetingStateRoutines.h"
#include "setup/RunningOrder.h"

TCountdownStatus CountdownStatus = COUNTDOWN_ACTIVE;
std::array<uint16_t, CountdownCallSlots + 1> CountdownCallsLeft{};
std::array<bool, 3> SirenBeforeRace1Done{};
std::array<bool, 3> SirenBeforeRace2Done{};
bool GridsCalled = false;
bool NextRaceCallDone = false;
bool ResultsOpenCalled = false;
bool UncheckedDriversCalled = false;
bool RaceDirectorCalled = false;
QDateTime ReturnTranspondersTime;
QDateTime QuickTestStartTime;

namespace {
const QString LogName = QStringLiteral("Countdown");
constexpr int32_t MsPerDay = 86400000;
// At this much left or less the race starts, and no countdown is shown.
constexpr int32_t StartRaceAtMs = 1000;
constexpr int32_t RaceDirectorWithinSeconds = 60;
// A race may ask for no timed call in its last seconds.
constexpr int32_t NoCallInLastSeconds = 10;
const QString NoRaceDirector = QStringLiteral("Do not call for race director");

int32_t CountdownLengthMs = 0;   // of the running countdown, from CountdownStartTime
int32_t PausedRemainingMs = 0;   // of a paused one

int32_t NowMsOfDay() { return NowTime().msecsSinceStartOfDay(); }

// Milliseconds since CountdownStartTime, across midnight.
int32_t ElapsedMs()
{
    int32_t Elapsed = NowMsOfDay() - CountdownStartTime;
    if (Elapsed < 0)
        Elapsed += MsPerDay;
    return Elapsed;
}

bool StopWatch() { return LivePreferences != nullptr && LivePreferences->UseCountdownasStopWatch; }

int CountdownSoundSet()
{
    if (RaceData == nullptr || OverallRaces == nullptr || OverallRaceNumber == 0)
        return 1;
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    return RaceData->CountdownSoundSet.GetValue(Row) == 2 ? 2 : 1;
}
} // namespace

void StartCountdown(int32_t Seconds, bool)
{
    LogTextNumber(LogName, QStringLiteral("StartCountdown"), Seconds);
    CountdownStartTime = NowMsOfDay();
    CountdownLengthMs = Seconds * 1000;
    CountdownStatus = COUNTDOWN_ACTIVE;
    RaceDirectorCalled = false;
    SetupCountdownBeeps(CountdownLengthMs, false);
}

void DelayCountdown(bool Announce)
{
    if (CountdownStatus == COUNTDOWN_ACTIVE) {
        PausedRemainingMs = GetCountdownRemaining();
        CountdownStatus = COUNTDOWN_USER_SUSPENDED;
        LogText(LogName, QStringLiteral("paused"));
    } else if (CountdownStatus == COUNTDOWN_USER_SUSPENDED) {
        RestartCountdown(Announce);
    }
}

void RestartCountdown(bool)
{
    if (CountdownStatus != COUNTDOWN_USER_SUSPENDED && CountdownStatus != COUNTDOWN_ABORTED)
        return;
    CountdownStartTime = NowMsOfDay();
    CountdownLengthMs = PausedRemainingMs;
    CountdownStatus = COUNTDOWN_ACTIVE;
    LogText(LogName, QStringLiteral("restarted"));
}

int32_t GetCountdownRemaining()
{
    if (CountdownStartTime == -1)
        return NoCountdown;
    switch (CountdownStatus) {
    case COUNTDOWN_ACTIVE:
        return StopWatch() ? ElapsedMs() : CountdownLengthMs - ElapsedMs();
    case COUNTDOWN_USER_SUSPENDED:
    case COUNTDOWN_ABORTED:
        return PausedRemainingMs;
    default:
        return NoCountdown;
    }
}

void SetupCountdownBeeps(int32_t RemainingMs, bool)
{
    if (RemainingMs == 0)
        RemainingMs = GetCountdownRemaining();
    const int32_t Seconds = RemainingMs / 1000;
    const int Set = CountdownSoundSet();
    for (int i = 1; i <= CountdownCallSlots; ++i) {
        int32_t Time = Seconds;
        if (LivePreferences != nullptr)
            Time = LivePreferences->CountdownLeftMins.GetValue(Set, i) * 60 + LivePreferences->CountdownLeftSecs.GetValue(Set, i);
        CountdownCallsLeft[i] = (StopWatch() || Time >= Seconds) ? 0 : 1;
    }
    for (int k = 1; k <= 2; ++k) {
        const int32_t Siren1 = LivePreferences != nullptr ? LivePreferences->SoundSirenBeforeRace1[k] : 0;
        const int32_t Siren2 = LivePreferences != nullptr ? LivePreferences->SoundSirenBeforeRace2[k] : 0;
        SirenBeforeRace1Done[k] = Siren1 >= Seconds;
        SirenBeforeRace2Done[k] = Siren2 >= Seconds;
    }
    UncheckedDriversCalled = false;
}

QString CountdownDisplayText(int32_t RemainingMs)
{
    if (RemainingMs <= 0)
        return QStringLiteral("None");
    const QTime Start = NowTime().addMSecs(RemainingMs);
    const int32_t Seconds = RemainingMs / 1000;
    return Start.toString(QStringLiteral("HH:mm:ss"))
           + QStringLiteral("  (in %1:%2)").arg(Seconds / 60).arg(Seconds % 60, 2, 10, QLatin1Char('0'));
}

void DisplayCountdown(int32_t RemainingMs)
{
    if (TMainScreenView* View = MainScreenView.Get())
        View->ShowCountdown(CountdownDisplayText(RemainingMs));
}

void ResetCountdown()
{
    CountdownStatus = COUNTDOWN_ACTIVE;
    CountdownStartTime = -1;
    CountdownLengthMs = 0;
    PausedRemainingMs = 0;
    CountdownCallsLeft.fill(0);
    SirenBeforeRace1Done.fill(false);
    SirenBeforeRace2Done.fill(false);
    GridsCalled = NextRaceCallDone = ResultsOpenCalled = UncheckedDriversCalled = RaceDirectorCalled = false;
    ReturnTranspondersTime = QDateTime();
    QuickTestStartTime = QDateTime();
}

namespace {
bool RaceOrPracticeRunning()
{
    return RaceRunningState == RUNNING_RACE || RaceRunningState == RUNNING_OPEN_PRACTICE
           || RaceRunningState == RUNNING_CONTROLLED_PRACTICE;
}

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
        if (P.DoNotCallBeforeStagd != 0)
            Method = GetStartMethod(nullptr, RaceCounted);
        if ((Method == QLatin1Char('S') || Method == QLatin1Char('U')) && P.DoNotCallBeforeStagd > Seconds)
            break;
        if (OverallRaces->DoNotCallCountdown.GetValue(RaceCounted) && Seconds < NoCallInLastSeconds)
            break;
        if (t > Seconds && CountdownCallsLeft[i] > 0) {
            LogText(ClockTickLogName, QStringLiteral("invoking"));
            Tick.CallSlot = i;
            Tick.CallSoundSet = SoundSet;
            --CountdownCallsLeft[i];
            break;  // at most one call a tick
        }
    }
    LogText(ClockTickLogName, QStringLiteral("Countdown timers checked"));
    for (int i = 1; i <= CountdownCallSlots; ++i)
        LogTextNumber(ClockTickLogName, QStringLiteral("Countdown flags: "), CountdownCallsLeft[i]);

    LogText(ClockTickLogName, QStringLiteral("Checking siren"));
    if (RaceData->UseRaceSiren.GetValue(OverallRaces->RacePointer.GetValue(OverallRaceNumber))) {
        const auto Sirens = [&](int Siren, const TSoundSirenBeforeRace& Times, std::array<bool, 3>& Done) {
            for (int k = 2; k >= 1; --k) {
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

TCountdownTick DecideCountdownTick(const QDateTime& Now, int32_t RemainingMs)
{
    TCountdownTick Tick;
    const TPreferences& P = *LivePreferences;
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
        if (CountdownStatus == COUNTDOWN_ACTIVE && RaceRunningState != RUNNING_RACE)
            DecideTimedCalls(Tick, Seconds);
    }

    LogText(ClockTickLogName, QStringLiteral("Checking call return transponders"));
    if (ReturnTranspondersTime.isValid() && Now > ReturnTranspondersTime) {
        Tick.CallReturnTransponders = P.CallReturnTransponders && IsDecoderInputMethod(P.RaceInputMethod);
        Tick.CallMarshals = P.CallNextRaceMarshals;
        ReturnTranspondersTime = QDateTime();
    }

    if (QuickTestStartTime.isValid()) {
        LogText(ClockTickLogName, QStringLiteral("Delayed quick test ..."));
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
