/*
 * Builds the program's main window in code and connects its menus, tool buttons, links and status
 * bar to commands that live in other units. Actions are entered in one table under their names,
 * and later steps find them there, so the menus and the button pool have to exist before they are
 * wired, shown, hidden or renamed. Other units reach the window through routines registered in the
 * constructor, through the MainScreenView interface and through posted messages. A one-second
 * timer drives the countdown, calls and meeting figures; the message sent when the results close
 * moves the meeting on to its next race. The program-wide preferences and race tables are the
 * shared state behind nearly everything shown.
 */
#include "shell/MainForm.h"
#include "kit/tvColours.h"
#include "kit/tvControlBar.h"
#include "kit/tvNamedControls.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvToolBar.h"
#include "shell/ToolBarConfig.h"
#include "shell/TrayMenu.h"
#include "kit/tvLinkLabel.h"
#include "shell/NextRaceDetailsForm.h"
#include "shell/ApplicationHook.h"
#include "shell/MainMenuCommands.h"
#include "shell/SplashForm.h"
#include "shell/WindowStyles.h"
#include "shell/OldReleaseCopy.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvWindowUtilities.h"
#include "model/Validations.h"

#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/TransponderEmulation.h"
#include "decoder/TransponderTest.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvElidedLabel.h"
#include "kit/tvClock.h"
#include "kit/tvCommon.h"
#include "kit/tvExecuteFile.h"
#include "kit/tvLabel.h"
#include "kit/tvLog.h"
#include "kit/tvSplitter.h"
#include "kit/tvMessageTable.h"
#include "kit/tvSpeech.h"
#include "kit/tvStatusBar.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTranslation.h"
#include "kit/tvDateTime.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/PreferenceSets.h"
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "output/EmailStatus.h"
#include "output/PrintTest.h"
#include "platform/Printers.h"
#include "platform/WindowMessages.h"
#include "preferences/PreferenceSetCommands.h"
#include "preferences/PageExporting.h"
#include "preferences/PreferencesWindow.h"
#include "progression/Marshals.h"
#include "records/DriverPointScoresForm.h"
#include "records/TrackRecordsForm.h"
#include "progression/ClassGroups.h"
#include "progression/CommandGuard.h"
#include "progression/DriverNames.h"
#include "progression/GridMethods.h"
#include "progression/MeetingProgress.h"
#include "printouts/AfterRaceTasks.h"
#include "progression/NextRaceGrid.h"
#include "progression/PreRaceChecks.h"
#include "progression/ReminderMessages.h"
#include "progression/SetupWindows.h"
#include "printouts/UserDefinedReportsForm.h"
#include "printouts/WhatPrintResultsForm.h"
#include "race/CloseRace.h"
#include "race/Countdown.h"
#include "race/CurrentStandings.h"
#include "race/FinishRules.h"
#include "race/LiveOutputs.h"
#include "race/MasterSlave.h"
#include "race/MeetingEstimate.h"
#include "race/RaceStart.h"
#include "race/RideScoreboard.h"
#include "race/RunRaceForm.h"
#include "progression/RequestData.h"
#include "progression/RoundCancel.h"
#include "progression/WebFolderCommands.h"
#include "results/ResultsWindowOpener.h"
#include "resultswindow/ResultsWindowForm.h"
#include "results/FrequencyClash.h"
#include "setup/FrequencyListForm.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/MeetingsScreen.h"
#include "setup/RunningOrder.h"
#include "setup/TestMeeting.h"
#include "shell/BootProcess.h"
#include "printouts/WebFiles.h"
#include "shell/EndOfMeeting.h"
#include "shell/LogFileTools.h"
#include "shell/SendLogFilesForm.h"
#include "shell/SettingsOverview.h"
#include "setup/AllDriverDataForm.h"
#include "shell/ToolsMenuCommands.h"
#include "setup/MeetingSetupServices.h"
#include "shell/DeveloperMode.h"
#include "decoder/TransponderEmulationForm.h"
#include "decoder/TransponderRawDataForm.h"
#include "decoder/TransponderMatching.h"
#include "kit/tvTranslationEditor.h"
#include "model/BackupDataArea.h"
#include "output/EntriesList.h"
#include "output/SchedulePrint.h"
#include "output/SummaryPrint.h"
#include "output/RecordListings.h"
#include "printouts/CombinedResultsPrint.h"
#include "printouts/GridPrint.h"
#include "printouts/QualifyingListsPrint.h"
#include "output/MembershipReceipts.h"
#include "output/SignInSheets.h"
#include "output/OutputDestination.h"
#include "output/WebUpload.h"
#include "shell/OutputButtonPicture.h"
#include "progression/LapTimesAndCalls.h"
#include "results/MeetingSummary.h"
#include "setup/ScreenWords.h"
#include "setup/TreasurerReport.h"
#include "shell/UpdateCheck.h"
#include "model/InstallationFolders.h"
#include "shell/InstallationSettings.h"
#include "shell/QuitProg.h"
#include "model/ShellServices.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

// A guarded pointer: it turns null by itself when the window is destroyed, which PlaceMainWindow
// tests before it uses it.
QPointer<TMainForm> MainForm;

namespace {
constexpr int ClockInterval = 1000;
constexpr int StatusVisibleItems = 20;
constexpr int GridRowHeight = 18;
constexpr int HeartbeatLength = 6;
// These three count clock ticks, about one a second. The counter goes back to 0 when it reaches
// 300, and 0 divides by 60, so the tick that writes the time record also refreshes the meeting
// figures.
constexpr int MemoryEveryTicks = 5;
constexpr int MeetingInfoEveryTicks = 60;
constexpr int TimeStampEveryTicks = 300;
constexpr int MainSecondsPerDay = 86400;
// The heartbeat the race monitor gets between races.
constexpr int IdleLapsToGo = 9999;
// 3599 seconds in milliseconds, one second short of an hour.
constexpr int IdleRaceTimeMs = 3599000;
// "Race meeting concluded".
constexpr uint16_t MeetingConcludedMessage = 4;
// The version in which the log-message items, the phone item and the social-media link are hidden.
const QString HiddenItemsVersion = QStringLiteral("2018.2");
const QString& TickLog = ClockTickLogName;
// The grid button's caption once a race's grid is shown: then it calls the grid.
const QString MainCallGridsCaption = QStringLiteral("Call Grids");
const QString ResultsClosedLog = QStringLiteral("OnDisplayRaceResultsClosedMessage");
const QString MeetingFinishCaption = QStringLiteral("Meeting Finish");

const QString MeetingPanelHint = QStringLiteral(
    "{rOverall information about the race meeting}r: displayed here are the time the next race is due to start (if "
    "the countdown timer is active), the number of races completed, if a schedule is in use whether the meeting is "
    "ahead or behind, the elapsed time for the meeting, and an estimate of the finishing time.");


// Runs a command when a plain label is clicked with the left button.
class TClickFilter : public QObject {
public:
    // The filter is a child of the label it watches, so it is deleted along with it; nobody else
    // keeps a pointer to it.
    TClickFilter(QWidget* Target, std::function<void()> Command) : QObject(Target), FCommand(std::move(Command))
    {
        Target->installEventFilter(this);
        Target->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The command runs on the release of the left button, and that event goes no further. All
        // other events pass to the base class, so the label still paints and shows its tip as
        // usual.
        if (Event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
            FCommand();
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FCommand;
};

void OnClick(QWidget* Target, std::function<void()> Command) { new TClickFilter(Target, std::move(Command)); }

QLabel* MainMakeLabel(const QString& Name, const QString& Caption, QWidget* Parent)
{
    auto* Label = NewPlainLabel(Caption, Parent);
    Label->setObjectName(Name);
    return Label;
}

TtvStringGrid* MainMakeGrid(const QString& Name, int Cols, int Rows, int FixedRows, QWidget* Parent)
{
    // The rows get a fixed height here, so the grids of the lower panel line up with each other
    // whatever their contents are.
    TtvStringGrid* Grid = MakeNamedGrid(Name, Cols, Rows, FixedRows, Parent);
    Grid->SetDefaultRowHeight(GridRowHeight);
    return Grid;
}

// Seconds of the day of Time, as the meeting figures count them.
int32_t MainSecondsOfDay(const QTime& Time) { return Time.hour() * 3600 + Time.minute() * 60 + Time.second(); }

// The meeting's clock at Now: the seconds of the day, a day more once it runs past midnight.
int32_t MainMeetingSeconds(const QDateTime& Now)
{
    // Keeps time rising across midnight. For a meeting started at 20:00 (72000), half past
    // midnight (1800) counts as 88200, and the elapsed time comes out as 16200 seconds instead of
    // a negative figure. With no start noted the value is -1, no time of day is below it, and the
    // plain seconds come back.
    const int32_t Seconds = MainSecondsOfDay(Now.time());
    return Seconds < MeetingStartSeconds ? Seconds + MainSecondsPerDay : Seconds;
}

void EmptyGridRows(TtvStringGrid* Grid, int FirstRow)
{
    // Clears the text from FirstRow down and leaves the row count and the widths alone. The
    // callers use 0 for a grid without headings and 1 to spare the heading row.
    for (int Row = FirstRow; Row < Grid->RowCount(); ++Row)
        for (int Col = 0; Col < Grid->ColCount(); ++Col)
            Grid->SetCells(Col, Row, QString());
}

void WriteGridRows(TtvStringGrid* Grid, int FirstRow, const TGridRows& Rows)
{
    // Each row is written as far as its own list goes; cells beyond a short row keep what they
    // had. That is why the Show methods call EmptyGridRows first.
    for (int Row = 0; Row < Rows.size(); ++Row)
        for (int Col = 0; Col < Rows[Row].size(); ++Col)
            Grid->SetCells(Col, FirstRow + Row, Rows[Row][Col]);
}

void SetGridHeadings(TtvStringGrid* Grid, const TGridHeadings& Headings)
{
    // A row count of zero or less means that the grid keeps its present size. The size is set
    // before the headings are written, and these go in as a single row at row 0.
    if (Headings.RowCount > 0)
        Grid->SetRowCount(Headings.RowCount);
    WriteGridRows(Grid, 0, {Headings.Headings});
}

} // namespace

QString VersionLabelText(const QString& Version)
{
    // Splits at the last dot: "2018.2" gives "Version 2018 Release 2". Without a dot the whole
    // text is the release and the year stays empty, so "7" gives two blanks between the words. The
    // result is cut at 99 characters.
    const qsizetype Dot = Version.lastIndexOf(QLatin1Char('.'));
    const QString Year = Dot < 0 ? QString() : Version.left(Dot);
    const QString Release = Dot < 0 ? Version : Version.mid(Dot + 1);
    return (QStringLiteral("Version ") + Year + QStringLiteral(" Release ") + Release).left(99);
}

void PlaceMainWindow()
{
    if (!MainForm || FormPlaceSaved(MainForm->objectName()) || (FormsMaximised && !MainForm->IgnoreMax()))
        return;
    // QWidget::resize sets the inside of the window while move places its outer frame, so the
    // frame's left and top widths are taken off the position. With a frame of 8 and 31 pixels,
    // bounds starting at (8, 31) lead to a move to (0, 0). The window is left as it is when a
    // place was saved for it, or when windows open maximised and this one takes part.
    const QMargins Frame = WindowFrameOf(MainForm);
    const QSize Least = MainForm->minimumSize().expandedTo(MainForm->minimumSizeHint());
    const QRect Bounds = DefaultBoundsBeside(MainForm->size(), Least, Frame, CurrentScreenGeometry().WorkArea,
                                             CurrentResultsFrame());
    MainForm->resize(Bounds.size());
    MainForm->move(Bounds.topLeft() - QPoint(Frame.left(), Frame.top()));
}

// ---------------------------------------------------------------------------------------------
// The window

TMainForm::TMainForm(QWidget* Parent) : TtvFormScreen(Parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(MainFormCaption);
    resize(1150, 720);
    // The boot places the window (PlaceMainWindow) before it first shows; it is not centred
    // again at each showing.
    SetNoCentred(true);

    // The order of the Build and Connect calls matters. BuildToolBar looks up menu items by name
    // and puts its own menu under Tools, so the menus come first. The Connect methods attach
    // commands to links, buttons and labels of the panels and the status bar, so they follow all
    // of these.
    BuildMenus();
    BuildToolBar();

    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);
    Layout->setContentsMargins(4, 4, 4, 4);
    auto* TopPanel = new QFrame(Central);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setFrameShape(QFrame::StyledPanel);
    auto* TopLayout = new QHBoxLayout(TopPanel);
    auto* Title = MainMakeLabel(QStringLiteral("RCCarRacingLabel1"), QStringLiteral("R.C. Car Racing Software"), TopPanel);
    QFont TitleFont = Title->font();
    TitleFont.setPointSize(TitleFont.pointSize() + 8);
    TitleFont.setBold(true);
    Title->setFont(TitleFont);
    VersionLabel1 = MainMakeLabel(QStringLiteral("VersionLabel1"), QString(), TopPanel);
    VersionLabel2 = MainMakeLabel(QStringLiteral("VersionLabel2"), QString(), TopPanel);
    BetaFinalBuildLabel = MainMakeLabel(QStringLiteral("BetaFinalBuildLabel"), QString(), TopPanel);
    LeakDetectionModeLabel = MainMakeLabel(QStringLiteral("LeakDetectionModeLabel"), QStringLiteral("Leak Detection Mode"), TopPanel);
    LeakDetectionModeLabel->hide();
    FacebookLink = NewLinkLabel(QStringLiteral("FacebookLink"), QStringLiteral("Follow us"), TopPanel);
    auto* Versions = new QVBoxLayout;
    Versions->addWidget(VersionLabel2);
    Versions->addWidget(VersionLabel1);
    Versions->addWidget(BetaFinalBuildLabel);
    TopLayout->addWidget(Title);
    TopLayout->addWidget(LeakDetectionModeLabel);
    TopLayout->addStretch();
    TopLayout->addWidget(FacebookLink);
    TopLayout->addLayout(Versions);
    Layout->addWidget(TopPanel);

    AutoRestartWarningPanel = new QFrame(Central);
    AutoRestartWarningPanel->setObjectName(QStringLiteral("AutoRestartWarningPanel"));
    auto* RestartLayout = new QHBoxLayout(AutoRestartWarningPanel);
    RestartLayout->addWidget(new QLabel(QStringLiteral("Tarvex has auto restarted"), AutoRestartWarningPanel));
    auto* RestartClose = NewLinkLabel(QStringLiteral("AutoRestartWarningCloseLabel"), QStringLiteral("Close"), AutoRestartWarningPanel);
    // Closing hides the panel and no more; ShowAutoRestartWarning can bring it back.
    connect(RestartClose, &QLabel::linkActivated, AutoRestartWarningPanel, &QWidget::hide);
    RestartLayout->addWidget(RestartClose);
    RestartLayout->addStretch();
    AutoRestartWarningPanel->hide();
    Layout->addWidget(AutoRestartWarningPanel);
    // Floats over the window's centre rather than taking a place in its layout.
    MemoryWarningPanel = MainMakeLabel(QStringLiteral("MemoryWarningPanel"),
                                   QStringLiteral("Memory use is very high, it is strongly recommended that Tarvex is "
                                                  "restarted  as soon as possible."),
                                   this);
    MemoryWarningPanel->setStyleSheet(
        ColourStyleSheet(ProgramColour::AlertText, ProgramColour::GapLevel)
        + QStringLiteral(" font-weight: bold; border: 2px solid %1; padding: 12px;").arg(ProgramColour::AlertText.name()));
    MemoryWarningPanel->setWordWrap(true);
    MemoryWarningPanel->setAlignment(Qt::AlignCenter);
    MemoryWarningPanel->setFixedWidth(420);
    MemoryWarningPanel->hide();

    MeetingTimePanel = BuildMeetingTimePanel();
    Layout->addWidget(MeetingTimePanel);
    MainBottomPanel = BuildBottomPanel();
    // The lower panel has the only stretch factor in this layout, so height gained by enlarging
    // the window goes to the grids.
    Layout->addWidget(MainBottomPanel, 1);
    // On a screen smaller than the panels need, the window still fits and its panels scroll.
    auto* Scroller = new QScrollArea(this);
    Scroller->setObjectName(QStringLiteral("MainScrollArea"));
    Scroller->setFrameShape(QFrame::NoFrame);
    Scroller->setWidgetResizable(true);
    Scroller->setWidget(Central);
    setCentralWidget(Scroller);

    BuildStatusPanel();
    BuildBackDoorsMenu();
    ConnectMeetingCommands();
    ConnectToolsCommands();
    // The second routine finds the widget that stands for the Back Door button at the moment of
    // asking: first on the visible bar, then in the pool. It is looked up anew each time because
    // the button may be moved between the two, and the result may be null.
    MessageHook = new TApplicationMessageHook([this] { ToolsBackDoorsClick(); },
                                              [this]() -> QWidget* {
                                                  QAction* Button = Item(QStringLiteral("BackDoorButton"));
                                                  QWidget* Shown = MainButtonToolBar->widgetForAction(Button);
                                                  return Shown ? Shown : MainStorageToolBar->widgetForAction(Button);
                                              },
                                              this);

    // The timer is made here but not started; ticks begin with StartClock.
    ClockTimer = new QTimer(this);
    ClockTimer->setObjectName(QStringLiteral("ClockTimer"));
    ClockTimer->setInterval(ClockInterval);
    connect(ClockTimer, &QTimer::timeout, this, &TMainForm::ScreenTimers);

