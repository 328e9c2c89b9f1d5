/*
 * Works out a starting place for each entry slot of a race, from the entry order, an earlier
 * result, qualifying, a random draw or fixed tables. ChooseGridMethod boils the class's setting, a
 * regrade and the round down to one letter, and the calculating functions fill a list indexed by
 * slot. CalculatedGrid holds the places as calculated; PackGrid copies them to NextRaceGrid and
 * settles duplicates, gaps and missing places there. The last random draw is also kept as a
 * snapshot that can be handed out and taken up again later.
 */
#include "progression/GridMethods.h"

#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvWaitBox.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "progression/ClassGroups.h"
#include "progression/FinishingPositions.h"
#include "progression/MeetingLookups.h"
#include "progression/DriverEntries.h"
#include "progression/RaceChooser.h"
#include "progression/LapTimesAndCalls.h"
#include "progression/RaceResultFile.h"
#include "progression/Reseeding.h"
#include "results/CombinedResults.h"
#include "results/StoredResults.h"

#include <QDir>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

// Position of the grid's race in the running order of the meeting. 0 means none, and GridCars then
// uses the general number of cars.
uint16_t GridRaceNumber = 0;
// Indexed by entry slot and holding the place, not the other way round. While a random draw runs,
// 0 marks a slot that has no place yet.
TResizeInteger CalculatedGrid(-1);
// Filled by PackGrid from CalculatedGrid, so packing never alters the places as they were
// calculated.
TResizeInteger NextRaceGrid(-1);
// Class, group and method of the last random draw belong together; an empty class name means that
// no draw stands.
QString LastRandomGridClass;
QChar LastRandomGridGroup = QLatin1Char(' ');
QChar LastRandomGridMethod = QLatin1Char(' ');

namespace {
TKeptRandomGrid LastRandomGridDrawn;
// Set when a snapshot is taken up, and cleared by a newly kept draw, by forgetting the draw, or by
// the first call of TakeRandomGridTakenUp.
bool RandomGridTakenUp = false;
} // namespace

TKeptRandomGrid KeptRandomGrid() { return LastRandomGridDrawn; }

void KeepRandomGridDrawn(int Cars)
{
    // The snapshot copies CalculatedGrid, so it has to be taken before another calculation
    // overwrites that. With no class remembered it is stored as not kept and without places.
    // Places counts from 0, so slot 1 is its first entry.
    TKeptRandomGrid Grid;
    Grid.Kept = !LastRandomGridClass.isEmpty();
    Grid.ClassName = LastRandomGridClass;
    Grid.Group = LastRandomGridGroup;
    Grid.Method = LastRandomGridMethod;
    for (int Slot = 1; Grid.Kept && Slot <= Cars; ++Slot)
        Grid.Places << CalculatedGrid.GetValue(Slot);
    LastRandomGridDrawn = Grid;
    RandomGridTakenUp = false;
}

void TakeUpRandomGrid(const TKeptRandomGrid& Grid)
{
    // A snapshot that was not kept, or that names no class, is ignored and the present draw stays.
    // The places are not checked here, as the size of the grid is not known;
    // KeepTakenUpRandomGridWithin does that. Slots past the end of the list keep their old values.
    if (!Grid.Kept || Grid.ClassName.isEmpty())
        return;
    LastRandomGridClass = Grid.ClassName;
    LastRandomGridGroup = Grid.Group;
    LastRandomGridMethod = Grid.Method;
    for (int Slot = 1; Slot <= Grid.Places.size(); ++Slot)
        CalculatedGrid.SetValue(Slot, Grid.Places[Slot - 1]);
    LastRandomGridDrawn = Grid;
    RandomGridTakenUp = true;
}

// Reads and clears the flag in one step, so only the first caller after a take-up gets true.
bool TakeRandomGridTakenUp() { return std::exchange(RandomGridTakenUp, false); }

void ForgetRandomGrid()
{
    // CalculatedGrid keeps its values; the empty class name is what tells that they no longer
    // count as a draw.
    LastRandomGridClass.clear();
    LastRandomGridGroup = QLatin1Char(' ');
    LastRandomGridMethod = QLatin1Char(' ');
    LastRandomGridDrawn = TKeptRandomGrid();
    RandomGridTakenUp = false;
}
bool GridCalculationActive = false;
// Tested before each pick of a random draw, which then ends and is forgotten. The draw does not
// reset it, so it has to be false again before the next one.
bool CancelGridCalculation = false;
TSeam<std::function<void()>> GridCalculationEvents;

