#include "kit/tvStringGrid.h"
#include "kit/tvColours.h"

#include "kit/tvComboBox.h"
#include "kit/tvCommon.h"
#include "kit/tvEdit.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvLog.h"
#include "kit/tvSpinButton.h"
#include "platform/GraphicsQt.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

TUnitLog StringGridLog;

int GridLineWidthSetting = 0;
int GridOwnerDrawMargin = 0;
uint16_t GridBaseRowHeight = 22;
TMessageNumber GridMouseUpMessage = WM_GRID_MOUSE_UP;

namespace {

// Cell texts are drawn up to this many characters.
constexpr int MaxDrawnTextLength = 495;
// The smaller font of the right-hand part of a cell's text, in points.
constexpr int RightTextSizeReduction = 3;
// The cell picture sits this far left of the text's right edge.
constexpr int CellImageOffset = 10;
// Pixels per inch at which GridBaseRowHeight is given.
constexpr double BaseRowHeightDpi = 120.0;
// Pixels a row keeps free below its font's full height (ascent and descent).
constexpr int RowTextGap = 2;

const QString DeleteLineCaption = QStringLiteral("Delete Current Line");
const QString CreateLineCaption = QStringLiteral("Create Additional Line");

} // namespace

// ---- The scroll bars ----

// A scroll bar that repaints only when it would look different. A grid used as a running log
// grows by a row at a time with its last row shown: the range and the value change with every
// row, while the slider, held at the end and soon at its least length, mostly stays where it is.
class TGridScrollBar : public QScrollBar {
public:
    TGridScrollBar(Qt::Orientation Orientation, QWidget* Parent) : QScrollBar(Orientation, Parent) {}

protected:
    void sliderChange(SliderChange Change) override
    {
        if (Change == SliderOrientationChange || !FPainted) {
            QScrollBar::sliderChange(Change);
            return;
        }
        // The range and the value are set one after the other, and in between the slider may
        // stand elsewhere for a moment: whether it moved is told once the work at hand is done.
        if (!FCheckPending) {
            FCheckPending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    FCheckPending = false;
                    if (Look() != FPaintedLook)
                        update();
                },
                Qt::QueuedConnection);
        }
    }
    void paintEvent(QPaintEvent* Event) override
    {
        FPaintedLook = Look();
        FPainted = true;
        QScrollBar::paintEvent(Event);
    }

private:
    // What the painting depends on besides the state Qt repaints for by itself (size, hover,
    // style, palette): where the slider stands and whether either end is reached.
    struct TLook {
        QRect Slider;
        bool AtMinimum = false;
        bool AtMaximum = false;
        bool Down = false;
        bool operator==(const TLook&) const = default;
    };
    TLook Look() const
    {
        QStyleOptionSlider Option;
        initStyleOption(&Option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &Option, QStyle::SC_ScrollBarSlider, this),
                value() <= minimum(), value() >= maximum(), isSliderDown()};
    }

    TLook FPaintedLook;
    bool FPainted = false;
    bool FCheckPending = false;
};

// ---- The model behind the data cells ----

class TGridModel : public QAbstractTableModel {
public:
    explicit TGridModel(TtvStringGrid* Grid) : QAbstractTableModel(Grid), FGrid(Grid) {}

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : std::max(0, FGrid->FRowCount - FGrid->FFixedRows);
    }
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : std::max(0, FGrid->FColCount - FGrid->FFixedCols);
    }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::ToolTipRole))
            return QVariant();
        return FGrid->Cells(Index.column() + FGrid->FFixedCols, Index.row() + FGrid->FFixedRows);
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Role != Qt::DisplayRole)
            return QVariant();
        if (Orientation == Qt::Horizontal)
            return FGrid->FFixedRows > 0 ? FGrid->Cells(Section + FGrid->FFixedCols, 0) : QString();
        return FGrid->FFixedCols > 0 ? FGrid->Cells(0, Section + FGrid->FFixedRows) : QString();
    }
    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void BeginReset()
    {
        FGrid->FAppendedFrom = -1;
        beginResetModel();
    }
    void EndReset() { endResetModel(); }
    void BeginInsertRows(int First, int Last) { beginInsertRows(QModelIndex(), First, Last); }
    void EndInsertRows() { endInsertRows(); }
    void BeginRemoveRows(int First, int Last)
    {
        FGrid->FAppendedFrom = -1;
        beginRemoveRows(QModelIndex(), First, Last);
    }
    void EndRemoveRows() { endRemoveRows(); }
    void BeginInsertColumns(int First, int Last)
    {
        FGrid->FAppendedFrom = -1;
        beginInsertColumns(QModelIndex(), First, Last);
    }
    void EndInsertColumns() { endInsertColumns(); }
    void BeginRemoveColumns(int First, int Last)
    {
        FGrid->FAppendedFrom = -1;
        beginRemoveColumns(QModelIndex(), First, Last);
    }
    void EndRemoveColumns() { endRemoveColumns(); }
    void CellChanged(int Row, int Column)
    {
        const QModelIndex Index = index(Row, Column);
        emit dataChanged(Index, Index);
    }

private:
    TtvStringGrid* FGrid;
};

// The fixed rows and columns: they stay in place while the data scrolls, and the grid paints
// them through the same cell painter as the data.
class TGridHeader : public QHeaderView {
public:
    TGridHeader(Qt::Orientation Orientation, TtvStringGrid* Grid) : QHeaderView(Orientation, Grid), FGrid(Grid)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        setMinimumSectionSize(0);
        setSectionResizeMode(QHeaderView::Fixed);
    }

    // The grid gives its headings a fixed height (the heading row) or width (the heading
    // column): what their texts would need, measured by the style on every layout of the view,
    // is never used.
    QSize sizeHint() const override
    {
        return orientation() == Qt::Horizontal ? QSize(length(), minimumHeight()) : QSize(minimumWidth(), length());
    }

protected:
    void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override
    {
        FGrid->PaintFixedArea(Painter, orientation(), Rect, LogicalIndex);
    }

private:
    TtvStringGrid* FGrid;
};

class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TtvStringGrid* Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        if (!FGrid->UseOwnDrawing()) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        TGridDrawState State = 0;
        if (Option.state & QStyle::State_Selected)
            State |= gdSelected;
        if (Index == FGrid->currentIndex() && FGrid->hasFocus())
            State |= gdFocused;
        FGrid->PaintCell(Painter, Option.rect, Index.column() + FGrid->FixedCols(),
                         Index.row() + FGrid->FixedRows(), State);
    }

private:
    TtvStringGrid* FGrid;
};

