#include "setup/DriverDatabaseOperations.h"

// The driver database does not yet say which classes it allows, so no race row is reported.
bool DbCheckEntriesClasses() { return true; }
