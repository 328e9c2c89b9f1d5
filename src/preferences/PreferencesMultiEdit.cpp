// Multi Edit of the Preferences window: the value of the focused control of the current set's
// page copied into the same control of the same page of other preference sets, each set saved.

#include "preferences/PreferencesWindow.h"

#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvExceptions.h"
#include "kit/tvListBox.h"
#include "kit/tvLog.h"
#include "kit/tvRadioButton.h"
#include "kit/tvRichEdit.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "preferences/PreferenceMultiEditRules.h"
#include "preferences/PagesSounds.h"
#include "preferences/PreferencePage.h"
#include "preferences/PreferenceSetMenu.h"
#include "preferences/SpeechSettingsDialog.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const QString MultiEditLogName = QStringLiteral("PreferencesMultiEditToolButtonClick");
constexpr int PreferencesMultiEditDialogHeight = 450;
constexpr int PreferencesMultiEditListLeft = 10;
constexpr int PreferencesMultiEditListHeight = 200;

// The line appended to the progress list, kept in sight.
void AddProgressLine(QListWidget* List, const QString& Text)
{
    List->addItem(Text);
    List->scrollToItem(List->item(List->count() - 1));
    QApplication::processEvents();
}

// Copies Source's value into its namesake Target on the work page; false when the kind of control
// is not one Multi Edit can copy.
// A grid's cell editor holds no value of its own: the grid of the same name on the work page
// opens its editor on the same cell, bound to the destination set, and the text goes there.
bool CopyGridCellValue(const TtvEdit& Edit, const TtvStringGrid& Grid, TPreferencesForm& Work)
{
    TPreferencePageForm* Page = Work.CurrentPreferencesTabForm();
    auto* Same = Page != nullptr ? qobject_cast<TtvStringGrid*>(Page->FindComponent(Grid.objectName())) : nullptr;
    if (Same == nullptr || !Same->OnCellEditor || Grid.CurrentCol < 0 || Grid.CurrentRow < 0)
        return false;
    QWidget* Ctrl1 = nullptr;
    QWidget* Ctrl2 = nullptr;
    Same->OnCellEditor(Same, Grid.CurrentCol, Grid.CurrentRow, Ctrl1, Ctrl2);
    auto* To = qobject_cast<TtvEdit*>(Ctrl1);
    if (To == nullptr)
        return false;
    To->setText(Edit.text());
    To->SetValue(Edit.text());
    To->Close();
    return true;
}

// A row of the Sound Files grid: the speech settings dialog opens unshown on the source row and on
// the same row of the work page, the second takes what the first shows and stores it with OK.
bool CopySoundRow(TtvStringGrid& From, TtvStringGrid& To)
{
    // The dialog opens on a row without placing an editor: the grid's current row is the one.
    const int Row = From.Row();
    if (!From.OnCellEditor || !To.OnCellEditor || Row < From.FixedRows())
        return false;
    QWidget* Ctrl1 = nullptr;
    QWidget* Ctrl2 = nullptr;
    To.CurrentRow = Row;
    MultiEditSpeechStep = 1;
    From.OnCellEditor(&From, 0, Row, Ctrl1, Ctrl2);
    MultiEditSpeechStep = 2;
    To.OnCellEditor(&To, 0, Row, Ctrl1, Ctrl2);
    MultiEditSpeechStep = 0;
    const bool Both = SpeechSettingsDialog && SpeechSettingsTargetDialog;
    if (Both)
        CopySpeechSettingsControls(*SpeechSettingsDialog, *SpeechSettingsTargetDialog);
    if (SpeechSettingsDialog) {
        SpeechSettingsDialog->SetModalResult(mrCancel);
        SpeechSettingsDialog->Close();
    }
    if (SpeechSettingsTargetDialog) {
        SpeechSettingsTargetDialog->SetModalResult(Both ? mrOk : mrCancel);
        SpeechSettingsTargetDialog->Close();
    }
    return Both;
}

