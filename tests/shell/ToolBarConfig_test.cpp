#include "MainFormTestAccess.h"
#include "MainWindowTest.h"

#include "kit/tvCommon.h"
#include "kit/tvControlBar.h"
#include "kit/tvIniFile.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvSpeech.h"
#include "kit/tvToolBar.h"
#include "race/Countdown.h"
#include "shell/MainForm.h"
#include "shell/NextRaceDetailsForm.h"
#include "model/GlobalData.h"
#include "shell/ToolBarConfig.h"
#include "preferences/PreferencesWindow.h"
#include "kit/tvEdit.h"
#include "shell/FirstRuns.h"
#include "shell/InstallationSettings.h"
#include "kit/tvDialogs.h"
#include "support/ManagedDisplay.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QScreen>
#include <QMenu>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

const QString Section = QStringLiteral("ToolBarData");
// The buttons and dividers a bar can show in this build: all 32 but the Log button.
constexpr qsizetype ButtonsOfThisBuild = 31;

QStringList DefaultsWithoutHelp()
{
    QStringList Names = MainToolBarDefaultButtons;
    Names.removeAll(QStringLiteral("HelpButton"));
    return Names;
}

// The main window over a layout file of its own in the temporary area.
class ToolBarConfigTest : public TMainWindowTest {
protected:
    void BeforeMainWindow() override { SetIniFileName(Path(QStringLiteral("Components01.dat"))); }
    void TearDown() override
    {
        if (CurrentConfigToolbar && GetToolButtonPool() && GetToolButtonPool()->isVisible())
            TDummyToolBar::Configure(nullptr);
        TMainWindowTest::TearDown();
        SetIniFileName(QString());
    }

    // The window made again, so that it reads the layout the test has written. As at the start,
    // what its making left waiting is done before it shows; AsAtAStart, the settings are applied
    // to it and its tool bars laid out again first, as the start does.
    void Open(bool AsAtAStart = false)
    {
        delete MainForm.data();
        CreateForm(MainForm, false, false, false);
        ASSERT_TRUE(MainForm);
        if (AsAtAStart) {
            MainForm->UpdateMainScreen();
            MainForm->RestoreToolBars();
        }
        QCoreApplication::processEvents();
        MainForm->move(0, 0);
        MainForm->show();
        QCoreApplication::processEvents();
        ToolBarConfigPopupComponent = Bar();
    }
    void OpenAsAtAStart() { Open(true); }
    TtvToolbar* Bar() const { return MainForm->findChild<TtvToolbar*>(MainButtonToolBarName); }
    TtvToolbar* Pool() const { return qobject_cast<TtvToolbar*>(GetToolButtonPool()); }
    QAction* Button(const char* Name) const { return MainForm->Item(QString::fromLatin1(Name)); }
    QAction* MenuItem(const char* Name) const { return ToolBarConfigMenu->findChild<QAction*>(QString::fromLatin1(Name)); }

    void WriteLayout(const QList<QPair<QString, QString>>& Values)
    {
        TIniFile Ini(GetIniFileName(), TFileKind::LayoutFile);
        for (const auto& [Key, Value] : Values)
            Ini.WriteString(Section, Key, Value);
        Ini.UpdateFile();
    }
    QString Saved(const QString& Key) const { return TIniFile(GetIniFileName(), TFileKind::LayoutFile).ReadString(Section, Key, LayoutMissingText); }
    QStringList SavedButtons() const
    {
        QStringList Names;
        for (int Position = 0;; ++Position) {
            const QString Name = Saved(MainButtonToolBarName + QStringLiteral(".Button") + QString::number(Position));
            if (Name == LayoutMissingText)
                return Names;
            Names << Name;
        }
    }

    TRecordingSpeechEngine* Engine = nullptr;
};

TEST(MainToolBarDefaultsTest, NamesTheTableForTheMainBarOnlyAndEndsWithTheMark)
{
    TtvToolbar Main;
    Main.setObjectName(MainButtonToolBarName);
    TtvToolbar Other;
    Other.setObjectName(QStringLiteral("RunRaceToolBar"));
    const QStringList Expected{"SetupRacesButton", "LoadPreferencesButton", "StartRaceButton", "JumpToRaceButton",
                               "RaceRestoreButton", "DataBaseButton", "ViewDriversToolButton",
                               "PrinterRedirectionToolButton", "TransponderTestButton", "BackDoorButton", "HelpButton",
                               "CheckSoundsToolButton"};
    for (uint16_t Position = 0; Position < 14; ++Position) {
        SCOPED_TRACE(Position);
        QString Name = QStringLiteral("junk");
        MainToolBarDefaults(&Main, Position, Name);
        EXPECT_EQ(Name, Position < 12 ? Expected.at(Position) : QString(QChar(0xFF)));
        Name = QStringLiteral("junk");
        MainToolBarDefaults(&Other, Position, Name);
        EXPECT_EQ(Name, QString(QChar(0xFF)));
    }
    EXPECT_EQ(Main.FTopX, 11);
    EXPECT_EQ(Main.FTopY, 2);
    EXPECT_TRUE(Main.Captions());
    EXPECT_EQ(Other.FTopX, 0);
}

TEST_F(ToolBarConfigTest, NoStoredLayoutGivesTheDefaultsAtElevenTwoWithCaptions)
{
    Open();
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(Bar()->ButtonNames(), DefaultsWithoutHelp()) << "HelpButton passed over";
    EXPECT_EQ(Bar()->pos(), QPoint(11, 2));
    EXPECT_TRUE(Bar()->Captions());
    EXPECT_TRUE(Bar()->ShowCaptions());
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_FALSE(Pool()->isVisible());
    EXPECT_TRUE(Pool()->actions().contains(Button("ExitButton")));
    EXPECT_EQ(Bar()->parentWidget()->objectName(), QStringLiteral("MainTopControlBar"));
}

