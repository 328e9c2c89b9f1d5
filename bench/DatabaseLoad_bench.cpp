// Loading a club's driver database of 5,000 drivers, each with a transponder in one class, as the
// boot and the database window do, with the trace log written. The aim is 0.1 s.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

struct TBigDatabase {
    TBenchDataArea Area{true};
    bool Saved = WriteBigDatabase();
};

void BM_LoadDatabase5000Drivers(benchmark::State& State)
{
    auto* Database = new TBigDatabase;
    if (!Database->Saved)
        State.SkipWithError("the database was not written");
    for (auto _ : State) {
        LoadDatabase(true, false);
        if (!DatabaseLoaded || DbDriverCount != BigDatabaseDrivers) {
            State.SkipWithError("the database was not loaded whole");
            break;
        }
    }
    delete Database;
}
BENCHMARK(BM_LoadDatabase5000Drivers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

TARVEX_BENCHMARK_MAIN()
