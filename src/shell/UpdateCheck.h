#pragma once
// The look for newer builds on the maker's server: the automatic check once a session, which
// only shows the newest build on the main window, and the manual "Check for Upgrades", which
// lists the builds and offers to download one. A downloaded setup program is never started: it
// is stored in the installation folder and its path shown.

#include "kit/tvSeam.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

class TtvFTP;
struct TtvFTPListItem;

// A check thread is at work.
extern std::atomic<bool> UpdateCheckRunning;
// The automatic check is at work: the manual one is refused meanwhile.
extern std::atomic<bool> AutoUpdateCheckRunning;
// The automatic check was started in this session: it runs once a session.
extern bool AutoUpdateCheckStarted;
// The running check lists every build (manual) rather than only finding the newest.
extern bool UpdateCheckListMode;
// "PublicReleases" or "BetaReleases": the folder of the last check.
extern QString UpdateReleaseFolder;
// The builds the last manual check found, in listing order.
extern QStringList UpdateBuildList;

// What the main window shows of the automatic check.
enum class TUpdatePanelState { None, Checking, Newer, Current };
extern TUpdatePanelState UpdatePanelState;
extern QString UpdateLatestText;

inline const QString NoBuildVersion = QStringLiteral("0.0.0.0");
inline const QString SetupFilePrefix = QStringLiteral("TarvexSetup");

// A version from the server becomes part of a local path: only "1.2", "1.2.3" or "1.2.3.4" of
// digits is accepted.
bool IsSafeBuildVersion(const QString& Version);
// The version of a setup file of the listing; empty when the name is none (hidden, another name)
// or its version is not safe.
QString SetupFileVersion(const QString& FileName);
// The newest version among the listing's setup files ("0.0.0.0" when none); Versions, when
// given, gets every one in listing order.
QString NewestBuildOf(const QList<TtvFTPListItem>& Listing, QStringList* Versions);

// Starts the automatic check in the background (once a session).
void CheckLatestBuildAuto();
// The "Check for Upgrades" command.
void CheckLatestBuildManual();
// Shut-down: waits up to 201 rounds of 100 ms for a running check.
void CheckLatestVersionWaitUntilClosed();
inline constexpr int UpdateCheckCloseWaits = 201;
inline constexpr int UpdateCheckCloseWaitMs = 100;
// Offers and downloads the setup program of Version. An automatic check (Manual false) only
// disconnects. Never starts the download. True when the file was downloaded.
bool OfferBuildInstall(const QString& Version, TtvFTP* FTP, bool Manual);
// The most a setup program's download may bring.
inline constexpr qint64 SetupProgramLimit = 256 * 1024 * 1024;
// The local path a build's setup program is downloaded to.
QString SetupDownloadPath(const QString& Version);

// Progress of the setup download (FTP messages whose number is not 1): the total kept (above 0
// only) and the wait box's bar set while the download runs.
extern qint64 UpdateDownloadTotal;
void SetDownloadTotal(qint64 Total);
void ShowDownloadProgress(qint64 Bytes);

// One round of the shut-down wait; unset, the main window's events are served for the time.
// Tests move the program's clock instead.
using TUpdateCheckWaitRoutine = std::function<void(int Milliseconds)>;
extern TSeam<TUpdateCheckWaitRoutine> UpdateCheckWaitRoutine;
// Whether Shift and Ctrl are both held (the beta folder); unset, the keyboard is asked.
using TBetaKeysRoutine = std::function<bool()>;
extern TSeam<TBetaKeysRoutine> BetaKeysRoutine;
// The main window's view of the check: colour state and text; unset, nothing is drawn.
using TUpdatePanelRoutine = std::function<void(TUpdatePanelState State, const QString& Latest)>;
extern TSeam<TUpdatePanelRoutine> UpdatePanelRoutine;

// The work of one check on the caller's thread; Report gets the manual check's step texts, and
// the result goes to the main thread. Used by the check thread.
void RunLatestBuildCheck(const std::function<void(const QString&)>& Report);
