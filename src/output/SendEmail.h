#pragma once
// One results e-mail: the message (a plain-text part and the HTML page, each with its charset in
// quoted-printable; a subject beyond ASCII in RFC 2047 words), its stored copy, and the SMTP
// routine that sends it with retries, telling every step as an e-mail status text.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

// The e-mail's text parts: the first says so for readers without HTML.
inline const QString EmailPlainText = QStringLiteral("No text, this is an HTML email");
// Attempts at connecting, and then at sending.
inline constexpr int EmailAttempts = 5;

class TMyidMessage {
public:
    QDateTime Date;
    QString Sender;
    QString Recipient;
    QString Subject;
    QString Html;
    QString BlindCopy;       // read back from a stored copy's "Delivered-To"; never sent
    bool Seen = false;       // the stored copy's flag
    QString PreStatus;       // the start of every status text of this message
    int64_t WorkTotal = 0;   // bytes of the message: the 100 % of the progress texts
    int64_t LastTotalSent = 0;  // the percentage last told

    // The message as it goes to the server, CR LF lines.
    QByteArray ToBytes() const;
    // Writes the message as it goes to the server into FileName, with its "Flags:" header line
    // ("mfSeen" when Seen); WorkTotal becomes the stored file's size. False when it could not
    // be written.
    bool SaveToFile(const QString& FileName);
    // Reads a message stored by SaveToFile; HeadersOnly leaves the page out. False when the file
    // cannot be read or holds no message.
    bool LoadFromFile(const QString& FileName, bool HeadersOnly);
    // A progress text at each further tenth of WorkTotal.
    void SMTPWork(int64_t Sent);
};

// Text as quoted-printable, CR LF line ends, lines of at most 76 characters.
QByteArray QuotedPrintable(const QByteArray& Bytes);
// Quoted-printable text back to its bytes (soft breaks taken out).
QByteArray QuotedPrintableDecoded(const QByteArray& Text);
// A header value: the text itself when it is plain ASCII, else RFC 2047 "B" words in UTF-8.
QByteArray EncodedHeaderText(const QString& Text);
// A header value written by EncodedHeaderText, back to its text.
QString DecodedHeaderText(const QByteArray& Value);
// One plain address ("name@host"): no blank, control character, comma or angle bracket.
bool IsPlainEmailAddress(const QString& Address);
// The CA file of the mail server that Settings.ini names ([Email] SMTPCAFile); empty by default.
inline const QString EmailSettingsSection = QStringLiteral("Email");
inline const QString SMTPCAFileKey = QStringLiteral("SMTPCAFile");
QString SMTPCAFile();

// Sends Message to Host ("host[:port]"), with TLS and AUTH as UserName when Secure; true when
// sent. Any thread. The password appears in no status text. CAFile: the further certificates to
// trust; none given, those SMTPCAFile names.
bool PerformSendEmail(const QString& Account, TMyidMessage& Message, const QString& Host, bool Secure, const QString& Password,
                      const QString& UserName, const std::optional<QString>& CAFile = std::nullopt);

// Set while the program shuts down: a send in progress ends at once, and no further attempt starts.
void SetEmailSendingStopped(bool Stopped);
