/*
 * Carries out the operator's commands on the race on the screen: manual laps, black flags, pause
 * and continue, spoken positions and gaps, new rental karts, and missed transponders handed to a
 * driver. Cars are numbered from 1; entry 0 of the race's Drivers holds the car itself and the
 * higher entries its team drivers, so a per-car command first finds the active driver and then
 * changes that entry. Pausing and continuing work as a pair through RacePausedAt, and continuing
 * moves the race's start times by the length of the pause. Changes go straight into CurrentRunRace
 * and RaceArrays, after which the car's row is refreshed.
 */
#include "race/RaceCommands.h"

#include "decoder/DecoderState.h"
#include "decoder/TransponderMatching.h"
#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "platform/SpeechMarkup.h"
#include "progression/CrashState.h"
#include "progression/DriverRaceRows.h"
#include "progression/LapTimesAndCalls.h"
#include "race/PracticeGrids.h"
#include "race/RaceGridRefresh.h"
#include "race/RaceStartCalls.h"
#include "race/RaceState.h"
#include "race/RaceWaits.h"
#include "race/RaceView.h"

#include <algorithm>
#include <cmath>

// What Get() gives is tested before it is called, so a click does nothing while no opener or
// colour command is installed.
TSeam<TRacePreferencesPageOpener> RacePreferencesPageOpener;
TSeam<std::function<void()>> RaceTransponderColourCommand;
TSeam<std::function<void()>> RacePreferencesWindowCloser;

namespace {

const QString CommandsName = QStringLiteral("RaceCommands");
const QString AllocateName = QStringLiteral("AllocateMissingLabelClick");
// The Finished mark that lets AddNewKart give a kart's place to the next one.
constexpr char16_t KartFinished = u'O';
// A MyLaps kart number: seven digits, "-", one digit.
constexpr int KartNumberLength = 9;
// Index of the dash counted from 0: in "1234567-8" it follows the seven digits.
constexpr int KartNumberDash = 7;
// Ends each position in the positions call with a pause of 1200 ms, so that the names do not run
// together.
const QString PositionEnd = QStringLiteral(",<silence msec=\"1200\"/> ");

// Entry, Cars and IsEnduro use these pointers without a test of their own, so a command has to
// pass this check, directly or through ValidCar, before it calls them.
bool RaceOnScreen() { return CurrentRunRace != nullptr && RaceArrays != nullptr && RacePreferences != nullptr; }

// The team driver now driving Car, 0 for the car itself.
int RaceCommandsActiveDriver(int Car)
{
    // A stored driver outside the Drivers list falls back to 0, so the result can be given to
    // Entry, which does not check its index.
    const int Driver = RaceArrays->ActiveEnduroDriver.GetValue(Car);
    return Driver > 0 && Driver < int(CurrentRunRace->Drivers.size()) ? Driver : 0;
}

TResizeRunRaceDriver& Entry(int Driver) { return *CurrentRunRace->Drivers[Driver]; }

bool IsEnduro() { return CurrentRunRace->Method == QChar(RACE_METHOD_ENDURO); }

int Cars() { return RacePreferences->MaximumCarsInRace; }

bool ValidCar(int Car) { return RaceOnScreen() && Car >= 1 && Car <= Cars(); }

// The manual lap count of Car's active driver moved by Step, the car's with it for a team driver.
void MoveManualLaps(int Car, int Driver, int Step)
{
    Entry(Driver).ManualLaps.SetValue(Car, Entry(Driver).ManualLaps.GetValue(Car) + Step);
    // Driver 0 is already the car's own entry; a second step there would count the lap twice.
    if (Driver != 0)
        Entry(0).ManualLaps.SetValue(Car, Entry(0).ManualLaps.GetValue(Car) + Step);
    RunRaceRefreshScreen(Car);
}

QString RaceCommandsSpokenName(const TResizeRunRaceDriver& D, int Car)
{
    // A phonetic spelling of nothing but spaces counts as none. The result is escaped because the
    // callers put it into speech markup.
    const QString Phonetic = D.Phonetic.GetValue(Car);
    return EscapeSpeechText(Phonetic.trimmed().isEmpty() ? D.Name.GetValue(Car) : Phonetic);
}

bool IsDigits(const QString& Text)
{
    // Only the ASCII digits pass. An empty text passes too, so a caller that needs at least one
    // digit has to test for that itself.
    return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C >= u'0' && C <= u'9'; });
}

