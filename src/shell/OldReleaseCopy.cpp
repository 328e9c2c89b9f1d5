/*
 * Finds the version folders to copy from, asks which to take, and copies the chosen folders into
 * the running release's own. CopyOldDataArea drives it: MakeOldReleaseCopyOffer builds the
 * choices, AskOldReleaseCopy gets the answer, and CopyFilesInDirectory walks a chosen folder by
 * calling itself for subfolders. Progress goes through two file-wide values, the dialog pointer
 * and the list of lines, so all levels of the walk write to the same dialog. The settings copy
 * comes before the data copy, because the data copy ends by restarting the program.
 */
#include "shell/OldReleaseCopy.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "shell/BootFolder.h"
#include "shell/OldReleaseCopyForm.h"
#include "shell/QuitProg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <algorithm>

TSeam<TOldReleaseCopyDialog> OldReleaseCopyDialog;

namespace {

const QString OldReleaseCopyLogName = QStringLiteral("CopyOldDataArea");
void OldReleaseCopyLog(const QString& Text) { LogText(OldReleaseCopyLogName, Text); }

// Becomes null by itself when the dialog is deleted, so the helpers below test it before use.
QPointer<TCopyProgressForm> CopyDialog;
// Outlives the dialog: the lines are dropped when the next dialog is opened, not when this one
// closes.
QStringList OldReleaseCopyProgressLines;

void AddProgress(const QString& Line)
{
    OldReleaseCopyProgressLines.append(Line);
    if (CopyDialog)
        CopyDialog->AddLine(Line);
}
void EndProgressLine(const QString& Text)
{
    if (OldReleaseCopyProgressLines.isEmpty())
        return;
    OldReleaseCopyProgressLines.last() += Text;
    if (CopyDialog)
        CopyDialog->SetLastLine(OldReleaseCopyProgressLines.last());
}

// Called at every level of the recursion and for both the graphics and the sounds folder. While
// the dialog exists the call changes nothing, so their lines run on in one list.
void OpenCopyDialog()
{
    if (CopyDialog)
        return;
    OldReleaseCopyLog(QStringLiteral("Creating Dialog"));
    OldReleaseCopyProgressLines.clear();
    CopyDialog = new TCopyProgressForm();
    CopyDialog->ShowAndLockRest();
}

QString CanonicalOrClean(const QString& Path)
{
    // canonicalFilePath gives an empty string for a path that does not exist, as a target may not
    // before its first copy. The cleaned absolute path then stands in, with links unresolved.
    const QString Canonical = QFileInfo(Path).canonicalFilePath();
    return Canonical.isEmpty() ? QDir::cleanPath(QFileInfo(Path).absoluteFilePath()) : Canonical;
}

// Target is Source or lies inside it: the copy would write over what it reads, or without end.
bool TargetWithinSource(const QString& Source, const QString& Target)
{
    const QString From = CanonicalOrClean(Source);
    const QString To = CanonicalOrClean(Target);
    // The added slash makes the prefix end at a whole folder name: without it "/data/2023.10"
    // would count as inside "/data/2023.1".
    return To == From || To.startsWith(From + QLatin1Char('/'));
}

// Turns EInOutError into false so that one failing file does not end the walk; other exceptions
// pass through.
bool CopyOneFile(const QString& Source, const QString& Target)
{
    try {
        SafeCopyFile(Source, TFileKind::DataFile, Target);
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

// The answer is refused when it would copy this release's own folders onto themselves.
bool RefusedAsThisRelease(const QString& Version, const QString& What)
{
    if (Version != ExeVersion)
        return false;
    OldReleaseCopyLog(QStringLiteral("Copy of ") + What + QStringLiteral(" of this release onto itself refused"));
    PopupError(QStringLiteral("Tarvex version ") + Version + QStringLiteral(" is the version running: its ") + What
               + QStringLiteral(" cannot be copied onto itself."));
    return true;
}

} // namespace

// The order is that of text, not of numbers, so "2023.10" stands before "2023.9". An empty Folder
// returns early because QDir would take it as the current directory.
QStringList VersionFolders(const QString& Folder)
{
    QStringList Versions;
    if (Folder.isEmpty())
        return Versions;
    for (const QString& Name : QDir(Folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!Name.isEmpty() && Name[0] >= QLatin1Char('1') && Name[0] <= QLatin1Char('9'))
            Versions << Name;
    std::sort(Versions.begin(), Versions.end(),
              [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    return Versions;
}

QString ProgramVersionsFolder()
{
    if (ExeFolder.isEmpty())
        return QString();
    // cleanPath drops a trailing slash first; with it, "/apps/2023.4/" would give "/apps/2023.4"
    // instead of the parent "/apps".
    return QFileInfo(QDir::cleanPath(ExeFolder)).absolutePath();
}

// Splits at the first dot: "2023.4" has release 4 and gives "2023.3". In "2023.4.1" the rest,
// "4.1", is no whole number, so the result is empty.
QString PreselectedOldVersion(const QString& Version)
{
    const qsizetype Dot = Version.indexOf(QLatin1Char('.'));
    if (Dot < 0)
        return QString();
    bool Number = false;
    const int Release = Version.mid(Dot + 1).toInt(&Number);
    if (!Number)
        return QString();
    return Version.left(Dot + 1) + QString::number(Release == 0 ? 0 : Release - 1);
}

bool TOldReleaseCopyOffer::HasOlderVersion() const
{
    const auto Other = [](const QStringList& Versions) {
        return std::any_of(Versions.cbegin(), Versions.cend(), [](const QString& V) { return V != ExeVersion; });
    };
    return Other(DataVersions) || Other(ProgramVersions);
}

TOldReleaseCopyOffer MakeOldReleaseCopyOffer(bool FromMenu)
{
    TOldReleaseCopyOffer Offer;
    Offer.Message = (FromMenu ? QString() : QStringLiteral("First run on new release:\r\n"))
                    + QStringLiteral("The Data Area from a previous release can be copied across to keep your previous "
                                     "meeting data, preferences, etc.\r\n\r\n"
                                     "Also, if you have custom sounds and/or graphics, these can be copied from a previous "
                                     "install.");
    const QString Preselected = PreselectedOldVersion(ExeVersion);
    Offer.DataVersions = VersionFolders(DataArea);
    // indexOf gives -1 when the preselected version has no folder, which is the offer's own value
    // for none.
    Offer.DataPreselected = int(Offer.DataVersions.indexOf(Preselected));
    Offer.ProgramVersions = VersionFolders(ProgramVersionsFolder());
    Offer.ProgramPreselected = int(Offer.ProgramVersions.indexOf(Preselected));
    return Offer;
}

TOldReleaseCopyAnswer AskOldReleaseCopy(const TOldReleaseCopyOffer& Offer)
{
    if (const TOldReleaseCopyDialog Dialog = OldReleaseCopyDialog.Get())
        return Dialog(Offer);
    if (TDialogAnswer Given; AskDialogResponder({TDialogKind::AskYesNo, OldReleaseCopyCaption, Offer.Message, {}, false, -1},
                                                Given)) {
        // ProgramVersion stays empty here, so a responder's Yes can lead to a data copy alone.
        // With no preselected version, value(-1) returns an empty string and nothing is copied.
        TOldReleaseCopyAnswer Answer;
        Answer.Cancelled = Given.ModalResult != mrOk;
        // As the dialog opens: the data box checked, the sounds and graphics box not.
        if (!Answer.Cancelled)
            Answer.DataVersion = Offer.DataVersions.value(Offer.DataPreselected);
        return Answer;
    }
    return AskOldReleaseCopyWindow(Offer);
}

void CopyOldDataArea(bool FromMenu)
{
    LogEnter(OldReleaseCopyLogName);
    const TOldReleaseCopyAnswer Answer = AskOldReleaseCopy(MakeOldReleaseCopyOffer(FromMenu));
    if (Answer.Cancelled) {
        LogExit(OldReleaseCopyLogName);
        return;
    }
    const QString Programs = ProgramVersionsFolder();
    // The order of the tests matters: an empty version is settled before the refusal, which shows
    // an error of its own, and the question comes up only when both have passed.
    if (!Answer.ProgramVersion.isEmpty() && !RefusedAsThisRelease(Answer.ProgramVersion, QStringLiteral("settings"))
        && PopupAskYesNo(QStringLiteral("Copy old Settings"),
                         QStringLiteral("Copy all settings from Tarvex version: ") + Answer.ProgramVersion + QLatin1Char('?'))) {
        for (const QString& Folder : {GraphicFilesFolderName, SoundFilesFolderName})
            CopyFilesInDirectory(JoinPath(JoinPath(Programs, Answer.ProgramVersion), Folder),
                                 JoinPath(JoinPath(Programs, ExeVersion), Folder));
        CloseCopyDialog();
    }
    if (!Answer.DataVersion.isEmpty() && !RefusedAsThisRelease(Answer.DataVersion, QStringLiteral("data"))
        && PopupAskYesNo(QStringLiteral("Copy old Data Area"),
                         QStringLiteral("Copy all data from Tarvex version: ") + Answer.DataVersion
                             + QStringLiteral("?\r\n{r{b{r{bNOTE : Tarvex will be force closed and restarted and "
                                              "ALL unsaved changes will be lost.}b}r"))) {
        CopyFilesInDirectory(JoinPath(DataArea, Answer.DataVersion), JoinPath(DataArea, ExeVersion));
        PopupOk(QStringLiteral("Copy finished"));
        CloseCopyDialog();
        LogExit(OldReleaseCopyLogName);
        // The running program still holds the state read from the old files.
        QuitProg(QStringLiteral("R"));
        return;
    }
    LogExit(OldReleaseCopyLogName);
}

bool CopyFilesInDirectory(const QString& Source, const QString& Target)
{
    OldReleaseCopyLog(QStringLiteral("CopyFilesInDirectory, ") + Source + QStringLiteral(", ") + Target);
    if (TargetWithinSource(Source, Target)) {
        OldReleaseCopyLog(QStringLiteral("Target lies within the source: nothing copied"));
        return false;
    }
    // Opened after the check above, so a refused copy neither shows a dialog nor clears the
    // earlier lines.
    OpenCopyDialog();
    const QFileInfoList Entries =
        QDir(Source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& Entry : Entries) {
        if (Entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        QCoreApplication::processEvents();
        const QString To = JoinPath(Target, Entry.fileName());
        if (Entry.isDir()) {
            // A link to a folder could lead outside the source or back into it.
            if (Entry.isSymLink()) {
                OldReleaseCopyLog(QStringLiteral("Link to a folder skipped: ") + Entry.filePath());
                continue;
            }
            OldReleaseCopyLog(QStringLiteral("Directory..."));
            // Made before the descent, so an empty source folder still gets its counterpart.
            QDir().mkpath(To);
            CopyFilesInDirectory(Entry.filePath(), To);
            continue;
        }
        // The outermost target may not exist yet; mkpath also succeeds when it does.
        QDir().mkpath(Target);
        OldReleaseCopyLog(To + QStringLiteral(", ") + Entry.filePath());
        // The line is added before the copy and completed by EndProgressLine after it, so the file
        // being copied stands last without a result.
        AddProgress(QStringLiteral("Copying ") + Entry.filePath() + QStringLiteral("...") + QStringLiteral(" to ") + To);
        const bool Copied = CopyOneFile(Entry.filePath(), To);
        EndProgressLine(Copied ? QStringLiteral(" [ok]") : QStringLiteral(" [failed]"));
        OldReleaseCopyLog(Copied ? QStringLiteral("ok") : QStringLiteral("failed"));
    }
    // True says that the walk ran, not that each file arrived: failures appear in the progress
    // lines and the log, and the results of nested calls are not looked at.
    return true;
}

void CloseCopyDialog()
{
    if (CopyDialog)
        CopyDialog->CloseLock();
}

bool CopyDialogOpen() { return CopyDialog && CopyDialog->isVisible(); }

QStringList CopyProgressLines() { return OldReleaseCopyProgressLines; }
