#include "output/MeetingReports.h"

#include "kit/tvBoundaryRecorder.h"

void PrintQual(int Row) { RecordBoundaryCall(QStringLiteral("PrintQual"), Row); }

void PrintCombinedResult(QChar Kind, int Row, bool Final)
{
    RecordBoundaryCall(QStringLiteral("PrintCombinedResult"), Kind, Row, Final);
}


void StartUserDefinedReports() { RecordBoundaryCall(QStringLiteral("StartUserDefinedReports")); }
void PrintGrids() { RecordBoundaryCall(QStringLiteral("PrintGrids")); }
void PrintRaceResults(int Row) { RecordBoundaryCall(QStringLiteral("PrintRaceResults"), Row); }
void PrintQualLists() { RecordBoundaryCall(QStringLiteral("PrintQualLists")); }
void PrintLegAggnLists() { RecordBoundaryCall(QStringLiteral("PrintLegAggnLists")); }
void PrintRoundAggnLists() { RecordBoundaryCall(QStringLiteral("PrintRoundAggnLists")); }
void UploadWebFilesToServer(const QString& FileName) { RecordBoundaryCall(QStringLiteral("UploadWebFilesToServer"), FileName); }
void PrinterSetupDialog() { RecordBoundaryCall(QStringLiteral("PrinterSetupDialog")); }
