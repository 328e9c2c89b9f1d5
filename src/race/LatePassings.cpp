/*
 * Puts a passing that came late among the laps a car already has, instead of counting it as the
 * newest. LatePassingPlace finds the lap number it belongs to, or 0 when it is in order.
 * PlaceLatePassing needs such a number above 0; it moves the later laps up, works out the best lap
 * again and redraws the car.
 */
#include "race/LatePassings.h"

#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/RunRaceTables.h"
#include "race/RaceGridRefresh.h"
#include "race/RaceState.h"

namespace {

const QString LatePassingsLogName = QStringLiteral("LatePassings");
constexpr int32_t NoBestLapTime = 999999;

}  // namespace

int LatePassingPlace(int Car, int32_t OwnTime)
{
    if (CurrentRunRace == nullptr || Car < 1)
        return 0;
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    const int Laps = D.LapsDone.GetValue(Car);
    if (Laps <= RaceRun.LapsStart || OwnTime >= D.RaceTimes.GetValue(Car, Laps))
        return 0;
    // With 20000, 40000 and 60000 for laps 1 to 3, LapsStart 0 and OwnTime 30000, Place goes from
    // 3 to 2 and stops.
    int Place = Laps;
    while (Place > RaceRun.LapsStart + 1 && D.RaceTimes.GetValue(Car, Place - 1) > OwnTime)
        --Place;
    return Place;
}

int32_t PlaceLatePassing(int Car, int32_t OwnTime, int Place)
{
    TResizeRunRace& Race = *CurrentRunRace;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    const int Laps = D.LapsDone.GetValue(Car);
    // Goes from the last lap down, so that no time is overwritten before it has moved up.
    for (int Lap = Laps; Lap >= Place; --Lap) {
        D.RaceTimes.SetValue(Car, Lap + 1, D.RaceTimes.GetValue(Car, Lap));
        D.SectorTimes.SetValue(Car, Lap + 1, D.SectorTimes.GetValue(Car, Lap));
    }
    D.RaceTimes.SetValue(Car, Place, OwnTime);
    D.SectorTimes.SetValue(Car, Place, 0);
    D.LapsDone.SetValue(Car, Laps + 1);
    if (Race.DurnMth == 0 && Laps + 1 + D.SuspectLaps.GetValue(Car) > RaceRun.LeadingLaps)
        RaceRun.LeadingLaps = Laps + 1 + D.ManualLaps.GetValue(Car);
    // The best lap from the second counted lap on, as the laps were taken.
    int32_t Best = NoBestLapTime;
    int BestNo = 0;
    for (int Lap = RaceRun.LapsStart + 2; Lap <= Laps + 1; ++Lap) {
        const int32_t Time = int32_t(D.RaceTimes.GetValue(Car, Lap) - D.RaceTimes.GetValue(Car, Lap - 1));
        if (Time < Best) {
            Best = Time;
            BestNo = Lap;
        }
    }
    if (BestNo != 0) {
        D.BestLap.SetValue(Car, Best);
        D.BestLapNo.SetValue(Car, BestNo);
    }
    LogText(LatePassingsLogName, QStringLiteral("car %1: passing at %2 ms placed as lap %3").arg(Car).arg(OwnTime).arg(Place));
    RunRaceRefreshScreen(Car);
    // The first lap has none before it, so its time is OwnTime itself.
    return Place > RaceRun.LapsStart + 1 ? OwnTime - int32_t(D.RaceTimes.GetValue(Car, Place - 1)) : OwnTime;
}
