/*
 * Shows one race's results in a window of four pages: the sorted result, one car's laps, one car's
 * sector times and the recorded passings. OpenResultsWindow finds a free slot, creates the form
 * and calls LoadRace, which must succeed first because the display methods read the race it
 * selects. Each display method then switches to its own page, refreshes the buttons and refills
 * its grid, whether it was called from code or by a click on a tab. The lap and sector pages share
 * one current car number, kept behind a lock. The race is either the live one or one loaded from a
 * file, and many steps differ between the two.
 */
#include "progression/DisplayResultsForm.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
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
#include "progression/MeetingHelpers.h"
#include "progression/NextRaceDisplay.h"
#include "progression/RaceAnalysisPrint.h"
#include "progression/RaceDisplay.h"
#include "progression/RaceResultFile.h"
#include "progression/RaceTexts.h"
#include "progression/ResultsDisplay.h"
#include "results/LapAverages.h"
#include "results/ResultLists.h"

#include <QComboBox>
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

// QPointer turns null by itself when its form is deleted, and that is what makes a slot free again
// for OpenResultsWindow.
QPointer<TDisplayResultsForm> ResultsWindows[ResultsWindowSlots];

namespace {

const QString LogName = QStringLiteral("DisplayResults");
// Five pairs of columns: a lap number and, to its right, that lap's time.
constexpr int LapGridColumns = 10;
const QColor SuspectColour = Qt::red;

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
    // Stops at the shorter of the two, so surplus samples are ignored and surplus columns keep the
    // width they had.
    for (int c = 0; c < Samples.size() && c < Grid.ColCount(); ++c)
        Grid.SetColWidths(c, Metrics.horizontalAdvance(Samples[c]));
}

// Sizes the grid to its rows: as many columns as the longest row has, and at least two rows, so a
// grid with one fixed heading row still has a row below it. An empty list gives one column and two
// rows.
void FillGrid(TtvStringGrid& Grid, const QList<QStringList>& Rows)
{
    int Columns = 1;
    for (const QStringList& Row : Rows)
        Columns = std::max<int>(Columns, Row.size());
    Grid.SetColCount(Columns);
    Grid.SetRowCount(std::max<int>(2, Rows.size()));
    for (int r = 0; r < Rows.size(); ++r)
        Grid.SetRows(r, Rows[r]);
}

}  // namespace

