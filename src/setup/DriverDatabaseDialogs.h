#pragma once
// The dialogs of the driver database window's bulk commands: the verify report with its three
// repairs, and the one-value questions of "0 ID1", "Set ID2" and "Del ID". They only ask; the
// work is done by the routines of DriverDatabaseVerify.

#include "output/DatabaseFieldsRequest.h"

#include <QString>
#include <QStringList>

class TCustomDialogForm;
class TResizeBoolean;
class TResizeDatabase;
class TResizeInteger;
#include <cstdint>

// The verify dialog, filled and ready to show: the report list "VerifyList" and the buttons
// "RepairButton1" to "RepairButton3". The caller owns it.
TCustomDialogForm* CreateVerifyDatabaseDialog();
// Shows the verify dialog modally.
void VerifyDatabase();

// A question for one value: a text, a label (or a choice list) and an edit at its right.
struct TDatabaseValueQuestion {
    QString Caption;
    QString Text;
    QString Label;        // the caption at the left of the edit, when Choices is empty
    QStringList Choices;  // a choice list at the left of the edit instead of the label
    int Choice = 0;       // the choice shown at the start; on OK the one chosen
    QString Value;        // on OK the text typed
};
// The dialog of the question: the edit "ValueEdit", the choice list "ValueChoice". The caller
// owns it.
TCustomDialogForm* CreateDatabaseValueDialog(const TDatabaseValueQuestion& Question);
// Asks the question modally; false unless OK ended it.
bool AskDatabaseValue(TDatabaseValueQuestion& Question);

// The window's commands: each asks its value, then runs its bulk edit.
void ZeroID1Command();
void SetID2Command();
void DeleteByIDCommand();

// The dialog: the lists "FieldsList" and "ItemsList", the button "SelectAllButton" and the edit
// "NumberEdit". The caller owns it.
TCustomDialogForm* CreateSelectDatabaseFieldsDialog(const TDatabaseFieldsRequest& Request);
// Asks for fields and drivers or classes. Result's entry 1 is -1 when cancelled or nothing was
// chosen; the first entry of Result otherwise.
int SelectDatabaseFields(const TDatabaseFieldsRequest& Request);
