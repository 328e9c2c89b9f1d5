/*
 * Keeps numbered backup copies of the program's data files and puts a chosen one back. A kind
 * letter and a number are turned by FamilyOf into a folder, a data file name and a copy name stem,
 * and the paths and the copy limit rest on that. Saving a copy fills the first free number or,
 * when none is free, replaces the copy with the oldest file time. Restoring lists the copies
 * newest first, reads the chosen one, keeps the current file as a copy while the new one is
 * written, and then has the restored data loaded again.
 */
#include "model/Rollback.h"
#include "kit/tvTextFile.h"

#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTranslation.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

// Asked for by RollBackData after a successful restore. While it is empty the file on disk is
// still restored, but no reload is started from here.
TSeam<TReloadRestoredRoutine> ReloadRestoredRoutine;

namespace {

// The dialog of RollBackData.
constexpr int ChooseDialogWidth = 400;
constexpr int ChooseListWidth = 380;
constexpr int ChooseListHeight = 100;

// Where a kind's data file and its copies lie and what they are called.
struct TRollbackFamily {
    QString Folder;
    QString DataName;
    QString CopyStem;  // copy n is CopyStem followed by n
};

// An unknown kind gives false and leaves Family as it was; callers turn that into a limit of 0 or
// an empty path. Number matters only for point scores, fastest times and preferences.
bool FamilyOf(TRollbackKind Kind, uint16_t Number, TRollbackFamily& Family)
{
    const QString Code = NumberToFileCode(Number);
    switch (Kind.unicode()) {
    case ROLLBACK_DATABASE: {
        // The database in use decides, not Number, so the same call names other files once another
        // database is selected. Without live settings the code of 0 is used.
        const QString Selected = NumberToFileCode(LivePreferences ? LivePreferences->SelectedDataBase : 0);
        Family = {DataBase, DataBaseMain + Selected + DataBaseExt, DataBaseBakMain + Selected + DataBaseBakExt};
        return true;
    }
    case ROLLBACK_POINT_SCORE:
        Family = {DriverPointScore, DriverPointScoreMain + Code + DriverPointScoreExt,
                  QStringLiteral("Driver Point Score Backup") + Code + QStringLiteral(".bak")};
        return true;
    case ROLLBACK_ENTRIES:
        Family = {SaveDirectory, RaceEntriesMain + RaceEntriesExt, EntriesBakMain + EntriesBakExt};
        return true;
    case ROLLBACK_FASTEST_TIMES:
        Family = {FastTimes, FastestMain + Code + FastestExt, FastestBakMain + Code + FastestBakExt};
        return true;
    case ROLLBACK_PREFERENCES:
        Family = {PreferenceFilesFolder, PreferencesMain + Code + PreferencesExt,
                  QStringLiteral("Preferences Backup") + Code + QStringLiteral(".bak")};
        return true;
    case ROLLBACK_LANGUAGE:
        Family = {PreferenceFilesFolder, LanguageConversionFileName, QStringLiteral("LanguageConversion Backup.bak")};
        return true;
    case ROLLBACK_TREASURER:
        Family = {SaveDirectory, TreasurersDataMain + TreasurersDataExt, QStringLiteral("Treasurers Data Backup.bak")};
        return true;
    default:
        return false;
    }
}

// The number whose copies RollBackData offers.
uint16_t OfferedNumber(TRollbackKind Kind, uint16_t Number)
{
    switch (Kind.unicode()) {
    case ROLLBACK_FASTEST_TIMES:
        // The track record set in use is offered, whatever number the caller passed; Number counts
        // only before the live settings exist.
        return LivePreferences ? LivePreferences->SelectedTrackRecordsPBs : Number;
    case ROLLBACK_PREFERENCES:
    case ROLLBACK_POINT_SCORE:
        return Number;
    default:
        // FamilyOf ignores the number for the other known kinds, so 0 does for them.
        return 0;
    }
}

// One row of the choice list in RollBackData; Written gives both the order and the time shown.
struct TOfferedCopy {
    uint16_t Copy;
    QDateTime Written;
    QString Path;
};

}  // namespace

// Number 0 is enough here because only FamilyOf's answer counts. An unknown kind gives 0, so loops
// from copy 1 up to the limit do not run at all.
uint16_t RollbackLimit(TRollbackKind Kind)
{
    TRollbackFamily Family;
    return FamilyOf(Kind, 0, Family) ? RollbackCopyLimit : 0;
}

QString RollbackDataFile(TRollbackKind Kind, uint16_t Number)
{
    TRollbackFamily Family;
    return FamilyOf(Kind, Number, Family) ? JoinPath(Family.Folder, Family.DataName) : QString();
}

