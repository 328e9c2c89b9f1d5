#include "progression/NextRaceGrid.h"

// The main screen has no next-race grid yet.
void SetupGridHeadings() {}
