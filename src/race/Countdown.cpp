#include "race/Countdown.h"

#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "shell/MainForm.h"

#include <QLabel>

TCountdownStatus CountdownStatus = COUNTDOWN_NONE;
std::array<uint16_t, CountdownCallSlots + 1> CountdownCallsLeft{};
std::array<bool, 3> SirenBeforeRace1Done{};
std::array<bool, 3> SirenBeforeRace2Done{};
bool GridsCalled = false;
bool NextRaceCalled = false;
bool ResultsOpenCalled = false;
bool UncheckedDriversCalled = false;
bool RaceDirectorCalled = false;
QDateTime ReturnTranspondersTime;
QDateTime QuickTestStartTime;

namespace {
const QString LogName = QStringLiteral("Countdown");
constexpr int32_t MsPerDay = 86400000;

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
    if (MainForm != nullptr && MainForm->MeetingNextRaceStartTime != nullptr)
        MainForm->MeetingNextRaceStartTime->setText(CountdownDisplayText(RemainingMs));
}

void ResetCountdown()
{
    CountdownStatus = COUNTDOWN_NONE;
    CountdownStartTime = -1;
    CountdownLengthMs = 0;
    PausedRemainingMs = 0;
    CountdownCallsLeft.fill(0);
    SirenBeforeRace1Done.fill(false);
    SirenBeforeRace2Done.fill(false);
    GridsCalled = NextRaceCalled = ResultsOpenCalled = UncheckedDriversCalled = RaceDirectorCalled = false;
    ReturnTranspondersTime = QDateTime();
    QuickTestStartTime = QDateTime();
}
