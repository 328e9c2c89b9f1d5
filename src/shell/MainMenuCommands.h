#pragma once
// The main window's commands that have logic of their own: the countdown commands (also reached
// from the next-race window and the back-doors menu). The window only connects its items here.

#include <QString>
#include <cstdint>

// Pause: guards E, S; pauses the countdown with its announcement.
void ToolsTimerDelayClick();
// The next-race window's Pause button: Caption "Resume" resumes, anything else pauses. Returns
// the button's new caption ("Pause" or "Resume"); the caption stays when a guard refuses.
QString PauseTimerButtonClick(const QString& Caption);
// Start: guards E, S; an aborted countdown resumes from where it was aborted.
void ToolsTimerRestartClick();
// Set: guards E, S, O; refused while an enforced schedule is set; asks for the new length.
void ToolsTimerNewValueClick();
// Adjust down (Up false) or up: guards E, S; asks for the amount.
void ToolsTimerAdjustClick(bool Up);
// Abort (back-doors menu): nothing when already aborted.
void AbortTimerClick();

// The countdown length Adjust starts for RemainingMs (NoCountdown: none, taken as 0) moved by
// DeltaSeconds; never below 1 s, since 0 would mean the next race's gap.
int32_t AdjustedCountdownSeconds(int32_t RemainingMs, int32_t DeltaSeconds);

inline const QString ScheduleEnforcedRefusal =
    QStringLiteral("Cannot change countdown time, enforcing of schedule is selected");

// Asks for a time in seconds with Prompt, Seconds proposed; -1 when cancelled.
// LEAST FORM: filled by the meeting flow (src/progression)
int32_t GetTime(const QString& Prompt, int32_t Seconds);
