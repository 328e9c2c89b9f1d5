#include "race/RaceStart.h"

#include "decoder/DecoderLink.h"
#include "decoder/MissedTransponders.h"
#include "decoder/PassingBuffer.h"
#include "decoder/TransponderEmulation.h"
#include "decoder/TransponderTest.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvWindowUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/MeetingStateHelpers.h"
#include "model/ShellServices.h"
#include "progression/CommandGuard.h"
#include "progression/CrashState.h"
#include "progression/MeetingHelpers.h"
#include "progression/MeetingProgress.h"
#include "progression/MeetingStateRoutines.h"
#include "progression/RequestData.h"
#include "progression/SetupWindows.h"
#include "race/Countdown.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"

#include <QCoreApplication>
#include <QThread>

namespace {

const QString StartName = QStringLiteral("CheckStartRace");
// What a start checks first, in this order.
const QString StartRequirements = QStringLiteral("ENMOZ");

// The transponder test windows: the quick test, the full test, and the quick test closing to
// hand the start over.
constexpr uint8_t QuickTestOpen = 1;
constexpr uint8_t FullTestOpen = 2;
constexpr uint8_t QuickTestClosingForStart = 3;
// CheckCloseRace's reason for a practice closed so that a race can start.
constexpr int CloseForRaceStart = 4;
// A car not yet started.
constexpr int32_t NotStarted = -1000;
constexpr int StageSuperPoleRun = 2;

const QString PracticeCloseCaption = QStringLiteral("Practice: Close Session");
const QString PracticeCloseQuestion =
    QStringLiteral("Unable to start the next race\rA practice session is current\rClick \"Yes\" to close practice session");
const QString TestOpenText = QStringLiteral("Unable to start the next race\r\nTransponder Test screen is open");
const QString ResultsOpenText = QStringLiteral("Unable to start the next race\r\nResults from the previous race are not closed");
const QString AfterRaceTasksText =
    QStringLiteral("Unable to start the next race\r\nAfter race tasks from the previous race are not finished");

void StopCountdown() { CountdownStatus = COUNTDOWN_STOPPED; }

// Waits, serving window messages, until the race screen has gone; false when it is still there
// after PracticeCloseWaitMs (the close was refused, or never finished).
bool WaitForRaceScreenToClose()
{
    const qint64 Start = TickCount();
    for (int Step = 0; RunRaceForm; ++Step) {
        if (TickCount() - Start >= PracticeCloseWaitMs || Step >= PracticeCloseWaitMs / PracticeCloseWaitStepMs)
            return false;
        LogText(StartName, QStringLiteral("waiting for practice to be nil'led"));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (RunRaceForm)
            QThread::msleep(PracticeCloseWaitStepMs);
    }
    return true;
}

bool IsControlledPractice(uint16_t OverallRace)
{
    return RaceData->ControlPractice.GetValue(OverallRaces->RacePointer.GetValue(OverallRace));
}

QString StartTimeText(const TTimeStamp& Stamp)
{
    return TimeStampToDateTime(Stamp).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

} // namespace

void CheckStartRace(bool Resume, uint16_t SuperPoleCar)
{
    LogEnter(StartName);
    AddStatusBarMessage(QStringLiteral("Starting race..."), QString());
    for (const QChar Letter : StartRequirements) {
        if (!CheckCommandRequirement(Letter)) {
            StopCountdown();
            LogExit(StartName);
            return;
        }
    }
    if (SetupWindowsState().SetupMeetingsOpen)
        SetupRaceDataIfRaceRunning(true);

    if (TransponderTestState == QuickTestOpen || TransponderTestState == FullTestOpen) {
        if (TransponderTestState == QuickTestOpen && LivePreferences->TransponderAutoAllocateInvalid)
            AutoAllocateInvalid();
        if (IsTransponderNumberInputMethod(LivePreferences->RaceInputMethod)) {
            // The test window closes itself and asks for the start again.
            TransponderTestState = QuickTestClosingForStart;
        } else {
            PopupError(TestOpenText);
            StopCountdown();
        }
        LogExit(StartName);
        return;
    }

    if (RaceRunningState == RUNNING_RACE_FINISHED || RaceRunningState == RUNNING_RESULTS_CLOSED) {
        PopupError(RaceRunningState == RUNNING_RACE_FINISHED ? ResultsOpenText : AfterRaceTasksText);
        StopCountdown();
        LogExit(StartName);
        return;
    }

    if (RaceRunningState == RUNNING_OPEN_PRACTICE) {
        if (!PopupAskYesNo(PracticeCloseCaption, PracticeCloseQuestion)) {
            StopCountdown();
            LogExit(StartName);
            return;
        }
        if (RunRaceForm) {
            CheckCloseRace(CloseForRaceStart);
            // The practice may refuse to close (its exit password, its own question): the start
            // then gives up rather than waiting for ever.
            if (!WaitForRaceScreenToClose()) {
                LogText(StartName, QStringLiteral("practice screen still open after %1 ms, race not started")
                                       .arg(PracticeCloseWaitMs));
                StopCountdown();
                LogExit(StartName);
                return;
            }
        }
    }

    // A race or controlled practice already on the screen is never started twice.
    if (RunRaceForm && (RaceRunningState == RUNNING_RACE || RaceRunningState == RUNNING_CONTROLLED_PRACTICE)) {
        RunRaceForm->BringToFront();
        StopCountdown();
        LogExit(StartName);
        return;
    }

    StopCountdown();
    if (IsControlledPractice(OverallRaceNumber)) {
        StartPracticeSession(false);
        LogExit(StartName);
        return;
    }
    RunRaceInitLoad();
    if (Resume)
        RunRaceStart(QChar(SESSION_RACE_RESUMED), 0);
    else
        RunRaceStart(QChar(SESSION_RACE), SuperPoleCar);
    LogExit(StartName);
}

void RunRaceInitLoad()
{
    LogEnter(QStringLiteral("RunRaceInitLoad"));
    // The settings copy and the working arrays go with the screen.
    auto Data = std::make_unique<TRaceScreenData>();
    CreateForm(RunRaceForm, false, false, false);
    RunRaceForm->setWindowTitle(RunRaceFormCaption);
    RunRaceForm->TakeRaceData(std::move(Data));
    RaceCloseAllowed = false;
    RunRaceForm->PrepareControls(RacePreferences->MaximumCarsInRace);
    RacePausedAt.store(TTimeStamp());
    SetRacePausedCheck(IsRacePaused);
    int Width = 0;
    int Height = 0;
    RunRaceForm->SizeGridToTexts(Width, Height);
    SetRaceGridRowHeights();
    ImproversFlashedAt = 0;
    for (int Car = 1; Car <= RacePreferences->MaximumCarsInRace; ++Car)
        CurrentRunRace->Drivers[0]->Improving.SetValue(Car, int32_t(0));
    LogExit(QStringLiteral("RunRaceInitLoad"));
}

void RunRaceStart(QChar Kind, uint16_t SuperPoleCar)
{
    const bool Recorded = RecordBoundaryCall(QStringLiteral("RunRaceStart"), Kind, SuperPoleCar);
    RaceSessionKind = Kind;
    if (Kind == QChar(SESSION_OPEN_PRACTICE))
        RaceRunningState = RUNNING_OPEN_PRACTICE;
    else if (Kind == QChar(SESSION_CONTROLLED_PRACTICE))
        RaceRunningState = RUNNING_CONTROLLED_PRACTICE;
    else
        RaceRunningState = RUNNING_RACE;
    RaceStartMethod = IsPracticeSession(Kind) ? QChar(START_HEADS_UP) : GetStartMethod(nullptr, 0);
    RaceClockStarted = RaceStartMethod != QChar(START_ROLLING);
    if (Recorded)
        return;
    WriteCrashState();
    if (RunRaceForm) {
        RunRaceForm->show();
        RunRaceStart2(SuperPoleCar);
    }
}

void RunRaceStart2(uint16_t SuperPoleCar)
{
    const QString Name = QStringLiteral("RunRaceStart2");
    LogEnter(Name);
    if (!RunRaceForm || RacePreferences == nullptr) {
        LogText(Name, QStringLiteral("no race screen"));
        LogExit(Name);
        return;
    }
    UpdateTransponderEmulation(OverallRaceNumber);
    LogText(Name, QStringLiteral("enabling keyboard"));
    RunRaceForm->EnableKeyboard();
    // The old serial decoder is the one method the race preparation has not linked yet.
    if (RacePreferences->RaceInputMethod == QChar(INPUT_AMB20_SERIAL)) {
        const TCriticalReadIndex Index = StartTransponders(false);
        if (Index != TRANSPONDERS_NOT_STARTED)
            RaceReadIndex = Index;
        else
            LogText(Name, QStringLiteral("decoder not started"));
    }
    if (RaceSessionKind != QChar(SESSION_RACE_RESUMED))
        RaceStartTime = TimeStampNow();
    WriteCrashState();
    LogText(Name, QStringLiteral("Start time: ") + StartTimeText(RaceStartTime));
    LogText(Name, QStringLiteral("enabling race timer"));
    RunRaceForm->StartRaceTimer(RaceScreenInterval, SuperPoleCar == 0);
    RaceTimerStopState = RACE_TIMER_RUNNING;
    for (int Car = 1; Car <= RacePreferences->MaximumCarsInRace; ++Car)
        CurrentRunRace->Drivers[0]->StartTcar.SetValue(Car, NotStarted);
    if (IsDecoderInputMethod(RacePreferences->RaceInputMethod))
        RaceArrays->CarHits.Clear();
    if (RaceStartMethod == QChar(START_ROLLING) && !RaceClockStarted) {
        LogText(Name, QStringLiteral("Roll start, exiting"));
        LogExit(Name);
        return;
    }
    RunRaceForm->EnableToolBar();
    if (IsPracticeSession(RaceSessionKind)) {
        AddStatusBarMessage(QStringLiteral("Started practice."), QString());
    } else {
        AddStatusBarMessage(QStringLiteral("Started race."), QString());
        DelayedPrintResultFile.clear();
    }
    if (SuperPoleCar != 0)
        RunRaceCheckOver(SuperPoleCar, StageSuperPoleRun);
    LogExit(Name);
}

void RunRaceNextCar(uint8_t Position)
{
    LogText(QStringLiteral("RunRaceNextCar"), QStringLiteral("RunRaceNextCar,") + QString::number(Position));
    if (!RunRaceForm || RaceArrays == nullptr)
        return;
    if (Position == 0) {
        RunRaceForm->SetStatusPanel(0, QString());
        return;
    }
    const int Car = RaceArrays->StartOrderCars.GetValue(Position);
    if (Car != 0)
        RunRaceForm->SetStatusPanel(0, QStringLiteral("Next car: ") + CurrentRunRace->Drivers[0]->Name.GetValue(Car)
                                           + QStringLiteral(" (") + RacePreferences->CarFlag.GetValue(Car)
                                           + QLatin1Char(')'));
}

void ChangeMinimumLap()
{
    if (!RunRaceForm) {
        SystemBeep();
        return;
    }
    int32_t Seconds = MinimumLapTime / 1000;
    RequestData(QStringLiteral("Enter new minimum lap:"), QStringLiteral("Enter Minimum Lap"), QLatin1Char('I'), Seconds);
    if (RunRaceForm->isVisible())
        RunRaceForm->BringToFront();
    if (Seconds != -1)
        MinimumLapTime = Seconds * 1000;
}

void RunRaceCheckOver(uint16_t SuperPoleCar, int Stage)
{
    if (!RecordBoundaryCall(QStringLiteral("RunRaceCheckOver"), SuperPoleCar, Stage))
        LogTextNumber(QStringLiteral("RunRaceCheckOver"), QStringLiteral("car"), SuperPoleCar);
}

void SetRaceGridRowHeights() { RecordBoundaryCall(QStringLiteral("SetRaceGridRowHeights")); }

void CheckCancelRace(int Reason)
{
    if (!RecordBoundaryCall(QStringLiteral("CheckCancelRace"), Reason))
        LogTextNumber(QStringLiteral("CheckCancelRace"), QStringLiteral("reason"), Reason);
}

void CheckCloseRace(int Reason)
{
    if (!RecordBoundaryCall(QStringLiteral("CheckCloseRace"), Reason))
        LogTextNumber(QStringLiteral("CheckCloseRace"), QStringLiteral("reason"), Reason);
}

void StartPracticeSession(bool OpenPractice)
{
    if (!RecordBoundaryCall(QStringLiteral("StartPracticeSession"), OpenPractice))
        LogText(QStringLiteral("StartPracticeSession"), OpenPractice ? QStringLiteral("open") : QStringLiteral("next race"));
}
