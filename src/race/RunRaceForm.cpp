/*
 * Shows a race or practice in a window and passes the operator's clicks and typed keys on to the
 * race. BuildControls makes the fixed widgets once; PrepareControls and the Arrange, Prepare and
 * Set methods then fit them to a session, and RunRaceTimer drives the session's tick. Click
 * handlers mostly call free functions of the race, and what the race wants seen comes back through
 * methods such as ShowPaused, ShowProgress and ShowAlarm. The same class also serves the two
 * further screens, told apart by FMonitorKind, which copy texts, times and grid cells from the
 * operator's window. Practice by class keeps a heading and a grid per class in
 * PracticeByClassWindow, indexed by the class window's number.
 */
#include "race/RunRaceForm.h"
#include "kit/tvColours.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvSplitter.h"
#include "kit/tvControlBar.h"
#include "kit/tvToolBar.h"
#include "kit/tvLog.h"
#include "kit/tvNamedControls.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "progression/DriverRaceRows.h"
#include "race/PassingIntake.h"
#include "race/LapRegistration.h"
#include "race/PracticeGrids.h"
#include "race/RaceGridRefresh.h"
#include "race/RaceStart.h"
#include "race/CloseRace.h"
#include "race/CurrentStandings.h"
#include "race/FinishRules.h"
#include "race/RaceTick.h"
#include "race/RaceWaits.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvFolderChooser.h"
#include "decoder/MissedTransponderDialog.h"
#include "race/RaceCommands.h"
#include "model/PassingStatus.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RaceCodes.h"
#include "platform/WindowMessages.h"
#include "progression/ClassGroups.h"
#include "progression/RequestData.h"
#include "race/RaceSession.h"
#include "race/RaceState.h"
#include "race/LiveOutputs.h"
#include "race/MultipleMonitors.h"
#include "race/PracticeSessionForm.h"
#include "kit/tvWindowUtilities.h"
#include "setup/FrequencyListForm.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QComboBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <utility>
#include <cmath>

// These pointers turn null by themselves when their window is destroyed, so the code tests them
// before use and needs no notice of the window's end.
QPointer<TRunRaceForm> RunRaceForm;
QPointer<TRunRaceForm> MultipleMonitorsNormalRaceForm;
QPointer<TRunRaceForm> MultipleMonitorsSimpleRaceForm;

namespace {

const QString RunRaceFormName = OperatorRaceScreenName;
// The race grid's columns: position, car, ID, mark, name, laps, time, last lap, gaps,
// frequency, second ID, comments.
constexpr int RaceGridColumns = RaceGridColumnCount;
constexpr int HistoryGridColumns = 5;
// Name, class, lap time, best laps.
constexpr int PracticeEachLapColumns = 4;
// A practice class grid when it is made: rows and the widths of its columns (the last for the
// rest).
constexpr int PracticeClassGridRows = 21;
// Marks the heading viewport of a practice class grid with its grid.
const char* const PracticeGridProperty = "PracticeClassGrid";
const QList<int> PracticeClassColumnWidths = {25, 90, 45, 45, 55, 55};

// A class of the meeting that is not to be shown in practice.
bool HiddenFromPractice(const QString& ClassName)
{
    // A class that is not in the table gives no row and counts as one to be shown.
    const int Row = GetClass(ClassName, QChar(AnyGroup));
    return Row > 0 && !RaceData->ShowInPractice.GetValue(Row);
}
const QStringList HistoryHeadings = {QStringLiteral("Decoder"), QStringLiteral("#"), QStringLiteral("Car"),
                                     QStringLiteral("Hits"), QStringLiteral("Status")};
// The progress bar's thickness at 120 dots an inch.
constexpr double ProgressBarWidthAt120 = 16;
constexpr double ProgressBarHeightAt120 = 21;
constexpr double ReferenceDotsPerInch = 120;
// A missed transponder's text and its number of passings.
constexpr int MissedGridColumns = 2;
// The status panels' widths; the last holds the tick indicator.
constexpr int StatusPanelWidths[] = {250, 250, 150, 60};
const QString TickIndicatorText = QStringLiteral("Timer");
const QString PauseCaption = QStringLiteral("Pause");
const QString UnPauseCaption = QStringLiteral("un Pause");
// The remaining time label is made wide enough for this.
const QString RemainingTimeWidthText = QStringLiteral("999m 99.99s");
// The share of the simple screen's height the time left takes, beside the cars' grid's 1.
constexpr int SimpleTimeShare = 1;
// The least height of the simple screen's time left, in its cars' rows: it reads larger than they do.
constexpr int SimpleTimeLeastRows = 2;
// The driver's name cell, where an enduro car's team drivers open.
constexpr int EnduroNameColumn = 4;
// The least opening size; on a larger screen the window opens over the whole work area, so
// that every column is in sight. A saved rectangle then takes its place.
constexpr int OpeningWidth = 980;
constexpr int OpeningHeight = 720;
// The estimate labels sit above the panel until the tick places them.
constexpr int EstimateLabelFontSize = 14;
constexpr int EstimateLabelHiddenTop = -20;
constexpr int EstimatePanelWidth = 32;
// The right-hand panel gives the race grid its room down to this width.
constexpr int RightPanelLeastWidth = 40;
constexpr int TimeLabelFontSize = 16;

QLabel* RunRaceMakeLabel(const QString& Name, const QString& Text, QWidget* Parent) { return MakeNamedLabel(Name, Text, Parent); }

TtvStringGrid* RunRaceMakeGrid(const QString& Name, int Columns, int Rows, int FixedRows, QWidget* Parent)
{
    return MakeNamedGrid(Name, Columns, Rows, FixedRows, Parent);
}

QWidget* RunRaceMakePanel(const QString& Name, QWidget* Parent) { return MakeNamedPanel(Name, Parent); }

} // namespace

TRunRaceForm::TRunRaceForm(QWidget* Parent) : TtvFormScreen(Parent)
{
    setObjectName(RunRaceFormName);
    setWindowTitle(RunRaceFormCaption);
    BuildControls();
}

TRunRaceForm::~TRunRaceForm()
{
    RaceSession().ScreenGone(this);
    // The prompt is made without a parent, so it would not go with this window; its buttons are
    // also connected to this object. It has to be closed here.
    HideSuperPolePrompt();
}

TRaceView* OpenRunRaceScreen()
{
    CreateForm(RunRaceForm, false, false, false);
    RunRaceForm->setWindowTitle(RunRaceFormCaption);
    return RunRaceForm.data();
}

TRaceView* NormalMonitorRaceView() { return MultipleMonitorsNormalRaceForm.data(); }

namespace {

// The race's questions as the kit's dialogs ask them.
class TRaceDialogAnswers final : public TRaceQuestions {
public:
    void ShowError(const QString& Text) override { PopupError(Text); }
    void ShowMessage(const QString& Text) override { PopupOk(Text); }
    void ShowNotice(const QString& Text) override { PopupDisplay(Text); }
    bool AskYesNo(const QString& Caption, const QString& Question) override { return PopupAskYesNo(Caption, Question); }
    int AskButtons(const QString& Caption, const QString& Heading, const QString& Buttons) override
    {
        return PopupAskButtons(Caption, Heading, Buttons);
    }
    bool AskPassword(const QString& Prompt, QString& Typed) override
    {
        return RequestData(Prompt, QStringLiteral("Password"), QLatin1Char('P'), Typed);
    }
    int AskWholeNumber(const QString& Caption, const QString& Prompt, int Proposed) override
    {
        // Starts as the proposal, so that is what comes back when the dialog leaves the number
        // alone.
        int32_t Number = Proposed;
        RequestData(Prompt, Caption, QLatin1Char('I'), Number);
        return Number;
    }
    bool AskFolder(const QString& Heading, QString& Folder) override
    {
        return GetDirectory(Heading, Folder, QString(), QStringLiteral("N"));
    }
    TPracticeChoice AskPracticeSessions(const TPracticeChooserOptions& Options,
                                        const QList<TPracticeSessionEntry>& Sessions,
                                        const QList<TPracticeDriverEntry>& Drivers) override
    {
        return ChoosePracticeSessions(Options, Sessions, Drivers);
    }
};

} // namespace

TRaceQuestions* RaceDialogs()
{
    // One object for the whole run of the program. It keeps no state, and callers borrow the
    // pointer and must not delete it.
    static TRaceDialogAnswers Dialogs;
    return &Dialogs;
}

// The allocation window of the "Allocate" label.
TSeam<TAllocateDialogRoutine> AllocateDialog{
    [](const QStringList& Transponders, int Selected, const QStringList& Drivers, int& Transponder, int& Driver) {
        // Transponder goes in as the line to select and comes back as the line chosen, so it is
        // preset before the dialog opens.
        Transponder = Selected;
        return ShowAllocationDialog(AllocateCaption, AllocateHeading, Transponders, Drivers, Transponder, Driver);
    }};

TtvTextCells* TRunRaceForm::PracticeClassCells(int Number) const
{
    // Null for a number without a window. The cells stay owned by the class window's entry; the
    // caller only borrows them.
    return Number >= 0 && Number < PracticeByClassWindow.size() ? PracticeByClassWindow[Number].Cells.get() : nullptr;
}

void TRunRaceForm::SetRaceGridRowHeights()
{
    TtvStringGrid& Grid = *RunRaceStringGrid;
    // The window's first making resets every row to the default height.
    Grid.HandleNeeded();
    // The line count of row 0 goes into the heights, so the headings have to be in the grid before
    // this method runs.
    const TRaceGridRowHeights Heights =
        RaceGridRowHeights(Grid.DefaultRowHeight(), RacePreferences->RaceLargerFontSize,
                           QFontMetrics(Grid.font()).lineSpacing(), HeadingLineCount(Grid.Rows(0)));
    Grid.SetRowHeights(0, Heights.Heading);
    for (int Row = 1; Row < Grid.RowCount(); ++Row)
        Grid.SetRowHeights(Row, Heights.Row);
}

void TRunRaceForm::DisableOtherWindows() { DisableAllForms(this); }
void TRunRaceForm::EnableOtherWindows() { EnableAllForms(); }

void TRunRaceForm::ShowScreen()
{
    // The screen of a race or practice the program opens (a start, a race taken up after a crash)
    // is the window worked in from now on: a box closed after it gives the keys back to it.
    ShowForm(false, false);
    // A floating tool bar is a window of its own: it comes and goes with the screen.
    if (TtvToolDockForm* Window = RunRaceToolBar->FloatingWindow(); Window && !RunRaceToolBar->isHidden())
        Window->show();
}

void TRunRaceForm::HideScreen()
{
    // Only the floating window is hidden and the bar's own flag is left alone; ShowScreen reads
    // that flag to decide whether the window comes back.
    if (TtvToolDockForm* Window = RunRaceToolBar->FloatingWindow())
        Window->hide();
    hide();
}

void TRunRaceForm::CloseScreen() { close(); }

bool TRunRaceForm::ScreenShown() const { return isVisible(); }

