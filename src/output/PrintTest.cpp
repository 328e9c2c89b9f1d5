#include "output/PrintTest.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"

bool PrinterTestDone = false;

void PrintTest()
{
    PrinterTestDone = true;
    if (!RecordBoundaryCall(QStringLiteral("PrintTest")))
        LogEnter(QStringLiteral("PrintTest"));
}
