#include "race/CurrentResultsForm.h"
#include "kit/tvColours.h"
#include "kit/tvLabel.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvPanel.h"
#include "kit/tvStringGrid.h"
#include "kit/tvWindowUtilities.h"
#include "platform/GraphicsQt.h"

#include <QBrush>
#include <QVBoxLayout>
#include <algorithm>

QPointer<TCurrentResultsForm> CurrentResultsForm;
QPointer<TCurrentResultsForm> MultipleMonitorCurrentResultsForm;

namespace {

constexpr int CurrentResultsPositionColumn = 0;
constexpr int CurrentResultsNameColumn = 1;
constexpr int ResultColumn = 2;
constexpr int GridColumns = 3;
// The room left between the window and the work area's right-hand edge.
constexpr int RightEdgeGap = 2;
constexpr int PositionColumnWidth = 26;
constexpr int NameColumnWidth = 78;
constexpr int ResultColumnWidth = 88;

TtvPanel* NewPanel(const QString& Name, QWidget* Parent)
{
    auto* Panel = new TtvPanel(Parent);
    Panel->setObjectName(Name);
    auto* Layout = new QVBoxLayout(Panel);
    Layout->setContentsMargins(2, 2, 2, 2);
    Layout->setSpacing(0);
    return Panel;
}

TtvLabel* NewLabel(const QString& Name, const QString& Caption, TtvPanel* Panel)
{
    auto* Label = new TtvLabel(Caption, Panel);
    Label->setObjectName(Name);
    Label->setAlignment(Qt::AlignCenter);
    Panel->layout()->addWidget(Label);
    return Label;
}

}  // namespace

TCurrentResultsForm::TCurrentResultsForm()
{
    setObjectName(QStringLiteral("CurrentResultsForm"));
    setWindowTitle(CurrentQualifyingCaption);
    SetNoCentred(true);
    auto* Central = new QWidget(this);
    auto* Column = new QVBoxLayout(Central);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->setSpacing(0);

    CurrentResultsDisplayPanel = NewPanel(QStringLiteral("CurrentResultsDisplayPanel"), Central);
    CurrentResultsDisplayLabel = NewLabel(QStringLiteral("CurrentResultsDisplayLabel"), QString(), CurrentResultsDisplayPanel);
    CurrentResultsDisplayLabel->SetDoNoUseTranslate(true);
    CurrentResultsDisplayLabel->SetFontIncrease(2);
    Column->addWidget(CurrentResultsDisplayPanel);

    tvPanel1 = NewPanel(QStringLiteral("tvPanel1"), Central);
    InThisRaceLabel = NewLabel(QStringLiteral("InThisRaceLabel"), QStringLiteral("In this Race"), tvPanel1);
    InThisRaceLabel->SetUseImportantColours(true);
    tvPanel3 = NewPanel(QStringLiteral("tvPanel3"), tvPanel1);
    BasedOnEstimateLabel = NewLabel(QStringLiteral("BasedOnEstimateLabel"), QStringLiteral("Based on Estimate"), tvPanel3);
    tvPanel1->layout()->addWidget(tvPanel3);
    Column->addWidget(tvPanel1);

    tvPanel2 = NewPanel(QStringLiteral("tvPanel2"), Central);
    CurrentResultsDisplayStringGrid = new TtvStringGrid(tvPanel2);
    CurrentResultsDisplayStringGrid->setObjectName(QStringLiteral("CurrentResultsDisplayStringGrid"));
    CurrentResultsDisplayStringGrid->SetColCount(GridColumns);
    CurrentResultsDisplayStringGrid->SetFixedCols(0);
    CurrentResultsDisplayStringGrid->SetFixedRows(1);
    CurrentResultsDisplayStringGrid->SetRowCount(2);
    CurrentResultsDisplayStringGrid->SetColWidths(CurrentResultsPositionColumn, PositionColumnWidth);
    CurrentResultsDisplayStringGrid->SetColWidths(CurrentResultsNameColumn, NameColumnWidth);
    CurrentResultsDisplayStringGrid->SetColWidths(ResultColumn, ResultColumnWidth);
    CurrentResultsDisplayStringGrid->OnGetCellColor = [this](TtvStringGrid* Sender, int Row, int, TGridDrawState,
                                                             QBrush& Brush, QFont&, QColor& FontColor, QChar&) {
        // The headings keep the grid's own ground, with text that reads on it.
        if (Row < Sender->FixedRows()) {
            FontColor = ReadableTextOn(Brush.color(), FontColor);
            return;
        }
        QColor Background;
        RowColours(Row, Background, FontColor);
        Brush = Background;
    };
    tvPanel2->layout()->addWidget(CurrentResultsDisplayStringGrid);
    Column->addWidget(tvPanel2, 1);
    setCentralWidget(Central);
}