// The dragged row: one row of the grid's texts in white on blue, following the mouse.
class TGridRowDragger : public QWidget {
public:
    TGridRowDragger(TtvStringGrid* Grid, int Row) : QWidget(Grid), FGrid(Grid), FRow(Row)
    {
        setObjectName(QStringLiteral("StringGridRowDragger"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter Painter(this);
        Painter.fillRect(rect(), Qt::blue);
        Painter.setPen(Qt::white);
        Painter.setFont(FGrid->font());
        int X = 0;
        for (int Col = 0; Col < FGrid->ColCount(); ++Col) {
            // Column 0 one pixel narrower, as the grid's own first column sits inside its frame.
            const int Width = FGrid->ColWidths(Col) - (Col == 0 ? 1 : 0);
            const QRect Cell(X + GridOwnerDrawMargin, 0, std::max(0, Width - 2 * GridOwnerDrawMargin), height());
            Painter.drawText(Cell, Qt::AlignLeft | Qt::AlignTop, FGrid->Cells(Col, FRow));
            X += Width + 1;
        }
    }

private:
    TtvStringGrid* FGrid;
    int FRow;
};

// ---- TtvStringGrid ----

TtvStringGrid::TtvStringGrid(QWidget* Parent) : QTableView(Parent), FColor(clWindow)
{
    FCells.resize(FRowCount);
    FAttributes.resize(FRowCount);
    for (int Row = 0; Row < FRowCount; ++Row) {
        FCells[Row] = QStringList(QList<QString>(FColCount));
        FAttributes[Row] = QVector<int>(FColCount, 0);
    }
    FColWidths = QVector<int>(FColCount, FDefaultColWidth);
    FRowHeights = QVector<int>(FRowCount, FDefaultRowHeight);
    FModel = new TGridModel(this);
    FHorizontalHeader = new TGridHeader(Qt::Horizontal, this);
    FVerticalHeader = new TGridHeader(Qt::Vertical, this);
    setHorizontalHeader(FHorizontalHeader);
    setVerticalHeader(FVerticalHeader);
    setHorizontalScrollBar(new TGridScrollBar(Qt::Horizontal, this));
    setVerticalScrollBar(new TGridScrollBar(Qt::Vertical, this));
    setModel(FModel);
    setItemDelegate(new TGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the window's next control, as it leaves any other control; the
    // arrows and Return move between the cells.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(FHorizontalHeader, &QHeaderView::sectionResized, this,
            [this](int Index, int, int NewSize) { OnSectionResized(Qt::Horizontal, Index, NewSize); });
    connect(FVerticalHeader, &QHeaderView::sectionResized, this,
            [this](int Index, int, int NewSize) { OnSectionResized(Qt::Vertical, Index, NewSize); });
    FHorizontalHeader->viewport()->installEventFilter(this);
    FVerticalHeader->viewport()->installEventFilter(this);
    if (QWidget* Corner = CornerWidget())
        Corner->installEventFilter(this);

    ApplyOptions();
    ApplyLines();
    ApplySizes();
}

TtvStringGrid::~TtvStringGrid()
{
    if (FDragStrGrid)
        QApplication::restoreOverrideCursor();
}

QWidget* TtvStringGrid::CornerWidget() const
{
    // The table's own corner button, the one button that is a direct child of the view.
    return findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
}

TtvFormScreen* TtvStringGrid::OwnerFormScreen() const { return OwnerForm(this); }

// ---- Counts, cells and sizes ----

void TtvStringGrid::SetColCount(int Value)
{
    // A grid asked for as many columns as it has fixed ones keeps one to show data in: the
    // fixed ones give way (a one-column list made before its fixed column is taken away has
    // one column, not a second one nobody fills).
    Value = std::max(Value, 1);
    if (Value <= FFixedCols)
        SetFixedCols(Value - 1);
    if (Value == FColCount)
        return;
    const int Old = FColCount;
    if (Value > Old)
        FModel->BeginInsertColumns(Old - FFixedCols, Value - FFixedCols - 1);
    else
        FModel->BeginRemoveColumns(Value - FFixedCols, Old - FFixedCols - 1);
    FColCount = Value;
    for (int Row = 0; Row < FRowCount; ++Row) {
        FCells[Row].resize(Value);
        FAttributes[Row].resize(Value);
    }
    FColWidths.resize(Value);
    for (int Col = Old; Col < Value; ++Col)
        FColWidths[Col] = FDefaultColWidth;
    if (Value > Old)
        FModel->EndInsertColumns();
    else
        FModel->EndRemoveColumns();
    ApplySizes();
}

void TtvStringGrid::SetRowCount(int Value)
{
    // A form's delete handler that sets the rows itself has the last word on how many stay.
    if (FDeletingLine)
        FRowsSetByDeleteHandler = true;
    Value = std::max(Value, FFixedRows + 1);
    if (Value == FRowCount)
        return;
    const int Old = FRowCount;
    if (Value > Old)
        FModel->BeginInsertRows(Old - FFixedRows, Value - FFixedRows - 1);
    else
        FModel->BeginRemoveRows(Value - FFixedRows, Old - FFixedRows - 1);
    FRowCount = Value;
    FCells.resize(Value);
    FAttributes.resize(Value);
    FRowHeights.resize(Value);
    for (int Row = Old; Row < Value; ++Row) {
        FCells[Row] = QStringList(QList<QString>(FColCount));
        FAttributes[Row] = QVector<int>(FColCount, 0);
        FRowHeights[Row] = FDefaultRowHeight;
    }
    if (Value > Old)
        FModel->EndInsertRows();
    else
        FModel->EndRemoveRows();
    // Rows added at the end at the default height (a running log's next line) leave every size
    // as it was: only the scroll range follows, now, for a caller that shows the new end, and
    // only the new rows are painted.
    if (Value > Old && FVerticalHeader->defaultSectionSize() == FDefaultRowHeight + LineSize()) {
        if (FAppendedFrom < 0)
            FAppendedFrom = Old;
        updateGeometries();
        return;
    }
    FAppendedFrom = -1;
    ApplySizes();
}

void TtvStringGrid::LayOutPending() { executeDelayedItemsLayout(); }

void TtvStringGrid::SetFixedCols(int Value)
{
    Value = std::clamp(Value, 0, FColCount - 1);
    if (Value == FFixedCols)
        return;
    FModel->BeginReset();
    FFixedCols = Value;
    FModel->EndReset();
    ApplySizes();
}

void TtvStringGrid::SetFixedRows(int Value)
{
    Value = std::clamp(Value, 0, FRowCount - 1);
    if (Value == FFixedRows)
        return;
    FModel->BeginReset();
    FFixedRows = Value;
    FModel->EndReset();
    ApplySizes();
}

QString TtvStringGrid::Cells(int ACol, int ARow) const
{
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount)
        return QString();
    return FCells[ARow][ACol];
}

void TtvStringGrid::SetCells(int ACol, int ARow, const QString& Text)
{
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount)
        return;
    // A cell written as it stands may still be drawn otherwise now: the form's colours follow
    // state beyond its text (a gap shrinking, an improver's flash).
    if (FCells[ARow][ACol] == Text) {
        RepaintIfLookChanged(ACol, ARow);
        return;
    }
    FCells[ARow][ACol] = Text;
    if (IsFixedCell(ACol, ARow)) {
        UpdateFixedCell(ACol, ARow);
        return;
    }
    FModel->CellChanged(ARow - FFixedRows, ACol - FFixedCols);
    // While the layout after rows added at the end is pending, Qt paints no changed cell, and
    // that layout paints only the rows added: a row that was there before is painted now, where
    // it already stands.
    if (FAppendedFrom >= 0 && ARow < FAppendedFrom)
        viewport()->update(visualRect(ViewIndex(ACol, ARow)));
}

void TtvStringGrid::UpdateFixedCell(int ACol, int ARow)
{
    // A fixed cell is painted by the heading it lies in: the corner where both are fixed, else
    // the column's section of the heading row or the row's section of the heading column.
    if (ARow < FFixedRows && ACol < FFixedCols) {
        if (QWidget* Corner = CornerWidget())
            Corner->update();
    } else if (ARow < FFixedRows) {
        UpdateSection(FHorizontalHeader, ACol - FFixedCols);
    } else {
        UpdateSection(FVerticalHeader, ARow - FFixedRows);
    }
}

void TtvStringGrid::UpdateSection(QHeaderView* Header, int Section)
{
    QWidget* Area = Header->viewport();
    const int Start = Header->sectionViewportPosition(Section);
    const int Size = Header->sectionSize(Section);
    if (Header->orientation() == Qt::Horizontal)
        Area->update(Start, 0, Size, Area->height());
    else
        Area->update(0, Start, Area->width(), Size);
}

QStringList TtvStringGrid::Rows(int ARow) const
{
    if (ARow < 0 || ARow >= FRowCount)
        return QStringList();
    return FCells[ARow];
}

void TtvStringGrid::SetRows(int ARow, const QStringList& Texts)
{
    for (int Col = 0; Col < FColCount; ++Col)
        SetCells(Col, ARow, Col < Texts.size() ? Texts[Col] : QString());
}

int TtvStringGrid::CellAttribute(int ACol, int ARow) const
{
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount)
        return 0;
    return FAttributes[ARow][ACol];
}

void TtvStringGrid::SetCellAttribute(int ACol, int ARow, int Value)
{
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount)
        return;
    FAttributes[ARow][ACol] = Value;
    // A heading's mark is drawn by the heading it lies in, which paints only what it is told changed.
    if (IsFixedCell(ACol, ARow))
        UpdateFixedCell(ACol, ARow);
    else
        viewport()->update();
}

int TtvStringGrid::ColWidths(int ACol) const
{
    return ACol >= 0 && ACol < FColCount ? FColWidths[ACol] : 0;
}

void TtvStringGrid::SetColWidths(int ACol, int Width)
{
    if (ACol < 0 || ACol >= FColCount || Width < 0 || FColWidths[ACol] == Width)
        return;
    FColWidths[ACol] = Width;
    ApplySizes();
}

int TtvStringGrid::RowHeights(int ARow) const
{
    return ARow >= 0 && ARow < FRowCount ? FRowHeights[ARow] : 0;
}

void TtvStringGrid::SetRowHeights(int ARow, int Height)
{
    if (ARow < 0 || ARow >= FRowCount || Height < 0 || FRowHeights[ARow] == Height)
        return;
    FRowHeights[ARow] = Height;
    ApplySizes();
}

void TtvStringGrid::SetDefaultColWidth(int Value)
{
    FDefaultColWidth = std::max(Value, 0);
    FColWidths.fill(FDefaultColWidth);
    ApplySizes();
}

void TtvStringGrid::SetDefaultRowHeight(int Value)
{
    FDefaultRowHeight = std::max(Value, 0);
    FRowHeights.fill(FDefaultRowHeight);
    ApplySizes();
}

void TtvStringGrid::SetGridLineWidth(int Value)
{
    FGridLineWidth = std::max(Value, 0);
    ApplyLines();
    ApplySizes();
}

void TtvStringGrid::SetOptions(TGridOptions Value)
{
    FOptions = Value;
    ApplyOptions();
    ApplyLines();
    ApplySizes();
}

void TtvStringGrid::SetColor(TColor Value)
{
    FColor = Value;
    QPalette Palette = palette();
    const QColor Background = ColorToQColor(Value, &Palette);
    Palette.setColor(QPalette::Base, Background);
    Palette.setColor(QPalette::Text, ReadableTextOn(Background, Palette.color(QPalette::Text)));
    setPalette(Palette);
}

