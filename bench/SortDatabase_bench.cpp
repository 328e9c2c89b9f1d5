// Sorting the driver database by the date raced runs after every meeting; with thousands of
// drivers it must not take minutes.
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseRecords.h"

#include <benchmark/benchmark.h>

#include "BenchMain.h"

static void FillDatabase(int Drivers)
{
    InitialiseDatabase();
    TResizeDatabaseDriver& D = DriverDatabase->DriverData;
    TResizeDataBaseDriverSub& S = DriverDatabase->DriverSubRecords;
    for (int d = 1; d <= Drivers; ++d) {
        D.Name.SetValue(d, QStringLiteral("Driver %1").arg((d * 7919) % Drivers));
        for (int k = 0; k < 2; ++k) {
            const int r = 2 * (d - 1) + k + 1;
            S.DrsPtr.SetValue(r, d);
            S.ClassPtr.SetValue(r, k + 1);
            S.LastRun.SetValue(r, QStringLiteral("%1/%2/20%3").arg(1 + (d + k) % 28).arg(1 + (d * 3 + k) % 12).arg(10 + d % 9));
        }
    }
    DbDriverCount = uint16_t(Drivers);
    DbSubRecordCount = uint16_t(2 * Drivers);
}

static void BM_SortDatabaseByDateRaced(benchmark::State& State)
{
    CreateGlobalData();
    for (auto _ : State) {
        State.PauseTiming();
        FillDatabase(int(State.range(0)));
        State.ResumeTiming();
        SortDatabase(QLatin1Char('R'), DriverDatabase);
        benchmark::DoNotOptimize(DriverDatabase->DriverSubRecords.DrsPtr.GetValue(1));
    }
    FreeGlobalData();
}
BENCHMARK(BM_SortDatabaseByDateRaced)->Arg(5000)->Unit(benchmark::kMillisecond);

// The sort shows a wait box, so the widgets need an application.
TARVEX_BENCHMARK_MAIN()
