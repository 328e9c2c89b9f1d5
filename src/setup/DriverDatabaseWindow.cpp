#include "setup/DriverDatabaseWindow.h"

// The driver database window does not exist yet, so it is never open.
void DbRefreshDisplay() {}
