/*
 * Filters the events of the whole application so that a wheel turn reaches a value control only
 * when the focus is on it or inside it. As a control is polished, the filter takes away its focus
 * by wheel; later, each turn over an unfocused control is withheld from it and left unaccepted,
 * for its parents to use.
 */
#include "kit/tvWheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

class TWheelGuardFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        const QEvent::Type Type = Event->type();
        if (Type != QEvent::Wheel && Type != QEvent::Polish)
            return false;
        auto* Control = qobject_cast<QWidget*>(Watched);
        if (Control == nullptr || !IsWheelGuardedControl(Control))
            return false;
        if (Type == QEvent::Polish) {
            // A wheel turn must not take the focus to the control under the pointer either.
            if (Control->focusPolicy() == Qt::WheelFocus)
                Control->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        const QWidget* Focused = QApplication::focusWidget();
        // The focus may sit in a child, such as the line edit of an editable combo box; that
        // counts as the control's own.
        if (Focused != nullptr && (Focused == Control || Control->isAncestorOf(Focused)))
            return false;
        // Not taken: the application hands the turn on to the control's parents, up to the page
        // that scrolls.
        Event->ignore();
        return true;
    }
};

QPointer<TWheelGuardFilter> WheelGuardFilter;

void InstallWheelGuardAtStart() { InstallWheelGuard(); }

} // namespace

// Runs as the application object is made, ahead of its widgets: a control polished before the
// filter is there would keep its focus by wheel.
Q_COREAPP_STARTUP_FUNCTION(InstallWheelGuardAtStart)

bool IsWheelGuardedControl(const QWidget* Control)
{
    if (Control == nullptr)
        return false;
    if (qobject_cast<const QComboBox*>(Control) != nullptr || qobject_cast<const QAbstractSpinBox*>(Control) != nullptr)
        return true;
    // A scroll bar is a QAbstractSlider too, so it has to be excluded by name.
    return qobject_cast<const QAbstractSlider*>(Control) != nullptr && qobject_cast<const QScrollBar*>(Control) == nullptr;
}

void InstallWheelGuard()
{
    QCoreApplication* App = QCoreApplication::instance();
    // The filter is a child of the application and goes with it, which clears the pointer; a
    // repeated call for the same application changes nothing.
    if (App == nullptr || (WheelGuardFilter && WheelGuardFilter->parent() == App))
        return;
    WheelGuardFilter = new TWheelGuardFilter(App);
    App->installEventFilter(WheelGuardFilter);
}