void TtvStringGrid::SetShadeEvenRows(bool Value)
{
    FShadeEvenRows = Value;
    viewport()->update();
}

void TtvStringGrid::SetShowSelectedRow(bool Value)
{
    FShowSelectedRow = Value;
    viewport()->update();
    FVerticalHeader->viewport()->update();
}

void TtvStringGrid::SetUseOwnDrawing(bool Value)
{
    FUseOwnDrawing = Value;
    viewport()->update();
}

int TtvStringGrid::LineSize() const
{
    // Qt draws grid lines one pixel wide; any width above 0 shows them.
    return FGridLineWidth > 0 && (FOptions & (goVertLine | goHorzLine)) ? 1 : 0;
}

void TtvStringGrid::ApplyOptions()
{
    if (FOptions & goRowSelect)
        setSelectionBehavior(QAbstractItemView::SelectRows);
    else
        setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(FOptions & goRangeSelect ? QAbstractItemView::ContiguousSelection
                                              : QAbstractItemView::SingleSelection);
    FHorizontalHeader->setSectionResizeMode(FOptions & goColSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
    FVerticalHeader->setSectionResizeMode(FOptions & goRowSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TtvStringGrid::ApplyLines()
{
    setShowGrid(LineSize() > 0);
    setGridStyle(Qt::SolidLine);
}

void TtvStringGrid::ApplySizes()
{
    FApplyingSizes = true;
    const int Line = LineSize();
    FHorizontalHeader->setDefaultSectionSize(FDefaultColWidth + Line);
    FVerticalHeader->setDefaultSectionSize(FDefaultRowHeight + Line);
    for (int Col = FFixedCols; Col < FColCount; ++Col) {
        if (FHorizontalHeader->sectionSize(Col - FFixedCols) != FColWidths[Col] + Line)
            FHorizontalHeader->resizeSection(Col - FFixedCols, FColWidths[Col] + Line);
    }
    for (int Row = FFixedRows; Row < FRowCount; ++Row) {
        if (FVerticalHeader->sectionSize(Row - FFixedRows) != FRowHeights[Row] + Line)
            FVerticalHeader->resizeSection(Row - FFixedRows, FRowHeights[Row] + Line);
    }
    int HeadingHeight = 0;
    for (int Row = 0; Row < FFixedRows; ++Row)
        HeadingHeight += FRowHeights[Row] + Line;
    int HeadingWidth = 0;
    for (int Col = 0; Col < FFixedCols; ++Col)
        HeadingWidth += FColWidths[Col] + Line;
    FHorizontalHeader->setVisible(FFixedRows > 0);
    FHorizontalHeader->setFixedHeight(HeadingHeight);
    FVerticalHeader->setVisible(FFixedCols > 0);
    FVerticalHeader->setFixedWidth(HeadingWidth);
    FApplyingSizes = false;
    updateGeometries();
    viewport()->update();
    FHorizontalHeader->viewport()->update();
    FVerticalHeader->viewport()->update();
}

// Qt lays out a scroll area's children again whenever its scroll range or its margins are set,
// even to what they were, and raises both scroll bar holders as it does: each raise repaints
// the holder and everything under it. The holders never overlap, so their order is never seen;
// their repaint is held back for the layout, and one that moved, changed size or was shown is
// repainted as usual.
template <typename TLayout> void TtvStringGrid::LayOutScrollBarsQuietly(TLayout&& Layout)
{
    struct THolder {
        QWidget* Widget;
        QRect Geometry;
        bool Visible;
        bool WasQuiet;
    };
    THolder Holders[2];
    int Count = 0;
    for (QScrollBar* Bar : {horizontalScrollBar(), verticalScrollBar()}) {
        QWidget* Holder = Bar != nullptr ? Bar->parentWidget() : nullptr;
        if (Holder == nullptr || Holder == this)
            continue;
        Holders[Count++] = {Holder, Holder->geometry(), Holder->isVisible(), Holder->testAttribute(Qt::WA_UpdatesDisabled)};
        Holder->setAttribute(Qt::WA_UpdatesDisabled, true);
    }
    Layout();
    for (int i = 0; i < Count; ++i) {
        THolder& Each = Holders[i];
        Each.Widget->setAttribute(Qt::WA_UpdatesDisabled, Each.WasQuiet);
        if (Each.Widget->geometry() != Each.Geometry || Each.Widget->isVisible() != Each.Visible)
            Each.Widget->update();
    }
}

void TtvStringGrid::doItemsLayout()
{
    // Qt lays out and repaints the whole grid after rows were added; rows only added at the end
    // need their own place painted.
    if (FAppendedFrom >= 0 && FAppendedFrom < FRowCount) {
        const int Top = std::max(0, rowViewportPosition(FAppendedFrom - FFixedRows));
        FAppendedFrom = -1;
        updateGeometries();
        // Qt locks the heading column's updates when rows are removed and lifts the lock in the
        // full layout skipped here: rows removed and then added in one fill would leave the
        // column locked, never painted again. (Within a window locked as a whole, this drops only
        // the column's own lock; the window's unlock then reaches it.)
        if (!FVerticalHeader->updatesEnabled())
            FVerticalHeader->setUpdatesEnabled(true);
        if (Top < viewport()->height())
            viewport()->update(0, Top, viewport()->width(), viewport()->height() - Top);
        // The fixed columns scroll with the rows but are painted apart from them.
        if (FVerticalHeader->isVisible())
            FVerticalHeader->viewport()->update();
        return;
    }
    FAppendedFrom = -1;
    QTableView::doItemsLayout();
}

void TtvStringGrid::updateGeometries()
{
    const int Top = FVerticalHeader->offset();
    const int Left = FHorizontalHeader->offset();
    LayOutScrollBarsQuietly([this] { QTableView::updateGeometries(); });
    FillOneColumn();
    // Scrolled a row at a time, the view may move its rows to a new offset here without moving
    // what the viewport shows (a full layout paints it all again anyway); what is shown moves
    // with them, as on a scroll, so that a layout after rows were added paints only those.
    const int Dy = Top - FVerticalHeader->offset();
    const int Dx = Left - FHorizontalHeader->offset();
    if (Dx == 0 && Dy == 0)
        return;
    if (isRightToLeft())
        viewport()->update();
    else
        viewport()->scroll(Dx, Dy);
}

bool TtvStringGrid::event(QEvent* Event)
{
    // The scroll area shows or hides its scroll bars through a queued call after each change of
    // their range.
    if (Event->type() == QEvent::MetaCall) {
        bool Result = false;
        LayOutScrollBarsQuietly([this, Event, &Result] { Result = QTableView::event(Event); });
        return Result;
    }
    return QTableView::event(Event);
}

void TtvStringGrid::OnSectionResized(Qt::Orientation Orientation, int LogicalIndex, int NewSize)
{
    if (FApplyingSizes)
        return;
    const int Size = std::max(0, NewSize - LineSize());
    if (Orientation == Qt::Horizontal) {
        const int Col = LogicalIndex + FFixedCols;
        if (Col < FColCount)
            FColWidths[Col] = Size;
    } else {
        const int Row = LogicalIndex + FFixedRows;
        if (Row < FRowCount)
            FRowHeights[Row] = Size;
    }
}

// ---- The current cell and what is shown ----

QModelIndex TtvStringGrid::ViewIndex(int ACol, int ARow) const
{
    return FModel->index(ARow - FFixedRows, ACol - FFixedCols);
}

int TtvStringGrid::Col() const
{
    const QModelIndex Current = currentIndex();
    return Current.isValid() ? Current.column() + FFixedCols : FFixedCols;
}

int TtvStringGrid::Row() const
{
    const QModelIndex Current = currentIndex();
    return Current.isValid() ? Current.row() + FFixedRows : FFixedRows;
}

void TtvStringGrid::SetCol(int Value) { SetCurrentCell(Value, Row()); }

void TtvStringGrid::SetRow(int Value) { SetCurrentCell(Col(), Value); }

void TtvStringGrid::SetCurrentCell(int ACol, int ARow)
{
    const QModelIndex Index =
        ViewIndex(std::clamp(ACol, FFixedCols, FColCount - 1), std::clamp(ARow, FFixedRows, FRowCount - 1));
    if (Index.isValid())
        setCurrentIndex(Index);
}

// The data scroll a whole row or column at a time, so the scroll bars count them.
int TtvStringGrid::TopRow() const { return verticalScrollBar()->value() + FFixedRows; }

void TtvStringGrid::SetTopRow(int Value)
{
    verticalScrollBar()->setValue(std::max(0, Value - FFixedRows));
}


int TtvStringGrid::VisibleRowCount() const
{
    const int Height = FDefaultRowHeight + LineSize();
    return Height > 0 ? viewport()->height() / Height : 0;
}

QPoint TtvStringGrid::GridPosOf(const QWidget* Widget, const QPoint& Pos) const
{
    if (Widget == this)
        return Pos;
    // A cell editor may lie on the grid's parent or anywhere on the window: only the grid's own
    // parts map straight into it.
    return isAncestorOf(Widget) ? Widget->mapTo(this, Pos) : mapFromGlobal(Widget->mapToGlobal(Pos));
}

namespace {

// The position (0-based) of the fixed row or column at Offset, -1 beyond them.
int FixedIndexAt(int Offset, const QVector<int>& Sizes, int Count, int Line)
{
    for (int i = 0; i < Count; ++i) {
        if (Offset < Sizes[i] + Line)
            return i;
        Offset -= Sizes[i] + Line;
    }
    return -1;
}

} // namespace

void TtvStringGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const
{
    ACol = -1;
    ARow = -1;
    const QPoint InViewport = viewport()->mapFrom(this, QPoint(X, Y));
    const int Line = LineSize();
    const QRect Body = viewport()->geometry();
    int Col = -1, Row = -1;
    if (X >= Body.left() && X <= Body.right()) {
        const int ViewCol = columnAt(InViewport.x());
        Col = ViewCol < 0 ? -1 : ViewCol + FFixedCols;
    } else if (FFixedCols > 0 && X < Body.left() && X >= FVerticalHeader->x()) {
        Col = FixedIndexAt(X - FVerticalHeader->x(), FColWidths, FFixedCols, Line);
    }
    if (Y >= Body.top() && Y <= Body.bottom()) {
        const int ViewRow = rowAt(InViewport.y());
        Row = ViewRow < 0 ? -1 : ViewRow + FFixedRows;
    } else if (FFixedRows > 0 && Y < Body.top() && Y >= FHorizontalHeader->y()) {
        Row = FixedIndexAt(Y - FHorizontalHeader->y(), FRowHeights, FFixedRows, Line);
    }
    if (Col < 0 || Row < 0)
        return;
    ACol = Col;
    ARow = Row;
}

QRect TtvStringGrid::CellRect(int ACol, int ARow) const
{
    if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount)
        return QRect();
    const int Line = LineSize();
    const QRect Body = viewport()->geometry();
    int X = 0, Y = 0;
    if (ACol < FFixedCols) {
        X = FVerticalHeader->x();
        for (int Col = 0; Col < ACol; ++Col)
            X += FColWidths[Col] + Line;
    } else {
        X = Body.left() + columnViewportPosition(ACol - FFixedCols);
    }
    if (ARow < FFixedRows) {
        Y = FHorizontalHeader->y();
        for (int Row = 0; Row < ARow; ++Row)
            Y += FRowHeights[Row] + Line;
    } else {
        Y = Body.top() + rowViewportPosition(ARow - FFixedRows);
    }
    return QRect(X, Y, FColWidths[ACol], FRowHeights[ARow]);
}

// ---- Painting ----

void TtvStringGrid::PaintCell(QPainter* Painter, const QRect& Rect, int ACol, int ARow, TGridDrawState State)
{
    const bool Fixed = IsFixedCell(ACol, ARow);
    if (Fixed)
        State |= gdFixed;
    // The current line shows whole, its first column too, wherever the focus is.
    const bool CurrentLine = FShowSelectedRow && ARow >= FFixedRows && ARow == Row();
    if (CurrentLine)
        State |= gdSelected;
    if (!Fixed && OnDrawCell) {
        OnDrawCell(this, ACol, ARow, Rect, State, Painter);
        return;
    }
    Painter->save();
    Painter->setClipRect(Rect);
    const QPalette& Colours = palette();
    QColor Brush, FontColor;
    QFont Font;
    const size_t Look = CellLookKey(ACol, ARow, State, Brush, FontColor, Font);
    if (!Fixed)
        FPaintedLooks.insert(quint64(ARow) << 32 | quint32(ACol), {State, Look});
    Painter->fillRect(Rect, Brush);
    if (Fixed) {
        QPen Frame(Colours.color(QPalette::Mid));
        Frame.setStyle(Qt::DotLine);
        Painter->setPen(Frame);
        Painter->drawRect(Rect.adjusted(0, 0, -1, -1));
    }

    const QRect TextRect = Rect.adjusted(GridOwnerDrawMargin, 0, -GridOwnerDrawMargin, 0);
    // Headings break their lines with CR (or CR LF); the painter breaks only at LF.
    QString Text = Cells(ACol, ARow).left(MaxDrawnTextLength);
    Text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Painter->setFont(Font);
    Painter->setPen(FontColor);
    const qsizetype Marker = Text.indexOf(QLatin1String(CellRightTextMarker));
    if (Marker >= 0) {
        Painter->drawText(TextRect, Qt::AlignLeft | Qt::AlignTop, Text.left(Marker));
        QFont Smaller = Font;
        Smaller.setPointSizeF(std::max(1.0, Font.pointSizeF() - RightTextSizeReduction));
        Painter->setFont(Smaller);
        Painter->drawText(TextRect, Qt::AlignRight | Qt::AlignTop,
                          Text.mid(Marker + qsizetype(qstrlen(CellRightTextMarker))).left(MaxDrawnTextLength));
    } else {
        Painter->drawText(TextRect, Qt::AlignLeft | Qt::AlignTop, Text);
    }
    if (!OnGetCellImage && (CellAttribute(ACol, ARow) & CellImageAttribute) && !CellImage1.isNull())
        Painter->drawImage(QPoint(TextRect.left() + TextRect.width() - CellImageOffset, Rect.top()), CellImage1);
    Painter->restore();
}

size_t TtvStringGrid::CellLookKey(int ACol, int ARow, TGridDrawState State, QColor& Brush, QColor& FontColor,
                                  QFont& Font) const
{
    const bool Fixed = (State & gdFixed) != 0;
    const bool CurrentLine = FShowSelectedRow && ARow >= FFixedRows && ARow == Row();
    const QPalette& Colours = palette();
    Brush = Colours.color(QPalette::Base);
    FontColor = Colours.color(QPalette::Text);
    Font = font();
    // Headings are written in the button text on the button face, like the header of a list.
    if (Fixed) {
        Brush = Colours.color(QPalette::Button);
        FontColor = Colours.color(QPalette::ButtonText);
    }
    if ((State & gdSelected) && (FOptions & goDrawFocusSelected)) {
        Brush = Colours.color(QPalette::Highlight);
        FontColor = Colours.color(QPalette::HighlightedText);
    }
    // Even data rows a shade darker than the window, light enough to keep the text readable.
    if (FShadeEvenRows && !Fixed && ARow % 2 == 0)
        Brush = Colours.color(QPalette::Base).darker(112);
    if (CurrentLine) {
        Brush = Colours.color(QPalette::Highlight);
        FontColor = Colours.color(QPalette::HighlightedText);
    }
    if (OnGetCellColor) {
        // A fresh brush is white; a fresh font is the grid's own, so that coloured cells keep
        // the size of the rest of the grid and of its editors.
        QBrush CellBrush(Qt::white);
        QFont CellFont = font();
        QColor CellFontColor = ColorToQColor(clWindowText, &Colours);
        if (Fixed) {
            CellFontColor = Colours.color(QPalette::ButtonText);
            CellBrush = Colours.color(QPalette::Light);
        }
        QChar Style = QLatin1Char('D');
        // The handler is the form's: it takes the grid as its own, as it does when painting.
        OnGetCellColor(const_cast<TtvStringGrid*>(this), ARow, ACol, State, CellBrush, CellFont, CellFontColor, Style);
        Brush = CellBrush.color();
        Font = CellFont;
        Font.setFamily(font().family());
        FontColor = CellFontColor;
    }
    // A heading reads whatever ground a style gives it.
    if (Fixed)
        FontColor = ReadableTextOn(Brush, FontColor);
    const bool Picture = !OnGetCellImage && (CellAttribute(ACol, ARow) & CellImageAttribute) && !CellImage1.isNull();
    return qHashMulti(0, Brush.rgba(), FontColor.rgba(), Font.key(), Picture);
}

void TtvStringGrid::RepaintIfLookChanged(int ACol, int ARow)
{
    if (IsFixedCell(ACol, ARow))
        return;
    // A cell never painted is painted as it comes into view.
    const auto Painted = FPaintedLooks.constFind(quint64(ARow) << 32 | quint32(ACol));
    if (Painted == FPaintedLooks.cend())
        return;
    QColor Brush, FontColor;
    QFont Font;
    if (CellLookKey(ACol, ARow, Painted->State, Brush, FontColor, Font) != Painted->Look)
        viewport()->update(visualRect(ViewIndex(ACol, ARow)));
}

void TtvStringGrid::PaintFixedArea(QPainter* Painter, Qt::Orientation Orientation, const QRect& Rect, int LogicalIndex)
{
    const int Line = LineSize();
    const QColor LineColor = palette().color(QPalette::Mid);
    if (Orientation == Qt::Horizontal) {
        const int Col = LogicalIndex + FFixedCols;
        int Y = Rect.top();
        for (int Row = 0; Row < FFixedRows; ++Row) {
            const QRect Cell(Rect.left(), Y, Rect.width() - Line, FRowHeights[Row]);
            PaintCell(Painter, Cell, Col, Row, 0);
            if (Line) {
                Painter->fillRect(QRect(Cell.right() + 1, Y, Line, FRowHeights[Row] + Line), LineColor);
                Painter->fillRect(QRect(Rect.left(), Y + FRowHeights[Row], Rect.width(), Line), LineColor);
            }
            Y += FRowHeights[Row] + Line;
        }
    } else {
        const int Row = LogicalIndex + FFixedRows;
        int X = Rect.left();
        for (int Col = 0; Col < FFixedCols; ++Col) {
            const QRect Cell(X, Rect.top(), FColWidths[Col], Rect.height() - Line);
            PaintCell(Painter, Cell, Col, Row, 0);
            if (Line) {
                Painter->fillRect(QRect(X + FColWidths[Col], Rect.top(), Line, Rect.height()), LineColor);
                Painter->fillRect(QRect(X, Cell.bottom() + 1, FColWidths[Col] + Line, Line), LineColor);
            }
            X += FColWidths[Col] + Line;
        }
    }
}

void TtvStringGrid::PaintCorner(QWidget* Corner)
{
    QPainter Painter(Corner);
    const int Line = LineSize();
    const QColor LineColor = palette().color(QPalette::Mid);
    int Y = 0;
    for (int Row = 0; Row < FFixedRows; ++Row) {
        int X = 0;
        for (int Col = 0; Col < FFixedCols; ++Col) {
            const QRect Cell(X, Y, FColWidths[Col], FRowHeights[Row]);
            PaintCell(&Painter, Cell, Col, Row, 0);
            if (Line) {
                Painter.fillRect(QRect(X + FColWidths[Col], Y, Line, FRowHeights[Row] + Line), LineColor);
                Painter.fillRect(QRect(X, Y + FRowHeights[Row], FColWidths[Col] + Line, Line), LineColor);
            }
            X += FColWidths[Col] + Line;
        }
        Y += FRowHeights[Row] + Line;
    }
}

// ---- The window is made ----

void TtvStringGrid::showEvent(QShowEvent* Event)
{
    HandleNeeded();
    QTableView::showEvent(Event);
}

void TtvStringGrid::HandleNeeded()
{
    if (!FWindowMade) {
        FWindowMade = true;
        CreateWnd();
    }
}

void TtvStringGrid::CreateWnd()
{
    if (const TtvFormScreen* Main = ApplicationMainForm()) {
        QFont Font = Main->font();
        if (FFontIncrease != 0)
            Font.setPointSizeF(Main->font().pointSizeF() + FFontIncrease);
        setFont(Font);
    }
    if (GridLineWidthSetting >= 0)
        SetGridLineWidth(GridLineWidthSetting);
    PreviousCol = PreviousRow = CurrentCol = CurrentRow = -1;
    // The setting is meant for the usual font; a larger one (the grid's own, an increase, a big
    // program font) still gets rows tall enough for its descenders.
    const int SettingHeight = int(std::nearbyint(logicalDpiY() * GridBaseRowHeight / BaseRowHeightDpi));
    SetDefaultRowHeight(std::max(SettingHeight, QFontMetrics(font()).height() + RowTextGap));
    FRightClickError = false;
    if (FSelectHandler == TSelectHandler::None && OnSelectCell)
        FSelectHandler = TSelectHandler::Form;
    if (OnDeleteLine || FAutoIncreaseRows)
        BuildLineMenu();
    LoadColumnWidths();
}

void TtvStringGrid::BuildLineMenu()
{
    if (FLineMenuBuilt)
        return;
    FLineMenuBuilt = true;
    FRightClickMenu = new QMenu(this);
    FDeleteLineAction = FRightClickMenu->addAction(DeleteLineCaption, this, &TtvStringGrid::DeleteCurrentLine);
    FDeleteLineAction->setEnabled(bool(OnDeleteLine));
    FCreateLineAction = FRightClickMenu->addAction(CreateLineCaption, this, &TtvStringGrid::CreateAdditionalLine);
}

// ---- Column widths in the layout file ----

void TtvStringGrid::LoadColumnWidths()
{
    if (!FControlOwnColumnWidths || GetIniFileName().isEmpty())
        return;
    const TIniFile Ini = ReadLayoutFile();
    const TtvFormScreen* Owner = OwnerFormScreen();
    const QString Prefix = (Owner ? Owner->objectName() : QString()) + QLatin1Char('.') + objectName() +
                           QStringLiteral(".ColumnWidth.");
    for (int Col = 0; Col < FColCount; ++Col) {
        const int Width = Ini.ReadInteger(StringGridSection, Prefix + QString::number(Col), FColWidths[Col]);
        // A damaged value must not make a column vanish the wrong way round.
        if (Width >= 0)
            SetColWidths(Col, Width);
    }
}

void TtvStringGrid::SaveColumnWidths()
{
    if (!FControlOwnColumnWidths || GetIniFileName().isEmpty())
        return;
    const TtvFormScreen* Owner = OwnerFormScreen();
    const QString Prefix = (Owner ? Owner->objectName() : QString()) + QLatin1Char('.') + objectName() +
                           QStringLiteral(".ColumnWidth.");
    const QString OldPrefix = objectName() + QStringLiteral("ColumnWidth.");
    EditLayoutFile([&](TIniFile& Ini) {
        for (int Col = 0; Col < FColCount; ++Col) {
            Ini.DeleteKey(StringGridSection, OldPrefix + QString::number(Col));
            Ini.WriteInteger(StringGridSection, Prefix + QString::number(Col), FColWidths[Col]);
        }
    });
}

// ---- Selecting a cell: the cell editors ----

void TtvStringGrid::focusInEvent(QFocusEvent* Event)
{
    StringGridLog(QStringLiteral("Entering Proc"), QStringLiteral("tvStringGrid.Enter"));
    SetCellSelectOn();
    // A grid that has no current cell yet starts at its first data cell; entering the grid
    // selects nothing, so no editor opens until a cell is chosen. Nor does it scroll there: the
    // grid is entered by a click on the cell the user sees, or by Tab, where it was left.
    if (!currentIndex().isValid() && FModel->rowCount() > 0 && FModel->columnCount() > 0) {
        FSelectSuppressed = true;
        ++FHoldScroll;
        selectionModel()->setCurrentIndex(FModel->index(0, 0), QItemSelectionModel::NoUpdate);
        --FHoldScroll;
        FSelectSuppressed = false;
    }
    QTableView::focusInEvent(Event);
}

void TtvStringGrid::keyboardSearch(const QString& Search) { Q_UNUSED(Search); }

void TtvStringGrid::scrollTo(const QModelIndex& Index, ScrollHint Hint)
{
    if (FHoldScroll > 0)
        return;
    QTableView::scrollTo(Index, Hint);
}

void TtvStringGrid::timerEvent(QTimerEvent* Event)
{
    // The view scrolls to the cell a click made current once the time for a double-click has
    // passed: the cell clicked stays where it was clicked, a wide one too.
    ++FHoldScroll;
    QTableView::timerEvent(Event);
    --FHoldScroll;
}

void TtvStringGrid::SetCellSelectOn()
{
    if (!FUseOwnSelect)
        FSelectHandler = TSelectHandler::Grid;
    else if (FKeptSelectHandler != TSelectHandler::None)
        FSelectHandler = FKeptSelectHandler;
}

void TtvStringGrid::SetCellSelectOff()
{
    FKeptSelectHandler = FSelectHandler;
    FSelectHandler = TSelectHandler::None;
}

void TtvStringGrid::currentChanged(const QModelIndex& Current, const QModelIndex& Previous)
{
    QTableView::currentChanged(Current, Previous);
    // The line left and the line entered are drawn again whole, the heading column's part too.
    if (FShowSelectedRow && Current.row() != Previous.row()) {
        viewport()->update();
        FVerticalHeader->viewport()->update();
    }
    if (FSelectSuppressed || !Current.isValid())
        return;
    const int FromCol = Previous.isValid() ? Previous.column() + FFixedCols : -1;
    const int FromRow = Previous.isValid() ? Previous.row() + FFixedRows : -1;
    RunOwnSelect(Current.column() + FFixedCols, Current.row() + FFixedRows, FromCol, FromRow);
}

void TtvStringGrid::RunOwnSelect(int ACol, int ARow, int FromCol, int FromRow)
{
    if (FSelectHandler == TSelectHandler::Grid) {
        if (!FPressOpensNoEditor)
            SelectCell(ACol, ARow);
    } else if (FSelectHandler == TSelectHandler::Form && OnSelectCell) {
        bool CanSelect = true;
        OnSelectCell(this, ACol, ARow, CanSelect);
        if (!CanSelect && FromCol >= 0 && FromRow >= 0) {
            FSelectSuppressed = true;
            SetCurrentCell(FromCol, FromRow);
            FSelectSuppressed = false;
        }
    }
}

void TtvStringGrid::SelectCell(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount || !OnCellEditor || IsFixedCell(ACol, ARow))
        return;
    // The cell is made current and the grid takes the keys where it stands: what the grid shows
    // does not move.
    const int Top = verticalScrollBar()->value(), Left = horizontalScrollBar()->value();
    FSelectSuppressed = true;
    ++FHoldScroll;
    SetCurrentCell(ACol, ARow);
    setFocus(Qt::OtherFocusReason);
    --FHoldScroll;
    FSelectSuppressed = false;
    verticalScrollBar()->setValue(Top);
    horizontalScrollBar()->setValue(Left);

    // A read-only owner lets nobody change its lines or cells.
    if (IsOwnerReadOnly(this))
        return;
    if (FAutoIncreaseRows && ARow == FRowCount - 1)
        GrowByALine();

    QWidget* Ctrl1 = nullptr;
    QWidget* Ctrl2 = nullptr;
    OnCellEditor(this, ACol, ARow, Ctrl1, Ctrl2);
    if (!Ctrl1 && !Ctrl2)
        return;
    PlaceEditors(ACol, ARow, Ctrl1, Ctrl2);
    FPlacedEditor = Ctrl1;
    FPlacedSpin = Ctrl2;
    if (CurrentCol >= 0 && CurrentRow >= 0) {
        PreviousCol = CurrentCol;
        PreviousRow = CurrentRow;
    }
    CurrentRow = ARow;
    CurrentCol = ACol;
    // The window may have laid itself out anew as the editor showed (a label beside the grid
    // changed by the form's editor handler): the editor goes where its cell now stands.
    KeepEditorOverItsCell();
}

void TtvStringGrid::PlaceEditors(int ACol, int ARow, QWidget* Ctrl1, QWidget* Ctrl2)
{
    if (Ctrl1) {
        if (!Ctrl1->parentWidget())
            Ctrl1->setParent(parentWidget() ? parentWidget() : this);
        // Laid over a cell, the editor paints its own ground: the cell's text never shows
        // through a check box or its caption.
        if (!Ctrl1->autoFillBackground()) {
            Ctrl1->setBackgroundRole(QPalette::Base);
            Ctrl1->setAutoFillBackground(true);
        }
        Ctrl1->clearMask();
        QWidget* Parent = Ctrl1->parentWidget();
        const int Line = LineSize();
        const QRect Cell = CellRect(ACol, ARow);
        const int Width = FColWidths[ACol] - (ACol == FColCount - 1 ? 2 : 0);
        const int Height = FRowHeights[ARow] + 2 * Line;
        const QPoint TopLeft = Parent->mapFromGlobal(mapToGlobal(Cell.topLeft()));
        Ctrl1->setGeometry(QRect(TopLeft, QSize(std::max(Width, 0), Height)));
    }
    if (auto* Spin = qobject_cast<TtvSpinButton*>(Ctrl2)) {
        if (Ctrl1) {
            if (Spin->parentWidget() != Ctrl1->parentWidget())
                Spin->setParent(Ctrl1->parentWidget());
            Spin->SetFocusControl(qobject_cast<TtvEdit*>(Ctrl1));
            Spin->setGeometry(Ctrl1->x() + Ctrl1->width() + 1, Ctrl1->y(), Spin->width(), Ctrl1->height());
        }
        Spin->show();
        Spin->raise();
    }
    if (!Ctrl1)
        return;

    const TtvFormScreen* Main = ApplicationMainForm();
    if (auto* Combo = qobject_cast<TtvComboBox*>(Ctrl1)) {
        // Room for the box's button.
        if (!Combo->SimpleStyle())
            Combo->resize(Combo->width() + fontMetrics().horizontalAdvance(QStringLiteral("WW")), Combo->height());
        Combo->SetStringGridControl(this);
    } else if (auto* Edit = qobject_cast<TtvEdit*>(Ctrl1)) {
        Edit->SetStringGridControl(this);
    }
    if (Main && (qobject_cast<TtvComboBox*>(Ctrl1) || qobject_cast<TtvEdit*>(Ctrl1))) {
        QFont Font = Ctrl1->font();
        Font.setPointSizeF(Main->font().pointSizeF());
        Ctrl1->setFont(Font);
    }
    HookEditor(Ctrl1);
    Ctrl1->show();
    Ctrl1->raise();
    Ctrl1->setFocus(Qt::OtherFocusReason);
    // What the cell shows is selected, so that typing replaces it.
    if (auto* Line = qobject_cast<QLineEdit*>(Ctrl1))
        Line->selectAll();
    else if (auto* Combo = qobject_cast<QComboBox*>(Ctrl1); Combo && Combo->lineEdit())
        Combo->lineEdit()->selectAll();
}

void TtvStringGrid::KeepEditorOverItsCell()
{
    QWidget* Editor = FPlacedEditor;
    if (Editor == nullptr || !Editor->isVisible() || Editor->parentWidget() == nullptr || CurrentCol < 0 || CurrentRow < 0
        || CurrentCol >= FColCount || CurrentRow >= FRowCount)
        return;
    const QPoint TopLeft = Editor->parentWidget()->mapFromGlobal(mapToGlobal(CellRect(CurrentCol, CurrentRow).topLeft()));
    QWidget* Spin = FPlacedSpin;
    if (Spin != nullptr && !Spin->isVisible())
        Spin = nullptr;
    if (Editor->pos() != TopLeft) {
        Editor->move(TopLeft);
        if (Spin != nullptr)
            Spin->move(Editor->x() + Editor->width() + 1, Editor->y());
    }
    ClipToRows(Editor, false);
    if (Spin != nullptr)
        ClipToRows(Spin, true);
}

void TtvStringGrid::ClipToRows(QWidget* Editor, bool Beside)
{
    // The editor lies on the window above the grid: only the part over the grid's rows shows, so
    // that an editor whose cell was scrolled away covers no other control. It is masked, not
    // hidden, so it keeps the keys and what was typed, and shows again as its cell comes back.
    const QRect Rows(Editor->mapFromGlobal(viewport()->mapToGlobal(QPoint(0, 0))), viewport()->size());
    QRect Shown = Editor->rect().intersected(Rows);
    // A spin button stands beside its cell: only the rows limit it.
    if (Beside && !Shown.isEmpty())
        Shown = QRect(0, Shown.top(), Editor->width(), Shown.height());
    if (Shown == Editor->rect()) {
        if (!Editor->mask().isEmpty())
            Editor->clearMask();
    } else if (Shown.isEmpty()) {
        // An empty mask would show it whole: a mask outside it shows nothing.
        Editor->setMask(QRegion(-1, -1, 1, 1));
    } else {
        Editor->setMask(QRegion(Shown));
    }
}

void TtvStringGrid::FillOneColumn()
{
    // A list of one column (no fixed one) fills the grid's width, whatever width it was given,
    // so every text shows whole and a click anywhere on a line edits it.
    if (FColCount != 1 || FFixedCols != 0 || viewport()->width() <= 0)
        return;
    const int Width = std::max(viewport()->width() - LineSize(), 0);
    if (FColWidths[0] == Width && FHorizontalHeader->sectionSize(0) == Width + LineSize())
        return;
    FColWidths[0] = Width;
    FApplyingSizes = true;
    FHorizontalHeader->resizeSection(0, Width + LineSize());
    FApplyingSizes = false;
}

void TtvStringGrid::resizeEvent(QResizeEvent* Event)
{
    QTableView::resizeEvent(Event);
    KeepEditorOverItsCell();
}

void TtvStringGrid::moveEvent(QMoveEvent* Event)
{
    QTableView::moveEvent(Event);
    KeepEditorOverItsCell();
}

void TtvStringGrid::scrollContentsBy(int Dx, int Dy)
{
    QTableView::scrollContentsBy(Dx, Dy);
    KeepEditorOverItsCell();
}

void TtvStringGrid::HookEditor(QWidget* Editor)
{
    for (const QPointer<QWidget>& Hooked : std::as_const(FHookedEditors)) {
        if (Hooked == Editor)
            return;
    }
    FHookedEditors.removeAll(QPointer<QWidget>());
    FHookedEditors << Editor;
    Editor->installEventFilter(this);
}

void TtvStringGrid::CellEditorClosed(QWidget* Editor)
{
    Q_UNUSED(Editor);
    if (OnDrawLine && CurrentRow >= FFixedRows && CurrentRow < FRowCount)
        OnDrawLine(CurrentRow);
}

// ---- Lines ----

void TtvStringGrid::RedrawAllLines()
{
    if (!OnDrawLine)
        return;
    for (int Row = FFixedRows; Row < FRowCount; ++Row)
        OnDrawLine(Row);
}

void TtvStringGrid::SetInitialAutoRows(int pvLength)
{
    SetRowCount(FFixedRows + std::max(pvLength, 1));
    RedrawAllLines();
}

void TtvStringGrid::DeleteARow(int ARow)
{
    if (ARow < 0 || ARow >= FRowCount || FRowCount <= FFixedRows + 1)
        return;
    const bool DataRow = ARow >= FFixedRows;
    if (DataRow)
        FModel->BeginRemoveRows(ARow - FFixedRows, ARow - FFixedRows);
    else
        FModel->BeginReset();
    FCells.remove(ARow);
    FAttributes.remove(ARow);
    FRowHeights.remove(ARow);
    --FRowCount;
    if (DataRow)
        FModel->EndRemoveRows();
    else
        FModel->EndReset();
    ApplySizes();
}

void TtvStringGrid::RightClickPopup(const QPoint& GridPos)
{
    int ACol = -1, ARow = -1;
    MouseToCell(GridPos.x(), GridPos.y(), ACol, ARow);
    if (ARow >= FFixedRows && ARow < FRowCount) {
        FSelectSuppressed = true;
        SetCurrentCell(ACol < FFixedCols ? Col() : ACol, ARow);
        FSelectSuppressed = false;
        FRightClickError = false;
    } else {
        FRightClickError = true;
    }
}

void TtvStringGrid::CommitOwnEdit()
{
    // The open editor first, so that what it holds is kept before the lines move. The grid's
    // own editor is left for the grid, which stores what it holds; another control of the
    // window is committed by the window.
    if (FocusedCellEditor() != nullptr)
        setFocus(Qt::OtherFocusReason);
    else if (TtvFormScreen* Window = OwnerFormScreen())
        Window->CloseActiveControl(true);
}

QWidget* TtvStringGrid::FocusedCellEditor() const
{
    const QWidget* Focus = window()->focusWidget();
    if (Focus == nullptr)
        return nullptr;
    for (const QPointer<QWidget>& Editor : FHookedEditors) {
        if (Editor && Editor->isVisible() && (Editor == Focus || Editor->isAncestorOf(Focus)))
            return Editor;
    }
    return nullptr;
}

void TtvStringGrid::CloseShownCellEditors()
{
    for (const QPointer<QWidget>& Editor : std::as_const(FHookedEditors)) {
        if (!Editor || !Editor->isVisible())
            continue;
        if (auto* Edit = qobject_cast<TtvEdit*>(Editor))
            Edit->Flush();
        else if (auto* Combo = qobject_cast<TtvComboBox*>(Editor))
            Combo->Flush();
        else
            Editor->hide();
    }
}

void TtvStringGrid::SelectCellAgain()
{
    const int C = Col(), R = Row();
    if (OnSelectCell && (FSelectHandler == TSelectHandler::Form || FUseOwnSelect)) {
        bool CanSelect = true;
        OnSelectCell(this, C, R, CanSelect);
        return;
    }
    SelectCell(C, R);
    // A cell without an editor leaves the keys with the grid.
    if (FocusedCellEditor() == nullptr)
        setFocus(Qt::OtherFocusReason);
}

void TtvStringGrid::EndCellEdit()
{
    // Leaving the editor for the grid stores what the editor holds, and an editor that hides
    // when left goes.
    setFocus(Qt::OtherFocusReason);
}

void TtvStringGrid::DeleteCurrentLine()
{
    const int Current = Row();
    if (Current < FFixedRows || FRightClickError || !OnDeleteLine || IsOwnerReadOnly(this))
        return;
    CommitOwnEdit();
    ReportControlChange(this);
    FDeletingLine = true;
    FRowsSetByDeleteHandler = false;
    OnDeleteLine(Current);
    FDeletingLine = false;
    // An editor still shown stands over a line that moved.
    CloseShownCellEditors();
    FSelectSuppressed = true;
    if (Current > FFixedRows)
        SetCurrentCell(Col(), Current - 1);
    // A form whose handler set the rows to its data (with its line for new input) has them as
    // it wants them. Otherwise the line goes from the grid as from the form's data, the lines
    // below moving up, so that the grid shows the lines as they are also where the form draws
    // nothing (a form whose lines are drawn only while it has data); the only line stays, empty.
    if (!FRowsSetByDeleteHandler && FRowCount > FFixedRows + 1) {
        DeleteARow(Current);
    } else if (FRowCount == FFixedRows + 1) {
        for (int Col = FFixedCols; Col < FColCount; ++Col) {
            SetCells(Col, FFixedRows, QString());
            SetCellAttribute(Col, FFixedRows, 0);
        }
    }
    FSelectSuppressed = false;
    RedrawAllLines();
    ReportControlChange(this);
}

void TtvStringGrid::CreateAdditionalLine()
{
    if (IsOwnerReadOnly(this))
        return;
    CommitOwnEdit();
    ReportControlChange(this);
    SetRowCount(FRowCount + 1);
    RedrawAllLines();
    // The user goes on where the new input is typed: the first line showing nothing (the
    // window's own empty line when it keeps one), else the line added.
    int Line = FRowCount - 1;
    for (int Row = FFixedRows; Row < FRowCount; ++Row) {
        bool Empty = true;
        for (int Col = FFixedCols; Col < FColCount && Empty; ++Col)
            Empty = FCells[Row][Col].isEmpty();
        if (Empty) {
            Line = Row;
            break;
        }
    }
    const int Column = std::max(Col(), FFixedCols);
    FSelectSuppressed = true;
    SetCurrentCell(Column, Line);
    FSelectSuppressed = false;
    if (FSelectHandler == TSelectHandler::None)
        SetCellSelectOn();
    RunOwnSelect(Column, Line, -1, -1);
}

void TtvStringGrid::GrowByALine()
{
    SetRowCount(FRowCount + 1);
    RedrawAllLines();
}

void TtvStringGrid::contextMenuEvent(QContextMenuEvent* Event)
{
    if (!FRightClickMenu) {
        QTableView::contextMenuEvent(Event);
        return;
    }
    RightClickPopup(GridPosOf(viewport(), Event->pos()));
    FRightClickMenu->popup(Event->globalPos());
    Event->accept();
}

// ---- Attributes, pictures, copies, running logs ----

void TtvStringGrid::SetCellFormat(int tempcol, int temprow, int tempatt)
{
    if (Cells(tempcol, temprow).isEmpty())
        return;
    if (tempatt == 0) {
        SetCellAttribute(tempcol, temprow, 0);
        return;
    }
    const int Present = CellAttribute(tempcol, temprow);
    if ((tempatt & 1) || tempatt == 128 || (tempatt & Present))
        SetCellAttribute(tempcol, temprow, tempatt);
    else
        SetCellAttribute(tempcol, temprow, tempatt + Present);
}

void TtvStringGrid::SetCellImage(int pvImageNo, const QImage& pvImage)
{
    Q_UNUSED(pvImageNo);
    CellImage1 = pvImage;
    viewport()->update();
}

void TtvStringGrid::CopyCellData(TtvStringGrid* pvDestination) const
{
    if (!pvDestination)
        return;
    pvDestination->SetRowCount(FRowCount);
    pvDestination->SetColCount(FColCount);
    for (int Row = 0; Row < FRowCount; ++Row) {
        for (int Col = 0; Col < FColCount; ++Col) {
            const QString Text = FCells[Row][Col];
            pvDestination->SetCells(Col, Row, Text.isEmpty() ? QStringLiteral(" ") : Text);
            pvDestination->SetCellAttribute(Col, Row, FAttributes[Row][Col]);
        }
    }
}

void TtvStringGrid::ScrollIntoView(int pvMaximumRows)
{
    if (pvMaximumRows != 0 && FRowCount > pvMaximumRows)
        DeleteARow(0);
    const int Fit = FDefaultRowHeight > 0 ? viewport()->height() / FDefaultRowHeight : 0;
    // Scrolling moves what is shown and paints the line that comes into view; the rest of the
    // grid stays as it is.
    if (Fit > 0 && FRowCount >= Fit)
        SetTopRow(FRowCount + FFixedRows - Fit);
}

// ---- Mouse ----

void TtvStringGrid::GridMouseDown(const QPoint& Pos, Qt::MouseButton Button, Qt::KeyboardModifiers Shift)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, Pos.x(), Pos.y());
}

