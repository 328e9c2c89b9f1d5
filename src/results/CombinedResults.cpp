/*
 * Combines the laps and times of several heats, rounds or legs into one order of drivers.
 * CombineAndRank fetches drivers and results, ranks each column by distance to award points, sorts
 * every driver's columns best first, adds up the counted ones and ranks the totals.
 * GetCombinedPositions does both kinds of ranking and reads whatever the total fields hold at that
 * moment. Sorting has to come before adding up, because the dropped columns are simply those left
 * at the end. Ties from nested rankings meet in CalculationTies, so that the outermost calculation
 * reports them in one message.
 */
#include "results/CombinedResults.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/Validations.h"
#include "model/WorkingTables.h"
#include "results/CombineChoices.h"
#include "results/ResultsServices.h"
#include "results/StoredResults.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Times that differ by less than this are the same time.
constexpr double TieTolerance = 0.0005;
// Marks a column without a result. It is compared with ==, so exactly this value has to be stored.
constexpr double NoResultTime = 999999.0;
// A column wiped for a tie-break: no laps and a time behind every real one.
constexpr double WipedTime = 999998.0;
constexpr int32_t NotStartedPoints = 100000;
// The message that tells a calculation's unresolved ties.
constexpr uint16_t UnresolvedTieMessage = 38;

const QString PositionsLogName = QStringLiteral("GetAggregatePositions");

// Heats take columns 1 to Heats() and legs the Legs() columns after them: with 5 heats and 3 legs,
// the legs lie in columns 6 to 8.
int Heats() { return NumberOfHeatRounds; }
int Legs() { return NumberOfFinalRounds; }

bool ValidSource(QChar Source)
{
    return Source == QLatin1Char('H') || Source == QLatin1Char('L') || Source == QLatin1Char('R');
}

// Rounds and heats share the columns from 1 on; only legs start behind the heats.
int CombinedResultsFirstColumn(QChar Source) { return Source == QLatin1Char('L') ? Heats() + 1 : 1; }
// For 'H' the range runs on over the leg columns, where CombineAndRank stores 0 points past
// List.Aggns.
int LastColumn(QChar Source) { return Source == QLatin1Char('R') ? Heats() : Heats() + Legs(); }
// Points are indexed from 1 for every source, so a column minus this offset is its place in
// AggnPts: with 5 heats, leg column 7 has its points at 2.
int LegOffset(QChar Source) { return Source == QLatin1Char('L') ? Heats() : 0; }

// Letters other than 'L' and 'R' fall back on the heats' setting; SortRndLegs can be called with
// such letters.
QChar CombineMethodOf(QChar Source)
{
    const TPreferences& Prefs = *LivePreferences;
    if (Source == QLatin1Char('L'))
        return Prefs.CombineMethodLegs;
    if (Source == QLatin1Char('R'))
        return Prefs.CombineMethodRounds;
    return Prefs.CombineMethodHeats;
}

QChar TieMethodOf(QChar Source)
{
    const TPreferences& Prefs = *LivePreferences;
    if (Source == QLatin1Char('L'))
        return Prefs.TieMethodLegs;
    if (Source == QLatin1Char('R'))
        return Prefs.TieMethodRounds;
    return Prefs.TieMethodHeats;
}

// The points table of a sort letter; null for letters that count higher as better.
const TResizeInteger* PointsTableOf(QChar Letter)
{
    const TPreferences& Prefs = *LivePreferences;
    if (Letter == QLatin1Char('H') || Letter == QLatin1Char('I') || Letter == QLatin1Char('Q'))
        return &Prefs.PointsHeats;
    if (Letter == QLatin1Char('L'))
        return &Prefs.PointsLegs;
    if (Letter == QLatin1Char('R'))
        return &Prefs.PointsRounds;
    return nullptr;
}

// A table counts higher as better when its first entry is at least its second.
bool HigherIsBetter(const TResizeInteger* Table) { return !Table || Table->GetValue(1) >= Table->GetValue(2); }

// +1 when the first result is better (more laps, or equal laps and a time lower by more than the
// tolerance), -1 when the second is, 0 when they are the same.
int CompareDistance(int32_t LapsA, double TimeA, int32_t LapsB, double TimeB)
{
    if (LapsA != LapsB)
        return LapsA > LapsB ? 1 : -1;
    // Times of 300.0000 and 300.0004 are the same, 300.0000 and 300.0010 are not.
    if (std::abs(TimeA - TimeB) < TieTolerance)
        return 0;
    return TimeA < TimeB ? 1 : -1;
}

// +1 when A is the better score: 3 against 5 gives +1 when lower wins and -1 when higher wins.
int ComparePoints(int32_t A, int32_t B, bool Higher)
{
    if (A == B)
        return 0;
    return (A > B) == Higher ? 1 : -1;
}

// For heats and rounds the number can be a percentage of List.Aggns, so Aggns must be filled in
// before this is asked.
int Dropped(QChar Source, const TResizeTempDriver& List, uint16_t Race)
{
    if (Source == QLatin1Char('L'))
        return RaceData->DroppedLegs.GetValue(Race);
    return GetNumberOfDropped(Source, List.Aggns, Race);
}