TEST_F(ToolBarConfigTest, WithoutALayoutFileToReadTheBarStillShowsItsDefaults)
{
    SetIniFileName(QString());
    Open();
    EXPECT_EQ(Bar()->ButtonNames(), DefaultsWithoutHelp());
}

TEST_F(ToolBarConfigTest, AStoredLayoutSkipsUnknownButtonsAndResetRestoresAndSavesTheDefaults)
{
    WriteLayout({{"MainButtonToolBar.Dock", "MainForm.MainTopControlBar"},
                 {"MainButtonToolBar.TopX", "40"}, {"MainButtonToolBar.TopY", "0"},
                 {"MainButtonToolBar.Button0", "ExitButton"},
                 {"MainButtonToolBar.Button1", "RemovedLongAgoButton"},
                 {"MainButtonToolBar.Button2", "SirenButton"}});
    Open();
    EXPECT_EQ(Bar()->ButtonNames(), QStringList({"ExitButton", "SirenButton"}));
    TDummyToolBar::Reset(MenuItem("ToolbarConfigureReset"));
    EXPECT_EQ(Bar()->ButtonNames(), DefaultsWithoutHelp());
    EXPECT_EQ(SavedButtons(), DefaultsWithoutHelp());
    EXPECT_EQ(Saved("MainButtonToolBar.TopX"), "11");
    EXPECT_TRUE(Pool()->actions().contains(Button("ExitButton")));
}

TEST_F(ToolBarConfigTest, ConfiguringFloatsThePoolAndFramesTheBarUntilFinished)
{
    Open();
    Button("BackDoorButton")->setVisible(false);  // as the view settings hide it
    TDummyToolBar::Configure(MenuItem("ToolbarConfigureConfigure"));
    EXPECT_EQ(CurrentConfigToolbar.data(), Bar());
    ASSERT_TRUE(Pool()->isVisible());
    ASSERT_NE(Pool()->FloatingWindow(), nullptr);
    // The main window's top left corner puts its bar under the pool's float place: the pool
    // stands just below the bar instead, every button of the bar in sight.
    const QRect BarOnScreen(Bar()->mapToGlobal(QPoint(0, 0)), Bar()->size());
    EXPECT_EQ(Pool()->FloatingWindow()->x(), PoolFloatLeft);
    EXPECT_GT(Pool()->FloatingWindow()->frameGeometry().top(), BarOnScreen.bottom());
    EXPECT_EQ(Bar()->BorderWidth(), 3);
    EXPECT_EQ(Bar()->BorderColour(), clRed);
    EXPECT_EQ(MenuItem("ToolbarConfigureConfigure")->text(), QStringLiteral("Finish config"));
    EXPECT_TRUE(Button("BackDoorButton")->isVisible());
    EXPECT_TRUE(ToolButtonIndeterminate(Button("BackDoorButton"))) << "shown greyed";
    EXPECT_FALSE(ToolButtonIndeterminate(Button("StartRaceButton")));

    TDummyToolBar::Configure(MenuItem("ToolbarConfigureConfigure"));
    EXPECT_FALSE(Pool()->isVisible());
    EXPECT_EQ(Pool()->FloatingWindow(), nullptr);
    EXPECT_EQ(Pool()->parentWidget(), MainForm.data());
    EXPECT_EQ(Bar()->BorderWidth(), 0);
    EXPECT_FALSE(ToolButtonIndeterminate(Button("BackDoorButton")));
    EXPECT_EQ(MenuItem("ToolbarConfigureConfigure")->text(), QStringLiteral("&Configure"));
    EXPECT_EQ(SavedButtons(), DefaultsWithoutHelp());
    EXPECT_EQ(Saved("MainStorageToolBar.Closed"), "1");
    EXPECT_EQ(Saved("MainStorageToolBar.Floating"), "0");
}

TEST_F(ToolBarConfigTest, ButtonsMoveBetweenTheBarAndThePoolByTheDropRules)
{
    Open();
    TDummyToolBar::Configure(nullptr);
    QWidget* Central = MainForm->centralWidget();
    struct TCase {
        const char* Name;
        bool FromPool;
        QWidget* Target;
        bool EndsOnBar;
    };
    const TCase Cases[] = {
        {"StartRaceButton", false, nullptr, false},      // dropped on no control: back to the pool
        {"DataBaseButton", false, Central, false},        // on another control: back to the pool
        {"JumpToRaceButton", false, Bar(), true},         // on its own bar: stays
        {"ExitButton", true, Central, true},              // a pool button anywhere else joins the bar
        {"SirenButton", true, nullptr, true},
        {"PracticeButton", true, Pool(), false},          // back on the pool: nothing
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QAction* Moved = Button(Case.Name);
        if (Case.FromPool)
            TDummyToolBar::MasterEndDock(Moved, Case.Target, 1, 1);
        else
            TDummyToolBar::EndDock(Moved, Case.Target, 1, 1);
        EXPECT_EQ(Bar()->actions().contains(Moved), Case.EndsOnBar);
        EXPECT_EQ(Pool()->actions().contains(Moved), !Case.EndsOnBar);
    }
    // A button dropped on the bar goes before the one under the drop point.
    QToolButton* First = Bar()->ButtonWidget(Bar()->actions().first());
    ASSERT_NE(First, nullptr);
    TDummyToolBar::MasterEndDock(Button("UserDefinedReportsToolButton"), First, 2, 2);
    EXPECT_EQ(Bar()->ButtonNames().first(), QStringLiteral("UserDefinedReportsToolButton"));

    const QStringList Arranged = Bar()->ButtonNames();
    TDummyToolBar::Configure(nullptr);
    EXPECT_EQ(SavedButtons(), Arranged);
    EXPECT_TRUE(Bar()->isVisible());
}

