/*
 * Finds and sets the preference set used by default, and saves the live settings into the current
 * set's file. The choice is kept in the settings file, which GetDefaultPreferenceFile reads and
 * SetDefaultPreferenceFile rewrites. SavePreferences does not touch that choice: it works on
 * LivePreferences and CurrentPreferenceNumber, with a rollback copy before the write and a backup
 * copy after it.
 */
#include "model/DefaultPreferenceSet.h"

#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/BackupDataArea.h"
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "model/Rollback.h"
#include "shell/InstallationFolders.h"
#include "shell/ShellServices.h"

#include <QFileInfo>

namespace {
const QString Files = QStringLiteral("Files");
const QString DefaultPreferenceKey = QStringLiteral("DefaultPreferenceFile");
const QString OlderDefaultKey = QStringLiteral("DefaultPrefFile");
constexpr uint16_t FirstSet = 1;
constexpr uint16_t MeetingFolderSet = 255;
constexpr int CodeLength = 2;

QString SettingsFile() { return JoinPath(VersionDataArea, SettingsIniName); }
} // namespace

void GetDefaultPreferenceFile(bool Exact, QString& Path)
{
    const QString Name = QStringLiteral("GetDefaultPreferenceFile");
    LogEnter(Name);
    const QString Fallback = PreferenceFileName(FirstSet);
    const TIniFile Ini(SettingsFile());
    const QString Older = Ini.ReadString(Files, OlderDefaultKey, QString()).trimmed();
    // A filled older key wins over the newer one, whatever that holds.
    if (!Older.isEmpty()) {
        Path = PreferenceFileName(FileCodeToNumber(Older));
    } else {
        // Three forms are accepted: nothing gives set 1, two characters are a set code such as
        // "01" placed into the file name, and anything else is taken as a path as it stands.
        const QString Value = Ini.ReadString(Files, DefaultPreferenceKey, QString());
        if (Value.isEmpty())
            Path = Fallback;
        else if (Value.size() == CodeLength)
            Path = JoinPath(PreferenceFilesFolder, PreferencesMain + Value + PreferencesExt);
        else
            Path = Value;
    }
    if (!Exact && !QFileInfo::exists(Path))
        Path = Fallback;
    LogText(Name, Path);
}

void SetDefaultPreferenceFile(uint16_t Number)
{
    LogEnter(QStringLiteral("SetDefaultPreferenceFile"));
    TIniFile Ini(SettingsFile());
    // Were the older key left in place, it would be read first and hide the number written here.
    Ini.DeleteKey(Files, OlderDefaultKey);
    Ini.WriteString(Files, DefaultPreferenceKey, NumberToFileCode(Number));
    Ini.UpdateFile();
}

bool SavePreferences()
{
    const QString Name = QStringLiteral("SavePreferences");
    LogEnter(Name);
    if (LivePreferences == nullptr)
        return false;
    if (CurrentPreferenceNumber == MeetingFolderSet) {
        PopupError(QStringLiteral("This Preference file was loaded from a race meeting without \"Save\" option\r\n"
                                  "(this command cannot be performed)"));
        return false;
    }
    AddStatusBarMessage(QStringLiteral("Saving Preferences..."), QString());
    // Must come before SaveToDisk, which replaces the very file this copy is to keep.
    SaveRollbackFile(QChar(ROLLBACK_PREFERENCES), CurrentPreferenceNumber);
    bool Saved = false;
    // An error of this kind is logged and shown here and goes no further; Saved is then still
    // false.
    try {
        Saved = LivePreferences->SaveToDisk(CurrentPreferenceNumber);
    } catch (const ETarvexError& Error) {
        LogText(Name, Error.Message());
        PopupError(QStringLiteral("Error saving Preferences:\r\n") + Error.Message());
    }
    // Only a save that succeeded is backed up, so a failed one does not replace the backup.
    if (Saved) {
        LoggingCopyToLogFile(PreferenceFileName(CurrentPreferenceNumber));
        CopyFileToBackupDataArea(QChar(ROLLBACK_PREFERENCES));
        AddStatusBarMessage(QStringLiteral("Saved Preferences."), QString());
    }
    LogExit(Name);
    return Saved;
}
