#pragma once
// The results and output routines' services filled from the layers above them.

#include "output/OutputServices.h"
#include "results/ResultsServices.h"

TResultsServices MeetingLayerResultsServices();
TOutputServices MeetingLayerOutputServices();
