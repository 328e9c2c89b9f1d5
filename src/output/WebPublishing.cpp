#include "output/WebPublishing.h"

#include "kit/tvBoundaryRecorder.h"

void QueueHTMLviaEmail(const QString& ClassName, const QString& DriverName, const QString& PageFile, QChar Kind)
{
    RecordBoundaryCall(QStringLiteral("QueueHTMLviaEmail"), ClassName, DriverName, PageFile, Kind);
}

void WriteHTMLIndexFile(const TPreferences& /*Settings*/)
{
    RecordBoundaryCall(QStringLiteral("WriteHTMLIndexFile"));
}