// The points of a driver who did not start a round, or Placed when the rule keeps them.
int32_t NotStartedValue(QChar Rule, int32_t User, bool Higher, int Drivers, int32_t Placed)
{
    if (Rule == DNSLetter::NoPoints)
        return Higher ? -NotStartedPoints : NotStartedPoints;
    // The user's value works as a penalty: 50 is stored as -50 where higher wins and as 50 where
    // lower wins.
    if (Rule == DNSLetter::UserPoints)
        return Higher ? -User : User;
    // Where lower wins, 0 would be the best score, so the number of drivers is given instead: 12
    // in a field of 12.
    if (Rule == DNSLetter::ZeroPoints)
        return Higher ? 0 : Drivers;
    return Placed;
}

// Swaps column j with the next one. Laps, time and original round must move together, or
// AggnOrgRnd would no longer tell which round a result came from. The points have their own index
// k.
void SwapColumns(TResizeTempDriver& List, int Slot, int j, int k, bool SwapPoints)
{
    const int32_t Laps = List.LapsRnd.GetValue(Slot, j);
    List.LapsRnd.SetValue(Slot, j, List.LapsRnd.GetValue(Slot, j + 1));
    List.LapsRnd.SetValue(Slot, j + 1, Laps);
    const double Time = List.TimesRnd.GetValue(Slot, j);
    List.TimesRnd.SetValue(Slot, j, List.TimesRnd.GetValue(Slot, j + 1));
    List.TimesRnd.SetValue(Slot, j + 1, Time);
    const int32_t Round = List.AggnOrgRnd.GetValue(Slot, j);
    List.AggnOrgRnd.SetValue(Slot, j, List.AggnOrgRnd.GetValue(Slot, j + 1));
    List.AggnOrgRnd.SetValue(Slot, j + 1, Round);
    if (SwapPoints) {
        const int32_t Points = List.AggnPts.GetValue(Slot, k);
        List.AggnPts.SetValue(Slot, k, List.AggnPts.GetValue(Slot, k + 1));
        List.AggnPts.SetValue(Slot, k + 1, Points);
    }
}

// SortRndLegs with the combine method the caller holds (a combination may hold its own).
void SortColumns(QChar Source, QChar CombineMethod, TResizeMatchDriverInfo& Match, TResizeTempDriver& List, bool ByDistance)
{
    // The legs are the default range. 'A' widens it to heats and legs, and the letters below take
    // just the rounds reported for the race.
    int First = Heats() + 1;
    int Last = Heats() + Legs();
    if (Source == QLatin1Char('A')) {
        First = 1;
    } else if (QStringLiteral("DHIQR").contains(Source)) {
        First = 1;
        Last = GetNumberOfRounds(Match.Race, true);
    }
    bool Distance = ByDistance;
    // For 'H', 'L' and 'R' the combine method chooses between distance and points. Of the other
    // letters 'A', 'D' and 'I' sort by distance and the rest by points.
    if (!Distance) {
        if (Source == QLatin1Char('H') || Source == QLatin1Char('L') || Source == QLatin1Char('R'))
            Distance = CombineMethod == CombineLetter::Distance;
        else
            Distance = Source == QLatin1Char('A') || Source == QLatin1Char('D') || Source == QLatin1Char('I');
    }
    const bool Higher = HigherIsBetter(PointsTableOf(Source));
    // 'D' sorts the heat columns while AggnPts holds the points of the legs, so these must stay
    // where they are.
    const bool SwapPoints = Source != QLatin1Char('D');
    // A bubble sort with as many passes as columns, which is enough to bring any order into place.
    const int Passes = Last - First + 1;
    for (int Slot = 1; Slot <= Match.Drivers; ++Slot) {
        if (List.DriverData.Name.GetValue(Slot, 1).trimmed().isEmpty())
            continue;
        for (int Pass = 0; Pass < Passes; ++Pass) {
            for (int j = First; j < Last; ++j) {
                const int k = j - First + 1;
                const int32_t LapsJ = List.LapsRnd.GetValue(Slot, j);
                const int32_t LapsN = List.LapsRnd.GetValue(Slot, j + 1);
                const double TimeJ = List.TimesRnd.GetValue(Slot, j);
                const double TimeN = List.TimesRnd.GetValue(Slot, j + 1);
                bool Swap = false;
                if (Distance) {
                    // Strict comparisons leave equal results where they are. TieTolerance is not
                    // applied here.
                    Swap = LapsN > LapsJ || (LapsN == LapsJ && TimeJ > TimeN);
                } else {
                    const int32_t PtsJ = List.AggnPts.GetValue(Slot, k);
                    const int32_t PtsN = List.AggnPts.GetValue(Slot, k + 1);
                    // Equal points are ordered by laps and time. Where lower wins, a 0 with
                    // NoResultTime is an empty column and not a best score: after a 3 it stays
                    // behind, although 0 is less than 3.
                    if (PtsJ == PtsN)
                        Swap = LapsN > LapsJ || (LapsN == LapsJ && TimeJ > TimeN);
                    else if (Higher)
                        Swap = PtsN > PtsJ;
                    else
                        Swap = (PtsN < PtsJ && (PtsN != 0 || TimeN != NoResultTime)) ||
                               (PtsJ == 0 && TimeN == NoResultTime && k < List.Aggns);
                }
                if (Swap)
                    SwapColumns(List, Slot, j, k, SwapPoints);
            }
        }
    }
}

