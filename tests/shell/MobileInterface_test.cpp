#include "MainWindowTest.h"

#include "decoder/TransponderMatching.h"
#include "kit/tvDialogs.h"
#include "model/GlobalData.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "progression/NextRaceDisplay.h"
#include "kit/tvToolBar.h"
#include "shell/MobileInterface.h"
#include "shell/ToolBarConfig.h"
#include "shell/NextRaceDetailsForm.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// The links under the colour panel's text keep their font size × k: where they would pass the
// window's right edge at a scale, the window widens to hold the last of them whole.
TEST(MobileLayoutTest, TheWindowHoldsTheColourLinksWhole)
{
    TMobileBaseSizes Base;
    Base.ColourPanel = QSize(190, 24);
    Base.PauseButton = QSize(51, 25);
    Base.CloseMobileButton = QSize(80, 23);
    Base.FontButton = QSize(40, 23);
    struct TCase {
        int LinksWidth;
        double Factor;
        int ClientWidth;
    };
    const TCase Cases[] = {
        {0, 2.0, 400},         // no links measured: the usual width
        {150, 2.0, 400},       // 2 + 300 + 3 + 20 = 325, with the gap 335: inside 400
        {270, 2.0, 575},       // 2 + 540 + 3 + 20 = 565, and the gap beyond
        {270, 1.5, 440},       // 2 + 405 + 3 + 20 = 430
        {270, 1.0, 305},       // 2 + 270 + 3 + 20 = 295
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.LinksWidth << " at " << Case.Factor);
        Base.LinksWidth = Case.LinksWidth;
        const TMobileLayout Layout = MobileLayoutFor(Base, Case.Factor);
        EXPECT_EQ(Layout.ClientWidth, Case.ClientWidth);
        EXPECT_LE(Layout.ColourPanel.width(), Layout.ClientWidth);
        EXPECT_GE(Layout.ColourPanel.width(), MobileScaled(Base.ColourPanel.width(), Case.Factor));
        EXPECT_LE(Layout.CloseMobile.right(), Layout.ClientWidth - 1);
        // The column stays in the middle of the wider window.
        EXPECT_EQ(Layout.Countdown[0].left(), (Layout.ClientWidth - Layout.Countdown[0].width()) / 2);
    }
}

TEST(MobileLayoutTest, EverySizeIsScaledWithTheFractionCutOff)
{
    TMobileBaseSizes Base;
    Base.TopPanelHeight = 25;
    Base.ColourPanel = QSize(190, 24);
    Base.CountdownGroup = QSize(200, 61);
    Base.PauseButton = QSize(51, 25);
    Base.PauseButtonTop = 3;
    Base.CloseMobileButton = QSize(80, 23);
    Base.FontButton = QSize(40, 23);
    struct TCase {
        double Factor;
        int ClientWidth, Top, ColourHeight, GroupHeight, ButtonWidth, ButtonHeight, Gap;
    };
    const TCase Cases[] = {
        {2.0, 400, 50, 48, 122, 102, 50, 20},
        {2.25, 450, 56, 54, 137, 114, 56, 22},  // 25 × 2.25 = 56.25, 10 × 2.25 = 22.5: cut off
        {1.0, 200, 25, 24, 61, 51, 25, 10},
        {1.75, 350, 43, 42, 106, 89, 43, 17},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Factor);
        const TMobileLayout Layout = MobileLayoutFor(Base, Case.Factor);
        // At 1.0 "Close Mobile" (80 wide) beside the column ends at 214: the window widens to 225.
        EXPECT_EQ(Layout.ClientWidth, Case.Factor == 1.0 ? 225 : Case.ClientWidth);
        EXPECT_LE(Layout.CloseMobile.right(), Layout.ClientWidth - 1);
        EXPECT_EQ(Layout.TopPanelHeight, Case.Top);
        EXPECT_EQ(Layout.ColourPanel.height(), Case.ColourHeight);
        EXPECT_EQ(Layout.CountdownGroup.top(), Case.Top + Case.ColourHeight);
        EXPECT_EQ(Layout.CountdownGroup.height(), Case.GroupHeight);
        const int GroupBottom = Case.Top + Case.ColourHeight + Case.GroupHeight;
        EXPECT_EQ(Layout.ClientHeight, (Case.Gap + Case.ButtonHeight) * 4 + GroupBottom);
        EXPECT_EQ(Layout.ButtonHolder, QRect(0, GroupBottom, Layout.ClientWidth, Layout.ClientHeight - GroupBottom));
        for (int Index = 0; Index < 4; ++Index) {
            SCOPED_TRACE(Index);
            const QRect& Button = Layout.Countdown[Index];
            EXPECT_EQ(Button.size(), QSize(Case.ButtonWidth, Case.ButtonHeight));
            EXPECT_EQ(Button.left(), (Case.ClientWidth - Case.ButtonWidth) / 2);
            EXPECT_EQ(Button.top(), 3 + Index * (Case.ButtonHeight + Case.Gap));
        }
        const QRect& Last = Layout.Countdown[3];
        EXPECT_EQ(Layout.CloseMobile.left(), Last.left() + Last.width() + 10);
        EXPECT_EQ(Layout.CloseMobile.bottom(), Last.bottom()) << "bottoms in line";
        EXPECT_EQ(Layout.FontPlus.topLeft(), QPoint(10, Layout.Countdown[0].top()));
        EXPECT_EQ(Layout.FontLess.topLeft(), QPoint(10, Layout.Countdown[1].top()));
    }
}

