#pragma once
// What the race screen is doing, program-wide: the kind of session, its start method, the race
// clock's start and the stop handshake with the race tick, the screen's own copy of the settings
// and its working arrays. RaceRunningState, RaceStartTime, RacePausedAt and CurrentRaceTime are
// kept with the meeting state (model/GlobalData.h), since lower parts read them too.
//
// The settings copy and the working arrays exist exactly while the race screen does: the race
// start makes them and hands them to the screen, which frees them when it goes.

#include "kit/tvAutoArrays.h"
#include "model/RaceCodes.h"

#include <QChar>
#include <QStringList>
#include <cstdint>
#include <memory>

class TPreferences;

// The kind of the running session (model/RaceCodes.h).
extern TRaceSessionKind RaceSessionKind;
// The start method of the running race; 'G' in practice, 'Q' during Super Pole.
extern QChar RaceStartMethod;

// The stop handshake between the close of a race and its tick.
enum TRaceTimerStopState : uint16_t {
    RACE_TIMER_RUNNING = 0,
    RACE_TIMER_STOP_REQUESTED = 1,
    RACE_TIMER_STOPPED = 2,
};
extern uint16_t RaceTimerStopState;
// The race clock runs; a roll start sets it at the first counted passing.
extern bool RaceClockStarted;
// This reader's index into the passing ring.
extern int32_t RaceReadIndex;
// The minimum lap of the running race in milliseconds.
extern int32_t MinimumLapTime;
// The race screen may be closed; its close refuses otherwise.
extern bool RaceCloseAllowed;
// The race time at which the improving cars last changed their colour.
extern int64_t ImproversFlashedAt;

// The race screen's copy of the live settings; null while no race screen is open.
extern TPreferences* RacePreferences;

// The race screen's working arrays, by car or by race position.
struct TRaceWorkingArrays {
    TResizeInteger CarHits{0};
    TResizeInteger PositionGaps{0};
    TResizeInteger PriorPositionGaps{2147483647};
    TResizeString GapTexts{QString()};
    TResizeString LeaderGapTexts{QString()};
    TResizeInteger PositionLaps{-1};
    TResizeLongint PositionTimes{999999};
    TResizeLongint LappedAt{0};
    TResizeLongint LastLinePassingTime{-1};
    TResizeInteger StartOrderCars{0};
    TResizeLongintX2 MissedTransponderTimes{0};
    QStringList MissedTransponders;
    QStringList AllocatedTransponders;
    // The practice classes that have a practice-by-class window.
    QStringList PracticeClasses;
};
// Null while no race screen is open.
extern TRaceWorkingArrays* RaceArrays;

// What the race screen owns while it lives: the settings copy and the working arrays. Making
// it points RacePreferences and RaceArrays at them; freeing it sets both back to null.
class TRaceScreenData {
public:
    TRaceScreenData();
    ~TRaceScreenData();
    TRaceScreenData(const TRaceScreenData&) = delete;
    TRaceScreenData& operator=(const TRaceScreenData&) = delete;

private:
    std::unique_ptr<TPreferences> FPreferences;
    std::unique_ptr<TRaceWorkingArrays> FArrays;
};

// Puts every value above back to its start (a test's end; the program's end).
void ResetRaceState();
