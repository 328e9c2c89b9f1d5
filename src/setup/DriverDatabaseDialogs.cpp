/*
 * Builds and runs the modal dialogs for maintaining and selecting from the driver database: the
 * verification report with its repair buttons, a one-value question shared by three commands, and
 * the choice of fields with drivers or classes. Each Create function lays out a form and returns
 * it; its runner shows it, reads the answer and deletes it. The runners find the input widgets by
 * object name, so a name changed in a Create function must change in its runner too. Nothing is
 * written back to the caller's request unless OK was pressed, except the result mark that
 * SelectDatabaseFields sets beforehand.
 */
#include "setup/DriverDatabaseDialogs.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvLog.h"
#include "kit/tvModalResult.h"
#include "kit/tvAutoArrays.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "setup/DriverDatabaseVerify.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

const QString DriverDatabaseDialogsLogName = QStringLiteral("DBMenu");

constexpr int DriverDatabaseDialogsDialogMargin = 10;
constexpr int VerifyClientWidth = 550;
constexpr int VerifyListHeight = 200;
constexpr int RepairButtonWidth = 80;
constexpr int RepairRowHeight = 30;
constexpr int ValueEditWidth = 50;
constexpr int DriverDatabaseDialogsChoiceListWidth = 150;
// Wide enough for a question's text on a line or two and a choice list that shows its items.
constexpr int ValueDialogClientWidth = 420;

// The order is the repair number: the button beside caption n runs VerifyDatabaseRepair(n), so
// moving a caption would label the wrong repair.
const QStringList RepairCaptions{
    QStringLiteral("Repair duplicate class records (may create duplicate sub-records)"),
    QStringLiteral("Repair duplicate driver records"),
    QStringLiteral("Repair duplicate sub-records"),
};

// The three words are functions and not constants because the preferences must be read when a
// dialog opens, not while the program's static data is being set up.
QString ID1Word() { return LivePreferences->DescriptionID1; }
QString ID2Word() { return LivePreferences->DescriptionID2; }
QString ID3Word() { return LivePreferences->DescriptionID3; }

} // namespace

// The caller owns the returned form and deletes it; the widgets are its children and go with it.
TCustomDialogForm* CreateVerifyDatabaseDialog()
{
    auto* Dialog = new TCustomDialogForm();
    Dialog->setWindowTitle(QStringLiteral("Database Verify"));
    Dialog->SetIcon(IconInformation);
    Dialog->SetClientWidth(VerifyClientWidth);
    Dialog->SetText(QStringLiteral("The database is made of class records (for example Stock, Modified), driver "
                                   "records, and sub-records: each sub-record is one driver in one class. The "
                                   "check below lists duplicates of each; the buttons repair them."));
    Dialog->SetTopOfUserArea();
    // Top is the running height of the layout. The list and its margin add 210 and the three
    // repair rows 30 each; the sum goes back into TopOfUserArea before the buttons are placed, so
    // that they land below the last row.
    int Top = Dialog->TopOfUserArea;
    auto* List = new QListWidget(Dialog);
    List->setObjectName(QStringLiteral("VerifyList"));
    List->setGeometry(DriverDatabaseDialogsDialogMargin, Top, VerifyClientWidth - 2 * DriverDatabaseDialogsDialogMargin, VerifyListHeight);
    List->show();
    Top += VerifyListHeight + DriverDatabaseDialogsDialogMargin;
    for (int n = 1; n <= int(RepairCaptions.size()); ++n) {
        auto* Button = new QPushButton(QStringLiteral("Repair"), Dialog);
        Button->setObjectName(QStringLiteral("RepairButton") + QString::number(n));
        Button->setGeometry(VerifyClientWidth - DriverDatabaseDialogsDialogMargin - RepairButtonWidth, Top, RepairButtonWidth, RepairRowHeight - 5);
        Button->show();
        auto* Label = new QLabel(RepairCaptions[n - 1], Dialog);
        // Three margins and the button are taken off the width: 550 - 30 - 80 = 440, so the label
        // ends at 450 and the button starts at 460.
        Label->setGeometry(DriverDatabaseDialogsDialogMargin, Top, VerifyClientWidth - 3 * DriverDatabaseDialogsDialogMargin - RepairButtonWidth, RepairRowHeight - 5);
        Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label->show();
        // With List as the context object the connection ends when the list is destroyed. The
        // number is captured by value, since the loop variable is gone by the time a button is
        // clicked. A repair that returns false adds no lines.
        QObject::connect(Button, &QPushButton::clicked, List, [List, n] {
            // The new report goes below the old one, so the operator sees what the repair did.
            if (VerifyDatabaseRepair(n))
                List->addItems(VerifyDatabaseLines());
        });
        Top += RepairRowHeight;
    }
    Dialog->TopOfUserArea = uint16_t(Top);
    Dialog->OKButton->show();
    Dialog->PositionButtonsAndSize();
    List->addItems(VerifyDatabaseLines());
    return Dialog;
}

