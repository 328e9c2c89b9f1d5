#include "decoder/TransponderEmulation.h"

#include "kit/tvBoundaryRecorder.h"

// No emulation window exists yet, so none is ever open.
void UpdateTransponderEmulation(uint16_t RaceNumber)
{
    RecordBoundaryCall(QStringLiteral("UpdateTransponderEmulation"), RaceNumber);
}

void ResetTransponderEmulationClock() { RecordBoundaryCall(QStringLiteral("ResetTransponderEmulationClock")); }
