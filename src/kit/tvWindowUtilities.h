#pragma once
// Routines over the open windows and the screen, kept apart so that the plain utilities stay
// free of widgets.

#include "kit/tvSeam.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QLabel;
class QScrollArea;
class QTableView;
class QWidget;

// Control with its object name, by which the layout file and the tests find it; Control itself.
template <class T>
T* Named(T* Control, const char* Name)
{
    Control->setObjectName(QString::fromLatin1(Name));
    return Control;
}
// Page inside a frameless scroll area that follows its size: a page taller or wider than its
// window scrolls instead of making the window grow.
QScrollArea* ScrollingPage(QWidget* Page);
// A label whose text wraps within its width.
QLabel* WrappedLabel(const QString& Text, QWidget* Parent);

// Disables every visible top-level window but Keep and the help viewer, which stays usable
// while a race runs.
void DisableAllForms(QWidget* Keep = nullptr);
// Enables every visible top-level window.
void EnableAllForms();
void SystemBeep();
// Replaces the sound of SystemBeep (tests count the beeps); unset, the system's sounds.
using TBeepRoutine = void (*)();
extern TSeam<TBeepRoutine> BeepRoutine;
// True when ScreenPoint lies in the control's client rectangle, its edges included.
bool IsPointInControl(const QWidget* Control, const QPoint& ScreenPoint);
// The row (0-based, as the grid's model counts) at Y. Y is in the co-ordinates of the grid's
// parent or, when Second is given, of Second, a control beside the grid (its top is added).
// Rows are counted down from the top visible row, starting below the header; a Y above them
// gives that row, a Y below them the row count (or the first hidden row).
int GridRowAtY(const QTableView* Grid, int Y, const QWidget* Second = nullptr);

// ---- Windows above the window that opened them ----
// A modal showing of Window begins: from now until EndModalShowing it stays above the window it
// blocks (WindowOpener tells which) however that one is clicked or raised. A Question is a box
// that waits for an answer and opens nothing itself: a window shown while it waits goes under it.
void BeginModalShowing(QWidget* Window, bool Question);
void EndModalShowing(QWidget* Window);
// True while Window's own modal showing is open.
bool InModalShowing(const QWidget* Window);
// Marks a box of questions and messages: its modal showings are questions.
void MarkAsQuestionBox(QWidget* Box);
bool IsQuestionBox(const QWidget* Box);
// True while a modal showing other than Window's own is open.
bool ModalShowingOpen(const QWidget* Window = nullptr);
// The question box waiting for its answer on top of the modal showings; null when none.
QWidget* WaitingQuestion();
// The window a window shown now is raised from: the program's active window (an ordinary window
// or a dialog, neither Window, a side window nor a box left open for reading), else Fallback when
// it is on the screen, else null.
QWidget* RaisedFrom(const QWidget* Window, QWidget* Fallback);
// The window Window belongs to as it shows. For a window in a modal showing: the modal window
// below it (a window shown with the toolkit's application modality counts), else Fallback, the
// window it was raised from (RaisedFrom). For any other: while a question waits, the window the
// question belongs to (the new window goes beside it, under the question); else the top-most modal
// window (a window opened from a modal one stays above it and takes input, where it would
// otherwise wait behind it until it closes); else Fallback (may be null). Never Window itself.
QWidget* WindowOpener(const QWidget* Window, QWidget* Fallback);
// Makes Window belong to Opener (its window manager keeps it above Opener); nothing when Opener
// is null. With MakeTransient an ordinary window is shown as a dialog of Opener, which is what
// the window manager needs to keep it above (RestoreWindowType undoes it once it is hidden).
void SetWindowOpener(QWidget* Window, QWidget* Opener, bool MakeTransient = false);
void RestoreWindowType(QWidget* Window);
// After Shown has shown: the question waiting for its answer comes back above it (a window
// opened on a timer never covers a question).
void KeepWaitingQuestionAbove(QWidget* Shown);
// Runs Action now when Window is the active window, else once it has become active. A window
// the window manager has not mapped yet is activated, and so brought forward, only once it is:
// what must stand above it is raised again then.
void RunWhenActive(QWidget* Window, std::function<void()> Action);
// Shows a window the program opens by itself (after a race, after a screen's OK): in front and
// active, kept above Main by the window manager (as a dialog of it while shown), but never over a
// question waiting for its answer, which stays above it and keeps the input. A window already
// shown is brought forward the same way.
void ShowInFront(QWidget* Window, QWidget* Main);
// Marks a window that stands beside the others to be read (a strip of standings): a box is never
// raised from it, though it may be the active window.
void MarkAsSideWindow(QWidget* Window);
// Marks a box left open for the user to read (an information box that returns at once).
void MarkAsReadingBox(QWidget* Box);
// After Shown has shown: every reading box still open and taking input comes back above it and
// active, so that a window opened by the same command does not hide the box.
void KeepReadingBoxesAbove(QWidget* Shown);