// LapsStart is the count a car begins from, so only a count above it means a recorded lap.
bool HasLaps(const TResizeRunRaceDriver& D, int Car) { return D.LapsDone.GetValue(Car) > RaceRun.LapsStart; }

// Brackets mark a driver who already has laps, a warning in the list before
// AllocateMissedTransponder asks about it.
QString ListName(const QString& Name, bool Laps) { return Laps ? QLatin1Char('(') + Name + QLatin1Char(')') : Name; }

} // namespace

// ---- Per-car commands ----

void AddManualLap(int Car)
{
    if (!ValidCar(Car))
        return;
    const int Driver = RaceCommandsActiveDriver(Car);
    // Only an entry marked CAR_RACED takes manual laps; a black-flagged car gets none until its
    // flag is lifted.
    if (Entry(Driver).CarWithDriver.GetValue(Car) != QChar(CAR_RACED))
        return;
    MoveManualLaps(Car, Driver, 1);
}

void RemoveManualLap(int Car)
{
    if (!ValidCar(Car))
        return;
    const int Driver = RaceCommandsActiveDriver(Car);
    const TResizeRunRaceDriver& D = Entry(Driver);
    // At least one lap above LapsStart has to remain. With LapsStart 0, a total of 2 may drop to
    // 1, but a total of 1 is refused. The manual count itself may go below zero: 5 laps done and 0
    // manual become 5 and -1, a total of 4.
    if (D.CarWithDriver.GetValue(Car) != QChar(CAR_RACED)
        || D.LapsDone.GetValue(Car) + D.ManualLaps.GetValue(Car) <= RaceRun.LapsStart + 1)
        return;
    MoveManualLaps(Car, Driver, -1);
}

bool IsBlackFlagged(int Car)
{
    return ValidCar(Car) && Entry(RaceCommandsActiveDriver(Car)).CarWithDriver.GetValue(Car) == QChar(CAR_BLACK_FLAGGED);
}

// Returns true only when the flag has just been set; false means it was lifted or that nothing
// changed.
bool ToggleBlackFlag(int Car)
{
    if (!ValidCar(Car))
        return false;
    TResizeRunRaceDriver& D = Entry(RaceCommandsActiveDriver(Car));
    const QChar Mark = D.CarWithDriver.GetValue(Car);
    // Any other mark is left alone, since the toggle could not restore it afterwards.
    if (Mark != QChar(CAR_RACED) && Mark != QChar(CAR_BLACK_FLAGGED))
        return false;
    D.CarWithDriver.SetValue(Car, QChar(Mark == QChar(CAR_RACED) ? CAR_BLACK_FLAGGED : CAR_RACED));
    RunRaceRefreshScreen(Car);
    return Mark == QChar(CAR_RACED);
}

void CallBummer(int Car)
{
    if (!ValidCar(Car))
        return;
    const TResizeRunRaceDriver& D = Entry(RaceCommandsActiveDriver(Car));
    const QChar Mark = D.CarWithDriver.GetValue(Car);
    if (Mark != QChar(CAR_RACED) && Mark != QChar(CAR_BLACK_FLAGGED))
        return;
    SpeakMarkup(RacePreferences->WavBummer.SpeechText + QLatin1Char(' ') + RaceCommandsSpokenName(D, Car));
}

// ---- Pause and continue ----

