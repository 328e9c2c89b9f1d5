#pragma once
// The countdown to the next race, the marks of the timed calls it makes and the rules of those
// calls. On each tick of the main window's clock DecideCountdownTick says what is due and spends
// the marks; the window carries it out. Starting a countdown arms the marks again.

#include "model/MainScreenView.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

// What the countdown is doing. Whether there is a countdown at all is CountdownStartTime (-1:
// none), not the status.
enum TCountdownStatus : uint16_t {
    COUNTDOWN_ACTIVE = 0,
    // After a race or practice starts, or a start was asked for and refused: shows "None".
    COUNTDOWN_STOPPED = 1,
    COUNTDOWN_USER_SUSPENDED = 2,
    // The operator aborted it; there is none until it is started or set again.
    COUNTDOWN_ABORTED = 5,
};
extern TCountdownStatus CountdownStatus;

// The number of timed countdown calls of a sound set.
inline constexpr int CountdownCallSlots = 25;
// What GetCountdownRemaining gives while there is no countdown.
inline constexpr int32_t NoCountdown = INT32_MAX;

// The timed calls of this countdown (1 to 25; 0 unused): 1 = still due, 0 = made or passed.
extern std::array<uint16_t, CountdownCallSlots + 1> CountdownCallFlags;
// Time of day in ms at which the countdown was last paused.
extern int32_t CountdownPausedAt;
extern std::array<bool, 3> SirenBeforeRace1Done;
extern std::array<bool, 3> SirenBeforeRace2Done;
extern bool GridsCalled;
extern bool NextRaceCallDone;
extern bool ResultsOpenCalled;
extern bool UncheckedDriversCalled;
// When to call for the transponders of the last race and its marshals; null = none.
extern QDateTime ReturnTranspondersTime;
// When to open a delayed quick transponder test; null = none.
extern QDateTime QuickTestStartTime;

// Starts the countdown to the next race, Seconds long (0: the next race's gap). With Confirm a
// countdown of a minute or less is asked for first, and an enforced schedule keeps at least its
// minimum gap. A stopped countdown stays stopped, an aborted one only keeps the length.
void StartCountdown(int32_t Seconds, bool Confirm);
// Stops the countdown for a start: it shows "None" and stands still until it runs again.
void StopCountdown();
// Pauses the countdown, whatever it was doing.
void DelayCountdown(bool Speak);
// The pause button's captions: "Resume" while the operator has paused the countdown.
inline const QString CountdownPauseCaption = QStringLiteral("Pause");
inline const QString CountdownResumeCaption = QStringLiteral("Resume");
// Resumes a paused countdown; the pause does not count. Re-arms the calls of a running one.
void RestartCountdown(bool Speak);
// Why an operator's countdown command (Start, Set, Set 10s, the pause button) left the countdown
// still: a countdown stopped by a race start, or by a start attempt that was refused, is not
// started or set again by them, nor is an aborted one by the pause button. Empty when it runs or
// is paused as the operator asked.
QString CountdownLeftStillNote();
// Milliseconds to the next race (negative once an enforced schedule time has passed); the
// elapsed time when the countdown is a stop watch; NoCountdown when there is none. A paused or
// stopped countdown stands still unless UseNow.
int32_t GetCountdownRemaining(bool UseNow = false);
// Arms the 25 calls and the sirens for a countdown with RemainingMs to go (0: as it stands);
// those whose moment has passed are marked as done.
void SetupCountdownBeeps(int32_t RemainingMs, bool UseNow);

// How the countdown is shown: the countdown label's text and colours, and the expected start
// time of the next race (empty when none is shown).
struct TCountdownDisplay {
    enum TLook { Grey, Normal, Urgent };  // Urgent: red on white
    QString Text;
    TLook Look = Grey;
    QString StartTime;
};
// What DisplayCountdown shows for RemainingMs (0 or less: none). A paused countdown keeps the
// last text shown.
TCountdownDisplay CountdownDisplay(int32_t RemainingMs);
// Shows the countdown; the main window shows the next race's start time.
void DisplayCountdown(int32_t RemainingMs);
// The start time the main window shows for RemainingMs.
QString CountdownDisplayText(int32_t RemainingMs);

// Forgets the countdown and its marks (a meeting is loaded; tests).
void ResetCountdown();

// The name the clock tick's lines are logged under; the rules log what they check under it too.
inline const QString ClockTickLogName = QStringLiteral("MainForm.ScreenTimers");

// What is due on one tick of the main window's clock, in the order the tick carries it out.
struct TCountdownTick {
    // The countdown ran out: start the race. Nothing else is due on such a tick.
    bool StartRace = false;
    // The countdown to show (milliseconds); 0 shows none.
    int32_t ShownMs = 0;
    // Less than the swap time is left: the further monitors show the next race's grid.
    bool ShowGridOnMonitors = false;
    // The timed call to sound (1 to 25; 0 none) and the sound set it belongs to (1 or 2).
    int CallSlot = 0;
    int CallSoundSet = 1;
    // The sirens to sound, in order: 1 or 2, each once for every siren time it passed.
    QList<int> Sirens;
    bool CallGrids = false;
    // Announce the running-order entry NextRace as the next race.
    bool CallNextRace = false;
    int NextRace = 0;
    bool CallResultsOpen = false;
    bool CallUncheckedDrivers = false;
    // The time to return the transponders has come: call for them, call the marshals.
    bool CallReturnTransponders = false;
    bool CallMarshals = false;
    // Open the delayed quick transponder test now.
    bool StartQuickTest = false;
    // The race director to call; empty when none is due.
    QString RaceDirector;
};

// The countdown's rules for one tick at Now with RemainingMs to go (GetCountdownRemaining):
// the race starts at 1000 ms or less left while the countdown runs; while it runs and no race
// does, at most one timed call a tick, the sirens, the grid call, the next-race call, the
// results-open reminder and the call of unchecked drivers; then the return of transponders, the
// delayed quick test and, under a minute before the start, the race director. What is decided
// is marked as done (the marks above, ReturnTranspondersTime, QuickTestStartTime).
TCountdownTick DecideCountdownTick(const QDateTime& Now, int32_t RemainingMs);