// Runs once, from the constructor. The order counts: the panels and grids come before the cell
// adapters made on them, the menus before the buttons that open them, and the tool bar's automatic
// size last. The object names set here matter as well, since ControlShown and ToolButtonShown find
// controls by them.
void TRunRaceForm::BuildControls()
{
    // The tool bar docks in a control bar along the top, or floats where the layout file says;
    // hidden, a right click on the race grid pops it up again.
    RunRaceControlBar = new TtvControlBar(this);
    RunRaceControlBar->setObjectName(QStringLiteral("RunRaceControlBar"));
    RunRaceControlBarHolder = HostControlBar(this, Qt::TopToolBarArea, RunRaceControlBar);
    RunRaceToolBar = new TtvToolbar(RunRaceControlBar);
    RunRaceToolBar->setObjectName(QStringLiteral("RunRaceToolBar"));
    RunRaceToolBar->setWindowTitle(QStringLiteral("Race"));
    RunRaceToolBar->SetOwnerFormWidget(this);
    // Stays disabled until EnableToolBar; FormShow disables it again when the screen is shown
    // while the timer stands.
    RunRaceToolBar->setEnabled(false);
    ForceFinishToolButton = RunRaceToolBar->addAction(QStringLiteral("Finish"), this, &TRunRaceForm::Forcefinish1Click);
    ForceFinishToolButton->setObjectName(QStringLiteral("ForceFinishToolButton"));
    CancelToolButton = RunRaceToolBar->addAction(QStringLiteral("Stop"), this, &TRunRaceForm::CancelAndRestart2Click);
    CancelToolButton->setObjectName(QStringLiteral("CancelToolButton"));
    PauseButton = RunRaceToolBar->addAction(PauseCaption, this, &TRunRaceForm::PauseButtonClick);
    PauseButton->setObjectName(QStringLiteral("PauseButton"));
    PauseButton->setCheckable(true);
    ToggleAutoToolButton = RunRaceToolBar->addAction(QStringLiteral("Auto"), this, &TRunRaceForm::ToggleAutoToolButtonClick);
    ToggleAutoToolButton->setObjectName(QStringLiteral("ToggleAutoToolButton"));
    ToggleAutoToolButton->setCheckable(true);
    // The button's checked state is itself the setting: AutomaticCallsOn reads it from here, so
    // automatic calls are on from the start.
    ToggleAutoToolButton->setChecked(true);
    ListAllUsedFrequenciesToolButton = RunRaceToolBar->addAction(QStringLiteral("List"));
    ListAllUsedFrequenciesToolButton->setObjectName(QStringLiteral("ListAllUsedFrequenciesToolButton"));
    connect(ListAllUsedFrequenciesToolButton, &QAction::triggered, this,
            [] { ShowFrequencyList(TFrequencyListSource::RaceWindow); });
    // The race's own commands; practice hides them (ArrangeToolBar).
    ExtraLap = RunRaceToolBar->addAction(QStringLiteral("Extra &lap"));
    ExtraLap->setObjectName(QStringLiteral("ExtraLap"));
    LapLess = RunRaceToolBar->addAction(QStringLiteral("Lap less"));
    LapLess->setObjectName(QStringLiteral("LapLess"));
    CallPlacesToollButton = RunRaceToolBar->addAction(QStringLiteral("Call Pos"), this, &TRunRaceForm::CallPlacesToolButtonClick);
    CallPlacesToollButton->setObjectName(QStringLiteral("CallPlacesToollButton"));
    CallGapsToolButton = RunRaceToolBar->addAction(QStringLiteral("Call Gaps"), this, &TRunRaceForm::CallGapsToolButtonClick);
    CallGapsToolButton->setObjectName(QStringLiteral("CallGapsToolButton"));
    BlackFlagButton = RunRaceToolBar->addAction(QStringLiteral("Black"));
    BlackFlagButton->setObjectName(QStringLiteral("BlackFlagButton"));
    UserCallToolButton = RunRaceToolBar->addAction(QStringLiteral("Bummer!"));
    UserCallToolButton->setObjectName(QStringLiteral("UserCallToolButton"));
    NewKartToolButton = RunRaceToolBar->addAction(QStringLiteral("New Kart"), this, &TRunRaceForm::NewKartToolButtonClick);
    NewKartToolButton->setObjectName(QStringLiteral("NewKartToolButton"));
    NewKartToolButton->setVisible(false);
    ChangeTransponderColourPanel = RunRaceMakeLabel(QStringLiteral("ChangeTransponderColourPanel"), QStringLiteral("Colours"), RunRaceToolBar);
    // A widget placed in a tool bar is shown and hidden through its action, not directly, so the
    // action that addWidget returns is kept for ArrangeToolBar.
    ChangeTransponderColourAction = RunRaceToolBar->addWidget(ChangeTransponderColourPanel);
    ChangeRacePreferencesPanel = RunRaceMakeLabel(QStringLiteral("ChangeRacePreferencesPanel"), QStringLiteral("Preferences"), RunRaceToolBar);
    ChangeRacePreferencesAction = RunRaceToolBar->addWidget(ChangeRacePreferencesPanel);
    for (QLabel* Panel : {ChangeTransponderColourPanel, ChangeRacePreferencesPanel}) {
        Panel->setFrameShape(QFrame::StyledPanel);
        Panel->setMargin(3);
        // A label has no clicked signal; eventFilter turns the release of the mouse on it into the
        // click.
        Panel->installEventFilter(this);
    }

    auto* Central = new QWidget(this);
    auto* Column = new QVBoxLayout(Central);
    Column->setContentsMargins(2, 2, 2, 2);
    Column->setSpacing(2);

    // The race's name on the left, the clock on the right.
    RunRaceTopControlBar = RunRaceMakePanel(QStringLiteral("RunRaceTopControlBar"), Central);
    auto* Top = new QHBoxLayout(RunRaceTopControlBar);
    Top->setContentsMargins(4, 2, 4, 2);
    RaceDetailsLabel = RunRaceMakeLabel(QStringLiteral("RaceDetailsLabel"), QString(), RunRaceTopControlBar);
    QFont Big = RaceDetailsLabel->font();
    Big.setPointSize(TimeLabelFontSize);
    Big.setBold(true);
    RaceDetailsLabel->setFont(Big);
    Top->addWidget(RaceDetailsLabel, 1);
    // Shown once the improvers flash: it says what the flashing red marks mean.
    ImprovingLabel = RunRaceMakeLabel(QStringLiteral("ImprovingLabel"), QStringLiteral("Improving"), RunRaceTopControlBar);
    ImprovingLabel->setFont(Big);
    ImprovingLabel->setVisible(false);
    Top->addWidget(ImprovingLabel);
    ElapsedLabel = RunRaceMakeLabel(QStringLiteral("ElapsedLabel"), QString(), RunRaceTopControlBar);
    ElapsedTimeLabel = RunRaceMakeLabel(QStringLiteral("ElapsedTimeLabel"), QString(), RunRaceTopControlBar);
    RemainingLabel = RunRaceMakeLabel(QStringLiteral("RemainingLabel"), QString(), RunRaceTopControlBar);
    RemainingTimeLabel = RunRaceMakeLabel(QStringLiteral("RemainingTimeLabel"), QString(), RunRaceTopControlBar);
    for (QLabel* Label : {ElapsedLabel, ElapsedTimeLabel, RemainingLabel, RemainingTimeLabel}) {
        Label->setFont(Big);
        Top->addWidget(Label);
    }
    Column->addWidget(RunRaceTopControlBar);

    ProgressHolderH = RunRaceMakePanel(QStringLiteral("ProgressHolderH"), Central);
    // Both progress holders start without size. SetProgressDisplay opens them, and ShowProgress
    // tells by their size which way the bar runs.
    ProgressHolderH->setFixedHeight(0);
    // Has to stay a label, because ShowProgress casts it back to QLabel to write the percentage.
    ProgressPanel = RunRaceMakeLabel(QStringLiteral("ProgressPanel"), QString(), ProgressHolderH);
    ProgressPanel->setAutoFillBackground(true);
    // The bar is in no layout; its geometry is set by hand each time the progress changes.
    ProgressPanel->setGeometry(0, 0, 0, 0);
    Column->addWidget(ProgressHolderH);

    auto* Middle = new QHBoxLayout();
    ProgressHolderV = RunRaceMakePanel(QStringLiteral("ProgressHolderV"), Central);
    ProgressHolderV->setFixedWidth(0);
    Middle->addWidget(ProgressHolderV);

    RaceSplitter = new TtvSplitter(Qt::Horizontal, Central);
    RaceSplitter->setObjectName(QStringLiteral("RaceSplitter"));
    auto* GridHolder = new QWidget(RaceSplitter);
    auto* GridColumn = new QVBoxLayout(GridHolder);
    GridColumn->setContentsMargins(0, 0, 0, 0);
    GridColumn->setSpacing(0);
    // The estimated lap markers run down a strip beside the cars, top to bottom through the lap.
    auto* RaceRow = new QHBoxLayout();
    RaceRow->setContentsMargins(0, 0, 0, 0);
    RaceRow->setSpacing(0);
    CurrentLapPanel = RunRaceMakePanel(QStringLiteral("CurrentLapPanel"), GridHolder);
    CurrentLapPanel->setFixedWidth(EstimatePanelWidth);
    CurrentLapPanel->setVisible(false);
    RaceRow->addWidget(CurrentLapPanel);
    RunRaceStringGrid = RunRaceMakeGrid(QStringLiteral("RunRaceStringGrid"), RaceGridColumns, 2, 1, GridHolder);
    RunRaceStringGrid->SetOptions(DefaultGridOptions | goColSizing);
    RunRaceStringGrid->SetControlOwnColumnWidths(true);
    RunRaceStringGrid->installEventFilter(this);
    // Key presses arrive at the grid itself and mouse presses at its viewport, so the filter has
    // to sit on both.
    RunRaceStringGrid->viewport()->installEventFilter(this);
    // The window's own select handler stays in charge once the grid has had the focus.
    RunRaceStringGrid->SetUseOwnSelect(true);
    RunRaceStringGrid->OnSelectCell = [this](TtvStringGrid*, int Col, int Row, bool&) {
        if (Col == EnduroNameColumn)
            ShowEnduroDrivers(Row);
    };
    RunRaceStringGrid->OnGetCellColor = [this](TtvStringGrid*, int Row, int Col, TGridDrawState, QBrush& Brush,
                                               QFont& Font, QColor& FontColor, QChar&) {
        RunRaceStringGridGetCellColor(Row, Col, Brush, Font, FontColor);
    };
    RaceRow->addWidget(RunRaceStringGrid, 1);
    // Above the cars, where the operator looks: hidden until there is an alarm.
    AlarmLabel = new QLabel(GridHolder);
    AlarmLabel->setObjectName(QStringLiteral("AlarmLabel"));
    AlarmLabel->setAlignment(Qt::AlignCenter);
    AlarmLabel->setWordWrap(true);
    AlarmLabel->setStyleSheet(ColourStyleSheet(ProgramColour::AlarmText, ProgramColour::Alarm)
                              + QStringLiteral(" font-size: 28pt; font-weight: bold; padding: 8px;"));
    AlarmLabel->setVisible(false);
    GridColumn->addWidget(AlarmLabel);
    GridColumn->addLayout(RaceRow, 1);
    RunRaceScrollBox = RunRaceMakePanel(QStringLiteral("RunRaceScrollBox"), GridHolder);
    auto* PracticeColumns = new QHBoxLayout(RunRaceScrollBox);
    PracticeColumns->setContentsMargins(0, 0, 0, 0);
    LeftPracticePanel = RunRaceMakePanel(QStringLiteral("LeftPracticePanel"), RunRaceScrollBox);
    RightPracticePanel = RunRaceMakePanel(QStringLiteral("RightPracticePanel"), RunRaceScrollBox);
    PracticeColumns->addWidget(LeftPracticePanel, 1);
    PracticeColumns->addWidget(RightPracticePanel, 1);
    RunRaceScrollBox->setVisible(false);
    // With practice by class on, the class windows take three parts of the spare height and the
    // grid of single laps below them one.
    GridColumn->addWidget(RunRaceScrollBox, 3);
    PracticeEachLapStringGrid =
        RunRaceMakeGrid(QStringLiteral("PracticeEachLapStringGrid"), PracticeEachLapColumns, 2, 1, GridHolder);
    PracticeEachLapStringGrid->setVisible(false);
    GridColumn->addWidget(PracticeEachLapStringGrid, 1);
    RaceSplitter->addWidget(GridHolder);

    RightHolderPanel = RunRaceMakePanel(QStringLiteral("RightHolderPanel"), RaceSplitter);
    auto* Right = new QVBoxLayout(RightHolderPanel);
    Right->setContentsMargins(0, 0, 0, 0);
    BuildRacePreferencesBox();
    Right->addWidget(ChangeRacePreferencesGroupBox);
    HistoryStringGrid = RunRaceMakeGrid(QStringLiteral("HistoryStringGrid"), HistoryGridColumns, 2, 1, RightHolderPanel);
    HistoryStringGrid->OnGetCellColor = [this](TtvStringGrid*, int Row, int, TGridDrawState, QBrush& Brush, QFont&,
                                               QColor& FontColor, QChar&) {
        HistoryStringGridGetCellColor(Row, Brush, FontColor);
    };
    Right->addWidget(HistoryStringGrid, 3);
    AllocateMissingLabel = RunRaceMakeLabel(QStringLiteral("AllocateMissingLabel"), QStringLiteral("Allocate"), RightHolderPanel);
    AllocateMissingLabel->setFrameShape(QFrame::StyledPanel);
    AllocateMissingLabel->setMargin(3);
    AllocateMissingLabel->installEventFilter(this);
    Right->addWidget(AllocateMissingLabel);
    // Made without rows; AllocateMissingLabelClick passes on -1 as the row while it is empty.
    MissedTranspondersStringGrid =
        RunRaceMakeGrid(QStringLiteral("MissedTranspondersStringGrid"), MissedGridColumns, 0, 0, RightHolderPanel);
    Right->addWidget(MissedTranspondersStringGrid, 1);
    RaceSplitter->addWidget(RightHolderPanel);
    // The right-hand panel keeps the width the operator gave it.
    RaceSplitter->SetControlComp(RightHolderPanel);
    RaceSplitter->setStretchFactor(0, 4);
    RaceSplitter->setStretchFactor(1, 1);
    Middle->addWidget(RaceSplitter, 1);
    Column->addLayout(Middle, 1);

    RunRaceSplitLapsPanel = RunRaceMakePanel(QStringLiteral("RunRaceSplitLapsPanel"), Central);
    auto* Split = new QVBoxLayout(RunRaceSplitLapsPanel);
    Split->setContentsMargins(0, 0, 0, 0);
    RunRaceSplitLapsStringGrid = new TtvStringGrid(RunRaceSplitLapsPanel);
    RunRaceSplitLapsStringGrid->setObjectName(QStringLiteral("RunRaceSplitLapsStringGrid"));
    Split->addWidget(RunRaceSplitLapsStringGrid);
    RunRaceSplitLapsPanel->setVisible(false);
    Column->addWidget(RunRaceSplitLapsPanel);
    setCentralWidget(Central);
    FRaceCells = std::make_unique<TtvGridTextCells>(*RunRaceStringGrid);
    FHistoryCells = std::make_unique<TtvGridTextCells>(*HistoryStringGrid);
    FSplitLapsCells = std::make_unique<TtvGridTextCells>(*RunRaceSplitLapsStringGrid);
    FEachLapCells = std::make_unique<TtvGridTextCells>(*PracticeEachLapStringGrid);

    RunRaceStatusBar = new QStatusBar(this);
    RunRaceStatusBar->setObjectName(QStringLiteral("RunRaceStatusBar"));
    RunRaceStatusBar->setSizeGripEnabled(false);
    // The panels are named StatusPanel0 to StatusPanel3, since the list's size is read before the
    // new panel is added. The first two change width with the bar, the other two keep theirs.
    for (const int Width : StatusPanelWidths) {
        auto* Panel = RunRaceMakeLabel(QStringLiteral("StatusPanel%1").arg(StatusPanels.size()), QString(), RunRaceStatusBar);
        Panel->setFrameShape(QFrame::StyledPanel);
        Panel->setFixedWidth(Width);
        // A panel of fixed size takes a new text without a new layout of the bar, which would
        // repaint every panel on every tick.
        Panel->setFixedHeight(Panel->fontMetrics().height() + 2 * Panel->frameWidth());
        RunRaceStatusBar->addWidget(Panel);
        StatusPanels.append(Panel);
    }
    StatusPanels.last()->setText(TickIndicatorText);
    setStatusBar(RunRaceStatusBar);
    RunRaceStatusBar->installEventFilter(this);

    // A child of the viewport, so that ShowEnduroDrivers can lay it over a cell by the cell's
    // rectangle.
    EnduroDriversComboBox = new QComboBox(RunRaceStringGrid->viewport());
    EnduroDriversComboBox->setObjectName(QStringLiteral("EnduroDriversComboBox"));
    EnduroDriversComboBox->setVisible(false);
    // Choosing a line closes the box, as does leaving it.
    connect(EnduroDriversComboBox, &QComboBox::activated, EnduroDriversComboBox, &QWidget::hide);

    AddLapsPopupMenu = MakeCarMenu(QStringLiteral("AddLapsPopupMenu"));
    LessLapsPopupMenu = MakeCarMenu(QStringLiteral("LessLapsPopupMenu"));
    BlackFlagPopupMenu = MakeCarMenu(QStringLiteral("BlackFlagPopupMenu"));
    BummerPopupMenu = MakeCarMenu(QStringLiteral("BummerPopupMenu"));
    // The lap and black flag buttons open the car menus.
    const std::pair<QAction*, QMenu*> MenuButtons[] = {{ExtraLap, AddLapsPopupMenu},
                                                       {LapLess, LessLapsPopupMenu},
                                                       {BlackFlagButton, BlackFlagPopupMenu},
                                                       {UserCallToolButton, BummerPopupMenu}};
    for (const auto& [Button, Menu] : MenuButtons) {
        Button->setMenu(Menu);
        // The bar makes the tool button for an action itself, so it is looked up here.
        // InstantPopup opens the car menu at the press, which suits these four buttons, as they
        // have no click handler of their own.
        if (auto* Tool = qobject_cast<QToolButton*>(RunRaceToolBar->widgetForAction(Button)))
            Tool->setPopupMode(QToolButton::InstantPopup);
    }

    // Made stopped. StartRaceTimer gives it its interval and sets it going.
    RunRaceTimer = new QTimer(this);
    RunRaceTimer->setObjectName(QStringLiteral("RunRaceTimer"));
    connect(RunRaceTimer, &QTimer::timeout, this, &TRunRaceForm::RunRaceTimerTimer);

    // The bar takes the size of its buttons, and its control bar follows it: every caption is
    // seen whole, also as buttons are shown and hidden for a race or a practice. Last, when
    // every control its panels' events reach is there.
    RunRaceToolBar->SetAutoSize(true);
}