// Builds the widgets and connects them, but shows no race yet. The order of the addTab calls is a
// contract: the display methods, ResultsCheckMenu and LoadRace address the pages by index, 0
// results, 1 lap times, 2 sector times, 3 recorded laps.
TDisplayResultsForm::TDisplayResultsForm()
{
    setObjectName(QStringLiteral("DisplayResultsForm"));
    setWindowTitle(QStringLiteral("Race Results"));
    resize(900, 600);
    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);
    auto* Tools = new QHBoxLayout;
    // The captions double as keys: the comparisons below pick out the buttons kept as members. A
    // caption changed in the list but not in its comparison would end in the last branch, disabled
    // and with its member not set here.
    for (const char* Caption : {"Confirm", "Add Lap", "Deduct Lap", "Disqualify", "Enter Time", "Split/Edit", "Add Finish",
                                "Call Results", "Call Comments", "Print"}) {
        auto* Button = new QPushButton(QString::fromLatin1(Caption), Central);
        Tools->addWidget(Button);
        if (Button->text() == QStringLiteral("Call Results"))
            CallResultsButton = Button;
        else if (Button->text() == QStringLiteral("Print"))
            PrintButton = Button;
        else if (Button->text() == QStringLiteral("Confirm"))
            ConfirmButton = Button;
        else if (Button->text() == QStringLiteral("Call Comments"))
            CallCommentsButton = Button;
        else
            Button->setEnabled(false);  // the corrections are made elsewhere
    }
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
    SortedStringGrid = NewGrid(ResultsTabSheet, QStringLiteral("SortedStringGrid"));
    RaceResultsPageControl->addTab(ResultsTabSheet, QStringLiteral("Race Results"));
    auto* LapTimesTabSheet = new QWidget;
    auto* LapLayout = new QVBoxLayout(LapTimesTabSheet);
    auto* LapTop = new QHBoxLayout;
    MoveToDriverComboBox = new QComboBox(LapTimesTabSheet);
    MoveToDriverComboBox->setObjectName(QStringLiteral("MoveToDriverComboBox"));
    DriverDetailsLabel1 = new QLabel(LapTimesTabSheet);
    DriverDetailsLabel2 = new QLabel(LapTimesTabSheet);
    DriverDetailsLabel2->setToolTip(QStringLiteral("Shows any adjustments to laps/rimes that have been made"));
    LapTop->addWidget(MoveToDriverComboBox);
    LapTop->addWidget(DriverDetailsLabel1);
    LapTop->addWidget(DriverDetailsLabel2, 1);
    LapLayout->addLayout(LapTop);
    SplitsStringGrid = new TtvStringGrid(LapTimesTabSheet);
    SplitsStringGrid->setObjectName(QStringLiteral("SplitsStringGrid"));
    SplitsStringGrid->SetFixedCols(0);
    SplitsStringGrid->SetFixedRows(1);
    LapLayout->addWidget(SplitsStringGrid);
    RaceResultsPageControl->addTab(LapTimesTabSheet, QStringLiteral("Lap Times"));
    SectorTimesTabSheet = new QWidget;
    auto* SectorLayout = new QVBoxLayout(SectorTimesTabSheet);
    SectorLapsSelectComboBox = new QComboBox(SectorTimesTabSheet);
    SectorLayout->addWidget(SectorLapsSelectComboBox);
    SectorLapsStringGrid = new TtvStringGrid(SectorTimesTabSheet);
    SectorLapsStringGrid->setObjectName(QStringLiteral("SectorLapsStringGrid"));
    SectorLayout->addWidget(SectorLapsStringGrid);
    RaceResultsPageControl->addTab(SectorTimesTabSheet, QStringLiteral("Sector Times"));
    auto* DumpTabSheet = new QWidget;
    DumpStringGrid = NewGrid(DumpTabSheet, QStringLiteral("DumpStringGrid"));
    RaceResultsPageControl->addTab(DumpTabSheet, QStringLiteral("Recorded Laps"));
    Middle->addWidget(RaceResultsPageControl, 1);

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
    auto* SuspectKey = new QLabel(QStringLiteral("Suspect Lap"), Central);
    SuspectKey->setStyleSheet(QStringLiteral("color: red"));
    Bottom->addWidget(SuspectKey);
    auto* BestKey = new QLabel(QStringLiteral("Best Lap"), Central);
    BestKey->setStyleSheet(QStringLiteral("background: yellow"));
    Bottom->addWidget(BestKey);
    CloseButton = new QPushButton(QStringLiteral("Close"), Central);
    Bottom->addWidget(CloseButton);
    Layout->addLayout(Bottom);
    setCentralWidget(Central);

    // Attribute 1: a suspect lap or a passing that counts no lap, red on white; 2: the best lap.
    for (TtvStringGrid* Grid : {SplitsStringGrid, DumpStringGrid})
        Grid->OnGetCellColor = [](TtvStringGrid* Sender, int Row, int Col, TGridDrawState, QBrush& Brush, QFont&,
                                  QColor& FontColor, QChar&) {
            const int Attribute = Sender->CellAttribute(Col, Row);
            if (Attribute == 1) {
                Brush = QBrush(Qt::white);
                FontColor = SuspectColour;
            } else if (Attribute == 2) {
                Brush = QBrush(Qt::yellow);
            }
        };
    // Connected after the pages are added, because QTabWidget already reports a current page when
    // its first tab goes in, and there is no race to show at that time. The display methods block
    // this signal while they set the page themselves; otherwise each would be entered a second
    // time from here.
    connect(RaceResultsPageControl, &QTabWidget::currentChanged, this, [this](int Page) {
        switch (Page) {
        case 0: DisplayResultsSorted(); break;
        case 1: DisplayResultsSplits(GetCurrentCarNo()); break;
        case 2: DisplaySectorTimes(GetCurrentCarNo()); break;
        default: DisplayResultsDump(); break;
        }
    });
    // activated comes from the user's choice alone, so FillList can clear and refill the box
    // without starting another display. Entry 0 is car 1.
    connect(MoveToDriverComboBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int Index) { DisplayResultsSplits(Index + 1); });
    connect(SectorLapsSelectComboBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int Index) { DisplaySectorTimes(Index + 1); });
    connect(CallResultsButton, &QPushButton::clicked, this, &TDisplayResultsForm::SpeakRaceResults);
    connect(CallCommentsButton, &QPushButton::clicked, this, &TDisplayResultsForm::SpeakRaceComments);
    // The results are printed at each click, the analysis only when the preferences ask for it.
    connect(PrintButton, &QPushButton::clicked, this, [this] {
        PrintResults(Race(), nullptr, nullptr, QLatin1Char(' '));
        if (LivePreferences->PrintRaceInfo.Analysis)
            PrintAnalysis(Race(), LivePreferences->PrintRaceInfo, nullptr, QLatin1Char(' '));
    });
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
}

