/*
 * Sends one POST at a time over a libcurl handle that lives as long as the client, which is how
 * cookies and the connection carry over from one post to the next. Post checks the address with
 * BaseUrl, sets up the handle and runs it; while it runs, libcurl hands header lines and body
 * pieces to TCallbacks, which fill the reply through a TReplySink on Post's stack. Post then sorts
 * the result into answered, over the limit or failed, and takes its own pointers off the handle
 * before it returns.
 */
#include "platform/HttpsClient.h"

#include "platform/CurlLibrary.h"
#include "platform/TransferBound.h"

#include <QFile>
#include <curl/curl.h>

namespace {

// Both callbacks get the same sink, so header lines and body count together against one bound.
struct TReplySink {
    THttpsReply* Reply = nullptr;
    qsizetype MaxBody = 0;
    TTransferBound Bound;
};

} // namespace

struct THttpsClient::TCallbacks {
    static size_t Body(char* Data, size_t Size, size_t Count, void* User)
    {
        auto* Sink = static_cast<TReplySink*>(User);
        const qsizetype Bytes = qsizetype(Size * Count);
        // Returning fewer bytes than were handed over makes libcurl end the transfer with an
        // error; Post then asks Bound whether the limit was the cause.
        if (!Sink->Bound.Admit(Bytes))
            return 0;  // a reply without end: the transfer stops here
        // With MaxBody 100 and 90 bytes kept, a piece of 30 has room for 10: those are appended,
        // and 30 is still reported as taken.
        const qsizetype Room = Sink->MaxBody - Sink->Reply->Body.size();
        if (Room > 0)
            Sink->Reply->Body.append(Data, std::min(Room, Bytes));
        return Size * Count;  // the rest is read and dropped, so the transfer still ends well
    }
    static size_t Header(char* Data, size_t Size, size_t Count, void* User)
    {
        auto* Sink = static_cast<TReplySink*>(User);
        if (!Sink->Bound.Admit(qint64(Size * Count)))
            return 0;
        const QByteArray Line = QByteArray(Data, qsizetype(Size * Count)).trimmed();
        if (Line.startsWith("HTTP/"))
            Sink->Reply->Headers.clear();  // a new reply (after "100 Continue" or a redirect)
        // A line without a colon, such as the blank one that ends the headers, is not kept. Only
        // the first colon divides, so a value may hold more of them.
        const qsizetype Colon = Line.indexOf(':');
        if (Colon > 0)
            Sink->Reply->Headers.append({Line.left(Colon).trimmed(), Line.mid(Colon + 1).trimmed()});
        return Size * Count;
    }
};

// A missing header and one with an empty value both come back empty; a caller that must tell them
// apart has to search Headers.
QByteArray THttpsReply::Header(const QByteArray& Name) const
{
    for (const auto& [Key, Value] : Headers)
        if (Key.compare(Name, Qt::CaseInsensitive) == 0)
            return Value;
    return {};
}

THttpsClient::THttpsClient(const THttpsClientSettings& Settings) : FSettings(Settings)
{
    // libcurl's global set-up has to be done before the first handle is made. If no handle comes
    // back, Post reports it.
    InitialiseCurlOnce();
    FHandle = curl_easy_init();
    if (FHandle)
        curl_easy_setopt(static_cast<CURL*>(FHandle), CURLOPT_COOKIEFILE, "");  // the cookie engine, in memory
}

THttpsClient::~THttpsClient()
{
    if (FHandle)
        curl_easy_cleanup(static_cast<CURL*>(FHandle));
}

