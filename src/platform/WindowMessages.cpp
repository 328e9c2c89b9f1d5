#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <mutex>

namespace {

// Guards the main window's pointer: worker threads post under it, and the window's
// destruction clears it under it, so no post can reach a window being freed.
std::mutex MainWindowLock;
QObject* MainWindowTarget = nullptr;
QMetaObject::Connection MainWindowDestroyed;

} // namespace

TWindowMessageEvent::TWindowMessageEvent(TMessageNumber Msg, qintptr WParam, qintptr LParam)
    : QEvent(MessageEventType()), FMsg(Msg), FWParam(WParam), FLParam(LParam)
{
}

QEvent::Type TWindowMessageEvent::MessageEventType()
{
    static const QEvent::Type Type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return Type;
}

bool PostMessage(QObject* Target, TMessageNumber Msg, qintptr WParam, qintptr LParam)
{
    if (!Target)
        return false;
    QCoreApplication::postEvent(Target, new TWindowMessageEvent(Msg, WParam, LParam));
    return true;
}

void SetMainWindowTarget(QObject* Target)
{
    std::lock_guard<std::mutex> Guard(MainWindowLock);
    QObject::disconnect(MainWindowDestroyed);
    MainWindowTarget = Target;
    if (Target) {
        // Direct: runs in the destructor, before Qt drops the object's posted events.
        MainWindowDestroyed = QObject::connect(
            Target, &QObject::destroyed, Target,
            [Target] {
                std::lock_guard<std::mutex> Inner(MainWindowLock);
                if (MainWindowTarget == Target)
                    MainWindowTarget = nullptr;
            },
            Qt::DirectConnection);
    }
}

QObject* GetMainWindowTarget()
{
    std::lock_guard<std::mutex> Guard(MainWindowLock);
    return MainWindowTarget;
}

bool PostToMainWindow(TMessageNumber Msg, qintptr WParam, qintptr LParam)
{
    std::lock_guard<std::mutex> Guard(MainWindowLock);
    return PostMessage(MainWindowTarget, Msg, WParam, LParam);
}
