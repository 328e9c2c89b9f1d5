/*
 * Holds the one set of race values that the start, the tick and the close share. TRaceScreenData
 * makes the settings copy and the working arrays and points the two global pointers at them, so
 * code reading those pointers must allow for null once the screen is gone. ResetRaceState leaves
 * both pointers alone, as they belong to the screen's life.
 */
#include "race/RaceState.h"
#include "race/RaceResume.h"

#include "decoder/DecoderState.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "progression/SaveUntilWritten.h"

QChar RaceSessionKind = QChar(SESSION_RACE);
QChar RaceStartMethod = QLatin1Char('G');
uint16_t RaceTimerStopState = RACE_TIMER_RUNNING;
bool RaceClockStarted = false;
TCriticalReadIndex RaceReadIndex = 0;
int32_t MinimumLapTime = 0;
bool RaceCloseAllowed = false;
int64_t ImproversFlashedAt = 0;
TPreferences* RacePreferences = nullptr;
TRaceWorkingArrays* RaceArrays = nullptr;
TRaceRunValues RaceRun;
int RaceCloseReason = 0;
int RaceMonitorTickCount = 0;

TRaceScreenData::TRaceScreenData()
    : FPreferences(std::make_unique<TPreferences>()), FArrays(std::make_unique<TRaceWorkingArrays>())
{
    if (LivePreferences != nullptr)
        LivePreferences->CopyTo(*FPreferences);
    RacePreferences = FPreferences.get();
    RaceArrays = FArrays.get();
}

TRaceScreenData::~TRaceScreenData()
{
    // Each pointer is cleared only while it still points at this object's own data, so freeing an
    // old screen's data after a new one was made leaves the new pointers standing.
    if (RacePreferences == FPreferences.get())
        RacePreferences = nullptr;
    if (RaceArrays == FArrays.get())
        RaceArrays = nullptr;
}

bool RaceOrPracticeRunning()
{
    return RaceRunningState == RUNNING_RACE || RaceRunningState == RUNNING_OPEN_PRACTICE
           || RaceRunningState == RUNNING_CONTROLLED_PRACTICE;
}

void ResetRaceState()
{
    RaceSessionKind = QChar(SESSION_RACE);
    RaceStartMethod = QLatin1Char('G');
    RaceTimerStopState = RACE_TIMER_RUNNING;
    RaceClockStarted = false;
    RaceReadIndex = 0;
    MinimumLapTime = 0;
    RaceCloseAllowed = false;
    ImproversFlashedAt = 0;
    RaceRun = TRaceRunValues();
    SessionAwaitingSave = RUNNING_NOTHING;
    RaceCloseReason = 0;
    RaceMonitorTickCount = 0;
    // A resumed race's held passings and kept decoder zero belong to that race alone.
    ForgetHeldPassings();
    RaceClockStartAfterDecoderZeroMs = 0;
}