// The ranking's view of one source: where its columns lie and how its totals compare.
struct TRanking {
    QChar Source;
    QChar Tie;
    bool Distance = false;
    bool Higher = true;  // of totals and points
    int First = 1;
    // Subtracted from a column to get its index in AggnPts.
    int Offset = 0;
    int Dropped = 0;
    int Excluded = 0;
    const TResizeTempDriver* List = nullptr;
    // The same drivers with their columns sorted by distance and, for some methods, partly wiped.
    // The distance tie-breaks read it because List keeps its order by points.
    const TResizeTempDriver* Copy = nullptr;
};

// The best column (more laps, then lower time) of Slot among From..To.
int BestColumn(const TResizeTempDriver& List, int Slot, int From, int To)
{
    // Equal columns keep the earlier one, and an empty range gives From.
    int Best = From;
    for (int c = From + 1; c <= To; ++c)
        if (CompareDistance(List.LapsRnd.GetValue(Slot, c), List.TimesRnd.GetValue(Slot, c),
                            List.LapsRnd.GetValue(Slot, Best), List.TimesRnd.GetValue(Slot, Best)) > 0)
            Best = c;
    return Best;
}

// v and b are slots, cv and cb their columns; the two columns may differ.
int CompareColumns(const TResizeTempDriver& List, int v, int cv, int b, int cb)
{
    return CompareDistance(List.LapsRnd.GetValue(v, cv), List.TimesRnd.GetValue(v, cv), List.LapsRnd.GetValue(b, cb),
                           List.TimesRnd.GetValue(b, cb));
}

// The laps and time of the first column decide, a candidate without a time there going first.
int FirstColumnDecides(const TRanking& R, int v, int b)
{
    // Rounds fall back on their own first column: they never fill a leg column.
    const int Column = R.Source == QLatin1Char('L') ? Heats() + 1 : 1;
    const TResizeTempDriver& L = *R.List;
    const int32_t LapsV = L.LapsRnd.GetValue(v, Column);
    const int32_t LapsB = L.LapsRnd.GetValue(b, Column);
    if (LapsV != LapsB)
        return LapsV > LapsB ? 1 : -1;
    // Times are compared exactly here, without TieTolerance.
    const double TimeV = L.TimesRnd.GetValue(v, Column);
    const double TimeB = L.TimesRnd.GetValue(b, Column);
    if (TimeV == NoResultTime || TimeV < TimeB)
        return 1;
    return TimeV == TimeB ? 0 : -1;
}

