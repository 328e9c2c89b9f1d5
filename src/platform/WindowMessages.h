#pragma once
// Numbered window messages between threads and windows: a Qt event carrying the message
// number, WParam and LParam, posted (never sent) to the receiving object, which dispatches
// on the number. Any thread may post; the receiver handles the event on its own thread.

#include <QEvent>
#include <QObject>
#include <QtGlobal>

using TMessageNumber = uint;

constexpr TMessageNumber WM_USER = 0x0400;
// The FTP component: a transfer begins (WParam the expected size in bytes, LParam the caller's
// message number) and a transfer moves on (WParam the bytes moved so far, LParam the number).
constexpr TMessageNumber WM_FTP_WORK_BEGIN = WM_USER + 0x190;
constexpr TMessageNumber WM_FTP_WORK = WM_USER + 0x195;

class TWindowMessageEvent : public QEvent {
public:
    TWindowMessageEvent(TMessageNumber Msg, qintptr WParam, qintptr LParam);

    // The one Qt event type of every numbered message.
    static QEvent::Type MessageEventType();

    TMessageNumber Msg() const { return FMsg; }
    qintptr WParam() const { return FWParam; }
    qintptr LParam() const { return FLParam; }

private:
    TMessageNumber FMsg;
    qintptr FWParam;
    qintptr FLParam;
};

// Queues the message for Target; false when there is no target.
bool PostMessage(QObject* Target, TMessageNumber Msg, qintptr WParam, qintptr LParam);

// The object that stands for the main window. Cleared automatically when that object is
// destroyed, so a worker thread that posts late reaches nothing instead of a freed window.
void SetMainWindowTarget(QObject* Target);
QObject* GetMainWindowTarget();
// Posts to the main window; false while there is none.
bool PostToMainWindow(TMessageNumber Msg, qintptr WParam, qintptr LParam);
