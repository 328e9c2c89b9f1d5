#include "race/RaceTick.h"

#include "kit/tvBoundaryRecorder.h"
#include "decoder/DecoderLink.h"
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "output/PrintJob.h"
#include "output/PrintSettings.h"
#include "decoder/PassingBuffer.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "platform/SpeechEngineRecording.h"
#include "platform/WindowMessages.h"
#include "progression/RaceResultFile.h"
#include "race/CloseRace.h"
#include "race/Countdown.h"
#include "race/FinishRules.h"
#include "race/RacePage.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RaceWaits.h"
#include "race/RunRaceForm.h"
#include "support/TestSupport.h"

#include "RaceScreenTest.h"
#include "RunRaceFormTestAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>

#include "kit/tvCustomDialogForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A keyboard race of six cars on an offscreen race screen; the clock stands still and each tick
// moves it on; results go to a meeting folder in the temporary area.
class RaceTickTest : public TRaceRunTest {
protected:
    void SetUp() override
    {
        TRaceRunTest::SetUp();
        FOldLocalNetworkFolder = HTMLviaLANFolder;
        FOldLocalNetworkWork = HTMLviaLANTemp;
        HTMLviaLANFolder = Path(QStringLiteral("lan"));
        HTMLviaLANTemp = Path(QStringLiteral("lanwork"));
        QDir().mkpath(HTMLviaLANFolder);
    }
    void TearDown() override
    {
        HTMLviaLANFolder = FOldLocalNetworkFolder;
        HTMLviaLANTemp = FOldLocalNetworkWork;
        HTMLviaLANRaceFileName.clear();
        TRaceRunTest::TearDown();
    }

    // Starts the race: timed (Minutes) or of Laps laps.
    void Start(int Minutes, int Laps = 0)
    {
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_RACE), 0);
        ASSERT_TRUE(RunRaceForm);
        SetRaceLength(Laps, Minutes);
        // The screen's timer runs, but only while a wait of the race runs the events; the test
        // calls the tick itself on the moved clock.
        Recorded.Clear();
    }
    // Moves the clock on and runs one tick.
    void Tick(int64_t Ms)
    {
        AdvanceClockForTest(Ms);
        if (RunRaceForm)
            RunRaceForm->RunRaceTimerTimer();
    }
    void Key(int Car)
    {
        if (RunRaceForm && RacePreferences != nullptr)
            RunRaceForm->RunRaceStringGridKeyPress(RacePreferences->CarKey.GetValue(Car));
    }
    // Puts Thread in place of the page thread the start made, which ends first.
    static void ReplacePageThread(TRacePageThread* Thread)
    {
        if (TRacePageThread* Started = HTMLviaLANRaceThread) {
            Started->RequestStop();
            Started->wait();
            delete Started;
            // Its last page is not the stand-in's.
            QFile::remove(HTMLviaLANRaceFileName);
        }
        HTMLviaLANRaceThread = Thread;
    }
    QString LowerNote(int Car) const
    {
        const int Row = 2 * std::abs(Cars().RacePosition.GetValue(Car));
        return TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceStringGrid()->Cells(4, Row);
    }

private:
    QString FOldLocalNetworkFolder;
    QString FOldLocalNetworkWork;
};

