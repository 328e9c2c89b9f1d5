/*
 * Decides what a passing or a typed car number does to the running race, then shows, speaks, saves
 * and sends the result. RunRaceProcessKey runs the lap rules over the status letter, lets CountLap
 * change laps and times when the letter still counts, and packs the result in a TLapOutcome.
 * ShowLapOnScreen, SavePracticeLap, AddHistoryLine and SendLapToRaceMonitor work from that outcome
 * and leave early when its flags give them nothing to do. The functions share CurrentRunRace,
 * RaceRun, RaceArrays and RacePreferences; Drivers[0] holds the car's totals, ActiveDriver gives
 * the table of its current enduro driver.
 */
#include "race/LapRegistration.h"
#include "race/LatePassings.h"

#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PassingStatus.h"
#include "model/Preferences.h"
#include "model/RaceCodes.h"
#include "decoder/DecoderState.h"
#include "kit/tvDateTime.h"
#include "model/DataLinesAndTexts.h"
#include "platform/SpeechMarkup.h"
#include "model/RunRaceTables.h"
#include "progression/CrashState.h"
#include "progression/FinishingPositions.h"
#include "progression/DriverEntries.h"
#include "progression/LapTimesAndCalls.h"
#include "race/LiveOutputs.h"
#include "race/PracticeBestLaps.h"
#include "race/PracticeGrids.h"
#include "race/PracticeSessions.h"
#include "race/RaceGridRefresh.h"
#include "race/RaceStart.h"
#include "race/RaceStartCalls.h"
#include "race/RaceState.h"
#include "race/RaceView.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

const QString ProcessKeyName = QStringLiteral("RunRaceProcessKey");
const QString HistoryName = QStringLiteral("RunRaceHistory");

bool IsPracticeRace() { return IsPracticeSession(RaceSessionKind); }

// Sound takes its item to change; the settings copy stays as it is.
void LapRegistrationPlayItem(const TSpeechInfo& Item)
{
    TSpeechInfo Copy = Item;
    Sound(Copy);
}

QChar CountLap(int Car, QChar Status, int32_t& LapTime);

// A keyed passing takes the upper-case letter only while a decoder times the race.
QChar StatusLetter(bool Keyed, char16_t Lower, char16_t Upper, QChar InputMethod)
{
    return Keyed && IsDecoderInputMethod(InputMethod) ? QChar(Upper) : QChar(Lower);
}

int CarsShownOnGrid()
{
    if (RaceView() == nullptr)
        return 0;
    // One row on top and two for each car: 21 rows are 10 cars. The 0 returned without a view
    // makes RunRaceProcessKey end a line passing of any car as LAP_BAD_DATA.
    return (RaceView()->RaceCells().RowCount() - 1) / 2;
}

TResizeRunRaceDriver& ActiveDriver(int Car)
{
    // An index of 0 or one past the tables falls back on Drivers[0]. Callers compare the address
    // they get with Drivers[0] to tell whether a second table has to be kept as well.
    const int Active = RaceArrays->ActiveEnduroDriver.GetValue(Car);
    auto& Drivers = CurrentRunRace->Drivers;
    return *Drivers[Active > 0 && Active < int(Drivers.size()) ? Active : 0];
}

// The name call of a driver: by ID1 or by phonetic name and name.
void CallDriver(const TPreferences& P, int Car)
{
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    if (P.CallDriversUsingID1)
        Sound(QString::number(D.ID1.GetValue(Car)), D.Name.GetValue(Car));
    else
        Sound(D.Name.GetValue(Car), D.Phonetic.GetValue(Car));
}

void RaceSpeech(const TPreferences& P, int Car, QChar Status, int32_t LapTime)
{
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    const int Laps = D.LapsDone.GetValue(Car);
    if (Status == QChar(LAP_FINISHED) || Status == QChar(LAP_FINISHED_KEYED)) {
        if (P.SoundCallRaceFinish)
            CallDriver(P, Car);
        else
            SoundListItem(P.WavFlagID, Car);
        LapRegistrationPlayItem(P.WavRaceCarFinish);
        if (P.SoundBeepsAfterFinish)
            LapRegistrationPlayItem(P.WavDefaultLapRegistered);
        // The finish call stands alone: position and best-lap calls belong to laps before it.
        return;
    }
    if (P.SoundBeepsUseFlags)
        SoundListItem(P.WavFlagID, Car);
    else
        LapRegistrationPlayItem(P.WavDefaultLapRegistered);
    const int Position = D.RacePosition.GetValue(Car);
    if (P.CallRacePositionsEachLap && Position >= 1 && Position <= int(P.CallRacePositionsNo)
        && !(IsStaggeredHeat(*CurrentRunRace) && P.NeverCallPosnsUnderStagd))
        SoundListItem(P.WavCarPositions, Position);
    // RaceBestLap moves on even when its call is switched off, as later laps are compared with it.
    // With LapsStart 0, lap 3 is the first that can take it.
    if (Laps > RaceRun.LapsStart + 2 && LapTime < RaceRun.RaceBestLap) {
        if (P.CallIfBestLapInRace)
            LapRegistrationPlayItem(P.WavBestLapOfRace);
        RaceRun.RaceBestLap = LapTime;
    } else if (P.CallIfDriversBestLapInRace && LapTime == D.BestLap.GetValue(Car)) {
        // CountLap has already stored a new best lap, so equality finds it here; a lap that only
        // equals the old best is called too.
        LapRegistrationPlayItem(P.WavBestDriverLapOfRace);
    }
}