    // The routines registered from here on hold a plain pointer to this window. The destructor
    // takes them back, so a routine added here that uses this needs its counterpart there.
    SetMainWindowTarget(this);
    SetStatusBarMessageRoutine(StatusBarWriter(StatusList));
    SetCurrentPreferencesLabelRoutine([this](const QString& Text) { CurrentPreferencesLabel->SetText(Text); });
    SetUpdateMainScreenRoutine([this] { UpdateMainScreen(); });
    SetTransponderLabelRoutine([this](const QString& Text) { TransponderLabel->setText(Text); });
    MainScreenView.Set(this);
    OutputDestinationImageRefresh.Set([this] {
        if (LivePreferences)
            SetOutputDestinationImage(LivePreferences->PrinterDestinationAll);
    });
    // The routine above serves later changes; this sets the picture for the preferences that are
    // loaded already, if there are any.
    if (LivePreferences)
        SetOutputDestinationImage(LivePreferences->PrinterDestinationAll);
    UpdatePanelRoutine.Set([this](TUpdatePanelState State, const QString& Latest) { ShowUpdateCheck(State, Latest); });
    // The window is made disabled; the boot enables it when it is ready.
    setEnabled(false);
}

TMainForm::~TMainForm()
{
    // The view is cleared only while it still points to this window, so that a newer main window
    // which has registered itself is not cut off by the end of the old one. The label and status
    // routines that follow are cleared without such a test.
    if (MainScreenView.Get() == this)
        MainScreenView.Set(nullptr);
    MainTopControlBar.Set(nullptr);
    SetStatusBarMessageRoutine(nullptr);
    SetCurrentPreferencesLabelRoutine(nullptr);
    SetUpdateMainScreenRoutine(nullptr);
    SetTransponderLabelRoutine(nullptr);
    UpdatePanelRoutine.Set(nullptr);
    OutputDestinationImageRefresh.Set(nullptr);
    // Before the window goes, so that no thread posts to it any more; a newer main window keeps
    // its place.
    if (MainWindowTarget.Get() == this)
        SetMainWindowTarget(nullptr);
}

QAction* TMainForm::AddItem(QMenu* Menu, const QString& Name, const QString& Caption)
{
    // With a menu the action is made in it and shown there. Without one it belongs to the window
    // and appears nowhere until a bar takes it, which is how the tool buttons and top-level
    // commands start. The name is the key for all later look-ups, so its spelling has to be the
    // same wherever it is used; a second action under one name would replace the first in the
    // table.
    QAction* Action = Menu != nullptr ? Menu->addAction(Caption) : new QAction(Caption, this);
    Action->setObjectName(Name);
    FItems.insert(Name, Action);
    return Action;
}

// A name that is not in the table gives null without any report. Callers that cannot be sure of
// the name test the result.
QAction* TMainForm::Item(const QString& Name) const { return FItems.value(Name, nullptr); }

QAction* TMainForm::Wired(const QString& Name) const
{
    // The look-up for connecting commands: unlike Item it reports a name that is not in the table,
    // so a misspelt one shows up instead of leaving a dead menu item. The result may still be
    // null.
    QAction* Action = Item(Name);
    if (Action == nullptr)
        ReportMissingControl(objectName(), Name);
    return Action;
}

void TMainForm::SetItemVisible(const QString& Name, bool Visible)
{
    // A missing item is passed over silently, since the lists given here may name entries that
    // have been removed.
    if (QAction* Action = Item(Name))
        Action->setVisible(Visible);
}

void TMainForm::BuildMenus()
{
    auto* Bar = new QMenuBar(this);
    setMenuBar(Bar);
    // A submenu is entered in the table by the action that opens it, so SetItemVisible and the
    // caption changes work on whole menus as they do on single items. The menu is only created
    // here: the caller still has to add it to the menu it belongs in.
    const auto SubMenu = [this](QWidget* Parent, const QString& Name, const QString& Caption) {
        auto* Menu = new QMenu(Caption, Parent);
        Menu->setObjectName(Name);
        Menu->menuAction()->setObjectName(Name);
        FItems.insert(Name, Menu->menuAction());
        return Menu;
    };
    const auto TopMenu = [&](const QString& Name, const QString& Caption) {
        QMenu* Menu = SubMenu(Bar, Name, Caption);
        Bar->addMenu(Menu);
        return Menu;
    };
    // An entry of the menu bar that runs a command at once instead of opening a menu.
    const auto TopCommand = [&](const QString& Name, const QString& Caption) {
        QAction* Action = AddItem(nullptr, Name, Caption);
        Bar->addAction(Action);
        return Action;
    };

    // Many items below get only a name and a caption here; their commands are attached by name in
    // BuildToolBar, ConnectMeetingCommands and ConnectToolsCommands. Items connected on the spot
    // must not be connected there as well, or one click would run the command twice.
    QMenu* Quick = TopMenu(QStringLiteral("QuickSetups"), QStringLiteral("Quick Setups"));
    AddItem(Quick, QStringLiteral("QuickSetupsNitroStartSpeechMenu"), QStringLiteral("Nitro Starts Speech"));
    AddItem(Quick, QStringLiteral("QuickSetupsAARCMCCTieBreakMenu"), QStringLiteral("IFMAR, AARCMCC Tie Breaks"));
    AddItem(Quick, QStringLiteral("QuickSetupsCombinedMenu"), QStringLiteral("Combined Qualifying"));

    QMenu* Meeting = TopMenu(QStringLiteral("MeetingMenu"), QStringLiteral("Run A M&eeting"));
    AddItem(Meeting, QStringLiteral("MeetingPreferences"), QStringLiteral("&Edit Preferences..."));
    AddItem(Meeting, QStringLiteral("MeetingPractice"), QStringLiteral("Start Open &Practice"));
    QAction* SetupMeeting = AddItem(Meeting, QStringLiteral("SetupMeetingMenu"), QStringLiteral("Setup, Adjust &Meeting"));
    SetupMeeting->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    connect(SetupMeeting, &QAction::triggered, this, [] { OpenMeetingsScreen(); });
    AddItem(Meeting, QStringLiteral("SetupMeetingSchedule"), QStringLiteral("Setup Meeting Schedule"));
    AddItem(Meeting, QStringLiteral("MeetingPrinterTest"), QStringLiteral("&Test Printer"));
    AddItem(Meeting, QStringLiteral("MeetingTranTest"), QStringLiteral("Test Tr&ansponders"));
    AddItem(Meeting, QStringLiteral("OverviewMenu"), QStringLiteral("Overview"));
    AddItem(Meeting, QStringLiteral("MeetingQuicktransponders"), QStringLiteral("&Quick transponders"));
    QMenu* Timer = SubMenu(Meeting, QStringLiteral("MeetingTimer"), QStringLiteral("Countdown Race &Timer"));
    Meeting->addMenu(Timer);
    AddItem(Timer, QStringLiteral("ToolsTimerDelay"), QStringLiteral("&Pause"))->setShortcut(QKeySequence(Qt::Key_F2));
    AddItem(Timer, QStringLiteral("ToolsTimerNewValue"), QStringLiteral("S&et..."));
    AddItem(Timer, QStringLiteral("ToolsTimerRestart"), QStringLiteral("&Start"))->setShortcut(QKeySequence(Qt::Key_F3));
    AddItem(Timer, QStringLiteral("ToolsTimerAdjustDown"), QStringLiteral("Adjust &Down..."));
    AddItem(Timer, QStringLiteral("ToolsTimerAdjustUp"), QStringLiteral("Adjust &Up..."));
    AddItem(Timer, QStringLiteral("TimerSet10SecondsMenu"), QStringLiteral("Set 10 Seconds"))->setShortcut(QKeySequence(Qt::Key_F4));
    AddItem(Meeting, QStringLiteral("MeetingCallGrids"), QStringLiteral("Call Next Race &Grids"));
    AddItem(Meeting, QStringLiteral("MeetingSiren"), QStringLiteral("Sound S&iren"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));
    QAction* StartRace = AddItem(Meeting, QStringLiteral("MeetingStartRace"), QStringLiteral("&Start Race"));
    StartRace->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    // The second argument is the car of a super pole session; 0 stands for an ordinary start, and
    // the entries of the super pole menu pass 1 and upwards.
    connect(StartRace, &QAction::triggered, this, [] { CheckStartRace(false, 0); });
    AddItem(Meeting, QStringLiteral("RaceAdjustResults"), QStringLiteral("&Adjust Race Results..."));
    QAction* Jump = AddItem(Meeting, QStringLiteral("RaceJump"), QStringLiteral("&Set Next Race to be run..."));
    Jump->setShortcut(QKeySequence(QStringLiteral("Ctrl+J")));
    connect(Jump, &QAction::triggered, this, &TMainForm::RaceJumpClick);
    AddItem(Meeting, QStringLiteral("SetRaceColourTransponder"), QStringLiteral("Set Race Transponder Colour..."));
    AddItem(Meeting, QStringLiteral("CancelRoundMenu"), QStringLiteral("&Cancel a Round..."));
    connect(AddItem(Meeting, QStringLiteral("ListAllUsedFrequenciesMenu"), QStringLiteral("List All &Used Frequencies")),
            &QAction::triggered, this, [] { ShowFrequencyList(TFrequencyListSource::Entries); });
    AddItem(Meeting, QStringLiteral("ProcessEndOfMeetingMenu"), QStringLiteral("End of Meeting Reports"));

    TopCommand(QStringLiteral("Preferences1"), QStringLiteral("Pre&ferences"));

    QMenu* Print = TopMenu(QStringLiteral("FileMenu"), QStringLiteral("Print"));
    AddItem(Print, QStringLiteral("PrintUserDefinedReports"), QStringLiteral("User Defined Reports"));
    Print->addSeparator();
    AddItem(Print, QStringLiteral("FilePrintSignIn"), QStringLiteral("Sign in Sheets"));
    AddItem(Print, QStringLiteral("FilePrintGrids"), QStringLiteral("&Grid Listings..."))->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    AddItem(Print, QStringLiteral("FilePrintOverall"), QStringLiteral("&Meeting Schedule"));
    connect(AddItem(Print, QStringLiteral("PrintAllFreqDisplay"), QStringLiteral("List of Entry Frequencies")),
            &QAction::triggered, this, [] {
                // The requirement is checked at the click, not when the menu is built, since the
                // entries come and go while the window stands.
                if (CheckCommandRequirement(QLatin1Char('E')))
                    PrintFrequencyList(TFrequencyListSource::Entries, LivePreferences->FreqConvScreen);
            });
    AddItem(Print, QStringLiteral("PrintEntriesInSurnameOrder"), QStringLiteral("List of All Entries"));
    AddItem(Print, QStringLiteral("PrintListofFrequencyConversions"), QStringLiteral("List of Frequency Conversions"));
    connect(AddItem(Print, QStringLiteral("PrintPracticeSessionMenu"), QStringLiteral("Practice Session")),
            &QAction::triggered, this, [] { PrintPracticeSessionMenuClick(); });
    Print->addSeparator();
    AddItem(Print, QStringLiteral("FilePrintRaceResults"), QStringLiteral("&Race Results..."));
    AddItem(Print, QStringLiteral("FilePrintQual"), QStringLiteral("&Qualifying List..."));
    AddItem(Print, QStringLiteral("FilePrintLegAggn"), QStringLiteral("&Final (Leg) Combined Result..."));
    AddItem(Print, QStringLiteral("FIlePrintRoundAggn"), QStringLiteral("R&ound Combined Result..."));
    AddItem(Print, QStringLiteral("FilePrintChTreeOverall"), QStringLiteral("&Christmas Tree Overall..."));
    AddItem(Print, QStringLiteral("MenuPrintBumpUpsOverall"), QStringLiteral("Bump Ups Overall..."));
    Print->addSeparator();
    AddItem(Print, QStringLiteral("FilePrintFTD"), QStringLiteral("Fastest Times of the Da&y"));
    AddItem(Print, QStringLiteral("FilePrintFastTimesFile"), QStringLiteral("Drivers P&ersonal Best"));
    AddItem(Print, QStringLiteral("FilePrintSummary"), QStringLiteral("Meeting &Summary"));
    AddItem(Print, QStringLiteral("FilePrintPres"), QStringLiteral("&Presentation Report"));
    AddItem(Print, QStringLiteral("FilePrintRecords"), QStringLiteral("Trac&k Records"));
    PointScoreMenu = SubMenu(Print, QStringLiteral("FilePrintDPSFile"), QStringLiteral("Driver Point Score"));
    Print->addMenu(PointScoreMenu);
    AddItem(PointScoreMenu, QStringLiteral("FilePrintDPSFileOpen1"), QStringLiteral("(None)"));
    // The submenu is filled again each time it opens; the item made above is the one entry that
    // stays, and it shows "(None)" while there are no point scores.
    connect(PointScoreMenu, &QMenu::aboutToShow, this, &TMainForm::FilePrintDPSFileClick);
    QMenu* Summaries = SubMenu(Print, QStringLiteral("FileMeetingSummary"), QStringLiteral("Create &Meeting Summaries"));
    Print->addMenu(Summaries);
    AddItem(Summaries, QStringLiteral("FileMeetingSummaryFullandPresentation"), QStringLiteral("Full and Presentation"));
    AddItem(Summaries, QStringLiteral("FileMeetingSummaryFullsummary"), QStringLiteral("&Full summary"));
    AddItem(Summaries, QStringLiteral("Fullwithnofastestlaps"), QStringLiteral("Full with no fastest &laps"));
    AddItem(Summaries, QStringLiteral("FileMeetingSummaryPresentation"), QStringLiteral("&Presentation list"));
    AddItem(Summaries, QStringLiteral("FileMeetingSummaryFullwithnoDNQcheckingnoFTDs"),
            QStringLiteral("Full, with no DNQ checking, no FTDs"));
    AddItem(Summaries, QStringLiteral("FileCreateWebFiles"), QStringLiteral("Create Web Files"));
    AddItem(Summaries, QStringLiteral("MenuUploadWebFiles"), QStringLiteral("Upload Web Files"));
    AddItem(Summaries, QStringLiteral("MenuUploadMyLaps"), QStringLiteral("Upload to MyLaps"));
    AddItem(Print, QStringLiteral("FilePrintTreasurer"), QStringLiteral("&Treasurer's Report..."));
    AddItem(Print, QStringLiteral("FilePrintOldTreasurer"), QStringLiteral("&Treasurer's Report (OLD)..."));
    AddItem(Print, QStringLiteral("PrintMembershipReceiptReport"), QStringLiteral("Membership Receipts"));
    Print->addSeparator();
    AddItem(Print, QStringLiteral("FilePrinterSetup"), QStringLiteral("Print Setup..."));

    connect(TopCommand(QStringLiteral("DatabaseMenu"), QStringLiteral("Database")), &QAction::triggered, this,
            [] { DBMenu(QLatin1Char('B')); });
    TopCommand(QStringLiteral("DriverPointScoresMenu"), QStringLiteral("Driver Point Score"));
    TopCommand(QStringLiteral("TrackRecordsPBs"), QStringLiteral("Track Record/PBs"));

    QMenu* Tools = TopMenu(QStringLiteral("Tools"), QStringLiteral("&Tools"));
    AddItem(Tools, QStringLiteral("AllData1"), QStringLiteral("All Driver Data"));
    AddItem(Tools, QStringLiteral("DriverChangeName"), QStringLiteral("&Change Driver's Name..."));
    AddItem(Tools, QStringLiteral("ShowHTMLviaEmailDriversMenu"), QStringLiteral("Show HTML via Email Drivers"));
    AddItem(Tools, QStringLiteral("CleanoutHTMLviaLANfilesMenu"), QStringLiteral("Clean out HTML via LAN files"));
    Tools->addSeparator();
    WindowsMenu = SubMenu(Tools, QStringLiteral("Windows"), QStringLiteral("Tarvex &Windows"));
    Tools->addMenu(WindowsMenu);
    AddItem(WindowsMenu, QStringLiteral("dummy"), QStringLiteral("Test"));
    // As with the point scores, the list of windows is made when the menu opens, so it shows what
    // is open at that moment.
    connect(WindowsMenu, &QMenu::aboutToShow, this, &TMainForm::WindowsClick);
    AddItem(Tools, QStringLiteral("ToolsBackDoors"), QStringLiteral("&Back Doors"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+X")));
    Tools->addSeparator();
    connect(AddItem(Tools, QStringLiteral("CheckUpgradesMenu"), QStringLiteral("Check for Upgrades")), &QAction::triggered,
            this, [] { CheckLatestBuildManual(); });
    AddItem(Tools, QStringLiteral("CopyOldDataMenu"), QStringLiteral("Copy data, settings from Old Version"));
    AddItem(Tools, QStringLiteral("ToolsRestart"), QStringLiteral("Restart Tarvex"));
    AddItem(Tools, QStringLiteral("ChangeDataAreaMenu"), QStringLiteral("Change Data Area"));
    connect(AddItem(Tools, QStringLiteral("ToolsLogMessage"), QStringLiteral("&Log a Message...")), &QAction::triggered, this,
            [] { LogUserMessage(); });
    connect(AddItem(Tools, QStringLiteral("CompressAndSendLogFile"), QStringLiteral("Send Log File...")), &QAction::triggered,
            this, [] { CompressLogFile(); });
    AddItem(Tools, QStringLiteral("ToolsSettingsBackup"), QStringLiteral("Settings Backup"));
    QMenu* Backup = SubMenu(Tools, QStringLiteral("BackupDataArea"), QStringLiteral("Backup Data Area..."));
    Tools->addMenu(Backup);
    AddItem(Backup, QStringLiteral("AutoBackupDataArea"), QStringLiteral("Auto Backup Data Area"))->setCheckable(true);
    // A failed copy switches the backup off wherever it happens: the tick shows the state of now.
    connect(Backup, &QMenu::aboutToShow, this, [this] { Item(QStringLiteral("AutoBackupDataArea"))->setChecked(UseBackupDataArea); });
    AddItem(Backup, QStringLiteral("SetBackupDataArea"), QStringLiteral("Set Backup Data Area..."));
    AddItem(Backup, QStringLiteral("BackuptoDataArea"), QStringLiteral("Backup to Data Area"));
    Tools->addSeparator();
    AddItem(Tools, QStringLiteral("MobileInterfaceMenu"), QStringLiteral("Mobile Interface"));
    AddItem(Tools, QStringLiteral("LanguageTranslationMenu"), QStringLiteral("Language Translation"));

    QMenu* Hardware = TopMenu(QStringLiteral("HardwareMenu"), QStringLiteral("Hardware"));
    AddItem(Hardware, QStringLiteral("TestHardwarePrinter"), QStringLiteral("&Printer"));
    AddItem(Hardware, QStringLiteral("TestHardwareTransponders"), QStringLiteral("&Transponders"));
    AddItem(Hardware, QStringLiteral("TestHardwareQuickTransponders"), QStringLiteral("&Quick transponders"));
    QMenu* RaceMonitor = SubMenu(Hardware, QStringLiteral("RaceMonitorMenu"), QStringLiteral("Race Monitor"));
    Hardware->addMenu(RaceMonitor);
    connect(AddItem(RaceMonitor, QStringLiteral("RaceMonitorSendRefreshMenu"), QStringLiteral("Send Refresh")),
            &QAction::triggered, this, [] { RaceMonitorSendAll(); });
    connect(AddItem(RaceMonitor, QStringLiteral("ResetAndRefreshMenu"), QStringLiteral("Reset and Send Refresh")),
            &QAction::triggered, this, [] { RaceMonitorResetAndRefresh(); });
    QMenu* Sounds = SubMenu(Hardware, QStringLiteral("ToolsUseSound"), QStringLiteral("&Sound"));
    Hardware->addMenu(Sounds);
    AddItem(Sounds, QStringLiteral("ToolsSoundsFlush"), QStringLiteral("&Clear Sounds"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+F2")));
    QAction* SoundsPause = AddItem(Sounds, QStringLiteral("ToolsSoundsPause"), QStringLiteral("&Pause on/off"));
    SoundsPause->setCheckable(true);
    SoundsPause->setShortcut(QKeySequence(QStringLiteral("Shift+F2")));
    QMenu* TestSounds = SubMenu(Hardware, QStringLiteral("TestSounds"), QStringLiteral("&Test Sounds"));
    Hardware->addMenu(TestSounds);
    AddItem(TestSounds, QStringLiteral("TestHardwareSoundsCheck"), QStringLiteral("&Check Sounds"));
    AddItem(TestSounds, QStringLiteral("TestHardwareSiren"), QStringLiteral("Siren"));
    AddItem(TestSounds, QStringLiteral("TestHardwareRaceStart"), QStringLiteral("Race &Start"));
    AddItem(TestSounds, QStringLiteral("TestHardwareCallClasses"), QStringLiteral("C&all Classes"));
    AddItem(TestSounds, QStringLiteral("TestHardwareCallGrids"), QStringLiteral("Call &Grids"));
    connect(AddItem(Hardware, QStringLiteral("RIDEScoreboardMenu"), QStringLiteral("RIDE Scoreboard")), &QAction::triggered, this,
            [] { TestRIDE(); });  // closes, opens again and sends the test frame
    QMenu* MasterSlave = SubMenu(Hardware, QStringLiteral("TestHardwareMasterSlave"), QStringLiteral("&Test Master/Slave"));
    Hardware->addMenu(MasterSlave);
    AddItem(MasterSlave, QStringLiteral("TestHardwareRequestSlaveAcknowledgment"), QStringLiteral("Request slave acknowledgment"));
    AddItem(MasterSlave, QStringLiteral("TestHardwareStartRaceOnSlave"), QStringLiteral("Start race on slave"));
    AddItem(MasterSlave, QStringLiteral("TestHardwareSendPrefsToSlave"), QStringLiteral("Send Preferences to Slave"));
    AddItem(MasterSlave, QStringLiteral("TestHardwareSendEntriesToSlave"), QStringLiteral("Send Entries to Slave"));
    AddItem(MasterSlave, QStringLiteral("TestHardwareSendRaceResultsToSlave"), QStringLiteral("Send Race Results to Slave"));
    AddItem(MasterSlave, QStringLiteral("TestHardwareRecoverRaceResultsFromSlave"), QStringLiteral("Recover Race Results From Slave"));
    AddItem(Hardware, QStringLiteral("TransponderEmulationMenu"), QStringLiteral("Transponder Emulation"));
    AddItem(Hardware, QStringLiteral("TransponderRawDataMenu"), QStringLiteral("Transponder Raw Data"));
    AddItem(Hardware, QStringLiteral("ShowAllAMBrcNumbers"), QStringLiteral("Show all AMBrc Numbers"));
    AddItem(Hardware, QStringLiteral("ToolsOutput"), QStringLiteral("O&utput..."));

    QMenu* Help = TopMenu(QStringLiteral("Help"), QStringLiteral("&Help"));
    connect(AddItem(Help, QStringLiteral("SetupTestMeeting"), QStringLiteral("Setup Test Meeting")), &QAction::triggered,
            this, [] { SetupTestMeeting(WizardMode); });
    AddItem(Help, QStringLiteral("HelpPhoneHome"), QStringLiteral("Tarvex &Phone Home"));
    AddItem(Help, QStringLiteral("HelpUpgradeNotes"), QStringLiteral("Upgrade Notes"));
    AddItem(Help, QStringLiteral("HelpHistory"), QStringLiteral("Upgrade History"));
    AddItem(Help, QStringLiteral("HelpOpeningScreens"), QStringLiteral("&Splash Screen"));
    connect(AddItem(Help, QStringLiteral("PrivacyLogFiles"), QStringLiteral("Privacy and Log Files")), &QAction::triggered,
            this, [] { ShowLogPrivacyNote(); });
    connect(AddItem(Help, QStringLiteral("HelpCheckUpgrades"), QStringLiteral("Check for Upgrades")), &QAction::triggered,
            this, [] { CheckLatestBuildManual(); });
    AddItem(Help, QStringLiteral("AboutMenu"), QStringLiteral("About Tarvex"));

    connect(TopCommand(QStringLiteral("FileExit"), QStringLiteral("E&xit")), &QAction::triggered, this, [this] { close(); });
    QMenu* Wizard = TopMenu(QStringLiteral("WizardMenu"), QStringLiteral("Wizard"));
    AddItem(Wizard, QStringLiteral("CheckClassCompletedMenu"), QStringLiteral("Run After Race Tasks..."));
    // The menu is built and its item stays reachable by name, but it takes no place on the menu
    // bar.
    Wizard->menuAction()->setVisible(false);

    // Neither pop-up hangs on the menu bar. The first is filled just before it opens from its
    // link; the second is filled by RebuildSuperPoleDropDown and hangs on the Start button while a
    // super pole race is next.
    SetCurrentPreferencesPopupMenu = new QMenu(this);
    SetCurrentPreferencesPopupMenu->setObjectName(QStringLiteral("SetCurrentPreferencesPopupMenu"));
    AddItem(SetCurrentPreferencesPopupMenu, QStringLiteral("SetCurrentPreferencesSubMenu"), QString());
    StartSuperPolePopupMenu = new QMenu(this);
    StartSuperPolePopupMenu->setObjectName(QStringLiteral("StartSuperPolePopupMenu"));
}

void TMainForm::BuildToolBar()
{
    // The control bar along the top holds the standard tool bar and, when docked, the next race.
    TopControlBar = new TtvControlBar(this);
    // The control bar comes before the tool bar because it is the tool bar's parent, and its place
    // in the window is given by HostControlBar. The pointer stored in MainTopControlBar is cleared
    // again in the destructor.
    TopControlBar->setObjectName(QStringLiteral("MainTopControlBar"));
    HostControlBar(this, Qt::TopToolBarArea, TopControlBar);
    MainTopControlBar.Set(TopControlBar);
    MainButtonToolBar = new TtvToolbar(TopControlBar);
    MainButtonToolBar->setObjectName(MainButtonToolBarName);
    MainButtonToolBar->setWindowTitle(QStringLiteral("Standard"));
    MainButtonToolBar->setToolTip(QStringLiteral("Menu tool-bar, can be dragged and docked to other locations"));
    MainButtonToolBar->SetConfigButtons(true);
    MainButtonToolBar->SetButtonSize(MainToolButtonWidth, MainToolButtonHeight);
    MainButtonToolBar->setMinimumSize(250, 25);
    // Its designed place in the control bar, kept while the layout file says nothing of it.
    MainButtonToolBar->FTopX = MainToolBarDefaultLeft;
    MainButtonToolBar->FTopY = MainToolBarDefaultTop;
    MainButtonToolBar->move(MainToolBarDefaultLeft, MainToolBarDefaultTop);
    MainButtonToolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu asked for by a right click is placed in screen coordinates, so the position inside
    // the bar is converted first.
    connect(MainButtonToolBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Pos) { PopupToolBarConfigMenu(MainButtonToolBar, MainButtonToolBar->mapToGlobal(Pos)); });
    // Every button waits in the hidden pool; the standard bar takes the ones its layout names.
    MainStorageToolBar = new TtvToolbar(this);
    MainStorageToolBar->setObjectName(QStringLiteral("MainStorageToolBar"));
    MainStorageToolBar->setWindowTitle(QStringLiteral("Toolbar Configuration"));
    MainStorageToolBar->SetButtonSize(PoolToolButtonWidth, MainToolButtonHeight);
    MainStorageToolBar->SetAllowClose(true);
    MainStorageToolBar->hide();
    CreateToolBarConfigMenu(this);
    // The bar's menu also under Tools and on the strip: the bar may have hidden itself.
    if (QAction* Tools = Item(QStringLiteral("Tools")))
        OfferToolBarConfigMenu(Tools->menu(), TopControlBar, MainButtonToolBar);
    // This routine is not taken back by the destructor, so it holds a guarded pointer and does
    // nothing once the window has gone. After the buttons change, the access settings are applied
    // again, because a button just put on the bar may belong to a feature that is switched off.
    ToolBarConfigAccessChange = [Form = QPointer<TMainForm>(this)] {
        if (!Form)
            return;
        Form->OnAccessChange(Form.data());
        // The bar may have grown: the docked next race moves along.
        if (NextRaceDetailsForm && NextRaceDetailsForm->Docked())
            SetNextRaceDetailsDocking();
    };

    // The pool in the order of its resource; the dividers last.
    const QList<QPair<QString, QString>> PoolButtons{
        {QStringLiteral("StartRaceButton"), QStringLiteral("Start")},
        {QStringLiteral("LoadPreferencesButton"), QStringLiteral("Prefs")},
        {QStringLiteral("SetupRacesButton"), QStringLiteral("Meeting")},
        {QStringLiteral("PrinterRedirectionToolButton"), QStringLiteral("Output")},
        {QStringLiteral("RaceRestoreButton"), QStringLiteral("Results")},
        {QStringLiteral("BackDoorButton"), QStringLiteral("B'door")},
        {QStringLiteral("ExitButton"), QStringLiteral("Exit")},
        {QStringLiteral("PrintQualToolButton"), QStringLiteral("Print Qual")},
        {QStringLiteral("EventSummaryToolButton"), QStringLiteral("Event Sum")},
        {QStringLiteral("WebFilesToolButton"), QStringLiteral("Web Files")},
        {QStringLiteral("UserDefinedReportsToolButton"), QStringLiteral("User")},
        {QStringLiteral("ListFreqsToolButton"), QStringLiteral("List")},
        {QStringLiteral("CheckSoundsToolButton"), QStringLiteral("Check")},
        {QStringLiteral("SlaveAckToolButton"), QStringLiteral("Slave Ack")},
        {QStringLiteral("QuickTransponderTestToolButton"), QStringLiteral("Quick")},
        {QStringLiteral("TransponderEmulationToolButton"), QStringLiteral("Emulation")},
        {QStringLiteral("ViewDriversToolButton"), QStringLiteral("All Drivers")},
        {QStringLiteral("LogMessagelButton"), QStringLiteral("Log")},
        {QStringLiteral("PrintGridsToolButton"), QStringLiteral("Prt Grid")},
        {QStringLiteral("PracticeButton"), QStringLiteral("Open Prac")},
        {QStringLiteral("PreCalcButton"), QStringLiteral("PreCalc")},
        {QStringLiteral("SirenButton"), QStringLiteral("Siren")},
        {QStringLiteral("TransponderTestButton"), QStringLiteral("Transp")},
        {QStringLiteral("JumpToRaceButton"), QStringLiteral("Next")},
        {QStringLiteral("SlaveRaceToolButton"), QStringLiteral("Slave Race")},
        {QStringLiteral("PrintTreasurerToolButton"), QStringLiteral("Treasurer")},
        {QStringLiteral("DataBaseButton"), QStringLiteral("D'base")},
    };
    // All the buttons are put in the pool first, without regard to the bar. The bar takes its
    // buttons from there when RestoreToolBars runs, so a button has to be listed here before a
    // layout can name it.
    for (const auto& [Name, Caption] : PoolButtons) {
        QAction* Button = AddItem(nullptr, Name, Caption);
        MainStorageToolBar->addAction(Button);
    }
    // The dividers are ordinary actions with no caption, told apart by DividerProperty. They are
    // numbered from 1, because a bar may use several and each needs a name of its own.
    for (int Number = 1; Number <= MainToolBarDividers; ++Number) {
        QAction* Divider = AddItem(nullptr, QStringLiteral("Divider%1Button").arg(Number), QString());
        Divider->setProperty(DividerProperty, true);
        MainStorageToolBar->addAction(Divider);
    }
    // The setup screen's "Setup "PreCalc" Grids" from the bar: it calculates the grids or says
    // why it cannot.
    Item(QStringLiteral("PreCalcButton"))->setToolTip(QStringLiteral("Calculates PreCalc grids"));
    // Handed over after the loops, when the pool holds all its buttons and dividers.
    SetToolButtonPool(MainStorageToolBar);
    SetToolBarDefaultsRoutine(MainToolBarDefaults);
    connect(Wired(QStringLiteral("StartRaceButton")), &QAction::triggered, this, [] { CheckStartRace(false, 0); });
    // A running race turns the start controls off; the screen sits below this window.
    const auto EnableItems = [Form = QPointer<TMainForm>(this)](const QStringList& Names) {
        // EnableItems is called once with the names and gives back the routine that is called
        // later with on or off. The names are copied into that routine, since the list passed in
        // is gone by then. Each routine covers the tool button and the menu item together, so the
        // two cannot disagree about whether a start is allowed.
        return [Form, Names](bool Enabled) {
            if (!Form)
                return;
            for (const QString& Name : Names)
                if (QAction* Action = Form->Item(Name))
                    Action->setEnabled(Enabled);
        };
    };
    SetRaceStartControlsRoutine(EnableItems({QStringLiteral("StartRaceButton"), QStringLiteral("MeetingStartRace")}));
    SetPracticeStartControlsRoutine(EnableItems({QStringLiteral("PracticeButton"), QStringLiteral("MeetingPractice")}));
    connect(Wired(QStringLiteral("JumpToRaceButton")), &QAction::triggered, this, &TMainForm::RaceJumpClick);
    connect(Wired(QStringLiteral("PreCalcButton")), &QAction::triggered, this, [] {
        LogEnter(QStringLiteral("PreCalcGridsClick"));
        InitCalcGrids();
    });
    connect(Wired(QStringLiteral("ExitButton")), &QAction::triggered, this, [this] { close(); });
    // The database window without waiting on it, so that a start-up option clicking the button
    // goes on; it still blocks the other windows while it shows.
    connect(Wired(QStringLiteral("DataBaseButton")), &QAction::triggered, this, [] { ShowDatabaseWindow(); });
    // The whole Preferences window on the current set.
    for (const QString& Name : {QStringLiteral("LoadPreferencesButton"), QStringLiteral("Preferences1"),
                                QStringLiteral("MeetingPreferences")})
        connect(Wired(Name), &QAction::triggered, this, [] {
            OpenPreferencesForm(QString(), false, CurrentPreferenceNumber, false);
            // A changed window style applies at once.
            SetCurrentStyle(*LivePreferences);
        });
}

QWidget* TMainForm::BuildMeetingTimePanel()
{
    auto* Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("MeetingTimePanel"));
    Panel->setFrameShape(QFrame::StyledPanel);
    Panel->setToolTip(MeetingPanelHint);
    auto* Grid = new QGridLayout(Panel);
    Grid->setHorizontalSpacing(12);
    // A caption is set against the right edge of its column, next to the figure it belongs to.
    const auto Caption = [Panel](const QString& Name, const QString& Text) {
        QLabel* Label = MainMakeLabel(Name, Text, Panel);
        Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return Label;
    };
    // The bold figures start empty and have a minimum width, so the columns do not jump when the
    // clock fills or clears them.
    const auto Value = [Panel](const QString& Name) {
        QLabel* Label = MainMakeLabel(Name, QString(), Panel);
        QFont Bold = Label->font();
        Bold.setBold(true);
        Label->setFont(Bold);
        Label->setMinimumWidth(90);
        return Label;
    };
    // The user's texts are cut to the room they have rather than widening the window.
    MeetingDescriptionLabel = new TtvElidedLabel(QString(), Panel);
    MeetingDescriptionLabel->setObjectName(QStringLiteral("MeetingDescriptionLabel"));
    QFont Heading = MeetingDescriptionLabel->font();
    Heading.setPointSize(Heading.pointSize() + 3);
    Heading.setBold(true);
    MeetingDescriptionLabel->setFont(Heading);
    Grid->addWidget(MeetingDescriptionLabel, 0, 0, 1, 6);

    MeetingNextRaceStartTimeLabel = Caption(QStringLiteral("MeetingNextRaceStartTimeLabel"), QStringLiteral("Next Race Start:"));
    MeetingNextRaceStartTime = Value(QStringLiteral("MeetingNextRaceStartTime"));
    MeetingElapsedTimeLabel = Caption(QStringLiteral("MeetingElapsedTimeLabel"), QStringLiteral("Elapsed Time:"));
    MeetingElapsedTime = Value(QStringLiteral("MeetingElapsedTime"));
    SlackTimeDescrip = Caption(QStringLiteral("SlackTimeDescrip"), QStringLiteral("Slack Time:"));
    MeetingSlackTime = Value(QStringLiteral("MeetingSlackTime"));
    EstdFinishDescrip1 = Caption(QStringLiteral("EstdFinishDescrip1"), MeetingFinishCaption);
    EstdFinishDescrip2 = Caption(QStringLiteral("EstdFinishDescrip2"), QStringLiteral("(avg):"));
    MeetingEstdFinish1 = Value(QStringLiteral("MeetingEstdFinish1"));
    EstdFinishDescrip3 = Caption(QStringLiteral("EstdFinishDescrip3"), QStringLiteral("(gaps):"));
    MeetingEstdFinish2 = Value(QStringLiteral("MeetingEstdFinish2"));
    SchedDescrip = Caption(QStringLiteral("SchedDescrip"), QStringLiteral("Schedule:"));
    MeetingSchedule = Value(QStringLiteral("MeetingSchedule"));
    RacesCompletedDescrip = Caption(QStringLiteral("RacesCompletedDescrip"), QStringLiteral("Races Completed:"));
    MeetingRacesCompleted = Value(QStringLiteral("MeetingRacesCompleted"));

    // The captions and figures sit in column pairs: 0 and 1, 2 and 3, 4 and 5. Column 6 is empty
    // and takes the spare width, which pushes the links in column 7 to the right edge. The
    // description above spans the first six columns.
    Grid->addWidget(MeetingNextRaceStartTimeLabel, 1, 0);
    Grid->addWidget(MeetingNextRaceStartTime, 1, 1);
    Grid->addWidget(MeetingElapsedTimeLabel, 2, 0);
    Grid->addWidget(MeetingElapsedTime, 2, 1);
    Grid->addWidget(SlackTimeDescrip, 3, 0);
    Grid->addWidget(MeetingSlackTime, 3, 1);
    Grid->addWidget(EstdFinishDescrip1, 1, 2);
    Grid->addWidget(EstdFinishDescrip2, 2, 2);
    Grid->addWidget(MeetingEstdFinish1, 2, 3);
    Grid->addWidget(EstdFinishDescrip3, 3, 2);
    Grid->addWidget(MeetingEstdFinish2, 3, 3);
    Grid->addWidget(SchedDescrip, 1, 4);
    Grid->addWidget(MeetingSchedule, 1, 5);
    Grid->addWidget(RacesCompletedDescrip, 2, 4);
    Grid->addWidget(MeetingRacesCompleted, 2, 5);

    auto* Links = new QVBoxLayout;
    PauseSoundsLabel = NewLinkLabel(QStringLiteral("PauseSoundsLabel"), QStringLiteral("Pause Sounds"), Panel);
    ClearSoundsLabel = NewLinkLabel(QStringLiteral("ClearSoundsLabel"), QStringLiteral("Clear Sounds"), Panel);
    // The click goes through the window's own method, not straight to the sound unit, because that
    // method also changes this link's caption and the tick of the menu item.
    connect(PauseSoundsLabel, &QLabel::linkActivated, this, &TMainForm::ToolsSoundsPauseClick);
    connect(ClearSoundsLabel, &QLabel::linkActivated, this, [] { SoundPurge(); });
    CurrentPreferencesLabel = new TtvElidedLabel(QStringLiteral("Current Preferences:"), Panel);
    CurrentPreferencesLabel->setObjectName(QStringLiteral("CurrentPreferencesLabel"));
    SetCurrentPreferencesLabel = NewLinkLabel(QStringLiteral("SetCurrentPreferencesLabel"), QStringLiteral("Set Current Preferences"), Panel);
    // The list is built at the click, so sets added or renamed since the last time are in it. The
    // current set's number is handed over as the one to be disabled.
    connect(SetCurrentPreferencesLabel, &QLabel::linkActivated, this, [this] {
        AddPrefFilesToMenuItem(SetCurrentPreferencesPopupMenu, false, false, CurrentPreferenceNumber);
        SetCurrentPreferencesPopupMenu->popup(QCursor::pos());
    });
    Links->addWidget(PauseSoundsLabel);
    Links->addWidget(ClearSoundsLabel);
    Links->addWidget(CurrentPreferencesLabel);
    Links->addWidget(SetCurrentPreferencesLabel);
    Grid->addLayout(Links, 0, 7, 4, 1);
    Grid->setColumnStretch(6, 1);
    return Panel;
}

QWidget* TMainForm::BuildBottomPanel()
{
    auto* Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("MainBottomPanel"));
    auto* PanelLayout = new QHBoxLayout(Panel);
    PanelLayout->setContentsMargins(0, 0, 0, 0);
    // Each of the first two boxes has a splitter at its right that remembers the box's width;
    // the marshals' box takes what is left.
    MainScreenSplitterV1 = new TtvSplitter(Qt::Horizontal, Panel);
    MainScreenSplitterV1->setObjectName(QStringLiteral("MainScreenSplitterV1"));
    MainScreenSplitterV2 = new TtvSplitter(Qt::Horizontal, MainScreenSplitterV1);
    MainScreenSplitterV2->setObjectName(QStringLiteral("MainScreenSplitterV2"));
    // A box cannot be dragged down to nothing: with collapsing allowed it could vanish and leave
    // the user only the thin handle to find it by.
    for (TtvSplitter* Splitter : {MainScreenSplitterV1, MainScreenSplitterV2}) {
        Splitter->setHandleWidth(5);
        Splitter->setChildrenCollapsible(false);
    }
    PanelLayout->addWidget(MainScreenSplitterV1);
    // The boxes carry no title of their own: their caption panels name what they show.
    const auto Box = [](const QString& Name, QSplitter* Splitter) {
        // The layout made here belongs to the group and is reached through Group->layout(). It is
        // always a QVBoxLayout, which is what the casts further down rely on when they add a row
        // of links. The order of the calls is the order of the boxes from left to right.
        auto* Group = new QGroupBox(Splitter);
        Group->setObjectName(Name);
        new QVBoxLayout(Group);
        Splitter->addWidget(Group);
        return Group;
    };

    RaceDisplayBox = Box(QStringLiteral("RaceDisplayBox"), MainScreenSplitterV1);
    // The second splitter goes in after the race box and so stands to its right. The stretch
    // factors and sizes below count on this order: index 0 is the box, index 1 the inner splitter.
    MainScreenSplitterV1->addWidget(MainScreenSplitterV2);
    NextRacePanel = MainMakeLabel(QStringLiteral("NextRacePanel"), QStringLiteral("Details of next race"), RaceDisplayBox);
    NextRacePanel->setEnabled(false);
    MainNextRaceStringGrid = MainMakeGrid(QStringLiteral("MainNextRaceStringGrid"), 2, 12, 0, RaceDisplayBox);
    MainNextRaceStringGrid->SetColWidths(0, 90);
    MainNextRaceStringGrid->SetColWidths(1, 170);
    ChangeNextRaceLabel = NewLinkLabel(QStringLiteral("ChangeNextRaceLabel"), QStringLiteral("Change next race to be run, or re-run a race."), RaceDisplayBox);
    connect(ChangeNextRaceLabel, &QLabel::linkActivated, this, &TMainForm::RaceJumpClick);
    auto* SpeakPanel = new QWidget(RaceDisplayBox);
    SpeakPanel->setObjectName(QStringLiteral("SpeakPanel"));
    auto* SpeakLayout = new QHBoxLayout(SpeakPanel);
    SpeakLayout->setContentsMargins(0, 0, 0, 0);
    SpeakEdit = new QLineEdit(SpeakPanel);
    SpeakEdit->setObjectName(QStringLiteral("SpeakEdit"));
    SpeakButton = new QPushButton(QStringLiteral("Speak"), SpeakPanel);
    SpeakButton->setObjectName(QStringLiteral("SpeakButton"));
    // The text is read at the click, and the field keeps it, so the same words can be spoken
    // again.
    connect(SpeakButton, &QPushButton::clicked, this, [this] { Sound(SpeakEdit->text()); });
    SpeakLayout->addWidget(SpeakEdit, 1);
    SpeakLayout->addWidget(SpeakButton);
    RaceDisplayBox->layout()->addWidget(NextRacePanel);
    RaceDisplayBox->layout()->addWidget(MainNextRaceStringGrid);
    RaceDisplayBox->layout()->addWidget(ChangeNextRaceLabel);
    RaceDisplayBox->layout()->addWidget(SpeakPanel);

    NextRaceGridBox = Box(QStringLiteral("NextRaceGridBox"), MainScreenSplitterV2);
    NextRaceGridCaptionPanel = MainMakeLabel(QStringLiteral("NextRaceGridCaptionPanel"), QString(), NextRaceGridBox);
    NextRaceGrid = MainMakeGrid(QStringLiteral("NextRaceGrid"), 5, 10, 1, NextRaceGridBox);
    // The added option marks the whole row when a cell is chosen, which fits the handler below: a
    // click calls a grid place, not a column.
    NextRaceGrid->SetOptions(NextRaceGrid->Options() | goRowSelect);
    auto* GridLinks = new QHBoxLayout;
    ChangeGridMethodLabel = NewLinkLabel(QStringLiteral("ChangeGridMethodLabel"), QStringLiteral("Change Grid Method"), NextRaceGridBox);
    ChangeGridSoundLabel = NewLinkLabel(QStringLiteral("ChangeGridSoundLabel"), QStringLiteral("Change Speech Settings"), NextRaceGridBox);
    FlagsNosLabel = NewLinkLabel(QStringLiteral("FlagsNosLabel"), QStringLiteral("Flags/No.'s"), NextRaceGridBox);
    CallGridsButton = new QPushButton(QStringLiteral("Call Grid"), NextRaceGridBox);
    CallGridsButton->setObjectName(QStringLiteral("CallGridsButton"));
    // The caption is the button's state. With "Call Grids" a click calls the grid; with "Cancel
    // calc's" it raises the flag that asks a running calculation to end; with the first caption,
    // "Call Grid", it does nothing, because no grid has been shown yet. NativeCaptionOf gives the
    // untranslated text, as a comparison with the visible one would fail in another language. A
    // new caption needs a branch here.
    connect(CallGridsButton, &QPushButton::clicked, this, [this] {
        if (!CheckCommandRequirement(QLatin1Char('E')))
            return;
        if (NativeCaptionOf(CallGridsButton) == MainCallGridsCaption)
            CallGrids(0, false);
        else if (NativeCaptionOf(CallGridsButton) == QStringLiteral("Cancel calc's"))
            CancelGridCalculation = true;
    });
    GridLinks->addWidget(ChangeGridMethodLabel);
    GridLinks->addWidget(ChangeGridSoundLabel);
    GridLinks->addWidget(FlagsNosLabel);
    GridLinks->addStretch();
    GridLinks->addWidget(CallGridsButton);
    NextRaceGridBox->layout()->addWidget(NextRaceGridCaptionPanel);
    NextRaceGridBox->layout()->addWidget(NextRaceGrid);
    static_cast<QVBoxLayout*>(NextRaceGridBox->layout())->addLayout(GridLinks);

    MarshalsDisplayBox = Box(QStringLiteral("MarshalsDisplayBox"), MainScreenSplitterV2);
    MarshalsCaptionPanel = MainMakeLabel(QStringLiteral("MarshalsCaptionPanel"), QString(), MarshalsDisplayBox);
    MarshalsDisplay = MainMakeGrid(QStringLiteral("MarshalsDisplay"), 3, 10, 1, MarshalsDisplayBox);
    auto* MarshalLinks = new QHBoxLayout;
    ChangeMarshalSpeechLabel = NewLinkLabel(QStringLiteral("ChangeMarshalSpeechLabel"), QStringLiteral("Change Speech Settings"), MarshalsDisplayBox);
    CallMarshalsButton = new QPushButton(QStringLiteral("Call Marshals"), MarshalsDisplayBox);
    CallMarshalsButton->setObjectName(QStringLiteral("CallMarshalsButton"));
    CallMarshalsButton->setToolTip(QStringLiteral("\"Calls\" the marshals for the next race"));
    // Row 0 stands for all the marshals, and true has them called aloud; the refreshes of the
    // window pass false and so stay silent.
    connect(CallMarshalsButton, &QPushButton::clicked, this, [] { DisplayMarshals(0, true); });
    MarshalLinks->addWidget(ChangeMarshalSpeechLabel);
    MarshalLinks->addStretch();
    MarshalLinks->addWidget(CallMarshalsButton);
    MarshalsDisplayBox->layout()->addWidget(MarshalsCaptionPanel);
    MarshalsDisplayBox->layout()->addWidget(MarshalsDisplay);
    static_cast<QVBoxLayout*>(MarshalsDisplayBox->layout())->addLayout(MarshalLinks);

    // Column 0 of the data rows, the grid place or the marshal's position, in red on white in the
    // rows' own font; every other cell in the active style's window-text colour on its window
    // colour. A place nobody takes keeps the window colour, so the filled places stand out.
    const TOnGetCellColor CellColour = [this](TtvStringGrid* Grid, int Row, int Col, TGridDrawState, QBrush& Brush,
                                              QFont&, QColor& FontColour, QChar&) {
        // Only the next-race grid has places nobody takes; the marshals' rows are all taken.
        const auto PlaceTaken = [&] {
            // Column 2 of the next-race grid holds the driver's name. A place counts as free when
            // that cell is blank or holds the text which ShowNextRaceGrid writes into free places.
            const QString Name = Grid->Cells(2, Row).trimmed();
            return !Name.isEmpty() && Name != EmptyGridPlaceText;
        };
        // The test is tied to the next-race grid because the handler serves both grids, and column
        // 2 means something else in the marshals' one. The heading row counts as taken through its
        // own heading text, and keeps the ordinary colours because the red needs a row of at least
        // 1.
        const bool Taken = Grid != NextRaceGrid || PlaceTaken();
        if (Col == 0 && Row >= 1 && !Grid->Cells(Col, Row).isEmpty() && Taken) {
            FontColour = ProgramColour::AlertText;
            Brush = QBrush(Qt::white);
        } else if (!Taken) {
            // The quiet colour is passed through ReadableTextOn together with the window colour,
            // so that a free place stays legible under a dark style as well as a light one.
            const QColor Window = QApplication::palette().color(QPalette::Window);
            FontColour = ReadableTextOn(Window, ProgramColour::QuietOnFrame);
            Brush = QBrush(Window);
        } else {
            FontColour = QApplication::palette().color(QPalette::WindowText);
            Brush = QBrush(QApplication::palette().color(QPalette::Window));
        }
    };
    // This grid has no places to mark. The palette is asked at each painting instead of once, so a
    // changed style shows as soon as the grid is drawn again.
    MainNextRaceStringGrid->OnGetCellColor = [](TtvStringGrid*, int, int, TGridDrawState, QBrush& Brush, QFont&,
                                                QColor& FontColour, QChar&) {
        FontColour = QApplication::palette().color(QPalette::WindowText);
        Brush = QBrush(QApplication::palette().color(QPalette::Window));
    };
    NextRaceGrid->OnGetCellColor = CellColour;
    MarshalsDisplay->OnGetCellColor = CellColour;
    // The window's own select handler stays in charge once the grid has had the focus.
    NextRaceGrid->SetUseOwnSelect(true);
    // Choosing a row calls that one grid place. Row 0 is excluded not just because it is the
    // heading: to CallGrids a 0 means the whole grid, so a click on a heading would call
    // everybody.
    NextRaceGrid->OnSelectCell = [](TtvStringGrid*, int, int Row, bool&) {
        if (Row >= 1)
            CallGrids(Row, false);
    };
    // The window's own select handler stays in charge once the grid has had the focus.
    MarshalsDisplay->SetUseOwnSelect(true);
    // The same rule as for the grid: a row number calls one marshal, and 0 would call them all.
    MarshalsDisplay->OnSelectCell = [](TtvStringGrid*, int, int Row, bool&) {
        if (Row >= 1)
            DisplayMarshals(Row, true);
    };
    for (QLabel* Caption : {NextRacePanel, NextRaceGridCaptionPanel, MarshalsCaptionPanel}) {
        QFont Bold = Caption->font();
        Bold.setBold(true);
        Caption->setFont(Bold);
    }
    // Three parts to five to three, before any width is restored.
    MainScreenSplitterV1->setStretchFactor(0, 3);
    // The inner splitter gets 8 because it holds the other two boxes, 5 and 3; together with the
    // first box's 3 this shares the width three ways.
    MainScreenSplitterV1->setStretchFactor(1, 8);
    MainScreenSplitterV1->setSizes({300, 825});
    MainScreenSplitterV2->setStretchFactor(0, 5);
    MainScreenSplitterV2->setStretchFactor(1, 3);
    MainScreenSplitterV2->setSizes({520, 300});
    // Names the box whose width each splitter looks after. It comes after the default sizes, so
    // that these are in place before a remembered width is brought back.
    MainScreenSplitterV1->SetControlComp(RaceDisplayBox);
    MainScreenSplitterV2->SetControlComp(NextRaceGridBox);
    return Panel;
}

void TMainForm::BuildStatusPanel()
{
    // The widgets are made with the window as parent and pass to the status bar when they are
    // added at the end. The order of those calls is their order on the bar, whatever the order of
    // creation.
    QStatusBar* Status = statusBar();
    Status->setObjectName(QStringLiteral("StatusPanel"));
    MainStatusPanelSaveNo = MainMakeLabel(QStringLiteral("MainStatusPanelSaveNo"), QStringLiteral("Save#:"), this);
    MainStatusPanelSaveNo->setToolTip(QStringLiteral("Number to be used for saving next race"));
    StatusList = new TtvStatusBar(this);
    StatusList->setObjectName(QStringLiteral("StatusList"));
    StatusList->setMaxVisibleItems(StatusVisibleItems);
    StatusList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    MainStatusMemPanel = MainMakeLabel(QStringLiteral("MainStatusMemPanel"), QString(), this);
    OverviewButton = new QPushButton(QStringLiteral("Overview"), this);
    OverviewButton->setObjectName(QStringLiteral("OverviewButton"));
    OverviewButton->setToolTip(QStringLiteral("Quick Info"));
    TransponderLabel = MainMakeLabel(QStringLiteral("TransponderLabel"), QString(), this);
    MainStatusPanelValidProgress = new QProgressBar(this);
    MainStatusPanelValidProgress->setObjectName(QStringLiteral("MainStatusPanelValidProgress"));
    MainStatusPanelValidProgress->setMaximumWidth(80);
    MainStatusPanelValidProgress->setTextVisible(false);
    MainStatusTimerPanel = MainMakeLabel(QStringLiteral("MainStatusTimerPanel"), QString(), this);
    // Wide enough for seven letters, while the heartbeat shows six at most. Without this the bar
    // would shift its neighbours at each tick.
    MainStatusTimerPanel->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("XXXXXXX")));
    MainStatusPanelMasterSlave = new QWidget(this);
    MainStatusPanelMasterSlave->setObjectName(QStringLiteral("MainStatusPanelMasterSlave"));
    auto* MasterSlaveLayout = new QHBoxLayout(MainStatusPanelMasterSlave);
    MasterSlaveLayout->setContentsMargins(0, 0, 0, 0);
    MasterSlaveLabel = MainMakeLabel(QStringLiteral("MasterSlaveLabel"), QStringLiteral("Master/Slave"), MainStatusPanelMasterSlave);
    MasterSlaveLayout->addWidget(MasterSlaveLabel);
    // This routine is not among those the destructor clears. It therefore watches the label with a
    // guarded pointer and ignores calls that come after the label has gone.
    MasterSlaveLabelRoutine.Set([Label = QPointer<QLabel>(MasterSlaveLabel)](const QString& Text) {
        if (Label != nullptr)
            Label->setText(Text);
    });
    CurrentVersionLabel = MainMakeLabel(QStringLiteral("CurrentVersionLabel"), QString(), this);
    RaceMonitorPanel = MainMakeLabel(QStringLiteral("RaceMonitorPanel"), QString(), this);

