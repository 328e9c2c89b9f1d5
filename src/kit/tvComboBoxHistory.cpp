#include "kit/tvComboBoxHistory.h"

#include "kit/tvCommon.h"
#include "kit/tvVariableBinding.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QShowEvent>

TUnitLog ComboBoxHistoryLog;

namespace {

} // namespace

TtvComboBoxHistory::TtvComboBoxHistory(QWidget* Parent) : TtvComboBox(Parent)
{
    // Texts are typed; the list only offers earlier ones.
    SetSimpleStyle(true);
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
    // A designed text joins the list last and stays shown; without one the box shows the last
    // entry read, or nothing. A bound box shows its variable, blank or not: an entry of the list
    // shown in its place would be stored the next time the box is left.
    AddToHistory(Shown, false);
    if (count() == 0)
        setEditText(QString());
    if (FVariableAdr)
        setEditText(*FVariableAdr);
}

void TtvComboBoxHistory::showEvent(QShowEvent* Event)
{
    if (!FCreated)
        CreateWnd();
    TtvComboBox::showEvent(Event);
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
    AddToHistory(*Value, true);
}

void TtvComboBoxHistory::FollowVariable()
{
    if (FVariableAdr && *FVariableAdr != FSyncedValue)
        SetVariableAdr(FVariableAdr);
}

void TtvComboBoxHistory::focusOutEvent(QFocusEvent* Event)
{
    TtvComboBox::focusOutEvent(Event);
    if (IsExit(Event))
        Close(this);
}

void TtvComboBoxHistory::Close(QObject*)
{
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
