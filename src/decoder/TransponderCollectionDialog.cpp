#include "decoder/TransponderCollectionDialog.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvTranslation.h"
#include "kit/tvWindowUtilities.h"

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
    // It waits for the cars or the operator's OK: a window opened meanwhile (the quick test on
    // the clock) goes under it.
    MarkAsQuestionBox(Dialog);
    BeginModalShowing(Dialog, true);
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
    EndModalShowing(Shown);
    Shown->CloseLock();
    Shown = nullptr;
}

TCustomDialogForm* OpenCollectionDialogForm() { return Shown; }
