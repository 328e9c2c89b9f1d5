#pragma once
// The driver database and the meeting: finding a driver, checking the meeting's classes against
// the database and carrying the meeting's classes and entries into the database. Both sides are
// linked by names only, compared trimmed and without regard to case.

#include <QString>

// True while the database window is open: an update then marks the database changed instead of
// saving it.
extern bool DatabaseWindowOpen;

// The first driver whose name matches Name; -1 when none or when no database is loaded.
int DbFindDriver(const QString& Name);

// Reports the race rows whose class the database does not hold or does not allow, when the
// settings enforce the database's classes; always true.
bool DbCheckEntriesClasses();

// Copies race row Row's settings into its database class (named ClassName, else the row's own
// class); 1 when the class was updated, 0 when the row is not the first group of its class.
int DBUpdateClass(int Row, const QString& ClassName = QString());
// Carries the entry in slot Slot of race row Row into the database; the driver's number, or -1
// for an empty slot.
int UpdateDriverInDatabase(int Row, int Slot);
// Letters: "A" no question, "C" the classes, "D" the drivers (classes always first).
void DBUpdate(const QString& Letters);
// The update command: the classes and drivers of the entries, then saved (or marked changed
// while the database window is open).
void DatabaseUpdate();
// The update after a meeting and at the exit, when the entries changed: asks first when Ask,
// sorts by DatabaseAutoSort and saves.
void UpdateAndSortDatabase(bool Ask);