void TCurrentResultsForm::FormClose(TCloseAction& Action) { Action = caFree; }

void TCurrentResultsForm::PlaceAtRightEdge(const QRect& WorkArea)
{
    // The whole frame down the edge: its corner at the area's top, the client the area's height
    // less the frame's edges (guessed until the window manager has framed the window).
    const QMargins Frame = WindowFrameOf(this);
    move(WorkArea.x() + WorkArea.width() - CurrentResultsFormWidth - Frame.left() - Frame.right() - RightEdgeGap,
         WorkArea.y());
    resize(CurrentResultsFormWidth, WorkArea.height() - Frame.top() - Frame.bottom());
}

void TCurrentResultsForm::SetUpLooks()
{
    // The estimate's colour shows through its transparent label from the panel behind it.
    QPalette Palette = tvPanel3->palette();
    SetReadableWindowColours(Palette, ColorToQColor(clHighlight));
    tvPanel3->setPalette(Palette);
    tvPanel3->setAutoFillBackground(true);
    BasedOnEstimateLabel->setAutoFillBackground(false);
    // Left to itself the label takes the style's light frame text as it first shows, which does
    // not read on the highlight: it keeps the text colour that reads there.
    BasedOnEstimateLabel->SetDoNotEnforceFontColour(true);
    BasedOnEstimateLabel->SetFontColour(Palette.color(QPalette::Active, QPalette::WindowText));
    CurrentResultsDisplayStringGrid->SetRowCount(2);
    CurrentResultsDisplayStringGrid->SetCells(CurrentResultsPositionColumn, 0, QStringLiteral("Pos"));
    CurrentResultsDisplayStringGrid->SetCells(CurrentResultsNameColumn, 0, QStringLiteral("Driver Name"));
}

QString TCurrentResultsForm::ClassText() const { return CurrentResultsDisplayLabel->text(); }

int TCurrentResultsForm::RowMark(int Row) const
{
    return CurrentResultsDisplayStringGrid->CellAttribute(CurrentResultsPositionColumn, Row);
}

void TCurrentResultsForm::RowColours(int Row, QColor& Background, QColor& Text) const
{
    switch (RowMark(Row)) {
    case STANDINGS_IN_RACE:
        Background = QColor(Qt::white);
        Text = ProgramColour::AlertText;
        break;
    case STANDINGS_ON_ESTIMATE:
        Background = ColorToQColor(clHighlight);
        Text = ColorToQColor(clWindowText);
        break;
    default:
        Background = ColorToQColor(clWindow);
        Text = ColorToQColor(clWindowText);
        break;
    }
}

void TCurrentResultsForm::ClearGrid()
{
    TtvStringGrid* Grid = CurrentResultsDisplayStringGrid;
    for (int Row = 1; Row < Grid->RowCount(); ++Row)
        for (int Col = CurrentResultsPositionColumn; Col <= ResultColumn; ++Col)
            Grid->SetCells(Col, Row, QString());
}

void TCurrentResultsForm::ApplyStandings(const TStandingsChange& Change)
{
    if (Change.Caption)
        setWindowTitle(*Change.Caption);
    if (Change.Label)
        CurrentResultsDisplayLabel->setText(*Change.Label);
    if (Change.Grid == TStandingsChange::GridCleared)
        ClearGrid();
    if (Change.Grid != TStandingsChange::GridFilled)
        return;
    TtvStringGrid* Grid = CurrentResultsDisplayStringGrid;
    setUpdatesEnabled(false);
    Grid->SetRowCount(2);
    ClearGrid();
    Grid->SetCellAttribute(CurrentResultsPositionColumn, 1, STANDINGS_PLAIN);
    Grid->SetRowCount(std::max<int>(2, int(Change.Rows.size()) + 1));
    Grid->SetCells(ResultColumn, 0, Change.ResultHeading);
    for (int r = 1; r <= int(Change.Rows.size()); ++r) {
        const TStandingsRow& Shown = Change.Rows[r - 1];
        Grid->SetCells(CurrentResultsPositionColumn, r, Shown.Position);
        Grid->SetCells(CurrentResultsNameColumn, r, Shown.Name);
        Grid->SetCells(ResultColumn, r, Shown.Result);
        Grid->SetCellAttribute(CurrentResultsPositionColumn, r, Shown.Mark);
    }
    setUpdatesEnabled(true);
}

