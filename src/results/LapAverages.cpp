/*
 * Turns the stored crossing times of a race into lap times and derives each car's averages,
 * suspect mark and consistency figures from them. GetLapTimes builds a fresh list for each call,
 * so the callers can sort it or cut laps from it without touching the race. CalcConsistency runs
 * GetAverageAndSuspectLaps first, so one call fills both sets of figures. Times are whole
 * milliseconds; the consistency figures are in seconds.
 */
#include "results/LapAverages.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "results/ResultsServices.h"

#include <cmath>

namespace {

// The average of the Count fastest laps of a sorted list whose laps start after First.
int32_t FastestAverage(const TResizeLongint& Sorted, int First, int Count)
{
    // With First 1, Count 5 and a list of 4 entries, Last is 4 and the average covers entries 2 to
    // 4: a car with fewer laps than asked for is averaged over those it has.
    const int Last = std::min(First + Count, Sorted.GetLength());
    if (Last <= First)
        return 0;
    int64_t Sum = 0;
    for (int n = First + 1; n <= Last; ++n)
        Sum += Sorted.GetValue(n);
    return int32_t(Sum / (Last - First));
}

// CurrentRunRace takes its start method from the race row it has in the running order; another
// race carries its own in StMth.
QChar StartMethodOf(TResizeRunRace& Race)
{
    if (&Race == CurrentRunRace)
        return RaceData->Start.GetValue(OverallRaces->RacePointer.GetValue(OverallRaceNumber));
    return Race.StMth;
}

}  // namespace

std::unique_ptr<TResizeLongint> GetLapTimes(TResizeRunRace& Race, int Car, int Element)
{
    LogText(QStringLiteral("GetLapTimes"), QStringLiteral("GetLapTimes"));
    auto Laps = std::make_unique<TResizeLongint>(0);
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    const int First = ResultsCall::GetFirstLap(&Race);
    // LapsDone less ManualLaps must exceed First, or the list comes back empty.
    if (First >= Cars.LapsDone.GetValue(Car) - Cars.ManualLaps.GetValue(Car))
        return Laps;
    const TResizeLongintX2& Own = Cars.RaceTimes;
    const TResizeLongintX2& Times = Element > 0 && size_t(Element) < Race.Drivers.size()
                                        ? Race.Drivers[size_t(Element)]->RaceTimes : Own;
    int OwnEnd = First + 1;
    if (Element > 0)
        while (!ResultsCall::IsEndOfRaceTimes(Car, OwnEnd, Own))
            ++OwnEnd;
    for (int n = First + 1; !ResultsCall::IsEndOfRaceTimes(Car, n, Times); ++n) {
        const int32_t Crossing = Times.GetValue(Car, n);
        int32_t From = Times.GetValue(Car, n - 1);
        if (Element > 0) {
            // A team driver's lap starts at the car's latest crossing before it.
            From = 0;
            // Walks back from the car's last crossing: with crossings at 10000, 21000 and 33000, a
            // team driver's crossing at 33000 counts from 21000, a lap of 12000. With none
            // earlier, the lap counts from 0.
            for (int k = OwnEnd - 1; k > First; --k)
                if (Own.GetValue(Car, k) < Crossing) {
                    From = Own.GetValue(Car, k);
                    break;
                }
        }
        Laps->SetValue(n, Crossing - From);
    }
    return Laps;
}

