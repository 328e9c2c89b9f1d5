#pragma once
// The two dialogs of the results window's corrections: one lap time typed in, split or deleted,
// and a missed transponder given to a driver.

#include "resultswindow/ResultsCorrection.h"

#include <QString>
#include <QStringList>
#include <optional>

// Asks for lap time Seconds of driver Name; nothing on Cancel, else the choice with the time in
// Seconds.
std::optional<TLapEdit> AskLapTime(const QString& Name, double& Seconds);

// What the allocation dialog was closed with: false on Cancel; the chosen transponder's and
// driver's rows (0-based), -1 for none.
struct TAllocationChoice {
    bool Ok = false;
    int Transponder = -1;
    int Driver = -1;
};
// Numbers the missed transponders, Selected the one chosen in the window; Drivers one line a car slot.
TAllocationChoice AskAllocation(const QStringList& Numbers, int Selected, const QStringList& Drivers);
