#pragma once
// A display with a window manager for the tests that judge windows as a desktop shows them:
// Xvfb with openbox, which frames, places and stacks windows as a user's desktop does. The
// program is started on it as a process of its own, or a test program runs its own tests
// again in a process on it (RunTestsUnderWindowManager).

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class QWidget;

// A window that the window manager holds, as the window system lists it: its client window's
// id, title, class and size, and where the manager's frame round it stands on the screen.
struct TManagedWindow {
    QString Title;
    QString Class;
    QSize Size;
    QString Id;
    QRect Frame;
    bool operator==(const TManagedWindow&) const = default;
};

// The screen of a club's track-side laptop, as Xvfb takes it.
inline const QString LaptopScreen = QStringLiteral("1366x768x24");

// A display of the test's own: Xvfb with the openbox window manager. Usable() is false when
// they are not installed (the test skips), or when the display did not come up, which fails the
// test.
class TManagedDisplay {
public:
    explicit TManagedDisplay(const QString& Screen = QStringLiteral("1280x1024x24"));
    ~TManagedDisplay();
    TManagedDisplay(const TManagedDisplay&) = delete;
    TManagedDisplay& operator=(const TManagedDisplay&) = delete;

    bool Usable() const { return FUsable; }
    QString Name() const { return FName; }

    // The client windows held by the window manager, top-most first. The manager puts each in a
    // frame of its own, a child of the root without a name; a window never shown has none.
    QList<TManagedWindow> Windows() const;
    // The id of the window the manager holds active, as xwininfo writes it ("0x40010e").
    QString ActiveWindow() const;

    // A click of the left mouse button at Point of the screen, as a user's hand makes it (the
    // server's test extension, through xdotool); false when xdotool is not installed.
    static bool CanClick();
    void Click(const QPoint& Point) const;
    // Two quick clicks.
    void DoubleClick(const QPoint& Point) const;
    // Keys pressed together ("alt+F4") as a user's hand presses them, into the active window.
    void PressKeys(const QString& Keys) const;
    // The time of the last press the program took in Window, as it tells the window manager
    // (_NET_WM_USER_TIME); empty before the first.
    QString LastPressIn(const QString& Window) const;

private:
    // One try at starting the server and the manager; false, with what went wrong in Trouble,
    // unless the manager is at work.
    bool Start(const QString& Screen, QString& Trouble);
    void Stop();
    // The server and the manager write their own files (the manager's log) into a home of
    // their own, which goes with the display.
    QProcessEnvironment Environment() const;
    QByteArray Tool(const QString& Program, const QStringList& Arguments) const;

    // Made first, so that it goes last, once the processes above have ended.
    QTemporaryDir FOwn;
    QProcess FServer;
    QProcess FManager;
    QString FName;
    bool FUsable = false;
};

// True in the process that RunTestsUnderWindowManager started: its windows are shown through
// xcb on a laptop-sized display held by openbox.
bool UnderWindowManager();
// Runs the tests of Filter again in a process of this program on a display of its own (Xvfb at
// 1366x768 unless Screen says otherwise, with openbox). False, with what the process wrote in
// Output, unless all passed; a skip when Xvfb or openbox is not installed (the caller then returns).
bool RunTestsUnderWindowManager(const QString& Filter, QByteArray& Output, const QString& Screen = LaptopScreen);
// True in the process under the window manager; otherwise runs the current test again there (on a
// display of Screen's size), expects it to pass (or skips when Xvfb or openbox is missing) and
// gives false, for the test to return.
bool InProcessUnderWindowManager(const QString& Screen = LaptopScreen);
// In the process under the window manager: a drag from From to To with the left button held, as a
// user's hand makes it (through the server's test extension, the window system delivers it as it
// does a user's own). It returns once the server has it; the program takes it in through its events.
void DragOnThisDisplay(const QPoint& From, const QPoint& To);
// The same with the press held HoldMs, and then until Held holds (when given), before the mouse
// moves, in Steps moves StepMs apart (0: the moves reach the program one after another, with no
// turn of its loop between them).
void HoldAndDragOnThisDisplay(const QPoint& From, const QPoint& To, int HoldMs, int Steps, int StepMs,
                              const std::function<bool()>& Held = {});
// The frame the window manager put round Window, as the window system lists it; empty when the
// window is not framed.
QRect ManagedFrameOf(const QWidget* Window);
// Waits until Window's frame has stood in the same place for a few looks running, so that the
// window manager and the program have done placing it; its frame then, empty after a minute.
QRect SettledFrameOf(const QWidget* Window);
// The middle of the close box openbox puts at the right-hand end of Window's title bar, once the
// window's frame has settled (SettledFrameOf); a null point when it did not.
QPoint CloseBoxOf(const QWidget* Window);
// In the process under the window manager, the display it runs on as a user sees and works it:
// the windows the manager holds, top-most first; the id of the active one; a click of the left
// mouse button at Point of the screen and keys pressed together ("alt+F4"), through xdotool.
QList<TManagedWindow> WindowsOnThisDisplay();
QString ActiveWindowOnThisDisplay();
void ClickOnThisDisplay(const QPoint& Point);
// Two quick clicks of the left button at Point, as a hand double-clicks.
void DoubleClickOnThisDisplay(const QPoint& Point);
void PressKeysOnThisDisplay(const QString& Keys);
// The id by which the window system lists Window, as xwininfo writes it ("0x40010e").
QString ManagedIdOf(const QWidget* Window);
// The window manager's own account of the display the process runs on: the client windows it
// holds in their stacking order, bottom-most first (_NET_CLIENT_LIST_STACKING); the window a
// window is kept above (WM_TRANSIENT_FOR; empty when none); whether a window is iconified (WM_STATE).
QStringList StackingOnThisDisplay();
QString TransientForOnThisDisplay(const QString& Id);
bool IconicOnThisDisplay(const QString& Id);
// Whether the window manager keeps the window in its layer above the others (_NET_WM_STATE_ABOVE).
bool KeptAboveOnThisDisplay(const QString& Id);
// Types Text key by key into the window that has the keys, as a user types.
void TypeOnThisDisplay(const QString& Text);
// Puts Key ("Return") down, or lets it up, as a hand holds it: held, the server repeats it.
void HoldKeyOnThisDisplay(const QString& Key, bool Down);
// Minimises the window as a user does with its frame's button (a WM_CHANGE_STATE request).
void MinimiseOnThisDisplay(const QString& Id);
// Asks the window manager to make the window active, as a task bar does when its button is
// clicked (a _NET_ACTIVE_WINDOW request from a pager): an iconified window comes back.
void ActivateOnThisDisplay(const QString& Id);
// Maps the window, as a pager brings an iconified window back (a map request to the window manager).
void MapOnThisDisplay(const QString& Id);
