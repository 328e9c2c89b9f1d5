#include "output/MeetingReports.h"

#include "kit/tvBoundaryRecorder.h"

void PrintQual(int Row) { RecordBoundaryCall(QStringLiteral("PrintQual"), Row); }

void PrintCombinedResult(QChar Kind, int Row, bool Final)
{
    RecordBoundaryCall(QStringLiteral("PrintCombinedResult"), Kind, Row, Final);
}

void PrintFreqChanges(int Row, TPrintSystem& /*Job*/) { RecordBoundaryCall(QStringLiteral("PrintFreqChanges"), Row); }

void StartUserDefinedReports() { RecordBoundaryCall(QStringLiteral("StartUserDefinedReports")); }
void PrintGrids() { RecordBoundaryCall(QStringLiteral("PrintGrids")); }
void PrintRaceResults(int Row) { RecordBoundaryCall(QStringLiteral("PrintRaceResults"), Row); }
void PrintQualLists() { RecordBoundaryCall(QStringLiteral("PrintQualLists")); }
void PrintLegAggnLists() { RecordBoundaryCall(QStringLiteral("PrintLegAggnLists")); }
void PrintRoundAggnLists() { RecordBoundaryCall(QStringLiteral("PrintRoundAggnLists")); }
void PrintFTD() { RecordBoundaryCall(QStringLiteral("PrintFTD")); }
void PrintFTRecords() { RecordBoundaryCall(QStringLiteral("PrintFTRecords")); }
void PrintDriverPScore(int Number) { RecordBoundaryCall(QStringLiteral("PrintDriverPScore"), Number); }
void PrinterSetupDialog() { RecordBoundaryCall(QStringLiteral("PrinterSetupDialog")); }
