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
// A control the user types text into (an edit box, a number, an editable combo box, a text pane,
// none read-only): what he types belongs there. A grid or a button holding the focus is none.
bool TakesTyping(const QWidget* Control);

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

// ---- What each window is to the user ----
// One role a window:
//   Work      a window the user works in (the default): it takes the keys, and a box raised while the
//             user works in it belongs to it;
//   Question  a box that waits for its answer and opens nothing itself (the dialog routines' boxes,
//             the start-up wizard): worked in while it waits, and a window shown meanwhile goes under it;
//   Side      a window beside the others to be read (the Current Qualifying strip): it may be clicked
//             and active, but the user never works in it, so no box belongs to it;
//   Note      a box left open to be read (PopupDisplay): shown without taking the keys, raised as it
//             shows and never activated by the program; no box belongs to it;
//   Display   a screen for the drivers and the public (the further monitors' race and main screens,
//             the copy of the current results): shown without taking the keys, raised, never
//             activated; no box belongs to it.
enum class TWindowRole { Work, Question, Side, Note, Display };
// Set before the window first shows.
void SetWindowRole(QWidget* Window, TWindowRole Role);
TWindowRole WindowRole(const QWidget* Window);
// A box of questions and messages: its modal showings are questions.
inline void MarkAsQuestionBox(QWidget* Box) { SetWindowRole(Box, TWindowRole::Question); }
inline bool IsQuestionBox(const QWidget* Box) { return WindowRole(Box) == TWindowRole::Question; }
// True for a note or a display: shown without taking the keys, and raised once it has shown.
bool ShownWithoutTheKeys(const QWidget* Window);
// Before and after a showing of such a window: the window system is told not to give it the keys,
// and once shown it is raised (AfterShowing). Nothing for the other roles.
void BeforeShowing(QWidget* Window);
void AfterShowing(QWidget* Window);

// Keeps Window above the other windows (the window manager's layer of such windows, above other
// programs' windows as well), or no longer. A window on the screen is told as it stands: it is not
// shown anew, so it keeps its place, its native window and what it shows; a hidden one is told as it
// next shows. The record is the program's own (KeptAbove). Such a window never covers a box of this
// program nor a window opened from it: a box shown while one is on the screen, and a window shown
// while the user works in one (a preview printed from it), join that layer, above it, until they
// hide, or until no window kept above is on the screen any more.
void SetKeptAbove(QWidget* Window, bool Above);
bool KeptAbove(const QWidget* Window);

// ---- The window the user works in ----
// The program keeps its own record of the window the user works in instead of asking the window
// system for the active window: on X that answer comes late (for a moment after a box closes no
// window is active, and the window manager moves the focus once the box is gone). The record is a
// stack, the window worked in last on top. A work window (or a question) that is on the screen and
// takes input goes on top when it is activated, or when the program itself shows it in front
// (NoteWorkWindow); a deactivation never clears it. A box goes on top as it opens
// (OpenBoxInRecord) and comes off as it is answered (GiveBackTheInput).
// The window worked in: the top of the record that is on the screen; null when none.
QWidget* WorkWindow();
// Window is now the window worked in (when it is a work window or a question on the screen that
// takes input: not locked behind a modal window).
void NoteWorkWindow(QWidget* Window);
// A box opens (a modal showing, a dialog that locks the other windows): it goes on top of the
// record, belonging to Owner, whose focused control is kept for the answer; taken before the
// other windows are locked, which moves their focus. A box on top of the record already keeps the
// owner it has. The owner kept.
QWidget* OpenBoxInRecord(QWidget* Box, QWidget* Owner);
// Box is answered: the record goes back at once to the window below it (its owner, unless a
// window it opened stays open above it), which is then asked to become active, with the focus
// where it was. Nothing when Box is not a box of the record (given back already).
void GiveBackTheInput(QWidget* Box);

