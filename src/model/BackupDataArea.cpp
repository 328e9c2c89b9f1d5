/*
 * Mirrors saved data files into a second folder tree and, separately, copies the settings files
 * into the meeting folder. A request starts as a kind letter and a code: BackupSourceFile turns
 * them into a source path, BackupDataAreaPath finds the target below the backup root, and
 * CopyIntoBackupDataArea makes the folder and writes the file. UseBackupDataArea and
 * BackupDataRoot are shared state, read again for each request, so a failed copy also stops the
 * ones after it. InitialCopyFileToBackupDataArea checks the drive first and then sends the files
 * it finds down the same single-file path. BackupSettingsFiles depends on neither the switch nor
 * the root.
 */
#include "model/BackupDataArea.h"

#include "kit/tvCommaText.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvUtilities.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/Rollback.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

// KeepCopyInBackupDataArea logs under this name too, so both ways of copying are found together in
// the log.
const QString BackupDataAreaCopyName = QStringLiteral("CopyFileToBackupDataArea");
// The file kind of CopyFileToBackupDataArea whose Code is the source's full path.
constexpr char16_t BACKUP_ANY_FILE = u'R';
// "Overwrite this newer file?" of the question about a newer backup.
constexpr int OverwriteAnswer = -1;
// "Switch off" of the question about a missing backup drive.
constexpr int SwitchOffAnswer = -2;

// The switch alone is not enough: it can be on while the root is blank, and then there is no place
// to copy to.
bool BackupAreaInUse() { return UseBackupDataArea && !TrimText(BackupDataRoot).isEmpty(); }

// Paths from a Windows data area may separate their folders with backslashes.
QString CleanAbsolutePath(QString Path)
{
    // Outside Windows, Qt takes a backslash as an ordinary character of a file name, so it must be
    // replaced before cleanPath can resolve "..", "." and doubled delimiters.
    Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
}

// Path as the start of a longer path: ending in one delimiter.
QString AsFolder(const QString& Path) { return Path.endsWith(QLatin1Char('/')) ? Path : Path + QLatin1Char('/'); }

// A Code given by the caller goes into the file name unchanged, without a check of its form.
QString CodeOr(const QString& Code, uint16_t Selected) { return Code.isEmpty() ? NumberToFileCode(Selected) : Code; }

// Follows the default locale, as the text is shown in a question and never read back; the times
// themselves are compared as QDateTime.
QString TimeText(const QDateTime& Time) { return QLocale().toString(Time, QLocale::ShortFormat); }

// Copies Source to Target, making Target's folder first; a failure switches the backup off and
// is told.
void CopyIntoBackupDataArea(const QString& Source, TFileKind Kind, const QString& Target)
{
    try {
        const QString Folder = QFileInfo(Target).absolutePath();
        // mkpath also succeeds when the folder is already there. Raising the error here sends a
        // missing folder through the same handling as a failed copy.
        if (!QDir().mkpath(Folder))
            throw EInOutError(QStringLiteral("I/O error: cannot create the folder \"%1\"").arg(Folder));
        SafeCopyFile(Source, Kind, Target);
    } catch (const EInOutError& Error) {
        // From here on BackupAreaInUse is false, so one bad drive gives one message and not one
        // for each file that CopyFolder still has to visit.
        UseBackupDataArea = false;
        PopupError(QStringLiteral("Error copying file to Data Area Backup\r\n") + Source + QStringLiteral(" to \r\n") + Target +
                   QStringLiteral("\r\n") + Error.Message() + QStringLiteral("\r\nData Area backup is switched off."));
    }
    LogText(BackupDataAreaCopyName, Source + QStringLiteral(" to ") + Target);
}