    Status->addWidget(MainStatusPanelSaveNo);
    // The message list is the one widget with a stretch factor and takes the free width. The
    // widgets added as permanent ones keep to the right of it.
    Status->addWidget(StatusList, 1);
    Status->addPermanentWidget(MainStatusMemPanel);
    Status->addPermanentWidget(OverviewButton);
    Status->addPermanentWidget(TransponderLabel);
    Status->addPermanentWidget(MainStatusPanelValidProgress);
    Status->addPermanentWidget(MainStatusTimerPanel);
    Status->addPermanentWidget(MainStatusPanelMasterSlave);
    Status->addPermanentWidget(CurrentVersionLabel);
    Status->addPermanentWidget(RaceMonitorPanel);
}

void TMainForm::RestoreToolBars()
{
    LogEnter(QStringLiteral("RestoreToolBars"));
    // The pool is put out of sight before its state is saved, so that it is not open when its
    // state is written.
    MainStorageToolBar->hide();
    MainStorageToolBar->Save();
    // The first call creates the bar from its layout; a later one, when the bar exists already,
    // builds it again instead of creating it twice.
    if (!MainButtonToolBar->CreateWndDone())
        MainButtonToolBar->CreateWnd();
    else
        MainButtonToolBar->Recreate(false, false);
    // Without a layout file to read (read-only), the bar shows its default buttons.
    if (GetIniFileName().isEmpty() && MainButtonToolBar->Buttons().isEmpty()) {
        // The default buttons are asked for one position after another until the end mark comes
        // back. That mark is the only way out of the loop, so the list of defaults has to finish
        // with it.
        for (uint16_t Position = 0;; ++Position) {
            QString Name;
            MainToolBarDefaults(MainButtonToolBar, Position, Name);
            if (Name == ToolBarDefaultsEnd)
                break;
            // A button is moved, not copied: it leaves the pool before it joins the bar. A name
            // that is unknown, already on the bar or taken out of the pool by ShowMakerItems is
            // passed over, and the loop goes on with the next.
            if (QAction* Button = Item(Name); Button && MainStorageToolBar->actions().contains(Button)) {
                MainStorageToolBar->removeAction(Button);
                MainButtonToolBar->addAction(Button);
            }
        }
        MainButtonToolBar->move(MainButtonToolBar->FTopX, MainButtonToolBar->FTopY);
        MainButtonToolBar->SetButtonsAutoSize(MainButtonToolBar->ShowCaptions());
        MainButtonToolBar->SetAutoSize(true);
    }
    // Done last, when the bar has its buttons and its size, since the strip is fitted to them.
    TopControlBar->AdjustToBars();
    LogExit(QStringLiteral("RestoreToolBars"));
}

