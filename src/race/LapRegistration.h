#pragma once
// Lap registration: what a car's passing, or a car number typed on the race grid, does to the
// running race, and the passings history shown beside the race grid.

#include "model/PassingStatus.h"

#include <QChar>
#include <cstdint>

class TResizeRunRaceHistory;

// Adds the one line of Line to the race's passings (all of them kept) and to the history grid
// (which keeps MaximumHistoryLines rows).
void RunRaceHistory(const TResizeRunRaceHistory& Line);
// Shows passing Index of the race's passings as the next line of the history grid.
void ShowHistoryLine(int Index);

// One passing as the history keeps it; no car is -1.
struct TPassingLine {
    int32_t DecoderID = 0;
    int CarNo = -1;
    QChar Status = QChar(LAP_VALID);
    int Hits = 0;
    int32_t Sequence = 0;
    int32_t Strength = 0;
    int32_t Time = 0;
    int32_t TxNum = 0;
    int32_t CarId = 0;
};
// Adds Line through RunRaceHistory.
void AddPassingLine(const TPassingLine& Line);

// What a passing calls out once it is shown.
enum class TLapCall : uint8_t {
    None,
    // A passing that is not shown: the discarded sound (only when the settings ask for it).
    Discarded,
    // Practice: the driver's name and lap time for a known car; after its first lap the beep.
    PracticeFirstLap,
    PracticeLap,
    // A race's first lap: the start method's first-lap call.
    RaceFirstLap,
    // A later race lap: the finish call, or the flag or beep, position and best-lap calls.
    RaceLap,
};

// What one passing did to the race: whether it was taken at all, the status letter it ended
// with (why a lap was refused: GetLapStatusText), the lap time, the rows to redraw, the speed
// the speed trap measured, and the passing itself for the history.
struct TLapOutcome {
    // False for a passing of no car (negative) or one that came without a race: nothing more
    // to show or to tell.
    bool Taken = false;
    int Car = -1;
    QChar Status;
    int32_t LapTime = 0;
    // A sector passing that kept its split: the car's rows redrawn.
    bool SectorKept = false;
    // A car on the grid went through the lap rules (so a practice is saved).
    bool Registered = false;
    // The passing is one the screen shows (counted, or refused as finished, short on hits or
    // keyed): the car's rows, the split laps and the practice grids redrawn, the calls made.
    bool Shown = false;
    TLapCall Call = TLapCall::None;
    // The speed trap measured the lap: its text goes in the car's lower row.
    bool SpeedMeasured = false;
    double Speed = 0;
    // A practice car beyond the race grid's cars: the grid grows to this many cars before the
    // lap is shown (0: it keeps its rows).
    int GridGrowsTo = 0;
    // The race time of a registered passing (a rolling start's first crossing: 0); -1 for
    // another passing.
    int64_t RaceTime = -1;
    // The passing as the history keeps it, with the status it ended with.
    TPassingLine Passing;
};

// Applies the lap rules to a passing of Car (1 onwards; negative: no car): decides its status
// letter, counts the lap, keeps the car's times and finish, starts the clock of a rolling start.
// Status is ' ' for a decoder passing or a lap keyed with the keyboard method, 'k' for a lap
// keyed under a decoder method, 'B' for a refused one. What it did goes to AnnounceLap
// (race/LiveOutputs.h), which shows it and tells the outputs.
TLapOutcome RunRaceProcessKey(int Car, int Hits, int32_t Sequence, int32_t Strength, QChar Status, int32_t Time,
                              int32_t TxNum, int32_t CarId, int32_t DecoderId);

// The screen's part of a lap, in the order the operator sees and hears it: the speed, the car's
// rows (with the positions, gaps and lapping the refresh works out), the split laps, the practice
// grids and the calls; then the lap is the last registered one.
void ShowLapOnScreen(const TLapOutcome& Lap);

// The practice file saved after a practice passing of a car on the grid.
void SavePracticeLap(const TLapOutcome& Lap);
// The passing's line of the history.
void AddHistoryLine(const TLapOutcome& Lap);
// The positions, best laps and the passing sent to the race monitor, when it is on.
void SendLapToRaceMonitor(const TLapOutcome& Lap);