void PauseRace()
{
    // A second pause would overwrite RacePausedAt and lose the time already spent paused.
    if (!RaceOnScreen() || IsRacePaused())
        return;
    LogText(CommandsName, QStringLiteral("Pause"));
    if (RaceView() != nullptr) {
        RaceView()->StartRaceTimer(RaceScreenInterval, false);
        RaceView()->ShowPaused(true);
    }
    RacePausedAt.store(TimeStampNow());
    // Positions and laps are taken from the cars' own entry, not from the team drivers.
    TResizeRunRaceDriver& D = Entry(0);
    int Leader = 0;
    for (int Car = 1; Car <= Cars() && Leader == 0; ++Car)
        if (D.RacePosition.GetValue(Car) == 1)
            Leader = Car;
    // With no car in position 1 no lap is taken back.
    if (Leader != 0) {
        const int LeadingLaps = D.LapsDone.GetValue(Leader);
        for (int Car = 1; Car <= Cars(); ++Car) {
            // Only cars on the leader's lap lose one. With the leader on 12 laps, each car on 12
            // goes back to 11 and its final time becomes the one stored for lap 11, while a car
            // already on 11 keeps its count.
            if (D.LapsDone.GetValue(Car) != LeadingLaps)
                continue;
            const int Laps = LeadingLaps - 1;
            D.LapsDone.SetValue(Car, Laps);
            D.FinalTime.SetValue(Car, D.RaceTimes.GetValue(Car, Laps));
            RunRaceRefreshScreen(Car);
        }
    }
    if (RaceView() != nullptr)
        RaceView()->RaceCells().Redraw();
}

namespace {

// The paused race goes on once its countdown has sounded.
void ContinueRaceAfterCountdown()
{
    // The close may have come while the calls sounded.
    if (!RaceOnScreen() || !IsRacePaused())
        return;
    // Both calls come before the pause is measured, so the time up to the start call belongs to
    // the pause and not to the race.
    PlayReadyOrStartCall(RaceStartMethod, QLatin1Char('R'));
    PlayReadyOrStartCall(RaceStartMethod, QLatin1Char('S'));
    const int64_t Pause = TimeStampDiff(RacePausedAt.load(), TimeStampNow());
    RaceStartTime = AddToTimeStamp(RaceStartTime, Pause);
    // The decoder start times count in units a thousand times finer than the pause: a pause of
    // 20000 moves them by 20000000. All three start times have to move together, or passings and
    // the race clock would drift apart.
    MainDecoderStartTime += Pause * 1000;
    SectorDecoderStartTime += Pause * 1000;
    // The empty stamp ends the pause; it must come after the difference above, which still needs
    // the old value.
    RacePausedAt.store(TTimeStamp());
    // The race's start and its zero on the decoder moved: a restart takes up the moved ones.
    if (RaceRunningState == RUNNING_RACE)
        WriteCrashState();
    if (RaceView() != nullptr) {
        RaceView()->StartRaceTimer(RaceScreenInterval, true);
        RaceView()->ShowPaused(false);
        RaceView()->RaceCells().Redraw();
    }
}

} // namespace

void ContinueRace()
{
    // A wait already under way blocks this, so a second click during the countdown does not begin
    // another one.
    if (!RaceOnScreen() || !IsRacePaused() || RaceWaiting())
        return;
    LogText(CommandsName, QStringLiteral("Continue"));
    // The countdown is a wait of the race's tick: a call, a second, the next call.
    BeginContinueCountdown(
        ContinuingPausedRaceText, ContinueCountdownLastItem - ContinueCountdownFirstItem + 1, ContinueCountdownStepMs,
        [](int Step) {
            // The steps run later, from the tick, and the race may have been closed since the
            // countdown began.
            if (RacePreferences == nullptr)
                return;
            const TPreferences& P = *RacePreferences;
            // Without the race tables, or with no row for this race, Row stays 0 and the first
            // countdown set is used.
            const int Row = OverallRaces != nullptr && RaceData != nullptr ? OverallRaces->RacePointer.GetValue(OverallRaceNumber) : 0;
            const bool SecondSet = Row > 0 && RaceData->CountdownSoundSet.GetValue(Row) == 2;
            SoundListItem(SecondSet ? P.WavCountdown2 : P.WavCountdown1, ContinueCountdownFirstItem + Step);
        },
        ContinueRaceAfterCountdown);
    // PauseRace stopped this timer; the countdown needs its tick to move from one call to the
    // next.
    if (RaceView() != nullptr)
        RaceView()->StartRaceTimer(RaceScreenInterval, true);
}

