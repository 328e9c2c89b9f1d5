#pragma once
// The kit's check box bound to a Boolean (two states) or to an Integer with a grayed state
// (0 unchecked, 1 grayed, 2 checked). Leaving the box stores its state and tells the owner form
// when it differs from the state at Setup; a read-only form gets the box disabled.

#include "kit/tvLogRoutine.h"
#include "kit/tvVariableBinding.h"

#include <QCheckBox>

// The log routine of this unit; unset, the unit writes nothing.
extern TUnitLog CheckBoxLog;
inline void SetCheckBoxLogRoutine(TLogRoutine Routine) { CheckBoxLog.Set(Routine); }

class TtvCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit TtvCheckBox(QWidget* Parent = nullptr);
    TtvCheckBox(const QString& Caption, QWidget* Parent = nullptr);

    // Kind TV_CHECKBOX or TV_CHECKBOX_BOOLEAN; TV_DEFAULT_VALUE keeps the box's kind. The state
    // is set without raising the box's click and toggle signals. A change the user made since the
    // last Setup or Close is reported to the form first: a window that binds the box again from
    // its own click handler (taking the new state as the entry value) still counts the change.
    void Setup(const TtvBinding& Binding, TtvVariableType Kind = TV_DEFAULT_VALUE);
    void Close(QObject* Sender = nullptr);
    // Stores Text with the box's own kind (nothing for TV_CHECKBOX) and shows the value again.
    void SetValue(const QString& Text);
    void GetAddress(TtvBinding& Binding, int& Index1) const;
    void Disconnect();

    TtvVariableType VariableType() const { return FVarType; }
    void SetVariableType(TtvVariableType Kind) { FVarType = Kind; }
    // Whether a click on an unchecked box makes it grayed; a grayed state set by Setup shows
    // either way and a click on it checks the box.
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }

signals:
    // The form's own exit handler: raised after every write-back.
    void Exited(QObject* Sender);

protected:
    void nextCheckState() override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    TtvBinding FBinding;
    TtvVariableType FVarType = TV_CHECKBOX_BOOLEAN;
    Qt::CheckState FEntryValue = Qt::Unchecked;
    bool FAllowGrayed = false;
    // The user has clicked or keyed the box since the last Setup or Close.
    bool FUserChanged = false;
};
