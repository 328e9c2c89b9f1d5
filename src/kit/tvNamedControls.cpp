#include "kit/tvNamedControls.h"

#include "kit/tvStringGrid.h"

#include <QFrame>
#include <QLabel>

QLabel* MakeNamedLabel(const QString& Name, const QString& Text, QWidget* Parent)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setObjectName(Name);
    return Label;
}

QFrame* MakeNamedPanel(const QString& Name, QWidget* Parent)
{
    auto* Panel = new QFrame(Parent);
    Panel->setObjectName(Name);
    return Panel;
}

TtvStringGrid* MakeNamedGrid(const QString& Name, int Columns, int Rows, int FixedRows, QWidget* Parent)
{
    auto* Grid = new TtvStringGrid(Parent);
    Grid->setObjectName(Name);
    Grid->SetColCount(Columns);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(FixedRows);
    Grid->SetRowCount(Rows);
    return Grid;
}