QMenu* TRunRaceForm::MakeCarMenu(const QString& Name)
{
    auto* Menu = new QMenu(this);
    Menu->setObjectName(Name);
    return Menu;
}

// Makes one item per car, with car n at index n - 1; SetCarMenuItems and BlackFlagMenuItemClick
// rely on that order. Handler is the method each item calls with its car number. The items have no
// text until SetCarMenuItems gives them one.
void TRunRaceForm::FillCarMenu(QMenu* Menu, int Cars, void (TRunRaceForm::*Handler)(int))
{
    // The items belong to the menu, so clearing it frees those of the previous race.
    Menu->clear();
    for (int Car = 1; Car <= Cars; ++Car) {
        auto* Item = new QAction(Menu);
        Item->setObjectName(Menu->objectName() + QString::number(Car));
        connect(Item, &QAction::triggered, this, [this, Handler, Car] { (this->*Handler)(Car); });
        Menu->addAction(Item);
    }
}

// Fits the window to a session of Cars cars: grid rows, car menus, lap markers and the window's
// place. It may run again for a later race, so what it adds replaces what the previous race left.
// RacePreferences and LivePreferences must be set by then.
void TRunRaceForm::PrepareControls(int Cars)
{
    const TPreferences& P = *RacePreferences;
    // A larger race grid takes the passings grid with it.
    if (P.RaceLargerFontSize != 100)
        HistoryStringGrid->SetFontIncrease(RunRaceStringGrid->FontIncrease());

    // Typed laps are refused until EnableKeyboard.
    FKeyboardEnabled = false;
    // Two rows a car and one of headings: 10 cars make 21 rows.
    RunRaceStringGrid->SetRowCount(Cars * 2 + 1);
    RunRaceStringGrid->SetShadeEvenSecondRows(LivePreferences->StrGridShadeSecondRows);

    // Refilling deletes the old actions, and a deleted action leaves the widgets it was added to,
    // so the shortcuts of an earlier race do not pile up in addActions below.
    FillCarMenu(AddLapsPopupMenu, Cars, &TRunRaceForm::AddLapsPopupMenuClick);
    FillCarMenu(LessLapsPopupMenu, Cars, &TRunRaceForm::LessLapsPopupMenuClick);
    FillCarMenu(BlackFlagPopupMenu, Cars, &TRunRaceForm::BlackFlagMenuItemClick);
    FillCarMenu(BummerPopupMenu, Cars, &TRunRaceForm::BummerPopupMenuItemClick);
    for (QAction* Item : BlackFlagPopupMenu->actions())
        Item->setCheckable(true);
    // The lap items' shortcuts work anywhere on the screen, those adding laps first.
    addActions(AddLapsPopupMenu->actions());
    addActions(LessLapsPopupMenu->actions());

    // The tick animates the last panel; it keeps its text.
    for (int Panel = 0; Panel <= 2; ++Panel)
        StatusPanels.at(Panel)->clear();

    // The markers of the previous race go first, or they would stay on the strip beside the new
    // ones.
    qDeleteAll(EstimatedLapLabels);
    EstimatedLapLabels.clear();
    if (P.EstimatedNextLapPosition) {
        for (int Car = 1; Car <= Cars; ++Car) {
            auto* Label = RunRaceMakeLabel(QStringLiteral("EstimatedLapLabel%1").arg(Car), QString::number(Car), CurrentLapPanel);
            Label->setFrameShape(QFrame::Box);
            QFont Font = Label->font();
            Font.setPointSize(EstimateLabelFontSize);
            Label->setFont(Font);
            Label->setAlignment(Qt::AlignCenter);
            // Sized before the move, which reads the height: a marker 30 high goes to -30, one 12
            // high to -20, so no part of it shows.
            Label->adjustSize();
            // Out of sight above the strip until the tick places it.
            Label->move(0, std::min(EstimateLabelHiddenTop, -Label->height()));
            Label->setVisible(true);
            EstimatedLapLabels.append(Label);
        }
    }
    // The strip takes the widest number, and every marker the strip's width.
    int StripWidth = EstimatePanelWidth;
    for (QLabel* Label : EstimatedLapLabels)
        StripWidth = std::max(StripWidth, Label->width());
    CurrentLapPanel->setFixedWidth(StripWidth);
    for (QLabel* Label : EstimatedLapLabels)
        Label->resize(StripWidth, Label->height());
    CurrentLapPanel->setVisible(P.EstimatedNextLapPosition);

    ElapsedLabel->setText(QStringLiteral("Elapsed"));
    ElapsedTimeLabel->setText(QStringLiteral("  "));
    RemainingLabel->setText(QStringLiteral("Remaining"));

    PlaceBesideTheStrip();
    // Its own place, not centred on the whole screen at each showing.
    SetNoCentred(true);
    // A saved place goes over the opening place just set; the check that follows then moves the
    // window off the strip if the saved place covers it.
    LoadFormAttributes(this);
    // Maximised windows fill the work area: this one still leaves the strip's column free, as
    // does a place saved when the strip was closed.
    if (FormsMaximised && !IgnoreMax())
        PlaceBesideTheStrip();
    else
        KeepBesideTheStrip();
}

// Lowers the window's least width so that it fits in Free, the area beside the results strip.
// Frame is the border round the window, which resize and minimum sizes leave out: a free width of
// 1200 with borders of 8 on each side leaves Room for 1184.
void TRunRaceForm::LimitLeastWidthBesideTheStrip(const QRect& Free, const QMargins& Frame)
{
    const int Room = Free.width() - Frame.left() - Frame.right();
    const int PanelWidth = RaceStatusPanelWidth(Room, StatusPanels.last()->minimumWidth());
    // The first two status panels are narrowed before minimumSizeHint is read below, as their
    // fixed widths count in it. Here they are only made narrower; RunRaceStatusBarResize sets the
    // width that suits the bar.
    for (int Panel = 0; Panel < 2; ++Panel)
        if (StatusPanels.at(Panel)->minimumWidth() > PanelWidth)
            StatusPanels.at(Panel)->setFixedWidth(PanelWidth);
    // Set by the screen, the least width no longer follows what the contents ask for (a longer
    // text, a wider status panel) and the screen never grows over the strip on its own.
    setMinimumWidth(std::min(minimumSizeHint().width(), Room));
}

// Gives the window its opening size and place, whatever it had before, beside the results strip
// when there is one. KeepBesideTheStrip is the gentler counterpart that starts from the present
// place.
void TRunRaceForm::PlaceBesideTheStrip()
{
    const QRect WorkArea = CurrentScreenGeometry().WorkArea;
    const QMargins Frame = WindowFrameOf(this);
    const QRect Strip = CurrentResultsFrame();
    if (!Strip.isEmpty())
        LimitLeastWidthBesideTheStrip(AreaBeside(WorkArea, Strip), Frame);
    // Asks for the whole work area, but at least the opening size: 1920 by 1040 is asked for as it
    // is, 800 by 600 becomes 980 by 720. Without a strip the contents' own least size counts too;
    // with one, the least width was already limited above.
    const QRect Bounds = DefaultBoundsBeside(WorkArea.size().expandedTo(QSize(OpeningWidth, OpeningHeight)),
                                             minimumSize().expandedTo(Strip.isEmpty() ? minimumSizeHint() : QSize()),
                                             Frame, WorkArea, Strip);
    resize(Bounds.size());
    // resize takes the size without the border, while move places the border's corner. With a
    // border of 8 on the left and 31 at the top, contents meant for (108, 131) need a move to
    // (100, 100).
    move(Bounds.topLeft() - QPoint(Frame.left(), Frame.top()));
}

// Starts from the window's present place and size and changes them only as far as KeepBoundsInArea
// asks. Without a strip nothing is done, not even to the least width.
void TRunRaceForm::KeepBesideTheStrip()
{
    const QRect Strip = CurrentResultsFrame();
    if (Strip.isEmpty())
        return;
    const QMargins Frame = WindowFrameOf(this);
    const QRect Free = AreaBeside(CurrentScreenGeometry().WorkArea, Strip);
    LimitLeastWidthBesideTheStrip(Free, Frame);
    // pos() is the corner of the border, so the border is added to get the rectangle of the
    // contents; the move below takes it off again.
    const QRect Kept =
        KeepBoundsInArea(QRect(pos() + QPoint(Frame.left(), Frame.top()), size()), minimumSize(), Frame, Free);
    resize(Kept.size());
    move(Kept.topLeft() - QPoint(Frame.left(), Frame.top()));
}

