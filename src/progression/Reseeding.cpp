/*
 * Ranks the drivers of one class by their results and deals them again into the class's race rows,
 * adding or deleting races when the places do not suit the number of drivers. SortReplace leads:
 * it gathers List and Match, ranks List through RankResults and SortQul, weighs the drivers
 * against SortRepFit, and hands List, Match and the cars per row in Counts to PutBackDrivers.
 * Ranking and counting must be finished before PutBackDrivers runs, because it empties the rows
 * and refills them from List alone. The work goes on directly in the global tables RaceData and
 * RaceEntries, steered by LivePreferences. When a placing fails, the class's entries are restored
 * from a snapshot.
 */
#include "progression/Reseeding.h"

#include "kit/tvWaitBox.h"
#include "kit/tvCommaText.h"
#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/ShellServices.h"
#include "model/Validations.h"
#include "model/WorkingTables.h"
#include "progression/ClassGroups.h"
#include "progression/DriverEntries.h"
#include "progression/LapTimesAndCalls.h"
#include "results/CombinedResults.h"
#include "results/StoredResults.h"
#include "setup/Frequencies.h"
#include "setup/RaceRows.h"
#include "setup/RunningOrder.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Times closer than this are the same time; a time below the other limit is no time at all.
constexpr double TIME_TIE = 0.0005;
constexpr double NO_TIME = 0.001;

const QString SORT_REPLACE = QStringLiteral("SortReplace");
const QString PUT_BACK = QStringLiteral("PutBackDrivers");

// g(n): the cars group n (above 3 counts as 3) of Row's class takes after sorting.
int GroupCars(int Row, int Group) { return GetCarsInGroupAfterSorting(Row, std::min(Group, 3)); }

// The class's rows in row order.
std::vector<int> ReseedingClassRows(const TResizeMatchDriverInfo& Match)
{
    std::vector<int> Rows;
    for (int Row = 1; Row <= Match.Matches.GetLength(); ++Row) {
        if (Match.Matches.GetValue(Row))
            Rows.push_back(Row);
    }
    return Rows;
}

// The class's rows in the order they are filled: by group letter, from the last letter when
// walking descending.
std::vector<int> PutBackWalk(const TResizeMatchDriverInfo& Match, bool Descending)
{
    std::vector<int> Rows = ReseedingClassRows(Match);
    // The sort is stable, so rows with the same group letter keep their row order, and
    // upper-casing puts 'b' and 'B' together. StretchLowestFinals relies on getting the same walk
    // as PutBackDrivers: its last row must be the one filled last.
    std::stable_sort(Rows.begin(), Rows.end(), [Descending](int Left, int Right) {
        const QChar A = RaceData->Group.GetValue(Left).toUpper();
        const QChar B = RaceData->Group.GetValue(Right).toUpper();
        return Descending ? B < A : A < B;
    });
    return Rows;
}

// The slot of the driver at From in Row when the drivers keep their old slots: the old one, or
// when another driver holds it the lowest slot that is nobody's old slot in the row's range.
int KeptSlot(TResizeTempDriver& List, int Row, int From, int RangeFrom, int RangeTo)
{
    // Example: three drivers of the range with old slots 3, 3 and 1. The first keeps 3. The second
    // finds 3 occupied, passes over 1 because it is the third driver's old slot, and gets 2. The
    // third then still finds 1 free.
    int Slot = List.DriverData.OldPos.GetValue(From, 1);
    if (Slot < 1 || (From != 1 && !RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())) {
        // The search has no upper end of its own, so the slot can lie beyond the cars of a race;
        // PutBackDrivers checks for that and closes the row.
        for (Slot = 1;; ++Slot) {
            bool Taken = !RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty();
            for (int Other = RangeFrom; !Taken && Other <= RangeTo; ++Other)
                Taken = Other != From && List.DriverData.OldPos.GetValue(Other, 1) == Slot;
            if (!Taken)
                break;
        }
    }
    // The slot is written back so that the searches for later drivers of the range see where this
    // one really went, not where he used to be.
    List.DriverData.OldPos.SetValue(From, 1, Slot);
    return Slot;
}

// The class's entries as they were before the placing began, to be put back when it fails.
class TClassSnapshot {
public:
    explicit TClassSnapshot(const std::vector<int>& Rows) : FRows(Rows)
    {
        // Must be built before the first slot is cleared. It covers slots 1 to MaximumCarsInRace
        // of the class's rows, the same range the clearing loop of PutBackDrivers empties.
        for (int Row : FRows)
            for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
                RaceEntries->CopyTo(uint16_t(Row), uint16_t(Slot), uint16_t(Row), uint16_t(Slot), &FEntries);
    }
    void Restore() const
    {
        for (int Row : FRows)
            for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
                FEntries.CopyTo(uint16_t(Row), uint16_t(Slot), uint16_t(Row), uint16_t(Slot), RaceEntries);
    }

private:
    std::vector<int> FRows;
    TResizeDriver FEntries;
};