const QString PreCalcGridsRefusal = QStringLiteral(
    "Adjusted Pre-Calc Grids are only supported with \"Cars in a race\" of 10 and \"Total Heats\" of 3 or 4");
const QString PreCalcGridsMethodRefusal = QStringLiteral(
    "Pre-Calc Grids are calculated only when the next race's class has \"Adjusted Pre-calculated (forces totals)\" "
    "as its grid method for heats");

namespace {
const QString Unit = QStringLiteral("GridMethods");
// Marks a named slot that still needs a place while a grid is packed.
constexpr int UnplacedMark = 255;
// More restarts than this end a random draw with the places it reached.
constexpr int MaximumRandomRestarts = 100000;
// Rows of the pre-calculated tables: driver patterns; columns: heats.
constexpr int PreCalcPatterns = 10;
// Each column holds the places 1 to 10 once, so ten drivers never share a place in a heat. Each
// row adds up to 16 or 17 here and to 22 in the table for four heats, which keeps the drivers'
// totals level. Any change to a number has to keep both rules.
constexpr int PreCalcHeats3[PreCalcPatterns][3] = {{1, 9, 7}, {8, 5, 3}, {5, 4, 8}, {6, 2, 9}, {9, 7, 1},
                                                   {3, 3, 10}, {7, 8, 2}, {10, 1, 5}, {4, 6, 6}, {2, 10, 4}};
constexpr int PreCalcHeats4[PreCalcPatterns][4] = {{4, 9, 8, 1}, {9, 6, 3, 4}, {5, 1, 9, 7}, {6, 4, 4, 8},
                                                   {8, 7, 1, 6}, {3, 3, 7, 9}, {7, 10, 2, 3}, {10, 2, 5, 5},
                                                   {1, 5, 6, 10}, {2, 8, 10, 2}};

} // namespace

// An empty text means the places fit. A list shorter than Cars passes; what is refused is more
// places than Cars or a single place above it, such as a 12 in a grid of 10.
QString RandomGridMisfit(const QList<int>& Places, int Cars)
{
    if (Places.size() > Cars)
        return QStringLiteral("%1 places do not fit a grid of %2").arg(Places.size()).arg(Cars);
    const auto Past = std::find_if(Places.begin(), Places.end(), [Cars](int Place) { return Place > Cars; });
    if (Past != Places.end())
        return QStringLiteral("a place of %1 does not fit a grid of %2").arg(*Past).arg(Cars);
    return QString();
}

bool KeepTakenUpRandomGridWithin(int Cars)
{
    // Only a draw that was taken up is checked; otherwise the answer is true at once. False tells
    // the caller that the draw has been thrown away and that a new one is needed.
    const QString Misfit = RandomGridTakenUp ? RandomGridMisfit(LastRandomGridDrawn.Places, Cars) : QString();
    if (Misfit.isEmpty())
        return true;
    LogText(Unit, QStringLiteral("random grid taken up refused: ") + Misfit);
    ForgetRandomGrid();
    return false;
}

namespace {

bool IsNamed(int Row, int Slot) { return !RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty(); }

// The race row of the grid race; 0 when there is none.
int GridRaceRow()
{
    if (OverallRaces == nullptr || GridRaceNumber == 0)
        return 0;
    return OverallRaces->RacePointer.GetValue(GridRaceNumber);
}

// The places a grid of the grid race holds.
int GridCars()
{
    const int Row = GridRaceRow();
    return Row > 0 ? GetMaximumCarsInRace(Row) : LivePreferences->MaximumCarsInRace;
}

QString GridText(const TResizeInteger& Grid, int Cars)
{
    QStringList Values;
    for (int Slot = 1; Slot <= Cars; ++Slot)
        Values << QString::number(Grid.GetValue(Slot));
    return Values.join(QLatin1Char(','));
}

// Whether a stored round is left out of the previous-round search.
bool IsExcludedRound(int Round, int ExclusionRow)
{
    // The finals setting is one flag per round, while a row of the heats setting lists round
    // numbers and has to be searched. The search is skipped when no row of the heats setting holds
    // anything.
    if (LivePreferences->SortFinalsExcludedRounds.GetValue(Round))
        return true;
    const TResizeIntegerX2& Heats = LivePreferences->SortHeatsExcludedRounds;
    bool Empty = true;
    for (int Row = 1; Row <= Heats.GetLength2() && Empty; ++Row)
        Empty = Heats.GetLength(Row) == 0;
    if (Empty)
        return false;
    for (int Column = 1; Column <= NumberOfHeatRounds; ++Column)
        if (Heats.GetValue(ExclusionRow, Column) == Round)
            return true;
    return false;
}

// Moves places already taken by an earlier slot on by one (after Cars comes 1) until free.
void ResolveDuplicatePlaces(int Cars)
{
    // With 10 cars, the places 3, 3, 10, 10 become 3, 4, 10, 1. Cars - 1 moves are enough, since
    // at most Cars - 1 earlier slots can have taken a place.
    QSet<int> Taken;
    for (int Slot = 1; Slot <= Cars; ++Slot) {
        int Place = CalculatedGrid.GetValue(Slot);
        for (int Move = 0; Move < Cars - 1 && Taken.contains(Place); ++Move)
            Place = Place % Cars + 1;
        CalculatedGrid.SetValue(Slot, Place);
        Taken.insert(Place);
    }
}

void RunPendingEvents()
{
    // A handler run here can set CancelGridCalculation, which the random draw sees at its next
    // pick.
    if (const auto Events = GridCalculationEvents.Get())
        Events();
}
} // namespace