void TCurrentResultsForm::CopyInto(TCurrentResultsForm* Copy) const
{
    if (!Copy)
        return;
    Copy->setWindowTitle(windowTitle());
    CurrentResultsDisplayStringGrid->CopyCellData(Copy->CurrentResultsDisplayStringGrid);
    Copy->CurrentResultsDisplayLabel->setText(CurrentResultsDisplayLabel->text());
}

void OpenCurrentResultsWindow()
{
    TCurrentResultsForm* Form = CreateForm(CurrentResultsForm, false, false, true);
    // Raised last by the boot it is often the active window, but no box comes from it.
    SetWindowRole(Form, TWindowRole::Side);
    // The standings stay over a window the program opens on its own.
    StandOverWindowsOpenedOnTheirOwn(Form);
    const QRect WorkArea = CurrentScreenGeometry().WorkArea;
    Form->PlaceAtRightEdge(WorkArea);
    Form->SetUpLooks();
    const bool PlaceSaved = FormPlaceSaved(Form->objectName());
    Form->show();
    if (PlaceSaved)
        return;
    // With no place saved the showing fits the window inside a margin of the work area; the
    // strip down the whole edge is this window's own first place. A window manager's frame is
    // only guessed until it has framed the window, and a guess too tall puts the title bar above
    // the screen: the strip is placed once more from the real frame.
    Form->PlaceAtRightEdge(WorkArea);
    RunOnceFramed(Form, [Form] { Form->PlaceAtRightEdge(CurrentScreenGeometry().WorkArea); });
}

QRect CurrentResultsFrame()
{
    if (!CurrentResultsForm || !CurrentResultsForm->isVisible())
        return QRect();
    // Its corner is where the frame stands (or will, once framed).
    return QRect(CurrentResultsForm->pos(), CurrentResultsForm->size().grownBy(WindowFrameOf(CurrentResultsForm)));
}

void RaiseCurrentResultsWindow()
{
    if (CurrentResultsForm && CurrentResultsForm->isVisible())
        CurrentResultsForm->raise();
}

void CloseCurrentResultsWindow()
{
    if (CurrentResultsForm)
        CurrentResultsForm->close();
    CurrentResultsForm = nullptr;
}

bool CurrentResultsWindowOpen() { return !CurrentResultsForm.isNull(); }

bool ShowStandingsInWindow(const TStandingsChange& Change)
{
    if (!CurrentResultsForm)
        return false;
    CurrentResultsForm->ApplyStandings(Change);
    return true;
}

void OpenMultipleMonitorCurrentResultsWindow()
{
    TCurrentResultsForm* Copy = CreateForm(MultipleMonitorCurrentResultsForm, false, false, false);
    Copy->setObjectName(QStringLiteral("MultipleMonitorCurrentResultsForm"));
    Copy->setWindowTitle(QStringLiteral("Multiple Monitor Current Results"));
    // For the spectators: the keys stay with the operator's window.
    SetWindowRole(Copy, TWindowRole::Display);
    Copy->SetUpLooks();
    Copy->show();
}

void CloseMultipleMonitorCurrentResultsWindow()
{
    if (MultipleMonitorCurrentResultsForm)
        MultipleMonitorCurrentResultsForm->close();
    MultipleMonitorCurrentResultsForm = nullptr;
}

void CopyCurrentResultsToMultipleMonitor()
{
    if (CurrentResultsForm && MultipleMonitorCurrentResultsForm)
        CurrentResultsForm->CopyInto(MultipleMonitorCurrentResultsForm);
}
