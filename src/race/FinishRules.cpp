/*
 * Decides at every check whether the running race, controlled practice or Super Pole session has
 * ended, then has CheckCloseRace close it or moves the Super Pole on to its next session.
 * RunRaceCheckOver is the way in: it latches RaceRun.RaceFinishing at the limit, marks the cars
 * that have nothing more to come, and only then works out RaceOverState from the marks. A Super
 * Pole change sets the next stage, car and limit, waits for a prompt, then clears the run race and
 * starts its clock. RaceRun.SuperPoleChanging stays set through all of that, so that checks in
 * between do nothing.
 */
#include "race/FinishRules.h"

#include "decoder/DecoderLink.h"
#include "decoder/TransponderEmulation.h"
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/EntriesTables.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "progression/FinishingPositions.h"
#include "race/CloseRace.h"
#include "race/RaceGridRefresh.h"
#include "race/RaceResume.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RaceView.h"
#include "race/RaceWaits.h"


#include <algorithm>

namespace {

const QString CheckOverName = QStringLiteral("RunRaceCheckOver");
// A blank in Finished means the car still runs; CheckAllFinished takes any other mark as finished.
constexpr char16_t Running = u' ';
// The reason CheckCloseRace is given by the finish rules.
constexpr int CloseRaceOver = 1;
// Grid columns the finish rules write: the lower row's note, the upper and lower rows' mark.
constexpr int NoteColumn = 4;
constexpr int LastLapColumn = 7;
constexpr int GroupCarsColumn = 5;
// A new Super Pole session calls its last seconds again from 10 s left.
constexpr int32_t LastSecondsFrom = 10000;
constexpr int32_t FinishRulesNoBestLap = 999999;
const QString ResetCellText = QStringLiteral("zz");
// The first race grid column a Super Pole reset empties.
constexpr int FirstResetColumn = 5;

// Each car has two rows below one heading row: 21 rows hold (21 - 1) / 2 = 10 cars. Without a view
// the result is 0, so the loops bounded by it mark no car.
int FinishRulesGridCars()
{
    if (RaceView() == nullptr)
        return 0;
    return std::min((RaceView()->RaceCells().RowCount() - 1) / 2, RunningCars().Name.GetLength());
}

// A car sits in the grid by race position, or by its own number while the position is 0. The sign
// is dropped: position 3 or -3 gives upper row 5, and its notes go into row 6.
int UpperRow(int Car)
{
    const int Position = RunningCars().RacePosition.GetValue(Car);
    return 2 * (Position == 0 ? Car : std::abs(Position)) - 1;
}

// Text for a row beyond the grid, or without a view, is dropped silently, so callers need not
// check the row themselves.
void SetGridCell(int Col, int Row, const QString& Text)
{
    if (RaceView() != nullptr && Row < RaceView()->RaceCells().RowCount())
        RaceView()->RaceCells().SetCells(Col, Row, Text);
}

bool Named(int Car) { return !RunningCars().Name.GetValue(Car).trimmed().isEmpty(); }

// Timed practice takes its limit from the class's row, in minutes, and not from CurrentRaceTime: 5
// is reached at 300000 ms. Practice over laps does compare the leader's laps with CurrentRaceTime.
void CheckPracticeOver(const TResizeRunRace& Race)
{
    if (RaceRun.RaceFinishing)
        return;
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    const bool Over = Race.DurnMth == 1 ? Race.RaceElap >= int64_t(RaceData->DefaultHeatTime.GetValue(Row)) * 60000
                                        : RaceRun.LeadingLaps >= CurrentRaceTime;
    if (!Over)
        return;
    LogText(CheckOverName, QStringLiteral("Finished at: ") + QString::number(Race.RaceElap));
    CheckCloseRace(CloseRaceOver);
}

// Every named car without a lap has none to come: it is finished ('N').
void MarkZeroLapCars()
{
    TResizeRunRaceDriver& D = RunningCars();
    for (int c = 1; c <= FinishRulesGridCars(); ++c) {
        if (!Named(c) || D.LapsDone.GetValue(c) >= 1)
            continue;
        // Without a mark CheckAllFinished would go on seeing this car as running and hold the race
        // open for it.
        D.Finished.SetValue(c, QChar(u'N'));
        LogText(CheckOverName, QStringLiteral("Zero lap car set to finished: ") + QString::number(c));
        SetGridCell(NoteColumn, UpperRow(c) + 1, NoLapsCancelledText);
    }
}

// The race's limit is reached. While passings sent again are awaited a car without a lap may
// still have some to come: its mark waits for them.
void ReachLimit(TResizeRunRace& Race, bool AwaitingPassings)
{
    LogText(CheckOverName, QStringLiteral("Finished at: ") + QString::number(Race.RaceElap));
    // CheckLastLapLimit counts from this moment in a race over laps, where the finish has no time
    // known beforehand.
    RaceRun.FinishReachedAt = Race.RaceElap;
    // Once set, RunRaceCheckOver does not come here again, so the sound is played and this time is
    // taken once per race or session.
    RaceRun.RaceFinishing = true;
    Sound(IsStaggeredStart(Race.StMth) ? RacePreferences->WavStaggeredFinish : RacePreferences->WavRaceFinish);
    // In the individual sessions the cars still to come have had their laps reset, so a missing
    // lap does not mean that they are done.
    if (Race.SuperPole)
        return;
    if (AwaitingPassings)
        HoldBackZeroLapMarks();
    else
        MarkZeroLapCars();
}

// A car is idle when its last lap lies before the race time less the interval less its StartTcar.
// With 300000 ms, 30 s and StartTcar 0 the cut-off is 270000: a last lap at 265000 is marked, one
// at 270000 is not. Cars without a lap are left to MarkZeroLapCars.
void ForceFinishIdleCars(const TPreferences& P)
{
    TResizeRunRaceDriver& D = RunningCars();
    for (int c = 1; c <= FinishRulesGridCars(); ++c) {
        const int Laps = D.LapsDone.GetValue(c);
        if (!Named(c) || Laps < 1)
            continue;
        const int64_t LastLapAt = D.RaceTimes.GetValue(c, Laps);
        if (LastLapAt >= int64_t(CurrentRaceTime) - int64_t(P.ForceFinishInterval) * 1000 - D.StartTcar.GetValue(c))
            continue;
        // This runs again at every check while the race is finishing; logging only cars still
        // running keeps it to one line per car.
        if (D.Finished.GetValue(c) == QChar(Running))
            LogText(CheckOverName, QStringLiteral("Car with no laps in last interval set to finished: ") + QString::number(c));
        D.Finished.SetValue(c, QChar(u'I'));
        SetGridCell(NoteColumn, UpperRow(c) + 1, ForceFinishedText);
    }
}

// Assumes that all have finished until a running car is found. The state is written afresh each
// time, so anything that overrides it, as CheckLastLapLimit does, has to run afterwards.
void CheckAllFinished(const TResizeRunRace& Race)
{
    RaceRun.RaceOverState = RACE_ALL_FINISHED;
    // From the individual warm-up on only SuperPoleCar is on the track; the others may still be
    // blank and must not hold up the session.
    const bool OneCar = Race.SuperPole && RaceRun.SuperPoleStage >= SUPER_POLE_INDIVIDUAL_WARMUP;
    TResizeRunRaceDriver& D = RunningCars();
    for (int c = 1; c <= D.Name.GetLength(); ++c) {
        if (OneCar && c != RaceRun.SuperPoleCar)
            continue;
        if (Named(c) && D.Finished.GetValue(c) == QChar(Running)) {
            RaceRun.RaceOverState = RACE_CARS_RUNNING;
            return;
        }
    }
}

// Allows MaximumLastLap seconds after the finish: a 300000 ms race with 60 s ends at 360000,
// whoever is still running. In a staggered start this is only the earliest moment, and each car is
// then judged by its own start.
void CheckLastLapLimit(const TPreferences& P, const TResizeRunRace& Race)
{
    const int64_t Base = Race.DurnMth == 1 ? int64_t(CurrentRaceTime) : RaceRun.FinishReachedAt;
    const int64_t Allowed = int64_t(P.MaximumLastLap) * 1000;
    if (Race.RaceElap < Base + Allowed)
        return;
    if (!IsStaggeredStart(Race.StMth)) {
        RaceRun.RaceOverState = RACE_ALL_FINISHED;
        return;
    }
    TResizeRunRaceDriver& D = RunningCars();
    for (int c = 1; c <= D.Name.GetLength(); ++c) {
        if (D.Finished.GetValue(c) != QChar(Running) || D.CarWithDriver.GetValue(c) != QChar(CAR_RACED))
            continue;
        // The car's own start offset is added to its allowance: with StartTcar 20000 the example
        // of 360000 becomes 380000, and the car is marked only after that.
        if (D.StartTcar.GetValue(c) + Base + Allowed >= Race.RaceElap)
            continue;
        // CheckAllFinished has already run in this check, so the mark counts towards the end of
        // the race from the next one.
        D.Finished.SetValue(c, QChar(u'L'));
        SetGridCell(LastLapColumn, UpperRow(c), LastLapExpiredText);
        SetGridCell(LastLapColumn, UpperRow(c) + 1, LastLapExpiredText);
    }
}

QString CarName(int Car) { return RunningCars().Name.GetValue(Car); }

void SpeakWithName(const TSpeechInfo& Item, const QString& Name)
{
    Sound(Item.SpeechText + QLatin1Char(' ') + Name);
}

// CurrentRaceTime must already hold the new session's limit, because Rtime is filled from it; the
// Begin functions set it before the prompt.
void ResetRaceClock()
{
    RaceStartTime = TimeStampNow();
    CurrentRunRace->NoPush = 0;
    CurrentRunRace->RaceElap = 0;
    CurrentRunRace->Rtime = CurrentRaceTime;
}

void ResetGrids()
{
    if (RaceView() == nullptr)
        return;
    TtvTextCells* Grid = &RaceView()->RaceCells();
    const int Rows = std::min(int(RacePreferences->MaximumCarsInRace), Grid->RowCount() - 1);
    for (int Row = 1; Row <= Rows; ++Row)
        for (int Col = FirstResetColumn; Col < Grid->ColCount(); ++Col)
            Grid->SetCells(Col, Row, ResetCellText);
}

// Overwrites every cell, the heading row included, before the table is cut to two rows.
void CutHistory(const QString& CellText)
{
    if (RaceView() == nullptr)
        return;
    TtvTextCells* History = &RaceView()->HistoryCells();
    for (int Row = 0; Row < History->RowCount(); ++Row)
        for (int Col = 0; Col < History->ColCount(); ++Col)
            History->SetCells(Col, Row, CellText);
    History->SetRowCount(2);
}

// Names the car in SuperPoleCar, which must therefore be moved to the next car before the call.
void ShowSessionLabel(const QString& Session)
{
    if (RaceView() != nullptr)
        RaceView()->SetRaceDetails(RaceRun.RaceClassName + Session + CarName(RaceRun.SuperPoleCar));
}

void RestartRaceTimer()
{
    if (RaceView() != nullptr)
        RaceView()->StartRaceTimer(RaceScreenInterval, true);
}

// The rest of a stage change once its session may start: the race goes on.
void FinishStageChange()
{
    if (RaceView() != nullptr)
        RaceView()->SetRemainingTimeStyle(false);
    RaceRun.LastSecondsCallAt = LastSecondsFrom;
    RestartRaceTimer();
    RaceRun.SuperPoleChanging = false;
    // The state still says all finished from the last session, and CheckAllFinished does not run
    // until the next limit is reached. Left as it was, the next check would change the stage again
    // at once.
    RaceRun.RaceOverState = RACE_CARS_RUNNING;
    RelinkDecoderForSession();
    LogText(CheckOverName, QStringLiteral("Super Pole changed."));
}

// The prompt before the next session, then Begin (the session set up) and the race on. The
// race timer runs meanwhile: its tick moves the prompt on and nothing else.
void PromptThen(void (*Begin)())
{
    const auto Then = [Begin] {
        // The race may have closed while the prompt was up.
        if (RacePreferences == nullptr || CurrentRunRace == nullptr || RaceRun.RaceCloseStarted)
            return;
        // The session is set up while SuperPoleChanging is still set; FinishStageChange releases
        // the checks only after the old laps and clock are gone.
        Begin();
        FinishStageChange();
    };
    const int Seconds = RacePreferences->SuperPoleGap;
    if (Seconds <= 0) {
        // Nothing to count: the session starts at once.
        Then();
        return;
    }
    SuperPoleSessionPrompt(Then);
    // ChangeSuperPoleStage stopped the timer, and without its ticks the prompt would never count
    // down.
    RestartRaceTimer();
}

// After the prompt: the individual warm-up of the car whose turn it is.
void StartIndividualWarmup()
{
    TPreferences& P = *RacePreferences;
    SpeakWithName(P.WavSuperPoleStartIndividualWarmup, CurrentRunRace->Name);
    SuperPoleResetForWarmup();
    ResetTransponderEmulationClock();
    // 1 makes LimitReached compare the elapsed time with CurrentRaceTime, which
    // BeginIndividualWarmup has set in milliseconds.
    CurrentRunRace->DurnMth = 1;
    CurrentRunRace->StMth = QChar(START_FASTEST_LAPS);
    RaceStartMethod = CurrentRunRace->StMth;
}

void StartQualifier()
{
    TPreferences& P = *RacePreferences;
    SpeakWithName(P.WavSuperPoleStartIndividualRace, CurrentRunRace->Name);
    // Has to come before SuperPoleResetForCar, which copies it into LapsDone.
    RaceRun.LapsStart = -1;
    SuperPoleResetForCar(RaceRun.SuperPoleCar);
    ResetTransponderEmulationClock();
    // The qualifier runs over laps, so CurrentRaceTime now holds a lap count.
    CurrentRunRace->DurnMth = 0;
    CurrentRunRace->StMth = QChar(START_FASTEST_LAPS);
    RaceStartMethod = CurrentRunRace->StMth;
    // Laps left over from the warm-up could otherwise reach the qualifier's lap limit at its first
    // check.
    RaceRun.LeadingLaps = 0;
}

void StartNextCarWarmup()
{
    TPreferences& P = *RacePreferences;
    SpeakWithName(P.WavSuperPoleStartIndividualWarmup, CurrentRunRace->Name);
    // Replaces the qualifier's -1 before the reset below hands it to the cars.
    RaceRun.LapsStart = GetFirstLap(CurrentRunRace);
    SuperPoleResetForCar(RaceRun.SuperPoleCar);
    ResetTransponderEmulationClock();
    CurrentRunRace->DurnMth = 1;
    CurrentRunRace->StMth = QChar(START_HEADS_UP);
    RaceStartMethod = CurrentRunRace->StMth;
}

// Stage 1 over (or forced): the last car's warm-up next.
void BeginIndividualWarmup(bool Forced)
{
    TPreferences& P = *RacePreferences;
    if (!Forced)
        SpeakWithName(P.WavSuperPoleEndGroupWarmup, CurrentRunRace->Name);
    RaceRun.SuperPoleStage = SUPER_POLE_INDIVIDUAL_WARMUP;
    // The setting is in minutes: 2 gives 120000 ms.
    CurrentRaceTime = int32_t(P.SuperPoleIndividualWarmup) * 60000;
    RaceRun.SuperPoleCar = SuperPoleLastCar();
    ShowSessionLabel(QStringLiteral(" Warmup "));
    PromptThen(StartIndividualWarmup);
}

void BeginQualifier()
{
    TPreferences& P = *RacePreferences;
    RaceRun.SuperPoleStage = SUPER_POLE_QUALIFIER;
    ShowSessionLabel(QStringLiteral(" Qual "));
    // Taken over without conversion, since StartQualifier makes this a number of laps.
    CurrentRaceTime = int32_t(P.SuperPoleDuration);
    PromptThen(StartQualifier);
}

void BeginNextCarWarmup()
{
    TPreferences& P = *RacePreferences;
    RaceRun.SuperPoleStage = SUPER_POLE_INDIVIDUAL_WARMUP;
    ShowSessionLabel(QStringLiteral(" Warmup "));
    CurrentRaceTime = int32_t(P.SuperPoleIndividualWarmup) * 60000;
    PromptThen(StartNextCarWarmup);
}

// Unforced, the stage is the session that has just ended and the next one follows from it. Forced,
// Stage is the session to start, for car Force. So an ended qualifier of car 3 leads to the
// warm-up of car 2, while Force 3 with the qualifier stage starts car 3's own qualifier.
void ChangeSuperPoleStage(uint16_t Force, int Stage)
{
    RaceRun.SuperPoleChanging = true;
    LogText(CheckOverName, QStringLiteral("Super Pole changing..."));
    StopTransponders();
    if (RaceView() != nullptr)
        RaceView()->StartRaceTimer(RaceScreenInterval, false);
    if (Force != 0) {
        RaceRun.SuperPoleCar = Force;
        RaceRun.SuperPoleStage = Stage;
    }
    const bool Forced = Force != 0;
    const int From = RaceRun.SuperPoleStage;
    if (!Forced && From == SUPER_POLE_GROUP_WARMUP) {
        BeginIndividualWarmup(false);
    } else if ((!Forced && From == SUPER_POLE_INDIVIDUAL_WARMUP) || (Forced && From == SUPER_POLE_QUALIFIER)) {
        BeginQualifier();
    } else if ((!Forced && From == SUPER_POLE_QUALIFIER) || (Forced && From == SUPER_POLE_INDIVIDUAL_WARMUP)) {
        // A forced change already names its car; only the normal course steps down to the next.
        if (!Forced)
            --RaceRun.SuperPoleCar;
        // After car 1's qualifier the number falls to 0: no car is left and the race closes. The
        // timer stopped above is started again first.
        if (RaceRun.SuperPoleCar <= 0) {
            LogText(CheckOverName, QStringLiteral("Force Super Pole done."));
            RestartRaceTimer();
            RaceRun.SuperPoleChanging = false;
            CheckCloseRace(CloseRaceOver);
            return;
        }
        BeginNextCarWarmup();
    } else {
        RaceRun.SuperPoleChanging = false;
        CheckCloseRace(CloseRaceOver);
    }
}

}  // namespace

