/*
 * Answers questions about race rows and the running order from the global tables, and copies
 * driver entries between places. The start method and the shown identification both depend on
 * whether the race passed in is the one on the race screen, which is tested by comparing its
 * address with CurrentRunRace. MoveDrs works directly on RaceEntries, the caller's list and
 * DriverBuffer, so its effects last after the call and the order of calls matters. Missing global
 * tables lead to default answers or to no action.
 */
#include "progression/DriverEntries.h"

#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"

#include <random>

namespace {

// The letters of the grid starts, which a final always runs as a heads-up start.
const QString GridStartsOfHeats = QStringLiteral("IQSUi");

// The running order's own letter of a race, the race row's in place of 'D'.
QChar RunningOrderStartMethod(int OverallRace)
{
    if (OverallRaces == nullptr || RaceData == nullptr)
        return QChar(START_HEADS_UP);
    const QChar Method = OverallRaces->StartMethod.GetValue(OverallRace);
    if (Method != START_DEFAULT)
        return Method;
    // RacePointer translates the running-order index into a race row, since the two tables are
    // numbered separately.
    return RaceData->Start.GetValue(OverallRaces->RacePointer.GetValue(OverallRace));
}

const QString InvalidListText = QStringLiteral("Invalid pointer passed to MoveDrs");

}  // namespace

uint16_t CheckIfRegraded(uint16_t Round)
{
    LogText(QStringLiteral("CheckIfRegraded"), QString::number(Round));
    if (Round == 0 || LivePreferences == nullptr)
        return 0;
    // Places count from 1, which leaves 0 free to mean "not listed"; if a round is listed twice,
    // the first place is returned.
    const TResizeInteger& Rounds = LivePreferences->SortHeatsBeforeRoundNumbers;
    for (int i = 1; i <= Rounds.GetLength(); ++i) {
        if (Rounds.GetValue(i) == Round)
            return uint16_t(i);
    }
    LogText(QStringLiteral("CheckIfRegraded"), QStringLiteral("0"));
    return 0;
}

QChar GetStartMethod(TResizeRunRace* Race, int OverallRace)
{
    const int Overall = OverallRace != 0 ? OverallRace : OverallRaceNumber;
    const int Round = OverallRaces ? OverallRaces->RoundNo.GetValue(Overall) : 0;
    QChar Method;
    bool Final = false;
    if (Race != nullptr) {
        // The letter is written back into the race, so later calls use it even if the running
        // order has changed since.
        if (Race->StMth == START_UNRESOLVED)
            Race->StMth = RunningOrderStartMethod(Overall);
        Method = Race->StMth;
        Final = Race == CurrentRunRace ? Round > NumberOfHeatRounds : Race->RndNo > Race->TotRnds;
    } else {
        // As a race of this round would count it: rounds and their count kept in a byte.
        Method = RunningOrderStartMethod(Overall);
        // The casts matter above 255: with 4 heat rounds, round 260 becomes 4 and does not count
        // as a final.
        Final = uint8_t(Round) > uint8_t(NumberOfHeatRounds);
    }
    // Only the returned letter changes here; Race->StMth keeps the letter it had before the final
    // was considered.
    if (Final && GridStartsOfHeats.contains(Method))
        Method = QChar(START_HEADS_UP);
    return Method;
}

QString GetIDValue(uint8_t Slot, uint16_t RaceRow, const TResizeRunRace& Race)
{
    const bool OnRaceScreen = &Race == CurrentRunRace;
    int Value = 0;
    if (LivePreferences && LivePreferences->DisplayID) {
        if (OnRaceScreen)
            Value = RaceEntries ? RaceEntries->ID1.GetValue(RaceRow, Slot) : 0;
        else
            Value = uint16_t(Race.Drivers[0]->ID1.GetValue(Slot));
    }
    QString Text;
    // Value is also 0 when DisplayID is off, so both cases fall through to the flag.
    if (Value != 0)
        Text = QString::number(Value);
    else if (OnRaceScreen)
        Text = LivePreferences ? LivePreferences->CarFlag.GetValue(Slot) : QString();
    else
        Text = Race.Drivers[0]->Flag.GetValue(Slot);
    return Text + QStringLiteral("   ");
}

