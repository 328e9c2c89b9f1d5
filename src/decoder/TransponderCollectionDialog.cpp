#include "decoder/TransponderCollectionDialog.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvTranslation.h"

#include <QPointer>
#include <QPushButton>

namespace {

QPointer<TCustomDialogForm> Shown;

} // namespace

TCustomDialogForm* OpenCollectionDialog(const QString& Caption, const QString& Text)
{
    auto* Dialog = new TCustomDialogForm();
    Dialog->SetIcon(IconQuestion);
    Dialog->setWindowTitle(TranslateText(Caption));
    Dialog->SetText(Text);
    Dialog->OKButton->show();
    Dialog->CancelButton->hide();
    Dialog->SetModalResult(mrNone);
    Dialog->PositionButtonsAndSize();
    Dialog->ShowAndLockRest();
    Shown = Dialog;
    return Dialog;
}

bool CollectionDialogFinished(const TCustomDialogForm* Dialog)
{
    return Shown != Dialog || !Shown || Shown->ModalResult() != mrNone;
}

void CloseCollectionDialog(TCustomDialogForm* Dialog)
{
    if (!Shown || Shown != Dialog)
        return;
    Shown->CloseLock();
    Shown = nullptr;
}

TCustomDialogForm* OpenCollectionDialogForm() { return Shown; }
