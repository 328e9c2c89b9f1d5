#pragma once
// What the race screen is doing, program-wide: the kind of session, its start method, the race
// clock's start and the stop handshake with the race tick, the screen's own copy of the settings
// and its working arrays. RaceRunningState, RaceStartTime, RacePausedAt and CurrentRaceTime are
// kept with the meeting state (model/GlobalData.h), since lower parts read them too.
//
// The settings copy and the working arrays exist exactly while the race screen does: the race
// session (race/RaceSession.h) makes them as it opens the screen and frees them when the
// screen closes or goes.

#include "decoder/PassingBuffer.h"
#include "kit/tvAutoArrays.h"
#include "kit/tvSafeWrite.h"
#include "model/GlobalData.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"

#include <QChar>
#include <QList>
#include <QStringList>
#include <cstdint>
#include <memory>

class TPreferences;

// The cars of the race on the screen: every car has its row in the first driver table.
inline TResizeRunRaceDriver& RunningCars() { return *CurrentRunRace->Drivers[0]; }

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
extern TCriticalReadIndex RaceReadIndex;
// The minimum lap of the running race in milliseconds.
extern int32_t MinimumLapTime;
// The race screen may be closed; its close refuses otherwise.
extern bool RaceCloseAllowed;
// The race time at which the improving cars last changed their colour.
extern int64_t ImproversFlashedAt;

// Why the last race or practice closed (race/CloseRace.h); kept until the next close.
extern int RaceCloseReason;
// Ticks since the race monitor's last heartbeat.
extern int RaceMonitorTickCount;

// The race screen's copy of the live settings; null while no race screen is open.
extern TPreferences* RacePreferences;

// A gap the race grid's refresh found, kept as numbers until a call says it: laps behind the car
// compared with (0 on the same lap) and the time behind it. Due until it is put into words.
struct TSpokenGap {
    int LapsBehind = 0;
    int64_t Ms = 0;
    bool Due = false;
};

// The race screen's working arrays, by car or by race position.
struct TRaceWorkingArrays {
    TResizeInteger CarHits{0};
    TResizeInteger PositionGaps{0};
    TResizeInteger PriorPositionGaps{2147483647};
    // The spoken gaps by position, to the car ahead and to the leader: put into words from the
    // gaps below only when a call asks for them (SpokenGapText, race/RaceGridRefresh.h).
    TResizeString GapTexts{QString()};
    TResizeString LeaderGapTexts{QString()};
    QList<TSpokenGap> AheadGaps;
    QList<TSpokenGap> LeaderGaps;
    TResizeInteger PositionLaps{-1};
    TResizeLongint PositionTimes{999999};
    TResizeLongint LappedAt{0};
    TResizeLongint LastLinePassingTime{-1};
    TResizeInteger StartOrderCars{0};
    TResizeLongintX2 MissedTransponderTimes{0};
    QStringList MissedTransponders;
    QStringList AllocatedTransponders;
    // How many passings of each missed transponder are stored (a time may be 0).
    TResizeInteger MissedTransponderCounts{0};
    // The car whose two rows each place of the race grid shows (0: none), as last drawn by the
    // start and then by each refresh: a car's rows go with it when it changes places.
    TResizeInteger RaceGridPlaceCars{0};
    // The practice classes that have a practice-by-class window.
    QStringList PracticeClasses;
    // The car each row of each practice-by-class window shows (0: none), as last drawn: the
    // cars' race positions may since follow another ranking.
    QList<QList<int>> PracticeClassRowCars;
    // Made afresh at every start: the enduro driver each car passed with last (0: not an
    // enduro car), the operator's last comment, the fraction of the lap an estimate stands at,
    // and whether a practice car is known (only known cars have their names called).
    TResizeInteger ActiveEnduroDriver{0};
    TResizeString LastComments{QString()};
    TResizeDouble EstimatedLapFraction{-1.0};
    TResizeBoolean PracticeCarIdentified{true};
};
// Null while no race screen is open.
extern TRaceWorkingArrays* RaceArrays;

// What the race session keeps while its screen lives: the settings copy and the working arrays. Making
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

// The values one race or practice starts with and its tick, lap registration and close work
// on; the race start sets them all.
struct TRaceRunValues {
    // Practice shown in the practice-by-class windows instead of the race grid.
    bool PracticeByClassDisplay = false;
    // The class's entry in the fastest times of the day (0 none), set by the records line.
    uint16_t FtdIndex = 0;
    bool AllCarsStarted = true;
    bool StaggeredStartDone = true;
    uint8_t StartOrderIndex = 0;
    int32_t StaggeredStartInterval = 0;
    int32_t NextStaggeredStartAt = 0;
    int32_t LapsStart = -1;
    int32_t LeadingLaps = 0;
    int32_t RaceBestLap = 999999;
    bool RaceFinishing = false;
    bool TimerCheckDone = false;
    bool SlaveTimerCheckDone = false;
    // The race screen tells of the serial decoder's lost connection.
    bool DecoderLostShown = false;
    bool SuperPoleWarningCalled = false;
    bool NextRaceCalled = false;
    int32_t NextRaceGapSeconds = 0;
    uint16_t FollowingOverallRace = 0;
    int32_t NextRaceTransponderColour = 0;
    QString RaceClassName;
    int32_t PracticeEliminateAt = 0;
    int32_t NextInterimSaveAt = 0;
    int32_t NextPositionsCallAt = 0;
    int32_t NextGapsCallAt = 0;
    int32_t NextRemainingCallAt = 0;
    uint16_t RaceLeftCallIndex = 0;
    int32_t NextRaceLeftCallAt = 0;
    int32_t LastSecondsCallAt = 10000;
    int32_t HTMLviaLANNextSendAt = 0;
    // The index page names the session's page once its file exists.
    bool HTMLviaLANIndexWritten = false;
    int64_t RaceElapOffset = 0;
    int32_t SuperPoleCar = 0;
    int32_t SuperPoleStage = 0;
    // Index 1 to 3: the lapping call of that position has something to play.
    bool LappingCallPositions[4] = {false, false, false, false};
    QString PracticeSessionStamp;
    // An open practice started with its lap results saved.
    bool PracticeResultsSaved = false;
    // Saves of the practice file asked for since the last write; the practice file's writes and
    // the race's interim copies, each of whose failures is told once while they go on failing.
    uint16_t PracticeSaveCounter = 0;
    TRepeatedWrite PracticeSaveWrites;
    TRepeatedWrite InterimCopyWrites;
    int32_t LastCarRegistered = 0;
    // From the race start stamp to the first counted passing of a rolling start.
    int32_t RollingStartOffset = 0;
    bool RaceCloseStarted = false;
    bool RaceScreenClosing = false;
    bool RacePreferencesWindowOpened = false;
    bool HTMLviaLANRaceThreadRunning = false;
    // The finish rules: the limit reached (and the race time then), where the race stands
    // (TRaceOverState), a Super Pole stage change under way and the prompt's counter.
    int64_t FinishReachedAt = 0;
    uint8_t RaceOverState = 0;
    bool SuperPoleChanging = false;
    uint8_t SuperPolePromptState = 0;
};
extern TRaceRunValues RaceRun;

// Puts every value above back to its start, and forgets what a resumed race held (a test's
// end; the program's end).
void ResetRaceState();

// A race, open practice or controlled practice is on the race screen.
bool RaceOrPracticeRunning();