TEST_F(ToolBarConfigTest, TheMouseDragsAButtonOffTheBarBackToThePool)
{
    Open();
    TDummyToolBar::Configure(nullptr);
    QCoreApplication::processEvents();
    QToolButton* Widget = Bar()->ButtonWidget(Button("StartRaceButton"));
    ASSERT_NE(Widget, nullptr);
    int Triggered = 0;
    QObject::connect(Button("StartRaceButton"), &QAction::triggered, [&Triggered] { ++Triggered; });
    QTest::mousePress(Widget, Qt::LeftButton, {}, QPoint(5, 5));
    // Released over the main window's panels, well away from both bars.
    QWidget* Central = MainForm->centralWidget();
    const QPoint Away = Central->rect().center();
    QTest::mouseRelease(Central, Qt::LeftButton, {}, Away);
    EXPECT_TRUE(Pool()->actions().contains(Button("StartRaceButton")));
    EXPECT_FALSE(Bar()->actions().contains(Button("StartRaceButton")));
    EXPECT_EQ(Triggered, 0) << "a button being arranged runs no command";

    // And a pool button dropped on the bar's first button goes in before it (the pool moved
    // off the bar first: it floats over the screen's top left).
    Pool()->FloatingWindow()->move(300, 500);
    QCoreApplication::processEvents();
    QToolButton* FromPool = Pool()->ButtonWidget(Button("ExitButton"));
    ASSERT_NE(FromPool, nullptr);
    QToolButton* First = Bar()->ButtonWidget(Bar()->actions().first());
    ASSERT_NE(First, nullptr);
    QTest::mousePress(FromPool, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(First, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(Bar()->ButtonNames().first(), QStringLiteral("ExitButton"));
    EXPECT_FALSE(Pool()->actions().contains(Button("ExitButton")));
}

// The pool's place while a bar is configured: its float place unless that covers the bar.
TEST(PoolPlaceTest, ThePoolNeverCoversTheBarBeingConfigured)
{
    const QRect Area(0, 0, 1366, 768);
    const QRect Pool(10, 10, 700, 113);
    struct TCase {
        const char* Name;
        QRect Pool;
        QRect Bar;
        QPoint Placed;
    };
    const TCase Cases[] = {
        {"clear of the bar: where it floats", Pool, QRect(120, 300, 600, 50), QPoint(10, 10)},
        {"no bar", Pool, QRect(), QPoint(10, 10)},
        {"over the bar: just below it", Pool, QRect(12, 75, 606, 52), QPoint(10, 131)},
        {"no room below: just above it", QRect(10, 400, 700, 300), QRect(12, 500, 606, 52), QPoint(10, 196)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(PoolPlaceClearOf(Case.Pool, Case.Bar, Area), Case.Placed);
    }
}

// The pool shows every button and divider in rows that fit a 1366x768 screen, and each of them
// is dragged onto the bar by the mouse.
TEST_F(ToolBarConfigTest, ThePoolShowsEveryButtonAndDividerAndEachIsDraggedOntoTheBar)
{
    Open();
    // As wide as beside the Current Qualifying strip on a laptop: every button in one row would not fit.
    MainForm->resize(1150, 700);
    QCoreApplication::processEvents();
    ToolBarConfigPopupComponent = Bar();
    TDummyToolBar::ConfigureOnPopup(ToolBarConfigMenu);
    MenuItem("ToolbarConfigureConfigure")->trigger();
    QCoreApplication::processEvents();
    ASSERT_NE(Pool()->FloatingWindow(), nullptr);
    EXPECT_LE(Pool()->FloatingWindow()->width(), 1366);
    EXPECT_LE(Pool()->FloatingWindow()->height(), 768 / 2) << "a few rows, not one line per button";
    EXPECT_EQ(Pool()->actions().size(), ButtonsOfThisBuild - DefaultsWithoutHelp().size())
        << "the buttons not on the bar and the dividers";
    // Out of the way of the bar, as the user drags it.
    Pool()->FloatingWindow()->move(10, 400);
    QCoreApplication::processEvents();
    int Dividers = 0;
    while (!Pool()->actions().isEmpty()) {
        QAction* Moved = Pool()->actions().first();
        SCOPED_TRACE(Moved->objectName().toStdString());
        // Every one still in the pool shows whole inside it.
        for (QAction* Waiting : Pool()->actions()) {
            QToolButton* Shown = Pool()->ButtonWidget(Waiting);
            ASSERT_NE(Shown, nullptr);
            EXPECT_TRUE(Shown->isVisible()) << Waiting->objectName().toStdString();
            EXPECT_TRUE(Pool()->rect().contains(Shown->geometry())) << Waiting->objectName().toStdString();
        }
        Dividers += Moved->property(DividerProperty).toBool() ? 1 : 0;
        QToolButton* From = Pool()->ButtonWidget(Moved);
        QToolButton* First = Bar()->ButtonWidget(Bar()->actions().first());
        ASSERT_NE(First, nullptr);
        QTest::mousePress(From, Qt::LeftButton, {}, QPoint(2, 5));
        QTest::mouseRelease(First, Qt::LeftButton, {}, QPoint(3, 3));
        ASSERT_TRUE(Bar()->actions().contains(Moved));
        EXPECT_EQ(Bar()->actions().first(), Moved);
    }
    EXPECT_EQ(Dividers, MainToolBarDividers);
    TDummyToolBar::Configure(MenuItem("ToolbarConfigureConfigure"));
    EXPECT_EQ(SavedButtons().size(), ButtonsOfThisBuild);
    // The bar takes its rows as the configuration closes: every button within the main window,
    // not one row running past its right-hand edge until the next Dock or start.
    QCoreApplication::processEvents();
    for (QAction* Placed : Bar()->actions()) {
        const QToolButton* Shown = Bar()->ButtonWidget(Placed);
        if (Shown == nullptr || !Shown->isVisible())
            continue;
        const QRect InMain(Shown->mapTo(MainForm.data(), QPoint(0, 0)), Shown->size());
        EXPECT_LE(InMain.right(), MainForm->width() - 1) << Placed->objectName().toStdString();
    }
}

// On a laptop's screen under a window manager, through the real controls only: the bar's
// right-click menu "Configure", every pool button dragged onto the bar, the menu's "Finish config".
// The bar takes its rows as the configuration closes: every button lies inside the main window,
// in more than one row (the last row used to run past the window's edge until Dock, Float or a
// restart). TARVEX_SCREENSHOTS names a folder for a picture of the screen then.
class ToolBarConfigUnderAWindowManagerTest : public ToolBarConfigTest {
protected:
    void TearDown() override
    {
        delete NextRaceDetailsForm.data();
        ToolBarConfigTest::TearDown();
    }
    // The main window as the boot leaves it, beside the Current Qualifying strip on a laptop, the
    // next race's details docked in its bar or floating.
    void OpenBesideTheStrip(bool NextRaceDocked)
    {
        Open();
        MainForm->setEnabled(true);
        MainForm->resize(1150, 700);
        LivePreferences->DockNextRaceOnMainScreen = NextRaceDocked;
        ShowNextRaceDetails();
        ASSERT_TRUE(SettledFrameOf(MainForm).isValid());
    }
    // The right-click the window system sends at At of Control, and a click on the item of the
    // bar's menu it opens.
    void ChooseFromMenuOf(QWidget* Control, const QPoint& At, const char* Name)
    {
        QContextMenuEvent Click(QContextMenuEvent::Mouse, At, Control->mapToGlobal(At));
        QCoreApplication::sendEvent(Control, &Click);
        QCoreApplication::processEvents();
        ASSERT_TRUE(ToolBarConfigMenu->isVisible());
        QAction* Item = MenuItem(Name);
        ASSERT_NE(Item, nullptr);
        QTest::mouseClick(ToolBarConfigMenu, Qt::LeftButton, {}, ToolBarConfigMenu->actionGeometry(Item).center());
        QCoreApplication::processEvents();
    }
    // On the bar beyond its last button.
    void ChooseFromBarMenu(const char* Name) { ChooseFromMenuOf(Bar(), QPoint(Bar()->width() - 3, 3), Name); }
    // An item of the bar's menu as the main window's Tools menu offers it: the Tools menu opened,
    // its "Tool Bar" sub-menu opened by its key, the item clicked.
    void ChooseFromToolsMenu(const char* Name)
    {
        QMenu* Tools = MainForm->Item(QStringLiteral("Tools"))->menu();
        ASSERT_NE(Tools, nullptr);
        QMenu* Offered = Tools->findChild<QMenu*>(QStringLiteral("ToolBarMenu"));
        ASSERT_NE(Offered, nullptr) << "the Tools menu offers the bar's menu";
        Tools->popup(MainForm->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Tools));
        QTest::keyClick(Tools, Qt::Key_O);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Offered));
        QAction* Item = MenuItem(Name);
        ASSERT_TRUE(Item && Offered->actions().contains(Item)) << Name;
        QTest::mouseClick(Offered, Qt::LeftButton, {}, Offered->actionGeometry(Item).center());
        QCoreApplication::processEvents();
    }
    // An item of the bar's menu opened by a right click on the free space of the strip it docks in.
    void ChooseFromStripMenu(const char* Name)
    {
        QWidget* Strip = MainForm->findChild<QWidget*>(QStringLiteral("MainTopControlBar"));
        ASSERT_NE(Strip, nullptr);
        const QPoint At(Strip->width() - 3, Strip->height() / 2);
        ASSERT_EQ(Strip->childAt(At), nullptr) << "free space";
        ChooseFromMenuOf(Strip, At, Name);
    }
    // Every button dragged off the bar being configured onto the main window's panels, and the
    // configuration finished from the bar's own menu.
    void EmptyTheBar()
    {
        ChooseFromBarMenu("ToolbarConfigureConfigure");
        ASSERT_TRUE(Pool()->isVisible());
        while (!Bar()->actions().isEmpty()) {
            QToolButton* Widget = Bar()->ButtonWidget(Bar()->actions().first());
            ASSERT_NE(Widget, nullptr);
            QTest::mousePress(Widget, Qt::LeftButton, {}, QPoint(5, 5));
            QWidget* Central = MainForm->centralWidget();
            QTest::mouseRelease(Central, Qt::LeftButton, {}, Central->rect().center());
        }
        ChooseFromBarMenu("ToolbarConfigureConfigure");
        ASSERT_FALSE(Pool()->isVisible()) << "the configuration is finished";
        ASSERT_FALSE(Bar()->isVisible()) << "the empty bar hides";
        EXPECT_EQ(Saved(MainButtonToolBarName + QStringLiteral(".Closed")), "1");
        EXPECT_TRUE(SavedButtons().isEmpty()) << SavedButtons().join(u' ').toStdString();
    }
    // The bar made dragable and dockable through its menu, as a user does before dragging it.
    void MakeTheBarDragableAndDockable()
    {
        for (const char* Item : {"ToolbarConfigureDragable", "ToolbarConfigureDockable"}) {
            ChooseFromBarMenu(Item);
            if (HasFatalFailure())
                return;
        }
        ASSERT_TRUE(Bar()->Dragable() && Bar()->Dockable());
    }
    // Where a user takes hold of the bar: its handle, the part of it that no button covers; on
    // the screen.
    QPoint BarHandle() const
    {
        for (int X = 0; X < Bar()->width(); ++X)
            if (Bar()->childAt(X, Bar()->height() / 2) == nullptr)
                return Bar()->mapToGlobal(QPoint(X + 1, Bar()->height() / 2));
        ADD_FAILURE() << "the bar has a part no button covers";
        return QPoint();
    }
    void PutEveryPoolButtonOnTheBar(const QString& Picture)
    {
        ChooseFromBarMenu("ToolbarConfigureConfigure");
        ASSERT_TRUE(Pool()->isVisible());
        ASSERT_NE(Pool()->FloatingWindow(), nullptr);
        while (!Pool()->actions().isEmpty()) {
            QAction* Moved = Pool()->actions().first();
            SCOPED_TRACE(Moved->objectName().toStdString());
            QToolButton* From = Pool()->ButtonWidget(Moved);
            QToolButton* First = Bar()->ButtonWidget(Bar()->actions().first());
            ASSERT_TRUE(From && First);
            QTest::mousePress(From, Qt::LeftButton, {}, QPoint(2, 5));
            QTest::mouseRelease(First, Qt::LeftButton, {}, QPoint(3, 3));
            ASSERT_TRUE(Bar()->actions().contains(Moved));
        }
        ChooseFromBarMenu("ToolbarConfigureConfigure");
        ASSERT_FALSE(Pool()->isVisible()) << "the configuration is finished";
        EXPECT_EQ(SavedButtons().size(), ButtonsOfThisBuild);
        const QRect Frame = SettledFrameOf(MainForm);
        ASSERT_TRUE(Frame.isValid());
        if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty()) {
            EXPECT_TRUE(MainForm->screen()->grabWindow(0).save(Folder + QLatin1Char('/') + Picture));
        }
        QList<int> Rows;
        int Shown = 0;
        const auto Inside = [](const QWidget* Control, const QWidget* Window) {
            return Window->rect().contains(QRect(Control->mapTo(Window, QPoint(0, 0)), Control->size()));
        };
        for (QAction* Placed : Bar()->actions()) {
            const QToolButton* Button = Bar()->ButtonWidget(Placed);
            if (Button == nullptr || !Button->isVisible())
                continue;
            ++Shown;
            const QRect InMain(Button->mapTo(MainForm.data(), QPoint(0, 0)), Button->size());
            EXPECT_TRUE(Inside(Button, MainForm)) << Placed->objectName().toStdString() << " at " << InMain.x() << ","
                                                  << InMain.y() << " in a window " << MainForm->width() << " wide";
            // And the window system shows it there: inside the main window's frame on the screen.
            EXPECT_TRUE(Frame.contains(QRect(Button->mapToGlobal(QPoint(0, 0)), Button->size())))
                << Placed->objectName().toStdString();
            // Nothing of it under the docked next race.
            if (NextRaceDetailsForm && NextRaceDetailsForm->Docked()) {
                if (const QWidget* Holder = MainForm->findChild<QWidget*>(QStringLiteral("HolderPanel"))) {
                    EXPECT_FALSE(QRect(Holder->mapTo(MainForm.data(), QPoint(0, 0)), Holder->size()).intersects(InMain))
                        << Placed->objectName().toStdString();
                }
            }
            if (!Rows.contains(InMain.top()))
                Rows << InMain.top();
        }
        EXPECT_GT(Shown, 20);
        EXPECT_GE(Rows.size(), 2) << "the buttons wrap to a further row";
        // The bar's strip holds every row.
        const QWidget* Strip = Bar()->parentWidget();
        ASSERT_NE(Strip, nullptr);
        EXPECT_GE(Strip->height(), Bar()->geometry().bottom() + 1);
        if (NextRaceDetailsForm && NextRaceDetailsForm->Docked()) {
            if (const QWidget* Holder = MainForm->findChild<QWidget*>(QStringLiteral("HolderPanel"))) {
                EXPECT_TRUE(Inside(Holder, MainForm)) << "the docked next race in sight";
            }
        }
    }
};

