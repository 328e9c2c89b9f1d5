#pragma once
// A blocking HTTPS client over libcurl for form posts to one server: the server's certificate
// chain and host name are always verified (against the system's store, or a CA file given), and
// the cookies that replies set go back with the later requests of the same client, in memory
// only. Nothing of a request or reply is logged here: bodies and cookies may hold secrets.
//
// A client is used by one thread at a time; it may move between threads from one call to the
// next.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

struct THttpsClientSettings {
    // "host", "host:port" or "https://host[:port]"; another scheme is refused.
    QString Address;
    QString CAFile;  // certificates to trust; empty = the system's store
    int ConnectTimeoutMs = 30000;
    int ReadTimeoutMs = 60000;  // a reply that does not come within this fails the call
    // The most a reply (header lines and body) may bring: past it the post stops and fails, and
    // nothing of the reply is kept.
    qint64 ReplyLimit = 1024 * 1024;
};

struct THttpsReply {
    // The server was reached and a reply (any status) came back.
    bool Answered = false;
    long Status = 0;
    // Each header line of the reply as it came, name and value (value trimmed).
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;  // at most the limit the call asked for
    QString Error;    // empty when the post succeeded
    bool OverLimit = false;  // stopped at the settings' ReplyLimit (Error says so)
    // A reply with a status of 400 or above fails, as does one that never came.
    bool Ok() const { return Answered && Status < 400; }
    // The first header of that name (case ignored); empty when none.
    QByteArray Header(const QByteArray& Name) const;
};

class THttpsClient {
public:
    explicit THttpsClient(const THttpsClientSettings& Settings);
    ~THttpsClient();
    THttpsClient(const THttpsClient&) = delete;
    THttpsClient& operator=(const THttpsClient&) = delete;

    // The base URL of the address ("https://host[:port]"); empty when it is empty or not HTTPS.
    static QByteArray BaseUrl(const QString& Address);

    // Posts Body to Path (beginning with "/", already percent-encoded where it must be) with the
    // content type given; keeps the first MaxBody bytes of the reply's body (the rest is read up
    // to the reply limit and dropped).
    THttpsReply Post(const QByteArray& Path, const QByteArray& Body, const QByteArray& ContentType, qsizetype MaxBody);

private:
    struct TCallbacks;
    void* FHandle = nullptr;  // the CURL easy handle: its cookie engine and connection live on it
    THttpsClientSettings FSettings;
};
