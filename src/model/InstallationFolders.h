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
// The file of driver point score Number in the point score folder.
QString DriverPointScoreFileName(uint16_t Number);
extern QString RaceEntriesMain;       // "Entries Data": the entries file of a meeting
extern QString RaceEntriesExt;        // ".dat"

// [BufferSizes]: rounds 1 to NumberOfHeatRounds of the running order are heats, higher rounds
// final legs.
extern uint16_t NumberOfHeatRounds;   // 15
extern uint16_t NumberOfFinalRounds;  // 6

// [Grids]: how far a random grid place must lie from each of the driver's two places before
// it; the grid commands lower it while a random grid is drawn (0 stops the draw).
extern uint16_t MinimumVariation;     // 1

// [RunRace]: milliseconds between two ticks of the race screen's timer.
extern uint16_t RaceScreenInterval;   // 50
// [RunRace]: the old serial decoder's clock records are shown in the passings history.
extern bool ShowAMBSerialClockValues; // true
// Rows the race screen's passings history keeps ([RunRace] of Settings.ini).
extern uint16_t MaximumHistoryLines;  // 2000

// [Directories], each a full path under the version data area once the start-up has read it:
extern QString DataBase;        // the driver databases, "Databases"
extern QString FastTimes;       // the fastest-times lists, "Fastest Times"
// The folder made inside a meeting folder for a copy of the settings files, "Backup".
extern QString Backup;
// The root of the backup data area: a full path (blank: no backup area). Blank until the user
// sets one (Tools - Set Backup Data Area).
extern QString BackupDataRoot;
// The log files (BlackBox, "Log Files"), the manual and upgrade pages (HelpFiles, "Help Files",
// below the program's folder), the parent of the meeting folders (SaveResultsRoot, "Meeting
// Results"), the sound files (Sounds, "Sound Files", below the program's folder), temporary files
// (TempFiles, "Temporary Files"), local-network pages before they are copied (HTMLviaLANTemp,
// below TempFiles), meeting templates (Templates) and downloaded installation files
// (Installation, "Installation Files").
extern QString BlackBox;
extern QString HelpFiles;
extern QString SaveResultsRoot;
extern QString Sounds;
extern QString TempFiles;
// The report of a resource leak that a session leaves in TempFiles for the next start to send.
inline const QString ResourceLeakReportName = QStringLiteral("Resource Leak.txt");
extern QString HTMLviaLANTemp;
extern QString Templates;
extern QString Installation;
// Plain names: the reports folder and the practice sessions folder inside a meeting folder, and
// the default folder of the local-network output in the version data area.
extern QString FileOutput;        // "Reports"
extern QString Practice;          // "Practice Sessions"
extern QString HTMLviaLANOutput;  // "HTML via LAN"
// Where the meeting's reports go: SaveDirectory and the [Directories] FileOutput name; set with
// the meeting folder.
extern QString MeetingReportsDirectory;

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
// The layout file of a preference set, the temporary files of point scores and fastest times, the
// transponder emulation, the search index of preference sets, race results, the two summaries,
// the web index page and CSV file, practice sessions.
extern QString ComponentsMain;            // "Components"
extern QString ComponentsExt;             // ".dat"
extern QString DriverPointScoreTempMain;  // "Driver Point Score Temp"
extern QString DriverPointScoreTempExt;   // ".tmp"
// The meeting's points for driver point score Number, written by the meeting summary.
QString MeetingPointScoreFileName(uint16_t Number);
extern QString TransponderEmulation;      // "TransponderEmulation.dat"
extern QString FastestTempMain;           // "Fastest Times Temp"
extern QString FastestTempExt;            // ".tmp"
extern QString PreferencesIndex;          // "Preferences.idx"
extern QString RaceResultsMain;           // "Race Result"
extern QString RaceResultsExt;            // ".dat"
extern QString SummaryFull;               // "Meeting Summary.prn"
extern QString SummaryPres;               // "Presentation Summary.prn"
extern QString IndexFile;                 // "index"
extern QString WebCSVFile;                // "AllDriverResults.csv"
extern QString PracticeSessionsMain;      // "Practice Session"
extern QString PracticeSessionsExt;       // ".dat"
// Every saved data file is also copied below BackupDataRoot; off until the user sets the backup
// area, and switched off for the rest of the run when the backup drive is missing or a copy fails.
extern bool UseBackupDataArea;
