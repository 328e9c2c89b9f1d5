// Windows come back where they were left, to the pixel, as a desktop shows them: each case runs
// again in a process of its own whose windows openbox frames on a 1366x768 display, and the
// frames are read from the window system, not from what the program believes.
#include "MainWindowTest.h"

#include "decoder/TransponderTest.h"
#include "decoder/TransponderTestForm.h"
#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvLabel.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvStringGrid.h"
#include "kit/tvToolBar.h"
#include "meeting/MeetingEntries.h"
#include "model/DatabaseTables.h"
#include "model/EntriesFile.h"
#include "model/RaceCodes.h"
#include "preferences/PreferencesWindow.h"
#include "race/RaceState.h"
#include "records/DriverPointScoresForm.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseRecords.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/TestMeeting.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "records/TrackRecordsForm.h"
#include "setup/MeetingsScreen.h"
#include "shell/MainForm.h"
#include "shell/MobileInterface.h"
#include "shell/NextRaceDetailsForm.h"
#include "shell/ToolBarConfig.h"
#include "support/ManagedDisplay.h"
#include "support/TestSupport.h"
#include "shell/TrayMenu.h"
#include "race/CurrentStandings.h"
#include "race/CurrentResultsForm.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QToolBar>
#include <QElapsedTimer>

namespace {

std::string FrameText(const QRect& Frame)
{
    return QStringLiteral("%1,%2 %3x%4").arg(Frame.x()).arg(Frame.y()).arg(Frame.width()).arg(Frame.height()).toStdString();
}

// A picture of the whole screen, when TARVEX_SCREENSHOTS names a folder for it.
void SaveScreenPicture(const QWidget* Window, const QString& Name)
{
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty()) {
        // Let the windows draw what they were last given.
        QTest::qWait(300);
        EXPECT_TRUE(Window->screen()->grabWindow(0).save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
    }
}

// Generous: a loaded machine and a window manager between a command and its window.
constexpr int WindowWaitMs = 30000;

// The visible top-level window of that object name.
QWidget* ShownWindowNamed(const QString& Name)
{
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (Window->objectName() == Name && Window->isVisible())
            return Window;
    return nullptr;
}

// Runs Action on the window Find gives once it shows, inside its own loop when it is shown
// modally; the flag given back is set once it has run.
std::shared_ptr<bool> OnceShown(const std::function<QWidget*()>& Find, const std::function<void(QWidget*)>& Action)
{
    auto Seen = std::make_shared<bool>(false);
    auto* Poll = new QTimer(qApp);
    QElapsedTimer Timer;
    Timer.start();
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Timer, Find, Action, Seen] {
        QWidget* Window = Find();
        if ((Window == nullptr || !Window->isVisible()) && Timer.elapsed() < WindowWaitMs)
            return;
        Poll->stop();
        Poll->deleteLater();
        if (Window == nullptr || !Window->isVisible())
            return;
        Action(Window);
        *Seen = true;
    });
    Poll->start(50);
    return Seen;
}

