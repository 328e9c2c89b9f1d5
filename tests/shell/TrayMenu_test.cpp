/*
 * Checks the tray icon's menu at two levels. The first three tests call plain functions with
 * tables of values: which window items are enabled, where a stray window is put back, which head
 * items appear and when a closing counts as too soon. The fixture tests then drive the real tray
 * form and main window, passing mouse messages straight to the form, so they don't depend on an
 * icon being shown. They share global state (the tray form, wizard mode, the test clock) and need
 * AddToTray before TrayForm is used.
 */
#include "MainWindowTest.h"

#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "shell/BootProcess.h"
#include "shell/TrayMenu.h"
#include "model/Preferences.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

TEST(TrayMenuLogicTest, WithAModalWindowOnlyItsItemIsEnabled)
{
    struct TCase {
        // Each entry reads {modal, active}. An item is singled out only when both flags are set:
        // in the third case the first window is modal and the second active, yet just the third
        // stays enabled.
        QList<TWindowListEntry> Entries;
        QList<bool> Enabled;
    };
    const TCase Cases[] = {
        {{{false, true}, {false, false}}, {true, true}},               // no modal window: all
        {{{false, false}, {true, true}}, {false, true}},               // the active modal one only
        {{{true, false}, {false, true}, {true, true}}, {false, false, true}},
        {{{true, false}}, {false}},                                    // modal but not active
        {{}, {}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(WindowItemsEnabled(Case.Entries), Case.Enabled);
}

TEST(TrayMenuLogicTest, AWindowOffTheWorkAreaComesBackWithinIt)
{
    const QSize WorkArea(1280, 800);
    struct TCase {
        QRect Window, Back;
    };
    // A window beyond the right or bottom edge is pulled back until 100 pixels remain in view:
    // 1280 - 100 = 1180 across and 800 - 100 = 700 down. Negative positions stay as they are.
    const TCase Cases[] = {
        {{5000, 20, 300, 200}, {1180, 20, 300, 200}},
        {{20, 5000, 300, 200}, {20, 700, 300, 200}},
        {{1181, 701, 300, 200}, {1180, 700, 300, 200}},
        {{1180, 700, 300, 200}, {1180, 700, 300, 200}},  // just inside: left alone
        {{0, 0, 2000, 900}, {0, 0, 1280, 800}},          // larger than the work area
        {{-50, -20, 300, 200}, {-50, -20, 300, 200}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(WindowBroughtBack(Case.Window, WorkArea), Case.Back) << Case.Window.x() << "," << Case.Window.y();
}

TEST(TrayMenuLogicTest, TheHeadItemsAndTheReopenRule)
{
    EXPECT_EQ(TrayMenuHeadCaptions(false), QStringList({"Restart Tarvex", "Back Door", "-"}));
    EXPECT_EQ(TrayMenuHeadCaptions(true), QStringList({"Restart Tarvex", "Wizard Halt", "-", "Back Door", "-"}));
    EXPECT_TRUE(TrayMenuClosedTooSoon(1000, 1000));
    // The limit lies at a difference of 260: 1259 - 1000 = 259 is still too soon, 1260 - 1000 =
    // 260 is not.
    EXPECT_TRUE(TrayMenuClosedTooSoon(1000, 1259));
    EXPECT_FALSE(TrayMenuClosedTooSoon(1000, 1260));
}

class TrayMenuTest : public TMainWindowTest {
protected:
    void TearDown() override
    {
        RemoveFromTray();
        WizardMode = false;
        delete Other.data();
        TMainWindowTest::TearDown();
    }
    // Writes separators as "-", the form TrayMenuHeadCaptions uses, so a whole menu compares with
    // one list.
    QStringList Captions(const QMenu* Menu) const
    {
        QStringList Texts;
        for (const QAction* Item : Menu->actions())
            Texts << (Item->isSeparator() ? QStringLiteral("-") : Item->text());
        return Texts;
    }
    // Becomes null when its window is deleted, so the delete in TearDown does nothing if a test
    // has already destroyed the window or never made one.
    QPointer<TtvFormScreen> Other;
};

TEST_F(TrayMenuTest, WithoutANotificationAreaTheStartLogsAndRunsOn)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a notification area";
    LoggingInitialise(Path(QStringLiteral("tray.log")));
    AddToTray();
    ASSERT_TRUE(TrayForm);
    // The form exists even though there is no icon.
    EXPECT_EQ(TrayForm->Icon(), nullptr);
    const QString Log = QString::fromUtf8(ReadFileBytes(GetLogFileName()));
    LoggingClose(QStringLiteral("test over"));
    EXPECT_TRUE(Log.contains(QStringLiteral("no notification area"))) << Log.toStdString();
    RemoveFromTray();
    EXPECT_FALSE(TrayForm);
    RemoveFromTray();  // never made: nothing
}

TEST_F(TrayMenuTest, OnlyARightButtonOpensTheMenuWithTheWindowsBelowTheHeadItems)
{
    MainForm->show();
    CreateForm(Other, false, false, false);
    Other->setWindowTitle(QStringLiteral("Second Window"));
    AddToTray();
    ASSERT_TRUE(TrayForm);
    QMenu* Menu = TrayForm->WindowsPopupMenu();
    EXPECT_FALSE(TrayForm->TrayMouseMessage(WM_LBUTTONDOWN_Tray));
    EXPECT_FALSE(TrayForm->TrayMouseMessage(WM_LBUTTONDBLCLK_Tray));
    EXPECT_FALSE(Menu->isVisible());
    // The menu is filled when it opens, so it is still empty after the left-button messages.
    EXPECT_TRUE(Menu->actions().isEmpty());

    EXPECT_TRUE(TrayForm->TrayMouseMessage(WM_RBUTTONDOWN_Tray));
    EXPECT_TRUE(Menu->isVisible());
    EXPECT_EQ(Captions(Menu), QStringList({"Restart Tarvex", "Back Door", "-", MainFormCaption, "Second Window"}));
    Menu->hide();

    // Changing the mode between two openings makes a stale list visible: adding to the first five
    // items would give twelve, not seven.
    WizardMode = true;
    TrayForm->TrayMouseMessage(WM_RBUTTONDOWN_Tray);
    EXPECT_EQ(Captions(Menu),
              QStringList({"Restart Tarvex", "Wizard Halt", "-", "Back Door", "-", MainFormCaption, "Second Window"}))
        << "filled anew, not added to";
    Menu->hide();

    // "Back Door" opens the main window's back-doors menu.
    LivePreferences->OptionsBackDoors = true;
    for (QAction* Item : Menu->actions())
        if (Item->text() == u"Back Door")
            Item->trigger();
    auto* BackDoors = MainForm->findChild<QMenu*>(QStringLiteral("BackDoorsMenu"));
    ASSERT_NE(BackDoors, nullptr);
    EXPECT_TRUE(BackDoors->isVisible());
    BackDoors->hide();
}

TEST_F(TrayMenuTest, AMenuClosedAtOnceShowsOnceMore)
{
    // Time moves only by AdvanceClockForTest, so the intervals below are exact however slowly the
    // test runs.
    const TScopedTestClock Clock{QDateTime(QDate(2026, 5, 2), QTime(10, 0))};
    AddToTray();
    QMenu* Menu = TrayForm->WindowsPopupMenu();
    TrayForm->TrayMouseMessage(WM_RBUTTONDOWN_Tray);
    AdvanceClockForTest(100);
    Menu->hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Menu->isVisible()) << "shown once more";
    // Another 100 is within the limit of 260 again, so it is the once-only rule, not the elapsed
    // time, that keeps the menu closed.
    AdvanceClockForTest(100);
    Menu->hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Menu->isVisible()) << "only once";

    TrayForm->TrayMouseMessage(WM_RBUTTONDOWN_Tray);
    // 300 is past the limit of 260, so this closing stands at once.
    AdvanceClockForTest(300);
    Menu->hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Menu->isVisible());
}

