#include "results/IndividualResults.h"

#include "kit/tvBoundaryRecorder.h"

void UpdateIndividualDriverResults(const TResizeRunRace& /*Race*/)
{
    RecordBoundaryCall(QStringLiteral("UpdateIndividualDriverResults"));
}

QString WriteIndividualDriverHTMLFile(const QString& ClassName, const QString& DriverName)
{
    RecordBoundaryCall(QStringLiteral("WriteIndividualDriverHTMLFile"), ClassName, DriverName);
    return QString();
}

void WriteIndividualDriverHTMLPage(int Entry) { RecordBoundaryCall(QStringLiteral("WriteIndividualDriverHTMLPage"), Entry); }
