/*
 * Redistributes the drivers of one class over its race rows. ArrangeDrivers gathers them into a
 * temporary list and a match record, adds groups where needed, fixes a size for each class row,
 * orders the list and hands list, match and sizes to PutBackDrivers, which is the step that writes
 * the drivers back. The match record and the sizes are indexed by race row, so inserting a row
 * calls for a new gathering before they are used. Driver numbers in the list are 1-based
 * throughout, while the vectors and QLists that hold orders and sizes are 0-based.
 */
#include "setup/ArrangeDrivers.h"

#include "kit/tvClock.h"
#include "kit/tvCommon.h"
#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvWaitBox.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvUtilities.h"
#include "kit/tvVariableBinding.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "setup/MeetingSetupServices.h"
#include "setup/PracticeOrderDialog.h"
#include "setup/RaceRows.h"
#include "setup/RunningOrder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace {

const QString ArrangeDriversLogName = QStringLiteral("ArrangeDrivers");
constexpr uint16_t GatherWholeClass = 1;
constexpr uint16_t GatherWholeClassFromLast = 4;
constexpr int MessageNoCarFlags = 65;

bool SameClassName(const QString& Left, const QString& Right) { return TrimUpper(Left) == TrimUpper(Right); }

// The class's last race row, looking from the last row down.
int LastRowOfClass(int Row)
{
    // A Row within the table matches itself at the latest, so the return after the loop serves
    // only a Row outside 1 to RaceRowCount().
    for (int Other = RaceRowCount(); Other >= 1; --Other) {
        if (SameClassName(RaceData->Name.GetValue(Other), RaceData->Name.GetValue(Row)))
            return Other;
    }
    return Row;
}

// A new group of the class of Source at NewRow with Source's settings and group letter Letter;
// its runs join the running order.
void InsertGroupRow(int NewRow, int Source, QChar Letter)
{
    InsertRace(NewRow);
    // The insertion pushes the rows from NewRow on down by one, so a source at or below it is now
    // one further: Source 5 with NewRow 3 is read from row 6, while Source 5 with NewRow 6 stays
    // at 5.
    const int From = Source >= NewRow ? Source + 1 : Source;
    RaceData->CopyTo(uint16_t(From), uint16_t(NewRow), RaceData);
    // Set after the copy, so that the new group's own letter is the one that stays.
    RaceData->Group.SetValue(NewRow, Letter);
    InsertOverallRaces(NewRow, 1, false);
}

void Gather(uint16_t Row, uint16_t Mode, TResizeTempDriver& List, TResizeMatchDriverInfo& Match)
{
    SetupServices().GetDrivers(Row, Mode, true, true, List, Match);
}

// Puts the drivers of List in the order Order gives (Order[i] is the 1-based driver that goes to
// place i + 1).
void ReorderList(TResizeTempDriver& List, const std::vector<int>& Order)
{
    // The drivers go through a second table because moving them in place would overwrite some that
    // are still needed: with Order {3, 1, 2}, driver 3 would land on place 1 before driver 1 had
    // been copied to place 2.
    TResizeTempDriver Sorted;
    for (size_t Place = 0; Place < Order.size(); ++Place)
        List.CopyTo(uint16_t(Order[Place]), uint16_t(Place + 1), &Sorted);
    for (size_t Place = 1; Place <= Order.size(); ++Place)
        Sorted.CopyTo(uint16_t(Place), uint16_t(Place), &List);
}

// A stable sort of the list by Before (strictly before): equal keys keep their gathered order.
void SortList(TResizeTempDriver& List, int Drivers, const std::function<bool(int, int)>& Before)
{
    // Only driver numbers are sorted here. Before gets two of these numbers and looks up their
    // keys in List, which must stay unchanged until ReorderList moves the records. Keys 5, 9, 7
    // with high values first give Order {2, 3, 1}.
    std::vector<int> Order(size_t(std::max(Drivers, 0)));
    std::iota(Order.begin(), Order.end(), 1);
    std::stable_sort(Order.begin(), Order.end(), Before);
    ReorderList(List, Order);
}

// One uniform order of the list, drawn once.
void ShuffleList(TResizeTempDriver& List, int Drivers)
{
    std::vector<int> Order(size_t(std::max(Drivers, 0)));
    std::iota(Order.begin(), Order.end(), 1);
    // Each round fixes the last open place with a driver drawn from those still open, itself
    // included, which is why the swap needs Drawn within 1 to Last. The cap keeps the 16-bit
    // argument from wrapping: 65536 would become 0.
    for (int Last = Drivers; Last >= 2; --Last) {
        const int Drawn = GetClockRandom(uint16_t(std::min(Last, 0xFFFF)));
        std::swap(Order[size_t(Last - 1)], Order[size_t(Drawn - 1)]);
    }
    ReorderList(List, Order);
}

