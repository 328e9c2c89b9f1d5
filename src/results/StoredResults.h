#pragma once
// Reading the meeting's stored races into a class's working list: the one reader of stored results
// for standings and reports. Each race result file of the meeting folder whose class matches is
// read as a header first, and whole only when the selection mode takes it.

#include "kit/tvSeam.h"

#include <QChar>
#include <cstdint>
#include <functional>

class TResizeMatchDriverInfo;
class TResizeTempDriver;

// The selection mode of GetResults: the low byte the rule; mode 11 carries a race duration in
// minutes in the high byte.
using TResultsSelectionMode = uint16_t;
inline constexpr TResultsSelectionMode RESULTS_BY_DURATION = 11;

// Hands a caller's test its own lists instead of the files (Routine "GetResults" or
// "GetCombinedResult", Mode the selection mode or the source letter as a number); while set,
// neither routine reads a file.
using TStoredResultsSource =
    std::function<bool(const char* Routine, int Row, int Mode, TResizeTempDriver& List, TResizeMatchDriverInfo& Match)>;
extern TSeam<TStoredResultsSource> StoredResultsSource;

// Gathers the stored races of Race's class chosen by Mode into List (Parameter: the number of
// higher groups for mode 5, the last round for mode 16). SuperPole takes Super Pole races in every
// mode; Quiet shows no message when no result file is found. False when no file was found, the
// folder could not be searched, or Race is 0; a mode without a rule takes nothing and gives true.
bool GetResults(uint16_t Race, TResultsSelectionMode Mode, uint16_t Parameter, TResizeMatchDriverInfo& Match,
                TResizeTempDriver& List, bool SuperPole, bool Quiet);

// Heats true: the most heat rounds any race row of Race's class has in the running order; false:
// the final legs scheduled for row Race itself.
uint16_t GetNumberOfRounds(uint16_t Race, bool Heats);

// How many rounds the sort for Round leaves out (Race is not used).
uint16_t GetNumberOfExcludedRounds(uint16_t Race, uint16_t Round);
