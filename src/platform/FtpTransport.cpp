/*
 * Runs FTP requests over one libcurl handle, so that a login survives from call to call. An
 * operation checks its names, fills a TCall and hands it to Perform, which sets up the handle
 * anew, blocks until the request ends and sorts the outcome into FLastError and FLastFailure.
 * Meanwhile libcurl calls back: server replies go to NoteReplyLine, data to the sink or from the
 * source, and open sockets are kept in FSockets. Interrupt and LastReply can be called from
 * another thread, hence the locks around FSockets and FReply. An interrupt stays in force until
 * ClearInterrupt.
 */
#include "platform/FtpTransport.h"

#include "platform/CurlLibrary.h"

#include <QFile>
#include <QUrl>
#include <curl/curl.h>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Segments percent-encoded, "/" kept; an absolute path starts with an encoded "/" so that the
// server is asked to change to its root first.
QByteArray EncodePath(const QString& Path)
{
    // "/pub/a b" becomes "%2F/pub/a%20b", "/" alone becomes "%2F", and an empty path stays empty,
    // which leaves the session in its login folder.
    QByteArray Result;
    QString Rest = Path;
    if (Rest.startsWith(QLatin1Char('/'))) {
        Result = "%2F";
        Rest.remove(0, 1);
        if (!Rest.isEmpty())
            Result += '/';
    }
    const QStringList Segments = Rest.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < Segments.size(); ++i) {
        if (i > 0)
            Result += '/';
        Result += QUrl::toPercentEncoding(Segments[i]);
    }
    return Result;
}

// Gives a first sorting by libcurl's code alone; Perform corrects it where an interrupt, a passed
// limit or a failing source was the real cause. A code not named here, such as a refused folder or
// file, counts as Command.
TFtpFailure FailureOf(CURLcode Code)
{
    switch (Code) {
    case CURLE_OK:
        return TFtpFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:  // a greeting such as "421 too many connections"
        return TFtpFailure::Connection;
    case CURLE_LOGIN_DENIED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return TFtpFailure::Refused;
    case CURLE_ABORTED_BY_CALLBACK:
        return TFtpFailure::Interrupted;
    case CURLE_URL_MALFORMAT:
    case CURLE_READ_ERROR:
    case CURLE_WRITE_ERROR:
        return TFtpFailure::Local;
    default:
        return TFtpFailure::Command;
    }
}

} // namespace

struct TFtpTransport::TCallbacks {
    static int Debug(CURL* Handle, curl_infotype Type, char* Data, size_t Size, void* User);
    static int Progress(void* User, curl_off_t DlTotal, curl_off_t DlNow, curl_off_t UlTotal, curl_off_t UlNow);
    static curl_socket_t OpenSocket(void* User, curlsocktype Purpose, curl_sockaddr* Address);
    static int CloseSocket(void* User, curl_socket_t Socket);
    static size_t Write(char* Data, size_t Size, size_t Count, void* User);
    static size_t Read(char* Buffer, size_t Size, size_t Count, void* User);
};

// One request as Perform takes it. Sink, Source and Bound are borrowed pointers, so what they
// point to has to live until Perform returns.
struct TFtpTransport::TCall {
    QByteArray Url;
    bool NoBody = false;
    QByteArray CustomRequest;
    QList<QByteArray> PostQuote;  // sent after the change into the URL's folder
    const std::function<bool(const char*, size_t)>* Sink = nullptr;
    const std::function<qint64(char*, qint64)>* Source = nullptr;
    // -1 tells libcurl that the size is unknown.
    qint64 UploadSize = -1;
    bool LocalFailure = false;  // the sink or source failed, not the server
    TTransferBound* Bound = nullptr;  // what the sink may take
};

TFtpTransport::TFtpTransport()
{
    InitialiseCurlOnce();
    FHandle = curl_easy_init();
}

TFtpTransport::~TFtpTransport()
{
    // The cleanup closes the cached connection through CloseSocket, which still uses FSocketLock
    // and FSockets; both members outlive this body.
    if (FHandle)
        curl_easy_cleanup(static_cast<CURL*>(FHandle));
}

void TFtpTransport::SetSettings(const TFtpTransportSettings& Settings) { FSettings = Settings; }

// FTP commands end at a line break, so a name holding one would be sent as two commands.
bool TFtpTransport::IsUnsafeName(const QString& Text)
{
    for (const QChar Char : Text)
        if (Char == QLatin1Char('\r') || Char == QLatin1Char('\n') || Char == QChar(0))
            return true;
    return false;
}