QStringList ResultFilesOfMeeting() { return RaceResultFilesIn(SaveDirectory); }

QChar ChooseGridMethod(int Row, int Round, bool& RandomNeeded)
{
    // The letter is settled in three steps, each overriding the one before: the class's method for
    // heats, the regrade setting, and the rule for finals. An unknown method leaves '?' with
    // RandomNeeded still true.
    RandomNeeded = true;
    QChar Letter = QLatin1Char('?');
    const QChar Heats = RaceData->GridMethodHeats.GetValue(Row);
    switch (Heats.unicode()) {
    case u'R': Letter = Heats; break;
    case u'F':
        // Round 1 has no earlier round to take laps from, so it starts in entry order.
        Letter = Round == 1 ? QLatin1Char('E') : Heats;
        RandomNeeded = false;
        break;
    case u'C':
    case u'T': Letter = QLatin1Char('C'); break;  // the random flag goes once the places are taken
    // The lower case letters n, v and p mean that no previous result has been found yet.
    // FindPreviousResultGrid makes them upper case once it has one, and GridMethodWord gives the
    // two cases different words.
    case u'N': Letter = QLatin1Char('n'); RandomNeeded = false; break;
    case u'V': Letter = QLatin1Char('v'); RandomNeeded = false; break;
    case u'P': Letter = QLatin1Char('p'); break;
    case u'O':
    case u'D':
    case u'E':
        Letter = Heats;
        RandomNeeded = false;
        break;
    default: break;
    }

    // After a regrade the class runs by the regrade setting.
    const int Reference = OverallRaceNumber
                          + ((RaceRunningState == RUNNING_NOTHING || RaceRunningState == RUNNING_OPEN_PRACTICE) ? 0 : 1);
    const QChar Regrade = LivePreferences->GridMethodRegrade;
    static const QString RegradeLetters = QStringLiteral("EPQ");
    static const QString RegradeMethods = QStringLiteral("QEp");
    // The two texts are read in step: setting 'E' gives Q, 'P' gives E and 'Q' gives p. Any other
    // setting leaves the letter from above.
    if (RegradeLetters.contains(Regrade) && GetLastRegradeRound(OverallRaces->RoundNo.GetValue(Reference)) > 0) {
        Letter = RegradeMethods.at(RegradeLetters.indexOf(Regrade));
        RandomNeeded = false;
    }

    if (Round > NumberOfHeatRounds || CheckIfRegraded(uint16_t(Round)) > 0) {
        LogText(Unit, QStringLiteral("final"));
        RandomNeeded = false;
        Letter = QLatin1Char('Q');
        // The first final always goes by qualifying, and only later ones follow the finals
        // setting. With 4 heat rounds, round 5 gets Q, while round 6 can get p or O.
        if (Round > NumberOfHeatRounds + 1) {
            if (LivePreferences->GridMethodFinals == QLatin1Char('P'))
                Letter = QLatin1Char('p');
            else if (LivePreferences->GridMethodFinals == QLatin1Char('O'))
                Letter = QLatin1Char('O');
        }
    }
    return Letter;
}

void RotateEntryOrder(int Row, int Round, int Cars, TResizeInteger& Grid)
{
    // Each round after the first moves the last two places to the front. With five named slots,
    // round 2 turns 1, 2, 3, 4, 5 into 4, 5, 1, 2, 3, so the third slot starts first.
    QList<int> Slots;
    QList<int> Places;
    for (int Slot = 1; Slot <= Cars; ++Slot) {
        // Unnamed slots keep their own number. As the named ones only swap places among
        // themselves, no place is given twice.
        Grid.SetValue(Slot, Slot);
        if (IsNamed(Row, Slot)) {
            Slots << Slot;
            Places << Slot;
        }
    }
    // Fewer than two places cannot be rotated, and takeLast() must not be called on an empty list.
    for (int Turn = 1; Turn < Round && Places.size() >= 2; ++Turn) {
        Places.prepend(Places.takeLast());
        Places.prepend(Places.takeLast());
    }
    for (int k = 0; k < Slots.size(); ++k)
        Grid.SetValue(Slots[k], Places[k]);
}