// True when driver Lower of List should stand before driver Upper.
bool RanksBefore(QChar Mode, const TResizeTempDriver& List, int Upper, int Lower)
{
    if (Mode == QLatin1Char('A'))
        return List.DriverData.RacePosition.GetValue(Lower, 1) < List.DriverData.RacePosition.GetValue(Upper, 1);
    // 'R' compares from the last final column back to the first heat, so the latest round decides
    // first. The other modes compare the heat columns only, from the first on; SortQul may have
    // put each driver's best round there.
    const bool Downward = Mode == QLatin1Char('R');
    const int First = Downward ? NumberOfHeatRounds + NumberOfFinalRounds : 1;
    const int Last = Downward ? 1 : NumberOfHeatRounds;
    for (int Column = First; Downward ? Column >= Last : Column <= Last; Column += Downward ? -1 : 1) {
        const int UpperLaps = List.LapsRnd.GetValue(Upper, Column);
        const int LowerLaps = List.LapsRnd.GetValue(Lower, Column);
        // Laps decide before time: 20 laps in 305 seconds beat 19 laps in 299 seconds. Only equal
        // laps lead on to the times of the same column.
        if (LowerLaps != UpperLaps)
            return LowerLaps > UpperLaps;
        const double UpperTime = List.TimesRnd.GetValue(Upper, Column);
        const double LowerTime = List.TimesRnd.GetValue(Lower, Column);
        // No time loses to any time; were it taken as the lowest time, the two drivers would
        // change places on every pass.
        const bool UpperNone = UpperTime < NO_TIME;
        const bool LowerNone = LowerTime < NO_TIME;
        // A tie in this column passes the decision to the next: 300.1000 and 300.1003 differ by
        // less than TIME_TIE and count as equal, as do two missing times.
        if (std::fabs(LowerTime - UpperTime) < TIME_TIE || (UpperNone && LowerNone))
            continue;
        return UpperNone || (!LowerNone && LowerTime < UpperTime);
    }
    // Drivers equal in the compared columns stay as they are. Answering true for a full tie would
    // make SortQul exchange them again on each pass.
    return false;
}


} // namespace

// The meaning of a column depends on the class's Method. For 'C', column 1 is what the main final
// gets at placing, 4 the places held open in the finals below, 5 the size of the super pole race
// and 6 the number of drivers ranked ahead of that race. For 'P', columns 1 to 3 are the places
// held open in the first, the second and the further finals.
int Iegas(int Row, int Column) { return RaceData->InEachGroupAfterSorting.GetValue(Row, Column); }

// A slot holding only blanks counts as empty, and without the entries or the preferences the
// answer is 0.
uint16_t CountDriversInRace(int RaceRow)
{
    if (RaceEntries == nullptr || LivePreferences == nullptr)
        return 0;
    uint16_t Drivers = 0;
    for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
        if (!TrimText(RaceEntries->Name.GetValue(RaceRow, Slot)).isEmpty())
            ++Drivers;
    }
    return Drivers;
}

bool ChkWithLegs(int RaceRow) { return RaceData->NumberFinals.GetValue(RaceRow) > 1; }

// Only List is reordered here; the race rows stay untouched until PutBackDrivers. Kinds 'N' and
// 'O' skip ordering each driver's own rounds, which ranking by position (Mode 'A') does not need.
void SortQul(QChar Mode, QChar Kind, bool /*Flag*/, int Row, uint16_t Word1, uint16_t Word2,
             TResizeMatchDriverInfo& Match, TResizeTempDriver& List)
{
    LogText(QStringLiteral("SortQul"), QStringLiteral("SortQul,%1,%2,%3,%4,%5")
                                           .arg(Mode).arg(Kind).arg(Row).arg(Word1).arg(Word2));
    // Each driver's own rounds best first by distance: 'C' the final legs, 'F' every round.
    if (Kind == QLatin1Char('C'))
        SortRndLegs(QLatin1Char('L'), Match, List, true);
    else if (Kind == QLatin1Char('F'))
        SortRndLegs(QLatin1Char('A'), Match, List, true);
    else if (Kind != QLatin1Char('N') && Kind != QLatin1Char('O'))
        SortRndLegs(QLatin1Char('H'), Match, List, true);
    const int Drivers = Match.Drivers;
    // A bubble sort: each pass sinks the worst remaining driver to the bottom, so as many passes
    // as drivers are enough. The inner loop stops at Drivers - 1 because it looks at the driver
    // after i. Since RanksBefore is strict, tied drivers keep the order in which they were
    // gathered.
    for (int Pass = 1; Pass <= Drivers; ++Pass) {
        for (int i = 1; i < Drivers; ++i) {
            if (RanksBefore(Mode, List, i, i + 1))
                MoveDrs(i, 0, 1, QLatin1Char('S'), &List);
        }
    }
}

// Races need not be the number of rows the class has now: SortReplace also asks for more races, to
// learn how many to create, and for one fewer, to learn whether the lowest is needed.
uint16_t SortRepFit(int Row, int Races, bool Finals)
{
    LogText(QStringLiteral("SortRepFit"), QStringLiteral("SortRepFit,%1,%2").arg(Row).arg(Races));
    const QChar Method = RaceData->Method.GetValue(Row);
    const int G1 = GroupCars(Row, 1), G2 = GroupCars(Row, 2), G3 = GroupCars(Row, 3);
    int Places = 0;
    if (Finals && LivePreferences->UseBestFitForFinals) {
        Places = Races * LivePreferences->MaximumCarsInRace;
    } else if (Finals && Method == QLatin1Char('C')) {
        // With 10 cars in each group, column 1 at 8 and column 4 at 2: two races give 8 + 10 = 18
        // places and three give 8 + 10 + 10 = 28. Four give 2 * 8 + 8 + 10 = 34, and five give 2 *
        // 8 + 8 + 2 * 10 = 44. An odd number of races ends in two full finals, an even number in
        // one.
        if (Races <= 1)
            Places = G1;
        else if (Races == 2)
            Places = Iegas(Row, 1) + G2;
        else if (Races == 3)
            Places = Iegas(Row, 1) + G2 + G3;
        else if (Races % 2 == 1)
            Places = (Races - 3) * (G3 - Iegas(Row, 4)) + Iegas(Row, 1) + 2 * G3;
        else
            Places = (Races - 2) * (G3 - Iegas(Row, 4)) + Iegas(Row, 1) + G3;
    } else if (Finals && Method == QLatin1Char('P')) {
        // A final holds places open for drivers moving up from the one below, and those are not
        // counted as places to fill. With 10 cars in each group and column 1 at 2, two races give
        // 10 + 10 - 2 = 18.
        if (Races <= 1)
            Places = G1;
        else if (Races == 2)
            Places = G1 + G2 - Iegas(Row, 1);
        else
            Places = G1 + G2 + (Races - 2) * (G3 - Iegas(Row, 3)) - Iegas(Row, 1) - Iegas(Row, 2);
    } else {
        // The plain sum: groups of 10, 10 and 8 cars give 10 + 10 + 2 * 8 = 36 places in four
        // races, since groups from the third on share one size.
        Places = Races <= 1 ? G1 : G1 + G2 + (Races - 2) * G3;
    }
    // Clamped before the narrowing: a negative sum would otherwise turn into a large unsigned
    // number and look like plenty of room.
    const uint16_t Result = uint16_t(std::max(Places, 0));
    LogText(QStringLiteral("SortRepFit"), QStringLiteral("SortRepFit,%1").arg(Result));
    return Result;
}

