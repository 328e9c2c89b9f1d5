#include "decoder/TransponderTest.h"

#include "kit/tvLog.h"

uint8_t TransponderTestState = 0;
bool TransponderTestDone = false;

void TestTransponders(QChar Kind)
{
    LogText(QStringLiteral("TestTransponders"), QString(Kind));
    TransponderTestDone = true;
}

void CallUncheckedDrivers() { LogEnter(QStringLiteral("CallUncheckedDrivers")); }