void TtvStringGrid::GridMouseUp(const QPoint& Pos, Qt::MouseButton Button, Qt::KeyboardModifiers Shift)
{
    int ACol = -1, ARow = -1;
    MouseToCell(Pos.x(), Pos.y(), ACol, ARow);
    if (Button == Qt::LeftButton && OnFixedColClick && ACol < FFixedCols) {
        OnFixedColClick(this, ARow);
        return;
    }
    if (Button == Qt::LeftButton && OnFixedRowClick && ARow < FFixedRows)
        OnFixedRowClick(this, ACol);
    SaveColumnWidths();
    if (FOrigMouseUp)
        FOrigMouseUp(this, Button, Shift, Pos.x(), Pos.y());
    if (GridMouseUpMessage != 0)
        PostMessage(OwnerFormScreen(), GridMouseUpMessage, reinterpret_cast<qintptr>(this), 0);
}

void TtvStringGrid::mousePressEvent(QMouseEvent* Event)
{
    const QPoint Pos = GridPosOf(viewport(), Event->position().toPoint());
    const QModelIndex Before = currentIndex();
    // Only the left button opens a cell's editor: the right one makes its cell current for the
    // line menu, which then shows alone.
    FPressOpensNoEditor = Event->button() != Qt::LeftButton;
    QTableView::mousePressEvent(Event);
    FPressOpensNoEditor = false;
    // A click on the cell that is already current opens its editor again.
    const QModelIndex Clicked = indexAt(Event->position().toPoint());
    if (Event->button() == Qt::LeftButton && Clicked.isValid() && Clicked == Before && Clicked == currentIndex())
        RunOwnSelect(Clicked.column() + FFixedCols, Clicked.row() + FFixedRows, -1, -1);
    GridMouseDown(Pos, Event->button(), Event->modifiers());
}

