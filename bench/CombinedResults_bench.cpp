// A big club day: one class of 200 drivers in 12 heat rounds of 20 races each (groups A to T,
// 10 cars a race, 240 stored race files). The qualifying order over all of them is worked out
// from the files after every round, and its printout goes out as a PDF, so both must stay quick.
#include "BenchSupport.h"
#include "printouts/CombinedResultsPrint.h"
#include "results/CombinedResults.h"

#include <QDir>
#include <benchmark/benchmark.h>

namespace {

// The meeting, written once for every benchmark of the program.
struct TCombinedResultsDay {
    TBenchDataArea Area{false};
    TBigMeeting Meeting;
};

void Meeting()
{
    static TCombinedResultsDay* Made = nullptr;
    if (Made == nullptr) {
        Made = new TCombinedResultsDay;
        AtBenchEnd([] { delete Made; });
    }
}

void BM_GetCombinedResultHeats(benchmark::State& State)
{
    Meeting();
    for (auto _ : State) {
        TResizeTempDriver List;
        TResizeMatchDriverInfo Match;
        const bool Made = GetCombinedResult(uint16_t(NumberOfHeatRounds + 1), QLatin1Char('H'), 1, true, Match, List, 0, true, 0, false);
        benchmark::DoNotOptimize(Made);
        if (!Made || Match.Drivers != TBigMeeting::Groups * TBigMeeting::CarsPerRace)
            State.SkipWithError("the combined result was not made");
    }
}
BENCHMARK(BM_GetCombinedResultHeats)->Unit(benchmark::kMillisecond);

void BM_PrintCombinedResultPdf(benchmark::State& State)
{
    Meeting();
    for (auto _ : State)
        PrintCombinedResult(QLatin1Char('H'), 1, QLatin1Char('H'), false, nullptr, QLatin1Char('N'));
    if (QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty())
        State.SkipWithError("no PDF was written");
}
BENCHMARK(BM_PrintCombinedResultPdf)->Unit(benchmark::kMillisecond);

}  // namespace

TARVEX_BENCHMARK_MAIN()
