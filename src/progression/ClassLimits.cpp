#include "progression/ClassLimits.h"

#include "kit/tvBoundaryRecorder.h"

// Sorting drivers into heats does not yet apply a class's own maximum, so there is nothing the
// user must be told of.
void CheckDriversOverClassMaximum() { RecordBoundaryCall(QStringLiteral("CheckDriversOverClassMaximum")); }
