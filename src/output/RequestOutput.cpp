#include "output/RequestOutput.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"

int RequestOutputAddCheckBoxes(TCustomDialogForm*)
{
    RecordBoundaryCall(QStringLiteral("RequestOutputAddCheckBoxes"));
    return 0;
}

QString RequestOutputGetResult(TCustomDialogForm*, const QString& Current)
{
    // Until the boxes exist the destinations stay as they were.
    RecordBoundaryCall(QStringLiteral("RequestOutputGetResult"), Current);
    return Current;
}

QString RequestOutputDestination()
{
    RecordBoundaryCall(QStringLiteral("RequestOutputDestination"));
    return LivePreferences != nullptr ? LivePreferences->PrinterDestinationAll : QString();
}

void CheckPrintDestination() { RecordBoundaryCall(QStringLiteral("CheckPrintDestination")); }
