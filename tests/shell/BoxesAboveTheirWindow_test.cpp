// A box stands over the window it was raised from, and that window is in front and active again
// once the box is answered: the race screen, the meeting setup screen, the driver database
// window and the track records, each as a user works it on a 1366x768 desktop held by openbox,
// with real clicks and keys. The stacking and the active window are read from the window system.
// Each case runs again in a process of its own on that display.

#include "MainWindowTest.h"

#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvFormScreen.h"
#include "kit/tvWindowUtilities.h"
#include "model/GlobalData.h"
#include "model/RunRaceTables.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "records/TrackRecordsForm.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/MeetingsScreen.h"
#include "setup/TestMeeting.h"
#include "meeting/MeetingEntries.h"
#include "support/ManagedDisplay.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <optional>

namespace {

// Room for a busy machine: a window manager and a program that share two loaded cores.
constexpr int SettleMs = 60000;

// Waits, handling the program's events, until Done holds; false after a minute.
bool WaitUntil(const std::function<bool()>& Done)
{
    QElapsedTimer Timer;
    Timer.start();
    while (!Done()) {
        if (Timer.elapsed() > SettleMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Where Window stands in Stack, top-most first; -1 when it is not there.
qsizetype StackPlace(const QList<TManagedWindow>& Stack, const QString& Id)
{
    for (qsizetype Place = 0; Place < Stack.size(); ++Place)
        if (Stack.at(Place).Id == Id)
            return Place;
    return -1;
}

std::string StackText(const QList<TManagedWindow>& Stack, const QString& Active)
{
    QString Text;
    for (const TManagedWindow& Window : Stack)
        Text += QStringLiteral("\n  ") + Window.Id + QLatin1Char(' ') + Window.Title
                + (Window.Id == Active ? QStringLiteral("  (active)") : QString());
    return Text.toStdString();
}

// The middle of Control on the screen.
QPoint ScreenCentre(const QWidget* Control) { return Control->mapToGlobal(Control->rect().center()); }

// Where a user clicks the command of Window named Name: the middle of the control of that name,
// or of the button or menu bar item through which Window shows the command of that name; none
// when it is not on the screen.
std::optional<QPoint> CommandPoint(QWidget* Window, const QString& Name)
{
    if (Window == nullptr)
        return std::nullopt;
    if (auto* Control = Window->findChild<QWidget*>(Name); Control != nullptr && Control->isVisible())
        return ScreenCentre(Control);
    auto* Command = Window->findChild<QAction*>(Name);
    if (Command == nullptr)
        return std::nullopt;
    for (QObject* Shown : Command->associatedObjects()) {
        if (auto* Button = qobject_cast<QToolButton*>(Shown); Button != nullptr && Button->isVisible())
            return ScreenCentre(Button);
        if (auto* Bar = qobject_cast<QMenuBar*>(Shown); Bar != nullptr && Bar->isVisible())
            return Bar->mapToGlobal(Bar->actionGeometry(Command).center());
    }
    return std::nullopt;
}

// What was seen of a box (or a window shown modally) while it waited for its answer.
struct TBoxSeen {
    bool Seen = false;
    QString Title;
    QString Id;
    QList<TManagedWindow> Stack;
    QString Active;
    bool Answered = false;
};

// Clicks Control as a user does; the box it raises is looked at once the window manager has
// made it active, then answered by a click on its first button captioned one of Answers.
TBoxSeen RaiseAndAnswer(const QPoint& Control, const QStringList& Answers)
{
    TBoxSeen Seen;
    QPointer<QWidget> Box;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (Seen.Seen)
            return;
        Seen.Seen = true;
        Box = &Window;
        Seen.Title = Window.windowTitle();
        Seen.Id = ManagedIdOf(&Window);
        WaitUntil([&] { return !Box || (ActiveWindowOnThisDisplay() == Seen.Id && ManagedFrameOf(Box).isValid()); });
        if (!Box)
            return;
        SettledFrameOf(Box);
        Seen.Stack = WindowsOnThisDisplay();
        Seen.Active = ActiveWindowOnThisDisplay();
        for (const QString& Answer : Answers)
            for (QAbstractButton* Button : Box->findChildren<QAbstractButton*>())
                if (!Seen.Answered && Button->isVisible() && Button->isEnabled()
                    && Button->text().remove(QLatin1Char('&')) == Answer) {
                    Seen.Answered = true;
                    ClickOnThisDisplay(ScreenCentre(Button));
                }
    });
    ClickOnThisDisplay(Control);
    WaitUntil([&] { return Seen.Seen && (!Box || !Box->isVisible()); });
    return Seen;
}

class BoxesAboveTheirWindowTest : public TMainWindowTest {
protected:
    void BeforeMainWindow() override { SetIniFileName(Path(QStringLiteral("Components01.dat"))); }
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        if (HasFatalFailure() || !UnderWindowManager())
            return;
        // As the boot leaves it once it is ready, the test meeting loaded.
        MainForm->setEnabled(true);
        MainForm->show();
        {
            TScriptedDialogs Dialogs;
            Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
            ASSERT_TRUE(SetupTestMeeting(false));
            ASSERT_TRUE(SetupMeetingsForm);
            // Its OK puts the running order in force: the first race is the next one.
            auto* Ok = SetupMeetingsForm->findChild<QAbstractButton*>(QStringLiteral("OkButton"));
            ASSERT_NE(Ok, nullptr);
            QTest::mouseClick(Ok, Qt::LeftButton);
            QCoreApplication::processEvents();
            delete SetupMeetingsForm.data();
            ASSERT_GT(OverallRaceNumber, 0);
        }
        ASSERT_TRUE(WaitUntil([] { return ActiveWindowOnThisDisplay() == ManagedIdOf(MainForm); }));
        ASSERT_TRUE(SettledFrameOf(MainForm).isValid());
    }
    void TearDown() override
    {
        delete RunRaceForm.data();
        delete SetupMeetingsForm.data();
        delete TrackRecordsForm.data();
        ResetRaceState();
        SaveDirectory.clear();
        InitEnt(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        TMainWindowTest::TearDown();
        SetIniFileName(QString());
    }

    // Window in front and active, by the window manager's account: false after a minute.
    static bool InFront(const QWidget* Window)
    {
        return WaitUntil([Window] { return ActiveWindowOnThisDisplay() == ManagedIdOf(Window); });
    }

    // The box Control raises from Window stands above Window, which stands where it stood (above
    // the main window); once answered Window is in front and active again.
    void ExpectBoxAboveAndWindowBack(QWidget* Window, const QString& Command, const QStringList& Answers)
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
    LivePreferences->OptionsDatabase = true;
    MainForm->OnAccessChange(MainForm);
    QCoreApplication::processEvents();
    const std::optional<QPoint> Database = CommandPoint(MainForm, QStringLiteral("DataBaseButton"));
    ASSERT_TRUE(Database.has_value());
    ClickOnThisDisplay(*Database);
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

} // namespace
