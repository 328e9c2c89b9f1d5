/*
 * Edits the reminder messages straight in the preference record, with message n in grid row n
 * because row 0 holds the headings. PageCreated makes the grid and a few editors that the rows
 * share. The grid then calls back to fill a row, to ask for a cell's editor and to delete a line.
 * CellEditor binds a shared editor to the clicked row's element, so whatever the previous cell
 * still holds has to be stored and hidden first. The time picker is bound to no element and is
 * filled and stored by hand.
 */
#include "preferences/PageUserMessages.h"

#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvLabel.h"
#include "kit/tvStringGrid.h"
#include "model/Preferences.h"
#include "model/UserReports.h"
#include "preferences/PagesRunning.h"
#include "preferences/UserMessageRows.h"

#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

constexpr uint8_t UserMessagesPageId = 50;
constexpr int PageUserMessagesGridHeight = 320;

struct TMessageColumn {
    const char* Heading;
    int Width;
};
// PageCreated reads these five entries by column number, so their count has to match the 5 given
// to MakePageGrid and the loop that sets widths and headings. A new column also needs a case in
// CellEditor.
constexpr TMessageColumn MessageColumns[] = {
    {"Message will be triggered by event-", 190}, {"", 100}, {"Message text", 130}, {"Call?", 70}, {"Modal?", 70}};

}  // namespace

void TPreferencesUserMessagesForm::PageCreated()
{
    auto* Panel = new QWidget(HolderPanel()->widget());
    Panel->setObjectName(QStringLiteral("MessagesPanel"));
    auto* Column = new QVBoxLayout(Panel);
    Column->setContentsMargins(0, 0, 0, 0);
    auto* Hint = new TtvLabel(QStringLiteral("To delete an item or to create additional items, use the right-click menu"), Panel);
    Hint->setObjectName(QStringLiteral("MessagesHintLabel"));
    Column->addWidget(Hint);

    MessagesStringGrid = MakePageGrid(Panel, QStringLiteral("MessagesStringGrid"), 5, 1, 0);
    MessagesStringGrid->SetAutoIncreaseRows(true);
    MessagesStringGrid->setMinimumHeight(PageUserMessagesGridHeight);
    Column->addWidget(MessagesStringGrid, 1);

    MessageComboBox = new TtvComboBox(Panel);
    MessageComboBox->setObjectName(QStringLiteral("MessageComboBox"));
    // The cell editors stand over the grid only while a cell is edited: wider than their cell,
    // they would otherwise stay drawn over the next one once the operator moved on.
    MessageComboBox->SetHideOnExit(true);
    MessageComboBox->hide();
    MessageEdit = MakeCellEdit(Panel, QStringLiteral("MessageEdit"));
    MessageCheckBox = new TtvCheckBox(Panel);
    MessageCheckBox->setObjectName(QStringLiteral("MessageCheckBox"));
    MessageCheckBox->hide();
    // The box is linked to no grid: its row is drawn again here as it is left, so that the cell
    // shows the value just stored, and the box goes as the list does.
    connect(MessageCheckBox, &TtvCheckBox::Exited, this, [this] {
        MessageCheckBox->hide();
        // The row was noted when the box was opened and the grid may have shrunk since, so it is
        // checked against the present row count.
        if (FCheckBoxRow >= 1 && FCheckBoxRow < MessagesStringGrid->RowCount())
            DrawLine(FCheckBoxRow);
    });
    DateTimePicker1 = new QTimeEdit(Panel);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    DateTimePicker1->hide();
    connect(DateTimePicker1, &QTimeEdit::editingFinished, this, [this] {
        // A time edit also reports editingFinished when it loses the focus. The test keeps a
        // picker that has already been stored and hidden from storing its time a second time.
        if (DateTimePicker1->isVisible())
            DateTimePicker1Exit();
    });

    MessagesStringGrid->OnDrawLine = [this](int Row) { DrawLine(Row); };
    MessagesStringGrid->OnCellEditor = [this](TtvStringGrid*, int Col, int Row, QWidget*& Ctrl1, QWidget*&) {
        CellEditor(Col, Row, Ctrl1);
    };
    MessagesStringGrid->OnDeleteLine = [this](int Row) { DeleteLine(Row); };

    MessagesStringGrid->SetInitialAutoRows(Prefs().UserMessages.MessageCount() + 1);
    QStringList Headings;
    for (int Col = 0; Col < 5; ++Col) {
        Headings << QString::fromLatin1(MessageColumns[Col].Heading);
        MessagesStringGrid->SetColWidths(Col, MessageColumns[Col].Width);
    }
    MessagesStringGrid->SetRows(0, Headings);
    AddBelowTable(*this, Panel);
}

void TPreferencesUserMessagesForm::DrawLine(int Row)
{
    const int Count = Prefs().UserMessages.MessageCount();
    if (Count == 0)
        return;
    // With 3 messages, row 3 is filled from the record and row 4 is written as five blanks, which
    // wipes whatever the row showed before.
    if (Row > Count) {
        MessagesStringGrid->SetRows(Row, {QString(), QString(), QString(), QString(), QString()});
        return;
    }
    MessagesStringGrid->SetRows(Row, UserMessageRowCells(Prefs(), Row));
}

