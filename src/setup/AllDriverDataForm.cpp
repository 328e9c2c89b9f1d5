/*
 * Shows the meeting's drivers in a grid and turns clicks into sorting, editing an entry or opening
 * a race's results. The data sits in FData; Gather fills it and every later change goes through
 * SortAllDriverData, which sorts again and rewrites headings and cells. Grid row n stands for
 * sorted index n - 1, and that link holds only until the next sort. A click in the first column
 * and a click in a data cell meet in the cell handler, where FRowClickOnly tells them apart.
 */
#include "setup/AllDriverDataForm.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/RunRaceTables.h"
#include "results/ResultsWindowOpener.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"

#include "kit/tvUtilities.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

// A const at namespace level is private to its source file by default; the extern declaration in
// the header is what makes this one visible elsewhere.
const QString EntriesAlreadyOpenText =
    QStringLiteral("Entries are already open - please close the Setup Meeting screen and re-try.");

namespace {

const QString HeadingText = QStringLiteral(
    "Shown below are all driver related data for the current meeting. A driver can be selected by clicking in the first "
    "column. Data can be edited by clicking on a particular field for a driver (Entry data can be edited by clicking on "
    "entry data, race data by clicking on race data0. Note that data is saved after each data change. Entry data can be "
    "\"rolled back\" by using \"Rollback\" in Setup Meetings.)");
// The results display's sort order as the grid opens it.
constexpr int ResultsSortMode = 0;
// Room beside a cell's text.
constexpr int ColumnPadding = 12;

// The mark of the sort column: a small downward triangle.
QImage SortMark()
{
    // A new QImage holds undefined pixels, so it must be filled before anything is painted on it.
    QImage Image(9, 9, QImage::Format_ARGB32);
    Image.fill(Qt::transparent);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(0x30, 0x30, 0x90));
    Painter.drawPolygon(QPolygon({QPoint(0, 2), QPoint(8, 2), QPoint(4, 7)}));
    return Image;
}

}  // namespace

TAllDriverDataForm::TAllDriverDataForm(QWidget* Parent) : TtvFormScreen(Parent)
{
    setObjectName(QStringLiteral("AllDriverDataForm"));
    setWindowTitle(QStringLiteral("All Driver Data"));
    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);
    HeadingLabel = new QLabel(HeadingText, Central);
    HeadingLabel->setObjectName(QStringLiteral("TopPanel"));
    HeadingLabel->setWordWrap(true);
    Layout->addWidget(HeadingLabel);

    ViewStringGrid = new TtvStringGrid(Central);
    ViewStringGrid->setObjectName(QStringLiteral("ViewStringGrid"));
    ViewStringGrid->SetFixedRows(1);
    ViewStringGrid->SetFixedCols(1);
    ViewStringGrid->SetOptions(DefaultGridOptions | goColSizing | goRowSelect);
    ViewStringGrid->SetGridLineWidth(1);
    // Kept as a member because FitColumns needs its width after the grid has been given the image.
    CellImage1 = SortMark();
    ViewStringGrid->SetCellImage(1, CellImage1);
    ViewStringGrid->OnFixedRowClick = [this](TtvStringGrid*, int Col) { ViewStringGridFixedRowClick(Col); };
    ViewStringGrid->OnFixedColClick = [this](TtvStringGrid*, int Row) { ViewStringGridFixedColClick(Row); };
    // Returning early leaves the brush and font colour as the grid set them. Other cells get the
    // system colours resolved through the grid's own palette.
    ViewStringGrid->OnGetCellColor = [](TtvStringGrid* Grid, int Row, int Col, TGridDrawState State, QBrush& Brush,
                                        QFont&, QColor& FontColour, QChar&) {
        const TAllDriverCellColours Colours =
            AllDriverCellColours(Row, Col, (State & gdSelected) != 0, Grid->CellAttribute(Col, Row));
        if (Colours.GridOwn)
            return;
        const QPalette& Palette = Grid->palette();
        Brush = QBrush(ColorToQColor(Colours.Background, &Palette));
        FontColour = ColorToQColor(Colours.Text, &Palette);
    };
    // The two widget references are left unset, so no editor appears in the cell; the callback
    // serves only as notice that a cell was chosen.
    ViewStringGrid->OnCellEditor = [this](TtvStringGrid*, int Col, int Row, QWidget*&, QWidget*&) {
        ViewStringGridOnCellEditor(Col, Row);
    };
    Layout->addWidget(ViewStringGrid, 1);

    auto* Bottom = new QHBoxLayout();
    Bottom->addStretch();
    CloseButton = new QPushButton(QStringLiteral("Close"), Central);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(CloseButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    Bottom->addWidget(CloseButton);
    Layout->addLayout(Bottom);
    setCentralWidget(Central);
    resize(900, 500);
}

