#include "kit/tvComboBox.h"

#include "kit/tvCommon.h"
#include "kit/tvWheelGuard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

TUnitLog ComboBoxLog;

namespace {

bool IsKeyKind(TtvVariableType Kind)
{
    return Kind == TV_COMBOBOX_CHAR || Kind == TV_COMBOBOX_CHAR_INDEX || Kind == TV_COMBOBOX_NUMBER ||
           Kind == TV_COMBOBOX_NUMBER_ZERO || Kind == TV_COMBOBOX_NUMBER_INDEX;
}

// The kinds whose value is the item's text, which the simple style may show as typed.
bool IsTextKind(TtvVariableType Kind)
{
    return Kind == TV_COMBOBOX_INTEGER_AS_TEXT || Kind == TV_COMBOBOX_STRING;
}

} // namespace

TtvComboBox::TtvComboBox(QWidget* Parent) : QComboBox(Parent), TtvBoundSettings(TV_COMBOBOX_STRING)
{
    // A wheel turn over the box changes it only while it has the focus.
    InstallWheelGuard();
    setFocusPolicy(Qt::StrongFocus);
}

void TtvComboBox::SetSimpleStyle(bool Value)
{
    FSimpleStyle = Value;
    setEditable(Value);
    if (!Value)
        return;
    // A typed text is a text of its own: never added to the items, never completed from them.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // Nor made the chosen item when the box is left: the base class would pick the item of that
    // text and report it as the user's choice, though nobody chose anything.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& Text) {
        if (currentIndex() >= 0 && Text != itemText(currentIndex()))
            DeselectKeepingText();
    });
}

void TtvComboBox::DeselectKeepingText()
{
    if (!lineEdit()) {
        setCurrentIndex(-1);
        return;
    }
    const QString Text = lineEdit()->text();
    const int Cursor = lineEdit()->cursorPosition();
    setCurrentIndex(-1);
    lineEdit()->setText(Text);
    lineEdit()->setCursorPosition(Cursor);
}

void TtvComboBox::SetupItemKey(int Index)
{
    if (Index < 0 || Index >= count())
        return;
    if (FItemKey.size() < static_cast<size_t>(Index) + 1)
        FItemKey.resize(Index + 1, QChar(u' '));
    QString Text = itemText(Index);
    const qsizetype Amp = Text.indexOf(QLatin1Char('&'));
    if (Amp >= 0) {
        QChar Key = Amp + 1 < Text.size() ? Text[Amp + 1] : QChar(u' ');
        if (Key >= QLatin1Char('a') && Key <= QLatin1Char('z'))
            Key = Key.toUpper();
        FItemKey[Index] = Key;
        Text.remove(Amp, 1);
        setItemText(Index, Text);
    } else {
        FItemKey[Index] = Text.isEmpty() ? QChar(u' ') : Text[0];
    }
}

QChar TtvComboBox::ItemKey(int Position) const
{
    return Position >= 0 && static_cast<size_t>(Position) < FItemKey.size() ? FItemKey[Position] : QChar(u' ');
}

