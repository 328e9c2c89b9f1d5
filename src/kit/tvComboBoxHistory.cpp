#include "kit/tvComboBoxHistory.h"

#include "kit/tvCommon.h"
#include "kit/tvVariableBinding.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>

TUnitLog ComboBoxHistoryLog;

TtvComboBoxHistory::TtvComboBoxHistory(QWidget* Parent) : TtvComboBox(Parent)
{
    // Texts are typed; the list only offers earlier ones.
    SetSimpleStyle(true);
    // What reaches the edit field itself (keys sent to it, a text pasted or dropped into it)
    // edits what the variable holds now, as keys given to the box do.
    lineEdit()->installEventFilter(this);
}

QString TtvComboBoxHistory::ItemKey(int Number) const
{
    return objectName() + QStringLiteral("Item") + QString::number(Number);
}

QStringList TtvComboBoxHistory::Entries() const
{
    QStringList List;
    for (int i = 0; i < count(); ++i)
        List << itemText(i);
    return List;
}

void TtvComboBoxHistory::AddToHistory(const QString& Text, bool AtTop)
{
    if (Text.trimmed().isEmpty())
        return;
    while (count() > HistoryLimit - 1)
        removeItem(count() - 1);
    const int Same = findText(Text, Qt::MatchFixedString);
    if (Same >= 0)
        removeItem(Same);
    if (AtTop)
        insertItem(0, Text);
    else
        addItem(Text);
    setCurrentIndex(-1);
    setEditText(Text);
}

void TtvComboBoxHistory::CreateWnd()
{
    FCreated = true;
    const QString Shown = currentText();
    clear();
    if (!GetIniFileName().isEmpty()) {
        const TIniFile Ini = ReadLayoutFile();
        for (int Number = 1;; ++Number) {
            const QString Entry = Ini.ReadString(ComboBoxHistoryDataSection, ItemKey(Number), LayoutMissingText);
            if (Entry == LayoutMissingText)
                break;
            if (!Entry.isEmpty())
                AddToHistory(Entry, false);
        }
    }
    // A designed text joins the list last. The box shows its variable when bound, otherwise the
    // text it had, blank or not: the entries read are offered, never shown as if chosen (the
    // last one would read as the text of whatever the box stands for, or be stored the next time
    // the box is left).
    AddToHistory(Shown, false);
    setEditText(FVariableAdr ? *FVariableAdr : Shown);
}

void TtvComboBoxHistory::showEvent(QShowEvent* Event)
{
    if (!FCreated)
        CreateWnd();
    FollowVariable();
    TtvComboBox::showEvent(Event);
}

void TtvComboBoxHistory::focusInEvent(QFocusEvent* Event)
{
    FollowVariable();
    TtvComboBox::focusInEvent(Event);
}

void TtvComboBoxHistory::keyPressEvent(QKeyEvent* Event)
{
    // A key typed after the variable was replaced edits what it holds now.
    FollowVariable();
    TtvComboBox::keyPressEvent(Event);
}

bool TtvComboBoxHistory::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == lineEdit()) {
        switch (Event->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::MouseButtonPress:
            FollowVariable();
            break;
        default:
            break;
        }
    }
    return TtvComboBox::eventFilter(Watched, Event);
}

void TtvComboBoxHistory::SetVariableAdr(QString* Value)
{
    ComboBoxHistoryLog(QStringLiteral("Entering proc"), QStringLiteral("tvComboBoxHistory.SetVariableAdr"));
    if (!Value)
        return;
    FVariableAdr = Value;
    setEditText(*Value);
    FEntryValue = *Value;
    FSyncedValue = *Value;
    FSyncedGeneration = BoundDataGeneration();
    AddToHistory(*Value, true);
}

bool TtvComboBoxHistory::VariableReplaced() const
{
    return FVariableAdr && (*FVariableAdr != FSyncedValue || FSyncedGeneration != BoundDataGeneration());
}

void TtvComboBoxHistory::FollowVariable()
{
    if (VariableReplaced())
        SetVariableAdr(FVariableAdr);
}

void TtvComboBoxHistory::focusOutEvent(QFocusEvent* Event)
{
    TtvComboBox::focusOutEvent(Event);
    if (IsControlExit(Event))
        Close(this);
}

void TtvComboBoxHistory::Close(QObject*)
{
    if (VariableReplaced()) {
        // What the box holds was shown or typed before the variable was replaced (a reset, a
        // load, a discard): the new value stands, and the old text is not even kept in the list.
        ComboBoxHistoryLog(QStringLiteral("ComboBoxHistory.Close"), QStringLiteral("Replaced:") + currentText());
        SetVariableAdr(FVariableAdr);
        return;
    }
    QString Text = currentText();
    AddToHistory(Text, true);
    if (Text != FEntryValue)
        ReportControlChange(this);
    ComboBoxHistoryLog(QStringLiteral("ComboBoxHistory.Close"), QStringLiteral("EndEdit:") + Text);
    if (FVariableAdr) {
        ConvertCase(Text);
        *FVariableAdr = Text;
        FSyncedValue = Text;
    }
    setEditText(Text);
}

void TtvComboBoxHistory::Save()
{
    if (GetIniFileName().isEmpty())
        return;
    const QStringList List = Entries();
    EditLayoutFile([&](TIniFile& Ini) {
        for (int Number = 1; Ini.ValueExists(ComboBoxHistoryDataSection, ItemKey(Number)); ++Number)
            Ini.DeleteKey(ComboBoxHistoryDataSection, ItemKey(Number));
        for (int Position = 0; Position < List.size(); ++Position)
            Ini.WriteString(ComboBoxHistoryDataSection, ItemKey(Position + 1), List[Position]);
    });
}
