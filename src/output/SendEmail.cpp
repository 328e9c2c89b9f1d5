/*
 * Turns a results mail into bytes, keeps it as a file, reads it back and sends it to an SMTP
 * server with a limited number of attempts. ToBytes makes the one form that both the stored copy
 * and the sent mail are built from, and LoadFromFile relies on its layout of two parts with a
 * fixed boundary. While sending, the message object carries the progress state that SMTPWork turns
 * into status lines. A stop flag shared by all sends is tested before each attempt and also handed
 * to the transport.
 */
#include "output/SendEmail.h"
#include "kit/tvTextFile.h"

#include "kit/tvCodePage.h"
#include "kit/tvIniFile.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvUtilities.h"
#include "model/ShellServices.h"
#include "output/EmailStatus.h"
#include "platform/SmtpTransport.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <atomic>

namespace {

// Atomic, so another thread can set it while a send is running. It stays set until
// SetEmailSendingStopped(false), and until then a new send makes no attempt.
std::atomic<bool> SendingStopped{false};

// Stored messages are split at this same text, so changing it would make their parts unfindable.
// "=_" cannot occur in quoted-printable text, where "=" is followed by two hex digits or a line
// break, so no body can be mistaken for a boundary.
const QByteArray Boundary = "=_TarvexResults_7d1f0c";

QByteArray DateHeader(const QDateTime& Date)
{
    // Seconds become minutes, and the sign is written apart from the digits: -12600 seconds are
    // -210 minutes and give "-0330".
    const int Offset = Date.offsetFromUtc() / 60;
    const QString Zone = QString::asprintf("%c%02d%02d", Offset < 0 ? '-' : '+', std::abs(Offset) / 60, std::abs(Offset) % 60);
    // The C locale gives the English day and month names a mail header requires, whatever language
    // the user has set.
    return QLocale::c().toString(Date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() + Zone.toLatin1();
}

// Body must already be encoded in Charset, as the name is only stated here and nothing is
// converted. The closing line break belongs to the next boundary; LoadFromFile looks for the two
// together.
QByteArray Part(const QByteArray& Type, const QByteArray& Charset, const QByteArray& Body)
{
    return "--" + Boundary + "\r\nContent-Type: " + Type + "; charset=\"" + Charset
           + "\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" + QuotedPrintable(Body) + "\r\n";
}

// The thousands of a byte count, "," between them.
QString GroupedNumber(int64_t Value)
{
    QString Text = QString::number(Value);
    // Working from the right keeps the places still to come valid: 1234567 becomes "1234,567" and
    // then "1,234,567".
    for (qsizetype i = Text.size() - 3; i > 0; i -= 3)
        Text.insert(i, QLatin1Char(','));
    return Text;
}

} // namespace

void SetEmailSendingStopped(bool Stopped) { SendingStopped = Stopped; }

QByteArray QuotedPrintable(const QByteArray& Bytes)
{
    QByteArray Text = Bytes;
    // Pairs are replaced before single returns; the other way round each pair would turn into two
    // line breaks.
    Text.replace("\r\n", "\n");
    Text.replace('\r', '\n');
    QByteArray Out;
    const QList<QByteArray> Lines = Text.split('\n');
    for (qsizetype n = 0; n < Lines.size(); ++n) {
        const QByteArray& Line = Lines[n];
        int Column = 0;
        for (qsizetype i = 0; i < Line.size(); ++i) {
            // Unsigned, so that bytes above 127 compare and print as 128 to 255 and not as
            // negative numbers.
            const auto C = uint8_t(Line[i]);
            // A blank or tab at the end of a line is written as a code, since mail systems may
            // strip trailing white space. "=" is coded because it introduces the codes.
            const bool LastOfLine = i == Line.size() - 1;
            QByteArray Piece;
            if ((C >= 33 && C <= 126 && C != '=') || ((C == ' ' || C == '\t') && !LastOfLine))
                Piece = QByteArray(1, char(C));
            else
                Piece = '=' + QByteArray::number(C, 16).toUpper().rightJustified(2, '0');
            // A soft break keeps every line within 76 characters, "=" included.
            if (Column + Piece.size() > 75) {
                // Tested before the piece is added, so a three-character code is never split. At
                // column 73 a code would reach 76, which leaves no room for the "=", so it moves
                // to the next line.
                Out += "=\r\n";
                Column = 0;
            }
            Out += Piece;
            Column += int(Piece.size());
        }
        // The last piece gets no line break; a text that ends in a break has an empty last piece,
        // so its break is kept.
        if (n < Lines.size() - 1)
            Out += "\r\n";
    }
    return Out;
}

QByteArray QuotedPrintableDecoded(const QByteArray& Text)
{
    QByteArray Out;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char C = Text[i];
        if (C != '=') {
            Out += C;
        } else if (Text.mid(i + 1, 2) == "\r\n") {
            i += 2;  // a soft break
        } else {
            // "=41" becomes "A". If no hex number follows, the "=" is kept and the characters
            // after it are read as ordinary text, so "=G1" comes out unchanged.
            bool Ok = false;
            const int Value = Text.mid(i + 1, 2).toInt(&Ok, 16);
            Out += Ok ? char(Value) : C;
            if (Ok)
                i += 2;
        }
    }
    return Out;
}

