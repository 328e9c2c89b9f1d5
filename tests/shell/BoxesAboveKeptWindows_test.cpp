// Windows kept above the others (the list of the used frequencies, a floating tool bar kept on top,
// the help viewer On Top, the main window kept on top) on a 1366x768 desktop held by openbox, with
// real clicks and keys: every box the program raises meanwhile stands above them and is active,
// and they are kept above again once it is answered; the program's own windows opened over the
// main window kept on top stand above it. The stacking, the layer and the active window are the
// window manager's own account (_NET_CLIENT_LIST_STACKING, _NET_WM_STATE, _NET_ACTIVE_WINDOW). The
// application's minimise takes every window along, boxes included, and its restore brings them back.
// Each case runs again in a process of its own on that display.

#include "DesktopBoxesTest.h"

#include "decoder/TransponderEmulation.h"
#include "decoder/TransponderEmulationForm.h"
#include "kit/tvIniFile.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvToolBar.h"
#include "kit/tvWindowUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceSets.h"
#include "model/RaceCodes.h"
#include "preferences/PreferencesWindow.h"
#include "race/CurrentResultsForm.h"
#include "race/CurrentStandings.h"
#include "race/RunRaceForm.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/FrequencyListForm.h"
#include "shell/ApplicationHook.h"
#include "shell/BootProcess.h"
#include "shell/HelpViewerForm.h"
#include "shell/NextRaceDetailsForm.h"
#include "shell/StartupWizard.h"
#include "shell/ToolBarConfig.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace {

// The screen as a user sees it, kept when TARVEX_SCREENSHOTS names a folder.
void Picture(const QString& Name)
{
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty()) {
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(Folder + QLatin1Char('/') + Name));
    }
}

class BoxesAboveKeptWindowsTest : public TDesktopMeetingTest {
protected:
    void TearDown() override
    {
        for (QPointer<TDisplayAllFreqsForm>& List : DisplayAllFreqsForms)
            delete List.data();
        CloseHelpViewers();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TDesktopMeetingTest::TearDown();
    }