bool FindPreviousResultGrid(int Row, int Round, int Cars, QChar& Letter, TResizeInteger& Grid)
{
    // Takes the first stored result that matches class, group and the round before. True means
    // such a result was found; if its round is excluded, Grid stays as it was passed in, though
    // Letter still becomes upper case. A round past the heats is treated as the last heat round
    // when the exclusion row is chosen.
    const int CurrentRound = qBound(1, int(OverallRaces->RoundNo.GetValue(OverallRaceNumber)), int(NumberOfHeatRounds));
    int ExclusionRow = CheckIfRegraded(uint16_t(CurrentRound));
    // Without a regrade, the row after the last heat round holds the exclusions.
    if (ExclusionRow == 0)
        ExclusionRow = NumberOfHeatRounds + 1;
    const QString ClassName = TrimUpper(RaceData->Name.GetValue(Row));
    const QChar Group = RaceData->Group.GetValue(Row);
    for (const QString& File : ResultFilesOfMeeting()) {
        std::unique_ptr<TResizeRunRace> Race;
        if (!LoadRaceResult(Race, File, false, false) || Race == nullptr)
            continue;
        if (TrimUpper(Race->Name) != ClassName || Race->Group != Group || Race->RndNo != Round - 1)
            continue;
        if (!IsExcludedRound(Race->RndNo, ExclusionRow)) {
            // Ranks the loaded race first, by laps and time without estimates or manual laps,
            // because the positions are read from it below.
            GetPos(0, false, false, Race.get());
            int Named = 0;
            for (int Slot = 1; Slot <= Cars; ++Slot) {
                Grid.SetValue(Slot, -1);
                Named += IsNamed(Row, Slot) ? 1 : 0;
            }
            const TResizeRunRaceDriver& Cars0 = *Race->Drivers[0];
            for (int Slot = 1; Slot <= Cars; ++Slot) {
                const QString Name = TrimUpper(RaceEntries->Name.GetValue(Row, Slot));
                if (Name.isEmpty())
                    continue;
                for (int Car = 1; Car <= Cars0.Name.GetLength(); ++Car) {
                    if (TrimUpper(Cars0.Name.GetValue(Car)) != Name)
                        continue;
                    // Cars that were not placed hold negative positions that carry on after the
                    // finishers, so the absolute value puts them at the back.
                    const int Position = std::abs(Cars0.RacePosition.GetValue(Car));
                    // For the reversed order with 8 named slots, position 1 becomes 8 and position
                    // 8 becomes 1.
                    Grid.SetValue(Slot, Letter == QLatin1Char('v') ? Named + 1 - Position : Position);
                    break;
                }
            }
        }
        Letter = Letter.toUpper();
        return true;
    }
    return false;
}