void PracticeSpeech(const TPreferences& P, int Car, int32_t LapTime)
{
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    const int Laps = D.LapsDone.GetValue(Car);
    const QString Name = D.Name.GetValue(Car);
    if (P.CallPracticeDriverName && !Name.trimmed().isEmpty()) {
        // RunRaceProcessKey names an unknown practice car after its transponder number. Of a
        // seven-character name that begins with three digits only the last character is spoken:
        // "1234567" gives "7".
        const bool Numbered = Name.size() == 7 && Name.at(0).isDigit() && Name.at(1).isDigit() && Name.at(2).isDigit();
        if (Numbered)
            Sound(QString(Name.at(6)));
        else if (P.CallDriversUsingID1)
            CallDriver(P, Car);
        else if (!(P.CallPracticeDriverName1stLap && RaceSessionKind == QChar(SESSION_OPEN_PRACTICE))
                 || Laps <= RaceRun.LapsStart + 1)
            CallDriver(P, Car);
    }
    // The limit is in seconds and the lap time in milliseconds; a limit of 0 switches the call
    // off. The first lap has no time to call.
    if (P.CallPracticeLapTimes && P.CallPracticeTimesMaxLap != 0 && Laps > RaceRun.LapsStart + 1
        && LapTime <= int32_t(P.CallPracticeTimesMaxLap) * 1000) {
        const int Decimals = int(P.CallPracticeTimesDecimal);
        // The width leaves room for two digits before the point: with one decimal, 9300 becomes "
        // 9.3" and 17300 becomes "17.3".
        Sound(QString::number(LapTime / 1000.0, 'f', Decimals).rightJustified(Decimals + 3));
    }
}

void FirstLapCall(const TPreferences& P)
{
    const QChar Method = RaceStartMethod;
    if (StartsOwnClock(Method)) {
        const QChar Option = P.CallStaggeredFirstLap;
        const bool Uncalled = Method == QChar(START_IFMAR_UNCALLED);
        // The car that StartOrderIndex points to now; 0 means there is no car to name.
        const int Next = RaceArrays->StartOrderCars.GetValue(RaceRun.StartOrderIndex);
        // 'B' and 'A' hold for each start method with its own clock, 'U' and 'E' only for the
        // uncalled one. The first of each pair beeps, the second names the next car.
        if (Option == QChar(u'B') || (Uncalled && Option == QChar(u'U')))
            LapRegistrationPlayItem(P.WavDefaultLapRegistered);
        else if ((Option == QChar(u'A') || (Uncalled && Option == QChar(u'E'))) && Next > 0)
            CallDriver(P, Next);
    } else if (Method == QChar(START_HEADS_UP) && P.CallGridFirstLap) {
        LapRegistrationPlayItem(P.WavDefaultLapRegistered);
    }
}

// The passing's own race time goes out, not the time it was taken in: a burst of passings is
// taken a tick each.
void SendRaceMonitor(int Car, int32_t LapTime, int64_t RaceTime)
{
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    const int Cars = D.Name.GetLength();
    // Gives 0 for a position no car holds, which both loops below skip; if two cars share a
    // position, the one with the lower number is sent.
    auto CarAt = [&D, Cars](int Position) {
        for (int c = 1; c <= Cars; ++c)
            if (D.RacePosition.GetValue(c) == Position)
                return c;
        return 0;
    };
    for (int Position = 1; Position <= Cars; ++Position)
        if (const int c = CarAt(Position))
            RaceMonitorSendRaceInfo(Position, RacePreferences->CarFlag.GetValue(c), D.LapsDone.GetValue(c),
                                    RaceMonitorCarTime(D, c, RaceRun.LapsStart));
    for (int Position = 1; Position <= Cars; ++Position)
        if (const int c = CarAt(Position))
            RaceMonitorSendBestLap(Position, RacePreferences->CarFlag.GetValue(c), D.BestLapNo.GetValue(c),
                                   D.BestLap.GetValue(c));
    RaceMonitorSendPassing(RacePreferences->CarFlag.GetValue(Car), LapTime, RaceTime);
}

}  // namespace

