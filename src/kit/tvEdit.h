#pragma once
// The kit's one-line edit bound to a number, character, Boolean or text: Setup shows the value,
// leaving the edit (or Enter) writes the text back, formats it again and tells the owner form
// when it changed. The case conversion of texts applies to what the user typed only. Number
// edits refuse keys that cannot belong to a number, with a beep.

#include "kit/tvLogRoutine.h"
#include "kit/tvVariableBinding.h"

#include <QLineEdit>

class QRegularExpressionValidator;

// The log routine of this unit; unset, the unit writes nothing.
extern TUnitLog EditLog;
inline void SetEditLogRoutine(TLogRoutine Routine) { EditLog.Set(Routine); }

class TtvEdit : public QLineEdit, public TtvBoundSettings {
    Q_OBJECT

public:
    explicit TtvEdit(QWidget* Parent = nullptr);

    // Binds the edit and shows the value; TV_DEFAULT_VALUE keeps the kind the edit has. An
    // unbound binding is logged and leaves the edit unbound.
    void Setup(const TtvBinding& Binding, TtvVariableType Kind = TV_DEFAULT_VALUE);
    // The write-back: run when the edit is left, on Enter, and by the owner form or grid.
    void Close(QObject* Sender = nullptr);
    // The key filter: Key becomes the null character when the key is refused.
    void KeyPressed(QObject* Sender, QChar& Key);
    // True when the edit showed nothing at Setup.
    bool CheckIfWasNull() const;
    // Drops the key filter and the write-back on exit and hides the edit (a grid drops its cell
    // editor this way); the next Setup hooks them again.
    void Flush();
    // Lets go of the bound variable, which is about to go: nothing is read from it or written to
    // it, also when the edit loses the focus, until the next Setup. The text shown stays.
    void Release();
    // The bound value as text, and a text stored at the binding, both with the edit's settings;
    // the shown text is not touched.
    QString GetValue() const;
    void SetValue(const QString& Text);
    bool HasChanged() const;
    void GetAddress(TtvBinding& Binding, int& Index1) const;
    void Disconnect();

    // A text edit that may not be left blank: a blank text is replaced by the one shown at Setup.
    bool DisallowNull() const { return FDisallowNull; }
    void SetDisallowNull(bool Value) { FDisallowNull = Value; }
    bool DoNotUseCaseConversion() const { return FDoNotUseCaseConversion; }
    void SetDoNotUseCaseConversion(bool Value) { FDoNotUseCaseConversion = Value; }
    // The grid a form uses this edit for; kept for the form.
    QWidget* OwnerStringGrid() const { return FOwnerStringGrid; }

signals:
    // The form's own exit handler: raised after every write-back.
    void Exited(QObject* Sender);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void ApplyInputRules();
    // Text stored at the binding, through the case conversion when ConvertCase (and the edit
    // does not refuse it).
    void StoreText(const QString& Text, bool ConvertCase);

    TtvBinding FBinding;
    bool FDisallowNull = false;
    bool FDoNotUseCaseConversion = false;
    QString FEntryValue;
    bool FHooked = false;
    QWidget* FOwnerStringGrid = nullptr;
    QRegularExpressionValidator* FIntegerValidator = nullptr;
    QRegularExpressionValidator* FRealValidator = nullptr;
};
