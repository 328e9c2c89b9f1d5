/*
 * Deals with an exception that nothing else caught: ExceptionHandler copies the report into the
 * trace log through LogBugReport, then ContinueInNewLog ends that log, enables the windows and
 * opens a new one. After a fatal report the log is closed and nothing is reopened. LogBugReport
 * turns to the late crash file when no log is open, and ReportRefusedCrashRestart tells at a later
 * start that a restart was refused.
 */
#include "shell/HandleExceptionRoutines.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "shell/BootFolder.h"
#include "shell/BootProcess.h"
#include "shell/MainForm.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

namespace {

const QString HandlerName = QStringLiteral("ExceptionHandler");
const QString ReportName = QStringLiteral("LogBugReport");
const QString HandleExceptionRoutinesLineBreak = QStringLiteral("\r\n");

// With no application object there is no other thread to hand work to, so the caller counts as the
// main one.
bool OnMainThread()
{
    const QCoreApplication* App = QCoreApplication::instance();
    return App == nullptr || QThread::currentThread() == App->thread();
}

void EnableAllWindows()
{
    // Enabled apart from the loop below, which passes over hidden windows.
    if (MainForm != nullptr)
        MainForm->setEnabled(true);
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (Window->isVisible())
            Window->setEnabled(true);
}

// Gives the report a finished log of its own and goes on in a new one.
void ContinueInNewLog()
{
    LoggingClose(QStringLiteral("System closing down, called by HandleException"));
    EnableAllWindows();
    LoggingInitialise(QString());
    LogText(HandlerName, QStringLiteral("Continuing..."));
}

} // namespace

QString LateCrashFile() { return JoinPath(LogFolder, BugReportFileName); }

QString CrashRestartHistoryFile() { return JoinPath(BootFolder, CrashRestartHistoryName); }

void ReportRefusedCrashRestart()
{
    if (!TakeCrashRestartRefusal(CrashRestartHistoryFile()))
        return;
    LogText(QStringLiteral("ReportRefusedCrashRestart"), QStringLiteral("The previous session was not restarted after its crash"));
    PopupWarning(RefusedCrashRestartText);
}

void InstallExceptionHandling()
{
    InstallCrashCapture();
    RegisterExceptionHandler(ExceptionHandler);
}

void LogBugReport(const QString& Report)
{
    const bool ToLog = LoggingActive;
    if (!ToLog && LogFolder.isEmpty())
        return;
    // "a CR LF b" gives the records a, b and an empty one; a report that already ends in CR LF
    // gets its empty last line from the split itself.
    QStringList Lines = Report.split(HandleExceptionRoutinesLineBreak);
    if (!Report.isEmpty() && !Report.endsWith(HandleExceptionRoutinesLineBreak))
        Lines.append(QString());
    if (Lines.size() > LogBugReportLineLimit)
        Lines.resize(LogBugReportLineLimit);
    if (ToLog) {
        for (const QString& Line : Lines)
            LogText(ReportName, Line);
        // A report tells of a failure: it is on disk at once, whatever follows.
        LogFlush();
        return;
    }
    // The crash path must not fail: a file that cannot be written is given up silently.
    try {
        TTextFile File;
        File.OpenWrite(LateCrashFile());
        for (const QString& Line : Lines)
            File.WriteLine(Line);
        File.Close();
    } catch (...) {
    }
}

void ExceptionHandler(TCrashReport& Report, bool& Handled)
{
    LogText(HandlerName, QStringLiteral("=== ERROR"));
    LogBugReport(Report.Text);
    if (Report.Fatal) {
        LoggingClose(QStringLiteral("System closing down, called by HandleException"));
        return;
    }
    // Windows may be touched on the main thread only, so another thread queues the work and
    // returns before it is done.
    if (OnMainThread())
        ContinueInNewLog();
    else if (QCoreApplication* App = QCoreApplication::instance())
        QMetaObject::invokeMethod(App, ContinueInNewLog, Qt::QueuedConnection);
    if (CorvaneModeOnly)
        Report.ContinueBtnVisible = false;
    // Not handled here: the crash reporter still has its report window to show.
    Handled = false;
}