// The order of steps matters. Rows and results are placed by column number, so the columns come
// first. The rounds must be counted before results are merged, since MergeResult drops a round
// beyond the count. The rows must exist by then too, because a result is only added to a row
// already there.
void TAllDriverDataForm::Gather(TCustomDialogForm* Wait)
{
    const auto Step = [Wait](const char* Text) {
        if (Wait)
            Wait->UpdateText(QString::fromLatin1(Text));
    };
    FData.NumberColumns();
    Step("Calculating number of heats and finals...");
    ReadResults(true);
    // Without meeting data no rows are built; the merge then finds nothing to add to, and the grid
    // shows its headings alone.
    if (MeetingDataLoaded) {
        Step("Calculating entry data...");
        FData.BuildAllRows();
    }
    Step("Searching for race results...");
    ReadResults(false);
    // Only selects the key; the sorting itself happens in the next call.
    FData.SortByColumn(FData.Columns().LastName);
    SortAllDriverData();
}

// The counting pass keeps all races in memory until CountRounds has seen them together. The
// merging pass goes through MergeFile, which holds one race at a time.
void TAllDriverDataForm::ReadResults(bool CountOnly)
{
    std::vector<std::unique_ptr<TResizeRunRace>> Races;
    QList<const TResizeRunRace*> Read;
    for (const QString& File : MeetingRaceResultFiles()) {
        if (!CountOnly) {
            MergeFile(File);
            continue;
        }
        std::unique_ptr<TResizeRunRace> Race;
        // An unreadable file is reported by the reader and left out.
        if (SetupServices().LoadRaceResult(Race, File) && Race) {
            // The bare pointer is taken before ownership moves to Races. Moving a unique_ptr does
            // not move the race, so the pointer stays good as long as Races lives.
            Read << Race.get();
            Races.push_back(std::move(Race));
        }
    }
    if (CountOnly)
        FData.CountRounds(Read);
}

// The result number comes from the file name, not from the race. A file that cannot be loaded
// leaves the rows as they are, also when it is read again after the results display.
void TAllDriverDataForm::MergeFile(const QString& FileName)
{
    std::unique_ptr<TResizeRunRace> Race;
    if (SetupServices().LoadRaceResult(Race, FileName) && Race)
        FData.MergeResult(*Race, FileCodeToNumber(FileName));
}

// The one way to refresh the window after FData changed. The heading step also sets the column
// count, so it has to run before the cells are written.
void TAllDriverDataForm::SortAllDriverData()
{
    FData.Sort();
    MarkSortHeading();
    FillAllDriverDataGrid();
}

void TAllDriverDataForm::MarkSortHeading()
{
    const int Columns = FData.ColumnCount();
    ViewStringGrid->SetColCount(Columns);
    const QStringList Headings = FData.Headings();
    // The mark starts on the first heading and follows the sort key once there are rows to sort.
    const int Marked = FData.RowCount() > 0 ? FData.SortColumn() : FData.Columns().Name;
    for (int Col = 0; Col < Columns; ++Col) {
        ViewStringGrid->SetCells(Col, 0, Headings.value(Col));
        // Writing 0 to the other headings removes the mark from the column sorted before.
        ViewStringGrid->SetCellAttribute(Col, 0, Col == Marked ? CellImageAttribute : 0);
    }
}

void TAllDriverDataForm::FillAllDriverDataGrid()
{
    const QList<QStringList> Rows = FData.SortedRows();
    if (Rows.isEmpty()) {
        ViewStringGrid->SetRowCount(1);
        return;
    }
    // The scroll positions are put back after the refill, so the view stays in place when a single
    // entry or result was changed.
    const int Left = ViewStringGrid->horizontalScrollBar()->value();
    const int Top = ViewStringGrid->verticalScrollBar()->value();
    ViewStringGrid->SetRowCount(int(Rows.size()) + 1);
    // Data starts in grid row 1, below the headings. A row without merged results is shorter than
    // the column count, and value() then gives an empty text for the rest.
    for (int i = 0; i < Rows.size(); ++i)
        for (int Col = 0; Col < FData.ColumnCount(); ++Col)
            ViewStringGrid->SetCells(Col, i + 1, Rows[i].value(Col));
    FitColumns(Rows);
    ViewStringGrid->horizontalScrollBar()->setValue(Left);
    ViewStringGrid->verticalScrollBar()->setValue(Top);
}

