/*
 * Shows one race's results on four pages, lets the operator correct them car by car, and carries
 * out what has to follow when the window closes. OpenResultsWindow finds a free slot, creates the
 * form and calls LoadRace, which must succeed before a page is drawn, since the pages and
 * corrections all work on Race(). A correction changes that race in place, marks the form as
 * changed and redraws; the mark decides at closing whether results are saved again. The race just
 * run and a stored race share the pages but part ways in FormClose: the first hands the meeting
 * on, the second updates its stored results. Lap problems still open in TmpClean keep the first
 * kind from closing.
 */
#include "resultswindow/ResultsWindowForm.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvColours.h"
#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvFolderChooser.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "model/Validations.h"
#include "model/WorkingTables.h"
#include "progression/ClassGroups.h"
#include "progression/FinishingPositions.h"
#include "progression/RaceTimings.h"
#include "progression/NextRaceDisplay.h"
#include "printouts/RaceAnalysisPrint.h"
#include "progression/LapTimesAndCalls.h"
#include "progression/RaceResultFile.h"
#include "progression/SaveUntilWritten.h"
#include "progression/RaceTexts.h"
#include "resultswindow/ResultsWindowRows.h"
#include "resultswindow/ResultsCorrection.h"
#include "resultswindow/ResultsCorrectionDialogs.h"
#include "progression/RequestDialogs.h"
#include "progression/NextRaceGrid.h"
#include "progression/PreRaceChecks.h"
#include "progression/MeetingProgress.h"
#include "printouts/RaceResultsPrint.h"
#include "output/OutputDestination.h"
#include "output/PrintJob.h"
#include "setup/MeetingSetupServices.h"
#include "platform/WindowMessages.h"
#include "model/MainScreenView.h"
#include "kit/tvMessageTable.h"
#include "kit/tvClock.h"
#include "kit/tvUtilities.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvWindowUtilities.h"
#include "results/LapAverages.h"
#include "results/ResultLists.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QTabBar>
#include <QToolButton>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMutexLocker>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <optional>
#include <utility>

// The slots of the open windows. A QPointer turns null when its form is deleted, so a slot becomes
// free again without being cleared by hand.
QPointer<TDisplayResultsForm> ResultsWindows[ResultsWindowSlots];

namespace {

const QString DisplayResultsLogName = QStringLiteral("DisplayResults");
// Five pairs of lap number and time side by side; the sector page relies on the number being even
// when it places its pairs.
constexpr int LapGridColumns = 10;
const QColor SuspectColour = ProgramColour::AlertText;

// The grid gets one heading row and no fixed column, and fills the page through a layout that
// belongs to the page.
TtvStringGrid* NewGrid(QWidget* Page, const QString& Name)
{
    auto* Grid = new TtvStringGrid(Page);
    Grid->setObjectName(Name);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(Grid);
    return Grid;
}

// Each column as wide as its sample text.
void SizeColumns(TtvStringGrid& Grid, const QStringList& Samples)
{
    const QFontMetrics Metrics(Grid.font());
    // Stops at the shorter of the two lists: samples without a column are ignored, and columns
    // without a sample keep their width.
    for (int c = 0; c < Samples.size() && c < Grid.ColCount(); ++c)
        Grid.SetColWidths(c, Metrics.horizontalAdvance(Samples[c]));
}

void DisplayResultsFillGrid(TtvStringGrid& Grid, const QList<QStringList>& Rows)
{
    // The widest row sets the number of columns, so rows may differ in length. An empty list still
    // gives one column and two rows, which leaves a row below the heading.
    int Columns = 1;
    for (const QStringList& Row : Rows)
        Columns = std::max<int>(Columns, Row.size());
    Grid.SetColCount(Columns);
    Grid.SetRowCount(std::max<int>(2, Rows.size()));
    for (int r = 0; r < Rows.size(); ++r)
        Grid.SetRows(r, Rows[r]);
}

}  // namespace