// Emptied by a configuration the bar hides itself and its own pop-up menu with it; the bar's menu
// is still offered by the main window's Tools menu and by a right click on the strip it docks in,
// at the next start too. Reset there brings the default buttons back; Configure shows the empty bar
// to take buttons again. (Nothing brought an emptied bar back: it stayed hidden at every start.)
TEST_F(ToolBarConfigUnderAWindowManagerTest, AnEmptiedBarComesBackThroughTheToolsMenuOrTheStrip)
{
    if (!InProcessUnderWindowManager())
        return;
    OpenBesideTheStrip(false);
    ASSERT_NO_FATAL_FAILURE(EmptyTheBar());
    // The next start: the window made again and enabled, as the boot leaves it.
    Open();
    MainForm->setEnabled(true);
    ASSERT_FALSE(Bar()->isVisible()) << "an emptied bar stays hidden at the next start";
    ASSERT_TRUE(Bar()->actions().isEmpty()) << "and empty, as it was left";

    // A right click on the strip: Reset.
    ASSERT_NO_FATAL_FAILURE(ChooseFromStripMenu("ToolbarConfigureReset"));
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(Bar()->ButtonNames(), DefaultsWithoutHelp());
    EXPECT_EQ(SavedButtons(), DefaultsWithoutHelp());
    EXPECT_EQ(Saved(MainButtonToolBarName + QStringLiteral(".Closed")), "0");

    // Emptied again, and after a start filled again by Tools > Tool Bar > Configure.
    ASSERT_NO_FATAL_FAILURE(EmptyTheBar());
    Open();
    MainForm->setEnabled(true);
    ASSERT_FALSE(Bar()->isVisible());
    ASSERT_NO_FATAL_FAILURE(ChooseFromToolsMenu("ToolbarConfigureConfigure"));
    ASSERT_TRUE(Pool()->isVisible());
    ASSERT_TRUE(Bar()->isVisible()) << "shown to take buttons";
    QToolButton* From = Pool()->ButtonWidget(Button("SetupRacesButton"));
    ASSERT_NE(From, nullptr);
    QTest::mousePress(From, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(Bar(), Qt::LeftButton, {}, QPoint(10, Bar()->height() / 2));
    ASSERT_EQ(Bar()->ButtonNames(), QStringList{QStringLiteral("SetupRacesButton")});
    ASSERT_NO_FATAL_FAILURE(ChooseFromToolsMenu("ToolbarConfigureConfigure"));
    EXPECT_FALSE(Pool()->isVisible()) << "finished";
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(SavedButtons(), QStringList{QStringLiteral("SetupRacesButton")});
    EXPECT_EQ(Saved(MainButtonToolBarName + QStringLiteral(".Closed")), "0");
    Open();
    MainForm->setEnabled(true);
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(Bar()->ButtonNames(), QStringList{QStringLiteral("SetupRacesButton")});
}

TEST_F(ToolBarConfigUnderAWindowManagerTest, TheBarWrapsInsideTheWindowAsTheConfigurationCloses)
{
    if (!InProcessUnderWindowManager())
        return;
    OpenBesideTheStrip(false);
    PutEveryPoolButtonOnTheBar(QStringLiteral("toolbar-after-configure.png"));
}

TEST_F(ToolBarConfigUnderAWindowManagerTest, TheBarWrapsBesideTheDockedNextRaceAsTheConfigurationCloses)
{
    if (!InProcessUnderWindowManager())
        return;
    OpenBesideTheStrip(true);
    ASSERT_TRUE(NextRaceDetailsForm && NextRaceDetailsForm->Docked());
    PutEveryPoolButtonOnTheBar(QStringLiteral("toolbar-after-configure-docked.png"));
}

// Floated by a drag from the bar's own handle (its part that no button covers) and docked again by
// a drag on its floating window's caption, both with the mouse as a user's hand moves it: the
// drop's corner lies before the strip's start, and the bar stands inside the strip, every button
// in reach and taking a click (as it is kept and comes back after a restart).
TEST_F(ToolBarConfigUnderAWindowManagerTest, ABarDockedAgainByItsCaptionHasEveryButtonInReach)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_TRUE(TManagedDisplay::CanClick());
    OpenBesideTheStrip(false);
    ASSERT_NO_FATAL_FAILURE(MakeTheBarDragableAndDockable());
    const QWidget* Strip = Bar()->parentWidget();
    ASSERT_TRUE(Strip && Strip->objectName() == QStringLiteral("MainTopControlBar"));
    const auto InReach = [this](const char* When) {
        SCOPED_TRACE(When);
        const QRect Frame = SettledFrameOf(MainForm);
        ASSERT_TRUE(Frame.isValid());
        EXPECT_GE(Bar()->x(), 0);
        for (QAction* Placed : Bar()->actions()) {
            const QToolButton* Button = Bar()->ButtonWidget(Placed);
            if (Button == nullptr || !Button->isVisible())
                continue;
            EXPECT_TRUE(Frame.contains(QRect(Button->mapToGlobal(QPoint(0, 0)), Button->size())))
                << Placed->objectName().toStdString() << " at " << Button->mapToGlobal(QPoint(0, 0)).x();
            // Nothing stands over it: a click at its middle reaches the button.
            const QWidget* Hit = QApplication::widgetAt(Button->mapToGlobal(Button->rect().center()));
            EXPECT_TRUE(Hit == Button || (Hit != nullptr && Button->isAncestorOf(Hit)))
                << Placed->objectName().toStdString() << " is covered";
        }
        EXPECT_GE(Saved(MainButtonToolBarName + QStringLiteral(".TopX")).toInt(), 0);
    };

    // Taken by its handle, dropped below the bar in the window.
    const QPoint Grip = BarHandle();
    ASSERT_FALSE(Grip.isNull());
    DragOnThisDisplay(Grip, Grip + QPoint(40, 260));
    ASSERT_TRUE(Bar()->Float()) << "the bar floats";
    TtvToolDockForm* Floating = Bar()->FloatingWindow();
    ASSERT_NE(Floating, nullptr);
    ASSERT_TRUE(SettledFrameOf(Floating).isValid());
    // Taken by its caption near the right-hand end, dropped on the strip near its start.
    const QPoint Caption = Floating->mapToGlobal(QPoint(Floating->width() - 40, Floating->CaptionHeight() / 2));
    DragOnThisDisplay(Caption, Strip->mapToGlobal(QPoint(12, Strip->height() / 2)));
    ASSERT_FALSE(Bar()->Float()) << "the bar is docked again";
    ASSERT_EQ(Bar()->parentWidget(), Strip);
    InReach("docked again");

    Open();
    InReach("after a restart");
}