// Copies every file of Folder whose name matches Main*Ext, showing each on the lock dialog.
void CopyFolder(TCustomDialogForm* Lock, const QString& StartText, const QString& Folder, const QString& Main,
                const QString& Ext)
{
    const QDir Dir(Folder);
    // A missing folder gives an empty list, so nothing is copied and nothing is told. QDir
    // compares name filters without regard to case unless told otherwise, so names differing from
    // Main or Ext only in case are found as well.
    for (const QString& Name : Dir.entryList({Main + QLatin1Char('*') + Ext}, QDir::Files, QDir::Name)) {
        Lock->UpdateText(StartText + QStringLiteral("\r\n") + Name);
        // Named by its path, so that the very file found is copied, whatever its name's code.
        CopyFileToBackupDataArea(QChar(BACKUP_ANY_FILE), Dir.absoluteFilePath(Name));
    }
}

}  // namespace

void CheckForValidBackupDataArea()
{
    const QString Name = QStringLiteral("CheckForValidBackupDataArea");
    LogEnter(Name);
    const QString Root = TrimText(BackupDataRoot);
    // Both spellings are tested because Root is still as the user entered it; CleanAbsolutePath
    // has not turned its backslashes round.
    const bool Share = Root.startsWith(QStringLiteral("\\\\")) || Root.startsWith(QStringLiteral("//"));
    if (BackupAreaInUse() && !Share) {
        // A removable drive is there when the folder of the backup root is.
        while (!QFileInfo(Root).isDir()) {
            const int Answer = PopupAskButtons(QStringLiteral("Backup drive not available"),
                                               QStringLiteral("The Backup Data Area is set to:\r\n") + Root +
                                                   QStringLiteral("\r\nThis Drive is not currently available."),
                                               QStringLiteral("Re-try,Switch off"));
            // Any other answer leads back to the folder test, so the loop ends only when the
            // folder appears or the backup is switched off.
            if (Answer == SwitchOffAnswer) {
                UseBackupDataArea = false;
                LogText(Name, QStringLiteral("switched off"));
                break;
            }
        }
    }
    LogExit(Name);
}

QString BackupSourceFile(QChar Kind, const QString& Code)
{
    // Without live preferences the number 0 is used, which BackupSettingsFiles treats as nothing
    // selected.
    const uint16_t SelectedDataBase = LivePreferences ? LivePreferences->SelectedDataBase : 0;
    const uint16_t SelectedFastest = LivePreferences ? LivePreferences->SelectedTrackRecordsPBs : 0;
    switch (Kind.unicode()) {
    case ROLLBACK_DATABASE:
        return JoinPath(DataBase, DataBaseMain + CodeOr(Code, SelectedDataBase) + DataBaseExt);
    case ROLLBACK_POINT_SCORE:
        // There is no selected point score to fall back on, so Code must be given; an empty one
        // yields a name without a number.
        return JoinPath(DriverPointScore, DriverPointScoreMain + Code + DriverPointScoreExt);
    case ROLLBACK_ENTRIES:
        // Code plays no part here: the meeting folder alone decides which entries file is meant.
        return EntriesFileName(SaveDirectory);
    case ROLLBACK_FASTEST_TIMES:
        return JoinPath(FastTimes, FastestMain + CodeOr(Code, SelectedFastest) + FastestExt);
    case ROLLBACK_PREFERENCES:
        return JoinPath(PreferenceFilesFolder, PreferencesMain + CodeOr(Code, CurrentPreferenceNumber) + PreferencesExt);
    case BACKUP_ANY_FILE:
        return Code;
    default:
        // The empty path makes BackupDataAreaPath return an empty target, so an unknown kind ends
        // as "Nothing to copy" in the log.
        return QString();
    }
}

uint16_t GetDescriptionLineOffset(const QString& VersionLine, QChar Kind)
{
    Q_UNUSED(VersionLine);
    if (Kind == QChar(ROLLBACK_DATABASE))
        return 1;
    if (Kind == QChar(ROLLBACK_POINT_SCORE) || Kind == QChar(ROLLBACK_FASTEST_TIMES))
        return 3;
    return 0;
}