// Builds the widgets and connects them, but reads no race: there is none until LoadRace has run.
// The object names are set apart from the captions, so a caption can change without the name
// changing with it.
TDisplayResultsForm::TDisplayResultsForm()
{
    setObjectName(QStringLiteral("DisplayResultsForm"));
    setWindowTitle(QStringLiteral("Race Results"));
    resize(900, 600);
    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);
    auto* Tools = new QHBoxLayout;
    // Buttons appear from left to right in the order of these calls. The object name is passed
    // separately because several differ from both the caption and the member.
    const auto AddTool = [&](const QString& Caption, const QString& Name) {
        auto* Button = new QPushButton(Caption, Central);
        Button->setObjectName(Name);
        Tools->addWidget(Button);
        return Button;
    };
    ConfirmButton = AddTool(QStringLiteral("Confirm"), QStringLiteral("ConfirmButton"));
    AddLapButton = AddTool(QStringLiteral("Add Lap"), QStringLiteral("LapExtraButton"));
    DeductLapButton = AddTool(QStringLiteral("Deduct Lap"), QStringLiteral("LapLessButton"));
    DisqualifyButton = AddTool(QStringLiteral("Disqualify"), QStringLiteral("ZeroButton"));
    EnterTimeButton = AddTool(QStringLiteral("Enter Time"), QStringLiteral("EnterTimesButton"));
    SplitEditButton = AddTool(QStringLiteral("Split/Edit"), QStringLiteral("EnterLapTimeToolButton"));
    AddFinishButton = AddTool(QStringLiteral("Add Finish"), QStringLiteral("AddFinishLapButton"));
    CallResultsButton = AddTool(QStringLiteral("Call Results"), QStringLiteral("CallResultsButton"));
    CallCommentsButton = AddTool(QStringLiteral("Call Comments"), QStringLiteral("CallCommentsButton"));
    PrintButton = AddTool(QStringLiteral("Print"), QStringLiteral("ResultsPrintingButton"));
    Layout->addLayout(Tools);
    NextRaceRichEdit = new QTextEdit(Central);
    NextRaceRichEdit->setObjectName(QStringLiteral("NextRaceRichEdit"));
    NextRaceRichEdit->setReadOnly(true);
    NextRaceRichEdit->setMaximumHeight(110);
    Layout->addWidget(NextRaceRichEdit);

    auto* Middle = new QHBoxLayout;
    RaceResultsPageControl = new QTabWidget(Central);
    RaceResultsPageControl->setObjectName(QStringLiteral("RaceResultsPageControl"));
    auto* ResultsTabSheet = new QWidget;
    ResultsTabSheet->setObjectName(QStringLiteral("ResultsTabSheet"));
    SortedStringGrid = NewGrid(ResultsTabSheet, QStringLiteral("SortedStringGrid"));
    RaceResultsPageControl->addTab(ResultsTabSheet, QStringLiteral("Race Results"));
    auto* LapTimesTabSheet = new QWidget;
    LapTimesTabSheet->setObjectName(QStringLiteral("LapTimesTabSheet"));
    auto* LapLayout = new QVBoxLayout(LapTimesTabSheet);
    auto* LapTop = new QHBoxLayout;
    MoveToDriverComboBox = new QComboBox(LapTimesTabSheet);
    MoveToDriverComboBox->setObjectName(QStringLiteral("MoveToDriverComboBox"));
    DriverDetailsLabel1 = new QLabel(LapTimesTabSheet);
    DriverDetailsLabel2 = new QLabel(LapTimesTabSheet);
    DriverDetailsLabel2->setToolTip(QStringLiteral("Shows any adjustments to laps/rimes that have been made"));
    PreviousDriverAction = new QAction(QStringLiteral("<"), this);
    PreviousDriverAction->setObjectName(QStringLiteral("PreviousDriver"));
    PreviousDriverAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
    NextDriverAction = new QAction(QStringLiteral(">"), this);
    NextDriverAction->setObjectName(QStringLiteral("NextDriver"));
    NextDriverAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right));
    // The actions are added to the window as well as to the arrow buttons, so that Ctrl+Left and
    // Ctrl+Right also work while the page with the arrows is hidden.
    addAction(PreviousDriverAction);
    addAction(NextDriverAction);
    for (QAction* Action : {PreviousDriverAction, NextDriverAction}) {
        auto* Arrow = new QToolButton(LapTimesTabSheet);
        Arrow->setDefaultAction(Action);
        LapTop->addWidget(Arrow);
    }
    LapTop->addWidget(MoveToDriverComboBox);
    LapTop->addWidget(DriverDetailsLabel1);
    LapTop->addWidget(DriverDetailsLabel2, 1);
    RollPanel = new QLabel(LapTimesTabSheet);
    RollPanel->setObjectName(QStringLiteral("RollPanel"));
    RollPanel->setFrameShape(QFrame::Panel);
    RollPanel->hide();
    LapTop->addWidget(RollPanel);
    LapLayout->addLayout(LapTop);
    SplitsStringGrid = new TtvStringGrid(LapTimesTabSheet);
    SplitsStringGrid->setObjectName(QStringLiteral("SplitsStringGrid"));
    SplitsStringGrid->SetFixedCols(0);
    SplitsStringGrid->SetFixedRows(1);
    LapLayout->addWidget(SplitsStringGrid);
    RaceResultsPageControl->addTab(LapTimesTabSheet, QStringLiteral("Lap Times"));
    SectorTimesTabSheet = new QWidget;
    SectorTimesTabSheet->setObjectName(QStringLiteral("SectorTimesTabSheet"));
    auto* SectorLayout = new QVBoxLayout(SectorTimesTabSheet);
    SectorLapsSelectComboBox = new QComboBox(SectorTimesTabSheet);
    SectorLayout->addWidget(SectorLapsSelectComboBox);
    SectorLapsStringGrid = new TtvStringGrid(SectorTimesTabSheet);
    SectorLapsStringGrid->setObjectName(QStringLiteral("SectorLapsStringGrid"));
    SectorLayout->addWidget(SectorLapsStringGrid);
    RaceResultsPageControl->addTab(SectorTimesTabSheet, QStringLiteral("Sector Times"));
    auto* DumpTabSheet = new QWidget;
    DumpTabSheet->setObjectName(QStringLiteral("DumpTabSheet"));
    DumpStringGrid = NewGrid(DumpTabSheet, QStringLiteral("DumpStringGrid"));
    RaceResultsPageControl->addTab(DumpTabSheet, QStringLiteral("Recorded Laps"));
    Middle->addWidget(RaceResultsPageControl, 1);

    // The side panel stands next to the pages, not on one of them, so the missed transponders and
    // the print options stay in view whichever page is turned to.
    auto* Missed = new QVBoxLayout;
    Missed->addWidget(new QLabel(QStringLiteral("AMBrc #s and #occurences:"), Central));
    auto* Lists = new QHBoxLayout;
    AMBrcNumsListBox = new QListWidget(Central);
    AMBrcInfoListBox = new QListWidget(Central);
    Lists->addWidget(AMBrcNumsListBox);
    Lists->addWidget(AMBrcInfoListBox);
    Missed->addLayout(Lists);
    auto* Note = new QLabel(QStringLiteral("NOTE: these are raw numbers, and do not take account of min laps, already finished, etc."), Central);
    Note->setWordWrap(true);
    Missed->addWidget(Note);
    auto* MissedButtons = new QHBoxLayout;
    AllocateButton = new QPushButton(QStringLiteral("Allocate"), Central);
    AllocateButton->setObjectName(QStringLiteral("AllocateMissingLabel"));
    AddDriverButton = new QPushButton(QStringLiteral("Add Driver"), Central);
    AddDriverButton->setObjectName(QStringLiteral("AddDriverButton"));
    MissedButtons->addWidget(AllocateButton);
    MissedButtons->addWidget(AddDriverButton);
    Missed->addLayout(MissedButtons);
    // What "Print" prints, preset from the settings' automatic printout.
    const TPrintRaceInfo& Print = LivePreferences->PrintRaceInfo;
    // Each box is only preset here. PrintOptions reads the ticks back at the moment of printing,
    // and the settings themselves are not changed by them.
    const auto AddOption = [&](const QString& Caption, bool Ticked) {
        auto* Box = new QCheckBox(Caption, Central);
        Box->setChecked(Ticked);
        Missed->addWidget(Box);
        return Box;
    };
    PrintResultsCheckBox = AddOption(QStringLiteral("Results (positions, etc)"), true);
    PrintAnalysisCheckBox = AddOption(QStringLiteral("Analysis (lap times)"), Print.Analysis);
    PrintProgressiveCheckBox = AddOption(QStringLiteral("Include progressive times"), Print.ProgressiveTime == QLatin1Char('A'));
    PrintRecordedLapsCheckBox = AddOption(QStringLiteral("Recorded lap listing"), Print.RecordLaps);
    PrintLapsInOrderCheckBox = AddOption(QStringLiteral("Lap Times in order"), Print.LapTimesInOrder);
    Missed->addStretch();
    auto* MissedPanel = new QWidget(Central);
    MissedPanel->setLayout(Missed);
    MissedPanel->setMaximumWidth(240);
    Middle->addWidget(MissedPanel);
    Layout->addLayout(Middle, 1);

    auto* Bottom = new QHBoxLayout;
    StatusMessage1 = new QLabel(Central);
    StatusMessage1->setObjectName(QStringLiteral("StatusMessage1"));
    Bottom->addWidget(StatusMessage1, 1);
    // The keys show the laps' colours as the grids draw them, whatever the window's own colour.
    auto* SuspectKey = new QLabel(QStringLiteral("Suspect Lap"), Central);
    SuspectKey->setObjectName(QStringLiteral("SuspectLapKey"));
    SuspectKey->setStyleSheet(ColourStyleSheet(SuspectColour, ProgramColour::Field));
    Bottom->addWidget(SuspectKey);
    auto* BestKey = new QLabel(QStringLiteral("Best Lap"), Central);
    BestKey->setObjectName(QStringLiteral("BestLapKey"));
    BestKey->setStyleSheet(ColourStyleSheet(ProgramColour::BestLapText, ProgramColour::BestLap));
    Bottom->addWidget(BestKey);
    CloseButton = new QPushButton(QStringLiteral("Close"), Central);
    CloseButton->setObjectName(QStringLiteral("OkButton"));
    Bottom->addWidget(CloseButton);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), Central);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    Bottom->addWidget(CancelButton);
    Layout->addLayout(Bottom);
    setCentralWidget(Central);

    // Attribute 1: a suspect lap or a passing that counts no lap, red on white; 2: the best lap.
    for (TtvStringGrid* Grid : {SplitsStringGrid, DumpStringGrid})
        Grid->OnGetCellColor = [](TtvStringGrid* Sender, int Row, int Col, TGridDrawState, QBrush& Brush, QFont&,
                                  QColor& FontColor, QChar&) {
            // Other values, 0 among them, leave brush and font as the grid passed them in, so an
            // ordinary cell keeps its normal colours.
            const int Attribute = Sender->CellAttribute(Col, Row);
            if (Attribute == 1) {
                Brush = QBrush(Qt::white);
                FontColor = SuspectColour;
            } else if (Attribute == 2) {
                Brush = QBrush(ProgramColour::BestLap);
                FontColor = ProgramColour::BestLapText;
            }
        };
    // Connected only after the pages were added: a tab widget reports a page change when its first
    // tab goes in, and drawing then would reach for a race not yet loaded. The numbers follow the
    // order of the addTab calls, so a page added in between has to be matched here and wherever
    // else a page index is used.
    connect(RaceResultsPageControl, &QTabWidget::currentChanged, this, [this](int Page) {
        switch (Page) {
        case 0: DisplayResultsSorted(); break;
        case 1: DisplayResultsSplits(GetCurrentCarNo()); break;
        case 2: DisplaySectorTimes(GetCurrentCarNo()); break;
        default: DisplayResultsDump(); break;
        }
    });
    // The activated signal comes only from a choice by the user. FillList sets the index from code
    // on each redraw, and with currentIndexChanged that would start another redraw. Index 0 is car
    // 1.
    connect(MoveToDriverComboBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int Index) { DisplayResultsSplits(Index + 1); });
    connect(SectorLapsSelectComboBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int Index) { DisplaySectorTimes(Index + 1); });
    connect(CallResultsButton, &QPushButton::clicked, this, &TDisplayResultsForm::SpeakRaceResults);
    connect(CallCommentsButton, &QPushButton::clicked, this, &TDisplayResultsForm::SpeakRaceComments);
    connect(PrintButton, &QPushButton::clicked, this, &TDisplayResultsForm::ResultsPrintingClick);
    connect(ConfirmButton, &QPushButton::clicked, this, &TDisplayResultsForm::ConfirmButtonClick);
    connect(AddLapButton, &QPushButton::clicked, this, &TDisplayResultsForm::LapExtraButtonClick);
    connect(DeductLapButton, &QPushButton::clicked, this, &TDisplayResultsForm::LapLessButtonClick);
    connect(DisqualifyButton, &QPushButton::clicked, this, &TDisplayResultsForm::ZeroClick);
    connect(EnterTimeButton, &QPushButton::clicked, this, &TDisplayResultsForm::EnterTimesClick);
    connect(SplitEditButton, &QPushButton::clicked, this, &TDisplayResultsForm::EnterLapTimeToolButtonClick);
    connect(AddFinishButton, &QPushButton::clicked, this, &TDisplayResultsForm::AddFinishLapButtonClick);
    connect(AllocateButton, &QPushButton::clicked, this, &TDisplayResultsForm::AllocateMissingLabelClick);
    connect(AddDriverButton, &QPushButton::clicked, this, &TDisplayResultsForm::AddDriverButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TDisplayResultsForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TDisplayResultsForm::CancelButtonClick);
    // Return on a button that has the keys presses it, as Space does.
    for (QPushButton* Button : findChildren<QPushButton*>())
        Button->setAutoDefault(true);
    connect(PreviousDriverAction, &QAction::triggered, this, &TDisplayResultsForm::PreviousDriver);
    connect(NextDriverAction, &QAction::triggered, this, &TDisplayResultsForm::NextDriver);
    // A right click on the page tabs brings the tool bar up to date.
    RaceResultsPageControl->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RaceResultsPageControl->tabBar(), &QWidget::customContextMenuRequested, this, [this] { ResultsCheckMenu(); });
    // Clicks on lap cells arrive here as requests for a cell editor. The two editor widgets are
    // left unset, and the handler opens a dialog of its own when direct editing is on.
    SplitsStringGrid->OnCellEditor = [this](TtvStringGrid*, int Col, int Row, QWidget*&, QWidget*&) {
        SplitsStringGridOnCellEditor(Col, Row);
    };
}

