#include "kit/tvRadioButton.h"

#include "kit/tvTranslation.h"

#include <QFocusEvent>

TUnitLog RadioButtonLog;

namespace {

} // namespace

TtvRadioButton::TtvRadioButton(QWidget* Parent) : QRadioButton(Parent) {}

TtvRadioButton::TtvRadioButton(const QString& Caption, QWidget* Parent) : QRadioButton(Caption, Parent) {}

void TtvRadioButton::Setup(const TtvBinding& Binding)
{
    RadioButtonLog(QStringLiteral("Entering proc"), QStringLiteral("tvRadioButton.SetVariableAdr,") + objectName());
    FBinding = Binding;
    if (FBinding.IsBound()) {
        const bool Checked = ValueToText(FBinding, TV_BOOLEAN_VALUE) == QLatin1String("-1");
        // A checked button of an exclusive group refuses to be unchecked on its own.
        const bool Exclusive = autoExclusive();
        setAutoExclusive(false);
        setChecked(Checked);
        setAutoExclusive(Exclusive);
    }
    FEntryValue = isChecked();
    FHooked = true;
    if (IsOwnerReadOnly(this))
        setEnabled(false);
}

void TtvRadioButton::StoreChecked()
{
    TextToValue(isChecked() ? QStringLiteral("-1") : QStringLiteral("0"), FBinding, TV_BOOLEAN_VALUE);
}

void TtvRadioButton::Close(QObject* Sender)
{
    RadioButtonLog(QStringLiteral("Entering proc"), QStringLiteral("tvRadioButton.Close,") + objectName());
    if (FBinding.IsBound()) {
        StoreChecked();
    } else if (QWidget* Parent = parentWidget()) {
        // The unbound partner: the bound buttons beside it store what choosing it did to them.
        const auto Siblings = Parent->findChildren<TtvRadioButton*>(Qt::FindDirectChildrenOnly);
        for (TtvRadioButton* Sibling : Siblings) {
            if (Sibling != this && Sibling->IsBound())
                Sibling->StoreChecked();
        }
    }
    if (isChecked() != FEntryValue)
        ReportControlChange(this);
    emit Exited(Sender ? Sender : this);
}

void TtvRadioButton::Disconnect() { FBinding = TtvBinding(); }

void TtvRadioButton::focusOutEvent(QFocusEvent* Event)
{
    // Stored before the base class ends the editing: whatever redraws on that must find the
    // value already kept, or it binds the control afresh and the typed value is lost.
    if (FHooked && IsControlExit(Event))
        Close(this);
    QRadioButton::focusOutEvent(Event);
}

void TtvRadioButton::showEvent(QShowEvent* Event)
{
    if (!FCaptionTranslated) {
        FCaptionTranslated = true;
        TranslateCaption(this);
    }
    QRadioButton::showEvent(Event);
}
