#include "kit/tvWindowUtilities.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLayoutFile.h"
#include "platform/WindowLayer.h"
#include "platform/WindowSystemNews.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

TSeam<TBeepRoutine> BeepRoutine;

namespace {

// The help viewer's window class: help stays readable while the other windows are locked.
constexpr const char* HelpViewerClass = "THelpViaHTMLForm";
// The property that holds a window's role (TWindowRole); none is a work window.
constexpr const char* WindowRoleProperty = "TarvexWindowRole";
// The program's own record of the windows it keeps above the others (SetKeptAbove).
constexpr const char* KeptAboveProperty = "TarvexKeptAbove";
// A window lifted into the layer of the windows kept above while it shows: a box raised while one
// is on the screen, a window opened from one.
constexpr const char* LiftedProperty = "TarvexLifted";
// A window the program last showed in front to be read (ShowToBeRead): nothing is raised over it.
constexpr const char* ShownToBeReadProperty = "TarvexShownToBeRead";
// The windows that stand over the windows opened on their own (StandOverWindowsOpenedOnTheirOwn), in
// the order they were set.
QList<QPointer<QWidget>> StandingOver;
// The windows the program opened on its own (ShowInFront by the program's own doing), in the order
// shown, while they show: whenever the user works in another window, those standing over such a
// window come over it again.
QList<QPointer<QWidget>> OpenedOnTheirOwn;

// The control that had the keys in each window DisableAllForms locked. Disabling a window takes the
// focus from its controls for good, and enabled again it would give the keys to its first control
// (a tool bar button, a grid) instead of the one the user left them in.
struct TKeysOfALockedWindow {
    QPointer<QWidget> Window;
    QPointer<QWidget> Keys;
};
std::vector<TKeysOfALockedWindow> KeysOfLockedWindows;

} // namespace

void DisableAllForms(QWidget* Keep)
{
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Window : Windows) {
        if (!Window->isVisible() || Window == Keep || Window->inherits(HelpViewerClass))
            continue;
        // Locked again, a window keeps the control of the first lock: it has none since.
        if (Window->isEnabled()) {
            std::erase_if(KeysOfLockedWindows, [Window](const TKeysOfALockedWindow& Entry) { return Entry.Window == Window; });
            if (QWidget* Keys = Window->focusWidget())
                KeysOfLockedWindows.push_back({Window, Keys});
        }
        Window->setEnabled(false);
    }
}

void EnableAllForms()
{
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Window : Windows) {
        if (Window->isVisible())
            Window->setEnabled(true);
    }
    // The keys go back where they were, whether the window is active now or becomes so later: no
    // user moved them while it was locked.
    for (const TKeysOfALockedWindow& Entry : std::exchange(KeysOfLockedWindows, {})) {
        QWidget* Keys = Entry.Keys.data();
        if (Entry.Window && Keys && Entry.Window->isEnabled() && Keys->window() == Entry.Window
            && Keys->isVisibleTo(Entry.Window) && Keys->isEnabled())
            Keys->setFocus(Qt::OtherFocusReason);
    }
}

void SystemBeep()
{
    if (const TBeepRoutine Routine = BeepRoutine.Get())
        Routine();
    else
        QApplication::beep();
}

bool IsPointInControl(const QWidget* Control, const QPoint& ScreenPoint)
{
    if (!Control)
        return false;
    const QPoint Origin = Control->mapToGlobal(QPoint(0, 0));
    return ScreenPoint.x() >= Origin.x() && ScreenPoint.x() <= Origin.x() + Control->width() &&
           ScreenPoint.y() >= Origin.y() && ScreenPoint.y() <= Origin.y() + Control->height();
}

int GridRowAtY(const QTableView* Grid, int Y, const QWidget* Second)
{
    // Rows start below the grid's frame and header, at the top of its viewport.
    int Distance = Y - Grid->y() - Grid->viewport()->y();
    if (Second)
        Distance += Second->y();
    const int TopRow = std::max(Grid->rowAt(0), 0);
    if (Distance < 0)
        return TopRow;
    const int RowCount = Grid->model() ? Grid->model()->rowCount() : 0;
    int Row = TopRow;
    while (Row < RowCount && Grid->rowHeight(Row) != 0) {
        Distance -= Grid->rowHeight(Row);
        if (Distance < 0)
            return Row;
        ++Row;
    }
    return Row;
}

QScrollArea* ScrollingPage(QWidget* Page)
{
    auto* Area = new QScrollArea;
    Area->setObjectName(Page->objectName() + QStringLiteral("Scroller"));
    Area->setFrameShape(QFrame::NoFrame);
    Area->setWidgetResizable(true);
    // A click on a page's button that takes no focus leaves the focus where it was (a command
    // that works on the focused control needs it), instead of handing it to the scroll area.
    Area->setFocusPolicy(Qt::NoFocus);
    Area->setWidget(Page);
    return Area;
}

bool TakesTyping(const QWidget* Control)
{
    if (const auto* Line = qobject_cast<const QLineEdit*>(Control))
        return !Line->isReadOnly();
    if (const auto* Spin = qobject_cast<const QAbstractSpinBox*>(Control))
        return !Spin->isReadOnly();
    if (const auto* Combo = qobject_cast<const QComboBox*>(Control))
        return Combo->isEditable();
    if (const auto* Text = qobject_cast<const QTextEdit*>(Control))
        return !Text->isReadOnly();
    if (const auto* Plain = qobject_cast<const QPlainTextEdit*>(Control))
        return !Plain->isReadOnly();
    return false;
}

QLabel* WrappedLabel(const QString& Text, QWidget* Parent)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setWordWrap(true);
    return Label;
}

