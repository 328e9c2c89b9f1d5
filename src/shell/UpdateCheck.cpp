/*
 * Looks for newer setup programs on an FTP server and downloads one when the user asks. Both the
 * automatic and the manual check run RunLatestBuildCheck on a low priority thread, which connects,
 * picks the release folder, reads the listing and passes the result to the main thread. The manual
 * check then shows the builds and hands the chosen one to OfferBuildInstall, which opens a
 * connection of its own. The two atomic flags tell the main thread that a check is at work; they
 * are set before the thread starts and cleared by EndCheck.
 */
#include "shell/UpdateCheck.h"

#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvFTP.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/InstallationFolders.h"
#include "shell/BootProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cmath>

std::atomic<bool> UpdateCheckRunning{false};
std::atomic<bool> AutoUpdateCheckRunning{false};
bool AutoUpdateCheckStarted = false;
bool UpdateCheckListMode = false;
QString UpdateReleaseFolder;
QStringList UpdateBuildList;
TUpdatePanelState UpdatePanelState = TUpdatePanelState::None;
QString UpdateLatestText;
qint64 UpdateDownloadTotal = 0;
TSeam<TUpdateCheckWaitRoutine> UpdateCheckWaitRoutine;
TSeam<TBetaKeysRoutine> BetaKeysRoutine;
TSeam<TUpdatePanelRoutine> UpdatePanelRoutine;

namespace {

const QString UpdateCheckThreadName = QStringLiteral("CheckLatestVersionThread.Execute");
const QString PublicFolder = QStringLiteral("PublicReleases");
const QString BetaFolder = QStringLiteral("BetaReleases");
constexpr int SetupDownloadMessage = 10;

// Tells a check that got an empty list of builds from one that failed; only the former lets the
// manual check offer a choice.
bool BuildListFound = false;  // the manual check got a listing
// Lets ShowDownloadProgress find the wait box of the running download. It turns null by itself if
// the box is destroyed.
QPointer<TCustomDialogForm> DownloadWait;

void UpdateCheckLog(const QString& Text) { LogText(UpdateCheckThreadName, Text); }

// Runs Action on the main thread, at once when already there.
void UpdateCheckOnMainThread(const std::function<void()>& Action)
{
    // The blocking call makes the check thread wait until Action is done, so actions may refer to
    // its local variables. It needs a main thread that serves events. On the main thread itself
    // such a call would wait for itself for ever, hence the direct call.
    QCoreApplication* App = QCoreApplication::instance();
    if (App == nullptr || QThread::currentThread() == App->thread())
        Action();
    else
        QMetaObject::invokeMethod(App, Action, Qt::BlockingQueuedConnection);
}

void EndCheck()
{
    // The paths out of a check must come through here. A flag left set would make shut-down wait
    // its full time, or keep the manual check refused.
    UpdateCheckRunning = false;
    AutoUpdateCheckRunning = false;
}

void UpdateCheckShowPanel(TUpdatePanelState State, const QString& Latest)
{
    // The state is stored before drawing, so it can be read even when no routine is set.
    UpdatePanelState = State;
    UpdateLatestText = Latest;
    if (const TUpdatePanelRoutine Draw = UpdatePanelRoutine.Get())
        Draw(State, Latest);
}

bool BetaKeysDown()
{
    if (const TBetaKeysRoutine Keys = BetaKeysRoutine.Get())
        return Keys();
    const Qt::KeyboardModifiers Held = QGuiApplication::queryKeyboardModifiers();
    return (Held & Qt::ShiftModifier) && (Held & Qt::ControlModifier);
}

bool ChangeToReleaseFolder(TtvFTP& FTP)
{
    try {
        FTP.ChangeDir(UpdateReleaseFolder);
        return true;
    } catch (const EFTPError&) {
        // Message boxes belong to the main thread. The check thread stands still until this one is
        // closed; disconnecting is left to the caller.
        const QString Folder = UpdateReleaseFolder;
        UpdateCheckOnMainThread([Folder] { PopupError(QStringLiteral("Error changing directory to: ") + Folder); });
        return false;
    }
}

} // namespace

bool IsSafeBuildVersion(const QString& Version)
{
    static const QRegularExpression Safe(QStringLiteral("^[0-9]+(\\.[0-9]+){1,3}$"));
    return Safe.match(Version).hasMatch();
}

