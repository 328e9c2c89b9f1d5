/*
 * Works out the order of a race's cars and writes it into the race's own position arrays. GetPos
 * reduces each slot to laps and a time, picks the best remaining slot pass after pass, and then
 * derives a second set of places that separates cars counted in another class. The inputs and
 * results of the last ranking are kept per thread, so that an identical request can return before
 * anything is cleared. GetPos1 ranks in the same pass-by-pass way, but by the time at one lap
 * column.
 */
#include "progression/FinishingPositions.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "progression/DriverEntries.h"

#include <algorithm>
#include <vector>

namespace {

// A time below the best only wins when it is shorter by more than this (seconds); timing
// noise below it keeps the lower slot ahead.
constexpr double TimeTieSeconds = 0.0001;
// Times at or above this never place a car in the order at a lap column.
constexpr int32_t NoColumnTime = 999999;

// What a slot is ranked by: more laps first, then the shorter time. Negative laps, or a time of 0
// or less without StartedClock, keep it out of the order. The defaulted comparison takes in each
// field, so a field added here also counts when GetPos checks for an unchanged ranking.
struct TRankedSlot {
    int32_t Laps;
    int32_t Time;
    bool Placed;
    // A car with a lap at race time 0: the crossing that started a rolling start's clock.
    bool StartedClock = false;
    bool operator==(const TRankedSlot&) const = default;
};

// The last ranking worked out on this thread: what it ranked and the positions it wrote. The
// race screen asks again on every passing and tick, mostly with nothing changed since.
struct TLastRanking {
    // False until a first ranking is kept on this thread, so the empty defaults are not taken for
    // a result.
    bool Valid = false;
    int Threshold = 0;
    std::vector<TRankedSlot> Ranked;
    std::vector<bool> OtherClass;
    std::vector<int32_t> Positions;
    std::vector<int32_t> Positions2;
    int PositionsLength = 0;
    int Positions2Length = 0;
};
// One copy per thread, so rankings on different threads need no lock for it. A ranking of another
// race on the same thread replaces it.
thread_local TLastRanking LastRanking;

std::vector<int32_t> RankingValues(const TResizeInteger& Values, int Slots)
{
    // Entry 0 stays 0, so slot numbers index directly and two lists built here compare equal slot
    // by slot.
    std::vector<int32_t> Result(size_t(Slots) + 1, 0);
    for (int Slot = 1; Slot <= Slots; ++Slot)
        Result[size_t(Slot)] = Values.GetValue(Slot);
    return Result;
}

// The cars already hold the positions the same ranking of the same values wrote.
bool RankingUnchanged(const TResizeRunRaceDriver& Cars, int Threshold, const std::vector<TRankedSlot>& Ranked,
                      const std::vector<bool>& OtherClass)
{
    // The race itself is not compared. Another race passes only when its inputs match and its
    // arrays already hold the same positions, and ranking it again would then write the same. The
    // array lengths are compared too, because the values are read only up to the slot count.
    const TLastRanking& Last = LastRanking;
    const int Slots = int(Ranked.size()) - 1;
    return Last.Valid && Last.Threshold == Threshold && Last.Ranked == Ranked && Last.OtherClass == OtherClass
           && Cars.RacePosition.GetRealLength() == Last.PositionsLength
           && Cars.RacePosition2.GetRealLength() == Last.Positions2Length
           && RankingValues(Cars.RacePosition, Slots) == Last.Positions
           && RankingValues(Cars.RacePosition2, Slots) == Last.Positions2;
}

void KeepRanking(const TResizeRunRaceDriver& Cars, int Threshold, std::vector<TRankedSlot> Ranked,
                 std::vector<bool> OtherClass)
{
    // Call this once both position arrays are final, since they are read back from Cars. Ranked
    // must be the list as it was before any slot was marked Placed.
    TLastRanking& Last = LastRanking;
    // Taken before the move below, after which the size of Ranked can no longer be relied on.
    const int Slots = int(Ranked.size()) - 1;
    Last.Threshold = Threshold;
    Last.Ranked = std::move(Ranked);
    Last.OtherClass = std::move(OtherClass);
    Last.Positions = RankingValues(Cars.RacePosition, Slots);
    Last.Positions2 = RankingValues(Cars.RacePosition2, Slots);
    Last.PositionsLength = Cars.RacePosition.GetRealLength();
    Last.Positions2Length = Cars.RacePosition2.GetRealLength();
    Last.Valid = true;
}

bool IsPracticeRunning(const TResizeRunRace* Race)
{
    // The practice rankings apply only to the race on the race screen; a race loaded from a file
    // is ranked by laps and time even while practice runs.
    return Race == CurrentRunRace
        && (RaceRunningState == RUNNING_OPEN_PRACTICE || RaceRunningState == RUNNING_CONTROLLED_PRACTICE);
}

// Gives the slots whose RacePosition2 lies in [Low, High] the places 1, 2, 3 ... in the order
// of their RacePosition2. Values are distinct, and each new place is at most the value it
// replaces, so walking the values upwards never meets a slot twice.
void RenumberPositions2(TResizeInteger& Positions2, int Slots, int Low, int High)
{
    // Places 2, 5 and 7 in a range of 1 to 12 become 1, 2 and 3. Values outside the range, such as
    // the negative ones of unplaced slots, stay as they are.
    int Next = 1;
    for (int Value = Low; Value <= High; ++Value)
        for (int Slot = 1; Slot <= Slots; ++Slot)
            if (Positions2.GetValue(Slot) == Value) {
                Positions2.SetValue(Slot, Next++);
                break;
            }
}

}  // namespace

