#pragma once
// Controls made by code under the name the layout file and the tests know them by.

#include <QString>
#include <QStringList>

class QFrame;
class QLabel;
class QWidget;
class TtvStringGrid;

QLabel* MakeNamedLabel(const QString& Name, const QString& Text, QWidget* Parent);
// A plain panel (a frame without a border).
QFrame* MakeNamedPanel(const QString& Name, QWidget* Parent);
// A string grid of Columns columns (none fixed) and Rows rows, FixedRows of them headings.
TtvStringGrid* MakeNamedGrid(const QString& Name, int Columns, int Rows, int FixedRows, QWidget* Parent);

// A command connected by name to a control that does not exist: logged and kept in the list
// below, and in a debug build a halt, so that a misspelt or forgotten control shows at once.
void ReportMissingControl(const QString& Owner, const QString& Name);
// "Owner.Name" of every control reported missing since the last clear.
QStringList MissingControls();
void ClearMissingControls();