bool CopyComponentValue(QWidget* Source, QWidget* Target, TPreferencesForm& Work)
{
    if (auto* Grid = qobject_cast<TtvStringGrid*>(Source))
        if (auto* To = qobject_cast<TtvStringGrid*>(Target); To != nullptr && Grid->objectName() == SoundFilesGridName)
            return CopySoundRow(*Grid, *To);
    if (auto* Edit = qobject_cast<TtvEdit*>(Source))
        if (auto* Grid = dynamic_cast<TtvStringGrid*>(Edit->StringGridControl()))
            return CopyGridCellValue(*Edit, *Grid, Work);
    if (auto* Edit = qobject_cast<TtvEdit*>(Source)) {
        auto* To = qobject_cast<TtvEdit*>(Target);
        if (To == nullptr)
            return false;
        // The work window's pages are read-only to the user; the copy stores through the binding.
        To->setText(Edit->text());
        To->SetValue(Edit->text());
        To->Close();
        return true;
    }
    if (auto* Combo = qobject_cast<TtvComboBox*>(Source)) {
        auto* To = qobject_cast<TtvComboBox*>(Target);
        if (To == nullptr)
            return false;
        To->setCurrentIndex(Combo->currentIndex());
        To->SetValue(Combo->currentText());
        To->Close();
        return true;
    }
    if (auto* Check = qobject_cast<TtvCheckBox*>(Source)) {
        auto* To = qobject_cast<TtvCheckBox*>(Target);
        if (To == nullptr)
            return false;
        To->setCheckState(Check->checkState());
        To->Close();
        return true;
    }
    if (auto* Radio = qobject_cast<TtvRadioButton*>(Source)) {
        auto* To = qobject_cast<TtvRadioButton*>(Target);
        if (To == nullptr)
            return false;
        To->setChecked(Radio->isChecked());
        To->Close();
        return true;
    }
    // A check list is a list box too, so it is asked first.
    if (auto* Checks = qobject_cast<TtvCheckListBox*>(Source)) {
        auto* To = qobject_cast<TtvCheckListBox*>(Target);
        if (To == nullptr)
            return false;
        for (int Index = 0; Index < std::min(Checks->count(), To->count()); ++Index)
            To->SetChecked(Index, Checks->Checked(Index));
        // The page's close copies such values into the record.
        Work.ReplaceComponents();
        return true;
    }
    if (auto* List = qobject_cast<QListWidget*>(Source)) {
        auto* To = qobject_cast<QListWidget*>(Target);
        if (To == nullptr)
            return false;
        To->setCurrentRow(List->currentRow());
        if (QListWidgetItem* Item = To->currentItem())
            emit To->itemClicked(Item);
        return true;
    }
    if (auto* Rich = qobject_cast<TtvRichEdit*>(Source)) {
        auto* To = qobject_cast<TtvRichEdit*>(Target);
        if (To == nullptr)
            return false;
        To->setPlainText(Rich->toPlainText());
        Work.ReplaceComponents();
        return true;
    }
    return false;
}

// Carries the copy into one set. Lines go to Progress; failures are told and the set is not saved.
// The work window's node of the page with PageId: the trees of the two windows may have been
// built with other view settings, so a node's position does not name the same page in both.
QTreeWidgetItem* WorkNodeOfPage(const TPreferencesForm& Work, uint8_t PageId)
{
    if (QTreeWidgetItem* Node = Work.NodeOfPage(PageId))
        return Node;
    return Work.NodeAt(SelectedPageNode - 1);
}

void MultiEditOneSet(int SetNumber, uint8_t PageId, QWidget* Source, TPreferencesForm& Work, QListWidget* Progress)
{
    const QString Code = NumberToFileCode(uint16_t(SetNumber));
    const QString FileName = PreferenceFileName(uint16_t(SetNumber));
    if (!OwnerMayWrite(FileName)) {
        AddProgressLine(Progress, MultiEditSkippedLine(SetNumber) + QStringLiteral(" (read only)"));
        return;
    }
    AddProgressLine(Progress, QStringLiteral("Loading Preferences for: #") + Code);
    ViewPreferences->LoadFromDisk(uint16_t(SetNumber), false);
    Work.ProcessNode(WorkNodeOfPage(Work, PageId));
    AddProgressLine(Progress, QStringLiteral("Creating work form ..."));
    TPreferencePageForm* Page = Work.CurrentPreferencesTabForm();
    QWidget* Target = Page != nullptr ? Page->FindComponent(Source->objectName()) : nullptr;
    if (Target == nullptr) {
        PopupError(QStringLiteral("Could not find a matching component to change for: ") + Source->objectName());
        return;
    }
    AddProgressLine(Progress, QStringLiteral("Found matching component."));
    if (!CopyComponentValue(Source, Target, Work)) {
        PopupError(QStringLiteral("Failed to change the value in the destination Preferences: ") + Source->objectName());
        return;
    }
    AddProgressLine(Progress, QStringLiteral("Changed matching component."));
    // The page writes back what it keeps apart as it closes.
    Work.ReplaceComponents();
    AddProgressLine(Progress, QStringLiteral("Saving Preferences for: #") + Code);
    try {
        ViewPreferences->SaveToDisk(uint16_t(SetNumber),
                                    [SetNumber] { SaveRollbackFile(QChar(ROLLBACK_PREFERENCES), uint16_t(SetNumber)); });
    } catch (const EInOutError& Error) {
        PopupError(Error.Message());
    }
}

}  // namespace

