#pragma once
// The live outputs the main window's clock feeds between races: the serial scoreboard, the race
// monitor feed and the further monitors.

#include <QString>
#include <cstdint>

// Refreshes the scoreboard (at most every 500 ms).
// LEAST FORM: filled by the live outputs (src/race)
void UpdateRIDE(int MaximumCars);
// Queues the race monitor's heartbeat record.
// LEAST FORM: filled by the live outputs (src/race)
void RaceMonitorSendHeartbeat(int LapsToGo, int SecondsToGo, int TimeOfDaySeconds, const QString& Flag, int RaceTimeMs);
// Shows the next race's grid on the simple-race further monitor.
// LEAST FORM: filled by the live outputs (src/race)
void MultipleMonitorsShowNextRaceGrid();