// CurrentRaceTime has two units: milliseconds when DurnMth is 1, otherwise laps of the leader.
// 300000 is thus five minutes in the one case, and 20 is twenty laps in the other.
bool LimitReached(const TResizeRunRace& Race)
{
    return Race.DurnMth == 1 ? Race.RaceElap >= CurrentRaceTime : RaceRun.LeadingLaps >= CurrentRaceTime;
}

int SuperPoleCarsOfRow(int Row, int MaximumCars)
{
    const int Sized = RaceData->InEachGroupAfterSorting.GetValue(Row, GroupCarsColumn);
    if (Sized != 0)
        return Sized;
    // No group size (a row from before the setting, or never sized): every entered car runs.
    int Cars = std::min(RaceEntries->Name.GetLength(Row), MaximumCars);
    // Only blanks at the end are cut off. With names in places 1, 2 and 4 the result is 4, so the
    // gap at 3 still counts as a car; with no names it is 0.
    while (Cars > 0 && RaceEntries->Name.GetValue(Row, Cars).trimmed().isEmpty())
        --Cars;
    return Cars;
}

int SuperPoleLastCar()
{
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    // Before a race has its own preferences the live ones serve. With neither, the maximum is 0,
    // and only a stored group size can give any cars.
    const TPreferences* P = RacePreferences != nullptr ? RacePreferences : LivePreferences;
    return SuperPoleCarsOfRow(Row, P != nullptr ? int(P->MaximumCarsInRace) : 0);
}