namespace {

// How deep the program is in acting on its own (TActingOnItsOwn scopes open).
int ActingOnItsOwnDepth = 0;

struct TModalShowing {
    QPointer<QWidget> Window;
    bool Question = false;
    // The scopes of acting on its own open as the showing began: a window shown from inside its
    // loop within no further scope is the user's doing (a click in the dialog), however deep the
    // program was as it opened the dialog (an automatic start).
    int OwnDepth = 0;
};
// The modal showings open, the first opened first.
QList<TModalShowing> ModalShowings;

qsizetype ModalShowingIndex(const QWidget* Window)
{
    for (qsizetype I = ModalShowings.size() - 1; I >= 0; --I)
        if (ModalShowings.at(I).Window == Window)
            return I;
    return -1;
}

// The top-most showing below position Below (all of them when -1) whose window is on the
// screen and is not Window nor inside it; -1 when none.
qsizetype ModalShowingBelow(qsizetype Below, const QWidget* Window)
{
    for (qsizetype I = (Below < 0 ? ModalShowings.size() : Below) - 1; I >= 0; --I) {
        const QWidget* Modal = ModalShowings.at(I).Window;
        if (Modal != nullptr && Modal->isVisible() && Modal != Window && (Window == nullptr || !Window->isAncestorOf(Modal)))
            return I;
    }
    return -1;
}

// A window of the toolkit's own modal stack (a window shown modelessly with application
// modality) that Window would block or be blocked by; null when none.
QWidget* ToolkitModalWindow(const QWidget* Window)
{
    QWidget* Modal = QApplication::activeModalWidget();
    if (Modal == nullptr || Modal == Window || (Window != nullptr && Window->isAncestorOf(Modal)) || !Modal->isVisible())
        return nullptr;
    return Modal;
}

// False for a window the program opens on its own beside the modal window worked in (the quick
// test on the clock while a dialog waits): tied to that window it would stand over it and take
// its place in front. It waits under it instead, as beside any window worked in.
bool GoesWithTheModalShowings(const QWidget* Window)
{
    if (Window == nullptr || ModalShowingIndex(Window) >= 0 || Window->isModal())
        return true;
    const qsizetype Top = ModalShowingBelow(-1, Window);
    return Top < 0 || ActingOnItsOwnDepth <= ModalShowings.at(Top).OwnDepth;
}

// The window a showing at Index blocks and belongs to: the modal window open below it, else
// Fallback (the window it was raised from).
QWidget* ModalOwner(qsizetype Index, QWidget* Fallback)
{
    const QWidget* Window = ModalShowings.at(Index).Window;
    const qsizetype Below = ModalShowingBelow(Index, Window);
    if (Below >= 0)
        return ModalShowings.at(Below).Window.data();
    if (QWidget* Modal = ToolkitModalWindow(Window))
        return Modal;
    return Fallback;
}

// The window the question at Index was shown above; Fallback when it has none of the program's.
QWidget* QuestionOwner(qsizetype Index, QWidget* Fallback)
{
    const QWidget* Question = ModalShowings.at(Index).Window;
    const QWindow* Handle = Question->windowHandle();
    const QWindow* Parent = Handle != nullptr ? Handle->transientParent() : nullptr;
    if (Parent != nullptr) {
        const auto Windows = QApplication::topLevelWidgets();
        for (QWidget* Window : Windows)
            if (Window->windowHandle() == Parent && Window->isVisible())
                return Window;
    }
    return ModalOwner(Index, Fallback);
}

// The property that marks an ordinary window shown as a dialog of its opener.
constexpr const char* MadeTransientProperty = "TarvexMadeTransient";
// The window system's own flag on a native window: map it without giving it the keys. A widget
// passes its attribute on only when its native window is made, so a window made earlier is told
// here.
constexpr const char* WithoutActivatingProperty = "_q_showWithoutActivating";

// True when Window stands inside Modal or above it as a window of its own: Modal itself, a child
// of it, or a window whose owners (the windows the window manager keeps it above) lead to Modal.
bool BelongsTo(const QWidget* Window, const QWidget* Modal)
{
    if (Window == Modal || Modal->isAncestorOf(Window))
        return true;
    const QWindow* ModalHandle = Modal->windowHandle();
    if (ModalHandle == nullptr)
        return false;
    for (const QWindow* Handle = Window->window()->windowHandle(); Handle != nullptr;
         Handle = Handle->parent() != nullptr ? Handle->parent() : Handle->transientParent())
        if (Handle == ModalHandle)
            return true;
    return false;
}

// True when Window is on the screen and not locked out by a modal window open above it (other
// than Asking's own showing). A window disabled by the lock of the box being raised still counts:
// the box belongs to it.
bool OpenToTheUser(const QWidget* Window, const QWidget* Asking)
{
    if (!Window->isVisible())
        return false;
    const qsizetype Top = ModalShowingBelow(-1, Asking);
    const QWidget* Modal = Top >= 0 ? ModalShowings.at(Top).Window.data() : ToolkitModalWindow(Asking);
    return Modal == nullptr || BelongsTo(Window, Modal);
}

// A window the user can work in: a work window or a question, of a kind the window manager holds
// as a window of its own (an ordinary window, a dialog, a tool window of no other window such as
// the floating next race details; a tool bar floated off a window, a menu or the splash is not).
bool IsWorkRole(const QWidget* Window)
{
    const TWindowRole Role = WindowRole(Window);
    if (Role != TWindowRole::Work && Role != TWindowRole::Question)
        return false;
    const Qt::WindowType Type = Window->windowType();
    return Type == Qt::Window || Type == Qt::Dialog || (Type == Qt::Tool && Window->parentWidget() == nullptr);
}

// One entry of the record of the window worked in. A box keeps the window it belongs to and the
// control that had that window's focus, for its answer.
struct TWorkEntry {
    QPointer<QWidget> Window;
    bool Box = false;
    QPointer<QWidget> Owner;
    QPointer<QWidget> OwnerFocus;
};
// The record, the window worked in last at the end.
QList<TWorkEntry> WorkRecord;

qsizetype WorkEntryIndex(const QWidget* Window)
{
    WorkRecord.removeIf([](const TWorkEntry& Entry) { return Entry.Window.isNull(); });
    for (qsizetype I = WorkRecord.size() - 1; I >= 0; --I)
        if (WorkRecord.at(I).Window == Window)
            return I;
    return -1;
}

// Whether Hiding, a window hiding now, was the window worked in by the record: the last entry
// but windows that had hidden before it.
bool WorkedInAsItHides(const QWidget* Hiding)
{
    WorkRecord.removeIf([](const TWorkEntry& Entry) { return Entry.Window.isNull(); });
    for (qsizetype I = WorkRecord.size() - 1; I >= 0; --I) {
        const QWidget* Window = WorkRecord.at(I).Window;
        if (Window == Hiding)
            return true;
        if (Window->isVisible())
            return false;
    }
    return false;
}

// The windows the program itself has shown in front to be worked in (a window shown for the user,
// a box), numbered in the order shown: what raises other windows late (once a window has come
// forward) keeps these in front of them (RaiseOverOnceForward). The newest few are kept.
struct TShownInFront {
    quint64 Count = 0;
    QPointer<QWidget> Window;
};
QList<TShownInFront> ShownInFront;
quint64 ShownInFrontCount = 0;
constexpr qsizetype ShownInFrontKept = 16;

void NoteShownInFront(QWidget* Window)
{
    ShownInFront.append({++ShownInFrontCount, Window});
    if (ShownInFront.size() > ShownInFrontKept)
        ShownInFront.removeFirst();
}

// Window goes on top of the record when it is a work window (or a question) on the screen that
// takes input; false when it is not one.
bool RecordWorkWindow(QWidget* Window)
{
    // A window the window manager activates while a lock or a modal window holds the input (a
    // click on it, its focus given back late) is not worked in.
    if (Window == nullptr || !Window->isWindow() || !IsWorkRole(Window) || !Window->isEnabled()
        || !OpenToTheUser(Window, nullptr))
        return false;
    const qsizetype Index = WorkEntryIndex(Window);
    if (Index == WorkRecord.size() - 1 && Index >= 0)
        return true;
    TWorkEntry Entry = Index >= 0 ? WorkRecord.takeAt(Index) : TWorkEntry{Window, false, nullptr, nullptr};
    WorkRecord.append(Entry);
    return true;
}

// The top of the record that takes input for a box Asking shows (neither Asking nor inside it);
// null when none.
QWidget* TopWorkWindow(const QWidget* Asking)
{
    for (qsizetype I = WorkRecord.size() - 1; I >= 0; --I) {
        QWidget* Window = WorkRecord.at(I).Window;
        if (Window != nullptr && Window != Asking && (Asking == nullptr || !Asking->isAncestorOf(Window))
            && OpenToTheUser(Window, Asking))
            return Window;
    }
    return nullptr;
}

// A modal dialog of the toolkit's own (a colour or font chooser) that the user worked in closes:
// the window below it in the record has the input back, not the window the window manager picks.
void ToolkitDialogClosed(QWidget* Dialog)
{
    const qsizetype Index = WorkEntryIndex(Dialog);
    if (Index < 0 || Index != WorkRecord.size() - 1 || WorkRecord.at(Index).Box)
        return;
    WorkRecord.removeAt(Index);
    if (QWidget* Back = TopWorkWindow(Dialog))
        Back->activateWindow();
}

// The window manager activated a window that a box or a lock holds (the user clicked it beside
// the box): it takes no input meanwhile, so the keys go back to the window the record says the
// user works in (the box), as a window that is locked never takes them from its box.
void KeysBackFromALockedWindow(QWidget* Window)
{
    // Disabled with no box open, a window is the caller's business alone.
    const bool BoxOpen = ModalShowingBelow(-1, Window) >= 0 || ToolkitModalWindow(Window) != nullptr
                         || std::any_of(WorkRecord.cbegin(), WorkRecord.cend(), [](const TWorkEntry& Entry) {
                                return Entry.Box && Entry.Window != nullptr && Entry.Window->isVisible();
                            });
    if (OpenToTheUser(Window, nullptr) && (Window->isEnabled() || !BoxOpen))
        return;
    QWidget* Holder = TopWorkWindow(nullptr);
    if (Holder == nullptr || Holder == Window || !Holder->isEnabled())
        return;
    // After the activation has been handled everywhere.
    QTimer::singleShot(0, Holder, [Holder] {
        if (Holder->isVisible() && Holder->isEnabled() && !Holder->isActiveWindow()
            && TopWorkWindow(nullptr) == Holder) {
            Holder->raise();
            Holder->activateWindow();
        }
    });
}

// ---- The layer above ----
// A window the program keeps above the others stays above other programs' windows, but never
// above a box of this program: a box (a modal showing, a dialog of the toolkit's own, a box that
// locks the rest) shown while such a window is on the screen is lifted into the same layer as it
// shows, and raised there as the newest, so it stands above every window of the program; it
// leaves the layer as it hides. The record of what is kept above is the program's own.

bool IsLifted(const QWidget* Window) { return Window->property(LiftedProperty).toBool(); }

bool OwnedByTheProgramOverTheMainWindow(const QWidget* Window);

// Window is in the layer the window manager keeps above the others: kept above, lifted there, or
// owned by the program over a main window kept above.
bool InTheLayerAbove(const QWidget* Window)
{
    return KeptAbove(Window) || IsLifted(Window) || OwnedByTheProgramOverTheMainWindow(Window);
}

// Window is in the layer kept above the others and Placed is not: it stands over it already, and a
// raise would put it over the boxes in its layer too, where a box that belongs to a window of the
// layer below cannot be raised back (the window manager raises a modal box with the window it
// belongs to, in that window's layer).
bool InTheLayerAboveOnly(const QWidget* Window, const QWidget* Placed)
{
    return InTheLayerAbove(Window) && !InTheLayerAbove(Placed);
}

// The window manager asked for the layer the program wants for Window now. A window kept over the
// main window kept above asks for that layer itself: the window manager would give it the layer of
// whichever window of the program it looked at last.
void AskForWantedLayer(QWidget* Window)
{
    AskForLayerAbove(Window, InTheLayerAbove(Window));
}

// A box waiting for its answer or holding the other windows.
bool IsBox(const QWidget* Window)
{
    if (InModalShowing(Window) || Window->isModal())
        return true;
    const qsizetype Index = WorkEntryIndex(Window);
    return Index >= 0 && WorkRecord.at(Index).Box;
}

bool ShownToBeRead(const QWidget* Window) { return Window->property(ShownToBeReadProperty).toBool(); }

// A window that stands over the windows kept above while it shows: a box, and a window shown to be
// read, unless the program shows it now on its own while the user works in another window than the
// main one (it waits under that window).
bool StandsOverTheKept(const QWidget* Window)
{
    if (IsBox(Window))
        return true;
    if (!ShownToBeRead(Window))
        return false;
    const QWidget* Worked = WorkWindow();
    return !ActingOnItsOwn() || Worked == nullptr || Worked == Window || Worked == ApplicationMainForm();
}

// A window nothing the program raises on its own may cover: a box waiting, and a window to be read
// lifted over the windows kept above.
bool StandsOverEveryWindow(const QWidget* Window) { return IsBox(Window) || (ShownToBeRead(Window) && IsLifted(Window)); }

// The boxes waiting and the windows to be read lifted over the windows kept above raised again
// over the program's other windows, in the order of the record (the window worked in last on top),
// the question waiting over them all: whatever the program has just raised on its own (a window
// kept above as it maps or comes back over a window brought forward, the windows standing over a
// window opened on its own) covers none of them. Only in the layer kept above, where those come:
// below it the caller raises the window worked in, and a box raised there would take the window it
// belongs to along.
void RaiseTheBoxesBack()
{
    const QWidget* Main = ApplicationMainForm();
    const bool MainAbove = Main != nullptr && KeptAbove(Main);
    QList<QWidget*> Order;
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Window : Windows)
        if (WorkEntryIndex(Window) < 0)
            Order << Window;
    for (const TWorkEntry& Entry : std::as_const(WorkRecord))
        Order << Entry.Window.data();
    for (QWidget* Window : std::as_const(Order))
        if (Window != nullptr && Window->isVisible() && !Window->isMinimized() && StandsOverEveryWindow(Window)
            && (MainAbove || InTheLayerAbove(Window)))
            Window->raise();
    if (QWidget* Question = WaitingQuestion(); Question != nullptr && Question->isVisible())
        Question->raise();
}

void LiftBox(QWidget* Box);
bool KeptAboveShown(const QWidget* Except);

// A box or a window to be read lifted into the layer above, now active: the window manager took it
// into that layer under the window it held active then (a floating bar clicked for the box), and
// raises a box it holds as modal only as the window the box belongs to, in that one's layer (the
// race screen's, below): taken into the layer again while it is the active window, it goes on top
// there. A window to be read that the program opened on its own to wait under the window worked in
// is read now: lifted while a window kept above is on the screen, on top of the layer as well.
void TopOfTheLayerAsActivated(QWidget* Window)
{
    if (KeptAbove(Window) || !Window->isVisible())
        return;
    if (IsLifted(Window) && StandsOverEveryWindow(Window))
        EnterTheLayerAboveAgain(Window);
    else if (!IsLifted(Window) && ShownToBeRead(Window) && KeptAboveShown(Window))
        LiftBox(Window);
}

// True while a window kept above, other than Except, is on the screen.
bool KeptAboveShown(const QWidget* Except)
{
    const auto Windows = QApplication::topLevelWidgets();
    return std::any_of(Windows.cbegin(), Windows.cend(), [Except](const QWidget* Window) {
        return Window != Except && Window->isVisible() && KeptAbove(Window);
    });
}

void LiftBox(QWidget* Box)
{
    if (IsLifted(Box))
        return;
    Box->setProperty(LiftedProperty, true);
    AskForWantedLayer(Box);
}

// Window is opened from a window kept above: shown while the user works in that window, it is a
// window to be worked in, read or answered (a print preview, a note, a box), and the window manager
// does not keep it above that window already as a dialog of its own.
bool OpenedFromAWindowKeptAbove(QWidget* Window)
{
    const Qt::WindowType Type = Window->windowType();
    const TWindowRole Role = WindowRole(Window);
    if (KeptAbove(Window) || (Type != Qt::Window && Type != Qt::Dialog)
        || (Role != TWindowRole::Work && Role != TWindowRole::Question && Role != TWindowRole::Note))
        return false;
    const QWidget* Worked = TopWorkWindow(Window);
    if (Worked == nullptr || !KeptAbove(Worked))
        return false;
    const QWindow* Handle = Window->windowHandle();
    return Type != Qt::Dialog || Handle == nullptr || Handle->transientParent() != Worked->windowHandle();
}

