#pragma once
// The results routines' services filled from the layers above them.

#include "results/ResultsServices.h"

TResultsServices MeetingLayerResultsServices();
