#pragma once
// Moving a meeting between memory and its entries file: starting a new meeting in memory,
// loading the entries file of the meeting folder with its checks, saving it after every change
// (the old file kept as a rollback copy, the new one copied to the backup data area), the
// temporary save used while frequency clashes are resolved, and bringing the treasurer data in
// line with the entries.

#include <QString>
#include <cstdint>

class TResizeDriver;

// Empties the race rows, the entries, the running order and the fastest-of-day lists; unless
// ClearOnly, also starts a new meeting (today's date, no description, no race run, the other
// classes of the settings), which may be saved again after a failed load.
void InitEnt(bool ClearOnly);

// Reads the entries file of Folder (the meeting folder SaveDirectory when empty) into the meeting
// state; ClearOnly is handed to InitEnt. False when the file cannot be opened, and false for a
// damaged file unless the operator restored a backup copy that loaded; a damaged file is left on
// the disk as it is, and what was read before the damage stays in the tables. Standings false
// leaves the current standings to the caller, who works them out once the race files are read.
bool LoadEntries(bool ClearOnly, const QString& Folder = QString(), bool Standings = true);

// Writes the entries file into Folder (the meeting folder when empty). TempCopy writes the
// temporary variant and leaves out everything meant for the real file; a save into another
// folder (a template) keeps no rollback copy and makes no backup copy. The file on the disk is
// replaced only by a complete new one. False, after telling the user, when nothing was saved;
// refused while EntriesSaveRefused.
bool SaveEntries(bool TempCopy, const QString& Folder = QString());

// Writes the meeting in memory as the entries file of Folder even while EntriesSaveRefused, so
// that changes made after a damaged load can be kept somewhere; never into the meeting's own
// folder (its damaged file stays). The meeting's treasurer data, brought up to date, goes into
// Folder with it. False, after telling the user, when nothing was saved.
bool SaveEntriesCopyInFolder(const QString& Folder);

// True from the damage of the entries file being loaded (while its backup copy is offered, and
// after the offer was turned down) until a clean load or a new meeting (InitEnt(false)): the
// partial tables are never saved over the file, and SaveEntries says so on the status bar.
bool EntriesSaveRefused();

// Forgets what the last meeting left behind (the refusal above, a frequency clash found for its
// next race): every new
// meeting starts from here (InitEnt(false), which a meeting load goes through), and so does each
// test that works on the meeting state.
void ResetMeetingLoadState();

// Switches off what the user's view options hide: multiple finals of finals rows (not of
// controlled practice), and rounds races, which become finals.
void CheckMultipleFinalsAndRounds();
