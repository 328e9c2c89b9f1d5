/*
 * Each window sits behind a guarded pointer that turns null when the window is destroyed, so the
 * calls that update or close one do nothing without it. Both kinds open through one helper, which
 * closes the window before it; the sending bar is pushed by its caller, the receiving bar polls a
 * callback.
 */
#include "race/MasterSlaveDialogs.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"

#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int ReceivingProgressMs = 100;

QPointer<TCustomDialogForm>& SendingWindow()
{
    static QPointer<TCustomDialogForm> Window;
    return Window;
}

QPointer<TCustomDialogForm>& ReceivingWindow()
{
    static QPointer<TCustomDialogForm> Window;
    return Window;
}

void CloseLinkWindow(QPointer<TCustomDialogForm>& Window)
{
    if (Window != nullptr)
        Window->CloseLock();
    Window = nullptr;
}

TCustomDialogForm* OpenLinkWindow(QPointer<TCustomDialogForm>& Window, const QString& Text, std::function<void()> OnCancel)
{
    CloseLinkWindow(Window);
    Window = PopupLock(Text, true);
    TCustomDialogForm* Dialog = Window;
    Dialog->ShowProgressBar();
    // The dialog is the connection's context, so the callback goes away with it.
    QObject::connect(Dialog->CancelButton, &QPushButton::clicked, Dialog, [OnCancel = std::move(OnCancel)] {
        if (OnCancel)
            OnCancel();
    });
    return Dialog;
}

} // namespace

void OpenSendingProgress(const QString& Text, std::function<void()> OnCancel)
{
    TCustomDialogForm* Dialog = OpenLinkWindow(SendingWindow(), Text, std::move(OnCancel));
    Dialog->CancelButton->setEnabled(false);
}

void ShowSendingText(const QString& Text)
{
    if (TCustomDialogForm* Dialog = SendingWindow())
        Dialog->UpdateText(Text);
}

void StartSendingProgress(int Maximum)
{
    if (TCustomDialogForm* Dialog = SendingWindow()) {
        Dialog->ProgressBar->setMaximum(Maximum);
        Dialog->CancelButton->setEnabled(true);
    }
}

void ShowSendingProgress(int Value)
{
    if (TCustomDialogForm* Dialog = SendingWindow()) {
        Dialog->ProgressBar->setValue(Value);
        Dialog->repaint();
    }
}

void CloseSendingProgress() { CloseLinkWindow(SendingWindow()); }

void OpenReceivingProgress(const QString& Text, int Maximum, std::function<int()> Received, std::function<void()> OnCancel)
{
    TCustomDialogForm* Dialog = OpenLinkWindow(ReceivingWindow(), Text, std::move(OnCancel));
    Dialog->ProgressBar->setMaximum(Maximum);
    // The timer belongs to the dialog and stops with it, so its captured pointer never outlives
    // the window.
    auto* Progress = new QTimer(Dialog);
    QObject::connect(Progress, &QTimer::timeout, Dialog, [Dialog, Received = std::move(Received)] {
        // QProgressBar ignores a value above its maximum: 12 of 10 would leave the bar where it
        // stood, so it is capped at 10.
        Dialog->ProgressBar->setValue(std::min(Received(), Dialog->ProgressBar->maximum()));
    });
    Progress->start(ReceivingProgressMs);
}

void CloseReceivingProgress() { CloseLinkWindow(ReceivingWindow()); }

std::shared_ptr<void> ShowLinkWaitBox(const QString& Text)
{
    const QPointer<TCustomDialogForm> Box = PopupLock(Text, false);
    // The deleter runs even though the held pointer is null, so dropping the last copy closes the
    // box. The holder tests as false throughout; keep it, don't test it.
    return std::shared_ptr<void>(nullptr, [Box](void*) {
        if (Box != nullptr)
            Box->CloseLock();
    });
}
