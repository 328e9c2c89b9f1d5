#pragma once
// The kit's combo box bound to a variable: it shows the item that matches the bound value and
// writes the chosen item back, as the item's key character, its position, an entry of the box's
// character or number table, the number written as its text, or its text, by the binding kind.
// An item text with "&" takes the character after it as its key ("&Never": N); the "&" is
// removed from the shown text. In the simple style the case conversion of texts applies to what
// the user typed or chose only: a text left as it was shown stays as it is stored.

#include "kit/tvLogRoutine.h"
#include "kit/tvVariableBinding.h"

#include <QChar>
#include <QComboBox>
#include <vector>

// The log routine of this unit; unset, the unit writes nothing.
extern TUnitLog ComboBoxLog;
inline void SetComboBoxLogRoutine(TLogRoutine Routine) { ComboBoxLog.Set(Routine); }

using TArrayOfChar = std::vector<QChar>;
using TArrayOfInteger = std::vector<int>;

class TtvComboBox : public QComboBox, public TtvBoundSettings {
    Q_OBJECT

public:
    explicit TtvComboBox(QWidget* Parent = nullptr);

    // Binds the box and selects the item of the bound value; TV_DEFAULT_VALUE keeps the box's
    // kind. The first Setup that finds items takes their keys. An unbound binding is logged and
    // leaves the box unbound. The entry value is always taken, whatever DoNotSetEntryValue says.
    void Setup(const TtvBinding& Binding, TtvVariableType Kind = TV_DEFAULT_VALUE,
               bool DoNotSetEntryValue = false);
    // Shows the stored value again.
    void ReSetup();
    // The write-back: run when the box is left, and by the owner form or grid; a kind of box
    // that keeps its value its own way writes it back its own way.
    virtual void Close(QObject* Sender = nullptr);
    // The position to show for a stored character or number; 0 when none matches.
    int GetCharIndex(QChar Search) const;
    int GetNumberIndex(int Search) const;
    // The character or number stored for item position No; the tables grow as needed.
    void SetCharIndex(int No, QChar Value);
    void SetNumberIndex(int No, int Value);
    // Empties the box for a new list: its items, their keys and both tables, so that the next
    // Setup takes the keys of the new items.
    void ClearItems();
    // Moves a key box to the item after the one shown, from the last to the first.
    void DoubleClick();
    // Drops the box's handlers and hides it without writing back (a grid drops its cell
    // editor this way); the next Setup hooks them again.
    void Flush();
    // Stores Text with the box's own kind, case conversion and limits, then shows it.
    void SetValue(const QString& Text);
    bool HasChanged() const;
    void GetAddress(TtvBinding& Binding, int& Index1) const;
    void Disconnect();

    // Opens the list, watched for the second press of a double-click.
    void showPopup() override;

    // The key character of item Position (a blank when it has none).
    QChar ItemKey(int Position) const;

    // The simple style: an edit field whose text may be typed rather than chosen.
    bool SimpleStyle() const { return FSimpleStyle; }
    void SetSimpleStyle(bool Value);

    // Points added to the program font's size; such a box is bold.
    uint8_t FontIncrease() const { return FFontIncrease; }
    void SetFontIncrease(uint8_t Value);
    // The box takes the width of its widest item at Setup.
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool Value) { FAutoWidth = Value; }
    const TArrayOfChar& CharIndexes() const { return FCharIndexes; }
    const TArrayOfInteger& IntegerIndexes() const { return FNumberIndexes; }

signals:
    // The form's own exit handler: raised after the write-back.
    void Exited(QObject* Sender);

protected:
    void focusOutEvent(QFocusEvent* Event) override;
    // Whether the focus loss is the user leaving the box: its own list taking the keys as it
    // opens is not.
    bool IsExit(const QFocusEvent* Event) const;
    // A key box takes a double-click of the mouse as DoubleClick. The first press opens the list
    // (the platform's way), so the second press lands in the open list: a second press there, soon
    // and close enough to be a double-click, closes the list and moves the box instead.
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // Clears the selection while the text stays, as typing does in the simple style.
    void DeselectKeepingText();

private:
    bool SecondPressOfADoubleClick(const QMouseEvent* Event) const;
    void SetupItemKey(int Index);
    void ApplyFontIncrease();
    void StoreChoice();

    TtvBinding FBinding;
    uint8_t FFontIncrease = 0;
    TArrayOfChar FItemKey;
    bool FItemKeySetup = false;
    bool FAutoWidth = false;
    TArrayOfChar FCharIndexes;
    TArrayOfInteger FNumberIndexes;
    QString FEntryValue;
    bool FHooked = false;
    bool FDoubleClickHooked = false;
    bool FSimpleStyle = false;
    // The press that opened the list: its time (the window system's) and place on the screen.
    bool FPressArmed = false;
    quint64 FPressStamp = 0;
    QPoint FPressAt;
    // The time of a second press taken as a double-click: the double-click event that follows it
    // moves nothing more.
    quint64 FTakenStamp = 0;
    // The open list was given the second press: the release closes it and moves the box.
    bool FListDoubleClick = false;
    bool FListWatched = false;
};