void PauseButtonClick()
{
    if (IsRacePaused())
        ContinueRace();
    else
        PauseRace();
}

// ---- Spoken calls ----

QString PositionsCallText(const TPreferences& P, const TResizeRunRace& Race)
{
    // An empty text tells CallRacePositions to say nothing.
    if (Race.SuperPole)
        return QString();
    if (IsStaggeredHeat(Race) && P.NeverCallPosnsUnderStagd)
        return QString();
    const TResizeRunRaceDriver& D = *Race.Drivers[0];
    QString Text = P.WavPositionsInRace.SpeechText + QStringLiteral(", ");
    for (int Position = 1; Position <= P.AutoCallRacePositionsNo; ++Position) {
        int Car = 0;
        // A car without a completed lap is passed over even if it holds the position; that
        // position is then left out of the call and the next one is tried.
        for (int c = 1; c <= P.MaximumCarsInRace && Car == 0; ++c)
            if (D.RacePosition.GetValue(c) == Position && D.LapsDone.GetValue(c) > 0)
                Car = c;
        if (Car == 0)
            continue;
        Text += P.WavCarPositions.SpeechText.GetValue(Position) + QStringLiteral(",, ") + RaceCommandsSpokenName(D, Car);
        int64_t Laps = 0;
        int64_t Time = 0;
        QChar Style;
        QString After;
        // 'E' gives the estimated laps and the time still to go: an estimate of 300000 at race
        // time 240000 leaves 60000. 'L' gives the laps done and the time stored for the last of
        // them, and 'P' the estimate as it stands. With any other letter Laps stays 0, so only
        // position and name are spoken.
        switch (P.AutoCallRacePosnUsing.unicode()) {
        case u'E':
            Laps = D.EstimateLaps.GetValue(Car);
            Time = D.EstimateTime.GetValue(Car) - CurrentRaceTime;
            Style = QLatin1Char('W');
            After = QLatin1Char(' ') + P.WavSeconds.SpeechText;
            break;
        case u'L':
            Laps = D.LapsDone.GetValue(Car);
            Time = D.RaceTimes.GetValue(Car, int(Laps));
            Style = QLatin1Char('U');
            break;
        case u'P':
            Laps = D.EstimateLaps.GetValue(Car);
            Time = D.EstimateTime.GetValue(Car);
            Style = QLatin1Char('W');
            break;
        default:
            break;
        }
        // No laps means there is no result or estimate to speak, so the time is left out as well.
        if (Laps > 0)
            Text += QStringLiteral(", ") + QString::number(Laps) + QLatin1Char(' ') + P.WavLaps.SpeechText
                    + QStringLiteral(", ") + FormatDuration(Time, Style) + After;
        Text += PositionEnd;
    }
    return Text;
}

QString GapsCallText(const TPreferences& P, const QStringList& GapTexts, const TResizeRunRace& Race)
{
    if (Race.SuperPole)
        return QString();
    const auto Place = [&P](int Position) { return P.WavCarPositions.SpeechText.GetValue(Position); };
    // Indexed by position, so entry 2 is the gap between first and second. A list too short gives
    // an empty text, and that gap is not called.
    const auto Gap = [&GapTexts](int Position) { return GapTexts.value(Position); };
    QString Text;
    if (!Gap(2).isEmpty())
        Text += P.WavCallGaps.SpeechText + QStringLiteral(", ") + Place(1) + QStringLiteral(" to ") + Place(2)
                + QStringLiteral(", ") + Gap(2) + QStringLiteral(", ");
    if (!Gap(3).isEmpty())
        Text += Place(2) + QStringLiteral(" to ") + Place(3) + QStringLiteral(", ") + Gap(3);
    return Text;
}

