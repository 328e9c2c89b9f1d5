/*
 * Turns an editable combo box into a search over one of three record tables. A key press leaves a
 * mark and keeps Enter and Escape from the base class; the release then finishes the look-up,
 * restores the stored value, or refills the box's items with the matching records and opens a list
 * view below the box. That view shows the box's own model, so a row in it is also an item index.
 * FKeyDownMark lets SelectItem tell arrow-key moves from real choices, and FListText tells a
 * changed text from a mere cursor move.
 */
#include "kit/tvDatabaseComboBox.h"

#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/RaceClassTable.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// An entry's record number: its race and slot in one integer.
constexpr int EntryRaceFactor = 256;

} // namespace

TtvDatabaseComboBox::TtvDatabaseComboBox(QWidget* Parent) : TtvComboBox(Parent)
{
    SetSimpleStyle(true);
    SetVariableType(TV_COMBOBOX_STRING);
    SetAutoWidth(false);
    setEditText(QString());
    // A first value from the size hint; resizeEvent replaces it by the real height while the list
    // is closed.
    FOriginalHeight = sizeHint().height();
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &TtvDatabaseComboBox::SelectItem);
    // Leaving the box ends a look-up as a choice does.
    connect(this, &TtvComboBox::Exited, this, &TtvDatabaseComboBox::SelectDone);
}

bool TtvDatabaseComboBox::IsLookingUp() const { return FLookupList && FLookupList->isVisible(); }

// Reads the item data set by RebuildList. Records count from 1, so the 0 given for a position
// without an item names no record. Race 3, slot 7 is stored as 3 * 256 + 7 = 775; 775 / 256 and
// 775 % 256 give both back as long as slots stay below 256.
int TtvDatabaseComboBox::RecordNumber(int Position) const { return itemData(Position).toInt(); }

void TtvDatabaseComboBox::KeyDownMark() { FKeyDownMark = true; }

void TtvDatabaseComboBox::keyPressEvent(QKeyEvent* Event)
{
    // The mark must be set before the base class handles the key: an arrow key can raise activated
    // from there, and SelectItem then has to find it.
    KeyDownMark();
    // Enter and Escape belong to the look-up (on key release), not to the box or the dialog.
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        Event->accept();
        return;
    default:
        TtvComboBox::keyPressEvent(Event);
    }
}

void TtvDatabaseComboBox::keyReleaseEvent(QKeyEvent* Event)
{
    TtvComboBox::keyReleaseEvent(Event);
    // A held key searches once, at its final release, not at each repeat.
    if (!Event->isAutoRepeat())
        LookupKeyUp(Event->key());
}

void TtvDatabaseComboBox::SelectItem(int /*Index*/)
{
    // A selection made with the arrow keys only moves through the list.
    if (FKeyDownMark) {
        FKeyDownMark = false;
        return;
    }
    Close(this);
    emit SelectDone(this);
    CloseList();
}

void TtvDatabaseComboBox::LookupKeyUp(int Key)
{
    // These keys type nothing. After an arrow key the box shows the item moved to, and searching
    // for that text would shrink the list the user is moving through.
    switch (Key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return;
    default:
        break;
    }
    FKeyDownMark = false;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Close(this);
        emit SelectDone(this);
        CloseList();
        // The items go only after SelectDone was raised, so a directly connected slot runs before
        // they are removed.
        ClearItemsKeepingText();
        return;
    case Qt::Key_Escape:
        Flush();
        ReSetup();
        setVisible(true);
        CloseList();
        return;
    default:
        break;
    }
    const bool TextChanged = currentText() != FListText;
    // With an unchanged text and a closed list the search still runs, which opens the list again.
    if (!TextChanged && IsLookingUp())
        return;
    RebuildList();
    OpenList();
    if (TextChanged && lineEdit())
        lineEdit()->end(false);
}

void TtvDatabaseComboBox::ClearItemsKeepingText()
{
    const QString Text = currentText();
    const QSignalBlocker Blocker(this);
    clear();
    setEditText(Text);
}

