#include "race/CloseRace.h"

#include "decoder/DecoderLink.h"
#include "decoder/TransponderTest.h"
#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvSpeech.h"
#include "kit/tvWindowUtilities.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"
#include "decoder/TransponderMatching.h"
#include "model/ShellServices.h"
#include "platform/WindowMessages.h"
#include "progression/CrashState.h"
#include "printouts/GridPrint.h"
#include "progression/RaceTimings.h"
#include "progression/MeetingProgress.h"
#include "progression/NextRaceGrid.h"
#include "progression/RaceResultFile.h"
#include "progression/SaveUntilWritten.h"
#include "progression/SetupWindows.h"
#include "output/HtmlWriter.h"
#include "output/OutputDestination.h"
#include "output/PrintJob.h"
#include "race/Countdown.h"
#include "race/CurrentStandings.h"
#include "race/FinishRules.h"
#include "race/PassingIntake.h"
#include "race/LiveOutputs.h"
#include "race/MasterSlave.h"
#include "race/PracticeGrids.h"
#include "race/PracticeSessions.h"
#include "race/RaceCommands.h"
#include "race/RacePage.h"
#include "race/RaceStartCalls.h"
#include "race/RaceStart.h"
#include "race/RaceResume.h"
#include "race/RaceState.h"
#include "race/RaceTick.h"
#include "race/RideScoreboard.h"
#include "race/RaceView.h"
#include "race/RaceWaits.h"

#include <QDeadlineTimer>
#include <QThread>

#include <QFile>
#include <QDir>
#include <QFileInfo>

