#pragma once
// What the Track Records/PBs settings window does, without the window: the texts it shows and
// the commands on the selected fastest-times file (new, select, de-select, delete, update,
// re-order, rollback). Each command saves the preference set where the selection changes.

#include <QString>
#include <QStringList>
#include <cstdint>

inline const QString TrackRecordsNotInUse = QStringLiteral("Track Records/PBs not in use");
inline const QString TrackRecordsWord = QStringLiteral("Track Record/PB's");

// "NOTE: Settings below are stored with Preferences: " and the set's description.
QString PreferenceNameText();
// The selected file as its number, two blanks and its description, or TrackRecordsNotInUse.
QString TrackRecordsCurrentText();
// One entry per existing fastest-times file: number, ":" and description.
QStringList TrackRecordsListEntries();
// The number an entry of that list names, 0 for none.
uint16_t TrackRecordsEntryNumber(const QString& Entry);
// The lowest number from 1 to 99 without a file of the kind, 0 when every one is taken.
uint16_t FirstFreeDataFileNumber(QChar Kind);

// Creates the next free fastest-times file, selects it and saves the set; with every number
// taken it says so and creates nothing. True when a file was made.
bool NewTrackRecords();
// No file in use any more.
void DeselectTrackRecords();
// Selects the file the list entry names and loads it whole; nothing chosen is an error.
bool SelectTrackRecords(const QString& Entry);
// After its guard and the user's Yes, deletes the selected file and de-selects it.
bool DeleteTrackRecords();
// After the guards and the user's Yes, merges the meeting into the selected file.
bool UpdateTrackRecordsFromMeeting();
// The selected file's files put in a new order under the guard.
void ReorderTrackRecords();
// An older copy of the selected file restored under the guard.
void RollbackTrackRecords();
