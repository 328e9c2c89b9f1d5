// What one race tick costs with twenty cars running: each tick takes one decoder passing from
// the ring, registers the lap, works out the positions and redraws the race grid offscreen. The
// tick comes every 50 ms; the aim is at most 1 ms of it (2%).
#include "BenchMain.h"
#include "decoder/PassingBuffer.h"
#include "kit/tvClock.h"
#include "kit/tvCommon.h"
#include "kit/tvFormScreen.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Cars = 20;
constexpr int32_t FirstTransponder = 4000001;
constexpr int TickMs = 50;
// Long enough that no run of the benchmark reaches the end of the race.
constexpr int32_t DayMs = 24 * 60 * 60000;

// Twenty named cars with transponders in the first race of a meeting in a temporary area.
void PrepareMeeting(const QString& Folder)
{
    CreateGlobalData();
    SetIniFileName(Folder + QStringLiteral("/Components01.dat"));
    BootFolder = Folder + QStringLiteral("/boot");
    QDir().mkpath(BootFolder);
    RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
    for (int Slot = 1; Slot <= Cars; ++Slot) {
        RaceEntries->Name.SetValue(1, Slot, QStringLiteral("Driver %1").arg(Slot));
        RaceEntries->AMBrc.SetValue(1, Slot, FirstTransponder + Slot);
    }
    OverallRaces->RacePointer.SetValue(1, 1);
    OverallRaces->RoundNo.SetValue(1, 1);
    OverallRaces->RaceTime.SetValue(1, 5);
    OverallRaceNumber = 1;
    MeetingDataLoaded = true;
    LivePreferences->MaximumCarsInRace = Cars;
    LivePreferences->RaceInputMethod = QLatin1Char('K');
    LivePreferences->SaveRaceInterval = 0;
    LivePreferences->ForceFinishInterval = 0;
    LivePreferences->MaximumLastLap = 0;
}

void StartRace()
{
    RunRaceInitLoad();
    RunRaceStart(QChar(SESSION_RACE), 0);
    RunRaceForm->StartRaceTimer(RaceScreenInterval, false);
    // Laps come from the decoder from here on.
    RacePreferences->RaceInputMethod = QLatin1Char('N');
    CurrentRunRace->DurnMth = 1;
    CurrentRaceTime = DayMs;
    MinimumLapTime = 0;
    for (int Car = 1; Car <= Cars; ++Car) {
        CurrentRunRace->Drivers[0]->AMBrc.SetValue(Car, FirstTransponder + Car);
        CurrentRunRace->Drivers[0]->CarWithDriver.SetValue(Car, QLatin1Char('T'));
    }
    RaceClockStarted = true;
    RaceReadIndex = CriticalBufferWriteCount();
}

void BM_RaceTickTwentyCars(benchmark::State& State)
{
    QTemporaryDir Folder;
    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    PrepareMeeting(Folder.path());
    StartRace();
    int32_t Time = 0;
    int Car = 0;
    for (auto _ : State) {
        Time += TickMs;
        AdvanceClockForTest(TickMs);
        TCriticalDataType Passing;
        Passing.Data = FirstTransponder + 1 + Car;
        Passing.Time = Time;
        Passing.Hits = 5;
        Car = (Car + 1) % Cars;
        AddToCriticalBuffer(Passing);
        RunRaceForm->RunRaceTimerTimer();
    }
    State.counters["laps"] = double(CurrentRunRace->Drivers[0]->LapsDone.GetValue(1));
    delete RunRaceForm.data();
    FreeAllForms();
    ResetRaceState();
    SetIniFileName(QString());
    FreeGlobalData();
}

}  // namespace

BENCHMARK(BM_RaceTickTwentyCars)->Unit(benchmark::kMicrosecond);

TARVEX_BENCHMARK_MAIN()