void TtvStringGrid::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint Pos = GridPosOf(viewport(), Event->position().toPoint());
    if (Dragging()) {
        DragOnMouseMove(Pos, Event->globalPosition().toPoint());
        return;
    }
    QTableView::mouseMoveEvent(Event);
    if (OnMouseMove)
        OnMouseMove(this, Event->modifiers(), Pos.x(), Pos.y());
}

void TtvStringGrid::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint Pos = GridPosOf(viewport(), Event->position().toPoint());
    if (Dragging()) {
        DragOnMouseUp(Pos, false);
        return;
    }
    QTableView::mouseReleaseEvent(Event);
    GridMouseUp(Pos, Event->button(), Event->modifiers());
}

bool TtvStringGrid::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* Widget = qobject_cast<QWidget*>(Watched);
    if (!Widget)
        return QTableView::eventFilter(Watched, Event);
    const bool Heading = Widget == FHorizontalHeader->viewport() || Widget == FVerticalHeader->viewport();
    const bool Corner = Widget == CornerWidget();
    if (Corner && Event->type() == QEvent::Paint) {
        PaintCorner(Widget);
        return true;
    }
    if (Heading || Corner) {
        switch (Event->type()) {
        case QEvent::MouseButtonPress: {
            auto* Mouse = static_cast<QMouseEvent*>(Event);
            GridMouseDown(GridPosOf(Widget, Mouse->position().toPoint()), Mouse->button(), Mouse->modifiers());
            break;
        }
        case QEvent::MouseMove:
            if (Dragging()) {
                auto* Mouse = static_cast<QMouseEvent*>(Event);
                DragOnMouseMove(GridPosOf(Widget, Mouse->position().toPoint()), Mouse->globalPosition().toPoint());
                return true;
            }
            break;
        case QEvent::MouseButtonRelease: {
            auto* Mouse = static_cast<QMouseEvent*>(Event);
            const QPoint Pos = GridPosOf(Widget, Mouse->position().toPoint());
            if (Dragging())
                DragOnMouseUp(Pos, false);
            else
                GridMouseUp(Pos, Mouse->button(), Mouse->modifiers());
            break;
        }
        case QEvent::ContextMenu:
            if (FRightClickMenu) {
                auto* Menu = static_cast<QContextMenuEvent*>(Event);
                RightClickPopup(GridPosOf(Widget, Menu->pos()));
                FRightClickMenu->popup(Menu->globalPos());
                return true;
            }
            break;
        default:
            break;
        }
        return QTableView::eventFilter(Watched, Event);
    }
    // A cell editor: the grid's mouse-down handler and, for line tables, the line menu.
    if (Event->type() == QEvent::ContextMenu && FRightClickMenu && OnDeleteLine) {
        auto* Menu = static_cast<QContextMenuEvent*>(Event);
        RightClickPopup(GridPosOf(Widget, Menu->pos()));
        FRightClickMenu->popup(Menu->globalPos());
        return true;
    }
    if (Event->type() == QEvent::MouseButtonPress && !FLineMenuBuilt) {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        GridMouseDown(GridPosOf(Widget, Mouse->position().toPoint()), Mouse->button(), Mouse->modifiers());
    }
    return QTableView::eventFilter(Watched, Event);
}