TDisplayResultsForm::~TDisplayResultsForm() = default;

// caFree asks for the form to be destroyed on closing and not just hidden; a slot in
// ResultsWindows becomes free only once its form is gone.
void TDisplayResultsForm::FormClose(TCloseAction& Action) { Action = caFree; }

// Never below 1, so the modulo in NextDriver cannot divide by zero and the wrap in SetCurrentCarNo
// has a car to land on.
int TDisplayResultsForm::CarCount() const { return std::max<int>(1, LivePreferences->MaximumCarsInRace); }

// Wraps at both ends: with 12 cars, 0 becomes 12 and 13 becomes 1. The number kept can therefore
// differ from the one passed, and callers read it back with GetCurrentCarNo.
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

// Selects the race and prepares what the pages need. With an empty FileName the window points at
// CurrentRunRace itself, not at a copy, so the values set below go into the live race; a loaded
// race is owned by ResultsData. On false the form has no race to show and the caller deletes it.
bool TDisplayResultsForm::LoadRace(const QString& FileName)
{
    SavedFilename = FileName;
    if (FileName.isEmpty()) {
        LogText(LogName, QStringLiteral("current race"));
        DisplayResultsData = CurrentRunRace;
    } else {
        LogText(LogName, QStringLiteral("re-loading"));
        if (!LoadRaceResult(ResultsData, FileName, false, false))
            return false;
        DisplayResultsData = ResultsData.get();
    }
    // There may be no current race at all.
    if (DisplayResultsData == nullptr)
        return false;
    TResizeRunRace& R = Race();
    // Set before any page is shown: the sector page hands LapDist on when it formats its times.
    R.LapDist = GetLapDistance(R);

    QString Description = TrimText(R.Name);
    const QString Group = ConvertGroup(R.Name, R.Group, R.Method, R.RndNo, R.SuperPole, false);
    // A single blank stands for no group and is left out, so the title gets no run of blanks. With
    // the name "Stock", the group text "A" and race 3 the title reads "Results: Stock A", the
    // round's text, then ", Race 3".
    if (Group != QStringLiteral(" "))
        Description += QLatin1Char(' ') + Group;
    Description += QLatin1Char(' ') + GetRoundDescription(R.RndNo, R.Method) + QStringLiteral(", Race ") + QString::number(R.RaceRnd);
    setWindowTitle(QStringLiteral("Results: ") + Description);

    // The case of the letter matters: 'r' passes 0 to GetPos1 and 'R' passes 1; other start
    // letters skip the call.
    const QChar Start = R.StMth;
    if (Start == QLatin1Char('r') || Start == QLatin1Char('R'))
        GetPos1(Start == QLatin1Char('r') ? 0 : 1, &R);
    NumberRollingGrid(R);
    // Hidden, not removed: a hidden tab keeps its index, so the recorded laps stay page 3 with or
    // without sector timing.
    RaceResultsPageControl->setTabVisible(2, LivePreferences->SectorTiming);
    UpdateResListsInit(R);
    GetAverageAndSuspectLaps(&R);
    // TmpClean is this window's working mark for lap problems. The live race starts from its
    // CleanResult; a loaded race gets 0 for each car, which keeps Confirm disabled there, while
    // DisplayResultsSplits reads the loaded race's problems from CleanResult directly.
    for (int Car = 1; Car <= CarCount(); ++Car)
        R.TmpClean.SetValue(Car, IsCurrentRace() ? R.CleanResult.GetValue(Car) : 0);
    DisplayNextRace(QLatin1Char('R'), &R, NextRaceRichEdit);
    // The two boxes are filled side by side, a number and its count at the same position. addItems
    // appends, so a second LoadRace on the same form would leave the earlier entries standing.
    const TMissedTransponders Missed = MissedTransponders(R);
    AMBrcNumsListBox->addItems(Missed.Numbers);
    AMBrcInfoListBox->addItems(Missed.Counts);
    CheckForMissingSequenceNumbers(R);
    return true;
}

