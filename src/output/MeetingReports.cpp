#include "output/MeetingReports.h"

#include "kit/tvBoundaryRecorder.h"

void StartUserDefinedReports() { RecordBoundaryCall(QStringLiteral("StartUserDefinedReports")); }
void PrintRaceResults(int Row) { RecordBoundaryCall(QStringLiteral("PrintRaceResults"), Row); }
void UploadWebFilesToServer(const QString& FileName) { RecordBoundaryCall(QStringLiteral("UploadWebFilesToServer"), FileName); }
void PrinterSetupDialog() { RecordBoundaryCall(QStringLiteral("PrinterSetupDialog")); }