void TMainForm::FormCreate()
{
    // ShowMakerItems comes before RestoreToolBars on purpose: a button which is not to be shown
    // has to be out of the pool before the bar picks its buttons from it. The version labels,
    // widths and headings after that do not depend on the bar.
    ShowMakerItems();
    RestoreToolBars();
    if (QAction* AutoBackup = Item(QStringLiteral("AutoBackupDataArea")))
        AutoBackup->setChecked(UseBackupDataArea);
    VersionLabel1->setText(QStringLiteral("(") + ExeVersion + QLatin1Char('.') + ExeRelease + QStringLiteral(")"));
    VersionLabel2->setText(VersionLabelText(ExeVersion));
    BetaFinalBuildLabel->setText(QStringLiteral("Release Build"));
    // The last three widths are placeholders that are replaced just below; the columns end up at
    // 35, 35, 150, 95 and 90. Likewise the marshals' columns end up at 60, 130 and 75.
    const int GridWidths[] = {35, 35, 75, 75, 75};
    for (int Col = 0; Col < 5; ++Col)
        NextRaceGrid->SetColWidths(Col, GridWidths[Col]);
    // Room for a driver's full name, a frequency text and a transponder number.
    NextRaceGrid->SetColWidths(2, 150);
    NextRaceGrid->SetColWidths(3, 95);
    NextRaceGrid->SetColWidths(4, 90);
    for (int Col = 0; Col < 3; ++Col)
        MarshalsDisplay->SetColWidths(Col, 75);
    MarshalsDisplay->SetColWidths(0, 60);
    MarshalsDisplay->SetColWidths(1, 130);
    // The headings are set after the widths and before any race is shown, so an empty window
    // already has its titles.
    SetupGridHeadings();
    SetupMarshals();
}

