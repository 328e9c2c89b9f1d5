#include "race/LiveOutputs.h"

#include "kit/tvBoundaryRecorder.h"


void MultipleMonitorsShowNextRaceGrid() { RecordBoundaryCall(QStringLiteral("MultipleMonitorsShowNextRaceGrid")); }

void SetupMultipleMonitorRaceScreens() { RecordBoundaryCall(QStringLiteral("SetupMultipleMonitorRaceScreens")); }

void ShowSimpleMonitorRaceRows(const QList<QStringList>& Rows)
{
    RecordBoundaryCall(QStringLiteral("ShowSimpleMonitorRaceRows"), int(Rows.size()));
}

void CopyRaceGridToNormalMonitor() { RecordBoundaryCall(QStringLiteral("CopyRaceGridToNormalMonitor")); }

void DisplayMultipleMonitorsResults(uint16_t FileNumber, bool Latest)
{
    RecordBoundaryCall(QStringLiteral("DisplayMultipleMonitorsResults"), FileNumber, Latest);
}
