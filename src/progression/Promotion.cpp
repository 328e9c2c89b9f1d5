/*
 * Takes the ranked drivers of a race and enters them in another race of their class. The promoting
 * functions follow one path: turn the overall race number into a race row, gather the class's
 * drivers and results into a temporary list, sort it, find the target row and its first slot, then
 * place the leaders from there on. The order of the list decides who moves and where he stands, so
 * gathering, sorting and merging have to be finished before the first driver is placed. GetDNQ
 * gathers in the same way but moves nobody; it strikes names from the list instead.
 */
#include "progression/Promotion.h"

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
#include "model/WorkingTables.h"
#include "progression/ClassGroups.h"
#include "progression/DriverEntries.h"
#include "progression/LapTimesAndCalls.h"
#include "progression/Reseeding.h"
#include "results/StoredResults.h"

#include <QPointer>

namespace {

const QString SLOT_TAKEN = QStringLiteral("Error in promoting driver - Destination position already in use!");
constexpr int MESSAGE_DNS_NOT_PROMOTED = 54;
constexpr int MESSAGE_TREE_PROMOTED = 55;

// Race is a place in the running order, not a race row; a result of 0 is taken as the end of the
// running order.
int PromotionRowOfRace(int Race) { return OverallRaces->RacePointer.GetValue(Race); }

// The display name of Row as a first-leg final.
QString FinalName(int Row)
{
    // Rounds above NumberOfHeatRounds are finals, so with 4 heat rounds the first leg is asked for
    // as round 5.
    return ConvertGroup(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row), RaceData->Method.GetValue(Row),
                        NumberOfHeatRounds + 1, false, false);
}

// 0 is taken as the top final. In a Christmas tree 1 and 2 count as semi-finals; in a bump-up
// class the level chooses how many drivers move.
int Level(int Row) { return GetHigherRaces(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row)); }


// Writes driver Driver of List into Slot of Row as a promoted driver; false (told) when the
// slot is taken.
bool PlacePromoted(TResizeTempDriver& List, int Driver, int Row, int Slot)
{
    // Checked before anything is written, so a refused driver leaves the entry already in the slot
    // as it was.
    if (!TrimText(RaceEntries->Name.GetValue(Row, Slot)).isEmpty()) {
        PopupError(SLOT_TAKEN);
        return false;
    }
    MoveDrs(Driver, uint16_t(Row), uint16_t(Slot), QLatin1Char('F'), &List);
    RaceEntries->Promoted.SetValue(Row, Slot, int32_t(1));
    // The grid value is the slot number itself: a driver put into slot 9 gets 9 here.
    RaceEntries->Grids2.SetValue(Row, Slot, int32_t(Slot));
    AddStatusBarMessage(QStringLiteral("Promoted: ") + List.DriverData.Name.GetValue(Driver, 1), QString());
    return true;
}

// The notice opens with its table text ("Christmas Tree: the following drivers have been
// promoted to "); what follows names the final and the drivers.
void TellTreePromoted(int Row, const QString& Names)
{
    ShowMeetingNotice(MESSAGE_TREE_PROMOTED,
                      TrimText(RaceData->Name.GetValue(Row)) + u' ' + FinalName(Row) + QStringLiteral("\r\n") + Names);
}

// Puts the Side drivers in front of List (which keeps the rest after them).
void PutInFront(const TResizeTempDriver& Side, int SideCount, TResizeTempDriver& List, TResizeMatchDriverInfo& Match)
{
    // List is overwritten from its first place on, so its drivers are kept aside first. With 4 in
    // Side and 10 in List, Side takes places 1 to 4, the former list 5 to 14, and both counts
    // become 14. A driver who is in Side and in List stands there twice afterwards, which is why
    // the callers rank just the front part.
    TResizeTempDriver Rest;
    List.CopyTo(&Rest);
    const int Others = Match.Drivers;
    for (int i = 1; i <= SideCount; ++i)
        Side.CopyTo(uint16_t(i), uint16_t(i), &List);
    for (int i = 1; i <= Others; ++i)
        Rest.CopyTo(uint16_t(i), uint16_t(SideCount + i), &List);
    Match.Drivers = uint16_t(SideCount + Others);
    List.NoDrivers = Match.Drivers;
}

} // namespace

