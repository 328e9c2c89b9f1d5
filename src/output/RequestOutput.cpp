#include "output/RequestOutput.h"

#include "kit/tvBoundaryRecorder.h"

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
