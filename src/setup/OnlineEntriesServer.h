#pragma once
// The online entries on the club's server (profile 'E' of the FTP component): the meeting list
// and the download of one meeting's entries file. Each call runs the transfer on the
// component's worker thread while the caller's windows stay alive.

#include <QString>
#include <functional>

class TtvFTP;

using TServerProgress = std::function<void(const QString& Text)>;

// Connects, downloads the meeting list and reads it into OnlineMeetings (emptied first). False,
// after the error box, when the server could not be reached or gave no list; OnlineMeetings
// then stays as it was. WaitText is told each stage.
bool FetchOnlineMeetingList(TtvFTP& FTP, const TServerProgress& WaitText);

// Downloads the server file of LocalPath's file name into LocalPath (removed first, so a failed
// download leaves no file); false after the error box. The caller has connected FTP.
bool DownloadFTPFile(TtvFTP& FTP, const QString& LocalPath, const TServerProgress& Progress);