// Runs before Perform in the operations that take names. A refusal sets the error and failure but
// leaves LastReply as the previous call left it.
bool TFtpTransport::RefuseUnsafe(const QStringList& Texts)
{
    for (const QString& Text : Texts) {
        if (IsUnsafeName(Text)) {
            FLastError = QStringLiteral("Name holds a line break or NUL character");
            FLastFailure = TFtpFailure::Local;
            return true;
        }
    }
    return false;
}

QByteArray TFtpTransport::BaseUrl() const
{
    const QString Host = FSettings.Host.trimmed();
    // An IPv6 literal goes in brackets; a name in its ASCII form.
    const QByteArray HostPart = Host.contains(QLatin1Char(':')) ? "[" + Host.toLatin1() + "]" : QUrl::toAce(Host);
    return "ftp://" + HostPart + ":" + QByteArray::number(FSettings.Port);
}

// The closing slash makes libcurl take the last segment as a folder to enter, not as a file to
// fetch: "a/b" ends as "/a/b/".
QByteArray TFtpTransport::FolderUrl(const QString& Folder) const
{
    QByteArray Path = EncodePath(Folder);
    if (!Path.isEmpty() && !Path.endsWith('/'))
        Path += '/';
    return BaseUrl() + "/" + Path;
}

QByteArray TFtpTransport::FileUrl(const QString& Path) const { return BaseUrl() + "/" + EncodePath(Path); }

void TFtpTransport::NoteReplyLine(const QByteArray& Line)
{
    std::lock_guard<std::mutex> Guard(FReplyLock);
    // A finished reply is kept until the next line arrives, so LastReply can still read it after
    // the call.
    if (FReplyComplete) {
        FReply.clear();
        FReplyComplete = false;
    }
    const QString Text = QString::fromUtf8(Line);
    FReply.append(Text);
    const QString First = FReply.first();
    const bool Coded = Text.size() >= 3 && Text[0].isDigit() && Text[1].isDigit() && Text[2].isDigit();
    // A reply ends at a line with the first line's code followed by a space or nothing.
    // "230-Welcome" leaves it open, "230 Done" completes it, and a "200 x" in between is just
    // text.
    if (Coded && (Text.size() == 3 || Text[3] == QLatin1Char(' ')) && Text.left(3) == First.left(3))
        FReplyComplete = true;
}

QStringList TFtpTransport::LastReply() const
{
    std::lock_guard<std::mutex> Guard(FReplyLock);
    return FReply;
}

void TFtpTransport::Interrupt()
{
    // The flag has to be set before the sockets are shut. OpenSocket tests it under FSocketLock,
    // so a socket is either already in the set and gets shut, or is not opened at all.
    FInterrupted.store(true);
    ShutDownSockets();
}

void TFtpTransport::ShutDownSockets()
{
    std::lock_guard<std::mutex> Guard(FSocketLock);
    // Shut down but not closed: libcurl still owns the descriptors and closes them through
    // CloseSocket once it notices the broken connection.
    for (const int Socket : FSockets)
        ::shutdown(Socket, SHUT_RDWR);
}

void TFtpTransport::ClearInterrupt() { FInterrupted.store(false); }

int TFtpTransport::TCallbacks::Debug(CURL*, curl_infotype Type, char* Data, size_t Size, void* User)
{
    auto* Self = static_cast<TFtpTransport*>(User);
    if (Type == CURLINFO_HEADER_OUT) {
        // What goes out (the password among it) is never kept; only a TLS request is noted.
        Self->FAuthSent = Self->FAuthSent || (Size >= 5 && memcmp(Data, "AUTH ", 5) == 0);
        return 0;
    }
    if (Type != CURLINFO_HEADER_IN)
        return 0;
    // This callback cannot stop the transfer itself: a call whose replies pass their limit has
    // its sockets shut under it, and the failure is told as the limit.
    if (!Self->FControlBound.Admit(static_cast<qint64>(Size))) {
        Self->ShutDownSockets();
        return 0;
    }
    if (Self->FAuthSent && Size >= 3 && memcmp(Data, "234", 3) == 0)
        Self->FUsedTLS = true;  // the server agreed to TLS; a failed handshake fails the call
    const QList<QByteArray> Lines = QByteArray(Data, static_cast<qsizetype>(Size)).split('\n');
    for (QByteArray Line : Lines) {
        if (Line.endsWith('\r'))
            Line.chop(1);
        if (!Line.isEmpty())
            Self->NoteReplyLine(Line);
    }
    // Called after the lines are stored and with FReplyLock released, so the routine may itself
    // call LastReply.
    if (const auto Activity = Self->ActivityRoutine.Get())
        Activity();
    return 0;
}