bool PutBackDrivers(QChar Mode, int Round, bool KeepFlags, int SeedingMode, TResizeTempDriver& List,
                    TResizeMatchDriverInfo& Match, const TResizeInteger& Counts)
{
    LogText(PUT_BACK, QStringLiteral("PutBackDrivers,%1,").arg(Round) + BooleanToText(KeepFlags));
    if (RaceData == nullptr || RaceEntries == nullptr || LivePreferences == nullptr)
        return true;
    const std::vector<int> Rows = ReseedingClassRows(Match);
    for (int Row : Rows)
        LogText(PUT_BACK, QStringLiteral("Put back race: %1 %2").arg(Row).arg(Counts.GetValue(Row)));
    const int Drivers = Match.Drivers;
    // Returns true although nothing was placed: no slot has been cleared yet, so the class still
    // stands as it was and there is nothing to restore.
    if (Drivers == 0 || Rows.empty()) {
        PopupError(QStringLiteral("No drivers to replace after sorting ..."));
        return true;
    }
    const int MaximumCars = LivePreferences->MaximumCarsInRace;
    const int ClassRow = Rows.front();
    const TClassSnapshot Before(Rows);

    LogText(PUT_BACK, QStringLiteral("clearing out..."));
    for (int Row : Rows) {
        // In seeding mode 2 the main final and the super pole rows keep their drivers; only the
        // finals below are dealt again.
        if (SeedingMode == 2 && (Row == ClassRow || RaceData->SuperPole.GetValue(Row)))
            continue;
        LogText(PUT_BACK, QStringLiteral("clearing out: %1").arg(Row));
        for (int Slot = 1; Slot <= MaximumCars; ++Slot) {
            MoveDrs(0, uint16_t(Row), uint16_t(Slot), QLatin1Char('B'), nullptr);
            if (KeepFlags)
                RaceEntries->Grids2.SetValue(Row, Slot, -Slot);
        }
    }

    std::vector<int> Walk = PutBackWalk(Match, Mode == QLatin1Char('R') || LivePreferences->CreateGroupsDescending);
    const bool Tree = Mode == QLatin1Char('C');
    const bool RoundRobin = Mode == QLatin1Char('D');
    size_t Current = 0;
    // From is the position in the ranked list of the next driver to place and Step the distance to
    // the one after him. InRow counts the drivers put into the current row, Placed those of the
    // whole class, and RacesDone the rows finished. RangeFrom and RangeTo bound the drivers whose
    // old slots KeptSlot respects.
    int From = 1, Step = 1, Slot = 0, Placed = 0, RacesDone = 0, InRow = 0;
    int RowCount = Counts.GetValue(Walk.front());
    int RangeFrom = 1, RangeTo = RowCount;
    bool RowFull = false, PlacingSuperPole = false, Failed = false;
    QSet<QString> KeptInTopFinal;
    LogText(PUT_BACK, QStringLiteral("first race: %1").arg(Walk.front()));
    int Top = Iegas(ClassRow, 1);
    // The main final is already filled, so the walk starts at its second row and Placed starts at
    // the number of drivers kept. From still starts at 1: with 8 kept drivers ranked first,
    // positions 1, 3, 5 and 7 are skipped by name and the first driver placed is the 9th, just as
    // in a full deal.
    if (SeedingMode == 2) {
        LogText(PUT_BACK, QStringLiteral("super pole..."));
        Step = 2;
        Current = 1;
        RacesDone = 1;
        Top += Iegas(ClassRow, 6);
        Placed = Top;
        for (int i = 1; i <= Drivers; ++i) {
            if (List.DriverData.InRace.GetValue(i, 1) == ClassRow)
                KeptInTopFinal.insert(List.DriverData.Name.GetValue(i, 1));
        }
        if (Current < Walk.size()) {
            RowCount = Counts.GetValue(Walk[Current]);
            RangeTo = RowCount;
        }
    }
    const bool Odd = Top % 2 == 1;

    while (Current < Walk.size() && !Failed) {
        const int Row = Walk[Current];
        // A row ends when its slots run out, when its share is reached, or when the list is
        // passed. The last can happen with drivers still unplaced: the first final of a pair takes
        // every second driver, and its partner then goes back for those in between.
        if (RowFull || InRow >= RowCount || From > Drivers) {
            if (PlacingSuperPole)
                break;
            if (++RacesDone > Match.Races)
                break;
            // Example with shares 8, 8, 8, 10 and 10. The main final takes 1 to 8. The next pair
            // starts at 9, and its first final takes 9, 11 up to 23, leaving From at 25. The
            // second starts at 25 - 16 + 1 = 10 and takes 10 to 24, leaving From at 26. One step
            // back to 25 starts the last pair.
            if (Tree) {
                if (RacesDone == 1 && Match.Races - RacesDone == 1) {
                    // A main final with a single final below it: that one takes the rest in order.
                    Step = 1;
                } else if (RacesDone == 1) {
                    // With an odd main final of 9, the first final of the pair starts at 11 and
                    // the second gets 10. After 11 to 25 From is 27, and 27 - 16 + 1 - 2 = 10
                    // brings the second final to its start.
                    if (Odd)
                        ++From;
                    Step = 2;
                } else if (RacesDone % 2 == 0) {
                    // The step back uses the drivers really placed in the row, not its share, so
                    // it still meets the partner's first driver when the row was cut short.
                    From = From - 2 * InRow + 1 - (Odd ? 2 : 0);
                } else if (Match.Races - RacesDone == 1) {
                    // A final left without a partner takes the rest one by one. After an even main
                    // final From stands one past the first unplaced driver and must go back; after
                    // an odd one it is already there.
                    Step = 1;
                    if (!Odd)
                        --From;
                } else {
                    From += Odd ? 1 : -1;
                }
            }
            if (++Current >= Walk.size()) {
                PopupError(QStringLiteral("Error in PutBackDrsNextRace"));
                break;
            }
            Slot = 0;
            InRow = 0;
            RowFull = false;
            RowCount = Counts.GetValue(Walk[Current]);
            // Each row starts at its own place in the list and takes every Races-th driver. With
            // three races the first gets 1, 4, 7, the second 2, 5, 8 and the third 3, 6, 9.
            if (RoundRobin)
                From = int(Current) + 1;
            RangeFrom = From;
            RangeTo = From + RowCount - 1;
            // Back to the top instead of placing at once, so that a row with a share of 0 is
            // passed over.
            continue;
        }
        if (From > Drivers) {
            PopupError(QStringLiteral("Fatal error in PutBackDrivers - attempt to replace beyond drivers found: %1, %2")
                           .arg(From).arg(Drivers));
            Failed = true;
            break;
        }
        if (SeedingMode == 2 && KeptInTopFinal.contains(List.DriverData.Name.GetValue(From, 1))) {
            LogText(PUT_BACK, QStringLiteral("super pole"));
            From += Step;
            continue;
        }
        if (KeepFlags) {
            Slot = KeptSlot(List, Row, From, RangeFrom, RangeTo);
        } else {
            // Slots whose car flag is blank are not used, so a row can run out of slots before its
            // share is reached.
            do
                ++Slot;
            while (Slot <= MaximumCars && LivePreferences->CarFlag.GetValue(Slot).trimmed().isEmpty());
        }
        LogText(PUT_BACK, QStringLiteral("replace at: %1").arg(Slot));
        if (Slot > MaximumCars) {
            RowFull = true;
            continue;
        }
        MoveDrs(From, uint16_t(Row), uint16_t(Slot), QLatin1Char('F'), &List);
        if (PlacingSuperPole)
            RaceEntries->Promoted.SetValue(Row, Slot, int32_t(1));
        ++InRow;
        ++Placed;
        From += RoundRobin ? Match.Races : Step;
        // Seeding mode 1 adds one more row once the class is complete. With column 6 at 2 and
        // column 5 at 4, the drivers ranked 3 to 6 are placed again in the row after the class's
        // last one and marked as promoted; they keep their places in the finals too. SortReplace
        // must have created that row beforehand.
        if (Placed >= Drivers && !PlacingSuperPole) {
            if (SeedingMode == 1 && Iegas(ClassRow, 5) != 0 && Iegas(ClassRow, 6) != 0) {
                LogText(PUT_BACK, QStringLiteral("super pole=1"));
                PlacingSuperPole = true;
                Walk = {Rows.back() + 1};
                Current = 0;
                From = Iegas(ClassRow, 6) + 1;
                Step = 1;
                Slot = 0;
                InRow = 0;
                RowCount = Iegas(ClassRow, 5);
                RangeFrom = From;
                RangeTo = From + RowCount - 1;
                continue;
            }
            break;
        }
    }
    // The super pole drivers were counted a second time, so in this mode the tally cannot be
    // compared with Drivers.
    if (SeedingMode == 1)
        Placed = Drivers;
    if (!Failed && Placed != Drivers) {
        PopupError(QStringLiteral("Fatal error in PutBackDrivers - %1 found, but %2 put back").arg(Drivers).arg(Placed));
        Failed = true;
    }
    // A half-placed class loses drivers: put it back as it stood.
    if (Failed) {
        Before.Restore();
        return false;
    }
    if (Round > 0)
        SetupGroupsForRace(uint16_t(ClassRow), false);
    return true;
}