void CallRacePositions()
{
    if (!RaceOnScreen())
        return;
    const QString Text = PositionsCallText(*RacePreferences, *CurrentRunRace);
    if (!Text.isEmpty())
        SpeakMarkup(Text);
}

void CallRaceGaps()
{
    if (!RaceOnScreen())
        return;
    // The empty first entry makes each list index equal its position, as GapsCallText expects.
    QStringList Gaps{QString()};
    for (int Position = 1; Position <= 3; ++Position)
        Gaps.append(SpokenGapText(Position));
    const QString Text = GapsCallText(*RacePreferences, Gaps, *CurrentRunRace);
    if (!Text.isEmpty())
        SpeakMarkup(Text);
}

void MakePositionsCallDue()
{
    // Sets the next call to the race time already reached, so it no longer lies in the future.
    if (CurrentRunRace != nullptr)
        RaceRun.NextPositionsCallAt = int32_t(CurrentRunRace->RaceElap);
}

// ---- Rental karts ----

QString NewKartInputError(const TNewKartInput& Input)
{
    // The empty test is needed because IsDigits accepts an empty text.
    if (Input.Minutes.isEmpty() || !IsDigits(Input.Minutes))
        return PurchasedTimeFormatError;
    const QString& Kart = Input.KartNumber;
    // The length is checked first, so reading the character at the dash's index stays within the
    // text.
    if (Kart.size() != KartNumberLength || Kart.at(KartNumberDash) != u'-')
        return KartNumberFormatError;
    // Joins the parts around the dash and checks them together: "1234567-8" is tested as
    // "12345678".
    if (!IsDigits(Kart.left(KartNumberDash) + Kart.mid(KartNumberDash + 1)))
        return KartNumberDigitsError;
    return QString();
}

int AddNewKart(const TNewKartInput& Input)
{
    if (!RaceOnScreen())
        return 0;
    const QString Error = NewKartInputError(Input);
    if (!Error.isEmpty()) {
        RaceOperator().ShowError(Error);
        return 0;
    }
    TResizeRunRaceDriver& D = Entry(0);
    int Car = 1;
    // Looks for the lowest place that is not racing or whose kart has finished, so finished places
    // are used again before the table grows.
    while (D.CarWithDriver.GetValue(Car) == QChar(CAR_RACED) && D.Finished.GetValue(Car) != QChar(KartFinished))
        ++Car;
    // Past the table the kart would have no place on the screen or in the results.
    if (Car > Cars()) {
        RaceOperator().ShowError(AllKartPlacesInUseError);
        return 0;
    }
    const QString Name = Input.Name.trimmed().isEmpty() ? VisitorName : Input.Name;
    LogText(CommandsName, QStringLiteral("New kart ") + Input.KartNumber + QStringLiteral(" in place ") + QString::number(Car));
    D.CarWithDriver.SetValue(Car, QChar(CAR_RACED));
    D.Name.SetValue(Car, Name);
    D.AMBrc.SetValue(Car, CombinedNumberToTranNo(Input.KartNumber));
    D.AMBrcCarId.SetValue(Car, CombinedNumberToCarId(Input.KartNumber));
    D.PracticeDurationGoKart.SetValue(Car, Input.Minutes.toInt());
    // The place may have belonged to a finished kart, so its time correction and start time must
    // not carry over to the new one.
    D.FudgedElap.SetValue(Car, 0);
    D.StartTcar.SetValue(Car, START_NOT_SET);
    ShowNewPracticeCar(Car, GoKartRentalClass);
    return Car;
}

void NewKartToolButtonClick()
{
    const TNewKartDialogRoutine Ask = NewKartDialog.Get();
    TNewKartInput Input;
    if (Ask && Ask(Input))
        AddNewKart(Input);
}