// Walks the running order from the race after Race and takes the first one of the same class that
// the method's rule accepts. A bump-up class accepts its very next race, a Christmas tree looks at
// the side as well, and for another method the search ends with 0.
int GetNextMatchingRace(int Race, int Kind)
{
    const QString Name = QStringLiteral("GetNextMatchingRace");
    LogText(Name, QStringLiteral("GetNextMatchingRace,%1,%2").arg(Race).arg(Kind));
    const int Row = PromotionRowOfRace(Race);
    const QString ClassName = TrimUpper(RaceData->Name.GetValue(Row));
    const QChar Method = RaceData->Method.GetValue(Row);
    // The side is known from the display name alone: a name containing "Even" is one side, a name
    // without it the other. Kind 1 turns the wanted side round.
    bool Even = FinalName(Row).contains(QStringLiteral("Even"));
    if (Kind == 1)
        Even = !Even;
    int Result = 0;
    for (int Next = Race + 1; Result == 0 && PromotionRowOfRace(Next) != 0; ++Next) {
        const int Other = PromotionRowOfRace(Next);
        if (TrimUpper(RaceData->Name.GetValue(Other)) != ClassName)
            continue;
        if (Method == QLatin1Char('P')) {
            Result = Next;
        } else if (Method == QLatin1Char('C')) {
            const bool OtherEven = FinalName(Other).contains(QStringLiteral("Even"));
            // The top final belongs to both sides, so level 0 is accepted whatever its name.
            // Coming from an "Even" race with Kind 1, the first later race without "Even" in its
            // name or the top final is taken, whichever runs first.
            if (Kind == 2 || OtherEven == Even || Level(Other) == 0)
                Result = Next;
        } else {
            break;
        }
    }
    LogText(Name, QStringLiteral("GetNextMatchingRace, %1").arg(Result));
    return Result;
}

