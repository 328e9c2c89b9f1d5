#pragma once
// What the tests of boxes and windows on a desktop share: a user's clicks and keys on the managed
// display (tests/support/ManagedDisplay.h), a box seen and answered there, and the main window with
// the test meeting loaded, as the program leaves it, in the process under the window manager.

#include "MainWindowTest.h"

#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvFormScreen.h"
#include "decoder/TransponderEmulation.h"
#include "decoder/TransponderEmulationForm.h"
#include "decoder/TransponderTestForm.h"
#include "meeting/MeetingEntries.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceCodes.h"
#include "output/PrintPreviewForm.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "records/DriverPointScoresForm.h"
#include "records/TrackRecordsForm.h"
#include "resultswindow/ResultsWindowForm.h"
#include "setup/MeetingsScreen.h"
#include "setup/TestMeeting.h"
#include "shell/SettingsOverview.h"
#include "support/ManagedDisplay.h"
#include "support/ScopedMeetingRoutines.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <optional>
#include <string>

// Room for a busy machine: a window manager and a program that share two loaded cores.
inline constexpr int SettleMs = 60000;

// Waits, handling the program's events, until Done holds; false after a minute.
inline bool WaitUntil(const std::function<bool()>& Done)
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
inline qsizetype StackPlace(const QList<TManagedWindow>& Stack, const QString& Id)
{
    for (qsizetype Place = 0; Place < Stack.size(); ++Place)
        if (Stack.at(Place).Id == Id)
            return Place;
    return -1;
}

inline std::string StackText(const QList<TManagedWindow>& Stack, const QString& Active)
{
    QString Text;
    for (const TManagedWindow& Window : Stack)
        Text += QStringLiteral("\n  ") + Window.Id + QLatin1Char(' ') + Window.Title
                + (Window.Id == Active ? QStringLiteral("  (active)") : QString());
    return Text.toStdString();
}

// The titles of the windows Ids names, for a failure's message.
inline std::string NamedWindows(const QStringList& Ids)
{
    const QList<TManagedWindow> Windows = WindowsOnThisDisplay();
    QString Text;
    for (const QString& Id : Ids) {
        QString Title = Id;
        for (const TManagedWindow& Window : Windows)
            if (Window.Id == Id)
                Title = Window.Title;
        Text += QStringLiteral("\n  ") + Id + QLatin1Char(' ') + Title;
    }
    return Text.toStdString();
}

// The middle of Control on the screen.
inline QPoint ScreenCentre(const QWidget* Control) { return Control->mapToGlobal(Control->rect().center()); }

// Where a user clicks the command of Window named Name: the middle of the control of that name,
// or of the button or menu bar item through which Window shows the command of that name; none
// when it is not on the screen.
inline std::optional<QPoint> CommandPoint(QWidget* Window, const QString& Name)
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

// Opens Menu as a user does, clicking its title in the menu bar and, for a menu within a menu,
// its item in the menu holding it; false when it did not open.
inline bool OpenMenuOnThisDisplay(QMenu* Menu)
{
    QAction* Own = Menu->menuAction();
    for (QObject* Holder : Own->associatedObjects()) {
        if (auto* Bar = qobject_cast<QMenuBar*>(Holder); Bar != nullptr && Bar->isVisible()) {
            ClickOnThisDisplay(Bar->mapToGlobal(Bar->actionGeometry(Own).center()));
            return WaitUntil([Menu] { return Menu->isVisible(); });
        }
        if (auto* Outer = qobject_cast<QMenu*>(Holder); Outer != nullptr && OpenMenuOnThisDisplay(Outer)) {
            ClickOnThisDisplay(Outer->mapToGlobal(Outer->actionGeometry(Own).center()));
            return WaitUntil([Menu] { return Menu->isVisible(); });
        }
    }
    return false;
}

// Clicks Command in the menu that holds it, opened from the menu bar; false when it is in none.
inline bool ClickMenuCommandOnThisDisplay(QAction* Command)
{
    if (Command == nullptr)
        return false;
    for (QObject* Holder : Command->associatedObjects())
        if (auto* Menu = qobject_cast<QMenu*>(Holder); Menu != nullptr && OpenMenuOnThisDisplay(Menu)) {
            ClickOnThisDisplay(Menu->mapToGlobal(Menu->actionGeometry(Command).center()));
            return true;
        }
    return false;
}