namespace {

// A turn of the close's wait for the page thread: the thread's end, at most Milliseconds, with no
// window events run. With no page thread running there is nothing to wait for.
void WaitForRacePageThread(int Milliseconds)
{
    if (TRacePageThread* Thread = HTMLviaLANRaceThread; Thread != nullptr && Thread->isRunning())
        Thread->wait(QDeadlineTimer(std::max(Milliseconds, 0)));
}

const QString CloseName = QStringLiteral("CheckCloseRace");
const QString CancelName = QStringLiteral("CheckCancelRace");
const QString FormCloseName = QStringLiteral("RunRaceForm.Close");
const QString ForceFinishName = QStringLiteral("RunRaceForm.ForceFinishClick");
// After a finished race the main window calls for the transponders this much later.
constexpr int ReturnTranspondersAfterMs = 30000;
constexpr int FollowingRacePauseMs = 500;
const QString RaceDialogPrefix = QStringLiteral("Race:");
const QString PracticeDialogPrefix = QStringLiteral("Practice:");

void StopPageThread()
{
    TRacePageThread* Thread = HTMLviaLANRaceThread;
    if (Thread == nullptr)
        return;
    LogText(CloseName, QStringLiteral("stopping HTML via LAN thread"));
    Thread->RequestStop();
    for (int Turn = 0; Turn < CloseWaitTurns && Thread->FDoStop && Thread->isRunning(); ++Turn) {
        LogText(CloseName, QStringLiteral("waiting..."));
        RaceCloseWait.Get()(PageThreadWaitTurnMs);
    }
    LogText(CloseName, QStringLiteral("stopped HTML via LAN thread"));
}

// A thread still running owns itself from now on and goes when its run ends; no more pages are
// asked of it.
void ReleasePageThread()
{
    TRacePageThread* Thread = HTMLviaLANRaceThread;
    HTMLviaLANRaceThread = nullptr;
    RaceRun.HTMLviaLANRaceThreadRunning = false;
    if (Thread == nullptr)
        return;
    Thread->RequestStop();
    if (Thread->isFinished() || !Thread->isRunning()) {
        Thread->wait();
        delete Thread;
        return;
    }
    QObject::connect(Thread, &QThread::finished, Thread, &QObject::deleteLater);
    // It may have ended between the test and the connection.
    if (Thread->isFinished())
        Thread->deleteLater();
}

// The operator's answers to a failed save of the session as it closes.
TFailedSaveQuestions RaceFailedSaveQuestions()
{
    return {[](const QString& Caption, const QString& Text, const QString& Buttons) {
                return RaceOperator().AskButtons(Caption, Text, Buttons);
            },
            [](const QString& Heading, QString& Folder) { return RaceOperator().AskFolder(Heading, Folder); },
            [](const QString& Caption, const QString& Text) { return RaceOperator().AskYesNo(Caption, Text); },
            [](const QString& Text) { RaceOperator().ShowMessage(Text); }};
}

void FinishRunningPractice(const TPreferences& P, int Reason)
{
    const bool Open = RaceSessionKind == QChar(SESSION_OPEN_PRACTICE);
    // A controlled practice that ran its time (or was finished) is a run of the meeting's order:
    // its after-race tasks (printouts, the sort by its results) follow at once, the meeting moves
    // on to the next race and the countdown runs to it. Stopped for a restart it stays next.
    const bool ControlledRun = !Open && (Reason == CLOSE_RACE_OVER || Reason == CLOSE_FORCE_FINISH);
    const bool Saved = Reason != CLOSE_CANCELLED && (!Open || RaceRun.PracticeResultsSaved);
    // Until its file is written the session runs as far as a restart after a crash is concerned.
    if (Saved)
        SessionAwaitingSave = RaceRunningState;
    RaceRunningState = ControlledRun ? RUNNING_RESULTS_CLOSED : RUNNING_NOTHING;
    WriteCrashState();
    if (Saved) {
        SaveUntilWritten(
            QStringLiteral("Save Practice Session"), QStringLiteral("the practice session's laps"),
            [Open](const QString& Folder, QString& Failure) { return SavePracticeSession(true, !Open, &Failure, Folder); },
            RaceFailedSaveQuestions());
        SessionAwaitingSave = RUNNING_NOTHING;
        WriteCrashState();
    }
    AddStatusBarMessage(QStringLiteral("Practice closed."), QString());
    if (ControlledRun) {
        if (CountdownStatus != COUNTDOWN_ABORTED)
            CountdownStatus = COUNTDOWN_USER_SUSPENDED;
        if (RaceRun.FollowingOverallRace != 0)
            StartCountdown(0, true);
        UpdateMainScreen();
        PostToMainWindow(WM_RACE_RESULTS_CLOSED, 0, 0);
    }
    if (Open && P.TransponderQuickStartPractice && IsDecoderInputMethod(P.RaceInputMethod) && CheckMeetingOver(0) == 0
        && Reason != CLOSE_PRACTICE_FOR_RACE) {
        StartQuickTestOnItsOwn();
    }
}

// Every car's times end after its last lap; manual laps join the laps stored.
void MarkEndsAndManualLaps()
{
    TResizeRunRace& Race = *CurrentRunRace;
    const bool ZeroNoLaps = Race.StMth == QChar(START_FASTEST_LAPS) || Race.StMth == QChar(START_IFMAR_CALLED)
                            || Race.StMth == QChar(START_IFMAR_UNCALLED);
    for (auto& Record : Race.Drivers) {
        TResizeRunRaceDriver& D = *Record;
        const int Count = std::max(D.Name.GetLength(), D.LapsDone.GetLength());
        for (int c = 1; c <= Count; ++c) {
            if (ZeroNoLaps && D.LapsDone.GetValue(c) == -1)
                D.LapsDone.SetValue(c, 0);
            D.MarkTimesEnd(c, std::max(D.LapsDone.GetValue(c), 0));
        }
    }
    TResizeRunRaceDriver& D = RunningCars();
    for (int c = 1; c <= D.Name.GetLength(); ++c) {
        if (D.LapsDone.GetValue(c) == -1)
            D.LapsDone.SetValue(c, 0);
        D.LapsDone.SetValue(c, D.LapsDone.GetValue(c) + D.ManualLaps.GetValue(c));
    }
}

// A car that did not finish in time is given the time the last lap was allowed, the difference
// kept as a manual time.
void AdjustDidNotFinish(const TPreferences& P)
{
    TResizeRunRaceDriver& D = RunningCars();
    for (int c = 1; c <= D.Name.GetLength(); ++c)
        D.ManualTimes.SetValue(c, 0.0);
    if (P.AdjustDNFDrivers != QChar(u'M') || P.MaximumLastLap == 0)
        return;
    const int32_t Allowed = CurrentRaceTime + int32_t(P.MaximumLastLap) * 1000;
    for (int c = 1; c <= D.Name.GetLength(); ++c) {
        if (D.LapsDone.GetValue(c) <= 0 || D.FinalTime.GetValue(c) >= CurrentRaceTime)
            continue;
        D.ManualTimes.SetValue(c, double(Allowed - D.FinalTime.GetValue(c)) / 1000.0);
        D.FinalTime.SetValue(c, Allowed);
    }
}

// The result is written before anything moves the meeting on: a failure is told with its reason
// and the operator tries again or chooses another folder, as often as it takes.
void SaveRace()
{
    AddStatusBarMessage(QStringLiteral("Saving race results..."), QString());
    QString FileName;
    SaveUntilWritten(
        QStringLiteral("Save Race Results"), QStringLiteral("the race's results"),
        [&FileName](const QString& Folder, QString& Failure) {
            return SaveRaceResults(CurrentRunRace, QChar(SAVE_AFTER_RACE), FileName, &Failure, Folder);
        },
        RaceFailedSaveQuestions(), {}, {&FileName, SaveDirectory});
    DelayedPrintResultFile = FileName;
    AddStatusBarMessage(QStringLiteral("Saved race results."), QString());
    QString Manual;
    TResizeRunRaceDriver& D = RunningCars();
    for (int c = 1; c <= D.Name.GetLength(); ++c)
        if (D.ManualLaps.GetValue(c) != 0)
            Manual += QString::number(c) + QLatin1Char(' ');
    if (!Manual.isEmpty())
        DisplayDialog(ManualAdjustmentsMessage, ManualAdjustmentsText + Manual);
}

void WaitForRaceSounds()
{
    AddStatusBarMessage(QStringLiteral("Waiting for race sounds to complete..."), QString());
    SoundWaitUntilDone();
    AddStatusBarMessage(QStringLiteral("Waited for race sounds to complete."), QString());
}

void MarkEntriesRaced()
{
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    TResizeRunRaceDriver& D = RunningCars();
    for (int Slot = 1; Slot <= D.Name.GetLength(); ++Slot)
        if (!RaceEntries->Name.GetValue(Row, Slot).isEmpty())
            RaceEntries->HasRaced.SetValue(Row, Slot, 1);
}

void FinishRunningRace(const TPreferences& P, int Reason)
{
    const bool Cancelled = Reason == CLOSE_CANCELLED;
    const int Gap = GetGapBeforeNextRace();
    ResultsOpenCalled = Gap < int(P.CallResultsOpenMins) * 60 + int(P.CallResultsOpenSecs);
    RaceDirectorCalled = false;
    UncheckedDriversCalled = Gap < int(P.CallUncheckedInQuickAt);
    if (Cancelled) {
        Sound(RacePreferences->WavRaceCancelled);
        RaceRunningState = RUNNING_NOTHING;
        WriteCrashState();
        // The run restarts from nothing: a crash in the restarted race must not read this one's laps.
        if (const QString Interim = RunningRaceInterimFile(); !Interim.isEmpty())
            QFile::remove(Interim);
        UpdateCurrentResults(false);
    } else {
        Sound(RacePreferences->WavRaceAllFinished);
        ReturnTranspondersTime = NowDateTime().addMSecs(ReturnTranspondersAfterMs);
        // Until its result is written the race runs as far as a restart after a crash is
        // concerned: the crash state goes on naming it, and a restart takes it up again.
        SessionAwaitingSave = RUNNING_RACE;
        RaceRunningState = RUNNING_RACE_FINISHED;
        WriteCrashState();
        MarkEntriesRaced();
    }
    MarkEndsAndManualLaps();
    if (Cancelled && MeetingRaces == 0)
        MeetingStartSeconds = -1;
    if (!Cancelled) {
        AdjustDidNotFinish(P);
        SaveRace();
        SessionAwaitingSave = RUNNING_NOTHING;
        WriteCrashState();
        // The strip showed the race's estimates while it ran; from now on it ranks the result
        // just stored (a race finished early has fewer laps than its estimate said).
        UpdateCurrentResults(false);
    }
    if (CountdownStatus != COUNTDOWN_ABORTED)
        CountdownStatus = COUNTDOWN_USER_SUSPENDED;
    LogText(FormCloseName, QStringLiteral("CountdownStatus:=COUNTDOWN_USER_SUSPENDED"));
    if (RaceView() != nullptr)
        RaceView()->HideScreen();
    if (!Cancelled)
        WaitForRaceSounds();
    if (RaceRun.FollowingOverallRace != 0) {
        StartCountdown(0, true);
        RaceCloseWait.Get()(FollowingRacePauseMs);
    }
    if (P.RIDEScoreboardUse)
        UpdateRIDE(P.MaximumCarsInRace);
    if (!Cancelled)
        WaitForRaceSounds();
    UpdateMainScreen();
    if (!Cancelled) {
        LogText(FormCloseName, QStringLiteral("checking to start quick test"));
        if (P.TransponderQuickStartRace && IsDecoderInputMethod(P.RaceInputMethod) && CheckMeetingOver(0) == 0) {
            if (P.StartQuickTestAfterRace != 0) {
                LogText(FormCloseName, QStringLiteral("setting up delay for quick test"));
                QuickTestStartTime = NowDateTime().addSecs(P.StartQuickTestAfterRace);
            } else {
                // At once, before the results are posted: the results window opens beside it.
                StartQuickTestOnItsOwn();
            }
        }
        PostToMainWindow(WM_DISPLAY_RACE_RESULTS, 0, 0);
    }
    if (P.GridCallAfterRace && RaceRun.FollowingOverallRace != 0)
        CallGrids(0, true);
    GridsCalled = false;
    NextRaceCallDone = false;
    AddStatusBarMessage(Cancelled ? QStringLiteral("Race cancelled.") : QStringLiteral("Race finished."), QString());
    if (Cancelled)
        SetupRaceDataIfRaceRunning(false);
}

}  // namespace