// The bar floated by a drag with the mouse stands in its window in one row, every button in sight.
// The program keeps no layout as it ends (a crash, or the end of a day): each start takes the bar
// from the layout file as the drag left it, and the first start must not overwrite it. After one
// start and after a second, the window comes back at the same width, every button in sight in it.
TEST_F(ToolBarConfigUnderAWindowManagerTest, AFloatingBarComesBackAtItsWidthWithEveryButtonAfterRestarts)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_TRUE(TManagedDisplay::CanClick());
    OpenBesideTheStrip(false);
    ASSERT_NO_FATAL_FAILURE(MakeTheBarDragableAndDockable());
    const QPoint Grip = BarHandle();
    ASSERT_FALSE(Grip.isNull());
    DragOnThisDisplay(Grip, Grip + QPoint(40, 300));
    ASSERT_TRUE(Bar()->Float()) << "the bar floats";
    ASSERT_NE(Bar()->FloatingWindow(), nullptr);
    ASSERT_TRUE(SettledFrameOf(Bar()->FloatingWindow()).isValid());
    const QStringList Buttons = Bar()->ButtonNames();
    ASSERT_GE(Buttons.size(), 8);

    // Every button of the bar shown inside its floating window, and the window Width wide.
    const auto EveryButtonInSight = [this, &Buttons](const QRect& Place, const char* When) {
        SCOPED_TRACE(When);
        TtvToolDockForm* Window = Bar()->FloatingWindow();
        ASSERT_NE(Window, nullptr) << "the bar floats";
        ASSERT_TRUE(SettledFrameOf(Window).isValid());
        if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty()) {
            EXPECT_TRUE(Window->screen()->grabWindow(0).save(Folder + QStringLiteral("/floating-bar-")
                                                            + QString::fromLatin1(When).replace(u' ', u'-') + QStringLiteral(".png")));
        }
        if (Place.isValid()) {
            EXPECT_EQ(Window->geometry(), Place);
        }
        EXPECT_EQ(Bar()->ButtonNames(), Buttons);
        for (QAction* Placed : Bar()->actions()) {
            const QWidget* Button = Bar()->widgetForAction(Placed);
            ASSERT_NE(Button, nullptr);
            EXPECT_TRUE(Button->isVisible()) << Placed->objectName().toStdString() << " out of sight";
            EXPECT_TRUE(Window->rect().contains(QRect(Button->mapTo(Window, QPoint(0, 0)), Button->size())))
                << Placed->objectName().toStdString() << " outside the window";
        }
    };
    const QRect Place = Bar()->FloatingWindow()->geometry();
    EveryButtonInSight(QRect(), "floated");
    EXPECT_GT(Place.width(), 400) << "the buttons stand in one row";
    EXPECT_EQ(Saved(MainButtonToolBarName + QStringLiteral(".BottomX")).toInt()
                  - Saved(MainButtonToolBarName + QStringLiteral(".TopX")).toInt() + 1,
              Place.width());

    Open();
    EveryButtonInSight(Place, "after a start");
    Open();
    EveryButtonInSight(Place, "after a second start");
}