namespace {

// The rounds columns a driver has laps in; none means he did not start.
bool Started(const TResizeTempDriver& List, int Driver)
{
    for (int Column = 1; Column <= NumberOfHeatRounds + NumberOfFinalRounds; ++Column) {
        if (List.LapsRnd.GetValue(Driver, Column) > 0)
            return true;
    }
    return false;
}

// Ranks the gathered class by its results for Round; false when they could not be gathered.
bool RankResults(int Row, int Round, int SeedingMode, TResizeTempDriver& List, TResizeMatchDriverInfo& Match)
{
    const QChar Method = RaceData->SortFinalsMethod.GetValue(Row);
    if (Method == QLatin1Char('A')) {
        if (!GetCombinedResult(uint16_t(Round), QLatin1Char('H'), uint16_t(Row), SeedingMode != 0, Match, List, 0, false, 0,
                               false))
            return false;
        const int Drivers = Match.Drivers;
        // The sign is dropped because SortQul puts the smallest number first: a position of -12
        // would otherwise rank ahead of the winner.
        for (int i = 1; i <= Drivers; ++i)
            List.DriverData.RacePosition.SetValue(i, 1, std::abs(List.DriverData.RacePosition.GetValue(i, 1)));
        SortQul(QLatin1Char('A'), QLatin1Char('N'), false, Row, 0, 0, Match, List);
        return true;
    }
    if (!GetResults(Row, 9, Round, Match, List, false, false))
        return false;
    SortQul(Method, QLatin1Char('H'), false, Row, 0, 0, Match, List);
    return true;
}

// The k-th class row in Rows (1-based), walking from the last with Reverse.
int NthRow(const std::vector<int>& Rows, int k, bool Reverse)
{
    // With rows 4, 5 and 6, k = 1 gives row 4, or row 6 with Reverse. k must lie between 1 and the
    // number of rows.
    return Reverse ? Rows[Rows.size() - size_t(k)] : Rows[size_t(k) - 1];
}

// Christmas-tree finals below the main are dealt in pairs; an odd number of finals ends in a pair.
bool EndsInAPair(QChar Method, int Races) { return Method == QLatin1Char('C') && Races >= 3 && Races % 2 == 1; }

// The places the lowest finals of Row's class can give beyond their share: up to the cars of a race.
int LowestFinalsRoom(int Row, int Races)
{
    const QChar Method = RaceData->Method.GetValue(Row);
    // For example, method 'C' with five races, a share of 10 and at most 12 cars: the last two
    // finals can take 2 more each, so the room is 4. A share above the maximum gives no room
    // rather than a negative one.
    const int Share = Method == QLatin1Char('C') ? GroupCars(Row, 1) : GroupCars(Row, Races);
    const int Finals = EndsInAPair(Method, Races) ? 2 : 1;
    return Finals * std::max(0, GetMaximumCarsInRace(Row) - Share);
}

// Gives the drivers the counts leave out to the lowest finals, the last ones filled: a last
// pair shares them, the first of it taking the odd one so that the two stay dealt alternately.
void StretchLowestFinals(const TResizeMatchDriverInfo& Match, const std::vector<int>& Walk, bool Pair,
                         TResizeInteger& Counts)
{
    int Counted = 0;
    for (int Row : Walk)
        Counted += Counts.GetValue(Row);
    // Measured against the finished counts, so this must run after they are set. Nothing changes
    // when the counts already cover the drivers.
    const int Short = Match.Drivers - Counted;
    if (Short <= 0 || Walk.empty())
        return;
    LogText(SORT_REPLACE, QStringLiteral("Lowest finals take: %1").arg(Short));
    const int Last = Walk.back();
    if (Pair && Walk.size() >= 2) {
        const int First = Walk[Walk.size() - 2];
        // Three drivers too many give the first of the pair 2 and the last 1. An equal split or
        // one extra in the first matches the deal, which starts with the first final of the pair.
        const int Half = (Short + 1) / 2;
        Counts.SetValue(First, Counts.GetValue(First) + Half);
        Counts.SetValue(Last, Counts.GetValue(Last) + Short - Half);
    } else {
        Counts.SetValue(Last, Counts.GetValue(Last) + Short);
    }
}

} // namespace