// Shares the splitter's width so that the race grid's columns can be seen. It has to run once the
// splitter has its sizes, so showEvent calls it, and SetRaceGridHeadings when the window is
// already on screen.
void TRunRaceForm::FitRaceGridAcross()
{
    // The further screens have no right-hand share to give, and a place the operator saved for the
    // splitter is respected. The test on FHeadingWidths fails until SetRaceGridHeadings has run
    // and keeps the index into it below in range.
    if (FMonitorKind != TMonitorKind::Operator || !RunRaceStringGrid->isVisibleTo(this) || RaceSplitter->HasSavedPlace()
        || RaceSplitter->count() != 2 || FHeadingWidths.size() != RaceGridColumns)
        return;
    const QList<int> Sizes = RaceSplitter->sizes();
    int Columns = 0;
    for (int Col = 0; Col < RaceGridColumns; ++Col)
        Columns += RunRaceStringGrid->columnWidth(Col);
    // The rows of a full grid scroll down: room for that scroll bar too.
    const int Beside = 2 * RunRaceStringGrid->frameWidth() + RunRaceStringGrid->verticalHeader()->width()
                       + RunRaceStringGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, RunRaceStringGrid)
                       + (CurrentLapPanel->isVisibleTo(this) ? CurrentLapPanel->width() : 0);
    const int Need = Columns + Beside;
    const int CommentsColumn = RaceGridColumns - 1;
    const int RightHint = RightHolderPanel->minimumSizeHint().width();
    const int Total = Sizes[0] + Sizes[1];
    // The comments column is the one that may change: its present width and its heading's width go
    // in, and a new width for it comes back with the grid's.
    const std::optional<TRaceGridSplit> Split =
        RaceGridSplit(Sizes[0], Total, Need, RunRaceStringGrid->ColWidths(CommentsColumn),
                      FHeadingWidths[CommentsColumn], RightHint, RightPanelLeastWidth);
    // A grid that has its room keeps the splitter as it is.
    if (!Split)
        return;
    if (Split->Comments != RunRaceStringGrid->ColWidths(CommentsColumn))
        RunRaceStringGrid->SetColWidths(CommentsColumn, Split->Comments);
    const int Grid = Split->Grid;
    // The panel narrower than it likes if it must.
    if (Total - Grid < RightHint)
        RightHolderPanel->setMinimumWidth(Total - Grid);
    // The two sizes add up to the old total, so only the border between the panes moves. This
    // comes after the right-hand panel's least width was lowered, which would otherwise hold the
    // splitter back.
    RaceSplitter->setSizes({Grid, Total - Grid});
}

void TRunRaceForm::SizeGridToTexts(int& Width, int& Height) { CheckGridSize(RunRaceStringGrid, Width, Height); }

// Opens both ways a key becomes a lap: eventFilter when the grid has the focus, FormKeyDown when
// another control has it. The grid gets the focus here, so the first way is the usual one.
void TRunRaceForm::EnableKeyboard()
{
    FKeyboardEnabled = true;
    setEnabled(true);
    if (RunRaceStringGrid->isVisible())
        RunRaceStringGrid->setFocus();
}

// The timer also serves as the sign that the race is under way: while it runs, FormShow leaves the
// tool bar enabled.
void TRunRaceForm::StartRaceTimer(int IntervalMs, bool Enable)
{
    RunRaceTimer->setInterval(IntervalMs);
    if (Enable)
        RunRaceTimer->start();
    else
        RunRaceTimer->stop();
}

void TRunRaceForm::EnableToolBar() { RunRaceToolBar->setEnabled(true); }

void TRunRaceForm::PopUpToolBar()
{
    // Floated at the place the layout file keeps for it; the first button released hides it.
    RunRaceToolBar->CreateWnd();
    RunRaceToolBar->SetClosed(false);
    tvToolBarManualFloat(RunRaceToolBar, 0, 0, 0, 0);
    RunRaceToolBar->show();
    if (TtvToolDockForm* Window = RunRaceToolBar->FloatingWindow()) {
        Window->show();
        Window->raise();
    }
    SetCurrentToolbar(RunRaceToolBar);
}

void TRunRaceForm::ArrangeToolBar(bool Practice, bool NewKart)
{
    for (QAction* Button : {ExtraLap, LapLess, CallPlacesToollButton, CallGapsToolButton, ToggleAutoToolButton,
                            BlackFlagButton, ChangeTransponderColourAction, ChangeRacePreferencesAction})
        Button->setVisible(!Practice);
    // PrepareSplitLaps can only hide this panel, not show it, so it has to run after this method.
    // In the other order a race without split laps would have the empty panel shown again.
    RunRaceSplitLapsPanel->setVisible(!Practice);
    ListAllUsedFrequenciesToolButton->setVisible(Practice);
    NewKartToolButton->setVisible(NewKart);
}

void TRunRaceForm::LockRacePreferences()
{
    // Disabling is what stops the click, since eventFilter asks isEnabled before it opens the box.
    // The palette then puts the disabled text colour in every colour group, so the label looks
    // grey as well.
    ChangeRacePreferencesPanel->setEnabled(false);
    QPalette Grey = ChangeRacePreferencesPanel->palette();
    Grey.setColor(QPalette::WindowText, Grey.color(QPalette::Disabled, QPalette::WindowText));
    ChangeRacePreferencesPanel->setPalette(Grey);
}

bool TRunRaceForm::ToolButtonShown(const QString& Name) const
{
    // Name may be that of an action or that of a widget put in the bar with addWidget, such as the
    // Colours label, whose action was given no name. An unknown name counts as not shown.
    for (QAction* Button : RunRaceToolBar->actions())
        if (Button->objectName() == Name || (RunRaceToolBar->widgetForAction(Button)
                                             && RunRaceToolBar->widgetForAction(Button)->objectName() == Name))
            return Button->isVisible();
    return false;
}

void TRunRaceForm::SetStatusPanel(int Panel, const QString& Text)
{
    // A panel number out of range is ignored; StatusPanel answers such a number with an empty
    // text.
    if (Panel >= 0 && Panel < StatusPanels.size())
        StatusPanels.at(Panel)->setText(Text);
}

QString TRunRaceForm::StatusPanel(int Panel) const
{
    return Panel >= 0 && Panel < StatusPanels.size() ? StatusPanels.at(Panel)->text() : QString();
}

void TRunRaceForm::BringToFront()
{
    // raise does not bring a minimised window back, so it is restored first.
    if (isMinimized())
        showNormal();
    raise();
    // A further screen stands in front for the drivers and the public; the keys stay with the
    // operator's screen.
    if (isVisible() && !ShownWithoutTheKeys(this)) {
        activateWindow();
        setFocus();
        NoteWorkWindow(this);
    }
}

void TRunRaceForm::ArrangeForSession(bool ByClassDisplay, const QStringList& PracticeHeadings, bool GoKarts)
{
    // Rental karts have one class, whose window sits in the right-hand column.
    LeftPracticePanel->setVisible(!GoKarts);
    // The class windows with the grid of single laps and the race grid exclude each other: one
    // flag shows the first two and hides the third.
    PracticeEachLapStringGrid->setVisible(ByClassDisplay);
    RunRaceScrollBox->setVisible(ByClassDisplay);
    RunRaceStringGrid->setVisible(!ByClassDisplay);
    // Stops at the shorter of the two, so surplus headings are dropped and missing ones leave
    // their column's heading as it was.
    for (int Col = 0; Col < PracticeHeadings.size() && Col < PracticeEachLapColumns; ++Col)
        PracticeEachLapStringGrid->SetCells(Col, 0, PracticeHeadings[Col]);
}

// Column 0 holds the lap and column n car n, so 10 flags make 11 columns. Flags holds the heading
// of each car, car 1 first. Show tells whether the session has split laps at all.
void TRunRaceForm::PrepareSplitLaps(const QStringList& Flags, bool Show)
{
    RunRaceSplitLapsStringGrid->SetColCount(int(Flags.size()) + 1);
    RunRaceSplitLapsStringGrid->SetCells(0, 0, QStringLiteral("Lap"));
    for (int Car = 1; Car <= Flags.size(); ++Car)
        RunRaceSplitLapsStringGrid->SetCells(Car, 0, Flags[Car - 1]);
    if (Show) {
        // Back to the headings and one empty row, so no laps of an earlier race remain.
        RunRaceSplitLapsStringGrid->SetRowCount(2);
        for (int Col = 0; Col < RunRaceSplitLapsStringGrid->ColCount(); ++Col)
            RunRaceSplitLapsStringGrid->SetCells(Col, 1, QString());
    }
    // The panel holds the grid's rows and no more.
    int Height = 4;
    for (int Row = 0; Row < RunRaceSplitLapsStringGrid->RowCount(); ++Row)
        Height += RunRaceSplitLapsStringGrid->RowHeights(Row);
    // The room for the horizontal scroll bar is added whether or not it shows, so that it does not
    // cover the last row when it comes.
    RunRaceSplitLapsPanel->setFixedHeight(Height + RunRaceSplitLapsStringGrid->horizontalScrollBar()->sizeHint().height());
    // Practice has hidden the panel already; a race without split laps hides it here.
    if (!Show)
        RunRaceSplitLapsPanel->setVisible(false);
}

void TRunRaceForm::PrepareHistory()
{
    HistoryStringGrid->SetRowCount(2);
    for (int Col = 0; Col < HistoryGridColumns; ++Col) {
        HistoryStringGrid->SetCells(Col, 0, HistoryHeadings[Col]);
        HistoryStringGrid->SetCells(Col, 1, QString());
    }
}

void TRunRaceForm::SetRaceTexts(const QString& Caption, const QString& Details)
{
    setWindowTitle(Caption);
    RaceDetailsLabel->setText(Details);
    ElapsedTimeLabel->setText(QStringLiteral("  "));
    RemainingTimeLabel->setText(QStringLiteral("  "));
}

// Writes the headings and gives each column a width that holds both its heading and its sample in
// WidthTexts, then lets saved widths replace those that are wide enough. It also empties all the
// car rows, so the cars have to be drawn after it.
void TRunRaceForm::SetRaceGridHeadings(const QStringList& Headings, const QStringList& WidthTexts)
{
    const QFontMetrics Metrics(RunRaceStringGrid->font());
    // The headings sit in the header with its own font and margins; the cells are drawn in the
    // sizes of their column (the position and the laps larger than the rest).
    const QHeaderView* Header = RunRaceStringGrid->horizontalHeader();
    const QFontMetrics HeaderMetrics(Header->font());
    const int HeaderPad = 2 * Header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Header) + 2;
    const int CellPad = 2 * Metrics.horizontalAdvance(QLatin1Char(' '));
    // The cells' sizes are worked out from the main window's font; the grid's own font stands in
    // when there is no main window. RunRaceStringGridGetCellColor does the same, so measured and
    // painted texts agree.
    const TtvFormScreen* Main = ApplicationMainForm();
    const double BaseSize = Main ? Main->font().pointSizeF() : RunRaceStringGrid->font().pointSizeF();
    QList<int> Needed;
    FHeadingWidths.clear();
    for (int Col = 0; Col < RaceGridColumns; ++Col) {
        // value gives an empty text past the end of the list, so a short list of headings or
        // samples makes a narrow column instead of an index out of range.
        const QString Heading = Headings.value(Col);
        RunRaceStringGrid->SetCells(Col, 0, Heading);
        int Width = 0;
        // A car has two rows that may be drawn in different sizes, so both are measured and the
        // wider one counts.
        for (const int Row : {1, 2}) {
            const TRaceCellLook Look = RaceGridCellLook(Row, Col, *RunRaceStringGrid, FMonitorKind == TMonitorKind::Simple,
                                                        RunRaceStringGrid->palette(), BaseSize);
            QFont Font = RunRaceStringGrid->font();
            if (Look.Size > 0)
                Font.setPointSizeF(Look.Size);
            Width = std::max(Width, QFontMetrics(Font).horizontalAdvance(WidthTexts.value(Col)) + CellPad);
        }
        // Each line of its heading is never cut.
        int HeadingWidth = 0;
        // Headings break at carriage returns and each line is measured by itself: a heading of two
        // words on two lines needs the width of the longer word, not of both.
        for (const QString& Line : Heading.split(QLatin1Char('\r'), Qt::SkipEmptyParts))
            HeadingWidth = std::max(HeadingWidth, HeaderMetrics.horizontalAdvance(Line) + HeaderPad);
        FHeadingWidths << HeadingWidth;
        Width = std::max(Width, HeadingWidth);
        RunRaceStringGrid->SetColWidths(Col, Width);
        Needed << Width;
    }
    // Saved widths go over the measured ones here. The loop below then widens those that would cut
    // their texts, and leaves a column of width 0 as it is.
    RunRaceStringGrid->LoadColumnWidths();
    // A width saved narrower than its texts would cut them: the operator may widen, not cut.
    for (int Col = 0; Col < RaceGridColumns; ++Col)
        if (RunRaceStringGrid->ColWidths(Col) > 0 && RunRaceStringGrid->ColWidths(Col) < Needed[Col])
            RunRaceStringGrid->SetColWidths(Col, Needed[Col]);
    // Before the first showing the splitter has no sizes to share out; showEvent does this then.
    if (isVisible())
        FitRaceGridAcross();
    // The heading row grows to the tallest heading; it never shrinks below its set height.
    const int NeededHeight = RaceGridRowHeights(RunRaceStringGrid->DefaultRowHeight(), 100, Metrics.lineSpacing(),
                                                HeadingLineCount(Headings)).Heading;
    RunRaceStringGrid->SetRowHeights(0, std::max(RunRaceStringGrid->RowHeights(0), NeededHeight));
    // Row 0 is kept, as it holds the headings just written.
    for (int Row = 1; Row < RunRaceStringGrid->RowCount(); ++Row)
        for (int Col = 0; Col < RaceGridColumns; ++Col)
            RunRaceStringGrid->SetCells(Col, Row, QString());
}