void TtvComboBox::Setup(const TtvBinding& Binding, TtvVariableType Kind, bool /*DoNotSetEntryValue*/)
{
    ComboBoxLog(QStringLiteral("Entering proc"), QStringLiteral("TtvComboBox.Setup,") + objectName());
    if (!Binding.IsBound()) {
        ComboBoxLog(QStringLiteral("tvComboBox.Setup"), QStringLiteral("=== ERROR data address is Nil"));
        return;
    }
    if (!FItemKeySetup && count() > 0) {
        for (int i = 0; i < count(); ++i)
            SetupItemKey(i);
        FItemKeySetup = true;
    }
    FBinding = Binding;
    if (Kind != TV_DEFAULT_VALUE)
        FVarType = Kind;

    int Position = 0;
    QString ValueText;
    switch (FVarType) {
    case TV_COMBOBOX_CHAR:
    case TV_COMBOBOX_CHAR_INDEX: {
        const QString Char = ValueToText(FBinding, TV_CHARACTER);
        Position = GetCharIndex(Char.isEmpty() ? QChar(u' ') : Char[0]);
        break;
    }
    case TV_COMBOBOX_NUMBER:
    case TV_COMBOBOX_NUMBER_ZERO: {
        const int Value = ValueToText(FBinding, TV_INTEGER_NUMBER).toInt();
        Position = FVarType == TV_COMBOBOX_NUMBER && Value > 0 ? Value - 1 : Value;
        break;
    }
    case TV_COMBOBOX_INTEGER_AS_TEXT:
    case TV_COMBOBOX_STRING:
        ValueText = ValueToText(FBinding, FVarType == TV_COMBOBOX_STRING ? TV_LONG_STRING : TV_INTEGER_NUMBER);
        Position = std::max(0, findText(ValueText, Qt::MatchExactly | Qt::MatchCaseSensitive));
        break;
    case TV_COMBOBOX_NUMBER_INDEX:
        Position = GetNumberIndex(ValueToText(FBinding, TV_INTEGER_NUMBER).toInt());
        break;
    default:
        break;
    }
    if (Position >= count())
        Position = count() - 1;
    // A negative stored number shows the first item.
    if (Position < 0 && count() > 0)
        Position = 0;

    QString Shown;
    if (IsTextKind(FVarType) && FSimpleStyle) {
        // The stored text is shown whether or not it is an item.
        setCurrentIndex(-1);
        setEditText(ValueText);
        Shown = ValueText;
    } else {
        setCurrentIndex(Position);
        Shown = Position >= 0 ? itemText(Position) : QString();
    }
    FEntryValue = Shown;

    if (FAutoWidth) {
        int Widest = 0;
        for (int i = 0; i < count(); ++i)
            Widest = std::max(Widest, fontMetrics().horizontalAdvance(itemText(i)));
        // Room for the frame and the drop-down arrow beside the text.
        resize(Widest + sizeHint().width() - fontMetrics().horizontalAdvance(currentText()), height());
    }
    FHooked = true;
    FDoubleClickHooked = IsKeyKind(FVarType);
    ApplyFontIncrease();
}

void TtvComboBox::ReSetup() { Setup(FBinding, FVarType); }

int TtvComboBox::GetCharIndex(QChar Search) const
{
    ComboBoxLog(QStringLiteral("Entering proc"), QStringLiteral("TtvComboBox.GetCharIndex,") + QString(Search));
    if (FVarType == TV_COMBOBOX_CHAR_INDEX) {
        const auto Found = std::find(FCharIndexes.begin(), FCharIndexes.end(), Search);
        return Found == FCharIndexes.end() ? 0 : static_cast<int>(Found - FCharIndexes.begin());
    }
    const int Limit = std::min(count(), static_cast<int>(FItemKey.size()));
    for (int i = 0; i < Limit; ++i) {
        if (FItemKey[i] == Search)
            return i;
    }
    return 0;
}

int TtvComboBox::GetNumberIndex(int Search) const
{
    ComboBoxLog(QStringLiteral("Entering proc"), QStringLiteral("TtvComboBox.GetNumberIndex,") + QString::number(Search));
    if (FVarType != TV_COMBOBOX_NUMBER_INDEX)
        return 0;
    const auto Found = std::find(FNumberIndexes.begin(), FNumberIndexes.end(), Search);
    return Found == FNumberIndexes.end() ? 0 : static_cast<int>(Found - FNumberIndexes.begin());
}

void TtvComboBox::SetCharIndex(int No, QChar Value)
{
    if (No < 0)
        return;
    if (FCharIndexes.size() < static_cast<size_t>(No) + 1)
        FCharIndexes.resize(No + 1, QChar(u' '));
    FCharIndexes[No] = Value;
}

void TtvComboBox::SetNumberIndex(int No, int Value)
{
    if (No < 0)
        return;
    if (FNumberIndexes.size() < static_cast<size_t>(No) + 1)
        FNumberIndexes.resize(No + 1, 0);
    FNumberIndexes[No] = Value;
}

void TtvComboBox::ClearItems()
{
    clear();
    FItemKey.clear();
    FItemKeySetup = false;
    FCharIndexes.clear();
    FNumberIndexes.clear();
}

void TtvComboBox::DoubleClick()
{
    ComboBoxLog(QStringLiteral("Entering proc"), QStringLiteral("TtvComboBox.DoubleClick") + objectName());
    if (IsOwnerReadOnly(this) || FItemKey.empty() || currentIndex() < 0)
        return;
    // The item after the one shown, not after the first item of the same key: items that begin
    // with the same letter ("counts as 0", "counts as 1") would hold the box on one of them.
    const int Next = currentIndex() + 1 >= count() ? 0 : currentIndex() + 1;
    setCurrentIndex(Next);
}

