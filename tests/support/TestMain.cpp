// The tests run with a Qt application object, offscreen unless a display is asked for, and
// print jobs that record what they are given.
#include "support/RecordingPrintJob.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Reports print into a record; the print system's own tests put it back.
    PrintJobOpener.Set(RecordingPrintJobOpener());
    return RUN_ALL_TESTS();
}
