#include "race/CurrentStandings.h"

#include "kit/tvBoundaryRecorder.h"

// The standings window does not exist yet, so there is nothing to rebuild.
void UpdateCurrentResults(bool HeadingsOnly) { RecordBoundaryCall(QStringLiteral("UpdateCurrentResults"), HeadingsOnly); }
