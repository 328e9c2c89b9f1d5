#pragma once
// Up and down buttons that step the integer of the bound edit beside them, within the edit's
// limits, and tell the edit's owner form of the change.

#include <QPointer>
#include <QWidget>

class QToolButton;
class TtvEdit;

class TtvSpinButton : public QWidget {
    Q_OBJECT

public:
    explicit TtvSpinButton(QWidget* Parent = nullptr);

    // The edit whose value the buttons step; the buttons take their place beside it.
    void SetFocusControl(TtvEdit* Edit);
    TtvEdit* FocusControl() const { return FFocusControl; }
    // The step; 0 counts as 1.
    int Increment() const { return FIncrement; }
    void SetIncrement(int Value) { FIncrement = Value; }

    // One step up or down. An empty value counts as 0; one that is not a number raises
    // EConvertError.
    void Step(bool Up);
    // The buttons' handlers; they do nothing on a read-only form.
    void UpClick();
    void DownClick();

    QToolButton* UpButton() const { return FUpButton; }
    QToolButton* DownButton() const { return FDownButton; }

private:
    void Click(bool Up);

    QPointer<TtvEdit> FFocusControl;
    int FIncrement = 0;
    QToolButton* FUpButton = nullptr;
    QToolButton* FDownButton = nullptr;
};
