#pragma once
// What surrounds the live settings record and its numbered set files: which set the program
// loads at start-up (Settings.ini [Files] DefaultPreferenceFile), the copying of settings into
// the run-time values of the kit, the speech service and the print system, and the saving of
// the live record back to its set file with a rollback copy and a backup copy.

#include "kit/tvSeam.h"

#include <QString>
#include <cstdint>
#include <functional>

inline const QString FilesSection = QStringLiteral("Files");
// The set's two-character code, or any other text as the path of the set file.
inline const QString DefaultPreferenceFileKey = QStringLiteral("DefaultPreferenceFile");
// Older installations kept the path of the set file here; still read first, removed by a write.
inline const QString DefaultPrefFileKey = QStringLiteral("DefaultPrefFile");
// The set loaded when no other is configured.
inline constexpr uint16_t FallbackPreferenceSet = 1;
// The number of a set loaded from a meeting folder; it cannot be saved back.
inline constexpr uint16_t MeetingPreferenceSet = 255;

// The path of the set loaded at start-up. With Exact false a configured set whose file is
// missing gives set 01.
void GetDefaultPreferenceFile(bool Exact, QString& Path);
QString GetDefaultPreferenceFile(bool Exact);
// Asks whether set Number becomes the default; Yes makes it so.
void QuerySetDefaultPreferenceFile(uint16_t Number);
// Makes set Number the default; a Settings.ini that cannot be written is logged and told in a box.
void SetDefaultPreferenceFile(uint16_t Number);

// Copies the settings of LivePreferences into the run-time values kept outside the record (the
// kit's, the speech service's, the print system's). The subsystems above the base set the
// routine at start-up (ApplyPreferencesToGlobals); ApplyLivePreferences runs it, after every load
// and save of the live settings, and does nothing while it is unset.
extern TSeam<std::function<void()>> ApplyPreferencesRoutine;
void ApplyLivePreferences();

// The layout file of set SetNo: the preference files folder, ComponentsMain, the set's code and
// ComponentsExt.
QString PreferenceLayoutFileName(uint16_t SetNo);

// Results of CheckPreferenceFileReadOnly.
inline constexpr int PreferenceFileWritable = 0;
inline constexpr int PreferenceFileReadOnly = 1;
inline constexpr int PreferenceFileFromMeeting = 2;
// Whether the current set may be saved: PreferenceFileWritable, or why not, after telling the
// user (an error when ShowError, else a warning).
int CheckPreferenceFileReadOnly(bool ShowError);

// Saves LivePreferences into the set file of CurrentPreferenceNumber, keeping the file it
// replaces as a rollback copy and copying the new one into the trace log (passwords masked) and
// into the backup data area; then applies the settings. True when the file was written; a set
// that may not be saved, or a failed write, is reported to the user.
bool SavePreferences();

// Saves LivePreferences as set Number and makes it the current set (the label shows it): the way
// on for settings whose own set file failed to load, which is left as it is. False, after telling
// the user, when set Number may not be saved (as SavePreferences refuses it) or the write failed;
// the current set then stays. Pointing the window layouts at the new set is the caller's part.
bool SavePreferencesAs(uint16_t Number);
