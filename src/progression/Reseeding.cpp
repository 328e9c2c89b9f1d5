#include "progression/Reseeding.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCommon.h"
#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/MeetingStateHelpers.h"
#include "model/WorkingTables.h"
#include "progression/ClassGroups.h"
#include "progression/MeetingStateRoutines.h"

#include <algorithm>
#include <vector>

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

namespace {

// The class's rows in the order they are filled: by group letter, from the last letter when
// walking descending.
std::vector<int> PutBackWalk(const TResizeMatchDriverInfo& Match, bool Descending)
{
    std::vector<int> Rows;
    for (int Row = 1; Row <= Match.Matches.GetLength(); ++Row) {
        if (Match.Matches.GetValue(Row))
            Rows.push_back(Row);
    }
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
    int Slot = List.DriverData.OldPos.GetValue(From, 1);
    if (Slot < 1 || (From != 1 && !RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())) {
        for (Slot = 1;; ++Slot) {
            bool Taken = !RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty();
            for (int Other = RangeFrom; !Taken && Other <= RangeTo; ++Other)
                Taken = Other != From && List.DriverData.OldPos.GetValue(Other, 1) == Slot;
            if (!Taken)
                break;
        }
    }
    List.DriverData.OldPos.SetValue(From, 1, Slot);
    return Slot;
}

} // namespace

void PutBackDrivers(QChar Mode, int Round, bool KeepFlags, int SeedingMode, TResizeTempDriver& List,
                    TResizeMatchDriverInfo& Match, const TResizeInteger& Counts)
{
    LogText(QStringLiteral("PutBackDrivers"),
            QStringLiteral("PutBackDrivers,%1,").arg(Round) + BooleanToText(KeepFlags));
    if (Mode == QLatin1Char('D') || Mode == QLatin1Char('C') || SeedingMode != 0) {
        RecordBoundaryCall(QStringLiteral("PutBackDrivers"), QString(Mode), Round, KeepFlags, SeedingMode);
        return;
    }
    if (RaceData == nullptr || RaceEntries == nullptr || LivePreferences == nullptr)
        return;
    for (int Row = 1; Row <= Match.Matches.GetLength(); ++Row) {
        if (Match.Matches.GetValue(Row))
            LogText(QStringLiteral("PutBackDrivers"),
                    QStringLiteral("Put back race: %1 %2").arg(Row).arg(Counts.GetValue(Row)));
    }
    const int Drivers = Match.Drivers;
    if (Drivers == 0) {
        PopupError(QStringLiteral("No drivers to replace after sorting ..."));
        return;
    }
    const int MaximumCars = LivePreferences->MaximumCarsInRace;
    const std::vector<int> Walk = PutBackWalk(Match, Mode == QLatin1Char('R') || LivePreferences->CreateGroupsDescending);
    for (int Row : Walk) {
        for (int Slot = 1; Slot <= MaximumCars; ++Slot) {
            MoveDrs(0, uint16_t(Row), uint16_t(Slot), QLatin1Char('B'), nullptr);
            if (KeepFlags)
                RaceEntries->Grids2.SetValue(Row, Slot, -Slot);
        }
    }
    int From = 1;
    int Placed = 0;
    for (size_t Step = 0; Step < Walk.size() && Placed < Drivers; ++Step) {
        const int Row = Walk[Step];
        const int Count = Counts.GetValue(Row);
        const int RangeFrom = From;
        int Slot = 0;
        for (int InRow = 0; InRow < Count && From <= Drivers; ++InRow) {
            if (KeepFlags) {
                Slot = KeptSlot(List, Row, From, RangeFrom, RangeFrom + Count - 1);
            } else {
                do
                    ++Slot;
                while (Slot <= MaximumCars && LivePreferences->CarFlag.GetValue(Slot).trimmed().isEmpty());
            }
            if (Slot > MaximumCars)
                break;
            MoveDrs(From, uint16_t(Row), uint16_t(Slot), QLatin1Char('F'), &List);
            ++From;
            ++Placed;
        }
    }
    if (Round > 0 && !Walk.empty())
        SetupGroupsForRace(uint16_t(Walk.front()), false);
    if (Placed != Drivers)
        PopupError(QStringLiteral("Fatal error in PutBackDrivers - %1 found, but %2 put back").arg(Drivers).arg(Placed));
}