void RunRaceHistory(const TResizeRunRaceHistory& Line)
{
    if (CurrentRunRace == nullptr)
        return;
    TResizeRunRaceHistory& History = CurrentRunRace->History;
    // Counted up before it is used, so the race's passings are numbered from 1. Line itself
    // carries its single passing at index 1.
    const int Index = ++CurrentRunRace->NoPush;
    History.AMBrcCarId.SetValue(Index, Line.AMBrcCarId.GetValue(1));
    History.CarNo.SetValue(Index, Line.CarNo.GetValue(1));
    History.DecoderID.SetValue(Index, Line.DecoderID.GetValue(1));
    History.Hits.SetValue(Index, Line.Hits.GetValue(1));
    History.Sequence.SetValue(Index, Line.Sequence.GetValue(1));
    History.Status.SetValue(Index, Line.Status.GetValue(1));
    History.Strength.SetValue(Index, Line.Strength.GetValue(1));
    History.Time.SetValue(Index, Line.Time.GetValue(1));
    History.TxNum.SetValue(Index, Line.TxNum.GetValue(1));
    // Reads the passing back from the race's history, so every field has to be stored first.
    ShowHistoryLine(Index);
    LogText(HistoryName, GetLapStatusText(Line.Status.GetValue(1)));
}

void ShowHistoryLine(int Index)
{
    if (RaceView() == nullptr || RacePreferences == nullptr || CurrentRunRace == nullptr)
        return;
    const TResizeRunRaceHistory& Line = CurrentRunRace->History;
    const QChar Status = Line.Status.GetValue(Index);
    TtvTextCells* Grid = &RaceView()->HistoryCells();
    // Rows count from 0, so the old row count is the number of the row added next.
    const int Row = Grid->RowCount();
    Grid->SetRowCount(Row + 1);
    const QChar Method = RacePreferences->RaceInputMethod;
    const int32_t TxNum = Line.TxNum.GetValue(Index);
    Grid->SetCells(0, Row, QString::number(Line.DecoderID.GetValue(Index)));
    // A transponder number of 0 leaves the cell empty, as for a lap keyed by hand.
    Grid->SetCells(1, Row, TxNum == 0 ? QString() : TransponderNumberText(Method, TxNum, Line.AMBrcCarId.GetValue(Index)));
    const int Car = Line.CarNo.GetValue(Index);
    // Car numbers outside the grid, such as the -1 of no car, get a blank instead of an ID.
    Grid->SetCells(2, Row, Car >= 1 && Car <= CarsShownOnGrid() ? GetIDValue(uint8_t(Car), 0, *CurrentRunRace)
                                                                : QStringLiteral(" "));
    QString Hits;
    // Hits are shown only for decoder methods, and not for a clock value; more than 999 become
    // three stars.
    if (IsDecoderInputMethod(Method) && Status != QChar(LAP_CLOCK_VALUE))
        Hits = Line.Hits.GetValue(Index) > 999 ? QStringLiteral("***") : QString::number(Line.Hits.GetValue(Index));
    Grid->SetCells(3, Row, Hits);
    Grid->SetCells(4, Row, GetLapStatusText(Status));
    Grid->ScrollIntoView(MaximumHistoryLines);
}