// +1 when candidate v beats the best so far b on the tie method, -1 when b stays, 0 tied.
int TieBreak(const TRanking& R, int v, int b)
{
    const TResizeTempDriver& L = *R.List;
    const int LastLeg = Heats() + Legs();
    const QChar T = R.Tie;
    if (T == TieLetter::FastestResult) {
        // The last R.Dropped columns of the range are left out: with 5 heats and 1 dropped, the
        // best is sought in columns 1 to 4.
        const int To = (R.Source == QLatin1Char('L') ? LastLeg : Heats()) - R.Dropped;
        return CompareColumns(L, v, BestColumn(L, v, R.First, To), b, BestColumn(L, b, R.First, To));
    }
    if (T == TieLetter::ExamOneDroppedThenDistance || T == TieLetter::ExamDroppedThenDistance || T == TieLetter::ExamDroppedThenQualify) {
        // The sort put the dropped columns behind the kept ones. With List.Aggns 5 and 2 dropped,
        // heats start here at column 4. The first difference decides.
        for (int c = R.First + L.Aggns - R.Dropped; c <= LastLeg; ++c) {
            const int Result = R.Distance ? CompareColumns(L, v, c, b, c)
                                          : ComparePoints(L.AggnPts.GetValue(v, c - R.Offset),
                                                          L.AggnPts.GetValue(b, c - R.Offset), R.Higher);
            if (Result != 0)
                return Result;
            // This method looks at one dropped column only and then goes on to the distance
            // comparison below.
            if (T == TieLetter::ExamOneDroppedThenDistance)
                break;
        }
    }
    if (T == TieLetter::ExamOneDroppedThenDistance || T == TieLetter::DistanceInCounted || T == TieLetter::ExamDroppedThenDistance || T == TieLetter::DistanceInDropped) {
        const TResizeTempDriver& C = *R.Copy;
        // 'C' examines the counted columns, which the copy's sort puts first. 'R' examines the
        // dropped ones: on points it wiped the counted columns, which the sort moved behind, so
        // it starts at the first column too; on distance nothing was wiped and the dropped
        // columns follow the counted ones.
        const bool FromFirst = T == TieLetter::DistanceInCounted || (T == TieLetter::DistanceInDropped && !R.Distance);
        const int Start = R.First + (FromFirst ? 0 : L.Aggns - R.Dropped - R.Excluded);
        int cv = Start;
        int cb = Start;
        // Each driver starts from his own best column, so from here on the two may be compared in
        // different columns.
        if (T == TieLetter::ExamOneDroppedThenDistance) {
            cv = BestColumn(C, v, Start, LastLeg);
            cb = BestColumn(C, b, Start, LastLeg);
        }
        // LastLeg is merely an upper bound for the other methods; the column tests in the loop end
        // it earlier.
        const int Count = T == TieLetter::DistanceInCounted ? L.Aggns - R.Dropped : LastLeg;
        for (int n = 0; n < Count && cv <= LastLeg && cb <= LastLeg; ++n, ++cv, ++cb)
            if (const int Result = CompareColumns(C, v, cv, b, cb); Result != 0)
                return Result;
    }
    // Reads the heat columns even when legs are ranked. CombineAndRank therefore fetches the heats
    // for these two methods and sorts them best first before the final ranking.
    if (T == TieLetter::ExamQualify || T == TieLetter::ExamDroppedThenQualify) {
        for (int c = 1; c <= Heats(); ++c) {
            const int32_t LapsV = L.LapsRnd.GetValue(v, c);
            const int32_t LapsB = L.LapsRnd.GetValue(b, c);
            if (LapsV != LapsB)
                return LapsV > LapsB ? 1 : -1;
            const double TimeV = L.TimesRnd.GetValue(v, c);
            const double TimeB = L.TimesRnd.GetValue(b, c);
            if (TimeV != TimeB)
                return TimeV < TimeB ? 1 : -1;
        }
        return 0;
    }
    if (T == TieLetter::BestCountedPoints) {
        if (const int Result = ComparePoints(L.AggnPts.GetValue(v, 1), L.AggnPts.GetValue(b, 1), R.Higher); Result != 0)
            return Result;
        const int Column = 1 + R.Offset;
        const int32_t LapsV = L.LapsRnd.GetValue(v, Column);
        const int32_t LapsB = L.LapsRnd.GetValue(b, Column);
        if (LapsV != LapsB)
            return LapsV > LapsB ? 1 : -1;
        // b minus v, so a positive difference means v was faster: 300.2 against 300.0 gives 0.2
        // and v wins.
        const double Difference = L.TimesRnd.GetValue(b, Column) - L.TimesRnd.GetValue(v, Column);
        if (Difference >= TieTolerance)
            return 1;
        return std::abs(Difference) < TieTolerance ? 0 : -1;
    }
    // The number of leading columns that make up the total, once the dropped and excluded ones are
    // taken off.
    const int Counted = L.Aggns - R.Dropped - R.Excluded;
    if (T == TieLetter::BestCountedOffRoad) {
        // Only the best counted score of each driver is compared; when these are equal, the first
        // column's laps and time decide.
        int32_t BestV = L.AggnPts.GetValue(v, 1);
        int32_t BestB = L.AggnPts.GetValue(b, 1);
        for (int k = 2; k <= Counted; ++k) {
            if (ComparePoints(L.AggnPts.GetValue(v, k), BestV, R.Higher) > 0)
                BestV = L.AggnPts.GetValue(v, k);
            if (ComparePoints(L.AggnPts.GetValue(b, k), BestB, R.Higher) > 0)
                BestB = L.AggnPts.GetValue(b, k);
        }
        if (const int Result = ComparePoints(BestV, BestB, R.Higher); Result != 0)
            return Result;
        return FirstColumnDecides(R, v, b);
    }
    // Compares the counted scores one after another. Where lower wins, 1+2+4 and 1+3+3 both make
    // 7, the first scores are equal, and the 2 beats the 3.
    if (T == TieLetter::BestCountedOnRoad) {
        for (int k = 1; k <= Counted; ++k)
            if (const int Result = ComparePoints(L.AggnPts.GetValue(v, k), L.AggnPts.GetValue(b, k), R.Higher); Result != 0)
                return Result;
        return FirstColumnDecides(R, v, b);
    }
    // NoTieBreak and unknown letters end here as a tie. The driver found first then stays ahead,
    // since only +1 replaces him.
    return 0;
}

// Laps of -1 sort behind even a column with 0 laps, so the wiped columns end up last.
void WipeColumns(TResizeTempDriver& Copy, int Drivers, int From, int To)
{
    for (int Slot = 1; Slot <= Drivers; ++Slot)
        for (int c = From; c <= To; ++c) {
            Copy.LapsRnd.SetValue(Slot, c, -1);
            Copy.TimesRnd.SetValue(Slot, c, WipedTime);
        }
}

// Leaves a driver out only for a points score whose setting says so; with PointScore 0 nobody is
// skipped.
bool SkippedForPointScore(const TResizeTempDriver& List, int Slot, int PointScore)
{
    if (PointScore <= 0 || !LivePreferences->DPSSkipDisqualify.GetValue(PointScore))
        return false;
    const TResizeDriver& D = List.DriverData;
    return D.DisqFromDPS.GetValue(Slot, 1) || IsDPSDisqualified(PointScore, D.ID1.GetValue(Slot, 1), D.ID2.GetValue(Slot, 1));
}

