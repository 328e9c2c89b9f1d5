#include "race/RaceStart.h"

#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/MissedTransponders.h"
#include "decoder/PassingBuffer.h"
#include "decoder/TransponderEmulation.h"
#include "decoder/TransponderMatching.h"
#include "decoder/TransponderTest.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvCommaText.h"
#include "kit/tvDateTime.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "kit/tvWindowUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "progression/ClassGroups.h"
#include "progression/CommandGuard.h"
#include "progression/CrashState.h"
#include "progression/FinishingPositions.h"
#include "progression/Marshals.h"
#include "progression/RaceTimings.h"
#include "progression/MeetingProgress.h"
#include "progression/DriverEntries.h"
#include "progression/NextRaceGrid.h"
#include "printouts/RaceAnalysisPrint.h"
#include "progression/LapTimesAndCalls.h"
#include "progression/RaceResultFile.h"
#include "printouts/RaceResultsPrint.h"
#include "progression/RaceTexts.h"
#include "progression/SetupWindows.h"
#include "results/FrequencyClash.h"
#include "race/RacePage.h"
#include "race/RacePageThread.h"
#include "race/Countdown.h"
#include "race/RaceGridRefresh.h"
#include "race/CurrentStandings.h"
#include "race/LiveOutputs.h"
#include "race/RaceResume.h"
#include "race/RaceStartCalls.h"
#include "race/RaceState.h"
#include "race/RaceSession.h"
#include "race/RaceView.h"
#include "race/RaceWaits.h"
#include "setup/ApplySetup.h"
#include "setup/OnlineEntries.h"
#include "setup/RunningOrder.h"


#include <algorithm>
#include <cmath>

