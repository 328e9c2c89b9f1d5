#include "decoder/MissedTransponders.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"

void AutoAllocateInvalid()
{
    if (!RecordBoundaryCall(QStringLiteral("AutoAllocateInvalid")))
        LogEnter(QStringLiteral("AutoAllocateInvalid"));
}