// The main window open, with its top bar for the next-race window to dock into.
class MobileInterfaceTest : public TMainWindowTest {
protected:
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(SavePreferences());
    }
    void TearDown() override
    {
        delete NextRaceDetailsForm.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MobileInterfaceActive = false;
        MobileScaleFactor = 2.0;
        SavedDockNextRaceOnMainScreen = false;
        DialogScaleFactor = 1.0;
        TMainWindowTest::TearDown();
    }
    // A docked window's panel lives in the main window's top bar.
    static QPushButton* ModeButton(const char* Name)
    {
        if (!NextRaceDetailsForm)
            return nullptr;
        const QString Wanted = QString::fromLatin1(Name);
        if (auto* Found = NextRaceDetailsForm->findChild<QPushButton*>(Wanted))
            return Found;
        return NextRaceDetailsForm->Docked() ? MainForm->findChild<QPushButton*>(Wanted) : nullptr;
    }
    static bool StoredDocking()
    {
        TPreferences Stored;
        Stored.LoadFromDisk(uint16_t(CurrentPreferenceNumber), false);
        return Stored.DockNextRaceOnMainScreen;
    }

    // The colour panel's three links each whole inside the mobile window.
    static void ExpectColourLinksInside(const char* Step)
    {
        ASSERT_TRUE(NextRaceDetailsForm) << Step;
        for (const char* Name : {"ChangeTransponderColourLabel", "ColourSettingsLabel", "ChangeNextRaceLabel"}) {
            const QWidget* Link = NextRaceDetailsForm->findChild<QWidget*>(QString::fromLatin1(Name));
            ASSERT_NE(Link, nullptr) << Name;
            EXPECT_TRUE(NextRaceDetailsForm->rect().contains(QRect(Link->mapTo(NextRaceDetailsForm.data(), QPoint(0, 0)), Link->size())))
                << Step << ": " << Name << " inside the window";
        }
    }
};