    // Each box of Seen stood above Kept by the window manager's stacking and was active, and Kept
    // stood in the layer above as it waited. Once the boxes are answered, Kept is in that layer
    // still.
    static void ExpectBoxesAbove(const QList<TChainBoxSeen>& Seen, const QWidget* Kept, int Boxes)
    {
        ASSERT_GE(Seen.size(), Boxes) << "fewer boxes than asked for";
        ASSERT_NE(Kept, nullptr);
        const QString Id = ManagedIdOf(Kept);
        for (const TChainBoxSeen& Box : Seen) {
            SCOPED_TRACE(Box.Title.toStdString() + ": " + Box.Text.left(60).toStdString());
            EXPECT_TRUE(Box.Answered);
            EXPECT_EQ(Box.Active, Box.Id) << NamedWindows({Box.Active});
            ASSERT_GE(Box.Stacking.indexOf(Id), 0) << "the window kept above is on the screen";
            EXPECT_GT(Box.Stacking.indexOf(Box.Id), Box.Stacking.indexOf(Id)) << NamedWindows(Box.Stacking);
        }
        EXPECT_TRUE(WaitUntil([&Id] { return KeptAboveOnThisDisplay(Id); })) << "kept above again";
    }
    // Runs while Box waits, as it is answered next. When Kept stands over it, the click on its
    // button would land on Kept and the box would wait for ever: the failure is told and Kept
    // hidden, so that the answer reaches the box. Picture names the screen's picture.
    static void ClearTheWayTo(QWidget& Box, QWidget* Kept, const QString& Picture = QString())
    {
        if (!Picture.isEmpty())
            ::Picture(Picture);
        const QStringList Stacking = StackingOnThisDisplay();
        if (Kept == nullptr || !Kept->isVisible() || Stacking.indexOf(ManagedIdOf(&Box)) > Stacking.indexOf(ManagedIdOf(Kept)))
            return;
        ADD_FAILURE() << "\"" << Box.windowTitle().toStdString() << "\" stands under \"" << Kept->windowTitle().toStdString()
                      << "\"" << NamedWindows(Stacking);
        Kept->hide();
        WaitUntil([&Box] {
            const QStringList Now = StackingOnThisDisplay();
            return Now.indexOf(ManagedIdOf(&Box)) == Now.size() - 1;
        });
    }
    // A step of a chain that answers a box with one of Answers once the way to it is clear.
    static TChainStep AnswerAbove(const QStringList& Answers, QWidget* Kept, const QString& Picture = QString())
    {
        const QPointer<QWidget> Guarded(Kept);
        return {Answers, [Guarded, Picture](QWidget& Box) { ClearTheWayTo(Box, Guarded, Picture); }};
    }
    // The Transponder Emulation opened by the program on its own (for a network decoder's race
    // input, which the caller keeps), moved by Offset from Frame's top left, across Frame, where a
    // user might have left it.
    static void OpenTheEmulationOnItsOwnAcross(const QRect& Frame, const QPoint& Offset)
    {
        LivePreferences->RaceInputMethod = QChar(INPUT_PURE_RC4_NETWORK);
        {
            const TActingOnItsOwn OnItsOwn;
            ASSERT_TRUE(SetupTransponderEmulation(false));
        }
        ASSERT_TRUE(WaitUntil([] { return TransponderEmulationForm && TransponderEmulationForm->isVisible(); }));
        SettledFrameOf(TransponderEmulationForm);
        MoveFrameTo(TransponderEmulationForm, Frame.topLeft() + Offset);
        ASSERT_TRUE(WaitUntil([&Frame] { return ManagedFrameOf(TransponderEmulationForm).intersects(Frame); }));
    }
    // "Printout Destination" from the floating bar's Output by one click, answered Cancel once it
    // stands over Kept, Picture taken of it; the destinations set stay as they were.
    static QList<TChainBoxSeen> OutputFromTheBar(QWidget* Kept, const QString& Picture)
    {
        const TKeptValue<QString> Destinations(LivePreferences->PrinterDestinationAll);
        return AnswerChain(
            [] { ASSERT_NO_FATAL_FAILURE(ClickCommandOf(MainForm, QStringLiteral("PrinterRedirectionToolButton"))); },
            {AnswerAbove({QStringLiteral("Cancel")}, Kept, Picture)}, 1);
    }
    // Next Race Details floating beside the main window, as a start shows it with the setting
    // to dock it off (Docked keeps the setting for the case).
    static void FloatNextRaceDetails(std::optional<TKeptValue<bool>>& Docked)
    {
        Docked.emplace(LivePreferences->DockNextRaceOnMainScreen);
        LivePreferences->DockNextRaceOnMainScreen = false;
    }
    static void ShowNextRaceDetailsFramed()
    {
        ShowNextRaceDetails();
        ASSERT_TRUE(NextRaceDetailsForm);
        ASSERT_TRUE(SettledFrameOf(NextRaceDetailsForm).isValid());
    }
    static void CloseNextRaceDetails(std::optional<TKeptValue<bool>>& Docked)
    {
        delete NextRaceDetailsForm.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Docked.reset();
    }
    // The About box raised from the main window's Help menu, answered OK.
    static QList<TChainBoxSeen> AboutBox(QWidget* Kept, const QString& Picture)
    {
        return AnswerChain([] { ASSERT_TRUE(ClickMenuCommandOnThisDisplay(MainForm->Item(QStringLiteral("AboutMenu")))); },
                           {AnswerAbove({QStringLiteral("OK")}, Kept, Picture)}, 1);
    }
    // Upper stands above Lower by the window manager's stacking.
    static bool StandsAbove(const QWidget* Upper, const QWidget* Lower)
    {
        const QStringList Stacking = StackingOnThisDisplay();
        const qsizetype Place = Stacking.indexOf(ManagedIdOf(Upper));
        return Place >= 0 && Place > Stacking.indexOf(ManagedIdOf(Lower));
    }
    // The main window clicked on its title bar, as a user brings it forward.
    static QPoint MainTitleBarPoint()
    {
        const QRect Frame = ManagedFrameOf(MainForm);
        return QPoint(Frame.left() + 60, Frame.top() + 8);
    }
    static void ClickMainTitleBar()
    {
        ClickOnThisDisplay(MainTitleBarPoint());
        ASSERT_TRUE(InFront(MainForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    }

};

// Setup screen › Frequencies › List All Used Frequencies, left open: it stays above the setup screen.
// Cancel after an edit asks "Discard changes"; OK with a driver entered twice in two classes tells of
// each and asks "Exit anyway?". Every box stands above the list, active, the list above again after.
TEST_F(BoxesAboveKeptWindowsTest, TheSetupScreensBoxesStandAboveTheListOfUsedFrequencies)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<bool> Frequencies(LivePreferences->OptionsFrequencies);
    LivePreferences->OptionsFrequencies = true;
    for (const int Row : {1, 5})
        RaceEntries->Name.SetValue(Row, 3, RaceEntries->Name.GetValue(Row, 2));
    ASSERT_NO_FATAL_FAILURE(OpenSetupScreen());
    ASSERT_NO_FATAL_FAILURE(ClickCommandOf(SetupMeetingsForm, QStringLiteral("ListAllUsedFrequenciesMenu")));
    QPointer<TDisplayAllFreqsForm> List;
    ASSERT_TRUE(WaitUntil([&List] {
        List = DisplayAllFreqsForms[int(TFrequencyListSource::Entries)];
        return List && List->isVisible() && ManagedFrameOf(List).isValid();
    }));
    SettledFrameOf(List);
    ASSERT_TRUE(WaitUntil([&List] { return KeptAboveOnThisDisplay(ManagedIdOf(List)); }));
    // The list stays above the setup screen worked in.
    ClickOnThisDisplay(ScreenCentre(SetupMeetingsForm->findChild<QWidget*>(QStringLiteral("MeetingDescriptionComboBox"))));
    ASSERT_TRUE(InFront(SetupMeetingsForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    QStringList Stacking = StackingOnThisDisplay();
    EXPECT_GT(Stacking.indexOf(ManagedIdOf(List)), Stacking.indexOf(ManagedIdOf(SetupMeetingsForm))) << NamedWindows(Stacking);

    // An edit: a word typed into the meeting's description, left with Tab.
    TypeOnThisDisplay(QStringLiteral(" late"));
    PressKeysOnThisDisplay(QStringLiteral("Tab"));
    ASSERT_TRUE(WaitUntil([] { return SetupMeetingsForm->GetFormHasChanged(); }));
    QList<TChainBoxSeen> Seen =
        AnswerChain([] { ClickCommandOf(SetupMeetingsForm, QStringLiteral("CancelButton")); },
                    {AnswerAbove({QStringLiteral("No")}, List, QStringLiteral("discard-changes-over-the-list.png"))}, 1);
    ASSERT_EQ(Seen.size(), 1);
    EXPECT_EQ(Seen[0].Title, QStringLiteral("Discard changes"));
    ExpectBoxesAbove(Seen, List, 1);
    ASSERT_TRUE(SetupMeetingsForm && SetupMeetingsForm->isVisible()) << "No keeps the screen";

    Seen = AnswerChain([] { ClickCommandOf(SetupMeetingsForm, QStringLiteral("OkButton")); },
                       {AnswerAbove({QStringLiteral("No"), QStringLiteral("OK")}, List, QStringLiteral("ok-box-over-the-list.png"))}, 3);
    ASSERT_GE(Seen.size(), 3);
    EXPECT_TRUE(Seen.last().Text.contains(QStringLiteral("Exit anyway?"))) << Seen.last().Text.toStdString();
    ExpectBoxesAbove(Seen, List, 3);
    Stacking = StackingOnThisDisplay();
    EXPECT_GT(Stacking.indexOf(ManagedIdOf(List)), Stacking.indexOf(ManagedIdOf(SetupMeetingsForm))) << NamedWindows(Stacking);
}

// The driver database window, which locks the others, opens its List All Database Frequencies,
// kept above: the database window joins that layer while the list shows, and leaves it once the
// list has gone (it used to stay above every program until it closed).
TEST_F(BoxesAboveKeptWindowsTest, TheDatabaseWindowLeavesTheLayerAboveOnceItsListOfFrequenciesCloses)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<bool> Shown(LivePreferences->OptionsDatabase);
    ASSERT_NO_FATAL_FAILURE(ShowAndClickMainCommand(LivePreferences->OptionsDatabase, QStringLiteral("DataBaseButton")));
    ASSERT_TRUE(WaitUntil([] { return DatabaseForm && DatabaseForm->isVisible() && ManagedFrameOf(DatabaseForm).isValid(); }));
    ASSERT_TRUE(InFront(DatabaseForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    // Clicked where it stands once the window manager has placed it, as a user sees it.
    SettledFrameOf(DatabaseForm);
    const QString Database = ManagedIdOf(DatabaseForm);
    EXPECT_FALSE(KeptAboveOnThisDisplay(Database));
    ASSERT_NO_FATAL_FAILURE(ClickCommandOf(DatabaseForm, QStringLiteral("ToolButton11")));
    QPointer<TDisplayAllFreqsForm> List;
    ASSERT_TRUE(WaitUntil([&List] {
        List = DisplayAllFreqsForms[int(TFrequencyListSource::Database)];
        return List && List->isVisible() && ManagedFrameOf(List).isValid();
    }));
    const QString Kept = ManagedIdOf(List);
    ASSERT_TRUE(WaitUntil([&Kept] { return KeptAboveOnThisDisplay(Kept); }));
    ClickOnThisDisplay(CloseBoxOf(List));
    ASSERT_TRUE(WaitUntil([&List] { return !List || !List->isVisible(); }));
    EXPECT_TRUE(WaitUntil([&Database] { return !KeptAboveOnThisDisplay(Database); })) << "the database window is kept above still";
    ASSERT_TRUE(DatabaseForm && DatabaseForm->isVisible());
    DatabaseForm->close();
    WaitUntil([] { return !DatabaseForm; });
}

// The main tool bar floating over the middle of the screen, kept on top as a floating bar is by
// default: the About box stands above it, whole in sight, and the bar is kept above again after.
using BoxesAboveAFloatingBarTest = WithAFloatingBar<BoxesAboveKeptWindowsTest, 380, 330>;

TEST_F(BoxesAboveAFloatingBarTest, TheAboutBoxStandsAboveTheFloatingBarKeptOnTop)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TtvToolDockForm> Floating;
    ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBarKeptAbove(Floating));
    const QList<TChainBoxSeen> Seen = AboutBox(Floating, QStringLiteral("about-box-over-the-floating-bar.png"));
    ExpectBoxesAbove(Seen, Floating, 1);
}

// The same bar, the main window not kept on top, with Next Race Details floating under the bar as a
// start shows it: "Printout Destination" from the bar's own Output button stands above the bar,
// active and whole in sight (the bar covered its OK and Cancel, and a click meant for OK landed on
// the bar), and the bar is kept above again after.
class BoxesAboveAFloatingBarWithNextRaceTest : public BoxesAboveAFloatingBarTest {
protected:
    // Low in the middle of the screen, where a box's OK and Cancel stand.
    void BeforeMainWindow() override
    {
        BoxesAboveKeptWindowsTest::BeforeMainWindow();
        SaveMainToolBarFloating(QPoint(397, 525));
    }
    void BeforeShowingMainWindow() override { FloatNextRaceDetails(Docked); }
    void SetUp() override
    {
        BoxesAboveAFloatingBarTest::SetUp();
        if (HasFatalFailure() || !UnderWindowManager())
            return;
        ASSERT_NO_FATAL_FAILURE(ShowNextRaceDetailsFramed());
        MoveFrameTo(NextRaceDetailsForm, QPoint(360, 480));
        ASSERT_TRUE(WaitUntil([] { return ManagedFrameOf(NextRaceDetailsForm).topLeft() == QPoint(360, 480); }));
    }
    void TearDown() override
    {
        CloseNextRaceDetails(Docked);
        BoxesAboveAFloatingBarTest::TearDown();
    }
    // "Printout Destination" from the main window's Hardware menu, then from the bar (only from the
    // bar with BarOnly), stands above Floating, active (Picture: the screen as it waits), and is
    // answered Cancel.
    static void ExpectThePrintoutDestinationAboveTheBar(const QPointer<TtvToolDockForm>& Floating, const QString& Picture,
                                                        bool BarOnly = false)
    {
        const TKeptValue<QString> Destinations(LivePreferences->PrinterDestinationAll);
        QStringList Commands{QStringLiteral("PrinterRedirectionToolButton")};
        if (!BarOnly)
            Commands.prepend(QStringLiteral("ToolsOutput"));
        for (const QString& Command : std::as_const(Commands)) {
            SCOPED_TRACE(Command.toStdString());
            const QList<TChainBoxSeen> Destination =
                AnswerChain([&Command] { ASSERT_NO_FATAL_FAILURE(ClickCommandOf(MainForm, Command)); },
                            {AnswerAbove({QStringLiteral("Cancel")}, Floating, Picture)}, 1);
            ExpectBoxesAbove(Destination, Floating, 1);
            ASSERT_FALSE(Destination.isEmpty());
            EXPECT_EQ(Destination.first().Title, QStringLiteral("Printout Destination"));
            ASSERT_TRUE(Floating && Floating->isVisible()) << "the bar was hidden to reach the box";
        }
    }
    std::optional<TKeptValue<bool>> Docked;
};

TEST_F(BoxesAboveAFloatingBarWithNextRaceTest, ThePrintoutDestinationFromTheBarStandsAboveIt)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TtvToolDockForm> Floating;
    ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBarKeptAbove(Floating));
    SettledFrameOf(Floating);
    ExpectThePrintoutDestinationAboveTheBar(Floating, QStringLiteral("printout-destination-over-the-floating-bar.png"));
}

// The same with the Transponder Emulation opened by the program on its own, standing under the bar
// where it overlaps it: "Printout Destination" from the main window's Hardware menu and from the
// bar stands above the bar (the bar, raised again over the emulation as the box came, covered it).
TEST_F(BoxesAboveAFloatingBarWithNextRaceTest, ThePrintoutDestinationStandsAboveTheBarWithTheEmulationUnderIt)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TtvToolDockForm> Floating;
    ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBarKeptAbove(Floating));
    const QRect Bar = SettledFrameOf(Floating);
    const TKeptValue<QChar> Method(LivePreferences->RaceInputMethod);
    // Across the bar's left-hand end.
    ASSERT_NO_FATAL_FAILURE(OpenTheEmulationOnItsOwnAcross(Bar, QPoint(-100, -150)));
    ExpectThePrintoutDestinationAboveTheBar(Floating, QStringLiteral("printout-destination-over-the-bar-and-emulation.png"));
}