void VerifyDatabase()
{
    LogText(DriverDatabaseDialogsLogName, QStringLiteral("VerifyDatabase"));
    // The guarded pointer becomes null should the form be destroyed while it is shown; the delete
    // below then does nothing.
    QPointer<TCustomDialogForm> Dialog = CreateVerifyDatabaseDialog();
    Dialog->ShowModal();
    delete Dialog;
}

// A question without Choices shows its Label before the edit field; one with Choices shows the
// list instead and leaves Label unused. Either way Left ends up where the edit field begins.
TCustomDialogForm* CreateDatabaseValueDialog(const TDatabaseValueQuestion& Question)
{
    auto* Dialog = new TCustomDialogForm();
    Dialog->setWindowTitle(Question.Caption);
    Dialog->SetClientWidth(ValueDialogClientWidth);
    Dialog->SetText(Question.Text);
    Dialog->SetTopOfUserArea();
    const int Top = Dialog->TopOfUserArea;
    int Left = DriverDatabaseDialogsDialogMargin;
    if (Question.Choices.isEmpty()) {
        auto* Label = new QLabel(Question.Label, Dialog);
        Label->move(Left, Top + 3);
        Label->adjustSize();
        Label->show();
        Left += Label->width() + DriverDatabaseDialogsDialogMargin;
    } else {
        auto* Choice = new QComboBox(Dialog);
        Choice->setObjectName(QStringLiteral("ValueChoice"));
        Choice->addItems(Question.Choices);
        Choice->setCurrentIndex(Question.Choice);
        // As wide as its longest item (the user's words for the numbers), the value beside it.
        Choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Room is what the list may take beside the edit field: 420 - 30 - 50 - 10 = 330.
        // std::clamp needs its lower limit not to exceed the upper one, so a narrower dialog must
        // still leave Room at 150 or more.
        const int Room = ValueDialogClientWidth - 3 * DriverDatabaseDialogsDialogMargin - ValueEditWidth - Left;
        const int Width = std::clamp(Choice->sizeHint().width(), DriverDatabaseDialogsChoiceListWidth, Room);
        Choice->setGeometry(Left, Top, Width, 24);
        Choice->show();
        Left += Width + DriverDatabaseDialogsDialogMargin;
    }
    auto* Edit = new QLineEdit(Question.Value, Dialog);
    Edit->setObjectName(QStringLiteral("ValueEdit"));
    Edit->setGeometry(Left, Top, ValueEditWidth, 24);
    Edit->show();
    Edit->setFocus();
    // The value typed is confirmed with Return as with OK.
    QObject::connect(Edit, &QLineEdit::returnPressed, Dialog->OKButton, &QPushButton::click);
    Dialog->TopOfUserArea = uint16_t(Top + 24 + DriverDatabaseDialogsDialogMargin);
    Dialog->OKButton->show();
    Dialog->CancelButton->show();
    Dialog->PositionButtonsAndSize();
    return Dialog;
}

// Question serves both ways: it supplies the starting value and choice and takes the answers.
// After Cancel it is unchanged, so callers act only on true.
bool AskDatabaseValue(TDatabaseValueQuestion& Question)
{
    QPointer<TCustomDialogForm> Dialog = CreateDatabaseValueDialog(Question);
    const int Result = Dialog->ShowModal();
    // The pointer is tested before the children are looked up, as the form may no longer exist
    // after the modal loop.
    const bool Confirmed = Dialog && Result == mrOk;
    if (Confirmed) {
        Question.Value = Dialog->findChild<QLineEdit*>(QStringLiteral("ValueEdit"))->text();
        // The choice list exists only for questions with Choices; for the others Question.Choice
        // stays as it was.
        if (auto* Choice = Dialog->findChild<QComboBox*>(QStringLiteral("ValueChoice")))
            Question.Choice = Choice->currentIndex();
    }
    delete Dialog;
    return Confirmed;
}

