#include "setup/OnlineEntriesServer.h"

#include "kit/tvCodePage.h"
#include "kit/tvDialogs.h"
#include "kit/tvFTP.h"
#include "kit/tvLog.h"
#include "setup/OnlineEntries.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace {
// The server profile of the club's online entries.
constexpr QChar ClubServerProfile = QLatin1Char('E');
constexpr int ListReadTimeout = 20000;  // ms
// A club's meeting list holds a few hundred bytes a meeting: far below this.
constexpr qint64 MeetingListLimit = 1024 * 1024;
// A meeting's entries file: a few hundred bytes an entry, a few hundred entries.
constexpr qint64 DriverFileLimit = 16 * 1024 * 1024;
}  // namespace

bool FetchOnlineMeetingList(TtvFTP& FTP, const TServerProgress& WaitText)
{
    if (!FTP.Connect(ClubServerProfile, 0)) {
        PopupError(QStringLiteral("Unable to connect to server.\r\n") + FTPErrorText(FTP));
        return false;
    }
    WaitText(QStringLiteral("Obtaining data..."));
    FTP.TransferType = ftBinary;
    FTP.ReadTimeout = ListReadTimeout;
    QBuffer List;
    List.open(QIODevice::WriteOnly);
    const TScopedFTPLimit Limit(FTP.MemoryDownloadLimit, MeetingListLimit);
    if (!FTP.Get(OnlineEntriesServerFolder + OnlineMeetingListName, List, 0)) {
        PopupError(QStringLiteral("Unable to obtain meeting info.\r\n") + FTPErrorText(FTP));
        return false;
    }
    WaitText(QStringLiteral("Data obtained."));
    ParseMeetingList(AnsiToText(List.data()), OnlineMeetings);
    return true;
}

bool DownloadFTPFile(TtvFTP& FTP, const QString& LocalPath, const TServerProgress& Progress)
{
    LogText(QStringLiteral("DownloadFTPFile"), QStringLiteral("DownloadFTPFile"));
    // The copy of an earlier download stays until the new one has come whole: a re-import after
    // a failed download still has it.
    const QString Code = MeetingCodeFromFileName(LocalPath);
    Progress(QStringLiteral("GET on file: ") + Code);
    LogText(QStringLiteral("DownloadFTPFile"), QStringLiteral("GET ") + LocalPath);
    const TScopedFTPLimit Limit(FTP.FileDownloadLimit, DriverFileLimit);
    if (!FTP.Get(OnlineEntriesServerFolder + QFileInfo(LocalPath).fileName(), LocalPath, true, 0)) {
        PopupError(QStringLiteral("Unable to GET required file") + FTPOverLimitText(FTP));
        return false;
    }
    Progress(QStringLiteral("Downloaded: ") + Code);
    return true;
}
