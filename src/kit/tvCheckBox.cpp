/*
 * Carries a value between a bound variable and the state of a check box. Setup reads the variable,
 * shows it and keeps the shown state in FEntryValue. A click changes only the box; Close writes
 * the state back when the focus leaves. Both compare the box with FEntryValue to decide whether to
 * report a change.
 */
#include "kit/tvCheckBox.h"

#include "kit/tvTranslation.h"

#include <QFocusEvent>
#include <QSignalBlocker>

TUnitLog CheckBoxLog;

namespace {

} // namespace

TtvCheckBox::TtvCheckBox(QWidget* Parent) : QCheckBox(Parent) {}

TtvCheckBox::TtvCheckBox(const QString& Caption, QWidget* Parent) : QCheckBox(Caption, Parent) {}

void TtvCheckBox::Setup(const TtvBinding& Binding, TtvVariableType Kind)
{
    CheckBoxLog(QStringLiteral("Entering proc"), QStringLiteral("TtvCheckBox.Setup,") + objectName());
    if (!Binding.IsBound()) {
        CheckBoxLog(QStringLiteral("tvCheckBox.Setup"), QStringLiteral("=== ERROR data address is Nil"));
        return;
    }
    const QSignalBlocker Blocker(this);
    // Must come before FBinding and FEntryValue are replaced, as the test needs the old ones.
    // FUserChanged keeps a state set by code from being reported here.
    if (FUserChanged && FBinding.IsBound() && checkState() != FEntryValue)
        ReportControlChange(this);
    FUserChanged = false;
    TranslateCaption(this);
    FBinding = Binding;
    if (Kind != TV_DEFAULT_VALUE)
        FVarType = Kind;
    if (FVarType == TV_CHECKBOX) {
        const QString Value = ValueToText(FBinding, TV_INTEGER_NUMBER);
        // The first digit decides; any other value leaves the box as it is.
        if (Value.startsWith(QLatin1Char('0')))
            setCheckState(Qt::Unchecked);
        else if (Value.startsWith(QLatin1Char('1')))
            setCheckState(Qt::PartiallyChecked);
        else if (Value.startsWith(QLatin1Char('2')))
            setCheckState(Qt::Checked);
    } else if (FVarType == TV_CHECKBOX_BOOLEAN) {
        // Any text other than -1 unchecks the box, whereas the integer kind leaves it alone on an
        // unknown digit.
        setCheckState(ValueToText(FBinding, TV_BOOLEAN_VALUE) == QLatin1String("-1") ? Qt::Checked
                                                                                     : Qt::Unchecked);
    }
    FEntryValue = checkState();
    if (IsOwnerReadOnly(this))
        setEnabled(false);
}

void TtvCheckBox::Close(QObject* Sender)
{
    if (!FBinding.IsBound())
        return;
    // Unlike Setup, this looks only for a difference, so a state set by code is reported too.
    if (checkState() != FEntryValue)
        ReportControlChange(this);
    FUserChanged = false;
    if (FVarType == TV_CHECKBOX) {
        // Mirrors the digits Setup reads: a grayed box is stored as 1 and comes back grayed.
        const char* Stored = checkState() == Qt::Checked            ? "2"
                             : checkState() == Qt::PartiallyChecked ? "1"
                                                                    : "0";
        TextToValue(QString::fromLatin1(Stored), FBinding, TV_INTEGER_NUMBER);
    } else if (FVarType == TV_CHECKBOX_BOOLEAN) {
        TextToValue(checkState() == Qt::Checked ? QStringLiteral("-1") : QStringLiteral("0"), FBinding,
                    TV_BOOLEAN_VALUE);
    }
    emit Exited(Sender ? Sender : this);
}

void TtvCheckBox::SetValue(const QString& Text)
{
    TextToValue(Text, FBinding, FVarType);
    // The box still shows its old state here, so Setup reports a pending user change before
    // showing the new value.
    Setup(FBinding, FVarType);
}

void TtvCheckBox::GetAddress(TtvBinding& Binding, int& Index1) const
{
    Binding = FBinding;
    Index1 = FBinding.Index1();
}

void TtvCheckBox::Disconnect() { FBinding = TtvBinding(); }

void TtvCheckBox::nextCheckState()
{
    // Qt calls this for a click or key, before the clicked signal, so a handler that calls Setup
    // finds the flag already set.
    FUserChanged = true;
    // Unchecked goes to grayed only when that is allowed; grayed always goes on to checked.
    switch (checkState()) {
    case Qt::Unchecked:
        setCheckState(FAllowGrayed ? Qt::PartiallyChecked : Qt::Checked);
        break;
    case Qt::PartiallyChecked:
        setCheckState(Qt::Checked);
        break;
    case Qt::Checked:
        setCheckState(Qt::Unchecked);
        break;
    }
}

void TtvCheckBox::focusOutEvent(QFocusEvent* Event)
{
    // Stored before the base class ends the editing: whatever redraws on that must find the
    // value already kept, or it binds the control afresh and the typed value is lost.
    if (IsControlExit(Event))
        Close(this);
    QCheckBox::focusOutEvent(Event);
}
