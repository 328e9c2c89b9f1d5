// The windows an operator needs in sight on a 1366x768 screen: the floating Next Race Details
// above the main window, the Current Qualifying strip's column left free by the main window
// (next race docked or floating) and by the race screen, and every button of a configured tool
// bar inside the main window.

#include "MainWindowTest.h"

#include "kit/tvCommon.h"
#include "kit/tvControlBar.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvStringGrid.h"
#include "kit/tvToolBar.h"
#include "race/CurrentResultsForm.h"
#include "race/CurrentStandings.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "setup/MeetingsScreen.h"
#include "setup/TestMeeting.h"
#include "meeting/MeetingEntries.h"
#include "shell/ToolBarConfig.h"
#include "shell/WindowStyles.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace {

const QSize InSightScreenSize(1366, 768);

bool InSightScreenInUse() { return ScreenSizeInUse(InSightScreenSize); }

// True in a process whose screen is 1366x768; otherwise runs Test again in a process of its own
// with such a screen, checks that it passed, and gives false.
bool OnInSightScreen(const char* Test)
{
    if (InSightScreenInUse())
        return true;
    QByteArray Output;
    EXPECT_TRUE(RunTestsOnScreen(QStringLiteral("WindowsInSightTest.") + QString::fromLatin1(Test), InSightScreenSize, Output))
        << Output.toStdString();
    return false;
}

// Control's bounds in Window's co-ordinates.
QRect InSightBoundsIn(const QWidget* Control, const QWidget* Window)
{
    return QRect(Control->mapTo(Window, QPoint(0, 0)), Control->size());
}

void ClickInSightLink(QLabel* Link)
{
    ASSERT_NE(Link, nullptr);
    QTest::mouseClick(Link, Qt::LeftButton, {}, QPoint(4, Link->height() / 2));
    QCoreApplication::processEvents();
}

// The main window over a layout file of its own, in the program's style.
class WindowsInSightTest : public TMainWindowTest {
protected:
    void BeforeMainWindow() override
    {
        SetIniFileName(Path(QStringLiteral("Components01.dat")));
        if (InSightScreenInUse())
            ApplyWindowStyle(ProgramWindowStyle);
    }
    void TearDown() override
    {
        if (CurrentConfigToolbar && GetToolButtonPool() && GetToolButtonPool()->isVisible())
            TDummyToolBar::Configure(nullptr);
        delete NextRaceDetailsForm.data();
        ShutdownCurrentResults();
        QCoreApplication::processEvents();
        TMainWindowTest::TearDown();
        SetIniFileName(QString());
    }

    // The strip down the screen's right-hand edge and the main window where the boot first puts
    // it, shown and taking input.
    void OpenBesideTheStrip()
    {
        LivePreferences->CurrentQualifyingList = true;
        SetupCurrentResults();
        ASSERT_NE(CurrentResultsForm.data(), nullptr);
        PlaceMainWindow();
        MainForm->setEnabled(true);
        MainForm->show();
        QCoreApplication::processEvents();
        ExpectClearOfTheStrip(MainForm, "main window");
    }
    void ExpectClearOfTheStrip(const QWidget* Window, const char* What) const
    {
        ASSERT_NE(CurrentResultsForm.data(), nullptr);
        EXPECT_FALSE(Window->frameGeometry().intersects(CurrentResultsForm->frameGeometry()))
            << What << " reaches x=" << Window->frameGeometry().right() << ", the strip starts at x="
            << CurrentResultsForm->frameGeometry().left();
    }
    TtvToolbar* Bar() const { return MainForm->findChild<TtvToolbar*>(MainButtonToolBarName); }
    TtvToolbar* Pool() const { return qobject_cast<TtvToolbar*>(GetToolButtonPool()); }
    QLabel* DockFloatLink() const
    {
        auto* Link = MainForm->findChild<QLabel*>(QStringLiteral("DockFloatLabel"));
        return Link != nullptr ? Link : NextRaceDetailsForm->findChild<QLabel*>(QStringLiteral("DockFloatLabel"));
    }

    // The main window and the details closed and made again from what the layout file and the
    // settings kept, as the next start makes them.
    void MakeMainWindowAgain()
    {
        delete NextRaceDetailsForm.data();
        SaveFormComponents(MainForm);
        delete MainForm.data();
        CreateForm(MainForm, false, false, false);
        ASSERT_TRUE(MainForm);
        LoadFormAttributes(MainForm);
        PlaceMainWindow();
        MainForm->RestoreToolBars();
        MainForm->setEnabled(true);
        MainForm->show();
        ShowNextRaceDetails();
        QCoreApplication::processEvents();
    }