// The transponder decoder as the race input, the quick test set to open on the clock: both put
// back when the keeper goes.
class TQuickTestOnTheClock {
public:
    TQuickTestOnTheClock()
    {
        LivePreferences->RaceInputMethod = QChar(INPUT_PURE_RC4_NETWORK);
        LivePreferences->TransponderQuickStartRace = true;
    }

private:
    const TKeptValue<QChar> FMethod{LivePreferences->RaceInputMethod};
    const TKeptValue<bool> FQuickStart{LivePreferences->TransponderQuickStartRace};
};

// What was seen of a box (or a window shown modally) while it waited for its answer.
struct TBoxSeen {
    bool Seen = false;
    QString Title;
    // What its message says.
    QString Text;
    QString Id;
    QList<TManagedWindow> Stack;
    QString Active;
    bool Answered = false;
};

// Clicks Control as a user does; the box it raises is looked at once the window manager has
// made it active (and, after WhileWaiting has run as it waits, active again), then answered by a
// click on its first button captioned one of Answers.
inline TBoxSeen RaiseAndAnswer(const QPoint& Control, const QStringList& Answers,
                        const std::function<void()>& WhileWaiting = {})
{
    TBoxSeen Seen;
    QPointer<QWidget> Box;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (Seen.Seen)
            return;
        Seen.Seen = true;
        Box = &Window;
        Seen.Title = Window.windowTitle();
        for (const QTextEdit* Message : Window.findChildren<QTextEdit*>())
            Seen.Text += Message->toPlainText();
        Seen.Id = ManagedIdOf(&Window);
        const auto BoxActive = [&] {
            return !Box || (ActiveWindowOnThisDisplay() == Seen.Id && ManagedFrameOf(Box).isValid());
        };
        WaitUntil(BoxActive);
        if (Box && WhileWaiting) {
            WhileWaiting();
            WaitUntil(BoxActive);
        }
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

// One box of a chain as a user answers it: Before runs while it waits (a choice made, a text
// typed), then a click on its first visible button captioned one of Answers.
struct TChainStep {
    QStringList Answers;
    std::function<void(QWidget& Box)> Before = {};
};

// What the window system showed of a box of a chain while it waited.
struct TChainBoxSeen {
    QString Title;
    QString Text;
    QString Id;
    // The client windows bottom-most first; the active one; the windows the box is kept above,
    // its owner first, then that one's, and so on.
    QStringList Stacking;
    QString Active;
    QStringList Owners;
    bool Answered = false;
};

// The windows Id is kept above by the window manager: its owner, that one's owner, and so on.
inline QStringList OwnersOnThisDisplay(const QString& Id)
{
    QStringList Owners;
    for (QString Owner = TransientForOnThisDisplay(Id); !Owner.isEmpty() && !Owners.contains(Owner) && Owners.size() < 8;
         Owner = TransientForOnThisDisplay(Owner))
        Owners << Owner;
    return Owners;
}

// Runs Start (a click) and answers the boxes it raises one after the other, Steps[i] the i-th;
// boxes beyond the steps get the last step. Each box is looked at once the window manager has
// made it active and framed, as a user sees it before answering. Waits until the last box has gone
// (or a minute has passed).
inline QList<TChainBoxSeen> AnswerChain(const std::function<void()>& Start, const QList<TChainStep>& Steps, int Boxes)
{
    QList<TChainBoxSeen> Seen;
    QList<QPointer<QWidget>> Shown;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        const qsizetype Index = Seen.size();
        Seen.append(TChainBoxSeen());
        Shown.append(QPointer<QWidget>(&Window));
        const QPointer<QWidget> Box(&Window);
        TChainBoxSeen This;
        This.Title = Window.windowTitle();
        for (const QTextEdit* Message : Window.findChildren<QTextEdit*>())
            This.Text += Message->toPlainText();
        This.Id = ManagedIdOf(&Window);
        const QString Id = This.Id;
        WaitUntil([&] { return !Box || (ActiveWindowOnThisDisplay() == Id && ManagedFrameOf(Box).isValid()); });
        if (!Box)
            return;
        SettledFrameOf(Box);
        const TChainStep& Step = Steps.at(std::min<qsizetype>(Index, Steps.size() - 1));
        if (Step.Before) {
            Step.Before(*Box);
            if (!Box)
                return;
        }
        This.Stacking = StackingOnThisDisplay();
        This.Active = ActiveWindowOnThisDisplay();
        This.Owners = OwnersOnThisDisplay(Id);
        for (const QString& Answer : Step.Answers)
            for (QAbstractButton* Button : Box->findChildren<QAbstractButton*>())
                if (!This.Answered && Button->isVisible() && Button->isEnabled()
                    && Button->text().remove(QLatin1Char('&')) == Answer) {
                    This.Answered = true;
                    ClickOnThisDisplay(ScreenCentre(Button));
                }
        Seen[Index] = This;
    });
    Start();
    WaitUntil([&] {
        if (Seen.size() < Boxes)
            return false;
        for (const QPointer<QWidget>& Box : Shown)
            if (Box && Box->isVisible())
                return false;
        return true;
    });
    return Seen;
}

