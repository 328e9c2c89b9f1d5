#pragma once
// Corrections the operator makes to a race in the results window, worked out without widgets:
// laps added, deducted or typed in, a car disqualified, single lap times edited, split or
// merged, a missing finish added, a driver put into a free slot, and the passings of an
// unrecognised transponder given to a car. Each works on the race in place; the window marks
// itself changed and redraws.

#include <QString>
#include <QStringList>
#include <cstdint>

class TResizeRunRace;

// The texts the corrections refuse with.
inline const QString AlreadyDisqualifiedText = QStringLiteral("Driver is already disqualified!");
inline const QString AlreadyFinishedText =
    QStringLiteral("This command created a missing \"final\" lap for a driver - this driver has already finished.");
inline const QString NoBlankDriverText = QStringLiteral("No blank driver name to add a driver");
inline const QString AllocateChoicesText =
    QStringLiteral("A driver and a missing transponder need to be both selected - nothing allocated");

// A car counts as disqualified when it has no laps and both adjustments are set.
bool IsDisqualified(const TResizeRunRace& Race, int Car);

void AddLap(TResizeRunRace& Race, int Car);
// One lap less, only while the car has more laps than the race's first timed crossing; false
// when nothing changed.
bool DeductLap(TResizeRunRace& Race, int Car, int First);
// Empty when done, else the refusal.
QString Disqualify(TResizeRunRace& Race, int Car);
// The car's result typed in: the adjustments become the difference to what was recorded.
void EnterResult(TResizeRunRace& Race, int Car, int32_t Laps, double Seconds);

// The lap index of a lap grid cell: Columns the grid's columns (pairs of lap and time), Row 1 the
// first row below the heading.
int LapIndexOfCell(int Column, int Row, int Columns, int First);
// The laps the decoder recorded (those the corrections did not add).
int RecordedLaps(const TResizeRunRace& Race, int Car);
// The index of the end mark of the car's time list.
int EndOfTimes(const TResizeRunRace& Race, int Car, int First);
// Lap N's time in ms (the first timed crossing's time itself).
int32_t LapTimeAt(const TResizeRunRace& Race, int Car, int N, int First);

enum class TLapEdit { Change, Split, Delete };
// Lap N set to Seconds (Change), also split in two halves (Split), or merged with the next lap
// (Delete); then the best lap and the final time are taken from the list again.
void EditLap(TResizeRunRace& Race, int Car, int N, int First, double Seconds, TLapEdit Edit);

// Adds a last lap of the car's average; empty when done, else the refusal (the car had the whole
// race already).
QString AddFinishLap(TResizeRunRace& Race, int Car);

// The first car slot without a name, 0 when none.
int FirstBlankCar(const TResizeRunRace& Race, int Cars);
// The car slot of the first Cars that holds the driver Name (compared trimmed, without regard to
// case), 0 when none does; a blank Name is no driver and finds none.
int CarOfDriver(const TResizeRunRace& Race, int Cars, const QString& Name);
// The refusal of a driver added to a race he is already in.
QString AlreadyInRaceText(const QString& Name);

// A blank slot taken up by a driver gets what every car of the race has before its first lap
// (the slot's flag, no start of its own, an empty lap list), so that the race is saved again in
// the layout of its first save.
void StartBlankCar(TResizeRunRace& Race, int Car, int First);

// The lines of the drivers' list of the allocation dialog, one a car slot 1..Cars.
QStringList AllocationDriverLines(const TResizeRunRace& Race, int Cars, int First);
// Gives every passing of transponder Number, in recorded order, to the car as its crossings.
void AllocateTransponder(TResizeRunRace& Race, int Car, int32_t Number, int First);

// The next car after Current (wrapping after the last of Cars) with a lap problem left;
// Current when there is none.
int NextProblemCar(const TResizeRunRace& Race, int Current, int Cars);