namespace {

const QString RaceStartName = QStringLiteral("CheckStartRace");
// What a start checks first, in this order.
const QString StartRequirements = QStringLiteral("ENMOZ");

// CheckCloseRace's reason for a practice closed so that a race can start.
constexpr int CloseForRaceStart = 4;
// A car not yet started.
constexpr int StageSuperPoleRun = 2;

const QString PracticeCloseCaption = QStringLiteral("Practice: Close Session");
const QString PracticeCloseQuestion =
    QStringLiteral("Unable to start the next race\rA practice session is current\rClick \"Yes\" to close practice session");
const QString TestOpenText = QStringLiteral("Unable to start the next race\r\nTransponder Test screen is open");
const QString StartingRaceText = QStringLiteral("Starting race...");
const QString ResultsOpenText = QStringLiteral("Unable to start the next race\r\nResults from the previous race are not closed");
const QString AfterRaceTasksText =
    QStringLiteral("Unable to start the next race\r\nAfter race tasks from the previous race are not finished");

const QString SpreadEnforcedText = QStringLiteral(
    "The time set to force start or disqualify drivers has been set to less than the time set for this class to "
    "\"spread\" calling of drivers - change enforced.");


// The texts each column of the race grid is made wide enough for; the frequency column takes the
// open band's text, the one most cars show.
const QStringList RaceGridWidthTexts = {
    QStringLiteral("Pos'n "), QStringLiteral("MyLapsXX"), QStringLiteral("Yellow Yel"), QStringLiteral("X"),
    QStringLiteral("Xxxxxxxx Xxxxx   "), QStringLiteral(" Laps "), QStringLiteral("XXxxm xx.xxs Comb"),
    QStringLiteral("Fastest LapX"), QStringLiteral("Gap to LeaderX"), OpenRadioFrequency + QStringLiteral("  "),
    QStringLiteral("FrequencyX"), QStringLiteral("1st behindXXXX")};

// The speed unit of the lap columns; none while the lap distance is unknown.
QString SpeedUnitText(const TPreferences& P, double LapDistance)
{
    if (LapDistance <= 0.01)
        return QString();
    switch (P.SpeedDisplay.unicode()) {
    case u'K': return QStringLiteral("-kph");
    case u'M': return QStringLiteral("-mph");
    case u'S': return QStringLiteral("-mps");
    default: return QString();
    }
}

QStringList RaceGridHeadings(bool Practice, bool ByClass, bool SuperPole, double LapDistance)
{
    const TPreferences& P = *RacePreferences;
    const QString Cr = QStringLiteral("\r");
    const bool Estimates = !ByClass && !SuperPole;
    const QString Unit = SpeedUnitText(P, LapDistance);
    const QString Sector = P.SectorTiming ? QStringLiteral(" (sector)") : QString();
    QString Gaps;
    if (RaceSessionKind == QChar(SESSION_CONTROLLED_PRACTICE) && !ByClass)
        Gaps = QStringLiteral("Best %1").arg(P.PracticeSortLapsNo);
    else if (!SuperPole)
        Gaps = QStringLiteral("Gap to in front") + Cr + QStringLiteral("Gap to Leader");
    QString Id2;
    if (!Practice) {
        Id2 = P.DescriptionID2;
        if (P.PracticeShowTempVoltage && P.RaceInputMethod == QChar(INPUT_PURE_RC4_NETWORK))
            Id2 += Cr + QStringLiteral("Temp/Voltage");
    }
    return {ByClass ? QString() : QStringLiteral("Pos'n") + Cr + QStringLiteral("/Led"),
            QStringLiteral("Car No.") + (IsTransponderNumberInputMethod(P.RaceInputMethod) ? Cr + QStringLiteral("MyLaps#") : QString()),
            P.DisplayID ? QStringLiteral("ID") : QStringLiteral("Car"),
            QString(),
            QStringLiteral("Name") + (P.SelectedTrackRecordsPBs != 0 ? QStringLiteral(", Club") : QString()) + Cr
                + (Practice ? QStringLiteral("Practice Class") : QStringLiteral("Details")),
            QStringLiteral("Laps") + (Estimates ? Cr + QStringLiteral("Est.") : QString()),
            QStringLiteral("Time") + (Estimates ? Cr + QStringLiteral("Est.") : QString()),
            QStringLiteral("Last Lap") + Unit + QStringLiteral("(This Lap)") + Sector + Cr + QStringLiteral("Fastest Lap")
                + Unit + Sector,
            Gaps,
            QStringLiteral("Frequency"),
            Id2,
            Practice ? QString() : QStringLiteral("Comments")};
}

// The next race is not called during this one.
bool NextRaceCallNotWanted(const TPreferences& P, bool Enduro)
{
    if (P.CallNextRaceThisMins == 0 && P.CallNextRaceThisSecs == 0)
        return true;
    if (Enduro)
        return true;
    return P.CallNextRaceMaxGap != 0 && int(P.CallNextRaceMaxGap) * 60 < RaceRun.NextRaceGapSeconds;
}

// The first time-left announcement shorter than the race; the announcements are sorted longest
// first, so those at or above the race's length are passed over and never played.
void ArmTimeLeftCalls(const TPreferences& P)
{
    RaceRun.RaceLeftCallIndex = 0;
    const int Count = std::max(P.WavRaceLeft.FileName.GetLength(), P.WavRaceLeft.SpeechText.GetLength());
    if (Count == 0)
        return;
    int Index = 1;
    while (Index <= Count
           && P.RaceLeftMins.GetValue(Index) * 60000 + P.RaceLeftSecs.GetValue(Index) * 1000 >= CurrentRaceTime)
        ++Index;
    RaceRun.RaceLeftCallIndex = uint16_t(Index);
    RaceRun.NextRaceLeftCallAt =
        Index > Count ? 0 : P.RaceLeftMins.GetValue(Index) * 60000 + P.RaceLeftSecs.GetValue(Index) * 1000;
}

// Who starts in which order in a staggered start, from the grid places.
void SetStartOrder(int Cars, int Spread)
{
    const bool Called = RaceStartMethod == QChar(START_IFMAR_CALLED);
    if (!Called && RaceStartMethod != QChar(START_INDIVIDUAL_GRID))
        return;
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    TResizeInteger& Order = RaceArrays->StartOrderCars;
    QString Shown = QStringLiteral("Car start order:");
    for (int Position = 1; Position <= Cars; ++Position) {
        int Car = 0;
        for (int Slot = 1; Slot <= Cars && Car == 0; ++Slot)
            if (NextRaceGridPlace(Slot) == Position)
                Car = Slot;
        if (Car != 0 && D.CarWithDriver.GetValue(Car) == QChar(u'T')) {
            Order.SetValue(Position, int32_t(Car));
            if (RaceRun.StartOrderIndex == 0)
                RaceRun.StartOrderIndex = uint8_t(Position);
            Shown += RacePreferences->CarFlag.GetValue(Car) + QStringLiteral("  ");
        } else {
            Order.SetValue(Position, int32_t(0));
            Shown += QStringLiteral("   ");
        }
    }
    RaceRun.AllCarsStarted = false;
    if (Called && Spread == 0) {
        RaceView()->SetStatusPanel(0, Shown);
        RaceRun.StaggeredStartDone = true;
    } else {
        RaceRun.StaggeredStartDone = false;
        RunRaceNextCar(RaceRun.StartOrderIndex);
    }
}

bool IsControlledPractice(uint16_t OverallRace)
{
    return RaceData->ControlPractice.GetValue(OverallRaces->RacePointer.GetValue(OverallRace));
}

QString RaceStartTimeText(const TTimeStamp& Stamp)
{
    return TimeStampToDateTime(Stamp).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// The race's zero as its start fixed it, the moment it began to ready the decoder (no date: none
// fixed): the race clock starts from it however long the decoder takes to answer, so a crossing
// made meanwhile is a race time after it.
TTimeStamp StartZero;

// The race's clock and the decoders' zeros from the start's zero, or from now when none was fixed.
void StartRaceClockAtItsZero()
{
    RaceStartTime = StartZero.Date != 0 ? StartZero : TimeStampNow();
    StartZero = TTimeStamp();
    AlignDecoderTimeBase(RaceStartTime);
}

// Readies the decoder for timing and points the race's read index at its passings, then Then;
// while the decoder answers, the tick holds the race (race/RaceWaits.h). A race taken up again
// keeps the decoder's time base from the race time it stands at.
void LinkRaceDecoder(const QString& LogName, std::function<void()> Then)
{
    const bool Resumed = RaceSessionKind == QChar(SESSION_RACE_RESUMED);
    if (!Resumed)
        StartZero = TimeStampNow();
    BeginDecoderStartWait(true, Resumed ? ResumedDecoderTimeMs() : -1,
                          [LogName, Resumed, Then = std::move(Then)](TCriticalReadIndex Index) {
                              if (RaceView() == nullptr || RacePreferences == nullptr || RaceRun.RaceCloseStarted)
                                  return;
                              // A resumed rolling start's clock started where it did, after the zero
                              // the link now has.
                              if (Resumed)
                                  RaceClockStartAfterDecoderZeroMs = RaceRun.RollingStartOffset;
                              if (Index != TRANSPONDERS_NOT_STARTED) {
                                  RaceReadIndex = Index;
                              } else {
                                  LogText(LogName, QStringLiteral("decoder not started"));
                                  if (const QString Failure = StartTranspondersFailure(); !Failure.isEmpty())
                                      RaceOperator().ShowNotice(Failure);
                              }
                              Then();
                          });
    if (RaceWaitKind() == TRaceWaitKind::DecoderStart && RaceView() != nullptr) {
        RaceTimerStopState = RACE_TIMER_RUNNING;
        RaceView()->StartRaceTimer(RaceScreenInterval, true);
    }
}

} // namespace

void CheckStartRace(bool Resume, uint16_t SuperPoleCar)
{
    LogEnter(RaceStartName);
    AddStatusBarMessage(StartingRaceText, QString());
    // A start that does not happen stops the countdown and puts the reason in place of
    // "Starting race..." (or after the lines a practice's close wrote meanwhile).
    const auto Refuse = [](bool ReplaceStartingLine) {
        StopCountdown();
        AddStatusBarMessage(CountdownLeftStillNote(), ReplaceStartingLine ? QStringLiteral("R") : QString());
        LogExit(RaceStartName);
    };

    // The quick test already closing to hand a start over: this request is that start. Closed now
    // (its own check may no longer run), it asks for the start again; a race started here instead
    // would have its decoder link stopped by the test's close.
    if (TransponderTestState == TRANSPONDER_TEST_CLOSING_FOR_START) {
        LogText(RaceStartName, QStringLiteral("quick test closing for the start, closing it now"));
        EndTransponderTest();
        if (TransponderTestState != TRANSPONDER_TEST_CLOSING_FOR_START) {
            LogExit(RaceStartName);
            return;
        }
        TransponderTestState = TRANSPONDER_TEST_CLOSED;  // no test window left to close: the start goes on here
    }

    // Every check that refuses comes before anything is closed or changed, so that a refused
    // start leaves the windows as they were (an open quick test stays open) and says so once.
    for (const QChar Letter : StartRequirements) {
        if (!CheckCommandRequirement(Letter)) {
            Refuse(true);
            return;
        }
    }

    if (RaceRunningState == RUNNING_RACE_FINISHED || RaceRunningState == RUNNING_RESULTS_CLOSED) {
        RaceOperator().ShowError(RaceRunningState == RUNNING_RACE_FINISHED ? ResultsOpenText : AfterRaceTasksText);
        Refuse(true);
        return;
    }

    // A race or controlled practice already on the screen is never started twice.
    if (RaceView() != nullptr && (RaceRunningState == RUNNING_RACE || RaceRunningState == RUNNING_CONTROLLED_PRACTICE)) {
        RaceView()->BringToFront();
        Refuse(true);
        return;
    }

    const bool TestOpen = TransponderTestState == TRANSPONDER_TEST_QUICK_OPEN || TransponderTestState == TRANSPONDER_TEST_NORMAL_OPEN;
    if (TestOpen && !IsTransponderNumberInputMethod(LivePreferences->RaceInputMethod)) {
        RaceOperator().ShowError(TestOpenText);
        Refuse(true);
        return;
    }

    if (RaceRunningState == RUNNING_OPEN_PRACTICE) {
        if (!RaceOperator().AskYesNo(PracticeCloseCaption, PracticeCloseQuestion)) {
            Refuse(true);
            return;
        }
        if (RaceView() != nullptr) {
            CheckCloseRace(CloseForRaceStart);
            // The close is done when it returns; a practice that did not close (its screen
            // refused) is left running and the race is not started.
            if (RaceView() != nullptr) {
                LogText(RaceStartName, QStringLiteral("practice screen still open, race not started"));
                Refuse(false);
                return;
            }
        }
    }

    if (TestOpen) {
        if (TransponderTestState == TRANSPONDER_TEST_QUICK_OPEN && LivePreferences->TransponderAutoAllocateInvalid)
            AutoAllocateInvalid();
        // The test window closes itself and asks for the start again; the clock does not ask
        // meanwhile.
        TransponderTestState = TRANSPONDER_TEST_CLOSING_FOR_START;
        StopCountdown();
        LogExit(RaceStartName);
        return;
    }

    if (SetupWindowsState().SetupMeetingsOpen)
        SetupRaceDataIfRaceRunning(true);

    StopCountdown();
    if (IsControlledPractice(OverallRaceNumber)) {
        StartPracticeSession(false);
        LogExit(RaceStartName);
        return;
    }
    RunRaceInitLoad();
    if (Resume)
        RunRaceStart(QChar(SESSION_RACE_RESUMED), 0);
    else
        RunRaceStart(QChar(SESSION_RACE), SuperPoleCar);
    LogExit(RaceStartName);
}

TSeam<TRaceStartControlsRoutine> RaceStartControls;
TSeam<TRaceStartControlsRoutine> PracticeStartControls;

void EnablePracticeStartControls(bool Enabled)
{
    const TRaceStartControlsRoutine Routine = PracticeStartControls.Get();
    if (Routine)
        Routine(Enabled);
}

void EnableRaceStartControls(bool Enabled)
{
    const TRaceStartControlsRoutine Routine = RaceStartControls.Get();
    if (Routine)
        Routine(Enabled);
}

// Controlled practice of the rows ticked in the practice row's list: every named slot of those
// rows becomes the next car of the session.
static void GatherControlledPracticeCars(int Row)
{
    TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    int Car = 0;
    for (int Listed = 1; Listed <= RaceData->RacesInControlPractice.GetLength(Row); ++Listed) {
        if (!RaceData->RacesInControlPractice.GetValue(Row, Listed))
            continue;
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
            if (RaceEntries->Name.GetValue(Listed, Slot).trimmed().toUpper().isEmpty())
                continue;
            ++Car;
            RaceView()->RaceCells().SetRowCount(2 * Car + 1);
            D.AMBrc.SetValue(Car, RaceEntries->AMBrc.GetValue(Listed, Slot));
            D.AMBrcCarId.SetValue(Car, RaceEntries->AMBrcCarId.GetValue(Listed, Slot));
            D.Name.SetValue(Car, RaceEntries->Name.GetValue(Listed, Slot));
            // Seated from its class's entry: its practice class is known before its first lap
            // (keyed laps bring no transponder to look the class up by).
            D.PracticeClass.SetValue(Car, RaceData->Name.GetValue(Listed));
            const int Used = RaceEntries->FreqUsed.GetValue(Listed, Slot);
            D.Frequencies.SetValue(Car, 1, RaceEntries->Frequencies.GetValue(Listed, Slot, Used));
            D.CarWithDriver.SetValue(Car, QChar(u'T'));
            D.FreqUsed.SetValue(Car, Used);
            CheckIfClash(-1, nullptr);
        }
    }
}

