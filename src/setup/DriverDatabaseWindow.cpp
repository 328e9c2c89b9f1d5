#include "setup/DriverDatabaseWindow.h"

#include "kit/tvBoundaryRecorder.h"

// The driver database window does not exist yet, so it is never open.
void DbRefreshDisplay() { RecordBoundaryCall(QStringLiteral("DbRefreshDisplay")); }
