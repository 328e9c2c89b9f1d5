// Loading a big club day as the boot does when a meeting is continued: the entries, then every
// one of its 240 race results for the standings, the records and the next race to run, with the
// trace log written. The aim is 0.2 s.
#include "BenchSupport.h"
#include "meeting/MeetingLoad.h"

#include <benchmark/benchmark.h>
#include <optional>

namespace {

struct TLoadedDay {
    TBenchDataArea Area{true};
    TBigMeeting Meeting;
};

void BM_LoadMeeting240Races(benchmark::State& State)
{
    auto* Day = new TLoadedDay;
    if (!Day->Meeting.EntriesSaved)
        State.SkipWithError("the entries were not written");
    for (auto _ : State) {
        LoadMeetingData(false);
        if (MeetingRaces != TBigMeeting::Rounds * TBigMeeting::Groups) {
            State.SkipWithError("the meeting was not loaded whole");
            break;
        }
    }
    delete Day;
}
BENCHMARK(BM_LoadMeeting240Races)->Unit(benchmark::kMillisecond)->UseRealTime();

// The boot's start with that day: the start-up wizard's quiet look at the meeting, then the load
// of it; with the boot's kept reading (argument 1) the files are read for the look only.
void BM_LookThenLoadMeeting240Races(benchmark::State& State)
{
    auto* Day = new TLoadedDay;
    if (!Day->Meeting.EntriesSaved)
        State.SkipWithError("the entries were not written");
    const bool ReadOnce = State.range(0) != 0;
    State.SetLabel(ReadOnce ? "read once" : "read twice");
    for (auto _ : State) {
        std::optional<TKeptRaceResults> Kept;
        if (ReadOnce)
            Kept.emplace();
        LoadMeetingData(true);
        LoadMeetingData(false);
        if (MeetingRaces != TBigMeeting::Rounds * TBigMeeting::Groups) {
            State.SkipWithError("the meeting was not loaded whole");
            break;
        }
    }
    delete Day;
}
BENCHMARK(BM_LookThenLoadMeeting240Races)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

TARVEX_BENCHMARK_MAIN()