bool CalculateGridsIfQualifyingMethod(int Row, QChar Letter, TResizeInteger& List, bool FromDisplay)
{
    LogEnter(QStringLiteral("CalculateGridsIfQualifyingMethod"));
    const int Cars = GetMaximumCarsInRace(Row);
    // In this case slot n simply gets place n and no results are read. A call from the display, or
    // sorted listings that keep their flags, goes on to the full calculation.
    if (Letter == QLatin1Char('Q') && !FromDisplay
        && !(LivePreferences->SortedGridListingAlways && LivePreferences->KeepFlagsAfterSorting)) {
        for (int Slot = 1; Slot <= Cars; ++Slot)
            List.SetValue(Slot, Slot);
        return true;
    }
    const QString ClassName = TrimUpper(RaceData->Name.GetValue(Row));
    // One promoted driver in any race of the class is enough to stop here. The answer is true, but
    // List stays as the caller passed it, so what it holds beforehand matters.
    if (RaceData->Method.GetValue(Row) == QLatin1Char('P')) {
        for (int ClassRow = 1; !RaceData->Name.GetValue(ClassRow).trimmed().isEmpty(); ++ClassRow) {
            if (TrimUpper(RaceData->Name.GetValue(ClassRow)) != ClassName)
                continue;
            for (int Slot = 1; Slot <= GetMaximumCarsInRace(ClassRow); ++Slot)
                if (RaceEntries->Promoted.GetValue(ClassRow, Slot) == 1) {
                    LogText(Unit, QStringLiteral("promoted, exiting"));
                    return true;
                }
        }
    }
    const int GridRound = GridRaceNumber > 0 ? OverallRaces->RoundNo.GetValue(GridRaceNumber) : 0;
    // Both ways of sorting below get the round before the last regrade: a regrade in round 3
    // passes 2. No regrade, one in round 1, or a grid for a final passes 0.
    const int LastRegrade = GridRound > NumberOfHeatRounds ? 0 : GetLastRegradeRound(uint16_t(GridRound));
    const QChar SortMethod = RaceData->SortFinalsMethod.GetValue(Row);
    TResizeTempDriver Drivers;
    TResizeMatchDriverInfo Match;
    if (SortMethod != QLatin1Char('A')) {
        GetDrivers(uint16_t(Row), 1, false, false, false, Drivers, Match);
        GetResults(Row, 16, LastRegrade <= 1 ? 0 : LastRegrade - 1, Match, Drivers, false, false);
        SortQul(SortMethod, QLatin1Char('H'), false, Row, 0, 0, Match, Drivers);
    } else if (!GetCombinedResult(uint16_t(LastRegrade < 2 ? 0 : LastRegrade - 1), QLatin1Char('H'), uint16_t(Row), false,
                                  Match, Drivers, 0, false, 0, false)) {
        return false;
    }
    // Cleared only after the results were worked out, so a failed combined result leaves List
    // untouched. From here on 0 marks a slot without a result.
    for (int Slot = 1; Slot <= Cars; ++Slot)
        List.SetValue(Slot, 0);
    bool Matched = false;
    if (SortMethod != QLatin1Char('A')) {
        // After the sort a driver's index is the place. Drivers who are not in this race leave
        // gaps, which PackGrid can close. The test for 0 lets a name entered twice fill its second
        // slot instead of overwriting the first. Names must match exactly here, unlike in the
        // combined branch below.
        for (int Driver = 1; Driver <= Drivers.NoDrivers; ++Driver) {
            const QString Name = Drivers.DriverData.Name.GetValue(Driver, 1);
            for (int Slot = 1; Slot <= Cars; ++Slot)
                if (RaceEntries->Name.GetValue(Row, Slot) == Name && List.GetValue(Slot) == 0) {
                    List.SetValue(Slot, Driver);
                    Matched = true;
                    break;
                }
        }
        return Matched;
    }
    for (int Slot = 1; Slot <= Cars; ++Slot) {
        const QString Name = TrimUpper(RaceEntries->Name.GetValue(Row, Slot));
        if (Name.isEmpty())
            continue;
        for (int Driver = 1; Driver <= Drivers.NoDrivers; ++Driver)
            if (TrimUpper(Drivers.DriverData.Name.GetValue(Driver, 1)) == Name) {
                List.SetValue(Slot, std::abs(Drivers.DriverData.RacePosition.GetValue(Driver, 1)));
                Matched = true;
                break;
            }
    }
    // Dense ranking: equal results share a place.
    QList<int> Values;
    // Places 4, 9, 4 and 12 become 1, 2, 1 and 3. Slots holding 0 take no part and stay 0.
    for (int Slot = 1; Slot <= Cars; ++Slot)
        if (List.GetValue(Slot) > 0 && !Values.contains(List.GetValue(Slot)))
            Values << List.GetValue(Slot);
    std::sort(Values.begin(), Values.end());
    for (int Slot = 1; Slot <= Cars; ++Slot)
        if (List.GetValue(Slot) > 0)
            List.SetValue(Slot, int(Values.indexOf(List.GetValue(Slot))) + 1);
    return Matched;
}