// The practice session(s) into Session; false when none was chosen.
bool LoadPracticeResults(QChar Mode, TResizeRunRace& Session)
{
    const QString Folder = SaveDirectory + QLatin1Char('/') + Practice + QLatin1Char('/');
    // Controlled practice takes the session numbered PracticeSaveNumber without a question; the
    // other mode lets the operator choose one or more files.
    if (Mode == QLatin1Char(ArrangeByControlledPractice)) {
        SetupServices().LoadPracticeSession(
            Session, Folder + PracticeSessionsMain + NumberToFileCode(PracticeSaveNumber) + PracticeSessionsExt, false, 0);
        return true;
    }
    uint8_t Choice = 0;
    const QStringList Files = SetupServices().WhatPracticeSession(QStringLiteral("MR"), Choice);
    // No choice can arrive as an empty list or as a list whose first name is empty.
    if (Files.isEmpty() || Files.first().isEmpty())
        return false;
    for (int k = 0; k < Files.size(); ++k)
        SetupServices().LoadPracticeSession(Session, Folder + Files[k], k > 0, Choice);
    return true;
}

// Each driver's best practice time in ClassName, in TimesRnd [driver, 1].
void SetPracticeTimes(TResizeTempDriver& List, int Drivers, const TResizeRunRace& Session, const QString& ClassName)
{
    // Session must already hold at least one entry in Drivers, since the first is dereferenced
    // without a test.
    const TResizeRunRaceDriver& Cars = *Session.Drivers.front();
    const QString Class = TrimUpper(ClassName);
    for (int Driver = 1; Driver <= Drivers; ++Driver) {
        double Time = NoPracticeTime;
        const QString Name = TrimUpper(List.DriverData.Name.GetValue(Driver, 1));
        for (int Car = 1; Car <= Cars.Name.GetLength(); ++Car) {
            // The practice row's Club is compared with the class name, so a driver who practised
            // in two classes gets the time of this class only. The first matching row decides;
            // without one the driver keeps NoPracticeTime and sorts behind those with a lap.
            if (TrimUpper(Cars.Name.GetValue(Car)) != Name || TrimUpper(Cars.Club.GetValue(Car)) != Class)
                continue;
            Time = LivePreferences->PracticeBestLapsConsecutive ? Cars.BestLapsConsecutive.GetValue(Car)
                                                                : Cars.BestLapsNonConsecutive.GetValue(Car);
            break;
        }
        List.TimesRnd.SetValue(Driver, 1, Time);
    }
}

// Asks the size of the group of race row Row for the spread; false when cancelled.
bool AskGroupSize(int Row, int Remaining, int& Size)
{
    // The answer goes into a copy, so a cancelled question leaves the caller's Size as it was.
    int Value = Size;
    const QString Prompt = QStringLiteral("Drivers in group ") + RaceData->Group.GetValue(Row) + QStringLiteral(":") +
                           QStringLiteral("(# remaining to be spread=%1)").arg(Remaining);
    if (!SetupServices().RequestData(Prompt, QStringLiteral("Spread Drivers"), QLatin1Char('I'), TtvBinding(Value)))
        return false;
    Size = Value;
    return true;
}

} // namespace

QList<int> EvenGroupSizes(int Drivers, int Races)
{
    QList<int> Sizes;
    int Remaining = Drivers;
    for (int c = 1; c <= Races; ++c) {
        // nearbyint rounds halves to the even number by default; the 0.01 tips them upwards. Ten
        // drivers over four races: 2.51 gives 3, 7/3 gives 2, 5/2 gives 3 and the last group takes
        // the remaining 2. That last division is by 1, so the sizes add up to Drivers.
        const int Size = int(std::nearbyint(double(Remaining) / double(Races - c + 1) + 0.01));
        Sizes << Size;
        Remaining -= Size;
    }
    return Sizes;
}

// Reads the times SetPracticeTimes left in TimesRnd and keeps the list's order, so it belongs
// after the sort.
QList<QPair<QString, QString>> PracticeResultRows(const TResizeTempDriver& List)
{
    QList<QPair<QString, QString>> Rows;
    for (int Driver = 1; Driver <= List.NoDrivers; ++Driver) {
        const double Time = List.TimesRnd.GetValue(Driver, 1);
        QString Text = QStringLiteral("no lap times");
        if (Time < NoPracticeTime)
            FormatDuration(int64_t(std::llround(Time)), QLatin1Char('S'), Text);
        Rows << qMakePair(List.DriverData.Name.GetValue(Driver, 1), Text);
    }
    return Rows;
}

