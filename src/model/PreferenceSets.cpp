/*
 * Finds the preference set file to load at start-up from Settings.ini, and writes LivePreferences
 * back to the file of its set. CurrentPreferenceNumber is the state the saving routines share:
 * CheckPreferenceFileReadOnly judges that set, SavePreferences writes it, and SavePreferencesAs
 * changes it before calling SavePreferences. A save keeps a fixed order: the permission check, the
 * write with its rollback copy, the trace log copies, ApplyLivePreferences and last the backup
 * copy.
 */
#include "model/PreferenceSets.h"

#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvFormScreen.h"
#include "kit/tvIniFile.h"
#include "kit/tvLabel.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvUtilities.h"
#include "model/BackupDataArea.h"
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "model/Rollback.h"
#include "model/DataLinesAndTexts.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString SavingText = QStringLiteral("Saving Preferences...");

QString SettingsIniFileName() { return JoinPath(VersionDataArea, SettingsIniName); }

QString SetFileOfCode(const QString& Code)
{
    return JoinPath(PreferenceFilesFolder, PreferencesMain + Code + PreferencesExt);
}

// Closes the lock dialog however the save ends.
class TLockGuard {
public:
    explicit TLockGuard(TCustomDialogForm* Lock) : FLock(Lock) {}
    ~TLockGuard() { Close(); }
    void Close()
    {
        if (FLock)
            FLock->CloseLock();
        // With the pointer cleared a second Close does nothing, so SavePreferences can close the
        // dialog early and the destructor can still run.
        FLock = nullptr;
    }

private:
    TCustomDialogForm* FLock;
};

} // namespace

void GetDefaultPreferenceFile(bool Exact, QString& Path)
{
    const QString Name = QStringLiteral("GetDefaultPreferenceFile");
    LogEnter(Name);
    const QString Fallback = SetFileOfCode(NumberToFileCode(FallbackPreferenceSet));
    const TIniFile Ini(SettingsIniFileName(), TFileKind::SettingsIni);

    const QString OldPath = Ini.ReadString(FilesSection, DefaultPrefFileKey, QString());
    if (!OldPath.isEmpty()) {
        // Only the set number is taken from the old value; its code is joined to the present
        // PreferenceFilesFolder, so the folder in the old path is not carried over.
        Path = SetFileOfCode(NumberToFileCode(FileCodeToNumber(OldPath)));
        LogText(Name, Path);
        return;
    }
    const QString Value = Ini.ReadString(FilesSection, DefaultPreferenceFileKey, QString());
    if (Value.isEmpty()) {
        Path = Fallback;
        LogText(Name, Path);
        return;
    }
    // The length alone decides: "07" is a code and becomes the file of set 7 in
    // PreferenceFilesFolder, while "D:\Sets\Club.prf" is used as it stands.
    Path = Value.size() == 2 ? SetFileOfCode(Value) : Value;
    LogText(Name, Path);
    // An Exact caller gets the configured path even when no such file exists.
    if (!Exact && !QFileInfo::exists(Path)) {
        Path = Fallback;
        LogText(Name, Path);
    }
}

QString GetDefaultPreferenceFile(bool Exact)
{
    QString Path;
    GetDefaultPreferenceFile(Exact, Path);
    return Path;
}

void QuerySetDefaultPreferenceFile(uint16_t Number)
{
    LogEnter(QStringLiteral("QuerySetDefaultPreferenceFile"));
    if (PopupAskYesNo(QStringLiteral("Set Preference as Default"),
                      QStringLiteral("Set this set of Preferences (") + QString::number(Number) +
                          QStringLiteral(") as default, to be ") +
                          QStringLiteral("automatically loaded at each program load?")))
        SetDefaultPreferenceFile(Number);
}

void SetDefaultPreferenceFile(uint16_t Number)
{
    LogEnter(QStringLiteral("SetDefaultPreferenceFile"));
    TIniFile Ini(SettingsIniFileName(), TFileKind::SettingsIni);
    // The old key must go, because GetDefaultPreferenceFile reads it first and would keep
    // returning the former set whatever is written below.
    Ini.DeleteKey(FilesSection, DefaultPrefFileKey);
    Ini.WriteString(FilesSection, DefaultPreferenceFileKey, NumberToFileCode(Number));
    WriteIniChanges(Ini, QStringLiteral("SetDefaultPreferenceFile"));
}