// Gives a car its caption and shortcuts in the four car menus. It works on the items FillCarMenu
// made, so PrepareControls has to come first.
void TRunRaceForm::SetCarMenuItems(int Car, const QString& Caption, bool Visible)
{
    const QKeySequence Digit(QChar(u'0' + Car));
    for (QMenu* Menu : {AddLapsPopupMenu, LessLapsPopupMenu, BlackFlagPopupMenu, BummerPopupMenu}) {
        const QList<QAction*> Items = Menu->actions();
        // Each menu is checked by its own number of items; a car outside it is passed over without
        // an error.
        if (Car < 1 || Car > Items.size())
            continue;
        QAction* Item = Items[Car - 1];
        Item->setVisible(Visible);
        if (!Visible)
            continue;
        Item->setText(Caption);
        // The key is the car's digit: car 3 gets Ctrl+3 to add a lap and Ctrl+Alt+3 to take one
        // off. The black flag and call menus get no shortcut.
        const int Key = QChar(u'0' + Car).unicode();
        if (Menu == AddLapsPopupMenu)
            Item->setShortcut(QKeySequence(int(Qt::CTRL) | Key));
        else if (Menu == LessLapsPopupMenu)
            Item->setShortcut(QKeySequence(int(Qt::ALT) | int(Qt::CTRL) | Key));
    }
}

void TRunRaceForm::DrawCarRows(TResizeRunRace* Race, const QList<int>& Places, const TPreferences& Settings)
{
    // Places holds each car's place with car 1 at index 0, and its length decides how many cars
    // are drawn.
    for (int Car = 1; Car <= Places.size(); ++Car)
        DisplayDriverRaceRows(Race, uint16_t(Car), uint16_t(Places[Car - 1]), false, false, Settings, *RunRaceStringGrid);
}

void TRunRaceForm::SetProgressDisplay(QChar Where)
{
    const double Dpi = logicalDpiX();
    // H opens the top holder only, V the side one only and N neither; another letter opens both.
    const bool Side = Where != u'H' && Where != u'N';
    const bool Top = Where != u'N' && Where != u'V';
    // The sizes are set for 120 dots an inch and scaled to the screen: at 96 dots the side bar is
    // 96 * 16 / 120 = 12.8, so 13 wide, and the top bar 16.8, so 17 high.
    ProgressHolderV->setFixedWidth(Side ? int(std::lround(Dpi * ProgressBarWidthAt120 / ReferenceDotsPerInch)) : 0);
    ProgressHolderH->setFixedHeight(Top ? int(std::lround(Dpi * ProgressBarHeightAt120 / ReferenceDotsPerInch)) : 0);
    // The tick grows the bar from nothing.
    if (Where == u'H') {
        ProgressPanel->setParent(ProgressHolderH);
        ProgressPanel->setGeometry(0, 0, 0, std::max(0, ProgressHolderH->maximumHeight() - 3));
    } else if (Where == u'V') {
        ProgressPanel->setParent(ProgressHolderV);
        ProgressPanel->setGeometry(0, 0, std::max(0, ProgressHolderV->maximumWidth() - 3), 0);
    } else {
        ProgressPanel->setGeometry(0, 0, 0, 0);
    }
    // setParent hides a widget, so the bar has to be shown again after it changed holders.
    ProgressPanel->setVisible(true);
}

void TRunRaceForm::ShowMissedTransponders(const QStringList& Transponders, const QList<int>& Passings)
{
    // An empty list leaves no rows at all. A transponder without a matching count in Passings is
    // shown with 0.
    MissedTranspondersStringGrid->SetRowCount(int(Transponders.size()));
    for (int Row = 0; Row < Transponders.size(); ++Row) {
        MissedTranspondersStringGrid->SetCells(0, Row, Transponders[Row]);
        MissedTranspondersStringGrid->SetCells(1, Row, QString::number(Passings.value(Row)));
    }
}

// Decides whether the window may close. While RaceCloseAllowed is false the close is refused,
// whoever asked for it; once it is true the window is released and the session is told.
void TRunRaceForm::FormClose(TCloseAction& Action)
{
    if (!RaceCloseAllowed) {
        Action = caNone;
        // The window's own close button asks whether to stop the session, once this close
        // has been refused.
        QTimer::singleShot(0, this, [] { CheckCancelRace(true); });
        return;
    }
    Action = caFree;
    // The two buttons go dead before the session handles the close, so neither can finish or stop
    // a race whose screen is going.
    ForceFinishToolButton->setEnabled(false);
    CancelToolButton->setEnabled(false);
    RaceSession().CloseScreen(this, objectName());
}

// Collects the events of several watched widgets in one place. Most branches only look on and let
// the event reach its widget; the right click that brings the tool bar up and the typed laps
// return true, which ends the event there.
bool TRunRaceForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::MouseButtonRelease) {
        // Posted rather than done here, because the filter sees the release before the header has
        // dealt with it. The grid's address travels as a plain number, and the receiver only
        // compares it, so a grid deleted in the meantime does no harm.
        if (auto* Grid = Watched->property(PracticeGridProperty).value<QObject*>())
            PostMessage(this, WM_SYNC_PRACTICE_COLUMNS, reinterpret_cast<qintptr>(Grid), 0);
    }
    // Concerns the simple screen, the one where the remaining time has been moved into this panel
    // and its font follows the panel's size.
    if (Watched == RunRaceSplitLapsPanel && Event->type() == QEvent::Resize
        && RemainingTimeLabel->parentWidget() == RunRaceSplitLapsPanel)
        RunRaceSplitLapsPanelResize();
    if (Event->type() == QEvent::MouseButtonRelease) {
        if (Watched == ChangeRacePreferencesPanel && ChangeRacePreferencesPanel->isEnabled())
            ChangeRacePreferencesPanelClick();
        else if (Watched == ChangeTransponderColourPanel)
            ChangeTransponderColourPanelClick();
        else if (Watched == AllocateMissingLabel)
            AllocateMissingLabelClick();
    }
    // On the operator's screen a hidden bar can be called back; the further screens hide theirs
    // for good.
    if (Watched == RunRaceStringGrid->viewport() && Event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(Event)->button() == Qt::RightButton && RunRaceToolBar->isHidden()
        && FMonitorKind == TMonitorKind::Operator) {
        PopUpToolBar();
        return true;
    }
    if (Watched == RunRaceStatusBar && Event->type() == QEvent::Resize)
        RunRaceStatusBarResize();
    if (Watched == RunRaceStringGrid && Event->type() == QEvent::KeyPress) {
        // Until the race is under way typed laps go nowhere.
        const auto* Key = static_cast<QKeyEvent*>(Event);
        // Keys without text, such as the arrows, go on to the grid. A key with text is swallowed
        // once it has been passed on as a lap, so the grid does not act on it too.
        if (FKeyboardEnabled && !Key->text().isEmpty()) {
            RunRaceStringGridKeyPress(Key->text().at(0));
            return true;
        }
    }
    return TtvFormScreen::eventFilter(Watched, Event);
}

void TRunRaceForm::RunRaceTimerTimer()
{
    // The tick may end the session and destroy this window. The guarded pointer then turns null,
    // and no member may be touched after that.
    const QPointer<TRunRaceForm> Screen(this);
    RaceSession().Tick();
    if (Screen == nullptr)
        return;
    // The rows the tick added are laid out once, so the screen paints once for the tick.
    for (TtvStringGrid* Grid : {RunRaceStringGrid, HistoryStringGrid, RunRaceSplitLapsStringGrid})
        if (Grid != nullptr)
            Grid->LayOutPending();
}

// Adds a dot at each call: Timer, Timer., Timer.., Timer... and then Timer. again, since the reset
// text gets its dot in the same call. A standing text means that the ticks have stopped.
void TRunRaceForm::StepTickIndicator()
{
    QLabel* Panel = StatusPanels.last();
    if (Panel->text() == TickIndicatorText + QStringLiteral("..."))
        Panel->setText(TickIndicatorText);
    Panel->setText(Panel->text() + QLatin1Char('.'));
}

void TRunRaceForm::ShowTimeLabels(const QString& Elapsed, const QString& Remaining)
{
    ElapsedTimeLabel->setText(Elapsed);
    RemainingTimeLabel->setText(Remaining);
}

QString TRunRaceForm::RaceDetailsText() const { return RaceDetailsLabel->text(); }

QStringList TRunRaceForm::TimeLabelTexts() const
{
    return {RemainingLabel->text(), RemainingTimeLabel->text(), ElapsedLabel->text(), ElapsedTimeLabel->text()};
}

void TRunRaceForm::SetRemainingTimeStyle(bool Warning)
{
    QPalette Palette = RemainingTimeLabel->palette();
    // The normal colour is taken from the elapsed time beside it and not fixed, so both look alike
    // under whatever palette is in use.
    Palette.setColor(QPalette::WindowText, Warning ? ProgramColour::AlertOnFrame : ElapsedTimeLabel->palette().color(QPalette::WindowText));
    RemainingTimeLabel->setPalette(Palette);
}

// Turns the split laps panel into one large display of the remaining time, for the simple screen.
// The label is taken out of the top bar, which is hidden there.
void TRunRaceForm::ShowRemainingTimeInSplitLapsPanel()
{
    RunRaceSplitLapsStringGrid->setVisible(false);
    // Adding the label to this layout gives it the panel as its parent. eventFilter and FormShow
    // recognise the arrangement by that parent.
    RunRaceSplitLapsPanel->layout()->addWidget(RemainingTimeLabel);
    RemainingTimeLabel->setAlignment(Qt::AlignCenter);
    // The font follows the panel and never the other way round: the label asks for no room, and
    // the panel's height is its share of the window's layout, so the screen keeps one layout for
    // the whole race whatever the time shows.
    RemainingTimeLabel->setMinimumWidth(0);
    RemainingTimeLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (auto* Column = qobject_cast<QBoxLayout*>(RunRaceSplitLapsPanel->parentWidget()->layout()))
        Column->setStretchFactor(RunRaceSplitLapsPanel, SimpleTimeShare);
    // Needed for the font to follow the panel: eventFilter sees the panel's resize only from here
    // on.
    RunRaceSplitLapsPanel->installEventFilter(this);
    // Sized once on a digit, so the first time shown already has its size.
    RemainingTimeLabel->setText(QStringLiteral("5"));
    RunRaceSplitLapsPanelResize();
    RemainingTimeLabel->clear();
    RemainingTimeLabel->setVisible(true);
}

// Picks the point size that fits the shown text into the panel. An empty text has nothing to
// measure, so the font stays as it is until a time is shown.
void TRunRaceForm::RunRaceSplitLapsPanelResize()
{
    const QString Text = RemainingTimeLabel->text();
    if (Text.isEmpty())
        return;
    QFont Font = RemainingTimeLabel->font();
    // RemainingTimeFontSize gets a function that measures the text at a given size, so the search
    // is kept apart from the widgets.
    const int Size = RemainingTimeFontSize(RunRaceSplitLapsPanel->contentsRect().size(), [&Font, &Text](int Points) {
        Font.setPointSize(Points);
        const QFontMetrics Metrics(Font);
        return QSize(Metrics.horizontalAdvance(Text), Metrics.height());
    });
    // The font is set only when the size changed. CopyTickFrom comes here on every tick, and
    // setting it each time would cost a new layout and a repaint.
    if (Size != RemainingTimeLabel->font().pointSize()) {
        Font.setPointSize(Size);
        RemainingTimeLabel->setFont(Font);
    }
}

void TRunRaceForm::ShowProgress(double Fraction)
{
    // Kept as it came, so that CopyTickFrom can draw the same progress in the sizes of a further
    // screen.
    FProgressFraction = Fraction;
    const double Part = std::clamp(Fraction, 0.0, 1.0);
    // The caption uses the uncut fraction and the bar the cut one: at 1.05 the text reads 105% and
    // the bar is just full.
    static_cast<QLabel*>(ProgressPanel)->setText(QString::number(std::lround(Fraction * 100)) + QLatin1Char('%'));
    QPalette Palette = ProgressPanel->palette();
    const QColor Bar = ElapsedTimeLabel->palette().color(QPalette::WindowText);
    Palette.setColor(QPalette::Window, Bar);
    // The caption sits on the bar's own colour: it takes whichever of black and white reads there.
    Palette.setColor(QPalette::WindowText, Bar.lightnessF() < 0.5 ? Qt::white : Qt::black);
    ProgressPanel->setPalette(Palette);
    // The holder that has a size decides the direction, the top one first: a fraction of 0.25
    // across 800 pixels gives a bar 200 wide. With neither open the bar keeps the empty geometry
    // that SetProgressDisplay gave it.
    if (ProgressHolderH->height() > 0)
        ProgressPanel->setGeometry(0, 0, int(std::lround(ProgressHolderH->width() * Part)), ProgressHolderH->height());
    else if (ProgressHolderV->width() > 0)
        ProgressPanel->setGeometry(0, 0, ProgressHolderV->width(), int(std::lround(ProgressHolderV->height() * Part)));
}