// A bump-up race takes one pass, a Christmas-tree race two. Below the semi-finals each tree pass
// sends its own drivers to its own destination. For a semi-final the first pass just collects its
// leaders; the second adds its own, ranks both lots against each other and places them together.
void PromoteDrivers(int Race)
{
    const QString Name = QStringLiteral("PromoteDrivers");
    LogEnter(Name);
    AddStatusBarMessage(QStringLiteral("Promoting drivers..."), QString());
    const int Row = PromotionRowOfRace(Race);
    const QString ClassName = TrimText(RaceData->Name.GetValue(Row));
    const QChar Method = RaceData->Method.GetValue(Row);
    const int Round = OverallRaces->RoundNo.GetValue(Race);
    QString Display = ConvertGroup(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row), Method, Round,
                                   RaceData->SuperPole.GetValue(Row), false);
    Display = Display.section(u' ', 0, 0);
    const QString LockText = QStringLiteral("Promoting drivers...\r\nfrom matching finals:") + ClassName +
                             QStringLiteral("  ") + Display;
    LogText(Name, LockText);
    TWaitBox Lock(LockText);
    const bool Tree = Method == QLatin1Char('C');
    const int Height = Level(Row);
    const bool SemiFinal = Tree && (Height == 1 || Height == 2);
    int Count = 0;
    if (Tree) {
        Count = Iegas(Row, SemiFinal ? 2 : 4);
    } else if (Method == QLatin1Char('P')) {
        if (Height == 0)
            return;  // the top final promotes nobody
        // The second argument follows the distance from the top final: 1 directly below it, 2 for
        // two levels below, 3 for anything lower.
        Count = Iegas(Row, Height == 1 ? 1 : Height == 2 ? 2 : 3);
    } else {
        return;
    }
    LogText(Name, QStringLiteral("Promoting %1").arg(Count));

    TResizeTempDriver Side;
    int SideCount = 0;
    for (int Pass = 1; Pass <= (Tree ? 2 : 1); ++Pass) {
        // A fresh list for each pass, as sorting and merging change the order and length of the
        // one before.
        TResizeTempDriver List;
        TResizeMatchDriverInfo Match;
        GetDrivers(uint16_t(Row), 3, false, true, true, List, Match);
        // The tree passes count on from the race's own level: at Height 3 the first asks
        // GetResults for 3, the second for 4.
        const bool Gathered = Tree ? GetResults(Row, 5, Pass + Height - 1, Match, List, false, false)
                                   : GetResults(Row, 3, 0, Match, List, false, false);
        if (!Gathered)
            return;
        if (Tree)
            SortQul(QLatin1Char(' '), QLatin1Char('C'), false, Row, 0, 0, Match, List);
        else
            SortQul(QLatin1Char('R'), QLatin1Char('N'), false, Row, 0, 0, Match, List);
        int Promote = Count;
        if (!Tree) {
            // Drivers of the whole class may be in the list, so those whose race is this row are
            // counted. If 3 should move and 2 were in this final, 2 move.
            int Ran = 0;
            for (int i = 1; i <= Match.Drivers; ++i)
                Ran += List.DriverData.InRace.GetValue(i, 1) == Row ? 1 : 0;
            if (Ran < Promote) {
                Promote = Ran;
                LogText(Name, QStringLiteral("no. promoted limited %1").arg(Promote));
            }
        }
        // The lap column checked below: the first final leg for bump-ups, column 1 for a tree.
        const int Column = Tree ? 1 : NumberOfHeatRounds + 1;
        for (int k = 1; k <= Promote; ++k) {
            // The first named driver without laps ends the promotion, and nobody behind him moves
            // up instead. With 4 to promote and no laps for the third, Promote becomes 2.
            if (List.LapsRnd.GetValue(k, Column) <= 0 && !TrimText(List.DriverData.Name.GetValue(k, 1)).isEmpty()) {
                Promote = k - 1;
                // The table text says it all.
                ShowMeetingNotice(MESSAGE_DNS_NOT_PROMOTED, QString());
                break;
            }
        }
        if (SemiFinal) {
            // The second pass appends behind the first: with 4 from each, places 1 to 4 and then 5
            // to 8 are filled and SideCount ends at 8.
            for (int k = 1; k <= Promote; ++k)
                List.CopyTo(uint16_t(k), uint16_t(SideCount + k), &Side);
            SideCount += Promote;
            if (Pass == 1)
                continue;
            GetDrivers(uint16_t(Row), 3, false, true, true, List, Match);
            PutInFront(Side, SideCount, List, Match);
            // The sort goes by the driver count in Match, so the full count is kept here and put
            // back once the front part is ranked.
            const uint16_t AllDrivers = Match.Drivers;
            Match.Drivers = uint16_t(SideCount);  // only the semi-finalists are ranked together
            SortQul(QLatin1Char(' '), QLatin1Char('C'), false, Row, 0, 0, Match, List);
            Match.Drivers = AllDrivers;
            Promote = SideCount;
        }
        // The first pass looks on the race's own side, the second on the other; the top final
        // answers to both.
        const int Destination = GetNextMatchingRace(Race, Pass == 1 ? 0 : 1);
        if (Destination == 0) {
            PopupError(QStringLiteral("Error searching for next matching  final for ") + ClassName +
                       QStringLiteral("  Group:") +
                       ConvertGroup(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row), Method,
                                    OverallRaceNumber != 0 ? OverallRaces->RoundNo.GetValue(OverallRaceNumber) : Round,
                                    RaceData->SuperPole.GetValue(Row), false));
            // Without a destination this pass places nobody, but a pass still to come is carried
            // out.
            continue;
        }
        const int Target = PromotionRowOfRace(Destination);
        const QString Text = QStringLiteral("Promoting drivers to ") + TrimText(RaceData->Name.GetValue(Target)) + u' ' +
                             FinalName(Target);
        Lock.SetText(Text);
        AddStatusBarMessage(Text, QString());
        LogText(Name, Text);
        // Semi-finalists start behind the first Iegas(Row, 1) slots: if that is 4, at slot 5.
        // Otherwise the promoted take the last slots of the target group: with 10 cars and 3
        // promoted, 10 - 3 + 1 gives slots 8 to 10.
        const int First = SemiFinal ? Iegas(Row, 1) + 1
                                    : GetCarsInGroupOfRace(Row, RaceData->Group.GetValue(Target)) - Promote + 1;
        QString Names;
        for (int k = 1; k <= Promote; ++k) {
            // Slots are tied to the rank, so a driver refused for a taken slot leaves the slots of
            // those behind him unchanged.
            if (PlacePromoted(List, k, Target, First + k - 1))
                Names += u' ' + List.DriverData.Name.GetValue(k, 1) + u',';
        }
        LogText(Name, QStringLiteral("Promoted ") + Names);
        if (Tree)
            TellTreePromoted(Target, Names);
    }
    AddStatusBarMessage(QStringLiteral("Promoted drivers."), QString());
    LogExit(Name);
}

