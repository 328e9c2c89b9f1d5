#pragma once
// The race results window.

#include <QString>

// Opens a results window on the race result file FileName, or on the race just run when it is
// empty; with DriverName at that driver's details, modally.
// LEAST FORM: filled by the results (src/results)
void DisplayResultsProc(const QString& FileName, int SortMode, const QString& DriverName);