void TRunRaceForm::PlaceEstimateLabels()
{
    if (RaceArrays == nullptr)
        return;
    // Two cars at the same point of the lap would share one place: the markers stack instead.
    std::vector<int> Cars;
    std::vector<int> Wanted;
    int Height = 0;
    for (int Car = 1; Car <= EstimatedLapLabels.size(); ++Car) {
        const double Fraction = RaceArrays->EstimatedLapFraction.GetValue(Car);
        // A negative fraction stands for no estimate; that car's marker stays where it is and
        // takes no part in the stacking.
        if (Fraction < 0)
            continue;
        Cars.push_back(Car);
        // The fraction of the lap becomes a height on the strip: 0.5 on a strip 600 high asks for
        // 300.
        Wanted.push_back(int(std::lround(CurrentLapPanel->height() * Fraction)));
        Height = std::max(Height, EstimatedLapLabels[Car - 1]->height());
    }
    const std::vector<int> Tops = StackedLapMarkerTops(Wanted, Height, CurrentLapPanel->height());
    // Cars, Wanted and Tops run side by side, so index i names the same car in all three even when
    // some cars were left out.
    for (size_t i = 0; i < Cars.size(); ++i)
        EstimatedLapLabels[Cars[i] - 1]->move(EstimatedLapLabels[Cars[i] - 1]->x(), Tops[i]);
}

void TRunRaceForm::SetRaceDetails(const QString& Details) { RaceDetailsLabel->setText(Details); }

QString TRunRaceForm::RaceDetails() const { return RaceDetailsLabel->text(); }

bool TRunRaceForm::AutomaticCallsOn() const { return ToggleAutoToolButton->isChecked(); }

bool TRunRaceForm::RaceTimerActive() const { return RunRaceTimer->isActive(); }

void TRunRaceForm::Forcefinish1Click() { ForceFinishRace(); }

void TRunRaceForm::CancelAndRestart2Click() { CheckCancelRace(true); }

void TRunRaceForm::RunRaceSuperPoleStartClick() { SuperPoleStartSessionClick(); }

void TRunRaceForm::RunRaceSuperPolePauseClick() { SuperPolePauseCounterClick(); }

// The status panel the start delay shows in; the decoder's silence takes it only once the race runs.
constexpr int StartDelayPanel = 2;

void TRunRaceForm::ShowStartDelay(const QString& Text) { SetStatusPanel(StartDelayPanel, Text); }

// Builds the prompt's dialog at the first call and only refreshes its text, bar and second button
// at later ones. MovePromptOn calls it on each tick until the prompt ends, so it has to stay cheap
// and must not make a second dialog.
void TRunRaceForm::ShowSuperPolePrompt(const TSuperPolePromptShown& Prompt)
{
    TCustomDialogForm* Dialog = SuperPolePromptForm.data();
    if (Dialog == nullptr) {
        Dialog = new TCustomDialogForm();
        SuperPolePromptForm = Dialog;
        Dialog->setWindowTitle(SuperPolePromptTitle);
        Dialog->SetIcon(IconWait);
        Dialog->SetText(Prompt.Text);
        Dialog->ShowProgressBar();
        Dialog->OKButton->setText(SuperPoleStartSessionCaption);
        Dialog->CancelButton->setText(SuperPolePauseCounterCaption);
        Dialog->CancelButton->setVisible(true);
        // The buttons only tell the race; the tick moves the prompt on and takes it away.
        QObject::disconnect(Dialog->OKButton, nullptr, Dialog, nullptr);
        QObject::disconnect(Dialog->CancelButton, nullptr, Dialog, nullptr);
        connect(Dialog->OKButton, &QPushButton::clicked, this, &TRunRaceForm::RunRaceSuperPoleStartClick);
        connect(Dialog->CancelButton, &QPushButton::clicked, this, &TRunRaceForm::RunRaceSuperPolePauseClick);
        // Comes after the texts, the bar and the second button are set, as these are what the
        // dialog is laid out around.
        Dialog->PositionButtonsAndSize();
        Dialog->ShowAndLockRest();
    }
    Dialog->SetText(Prompt.Text);
    // At least 1, because a progress bar with a range of 0 to 0 shows a busy animation. The value
    // is what is left, so the bar runs from full to empty.
    Dialog->ProgressBar->setRange(0, std::max(Prompt.Steps, 1));
    Dialog->ProgressBar->setValue(Prompt.Left);
    Dialog->CancelButton->setText(Prompt.Paused ? SuperPoleStartCounterCaption : SuperPolePauseCounterCaption);
}

void TRunRaceForm::HideSuperPolePrompt()
{
    TCustomDialogForm* Dialog = SuperPolePromptForm.data();
    // Cleared before the dialog is closed, so a call that comes back in during the close finds no
    // prompt and does not close it twice. With no prompt open the method does nothing, which the
    // destructor relies on.
    SuperPolePromptForm = nullptr;
    if (Dialog == nullptr)
        return;
    Dialog->CloseLock();
    Dialog->Close();
    // Freed only when control is back in the event loop, so a handler of the dialog that is still
    // running can finish.
    Dialog->deleteLater();
}

void TRunRaceForm::CloseOpenedWindows()
{
    if (TDisplayAllFreqsForm* List = DisplayAllFreqsForms[int(TFrequencyListSource::RaceWindow)])
        List->close();
}

void TRunRaceForm::RefreshOpenedWindows()
{
    if (TDisplayAllFreqsForm* List = DisplayAllFreqsForms[int(TFrequencyListSource::RaceWindow)])
        List->BuildList(false, LivePreferences->FreqConvScreen);
}

// Ends open dialogs whose caption begins with one of the prefixes by giving them mrAbort as their
// result; the code that opened them sees that as the answer.
void TRunRaceForm::AbortSessionDialogs(const QStringList& CaptionPrefixes)
{
    for (QWidget* Window : QApplication::topLevelWidgets()) {
        auto* Dialog = qobject_cast<TCustomDialogForm*>(Window);
        // A dialog without a visible cancel button is passed over, so plain messages stay up until
        // they are read.
        if (Dialog == nullptr || Dialog->CancelButton == nullptr || !Dialog->CancelButton->isVisibleTo(Dialog))
            continue;
        const QString Caption = Dialog->windowTitle();
        if (std::any_of(CaptionPrefixes.begin(), CaptionPrefixes.end(),
                        [&Caption](const QString& Prefix) { return Caption.startsWith(Prefix); }))
            Dialog->SetModalResult(mrAbort);
    }
}

void TRunRaceForm::CallPlacesToolButtonClick() { CallRacePositions(); }

void TRunRaceForm::CallGapsToolButtonClick() { CallRaceGaps(); }

// The work is done by the free function of the same name; without the leading :: the method would
// call itself.
void TRunRaceForm::PauseButtonClick()
{
    ::PauseButtonClick();
    // Down while the race stands, as the race last showed it: a press it ignores (the restart
    // countdown runs) leaves the button as it was, not toggled by the click.
    PauseButton->setChecked(FPausedShown);
}

// Each call turns the colour between red and black, so the caller's rhythm sets the speed of the
// flashing. The label itself stays visible from the first call on.
void TRunRaceForm::FlashImprovingLabel()
{
    FImprovingRed = !FImprovingRed;
    ImprovingLabel->setStyleSheet(ColourStyleSheet(FImprovingRed ? QColor(Qt::red) : QColor(Qt::black)));
    ImprovingLabel->setVisible(true);
    ImprovingLabel->update();
}

bool TRunRaceForm::ImprovingLabelShown() const { return ImprovingLabel->isVisibleTo(this); }
bool TRunRaceForm::ImprovingLabelRed() const { return FImprovingRed; }

void TRunRaceForm::ShowPaused(bool Paused)
{
    // Remembered because a click toggles the checkable button by itself; PauseButtonClick puts it
    // back to this value.
    FPausedShown = Paused;
    PauseButton->setText(Paused ? UnPauseCaption : PauseCaption);
    PauseButton->setChecked(Paused);
}

void TRunRaceForm::ShowAlarm(const QString& Text)
{
    AlarmLabel->setText(Text);
    AlarmLabel->setVisible(!Text.isEmpty());
}

bool TRunRaceForm::PauseButtonDown() const { return PauseButton->isChecked(); }

void TRunRaceForm::ToggleAutoToolButtonClick() { MakePositionsCallDue(); }

void TRunRaceForm::NewKartToolButtonClick() { ::NewKartToolButtonClick(); }

void TRunRaceForm::AllocateMissingLabelClick()
{
    // An empty grid has no row to speak of, so -1 is passed on in place of the grid's current row.
    const int Row = MissedTranspondersStringGrid->RowCount() > 0 ? MissedTranspondersStringGrid->Row() : -1;
    ::AllocateMissingLabelClick(Row);
}

// Builds the hidden box of preference entries, one button for each item of RacePreferencesEntries.
// The item's index is the link between the button, its caption and what it opens, so the buttons
// must stay in the order of that list.
void TRunRaceForm::BuildRacePreferencesBox()
{
    auto* Box = new QFrame(this);
    Box->setObjectName(QStringLiteral("ChangeRacePreferencesGroupBox"));
    Box->setFrameShape(QFrame::StyledPanel);
    ChangeRacePreferencesGroupBox = Box;
    auto* Column = new QVBoxLayout(ChangeRacePreferencesGroupBox);
    Column->setContentsMargins(4, 4, 4, 4);
    Column->setSpacing(2);
    Column->addWidget(RunRaceMakeLabel(QStringLiteral("ChangeRacePreferencesHeading"), QStringLiteral("Change Race Preferences"),
                                ChangeRacePreferencesGroupBox));
    for (int Index = 0; Index < RacePreferencesEntries().size(); ++Index) {
        auto* Entry = new QPushButton(RacePreferencesEntries().at(Index).Caption, ChangeRacePreferencesGroupBox);
        Entry->setObjectName(QStringLiteral("RacePreferencesEntry%1").arg(Index));
        // Index is captured by value, so each button keeps its own number after the loop has gone
        // on.
        connect(Entry, &QPushButton::clicked, this, [this, Index] { RacePreferencesBoxEntryClick(Index); });
        Column->addWidget(Entry);
        RacePreferencesBoxEntries.append(Entry);
    }
    auto* Close = new QPushButton(QStringLiteral("Close"), ChangeRacePreferencesGroupBox);
    Close->setObjectName(QStringLiteral("RacePreferencesBoxClose"));
    connect(Close, &QPushButton::clicked, this, &TRunRaceForm::RacePreferencesBoxCloseClick);
    Column->addWidget(Close);
    ChangeRacePreferencesGroupBox->setVisible(false);
}

void TRunRaceForm::ChangeRacePreferencesPanelClick()
{
    // The captions are asked for again at each opening, so they show the settings of the moment
    // and not those of the time the box was built.
    for (int Index = 0; Index < RacePreferencesBoxEntries.size(); ++Index)
        RacePreferencesBoxEntries[Index]->setText(RacePreferencesEntryCaption(Index));
    ChangeRacePreferencesGroupBox->setVisible(true);
    ChangeRacePreferencesGroupBox->raise();
}

void TRunRaceForm::RacePreferencesBoxEntryClick(int Index)
{
    // Hidden before the entry opens, so the box does not stay up behind whatever the entry shows.
    ChangeRacePreferencesGroupBox->setVisible(false);
    OpenRacePreferencesEntry(Index);
}

void TRunRaceForm::RacePreferencesBoxCloseClick() { ChangeRacePreferencesGroupBox->setVisible(false); }

bool TRunRaceForm::RacePreferencesBoxShown() const { return ChangeRacePreferencesGroupBox->isVisible(); }

void TRunRaceForm::ChangeTransponderColourPanelClick() { ChangeTransponderColourClick(); }

// Opens a list of the team's drivers over the name cell of an enduro car. It answers false, and
// shows nothing, for another kind of race or a cell that gives no driver lines, such as an empty
// one would.
bool TRunRaceForm::ShowEnduroDrivers(int Row)
{
    if (CurrentRunRace == nullptr || CurrentRunRace->Method != QChar(RACE_METHOD_ENDURO))
        return false;
    const QStringList Lines = EnduroDriverLines(RunRaceStringGrid->Cells(EnduroNameColumn, Row));
    if (Lines.isEmpty())
        return false;
    EnduroDriversComboBox->clear();
    EnduroDriversComboBox->addItems(Lines);
    EnduroDriversComboBox->setCurrentIndex(0);
    const QRect Cell = RunRaceStringGrid->CellRect(EnduroNameColumn, Row);
    // Laid over the cell but wide enough for its own contents: a cell of 120 and a wanted width of
    // 180 give 180.
    EnduroDriversComboBox->setGeometry(Cell.x(), Cell.y(), std::max(Cell.width(), EnduroDriversComboBox->sizeHint().width()),
                                       EnduroDriversComboBox->sizeHint().height());
    EnduroDriversComboBox->setVisible(true);
    EnduroDriversComboBox->raise();
    return true;
}

