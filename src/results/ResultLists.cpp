/*
 * Merges a race's results into the fastest times of the day and the personal bests, and finds out
 * whether a corrected race has left a best standing that its holder no longer has. For a race
 * other than CurrentRunRace, UpdateResListsInit has to run before the laps and times change, as it
 * notes the old results and bests. UpdateResLists then compares against those notes and offers a
 * rebuild for each list that went stale. The notes are shared variables, so they serve one
 * correction at a time.
 */
#include "results/ResultLists.h"

#include "kit/tvCommaText.h"
#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "results/FastestTimesFile.h"
#include "results/PersonalBests.h"
#include "results/ResultsServices.h"
#include "results/TrackRecords.h"

#include <memory>

// Laps of -1 mean that no best was noted, in which case the time beside it has no meaning.
int32_t PriorFtdLaps = -1;
int32_t PriorFtdTime = 0;
int32_t PriorTrackRecordLaps = -1;
int32_t PriorTrackRecordTime = 0;

namespace {

// Without preferences the limit is 0, so BestNowWorse looks at no car and answers false.
uint16_t ResultListsMaximumCars() { return LivePreferences ? LivePreferences->MaximumCarsInRace : 0; }

// Compares addresses, so a copy of the race on the screen counts as another race.
bool IsRaceScreenRace(const TResizeRunRace& Race) { return &Race == CurrentRunRace; }

// The car's result now is worse than before the correction.
bool NowWorse(const TResizeRunRace& Race, int Car)
{
    const int32_t Laps = Race.Drivers[0]->LapsDone.GetValue(Car);
    const int32_t Time = Race.Drivers[0]->FinalTime.GetValue(Car);
    const int32_t Before = PriorLapsDone->GetValue(Car);
    // With 20 laps in 3000 before, 19 laps in any time is worse, and so is 20 in 3010; an
    // unchanged result is not.
    return Laps < Before || (Laps == Before && Time > PriorFinalTimes->GetValue(Car));
}

// The holder Name is a car of the race whose result the correction made worse.
bool HolderNowWorse(const TResizeRunRace& Race, const QString& Name)
{
    const TResizeString& Names = Race.Drivers[0]->Name;
    // Names match regardless of case and outer spaces, and the first match decides. A holder who
    // did not drive in this race gives false, as the correction cannot have touched that result.
    for (int Car = 1; Car <= Names.GetLength(); ++Car)
        if (!TrimText(Names.GetValue(Car)).isEmpty() && TrimUpper(Names.GetValue(Car)) == TrimUpper(Name))
            return NowWorse(Race, Car);
    return false;
}

// Some car of the race held its best (Laps, Times of the entries) with the result it had before
// and is now worse.
bool BestNowWorse(const TResizeRunRace& Race, const TResizeLongintX2& Laps, const TResizeLongintX2& Times)
{
    const int Row = ResultsCall::GetClass(Race.Name, Race.Group);
    if (Row == 0)
        return false;
    for (int Car = 1; Car <= ResultListsMaximumCars(); ++Car) {
        if (TrimText(Race.Drivers[0]->Name.GetValue(Car)).isEmpty())
            continue;
        if (Laps.GetValue(Row, Car) == PriorLapsDone->GetValue(Car) && Times.GetValue(Row, Car) == PriorFinalTimes->GetValue(Car)
            && NowWorse(Race, Car))
            return true;
    }
    return false;
}

// After a rebuild a corrected race is read again from its file, as the rebuild may have changed
// it; a race only checked was not saved there.
void ReadRaceAgain(TResizeRunRace& Race, bool CheckOnly)
{
    if (CheckOnly)
        return;
    std::unique_ptr<TResizeRunRace> Read;
    // If the file cannot be loaded, Race keeps the contents it had.
    if (ResultsCall::LoadRaceResult(Read, AdjustResultFile, false) && Read)
        Read->CopyTo(&Race);
}

void OfferRebuild(TResizeRunRace& Race, bool CheckOnly, bool Wrong, const QString& Caption, const QString& Question,
                  TResultListParts Part, void (*BeforeRebuild)(TResizeRunRace&) = nullptr)
{
    // BeforeRebuild runs only after a yes, so a refusal leaves the list exactly as it was.
    if (!Wrong || !PopupAskYesNo(Caption, Question))
        return;
    if (BeforeRebuild != nullptr)
        BeforeRebuild(Race);
    ResultsCall::RebuildResultLists(Part);
    ReadRaceAgain(Race, CheckOnly);
}

} // namespace

void UpdateResListsInit(TResizeRunRace& Race)
{
    // No notes are needed for the race on the screen, since UpdateResLists returns before its
    // checks for it.
    if (IsRaceScreenRace(Race))
        return;
    const uint16_t Ftd = ResultsCall::GetFtdCls(&Race, 0, 0, false);
    if (Ftd != 0 && !TrimText(FtdClassNames->GetValue(Ftd)).isEmpty()) {
        PriorFtdLaps = FtdLaps->GetValue(Ftd);
        PriorFtdTime = FtdTimes->GetValue(Ftd);
        PriorFtdHolder = FtdDriverNames->GetValue(Ftd);
    } else {
        PriorFtdLaps = -1;
    }
    // Set before the lookups, so that a missing selection or record class cannot leave the value
    // of an earlier race.
    PriorTrackRecordLaps = -1;
    if (LivePreferences && LivePreferences->SelectedTrackRecordsPBs != 0) {
        if (const uint16_t Record = ResultsCall::GetRecordClass(&Race, 0, 0, 0, false, false); Record != 0) {
            PriorTrackRecordLaps = TrackRecordLaps->GetValue(Record);
            PriorTrackRecordTime = TrackRecordTimes->GetValue(Record);
            PriorTrackRecordHolder = TrackRecordHolders->GetValue(Record);
        }
    }
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    for (int Car = 1; Car <= Cars.Name.GetLength(); ++Car) {
        PriorLapsDone->SetValue(Car, Cars.LapsDone.GetValue(Car));
        PriorFinalTimes->SetValue(Car, Cars.FinalTime.GetValue(Car));
    }
}