QString SetupFileVersion(const QString& FileName)
{
    if (!FileName.startsWith(SetupFilePrefix))
        return {};
    QString Version = FileName.mid(SetupFilePrefix.size());
    const int Dot = Version.lastIndexOf(QLatin1Char('.'));
    if (Dot >= 0)
        Version.truncate(Dot);
    if (!IsSafeBuildVersion(Version)) {
        UpdateCheckLog(QStringLiteral("skipped, not a build version: ") + FileName);
        return {};
    }
    return Version;
}

QString NewestBuildOf(const QList<TtvFTPListItem>& Listing, QStringList* Versions)
{
    // The start value doubles as the mark for nothing found, which RunLatestBuildCheck tests
    // before it compares with the running build.
    QString Latest = NoBuildVersion;
    for (const TtvFTPListItem& Item : Listing) {
        if (Item.IsFolder)
            continue;
        const QString Version = SetupFileVersion(Item.FileName);
        if (Version.isEmpty())
            continue;
        UpdateCheckLog(Item.FileName);
        if (Versions != nullptr)
            Versions->append(Version);
        if (CompareVersions(Version, QStringLiteral(">"), Latest))
            Latest = Version;
    }
    return Latest;
}

QString SetupDownloadPath(const QString& Version)
{
    // OfferBuildInstall also takes the remote file's name from the end of this path, so the two
    // names must stay the same.
    return JoinPath(Installation, SetupFilePrefix + Version + QStringLiteral(".exe"));
}

void RunLatestBuildCheck(const std::function<void(const QString&)>& Report)
{
    LogEnter(UpdateCheckThreadName);
    // Read once, so that the whole check keeps one mode. In the automatic check Tell does nothing.
    const bool ListMode = UpdateCheckListMode;
    const auto Tell = [&](const QString& Text) {
        if (ListMode && Report)
            UpdateCheckOnMainThread([&] { Report(Text); });
    };
    auto FTP = std::make_unique<TtvFTP>();
    Tell(QStringLiteral("Connecting..."));
    if (!FTP->Connect(QLatin1Char('N'), 0)) {
        UpdateCheckLog(QStringLiteral("FTP connection failed"));
        Tell(QStringLiteral("Connection failed."));
        EndCheck();
        return;
    }
    Tell(QStringLiteral("Obtaining directory listing..."));
    // The keys are read once the connection stands, so Shift and Ctrl must be held at that moment,
    // not just when the command is given. The choice stays in UpdateReleaseFolder for a later
    // download.
    UpdateReleaseFolder = BetaKeysDown() ? BetaFolder : PublicFolder;
    if (!ChangeToReleaseFolder(*FTP)) {
        FTP->Disconnect();
        EndCheck();
        return;
    }
    QStringList Lines;
    if (!FTP->List(Lines, QString(), true)) {
        UpdateCheckLog(QStringLiteral("FTP LIST failed"));
        const QString Reason = FTPOverLimitText(*FTP).trimmed();
        FTP->Disconnect();
        Tell(QStringLiteral("Failed to obtain directory listing..."));
        if (!Reason.isEmpty())
            Tell(Reason);
        EndCheck();
        return;
    }
    QStringList Versions;
    Tell(QStringLiteral("Obtaining setup files listing..."));
    const QString Latest = NewestBuildOf(FTP->DirectoryListing(), ListMode ? &Versions : nullptr);
    TtvFTP* Client = FTP.get();
    // The captured references and the FTP client stay valid because this thread waits here.
    UpdateCheckOnMainThread([&] {
        if (ListMode) {
            UpdateBuildList = Versions;
            BuildListFound = true;
        }
        // Leaves only this action: the list is already stored, and the disconnect and EndCheck
        // below still run.
        if (GetConnectionTerminating())
            return;
        const QString Running = ExeVersion + QLatin1Char('.') + ExeRelease;
        // Only a strictly newer build counts, so an equal one shows as Current. The panel is
        // updated by the manual check too.
        if (Latest != NoBuildVersion && CompareVersions(Latest, QStringLiteral(">"), Running)) {
            UpdateCheckShowPanel(TUpdatePanelState::Newer, Latest);
            OfferBuildInstall(Latest, Client, false);
        } else {
            UpdateCheckShowPanel(TUpdatePanelState::Current, Latest);
        }
    });
    FTP->Disconnect();
    EndCheck();
    LogExit(UpdateCheckThreadName);
}