// ---- Missed transponders ----

bool AllocationAllowed()
{
    // Asked again after the driver question, since the running state can change while a dialog is
    // open.
    if (RaceRunningState == RUNNING_RACE || RaceRunningState == RUNNING_OPEN_PRACTICE)
        return RaceOnScreen();
    LogText(AllocateName, QStringLiteral("exiting: ") + QString::number(RaceRunningState));
    return false;
}

QStringList AllocationDriverList()
{
    QStringList Drivers;
    if (!RaceOnScreen())
        return Drivers;
    const TResizeRunRaceDriver& D = Entry(0);
    const bool Enduro = IsEnduro();
    for (int Car = 1; Car <= Cars(); ++Car) {
        if (!Enduro) {
            const QString Name = D.Name.GetValue(Car);
            Drivers.append(Name.isEmpty() ? QStringLiteral("Driver: ") + QString::number(Car) : ListName(Name, HasLaps(D, Car)));
            continue;
        }
        // Each car takes exactly EnduroTeamSize lines, whether its drivers are known or not. With
        // a team size of 4, driver 2 of car 3 stands at index 2 * 4 + 1 = 9.
        for (int Team = 1; Team <= EnduroTeamSize; ++Team) {
            const bool Known = Team < int(CurrentRunRace->Drivers.size());
            const QString Name = Known ? Entry(Team).Name.GetValue(Car) : QString();
            Drivers.append(Name.isEmpty() ? QStringLiteral("Team: ") + D.Name.GetValue(Car) + QStringLiteral(" Driver: ")
                                                + QString::number(Team)
                                          : ListName(Name, HasLaps(Entry(Team), Car)));
        }
    }
    return Drivers;
}

