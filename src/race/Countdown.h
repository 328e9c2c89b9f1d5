#pragma once
// The countdown to the next race and the marks of the timed calls it makes. The main window's
// clock tick reads the countdown and spends the marks; starting a countdown arms them again.
// Here are start, pause, resume and the remaining time; the race screen's own use of the
// countdown comes with the race screen.

#include <QDateTime>
#include <array>
#include <cstdint>

enum TCountdownStatus : uint8_t {
    COUNTDOWN_NONE = 0,
    COUNTDOWN_ACTIVE = 1,
    COUNTDOWN_USER_SUSPENDED = 2,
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
extern bool NextRaceCalled;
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
// there is none.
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