bool TtvComboBox::SecondPressOfADoubleClick(const QMouseEvent* Event) const
{
    if (!FPressArmed || Event->button() != Qt::LeftButton || Event->timestamp() < FPressStamp)
        return false;
    const QPoint Moved = Event->globalPosition().toPoint() - FPressAt;
    return Event->timestamp() - FPressStamp <= quint64(QApplication::doubleClickInterval())
           && Moved.manhattanLength() <= QApplication::startDragDistance();
}

void TtvComboBox::mousePressEvent(QMouseEvent* Event)
{
    const bool KeyBox = FHooked && FDoubleClickHooked && !FSimpleStyle;
    // The list did not open on the first press: the second one comes to the box itself.
    if (KeyBox && SecondPressOfADoubleClick(Event)) {
        FPressArmed = false;
        FTakenStamp = Event->timestamp();
        DoubleClick();
        Event->accept();
        return;
    }
    FPressArmed = KeyBox && Event->button() == Qt::LeftButton;
    FPressStamp = Event->timestamp();
    FPressAt = Event->globalPosition().toPoint();
    QComboBox::mousePressEvent(Event);
}

void TtvComboBox::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // The double-click of a press already taken as one.
    if (FTakenStamp != 0 && Event->timestamp() == FTakenStamp) {
        FTakenStamp = 0;
        Event->accept();
        return;
    }
    if (FHooked && FDoubleClickHooked)
        DoubleClick();
    else
        QComboBox::mouseDoubleClickEvent(Event);
}

void TtvComboBox::showPopup()
{
    FListDoubleClick = false;
    QComboBox::showPopup();
    if (FListWatched || view() == nullptr)
        return;
    // Installed after the list's own filters, so that it sees the mouse first.
    FListWatched = true;
    view()->window()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
}

bool TtvComboBox::eventFilter(QObject* Watched, QEvent* Event)
{
    const bool OnList = view() != nullptr && (Watched == view()->window() || Watched == view()->viewport());
    if (!OnList)
        return QComboBox::eventFilter(Watched, Event);
    switch (Event->type()) {
    // An open list is given the second press of a double-click as the double-click alone. It
    // is kept from the list, which would choose the item under the mouse on the release.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (FListDoubleClick)
            return true;
        if (!SecondPressOfADoubleClick(static_cast<QMouseEvent*>(Event)))
            return false;
        FPressArmed = false;
        FListDoubleClick = true;
        return true;
    // The list goes on the release, as it does when an item is chosen.
    case QEvent::MouseButtonRelease:
        if (!FListDoubleClick)
            return false;
        FListDoubleClick = false;
        hidePopup();
        DoubleClick();
        return true;
    default:
        return false;
    }
}

void TtvComboBox::focusOutEvent(QFocusEvent* Event)
{
    // Stored before the base class ends the editing: whatever redraws on that must find the
    // value already kept, or it binds the control afresh and the typed value is lost.
    if (FHooked && IsExit(Event))
        Close(this);
    QComboBox::focusOutEvent(Event);
}

bool TtvComboBox::IsExit(const QFocusEvent* Event) const
{
    if (!IsControlExit(Event))
        return false;
    // The first time the list opens, the list is made then and takes the keys as an ordinary
    // focus change, not as a popup's: the box is still being used.
    auto* To = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
    return To == nullptr || To != view();
}