// ---- Windows above the window that opened them ----
// A modal showing of Window begins: from now until EndModalShowing it stays above the window it
// blocks (WindowOpener tells which) however that one is clicked or raised. A Question is a box
// that waits for an answer and opens nothing itself: a window shown while it waits goes under it.
void BeginModalShowing(QWidget* Window, bool Question);
void EndModalShowing(QWidget* Window);
// True while Window's own modal showing is open.
bool InModalShowing(const QWidget* Window);
// True while a modal showing other than Window's own is open that Window goes with: a window the
// program opens on its own (TActingOnItsOwn) goes with none.
bool ModalShowingOpen(const QWidget* Window = nullptr);
// The question box waiting for its answer on top of the modal showings; null when none.
QWidget* WaitingQuestion();
// The window a box Window shown now is raised from: the window the user works in, by the record
// (the top of it that is neither Window nor inside it, and that a modal window open meanwhile does
// not lock out); else Fallback when it is on the screen; else null.
QWidget* RaisedFrom(const QWidget* Window, QWidget* Fallback);
// The window a box (a window in a modal showing, or one that locks the others) belongs to: the
// window it was raised from (RaisedFrom), else the window WindowOpener gives with Fallback.
QWidget* BoxOwner(const QWidget* Box, QWidget* Fallback);
// The window Window belongs to as it shows. For a window in a modal showing: the modal window
// below it (a window shown with the toolkit's application modality counts), else Fallback. For
// any other: while a question waits, the window the question belongs to (the new window goes
// beside it, under the question); else the top-most modal window (a window opened from a modal
// one stays above it and takes input, where it would otherwise wait behind it until it closes);
// else Fallback (may be null). A window the program opens on its own belongs to no modal window:
// Fallback. Never Window itself.
QWidget* WindowOpener(const QWidget* Window, QWidget* Fallback);
// The window a dialog of the toolkit's own (a colour, font or file chooser) opened for Control
// belongs to: Control's window when that is on the screen (a page lent to another window is not),
// else the window the user works in.
QWidget* ChooserParent(QWidget* Control);
// Makes Window belong to Opener (its window manager keeps it above Opener); nothing when Opener
// is null. With MakeTransient an ordinary window is shown as a dialog of Opener, which is what
// the window manager needs to keep it above (RestoreWindowType undoes it once it is hidden).
// A window opened over the program's main window while that is kept above the others (a box too)
// is kept over it as KeepOverTheMainWindows tells: its own minimise hides it alone.
void SetWindowOpener(QWidget* Window, QWidget* Opener, bool MakeTransient = false);
void RestoreWindowType(QWidget* Window);
// Window belongs to Main (SetWindowOpener) and stands over it, whatever window a later showing
// finds it opened from. While Main is kept above the others, Window is a window of its own for the
// window manager, belonging to the program as a whole: it stands over Main in that layer, beside
// the other windows kept over Main (the one shown or clicked last on top), its own minimise hides
// it alone, and the application's minimise of Main does not take it along (the
// program minimises it with the application itself). Told to the window manager now when Window is
// on the screen, at each of its showings and whenever Main goes into that layer or leaves it.
void KeepOverTheMainWindows(QWidget* Window, QWidget* Main);
// Window, shown while the window it belongs to (its parent's window) is not on the screen yet (a tool
// bar left floating, made with the main window at the start): the window manager takes a window's
// owner only from a window it holds already, and would stack the two as strangers, the owner over
// it. Once the owner is on the screen the manager is told again and Window goes over it.
void TellOwnerOnceOnScreen(QWidget* Window);
// After Shown has shown: the question waiting for its answer comes back above it (a window
// opened on a timer never covers a question).
void KeepWaitingQuestionAbove(QWidget* Shown);
// Runs Action now when Window is the active window, else once it has become active. A window
// the window manager has not mapped yet is activated, and so brought forward, only once it is:
// what must stand above it is raised again then.
void RunWhenActive(QWidget* Window, std::function<void()> Action);
// Raise raises what must stand above Window (the Current Qualifying strip above the main window),
// now and again once Window has come forward (RunWhenActive). The windows the program has shown in
// front meanwhile to be worked in (the window an automatic start opens, a box) stay in front of
// them: they are raised over them again, and the last of them that takes input keeps the keys.
void RaiseOverOnceForward(QWidget* Window, std::function<void()> Raise);
// While one lives, the program acts on its own, not on a command of the user's: on its clock's tick,
// at a message it posted to itself (a race closed, its results closed), in its boot, as a practice
// closes. A window it shows in front meanwhile (ShowInFront) never takes the keys from the window
// the user works in, the main window included.
class TActingOnItsOwn {
public:
    TActingOnItsOwn();
    ~TActingOnItsOwn();
    TActingOnItsOwn(const TActingOnItsOwn&) = delete;
    TActingOnItsOwn& operator=(const TActingOnItsOwn&) = delete;
};
bool ActingOnItsOwn();
// Window carries commands the user needs at any moment (the Current Qualifying strip, Next Race
// Details, a floating tool bar): set where it is made. Wherever the program raises a window on its
// own beside the main window (ShowInFront: as it shows, its late raises, as it comes forward
// again), such windows that overlap it are raised over it in the order they were set, so a window
// opened on its own never hides their commands; a question waiting for its answer stays over them.
// A window shown to be read (ShowToBeRead) or worked in (WorkWindow) is never covered so. Placed on
// its own, a window would rather stand under them than over a command of the main window, and
// keeps its own buttons out from under them where it can.
void StandOverWindowsOpenedOnTheirOwn(QWidget* Window);
bool StandsOverWindowsOpenedOnTheirOwn(const QWidget* Window);
// Shows a window the program opens (the quick transponder test, the emulation, a results window):
// in front, raised over the windows on the screen. On a command of the user's it takes the keys;
// opened by the program on its own (TActingOnItsOwn) it never takes them from a window worked in:
// where it leaves them with another window than Main it stands just under that window, covering
// none of it, and comes forward once it closes; where it leaves them with Main it stands over Main.
// Opened on its own it also stands where it covers none of Main's commands (menu, tool bars,
// buttons, boxes, grids) nor the program's other windows on the screen; where the screen has no
// such place, where it covers the least: no bar of Main's, not
// the box typed into (an edit box with the keys: a grid holding them is a list), no other window
// where it can, then the fewest buttons and boxes, then the fewest grids and lists (they scroll),
// then the fewest of the windows that stand over it (StandOverWindowsOpenedOnTheirOwn). A question
// waiting for its answer stays above it with the input
// in any case. It is not tied to Main: a window the window manager keeps above another is minimised
// with it. A window already shown is brought forward the same way.
void ShowInFront(QWidget* Window, QWidget* Main);
// The same for a window shown to be read (a print preview): opened by the program on its own while
// the user works in another window than Main (the race screen as a race starts), it stands over
// that window as well where the screen has a place for it covering none of that window's commands,
// rows and grids, without taking its keys: the user sees it open and goes on working there. Where
// no such place is, it waits just under that window (ShowInFront) and comes forward once it
// closes. False when it waits so, out of sight: the caller tells the user it is open.
bool ShowToBeRead(QWidget* Window, QWidget* Main);
// Window is shown to be read however it opens (a print preview, on a command of the user's as well
// as printed on the program's own): set where it is made. Nothing is raised over it on its own, and
// shown while a window kept above is on the screen it stands over that window, as a box does,
// unless the program shows it on its own while the user works in another window than the main one
// (it waits under that window then).
void MarkShownToBeRead(QWidget* Window);
// The program hides Window on its own (the results window closing itself at the last Confirm),
// not at the user's click on it. Worked in, by the record, it hands the keys first to the window
// below it in the record (the main window, focused where it was): the window manager has nothing
// to choose as it goes, and a window shown in front next leaves the keys there.
void HideOnItsOwn(QWidget* Window);
