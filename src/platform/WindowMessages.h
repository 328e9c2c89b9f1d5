#pragma once
// Numbered window messages between threads and windows: a Qt event carrying the message
// number, WParam and LParam, posted (never sent) to the receiving object, which dispatches
// on the number. Any thread may post; the receiver handles the event on its own thread.

#include "kit/tvSeam.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QtGlobal>

using TMessageNumber = uint;

constexpr TMessageNumber WM_USER = 0x0400;
// The program's own messages. Unless said otherwise WParam and LParam are 0 and the receiver is
// the main window.
constexpr TMessageNumber WM_START_RACE = WM_USER + 0x66;             // start the next race
constexpr TMessageNumber WM_START_OPEN_PRACTICE = WM_USER + 0x67;
constexpr TMessageNumber WM_SHOW_PREFERENCES_PAGE = WM_USER + 0x69;  // preferences window; WParam the page
constexpr TMessageNumber WM_DISPLAY_RACE_RESULTS = WM_USER + 0x6A;   // the race just run
constexpr TMessageNumber WM_RACE_RESULTS_CLOSED = WM_USER + 0x6B;    // the after-results sequence
constexpr TMessageNumber WM_CANCEL_RACE = WM_USER + 0x6D;
constexpr TMessageNumber WM_LOAD_SLAVE_FILE = WM_USER + 0x6E;
constexpr TMessageNumber WM_CLOSE_RACE = WM_USER + 0x6F;             // force the finish
constexpr TMessageNumber WM_RECEIVING_FILE = WM_USER + 0x70;
constexpr TMessageNumber WM_RECEIVED_FILE = WM_USER + 0x71;          // WParam 1: cancelled
// The same number ends a dialog window with Abort when posted to that dialog.
constexpr TMessageNumber WM_SEND_RESULTS_TO_MASTER = WM_USER + 0x72;
constexpr TMessageNumber WM_SYNC_PRACTICE_COLUMNS = WM_USER + 0x73;  // race screen; WParam the grid
constexpr TMessageNumber WM_CHANGE_NEXT_RACE = WM_USER + 0x74;       // WParam the overall race number
constexpr TMessageNumber WM_EMAIL_STATUS = WM_USER + 0x75;           // one queued e-mail status text
// The FTP component: a transfer begins (WParam the expected size in bytes, LParam the caller's
// message number) and a transfer moves on (WParam the bytes moved so far, LParam the number).
constexpr TMessageNumber WM_FTP_WORK_BEGIN = WM_USER + 0x190;
constexpr TMessageNumber WM_FTP_WORK = WM_USER + 0x195;
// The end of a transfer; nobody handles it.
constexpr TMessageNumber WM_FTP_WORK_END = WM_USER + 0x196;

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

// The object that stands for the main window; it clears the seam before it is destroyed, so that
// a worker thread posting late reaches nothing instead of a freed window. One destroyed without
// that reads as none.
extern TSeam<QPointer<QObject>> MainWindowTarget;
inline void SetMainWindowTarget(QObject* Target) { MainWindowTarget.Set(Target); }
// Posts to the main window; false while there is none.
bool PostToMainWindow(TMessageNumber Msg, qintptr WParam, qintptr LParam);
