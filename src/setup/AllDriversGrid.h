#pragma once
// The rows of the "All Driver Data" window without the window: one row per driver and class with
// the entry's data, then the driver's result in every round run so far. The columns are numbered
// once, from the view options, when the window opens; rows are built from the entries, results
// merged from the race result files, and the rows sorted by one of the sortable columns.

#include "platform/GraphicsQt.h"

#include <QList>
#include <QString>
#include <QStringList>

class TResizeRunRace;

// The place of each entry column; -1 when the view options leave it out.
struct TAllDriverColumns {
    int Name = 0, FirstName = 1, LastName = 2, RaceRow = 3, Slot = 4, ClassName = 5, EntryFee = 6;
    int ID1 = -1, ID2 = -1, ID3 = -1;
    int Details = -1, Club = -1;
    int FirstFrequency = -1, Frequencies = 0, SelectedFrequency = -1;
    int Transponder = -1, Phonetic = -1, FeeOwed = -1, DisqFromDPS = -1;
    // The last entry column; the round columns follow it, three a round.
    int OtherClass = -1;
    QStringList Headings;
};

// What a heading click can sort by.
enum class TAllDriverSortKey { FirstName, LastName, ClassName, ID1, ID2, ID3, Club, Transponder };

class TAllDriverData {
public:
    // Numbers the columns from the view options in force (LivePreferences).
    void NumberColumns();
    const TAllDriverColumns& Columns() const { return FColumns; }

    // Finds the highest heat round and final leg among Races (race result files already read).
    void CountRounds(const QList<const TResizeRunRace*>& Races);
    int HeatRounds() const { return FHeats; }
    int FinalLegs() const { return FFinals; }
    // Every heading, the round ones included.
    QStringList Headings() const;
    int ColumnCount() const { return FColumns.OtherClass + 1 + 3 * (FHeats + FFinals); }

    // Builds (or rebuilds in place) the row of the entry in race row Row, slot Slot; nothing for
    // an entry without a name.
    void BuildRow(int Row, int Slot);
    // Builds the row of every entry of the meeting.
    void BuildAllRows();
    // Writes the cars of Race, stored as result number ResultNumber, into their rows (a car of
    // another class, or without a row, is left out).
    void MergeResult(const TResizeRunRace& Race, int ResultNumber);

    // The sort key: the last name to begin with. False when Column does not sort.
    bool SortByColumn(int Column);
    int SortColumn() const;
    void Sort();
    // The rows in sorted order, each with its cell texts in column order.
    QList<QStringList> SortedRows() const;
    int RowCount() const { return int(FStorage.size()); }

    // Where a click in column Column of sorted row Index leads.
    bool IsEntryColumn(int Column) const { return Column <= FColumns.OtherClass; }
    // The result number of the round block of a result column; 0 when that round was not run.
    int ResultNumberAt(int Index, int Column) const;
    // The race row and slot of sorted row Index.
    int RaceRowOf(int Index) const;
    int SlotOf(int Index) const;
    // The driver's name as the results display looks for it: first and last name.
    QString DriverNameOf(int Index) const;

private:
    QString SortValue(const QStringList& Row) const;
    int KeyIndex(const QString& Key) const;

    TAllDriverColumns FColumns;
    int FHeats = 0, FFinals = 0;
    QList<QStringList> FStorage;
    // At the same positions as FStorage: driver name + "&" + class name.
    QStringList FKeys;
    // Positions in FStorage, in sorted order.
    QList<int> FSorted;
    TAllDriverSortKey FSortKey = TAllDriverSortKey::LastName;
};

// The first-column attributes of a row that is not, and of the row that is, the selected one.
inline constexpr int NormalRowAttribute = 1;
inline constexpr int SelectedRowAttribute = 2;

// How one cell of the grid is coloured: system colours, so the cells follow the style. A heading
// cell (header row or first column) keeps the grid's own heading look unless it marks the
// selected row.
struct TAllDriverCellColours {
    bool GridOwn = false;
    TColor Background = clWindow;
    TColor Text = clWindowText;

    bool operator==(const TAllDriverCellColours&) const = default;
};

// The colours of the cell in grid row Row and column Col; Selected when the grid draws it
// selected, Attribute the cell's attribute.
TAllDriverCellColours AllDriverCellColours(int Row, int Col, bool Selected, int Attribute);

// The race result files of the meeting folder, in name order.
QStringList MeetingRaceResultFiles();
// The file of result number Number in the meeting folder.
QString RaceResultFileOfNumber(int Number);