// Returns 1 when the sort was declined, aborted or could not place the drivers, otherwise 0; 0
// also comes back when the results could not be gathered. Row is changed for the caller when a
// super pole row before it is deleted.
int SortReplace(int& Row, bool SortInGroups, bool ReuseGathered, int SeedingMode, TPrintSystem* Job, int Round)
{
    LogText(SORT_REPLACE, QStringLiteral("SortReplace,%1,").arg(Row) + BooleanToText(SortInGroups) + u',' +
                              BooleanToText(ReuseGathered) + QStringLiteral(",%1,%2").arg(Round).arg(SeedingMode));
    AddStatusBarMessage(QStringLiteral("Sorting drivers by results..."), QString());
    const QString ClassName = TrimUpper(RaceData->Name.GetValue(Row));
    const QString RaceWord = LivePreferences->DescriptionMeetingRace;

    if (SeedingMode == 1) {
        // Runs from the last row down, so that a deletion does not shift rows still to be looked
        // at. A deleted row before Row moves the class up by one, hence the correction of Row.
        for (int Other = RaceRowCount(); Other >= 1; --Other) {
            if (!RaceData->SuperPole.GetValue(Other) || TrimUpper(RaceData->Name.GetValue(Other)) != ClassName)
                continue;
            const QString Group = ConvertGroup(RaceData->Name.GetValue(Other), RaceData->Group.GetValue(Other),
                                               RaceData->Method.GetValue(Other), Round, true, false);
            if (!PopupAskYesNo(QStringLiteral("Super Pole group exists"),
                               QStringLiteral("Class already has a Super Pole race setup: ") +
                                   TrimText(RaceData->Name.GetValue(Other)) + QStringLiteral(" Group ") + Group +
                                   QStringLiteral("\r\nReplace this group and continue sort (otherwise will abort sort)?")))
                return 1;  // nothing changed, so no sort to report as done
            DeleteRace(Other, false);
            if (Other < Row)
                --Row;
        }
    }

    const TWaitBox Lock(QStringLiteral("Sorting Drivers in: ") + TrimText(RaceData->Name.GetValue(Row)));
    const uint16_t Regrade = CheckIfRegraded(uint16_t(Round));
    const bool RoundIsRegrade = Regrade != 0 && Round <= NumberOfHeatRounds;
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    TResizeInteger Counts(0);
    bool Finals = false;
    int ToPlace = 0, NonStarters = 0, ExtraMode = 0;
    bool DeleteNonStarters = false, DeleteSurplus = false, Trim = false, Stretch = false;
    QChar Mode = QLatin1Char(' ');

    // One pass gathers the class and decides how its drivers fit. Creating races or asking for a
    // new sort starts another pass, because Match and List would no longer describe the class; the
    // other outcomes leave the loop or the method.
    for (;;) {
        const bool Grouped = Regrade != 0 && LivePreferences->RegradedSortInGroups.GetValue(Regrade) && SortInGroups;
        GetDrivers(uint16_t(Row), Grouped ? 2 : 3, false, false, false, List, Match);
        // Finals can be true in a heat round as well, through a regrade sorted by the finals
        // method or through the current overall race. The finals grid sizes further down ask for
        // Round itself to be past the heats.
        Finals = (RoundIsRegrade && LivePreferences->RegradedRoundSortMethod.GetValue(Regrade) == QLatin1Char('F')) ||
                 (OverallRaceNumber != 0 && OverallRaces->RoundNo.GetValue(OverallRaceNumber) >= NumberOfHeatRounds) ||
                 Round > NumberOfHeatRounds;
        Mode = (RoundIsRegrade && LivePreferences->ReplaceUsingDirtTrackMethod.GetValue(Regrade)) ? QLatin1Char('D')
                                                                                                   : QLatin1Char(' ');
        NonStarters = 0;
        DeleteNonStarters = false;
        if (Finals) {
            // Finals are ranked inside the loop because the number of non-starters, read from the
            // results, is needed to judge the fit. Other rounds skip these checks and are ranked
            // after the loop.
            if (!RankResults(Row, Round, SeedingMode, List, Match))
                return 0;
            for (int i = 1; i <= Match.Drivers; ++i)
                NonStarters += Started(List, i) ? 0 : 1;
            LogText(SORT_REPLACE, QStringLiteral("DNS: %1").arg(NonStarters));
            if (NonStarters > 0) {
                const QChar Delete = LivePreferences->DeleteDNSDrivers;
                DeleteNonStarters = Delete == QLatin1Char('D') ||
                                    (Delete == QLatin1Char('A') &&
                                     PopupAskYesNo(QStringLiteral("Delete Did Not Start Drivers"),
                                                   ClassName + QStringLiteral("  contains DNS drivers (%1) - delete these drivers?")
                                                                   .arg(NonStarters)));
                LogText(SORT_REPLACE, QStringLiteral("Deleting DNS"));
            }
        }
        ToPlace = Match.Drivers - (DeleteNonStarters ? NonStarters : 0);
        const int Races = Match.Races;
        if (Finals && !LivePreferences->UseBestFitForFinals && LivePreferences->SortMaximumRaces != 0 &&
            LivePreferences->SortMaximumRaces < Races)
            DeleteSurplus = PopupAskYesNo(QStringLiteral("Excessive races"),
                                          RaceWord + QStringLiteral("s found exceed requested maximum in one class: ") +
                                              QStringLiteral("Delete these %1 race(s)?").arg(Races - LivePreferences->SortMaximumRaces));
        if (!Finals || DeleteSurplus)
            break;
        const int Capacity = SortRepFit(Row, Races, Finals);
        const QChar Method = RaceData->Method.GetValue(Row);
        if (Capacity < ToPlace) {
            const int Over = ToPlace - Capacity;
            // Only a few drivers too many, fewer than would justify a race of their own: with 30
            // places, 32 drivers and a minimum of 3, the 2 left over may be discarded. Method 'C'
            // does not offer this and goes straight to stretching the lowest finals.
            if (Over < LivePreferences->SortMinimumCars) {
                if (Method != QLatin1Char('C') &&
                    PopupAskYesNo(QStringLiteral("Less than minimum drivers"),
                                  RaceWord + QStringLiteral(" (to be created) would contain less than minimum drivers:") +
                                      QStringLiteral(" Discard these %1 driver(s)?").arg(Over))) {
                    ToPlace = Capacity;
                    Trim = true;
                    break;
                }
                // Kept, they go into the lowest finals while those have cars to spare; beyond
                // that a further final takes them.
                if (Over <= LowestFinalsRoom(Row, Races)) {
                    Stretch = true;
                    break;
                }
            }
            // Looks for the smallest number of races that holds the drivers. With groups of 10,
            // two races and 35 drivers, three races give 30 and four give 40, so two are created.
            // From three races on, a third group size of 0 is refused, as further races would add
            // no places and the search might not end.
            int Needed = Races;
            do {
                ++Needed;
                if (Needed >= 3 && GroupCars(Row, 3) == 0) {
                    PopupError(QStringLiteral("Error creating additional groups: 3 or more groups are required but the "
                                              "maximum number of drivers after sorting is set to zero!"));
                    return 1;
                }
            } while (SortRepFit(Row, Needed, Finals) < ToPlace);
            const int Extra = Needed - Races;
            const QString Abort = QStringLiteral("Abort sort");
            const QString Create = QStringLiteral("Create extra race(s) (%1)").arg(Extra);
            const QString Lowest = QStringLiteral("Place extras in lowest final");
            const QString Resort = QStringLiteral("Resort with diff max no.#");
            QString Answer = Create;
            // Methods 'C' and 'P' create the races without asking. The others ask, and 'F' can add
            // two more choices when the drivers would fit that way.
            if (Method != QLatin1Char('C') && Method != QLatin1Char('P')) {
                QStringList Buttons{Abort, Create};
                if (Method == QLatin1Char('F')) {
                    if (GroupCars(Row, Races) >= Match.Drivers - SortRepFit(Row, Races, false))
                        Buttons << Lowest;
                    if (GetMaximumCarsInRace(Row) * Races >= Match.Drivers)
                        Buttons << Resort;
                }
                const int Pressed = -PopupAskButtons(QStringLiteral("Create extra race(s)"),
                                                     QStringLiteral("Insufficient races to fit drivers!,%1 ").arg(Extra) +
                                                         RaceWord + QStringLiteral("(s) need to be created"),
                                                     Buttons.join(u','));
                // The optional buttons shift the numbering: the third can be the lowest final or
                // the resort. The number is therefore turned back into its text, and anything
                // outside the list counts as an abort.
                Answer = Pressed >= 1 && Pressed <= Buttons.size() ? Buttons[Pressed - 1] : Abort;
            }
            if (Answer == Abort) {
                PopupError(QStringLiteral("Sort of drivers has failed for Class: ") + ClassName);
                return 1;
            }
            if (Answer == Lowest) {
                ExtraMode = 1;
                break;
            }
            if (Answer == Create) {
                for (int i = 0; i < Extra; ++i)
                    CreateNewGroup(false, Row, Round - 1, false);
                KeepHeatsAndFinalsCounts();
                SetupGroupsForRace(uint16_t(Row), false);
            }
            continue;  // gather again
        }
        // The opposite case, one race too many: with groups of 10, three races and 21 drivers, two
        // races hold 20 and the third would run with a single driver. When the question is
        // confirmed, the class is placed with the second lowest group enlarged.
        if (Races > 1 && ToPlace - SortRepFit(Row, Races - 1, false) < LivePreferences->SortMinimumCars) {
            const int Room = GroupCars(Row, 1) + (GetMaximumCarsInRace(Row) - GroupCars(Row, Races == 2 ? 2 : 3));
            if (Room >= ToPlace &&
                PopupAskYesNo(QStringLiteral("Less than minimum drivers"),
                              QStringLiteral("Lowest group would contain less than minimum drivers  Move these drivers %1")
                                      .arg(std::max(0, ToPlace - SortRepFit(Row, Races - 1, false))) +
                                  QStringLiteral(" into the next lower group and ") +
                                  QStringLiteral("delete the group (from being run in the later rounds)?)"))) {
                ExtraMode = 2;
                for (int Other : ReseedingClassRows(Match)) {
                    if (GetHigherRaces(RaceData->Name.GetValue(Other), RaceData->Group.GetValue(Other)) + 1 == Races)
                        DeleteOverallRaces(Other, GetFirstFinalOverallRace(), false);
                }
            }
        }
        break;
    }

    if (!Finals) {
        LogText(SORT_REPLACE, QStringLiteral("Gathering data ..."));
        LogText(SORT_REPLACE, QStringLiteral("Sorting ..."));
        if (!RankResults(Row, Round, SeedingMode, List, Match))
            return 0;
    }

    LogText(SORT_REPLACE, QStringLiteral("Setting up grids"));
    const std::vector<int> Rows = ReseedingClassRows(Match);
    for (int Other : Rows)
        for (int Slot = 1; Slot <= GetMaximumCarsInRace(Other); ++Slot)
            RaceEntries->Grids2.SetValue(Other, Slot, LivePreferences->KeepFlagsAfterSorting ? -Slot : Slot);
    LogText(SORT_REPLACE, QStringLiteral("Putting drivers back"));

    // ToPlace already leaves out non-starters that are to be deleted, so they are subtracted only
    // in the other branch; doing both would lose them twice. Lowering Match.Drivers drops drivers
    // from the end of the ranked list, since PutBackDrivers places positions 1 to Drivers.
    if (ExtraMode != 0 || Trim) {
        Match.Drivers = uint16_t(ToPlace);
        LogText(SORT_REPLACE, QStringLiteral("Extra lowest: %1").arg(ToPlace));
    } else if (DeleteNonStarters) {
        Match.Drivers = uint16_t(Match.Drivers - NonStarters);
        LogText(SORT_REPLACE, QStringLiteral("Deleting DNS."));
    }
    if (DeleteSurplus)
        Match.Drivers = SortRepFit(Row, Match.Races, false);

    const int Races = int(Rows.size());
    const bool Descending = LivePreferences->CreateGroupsDescending;
    // Starting sizes by group. When groups are created descending, the first group belongs to the
    // last row, so the rows are numbered from the end. The branches below replace these sizes
    // where the round or the method calls for others.
    for (int k = 1; k <= Races; ++k)
        Counts.SetValue(NthRow(Rows, k, Descending), int32_t(GroupCars(Row, k)));
    if (ExtraMode != 0 && ExtraMode <= Races) {
        // Counted from the lowest group: 1 is the lowest itself, which takes the extras, and 2 the
        // one above it, which takes over the drivers of a lowest group that will not run. With
        // rows 4, 5 and 6 in ascending order these are rows 6 and 5.
        const int Target = NthRow(Rows, ExtraMode, !Descending);
        Counts.SetValue(Target, int32_t(GetMaximumCarsInRace(Target)));
    }
    const QChar Method = RaceData->Method.GetValue(Row);
    const bool FinalRound = Round > NumberOfHeatRounds;
    if (!Finals || LivePreferences->UseBestFitForFinals) {
        LogText(SORT_REPLACE, QStringLiteral("Not sorting using finals method"));
        int Remaining = Match.Drivers;
        for (int m = 1; m <= Races; ++m) {
            // Spreads the drivers evenly, working out the share anew from those still left, so the
            // shares add up exactly. The 0.01 lifts a half upward, where nearbyint by default
            // rounds it to the even number: 21 drivers in two rows give 11 and 10, not 10 and 11.
            const int Share = int(std::nearbyint(double(Remaining) / double(Races - m + 1) + 0.01));
            Counts.SetValue(Rows[size_t(m) - 1], int32_t(Share));
            Remaining -= Share;
        }
    } else if (FinalRound && Method == QLatin1Char('C')) {
        const int G1 = GroupCars(Row, 1);
        const bool SuperPoleSizes = Iegas(Row, 5) != 0 && Iegas(Row, 6) != 0;
        // The lower finals first get their size less the places held open for drivers moving up.
        // With G1 at 10, column 1 at 8 and column 4 at 2, five races start as 8, 8, 8, 8, 8, and
        // the steps below raise the last two to 10.
        for (int m = 1; m <= Races; ++m)
            Counts.SetValue(Rows[size_t(m) - 1],
                            int32_t(m == 1 ? Iegas(Row, 1) + (SeedingMode == 2 && SuperPoleSizes ? Iegas(Row, 6) : 0)
                                           : G1 - Iegas(Row, 4)));
        // A main final without finals below it has nobody to take from them: it is filled whole.
        if (Races == 1)
            Counts.SetValue(Rows.front(), int32_t(G1));
        // The last final has nobody coming up from below, so its open places are given back.
        const int Last = Rows.back();
        if (Counts.GetValue(Last) >= G1 - (Races == 2 ? Iegas(Row, 2) : Iegas(Row, 4)))
            Counts.SetValue(Last, int32_t(G1));
        // An odd number of races ends in a pair, and both finals of it are filled whole. The odd
        // count together with the lower bound means at least three rows, so there is a row before
        // the last.
        if (Races % 2 == 1 && Races >= 2) {
            const int SecondLast = Rows[Rows.size() - 2];
            if (Counts.GetValue(SecondLast) >= G1 - (Races == 2 ? Iegas(Row, 2) : Iegas(Row, 4)))
                Counts.SetValue(SecondLast, int32_t(G1));
        }
        for (int Other : Rows)
            LogText(SORT_REPLACE, QStringLiteral("Put back race: %1 %2").arg(Other).arg(Counts.GetValue(Other)));
        // The new race is expected directly after the class's last row, where PutBackDrivers looks
        // for it as well. It is left out of Rows, so the later loops over the class do not touch
        // it.
        if (SeedingMode == 1 && SuperPoleSizes) {
            CreateNewGroup(false, Row, RaceData->NumberHeats.GetValue(Row), false);
            const int PoleRow = Rows.back() + 1;
            RaceData->SuperPole.SetValue(PoleRow, true);
            Counts.SetValue(PoleRow, int32_t(Iegas(Row, 5)));
            KeepHeatsAndFinalsCounts();
            SetupGroupsForRace(uint16_t(Row), false);
        }
        Mode = QLatin1Char('C');
    } else if (FinalRound && Method == QLatin1Char('P')) {
        for (int k = 1; k <= Races; ++k) {
            const int Other = NthRow(Rows, k, Descending);
            const int Kept = k == 1 ? Iegas(Row, 1) : k == 2 ? Iegas(Row, 2) : Iegas(Row, 3);
            Counts.SetValue(Other, int32_t(GroupCars(Row, k) - Kept));
        }
        // The last final is filled whole because no final below sends drivers up. With sizes of 10
        // and 2 places held open in the first, two races get 8 and 10.
        Counts.SetValue(NthRow(Rows, Races, Descending), int32_t(GroupCars(Row, 3)));
    }

    // The pair is shared out only when the drivers will also be dealt in pairs, that is in mode
    // 'C'; otherwise the last row of the walk takes them all.
    if (Stretch)
        StretchLowestFinals(Match, PutBackWalk(Match, Mode == QLatin1Char('R') || Descending),
                            Mode == QLatin1Char('C') && EndsInAPair(Method, Races), Counts);

    if (!PutBackDrivers(Mode, Round, LivePreferences->KeepFlagsAfterSorting, SeedingMode, List, Match, Counts))
        return 1;

    if ((LivePreferences->SortMinimumCars != 0 && Finals) || DeleteSurplus) {
        int Counted = 0;
        for (auto It = Rows.rbegin(); It != Rows.rend(); ++It) {
            const int Other = *It;
            ++Counted;
            int Drivers = 0;
            for (int Slot = 1; Slot <= GetMaximumCarsInRace(Other); ++Slot)
                Drivers += TrimText(RaceEntries->Name.GetValue(Other, Slot)).isEmpty() ? 0 : 1;
            bool Delete = false;
            if (DeleteSurplus && Counted > LivePreferences->SortMaximumRaces && Method != QLatin1Char('C') &&
                Method != QLatin1Char('P')) {
                Delete = true;
            } else if (Drivers < LivePreferences->SortMinimumCars && IsRaceInRound(Other, NumberOfHeatRounds)) {
                // With methods 'C' and 'P' a final with too few drivers is kept while a race with
                // a later letter still has some, since its open places are meant to be filled from
                // below.
                bool LaterHaveDrivers = false;
                if (Method == QLatin1Char('C') || Method == QLatin1Char('P')) {
                    const QChar Letter = RaceData->Group.GetValue(Other).toUpper();
                    for (int Any = 1; Any <= RaceRowCount() && !LaterHaveDrivers; ++Any)
                        LaterHaveDrivers = RaceData->Group.GetValue(Any).toUpper() > Letter && CountDriversInRace(Any) > 0;
                }
                if (!LaterHaveDrivers)
                    Delete = PopupAskButtons(QStringLiteral("Delete ") + RaceWord,
                                             RaceWord + QStringLiteral(" :") + ClassName + QStringLiteral(" group:") +
                                                 ConvertGroup(RaceData->Name.GetValue(Other), RaceData->Group.GetValue(Other),
                                                              Method, Round, RaceData->SuperPole.GetValue(Other), false) +
                                                 QStringLiteral(" has less than the minimum drivers (%1).").arg(Drivers) +
                                                 QStringLiteral("\r\nDelete this race?"),
                                             QStringLiteral("Yes,No")) == -1;
            }
            if (Delete)
                DeleteOverallRaces(Other, GetFirstFinalOverallRace(), true);
        }
    }

    SetupGroupsForRace(uint16_t(Row), false);
    // Clashes are resolved after the placing and the deletions, because they depend on which
    // drivers now share a race.
    if (LivePreferences->FrequencyResolution != QLatin1Char('N') && !LivePreferences->FrequencyResolutionBRCA) {
        for (int Other : Rows)
            ResolveFrequencyClashes(Other, Round, Job);
    }
    CheckDuplicateMyLapsNumbers();
    AddStatusBarMessage(QStringLiteral("Sorted drivers by results."), QString());
    return 0;
}
