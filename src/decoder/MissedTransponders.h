#pragma once
// The transponders the quick transponder test saw but could not match to a driver of the next
// race: listed once each, looked up in the driver database, warned of by speech, and given to a
// driver of the next race by hand or at the race start, which writes the entries file.

#include "decoder/PassingBuffer.h"
#include "kit/tvSeam.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct TTransponderTestSession;

// A reading in the quick test that matched no driver: listed and looked up the first time,
// warned of every time.
void NoteMissedTransponder(TTransponderTestSession& Session, const TCriticalDataType& Record);

// Gives the missed transponder of row Row of the missed grid to the driver of the next race
// named in that row.
void MissedStringGridCellEditor(int Row);
// Gives each missed transponder whose driver the database named to that driver.
void AutoAllocateInvalid();
// Writes the combined number Text as the transponder of RaceRow's driver in Slot, saves the
// entries and shows the next race's grid again.
void AllocateTransponderToDriver(int RaceRow, int Slot, const QString& Text);
// Empties the missed list; the grid keeps its headings and one empty row.
void ClearMissedClick();

// A driver the allocation dialog offers.
struct TAllocationDriver {
    QString Text;     // "Driver: " and the name; in brackets when the driver has been seen
    int RaceRow = 0;
    int Slot = 0;
    bool Seen = false;
};
// The drivers of race row FirstRow (every row when 0) the dialog offers; Seen(RaceRow, Slot)
// tells a driver the test has already seen.
QList<TAllocationDriver> AllocationDrivers(int FirstRow, const std::function<bool(int RaceRow, int Slot)>& Seen);

// What the allocation dialog gives back: the chosen transponder text and driver; Slot -1 when
// nothing was chosen.
struct TAllocatedTransponder {
    QString Text;
    int RaceRow = 0;
    int Slot = -1;
};
// Shows the dialog over the missed transponders and the drivers, with Hint for the seen ones.
TAllocatedTransponder GetAllocatedTransponder(const QStringList& Missed, const QList<TAllocationDriver>& Drivers,
                                              const QString& Hint);
// The dialog's choice: the index of the transponder and of the driver, -1 for none. The window
// (MissedTransponderDialog) sets it at start-up; a test answers through it.
using TAllocationChooser = std::function<bool(const QString& Caption, const QString& Text, const QStringList& Missed,
                                              const QStringList& Drivers, int& MissedIndex, int& DriverIndex)>;
extern TSeam<TAllocationChooser> AllocationChooser;

// The "Allocate" label: the dialog for any missed transponder and any driver.
void AllocateMissingClick();

inline const QString AllocateCaption = QStringLiteral("Race: Allocate Missed Transponders");
inline const QString AlreadyRegisteredHint = QStringLiteral("Driver has already registered");
