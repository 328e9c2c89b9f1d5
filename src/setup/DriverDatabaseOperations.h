#pragma once
// The driver database and the meeting: finding a driver, checking the meeting's classes against
// the database and carrying the meeting's classes and entries into the database. Both sides are
// linked by names only, compared trimmed and without regard to case.

#include "kit/tvSeam.h"

#include <QList>
#include <QString>

// True while the database window is open: an update then marks the database changed instead of
// saving it.
extern bool DatabaseWindowOpen;

// The first driver whose name matches Name; -1 when none or when no database is loaded.
int DbFindDriver(const QString& Name);

// Reports the race rows whose class the database does not hold or does not allow, when the
// settings enforce the database's classes; always true.
bool DbCheckEntriesClasses();

// Copies race row Row's settings into its database class (named ClassName, else the row's own
// class); 1 when the class was updated, 0 when the row is not the first group of its class.
int DBUpdateClass(int Row, const QString& ClassName = QString());
// Carries the entry in slot Slot of race row Row into the database; the driver's number, or -1
// for an empty slot.
int UpdateDriverInDatabase(int Row, int Slot);
// Letters: "A" no question, "C" the classes, "D" the drivers (classes always first).
void DBUpdate(const QString& Letters);
// The update command: the classes and drivers of the entries, then saved (or marked changed
// while the database window is open).
void DatabaseUpdate();
// The update after a meeting and at the exit, when the entries changed: asks first when Ask,
// sorts by DatabaseAutoSort and saves.
void UpdateAndSortDatabase(bool Ask);

// What the setup screen's database controls hold for a paste: the database tree (its top-level
// nodes the drivers in database order, their children the sub-records in number order), the
// other-class list of the quick entry and the class lists of the race rows page. The screen
// puts its own in place while it shows; without one nothing is chosen.
class TSetupDatabaseControls {
public:
    virtual ~TSetupDatabaseControls() = default;
    // The selected tree node: Driver its top-level position + 1 (0: none), Child the position
    // + 1 of the sub-record node chosen under it (0: the driver node itself).
    virtual void SelectedTreeNode(int& Driver, int& Child) const;
    // The chosen position of the other-class list (-1: none) and its text.
    virtual int OtherClassItem() const;
    virtual QString OtherClassText() const;
    // The class numbers of the selected items of the database class list, in list order, and of
    // its current item (0: none).
    virtual QList<int> SelectedDatabaseClasses() const;
    virtual int CurrentDatabaseClass() const;
    // The class number of the item chosen in the class look-up box (0: none).
    virtual int LookUpDatabaseClass() const;
    // Deselects every item of the database class list.
    virtual void DeselectDatabaseClasses();
};

extern TSeam<TSetupDatabaseControls*> SetupDatabaseControls;

// Results of PasteDriverRecord.
constexpr int PASTE_DONE = 0;
constexpr int PASTE_FAILED = -1;
// Positions of PasteDriverRecord besides a slot.
constexpr int PASTE_FIRST_FLAGGED_SLOT = -1;
constexpr int PASTE_AT_LAST_FLAG = -2;

// Copies a database driver into the entries. Mode 'k' takes the Position-th driver of the tree,
// 'C' (a double-click) and 'b' (a drop) the tree's selected node, 'D' copies the entry shown on
// the setup screen instead. The target is race row Row (0: the one shown), slot Position (when
// above 0 and the mode is not 'k'), the first empty flagged slot (-1) or the slot of the
// driver's last flag (-2); otherwise the slot shown. With LookUpOnly only the sub-record the
// paste would use is returned. PASTE_DONE, or PASTE_FAILED when nothing could be pasted.
int PasteDriverRecord(int Position, int Row, QChar Mode, bool LookUpOnly);

// Pastes database classes as race rows: Mode below 0 class -Mode, 1 the selected items of the
// database class list, 2 its current item, 3 the look-up box's class into the row shown; any
// other value class 1.
void PasteRace(int Mode);
// Race row Row takes the final time and number of finals that database class Class keeps for
// its group position GroupPosition (1 the top group), where the class sets them.
void ApplyGroupFinals(int Row, int Class, int GroupPosition);

// Raises the meeting counts of every driver who did laps in a race of the meeting folder; unless
// Quiet, tells which drivers were counted.
void UpdateDatabaseForRacedDrivers(bool Quiet);