// ---- Dragging a row ----

void TtvStringGrid::SetupRowMoving(int xpos, int ypos)
{
    StringGridLog(QStringLiteral("Entering Proc"), QStringLiteral("tvStringGrid.SetupRowMoving,") + objectName() +
                                                 QLatin1Char(',') + QString::number(xpos) + QLatin1Char(',') +
                                                 QString::number(ypos));
    int ACol = -1, ARow = -1;
    MouseToCell(xpos, ypos, ACol, ARow);
    const QRect First = CellRect(0, std::max(ARow, 0));
    if (!Dragging() && xpos <= First.left() + FColWidths.value(0) && ARow >= FFixedRows) {
        FDragStartRow = ARow;
        FDragTargetRow = ARow;
        FDragStrGrid = new TGridRowDragger(this, ARow);
        const QRect Cell = CellRect(0, ARow);
        FDragStrGrid->setGeometry(Cell.left(), Cell.top(), viewport()->geometry().right() - Cell.left() + 1,
                                  FRowHeights[ARow]);
        FDragStrGrid->show();
        FDragStrGrid->raise();
        QApplication::setOverrideCursor(Qt::DragMoveCursor);
    }
    StringGridLog(QStringLiteral("Exiting Proc"), QStringLiteral("tvStringGrid.SetupRowMoving"));
}