// The first run of a build after 9.5.1.101 adds the All Drivers button to a stored bar once the
// automatic setup is accepted; refused, the bar stays as it was.
TEST_F(ToolBarConfigTest, AFirstRunFromAnOldBuildAddsTheAllDriversButtonWhenAccepted)
{
    const QString OldVersion = LastProgramVersion;
    LastProgramVersion = QStringLiteral("9.5.1.100");
    FirstRunEver = false;
    for (const bool Accepted : {false, true}) {
        SCOPED_TRACE(Accepted);
        WriteLayout({{MainButtonToolBarName + QStringLiteral(".Button0"), QStringLiteral("StartRaceButton")},
                     {MainButtonToolBarName + QStringLiteral(".Button1"), QStringLiteral("ExitButton")},
                     {MainButtonToolBarName + QStringLiteral(".Dock"), QStringLiteral("MainForm.MainTopControlBar")}});
        Open();
        ASSERT_EQ(Bar()->ButtonNames(), (QStringList{"StartRaceButton", "ExitButton"}));
        TScriptedDialogs Dialogs;
        Dialogs.Answer(Accepted ? TDialogAnswer::Yes() : TDialogAnswer::No(),
                       QStringLiteral("Adding new ToolButton for View/Edit driver data."));
        FirstRunOfBuild();
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join('\n').toStdString();
        const QStringList Expected = Accepted ? QStringList{"StartRaceButton", "ExitButton", "ViewDriversToolButton"}
                                              : QStringList{"StartRaceButton", "ExitButton"};
        EXPECT_EQ(Bar()->ButtonNames(), Expected);
        EXPECT_EQ(SavedButtons(), Expected);
    }
    LastProgramVersion = OldVersion;
}

