#include "output/PrintTest.h"

#include "kit/tvLog.h"

bool PrinterTestDone = false;

void PrintTest()
{
    LogEnter(QStringLiteral("PrintTest"));
    PrinterTestDone = true;
}