void GetPos(int Threshold, bool AddManualLaps, bool UseEstimates, TResizeRunRace* Race,
            const TResizeString* PracticeClasses, uint16_t PracticeCar, bool ByAverageLap)
{
    LogEnter(QStringLiteral("GetPos"));
    TResizeRunRaceDriver& Cars = *Race->Drivers[0];
    const TPreferences& Prefs = *LivePreferences;

    // -1 means no cap. With a cap of 3, cars with 5 and 4 laps both count as 3 laps, so the time
    // alone decides between them.
    int LapCap = -1;
    if (Race->StMth == QChar(START_FASTEST_LAPS))
        LapCap = Race->SuperPole ? 1 : int(Prefs.FastestLapsNum);
    // The larger of the two, so a race that holds more cars than the present setting allows is
    // still ranked in full.
    const int Slots = std::max(int(Prefs.MaximumCarsInRace), Cars.Name.GetLength());
    const bool Practice = IsPracticeRunning(Race);
    const bool Estimates = UseEstimates && Prefs.SortStaggeredRaces == QLatin1Char('E');
    // The crossing that starts a rolling start's clock is its car's lap at race time 0.
    const bool Rolling = Race->StMth == QChar(START_ROLLING);

    // Index 0 unused so slots index directly.
    std::vector<TRankedSlot> Ranked(size_t(Slots) + 1, TRankedSlot{-1, -1, false});
    for (int Slot = 1; Slot <= Slots; ++Slot) {
        TRankedSlot& R = Ranked[size_t(Slot)];
        // Each slot gets the same single lap, which leaves the average lap as the only thing
        // compared.
        if (Practice && ByAverageLap) {
            R.Laps = 1;
            R.Time = Cars.AvgeLap.GetValue(Slot);
            if (R.Time == 0)
                R.Time = NO_LAP_TIME;
        } else if (Practice) {
            // A slot of another practice class keeps -1 for laps and time and so stays unplaced;
            // without PracticeClasses that goes for every slot.
            if (PracticeClasses
                && Cars.PracticeClass.GetValue(Slot) == PracticeClasses->GetValue(PracticeCar == 0 ? Slot : PracticeCar)) {
                R.Laps = Prefs.PracticeSortLapsNo;
                R.Time = Prefs.PracticeBestLapsConsecutive ? Cars.BestLapsConsecutive.GetValue(Slot)
                                                           : Cars.BestLapsNonConsecutive.GetValue(Slot);
            }
        } else {
            if (Estimates && Cars.EstimateLaps.GetValue(Slot) > 0) {
                R.Laps = Cars.EstimateLaps.GetValue(Slot);
                R.Time = Cars.EstimateTime.GetValue(Slot);
            } else {
                R.Laps = Cars.LapsDone.GetValue(Slot);
                R.Time = Cars.FinalTime.GetValue(Slot);
                // The laps tested are those really driven, before the cap and the manual laps.
                // With Threshold 0, a car with one lap at time 0 can be placed, while one with no
                // laps at time 0 cannot.
                R.StartedClock = Rolling && R.Time == 0 && R.Laps > Threshold;
            }
            // The cap comes before the manual laps, so these count on top: a cap of 3, 5 laps done
            // and 1 manual lap give 4.
            if (LapCap >= 0 && R.Laps > LapCap)
                R.Laps = LapCap;
            if (AddManualLaps)
                R.Laps += Cars.ManualLaps.GetValue(Slot);
        }
    }

    std::vector<bool> OtherClass(size_t(Slots) + 1, false);
    for (int Slot = 1; Slot <= Slots; ++Slot)
        OtherClass[size_t(Slot)] = Cars.InAnotherClass.GetValue(Slot) != 0;
    // Has to come before the two Clear() calls, because it reads the positions the cars still
    // hold.
    if (RankingUnchanged(Cars, Threshold, Ranked, OtherClass)) {
        LogExit(QStringLiteral("GetPos"));
        return;
    }
    // Copied before the loop sets the Placed marks. The next call builds its list with all marks
    // false, which would not equal a marked one.
    std::vector<TRankedSlot> Asked = Ranked;
    Cars.RacePosition.Clear();
    Cars.RacePosition2.Clear();

    int Placed = 0;
    for (int Pass = 1; Pass <= Slots; ++Pass) {
        int Best = 0;
        for (int Slot = 1; Slot <= Slots; ++Slot) {
            const TRankedSlot& R = Ranked[size_t(Slot)];
            if (R.Placed || (R.Time <= 0 && !R.StartedClock) || R.Laps < 0)
                continue;
            const TRankedSlot* B = Best ? &Ranked[size_t(Best)] : nullptr;
            // Times are whole thousandths, compared in seconds. With equal laps, 300500 beats
            // 300501, since 300.500 is below 300.501 less 0.0001; equal times leave the lower slot
            // in front.
            if (!B || R.Laps > B->Laps
                || (R.Laps == B->Laps && R.Time / 1000.0 < B->Time / 1000.0 - TimeTieSeconds))
                Best = Slot;
        }
        if (Best == 0)
            break;
        Ranked[size_t(Best)].Placed = true;
        Cars.RacePosition.SetValue(Best, Pass);
        ++Placed;
    }

    for (int Slot = 1; Slot <= Slots; ++Slot) {
        int32_t Position2 = Cars.RacePosition.GetValue(Slot);
        // Moves such cars into a range of their own above Slots. With 12 slots and Threshold 3, a
        // car of another class in place 5 gets 17, while one in place 2 keeps 2 and is counted
        // with the race's own class.
        if (OtherClass[size_t(Slot)] && Position2 > Threshold)
            Position2 += Slots;
        Cars.RacePosition2.SetValue(Slot, Position2);
    }
    // The low range has to go first. The second call turns the places above Slots into 1, 2 and so
    // on, which the first would otherwise mix up with the places of the race's own class.
    RenumberPositions2(Cars.RacePosition2, Slots, 1, Slots);
    RenumberPositions2(Cars.RacePosition2, Slots, Slots + 1, 2 * Slots);

    // Runs after RacePosition was copied to RacePosition2, so these negative places do not reach
    // it. Their absolute values carry on after the placed cars, so with 3 placed the first
    // unplaced slot gets -4.
    int Unplaced = Placed;
    for (int Slot = 1; Slot <= Slots; ++Slot)
        if (Cars.RacePosition.GetValue(Slot) <= 0)
            Cars.RacePosition.SetValue(Slot, -(++Unplaced));
    KeepRanking(Cars, Threshold, std::move(Asked), std::move(OtherClass));
    LogExit(QStringLiteral("GetPos"));
}