void TMainForm::ShowMakerItems()
{
    // The items are switched by an exact comparison with a single version: any other version shows
    // them.
    const bool Shown = ExeVersion != HiddenItemsVersion;
    for (const QString& Name : {QStringLiteral("ToolsLogMessage"), QStringLiteral("CompressAndSendLogFile"),
                                QStringLiteral("LogMessagelButton"), QStringLiteral("HelpPhoneHome")})
        SetItemVisible(Name, Shown);
    FacebookLink->setVisible(Shown);
    // A button this build never shows is no button of the pool: the pool offers only what a bar
    // can show, and a layout saved by a build that showed it passes over it.
    if (!Shown)
        if (QAction* Log = Item(QStringLiteral("LogMessagelButton")))
            MainStorageToolBar->removeAction(Log);
}

void TMainForm::ShowOwnWords()
{
    // Replaces the captions given in BuildMenus by ones made from the words of the preferences.
    // Before preferences are loaded the built-in captions stay. It runs at each showing and each
    // refresh, so a changed word does not need a restart.
    if (LivePreferences != nullptr) {
        const TPreferences& P = *LivePreferences;
        const auto Caption = [this](const QString& Name, const QString& Text) {
            if (QAction* Action = Item(Name))
                Action->setText(Text);
        };
        // For the phrases passed to TranslateText the user's word is joined in first and the whole
        // phrase is looked up. With "Event" as the meeting word the menu reads "Run Event" before
        // translation.
        Caption(QStringLiteral("SetupRacesButton"), TranslateText(SetupMeetingButtonCaption(P)));
        Caption(QStringLiteral("MeetingMenu"), TranslateText(QStringLiteral("Run ") + P.DescriptionMeeting));
        Caption(QStringLiteral("SetupMeetingMenu"), TranslateText(QStringLiteral("Setup, Adjust ") + P.DescriptionMeeting));
        Caption(QStringLiteral("FilePrintGrids"), P.DescriptionGridListing);
        Caption(QStringLiteral("FilePrintOverall"), P.DescriptionMeeting + QStringLiteral(" Schedule"));
        Caption(QStringLiteral("FilePrintQual"), P.DescriptionQualifyingList);
        Caption(QStringLiteral("FilePrintLegAggn"), P.DescriptionMeetingFinal + QStringLiteral(" (Leg) Combined Result"));
        Caption(QStringLiteral("FilePrintDPSFile"), P.DescriptionDriverPScore);
        Caption(QStringLiteral("MeetingStartRace"), TranslateText(QStringLiteral("&Start ") + P.DescriptionMeetingRace));
        Caption(QStringLiteral("RaceJump"), TranslateText(QStringLiteral("Set next ") + P.DescriptionMeetingRace + QStringLiteral(" to be run")));
        Caption(QStringLiteral("CancelRoundMenu"), TranslateText(QStringLiteral("&Cancel a ") + P.DescriptionMeetingRound));
        Caption(QStringLiteral("DriverChangeName"), TranslateText(QStringLiteral("&Change ") + P.DescriptionDriver + QStringLiteral("'s Name")));
    }
}

void TMainForm::FormShow()
{
    ShowOwnWords();
    // The grids' empty space takes the style's window colour, as their cells do.
    for (TtvStringGrid* Grid : {MainNextRaceStringGrid, NextRaceGrid, MarshalsDisplay}) {
        // Each grid gets its own copy of its palette with only the base colour changed. The colour
        // is taken from the application at each showing, so it follows a style chosen in between.
        QPalette Colours = Grid->palette();
        Colours.setColor(QPalette::Base, QApplication::palette().color(QPalette::Window));
        Grid->setPalette(Colours);
    }
    // The smaller size is worked out from the window's font, not from the status bar's own.
    // Showing the window again therefore gives the same size and does not shrink it step by step.
    // Six points is the lower limit.
    QFont Smaller = font();
    Smaller.setPointSizeF(qMax(6.0, Smaller.pointSizeF() - 1));
    statusBar()->setFont(Smaller);
}

void TMainForm::FormClose(TCloseAction& Action)
{
    // Closing goes through QuitProg, whichever way it was asked for: the menu, the Exit button or
    // the window's frame. When it answers false the close is called off and the window stays.
    if (!QuitProg(QStringLiteral(" ")))
        Action = caNone;
}

void TMainForm::AddMessage(const QString& Text, const QString& Options) { StatusList->AddMessage(Text, Options); }

void TMainForm::StartClock() { ClockTimer->start(); }

void TMainForm::StopClock() { ClockTimer->stop(); }

// Only the Close link on the panel hides it again.
void TMainForm::ShowAutoRestartWarning() { AutoRestartWarningPanel->show(); }

// ---------------------------------------------------------------------------------------------
// What the logic shows

void TMainForm::ShowNextRace(const TNextRaceDetails& Details)
{
    // A status text alone takes the whole width; details give the labels the room they need.
    const int Width = MainNextRaceStringGrid->viewport()->width();
    if (Details.StatusOnly) {
        // Never narrower than the text: before the window is laid out the grid is still small.
        const QFontMetrics Metrics(MainNextRaceStringGrid->font());
        int Needed = 0;
        // Looks for the widest first cell and adds 10 pixels of margin. With a viewport of 265 and
        // a text of 300 pixels the column becomes 310; with a viewport of 600 it becomes 595. The
        // second column is closed, as a status has nothing to put there.
        for (const QStringList& Row : Details.Rows)
            if (!Row.isEmpty())
                Needed = qMax(Needed, Metrics.horizontalAdvance(Row.first()) + 10);
        MainNextRaceStringGrid->SetColWidths(0, qMax(Width - 5, Needed));
        MainNextRaceStringGrid->SetColWidths(1, 0);
    } else {
        // The label column is measured by a sample text in the grid's present font, so it fits
        // after a font change. The details get the rest less 5 pixels: a viewport of 270 with
        // labels of 80 leaves 185. A grid narrower than its labels gives 0, not a negative width.
        const int Labels = QFontMetrics(MainNextRaceStringGrid->font()).horizontalAdvance(QStringLiteral("Start method: "));
        MainNextRaceStringGrid->SetColWidths(0, Labels);
        MainNextRaceStringGrid->SetColWidths(1, qMax(0, Width - Labels - 5));
    }
    // The old race may have had more rows or longer ones than the new, and writing alone would
    // leave its remains standing.
    EmptyGridRows(MainNextRaceStringGrid, 0);
    WriteGridRows(MainNextRaceStringGrid, 0, Details.Rows);
}

void TMainForm::SetNextRaceGridHeadings(const TGridHeadings& Headings) { SetGridHeadings(NextRaceGrid, Headings); }

void TMainForm::ShowNextRaceGrid(const TNextRaceGridDisplay& Grid)
{
    // Row 0 holds the headings, which SetNextRaceGridHeadings looks after, so the clearing and the
    // writing begin at row 1.
    EmptyGridRows(NextRaceGrid, 1);
    NextRaceGridCaptionPanel->setText(Grid.Caption);
    WriteGridRows(NextRaceGrid, 1, Grid.Rows);
    // Places are counted from 0 in the list of rows and from 1 in the grid, so place 0 is marked
    // in row 1. The text goes into column 2, where the cell colouring looks for it.
    for (const int Place : FreeGridPlaces(Grid.Rows))
        NextRaceGrid->SetCells(2, Place + 1, EmptyGridPlaceText);
    // The caption is changed only when the display says that calling is possible, and this is what
    // makes the button work, since its click handler goes by the caption. Otherwise the present
    // caption stays, for instance the one offering to cancel a calculation.
    if (Grid.CallGridsArmed)
        SetTranslatedCaption(CallGridsButton, MainCallGridsCaption);
}

// Any caption may be set here, but the button acts only on the two its click handler knows.
void TMainForm::ShowCallGridsCaption(const QString& Caption) { SetTranslatedCaption(CallGridsButton, Caption); }

void TMainForm::ShowMarshals(const TMarshalsDisplay& Marshals)
{
    // The headings come first because they may change the number of rows, and the clearing and
    // writing that follow work on the new size. The box is only ever made visible here: a display
    // without ShowBox leaves it as it is.
    SetGridHeadings(MarshalsDisplay, Marshals.Grid);
    EmptyGridRows(MarshalsDisplay, 1);
    WriteGridRows(MarshalsDisplay, 1, Marshals.Rows);
    MarshalsCaptionPanel->setText(Marshals.Caption);
    if (Marshals.ShowBox)
        MarshalsDisplayBox->setVisible(true);
}

void TMainForm::ShowCountdown(const QString& Text) { MeetingNextRaceStartTime->setText(Text); }

void TMainForm::ShowCountdownText(const QString& Text, int Look)
{
    // The details window is a separate form that need not exist; without it the text is dropped.
    // The main window's own countdown figure is set by ShowCountdown and does not depend on it.
    if (NextRaceDetailsForm)
        NextRaceDetailsForm->ShowCountdown(Text, Look);
}

void TMainForm::ShowPauseCaption(const QString& Caption)
{
    if (NextRaceDetailsForm)
        NextRaceDetailsForm->ShowPauseCaption(Caption);
}

void TMainForm::ShowSaveNumber(const QString& Text) { MainStatusPanelSaveNo->setText(Text); }
void TMainForm::ShowRaceMonitorPanel(const QString& Text) { RaceMonitorPanel->setText(Text); }

void TMainForm::KeepOnTop(bool Above) { SetKeptAbove(this, Above); }

void TMainForm::ShowMemoryUsage(const TMemoryDisplay& Memory)
{
    MainStatusMemPanel->setText(Memory.Text);
    // Above the red mark the panel leaves the style's look (its border too) for red on white.
    MainStatusMemPanel->setStyleSheet(
        Memory.Red ? ColourStyleSheet(ProgramColour::AlertText, Qt::white) + QStringLiteral(" border: none;") : QString());
    // Once shown the warning stays until the program is restarted; it is kept at the centre.
    if (Memory.Warning || MemoryWarningPanel->isVisibleTo(this)) {
        // The size is settled before the position, because the centre is worked out from it: in a
        // window 1150 wide the 420 wide panel goes to x = 365. This runs at each memory display
        // while the panel is shown, so it finds the centre again after the window has been
        // resized. It is raised so that no panel covers it.
        MemoryWarningPanel->adjustSize();
        MemoryWarningPanel->move((width() - MemoryWarningPanel->width()) / 2, (height() - MemoryWarningPanel->height()) / 2);
        MemoryWarningPanel->show();
        MemoryWarningPanel->raise();
    }
}

// ---------------------------------------------------------------------------------------------
// Refreshing the window

void TMainForm::UpdateMainScreen()
{
    // The full refresh after the meeting or the settings have changed; other units reach it
    // through the routine registered in the constructor. It draws the marshals, the grid and the
    // next race first, then the figures, then runs checks that are wanted once, and applies
    // captions and access last.
    LogEnter(QStringLiteral("UpdateMainScreen"));
    DisplayMarshals(0, false);
    DisplayNextRaceGrid();
    DisplayNextRace(QLatin1Char('M'), CurrentRunRace);
    ClearNextRaceDetails();
    DisplayNextRace(QLatin1Char('M'), CurrentRunRace);
    // A meeting just loaded or set up shows its own figures and date at once, not at the clock's
    // next round of them.
    DisplayMeetingInformation(MainMeetingSeconds(NowDateTime()));
    // The flag goes up before the check, so that a refresh set off while the check shows its
    // findings does not start it again.
    if (!ClashCheckDone) {
        ClashCheckDone = true;
        CheckIfClash(0, nullptr);
    }
    // These checks wait for a moment without a running race. If one is running the flag stays
    // down, and the next refresh tries again. As above, the flag is raised before the work, so
    // messages shown by the checks cannot lead back into them.
    if (!PreRaceChecksDone && RaceRunningState == RUNNING_NOTHING) {
        PreRaceChecksDone = true;
        ChkUnpaidDrs();
        ChkDisk();
        ChkEmpty();
        ChkNA();
        if (MeetingDataLoaded && LivePreferences != nullptr) {
            // The reminder needs all three: the user wants it, the race is timed by a decoder, and
            // no test has been made. Someone timing by hand is not told to test transponders.
            if (LivePreferences->WarnIfNoTranTest && IsDecoderInputMethod(LivePreferences->RaceInputMethod) && !TransponderTestDone)
                AddStatusBarMessage(QStringLiteral("A transponder test has not yet been performed"), QStringLiteral("H"));
            if (LivePreferences->WarnIfNoPrinterTest && !PrinterTestDone)
                AddStatusBarMessage(QStringLiteral("A printer test has not yet been performed"), QStringLiteral("H"));
        }
    }
    // Words chosen with the settings just applied show at once.
    ShowOwnWords();
    // Comes last, so that items of features switched off in the settings just applied disappear in
    // the same refresh.
    OnAccessChange(this);
    LogExit(QStringLiteral("UpdateMainScreen"));
}

void TMainForm::OnAccessChange(QWidget* Form)
{
    // The form may be null; it then leaves only a log line, since it cannot equal this window.
    const QString Name = QStringLiteral("OnAccessChange,") + (Form != nullptr ? Form->objectName() : QString());
    LogEnter(Name);
    // Nothing is changed while the pool is open. The user is arranging buttons then, and hiding
    // some of them would make them look lost.
    if (Form == this && LivePreferences != nullptr && !MainStorageToolBar->isVisible()) {
        const TPreferences& P = *LivePreferences;
        // One line for each option with all the items that depend on it: menu entries, whole
        // submenus and tool buttons. A new item for an optional feature belongs in the matching
        // line, or it stays visible when the feature is off. Names that are not in the table do no
        // harm.
        const QList<QPair<bool, QStringList>> Settings{
            {P.OptionsChTrees, {QStringLiteral("FilePrintChTreeOverall")}},
            {P.OptionsDatabase, {QStringLiteral("DatabaseMenu"), QStringLiteral("DataBaseButton")}},
            {P.OptionsFastest,
             {QStringLiteral("TrackRecordsPBs"), QStringLiteral("FilePrintFTD"), QStringLiteral("FilePrintFastTimesFile"),
              QStringLiteral("FilePrintRecords")}},
            {P.OptionsDriverPScore, {QStringLiteral("DriverPointScoresMenu"), QStringLiteral("FilePrintDPSFile")}},
            {P.OptionsMultipleFinals, {QStringLiteral("FilePrintLegAggn")}},
            {P.OptionsRoundsRaces, {QStringLiteral("FIlePrintRoundAggn")}},
            {P.OptionsTransponders,
             {QStringLiteral("MeetingTranTest"), QStringLiteral("TestHardwareTransponders"),
              QStringLiteral("TransponderTestButton"), QStringLiteral("TestHardwareQuickTransponders")}},
            {P.OptionsBackDoors, {QStringLiteral("BackDoorButton"), QStringLiteral("ToolsBackDoors")}},
            {P.OptionsHTMLviaLAN, {QStringLiteral("MenuUploadWebFiles")}},
            {P.OptionsFrequencies, {QStringLiteral("PrintAllFreqDisplay"), QStringLiteral("PrintListofFrequencyConversions")}},
            {P.OptionsMasterSlave, {QStringLiteral("TestHardwareMasterSlave")}},
        };
        for (const auto& [Visible, Items] : Settings)
            for (const QString& ItemName : Items)
                SetItemVisible(ItemName, Visible);
        MainStatusPanelMasterSlave->setVisible(P.OptionsMasterSlave);
        Item(QStringLiteral("AutoBackupDataArea"))->setChecked(UseBackupDataArea);
        // The drop-down hangs on the button's widget and not on its action, so it is attached
        // again after changes that may have given the bar new widgets.
        RebuildSuperPoleDropDown();
        MainButtonToolBar->update();
    }
    LogExit(Name);
}

