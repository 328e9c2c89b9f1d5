#pragma once
// The mouse wheel and value controls: a wheel turn changes a combo box, a spin box, a date or time
// edit or a slider only while that control has the keyboard focus. Over an unfocused one the turn
// goes on to what lies under it (a scrolling page scrolls), so scrolling a page past such a control
// never changes a value nobody meant to change. One filter on the application does this for every
// such control of the program, the kit's and Qt's alike; a wheel turn no longer gives them the focus.

class QWidget;

// True for the controls whose value a wheel turn would change (scroll bars are not among them).
bool IsWheelGuardedControl(const QWidget* Control);
// Puts the filter on the application once (again when a new application object was made). The
// kit's combo box calls it as it is made, and the application calls it as it starts.
void InstallWheelGuard();