void RunRaceCheckOver(uint16_t Force, int Stage)
{
    LogText(CheckOverName, CheckOverName + QStringLiteral(", ") + QString::number(Force) + QStringLiteral(", ")
                               + QString::number(Stage));
    if (RaceRun.RaceOverState == RACE_SCREEN_CLOSING) {
        LogText(CheckOverName, QStringLiteral("cars finished is 2"));
        return;
    }
    if (RacePreferences == nullptr || CurrentRunRace == nullptr)
        return;
    if (RaceSessionKind == QChar(SESSION_OPEN_PRACTICE)) {
        LogText(CheckOverName, QStringLiteral("practice"));
        return;
    }
    // This turns away forced changes too, so a second one cannot start while a prompt is up.
    if (RaceRun.SuperPoleChanging) {
        LogText(CheckOverName, QStringLiteral("changing super pole"));
        return;
    }
    TResizeRunRace& Race = *CurrentRunRace;
    if (RaceSessionKind == QChar(SESSION_CONTROLLED_PRACTICE)) {
        CheckPracticeOver(Race);
        return;
    }
    const TPreferences& P = *RacePreferences;
    // A race taken up again waits for the passings its decoder sends again: until they are in,
    // nothing but the operator ends it, and no car is finished without its own crossing.
    const bool Awaiting = AwaitingResentPassings();
    // The limit is noted even while passings are awaited; only the marks and the close are put
    // off.
    if (!RaceRun.RaceFinishing && LimitReached(Race))
        ReachLimit(Race, Awaiting);
    if (Awaiting) {
        if (TakeFirstHoldOfTheFinish())
            LogText(CheckOverName, QStringLiteral("waiting for the passings sent again"));
        // A forced call goes on to the close or stage change below, though no car has been
        // checked.
        if (Force == 0)
            return;
    } else {
        // Makes up the marks that ReachLimit held back. They must be in place before
        // CheckAllFinished, which would otherwise count the cars without laps as running.
        if (TakeZeroLapMarks() && RaceRun.RaceFinishing && !Race.SuperPole)
            MarkZeroLapCars();
        if (TakeFinishOnceResentPassingsIn()) {
            FinishRaceNow();
            return;
        }
        if (RaceRun.RaceFinishing) {
            if (P.ForceFinishInterval != 0)
                ForceFinishIdleCars(P);
            CheckAllFinished(Race);
            if (P.MaximumLastLap != 0)
                CheckLastLapLimit(P, Race);
        }
    }
    // Any Force other than 0 passes here with cars still running; outside a Super Pole it closes
    // the race whatever its number.
    if (RaceRun.RaceOverState != RACE_ALL_FINISHED && Force == 0)
        return;
    if (!Race.SuperPole)
        CheckCloseRace(CloseRaceOver);
    else
        ChangeSuperPoleStage(Force, Stage);
}

