#pragma once
// The countdown to the next race, the marks of the timed calls it makes and the rules of those
// calls. On each tick of the main window's clock DecideCountdownTick says what is due and spends
// the marks; the window carries it out. Starting a countdown arms the marks again.
// Here are start, pause, resume and the remaining time; the race screen's own use of the
// countdown comes with the race screen.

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

// How many more times each call slot may sound in this countdown (1 to 25; 0 unused).
extern std::array<uint16_t, CountdownCallSlots + 1> CountdownCallsLeft;
// The siren times (1 and 2) of each of the two sirens already sounded.
extern std::array<bool, 3> SirenBeforeRace1Done;
extern std::array<bool, 3> SirenBeforeRace2Done;
extern bool GridsCalled;
extern bool NextRaceCallDone;
extern bool ResultsOpenCalled;
extern bool UncheckedDriversCalled;
extern bool RaceDirectorCalled;
// When to call for the transponders of the last race and its marshals; null = none.
extern QDateTime ReturnTranspondersTime;
// When to open a delayed quick transponder test; null = none.
extern QDateTime QuickTestStartTime;

// Starts the countdown with Seconds to go and arms its calls.
void StartCountdown(int32_t Seconds, bool Announce);
// Pauses a running countdown (its remaining time is kept); a paused one is resumed.
void DelayCountdown(bool Announce);
// Resumes a paused or aborted countdown from where it stood.
void RestartCountdown(bool Announce);
// Milliseconds to go; the elapsed time when the countdown is a stop watch; NoCountdown when
// there is none (no start time) and while it is stopped.
int32_t GetCountdownRemaining();
// Re-arms the 25 calls and the sirens for a countdown with RemainingMs to go (0: as it stands
// now): a call or siren whose time is not shorter than that is marked as done.
void SetupCountdownBeeps(int32_t RemainingMs, bool Recalculate);
// Shows the remaining countdown on the main window ("None" for 0).
void DisplayCountdown(int32_t RemainingMs);
// The text DisplayCountdown shows.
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