TDisplayResultsForm::~TDisplayResultsForm() = default;


// Never below 1, so the remainder taken in NextDriver cannot divide by zero and wrapping in
// SetCurrentCarNo ends on a real car number.
int TDisplayResultsForm::CarCount() const { return std::max<int>(1, LivePreferences->MaximumCarsInRace); }

// Wraps at both ends, so callers may pass one step too far: with 10 cars, 0 becomes 10 and 11
// becomes 1. Callers that need the number actually set must read it back with GetCurrentCarNo.
void TDisplayResultsForm::SetCurrentCarNo(int Car)
{
    QMutexLocker Lock(&CurrentCarNoCriticalSection);
    if (Car == 0)
        Car = CarCount();
    else if (Car > CarCount())
        Car = 1;
    FCurrentCarNo = Car;
}

int TDisplayResultsForm::GetCurrentCarNo() const
{
    QMutexLocker Lock(&CurrentCarNoCriticalSection);
    return FCurrentCarNo;
}

// An empty name shows the race in memory, and corrections then change CurrentRunRace itself. A
// file name loads the race into ResultsData, so changes stay with this window until closing saves
// them. False means there is no race to show, and the caller has to delete the form.
bool TDisplayResultsForm::LoadRace(const QString& FileName)
{
    SavedFilename = FileName;
    if (FileName.isEmpty()) {
        LogText(DisplayResultsLogName, QStringLiteral("current race"));
        DisplayResultsData = CurrentRunRace;
    } else {
        LogText(DisplayResultsLogName, QStringLiteral("re-loading"));
        if (!LoadRaceResult(ResultsData, FileName, false, false))
            return false;
        DisplayResultsData = ResultsData.get();
    }
    if (DisplayResultsData == nullptr)
        return false;
    TResizeRunRace& R = Race();
    // Kept in the race because lap times may be shown as speeds, for which the sector page passes
    // this distance along.
    R.LapDist = GetLapDistance(R);

    QString Description = TrimText(R.Name);
    const QString Group = ConvertGroup(R.Name, R.Group, R.Method, R.RndNo, R.SuperPole, false);
    // A single blank is the answer for a race without a group; it is left out so that the title
    // does not get a gap.
    if (Group != QStringLiteral(" "))
        Description += QLatin1Char(' ') + Group;
    Description += QLatin1Char(' ') + GetRoundDescription(R.RndNo, R.Method) + QStringLiteral(", Race ") + QString::number(R.RaceRnd);
    setWindowTitle(QStringLiteral("Results: ") + Description);

    const QChar Start = R.StMth;
    // The two start letters differ only in the argument given to GetPos1; ShowRollingStart treats
    // them alike.
    if (Start == QLatin1Char('r') || Start == QLatin1Char('R'))
        GetPos1(Start == QLatin1Char('r') ? 0 : 1, &R);
    NumberRollingGrid(R);
    // Hiding a tab does not renumber the others: the recorded laps stay page 3 whether the sector
    // page is shown or not.
    RaceResultsPageControl->setTabVisible(2, LivePreferences->SectorTiming);
    UpdateResListsInit(R);
    GetAverageAndSuspectLaps(&R);
    // TmpClean holds the problems still to be confirmed, CleanResult those on record. The race
    // just run starts with a copy of the record, so each problem must be confirmed in this window;
    // a stored race starts with zeros and is never held open. Confirm clears TmpClean and leaves
    // CleanResult alone.
    for (int Car = 1; Car <= CarCount(); ++Car)
        R.TmpClean.SetValue(Car, IsCurrentRace() ? R.CleanResult.GetValue(Car) : 0);
    DisplayNextRace(QLatin1Char('R'), &R, NextRaceRichEdit);
    // The two lists run in parallel: row n of the counts belongs to row n of the numbers.
    const TMissedTransponders Missed = MissedTransponders(R);
    AMBrcNumsListBox->addItems(Missed.Numbers);
    AMBrcInfoListBox->addItems(Missed.Counts);
    SizeListsToItems();
    // The race just run belongs to the race screen: its window must hand the meeting on, so it
    // offers no way out without that.
    CancelButton->setVisible(!IsCurrentRace());
    CheckForMissingSequenceNumbers(R);
    return true;
}