void GetAverageAndSuspectLaps(TResizeRunRace* Race)
{
    RecordBoundaryCall(QStringLiteral("GetAverageAndSuspectLaps"));
    if (!Race)
        return;
    TResizeRunRaceDriver& Cars = *Race->Drivers[0];
    const int First = ResultsCall::GetFirstLap(Race);
    const bool Rolling = StartMethodOf(*Race) == QChar(START_ROLLING);
    for (int Car = 1; Car <= LivePreferences->MaximumCarsInRace; ++Car) {
        Race->CleanResult.SetValue(Car, 0);
        const int32_t LapsDone = Cars.LapsDone.GetValue(Car);
        if (LapsDone <= First) {
            Cars.AvgeLap.SetValue(Car, 0);
            continue;
        }
        const TResizeLongintX2& Times = Cars.RaceTimes;
        // A final time of 310000 with crossing First at 10000 and 30 laps after it gives 10000.
        Cars.AvgeLap.SetValue(Car, (Cars.FinalTime.GetValue(Car) - Times.GetValue(Car, First)) / (LapsDone - First));
        const std::unique_ptr<TResizeLongint> Laps = GetLapTimes(*Race, Car, 0);
        if (Laps->GetLength() >= 2) {
            Laps->Sort();
            Cars.AvgeLap5.SetValue(Car, FastestAverage(*Laps, First, 5));
            Cars.AvgeLap10.SetValue(Car, FastestAverage(*Laps, First, 10));
        } else {
            Cars.AvgeLap5.SetValue(Car, 0);
            Cars.AvgeLap10.SetValue(Car, 0);
        }
        // The mark adds 1 for a suspect lap and 2 for a rolling start after which Position1 is
        // ahead of GridRelative, so 3 means both; grid 5 and position 3 give 2.
        int Clean = 0;
        if (Times.GetValue(Car, First) >= 0)
            for (int n = First + 1; !ResultsCall::IsEndOfRaceTimes(Car, n, Times); ++n)
                if (ResultsCall::IsSuspectLap(Cars.BestLap.GetValue(Car), Times.GetValue(Car, n) - Times.GetValue(Car, n - 1))) {
                    Clean += 1;
                    break;
                }
        const int32_t After1 = Cars.Position1.GetValue(Car);
        if (Rolling && After1 > 0 && After1 < Cars.GridRelative.GetValue(Car))
            Clean += 2;
        Race->CleanResult.SetValue(Car, Clean);
        LogText(QStringLiteral("GetAverageAndSuspectLaps"), QStringLiteral("%1 %2").arg(Car).arg(Clean));
    }
}

void CalcConsistency(TResizeRunRace* Race)
{
    if (!Race)
        return;
    GetAverageAndSuspectLaps(Race);
    TResizeRunRaceDriver& Cars = *Race->Drivers[0];
    const int First = ResultsCall::GetFirstLap(Race);
    TResizeDouble* Figures[] = {&Cars.Consistency0, &Cars.Consistency1, &Cars.Consistency2};
    for (int Car = 1; Car <= Cars.Name.GetLength(); ++Car) {
        if (Cars.RaceTimes.GetValue(Car, First) < 0) {
            for (TResizeDouble* Figure : Figures)
                Figure->SetValue(Car, 0.0);
            continue;
        }
        const std::unique_ptr<TResizeLongint> Laps = GetLapTimes(*Race, Car, 0);
        // Each turn drops the slowest lap for the next one. Laps of 10, 11 and 15 seconds with
        // First 0 have mean 12 and give sqrt(14 / 3) = 2.16; without the 15 it is sqrt(0.5 / 2) =
        // 0.5; the single lap then left gives 0.
        for (TResizeDouble* Figure : Figures) {
            Figure->SetValue(Car, 0.0);
            const int n = Laps->GetLength();
            if (First >= n)
                continue;
            int Slowest = 0;
            if (n >= 2) {
                int64_t Total = 0;
                for (int i = 1; i <= n; ++i)
                    Total += Laps->GetValue(i);
                const int32_t Mean = int32_t(Total / (n - First));
                double Sum = 0.0;
                for (int i = First + 1; i <= n; ++i) {
                    const int32_t Lap = Laps->GetValue(i);
                    if (Lap <= 0)
                        continue;
                    const double Deviation = (Lap - Mean) / 1000.0;
                    Sum += Deviation * Deviation;
                    if (Slowest == 0 || Lap > Laps->GetValue(Slowest))
                        Slowest = i;
                }
                if (Sum > 0.0)
                    Figure->SetValue(Car, std::sqrt(Sum / (n - First)));
            }
            if (Slowest != 0)
                Laps->Delete(Slowest);
        }
    }
}
