#pragma once
// Folders and file names the start-up reads from Settings.ini ([Directories] and [Files]) and
// keeps for the whole run. The names start with the values Settings.ini gives when it lacks a key.

#include <QString>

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
// The line that ends a section or an array when data files are read ("##_##").
extern QString EndOfSectionRead1;
