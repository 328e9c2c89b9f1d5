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
