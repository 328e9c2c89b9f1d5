#pragma once
// The RIDE scoreboard beside the track, driven over a serial cable: one text frame at most every
// 500 ms. While a race runs, and after it until the next countdown comes close, it shows the
// race; otherwise the next race's grid and the countdown.

#include "kit/tvSeam.h"

#include <QString>
#include <cstdint>
#include <functional>

// The frame sent when the port is set up, and the fixed frame of the hardware test.
QString RIDESetupFrame();
QString RIDETestFrame();

// What the scoreboard's routines did; each goes to the trace log with its text, and to
// RIDEWatcher.
enum class TRIDEEvent {
    OpenFailed,   // the port would not open (Text: why)
    SetUp,        // the port opened and the set-up frame goes out
    Update,       // a tick's frame goes out (Text: the frame)
    WriteFailed,  // a frame could not be written
    HeldByTest,   // a tick sent nothing: the hardware test holds the board
};
using TRIDEWatcherRoutine = std::function<void(TRIDEEvent Event, const QString& Text)>;
// Set only by tests, which check what happened from it.
extern TSeam<TRIDEWatcherRoutine> RIDEWatcher;

// Set while the hardware test's dialog is open (and after a failed test until the next set-up):
// no frame goes out meanwhile.
extern bool RIDETestRunning;

// True when the board shows the race rather than the next grid, for RemainingMs of countdown
// (GetCountdownRemaining; NoCountdown: none).
bool RIDEShowsRace(int32_t RemainingMs);
// The race view of the race screen's race (CurrentRunRace), the first MaximumCars cars of it.
QString RIDERaceFrame(int MaximumCars, int32_t RemainingMs);
// The next race's grid view, places 1 to MaximumCars (at most 10).
QString RIDEGridFrame(int MaximumCars, int32_t RemainingMs);

// Opens the scoreboard's port (RIDEScoreboardAtComPort, through the serial devices of
// Settings.ini) and sends the set-up frame; only while RIDEScoreboardUse is on.
void SetupRIDE();
// Closes the scoreboard's port.
void ShutdownRIDE();
// Sets the port up again and sends the fixed test frame, then tells the user what it showed.
void TestRIDE();
// Sends the frame of the moment, unless one went out less than 500 ms ago.
void UpdateRIDE(int MaximumCars);