// Draws a slot for each place in turn, beginning at a random place. A slot fits when both of its
// previous grid places lie far enough from the new one. If no slot can be found, the whole draw
// starts again. False means cancelled or no MinimumVariation; true also covers a draw that ran out
// of restarts, in which case some slots can still hold 0.
bool CalculateRandomGrid(int Row, QChar Letter, int Cars, const std::function<void()>& Restarting)
{
    LastRandomGridClass = TrimUpper(RaceData->Name.GetValue(Row));
    LastRandomGridGroup = RaceData->Group.GetValue(Row);
    LastRandomGridMethod = Letter;
    if (Cars <= 0)
        return true;
    const auto FarFrom = [](int Previous, int Place) {
        // With MinimumVariation 2 and a previous place of 5, place 8 fits but 7 does not. A
        // previous place of 0 means there was none and fits anywhere.
        return Previous == 0 || std::abs(Previous - Place) > int(MinimumVariation);
    };
    // A refused draw goes on only while some slot without a place has two previous places,
    // both far enough from Place.
    const auto AnySlotFitsFor = [&](int Place) {
        for (int Slot = 1; Slot <= Cars; ++Slot) {
            const int Previous1 = RaceEntries->Prevgrd1.GetValue(Row, Slot);
            const int Previous2 = RaceEntries->Prevgrd2.GetValue(Row, Slot);
            if (CalculatedGrid.GetValue(Slot) == 0 && Previous1 != 0 && Previous2 != 0 && FarFrom(Previous1, Place)
                && FarFrom(Previous2, Place))
                return true;
        }
        return false;
    };
    // The slots still without a place; a slot leaves it when it is drawn.
    std::vector<int> Pool;
    const auto StartAgain = [&] {
        // Called for the first start as well as for each new one, and before the clearing, so the
        // callback still sees the places of the attempt that failed.
        if (Restarting)
            Restarting();
        Pool.clear();
        for (int Slot = 1; Slot <= Cars; ++Slot) {
            CalculatedGrid.SetValue(Slot, 0);
            Pool.push_back(Slot);
        }
    };
    int Start = GetClockRandom(uint16_t(Cars));
    int Place = Start;
    int Restarts = 0;
    StartAgain();
    for (;;) {
        bool DeadEnd = false;
        int Index = 0;
        int Slot = 0;
        for (;;) {
            // Tested before each pick and not just once per place, because many refused picks can
            // follow one another here.
            if (MinimumVariation == 0 || CancelGridCalculation) {
                // Not drawn, so the next display must draw it rather than show what was left.
                ForgetRandomGrid();
                return false;
            }
            Index = GetClockRandom(uint16_t(Pool.size())) - 1;
            Slot = Index < int(Pool.size()) ? Pool[size_t(Index)] : 0;
            if (Slot > 0 && CalculatedGrid.GetValue(Slot) == 0 && FarFrom(RaceEntries->Prevgrd1.GetValue(Row, Slot), Place)
                && FarFrom(RaceEntries->Prevgrd2.GetValue(Row, Slot), Place))
                break;
            // Without this test the inner loop would never end once no remaining slot fits the
            // place.
            if (!AnySlotFitsFor(Place)) {
                DeadEnd = true;
                break;
            }
        }
        // After a dead end this has no lasting effect, because StartAgain refills the pool.
        if (Slot > 0)
            Pool.erase(Pool.begin() + Index);
        LogTextNumber(Unit, QStringLiteral("left: "), int(Pool.size()));
        if (!DeadEnd) {
            CalculatedGrid.SetValue(Slot, Place);
            // Goes round from Cars to 1. With 10 cars and a start at 7, the places run 7 to 10 and
            // then 1 to 6; the next would be 7 again, which means that all are given.
            Place = Place % Cars + 1;
            if (Place == Start)
                return true;
            continue;
        }
        if (++Restarts > MaximumRandomRestarts)
            return true;
        // The new attempt begins at a new random place, so it does not have to meet the same dead
        // end.
        Start = Place = GetClockRandom(uint16_t(Cars));
        RunPendingEvents();
        StartAgain();
    }
}

void AdjustPreCalcGrid(int Row, int Round, int Cars)
{
    const int Heats = RaceData->NumberHeats.GetValue(Row);
    // The total of places each driver should reach over all heats, rounded down: 16 for 3 heats
    // and 22 for 4.
    const int Target = Heats * 11 / 2;
    const auto PlacesBefore = [&](int Slot) {
        int Sum = 0;
        for (int Earlier = 1; Earlier < Round; ++Earlier)
            Sum += RaceEntries->PreCalc.GetValue(Row, Slot, Earlier);
        return Sum;
    };
    // Keeps each total within reach of the later heats, at least 1 and at most 10 places per heat.
    // With 3 heats, in round 2, a driver with 10 so far and place 8 is cut to 5, which leaves 1
    // for the last heat. One with 1 so far and place 2 is raised to 5, which leaves 10.
    if (Round > 1 && Round <= NumberOfHeatRounds) {
        for (int Slot = 1; Slot <= Cars; ++Slot) {
            const int Before = PlacesBefore(Slot);
            int Place = CalculatedGrid.GetValue(Slot);
            if (Place + Before > Target - 1)
                Place = Target - Before - 1;
            if (Place + Before < Target - (Heats - Round) * 10)
                Place = Target - Before - (Heats - Round) * 10;
            CalculatedGrid.SetValue(Slot, Place);
        }
        ResolveDuplicatePlaces(Cars);
    }
    if (Round == Heats) {
        // The last heat takes whatever is missing from the total: 9 and 3 in the first two of 3
        // heats leave 4.
        for (int Slot = 1; Slot <= Cars; ++Slot)
            CalculatedGrid.SetValue(Slot, Target - PlacesBefore(Slot));
        ResolveDuplicatePlaces(Cars);
    }
}

