#pragma once
// What the start-up sequence and the main window give the rest of the program before the main
// window itself exists: the version data area, the first-run flag, the folder of the preference
// sets, and the main window's status-bar history and refresh, reachable without a window.

#include "kit/tvSeam.h"

#include <QString>
#include <cstdint>
#include <functional>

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

// Adds a time-stamped line to the main window's status-bar history. Until the main window is
// there (and in tests) the line goes to the routine set here, if any.
void AddStatusBarMessage(const QString& Text, const QString& Options);
void SetStatusBarMessageRoutine(std::function<void(const QString&, const QString&)> Routine);

// Refreshes the main window's panels and reminders; nothing while there is no main window.
void UpdateMainScreen();
void SetUpdateMainScreenRoutine(std::function<void()> Routine);

// Shows Text in the main window's label of the current preference set; nothing while there is
// no main window (and in tests, the routine set here, if any, gets the text).
void SetCurrentPreferencesLabel(const QString& Text);
void SetCurrentPreferencesLabelRoutine(std::function<void(const QString&)> Routine);
// The label's text for the set in force: "Current Preferences: (" number ") " description.
void ShowCurrentPreferences(uint16_t Number, const QString& Description);

// The main window's status bar becomes where AddStatusBarMessage writes (nullptr: nowhere). It
// stops being the target by itself when it is destroyed.
class TtvStatusBar;
void SetMainStatusBar(TtvStatusBar* StatusBar);