void CheckLatestBuildAuto()
{
    if (AutoUpdateCheckStarted)
        return;
    // Set before any work and not reset here, so a failed check is not tried again in the session.
    AutoUpdateCheckStarted = true;
    SetCommonLogRoutine(LogText);
    // Set here and not in the thread, so that a manual check or a shut-down coming right after
    // this call already sees them.
    UpdateCheckRunning = true;
    AutoUpdateCheckRunning = true;
    UpdateCheckListMode = false;
    UpdateCheckShowPanel(TUpdatePanelState::Checking, QString());
    QThread* Thread = QThread::create([] { RunLatestBuildCheck({}); });
    // No one waits for this thread, so it deletes its own object when it is done.
    QObject::connect(Thread, &QThread::finished, Thread, &QObject::deleteLater);
    Thread->start(QThread::LowPriority);
}

void CheckLatestBuildManual()
{
    const QString Name = QStringLiteral("CheckLatestBuildManual");
    LogEnter(Name);
    if (AutoUpdateCheckRunning) {
        PopupError(QStringLiteral("Auto checking for upgrades running, cannot run manual check."));
        return;
    }
    // Event loops run further down, and the dialog may be destroyed during them; the QPointer
    // shows this and is tested again after each.
    QPointer<TCustomDialogForm> Dialog = new TCustomDialogForm();
    Dialog->SetIcon(1002);
    Dialog->setWindowTitle(QStringLiteral("Install Build"));
    Dialog->SetText(QStringLiteral("Select a build from the list below to download and install that build."));
    Dialog->HeaderRichEdit->hide();
    Dialog->SetTopOfUserArea();
    auto* List = new QListWidget(Dialog);
    List->setObjectName(QStringLiteral("BuildList"));
    List->setGeometry(10, Dialog->TopOfUserArea, Dialog->ClientWidth() - 20, 300);
    List->show();
    Dialog->OKButton->show();
    Dialog->CancelButton->show();
    Dialog->PositionButtonsAndSize();
    Dialog->ShowAndLockRest();

    UpdateCheckListMode = true;
    UpdateCheckRunning = true;
    UpdateBuildList.clear();
    BuildListFound = false;
    // The thread hands its texts over through the main thread, so this test and the adding of the
    // item happen where the list lives.
    const QPointer<QListWidget> Reports = List;
    QThread* Thread = QThread::create([Reports] {
        RunLatestBuildCheck([Reports](const QString& Text) {
            if (Reports)
                Reports->addItem(Text);
        });
    });
    // The main thread must serve events here, because the check thread blocks on it for its texts
    // and result; a bare wait() would lock both. The connection is made before the start so that
    // the end cannot be missed.
    QEventLoop Loop;
    QObject::connect(Thread, &QThread::finished, &Loop, &QEventLoop::quit);
    Thread->start(QThread::LowPriority);
    Loop.exec();
    // The finished signal comes slightly before the thread has really ended, and deleting a
    // running QThread aborts the program.
    Thread->wait();
    delete Thread;
    UpdateCheckListMode = false;

    if (Dialog && BuildListFound) {
        List->clear();
        List->addItems(UpdateBuildList);
        Dialog->HeaderRichEdit->show();
        // The dialog is tested again because the wait may have outlived it. The check's own client
        // is gone by now, so none is passed.
        if (Dialog->ShowLockAndWait(true) == mrOk && Dialog && List->currentItem() != nullptr)
            OfferBuildInstall(List->currentItem()->text(), nullptr, true);
    }
    UpdateBuildList.clear();
    BuildListFound = false;
    if (Dialog)
        Dialog->CloseLock();
    LogExit(Name);
}

