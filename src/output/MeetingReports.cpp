#include "output/MeetingReports.h"

#include "kit/tvBoundaryRecorder.h"

void StartUserDefinedReports() { RecordBoundaryCall(QStringLiteral("StartUserDefinedReports")); }
void PrintRaceResults(int Row) { RecordBoundaryCall(QStringLiteral("PrintRaceResults"), Row); }
void PrinterSetupDialog() { RecordBoundaryCall(QStringLiteral("PrinterSetupDialog")); }
