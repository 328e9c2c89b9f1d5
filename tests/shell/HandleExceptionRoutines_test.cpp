/*
 * Checks how a fault is reported: in the log, in the late crash file when no log is open, and in
 * the crash window. The fixture moves LogFolder into the temporary area and ties
 * CrashReportHandler to ExceptionHandler, so the reports end up in files the tests can read back.
 * TScriptedDialogs answers the crash window and has to exist before the fault is reported. Going
 * on after a fault ends the current log and opens a new one, so the tests that do so find two log
 * files.
 */
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "platform/CrashCapture.h"
#include "shell/BootProcess.h"
#include "shell/HandleExceptionRoutines.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

class HandleExceptionTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        FOldFolder = LogFolder;
        LogFolder = Path(QStringLiteral("logs"));
        QDir().mkpath(LogFolder);
    }
    void TearDown() override
    {
        // The log is closed while LogFolder still points into the temporary area; only then do the
        // globals go back, so the next test starts without this one's log or mode.
        LoggingClose(QStringLiteral("test over"));
        CorvaneModeOnly = false;
        LogFolder = FOldFolder;
        TTempAreaTest::TearDown();
    }
    QString Log(const QString& Name) const { return QString::fromUtf8(ReadFileBytes(Name)); }
    QStringList LogFiles() const { return QDir(LogFolder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name); }

    // The report lines as they stand in the log, without the time.
    static QStringList ReportLines(const QString& Text)
    {
        // A line starts with 14 characters of time, followed by a 23-character column:
        // LogBugReport (12), nine blanks, a colon and a blank. Cutting 14 + 23 leaves the report
        // text alone, and an empty report line stays in the list as an empty string.
        QStringList Lines;
        for (const QString& Line : Text.split(QStringLiteral("\r\n")))
            if (Line.mid(14).startsWith(QStringLiteral("LogBugReport         : ")))
                Lines.append(Line.mid(14 + 23));
        return Lines;
    }

private:
    QString FOldFolder;
    // A const member is built before SetUp and destroyed after TearDown, so the handler is in
    // place for the whole of each test, closing the log included.
    const TScopedSeam<TExceptionHandler> FHandler{CrashReportHandler, ExceptionHandler};
};

TEST_F(HandleExceptionTest, ReportLinesEndWithOneEmptyLineWithinTheLimit)
{
    struct TCase {
        QString Report;
        QStringList Lines;
    };
    const TCase Cases[] = {
        {QStringLiteral("a\r\nb"), {"a", "b", ""}},
        {QStringLiteral("a\r\nb\r\n"), {"a", "b", ""}},
        {QStringLiteral("a\r\n\r\n"), {"a", "", ""}},
        {QString(), {""}},
    };
    const QString File = Path(QStringLiteral("logs/report.log"));
    for (const TCase& Case : Cases) {
        QFile::remove(File);
        LoggingInitialise(File);
        LogBugReport(Case.Report);
        EXPECT_EQ(ReportLines(Log(File)), Case.Lines) << Case.Report.toStdString();
        LoggingClose(QStringLiteral("next"));
        // The name is asked for after the close, so the file goes under whatever name the log has
        // by then.
        QFile::remove(GetLogFileName());
    }

    QStringList Long;
    for (int i = 1; i <= 300; ++i)
        Long.append(QStringLiteral("line %1").arg(i));
    LoggingInitialise(File);
    LogBugReport(Long.join(QStringLiteral("\r\n")));
    const QStringList Written = ReportLines(Log(File));
    ASSERT_EQ(Written.size(), LogBugReportLineLimit);
    // The lines count from 1, so a last line of 201 means the first 201 were kept and the other 99
    // dropped. The closing empty line is given up as well once the limit is reached.
    EXPECT_EQ(Written.last(), QStringLiteral("line 201"));
}

TEST_F(HandleExceptionTest, WithoutALogTheReportGoesToTheLateCrashFile)
{
    // The older report must be gone afterwards: the late crash file is replaced, not appended to,
    // and the new text ends with an empty line.
    WriteFileBytes(LateCrashFile(), "an older report\r\n");
    LogBugReport(QStringLiteral("exception message : late\r\nsecond"));
    EXPECT_EQ(ReadFileBytes(LateCrashFile()), QByteArray("exception message : late\r\nsecond\r\n\r\n"));

    LogFolder.clear();
    LogBugReport(QStringLiteral("nowhere"));  // neither log nor folder: nothing, and no failure
}

