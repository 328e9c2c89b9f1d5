#include "results/LapAverages.h"

#include "kit/tvBoundaryRecorder.h"

void GetAverageAndSuspectLaps(TResizeRunRace*) { RecordBoundaryCall(QStringLiteral("GetAverageAndSuspectLaps")); }