// Sets the buttons from the page shown, the current car and the race's problems. It reads the page
// index, so the display methods call it after they have switched the page and, where they take a
// car, after setting that car.
void TDisplayResultsForm::ResultsCheckMenu()
{
    // Only the live race can be blocked: while one of its cars has an open lap problem, its result
    // can be neither printed nor called.
    const bool Blocked = IsCurrentRace() && UnresolvedProbs();
    PrintButton->setEnabled(!Blocked);
    CallResultsButton->setEnabled(!Blocked && RaceResultsPageControl->currentIndex() == 0);
    const int Car = GetCurrentCarNo();
    // Confirm needs the lap page, a car slot with a driver's name in it and a problem still marked
    // in TmpClean. A name of blanks counts as an empty slot.
    const bool OnLaps = RaceResultsPageControl->currentIndex() == 1 && !TrimText(Race().Drivers[0]->Name.GetValue(Car)).isEmpty();
    ConfirmButton->setEnabled(OnLaps && Race().TmpClean.GetValue(Car) != 0);
}

bool TDisplayResultsForm::UnresolvedProbs() const { return FirstProblemCar(Race()) != 0; }

void TDisplayResultsForm::DisplayResultsSorted()
{
    QSignalBlocker Block(RaceResultsPageControl);
    RaceResultsPageControl->setCurrentIndex(0);
    ResultsCheckMenu();
    // A loaded race is passed through PrtRst before its rows are built, and the note that comes
    // back goes to the status line. The live race skips this.
    if (!IsCurrentRace()) {
        QString Note;
        PrtRst(Race(), Note);
        StatusMessage1->setText(Note);
    }
    FillGrid(*SortedStringGrid, SortedResultRows(Race(), !IsCurrentRace()));
    // One sample for each column, in column order; the X in front of each widens the column a
    // little beyond its text.
    SizeColumns(*SortedStringGrid, {"XPos'n", "XNo.", "XFlag", "X", "XDriver with big name !", "XLaps  /XXXm XX.XXs   ", "XFastest",
                                    "XXX.XXX  XX.XXX  XX.XXX", "XAll, - worst, - 2 worst", "XCommentsXXX"});
}

// Lists each car slot, even one without a name, because the boxes' handlers turn a position back
// into a car by adding 1. Leaving out an empty slot would shift the cars after it.
void TDisplayResultsForm::FillList(QComboBox* Box)
{
    Box->clear();
    for (int Car = 1; Car <= CarCount(); ++Car)
        Box->addItem(QString::number(Car) + QStringLiteral(": ") + Race().Drivers[0]->Name.GetValue(Car));
    Box->setCurrentIndex(GetCurrentCarNo() - 1);
}

void TDisplayResultsForm::DispAdjt(int Car)
{
    const TResizeRunRaceDriver& Cars = *Race().Drivers[0];
    DriverDetailsLabel1->setText(QStringLiteral(" Flag: ") + Cars.Flag.GetValue(Car));
    QString Time;
    FormatDuration(Cars.FinalTime.GetValue(Car), QLatin1Char('S'), Time);
    QString Text = QStringLiteral("Result: ") + QString::number(Cars.LapsDone.GetValue(Car)) + QStringLiteral(" laps in ") + Time;
    const int ManualLaps = Cars.ManualLaps.GetValue(Car);
    const double ManualTimes = Cars.ManualTimes.GetValue(Car);
    // The adjustment is shown when either part differs from zero: 1 lap and -2.5 seconds give
    // "(Adjustment: 1 laps, -2.500 s)".
    if (ManualLaps != 0 || ManualTimes != 0.0)
        Text += QStringLiteral("  (Adjustment: ") + QString::number(ManualLaps) + QStringLiteral(" laps, ")
                + QString::number(ManualTimes, 'f', 3) + QStringLiteral(" s)");
    DriverDetailsLabel2->setText(Text);
}