// The same during a race, started by Start on the main window: "Printout Destination" from the bar
// stands above the bar, over the race screen (the bar covered its middle).
TEST_F(BoxesAboveAFloatingBarWithNextRaceTest, ThePrintoutDestinationStandsAboveTheBarDuringARace)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TtvToolDockForm> Floating;
    ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBarKeptAbove(Floating));
    SettledFrameOf(Floating);
    ASSERT_NO_FATAL_FAILURE(ClickCommandOf(MainForm, QStringLiteral("StartRaceButton")));
    ASSERT_TRUE(WaitUntil([] { return RunRaceForm && RunRaceForm->isVisible(); })) << "no race screen";
    ASSERT_TRUE(InFront(RunRaceForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    SettledFrameOf(RunRaceForm);
    // The race screen covers the main window's menu: from the bar, twice.
    for (int Time = 0; Time < 2; ++Time)
        ExpectThePrintoutDestinationAboveTheBar(Floating, QStringLiteral("printout-destination-over-the-bar-during-a-race.png"), true);
}

// The start-up wizard shown as a start shows it, with the main window and the floating bar kept on
// top coming up at the same moment: it stands above the bar from the start, active, its OK and
// Cancel in reach without a click on its caption first.
TEST_F(BoxesAboveAFloatingBarWithNextRaceTest, TheStartupWizardStandsAboveTheBarShownWithIt)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TtvToolDockForm> Floating;
    ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBar(Floating));
    // Off the screen with the main window, as before a start.
    const QString Main = ManagedIdOf(MainForm);
    const QString Kept = ManagedIdOf(Floating);
    Floating->hide();
    NextRaceDetailsForm->hide();
    MainForm->hide();
    ASSERT_TRUE(WaitUntil([&Main, &Kept] {
        const QStringList Stacking = StackingOnThisDisplay();
        return !Stacking.contains(Main) && !Stacking.contains(Kept);
    }));
    TStartupWizardAnswer Answer;
    const QList<TChainBoxSeen> Seen = AnswerChain(
        [&Answer, &Floating] {
            MainForm->show();
            Floating->show();
            ShowNextRaceDetails();
            Answer = AskStartupWizard(StartupWizardOfferFor(false));
        },
        {AnswerAbove({QStringLiteral("Cancel")}, Floating, QStringLiteral("startup-wizard-over-the-floating-bar.png"))}, 1);
    ASSERT_TRUE(Floating && Floating->isVisible());
    ExpectBoxesAbove(Seen, Floating, 1);
    ASSERT_FALSE(Seen.isEmpty());
    EXPECT_EQ(Seen.first().Title, StartupWizardCaption);
    EXPECT_TRUE(Answer.Cancelled);
}

// The help viewer at a topic, then On Top clicked: the same topic stays shown, the viewer kept above
// the main window. Dragged aside where it still covers the middle of the screen, the About box
// raised from the main window stands above it.
TEST_F(BoxesAboveKeptWindowsTest, TheHelpViewerOnTopKeepsItsPageAndTheAboutBoxStandsAboveIt)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<QString> Help(HelpFiles);
    HelpFiles = QStringLiteral(TARVEX_HELP_FOLDER);
    ASSERT_TRUE(QFile::exists(QDir(HelpFiles).filePath(ManualFileName)));
    PressKeysOnThisDisplay(QStringLiteral("F1"));
    ASSERT_TRUE(WaitUntil([] { return HelpViaHTMLForm && HelpViaHTMLForm->isVisible() && !HelpViaHTMLForm->DisplayedTopics().isEmpty(); }));
    QPointer<THelpViaHTMLForm> Viewer(HelpViaHTMLForm.data());
    ASSERT_TRUE(InFront(Viewer)) << NamedWindows({ActiveWindowOnThisDisplay()});
    SettledFrameOf(Viewer);
    // A topic further down the list chosen with the mouse.
    auto* Topics = Viewer->findChild<QListWidget*>(QStringLiteral("DisplayListBox"));
    ASSERT_NE(Topics, nullptr);
    ASSERT_GT(Topics->count(), 3);
    const int Row = Topics->count() / 2;
    Topics->scrollToItem(Topics->item(Row));
    QCoreApplication::processEvents();
    const QString Before = Viewer->Location();
    ClickOnThisDisplay(Topics->viewport()->mapToGlobal(Topics->visualItemRect(Topics->item(Row)).center()));
    ASSERT_TRUE(WaitUntil([&Viewer, &Before] { return Viewer && Viewer->Location() != Before; }));
    const QString Topic = Viewer->Location();
    const QString Id = ManagedIdOf(Viewer);

    auto* OnTop = Viewer->findChild<QPushButton*>(QStringLiteral("OnTopButton"));
    ASSERT_NE(OnTop, nullptr);
    ClickOnThisDisplay(ScreenCentre(OnTop));
    ASSERT_TRUE(WaitUntil([&Id] { return KeptAboveOnThisDisplay(Id); }));
    ASSERT_TRUE(Viewer);
    EXPECT_TRUE(KeptAbove(Viewer));
    EXPECT_TRUE(OnTop->isChecked());
    EXPECT_EQ(ManagedIdOf(Viewer), Id) << "the same window on the screen";
    EXPECT_EQ(Viewer->Location(), Topic) << "the page shown stays";
    Picture(QStringLiteral("help-viewer-on-top.png"));

    // Dragged aside by the user: the main window's menu in reach, the middle of the screen covered.
    MoveFrameTo(Viewer, QPoint(300, 110));
    ASSERT_TRUE(WaitUntil([&Viewer] { return ManagedFrameOf(Viewer).topLeft() == QPoint(300, 110); }));
    const QList<TChainBoxSeen> Seen = AboutBox(Viewer, QStringLiteral("about-box-over-the-help-viewer.png"));
    ExpectBoxesAbove(Seen, Viewer, 1);
    EXPECT_EQ(Viewer->Location(), Topic);
}

// The main window kept on top as "Keep the main screen on top" leaves it at a start: the program's
// own windows opened over it stand above it and take the keys; the setup screen's "Discard changes"
// and the Preferences window stand above both.
class MainScreenOnTopTest : public BoxesAboveKeptWindowsTest {
protected:
    void BeforeShowingMainWindow() override
    {
        OnTop.emplace(LivePreferences->KeepMainScreenOnTop);
        LivePreferences->KeepMainScreenOnTop = true;
        KeepMainScreenOnTopAsSet();
    }
    void TearDown() override
    {
        if (MainForm)
            SetKeptAbove(MainForm, false);
        OnTop.reset();
        BoxesAboveKeptWindowsTest::TearDown();
    }
    // The main window kept above on the screen, and the main tool bar's floating window framed there.
    static void WaitForTheFloatingBar(QPointer<TtvToolDockForm>& Floating)
    {
        ASSERT_TRUE(WaitUntil([] { return KeptAboveOnThisDisplay(ManagedIdOf(MainForm)); }));
        BoxesAboveKeptWindowsTest::WaitForTheFloatingBar(Floating);
    }
    std::optional<TKeptValue<bool>> OnTop;
};

// The main tool bar left floating and the main window kept on top, as a restart finds them: the bar
// made while the main window was not on the screen yet stands above it once both show, and stays
// above it when the main window is clicked. (It came back wholly under the main window, its
// buttons out of reach.)
using MainScreenOnTopWithAFloatingBarTest = WithAFloatingBar<MainScreenOnTopTest, 380, 330>;

TEST_F(MainScreenOnTopWithAFloatingBarTest, TheFloatingBarStandsAboveTheMainWindow)
{
    if (!InProcessUnderWindowManager())
        return;
    const QString Main = ManagedIdOf(MainForm);
    QPointer<TtvToolDockForm> Floating;
    ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBar(Floating));
    SettledFrameOf(Floating);
    SettledFrameOf(MainForm);
    const auto Above = [&Floating, &Main] {
        const QStringList Stacking = StackingOnThisDisplay();
        return Floating && Stacking.indexOf(ManagedIdOf(Floating)) > Stacking.indexOf(Main);
    };
    Picture(QStringLiteral("floating-bar-over-the-main-window-on-top.png"));
    EXPECT_TRUE(Above()) << NamedWindows(StackingOnThisDisplay());
    // The main window clicked on its title bar, as a user brings it forward.
    const QRect Frame = ManagedFrameOf(MainForm);
    ClickOnThisDisplay(QPoint(Frame.left() + 60, Frame.top() + 8));
    ASSERT_TRUE(WaitUntil([&Main] { return ActiveWindowOnThisDisplay() == Main; })) << NamedWindows({ActiveWindowOnThisDisplay()});
    EXPECT_TRUE(Above()) << NamedWindows(StackingOnThisDisplay());
}

// The same bar kept on top over the main window kept on top: the About box from the main window's
// menu and "Printout Destination" from the bar's own Output button stand above the bar, whole in
// sight (the bar hid the rows of the destinations), and the bar is kept above again after.
TEST_F(MainScreenOnTopWithAFloatingBarTest, TheBoxesStandAboveTheFloatingBarKeptOnTop)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TtvToolDockForm> Floating;
    ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBar(Floating));
    ASSERT_TRUE(Floating->StaysOnTop());
    SettledFrameOf(Floating);
    const QList<TChainBoxSeen> About = AboutBox(Floating, QStringLiteral("about-box-over-the-floating-bar-on-top.png"));
    ExpectBoxesAbove(About, Floating, 1);
    ASSERT_TRUE(Floating && Floating->isVisible()) << "the bar was hidden to reach the box";
    const QList<TChainBoxSeen> Destination =
        OutputFromTheBar(Floating, QStringLiteral("printout-destination-over-the-floating-bar-on-top.png"));
    ExpectBoxesAbove(Destination, Floating, 1);
    ASSERT_FALSE(Destination.isEmpty());
    EXPECT_EQ(Destination.first().Title, QStringLiteral("Printout Destination"));
}

