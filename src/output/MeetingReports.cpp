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