QString DecodedHeaderText(const QByteArray& Value)
{
    if (!Value.startsWith("=?UTF-8?B?"))
        return QString::fromLatin1(Value);
    // The bytes of all words are joined before they are read as UTF-8, so a character divided
    // between two words still comes out whole.
    QByteArray Bytes;
    for (QByteArray Word : Value.split('\n')) {
        Word = Word.trimmed();
        // The prefix takes 10 characters and the ending 2: "=?UTF-8?B?YWJj?=" has 16, and the 4
        // from position 10 decode to "abc".
        if (Word.startsWith("=?UTF-8?B?") && Word.endsWith("?="))
            Bytes += QByteArray::fromBase64(Word.mid(10, Word.size() - 12));
    }
    return QString::fromUtf8(Bytes);
}

QByteArray EncodedHeaderText(const QString& Text)
{
    bool Plain = true;
    // Text of characters 32 to 126 goes out as it is; a single other character has the whole text
    // encoded.
    for (const QChar C : Text)
        Plain = Plain && C.unicode() >= 32 && C.unicode() < 127;
    if (Plain)
        return Text.toLatin1();
    // Whole characters per word, each word within the 75 characters a header word may take.
    QByteArray Out, Chunk;
    const auto Flush = [&] {
        if (Chunk.isEmpty())
            return;
        // Further words go on a folded line, which begins with a blank so that it counts as part
        // of the same header.
        if (!Out.isEmpty())
            Out += "\r\n ";
        Out += "=?UTF-8?B?" + Chunk.toBase64() + "?=";
        Chunk.clear();
    };
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // A surrogate pair is converted as one character; its halves taken singly would not give
        // valid UTF-8.
        qsizetype Length = Text[i].isHighSurrogate() && i + 1 < Text.size() ? 2 : 1;
        const QByteArray Bytes = Text.mid(i, Length).toUtf8();
        i += Length - 1;
        // 45 bytes make 60 base64 characters, and with the 12 around them a word has 72, below the
        // limit of 75.
        if (Chunk.size() + Bytes.size() > 45)
            Flush();
        Chunk += Bytes;
    }
    Flush();
    return Out;
}

bool IsPlainEmailAddress(const QString& Address)
{
    if (Address.isEmpty() || Address.count(QLatin1Char('@')) != 1 || Address.startsWith(QLatin1Char('@'))
        || Address.endsWith(QLatin1Char('@')))
        return false;
    // Blanks, control characters and the signs that separate, quote or bracket addresses are
    // refused, so the text cannot hold a second address or a display name. Other characters pass,
    // and no dot is asked for: "a@b" is accepted.
    for (const QChar C : Address)
        if (C.unicode() <= 32 || C.unicode() == 127 || QStringLiteral(",;<>\"()[]\\").contains(C))
            return false;
    return true;
}

QString SMTPCAFile()
{
    if (VersionDataArea.isEmpty())
        return QString();
    const TIniFile Ini(JoinPath(VersionDataArea, SettingsIniName), TFileKind::SettingsIni);
    return Ini.ReadString(EmailSettingsSection, SMTPCAFileKey, QString()).trimmed();
}

bool TMyidMessage::SaveToFile(const QString& FileName)
{
    QByteArray Bytes = ToBytes();
    // The flags line goes last among the headers, once.
    const qsizetype HeadEnd = Bytes.indexOf("\r\n\r\n");
    // The place is just behind the last header's line break and before the empty line. Only the
    // stored copy gets this line; the mail that is sent comes from ToBytes without it.
    Bytes.insert(HeadEnd + 2, QByteArray("Flags:") + (Seen ? "mfSeen" : "") + "\r\n");
    // A disk that cannot take the message leaves the copy before it whole, and none cut short.
    try {
        SafeWriteFile(FileName, [&Bytes](QIODevice& Device) { Device.write(Bytes); });
    } catch (const EInOutError&) {
        return false;
    }
    // The stored size, flags line included, becomes the base of the progress percentages.
    WorkTotal = QFileInfo(FileName).size();
    return true;
}