bool OfferBuildInstall(const QString& Version, TtvFTP* FTP, bool Manual)
{
    // Holds the connection made here when the caller gave none, and frees it on every return. It
    // then changes to the folder the last check chose.
    std::unique_ptr<TtvFTP> Own;
    if (FTP == nullptr) {
        Own = std::make_unique<TtvFTP>();
        FTP = Own.get();
        if (!FTP->Connect(QLatin1Char('N'), 0)) {
            UpdateCheckLog(QStringLiteral("FTP connection failed"));
            PopupError(QStringLiteral("Error connecting to FTP server"));
            EndCheck();
            return false;
        }
        if (!ChangeToReleaseFolder(*FTP)) {
            FTP->Disconnect();
            EndCheck();
            return false;
        }
    }
    // The automatic check only shows what it found; installing is the user's choice in the
    // manual check. A version that could reach outside the installation folder is refused.
    const QString Running = ExeVersion + QLatin1Char('.') + ExeRelease;
    const QString LocalFile = SetupDownloadPath(Version);
    // The tests run from left to right, so the question appears only for a manual request with an
    // accepted version. The other cases just disconnect.
    if (!Manual || !IsSafeBuildVersion(Version) ||
        !PopupAskYesNo(QStringLiteral("Update Tarvex"),
                       QStringLiteral("Your current version is ") + Running + QStringLiteral("\r\nRequested install is: ") +
                           Version + QStringLiteral("\r\n\r\nDownloading this build will {r{bNOT }b}r remove your current "
                                                    "build.\r\n\r\nThe new file will be downloaded to: ") +
                           LocalFile +
                           QStringLiteral("\r\nTarvex does not run it: close Tarvex first, then run it yourself.\r\n\r\n"
                                          "Download?"))) {
        FTP->Disconnect();
        EndCheck();
        return false;
    }
    TCustomDialogForm* Wait = PopupLock(QStringLiteral("Downloading new Setup ... please wait ..."), false);
    DownloadWait = Wait;
    // Cleared so that an earlier download's total cannot falsify the bar; it stays still until a
    // new total arrives.
    UpdateDownloadTotal = 0;
    if (Wait != nullptr)
        Wait->ShowProgressBar();
    QDir().mkpath(Installation);
    // An old copy is replaced only by a whole new one; a setup program is never larger than
    // SetupProgramLimit (a component given here may hold a lower limit of its own).
    bool Got = false;
    {
        // The smaller of the two limits holds, so a stricter one is not raised. The inner block
        // keeps it to this one download.
        const TScopedFTPLimit Limit(FTP->FileDownloadLimit, std::min(FTP->FileDownloadLimit, SetupProgramLimit));
        Got = FTP->Get(QFileInfo(LocalFile).fileName(), LocalFile, true, SetupDownloadMessage);
    }
    const QString Reason = FTPOverLimitText(*FTP);
    FTP->Disconnect();
    // The wait box goes before a result is shown, so that no message opens while it still locks
    // the program.
    if (Wait != nullptr)
        Wait->CloseLock();
    DownloadWait = nullptr;
    EndCheck();
    if (!Got) {
        PopupError(QStringLiteral("Error GETting install file") + Reason);
        return false;
    }
    UpdateCheckLog(QStringLiteral("Downloaded: ") + LocalFile);
    PopupOk(QStringLiteral("The setup program of build ") + Version + QStringLiteral(" was downloaded to:\r\n") + LocalFile +
            QStringLiteral("\r\n\r\nClose Tarvex before you run it."));
    return true;
}

void SetDownloadTotal(qint64 Total)
{
    // A total of 0 or less is ignored and the earlier value stays.
    if (Total > 0)
        UpdateDownloadTotal = Total;
}

void ShowDownloadProgress(qint64 Bytes)
{
    // Worked out in floating point and rounded: 30 of 120 million bytes give 25. The test for a
    // total above 0 also prevents a division by zero.
    if (DownloadWait && DownloadWait->ProgressBar != nullptr && UpdateDownloadTotal > 0)
        DownloadWait->ProgressBar->setValue(int(std::lround(double(Bytes) * 100.0 / double(UpdateDownloadTotal))));
}

void CheckLatestVersionWaitUntilClosed()
{
    const QString Name = QStringLiteral("CheckLatestVersionWaitUntilClosed");
    // 201 rounds of 100 ms make about 20 seconds at most. The flag is tested before the wait, so
    // with no check running this returns at once.
    for (int Round = 1; Round <= UpdateCheckCloseWaits; ++Round) {
        LogText(Name, BooleanToText(UpdateCheckRunning));
        if (!UpdateCheckRunning)
            return;
        // The wait has to serve events and not just sleep: the check thread may be blocked on the
        // main thread and could not finish otherwise.
        if (const TUpdateCheckWaitRoutine Wait = UpdateCheckWaitRoutine.Get())
            Wait(UpdateCheckCloseWaitMs);
        else
            WaitProcessingMessages(UpdateCheckCloseWaitMs);
        LogText(Name, QStringLiteral("Loop: ") + QString::number(Round));
    }
    LogText(Name, QStringLiteral("timed out ..."));
}
