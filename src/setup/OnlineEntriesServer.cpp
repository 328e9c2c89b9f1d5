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
    const qint64 Limit = FTP.MemoryDownloadLimit;
    FTP.MemoryDownloadLimit = MeetingListLimit;
    const bool Got = FTP.Get(OnlineEntriesServerFolder + OnlineMeetingListName, List, 0);
    FTP.MemoryDownloadLimit = Limit;
    if (!Got) {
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
    if (QFileInfo::exists(LocalPath))
        QFile::remove(LocalPath);
    const QString Code = MeetingCodeFromFileName(LocalPath);
    Progress(QStringLiteral("GET on file: ") + Code);
    LogText(QStringLiteral("DownloadFTPFile"), QStringLiteral("GET ") + LocalPath);
    if (!FTP.Get(OnlineEntriesServerFolder + QFileInfo(LocalPath).fileName(), LocalPath, true, 0)) {
        PopupError(QStringLiteral("Unable to GET required file"));
        return false;
    }
    Progress(QStringLiteral("Downloaded: ") + Code);
    return true;
}
