#include "shell/MainMenuCommands.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "progression/CommandGuard.h"
#include "progression/RequestData.h"
#include "race/Countdown.h"

#include <algorithm>

namespace {

bool Guards(const char* Letters)
{
    for (const char* L = Letters; *L; ++L) {
        if (!CheckCommandRequirement(QLatin1Char(*L)))
            return false;
    }
    return true;
}

// The countdown in whole seconds; none counts as 0.
int32_t RemainingSeconds(int32_t RemainingMs) { return RemainingMs == NoCountdown ? 0 : RemainingMs / 1000; }

const QString PauseCaption = QStringLiteral("Pause");
const QString ResumeCaption = QStringLiteral("Resume");

}  // namespace

int32_t GetTime(const QString& Prompt, int32_t Seconds)
{
    if (RecordBoundaryCall(QStringLiteral("GetTime"), Prompt, Seconds))
        return -1;
    int32_t Value = Seconds;
    RequestData(Prompt, QStringLiteral("Countdown (seconds)"), QLatin1Char('L'), Value);
    return Value;
}

void ToolsTimerDelayClick()
{
    if (Guards("ES"))
        DelayCountdown(true);
}

QString PauseTimerButtonClick(const QString& Caption)
{
    if (!Guards("ES"))
        return Caption;
    if (Caption == ResumeCaption) {
        RestartCountdown(true);
        return PauseCaption;
    }
    DelayCountdown(true);
    return ResumeCaption;
}

void ToolsTimerRestartClick()
{
    if (!Guards("ES"))
        return;
    if (CountdownStatus == COUNTDOWN_ABORTED)
        CountdownStatus = COUNTDOWN_USER_SUSPENDED;
    RestartCountdown(true);
}

void ToolsTimerNewValueClick()
{
    if (!Guards("ESO"))
        return;
    if (LivePreferences != nullptr && LivePreferences->ScheduleEnforce && MeetingScheduleSet) {
        PopupError(ScheduleEnforcedRefusal);
        return;
    }
    const int32_t Value = GetTime(QStringLiteral("Enter new timer value"), RemainingSeconds(GetCountdownRemaining()));
    if (Value == -1)
        return;
    if (CountdownStatus == COUNTDOWN_ABORTED)
        CountdownStatus = COUNTDOWN_USER_SUSPENDED;
    StartCountdown(Value, false);
}

int32_t AdjustedCountdownSeconds(int32_t RemainingMs, int32_t DeltaSeconds)
{
    return std::max<int32_t>(1, RemainingSeconds(RemainingMs) + DeltaSeconds);
}

void ToolsTimerAdjustClick(bool Up)
{
    if (!Guards("ES"))
        return;
    const int32_t Value = GetTime(Up ? QStringLiteral("Enter amount to adjust upwards by")
                                     : QStringLiteral("Enter amount to adjust downwards by"),
                                  0);
    if (Value == -1)
        return;
    DelayCountdown(false);
    StartCountdown(AdjustedCountdownSeconds(GetCountdownRemaining(), Up ? Value : -Value), false);
}

void AbortTimerClick()
{
    if (CountdownStatus == COUNTDOWN_ABORTED)
        return;
    CountdownStatus = COUNTDOWN_ABORTED;
    // Start resumes from here: the time aborted does not count.
    CountdownPausedAt = NowTime().msecsSinceStartOfDay();
    LogTextNumber(QStringLiteral("MainForm.AbortTimerClick"), QStringLiteral("CdStatus="), int(COUNTDOWN_ABORTED));
    DisplayCountdown(0);
}
