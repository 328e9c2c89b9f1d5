/*
 * Builds the settings window in code and redraws it after the commands its buttons start. A button
 * calls a function of TrackRecordsCommands, which may change the selected number in
 * LivePreferences, and Refresh then reads the state back from there, so the window keeps no
 * selection of its own. The check boxes and the layout grid are bound to LivePreferences directly.
 * Leaving one of their editors marks the form as changed, and FormClose saves the preferences when
 * that mark is set.
 */
#include "records/TrackRecordsForm.h"

#include "kit/tvCheckBox.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "records/CommandButtons.h"
#include "progression/DataFileDescriptions.h"
#include "records/TrackRecordsCommands.h"
#include "results/FastestTimesFile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

// Becomes null by itself when the window is deleted, so a closed window leaves no dangling pointer
// behind.
QPointer<TTrackRecordsForm> TrackRecordsForm;

namespace {

// Counts the layouts up to the first blank one, so entries behind a gap are not seen: with 1, 2
// and 4 filled the result is 2.
int LayoutCount()
{
    int Count = 0;
    while (!LivePreferences->TrackLayout.GetValue(Count + 1).isEmpty())
        ++Count;
    return Count;
}

} // namespace

// Both calls are needed: show() does nothing for a window that is already visible, and raise()
// then brings it above the others.
void ShowTrackRecordsWindow()
{
    TTrackRecordsForm* Form = CreateForm(TrackRecordsForm, true, false, false);
    Form->show();
    Form->raise();
}

TTrackRecordsForm::TTrackRecordsForm()
{
    setObjectName(QStringLiteral("TrackRecordsForm"));
    setWindowTitle(QStringLiteral("Track Records/PBs Settings"));
    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);

    PreferenceNameLabel = new QLabel(PreferenceNameText(), Central);
    PreferenceNameLabel->setObjectName(QStringLiteral("PreferenceNameLabel"));
    Layout->addWidget(PreferenceNameLabel);

    auto* Bar = new QHBoxLayout;
    // Captures Central and Bar by reference, so it must not be kept beyond the constructor.
    const auto Add = [&](const char* Name, const QString& Caption, std::function<void()> Action) {
        return AddCommandButton(Central, Bar, Name, Caption, std::move(Action));
    };
    Add("NewToolButton", QStringLiteral("New"), [this] {
        NewTrackRecords();
        Refresh();
    });
    Add("DeselectToolButton", QStringLiteral("De-select"), [this] {
        DeselectTrackRecords();
        Refresh();
    });
    // The one command button kept in a member, because its enabled state follows the selection in
    // the list.
    SelectButton = Add("SelectToolButton", QStringLiteral("Select"), [this] {
        const QListWidgetItem* Item = AllListBox->currentItem();
        // A list can have a current item that is not selected, so both are checked; an empty text
        // stands for nothing chosen.
        SelectTrackRecords(Item && Item->isSelected() ? Item->text() : QString());
        Refresh();
    });
    Add("DeleteToolButton", QStringLiteral("Delete"), [this] {
        // The description must not be written into the file that is going.
        const QSignalBlocker Block(DescriptionEdit);
        // A dialog that takes the focus would make the edit emit editingFinished. The blocker
        // lives until the end of this lambda and so covers Refresh as well.
        DeleteTrackRecords();
        Refresh();
    });
    Add("ReorderToolButton", QStringLiteral("Re-order"), [this] {
        ReorderTrackRecords();
        Refresh();
    });
    Add("UpdateToolButton", QStringLiteral("Update"), [] { UpdateTrackRecordsFromMeeting(); });
    Add("RollbackToolButton", QStringLiteral("Rollback"), [this] {
        RollbackTrackRecords();
        Refresh();
    });
    // The doubled ampersand shows as one; a single one would mark a shortcut letter. The window
    // stays open when the update reports false.
    Add("UpdateCloseToolButton", QStringLiteral("Update&&Close"), [this] {
        if (UpdateTrackRecordsFromMeeting())
            close();
    });
    Bar->addStretch(1);
    Layout->addLayout(Bar);

    CurrentLabel = new QLabel(Central);
    CurrentLabel->setObjectName(QStringLiteral("CurrentLabel"));
    Layout->addWidget(CurrentLabel);
    AllListBox = new QListWidget(Central);
    AllListBox->setObjectName(QStringLiteral("AllListBox"));
    connect(AllListBox, &QListWidget::itemSelectionChanged, this,
            [this] { SelectButton->setEnabled(!AllListBox->selectedItems().isEmpty()); });
    Layout->addWidget(AllListBox);

    auto* DescriptionRow = new QHBoxLayout;
    DescriptionRow->addWidget(new QLabel(QStringLiteral("Description"), Central));
    DescriptionEdit = new TtvEdit(Central);
    DescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    DescriptionRow->addWidget(DescriptionEdit, 1);
    Layout->addLayout(DescriptionRow);
    // editingFinished comes on Return and again when the focus leaves, so a text equal to the
    // stored one is ignored. With number 0 there is no file to describe.
    connect(DescriptionEdit, &QLineEdit::editingFinished, this, [this] {
        const uint16_t Number = LivePreferences->SelectedTrackRecordsPBs;
        if (Number == 0 || DescriptionEdit->text() == GetDataFileDescription(QLatin1Char('F'), Number))
            return;
        SetDataFileDescription(DescriptionEdit->text(), QLatin1Char('F'), Number);
        // The description held in memory has to follow the stored one. The label and the list are
        // then drawn again because both show it.
        FastestTimesDescription = DescriptionEdit->text();
        ShowCurrentTrackRecords();
        FillTrackRecordsList();
    });

    UpdateCheckBox = new TtvCheckBox(QStringLiteral("Update Track Records after each meeting"), Central);
    UpdateCheckBox->setObjectName(QStringLiteral("UpdateCheckBox"));
    UpdateCheckBox->Setup(TtvBinding(LivePreferences->AutoUpdateTrackRecords));
    Layout->addWidget(UpdateCheckBox);
    PrintCheckBox = new TtvCheckBox(QStringLiteral("Print Track Records after produced"), Central);
    PrintCheckBox->setObjectName(QStringLiteral("PrintCheckBox"));
    PrintCheckBox->Setup(TtvBinding(LivePreferences->AutoPrintTrackRecords));
    Layout->addWidget(PrintCheckBox);

    Layout->addWidget(new QLabel(QStringLiteral("Track layouts"), Central));
    TrackLayoutStringGrid = new TtvStringGrid(Central);
    TrackLayoutStringGrid->setObjectName(QStringLiteral("TrackLayoutStringGrid"));
    TrackLayoutStringGrid->SetColCount(2);
    TrackLayoutStringGrid->SetFixedRows(0);
    TrackLayoutStringGrid->SetFixedCols(1);
    TrackLayoutStringGrid->SetColWidths(0, 40);
    TrackLayoutStringGrid->SetColWidths(1, 320);
    // One editor serves the rows of the grid in turn: it stays hidden until OnCellEditor binds it
    // to the layout of the chosen line.
    Edit1 = new TtvEdit(Central);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->SetHideOnExit(true);
    Edit1->hide();
    TrackLayoutStringGrid->OnDrawLine = [this](int Line) {
        TrackLayoutStringGrid->SetRows(Line, {QString::number(Line + 1), LivePreferences->TrackLayout.GetValue(Line + 1)});
    };
    TrackLayoutStringGrid->OnCellEditor = [this](TtvStringGrid*, int Col, int Line, QWidget*& Ctrl1, QWidget*&) {
        if (Col != 1)
            return;
        Edit1->Setup(TtvBinding(LivePreferences->TrackLayout, Line + 1), TV_LONG_STRING);
        Ctrl1 = Edit1;
    };
    // The grid drops its last row and draws the others again itself.
    TrackLayoutStringGrid->OnDeleteLine = [](int Line) { LivePreferences->TrackLayout.Delete(Line + 1); };
    // An edit can change how many layouts count, for instance when a description is blanked, so
    // the rows are worked out anew.
    connect(Edit1, &TtvEdit::Exited, this, [this] {
        SetFormAsChanged(this);
        FillLayoutGrid();
    });
    connect(UpdateCheckBox, &TtvCheckBox::Exited, this, [this] { SetFormAsChanged(this); });
    connect(PrintCheckBox, &TtvCheckBox::Exited, this, [this] { SetFormAsChanged(this); });
    Layout->addWidget(TrackLayoutStringGrid, 1);

    auto* Bottom = new QHBoxLayout;
    Bottom->addStretch(1);
    auto* CloseButton = new QPushButton(QStringLiteral("Close"), Central);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
    Bottom->addWidget(CloseButton);
    Layout->addLayout(Bottom);
    setCentralWidget(Central);
    resize(640, 560);

    // Must come after the grid's handlers are set, since OnDrawLine supplies the text of the rows.
    FillLayoutGrid();
    Refresh();
    SelectButton->setEnabled(false);
}

