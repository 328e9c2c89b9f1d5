#include "progression/PreRaceChecks.h"

#include "kit/tvLog.h"

void ChkUnpaidDrs() { LogEnter(QStringLiteral("ChkUnpaidDrs")); }

void ChkDisk() { LogEnter(QStringLiteral("ChkDisk")); }

void ChkEmpty() { LogEnter(QStringLiteral("ChkEmpty")); }

void ChkNA() { LogEnter(QStringLiteral("ChkNA")); }