TEST_F(MobileInterfaceTest, SwitchingOnScalesTheWindowAndTheDialogsAndOffPutsThemBack)
{
    LivePreferences->DockNextRaceOnMainScreen = true;
    ASSERT_TRUE(SavePreferences());
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm->Docked());
    ASSERT_NE(ModeButton("PauseTimerButton"), nullptr);
    // Docked beside the tool bar in the same strip, not over it.
    const QWidget* Holder = MainForm->findChild<QWidget*>(QStringLiteral("HolderPanel"));
    const TtvToolbar* ToolBar = MainForm->findChild<TtvToolbar*>(MainButtonToolBarName);
    ASSERT_TRUE(Holder && ToolBar);
    EXPECT_GT(Holder->x(), ToolBar->geometry().right());
    EXPECT_GE(Holder->parentWidget()->height(), Holder->height()) << "the strip holds the details";
    for (const char* Name : {"CloseMobileButton", "FontPlusButton", "FontLessButton"})
        EXPECT_TRUE(ModeButton(Name)->isHidden()) << Name << " hidden in the normal layout";

    MobileInterfaceMenuClick();
    ASSERT_TRUE(NextRaceDetailsForm);
    EXPECT_TRUE(MobileInterfaceActive);
    EXPECT_FALSE(NextRaceDetailsForm->Docked());
    // 200 × 2, or wider where the colour panel's links need it; every link whole inside.
    EXPECT_GE(NextRaceDetailsForm->ClientSize().width(), 400);
    ExpectColourLinksInside("on");
    EXPECT_EQ(NextRaceDetailsForm->pos(), QPoint(10, 10));
    EXPECT_DOUBLE_EQ(DialogScaleFactor, 2.0);
    // The floating window's normal button width, doubled.
    const int NormalPauseWidth = ModeButton("PauseTimerButton")->width() / 2;
    EXPECT_GT(NormalPauseWidth, 0);
    for (const char* Name : {"CloseMobileButton", "FontPlusButton", "FontLessButton"})
        EXPECT_FALSE(ModeButton(Name)->isHidden()) << Name;
    ASSERT_NE(NextRaceDetailsForm->findChild<QLabel*>(QStringLiteral("DockFloatLabel")), nullptr);
    EXPECT_TRUE(NextRaceDetailsForm->findChild<QLabel*>(QStringLiteral("DockFloatLabel"))->isHidden());
    EXPECT_TRUE(SavedDockNextRaceOnMainScreen);
    EXPECT_FALSE(StoredDocking()) << "the set is stored undocked";

    const TNextRaceDetailsForm* Before = NextRaceDetailsForm.data();
    ModeButton("FontPlusButton")->click();
    ASSERT_TRUE(NextRaceDetailsForm);
    EXPECT_NE(NextRaceDetailsForm.data(), Before) << "made anew";
    // Once the old window is gone the new one still takes the clearing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(NextRaceDetailsForm);
    MeetingDataLoaded = false;
    ClearNextRaceDetails();
    EXPECT_EQ(NextRaceDetailsForm->NextRaceText(), QStringLiteral("No entries made"));
    EXPECT_DOUBLE_EQ(MobileScaleFactor, 2.25);
    EXPECT_GE(NextRaceDetailsForm->ClientSize().width(), 450);
    ExpectColourLinksInside("a step larger");
    EXPECT_EQ(ModeButton("PauseTimerButton")->width(), int(NormalPauseWidth * 2.25)) << "never compounded";
    EXPECT_DOUBLE_EQ(DialogScaleFactor, 2.25);
    EXPECT_TRUE(SavedDockNextRaceOnMainScreen);

    ModeButton("CloseMobileButton")->click();
    ASSERT_TRUE(NextRaceDetailsForm);
    EXPECT_FALSE(MobileInterfaceActive);
    EXPECT_DOUBLE_EQ(DialogScaleFactor, 1.0);
    EXPECT_TRUE(LivePreferences->DockNextRaceOnMainScreen);
    EXPECT_TRUE(NextRaceDetailsForm->Docked()) << "docked again, as before";
    EXPECT_FALSE(StoredDocking()) << "the file says undocked until the next save";
    EXPECT_TRUE(ModeButton("CloseMobileButton")->isHidden());
    EXPECT_DOUBLE_EQ(MobileScaleFactor, 2.25) << "kept for the rest of the run";
}