TLapOutcome RunRaceProcessKey(int Car, int Hits, int32_t Sequence, int32_t Strength, QChar Status, int32_t Time,
                              int32_t TxNum, int32_t CarId, int32_t DecoderId)
{
    TLapOutcome Lap;
    Lap.Car = Car;
    // Filled before the first return with the values as they came in. Only the status is replaced
    // later, once the rules have settled it.
    Lap.Passing = {DecoderId, Car, Status, Hits, Sequence, Strength, Time, TxNum, CarId};
    LogTextNumber(ProcessKeyName, QStringLiteral("RunRaceProcessKey,"), Car);
    if (Car < 0) {
        LogText(ProcessKeyName, QStringLiteral("negative key"));
        return Lap;
    }
    if (CurrentRunRace == nullptr || RacePreferences == nullptr || RaceArrays == nullptr)
        return Lap;
    Lap.Taken = true;
    TResizeRunRace& Race = *CurrentRunRace;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    TResizeRunRaceDriver& Active = ActiveDriver(Car);
    const TPreferences& P = *RacePreferences;
    const QChar Method = P.RaceInputMethod;
    const bool Practice = IsPracticeRace();
    // Taken before the rules change Status, because they pick the upper or lower case letter by
    // how the passing came in.
    const bool Keyed = Status == QChar(LAP_KEYED);
    const int LapsStart = RaceRun.LapsStart;

    GetPos(LapsStart, true, false, &Race, Practice ? &D.PracticeClass : nullptr, uint16_t(Car));

    // A practice car beyond the grid gets its rows (drawn with the lap, ShowLapOnScreen): the
    // rules below take it as shown.
    int CarsShown = CarsShownOnGrid();
    if (Practice && Car > CarsShown && RaceView() != nullptr) {
        // Starts the new car at LapsStart, so that its first-lap rules apply. ShowLapOnScreen has
        // to grow the grid before this car's next passing; until then the car still counts as
        // beyond the grid and its laps would be set back again.
        D.LapsDone.SetValue(Car, LapsStart);
        Lap.GridGrowsTo = Car;
        CarsShown = Car;
    }

    int32_t LapTime = 0;
    const bool Sector = P.SectorTiming && DecoderId == SectorDecoderID;
    if (Sector) {
        // A negative mark means the split of this lap has been taken: ShowLapOnScreen sets -1
        // after a kept split, and the next line crossing writes a real time over it.
        if (RaceArrays->LastLinePassingTime.GetValue(Car) < 0) {
            Status = QChar(LAP_DOUBLE_SECTOR);
        } else {
            // The split goes under the laps done so far, the index of the last line crossing. A
            // count below 0 has no place in the table, so that split is not stored.
            if (D.LapsDone.GetValue(Car) >= 0)
                D.SectorTimes.SetValue(Car, D.LapsDone.GetValue(Car), Time);
            Status = QChar(LAP_SECTOR);
            Lap.SectorKept = true;
        }
    } else if (Car > CarsShown || Car == 0) {
        Status = QChar(LAP_BAD_DATA);
    } else {
        Lap.Registered = true;
        const QChar StartMethod = Race.StMth;
        int32_t Elapsed;
        // A transponder passing carries its own time, which stays right when passings are handled
        // in a burst. Keyed laps and other methods take the race clock.
        if (IsTransponderNumberInputMethod(Method) && !Keyed)
            Elapsed = RaceStartMethod == QChar(START_ROLLING) ? Time - RaceRun.RollingStartOffset : Time;
        else
            Elapsed = int32_t(Race.RaceElap);
        // A decoder passing earlier than the car's last crossing came late: it goes in its place.
        const int32_t OwnTime = StartsOwnClock(StartMethod) ? Elapsed - D.StartTcar.GetValue(Car) : Elapsed;
        // Asked before the stamps below are written, so a late passing leaves the car's newest
        // crossing time alone. Practice and enduro drivers with their own table don't take this
        // way, nor do keyed laps; a place of 0 means the passing is in order.
        if (const int Place = IsTransponderNumberInputMethod(Method) && !Keyed && !Practice && &Active == &D
                                  ? LatePassingPlace(Car, OwnTime)
                                  : 0) {
            // The rows are redrawn in there and the outcome leaves with Shown false and no call,
            // so ShowLapOnScreen adds nothing. Registered is already true, which still lets the
            // passing go to the race monitor.
            Lap.LapTime = PlaceLatePassing(Car, OwnTime, Place);
            Lap.RaceTime = Elapsed;
            Lap.Status = Lap.Passing.Status = Status;
            LogExit(ProcessKeyName);
            return Lap;
        }
        Active.FudgedElap.SetValue(Car, Elapsed);
        D.FudgedElap.SetValue(Car, Elapsed);
        RaceArrays->LastLinePassingTime.SetValue(Car, Elapsed);

        const int Laps = D.LapsDone.GetValue(Car);
        // Race times run from the car's own start under the methods with their own clock, so the
        // start comes off as well. With a start at 5000, a last race time of 20000 and a crossing
        // at 41000, the lap is 41000 - 20000 - 5000 = 16000.
        LapTime = Laps > LapsStart ? Elapsed - int32_t(D.RaceTimes.GetValue(Car, Laps)) : Elapsed;
        // Such races keep each car's times from its own start.
        if (StartsOwnClock(StartMethod))
            LapTime -= D.StartTcar.GetValue(Car);

        // SpeedTrapTime is the longest time, in seconds, that still counts as a measurement; a
        // slower lap or a time of 0 gives no speed.
        if (P.SpeedTrapUse && LapTime > 0 && LapTime <= int32_t(P.SpeedTrapTime) * 1000) {
            // Milliseconds are brought to hours first. Under 'E' the distance is in inches, as
            // 5280 * 12 inches make a mile, and the speed is in miles per hour; otherwise metres
            // give kilometres per hour.
            double Speed = P.SpeedTrapDistance / LapTime * 1000.0 * 3600.0;
            Speed /= P.DistanceInput == QChar(u'E') ? 5280.0 * 12.0 : 1000.0;
            D.SpeedTrap.SetValue(Car, Speed);
            Lap.SpeedMeasured = true;
            Lap.Speed = Speed;
        }

        // Each rule overrides the ones before it.
        if (Laps > LapsStart) {
            if (LapTime < MinimumLapTime)
                Status = StatusLetter(Keyed, LAP_MIN_LAP, LAP_MIN_LAP_KEYED, Method);
        } else if (StartMethod != QChar(START_ROLLING) && !IsIfmarStart(StartMethod)) {
            // Lap1Min is a percentage of the minimum lap time: with a minimum of 10000 and 60
            // percent, a first lap under 6000 is too short. Rolling and IFMAR starts are left out,
            // since there the first crossing starts a clock and ends no lap.
            if (LapTime < MinimumLapTime * P.Lap1Min / 100.0)
                Status = StatusLetter(Keyed, LAP_MIN_LAP, LAP_MIN_LAP_KEYED, Method);
        }
        // Keyed laps have no hits to count, so they are spared, and so is a passing that came with
        // LAP_MAX_HITS. A decoder lap found too short above does change to LAP_MIN_HITS.
        if (IsDecoderInputMethod(Method) && Status != QChar(LAP_MIN_LAP_KEYED) && Status != QChar(LAP_KEYED)
            && Status != QChar(LAP_MAX_HITS) && RaceArrays->CarHits.GetValue(Car) < int32_t(P.TransponderHitsMin))
            Status = QChar(LAP_MIN_HITS);
        if (D.CarWithDriver.GetValue(Car) != QChar(CAR_RACED)) {
            if (Practice) {
                // Practice has no entry list to refuse by: an unknown car joins under its
                // transponder number and counts from this passing on.
                D.Name.SetValue(Car, QString::number(TxNum));
                D.CarWithDriver.SetValue(Car, QChar(CAR_RACED));
            } else {
                Status = StatusLetter(Keyed, LAP_NO_DRIVER, LAP_NO_DRIVER_KEYED, Method);
            }
        }
        if (StartMethod == QChar(START_INDIVIDUAL_GRID) && D.StartTcar.GetValue(Car) == START_NOT_SET)
            Status = StatusLetter(Keyed, LAP_NOT_STARTED, LAP_NOT_STARTED_KEYED, Method);
        // A blank means the car is still racing; CountLap writes 'O' at the finish. Practice cars
        // have no finish and pass this rule.
        if (!Practice && D.Finished.GetValue(Car) != QChar(u' ')) {
            LogText(ProcessKeyName, QStringLiteral("already finished"));
            Status = StatusLetter(Keyed, LAP_ALREADY_FINISHED, LAP_ALREADY_FINISHED_KEYED, Method);
        }

        // Only these three letters reach CountLap; any other the rules have set leaves laps and
        // race times as they were. LapTime goes by reference because a crossing that starts a
        // clock turns it into 0.
        if (Status == QChar(LAP_VALID) || Status == QChar(LAP_KEYED) || Status == QChar(LAP_MAX_HITS))
            Status = CountLap(Car, Status, LapTime);

        // Read back instead of using Elapsed, since CountLap sets it to 0 when this crossing
        // started the race clock.
        Lap.RaceTime = D.FudgedElap.GetValue(Car);
        const QString Shown = QStringLiteral(" FHfhklx");
        Lap.Shown = Shown.contains(Status);
        // Looked at after the count: with LapsStart 0, the passing that makes LapsDone 1 is the
        // first lap and the one that makes it 2 a later lap.
        const bool After = D.LapsDone.GetValue(Car) > LapsStart + 1;
        if (!Lap.Shown)
            Lap.Call = P.CallLapDiscarded ? TLapCall::Discarded : TLapCall::None;
        else if (Practice)
            Lap.Call = After ? TLapCall::PracticeLap : TLapCall::PracticeFirstLap;
        else
            Lap.Call = After ? TLapCall::RaceLap : TLapCall::RaceFirstLap;
    }
    Lap.Status = Status;
    // The history line and the outcome have to carry the same final letter, not the one the
    // passing came in with.
    Lap.Passing.Status = Status;
    Lap.LapTime = LapTime;
    LogExit(ProcessKeyName);
    return Lap;
}

