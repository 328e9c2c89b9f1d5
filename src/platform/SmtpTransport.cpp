/*
 * Sends one mail per call over a libcurl handle made for that call alone, so no connection
 * outlives Send. Send builds the URL and envelope, then libcurl calls back into TCallbacks to say
 * that the session is ready, fetch the message, report progress, check for an abort and close the
 * socket. The callbacks share a TSendState on Send's stack. The handle is released before the
 * error text is chosen, because closing the socket is what fills in PeerState.
 */
#include "platform/SmtpTransport.h"

#include "platform/CurlLibrary.h"

#include <QFile>
#include <curl/curl.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Points at Send's own arguments and is valid only while Send runs.
struct TSendState {
    const QByteArray* Message = nullptr;
    qsizetype Sent = 0;
    const std::function<void()>* Connected = nullptr;
    const std::function<void(int64_t)>* Progress = nullptr;
    const std::atomic<bool>* Abort = nullptr;
    // What the server's side of the connection showed as it was closed: empty while it was open.
    QString PeerState;
};

// A failed read or write with the connection: libcurl words such a failure with an error number
// of its own earlier work, so the cause is taken from the socket instead.
bool IsConnectionFailure(CURLcode Code)
{
    return Code == CURLE_RECV_ERROR || Code == CURLE_SEND_ERROR || Code == CURLE_GOT_NOTHING;
}

} // namespace

