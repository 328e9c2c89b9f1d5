#include "race/LiveOutputs.h"

#include "kit/tvBoundaryRecorder.h"

void UpdateRIDE(int MaximumCars) { RecordBoundaryCall(QStringLiteral("UpdateRIDE"), MaximumCars); }

void RaceMonitorSendHeartbeat(int LapsToGo, int SecondsToGo, int TimeOfDaySeconds, const QString& Flag, int RaceTimeMs)
{
    RecordBoundaryCall(QStringLiteral("RaceMonitorSendHeartbeat"), LapsToGo, SecondsToGo, TimeOfDaySeconds, Flag, RaceTimeMs);
}

void MultipleMonitorsShowNextRaceGrid() { RecordBoundaryCall(QStringLiteral("MultipleMonitorsShowNextRaceGrid")); }