TSeam<TRaceCloseWaitRoutine> RaceCloseWait{TRaceCloseWaitRoutine(WaitForRacePageThread)};

void CheckCloseRace(int Reason)
{
    LogText(CloseName, CloseName + QStringLiteral(", ") + QString::number(Reason) + QLatin1Char(' ')
                           + QString::number(RaceRunningState));
    if (RaceRun.RaceCloseStarted)
        return;
    if (!RaceOrPracticeRunning()) {
        LogText(CloseName, QStringLiteral("exiting: ") + QString::number(RaceRunningState));
        return;
    }
    RaceCloseReason = Reason;
    LogText(CloseName, QStringLiteral("running..."));
    RaceRun.RaceCloseStarted = true;
    // A wait of the race (the start's delay, the Super Pole prompt) ends with it.
    DropRaceWait();
    LogText(CloseName, QStringLiteral("Stopping race timer..."));
    RaceTimerStopState = RACE_TIMER_STOP_REQUESTED;
    // The tick runs on this thread: closed from inside a tick, that tick is the last and ends as
    // soon as this returns; closed from anywhere else, no tick is under way. Either way the
    // timer stops here and no tick runs again, so nothing waits for the tick's answer.
    RaceTimerStopState = RACE_TIMER_STOPPED;
    if (RaceView() != nullptr)
        RaceView()->StartRaceTimer(RaceScreenInterval, false);
    LogText(CloseName, QStringLiteral("Stopped race timer"));
    if (RacePreferences != nullptr) {
        const bool Practice = IsPracticeSession(RaceSessionKind);
        const bool Fatal = HTMLviaLANRaceThread != nullptr && HTMLviaLANRaceThread->FatalError;
        if (RacePreferences->HTMLviaLANUse && (Fatal || LocalNetworkPageWanted(*RacePreferences, Practice)))
            StopPageThread();
    }
    LogText(CloseName, QStringLiteral("closing race screen"));
    RaceCloseAllowed = true;
    if (RaceView() != nullptr)
        RaceView()->CloseScreen();
    SoundSetPurgeQueueSize(0);
    MultipleMonitorsShowRaceResults();
}

