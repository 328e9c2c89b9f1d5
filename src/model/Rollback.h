#pragma once
// Rollback copies of the user's data files. Before a data file is written anew, the file as it
// was is kept beside it as a numbered copy (the kind's backup stem, ".bak" and 1 to 100: the
// first number not in use, else the copy written longest ago), so that an earlier state can be
// brought back after a wrong edit or a damaged save. The user restores a copy with
// RollBackData, which first keeps the current file as a copy of its own.

#include "kit/tvSeam.h"
#include "kit/tvTextFile.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>

// The kind of a data file, one letter.
using TRollbackKind = QChar;

inline constexpr char16_t ROLLBACK_DATABASE = u'B';       // the driver database
inline constexpr char16_t ROLLBACK_POINT_SCORE = u'D';    // a driver point score
inline constexpr char16_t ROLLBACK_ENTRIES = u'E';        // the meeting's entries
inline constexpr char16_t ROLLBACK_FASTEST_TIMES = u'F';  // a fastest-times list
inline constexpr char16_t ROLLBACK_PREFERENCES = u'G';    // a preference set
inline constexpr char16_t ROLLBACK_LANGUAGE = u'L';       // the translation table
inline constexpr char16_t ROLLBACK_TREASURER = u'T';      // the meeting's treasurer data

// Copies kept of one data file.
inline constexpr uint16_t RollbackCopyLimit = 100;

// The kind of file the kind's data file and its copies are read as (TFileKind::DataFile for a
// letter that is no kind).
TFileKind RollbackFileKind(TRollbackKind Kind);
// The copies a kind keeps: RollbackCopyLimit, 0 for a letter that is no kind.
uint16_t RollbackLimit(TRollbackKind Kind);
// The data file of a kind and its copy Copy. The driver database is the one SelectedDataBase of
// the live settings names; point scores, fastest times and preference sets are those of Number;
// the others have one file. Empty for a letter that is no kind.
QString RollbackDataFile(TRollbackKind Kind, uint16_t Number);
QString RollbackCopyFile(TRollbackKind Kind, uint16_t Number, uint16_t Copy);
// Copy Copy of the data file numbered Number of a kind kept by number (driver databases, point
// scores, fastest times), whichever number the settings select; empty for the other kinds.
QString NumberedRollbackCopyFile(TRollbackKind Kind, uint16_t Number, uint16_t Copy);
// The kind as the user knows it ("Race Entries", "Preferences #3" ...).
QString RollbackKindName(TRollbackKind Kind, uint16_t Number);

// The number the next copy of the kind's data file gets: the first not in use, else the copy
// written longest ago (the first of equal times). 0 for a letter that is no kind.
uint16_t GetNextRollbackFile(TRollbackKind Kind, uint16_t Number);
// Keeps the kind's data file, as it is now, as its next rollback copy, and gives the copy's full
// path. The data file itself stays in place until its writer replaces it. Failures are shown to
// the user, and the caller goes on to write its data file all the same.
QString SaveRollbackFile(TRollbackKind Kind, uint16_t Number);

// Lets the user choose a copy of the kind's data file and restores it, keeping the current file
// as a copy first, then reloads what was restored; true when a copy was restored. The copies of
// fastest times are those of SelectedTrackRecordsPBs, of preference sets and point scores those
// of Number (the current set's number, unless a load of another set failed).
bool RollBackData(TRollbackKind Kind, uint16_t Number);

// Reads a restored data file of the kind (and Number, as RollBackData took it) back into the
// program (the driver database, the entries, fastest times, the preference set, the translation
// table). The reload belongs to the subsystems above the base, which set it at start-up; unset,
// RollBackData restores the file only.
using TReloadRestoredRoutine = std::function<void(TRollbackKind Kind, uint16_t Number)>;
extern TSeam<TReloadRestoredRoutine> ReloadRestoredRoutine;
