#pragma once
// A blocking FTP client over libcurl: one control connection kept between calls, passive data
// connections, TLS tried first (AUTH TLS) and the server's certificate verified whenever TLS
// is in use. Remote paths use "/" and are absolute ("/a/b") or relative to the login folder.
//
// A client is used by one thread at a time, but it may move between threads from one call to
// the next; only Interrupt may be called from another thread while a call runs.

#include "kit/tvSeam.h"
#include "platform/TransferBound.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

struct TFtpTransportSettings {
    QString Host;
    int Port = 21;
    QString Username;
    QString Password;
    bool RequireTLS = false;  // refuse to go on without TLS, whatever AllowPlain says
    // The user agreed to log in to this server without TLS when it offers none; otherwise a
    // server that refuses AUTH TLS never gets the account.
    bool AllowPlain = false;
    QString CAFile;           // certificates to trust; empty = the system's store
    int ConnectTimeoutMs = 30000;
    int ReadTimeoutMs = 90000;  // a reply or data that does not come within this fails the call
    bool Binary = true;
};

// How a call ended, as far as a caller deciding to try again needs to know.
enum class TFtpFailure {
    None,
    Connection,  // no connection could be made, or it broke or timed out: worth another try
    Refused,     // login, TLS or certificate refused: trying again gives the same answer
    Command,     // the server refused a command or a transfer
    Interrupted, // Interrupt, or the progress routine asked to stop
    OverLimit,   // the server sent more than the call takes: the transfer was stopped
    Local,       // a local file, a bad name, no host
};

class TFtpTransport {
public:
    TFtpTransport();
    ~TFtpTransport();
    TFtpTransport(const TFtpTransport&) = delete;
    TFtpTransport& operator=(const TFtpTransport&) = delete;

    // Each call reads the settings as they are then.
    void SetSettings(const TFtpTransportSettings& Settings);
    const TFtpTransportSettings& Settings() const { return FSettings; }

    // Any reply line from the server: a sign of life.
    TSeam<std::function<void()>> ActivityRoutine;
    // Bytes moved so far by the running transfer; false stops it.
    TSeam<std::function<bool(qint64 Bytes)>> ProgressRoutine;

    // Connects and logs in; the folder the server puts the account in becomes EntryPath.
    bool Connect();
    // Closes the control connection (QUIT when it is still up).
    void Disconnect();
    QString EntryPath() const { return FEntryPath; }
    // True when the last connection used TLS on the control channel.
    bool UsedTLS() const { return FUsedTLS; }
    // True when the last call failed because the server offers no TLS, before the account was
    // sent (only without RequireTLS and AllowPlain).
    bool TLSNotOffered() const { return FTLSNotOffered; }

    // "LIST" with the specifier, run in Folder; the listing's raw bytes, at most Limit of them.
    bool List(const QString& Folder, const QString& Specifier, QByteArray& Listing, qint64 Limit);
    // The file's bytes go to Sink; past Limit bytes the transfer stops and fails (OverLimit).
    bool Download(const QString& Path, const std::function<bool(const char*, size_t)>& Sink, qint64 Limit);
    bool Upload(const QString& Path, const std::function<qint64(char*, qint64)>& Source, qint64 Size);
    // Raw commands (MKD, RNFR, RNTO ...) sent in order inside Folder; the first refused one
    // fails the call.
    bool Commands(const QString& Folder, const QStringList& CommandLines);
    // True when Folder can be entered.
    bool CheckFolder(const QString& Folder);

    // The lines of the server's last reply, and what went wrong in the last call.
    QStringList LastReply() const;
    QString LastError() const { return FLastError; }
    TFtpFailure LastFailure() const { return FLastFailure; }

    // From any thread: makes the running call and every later one fail at once, shutting the
    // sockets down under it. ClearInterrupt lets later calls run again.
    void Interrupt();
    void ClearInterrupt();
    bool Interrupted() const { return FInterrupted.load(); }

    // The most the server's replies on the control connection may bring in one call: a reply
    // that never ends stops the call (OverLimit) rather than filling the memory.
    static constexpr qint64 ControlReplyLimit = 256 * 1024;

    // Text that FTP cannot carry in a command: CR, LF or NUL.
    static bool IsUnsafeName(const QString& Text);

private:
    struct TCall;
    bool Perform(TCall& Call);
    QByteArray FolderUrl(const QString& Folder) const;
    QByteArray FileUrl(const QString& Path) const;
    QByteArray BaseUrl() const;
    void NoteReplyLine(const QByteArray& Line);
    void ShutDownSockets();
    bool RefuseUnsafe(const QStringList& Texts);

    struct TCallbacks;  // libcurl's callbacks, with its own types

    void* FHandle = nullptr;  // the CURL easy handle; its connection cache keeps the session
    TFtpTransportSettings FSettings;
    QString FEntryPath;
    bool FUsedTLS = false;
    bool FAuthSent = false;
    bool FTLSNotOffered = false;

    mutable std::mutex FReplyLock;
    QStringList FReply;
    bool FReplyComplete = true;
    QString FLastError;
    TFtpFailure FLastFailure = TFtpFailure::None;

    std::atomic<bool> FInterrupted{false};
    std::mutex FSocketLock;  // open and close of sockets against Interrupt's shutdown
    std::set<int> FSockets;
    TTransferBound FControlBound{ControlReplyLimit};  // the running call's replies
    qint64 FLastBytes = -1;
};
