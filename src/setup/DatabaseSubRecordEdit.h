#pragma once
// Editing the sub-records of the current database driver, cell by cell as the database window's
// grid shows them, and the quick frequency pick. No widgets: the window asks which editor a cell
// gets and hands back what was typed or chosen.

#include <QString>
#include <QStringList>

enum class TSubCellEditorKind { None, List, Text, Number, WholeNumber };

// The editor of one cell: a list offers Items with Current chosen; an edit starts with Text.
struct TSubCellEditor {
    TSubCellEditorKind Kind = TSubCellEditorKind::None;
    QStringList Items;
    int Current = -1;
    QString Text;
};

// The editor of the grid's cell at Row (1 the first sub-record) and Column; None for rows
// without a sub-record, for columns that are not edited, and after a refusal (shown as an error).
TSubCellEditor SubRecordCellEditor(int Row, int Column);
// Stores what the editor of Row, Column gave: the list position Choice for a list, else Text.
// True when the sub-record changed.
bool SetSubRecordCell(int Row, int Column, const QString& Text, int Choice);

// The quick frequency list picked at Position (its text Item) for sub-record SubRecord: 0 an open
// radio, then the turn-dial bands, then crystal frequencies into the first empty place. False
// (with message 30) when a crystal radio has no empty place left.
bool PickSubRecordFrequency(int SubRecord, int Position, const QString& Item);
