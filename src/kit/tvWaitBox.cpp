#include "kit/tvWaitBox.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"

TWaitBox::TWaitBox(const QString& Text) : FLock(PopupLock(Text, false)) {}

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