bool TMyidMessage::LoadFromFile(const QString& FileName, bool HeadersOnly)
{
    const TBoundedFile File = ReadFileOfKind(FileName, TFileKind::EmailMessage);
    if (!File.Read)
        return false;
    const QByteArray& Bytes = File.Bytes;
    const qsizetype HeadEnd = Bytes.indexOf("\r\n\r\n");
    if (HeadEnd < 0)
        return false;
    // Headers, a folded line joined to the one before it.
    QList<QByteArray> Headers;
    for (const QByteArray& Line : Bytes.left(HeadEnd).split('\n')) {
        const QByteArray Clean = Line.endsWith('\r') ? Line.chopped(1) : Line;
        // The line break and leading blank are kept in the joined header, because
        // DecodedHeaderText separates the encoded words at the line breaks.
        if ((Clean.startsWith(' ') || Clean.startsWith('\t')) && !Headers.isEmpty())
            Headers.last() += "\r\n" + Clean;
        else
            Headers << Clean;
    }
    // A file without a flags line counts as unseen. The other fields keep their earlier values
    // when their header is absent, so a fresh object is needed to tell what the file really holds.
    Seen = false;
    for (const QByteArray& Header : Headers) {
        const qsizetype Colon = Header.indexOf(':');
        if (Colon < 0)
            continue;
        const QByteArray Name = Header.left(Colon);
        const QByteArray Value = Header.mid(Colon + 1).trimmed();
        if (Name == "Date")
            Date = QDateTime::fromString(QString::fromLatin1(Value), Qt::RFC2822Date);
        else if (Name == "From")
            Sender = QString::fromUtf8(Value);
        else if (Name == "To")
            Recipient = QString::fromUtf8(Value);
        else if (Name == "Subject")
            Subject = DecodedHeaderText(Value);
        else if (Name == "Flags")
            Seen = Value == "mfSeen";
        else if (Name == "Delivered-To")
            BlindCopy = QString::fromUtf8(Value);
    }
    // Html is left untouched here, so a message read this way must not be taken as having an empty
    // page.
    if (HeadersOnly)
        return true;
    // The page is the second part: quoted-printable bytes in the code page its head names.
    const QByteArray Marker = "--" + Boundary + "\r\n";
    // Searching from one past the first marker finds the second. Without a first marker the search
    // starts again at 0 and fails too, so one test covers both cases. The header fields have
    // already been filled when this returns false.
    const qsizetype Second = Bytes.indexOf(Marker, Bytes.indexOf(Marker) + 1);
    if (Second < 0)
        return false;
    const qsizetype BodyStart = Bytes.indexOf("\r\n\r\n", Second);
    const qsizetype BodyEnd = Bytes.indexOf("\r\n--" + Boundary, BodyStart);
    if (BodyStart < 0 || BodyEnd < 0)
        return false;
    // The 4 skips the empty line ahead of the body: with BodyStart 100 and BodyEnd 150, the 46
    // bytes from 104 are decoded.
    Html = AnsiToText(QuotedPrintableDecoded(Bytes.mid(BodyStart + 4, BodyEnd - BodyStart - 4)));
    return true;
}

QByteArray TMyidMessage::ToBytes() const
{
    QByteArray Out;
    Out += "Date: " + DateHeader(Date) + "\r\n";
    Out += "From: " + Sender.toUtf8() + "\r\n";
    Out += "To: " + Recipient.toUtf8() + "\r\n";
    Out += "Subject: " + EncodedHeaderText(Subject) + "\r\n";
    Out += "MIME-Version: 1.0\r\n";
    // The doubled line break ends the headers; SaveToFile and LoadFromFile both find the end of
    // the head by it.
    Out += "Content-Type: multipart/alternative; boundary=\"" + Boundary + "\"\r\n\r\n";
    // In multipart/alternative the preferred form comes last, so the plain text precedes the page.
    // LoadFromFile also counts on the page being second.
    Out += Part("text/plain", "us-ascii", EmailPlainText.toLatin1());
    // The page is written in the code page its head names: its bytes go as they are.
    Out += Part("text/html", "windows-1252", TextToAnsi(Html));
    Out += "--" + Boundary + "--\r\n";
    return Out;
}

void TMyidMessage::SMTPWork(int64_t Sent)
{
    // Without a known size there is no percentage, and the division below would be by zero.
    if (WorkTotal == 0)
        return;
    const int64_t Percent = Sent * 100 / WorkTotal;
    // A line is written only after a rise of ten points since the last one. Of 50000 bytes, 4000
    // are 8% and stay silent, 5500 are 11% and are shown, and the next line comes at 21% or more.
    if (Percent < LastTotalSent + 10)
        return;
    AddEmailStatus(PreStatus + QLatin1Char(' ') + GroupedNumber(Sent) + QStringLiteral(" (") + QString::number(Percent)
                   + QStringLiteral("%)"));
    LastTotalSent = Percent;
}

