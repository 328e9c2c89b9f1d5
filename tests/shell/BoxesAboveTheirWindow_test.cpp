// A box stands over the window it was raised from, and that window is in front and active again
// once the box is answered: the race screen, the meeting setup screen, the driver database
// window, the track records, the driver point scores, the results window of the race just run,
// the print preview and the settings overview, each as a user works it on a 1366x768 desktop held
// by openbox, with real clicks and keys. The windows the program opens itself (the transponder
// emulation, the quick transponder test) come in front of the main window, never over a waiting
// box. The stacking and the active window are read from the window system. Each case runs again
// in a process of its own on that display.

#include "DesktopBoxesTest.h"

#include "kit/tvClock.h"
#include "kit/tvCommaText.h"
#include "kit/tvFTP.h"
#include "kit/tvWindowUtilities.h"
#include "decoder/TransponderTest.h"
#include "meeting/MeetingResultsServices.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"
#include "output/PrintJob.h"
#include "platform/Printers.h"
#include "platform/WindowMessages.h"
#include "race/Countdown.h"
#include "race/RaceStart.h"
#include "results/ResultsServices.h"
#include "resultswindow/ResultsCorrection.h"
#include "setup/DriverDatabaseWindow.h"
#include "shell/LogFileTools.h"
#include "support/RecordingPrintJob.h"

namespace {

class BoxesAboveTheirWindowTest : public TDesktopBoxesTest {
protected:
    // The box Control raises from Window (saying Says, when given) stands above Window, which
    // stands where it stood (above the main window); once answered Window is in front and active
    // again.
    void ExpectBoxAboveAndWindowBack(QWidget* Window, const QString& Command, const QStringList& Answers,
                                     const QString& Says = QString())
    {
        SCOPED_TRACE(Command.toStdString());
        ASSERT_NE(Window, nullptr);
        ASSERT_TRUE(InFront(Window)) << StackText(WindowsOnThisDisplay(), ActiveWindowOnThisDisplay());
        // Where the control stands once the window manager and the program have done placing it.
        ASSERT_TRUE(SettledFrameOf(Window).isValid());
        const std::optional<QPoint> Control = CommandPoint(Window, Command);
        ASSERT_TRUE(Control.has_value());
        const TBoxSeen Seen = RaiseAndAnswer(*Control, Answers);
        ASSERT_TRUE(Seen.Seen) << "no box";
        EXPECT_TRUE(Seen.Answered) << Seen.Title.toStdString();
        // The box shows its lines apart as the text's own line breaks part them.
        EXPECT_TRUE(QString(Seen.Text).remove(QLatin1Char('\r')).contains(QString(Says).remove(QLatin1Char('\r'))))
            << Seen.Text.toStdString();
        const QString Id = ManagedIdOf(Window);
        const QString Main = ManagedIdOf(MainForm);
        EXPECT_EQ(Seen.Active, Seen.Id) << Seen.Title.toStdString() << StackText(Seen.Stack, Seen.Active);
        EXPECT_LT(StackPlace(Seen.Stack, Seen.Id), StackPlace(Seen.Stack, Id))
            << Seen.Title.toStdString() << StackText(Seen.Stack, Seen.Active);
        EXPECT_LT(StackPlace(Seen.Stack, Id), StackPlace(Seen.Stack, Main))
            << "the main window came over the window the box was raised from" << StackText(Seen.Stack, Seen.Active);
        EXPECT_TRUE(InFront(Window)) << "after " << Seen.Title.toStdString()
                                     << StackText(WindowsOnThisDisplay(), ActiveWindowOnThisDisplay());
        const QList<TManagedWindow> After = WindowsOnThisDisplay();
        EXPECT_LT(StackPlace(After, Id), StackPlace(After, Main)) << StackText(After, ActiveWindowOnThisDisplay());
    }
};

// The race screen's Stop and Finish ask first; answered No, the race screen is in front and takes
// the keys: laps typed then count.
TEST_F(BoxesAboveTheirWindowTest, TheRaceScreensQuestionsLeaveItInFrontTakingTheLaps)
{
    if (!InProcessUnderWindowManager())
        return;
    RunRaceInitLoad();
    ASSERT_NE(RunRaceForm.data(), nullptr);
    RunRaceStart(QChar(SESSION_RACE), 0);
    ASSERT_NE(RunRaceForm.data(), nullptr);
    // A slow tick, as a busy machine runs it: the keys typed are taken at the next.
    RunRaceForm->StartRaceTimer(1000, true);
    RunRaceForm->show();
    RunRaceForm->raise();
    RunRaceForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(RunRaceForm));
    for (const char* Command : {"CancelToolButton", "ForceFinishToolButton"})
        ExpectBoxAboveAndWindowBack(RunRaceForm, QString::fromLatin1(Command), {QStringLiteral("No")});
    ASSERT_TRUE(RunRaceForm);
    TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
    const int Before1 = Cars.LapsDone.GetValue(1);
    const int Before2 = Cars.LapsDone.GetValue(2);
    PressKeysOnThisDisplay(QStringLiteral("1"));
    PressKeysOnThisDisplay(QStringLiteral("2"));
    EXPECT_TRUE(WaitUntil([&] { return Cars.LapsDone.GetValue(1) > Before1 && Cars.LapsDone.GetValue(2) > Before2; }))
        << Cars.LapsDone.GetValue(1) << " " << Cars.LapsDone.GetValue(2);
}

