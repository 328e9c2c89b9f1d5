#pragma once
// One SMTP exchange over libcurl: port 25 in plain text without AUTH, or TLS from the first byte
// (port 465) with AUTH, the server's certificate chain and host name always verified (the
// system's store plus a CA file when one is given). Nothing of the exchange is logged here: the
// password goes to the server only.
//
// Blocking; for worker threads (and a test button that accepts the wait).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>

struct TSmtpSettings {
    QString Host;
    int Port = 0;          // 0: 465 with TLS, else 25
    bool Secure = false;   // implicit TLS and AUTH
    QString UserName;      // with Secure
    QString Password;      // with Secure
    QString CAFile;        // further certificates to trust; empty = the system's store alone
    int ConnectTimeoutMs = 10000;
    // Set by another thread to end the exchange at once (program shut-down).
    const std::atomic<bool>* Abort = nullptr;
};

class TSmtpTransport {
public:
    explicit TSmtpTransport(const TSmtpSettings& Settings);
    ~TSmtpTransport();
    TSmtpTransport(const TSmtpTransport&) = delete;
    TSmtpTransport& operator=(const TSmtpTransport&) = delete;

    // "Host[:port]" split; Port 0 when the address names none. False when the host part is empty
    // or holds what no host name holds.
    static bool SplitAddress(const QString& Address, QString& Host, int& Port);

    // Sends Message (CR LF lines, headers included) from Sender to Recipients in one session:
    // connection, TLS, greeting, (secure) AUTH, then the mail. Connected is called once the
    // server has taken the session, before the mail goes; Progress gets the bytes sent so far.
    // False with Error set: the cause as far as it is known (refused, closed by the server).
    bool Send(const QString& Sender, const QStringList& Recipients, const QByteArray& Message,
              const std::function<void()>& Connected, const std::function<void(int64_t)>& Progress);
    QString Error() const { return FError; }

private:
    struct TCallbacks;
    TSmtpSettings FSettings;
    QString FError;
};