// The race's title and the quick links keep their fonts whichever route makes or moves the window:
// docked by its link and floated again, docked as a start makes it, the Mobile Interface on and
// off by "Close Mobile" (after a "Font +" and a "Font -"), and every window re-made. The title is
// 7 points docked and 14 floating, drawn at that size, not a stale or scaled one; the links keep
// the quick links' own font, "Dock"/"Float" and the countdown's settings link among them. (After
// "Close Mobile" the docked title was drawn in a tiny font; after a Dock and a Float those two links
// came back in the main window's larger font.)
TEST_F(MobileInterfaceTest, TheTitleAndTheLinksKeepTheirFontsOnEveryRoute)
{
    LivePreferences->DockNextRaceOnMainScreen = false;
    ASSERT_TRUE(SavePreferences());
    // Shown and enabled as the boot leaves it once ready: the docked links are in its top bar.
    MainForm->setEnabled(true);
    MainForm->show();
    // Every window in the program's font, as a start leaves them.
    RecreateAllForms(false);
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm);
    // The title's and the links' fonts as drawn: family, points and pixel height.
    const auto Find = [](const char* Name) -> QLabel* {
        if (!NextRaceDetailsForm)
            return nullptr;
        if (auto* Found = NextRaceDetailsForm->findChild<QLabel*>(QString::fromLatin1(Name)))
            return Found;
        return MainForm->findChild<QLabel*>(QString::fromLatin1(Name));
    };
    const auto Drawn = [](const QLabel* Label) {
        const QFontInfo Info(Label->font());
        return QStringLiteral("%1 %2pt %3px").arg(Info.family()).arg(Label->font().pointSizeF()).arg(QFontMetrics(Label->font()).height());
    };
    const auto Fonts = [&] {
        QString Seen;
        for (const char* Name : {"NextRaceLabel", "ChangeTransponderColourLabel", "ColourSettingsLabel", "ChangeNextRaceLabel",
                                 "DockFloatLabel", "CountdownSettingsLabel"}) {
            const QLabel* Label = Find(Name);
            if (Label == nullptr)
                return QStringLiteral("no ") + QString::fromLatin1(Name);
            Seen += QString::fromLatin1(Name) + QLatin1Char(' ') + Drawn(Label) + QStringLiteral("; ");
        }
        return Seen;
    };
    const auto ClickDockFloat = [&Find] {
        ClickLinkText(Find("DockFloatLabel"));
    };
    const QString Floating = Fonts();
    ASSERT_EQ(Find("NextRaceLabel")->font().pointSize(), 14) << Floating.toStdString();

    ClickDockFloat();
    ASSERT_TRUE(NextRaceDetailsForm->Docked());
    const QString Docked = Fonts();
    EXPECT_EQ(Find("NextRaceLabel")->font().pointSize(), 7) << Docked.toStdString();

    // Made docked from the start, as a start with the window docked makes it.
    delete NextRaceDetailsForm.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm && NextRaceDetailsForm->Docked());
    EXPECT_EQ(Fonts().toStdString(), Docked.toStdString()) << "made docked";

    // The Mobile Interface on, a step up and down, and off by "Close Mobile".
    MainForm->Item(QStringLiteral("MobileInterfaceMenu"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(MobileInterfaceActive);
    QTest::mouseClick(ModeButton("FontPlusButton"), Qt::LeftButton);
    QApplication::processEvents();
    QTest::mouseClick(ModeButton("FontLessButton"), Qt::LeftButton);
    QApplication::processEvents();
    QTest::mouseClick(ModeButton("CloseMobileButton"), Qt::LeftButton);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(NextRaceDetailsForm && NextRaceDetailsForm->Docked());
    EXPECT_EQ(Fonts().toStdString(), Docked.toStdString()) << "after Close Mobile";

    // The bar's "Float" link, clicked where it is drawn in the main window's top bar.
    ClickDockFloat();
    ASSERT_FALSE(NextRaceDetailsForm->Docked());
    EXPECT_EQ(Fonts().toStdString(), Floating.toStdString()) << "floating again";
    ClickDockFloat();
    ASSERT_TRUE(NextRaceDetailsForm->Docked());
    EXPECT_EQ(Fonts().toStdString(), Docked.toStdString()) << "docked again";

    RecreateAllForms(false);
    EXPECT_EQ(Fonts().toStdString(), Docked.toStdString()) << "the windows re-made";
}

// The pause button toggles; the countdown's own routines, whoever calls them, keep its caption.
TEST_F(MobileInterfaceTest, ThePauseButtonPausesResumesAndFollowsTheCountdown)
{
    for (int Row = 1; Row <= 2; ++Row) {
        RaceData->Name.SetValue(Row, QStringLiteral("Buggy 2WD"));
        RaceEntries->Name.SetValue(Row, 1, QStringLiteral("Alice Brown"));
        OverallRaces->RacePointer.SetValue(Row, int32_t(Row));
        OverallRaces->RoundNo.SetValue(Row, int32_t(1));
    }
    const TKeptValue<bool> Loaded{MeetingDataLoaded};
    const TKeptValue<uint16_t> Overall{OverallRaceNumber};
    MeetingDataLoaded = true;
    OverallRaceNumber = 1;
    LivePreferences->DockNextRaceOnMainScreen = false;
    ShowNextRaceDetails();
    QPushButton* Pause = ModeButton("PauseTimerButton");
    ASSERT_NE(Pause, nullptr);
    StartCountdown(120, false);
    EXPECT_EQ(Pause->text(), QStringLiteral("Pause"));

    QTest::mouseClick(Pause, Qt::LeftButton);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_USER_SUSPENDED);
    EXPECT_EQ(Pause->text(), QStringLiteral("Resume"));
    QTest::mouseClick(Pause, Qt::LeftButton);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE) << "pressed again it resumes";
    EXPECT_EQ(Pause->text(), QStringLiteral("Pause"));

    // The menu's Pause always pauses, and the button then offers to resume.
    MainForm->Item(QStringLiteral("ToolsTimerDelay"))->trigger();
    EXPECT_EQ(CountdownStatus, COUNTDOWN_USER_SUSPENDED);
    EXPECT_EQ(Pause->text(), QStringLiteral("Resume"));
    MainForm->Item(QStringLiteral("ToolsTimerDelay"))->trigger();
    EXPECT_EQ(CountdownStatus, COUNTDOWN_USER_SUSPENDED);
    EXPECT_EQ(Pause->text(), QStringLiteral("Resume"));
    // The window made anew while paused still offers to resume.
    delete NextRaceDetailsForm.data();
    ShowNextRaceDetails();
    Pause = ModeButton("PauseTimerButton");
    ASSERT_NE(Pause, nullptr);
    EXPECT_EQ(Pause->text(), QStringLiteral("Resume"));
    // Start resumes and so does setting a new length.
    QTest::mouseClick(ModeButton("StartTimerButton"), Qt::LeftButton);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);
    EXPECT_EQ(Pause->text(), QStringLiteral("Pause"));
    DelayCountdown(false);
    EXPECT_EQ(Pause->text(), QStringLiteral("Resume"));
    StartCountdown(300, false);
    EXPECT_EQ(Pause->text(), QStringLiteral("Pause"));
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);

    // Paused and then aborted: the button offers "Resume" and a press changes nothing, however often.
    QTest::mouseClick(Pause, Qt::LeftButton);
    MainForm->Item(QStringLiteral("BackDoorsAbortTimer"))->trigger();
    ASSERT_EQ(CountdownStatus, COUNTDOWN_ABORTED);
    for (int Press = 1; Press <= 3; ++Press) {
        QTest::mouseClick(Pause, Qt::LeftButton);
        EXPECT_EQ(CountdownStatus, COUNTDOWN_ABORTED) << "press " << Press;
        EXPECT_EQ(Pause->text(), QStringLiteral("Resume")) << "press " << Press;
    }
    // Start takes it up again.
    QTest::mouseClick(ModeButton("StartTimerButton"), Qt::LeftButton);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);
    EXPECT_EQ(Pause->text(), QStringLiteral("Pause"));
}

