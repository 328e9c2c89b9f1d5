#include "kit/tvEdit.h"

#include "kit/tvWindowUtilities.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <exception>

TUnitLog EditLog;

namespace {

bool IsNumberKind(TtvVariableType Kind)
{
    return Kind == TV_INTEGER_NUMBER || Kind == TV_LONGINT_NUMBER || Kind == TV_WORD_NUMBER;
}

bool IsDigit(QChar Key) { return Key >= QLatin1Char('0') && Key <= QLatin1Char('9'); }

// The real-number pattern that also refuses a number no double can hold ("9e999"): stored, its
// infinity would make every data file it reaches unreadable.
class TRealNumberValidator : public QRegularExpressionValidator {
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;

    State validate(QString& Input, int& Position) const override
    {
        const State Result = QRegularExpressionValidator::validate(Input, Position);
        return Result != Invalid && RealNumberOutOfRange(Input) ? Invalid : Result;
    }
};

// A key as the log shows it: control characters by their code.
QString KeyText(QChar Key)
{
    return Key.unicode() < 32 ? QStringLiteral("#%1").arg(Key.unicode()) : QString(Key);
}

} // namespace

TtvEdit::TtvEdit(QWidget* Parent) : QLineEdit(Parent), TtvBoundSettings(TV_LONG_STRING)
{
    // Pasted or dropped text must obey the same rules as typed keys; the key filter beeps,
    // these refuse silently whatever else would make a number edit hold garbage.
    FIntegerValidator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), this);
    FRealValidator = new TRealNumberValidator(
        QRegularExpression(QStringLiteral("-?[0-9]*([.,][0-9]*)?([eE][-+]?[0-9]*)?")), this);
}

void TtvEdit::Setup(const TtvBinding& Binding, TtvVariableType Kind)
{
    if (!Binding.IsBound()) {
        EditLog(QStringLiteral("tvEdit.Setup"), QStringLiteral("=== ERROR data address is Nil"));
        return;
    }
    FBinding = Binding;
    if (Kind != TV_DEFAULT_VALUE)
        FVarType = Kind;
    ApplyInputRules();
    setText(GetValue());
    FEntryValue = text();
    FHooked = true;
}

void TtvEdit::ApplyInputRules()
{
    if (IsNumberKind(FVarType))
        setValidator(FIntegerValidator);
    else if (FVarType == TV_REAL_NUMBER)
        setValidator(FRealValidator);
    else
        setValidator(nullptr);
    // Paste, drop and the context menu are refused on a read-only form as typing is.
    setReadOnly(IsOwnerReadOnly(this));
}

void TtvEdit::KeyPressed(QObject* Sender, QChar& Key)
{
    // The keys of a hidden entry (a password) never reach the log.
    EditLog(QStringLiteral("Entering proc"), QStringLiteral("TtvEdit.KeyPressed,") + objectName() + QLatin1Char(',') +
                                                 (echoMode() == QLineEdit::Normal ? KeyText(Key) : QStringLiteral("*")));
    if (IsOwnerReadOnly(this)) {
        Key = QChar();
        return;
    }
    if (Key == QLatin1Char('\r')) {
        Close(Sender);
        Key = QChar();
        return;
    }
    if (Key == QLatin1Char('\b'))
        return;
    if (IsNumberKind(FVarType)) {
        if (!IsDigit(Key)) {
            Key = QChar();
            SystemBeep();
        }
    } else if (FVarType == TV_REAL_NUMBER) {
        // Both separators are taken: the stored text is read the same on every locale.
        if (!IsDigit(Key) && Key != QLatin1Char('.') && Key != QLatin1Char(',')) {
            Key = QChar();
            SystemBeep();
        }
    } else if (FVarType == TV_CHARACTER) {
        // One character at most: the one there is replaced by selecting it and typing.
        if (!text().isEmpty() && selectedText().size() != 1)
            Key = QChar();
    }
}

void TtvEdit::keyPressEvent(QKeyEvent* Event)
{
    if (!FHooked) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    QChar Key;
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
        Key = QLatin1Char('\r');
    else if (Event->key() == Qt::Key_Backspace)
        Key = QLatin1Char('\b');
    else if (Event->text().size() == 1 && Event->text()[0].unicode() >= 32 &&
             !(Event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        Key = Event->text()[0];
    if (Key.isNull()) {
        // Movement, selection and shortcuts; a read-only edit refuses the ones that edit.
        if (IsOwnerReadOnly(this))
            setReadOnly(true);
        QLineEdit::keyPressEvent(Event);
        return;
    }
    KeyPressed(this, Key);
    if (Key.isNull()) {
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TtvEdit::focusOutEvent(QFocusEvent* Event)
{
    // Stored before the base class ends the editing: whatever redraws on that must find the
    // value already kept, or it binds the control afresh and the typed value is lost.
    if (FHooked && IsControlExit(Event))
        Close(this);
    QLineEdit::focusOutEvent(Event);
}

void TtvEdit::Close(QObject* Sender)
{
    if (!FBinding.IsBound())
        return;
    try {
        if (FVarType == TV_LONG_STRING && FDisallowNull && text().trimmed().isEmpty()) {
            setText(FEntryValue);
            return;
        }
        // A read-only form shows its values and never stores them. The case the settings ask
        // for goes only into what the user typed. A text that shows what is stored is not
        // stored again, so that merely passing through an edit changes nothing: an element not
        // there yet (a grid's line for new input) is not made, nor a number rounded.
        if (!IsOwnerReadOnly(this) && text() != GetValue())
            StoreText(text(), true);
        setText(GetValue());
        if (text() != FEntryValue)
            ReportControlChange(this);
        if (FHideOnExit)
            hide();
        if (FStringGridControl)
            FStringGridControl->CellEditorClosed(this);
        EditLog(QStringLiteral("Exiting proc"), QStringLiteral("TtvEdit.Close,") + objectName());
        emit Exited(Sender ? Sender : this);
    } catch (const std::exception& Error) {
        EditLog(QStringLiteral("TtvEdit.Close"), QStringLiteral("error ") + QString::fromUtf8(Error.what()));
    }
}

void TtvEdit::Release()
{
    FBinding = TtvBinding();
    FHooked = false;
}

bool TtvEdit::CheckIfWasNull() const { return FEntryValue.isEmpty(); }

void TtvEdit::Flush()
{
    FHooked = false;
    // What was typed is dropped: the edit shows what is stored again, so that nothing that
    // writes the edit back later (a window's OK) stores the text dropped.
    if (FBinding.IsBound())
        setText(GetValue());
    // A cell editor with the keys hands them to its grid, not to whatever control comes next.
    HandKeysToGrid(this, FStringGridControl);
    hide();
}

QString TtvEdit::GetValue() const
{
    return ValueToText(FBinding, FVarType, ShownFormatNumber(), FFormatDecimal);
}

void TtvEdit::SetValue(const QString& Text) { StoreText(Text, true); }

void TtvEdit::StoreText(const QString& Text, bool ConvertCase)
{
    TextToValue(Text, FBinding, FVarType, FFormatNumber, FFormatDecimal, ConvertCase && !FDoNotUseCaseConversion,
                FMinValue, FMaxValue);
}

bool TtvEdit::HasChanged() const { return text() != FEntryValue; }

void TtvEdit::GetAddress(TtvBinding& Binding, int& Index1) const
{
    Binding = FBinding;
    Index1 = FBinding.Index1();
}

void TtvEdit::Disconnect() { FBinding = TtvBinding(); }
