#pragma once
// Our own crash reporter. It catches what no routine of the program catches: an exception that
// leaves an event handler of the main thread, one that leaves the body of a worker thread, one
// that ends in std::terminate, and the fatal signals (SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL).
// For an exception it builds a report (with the stack where the exception was thrown), gives it
// to the program's registered handler and, unless that handler took care of it, shows its report
// window, from which the user continues, restarts or closes the program. A fatal signal cannot
// run any of that: its report is written with raw writes to the open log file (or to the late
// crash file when no log is open), the program is started again when the boot had finished, and
// the signal ends the process.
//
// A process started again after a crash finds the variable CrashRestartVariable in its
// environment.

#include "kit/tvSeam.h"

#include <QApplication>
#include <QString>
#include <functional>

struct TCrashReport {
    // Lines separated by CR LF; one of them begins "exception message : ".
    QString Text;
    QString ExceptionClass;
    QString Message;
    bool OnMainThread = true;
    // The exception ends the process (std::terminate): the handler only records it.
    bool Fatal = false;
    // Whether the report window offers to go on with the program.
    bool ContinueBtnVisible = true;
};

// Called on the thread where the exception happened. Handled false lets the crash reporter show
// its report window afterwards (on the main thread).
using TExceptionHandler = std::function<void(TCrashReport& Report, bool& Handled)>;
extern TSeam<TExceptionHandler> CrashReportHandler;
inline void RegisterExceptionHandler(TExceptionHandler Handler) { CrashReportHandler.Set(std::move(Handler)); }

// Installs the terminate handler and the fatal-signal handlers. Once per process, at its start.
void InstallCrashCapture();

// The application object of the program: an exception that leaves an event handler reaches the
// crash reporter and the event loop goes on.
class TCrashCatchingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* Receiver, QEvent* Event) override;
};

// Runs the body of a worker thread; an exception leaving it is reported and ends only that body.
void GuardThread(const QString& ThreadName, const std::function<void()>& Body);

// Reports the exception being handled now; call it only inside a catch block.
void ReportCurrentException(const QString& ThreadName);

// The report text of the exception being handled now (inside a catch block), with the stack of
// its throw when it was recorded.
TCrashReport BuildCrashReport(const QString& ThreadName);

// ---- The late crash file ----

// Where a fatal signal's report goes while no log file is open: this file in Folder.
inline const QString BugReportFileName = QStringLiteral("bugreport.txt");
void SetBugReportFolder(const QString& Folder);

// ---- Starting again after a crash ----

inline constexpr const char* CrashRestartVariable = "TARVEX_CRASH_RESTARTED";
// True when this process was started again after a crash; the mark is taken out of the
// environment, so that programs this one starts do not inherit it.
bool TakeCrashRestartIndication();
// From the end of the boot on, a fatal signal starts the program again, so that a crash that
// repeats does not start the program over and over, not when this very process was such a
// restart and crashed within CrashRestartGuardSeconds of its start, nor when CrashRestartLimit
// restarts after a crash lie within the last CrashRestartWindowMinutes. A restart not made is
// written into the log and marked in HistoryFile, for the next start to tell the user. Brings
// HistoryFile up to date (RecordCrashRestart) and builds the command then.
void AllowCrashRestart(bool ThisIsARestart, const QString& HistoryFile);
inline constexpr int CrashRestartGuardSeconds = 60;
inline constexpr int CrashRestartLimit = 3;
inline constexpr int CrashRestartWindowMinutes = 60;

// The history of restarts after a crash, a small text file: one line per start that was such a
// restart, its time in UTC ("2018-06-02T14:05:09.120Z"), and the line CrashRestartRefusedMark
// once a restart was not made. A missing or damaged file reads as an empty history.
inline constexpr const char* CrashRestartRefusedMark = "NotRestarted";
// Drops the restarts older than the window (or later than now) and adds this process's own start
// when it was a restart, by the program's clock. True while fewer than CrashRestartLimit restarts
// remain, so that a crash may start the program again.
bool RecordCrashRestart(const QString& HistoryFile, bool ThisIsARestart);
// True when HistoryFile holds the mark of a restart not made; the mark is taken out.
bool TakeCrashRestartRefusal(const QString& HistoryFile);
// The report window's Restart: starts the program again, marked as restarted after a crash, and
// ends this process at once.
[[noreturn]] void RestartAfterCrash();

// The report window's texts.
inline const QString CrashWindowCaption = QStringLiteral("Tarvex - Program Error");
inline const QString CrashWindowButtons = QStringLiteral("Continue application,Restart application,Close application");
inline const QString CrashWindowButtonsNoContinue = QStringLiteral("Restart application,Close application");
