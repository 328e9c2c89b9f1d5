#include "race/LiveOutputs.h"

void UpdateRIDE(int) {}

void RaceMonitorSendHeartbeat(int, int, int, const QString&, int) {}

void MultipleMonitorsShowNextRaceGrid() {}
