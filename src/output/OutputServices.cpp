/*
 * Forwards calls of the output routines to functions installed in the OutputServices seam, so this
 * code needs no link to the layers that supply them. Each wrapper copies its one function out of
 * the seam through Use, and makes the call only if that function is set. Otherwise it returns a
 * neutral value or does nothing. The functions are tested one by one, so a partly filled
 * TOutputServices works too.
 */
#include "output/OutputServices.h"

#include "kit/tvAutoArrays.h"
#include "model/RunRaceTables.h"
#include "output/DatabaseFieldsRequest.h"

TSeam<TOutputServices> OutputServices;

namespace OutputCall {

bool LoadRaceResult(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName)
{
    // The lambda returns the std::function by value, so the call further down runs on a copy after
    // Use has returned, not inside it. The other wrappers follow the same pattern.
    const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.LoadRaceResult; });
    if (!Call) {
        // Replaces whatever the caller's pointer held with a new race, so it can be dereferenced
        // even after false.
        Race = std::make_unique<TResizeRunRace>();
        return false;
    }
    return Call(Race, FileName);
}

// While unset, the positions stay as they were loaded, and RunElement then orders its results by
// those.
void GetPos(TResizeRunRace& Race)
{
    if (const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.GetPos; }))
        Call(Race);
}

QString LapTimeText(int32_t Time, double LapDistance)
{
    const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.LapTimeText; });
    // A caller cannot tell an unset service from one that returned an empty text.
    return Call ? Call(Time, LapDistance) : QString();
}

QString ConvertGroup(const QString& ClassName, QChar Group, QChar Method, int Round)
{
    const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.ConvertGroup; });
    return Call ? Call(ClassName, Group, Method, Round) : QString();
}

QString GetDriverTurnDialFrequency(int Band, int Band2, int Position, int Count)
{
    const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.GetDriverTurnDialFrequency; });
    return Call ? Call(Band, Band2, Position, Count) : QString();
}

int SelectDatabaseFields(const TDatabaseFieldsRequest& Request)
{
    if (const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.SelectDatabaseFields; }))
        return Call(Request);
    // The request's result is optional. When given, its item 1 receives the same -1 that is
    // returned, so callers reading either one see that nothing was chosen.
    if (Request.Result != nullptr)
        Request.Result->SetValue(1, -1);
    return -1;
}

// While unset, the database keeps its present order.
void SortDatabase(QChar Key, TResizeDatabase* Database)
{
    if (const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.SortDatabase; }))
        Call(Key, Database);
}

int DbFindDriver(const QString& Name)
{
    const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.DbFindDriver; });
    return Call ? Call(Name) : -1;
}

bool CheckCommandRequirement(QChar Letter, int Number)
{
    const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.CheckCommandRequirement; });
    // The one yes-or-no wrapper here that answers true while unset, so a missing guard does not
    // block commands.
    return Call ? Call(Letter, Number) : true;
}

// List and Match are filled in place by the service. While unset, neither is touched, so the
// caller must pass them in a state it can go on to use.
void GetDrivers(uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, bool IncludePromoted, TResizeTempDriver& List,
                TResizeMatchDriverInfo& Match)
{
    if (const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.GetDrivers; }))
        Call(Row, Mode, ExcludeSuperPole, IncludePromoted, List, Match);
}

// Takes Match before List, the reverse of GetDrivers. False while unset, with both arguments
// unchanged.
bool GetResults(uint16_t Row, uint16_t Mode, uint16_t Parameter, TResizeMatchDriverInfo& Match, TResizeTempDriver& List)
{
    const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.GetResults; });
    return Call ? Call(Row, Mode, Parameter, Match, List) : false;
}

void SortQul(QChar Mode, QChar Kind, int Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List)
{
    if (const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.SortQul; }))
        Call(Mode, Kind, Row, Match, List);
}

QString ConvertRaceGroup(int Row, int Round)
{
    const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.ConvertRaceGroup; });
    return Call ? Call(Row, Round) : QString();
}

QChar GetStartMethod(int OverallRace)
{
    const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.GetStartMethod; });
    // A blank stands for no start method, so callers that compare letters need to allow for it.
    return Call ? Call(OverallRace) : QLatin1Char(' ');
}

void CalculateMeetingSchedule()
{
    if (const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.CalculateMeetingSchedule; }))
        Call();
}

void RunSummaryCommand(QChar Mode)
{
    if (const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.RunSummaryCommand; }))
        Call(Mode);
}

// Job stays the caller's: it is passed by reference and is neither opened nor closed here. While
// unset, nothing is added to it.
void PrintPointScoreTable(uint16_t Number, TPrintSystem& Job)
{
    if (const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.PrintPointScoreTable; }))
        Call(Number, Job);
}

void PrintPersonalBestsList(TPrintSystem& Job)
{
    if (const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.PrintPersonalBestsList; }))
        Call(Job);
}

// Row, Match and List should describe the same class, since they are passed on together without a
// check.
void ShowTopTenOnMonitors(uint16_t Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List)
{
    if (const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.ShowTopTenOnMonitors; }))
        Call(Row, Match, List);
}

void ShowTopQualifiersOnMonitors()
{
    if (const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.ShowTopQualifiersOnMonitors; }))
        Call();
}

}  // namespace OutputCall
