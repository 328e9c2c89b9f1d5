#pragma once
// Folders and file names the start-up reads from Settings.ini ([Directories] and [Files]) and
// keeps for the whole run. The names start with the values Settings.ini gives when it lacks a key.

#include <QString>
#include <cstdint>

// The folder of the program's pictures (key GraphicFiles, "Graphic Files" below the program's
// folder); empty until the start-up has read it.
extern QString GraphicFiles;
// The folder of the driver point score files (key DriverPointScore, "Driver Point Scores");
// empty until the start-up has read it.
extern QString DriverPointScore;

// [Files]: the stems and extensions of numbered data files.
extern QString PreferencesMain;       // "Preferences"
extern QString PreferencesExt;        // ".prf"
extern QString DriverPointScoreMain;  // "Driver Point Score"
extern QString DriverPointScoreExt;   // ".dat"
extern QString RaceEntriesMain;       // "Entries Data": the entries file of a meeting
extern QString RaceEntriesExt;        // ".dat"

// [BufferSizes]: rounds 1 to NumberOfHeatRounds of the running order are heats, higher rounds
// final legs.
extern uint16_t NumberOfHeatRounds;   // 15
extern uint16_t NumberOfFinalRounds;  // 6

// [Directories], each a full path under the version data area once the start-up has read it:
extern QString DataBase;        // the driver databases, "Databases"
extern QString FastTimes;       // the fastest-times lists, "Fastest Times"
// The folder made inside a meeting folder for a copy of the settings files, "Backup".
extern QString Backup;
// The root of the backup data area, blank by default (no backup area).
extern QString BackupDataRoot;

// [Files]: the other data files and their rollback copies.
extern QString EntriesBakMain;      // "Entries Data Backup"
extern QString EntriesBakExt;       // ".bak"
extern QString DataBaseMain;        // "Database"
extern QString DataBaseExt;         // ".dat"
extern QString DataBaseBakMain;     // "Database Backup"
extern QString DataBaseBakExt;      // ".bak"
extern QString FastestMain;         // "Fastest Times"
extern QString FastestExt;          // ".dat"
extern QString FastestBakMain;      // "Fastest Times Backup"
extern QString FastestBakExt;       // ".bak"
extern QString TreasurersDataMain;  // "Treasurers Data"
extern QString TreasurersDataExt;   // ".dat"
// The layout file of a preference set: stem, the set's code and extension.
extern QString ComponentsMain;      // "Components"
extern QString ComponentsExt;       // ".dat"
// Every saved data file is also copied below BackupDataRoot; switched off for the rest of the
// run when the backup drive is missing or a copy fails.
extern bool UseBackupDataArea;
