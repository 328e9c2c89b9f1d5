#pragma once
// Controls made by code under the name the layout file and the tests know them by.

#include <QString>

class QFrame;
class QLabel;
class QWidget;
class TtvStringGrid;

QLabel* MakeNamedLabel(const QString& Name, const QString& Text, QWidget* Parent);
// A plain panel (a frame without a border).
QFrame* MakeNamedPanel(const QString& Name, QWidget* Parent);
// A string grid of Columns columns (none fixed) and Rows rows, FixedRows of them headings.
TtvStringGrid* MakeNamedGrid(const QString& Name, int Columns, int Rows, int FixedRows, QWidget* Parent);
