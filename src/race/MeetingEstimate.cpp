#include "race/MeetingEstimate.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/GlobalData.h"

int32_t CalculateEstimatedCompletion(bool SetupMode, int& RacesLeft, bool SecondKind)
{
    RecordBoundaryCall(QStringLiteral("CalculateEstimatedCompletion"), SetupMode, SecondKind);
    RacesLeft = 0;
    if (OverallRaces == nullptr)
        return -1;
    const int Races = OverallRaces->RacePointer.GetLength();
    const int First = OverallRaceNumber + (RaceRunningState != RUNNING_NOTHING ? 1 : 0);
    for (int n = qMax(First, 1); n <= Races; ++n) {
        if (OverallRaces->RacePointer.GetValue(n) != 0)
            ++RacesLeft;
    }
    return -1;
}