// Counts the key presses that reach a window (any of its controls) while it lives.
class TKeysReaching : public QObject {
public:
    explicit TKeysReaching(QWidget* Window) : FWindow(Window) { qApp->installEventFilter(this); }
    ~TKeysReaching() override { qApp->removeEventFilter(this); }
    int Count() const { return FCount; }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress && Watched->isWidgetType() && FWindow
            && static_cast<QWidget*>(Watched)->window() == FWindow.data())
            ++FCount;
        return false;
    }

private:
    QPointer<QWidget> FWindow;
    int FCount = 0;
};

class TDesktopBoxesTest : public TManagedMainWindowTest {
protected:
    void SetUp() override
    {
        TManagedMainWindowTest::SetUp();
        if (HasFatalFailure() || !UnderWindowManager())
            return;
        LoadTheTestMeeting();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(WaitUntil([] { return ActiveWindowOnThisDisplay() == ManagedIdOf(MainForm); }));
        ASSERT_TRUE(SettledFrameOf(MainForm).isValid());
    }
    void TearDown() override
    {
        delete RunRaceForm.data();
        delete SetupMeetingsForm.data();
        delete TrackRecordsForm.data();
        delete DriverPointScoresForm.data();
        delete OverviewForm.data();
        for (auto& Window : ResultsWindows)
            delete Window.data();
        for (TPrintPreviewForm* Preview : PrintPreviews())
            delete Preview;
        if (TransponderForm)
            TransponderForm->close();
        delete TransponderEmulationForm.data();
        ShutdownTransponderEmulation();
        ResetRaceState();
        SaveDirectory.clear();
        InitEnt(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        TManagedMainWindowTest::TearDown();
    }

    static QList<TPrintPreviewForm*> PrintPreviews()
    {
        QList<TPrintPreviewForm*> Found;
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Preview = qobject_cast<TPrintPreviewForm*>(Window))
                Found.append(Preview);
        return Found;
    }

    // Clicks the main window's Command where it shows: its button, or else its item in its menu.
    static void ClickMainCommand(const QString& Command)
    {
        if (const std::optional<QPoint> Point = CommandPoint(MainForm, Command))
            ClickOnThisDisplay(*Point);
        else
            ASSERT_TRUE(ClickMenuCommandOnThisDisplay(MainForm->Item(Command))) << Command.toStdString();
    }
    // Turns on the view setting Shown (the caller keeps its value) that shows the main window's
    // Command, and clicks it.
    static void ShowAndClickMainCommand(bool& Shown, const QString& Command)
    {
        Shown = true;
        MainForm->OnAccessChange(MainForm);
        QCoreApplication::processEvents();
        ClickMainCommand(Command);
    }

