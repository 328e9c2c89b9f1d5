#pragma once
// The kit's grid of texts, used for every table of the program. On top of a plain string grid
// (cells of text addressed by column and row, fixed heading rows and columns that do not
// scroll) it paints its cells itself with colours the owning form gives, lays the form's bound
// edit or combo box over a cell to edit it, offers a line menu to delete and add lines of
// line-oriented tables, reports clicks on the heading row and column, shows a dragged row,
// keeps its column widths in the layout file, carries an integer attribute per cell and copies
// all its cells into another grid.
//
// Rows and columns are numbered as the grid shows them, the fixed ones included: with one
// fixed row, row 0 is the heading and row 1 the first data row.

#include "kit/tvLogRoutine.h"
#include "kit/tvVariableBinding.h"
#include "platform/Graphics.h"
#include "platform/WindowMessages.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QVector>
#include <functional>

class QMenu;
class QAction;
class QHeaderView;
class TtvFormScreen;
class TGridModel;
class TGridHeader;
class TGridRowDragger;

// The log routine of this unit; unset, the unit writes nothing.
extern TUnitLog StringGridLog;
inline void SetStringGridLogRoutine(TLogRoutine Routine) { StringGridLog.Set(Routine); }

// Installation settings of every grid ("Settings.ini" section "StringGrids", read at start-up).
// The line width given to every grid when its window is made; negative keeps the grid's own.
extern int GridLineWidthSetting;
// Pixels left free on both sides of a cell's text.
extern int GridOwnerDrawMargin;
// The default row height at 120 pixels per inch; a grid whose font needs more gets more.
extern uint16_t GridBaseRowHeight;
// Posted to the owning form after every mouse release on a grid, the grid as WParam.
inline constexpr TMessageNumber WM_GRID_MOUSE_UP = WM_USER + 0x73;
extern TMessageNumber GridMouseUpMessage;

// The attribute bit that asks for the cell picture; the other bits are the owning form's.
inline constexpr int CellImageAttribute = 0x8000;
// In a cell's text: what follows is drawn right-aligned in a smaller font.
inline constexpr char CellRightTextMarker[] = "#F-1";

// How a cell is drawn.
enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = int;

// Options of the grid, as the forms set them.
enum TGridOption {
    goFixedVertLine = 0x1,
    goFixedHorzLine = 0x2,
    goVertLine = 0x4,
    goHorzLine = 0x8,
    goRangeSelect = 0x10,
    goDrawFocusSelected = 0x20,
    goRowSizing = 0x40,
    goColSizing = 0x80,
    goRowSelect = 0x100,
};
using TGridOptions = int;
inline constexpr TGridOptions DefaultGridOptions =
    goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

class TtvStringGrid;

// The form fills (OnDrawLine) or deletes (OnDeleteLine) one line; the line number is the row.
using TOnDrawLineEvent = std::function<void(int pvLineNo)>;
// The form names the editor of a cell (Ctrl1) and an optional spin button beside it (Ctrl2);
// both left nil for a cell that is not edited.
using TOnCellEditor = std::function<void(TtvStringGrid* Sender, int Col, int Row, QWidget*& Ctrl1, QWidget*& Ctrl2)>;
using TOnFixedRowClick = std::function<void(TtvStringGrid* Sender, int Col)>;
using TOnFixedColClick = std::function<void(TtvStringGrid* Sender, int Row)>;
// The form sets the brush, font and font colour of one cell.
using TOnGetCellColor = std::function<void(TtvStringGrid* Sender, int pvRow, int pvCol, TGridDrawState pvState,
                                           QBrush& pvBrush, QFont& pvFont, QColor& pvFontColor, QChar& pvStyle)>;
// Declared for a cell picture of the form's own; the grid never raises it.
using TOnGetCellImage = std::function<void(TtvStringGrid* Sender, int pvRow, int pvCol, TGridDrawState pvState, QImage& pvImage)>;
// The form's own painter of data cells.
using TOnDrawCell = std::function<void(TtvStringGrid* Sender, int ACol, int ARow, const QRect& Rect,
                                       TGridDrawState State, QPainter* Painter)>;
// The form's own select-cell handler.
using TOnSelectCell = std::function<void(TtvStringGrid* Sender, int ACol, int ARow, bool& CanSelect)>;
// Mouse handlers; X and Y in the grid's co-ordinates.
using TGridMouseEvent = std::function<void(TtvStringGrid* Sender, Qt::MouseButton Button,
                                           Qt::KeyboardModifiers Shift, int X, int Y)>;