void RunRaceInitLoad()
{
    LogEnter(QStringLiteral("RunRaceInitLoad"));
    // The settings copy and the working arrays go with the screen.
    TRaceView& View = *RaceSession().OpenScreen();
    RaceCloseAllowed = false;
    View.PrepareControls(RacePreferences->MaximumCarsInRace);
    RacePausedAt.store(TTimeStamp());
    SetRacePausedCheck(IsRacePaused);
    int Width = 0;
    int Height = 0;
    View.SizeGridToTexts(Width, Height);
    SetRaceGridRowHeights();
    ImproversFlashedAt = 0;
    for (int Car = 1; Car <= RacePreferences->MaximumCarsInRace; ++Car)
        CurrentRunRace->Drivers[0]->Improving.SetValue(Car, int32_t(0));
    LogExit(QStringLiteral("RunRaceInitLoad"));
}

void RunRaceStart(QChar Kind, uint16_t SuperPoleCar)
{
    const QString Name = QStringLiteral("RunRaceStart");
    TRaceView* View = RaceView();
    if (View == nullptr || RacePreferences == nullptr || RaceArrays == nullptr) {
        LogText(Name, QStringLiteral("no race screen"));
        return;
    }
    TPreferences& P = *RacePreferences;
    TRaceWorkingArrays& A = *RaceArrays;
    TResizeRunRace& Race = *CurrentRunRace;
    const bool Practice = IsPracticeSession(Kind);
    const bool OpenPractice = Kind == QChar(SESSION_OPEN_PRACTICE);
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    const int Round = OverallRaces->RoundNo.GetValue(OverallRaceNumber);
    const int Cars = P.MaximumCarsInRace;
    const bool Enduro = RaceData->Method.GetValue(Row) == QChar(RACE_METHOD_ENDURO);
    const bool SuperPole = !Practice && RaceData->SuperPole.GetValue(Row);
    const bool Resumed = Kind == QChar(SESSION_RACE_RESUMED);
    // A box of the speech service (no sound device, a hanging call) waits until the race taken
    // up again has its laps, its decoder and its clock running: the race goes on under it.
    const std::shared_ptr<TSoundBoxesHeld> BoxesHeld = Resumed ? std::make_shared<TSoundBoxesHeld>() : nullptr;

    // The session and what is left of the last one.
    RaceSessionKind = Kind;
    StartZero = TTimeStamp();
    // Whether an open practice saves its laps was settled by the practice start.
    const bool PracticeResultsSaved = RaceRun.PracticeResultsSaved;
    RaceRun = TRaceRunValues();
    RaceRun.PracticeResultsSaved = PracticeResultsSaved;
    RaceRun.PracticeByClassDisplay =
        OpenPractice || (Kind == QChar(SESSION_CONTROLLED_PRACTICE) && !P.UseRaceScreenForControlledPractice);
    Race.Clear();
    LogText(Name, Name + QStringLiteral(", ") + Kind);
    Race.RaceElap = 0;
    A.ActiveEnduroDriver = TResizeInteger(0);
    A.LastComments = TResizeString(QString());
    A.EstimatedLapFraction = TResizeDouble(-1.0);
    if (!OpenPractice)
        StopCountdown();

    // Entry 0 of the car table is the car, entries 1 onwards an enduro car's team drivers.
    const size_t TableEntries = Enduro ? size_t(EnduroTeamSize) + 1 : 1;
    while (Race.Drivers.size() < TableEntries)
        Race.Drivers.push_back(std::make_unique<TResizeRunRaceDriver>());
    TResizeRunRaceDriver& D = *Race.Drivers[0];

    UpdateCurrentResults(true);
    RaceRunningState = OpenPractice ? RUNNING_OPEN_PRACTICE
                                    : (Practice ? RUNNING_CONTROLLED_PRACTICE : RUNNING_RACE);
    if (OpenPractice)
        RaceRun.PracticeSessionStamp = FormatDateTimeCode(QLatin1Char('F'), NowDateTime());
    WriteCrashState();
    ClearNextRaceDetails();
    if (Practice) {
        A.PracticeCarIdentified = TResizeBoolean(true);
    } else {
        CountdownSetSeconds = 0;
        RaceRun.NextRaceGapSeconds = GetGapBeforeNextRace();
        DisplayNextRace(QLatin1Char('M'), CurrentRunRace);
        DisplayNextRaceGrid();
        SetupMarshals();
    }

    // The screen for the kind.
    const bool GoKarts = P.OptionsGoKartRental;
    View->ArrangeToolBar(Practice, GoKarts && OpenPractice);
    View->ArrangeForSession(RaceRun.PracticeByClassDisplay,
                                   {QStringLiteral("Name"), QStringLiteral("Class (* from Database)"),
                                    QStringLiteral("Lap Time"),
                                    QStringLiteral("Best %1 lap(s)").arg(P.PracticeSortLapsNo)},
                                   GoKarts);
    if (GoKarts)
        P.PracticeNumberClasses = 1;
    QStringList Flags;
    for (int Car = 1; Car <= Cars; ++Car)
        Flags.append(P.CarFlag.GetValue(Car));
    View->PrepareSplitLaps(Flags, P.SplitLapsRace);
    if (!OpenPractice)
        EnableRaceStartControls(false);
    SoundPurge();

    // The race header.
    RaceRun.RaceClassName = RaceData->Name.GetValue(Row);
    Race.Name = RaceRun.RaceClassName;
    const int Layout = RaceData->TrackLayout.GetValue(Row);
    // The records name layouts by letter, 'A' the first.
    Race.Layout = Layout == 0 ? QChar(u' ') : QChar(u'A' + Layout - 1);
    Race.DurnMth = uint16_t(RaceData->DurnMth.GetValue(Row));
    Race.RaceRnd = uint8_t(Row);
    Race.RndNo = uint8_t(Round);
    if (Practice) {
        Race.FinalsStart = 0;
        Race.StMth = QChar(START_HEADS_UP);
        RaceStartMethod = QChar(START_HEADS_UP);
        Race.PracticeEliminateDrivers1 = RaceData->PracticeEliminateDrivers1.GetValue(Row);
        Race.PracticeEliminateTime1 = RaceData->PracticeEliminateTime1.GetValue(Row);
        Race.PracticeEliminateMinSecs1 = RaceData->PracticeEliminateMinSecs1.GetValue(Row);
        Race.PracticeEliminateDrivers2 = RaceData->PracticeEliminateDrivers2.GetValue(Row);
        Race.PracticeEliminateTime2 = RaceData->PracticeEliminateTime2.GetValue(Row);
        Race.PracticeEliminateMinSecs2 = RaceData->PracticeEliminateMinSecs2.GetValue(Row);
    } else {
        Race.Rtime = GetRaceTime(OverallRaceNumber, 0);
        Race.LegNo = Round > NumberOfHeatRounds ? uint16_t(Round - NumberOfHeatRounds) : 0;
        Race.Phonetic = RaceData->Phonetic.GetValue(Row);
        Race.Group = RaceData->Group.GetValue(Row);
        Race.FinalsStart = uint16_t(RaceData->FinalsStart.GetValue(Row));
        Race.SuperPole = SuperPole;
        Race.Method = RaceData->Method.GetValue(Row);
        Race.StMth = GetStartMethod(CurrentRunRace, OverallRaceNumber);
        RaceStartMethod = Race.StMth;
        // The rest of the heading as the result file keeps it, so the results of the race just
        // run read as those of a stored race.
        Race.RaceRnd = uint8_t(OverallToRaceNumberInRound(OverallRaceNumber, false));
        Race.RacesRnd = uint8_t(GetTotalRacesInRound(Round));
        Race.TotRnds = uint8_t(NumberOfHeatRounds);
        Race.MinLap = RaceData->MinLap.GetValue(Row);
        Race.QulLaps = uint16_t(!SuperPole && Race.StMth == QChar(START_FASTEST_LAPS) ? LivePreferences->FastestLapsNum : 0);
        Race.Lap1min = LivePreferences->Lap1Min;
    }
    if (SuperPole) {
        Race.Rtime = LivePreferences->SuperPoleDuration * 60000;
        Race.DurnMth = 1;
        Race.StMth = QChar(START_FASTEST_LAPS);
        RaceStartMethod = Race.StMth;
        RaceRun.SuperPoleStage = 1;
    }

    if (Kind == QChar(SESSION_CONTROLLED_PRACTICE))
        GatherControlledPracticeCars(Row);

    LogText(Name, Practice ? QStringLiteral("Practice") : QStringLiteral("starting: ") + RaceRun.RaceClassName);
    View->PrepareHistory();
    for (int Position = 2; Position <= Cars; ++Position) {
        A.PositionGaps.SetValue(Position, int32_t(-1));
        A.PriorPositionGaps.SetValue(Position, int32_t(2147483647));
        A.GapTexts.SetValue(Position, QString());
        A.LeaderGapTexts.SetValue(Position, QString());
    }
    A.AheadGaps.clear();
    A.LeaderGaps.clear();

    // The cars, and team drivers from the rows that follow an enduro row.
    if (!Practice) {
        for (int Car = 1; Car <= Cars; ++Car) {
            for (size_t Entry = 0; Entry < TableEntries; ++Entry) {
                const int From = Row + int(Entry);
                TResizeRunRaceDriver& T = *Race.Drivers[Entry];
                T.Name.SetValue(Car, RaceEntries->Name.GetValue(From, Car));
                T.Club.SetValue(Car, RaceEntries->Club.GetValue(From, Car));
                T.InAnotherClass.SetValue(Car, RaceEntries->InAnotherClass.GetValue(From, Car));
                T.Phonetic.SetValue(Car, RaceEntries->Phonetic.GetValue(From, Car));
                T.AMBrc.SetValue(Car, RaceEntries->AMBrc.GetValue(From, Car));
                T.AMBrcCarId.SetValue(Car, RaceEntries->AMBrcCarId.GetValue(From, Car));
                T.ID1.SetValue(Car, RaceEntries->ID1.GetValue(From, Car));
                T.ID2.SetValue(Car, RaceEntries->ID2.GetValue(From, Car));
                T.Specs.SetValue(Car, RaceEntries->Specs.GetValue(From, Car));
                for (int k = 1; k <= RaceEntries->Frequencies.GetLength(From, Car); ++k)
                    T.Frequencies.SetValue(Car, k, RaceEntries->Frequencies.GetValue(From, Car, k));
                T.FreqUsed.SetValue(Car, RaceEntries->FreqUsed.GetValue(From, Car));
                T.FreqBand1.SetValue(Car, RaceEntries->FreqBand1.GetValue(From, Car));
                T.FreqBand2.SetValue(Car, RaceEntries->FreqBand2.GetValue(From, Car));
                T.ForceStarted.SetValue(Car, false);
                const bool Raced = !T.Name.GetValue(Car).isEmpty() && !P.CarFlag.GetValue(Car).isEmpty();
                T.CarWithDriver.SetValue(Car, QChar(Raced ? u'T' : u'F'));
            }
        }
    }
    // A car without a name or a flag is not raced: its menu items go.
    for (int Car = 1; Car <= Cars; ++Car) {
        const QString EntryName = RaceEntries->Name.GetValue(Row, Car);
        const bool Shown = !Practice && !EntryName.isEmpty() && !P.CarFlag.GetValue(Car).isEmpty();
        if (!Shown && !Practice)
            D.CarWithDriver.SetValue(Car, QChar(u'F'));
        View->SetCarMenuItems(Car, P.CarFlag.GetValue(Car) + QStringLiteral(": ") + EntryName, Shown);
    }

    for (int Car = 1; Car <= Cars; ++Car) {
        A.PositionLaps.SetValue(Car, int32_t(-1));
        A.PositionTimes.SetValue(Car, int32_t(999999));
    }
    RaceRun.NextRaceTransponderColour = TransponderColour(QLatin1Char('R'), 0);
    RaceRun.LapsStart = Practice ? -1 : int32_t(GetFirstLap(CurrentRunRace)) - 1;
    MinimumLapTime = OpenPractice ? int32_t(P.CallPracticeTimesMinLap) * 1000 : RaceData->MinLap.GetValue(Row) * 1000;
    RaceClockStarted = RaceStartMethod != QChar(START_ROLLING);
    for (int Position = 1; Position <= 3; ++Position)
        RaceRun.LappingCallPositions[Position] = !P.WavBeingLapped.FileName.GetValue(Position).trimmed().isEmpty()
                                                 || !P.WavBeingLapped.SpeechText.GetValue(Position).trimmed().isEmpty();
    Race.LapDist = Practice ? 0.0 : GetLapDistance(Race);
    const bool Timed = Race.DurnMth == 1;
    if (!OpenPractice) {
        CurrentRaceTime = SuperPole ? int32_t(P.SuperPoleGroupWarmup) : GetRaceTime(OverallRaceNumber, 0);
        if (Timed)
            CurrentRaceTime = CurrentRaceTime * 60000;
        LogTextNumber(Name, QStringLiteral("RaceTime: "), CurrentRaceTime);
    }

    // The window's texts.
    QString Title = RaceRun.RaceClassName;
    const QString GroupName = ConvertGroup(RaceRun.RaceClassName, Race.Group, Race.Method, Round, SuperPole, false);
    if (GroupName != QStringLiteral(" "))
        Title += QLatin1Char(' ') + GroupName;
    Title += QLatin1Char(' ') + GetRoundDescription(Round, Race.Method) + QStringLiteral(", Race ")
             + QString::number(OverallToRaceNumberInRound(OverallRaceNumber, false));
    const QString Length = Timed ? QString::number(CurrentRaceTime / 60000) + QStringLiteral(" mins")
                                 : QString::number(CurrentRaceTime) + QStringLiteral(" laps");
    QString Details = OpenPractice ? QStringLiteral(" Open Practice Session") : QLatin1Char(' ') + Title;
    if (SuperPole)
        Details = RaceRun.RaceClassName + QStringLiteral(" General Warmup");
    View->SetRaceTexts(OpenPractice ? QStringLiteral("Open Practice Session")
                                           : QStringLiteral("Race: ") + Title + QStringLiteral(", Dur'n: ") + Length,
                              Details);
    if (!IsStaggeredStart(RaceStartMethod))
        ShowRecordsLine();

    View->SetRaceGridHeadings(RaceGridHeadings(Practice, RaceRun.PracticeByClassDisplay, SuperPole, Race.LapDist),
                                     RaceGridWidthTexts);
    GetPos(RaceRun.LapsStart, false, false, CurrentRunRace);
    QList<int> Places;
    for (int Car = 1; Car <= Cars; ++Car) {
        const int Position = D.RacePosition.GetValue(Car);
        Places.append(Position == 0 ? Car : std::abs(Position));
    }
    View->DrawCarRows(CurrentRunRace, Places, P);
    A.RaceGridPlaceCars.Clear();
    for (int Car = 1; Car <= int(Places.size()); ++Car)
        A.RaceGridPlaceCars.SetValue(Places[Car - 1], int32_t(Car));

    if (MeetingRaces == 0) {
        const QTime Now = NowTime();
        MeetingStartSeconds = Now.hour() * 3600 + Now.minute() * 60 + Now.second();
    }
    View->SetProgressDisplay(P.RunRaceProgressDisplay);

    for (int Car = 1; Car <= Cars; ++Car) {
        D.FudgedElap.SetValue(Car, int32_t(-1));
        D.OldPositions.SetValue(Car, int32_t(-1));
        D.ManualLaps.SetValue(Car, int32_t(0));
        D.SuspectLaps.SetValue(Car, int32_t(0));
    }
    RaceRun.NextRaceCalled = NextRaceCallNotWanted(P, Enduro);
    Race.RaceElap = 0;
    RaceRun.FollowingOverallRace =
        Enduro || OverallRaceNumber + 1 > OverallRaces->RacePointer.GetLength() ? 0 : uint16_t(OverallRaceNumber + 1);

    // A spread of the staggered start longer than the force-start time would disqualify
    // drivers before they are called.
    const bool UseSpread = RaceData->StaggeredUseSpread.GetValue(Row);
    const int Spread = RaceData->StaggeredSpread.GetValue(Row);
    if (UseSpread && Spread != 0) {
        RaceRun.StaggeredStartInterval = Spread * 1000 / (Cars + 1);
        RaceRun.NextStaggeredStartAt = RaceRun.StaggeredStartInterval;
    }
    if (UseSpread && P.StaggeredMaxRelStartMethod == QChar(u'T') && int(P.StaggeredMaxRelStartNo) < Spread) {
        P.StaggeredMaxRelStartNo = uint16_t(Spread);
        RaceOperator().ShowError(SpreadEnforcedText);
    }

    RaceRun.HTMLviaLANNextSendAt = P.HTMLviaLANRaceResend;
    SortRaceTimes(P);
    ArmTimeLeftCalls(P);
    RaceRun.LastSecondsCallAt = 10000;
    if (P.SaveRaceInterval != 0)
        RaceRun.NextInterimSaveAt = P.SaveRaceInterval * 60000;
    RaceRun.NextPositionsCallAt = P.AutoCallRacePositions1 * 1000;
    RaceRun.NextGapsCallAt = P.AutoCallLeaderGaps1 * 1000;
    RaceRun.NextRemainingCallAt = P.CallStandardRemaining1 * 1000;
    RaceRun.PracticeEliminateAt = Race.PracticeEliminateTime1
                                  * (Race.PracticeEliminateMinSecs1 == QChar(u'M') ? 60 : 1) * 1000;

    const int Named = std::max(Cars, D.Name.GetLength());
    for (int Car = 1; Car <= Named; ++Car)
        D.LapsDone.SetValue(Car, RaceRun.LapsStart);
    for (size_t Entry = 1; Entry < TableEntries; ++Entry)
        for (int Car = 1; Car <= Named; ++Car)
            Race.Drivers[Entry]->LapsDone.SetValue(Car, int32_t(0));
    RaceRun.LeadingLaps = Timed ? 999999 : 0;
    for (int Car = 1; Car <= Cars; ++Car)
        A.LappedAt.SetValue(Car, int32_t(999999));
    RaceRun.LastCarRegistered = 0;
    RaceRun.AllCarsStarted = true;
    RaceRun.StartOrderIndex = 0;
    SetStartOrder(Cars, Spread);

    // The start call of a called staggered start: each car, then the class's gap.
    QString StartCall;
    if (!UseSpread)
        StartCall = StaggeredStartCallText(P, RaceData->StaggeredGap.GetValue(Row));

    // A race shown modally, or a practice only the password ends, keeps the other windows out.
    const bool Password = Practice && !P.ExitPracticePassword.isEmpty();
    if (P.RunRaceShowModally || Password)
        View->DisableOtherWindows();
    if (Password)
        View->LockRacePreferences();

    View->ShowScreen();
    SetupMultipleMonitorRaceScreens();

    if (P.HTMLviaLANUse) {
        // A slave shows the master's pages.
        if (P.MasterSlaveOption == MASTER_SLAVE_SLAVE)
            P.HTMLviaLANUse = false;
        else if (LocalNetworkPageWanted(P, Practice))
            StartLocalNetworkRacePage(Practice);
    }

    // A race taken up again is under way: the field is not called to the line or held again.
    if (Resumed) {
        LogText(Name, QStringLiteral("resumed at race time ") + QString::number(ResumedRaceElapsedMs())
                          + QStringLiteral(" ms: no start calls or delay"));
    } else if (SuperPole) {
        Sound(LivePreferences->WavSuperPoleStartGroupWarmup.SpeechText + QLatin1Char(' ') + Race.Name);
    } else if (!OpenPractice) {
        PlayReadyOrStartCall(Practice ? QChar() : RaceStartMethod, QLatin1Char('R'));
    }

    TRaceStartRest Rest;
    Rest.Kind = Kind;
    Rest.SuperPoleCar = SuperPoleCar;
    Rest.Row = Row;
    Rest.StartCall = StartCall;
    Rest.UseSpread = UseSpread;
    Rest.BoxesHeld = BoxesHeld;
    const bool Slave = P.MasterSlaveOption == MASTER_SLAVE_SLAVE;
    if (!Resumed && !Slave && !Practice && P.RaceDelayStart2 != 0 && !IsStaggeredStart(RaceStartMethod)
        && RaceStartMethod != QChar(START_ROLLING) && RaceData->UseRandomStart.GetValue(Row)) {
        SoundWaitUntilDone();
        const int Delay = RandomStartDelayMs(P);
        const QString DelayText = QStringLiteral("Delayed race start ... (%1)").arg(Delay);
        AddStatusBarMessage(DelayText, QString());
        // The race screen's tick holds the start for the delay and beeps; the start goes on
        // from the tick that ends it.
        BeginStartDelay(DelayText, RandomStartDelaySteps(P, Delay), RandomStartDelayBeeps(P),
                        RandomStartDelayBeep(P, RaceData->StartRaceSoundSet.GetValue(Row)), [Rest] {
                            if (RacePreferences == nullptr || RaceRun.RaceCloseStarted)
                                return;
                            SoundWaitUntilDone();
                            FinishRaceStart(Rest);
                        });
        RaceTimerStopState = RACE_TIMER_RUNNING;
        View->StartRaceTimer(RaceScreenInterval, true);
        return;
    }
    FinishRaceStart(Rest);
}

