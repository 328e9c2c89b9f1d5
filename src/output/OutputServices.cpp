#include "output/OutputServices.h"

#include "kit/tvAutoArrays.h"
#include "model/RunRaceTables.h"
#include "output/DatabaseFieldsRequest.h"

TSeam<TOutputServices> OutputServices;

namespace OutputCall {

bool LoadRaceResult(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName)
{
    const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.LoadRaceResult; });
    if (!Call) {
        Race = std::make_unique<TResizeRunRace>();
        return false;
    }
    return Call(Race, FileName);
}

void GetPos(TResizeRunRace& Race)
{
    if (const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.GetPos; }))
        Call(Race);
}

QString LapTimeText(int32_t Time, double LapDistance)
{
    const auto Call = OutputServices.Use([](const TOutputServices& Services) { return Services.LapTimeText; });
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
    if (Request.Result != nullptr)
        Request.Result->SetValue(1, -1);
    return -1;
}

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
