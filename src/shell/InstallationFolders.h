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