namespace {

void FinishRaceStartWithDecoder(const TRaceStartRest& Rest);

// The start from the start calls on, once the slave (if any) has answered.
void FinishRaceStartAfterSlave(const TRaceStartRest& Rest)
{
    const QString Name = QStringLiteral("RunRaceStart");
    if (RaceView() == nullptr || RacePreferences == nullptr || CurrentRunRace == nullptr || RaceRun.RaceCloseStarted)
        return;
    TPreferences& P = *RacePreferences;
    const QChar Kind = Rest.Kind;
    const bool Practice = IsPracticeSession(Kind);
    const bool Resumed = Kind == QChar(SESSION_RACE_RESUMED);
    const bool SuperPole = CurrentRunRace->SuperPole;

    if (!SuperPole && !Resumed) {
        if (Kind == QChar(SESSION_CONTROLLED_PRACTICE)) {
            PlayReadyOrStartCall(QChar(), QLatin1Char('S'));
        } else if (!Practice && RaceStartMethod != QChar(START_ROLLING)) {
            SoundWaitUntilDone();
            PlayReadyOrStartCall(RaceStartMethod, QLatin1Char('S'));
        }
        if (RaceStartMethod == QChar(START_IFMAR_CALLED) && !Rest.UseSpread)
            SpeakMarkup(Rest.StartCall);
    }

    // A race taken up again has its laps back before the decoder sends more.
    if (Resumed)
        RestoreResumedRace();
    else
        ForgetHeldPassings();
    if (IsTransponderNumberInputMethod(P.RaceInputMethod))
        LinkRaceDecoder(Name, [Rest] { FinishRaceStartWithDecoder(Rest); });
    else
        FinishRaceStartWithDecoder(Rest);
}

// The start once its decoder is ready: the race monitor told of the field, the clock started.
void FinishRaceStartWithDecoder(const TRaceStartRest& Rest)
{
    if (RaceView() == nullptr || RacePreferences == nullptr || CurrentRunRace == nullptr || RaceRun.RaceCloseStarted)
        return;
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    if (RacePreferences->RaceMonitor) {
        int LastNamed = D.Name.GetLength();
        while (LastNamed > 0 && D.Name.GetValue(LastNamed).trimmed().isEmpty())
            --LastNamed;
        for (int Car = 1; Car <= LastNamed; ++Car)
            RaceMonitorSendCompetitor(QString::number(Car), D.AMBrc.GetValue(Car), Rest.Row, D.Name.GetValue(Car), QString());
    }

    RunRaceStart2(Rest.SuperPoleCar);
}

} // namespace

