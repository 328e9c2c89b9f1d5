#include "meeting/MeetingResultsServices.h"

#include "model/RunRaceTables.h"
#include "progression/ClassGroups.h"
#include "progression/FinishingPositions.h"
#include "progression/MeetingProgress.h"
#include "progression/MeetingStateRoutines.h"
#include "progression/RaceResultFile.h"
#include "progression/RaceTexts.h"
#include "setup/Frequencies.h"
#include "setup/TurnDialFrequency.h"

TResultsServices MeetingLayerResultsServices()
{
    TResultsServices Services;
    Services.LoadRaceResult = [](std::unique_ptr<TResizeRunRace>& Race, const QString& FileName, bool HeaderOnly) {
        return LoadRaceResult(Race, FileName, HeaderOnly, false);
    };
    Services.GetDrivers = [](uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, TResizeTempDriver& List,
                             TResizeMatchDriverInfo& Match) {
        GetDrivers(Row, Mode, ExcludeSuperPole, false, false, List, Match);
    };
    Services.GetPos = [](TResizeRunRace& Race) { GetPos(0, false, false, &Race); };
    Services.GetFirstLap = [](TResizeRunRace* Race) { return GetFirstLap(Race); };
    Services.IsSuspectLap = IsSuspectLap;
    Services.IsEndOfRaceTimes = IsEndOfRaceTimes;
    Services.CheckIfRegraded = CheckIfRegraded;
    Services.FrequencyToNumber = FrequencyToNumber;
    Services.GetDriverTurnDialFrequency = GetDriverTurnDialFrequency;
    Services.ConvertGroup = [](const QString& ClassName, QChar Group, QChar Method, int Round) {
        return ConvertGroup(ClassName, Group, Method, Round, false, false);
    };
    Services.CheckMeetingOver = CheckMeetingOver;
    return Services;
}

TOutputServices MeetingLayerOutputServices()
{
    TOutputServices Services;
    Services.LoadRaceResult = [](std::unique_ptr<TResizeRunRace>& Race, const QString& FileName) {
        return LoadRaceResult(Race, FileName, false, false);
    };
    Services.GetPos = [](TResizeRunRace& Race) { GetPos(0, false, false, &Race); };
    return Services;
}