// Window is about to be mapped: the window manager reads its layer as it takes it in (it forgot it
// when the window last hid). A box lifts above the windows kept above, and so does a window opened
// from one; a window kept above that comes while boxes wait lifts them.
void LayerAsItShows(QWidget* Window)
{
    if (!KeptAbove(Window) && ((StandsOverTheKept(Window) && KeptAboveShown(Window)) || OpenedFromAWindowKeptAbove(Window)))
        Window->setProperty(LiftedProperty, true);
    if (KeptAbove(Window) || IsLifted(Window))
        AskForWantedLayer(Window);
    if (!KeptAbove(Window))
        return;
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Box : Windows)
        if (Box != Window && Box->isVisible() && !KeptAbove(Box) && !IsLifted(Box)
            && (IsBox(Box) || (ShownToBeRead(Box) && WorkWindow() == Box)))
            LiftBox(Box);
    // The window manager puts a window kept above on top of its layer as it maps it: they are
    // raised now, and again once it is framed.
    RaiseTheBoxesBack();
    RunOnceFramed(Window, [] { RaiseTheBoxesBack(); });
}

void LeaveTheLayer(QWidget* Window)
{
    Window->setProperty(LiftedProperty, QVariant());
    AskForWantedLayer(Window);
}

// The windows lifted into the layer above stay there only while a window kept above is on the
// screen: once none is (Gone, the last, hidden or no longer kept above), they leave it, a box still
// waiting or a window opened from it.
void LeaveTheLayerOnceNoneKeptAbove(const QWidget* Gone)
{
    if (Gone->isVisible() && KeptAbove(Gone))
        return;
    if (KeptAboveShown(Gone))
        return;
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Window : Windows)
        if (IsLifted(Window))
            LeaveTheLayer(Window);
}

void LayerAsItHides(QWidget* Window)
{
    if (IsLifted(Window))
        LeaveTheLayer(Window);
    if (KeptAbove(Window) && !Window->isVisible())
        LeaveTheLayerOnceNoneKeptAbove(Window);
}

// The keys held down: the window each went down in, and when the window system last told it
// went up (0 while held). Its repeats act in that window alone: a key held as another window comes
// up (Return held in the main window's Speak box as a question opens on its own) never answers the
// question nor types into that window.
struct TKeyHeld {
    QPointer<QWidget> Window;
    quint64 UpAt = 0;
};
QHash<int, TKeyHeld> KeysHeld;

// True for a repeat of a held key that reaches another window than the one it went down in, or
// whose going down the program never saw: it is dropped. The window system may tell a repeat as an
// up and a down at the same moment, not marked as a repeat: a down that follows the key's up
// within a few milliseconds is taken as one (no hand lets a key up and presses it again so fast).
bool RepeatOfAKeyHeldElsewhere(QWidget* Receiver, const QKeyEvent* Key)
{
    constexpr quint64 RepeatPairMs = 3;
    QWidget* Window = Receiver->window();
    const auto Held = KeysHeld.find(Key->key());
    bool Repeat = Key->isAutoRepeat();
    if (!Repeat && Key->type() == QEvent::KeyRelease) {
        if (Held != KeysHeld.end() && Held->UpAt == 0)
            Held->UpAt = std::max<quint64>(Key->timestamp(), 1);
        return false;
    }
    if (!Repeat && Key->type() == QEvent::KeyPress) {
        Repeat = Held != KeysHeld.end() && Held->UpAt != 0 && Key->timestamp() >= Held->UpAt
                 && Key->timestamp() - Held->UpAt <= RepeatPairMs;
        if (!Repeat) {
            // Told once for each control the key passes on its way up: the first tells.
            if (Held == KeysHeld.end() || Held->UpAt != 0)
                KeysHeld.insert(Key->key(), {Window, 0});
            return false;
        }
        Held->UpAt = 0;
    }
    return Held == KeysHeld.end() || Held->Window != Window;
}

void StandOverAgainLater();
void KeysGivenByTheWindowManager(QWidget* Window);

// Watches every window's activation for the record, and the closing of the toolkit's own modal
// dialogs; and the keys held down, whose repeats reach only the window they went down in.
class TActivationRecorder : public QObject {
public:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        const QEvent::Type Type = Event->type();
        if ((Type == QEvent::KeyPress || Type == QEvent::KeyRelease) && Watched->isWidgetType())
            return RepeatOfAKeyHeldElsewhere(static_cast<QWidget*>(Watched), static_cast<QKeyEvent*>(Event));
        // Nor does such a repeat reach a shortcut there: taken as typing, it is dropped above.
        if (Type == QEvent::ShortcutOverride && Watched->isWidgetType() && static_cast<QKeyEvent*>(Event)->isAutoRepeat()
            && RepeatOfAKeyHeldElsewhere(static_cast<QWidget*>(Watched), static_cast<QKeyEvent*>(Event))) {
            Event->accept();
            return true;
        }
        // The window manager raises the main window clicked, and with it the windows it holds as
        // belonging to it, in an order of its own.
        if (Type == QEvent::MouseButtonPress && Watched->isWidgetType()
            && static_cast<QWidget*>(Watched)->window() == ApplicationMainForm())
            StandOverAgainLater();
        if ((Type != QEvent::WindowActivate && Type != QEvent::Hide && Type != QEvent::Show) || !Watched->isWidgetType())
            return false;
        auto* Window = static_cast<QWidget*>(Watched);
        if (!Window->isWindow())
            return false;
        if (Type == QEvent::WindowActivate) {
            RecordWorkWindow(Window);
            KeysBackFromALockedWindow(Window);
            TopOfTheLayerAsActivated(Window);
            StandOverAgainLater();
        } else if (Type == QEvent::Show) {
            LayerAsItShows(Window);
        } else {
            // Minimised, a window is hidden by the window system yet still shown by the program: it
            // comes back with the application's restore as the window opened on its own it was.
            if (!Window->isVisible())
                OpenedOnTheirOwn.removeAll(Window);
            LayerAsItHides(Window);
            if (Window->isModal())
                ToolkitDialogClosed(Window);
        }
        return false;
    }
};

void WatchActivations()
{
    static QPointer<TActivationRecorder> Recorder;
    if (Recorder.isNull() && qApp != nullptr) {
        Recorder = new TActivationRecorder;
        Recorder->setParent(qApp);
        qApp->installEventFilter(Recorder);
    }
    // Once the window system is there to tell it.
    static bool ToldOfKeysGiven = false;
    if (!ToldOfKeysGiven && qApp != nullptr && WindowSystemTellsFrames()) {
        ToldOfKeysGiven = true;
        ListenToKeysGiven(qApp, [](QWidget* Window) { KeysGivenByTheWindowManager(Window); });
    }
}

} // namespace

// From the application's start: the first activations count.
Q_COREAPP_STARTUP_FUNCTION(WatchActivations)

void SetWindowRole(QWidget* Window, TWindowRole Role)
{
    WatchActivations();
    Window->setProperty(WindowRoleProperty, int(Role));
    if (Role != TWindowRole::Work && Role != TWindowRole::Question) {
        const qsizetype Index = WorkEntryIndex(Window);
        if (Index >= 0)
            WorkRecord.removeAt(Index);
    }
}

TWindowRole WindowRole(const QWidget* Window)
{
    const QVariant Role = Window->property(WindowRoleProperty);
    return Role.isValid() ? TWindowRole(Role.toInt()) : TWindowRole::Work;
}

bool ShownWithoutTheKeys(const QWidget* Window)
{
    const TWindowRole Role = WindowRole(Window);
    return Role == TWindowRole::Note || Role == TWindowRole::Display;
}

void BeforeShowing(QWidget* Window)
{
    if (!ShownWithoutTheKeys(Window) || !Window->isWindow())
        return;
    Window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (QWindow* Handle = Window->windowHandle())
        Handle->setProperty(WithoutActivatingProperty, true);
}

void AfterShowing(QWidget* Window)
{
    if (ShownWithoutTheKeys(Window) && Window->isWindow() && Window->isVisible())
        Window->raise();
}

namespace {
void TellTheWindowsKeptOver(QWidget* Main);
void KeepTheKeptAboveOverIt(const QWidget* Placed);
} // namespace

void SetKeptAbove(QWidget* Window, bool Above)
{
    WatchActivations();
    if (KeptAbove(Window) == Above)
        return;
    Window->setProperty(KeptAboveProperty, Above ? QVariant(true) : QVariant());
    // Told to the native window as it stands; a hidden one is told again as it next shows.
    AskForWantedLayer(Window);
    if (Above && Window->isVisible())
        LayerAsItShows(Window);
    if (!Above)
        LeaveTheLayerOnceNoneKeptAbove(Window);
    TellTheWindowsKeptOver(Window);
    // The main window taken into the layer above comes there over the windows kept above on their
    // own (the window manager puts it over its relatives there, a floating bar among them): they
    // stand over it and the windows it took along again, the boxes over them.
    if (Above && Window->isVisible() && Window == ApplicationMainForm()) {
        KeepTheKeptAboveOverIt(Window);
        RaiseTheBoxesBack();
    }
}

bool KeptAbove(const QWidget* Window) { return Window->property(KeptAboveProperty).toBool(); }

QWidget* WorkWindow()
{
    WatchActivations();
    for (qsizetype I = WorkRecord.size() - 1; I >= 0; --I) {
        QWidget* Window = WorkRecord.at(I).Window;
        if (Window != nullptr && Window->isVisible())
            return Window;
    }
    return nullptr;
}

void NoteWorkWindow(QWidget* Window)
{
    WatchActivations();
    if (RecordWorkWindow(Window))
        NoteShownInFront(Window);
}

QWidget* OpenBoxInRecord(QWidget* Box, QWidget* Owner)
{
    WatchActivations();
    const qsizetype Index = WorkEntryIndex(Box);
    if (Index >= 0 && WorkRecord.at(Index).Box && Index == WorkRecord.size() - 1)
        return WorkRecord.at(Index).Owner;
    if (Index >= 0)
        WorkRecord.removeAt(Index);
    if (Owner == Box)
        Owner = nullptr;
    WorkRecord.append({Box, true, Owner, Owner != nullptr ? Owner->focusWidget() : nullptr});
    NoteShownInFront(Box);
    return Owner;
}

