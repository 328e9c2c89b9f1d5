#include "results/AdjustResultsSearch.h"

#include "kit/tvBoundaryRecorder.h"

void ShowDriverSearchControls() { RecordBoundaryCall(QStringLiteral("ShowDriverSearchControls")); }
