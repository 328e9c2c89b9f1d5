/*
 * Raises the stored bests of race entries from a finished race. UpdatePersonalBestsFromRace looks
 * up the entry of each named car and passes it on to one shared comparison, which differs between
 * the two kinds of best only in the pair of RaceEntries tables it reads and writes.
 */
#include "results/PersonalBests.h"

#include "kit/tvCommaText.h"
#include "kit/tvLog.h"
#include "model/DataLinesAndTexts.h"
#include "model/GlobalData.h"

namespace {

void UpdateBest(const QString& Name, int Car, int Slot, int RaceRow, const TResizeRunRace& Race,
                TResizeLongintX2& BestLaps, TResizeLongintX2& BestTimes)
{
    LogText(Name, Name + QLatin1Char(',') + QString::number(Car) + QLatin1Char(',') + QString::number(Slot)
                      + QLatin1Char(',') + QString::number(RaceRow));
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    const int32_t Laps = Cars.LapsDone.GetValue(Car);
    const int32_t Time = Cars.FinalTime.GetValue(Car);
    const int32_t HeldLaps = BestLaps.GetValue(RaceRow, Slot);
    // Time counts only at equal laps: with 20 laps in 3000 held, 21 laps in 3100 replaces it, 20
    // in 2990 replaces it, and 20 in 3000 does not.
    if (Laps > HeldLaps || (Laps == HeldLaps && Time < BestTimes.GetValue(RaceRow, Slot))) {
        BestLaps.SetValue(RaceRow, Slot, Laps);
        BestTimes.SetValue(RaceRow, Slot, Time);
    }
}

} // namespace

void UpdatePB(int Car, int Slot, int RaceRow, const TResizeRunRace& Race)
{
    UpdateBest(QStringLiteral("UpdatePB"), Car, Slot, RaceRow, Race, RaceEntries->PbLaps, RaceEntries->PbTime);
}

void UpdatePBD(int Car, int Slot, int RaceRow, const TResizeRunRace& Race)
{
    UpdateBest(QStringLiteral("UpdatePBD"), Car, Slot, RaceRow, Race, RaceEntries->PbdLaps, RaceEntries->PbdTime);
}

void UpdatePersonalBestsFromRace(const TResizeRunRace& Race, bool OfDay, bool AllTime)
{
    const TResizeString& Names = Race.Drivers[0]->Name;
    for (int Car = 1; Car <= Names.GetLength(); ++Car) {
        if (TrimText(Names.GetValue(Car)).isEmpty())
            continue;
        int Row = 0, Slot = 0;
        FindDriverInClass(Race.Name, Names.GetValue(Car), Row, Slot);
        // Row 0 means no entry was found, so the car has no place in the tables.
        if (Row == 0)
            continue;
        if (OfDay)
            UpdatePBD(Car, Slot, Row, Race);
        if (AllTime)
            UpdatePB(Car, Slot, Row, Race);
    }
}
