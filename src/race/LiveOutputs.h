#pragma once
// The live outputs the main window's clock feeds between races: the serial scoreboard, the race
// monitor feed and the further monitors.

#include "race/RaceMonitorFeed.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// Sets up the race screens on further monitors for the race starting now.
// LEAST FORM: filled by the further monitors (src/race)
void SetupMultipleMonitorRaceScreens();
// Shows the next race's grid on the simple-race further monitor.
// LEAST FORM: filled by the live outputs (src/race)
void MultipleMonitorsShowNextRaceGrid();
// Shows the positions' rows (row p the car at position p + 1) on the simple further-monitor
// race screen.
// LEAST FORM: filled by the further monitors (src/race)
void ShowSimpleMonitorRaceRows(const QList<QStringList>& Rows);
// Shows on the further-monitor results screen the race of result file FileNumber; Latest marks
// the newest race run.
// LEAST FORM: filled by the further monitors (src/race)
void DisplayMultipleMonitorsResults(uint16_t FileNumber, bool Latest);
// Copies every row of the race grid to the normal further-monitor race screen.
// LEAST FORM: filled by the further monitors (src/race)
void CopyRaceGridToNormalMonitor();
