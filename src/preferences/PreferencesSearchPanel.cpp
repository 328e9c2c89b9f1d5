// The search panel of the Preferences window: the index list filled from the index file (or built
// by making every page once), the "Starts with:" and "Contains:" searches and Go To.

#include "preferences/PreferencesWindow.h"
#include "kit/tvColours.h"

#include "kit/tvCheckBox.h"
#include "kit/tvEdit.h"
#include "kit/tvExceptions.h"
#include "kit/tvLabel.h"
#include "kit/tvLog.h"
#include "kit/tvDialogs.h"
#include "kit/tvWaitBox.h"
#include "model/GlobalData.h"
#include "preferences/PreferencePage.h"
#include "preferences/PreferenceSearchIndex.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidgetItem>

namespace {

const QString SearchLogName = QStringLiteral("BuildSearchList");
const QString BuildingIndexText =
    QStringLiteral("Building index of Preferences\r\n(done on first run on each build, or if \"View\" settings changed)");
const QString LocateErrorCaption = QStringLiteral("Error attempting to locate search item");
const QString LocateErrorQuestion = QStringLiteral("Preference index may be out of date, rebuild index?");
constexpr int CodeRole = Qt::UserRole;

// The caption a component gives the index: labels (links and the captions beside edits among
// them) and check boxes; empty for anything else.
QString IndexedCaption(const QWidget* Component)
{
    if (const auto* Label = qobject_cast<const TtvLabel*>(Component))
        return Label->text();
    if (const auto* Check = qobject_cast<const TtvCheckBox*>(Component))
        return Check->text();
    return QString();
}

// The search hit: red text on the highlight colour.
void HighlightSearchItem(QWidget* Component)
{
    // The found caption in red on the highlight colour; on a style whose highlight red does not
    // read on, on the yellow marking instead.
    QPalette Palette = Component->palette();
    QColor Marking = Palette.color(QPalette::Highlight);
    if (ReadableTextOn(Marking, ProgramColour::AlertText) != ProgramColour::AlertText)
        Marking = ProgramColour::GapLevel;
    for (QPalette::ColorRole Role : {QPalette::Window, QPalette::Base, QPalette::Button})
        Palette.setColor(Role, Marking);
    for (QPalette::ColorRole Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        Palette.setColor(Role, ProgramColour::AlertText);
    Component->setPalette(Palette);
    Component->setAutoFillBackground(true);
}

// Makes every page of Form's tree once and gathers its entries.
QList<TPrefIndexEntry> GatherIndexEntries(TPreferencesForm& Form)
{
    QList<TPrefIndexEntry> Entries;
    for (int Position = 0; Position < Form.NodeCount(); ++Position) {
        QTreeWidgetItem* Node = Form.NodeAt(Position);
        if (TPreferencesForm::NodePageId(Node) == 0)
            continue;
        Form.ProcessNode(Node);
        const QString NodeCaption = Node->text(0);
        LogText(SearchLogName, QStringLiteral("Gathering data from: ") + NodeCaption);
        if (TPreferencePageForm* Page = Form.CurrentPreferencesTabForm()) {
            const QList<QWidget*> Components = Page->Components();
            for (int Index = 0; Index < Components.size(); ++Index) {
                const QString Text = PrefIndexEntryText(IndexedCaption(Components.at(Index)), NodeCaption);
                if (Text.isEmpty())
                    continue;
                // A component beyond the code's room cannot be found again: it stays out.
                const std::optional<int> Code = PrefIndexCode(Position, Index);
                if (!Code) {
                    LogText(SearchLogName, QStringLiteral("left out: ") + Text);
                    continue;
                }
                LogText(SearchLogName, Text);
                Entries << TPrefIndexEntry{Text, *Code};
            }
        }
    }
    SortPrefIndexEntries(Entries);
    return Entries;
}

}  // namespace

void BuildSearchList()
{
    LogText(SearchLogName, QStringLiteral("BuildSearchList entry"));
    if (!PreferencesForm)
        return;
    TPreferencesForm& Form = *PreferencesForm;
    const QString FileName = PreferenceSearchIndexFileName(uint16_t(CurrentPreferenceNumber));
    if (QFileInfo::exists(FileName)) {
        LogText(SearchLogName, QStringLiteral("loading existing index"));
        if (const std::optional<QList<TPrefIndexEntry>> Entries = ReadPreferenceIndex(FileName)) {
            Form.ShowSearchEntries(*Entries);
            LogText(SearchLogName, QStringLiteral("BuildSearchList exit"));
            return;
        }
        LogText(SearchLogName, QStringLiteral("index out of date"));
    }
    {
        TWaitBox Lock(BuildingIndexText);
        const uint16_t Shown = SelectedPageNode;
        // Walking the pages is no edit: whatever a page reports as it closes is not kept.
        const TPreferencePageForm* Before = Form.CurrentPreferencesTabForm();
        const bool PageChanged = PreferencesPageChanged || (Before != nullptr && Before->GetFormHasChanged());
        const QList<TPrefIndexEntry> Entries = GatherIndexEntries(Form);
        PreferencesPageChanged = PageChanged;
        Form.ShowSearchEntries(Entries);
        try {
            WritePreferenceIndex(FileName, Entries);
        } catch (const EInOutError& Error) {
            // The list still serves this opening; the next one builds again.
            LogText(SearchLogName, Error.Message());
        }
        Form.ProcessNode(Form.NodeAt(Shown - 1));
        PreferencesPageChanged = PageChanged;
    }
    LogText(SearchLogName, QStringLiteral("BuildSearchList exit"));
}

void TPreferencesForm::ShowSearchEntries(const QList<TPrefIndexEntry>& Entries)
{
    IndexListBox->clear();
    for (const TPrefIndexEntry& Entry : Entries) {
        auto* Item = new QListWidgetItem(Entry.Text, IndexListBox);
        Item->setData(CodeRole, Entry.Code);
    }
    GoToButton->setEnabled(false);
}

namespace {

QStringList ListTexts(const QListWidget& List)
{
    QStringList Texts;
    for (int Row = 0; Row < List.count(); ++Row)
        Texts << List.item(Row)->text();
    return Texts;
}

}  // namespace

void TPreferencesForm::SelectIndexRow(int Row)
{
    QListWidgetItem* Item = IndexListBox->item(Row);
    if (Item == nullptr)
        return;
    IndexListBox->setCurrentItem(Item);
    IndexListBox->scrollToItem(Item, QAbstractItemView::PositionAtTop);
    GoToButton->setEnabled(true);
}

void TPreferencesForm::IncrementSearchOnChange()
{
    if (FIncrementSearching)
        return;
    FIncrementSearching = true;
    const QString Text = Edit2->text();
    if (Text.isEmpty()) {
        IndexListBox->clearSelection();
        IndexListBox->setCurrentRow(-1);
        IndexListBox->scrollToTop();
        GoToButton->setEnabled(false);
        FIncrementSearching = false;
        return;
    }
    const QStringList Texts = ListTexts(*IndexListBox);
    const int Row = FindPrefIndexStartsWith(Texts, Text);
    if (Row >= 0) {
        SelectIndexRow(Row);
    } else {
        // The field never holds a beginning that matches nothing: the last character goes.
        Edit2->setText(Text.chopped(1));
        Edit2->setCursorPosition(int(Edit2->text().size()));
    }
    FIncrementSearching = false;
}

void TPreferencesForm::SearchButtonClick()
{
    LogText(QStringLiteral("Preferences"), QStringLiteral("Preferences.SearchButtonClick"));
    const QListWidgetItem* Current = IndexListBox->currentItem();
    const int Selected = Current != nullptr && Current->isSelected() ? IndexListBox->row(Current) : -1;
    const int Row = FindPrefIndexContains(ListTexts(*IndexListBox), Selected, SearchContainsEdit->text());
    if (Row >= 0)
        SelectIndexRow(Row);
}

void TPreferencesForm::IndexListBoxClick() { GoToButton->setEnabled(!IndexListBox->selectedItems().isEmpty()); }

void TPreferencesForm::IndexListBoxDblClick() { GoToButtonClick(); }

void TPreferencesForm::GoToButtonClick()
{
    LogText(QStringLiteral("Preferences"), QStringLiteral("Preferences.GoToButtonClick"));
    const QListWidgetItem* Item = IndexListBox->currentItem();
    if (Item == nullptr || !Item->isSelected())
        return;
    const int Code = Item->data(CodeRole).toInt();
    const int NodeIndex = PrefIndexNode(Code);
    QTreeWidgetItem* Node = NodeAt(NodeIndex);
    QWidget* Component = nullptr;
    if (Node != nullptr && NodePageId(Node) != 0) {
        ProcessNode(Node);
        if (PreferencesViewCopyForm && PreferencesViewCopyForm != this) {
            PreferencesViewCopyForm->ProcessNode(PreferencesViewCopyForm->NodeAt(NodeIndex));
            MarkViewCopyDifferences();
        }
        if (TPreferencePageForm* Page = CurrentPreferencesTabForm()) {
            const QList<QWidget*> Components = Page->Components();
            const int Index = PrefIndexComponent(Code);
            // The index lists only captions; anything else there means the pages have moved.
            if (Index < Components.size() && !IndexedCaption(Components.at(Index)).isEmpty())
                Component = Components.at(Index);
        }
    }
    if (Component == nullptr) {
        if (PopupAskYesNo(LocateErrorCaption, LocateErrorQuestion)) {
            QFile::remove(PreferenceSearchIndexFileName(uint16_t(CurrentPreferenceNumber)));
            BuildSearchList();
        }
        return;
    }
    HighlightSearchItem(Component);
    if (qobject_cast<TtvCheckBox*>(Component) != nullptr)
        Component->setFocus();
}
