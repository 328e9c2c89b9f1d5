#include "setup/DriverDatabaseFile.h"

#include "kit/tvLog.h"

// The driver database file is not read yet: the loaded database stays as it is.
void LoadDatabase(bool, bool) { LogText(QStringLiteral("LoadDatabase"), QStringLiteral("not read")); }
