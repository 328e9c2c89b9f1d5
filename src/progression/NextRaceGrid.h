#pragma once
// The next race and its grid on the main screen.

#include <QChar>

class TResizeRunRace;

// Prepares the main screen's next-race grid: one row per car allowed in a race and a heading row.
void SetupGridHeadings();
// Fills a next-race panel; with Target 'M' the main window's details of the next race
// ("No races have been setup" while no meeting is loaded).
void DisplayNextRace(QChar Target, TResizeRunRace* Race);
// Empties the next-race window's details.
// LEAST FORM: filled by the grids (src/progression)
void ClearNextRaceDetails();
// Shows the next race's grid in the main window's grid. Until the grid methods are filled in it
// shows the drivers in the order of their slots.
// LEAST FORM: filled by the grids (src/progression)
void DisplayNextRaceGrid();
// Speaks the next race's grid: place 0 the whole grid, else that place only.
// LEAST FORM: filled by the grids (src/progression)
void CallGrids(int GridPlace, bool FinalsRestriction);
// Set while a grid is being calculated; setting it makes the calculation stop.
extern bool CancelGridCalculation;
