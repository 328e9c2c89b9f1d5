#include "kit/tvWindowUtilities.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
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

QWidget* WindowOpener(const QWidget* Window, QWidget* Fallback)
{
    QWidget* Modal = QApplication::activeModalWidget();
    if (Modal != nullptr && Modal != Window && !Window->isAncestorOf(Modal))
        return Modal;
    return Fallback != Window ? Fallback : nullptr;
}

void SetWindowOpener(QWidget* Window, QWidget* Opener)
{
    if (Opener == nullptr || !Window->isWindow())
        return;
    Opener->winId();
    Window->winId();
    QWindow* Handle = Window->windowHandle();
    QWindow* OpenerHandle = Opener->window()->windowHandle();
    if (Handle != nullptr && OpenerHandle != nullptr && Handle != OpenerHandle)
        Handle->setTransientParent(OpenerHandle);
}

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
