#pragma once
// The preference set loaded at start-up, kept in Settings.ini [Files] DefaultPreferenceFile as
// the set's two-character code (an older key DefaultPrefFile held a path and is still read
// first), and the saving of the live settings into their set file.

#include <QString>
#include <cstdint>

// The path of the default set. Exact gives the configured path even when that file does not
// exist; otherwise a missing file gives the path of set "01".
void GetDefaultPreferenceFile(bool Exact, QString& Path);
// Makes set Number the default: writes its code and removes the older key. Raises EInOutError
// when Settings.ini cannot be written (the file is then as it was).
void SetDefaultPreferenceFile(uint16_t Number);

// Saves LivePreferences into the file of CurrentPreferenceNumber: the file as it was is kept as
// a rollback copy, the new one is copied to the backup data area. A set loaded from a meeting
// folder (255) is refused. False, after telling the user, when nothing was saved.
bool SavePreferences();
