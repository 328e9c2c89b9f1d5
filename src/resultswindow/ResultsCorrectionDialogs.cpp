/*
 * Asks the operator for the input two of the corrections need and returns the answer without
 * touching a race. Both functions start from NewRequestDialog, place their own widgets by fixed
 * coordinates below its text, let PositionButtonsAndSize finish the layout, wait for the result
 * and delete the dialog before returning. The dialog is held in a QPointer because it may already
 * be gone when the wait ends.
 */
#include "resultswindow/ResultsCorrectionDialogs.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include "kit/tvLog.h"
#include "progression/RequestDialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr int ResultsCorrectionDialogsMargin = 10;
constexpr int AllocateClientWidth = 350;
constexpr int LapTimeClientWidth = 320;
constexpr int NoteButtonWidth = 75;
// Split and Delete borrow two modal results that differ from mrOk, so that one number tells the
// three answers apart; a result that is none of them counts as a cancel.
constexpr int SplitResult = mrIgnore;
constexpr int DeleteResult = mrAbort;

QLabel* AddLabel(QWidget* Dialog, const QString& Text, int Left, int Top)
{
    auto* Label = new QLabel(Text, Dialog);
    Label->setAttribute(Qt::WA_TranslucentBackground);
    Label->adjustSize();
    Label->move(Left, Top);
    return Label;
}

// A note with its button at the right; the button ends the dialog with Result.
void AddNoteButton(TCustomDialogForm* Dialog, const QString& Note, const QString& Caption, int Result, int Top)
{
    AddLabel(Dialog, Note, ResultsCorrectionDialogsMargin, Top + 4);
    auto* Button = new QPushButton(Caption, Dialog);
    Button->setObjectName(Caption + QStringLiteral("Button"));
    // Aligned to the right edge by hand, so the dialog's client width has to be set before this
    // runs: at 320 wide the button starts at 320 - 75 - 10 = 235.
    Button->setGeometry(Dialog->ClientWidth() - NoteButtonWidth - ResultsCorrectionDialogsMargin, Top, NoteButtonWidth, Button->sizeHint().height());
    QObject::connect(Button, &QPushButton::clicked, Dialog, [Dialog, Result] { Dialog->SetModalResult(Result); });
}

}  // namespace

std::optional<TLapEdit> AskLapTime(const QString& Name, double& Seconds)
{
    QPointer<TCustomDialogForm> Dialog =
        NewRequestDialog(QStringLiteral("Direct entry of driver lap time"), QStringLiteral("Enter lap time for driver: ") + Name);
    Dialog->SetClientWidth(LapTimeClientWidth);
    // The edit starts from a copy: the caller's Seconds is written only for OK and Split, and
    // keeps its old value on Delete and Cancel.
    double Value = Seconds;
    auto* Edit = new TtvEdit(Dialog);
    Edit->setObjectName(QStringLiteral("LapTimeEdit"));
    Edit->SetFormatNumber(8);
    Edit->SetFormatDecimal(3);
    Edit->Setup(Value, TV_REAL_NUMBER);
    Edit->setGeometry(ResultsCorrectionDialogsMargin, Dialog->TopOfUserArea, 90, Edit->sizeHint().height());
    const int Row = Edit->sizeHint().height() + 8;
    AddNoteButton(Dialog, QStringLiteral("To split this lap into 2 laps"), QStringLiteral("Split"), SplitResult,
                  Dialog->TopOfUserArea + Row);
    AddNoteButton(Dialog, QStringLiteral("To delete this lap"), QStringLiteral("Delete"), DeleteResult,
                  Dialog->TopOfUserArea + 2 * Row);
    Dialog->PositionButtonsAndSize();
    const int Result = Dialog->ShowLockAndWait(false);
    // The edit is a child of the dialog and dies with it, so it is touched only while the dialog
    // still exists.
    if (Dialog)
        Edit->Close();
    delete Dialog;
    LogText(QStringLiteral("EnterLapTime"), QStringLiteral("Popup result: ") + QString::number(Result));
    switch (Result) {
    case mrOk: Seconds = Value; return TLapEdit::Change;
    case SplitResult: Seconds = Value; return TLapEdit::Split;
    case DeleteResult: return TLapEdit::Delete;
    default: return std::nullopt;
    }
}

TAllocationChoice AskAllocation(const QStringList& Numbers, int Selected, const QStringList& Drivers)
{
    QPointer<TCustomDialogForm> Dialog = NewRequestDialog(
        QStringLiteral("Allocate Missed Transponders"),
        QStringLiteral("Please select a missed transponder from the first list, and a driver from the second list to whom to "
                       "allocate the transponder\r\nNote that drivers who have already registered laps are shown (..)"));
    Dialog->SetClientWidth(AllocateClientWidth);
    auto* NumberList = new QListWidget(Dialog);
    NumberList->setObjectName(QStringLiteral("TransponderList"));
    NumberList->addItems(Numbers);
    NumberList->setCurrentRow(Selected);
    auto* DriverList = new QListWidget(Dialog);
    DriverList->setObjectName(QStringLiteral("DriverList"));
    DriverList->addItems(Drivers);
    DriverList->setCurrentRow(-1);
    // Both lists as high as the drivers' items.
    const int Height = DriverList->sizeHintForRow(0) * int(Drivers.size()) + 5;
    // Three margins around two lists leave (350 - 30) / 2 = 160 for each: the drivers start at 180
    // and end at 340, one margin short of the edge.
    const int Half = (AllocateClientWidth - 3 * ResultsCorrectionDialogsMargin) / 2;
    NumberList->setGeometry(ResultsCorrectionDialogsMargin, Dialog->TopOfUserArea, Half, Height);
    DriverList->setGeometry(2 * ResultsCorrectionDialogsMargin + Half, Dialog->TopOfUserArea, Half, Height);
    Dialog->PositionButtonsAndSize();
    const int Result = Dialog->ShowLockAndWait(false);
    TAllocationChoice Choice;
    if (Dialog) {
        Choice.Ok = Result == mrOk;
        // A list can have a current row that is not selected, so the selection is asked first; -1
        // then tells the caller that nothing was chosen.
        Choice.Transponder = NumberList->selectedItems().isEmpty() ? -1 : NumberList->currentRow();
        Choice.Driver = DriverList->selectedItems().isEmpty() ? -1 : DriverList->currentRow();
    }
    delete Dialog;
    return Choice;
}
