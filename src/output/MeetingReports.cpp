#include "output/MeetingReports.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/GlobalData.h"

void PrintQual(int Row) { RecordBoundaryCall(QStringLiteral("PrintQual"), Row); }

void PrintSchedule()
{
    RecordBoundaryCall(QStringLiteral("PrintSchedule"));
    MeetingSchedulePrinted = true;
}

void PrintCombinedResult(QChar Kind, int Row, bool Final)
{
    RecordBoundaryCall(QStringLiteral("PrintCombinedResult"), Kind, Row, Final);
}

void PrintChristmasTreeOverall(int Row) { RecordBoundaryCall(QStringLiteral("PrintChristmasTreeOverall"), Row); }

void PrintFreqChanges(int Row, TPrintSystem& /*Job*/) { RecordBoundaryCall(QStringLiteral("PrintFreqChanges"), Row); }

void PrintGrids() { RecordBoundaryCall(QStringLiteral("PrintGrids")); }
void PrintQualLists() { RecordBoundaryCall(QStringLiteral("PrintQualLists")); }
void PrintLegAggnLists() { RecordBoundaryCall(QStringLiteral("PrintLegAggnLists")); }
void PrintRoundAggnLists() { RecordBoundaryCall(QStringLiteral("PrintRoundAggnLists")); }
void PrintBumpUpsOverall(int Row) { RecordBoundaryCall(QStringLiteral("PrintBumpUpsOverall"), Row); }
void PrintFTD() { RecordBoundaryCall(QStringLiteral("PrintFTD")); }
void PrintFTRecords() { RecordBoundaryCall(QStringLiteral("PrintFTRecords")); }
void PrintDriverPScore(int Number) { RecordBoundaryCall(QStringLiteral("PrintDriverPScore"), Number); }
void UploadWebFilesToServer(const QString& FileName) { RecordBoundaryCall(QStringLiteral("UploadWebFilesToServer"), FileName); }
void PrinterSetupDialog() { RecordBoundaryCall(QStringLiteral("PrinterSetupDialog")); }
