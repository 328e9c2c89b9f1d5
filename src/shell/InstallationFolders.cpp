/*
 * Holds the run's shared folder names, file-name parts, round counts and backup switch as plain
 * globals, which the settings table in InstallationSettings.cpp points at and fills.
 */
#include "shell/InstallationFolders.h"

// Blank until the settings are read: the default names of these two folders stand only in the
// settings table.
QString GraphicFiles;
QString DriverPointScore;

QString PreferencesMain = QStringLiteral("Preferences");
QString PreferencesExt = QStringLiteral(".prf");
QString DriverPointScoreMain = QStringLiteral("Driver Point Score");
QString DriverPointScoreExt = QStringLiteral(".dat");
QString RaceEntriesMain = QStringLiteral("Entries Data");
QString RaceEntriesExt = QStringLiteral(".dat");

// Both counts repeat the table's defaults; a rewrite of the settings file drops their keys, so a
// value from the file lasts one start.
uint16_t NumberOfHeatRounds = 15;
uint16_t NumberOfFinalRounds = 6;

QString DataBase;
QString FastTimes;
QString Backup = QStringLiteral("Backup");
QString BackupDataRoot;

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
bool UseBackupDataArea = false;