void TtvDatabaseComboBox::RebuildList()
{
    const QString Typed = currentText();
    // Kept before clear(), which can empty the edit field along with the items.
    FListText = Typed;
    const int Cursor = lineEdit() ? lineEdit()->cursorPosition() : 0;
    const int SelectionStart = lineEdit() ? lineEdit()->selectionStart() : -1;
    const int SelectionLength = lineEdit() ? lineEdit()->selectionLength() : 0;
    // Blocks the signals of the box only. The model is an object of its own and still tells the
    // list view about removed and added rows.
    const QSignalBlocker Blocker(this);
    clear();
    // Nothing is found by an empty text: a blank box lists nothing.
    if (!Typed.isEmpty()) {
        switch (FDataType) {
        case LOOKUP_DRIVER_NAME:
            if (FDriverData) {
                const TResizeString& Names = FDriverData->DriverData.Name;
                for (int i = 1; i <= Names.GetLength(); ++i) {
                    if (Names.GetValue(i).contains(Typed, Qt::CaseInsensitive))
                        addItem(Names.GetValue(i), i);
                }
            }
            break;
        case LOOKUP_DRIVER_NUMBER:
            if (FDriverData) {
                const TResizeDatabaseDriver& Drivers = FDriverData->DriverData;
                for (int i = 1; i <= Drivers.Name.GetLength(); ++i) {
                    // The number is searched as text, so "12" finds 12, 112 and 125. The item
                    // carries the position i, not the driver's number.
                    const QString Number = QString::number(Drivers.ID1.GetValue(i));
                    if (Number.contains(Typed))
                        addItem(Number, i);
                }
            }
            break;
        case LOOKUP_CLASS_NAME:
            if (FClassData) {
                for (int i = 1; i <= FClassData->Name.GetLength(); ++i) {
                    if (FClassData->Name.GetValue(i).contains(Typed, Qt::CaseInsensitive))
                        addItem(FClassData->Name.GetValue(i), i);
                }
            }
            break;
        case LOOKUP_ENTRY_NAME:
            if (FEntriesData) {
                const TResizeStringX2& Names = FEntriesData->Name;
                // The class table sets the number of races when there is one; otherwise the
                // entries' own first dimension does, and the brackets stay empty.
                const int Races = FClassData ? FClassData->Name.GetLength() : Names.GetLength();
                for (int Race = 1; Race <= Races; ++Race) {
                    const QString ClassName = FClassData ? FClassData->Name.GetValue(Race) : QString();
                    for (int Slot = 1; Slot <= Names.GetLength(Race); ++Slot) {
                        const QString Name = Names.GetValue(Race, Slot);
                        if (Name.contains(Typed, Qt::CaseInsensitive))
                            addItem(Name + QLatin1Char('(') + ClassName + QLatin1Char(')'),
                                    Race * EntryRaceFactor + Slot);
                    }
                }
            }
            break;
        default:
            break;
        }
    }
    // Filling an empty QComboBox can make its first item current and show its text, so the index
    // is cleared first and the typed text put back after it.
    setCurrentIndex(-1);
    setEditText(Typed);
    if (!lineEdit())
        return;
    // The selection is put back with the cursor at the end it had.
    if (SelectionStart >= 0 && SelectionLength > 0) {
        // A negative length makes setSelection leave the cursor at the left end: characters 2 to 4
        // with the cursor at 2 are restored by setSelection(5, -3).
        const bool CursorAtStart = Cursor == SelectionStart;
        lineEdit()->setSelection(CursorAtStart ? SelectionStart + SelectionLength : SelectionStart,
                                 CursorAtStart ? -SelectionLength : SelectionLength);
    } else {
        lineEdit()->setCursorPosition(Cursor);
    }
}

void TtvDatabaseComboBox::OpenList()
{
    QWidget* Host = parentWidget();
    if (!Host)
        return;
    if (!FLookupList) {
        // The open list lies over the controls below the box, as a box of the simple style
        // grows; it never takes the focus, so typing goes on in the box.
        FLookupList = new QListView(Host);
        FLookupList->setFocusPolicy(Qt::NoFocus);
        FLookupList->setEditTriggers(QAbstractItemView::NoEditTriggers);
        FLookupList->setModel(model());
        connect(FLookupList, &QListView::clicked, this, [this](const QModelIndex& Index) {
            setCurrentIndex(Index.row());
            SelectItem(Index.row());
        });
    }
    // Box and list together cover FDropListSize box heights plus one pixel: at a height of 24, 4 *
    // 24 + 1 - 24 leaves 73 for the list. A box grown tall still gets a list of one original
    // height.
    const int ListHeight = FDropListSize * FOriginalHeight + 1 - height();
    FLookupList->setGeometry(x(), y() + height(), width(), std::max(ListHeight, FOriginalHeight));
    FLookupList->raise();
    FLookupList->show();
}

void TtvDatabaseComboBox::CloseList()
{
    if (FLookupList)
        FLookupList->hide();
}

void TtvDatabaseComboBox::focusOutEvent(QFocusEvent* Event)
{
    TtvComboBox::focusOutEvent(Event);
    // A popup of the box's own (its list is none) takes the focus only for a while.
    if (Event->reason() != Qt::PopupFocusReason)
        CloseList();
}

void TtvDatabaseComboBox::hideEvent(QHideEvent* Event)
{
    // The list is a child of the box's parent, so it would stay on screen if the box alone were
    // hidden.
    CloseList();
    TtvComboBox::hideEvent(Event);
}

void TtvDatabaseComboBox::resizeEvent(QResizeEvent* Event)
{
    TtvComboBox::resizeEvent(Event);
    if (!IsLookingUp())
        FOriginalHeight = height();
}