// The drivers a ranking left tied, by their slots in its list: drivers tied with each other,
// directly or through another, form one group.
class TUnresolvedTies {
public:
    // Joins the groups of both drivers by hanging the higher root under the lower. After the ties
    // 3-5 and 5-2, 5 points to 3 and 3 to 2, so all three share root 2.
    void Add(int a, const QString& NameA, int b, const QString& NameB)
    {
        FNames.emplace(a, NameA);
        FNames.emplace(b, NameB);
        const int RootA = Root(a);
        const int RootB = Root(b);
        if (RootA != RootB)
            FParent[std::max(RootA, RootB)] = std::min(RootA, RootB);
    }
    // "between " and the names of a group, a line a group, groups and names in slot order.
    QStringList Lines() const
    {
        // A map keeps its keys sorted, which gives both the groups and the names within them in
        // slot order.
        std::map<int, QStringList> Groups;
        for (const auto& [Slot, Name] : FNames)
            Groups[Root(Slot)] << Name;
        QStringList Lines;
        for (const auto& [First, Names] : Groups)
            Lines << QStringLiteral("between ") + Names.join(QLatin1Char(','));
        return Lines;
    }

private:
    // Follows the links up to a slot without a parent. Links lead to a lower slot, so the loop
    // ends, and the root is the lowest slot of its group.
    int Root(int Slot) const
    {
        for (auto Up = FParent.find(Slot); Up != FParent.end(); Up = FParent.find(Slot))
            Slot = Up->second;
        return Slot;
    }

    std::map<int, int> FParent;
    std::map<int, QString> FNames;
};

// The calculation under way gathers the groups of its rankings' ties here; none between
// calculations.
QStringList* CalculationTies = nullptr;

// One calculation: the outermost (a combined result, or a ranking made on its own) gathers the
// ties of every ranking within it, a group once, and tells them once, in one message.
class TTieCalculation {
public:
    // Only the object that finds CalculationTies null becomes the owner. Those created inside its
    // lifetime leave the pointer alone and tell nothing themselves.
    TTieCalculation() : FOwner(CalculationTies == nullptr)
    {
        if (FOwner)
            CalculationTies = &FTies;
    }
    // Resets the pointer on each way out, early returns included, so it cannot point to a list
    // that is gone.
    ~TTieCalculation()
    {
        if (FOwner)
            CalculationTies = nullptr;
    }
    // CalculationTies points into this object, so a copy would confuse who owns the list.
    TTieCalculation(const TTieCalculation&) = delete;
    TTieCalculation& operator=(const TTieCalculation&) = delete;

    // A ranking's groups of tied drivers, each group not yet gathered.
    static void Gather(const TUnresolvedTies& Ranking)
    {
        // Needs a living TTieCalculation, because CalculationTies is used without a null check.
        for (const QString& Group : Ranking.Lines())
            if (!CalculationTies->contains(Group))
                *CalculationTies << Group;
    }
    void Tell(bool Quiet) const
    {
        if (FOwner && !Quiet && !FTies.isEmpty())
            DisplayDialog(UnresolvedTieMessage, DialogMessages[UnresolvedTieMessage] + FTies.join(QStringLiteral("\r\n")));
    }

private:
    bool FOwner;
    QStringList FTies;
};

bool CombineAndRank(uint16_t Round, QChar Source, uint16_t Race, bool IncludeAll, TResizeMatchDriverInfo& Match,
                    TResizeTempDriver& List, uint16_t Kind, bool Quiet, int PointScore, bool ExcludeSuperPole);

}  // namespace

// Method 2 reads the setting as a percentage of Rounds, rounded down: 30 of 5 rounds is 1.5 and
// drops 1, 40 drops 2. The 0.01 keeps a whole number from falling to the one below through
// floating-point error. Otherwise the setting is the count itself, and unknown kinds drop nothing.
uint16_t GetNumberOfDropped(QChar Kind, int Rounds, uint16_t Race)
{
    if (Kind == QLatin1Char('H') || Kind == QLatin1Char('R')) {
        const int Drop = RaceData->DropHeatsQualifying.GetValue(Race);
        if (RaceData->DropHeatsQualifyingMethod.GetValue(Race) == 2)
            return uint16_t(std::floor(Rounds * Drop / 100.0 + 0.01));
        return uint16_t(Drop);
    }
    if (Kind == QLatin1Char('L'))
        return uint16_t(RaceData->DroppedLegs.GetValue(Race));
    return 0;
}

// Uses the combine method from the settings, whereas CombineAndRank hands SortColumns its own,
// which may have fallen back to distance.
void SortRndLegs(QChar Source, TResizeMatchDriverInfo& Match, TResizeTempDriver& List, bool ByDistance)
{
    SortColumns(Source, CombineMethodOf(Source), Match, List, ByDistance);
}

