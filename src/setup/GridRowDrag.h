#pragma once
// A row dragged within a grid of the setup screen: a press arms a timer, its firing shows a small
// window with the row's title under the pointer and the grid holds the mouse, moves carry the
// window and show by the cursor whether a drop is allowed there, the release ends it. (Header
// only: a unit of its own would regroup the unity build.)

#include "kit/tvColours.h"
#include "kit/tvLog.h"
#include "kit/tvStringGrid.h"

#include <QCursor>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class TGridRowDrag : public QObject
{
public:
    enum TState { Idle = 0, Pressed = 1, Dragging = 2 };

    // Title gives the dragged row's text when the drag starts; DropAllowed tells whether a drop
    // at a grid position is taken. LogName, when given, is logged as the drag starts.
    TGridRowDrag(TtvStringGrid* Grid, const QString& WindowName, std::function<QString()> Title,
                 std::function<bool(const QPoint&)> DropAllowed, QString LogName = QString());

    int State() const { return FState; }
    QTimer* Timer() const { return FTimer; }
    QLabel* Window() const { return FWindow; }

    // The button went down on a row: the drag starts when it is held DelayMs.
    void Press(int DelayMs);
    // The timer's handler: with the button still down, the drag window shows.
    void TimerFired();
    // The pointer moved to Pos (grid co-ordinates).
    void Moved(const QPoint& Pos);
    // The button came up: the drag ends; the state it was in is returned (Dragging: drop now).
    int Released();

private:
    TtvStringGrid* FGrid;
    std::function<QString()> FTitle;
    std::function<bool(const QPoint&)> FDropAllowed;
    QString FLogName;
    QPointer<QTimer> FTimer;
    QLabel* FWindow = nullptr;
    int FState = Idle;
};

inline TGridRowDrag::TGridRowDrag(TtvStringGrid* Grid, const QString& WindowName, std::function<QString()> Title,
                           std::function<bool(const QPoint&)> DropAllowed, QString LogName)
    : QObject(Grid), FGrid(Grid), FTitle(std::move(Title)), FDropAllowed(std::move(DropAllowed)),
      FLogName(std::move(LogName))
{
    FWindow = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    FWindow->setObjectName(WindowName);
    FWindow->setStyleSheet(ColourStyleSheet(ProgramColour::FieldText, ProgramColour::Note)
                           + QStringLiteral(" border: 1px solid gray; padding: 1px;"));
    connect(this, &QObject::destroyed, FWindow, &QObject::deleteLater);
}

inline void TGridRowDrag::Press(int DelayMs)
{
    delete FTimer.data();
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    FTimer->setInterval(DelayMs);
    connect(FTimer, &QTimer::timeout, this, &TGridRowDrag::TimerFired);
    FTimer->start();
    FState = Pressed;
}

inline void TGridRowDrag::TimerFired()
{
    if (!FLogName.isEmpty())
        LogEnter(FLogName);
    // The fired timer goes, so that the next press starts one of its own.
    if (FTimer) {
        FTimer->deleteLater();
        FTimer = nullptr;
    }
    if (FState != Pressed)
        return;
    FWindow->setText(FTitle());
    FWindow->adjustSize();
    FWindow->move(QCursor::pos() - QPoint(0, FWindow->height()));
    FWindow->show();
    FWindow->raise();
    // The held button's moves and release come to the grid wherever the pointer goes.
    FGrid->viewport()->grabMouse();
    FState = Dragging;
}

inline void TGridRowDrag::Moved(const QPoint& Pos)
{
    if (FState != Dragging)
        return;
    const QPoint Global = FGrid->mapToGlobal(Pos);
    FWindow->move(Global.x(), Global.y() - FWindow->height());
    FGrid->setCursor(FDropAllowed(Pos) ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

inline int TGridRowDrag::Released()
{
    const int Was = FState;
    FState = Idle;
    FWindow->hide();
    FGrid->unsetCursor();
    if (Was == Dragging)
        FGrid->viewport()->releaseMouse();
    return Was;
}