// The meeting setup screen's boxes stand over it, and it is back in front after each; clicked
// behind, the main window's Setup Meeting brings it forward again.
TEST_F(BoxesAboveTheirWindowTest, TheSetupScreensBoxesLeaveItInFrontAndTheMainWindowBringsItForward)
{
    if (!InProcessUnderWindowManager())
        return;
    const std::optional<QPoint> SetupMeeting = CommandPoint(MainForm, QStringLiteral("SetupRacesButton"));
    ASSERT_TRUE(SetupMeeting.has_value());
    ClickOnThisDisplay(*SetupMeeting);
    ASSERT_TRUE(WaitUntil([] { return SetupMeetingsForm && SetupMeetingsForm->isVisible(); }));
    ExpectBoxAboveAndWindowBack(SetupMeetingsForm, QStringLiteral("RollbackDataMenu"),
                                {QStringLiteral("Cancel"), QStringLiteral("No"), QStringLiteral("OK")});
    // The main window brought forward as a user switches windows, then its tool bar's Setup
    // Meeting.
    PressKeysOnThisDisplay(QStringLiteral("alt+Tab"));
    ASSERT_TRUE(InFront(MainForm)) << StackText(WindowsOnThisDisplay(), ActiveWindowOnThisDisplay());
    ClickOnThisDisplay(*SetupMeeting);
    EXPECT_TRUE(InFront(SetupMeetingsForm)) << StackText(WindowsOnThisDisplay(), ActiveWindowOnThisDisplay());
}

// The driver database window, opened from the main tool bar: its boxes and the windows it opens
// modally stand above it and take the clicks (Re-order and Rollback used to open behind it,
// locked, and froze the program); after each the database window is in front again.
TEST_F(BoxesAboveTheirWindowTest, TheDatabaseWindowsBoxesAndWindowsStandAboveItAndTakeTheClicks)
{
    if (!InProcessUnderWindowManager())
        return;
    // The view settings show the database's tool button.
    const TKeptValue<bool> Shown(LivePreferences->OptionsDatabase);
    ASSERT_NO_FATAL_FAILURE(ShowAndClickMainCommand(LivePreferences->OptionsDatabase, QStringLiteral("DataBaseButton")));
    ASSERT_TRUE(WaitUntil([] { return DatabaseForm && DatabaseForm->isVisible(); }));
    for (const char* Command : {"ReorderToolButton", "RollbackToolButton"})
        ExpectBoxAboveAndWindowBack(DatabaseForm, QString::fromLatin1(Command),
                                    {QStringLiteral("Cancel"), QStringLiteral("No"), QStringLiteral("OK")});
    DatabaseForm->close();
    WaitUntil([] { return !DatabaseForm; });
}

// Track Record/PBs: its commands' boxes stand over it and leave it in front.
TEST_F(BoxesAboveTheirWindowTest, TheTrackRecordsBoxesLeaveItInFront)
{
    if (!InProcessUnderWindowManager())
        return;
    MainForm->Item(QStringLiteral("TrackRecordsPBs"))->trigger();
    ASSERT_TRUE(WaitUntil([] { return TrackRecordsForm && TrackRecordsForm->isVisible(); }));
    for (const char* Command : {"DeleteToolButton", "UpdateToolButton"})
        ExpectBoxAboveAndWindowBack(TrackRecordsForm, QString::fromLatin1(Command),
                                    {QStringLiteral("No"), QStringLiteral("Cancel"), QStringLiteral("OK")});
}