// Stage and car are read here for the text, so both must already be those of the coming session.
void SuperPoleSessionPrompt(std::function<void()> Then)
{
    const QString Session = RaceRun.SuperPoleStage == SUPER_POLE_INDIVIDUAL_WARMUP
                                ? QStringLiteral("Next session is Individual Warmup for: ")
                                : QStringLiteral("Next session is Individual Qualifier for: ");
    BeginSuperPolePrompt(QStringLiteral("Super Pole is running for:\r\n") + CurrentRunRace->Name + QStringLiteral("\r\n")
                             + Session + CarName(RaceRun.SuperPoleCar),
                         int(RacePreferences->SuperPoleGap), std::move(Then));
}

void SuperPoleResetForWarmup()
{
    ResetRaceClock();
    TResizeRunRaceDriver& D = RunningCars();
    D.RaceTimes.Clear();
    D.FinalTime.Clear();
    D.Finished.Clear();
    D.FudgedElap.Clear();
    const int FinishRulesCars = RacePreferences->MaximumCarsInRace;
    for (int c = 1; c <= FinishRulesCars; ++c)
        D.StartTcar.SetValue(c, START_NOT_SET);
    // Covers whichever is larger, the setting or the table: with 10 cars allowed and 12 in the
    // table, all 12 are reset.
    for (int c = 1; c <= std::max(FinishRulesCars, D.Name.GetLength()); ++c) {
        D.LapsDone.SetValue(c, RaceRun.LapsStart);
        D.BestLap.SetValue(c, FinishRulesNoBestLap);
    }
    // Lets the new session reach its own limit. Left set, ReachLimit would be passed over and the
    // finish checks would run from the first tick.
    RaceRun.RaceFinishing = false;
    ResetGrids();
    CutHistory(ResetCellText);
}

void SuperPoleResetForCar(int Car)
{
    ResetRaceClock();
    TResizeRunRaceDriver& D = RunningCars();
    for (int c = 1; c <= Car; ++c) {
        // With Car 3, a qualifier clears the lap times and best laps of cars 1 to 3, a warm-up
        // those of cars 1 and 2 only.
        if (RaceRun.SuperPoleStage == SUPER_POLE_QUALIFIER || c < Car) {
            D.RaceTimes.Clear(c);
            D.BestLap.SetValue(c, FinishRulesNoBestLap);
        }
    }
    // The cars after Car have run their qualifiers: their laps stay whole, so that the close
    // stores each one's qualifier and it is placed.
    for (int c = 1; c <= Car; ++c)
        D.LapsDone.SetValue(c, RaceRun.LapsStart);
    D.FinalTime.SetValue(Car, 0);
    // A mark left from the previous session would make CheckAllFinished end this one as soon as
    // its limit is reached, without waiting for the car.
    D.Finished.SetValue(Car, QChar(Running));
    D.FudgedElap.SetValue(Car, 0);
    D.StartTcar.SetValue(Car, START_NOT_SET);
    ResetGrids();
    RaceRun.RaceFinishing = false;
    CutHistory(QString());
}
