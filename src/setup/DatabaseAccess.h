#pragma once
// Short ways into the loaded driver database for the database's own windows and routines, which
// use its tables on nearly every line.

#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"

inline TResizeDatabaseDriver& DatabaseDrivers() { return DriverDatabase->DriverData; }
inline TResizeDataBaseDriverSub& DatabaseSubRecords() { return DriverDatabase->DriverSubRecords; }
inline TResizeRaceClass& DatabaseClasses() { return DriverDatabase->RaceClass; }
// How many frequency columns a driver's classes show: none while frequencies are not used.
inline int DatabaseShownFrequencies()
{
    return LivePreferences->OptionsFrequencies ? int(LivePreferences->NumberFrequencies) : 0;
}
