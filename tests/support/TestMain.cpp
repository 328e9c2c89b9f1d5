// The tests run with a Qt application object, offscreen unless a display is asked for, and
// print jobs that record what they are given, and a log folder of their own.
#include "kit/tvLog.h"
#include "support/RecordingPrintJob.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Reports print into a record; the print system's own tests put it back.
    PrintJobOpener.Set(RecordingPrintJobOpener());
    // A log opened under its default name (as the log tools reopen it) goes to a folder of this
    // run, never the program's own folder, which for a test is the build's.
    const QTemporaryDir LogArea;
    LogFolder = LogArea.path();
    const int Result = RUN_ALL_TESTS();
    LoggingClose(QStringLiteral("tests over"));
    return Result;
}