// The Log button of a build that shows it, dragged onto the bar and saved there; this build never
// shows it: its pool does not offer it, and the bar restarted on that layout stands without it and
// without the room it took.
TEST_F(ToolBarConfigTest, TheLogButtonIsNotOfferedAndAnOldLayoutsLogLeavesNoGap)
{
    // The bar is as wide as the buttons it shows ask, no room kept for another.
    const auto EndsWithItsButtons = [this] {
        QCoreApplication::processEvents();
        EXPECT_EQ(Bar()->width(), Bar()->sizeHint().width());
    };
    {
        const TScopedProgramVersion ShowingLog(QStringLiteral("2018.3"), ExeRelease);
        Open();
        TDummyToolBar::Configure(MenuItem("ToolbarConfigureConfigure"));
        QCoreApplication::processEvents();
        Pool()->FloatingWindow()->move(10, 400);
        QCoreApplication::processEvents();
        QToolButton* Log = Pool()->ButtonWidget(Button("LogMessagelButton"));
        ASSERT_TRUE(Log != nullptr && Log->isVisible()) << "offered by a build that shows it";
        QToolButton* Check = Bar()->ButtonWidget(Button("CheckSoundsToolButton"));
        ASSERT_NE(Check, nullptr);
        QTest::mousePress(Log, Qt::LeftButton, {}, QPoint(2, 5));
        QTest::mouseRelease(Check, Qt::LeftButton, {}, QPoint(3, 3));
        TDummyToolBar::Configure(MenuItem("ToolbarConfigureConfigure"));
        ASSERT_TRUE(SavedButtons().contains(QStringLiteral("LogMessagelButton")));
        EXPECT_TRUE(Bar()->ButtonWidget(Button("LogMessagelButton"))->isVisible());
        EndsWithItsButtons();
    }
    OpenAsAtAStart();
    EXPECT_FALSE(Bar()->ButtonNames().contains(QStringLiteral("LogMessagelButton")));
    EXPECT_EQ(Bar()->ButtonNames(), DefaultsWithoutHelp());
    EndsWithItsButtons();

    TDummyToolBar::Configure(MenuItem("ToolbarConfigureConfigure"));
    QCoreApplication::processEvents();
    for (QAction* Offered : Pool()->actions())
        EXPECT_NE(Offered->objectName(), QStringLiteral("LogMessagelButton"));
    TDummyToolBar::Configure(MenuItem("ToolbarConfigureConfigure"));
    EXPECT_FALSE(SavedButtons().contains(QStringLiteral("LogMessagelButton")));
    EndsWithItsButtons();
}

