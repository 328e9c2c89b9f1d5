#pragma once
// What the output routines need of the layers above them: the race result file reader, the
// finishing positions and a few texts of the race displays. The meeting layer fills them at
// start-up (InstallMeetingRoutines); unset, no race is read and the texts are empty.

#include "kit/tvSeam.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TPrintSystem;
class TResizeDatabase;
class TResizeMatchDriverInfo;
class TResizeRunRace;
class TResizeTempDriver;
struct TDatabaseFieldsRequest;

struct TOutputServices {
    std::function<bool(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName)> LoadRaceResult;
    // Finishing positions of a race, worked out again with no options.
    std::function<void(TResizeRunRace& Race)> GetPos;
    // A lap time as the race results show it (RunRaceDisplayLapTime, display mode 1) for a race of
    // lap distance LapDistance.
    std::function<QString(int32_t Time, double LapDistance)> LapTimeText;
    std::function<QString(const QString& ClassName, QChar Group, QChar Method, int Round)> ConvertGroup;
    std::function<QString(int Band, int Band2, int Position, int Count)> GetDriverTurnDialFrequency;
    // The driver database's field choice dialog: the first chosen item, -1 when cancelled or none.
    std::function<int(const TDatabaseFieldsRequest& Request)> SelectDatabaseFields;
    // Sorts the drivers of Database by the key letter of the database window.
    std::function<void(QChar Key, TResizeDatabase* Database)> SortDatabase;
    // The driver of that name in the loaded driver database; -1 when none.
    std::function<int(const QString& Name)> DbFindDriver;
    // The command guard of the main window's commands, one requirement letter (Number: a race row
    // for the class requirements).
    std::function<bool(QChar Letter, int Number)> CheckCommandRequirement;
    // A class's drivers and stored results, as the standings gather and order them.
    std::function<void(uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, bool IncludePromoted, TResizeTempDriver& List,
                       TResizeMatchDriverInfo& Match)>
        GetDrivers;
    std::function<bool(uint16_t Row, uint16_t Mode, uint16_t Parameter, TResizeMatchDriverInfo& Match, TResizeTempDriver& List)>
        GetResults;
    std::function<void(QChar Mode, QChar Kind, int Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List)> SortQul;
    // The group name of race row Row in Round, its Super Pole mark included.
    std::function<QString(int Row, int Round)> ConvertRaceGroup;
    // The start method letter of running-order entry OverallRace.
    std::function<QChar(int OverallRace)> GetStartMethod;
    // Works out the meeting's schedule and saves the entries with it.
    std::function<void()> CalculateMeetingSchedule;
    // Writes the meeting's summary files as the main window's summary command of Mode does.
    std::function<void(QChar Mode)> RunSummaryCommand;
    // Writes the table of driver point score Number into Job.
    std::function<void(uint16_t Number, TPrintSystem& Job)> PrintPointScoreTable;
    // Writes the drivers' personal bests of the selected fastest-times file into Job.
    std::function<void(TPrintSystem& Job)> PrintPersonalBestsList;
    // The further monitors' Top 10 grid takes the ranked qualifying List of race row Row's
    // class; their top qualifiers grid is worked out again (both follow the qualifying print).
    std::function<void(uint16_t Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List)> ShowTopTenOnMonitors;
    std::function<void()> ShowTopQualifiersOnMonitors;
};

extern TSeam<TOutputServices> OutputServices;
inline void SetOutputServices(TOutputServices Services) { OutputServices.Set(std::move(Services)); }

// The calls the output routines make, each its neutral answer while unset.
namespace OutputCall {
// Race always holds a race afterwards; false when the file could not be read whole.
bool LoadRaceResult(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName);
void GetPos(TResizeRunRace& Race);
QString LapTimeText(int32_t Time, double LapDistance);
QString ConvertGroup(const QString& ClassName, QChar Group, QChar Method, int Round);
QString GetDriverTurnDialFrequency(int Band, int Band2, int Position, int Count);
// Unset: nothing chosen (-1, also in the request's result).
int SelectDatabaseFields(const TDatabaseFieldsRequest& Request);
void SortDatabase(QChar Key, TResizeDatabase* Database);
// Unset: -1 (no driver found).
int DbFindDriver(const QString& Name);
// Unset: every requirement is met.
bool CheckCommandRequirement(QChar Letter, int Number = 0);
// Unset: no drivers, no stored results (false), the list left as it is.
void GetDrivers(uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, bool IncludePromoted, TResizeTempDriver& List,
                TResizeMatchDriverInfo& Match);
bool GetResults(uint16_t Row, uint16_t Mode, uint16_t Parameter, TResizeMatchDriverInfo& Match, TResizeTempDriver& List);
void SortQul(QChar Mode, QChar Kind, int Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List);
// Unset: empty.
QString ConvertRaceGroup(int Row, int Round);
// Unset: blank.
QChar GetStartMethod(int OverallRace);
// Unset: nothing is worked out or written.
void CalculateMeetingSchedule();
void RunSummaryCommand(QChar Mode);
// Unset: nothing is written.
void PrintPointScoreTable(uint16_t Number, TPrintSystem& Job);
void PrintPersonalBestsList(TPrintSystem& Job);
// Unset: nothing is shown.
void ShowTopTenOnMonitors(uint16_t Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List);
void ShowTopQualifiersOnMonitors();
}  // namespace OutputCall
