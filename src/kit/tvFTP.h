#pragma once
// The program's FTP client: named server profiles chosen by a letter, every operation on a
// worker thread of its own while the caller waits (so a slow or dead server cannot freeze the
// program), and progress messages to the main window. Each operation is a blocking call that
// returns true or false; with UseNativeFTP set, operations run on the caller's thread instead.
//
// Profiles: 'E' the club's server for online entries (LocalFTPServer, LocalFTPUsername,
// LocalFTPPassword); 'L' the log-file upload and 'N' the update check, whose host and account
// come from the per-user FTP settings file or the environment (FTPProfileSettings below) and
// are "not configured" without them; any other letter ('U' for the web upload) keeps the host
// and account the caller set on the component.

#include "kit/tvExceptions.h"

#include <QChar>
#include <QIODevice>
#include <QList>
#include <QScopedValueRollback>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

class TFtpTransport;
struct TFTPOperation;

// The club's online-entries server (profile 'E'); the preference set file fills them.
extern QString LocalFTPServer;
extern QString LocalFTPUsername;
extern QString LocalFTPPassword;
// Settings.ini [Miscellaneous] UseNativeFTP: run every operation on the caller's thread.
extern bool UseNativeFTP;

enum TtvFTPTransferType { ftASCII, ftBinary };

// One entry of a parsed directory listing.
struct TtvFTPListItem {
    QString FileName;
    qint64 Size = 0;
    bool IsFolder = false;
    bool IsLink = false;
    QString ModifiedText;  // as the server wrote it
    QString Text;          // the whole listing line
};

// Parses the lines of a detailed listing (Unix "ls -l" and MS-DOS styles); lines of neither
// form ("total 12", notices) are left out.
QList<TtvFTPListItem> ParseFTPListing(const QStringList& Lines);

// Raised by the folder commands, which report failure as an error rather than false.
class EFTPError : public ETarvexError {
public:
    using ETarvexError::ETarvexError;
};

// A server profile as the per-user settings give it.
struct TFTPProfileSettings {
    QString Host;
    int Port = 0;  // 0 = not given
    QString Username;
    QString Password;
    bool RequireTLSGiven = false;
    bool RequireTLS = false;
    QString CAFile;
    bool HasAccount() const { return !Host.isEmpty() && !Username.isEmpty(); }
};

// The per-user settings file of the FTP profiles: an INI file with one section per profile
// letter ([L], [N], and optionally [E], [U] for their TLS keys) holding Host, Port, Username,
// Password, RequireTLS and CAFile. It lives under the user's configuration folder
// ("Tarvex/FTPProfiles.ini") and is used only while no other user may read it (mode 0600).
// The environment overrides it key by key: TARVEX_FTP_<letter>_HOST, _PORT, _USERNAME,
// _PASSWORD, _REQUIRETLS, _CAFILE.
QString FTPProfileFileName();
void SetFTPProfileFileName(const QString& FileName);  // empty = the default place again
TFTPProfileSettings FTPProfileSettings(QChar Letter);

// The user's agreement to log in to a server that offers no encryption, kept per server (host
// and port) in the profile settings file, section "Plain <host> <port>", key PlainAgreed.
bool PlainFTPAgreed(const QString& Host, int Port);
// Keeps the agreement; false (logged) when the file cannot be written.
bool AgreePlainFTP(const QString& Host, int Port);
// Told, and asked on the main thread, when a server refuses encryption (AUTH TLS).
inline const QString FTPNoEncryptionText =
    QStringLiteral("this server does not offer encryption: the password would be sent in clear");

// How the waiting call paces itself: it counts quiet time in slices of SliceMs and gives up after
// QuietWaits slices in a row without a sign of activity (600 ms and 99 slices: about a minute).
// Whatever the slice, it serves the caller's events about every 20 ms while it waits.
void SetFTPWaitTimings(int SliceMs, int QuietWaits);
// Waits up to TimeoutMs for every worker thread, also abandoned ones, to end (shut-down, tests).
bool WaitForFTPWorkers(int TimeoutMs);

class TtvFTP {
public:
    TtvFTP();
    ~TtvFTP();
    TtvFTP(const TtvFTP&) = delete;
    TtvFTP& operator=(const TtvFTP&) = delete;

