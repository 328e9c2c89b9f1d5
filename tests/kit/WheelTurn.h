#pragma once
// One notch of the mouse wheel over a widget, delivered as the window system delivers it: to the
// deepest widget under the pointer, spontaneous, so that what does not take it passes it on to
// its parents.

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// Notches below 0 turn the wheel towards the user (the text moves up), above 0 away.
inline void TurnWheelOver(QWidget* Control, int Notches = -1)
{
    QWidget* Top = Control->window();
    const QPoint InTop = Control->mapTo(Top, Control->rect().center());
    QWidget* Target = Top->childAt(InTop);
    if (Target == nullptr)
        Target = Top;
    const QPoint Local = Target->mapFrom(Top, InTop);
    QWheelEvent Turn(QPointF(Local), QPointF(Target->mapToGlobal(Local)), QPoint(), QPoint(0, 120 * Notches), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&Turn);
    QApplication::instance()->notify(Target, &Turn);
}