// The main window shown over a layout file of its own, the next race's details floating.
class WindowPlacesTest : public TManagedMainWindowTest {
protected:
    void BeforeShowingMainWindow() override
    {
        LivePreferences->DockNextRaceOnMainScreen = false;
        ASSERT_TRUE(SavePreferences());
    }
    void SetUp() override
    {
        TManagedMainWindowTest::SetUp();
        if (HasFatalFailure() || !UnderWindowManager())
            return;
        ShowNextRaceDetails();
        ASSERT_TRUE(NextRaceDetailsForm);
    }
    void TearDown() override
    {
        FStripSetting.reset();
        FOwnFontSetting.reset();
        delete TrackRecordsForm.data();
        delete NextRaceDetailsForm.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TManagedMainWindowTest::TearDown();
    }
    // The "Dock" or "Float" link, in the floating window or in the main window's bar.
    static QLabel* DockFloatLink()
    {
        if (NextRaceDetailsForm && NextRaceDetailsForm->Docked())
            return MainForm->findChild<QLabel*>(QStringLiteral("DockFloatLabel"));
        return NextRaceDetailsForm ? NextRaceDetailsForm->findChild<QLabel*>(QStringLiteral("DockFloatLabel")) : nullptr;
    }
    static void ClickLink(QLabel* Link) { ClickLinkText(Link); }
    static QPushButton* MobileButton(const char* Name)
    {
        return NextRaceDetailsForm ? NextRaceDetailsForm->findChild<QPushButton*>(QLatin1String(Name)) : nullptr;
    }
    // The mobile layout's "Close Mobile" clicked: the window comes back made anew.
    static void CloseMobile()
    {
        QPushButton* Close = MobileButton("CloseMobileButton");
        ASSERT_NE(Close, nullptr);
        QTest::mouseClick(Close, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_FALSE(MobileInterfaceActive);
        ASSERT_TRUE(NextRaceDetailsForm);
    }
    // The Mobile Interface switched on from the Tools menu and off by "Close Mobile".
    static void MobileOnAndOff()
    {
        MainForm->Item(QStringLiteral("MobileInterfaceMenu"))->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(MobileInterfaceActive);
        ASSERT_NO_FATAL_FAILURE(CloseMobile());
    }
    // The Current Qualifying strip opened as switching its setting on opens it; the setting goes
    // back as it was after the test.
    void OpenTheStrip()
    {
        FStripSetting.emplace(LivePreferences->CurrentQualifyingList);
        LivePreferences->CurrentQualifyingList = true;
        SetupCurrentResults();
        ASSERT_TRUE(CurrentResultsForm);
    }

    // Quick links in their own font (the setting goes back as it was after the test), every window
    // re-made in the program's font as the settings applied at a start leave them.
    void QuickLinksInTheirOwnFont()
    {
        FOwnFontSetting.emplace(LabelQuickLinksOwnFont);
        LabelQuickLinksOwnFont = true;
        RecreateAllForms(false);
    }
    // The next race's quick links by name.
    static QStringList NextRaceQuickLinks()
    {
        return {QStringLiteral("ChangeTransponderColourLabel"), QStringLiteral("ColourSettingsLabel"),
                QStringLiteral("ChangeNextRaceLabel")};
    }

private:
    std::optional<TKeptValue<bool>> FStripSetting;
    std::optional<TKeptValue<bool>> FOwnFontSetting;
};

// Docked and floated again by its own link, twice: the floating window's frame comes back to the
// pixel where it stood.
TEST_F(WindowPlacesTest, TheNextRaceWindowFloatsAgainWhereItWas)
{
    if (!InProcessUnderWindowManager())
        return;
    const QRect Floating = SettledFrameOf(NextRaceDetailsForm);
    ASSERT_TRUE(Floating.isValid());
    for (int Round = 1; Round <= 2; ++Round) {
        SCOPED_TRACE(Round);
        ClickLink(DockFloatLink());
        ASSERT_TRUE(NextRaceDetailsForm->Docked());
        ClickLink(DockFloatLink());
        ASSERT_FALSE(NextRaceDetailsForm->Docked());
        const QRect Again = SettledFrameOf(NextRaceDetailsForm);
        EXPECT_EQ(FrameText(Again), FrameText(Floating));
    }
}

// A window the operator opens from the main window's menu, moves, closes and opens again from
// the menu comes back where it was moved to, three times.
TEST_F(WindowPlacesTest, AWindowOpenedAgainFromTheMenuComesBackWhereItWasLeft)
{
    if (!InProcessUnderWindowManager())
        return;
    QAction* Command = MainForm->Item(QStringLiteral("TrackRecordsPBs"));
    ASSERT_NE(Command, nullptr);
    Command->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(TrackRecordsForm);
    ASSERT_TRUE(SettledFrameOf(TrackRecordsForm).isValid());
    // Where the user left it: a frame moved on the screen.
    TrackRecordsForm->move(TrackRecordsForm->pos() + QPoint(37, 23));
    const QRect Left = SettledFrameOf(TrackRecordsForm);
    ASSERT_TRUE(Left.isValid());
    for (int Round = 1; Round <= 3; ++Round) {
        SCOPED_TRACE(Round);
        TrackRecordsForm->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        Command->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(TrackRecordsForm);
        const QRect Again = SettledFrameOf(TrackRecordsForm);
        EXPECT_EQ(FrameText(Again), FrameText(Left));
    }
}

// The Mobile Interface switched on from the Tools menu and off by its "Close Mobile" button,
// twice as it is and twice with a step of "Font +" and one of "Font -" between: the next race's
// window and the main window come back to their places and sizes exactly. (A font step stored the
// window made anew for it as the normal layout, and the window came back far too wide.)
TEST_F(WindowPlacesTest, TheMobileInterfaceOffPutsTheWindowsBackExactly)
{
    if (!InProcessUnderWindowManager())
        return;
    const QRect Details = SettledFrameOf(NextRaceDetailsForm);
    const QRect Main = SettledFrameOf(MainForm);
    ASSERT_TRUE(Details.isValid() && Main.isValid());
    const QList<QList<const char*>> FontSteps = {{}, {}, {"FontPlusButton", "FontLessButton"}, {"FontPlusButton", "FontLessButton"}};
    for (int Round = 1; Round <= FontSteps.size(); ++Round) {
        SCOPED_TRACE(Round);
        MainForm->Item(QStringLiteral("MobileInterfaceMenu"))->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(MobileInterfaceActive);
        const QRect Mobile = SettledFrameOf(NextRaceDetailsForm);
        EXPECT_NE(FrameText(Mobile), FrameText(Details)) << "the mobile layout is another";
        for (const char* Step : FontSteps.at(Round - 1)) {
            QPushButton* Button = MobileButton(Step);
            ASSERT_NE(Button, nullptr) << Step;
            QTest::mouseClick(Button, Qt::LeftButton);
            QCoreApplication::processEvents();
            ASSERT_TRUE(NextRaceDetailsForm);
            ASSERT_TRUE(SettledFrameOf(NextRaceDetailsForm).isValid()) << Step;
        }
        // Back at the scale it opened with, laid out as then (the window made anew for a step
        // was left at the size it was made with, the buttons' column off its middle).
        EXPECT_EQ(FrameText(SettledFrameOf(NextRaceDetailsForm)), FrameText(Mobile)) << "the mobile layout again";
        SaveScreenPicture(NextRaceDetailsForm, QStringLiteral("mobile_round_%1").arg(Round));
        ASSERT_NO_FATAL_FAILURE(CloseMobile());
        const QRect DetailsAgain = SettledFrameOf(NextRaceDetailsForm);
        EXPECT_EQ(FrameText(DetailsAgain), FrameText(Details));
        const QRect MainAgain = SettledFrameOf(MainForm);
        EXPECT_EQ(FrameText(MainAgain), FrameText(Main));
    }
}

// The next race's quick links ("Change Colour", "Colour Settings", "Change Race") keep the quick
// links' font however the window is made again: docked into the main window and floated again by
// its own link, the Mobile Interface on from the Tools menu and off by "Close Mobile", every window
// re-made as a setting applied re-makes them; their own font switched off, they take the main
// window's. (Their row was 231 pixels wide, 272 after Dock then Float, 229 after the mobile layout.)
TEST_F(WindowPlacesTest, TheNextRaceQuickLinksKeepTheirFontHoweverTheWindowIsMadeAgain)
{
    if (!InProcessUnderWindowManager())
        return;
    QuickLinksInTheirOwnFont();
    const QStringList Names = NextRaceQuickLinks();
    // Each link's font and the width of the row the three take, wherever the panel stands.
    const auto Links = [&Names] {
        QString Seen;
        int Row = 0;
        for (const QString& Name : Names) {
            const QLabel* Link = NextRaceDetailsForm->findChild<QLabel*>(Name);
            if (Link == nullptr)
                Link = MainForm->findChild<QLabel*>(Name);
            if (Link == nullptr)
                return QStringLiteral("no ") + Name;
            Seen += Link->font().family() + QStringLiteral(" %1pt, ").arg(Link->font().pointSizeF());
            Row += Link->sizeHint().width();
        }
        return Seen + QStringLiteral("row %1").arg(Row);
    };
    const QString QuickLinkSize = QString::number(std::max<qreal>(6, NextRaceDetailsForm->font().pointSizeF()));
    const QString First = Links();
    EXPECT_TRUE(First.startsWith(QStringLiteral("Arial Narrow ") + QuickLinkSize + QStringLiteral("pt, "))) << First.toStdString();

    ClickLink(DockFloatLink());
    ASSERT_TRUE(NextRaceDetailsForm->Docked());
    EXPECT_EQ(Links(), First) << "docked";
    ClickLink(DockFloatLink());
    ASSERT_FALSE(NextRaceDetailsForm->Docked());
    EXPECT_EQ(Links(), First) << "floating again";

    ASSERT_NO_FATAL_FAILURE(MobileOnAndOff());
    EXPECT_EQ(Links(), First) << "after the mobile layout";

    RecreateAllForms(false);
    EXPECT_EQ(Links(), First) << "the windows re-made";
    LabelQuickLinksOwnFont = false;
    RecreateAllForms(false);
    const QString Main = MainForm->font().family() + QStringLiteral(" %1pt, ").arg(MainForm->font().pointSize());
    EXPECT_TRUE(Links().startsWith(Main)) << Links().toStdString();
    SaveScreenPicture(NextRaceDetailsForm, QStringLiteral("next_race_links_main_window_font"));
}

// Every label and button of the next race's window keeps its font however the window is made
// again or its panel moved: the quick links in the quick links' font, the title the program's font at
// 14 points floating and 7 docked, the rest the program's font, through Dock and Float, the Mobile
// Interface on and off (floating, and docked: its title came back in a tiny font), and every window
// re-made as a setting applied re-makes them.
TEST_F(WindowPlacesTest, EveryNextRaceLabelKeepsItsFontHoweverTheWindowIsMadeAgain)
{
    if (!InProcessUnderWindowManager())
        return;
    QuickLinksInTheirOwnFont();
    const QString Program = MainForm->font().family();
    const auto Find = [](const QString& Name) -> QWidget* {
        if (QWidget* Control = NextRaceDetailsForm->findChild<QWidget*>(Name))
            return Control;
        return MainForm->findChild<QWidget*>(Name);
    };
    const QStringList Others = {QStringLiteral("TransponderColourText"), QStringLiteral("CountdownLabel2"),
                                QStringLiteral("CountdownHolderGroupBox"), QStringLiteral("PauseTimerButton"),
                                QStringLiteral("SetTimerButton"), QStringLiteral("StartTimerButton"),
                                QStringLiteral("Set10SecsButton")};
    const QStringList Links = NextRaceQuickLinks();
    // Each control's font and width, the links' row, and the height of the title's ink.
    const auto Fonts = [&] {
        QStringList Seen;
        int Row = 0;
        for (const QString& Name : Links + Others) {
            const QWidget* Control = Find(Name);
            if (Control == nullptr)
                return (QStringLiteral("no ") + Name).toStdString();
            Seen << Name + QStringLiteral(": ") + Control->font().family()
                        + QStringLiteral(" %1pt %2px").arg(Control->font().pointSizeF()).arg(Control->sizeHint().width());
            if (Links.contains(Name))
                Row += Control->sizeHint().width();
        }
        return (Seen.join(QStringLiteral(", ")) + QStringLiteral(", links row %1").arg(Row)).toStdString();
    };
    const auto Title = [&Find] {
        auto* Label = qobject_cast<QLabel*>(Find(QStringLiteral("NextRaceLabel")));
        if (Label == nullptr)
            return std::string("no title");
        // The rows the title's text is drawn in.
        const QImage Picture = Label->grab().toImage();
        const QRgb Background = Picture.pixel(Picture.width() - 1, Picture.height() - 1);
        int Top = -1;
        int Bottom = -1;
        for (int Y = 0; Y < Picture.height(); ++Y)
            for (int X = 0; X < Picture.width(); ++X)
                if (Picture.pixel(X, Y) != Background) {
                    Top = Top < 0 ? Y : Top;
                    Bottom = Y;
                    break;
                }
        return (Label->font().family() + QStringLiteral(" %1pt, ink %2 rows").arg(Label->font().pointSizeF()).arg(Bottom - Top + 1))
            .toStdString();
    };
    ASSERT_FALSE(NextRaceDetailsForm->Docked());
    const std::string Floating = Fonts();
    const std::string FloatingTitle = Title();
    for (const QString& Name : Links)
        EXPECT_NE(Floating.find((Name + QStringLiteral(": Arial Narrow %1pt").arg(std::max<qreal>(6, MainForm->font().pointSizeF())))
                                    .toStdString()),
                  std::string::npos)
            << Floating;
    for (const QString& Name : Others)
        EXPECT_NE(Floating.find((Name + QStringLiteral(": ") + Program + QStringLiteral(" %1pt").arg(MainForm->font().pointSizeF())).toStdString()),
                  std::string::npos)
            << Floating;
    EXPECT_EQ(FloatingTitle.rfind((Program + QStringLiteral(" 14pt")).toStdString(), 0), 0u) << FloatingTitle;

    ClickLink(DockFloatLink());
    ASSERT_TRUE(NextRaceDetailsForm->Docked());
    EXPECT_EQ(Fonts(), Floating) << "docked";
    const std::string DockedTitle = Title();
    EXPECT_EQ(DockedTitle.rfind((Program + QStringLiteral(" 7pt")).toStdString(), 0), 0u) << DockedTitle;
    ClickLink(DockFloatLink());
    ASSERT_FALSE(NextRaceDetailsForm->Docked());
    EXPECT_EQ(Fonts(), Floating) << "after Dock and Float";
    EXPECT_EQ(Title(), FloatingTitle) << "after Dock and Float";

    ASSERT_NO_FATAL_FAILURE(MobileOnAndOff());
    EXPECT_EQ(Fonts(), Floating) << "after the Mobile Interface on and off";
    EXPECT_EQ(Title(), FloatingTitle) << "after the Mobile Interface on and off";

    // Docked as the Mobile Interface comes on: "Close Mobile" docks it again.
    ClickLink(DockFloatLink());
    ASSERT_TRUE(NextRaceDetailsForm->Docked());
    ASSERT_NO_FATAL_FAILURE(MobileOnAndOff());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_TRUE(NextRaceDetailsForm->Docked());
    EXPECT_EQ(Fonts(), Floating) << "docked after the Mobile Interface";
    EXPECT_EQ(Title(), DockedTitle) << "docked after the Mobile Interface";
    SaveScreenPicture(MainForm, QStringLiteral("next_race_docked_after_mobile"));

    RecreateAllForms(false);
    EXPECT_EQ(Fonts(), Floating) << "docked, the windows re-made";
    EXPECT_EQ(Title(), DockedTitle) << "docked, the windows re-made";
    ClickLink(DockFloatLink());
    ASSERT_FALSE(NextRaceDetailsForm->Docked());
    RecreateAllForms(false);
    EXPECT_EQ(Fonts(), Floating) << "floating, the windows re-made";
    EXPECT_EQ(Title(), FloatingTitle) << "floating, the windows re-made";
    SaveScreenPicture(NextRaceDetailsForm, QStringLiteral("next_race_floating_after_remaking"));
}

// The next race's window resized by the user's hand comes back at that size by every route that
// makes it again: docked and floated by its own link, the Mobile Interface on from the Tools menu
// and off by "Close Mobile", and the window closed as the program's exit closes it and made again
// as the next start makes it. (After the Mobile Interface it came back at the size of its texts,
// and so at every start after.)
TEST_F(WindowPlacesTest, TheNextRaceWindowKeepsTheSizeTheUserGaveIt)
{
    if (!InProcessUnderWindowManager())
        return;
    const QRect Start = SettledFrameOf(NextRaceDetailsForm);
    ASSERT_TRUE(Start.isValid());
    // Its lower right corner dragged out by the hand: wider and taller than its texts ask.
    const QSize Wanted(NextRaceDetailsForm->width() + 100, NextRaceDetailsForm->height() + 34);
    const QPoint Corner = Start.bottomRight() - QPoint(1, 1);
    DragOnThisDisplay(Corner, Corner + QPoint(Wanted.width() - NextRaceDetailsForm->width(), Wanted.height() - NextRaceDetailsForm->height()));
    const auto Sized = [&Wanted] {
        QElapsedTimer Timer;
        Timer.start();
        while (NextRaceDetailsForm && NextRaceDetailsForm->size() != Wanted && Timer.elapsed() < 20000)
            QTest::qWait(50);
        return NextRaceDetailsForm ? NextRaceDetailsForm->size() : QSize();
    };
    ASSERT_EQ(Sized(), Wanted) << "resized by the drag";
    SettledFrameOf(NextRaceDetailsForm);

    ClickLink(DockFloatLink());
    ASSERT_TRUE(NextRaceDetailsForm->Docked());
    ClickLink(DockFloatLink());
    ASSERT_FALSE(NextRaceDetailsForm->Docked());
    SettledFrameOf(NextRaceDetailsForm);
    EXPECT_EQ(Sized(), Wanted) << "after Dock and Float";

    MainForm->Item(QStringLiteral("MobileInterfaceMenu"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(MobileInterfaceActive);
    ASSERT_TRUE(SettledFrameOf(NextRaceDetailsForm).isValid());
    ASSERT_NO_FATAL_FAILURE(CloseMobile());
    SettledFrameOf(NextRaceDetailsForm);
    EXPECT_EQ(Sized(), Wanted) << "after the Mobile Interface on and off";
    SaveScreenPicture(NextRaceDetailsForm, QStringLiteral("next_race_user_size_after_mobile"));

    // Closed as the exit closes it, and made again as a start makes it.
    NextRaceDetailsForm->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_FALSE(NextRaceDetailsForm);
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm);
    SettledFrameOf(NextRaceDetailsForm);
    EXPECT_EQ(Sized(), Wanted) << "made again as at a start";
}

// A window the operator left over the Current Qualifying strip's column comes back to the pixel
// where it was left, showing after showing, the place going through the layout file each time: the
// meeting setup window, opened from the tool bar and hidden by its Cancel button, and the track
// records window, freed as it closes.
TEST_F(WindowPlacesTest, AWindowInTheStripsColumnKeepsItsPlaceShowingAfterShowing)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_TRUE(TManagedDisplay::CanClick());
    const TKeptValue<bool> List(LivePreferences->CurrentQualifyingList);
    LivePreferences->CurrentQualifyingList = true;
    SetupCurrentResults();
    ASSERT_TRUE(CurrentResultsForm);
    const QRect Strip = SettledFrameOf(CurrentResultsForm);
    ASSERT_TRUE(Strip.isValid());

    const auto ClickOn = [](const QWidget* Control) {
        ClickOnThisDisplay(Control->mapToGlobal(Control->rect().center()));
    };
    const auto FromTheToolBar = [&] {
        QAction* Button = MainForm->Item(QStringLiteral("SetupRacesButton"));
        ASSERT_NE(Button, nullptr);
        for (const QToolBar* Bar : MainForm->findChildren<QToolBar*>())
            if (QWidget* Control = Bar->widgetForAction(Button); Control != nullptr && Control->isVisible()) {
                ClickOn(Control);
                return;
            }
        ADD_FAILURE() << "no tool bar button opens the meeting setup";
    };
    const auto FromTheMenu = [] {
        MainForm->Item(QStringLiteral("TrackRecordsPBs"))->trigger();
        QCoreApplication::processEvents();
    };
    const auto ByCancel = [&](QWidget* Window) {
        for (QPushButton* Button : Window->findChildren<QPushButton*>())
            if (Button->isVisible() && Button->text().remove(QLatin1Char('&')) == QStringLiteral("Cancel")) {
                ClickOn(Button);
                return;
            }
        ADD_FAILURE() << "no Cancel button";
    };
    const auto ByClosing = [](QWidget* Window) { Window->close(); };
    struct TCase {
        const char* Name;
        std::function<void()> Open;
        std::function<QWidget*()> Window;
        std::function<void(QWidget*)> Close;
    };
    const TCase Cases[] = {
        {"meeting setup", FromTheToolBar, [] { return static_cast<QWidget*>(SetupMeetingsForm.data()); }, ByCancel},
        {"track records", FromTheMenu, [] { return static_cast<QWidget*>(TrackRecordsForm.data()); }, ByClosing},
    };
    // Generous: a loaded machine and a window manager between the click and the showing.
    constexpr int ShowingWaitMs = 20000;
    const auto Shown = [&](const std::function<QWidget*()>& Window) {
        QElapsedTimer Timer;
        Timer.start();
        while ((Window() == nullptr || !Window()->isVisible()) && Timer.elapsed() < ShowingWaitMs)
            QTest::qWait(50);
        return Window() != nullptr && Window()->isVisible();
    };
    const auto Gone = [&](const std::function<QWidget*()>& Window) {
        QElapsedTimer Timer;
        Timer.start();
        while (Window() != nullptr && Window()->isVisible() && Timer.elapsed() < ShowingWaitMs)
            QTest::qWait(50);
        return Window() == nullptr || !Window()->isVisible();
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Case.Open();
        ASSERT_TRUE(Shown(Case.Window));
        ASSERT_TRUE(SettledFrameOf(Case.Window()).isValid());
        const QString Name = Case.Window()->objectName();
        // Dragged by its title bar until its right-hand part stands over the strip, near the
        // screen's top.
        const QRect Opened = SettledFrameOf(Case.Window());
        const QPoint Grip(Opened.center().x(), Opened.top() + 8);
        const QPoint Corner(std::max(32, Strip.left() + 60 - Opened.width()), 8);
        DragOnThisDisplay(Grip, Grip + (Corner - Opened.topLeft()));
        const QRect Kept = SettledFrameOf(Case.Window());
        ASSERT_EQ(Kept.topLeft(), Corner);
        ASSERT_TRUE(Kept.intersects(Strip));
        for (int Round = 1; Round <= 5; ++Round) {
            SCOPED_TRACE(Round);
            Case.Close(Case.Window());
            ASSERT_TRUE(Gone(Case.Window));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            // The place the closing left in the layout file is the frame's corner, where it was left.
            const TIniFile Layout = ReadLayoutFile();
            EXPECT_EQ(Layout.ReadInteger(FormsDataSection, Name + QStringLiteral(".TopX"), 0), Kept.left());
            EXPECT_EQ(Layout.ReadInteger(FormsDataSection, Name + QStringLiteral(".TopY"), 0), Kept.top());
            Case.Open();
            ASSERT_TRUE(Shown(Case.Window));
            EXPECT_EQ(FrameText(SettledFrameOf(Case.Window())), FrameText(Kept));
        }
        Case.Close(Case.Window());
        ASSERT_TRUE(Gone(Case.Window));
        QCoreApplication::processEvents();
    }
    ShutdownCurrentResults();
}

// Maximised by a double-click on its caption, and by "Maximize all windows": the window fills
// the work area from (1, 1) with its frame, so its bottom row (the main window's status bar)
// stands on the screen; the second double-click puts it back exactly.
TEST_F(WindowPlacesTest, AMaximisedWindowShowsItsBottomRow)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_TRUE(TManagedDisplay::CanClick());
    const QRect WorkArea = CurrentScreenGeometry().WorkArea;
    const QRect Filled(QPoint(1, 1), WorkArea.size());
    const auto BottomRowShown = [&](const QWidget* Window, const QWidget* Row) {
        const QRect Shown(Row->mapToGlobal(QPoint(0, 0)), Row->size());
        EXPECT_TRUE(Row->isVisible());
        EXPECT_LE(Shown.bottom(), WorkArea.bottom()) << Window->objectName().toStdString();
        EXPECT_LE(Shown.right(), WorkArea.right()) << Window->objectName().toStdString();
    };
    // Two quick clicks on the title bar, as a hand makes them; a busy machine may take them for
    // two single clicks (as the window manager did when a hand was too slow), and the hand then
    // makes them again.
    const auto DoubleClickCaption = [](const QRect& Frame) {
        for (int Try = 0; Try < 3; ++Try) {
            ClickOnThisDisplay(QPoint(Frame.center().x(), Frame.top() + 8));
            QTest::qWait(300);
            ClickOnThisDisplay(QPoint(Frame.center().x(), Frame.top() + 8));
            ClickOnThisDisplay(QPoint(Frame.center().x(), Frame.top() + 8));
            const QRect After = SettledFrameOf(MainForm);
            if (After != Frame)
                return After;
        }
        return Frame;
    };
    const QRect Before = SettledFrameOf(MainForm);
    ASSERT_TRUE(Before.isValid());
    const QRect Maximised = DoubleClickCaption(Before);
    EXPECT_EQ(FrameText(Maximised), FrameText(Filled));
    ASSERT_NE(MainForm->statusBar(), nullptr);
    BottomRowShown(MainForm, MainForm->statusBar());
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty()) {
        EXPECT_TRUE(MainForm->screen()->grabWindow(0).save(Folder + QStringLiteral("/maximised-main-window.png")));
    }
    EXPECT_EQ(FrameText(DoubleClickCaption(Maximised)), FrameText(Before));

    // Every window maximised: one opened now fills the work area the same way.
    const TKeptValue<bool> All(FormsMaximised);
    FormsMaximised = true;
    MainForm->Item(QStringLiteral("TrackRecordsPBs"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(TrackRecordsForm);
    EXPECT_EQ(FrameText(SettledFrameOf(TrackRecordsForm)), FrameText(Filled));
    const auto Buttons = TrackRecordsForm->findChildren<QPushButton*>();
    ASSERT_FALSE(Buttons.isEmpty());
    for (const QPushButton* Button : Buttons)
        if (Button->isVisible())
            BottomRowShown(TrackRecordsForm, Button);
}


// The strip of Current Qualifying closed and opened again, as a change of the settings does: it
// comes back where it stood, its frame down the whole right-hand edge, opening after opening.
TEST_F(WindowPlacesTest, TheStripComesBackWhereItStood)
{
    if (!InProcessUnderWindowManager())
        return;
    OpenTheStrip();
    ASSERT_FALSE(HasFatalFailure());
    const QRect First = SettledFrameOf(CurrentResultsForm);
    ASSERT_TRUE(First.isValid());
    const QRect WorkArea = CurrentScreenGeometry().WorkArea;
    EXPECT_EQ(First.height(), WorkArea.height());
    EXPECT_EQ(First.top(), WorkArea.top());
    for (int Round = 1; Round <= 3; ++Round) {
        SCOPED_TRACE(Round);
        ShutdownCurrentResults();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        SetupCurrentResults();
        ASSERT_TRUE(CurrentResultsForm);
        EXPECT_EQ(FrameText(SettledFrameOf(CurrentResultsForm)), FrameText(First));
    }
    ShutdownCurrentResults();
}

// A minimise of the main window minimises the whole application: the main window, the Current
// Qualifying strip, the next race's details and a floating tool bar. Bringing any of them back
// brings back all of them, each way the user has (one test each): the main window's task bar
// entry, the strip's own task bar entry, the tray menu's item of a window, and the main window's
// "Tarvex Windows" item of a window. The window brought back is then the window worked in, with the
// keys (the main window for the strip, which is only read). (The strip stayed iconified for good
// when the task bar brought the main window back; the strip's own entry brought back the strip
// alone; the strip, mapped last, took the keys; a floating tool bar stayed on the screen over other
// programs with the keys.)
class ApplicationMinimiseTest : public WindowPlacesTest {
protected:
    void MinimiseAndBringBack(const std::function<void()>& BringBack, const std::function<QWidget*()>& WorkedIn)
    {
        OpenTheStrip();
        ASSERT_FALSE(HasFatalFailure());
        const QList<QWidget*> Windows = {MainForm.data(), CurrentResultsForm.data(), NextRaceDetailsForm.data()};
        for (QWidget* Window : Windows)
            ASSERT_TRUE(SettledFrameOf(Window).isValid()) << Window->objectName().toStdString();
        auto* Bar = MainForm->findChild<TtvToolbar*>(MainButtonToolBarName);
        ASSERT_NE(Bar, nullptr);
        QPointer<QWidget> Floating = Bar->FloatingWindow();
        const bool Floats = Floating && Floating->isVisible();
        if (Floats) {
            ASSERT_TRUE(SettledFrameOf(Floating).isValid());
        }
        const auto OnScreen = [](QWidget* Window) {
            const QString Id = ManagedIdOf(Window);
            const QList<TManagedWindow> Shown = WindowsOnThisDisplay();
            return !IconicOnThisDisplay(Id)
                   && std::any_of(Shown.cbegin(), Shown.cend(), [&Id](const TManagedWindow& Managed) { return Managed.Id == Id; });
        };
        const auto AllOnScreen = [&](bool Wanted) {
            if (Floats && (Floating.isNull() || (Floating->isVisible() && OnScreen(Floating)) != Wanted))
                return false;
            return std::all_of(Windows.cbegin(), Windows.cend(),
                               [Wanted](QWidget* Window) { return IconicOnThisDisplay(ManagedIdOf(Window)) != Wanted; });
        };
        const auto States = [&] {
            std::string Text;
            for (QWidget* Window : Windows)
                Text += Window->objectName().toStdString() + (IconicOnThisDisplay(ManagedIdOf(Window)) ? " iconic " : " shown ");
            if (Floats)
                Text += std::string("floating bar ") + (Floating && Floating->isVisible() && OnScreen(Floating) ? "shown" : "gone");
            return Text + "; active " + ActiveWindowOnThisDisplay().toStdString();
        };
        MinimiseOnThisDisplay(ManagedIdOf(MainForm));
        ASSERT_TRUE(QTest::qWaitFor([&AllOnScreen] { return AllOnScreen(false); }, WindowWaitMs))
            << "the whole application minimised: " << States();
        BringBack();
        EXPECT_TRUE(QTest::qWaitFor([&AllOnScreen] { return AllOnScreen(true); }, WindowWaitMs)) << "all of it back: " << States();
        for (QWidget* Window : Windows)
            EXPECT_FALSE(Window->isMinimized()) << Window->objectName().toStdString();
        // The window brought back has the keys, and keeps them once every window is back.
        QWidget* Expected = WorkedIn();
        EXPECT_TRUE(QTest::qWaitFor([Expected] { return ActiveWindowOnThisDisplay() == ManagedIdOf(Expected); }, WindowWaitMs))
            << Expected->objectName().toStdString() << " active: " << States();
        QTest::qWait(1000);
        EXPECT_EQ(ActiveWindowOnThisDisplay(), ManagedIdOf(Expected)) << States();
        SaveScreenPicture(MainForm, QStringLiteral("restored_") + QString::fromStdString(testing::UnitTest::GetInstance()->current_test_info()->name()));
        ShutdownCurrentResults();
    }
    // The item of a window in a list of windows as the list fills it when it opens.
    static void Choose(QMenu* List, const QString& Title)
    {
        QAction* Item = nullptr;
        for (QAction* Candidate : List->actions())
            if (Candidate->text() == Title)
                Item = Candidate;
        ASSERT_NE(Item, nullptr) << Title.toStdString();
        ASSERT_TRUE(Item->isEnabled());
        Item->trigger();
    }
    static QWidget* Main() { return MainForm.data(); }
};

TEST_F(ApplicationMinimiseTest, TheTaskBarBringsBackAllTheMinimiseHid)
{
    if (!InProcessUnderWindowManager())
        return;
    MinimiseAndBringBack([] { ActivateOnThisDisplay(ManagedIdOf(MainForm)); }, Main);
}

TEST_F(ApplicationMinimiseTest, TheStripsOwnTaskBarEntryBringsBackAllTheMinimiseHid)
{
    if (!InProcessUnderWindowManager())
        return;
    MinimiseAndBringBack([] { ActivateOnThisDisplay(ManagedIdOf(CurrentResultsForm)); }, Main);
}

TEST_F(ApplicationMinimiseTest, TheTrayMenuBringsBackAllTheMinimiseHid)
{
    if (!InProcessUnderWindowManager())
        return;
    if (!TrayForm)
        TrayForm = new TTrayForm;
    MinimiseAndBringBack([] {
        // As the icon's right button fills it (a display without a notification area shows no
        // icon to click).
        TrayForm->FillTrayMenu();
        Choose(TrayForm->WindowsPopupMenu(), CurrentQualifyingCaption);
    }, Main);
    delete TrayForm.data();
}

TEST_F(ApplicationMinimiseTest, TarvexWindowsBringsBackAllTheMinimiseHid)
{
    if (!InProcessUnderWindowManager())
        return;
    MinimiseAndBringBack([] {
        auto* Menu = MainForm->findChild<QMenu*>(QStringLiteral("Windows"));
        ASSERT_NE(Menu, nullptr);
        emit Menu->aboutToShow();
        Choose(Menu, NextRaceDetailsForm->windowTitle());
    }, [] { return static_cast<QWidget*>(NextRaceDetailsForm.data()); });
}

// The main tool bar floating over the middle of the screen, kept on top as a floating bar is by
// default: it goes with the application's minimise and comes back with it.
class ApplicationMinimiseWithAFloatingBarTest : public ApplicationMinimiseTest {
protected:
    void BeforeMainWindow() override
    {
        ApplicationMinimiseTest::BeforeMainWindow();
        SaveMainToolBarFloating(QPoint(380, 430));
    }
};

TEST_F(ApplicationMinimiseWithAFloatingBarTest, TheFloatingBarGoesAndComesBackWithTheApplication)
{
    if (!InProcessUnderWindowManager())
        return;
    auto* Bar = MainForm->findChild<TtvToolbar*>(MainButtonToolBarName);
    ASSERT_NE(Bar, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([Bar] { return Bar->FloatingWindow() && ManagedFrameOf(Bar->FloatingWindow()).isValid(); }, WindowWaitMs));
    ExpectTheFloatingBarShowsItsButtons(Bar);
    MinimiseAndBringBack([] { ActivateOnThisDisplay(ManagedIdOf(MainForm)); }, Main);
    EXPECT_TRUE(Bar->FloatingWindow() && Bar->FloatingWindow()->isVisible());
    ExpectTheFloatingBarShowsItsButtons(Bar);
}

// Windows in a meeting: the test meeting loaded as the program loads it.
class WindowPlacesInAMeetingTest : public WindowPlacesTest {
protected:
    void SetUp() override
    {
        WindowPlacesTest::SetUp();
        if (HasFatalFailure() || !UnderWindowManager())
            return;
        LoadTheTestMeeting();
    }
    void TearDown() override
    {
        delete SetupMeetingsForm.data();
        delete DriverPointScoresForm.data();
        if (TransponderForm)
            TransponderForm->close();
        ResetRaceState();
        SaveDirectory.clear();
        InitEnt(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        WindowPlacesTest::TearDown();
    }
};

// With "Maximize all windows" on, each window it maximises, as its command opens it, fills the
// work area from (1, 1), its frame as the window system shows it: the windows shown modally as
// much as the others.
TEST_F(WindowPlacesInAMeetingTest, EveryMaximisedWindowFillsTheWorkAreaFromItsCorner)
{
    if (!InProcessUnderWindowManager())
        return;
    const QRect Filled(QPoint(1, 1), CurrentScreenGeometry().WorkArea.size());
    const TKeptValue<bool> All(FormsMaximised);
    FormsMaximised = true;
    const TKeptValue<bool> Database(LivePreferences->OptionsDatabase);
    LivePreferences->OptionsDatabase = true;
    const TKeptValue<bool> PointScores(LivePreferences->OptionsDriverPScore);
    LivePreferences->OptionsDriverPScore = true;
    struct TCase {
        const char* Command;
        const char* Window;  // its object name
    };
    const TCase Cases[] = {
        {"SetupMeetingMenu", "SetupMeetingsForm"},   {"TrackRecordsPBs", "TrackRecordsForm"},
        {"DriverPointScoresMenu", "DriverPointScoresForm"},
        // Shown modally.
        {"Preferences1", "PreferencesForm"},         {"DatabaseMenu", "DatabaseForm"},
        {"AllData1", "AllDriverDataForm"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Window);
        const QString Name = QString::fromLatin1(Case.Window);
        QRect Frame;
        const std::shared_ptr<bool> Seen = OnceShown([Name] { return ShownWindowNamed(Name); }, [&Frame](QWidget* Window) {
            Frame = SettledFrameOf(Window);
            SaveScreenPicture(Window, QStringLiteral("maximised-") + Window->objectName());
            // Shown modally it ends its loop; otherwise it goes.
            Window->close();
        });
        QAction* Command = MainForm->Item(QString::fromLatin1(Case.Command));
        ASSERT_NE(Command, nullptr);
        // What a window asks as it closes is answered.
        TScriptedDialogs Dialogs;
        Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
        Command->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&Seen] { return *Seen; }, WindowWaitMs)) << "never shown";
        EXPECT_EQ(FrameText(Frame), FrameText(Filled));
        ASSERT_TRUE(QTest::qWaitFor([&Name] { return ShownWindowNamed(Name) == nullptr; }, WindowWaitMs)) << "never closed";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The quick transponder test, opened for the first time with no place saved for it, stands with
// its frame's corner at the screen's top left corner (1, 1).
TEST_F(WindowPlacesInAMeetingTest, TheQuickTestFirstStandsAtTheTopLeftCorner)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<QChar> Method(LivePreferences->RaceInputMethod);
    LivePreferences->RaceInputMethod = QChar(INPUT_PURE_RC4_NETWORK);
    ASSERT_FALSE(FormPlaceSaved(TransponderQuickFormName));
    MainForm->Item(QStringLiteral("MeetingQuicktransponders"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return TransponderForm && TransponderForm->isVisible(); }, WindowWaitMs));
    const QRect Frame = SettledFrameOf(TransponderForm);
    ASSERT_TRUE(Frame.isValid());
    EXPECT_EQ(Frame.topLeft(), QPoint(1, 1)) << FrameText(Frame);
    SaveScreenPicture(TransponderForm, QStringLiteral("quick-test-first-place"));
}

