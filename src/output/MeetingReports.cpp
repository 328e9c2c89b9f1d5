#include "output/MeetingReports.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/GlobalData.h"

void PrintSchedule()
{
    RecordBoundaryCall(QStringLiteral("PrintSchedule"));
    MeetingSchedulePrinted = true;
}

void PrintChristmasTreeOverall(int Row) { RecordBoundaryCall(QStringLiteral("PrintChristmasTreeOverall"), Row); }

void PrintFreqChanges(int Row, TPrintSystem& /*Job*/) { RecordBoundaryCall(QStringLiteral("PrintFreqChanges"), Row); }

void StartUserDefinedReports() { RecordBoundaryCall(QStringLiteral("StartUserDefinedReports")); }
void PrintRaceResults(int Row) { RecordBoundaryCall(QStringLiteral("PrintRaceResults"), Row); }
void PrintBumpUpsOverall(int Row) { RecordBoundaryCall(QStringLiteral("PrintBumpUpsOverall"), Row); }
void PrintFTD() { RecordBoundaryCall(QStringLiteral("PrintFTD")); }
void PrintFTRecords() { RecordBoundaryCall(QStringLiteral("PrintFTRecords")); }
void PrintDriverPScore(int Number) { RecordBoundaryCall(QStringLiteral("PrintDriverPScore"), Number); }
void UploadWebFilesToServer(const QString& FileName) { RecordBoundaryCall(QStringLiteral("UploadWebFilesToServer"), FileName); }
void PrinterSetupDialog() { RecordBoundaryCall(QStringLiteral("PrinterSetupDialog")); }