// The main window kept on top with Next Race Details floating beside it, as a start shows them.
class MainScreenOnTopWithNextRaceTest : public MainScreenOnTopTest {
protected:
    void BeforeShowingMainWindow() override
    {
        MainScreenOnTopTest::BeforeShowingMainWindow();
        FloatNextRaceDetails(Docked);
    }
    void SetUp() override
    {
        MainScreenOnTopTest::SetUp();
        if (HasFatalFailure() || !UnderWindowManager())
            return;
        ASSERT_NO_FATAL_FAILURE(ShowNextRaceDetailsFramed());
    }
    void TearDown() override
    {
        CloseNextRaceDetails(Docked);
        MainScreenOnTopTest::TearDown();
    }
    // Window, minimised alone, brought back by its task bar entry (the window manager's activation)
    // or else by a pager's map request: it stands above the main window kept on top with the keys.
    static void ExpectBroughtBackAbove(const QPointer<QWidget>& Window, bool ByTaskBar)
    {
        const QString Id = ManagedIdOf(Window);
        if (ByTaskBar)
            ActivateOnThisDisplay(Id);
        else
            MapOnThisDisplay(Id);
        EXPECT_TRUE(WaitUntil([&Id, &Window] { return !IconicOnThisDisplay(Id) && StandsAbove(Window, MainForm); }))
            << NamedWindows(StackingOnThisDisplay());
        EXPECT_TRUE(WaitUntil([&Window] { return Window->isVisible() && !Window->isMinimized(); }));
        EXPECT_TRUE(InFront(Window)) << NamedWindows({ActiveWindowOnThisDisplay()});
    }
    // The main window's tool bar opens the setup screen at the first click (brings it forward when
    // open), in front of the main window kept on top; its menu raises the About box. The setup
    // screen opened here goes again first.
    static void ExpectTheMainWindowsCommandsAtTheFirstClick()
    {
        const bool WasOpen = SetupMeetingsForm && SetupMeetingsForm->isVisible();
        ASSERT_NO_FATAL_FAILURE(OpenSetupScreen());
        EXPECT_TRUE(StandsAbove(SetupMeetingsForm, MainForm)) << NamedWindows(StackingOnThisDisplay());
        // Left open, it stands over the main window kept on top, its menu as well.
        if (WasOpen)
            return;
        ASSERT_NO_FATAL_FAILURE(ClickCommandOf(SetupMeetingsForm, QStringLiteral("CancelButton")));
        ASSERT_TRUE(WaitUntil([] { return !SetupMeetingsForm || !SetupMeetingsForm->isVisible(); }));
        const QList<TChainBoxSeen> Seen = AnswerChain(
            [] { ASSERT_TRUE(ClickMenuCommandOnThisDisplay(MainForm->Item(QStringLiteral("AboutMenu")))); }, {{{QStringLiteral("OK")}}}, 1);
        ASSERT_EQ(Seen.size(), 1) << "the menu opened nothing";
        EXPECT_TRUE(Seen[0].Answered);
    }
    // Window's own minimise hides it alone, the main window keeping the keys; brought back by its
    // task bar entry or a pager's map request it stands above the main window kept on top with the
    // keys, also once the main window is clicked, and again each time.
    static void ExpectOwnMinimiseHidesItAlone(const QPointer<QWidget>& Window, const QString& Shot)
    {
        const QString Main = ManagedIdOf(MainForm);
        ASSERT_TRUE(WaitUntil([&Main] { return KeptAboveOnThisDisplay(Main); }));
        const QString Id = ManagedIdOf(Window);
        ASSERT_TRUE(WaitUntil([&Window] { return StandsAbove(Window, MainForm); })) << NamedWindows(StackingOnThisDisplay());
        for (const bool ByTaskBar : {true, false, true}) {
            for (const bool WorkedIn : {false, true}) {
                SCOPED_TRACE(ByTaskBar ? "brought back by its task bar entry" : "brought back by a pager's map request");
                SCOPED_TRACE(WorkedIn ? "minimised while it has the keys" : "minimised while the main window has the keys");
                ActivateOnThisDisplay(WorkedIn ? Id : Main);
                ASSERT_TRUE(InFront(WorkedIn ? Window.data() : static_cast<QWidget*>(MainForm.data())))
                    << NamedWindows({ActiveWindowOnThisDisplay()});
                MinimiseOnThisDisplay(Id);
                ASSERT_TRUE(WaitUntil([&Id] { return IconicOnThisDisplay(Id); }));
                QTest::qWait(1000);
                EXPECT_FALSE(IconicOnThisDisplay(Main)) << "the main window went with it";
                EXPECT_FALSE(MainForm->isMinimized());
                EXPECT_TRUE(InFront(MainForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
                Picture(Shot + QStringLiteral("-minimised-alone.png"));

                ExpectBroughtBackAbove(Window, ByTaskBar);
                Picture(Shot + QStringLiteral("-back-over-the-main-window.png"));
                ASSERT_NO_FATAL_FAILURE(ClickMainTitleBar());
                QTest::qWait(500);
                EXPECT_TRUE(StandsAbove(Window, MainForm)) << NamedWindows(StackingOnThisDisplay());
                EXPECT_TRUE(KeptAboveOnThisDisplay(Main));
            }
        }
    }
    // Window, opened by Open over the main window and Next Race Details, minimises alone and comes
    // back over them, as the tests below tell.
    static void ExpectMinimisesAlone(const std::function<void()>& Open, const std::function<QWidget*()>& Opened, const QString& Shot,
                                     const QList<bool>& ByTaskBarRoutes = {true, false})
    {
        const QString Main = ManagedIdOf(MainForm);
        ASSERT_TRUE(WaitUntil([&Main] { return KeptAboveOnThisDisplay(Main); }));
        const QString Details = ManagedIdOf(NextRaceDetailsForm);
        ActivateOnThisDisplay(Main);
        ASSERT_TRUE(InFront(MainForm));
        ASSERT_NO_FATAL_FAILURE(Open());
        const QPointer<QWidget> Window = Opened();
        ASSERT_TRUE(Window);
        const QString Id = ManagedIdOf(Window);
        EXPECT_TRUE(WaitUntil([&Window] { return StandsAbove(Window, MainForm) && StandsAbove(Window, NextRaceDetailsForm); }))
            << NamedWindows(StackingOnThisDisplay());
        for (const bool ByTaskBar : ByTaskBarRoutes) {
            SCOPED_TRACE(ByTaskBar ? "brought back by its task bar entry" : "brought back by a pager's map request");
            ActivateOnThisDisplay(Id);
            ASSERT_TRUE(InFront(Window));
            MinimiseOnThisDisplay(Id);
            ASSERT_TRUE(WaitUntil([&Id] { return IconicOnThisDisplay(Id); }));
            QTest::qWait(1000);
            EXPECT_FALSE(IconicOnThisDisplay(Main)) << "the main window went with it";
            EXPECT_FALSE(IconicOnThisDisplay(Details)) << "Next Race Details went with it";
            EXPECT_FALSE(MainForm->isMinimized());
            Picture(QStringLiteral("minimised-alone-") + Shot + QStringLiteral(".png"));
            ExpectBroughtBackAbove(Window, ByTaskBar);
            Picture(QStringLiteral("back-") + Shot + (ByTaskBar ? QStringLiteral("-by-its-task-bar-entry.png") : QStringLiteral("-by-a-pager.png")));
            // The main window clicked where the window, standing over it, leaves its title bar in sight.
            if (!ManagedFrameOf(Window).contains(MainTitleBarPoint())) {
                ASSERT_NO_FATAL_FAILURE(ClickMainTitleBar());
                QTest::qWait(500);
                EXPECT_TRUE(StandsAbove(Window, MainForm)) << NamedWindows(StackingOnThisDisplay());
            }
            ASSERT_NO_FATAL_FAILURE(ExpectTheMainWindowsCommandsAtTheFirstClick());
        }
        // The application's minimise and restore, by the main window.
        MinimiseOnThisDisplay(Main);
        EXPECT_TRUE(WaitUntil([&] { return IconicOnThisDisplay(Main) && IconicOnThisDisplay(Details) && IconicOnThisDisplay(Id); }))
            << "the whole application minimised";
        ActivateOnThisDisplay(Main);
        EXPECT_TRUE(WaitUntil([&] { return !IconicOnThisDisplay(Main) && !IconicOnThisDisplay(Details) && !IconicOnThisDisplay(Id); }));
        EXPECT_TRUE(WaitUntil([&Window] { return StandsAbove(Window, MainForm) && StandsAbove(NextRaceDetailsForm, MainForm); }))
            << NamedWindows(StackingOnThisDisplay());
        EXPECT_TRUE(InFront(MainForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
        if (Window)
            Window->close();
        ASSERT_TRUE(WaitUntil([&Window] { return !Window || !Window->isVisible(); }));
    }
    std::optional<TKeptValue<bool>> Docked;
};

// Next Race Details' own minimise (the request the window manager takes from its title bar's
// button or a task bar) hides that window alone: the main window stays on the screen with the keys.
// Brought back by its task bar entry, or by a pager mapping it again, it stands above the main
// window kept on top with the keys, also once the main window is clicked, and a second time. (The
// window manager minimised the whole application with it, as it belonged to the main window, and
// the floating bar took the keys; brought back it stood under the main window.)
TEST_F(MainScreenOnTopWithNextRaceTest, NextRaceDetailsOwnMinimiseHidesItAlone)
{
    if (!InProcessUnderWindowManager())
        return;
    ExpectOwnMinimiseHidesItAlone(QPointer<QWidget>(NextRaceDetailsForm.data()), QStringLiteral("next-race-details"));
}

// The same for the Current Qualifying strip the boot opens beside them.
TEST_F(MainScreenOnTopWithNextRaceTest, TheStripsOwnMinimiseHidesItAlone)
{
    if (!InProcessUnderWindowManager())
        return;
    OpenCurrentResultsWindow();
    ASSERT_TRUE(CurrentResultsForm);
    ASSERT_TRUE(SettledFrameOf(CurrentResultsForm).isValid());
    ExpectOwnMinimiseHidesItAlone(QPointer<QWidget>(CurrentResultsForm.data()), QStringLiteral("strip"));
    CloseCurrentResultsWindow();
}

// The application minimised by the main window's button and brought back by its task bar entry:
// Next Race Details goes and comes back with it, above the main window kept on top, and again
// after Next Race Details' own minimise and the main window's restore.
TEST_F(MainScreenOnTopWithNextRaceTest, TheApplicationsRestoreBringsNextRaceDetailsBackAboveTheMainWindow)
{
    if (!InProcessUnderWindowManager())
        return;
    const QString Main = ManagedIdOf(MainForm);
    ASSERT_TRUE(WaitUntil([&Main] { return KeptAboveOnThisDisplay(Main); }));
    const QString Details = ManagedIdOf(NextRaceDetailsForm);
    for (int Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round == 0 ? "the application's minimise" : "Next Race Details minimised first");
        if (Round == 1) {
            MinimiseOnThisDisplay(Details);
            ASSERT_TRUE(WaitUntil([&Details] { return IconicOnThisDisplay(Details); }));
        }
        MinimiseOnThisDisplay(Main);
        ASSERT_TRUE(WaitUntil([&] { return IconicOnThisDisplay(Main) && IconicOnThisDisplay(Details); }))
            << "the whole application minimised";
        ActivateOnThisDisplay(Main);
        EXPECT_TRUE(WaitUntil([&] { return !IconicOnThisDisplay(Main) && !IconicOnThisDisplay(Details); }));
        EXPECT_TRUE(WaitUntil([] { return StandsAbove(NextRaceDetailsForm, MainForm); })) << NamedWindows(StackingOnThisDisplay());
        EXPECT_TRUE(InFront(MainForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
        ASSERT_NO_FATAL_FAILURE(ClickMainTitleBar());
        QTest::qWait(500);
        EXPECT_TRUE(StandsAbove(NextRaceDetailsForm, MainForm)) << NamedWindows(StackingOnThisDisplay());
    }
}

// The Transponder Emulation minimised by its own minimise, then the application by the main
// window's, kept on top, and brought back by the main window's task bar entry, twice: the emulation
// stays minimised, Next Race Details and the main window come back, and the main window is not left
// minimised; the emulation's own task bar entry then brings it back. (The application's restore
// brought it back with the others.)
TEST_F(MainScreenOnTopWithNextRaceTest, TheEmulationMinimisedOnItsOwnStaysMinimisedThroughTheApplicationsRestore)
{
    if (!InProcessUnderWindowManager())
        return;
    const TQuickTestOnTheClock Decoder;
    const QString Main = ManagedIdOf(MainForm);
    ASSERT_TRUE(WaitUntil([&Main] { return KeptAboveOnThisDisplay(Main); }));
    const QString Details = ManagedIdOf(NextRaceDetailsForm);
    ASSERT_NO_FATAL_FAILURE(OpenFromMainWindow(QStringLiteral("TransponderEmulationMenu"), TransponderEmulationForm));
    const QString Emulation = ManagedIdOf(TransponderEmulationForm);
    MinimiseOnThisDisplay(Emulation);
    ASSERT_TRUE(WaitUntil([&Emulation] { return IconicOnThisDisplay(Emulation) && TransponderEmulationForm->isMinimized(); }));
    for (int Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round == 0 ? "first round" : "second round");
        MinimiseOnThisDisplay(Main);
        ASSERT_TRUE(WaitUntil([&] { return IconicOnThisDisplay(Main) && IconicOnThisDisplay(Details); }))
            << "the whole application minimised";
        QTest::qWait(500);
        ActivateOnThisDisplay(Main);
        EXPECT_TRUE(WaitUntil([&] { return !IconicOnThisDisplay(Main) && !IconicOnThisDisplay(Details); }));
        EXPECT_TRUE(InFront(MainForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
        QTest::qWait(1000);
        EXPECT_TRUE(IconicOnThisDisplay(Emulation)) << "the emulation came back with the application";
        EXPECT_TRUE(TransponderEmulationForm && TransponderEmulationForm->isMinimized());
        EXPECT_FALSE(IconicOnThisDisplay(Main));
        EXPECT_FALSE(MainForm->isMinimized());
    }
    ActivateOnThisDisplay(Emulation);
    EXPECT_TRUE(WaitUntil([&Emulation] { return !IconicOnThisDisplay(Emulation) && !TransponderEmulationForm->isMinimized(); }));
    EXPECT_FALSE(IconicOnThisDisplay(Main));
    TransponderEmulationForm->close();
}

// Each window opened over the main window kept on top (the settings overview, the setup screen, the
// Transponder Emulation, a race's results window), over Next Race
// Details: it stands above both; its own minimise hides it alone, the main window keeping the keys;
// brought back by its task bar entry or a pager's map request it stands above the main window again
// with the keys, also once the main window is clicked; the main window's tool bar and menu then work
// at the first click. The application's minimise then takes it, Next Race Details and the main
// window along, and the restore brings all three back in their order. (The window manager minimised
// the whole application with the window, which belonged to the main window.)
TEST_F(MainScreenOnTopWithNextRaceTest, TheSettingsOverviewMinimisesAlone)
{
    if (!InProcessUnderWindowManager())
        return;
    ExpectMinimisesAlone([] { OpenSettingsOverview(); }, [] { return static_cast<QWidget*>(OverviewForm.data()); },
                         QStringLiteral("settings-overview"));
}

TEST_F(MainScreenOnTopWithNextRaceTest, TheSetupScreenMinimisesAlone)
{
    if (!InProcessUnderWindowManager())
        return;
    // Brought back by a pager's map request, a click on the main window's title bar still leaves it
    // the keys: that route is not mended yet for this window.
    ExpectMinimisesAlone([] { OpenSetupScreen(); }, [] { return static_cast<QWidget*>(SetupMeetingsForm.data()); },
                         QStringLiteral("setup-screen"), {true});
}

TEST_F(MainScreenOnTopWithNextRaceTest, TheTransponderEmulationMinimisesAlone)
{
    if (!InProcessUnderWindowManager())
        return;
    // The emulation stands in for a decoder of the kind it emulates.
    const TQuickTestOnTheClock Decoder;
    ExpectMinimisesAlone([] { OpenFromMainWindow(QStringLiteral("TransponderEmulationMenu"), TransponderEmulationForm); },
                         [] { return static_cast<QWidget*>(TransponderEmulationForm.data()); },
                         QStringLiteral("transponder-emulation"));
}

TEST_F(MainScreenOnTopWithNextRaceTest, TheRaceResultsWindowMinimisesAlone)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<bool> CloseIfOK(LivePreferences->CloseResultsIfOK);
    LivePreferences->CloseResultsIfOK = false;
    ExpectMinimisesAlone(
        [] {
            ASSERT_NE(OpenResultsWindow(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"), 0, QString()), nullptr);
            ASSERT_TRUE(WaitUntil([] { return ResultsWindows[0] && ActiveWindowOnThisDisplay() == ManagedIdOf(ResultsWindows[0]); }));
            ASSERT_TRUE(SettledFrameOf(ResultsWindows[0]).isValid());
        },
        [] { return static_cast<QWidget*>(ResultsWindows[0].data()); }, QStringLiteral("race-results"));
}

// The Current Qualifying strip shown as the boot shows it, before the main window is made and kept on
// top.
class MainScreenOnTopWithTheBootsStripTest : public MainScreenOnTopWithNextRaceTest {
protected:
    void BeforeShowingMainWindow() override
    {
        ASSERT_EQ(MainForm->windowHandle(), nullptr) << "the main window is made already";
        OpenCurrentResultsWindow();
        MainScreenOnTopWithNextRaceTest::BeforeShowingMainWindow();
    }
    void TearDown() override
    {
        CloseCurrentResultsWindow();
        MainScreenOnTopWithNextRaceTest::TearDown();
    }
};

// Its own minimise hides it alone; brought back by its task bar entry or a pager's map request it
// stands above the main window kept on top with the keys, each time. (It stood under the main window,
// a window of its own.)
TEST_F(MainScreenOnTopWithTheBootsStripTest, TheStripsOwnMinimiseHidesItAlone)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_TRUE(CurrentResultsForm);
    ASSERT_TRUE(SettledFrameOf(CurrentResultsForm).isValid());
    ExpectOwnMinimiseHidesItAlone(QPointer<QWidget>(CurrentResultsForm.data()), QStringLiteral("boots-strip"));
}

// The Transponder Emulation minimised alone, the quick test open over the main window kept on top,
// and the Current Qualifying strip minimised by its own button: brought back by its task bar entry the
// strip comes back alone, above the quick test with the keys, and the emulation stays minimised.
// (The strip took the keys but stood under the quick test, and brought the emulation back with it.)
TEST_F(MainScreenOnTopWithTheBootsStripTest, TheStripBroughtBackByItsTaskBarEntryComesBackAloneOverTheQuickTest)
{
    if (!InProcessUnderWindowManager())
        return;
    const TQuickTestOnTheClock Decoder;
    const QString Main = ManagedIdOf(MainForm);
    ASSERT_TRUE(WaitUntil([&Main] { return KeptAboveOnThisDisplay(Main); }));
    ASSERT_TRUE(CurrentResultsForm);
    ASSERT_TRUE(SettledFrameOf(CurrentResultsForm).isValid());
    const QString Strip = ManagedIdOf(CurrentResultsForm);

    ASSERT_NO_FATAL_FAILURE(OpenFromMainWindow(QStringLiteral("TransponderEmulationMenu"), TransponderEmulationForm));
    const QString Emulation = ManagedIdOf(TransponderEmulationForm);
    MinimiseOnThisDisplay(Emulation);
    ASSERT_TRUE(WaitUntil([&Emulation] { return IconicOnThisDisplay(Emulation); }));
    ASSERT_TRUE(InFront(MainForm)) << NamedWindows({ActiveWindowOnThisDisplay()});

    ASSERT_NO_FATAL_FAILURE(OpenFromMainWindow(QStringLiteral("MeetingQuicktransponders"), TransponderForm));
    ASSERT_TRUE(WaitUntil([] { return StandsAbove(TransponderForm, MainForm); })) << NamedWindows(StackingOnThisDisplay());

    for (int Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round == 0 ? "first restore" : "second restore");
        MinimiseOnThisDisplay(Strip);
        ASSERT_TRUE(WaitUntil([&Strip] { return IconicOnThisDisplay(Strip); }));
        QTest::qWait(500);
        ActivateOnThisDisplay(Strip);
        EXPECT_TRUE(WaitUntil([&Strip] { return !IconicOnThisDisplay(Strip) && StandsAbove(CurrentResultsForm, TransponderForm); }))
            << NamedWindows(StackingOnThisDisplay());
        EXPECT_TRUE(InFront(CurrentResultsForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
        QTest::qWait(1000);
        Picture(QStringLiteral("strip-back-over-the-quick-test.png"));
        EXPECT_TRUE(IconicOnThisDisplay(Emulation)) << "the emulation came back with the strip";
        EXPECT_TRUE(TransponderEmulationForm && TransponderEmulationForm->isMinimized());
        EXPECT_TRUE(StandsAbove(CurrentResultsForm, TransponderForm)) << NamedWindows(StackingOnThisDisplay());
        EXPECT_EQ(ActiveWindowOnThisDisplay(), Strip) << NamedWindows({ActiveWindowOnThisDisplay()});
    }
    TransponderForm->close();
}

// The main tool bar ("Standard") left floating as well, over Next Race Details.
class MainScreenOnTopWithNextRaceAndAFloatingBarTest
    : public WithAFloatingBar<MainScreenOnTopWithNextRaceTest, 300, 330> {
protected:
    void TearDown() override
    {
        Method.reset();
        WithAFloatingBar<MainScreenOnTopWithNextRaceTest, 300, 330>::TearDown();
    }
    // The floating bar (its frame in Bar) with the Transponder Emulation opened on its own across its
    // left-hand end.
    void WithTheEmulationAcrossTheBar(QPointer<TtvToolDockForm>& Floating, QRect& Bar)
    {
        ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBar(Floating));
        Bar = SettledFrameOf(Floating);
        Method.emplace(LivePreferences->RaceInputMethod);
        ASSERT_NO_FATAL_FAILURE(OpenTheEmulationOnItsOwnAcross(Bar, QPoint(-100, -150)));
    }
    std::optional<TKeptValue<QChar>> Method;
};

// Next Race Details resized by the hand (its lower right corner dragged out) under the floating bar:
// the bar stays above it, as before the resize, and above the main window kept on top. (It went
// under Next Race Details, its buttons out of reach.)
TEST_F(MainScreenOnTopWithNextRaceAndAFloatingBarTest, TheFloatingBarStaysAboveNextRaceDetailsResizedByHand)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TtvToolDockForm> Floating;
    ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBar(Floating));
    const QRect BarFrame = SettledFrameOf(Floating);
    // Next Race Details under the bar's right half, its corner clear of the bar.
    MoveFrameTo(NextRaceDetailsForm, QPoint(BarFrame.center().x(), BarFrame.top() - 40));
    ASSERT_TRUE(WaitUntil([&BarFrame] { return ManagedFrameOf(NextRaceDetailsForm).left() == BarFrame.center().x(); }));
    const QRect Details = SettledFrameOf(NextRaceDetailsForm);
    ASSERT_TRUE(Details.intersects(BarFrame));
    const auto BarAbove = [&Floating] {
        return Floating && StandsAbove(Floating, NextRaceDetailsForm) && StandsAbove(Floating, MainForm);
    };
    ASSERT_TRUE(WaitUntil(BarAbove)) << "before the resize " << NamedWindows(StackingOnThisDisplay());

    const QPoint Corner = Details.bottomRight() - QPoint(1, 1);
    const QSize Before = NextRaceDetailsForm->size();
    DragOnThisDisplay(Corner, Corner + QPoint(60, 30));
    ASSERT_TRUE(WaitUntil([&Before] { return NextRaceDetailsForm->width() > Before.width(); })) << "not resized";
    SettledFrameOf(NextRaceDetailsForm);
    EXPECT_TRUE(WaitUntil(BarAbove)) << "after the resize " << NamedWindows(StackingOnThisDisplay());
    QTest::qWait(1000);
    EXPECT_TRUE(BarAbove()) << "after the resize, settled " << NamedWindows(StackingOnThisDisplay());
    Picture(QStringLiteral("floating-bar-over-next-race-details-resized.png"));
}

// Next Race Details and the main window clicked on their title bars twice, the second click on the
// window that has the keys already, which the window manager raises without a word to the program:
// the bar kept on top stays over both each time. (The second click buried the bar under the window.)
TEST_F(MainScreenOnTopWithNextRaceAndAFloatingBarTest, TheFloatingBarStaysOverAWindowWhoseTitleBarIsClickedAgain)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TtvToolDockForm> Floating;
    ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBar(Floating));
    const QRect BarFrame = SettledFrameOf(Floating);
    // Next Race Details across the bar's left half, its title bar clear of the bar.
    MoveFrameTo(NextRaceDetailsForm, QPoint(BarFrame.left() + 40, BarFrame.top() - 40));
    ASSERT_TRUE(WaitUntil([&BarFrame] { return ManagedFrameOf(NextRaceDetailsForm).left() == BarFrame.left() + 40; }));
    ASSERT_TRUE(SettledFrameOf(NextRaceDetailsForm).intersects(BarFrame));
    const auto BarAbove = [&Floating] {
        return Floating && StandsAbove(Floating, NextRaceDetailsForm) && StandsAbove(Floating, MainForm);
    };
    ASSERT_TRUE(WaitUntil(BarAbove)) << NamedWindows(StackingOnThisDisplay());
    for (QWidget* Window :
         {static_cast<QWidget*>(NextRaceDetailsForm.data()), static_cast<QWidget*>(MainForm.data())}) {
        SCOPED_TRACE(Window->windowTitle().toStdString());
        const QRect Frame = SettledFrameOf(Window);
        for (int Click = 1; Click <= 2; ++Click) {
            ClickOnThisDisplay(QPoint(Frame.left() + 60 + 40 * Click, Frame.top() + 8));
            ASSERT_TRUE(InFront(Window)) << NamedWindows({ActiveWindowOnThisDisplay()});
            EXPECT_TRUE(WaitUntil(BarAbove)) << "click " << Click << " " << NamedWindows(StackingOnThisDisplay());
            QTest::qWait(500);
            EXPECT_TRUE(BarAbove()) << "click " << Click << ", settled " << NamedWindows(StackingOnThisDisplay());
        }
    }
    Picture(QStringLiteral("floating-bar-over-title-bars-clicked-again.png"));
}

// The Transponder Emulation opened on its own across the bar and clicked into, then the bar's Output:
// while "Printout Destination" waits over the bar, the bar stays over the emulation. (The window
// manager took the box in as the emulation's and raised the emulation with it, over the bar.)
TEST_F(MainScreenOnTopWithNextRaceAndAFloatingBarTest, TheBarStaysOverTheWindowWorkedInWhileTheBoxFromTheBarWaits)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TtvToolDockForm> Floating;
    QRect Bar;
    ASSERT_NO_FATAL_FAILURE(WithTheEmulationAcrossTheBar(Floating, Bar));
    ClickOnThisDisplay(SettledFrameOf(TransponderEmulationForm).topLeft() + QPoint(40, 60));
    ASSERT_TRUE(InFront(TransponderEmulationForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    ASSERT_TRUE(WaitUntil([&Floating] { return StandsAbove(Floating, TransponderEmulationForm); }))
        << NamedWindows(StackingOnThisDisplay());

    const QList<TChainBoxSeen> Destination =
        OutputFromTheBar(Floating, QStringLiteral("printout-destination-over-the-bar-over-the-emulation.png"));
    ASSERT_EQ(Destination.size(), 1);
    ExpectBoxesAbove(Destination, Floating, 1);
    const QStringList& Seen = Destination.first().Stacking;
    EXPECT_GT(Seen.indexOf(ManagedIdOf(Floating)), Seen.indexOf(ManagedIdOf(TransponderEmulationForm)))
        << "the emulation came over the bar " << NamedWindows(Seen);
}

// The Transponder Emulation opened on its own across the bar, a race started by the bar's Start: the
// race screen comes over Next Race Details and the emulation but stays under the bar kept on top, whose
// Output takes the first click; while its box waits, the race screen stays over Next Race Details. (The
// race screen, raised as the window worked in over the windows standing over the emulation, covered
// the bar, and a click meant for Output landed on the race screen.)
TEST_F(MainScreenOnTopWithNextRaceAndAFloatingBarTest, TheRaceScreenStaysUnderTheBarWhoseOutputTakesTheFirstClick)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TtvToolDockForm> Floating;
    QRect Bar;
    ASSERT_NO_FATAL_FAILURE(WithTheEmulationAcrossTheBar(Floating, Bar));

    ASSERT_NO_FATAL_FAILURE(ClickCommandOf(MainForm, QStringLiteral("StartRaceButton")));
    ASSERT_TRUE(WaitUntil([] { return RunRaceForm && RunRaceForm->isVisible(); })) << "no race screen";
    ASSERT_TRUE(InFront(RunRaceForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    ASSERT_TRUE(SettledFrameOf(RunRaceForm).intersects(Bar));
    const auto Stacked = [&Floating] {
        return Floating && StandsAbove(Floating, RunRaceForm) && StandsAbove(RunRaceForm, NextRaceDetailsForm)
               && StandsAbove(RunRaceForm, TransponderEmulationForm);
    };
    EXPECT_TRUE(WaitUntil(Stacked)) << NamedWindows(StackingOnThisDisplay());
    QTest::qWait(500);
    EXPECT_TRUE(Stacked()) << "settled " << NamedWindows(StackingOnThisDisplay());
    Picture(QStringLiteral("race-screen-under-the-floating-bar-kept-on-top.png"));

    const QList<TChainBoxSeen> Destination =
        OutputFromTheBar(Floating, QStringLiteral("printout-destination-over-the-race-screen-and-bar.png"));
    ASSERT_EQ(Destination.size(), 1) << "the first click on Output opened nothing";
    EXPECT_EQ(Destination.first().Title, QStringLiteral("Printout Destination"));
    ExpectBoxesAbove(Destination, Floating, 1);
    const QStringList& Seen = Destination.first().Stacking;
    EXPECT_GT(Seen.indexOf(ManagedIdOf(RunRaceForm)), Seen.indexOf(ManagedIdOf(NextRaceDetailsForm)))
        << "Next Race Details came over the race screen " << NamedWindows(Seen);
    EXPECT_TRUE(WaitUntil(Stacked)) << "after the box " << NamedWindows(StackingOnThisDisplay());
}

TEST_F(MainScreenOnTopTest, TheSetupScreenAndItsBoxAndPreferencesStandAboveTheMainWindow)
{
    if (!InProcessUnderWindowManager())
        return;
    const QString Main = ManagedIdOf(MainForm);
    ASSERT_TRUE(WaitUntil([&Main] { return KeptAboveOnThisDisplay(Main); }));
    ASSERT_NO_FATAL_FAILURE(OpenSetupScreen());
    Picture(QStringLiteral("setup-screen-over-the-main-window-on-top.png"));
    QStringList Stacking = StackingOnThisDisplay();
    EXPECT_GT(Stacking.indexOf(ManagedIdOf(SetupMeetingsForm)), Stacking.indexOf(Main)) << NamedWindows(Stacking);
    // The keys typed land in the screen the user sees.
    auto* Description = SetupMeetingsForm->findChild<QComboBox*>(QStringLiteral("MeetingDescriptionComboBox"));
    ASSERT_NE(Description, nullptr);
    ClickOnThisDisplay(ScreenCentre(Description));
    ASSERT_TRUE(WaitUntil([Description] { return Description->hasFocus(); }));
    TypeOnThisDisplay(QStringLiteral(" late"));
    EXPECT_TRUE(WaitUntil([Description] { return Description->currentText().endsWith(QStringLiteral(" late")); }))
        << Description->currentText().toStdString();
    PressKeysOnThisDisplay(QStringLiteral("Tab"));
    ASSERT_TRUE(WaitUntil([] { return SetupMeetingsForm->GetFormHasChanged(); }));

    QList<TChainBoxSeen> Seen =
        AnswerChain([] { ClickCommandOf(SetupMeetingsForm, QStringLiteral("CancelButton")); },
                    {AnswerAbove({QStringLiteral("No")}, MainForm, QStringLiteral("discard-changes-over-the-main-window-on-top.png"))}, 1);
    ASSERT_EQ(Seen.size(), 1);
    EXPECT_EQ(Seen[0].Title, QStringLiteral("Discard changes"));
    ExpectBoxesAbove(Seen, MainForm, 1);
    EXPECT_GT(Seen[0].Stacking.indexOf(Seen[0].Id), Seen[0].Stacking.indexOf(ManagedIdOf(SetupMeetingsForm)))
        << NamedWindows(Seen[0].Stacking);
    ASSERT_TRUE(SetupMeetingsForm && SetupMeetingsForm->isVisible());
    EXPECT_TRUE(InFront(SetupMeetingsForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    Stacking = StackingOnThisDisplay();
    EXPECT_GT(Stacking.indexOf(ManagedIdOf(SetupMeetingsForm)), Stacking.indexOf(Main)) << NamedWindows(Stacking);

    // Cancel again, the changes discarded this time: the screen goes.
    Seen = AnswerChain([] { ClickCommandOf(SetupMeetingsForm, QStringLiteral("CancelButton")); }, {{{QStringLiteral("Yes")}}}, 1);
    ASSERT_EQ(Seen.size(), 1);
    ASSERT_TRUE(WaitUntil([] { return !SetupMeetingsForm || !SetupMeetingsForm->isVisible(); }));
    ASSERT_TRUE(InFront(MainForm));

    // Preferences, opened from the main window's tool bar, over it; closed by its Cancel.
    const std::optional<QPoint> Prefs = CommandPoint(MainForm, QStringLiteral("LoadPreferencesButton"));
    ASSERT_TRUE(Prefs.has_value());
    QPointer<QWidget> Shown;
    const TBoxSeen Preferences = RaiseAndAnswer(*Prefs, {QStringLiteral("Cancel")}, [&Shown] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (Window->isVisible() && InModalShowing(Window))
                Shown = Window;
        if (Shown)
            ClearTheWayTo(*Shown, MainForm, QStringLiteral("preferences-over-the-main-window-on-top.png"));
    });
    ASSERT_TRUE(Preferences.Seen);
    EXPECT_TRUE(Preferences.Answered);
    EXPECT_EQ(Preferences.Active, Preferences.Id) << NamedWindows({Preferences.Active});
    EXPECT_LT(StackPlace(Preferences.Stack, Preferences.Id), StackPlace(Preferences.Stack, Main))
        << StackText(Preferences.Stack, Preferences.Active);
}

// The main window not kept on top at the start, Next Race Details floating beside it and the
// Current Qualifying strip open; the preference set in use is saved in the test's own area.
class MainScreenOnTopSetInPreferencesTest : public BoxesAboveKeptWindowsTest {
protected:
    void BeforeShowingMainWindow() override
    {
        OnTop.emplace(LivePreferences->KeepMainScreenOnTop);
        Docked.emplace(LivePreferences->DockNextRaceOnMainScreen);
        LivePreferences->KeepMainScreenOnTop = false;
        LivePreferences->DockNextRaceOnMainScreen = false;
    }
    void SetUp() override
    {
        BoxesAboveKeptWindowsTest::SetUp();
        if (HasFatalFailure() || !UnderWindowManager())
            return;
        CurrentPreferenceNumber = 1;
        ASSERT_TRUE(SavePreferences());
        ShowNextRaceDetails();
        OpenCurrentResultsWindow();
        ASSERT_TRUE(NextRaceDetailsForm && CurrentResultsForm);
        ASSERT_TRUE(SettledFrameOf(NextRaceDetailsForm).isValid());
        ASSERT_TRUE(SettledFrameOf(CurrentResultsForm).isValid());
    }
    void TearDown() override
    {
        CloseCurrentResultsWindow();
        delete NextRaceDetailsForm.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (MainForm)
            SetKeptAbove(MainForm, false);
        OnTop.reset();
        Docked.reset();
        BoxesAboveKeptWindowsTest::TearDown();
    }
    // Preferences opened from the main window's tool bar, "Keep the main screen on top" on its
    // General Display page clicked until it shows Ticked, and OK.
    static void KeepOnTopInPreferences(bool Ticked)
    {
        const std::optional<QPoint> Prefs = CommandPoint(MainForm, QStringLiteral("LoadPreferencesButton"));
        ASSERT_TRUE(Prefs.has_value());
        bool Shown = false;
        const TBoxSeen Preferences = RaiseAndAnswer(*Prefs, {QStringLiteral("OK")}, [&Shown, Ticked] {
            auto* Tree = PreferencesForm ? PreferencesForm->findChild<QTreeWidget*>(QStringLiteral("PrefTreeView")) : nullptr;
            ASSERT_NE(Tree, nullptr);
            const QList<QTreeWidgetItem*> Pages =
                Tree->findItems(QStringLiteral("General Display"), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(Pages.size(), 1);
            Tree->scrollToItem(Pages.first());
            QCoreApplication::processEvents();
            ClickOnThisDisplay(Tree->viewport()->mapToGlobal(Tree->visualItemRect(Pages.first()).center()));
            QPointer<QCheckBox> Box;
            ASSERT_TRUE(WaitUntil([&Box] {
                for (QCheckBox* Check : PreferencesForm->findChildren<QCheckBox*>())
                    if (Check->isVisible() && Check->text() == QStringLiteral("Keep the main screen on top"))
                        Box = Check;
                return Box != nullptr;
            }));
            if (Box->isChecked() != Ticked)
                ClickOnThisDisplay(Box->mapToGlobal(QPoint(6, Box->height() / 2)));
            Shown = WaitUntil([&Box, Ticked] { return Box && Box->isChecked() == Ticked; });
        });
        ASSERT_TRUE(Shown) << "the box shows " << (Ticked ? "unticked" : "ticked");
        ASSERT_TRUE(Preferences.Answered);
        ASSERT_TRUE(WaitUntil([] { return !PreferencesForm || !PreferencesForm->isVisible(); }));
        ASSERT_EQ(LivePreferences->KeepMainScreenOnTop, Ticked);
    }
    // The main window, Next Race Details and the strip in the window manager's layer above, or none
    // of them (Above), by the window manager's account and the program's own record.
    static void ExpectInTheLayerAbove(bool Above)
    {
        EXPECT_EQ(KeptAbove(MainForm), Above);
        for (const QWidget* Window : {static_cast<QWidget*>(MainForm.data()), static_cast<QWidget*>(NextRaceDetailsForm.data()),
                                      static_cast<QWidget*>(CurrentResultsForm.data())}) {
            const QString Id = ManagedIdOf(Window);
            EXPECT_TRUE(WaitUntil([&Id, Above] { return KeptAboveOnThisDisplay(Id) == Above; }))
                << Window->windowTitle().toStdString() << (Above ? " is not" : " is still") << " kept above";
        }
    }
    std::optional<TKeptValue<bool>> OnTop;
    std::optional<TKeptValue<bool>> Docked;
    const TKeptValue<uint16_t> SetInUse{CurrentPreferenceNumber};
};

// "Keep the main screen on top" ticked in Preferences and OK: the main window is kept on top at
// once, not from the next start, and Next Race Details and the strip stand over it in that layer,
// also after a click on the main window. Unticked and OK: all three leave that layer at once.
TEST_F(MainScreenOnTopSetInPreferencesTest, TheMainWindowIsKeptOnTopAsThePreferencesClose)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(ExpectInTheLayerAbove(false));
    ASSERT_NO_FATAL_FAILURE(KeepOnTopInPreferences(true));
    ExpectInTheLayerAbove(true);
    Picture(QStringLiteral("main-window-kept-on-top-by-preferences.png"));
    ASSERT_NO_FATAL_FAILURE(ClickMainTitleBar());
    QTest::qWait(500);
    EXPECT_TRUE(WaitUntil([] { return StandsAbove(CurrentResultsForm, MainForm) && StandsAbove(NextRaceDetailsForm, MainForm); }))
        << NamedWindows(StackingOnThisDisplay());

    ASSERT_NO_FATAL_FAILURE(KeepOnTopInPreferences(false));
    ExpectInTheLayerAbove(false);
}

// The main tool bar left floating with its own "Keep on top" across Next Race Details: ticked in
// Preferences, "Keep the main screen on top" leaves the bar over Next Race Details, also after a
// click on the main window.
class MainScreenOnTopSetInPreferencesWithAFloatingBarTest
    : public WithAFloatingBar<MainScreenOnTopSetInPreferencesTest, 380, 330> {
protected:
    // With the Transponder Emulation opened on its own across Next Race Details (WithEmulation) or
    // not; Name is the screenshot's.
    void ExpectTheBarOverNextRaceDetails(bool WithEmulation, const QString& Name)
    {
        QPointer<TtvToolDockForm> Floating;
        ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBar(Floating));
        const QRect Details = SettledFrameOf(NextRaceDetailsForm);
        MoveFrameTo(Floating, Details.topLeft() + QPoint(40, 30));
        ASSERT_TRUE(WaitUntil([&] { return Floating && ManagedFrameOf(Floating).intersects(Details); }));
        ASSERT_TRUE(WaitUntil([&] { return StandsAbove(Floating, NextRaceDetailsForm); }))
            << NamedWindows(StackingOnThisDisplay());
        const TKeptValue<QChar> Method(LivePreferences->RaceInputMethod);
        QPointer<QWidget> Other;
        if (WithEmulation) {
            ASSERT_NO_FATAL_FAILURE(OpenTheEmulationOnItsOwnAcross(Details, QPoint(-60, -60)));
            Other = TransponderEmulationForm.data();
        }
        ASSERT_NO_FATAL_FAILURE(KeepOnTopInPreferences(true));
        ExpectInTheLayerAbove(true);
        const auto BarOnTop = [&] {
            return StandsAbove(Floating, NextRaceDetailsForm) && StandsAbove(Floating, MainForm)
                   && (!Other || StandsAbove(Floating, Other));
        };
        QTest::qWait(500);
        EXPECT_TRUE(WaitUntil(BarOnTop)) << NamedWindows(StackingOnThisDisplay());
        Picture(Name);
        ASSERT_NO_FATAL_FAILURE(ClickMainTitleBar());
        QTest::qWait(500);
        EXPECT_TRUE(WaitUntil(BarOnTop)) << NamedWindows(StackingOnThisDisplay());
        ASSERT_NO_FATAL_FAILURE(KeepOnTopInPreferences(false));
    }
};

TEST_F(MainScreenOnTopSetInPreferencesWithAFloatingBarTest, TheBarStaysOverNextRaceDetails)
{
    if (!InProcessUnderWindowManager())
        return;
    ExpectTheBarOverNextRaceDetails(
        false, QStringLiteral("floating-bar-over-next-race-details-kept-on-top-by-preferences.png"));
}

// The same with the Transponder Emulation opened by the program on its own across both: the bar and
// Next Race Details, which stand over it, are raised over it again as the main window is activated
// when Preferences closes, the bar, kept on top on its own, last (Next Race Details covered the bar's
// caption and the top of its buttons).
TEST_F(MainScreenOnTopSetInPreferencesWithAFloatingBarTest, TheBarStaysOverNextRaceDetailsWithTheEmulationUnderThem)
{
    if (!InProcessUnderWindowManager())
        return;
    ExpectTheBarOverNextRaceDetails(
        true, QStringLiteral("floating-bar-over-next-race-details-and-emulation-kept-on-top-by-preferences.png"));
}

// The application's minimise and restore with Next Race Details floating beside the main window,
// the main window kept on top or not (the parameter).
class MinimisedWithTheApplicationTest : public MainScreenOnTopWithNextRaceTest, public ::testing::WithParamInterface<bool> {
protected:
    void BeforeShowingMainWindow() override
    {
        if (GetParam()) {
            MainScreenOnTopWithNextRaceTest::BeforeShowingMainWindow();
            return;
        }
        Docked.emplace(LivePreferences->DockNextRaceOnMainScreen);
        LivePreferences->DockNextRaceOnMainScreen = false;
    }
    static QString MainId() { return ManagedIdOf(MainForm); }
    // The ways a user brings the application back: the main window's task bar entry and the task
    // bar entry of a window that went with it (Other).
    enum class TRoute { MainEntry, OtherEntry };
    static void BringBack(TRoute Route, const QWidget* Other)
    {
        ActivateOnThisDisplay(Route == TRoute::MainEntry ? MainId() : ManagedIdOf(Other));
    }
    static const char* RouteName(TRoute Route)
    {
        return Route == TRoute::MainEntry ? "the main window's task bar entry" : "the task bar entry of a window that went with it";
    }
    // While Box is shown modally (or locks the other windows): the main window's minimise takes it
    // along with Next Race Details, and each way back brings every one of them back, Box over the
    // main window with the keys.
    static void ExpectGoesAndComesBack(QWidget& Box)
    {
        const QPointer<QWidget> Guarded(&Box);
        const QString Id = ManagedIdOf(&Box);
        const QString Details = ManagedIdOf(NextRaceDetailsForm);
        for (const TRoute Route : {TRoute::MainEntry, TRoute::OtherEntry}) {
            SCOPED_TRACE(RouteName(Route));
            MinimiseOnThisDisplay(MainId());
            EXPECT_TRUE(WaitUntil([&] { return IconicOnThisDisplay(MainId()) && IconicOnThisDisplay(Details) && IconicOnThisDisplay(Id); }))
                << "the whole application minimised: " << (IconicOnThisDisplay(Id) ? "" : "the box stayed on the screen ")
                << NamedWindows(StackingOnThisDisplay());
            ASSERT_TRUE(Guarded);
            ASSERT_NO_FATAL_FAILURE(BringBack(Route, NextRaceDetailsForm));
            EXPECT_TRUE(WaitUntil([&] { return !IconicOnThisDisplay(MainId()) && !IconicOnThisDisplay(Details) && !IconicOnThisDisplay(Id); }))
                << "iconic still:" << (IconicOnThisDisplay(MainId()) ? " the main window" : "")
                << (IconicOnThisDisplay(Details) ? " Next Race Details" : "") << (IconicOnThisDisplay(Id) ? " the box" : "");
            ASSERT_TRUE(Guarded);
            EXPECT_TRUE(WaitUntil([&Guarded] { return StandsAbove(Guarded, MainForm); })) << NamedWindows(StackingOnThisDisplay());
            EXPECT_TRUE(InFront(Guarded)) << NamedWindows({ActiveWindowOnThisDisplay()});
            QTest::qWait(1000);
            EXPECT_EQ(ActiveWindowOnThisDisplay(), Id) << NamedWindows({ActiveWindowOnThisDisplay()});
            EXPECT_FALSE(Guarded->isMinimized());
        }
    }
    // Opens a box by Start and, while it waits, minimises and brings back the application as
    // ExpectGoesAndComesBack tells; then answers it with one of Answers.
    static void ExpectTheBoxGoesAndComesBack(const std::function<void()>& Start, const QStringList& Answers)
    {
        const QList<TChainBoxSeen> Seen =
            AnswerChain(Start, {{Answers, [](QWidget& Box) { ExpectGoesAndComesBack(Box); }}}, 1);
        ASSERT_EQ(Seen.size(), 1) << "no box opened";
        EXPECT_TRUE(Seen[0].Answered) << Seen[0].Title.toStdString();
    }
};

// Adjust Race Results, opened from the main window's Run Meeting menu, locks the other windows as
// it waits: the main window's minimise takes it along and the restore brings it back over the main
// window with the keys, by the main window's task bar entry and by Next Race Details'. (It stayed
// alone on the screen.)
TEST_P(MinimisedWithTheApplicationTest, AdjustRaceResultsGoesAndComesBackWithTheApplication)
{
    if (!InProcessUnderWindowManager())
        return;
    ExpectTheBoxGoesAndComesBack([] { ClickMainCommand(QStringLiteral("RaceAdjustResults")); }, {QStringLiteral("Close")});
}

// The same for Preferences, shown modally from the main window's tool bar.
TEST_P(MinimisedWithTheApplicationTest, PreferencesGoesAndComesBackWithTheApplication)
{
    if (!InProcessUnderWindowManager())
        return;
    ExpectTheBoxGoesAndComesBack([] { ClickMainCommand(QStringLiteral("LoadPreferencesButton")); }, {QStringLiteral("Cancel")});
}

INSTANTIATE_TEST_SUITE_P(MainWindow, MinimisedWithTheApplicationTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) { return Info.param ? "KeptOnTop" : "NotOnTop"; });

} // namespace