// Driver Point Scores: Delete's and Update's questions stand over it and leave it in front.
TEST_F(BoxesAboveTheirWindowTest, TheDriverPointScoresQuestionsLeaveItInFront)
{
    if (!InProcessUnderWindowManager())
        return;
    // The view settings show the point scores in the menu bar.
    const TKeptValue<bool> Shown(LivePreferences->OptionsDriverPScore);
    ASSERT_NO_FATAL_FAILURE(
        ShowAndClickMainCommand(LivePreferences->OptionsDriverPScore, QStringLiteral("DriverPointScoresMenu")));
    ASSERT_TRUE(WaitUntil([] { return DriverPointScoresForm && DriverPointScoresForm->isVisible(); }));
    // New sets up point score 1, which Delete and Update then ask about.
    const struct {
        const char* Command;
        QString Says;
    } Commands[] = {{"NewToolButton", QStringLiteral("New Driver Point Score#1 setup.")},
                    {"DeleteToolButton", QStringLiteral("Permanently delete Driver Point Score # 1")},
                    {"UpdateToolButton", QStringLiteral("Update the ")}};
    for (const auto& Command : Commands)
        ExpectBoxAboveAndWindowBack(DriverPointScoresForm, QString::fromLatin1(Command.Command),
                                    {QStringLiteral("No"), QStringLiteral("OK")}, Command.Says);
}

// The results window the program opens once a race is over (on its own: it leaves the keys with the
// main window until the user clicks it): Add Finish on a car that has finished says so in a box
// over the window, which is in front again after it.
TEST_F(BoxesAboveTheirWindowTest, TheResultsWindowOfTheRaceJustRunStaysInFrontAfterAddFinishsError)
{
    if (!InProcessUnderWindowManager())
        return;
    const TScopedSeam<TResultsServices> Services(ResultsServices, MeetingLayerResultsServices());
    const TKeptValue<bool> CloseIfOk(LivePreferences->CloseResultsIfOK);
    LivePreferences->CloseResultsIfOK = false;
    // A race started on the race screen and ended there by its Finish.
    RunRaceInitLoad();
    ASSERT_NE(RunRaceForm.data(), nullptr);
    RunRaceStart(QChar(SESSION_RACE), 0);
    ASSERT_NE(RunRaceForm.data(), nullptr);
    RunRaceForm->show();
    RunRaceForm->raise();
    RunRaceForm->activateWindow();
    ASSERT_TRUE(InFront(RunRaceForm)) << StackText(WindowsOnThisDisplay(), ActiveWindowOnThisDisplay());
    ASSERT_TRUE(SettledFrameOf(RunRaceForm).isValid());
    const std::optional<QPoint> Finish = CommandPoint(RunRaceForm, QStringLiteral("ForceFinishToolButton"));
    ASSERT_TRUE(Finish.has_value());
    ASSERT_TRUE(RaiseAndAnswer(*Finish, {QStringLiteral("Yes")}).Answered);
    ASSERT_TRUE(WaitUntil([] { return ResultsWindows[0] && ResultsWindows[0]->isVisible(); }));
    QPointer<TDisplayResultsForm> Results = ResultsWindows[0];
    const QRect Frame = SettledFrameOf(Results);
    ASSERT_TRUE(Frame.isValid());
    ClickOnThisDisplay(QPoint(Frame.center().x(), Frame.top() + 8));
    // The first car ran the whole of the race, timed; its laps page is shown.
    TResizeRunRace& Race = Results->Race();
    ASSERT_FALSE(TrimText(Race.Drivers[0]->Name.GetValue(1)).isEmpty());
    Race.DurnMth = 1;
    Race.Drivers[0]->FinalTime.SetValue(1, Race.Rtime * 60000);
    Results->DisplayResultsSplits(1);
    ExpectBoxAboveAndWindowBack(Results, QStringLiteral("AddFinishLapButton"), {QStringLiteral("OK")},
                                AlreadyFinishedText);
}

// Print Preview without a printer: Print says so over the preview, which is in front after it.
TEST_F(BoxesAboveTheirWindowTest, ThePrintPreviewsNoPrinterBoxLeavesItInFront)
{
    if (!InProcessUnderWindowManager())
        return;
    const TScopedRealPrintSystem RealJobs;
    const TScopedSeam NoPrinters(PrinterNamesSource, std::function<QStringList()>([] { return QStringList(); }));
    {
        auto Screen = PrintSystemCreate(QStringLiteral("Heat Results"), QStringLiteral("S"), QStringLiteral("Heat Results"), false);
        ASSERT_NE(Screen, nullptr);
        Screen->Print(PRINT_NEW_LINE, u'D', QStringLiteral("1 Ann Bell 12 laps"), false, PRINT_AS_IS);
        Screen->PrinterClose(true);
    }
    ASSERT_TRUE(WaitUntil([] { return PrintPreviews().size() == 1 && PrintPreviews().first()->isVisible(); }));
    ExpectBoxAboveAndWindowBack(PrintPreviews().first(), QStringLiteral("PrintButton"), {QStringLiteral("OK")},
                                NoPrintersFoundText);
}