TEST_F(RaceTickTest, InterimCopiesAreSavedEveryIntervalUntilTheFinish)
{
    LivePreferences->SaveRaceInterval = 15;
    LivePreferences->MaximumLastLap = 0;
    LivePreferences->ForceFinishInterval = 0;
    Start(40);
    Tick(1000);
    Key(1);
    int InterimSaves = 0;
    int32_t NextSave = RaceRun.NextInterimSaveAt;
    for (int Second = 0; Second < 45 * 60 && RunRaceForm; Second += 10) {
        Tick(10000);
        if (RaceRun.NextInterimSaveAt != NextSave) {
            ++InterimSaves;
            NextSave = RaceRun.NextInterimSaveAt;
        }
        if (Second % 60 == 0) {
            for (int Car = 1; Car <= 6; ++Car)
                Key(Car);
        }
        if (CurrentRunRace->RaceElap > 40 * 60000 + 1000)
            break;
    }
    // The timed copies came at 15 and 30 minutes, not at 45 (after the finish); each lap taken
    // is in the copy as well.
    const QStringList Interim = ResultFiles(QStringLiteral("*") + InterimResultExt);
    ASSERT_EQ(Interim, QStringList({QStringLiteral("Race Result01") + InterimResultExt}));
    EXPECT_EQ(InterimSaves, 2);
    std::unique_ptr<TResizeRunRace> Copy;
    LoadRaceResult(Copy, QDir(SaveDirectory).filePath(Interim.first()), false, false);
    EXPECT_EQ(Copy->Drivers[0]->LapsDone.GetValue(1), Cars().LapsDone.GetValue(1));
    // Every car has finished: the race closed and its file took the first free number.
    Tick(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    const QStringList Saved = ResultFiles(QStringLiteral("*.dat"));
    ASSERT_EQ(Saved.size(), 1);
    EXPECT_EQ(QFileInfo(DelayedPrintResultFile).fileName(), Saved.first());
}

// Every flashing interval the improvers' marks and the "Improving" label turn together; without
// the setting neither does.
TEST_F(RaceTickTest, TheImprovingLabelFlashesWithTheImprovers)
{
    for (const bool Flash : {true, false}) {
        SCOPED_TRACE(Flash);
        LivePreferences->FlashImprovers = Flash;
        LivePreferences->FlashImproversInterval = 500;
        Start(5);
        RunRaceForm->show();
        Tick(1000);
        Key(1);
        Key(2);
        Cars().Improving.SetValue(2, 1);
        EXPECT_FALSE(RunRaceForm->ImprovingLabelShown());
        QList<bool> Red;
        QList<int> Marks;
        for (int Turn = 0; Turn < 3; ++Turn) {
            Tick(600);
            Red << (RunRaceForm->ImprovingLabelShown() && RunRaceForm->ImprovingLabelRed());
            Marks << Cars().Improving.GetValue(2);
        }
        if (Flash) {
            EXPECT_TRUE(RunRaceForm->ImprovingLabelShown());
            EXPECT_EQ(Red, QList<bool>({true, false, true}));
            EXPECT_EQ(Marks, QList<int>({2, 1, 2}));
            EXPECT_EQ(Cars().Improving.GetValue(1), 0) << "a car not improving is never marked";
        } else {
            EXPECT_FALSE(RunRaceForm->ImprovingLabelShown());
            EXPECT_EQ(Marks, QList<int>({1, 1, 1}));
        }
        CheckCloseRace(CLOSE_CANCELLED);
        QCoreApplication::processEvents();
    }
}

TEST_F(RaceTickTest, StopAsksClosesWithoutAFileAndSaysTheRaceIsCancelled)
{
    Start(5);
    Tick(1000);
    Key(1);
    Tick(20000);
    Key(1);
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Stop this race and prepare for Restart?"));
    RunRaceForm->CancelAndRestart2Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(RaceRunningState, RUNNING_NOTHING);
    EXPECT_EQ(RaceCloseReason, CLOSE_CANCELLED);
    EXPECT_TRUE(ResultFiles(QStringLiteral("*")).isEmpty());
    EXPECT_EQ(MainWindow.Count(WM_DISPLAY_RACE_RESULTS), 0);
    EXPECT_TRUE(Spoken().join(QLatin1Char('|')).contains(QStringLiteral("Race cancelled, drivers please stop")))
        << Spoken().join(QLatin1Char('|')).toStdString();

    // Declined, nothing happens.
    ResetRaceState();
    delete RunRaceForm.data();
    Start(5);
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Stop this race and prepare for Restart?"));
    RunRaceForm->CancelAndRestart2Click();
    EXPECT_EQ(RaceRunningState, RUNNING_RACE);
}

TEST_F(RaceTickTest, ACarThatStoppedIsGivenTheLastLapLimitAsManualTime)
{
    LivePreferences->AdjustDNFDrivers = QLatin1Char('M');
    LivePreferences->MaximumLastLap = 30;
    LivePreferences->ForceFinishInterval = 0;
    Start(5);
    Tick(0);
    for (int Car = 1; Car <= 6; ++Car)
        Key(Car);
    // Car 2 stops at 4:40; the others run on past the five minutes.
    while (CurrentRunRace->RaceElap < 280000) {
        Tick(20000);
        for (int Car = 1; Car <= 6; ++Car)
            Key(Car);
    }
    ASSERT_EQ(Cars().FinalTime.GetValue(2), 280000);
    Tick(25000);
    for (int Car = 1; Car <= 6; ++Car)
        if (Car != 2)
            Key(Car);
    RunRaceForm->Forcefinish1Click();
    QCoreApplication::processEvents();
    ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    EXPECT_EQ(Cars().FinalTime.GetValue(2), 330000);
    EXPECT_DOUBLE_EQ(Cars().ManualTimes.GetValue(2), 50.0);
    std::unique_ptr<TResizeRunRace> Read;
    ASSERT_TRUE(LoadRaceResult(Read, DelayedPrintResultFile, false, false));
    EXPECT_DOUBLE_EQ(Read->Drivers[0]->ManualTimes.GetValue(2), 50.0);
}

TEST_F(RaceTickTest, ManualLapsAreStoredAndListed)
{
    Start(5);
    Tick(1000);
    Key(3);
    Tick(20000);
    Key(3);
    const int Run = Cars().LapsDone.GetValue(3);
    Cars().ManualLaps.SetValue(3, 2);
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Finish this race now and save results?"));
    RunRaceForm->Forcefinish1Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Cars().LapsDone.GetValue(3), Run + 2);
    EXPECT_TRUE(Dialogs.Texts().join(QLatin1Char('|')).contains(ManualAdjustmentsText + QStringLiteral("3 ")));
}