void CheckCancelRace(bool Ask)
{
    if (!RaceOrPracticeRunning()) {
        LogText(CancelName, QStringLiteral("exiting: ") + QString::number(RaceRunningState));
        return;
    }
    if (RaceRun.RaceScreenClosing) {
        LogText(CancelName, QStringLiteral("already finishing..."));
        return;
    }
    if (IsPracticeSession(RaceSessionKind)) {
        if (RacePreferences != nullptr && !RacePreferences->ExitPracticePassword.isEmpty()) {
            QString Typed;
            const bool Given = RaceOperator().AskPassword(
                QStringLiteral("Practice session is password locked - please supply password?"), Typed);
            // A cancelled prompt stops nothing; the typed text is never logged.
            if (!Given)
                return;
            if (!RacePreferences->CheckExitPracticePassword(Typed)) {
                RaceOperator().ShowMessage(WrongPasswordText);
                return;
            }
        }
        if (Ask
            && !RaceOperator().AskYesNo(QStringLiteral("Practice: Stop Practice"),
                                        QStringLiteral("Stop the practice session?")))
            return;
    } else if (Ask
               && !RaceOperator().AskYesNo(QStringLiteral("Race: Stop race"),
                                           QStringLiteral("Stop this race and prepare for Restart?"))) {
        return;
    }
    CheckCloseRace(CLOSE_CANCELLED);
}

