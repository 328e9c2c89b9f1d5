#include "shell/GridNavigation.h"

#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "kit/tvVirtualKeys.h"

#include <QLineEdit>

namespace {

// The one-line cell editor; taller combo boxes keep Up and Down for their list.
constexpr int CellComboHeight = 18;

bool AnyDataColumnShown(const TGridWalkShape& Shape)
{
    for (int C = Shape.FixedCols; C < Shape.ColCount; ++C) {
        if (C >= Shape.ColWidths.size() || Shape.ColWidths[C] != 0)
            return true;
    }
    return false;
}

int WidthOf(const TGridWalkShape& Shape, int Col)
{
    return Col >= 0 && Col < Shape.ColWidths.size() ? Shape.ColWidths[Col] : 1;
}

}  // namespace

TGridWalkResult WalkGridCell(const TGridWalkShape& Shape, int Col, int Row, int DCol, int DRow)
{
    TGridWalkResult Result{Col, Row, Shape.TopRow, false};
    // With every data column hidden the walk would never land.
    if ((DCol == 0 && DRow == 0) || !AnyDataColumnShown(Shape) || Shape.RowCount <= Shape.FixedRows)
        return Result;
    int C = Col, R = Row, Top = Shape.TopRow;
    // A walk down a hidden column never lands; after every cell has been tried nothing moves.
    int Tries = Shape.ColCount * Shape.RowCount + 1;
    do {
        if (--Tries < 0)
            return Result;
        C += DCol;
        R += DRow;
        if (C < Shape.FixedCols) {
            C = Shape.ColCount - 1;
            --R;
        } else if (C > Shape.ColCount - 1) {
            C = Shape.FixedCols;
            ++R;
        }
        if (R < Shape.FixedRows)
            R = Shape.CursorWrap ? Shape.RowCount - 1 : Shape.FixedRows;
        else if (R > Shape.RowCount - 1)
            R = Shape.CursorWrap ? Shape.FixedRows : Shape.RowCount - 1;
        if (R < Shape.RowCount - 1 && R - Top >= Shape.RowsInHeight - 1)
            ++Top;
        if (R < Top)
            --Top;
    } while (WidthOf(Shape, C) == 0);
    return {C, R, Top, true};
}

int CaretColumnStep(int VirtualKey, int Step, int SelStart, int SelLength, int TextLength)
{
    if (SelStart == 0 && SelLength == TextLength)
        return Step;
    if (VirtualKey == VK_LEFT && SelStart == 0)
        return Step;
    if ((VirtualKey == VK_RIGHT || VirtualKey == VK_RETURN || VirtualKey == VK_TAB) && SelStart == TextLength)
        return Step;
    return 0;
}

TtvStringGrid* GridOfControl(QWidget* Active)
{
    if (auto* Edit = qobject_cast<TtvEdit*>(Active))
        return dynamic_cast<TtvStringGrid*>(Edit->StringGridControl());
    if (auto* Combo = qobject_cast<TtvComboBox*>(Active))
        return dynamic_cast<TtvStringGrid*>(Combo->StringGridControl());
    return qobject_cast<TtvStringGrid*>(Active);
}

namespace {

// Selection start as the caret rules read it: the caret when nothing is selected.
void SelectionOf(const QLineEdit* Line, int& SelStart, int& SelLength)
{
    if (Line->hasSelectedText()) {
        SelStart = Line->selectionStart();
        SelLength = int(Line->selectedText().size());
    } else {
        SelStart = Line->cursorPosition();
        SelLength = 0;
    }
}

}  // namespace

bool GridNavigationKey(QWidget* Active, int VirtualKey)
{
    TtvStringGrid* Grid = GridOfControl(Active);
    if (!Grid)
        return false;
    auto* Edit = qobject_cast<TtvEdit*>(Active);
    auto* Combo = qobject_cast<TtvComboBox*>(Active);
    const int C = Grid->Col(), R = Grid->Row();

    if (VirtualKey == VK_ESCAPE) {
        // In a cell editor: the edit is dropped and the same cell selected anew, whatever
        // handlers the window gives the grid, so that the cell shows what is kept and the keys
        // stay in the grid.
        if (Edit || Combo) {
            if (Edit)
                Edit->Flush();
            else
                Combo->Flush();
            Grid->SelectCellAgain();
            return true;
        }
        if (Grid->OnSelectCell) {
            bool CanSelect = true;
            Grid->OnSelectCell(Grid, C, R, CanSelect);
            return true;
        }
        return false;
    }

    int DRow = 0;
    if (!Combo || Combo->height() == CellComboHeight) {
        if (VirtualKey == VK_UP)
            DRow = -1;
        else if (VirtualKey == VK_DOWN)
            DRow = 1;
    }
    int DCol = 0;
    if (VirtualKey == VK_RETURN || VirtualKey == VK_RIGHT)
        DCol = 1;
    else if (VirtualKey == VK_LEFT)
        DCol = -1;

    const QLineEdit* Line = Edit ? static_cast<QLineEdit*>(Edit)
                                 : (Combo && Combo->SimpleStyle() ? Combo->lineEdit() : nullptr);
    if (Line) {
        int SelStart = 0, SelLength = 0;
        SelectionOf(Line, SelStart, SelLength);
        DCol = CaretColumnStep(VirtualKey, DCol, SelStart, SelLength, int(Line->text().size()));
    }
    if (DCol == 0 && DRow == 0)
        return false;

    TGridWalkShape Shape;
    Shape.ColCount = Grid->ColCount();
    Shape.RowCount = Grid->RowCount();
    Shape.FixedCols = Grid->FixedCols();
    Shape.FixedRows = Grid->FixedRows();
    Shape.TopRow = Grid->TopRow();
    Shape.RowsInHeight = Grid->DefaultRowHeight() > 0 ? Grid->height() / Grid->DefaultRowHeight() : 0;
    Shape.CursorWrap = Grid->CursorWrap();
    for (int I = 0; I < Shape.ColCount; ++I)
        Shape.ColWidths << Grid->ColWidths(I);
    TGridWalkResult Walk = WalkGridCell(Shape, C, R, DCol, DRow);
    if (Walk.Col == C && Walk.Row == R) {
        // Past the last cell: a grid that grows gains a line to move to; in any other grid Return
        // is left to the cell's editor, which ends the edit.
        const bool Forward = DRow > 0 || (DRow == 0 && DCol > 0);
        if (Forward && Grid->AutoIncreaseRows() && R == Grid->RowCount() - 1 && (Edit || Combo)) {
            Grid->GrowByALine();
            Shape.RowCount = Grid->RowCount();
            Walk = WalkGridCell(Shape, C, R, DCol, DRow);
        } else if (VirtualKey == VK_RETURN && (Edit || Combo)) {
            // The edit ends, and the keys stay with the grid edited.
            Grid->EndCellEdit();
            return true;
        } else if (VirtualKey == VK_RETURN) {
            return false;
        }
    }
    if (Walk.Moved) {
        if (Walk.TopRow != Shape.TopRow)
            Grid->SetTopRow(Walk.TopRow);
        Grid->SetCol(Walk.Col);
        Grid->SetRow(Walk.Row);
    }
    return true;
}
