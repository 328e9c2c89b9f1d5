#include "results/StoredResults.h"

#include "kit/tvBoundaryRecorder.h"

TSeam<TStoredResultsSource> StoredResultsSource;

namespace {

bool HandIn(const char* Routine, int Row, int Mode, TResizeTempDriver& List, TResizeMatchDriverInfo& Match)
{
    const TStoredResultsSource Source = StoredResultsSource.Get();
    return Source ? Source(Routine, Row, Mode, List, Match) : false;
}

} // namespace

bool GetResults(int Row, int Mode, int RoundLimit, int Options, TResizeTempDriver& List, TResizeMatchDriverInfo& Match)
{
    RecordBoundaryCall(QStringLiteral("GetResults"), Row, Mode, RoundLimit, Options);
    return HandIn("GetResults", Row, Mode, List, Match);
}

bool GetCombinedResult(int FirstRound, QChar Kind, int Row, int Options, int Prepared, TResizeTempDriver& List,
                       TResizeMatchDriverInfo& Match, bool FinalSwitch)
{
    RecordBoundaryCall(QStringLiteral("GetCombinedResult"), FirstRound, Kind, Row, Options, Prepared, FinalSwitch);
    return HandIn("GetCombinedResult", Row, Kind.unicode(), List, Match);
}

void SortRndLegs(TResizeTempDriver& /*List*/, QChar Kind)
{
    RecordBoundaryCall(QStringLiteral("SortRndLegs"), Kind);
}
