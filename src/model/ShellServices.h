#pragma once
// What the start-up sequence and the main window give the rest of the program before the main
// window itself exists: the version data area, the first-run flag, the folder of the preference
// sets, and the main window's status-bar history and refresh, reachable without a window.

#include "kit/tvSeam.h"

#include <QString>
#include <cstdint>
#include <functional>

// The database-only mode; from the command line, never changed afterwards.
extern bool CorvaneModeOnly;
// This process was started again automatically after a crash (never in the database-only mode).
extern bool WasRestarted;
// The boot takes up a race or practice that a fault or a stop from outside interrupted (after a
// crash restart, or Resume Race answered Yes): from that decision until the race screen has opened,
// no box of a meeting's load holds it.
extern bool TakingUpInterruptedRace;
// The hidden developer mode (switched by the shell's developer command).
extern bool WizardMode;
// The developer command that switches it, asking for the code to switch it on; set at boot.
extern TSeam<std::function<void()>> BecomeWizardRoutine;

// The data area folder, a path delimiter and the program version; it holds Settings.ini.
extern QString VersionDataArea;
inline const QString SettingsIniName = QStringLiteral("Settings.ini");
// True when the version recorded at the previous start differs from the running version.
extern bool NewBuildFirstRun;
// Settings.ini [Directories] Preferences, made a full path under the version data area.
extern QString PreferenceFilesFolder;

// Offers the version-keyed adjustments of the live settings after a preference set was loaded
// with the given file version. The start-up sets it (the first runs' AutomaticSetupPreferences);
// unset, a load adjusts nothing.
using TAutomaticSetupRoutine = std::function<void(const QString& FileVersion)>;
extern TSeam<TAutomaticSetupRoutine> AutomaticSetupRoutine;

// Adds a time-stamped line to the main window's status-bar history: the line goes to the
// routine set here (the main window's status bar while it lives), if any.
void AddStatusBarMessage(const QString& Text, const QString& Options);
using TStatusBarMessageRoutine = std::function<void(const QString& Text, const QString& Options)>;
extern TSeam<TStatusBarMessageRoutine> StatusBarMessageRoutine;
inline void SetStatusBarMessageRoutine(TStatusBarMessageRoutine Routine)
{
    StatusBarMessageRoutine.Set(std::move(Routine));
}
// The routine that writes to StatusBar, and nowhere once the bar is destroyed.
class TtvStatusBar;
TStatusBarMessageRoutine StatusBarWriter(TtvStatusBar* StatusBar);

// Refreshes the main window's panels and reminders; nothing while there is no main window.
void UpdateMainScreen();
extern TSeam<std::function<void()>> UpdateMainScreenRoutine;
inline void SetUpdateMainScreenRoutine(std::function<void()> Routine)
{
    UpdateMainScreenRoutine.Set(std::move(Routine));
}

// Shows Text in the main window's label of the current preference set; nothing while there is
// no main window (and in tests, the routine set here, if any, gets the text).
void SetCurrentPreferencesLabel(const QString& Text);
using TCurrentPreferencesLabelRoutine = std::function<void(const QString& Text)>;
extern TSeam<TCurrentPreferencesLabelRoutine> CurrentPreferencesLabelRoutine;
inline void SetCurrentPreferencesLabelRoutine(TCurrentPreferencesLabelRoutine Routine)
{
    CurrentPreferencesLabelRoutine.Set(std::move(Routine));
}
// The label's text for the set in force: "Current Preferences: (" number ") " description.
void ShowCurrentPreferences(uint16_t Number, const QString& Description);