void ShowLapOnScreen(const TLapOutcome& Lap)
{
    if (!Lap.Taken || CurrentRunRace == nullptr || RacePreferences == nullptr || RaceArrays == nullptr)
        return;
    if (TRaceView* View = RaceView(); View != nullptr && Lap.GridGrowsTo > 0
                                      && View->RaceCells().RowCount() < 2 * Lap.GridGrowsTo + 1) {
        // Two rows a car and the one on top, the reverse of CarsShownOnGrid: 12 cars need 25 rows.
        // The test above keeps the grid from shrinking.
        View->RaceCells().SetRowCount(2 * Lap.GridGrowsTo + 1);
        SetRaceGridRowHeights();
    }
    const int Car = Lap.Car;
    const TPreferences& P = *RacePreferences;
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    const bool Practice = IsPracticeRace();
    // The refresh still compares the split with the line passing before it, and the lapping
    // with the car registered before this one: both marks move on once the rows are drawn.
    if (Lap.SectorKept) {
        RunRaceRefreshScreen(Car);
        RaceArrays->LastLinePassingTime.SetValue(Car, -1);
    }
    // Splits, bad data and double sectors end here, as they were never registered.
    if (!Lap.Registered)
        return;
    // Written before the rows: a lap that shows the best lap takes the cell over.
    if (Lap.SpeedMeasured && RaceView() != nullptr)
        RaceView()->RaceCells().SetCells(7, 2 * std::abs(D.RacePosition.GetValue(Car)),
                                         QString::number(Lap.Speed, 'f', 2).rightJustified(5));
    if (!Lap.Shown) {
        if (Lap.Call == TLapCall::Discarded)
            LapRegistrationPlayItem(P.WavCallDiscarded);
        // Leaves before LastCarRegistered is set, so a passing that is not shown does not become
        // the car the next one is compared with.
        return;
    }
    RunRaceRefreshScreen(Car);
    if (RaceView() != nullptr && IsCountedLapStatus(Lap.Status))
        UpdateSplitLapsGrid(RaceView(), Car, Lap.LapTime);
    if (Practice)
        RegisterPracticeLap(Car, Lap.LapTime);
    // The name and time are spoken here, for first and later laps alike, which is why
    // PracticeFirstLap has nothing to do in the switch below.
    if (Practice && RaceArrays->PracticeCarIdentified.GetValue(Car))
        PracticeSpeech(P, Car, Lap.LapTime);
    switch (Lap.Call) {
    case TLapCall::PracticeLap:
        LapRegistrationPlayItem(P.WavDefaultLapRegistered);
        break;
    case TLapCall::RaceLap:
        RaceSpeech(P, Car, Lap.Status, Lap.LapTime);
        break;
    case TLapCall::RaceFirstLap:
        FirstLapCall(P);
        break;
    case TLapCall::None:
    case TLapCall::Discarded:
    case TLapCall::PracticeFirstLap:
        break;
    }
    RaceRun.LastCarRegistered = Car;
}