// A return of 1 makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which FailureOf turns into
// Interrupted; a ProgressRoutine that returns false therefore ends the call the same way as
// Interrupt.
int TFtpTransport::TCallbacks::Progress(void* User, curl_off_t, curl_off_t DlNow, curl_off_t, curl_off_t UlNow)
{
    auto* Self = static_cast<TFtpTransport*>(User);
    if (Self->FInterrupted.load())
        return 1;
    const qint64 Bytes = DlNow + UlNow;
    // FLastBytes starts at -1, and the routine hears of growth only: counts of 0, 0, 500, 500, 900
    // reach it as 500 and 900.
    if (Bytes > Self->FLastBytes) {
        Self->FLastBytes = Bytes;
        if (Bytes > 0) {
            const auto Progress = Self->ProgressRoutine.Get();
            if (Progress && !Progress(Bytes))
                return 1;
        }
    }
    return 0;
}

curl_socket_t TFtpTransport::TCallbacks::OpenSocket(void* User, curlsocktype, curl_sockaddr* Address)
{
    auto* Self = static_cast<TFtpTransport*>(User);
    const curl_sockaddr* Addr = Address;
    std::lock_guard<std::mutex> Guard(Self->FSocketLock);
    if (Self->FInterrupted.load())
        return CURL_SOCKET_BAD;
    const int Socket = ::socket(Addr->family, Addr->socktype, Addr->protocol);
    if (Socket >= 0)
        Self->FSockets.insert(Socket);
    return Socket;
}

int TFtpTransport::TCallbacks::CloseSocket(void* User, curl_socket_t Socket)
{
    auto* Self = static_cast<TFtpTransport*>(User);
    std::lock_guard<std::mutex> Guard(Self->FSocketLock);
    // Taken out and closed under one lock; otherwise ShutDownSockets could hit a descriptor number
    // that the system has already given to something else.
    Self->FSockets.erase(Socket);
    return ::close(Socket);
}

size_t TFtpTransport::TCallbacks::Write(char* Data, size_t, size_t Count, void* User)
{
    auto* Call = static_cast<TCall*>(User);
    // Asked before the sink, so a block that passes the limit never reaches it. Returning fewer
    // bytes than Count makes libcurl end with CURLE_WRITE_ERROR.
    if (Call->Bound && !Call->Bound->Admit(static_cast<qint64>(Count)))
        return 0;
    return (*Call->Sink)(Data, Count) ? Count : 0;
}

size_t TFtpTransport::TCallbacks::Read(char* Buffer, size_t Size, size_t Count, void* User)
{
    auto* Call = static_cast<TCall*>(User);
    const qint64 Read = (*Call->Source)(Buffer, static_cast<qint64>(Size * Count));
    if (Read < 0) {
        // The abort below comes back as CURLE_ABORTED_BY_CALLBACK, which alone would read as
        // Interrupted; this flag lets Perform report Local. A Source that returns 0 ends the
        // upload normally.
        Call->LocalFailure = true;
        return CURL_READFUNC_ABORT;
    }
    return static_cast<size_t>(Read);
}