TEST_F(RaceTickTest, RemainingTimeCallsRoundLateSecondsUpToTheMinute)
{
    struct TCase {
        int Seconds, Minutes, Rest;
    } Cases[] = {{177, 3, 0}, {175, 2, 55}, {60, 1, 0}, {59, 1, 0}, {5, 0, 5}, {0, 0, 0}};
    for (const TCase& Case : Cases) {
        int Minutes = -1;
        int Rest = -1;
        SplitRemainingCall(Case.Seconds, Minutes, Rest);
        EXPECT_EQ(Minutes, Case.Minutes) << Case.Seconds;
        EXPECT_EQ(Rest, Case.Rest) << Case.Seconds;
    }
}

TEST_F(RaceTickTest, TheStopHandshakeEndsWithTheTickStoppedWhicheverTickSeesIt)
{
    Start(5);
    Tick(1000);
    RaceTimerStopState = RACE_TIMER_STOP_REQUESTED;
    Tick(50);
    EXPECT_EQ(RaceTimerStopState, RACE_TIMER_STOPPED);
    const int64_t Elapsed = CurrentRunRace->RaceElap;
    Tick(50);
    // A stopped tick does nothing more.
    EXPECT_EQ(CurrentRunRace->RaceElap, Elapsed);
}

// A page thread that ignores the stop until the test lets it go; it tells when it is destroyed.
class TStubbornPageThread : public TRacePageThread {
public:
    explicit TStubbornPageThread(std::atomic<bool>& Destroyed) : FDestroyed(Destroyed) {}
    ~TStubbornPageThread() override { FDestroyed = true; }
    QSemaphore Release;

protected:
    void run() override { Release.acquire(); }

private:
    std::atomic<bool>& FDestroyed;
};