void FinishRaceStart(const TRaceStartRest& Rest)
{
    if (RaceView() == nullptr || RacePreferences == nullptr || CurrentRunRace == nullptr)
        return;
    if (RacePreferences->MasterSlaveOption != MASTER_SLAVE_MASTER || Rest.Kind == QChar(SESSION_OPEN_PRACTICE)) {
        FinishRaceStartAfterSlave(Rest);
        return;
    }
    // The slave starts on the master's word: the tick holds the rest of the start until it has
    // answered or its time ran out.
    BeginSlaveStartWait([Rest] { FinishRaceStartAfterSlave(Rest); });
    if (RaceWaitKind() == TRaceWaitKind::SlaveAnswer && RaceView() != nullptr) {
        RaceTimerStopState = RACE_TIMER_RUNNING;
        RaceView()->StartRaceTimer(RaceScreenInterval, true);
    }
}

namespace {

// The results of the race before, whose printout the closing held back, are printed as the next
// race starts; a slave leaves the printing to its master.
void PrintDelayedRaceResults()
{
    const TPreferences& P = *LivePreferences;
    if (!P.PrintRaceInfo.DelayPrintout || DelayedPrintResultFile.isEmpty())
        return;
    AddStatusBarMessage(QStringLiteral("Printing delayed results ... "), QString());
    if (P.MasterSlaveOption == MASTER_SLAVE_SLAVE || (!P.PrintRaceInfo.Results && !P.PrintRaceInfo.Analysis))
        return;
    std::unique_ptr<TResizeRunRace> Delayed;
    // Printed on the program's own as the race starts, whoever started it: a preview leaves the
    // keys with the race screen, where the laps are typed.
    if (LoadRaceResult(Delayed, DelayedPrintResultFile, false, false))
        PrintRaceAsTheSettingsAsk(*Delayed);
}

} // namespace

