#pragma once
// The "User messages" page: the reminder messages in one grid, one row a message and a last empty
// row for a new one, each column with its own cell editor (the trigger list, the parameter list or
// time picker, the text, the speech and modal boxes).

#include "preferences/PreferencePage.h"

class QTimeEdit;
class TtvCheckBox;
class TtvComboBox;
class TtvEdit;
class TtvStringGrid;

class TPreferencesUserMessagesForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    TtvStringGrid* MessagesStringGrid = nullptr;
    QTimeEdit* DateTimePicker1 = nullptr;

    // Leaving the time picker: the picked time stored for the current row.
    void DateTimePicker1Exit();
    // Stores and hides the editor of the cell being left.
    void LeaveCellEditors();

protected:
    void PageCreated() override;

private:
    void DrawLine(int Row);
    void CellEditor(int Col, int Row, QWidget*& Ctrl1);
    void DeleteLine(int Row);

    TtvComboBox* MessageComboBox = nullptr;
    TtvEdit* MessageEdit = nullptr;
    TtvCheckBox* MessageCheckBox = nullptr;
    // The row whose speech or modal cell the check box edits.
    int FCheckBoxRow = 0;
};

// The page entry of the User messages page.
TPrefPageSpec UserMessagesPage();
