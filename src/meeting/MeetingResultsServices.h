#pragma once
// The results routines' services filled from the layers above them.

#include "output/ColumnWidths.h"
#include "results/ResultsServices.h"

TResultsServices MeetingLayerResultsServices();
// The same for the column widths of the printouts.
TColumnWidthServices MeetingLayerColumnWidthServices();