struct TSmtpTransport::TCallbacks {
    // Hands out the next piece and moves Sent on. A message of 100000 bytes read through a buffer
    // of 65536 goes as 65536 and then 34464; a further call returns 0, which means the end of the
    // data.
    static size_t Read(char* Buffer, size_t Size, size_t Count, void* User)
    {
        auto* State = static_cast<TSendState*>(User);
        const qsizetype Left = State->Message->size() - State->Sent;
        const qsizetype Bytes = std::min<qsizetype>(Left, qsizetype(Size * Count));
        if (Bytes > 0)
            std::memcpy(Buffer, State->Message->constData() + State->Sent, size_t(Bytes));
        State->Sent += Bytes;
        return size_t(Bytes);
    }
    // Called once the session is set up (greeting, EHLO, TLS and AUTH done), before the mail.
    static int Prerequest(void* User, char*, char*, int, int)
    {
        auto* State = static_cast<TSendState*>(User);
        if (State->Connected && *State->Connected)
            (*State->Connected)();
        return CURL_PREREQFUNC_OK;
    }
    // The socket as libcurl gives it up: whether the server had closed or reset it.
    static int CloseSocket(void* User, curl_socket_t Socket)
    {
        auto* State = static_cast<TSendState*>(User);
        char Byte = 0;
        // Has to come before the close. The peek neither waits nor takes data away: 0 means the
        // server ended its side, while a waiting byte or an error such as EAGAIN leaves PeerState
        // empty.
        const ssize_t Peeked = ::recv(Socket, &Byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (Peeked == 0)
            State->PeerState = QStringLiteral("connection closed by the server");
        else if (Peeked < 0 && (errno == ECONNRESET || errno == EPIPE))
            State->PeerState = QStringLiteral("connection reset by the server");
        return ::close(Socket);
    }
    // libcurl also calls this while no data moves, so an abort is noticed during a wait for the
    // server. Progress gets the total sent so far, not the step, and may get the same number more
    // than once.
    static int Transfer(void* User, curl_off_t, curl_off_t, curl_off_t, curl_off_t UploadNow)
    {
        auto* State = static_cast<TSendState*>(User);
        if (State->Abort && State->Abort->load())
            return 1;  // ends the exchange with CURLE_ABORTED_BY_CALLBACK
        if (State->Progress && *State->Progress && UploadNow > 0)
            (*State->Progress)(int64_t(UploadNow));
        return 0;
    }
};

TSmtpTransport::TSmtpTransport(const TSmtpSettings& Settings) : FSettings(Settings) { InitialiseCurlOnce(); }

TSmtpTransport::~TSmtpTransport() = default;

// "mail:2525" gives host "mail" and port 2525; "mail" alone gives port 0, and Send replaces a port
// of 0 with its default. "mail:" is refused because no number follows the colon. Host and Port are
// written even when the result is false.
bool TSmtpTransport::SplitAddress(const QString& Address, QString& Host, int& Port)
{
    Host = Address.trimmed();
    Port = 0;
    // Splitting at the last colon leaves any earlier one in the host, where the check below
    // refuses it: "::1" becomes port 1 and host ":".
    const qsizetype Colon = Host.lastIndexOf(QLatin1Char(':'));
    if (Colon >= 0) {
        bool Ok = false;
        const int Number = Host.mid(Colon + 1).toInt(&Ok);
        if (!Ok || Number <= 0 || Number > 65535)
            return false;
        Port = Number;
        Host.truncate(Colon);
    }
    if (Host.isEmpty())
        return false;
    // Only printable ASCII passes, without the characters that have a meaning of their own in a
    // URL, because Send puts the host straight into one.
    for (const QChar C : Host)
        if (C.unicode() <= 32 || C.unicode() > 126 || QStringLiteral("/?#@[]\\:").contains(C))
            return false;
    return true;
}

bool TSmtpTransport::Send(const QString& Sender, const QStringList& Recipients, const QByteArray& Message,
                          const std::function<void()>& Connected, const std::function<void(int64_t)>& Progress)
{
    FError.clear();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> Handle(curl_easy_init(), &curl_easy_cleanup);
    if (!Handle) {
        FError = QStringLiteral("libcurl could not start");
        return false;
    }
    CURL* Curl = Handle.get();
    // Without a port of its own, a secure connection goes to 465 and a plain one to 25.
    const int Port = FSettings.Port > 0 ? FSettings.Port : (FSettings.Secure ? 465 : 25);
    const QByteArray Url = (FSettings.Secure ? QByteArray("smtps://") : QByteArray("smtp://")) + FSettings.Host.toUtf8() + ':'
                           + QByteArray::number(Port);
    const QByteArray CAFile = QFile::encodeName(FSettings.CAFile);
    const QByteArray User = FSettings.UserName.toUtf8();
    const QByteArray Password = FSettings.Password.toUtf8();
    const QByteArray From = '<' + Sender.toUtf8() + '>';
    curl_slist* To = nullptr;
    // curl_slist_append copies the text, so the temporary may go at once. The list itself is not
    // copied by the handle and must last until the transfer is over.
    for (const QString& Recipient : Recipients)
        To = curl_slist_append(To, ('<' + Recipient.toUtf8() + '>').constData());
    TSendState State{&Message, 0, &Connected, &Progress, FSettings.Abort, QString()};
    char ErrorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(Curl, CURLOPT_URL, Url.constData());
    curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, FSettings.Secure ? "smtps" : "smtp");
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!CAFile.isEmpty())
        curl_easy_setopt(Curl, CURLOPT_CAINFO, CAFile.constData());
    // The account is given to libcurl only for smtps, so a plain connection never carries the
    // password.
    if (FSettings.Secure) {
        curl_easy_setopt(Curl, CURLOPT_USERNAME, User.constData());
        curl_easy_setopt(Curl, CURLOPT_PASSWORD, Password.constData());
    }
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT_MS, long(FSettings.ConnectTimeoutMs));
    // Less than one byte a second for 60 seconds ends the exchange; a slow one that keeps moving
    // goes on.
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, ErrorBuffer);
    // Progress calls are off by default in libcurl; without this line Transfer would not run, and
    // neither abort nor progress would work.
    curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(Curl, CURLOPT_XFERINFOFUNCTION, &TCallbacks::Transfer);
    curl_easy_setopt(Curl, CURLOPT_XFERINFODATA, &State);
    curl_easy_setopt(Curl, CURLOPT_PREREQFUNCTION, &TCallbacks::Prerequest);
    curl_easy_setopt(Curl, CURLOPT_PREREQDATA, &State);
    curl_easy_setopt(Curl, CURLOPT_CLOSESOCKETFUNCTION, &TCallbacks::CloseSocket);
    curl_easy_setopt(Curl, CURLOPT_CLOSESOCKETDATA, &State);
    curl_easy_setopt(Curl, CURLOPT_MAIL_FROM, From.constData());
    curl_easy_setopt(Curl, CURLOPT_MAIL_RCPT, To);
    curl_easy_setopt(Curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(Curl, CURLOPT_READFUNCTION, &TCallbacks::Read);
    curl_easy_setopt(Curl, CURLOPT_READDATA, &State);
    curl_easy_setopt(Curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(Message.size()));
    const CURLcode Code = curl_easy_perform(Curl);
    long OsError = 0;
    // Must be read while the handle still exists.
    curl_easy_getinfo(Curl, CURLINFO_OS_ERRNO, &OsError);
    // The connection is given up here at the latest, so that its socket has told its state.
    Handle.reset();
    curl_slist_free_all(To);
    if (Code == CURLE_OK)
        return true;
    // Copied into a QString; libcurl's text serves when the buffer stayed empty.
    const QString Told = QString::fromUtf8(ErrorBuffer[0] ? ErrorBuffer : curl_easy_strerror(Code));
    // A failed read or write is reported by what the socket showed, if it showed anything. A
    // failed connect instead gets the system's reason in brackets, such as "(Connection refused)".
    if (IsConnectionFailure(Code) && !State.PeerState.isEmpty())
        FError = State.PeerState;
    else if (Code == CURLE_COULDNT_CONNECT && OsError != 0)
        FError = Told + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(int(OsError))) + QLatin1Char(')');
    else
        FError = Told;
    return false;
}