void RunRaceStart2(uint16_t SuperPoleCar)
{
    const QString Name = QStringLiteral("RunRaceStart2");
    LogEnter(Name);
    TRaceView* View = RaceView();
    if (View == nullptr || RacePreferences == nullptr) {
        LogText(Name, QStringLiteral("no race screen"));
        LogExit(Name);
        return;
    }
    UpdateTransponderEmulation(RaceRunningState == RUNNING_OPEN_PRACTICE);
    // Passings for a driver without a transponder number count nothing: the operator is told
    // who, or the race would look as if the emulation sent nothing at all.
    if (const QStringList Missing = EmulatedDriversWithoutTransponder(); !Missing.isEmpty()) {
        const QString Notice = EmulationWithoutTransponderText(Missing);
        LogText(Name, Notice);
        AddToInfoList(Notice);
        AddStatusBarMessage(Notice, QStringLiteral("H"));
    }
    LogText(Name, QStringLiteral("enabling keyboard"));
    View->EnableKeyboard();
    // The old serial decoder is the one method the race preparation has not linked yet; it has
    // nothing to answer, so its link is ready at once.
    if (RacePreferences->RaceInputMethod == QChar(INPUT_AMB20_SERIAL))
        LinkRaceDecoder(Name, [] {});
    if (RaceSessionKind != QChar(SESSION_RACE_RESUMED)) {
        StartRaceClockAtItsZero();
        BeginEmulationPassingsOfSession();
        // A rolling start's clock starts at its first crossing, later (CountLap); until then the
        // race's clock and its passings share the Start press.
        RaceClockStartAfterDecoderZeroMs = 0;
    } else if (TransponderEmulationActive) {
        // The emulation numbers on after what the race holds, so its passings are not taken for
        // ones held, and replays what it had sent before the stop.
        ContinueEmulationSequenceAfter(LastHeldSequence());
        ResendEmulationPassings();
    } else {
        AskForMissedPassings();
    }
    WriteCrashState();
    LogText(Name, QStringLiteral("Start time: ") + RaceStartTimeText(RaceStartTime));
    LogText(Name, QStringLiteral("enabling race timer"));
    // An emulated race's replay waits with every event served: the race may have closed meanwhile.
    View = RaceView();
    if (View == nullptr || RacePreferences == nullptr || CurrentRunRace == nullptr) {
        LogExit(Name);
        return;
    }
    View->StartRaceTimer(RaceScreenInterval, SuperPoleCar == 0);
    RaceTimerStopState = RACE_TIMER_RUNNING;
    // A resumed race keeps the cars' own starts it read back.
    if (RaceSessionKind != QChar(SESSION_RACE_RESUMED))
        for (int Car = 1; Car <= RacePreferences->MaximumCarsInRace; ++Car)
            CurrentRunRace->Drivers[0]->StartTcar.SetValue(Car, START_NOT_SET);
    if (IsDecoderInputMethod(RacePreferences->RaceInputMethod))
        RaceArrays->CarHits.Clear();
    if (RaceStartMethod == QChar(START_ROLLING) && !RaceClockStarted) {
        LogText(Name, QStringLiteral("Roll start, exiting"));
        LogExit(Name);
        return;
    }
    View->EnableToolBar();
    if (IsPracticeSession(RaceSessionKind)) {
        AddStatusBarMessage(QStringLiteral("Started practice."), QString());
    } else {
        AddStatusBarMessage(QStringLiteral("Started race."), QString());
        PrintDelayedRaceResults();
        ShowDelayedMultipleMonitorsResults();
        DelayedPrintResultFile.clear();
    }
    if (SuperPoleCar != 0)
        RunRaceCheckOver(SuperPoleCar, StageSuperPoleRun);
    LogExit(Name);
}

