// What one race tick with one decoder passing costs on the main thread, as at the track: the
// race window is shown and the events the tick leaves are processed, so the window really
// paints what changed, and the trace log is written. Twenty cars (a club race), fifty and a
// hundred (rental karts). The tick comes every 50 ms; the aim is at most 1 ms of CPU at twenty
// cars and 2 ms at a hundred. "paints" counts the widgets painted a tick.
#include "BenchSupport.h"
#include "decoder/DecoderState.h"
#include "decoder/PassingBuffer.h"
#include "kit/tvClock.h"
#include "kit/tvFormScreen.h"
#include "kit/tvCommon.h"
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
#include <QEvent>

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t FirstTransponder = 4000001;
constexpr int TickMs = 50;
// Long enough that no run of the benchmark reaches the end of the race.
constexpr int32_t DayMs = 24 * 60 * 60000;

// Counts the paint events the application delivers.
class TPaintCounter : public QObject {
public:
    TPaintCounter() { qApp->installEventFilter(this); }
    ~TPaintCounter() override { qApp->removeEventFilter(this); }
    TPaintCounter(const TPaintCounter&) = delete;
    TPaintCounter& operator=(const TPaintCounter&) = delete;
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(Watched, Event);
    }
    int64_t Paints = 0;
};

// Cars named cars with transponders in the first race of the meeting of the data area.
void PrepareRaceTickMeeting(const TBenchDataArea& Area, int Cars)
{
    SetIniFileName(Area.Temp.filePath(QStringLiteral("Components01.dat")));
    BootFolder = Area.Temp.filePath(QStringLiteral("boot"));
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
    LivePreferences->MaximumCarsInRace = uint16_t(Cars);
    LivePreferences->RaceInputMethod = QLatin1Char('K');
    LivePreferences->SaveRaceInterval = 0;
    LivePreferences->ForceFinishInterval = 0;
    LivePreferences->MaximumLastLap = 0;
}

// The race started on the shown window, its laps from the decoder from here on.
void StartRaceTickRace(int Cars)
{
    RunRaceInitLoad();
    RunRaceStart(QChar(SESSION_RACE), 0);
    RunRaceForm->StartRaceTimer(RaceScreenInterval, false);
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
    // The decoder is heard from: no silence warning at 15 s.
    TimingReceived = true;
}

void BM_RaceTickWithPassing(benchmark::State& State)
{
    const int Cars = int(State.range(0));
    TBenchDataArea Area(true);
    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    PrepareRaceTickMeeting(Area, Cars);
    StartRaceTickRace(Cars);
    if (RunRaceForm == nullptr || !RunRaceForm->isVisible()) {
        State.SkipWithError("the race window is not shown");
        return;
    }
    // The first laps of every car and the window's first showing are not what is measured.
    int32_t Time = 0;
    int Car = 0;
    auto TickWithPassing = [&Time, &Car, Cars] {
        Time += TickMs;
        AdvanceClockForTest(TickMs);
        TCriticalDataType Passing;
        Passing.Data = FirstTransponder + 1 + Car;
        Passing.Time = Time;
        Passing.Hits = 5;
        Car = (Car + 1) % Cars;
        AddToCriticalBuffer(Passing);
        RunRaceForm->RunRaceTimerTimer();
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    };
    for (int i = 0; i < 2 * Cars; ++i)
        TickWithPassing();
    const TPaintCounter Painted;
    for (auto _ : State)
        TickWithPassing();
    State.counters["paints"] = benchmark::Counter(double(Painted.Paints), benchmark::Counter::kAvgIterations);
    State.counters["laps"] = double(CurrentRunRace->Drivers[0]->LapsDone.GetValue(1));
    delete RunRaceForm.data();
    FreeAllForms();
    ResetRaceState();
    SetIniFileName(QString());
}

}  // namespace

BENCHMARK(BM_RaceTickWithPassing)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

TARVEX_BENCHMARK_MAIN()