// Ranks List by the totals stored in it and writes only RacePosition: 1, 2, 3 and on for the
// placed, negative numbers for the rest. The caller must have filled the totals, and sorted the
// columns if a tie-break is to read them. Drivers whose total is not above Minimum get no place.
void GetCombinedPositions(QChar Source, QChar Method, int Minimum, int PointScore, int Excluded, bool Quiet,
                          TResizeTempDriver& List, TResizeMatchDriverInfo& Match)
{
    LogText(PositionsLogName, QStringLiteral("GetCombinedPositions,%1,%2,%3").arg(Source).arg(Method).arg(Minimum));
    if (!ShowAssertionFailure(PositionsLogName, QStringLiteral("RoundsLegsHeats option"), ValidSource(Source)))
        return;
    TRanking R;
    R.Source = Source;
    R.Tie = TieMethodOf(Source);
    R.Distance = Method == CombineLetter::Distance;
    // Laps count higher as better whatever the points table says.
    R.Higher = R.Distance || HigherIsBetter(PointsTableOf(Source));
    R.First = CombinedResultsFirstColumn(Source);
    R.Offset = LegOffset(Source);
    R.Dropped = Dropped(Source, List, Match.Race);
    R.Excluded = Excluded;
    R.List = &List;
    const int Drivers = Match.Drivers;

    TResizeTempDriver Copy;
    List.CopyTo(&Copy);
    // Wiping has to precede the sort, which then moves the wiped columns to the end. With 5 heats,
    // 3 legs and 1 dropped, 2 are kept: DistanceInCounted wipes column 8 and DistanceInDropped
    // columns 6 and 7.
    if (!R.Distance) {
        const int Kept = List.Aggns - R.Dropped;
        const bool Legs = Source == QLatin1Char('L');
        if (R.Tie == TieLetter::DistanceInCounted)
            WipeColumns(Copy, Drivers, (Legs ? Heats() : 0) + Kept + 1, Legs ? Heats() + ::Legs() : Heats());
        else if (R.Tie == TieLetter::DistanceInDropped)
            WipeColumns(Copy, Drivers, Legs ? Heats() + 1 : 1, (Legs ? Heats() : 0) + Kept);
    }
    SortColumns(Source, CombineMethodOf(Source), Match, Copy, true);
    R.Copy = &Copy;
    // Makes this ranking report its own ties when it is called alone; within GetCombinedResult it
    // is not the owner and stays silent.
    const TTieCalculation Ties;
    TUnresolvedTies RankingTies;

    auto Total = [&](int Slot) { return R.Distance ? List.AggnTotLaps.GetValue(Slot) : List.AggnTotPts.GetValue(Slot); };
    // On points the time is the same 0 for everyone, so equal points go straight to the tie-break.
    auto Time = [&](int Slot) { return R.Distance ? List.AggnTotTime.GetValue(Slot) : 0.0; };

    // -1 stands for not placed yet; the loop after the ranking replaces what is left of it.
    for (int Slot = 1; Slot <= Drivers; ++Slot)
        List.DriverData.RacePosition.SetValue(Slot, 1, -1);
    std::vector<bool> Placed(size_t(Drivers) + 1, false);
    int PlacedCount = 0;
    // Each pass picks the best driver still without a place. A pass that finds none changes
    // nothing.
    for (int m = 1; m <= Drivers; ++m) {
        int Best = 0;
        // Worse than any total that may be placed, so the first candidate can win: a total of 0
        // beats -1 where higher wins, and one below 999999 wins where lower does.
        int32_t BestTotal = R.Higher ? -1 : 999999;
        double BestTime = -1.0;
        for (int v = 1; v <= Drivers; ++v) {
            if (SkippedForPointScore(List, v, PointScore) || Placed[size_t(v)] || Total(v) <= Minimum)
                continue;
            const int32_t TotalV = Total(v);
            bool Beats = false;
            // Different totals decide at once. Equal laps go to the lower total time, and only
            // times within the tolerance reach the tie-break.
            if (Best == 0 || TotalV != BestTotal) {
                Beats = ComparePoints(TotalV, BestTotal, R.Higher) > 0;
            } else if (R.Distance && BestTime - Time(v) > TieTolerance) {
                Beats = true;
            } else if (!R.Distance || std::abs(Time(v) - BestTime) < TieTolerance) {
                const int Result = TieBreak(R, v, Best);
                Beats = Result > 0;
                // Ties at a total of 0 are not reported.
                if (Result == 0 && TotalV > 0)
                    RankingTies.Add(Best, List.DriverData.Name.GetValue(Best, 1), v, List.DriverData.Name.GetValue(v, 1));
            }
            if (Beats) {
                Best = v;
                BestTotal = TotalV;
                BestTime = Time(v);
            }
        }
        if (Best != 0 && BestTotal != -1 && BestTime != -1.0) {
            List.DriverData.RacePosition.SetValue(Best, 1, ++PlacedCount);
            Placed[size_t(Best)] = true;
        }
    }
    // The unplaced are numbered on after the placed, in slot order: with 8 of 10 placed they get
    // -9 and -10. The size is thus still a usable place, which CombineAndRank relies on when it
    // awards points.
    int Unplaced = 0;
    for (int Slot = 1; Slot <= Drivers; ++Slot)
        if (List.DriverData.RacePosition.GetValue(Slot, 1) < 0)
            List.DriverData.RacePosition.SetValue(Slot, 1, -(PlacedCount + ++Unplaced));
    TTieCalculation::Gather(RankingTies);
    Ties.Tell(Quiet);
}

bool GetCombinedResult(uint16_t Round, QChar Source, uint16_t Race, bool IncludeAll, TResizeMatchDriverInfo& Match,
                       TResizeTempDriver& List, uint16_t Kind, bool Quiet, int PointScore, bool ExcludeSuperPole)
{
    // The ties of every ranking the calculation makes are told once, when its ranking stands.
    const TTieCalculation Ties;
    const bool Ranked = CombineAndRank(Round, Source, Race, IncludeAll, Match, List, Kind, Quiet, PointScore, ExcludeSuperPole);
    if (Ranked)
        Ties.Tell(Quiet);
    return Ranked;
}