void NumberUnplacedSlots(TResizeInteger& Grid, int Cars)
{
    // With 5 cars, the places 2, 0, 1, 9, 0 become 2, 3, 1, 4, 5. Numbering goes on from the count
    // of valid places, so these should already run from 1 without gaps.
    int Placed = 0;
    for (int Slot = 1; Slot <= Cars; ++Slot)
        if (Grid.GetValue(Slot) >= 1 && Grid.GetValue(Slot) <= Cars)
            ++Placed;
    for (int Slot = 1; Slot <= Cars; ++Slot)
        if (Grid.GetValue(Slot) < 1 || Grid.GetValue(Slot) > Cars)
            Grid.SetValue(Slot, ++Placed);
}

void VerifyGrid(TResizeInteger& List)
{
    if (!MeetingDataLoaded)
        return;
    const int Cars = GridCars();
    LogText(Unit, QStringLiteral("Grid in: ") + GridText(List, Cars));
    QSet<int> Seen;
    for (int Slot = 1; Slot <= Cars; ++Slot) {
        const int Place = List.GetValue(Slot);
        // Slots without a place may all share 0 or a negative value; only real places have to
        // differ.
        if (Place <= 0)
            continue;
        if (!Seen.contains(Place)) {
            Seen.insert(Place);
            continue;
        }
        // The later of two equal slots moves back by one, and the slots after it make room: 1, 2,
        // 2, 3 becomes 1, 2, 3, 4.
        List.SetValue(Slot, Place + 1);
        for (int Later = Slot + 1; Later <= Cars; ++Later)
            if (List.GetValue(Later) >= Place + 1)
                List.SetValue(Later, List.GetValue(Later) + 1);
        // Slots before this one were not moved and may now clash with the raised place, so the
        // check begins again; the loop's ++ turns the 0 into slot 1.
        Seen.clear();
        Slot = 0;
    }
    LogText(Unit, QStringLiteral("Grid out: ") + GridText(List, Cars));
}

void PackGrid()
{
    const int Cars = GridCars();
    const int Row = GridRaceRow();
    for (int Slot = 1; Slot <= Cars; ++Slot)
        NextRaceGrid.SetValue(Slot, CalculatedGrid.GetValue(Slot));
    // Duplicates have to go before packing, which closes gaps but never separates two equal
    // places.
    VerifyGrid(NextRaceGrid);
    // Without a race row there are no names to look up, so the copied and verified places stand as
    // they are.
    if (Row == 0)
        return;
    const auto Holds = [&](int Place) {
        for (int Slot = 1; Slot <= Cars; ++Slot)
            if (NextRaceGrid.GetValue(Slot) == Place)
                return true;
        return false;
    };
    if (LivePreferences->GridPacked) {
        for (int Slot = 1; Slot <= Cars; ++Slot)
            if (!IsNamed(Row, Slot))
                NextRaceGrid.SetValue(Slot, 0);
        // Closes gaps by pulling the places behind them forward: 2, 5, 7 becomes 1, 4, 6, then 1,
        // 3, 5, then 1, 2, 4 and at last 1, 2, 3. Place moves on only when somebody holds it or
        // nothing behind it is left to move.
        for (int Place = 1; Place <= Cars;) {
            bool Moved = false;
            if (!Holds(Place))
                for (int Slot = 1; Slot <= Cars; ++Slot)
                    if (NextRaceGrid.GetValue(Slot) > Place) {
                        NextRaceGrid.SetValue(Slot, NextRaceGrid.GetValue(Slot) - 1);
                        Moved = true;
                    }
            if (!Moved)
                ++Place;
        }
    }
    // A named slot left without a place takes the lowest place nobody holds.
    for (int Slot = 1; Slot <= Cars; ++Slot)
        if (IsNamed(Row, Slot) && NextRaceGrid.GetValue(Slot) <= 0)
            NextRaceGrid.SetValue(Slot, UnplacedMark);
    for (int Slot = 1; Slot <= Cars; ++Slot) {
        if (NextRaceGrid.GetValue(Slot) != UnplacedMark)
            continue;
        // Slots are served in slot order, and each place is written before the next search, so two
        // marked slots do not both take the same gap. The search stops at Cars, which keeps the
        // place inside the grid.
        int Place = 1;
        while (Place < Cars && Holds(Place))
            ++Place;
        NextRaceGrid.SetValue(Slot, Place);
    }
}