// Brings the buttons in line with the page, the car and the open problems. The display methods
// call it after they have turned the page, because it reads the current page index; called earlier
// it would judge by the page just left.
void TDisplayResultsForm::ResultsCheckMenu()
{
    // While the race just run has an unconfirmed problem its results are not final, so neither
    // printing nor calling them is offered. A stored race is never blocked.
    const bool Blocked = IsCurrentRace() && UnresolvedProbs();
    PrintButton->setEnabled(!Blocked);
    CallResultsButton->setEnabled(!Blocked && RaceResultsPageControl->currentIndex() == 0);
    const int Car = GetCurrentCarNo();
    const bool LapTimesPage = RaceResultsPageControl->currentIndex() == 1;
    // The corrections act on the current car, so they are offered only where that car's laps are
    // in view and its slot has a driver.
    const bool OnLaps = LapTimesPage && CarHasDriver(Car);
    // What is drawn off says why; the "Lap Times" page says it with the car's laps.
    if (!LapTimesPage)
        StatusMessage1->setText(OffCommandsText(Blocked));
    for (QPushButton* Button : {DeductLapButton, EnterTimeButton, AddLapButton, AddFinishButton, SplitEditButton, DisqualifyButton})
        Button->setEnabled(OnLaps);
    const int Problem = Race().TmpClean.GetValue(Car);
    // Confirm needs an open problem on this very car. For a stored race TmpClean was set to zero
    // on loading, so the button stays off there.
    ConfirmButton->setEnabled(OnLaps && Problem != 0);
    if (OnLaps && Problem == 0)
        LogText(DisplayResultsLogName, QStringLiteral("Confirm is off!:") + QString::number(Car) + QLatin1Char(',')
                             + ResultsCarFlag(Race(), Car, !IsCurrentRace()) + QLatin1Char(',') + QString::number(Problem));
}

// A name made only of blanks counts as an empty slot.
bool TDisplayResultsForm::CarHasDriver(int Car) const { return !TrimText(Race().Drivers[0]->Name.GetValue(Car)).isEmpty(); }

bool TDisplayResultsForm::UnresolvedProbs() const { return FirstProblemCar(Race()) != 0; }

void TDisplayResultsForm::DisplayResultsSorted()
{
    // Turning the page from code would emit currentChanged, whose handler calls this method again;
    // the blocker keeps it to one drawing.
    QSignalBlocker Block(RaceResultsPageControl);
    RaceResultsPageControl->setCurrentIndex(0);
    ResultsCheckMenu();
    if (!IsCurrentRace()) {
        // PrtRst fills Note, which replaces the status text ResultsCheckMenu has just set. For the
        // race just run that earlier text stays, so the reason for blocked commands remains
        // readable.
        QString Note;
        PrtRst(Race(), Note);
        StatusMessage1->setText(Note);
    }
    DisplayResultsFillGrid(*SortedStringGrid, SortedResultRows(Race(), !IsCurrentRace()));
    // One sample for each column, in the column order of SortedResultRows; a column added there
    // needs its sample at the same place here.
    SizeColumns(*SortedStringGrid, {"XPos'n", "XNo.", "XFlag", "X", "XDriver with big name !", "XLaps  /XXXm XX.XXs   ", "XFastest",
                                    "XXX.XXX  XX.XXX  XX.XXX", "XAll, - worst, - 2 worst", "XCommentsXXX"});
}

// Adds every slot, blank ones too, so that the item index is always the car number less one; the
// handlers of both boxes count on that. It is refilled on each redraw because a driver may have
// been added since.
void TDisplayResultsForm::FillList(QComboBox* Box)
{
    Box->clear();
    for (int Car = 1; Car <= CarCount(); ++Car)
        Box->addItem(QString::number(Car) + QStringLiteral(": ") + Race().Drivers[0]->Name.GetValue(Car));
    Box->setCurrentIndex(GetCurrentCarNo() - 1);
}

// Refreshes only the two text labels above the lap grid. The adjustment is shown when either part
// is set: -1 lap and 2.5 s give "(Adjustment: -1 laps, 2.500 s)".
void TDisplayResultsForm::DispAdjt(int Car)
{
    const TResizeRunRaceDriver& Cars = *Race().Drivers[0];
    DriverDetailsLabel1->setText(QStringLiteral(" Flag: ") + ResultsCarFlag(Race(), Car, !IsCurrentRace()));
    QString Time;
    FormatDuration(Cars.FinalTime.GetValue(Car), QLatin1Char('S'), Time);
    QString Text = QStringLiteral("Result: ") + QString::number(Cars.LapsDone.GetValue(Car)) + QStringLiteral(" laps in ") + Time;
    const int ManualLaps = Cars.ManualLaps.GetValue(Car);
    const double ManualTimes = Cars.ManualTimes.GetValue(Car);
    if (ManualLaps != 0 || ManualTimes != 0.0)
        Text += QStringLiteral("  (Adjustment: ") + QString::number(ManualLaps) + QStringLiteral(" laps, ")
                + QString::number(ManualTimes, 'f', 3) + QStringLiteral(" s)");
    DriverDetailsLabel2->setText(Text);
}

// The way to show a car's laps from anywhere in the window: it makes the car current, turns to
// page 1 and redraws. Car 0 leaves the choice to the method, which takes the first car with an
// open problem in the race just run, otherwise car 1.
void TDisplayResultsForm::DisplayResultsSplits(int Car)
{
    if (Car == 0)
        Car = IsCurrentRace() && FirstProblemCar(Race()) ? FirstProblemCar(Race()) : 1;
    LogText(DisplayResultsLogName, QStringLiteral("car set to :") + QString::number(Car));
    SetCurrentCarNo(Car);
    // Read back because SetCurrentCarNo may have wrapped the number; what follows must use the car
    // really set.
    Car = GetCurrentCarNo();
    FillList(MoveToDriverComboBox);
    // A window opened to look up one driver keeps to him, so the box shows his name but offers no
    // change.
    MoveToDriverComboBox->setEnabled(!SearchedDriver);
    {
        QSignalBlocker Block(RaceResultsPageControl);
        RaceResultsPageControl->setCurrentIndex(1);
    }
    ResultsCheckMenu();
    const TLapGridCells Cells = LapGridCells(Race(), Car, LapGridColumns);
    TtvStringGrid& Grid = *SplitsStringGrid;
    DisplayResultsFillGrid(Grid, Cells.Rows);
    // Even columns hold lap numbers and odd ones times, so two sample widths serve the whole grid.
    for (int c = 0; c < Grid.ColCount(); ++c)
        Grid.SetColWidths(c, QFontMetrics(Grid.font()).horizontalAdvance(c % 2 == 0 ? QStringLiteral("000  ") : QStringLiteral("000.00  ")));
    // Each cell below the heading is set, with 0 for an ordinary lap, so that marks of the car
    // shown before do not linger. A lap that is both suspect and best is marked as suspect. The
    // pairs are column first, then row.
    for (int r = 1; r < Grid.RowCount(); ++r)
        for (int c = 0; c < Grid.ColCount(); ++c)
            Grid.SetCellAttribute(c, r, Cells.Suspect.contains({c, r}) ? 1 : (Cells.Best == QPair<int, int>{c, r} ? 2 : 0));
    if (!Cells.Error.isEmpty())
        PopupError(Cells.Error);
    DispAdjt(Car);
    const TResizeRunRaceDriver& Cars = *Race().Drivers[0];
    QString Status;
    // The race just run asks what is still to be confirmed, so its warning disappears after
    // Confirm. A stored race asks the record, which still tells that there were problems.
    const int Problem = IsCurrentRace() ? Race().TmpClean.GetValue(Car) : Race().CleanResult.GetValue(Car);
    if (Problem != 0)
        Status = IsCurrentRace() ? QStringLiteral(" Lap problems! Adjust laps/time and use Confirm")
                                 : QStringLiteral(" Lap problems were corrected");
    else if (IsCurrentRace() && UnresolvedProbs())
        Status = OtherCarsProblemsText;
    // Added to the problem text, not put in its place: a car can have a lap problem and a note on
    // its finish at once. Other letters add nothing.
    switch (Cars.Finished.GetValue(Car).unicode()) {
    case u'I': Status += QStringLiteral("  Driver was force finished, no laps in set interval before finish"); break;
    case u'L': Status += QStringLiteral("  Driver did not finish race (last lap limit may apply)"); break;
    case u'O': Status += QStringLiteral("  Driver finished race normally"); break;
    default: break;
    }
    StatusMessage1->setText(Status);
    ShowRollingStart(Car);
}