    // Every button of the pool dragged onto the end of the bar by the mouse, as the user configures it.
    void AddEveryPoolButton()
    {
        ToolBarConfigPopupComponent = Bar();
        TDummyToolBar::ConfigureOnPopup(ToolBarConfigMenu);
        ToolBarConfigMenu->findChild<QAction*>(QStringLiteral("ToolbarConfigureConfigure"))->trigger();
        QCoreApplication::processEvents();
        ASSERT_NE(Pool()->FloatingWindow(), nullptr);
        Pool()->FloatingWindow()->move(10, 450);
        QCoreApplication::processEvents();
        while (!Pool()->actions().isEmpty()) {
            QAction* Moved = Pool()->actions().first();
            QToolButton* From = Pool()->ButtonWidget(Moved);
            QToolButton* Last = Bar()->ButtonWidget(Bar()->actions().last());
            ASSERT_NE(From, nullptr);
            ASSERT_NE(Last, nullptr);
            QTest::mousePress(From, Qt::LeftButton, {}, QPoint(2, 5));
            QTest::mouseRelease(Last, Qt::LeftButton, {}, QPoint(Last->width() - 3, 3));
            ASSERT_TRUE(Bar()->actions().contains(Moved)) << Moved->objectName().toStdString();
        }
        TDummyToolBar::Configure(ToolBarConfigMenu->findChild<QAction*>(QStringLiteral("ToolbarConfigureConfigure")));
        QCoreApplication::processEvents();
    }

    // Every button of the bar whole inside the main window, and clear of the docked details'
    // texts when they are docked.
    void ExpectEveryButtonInTheWindow(const char* When) const
    {
        SCOPED_TRACE(When);
        const QRect Window = MainForm->rect();
        const auto* Holder = MainForm->findChild<QWidget*>(QStringLiteral("HolderPanel"));
        if (Holder != nullptr) {
            EXPECT_TRUE(Window.contains(InSightBoundsIn(Holder, MainForm))) << "docked next race details";
        }
        const auto* Keyboard = Holder != nullptr ? Holder->findChild<QLabel*>(QStringLiteral("TransponderColourText")) : nullptr;
        for (QAction* Button : Bar()->actions()) {
            // A button the view settings hide is not asked for.
            if (!Button->isVisible())
                continue;
            const QToolButton* Shown = Bar()->ButtonWidget(Button);
            ASSERT_NE(Shown, nullptr) << Button->objectName().toStdString();
            // A divider at the edge of a row parts nothing and may stand out of sight.
            if (Button->property(DividerProperty).toBool() && !Shown->isVisible())
                continue;
            EXPECT_TRUE(Shown->isVisible()) << Button->objectName().toStdString();
            const QRect Place = InSightBoundsIn(Shown, MainForm);
            EXPECT_TRUE(Window.contains(Place)) << Button->objectName().toStdString() << " at " << Place.x() << ","
                                                << Place.y();
            EXPECT_TRUE(Bar()->rect().contains(Shown->geometry())) << Button->objectName().toStdString();
            if (Keyboard != nullptr) {
                EXPECT_FALSE(Place.intersects(InSightBoundsIn(Keyboard, MainForm)))
                    << Button->objectName().toStdString() << " over \"" << Keyboard->text().toStdString() << "\"";
            }
        }
    }

    // The sample meeting made and its first race started on the race screen, shown.
    void StartTheTestMeetingsRace()
    {
        TScriptedDialogs Dialogs;
        Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
        ASSERT_TRUE(SetupTestMeeting(false));
        delete SetupMeetingsForm.data();
        RunRaceInitLoad();
        ASSERT_NE(RunRaceForm.data(), nullptr);
        RunRaceStart(QChar(SESSION_RACE), 0);
        // The race stands still while the screen is looked at: its ticks, which a busy machine
        // runs late and many at once, would answer the race's questions with the scripted yes
        // and end it.
        RunRaceForm->StartRaceTimer(1000, false);
        RunRaceForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(RunRaceForm));
        QCoreApplication::processEvents();
    }
    void CloseTheRace()
    {
        delete RunRaceForm.data();
        ResetRaceState();
        SaveDirectory.clear();
        InitEnt(false);
        QCoreApplication::processEvents();
    }
    // No scroll bar across the race grid, and every column with a width inside its viewport.
    void ExpectEveryRaceColumnWhole() const
    {
        const TtvStringGrid* Grid = RunRaceForm->RaceGrid();
        const int Viewport = Grid->viewport()->width();
        EXPECT_FALSE(Grid->horizontalScrollBar()->isVisible()) << "race grid " << Viewport << " wide";
        for (int Col = 0; Col < Grid->ColCount(); ++Col) {
            if (Grid->columnWidth(Col) <= 0)
                continue;
            EXPECT_LE(Grid->columnViewportPosition(Col) + Grid->columnWidth(Col), Viewport)
                << "column " << Col << " \"" << Grid->Cells(Col, 0).toStdString() << "\"";
            const QFontMetrics Metrics(Grid->horizontalHeader()->font());
            for (const QString& Line : Grid->Cells(Col, 0).split(QLatin1Char('\r'), Qt::SkipEmptyParts)) {
                EXPECT_GE(Grid->columnWidth(Col), Metrics.horizontalAdvance(Line)) << Line.toStdString();
            }
        }
    }

    const TKeptValue<bool> Taskbar{FormsOnTaskbar};
};