void TRunRaceForm::RunRaceStatusBarResize()
{
    // The first two panels get the same width, worked out from the bar's width and that of the
    // last panel, so the tick indicator keeps its place.
    const int Width = RaceStatusPanelWidth(RunRaceStatusBar->width(), StatusPanels.last()->width());
    StatusPanels.at(0)->setFixedWidth(Width);
    StatusPanels.at(1)->setFixedWidth(Width);
}

void TRunRaceForm::FormShow()
{
    // The start enables the tool bar once the race runs; a screen shown again mid-race keeps it.
    if (!RunRaceTimer->isActive())
        RunRaceToolBar->setEnabled(false);
    // In the top bar the label gets room for a long time at once, so the labels beside it do not
    // shift as digits come and go. In the split laps panel it must ask for no width, or it would
    // hold the window open.
    if (RemainingTimeLabel->parentWidget() != RunRaceSplitLapsPanel)
        RemainingTimeLabel->setMinimumWidth(QFontMetrics(RemainingTimeLabel->font()).horizontalAdvance(RemainingTimeWidthText));
    RemainingTimeLabel->clear();
    // The strip may have grown since the screen was placed (the standings the start brings up
    // to date): the screen moves beside it again rather than cover it.
    if ((FormsMaximised && !IgnoreMax()) || frameGeometry().intersects(CurrentResultsFrame()))
        PlaceBesideTheStrip();
    else
        KeepBesideTheStrip();
}

void TRunRaceForm::showEvent(QShowEvent* Event)
{
    TtvFormScreen::showEvent(Event);
    // The splitter has its sizes by now, and the first painting has not yet put a saved one.
    FitRaceGridAcross();
}

