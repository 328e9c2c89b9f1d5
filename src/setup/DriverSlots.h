#pragma once
// The driver slots of a race row and how entries move between them. A slot whose car flag is
// blank is N/A: it is shown but never selected, and shifting skips it, so every entry moves
// from one flagged slot to the next or previous flagged slot.

#include <QString>
#include <QStringList>
#include <cstdint>

// The race rows up to the first without a class name.
int NamedRaceRows();
// True when Slot's car flag is not blank.
bool SlotHasFlag(int Slot);
// The highest flagged slot up to MaximumCarsInRace; 0 when no slot has a flag.
int LastFlaggedSlot();
// The first flagged slot of race row Row with no name; 0 when it is full.
int FirstEmptyFlaggedSlot(int Row);
// True when the entry of race row Row at slot Slot has a name.
bool SlotInUse(int Row, int Slot);
// True when some slot of race row Row up to MaximumCarsInRace has no name, flagged or not.
bool RaceRowHasEmptySlot(int Row);

// Advances Slot to the next flagged slot (from slot 1 after MaximumCarsInRace); true when it
// wrapped. With no flagged slot at all message 65 is shown and Slot stays.
bool NextFlaggedSlot(uint16_t& Slot);
// Steps Row and Slot back to the previous flagged slot, going to the last slot of the previous
// race row (the last of RaceRows from row 1). With no flagged slot message 65 is shown after one
// full cycle and nothing moves.
void PrevFlaggedSlot(uint16_t& Row, uint16_t& Slot, int RaceRows);
// The slot of the next entry (slot order, then race rows, wrapping) with the same name as the
// entry at Row, Slot; false when the search comes back to it.
bool NextEntryOfDriver(uint16_t& Row, uint16_t& Slot, int RaceRows);

// Opens a blank entry at Slot: the entries from Slot on move to the next flagged slot; the
// highest flagged slot's entry is overwritten, so callers check it first (InsertRoomLeft).
void InsDr(uint16_t Row, uint16_t Slot);
// Removes the entry at Slot: the later entries move up one flagged slot and the last flagged
// slot becomes empty. With FeeFlag and the automatic fees on, the treasurer data records the
// drop in the driver's total fee.
void DeleteADriver(uint16_t Row, uint16_t Slot, bool FeeFlag);
// True when the last flagged slot of race row Row is free, so an entry may be opened.
bool InsertRoomLeft(int Row);
// An entry dragged from slot From onto slot To of the same race row: it goes through the buffer,
// the later entries close up, and it lands on To with the entries from To on moving down.
void DropEntryOnSlot(uint16_t Row, uint16_t From, uint16_t To);

// ---- The paste buffer ----

int PasteBufferCount();
// The driver names of the buffer entries, oldest first.
QStringList PasteBufferNames();
// Appends a copy of the entry at Row, Slot.
void CopyEntryToBuffer(uint16_t Row, uint16_t Slot);
// Buffer entry Index (from 0) into Row, Slot (opening room when the slot holds a driver);
// false, after the refusal, when the buffer is empty or the race row has no room.
bool PasteEntryFromBuffer(int Index, uint16_t Row, uint16_t Slot);

// ---- Quick entry ----

// The race row and flagged empty slot where a driver of class Class goes: the groups of the
// class in row order; 0 for Row when every group is full (FirstRow then names its first row,
// or 0 when no row has the class).
void QuickEntryPlace(const QString& Class, int& Row, int& Slot, int& FirstRow);

// ---- Shown on the page ----

// "Entries- Class: C Total: T Total fees: F   " for race row Row.
QString EntriesTotalsText(int Row);
// 0 no database record, 1 fine, 2 the warning count reached, 3 exceeded (see the page's
// colours); Record is the driver's database record (from 1) or 0.
int MeetingsCompetedStatus(int Record);

// ---- The entries grid ----

// "Flag/#", "Name", "Freq" with frequencies, then the optional columns the settings show.
QStringList DriverListHeadings();
// The grid line of race row Row, slot Slot, in the columns of DriverListHeadings.
QStringList DriverListRow(int Row, int Slot);
// The slots the grid shows for race row Row (its class may have fewer cars).
int SlotsShown(int Row);
// True when the entry at Row, Slot is shown unpaid (red name).
bool EntryUnpaid(int Row, int Slot);