void MoveDrs(int Position, uint16_t RaceRow, uint16_t Slot, QChar Letter, TResizeTempDriver* List)
{
    if (RaceEntries == nullptr)
        return;
    TResizeDriver& Entries = *RaceEntries;
    const char16_t Move = Letter.unicode();
    // Checked before the switch, so nothing has been moved when the message appears; the other
    // letters ignore List.
    if ((Move == u'T' || Move == u'F' || Move == u'S' || Move == u'R') && List == nullptr) {
        PopupError(InvalidListText);
        return;
    }
    const int Step = Position != 0 ? Position : 1;
    switch (Move) {
    case u'T':
        Entries.CopyTo(RaceRow, Slot, uint16_t(Position), 1, &List->DriverData);
        List->DriverData.OldPos.SetValue(Position, 1, Slot);
        break;
    case u'F': {
        // The grid place belongs to the slot, not to the driver.
        const int32_t Grid = Entries.Grids2.GetValue(RaceRow, Slot);
        List->DriverData.CopyTo(uint16_t(Position), 1, RaceRow, Slot, &Entries);
        Entries.Grids2.SetValue(RaceRow, Slot, Grid);
        break;
    }
    case u'S': {
        const int Other = Position + (Slot != 0 ? Slot : 1);
        // Held keeps the first driver while its position is overwritten. With Position 3 and Slot
        // 2, 3 goes to Held, 5 goes to 3, and Held goes to 5.
        TResizeTempDriver Held;
        List->CopyTo(uint16_t(Position), 1, &Held);
        List->CopyTo(uint16_t(Other), uint16_t(Position), List);
        Held.CopyTo(1, uint16_t(Other), List);
        break;
    }
    case u'R':
        List->DriverData.CopyTo(uint16_t(Position + 1), 1, uint16_t(Position), 1, &List->DriverData);
        // The round results are held beside DriverData, so they are copied separately. Position +
        // 1 keeps its contents; closing a gap takes one call per position, in ascending order.
        for (int Round = 1; Round <= NumberOfHeatRounds + NumberOfFinalRounds; ++Round) {
            List->LapsRnd.SetValue(Position, Round, List->LapsRnd.GetValue(Position + 1, Round));
            List->TimesRnd.SetValue(Position, Round, List->TimesRnd.GetValue(Position + 1, Round));
            List->AggnOrgRnd.SetValue(Position, Round, List->AggnOrgRnd.GetValue(Position + 1, Round));
        }
        break;
    case u'B': {
        Entries.Clear(RaceRow, Slot);
        const int Length = Entries.Grids2.GetLength(RaceRow);
        int Place = 1;
        for (; Place <= Length; ++Place) {
            bool Taken = false;
            // The slot's own place is skipped. If the other slots hold 1, 2 and 4, the search
            // stops at 3.
            for (int Other = 1; Other <= Length && !Taken; ++Other)
                Taken = Other != Slot && Entries.Grids2.GetValue(RaceRow, Other) == Place;
            if (!Taken)
                break;
        }
        // Every place up to the length taken: the slot takes the length itself.
        Entries.Grids2.SetValue(RaceRow, Slot, std::min(Place, std::max(Length, 1)));
        break;
    }
    case u'D':
        Entries.CopyTo(RaceRow + 1, Slot, RaceRow, Slot, &Entries);
        break;
    case u'U':
        Entries.CopyTo(RaceRow - 1, Slot, RaceRow, Slot, &Entries);
        break;
    case u'd':
        Entries.CopyTo(RaceRow, uint16_t(Slot + Step), RaceRow, Slot, &Entries);
        break;
    case u'I':
        Entries.CopyTo(RaceRow, uint16_t(Slot - Step), RaceRow, Slot, &Entries);
        break;
    case u't': {
        auto Copy = std::make_unique<TResizeDriver>();
        Entries.CopyTo(RaceRow, Slot, 1, 1, Copy.get());
        DriverBuffer.push_back(std::move(Copy));
        break;
    }
    case u'f': {
        // A negative Position is caught before the cast, which would otherwise turn it into a huge
        // index.
        const size_t Index = Position < 0 ? 0 : size_t(Position);
        if (Index >= DriverBuffer.size())
            break;
        DriverBuffer[Index]->CopyTo(1, 1, RaceRow, Slot, &Entries);
        // Later elements move down by one, so indexes a caller kept from before are out of date.
        DriverBuffer.erase(DriverBuffer.begin() + std::ptrdiff_t(Index));
        break;
    }
    case u'e':
        if (DriverBuffer.empty())
            break;
        DriverBuffer.back()->CopyTo(1, 1, RaceRow, Slot, &Entries);
        DriverBuffer.pop_back();
        break;
    default:
        break;
    }
}