// Settings Overview: Send Log with no log server set up says so over the overview, which is in
// front after it.
TEST_F(BoxesAboveTheirWindowTest, TheSettingsOverviewsSendLogErrorLeavesItInFront)
{
    if (!InProcessUnderWindowManager())
        return;
    ClearFTPProfileEnvironment();
    SetFTPProfileFileName(Path(QStringLiteral("NoServers.ini")));
    ASSERT_NO_FATAL_FAILURE(ClickMainCommand(QStringLiteral("OverviewButton")));
    ASSERT_TRUE(WaitUntil([] { return OverviewForm && OverviewForm->isVisible(); }));
    ExpectBoxAboveAndWindowBack(OverviewForm, QStringLiteral("SendLogButton"), {QStringLiteral("OK")},
                                LogServerUnreachableText);
    SetFTPProfileFileName(QString());
}

// Transponder Emulation, started from the Hardware menu, opens in front of the main window and
// active.
TEST_F(BoxesAboveTheirWindowTest, TheTransponderEmulationOpensInFrontOfTheMainWindow)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<QChar> Method(LivePreferences->RaceInputMethod);
    LivePreferences->RaceInputMethod = QChar(INPUT_PURE_RC4_NETWORK);
    ASSERT_NO_FATAL_FAILURE(ClickMainCommand(QStringLiteral("TransponderEmulationMenu")));
    ASSERT_TRUE(WaitUntil([] { return TransponderEmulationForm && TransponderEmulationForm->isVisible(); }));
    EXPECT_TRUE(InFront(TransponderEmulationForm)) << StackText(WindowsOnThisDisplay(), ActiveWindowOnThisDisplay());
    const QList<TManagedWindow> Stack = WindowsOnThisDisplay();
    EXPECT_LT(StackPlace(Stack, ManagedIdOf(TransponderEmulationForm)), StackPlace(Stack, ManagedIdOf(MainForm)))
        << StackText(Stack, ActiveWindowOnThisDisplay());
}

// The quick transponder test, opened by its command, comes in front of the main window; opened
// again on the clock while a box waits for its answer, it goes under the box, which stays active,
// and the window the box was raised from has the input back once it is answered.
TEST_F(BoxesAboveTheirWindowTest, TheQuickTransponderTestOpensInFrontButNeverOverAWaitingBox)
{
    if (!InProcessUnderWindowManager())
        return;
    const TQuickTestOnTheClock QuickTest;
    ASSERT_NO_FATAL_FAILURE(ClickMainCommand(QStringLiteral("MeetingQuicktransponders")));
    ASSERT_TRUE(WaitUntil([] { return TransponderForm && TransponderForm->isVisible(); }));
    EXPECT_TRUE(InFront(TransponderForm)) << StackText(WindowsOnThisDisplay(), ActiveWindowOnThisDisplay());
    QList<TManagedWindow> Stack = WindowsOnThisDisplay();
    EXPECT_LT(StackPlace(Stack, ManagedIdOf(TransponderForm)), StackPlace(Stack, ManagedIdOf(MainForm)))
        << StackText(Stack, ActiveWindowOnThisDisplay());

    // A box of the settings overview waits while the clock brings the quick test up again.
    ClearFTPProfileEnvironment();
    SetFTPProfileFileName(Path(QStringLiteral("NoServers.ini")));
    ASSERT_NO_FATAL_FAILURE(OpenSettingsOverview());
    const std::optional<QPoint> SendLog = CommandPoint(OverviewForm, QStringLiteral("SendLogButton"));
    ASSERT_TRUE(SendLog.has_value());
    bool Reopened = false;
    const TBoxSeen Seen = RaiseAndAnswer(*SendLog, {QStringLiteral("OK")}, [&] {
        TransponderForm->close();
        QuickTestStartTime = NowDateTime().addSecs(-1);
        MainForm->StartClock();
        Reopened = WaitUntil([] { return TransponderForm && TransponderForm->isVisible()
                                         && ManagedFrameOf(TransponderForm).isValid(); });
    });
    MainForm->StopClock();
    SetFTPProfileFileName(QString());
    ASSERT_TRUE(Seen.Seen) << "no box";
    EXPECT_TRUE(Seen.Answered);
    ASSERT_TRUE(Reopened) << "the clock did not open the quick test";
    ASSERT_TRUE(TransponderForm);
    const QString Test = ManagedIdOf(TransponderForm);
    EXPECT_EQ(Seen.Active, Seen.Id) << StackText(Seen.Stack, Seen.Active);
    EXPECT_LT(StackPlace(Seen.Stack, Seen.Id), StackPlace(Seen.Stack, Test)) << StackText(Seen.Stack, Seen.Active);
    EXPECT_LT(StackPlace(Seen.Stack, Test), StackPlace(Seen.Stack, ManagedIdOf(MainForm)))
        << StackText(Seen.Stack, Seen.Active);
    EXPECT_TRUE(InFront(OverviewForm)) << StackText(WindowsOnThisDisplay(), ActiveWindowOnThisDisplay());
}

} // namespace