// Mobile on, at every font step the window is in front and every button lies on the screen;
// off, the window comes back in its normal layout, now and at the next start.
TEST_F(MobileInterfaceTest, EveryButtonStaysOnTheScreenAndOffBringsBackTheNormalLayout)
{
    LivePreferences->DockNextRaceOnMainScreen = false;
    ASSERT_TRUE(SavePreferences());
    MainForm->show();
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm);
    const QSize NormalSize = NextRaceDetailsForm->size();
    const QRect Screen = NextRaceDetailsForm->screen()->availableGeometry();
    const auto ExpectEveryButtonOnTheScreen = [&Screen](const char* Step) {
        ASSERT_TRUE(NextRaceDetailsForm) << Step;
        EXPECT_TRUE(NextRaceDetailsForm->isVisible()) << Step;
        EXPECT_EQ(QApplication::activeWindow(), NextRaceDetailsForm.data()) << Step << ": in front";
        for (const char* Name : {"PauseTimerButton", "SetTimerButton", "StartTimerButton", "Set10SecsButton",
                                 "CloseMobileButton", "FontPlusButton", "FontLessButton"}) {
            QPushButton* Button = ModeButton(Name);
            ASSERT_NE(Button, nullptr) << Name;
            EXPECT_TRUE(Button->isVisibleTo(NextRaceDetailsForm.data())) << Step << " " << Name;
            const QRect Global(Button->mapToGlobal(QPoint(0, 0)), Button->size());
            EXPECT_TRUE(Screen.contains(Global)) << Step << " " << Name;
            EXPECT_TRUE(NextRaceDetailsForm->rect().contains(QRect(Button->mapTo(NextRaceDetailsForm.data(), QPoint(0, 0)), Button->size())))
                << Step << " " << Name << " inside the window";
        }
    };

    MainForm->Item(QStringLiteral("MobileInterfaceMenu"))->trigger();
    QApplication::processEvents();
    ExpectEveryButtonOnTheScreen("on");
    for (int Step = 0; Step < 6; ++Step) {
        QTest::mouseClick(ModeButton("FontPlusButton"), Qt::LeftButton);
        QApplication::processEvents();
        ExpectEveryButtonOnTheScreen("Font +");
    }
    EXPECT_LE(NextRaceDetailsForm->frameGeometry().bottom(), Screen.bottom()) << "the largest scale that fits";
    while (MobileScaleFactor > 1.0) {
        QTest::mouseClick(ModeButton("FontLessButton"), Qt::LeftButton);
        QApplication::processEvents();
        ExpectEveryButtonOnTheScreen("Font -");
    }
    EXPECT_DOUBLE_EQ(MobileScaleFactor, 1.0);

    QTest::mouseClick(ModeButton("CloseMobileButton"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(NextRaceDetailsForm);
    EXPECT_FALSE(MobileInterfaceActive);
    EXPECT_EQ(NextRaceDetailsForm->size(), NormalSize) << "the normal layout";
    EXPECT_NE(NextRaceDetailsForm->pos(), MobileWindowPlace);
    // The window made again from the layout file, as at the next start, is the normal one too.
    delete NextRaceDetailsForm.data();
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm);
    EXPECT_EQ(NextRaceDetailsForm->size(), NormalSize);
    EXPECT_NE(NextRaceDetailsForm->pos(), MobileWindowPlace);
}

