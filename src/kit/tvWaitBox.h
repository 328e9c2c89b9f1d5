#pragma once
// A wait box (PopupLock) that stays up for its scope, whichever way it ends. With a Cancel
// button, the work it waits for asks CancelPressed between its steps.

#include <QPointer>
#include <QString>

class TCustomDialogForm;

class TWaitBox {
public:
    explicit TWaitBox(const QString& Text, bool ShowCancel = false);
    ~TWaitBox();
    TWaitBox(const TWaitBox&) = delete;
    TWaitBox& operator=(const TWaitBox&) = delete;
    // Shows Text in the box while the work goes on.
    void SetText(const QString& Text);
    // Lets the box take a press of its Cancel (the window events run) and tells whether Cancel
    // has been pressed.
    bool CancelPressed();

private:
    QPointer<TCustomDialogForm> FLock;
};