void TtvComboBox::StoreChoice()
{
    const int Selected = currentIndex();
    const int Position = Selected >= 0 ? Selected : 0;
    switch (FVarType) {
    case TV_COMBOBOX_CHAR:
        TextToValue(QString(ItemKey(Position)), FBinding, TV_CHARACTER, FFormatNumber, FFormatDecimal, false,
                    FMinValue, FMaxValue);
        break;
    case TV_COMBOBOX_CHAR_INDEX: {
        const QChar Char = static_cast<size_t>(Position) < FCharIndexes.size() ? FCharIndexes[Position] : QChar(u' ');
        TextToValue(QString(Char), FBinding, TV_CHARACTER, FFormatNumber, FFormatDecimal, false, FMinValue,
                    FMaxValue);
        break;
    }
    case TV_COMBOBOX_NUMBER:
        TextToValue(QString::number(Selected >= 0 ? Selected + 1 : 0), FBinding, TV_INTEGER_NUMBER, FFormatNumber,
                    FFormatDecimal, false, FMinValue, FMaxValue);
        break;
    case TV_COMBOBOX_NUMBER_ZERO:
        TextToValue(QString::number(Position), FBinding, TV_INTEGER_NUMBER, FFormatNumber, FFormatDecimal, false,
                    FMinValue, FMaxValue);
        break;
    case TV_COMBOBOX_STRING:
        TextToValue(currentText(), FBinding, TV_LONG_STRING, FFormatNumber, FFormatDecimal, false, FMinValue,
                    FMaxValue);
        break;
    case TV_COMBOBOX_NUMBER_INDEX: {
        const int Number = static_cast<size_t>(Position) < FNumberIndexes.size() ? FNumberIndexes[Position] : 0;
        TextToValue(QString::number(Number), FBinding, TV_INTEGER_NUMBER, FFormatNumber, FFormatDecimal, false,
                    FMinValue, FMaxValue);
        break;
    }
    default:
        break;
    }
}

void TtvComboBox::Close(QObject* Sender)
{
    if (!FBinding.IsBound())
        return;
    ComboBoxLog(QStringLiteral("Entering proc"), QStringLiteral("TtvCombo.Close,") + objectName());
    QObject* const ExitSender = Sender ? Sender : this;
    if (IsOwnerReadOnly(this)) {
        // The choice is undone and nothing is stored: showing a value must never change it.
        ReSetup();
        if (!FSimpleStyle)
            emit Exited(ExitSender);
        return;
    }
    if (FSimpleStyle) {
        QString Text = currentText();
        // The case the settings ask for goes only into what the user typed: a text left as it
        // was shown is kept as it is, so that passing through the box changes nothing.
        if (Text != FEntryValue) {
            ConvertCase(Text);
            setEditText(Text);
        }
        if (currentIndex() < 0) {
            // A typed text is left to the form's exit handler.
            emit Exited(ExitSender);
            if (currentText() != FEntryValue)
                ReportControlChange(this);
            return;
        }
        if (FVarType == TV_COMBOBOX_STRING)
            TextToValue(Text, FBinding, TV_LONG_STRING, FFormatNumber, FFormatDecimal, false, FMinValue, FMaxValue);
        else if (FVarType == TV_COMBOBOX_INTEGER_AS_TEXT)
            TextToValue(Text, FBinding, TV_INTEGER_NUMBER, FFormatNumber, FFormatDecimal, false, FMinValue,
                        FMaxValue);
    }
    StoreChoice();
    if (FHideOnExit)
        hide();
    if (currentText() != FEntryValue)
        ReportControlChange(this);
    if (FStringGridControl)
        FStringGridControl->CellEditorClosed(this);
    if (!FSimpleStyle)
        emit Exited(ExitSender);
}

void TtvComboBox::Flush()
{
    // What was chosen or typed is dropped: the box shows what is stored again, so that nothing
    // that writes the box back later stores the choice dropped.
    if (FBinding.IsBound())
        ReSetup();
    FHooked = false;
    FDoubleClickHooked = false;
    // A cell editor with the keys hands them to its grid, not to whatever control comes next.
    HandKeysToGrid(this, FStringGridControl);
    hide();
}

void TtvComboBox::SetValue(const QString& Text)
{
    TextToValue(Text, FBinding, FVarType, FFormatNumber, FFormatDecimal, true, FMinValue, FMaxValue);
    ReSetup();
}

bool TtvComboBox::HasChanged() const { return currentText() != FEntryValue; }

void TtvComboBox::GetAddress(TtvBinding& Binding, int& Index1) const
{
    Binding = FBinding;
    Index1 = FBinding.Index1();
}

void TtvComboBox::Disconnect() { FBinding = TtvBinding(); }

void TtvComboBox::SetFontIncrease(uint8_t Value)
{
    FFontIncrease = Value;
    ApplyFontIncrease();
}

void TtvComboBox::ApplyFontIncrease()
{
    if (FFontIncrease == 0)
        return;
    // The program's font, as the application carries it, made larger and bold.
    QFont Font = QApplication::font();
    if (Font.pointSize() > 0)
        Font.setPointSize(Font.pointSize() + FFontIncrease);
    Font.setBold(true);
    setFont(Font);
}
