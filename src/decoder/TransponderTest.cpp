#include "decoder/TransponderTest.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"

uint8_t TransponderTestState = 0;
bool TransponderTestDone = false;

void TestTransponders(QChar Kind)
{
    TransponderTestDone = true;
    if (!RecordBoundaryCall(QStringLiteral("TestTransponders"), Kind))
        LogText(QStringLiteral("TestTransponders"), QString(Kind));
}

void CallUncheckedDrivers()
{
    if (!RecordBoundaryCall(QStringLiteral("CallUncheckedDrivers")))
        LogEnter(QStringLiteral("CallUncheckedDrivers"));
}