using TGridMouseMoveEvent = std::function<void(TtvStringGrid* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
// A dragged row was let go over row ToIndex (Sender nil and both 0 when the drag left the grid).
using TOnRowMoved = std::function<void(TtvStringGrid* Sender, int FromIndex, int ToIndex)>;

class TtvStringGrid : public QTableView, public TtvCellEditorHost {
    Q_OBJECT

public:
    explicit TtvStringGrid(QWidget* Parent = nullptr);
    ~TtvStringGrid() override;

    // ---- The string grid ----
    int ColCount() const { return FColCount; }
    void SetColCount(int Value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int Value);
    // Lays out now the rows added or removed since the view last did, instead of on its next
    // turn: a grid that grew by rows while its window was busy is then painted once for them.
    void LayOutPending();
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int Value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int Value);
    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString& Text);
    QStringList Rows(int ARow) const;
    void SetRows(int ARow, const QStringList& Texts);
    // The integer attribute of a cell (0 when none).
    int CellAttribute(int ACol, int ARow) const;
    void SetCellAttribute(int ACol, int ARow, int Value);
    int ColWidths(int ACol) const;
    void SetColWidths(int ACol, int Width);
    int RowHeights(int ARow) const;
    void SetRowHeights(int ARow, int Height);
    int DefaultColWidth() const { return FDefaultColWidth; }
    // Also every column's width.
    void SetDefaultColWidth(int Value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    // Also every row's height.
    void SetDefaultRowHeight(int Value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int Value);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions Value);
    // The current cell.
    int Col() const;
    int Row() const;
    void SetCol(int Value);
    void SetRow(int Value);
    // The first data row and column shown.
    int TopRow() const;
    void SetTopRow(int Value);
    // Data rows that fit in the grid's client height.
    int VisibleRowCount() const;
    // The cell at X, Y (the grid's co-ordinates); -1 and -1 outside every cell.
    void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
    // The cell's rectangle in the grid's co-ordinates, without its grid lines.
    QRect CellRect(int ACol, int ARow) const;
    void SetColor(TColor Value);

    // ---- The kit's grid ----
    void SetEditAllowed(bool Value) { FEditAllowed = Value; }
    int FontIncrease() const { return FFontIncrease; }
    void SetFontIncrease(int Value) { FFontIncrease = Value; }
    bool CursorWrap() const { return FCursorWrap; }
    void SetCursorWrap(bool Value) { FCursorWrap = Value; }
    void SetUseOwnSelect(bool Value) { FUseOwnSelect = Value; }
    bool AutoIncreaseRows() const { return FAutoIncreaseRows; }
    void SetAutoIncreaseRows(bool Value) { FAutoIncreaseRows = Value; }
    void SetShadeEvenRows(bool Value);
    bool ShadeEvenSecondRows() const { return FShadeEvenSecondRows; }
    void SetShadeEvenSecondRows(bool Value) { FShadeEvenSecondRows = Value; }
    // The current line is drawn whole in the highlight colours (its cells given gdSelected)
    // wherever the focus is, not only the cells of the selection.
    bool ShowSelectedRow() const { return FShowSelectedRow; }
    void SetShowSelectedRow(bool Value);
    bool ControlOwnColumnWidths() const { return FControlOwnColumnWidths; }
    void SetControlOwnColumnWidths(bool Value) { FControlOwnColumnWidths = Value; }
    bool UseOwnDrawing() const { return FUseOwnDrawing; }
    void SetUseOwnDrawing(bool Value);

    TOnDrawLineEvent OnDrawLine;
    TOnDrawLineEvent OnDeleteLine;
    TOnCellEditor OnCellEditor;
    TOnFixedRowClick OnFixedRowClick;
    TOnFixedColClick OnFixedColClick;
    TOnGetCellColor OnGetCellColor;
    TOnGetCellImage OnGetCellImage;
    TOnDrawCell OnDrawCell;
    TOnSelectCell OnSelectCell;
    TGridMouseEvent OnMouseDown;
    TGridMouseMoveEvent OnMouseMove;
    TOnRowMoved OnRowMoved;

    // The cell editor opened last and the one before; -1 when none.
    int PreviousCol = -1, PreviousRow = -1, CurrentRow = -1, CurrentCol = -1;

    // Makes the grid fixed rows + pvLength rows long (at least one data row) and draws every
    // data line through OnDrawLine.
    void SetInitialAutoRows(int pvLength);
    // Removes one row; the rows below move up.
    void DeleteARow(int ARow);
    // For grids used as running logs: drops row 0 beyond pvMaximumRows rows and shows the end.
    void ScrollIntoView(int pvMaximumRows);
    // Sets a cell's attribute: 0 clears it; odd values, 128, and values that share a bit with
    // the present one replace it; other values add their bits. A cell without text keeps none.
    void SetCellFormat(int tempcol, int temprow, int tempatt);
    void SetCellImage(int pvImageNo, const QImage& pvImage);
    // The form's mouse-up handler, run after the grid's own work.
    void SetOnMouseUp(const TGridMouseEvent& Value) { FOrigMouseUp = Value; }
    void SetCellSelectOn();
    void SetCellSelectOff();
    // Escape in a cell editor: the editor has dropped what was typed, and the cell it edited is
    // selected anew through the handler in charge, so that its editor opens again on what is
    // stored and the keys stay with the grid.
    void SelectCellAgain();
    // Return where the grid has no cell to move on to: the open cell editor stores what it holds
    // and goes, and the keys stay with the grid.
    void EndCellEdit();
    // Starts a row drag when the mouse (the grid's co-ordinates) is in the first column.
    void SetupRowMoving(int xpos, int ypos);
    bool Dragging() const { return FDragStartRow >= 0; }
    int DragStartRow() const { return FDragStartRow; }
    // Makes the grid's window now, as its first showing would (font, line width, default row
    // height, which resets every row): row heights set afterwards survive the showing.
    void HandleNeeded();
    // Copies the counts, every cell (an empty one as a blank) and every attribute.
    void CopyCellData(TtvStringGrid* pvDestination) const;
    void LoadColumnWidths();
    void SaveColumnWidths();
    // The line menu's items, as the menu runs them. A line created is one to type into: the
    // first empty line is made current and its cell selected, as a click there would.
    void DeleteCurrentLine();
    void CreateAdditionalLine();
    // The line a growing grid adds below its last for new input (a cell of its last row
    // selected, Return from its last cell): no value of the window changes by it.
    void GrowByALine();
    // A bound cell editor has stored its value: the form redraws the line.
    void CellEditorClosed(QWidget* Editor) override;

    QMenu* RightClickMenu() const { return FRightClickMenu; }
    QAction* DeleteLineAction() const { return FDeleteLineAction; }
    QAction* CreateLineAction() const { return FCreateLineAction; }
    bool RightClickError() const { return FRightClickError; }
    // The row-drag overlay while a drag is on.
    QWidget* DragOverlay() const;

    // Scrolling to the current cell is for the keys that move it: a cell the mouse chose is
    // where the user saw it.
    void scrollTo(const QModelIndex& Index, ScrollHint Hint = EnsureVisible) override;

    // Paints one cell; the body, the headings and the corner all paint through it.
    void PaintCell(QPainter* Painter, const QRect& Rect, int ACol, int ARow, TGridDrawState State);