void GiveBackTheInput(QWidget* Box)
{
    const qsizetype Index = WorkEntryIndex(Box);
    if (Index < 0 || !WorkRecord.at(Index).Box)
        return;
    const TWorkEntry Entry = WorkRecord.takeAt(Index);
    // The window below it, by the record: its owner, unless a window it opened stays open above
    // it (a preview shown from a print dialog), which stays in front.
    QWidget* Back = TopWorkWindow(Box);
    if (Back == nullptr && Entry.Owner != nullptr && OpenToTheUser(Entry.Owner, Box))
        Back = Entry.Owner;
    if (Back == nullptr)
        return;
    if (Back == Entry.Owner) {
        const qsizetype OwnerIndex = WorkEntryIndex(Back);
        if (OwnerIndex >= 0)
            WorkRecord.move(OwnerIndex, WorkRecord.size() - 1);
        else
            WorkRecord.append({Back, false, nullptr, nullptr});
    }
    // Still locked by a showing that is not over yet (its caller closes it), it is activated then.
    if (!Back->isEnabled())
        return;
    Back->activateWindow();
    if (Back == Entry.Owner && Entry.OwnerFocus && Back->isAncestorOf(Entry.OwnerFocus) && Entry.OwnerFocus->isVisible())
        Entry.OwnerFocus->setFocus(Qt::ActiveWindowFocusReason);
}

void BeginModalShowing(QWidget* Window, bool Question)
{
    EndModalShowing(Window);
    ModalShowings.append({Window, Question, ActingOnItsOwnDepth});
}

void EndModalShowing(QWidget* Window)
{
    ModalShowings.removeIf([Window](const TModalShowing& Showing) { return Showing.Window.isNull() || Showing.Window == Window; });
}

bool InModalShowing(const QWidget* Window) { return ModalShowingIndex(Window) >= 0; }

bool ModalShowingOpen(const QWidget* Window)
{
    return ModalShowingBelow(-1, Window) >= 0 && GoesWithTheModalShowings(Window);
}

QWidget* WaitingQuestion()
{
    const qsizetype Top = ModalShowingBelow(-1, nullptr);
    return Top >= 0 && ModalShowings.at(Top).Question ? ModalShowings.at(Top).Window.data() : nullptr;
}

QWidget* RaisedFrom(const QWidget* Window, QWidget* Fallback)
{
    WatchActivations();
    if (QWidget* Worked = TopWorkWindow(Window))
        return Worked;
    return Fallback != Window && Fallback != nullptr && Fallback->isVisible() ? Fallback : nullptr;
}

QWidget* BoxOwner(const QWidget* Box, QWidget* Fallback)
{
    if (Fallback == Box)
        Fallback = nullptr;
    if (QWidget* Worked = RaisedFrom(Box, nullptr))
        return Worked;
    return WindowOpener(Box, Fallback != nullptr && Fallback->isVisible() ? Fallback : nullptr);
}

QWidget* WindowOpener(const QWidget* Window, QWidget* Fallback)
{
    if (Fallback == Window)
        Fallback = nullptr;
    if (const qsizetype Own = ModalShowingIndex(Window); Own >= 0)
        return ModalOwner(Own, Fallback);
    if (!GoesWithTheModalShowings(Window))
        return Fallback;
    if (const qsizetype Top = ModalShowingBelow(-1, Window); Top >= 0)
        return ModalShowings.at(Top).Question ? QuestionOwner(Top, Fallback) : ModalShowings.at(Top).Window.data();
    QWidget* Modal = QApplication::activeModalWidget();
    if (Modal != nullptr && Modal != Window && !Window->isAncestorOf(Modal))
        return Modal;
    return Fallback;
}

QWidget* ChooserParent(QWidget* Control)
{
    if (Control != nullptr && Control->window()->isVisible())
        return Control;
    return WorkWindow();
}

namespace {

// The mark of a window kept over the main window (SetWindowOpener, KeepOverTheMainWindows): tells the
// window manager whose it is each time it is shown, once the toolkit, which tells the window's owner
// anew as it maps a window (after the show event), has done so, and each time the main window goes
// into the layer kept above the others or leaves it. One the program asked for by name
// (KeepOverTheMainWindows) stays with its window whatever opener a later showing finds.
class TOverTheMainWindows : public QObject {
public:
    static constexpr char Name[] = "tvOverTheMainWindows";
    TOverTheMainWindows(QWidget* Window, QWidget* Main, bool Named)
        : QObject(Window), FWindow(Window), FMain(Main), FNamed(Named)
    {
        setObjectName(QLatin1String(Name));
        Window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched == FWindow && Event->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { Tell(); });
        // Whatever brings the window forward (shown, activated, clicked, moved or resized by the hand,
        // which the window manager raises it for) puts it in front of the windows kept above in the
        // layer it shares with them over a main window kept above: they come back over it.
        switch (Event->type()) {
        case QEvent::Show:
        case QEvent::WindowActivate:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::MouseButtonPress:
            if (Watched == FWindow || Watched == FNative)
                KeepTheKeptAboveOver();
            break;
        default:
            break;
        }
        return QObject::eventFilter(Watched, Event);
    }

public:
    QWidget* Main() const { return FMain; }
    bool Named() const { return FNamed; }
    void NameIt() { FNamed = true; }
    // Over a main window kept above the others a window belongs to the program as a whole: the
    // window manager keeps it over the program's windows that belong to no other, in their layer (so
    // over the main window), and its own minimise hides it alone, where a window belonging to the
    // main window would take the main window, and so the whole program, along. A box does too: the
    // window manager stacks the main window's own boxes with it, under the windows that belong to
    // the program (the settings overview stood over the About box, whose OK was out of reach), where
    // a box of the program's is raised over them as it shows. Else it belongs to the main window.
    void Tell()
    {
        if (!FWindow || !FWindow->isWindow() || !FWindow->isVisible())
            return;
        if (FNative == nullptr && FWindow->windowHandle() != nullptr) {
            FNative = FWindow->windowHandle();
            FNative->installEventFilter(this);
        }
        if (OwnedByTheProgram())
            TellWindowOwnedByItsProgram(FWindow);
        else
            TellWindowOwner(FWindow, KeptOverItsOpenerByTheToolkit(FWindow) ? FMain.data() : nullptr);
        AskForWantedLayer(FWindow);
    }
    // The toolkit tells the window manager a window's opener only for the kinds it keeps over it (a
    // dialog, a window of the tool kind); an ordinary window is a window of its own, on the screen
    // beside the main window, and stays so once the main window leaves the layer above: belonging to
    // it, it would come back with the main window's restore and take the keys from it.
    static bool KeptOverItsOpenerByTheToolkit(const QWidget* Window)
    {
        switch (Window->windowType()) {
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Tool:
        case Qt::Popup:
        case Qt::Drawer:
        case Qt::SplashScreen:
        case Qt::ToolTip:
            return true;
        default:
            return false;
        }
    }
    bool OwnedByTheProgram() const { return FWindow && FMain && KeptAbove(FMain); }

private:
    // Once, after the window manager has raised the window: the windows kept above other than the
    // main window (a floating tool bar, a window the user keeps on top) stand over it again, and
    // the boxes waiting and the windows to be read lifted over them. A box, or a window to be read
    // that stands over them, stands over every window: nothing is raised over it.
    void KeepTheKeptAboveOver()
    {
        const auto OverTheKept = [](const QWidget* Window) { return StandsOverEveryWindow(Window) || StandsOverTheKept(Window); };
        if (FRaisePending || !FMain || !KeptAbove(FMain) || OverTheKept(FWindow))
            return;
        FRaisePending = true;
        QTimer::singleShot(0, this, [this, OverTheKept] {
            FRaisePending = false;
            if (!FWindow || !FWindow->isVisible() || !FMain || !KeptAbove(FMain) || OverTheKept(FWindow))
                return;
            const auto Windows = QApplication::topLevelWidgets();
            for (QWidget* Window : Windows)
                if (Window != FWindow && Window != FMain && Window->isVisible() && KeptAbove(Window))
                    Window->raise();
            RaiseTheBoxesBack();
            KeepWaitingQuestionAbove(FWindow);
        });
    }

    QPointer<QWidget> FWindow;
    QPointer<QWidget> FMain;
    bool FNamed;
    QPointer<QWindow> FNative;
    bool FRaisePending = false;
};

TOverTheMainWindows* OverTheMainWindowsMark(const QWidget* Window)
{
    return Window->findChild<TOverTheMainWindows*>(QLatin1String(TOverTheMainWindows::Name), Qt::FindDirectChildrenOnly);
}

bool OwnedByTheProgramOverTheMainWindow(const QWidget* Window)
{
    const TOverTheMainWindows* Mark = OverTheMainWindowsMark(Window);
    return Mark != nullptr && Mark->OwnedByTheProgram();
}

// Window now belongs to Opener: marked as a window kept over the main window when Opener is the
// program's main window, so that no way of opening a window over it can forget how such a window
// is told to the window manager; a mark left from an earlier opener goes (one asked for by name
// stays).
void MarkOverTheMainWindows(QWidget* Window, QWidget* Opener, bool Named)
{
    TOverTheMainWindows* Mark = OverTheMainWindowsMark(Window);
    QWidget* Main = Opener->window();
    // A box raised from a window kept over the main window (a question asked during a wait) is kept
    // over it too, beside that window: tied to that window, it would stand under the other windows
    // kept over the main window, the window it was raised from included, out of sight.
    if (const TOverTheMainWindows* OpenerMark = OverTheMainWindowsMark(Main);
        !Named && OpenerMark != nullptr && OpenerMark->OwnedByTheProgram() && IsBox(Window))
        Main = OpenerMark->Main();
    if (!Named && Main != ApplicationMainForm()) {
        if (Mark != nullptr && !Mark->Named())
            delete Mark;
        return;
    }
    if (Mark != nullptr && Mark->Main() != Main && (Named || !Mark->Named())) {
        delete Mark;
        Mark = nullptr;
    }
    if (Mark == nullptr)
        new TOverTheMainWindows(Window, Main, Named);
    else if (Named)
        Mark->NameIt();
}

// Tells the window manager whose Window, on the screen, is: Owner's, or as a window kept over the
// main window asks.
void TellOwnerOf(QWidget* Window, QWidget* Owner)
{
    if (TOverTheMainWindows* Mark = OverTheMainWindowsMark(Window))
        Mark->Tell();
    else
        TellWindowOwner(Window, Owner);
}

// A window of the program's on the screen that the main window Main would have been given as its
// opener, had Main been there as it showed: a form, belonging to no window, not kept above itself.
bool ShownBeforeTheMainWindow(const QWidget* Window, const QWidget* Main)
{
    const QWindow* Handle = Window->windowHandle();
    return Window != Main && Window->isVisible() && qobject_cast<const TtvFormScreen*>(Window) != nullptr
           && !KeptAbove(Window) && !InModalShowing(Window) && !Window->isModal() && OverTheMainWindowsMark(Window) == nullptr
           && Handle != nullptr && Handle->transientParent() == nullptr;
}

// The windows kept over Main told again: Main has gone into the layer above or left it. Going into
// it, the program's main window takes the windows shown before it could belong to it (the boot shows
// the Current Qualifying strip before the main window is made): left windows of their own, they
// would stay under every window of the program in that layer, and the window manager would bring
// back the windows minimised apart with them.
void TellTheWindowsKeptOver(QWidget* Main)
{
    const auto Windows = QApplication::topLevelWidgets();
    if (Main == ApplicationMainForm() && KeptAbove(Main))
        for (QWidget* Window : Windows)
            if (ShownBeforeTheMainWindow(Window, Main))
                SetWindowOpener(Window, Main);
    for (QWidget* Window : Windows)
        if (TOverTheMainWindows* Mark = OverTheMainWindowsMark(Window); Mark != nullptr && Mark->Main() == Main)
            Mark->Tell();
}

} // namespace

