// The race screen ranks the whole race on every passing, so ranking a full race must stay cheap.
#include "progression/FinishingPositions.h"

#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"

#include <benchmark/benchmark.h>

static void BM_GetPosFullRace(benchmark::State& State)
{
    CreateGlobalData();
    LivePreferences->MaximumCarsInRace = uint16_t(State.range(0));
    TResizeRunRace Race;
    TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    // Car numbers start at 1, so the loop runs up to and including the argument.
    for (int Car = 1; Car <= int(State.range(0)); ++Car) {
        Cars.Name.SetValue(Car, QStringLiteral("Driver %1").arg(Car));
        // 20 - Car % 3 gives 18, 19 or 20 laps, so several cars tie on laps.
        Cars.LapsDone.SetValue(Car, 20 - Car % 3);
        // The product scatters the times: car 1 gets 302919, car 2 300838 and car 3 303757.
        Cars.FinalTime.SetValue(Car, 300000 + (Car * 7919) % 5000);
        Cars.InAnotherClass.SetValue(Car, Car % 4 == 0 ? 1 : 0);
    }
    for (auto _ : State) {
        GetPos(0, true, true, &Race);
        benchmark::DoNotOptimize(Cars.RacePosition.GetValue(1));
    }
    FreeGlobalData();
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_GetPosFullRace)->Arg(10)->Arg(20)->Arg(40);