void TMainForm::RebuildSuperPoleDropDown()
{
    // The button has a widget on the bar only while it is placed there. When the user keeps it in
    // the pool the result is null and there is nothing to hang a menu on.
    auto* Button = qobject_cast<QToolButton*>(MainButtonToolBar->widgetForAction(Item(QStringLiteral("StartRaceButton"))));
    if (Button == nullptr)
        return;
    // The button is made plain before anything is tested. Each early return below thus leaves a
    // simple Start button, and the drop-down of an earlier super pole race does not survive into
    // an ordinary one.
    Button->setMenu(nullptr);
    Button->setPopupMode(QToolButton::DelayedPopup);
    if (OverallRaceNumber == 0 || OverallRaces == nullptr || RaceData == nullptr || RaceEntries == nullptr)
        return;
    // RacePointer turns the overall number of the race into its row in the race tables; 0 means
    // that there is no such row.
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    if (Row == 0 || !RaceData->SuperPole.GetValue(Row))
        return;
    Button->setPopupMode(QToolButton::MenuButtonPopup);
    const int Cars = SuperPoleCarsOfRow(Row, LivePreferences->MaximumCarsInRace);
    // Clearing the pop-up frees the entries it owns.
    StartSuperPolePopupMenu->clear();
    // The list holds plain pointers to the entries that have just been deleted, so it is emptied
    // along with the menu before new ones are added.
    MenuItemList.clear();
    for (int E = 1; E <= Cars; ++E) {
        // Cars are numbered from 1, as in the tables. An entry reads as the car's flag, a colon
        // and the driver's name, and its click starts the session for that car. The number is
        // copied into the handler, because the loop variable has moved on by the time of the
        // click.
        auto* Entry = new QAction(LivePreferences->CarFlag.GetValue(E) + QStringLiteral(": ") + RaceEntries->Name.GetValue(Row, E),
                                  StartSuperPolePopupMenu);
        Entry->setObjectName(QStringLiteral("StartSuperPoleSession") + QString::number(E));
        Entry->setData(E);
        connect(Entry, &QAction::triggered, this, [E] { CheckStartRace(false, uint16_t(E)); });
        StartSuperPolePopupMenu->addAction(Entry);
        MenuItemList.append(Entry);
    }
    Button->setMenu(StartSuperPolePopupMenu);
}

void TMainForm::AddPrefFilesToMenuItem(QMenu* Target, bool ExcludeCurrent, bool IncludeDefault, int DisabledNumber)
{
    // Only the main menu's own list changes the current set when an item is chosen.
    std::function<void(int)> OnChoose;
    // For any other menu the routine stays empty and is passed on like that. The entries get their
    // command through this argument, so another menu that should react to a choice needs a case
    // here.
    if (Target == SetCurrentPreferencesPopupMenu)
        OnChoose = [this](int N) { SetCurrentPreferencesSubMenuClick(N); };
    ::AddPrefFilesToMenuItem(Target, ExcludeCurrent, IncludeDefault, DisabledNumber, OnChoose);
}

void TMainForm::AddPrefFilesToMenuItem(QComboBox* Target, bool ExcludeCurrent, bool IncludeDefault, int)
{
    LogEnter(QStringLiteral("AddPrefFilesToMenuItem"));
    // The set's number travels as the item's data, so it can be found whatever the text says. The
    // line marked as the start-up default is selected as it is added, when it is the last one,
    // hence the count less one. The last argument of the menu version has no use here.
    Target->clear();
    for (const TPreferenceSetLine& Line : PreferenceSetLines(ExcludeCurrent, IncludeDefault)) {
        Target->addItem(Line.Text, Line.SetNumber);
        if (Line.StartupDefault)
            Target->setCurrentIndex(Target->count() - 1);
    }
}

void TMainForm::SetCurrentPreferencesSubMenuClick(int SetNumber)
{
    ChangeCurrentPreferences(uint16_t(SetNumber), false);
}

void TMainForm::RaceJumpClick()
{
    // The single way to choosing the next race: the menu item, the tool button, the link below the
    // details and the prompt after a race all come through here.
    SetNextRaceMenuClick();
}

// ---------------------------------------------------------------------------------------------
// The clock tick

void TMainForm::ScreenTimers()
{
    // What the clock brings up (the quick test after a race) is the program's own doing.
    const TActingOnItsOwn OnItsOwn;
    LogEnter(TickLog);
    if (GetConnectionTerminating())
        return;
    // The timer stands still while a tick is worked on. Something below may open a dialog, whose
    // event loop would otherwise deliver further ticks into the middle of this one. Every normal
    // way out therefore has to start it again, through End or Stop.
    ClockTimer->stop();
    const auto End = [this] {
        ClockTimer->start();
        LogExit(TickLog);
    };
    const auto Stop = [this] { ClockTimer->start(); };
    ++ClockTickCounter;

    // One letter is added per tick up to six; the seventh empties the text and the row begins
    // again. It shows at a glance that the clock is alive.
    QString Heartbeat = MainStatusTimerPanel->text() + QLatin1Char('X');
    if (Heartbeat.size() > HeartbeatLength)
        Heartbeat.clear();
    MainStatusTimerPanel->setText(Heartbeat);

    // The time is read once and used for the whole tick, so that the countdown, the heartbeat and
    // the meeting figures agree with each other.
    const QDateTime Now = NowDateTime();
    LogText(TickLog, QStringLiteral("Now: ") + Now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    const int32_t Seconds = MainMeetingSeconds(Now);
    const int32_t Remaining = GetCountdownRemaining();
    TPreferences& P = *LivePreferences;

    if (P.RIDEScoreboardUse)
        UpdateRIDE(P.MaximumCarsInRace);
    // Asked a second time because the scoreboard update may have taken a while. This return leaves
    // the timer stopped, so no further tick follows once the connection is being ended.
    if (GetConnectionTerminating())
        return;

    const TCountdownTick Due = DecideCountdownTick(Now, Remaining);
    // A due start goes before everything else. The tick ends here, so no call, siren or display is
    // mixed into the start of the race; the rest is taken up by the next tick. DecideCountdownTick
    // only says what is due, and the lines from here on carry it out.
    if (Due.StartRace) {
        CheckStartRace(false, 0);
        Stop();
        return;
    }

    DisplayCountdown(Due.ShownMs);
    if (Due.ShowGridOnMonitors)
        MultipleMonitorsShowNextRaceGrid();
    // Slot 0 means that no call is due. The decision also names which of the two countdown sound
    // lists applies: 2 takes the second, any other value the first.
    if (Due.CallSlot != 0)
        SoundListItem(Due.CallSoundSet == 2 ? P.WavCountdown2 : P.WavCountdown1, Due.CallSlot);
    // Several sirens may fall due in one tick, and they are sounded in the order of the list.
    for (const int Siren : Due.Sirens)
        Sound(Siren == 1 ? P.WavSiren1 : P.WavSiren2);
    if (Due.CallGrids)
        CallGrids(0, true);
    // The announcement and the race's name are joined into one text and passed as a single sound.
    // The drivers follow one by one with their phonetic spelling, if the preferences want them,
    // over all the name slots of that race's row.
    if (Due.CallNextRace) {
        QString RaceName;
        GetSpokenRaceName(Due.NextRace, RaceName);
        Sound(P.WavRaceNext.SpeechText + QLatin1Char(' ') + RaceName);
        if (P.CallNextRaceDrivers) {
            const int Row = OverallRaces->RacePointer.GetValue(Due.NextRace);
            const int Slots = RaceEntries->Name.GetLength(Row);
            for (int Slot = 1; Slot <= Slots; ++Slot)
                Sound(RaceEntries->Name.GetValue(Row, Slot), RaceEntries->Phonetic.GetValue(Row, Slot));
        }
    }
    if (Due.CallResultsOpen)
        Sound(P.WavCallResultsOpen[1]);
    if (Due.CallUncheckedDrivers)
        CallUncheckedDrivers();

    if (ClockTickCounter % MemoryEveryTicks == 0)
        DisplayMemoryUsage();
    // The labels are read before this tick refreshes them, so the line records the figures the
    // user has been looking at, not the new ones.
    if (MeetingDataLoaded && ClockTickCounter % MeetingInfoEveryTicks == 0)
        LogText(TickLog, QStringLiteral("Meeting Info: ") + MeetingEstdFinish1->text() + QLatin1Char(',') + MeetingEstdFinish2->text()
                             + QLatin1Char(',') + MeetingElapsedTime->text() + QLatin1Char(',') + MeetingSlackTime->text());

    if (Due.CallReturnTransponders)
        Sound(P.WavReturnTransponders);
    if (Due.CallMarshals)
        DisplayMarshals(0, true);

    if (Due.StartQuickTest)
        StartQuickTestOnItsOwn();

    if (!Due.RaceDirector.isEmpty())
        Sound(P.WavRaceDirector.SpeechText + QLatin1Char(' ') + Due.RaceDirector);

    // Sent only between races, with fixed stand-by values for laps and race time, so that the
    // monitor still hears from the program when nothing is being timed.
    if (P.RaceMonitor && RaceRunningState == RUNNING_NOTHING) {
        LogText(TickLog, QStringLiteral("Race Monitor"));
        RaceMonitorSendHeartbeat(IdleLapsToGo, 0, Seconds, QStringLiteral(" "), IdleRaceTimeMs);
    }

    // The text behind the three equals signs is what SummariseLogLine searches for to report times
    // in a log summary; both have to be changed together. The counter goes back to 0 here, so the
    // test that follows lets the once-a-minute work through on this tick.
    if (ClockTickCounter >= TimeStampEveryTicks) {
        LogText(TickLog, QStringLiteral("Log time record"));
        LogText(TickLog, QStringLiteral("=== Logging current time- %1:%2:%3 ")
                             .arg(Now.time().hour())
                             .arg(Now.time().minute())
                             .arg(Now.time().second())
                         + Now.date().toString(QStringLiteral("dd/MM/yyyy")));
        ClockTickCounter = 0;
    }
    // Most ticks end here; one in sixty goes on to the timed messages and the meeting figures.
    if (ClockTickCounter % MeetingInfoEveryTicks != 0) {
        End();
        return;
    }
    CheckForMessages(QChar(MESSAGE_KEY_AT_TIME), 0, 0);
    DisplayMeetingInformation(Seconds);
    End();
}

void TMainForm::DisplayMeetingInformation(int32_t Seconds)
{
    LogText(TickLog, QStringLiteral("Displaying meeting schedule"));
    // Before the first race has been run, or with no start time noted, there is nothing to measure
    // from. The elapsed time line then shows an estimated duration instead.
    const bool EstimateOnly = MeetingRaces == 0 || MeetingStartSeconds == -1;
    for (QLabel* Label : {MeetingNextRaceStartTimeLabel, MeetingElapsedTimeLabel, SlackTimeDescrip, EstdFinishDescrip1,
                          EstdFinishDescrip2, EstdFinishDescrip3, SchedDescrip, RacesCompletedDescrip})
        Label->setEnabled(MeetingDataLoaded);
    const QList<QLabel*> Figures{MeetingElapsedTime, MeetingSlackTime, MeetingEstdFinish1,
                                 MeetingEstdFinish2, MeetingSchedule,  MeetingRacesCompleted};
    if (!MeetingDataLoaded) {
        LogText(TickLog, QStringLiteral("No entries made"));
        // With no meeting loaded the countdown is set to zero and the figures are emptied, so
        // nothing of a meeting that was closed remains. The captions have been greyed just above.
        DisplayCountdown(0);
        for (QLabel* Label : Figures)
            Label->clear();
        MeetingDescriptionLabel->SetText(QStringLiteral("\"Meeting Description\""));
        return;
    }
    QString Description = MeetingDescription.isEmpty() ? QStringLiteral("Meeting Description") : MeetingDescription;
    // The part of the date text up to its first blank is dropped, and the rest is put into the
    // display form. A text without a blank adds no date to the heading.
    const qsizetype Blank = MeetingDateText.indexOf(QLatin1Char(' '));
    if (Blank >= 0) {
        QString Date;
        ParseDateTimeText(QLatin1Char('P'), MeetingDateText.mid(Blank + 1), Date);
        Description += QStringLiteral("      ") + Date;
    }
    MeetingDescriptionLabel->SetText(Description);
    // Once the meeting is over its figures would only mislead, so they are emptied and the caption
    // says that it is completed.
    if (CheckMeetingOver(3) != 0) {
        EstdFinishDescrip1->setText(QStringLiteral("Meeting completed"));
        EstdFinishDescrip2->clear();
        EstdFinishDescrip3->clear();
        for (QLabel* Label : Figures)
            Label->clear();
        return;
    }
    // A meeting completed before may have left its word there.
    EstdFinishDescrip1->setText(MeetingFinishCaption);
    MeetingElapsedTimeLabel->setText(EstimateOnly ? QStringLiteral("Est'd Duration:") : QStringLiteral("Elapsed Time:"));
    // During a race the figures stay as they were: the heading and captions above are still
    // refreshed, the calculations below wait until the race is over.
    if (RaceRunningState != RUNNING_NOTHING)
        return;
    // For a start at 09:00 (32400) and a time of 11:30 (41400) the elapsed time is 9000 seconds,
    // two and a half hours. With 100 minutes of racing run, the slack is 9000 less 6000, that is
    // 50 minutes. It is never shown below zero.
    const int32_t Elapsed = Seconds - MeetingStartSeconds;
    if (!EstimateOnly)
        MeetingElapsedTime->setText(FormatTimeOfDay(false, false, true, Elapsed));
    const int32_t Slack = qMax<int32_t>(0, Elapsed - int32_t(RaceMinutesRun * 60));
    if (!EstimateOnly)
        MeetingSlackTime->setText(FormatTimeOfDay(false, false, true, Slack));
    uint16_t RacesLeft = 0;
    // A negative result means that no estimate can be given, and the estimate fields keep their
    // texts. The call also fills RacesLeft, which the last line of this method needs.
    const double Finish1 = CalculateEstimatedCompletion(false, RacesLeft, false);
    if (Finish1 >= 0) {
        if (EstimateOnly) {
            // Without a started meeting the estimate is a duration and goes into the first field.
            // In a running meeting it is a time of day and goes into the finish fields.
            MeetingElapsedTime->setText(FormatTimeOfDay(false, false, false, Finish1));
        } else {
            MeetingEstdFinish1->setText(FormatTimeOfDay(false, true, true, Finish1));
            // The second estimate takes the gaps between races into account. Its count of races
            // left goes into a variable of its own, so that the one from the first call stays as
            // it was. If this estimate fails, the method ends and the schedule and the race count
            // keep their last texts.
            uint16_t Unused = 0;
            const double Finish2 = CalculateEstimatedCompletion(false, Unused, true);
            if (Finish2 < 0)
                return;
            MeetingEstdFinish2->setText(FormatTimeOfDay(false, true, true, Finish2));
        }
    }
    if (MeetingScheduleSet) {
        // Positive while the scheduled time still lies ahead. A race planned for 14:00 (50400) at
        // 13:50 (49800) gives 600 seconds, shown as ten minutes ahead. The sign is put into words,
        // so the time itself is formatted without one; exactly on time reads as behind.
        const int32_t Ahead = int32_t(OverallRaces->ScheduleTime.GetValue(OverallRaceNumber)) - Seconds;
        MeetingSchedule->setText(FormatTimeOfDay(false, false, true, qAbs(Ahead))
                                 + (Ahead > 0 ? QStringLiteral(" (ahead) ") : QStringLiteral(" (behind)")));
    } else {
        MeetingSchedule->clear();
    }
    // The total is worked out from what has been run and what is left: 12 races run and 28 left
    // give "12 of 40". It can therefore change in the course of the meeting, for instance when a
    // round is cancelled.
    MeetingRacesCompleted->setText(QStringLiteral("%1 of %2").arg(MeetingRaces).arg(MeetingRaces + RacesLeft));
}

// ---------------------------------------------------------------------------------------------
// Messages

bool TMainForm::WindowMessage(const TWindowMessageEvent& Message)
{
    // The event is only unpacked here, so that the handling can also be called with plain values.
    return HandleWindowMessage(Message.Msg(), Message.WParam(), Message.LParam());
}

bool TMainForm::HandleWindowMessage(uint Msg, qintptr WParam, qintptr LParam)
{
    // The messages the program posts to itself: the results after a race, the quick test once they
    // are closed, are its own doing.
    const TActingOnItsOwn OnItsOwn;
    // True tells the caller that the message was dealt with, false that it is none of this
    // window's. The end of a transfer counts as dealt with although nothing is done, so that it is
    // not passed on as unknown.
    switch (Msg) {
    case WM_START_RACE: OnStartRaceMessage(); return true;
    case WM_START_OPEN_PRACTICE: OnStartPracticeMessage(); return true;
    case WM_DISPLAY_RACE_RESULTS: OnDisplayRaceResultsMessage(); return true;
    case WM_RACE_RESULTS_CLOSED: OnDisplayRaceResultsClosedMessage(); return true;
    case WM_CANCEL_RACE: OnCancelRaceMessage(); return true;
    case WM_LOAD_SLAVE_FILE: OnLoadSlaveFileMessage(); return true;
    case WM_CLOSE_RACE: OnCloseRaceMessage(); return true;
    case WM_RECEIVING_FILE: OnReceivingFileMessage(); return true;
    case WM_RECEIVED_FILE: OnReceivedFileMessage(WParam); return true;
    case WM_SEND_RESULTS_TO_MASTER: OnSendResultsToMasterMessage(); return true;
    case WM_CHANGE_NEXT_RACE: ChangeNextRaceByMessage(WParam); return true;
    case WM_EMAIL_STATUS: OnEmailStatusMessage(); return true;
    case WM_FTP_WORK_BEGIN: OnFTPWorkBeginMessage(WParam, LParam); return true;
    case WM_FTP_WORK: OnFTPWorkMessage(WParam, LParam); return true;
    case WM_FTP_WORK_END: return true;  // nothing to do at the end of a transfer
    default: return false;
    }
}

void TMainForm::OnStartRaceMessage() { CheckStartRace(false, 0); }

void TMainForm::OnStartPracticeMessage() { StartPracticeSession(true); }

void TMainForm::OnDisplayRaceResultsMessage() { DisplayResultsProc(QString(), 0, QString()); }

void TMainForm::OnCancelRaceMessage() { CheckCancelRace(0); }

void TMainForm::OnLoadSlaveFileMessage() { MasterSlaveLoadSlaveFile(); }

void TMainForm::OnCloseRaceMessage() { CheckCloseRace(2); }

void TMainForm::OnReceivingFileMessage() { MasterSlaveDisplayReceivingFile(); }

// Only the value 1 reports a file that was received; anything else is passed on as false.
void TMainForm::OnReceivedFileMessage(qintptr WParam) { MasterSlaveDisplayReceivedFile(WParam == 1); }

void TMainForm::OnSendResultsToMasterMessage() { TransferFileMasterSlave(QLatin1Char('V'), 0); }

// The race number is taken from the low 16 bits, which is the range of a race number here; higher
// bits are dropped before the conversion.
void TMainForm::ChangeNextRaceByMessage(qintptr WParam) { TakeNextRaceFromMaster(uint16_t(WParam & 0xFFFF)); }

void TMainForm::OnEmailStatusMessage()
{
    QString Text;
    // One message brings at most one text. When none is waiting, nothing is shown.
    if (!NextEmailStatus(Text))
        return;
    AddStatusBarMessage(Text, QStringLiteral("S"));
    AddTestEmailMessage(Text);
}

void TMainForm::ShowUpdateCheck(TUpdatePanelState State, const QString& Latest)
{
    // Yellow while the check runs, red when a newer build exists, green otherwise.
    const QColor Colour = State == TUpdatePanelState::Checking ? ProgramColour::UpdateChecking
                          : State == TUpdatePanelState::Newer  ? ProgramColour::UpdateNewer
                          : State == TUpdatePanelState::Current ? ProgramColour::UpdateCurrent
                                                                : QColor();
    // A state that is none of the three leaves the colour invalid, and the empty style sheet gives
    // the label back its ordinary look, with no remains of the last result.
    CurrentVersionLabel->setStyleSheet(Colour.isValid() ? ColourStyleSheet(ProgramColour::FieldText, Colour) : QString());
    CurrentVersionLabel->setText(Latest);
}

void TMainForm::OnFTPWorkBeginMessage(qintptr WParam, qintptr LParam)
{
    // The second value tells what is being transferred: 1 is a log upload, whose progress belongs
    // to the log-file window; anything else is counted as a download. The progress messages that
    // follow are told apart in the same way.
    if (LParam == 1)
        LogFilesFTPOnWorkBegin(WParam);
    else
        SetDownloadTotal(WParam);
}

void TMainForm::OnFTPWorkMessage(qintptr WParam, qintptr LParam)
{
    if (LParam == 1)
        LogFilesFTPOnWork(WParam);
    else
        ShowDownloadProgress(WParam);
}

void TMainForm::OnDisplayRaceResultsClosedMessage()
{
    LogEnter(ResultsClosedLog);
    // Everything up to the change of OverallRaceNumber still concerns the race just finished. The
    // class check and the three kinds of reminder messages need its number and round, so they must
    // stay in front of that change.
    CheckClassCompleted();
    const int RaceInRound = OverallToRaceNumberInRound(OverallRaceNumber, false);
    const int Round = OverallRaces->RoundNo.GetValue(OverallRaceNumber);
    CheckForMessages(QChar(MESSAGE_KEY_AFTER_RACE), uint16_t(RaceInRound), uint8_t(Round));
    CheckForMessages(QChar(MESSAGE_KEY_AFTER_CLASS_CHANGE), uint16_t(RaceInRound), uint8_t(Round));
    CheckForMessages(QChar(MESSAGE_KEY_AFTER_ROUND), uint16_t(RaceInRound), uint8_t(Round));
    LogText(ResultsClosedLog, QStringLiteral("NILling form"));
    LogText(ResultsClosedLog, QStringLiteral("Race Running flag off"));
    // From here on the program counts as idle, which opens the way for the figures, the idle
    // heartbeat and the checks that wait for it.
    RaceRunningState = RUNNING_NOTHING;

    LogText(ResultsClosedLog, QStringLiteral("Moving to next race"));
    // The race time is kept in milliseconds: 300000 adds 5.0 minutes. The sum is what the slack
    // time is measured against, and the race count below turns the meeting figures from an
    // estimate into measured times.
    RaceMinutesRun += double(CurrentRaceTime) / 60.0 / 1000.0;
    ++MeetingRaces;
    // The change to the next race. The setup screen, the current results and the transponder
    // emulation are brought along at once, before anything is drawn for the new race.
    OverallRaceNumber = uint16_t(GetNextRaceNumber());
    KeepNextRaceOnSetupScreen();
    UpdateCurrentResults(false);
    UpdateTransponderEmulation(false);
    LogText(ResultsClosedLog, QStringLiteral("OverallRaceNumber=") + QString::number(OverallRaceNumber));

    // The prompt comes after the automatic choice, so the user starts from the proposed race, and
    // before the displays below, so these already show what was chosen.
    if (JumpToRaceRePrompt == JUMP_REPROMPT_AFTER_RACE)
        RaceJumpClick();
    // The next tick raises this to 0, which divides by all the intervals. Memory and meeting
    // figures are thus refreshed with that tick instead of up to a minute later.
    ClockTickCounter = -1;
    LogText(ResultsClosedLog, QStringLiteral("displaying next race"));
    DisplayNextRace(QLatin1Char('M'), CurrentRunRace);
    // The Next Race Details window names the new next race too, not the race just run.
    ClearNextRaceDetails();
    LogText(ResultsClosedLog, QStringLiteral("displaying grids"));
    DisplayNextRaceGrid();
    LogText(ResultsClosedLog, QStringLiteral("displaying marshals"));
    DisplayMarshals(0, false);

    // A name of nothing but blanks counts as none, and no program is started.
    const QString Program = LivePreferences->AfterRaceExternalProgramName.trimmed();
    if (!Program.isEmpty()) {
        LogText(ResultsClosedLog, QStringLiteral("calling external program"));
        // Started with an argument list, never through a shell.
        const int Code = ExecuteFile(Program, LivePreferences->AfterRaceExternalProgramParam, false, true);
        LogText(ResultsClosedLog, QStringLiteral("external program: ") + QString::number(Code));
    }

    // The closing work is done once: the flag is asked first, and the displays above have already
    // been brought up to date. The message follows the reports, so it appears when they have been
    // dealt with.
    if (!MeetingEndProcessed && CheckMeetingOver(4) == 2) {
        ProcessEndOfMeeting();
        DisplayDialog(MeetingConcludedMessage, DialogMessages[MeetingConcludedMessage]);
    }
}

void TMainForm::BuildBackDoorsMenu()
{
    // This menu hangs on no menu bar; ToolsBackDoorsClick opens it where it is wanted. Its items
    // are in the same table as all the others, so names have to differ from those of the main
    // menus even where the command is the same.
    BackDoorsMenu = new QMenu(this);
    BackDoorsMenu->setObjectName(QStringLiteral("BackDoorsMenu"));
    connect(AddItem(BackDoorsMenu, QStringLiteral("BackDoorsAbortTimer"), QStringLiteral("&Abort Timer")),
            &QAction::triggered, this, [] { AbortTimerClick(); });
    QAction* Pause = AddItem(BackDoorsMenu, QStringLiteral("BackDoorsDelayTimer"), QStringLiteral("&Pause Timer"));
    Pause->setShortcut(QKeySequence(Qt::Key_F2));
    connect(Pause, &QAction::triggered, this, [] { ToolsTimerDelayClick(); });
    QAction* Start = AddItem(BackDoorsMenu, QStringLiteral("BackDoorsRestartTimer"), QStringLiteral("&Start Timer"));
    Start->setShortcut(QKeySequence(Qt::Key_F3));
    connect(Start, &QAction::triggered, this, [] { ToolsTimerRestartClick(); });
    connect(AddItem(BackDoorsMenu, QStringLiteral("BackDoorsInitRacedStatus"), QStringLiteral("&Reset status \"Driver has Raced\"")),
            &QAction::triggered, this, [] {
                // The command works on the driver marked on the setup screen, so without that
                // screen there is no driver to act on and it only beeps. The screen is refreshed
                // afterwards, because it shows the status just changed.
                if (!SetupMeetingsForm) {
                    SystemBeep();
                    return;
                }
                RaceEntries->HasRaced.SetValue(ScreenRaceNumber, ScreenDriverNumber, int32_t(0));
                SetupMeetingsForm->RefreshMeetingScreen(false);
            });
    connect(AddItem(BackDoorsMenu, QStringLiteral("BackDoorsQuickerGrids"), QStringLiteral("&Quicker Grid Calculations")),
            &QAction::triggered, this, [] {
                // Each click lowers the value by one and stops at zero; the next item goes to zero
                // in one step.
                if (MinimumVariation > 0)
                    --MinimumVariation;
            });
    connect(AddItem(BackDoorsMenu, QStringLiteral("BackDoorsStopGrids"), QStringLiteral("St&op Grid Calculations")),
            &QAction::triggered, this, [] { MinimumVariation = 0; });
    connect(AddItem(BackDoorsMenu, QStringLiteral("BackDoorsEnableWindows"), QStringLiteral("Emergency Unlock All Windows")),
            &QAction::triggered, this, [this] {
                // A way out when a dialog has left the program locked. The program's own dialogs
                // are removed and all other top-level windows are enabled. The dialogs are deleted
                // later, not at once, because this may be running inside the event loop of one of
                // them.
                setEnabled(true);
                for (QWidget* Window : QApplication::topLevelWidgets()) {
                    if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Window))
                        Dialog->deleteLater();
                    else
                        Window->setEnabled(true);
                }
            });
    connect(AddItem(BackDoorsMenu, QStringLiteral("BackDoorsLowerMinLap"), QStringLiteral("Change &Minimum Lap Time...")),
            &QAction::triggered, this, [] { ChangeMinimumLap(); });
    connect(AddItem(BackDoorsMenu, QStringLiteral("BackDoorsNewRaceTime"), QStringLiteral("Change Race &Duration...")),
            &QAction::triggered, this, [] {
                if (!RunRaceForm || !RunRaceForm->isVisible()) {
                    SystemBeep();
                    return;
                }
                // The race time is offered in whole minutes: 480000 milliseconds give 8. An entry
                // of 10 is stored as 600000, and -1 leaves the race time alone.
                int32_t Minutes = CurrentRaceTime / 1000 / 60;
                RequestData(QStringLiteral("Enter new race duration:"), QStringLiteral("Enter New Race Duration (in mins)"),
                            QLatin1Char('I'), Minutes);
                // Tested again because the race screen may have been closed while the question was
                // open.
                if (RunRaceForm)
                    RunRaceForm->activateWindow();
                if (Minutes != -1)
                    CurrentRaceTime = Minutes * 60000;
            });
    // Every lap problem of the race the results window shows counts as seen, then its Confirm
    // runs; without a results window in use the command only beeps.
    connect(AddItem(BackDoorsMenu, QStringLiteral("BackDoorsOkAllLapProbs"), QStringLiteral("&Confirm All Lap Problems")),
            &QAction::triggered, this, [this] {
                // Looks at the working window first and then at the one remembered when this menu
                // was opened, since the menu itself may have taken the focus. The cast gives null
                // for any other kind of window.
                auto* Results = dynamic_cast<TDisplayResultsForm*>(WorkWindow());
                if (Results == nullptr)
                    Results = dynamic_cast<TDisplayResultsForm*>(BackDoorsCalledFrom.data());
                if (Results == nullptr) {
                    SystemBeep();
                    return;
                }
                // The problem list has one number per car, counted from 1. Setting them all to 0
                // removes what is still to be looked at, and the Confirm button's own method then
                // runs just as if it had been clicked.
                TResizeInteger& Problems = Results->Race().TmpClean;
                for (int Car = 1; Car <= Problems.GetLength(); ++Car)
                    Problems.SetValue(Car, 0);
                Results->ConfirmButtonClick();
            });
    QAction* Speech = AddItem(BackDoorsMenu, QStringLiteral("BackDoorsPauseAllSpeech"), QStringLiteral("Pa&use Speech on/off"));
    Speech->setShortcut(QKeySequence(QStringLiteral("Shift+F2")));
    connect(Speech, &QAction::triggered, this, &TMainForm::ToolsSoundsPauseClick);

    auto* Warnings = new QMenu(QStringLiteral("&Warnings"), BackDoorsMenu);
    Warnings->setObjectName(QStringLiteral("BackDoorsWarnings"));
    Warnings->menuAction()->setObjectName(QStringLiteral("BackDoorsWarnings"));
    FItems.insert(QStringLiteral("BackDoorsWarnings"), Warnings->menuAction());
    BackDoorsMenu->addMenu(Warnings);
    const std::pair<QString, bool*> Switches[] = {
        {QStringLiteral("WarningsDiskSpace"), &WarnLowDiskSpace},
        {QStringLiteral("WarningsNADriver"), &WarnBlankFlagDrivers},
        {QStringLiteral("WarningsEmptyRaces"), &WarnEmptyRaces},
        {QStringLiteral("WarningsDupRes"), &WarnDuplicateResultFiles},
        {QStringLiteral("WarningsMissingFreqConv"), &WarnMissingFrequencyConversion},
        {QStringLiteral("WarningsMissingAMBrcSequenceNumbers"), &WarnMissingSequenceNumbers},
    };
    const QString Captions[] = {QStringLiteral("Low &Disk Space"), QStringLiteral("Drivers with Blank Flag"),
                                QStringLiteral("Empty Races"), QStringLiteral("Duplicate Race Result Files"),
                                QStringLiteral("Missing Freq Conversion"), QStringLiteral("Missing MyLaps sequence numbers")};
    // The two lists belong together by position, and the loop counts six of them: a new warning
    // needs a line in both, a higher count, and a line in ToolsBackDoorsClick, which sets the
    // ticks.
    for (int I = 0; I < 6; ++I) {
        QAction* Switch = AddItem(Warnings, Switches[I].first, Captions[I]);
        Switch->setCheckable(true);
        // The pointer is copied into the handler; it points to a program-wide switch and so stays
        // valid after this method has returned.
        bool* Flag = Switches[I].second;
        // The action has flipped its mark already; the switch takes the opposite of the old mark.
        connect(Switch, &QAction::triggered, this, [Flag](bool Checked) { *Flag = Checked; });
    }
}