// A click on the main window leaves the floating details above it: a tool window of the main
// window, also where every window has a task-bar button of its own.
TEST_F(WindowsInSightTest, NextRaceDetailsStayAboveTheMainWindowAfterAClickOnIt)
{
    FormsOnTaskbar = true;
    MainForm->setEnabled(true);
    MainForm->show();
    LivePreferences->DockNextRaceOnMainScreen = false;
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm);
    QTest::mouseClick(MainForm->centralWidget(), Qt::LeftButton, {}, QPoint(40, 40));
    QCoreApplication::processEvents();
    for (const char* When : {"first shown", "floated again"}) {
        SCOPED_TRACE(When);
        ASSERT_TRUE(NextRaceDetailsForm->isVisible());
        EXPECT_EQ(NextRaceDetailsForm->windowType(), Qt::Tool);
        ASSERT_NE(NextRaceDetailsForm->windowHandle(), nullptr);
        EXPECT_EQ(NextRaceDetailsForm->windowHandle()->transientParent(), MainForm->windowHandle());
        // Docked and floated once more by its link, it is the main window's again.
        ClickInSightLink(DockFloatLink());
        ClickInSightLink(DockFloatLink());
        QTest::mouseClick(MainForm->centralWidget(), Qt::LeftButton, {}, QPoint(40, 40));
        QCoreApplication::processEvents();
    }
}

// Shown after a window the operator opened over the main window (the setup screen of a first
// start), the details do not take its place in front: it keeps the keys.
TEST_F(WindowsInSightTest, NextRaceDetailsShownLaterLeaveTheSetupScreenInFront)
{
    MainForm->setEnabled(true);
    MainForm->show();
    QPointer<TSetupMeetingsForm> Setup = new TSetupMeetingsForm;
    FinishCreateForm(Setup, false, false);
    Setup->show();
    Setup->activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), Setup.data());
    LivePreferences->DockNextRaceOnMainScreen = false;
    ShowNextRaceDetails();
    QCoreApplication::processEvents();
    ASSERT_TRUE(NextRaceDetailsForm && NextRaceDetailsForm->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), Setup.data())
        << "active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    delete Setup.data();
}

// "Dock" and "Float" leave the main window as wide as it was, beside the strip, with the docked
// details whole inside it; made again (a restart) it still stands beside the strip.
TEST_F(WindowsInSightTest, DockingAndFloatingKeepTheStripsColumnFree)
{
    if (!OnInSightScreen("DockingAndFloatingKeepTheStripsColumnFree"))
        return;
    OpenBesideTheStrip();
    const int Width = MainForm->frameGeometry().width();
    LivePreferences->DockNextRaceOnMainScreen = false;
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm);

    ClickInSightLink(DockFloatLink());
    ASSERT_TRUE(NextRaceDetailsForm->Docked());
    EXPECT_EQ(MainForm->frameGeometry().width(), Width);
    ExpectClearOfTheStrip(MainForm, "main window, next race docked");
    ExpectEveryButtonInTheWindow("docked");

    ClickInSightLink(DockFloatLink());
    ASSERT_FALSE(NextRaceDetailsForm->Docked());
    EXPECT_EQ(MainForm->frameGeometry().width(), Width);
    ExpectClearOfTheStrip(MainForm, "main window, next race floating");
    EXPECT_LE(MainForm->minimumSizeHint().width(), Width);

    // Docked when the window closes, then made again as the next start makes it.
    ClickInSightLink(DockFloatLink());
    ASSERT_TRUE(NextRaceDetailsForm->Docked());
    MakeMainWindowAgain();
    ASSERT_TRUE(NextRaceDetailsForm && NextRaceDetailsForm->Docked());
    ExpectClearOfTheStrip(MainForm, "main window made again");
    ExpectEveryButtonInTheWindow("made again");
}

