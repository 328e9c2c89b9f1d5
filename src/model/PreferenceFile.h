#pragma once
// The preference set file: one TPreferences record as text. The reader and the writer
// (TPreferences::LoadFromDisk and SaveToDisk) walk the rows of PreferenceRows() in file order,
// each row written and read by its kind: a base block that every file holds, then rows read only
// while the file has not ended and its version is at least the row's. The five passwords stay in
// the per-user credential store (CredentialStore.h); their rows keep their place, written empty.

#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>

class TPreferences;

// The file of set PrefNo: the preference files folder, the stem PreferencesMain, the set's
// two-character code and PreferencesExt. Sets 254 and 255 have no code: "Preferences.prf".
QString PreferenceFileName(uint16_t PrefNo);

// True while the set may not be saved: its file failed to load (the record then holds a mix of
// the file's values and older ones), no clean load of it has followed and the damaged file is
// still there as it was (not restored from a rollback copy, replaced or deleted). Saving the
// settings as another set is never refused for it.
bool PreferenceSetSaveRefused(uint16_t PrefNo);

// True when the set's file exists and its owner may not write it (its read-only attribute),
// whoever runs the program.
bool PreferenceFileIsReadOnly(uint16_t PrefNo);

// Deletes the file of set PrefNo and forgets the passwords stored for it; its layout file and
// search index stay. False when the file could not be removed (the passwords then stay too).
bool DeletePreferenceSetFile(uint16_t PrefNo);

// The passwords kept for set PrefNo, every password field named (an empty value: none kept).
QList<QPair<QString, QString>> StoredSetSecrets(uint16_t PrefNo);
// Puts Secrets (as StoredSetSecrets gives them) into the password fields of Prefs.
void TakeSetSecrets(TPreferences& Prefs, const QList<QPair<QString, QString>>& Secrets);
