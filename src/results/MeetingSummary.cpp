#include "results/MeetingSummary.h"

#include "kit/tvBoundaryRecorder.h"

// No results are read yet, so the drivers keep the order they were entered in.
void WriteSummary(QChar Kind) { RecordBoundaryCall(QStringLiteral("WriteSummary"), Kind); }