// Only works out a name: no folder is made and Source need not exist. With the root /mnt/bak and
// the data area /home/data, /home/data/Sets/a.x goes to /mnt/bak/Sets/a.x, while /media/m/a.x goes
// to /mnt/bak/Outside Data Area/media/m/a.x.
QString BackupDataAreaPath(const QString& Source)
{
    const QString RootText = TrimText(BackupDataRoot);
    if (RootText.isEmpty() || Source.isEmpty())
        return QString();
    const QString Root = CleanAbsolutePath(RootText);
    const QString File = CleanAbsolutePath(Source);
    const QString AreaText = TrimText(VersionDataArea);

    QString Relative;
    // The closing delimiter from AsFolder keeps out a neighbour with a longer name:
    // /home/data2/a.x does not begin with /home/data/ and counts as outside. The comparison is
    // case-sensitive.
    if (!AreaText.isEmpty() && File.startsWith(AsFolder(CleanAbsolutePath(AreaText)))) {
        Relative = File.mid(AsFolder(CleanAbsolutePath(AreaText)).size());
    } else {
        // Elsewhere (a meeting folder on another drive): the whole path below a folder of its
        // own, so that it can neither climb out of the root nor meet a file of the data area.
        Relative = OutsideDataAreaFolder + QLatin1Char('/') + QString(File).remove(QLatin1Char(':'));
    }
    // Skipping empty parts drops the leading delimiter of an absolute path. On Windows,
    // D:/Meet/a.x has lost its colon by now and gives D, Meet and a.x below the outside folder.
    QStringList Parts;
    for (const QString& Part : Relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (Part != QLatin1String(".") && Part != QLatin1String(".."))
            Parts << Part;
    }
    // Without parts the target would be the backup root itself and not a file in it.
    if (Parts.isEmpty())
        return QString();
    const QString Target = QDir::cleanPath(AsFolder(Root) + Parts.join(QLatin1Char('/')));
    // Tested again after cleaning; both copying routines take an empty result as nothing to do.
    return Target.startsWith(AsFolder(Root)) ? Target : QString();
}

void CopyFileToBackupDataArea(QChar Kind, const QString& Code)
{
    LogEnter(BackupDataAreaCopyName + QLatin1Char(',') + Kind + QStringLiteral(", ") + Code);
    if (!BackupAreaInUse()) {
        LogExit(BackupDataAreaCopyName);
        return;
    }
    const QString Source = BackupSourceFile(Kind, Code);
    const QString Target = BackupDataAreaPath(Source);
    const QFileInfo SourceInfo(Source);
    // A file not saved so far is no failure: it is logged and the backup stays on.
    if (Target.isEmpty() || !SourceInfo.isFile()) {
        LogText(BackupDataAreaCopyName, QStringLiteral("Nothing to copy: ") + Source);
        LogExit(BackupDataAreaCopyName);
        return;
    }

    const QFileInfo TargetInfo(Target);
    // Only a strictly newer backup leads to the question: a backup of 10:05 against a source of
    // 10:00 asks, equal times copy at once.
    if (TargetInfo.exists() && TargetInfo.lastModified() > SourceInfo.lastModified()) {
        const int Answer = PopupAskButtons(QStringLiteral("Destination File Newer"),
                                           QStringLiteral("Destination file: \r\n") + Target + QStringLiteral("\r\nis newer (") +
                                               TimeText(TargetInfo.lastModified()) + QStringLiteral(") and (") +
                                               TimeText(SourceInfo.lastModified()) + QStringLiteral(")"),
                                           QStringLiteral("Overwrite this newer file?,skip this file"));
        if (Answer != OverwriteAnswer) {
            LogText(BackupDataAreaCopyName, QStringLiteral("Skipped: ") + Target);
            LogExit(BackupDataAreaCopyName);
            return;
        }
    }

    CopyIntoBackupDataArea(Source, RollbackFileKind(Kind), Target);
    LogExit(BackupDataAreaCopyName);
}

void KeepCopyInBackupDataArea(const QString& File)
{
    LogEnter(BackupDataAreaCopyName + QStringLiteral(", kept, ") + File);
    const QString First = BackupAreaInUse() ? BackupDataAreaPath(File) : QString();
    if (First.isEmpty() || !QFileInfo(File).isFile()) {
        LogExit(BackupDataAreaCopyName);
        return;
    }
    // The copies kept before stay: this one takes the first name still free.
    QString Target = First;
    // Counting starts at 2 because First is the first copy. Each name is built from First and not
    // from the last Target, so the numbers do not pile up in one name.
    for (int Number = 2; QFileInfo::exists(Target); ++Number)
        Target = NumberedFileName(First, Number);
    // The target name is free, so the question about a newer backup cannot arise here.
    CopyIntoBackupDataArea(File, TFileKind::DataFile, Target);
    LogExit(BackupDataAreaCopyName);
}