void KeepOverTheMainWindows(QWidget* Window, QWidget* Main)
{
    if (Main == nullptr || Main == Window)
        return;
    MarkOverTheMainWindows(Window, Main, true);
    SetWindowOpener(Window, Main);
    if (TOverTheMainWindows* Mark = OverTheMainWindowsMark(Window))
        Mark->Tell();
}

void SetWindowOpener(QWidget* Window, QWidget* Opener, bool MakeTransient)
{
    if (Opener == nullptr || !Window->isWindow())
        return;
    // Only a dialog's tie to its opener reaches the window manager; an ordinary window asked to
    // stay above its opener is shown as one (hidden, so that nothing of it is rebuilt on screen).
    if (MakeTransient && Window->windowType() == Qt::Window && !Window->isVisible()) {
        Window->setWindowFlags((Window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog | Qt::WindowTitleHint
                               | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        Window->setProperty(MadeTransientProperty, true);
    }
    Opener->winId();
    Window->winId();
    QWindow* Handle = Window->windowHandle();
    QWindow* OpenerHandle = Opener->window()->windowHandle();
    if (Handle == nullptr || OpenerHandle == nullptr || Handle == OpenerHandle)
        return;
    Handle->setTransientParent(OpenerHandle);
    MarkOverTheMainWindows(Window, Opener, false);
    // The toolkit tells the window manager only as it maps the window: one on the screen is told now.
    if (Window->isVisible())
        TellOwnerOf(Window, Opener);
}

namespace {

// Waits for the owner of a window on the screen to be on the screen itself (its native window
// exposed), then tells the window manager whose the window is and raises it over its owner.
class TOwnerOnScreenWatch : public QObject {
public:
    static constexpr char Name[] = "tvOwnerOnScreenWatch";
    TOwnerOnScreenWatch(QWidget* Window, QWidget* Owner) : QObject(Window), FWindow(Window), FOwner(Owner)
    {
        setObjectName(QLatin1String(Name));
        Owner->installEventFilter(this);
        WatchNative();
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched == FOwner && Event->type() == QEvent::Show)
            WatchNative();
        else if (Event->type() == QEvent::Expose && FNative == Watched && FNative->isExposed())
            QTimer::singleShot(0, this, [this] { Tell(); });
        return QObject::eventFilter(Watched, Event);
    }

private:
    void WatchNative()
    {
        if (FOwner == nullptr || FNative != nullptr || FOwner->windowHandle() == nullptr)
            return;
        FNative = FOwner->windowHandle();
        FNative->installEventFilter(this);
    }
    void Tell()
    {
        if (FWindow && FOwner && FWindow->isVisible() && FOwner->isVisible()) {
            TellOwnerOf(FWindow, FOwner);
            if (!InTheLayerAboveOnly(FWindow, FOwner)) {
                FWindow->raise();
                RaiseTheBoxesBack();
            }
        }
        deleteLater();
    }

    QPointer<QWidget> FWindow;
    QPointer<QWidget> FOwner;
    QPointer<QWindow> FNative;
};

} // namespace

void TellOwnerOnceOnScreen(QWidget* Window)
{
    QWidget* Owner = Window->parentWidget() != nullptr ? Window->parentWidget()->window() : nullptr;
    if (Owner == nullptr || Owner == Window || (Owner->windowHandle() != nullptr && Owner->windowHandle()->isExposed())
        || Window->findChild<QObject*>(QLatin1String(TOwnerOnScreenWatch::Name), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    new TOwnerOnScreenWatch(Window, Owner);
}

void RestoreWindowType(QWidget* Window)
{
    if (Window->isVisible() || !Window->property(MadeTransientProperty).toBool())
        return;
    Window->setProperty(MadeTransientProperty, QVariant());
    Window->setWindowFlags((Window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
}

void KeepWaitingQuestionAbove(QWidget* Shown)
{
    QWidget* Question = WaitingQuestion();
    if (Question == nullptr || Question == Shown || Shown->isAncestorOf(Question))
        return;
    const QPointer<QWidget> Box(Question);
    const auto BackAbove = [Box] {
        if (!Box || !Box->isVisible() || Box != WaitingQuestion())
            return;
        Box->raise();
        Box->activateWindow();
    };
    // After whatever the showing's caller does next (a raise, an activation) has been asked for,
    // and again once the window has come forward: a window not mapped yet is activated, and so
    // raised, only once it is.
    QTimer::singleShot(0, Question, BackAbove);
    if (!Shown->isActiveWindow())
        RunWhenActive(Shown, BackAbove);
}

namespace {

// Waits for its window's first activation, runs its action then and goes.
// One per window: the actions asked for it run once it is active, in the order they were asked
// (two windows shown over it one after the other are raised in that order, the later on top).
class TActivationWatch : public QObject {
public:
    static void Add(QWidget* Window, std::function<void()> Action)
    {
        auto* Watch = static_cast<TActivationWatch*>(
            Window->findChild<QObject*>(QLatin1String(WatchName), Qt::FindDirectChildrenOnly));
        if (Watch == nullptr)
            Watch = new TActivationWatch(Window);
        Watch->FActions.push_back(std::move(Action));
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::WindowActivate) {
            Watched->removeEventFilter(this);
            // Actions asked from now on wait for the next activation.
            setObjectName(QString());
            deleteLater();
            // After the activation has been handled everywhere.
            QTimer::singleShot(0, parent(), [Actions = std::move(FActions)] {
                for (const std::function<void()>& Action : Actions)
                    Action();
            });
        }
        return false;
    }

private:
    static constexpr const char* WatchName = "ActivationWatch";
    explicit TActivationWatch(QWidget* Window) : QObject(Window)
    {
        setObjectName(QLatin1String(WatchName));
        Window->installEventFilter(this);
    }
    std::vector<std::function<void()>> FActions;
};

// True when Control, or a control holding it, is a command of its window (a button, a box, a
// grid, a bar, a link).
bool InACommand(const QWidget* Control);
// Raises Window, shown by the program on its own, with the windows that stand over such a window.
void RaiseOnItsOwn(QWidget* Window);

// Keeps a window the program opened on its own where the user sees it, over the main window, once
// nothing the user works in stands above it. What it comes over is decided from the program's own
// record of the window worked in, as the window it waits under hides, then each time another
// window is activated (the window manager raises a window it activates) and after each press on
// one of the main window's commands (the window manager raises the window clicked, and the window
// stands clear of them, so the click was never meant to hide it): the main window it comes over;
// a box (an error raised as the window above closed) is answered first; another window the user
// works in (a preview opened at the close, a window he opened) it waits under, until that one
// hides. It goes once the user works in it, clicks the main window elsewhere than on a command,
// or it hides.
class TForwardWhenHidden : public QObject {
public:
    // Above null: over the main window already.
    TForwardWhenHidden(QWidget* Above, QWidget* Window, QWidget* Main) : QObject(Window), FAbove(Above), FWindow(Window), FMain(Main)
    {
        // One at a time for a window: the latest showing says where it stands.
        for (QObject* Child : Window->children())
            if (auto* Other = dynamic_cast<TForwardWhenHidden*>(Child); Other != nullptr && Other != this)
                Other->Done();
        Watches().append(this);
        FForward = Above == nullptr;
        qApp->installEventFilter(this);
    }
    ~TForwardWhenHidden() override { Watches().removeAll(this); }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        switch (Event->type()) {
        case QEvent::WindowActivate:
            if (!Watched->isWidgetType() || !static_cast<QWidget*>(Watched)->isWindow())
                break;
            if (FKeysBack && Watched == FWindow.data()) {
                // The window manager's pick as the window above went, not the user's: the keys
                // go on to the window the record had under it.
                TakeBackTheKeysLater();
                break;
            }
            if (Watched == FKeysBack.data())
                FKeysBack = nullptr;
            // After the activation has been handled, the record and the window manager's raise with it.
            if (FForward)
                DecideLater();
            break;
        case QEvent::Hide:
            if (Watched == FWindow) {
                Done();
            } else if (Watched == FAbove && FAbove && !FAbove->isVisible()) {
                FForward = true;
                GiveTheKeysBack();
                DecideLater();
            }
            break;
        case QEvent::MouseButtonPress:
            // The user's own click into it, while the keys are on their way back: his choice.
            if (FKeysBack && FWindow && Watched->isWidgetType() && static_cast<QWidget*>(Watched)->window() == FWindow.data())
                FKeysBack = nullptr;
            // A click on one of the main window's commands is meant for it, and the window stands
            // clear of them: it stays over the main window. A click elsewhere in the main window
            // brings that forward, as the user chose.
            if (FForward && FMain && Watched->isWidgetType() && static_cast<QWidget*>(Watched)->window() == FMain.data()) {
                if (InACommand(static_cast<QWidget*>(Watched)))
                    DecideLater();
                else
                    Done();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The watches alive, in the order their windows were shown: raised in that order, the window
    // opened later stands over the one opened before it.
    static QList<TForwardWhenHidden*>& Watches()
    {
        static QList<TForwardWhenHidden*> List;
        return List;
    }
    void DecideLater()
    {
        QTimer::singleShot(0, this, [this] { Decide(); });
    }
    void Decide()
    {
        if (!FWindow || !FWindow->isVisible()) {
            Done();
            return;
        }
        QWidget* Worked = WorkWindow();
        if (Worked == FWindow.data() || (Worked != nullptr && FWindow->isAncestorOf(Worked))) {
            Done();
            return;
        }
        if (Worked != nullptr && IsBox(Worked))
            return;
        if (Worked != nullptr && Worked != FMain.data()) {
            // Worked in: it waits under that window, until it hides.
            RaiseOnItsOwn(FWindow);
            Worked->raise();
            FAbove = Worked;
            FForward = false;
            return;
        }
        for (TForwardWhenHidden* Watch : std::as_const(Watches()))
            if (Watch->FForward && Watch->FWindow && Watch->FWindow->isVisible())
                RaiseOnItsOwn(Watch->FWindow);
    }
    // The window above hides (closed by the user, however): the window manager hands the keys to
    // the window it finds on top, this one, never worked in. By the record, not by what the window
    // system says is active this moment: when the window hiding had the keys (worked in last), the
    // window worked in before it, now the top of the record, takes them, focused where it was.
    void GiveTheKeysBack()
    {
        if (FAbove == nullptr || !WorkedInAsItHides(FAbove))
            return;
        QWidget* Back = WorkWindow();
        if (Back == nullptr || Back == FWindow.data() || FWindow->isAncestorOf(Back) || !Back->isEnabled()
            || WaitingQuestion() != nullptr)
            return;
        FKeysBack = Back;
        FInRecord = WorkEntryIndex(FWindow) >= 0;
        Back->activateWindow();
        if (QWidget* Focus = Back->focusWidget(); Focus != nullptr && Focus->isVisible())
            Focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    // Once the record has taken the window manager's activation: it is struck out, and the window
    // the keys are going back to asked forward again, once (an activation after that is the user's).
    void TakeBackTheKeysLater()
    {
        QTimer::singleShot(0, this, [this] {
            const QPointer<QWidget> Back = std::exchange(FKeysBack, nullptr);
            if (!Back || !FWindow)
                return;
            if (const qsizetype Index = WorkEntryIndex(FWindow); Index >= 0 && !FInRecord)
                WorkRecord.removeAt(Index);
            if (Back->isVisible() && Back->isEnabled()) {
                RecordWorkWindow(Back);
                Back->activateWindow();
            }
        });
    }
    void Done()
    {
        qApp->removeEventFilter(this);
        Watches().removeAll(this);
        FForward = false;
        deleteLater();
    }
    QPointer<QWidget> FAbove;
    QPointer<QWidget> FWindow;
    QPointer<QWidget> FMain;
    bool FForward = false;
    // The window the keys go back to as the window above hides, until it has them.
    QPointer<QWidget> FKeysBack;
    bool FInRecord = false;
};

} // namespace

void RunWhenActive(QWidget* Window, std::function<void()> Action)
{
    if (Window->isActiveWindow())
        Action();
    else
        TActivationWatch::Add(Window, std::move(Action));
}

void RaiseOverOnceForward(QWidget* Window, std::function<void()> Raise)
{
    Raise();
    const quint64 Before = ShownInFrontCount;
    RunWhenActive(Window, [Window = QPointer<QWidget>(Window), Raise = std::move(Raise), Before] {
        Raise();
        // The windows shown in front since, in the order shown, over them again; the last that
        // takes input has the keys.
        QWidget* Last = nullptr;
        for (const TShownInFront& Shown : std::as_const(ShownInFront)) {
            QWidget* Later = Shown.Window;
            if (Shown.Count <= Before || Later == nullptr || Later == Window || !Later->isVisible())
                continue;
            Later->raise();
            if (Later->isEnabled() && OpenToTheUser(Later, nullptr))
                Last = Later;
        }
        if (Last != nullptr && RecordWorkWindow(Last))
            Last->activateWindow();
    });
}

namespace {

// What a control of a window is to a window placed over it: a bar (its menu bar, a tool bar docked
// in it), a small command a click or a key acts on (a button, an edit box, a combo box, a slider, a
// link), or a list (a grid, a list, a text pane: it scrolls, so what a window covers of it can be
// brought into sight); none for the rest.
enum class TCommandKind { None, Bar, Small, List };

TCommandKind CommandKindOf(const QWidget* Control)
{
    // A label is a command when it shows a link or a click on it acts (the hand over it), not a
    // caption.
    if (const auto* Label = qobject_cast<const QLabel*>(Control))
        return Label->cursor().shape() == Qt::PointingHandCursor
                       || ((Label->textInteractionFlags() & Qt::LinksAccessibleByMouse) != 0
                           && Label->text().contains(QLatin1String("<a "), Qt::CaseInsensitive))
                   ? TCommandKind::Small
                   : TCommandKind::None;
    if (qobject_cast<const QMenuBar*>(Control) != nullptr || qobject_cast<const QToolBar*>(Control) != nullptr)
        return TCommandKind::Bar;
    if (qobject_cast<const QAbstractItemView*>(Control) != nullptr || qobject_cast<const QTextEdit*>(Control) != nullptr
        || qobject_cast<const QPlainTextEdit*>(Control) != nullptr)
        return TCommandKind::List;
    if (qobject_cast<const QAbstractButton*>(Control) != nullptr || qobject_cast<const QLineEdit*>(Control) != nullptr
        || qobject_cast<const QComboBox*>(Control) != nullptr || qobject_cast<const QAbstractSpinBox*>(Control) != nullptr
        || qobject_cast<const QAbstractSlider*>(Control) != nullptr)
        return TCommandKind::Small;
    return TCommandKind::None;
}

bool InACommand(const QWidget* Control)
{
    for (const QWidget* Part = Control; Part != nullptr && !Part->isWindow(); Part = Part->parentWidget())
        if (CommandKindOf(Part) != TCommandKind::None)
            return true;
    return false;
}

struct TCommandPlace {
    QRect Rect;
    TCommandKind Kind;
    bool Typing = false;  // a box the user types into (TakesTyping)
};

bool StandsOverIt(const QWidget* Window, const QWidget* Placed);

// Where Window offers its commands on the screen, each as its rectangle and kind. A tool bar of
// Window left floating, in a small window of the tool kind of its own, is one of its bars still,
// unless it is to stand over Placed, the window being placed; the bars of Placed are not.
QList<TCommandPlace> CommandsOf(const QWidget* Window, const QWidget* Placed)
{
    QList<TCommandPlace> Commands;
    const auto Controls = Window->findChildren<QWidget*>();
    for (const QWidget* Control : Controls) {
        if (!Control->isVisible())
            continue;
        const TCommandKind Kind = CommandKindOf(Control);
        if (Kind == TCommandKind::None)
            continue;
        const QWidget* Holder = Control->window();
        if (Holder != Window
            && (Kind != TCommandKind::Bar || Holder == Placed || Holder->windowType() != Qt::Tool || Holder->isMinimized()
                || StandsOverIt(Holder, Placed)))
            continue;
        // A control inside a command already counted (a tool bar's buttons, a grid's scroll bars)
        // adds nothing.
        bool Inside = false;
        for (const QWidget* Up = Control->parentWidget(); Up != nullptr && Up != Holder && !Inside; Up = Up->parentWidget())
            Inside = CommandKindOf(Up) != TCommandKind::None;
        // Only what the window shows of it: a control beyond the edge of a window made smaller
        // than its contents is not on the screen.
        const QRect Shown = QRect(Control->mapToGlobal(QPoint(0, 0)), Control->size()) & QRect(Holder->mapToGlobal(QPoint(0, 0)), Holder->size());
        if (!Inside && !Shown.isEmpty())
            Commands << TCommandPlace{Shown, Kind, TakesTyping(Control)};
    }
    return Commands;
}

// The frame of Window on the screen; a window without a frame (a floating tool bar's) is its own.
QRect FrameOf(const QWidget* Window)
{
    if (Window->windowFlags() & Qt::FramelessWindowHint)
        return Window->geometry();
    return QRect(FramePlaceOf(Window), Window->size().grownBy(WindowFrameOf(Window)));
}

// The frames of the program's windows on the screen that Window, placed on its own beside Main,
// keeps clear of where it can: the windows shown already, by the user or by the program (the quick
// test, a results window, the emulation, Next Race Details, the strip, a tool bar left floating).
QList<QRect> OtherWindowsBeside(const QWidget* Window, const QWidget* Main)
{
    QList<QRect> Frames;
    const auto Windows = QApplication::topLevelWidgets();
    for (const QWidget* Other : Windows) {
        if (Other == Window || Other == Main || !Other->isVisible() || Other->isMinimized() || Window->isAncestorOf(Other)
            || StandsOverIt(Other, Window))
            continue;
        const Qt::WindowType Type = Other->windowType();
        if (Type == Qt::Popup || Type == Qt::ToolTip || Type == Qt::SplashScreen || Type == Qt::Desktop)
            continue;
        Frames << FrameOf(Other);
    }
    return Frames;
}

// What a place of a window covers, compared worst first: the main window's bars (the way to every
// command), the control of it the keys go to (the box typed into), its other boxes the user types
// into (Speak: a click meant for one, landing on a window opened meanwhile, sends the typing there),
// other windows of the program, the main window's small commands, its lists; then how much of those
// windows and lists; then how far the window moves.
// The windows standing over a window opened on its own (the strip, Next Race Details, a floating
// bar) come last: they will be raised over it, so covering them hides none of their commands; what
// counts there is that the window's own buttons stay out from under them.
struct TPlaceCost {
    int Bars = 0;
    int Typed = 0;
    int Typing = 0;
    int Windows = 0;
    int Small = 0;
    int Lists = 0;
    int OwnUnder = 0;
    int Over = 0;
    qint64 Area = 0;
    int Distance = 0;
    bool operator<(const TPlaceCost& Other) const
    {
        return std::tie(Bars, Typed, Typing, Windows, Small, Lists, OwnUnder, Over, Area, Distance)
               < std::tie(Other.Bars, Other.Typed, Other.Typing, Other.Windows, Other.Small, Other.Lists, Other.OwnUnder,
                          Other.Over, Other.Area, Other.Distance);
    }
};

qint64 AreaOf(const QRect& Rect) { return Rect.isEmpty() ? 0 : qint64(Rect.width()) * Rect.height(); }

// The frames of the windows on the screen that will stand over Window once it is raised on its own
// (StandOverWindowsOpenedOnTheirOwn).
QList<QRect> WindowsStandingOver(const QWidget* Window)
{
    QList<QRect> Frames;
    StandingOver.removeIf([](const QPointer<QWidget>& Over) { return Over.isNull(); });
    for (const QPointer<QWidget>& Over : std::as_const(StandingOver))
        if (Over->isVisible() && !Over->isMinimized() && StandsOverIt(Over, Window))
            Frames << FrameOf(Over);
    return Frames;
}

// True when Window, one of the windows that stand over a window opened on its own, will be raised
// over Placed: not over a window to be read, nor over a box.
bool StandsOverIt(const QWidget* Window, const QWidget* Placed)
{
    // Docked into the main window, Next Race Details is one of its controls, not a window over others.
    return Placed != nullptr && Window != Placed && Window->isWindow() && !Placed->isAncestorOf(Window)
           && StandsOverWindowsOpenedOnTheirOwn(Window)
           && !StandsOverWindowsOpenedOnTheirOwn(Placed) && !ShownToBeRead(Placed) && !IsBox(Placed)
           && !IsQuestionBox(Placed);
}

// The windows standing over the windows opened on their own raised over Placed, one of those, where
// they overlap it, Except (the window worked in) left where it is: true when one was raised. Those
// kept above on their own (a floating tool bar kept on top) last: in the layer they share with the
// others over a main window kept above, they stay over them (Next Race Details, the strip), as they
// do over every window where they have that layer to themselves.
bool RaiseTheStandingOver(const QWidget* Placed, const QWidget* Except)
{
    bool Raised = false;
    const QRect Framed = FrameOf(Placed);
    const QList<QPointer<QWidget>> Over = StandingOver;
    for (const bool Kept : {false, true})
        for (const QPointer<QWidget>& Standing : Over)
            if (Standing && KeptAbove(Standing) == Kept && Standing != Except && Standing->isVisible()
                && !Standing->isMinimized() && StandsOverIt(Standing, Placed) && FrameOf(Standing).intersects(Framed)
                && !InTheLayerAboveOnly(Standing, Placed)) {
                Standing->raise();
                Raised = true;
            }
    return Raised;
}

// The windows kept above on their own (a floating tool bar kept on top) raised again over Placed,
// just raised, where they overlap it in the layer they share with it (a main window kept above takes
// the program's windows into theirs); elsewhere the window manager keeps them over it already. Not
// over a window kept above itself, nor over a box. The main window kept above, raised, takes the
// program's windows along in an order of the window manager's own: they are raised over them all.
void KeepTheKeptAboveOverIt(const QWidget* Placed)
{
    const QWidget* Main = ApplicationMainForm();
    const bool Along = Placed == Main && KeptAbove(Placed);
    if (StandsOverEveryWindow(Placed) || (!Along && (KeptAbove(Placed) || !InTheLayerAbove(Placed))))
        return;
    const QRect Framed = FrameOf(Placed);
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Window : Windows)
        if (Window != Placed && Window != Main && Window->isVisible() && !Window->isMinimized() && KeptAbove(Window)
            && (Along || FrameOf(Window).intersects(Framed)))
            Window->raise();
}

void RaiseOnItsOwn(QWidget* Window)
{
    Window->raise();
    // The window the user works in stays uncovered.
    if (WorkWindow() != Window)
        RaiseTheStandingOver(Window, nullptr);
    RaiseTheBoxesBack();
}

// Worked and, where it is a box waiting, the windows it was opened from by the record, which are
// worked in with it, the first opener first.
QList<QWidget*> WorkedWith(QWidget* Worked)
{
    QList<QWidget*> Front;
    for (QWidget* Window = Worked; Window != nullptr && !Front.contains(Window) && Front.size() <= WorkRecord.size();) {
        Front.prepend(Window);
        const qsizetype Index = WorkEntryIndex(Window);
        QWidget* Owner = Index >= 0 && WorkRecord.at(Index).Box ? WorkRecord.at(Index).Owner.data() : nullptr;
        Window = Owner != nullptr && Owner->isVisible() ? Owner : nullptr;
    }
    return Front;
}

// The windows standing over a window the program opened on its own raised over it again, unless the
// user works in it (clicked into it, it came over them as he chose). The window manager raises the
// window it activates or that is clicked, and a main window kept above takes the program's windows
// along in an order of its own (under openbox its tool windows, Next Race Details and a floating
// bar, under the others): what stands where comes from the program's record, as it does for a
// window opened on its own, never from the window manager's last restacking. The window worked in
// and a question waiting stay over them, the windows kept above on their own over the window worked in.
void StandOverAgain()
{
    QWidget* Worked = WorkWindow();
    // Nothing comes between a box waiting and the windows it was opened from.
    const QList<QWidget*> Front = WorkedWith(Worked);
    bool Raised = false;
    OpenedOnTheirOwn.removeIf([](const QPointer<QWidget>& Opened) { return Opened.isNull(); });
    const QList<QPointer<QWidget>> Opened = OpenedOnTheirOwn;
    for (const QPointer<QWidget>& Window : Opened) {
        if (Window && Window->isVisible() && !Window->isMinimized() && !Front.contains(Window.data())
            && (Worked == nullptr || !Window->isAncestorOf(Worked)))
            Raised = RaiseTheStandingOver(Window, Worked) || Raised;
    }
    if (!Raised)
        return;
    for (QWidget* Window : std::as_const(Front))
        if (Window != ApplicationMainForm() && !StandsOverWindowsOpenedOnTheirOwn(Window)) {
            Window->raise();
            KeepTheKeptAboveOverIt(Window);
        }
    RaiseTheBoxesBack();
}

// Once the activation or press being handled has been handled everywhere, the record with it.
void StandOverAgainLater()
{
    static bool Pending = false;
    if (Pending || qApp == nullptr)
        return;
    Pending = true;
    QTimer::singleShot(0, qApp, [] {
        Pending = false;
        StandOverAgain();
    });
}

// The window manager gave Window the keys by its own doing and raised it so (a click on its title
// bar, which the program does not see, also on the window that has the keys already; a box as it
// maps, which it raises with the window the box was opened from while it belongs to it): what
// stands over it by the program's record stands over it again, as after a click on it.
void KeysGivenByTheWindowManager(QWidget* Window)
{
    const QPointer<QWidget> Given(Window);
    QTimer::singleShot(0, qApp, [Given] {
        StandOverAgain();
        if (Given && Given->isVisible() && !Given->isMinimized()) {
            const QList<QWidget*> Raised = WorkedWith(Given);
            for (QWidget* With : Raised)
                KeepTheKeptAboveOverIt(With);
            RaiseTheBoxesBack();
        }
    });
}

// Window, shown by the program on its own while Main is on the screen, is moved where its frame
// covers none of Main's commands (its menu, tool bars, buttons, boxes, grids) and none of the
// program's other windows on the screen: a click or a key meant for them never lands on it. Of
// the places in the work area clear of them all, the one nearest where it stands. Where the work
// area has none (a maximised main window on a small screen), the place that covers the least: no
// bar, not the box the user types into nor another he may click to type into, no other window
// where it can, then the fewest small commands the user clicks, then the fewest grids and lists
// (they scroll) and the least of them; the windows that will stand over it (the strip, Next Race
// Details, a floating bar) last, its own buttons kept out from under them where it can.
// Wherever it stands, its frame stands wholly in the work area: a window taller or wider than the
// work area is made smaller to fit where it can, else it stands at the work area's top left.
void PlaceOnceClearOfTheCommandsOf(QWidget* Window, const QWidget* Main)
{
    if (Main == nullptr || !Main->isVisible() || Main->isMinimized())
        return;
    const QRect Area = CurrentScreenGeometry().WorkArea;
    // Too large for the work area, frame included: made to fit first (never below the least size
    // its controls take), so that no place leaves part of it off the screen.
    {
        const QMargins Frame = WindowFrameOf(Window);
        const QSize Fitting(std::min(Window->width(), Area.width() - Frame.left() - Frame.right()),
                            std::min(Window->height(), Area.height() - Frame.top() - Frame.bottom()));
        const QSize Least = Window->minimumSize().expandedTo(Window->minimumSizeHint());
        const QSize Size = Fitting.expandedTo(Least).boundedTo(Window->maximumSize());
        if (Size != Window->size())
            Window->resize(Size);
    }
    const QList<TCommandPlace> Commands = CommandsOf(Main, Window);
    const QList<QRect> Others = OtherWindowsBeside(Window, Main);
    const QList<QRect> Over = WindowsStandingOver(Window);
    const QRect Framed = FrameOf(Window);
    QList<QRect> OwnButtons;
    for (const TCommandPlace& Own : CommandsOf(Window, Window))
        if (Own.Kind == TCommandKind::Small)
            OwnButtons << Own.Rect;
    const QWidget* Keys = Main->focusWidget();
    const QRect TypedInto = Keys != nullptr && Keys->isVisible() && TakesTyping(Keys)
                                ? QRect(Keys->mapToGlobal(QPoint(0, 0)), Keys->size())
                                : QRect();
    const auto CostOf = [&](const QRect& Place) {
        TPlaceCost Cost;
        Cost.Typed = Place.intersects(TypedInto) ? 1 : 0;
        for (const QRect& Other : Others)
            if (const QRect Covered = Place & Other; !Covered.isEmpty()) {
                ++Cost.Windows;
                Cost.Area += AreaOf(Covered);
            }
        const QPoint Shift = Place.topLeft() - Framed.topLeft();
        for (const QRect& Standing : Over)
            if (const QRect Covered = Place & Standing; !Covered.isEmpty()) {
                ++Cost.Over;
                Cost.Area += AreaOf(Covered);
                for (const QRect& Button : std::as_const(OwnButtons))
                    Cost.OwnUnder += Button.translated(Shift).intersects(Standing) ? 1 : 0;
            }
        for (const TCommandPlace& Command : Commands) {
            const QRect Covered = Place & Command.Rect;
            if (Covered.isEmpty())
                continue;
            switch (Command.Kind) {
            case TCommandKind::Bar: ++Cost.Bars; break;
            case TCommandKind::Small:
                ++Cost.Small;
                Cost.Typing += Command.Typing ? 1 : 0;
                break;
            case TCommandKind::List:
                ++Cost.Lists;
                Cost.Area += AreaOf(Covered);
                break;
            case TCommandKind::None: break;
            }
        }
        Cost.Distance = std::abs(Place.left() - Framed.left()) + std::abs(Place.top() - Framed.top());
        return Cost;
    };
    // The places a window may take: its frame wholly in the work area; one wider or taller than
    // the work area stands at its left or top.
    const int RightMost = std::max(Area.left(), Area.right() + 1 - Framed.width());
    const int BottomMost = std::max(Area.top(), Area.bottom() + 1 - Framed.height());
    const bool InArea = Framed.left() == std::clamp(Framed.left(), Area.left(), RightMost)
                        && Framed.top() == std::clamp(Framed.top(), Area.top(), BottomMost);
    const TPlaceCost Here = CostOf(Framed);
    if (InArea && Here.Bars == 0 && Here.Typed == 0 && Here.Typing == 0 && Here.Windows == 0 && Here.Small == 0 && Here.Lists == 0
        && Here.Over == 0)
        return;
    // The places worth trying: against an edge of the work area, of a command or of another
    // window, on each axis.
    QList<int> Lefts{Framed.left(), Area.left(), RightMost};
    QList<int> Tops{Framed.top(), Area.top(), BottomMost};
    const auto AddEdges = [&](const QRect& Rect) {
        Lefts << Rect.right() + 1 << Rect.left() - Framed.width() << Rect.left() << Rect.right() + 1 - Framed.width();
        Tops << Rect.bottom() + 1 << Rect.top() - Framed.height() << Rect.top() << Rect.bottom() + 1 - Framed.height();
    };
    for (const TCommandPlace& Command : Commands)
        AddEdges(Command.Rect);
    for (const QRect& Other : Others)
        AddEdges(Other);
    for (const QRect& Standing : Over) {
        AddEdges(Standing);
        // Its own buttons just clear of the window standing over it, on either side.
        for (const QRect& Button : std::as_const(OwnButtons)) {
            const QPoint Offset = Button.topLeft() - Framed.topLeft();
            Lefts << Standing.right() + 1 - Offset.x() << Standing.left() - Button.width() - Offset.x();
            Tops << Standing.bottom() + 1 - Offset.y() << Standing.top() - Button.height() - Offset.y();
        }
    }
    AddEdges(TypedInto);
    const auto Sorted = [](QList<int>& Values, int Low, int High) {
        for (int& Value : Values)
            Value = std::clamp(Value, Low, High);
        std::sort(Values.begin(), Values.end());
        Values.erase(std::unique(Values.begin(), Values.end()), Values.end());
    };
    Sorted(Lefts, Area.left(), RightMost);
    Sorted(Tops, Area.top(), BottomMost);
    std::optional<QPoint> Best;
    TPlaceCost BestCost;
    for (const int Left : std::as_const(Lefts))
        for (const int Top : std::as_const(Tops)) {
            const QRect Place(QPoint(Left, Top), Framed.size());
            const TPlaceCost Cost = CostOf(Place);
            if (!Best || Cost < BestCost) {
                Best = Place.topLeft();
                BestCost = Cost;
            }
        }
    if (Best && *Best != Framed.topLeft())
        MoveFrameTo(Window, *Best);
}

constexpr char ClearKeepingName[] = "TarvexClearKeeping";

// A window placed clear of the commands by the program stays so while the main window still
// moves or changes size or state (put in its place after the start-up wizard, maximised), and
// while it changes size itself: it is placed again once they have settled.
// Until the user takes it (it becomes active: clicked, or dragged by its title bar) or it is
// hidden: from then on its place is the user's.
class TClearKeeping : public QObject {
public:
    TClearKeeping(QWidget* Window, const QWidget* Main) : QObject(Window), FWindow(Window)
    {
        setObjectName(QLatin1String(ClearKeepingName));
        FAgain.setSingleShot(true);
        // Once a window that moves or sizes has come to rest (a drag, a layout growing).
        FAgain.setInterval(120);
        connect(&FAgain, &QTimer::timeout, this, [this] { Again(); });
        Window->installEventFilter(this);
        Keep(Main);
    }
    // Only the main window itself moving, sizing or changing state moves the commands the window
    // stands clear of. Another window coming or going, or a control of the main window shown or
    // hidden as it does, never moves it: a window the user may be about to click must not jump
    // under the pointer (one opened later is placed clear of it instead).
    void Keep(const QWidget* Main)
    {
        if (FMain == Main)
            return;
        if (FMain)
            const_cast<QWidget*>(FMain.data())->removeEventFilter(this);
        FMain = Main;
        const_cast<QWidget*>(Main)->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        const QEvent::Type Type = Event->type();
        if (Watched == FWindow) {
            if (Type == QEvent::WindowActivate || Type == QEvent::Hide) {
                FAgain.stop();
                if (FMain)
                    const_cast<QWidget*>(FMain.data())->removeEventFilter(this);
                FWindow->removeEventFilter(this);
                deleteLater();
            } else if (Type == QEvent::Resize)
                FAgain.start();
        } else if (Watched == FMain && (Type == QEvent::Move || Type == QEvent::Resize || Type == QEvent::WindowStateChange))
            FAgain.start();
        return false;
    }

private:
    void Again()
    {
        if (FMain && FWindow->isVisible()) {
            PlaceOnceClearOfTheCommandsOf(FWindow, FMain);
        }
    }

    QWidget* FWindow;
    QPointer<const QWidget> FMain;
    QTimer FAgain;
};

void PlaceClearOfTheCommandsOf(QWidget* Window, const QWidget* Main)
{
    PlaceOnceClearOfTheCommandsOf(Window, Main);
    if (Main == nullptr || !Window->isVisible())
        return;
    if (auto* Keeping = Window->findChild<TClearKeeping*>(QLatin1String(ClearKeepingName), Qt::FindDirectChildrenOnly))
        Keeping->Keep(Main);
    else if (!Window->isActiveWindow())
        new TClearKeeping(Window, Main);
}

} // namespace

TActingOnItsOwn::TActingOnItsOwn() { ++ActingOnItsOwnDepth; }

TActingOnItsOwn::~TActingOnItsOwn() { --ActingOnItsOwnDepth; }

bool ActingOnItsOwn() { return ActingOnItsOwnDepth > 0; }

namespace {

// True when Window's frame, where it stands, covers none of Other's commands, rows and grids.
bool CoversNoCommandOf(const QWidget* Window, const QWidget* Other)
{
    const QRect Framed = FrameOf(Window);
    const QList<TCommandPlace> Commands = CommandsOf(Other, Window);
    return std::none_of(Commands.cbegin(), Commands.cend(), [&Framed](const TCommandPlace& Command) {
        return Framed.intersects(Command.Rect);
    });
}

// Raised over the other windows, but never over Worked, the window the user works in: Window
// stands just under it, and comes forward when that window closes.
void WaitUnderTheWorked(QWidget* Window, QWidget* Worked, QWidget* Main)
{
    const QPointer<QWidget> Shown(Window);
    const QPointer<QWidget> Above(Worked);
    const auto KeepUnder = [Shown, Above] {
        if (Shown && Above && Shown->isVisible() && Above->isVisible()) {
            RaiseOnItsOwn(Shown);
            Above->raise();
        }
    };
    KeepUnder();
    RunOnceFramed(Window, KeepUnder);
    new TForwardWhenHidden(Above, Window, Main);
}

// Shown in front, the place Window stands at: in sight (taking the keys, over Main, or over the
// window worked in), or waiting just under the window worked in.
bool ShowInFrontOf(QWidget* Window, QWidget* Main, bool ToBeRead)
{
    // Opened on a command of the user's it is the window worked in from now on. Opened by the
    // program on its own, the keys stay where the user works: in the main window (typed into as
    // the quick test opens on the clock) as in any other (the results window the race left).
    // A question waiting for its answer keeps them in any case.
    const QWidget* Worked = WorkWindow();
    const bool LeftWithOther = ActingOnItsOwn() && Worked != nullptr && Worked != Window && !Window->isAncestorOf(Worked);
    const bool Elsewhere = LeftWithOther && Worked != Main;
    const bool BesideMain = LeftWithOther && Worked == Main;
    const bool TakeKeys = !LeftWithOther && WaitingQuestion() == nullptr;
    const bool Showing = !Window->isVisible();
    OpenedOnTheirOwn.removeAll(Window);
    if (ActingOnItsOwn() && Window != Main)
        OpenedOnTheirOwn.append(Window);
    Window->setProperty(ShownToBeReadProperty, ToBeRead ? QVariant(true) : QVariant());
    if (Showing) {
        // Mapped without the keys unless it is to have them: the window manager would otherwise
        // give them to a window it maps.
        const bool Attribute = Window->testAttribute(Qt::WA_ShowWithoutActivating);
        QWindow* Handle = Window->windowHandle();
        const QVariant Told = Handle != nullptr ? Handle->property(WithoutActivatingProperty) : QVariant();
        Window->setAttribute(Qt::WA_ShowWithoutActivating, !TakeKeys);
        if (Handle != nullptr)
            Handle->setProperty(WithoutActivatingProperty, !TakeKeys);
        Window->show();
        // Later showings are its own business again.
        Window->setAttribute(Qt::WA_ShowWithoutActivating, Attribute);
        if (QWindow* Shown = Window->windowHandle())
            Shown->setProperty(WithoutActivatingProperty, Told.isValid() ? Told : QVariant(Attribute));
    }
    // A window to be read, opened while the user works in another window than Main (the race
    // screen as a race starts), stands over that window too where it covers none of its commands,
    // rows and grids (a screen with room beside it): the user sees it open, and every lap and key
    // still counts there. Where it would cover any, it waits under that window as any other.
    bool OverTheWorked = false;
    if (ToBeRead && Elsewhere && ActingOnItsOwn()) {
        PlaceClearOfTheCommandsOf(Window, Worked);
        OverTheWorked = CoversNoCommandOf(Window, Worked);
    }
    const QWidget* ClearOf = OverTheWorked ? Worked : Main;
    if (ActingOnItsOwn() && Window != Main) {
        // Opened by the program on its own, it covers none of the main window's commands (of the
        // window worked in, when it stands over that): a click meant for them never lands on it.
        // Placed again once the window manager has framed it, which may have placed it anew.
        PlaceClearOfTheCommandsOf(Window, ClearOf);
        RunOnceFramed(Window, [Shown = QPointer<QWidget>(Window), ClearOf = QPointer<const QWidget>(ClearOf)] {
            if (Shown && ClearOf && Shown->isVisible())
                PlaceClearOfTheCommandsOf(Shown, ClearOf);
        });
    }
    Window->raise();
    if (TakeKeys) {
        Window->activateWindow();
        NoteWorkWindow(Window);
    } else if (OverTheWorked) {
        // Over it still once the window manager has framed it (it stacks a window it maps anew).
        RunOnceFramed(Window, [Shown = QPointer<QWidget>(Window)] {
            if (Shown && Shown->isVisible())
                Shown->raise();
        });
    } else if (Elsewhere) {
        WaitUnderTheWorked(Window, const_cast<QWidget*>(Worked), Main);
    } else if (BesideMain) {
        RaiseOnItsOwn(Window);
        new TForwardWhenHidden(nullptr, Window, Main);
        // Over the main window, where the user sees it (clear of its commands, above); over it
        // still once the main window the program has asked forward (the window closed above it
        // handing it the keys back) has come forward. Both raises come late: by then the user may
        // work in a window opened meanwhile (the automatic start's setup screen or race), which
        // stays in front, and this one waits under it.
        const auto Forward = [Shown = QPointer<QWidget>(Window), Main = QPointer<QWidget>(Main)] {
            if (!Shown || !Main || !Shown->isVisible())
                return;
            QWidget* Now = WorkWindow();
            if (Now != nullptr && Now != Main.data() && Now != Shown.data() && !Shown->isAncestorOf(Now))
                WaitUnderTheWorked(Shown, Now, Main);
            else
                RaiseOnItsOwn(Shown);
        };
        if (!Main->isActiveWindow())
            RunWhenActive(Main, Forward);
        else if (Showing)
            // The window manager stacks a window it maps without the keys as it sees fit: raised
            // once framed, a window opened later stands over one opened before it (the results
            // over the quick test the race's close opened first).
            RunOnceFramed(Window, Forward);
    }
    KeepWaitingQuestionAbove(Window);
    return !Elsewhere || OverTheWorked;
}

} // namespace

void ShowInFront(QWidget* Window, QWidget* Main) { ShowInFrontOf(Window, Main, false); }

void StandOverWindowsOpenedOnTheirOwn(QWidget* Window)
{
    if (!StandsOverWindowsOpenedOnTheirOwn(Window))
        StandingOver.append(Window);
}

bool StandsOverWindowsOpenedOnTheirOwn(const QWidget* Window)
{
    return std::any_of(StandingOver.cbegin(), StandingOver.cend(), [Window](const QPointer<QWidget>& Over) { return Over == Window; });
}

bool ShowToBeRead(QWidget* Window, QWidget* Main) { return ShowInFrontOf(Window, Main, true); }

void MarkShownToBeRead(QWidget* Window) { Window->setProperty(ShownToBeReadProperty, true); }

void HideOnItsOwn(QWidget* Window)
{
    WatchActivations();
    // Hidden while it has the keys, by the record: the window below it takes them first, focused
    // where it was, before the window manager would choose one as this one goes. A question
    // waiting for its answer keeps them.
    if (Window->isVisible() && WorkWindow() == Window && WaitingQuestion() == nullptr)
        if (QWidget* Back = TopWorkWindow(Window); Back != nullptr && Back->isEnabled()) {
            RecordWorkWindow(Back);
            Back->activateWindow();
            if (QWidget* Focus = Back->focusWidget(); Focus != nullptr && Focus->isVisible())
                Focus->setFocus(Qt::ActiveWindowFocusReason);
        }
    Window->hide();
}
