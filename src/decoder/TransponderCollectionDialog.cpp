#include "decoder/TransponderCollectionDialog.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvTranslation.h"
#include "kit/tvWindowUtilities.h"

#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<TCustomDialogForm> Shown;

// A close box that presses a button: the window manager's close comes spontaneously, the
// program's own close of the dialog does not and goes on.
class TCloseBoxButton : public QObject {
public:
    TCloseBoxButton(TCustomDialogForm* Dialog, QPushButton* Button) : QObject(Dialog), FDialog(Dialog), FButton(Button)
    { }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != FDialog || Event->type() != QEvent::Close || !Event->spontaneous())
            return QObject::eventFilter(Watched, Event);
        Event->ignore();
        if (FButton && FButton->isVisible() && FButton->isEnabled())
            FButton->click();
        return true;
    }

private:
    TCustomDialogForm* FDialog;
    QPointer<QPushButton> FButton;
};

} // namespace

void CloseBoxPresses(TCustomDialogForm* Dialog, QPushButton* Button)
{
    Dialog->installEventFilter(new TCloseBoxButton(Dialog, Button));
}

TCustomDialogForm* OpenCollectionDialog(const QString& Caption, const QString& Text)
{
    auto* Dialog = new TCustomDialogForm();
    Dialog->SetIcon(IconQuestion);
    Dialog->setWindowTitle(TranslateText(Caption));
    Dialog->SetText(Text);
    Dialog->OKButton->show();
    Dialog->CancelButton->hide();
    Dialog->SetModalResult(mrNone);
    CloseBoxPresses(Dialog, Dialog->OKButton);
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
