/*
 * Keeps a lock box open for the life of one object, through a pointer that turns null if the box
 * is destroyed first, so each use tests it.
 */
#include "kit/tvWaitBox.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"

#include <QCoreApplication>
#include <QPushButton>

TWaitBox::TWaitBox(const QString& Text, bool ShowCancel) : FLock(PopupLock(Text, ShowCancel))
{
    if (ShowCancel && FLock) {
        TCustomDialogForm* Lock = FLock;
        QObject::connect(Lock->CancelButton, &QPushButton::clicked, Lock, [Lock] { Lock->CancelButtonClick(); });
    }
}

TWaitBox::~TWaitBox()
{
    if (FLock)
        FLock->CloseLock();
}

void TWaitBox::SetText(const QString& Text)
{
    if (FLock)
        FLock->UpdateText(Text);
}

bool TWaitBox::CancelPressed()
{
    // Events run before the flag is read, or a click queued during the work would be noticed one
    // call late.
    QCoreApplication::processEvents();
    return FLock && FLock->Cancelled;
}
