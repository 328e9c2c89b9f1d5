#include "results/FrequencyClash.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"

bool NextRaceClashFree = true;

int32_t CheckIfClash(int Start, TResizeInteger*)
{
    if (!RecordBoundaryCall(QStringLiteral("CheckIfClash"), Start))
        LogTextNumber(QStringLiteral("CheckIfClash"), QStringLiteral("start"), Start);
    return 0;
}