void TAllDriverDataForm::FitColumns(const QList<QStringList>& Rows)
{
    // Each column as wide as its widest text, the heading's with room for the sort mark.
    const QFontMetrics Metrics(ViewStringGrid->font());
    const QStringList Headings = FData.Headings();
    for (int Col = 0; Col < FData.ColumnCount(); ++Col) {
        // Every heading gets room for the mark, so no column changes width when the sort moves. A
        // heading of 40 pixels with the 9 pixel mark needs 61; a cell text of 55 raises that to
        // 67.
        int Width = Metrics.horizontalAdvance(Headings.value(Col)) + CellImage1.width() + ColumnPadding;
        for (const QStringList& Row : Rows)
            Width = std::max(Width, Metrics.horizontalAdvance(Row.value(Col)) + ColumnPadding);
        ViewStringGrid->SetColWidths(Col, Width);
    }
}

void TAllDriverDataForm::ViewStringGridFixedRowClick(int Col)
{
    // A heading that is no sort key leaves both the order and the grid untouched.
    if (!FData.SortByColumn(Col))
        return;
    SortAllDriverData();
}

void TAllDriverDataForm::ViewStringGridFixedColClick(int Row)
{
    // Set before the row is moved, so that it is already in place if the move calls the cell
    // handler.
    FRowClickOnly = true;
    if (Row >= 1 && Row <= FData.RowCount())
        ViewStringGrid->SetRow(Row);
}

// Marks the chosen row first, then decides by column: an entry column opens the entry, any other
// the race result behind it.
void TAllDriverDataForm::ViewStringGridOnCellEditor(int Col, int Row)
{
    LogEnter(QStringLiteral("AllDriverDataForm.ViewStringGridOnCellEditor"));
    // The last row may be -1 before the first click, or lie beyond the end after the grid was
    // refilled with fewer rows.
    if (FSelectedRow >= 1 && FSelectedRow < ViewStringGrid->RowCount())
        ViewStringGrid->SetCellAttribute(0, FSelectedRow, NormalRowAttribute);
    ViewStringGrid->SetCellAttribute(0, Row, SelectedRowAttribute);
    FSelectedRow = Row;
    ViewStringGrid->viewport()->update();
    // The flag is used up here, so the next click on a cell opens something again.
    if (FRowClickOnly) {
        FRowClickOnly = false;
        return;
    }
    const int Index = Row - 1;
    if (Index < 0 || Index >= FData.RowCount())
        return;
    if (FData.IsEntryColumn(Col)) {
        // Both are read before the screen opens. They name the entry itself, while Index may point
        // to another driver after sorting.
        const int RaceRow = FData.RaceRowOf(Index);
        const int Slot = FData.SlotOf(Index);
        CreateForm(DriverOnlyForm, false, false, false);
        DriverOnlyForm->RaceNum = uint16_t(RaceRow);
        DriverOnlyForm->DriverNum = uint16_t(Slot);
        // Only this one entry is rebuilt, but all rows are sorted again, since the edit may have
        // changed the sort value.
        if (ShowMeetingsScreen(true, false)) {
            FData.BuildRow(RaceRow, Slot);
            SortAllDriverData();
        }
        delete DriverOnlyForm.data();
        return;
    }
    // 0 means the driver has no result in that round, so there is nothing to open.
    const int Number = FData.ResultNumberAt(Index, Col);
    if (Number == 0)
        return;
    AdjustResultFile = RaceResultFileOfNumber(Number);
    DisplayResultsProc(AdjustResultFile, ResultsSortMode, FData.DriverNameOf(Index));
    // The file is read again after the display returns, as laps may have been corrected there. If
    // nothing changed, the same cells are written once more.
    MergeFile(AdjustResultFile);
    SortAllDriverData();
}

void ShowAllDriverData()
{
    LogEnter(QStringLiteral("ShowAllDriverData"));
    // An existing setup form means its screen is open, and an entry cell here would need that same
    // screen.
    if (SetupMeetingsForm) {
        PopupError(EntriesAlreadyOpenText);
        return;
    }
    TCustomDialogForm* Wait = PopupLock(QStringLiteral("Gathering data..."), false);
    auto* Form = new TAllDriverDataForm();
    Form->Gather(Wait);
    // The wait message is closed before the modal window opens, so it is gone when the operator
    // starts working.
    Wait->CloseLock();
    Form->ShowModal();
    // The form has no parent to delete it, so it is freed here once the modal loop has ended.
    delete Form;
}