bool TFtpTransport::Perform(TCall& Call)
{
    CURL* Curl = static_cast<CURL*>(FHandle);
    FLastError.clear();
    FLastFailure = TFtpFailure::None;
    FLastBytes = -1;
    FControlBound = TTransferBound(ControlReplyLimit);
    {
        std::lock_guard<std::mutex> Guard(FReplyLock);
        FReply.clear();
        // Counts as complete so that the first line of this call begins a new reply.
        FReplyComplete = true;
    }
    // Stops a call made after Interrupt before it touches the network.
    if (FInterrupted.load()) {
        FLastError = QStringLiteral("Operation aborted");
        FLastFailure = TFtpFailure::Interrupted;
        return false;
    }
    if (FSettings.Host.trimmed().isEmpty()) {
        FLastError = QStringLiteral("No host given");
        FLastFailure = TFtpFailure::Local;
        return false;
    }
    if (RefuseUnsafe({FSettings.Host, FSettings.Username, FSettings.Password}))
        return false;

    // A reset keeps the live connection, so the session survives from call to call.
    curl_easy_reset(Curl);
    char ErrorBuffer[CURL_ERROR_SIZE] = {0};
    const QByteArray User = FSettings.Username.toUtf8();
    const QByteArray Password = FSettings.Password.toUtf8();
    const QByteArray CAFile = QFile::encodeName(FSettings.CAFile);
    curl_easy_setopt(Curl, CURLOPT_URL, Call.Url.constData());
    curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(Curl, CURLOPT_USERNAME, User.constData());
    curl_easy_setopt(Curl, CURLOPT_PASSWORD, Password.constData());
    // Plain FTP only by the user's choice: a server (or anyone between) that refuses AUTH TLS
    // would otherwise be handed the password in clear.
    const bool TryOnly = FSettings.AllowPlain && !FSettings.RequireTLS;
    // RequireTLS wins when AllowPlain is set too. With CURLUSESSL_ALL a server without TLS fails
    // the call with CURLE_USE_SSL_FAILED.
    curl_easy_setopt(Curl, CURLOPT_USE_SSL, TryOnly ? CURLUSESSL_TRY : CURLUSESSL_ALL);
    curl_easy_setopt(Curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!CAFile.isEmpty())
        curl_easy_setopt(Curl, CURLOPT_CAINFO, CAFile.constData());
    // Data connections go to the host of the control connection, whatever address the PASV reply
    // names; servers behind address translation often name an unreachable one.
    curl_easy_setopt(Curl, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FSettings.ConnectTimeoutMs));
    curl_easy_setopt(Curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, SecondsRoundedUp(FSettings.ReadTimeoutMs));
    // Together with the next option this ends a transfer that stays below one byte per second for
    // the read timeout; 1500 ms counts as 2 seconds.
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_TIME, SecondsRoundedUp(FSettings.ReadTimeoutMs));
    curl_easy_setopt(Curl, CURLOPT_TRANSFERTEXT, FSettings.Binary ? 0L : 1L);
    // Keeps libcurl from using signals for its timeouts, which would not suit a program with
    // several threads.
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, ErrorBuffer);
    // Debug is called only in verbose mode; without it there would be no replies, no TLS detection
    // and no control limit.
    curl_easy_setopt(Curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(Curl, CURLOPT_DEBUGFUNCTION, &TFtpTransport::TCallbacks::Debug);
    curl_easy_setopt(Curl, CURLOPT_DEBUGDATA, this);
    // Progress is not called unless this is 0, and Interrupt and ProgressRoutine rely on it.
    curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(Curl, CURLOPT_XFERINFOFUNCTION, &TFtpTransport::TCallbacks::Progress);
    curl_easy_setopt(Curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(Curl, CURLOPT_OPENSOCKETFUNCTION, &TFtpTransport::TCallbacks::OpenSocket);
    curl_easy_setopt(Curl, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(Curl, CURLOPT_CLOSESOCKETFUNCTION, &TFtpTransport::TCallbacks::CloseSocket);
    curl_easy_setopt(Curl, CURLOPT_CLOSESOCKETDATA, this);
    if (Call.NoBody)
        curl_easy_setopt(Curl, CURLOPT_NOBODY, 1L);
    if (!Call.CustomRequest.isEmpty())
        curl_easy_setopt(Curl, CURLOPT_CUSTOMREQUEST, Call.CustomRequest.constData());
    // libcurl does not copy this list, so it is freed only after curl_easy_perform has returned.
    curl_slist* Quote = nullptr;
    for (const QByteArray& Line : Call.PostQuote)
        Quote = curl_slist_append(Quote, Line.constData());
    if (Quote)
        curl_easy_setopt(Curl, CURLOPT_POSTQUOTE, Quote);
    if (Call.Sink) {
        curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &TFtpTransport::TCallbacks::Write);
        curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Call);
    }
    if (Call.Source) {
        curl_easy_setopt(Curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(Curl, CURLOPT_READFUNCTION, &TFtpTransport::TCallbacks::Read);
        curl_easy_setopt(Curl, CURLOPT_READDATA, &Call);
        curl_easy_setopt(Curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(Call.UploadSize));
    }

    const CURLcode Code = curl_easy_perform(Curl);
    curl_slist_free_all(Quote);
    // The handle outlives ErrorBuffer, which is on this stack, and may still write to it when the
    // connection is closed later.
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, nullptr);
    // True when TLS failed to start and the settings neither allow plain FTP nor insist on TLS, so
    // the caller can tell this case from other refusals.
    FTLSNotOffered = Code == CURLE_USE_SSL_FAILED && !TryOnly && !FSettings.RequireTLS;
    if (Code == CURLE_OK)
        return true;

    FLastFailure = FailureOf(Code);
    FLastError = QString::fromUtf8(ErrorBuffer[0] ? ErrorBuffer : curl_easy_strerror(Code));
    const bool DataOverLimit = Call.Bound && Call.Bound->Exceeded();
    // The order matters: an interrupt shuts the sockets and a refused block looks like a write
    // error, so both would otherwise pass for Connection or Local.
    if (FInterrupted.load()) {
        FLastFailure = TFtpFailure::Interrupted;
    } else if (DataOverLimit || FControlBound.Exceeded()) {
        FLastFailure = TFtpFailure::OverLimit;
        FLastError = TransferBoundText(DataOverLimit ? Call.Bound->Limit() : FControlBound.Limit());
    } else if (Call.LocalFailure) {
        FLastFailure = TFtpFailure::Local;
    }
    return false;
}