// The race screen opens beside the strip, its grid still whole.
TEST_F(WindowsInSightTest, TheRaceScreenLeavesTheStripsColumnFree)
{
    if (!OnInSightScreen("TheRaceScreenLeavesTheStripsColumnFree"))
        return;
    OpenBesideTheStrip();
    RunRaceInitLoad();
    ASSERT_NE(RunRaceForm.data(), nullptr);
    RunRaceForm->show();
    QCoreApplication::processEvents();
    ExpectClearOfTheStrip(RunRaceForm, "race screen");
    EXPECT_TRUE(CurrentScreenGeometry().WorkArea.contains(RunRaceForm->frameGeometry()));
    EXPECT_FALSE(RunRaceForm->RaceGrid()->horizontalScrollBar()->isVisible())
        << "race grid " << RunRaceForm->RaceGrid()->viewport()->width() << " wide";
    delete RunRaceForm.data();
    ResetRaceState();
    QCoreApplication::processEvents();
}

// A real race of the test meeting at 1366x768: the race grid shows every column whole with no
// scroll bar across it, each heading whole, beside the strip also with every window maximised.
// A right-hand panel width the operator saved still wins.
TEST_F(WindowsInSightTest, ARaceBesideTheStripShowsEveryColumnWhole)
{
    if (!OnInSightScreen("ARaceBesideTheStripShowsEveryColumnWhole"))
        return;
    struct TCase {
        const char* Name;
        bool Strip;
        bool Maximised;
        int SavedRightWidth;  // 0: nothing saved
    };
    const TCase Cases[] = {
        {"no strip", false, false, 0},
        {"strip", true, false, 0},
        {"strip, every window maximised", true, true, 0},
        {"strip, a place saved", true, false, 300},
    };
    const TKeptValue<bool> Maximised{FormsMaximised};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        if (Case.Strip) {
            // The main window is placed as before; only the race screen opens maximised.
            OpenBesideTheStrip();
            FormsMaximised = Case.Maximised;
        } else {
            LivePreferences->CurrentQualifyingList = false;
            ShutdownCurrentResults();
            PlaceMainWindow();
            MainForm->show();
        }
        if (Case.SavedRightWidth > 0) {
            WriteLayoutInteger(SplitterDataSection, OperatorRaceScreenName + QStringLiteral(".RaceSplitter.Right"),
                               Case.SavedRightWidth);
        }
        StartTheTestMeetingsRace();
        const QRect WorkArea = CurrentScreenGeometry().WorkArea;
        EXPECT_TRUE(WorkArea.contains(RunRaceForm->frameGeometry()));
        if (Case.Strip) {
            ExpectClearOfTheStrip(RunRaceForm, "race screen");
        }
        const auto* Right = RunRaceForm->findChild<QWidget*>(QStringLiteral("RightHolderPanel"));
        ASSERT_NE(Right, nullptr);
        if (Case.SavedRightWidth > 0) {
            EXPECT_EQ(Right->width(), Case.SavedRightWidth);
        } else {
            ExpectEveryRaceColumnWhole();
            EXPECT_GT(Right->width(), 0) << "the right-hand panel stays in sight";
        }
        CloseTheRace();
        if (Case.SavedRightWidth > 0)
            WriteLayoutInteger(SplitterDataSection, OperatorRaceScreenName + QStringLiteral(".RaceSplitter.Right"), 0);
        FormsMaximised = false;
        MainForm->hide();
    }
}