QWidget* TtvStringGrid::DragOverlay() const { return FDragStrGrid; }

void TtvStringGrid::DragOnMouseMove(const QPoint& Pos, const QPoint& GlobalPos)
{
    QWidget* Under = QApplication::widgetAt(GlobalPos);
    if (!Under || (Under != this && !isAncestorOf(Under))) {
        DragOnMouseUp(Pos, true);
        return;
    }
    int ACol = -1, ARow = -1;
    MouseToCell(Pos.x(), Pos.y(), ACol, ARow);
    if (ARow >= FFixedRows) {
        FDragTargetRow = ARow;
        FDragStrGrid->move(FDragStrGrid->x(), CellRect(0, ARow).top());
    }
}

void TtvStringGrid::DragOnMouseUp(const QPoint& Pos, bool LeftTheGrid)
{
    if (!Dragging())
        return;
    const int From = FDragStartRow;
    int To = FDragTargetRow;
    if (!LeftTheGrid) {
        int ACol = -1, ARow = -1;
        MouseToCell(Pos.x(), Pos.y(), ACol, ARow);
        if (ARow >= FFixedRows)
            To = ARow;
    }
    QApplication::restoreOverrideCursor();
    FDragStrGrid->hide();
    FDragStrGrid->deleteLater();
    FDragStrGrid = nullptr;
    FDragStartRow = -1;
    FDragTargetRow = -1;
    viewport()->update();
    if (OnRowMoved) {
        if (LeftTheGrid)
            OnRowMoved(nullptr, 0, 0);
        else
            OnRowMoved(this, From, To);
    }
}