// The copy number comes after the extension: copy 2 of the language file is "LanguageConversion
// Backup.bak2". Copy is not checked against RollbackLimit.
QString RollbackCopyFile(TRollbackKind Kind, uint16_t Number, uint16_t Copy)
{
    TRollbackFamily Family;
    return FamilyOf(Kind, Number, Family) ? JoinPath(Family.Folder, Family.CopyStem + QString::number(Copy)) : QString();
}

// Differs from RollbackCopyFile for databases, where it follows Number instead of the selected
// database. Kinds other than the three handled here give an empty path.
QString NumberedRollbackCopyFile(TRollbackKind Kind, uint16_t Number, uint16_t Copy)
{
    switch (Kind.unicode()) {
    case ROLLBACK_DATABASE:
        return JoinPath(DataBase, DataBaseBakMain + NumberToFileCode(Number) + DataBaseBakExt + QString::number(Copy));
    case ROLLBACK_POINT_SCORE:
    case ROLLBACK_FASTEST_TIMES:
        return RollbackCopyFile(Kind, Number, Copy);
    default:
        return QString();
    }
}

QString RollbackKindName(TRollbackKind Kind, uint16_t Number)
{
    switch (Kind.unicode()) {
    case ROLLBACK_DATABASE: return QStringLiteral("Database");
    case ROLLBACK_POINT_SCORE: return QStringLiteral("Driver Point Score #") + QString::number(Number);
    case ROLLBACK_ENTRIES: return QStringLiteral("Race Entries");
    case ROLLBACK_FASTEST_TIMES: return QStringLiteral("Track Records/PB's");
    case ROLLBACK_PREFERENCES: return QStringLiteral("Preferences #") + QString::number(Number);
    case ROLLBACK_LANGUAGE: return QStringLiteral("Language Translation");
    case ROLLBACK_TREASURER: return QStringLiteral("Treasurer Data");
    default: return QString();
    }
}

// A gap wins over age: if copy 1 exists and copy 2 does not, the answer is 2, however old copy 1
// is. With no gap the oldest copy is chosen, and 0 comes back when the kind has no copies.
uint16_t GetNextRollbackFile(TRollbackKind Kind, uint16_t Number)
{
    LogEnter(QStringLiteral("GetNextRollbackFile,") + Kind + QLatin1Char(',') + QString::number(Number));
    uint16_t Result = 0;
    QDateTime OldestTime;
    for (uint16_t Copy = 1; Copy <= RollbackLimit(Kind); ++Copy) {
        const QFileInfo Info(RollbackCopyFile(Kind, Number, Copy));
        if (!Info.exists()) {
            Result = Copy;
            OldestTime = QDateTime();
            break;
        }
        // Copies dated after now (a clock put back) still take part, so the result always names
        // one of the family's copies.
        const QDateTime Written = Info.lastModified();
        // Result 0 marks the first copy seen, when OldestTime holds no time to compare with. The
        // strict comparison leaves the lower number chosen when times are equal.
        if (Result == 0 || Written < OldestTime) {
            Result = Copy;
            OldestTime = Written;
        }
    }
    LogExit(QStringLiteral("GetNextRollbackFile ") + QString::number(Result));
    return Result;
}

// Saving a copy and reading it back both use this kind, so the two must stay in step.
TFileKind RollbackFileKind(TRollbackKind Kind)
{
    switch (Kind.unicode()) {
    case ROLLBACK_DATABASE:
        return TFileKind::Database;
    case ROLLBACK_POINT_SCORE:
        return TFileKind::PointScores;
    case ROLLBACK_ENTRIES:
        return TFileKind::Entries;
    case ROLLBACK_FASTEST_TIMES:
        return TFileKind::Records;
    case ROLLBACK_PREFERENCES:
        return TFileKind::PreferenceSet;
    case ROLLBACK_LANGUAGE:
        return TFileKind::TextList;
    case ROLLBACK_TREASURER:
        return TFileKind::Treasurer;
    default:
        return TFileKind::DataFile;
    }
}

// Returns the path chosen for the copy, even when there was no data file or the copying failed;
// only a kind without copies gives an empty text. A caller cannot take the path as proof that a
// new copy exists.
QString SaveRollbackFile(TRollbackKind Kind, uint16_t Number)
{
    LogEnter(QStringLiteral("SaveRollbackFile,") + Kind + QLatin1Char(',') + QString::number(Number));
    if (RollbackLimit(Kind) == 0) {
        LogExit(QStringLiteral("SaveRollbackFile"));
        return QString();
    }
    const QString DataFile = RollbackDataFile(Kind, Number);
    const QString CopyPath = RollbackCopyFile(Kind, Number, GetNextRollbackFile(Kind, Number));
    // Without a data file there is nothing to keep, and the copy that would have made room for
    // it stays. An old copy under the number is replaced only once the new one is complete.
    if (QFileInfo::exists(DataFile)) {
        // An EInOutError is logged and shown but goes no further, so a restore that calls this
        // carries on without the new copy.
        try {
            SafeCopyFile(DataFile, RollbackFileKind(Kind), CopyPath);
        } catch (const EInOutError& Error) {
            LogText(QStringLiteral("SaveRollbackFile"), Error.Message());
            PopupError(QStringLiteral("Unable to rename Rollback file: ") + DataFile + QStringLiteral(" to ") + CopyPath);
        }
    }
    LogExit(QStringLiteral("SaveRollbackFile ") + CopyPath);
    return CopyPath;
}

