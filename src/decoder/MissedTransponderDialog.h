#pragma once
// The dialog that gives a missed transponder to a driver: the missed transponders on the left,
// the drivers on the right.

#include <QString>
#include <QStringList>

class QListWidget;

// Shows the dialog modally, the missed transponder MissedIndex chosen at first (-1: none); true
// when OK ended it, with the chosen rows of both lists (-1: none).
bool ShowAllocationDialog(const QString& Caption, const QString& Text, const QStringList& Missed,
                          const QStringList& Drivers, int& MissedIndex, int& DriverIndex);

// The dialog's two lists, for a test that drives it; null while it is not shown.
QListWidget* AllocationMissedList();
QListWidget* AllocationDriversList();
