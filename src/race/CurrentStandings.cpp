#include "race/CurrentStandings.h"

// The standings window does not exist yet, so there is nothing to rebuild.
void UpdateCurrentResults(bool) {}
