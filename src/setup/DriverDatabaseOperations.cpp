#include "setup/DriverDatabaseOperations.h"

#include "kit/tvBoundaryRecorder.h"

// The driver database does not yet say which classes it allows, so no race row is reported.
bool DbCheckEntriesClasses()
{
    RecordBoundaryCall(QStringLiteral("DbCheckEntriesClasses"));
    return true;
}
