#pragma once
// The window manager's layer of windows kept above the others (_NET_WM_STATE_ABOVE under X),
// asked for a window as it stands. The toolkit's own flag would make the native window again at its
// next showing, under a new id the widget does not know, so the window manager is asked directly:
// the window's state property is written for a window it has not taken in yet (the next mapping
// reads it), and a request goes to it for a window it holds. Where no X server shows the windows
// (offscreen) the toolkit's flag is set instead.

class QWidget;

// Asks for Window's native window to be kept in the layer above, or no longer. A window whose
// native window is not made yet is not told: its caller asks again as it shows (before it is mapped).
void AskForLayerAbove(QWidget* Window, bool Above);
// Window, on the screen in the layer above, leaves it and enters it again: the window manager
// takes it into that layer anew, on top of it when Window is the window it holds active (a raise
// of a modal window it turns into a raise of the window the modal one belongs to). Nothing without
// a window manager's layers.
void EnterTheLayerAboveAgain(QWidget* Window);

// Tells the window manager that the native window of Window, which it holds already, now belongs
// to Owner's (the window it keeps it above), or to none when Owner is null: the toolkit tells it
// only as it maps a window. Nothing where no X server shows the windows.
void TellWindowOwner(QWidget* Window, QWidget* Owner);

// Tells the window manager that the native window of Window, which it holds already, belongs to
// its program as a whole rather than to one window of it: the manager keeps it over the program's
// windows that belong to no other (in their layer, so over a main window kept on top too), a
// window of the tool kind under the windows that belong to those, and its own minimise hides it
// alone (a window that belongs to another is minimised with it, and takes it along). Nothing where
// no X server shows the windows.
void TellWindowOwnedByItsProgram(QWidget* Window);
