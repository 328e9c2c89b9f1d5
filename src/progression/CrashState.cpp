#include "progression/CrashState.h"

#include "kit/tvLog.h"

// The restart after a crash does not read a crash state yet, so there is nothing to record.
void WriteCrashState() { LogText(QStringLiteral("WriteCrashState"), QStringLiteral("nothing recorded")); }
