/*
 * Turns clicks on two stacked arrow buttons into changes of an integer kept as text in a bound
 * edit. Both click handlers go through Click, which checks the owner form and catches text that is
 * no number, and on to Step, which parses, adds, limits and writes back. Until SetFocusControl has
 * bound an edit, or while that edit is disabled, a step does nothing.
 */
#include "kit/tvSpinButton.h"

#include "kit/tvEdit.h"
#include "kit/tvExceptions.h"
#include "kit/tvVariableBinding.h"
#include "kit/tvWindowUtilities.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int SpinButtonWidth = 15;

} // namespace

TtvSpinButton::TtvSpinButton(QWidget* Parent) : QWidget(Parent)
{
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    FUpButton = new QToolButton(this);
    FUpButton->setArrowType(Qt::UpArrow);
    FDownButton = new QToolButton(this);
    FDownButton->setArrowType(Qt::DownArrow);
    // NoFocus leaves the keyboard focus in the edit during a click; the Ignored policy makes the
    // layout disregard the buttons' size hints.
    for (QToolButton* Button : {FUpButton, FDownButton}) {
        Button->setFocusPolicy(Qt::NoFocus);
        Button->setAutoRepeat(true);
        Button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        Layout->addWidget(Button);
    }
    connect(FUpButton, &QToolButton::clicked, this, &TtvSpinButton::UpClick);
    connect(FDownButton, &QToolButton::clicked, this, &TtvSpinButton::DownClick);
    // Its own width from the start, so that a form can leave room for it before placing it.
    resize(SpinButtonWidth, 2 * SpinButtonWidth);
}

void TtvSpinButton::SetFocusControl(TtvEdit* Edit)
{
    FFocusControl = Edit;
    // The edit's coordinates fit this widget only under a shared parent; otherwise the caller must
    // place it.
    if (Edit && Edit->parentWidget() == parentWidget())
        setGeometry(Edit->x() + Edit->width() + 1, Edit->y() + 2, SpinButtonWidth, Edit->height() - 2);
}

void TtvSpinButton::Step(bool Up)
{
    TtvEdit* Edit = FFocusControl;
    if (!Edit || !Edit->isEnabled())
        return;
    // An edit whose value shows nothing steps from 0.
    const QString Text = Edit->GetValue().trimmed();
    int Value = 0;
    if (!Text.isEmpty()) {
        bool Ok = false;
        Value = Text.toInt(&Ok, 10);
        if (!Ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    }
    const int Increment = FIncrement == 0 ? 1 : FIncrement;
    Value += Up ? Increment : -Increment;
    // A MaxValue of 0 means no upper limit, and -1 means a limit of 0. With a limit of 10, 9
    // stepped up by 5 gives 14, then 10. The minimum is applied last, so it wins over a lower
    // maximum.
    if (Edit->MaxValue() != 0)
        Value = std::min(Value, Edit->MaxValue() == -1 ? 0 : Edit->MaxValue());
    Value = std::max(Value, Edit->MinValue());
    Edit->setVisible(true);
    Edit->SetValue(QString::number(Value));
    Edit->setText(QString::number(Value));
    ReportControlChange(Edit);
}

void TtvSpinButton::Click(bool Up)
{
    if (IsOwnerReadOnly(this))
        return;
    try {
        Step(Up);
    } catch (const EConvertError&) {
        // The edit holds no number to step.
        SystemBeep();
    }
}

void TtvSpinButton::UpClick() { Click(true); }

void TtvSpinButton::DownClick() { Click(false); }
