/*
 * Starts both seams on the program's own window and dialogs.
 */
#include "race/RaceView.h"

#include "race/RaceSession.h"

TRaceView* RaceView() { return RaceSession().View(); }

TSeam<TRaceScreenOpener> RaceScreenOpener{TRaceScreenOpener(&OpenRunRaceScreen)};

// RaceDialogs() already runs during static initialization.
TSeam<TRaceQuestions*> RaceQuestions{RaceDialogs()};