namespace {

// With Kind 2 the List and Match handed in are used as they are and only the current round's
// column gets points. Kind 1 stops once the results are fetched and returns false even when that
// worked. Any other Kind runs through fetching, points, sorting, adding up and ranking.
bool CombineAndRank(uint16_t Round, QChar Source, uint16_t Race, bool IncludeAll, TResizeMatchDriverInfo& Match,
                    TResizeTempDriver& List, uint16_t Kind, bool Quiet, int PointScore, bool ExcludeSuperPole)
{
    const QString LogName = QStringLiteral("GetCombinedResult");
    RecordBoundaryCall(LogName, Round, Source, Race, IncludeAll, Kind, Quiet, PointScore, ExcludeSuperPole);
    LogText(LogName, QStringLiteral("GetCombinedResult,%1,%2,%3").arg(Source).arg(Race).arg(BooleanToLogText(IncludeAll)));
    // A handed-in source replaces the whole calculation, including the checks below.
    if (const TStoredResultsSource Handed = StoredResultsSource.Get())
        return Handed("GetCombinedResult", Race, Source.unicode(), List, Match);
    if (!ShowAssertionFailure(LogName, QStringLiteral("RoundsLegsHeats option"), ValidSource(Source)))
        return false;
    if (Race == 0) {
        PopupError(QStringLiteral("Unsupported call to GetCombinedResult"));
        return false;
    }
    const TPreferences& Prefs = *LivePreferences;
    const bool Legs = Source == QLatin1Char('L');
    const bool Rounds = Source == QLatin1Char('R');
    // A final's legs are raced by those promoted into it as well; the heats by each driver of the
    // class once, from the row he was entered in.
    if (Kind != 2)
        ResultsCall::GetDrivers(Race, Legs ? 2 : 1, ExcludeSuperPole, Legs, List, Match);
    const int Excluded = Source == QLatin1Char('H') ? GetNumberOfExcludedRounds(Race, Round) : 0;

    if (Kind != 2) {
        bool Gathered = false;
        if (Legs) {
            // These two tie-breaks read the heat columns, so the heats must be fetched along with
            // the legs.
            const bool WithHeats = Prefs.TieMethodLegs == TieLetter::ExamQualify || Prefs.TieMethodLegs == TieLetter::ExamDroppedThenQualify || IncludeAll;
            Gathered = GetResults(Race, WithHeats ? 4 : 3, Round, Match, List, false, Quiet);
        } else {
            Gathered = GetResults(Race, Prefs.QualIncludeAll && IncludeAll ? 15 : 9, Round, Match, List, false, Quiet);
        }
        if (!Gathered || Kind == 1)
            return false;
    }

    // The method of this combination only: a fallback to distance must not reach the settings.
    QChar CombineMethod = CombineMethodOf(Source);
    // The user may switch to distance for this one calculation; answering No gives it up.
    if (Rounds && CombineMethod != CombineLetter::Distance && Match.Races > 1) {
        if (!PopupAskYesNo(QStringLiteral("Combining"),
                           QStringLiteral("Cannot combine on Rounds and Points if more than one race-Use Distance? "
                                          "(otherwise will abort)")))
            return false;
        CombineMethod = CombineLetter::Distance;
    }

    const int First = CombinedResultsFirstColumn(Source);
    const int Drivers = Match.Drivers;
    if (CombineMethod != CombineLetter::Distance) {
        int From = First;
        int To = LastColumn(Source);
        if (Kind == 2) {
            // Narrows the range to the round under way: from 1 to 5, round 3 leaves 3 to 3. A
            // round outside the range makes From greater than To, and no points are given.
            const int Next = OverallRaces->RoundNo.GetValue(OverallRaceNumber);
            From = std::max(From, Next);
            To = std::min(To, Next);
        }
        const TResizeInteger* Table = PointsTableOf(Source);
        const bool Higher = HigherIsBetter(Table);
        const QChar DNSRule = Rounds ? Prefs.PointsRoundsDNSDrivers : Prefs.PointsQualifyingDNSDrivers;
        const int32_t DNSUser = Rounds ? Prefs.PointsRoundsDNSUser : Prefs.PointsQualifyingDNSUser;
        for (int c = From; c <= To; ++c) {
            for (int Slot = 1; Slot <= Drivers; ++Slot) {
                // Puts the single column into the total fields, so that GetCombinedPositions ranks
                // this round alone. The real totals overwrite them further down.
                List.AggnTotLaps.SetValue(Slot, List.LapsRnd.GetValue(Slot, c));
                List.AggnTotTime.SetValue(Slot, List.TimesRnd.GetValue(Slot, c));
            }
            GetCombinedPositions(Source, CombineLetter::Distance, -1, PointScore, Excluded, Quiet, List, Match);
            for (int Slot = 1; Slot <= Drivers; ++Slot) {
                // A negative original round gets no new points; the stored ones stay.
                if (List.AggnOrgRnd.GetValue(Slot, c) < 0)
                    continue;
                // Unplaced drivers carry negative positions that continue the count, so the size
                // gives them a place behind the others.
                const int Place = std::abs(List.DriverData.RacePosition.GetValue(Slot, 1));
                const int k = c - First + 1;
                const double Time = List.AggnTotTime.GetValue(Slot);
                // Both a time near 0 and the NoResultTime mark count as not started.
                const bool NotStarted = Time < 0.01 || Time == NoResultTime;
                int32_t Points = 0;
                if (Legs) {
                    // The place gives the points, a missing time replaces them with the worst
                    // score, and PointsLegsUseLaps overrides both with the laps, so this order
                    // matters.
                    Points = Table->GetValue(Place);
                    if (Time == NoResultTime || (Prefs.PointsZeroLegs && Time < 0.01))
                        Points = Higher ? 0 : Drivers;
                    if (Prefs.PointsLegsUseLaps)
                        Points = List.LapsRnd.GetValue(Slot, c);
                } else if (Rounds) {
                    // A round is scored within the class: a driver fifth overall with two of his
                    // class ahead takes the third entry of the table.
                    const int32_t Class = List.DriverData.InAnotherClass.GetValue(Slot, 1);
                    int Ahead = 0;
                    for (int Other = 1; Other <= Drivers; ++Other)
                        if (List.DriverData.InAnotherClass.GetValue(Other, 1) == Class &&
                            std::abs(List.DriverData.RacePosition.GetValue(Other, 1)) < Place)
                            ++Ahead;
                    Points = Table->GetValue(Ahead + 1);
                    if (NotStarted)
                        Points = NotStartedValue(DNSRule, DNSUser, Higher, Drivers, Points);
                } else if (c <= First + List.Aggns - 1) {
                    // Heat columns past List.Aggns do not get here and keep 0 points.
                    Points = Table->GetValue(Place);
                    if (NotStarted)
                        Points = NotStartedValue(DNSRule, DNSUser, Higher, Drivers, Points);
                    if (List.AggnOrgRnd.GetValue(Slot, k) == -1)
                        Points = 0;
                }
                List.AggnPts.SetValue(Slot, k, Points);
            }
        }
    }
    // From here on the columns are in order of merit, so a column number no longer tells the
    // round; AggnOrgRnd does.
    SortColumns(Source, CombineMethod, Match, List, false);

    // With a percentage to drop, the base must be the same List.Aggns the dropped number is worked
    // out from: 4 rounds at 25 drop 1 and leave 3.
    int Available = GetNumberOfRounds(Race, !Legs);
    if (Source == QLatin1Char('H') && RaceData->DropHeatsQualifyingMethod.GetValue(Race) == 2)
        Available = List.Aggns;
    const int DroppedRounds = Dropped(Source, List, Race);
    // For example, 5 available less 1 dropped and 1 excluded leaves the best 3 to count.
    const int Counted = Available - DroppedRounds - Excluded;
    // Both results are emptied so that the caller is not left with half a calculation. Quiet holds
    // back only the message.
    if (Counted <= 0) {
        if (!Quiet)
            PopupError(QStringLiteral("Race: ") + RaceData->Name.GetValue(Race) + QStringLiteral(" Group: ") +
                       RaceData->Group.GetValue(Race) + QStringLiteral(":\r\nHeats/Finals found from Meeting Setup screen:") +
                       QString::number(Available) + QStringLiteral("\r\nDropped rounds: ") + QString::number(DroppedRounds) +
                       QStringLiteral("\r\nExcluded rounds: ") + QString::number(Excluded) +
                       QStringLiteral("\r\ndoes not allow any to combine!"));
        List.Clear();
        Match.Clear();
        return false;
    }
    for (int Slot = 1; Slot <= Drivers; ++Slot) {
        int32_t Laps = 0;
        double Time = 0.0;
        int32_t Points = 0;
        if (!List.DriverData.Name.GetValue(Slot, 1).isEmpty() && Available > DroppedRounds) {
            for (int j = 1; j <= Counted; ++j) {
                const int Column = First + j - 1;
                // Laps and time come only from columns really raced, but points are added
                // regardless, so that the scores for not starting count too.
                if (List.AggnOrgRnd.GetValue(Slot, Column) > 0 && List.LapsRnd.GetValue(Slot, Column) > 0) {
                    Laps += List.LapsRnd.GetValue(Slot, Column);
                    Time += List.TimesRnd.GetValue(Slot, Column);
                }
                // Points are indexed by j and not by Column, as they start at 1 for legs as well.
                Points += List.AggnPts.GetValue(Slot, j);
            }
        }
        List.AggnTotLaps.SetValue(Slot, Laps);
        List.AggnTotTime.SetValue(Slot, Time);
        List.AggnTotPts.SetValue(Slot, Points);
    }
    // Sorts the heats best first for the tie-break on qualifying. The legs' totals are already
    // made, and 'D' leaves their points in place.
    if (Legs && (Prefs.TieMethodLegs == TieLetter::ExamQualify || Prefs.TieMethodLegs == TieLetter::ExamDroppedThenQualify))
        SortColumns(QLatin1Char('D'), CombineMethod, Match, List, false);
    // With 0 a driver whose total is 0 gets no place; with -1 he is still ranked.
    const int Minimum = Prefs.CombineMethodHeats == CombineLetter::Distance ? 0 : -1;
    GetCombinedPositions(Source, CombineMethod, Minimum, PointScore, Excluded, Quiet, List, Match);
    return true;
}

}  // namespace
