#pragma once
// The boot: everything the program sets up, in one fixed order, before the window message loop
// runs. Command line and version, the per-user boot folder and its boot ini file, one running
// program per user, the boot log, the version data area, Settings.ini with its run counters and
// folders, the main window, the session log, the meeting data, the preference set, Meeting.ini,
// sound and the main screen. A fatal condition raises EProgramHalt (ProgramHalt.h).
//
// The same program runs as the database-only mode when the command line holds
// "/CorvaneModeOnly": the boot then stops after the meeting data are made and the preference
// set is loaded, and opens the driver database window, whose closing ends the program.

#include "meeting/ApplyPreferences.h"  // KeepMainScreenOnTopAsSet, a step of the boot
#include "model/ShellServices.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// ---- Program-wide values the boot sets ----

// (CorvaneModeOnly, WasRestarted and WizardMode, the developer mode, are in model/ShellServices.h.)
// (The program folder is ExeFolder, the signed-in user WindowsUserName, of the global state.)

// The release whose sessions are not asked about an unclosed previous session and whose splash
// shows neither background picture nor club name.
inline const QString QuietVersion = QStringLiteral("2018.2");

inline const QString DatabaseOnlySwitch = QStringLiteral("/CorvaneModeOnly");
inline const QString BootMenuSwitch = QStringLiteral("?");

// Asked at a start that finds a race left running by a program stopped from outside.
inline const QString ResumeRaceCaption = QStringLiteral("Resume Race");
inline const QString ResumeRaceQuestion = QStringLiteral("A race was running when Tarvex stopped: resume it?");

// Runs the boot. Returns when the program is ready for its message loop.
void BootProcess();

// The application's title, which the window system adds to the title of every window: "Corvane"
// in the database-only mode, else "Tarvex 2018". A window takes it up when its native window is
// made, so the boot sets it before the first window shows and never changes it afterwards.
QString ApplicationTitle();

// Waits while the window messages go on being handled (the boot's fixed pauses).
void WaitProcessingMessages(int Milliseconds);

// ---- Steps, visible for the tests ----

// The first three arguments after the program's name, each followed by one blank; every switch
// is looked for anywhere in this text.
QString BootCommandLine(const QStringList& Arguments);
// The spoken greeting of version Version: "This is Tarvex, version 2018 release 2" for "2018.2",
// with a blank before the sentence's first "." (at its start when it has none).
QString VersionGreeting(const QString& Version);
// The signed-in user's name, at most 255 characters; "Default" when the system gives none.
QString SignedInUserName();

// Loads the preference set Settings.ini names into LivePreferences, or creates set 1 when that
// file is missing.
void StartupLoadPreferences(bool LoadDatabase);
// A new preference set under the first free number from 1 to 99, loaded and saved. When every
// number is taken, the user is told so and the built-in settings run unsaved (as set 255, which
// is never saved back).
void StartupNewPreferences();
// The first number from 1 to 99 without a preference set file; 0 when all exist.
uint16_t FirstFreePreferenceNumber();
// A previous session that did not close: the question whether to send the logs (Yes opens the
// log-file window), then this session is marked as not closed.
void CheckNotClosed();
inline constexpr uint16_t HighestNewPreferenceNumber = 99;

// The print system's part of the boot, once the preference set and the meeting folder are in:
// the installation's [Printer] and [Logging] values into the print settings, the default letters
// kept from writing HTML into the local-network folder, and the output button's picture.
void SetupPrintSystem();

// Sets a Settings.ini that exists but cannot be read aside (as "Settings.ini.damaged"), so that
// the boot can write a fresh one without losing it, and tells the user. False when it could not
// be moved. Why is the reason it could not be read, for the box.
bool SetAsideDamagedSettings(const QString& FileName, const QString& Why = QString());