void SavePracticeLap(const TLapOutcome& Lap)
{
    // Registered is also true for a lap the rules refused, so such a passing leads to a save too.
    if (!Lap.Registered || !IsPracticeRace())
        return;
    // A failed save is reported there; the passing is still registered.
    if (RaceSessionKind == QChar(SESSION_OPEN_PRACTICE) && RaceRun.PracticeResultsSaved)
        SavePracticeSession(false, false);
    else if (RaceSessionKind == QChar(SESSION_CONTROLLED_PRACTICE))
        SavePracticeSession(false, true);
}

void AddPassingLine(const TPassingLine& Line)
{
    // A table with its only passing at index 1, the place RunRaceHistory reads from.
    TResizeRunRaceHistory History;
    History.DecoderID.SetValue(1, Line.DecoderID);
    History.CarNo.SetValue(1, int32_t(Line.CarNo));
    History.Status.SetValue(1, Line.Status);
    History.Hits.SetValue(1, int32_t(Line.Hits));
    History.Sequence.SetValue(1, Line.Sequence);
    History.Strength.SetValue(1, Line.Strength);
    History.Time.SetValue(1, Line.Time);
    History.TxNum.SetValue(1, Line.TxNum);
    History.AMBrcCarId.SetValue(1, Line.CarId);
    RunRaceHistory(History);
}

void AddHistoryLine(const TLapOutcome& Lap)
{
    if (Lap.Taken)
        AddPassingLine(Lap.Passing);
}