void RelinkDecoderForSession()
{
    const TCriticalReadIndex Kept = RaceReadIndex;
    BeginDecoderStartWait(true, -1, [Kept](TCriticalReadIndex) {
        RaceReadIndex = Kept;
        AlignDecoderTimeBase(RaceStartTime);
    });
}

void RunRaceNextCar(uint8_t Position)
{
    LogText(QStringLiteral("RunRaceNextCar"), QStringLiteral("RunRaceNextCar,") + QString::number(Position));
    TRaceView* View = RaceView();
    if (View == nullptr || RaceArrays == nullptr)
        return;
    if (Position == 0) {
        View->SetStatusPanel(0, QString());
        return;
    }
    const int Car = RaceArrays->StartOrderCars.GetValue(Position);
    if (Car != 0)
        View->SetStatusPanel(0, QStringLiteral("Next car: ") + CurrentRunRace->Drivers[0]->Name.GetValue(Car)
                                           + QStringLiteral(" (") + RacePreferences->CarFlag.GetValue(Car)
                                           + QLatin1Char(')'));
}

void ChangeMinimumLap()
{
    if (RaceView() == nullptr) {
        SystemBeep();
        return;
    }
    const int32_t Seconds =
        RaceOperator().AskWholeNumber(QStringLiteral("Enter Minimum Lap"), QStringLiteral("Enter new minimum lap:"),
                                      MinimumLapTime / 1000);
    if (TRaceView* View = RaceView(); View != nullptr && View->ScreenShown())
        View->BringToFront();
    if (Seconds != -1)
        MinimumLapTime = Seconds * 1000;
}