void TPreferencesUserMessagesForm::CellEditor(int Col, int Row, QWidget*& Ctrl1)
{
    // Must come before the binding below: the editors are shared, and binding one to the new cell
    // while the old value is pending would lose track of the row it belongs to.
    LeaveCellEditors();
    TResizeUserMessages& Messages = Prefs().UserMessages;
    if (Row < 1 || Row >= MessagesStringGrid->RowCount())
        return;
    // A message made by the click shows whole at once, beside its editor.
    if (Row > Messages.MessageCount()) {
        CreateUserMessage(Messages, Row);
        DrawLine(Row);
        SetFormAsChanged(this);
    }
    // Read after the creation step, so that a message just made is judged by its own trigger.
    const QChar Key = Messages.Key.GetValue(Row);
    switch (Col) {
    case 0:
        MessageComboBox->Flush();
        MessageComboBox->ClearItems();
        // Entry 0 of the triggers is not offered. Trigger 1 therefore goes to list position 0, and
        // the binding goes by the letters set here, not by position.
        for (int Trigger = 1; Trigger < int(UserMessageTriggers.size()); ++Trigger) {
            MessageComboBox->addItem(UserMessageTriggers[Trigger].Description);
            MessageComboBox->SetCharIndex(Trigger - 1, UserMessageTriggers[Trigger].Key);
        }
        MessageComboBox->Setup(TtvBinding(Messages.Key, Row), TV_COMBOBOX_CHAR_INDEX);
        Ctrl1 = MessageComboBox;
        break;
    case 1:
        // What the value column holds depends on the trigger: a time, a number from a list, or
        // nothing to edit. In the last case Ctrl1 is left as it came in.
        if (Key == QChar(MESSAGE_KEY_AT_TIME)) {
            DateTimePicker1->setTime(UserMessageValueTime(Messages.Value.GetValue(Row)));
            DateTimePicker1->show();
            // The picker and the grid are children of the same panel, so it has to be raised to be
            // drawn over the grid.
            DateTimePicker1->raise();
            Ctrl1 = DateTimePicker1;
        } else if (UserMessageHasChoiceList(Key)) {
            MessageComboBox->Flush();
            MessageComboBox->ClearItems();
            const QList<TUserMessageChoice> Choices = UserMessageParameterChoices(Prefs(), Key);
            for (int Item = 0; Item < Choices.size(); ++Item) {
                MessageComboBox->addItem(Choices.at(Item).Text);
                MessageComboBox->SetNumberIndex(Item, Choices.at(Item).Value);
            }
            MessageComboBox->Setup(TtvBinding(Messages.Value, Row), TV_COMBOBOX_NUMBER_INDEX);
            Ctrl1 = MessageComboBox;
        }
        break;
    case 2:
        MessageEdit->Setup(TtvBinding(Messages.Text, Row), TV_LONG_STRING);
        Ctrl1 = MessageEdit;
        break;
    case 3:
        MessageCheckBox->setText(QStringLiteral("\"Call\"?"));
        MessageCheckBox->Setup(TtvBinding(Messages.UseSpeech, Row), TV_CHECKBOX_BOOLEAN);
        // Kept for the Exited handler, which redraws this row after the grid may have moved to
        // another.
        FCheckBoxRow = Row;
        Ctrl1 = MessageCheckBox;
        break;
    case 4:
        MessageCheckBox->setText(QStringLiteral("Modally?"));
        MessageCheckBox->Setup(TtvBinding(Messages.DisplayModal, Row), TV_CHECKBOX_BOOLEAN);
        FCheckBoxRow = Row;
        Ctrl1 = MessageCheckBox;
        break;
    default:
        break;
    }
}

void TPreferencesUserMessagesForm::LeaveCellEditors()
{
    // The cell left keeps what its editor holds and the editor goes, however the operator moved
    // on: the list and the box are wider than some cells and would stand over the next one.
    if (MessageComboBox->isVisible())
        MessageComboBox->Close(MessageComboBox);
    if (MessageCheckBox->isVisible()) {
        MessageCheckBox->Close(MessageCheckBox);
        MessageCheckBox->hide();
    }
    if (DateTimePicker1->isVisible())
        DateTimePicker1Exit();
}

void TPreferencesUserMessagesForm::DateTimePicker1Exit()
{
    const int Row = MessagesStringGrid->CurrentRow;
    // Row 0 is the heading row and has no message, so a time is stored from row 1 on.
    if (Row >= 1)
        Prefs().UserMessages.Value.SetValue(Row, UserMessageTimeValue(DateTimePicker1->time()));
    DateTimePicker1->hide();
    if (Row >= 1 && Row < MessagesStringGrid->RowCount())
        DrawLine(Row);
    SetFormAsChanged(this);
}

void TPreferencesUserMessagesForm::DeleteLine(int Row)
{
    DeleteUserMessage(Prefs().UserMessages, Row);
}

TPrefPageSpec UserMessagesPage()
{
    return {UserMessagesPageId, QStringLiteral(" User Messages"), {},
            [](const TPrefPageSpec& Spec) { return new TPreferencesUserMessagesForm(Spec); }};
}