void ForceFinishRace()
{
    LogText(ForceFinishName, ForceFinishName);
    if (RaceRun.RaceScreenClosing) {
        LogText(ForceFinishName, QStringLiteral("already finishing..."));
        return;
    }
    if (CurrentRunRace == nullptr || RacePreferences == nullptr)
        return;
    const TResizeRunRace& Race = *CurrentRunRace;
    const bool BeforeLimit = !LimitReached(Race);
    const int Stage = RaceRun.SuperPoleStage;
    const int Car = RaceRun.SuperPoleCar;
    const bool SuperPoleStep = Race.SuperPole && !(Stage == SUPER_POLE_QUALIFIER && Car == 1);
    int NextCar = Car;
    int NextStage = SUPER_POLE_QUALIFIER;
    if (SuperPoleStep) {
        if (Stage == SUPER_POLE_GROUP_WARMUP) {
            NextCar = SuperPoleLastCar();
            NextStage = SUPER_POLE_INDIVIDUAL_WARMUP;
        } else if (Stage == SUPER_POLE_QUALIFIER) {
            NextCar = Car - 1;
            NextStage = SUPER_POLE_INDIVIDUAL_WARMUP;
        }
    }
    if (BeforeLimit) {
        bool Confirmed = false;
        if (SuperPoleStep) {
            const auto Session = [](int S, int C) {
                const QString Name = CurrentRunRace->Drivers[0]->Name.GetValue(C);
                if (S == SUPER_POLE_GROUP_WARMUP)
                    return QStringLiteral("General Warmup");
                return (S == SUPER_POLE_INDIVIDUAL_WARMUP ? QStringLiteral("Individual Warmup for ")
                                                          : QStringLiteral("Individual Qualifier for "))
                       + Name;
            };
            Confirmed = RaceOperator().AskYesNo(QStringLiteral("Super Pole Session: Finish"),
                                                QStringLiteral("Finish this session (") + Session(Stage, Car)
                                                    + QStringLiteral(") and move to ") + Session(NextStage, NextCar)
                                                    + QStringLiteral(" now and save results?"));
        } else {
            Confirmed = RaceOperator().AskYesNo(QStringLiteral("Race: Finish Race"),
                                                QStringLiteral("Finish this race now and save results?"));
        }
        if (!Confirmed)
            return;
    }
    if (SuperPoleStep) {
        // The race screen's settings may go with the change: what the slave needs is read first.
        const bool TellSlave = RacePreferences->MasterSlaveOption == MASTER_SLAVE_MASTER
                               && RaceSessionKind != QChar(SESSION_OPEN_PRACTICE);
        RunRaceCheckOver(uint16_t(std::max(NextCar, 0)), NextStage);
        if (TellSlave)
            TellSlaveToFinishRace();
        return;
    }
    // A race whose decoder was asked again for what it missed: the operator's finish ends the
    // wait at once, with what the ring holds taken and what did not come named, and the finish
    // rules then close the race as at the wait's own end.
    if (AwaitingResentPassings()) {
        LogText(ForceFinishName, QStringLiteral("the finish ends the wait for the passings sent again"));
        RunRaceTakeWaitingPassings();
        EndResentWaitAtFinish();
        FinishOnceResentPassingsIn();
        RunRaceCheckOver(0, 0);
        return;
    }
    FinishRaceNow();
}

void FinishRaceNow()
{
    if (RacePreferences == nullptr)
        return;
    // The race screen's settings go with the close: what the slave needs is read first.
    const bool TellSlave = RacePreferences->MasterSlaveOption == MASTER_SLAVE_MASTER
                           && RaceSessionKind != QChar(SESSION_OPEN_PRACTICE);
    CheckCloseRace(CLOSE_FORCE_FINISH);
    if (TellSlave)
        TellSlaveToFinishRace();
}

void CloseRaceDialogs()
{
    if (RaceView() != nullptr)
        RaceView()->AbortSessionDialogs({RaceDialogPrefix, PracticeDialogPrefix});
}

