#include "shell/InstallationFolders.h"

QString GraphicFiles;
QString DriverPointScore;

QString PreferencesMain = QStringLiteral("Preferences");
QString PreferencesExt = QStringLiteral(".prf");
QString DriverPointScoreMain = QStringLiteral("Driver Point Score");
QString DriverPointScoreExt = QStringLiteral(".dat");
QString RaceEntriesMain = QStringLiteral("Entries Data");
QString RaceEntriesExt = QStringLiteral(".dat");

uint16_t NumberOfHeatRounds = 15;
uint16_t NumberOfFinalRounds = 6;
