/*
 * Builds a modal dialog of three text fields and hands back what was typed once the format check
 * accepts it. AskNewKart creates the form, shows it and copies the fields out after OK. The OK
 * button and Enter in the last field both end in OkClicked, so neither way gets past the check.
 */
#include "race/NewKartForm.h"

#include "race/RaceCommands.h"

#include "kit/tvDialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TNewKartForm::TNewKartForm(QWidget* Parent) : TtvFormScreen(Parent)
{
    setObjectName(QStringLiteral("NewKartForm"));
    setWindowTitle(QStringLiteral("Add New Kart"));
    SetDialogBox(true);
    // The widgets get Qt parents, which delete them along with the form; the member pointers own
    // nothing.
    auto* Central = new QWidget(this);
    auto* Column = new QVBoxLayout(Central);
    Column->addWidget(new QLabel(QStringLiteral("Enter or scan data:"), Central));
    auto* Fields = new QFormLayout();
    DriverNameEdit = new QLineEdit(Central);
    DriverNameEdit->setObjectName(QStringLiteral("DriverNameEdit"));
    PurchasedTimeEdit = new QLineEdit(Central);
    PurchasedTimeEdit->setObjectName(QStringLiteral("PurchasedTimeEdit"));
    KartNumberEdit = new QLineEdit(Central);
    KartNumberEdit->setObjectName(QStringLiteral("KartNumberEdit"));
    Fields->addRow(QStringLiteral("Enter Driver Name:"), DriverNameEdit);
    Fields->addRow(QStringLiteral("Purchased Time (minutes):"), PurchasedTimeEdit);
    Fields->addRow(QStringLiteral("Kart MyLaps No.:"), KartNumberEdit);
    Column->addLayout(Fields);
    auto* Buttons = new QHBoxLayout();
    Buttons->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("OK"), Central);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), Central);
    // Enter is the dialog's own (it moves between the fields), never a default button's.
    for (QPushButton* Button : {OkButton, CancelButton}) {
        Button->setAutoDefault(false);
        Buttons->addWidget(Button);
    }
    Column->addLayout(Buttons);
    connect(OkButton, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    setCentralWidget(Central);
}

TNewKartInput TNewKartForm::Input() const
{
    // The texts go out as typed, without trimming. The braces fill TNewKartInput by position, so
    // their order must follow its members.
    return {DriverNameEdit->text(), PurchasedTimeEdit->text(), KartNumberEdit->text()};
}

void TNewKartForm::FormShow() { DriverNameEdit->setFocus(); }

void TNewKartForm::OkClicked()
{
    // A refused format leaves the dialog open with what was typed, at the field to put right:
    // a scanned number is typed again in one go, not the whole kart.
    const QString Error = NewKartInputError(Input());
    if (Error.isEmpty()) {
        SetModalResult(mrOk);
        return;
    }
    PopupError(Error);
    // The field is chosen by comparing the error text: anything but PurchasedTimeFormatError leads
    // to the kart number, so an error about another field would need its own case.
    QLineEdit* Wrong = Error == PurchasedTimeFormatError ? PurchasedTimeEdit : KartNumberEdit;
    Wrong->setFocus();
    // With the old text selected, the next scan or key replaces it instead of adding to it.
    Wrong->selectAll();
}

bool TNewKartForm::FormKeyDown(QKeyEvent* Event)
{
    if (Event->key() != Qt::Key_Return && Event->key() != Qt::Key_Enter)
        return false;
    // Enter moves on even from an empty field, as nothing is checked before OK. With the focus
    // outside the three fields the key is left alone and false is returned.
    if (DriverNameEdit->hasFocus())
        PurchasedTimeEdit->setFocus();
    else if (PurchasedTimeEdit->hasFocus())
        KartNumberEdit->setFocus();
    else if (KartNumberEdit->hasFocus())
        OkButton->click();
    else
        return false;
    return true;
}

TSeam<TNewKartDialogRoutine> NewKartDialog{TNewKartDialogRoutine(&AskNewKart)};

bool AskNewKart(TNewKartInput& Input)
{
    const auto Form = std::make_unique<TNewKartForm>();
    if (Form->ShowModal() != mrOk)
        return false;
    // Input is written only after OK, so a cancelled dialog leaves the caller's values untouched.
    // The texts are copied before the form is destroyed on return.
    Input = Form->Input();
    return true;
}
