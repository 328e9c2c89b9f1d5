#pragma once
// A splitter's handle dragged with the mouse as the user does: pressed, moved with the button
// held, released where it was moved to.

#include <QPoint>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>

// Moves handle Index of Splitter by Offset pixels across the splitter (right or down).
inline void DragSplitterHandle(QSplitter* Splitter, int Index, int Offset)
{
    QSplitterHandle* Handle = Splitter->handle(Index);
    const QPoint From = Handle->rect().center();
    const QPoint GlobalTo =
        Handle->mapToGlobal(From + (Splitter->orientation() == Qt::Horizontal ? QPoint(Offset, 0) : QPoint(0, Offset)));
    QTest::mousePress(Handle, Qt::LeftButton, {}, From);
    QTest::mouseMove(Handle, Handle->mapFromGlobal(GlobalTo));
    // The handle has followed the mouse: the release is where the mouse now is.
    QTest::mouseRelease(Handle, Qt::LeftButton, {}, Handle->mapFromGlobal(GlobalTo));
}
