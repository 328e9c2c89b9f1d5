#pragma once
// The program's one handler of exceptions that no routine caught: it copies the crash report
// into the trace log, closes that log (so the report ends a finished file of its own), makes
// every window usable again, lets the crash reporter show its report window and goes on with a
// new log. When no log is open the report goes into the late crash file of the log folder, which
// the next boot copies into its log and tells the user about.

#include "platform/CrashCapture.h"

#include <QString>

// Installs the crash reporter and registers ExceptionHandler with it; once, at the program's
// start.
void InstallExceptionHandling();

// The registered handler. Called on the thread of the exception: the report is logged at once;
// closing and reopening the log and the windows' part run on the main thread.
void ExceptionHandler(TCrashReport& Report, bool& Handled);

// Writes the report's lines (CR LF separated) as "LogBugReport" records, followed by one empty
// line, at most LogBugReportLineLimit lines in all; into the late crash file when no log is open.
void LogBugReport(const QString& Report);
inline constexpr int LogBugReportLineLimit = 201;

// The late crash file of the log folder.
QString LateCrashFile();

// The history of restarts after a crash, in the boot folder.
QString CrashRestartHistoryFile();
inline const QString CrashRestartHistoryName = QStringLiteral("CrashRestarts");
// Tells the user, and the log, when the previous session crashed and was not started again
// because it had crashed too often.
void ReportRefusedCrashRestart();
inline const QString RefusedCrashRestartText =
    QStringLiteral("The previous session of Tarvex crashed again and again, so it was not restarted automatically "
                   "after its last crash.\r\n\r\nPlease send the log files using the Tools-Send Log File command.");
