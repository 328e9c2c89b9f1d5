#pragma once
// The one way a race or practice session ends: CheckCloseRace stops the race tick with a
// handshake, stops the local-network page thread and closes the race screen, whose close then
// finishes the session (FinishRaceScreenClose): the session's dialogs aborted, the decoder
// link stopped, the practice or the race result saved, the results display told, the countdown
// to the next race started and the working data freed. Main thread.

#include "kit/tvSeam.h"
#include "race/RacePageThread.h"

#include <functional>

class TRaceView;

// Why a session closes (RaceCloseReason).
enum TRaceCloseReason : int {
    CLOSE_RACE_OVER = 1,
    CLOSE_FORCE_FINISH = 2,
    CLOSE_CANCELLED = 3,
    CLOSE_PRACTICE_FOR_RACE = 4,
};

inline const QString WrongPasswordText = QStringLiteral("Nope!");
inline const QString ManualAdjustmentsText = QStringLiteral("Manual adjustments already made for cars: ");
// The message number of the manual adjustments message.
inline constexpr int ManualAdjustmentsMessage = 17;
// The turns the close waits for the page thread to stop.
inline constexpr int CloseWaitTurns = 100;
inline constexpr int PageThreadWaitTurnMs = 100;

// Every wait of the close (a turn of the page thread's stop, the pause after the countdown
// starts): Milliseconds without the window's events. Tests count the turns instead.
using TRaceCloseWaitRoutine = std::function<void(int Milliseconds)>;
extern TSeam<TRaceCloseWaitRoutine> RaceCloseWait;


// Closes the running race or practice for Reason (TRaceCloseReason); a second call while one
// runs, or no session running, does nothing.
void CheckCloseRace(int Reason);
// The operator's "Stop" (Ask: confirm first) or a stop without questions.
void CheckCancelRace(bool Ask);
// The "Finish" command: confirmed before the limit only; Super Pole moves to the next session. A
// race waiting for the passings its decoder sends again ends that wait at once and finishes.
void ForceFinishRace();
// The race finished by the operator now, the slave PC told.
void FinishRaceNow();
// Ends every open dialog of the session ("Race:" or "Practice:" captions with a Cancel button),
// through the race screen's view.
void CloseRaceDialogs();
// What the race screen's close does once it is allowed: the session finished and saved. Only
// the operator's screen (named "RunRaceForm") finishes the session; a further screen's close
// does nothing more.
void FinishRaceScreenClose(TRaceView* View, const QString& ScreenName);