// The close runs no window events and waits for no tick (the tick runs on the same thread, so
// none is under way); a page thread that will not stop is waited for only its bounded turns.
TEST_F(RaceTickTest, ACloseWaitsForNoTickAndAPageThreadThatWillNotStopDoesNotBlockIt)
{
    LivePreferences->HTMLviaLANUse = true;
    LivePreferences->HTMLCurrentRace = QLatin1Char('A');
    Start(5);
    Tick(1000);
    // No tick would answer the close.
    RunRaceForm->StartRaceTimer(RaceScreenInterval, false);
    std::atomic<bool> Destroyed{false};
    auto* Thread = new TStubbornPageThread(Destroyed);
    ReplacePageThread(Thread);
    Thread->start();
    int Turns = 0;
    // Each tick steps the indicator in status panel 3.
    const QString IndicatorBefore = RunRaceForm->StatusPanel(3);
    const TScopedSeam<TRaceCloseWaitRoutine> Wait(RaceCloseWait, [&Turns](int) { ++Turns; });
    CheckCloseRace(CLOSE_FORCE_FINISH);
    EXPECT_GE(Turns, CloseWaitTurns);
    EXPECT_LE(Turns, CloseWaitTurns + 1);
    EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    EXPECT_EQ(RaceTimerStopState, RACE_TIMER_STOPPED);
    ASSERT_TRUE(RunRaceForm);
    EXPECT_EQ(RunRaceForm->StatusPanel(3), IndicatorBefore) << "no tick ran inside the close";
    EXPECT_TRUE(Dialogs.Texts().filter(QStringLiteral("Timed out")).isEmpty());
    EXPECT_EQ(HTMLviaLANRaceThread, nullptr);
    // The thread still runs and is still there; once its run ends it goes.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Destroyed);
    Thread->Release.release();
    // A generous limit against a hang, not a measure of speed.
    for (int i = 0; i < 500 && !Destroyed; ++i) {
        QEventLoop Loop;
        QTimer::singleShot(10, &Loop, &QEventLoop::quit);
        Loop.exec();
    }
    EXPECT_TRUE(Destroyed);
}

// Types Text into the password prompt once it shows and ends it with OK or Cancel.
void AnswerPasswordPrompt(const QString& Text, bool Ok)
{
    // The timer looks every 10 ms and goes once it has answered.
    auto* Looker = new QTimer(QCoreApplication::instance());
    QObject::connect(Looker, &QTimer::timeout, Looker, [Looker, Text, Ok] {
        for (QWidget* Window : QApplication::topLevelWidgets()) {
            auto* Dialog = qobject_cast<TCustomDialogForm*>(Window);
            if (Dialog == nullptr || !Dialog->isVisible() || Dialog->windowTitle() != QStringLiteral("Password"))
                continue;
            if (auto* Edit = Dialog->findChild<QLineEdit*>())
                Edit->setText(Text);
            Dialog->SetModalResult(Ok ? mrOk : mrCancel);
            Looker->stop();
            Looker->deleteLater();
            return;
        }
    });
    Looker->start(10);
}

TEST_F(RaceTickTest, APasswordLockedPracticeStopsOnlyForTheRightPassword)
{
    LivePreferences->SetExitPracticePassword(QStringLiteral("pit lane"));
    struct TCase {
        const char* Typed;
        bool Ok;
        bool Stops;
        bool Nope;
    } Cases[] = {{"wrong", true, false, true}, {"pit lane", false, false, false}, {"pit lane", true, true, false}};
    for (const TCase& Case : Cases) {
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_OPEN_PRACTICE), 0);
        ASSERT_TRUE(RunRaceForm);
        const int NopesBefore = int(Dialogs.Texts().count(WrongPasswordText));
        AnswerPasswordPrompt(QString::fromUtf8(Case.Typed), Case.Ok);
        CheckCancelRace(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(RaceRunningState == RUNNING_NOTHING, Case.Stops) << Case.Typed << Case.Ok;
        EXPECT_EQ(int(Dialogs.Texts().count(WrongPasswordText)) - NopesBefore, Case.Nope ? 1 : 0) << Case.Typed;
        delete RunRaceForm.data();
        RaceRunningState = RUNNING_NOTHING;
        ResetRaceState();
    }
}