void UpdateFastestOfDay(const TResizeRunRace& Race, uint16_t Entry)
{
    if (Entry == 0)
        return;
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    for (int Car = 1; Car <= Cars.Name.GetLength(); ++Car) {
        // Only the car in position 1 can take the entry, so positions must be up to date:
        // UpdateResLists calls GetPos first. The search ends at that car whether or not it is
        // better.
        if (Cars.RacePosition.GetValue(Car) != 1)
            continue;
        const int32_t Laps = Cars.LapsDone.GetValue(Car);
        const int32_t Time = Cars.FinalTime.GetValue(Car);
        if (IsBetterResult(Laps, Time, FtdLaps->GetValue(Entry), FtdTimes->GetValue(Entry))) {
            FtdClassNames->SetValue(Entry, Race.Name);
            FtdRaceTimes->SetValue(Entry, Race.Rtime);
            FtdDriverNames->SetValue(Entry, Cars.Name.GetValue(Car));
            FtdLaps->SetValue(Entry, Laps);
            FtdTimes->SetValue(Entry, Time);
        }
        return;
    }
}

bool UpdateResLists(bool Check, bool CheckOnly, TResizeRunRace& Race)
{
    LogText(QStringLiteral("UpdateResLists"), QStringLiteral("UpdateResLists,") + BooleanToText(Check) + QLatin1Char(',')
                                                  + BooleanToText(CheckOnly));
    // A check alone merges nothing and saves nothing; it goes straight to the comparisons.
    if (!CheckOnly) {
        UpdateFTS(Race);
        ResultsCall::GetPos(Race);
        UpdateFastestOfDay(Race, ResultsCall::GetFtdCls(&Race, 0, 0, true));
        UpdatePersonalBestsFromRace(Race, true, true);
    }
    if (!Check || IsRaceScreenRace(Race))
        return true;
    if (!CheckOnly) {
        QString FileName = AdjustResultFile;
        // Saved before any rebuild is offered, because ReadRaceAgain afterwards takes the race
        // from this file. If saving fails, no list is rebuilt.
        if (!ResultsCall::SaveCorrectedRace(Race, FileName))
            return false;
    }
    const uint16_t Ftd = ResultsCall::GetFtdCls(&Race, 0, 0, false);
    // The merge above can only improve an entry. If A held 20 laps in 3000 and is corrected to 19,
    // the entry still shows 20 in 3000 and is stale. If another car has beaten it meanwhile, the
    // values differ from the notes and nothing is asked.
    OfferRebuild(Race, CheckOnly,
                 Ftd != 0 && FtdLaps->GetValue(Ftd) == PriorFtdLaps && FtdTimes->GetValue(Ftd) == PriorFtdTime
                     && HolderNowWorse(Race, PriorFtdHolder),
                 QStringLiteral("Rebuilding FTD list"), QStringLiteral("Rebuild FTD list? (FTD has been changed)"),
                 RebuildFastestOfDay, [](TResizeRunRace& Held) {
                     // Looked up again because a lambda passed as a plain function pointer cannot
                     // capture Ftd. Laps of -1 take the old result out of the entry before the
                     // rebuild starts.
                     const uint16_t Entry = ResultsCall::GetFtdCls(&Held, 0, 0, false);
                     if (Entry != 0)
                         FtdLaps->SetValue(Entry, -1);
                 });
    if (TrackRecordsLoaded) {
        const uint16_t Record = ResultsCall::GetRecordClass(&Race, 0, 0, 0, false, false);
        // Race may have been read again after the rebuild above, so this comparison and the later
        // ones use its current contents.
        OfferRebuild(Race, CheckOnly,
                     Record != 0 && TrackRecordLaps->GetValue(Record) == PriorTrackRecordLaps
                         && TrackRecordTimes->GetValue(Record) == PriorTrackRecordTime
                         && HolderNowWorse(Race, PriorTrackRecordHolder),
                     QStringLiteral("Rebuilding track records"), QStringLiteral("Rebuild Track Records? (TR changed)"),
                     RebuildTrackRecords);
    }
    OfferRebuild(Race, CheckOnly, BestNowWorse(Race, RaceEntries->PbLaps, RaceEntries->PbTime), QStringLiteral("Rebuilding PB's"),
                 QStringLiteral("PB for driver will be rebuilt - (No=list will be out of date (PB changed)"),
                 RebuildPersonalBests);
    OfferRebuild(Race, CheckOnly, BestNowWorse(Race, RaceEntries->PbdLaps, RaceEntries->PbdTime), QStringLiteral("Rebuilding PBD's"),
                 QStringLiteral("PBD for driver will be rebuilt No=list will be out of date (PBD changed)"),
                 RebuildPersonalBestsOfDay);
    return true;
}

// Treats the race as if nobody had driven: a car that had 20 laps now has 0 and counts as worse,
// so each best it held is questioned. UpdateResListsInit must have noted the real results
// beforehand. Race itself stays zeroed, as a check alone does not read it again.
void CheckResListsWithoutRace(TResizeRunRace& Race)
{
    TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    for (int Car = 1; Car <= Cars.LapsDone.GetLength(); ++Car)
        Cars.LapsDone.SetValue(Car, 0);
    for (int Car = 1; Car <= Cars.FinalTime.GetLength(); ++Car)
        Cars.FinalTime.SetValue(Car, 0);
    UpdateResLists(true, true, Race);
}
