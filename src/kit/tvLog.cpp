#include "kit/tvLog.h"

// Writers are accepted from the start; until the log is opened they write nothing.
void LogEnter(const QString&) {}
void LogExit(const QString&) {}
void LogText(const QString&, const QString&) {}
void LogTextNumber(const QString&, const QString&, int32_t) {}
void LogNumber(const QString&, uint64_t) {}
