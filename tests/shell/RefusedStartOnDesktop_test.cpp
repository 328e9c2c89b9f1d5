// A race start that cannot happen, met as an operator meets it on a 1366x768 desktop held by
// openbox: "Set 10s" pressed in Next Race Details while the last race's results are still open,
// the countdown's zero reached on the main window's own clock. The start says so once, in one
// box answered with the Return key, closes nothing it would have closed had the race started (an
// open quick test stays open), and leaves no "Starting race..." on the status line. Each case runs
// again in a process of its own on that display.

#include "DesktopBoxesTest.h"
#include "MainFormTestAccess.h"

#include "decoder/TransponderEmulationForm.h"
#include "decoder/TransponderTest.h"
#include "kit/tvWindowUtilities.h"
#include "model/Preferences.h"
#include "shell/BootProcess.h"
#include "kit/tvClock.h"
#include "kit/tvStatusBar.h"
#include "platform/WindowMessages.h"
#include "race/Countdown.h"
#include "shell/NextRaceDetailsForm.h"

#include <QPushButton>
#include <QScreen>

namespace {

const QString ResultsOpenText = QStringLiteral("Unable to start the next race\nResults from the previous race are not closed");

class RefusedStartOnDesktopTest : public TDesktopMeetingTest {
protected:

    // The results window of the race just run, opened as its close opens it, the race's state
    // that of results on the screen.
    static void OpenTheLastRacesResults()
    {
        const TKeptValue<bool> CloseIfOK(LivePreferences->CloseResultsIfOK);
        LivePreferences->CloseResultsIfOK = false;
        PostToMainWindow(WM_DISPLAY_RACE_RESULTS, 0, 0);
        ASSERT_TRUE(WaitUntil([] {
            for (auto& Window : ResultsWindows)
                if (Window && Window->isVisible() && ManagedFrameOf(Window).isValid())
                    return true;
            return false;
        })) << "no results window";
        RaceRunningState = RUNNING_RACE_FINISHED;
    }

    // The countdown set running reaches zero on the main window's clock; every box the start raises
    // is answered with Return once the window manager has made it active, its text kept in Boxes.
    static void RunTheCountdownToZero(QStringList& Boxes)
    {
        const TScopedSeam<TModalWindowResponder> Answer(ModalWindowResponder, [&Boxes](QWidget& Window) {
            const QPointer<QWidget> Box(&Window);
            QString Text;
            for (const QTextEdit* Message : Window.findChildren<QTextEdit*>())
                Text += Message->toPlainText();
            Boxes << Text;
            const QString Id = ManagedIdOf(&Window);
            WaitUntil([&] { return !Box || ActiveWindowOnThisDisplay() == Id; });
            if (Box)
                PressKeysOnThisDisplay(QStringLiteral("Return"));
            WaitUntil([&] { return !Box || !Box->isVisible(); });
        });
        AdvanceClockForTest(10000);
        MainForm->StartClock();
        ASSERT_TRUE(WaitUntil([&Boxes] { return !Boxes.isEmpty(); })) << "the countdown's zero raised no box";
        // The clock runs on a few more ticks at zero, and a start handed on would have come by now.
        QTest::qWait(4000);
        MainForm->StopClock();
    }
};

TEST_F(RefusedStartOnDesktopTest, SetTenSecondsWithTheResultsOpenRefusesOnceAtZero)
{
    if (!InProcessUnderWindowManager())
        return;
    const TScopedTestClock Clock(QDateTime(QDate(2026, 5, 2), QTime(10, 0)));
    const TQuickTestOnTheClock Decoder;
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm && NextRaceDetailsForm->isVisible());
    QPushButton* const SetTen = NextRaceDetailsForm->findChild<QPushButton*>(QStringLiteral("Set10SecsButton"));
    ASSERT_NE(SetTen, nullptr);
    TtvStatusBar* const StatusLine = TMainFormTestAccess(MainForm.data()).StatusList();