void TMainForm::ToolsBackDoorsClick(QWidget* Button)
{
    // The option is tested here as well, so a call that does not come from the hidden menu item or
    // button, such as one from the message hook, also does nothing when back doors are switched
    // off.
    if (LivePreferences == nullptr || !LivePreferences->OptionsBackDoors)
        return;
    const std::pair<const char*, bool*> Switches[] = {
        {"WarningsDiskSpace", &WarnLowDiskSpace},        {"WarningsNADriver", &WarnBlankFlagDrivers},
        {"WarningsEmptyRaces", &WarnEmptyRaces},         {"WarningsDupRes", &WarnDuplicateResultFiles},
        {"WarningsMissingFreqConv", &WarnMissingFrequencyConversion},
        {"WarningsMissingAMBrcSequenceNumbers", &WarnMissingSequenceNumbers},
    };
    // The ticks are set from the switches at each opening, because a switch may have been changed
    // elsewhere since. Setting a tick does not set off the handlers, as these listen for a click
    // by the user.
    for (const auto& [Name, Flag] : Switches)
        Item(QString::fromLatin1(Name))->setChecked(*Flag);
    // The menu takes the focus while it shows: its commands act on the window it was opened over.
    BackDoorsCalledFrom = WorkWindow();
    // With a visible button the menu drops down from its lower left corner. Otherwise it opens
    // near the lower right corner of the window: for a frame at (100, 50) of 1150 by 720 that is
    // (1100, 670).
    if (Button != nullptr && Button->isVisible()) {
        BackDoorsMenu->popup(Button->mapToGlobal(QPoint(0, Button->height())));
        return;
    }
    const QRect Frame = frameGeometry();
    BackDoorsMenu->popup(QPoint(Frame.left() + Frame.width() - 150, Frame.top() + Frame.height() - 100));
}

