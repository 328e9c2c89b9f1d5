/*
 * Offers a request for a results window to the boundary recorder first, and logs its file, sort
 * and driver only when not taken.
 */
#include "results/DisplayResults.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"

void DisplayResultsProc(const QString& FileName, int SortMode, const QString& DriverName)
{
    if (RecordBoundaryCall(QStringLiteral("DisplayResultsProc"), FileName, SortMode, DriverName))
        return;
    LogText(QStringLiteral("DisplayResultsProc"),
            QStringLiteral("file \"%1\", sort %2, driver \"%3\"").arg(FileName).arg(SortMode).arg(DriverName));
}