TSeam<std::function<void()>> ApplyPreferencesRoutine;

void ApplyLivePreferences()
{
    if (const auto Apply = ApplyPreferencesRoutine.Get())
        Apply();
}

QString PreferenceLayoutFileName(uint16_t SetNo)
{
    return JoinPath(PreferenceFilesFolder, ComponentsMain + NumberToFileCode(SetNo) + ComponentsExt);
}

int CheckPreferenceFileReadOnly(bool ShowError)
{
    int Result = PreferenceFileWritable;
    QString Message;
    // Tested before the file attribute: set 255 has no code of its own, so the number alone
    // refuses the save, whatever file stands under the plain name.
    if (CurrentPreferenceNumber == MeetingPreferenceSet) {
        Result = PreferenceFileFromMeeting;
        Message = QStringLiteral("This Preference file was loaded from a race meeting without ") +
                  QStringLiteral("\"Save\"") + QStringLiteral(" option");
    } else if (PreferenceFileIsReadOnly(CurrentPreferenceNumber)) {
        Result = PreferenceFileReadOnly;
        Message = QStringLiteral("This Preference file is Read Only");
    }
    if (Result == PreferenceFileWritable)
        return Result;
    LogText(QStringLiteral("CheckPreferenceFileReadOnly"), Message);
    if (ShowError)
        PopupError(Message + QStringLiteral("\r\n(this command cannot be performed)"));
    else
        PopupWarning(Message);
    return Result;
}

bool SavePreferences()
{
    const QString Name = QStringLiteral("SavePreferences");
    LogEnter(Name);
    // The null test comes first, so without live settings the save ends with no message box;
    // otherwise CheckPreferenceFileReadOnly has already told the user why.
    if (!LivePreferences || CheckPreferenceFileReadOnly(true) != PreferenceFileWritable) {
        LogExit(Name);
        return false;
    }
    AddStatusBarMessage(SavingText, QString());
    TLockGuard Lock(PopupLock(SavingText, false));

    // One local number serves the file name, the rollback callback and the log copies, so they all
    // concern the same set.
    const uint16_t Number = CurrentPreferenceNumber;
    const QString FileName = PreferenceFileName(Number);
    bool Saved = false;
    // When SaveToDisk throws, the assignment never happens and Saved stays false; an exception of
    // another type leaves the function, and Lock closes the dialog on the way out.
    try {
        // The file as it was becomes a rollback copy only once its replacement is complete.
        Saved = LivePreferences->SaveToDisk(Number, [Number] { SaveRollbackFile(QChar(ROLLBACK_PREFERENCES), Number); });
        CheckIOError(QStringLiteral("Writing Preference file"), 0, nullptr);
    } catch (const EInOutError& Error) {
        // Closed before the error is handled, so the lock dialog is not left standing over the
        // report.
        Lock.Close();
        CheckIOError(QStringLiteral("Writing Preference file"), 0, &Error);
    }
    if (Saved) {
        LoggingCopyToLogFile(FileName);
        LoggingCopyToLogFile(PreferenceLayoutFileName(Number));
    }
    Lock.Close();
    // Runs after a failed write too: the live record still holds the settings, whether or not they
    // reached the disk.
    ApplyLivePreferences();
    if (Saved) {
        CopyFileToBackupDataArea(QChar(ROLLBACK_PREFERENCES));
        AddStatusBarMessage(QStringLiteral("Saved Preferences."), QString());
    } else {
        AddStatusBarMessage(QStringLiteral("Preferences not saved."), QString());
    }
    LogExit(Name);
    return Saved;
}

bool SavePreferencesAs(uint16_t Number)
{
    const QString Name = QStringLiteral("SavePreferencesAs");
    LogEnter(Name + QStringLiteral(", ") + QString::number(Number));
    const uint16_t Previous = CurrentPreferenceNumber;
    // Switched before the save, since SavePreferences takes its target from here. Saving set 3 as
    // 7 checks and writes the file of set 7; if that fails, 3 is put back below.
    CurrentPreferenceNumber = Number;
    const bool Saved = SavePreferences();
    if (Saved)
        ShowCurrentPreferences(Number, LivePreferences->Description);
    else
        CurrentPreferenceNumber = Previous;
    LogExit(Name);
    return Saved;
}
