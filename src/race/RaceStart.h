#pragma once
// From a start request to a running race clock: CheckStartRace decides whether the next race
// (OverallRaceNumber) may start, RunRaceInitLoad opens the race screen, RunRaceStart prepares the
// race and RunRaceStart2 starts the clock and the tick. All on the main thread.

// The finish rules and the close are the rest of a race's life.
#include "race/CloseRace.h"
#include "race/FinishRules.h"

#include "kit/tvSeam.h"
#include "kit/tvSpeech.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// The main window's start button and start menu entry: off while a race or controlled practice
// runs. The race screen lies below the main window, so the window sets this at boot.
using TRaceStartControlsRoutine = std::function<void(bool Enabled)>;
extern TSeam<TRaceStartControlsRoutine> RaceStartControls;
inline void SetRaceStartControlsRoutine(TRaceStartControlsRoutine Routine) { RaceStartControls.Set(std::move(Routine)); }
void EnableRaceStartControls(bool Enabled);
// The main window's open-practice button and menu entry: off while a practice runs.
extern TSeam<TRaceStartControlsRoutine> PracticeStartControls;
inline void SetPracticeStartControlsRoutine(TRaceStartControlsRoutine Routine) { PracticeStartControls.Set(std::move(Routine)); }
void EnablePracticeStartControls(bool Enabled);

// Checks that the next race can start and starts it. Resume for a race resumed after a crash
// restart (it keeps the start time read back from the crash state file); SuperPoleCar is the car
// of a chosen Super Pole run, else 0. A refused start leaves the countdown stopped, except when a
// transponder test window takes the start over.
void CheckStartRace(bool Resume, uint16_t SuperPoleCar);

// Opens the race screen with its own copy of the live settings and fresh working arrays.
void RunRaceInitLoad();

// Prepares the race or practice of Kind ('R', 'T', 'C', 'P') on the screen RunRaceInitLoad
// opened: the car table from the entries, the screen for the kind, every per-race value, the
// ready call, the random delay, the start call and the decoder link; then hands over to
// RunRaceStart2.
void RunRaceStart(QChar Kind, uint16_t SuperPoleCar);

// What is left of a start once its ready call is made: the start call, the decoder link, the
// race monitor's competitors and the race clock (RunRaceStart2). A random delay waits on the
// race screen's tick before it, the decoder's answers as its link is readied after the start call
// (race/RaceWaits.h); the race's zero is the moment that readying began.
struct TRaceStartRest {
    QChar Kind;
    uint16_t SuperPoleCar = 0;
    int Row = 0;
    QString StartCall;
    bool UseSpread = false;
    // A race taken up again holds the speech service's boxes until its clock runs: they go with
    // the last copy of what is left of its start.
    std::shared_ptr<TSoundBoxesHeld> BoxesHeld;
};
void FinishRaceStart(const TRaceStartRest& Rest);

// Starts the race clock and the race timer (not for a Super Pole run, whose stages start it).
// A roll start whose clock has not begun stops before the start messages; the first counted
// passing calls this again with 0.
void RunRaceStart2(uint16_t SuperPoleCar);

// A Super Pole session's decoder link readied again from the session's start (RaceStartTime,
// which each decoder's zero is moved to from its own answer); the tick holds the session until
// the decoder answered, and the race reads on from where it was in the ring.
void RelinkDecoderForSession();

// Shows the car at start position Position as the next one to be released (status panel 0);
// 0 clears the panel.
void RunRaceNextCar(uint8_t Position);

// Asks for a new minimum lap of the running race, in whole seconds; without a race screen it
// only beeps.
void ChangeMinimumLap();

// Starts an open practice session (true) or the practice of the next race: refused while a race
// runs or a transponder test window is open; an open practice already running is brought to the
// front. An open practice without a meeting runs only when the operator accepts that nothing is
// saved.
void StartPracticeSession(bool OpenPractice);

// The refusals of StartPracticeSession.
inline const QString PracticeRefusedRaceRunning = QStringLiteral("Unable to start Practice\r\nA race is running");
inline const QString PracticeRefusedTestOpen =
    QStringLiteral("Unable to start a practice session.\r\nA transponder Test screen is open");