// Promotes in a single pass and clears the old entry of a driver once he is placed. One whose
// destination slot is taken keeps his Super Pole entry.
void PromoteDriversFromSuperPole(int Race)
{
    const QString Name = QStringLiteral("PromoteDriversFromSuperPole");
    LogEnter(Name);
    AddStatusBarMessage(QStringLiteral("Promoting drivers from Super Pole ..."), QString());
    const int Row = PromotionRowOfRace(Race);
    const QString ClassName = TrimText(RaceData->Name.GetValue(Row));
    TWaitBox Lock(QStringLiteral("Promoting drivers...\r\nfrom Super Pole:") + ClassName + QStringLiteral("  "));
    const int Count = Iegas(Row, 6);
    LogText(Name, QStringLiteral("Promoting %1").arg(Count));
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    GetDrivers(uint16_t(Row), 3, false, true, true, List, Match);
    if (!GetResults(Row, 17, 0, Match, List, false, false))
        return;
    SortQul(QLatin1Char(' '), QLatin1Char('C'), false, Row, 0, 0, Match, List);
    // The target is not searched for in the running order: the first row noted in Match is used,
    // so this can be read only after the gathering.
    const int Target = Match.DataNos.GetValue(1);
    const QString Text = QStringLiteral("Promoting drivers to ") + TrimText(RaceData->Name.GetValue(Target)) + u' ' +
                         FinalName(Target);
    Lock.SetText(Text);
    AddStatusBarMessage(Text, QString());
    LogText(QStringLiteral("PromoteDriversToSuperPole"), Text);
    const int First = Iegas(Row, 1) + 1;
    QString Names;
    for (int k = 1; k <= Count; ++k) {
        // Name and race are read before the placing, so the removal below does not depend on what
        // the move leaves in the list.
        const QString Driver = List.DriverData.Name.GetValue(k, 1);
        const int From = List.DriverData.InRace.GetValue(k, 1);
        if (!PlacePromoted(List, k, Target, First + k - 1))
            continue;
        Names += u' ' + Driver + u',';
        // He now races in the final, not in the Super Pole.
        for (int Slot = 1; From != 0 && Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
            const QString There = RaceEntries->Name.GetValue(From, Slot);
            LogText(Name, QStringLiteral("Removing promoted:") + There);
            // The name has to agree exactly, and the first slot holding it is cleared. From is 0
            // when the list knows no race for the driver; the loop is then skipped.
            if (There == Driver) {
                RaceEntries->Clear(From, Slot);
                LogText(Name, QStringLiteral("Removed:") + Driver);
                break;
            }
        }
    }
    LogText(Name, QStringLiteral("Promoted ") + Names);
    if (RaceData->Method.GetValue(Target) == QLatin1Char('C'))
        TellTreePromoted(Target, Names);
    AddStatusBarMessage(QStringLiteral("Promoted drivers."), QString());
    LogExit(Name);
}

