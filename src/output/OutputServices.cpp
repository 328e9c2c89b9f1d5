#include "output/OutputServices.h"

#include "model/RunRaceTables.h"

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

}  // namespace OutputCall
