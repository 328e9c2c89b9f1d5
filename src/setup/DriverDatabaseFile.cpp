#include "setup/DriverDatabaseFile.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"

// The driver database file is not read yet: the loaded database stays as it is.
void LoadDatabase(bool CheckFileFirst, bool ProgressToSplash)
{
    if (!RecordBoundaryCall(QStringLiteral("LoadDatabase"), CheckFileFirst, ProgressToSplash))
        LogText(QStringLiteral("LoadDatabase"), QStringLiteral("not read"));
}