    for (const bool WithQuickTest : {true, false}) {
        SCOPED_TRACE(WithQuickTest ? "the quick test open" : "no quick test");
        if (WithQuickTest) {
            ASSERT_NO_FATAL_FAILURE(OpenFromMainWindow(QStringLiteral("MeetingQuicktransponders"), TransponderForm));
        }
        ASSERT_NO_FATAL_FAILURE(OpenTheLastRacesResults());
        // The operator brings Next Race Details forward over the results to press its button.
        NextRaceDetailsForm->raise();
        NextRaceDetailsForm->activateWindow();
        ASSERT_TRUE(InFront(NextRaceDetailsForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
        ASSERT_TRUE(SettledFrameOf(NextRaceDetailsForm).isValid());

        // Taken while the results are open: the countdown runs its ten seconds.
        if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(Folder + QStringLiteral("/before_set_%1.png").arg(int(WithQuickTest)));
        QTest::mouseClick(SetTen, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([] { return CountdownSetSeconds == 10; })) << CountdownStatus << " " << CountdownSetSeconds;

        QStringList Boxes;
        ASSERT_NO_FATAL_FAILURE(RunTheCountdownToZero(Boxes));

        EXPECT_EQ(Boxes, QStringList{ResultsOpenText}) << Boxes.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(CountdownStatus, COUNTDOWN_STOPPED);
        EXPECT_FALSE(RunRaceForm) << "a race started with the results open";
        if (WithQuickTest) {
            EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_QUICK_OPEN);
            EXPECT_TRUE(TransponderForm && TransponderForm->isVisible()) << "the quick test was closed";
        }
        const QString Latest = StatusLine->itemText(0);
        EXPECT_FALSE(Latest.contains(QStringLiteral("Starting race..."))) << Latest.toStdString();
        EXPECT_TRUE(Latest.contains(QStringLiteral("the race could not start while the race results are displayed")))
            << Latest.toStdString();
        if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(Folder + QStringLiteral("/refused_start_%1.png").arg(int(WithQuickTest)));

        if (TransponderForm)
            TransponderForm->close();
        ASSERT_TRUE(WaitUntil([] { return TransponderTestState == TRANSPONDER_TEST_CLOSED; }));
        for (auto& Window : ResultsWindows)
            delete Window.data();
        RaceRunningState = RUNNING_NOTHING;
        ResetCountdown();
    }
}


// The same refusal with the main window kept on top and the boot's emulation open on its own: the
// box answered, the results and the quick test stay over the emulation (it came over their
// Confirm).
TEST_F(RefusedStartOnDesktopTest, WithTheMainWindowKeptOnTopTheEmulationStaysUnderTheResults)
{
    if (!InProcessUnderWindowManager())
        return;
    const TScopedTestClock Clock(QDateTime(QDate(2026, 5, 2), QTime(10, 0)));
    const TQuickTestOnTheClock Decoder;
    const TKeptValue<bool> OnTop(LivePreferences->KeepMainScreenOnTop);
    LivePreferences->KeepMainScreenOnTop = true;
    KeepMainScreenOnTopAsSet();
    const auto NotOnTop = qScopeGuard([] { if (MainForm) SetKeptAbove(MainForm, false); });
    const TKeptValue<QChar> Method(LivePreferences->RaceInputMethod);
    LivePreferences->RaceInputMethod = QChar(INPUT_PURE_RC4_NETWORK);
    {
        const TActingOnItsOwn OnItsOwn;
        ASSERT_TRUE(SetupTransponderEmulation(false));
    }
    ASSERT_TRUE(WaitUntil([] { return TransponderEmulationForm && TransponderEmulationForm->isVisible()
                                      && SettledFrameOf(TransponderEmulationForm).isValid(); }));
    ShowNextRaceDetails();
    QPushButton* const SetTen = NextRaceDetailsForm->findChild<QPushButton*>(QStringLiteral("Set10SecsButton"));
    ASSERT_NE(SetTen, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenFromMainWindow(QStringLiteral("MeetingQuicktransponders"), TransponderForm));
    ASSERT_NO_FATAL_FAILURE(OpenTheLastRacesResults());
    QWidget* Results = nullptr;
    for (auto& Window : ResultsWindows)
        if (Window && Window->isVisible())
            Results = Window;
    NextRaceDetailsForm->raise();
    NextRaceDetailsForm->activateWindow();
    ASSERT_TRUE(InFront(NextRaceDetailsForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    QTest::mouseClick(SetTen, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([] { return CountdownSetSeconds == 10; }));
    QStringList Boxes;
    ASSERT_NO_FATAL_FAILURE(RunTheCountdownToZero(Boxes));
    EXPECT_EQ(Boxes, QStringList{ResultsOpenText}) << Boxes.join(QStringLiteral(" | ")).toStdString();
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(Folder + QStringLiteral("/refused_on_top.png"));
    const QStringList Stack = StackingOnThisDisplay();
    const QString Emulation = ManagedIdOf(TransponderEmulationForm);
    const std::string Seen = StackText(WindowsOnThisDisplay(), ActiveWindowOnThisDisplay());
    EXPECT_GT(Stack.indexOf(ManagedIdOf(Results)), Stack.indexOf(Emulation)) << Seen;
    EXPECT_GT(Stack.indexOf(ManagedIdOf(TransponderForm)), Stack.indexOf(Emulation)) << Seen;

    if (TransponderForm)
        TransponderForm->close();
    WaitUntil([] { return TransponderTestState == TRANSPONDER_TEST_CLOSED; });
    for (auto& Window : ResultsWindows)
        delete Window.data();
    if (TransponderEmulationForm)
        TransponderEmulationForm->close();
    RaceRunningState = RUNNING_NOTHING;
    ResetCountdown();
}

}  // namespace