void TDisplayResultsForm::ShowRollingStart(int Car)
{
    const TResizeRunRaceDriver& Cars = *Race().Drivers[0];
    const QChar Start = Race().StMth;
    // Grid and first lap positions mean something only for the two start letters LoadRace looks
    // for, and only once the car has a lap; the panel is hidden otherwise, as it may still show
    // the previous car.
    if ((Start != QLatin1Char('R') && Start != QLatin1Char('r')) || Cars.LapsDone.GetValue(Car) <= 0) {
        RollPanel->hide();
        return;
    }
    const int Grid = Cars.GridRelative.GetValue(Car);
    const int FirstLap = Cars.Position1.GetValue(Car);
    QString Text = QStringLiteral("RGrid: ") + QString::number(Grid);
    // A first lap position of 0 or less is left out of the text.
    if (FirstLap > 0)
        Text += QStringLiteral(" 1st lap pos'n: ") + QString::number(FirstLap);
    RollPanel->setText(Text);
    // Red when the car lost places on the first lap.
    RollPanel->setStyleSheet(FirstLap < Grid ? FrameAlertStyleSheet() : QString());
    RollPanel->setFixedWidth(QFontMetrics(RollPanel->font()).horizontalAdvance(Text) + 25);
    RollPanel->show();
}

void TDisplayResultsForm::SizeListsToItems()
{
    for (QListWidget* List : {AMBrcNumsListBox, AMBrcInfoListBox}) {
        // An empty list has no row to measure, so the font's height stands in. Three items of 17
        // pixels give 61; a list without items shrinks to the 10 pixels of allowance.
        const int ItemHeight = List->count() > 0 ? List->sizeHintForRow(0) : QFontMetrics(List->font()).height();
        List->setFixedHeight(ItemHeight * List->count() + 10);
    }
}

void TDisplayResultsForm::DisplaySectorTimes(int Car)
{
    SetCurrentCarNo(Car);
    FillList(SectorLapsSelectComboBox);
    {
        // Blocked for the same reason as on the other pages: the page change would otherwise call
        // this method again.
        QSignalBlocker Block(RaceResultsPageControl);
        RaceResultsPageControl->setCurrentIndex(2);
    }
    ResultsCheckMenu();
    // Takes the car from GetCurrentCarNo instead of the parameter, because the number may have
    // been wrapped on being set.
    const std::unique_ptr<TResizeLongint> Splits = GetSectorSplits(Race(), uint16_t(GetCurrentCarNo()));
    const int First = GetFirstLap(&Race());
    QList<QStringList> Rows;
    const int Pairs = LapGridColumns / 2;
    // The list ends at its length or at the first negative time, whichever comes first.
    for (int n = First; n < Splits->GetLength() + 1 && Splits->GetValue(n) >= 0; ++n) {
        const int Row = (n - First) / Pairs;
        // Rows are added as laps need them, and each starts out with ten empty cells. With First
        // 1, lap 7 falls in row (7 - 1) / 5 = 1 and in pair 6 % 5 = 1, which is columns 2 and 3.
        while (Rows.size() <= Row)
            Rows << QStringList(LapGridColumns, QString());
        QString Text;
        RunRaceDisplayLapTime(1, Splits->GetValue(n), LivePreferences->DistanceInput, Text, LivePreferences->SpeedDisplay, Race().LapDist);
        Rows[Row][2 * ((n - First) % Pairs)] = QString::number(n);
        Rows[Row][2 * ((n - First) % Pairs) + 1] = Text;
    }
    DisplayResultsFillGrid(*SectorLapsStringGrid, Rows);
}

void TDisplayResultsForm::DisplayResultsDump()
{
    {
        QSignalBlocker Block(RaceResultsPageControl);
        RaceResultsPageControl->setCurrentIndex(3);
    }
    ResultsCheckMenu();
    const TDumpRows Dump = DumpRows(Race());
    DisplayResultsFillGrid(*DumpStringGrid, Dump.Rows);
    // Row 0 is the heading and keeps its colours. A red row is marked cell by cell, because the
    // attribute belongs to a cell; the others are set back to 0.
    for (int r = 1; r < Dump.Rows.size(); ++r)
        for (int c = 0; c < Dump.Rows[r].size(); ++c)
            DumpStringGrid->SetCellAttribute(c, r, Dump.Red[r] ? 1 : 0);
}

// The texts hold their own pauses: spoken as markup, queued behind what is being said.
void TDisplayResultsForm::SpeakRaceResults() { SpeakMarkup(RaceResultsSpeech(Race())); }

void TDisplayResultsForm::SpeakRaceComments() { SpeakMarkup(RaceCommentsSpeech(Race(), !IsCurrentRace())); }

// Goes from car 1 to the last car. Both steps end in DisplayResultsSplits, so the shortcuts also
// turn to the lap page when another page is showing.
void TDisplayResultsForm::PreviousDriver() { DisplayResultsSplits(GetCurrentCarNo() == 1 ? CarCount() : GetCurrentCarNo() - 1); }

// The remainder does the wrapping: with 10 cars, 3 becomes 3 % 10 + 1 = 4 and 10 becomes 10 % 10 +
// 1 = 1.
void TDisplayResultsForm::NextDriver() { DisplayResultsSplits(GetCurrentCarNo() % CarCount() + 1); }

// ---------------------------------------------------------------------------------------------
// Corrections

void TDisplayResultsForm::ConfirmButtonClick()
{
    // The window is disabled so that a second click cannot confirm another car while this one is
    // handled. Both ways out must restore the cursor and enable the window again.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    const int Car = GetCurrentCarNo();
    // Cleared before the search below, otherwise a last remaining car would be found as its own
    // successor.
    Race().TmpClean.SetValue(Car, 0);
    if (IsCurrentRace()) {
        int Next;
        {
            // The search and the move to the next car happen under one lock, so nobody can change
            // the current car in between. FCurrentCarNo is used directly because GetCurrentCarNo
            // and SetCurrentCarNo would ask for the lock already held.
            QMutexLocker Lock(&CurrentCarNoCriticalSection);
            Next = NextProblemCar(Race(), FCurrentCarNo, CarCount());
            FCurrentCarNo = Next;
        }
        // NextProblemCar returns the car it started from when nothing is left. As this car has
        // just been cleared, the same number can only mean that all problems are confirmed.
        if (Next == Car) {
            TSpeechInfo Item = LivePreferences->WavLapProblemsFixed;
            Sound(Item);
            QGuiApplication::restoreOverrideCursor();
            setEnabled(true);
            if (LivePreferences->CloseResultsIfOK) {
                // Tells CloseCurrentRace that the program closes the window, not the user, which
                // changes how it is hidden. It has to be set before close().
                FClosingOnItsOwn = true;
                close();
            }
            else
                DisplayResultsSorted();
            return;
        }
    }
    QGuiApplication::restoreOverrideCursor();
    setEnabled(true);
    // With problems left this shows the next car concerned. For a stored race the current car was
    // not moved, so the same laps are drawn again.
    DisplayResultsSplits(GetCurrentCarNo());
}

