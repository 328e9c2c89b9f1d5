/*
 * Filters the events of the whole application and acts on right clicks with Ctrl or Shift and on
 * key presses; what it does not use goes on to the widget. A key press passes through in a fixed
 * order: help, the back-doors button, the reminders, then the grid walk. Help looks for its
 * context from the control in use up through its parents and opens the manual there.
 */
#include "shell/ApplicationHook.h"
#include "shell/HelpContexts.h"

#include "kit/tvVirtualKeys.h"
#include "progression/ReminderMessages.h"
#include "shell/BootProcess.h"
#include "shell/GridNavigation.h"
#include "shell/QuitProg.h"

#include "model/InstallationFolders.h"
#include "shell/MainMenuCommands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QToolBar>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

TApplicationMessageHook::TApplicationMessageHook(std::function<void()> BackDoors,
                                                 std::function<QWidget*()> BackDoorButton, QObject* Parent)
    : QObject(Parent), FBackDoors(std::move(BackDoors)), FBackDoorButton(std::move(BackDoorButton))
{
    qApp->installEventFilter(this);
}

TApplicationMessageHook::~TApplicationMessageHook()
{
    // qApp is null once the application object is gone, which can be the case when the hook is
    // destroyed after it.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TApplicationMessageHook::eventFilter(QObject* Watched, QEvent* Event)
{
    // The type check is what makes the cast below valid, as the filter also sees events of objects
    // that are not widgets.
    if (QCoreApplication::closingDown() || !Watched->isWidgetType())
        return false;
    auto* Target = static_cast<QWidget*>(Watched);

    if (Event->type() == QEvent::MouseButtonPress) {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (Mouse->button() != Qt::RightButton)
            return false;
        if (Mouse->modifiers() & Qt::ControlModifier) {
            // Without WizardMode a Ctrl + right click is not used up here: it goes on to the Shift
            // test and, without Shift, to the widget.
            if (WizardMode) {
                QuitProg(QStringLiteral("W"));
                return true;
            }
        }
        if (Mouse->modifiers() & Qt::ShiftModifier) {
            if (FBackDoors)
                FBackDoors();
            return true;
        }
        return false;
    }

    if (Event->type() == QEvent::KeyRelease && !FShowingReminders) {
        // A press is remembered by its address only, which a later event may get again; forgetting
        // it on release keeps a new press from being taken for the old one. Releases inside a
        // reminder's dialog are passed over, because the outer press may still be on its way to
        // the parents.
        FKeyLookedAt = nullptr;
        FKeyReceiver = nullptr;
    }
    if (Event->type() != QEvent::KeyPress || AlreadyLookedAt(Event, Target))
        return false;
    // A key the focus widget leaves goes on to its parents: the hook looks at it once.
    QWidget* Active = QApplication::focusWidget();
    if (Active && Active != Target)
        return false;
    // Without a focus the window takes the key; the hook looks at it there only.
    if (!Active && !Target->isWindow())
        return false;
    if (!Active)
        Active = Target;
    if (!FShowingReminders) {
        FKeyLookedAt = Event;
        FKeyReceiver = Target;
    }
    auto* Key = static_cast<QKeyEvent*>(Event);
    const int VirtualKey = VirtualKeyOf(Key->key());
    if (VirtualKey == VK_F1 && Key->modifiers() == Qt::NoModifier) {
        ApplicationOnHelp(HelpContextCommand);
        return true;
    }

    // Shift over the button opens the menu but does not use up the key: the press still goes on to
    // the steps below.
    if (VirtualKey == VK_SHIFT && FBackDoorButton) {
        QWidget* Button = FBackDoorButton();
        if (Button && Button->isVisible() && Button->rect().contains(Button->mapFromGlobal(QCursor::pos())) && FBackDoors)
            FBackDoors();
    }
    if ((Key->modifiers() & Qt::ControlModifier) && VirtualKey != VK_CONTROL && VirtualKey != 0) {
        // The reminders' dialogs run the event loop: the control may be gone when they close.
        const QPointer<QWidget> Kept(Active);
        // A Ctrl key pressed in a reminder's dialog comes through here again. Only the outermost
        // call clears the flag, so it stays set until the first dialog is done.
        const bool Outer = !FShowingReminders;
        FShowingReminders = true;
        CheckForMessages(QLatin1Char('K'), uint16_t(VirtualKey), 0);
        if (Outer)
            FShowingReminders = false;
        if (!Kept)
            return false;
    }
    return GridNavigationKey(Active, VirtualKey);
}

bool TApplicationMessageHook::AlreadyLookedAt(const QEvent* Key, QWidget* Target)
{
    // The focus may have moved meanwhile (a reminder's dialog came and went), so the focus cannot
    // tell a key passed on from a new one: the receiver it was looked at on can.
    return Key == FKeyLookedAt && FKeyReceiver && FKeyReceiver != Target && Target->isAncestorOf(FKeyReceiver);
}

int HelpContextOf(QWidget* Control, const QPoint& GlobalPos)
{
    if (Control == nullptr)
        return 0;
    if (auto* Bar = qobject_cast<QToolBar*>(Control)) {
        if (QWidget* Button = Bar->childAt(Bar->mapFromGlobal(GlobalPos)))
            Control = Button;
    }
    for (QWidget* W = Control; W != nullptr; W = W->parentWidget()) {
        // A property that is not set reads as 0, and then the class and object name are tried
        // before going on to the parent.
        int Context = W->property(HelpContextProperty).toInt();
        if (Context == 0)
            Context = HelpContextOfName(ClassNameOf(*W), W->objectName());
        if (Context != 0)
            return Context;
    }
    return 0;
}

int ApplicationOnHelp(int Command)
{
    const QString Manual = QDir(HelpFiles).filePath(ManualFileName);
    if (HelpFiles.isEmpty() || !QFile::exists(Manual) ||
        (Command != HelpContextCommand && Command != HelpContextPopupCommand))
        return 0;
    const QPoint Pointer = QCursor::pos();
    QWidget* Control = QApplication::focusWidget();
    if (Control == nullptr)
        Control = QApplication::widgetAt(Pointer);
    ShowHelpAnchor(Manual, QString::number(HelpContextOf(Control, Pointer)));
    return 0;
}