    // Clicks the main window's Command, which opens the window Window holds: once it is shown, in
    // front, active and placed.
    template <class T>
    static void OpenFromMainWindow(const QString& Command, const QPointer<T>& Window)
    {
        ASSERT_NO_FATAL_FAILURE(ClickMainCommand(Command));
        ASSERT_TRUE(WaitUntil([&Window] { return Window && Window->isVisible(); })) << Command.toStdString();
        ASSERT_TRUE(WaitUntil([&Window] { return Window && ActiveWindowOnThisDisplay() == ManagedIdOf(Window); }))
            << StackText(WindowsOnThisDisplay(), ActiveWindowOnThisDisplay());
        ASSERT_TRUE(SettledFrameOf(Window).isValid());
    }
    // The meeting setup screen opened from the main window's tool bar, in front.
    static void OpenSetupScreen()
    {
        const std::optional<QPoint> SetupMeeting = CommandPoint(MainForm, QStringLiteral("SetupRacesButton"));
        ASSERT_TRUE(SetupMeeting.has_value());
        ClickOnThisDisplay(*SetupMeeting);
        ASSERT_TRUE(WaitUntil([] { return SetupMeetingsForm && SetupMeetingsForm->isVisible(); }));
        ASSERT_TRUE(InFront(SetupMeetingsForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
        ASSERT_TRUE(SettledFrameOf(SetupMeetingsForm).isValid());
    }
    // The main tool bar's floating window framed on the screen, showing its buttons.
    static void WaitForTheFloatingBar(QPointer<TtvToolDockForm>& Floating)
    {
        auto* Bar = MainForm->findChild<TtvToolbar*>(MainButtonToolBarName);
        ASSERT_NE(Bar, nullptr);
        ASSERT_TRUE(WaitUntil([Bar] { return Bar->FloatingWindow() && ManagedFrameOf(Bar->FloatingWindow()).isValid(); }))
            << "the main tool bar is not floating";
        ExpectTheFloatingBarShowsItsButtons(Bar);
        Floating = Bar->FloatingWindow();
    }
    // The same, the bar kept on top by its own "Keep on top" and in the window manager's layer above.
    static void WaitForTheFloatingBarKeptAbove(QPointer<TtvToolDockForm>& Floating)
    {
        ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBar(Floating));
        ASSERT_TRUE(Floating->StaysOnTop());
        ASSERT_TRUE(WaitUntil([&Floating] { return Floating && KeptAboveOnThisDisplay(ManagedIdOf(Floating)); }));
    }
    // Clicks Command of Window: its control or button, or its item in Window's menus.
    static void ClickCommandOf(QWidget* Window, const QString& Command)
    {
        if (const std::optional<QPoint> Point = CommandPoint(Window, Command))
            ClickOnThisDisplay(*Point);
        else
            ASSERT_TRUE(ClickMenuCommandOnThisDisplay(Window->findChild<QAction*>(Command))) << Command.toStdString();
    }
    // The Settings Overview opened from the main window's tool bar.
    static void OpenSettingsOverview() { OpenFromMainWindow(QStringLiteral("OverviewButton"), OverviewForm); }

    // Window in front and active, by the window manager's account: false after a minute.
    static bool InFront(const QWidget* Window)
    {
        return WaitUntil([Window] { return ActiveWindowOnThisDisplay() == ManagedIdOf(Window); });
    }

};

// The same with the program's own meeting layer: the setup screen's commands save, choose and
// reload for real, and the results window opens for real.
class TDesktopMeetingTest : public TDesktopBoxesTest {
protected:
    void SetUp() override
    {
        MeetingRoutines.emplace();
        TDesktopBoxesTest::SetUp();
    }
    void TearDown() override
    {
        TDesktopBoxesTest::TearDown();
        MeetingRoutines.reset();
    }

private:
    std::optional<TScopedMeetingRoutines> MeetingRoutines;
};

// Base with the main tool bar saved floating with its window's corner at (Left, Top) and its own
// "Keep on top" ticked, as a floating bar is by default: the main window made next floats it there.
template <class Base, int Left, int Top>
class WithAFloatingBar : public Base {
protected:
    void BeforeMainWindow() override
    {
        Base::BeforeMainWindow();
        SaveMainToolBarFloating(QPoint(Left, Top));
    }
};