void TDisplayResultsForm::LapExtraButtonClick()
{
    const int Car = GetCurrentCarNo();
    AddLap(Race(), Car);
    // Marks the race for saving: FormClose passes this mark to UpdateResLists, and
    // CloseCurrentRace writes the corrected results only when it is set.
    SetFormAsChanged();
    DisplayResultsSplits(Car);
}

void TDisplayResultsForm::LapLessButtonClick()
{
    const int Car = GetCurrentCarNo();
    // The race's first timed lap is passed along as the lower limit: a car at or below it loses no
    // lap.
    DeductLap(Race(), Car, GetFirstLap(&Race()));
    SetFormAsChanged();
    DisplayResultsSplits(Car);
}

void TDisplayResultsForm::ZeroClick()
{
    const int Car = GetCurrentCarNo();
    const QString Refusal = Disqualify(Race(), Car);
    // A refusal leaves before the form is marked as changed, so it does not lead to a new save on
    // closing.
    if (!Refusal.isEmpty()) {
        PopupError(Refusal);
        return;
    }
    SetFormAsChanged();
    DispAdjt(Car);
    StatusMessage1->setText(QStringLiteral("Disqualified driver."));
}

void TDisplayResultsForm::EnterTimesClick()
{
    const int Car = GetCurrentCarNo();
    const TResizeRunRaceDriver& Cars = *Race().Drivers[0];
    int32_t Laps = Cars.LapsDone.GetValue(Car);
    // The race keeps milliseconds while the dialog works in seconds: 301250 is offered as 301.25.
    // Laps and Seconds go in as the present result and come back as the one typed in.
    double Seconds = double(Cars.FinalTime.GetValue(Car)) / 1000.0;
    if (!GetDriverResult(Cars.Name.GetValue(Car), Laps, Seconds))
        return;
    EnterResult(Race(), Car, Laps, Seconds);
    SetFormAsChanged();
    DispAdjt(Car);
}

void TDisplayResultsForm::EnterLapTimeToolButtonClick()
{
    // The button only switches the mode on; the editing starts with a click on a lap cell, in
    // SplitsStringGridOnCellEditor. An edit does not switch the mode off, so several laps can be
    // edited in a row.
    DirectEditing = true;
    const int DirectEditMessage = 2;
    DisplayDialog(DirectEditMessage, DialogMessages[DirectEditMessage] + Race().Drivers[0]->Name.GetValue(GetCurrentCarNo())
                                         + QStringLiteral("\r\nclick on a lap time to edit."));
    AddStatusBarMessage(QStringLiteral("Direct editing enabled..."), QStringLiteral("H"));
}

void TDisplayResultsForm::SplitsStringGridOnCellEditor(int Col, int Row)
{
    // Without the mode a click on a lap does nothing, and a click on the heading never means a
    // lap.
    if (!DirectEditing || Row < 1)
        return;
    const int Car = GetCurrentCarNo();
    const int First = GetFirstLap(&Race());
    // The click may land on an empty cell behind the last lap. The index then reaches the end mark
    // or passes it, and the check below turns it away.
    const int Lap = LapIndexOfCell(Col, Row, SplitsStringGrid->ColCount(), First);
    LogText(DisplayResultsLogName, QStringLiteral("Cell: ") + QString::number(Lap));
    // Only what the decoder recorded can be edited, not laps a correction added.
    if (Lap > RecordedLaps(Race(), Car) || Lap >= EndOfTimes(Race(), Car, First))
        return;
    double Seconds = double(LapTimeAt(Race(), Car, Lap, First)) / 1000.0;
    // Seconds goes in as the recorded time and comes back as the one typed in. No value means the
    // dialog was cancelled, and the race stays as it was.
    const std::optional<TLapEdit> Edit = AskLapTime(Race().Drivers[0]->Name.GetValue(Car), Seconds);
    if (!Edit)
        return;
    EditLap(Race(), Car, Lap, First, Seconds, *Edit);
    DisplayResultsSplits(Car);
    SetFormAsChanged();
}

void TDisplayResultsForm::AddFinishLapButtonClick()
{
    const int Car = GetCurrentCarNo();
    const QString Refusal = AddFinishLap(Race(), Car);
    // A car that had finished already is refused, and the form is not marked as changed for it.
    if (!Refusal.isEmpty()) {
        PopupError(Refusal);
        return;
    }
    SetFormAsChanged();
    DisplayResultsSplits(Car);
}

void TDisplayResultsForm::AddDriverButtonClick()
{
    const QString Name = WhatDriverName(NamesFromEntries, 0);
    if (Name.isEmpty())
        return;
    // A driver twice in one race would split his result between two cars.
    if (CarOfDriver(Race(), CarCount(), Name) != 0) {
        PopupError(AlreadyInRaceText(Name));
        return;
    }
    // The slot is searched for and prepared while it still has no name; once SetCarName has run,
    // FirstBlankCar would pass over it.
    const int Car = FirstBlankCar(Race(), CarCount());
    if (Car == 0) {
        PopupError(NoBlankDriverText);
        return;
    }
    StartBlankCar(Race(), Car, GetFirstLap(&Race()));
    SetCarName(Car, Name);
    SetFormAsChanged();
    RefreshPageInView();
}

void TDisplayResultsForm::AllocateMissingLabelClick()
{
    QStringList Numbers;
    // Copied in the order of the list box, so that the row chosen in the dialog can be used
    // directly as an index into Numbers.
    for (int i = 0; i < AMBrcNumsListBox->count(); ++i)
        Numbers << AMBrcNumsListBox->item(i)->text();
    const int First = GetFirstLap(&Race());
    const TAllocationChoice Choice =
        AskAllocation(Numbers, AMBrcNumsListBox->currentRow(), AllocationDriverLines(Race(), CarCount(), First));
    if (!Choice.Ok)
        return;
    // The dialog can be closed with OK while one of the lists has no selection, which arrives here
    // as -1; using that as an index would read outside the list.
    if (Choice.Transponder < 0 || Choice.Driver < 0) {
        PopupError(AllocateChoicesText);
        return;
    }
    // The dialog has one line for each slot, blank ones included, so row 3 is car 4.
    const int Car = Choice.Driver + 1;
    const TResizeRunRaceDriver& Cars = *Race().Drivers[0];
    // Asks first only when the slot has a driver and his laps reach the first timed one. The
    // checks run from left to right, so the question does not come up for an empty slot.
    if (CarHasDriver(Car) && Cars.LapsDone.GetValue(Car) >= First
        && !PopupAskYesNo(QStringLiteral("Driver has laps"),
                          QStringLiteral("Driver: ") + Cars.Name.GetValue(Car) + QStringLiteral(" has recorded laps - proceed?")))
        return;
    AllocateTransponder(Race(), Car, Numbers[Choice.Transponder].toInt(), First);
    // The race has this name already; the call is made for its second half, which copies the name
    // into the race entries.
    SetCarName(Car, Race().Drivers[0]->Name.GetValue(Car));
    SetFormAsChanged();
    RefreshPageInView();
}