// Every text of the mobile window whole at every scale step, measured with its own font: the
// countdown while it counts (it lost its last letter after a font step, sized to the text it had
// as the window was made), the colour panel's links clear of the "Countdown:" box below them, and
// a long race title (it ran past the window's edge).
TEST_F(MobileInterfaceTest, EveryTextIsWholeAtEveryScaleStep)
{
    LivePreferences->DockNextRaceOnMainScreen = false;
    ASSERT_TRUE(SavePreferences());
    MainForm->show();
    const auto InWindow = [](const QWidget* Control) {
        return QRect(Control->mapTo(NextRaceDetailsForm.data(), QPoint(0, 0)), Control->size());
    };
    const auto ExpectWhole = [&InWindow](const std::string& Step) {
        ASSERT_TRUE(NextRaceDetailsForm) << Step;
        // The title of a race of the test meeting, as the next race's refresh sends it.
        NextRaceTransponderView.Use([](const TNextRaceTransponderView& View) {
            TNextRaceTransponderDisplay Display;
            Display.RaceLabel = QStringLiteral("My First Class A Race 1 Qualifier 1");
            View(Display);
        });
        for (const QString& Text : {QStringLiteral("4m27s"), QStringLiteral("10m 0s"), QStringLiteral("99m 59s")}) {
            NextRaceDetailsForm->ShowCountdown(Text, 0);
            const auto* Countdown = NextRaceDetailsForm->findChild<QLabel*>(QStringLiteral("CountdownLabel2"));
            ASSERT_NE(Countdown, nullptr);
            EXPECT_LE(Countdown->fontMetrics().horizontalAdvance(Text), Countdown->contentsRect().width())
                << Step << ": the countdown " << Text.toStdString();
            EXPECT_GE(Countdown->height(), Countdown->fontMetrics().height()) << Step;
        }
        const auto* Group = NextRaceDetailsForm->findChild<QGroupBox*>(QStringLiteral("CountdownHolderGroupBox"));
        ASSERT_NE(Group, nullptr);
        EXPECT_LE(Group->fontMetrics().horizontalAdvance(Group->title()), Group->width()) << Step;
        const QRect Window = NextRaceDetailsForm->rect();
        for (const char* Name : {"NextRaceLabel", "TransponderColourText", "ChangeTransponderColourLabel",
                                 "ColourSettingsLabel", "ChangeNextRaceLabel", "CountdownLabel2"}) {
            const auto* Label = NextRaceDetailsForm->findChild<QLabel*>(QString::fromLatin1(Name));
            ASSERT_NE(Label, nullptr) << Name;
            const QString Text = Label->text().remove(QRegularExpression(QStringLiteral("<[^>]*>")));
            EXPECT_LE(Label->fontMetrics().horizontalAdvance(Text), Label->contentsRect().width()) << Step << ": " << Name;
            EXPECT_GE(Label->height(), Label->fontMetrics().height()) << Step << ": " << Name;
            EXPECT_TRUE(Window.contains(InWindow(Label))) << Step << ": " << Name << " inside the window " << InWindow(Label).x() << "," << InWindow(Label).y() << " " << InWindow(Label).width() << "x" << InWindow(Label).height() << " in " << Window.width() << "x" << Window.height();
            if (Label->parentWidget() != Group) {
                EXPECT_FALSE(InWindow(Label).intersects(InWindow(Group))) << Step << ": " << Name << " under the box";
            }
        }
    };

    MainForm->Item(QStringLiteral("MobileInterfaceMenu"))->trigger();
    QApplication::processEvents();
    ExpectWhole("on at " + std::to_string(MobileScaleFactor));
    double Before = 0;
    while (MobileScaleFactor != Before) {
        Before = MobileScaleFactor;
        QTest::mouseClick(ModeButton("FontPlusButton"), Qt::LeftButton);
        QApplication::processEvents();
        ExpectWhole("Font + to " + std::to_string(MobileScaleFactor));
    }
    while (MobileScaleFactor > 1.0) {
        QTest::mouseClick(ModeButton("FontLessButton"), Qt::LeftButton);
        QApplication::processEvents();
        ExpectWhole("Font - to " + std::to_string(MobileScaleFactor));
    }
}