// The Output button shows its picture above its caption as the other buttons stand; the
// Preferences window's OK, which shows the output's picture again, leaves the bar as it was, and
// so do Text labels switched off and on.
TEST_F(ToolBarConfigTest, TheOutputButtonLooksTheSameAfterPreferencesOk)
{
    OpenAsAtAStart();
    QAction* OutputButton = Button("PrinterRedirectionToolButton");
    ASSERT_FALSE(OutputButton->icon().isNull());
    QToolButton* Output = Bar()->ButtonWidget(OutputButton);
    ASSERT_NE(Output, nullptr);
    const auto Look = [&] {
        QCoreApplication::processEvents();
        return std::tuple(int(Output->toolButtonStyle()), Output->geometry(), Bar()->size());
    };
    const auto Before = Look();
    EXPECT_EQ(Output->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    bool Applied = false;
    QTimer::singleShot(0, [&] {
        if (!PreferencesForm)
            return;
        PreferencesForm->DescriptionEdit->setFocus();
        QTest::keyClicks(PreferencesForm->DescriptionEdit, QStringLiteral(" x"));
        PreferencesForm->OkButton->click();
        Applied = true;
    });
    Button("LoadPreferencesButton")->trigger();
    ASSERT_TRUE(Applied);
    EXPECT_EQ(Look(), Before) << "after the Preferences window's OK";
    ToolBarConfigPopupComponent = Bar();
    TDummyToolBar::SetCaptions(MenuItem("ToolbarConfigureCaptions"));
    TDummyToolBar::SetCaptions(MenuItem("ToolbarConfigureCaptions"));
    EXPECT_EQ(Look(), Before) << "after Text labels off and on";
}

TEST_F(ToolBarConfigTest, FinishingWithAnEmptyBarHidesItAndMarksItClosed)
{
    Open();
    TDummyToolBar::Configure(nullptr);
    for (QAction* Moved : Bar()->actions())
        TDummyToolBar::EndDock(Moved, nullptr, 0, 0);
    ASSERT_TRUE(Bar()->actions().isEmpty());
    TDummyToolBar::Configure(nullptr);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_TRUE(Bar()->Closed());
    EXPECT_EQ(Saved("MainButtonToolBar.Closed"), "1");
    EXPECT_EQ(CurrentConfigToolbar.data(), nullptr);
    EXPECT_FALSE(Pool()->isVisible());

    // "Text labels" needs buttons.
    TDummyToolBar::ConfigureOnPopup(ToolBarConfigMenu);
    EXPECT_FALSE(MenuItem("ToolbarConfigureCaptions")->isEnabled());
}

TEST_F(ToolBarConfigTest, ClosingThePoolWindowFinishesTheConfiguration)
{
    Open();
    TDummyToolBar::Configure(nullptr);
    ASSERT_NE(Pool()->FloatingWindow(), nullptr);
    Pool()->FloatingWindow()->close();
    EXPECT_FALSE(Pool()->isVisible());
    EXPECT_EQ(MenuItem("ToolbarConfigureConfigure")->text(), QStringLiteral("&Configure"));
    EXPECT_EQ(Bar()->BorderWidth(), 0);
}

TEST_F(ToolBarConfigTest, TheMenusSwitchesShowTheBarsStateAndAreSaved)
{
    Open();
    TDummyToolBar::ConfigureOnPopup(ToolBarConfigMenu);
    EXPECT_TRUE(MenuItem("ToolbarConfigureConfigure")->isEnabled());
    EXPECT_TRUE(MenuItem("ToolbarConfigureCaptions")->isEnabled());
    EXPECT_TRUE(MenuItem("ToolbarConfigureCaptions")->isChecked());
    const bool Dockable = Bar()->Dockable();
    const bool Dragable = Bar()->Dragable();
    MenuItem("ToolbarConfigureDockable")->trigger();
    MenuItem("ToolbarConfigureDragable")->trigger();
    EXPECT_EQ(Bar()->Dockable(), !Dockable);
    EXPECT_EQ(Bar()->Dragable(), !Dragable);
    EXPECT_EQ(Saved("MainButtonToolBar.Dockable"), !Dockable ? "1" : "0");
    EXPECT_EQ(Saved("MainButtonToolBar.Dragable"), !Dragable ? "1" : "0");
    TDummyToolBar::ConfigureOnPopup(ToolBarConfigMenu);
    EXPECT_EQ(MenuItem("ToolbarConfigureDockable")->isChecked(), !Dockable);

    MenuItem("ToolbarConfigureCaptions")->trigger();
    EXPECT_FALSE(Bar()->Captions());
    EXPECT_EQ(Saved("MainButtonToolBar.ShowCaptions"), "0");

    // Keep on top twice on a floating bar: back to the first state.
    tvToolBarManualFloat(Bar(), 300, 300, 500, 350);
    ASSERT_NE(Bar()->FloatingWindow(), nullptr);
    const bool OnTop = Bar()->KeepOnTop();
    MenuItem("ToolbarConfigureKeepOnTop")->trigger();
    EXPECT_EQ(Bar()->FloatingWindow()->StaysOnTop(), !OnTop);
    EXPECT_EQ(Saved("MainButtonToolBar.KeepOnTop"), !OnTop ? "1" : "0");
    MenuItem("ToolbarConfigureKeepOnTop")->trigger();
    EXPECT_EQ(Bar()->FloatingWindow()->StaysOnTop(), OnTop);
    TDummyToolBar::ConfigureOnPopup(ToolBarConfigMenu);
    EXPECT_EQ(MenuItem("ToolbarConfigureKeepOnTop")->isChecked(), OnTop);
}

TEST_F(ToolBarConfigTest, PictureOfTheBarBeingConfigured)
{
    const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS");
    if (Folder.isEmpty())
        GTEST_SKIP() << "set TARVEX_SCREENSHOTS to a folder for the picture";
    Open();
    MainForm->resize(1100, 300);
    // The next race docked beside the bar, as the operator usually has it.
    LivePreferences->DockNextRaceOnMainScreen = true;
    ShowNextRaceDetails();
    TDummyToolBar::Configure(nullptr);
    TDummyToolBar::EndDock(Button("DataBaseButton"), nullptr, 0, 0);
    TDummyToolBar::MasterEndDock(Button("ExitButton"), MainForm->centralWidget(), 1, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(MainForm->grab().save(Folder + QStringLiteral("/toolbar-configuring.png")));
    EXPECT_TRUE(Pool()->FloatingWindow()->grab().save(Folder + QStringLiteral("/toolbar-pool.png")));
    delete NextRaceDetailsForm.data();
}

} // namespace
