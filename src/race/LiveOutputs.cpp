#include "race/LiveOutputs.h"

#include "kit/tvBoundaryRecorder.h"

void UpdateRIDE(int MaximumCars) { RecordBoundaryCall(QStringLiteral("UpdateRIDE"), MaximumCars); }

void RaceMonitorSendHeartbeat(int LapsToGo, int SecondsToGo, int TimeOfDaySeconds, const QString& Flag, int RaceTimeMs)
{
    RecordBoundaryCall(QStringLiteral("RaceMonitorSendHeartbeat"), LapsToGo, SecondsToGo, TimeOfDaySeconds, Flag, RaceTimeMs);
}

void MultipleMonitorsShowNextRaceGrid() { RecordBoundaryCall(QStringLiteral("MultipleMonitorsShowNextRaceGrid")); }

void RaceMonitorQueueCompetitor(const QString& Flag, int Car, int32_t Transponder, int RaceRow, const QString& Name)
{
    RecordBoundaryCall(QStringLiteral("RaceMonitorQueueCompetitor"), Flag, Car, Transponder, RaceRow, Name);
}

void StartLocalNetworkRacePage(bool Practice) { RecordBoundaryCall(QStringLiteral("StartLocalNetworkRacePage"), Practice); }

void SetupMultipleMonitorRaceScreens() { RecordBoundaryCall(QStringLiteral("SetupMultipleMonitorRaceScreens")); }

void RaceMonitorSendRaceInfo(int Position, const QString& Flag, int Laps, int32_t RaceTimeMs)
{
    RecordBoundaryCall(QStringLiteral("RaceMonitorSendRaceInfo"), Position, Flag, Laps, RaceTimeMs);
}

void RaceMonitorSendBestLap(int Position, const QString& Flag, int32_t BestLapNo, int32_t BestLap)
{
    RecordBoundaryCall(QStringLiteral("RaceMonitorSendBestLap"), Position, Flag, BestLapNo, BestLap);
}

void RaceMonitorSendPassing(const QString& Flag, int32_t LapTime, int32_t RaceTimeMs)
{
    RecordBoundaryCall(QStringLiteral("RaceMonitorSendPassing"), Flag, LapTime, RaceTimeMs);
}

void ShowSimpleMonitorRaceRows(const QList<QStringList>& Rows)
{
    RecordBoundaryCall(QStringLiteral("ShowSimpleMonitorRaceRows"), int(Rows.size()));
}

void CopyRaceGridToNormalMonitor() { RecordBoundaryCall(QStringLiteral("CopyRaceGridToNormalMonitor")); }
