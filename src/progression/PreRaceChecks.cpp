#include "progression/PreRaceChecks.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"

namespace {

// Each check so far only says that it ran.
void RunCheck(const QString& Name)
{
    if (!RecordBoundaryCall(Name))
        LogEnter(Name);
}

} // namespace

void ChkUnpaidDrs() { RunCheck(QStringLiteral("ChkUnpaidDrs")); }

void ChkDisk() { RunCheck(QStringLiteral("ChkDisk")); }

void ChkEmpty() { RunCheck(QStringLiteral("ChkEmpty")); }

void ChkNA() { RunCheck(QStringLiteral("ChkNA")); }
