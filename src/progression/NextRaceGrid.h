#pragma once
// The next race and its grid on the main screen.

#include "model/MainScreenView.h"
#include "progression/GridMethods.h"
#include "progression/NextRaceDisplay.h"

#include <QChar>

class TResizeRunRace;

// The next-race grid's heading row and size: a row for each car allowed in a race.
TGridHeadings NextRaceGridHeadings();
// The transponder column of a car under keyboard input: the key that registers its laps.
inline const QString KeyboardGridKeyText = QStringLiteral("Key %1");
// The name cell of a grid place that no driver takes.
inline const QString EmptyGridPlaceText = QStringLiteral("(empty)");
// The places of Rows (from 0) left free between drivers, whose name cell (column 2) says
// EmptyGridPlaceText; the places after the last driver stay blank.
QList<int> FreeGridPlaces(const TGridRows& Rows);
// Works out the next race's grid by its grid method, records each driver's place and returns
// what the main window's grid shows.
TNextRaceGridDisplay NextRaceGridDisplay();
// The rows of the grid NextRaceGrid holds for race row Row in Round (Cars places): place, car
// flag, name, frequency, transponder. Records the places (Prevgrd1, Prevgrd2, PreCalc in heats);
// with KeepRecorded a slot whose Prevgrd1 is already its place keeps its previous places as they
// are (the grid recorded them before a restart).
TGridRows DisplayFinalGrid(int Row, int Round, int Cars, bool KeepRecorded = false);

// The grid place of slot Slot of the next race (0: none).
int NextRaceGridPlace(int Slot);

// Prepares the main screen's next-race grid (NextRaceGridHeadings).
void SetupGridHeadings();
// Shows the next race's grid in the main window's grid (NextRaceGridDisplay).
void DisplayNextRaceGrid();
// Speaks the next race's grid: place 0 the whole grid, else that place only. After a race
// (AfterRace) a final's grid is called only with GridCallForFinals.
void CallGrids(int GridPlace, bool AfterRace);
