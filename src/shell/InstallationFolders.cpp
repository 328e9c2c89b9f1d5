#include "shell/InstallationFolders.h"

QString GraphicFiles;
QString DriverPointScore;

QString PreferencesMain = QStringLiteral("Preferences");
QString PreferencesExt = QStringLiteral(".prf");
QString DriverPointScoreMain = QStringLiteral("Driver Point Score");
QString DriverPointScoreExt = QStringLiteral(".dat");
QString EndOfSectionRead1 = QStringLiteral("##_##");