void ZeroID1Command()
{
    TDatabaseValueQuestion Question;
    Question.Caption = QStringLiteral("Zero Drivers' ") + ID1Word() + QStringLiteral(" values");
    Question.Text = QStringLiteral("Set ") + ID1Word() + QStringLiteral(" values to zero for all drivers from the database who have ")
                    + ID2Word() + QStringLiteral(" value of:");
    Question.Label = ID2Word() + QStringLiteral(" value: ");
    // The typed text is passed on as it stands, an empty one too, and OK is the only confirmation
    // asked for here.
    if (AskDatabaseValue(Question))
        ZeroID1ForID2(Question.Value);
}

void SetID2Command()
{
    TDatabaseValueQuestion Question;
    Question.Caption = QStringLiteral("Set ") + ID2Word() + QStringLiteral(" values");
    Question.Text = QStringLiteral("Set ") + ID2Word() + QStringLiteral(" values for all drivers from the database to:");
    Question.Label = ID2Word() + QStringLiteral("(ID2) value:");
    // This reaches every driver, with no condition on the old value; the text from the edit field
    // is not checked here.
    if (AskDatabaseValue(Question))
        SetEveryID2(Question.Value);
}

void DeleteByIDCommand()
{
    TDatabaseValueQuestion Question;
    Question.Caption = QStringLiteral("Delete Drivers by ID value");
    Question.Text = QStringLiteral("Delete all drivers from the database who have an ");
    // The order matters: the position in this list plus 1 is the ID number handed to
    // DeleteDriversByID.
    Question.Choices = QStringList{QStringLiteral("ID1 (") + ID1Word() + QStringLiteral(") value of "),
                                   QStringLiteral("ID2 (") + ID2Word() + QStringLiteral(") value of "),
                                   QStringLiteral("ID3 (") + ID3Word() + QStringLiteral(") value of ")};
    // The second entry is chosen at first, so pressing OK without touching the list deletes by ID2
    // (1 + 1 = 2).
    Question.Choice = 1;
    if (AskDatabaseValue(Question))
        DeleteDriversByID(Question.Choice + 1, Question.Value);
}