bool ArrangeDrivers(uint16_t RaceNumber, QChar Mode, int Option, int OrderCode, bool Quiet)
{
    LogEnter(QStringLiteral("ArrangeDrivers,%1,").arg(RaceNumber) + Mode + QStringLiteral(",%1,%2,").arg(Option).arg(OrderCode) +
             BooleanToText(Quiet));
    // Each return below passes through here, so that every LogEnter gets its LogExit with the
    // result.
    const auto Finish = [](bool Value) {
        LogExit(QStringLiteral("ArrangeDrivers,") + BooleanToText(Value));
        return Value;
    };
    TWaitBox Wait(QStringLiteral("Sorting drivers..."));
    TMeetingSetupServices& Services = SetupServices();
    const QString ClassName = RaceData->Name.GetValue(RaceNumber);

    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    const bool FromLast = OrderCode < 20 && Mode != QLatin1Char(ArrangeSpread);
    const uint16_t GatherMode = FromLast ? GatherWholeClassFromLast : GatherWholeClass;
    Gather(RaceNumber, GatherMode, List, Match);
    // Tested before any row is inserted, so a class without drivers never gains a group.
    if (Match.Drivers == 0) {
        if (!Quiet)
            Services.CheckCommandRequirement(QLatin1Char('I'), 0);
        return Finish(false);
    }

    if (Option == ArrangeExtraRace) {
        // RaceNumber may be any row of the class, but the extra group goes behind its last one:
        // for a class in rows 3 to 5 it becomes row 6.
        const int Last = LastRowOfClass(RaceNumber);
        InsertGroupRow(Last + 1, Last, Services.GetNextGroup(uint16_t(Last)));
        Services.SetupGroupsForRace(RaceNumber, false);
        // The new group holds nobody yet: gathering again only brings the rows up to date.
        Gather(RaceNumber, GatherMode, List, Match);
    }

    // Enough car slots with a flag for everyone, else more groups.
    const int MaximumCars = Services.MaximumCarsInRace(RaceNumber);
    int Flags = 0;
    // A slot with a blank flag does not count: ten slots with two blank flags leave room for eight
    // drivers in a group.
    for (int Slot = 1; Slot <= MaximumCars; ++Slot)
        Flags += LivePreferences->CarFlag.GetValue(Slot).trimmed().isEmpty() ? 0 : 1;
    // This also keeps the division by Flags further down from dividing by zero.
    if (Flags == 0) {
        // No slot could take a driver: no number of groups would do.
        DisplayDialog(MessageNoCarFlags, DialogMessages[MessageNoCarFlags]);
        return Finish(false);
    }
    if (Match.Drivers > Flags * Match.Races) {
        // Rounded up to whole groups: 25 drivers with 8 flags need (25 + 7) / 8 = 4 groups, so a
        // class with 3 is short of 1. This question appears even when Quiet is set.
        const int Needed = (Match.Drivers + Flags - 1) / Flags - Match.Races;
        if (!PopupAskYesNo(QStringLiteral("Insufficient races"),
                           QStringLiteral("Insufficient races to fit drivers! - %1 ").arg(Needed) +
                               LivePreferences->DescriptionMeetingRace + QStringLiteral("(s) need to be created")))
            return Finish(false);
        const QChar Letter = Services.GetNextGroup(RaceNumber);
        for (int k = 0; k < Needed; ++k)
            InsertGroupRow(RaceNumber + 1, RaceNumber, Letter);
        Services.SetupGroupsForRace(RaceNumber, false);
        Gather(RaceNumber, GatherWholeClass, List, Match);
    }
    // Read only now, because a gathering after an insertion may have changed both.
    const int Drivers = Match.Drivers;
    const int Races = Match.Races;

    // Group sizes by race row: what each holds now, within its cars.
    TResizeInteger Sizes(0);
    // Holds the race row of each group of the class in ascending order: groups in rows 2 and 5
    // give {2, 5}, and Sizes is filled at exactly those rows.
    std::vector<int> ClassRows;
    for (int Row = 1; Row <= Match.Matches.GetLength(); ++Row) {
        if (!Match.Matches.GetValue(Row))
            continue;
        ClassRows.push_back(Row);
        // A group of 12 with room for 10 counts as 10; the two left over make Held fall short of
        // Drivers and so lead to even sizes.
        Sizes.SetValue(Row, std::min<int>(Match.InEachGroup.GetValue(Row), Services.MaximumCarsInRace(Row)));
    }
    int Held = 0;
    for (int Row : ClassRows)
        Held += Sizes.GetValue(Row);
    // Groups just added hold nobody yet and full groups only their maximum: sized by what they
    // hold, they would leave drivers out, so every group then takes an even share.
    const bool HeldTooFew = Held < Drivers;
    if (Mode == QLatin1Char(ArrangeRandomly) || Mode == QLatin1Char(ArrangeByID1) || HeldTooFew ||
        (Quiet && LivePreferences->AutoSortEntriesUniformly)) {
        const QList<int> Even = EvenGroupSizes(Drivers, Races);
        for (size_t c = 0; c < ClassRows.size() && int(c) < Even.size(); ++c)
            Sizes.SetValue(ClassRows[c], Even[int(c)]);
    }
    // The sizes change places from end to end: 8, 7, 6 becomes 6, 7, 8. They are read into a copy
    // first, as the second half would otherwise read values already replaced.
    if ((Mode == QLatin1Char(ArrangeBySkill) || Mode == QLatin1Char(ArrangeByID3)) && OrderCode >= 20) {
        std::vector<int> Read;
        for (int Row : ClassRows)
            Read.push_back(Sizes.GetValue(Row));
        for (size_t c = 0; c < ClassRows.size(); ++c)
            Sizes.SetValue(ClassRows[c], Read[Read.size() - 1 - c]);
    }
    if (Mode == QLatin1Char(ArrangeSpread)) {
        int Remaining = Drivers;
        int Heats = Races;
        if (Option == ArrangeMinimumRaces && MaximumCars > 0)
            Heats = (Drivers + MaximumCars - 1) / MaximumCars;
        // The loop advances only after a size is accepted, so a refused answer asks for the same
        // group again. With 25 drivers and 3 heats the proposals are 8 (8.33), 8 (8.5, halves to
        // even) and 9.
        for (size_t c = 0; c < ClassRows.size() && Remaining > 0 && Heats > 0;) {
            const int Row = ClassRows[c];
            int Size = int(std::nearbyint(double(Remaining) / double(Heats)));
            if (!Quiet) {
                if (!AskGroupSize(Row, Remaining, Size))
                    return Finish(false);
                // A size must fit the cars, leave no more than the other heats can hold and not
                // exceed the drivers left. With 25 left, 3 heats and 10 cars, 4 is refused because
                // 21 would remain for 20 places, while 5 passes.
                if (Size > MaximumCars || Remaining - Size > MaximumCars * (Heats - 1) || Size > Remaining) {
                    PopupError(QStringLiteral("Unable to spread drivers with entered value"));
                    continue;
                }
            }
            Sizes.SetValue(Row, Size);
            Remaining -= Size;
            --Heats;
            ++c;
        }
    }

    // The order the drivers are written back in.
    const bool LowBest = OrderCode == 12 || OrderCode == 22;
    // The comparison keeps a reference to Key, so the table must outlive the sort; the ones passed
    // below are part of List. Both directions compare strictly, as stable_sort requires.
    const auto ByKey = [LowBest](const TResizeIntegerX2& Key) {
        return [&Key, LowBest](int Left, int Right) {
            return LowBest ? Key.GetValue(Left, 1) < Key.GetValue(Right, 1) : Key.GetValue(Left, 1) > Key.GetValue(Right, 1);
        };
    };
    switch (Mode.unicode()) {
    case ArrangeRandomly:
        ShuffleList(List, Drivers);
        break;
    case ArrangeBySkill:
        SortList(List, Drivers, ByKey(List.DriverData.Skill));
        break;
    case ArrangeByID1:
        // ID1 sorts upwards whatever OrderCode says.
        SortList(List, Drivers, [&List](int Left, int Right) {
            return List.DriverData.ID1.GetValue(Left, 1) < List.DriverData.ID1.GetValue(Right, 1);
        });
        break;
    case ArrangeByID3:
        SortList(List, Drivers, ByKey(List.DriverData.ID3));
        break;
    case ArrangeByPractice:
    case ArrangeByControlledPractice: {
        TResizeRunRace Session;
        if (!LoadPracticeResults(Mode, Session))
            return Finish(true);
        SetPracticeTimes(List, Drivers, Session, ClassName);
        SortList(List, Drivers, [&List](int Left, int Right) {
            return List.TimesRnd.GetValue(Left, 1) < List.TimesRnd.GetValue(Right, 1);
        });
        // The dialog gets finished texts, not the list, so it cannot alter the order that is
        // written back.
        ShowPracticeOrderDialog(ClassName, PracticeResultRows(List));
        break;
    }
    default:
        break;
    }

    // For skill and ID3 the list starts with the best, so OrderCode 12 asks for 'R' and 22 does
    // not. The descending preference counts for chosen practice sessions, not for controlled
    // practice.
    const bool FromLastGroup = ((Mode == QLatin1Char(ArrangeBySkill) || Mode == QLatin1Char(ArrangeByID3)) && OrderCode < 20) ||
                               (Mode == QLatin1Char(ArrangeByPractice) && LivePreferences->CreateGroupsDescending);
    Services.PutBackDrivers(FromLastGroup ? QLatin1Char('R') : QLatin1Char(' '), 0, false, 0, List, Match, Sizes);
    // Has to follow the writing back, since only then is it settled which groups stay empty.
    if (Option == ArrangeMinimumRaces)
        Services.DeleteEmptyMatchedRaces(Match);
    return Finish(true);
}