void InitialCopyFileToBackupDataArea()
{
    const QString Name = QStringLiteral("InitialCopyFileToBackupDataArea");
    LogEnter(Name);
    if (!UseBackupDataArea) {
        DisplayDialog(24, DialogMessages[24]);
        LogExit(Name);
        return;
    }
    if (TrimText(BackupDataRoot).isEmpty()) {
        LogExit(Name);
        return;
    }
    CheckForValidBackupDataArea();
    // The check may just have switched the backup off, so the switch is read again before the lock
    // dialog opens.
    if (!UseBackupDataArea) {
        LogExit(Name);
        return;
    }

    const QString StartText = QStringLiteral("Initial Backup of Tarvex Data Area");
    // Stays open over all the copies. CopyIntoBackupDataArea catches EInOutError itself, so a
    // failed copy still reaches CloseLock below.
    TCustomDialogForm* Lock = PopupLock(StartText, false);
    CopyFolder(Lock, StartText, DataBase, DataBaseMain, DataBaseExt);
    CopyFolder(Lock, StartText, DriverPointScore, DriverPointScoreMain, DriverPointScoreExt);
    CopyFolder(Lock, StartText, FastTimes, FastestMain, FastestExt);
    const QString Entries = EntriesFileName(SaveDirectory);
    // CopyFileToBackupDataArea would pass over a missing file anyway; the test keeps its name off
    // the lock dialog.
    if (QFileInfo::exists(Entries)) {
        Lock->UpdateText(StartText + QStringLiteral("\r\n") + QFileInfo(Entries).fileName());
        CopyFileToBackupDataArea(QChar(ROLLBACK_ENTRIES));
    }
    CopyFolder(Lock, StartText, PreferenceFilesFolder, PreferencesMain, PreferencesExt);
    Lock->CloseLock();
    LogExit(Name);
}

void BackupSettingsFiles()
{
    const QString Name = QStringLiteral("BackupSettingsFiles");
    LogEnter(Name);
    const QString Folder = MakeFullPath(SaveDirectory, Backup);
    QDir().mkpath(Folder);
    // A failed copy does not stop the others.
    const auto CopyOne = [&](const QString& Source, TFileKind Kind, const QString& Failure) {
        try {
            // Only the file name of Source is kept, so files from different folders land side by
            // side, and a later run with the same selection aims at the same names.
            SafeCopyFile(Source, Kind, JoinPath(Folder, QFileInfo(Source).fileName()));
        } catch (const EInOutError& Error) {
            // The detail goes to the log and the user sees the general text. UseBackupDataArea is
            // left alone, since these copies do not go to the backup drive.
            LogText(Name, Error.Message());
            PopupError(Failure);
        }
    };
    CopyOne(JoinPath(VersionDataArea, SettingsIniName), TFileKind::SettingsIni, QStringLiteral("Unable to copy INI file to Backup"));
    CopyOne(BackupSourceFile(QChar(ROLLBACK_PREFERENCES), QString()), TFileKind::PreferenceSet,
            QStringLiteral("Unable to copy Preferences to Backup"));
    // The empty code below stands for the selected file, so with number 0 a name would be built
    // for a database nobody selected.
    if (LivePreferences && LivePreferences->SelectedDataBase != 0)
        CopyOne(BackupSourceFile(QChar(ROLLBACK_DATABASE), QString()), TFileKind::Database,
                QStringLiteral("Unable to copy Database to Backup"));
    if (LivePreferences && LivePreferences->SelectedTrackRecordsPBs != 0)
        CopyOne(BackupSourceFile(QChar(ROLLBACK_FASTEST_TIMES), QString()), TFileKind::Records,
                QStringLiteral("Unable to copy Fastest Times to Backup"));
    LogExit(Name);
}