// Shows the laps of Car and makes it the current car. Here 0 does not mean the last car, as it
// does in SetCurrentCarNo: it asks for the first car with a problem in the live race, and for car
// 1 when there is none or the race was loaded.
void TDisplayResultsForm::DisplayResultsSplits(int Car)
{
    if (Car == 0)
        Car = IsCurrentRace() && FirstProblemCar(Race()) ? FirstProblemCar(Race()) : 1;
    LogText(LogName, QStringLiteral("car set to :") + QString::number(Car));
    SetCurrentCarNo(Car);
    // Read back because the number may have wrapped: 13 in a race of 12 cars is shown as car 1.
    Car = GetCurrentCarNo();
    FillList(MoveToDriverComboBox);
    // A window opened to find one driver stays on that driver, so the choice of another is locked.
    MoveToDriverComboBox->setEnabled(!SearchedDriver);
    {
        // The blocker lives only in this block, so the tab signals work again before the grid is
        // filled and a message may appear.
        QSignalBlocker Block(RaceResultsPageControl);
        RaceResultsPageControl->setCurrentIndex(1);
    }
    ResultsCheckMenu();
    const TLapGridCells Cells = LapGridCells(Race(), Car, LapGridColumns);
    TtvStringGrid& Grid = *SplitsStringGrid;
    FillGrid(Grid, Cells.Rows);
    // Even columns hold lap numbers and odd ones times, hence the two sample widths.
    for (int c = 0; c < Grid.ColCount(); ++c)
        Grid.SetColWidths(c, QFontMetrics(Grid.font()).horizontalAdvance(c % 2 == 0 ? QStringLiteral("000  ") : QStringLiteral("000.00  ")));
    // Starts below the heading row. Each cell is set, also to 0, since the grid is reused and
    // would otherwise keep the colours of the car shown before. A lap both suspect and best is
    // marked as suspect. The cell keys are column first, then row.
    for (int r = 1; r < Grid.RowCount(); ++r)
        for (int c = 0; c < Grid.ColCount(); ++c)
            Grid.SetCellAttribute(c, r, Cells.Suspect.contains({c, r}) ? 1 : (Cells.Best == QPair<int, int>{c, r} ? 2 : 0));
    if (!Cells.Error.isEmpty())
        PopupError(Cells.Error);
    DispAdjt(Car);
    const TResizeRunRaceDriver& Cars = *Race().Drivers[0];
    QString Status;
    // For the live race the working mark counts, for a loaded race the result stored with it; the
    // text below therefore asks for a correction in the first case and reports one in the second.
    const int Problem = IsCurrentRace() ? Race().TmpClean.GetValue(Car) : Race().CleanResult.GetValue(Car);
    if (Problem != 0)
        Status = IsCurrentRace() ? QStringLiteral(" Lap problems! Adjust laps/time and use Confirm")
                                 : QStringLiteral(" Lap problems were corrected");
    // The finish letter adds its sentence behind the lap problem text, if there is one; another
    // letter adds nothing.
    switch (Cars.Finished.GetValue(Car).unicode()) {
    case u'I': Status += QStringLiteral("  Driver was force finished, no laps in set interval before finish"); break;
    case u'L': Status += QStringLiteral("  Driver did not finish race (last lap limit may apply)"); break;
    case u'O': Status += QStringLiteral("  Driver finished race normally"); break;
    default: break;
    }
    StatusMessage1->setText(Status);
}

void TDisplayResultsForm::DisplaySectorTimes(int Car)
{
    SetCurrentCarNo(Car);
    FillList(SectorLapsSelectComboBox);
    {
        QSignalBlocker Block(RaceResultsPageControl);
        RaceResultsPageControl->setCurrentIndex(2);
    }
    ResultsCheckMenu();
    // The car is read back after SetCurrentCarNo so that a wrapped number is used. The splits
    // belong to this method and are freed when it returns.
    const std::unique_ptr<TResizeLongint> Splits = GetSectorSplits(Race(), uint16_t(GetCurrentCarNo()));
    const int First = GetFirstLap(&Race());
    QList<QStringList> Rows;
    const int Pairs = LapGridColumns / 2;
    // Runs from the first lap up to the last index of the list, or stops earlier at the first
    // negative value, which ends the car's times.
    for (int n = First; n < Splits->GetLength() + 1 && Splits->GetValue(n) >= 0; ++n) {
        // Five laps to a row. With First = 1, lap 7 gives row (7 - 1) / 5 = 1 and pair (7 - 1) % 5
        // = 1, so its number goes into column 2 and its time into column 3 of the second row.
        const int Row = (n - First) / Pairs;
        while (Rows.size() <= Row)
            Rows << QStringList(LapGridColumns, QString());
        QString Text;
        RunRaceDisplayLapTime(1, Splits->GetValue(n), LivePreferences->DistanceInput, Text, LivePreferences->SpeedDisplay, Race().LapDist);
        Rows[Row][2 * ((n - First) % Pairs)] = QString::number(n);
        Rows[Row][2 * ((n - First) % Pairs) + 1] = Text;
    }
    FillGrid(*SectorLapsStringGrid, Rows);
}