namespace {

// The smallest default cell a grid keeps, and what an empty cell measures as.
constexpr int MinimumDefaultColWidth = 10;
constexpr int MinimumDefaultRowHeight = 2;
const QString EmptyCellMeasure = QStringLiteral("A");
constexpr int BoldCellAttribute = 2;
constexpr int CellWidthMargin = 5;
constexpr int CellHeightMargin = 2;
} // namespace

void CheckGridSize(TtvStringGrid* Grid, int& TotalWidth, int& TotalHeight)
{
    LogEnter(QStringLiteral("CheckGridSize,") + Grid->objectName());
    if (Grid->DefaultColWidth() < MinimumDefaultColWidth)
        Grid->SetDefaultColWidth(MinimumDefaultColWidth);
    if (Grid->DefaultRowHeight() < MinimumDefaultRowHeight)
        Grid->SetDefaultRowHeight(MinimumDefaultRowHeight);
    QFont Bold = Grid->font();
    Bold.setBold(true);
    const QFontMetrics Plain(Grid->font());
    const QFontMetrics Strong(Bold);
    for (int Col = 0; Col < Grid->ColCount(); ++Col) {
        for (int Row = 0; Row < Grid->RowCount(); ++Row) {
            QString Text = Grid->Cells(Col, Row);
            if (Text.isEmpty())
                Text = EmptyCellMeasure;
            const QFontMetrics& Metrics = Grid->CellAttribute(Col, Row) == BoldCellAttribute ? Strong : Plain;
            const int Height = Metrics.height() + CellHeightMargin;
            const int Width = Metrics.horizontalAdvance(Text) + CellWidthMargin;
            if (Grid->RowHeights(Row) < Height)
                Grid->SetRowHeights(Row, Height);
            if (Grid->ColWidths(Col) < Width)
                Grid->SetColWidths(Col, Width);
        }
    }
    TotalWidth = 0;
    TotalHeight = 0;
    for (int Col = 0; Col < Grid->ColCount(); ++Col)
        TotalWidth += Grid->ColWidths(Col) + Grid->GridLineWidth();
    for (int Row = 0; Row < Grid->RowCount(); ++Row)
        TotalHeight += Grid->RowHeights(Row) + Grid->GridLineWidth();
    LogExit(QStringLiteral("CheckGridSize"));
}