// True means the data file was replaced. No copies, a cancelled choice and a failed read or write
// all give false.
bool RollBackData(TRollbackKind Kind, uint16_t Number)
{
    const QString Name = QStringLiteral("RollBackData");
    LogEnter(Name + QLatin1Char(',') + Kind);
    const uint16_t Offered = OfferedNumber(Kind, Number);

    QList<TOfferedCopy> Copies;
    for (uint16_t Copy = 1; Copy <= RollbackLimit(Kind); ++Copy) {
        // Only a regular file (or a link to one) can be a copy: a FIFO, a device or a folder under
        // a copy's name holds nothing that could be brought back.
        const QFileInfo Info(RollbackCopyFile(Kind, Offered, Copy));
        if (IsRegularFile(Info.absoluteFilePath()))
            Copies.append({Copy, Info.lastModified(), Info.absoluteFilePath()});
    }
    // Copies with equal times stay in ascending number order.
    std::stable_sort(Copies.begin(), Copies.end(),
                     [](const TOfferedCopy& A, const TOfferedCopy& B) { return A.Written > B.Written; });
    if (Copies.isEmpty()) {
        DisplayDialog(33, DialogMessages[33]);
        LogExit(Name);
        return false;
    }

    QStringList Entries;
    // Entries must keep the order of Copies, since the chosen position is used as an index into
    // Copies.
    for (const TOfferedCopy& Copy : Copies)
        Entries << FormatDateTimeCode(QLatin1Char('D'), Copy.Written) + QLatin1Char(' ') + QFileInfo(Copy.Path).fileName();
    const int Chosen = PopupAskList(QStringLiteral("Rollback Data: ") + RollbackKindName(Kind, Offered),
                                    QStringLiteral("Select a \"backup\" file from which to load data - any existing data "
                                                   "file will be moved to the Tarvex Temporary folder."),
                                    Entries, ChooseDialogWidth, ChooseListWidth, ChooseListHeight);
    // A negative position means nothing was chosen; up to here no file has been changed.
    if (Chosen < 0) {
        LogExit(Name);
        return false;
    }
    const TOfferedCopy& Copy = Copies[Chosen];
    const QString DataFile = RollbackDataFile(Kind, Offered);
    LogText(Name, QStringLiteral("restoring ") + Copy.Path + QStringLiteral(" to ") + DataFile);

    // The chosen copy is read whole before the current file is kept as a copy: when all copies
    // are taken, keeping it may reuse the chosen copy's very number.
    const TBoundedFile Source = ReadFileOfKind(Copy.Path, RollbackFileKind(Kind));
    const QByteArray& Restored = Source.Bytes;
    try {
        // Thrown inside the try so that an unreadable copy is reported the same way as a failed
        // write, and before the data file is touched. A copy that vanished after being listed gets
        // the system's "no such file" text.
        if (!Source.Read) {
            const QString Why = Source.Present ? Source.Refused : SystemErrorText(ENOENT);
            throw EInOutError(QStringLiteral("I/O error: cannot read \"%1\" (%2)").arg(Copy.Path, Why), IO_DISK_READ_ERROR, Why);
        }
        SafeWriteFile(
            DataFile,
            [&](QIODevice& Device) {
                // A short write counts as failure: if 5000 bytes are to be restored and 4096 or -1
                // is returned, the exception ends the restore.
                if (Device.write(Restored) != Restored.size())
                    throw EInOutError(QStringLiteral("I/O error: cannot write \"%1\"").arg(DataFile), IO_DISK_WRITE_ERROR,
                                      Device.errorString());
            },
            [&] { SaveRollbackFile(Kind, Offered); });
    } catch (const EInOutError& Error) {
        LogText(Name, Error.Message());
        // Which copy and which file, and why: the door's words or the system's.
        PopupError(WriteFailureText(QStringLiteral("Error copying backup file ") + Copy.Path + QStringLiteral(" to ") + DataFile,
                                    Error));
        LogExit(Name);
        return false;
    }

    DisplayDialog(22, DataFile + QStringLiteral("\r\n") + DialogMessages[22] + Copy.Path);
    // The reload gets Offered, the number whose file was really restored, which for track records
    // can differ from the caller's Number. It comes before the screen update so that the main
    // screen is refreshed after the data is reloaded.
    if (const TReloadRestoredRoutine Reload = ReloadRestoredRoutine.Get())
        Reload(Kind, Offered);
    UpdateMainScreen();
    LogExit(Name);
    return true;
}
