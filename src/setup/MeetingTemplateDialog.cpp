/*
 * Builds the dialog that asks for a template name and carries the answer on to a save. The builder
 * returns the dialog unshown, with a list of the present templates above an edit bound to
 * KeptTemplateName. The command shows it modally, closes the edit, picks up the selected line,
 * frees the dialog and passes both the result and the line to SaveMeetingTemplate. The two
 * functions share the controls by object name, so the names given in the builder must stay those
 * the command looks up.
 */
#include "setup/MeetingTemplateDialog.h"

#include "kit/tvConstants.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include "kit/tvModalResult.h"
#include "setup/MeetingTemplates.h"

#include <QListWidget>
#include <QPushButton>

namespace {

const QString MeetingTemplateDialogListName = QStringLiteral("SaveTemplateListBox");
const QString EditName = QStringLiteral("SaveTemplateNameEdit");
const QString SaveCaption = QStringLiteral("Save Meeting Setup as a Template.");
const QString MeetingTemplateDialogSaveHeading = QStringLiteral(
    "This will save the current meeting (race setup, any drivers entered, but NO race results, etc. as a Template that "
    "can be re-loaded at a later time. \r\nNO RESULTS DATA ARE SAVED.\r\nSelect an existing template or enter the name "
    "of a new template\r\n(any existing template with this name will be overwritten)");
constexpr int MeetingTemplateDialogWidth = 400;
constexpr int MeetingTemplateDialogMargin = 10;
constexpr int MeetingTemplateDialogListHeight = 150;
// The dialog's icon: the race data picture.
constexpr int TemplateIcon = 1002;

}  // namespace

TCustomDialogForm* MakeSaveTemplateDialog()
{
    auto* Dialog = new TCustomDialogForm();
    Dialog->setWindowTitle(SaveCaption);
    Dialog->SetIcon(TemplateIcon);
    Dialog->SetClientWidth(MeetingTemplateDialogWidth);
    Dialog->SetText(MeetingTemplateDialogSaveHeading);
    Dialog->SetTopOfUserArea();

    // A margin of 10 on both sides of the 400 leaves 380 for the list and the edit.
    const int Width = MeetingTemplateDialogWidth - 2 * MeetingTemplateDialogMargin;
    auto* List = new QListWidget(Dialog);
    List->setObjectName(MeetingTemplateDialogListName);
    List->addItems(MeetingTemplateNames());
    List->setGeometry(MeetingTemplateDialogMargin, Dialog->TopOfUserArea + MeetingTemplateDialogMargin, Width, MeetingTemplateDialogListHeight);
    auto* Edit = new TtvEdit(Dialog);
    Edit->setObjectName(EditName);
    // The name becomes the template's folder name: it is kept as typed.
    Edit->SetDoNotUseCaseConversion(true);
    Edit->Setup(TtvBinding(KeptTemplateName), TV_LONG_STRING);
    // QRect::bottom() is top plus height minus 1, so 1 is added back before the margin; the user
    // area's end below is worked out the same way.
    Edit->setGeometry(MeetingTemplateDialogMargin, List->geometry().bottom() + 1 + MeetingTemplateDialogMargin, Width, Edit->sizeHint().height());
    // A click in the list takes that template's name.
    QObject::connect(List, &QListWidget::itemClicked, Edit, [Edit](QListWidgetItem* Item) {
        KeptTemplateName = Item->text();
        Edit->setText(KeptTemplateName);
    });

    Dialog->TopOfUserArea = uint16_t(Edit->geometry().bottom() + 1 + MeetingTemplateDialogMargin);
    Dialog->OKButton->show();
    Dialog->CancelButton->show();
    Dialog->PositionButtonsAndSize();
    return Dialog;
}

bool SaveTemplateCommand()
{
    TCustomDialogForm* Dialog = MakeSaveTemplateDialog();
    // Its list and edit are read after it closed.
    Dialog->SetFreeOnClose(false);
    const int Result = Dialog->ShowModal();
    if (auto* Edit = Dialog->findChild<TtvEdit*>(EditName))
        Edit->Close();
    QString Selected;
    // A current item need not be selected, so both are tested; otherwise Selected stays empty and
    // the kept name alone decides.
    if (auto* List = Dialog->findChild<QListWidget*>(MeetingTemplateDialogListName); List && List->currentItem() && List->currentItem()->isSelected())
        Selected = List->currentItem()->text();
    // The line's text was copied out above, because the list dies with its parent dialog.
    delete Dialog;
    return SaveMeetingTemplate(Result == mrOk, Selected);
}
