#pragma once
// The live outputs the main window's clock feeds between races: the serial scoreboard, the race
// monitor feed and the further monitors.

#include "race/LapRegistration.h"
#include "race/MultipleMonitors.h"
#include "race/RaceMonitorFeed.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// The one place a registered passing goes once the lap rules have decided it: the race screen
// (its rows, split laps, practice grids and calls, race/LapRegistration.h), the practice file,
// the passings history and the race monitor feed. The further screens follow the race grid as
// it is redrawn; the scoreboard, the local-network page and the master's slaves take the race
// as it stands on the tick.
void AnnounceLap(const TLapOutcome& Lap);

// The further race screens are copies of the race window: its unit (race/RunRaceForm.cpp) makes,
// fills and closes them.
// Sets up the race screens on further monitors for the race starting now: the normal one (also
// in practice) and the simple one (never in practice), as their settings ask.
void SetupMultipleMonitorRaceScreens();
// Closes the further race screens with the operator's screen.
void CloseMultipleMonitorRaceScreens();
// What the tick has just shown on the operator's screen, copied to the further race screens.
void CopyRaceTickToMultipleMonitors();
// Shows the next race's grid on the simple-race further monitor instead of the results.
void MultipleMonitorsShowNextRaceGrid();
// Shows the positions' rows (row p the car at position p + 1) on the simple further-monitor
// race screen.
void ShowSimpleMonitorRaceRows(const QList<QStringList>& Rows);
// Shows on the further-monitor main screens the race of result file FileNumber: in the results
// grid when Latest, else in the previous-results grid. Nothing for 0; a file that does not load
// leaves the grid as it was.
void DisplayMultipleMonitorsResults(uint16_t FileNumber, bool Latest);
// The results display of the race just run (result file FileNumber) has closed: the shown race
// becomes the previous one and, unless the settings delay it to the next race's start, both are
// shown. Nothing without the results on the further main screens.
void MultipleMonitorsResultsClosed(uint16_t FileNumber);
// A stored race was corrected: the further main screens showing result file FileNumber (as the
// latest or the previous results) show it again.
void RefreshMultipleMonitorsResults(uint16_t FileNumber);
// At a race's start: the results held back (MultipleMonitorsDelayResults) are shown now.
void ShowDelayedMultipleMonitorsResults();
// The further-monitor main screens are windows of their own: their unit
// (race/MultipleMonitorMainForm.cpp) shows what these hand it.
// The simple or the normal main screen is open.
bool FurtherMainScreenOpen(bool Simple);
// The results of a race on the simple or the normal main screen: in its results grid (Latest)
// or its previous-results grid.
void ShowResultsOnFurtherMainScreen(bool Simple, const TMonitorResults& Results, bool Latest);
// The simple screen: the race results instead of the next race grid (after a race).
void MultipleMonitorsShowRaceResults();
// The simple main screen turned to its next race's grid; false when it is not open or shows the
// results instead.
bool ShowNextRaceGridPanelOnSimpleMainScreen();
// Copies every row of the race grid to the normal further-monitor race screen.
void CopyRaceGridToNormalMonitor();
