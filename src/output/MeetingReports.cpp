/*
 * Hands the request for the printer set-up to the boundary recorder by name.
 */
#include "output/MeetingReports.h"

#include "kit/tvBoundaryRecorder.h"

void PrinterSetupDialog() { RecordBoundaryCall(QStringLiteral("PrinterSetupDialog")); }
