#pragma once
// The main window's commands that have logic of their own: the countdown commands (also reached
// from the next-race window and the back-doors menu), the quick setups, the meeting schedule,
// the race transponder colour, the About box and the after-race tasks of a chosen race. The
// window only connects its items here.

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

// "Set Race Transponder Colour...": guard C; the colour for the next (or the running) race.
void SetRaceColourTransponderClick();
// The text of that dialog for a race running (CURRENT) or not (NEXT).
QString RaceTransponderColourQuestion(bool RaceRunning);

// "Setup Meeting Schedule": guard E; the scheduled start of every race, saved with the entries.
void SetupMeetingScheduleClick();

// The quick setups; each asks first.
void QuickSetupsNitroStartSpeechClick();
void QuickSetupsTieBreakClick();
void QuickSetupsCombinedClick();
inline const QString QuickSetupsCaption = QStringLiteral("Quick Setups");

// "Sound Siren": both siren sounds.
void SoundSirenClick();

// "Upload to MyLaps": guard E; the results upload window.
void UploadToMyLapsClick();

// "&Adjust Race Results...": guard E; the adjust dialog on the meeting folder.
void RaceAdjustResultsClick();

// The About box and its text.
void AboutMenuClick();
QString AboutBoxText();

// "Tarvex Phone Home": the maker's contact details, spoken and shown.
void HelpPhoneHomeClick();

// "Run After Race Tasks...": the after-results sequence for a chosen race.
void CheckClassCompletedMenuClick();

// Commands whose windows and routines come with later parts.
// "Set Next Race to be run..." and the tool button "Next": the dialog, under guards E and U.
void SetNextRaceMenuClick();
// The next-race window's "Set 10s": guards E, S, O; refused under an enforced schedule; else the
// calls before the race count as made, the speech queue is emptied and the countdown starts at
// 10 seconds.
void Set10SecsButtonClick();
// Print › "Practice Session": the chooser, under guards E, N and M unless the go-kart rental
// option is on.
void PrintPracticeSessionMenuClick();
// Hardware › Race Monitor › "Reset and Send Refresh": the feed's reset, then everything again.
void RaceMonitorResetAndRefresh();
// Opens a help file of the help folder in the help viewer (its index in the temporary files
// folder); Modal waits for it and closes it after. A missing file gives the viewer's error box
// and no window.
void ShowHelpFile(const QString& Caption, const QString& FileName, bool Modal);
// The upgrade notes of the help folder; with Wait shown until the user closes them, and then gone.
void ShowUpgradeNotes(bool Wait);
// The F1 viewer (reused while open) on the manual at the anchor Anchor.
void ShowHelpAnchor(const QString& FileName, const QString& Anchor);
// Cancels the Preferences window when it is open (a transponder test window that opened it is
// closing), through its own Cancel.
void CancelOpenPreferencesWindow();
