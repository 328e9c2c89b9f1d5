#include "kit/tvWindowUtilities.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

TSeam<TBeepRoutine> BeepRoutine;

namespace {

// The help viewer's window class: help stays readable while the other windows are locked.
constexpr const char* HelpViewerClass = "THelpViaHTMLForm";
// The property that marks a reading box.
constexpr const char* ReadingBoxProperty = "TarvexReadingBox";
// The property that marks a window standing beside the others to be read.
constexpr const char* SideWindowProperty = "TarvexSideWindow";
// The property that marks a box of questions and messages.
constexpr const char* QuestionBoxProperty = "TarvexQuestionBox";

} // namespace

void DisableAllForms(QWidget* Keep)
{
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Window : Windows) {
        if (Window->isVisible() && Window != Keep && !Window->inherits(HelpViewerClass))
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

QLabel* WrappedLabel(const QString& Text, QWidget* Parent)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setWordWrap(true);
    return Label;
}

namespace {

struct TModalShowing {
    QPointer<QWidget> Window;
    bool Question = false;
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

} // namespace

void BeginModalShowing(QWidget* Window, bool Question)
{
    EndModalShowing(Window);
    ModalShowings.append({Window, Question});
}

void EndModalShowing(QWidget* Window)
{
    ModalShowings.removeIf([Window](const TModalShowing& Showing) { return Showing.Window.isNull() || Showing.Window == Window; });
}

bool InModalShowing(const QWidget* Window) { return ModalShowingIndex(Window) >= 0; }

void MarkAsQuestionBox(QWidget* Box) { Box->setProperty(QuestionBoxProperty, true); }

bool IsQuestionBox(const QWidget* Box) { return Box->property(QuestionBoxProperty).toBool(); }

bool ModalShowingOpen(const QWidget* Window) { return ModalShowingBelow(-1, Window) >= 0; }

QWidget* WaitingQuestion()
{
    const qsizetype Top = ModalShowingBelow(-1, nullptr);
    return Top >= 0 && ModalShowings.at(Top).Question ? ModalShowings.at(Top).Window.data() : nullptr;
}

QWidget* RaisedFrom(const QWidget* Window, QWidget* Fallback)
{
    QWidget* Active = QApplication::activeWindow();
    // Only a window the user works in counts: not a tool window or a strip standing beside the
    // others, which the boot raises last, nor the splash, which goes while the box may still wait.
    const bool WorkWindow = Active != nullptr && (Active->windowType() == Qt::Window || Active->windowType() == Qt::Dialog)
                            && !Active->property(SideWindowProperty).toBool();
    if (WorkWindow && Active != Window && (Window == nullptr || !Window->isAncestorOf(Active)) && Active->isVisible()
        && !Active->property(ReadingBoxProperty).toBool())
        return Active;
    return Fallback != Window && Fallback != nullptr && Fallback->isVisible() ? Fallback : nullptr;
}

QWidget* WindowOpener(const QWidget* Window, QWidget* Fallback)
{
    if (Fallback == Window)
        Fallback = nullptr;
    if (const qsizetype Own = ModalShowingIndex(Window); Own >= 0)
        return ModalOwner(Own, Fallback);
    if (const qsizetype Top = ModalShowingBelow(-1, Window); Top >= 0)
        return ModalShowings.at(Top).Question ? QuestionOwner(Top, Fallback) : ModalShowings.at(Top).Window.data();
    QWidget* Modal = QApplication::activeModalWidget();
    if (Modal != nullptr && Modal != Window && !Window->isAncestorOf(Modal))
        return Modal;
    return Fallback;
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
    if (Handle != nullptr && OpenerHandle != nullptr && Handle != OpenerHandle)
        Handle->setTransientParent(OpenerHandle);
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
class TActivationWatch : public QObject {
public:
    TActivationWatch(QWidget* Window, std::function<void()> Action) : QObject(Window), FAction(std::move(Action))
    {
        Window->installEventFilter(this);
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::WindowActivate) {
            Watched->removeEventFilter(this);
            deleteLater();
            // After the activation has been handled everywhere.
            QTimer::singleShot(0, parent(), FAction);
        }
        return false;
    }

private:
    std::function<void()> FAction;
};

} // namespace

void RunWhenActive(QWidget* Window, std::function<void()> Action)
{
    if (Window->isActiveWindow())
        Action();
    else
        new TActivationWatch(Window, std::move(Action));
}

void ShowInFront(QWidget* Window, QWidget* Main)
{
    if (!Window->isVisible() && Main != nullptr && Main != Window && Main->isVisible())
        SetWindowOpener(Window, Main, true);
    Window->show();
    Window->raise();
    if (WaitingQuestion() == nullptr)
        Window->activateWindow();
    KeepWaitingQuestionAbove(Window);
}

void MarkAsSideWindow(QWidget* Window) { Window->setProperty(SideWindowProperty, true); }

void MarkAsReadingBox(QWidget* Box) { Box->setProperty(ReadingBoxProperty, true); }

void KeepReadingBoxesAbove(QWidget* Shown)
{
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Box : Windows) {
        if (Box == Shown || !Box->property(ReadingBoxProperty).toBool() || !Box->isVisible())
            continue;
        // A box locked behind a modal window waits there with the rest.
        if (!Box->isEnabled() || (QApplication::activeModalWidget() != nullptr && QApplication::activeModalWidget() != Box))
            continue;
        SetWindowOpener(Box, Shown);
        // After the showing has made the new window active.
        QTimer::singleShot(0, Box, [Box] {
            if (!Box->isVisible() || !Box->isEnabled())
                return;
            Box->raise();
            Box->activateWindow();
        });
    }
}