QPushButton* TTrackRecordsForm::Command(const QString& Caption) const { return FindCommandButton(this, Caption); }

// Number 0 means no file is in use: the description is emptied and the three controls are
// disabled.
void TTrackRecordsForm::ShowCurrentTrackRecords()
{
    CurrentLabel->setText(TrackRecordsCurrentText());
    const uint16_t Number = LivePreferences->SelectedTrackRecordsPBs;
    const bool InUse = Number != 0;
    DescriptionEdit->setText(InUse ? GetDataFileDescription(QLatin1Char('F'), Number) : QString());
    // The casts give the braced list one common element type, without which the loop would not
    // compile.
    for (QWidget* Control : {static_cast<QWidget*>(DescriptionEdit), static_cast<QWidget*>(UpdateCheckBox),
                             static_cast<QWidget*>(PrintCheckBox)})
        Control->setEnabled(InUse);
}

// Refilling loses the user's selection, so Select goes off until an entry is chosen again.
void TTrackRecordsForm::FillTrackRecordsList()
{
    AllListBox->clear();
    AllListBox->addItems(TrackRecordsListEntries());
    SelectButton->setEnabled(false);
}

void TTrackRecordsForm::FillLayoutGrid()
{
    TrackLayoutStringGrid->SetInitialAutoRows(LayoutCount());
}

void TTrackRecordsForm::Refresh()
{
    ShowCurrentTrackRecords();
    FillTrackRecordsList();
}

// caFree has the window deleted after closing. Only edits that marked the form are saved here, as
// the commands save the set themselves.
void TTrackRecordsForm::FormClose(TCloseAction& Action)
{
    Action = caFree;
    if (GetFormHasChanged())
        SavePreferences();
}