// Passes over the Direct leaders of both semi-final levels, takes the next ByTime drivers of each
// and ranks these against each other for the ByTime places left. With Direct 2 and ByTime 2,
// places 3 and 4 of each level make four candidates, of whom the best two move.
void PromoteDriversByTime(int Race)
{
    const QString Name = QStringLiteral("PromoteDriversByTime");
    LogEnter(Name);
    AddStatusBarMessage(QStringLiteral("Promoting drivers by time..."), QString());
    const int Row = PromotionRowOfRace(Race);
    TWaitBox Lock(QStringLiteral("Promoting drivers..."));
    const int Direct = Iegas(Row, 2);
    const int ByTime = Iegas(Row, 3);
    TResizeTempDriver Side;
    int SideCount = 0;
    for (int SemiLevel = 1; SemiLevel <= 2; ++SemiLevel) {
        TResizeTempDriver List;
        TResizeMatchDriverInfo Match;
        GetDrivers(uint16_t(Row), 3, false, true, true, List, Match);
        if (!GetResults(Row, 5, SemiLevel, Match, List, false, false))
            return;
        SortQul(QLatin1Char(' '), QLatin1Char('C'), false, Row, 0, 0, Match, List);
        for (int k = 1; k <= ByTime; ++k)
            List.CopyTo(uint16_t(Direct + k), uint16_t(SideCount + k), &Side);
        SideCount += ByTime;
    }
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    GetDrivers(uint16_t(Row), 3, false, true, true, List, Match);
    PutInFront(Side, SideCount, List, Match);
    // Lowered for the sort and then restored, so that the candidates in front are ranked without
    // the rest of the class.
    const uint16_t AllDrivers = Match.Drivers;
    Match.Drivers = uint16_t(SideCount);
    SortQul(QLatin1Char(' '), QLatin1Char('C'), false, Row, 0, 0, Match, List);
    Match.Drivers = AllDrivers;
    const int Destination = GetNextMatchingRace(Race, 0);
    LogText(Name, QStringLiteral("A Final: %1").arg(Destination));
    if (Destination != 0) {
        const int Target = PromotionRowOfRace(Destination);
        QString Names;
        for (int k = 1; k <= ByTime; ++k) {
            // These slots follow the seeded and the directly promoted drivers of both semi-finals:
            // with 4 seeded and Direct 2, the first is 4 + 4 + 1 = 9. A taken slot ends the
            // placing here, where PromoteDrivers goes on to the next driver.
            if (!PlacePromoted(List, k, Target, Iegas(Row, 1) + 2 * Direct + k))
                break;
            Names += u' ' + List.DriverData.Name.GetValue(k, 1) + u',';
        }
        LogText(Name, QStringLiteral("Promoted ") + Names);
        TellTreePromoted(Target, Names);
    }
    AddStatusBarMessage(QStringLiteral("Promoted drivers by time."), QString());
    LogExit(Name);
}

// Starts from the drivers gathered for the class and strikes out each name found in a slot of the
// class's races. Names are compared trimmed and without regard to case. On false the list may be
// partly filled.
bool GetDNQ(int Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List)
{
    const QString Name = QStringLiteral("GetDNQ");
    LogEnter(Name);
    GetDrivers(uint16_t(Row), 3, false, true, true, List, Match);
    if (!GetResults(Row, 7, 0, Match, List, false, false))
        return false;
    for (int Other = 1; !TrimText(RaceData->Name.GetValue(Other)).isEmpty(); ++Other) {
        if (!Match.Matches.GetValue(Other))
            continue;
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
            const QString Entered = TrimUpper(RaceEntries->Name.GetValue(Other, Slot));
            if (Entered.isEmpty())
                continue;
            for (int i = 1; i <= Match.Drivers; ++i) {
                if (TrimUpper(List.DriverData.Name.GetValue(i, 1)) != Entered)
                    continue;
                // The drivers behind the struck one close the gap. With 8 drivers and the third
                // struck, Later runs from 3 to 7, place 8 is blanked and both counts drop to 7.
                for (int Later = i; Later < Match.Drivers; ++Later)
                    MoveDrs(Later, 0, 0, QLatin1Char('R'), &List);
                List.DriverData.Name.SetValue(Match.Drivers, 1, QString());
                --Match.Drivers;
                --List.NoDrivers;
                // The list has shifted under i, so the search stops here; the next slot starts
                // again from the first driver.
                break;
            }
        }
    }
    LogExit(Name);
    return true;
}
