#pragma once
// The comment on a car's result: black flag, new track record, fastest time of the day and
// the like.

#include <QString>

class TResizeRunRace;

// Mode 1 gives the text shown on the race grid, mode 0 the text spoken.
// LEAST FORM: filled by the results (src/results)
QString GetDriverCommentString(TResizeRunRace* Race, int Car, int Mode);