// The Super Pole race of SetUpSuperPole on the race window.
class SuperPoleTest : public RaceTickTest {
protected:
    void SetUp() override
    {
        RaceTickTest::SetUp();
        SetUpSuperPole();
    }
    void TearDown() override
    {
        // Each stage change restarted the decoder link.
        StopTransponders();
        RaceTickTest::TearDown();
    }
    void StartSuperPole()
    {
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_RACE), 0);
        ASSERT_TRUE(RunRaceForm);
        ASSERT_TRUE(CurrentRunRace->SuperPole);
        MinimumLapTime = 0;
    }
};

// On the race window the prompt is its own dialog with the rest locked: the window's tick counts
// it down on the moved clock, its real buttons pause, resume and start the session at once.
TEST_F(SuperPoleTest, ThePromptCountsPausesResumesAndStartsAtOnce)
{
    LivePreferences->SuperPoleGap = 2;
    StartSuperPole();
    // The general warm-up runs out.
    for (int Turn = 0; Turn < 100 && RunRaceForm->SuperPolePrompt() == nullptr; ++Turn)
        Tick(5000);
    TCustomDialogForm* Prompt = RunRaceForm->SuperPolePrompt();
    ASSERT_NE(Prompt, nullptr);
    EXPECT_TRUE(Prompt->isVisible());
    EXPECT_EQ(Prompt->windowTitle(), QStringLiteral("Waiting to start Super Pole..."));
    EXPECT_EQ(Prompt->OKButton->text(), QStringLiteral("Start Session"));
    EXPECT_EQ(Prompt->CancelButton->text(), QStringLiteral("Pause Counter"));
    EXPECT_EQ(Prompt->ProgressBar->maximum(), 8);
    EXPECT_EQ(Prompt->ProgressBar->value(), 8);
    EXPECT_TRUE(RunRaceForm->RaceTimerActive()) << "its tick moves the prompt on";
    EXPECT_FALSE(RunRaceForm->isEnabled()) << "the rest of the program is locked";
    EXPECT_EQ(RaceRun.SuperPoleStage, SUPER_POLE_INDIVIDUAL_WARMUP);

    QList<int> Bars;
    QStringList PauseTexts;
    Tick(750);
    Bars.append(Prompt->ProgressBar->value());
    QTest::mouseClick(Prompt->CancelButton, Qt::LeftButton);
    PauseTexts.append(Prompt->CancelButton->text());
    Tick(1000);
    Bars.append(Prompt->ProgressBar->value());
    QTest::mouseClick(Prompt->CancelButton, Qt::LeftButton);
    PauseTexts.append(Prompt->CancelButton->text());
    Tick(250);
    Bars.append(Prompt->ProgressBar->value());
    QTest::mouseClick(Prompt->OKButton, Qt::LeftButton);
    EXPECT_EQ(RaceRun.SuperPolePromptState, SUPER_POLE_PROMPT_START_NOW);
    Tick(50);
    EXPECT_EQ(RunRaceForm->SuperPolePrompt(), nullptr);
    EXPECT_EQ(Bars, QList<int>({5, 5, 4}));
    EXPECT_EQ(PauseTexts, QStringList({QStringLiteral("Start Counter"), QStringLiteral("Pause Counter")}));
    EXPECT_TRUE(RunRaceForm->isEnabled());
    EXPECT_TRUE(RunRaceForm->RaceTimerActive());
    EXPECT_FALSE(RaceRun.SuperPoleChanging);
    EXPECT_EQ(RunRaceForm->RaceDetails(), QStringLiteral("Buggy Warmup Eve Ford"));
    CheckCloseRace(CLOSE_CANCELLED);
    QCoreApplication::processEvents();
}

