#pragma once
// The live outputs the main window's clock feeds between races: the serial scoreboard, the race
// monitor feed and the further monitors.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// Refreshes the scoreboard (at most every 500 ms).
// LEAST FORM: filled by the live outputs (src/race)
void UpdateRIDE(int MaximumCars);
// Queues the race monitor's heartbeat record.
// LEAST FORM: filled by the live outputs (src/race)
void RaceMonitorSendHeartbeat(int LapsToGo, int SecondsToGo, int TimeOfDaySeconds, const QString& Flag, int RaceTimeMs);
// Queues a competitor record of the race starting now on the race monitor feed.
// LEAST FORM: filled by the live outputs (src/race)
void RaceMonitorQueueCompetitor(const QString& Flag, int Car, int32_t Transponder, int RaceRow, const QString& Name);
// Starts the local-network page of the race or practice starting now (its own thread).
// LEAST FORM: filled by the live outputs (src/race)
void StartLocalNetworkRacePage(bool Practice);
// Sets up the race screens on further monitors for the race starting now.
// LEAST FORM: filled by the further monitors (src/race)
void SetupMultipleMonitorRaceScreens();
// Shows the next race's grid on the simple-race further monitor.
// LEAST FORM: filled by the live outputs (src/race)
void MultipleMonitorsShowNextRaceGrid();
// Queues the race monitor's record of the car at Position.
// LEAST FORM: filled by the live outputs (src/race)
void RaceMonitorSendRaceInfo(int Position, const QString& Flag, int Laps, int32_t RaceTimeMs);
// Queues the race monitor's best-lap record of the car at Position.
// LEAST FORM: filled by the live outputs (src/race)
void RaceMonitorSendBestLap(int Position, const QString& Flag, int32_t BestLapNo, int32_t BestLap);
// Queues the race monitor's record of one passing.
// LEAST FORM: filled by the live outputs (src/race)
void RaceMonitorSendPassing(const QString& Flag, int32_t LapTime, int32_t RaceTimeMs);
// Shows the positions' rows (row p the car at position p + 1) on the simple further-monitor
// race screen.
// LEAST FORM: filled by the further monitors (src/race)
void ShowSimpleMonitorRaceRows(const QList<QStringList>& Rows);
// Copies every row of the race grid to the normal further-monitor race screen.
// LEAST FORM: filled by the further monitors (src/race)
void CopyRaceGridToNormalMonitor();