void TPreferencesForm::PreferencesMultiEditToolButtonClick()
{
    LogEnter(MultiEditLogName);
    if (LocalPreferenceNumber != -1) {
        PopupError(QStringLiteral("MultiEdit requires the Preferences being edited to be the current set"));
        return;
    }
    // The work window takes the View Copy's place while it runs.
    const bool ViewCopyWasOpen = CloseViewCopy();
    QWidget* Source = focusWidget();
    if (Source == nullptr || Source == this || !HolderPanel->isAncestorOf(Source)) {
        PopupError(QStringLiteral("No component selected on which to use Multi Edit"));
        return;
    }
    // What a bound edit holds is written back first, so the value copied is the one shown.
    CloseActiveControl(false);
    LogText(MultiEditLogName, QStringLiteral("Active: ") + Source->objectName());
    const QString Shown = MultiEditShownValue(MultiEditValueText(Source), IsPasswordControl(Source));
    LogText(MultiEditLogName, QStringLiteral("Text: ") + Shown);

    QPointer<TCustomDialogForm> Dialog = new TCustomDialogForm();
    Dialog->SetFreeOnClose(false);
    Dialog->SetIcon(IconQuestion);
    Dialog->setWindowTitle(QStringLiteral("Multi Edit"));
    Dialog->SetText(QStringLiteral("Change values for the focused item to a value of: ") + Shown
                    + QStringLiteral(" in selected Preferences"));
    Dialog->SetTopOfUserArea();
    auto* List = new QListWidget(Dialog);
    List->setObjectName(QStringLiteral("MultiEditList"));
    List->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const TPreferenceSetLine& Line : PreferenceSetLines(true, false)) {
        auto* Item = new QListWidgetItem(Line.Text, List);
        Item->setData(Qt::UserRole, Line.SetNumber);
        Item->setSelected(true);
    }
    List->setGeometry(PreferencesMultiEditListLeft, Dialog->TopOfUserArea, Dialog->ClientWidth() - 2 * PreferencesMultiEditListLeft, PreferencesMultiEditListHeight);
    List->show();
    Dialog->OKButton->show();
    Dialog->CancelButton->show();
    Dialog->PositionButtonsAndSize();
    Dialog->SetClientHeight(PreferencesMultiEditDialogHeight);
    if (Dialog->ShowModal() != mrOk || !Dialog) {
        delete Dialog.data();
        LogExit(MultiEditLogName);
        return;
    }

    QList<TMultiEditChoice> Choices;
    for (int Row = 0; Row < List->count(); ++Row)
        Choices << TMultiEditChoice{List->item(Row)->data(Qt::UserRole).toInt(), List->item(Row)->isSelected()};
    List->clear();
    List->setSelectionMode(QAbstractItemView::NoSelection);
    Dialog->CancelButton->hide();
    Dialog->SetModalResult(mrNone);
    Dialog->show();

    // The work window's pages move the shown page's globals; the editing window keeps its own.
    const uint8_t SourcePageId = uint8_t(CurrentPageId);
    const uint16_t SourceNode = SelectedPageNode;
    CreateForm(PreferencesViewCopyForm, false, true, false);
    TPreferencesForm& Work = *PreferencesViewCopyForm;
    Work.setObjectName(QStringLiteral("PreferencesCopyForm"));
    ViewPreferences = new TPreferences;
    if (LocalPreferences != nullptr)
        Work.BuildTree(*LocalPreferences);
    for (const int Number : MultiEditTargets(Choices, CurrentPreferenceNumber)) {
        if (Number < 0)
            AddProgressLine(List, MultiEditSkippedLine(-Number));
        else
            MultiEditOneSet(Number, SourcePageId, Source, Work, List);
    }
    LogText(MultiEditLogName, QStringLiteral("closing copy form"));
    Work.CloseViewButtonClick();
    CurrentPageId = SourcePageId;
    SelectedPageNode = SourceNode;
    AddProgressLine(List, QString());
    AddProgressLine(List, QStringLiteral("Finished."));
    if (Dialog) {
        // Shown again modally for the user's OK: a window takes its modality only as it shows.
        Dialog->hide();
        Dialog->ShowModal();
        delete Dialog.data();
    }
    if (ViewCopyWasOpen)
        OpenPreferencesForm(QString(), true, ViewCopyPreferenceNumber, false);
    LogExit(MultiEditLogName);
}
