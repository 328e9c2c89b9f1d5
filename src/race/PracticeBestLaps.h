#pragma once
// A practice car's best lap and best runs of laps, worked out one way wherever they are needed:
// on the practice screen as each passing is taken, and from a practice session file as it is
// read back (and so on the printed session).
//
// A lap runs from one crossing to the next: the first crossing of a run only starts the car's
// timing. A negative value in the times row ends a run (the end marker between merged
// sessions), and no lap spans it.

#include "model/RunRaceTables.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

// The lap that ends at Column of Car's times; none when Column holds no crossing or the crossing
// before it is missing.
inline std::optional<int32_t> PracticeLapAt(const TResizeLongintX2& Times, int Car, int Column)
{
    if (Column < 1)
        return std::nullopt;
    const int32_t To = Times.GetValue(Car, Column);
    const int32_t From = Times.GetValue(Car, Column - 1);
    if (To < 0 || From < 0)
        return std::nullopt;
    return To - From;
}

namespace PracticeBestLapsDetail {

// The laps of the run that ends at Column, newest first.
inline std::vector<int32_t> PracticeRunLaps(const TResizeLongintX2& Times, int Car, int Column)
{
    std::vector<int32_t> Laps;
    for (int q = Column; q >= 1; --q) {
        const std::optional<int32_t> Lap = PracticeLapAt(Times, Car, q);
        if (!Lap)
            break;
        Laps.push_back(*Lap);
    }
    return Laps;
}

inline void LowerTo(TResizeLongint& Best, int Car, int32_t Time)
{
    if (Time < Best.GetValue(Car))
        Best.SetValue(Car, Time);
}

}  // namespace PracticeBestLapsDetail

// Takes the crossing at Column (just written) into Car's bests: BestLap and BestLapNo (the
// column of the best lap), BestLapsConsecutive (the shortest N laps in a row) and
// BestLapsNonConsecutive (the N shortest laps of one run, summed). A best only ever gets lower,
// so runs read earlier keep theirs.
inline void TakePracticeCrossing(TResizeRunRaceDriver& Cars, int Car, int Column, int N)
{
    const std::optional<int32_t> Lap = PracticeLapAt(Cars.RaceTimes, Car, Column);
    if (!Lap)
        return;
    if (*Lap < Cars.BestLap.GetValue(Car)) {
        Cars.BestLap.SetValue(Car, *Lap);
        Cars.BestLapNo.SetValue(Car, Column);
    }
    if (N <= 0)
        return;
    std::vector<int32_t> Laps = PracticeBestLapsDetail::PracticeRunLaps(Cars.RaceTimes, Car, Column);
    if (int(Laps.size()) < N)
        return;
    PracticeBestLapsDetail::LowerTo(Cars.BestLapsConsecutive, Car, std::accumulate(Laps.begin(), Laps.begin() + N, int32_t(0)));
    std::partial_sort(Laps.begin(), Laps.begin() + N, Laps.end());
    PracticeBestLapsDetail::LowerTo(Cars.BestLapsNonConsecutive, Car, std::accumulate(Laps.begin(), Laps.begin() + N, int32_t(0)));
}