// Counted out without a press: the session starts on the tick after SuperPoleGap seconds.
TEST_F(SuperPoleTest, ThePromptEndsAfterItsSecondsOfCounting)
{
    LivePreferences->SuperPoleGap = 3;
    StartSuperPole();
    for (int Turn = 0; Turn < 100 && RunRaceForm->SuperPolePrompt() == nullptr; ++Turn)
        Tick(5000);
    ASSERT_NE(RunRaceForm->SuperPolePrompt(), nullptr);
    Tick(2999);
    EXPECT_NE(RunRaceForm->SuperPolePrompt(), nullptr);
    EXPECT_TRUE(RaceRun.SuperPoleChanging);
    Tick(1);
    EXPECT_EQ(RunRaceForm->SuperPolePrompt(), nullptr);
    EXPECT_FALSE(RaceRun.SuperPoleChanging);
    CheckCloseRace(CLOSE_CANCELLED);
    QCoreApplication::processEvents();
}

// The random delay of a start on the race window: its text in the status bar, a beep each
// second from the window's tick, then the race's clock starts.
TEST_F(RaceTickTest, TheStartDelayBeepsFromTheWindowsTick)
{
    RaceData->UseRandomStart.SetValue(1, true);
    LivePreferences->RaceDelayStart1 = 2;
    LivePreferences->RaceDelayStart2 = 2;
    LivePreferences->RandomRaceStartBeeps = 1;
    LivePreferences->RandomRaceStartSpread = 0;
    LivePreferences->WavRaceDelayBeep1.UseSpeech = true;
    LivePreferences->WavRaceDelayBeep1.SpeechText = QStringLiteral("beep");
    LivePreferences->WavRaceDelayBeep2 = LivePreferences->WavRaceDelayBeep1;
    RunRaceInitLoad();
    RunRaceStart(QChar(SESSION_RACE), 0);
    ASSERT_TRUE(RunRaceForm);
    EXPECT_TRUE(RunRaceForm->isVisible());
    EXPECT_EQ(RunRaceForm->StatusPanel(2), QStringLiteral("Delayed race start ... (2000)"));
    EXPECT_TRUE(RunRaceForm->RaceTimerActive());
    QList<int> Beeped;
    for (int Step = 0; Step < 6; ++Step) {
        Tick(500);
        Beeped.append(int(Spoken().filter(QStringLiteral("beep")).size()));
    }
    EXPECT_EQ(Beeped, QList<int>({0, 1, 1, 2, 2, 3}));
    EXPECT_TRUE(RunRaceForm->StatusPanel(2).isEmpty());
    EXPECT_EQ(TimeStampToDateTime(RaceStartTime), NowDateTime());
    EXPECT_TRUE(RunRaceForm->RaceTimerActive());
}

