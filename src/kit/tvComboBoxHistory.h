#pragma once
// A combo box bound to a string variable that keeps the last texts typed into it, newest first,
// at most 21. Its list is read from the layout file's "ComboBoxHistoryData" section (keys: the
// box's name, "Item" and 1, 2, ...) when it is first shown, and saved with its window's layout.

#include "kit/tvComboBox.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvLogRoutine.h"

#include <QString>

// The log routine of this unit; unset, the unit writes nothing.
extern TUnitLog ComboBoxHistoryLog;
inline void SetComboBoxHistoryLogRoutine(TLogRoutine Routine) { ComboBoxHistoryLog.Set(Routine); }

class TtvComboBoxHistory : public TtvComboBox, public TtvLayoutControl {
    Q_OBJECT

public:
    // The list holds at most this many entries.
    static constexpr int HistoryLimit = 21;

    explicit TtvComboBoxHistory(QWidget* Parent = nullptr);

    // Binds the box to Value (nullptr changes nothing) and puts its text first in the list.
    void SetVariableAdr(QString* Value);
    QString* VariableAdr() const { return FVariableAdr; }
    // Shows the bound variable again when it was replaced since the box last showed it or
    // stored into it: it holds something else now, or the program replaced its data as a whole
    // (BoundDataReplaced: a reset, a load, a discard). A text being typed over a variable nobody
    // else changed stays. The box does it by itself before it takes a key or the focus, when it
    // is shown and when it is left, so that a text from before never reaches the new data.
    void FollowVariable();

    // Puts a non-blank Text first (AtTop) or last in the list, dropping an entry that differs
    // from it only in letter case and, beyond the limit, the last one; the box shows Text.
    void AddToHistory(const QString& Text, bool AtTop);

    // Reads the list from the layout file and keeps the shown text (a bound box its variable);
    // runs when the box is first shown.
    void CreateWnd();
    // Writes the list over this box's keys of the layout file.
    void Save();
    void SaveLayout() override { Save(); }
    // The user left the box: the text goes first in the list and, converted by the case
    // rules, into the bound variable; the owner is told when it changed. A variable replaced
    // since the box last looked at it is shown instead, and nothing is stored.
    void Close(QObject* Sender = nullptr) override;

    QStringList Entries() const;

protected:
    void showEvent(QShowEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QString ItemKey(int Number) const;
    bool VariableReplaced() const;

    QString* FVariableAdr = nullptr;
    QString FEntryValue;
    // What the variable held when the box last showed it or stored into it, and the generation
    // of the program's data then.
    QString FSyncedValue;
    uint32_t FSyncedGeneration = 0;
    bool FCreated = false;
};
