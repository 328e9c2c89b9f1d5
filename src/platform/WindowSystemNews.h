#pragma once
// What the window system tells about the program's own top-level windows, as it tells it. Under
// X: the window manager took a window into its frame or gave it back (ReparentNotify), moved or
// sized it (ConfigureNotify), mapped or unmapped it, or changed one of its properties (the
// frame's extents and the window's state among them). Windows are placed by answering these, so
// that a busy machine places them as an idle one does. Where the windows are not on an X server
// (offscreen) nothing is told.

#include <QMetaObject>
#include <functional>

class QObject;
class QWidget;

enum class TWindowSystemNews { Reparented, Configured, Mapped, Unmapped, PropertyChanged };

// True where a window manager may frame the program's windows and tell about them.
bool WindowSystemTellsFrames();
// Calls Listener for every piece of news about Window's native window, once the program has taken
// it in (the window's geometry and frame as the news left them are read from then on), until
// Context or Window is gone.
void ListenToWindowSystem(QObject* Context, QWidget* Window, std::function<void(TWindowSystemNews)> Listener);
// Calls Listener with the program's top-level window the window manager gives the keys to, each
// time it does, also when the window has them already (a click on its title bar, which the program
// does not see otherwise, as the window manager raises it), until Context is gone. Under X: the
// window manager's offer of the keys (WM_TAKE_FOCUS).
void ListenToKeysGiven(QObject* Context, std::function<void(QWidget*)> Listener);