TEST_F(MobileInterfaceTest, FontMinusAtOneStaysAtOne)
{
    MobileScaleFactor = 1.0;
    MobileInterfaceMenuClick();
    ASSERT_TRUE(NextRaceDetailsForm);
    // 200 wide, or as wide as "Close Mobile" beside the column or the colour links need.
    const int Width = NextRaceDetailsForm->ClientSize().width();
    EXPECT_GE(Width, 200);
    const QWidget* LastLink = NextRaceDetailsForm->findChild<QWidget*>(QStringLiteral("ChangeNextRaceLabel"));
    ASSERT_NE(LastLink, nullptr);
    EXPECT_LE(Width, std::max(ModeButton("CloseMobileButton")->geometry().right() + 1 + 10,
                              LastLink->geometry().right() + 1 + 3 + 10));
    ExpectColourLinksInside("at one");
    ModeButton("FontLessButton")->click();
    ASSERT_TRUE(NextRaceDetailsForm);
    EXPECT_DOUBLE_EQ(MobileScaleFactor, 1.0);
    EXPECT_EQ(NextRaceDetailsForm->ClientSize().width(), Width);
    EXPECT_TRUE(MobileInterfaceActive);
    EXPECT_FALSE(ModeButton("FontLessButton")->isHidden());
}

TEST_F(MobileInterfaceTest, TheToolsMenuItemSwitchesTheModeBothWays)
{
    MainForm->Item(QStringLiteral("MobileInterfaceMenu"))->trigger();
    EXPECT_TRUE(MobileInterfaceActive);
    EXPECT_DOUBLE_EQ(DialogScaleFactor, 2.0);
    MainForm->Item(QStringLiteral("MobileInterfaceMenu"))->trigger();
    EXPECT_FALSE(MobileInterfaceActive);
    EXPECT_DOUBLE_EQ(DialogScaleFactor, 1.0);
}

TEST_F(MobileInterfaceTest, PictureOfTheMobileLayout)
{
    const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS");
    if (Folder.isEmpty())
        GTEST_SKIP() << "set TARVEX_SCREENSHOTS to a folder for the picture";
    // The whole screen after each step: the layout as shown, then one font step up and one down.
    const auto Grab = [&Folder](const char* Name) {
        ASSERT_TRUE(NextRaceDetailsForm);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(NextRaceDetailsForm));
        // The window manager draws the new size in its own time: a picture only, no check waits on it.
        QTest::qWait(300);
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(Folder + QStringLiteral("/mobile-")
                                                                         + QString::fromLatin1(Name) + QStringLiteral(".png")));
    };
    MobileInterfaceMenuClick();
    Grab("shown");
    ModeButton("FontPlusButton")->click();
    Grab("font-plus");
    ModeButton("FontLessButton")->click();
    ModeButton("FontLessButton")->click();
    Grab("font-less");
}

} // namespace