// A decoder that re-sends a whole ring of passings at once (as after a reconnect): the tick
// takes one a tick, and every one becomes a passing of the race, in order, none twice.
// The page is handed over only when it is due and the thread has written the one before; the
// index page is rewritten once, when the page file first exists.
TEST_F(RaceTickTest, TheTickHandsTheIdlePageThreadTheScreenWhenThePageIsDue)
{
    LivePreferences->HTMLviaLANUse = true;
    LivePreferences->HTMLCurrentRace = QLatin1Char('A');
    LivePreferences->HTMLviaLANRaceResend = 2000;
    MeetingDescription = QStringLiteral("Summer Club Meeting");
    Start(5);
    auto* Thread = new TRacePageThread;
    ReplacePageThread(Thread);
    Tick(0);
    Key(1);
    Key(2);
    Tick(1000);
    EXPECT_FALSE(Thread->PageRequested);

    Tick(1500);
    ASSERT_TRUE(Thread->PageRequested);
    EXPECT_EQ(RaceRun.HTMLviaLANNextSendAt, 4000);
    const TtvStringGrid& Grid = *TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceStringGrid();
    const THTMLRacePassedData& Page = HTMLviaLANRaceData;
    EXPECT_EQ(Page.RaceHeading1, QStringLiteral("Summer Club Meeting"));
    EXPECT_EQ(Page.RaceHeading2, RunRaceForm->RaceDetailsText());
    // Keyed laps: the car number heading has no second line, so the transponder's is empty.
    ASSERT_EQ(Page.HeaderRow.size(), RacePageColumns);
    EXPECT_EQ(Page.HeaderRow.at(0), QStringLiteral("Pos'n"));
    EXPECT_EQ(Page.HeaderRow.at(1), QString());
    EXPECT_EQ(Page.HeaderRow.at(3), QStringLiteral("Name"));
    EXPECT_EQ(Page.HeaderRow.at(4), QStringLiteral("Details"));
    EXPECT_EQ(Page.HeaderRow.at(9), QStringLiteral("Gap to Leader"));
    const int Shown = (Grid.RowCount() - 1) / 2;
    ASSERT_EQ(Page.CellData.size(), RacePageColumns);
    ASSERT_EQ(Page.CellData.at(0).size(), Shown);
    // Each page column from the upper or the lower row of the car.
    const QList<std::pair<int, int>> Sources = {{0, 1}, {1, 2}, {2, 1}, {4, 1}, {4, 2}, {5, 1}, {6, 1}, {7, 2}, {7, 1}, {8, 2}};
    for (int Car = 0; Car < Shown; ++Car)
        for (int Column = 0; Column < RacePageColumns; ++Column)
            EXPECT_EQ(Page.CellData.at(Column).at(Car),
                      Grid.Cells(Sources[Column].first, 2 * Car + Sources[Column].second)) << Car << "," << Column;
    EXPECT_EQ(Page.CellData.at(3).at(0), SixDrivers().at(0));
    const QStringList Times = RunRaceForm->TimeLabelTexts();
    EXPECT_EQ(QStringList({Page.RemainingLabel, Page.RemainingTime, Page.ElapsedLabel, Page.ElapsedTime}), Times);
    const QString FirstElapsed = Page.ElapsedTime;
    EXPECT_FALSE(FirstElapsed.trimmed().isEmpty());
    const QString IndexPage = QDir(HTMLviaLANFolder).filePath(IndexFile + QStringLiteral(".html"));
    EXPECT_FALSE(QFile::exists(IndexPage));

    // The thread is still writing: nothing is touched however late the page is.
    Tick(3000);
    EXPECT_EQ(Page.ElapsedTime, FirstElapsed);
    EXPECT_EQ(RaceRun.HTMLviaLANNextSendAt, 4000);

    // Written: the next one goes out, and the index page names the file now there.
    WriteFileBytes(HTMLviaLANRaceFileName, "<HTML></HTML>");
    Thread->PageRequested = false;
    Tick(50);
    EXPECT_TRUE(Thread->PageRequested);
    EXPECT_EQ(Page.ElapsedTime, RunRaceForm->TimeLabelTexts().at(3));
    EXPECT_NE(Page.ElapsedTime, FirstElapsed);
    EXPECT_EQ(RaceRun.HTMLviaLANNextSendAt, 6000);
    EXPECT_TRUE(QFile::exists(IndexPage));
    // Once only: a removed index page is not written again.
    QFile::remove(IndexPage);
    Thread->PageRequested = false;
    Tick(2000);
    EXPECT_TRUE(Thread->PageRequested);
    EXPECT_FALSE(QFile::exists(IndexPage));

    // The close lets go of the thread.
    RunRaceForm->Forcefinish1Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(HTMLviaLANRaceThread, nullptr);
}

