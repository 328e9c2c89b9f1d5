#pragma once
// A wait box (PopupLock without Cancel) that stays up for its scope, whichever way it ends.

#include <QPointer>
#include <QString>

class TCustomDialogForm;

class TWaitBox {
public:
    explicit TWaitBox(const QString& Text);
    ~TWaitBox();
    TWaitBox(const TWaitBox&) = delete;
    TWaitBox& operator=(const TWaitBox&) = delete;
    // Shows Text in the box while the work goes on.
    void SetText(const QString& Text);

private:
    QPointer<TCustomDialogForm> FLock;
};
