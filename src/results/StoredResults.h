#pragma once
// Reading the meeting's stored races into a class's working list: the standings of a class by
// selection, the combination of its rounds, and each driver's own rounds ordered best first.
// Until the standings are built, the lists come from whoever set StoredResultsSource (tests hand
// in their lists there); unset, nothing is gathered.

#include "kit/tvSeam.h"

#include <QChar>
#include <functional>

class TResizeMatchDriverInfo;
class TResizeTempDriver;

// Fills List and Match for a gathering (Routine "GetResults" or "GetCombinedResult", Mode the
// selection mode or the kind as a number) and says whether it succeeded.
using TStoredResultsSource =
    std::function<bool(const char* Routine, int Row, int Mode, TResizeTempDriver& List, TResizeMatchDriverInfo& Match)>;
extern TSeam<TStoredResultsSource> StoredResultsSource;

// The stored results of Row's class chosen by selection Mode (3 the finals of the race's group,
// 5 the Christmas-tree finals of one level, 7 qualifying, 9 the rounds not excluded, 17 the
// Super Pole); false when nothing could be gathered.
// LEAST FORM: filled by the results (src/results)
bool GetResults(int Row, int Mode, int RoundLimit, int Options, TResizeTempDriver& List, TResizeMatchDriverInfo& Match);

// Each driver's results combined over the class's heats ('H'), legs ('L') or rounds ('R').
// LEAST FORM: filled by the results (src/results)
bool GetCombinedResult(int FirstRound, QChar Kind, int Row, int Options, int Prepared, TResizeTempDriver& List,
                       TResizeMatchDriverInfo& Match, bool FinalSwitch);

// Orders each driver's own round results best first over the rounds Kind names.
// LEAST FORM: filled by the results (src/results)
void SortRndLegs(TResizeTempDriver& List, QChar Kind);
