#pragma once
// The race results window.

#include <QString>

// Opens a results window on the race result file FileName, or on the race just run when it is
// empty; with DriverName at that driver's details, modally. Least form until the results window
// is in place: logs.
void DisplayResultsProc(const QString& FileName, int SortMode, const QString& DriverName);