void GetPos1(int Column, TResizeRunRace* Race)
{
    LogEnter(QStringLiteral("GetPos1"));
    TResizeRunRaceDriver& Cars = *Race->Drivers[0];
    Cars.Position1.Clear();
    const int Slots = LivePreferences->MaximumCarsInRace;
    std::vector<bool> Placed(size_t(Slots) + 1, false);
    int Count = 0;
    for (int Pass = 1; Pass <= Slots; ++Pass) {
        int Best = 0;
        int32_t BestTime = NoColumnTime;
        for (int Slot = 1; Slot <= Slots; ++Slot) {
            if (Placed[size_t(Slot)] || Cars.LapsDone.GetValue(Slot) <= 0)
                continue;
            const int32_t Time = Cars.RaceTimes.GetValue(Slot, Column);
            // Only a strictly shorter time replaces the best, so equal times go to the lower slot.
            if (Time < BestTime) {
                BestTime = Time;
                Best = Slot;
            }
        }
        if (Best == 0)
            break;
        Placed[size_t(Best)] = true;
        Cars.Position1.SetValue(Best, Pass);
        ++Count;
    }
    for (int Slot = 1; Slot <= Slots; ++Slot)
        if (Cars.Position1.GetValue(Slot) <= 0)
            Cars.Position1.SetValue(Slot, -(++Count));
    LogExit(QStringLiteral("GetPos1"));
}

uint16_t GetFirstLap(TResizeRunRace* Race)
{
    LogEnter(QStringLiteral("GetFirstLap"));
    QChar Method;
    uint16_t Value = 0;
    int Round = 0;
    if (Race) {
        Method = GetStartMethod(Race, 0);
        Value = Race->FinalsStart;
        Round = Race->RndNo;
    } else {
        Method = GetStartMethod(nullptr, OverallRaceNumber);
        Value = uint16_t(RaceData->FinalsStart.GetValue(OverallRaces->RacePointer.GetValue(OverallRaceNumber)));
        Round = OverallRaces->RoundNo.GetValue(OverallRaceNumber);
    }
    const bool FirstCrossingIsStart = Method == QChar(START_FASTEST_LAPS) || Method == QChar(START_IFMAR_CALLED)
                                   || Method == QChar(START_IFMAR_UNCALLED);
    // The round matters as well as the method: in a round after the heats the FinalsStart value
    // holds even for these three start methods.
    const uint16_t Result = FirstCrossingIsStart && Round <= NumberOfHeatRounds ? 0 : Value;
    LogText(QStringLiteral("GetFirstLap"), QStringLiteral("GetFirstLap, ") + Method + QLatin1Char(' ') + QString::number(Result));
    LogExit(QStringLiteral("GetFirstLap"));
    return Result;
}
