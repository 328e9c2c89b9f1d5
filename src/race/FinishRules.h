#pragma once
// When a race, a controlled practice or a Super Pole session is over: the race limit, the cars
// marked finished without a normal finish ('N' no laps, 'I' none in the force-finish interval,
// 'L' last-lap limit expired), the close of the race, and the Super Pole stages (a general
// warm-up, then for each car from the last to the first an individual warm-up and qualifier,
// each after a waiting prompt). Open practice never ends here. Main thread.

#include <QString>
#include <cstdint>
#include <functional>

// Where a race stands: cars still running, all finished, the screen closing.
enum TRaceOverState : uint8_t {
    RACE_CARS_RUNNING = 0,
    RACE_ALL_FINISHED = 1,
    RACE_SCREEN_CLOSING = 2,
};

// The Super Pole stages.
enum TSuperPoleStage : int {
    SUPER_POLE_GROUP_WARMUP = 1,
    SUPER_POLE_INDIVIDUAL_WARMUP = 2,
    SUPER_POLE_QUALIFIER = 3,
};

// The waiting prompt's counter.
enum TSuperPolePromptState : uint8_t {
    SUPER_POLE_PROMPT_COUNTING = 0,
    SUPER_POLE_PROMPT_START_NOW = 1,
    SUPER_POLE_PROMPT_PAUSED = 2,
    SUPER_POLE_PROMPT_RESUMED = 3,
};

// What the finish rules write in a car's grid rows.
inline const QString NoLapsCancelledText = QStringLiteral("No laps - Cancelled!");
inline const QString ForceFinishedText = QStringLiteral("Force Finished!");
inline const QString LastLapExpiredText = QStringLiteral("Last lap limit expired!");

class TResizeRunRace;

// The race's limit (its time or its leader's laps) is reached.
bool LimitReached(const TResizeRunRace& Race);
// The cars of race row Row's Super Pole: its group's size after sorting, or without one the
// entered cars up to MaximumCars.
int SuperPoleCarsOfRow(int Row, int MaximumCars);
// The car the Super Pole sessions start from: the last of the next race's group.
int SuperPoleLastCar();

// The finish check of every tick and keyed lap (Force 0), or a forced Super Pole change to car
// Force at stage Stage.
void RunRaceCheckOver(uint16_t Force, int Stage);

// The wait before an individual Super Pole session (race/RaceWaits.h): SuperPoleGap seconds of
// counting, paused and resumed by its second button, cut short by its first; then Then runs
// from the tick that ended it.
void SuperPoleSessionPrompt(std::function<void()> Then);

// Clears the run race for the first individual warm-up.
void SuperPoleResetForWarmup();
// Clears the run race for an individual session of Car; the other cars' results stay.
void SuperPoleResetForCar(int Car);