void TMainForm::ConnectMeetingCommands()
{
    // Connects through Wired, so a misspelt name is reported and the remaining commands are still
    // connected.
    const auto On = [this](const QString& Name, auto Command) {
        if (QAction* Action = Wired(Name))
            connect(Action, &QAction::triggered, this, Command);
    };
    const auto OnLink = [this](QLabel* Link, auto Command) { connect(Link, &QLabel::linkActivated, this, Command); };
    // The preferences window at one page; the grid pages change what the grid shows.
    const auto PreferencesPage = [](const QString& Page, bool RefreshGrid) {
        // Gives back the command for one page. Page and flag are copied into it, because it runs
        // long after this method has ended. The grid is drawn again only after the preferences
        // window has returned, so it is drawn with the new settings.
        return [Page, RefreshGrid] {
            OpenPreferencesForm(Page, false, -1, false);
            if (RefreshGrid)
                DisplayNextRaceGrid();
        };
    };

    On(QStringLiteral("QuickSetupsNitroStartSpeechMenu"), [] { QuickSetupsNitroStartSpeechClick(); });
    On(QStringLiteral("QuickSetupsAARCMCCTieBreakMenu"), [] { QuickSetupsTieBreakClick(); });
    On(QStringLiteral("QuickSetupsCombinedMenu"), [] { QuickSetupsCombinedClick(); });

    for (const QString& Name : {QStringLiteral("MeetingPractice"), QStringLiteral("PracticeButton")})
        On(Name, [] { StartPracticeSession(true); });
    On(QStringLiteral("SetupMeetingSchedule"), [] { SetupMeetingScheduleClick(); });
    On(QStringLiteral("MeetingPrinterTest"), [] { PrintTest(); });
    On(QStringLiteral("MeetingTranTest"), [] { TestTransponders(QLatin1Char('A')); });
    On(QStringLiteral("TransponderTestButton"), [] {
        // The button asks for both requirements itself, where the menu item of the same test goes
        // straight to it. The second is not asked when the first fails, so the user gets one
        // refusal and not two.
        if (CheckCommandRequirement(QLatin1Char('T')) && CheckCommandRequirement(QLatin1Char('R')))
            TestTransponders(QLatin1Char('A'));
    });
    for (const QString& Name : {QStringLiteral("MeetingQuicktransponders"), QStringLiteral("QuickTransponderTestToolButton")})
        On(Name, [] { TestTransponders(QLatin1Char('Q')); });
    // The button triggers the menu item and has no command of its own, so a change to the item's
    // command holds for both.
    On(QStringLiteral("SetupRacesButton"), [this] { Item(QStringLiteral("SetupMeetingMenu"))->trigger(); });
    On(QStringLiteral("OverviewMenu"), [] { ShowSettingsOverview(); });
    connect(OverviewButton, &QPushButton::clicked, this, [] { ShowSettingsOverview(); });

    On(QStringLiteral("ToolsTimerDelay"), [] { ToolsTimerDelayClick(); });
    On(QStringLiteral("ToolsTimerRestart"), [] { ToolsTimerRestartClick(); });
    On(QStringLiteral("ToolsTimerNewValue"), [] { ToolsTimerNewValueClick(); });
    On(QStringLiteral("ToolsTimerAdjustDown"), [] { ToolsTimerAdjustClick(false); });
    On(QStringLiteral("ToolsTimerAdjustUp"), [] { ToolsTimerAdjustClick(true); });
    On(QStringLiteral("TimerSet10SecondsMenu"), [] { Set10SecsButtonClick(); });

    // The menu item presses the button on the grid box, so it follows the button's caption too: it
    // calls the grid, cancels a calculation or does nothing, whichever the button would do.
    On(QStringLiteral("MeetingCallGrids"), [this] { CallGridsButton->click(); });
    for (const QString& Name : {QStringLiteral("MeetingSiren"), QStringLiteral("SirenButton")})
        On(Name, [] { SoundSirenClick(); });
    for (const QString& Name : {QStringLiteral("RaceAdjustResults"), QStringLiteral("RaceRestoreButton")})
        On(Name, [] { RaceAdjustResultsClick(); });
    On(QStringLiteral("SetRaceColourTransponder"), [] { SetRaceColourTransponderClick(); });
    On(QStringLiteral("CancelRoundMenu"), [] { CancelCurrentRound(); });
    On(QStringLiteral("ProcessEndOfMeetingMenu"), [] {
        // The reports need both requirements, asked in this order, and run only when neither
        // refuses.
        if (CheckCommandRequirement(QLatin1Char('E')) && CheckCommandRequirement(QLatin1Char('O')))
            ProcessEndOfMeeting();
    });
    On(QStringLiteral("ListFreqsToolButton"), [this] { Item(QStringLiteral("ListAllUsedFrequenciesMenu"))->trigger(); });

    On(QStringLiteral("DriverPointScoresMenu"), [] { ShowDriverPointScoresWindow(); });
    On(QStringLiteral("TrackRecordsPBs"), [] { ShowTrackRecordsWindow(); });

    On(QStringLiteral("HelpPhoneHome"), [] { HelpPhoneHomeClick(); });
    On(QStringLiteral("HelpUpgradeNotes"), [] { ShowUpgradeNotes(false); });
    On(QStringLiteral("HelpHistory"), [] {
        // Memory is shown before and after the history page, so that what the page costs can be
        // seen in the status bar.
        DisplayMemoryUsage();
        ShowHelpFile(QStringLiteral("Tarvex Upgrade History"), QStringLiteral("UpgradeHistory.html"), true);
        DisplayMemoryUsage();
    });
    On(QStringLiteral("HelpOpeningScreens"), [] {
        ShowSplashScreen(false);
        if (PlayBootingSound)
            Sound(LivePreferences->WavBooting);
    });
    On(QStringLiteral("AboutMenu"), [] { AboutMenuClick(); });
    On(QStringLiteral("CheckClassCompletedMenu"), [] { CheckClassCompletedMenuClick(); });

    On(QStringLiteral("ToolsBackDoors"), [this] { ToolsBackDoorsClick(); });
    // The tool button's menu drops down from the button itself.
    On(QStringLiteral("BackDoorButton"), [this] {
        // The widget is looked up at the click, since the bar may have been rebuilt. A button
        // still in the pool has no widget on the bar; the null then makes the menu open at the
        // corner of the window.
        QAction* Button = Item(QStringLiteral("BackDoorButton"));
        ToolsBackDoorsClick(Button != nullptr ? MainButtonToolBar->widgetForAction(Button) : nullptr);
    });

    // The grid method and the flags change what the grid shows, so these two pages ask for a new
    // drawing. The speech, start and general pages do not touch it and save the work.
    OnLink(ChangeGridMethodLabel, PreferencesPage(QStringLiteral("Grids and Marshals"), true));
    OnLink(ChangeGridSoundLabel, PreferencesPage(QStringLiteral("Grids"), false));
    OnLink(FlagsNosLabel, PreferencesPage(QStringLiteral("Flags/Numbers"), true));
    OnLink(ChangeMarshalSpeechLabel, PreferencesPage(QStringLiteral("Marshalling"), false));
    // These two are plain labels without a link in their text, so they send no link signal and
    // need the click filter.
    OnClick(MasterSlaveLabel, PreferencesPage(QStringLiteral("Start"), false));
    OnClick(TransponderLabel, PreferencesPage(QStringLiteral("General Settings"), false));
}

void TMainForm::FilePrintDPSFileClick()
{
    const QString Name = QStringLiteral("MainForm.FilePrintDPSFileClick,") + PointScoreMenu->objectName();
    LogEnter(Name);
    // Deleting an action also takes it out of the menu. The items of the last opening go first, or
    // the list would grow each time the menu is opened.
    qDeleteAll(PointScoreItems);
    PointScoreItems.clear();
    // The fixed first item is put back to "(None)" and disabled. If there are no point scores it
    // stays like that, so the menu is never empty.
    QAction* First = Item(QStringLiteral("FilePrintDPSFileOpen1"));
    First->setText(QStringLiteral("(None)"));
    First->setEnabled(false);
    First->setChecked(false);
    First->setData(0);
    for (const TPointScoreMenuItem& Entry : DriverPointScoreMenuItems()) {
        QAction* Target = First;
        // The first item's enabled state doubles as the mark that it is in use. It is disabled for
        // the first entry, which therefore takes it over, and enabled for all the later ones,
        // which get actions of their own. Three entries thus make one reused item and two new
        // ones.
        if (First->isEnabled()) {
            Target = new QAction(this);
            Target->setObjectName(QStringLiteral("FilePrintDPSFile") + NumberToFileCode(uint16_t(Entry.Tag)));
            PointScoreMenu->addAction(Target);
            PointScoreItems.append(Target);
            // The tag is read from the action at the click, after it has been set below. The
            // connection ends with the action, so the next refill leaves no handler pointing at a
            // deleted one.
            connect(Target, &QAction::triggered, this, [Target] { PrintDriverPScore(Target->data().toInt()); });
        }
        Target->setEnabled(true);
        Target->setData(Entry.Tag);
        Target->setText(Entry.Caption);
        Target->setToolTip(PointScoreMenuHint);
    }
    LogExit(Name);
}

void TMainForm::WindowsClick()
{
    // The placeholder of the resource is reused by the first filling.
    if (QAction* Placeholder = Item(QStringLiteral("dummy"))) {
        // Taken out of the table before it is deleted, so that no later look-up by name can return
        // a pointer to it. At the next opening the name is no longer found and this step is
        // skipped.
        FItems.remove(QStringLiteral("dummy"));
        delete Placeholder;
    }
    // The same list as the tray menu's.
    FillWindowsMenu(WindowsMenu);
}

void TMainForm::ToolsSoundsPauseClick()
{
    // A click on the item itself has flipped its mark already: the mark follows the state.
    const bool Paused = ::ToolsSoundsPauseClick();
    // The item's tick and the link's caption are both set from the state that the sound unit
    // reports, so they agree whether the user clicked the menu, the link or the back door.
    Item(QStringLiteral("ToolsSoundsPause"))->setChecked(Paused);
    SetLinkLabelCaption(PauseSoundsLabel, PauseLinkText(Paused));
}

void TMainForm::ConnectToolsCommands()
{
    // The same helper as in ConnectMeetingCommands: names are looked up through Wired, so an
    // unknown one is reported and passed over.
    const auto On = [this](const QString& Name, auto Command) {
        if (QAction* Action = Wired(Name))
            connect(Action, &QAction::triggered, this, Command);
    };
    // A command behind the guard letters.
    const auto Guarded = [&](const QString& Name, const char* Letters, auto Command) {
        // The requirements are asked at each click and the command runs only when they are met.
        // The letters are kept as a plain pointer into the handler, so only string literals may be
        // given here: they last as long as the program.
        On(Name, [Letters, Command] {
            if (CheckCommandRequirements(Letters))
                Command();
        });
    };

    On(QStringLiteral("PrintUserDefinedReports"), [] { StartUserDefinedReports(); });
    // Buttons that run a menu item's command, guards and all.
    const auto AsItem = [&](const QString& Button, const QString& MenuItem) {
        // The handler takes the window and the item's name as copies. It runs after this method
        // has ended, when the references held by the helpers here are no longer valid.
        On(Button, [this, MenuItem] { Item(MenuItem)->trigger(); });
    };
    AsItem(QStringLiteral("UserDefinedReportsToolButton"), QStringLiteral("PrintUserDefinedReports"));
    AsItem(QStringLiteral("PrintQualToolButton"), QStringLiteral("FilePrintQual"));
    AsItem(QStringLiteral("PrintTreasurerToolButton"), QStringLiteral("FilePrintOldTreasurer"));
    On(QStringLiteral("FilePrintSignIn"), [] { PrintSignInSheets(); });
    Guarded(QStringLiteral("FilePrintGrids"), "E", [] { PrintGrids(); });
    // Goes through the menu item and so through its requirement; the button needs no guard of its
    // own.
    On(QStringLiteral("PrintGridsToolButton"), [this] { Item(QStringLiteral("FilePrintGrids"))->trigger(); });
    On(QStringLiteral("FilePrintOverall"), [] { PrintSchedule(); });
    Guarded(QStringLiteral("PrintEntriesInSurnameOrder"), "E", [] { PrintAllEntries(); });
    On(QStringLiteral("PrintListofFrequencyConversions"), [] { PrintListofFrequencyConversionsClick(); });
    Guarded(QStringLiteral("FilePrintRaceResults"), "E", [] { PrintRaceResults(0); });
    Guarded(QStringLiteral("FilePrintQual"), "E", [] { PrintQualLists(); });
    Guarded(QStringLiteral("FilePrintLegAggn"), "E", [] { PrintLegAggnLists(); });
    Guarded(QStringLiteral("FIlePrintRoundAggn"), "E", [] { PrintRoundAggnLists(); });
    Guarded(QStringLiteral("FilePrintChTreeOverall"), "E", [] { PrintChristmasTreeOverallClick(); });
    On(QStringLiteral("MenuPrintBumpUpsOverall"), [] { PrintBumpUpsOverallClick(); });
    // Two letters stand for two requirements, both of which have to be met before the list is
    // printed.
    Guarded(QStringLiteral("FilePrintFTD"), "FE", [] { PrintFTD(); });
    Guarded(QStringLiteral("FilePrintFastTimesFile"), "F", [] { PrintPersonalBests(); });
    Guarded(QStringLiteral("FilePrintSummary"), "E", [] { PrintMeetingSummary(); });
    Guarded(QStringLiteral("FilePrintPres"), "E", [] { PrintPresentation(); });
    Guarded(QStringLiteral("FilePrintRecords"), "F", [] { PrintFTRecords(); });
    // The first point score item is the one that is reused at each filling, so it is connected
    // here once and reads its tag at the click. The added ones are connected as they are made.
    connect(Wired(QStringLiteral("FilePrintDPSFileOpen1")), &QAction::triggered, this,
            [this] { PrintDriverPScore(Item(QStringLiteral("FilePrintDPSFileOpen1"))->data().toInt()); });
    // The five summaries run one routine and differ only in the letter. The full summary alone
    // asks for its requirement here, and the tool button gets the same by triggering that item.
    On(QStringLiteral("FileMeetingSummaryFullandPresentation"), [] { WriteSummary(QLatin1Char('B')); });
    Guarded(QStringLiteral("FileMeetingSummaryFullsummary"), "E", [] { WriteSummary(QLatin1Char('F')); });
    On(QStringLiteral("EventSummaryToolButton"), [this] { Item(QStringLiteral("FileMeetingSummaryFullsummary"))->trigger(); });
    On(QStringLiteral("Fullwithnofastestlaps"), [] { WriteSummary(QLatin1Char('L')); });
    On(QStringLiteral("FileMeetingSummaryPresentation"), [] { WriteSummary(QLatin1Char('P')); });
    On(QStringLiteral("FileMeetingSummaryFullwithnoDNQcheckingnoFTDs"), [] { WriteSummary(QLatin1Char('N')); });
    for (const QString& Name : {QStringLiteral("FileCreateWebFiles"), QStringLiteral("WebFilesToolButton")})
        Guarded(Name, "E", [] { CreateWebFiles(false); });
    Guarded(QStringLiteral("MenuUploadWebFiles"), "E", [] { UploadWebFilesToServer(QString()); });
    On(QStringLiteral("MenuUploadMyLaps"), [] { UploadToMyLapsClick(); });
    Guarded(QStringLiteral("FilePrintTreasurer"), "E", [] { PrintTreasurer(); });
    Guarded(QStringLiteral("FilePrintOldTreasurer"), "E", [] { PrintOldTreasurer(); });
    Guarded(QStringLiteral("PrintMembershipReceiptReport"), "B", [] { PrintMembershipReceipts(); });
    // The printer is logged only when the dialog was accepted.
    On(QStringLiteral("FilePrinterSetup"), [this] {
        if (PrinterSetupDialog(this))
            LogText(QStringLiteral("MainForm.FilePrinterSetupClick"), QStringLiteral("Printer: ") + PrinterChoice().PrinterName);
    });

    for (const QString& Name : {QStringLiteral("AllData1"), QStringLiteral("ViewDriversToolButton")})
        Guarded(Name, "E", [] { ShowAllDriverData(); });
    Guarded(QStringLiteral("DriverChangeName"), "E", [this] {
        // The access settings are applied again after the change of name, which also rebuilds the
        // super pole list with the drivers' names.
        ChangeName();
        OnAccessChange(this);
    });
    On(QStringLiteral("ShowHTMLviaEmailDriversMenu"), [] { ReSendHTMLviaEmail(); });
    On(QStringLiteral("CleanoutHTMLviaLANfilesMenu"), [] { SetupServices().CleanOutHTMLviaLANFolder(); });
    On(QStringLiteral("CopyOldDataMenu"), [] { CopyOldDataArea(true); });
    On(QStringLiteral("ToolsRestart"), [] { ToolsRestartClick(); });
    On(QStringLiteral("ChangeDataAreaMenu"), [] { ChangeDataAreaClick(); });
    On(QStringLiteral("LogMessagelButton"), [] { LogUserMessage(); });
    Guarded(QStringLiteral("ToolsSettingsBackup"), "E", [] { BackupSettingsFiles(); });
    // The click has already flipped the tick, but the command may end with another state. The tick
    // is therefore set to what the command returns.
    On(QStringLiteral("AutoBackupDataArea"), [this] { Item(QStringLiteral("AutoBackupDataArea"))->setChecked(AutoBackupDataAreaClick()); });
    On(QStringLiteral("SetBackupDataArea"), [] { SetBackupDataAreaClick(); });
    On(QStringLiteral("BackuptoDataArea"), [] { InitialCopyFileToBackupDataArea(); });
    On(QStringLiteral("MobileInterfaceMenu"), [] { MobileInterfaceMenuClick(); });
    On(QStringLiteral("LanguageTranslationMenu"), [] { OpenLanguageTranslationEditor(); });

    On(QStringLiteral("TestHardwarePrinter"), [] { PrintTest(); });
    // The requirements stand in front of the menu item here, because that item starts the test
    // without asking.
    Guarded(QStringLiteral("TestHardwareTransponders"), "TR", [this] { Item(QStringLiteral("MeetingTranTest"))->trigger(); });
    On(QStringLiteral("TestHardwareQuickTransponders"), [] { TestTransponders(QLatin1Char('Q')); });
    On(QStringLiteral("ToolsSoundsFlush"), [] { SoundPurge(); });
    On(QStringLiteral("ToolsSoundsPause"), [this] { ToolsSoundsPauseClick(); });
    for (const QString& Name : {QStringLiteral("TestHardwareSoundsCheck"), QStringLiteral("CheckSoundsToolButton")})
        On(Name, [] { TestSoundSystem(); });
    On(QStringLiteral("TestHardwareSiren"), [] { SoundSirenClick(); });
    On(QStringLiteral("TestHardwareRaceStart"), [] { TestHardwareRaceStartClick(); });
    On(QStringLiteral("TestHardwareCallClasses"), [] { TestHardwareCallClassesClick(); });
    // Presses the same button as the meeting menu does, so the test depends on the caption in the
    // same way and needs a grid that has been shown.
    On(QStringLiteral("TestHardwareCallGrids"), [this] { CallGridsButton->click(); });
    for (const QString& Name : {QStringLiteral("TestHardwareRequestSlaveAcknowledgment"), QStringLiteral("SlaveAckToolButton")})
        On(Name, [] { RequestSlaveAcknowledgmentClick(); });
    for (const QString& Name : {QStringLiteral("TestHardwareStartRaceOnSlave"), QStringLiteral("SlaveRaceToolButton")})
        On(Name, [] { StartRaceOnSlaveClick(); });
    On(QStringLiteral("TestHardwareSendPrefsToSlave"), [] { SendPreferencesToSlaveClick(); });
    On(QStringLiteral("TestHardwareSendEntriesToSlave"), [] { SendEntriesToSlaveClick(); });
    On(QStringLiteral("TestHardwareSendRaceResultsToSlave"), [] { SendRaceResultsToSlaveClick(); });
    On(QStringLiteral("TestHardwareRecoverRaceResultsFromSlave"), [] { RecoverRaceResultsFromSlaveClick(); });
    for (const QString& Name : {QStringLiteral("TransponderEmulationMenu"), QStringLiteral("TransponderEmulationToolButton")})
        On(Name, [] { SetupTransponderEmulation(false); });
    On(QStringLiteral("TransponderRawDataMenu"), [] { ShowTransponderRawData(); });
    On(QStringLiteral("ShowAllAMBrcNumbers"), [] { ListAllAMBrcNumbers(); });
    // The command returns the letters of the chosen destinations, and the button's picture and tip
    // follow from them at once.
    for (const QString& Name : {QStringLiteral("ToolsOutput"), QStringLiteral("PrinterRedirectionToolButton")})
        On(Name, [this] { SetOutputDestinationImage(ToolsOutputClick()); });
}

void TMainForm::SetOutputDestinationImage(const QString& Letters)
{
    QAction* Button = Item(QStringLiteral("PrinterRedirectionToolButton"));
    if (!Button)
        return;
    // The letters are reduced to the number of a picture, which is also kept as a property of the
    // button, so the choice can be read back without comparing pictures. The tip shows the letters
    // themselves.
    const int ImageIndex = OutputDestinationImageIndex(Letters);
    Button->setIcon(OutputDestinationPicture(ImageIndex));
    Button->setProperty("ImageIndex", ImageIndex);
    Button->setToolTip(QStringLiteral("Output: ") + Letters);
    // The picture stands as the bar places its buttons' pictures (its Text labels setting): a
    // look of its own would last only until the bar is laid out again.
}
