/*
 * Shows the window that uploads a meeting to MyLaps and runs the upload from its button.
 * MyLapsUpload creates the form, shows it modally and removes it; FormCreate ties the logon fields
 * to their variables. The upload reports through AddAndScroll, which lets waiting events run so
 * that the list is repainted. Clicks and close requests can therefore arrive in the middle of an
 * upload, and FUploading is the flag that turns them away.
 */
#include "output/MyLapsForm.h"

#include "kit/tvCheckBox.h"
#include "kit/tvEdit.h"
#include "kit/tvGroupBox.h"
#include "kit/tvListBox.h"
#include "kit/tvLog.h"
#include "kit/tvWindowUtilities.h"
#include "output/MyLapsUpload.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Becomes null by itself when the form is destroyed, which MyLapsUpload relies on after the
// dialog.
QPointer<TMyLapsForm> MyLapsForm;

namespace {

constexpr int ProgressListHeight = 180;
constexpr int FormWidth = 520;

} // namespace

// Accepts a null list, since the caller's guarded pointer may have lost its list by the time a
// text arrives.
void AddAndScroll(TtvListBox* List, const QString& Text)
{
    if (List == nullptr)
        return;
    List->AddItemAndScroll(Text);
    // Lets the new line appear while the upload still occupies this thread. It also delivers
    // clicks and close requests, so code that calls this must be ready to be entered again.
    QCoreApplication::processEvents();
}

TMyLapsForm::TMyLapsForm(QWidget* Parent) : TtvFormScreen(Parent)
{
    setObjectName(QStringLiteral("MyLapsForm"));
    setWindowTitle(QStringLiteral("Upload Meeting to MyLaps"));
    BuildControls();
}

// Creates the controls without values; FormCreate needs them in place, because it binds the logon
// fields and fills the service label.
void TMyLapsForm::BuildControls()
{
    auto* Central = new QWidget(this);
    setCentralWidget(Central);
    auto* Outer = new QVBoxLayout(Central);
    const QString Note =
        QStringLiteral("NOTE: In order to use this facility, you will need to register on MyLaps. Apart from including support to "
                       "create and upload the files from your meeting, Tarvex Software has no involvement in this process.");
    Outer->addWidget(Named(WrappedLabel(Note, Central), "NoteLabel"));

    auto* Logon = Named(new TtvGroupBox(Central), "LogonGroupBox");
    Logon->setTitle(QStringLiteral("MyLaps Logon"));
    auto* LogonLayout = new QGridLayout(Logon);
    UsercodeEdit = Named(new TtvEdit(Logon), "UsercodeEdit");
    PasswordEdit = Named(new TtvEdit(Logon), "PasswordEdit");
    PasswordEdit->setEchoMode(QLineEdit::Password);
    // Account texts go as typed, whatever the case conversion says.
    for (TtvEdit* Edit : {UsercodeEdit, PasswordEdit}) {
        Edit->SetVariableType(TV_LONG_STRING);
        Edit->SetDoNotUseCaseConversion(true);
    }
    RememberCheckBox = Named(new TtvCheckBox(QStringLiteral("Remember logon settings"), Logon), "RememberCheckBox");
    RememberCheckBox->SetVariableType(TV_CHECKBOX_BOOLEAN);
    LogonLayout->addWidget(Named(new QLabel(QStringLiteral("MyLaps usercode:"), Logon), "UsercodeLabel"), 0, 0);
    LogonLayout->addWidget(UsercodeEdit, 0, 1);
    LogonLayout->addWidget(Named(new QLabel(QStringLiteral("MyLaps password:"), Logon), "PasswordLabel"), 1, 0);
    LogonLayout->addWidget(PasswordEdit, 1, 1);
    LogonLayout->addWidget(RememberCheckBox, 2, 1);
    const QString AccountNote = QStringLiteral("Your MyLaps account must first be set up on the MyLaps web site.");
    LogonLayout->addWidget(Named(WrappedLabel(AccountNote, Logon), "AccountNoteLabel"), 3, 0, 1, 2);
    LogonLayout->setColumnStretch(1, 1);
    Outer->addWidget(Logon);

    ServiceLabel = Named(WrappedLabel(QString(), Central), "ServiceLabel");
    Outer->addWidget(ServiceLabel);

    ProgressListBox = Named(new TtvListBox(Central), "ProgressListBox");
    ProgressListBox->setMinimumHeight(ProgressListHeight);
    // The stretch of 1 gives the list the extra height when the window grows.
    Outer->addWidget(ProgressListBox, 1);

    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    UploadButton = Named(new QPushButton(QStringLiteral("Start Upload"), Central), "UploadButton");
    CancelButton = Named(new QPushButton(QStringLiteral("Cancel"), Central), "CancelButton");
    Buttons->addWidget(UploadButton);
    Buttons->addWidget(CancelButton);
    Outer->addLayout(Buttons);
    // expandedTo takes the larger value in each direction: the width is at least 520, while the 0
    // leaves the height to the layout.
    resize(sizeHint().expandedTo(QSize(FormWidth, 0)));

    connect(UploadButton, &QPushButton::clicked, this, &TMyLapsForm::UploadButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TMyLapsForm::CancelButtonClick);
}