    // The client's settings; SetServerProfile fills them, the web upload sets the account.
    // Transfers are always passive.
    QString Host;  // "name" or "name:port"
    int Port = 21;
    QString Username;
    QString Password;
    bool RequireTLS = false;  // refuse a server that will not speak TLS, never ask
    // The user agreed to send the account in clear to this server when it offers no TLS;
    // SetServerProfile takes it from the profile settings file.
    bool AllowPlain = false;
    QString CAFile;           // certificates to trust instead of the system's
    TtvFTPTransferType TransferType = ftBinary;
    int ConnectTimeout = 30000;  // ms
    int ReadTimeout = 90000;     // ms
    // The most a transfer may bring; past it the transfer stops and fails, nothing of it kept
    // (OverLimit tells it). A caller sets the limit fitting what it fetches.
    qint64 MemoryDownloadLimit = 16 * 1024 * 1024;  // a Get into a stream (into memory)
    qint64 FileDownloadLimit = 256 * 1024 * 1024;   // a Get into a file: the largest is a setup program
    qint64 ListingLimit = 4 * 1024 * 1024;          // a folder's listing: tens of thousands of names

    // pvMessageID is not used: connecting posts no progress.
    bool Connect(QChar pvUserCodeOption, int pvMessageID);
    // A detailed listing of the specifier (the current folder when empty) into pvFiles, one
    // line each, also parsed into DirectoryListing. ADetails is not used.
    bool List(QStringList& pvFiles, const QString& ASpecifier, bool ADetails);
    bool Rename(const QString& pvSourceFile, const QString& pvDestnFile);
    bool Get(const QString& pvSourceFile, QIODevice& pvDest, int pvMessageID);
    // An existing local file is replaced only when pvCanOverwrite is set; the download goes to
    // a temporary name first, so a failure leaves any old file as it was.
    bool Get(const QString& pvSourceFile, const QString& pvDestFile, bool pvCanOverwrite, int pvMessageID);
    bool Put(const QString& pvSourceFile, const QString& pvDestFile, int pvMessageID);
    bool Put(QIODevice& pvSource, const QString& pvDestFile, int pvMessageID);

    // Folder commands; each raises EFTPError when the server refuses.
    void MakeDir(const QString& ADirName);
    void ChangeDir(const QString& ADirName);
    void ChangeDirUp();
    QString RetrieveCurrentDir() const { return FCurrentFolder; }

    // Closes the connection; never fails and never waits for the server.
    void Disconnect();
    bool Connected() const { return FConnected; }
    // From any thread: stops the running transfer, which then returns false.
    void Abort();

    const QList<TtvFTPListItem>& DirectoryListing() const { return FDirectoryListing; }
    // The lines of the last reply (or of what went wrong) of the last operation.
    const QStringList& LastReply() const { return FLastReply; }
    // The last operation was stopped because the server sent more than its limit.
    bool OverLimit() const { return FOverLimit; }

    void SetServerProfile(QChar Letter);

private:
    bool Perform(const std::shared_ptr<TFTPOperation>& Op);
    // Into the stream when there is one, else into DestFile; from the stream, else SourceFile.
    bool Download(const QString& Source, QIODevice* Stream, const QString& DestFile, bool CanOverwrite,
                  int MessageID);
    bool Upload(const QString& SourceFile, QIODevice* Stream, const QString& Dest, int MessageID);
    std::shared_ptr<TFTPOperation> NewOperation(QChar Task, int MessageID, const QString& String1,
                                                const QString& String2);
    void TakeResults(TFTPOperation& Op);
    QString ResolvePath(const QString& Name) const;
    bool RefuseUnsafeNames(const QString& Routine, const QStringList& Names);
    std::shared_ptr<TFtpTransport> Client();
    void ReplaceClient();
    void ChangeFolder(const QString& Folder);

    mutable std::mutex FClientLock;  // Abort reaches the client from another thread
    std::shared_ptr<TFtpTransport> FClient;
    bool FConnected = false;
    QString FCurrentFolder;  // absolute when the server told its login folder, else relative
    QString FProfileProblem;
    qint64 FWorkCountMax = 0;
    bool FResult = false;
    QList<TtvFTPListItem> FDirectoryListing;
    QStringList FLastReply;
    bool FOverLimit = false;
};

// Sets one of a component's limits for the length of a scope, and puts the old one back:
// TScopedFTPLimit Limit(FTP.FileDownloadLimit, Value).
using TScopedFTPLimit = QScopedValueRollback<qint64>;

// The lines of the client's last reply, each followed by CR LF, for the caller's error dialog.
QString FTPErrorText(const TtvFTP& Client);
// When the last operation was stopped at its limit: a line break and what FTPErrorText says, to
// follow a caller's own message; empty otherwise.
QString FTPOverLimitText(const TtvFTP& Client);
