/*
 * Passes calls from the results routines up to the layers that filled the shared ResultsServices
 * seam. Each call has Service fetch the one std::function it needs and runs it if it is set. While
 * it is empty, a call with a return value gives a fixed answer its callers can go on with, and one
 * without leaves its arguments as they were. The fallbacks favour carrying on: a save counts as
 * done and a round keeps its number as its name.
 */
#include "results/ResultsServices.h"

#include "kit/tvAutoArrays.h"
#include "model/RunRaceTables.h"

TSeam<TResultsServices> ResultsServices;

namespace {

// One service, copied out under the seam's lock and called outside it.
template <typename T>
T Service(T TResultsServices::*Field)
{
    // Copying the std::function releases the lock before the call, so a service may use
    // ResultsServices itself, or run for long, without blocking other callers.
    return ResultsServices.Use([Field](const TResultsServices& Services) { return Services.*Field; });
}

} // namespace

namespace ResultsCall {

bool LoadRaceResult(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName, bool HeaderOnly)
{
    const auto Call = Service(&TResultsServices::LoadRaceResult);
    if (!Call) {
        // Callers may test only the pointer, as GatherFiles does after reading a header, so a race
        // object is handed out here too, replacing the one passed in.
        Race = std::make_unique<TResizeRunRace>();
        return false;
    }
    return Call(Race, FileName, HeaderOnly);
}

void GetDrivers(uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, bool IncludePromoted, TResizeTempDriver& List,
                TResizeMatchDriverInfo& Match)
{
    // Unset, List and Match are not emptied, so a caller must clear them beforehand if drivers
    // from earlier would mislead it.
    if (const auto Call = Service(&TResultsServices::GetDrivers))
        Call(Row, Mode, ExcludeSuperPole, IncludePromoted, List, Match);
}

void GetPos(TResizeRunRace& Race)
{
    if (const auto Call = Service(&TResultsServices::GetPos))
        Call(Race);
}

uint16_t GetFirstLap(TResizeRunRace* Race)
{
    const auto Call = Service(&TResultsServices::GetFirstLap);
    return Call ? Call(Race) : 0;
}

bool IsSuspectLap(int32_t Reference, int32_t Lap)
{
    const auto Call = Service(&TResultsServices::IsSuspectLap);
    return Call ? Call(Reference, Lap) : false;
}

bool IsEndOfRaceTimes(int Car, int Column, const TResizeLongintX2& Times)
{
    const auto Call = Service(&TResultsServices::IsEndOfRaceTimes);
    if (Call)
        return Call(Car, Column, Times);
    // A negative time ends the list at any column, a zero only beyond column 10: a 0 in column 10
    // is passed over, one in column 11 ends the list.
    return Times.GetValue(Car, Column) < 0 || (Column > 10 && Times.GetValue(Car, Column) == 0);
}

uint16_t CheckIfRegraded(uint16_t Round)
{
    const auto Call = Service(&TResultsServices::CheckIfRegraded);
    // 0 stands for no re-graded round; SortRound turns it into the round after the heats, which
    // selects the exclusions of the finals.
    return Call ? Call(Round) : 0;
}

double FrequencyToNumber(const QString& Text)
{
    const auto Call = Service(&TResultsServices::FrequencyToNumber);
    // Without the service the text must be a plain number with a decimal point: " 27.5 " gives
    // 27.5, while "27,5" or an empty text gives 0.
    return Call ? Call(Text) : Text.trimmed().toDouble();
}

QString GetDriverTurnDialFrequency(int Band, int Band2, int Position, int Count)
{
    const auto Call = Service(&TResultsServices::GetDriverTurnDialFrequency);
    return Call ? Call(Band, Band2, Position, Count)
                                               : QString();
}

QString ConvertGroup(const QString& ClassName, QChar Group, QChar Method, int Round)
{
    const auto Call = Service(&TResultsServices::ConvertGroup);
    return Call ? Call(ClassName, Group, Method, Round) : QString(Group);
}

int CheckMeetingOver(int Tag)
{
    const auto Call = Service(&TResultsServices::CheckMeetingOver);
    return Call ? Call(Tag) : 0;
}

uint16_t GetRecordClass(TResizeRunRace* Race, int Row, uint16_t Duration, uint16_t Slot, bool FirstFree, bool Store)
{
    const auto Call = Service(&TResultsServices::GetRecordClass);
    return Call ? Call(Race, Row, Duration, Slot, FirstFree, Store) : 0;
}

uint16_t GetFtdCls(TResizeRunRace* Race, int Row, uint16_t Duration, bool FirstFree)
{
    const auto Call = Service(&TResultsServices::GetFtdCls);
    return Call ? Call(Race, Row, Duration, FirstFree) : 0;
}

int GetClass(const QString& ClassName, QChar Group)
{
    const auto Call = Service(&TResultsServices::GetClass);
    return Call ? Call(ClassName, Group) : 0;
}

bool SaveCorrectedRace(TResizeRunRace& Race, QString& FileName)
{
    const auto Call = Service(&TResultsServices::SaveCorrectedRace);
    // The fallback is true because false tells the caller that the operator dropped the
    // correction.
    return Call ? Call(Race, FileName) : true;
}

void RebuildResultLists(TResultListParts Parts)
{
    // Parts is a sum of bits: track records and personal bests together are 1 + 4 = 5.
    if (const auto Call = Service(&TResultsServices::RebuildResultLists))
        Call(Parts);
}

void SortByFastestLap(const TResizeMatchDriverInfo& Match, TResizeTempDriver& List)
{
    if (const auto Call = Service(&TResultsServices::SortByFastestLap))
        Call(Match, List);
}

void SortFT(const TResizeMatchDriverInfo& Match, TResizeTempDriver& List)
{
    if (const auto Call = Service(&TResultsServices::SortFT))
        Call(Match, List);
}

void SortQul(QChar Mode, QChar Kind, int Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List)
{
    if (const auto Call = Service(&TResultsServices::SortQul))
        Call(Mode, Kind, Row, Match, List);
}

bool GetDNQ(int Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List)
{
    const auto Call = Service(&TResultsServices::GetDNQ);
    return Call ? Call(Row, Match, List) : true;
}

QString GetBetter(int Row, uint16_t Duration, uint16_t Slot, int32_t Laps, int32_t Time)
{
    const auto Call = Service(&TResultsServices::GetBetter);
    return Call ? Call(Row, Duration, Slot, Laps, Time) : QString();
}

int GetRaceTime(uint16_t Row, uint16_t Round)
{
    const auto Call = Service(&TResultsServices::GetRaceTime);
    return Call ? Call(Row, Round) : 0;
}

bool ChkWithLegs(int Row)
{
    const auto Call = Service(&TResultsServices::ChkWithLegs);
    return Call ? Call(Row) : false;
}

QString GetRoundDescription(int Round, QChar Style)
{
    const auto Call = Service(&TResultsServices::GetRoundDescription);
    return Call ? Call(Round, Style) : QString::number(Round);
}

void DisplayResults(const QString& FileName, int SortMode, const QString& DriverName)
{
    if (const auto Call = Service(&TResultsServices::DisplayResults))
        Call(FileName, SortMode, DriverName);
}

}  // namespace ResultsCall