TEST_F(HandleExceptionTest, ExceptionInAnEventHandlerEndsItsLogAndTheProgramGoesOn)
{
    LoggingInitialise(QString());
    ASSERT_EQ(LogFiles().size(), 1);
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("a fault in a handler"));

    // The test's own application object is a plain one; what its notify would do is done here,
    // around the delivery of one event.
    QObject Receiver;
    bool After = false;
    QTimer::singleShot(0, &Receiver, [] { throw std::runtime_error("a fault in a handler"); });
    QTimer::singleShot(0, &Receiver, [&After] { After = true; });
    // The first timer throws out of processEvents, and the second may still be waiting then, so
    // the loop delivers events again until it has run. Ten rounds bound the wait if it never does.
    for (int i = 0; i < 10 && !After; ++i) {
        try {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        } catch (...) {
            ReportCurrentException(QStringLiteral("main"));
        }
    }
    EXPECT_TRUE(After);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join('\n').toStdString();
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests().at(0).Caption, CrashWindowCaption);
    EXPECT_EQ(Dialogs.Requests().at(0).Items, CrashWindowButtons.split(','));

    const QStringList Files = LogFiles();
    ASSERT_EQ(Files.size(), 2);
    QString Closed;
    QString Open;
    // Both branches are QString variables, so the conditional picks which one is assigned: the log
    // still marked Not Closed goes to Open, the ended one to Closed.
    for (const QString& File : Files)
        (File.contains(QStringLiteral("Not Closed")) ? Open : Closed) = Log(JoinPath(LogFolder, File));
    EXPECT_TRUE(Closed.contains(QStringLiteral("ExceptionHandler     : === ERROR")));
    EXPECT_TRUE(Closed.contains(QStringLiteral("LogBugReport         : exception message : a fault in a handler")));
    EXPECT_TRUE(Closed.contains(QStringLiteral("LogBugReport         : exception class : std::runtime_error")));
    // The stack of the throw, with this test among its frames.
    EXPECT_TRUE(Closed.contains(QStringLiteral("stack trace of the throw :\r\n")));
    EXPECT_TRUE(Closed.contains(QStringLiteral("#1 "))) << Closed.toStdString();
    EXPECT_TRUE(Closed.contains(QStringLiteral("=== System closing down, called by HandleException")));
    EXPECT_TRUE(Open.contains(QStringLiteral("ExceptionHandler     : Continuing...")));
    EXPECT_TRUE(LoggingActive);
}

TEST_F(HandleExceptionTest, WorkerThreadReportsAtOnceAndTheWindowComesOnTheMainThread)
{
    LoggingInitialise(QString());
    TScriptedDialogs Dialogs;
    // Both buttons left would end this process: the window is closed without one.
    Dialogs.Answer(TDialogAnswer::Abort());
    CorvaneModeOnly = true;
    std::thread Worker([] { GuardThread(QStringLiteral("worker"), [] { throw std::logic_error("worker fault"); }); });
    // After the join the worker can write nothing more, so what the log holds now was written
    // before the main thread handled any event. The window appears only in processEvents below.
    Worker.join();
    // Written by the worker itself; the rest waits for the main thread.
    EXPECT_TRUE(Log(GetLogFileName()).contains(QStringLiteral("exception message : worker fault")));
    EXPECT_EQ(Dialogs.Requests().size(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    // The database-only mode offers no going on.
    EXPECT_EQ(Dialogs.Requests().at(0).Items, CrashWindowButtonsNoContinue.split(','));
    EXPECT_TRUE(Log(GetLogFileName()).contains(QStringLiteral("Continuing...")));
    EXPECT_EQ(LogFiles().size(), 2);
}

TEST_F(HandleExceptionTest, ARestartMarkIsTakenOnce)
{
    qputenv(CrashRestartVariable, "1");
    // Asking also removes the variable, so the second call finds no mark and a later start is not
    // taken for a restart after a crash.
    EXPECT_TRUE(TakeCrashRestartIndication());
    EXPECT_FALSE(qEnvironmentVariableIsSet(CrashRestartVariable));
    EXPECT_FALSE(TakeCrashRestartIndication());
}

} // namespace