bool AllocateMissedTransponder(int Transponder, int Driver)
{
    if (!AllocationAllowed())
        return false;
    TRaceWorkingArrays& A = *RaceArrays;
    // The dialog may come back without a choice; AllocateMissingLabelClick starts Driver at -1,
    // which ends here.
    if (Transponder < 0 || Transponder >= A.MissedTransponders.size() || Driver < 0) {
        RaceOperator().ShowMessage(AllocateNothingChosenText);
        return false;
    }
    const bool Enduro = IsEnduro();
    // Keeps the division below from dividing by zero when the team size is 0.
    const int Team = std::max<int>(1, EnduroTeamSize);
    // Undoes the order of AllocationDriverList: with a team size of 4, index 9 gives car 9 / 4 + 1
    // = 3 and driver 9 % 4 + 1 = 2. Outside enduro the index is the car less one, and the car's
    // own entry 0 is used.
    const int Car = Enduro ? Driver / Team + 1 : Driver + 1;
    const int Entered = Enduro ? Driver % Team + 1 : 0;
    // The list also offers team places that have no entry in Drivers; choosing one is refused
    // here, before Entry would index past the end.
    if (Car > Cars() || Entered >= int(CurrentRunRace->Drivers.size())) {
        RaceOperator().ShowMessage(AllocateNothingChosenText);
        return false;
    }
    TResizeRunRaceDriver& D = Entry(Entered);
    // Asked first because the passings below are written over the driver's laps, not added to
    // them.
    if (HasLaps(D, Car)
        && !RaceOperator().AskYesNo(DriverHasLapsCaption, QStringLiteral("Driver: ") + D.Name.GetValue(Car)
                                                               + QStringLiteral(" has recorded laps - proceed?")))
        return false;
    // The race may have ended while the question stood.
    if (!AllocationAllowed())
        return false;
    const QString Text = A.MissedTransponders.at(Transponder);
    LogText(AllocateName, QStringLiteral("Allocating ") + Text + QStringLiteral(" to ") + D.Name.GetValue(Car));
    D.AMBrc.SetValue(Car, CombinedNumberToTranNo(Text));
    D.AMBrcCarId.SetValue(Car, CombinedNumberToCarId(Text));
    A.AllocatedTransponders.append(Text);

    // The list of missed transponders counts from 0, while the tables of their counts and times
    // count from 1.
    const int Row = Transponder + 1;
    const int Passings = A.MissedTransponderCounts.GetValue(Row);
    const int LapsStart = RaceRun.LapsStart;
    const bool OwnClock = IsStaggeredStart(RaceStartMethod);
    // The first passing becomes the lap after LapsStart. With LapsStart 0, three passings fill
    // laps 1 to 3 and LapsDone becomes 3.
    for (int n = 1; n <= Passings; ++n)
        D.RaceTimes.SetValue(Car, LapsStart + n, A.MissedTransponderTimes.GetValue(Row, n));
    if (Passings > 0 && OwnClock) {
        // Kept before the loop, which turns lap 0 itself into zero. In a staggered start the times
        // run from the car's own start: 5000 at lap 0 and 23000 at lap 1 become 0 and 18000.
        const int32_t First = D.RaceTimes.GetValue(Car, 0);
        const int Last = D.RaceTimes.GetLength(Car);
        for (int Lap = 0; Lap <= Last; ++Lap)
            D.RaceTimes.SetValue(Car, Lap, D.RaceTimes.GetValue(Car, Lap) - First);
    }
    // A team driver without a name gets one and is marked as raced, since the manual lap and black
    // flag commands refuse an entry without that mark.
    if (Entered != 0 && D.Name.GetValue(Car).isEmpty()) {
        D.Name.SetValue(Car, QStringLiteral("Team: Driver ") + QString::number(Car));
        D.CarWithDriver.SetValue(Car, QChar(CAR_RACED));
    }
    D.LapsDone.SetValue(Car, Passings + LapsStart);
    if (Enduro) {
        // Summed afresh because this driver's count was replaced: with team mates on 10 and 3
        // laps, setting the second to 7 makes the car's total 17.
        int Sum = 0;
        for (int t = 1; t < int(CurrentRunRace->Drivers.size()) && t <= EnduroTeamSize; ++t)
            Sum += Entry(t).LapsDone.GetValue(Car);
        Entry(0).LapsDone.SetValue(Car, Sum);
    }
    // Uses the start time held before this allocation, so it has to come before StartTcar is
    // replaced below.
    if (RacePreferences->StaggeredMaxRelStartEffect != u'D' && D.ForceStarted.GetValue(Car)
        && D.StartTcar.GetValue(Car) < D.RaceTimes.GetValue(Car, LapsStart + 1))
        D.ForceStarted.SetValue(Car, false);
    // Read after LapsDone and the shift to the car's own clock, so that the final time matches the
    // last lap as now stored.
    D.FinalTime.SetValue(Car, D.RaceTimes.GetValue(Car, D.LapsDone.GetValue(Car)));
    // Taken from the missed passings, because the lap times in the race table have already been
    // shifted.
    if (OwnClock && Passings > 0)
        D.StartTcar.SetValue(Car, A.MissedTransponderTimes.GetValue(Row, 1));
    if (RaceView() != nullptr) {
        // A car without a position yet is drawn in the row of its own number.
        const int Position = Entry(0).RacePosition.GetValue(Car);
        DisplayDriverRaceRows(CurrentRunRace, uint16_t(Car), uint16_t(Position > 0 ? Position : Car), false, false,
                              *RacePreferences, RaceView()->RaceCells());
    }
    RunRaceRefreshScreen(Car);
    return true;
}

void AllocateMissingLabelClick(int SelectedRow)
{
    if (!AllocationAllowed())
        return;
    const QStringList Drivers = AllocationDriverList();
    int Transponder = SelectedRow;
    // Stays -1 unless the dialog sets it, which AllocateMissedTransponder answers as nothing
    // chosen.
    int Driver = -1;
    const TAllocateDialogRoutine Ask = AllocateDialog.Get();
    if (!Ask || !Ask(RaceArrays->MissedTransponders, SelectedRow, Drivers, Transponder, Driver))
        return;
    AllocateMissedTransponder(Transponder, Driver);
}

