#include "kit/tvRichEdit.h"

#include <QFocusEvent>

namespace {

const QString StoredLineBreak = QStringLiteral("\r\n");

} // namespace

TtvRichEdit::TtvRichEdit(QWidget* Parent) : QTextEdit(Parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(true);
}

void TtvRichEdit::Setup(const TtvBinding& Binding)
{
    FBinding = Binding;
    if (!FBinding.IsBound())
        return;
    QString Text = ValueToText(FBinding, TV_LONG_STRING);
    Text.replace(StoredLineBreak, QStringLiteral("\n"));
    setPlainText(Text);
    FEntryValue = toPlainText();
    if (IsOwnerReadOnly(this))
        setEnabled(false);
}

void TtvRichEdit::Close(QObject* Sender)
{
    if (!FBinding.IsBound())
        return;
    QString Text = toPlainText();
    if (Text != FEntryValue)
        ReportControlChange(this);
    Text.replace(QLatin1Char('\n'), StoredLineBreak);
    TextToValue(Text, FBinding, TV_LONG_STRING);
    emit Exited(Sender ? Sender : this);
}

void TtvRichEdit::focusOutEvent(QFocusEvent* Event)
{
    // Stored before the base class ends the editing: whatever redraws on that must find the
    // value already kept, or it binds the control afresh and the typed value is lost.
    if (IsControlExit(Event))
        Close(this);
    QTextEdit::focusOutEvent(Event);
}
