#pragma once
// What a grid shows on the screen, read from the window's pixels: every data cell in view is
// compared with the same cell painted afresh, so that a cell written but never painted (left
// blank, or showing what it held before) is found. A cell under an open editor that is not the
// grid's own child is skipped: the window shows the editor there.

#include "kit/tvStringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWidget>

// Lets the grid's pending layout and painting run, as the event loop does between two inputs.
inline void SettleGrid()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The window's pixels of Area (the window's co-ordinates), as the screen shows them.
inline QImage WindowPixels(QWidget* Window, const QRect& Area)
{
    return Window->screen()
        ->grabWindow(Window->winId(), Area.x(), Area.y(), Area.width(), Area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The data cells in view ("column,row") whose pixels on the screen are not those the grid paints
// for them now, read once.
inline QStringList UnpaintedGridCellsNow(TtvStringGrid* Grid)
{
    SettleGrid();
    QWidget* Window = Grid->window();
    // Only what the window shows of the grid: a grid on a page that scrolls may lie partly
    // outside it.
    const QRect Seen = Grid->visibleRegion().boundingRect();
    if (Seen.isEmpty())
        return {QStringLiteral("the grid is not in view")};
    const QImage Fresh = Grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage Shown = WindowPixels(Window, QRect(Grid->mapTo(Window, Seen.topLeft()), Seen.size()));
    QList<QRect> Covered;
    for (QWidget* Editor : Window->findChildren<QWidget*>()) {
        if (Editor->isVisible() && !Editor->isWindow() && Editor != Grid && !Grid->isAncestorOf(Editor) &&
            !Editor->isAncestorOf(Grid))
            Covered << QRect(Grid->mapFrom(Window, Editor->mapTo(Window, QPoint())), Editor->size());
    }
    QStringList Unpainted;
    const QRect Body = Grid->viewport()->geometry().intersected(Seen);
    for (int Row = Grid->FixedRows(); Row < Grid->RowCount(); ++Row) {
        for (int Col = Grid->FixedCols(); Col < Grid->ColCount(); ++Col) {
            const QRect Cell = Grid->CellRect(Col, Row).intersected(Body);
            if (Cell.isEmpty() || Grid->ColWidths(Col) == 0)
                continue;
            bool Hidden = false;
            for (const QRect& Over : std::as_const(Covered))
                Hidden = Hidden || Over.intersects(Cell);
            if (!Hidden && Fresh.copy(Cell) != Shown.copy(Cell.translated(-Seen.topLeft())))
                Unpainted << QStringLiteral("%1,%2").arg(Col).arg(Row);
        }
    }
    return Unpainted;
}

// The data cells in view ("column,row") the screen does not show as the grid paints them now;
// empty when it shows every cell as it is. A part of the window just uncovered (a menu or a box
// closed over the grid) is drawn once the window system has told the window so, which a busy
// machine may tell late: read again for a while before a cell counts as never drawn.
inline QStringList UnpaintedGridCells(TtvStringGrid* Grid)
{
    QStringList Unpainted = UnpaintedGridCellsNow(Grid);
    QElapsedTimer Waited;
    Waited.start();
    while (!Unpainted.isEmpty() && !Waited.hasExpired(5000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
        Unpainted = UnpaintedGridCellsNow(Grid);
    }
    return Unpainted;
}

// Whether the cell's pixels on the screen hold anything but its background: text is drawn there.
inline bool CellShowsInk(TtvStringGrid* Grid, int Col, int Row)
{
    SettleGrid();
    QWidget* Window = Grid->window();
    const QRect Cell =
        Grid->CellRect(Col, Row).intersected(Grid->viewport()->geometry()).intersected(Grid->visibleRegion().boundingRect());
    if (Cell.isEmpty())
        return false;
    const QImage Shown = WindowPixels(Window, QRect(Grid->mapTo(Window, Cell.topLeft()), Cell.size()));
    // A blank cell is of one colour.
    const QRgb Ground = Shown.pixel(0, 0);
    for (int Y = 0; Y < Shown.height(); ++Y)
        for (int X = 0; X < Shown.width(); ++X)
            if (Shown.pixel(X, Y) != Ground)
                return true;
    return false;
}