// The race just run is stored with the names of its entries: a driver put into a slot goes
// there too, or the re-save would lose him.
void TDisplayResultsForm::SetCarName(int Car, const QString& Name)
{
    Race().Drivers[0]->Name.SetValue(Car, Name);
    // Row 0 stands for no entry to update, as with a stored race or when the table of races is not
    // there; the name is then set in the race alone.
    const int Row = IsCurrentRace() && OverallRaces != nullptr ? OverallRaces->RacePointer.GetValue(OverallRaceNumber) : 0;
    if (Row > 0 && RaceEntries != nullptr)
        RaceEntries->Name.SetValue(Row, Car, Name);
}

// Used after changes that can affect more than the current car. Only the lap page and the recorded
// laps are drawn in place; from the sector page the window turns to the sorted results.
void TDisplayResultsForm::RefreshPageInView()
{
    switch (RaceResultsPageControl->currentIndex()) {
    case 1: DisplayResultsSplits(GetCurrentCarNo()); break;
    case 3: DisplayResultsDump(); break;
    default: DisplayResultsSorted(); break;
    }
}

TPrintRaceInfo TDisplayResultsForm::PrintOptions() const
{
    // Starts from a copy of the settings, so the fields without a tick box keep their configured
    // values and the settings stay untouched.
    TPrintRaceInfo Options = LivePreferences->PrintRaceInfo;
    Options.Results = true;
    Options.Analysis = PrintAnalysisCheckBox->isChecked();
    Options.ProgressiveTime = PrintProgressiveCheckBox->isChecked() ? QLatin1Char('A') : QLatin1Char('N');
    Options.RecordLaps = PrintRecordedLapsCheckBox->isChecked();
    Options.LapTimesInOrder = PrintLapsInOrderCheckBox->isChecked();
    return Options;
}

void TDisplayResultsForm::ResultsPrintingClick()
{
    // Held in a QPointer because the notice may be gone by the time the printing returns; it is
    // closed only if it still exists.
    QPointer<TCustomDialogForm> Lock = PopupLock(QStringLiteral("Spooling printer data ... "), false);
    AddStatusBarMessage(QStringLiteral("Printing results..."), QString());
    const TPrintRaceInfo Options = PrintOptions();
    // One of two printouts is made, never both in this method. The options from the tick boxes
    // reach only PrintAnalysis.
    if (Options.Analysis)
        PrintAnalysis(Race(), Options, nullptr, QLatin1Char(' '));
    else
        PrintResults(Race(), nullptr, nullptr, QLatin1Char(' '));
    if (Lock)
        Lock->CloseLock();
    AddStatusBarMessage(QStringLiteral("Printed results."), QString());
}

void TDisplayResultsForm::PrtResultsClick()
{
    const TPreferences& P = *LivePreferences;
    const QString FileName = QStringLiteral("Print ") + P.DescriptionMeetingRace + QStringLiteral(" Results") + QStringLiteral(" - ")
                             + GetRaceDescription(Race());
    // One job serves both the next race and the results, so they come out as a single printout. No
    // job means there is nothing to print to, and the method leaves without output.
    const std::unique_ptr<TPrintSystem> Job =
        PrintSystemCreate(QStringLiteral("Race Results"), P.PrinterDestinationAll, FileName, CheckHTMLviaLANOutput(QLatin1Char('R')));
    if (!Job)
        return;
    DisplayNextRace(QLatin1Char('P'), &Race(), Job.get());
    PrintResults(Race(), Job.get(), nullptr, QLatin1Char(' '));
    // Closed only after both parts have been written to the job.
    Job->PrinterClose(true);
}

void TDisplayResultsForm::OkButtonClick()
{
    // Disabled so that a second click cannot start another close while the first is busy saving or
    // printing.
    setEnabled(false);
    QPointer<TDisplayResultsForm> Self(this);
    close();
    // The close can be refused, which leaves a disabled window to enable again, or it can end with
    // the form deleted. The QPointer tells the two apart, since after a deletion no member may be
    // touched.
    if (Self)
        setEnabled(true);
}

void TDisplayResultsForm::CancelButtonClick()
{
    // The question comes only when there is something to lose; without changes the window closes
    // at once.
    if (GetFormHasChanged() && !PopupAskYesNo(QStringLiteral("Discard Changes"), QStringLiteral("Discard changes to rhis race results?")))
        return;
    // Set before close(), because both closeEvent and FormClose read it: the first then skips the
    // check for open problems, the second skips saving, speaking and updating.
    FCancelling = true;
    close();
}

// ---------------------------------------------------------------------------------------------
// Closing

void TDisplayResultsForm::closeEvent(QCloseEvent* Event)
{
    // The race just run cannot close while a car still has a lap problem to confirm. No box is
    // put up, but whichever way the close was asked for (Close, the title bar, Alt+F4), the
    // window turns to what holds it: that car's laps, and the reason in its status text.
    if (!FCancelling && IsCurrentRace() && UnresolvedProbs()) {
        // The event is refused and the base class is not reached, so none of the closing work
        // starts.
        Event->ignore();
        ShowWhyCloseWaits();
        return;
    }
    TtvFormScreen::closeEvent(Event);
}

void TDisplayResultsForm::ShowWhyCloseWaits()
{
    // The current car while it still needs confirming; otherwise the search goes on from it to
    // the next car with a problem, wrapping, as Confirm's does.
    int Car;
    {
        // The lock covers only the choice of the car and is released before DisplayResultsSplits,
        // which takes the same lock itself.
        QMutexLocker Lock(&CurrentCarNoCriticalSection);
        Car = Race().TmpClean.GetValue(FCurrentCarNo) != 0 ? FCurrentCarNo : NextProblemCar(Race(), FCurrentCarNo, CarCount());
    }
    DisplayResultsSplits(Car);
    const QString Reason = CloseWaitsText(Car, Race().Drivers[0]->Name.GetValue(Car));
    // Has to follow DisplayResultsSplits, which writes a status text of its own and would replace
    // the reason.
    StatusMessage1->setText(Reason);
    AddStatusBarMessage(Reason.trimmed(), QString());
    LogText(DisplayResultsLogName, QStringLiteral("close refused, lap problems on car:") + QString::number(Car));
}

void TDisplayResultsForm::FormClose(TCloseAction& Action)
{
    // Set before the early returns, so the form is given up however often this is called and
    // whether or not there is a race to finish.
    Action = caFree;
    if (FClosed)
        return;
    // Set before the work begins: a second call, even one that comes while the first is still
    // running, does not save or announce the race twice.
    FClosed = true;
    LogText(DisplayResultsLogName, QStringLiteral("DisplayResultsForm.FormClose"));
    // A cancelled window, or one that never got a race, ends here: nothing is saved, spoken or
    // printed.
    if (FCancelling || DisplayResultsData == nullptr)
        return;
    const TPreferences& P = *LivePreferences;
    if (IsCurrentRace() && P.RIDEScoreboardUse)
        SetupServices().UpdateRIDE();
    if (P.MultipleMonitorsSimpleSwapToGrid == 0)
        SetupServices().MultipleMonitorsShowNextRaceGrid();
    // A stored race changed is saved again with the lists: the standings follow once, as the
    // window closes.
    std::optional<TStoredResultsBatch> OneRefresh;
    if (!IsCurrentRace()) {
        // The batch lives until the end of this method, so it spans both UpdateResLists and
        // CloseStoredRace. Moving it into a smaller scope would end it before they are done.
        OneRefresh.emplace();
        AdjustResultFile = SavedFilename;
    }
    // The changed mark goes in as it stands at closing. This comes before either of the two
    // closing methods, which go on from updated lists.
    UpdateResLists(GetFormHasChanged(), false, Race());
    if (IsCurrentRace())
        CloseCurrentRace();
    else
        CloseStoredRace();
}

