#pragma once
// The opener of the race results window. It sits here, below the window (resultswindow/), because
// setup and progression open results too; the window is reached through the results services.

#include <QString>

// Opens a results window on the race result file FileName, or on the race just run when it is
// empty; with DriverName at that driver's details, modally.
// A SortMode not 0 opens the sorted page even with lap problems to confirm. At most 101 windows
// are open at once; a further one is refused with a message.
void DisplayResultsProc(const QString& FileName, int SortMode, const QString& DriverName);