void TDisplayResultsForm::DisplayResultsDump()
{
    {
        QSignalBlocker Block(RaceResultsPageControl);
        RaceResultsPageControl->setCurrentIndex(3);
    }
    ResultsCheckMenu();
    const TDumpRows Dump = DumpRows(Race());
    FillGrid(*DumpStringGrid, Dump.Rows);
    // Red runs parallel to Rows, one mark for a whole row, so each cell of a marked row gets
    // attribute 1. Row 0 is left out as the heading.
    for (int r = 1; r < Dump.Rows.size(); ++r)
        for (int c = 0; c < Dump.Rows[r].size(); ++c)
            DumpStringGrid->SetCellAttribute(c, r, Dump.Red[r] ? 1 : 0);
}

// The texts hold their own pauses: spoken as markup, queued behind what is being said.
void TDisplayResultsForm::SpeakRaceResults() { SpeakMarkup(RaceResultsSpeech(Race())); }

void TDisplayResultsForm::SpeakRaceComments() { SpeakMarkup(RaceCommentsSpeech(Race(), !IsCurrentRace())); }

// Steps from car 1 straight to the last car: passing 0 on would make DisplayResultsSplits choose a
// car by its own rule.
void TDisplayResultsForm::PreviousDriver() { DisplayResultsSplits(GetCurrentCarNo() == 1 ? CarCount() : GetCurrentCarNo() - 1); }

// With 12 cars, 5 % 12 + 1 gives 6 and 12 % 12 + 1 gives 1.
void TDisplayResultsForm::NextDriver() { DisplayResultsSplits(GetCurrentCarNo() % CarCount() + 1); }

// Opens a results window and returns it while it stays open beside the program. A null return is
// not always a failure: it also comes when a live race without problems is closed at once by
// preference, and after a driver search, whose window has already been closed.
TDisplayResultsForm* OpenResultsWindow(const QString& FileName, int SortMode, const QString& DriverName)
{
    LogText(LogName, QStringLiteral("entered at :") + QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss")));
    AddStatusBarMessage(QStringLiteral("Displaying race results..."), QString());
    int Slot = 0;
    while (Slot < ResultsWindowSlots && ResultsWindows[Slot])
        ++Slot;
    // Every slot taken means windows were left open: say so rather than overwrite one.
    if (Slot == ResultsWindowSlots) {
        PopupError(QStringLiteral("Too many race results windows are open: close some of them first."));
        return nullptr;
    }
    LogText(LogName, QStringLiteral("creating form: ") + QString::number(Slot));
    TDisplayResultsForm* Form = CreateForm(ResultsWindows[Slot], false, false, false);
    if (!Form->LoadRace(FileName)) {
        delete Form;
        return nullptr;
    }
    // Set before the first page is shown, because DisplayResultsSplits reads it to lock the driver
    // box.
    Form->SearchedDriver = !DriverName.isEmpty();
    TResizeRunRace& R = Form->Race();
    // A live race with nothing to correct need not be seen when the preferences say so. The form
    // may be gone after close(), so it is not touched again.
    if (Form->IsCurrentRace() && !Form->UnresolvedProbs() && LivePreferences->CloseResultsIfOK) {
        Form->close();
        return nullptr;
    }
    if (Form->IsCurrentRace() && Form->UnresolvedProbs()) {
        TSpeechInfo Item = LivePreferences->WavLapProblems;
        Sound(Item);
        // A live race with problems is announced by a sound. SortMode 0 then goes to the lap page,
        // where the 0 passed on picks the first car with a problem; another value shows the sorted
        // result.
        if (SortMode != 0)
            Form->DisplayResultsSorted();
        else
            Form->DisplayResultsSplits(0);
    } else {
        Form->DisplayResultsSorted();
    }
    if (!DriverName.isEmpty()) {
        int Found = 0;
        // Stops at the first car whose name matches; blanks around either name are ignored, but
        // upper and lower case must agree. Found stays 0 when no car matches, and the form is then
        // deleted unshown.
        for (int Car = 1; Car <= LivePreferences->MaximumCarsInRace && Found == 0; ++Car)
            if (TrimText(R.Drivers[0]->Name.GetValue(Car)) == DriverName.trimmed())
                Found = Car;
        if (Found == 0) {
            PopupError(QStringLiteral("Error searching for driver: ") + DriverName + QStringLiteral(" in race: ") + FileName);
            delete Form;
            return nullptr;
        }
        Form->DisplayResultsSplits(Found);
        // Holds the caller here until the window is closed, so there is no open window left to
        // return.
        Form->ShowModal();
        return nullptr;
    }
    Form->show();
    return Form;
}