namespace {

const QString NoRacePageTitle = QStringLiteral("Current Race");
const QString NoRaceRunningText = QStringLiteral("No race currently running");
const QString NextRaceGridText = QStringLiteral("Grid Listing for the next race:");
const QString EndOfMeetingText = QStringLiteral("End of Meeting.");

// The local-network page once the race has gone: no race running, and the grid of the race to
// come or the end of the meeting. False when it could not be written or copied.
bool WriteNoRacePage(const TPreferences& P, int Reason)
{
    const QFileInfo Page(HTMLviaLANRaceFileName);
    const QString OutputFile = QDir(Page.path()).filePath(Page.completeBaseName());
    const std::unique_ptr<TPrintSystem> Job =
        PrintSystemCreate(NoRacePageTitle, QStringLiteral("L"), OutputFile, CheckHTMLviaLANOutput(QLatin1Char('G')));
    if (!Job)
        return false;
    Job->Print(PRINT_NEW_LINE, QLatin1Char('H'), NoRaceRunningText, false, PRINT_AS_IS);
    Job->Print(PRINT_NEW_LINE, QLatin1Char('H'), QString(), false, PRINT_AS_IS);
    Job->Print(PRINT_CONTINUE, QLatin1Char('D'), QString(), false, PRINT_AS_IS);
    // A finished race hands over to the race after it; a stopped one is run again.
    const int Next = Reason == CLOSE_RACE_OVER || Reason == CLOSE_FORCE_FINISH ? OverallRaceNumber + 1 : OverallRaceNumber;
    const int Row = Next >= 1 && Next <= OverallRaces->RacePointer.GetLength() ? OverallRaces->RacePointer.GetValue(Next) : 0;
    if (Row != 0) {
        Job->Print(PRINT_CONTINUE, QLatin1Char('H'), NextRaceGridText, false, PRINT_AS_IS);
        // Stopped at a frequency clash: the page job is gone and the old page stays.
        if (!PrintGrid(Row, OverallRaces->RoundNo.GetValue(Next), *Job, !P.FrequencyResolutionBRCA, false))
            return false;
    } else {
        Job->Print(PRINT_CONTINUE, QLatin1Char('H'), EndOfMeetingText, false, PRINT_AS_IS);
    }
    Job->PrinterClose(true);
    return CopyFileToHTMLviaLAN(HTMLviaLANRaceFileName);
}

}  // namespace

void FinishRaceScreenClose(TRaceView* View, const QString& ScreenName)
{
    const int Reason = RaceCloseReason;
    LogText(FormCloseName, FormCloseName + QStringLiteral(", ") + QString::number(Reason) + QStringLiteral(",")
                               + (View != nullptr ? ScreenName : QString()));
    RaceRun.RaceScreenClosing = true;
    if (Reason != CLOSE_CANCELLED)
        ForcedTransponderColour = 0;
    // What the race screen opened goes with it.
    if (View != nullptr)
        View->CloseOpenedWindows();
    if (RaceRun.RacePreferencesWindowOpened) {
        RaceRun.RacePreferencesWindowOpened = false;
        if (const std::function<void()> Close = RacePreferencesWindowCloser.Get())
            Close();
    }
    if (RaceRun.RaceOverState == RACE_SCREEN_CLOSING)
        return;
    RaceRun.RaceOverState = RACE_SCREEN_CLOSING;
    if (View == nullptr || ScreenName != OperatorRaceScreenName) {
        LogText(FormCloseName, QStringLiteral("exiting..."));
        return;
    }
    if (RacePreferences == nullptr || CurrentRunRace == nullptr)
        return;
    const TPreferences& P = *RacePreferences;
    const bool Practice = IsPracticeSession(RaceSessionKind);
    AddStatusBarMessage(Practice ? QStringLiteral("Finishing practice...") : QStringLiteral("Finishing race..."), QString());
    CloseRaceDialogs();
    ReleasePageThread();
    if (IsDecoderInputMethod(P.RaceInputMethod)) {
        // A link still lost at the close: what it kept from the race is named once.
        NameWhatALostLinkMissed();
        StopTransponders();
    }
    View->HideScreen();
    if (P.MasterSlaveOption == MASTER_SLAVE_MASTER && RaceSessionKind != QChar(SESSION_OPEN_PRACTICE)
        && Reason == CLOSE_CANCELLED)
        TellSlaveToCancelRace();
    CloseMultipleMonitorRaceScreens();
    if (P.RunRaceShowModally || !P.ExitPracticePassword.isEmpty())
        View->EnableOtherWindows();
    if (!Practice && LocalNetworkPageWanted(P, false))
        if (!WriteNoRacePage(P, Reason))
            LogText(FormCloseName, QStringLiteral("error writing no race output file"));
    EnableRaceStartControls(true);
    if (Practice) {
        // Every practice start turned the open-practice controls off.
        EnablePracticeStartControls(true);
        FinishRunningPractice(P, Reason);
    } else {
        FinishRunningRace(P, Reason);
    }
    LogText(FormCloseName, QStringLiteral("exit"));
}
