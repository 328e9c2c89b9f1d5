#pragma once
// Checks and bulk changes of the whole driver database: the verify report and its three repairs
// of duplicates, and the commands that set one identifier or count for many drivers at once.
// They change memory only and mark the database changed; the database window saves on OK.

#include <QString>
#include <QStringList>

// The verify report: duplicate class names, duplicate driver names and sub-records that enter
// one driver twice in one class, each pair on a line, ending "Database verified.".
QStringList VerifyDatabaseLines();

// The repairs without their questions.
// Sub-records of a later class of the same name point at the first; the emptied classes go and
// the classes after them move down.
void RepairDuplicateClasses();
// Sub-records of a later driver of the same name point at the first; the later drivers go.
void RepairDuplicateDrivers();
// Of the sub-records of one driver in one class only the first stays.
void RepairDuplicateSubRecords();
// Repair Number (1 classes, 2 drivers, 3 sub-records) after a Yes to its question; then the
// window is refreshed and the database marked changed. True when it ran.
bool VerifyDatabaseRepair(int Number);

// Each bulk edit: false (with the error shown) when the input is refused, nothing changed.
// ID1 becomes 0 for every driver whose ID2 equals Input exactly as typed.
bool ZeroID1ForID2(const QString& Input);
// Every driver's ID2 becomes the first character of Input, upper-cased and validated.
bool SetEveryID2(const QString& Input);
// Deletes every driver whose ID Which (1, 2 or 3) equals Input.
bool DeleteDriversByID(int Which, const QString& Input);
// After the question and the loaded-database check, every NumMeetings becomes 0.
bool ZeroMeetingsCounts();
// After the question, every driver's "do not check meetings competed" mark is cleared.
bool ClearNoCheckMarks();
