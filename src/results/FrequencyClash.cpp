#include "results/FrequencyClash.h"

#include "kit/tvLog.h"

int32_t CheckIfClash(int Start, TResizeInteger*)
{
    LogTextNumber(QStringLiteral("CheckIfClash"), QStringLiteral("start"), Start);
    return 0;
}