// After the race the page tells that none runs, with the grid of the race to come: the next
// one after a finish, the same one after a stop, the end of the meeting after the last.
TEST_F(RaceTickTest, TheCloseLeavesTheLocalNetworkPageSayingNoRaceRuns)
{
    struct TCase {
        const char* Name;
        bool Stop;
        bool LastRace;
        QStringList Grid;     // the listed race row and round; empty: the end of the meeting
    };
    const TCase Cases[] = {
        {"finished", false, false, {"2", "1"}},
        {"stopped", true, false, {"1", "1"}},
        {"finished, the last race", false, true, {}},
    };
    LivePreferences->HTMLviaLANUse = true;
    LivePreferences->HTMLCurrentRace = QLatin1Char('A');
    const QString WorkPage = QDir(Path(QStringLiteral("lanwork"))).filePath(QStringLiteral("Print_Current_Race"));
    const QString LanPage = QDir(HTMLviaLANFolder).filePath(QStringLiteral("Print_Current_Race.html"));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        OverallRaces->RacePointer.SetValue(2, Case.LastRace ? 0 : 2);
        RaceRunningState = RUNNING_NOTHING;
        Start(5);
        ASSERT_EQ(HTMLviaLANRaceFileName, WorkPage + QStringLiteral(".html"));
        Tick(1000);
        // The print job writes the page; here it stands as the job would leave it.
        WriteFileBytes(HTMLviaLANRaceFileName, "<HTML>No race</HTML>");
        QFile::remove(LanPage);
        Recorded.Clear();
        if (Case.Stop)
            RunRaceForm->CancelAndRestart2Click();
        else
            RunRaceForm->Forcefinish1Click();
        QCoreApplication::processEvents();
        ASSERT_EQ(RaceRunningState, Case.Stop ? RUNNING_NOTHING : RUNNING_RACE_FINISHED);

        // Grid listings go to the local network always (HTMLGrids 'A'), so the job asks for the copy.
        ASSERT_EQ(LivePreferences->HTMLGrids, u'A');
        ASSERT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")),
                  QList<QStringList>({{QStringLiteral("Current Race"), QStringLiteral("L"), WorkPage,
                                       BoundaryArgument(LivePreferences->HTMLviaLANUse)}}));
        const QString End = QString::number(PRINT_NEW_LINE);
        const QString Here = QString::number(PRINT_CONTINUE);
        const QString AsIs = QString::number(PRINT_AS_IS);
        QList<QStringList> Items = {{End, "H", QStringLiteral("No race currently running"), "False", AsIs},
                                    {End, "H", "", "False", AsIs},
                                    {Here, "D", "", "False", AsIs}};
        Items.append(QStringList{Here, "H",
                                 Case.Grid.isEmpty() ? QStringLiteral("End of Meeting.") : QStringLiteral("Grid Listing for the next race:"),
                                 "False", AsIs});
        const QList<QStringList> Printed = Recorded.Arguments(QStringLiteral("Print"));
        EXPECT_EQ(Printed.mid(0, Items.size()), Items);
        // The grid listing follows, headed by its race row's class and group.
        QStringList GridHeadings;
        for (const QStringList& Item : Printed.mid(Items.size()))
            if (Item[0] == QStringLiteral("1") && Item[1] == QStringLiteral("H"))
                GridHeadings << Item[2];
        if (Case.Grid.isEmpty()) {
            EXPECT_EQ(Printed.size(), Items.size());
        } else {
            const int Row = Case.Grid[0].toInt();
            ASSERT_EQ(GridHeadings.size(), 1);
            EXPECT_TRUE(GridHeadings[0].startsWith(RaceData->Name.GetValue(Row).trimmed() + QLatin1Char(' ')
                                                   + RaceData->Group.GetValue(Row)))
                << GridHeadings[0].toStdString();
        }
        EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrinterClose")), QList<QStringList>({{BoundaryArgument(true)}}));
        // Then the page goes to the local-network folder.
        EXPECT_TRUE(QFile::exists(LanPage));
        // The results display and the countdown of a finished race play no part here.
        RaceRunningState = RUNNING_NOTHING;
    }
}

}  // namespace