// ---- Race preferences and colours ----

const QList<TRacePreferencesEntry>& RacePreferencesEntries()
{
    // The entries are addressed by index, and MultipleMonitorsEntry must keep pointing at the
    // monitor settings; moving or inserting a line means changing that constant too.
    static const QList<TRacePreferencesEntry> Entries = {
        {QStringLiteral("Fonts, etc.."), QStringLiteral("Fonts, Styles")},
        {QStringLiteral("Multiple monitor settings"), QStringLiteral("Multiple Monitors")},
        {QStringLiteral("Race finish settings"), QStringLiteral("Running & Finish")},
        {QStringLiteral("Race display settings"), QStringLiteral("Display during race")},
        {QStringLiteral("Calling laps"), QStringLiteral("Start Race, Calling Laps")},
        {QStringLiteral("Speed, distance"), QStringLiteral("International")},
        {QStringLiteral("Auto calling"), QStringLiteral("Auto Calling In Races")},
    };
    return Entries;
}

QString RacePreferencesEntryCaption(int Index)
{
    // The caption changes under the same condition that makes OpenRacePreferencesEntry ignore the
    // entry, so the two tests have to stay alike.
    if (Index == MultipleMonitorsEntry && RacePreferences != nullptr && !RacePreferences->OptionsMultipleMonitors)
        return MultipleMonitorsOffCaption;
    // An index outside the list gives an empty caption.
    return RacePreferencesEntries().value(Index).Caption;
}

void OpenRacePreferencesEntry(int Index)
{
    // The lookup by at() below needs an index within the list, unlike the one for the caption.
    if (Index < 0 || Index >= RacePreferencesEntries().size())
        return;
    if (Index == MultipleMonitorsEntry && RacePreferences != nullptr && !RacePreferences->OptionsMultipleMonitors)
        return;
    RaceRun.RacePreferencesWindowOpened = true;
    if (const TRacePreferencesPageOpener Open = RacePreferencesPageOpener.Get())
        Open(RacePreferencesEntries().at(Index).Page);
}

void ChangeTransponderColourClick()
{
    if (const std::function<void()> Command = RaceTransponderColourCommand.Get())
        Command();
}

// ---- What the screen's events show ----

QStringList EnduroDriverLines(const QString& CellText)
{
    QStringList Lines;
    if (!RaceOnScreen())
        return Lines;
    const TResizeRunRaceDriver& D = Entry(0);
    for (int Car = 1; Car <= Cars(); ++Car) {
        // The cell shows the car's name followed by " ...", so the same text is built to find the
        // car. Spaces at the ends are ignored on both sides.
        if ((D.Name.GetValue(Car) + QStringLiteral(" ...")).trimmed() != CellText.trimmed())
            continue;
        Lines.append(D.Name.GetValue(Car));
        for (int Team = 1; Team <= EnduroTeamSize && Team < int(CurrentRunRace->Drivers.size()); ++Team) {
            const TResizeRunRaceDriver& T = Entry(Team);
            // Gives name, laps with the manual ones included, and final time: 12 laps done and 1
            // manual show as "13/" before the time.
            Lines.append(T.Name.GetValue(Car) + QLatin1Char(' ')
                         + QString::number(T.LapsDone.GetValue(Car) + T.ManualLaps.GetValue(Car)) + QLatin1Char('/')
                         + FormatDuration(T.FinalTime.GetValue(Car), QLatin1Char('S')));
        }
        // Only the first car whose name fits is listed, so of two cars with the same name the
        // lower number is shown.
        break;
    }
    return Lines;
}

// Takes 35 % of the width left beside the last panel, rounded to the nearest whole: 1000 wide with
// a last panel of 200 gives 280.
int RaceStatusPanelWidth(int Width, int LastPanel) { return int(std::lround(0.35 * (Width - LastPanel))); }