QByteArray THttpsClient::BaseUrl(const QString& Address)
{
    QString Text = Address.trimmed();
    while (Text.endsWith(QLatin1Char('/')))
        Text.chop(1);
    if (Text.isEmpty())
        return {};
    const qsizetype Scheme = Text.indexOf(QStringLiteral("://"));
    if (Scheme < 0)
        Text = QStringLiteral("https://") + Text;
    else if (Text.left(Scheme).compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0)
        return {};
    // A host part that could carry a path, a query or a line break is not an address.
    const QString Host = Text.mid(Text.indexOf(QStringLiteral("://")) + 3);
    // An "@" is refused too, because what stands before it in a URL is read as a login and not as
    // the host.
    for (const QChar C : Host)
        if (C.unicode() <= 32 || C == QLatin1Char('/') || C == QLatin1Char('?') || C == QLatin1Char('#') || C == QLatin1Char('@'))
            return {};
    if (Host.isEmpty())
        return {};
    return Text.toUtf8();
}

THttpsReply THttpsClient::Post(const QByteArray& Path, const QByteArray& Body, const QByteArray& ContentType, qsizetype MaxBody)
{
    THttpsReply Reply;
    const QByteArray Base = BaseUrl(FSettings.Address);
    if (Base.isEmpty()) {
        Reply.Error = QStringLiteral("no HTTPS address");
        return Reply;
    }
    auto* Curl = static_cast<CURL*>(FHandle);
    if (Curl == nullptr) {
        Reply.Error = QStringLiteral("libcurl could not start");
        return Reply;
    }
    const QByteArray Url = Base + Path;
    const QByteArray CAFile = QFile::encodeName(FSettings.CAFile);
    const QByteArray TypeHeader = "Content-Type: " + ContentType;
    curl_slist* Headers = curl_slist_append(nullptr, TypeHeader.constData());
    Headers = curl_slist_append(Headers, "Expect:");  // the body goes at once, without waiting for "100 Continue"
    TReplySink Sink{&Reply, MaxBody, TTransferBound(FSettings.ReplyLimit)};
    char ErrorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(Curl, CURLOPT_URL, Url.constData());
    curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(Curl, CURLOPT_CAINFO, CAFile.isEmpty() ? nullptr : CAFile.constData());
    curl_easy_setopt(Curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the bytes, so Body must live until the transfer
    // is over. The size is given apart, so a zero byte in Body does not cut it short.
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, Body.constData());
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Body.size()));
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, Headers);
    // A redirect is not followed: its 3xx status and headers come back to the caller as the reply.
    curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FSettings.ConnectTimeoutMs));
    // Less than one byte a second for the whole time fails the call, so this limits silence and
    // not the total length. The time is in whole seconds: 60000 ms becomes 60.
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_TIME, SecondsRoundedUp(FSettings.ReadTimeoutMs));
    // Keeps libcurl from using signals, which would not do in a program with several threads.
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, ErrorBuffer);
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &TCallbacks::Body);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Sink);
    curl_easy_setopt(Curl, CURLOPT_HEADERFUNCTION, &TCallbacks::Header);
    curl_easy_setopt(Curl, CURLOPT_HEADERDATA, &Sink);

    const CURLcode Code = curl_easy_perform(Curl);
    // CURLE_OK only means that the exchange was completed. A 404 is Answered too, with its headers
    // and body kept and Error set.
    if (Code == CURLE_OK) {
        Reply.Answered = true;
        curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &Reply.Status);
        if (Reply.Status >= 400)
            Reply.Error = QStringLiteral("HTTP status %1").arg(Reply.Status);
    } else if (Sink.Bound.Exceeded()) {
        // What had arrived is dropped, so a caller cannot take a cut-off reply for a whole one.
        Reply.OverLimit = true;
        Reply.Error = TransferBoundText(Sink.Bound.Limit());
        Reply.Headers.clear();
        Reply.Body.clear();
    } else {
        // The buffer holds the more exact text but may be empty, hence the general text for the
        // code. Headers and body received before the failure stay in Reply; Answered is still
        // false.
        Reply.Error = QString::fromUtf8(ErrorBuffer[0] ? ErrorBuffer : curl_easy_strerror(Code));
    }

    // Nothing of this call stays on the handle but its cookies and its connection.
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, nullptr);
    // These options point at the caller's data or at locals of this call, which are gone after the
    // return while the handle lives on.
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(Curl, CURLOPT_HEADERDATA, nullptr);
    curl_slist_free_all(Headers);
    return Reply;
}