void SendLapToRaceMonitor(const TLapOutcome& Lap)
{
    // A race time of 0 is a real one, the crossing that started the clock, so only negative times
    // are held back.
    if (!Lap.Taken || !Lap.Registered || Lap.RaceTime < 0 || RacePreferences == nullptr
        || !RacePreferences->RaceMonitor || CurrentRunRace == nullptr)
        return;
    SendRaceMonitor(Lap.Car, Lap.LapTime, Lap.RaceTime);
}


namespace {

// A passing that counts: the lap, its times, best laps and the finish of the car; returns the
// status, 'f' or 'F' once the car finishes.
QChar CountLap(int Car, QChar Status, int32_t& LapTime)
{
    TResizeRunRace& Race = *CurrentRunRace;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    TResizeRunRaceDriver& Active = ActiveDriver(Car);
    const TPreferences& P = *RacePreferences;
    const bool Practice = IsPracticeRace();
    const bool Keyed = Status == QChar(LAP_KEYED);
    const QChar StartMethod = Race.StMth;
    const int LapsStart = RaceRun.LapsStart;

    // The first passing that counts starts the clock, whichever car it is. Refused passings never
    // come this far and can't start it.
    if (!RaceClockStarted) {
        RaceClockStarted = true;
        // The crossing's time from the stamp the race began with: a decoder's passings keep
        // counting from that stamp, so later ones are taken less this offset. The race clock
        // itself restarts at the crossing, so the race time is not taken less it again.
        const TTimeStamp Stamped = RaceStartTime;
        // A negative crossing time counts as 0, so the offset can't move the start backwards.
        const int32_t Crossing = std::max(0, D.FudgedElap.GetValue(Car));
        RunRaceStart2(0);
        if (StartMethod == QChar(START_ROLLING)) {
            RaceRun.RollingStartOffset = Crossing;
            RaceClockStartAfterDecoderZeroMs = Crossing;
            // Works from the stamp copied before RunRaceStart2 ran. With a crossing at 4200 the
            // start moves on by 4200 ms, and a passing the decoder later times at 19700 is taken
            // as 15500.
            RaceStartTime = AddToTimeStamp(Stamped, Crossing);
            WriteCrashState();
        }
        Race.RaceElap = RaceElapsedNow();
        // This crossing becomes time 0 in each place the next lap is measured from: both driver
        // tables and the mark for the sector split.
        D.FudgedElap.SetValue(Car, 0);
        Active.FudgedElap.SetValue(Car, 0);
        RaceArrays->LastLinePassingTime.SetValue(Car, 0);
        LapTime = 0;
        // Every car's own start is cleared, so starts are taken afresh from here on.
        for (int c = 1; c <= D.Name.GetLength(); ++c)
            D.StartTcar.SetValue(c, START_NOT_SET);
        PlayReadyOrStartCall(StartMethod, QChar(u'S'));
    }
    // Read only now, so that the crossing that started the clock gives 0.
    const int32_t Elapsed = D.FudgedElap.GetValue(Car);
    const bool Enduro = &Active != &D;
    // Has to come before the car's own count moves on: the test sees the old count, and the car's
    // first crossing is thus no lap of the enduro driver.
    if (Enduro && D.LapsDone.GetValue(Car) != LapsStart)
        Active.LapsDone.SetValue(Car, Active.LapsDone.GetValue(Car) + 1);
    const int Laps = D.LapsDone.GetValue(Car) + 1;
    D.LapsDone.SetValue(Car, Laps);
    if (Race.DurnMth == 0 && Laps + D.SuspectLaps.GetValue(Car) > RaceRun.LeadingLaps)
        RaceRun.LeadingLaps = Laps + D.ManualLaps.GetValue(Car);
    // With a LapsStart of -1 the first crossing makes Laps 0: it is the car's start and not a lap,
    // so its time is kept as the start and the lap time is 0.
    if ((StartMethod == QChar(START_FASTEST_LAPS) || IsIfmarStart(StartMethod) || P.OptionsGoKartRental)
        && Laps == 0 && D.StartTcar.GetValue(Car) == START_NOT_SET) {
        D.StartTcar.SetValue(Car, Elapsed);
        LapTime = 0;
    }
    // Stays set once each raced car on the grid has a start time of 0 or more, so the records line
    // is shown once and not at every lap after.
    if (!RaceRun.AllCarsStarted) {
        bool All = true;
        for (int c = 1; c <= CarsShownOnGrid(); ++c)
            if (D.CarWithDriver.GetValue(c) == QChar(CAR_RACED) && D.StartTcar.GetValue(c) < 0)
                All = false;
        if (All) {
            RaceRun.AllCarsStarted = true;
            ShowRecordsLine();
        }
    }
    const int32_t Start = D.StartTcar.GetValue(Car);
    if (StartMethod == QChar(START_FASTEST_LAPS) || Race.SuperPole) {
        // Counted from the car's own start; while that is still negative, the race time is used as
        // it is.
        Active.RaceTimes.SetValue(Car, Laps, Start >= 0 ? Elapsed - Start : Elapsed);
        if (&Active != &D)
            D.RaceTimes.SetValue(Car, Laps, Active.RaceTimes.GetValue(Car, Laps));
        // The number of laps in a row that make up a qualifying time; super pole counts single
        // laps.
        const int Run = Race.SuperPole ? 1 : int(P.FastestLapsNum);
        if (Laps < Run) {
            // 0 stands for no time yet, and the comparison below takes any first time over it.
            D.FinalTime.SetValue(Car, 0);
        } else {
            // The time of the last Run laps together: with Run 3, 75000 at lap 5 and 30000 at lap
            // 2 give 45000.
            const int32_t Best = int32_t(D.RaceTimes.GetValue(Car, Laps) - D.RaceTimes.GetValue(Car, Laps - Run));
            QString Spoken;
            FormatDuration(Best, QChar(u'U'), Spoken);
            // The texts from the settings are put into speech markup, so their special characters
            // must be escaped first.
            const QString Flag = EscapeSpeechText(P.WavFlagID.SpeechText.GetValue(Car));
            if (P.CallQualifyingAllLaps)
                SpeakMarkup(Flag + QStringLiteral(", ") + Spoken);
            if (D.FinalTime.GetValue(Car) == 0 || Best < D.FinalTime.GetValue(Car)) {
                // In this branch FinalTime is the best run so far and not the time raced, which
                // matters for the finish test below.
                D.FinalTime.SetValue(Car, Best);
                const QString BestText = static_cast<const TSpeechInfo&>(P.WavQualifyingCallBest).SpeechText;
                if (P.CallQualifyingBest && !BestText.trimmed().isEmpty())
                    SpeakMarkup(EscapeSpeechText(BestText) + QStringLiteral(" ") + Flag + QStringLiteral(", ") + Spoken
                                + QStringLiteral(" "));
            }
        }
    } else {
        int32_t Final = Elapsed;
        if (StartsOwnClock(StartMethod))
            Final = std::max(0, Elapsed - Start);
        D.FinalTime.SetValue(Car, Final);
        D.RaceTimes.SetValue(Car, Laps, Final);
        if (Enduro) {
            // The enduro driver's table keeps the car's race time under the driver's own lap
            // number, while FinalTime adds up only the laps driven by that driver.
            Active.RaceTimes.SetValue(Car, Active.LapsDone.GetValue(Car), Final);
            Active.FinalTime.SetValue(Car, Active.FinalTime.GetValue(Car) + LapTime);
        }
    }
    if (Practice) {
        TakePracticeCrossing(D, Car, Laps, int(LivePreferences->PracticeSortLapsNo));
    } else if (Laps > LapsStart + 1 && LapTime < D.BestLap.GetValue(Car)) {
        // The first counted lap is left out as it may begin at the grid. A lap equal to the best
        // does not replace it, so the earlier lap number stands.
        D.BestLap.SetValue(Car, LapTime);
        D.BestLapNo.SetValue(Car, Laps);
    }

    if (!Practice) {
        // CurrentRaceTime is a time when DurnMth is 1 and a number of laps otherwise. In a timed
        // race the car finishes at its first crossing after the time: one at exactly 300000 of
        // 300000 races on.
        bool Over = Race.DurnMth == 1 ? D.FinalTime.GetValue(Car) > CurrentRaceTime : Laps >= CurrentRaceTime;
        const bool Qualifying = StartMethod == QChar(START_FASTEST_LAPS)
                                || (Race.SuperPole && (RaceRun.SuperPoleStage == 1 || RaceRun.SuperPoleStage == 2));
        // A best run says nothing about how long the session has lasted, so qualifying closes by
        // the race clock or by the laps of the leading car.
        if (Qualifying && (Race.DurnMth == 1 ? Race.RaceElap >= CurrentRaceTime : RaceRun.LeadingLaps >= CurrentRaceTime)) {
            LogText(ProcessKeyName, QStringLiteral("finished normally"));
            Over = true;
        }
        if (Over) {
            // From now on RunRaceProcessKey answers this car's passings with the already finished
            // letter, and the letter returned here makes RaceSpeech give the finish call.
            D.Finished.SetValue(Car, QChar(u'O'));
            Status = StatusLetter(Keyed, LAP_FINISHED, LAP_FINISHED_KEYED, P.RaceInputMethod);
        }
    }
    return Status;
}

}  // namespace
