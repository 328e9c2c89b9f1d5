#include "results/ResultsServices.h"

#include "kit/tvAutoArrays.h"
#include "model/RunRaceTables.h"

TSeam<TResultsServices> ResultsServices;

namespace ResultsCall {

bool LoadRaceResult(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName, bool HeaderOnly)
{
    const TResultsServices Services = ResultsServices.Get();
    if (!Services.LoadRaceResult) {
        Race = std::make_unique<TResizeRunRace>();
        return false;
    }
    return Services.LoadRaceResult(Race, FileName, HeaderOnly);
}

void GetDrivers(uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, TResizeTempDriver& List, TResizeMatchDriverInfo& Match)
{
    if (const TResultsServices Services = ResultsServices.Get(); Services.GetDrivers)
        Services.GetDrivers(Row, Mode, ExcludeSuperPole, List, Match);
}

void GetPos(TResizeRunRace& Race)
{
    if (const TResultsServices Services = ResultsServices.Get(); Services.GetPos)
        Services.GetPos(Race);
}

uint16_t GetFirstLap(TResizeRunRace* Race)
{
    const TResultsServices Services = ResultsServices.Get();
    return Services.GetFirstLap ? Services.GetFirstLap(Race) : 0;
}

bool IsSuspectLap(int32_t Reference, int32_t Lap)
{
    const TResultsServices Services = ResultsServices.Get();
    return Services.IsSuspectLap ? Services.IsSuspectLap(Reference, Lap) : false;
}

bool IsEndOfRaceTimes(int Car, int Column, const TResizeLongintX2& Times)
{
    const TResultsServices Services = ResultsServices.Get();
    if (Services.IsEndOfRaceTimes)
        return Services.IsEndOfRaceTimes(Car, Column, Times);
    return Times.GetValue(Car, Column) < 0 || (Column > 10 && Times.GetValue(Car, Column) == 0);
}

uint16_t CheckIfRegraded(uint16_t Round)
{
    const TResultsServices Services = ResultsServices.Get();
    return Services.CheckIfRegraded ? Services.CheckIfRegraded(Round) : 0;
}

double FrequencyToNumber(const QString& Text)
{
    const TResultsServices Services = ResultsServices.Get();
    return Services.FrequencyToNumber ? Services.FrequencyToNumber(Text) : Text.trimmed().toDouble();
}

QString GetDriverTurnDialFrequency(int Band, int Band2, int Position, int Count)
{
    const TResultsServices Services = ResultsServices.Get();
    return Services.GetDriverTurnDialFrequency ? Services.GetDriverTurnDialFrequency(Band, Band2, Position, Count)
                                               : QString();
}

QString ConvertGroup(const QString& ClassName, QChar Group, QChar Method, int Round)
{
    const TResultsServices Services = ResultsServices.Get();
    return Services.ConvertGroup ? Services.ConvertGroup(ClassName, Group, Method, Round) : QString(Group);
}

int CheckMeetingOver(int Tag)
{
    const TResultsServices Services = ResultsServices.Get();
    return Services.CheckMeetingOver ? Services.CheckMeetingOver(Tag) : 0;
}

}  // namespace ResultsCall
