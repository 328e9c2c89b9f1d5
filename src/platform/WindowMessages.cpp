/*
 * Wraps a number and two parameters in a Qt event and queues it for a given object, or for the
 * main window held in a shared seam.
 */
#include "platform/WindowMessages.h"

#include <QCoreApplication>

TSeam<QPointer<QObject>> MainWindowTarget;

TWindowMessageEvent::TWindowMessageEvent(TMessageNumber Msg, qintptr WParam, qintptr LParam)
    : QEvent(MessageEventType()), FMsg(Msg), FWParam(WParam), FLParam(LParam)
{
}

QEvent::Type TWindowMessageEvent::MessageEventType()
{
    // Registered at the first call; a local static is initialised once even when several threads
    // arrive together.
    static const QEvent::Type Type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return Type;
}

bool PostMessage(QObject* Target, TMessageNumber Msg, qintptr WParam, qintptr LParam)
{
    if (!Target)
        return false;
    // The event queue owns the event from here and deletes it after delivery.
    QCoreApplication::postEvent(Target, new TWindowMessageEvent(Msg, WParam, LParam));
    return true;
}

bool PostToMainWindow(TMessageNumber Msg, qintptr WParam, qintptr LParam)
{
    // Under the seam's lock: the window cannot clear the seam and go while the post runs.
    return MainWindowTarget.Use(
        [&](const QPointer<QObject>& Target) { return PostMessage(Target.data(), Msg, WParam, LParam); });
}
