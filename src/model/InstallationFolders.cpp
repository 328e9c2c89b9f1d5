/*
 * Holds the folder paths and file-name parts from which data file names are built, along with a
 * few size and display settings. They are plain modifiable globals that start with built-in
 * values; a folder without one starts empty and has to be filled in before a path is built on it.
 * The two functions read the globals at the time of the call, so a changed folder, stem or
 * extension shows in the next name they return.
 */
#include "model/InstallationFolders.h"

#include "kit/tvUtilities.h"

QString GraphicFiles;
QString DriverPointScore;

QString PreferencesMain = QStringLiteral("Preferences");
QString PreferencesExt = QStringLiteral(".prf");
QString DriverPointScoreMain = QStringLiteral("Driver Point Score");
QString DriverPointScoreExt = QStringLiteral(".dat");
QString RaceEntriesMain = QStringLiteral("Entries Data");
QString RaceEntriesExt = QStringLiteral(".dat");

// With the values set here, rounds 1 to 15 are heats and rounds 16 to 21 are final legs.
uint16_t NumberOfHeatRounds = 15;
uint16_t MinimumVariation = 1;
uint16_t NumberOfFinalRounds = 6;
uint16_t RaceScreenInterval = 50;
bool ShowAMBSerialClockValues = true;
uint16_t MaximumHistoryLines = 2000;

QString DataBase;
QString FastTimes;
QString Backup = QStringLiteral("Backup");
QString BackupDataRoot;
QString BlackBox;
QString HelpFiles;
QString SaveResultsRoot;
QString Sounds;
QString TempFiles;
QString HTMLviaLANTemp;
QString Templates;
QString Installation;
QString FileOutput = QStringLiteral("Reports");
QString Practice = QStringLiteral("Practice Sessions");
QString HTMLviaLANOutput = QStringLiteral("HTML via LAN");
QString MeetingReportsDirectory;

// The entries, database and fastest-times backups share the extension ".bak", so within one folder
// only the stem tells them apart.
QString EntriesBakMain = QStringLiteral("Entries Data Backup");
QString EntriesBakExt = QStringLiteral(".bak");
QString DataBaseMain = QStringLiteral("Database");
QString DataBaseExt = QStringLiteral(".dat");
QString DataBaseBakMain = QStringLiteral("Database Backup");
QString DataBaseBakExt = QStringLiteral(".bak");
QString FastestMain = QStringLiteral("Fastest Times");
QString FastestExt = QStringLiteral(".dat");
QString FastestBakMain = QStringLiteral("Fastest Times Backup");
QString FastestBakExt = QStringLiteral(".bak");
QString TreasurersDataMain = QStringLiteral("Treasurers Data");
QString TreasurersDataExt = QStringLiteral(".dat");
QString ComponentsMain = QStringLiteral("Components");
QString ComponentsExt = QStringLiteral(".dat");
QString DriverPointScoreTempMain = QStringLiteral("Driver Point Score Temp");
QString DriverPointScoreTempExt = QStringLiteral(".tmp");
QString TransponderEmulation = QStringLiteral("TransponderEmulation.dat");
QString FastestTempMain = QStringLiteral("Fastest Times Temp");
QString FastestTempExt = QStringLiteral(".tmp");
QString PreferencesIndex = QStringLiteral("Preferences.idx");
QString RaceResultsMain = QStringLiteral("Race Result");
QString RaceResultsExt = QStringLiteral(".dat");
QString SummaryFull = QStringLiteral("Meeting Summary.prn");
QString SummaryPres = QStringLiteral("Presentation Summary.prn");
// Carries no extension, unlike the complete names next to it.
QString IndexFile = QStringLiteral("index");
QString WebCSVFile = QStringLiteral("AllDriverResults.csv");
QString PracticeSessionsMain = QStringLiteral("Practice Session");
QString PracticeSessionsExt = QStringLiteral(".dat");
bool UseBackupDataArea = false;

QString DriverPointScoreFileName(uint16_t Number)
{
    // Nothing is put between stem, number code and extension: a code of "X" would give "Driver
    // Point ScoreX.dat".
    return JoinPath(DriverPointScore, DriverPointScoreMain + NumberToFileCode(Number) + DriverPointScoreExt);
}

QString MeetingPointScoreFileName(uint16_t Number)
{
    // With the built-in names the same Number gives another stem and extension than
    // DriverPointScoreFileName, so the two files stay distinct even in one folder.
    return JoinPath(TempFiles, DriverPointScoreTempMain + NumberToFileCode(Number) + DriverPointScoreTempExt);
}