void TDisplayResultsForm::CloseStoredRace()
{
    // Averages and positions are worked out again first, so that what is spoken next takes the
    // corrections into account.
    GetAverageAndSuspectLaps(&Race());
    GetPos(0, false, false, &Race());
    if (LivePreferences->CallRaceResults)
        SpeakRaceResults();
    // The comments are spoken whatever the setting for calling results says; that setting governs
    // only the results themselves.
    SpeakRaceComments();
    SetupServices().RefreshMonitorResults(FileCodeToNumber(SavedFilename));
    AddStatusBarMessage(QStringLiteral("Closed race results display."), QString());
    StoredResultsChanged();
}

void TDisplayResultsForm::CloseCurrentRace()
{
    const TPreferences& P = *LivePreferences;
    // The order below matters: corrections are saved first, then the window is hidden, the results
    // are spoken and printed, and the main window is told last, when all of it is done.
    CheckForDuplicateRaces();
    if (GetFormHasChanged()) {
        // The corrections are written before the meeting moves on: a failure is told with its
        // reason and the operator tries again or chooses another folder.
        QString FileName;
        // The lambda is one attempt at saving. It is given the folder to write to and reports
        // through Failure why it did not work, so it can be repeated with another folder.
        SaveUntilWritten(
            QStringLiteral("Save Race Results"), QStringLiteral("the corrected results"),
            [this, &FileName](const QString& Folder, QString& Failure) {
                return SaveRaceResults(&Race(), QChar(SAVE_RESAVE_LAST), FileName, &Failure, Folder);
            },
            OperatorFailedSaveQuestions(), {}, {&FileName, SaveDirectory});
        // Redrawn only when there were corrections, and after they have been written.
        DisplayNextRaceGrid();
    }
    RearmMainScreenChecks();
    // Closed by itself at the last Confirm, it hands the keys back to the window worked in before
    // it goes (Close clicked leaves that to the window manager, as any window the user closes).
    if (std::exchange(FClosingOnItsOwn, false))
        HideOnItsOwn(this);
    else
        hide();
    AddStatusBarMessage(QStringLiteral("Closed race results display."), QString());
    LogText(QStringLiteral("DisplayResultsClose"), QStringLiteral("screen closed at :") + NowDateTime().toString(QStringLiteral("hh:mm:ss")));
    // The race is worked out once more after the corrections, ahead of the speech and the printout
    // that use it.
    GetAverageAndSuspectLaps(&Race());
    GetPos(0, false, false, &Race());
    if (P.CallRaceResults)
        SpeakRaceResults();
    SpeakRaceComments();
    // Set after the texts have been handed to speech and before printing starts.
    RaceRunningState = RUNNING_RESULTS_CLOSED;

    // A delayed printout is not used for the last race of the meeting, which is printed at once.
    // Before that, the delay only puts up a message, and a program running as slave prints nothing
    // in either case.
    const bool LastRace = CheckMeetingOver(0) == 3;
    if (P.PrintRaceInfo.DelayPrintout && !LastRace) {
        AddStatusBarMessage(QStringLiteral("Printing results delayed ... "), QString());
    } else if (P.MasterSlaveOption != MASTER_SLAVE_SLAVE) {
        // Printed by the program on its own, whether Confirm or Close closed the window: a preview
        // leaves the keys with the window worked in (the main window, once this one has gone).
        PrintRaceAsTheSettingsAsk(Race());
        LogText(DisplayResultsLogName, QStringLiteral("printed at :") + NowDateTime().toString(QStringLiteral("hh:mm:ss")));
    }

    SetupServices().MultipleMonitorsResultsClosed(uint16_t(ResultSaveNumber));
    // The last step, so that the main window learns of the closing when saving, speech and
    // printing have been dealt with.
    PostToMainWindow(WM_RACE_RESULTS_CLOSED, 0, 0);
}

// Returns the form only when it stays open on its own. Null means no window is left for the
// caller: all slots taken, the race not loaded, closed at once for want of problems, the driver
// not found, or the modal showing already over.
TDisplayResultsForm* OpenResultsWindow(const QString& FileName, int SortMode, const QString& DriverName)
{
    LogText(DisplayResultsLogName, QStringLiteral("entered at :") + QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss")));
    AddStatusBarMessage(QStringLiteral("Displaying race results..."), QString());
    // Takes the first slot whose pointer is null; the loop's limit is tested before the slot is
    // read, so a full table is not read past its end.
    int Slot = 0;
    while (Slot < ResultsWindowSlots && ResultsWindows[Slot])
        ++Slot;
    // Every slot taken means windows were left open: say so rather than overwrite one.
    if (Slot == ResultsWindowSlots) {
        PopupError(QStringLiteral("Too many race results windows are open: close some of them first."));
        return nullptr;
    }
    LogText(DisplayResultsLogName, QStringLiteral("creating form: ") + QString::number(Slot));
    TDisplayResultsForm* Form = CreateForm(ResultsWindows[Slot], false, false, false);
    // Deleting the form also empties its slot, so a failed load does not use one up.
    if (!Form->LoadRace(FileName)) {
        delete Form;
        return nullptr;
    }
    // Set before a page is drawn, since DisplayResultsSplits reads it to decide whether the driver
    // box can be used.
    Form->SearchedDriver = !DriverName.isEmpty();
    TResizeRunRace& R = Form->Race();
    // With no lap problem and the setting on, the operator has nothing to do: the window is closed
    // before it has been shown.
    if (Form->IsCurrentRace() && !Form->UnresolvedProbs() && LivePreferences->CloseResultsIfOK) {
        Form->close();
        return nullptr;
    }
    // SortMode matters only in this case: other than 0 it opens on the sorted results, while 0
    // opens on the laps of the first car with a problem.
    if (Form->IsCurrentRace() && Form->UnresolvedProbs()) {
        TSpeechInfo Item = LivePreferences->WavLapProblems;
        Sound(Item);
        if (SortMode != 0)
            Form->DisplayResultsSorted();
        else
            Form->DisplayResultsSplits(0);
    } else {
        Form->DisplayResultsSorted();
    }
    if (!DriverName.isEmpty()) {
        // Takes the first slot whose trimmed name matches. Unlike CarOfDriver, the comparison
        // minds upper and lower case.
        int Found = 0;
        for (int Car = 1; Car <= LivePreferences->MaximumCarsInRace && Found == 0; ++Car)
            if (TrimText(R.Drivers[0]->Name.GetValue(Car)) == DriverName.trimmed())
                Found = Car;
        if (Found == 0) {
            PopupError(QStringLiteral("Error searching for driver: ") + DriverName + QStringLiteral(" in race: ") + FileName);
            delete Form;
            return nullptr;
        }
        // The sorted page has been drawn already; this turns to the laps of the driver asked for
        // before the window appears.
        Form->DisplayResultsSplits(Found);
        // The modal showing runs the closing itself; the window and its slot go with it.
        QPointer<TDisplayResultsForm> Modal(Form);
        Form->ShowModal();
        // The form may have been freed while it was shown modally. The guarded pointer is then
        // null and the delete does nothing, where deleting Form itself would free it twice.
        delete Modal.data();
        return nullptr;
    }
    // After a race the program opens it on its own: in front, the keys left where the user works.
    ShowInFront(Form, ApplicationMainForm());
    return Form;
}
