#include "progression/MeetingHelpers.h"

#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/RaceClassTable.h"
#include "setup/RunningOrder.h"

int GetRaceTime(uint16_t RaceNumber, uint16_t Round)
{
    const int Overall = Round != 0 ? RaceNumberInRoundToOverall(RaceNumber, Round) : RaceNumber;
    if (OverallRaces == nullptr || RaceData == nullptr)
        return 0;
    const int OwnTime = OverallRaces->RaceTime.GetValue(Overall);
    if (OwnTime != 0)
        return OwnTime;
    const int Row = OverallRaces->RacePointer.GetValue(Overall);
    if (OverallRaces->RoundNo.GetValue(Overall) <= NumberOfHeatRounds)
        return RaceData->DefaultHeatTime.GetValue(Row);
    return RaceData->DefaultFinalTime.GetValue(Row);
}