void StartPracticeSession(bool OpenPractice)
{
    const QString Name = QStringLiteral("StartPracticeSession");
    LogText(Name, OpenPractice ? QStringLiteral("open") : QStringLiteral("next race"));
    if (RaceRunningState == RUNNING_RACE) {
        RaceOperator().ShowError(PracticeRefusedRaceRunning);
        return;
    }
    if (TransponderTestState == TRANSPONDER_TEST_QUICK_OPEN || TransponderTestState == TRANSPONDER_TEST_NORMAL_OPEN) {
        RaceOperator().ShowError(PracticeRefusedTestOpen);
        return;
    }
    if (TRaceView* View = RaceView(); RaceRunningState == RUNNING_OPEN_PRACTICE && View != nullptr) {
        if (View->ScreenShown())
            View->BringToFront();
        return;
    }
    RaceRun.PracticeResultsSaved = true;
    const TPreferences& P = *LivePreferences;
    const bool NoMeeting = !MeetingDataLoaded || TrimText(RaceData->Name.GetValue(1)).isEmpty();
    if (OpenPractice && NoMeeting && !P.OptionsGoKartRental) {
        const int Answer = RaceOperator().AskButtons(
            QStringLiteral("Start Open Practice"),
            QStringLiteral("Start Open Practice with no meeting setup (no lap results will be saved)?"),
            QStringLiteral("Start with no lap results saved,Do not start"));
        if (Answer != -1)
            return;
        RaceRun.PracticeResultsSaved = false;
    }
    if (!OpenPractice && !CheckCommandRequirement(QLatin1Char('E')))
        return;
    const bool Controlled = !OpenPractice && IsControlledPractice(OverallRaceNumber);
    CurrentRaceTime =
        Controlled ? RaceData->DefaultHeatTime.GetValue(OverallRaces->RacePointer.GetValue(OverallRaceNumber)) * 60000 : 0;
    SoundSetPurgeQueueSize(P.PurgeSpeechQueueSize);
    RunRaceInitLoad();
    // The quick transponder test's window shows the practice's cars too.
    if (TransponderTestState == TRANSPONDER_TEST_QUICK_OPEN) {
        AddStatusBarMessage(QStringLiteral("Updating quick transponder test..."), QString());
        FillTransponderTestGrid();
        AddStatusBarMessage(QStringLiteral("Updated quick transponder test"), QString());
    }
    EnablePracticeStartControls(false);
    RunRaceStart(QChar(Controlled ? SESSION_CONTROLLED_PRACTICE : SESSION_OPEN_PRACTICE), 0);
}
