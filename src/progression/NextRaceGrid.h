#pragma once
// The next race and its grid on the main screen.

#include "model/MainScreenView.h"

#include <QChar>

class TResizeRunRace;

// The next-race grid's heading row and size: a row for each car allowed in a race.
TGridHeadings NextRaceGridHeadings();
// The main window's details of the next race ("No races have been setup" while no meeting is
// loaded, "Meeting completed" after its last race).
TGridRows NextRaceDetails();
// The next race's grid. Until the grid methods are filled in: the drivers in the order of their
// slots.
// LEAST FORM: filled by the grids (src/progression)
TNextRaceGridDisplay NextRaceGridDisplay();

// The grid place of slot Slot of the next race (0: none). Until the grid methods are filled in:
// each car at its slot.
// LEAST FORM: filled by the grids (src/progression)
int NextRaceGridPlace(int Slot);

// Prepares the main screen's next-race grid (NextRaceGridHeadings).
void SetupGridHeadings();
// Fills a next-race panel; with Target 'M' the main window's details of the next race.
void DisplayNextRace(QChar Target, TResizeRunRace* Race);
// Empties the next-race window's details.
// LEAST FORM: filled by the grids (src/progression)
void ClearNextRaceDetails();
// Shows the next race's grid in the main window's grid (NextRaceGridDisplay).
void DisplayNextRaceGrid();
// Speaks the next race's grid: place 0 the whole grid, else that place only.
// LEAST FORM: filled by the grids (src/progression)
void CallGrids(int GridPlace, bool FinalsRestriction);
// Set while a grid is being calculated; setting it makes the calculation stop.
extern bool CancelGridCalculation;