protected:
    void showEvent(QShowEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
    // Keys typed into the grid itself look for no cell: only a cell's editor takes text.
    void keyboardSearch(const QString& Search) override;
    void timerEvent(QTimerEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    bool event(QEvent* Event) override;
    void updateGeometries() override;
    void doItemsLayout() override;
    // The open editor follows its cell wherever the grid goes.
    void resizeEvent(QResizeEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void scrollContentsBy(int Dx, int Dy) override;

private:
    friend class TGridModel;
    friend class TGridHeader;
    void CreateWnd();
    void BuildLineMenu();
    void RightClickPopup(const QPoint& GridPos);
    void SelectCell(int ACol, int ARow);
    void RunOwnSelect(int ACol, int ARow, int FromCol, int FromRow);
    void PlaceEditors(int ACol, int ARow, QWidget* Ctrl1, QWidget* Ctrl2);
    void HookEditor(QWidget* Editor);
    void GridMouseDown(const QPoint& Pos, Qt::MouseButton Button, Qt::KeyboardModifiers Shift);
    void GridMouseUp(const QPoint& Pos, Qt::MouseButton Button, Qt::KeyboardModifiers Shift);
    void DragOnMouseMove(const QPoint& Pos, const QPoint& GlobalPos);
    void DragOnMouseUp(const QPoint& Pos, bool LeftTheGrid);
    void RedrawAllLines();
    // Commits the editor open in the grid's window before the grid's own edit of its lines.
    void CommitOwnEdit();
    // The cell editor this grid placed that has the keys; null when none.
    QWidget* FocusedCellEditor() const;
    // Moves the editor open over a cell (and its spin button) to where the cell now stands.
    void KeepEditorOverItsCell();
    // Shows of an editor laid over a cell (Beside: a spin button beside it) only what lies over
    // the grid's rows.
    void ClipToRows(QWidget* Editor, bool Beside);
    // A one-column list's column is as wide as the grid shows.
    void FillOneColumn();
    // The cell editors this grid placed and shows go, what they hold kept: their lines moved.
    void CloseShownCellEditors();
    // What a data cell was last painted with, and whether it would be painted otherwise now.
    struct TPaintedLook {
        TGridDrawState State = 0;
        size_t Look = 0;
    };
    size_t CellLookKey(int ACol, int ARow, TGridDrawState State, QColor& Brush, QColor& FontColor, QFont& Font) const;
    void RepaintIfLookChanged(int ACol, int ARow);
    void ApplySizes();
    // Runs a layout of the scroll area's children without the repaint of both scroll bars that
    // Qt's raising of them asks for; a scroll bar whose place or showing changed is repainted.
    template <typename TLayout> void LayOutScrollBarsQuietly(TLayout&& Layout);
    void ApplyLines();
    void ApplyOptions();
    void SetCurrentCell(int ACol, int ARow);
    QModelIndex ViewIndex(int ACol, int ARow) const;
    int LineSize() const;
    // Repaints one section of a heading (a column of the heading row, a row of the heading
    // column).
    static void UpdateSection(QHeaderView* Header, int Section);
    // Repaints the fixed cell ACol, ARow where its heading shows it.
    void UpdateFixedCell(int ACol, int ARow);
    bool IsFixedCell(int ACol, int ARow) const { return ACol < FFixedCols || ARow < FFixedRows; }
    void PaintFixedArea(QPainter* Painter, Qt::Orientation Orientation, const QRect& Rect, int LogicalIndex);
    void PaintCorner(QWidget* Corner);
    QWidget* CornerWidget() const;
    QPoint GridPosOf(const QWidget* Widget, const QPoint& Pos) const;
    void OnSectionResized(Qt::Orientation Orientation, int LogicalIndex, int NewSize);
    TtvFormScreen* OwnerFormScreen() const;

    TGridModel* FModel = nullptr;
    TGridHeader* FHorizontalHeader = nullptr;
    TGridHeader* FVerticalHeader = nullptr;
    QVector<QStringList> FCells;  // [row][col]
    QVector<QVector<int>> FAttributes;
    QVector<int> FColWidths;
    QVector<int> FRowHeights;
    int FColCount = 5;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    int FGridLineWidth = 1;
    TGridOptions FOptions = DefaultGridOptions;
    TColor FColor;
    bool FApplyingSizes = false;
    // The first of the rows added at the end since the view last laid out its items; -1 when
    // something else changed.
    int FAppendedFrom = -1;

    bool FEditAllowed = false;
    TGridRowDragger* FDragStrGrid = nullptr;
    int FDragStartRow = -1;
    int FDragTargetRow = -1;
    int FFontIncrease = 0;
    bool FCursorWrap = false;
    bool FUseOwnSelect = false;
    bool FAutoIncreaseRows = false;
    bool FShadeEvenRows = false;
    bool FShadeEvenSecondRows = false;
    bool FShowSelectedRow = false;
    bool FControlOwnColumnWidths = false;
    bool FUseOwnDrawing = true;
    TGridMouseEvent FOrigMouseUp;
    QMenu* FRightClickMenu = nullptr;
    QAction* FDeleteLineAction = nullptr;
    QAction* FCreateLineAction = nullptr;
    bool FRightClickError = false;
    QImage CellImage1, CellImage2;

    // Which select-cell handler is in charge: none, the grid's cell editors, or the form's own.
    enum class TSelectHandler { None, Grid, Form };
    TSelectHandler FSelectHandler = TSelectHandler::None;
    TSelectHandler FKeptSelectHandler = TSelectHandler::None;
    bool FSelectSuppressed = false;
    // A press of another button than the left one is moving the current cell: it opens no editor.
    bool FPressOpensNoEditor = false;
    bool FWindowMade = false;
    bool FLineMenuBuilt = false;
    QList<QPointer<QWidget>> FHookedEditors;
    // The editor laid over the current cell last, and its spin button.
    QPointer<QWidget> FPlacedEditor;
    QPointer<QWidget> FPlacedSpin;
    // While set, the view does not scroll to the current cell.
    int FHoldScroll = 0;
    // A form's handler is deleting a line: it may set the row count itself.
    bool FDeletingLine = false;
    bool FRowsSetByDeleteHandler = false;
    QHash<quint64, TPaintedLook> FPaintedLooks;
};

// Widens the columns and heightens the rows of Grid to fit every cell's text in the grid's font
// (bold where a cell's attribute is 2; an empty cell measures as "A"); nothing is made smaller.
// TotalWidth and TotalHeight receive the grid's extent with its grid lines.
void CheckGridSize(TtvStringGrid* Grid, int& TotalWidth, int& TotalHeight);