QString GridMethodWord(QChar Letter)
{
    switch (Letter.unicode()) {
    case u'E':
    case u'n': return QStringLiteral("Entry");
    case u'N':
    case u'P': return QStringLiteral("Previous");
    case u'p': return QStringLiteral("(Prev)");
    case u'Q': return QStringLiteral("Qualify");
    case u'V': return QStringLiteral("Reverse Previous");
    case u'v': return QStringLiteral("(Reverse Previous)");
    case u'R': return QStringLiteral("Random");
    case u'C': return QStringLiteral("Preclc");
    case u'F': return QStringLiteral("Best Lap/Times");
    case u'O': return QStringLiteral("Rotated Entry");
    // Letters without a word of their own, such as the '?' of ChooseGridMethod, give an empty
    // text.
    default: return QString();
    }
}

void FillPreCalcGrids(int Row)
{
    const int Heats = RaceData->NumberHeats.GetValue(Row);
    // The tables hold four heats at most.
    if (Heats < 1 || Heats > 4)
        return;
    // Both starting points are drawn afresh for each race row. A column from 1 to 3 exists in both
    // tables.
    int Column = GetClockRandom(3);
    int Pattern = GetClockRandom(PreCalcPatterns);
    for (int Slot = 1; Slot <= PreCalcPatterns; ++Slot) {
        for (int Round = 1; Round <= Heats; ++Round) {
            const int Place = Heats == 3 ? PreCalcHeats3[Pattern - 1][Column - 1] : PreCalcHeats4[Pattern - 1][Column - 1];
            RaceEntries->PreCalc.SetValue(Row, Slot, Round, Place);
            // After Heats steps the column is back where it began, so each slot reads the columns
            // in the same order. With 3 heats and a start at 2 that is 2, 3, 1. A round therefore
            // uses one column for all slots, and the places in it differ.
            Column = Column % Heats + 1;
        }
        Pattern = Pattern % PreCalcPatterns + 1;
    }
}

bool CanSetupPreCalcGrids()
{
    // The tables have exactly ten patterns, so another number of cars cannot be served. Without a
    // next race the heats count as 0 and the answer is false too.
    if (LivePreferences->MaximumCarsInRace != PreCalcPatterns || OverallRaces == nullptr)
        return false;
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    const int Heats = Row > 0 ? RaceData->NumberHeats.GetValue(Row) : 0;
    return Heats == 3 || Heats == 4;
}

void InitCalcGrids()
{
    LogEnter(QStringLiteral("InitCalcGrids"));
    if (!CanSetupPreCalcGrids()) {
        PopupError(PreCalcGridsRefusal);
        return;
    }
    // Told before the questions: with another method the calculation would fill nothing.
    const int NextRow = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    if (RaceData->GridMethodHeats.GetValue(NextRow) != QLatin1Char('T')) {
        PopupError(PreCalcGridsMethodRefusal);
        return;
    }
    // Negated, the answer numbers the buttons from 1 in the order listed: 1 for all races, 2 for a
    // class, 3 for one race. Anything else, Cancel included, leaves without a change.
    const int Choice = -PopupAskButtons(QStringLiteral("Setup Pre-Calc grids"),
                                        QStringLiteral("Calculate Grids for the following races"),
                                        QStringLiteral("All races,all races in Class,one Race,Cancel"));
    if (Choice < 1 || Choice > 3)
        return;
    int Chosen = 0;
    if (Choice != 1) {
        TResizeInteger Rows(0);
        GetRaceNumber(1, Choice == 2 ? QStringLiteral("C") : QStringLiteral(" "), false, Rows);
        // 0 or less means that no race was chosen, and nothing has been changed up to here.
        Chosen = Rows.GetValue(1);
        if (Chosen <= 0)
            return;
    }
    TWaitBox Lock(QStringLiteral("Calculating grids"));
    const QString ChosenClass = Chosen > 0 ? TrimUpper(RaceData->Name.GetValue(Chosen)) : QString();
    // The rows end at the first empty name. Each covered row gets its own draw, so two races of a
    // class can start from different patterns; a class with no heats or more than 4 is passed over
    // by FillPreCalcGrids.
    for (int Row = 1; !RaceData->Name.GetValue(Row).trimmed().isEmpty(); ++Row) {
        const bool Covered = Choice == 1 || (Choice == 2 && TrimUpper(RaceData->Name.GetValue(Row)) == ChosenClass)
                             || (Choice == 3 && Row == Chosen);
        if (Covered)
            FillPreCalcGrids(Row);
    }
}