void TMyLapsForm::FormCreate()
{
    LogEnter(QStringLiteral("MyLapsForm.FormCreate"));
    // Both variables are loaded from the results service settings before the edits are bound to
    // them, so each new form starts from those settings and not from what was typed last time.
    MyLapsUsercode = ResultsServiceUsercode;
    MyLapsPassword = ResultsServiceDefaultPassword();
    UsercodeEdit->Setup(TtvBinding(MyLapsUsercode), TV_DEFAULT_VALUE);
    PasswordEdit->Setup(TtvBinding(MyLapsPassword), TV_DEFAULT_VALUE);
    RememberCheckBox->Setup(TtvBinding(MyLapsRememberLogon), TV_DEFAULT_VALUE);
    // An address of blanks only counts as missing, and the label then shows the text for that
    // case. The label is filled once, so a later change of the setting shows when the window is
    // next opened.
    const QString Address = ResultsServiceAddress.trimmed();
    ServiceLabel->setText(Address.isEmpty() ? MyLapsNoAddressText
                                            : QStringLiteral("MyLaps service: ") + Address + QStringLiteral(" (set in ")
                                                  + MyLapsAddressSettingText + QLatin1Char(')'));
}

void TMyLapsForm::FormClose(TCloseAction& Action)
{
    // caNone keeps the form alive during an upload; otherwise caFree gives it up for deletion, so
    // it may be gone before MyLapsUpload comes to remove it.
    Action = FUploading ? caNone : caFree;
}

void TMyLapsForm::closeEvent(QCloseEvent* Event)
{
    // The exchange holds this window's list: the window waits for its end.
    if (FUploading) {
        Event->ignore();
        return;
    }
    TtvFormScreen::closeEvent(Event);
}

void TMyLapsForm::UploadButtonClick()
{
    LogEnter(QStringLiteral("MyLapsForm.UploadButtonClick"));
    // A click delivered by AddAndScroll during a running upload would otherwise start a second one
    // inside the first.
    if (FUploading)
        return;
    CloseActiveControl(false);
    // Set before the upload starts, because its first progress text can already let a close
    // request in.
    FUploading = true;
    UploadButton->setEnabled(false);
    CancelButton->setEnabled(false);
    // The callback holds a guarded pointer and not the form, so a text that arrives after the list
    // is gone is dropped by AddAndScroll.
    const QPointer<TtvListBox> List(ProgressListBox);
    // The account is made from the texts now in the edits, not from the variables bound to them.
    UploadMeetingToMyLaps(MyLapsAccountFromSettings(UsercodeEdit->text(), PasswordEdit->text()),
                          [List](const QString& Text) { AddAndScroll(List.data(), Text); });
    // The window can be closed again only from here on, so the flag must be cleared after the
    // upload has returned, whatever its outcome.
    FUploading = false;
    UploadButton->setEnabled(true);
    CancelButton->setEnabled(true);
}

void TMyLapsForm::CancelButtonClick()
{
    LogEnter(QStringLiteral("MyLapsForm.CancelButtonClick"));
    // Backs up the disabled button: the dialog must not end while the upload still reports to its
    // list.
    if (!FUploading)
        SetModalResult(mrCancel);
}

void MyLapsUpload()
{
    LogEnter(QStringLiteral("MyLapsUpload"));
    // Without a form there is nothing to show, and the call ends quietly.
    TMyLapsForm* Form = CreateForm(MyLapsForm, false, false, false);
    if (Form == nullptr)
        return;
    // Returns only when the dialog has ended, so the form can be removed right after it.
    Form->ShowModal();
    // Cancel only sets the modal result and may leave the form alive, while closing may have freed
    // it already. The guarded pointer tells the two apart and prevents a second deletion.
    if (MyLapsForm)
        delete MyLapsForm.data();
}
