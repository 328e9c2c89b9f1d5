// Loading a club's driver database of 5,000 drivers, each with a transponder in one class, as the
// boot and the database window do, with the trace log written. The aim is 0.1 s.
#include "BenchSupport.h"
#include "model/DatabaseTables.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseRecords.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int DatabaseDrivers = 5000;

struct TBigDatabase {
    TBigDatabase()
    {
        LivePreferences->SelectedDataBase = 1;
        DBNewDatabase();
        TResizeDatabaseDriver& Drivers = DriverDatabase->DriverData;
        TResizeDataBaseDriverSub& Subs = DriverDatabase->DriverSubRecords;
        for (int d = 1; d <= DatabaseDrivers; ++d) {
            if (d > 1)
                DbInsertRecord(d);
            Drivers.Name.SetValue(d, QStringLiteral("Driver %1").arg(d, 4, 10, QLatin1Char('0')));
            Drivers.Club.SetValue(d, QStringLiteral("Club %1").arg(d % 40));
            Drivers.Address1.SetValue(d, QStringLiteral("%1 High Street").arg(d));
            Drivers.Phone1.SetValue(d, QStringLiteral("0123 %1").arg(100000 + d));
            Drivers.EmailAddress.SetValue(d, QStringLiteral("driver%1@example.org").arg(d));
            Drivers.ID1.SetValue(d, d);
            if (d > 1)
                DbInsertSubRecord(d);
            Subs.ClassPtr.SetValue(DbSubRecordCount, 1);
            Subs.AMBrc.SetValue(DbSubRecordCount, 4000000 + d);
        }
        Saved = SaveDatabase();
    }
    TBenchDataArea Area{true};
    bool Saved = false;
};

void BM_LoadDatabase5000Drivers(benchmark::State& State)
{
    auto* Database = new TBigDatabase;
    if (!Database->Saved)
        State.SkipWithError("the database was not written");
    for (auto _ : State) {
        LoadDatabase(true, false);
        if (!DatabaseLoaded || DbDriverCount != DatabaseDrivers) {
            State.SkipWithError("the database was not loaded whole");
            break;
        }
    }
    delete Database;
}
BENCHMARK(BM_LoadDatabase5000Drivers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

TARVEX_BENCHMARK_MAIN()