TEST_F(TrayMenuTest, AWindowChosenFromTheListComesBackOnScreen)
{
    CreateForm(Other, false, false, false);
    Other->setWindowTitle(QStringLiteral("Lost Window"));
    Other->resize(300, 200);
    Other->show();
    Other->move(5000, 40);
    // Read back after the move, because geometry() leaves out the window frame and its top may
    // differ from the 40 asked for.
    const int Top = Other->geometry().top();
    Other->showMinimized();
    QMenu Menu;
    FillWindowsMenu(&Menu);
    // WindowDataList runs parallel to the menu, one entry for each item; FillWindowsMenu adds no
    // head items.
    ASSERT_EQ(WindowDataList.size(), Menu.actions().size());
    QAction* Item = nullptr;
    for (QAction* Candidate : Menu.actions())
        if (Candidate->text() == u"Lost Window")
            Item = Candidate;
    ASSERT_NE(Item, nullptr);
    EXPECT_TRUE(Item->isEnabled());
    Item->trigger();
    const QRect Work = Other->screen()->availableGeometry();
    EXPECT_TRUE(Other->isVisible());
    // The same 100 pixels stay in view as in the table test, while the top, already on screen, is
    // kept.
    EXPECT_EQ(Other->geometry().left(), Work.width() - 100);
    EXPECT_EQ(Other->geometry().top(), Top);
    EXPECT_FALSE(Other->isMinimized());

    // An item whose window has gone does nothing.
    delete Other.data();
    Item->trigger();
}

TEST_F(TrayMenuTest, TheMainWindowsListIsTheSameListAndHonoursAModalWindow)
{
    CreateForm(Other, false, false, false);
    Other->setWindowTitle(QStringLiteral("Modal Window"));
    QMenu* Windows = MainForm->findChild<QMenu*>(QStringLiteral("Windows"));
    ASSERT_NE(Windows, nullptr);
    QStringList Seen;
    QList<bool> Enabled;
    // Runs inside ShowModal, the only time the window is modal, so the list has to be captured
    // here and compared afterwards.
    Other->OnShown = [&] {
        // The enabling rule asks for a window both modal and active, so activation is forced
        // before the list is filled.
        QApplication::setActiveWindow(Other);
        QCoreApplication::processEvents();
        MainForm->WindowsClick();
        for (const QAction* Item : Windows->actions()) {
            Seen << Item->text();
            Enabled << Item->isEnabled();
        }
        // Ends the modal loop; without it ShowModal would not return.
        Other->SetModalResult(mrOk);
    };
    QTimer::singleShot(0, [] {});
    Other->ShowModal();
    EXPECT_EQ(Seen, QStringList({MainFormCaption, "Modal Window"}));
    EXPECT_EQ(Enabled, QList<bool>({false, true}));
    // With the modal showing over, the same two items are listed and both are enabled again.
    MainForm->WindowsClick();
    EXPECT_EQ(Windows->actions().size(), 2) << "filled anew";
    for (const QAction* Item : Windows->actions())
        EXPECT_TRUE(Item->isEnabled());
}

} // namespace
