#pragma once
// What the race results window shows, worked out without widgets: the sorted results, one car's
// laps in pairs of columns, the recorded passings, the transponders the decoder saw that no car
// holds, and the spoken results.

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

class TResizeRunRace;

// Rows of the sorted results grid: row 0 the heading, then two rows a car (2p - 1 and 2p for
// place p); Stored marks a race read from its file, whose lap problems were settled before it was
// stored (no "?" mark); the race just run marks its suspect laps.
QList<QStringList> SortedResultRows(TResizeRunRace& Race, bool Stored);

// The flag of Car: a stored race keeps its cars' own; the race just run holds none yet, and its
// cars carry the settings' flags, as they are stored with its result.
QString ResultsCarFlag(const TResizeRunRace& Race, int Car, bool Stored);

// One car's laps in a grid of Columns columns: pairs of lap number and lap time, a row of
// Columns / 2 laps below the heading row.
struct TLapGridCells {
    QList<QStringList> Rows;             // row 0 the heading ("Lap", "Time" ...)
    QSet<QPair<int, int>> Suspect;       // (column, row) of each suspect lap's time
    QPair<int, int> Best{-1, -1};        // the best lap's time cell
    QString Error;                       // set when a broken time list stopped the list
};
TLapGridCells LapGridCells(TResizeRunRace& Race, int Car, int Columns);

// The recorded passings, one row a passing after the heading; Red the rows that count no lap.
struct TDumpRows {
    QList<QStringList> Rows;
    QList<bool> Red;
};
TDumpRows DumpRows(const TResizeRunRace& Race);

// The transponder numbers passings carried and how often each came, in order of first passing.
struct TMissedTransponders {
    QStringList Numbers;
    QStringList Counts;
};
TMissedTransponders MissedTransponders(const TResizeRunRace& Race);

// The text the "Call Results" command speaks.
QString RaceResultsSpeech(TResizeRunRace& Race);
// The text "Call Comments" speaks: empty when no placed driver has a comment. Stored marks a race
// read from its file, whose cars with a flag count as having a driver.
QString RaceCommentsSpeech(TResizeRunRace& Race, bool Stored);

// Rolling starts: numbers the cars with a driver and a lap by their grid places (GridRelative).
void NumberRollingGrid(TResizeRunRace& Race);

// The car of the first unresolved lap problem (TmpClean not 0), 0 when none.
int FirstProblemCar(const TResizeRunRace& Race);

// The status line's word on the commands drawn off. Off the "Lap Times" page the corrections are
// off: with lap problems of the race just run left, Confirm, Print and Call Results wait for them
// (ProblemsLeft); otherwise it says where laps are corrected.
QString OffCommandsText(bool ProblemsLeft);
// Why the window of the race just run does not close yet: Car (driver Name) still has a lap
// problem to confirm.
QString CloseWaitsText(int Car, const QString& Name);
// On the "Lap Times" page of a car without a lap problem while other cars of the race just run
// still have one: its Confirm is off, and Print and Call Results wait for the others.
inline const QString OtherCarsProblemsText =
    QStringLiteral(" Lap problems on other cars: use Confirm on each; Print and Call Results wait until then");
