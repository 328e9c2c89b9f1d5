#pragma once
// A look-up box over the driver database, the meeting's race classes or its entries: as the
// user types, the list below the box fills with every record whose name (or number) holds the
// typed text; Enter or a mouse choice stores the shown text and raises SelectDone, Escape shows
// the stored value again. Each item carries its record number.

#include "kit/tvComboBox.h"

#include <cstdint>

class QListView;
class TResizeDatabase;
class TResizeDriver;
class TResizeRaceClass;

// What the look-up searches.
enum TLookupDataType : uint16_t {
    LOOKUP_DRIVER_NAME = 1,    // driver names of the database
    LOOKUP_DRIVER_NUMBER = 2,  // driver numbers (ID1) of the database
    LOOKUP_CLASS_NAME = 3,     // the meeting's race class names
    LOOKUP_ENTRY_NAME = 4,     // the meeting's entries, each with its class in brackets
};

class TtvDatabaseComboBox : public TtvComboBox {
    Q_OBJECT

public:
    explicit TtvDatabaseComboBox(QWidget* Parent = nullptr);

    uint16_t DataType() const { return FDataType; }
    void SetDataType(uint16_t Value) { FDataType = Value; }
    // The tables searched; they must outlive the box or be set to nullptr first.
    void SetDriverData(TResizeDatabase* Database) { FDriverData = Database; }
    void SetClassData(TResizeRaceClass* Classes) { FClassData = Classes; }
    void SetEntriesData(TResizeDriver* Entries) { FEntriesData = Entries; }
    // How many item heights the list shows while looking up.
    uint16_t DropListSize() const { return FDropListSize; }
    int OriginalHeight() const { return FOriginalHeight; }

    // Whether the list of the last search is open below the box.
    bool IsLookingUp() const;
    // The record number of the item at Position: the driver's or class's position, or for an
    // entry race × 256 + slot.
    int RecordNumber(int Position) const;
    QListView* LookupList() const { return FLookupList; }

    // The handlers of a key released, a key pressed and an item chosen from the list.
    void LookupKeyUp(int Key);
    void KeyDownMark();
    void SelectItem(int Index);

signals:
    // The look-up has chosen a record (also raised when the box is left with a typed text).
    void SelectDone(QObject* Sender);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    // The open list goes with the focus (Tab, a click elsewhere) and with the box.
    void focusOutEvent(QFocusEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void RebuildList();
    void ClearItemsKeepingText();
    void OpenList();
    void CloseList();

    uint16_t FDataType = LOOKUP_DRIVER_NAME;
    TResizeDatabase* FDriverData = nullptr;
    TResizeRaceClass* FClassData = nullptr;
    TResizeDriver* FEntriesData = nullptr;
    uint16_t FDropListSize = 4;
    int FOriginalHeight = 0;
    bool FKeyDownMark = false;
    QListView* FLookupList = nullptr;
    // The text the list was last built for: a key that leaves the text alone (Ctrl+A, Home,
    // Shift+End) keeps the list, the cursor and what is selected.
    QString FListText;
};