bool PerformSendEmail(const QString& Account, TMyidMessage& Message, const QString& Host, bool Secure, const QString& Password,
                      const QString& UserName, const std::optional<QString>& CAFile)
{
    const QString P = (Account.trimmed().isEmpty() ? QString() : QStringLiteral("Account-") + Account) + QLatin1Char(' ')
                      + Message.Subject.left(20) + QStringLiteral("...") + Message.Recipient;
    // A line break or a second address in a header would let the text write further headers.
    if (!IsPlainEmailAddress(Message.Sender) || !IsPlainEmailAddress(Message.Recipient) || Message.Subject.contains(QLatin1Char('\r'))
        || Message.Subject.contains(QLatin1Char('\n'))) {
        LogText(QStringLiteral("PerformSendEmail"), QStringLiteral("refused: the sender or recipient is not one plain address, or the subject holds a line break"));
        AddEmailStatus(QStringLiteral(" Not sent: the sender or recipient is not one plain e-mail address"));
        return false;
    }
    AddEmailStatus(P + QStringLiteral(" Sending..."));
    Message.PreStatus = P;
    Message.LastTotalSent = 0;

    TSmtpSettings Settings;
    Settings.Secure = Secure;
    Settings.UserName = UserName;
    Settings.Password = Password;
    // A value passed in is used even if it is empty; the settings file is read only when none was
    // passed.
    Settings.CAFile = CAFile ? *CAFile : SMTPCAFile();
    // Lets the transport see a stop while a session is running, not just between attempts.
    Settings.Abort = &SendingStopped;
    bool Connected = false, Sent = false;
    QString Error;
    // An address that cannot be split skips all attempts and goes straight to the failure line at
    // the end.
    if (!TSmtpTransport::SplitAddress(Host, Settings.Host, Settings.Port)) {
        Error = QStringLiteral("not a server address");
    } else {
        TSmtpTransport Transport(Settings);
        // Built once, so each attempt sends the same bytes.
        const QByteArray Bytes = Message.ToBytes();
        // The progress texts count against the stored copy's size, or without one against the
        // size of what is sent.
        if (Message.WorkTotal == 0)
            Message.WorkTotal = Bytes.size();
        // Each attempt is one session with the server, the mail sent in the session that
        // reached it: a server that counts sessions sees one per mail. Attempts that do not
        // reach the server are attempts to connect; once one has, those that fail are attempts
        // to send.
        int ConnectAttempt = 1, SendAttempt = 1;
        const auto SendingText = [&] {
            return P + (SendAttempt == 1 ? QStringLiteral(" Sending...")
                                         : QStringLiteral(" Sending... (attempt %1 of %2)").arg(SendAttempt).arg(EmailAttempts));
        };
        AddEmailStatus(P + QStringLiteral(" Connecting..."));
        while (!SendingStopped) {
            // In the session that first connects, the callback writes this line; here it is
            // written for the repeats after that.
            if (Connected)
                AddEmailStatus(SendingText());
            // Each attempt sends from the first byte again, so its progress has to start from 0 or
            // the early lines would be missing.
            Message.LastTotalSent = 0;
            Sent = Transport.Send(Message.Sender, {Message.Recipient}, Bytes,
                                  [&] {
                                      // Connected stays true for the rest of the call, so
                                      // "Connected." is shown once and later failures count as
                                      // attempts to send.
                                      if (Connected)
                                          return;
                                      Connected = true;
                                      AddEmailStatus(P + QStringLiteral(" Connected."));
                                      AddEmailStatus(SendingText());
                                  },
                                  [&Message](int64_t Count) { Message.SMTPWork(Count); });
            Error = Transport.Error();
            if (Sent)
                break;
            if (Connected) {
                // Both counters start at 1 and are raised after a failure. With a limit of 3, two
                // failed connections and then three failed sends make five sessions at most.
                if (++SendAttempt > EmailAttempts)
                    break;
            } else {
                if (++ConnectAttempt > EmailAttempts) {
                    AddEmailStatus(P + QStringLiteral(" Failed to connect to SMTP server: ") + Host + QLatin1Char(' ') + Error);
                    break;
                }
                AddEmailStatus(P + QStringLiteral(" Connecting... (attempt %1 of %2)").arg(ConnectAttempt).arg(EmailAttempts));
            }
        }
    }
    // When no connection was made, this line follows the one about the failed connection, so the
    // status list always ends with the result of the send.
    if (!Sent)
        AddEmailStatus(P + QStringLiteral(" Failed to send to SMTP server: ") + Host + QLatin1Char(' ') + Error);
    else
        AddEmailStatus(P + QStringLiteral(" Sent."));
    return Sent;
}
