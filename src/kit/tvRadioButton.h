#pragma once
// The kit's radio button bound to a Boolean (a variable or an element of a Boolean array).
// Forms use them in pairs: one button bound, its partner set up unbound. Leaving the partner
// stores the bound button's state (false, since choosing the partner unchecks it).

#include "kit/tvLogRoutine.h"
#include "kit/tvVariableBinding.h"

#include <QRadioButton>

// The log routine of this unit; unset, the unit writes nothing.
extern TUnitLog RadioButtonLog;
inline void SetRadioButtonLogRoutine(TLogRoutine Routine) { RadioButtonLog.Set(Routine); }

class TtvRadioButton : public QRadioButton {
    Q_OBJECT

public:
    explicit TtvRadioButton(QWidget* Parent = nullptr);
    TtvRadioButton(const QString& Caption, QWidget* Parent = nullptr);

    // Binds to a Boolean and shows it; an unbound binding makes the button a partner whose
    // state is left as it is.
    void Setup(const TtvBinding& Binding = TtvBinding());
    void Close(QObject* Sender = nullptr);
    void Disconnect();
    bool IsBound() const { return FBinding.IsBound(); }

signals:
    // The form's own exit handler: raised after every write-back.
    void Exited(QObject* Sender);

protected:
    void focusOutEvent(QFocusEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void StoreChecked();

    TtvBinding FBinding;
    bool FEntryValue = false;
    bool FHooked = false;
    bool FCaptionTranslated = false;
};