// The race screen beside the strip, its place saved from a screen as wide as the work area or
// none, and then its contents asking for more width than the room beside the strip (a wider bar
// of controls): the screen gives up width inside rather than grow over the strip.
TEST_F(WindowsInSightTest, ARaceScreenWhoseContentsOutgrowTheRoomBesideTheStripGivesUpWidthInside)
{
    if (!OnInSightScreen("ARaceScreenWhoseContentsOutgrowTheRoomBesideTheStripGivesUpWidthInside"))
        return;
    OpenBesideTheStrip();
    const QRect WorkArea = CurrentScreenGeometry().WorkArea;
    for (const bool SavedPlace : {false, true}) {
        SCOPED_TRACE(SavedPlace ? "a place saved" : "nothing saved");
        if (SavedPlace) {
            WriteLayoutInteger(FormsDataSection, OperatorRaceScreenName + QStringLiteral(".TopX"), 0);
            WriteLayoutInteger(FormsDataSection, OperatorRaceScreenName + QStringLiteral(".TopY"), 0);
            WriteLayoutInteger(FormsDataSection, OperatorRaceScreenName + QStringLiteral(".BottomX"), WorkArea.width() - 1);
            WriteLayoutInteger(FormsDataSection, OperatorRaceScreenName + QStringLiteral(".BottomY"), WorkArea.height() - 1);
        }
        StartTheTestMeetingsRace();
        ExpectClearOfTheStrip(RunRaceForm, "race screen");
        auto* Bar = RunRaceForm->findChild<QWidget*>(QStringLiteral("RunRaceTopControlBar"));
        ASSERT_NE(Bar, nullptr);
        Bar->setMinimumWidth(WorkArea.width());
        // The new layout at once, as the posted request would lay it out.
        RunRaceForm->layout()->activate();
        ExpectClearOfTheStrip(RunRaceForm, "race screen, its contents wider than the room");
        EXPECT_TRUE(WorkArea.contains(RunRaceForm->frameGeometry()));
        CloseTheRace();
    }
}

// Every button of the pool dragged onto the bar by the mouse: the bar takes rows, and each button
// stays inside the main window beside the strip, the next race floating or docked.
TEST_F(WindowsInSightTest, ABarWithEveryPoolButtonKeepsEachInTheWindow)
{
    if (!OnInSightScreen("ABarWithEveryPoolButtonKeepsEachInTheWindow"))
        return;
    OpenBesideTheStrip();
    LivePreferences->DockNextRaceOnMainScreen = false;
    ShowNextRaceDetails();
    ASSERT_NE(Pool(), nullptr);
    const qsizetype Total = Bar()->actions().size() + Pool()->actions().size();
    AddEveryPoolButton();
    EXPECT_EQ(Bar()->actions().size(), Total);
    EXPECT_TRUE(Bar()->InRows());
    ExpectClearOfTheStrip(MainForm, "main window, every button on the bar");
    ExpectEveryButtonInTheWindow("next race floating");

    ClickInSightLink(DockFloatLink());
    ASSERT_TRUE(NextRaceDetailsForm->Docked());
    ExpectClearOfTheStrip(MainForm, "main window, every button on the bar and the next race docked");
    ExpectEveryButtonInTheWindow("next race docked");

    MakeMainWindowAgain();
    ASSERT_TRUE(NextRaceDetailsForm && NextRaceDetailsForm->Docked());
    EXPECT_EQ(Bar()->actions().size(), Total);
    ExpectClearOfTheStrip(MainForm, "main window made again");
    ExpectEveryButtonInTheWindow("made again");
}

// Pictures of the screen: the main window beside the strip with the next race floating (after a
// click on the main window), docked, with every pool button on the bar, and the race screen.
TEST_F(WindowsInSightTest, PicturesOfTheWindowsBesideTheStrip)
{
    const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS");
    if (Folder.isEmpty())
        GTEST_SKIP() << "set TARVEX_SCREENSHOTS to a folder for the pictures";
    const auto Grab = [&Folder](const char* Name) {
        QCoreApplication::processEvents();
        // A window the waiting lets go (deleted later) drops out of the list.
        QList<QPointer<QWidget>> Windows;
        for (QWidget* Window : QApplication::topLevelWidgets())
            Windows << Window;
        for (const QPointer<QWidget>& Window : Windows) {
            if (Window && Window->isVisible()) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(Window)) << Window->objectName().toStdString();
            }
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(Folder + QStringLiteral("/in-sight-")
                                                                         + QString::fromLatin1(Name) + QStringLiteral(".png")));
    };
    OpenBesideTheStrip();
    LivePreferences->DockNextRaceOnMainScreen = false;
    ShowNextRaceDetails();
    QTest::mouseClick(MainForm->centralWidget(), Qt::LeftButton, {}, QPoint(40, 40));
    Grab("floating");
    ClickInSightLink(DockFloatLink());
    Grab("docked");
    AddEveryPoolButton();
    Grab("every-button-docked");
    ClickInSightLink(DockFloatLink());
    Grab("every-button-floating");
    StartTheTestMeetingsRace();
    ASSERT_NE(RunRaceForm.data(), nullptr);
    Grab("race-screen");
    CloseTheRace();
}

} // namespace
