#pragma once
// The live outputs the main window's clock feeds between races: the serial scoreboard, the race
// monitor feed and the further monitors. Least forms until those outputs are in place.

#include <QString>
#include <cstdint>

// Refreshes the scoreboard (at most every 500 ms).
void UpdateRIDE(int MaximumCars);
// Queues the race monitor's heartbeat record.
void RaceMonitorSendHeartbeat(int LapsToGo, int SecondsToGo, int TimeOfDaySeconds, const QString& Flag, int RaceTimeMs);
// Shows the next race's grid on the simple-race further monitor.
void MultipleMonitorsShowNextRaceGrid();
