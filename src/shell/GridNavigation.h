#pragma once
// One keyboard walk for every kit grid of the program and for the kit edit and combo boxes that
// edit its cells: Enter and the arrow keys move the current cell, past hidden columns, from the
// end of a row to the next, and round from the last row to the first when the grid wraps.

#include <QVector>

class QWidget;
class TtvStringGrid;

// What the walk needs of a grid.
struct TGridWalkShape {
    int ColCount = 0;
    int RowCount = 0;
    int FixedCols = 0;
    int FixedRows = 0;
    int TopRow = 0;
    // The grid's height in pixels divided by its default row height.
    int RowsInHeight = 0;
    bool CursorWrap = false;
    QVector<int> ColWidths;
};

struct TGridWalkResult {
    int Col = 0;
    int Row = 0;
    int TopRow = 0;
    // False when no column can take the cell (every data column hidden): nothing moves.
    bool Moved = false;
};

// Moves the cell Col, Row by the steps DCol and DRow (-1, 0 or +1) until it lands on a column
// that is not hidden (width 0).
TGridWalkResult WalkGridCell(const TGridWalkShape& Shape, int Col, int Row, int DCol, int DRow);

// The column step of a virtual key in a cell edit whose text is TextLength long, its selection
// starting at SelStart and SelLength long: the whole text selected keeps the step; otherwise
// Left only from the start, Right, Enter and Tab only from the end.
int CaretColumnStep(int VirtualKey, int Step, int SelStart, int SelLength, int TextLength);

// The hook's grid step for a key pressed in Active (a grid, or a kit edit or combo box that
// edits a grid cell): Escape drops the edit and selects the same cell again; the arrows and
// Enter move the cell; Enter in a cell editor with no cell to move on to ends the edit (a
// growing grid gains a line to move to). In a cell editor the keys stay with the grid. True
// when the key was taken (it goes no further).
bool GridNavigationKey(QWidget* Active, int VirtualKey);

// The grid that Active edits or is; null when none.
TtvStringGrid* GridOfControl(QWidget* Active);
