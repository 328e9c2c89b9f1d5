/*
 * Passes each call of the table interface on to one grid held by reference, so the grid must
 * outlive this object, which keeps no texts itself.
 */
#include "kit/tvTextCells.h"

#include "kit/tvStringGrid.h"

#include <algorithm>

int TtvGridTextCells::RowCount() const { return FGrid.RowCount(); }
void TtvGridTextCells::SetRowCount(int Rows) { FGrid.SetRowCount(Rows); }
int TtvGridTextCells::ColCount() const { return FGrid.ColCount(); }
int TtvGridTextCells::FixedRows() const { return FGrid.FixedRows(); }
QString TtvGridTextCells::Cells(int Col, int Row) const { return FGrid.Cells(Col, Row); }
void TtvGridTextCells::SetCells(int Col, int Row, const QString& Text) { FGrid.SetCells(Col, Row, Text); }
QStringList TtvGridTextCells::Rows(int Row) const { return FGrid.Rows(Row); }
void TtvGridTextCells::SetRows(int Row, const QStringList& Texts) { FGrid.SetRows(Row, Texts); }
void TtvGridTextCells::ScrollIntoView(int MaximumRows) { FGrid.ScrollIntoView(MaximumRows); }

void TtvGridTextCells::ShowLastRows()
{
    // With 30 rows, 1 fixed and 10 visible, 30 exceeds 11 and the top row becomes 20; with 11 rows
    // the scroll position stays untouched.
    if (FGrid.RowCount() > FGrid.VisibleRowCount() + FGrid.FixedRows())
        FGrid.SetTopRow(std::max(FGrid.FixedRows(), FGrid.RowCount() - FGrid.VisibleRowCount()));
}

// Qt's update() only schedules a paint, so several calls in a row may cost one.
void TtvGridTextCells::Redraw() { FGrid.update(); }