// The setup screen of a meeting whose entries file was damaged meanwhile, left by the operator
// near the screen's bottom: Reload, the backup copy turned down, rebuilds the screen with no
// meeting (for a moment with more rows than it keeps), and it stays wholly on the screen, its OK
// and Cancel in reach.
TEST_F(WindowPlacesInAMeetingTest, TheSetupScreenStaysOnTheScreenAfterAFailedReload)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_TRUE(TManagedDisplay::CanClick());
    MainForm->Item(QStringLiteral("SetupMeetingMenu"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return SetupMeetingsForm && SetupMeetingsForm->isVisible(); }, WindowWaitMs));
    const QRect Opened = SettledFrameOf(SetupMeetingsForm);
    ASSERT_TRUE(Opened.isValid());
    const QRect Screen = CurrentScreenGeometry().WorkArea;
    // Dragged by its title bar until its bottom stands a few pixels above the screen's.
    const QPoint Grip(Opened.center().x(), Opened.top() + 8);
    const int Down = Screen.bottom() - 4 - Opened.bottom();
    ASSERT_GT(Down, 0);
    DragOnThisDisplay(Grip, Grip + QPoint(0, Down));
    ASSERT_EQ(SettledFrameOf(SetupMeetingsForm).top(), Opened.top() + Down);
    ASSERT_TRUE(SaveEntries(false, SaveDirectory));
    const QString File = EntriesFileName(SaveDirectory);
    const QByteArray Whole = ReadFileBytes(File);
    ASSERT_FALSE(Whole.isEmpty());
    // Its version line is no version.
    WriteFileBytes(File, "damaged" + Whole.mid(Whole.indexOf("\r\n")));
    QToolBar* Bar = SetupMeetingsForm->findChild<QToolBar*>(QStringLiteral("SetupMeetingsToolBar"));
    ASSERT_NE(Bar, nullptr);
    QWidget* Reload = Bar->widgetForAction(SetupMeetingsForm->findChild<QAction*>(QStringLiteral("ReloadLastMeeting")));
    ASSERT_NE(Reload, nullptr);
    {
        TScriptedDialogs Dialogs;
        Dialogs.SetDefaultAnswer(TDialogAnswer::No());
        ClickOnThisDisplay(Reload->mapToGlobal(Reload->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([] { return !MeetingDataLoaded; }, WindowWaitMs));
        QTest::qWait(200);
    }
    ASSERT_TRUE(SetupMeetingsForm);
    const QRect Frame = SettledFrameOf(SetupMeetingsForm);
    EXPECT_TRUE(Screen.contains(Frame)) << FrameText(Frame);
    SaveScreenPicture(SetupMeetingsForm, QStringLiteral("setup-screen-after-failed-reload"));
    const QStringList Closing{QStringLiteral("OK"), QStringLiteral("Cancel")};
    for (QAbstractButton* Button : SetupMeetingsForm->findChildren<QAbstractButton*>()) {
        if (Button->isVisible() && Closing.contains(Button->text().remove(QLatin1Char('&')))) {
            EXPECT_TRUE(Screen.contains(QRect(Button->mapToGlobal(QPoint(0, 0)), Button->size())))
                << Button->text().toStdString();
        }
    }
    ResetMeetingLoadState();
}

