#pragma once
// What the results routines need of the layers above them: the race result file reader, the
// class's driver list, the lap rules of a race, the frequency texts of the setup and the meeting's
// progress. The meeting layer fills these at start-up (InstallMeetingRoutines); unset, a routine
// gives its neutral answer (no file read, no drivers, lap 0 first, no suspect lap ...).

#include "kit/tvSeam.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TResizeLongintX2;
class TResizeMatchDriverInfo;
class TResizeRunRace;
class TResizeTempDriver;

struct TResultsServices {
    std::function<bool(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName, bool HeaderOnly)> LoadRaceResult;
    // The drivers of a class or a row; those promoted into a row only when asked for.
    std::function<void(uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, bool IncludePromoted, TResizeTempDriver& List,
                       TResizeMatchDriverInfo& Match)>
        GetDrivers;
    // Finishing positions of a race, worked out again with no options.
    std::function<void(TResizeRunRace& Race)> GetPos;
    std::function<uint16_t(TResizeRunRace* Race)> GetFirstLap;
    std::function<bool(int32_t Reference, int32_t Lap)> IsSuspectLap;
    std::function<bool(int Car, int Column, const TResizeLongintX2& Times)> IsEndOfRaceTimes;
    std::function<uint16_t(uint16_t Round)> CheckIfRegraded;
    std::function<double(const QString& Text)> FrequencyToNumber;
    std::function<QString(int Band, int Band2, int Position, int Count)> GetDriverTurnDialFrequency;
    std::function<QString(const QString& ClassName, QChar Group, QChar Method, int Round)> ConvertGroup;
    std::function<int(int Tag)> CheckMeetingOver;
    // The track-record and fastest-of-day look-ups, the class rows and the stored race files.
    std::function<uint16_t(TResizeRunRace* Race, int Row, uint16_t Duration, uint16_t Slot, bool FirstFree, bool Store)>
        GetRecordClass;
    std::function<uint16_t(TResizeRunRace* Race, int Row, uint16_t Duration, bool FirstFree)> GetFtdCls;
    std::function<int(const QString& ClassName, QChar Group)> GetClass;
    // Writes a corrected race back to its own result file (source 'R'); a write that fails is told
    // and tried again (or made into another folder) until the file is written, or the operator
    // gives the correction up (false).
    std::function<bool(TResizeRunRace& Race, QString& FileName)> SaveCorrectedRace;
    // Rebuilds lists of the meeting from its race result files (TResultListParts bits).
    std::function<void(uint8_t Parts)> RebuildResultLists;
    // The orders, duration, legs and record marks the meeting summary needs of the progression.
    std::function<void(const TResizeMatchDriverInfo& Match, TResizeTempDriver& List)> SortByFastestLap;
    std::function<void(const TResizeMatchDriverInfo& Match, TResizeTempDriver& List)> SortFT;
    std::function<void(QChar Mode, QChar Kind, int Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List)> SortQul;
    std::function<bool(int Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List)> GetDNQ;
    std::function<QString(int Row, uint16_t Duration, uint16_t Slot, int32_t Laps, int32_t Time)> GetBetter;
    std::function<int(uint16_t Row, uint16_t Round)> GetRaceTime;
    std::function<bool(int Row)> ChkWithLegs;
    // The name of round Round in the meeting's words (style letter as GetRoundDescription takes).
    std::function<QString(int Round, QChar Style)> GetRoundDescription;
    // Opens the race results window (DisplayResultsProc).
    std::function<void(const QString& FileName, int SortMode, const QString& DriverName)> DisplayResults;
};

// What RebuildResultLists rebuilds, one bit each.
using TResultListParts = uint8_t;
inline constexpr TResultListParts RebuildTrackRecords = 1;
inline constexpr TResultListParts RebuildFastestOfDay = 2;
inline constexpr TResultListParts RebuildPersonalBests = 4;
inline constexpr TResultListParts RebuildPersonalBestsOfDay = 8;

extern TSeam<TResultsServices> ResultsServices;
inline void SetResultsServices(TResultsServices Services) { ResultsServices.Set(std::move(Services)); }

// The calls the results routines make, each its neutral answer while unset.
namespace ResultsCall {
bool LoadRaceResult(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName, bool HeaderOnly);
void GetDrivers(uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, bool IncludePromoted, TResizeTempDriver& List,
                TResizeMatchDriverInfo& Match);
void GetPos(TResizeRunRace& Race);
uint16_t GetFirstLap(TResizeRunRace* Race);
bool IsSuspectLap(int32_t Reference, int32_t Lap);
// Unset, a list ends only at a negative time: the stop a loop over a time list cannot miss.
bool IsEndOfRaceTimes(int Car, int Column, const TResizeLongintX2& Times);
uint16_t CheckIfRegraded(uint16_t Round);
double FrequencyToNumber(const QString& Text);
QString GetDriverTurnDialFrequency(int Band, int Band2, int Position, int Count);
QString ConvertGroup(const QString& ClassName, QChar Group, QChar Method, int Round);
int CheckMeetingOver(int Tag);
// Unset: no entry (0), no class row (0).
uint16_t GetRecordClass(TResizeRunRace* Race, int Row, uint16_t Duration, uint16_t Slot, bool FirstFree, bool Store);
uint16_t GetFtdCls(TResizeRunRace* Race, int Row, uint16_t Duration, bool FirstFree);
int GetClass(const QString& ClassName, QChar Group);
// Saves a corrected race to its own result file (FileName in, the written name out); false only
// when it could not be written and the operator gave the correction up. Unset: nothing is
// written, true.
bool SaveCorrectedRace(TResizeRunRace& Race, QString& FileName);
void RebuildResultLists(TResultListParts Parts);
// Unset: the orders leave the list as it is, no DNQ drivers (true), no mark, duration 0, no legs.
void SortByFastestLap(const TResizeMatchDriverInfo& Match, TResizeTempDriver& List);
void SortFT(const TResizeMatchDriverInfo& Match, TResizeTempDriver& List);
void SortQul(QChar Mode, QChar Kind, int Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List);
bool GetDNQ(int Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List);
QString GetBetter(int Row, uint16_t Duration, uint16_t Slot, int32_t Laps, int32_t Time);
int GetRaceTime(uint16_t Row, uint16_t Round);
bool ChkWithLegs(int Row);
// Unset: the round's number.
QString GetRoundDescription(int Round, QChar Style);
// Unset, no window opens.
void DisplayResults(const QString& FileName, int SortMode, const QString& DriverName);
}  // namespace ResultsCall