// Takes typed laps when the focus is on some other control of the window. True tells the caller
// that the key is used up.
bool TRunRaceForm::FormKeyDown(QKeyEvent* Event)
{
    // With the focus in the grid eventFilter has the key, and taking it here too could count one
    // lap twice. Ctrl and Alt are left out because they belong to the shortcuts of the lap menus.
    if (!FKeyboardEnabled || RunRaceStringGrid->hasFocus() || Event->text().isEmpty()
        || (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0)
        return false;
    RunRaceStringGridKeyPress(Event->text().at(0));
    return true;
}

void TRunRaceForm::resizeEvent(QResizeEvent* Event)
{
    TtvFormScreen::resizeEvent(Event);
    // A resize can come before the preferences are there, and placing the class windows reads
    // them.
    if (IsPracticeSession(RaceSessionKind) && RacePreferences != nullptr)
        for (int Number = 0; Number < PracticeByClassWindow.size(); ++Number)
            PositionPracticeByClassStringGrid(Number);
}

void TRunRaceForm::HistoryStringGridGetCellColor(int Row, QBrush& Brush, QColor& FontColor)
{
    // Grid row 5 shows history entry 4, because row 0 holds the headings. Rows past the entries
    // counted by NoPush are left in their normal colours.
    if (Row == 0 || CurrentRunRace == nullptr || Row - 1 > CurrentRunRace->NoPush)
        return;
    if (IsNonCountingLapStatus(CurrentRunRace->History.Status.GetValue(Row - 1))) {
        Brush = QBrush(Qt::white);
        FontColor = ProgramColour::AlertText;
    }
}

void TRunRaceForm::RunRaceStringGridKeyPress(QChar Key)
{
    // Both ways a key can arrive end here, so the session is the one place that decides what the
    // key means.
    RaceSession().KeyedLap(Key);
}

bool TRunRaceForm::WindowMessage(const TWindowMessageEvent& Message)
{
    // Posted by eventFilter when the mouse is let go on a class grid's headings; by now the header
    // has its new widths.
    if (Message.Msg() == WM_SYNC_PRACTICE_COLUMNS) {
        SyncPracticeGridColumnWidths(Message.WParam());
        return true;
    }
    return TtvFormScreen::WindowMessage(Message);
}

void TRunRaceForm::RunRaceStringGridGetCellColor(int Row, int Col, QBrush& Brush, QFont& Font, QColor& FontColor)
{
    // The grid may be painted before a race is loaded, so the cells keep their default look until
    // the race's arrays and preferences exist.
    if (Row == 0 || RaceArrays == nullptr || RacePreferences == nullptr)
        return;
    const TtvFormScreen* Main = ApplicationMainForm();
    const double BaseSize = Main ? Main->font().pointSizeF() : RunRaceStringGrid->font().pointSizeF();
    // SetRaceGridHeadings measures with this same function. Sizes changed in only one of the two
    // places would cut texts or waste width.
    const TRaceCellLook Look = RaceGridCellLook(Row, Col, *RunRaceStringGrid, FMonitorKind == TMonitorKind::Simple,
                                                RunRaceStringGrid->palette(), BaseSize);
    Brush = QBrush(Look.Brush);
    FontColor = Look.Font;
    if (Look.Size > 0)
        Font.setPointSizeF(Look.Size);
}

void TRunRaceForm::PracticeClassStringGridGetCellColor(int Row, QBrush& Brush, QColor& FontColor)
{
    // The headings in red, as the class name above them, on the light ground of the cells where
    // red reads (the headings' own ground is too dark for it).
    if (Row == 0) {
        Brush = ProgramColour::Field;
        FontColor = ProgramColour::AlertText;
    }
}

// Makes the window of one class: a panel with the class name over a grid. The grids of all classes
// share their headings and their starting widths. Whether the window is shown is settled here and
// kept in Shown; later calls only place it.
void TRunRaceForm::CreatePracticeByClassStringGrid(int Number, const QString& ClassName)
{
    LogText(RunRaceFormName, QStringLiteral("CreatePracticeByClassStringGrid,") + QString::number(Number) + QStringLiteral("=,")
                          + ClassName);
    // Grows the list until index Number exists; entries skipped on the way stay empty, with Shown
    // as it is by default.
    while (PracticeByClassWindow.size() <= Number)
        PracticeByClassWindow.append(TPracticeByClass());
    // Taken after the list has grown, since appending may move the entries and leave an earlier
    // reference hanging.
    TPracticeByClass& W = PracticeByClassWindow[Number];
    W.HeadingPanel = RunRaceMakePanel(QStringLiteral("PracticeByClassPanel%1").arg(Number), LeftPracticePanel);
    auto* Layout = new QVBoxLayout(W.HeadingPanel);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    W.Heading = RunRaceMakeLabel(QStringLiteral("PracticeByClassHeading%1").arg(Number), ClassName, W.HeadingPanel);
    QPalette Red = W.Heading->palette();
    Red.setColor(QPalette::WindowText, ProgramColour::AlertOnFrame);
    W.Heading->setPalette(Red);
    Layout->addWidget(W.Heading);
    const QStringList Headings = PracticeClassGridHeadings(*RacePreferences);
    W.StringGrid = RunRaceMakeGrid(QStringLiteral("PracticeByClassGrid%1").arg(Number), int(Headings.size()),
                            PracticeClassGridRows, 1, W.HeadingPanel);
    W.Cells = std::make_shared<TtvGridTextCells>(*W.StringGrid);
    W.StringGrid->SetOptions(DefaultGridOptions | goColSizing);
    W.StringGrid->OnGetCellColor = [](TtvStringGrid*, int Row, int, TGridDrawState, QBrush& Brush, QFont&,
                                      QColor& FontColor, QChar&) { PracticeClassStringGridGetCellColor(Row, Brush, FontColor); };
    for (int Col = 0; Col < Headings.size(); ++Col) {
        W.StringGrid->SetCells(Col, 0, Headings[Col]);
        // Columns past the end of the list take its last width: the seventh and later ones get 55,
        // like the sixth.
        W.StringGrid->SetColWidths(Col, PracticeClassColumnWidths[std::min<int>(Col, PracticeClassColumnWidths.size() - 1)]);
    }
    // A column the user sizes (the mouse let go on the headings) is given to every class grid;
    // sizes the program sets post nothing.
    for (QHeaderView* Header : W.StringGrid->findChildren<QHeaderView*>())
        if (Header->orientation() == Qt::Horizontal) {
            // The grid is noted on the heading's viewport, where the mouse events arrive;
            // eventFilter reads it from there to know which grid was sized.
            Header->viewport()->setProperty(PracticeGridProperty, QVariant::fromValue<QObject*>(W.StringGrid));
            Header->viewport()->installEventFilter(this);
        }
    Layout->addWidget(W.StringGrid, 1);

    // Counts the windows before this one that are shown, so a hidden class uses up no place. With
    // room for 4 classes and class 1 hidden, windows 0, 2, 3 and 4 are shown and 5 is not.
    int ShownBefore = 0;
    for (int i = 0; i < Number; ++i)
        if (PracticeByClassWindow[i].Shown)
            ++ShownBefore;
    W.Shown = ShownBefore < int(RacePreferences->PracticeNumberClasses) && !HiddenFromPractice(ClassName);
    W.HeadingPanel->setVisible(W.Shown);
    PositionPracticeByClassStringGrid(Number);
    W.HeadingPanel->raise();
}

// Puts a shown class window in its slot of the left or right column. It is called when the window
// is made and at each resize, as the slots are shares of the scroll box's height.
void TRunRaceForm::PositionPracticeByClassStringGrid(int Number)
{
    TPracticeByClass& W = PracticeByClassWindow[Number];
    if (!W.Shown)
        return;
    // Starts at -1 so that the count ends as an index from 0: with window 1 hidden, window 3 is
    // the third one shown and gets 2.
    int Visible = -1;
    for (int i = 0; i <= Number; ++i)
        if (PracticeByClassWindow[i].Shown)
            ++Visible;
    const TPracticeWindowPlace Place = PracticeWindowPlace(Visible, int(RacePreferences->PracticeNumberClasses));
    // The height is shared evenly among the column's slots, with a pixel left free around each
    // window: 600 for 3 slots gives 200, and slot 1 starts at 201 and is 198 high.
    const int Height = std::max(1, RunRaceScrollBox->height() / Place.SlotsPerColumn);
    QWidget* Column = Place.RightColumn ? RightPracticePanel : LeftPracticePanel;
    W.HeadingPanel->setParent(Column);
    W.HeadingPanel->setGeometry(1, Height * Place.Slot + 1, std::max(1, Column->width() - 2), Height - 2);
    // Needed after setParent, which hides the panel even when the column stays the same.
    W.HeadingPanel->setVisible(true);
}

TtvStringGrid* TRunRaceForm::PracticeClassGrid(int Number) const
{
    return Number >= 0 && Number < PracticeByClassWindow.size() ? PracticeByClassWindow[Number].StringGrid : nullptr;
}

QString TRunRaceForm::PracticeClassHeading(int Number) const
{
    return Number >= 0 && Number < PracticeByClassWindow.size() ? PracticeByClassWindow[Number].Heading->text() : QString();
}

bool TRunRaceForm::PracticeClassWindowShown(int Number) const
{
    return Number >= 0 && Number < PracticeByClassWindow.size() && PracticeByClassWindow[Number].Shown;
}

bool TRunRaceForm::PracticeClassWindowOnRight(int Number) const
{
    return PracticeClassWindowShown(Number) && PracticeByClassWindow[Number].HeadingPanel->parentWidget() == RightPracticePanel;
}

int TRunRaceForm::PracticeClassWindowTop(int Number) const
{
    // The height within its own column, not within the window; -1 when the class has no shown
    // window.
    return PracticeClassWindowShown(Number) ? PracticeByClassWindow[Number].HeadingPanel->y() : -1;
}

// Gives the column widths of one class grid to all the others. Source is the address of the grid
// the user sized, as a number.
void TRunRaceForm::SyncPracticeGridColumnWidths(qintptr Source)
{
    if (PracticeByClassWindow.isEmpty())
        return;
    // The first grid stands in when Source matches none of them, so the widths come out equal in
    // that case too.
    TtvStringGrid* From = PracticeByClassWindow.first().StringGrid;
    for (const TPracticeByClass& W : PracticeByClassWindow)
        if (reinterpret_cast<qintptr>(W.StringGrid) == Source)
            From = W.StringGrid;
    for (const TPracticeByClass& W : PracticeByClassWindow) {
        if (W.StringGrid == From)
            continue;
        // Goes only as far as both grids have columns.
        for (int Col = 0; Col < From->ColCount() && Col < W.StringGrid->ColCount(); ++Col)
            W.StringGrid->SetColWidths(Col, From->ColWidths(Col));
    }
}

void TRunRaceForm::AddLapsPopupMenuClick(int Car) { AddManualLap(Car); }

void TRunRaceForm::LessLapsPopupMenuClick(int Car) { RemoveManualLap(Car); }

void TRunRaceForm::BlackFlagMenuItemClick(int Car)
{
    ToggleBlackFlag(Car);
    const QList<QAction*> Items = BlackFlagPopupMenu->actions();
    // A click toggles a checkable item by itself. The mark is set from the race's own state
    // afterwards, so it is right also when the race did not follow the click.
    if (Car >= 1 && Car <= Items.size())
        Items[Car - 1]->setChecked(IsBlackFlagged(Car));
}

void TRunRaceForm::BummerPopupMenuItemClick(int Car) { CallBummer(Car); }

// Turns a newly made window into one of the further screens and fills it from the operator's
// window as it stands, which must therefore be prepared first. What happens later reaches it
// through CopyTickFrom, CopyRaceGridFrom and ShowSimpleRows. RaceRun.PracticeByClassDisplay must
// be settled too, as it decides between the race grid and the class windows.
void TRunRaceForm::SetupAsMultipleMonitorScreen(const TRunRaceForm& Operator, bool Simple, bool Practice)
{
    const TPreferences& P = *RacePreferences;
    // Set first, because the cells' look, the row heights and the mouse handling all ask for it.
    FMonitorKind = Simple ? TMonitorKind::Simple : TMonitorKind::Normal;
    setObjectName(Simple ? QStringLiteral("MultipleMonitorsSimpleRaceScreen") : QStringLiteral("MultipleMonitorsNormalRaceScreen"));
    if (Simple) {
        RightHolderPanel->setVisible(false);
        RunRaceSplitLapsPanel->setMinimumHeight(0);
        // Lifts any fixed height, so that the layout can stretch the panel for the large remaining
        // time.
        RunRaceSplitLapsPanel->setMaximumHeight(QWIDGETSIZE_MAX);
        RunRaceSplitLapsPanel->setVisible(true);
    } else {
        RemainingLabel->setText(Operator.RemainingLabel->text());
        ElapsedLabel->setText(Operator.ElapsedLabel->text());
        // The split laps as the operator's screen has them; the laps to come are written to both.
        const TtvStringGrid& Splits = *Operator.RunRaceSplitLapsStringGrid;
        RunRaceSplitLapsStringGrid->SetColCount(Splits.ColCount());
        RunRaceSplitLapsStringGrid->SetRowCount(Splits.RowCount());
        for (int Row = 0; Row < Splits.RowCount(); ++Row)
            for (int Col = 0; Col < Splits.ColCount(); ++Col)
                RunRaceSplitLapsStringGrid->SetCells(Col, Row, Splits.Cells(Col, Row));
        // A fixed height is kept as both the least and the greatest one, so the minimum gives the
        // operator's panel height even before a layout has run.
        RunRaceSplitLapsPanel->setFixedHeight(Operator.RunRaceSplitLapsPanel->minimumHeight());
        // isHidden reads the panel's own flag. isVisible would be false whenever the operator's
        // window itself is not on screen.
        RunRaceSplitLapsPanel->setVisible(!Operator.RunRaceSplitLapsPanel->isHidden());
    }
    // Nobody types laps here: the keys stay with the operator's screen.
    FKeyboardEnabled = false;
    RunRaceToolBar->setVisible(false);
    RunRaceControlBarHolder->setVisible(false);
    RunRaceStatusBar->setVisible(false);
    RunRaceTopControlBar->setVisible(false);
    PracticeEachLapStringGrid->setVisible(!Operator.PracticeEachLapStringGrid->isHidden());
    // Practice has no split laps, so this overrides what either branch above has shown.
    if (Practice)
        RunRaceSplitLapsPanel->setVisible(false);
    setWindowTitle((Simple ? QStringLiteral("Multiple Monitors Simple Race Screen: ")
                           : QStringLiteral("Multiple Monitors Normal Race Screen: "))
                   + Operator.windowTitle());
    RaceDetailsLabel->setText(Operator.RaceDetailsLabel->text());
    for (int Col = 0; Col < PracticeEachLapColumns; ++Col)
        PracticeEachLapStringGrid->SetCells(Col, 0, Operator.PracticeEachLapStringGrid->Cells(Col, 0));
    RunRaceStringGrid->setVisible(!RaceRun.PracticeByClassDisplay);
    RunRaceScrollBox->setVisible(RaceRun.PracticeByClassDisplay);
    const TtvStringGrid& Source = *Operator.RunRaceStringGrid;
    if (Simple) {
        const QList<TSimpleMonitorColumn> Columns = SimpleMonitorColumns(Source.Rows(0), P);
        for (int Col = 0; Col < Columns.size(); ++Col) {
            if (Columns[Col].SetHeading)
                RunRaceStringGrid->SetCells(Col, 0, Columns[Col].Heading);
            // A negative width means that the column keeps the one it has; 0 is a real width and
            // hides it.
            if (Columns[Col].Width >= 0)
                RunRaceStringGrid->SetColWidths(Col, Columns[Col].Width);
        }
        // The row count includes the headings, which is why one less is asked for as car rows
        // below.
        RunRaceStringGrid->SetRowCount(SimpleMonitorRowCount(Source.RowCount()));
        // A copy of what the operator sees from the start: every car's row is there before the
        // first lap refreshes the grid.
        ShowSimpleRows(SimpleMonitorRows(Operator.RaceCells(), SimpleMonitorRowCount(Source.RowCount()) - 1));
    } else {
        Source.CopyCellData(RunRaceStringGrid);
    }
    RunRaceStringGrid->SetShadeEvenSecondRows(LivePreferences->StrGridShadeSecondRows);
    SetProgressDisplay(P.RunRaceProgressDisplay);
    MoveToSecondScreen(this);
    show();
    LeftPracticePanel->setVisible(Practice);
    RightPracticePanel->setVisible(Practice);
    LoadFormAttributes(this);
    BringToFront();
    if (Simple) {
        const TtvFormScreen* Main = ApplicationMainForm();
        QFont Font = RunRaceStringGrid->font();
        Font.setPointSize(PercentOf(P.MultipleMonitorsSimpleFont, Main ? Main->font().pointSizeF() : Font.pointSizeF()));
        RunRaceStringGrid->setFont(Font);
        ShowRemainingTimeInSplitLapsPanel();
    } else {
        // The operator's widths come first and are replaced by those saved for this screen, if
        // there are any.
        for (int Col = 0; Col < RaceGridColumns; ++Col)
            RunRaceStringGrid->SetColWidths(Col, Source.ColWidths(Col));
        RunRaceStringGrid->LoadColumnWidths();
    }
    // Comes last, when the number of rows is settled; rows added later get their heights from
    // ShowSimpleRows and CopyRaceGridFrom.
    SetMultipleMonitorGridRowHeights();
}

void TRunRaceForm::SetMultipleMonitorGridRowHeights()
{
    // The operator's grid has its own method, SetRaceGridRowHeights, which follows other
    // preferences.
    if (FMonitorKind == TMonitorKind::Operator || RacePreferences == nullptr)
        return;
    RunRaceStringGrid->HandleNeeded();
    const TMonitorRowHeights Heights = MultipleMonitorGridRowHeights(FMonitorKind == TMonitorKind::Simple,
                                                                     RunRaceStringGrid->DefaultRowHeight(), *RacePreferences);
    RunRaceStringGrid->SetRowHeights(0, Heights.Heading);
    for (int Row = 1; Row < RunRaceStringGrid->RowCount(); ++Row)
        RunRaceStringGrid->SetRowHeights(Row, Heights.Row);
    // The simple screen keeps every car's row in sight, and the time left below them whole at
    // once, never squeezed out by the rows: its panel is never lower than SimpleTimeLeastRows of
    // the cars' rows, and the window opens as tall as both need.
    if (FMonitorKind == TMonitorKind::Simple) {
        // Adds up the frame, the scroll bar and every row. A frame of 1, a scroll bar of 15,
        // headings of 40 and 10 rows of 30 need 2 + 15 + 40 + 300 = 357, and with rows of 30 the
        // time below gets at least 60.
        int Height = 2 * RunRaceStringGrid->frameWidth() + RunRaceStringGrid->horizontalScrollBar()->sizeHint().height();
        for (int Row = 0; Row < RunRaceStringGrid->RowCount(); ++Row)
            Height += RunRaceStringGrid->RowHeights(Row);
        RunRaceStringGrid->setMinimumHeight(Height);
        RunRaceSplitLapsPanel->setMinimumHeight(SimpleTimeLeastRows * Heights.Row);
    }
}

// Brings the times, the progress and the warning colour over from the operator's screen. The
// fraction is copied and not the bar's geometry, as this window has its own size.
void TRunRaceForm::CopyTickFrom(const TRunRaceForm& Operator)
{
    ShowProgress(Operator.FProgressFraction);
    ElapsedTimeLabel->setText(Operator.ElapsedTimeLabel->text());
    RemainingTimeLabel->setText(Operator.RemainingTimeLabel->text());
    // Only the text colour is taken over; the rest of the palette and the font stay this screen's
    // own.
    QPalette Palette = RemainingTimeLabel->palette();
    Palette.setColor(QPalette::WindowText, Operator.RemainingTimeLabel->palette().color(QPalette::WindowText));
    RemainingTimeLabel->setPalette(Palette);
    // The new time may be longer or shorter than the last one, so the font that fits is looked for
    // again.
    if (FMonitorKind == TMonitorKind::Simple)
        RunRaceSplitLapsPanelResize();
}

void TRunRaceForm::CopyRaceGridFrom(const TRunRaceForm& Operator)
{
    // Remembered because the copy may bring another number of rows; new rows come without this
    // screen's height. With the same number the heights are left alone, which saves work at each
    // copy.
    const int Rows = RunRaceStringGrid->RowCount();
    Operator.RunRaceStringGrid->CopyCellData(RunRaceStringGrid);
    if (RunRaceStringGrid->RowCount() != Rows)
        SetMultipleMonitorGridRowHeights();
}

void TRunRaceForm::ShowSimpleRows(const QList<QStringList>& Rows)
{
    // Rows are added when needed and none are taken away, so a shorter list leaves the texts of
    // the rows beyond it. The extra one is for the headings.
    if (RunRaceStringGrid->RowCount() < int(Rows.size()) + 1) {
        RunRaceStringGrid->SetRowCount(int(Rows.size()) + 1);
        SetMultipleMonitorGridRowHeights();
    }
    for (int Row = 0; Row < Rows.size(); ++Row)
        for (int Col = 0; Col < RaceGridColumns; ++Col)
            RunRaceStringGrid->SetCells(Col, Row + 1, Rows[Row].value(Col));
}

bool TRunRaceForm::ControlShown(const QString& Name) const
{
    // Looks at the control's own flag and not at isVisible, so the answer holds also while the
    // window is not on screen. An unknown name counts as not shown.
    const auto* Control = findChild<QWidget*>(Name);
    return Control != nullptr && !Control->isHidden();
}

QString TRunRaceForm::RemainingTimeText() const { return RemainingTimeLabel->text(); }

// ---- The further race screens: copies of this window ----

namespace {

// The further race screens that are open.
QList<TRunRaceForm*> FurtherRaceScreens()
{
    QList<TRunRaceForm*> Screens;
    for (TRunRaceForm* Screen : {MultipleMonitorsNormalRaceForm.data(), MultipleMonitorsSimpleRaceForm.data()})
        if (Screen != nullptr)
            Screens.append(Screen);
    return Screens;
}

} // namespace

// Opens the further screens that the preferences ask for, as copies of the operator's window, so
// it does nothing without that window or its preferences. The simple screen is left out in
// practice.
void SetupMultipleMonitorRaceScreens()
{
    if (!RunRaceForm || RacePreferences == nullptr)
        return;
    const TPreferences& P = *RacePreferences;
    const bool Practice = IsPracticeSession(RaceSessionKind);
    if (P.MultipleMonitorsNormalRace) {
        // The reference is filled before the screen is set up, so code that looks the window up
        // during the set-up already finds it.
        TRunRaceForm* Screen = CreateForm(MultipleMonitorsNormalRaceForm, true, false, false);
        SetWindowRole(Screen, TWindowRole::Display);
        Screen->SetupAsMultipleMonitorScreen(*RunRaceForm, false, Practice);
    }
    if (P.MultipleMonitorsSimpleRace && !Practice) {
        TRunRaceForm* Screen = CreateForm(MultipleMonitorsSimpleRaceForm, true, false, false);
        SetWindowRole(Screen, TWindowRole::Display);
        Screen->SetupAsMultipleMonitorScreen(*RunRaceForm, true, Practice);
    }
}

void CloseMultipleMonitorRaceScreens()
{
    // Each reference is cleared straight after the close, so a tick that comes before the window
    // is really gone does not write to it.
    for (QPointer<TRunRaceForm>* Reference : {&MultipleMonitorsNormalRaceForm, &MultipleMonitorsSimpleRaceForm}) {
        if (TRunRaceForm* Screen = Reference->data()) {
            Screen->hide();
            Screen->close();
        }
        *Reference = nullptr;
    }
}

void CopyRaceTickToMultipleMonitors()
{
    if (!RunRaceForm)
        return;
    // Goes through the open screens only; with none open nothing is copied.
    for (TRunRaceForm* Screen : FurtherRaceScreens())
        Screen->CopyTickFrom(*RunRaceForm);
}

void ShowSimpleMonitorRaceRows(const QList<QStringList>& Rows)
{
    if (MultipleMonitorsSimpleRaceForm)
        MultipleMonitorsSimpleRaceForm->ShowSimpleRows(Rows);
}

void CopyRaceGridToNormalMonitor()
{
    // Both windows must exist, since the copy reads from one and writes to the other.
    if (MultipleMonitorsNormalRaceForm && RunRaceForm)
        MultipleMonitorsNormalRaceForm->CopyRaceGridFrom(*RunRaceForm);
}