// The database window's Fee box, opened by a double-click on the Fee cell, takes what the hand
// types at once: the value and Return, with no click into the box's edit first.
TEST_F(WindowPlacesTest, TheDatabaseFeeBoxTakesTypingAtOnce)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_TRUE(TManagedDisplay::CanClick());
    const TKeptValue<uint16_t> Selected(LivePreferences->SelectedDataBase);
    LivePreferences->SelectedDataBase = 1;
    const TKeptValue<bool> Frequencies(LivePreferences->OptionsFrequencies);
    LivePreferences->OptionsFrequencies = false;
    const TKeptValue<bool> Changed(DatabaseChanged), SettingsChanged(DatabaseSettingsChanged), Loaded(DatabaseLoaded);
    // A new database: one driver in one class.
    DBNewDatabase();
    DriverDatabase->RaceClass.Name.SetValue(1, QStringLiteral("Stock"));
    DriverDatabase->DriverData.Name.SetValue(1, QStringLiteral("Ann Lee"));
    ASSERT_TRUE(SaveDatabase());
    double Fee = -1;
    const std::shared_ptr<bool> Seen = OnceShown([] { return static_cast<QWidget*>(DatabaseForm.data()); }, [&Fee](QWidget*) {
        DatabaseForm->Pages()->setCurrentIndex(1);
        ASSERT_TRUE(SettledFrameOf(DatabaseForm).isValid());
        auto* Grid = DatabaseForm->findChild<TtvStringGrid*>(QStringLiteral("DbSubRecordsStringGrid"));
        ASSERT_NE(Grid, nullptr);
        int FeeColumn = -1;
        for (int Col = 0; Col < Grid->ColCount(); ++Col)
            if (Grid->Cells(Col, 0) == QStringLiteral("Fee"))
                FeeColumn = Col;
        ASSERT_GE(FeeColumn, 0);
        const QPoint Cell = Grid->mapToGlobal(Grid->CellRect(FeeColumn, 1).center());
        const std::shared_ptr<bool> Typed = OnceShown(
            [] {
                for (QWidget* Window : QApplication::topLevelWidgets())
                    if (qobject_cast<TCustomDialogForm*>(Window) != nullptr && Window->windowTitle() == QStringLiteral("Fee"))
                        return Window;
                return static_cast<QWidget*>(nullptr);
            },
            [](QWidget* Box) {
                // As soon as the box is the window the keys go to.
                ASSERT_TRUE(QTest::qWaitFor([Box] { return ActiveWindowOnThisDisplay() == ManagedIdOf(Box); }, WindowWaitMs));
                for (const char* Key : {"1", "2", "period", "5"})
                    PressKeysOnThisDisplay(QString::fromLatin1(Key));
                SaveScreenPicture(Box, QStringLiteral("fee-box-typed"));
                PressKeysOnThisDisplay(QStringLiteral("Return"));
                EXPECT_TRUE(QTest::qWaitFor([Box] { return !Box->isVisible(); }, WindowWaitMs));
            });
        DoubleClickOnThisDisplay(Cell);
        ASSERT_TRUE(QTest::qWaitFor([&Typed] { return *Typed; }, WindowWaitMs)) << "no Fee box";
        Fee = DriverDatabase->DriverSubRecords.Fees.GetValue(1);
        EXPECT_EQ(Grid->Cells(FeeColumn, 1), QStringLiteral("12.50"));
        TScriptedDialogs Dialogs;
        Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
        DatabaseForm->close();
    });
    MainForm->Item(QStringLiteral("DatabaseMenu"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&Seen] { return *Seen; }, WindowWaitMs)) << "no database window";
    EXPECT_DOUBLE_EQ(Fee, 12.5);
    EXPECT_TRUE(QTest::qWaitFor([] { return !DatabaseForm; }, WindowWaitMs));
}

} // namespace