bool TFtpTransport::Connect()
{
    TCall Call;
    Call.Url = BaseUrl() + "/";
    Call.NoBody = true;
    FEntryPath.clear();
    // Reset here and not in Perform: later calls reuse the connection and see no new AUTH
    // exchange.
    FUsedTLS = false;
    FAuthSent = false;
    if (!Perform(Call))
        return false;
    CURL* Curl = static_cast<CURL*>(FHandle);
    char* Entry = nullptr;
    if (curl_easy_getinfo(Curl, CURLINFO_FTP_ENTRY_PATH, &Entry) == CURLE_OK && Entry)
        FEntryPath = QString::fromUtf8(Entry);
    return true;
}

void TFtpTransport::Disconnect()
{
    // Dropping the handle closes its cached connection; libcurl says QUIT on the way out.
    if (FHandle)
        curl_easy_cleanup(static_cast<CURL*>(FHandle));
    // A fresh handle at once lets the next call connect and log in again.
    FHandle = curl_easy_init();
}

bool TFtpTransport::List(const QString& Folder, const QString& Specifier, QByteArray& Listing, qint64 Limit)
{
    if (RefuseUnsafe({Folder, Specifier}))
        return false;
    Listing.clear();
    const std::function<bool(const char*, size_t)> Sink = [&Listing](const char* Data, size_t Size) {
        Listing.append(Data, static_cast<qsizetype>(Size));
        return true;
    };
    TTransferBound Bound(Limit);
    TCall Call;
    Call.Url = FolderUrl(Folder);
    // A Specifier of "-a" sends "LIST -a".
    Call.CustomRequest = Specifier.isEmpty() ? QByteArray("LIST") : "LIST " + Specifier.toUtf8();
    Call.Sink = &Sink;
    Call.Bound = &Bound;
    if (Perform(Call))
        return true;
    // Leaves no partial listing behind a failure; a refused name returns earlier and does not
    // touch Listing.
    Listing.clear();
    return false;
}

bool TFtpTransport::Download(const QString& Path, const std::function<bool(const char*, size_t)>& Sink, qint64 Limit)
{
    if (RefuseUnsafe({Path}))
        return false;
    bool SinkFailed = false;
    // Write returns 0 for a failing sink and for a passed limit alike, so the sink's own failure
    // is remembered here. Data already given to the sink is not taken back.
    const std::function<bool(const char*, size_t)> Guarded = [&](const char* Data, size_t Size) {
        SinkFailed = !Sink(Data, Size);
        return !SinkFailed;
    };
    TTransferBound Bound(Limit);
    TCall Call;
    Call.Url = FileUrl(Path);
    Call.Sink = &Guarded;
    Call.Bound = &Bound;
    const bool Done = Perform(Call);
    if (!Done && SinkFailed && FLastFailure != TFtpFailure::Interrupted)
        FLastFailure = TFtpFailure::Local;
    return Done;
}

bool TFtpTransport::Upload(const QString& Path, const std::function<qint64(char*, qint64)>& Source, qint64 Size)
{
    if (RefuseUnsafe({Path}))
        return false;
    TCall Call;
    Call.Url = FileUrl(Path);
    Call.Source = &Source;
    Call.UploadSize = Size;
    return Perform(Call);
}

// libcurl stops at the first line the server refuses, and the failure is Command; lines before it
// have already taken effect.
bool TFtpTransport::Commands(const QString& Folder, const QStringList& CommandLines)
{
    if (RefuseUnsafe(CommandLines + QStringList{Folder}))
        return false;
    // Sent after the change into the folder, so that names relative to it mean what they say.
    TCall Call;
    Call.Url = FolderUrl(Folder);
    Call.NoBody = true;
    for (const QString& Line : CommandLines)
        Call.PostQuote.append(Line.toUtf8());
    return Perform(Call);
}

// Enters the folder without listing it. One the server will not enter fails as Command, which
// tells it from a lost connection.
bool TFtpTransport::CheckFolder(const QString& Folder)
{
    if (RefuseUnsafe({Folder}))
        return false;
    TCall Call;
    Call.Url = FolderUrl(Folder);
    Call.NoBody = true;
    return Perform(Call);
}
