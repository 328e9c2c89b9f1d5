/*
 * Logs each request to open race results, then passes it on unchanged; with no service set, only
 * the log entry remains.
 */
#include "results/ResultsWindowOpener.h"

#include "kit/tvLog.h"
#include "results/ResultsServices.h"

void DisplayResultsProc(const QString& FileName, int SortMode, const QString& DriverName)
{
    LogText(QStringLiteral("DisplayResultsProc"),
            QStringLiteral("file \"%1\", sort %2, driver \"%3\"").arg(FileName).arg(SortMode).arg(DriverName));
    ResultsCall::DisplayResults(FileName, SortMode, DriverName);
}