// Drivers in the request decides the wording. Fields and Number are optional pointers: without
// Fields no field starts selected, without Number the number row shows only the Select All button.
TCustomDialogForm* CreateSelectDatabaseFieldsDialog(const TDatabaseFieldsRequest& Request)
{
    constexpr int ClientWidth = 400;
    constexpr int FieldsHeight = 160;
    constexpr int ItemsHeight = 200;
    constexpr int NumberEditWidth = 40;
    auto* Dialog = new TCustomDialogForm();
    Dialog->setWindowTitle(QStringLiteral("Database Fields"));
    Dialog->SetIcon(IconQuestion);
    Dialog->SetClientWidth(ClientWidth);
    Dialog->SetText(Request.Drivers ? QStringLiteral("Select fields and drivers from the Database")
                                    : QStringLiteral("Select fields and classes from the Database"));
    Dialog->SetTopOfUserArea();
    int Top = Dialog->TopOfUserArea;
    auto* Fields = new QListWidget(Dialog);
    Fields->setObjectName(QStringLiteral("FieldsList"));
    // Must come before the fields are marked, because the default single selection would keep only
    // one of them.
    Fields->setSelectionMode(QAbstractItemView::MultiSelection);
    Fields->addItems(DatabaseFieldNames);
    // The request counts fields from 1 and the widget from 0, so item 0 shows entry 1.
    // SelectDatabaseFields uses the same shift on the way back.
    for (int i = 0; i < Fields->count(); ++i)
        Fields->item(i)->setSelected(Request.Fields != nullptr && Request.Fields->GetValue(i + 1));
    Fields->setGeometry(DriverDatabaseDialogsDialogMargin, Top, ClientWidth - 2 * DriverDatabaseDialogsDialogMargin, FieldsHeight);
    Fields->show();
    Top += FieldsHeight + DriverDatabaseDialogsDialogMargin;
    auto* Items = new QListWidget(Dialog);
    Items->setObjectName(QStringLiteral("ItemsList"));
    Items->setSelectionMode(QAbstractItemView::MultiSelection);
    Items->addItems(DatabaseFieldsItems(Request));
    Items->setGeometry(DriverDatabaseDialogsDialogMargin, Top, ClientWidth - 2 * DriverDatabaseDialogsDialogMargin, ItemsHeight);
    Items->show();
    Top += ItemsHeight + DriverDatabaseDialogsDialogMargin;
    auto* SelectAll = new QPushButton(QStringLiteral("Select All"), Dialog);
    SelectAll->setObjectName(QStringLiteral("SelectAllButton"));
    SelectAll->move(DriverDatabaseDialogsDialogMargin, Top);
    SelectAll->show();
    // Acts on the drivers or classes only; the field selection stays as it is.
    QObject::connect(SelectAll, &QPushButton::clicked, Items, &QListWidget::selectAll);
    if (Request.Number != nullptr) {
        auto* Label = new QLabel(Request.NumberCaption, Dialog);
        auto* Edit = new QLineEdit(QString::number(*Request.Number), Dialog);
        Edit->setObjectName(QStringLiteral("NumberEdit"));
        // The range is that of the 16-bit number the text is converted to on OK, so the cast
        // cannot cut off digits. The edit field owns the validator.
        Edit->setValidator(new QIntValidator(0, 65535, Edit));
        Edit->setGeometry(ClientWidth - DriverDatabaseDialogsDialogMargin - NumberEditWidth, Top, NumberEditWidth, 24);
        // The label takes its final width first, because its position is counted back from the
        // edit field: with the field at 350 and a label 100 wide it starts at 240.
        Label->adjustSize();
        Label->move(Edit->x() - DriverDatabaseDialogsDialogMargin - Label->width(), Top + 3);
        Label->show();
        Edit->show();
    }
    // The row's height is added with or without a number, since the Select All button stands in it
    // either way.
    Dialog->TopOfUserArea = uint16_t(Top + 30 + DriverDatabaseDialogsDialogMargin);
    Dialog->OKButton->show();
    Dialog->CancelButton->show();
    Dialog->PositionButtonsAndSize();
    return Dialog;
}

int SelectDatabaseFields(const TDatabaseFieldsRequest& Request)
{
    LogText(DriverDatabaseDialogsLogName, QStringLiteral("SelectDatabaseFields"));
    // Set before the dialog opens, so that Cancel and an empty selection both leave -1 in the
    // first entry.
    if (Request.Result != nullptr)
        Request.Result->SetValue(1, -1);
    QPointer<TCustomDialogForm> Dialog = CreateSelectDatabaseFieldsDialog(Request);
    const int ModalResult = Dialog->ShowModal();
    if (Dialog && ModalResult == mrOk) {
        const QListWidget* Items = Dialog->findChild<QListWidget*>(QStringLiteral("ItemsList"));
        int Entry = 0;
        for (int i = 0; i < Items->count(); ++i) {
            // The chosen items are packed from entry 1 on, as 1-based positions in ascending
            // order: the second and fifth item give entries 2 and 5, and the function returns 2.
            if (Items->item(i)->isSelected() && Request.Result != nullptr)
                Request.Result->SetValue(++Entry, i + 1);
        }
        const QListWidget* Fields = Dialog->findChild<QListWidget*>(QStringLiteral("FieldsList"));
        // Written for each field, selected or not, so fields that were deselected are cleared in
        // the caller's table.
        for (int i = 0; Request.Fields != nullptr && i < Fields->count(); ++i)
            Request.Fields->SetValue(i + 1, Fields->item(i)->isSelected());
        // An edit field left empty converts to 0.
        if (auto* Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("NumberEdit")); Edit && Request.Number)
            *Request.Number = uint16_t(Edit->text().toUInt());
    }
    delete Dialog;
    // Without a Result table the return value is -1 even after OK, so such a caller cannot tell OK
    // from Cancel by it.
    return Request.Result != nullptr ? Request.Result->GetValue(1) : -1;
}
