/*
 * Turns the race result files of the meeting folder into one XML text and delivers it to the
 * results service in three posts. UploadMeetingToMyLaps builds the document on the calling thread,
 * gives up on an empty document or a blank address, and otherwise hands over to
 * RunMyLapsExchangeInBackground. That runs RunMyLapsExchange on a worker thread and passes its
 * progress texts back as queued events. The posts depend on each other: the cookie of the first
 * goes into the path of the next two, and each step that fails ends the exchange with false. The
 * settings globals are copied into a TMyLapsAccount beforehand, so the exchange takes its settings
 * from that copy.
 */
#include "output/MyLapsUpload.h"

#include "kit/tvLog.h"
#include "model/CredentialStore.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "output/OutputServices.h"
#include "platform/HttpsClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <thread>

QString ResultsServiceAddress;
QString ResultsServiceCAFile;
// Starts as the header's default; that inline constant stands earlier in this translation unit, so
// it is initialized before it is copied here.
QString ResultsServiceVendorID = DefaultResultsServiceVendorID;
QString ResultsServicePackageID = DefaultResultsServicePackageID;
QString ResultsServiceUsercode = DefaultResultsServiceUsercode;

// MyLapsAccountFromSettings does not read these two; it takes the user code and password as
// arguments.
QString MyLapsUsercode;
QString MyLapsPassword;
bool MyLapsRememberLogon = false;

namespace {

const QString MyLapsUploadLogName = QStringLiteral("MyLapsUpload");
// Goes with all three posts. The first two bodies are encoded fields, while the upload's body is
// the XML text as it stands.
const QByteArray FormContentType = QByteArrayLiteral("application/x-www-form-urlencoded");
const QString CrLf = QStringLiteral("\r\n");

QString Quoted(const QString& Text) { return QLatin1Char('"') + Text + QLatin1Char('"'); }

// An attribute value: "&", "<" and the double quote as entities, so any name leaves the
// document well-formed.
QString AttributeValue(const QString& Text)
{
    // For example, A&B "x" becomes A&amp;B &quot;x&quot;, with the outer quotes added at the end.
    // Each character is looked at once, so the "&" of an entity just written is not escaped again.
    QString Result;
    Result.reserve(Text.size());
    for (const QChar C : Text) {
        if (C == QLatin1Char('&'))
            Result += QStringLiteral("&amp;");
        else if (C == QLatin1Char('<'))
            Result += QStringLiteral("&lt;");
        else if (C == QLatin1Char('"'))
            Result += QStringLiteral("&quot;");
        else
            Result += C;
    }
    return Quoted(Result);
}

// Leaves UPLOAD, EVENT and GROUP open. BuildMyLapsDocument appends the runs and then the three
// closing tags, so a change to the nesting here needs the same change there.
QString DocumentHead()
{
    return QStringLiteral("<UPLOAD>") + CrLf + QStringLiteral("  <EVENT ") + CrLf + QStringLiteral("    TrackName=")
           + AttributeValue(OwnerName) + CrLf + QStringLiteral("    EventName=") + AttributeValue(MeetingDescription)
           + QStringLiteral(" EventData=") + Quoted(QString()) + QStringLiteral(" EventSport=") + Quoted(QStringLiteral("5"))
           + QStringLiteral(">") + CrLf + QStringLiteral("    <GROUP NAME=") + Quoted(QStringLiteral("Test")) + QStringLiteral(">");
}

// The run of one race: its name, start time and a result for each position held.
QString RunElement(const TResizeRunRace& Race)
{
    QString Text = QStringLiteral("      <RUN Name=") + AttributeValue(MyLapsRunName(Race.RndNo)) + QStringLiteral(" RunDateTime=")
                   + AttributeValue(Race.Time) + QStringLiteral(">");
    // Cars are numbered from 1 in the columns of Drivers[0], which is dereferenced unchecked, so
    // the race must hold that entry.
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    const int CarCount = int(Cars.Name.GetLength());
    // Without preferences the limit is 0 and the run is written with no results.
    const int MaximumCars = LivePreferences ? LivePreferences->MaximumCarsInRace : 0;
    // Results come out in finishing order by searching the cars for each position in turn. With
    // car 1 at position 2, car 2 at position 1 and car 3 at position 0, car 2 is written first,
    // then car 1, and car 3 is left out. A position nobody holds is skipped, as is any position
    // above MaximumCars.
    for (int Position = 1; Position <= MaximumCars; ++Position) {
        for (int Car = 1; Car <= CarCount; ++Car) {
            if (Cars.RacePosition.GetValue(Car) != Position)
                continue;
            Text += QStringLiteral("        <RESULT DisplayName=") + AttributeValue(Cars.Name.GetValue(Car)) + QStringLiteral(" Laps=")
                    + Quoted(QString::number(Cars.LapsDone.GetValue(Car))) + QStringLiteral(" BestTm=")
                    + Quoted(MyLapsBestTime(Cars.BestLap.GetValue(Car))) + QStringLiteral(" Transponder1=")
                    + Quoted(QString::number(Cars.AMBrc.GetValue(Car))) + QStringLiteral(" />");
            // One result per position: if two cars carry the same position, only the
            // lower-numbered one is written.
            break;
        }
    }
    return Text + QStringLiteral("      </RUN>");
}

// The session cookie written into a path: characters a path may carry stay, the rest are
// percent-encoded, so that a server's cookie cannot reshape the address.
QByteArray CookiePathText(const QByteArray& Cookie)
{
    // "=" stays, so a name=value pair keeps its shape, while "/", "?", "#" and "%" are encoded:
    // "S=a/b" becomes "S=a%2Fb".
    return Cookie.toPercentEncoding("!$&'()*+,;=:@");
}

// The cut is made in bytes before decoding. The markers AuthOk=1, DataOk=1 and ResultURL= are
// therefore found only within the first 1000 bytes of a reply.
QString ReplyText(const THttpsReply& Reply) { return QString::fromUtf8(Reply.Body.left(MyLapsReplyLimit)); }

// A reply stopped at its bound is told in its own words before the failure's line.
void TellReplyOverBound(const THttpsReply& Reply, const TMyLapsProgress& Progress)
{
    if (Reply.OverLimit)
        Progress(Reply.Error);
}

} // namespace

QString ResultsServiceDefaultPassword()
{
    // An empty answer from the credential store counts as no kept password, and the default takes
    // its place.
    const QString Kept = ReadCredential(InstallationCredentialSet, ResultsServicePasswordField);
    return Kept.isEmpty() ? DefaultResultsServicePassword : Kept;
}

// Walks the text by UTF-16 unit and picks the form by code. Without Plus, "a é" gives "a%20%E9",
// since é is code 233 and fits one byte, while "€" gives its three UTF-8 bytes, "%E2%82%AC".
QString MyLapsUrlEncode(const QString& Text, bool Plus)
{
    QString Result;
    // Padding to two digits keeps small codes readable as a pair: 10 becomes "%0A", not "%A".
    const auto Hex = [&Result](uint Code) { Result += QStringLiteral("%%1").arg(Code, 2, 16, QLatin1Char('0')).toUpper(); };
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar C = Text[i];
        const char16_t Code = C.unicode();
        if ((Code >= u'A' && Code <= u'Z') || (Code >= u'a' && Code <= u'z') || (Code >= u'0' && Code <= u'9') || Code == u'-'
            || Code == u'.' || Code == u'_') {
            Result += C;
        } else if (Code == u' ') {
            Result += Plus ? QStringLiteral("+") : QStringLiteral("%20");
        } else if (Code <= 255) {
            Hex(Code);
        } else {
            // A character beyond one byte goes as the bytes of its UTF-8 form (a surrogate pair
            // together).
            const qsizetype Length = C.isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate() ? 2 : 1;
            for (const char Byte : Text.mid(i, Length).toUtf8())
                Hex(uint(uchar(Byte)));
            // The loop's own step passes the first unit; this passes the second of a surrogate
            // pair, which has already been written. For a single unit it adds 0.
            i += Length - 1;
        }
    }
    return Result;
}

QString MyLapsRunName(int Round)
{
    // The round equal to NumberOfHeatRounds is still a heat; the next one is "Final1".
    if (Round > NumberOfHeatRounds)
        return QStringLiteral("Final") + QString::number(Round - NumberOfHeatRounds);
    return QStringLiteral("Heat") + QString::number(Round);
}

QString MyLapsBestTime(int32_t Milliseconds)
{
    // Format 'g' counts significant digits and drops trailing zeros: 12345 gives "12.345", 12300
    // gives "12.3", and 1234567 gives "1234.57".
    return IsLapTimeSet(Milliseconds) ? QString::number(Milliseconds / 1000.0, 'g', 6) : QString();
}

// An empty result means that no file was found. Files that exist but cannot be read are skipped
// one by one, so if none can be read the result is still a document, with a GROUP that holds no
// run.
QByteArray BuildMyLapsDocument(const QString& Folder, const TMyLapsProgress& Progress)
{
    LogEnter(QStringLiteral("BuildMyLapsDocument"));
    Progress(MyLapsCreatingText);
    const QStringList Files = Folder.isEmpty() ? QStringList() : RaceResultFilesIn(Folder);
    if (Files.isEmpty())
        return {};
    QString Document = DocumentHead();
    for (const QString& File : Files) {
        const QString Name = QFileInfo(File).fileName();
        Progress(QStringLiteral("Reading ") + Name + QStringLiteral("..."));
        std::unique_ptr<TResizeRunRace> Race;
        // A failed load can still leave a race object behind, as OutputCall::LoadRaceResult does
        // while its service is unset. The answer has to be tested as well as the pointer.
        const bool Read = OutputCall::LoadRaceResult(Race, File);
        if (!Read || !Race) {
            // Part of a damaged file would publish wrong results under the race's name.
            Progress(QStringLiteral("Could not read ") + Name + QStringLiteral(" - left out"));
            LogText(MyLapsUploadLogName, QStringLiteral("unreadable, left out: ") + File);
            continue;
        }
        // Must come before RunElement, which selects and orders the cars by RacePosition.
        OutputCall::GetPos(*Race);
        Progress(MyLapsWritingText);
        Document += RunElement(*Race);
    }
    Progress(MyLapsCompletingText);
    // Closes, innermost first, the elements DocumentHead left open.
    Document += QStringLiteral("    </GROUP>") + QStringLiteral("  </EVENT>") + QStringLiteral("</UPLOAD>");
    Progress(MyLapsCreatedText);
    // The text has no XML declaration, and XML without one is read as UTF-8 by default.
    return Document.toUtf8();
}

TMyLapsAccount MyLapsAccountFromSettings(const QString& Usercode, const QString& Password)
{
    TMyLapsAccount Account;
    Account.Address = ResultsServiceAddress;
    Account.CAFile = ResultsServiceCAFile;
    Account.VendorID = ResultsServiceVendorID;
    Account.PackageID = ResultsServicePackageID;
    // The owner name serves twice: here as an identifier in the sign-in fields, and in
    // DocumentHead as the TrackName.
    Account.PackageUID = OwnerName;
    Account.Usercode = Usercode;
    Account.Password = Password;
    return Account;
}

// Each stage that fails writes a log line, hands out a progress text and returns false at once.
// True needs both a session cookie and the markers AuthOk=1 and DataOk=1. Progress is called on
// whichever thread runs this.
bool RunMyLapsExchange(const TMyLapsAccount& Account, const QByteArray& Document, const TMyLapsProgress& Progress)
{
    LogEnter(QStringLiteral("RunMyLapsExchange"));
    THttpsClientSettings Settings;
    Settings.Address = Account.Address;
    Settings.CAFile = Account.CAFile;
    // This is the larger of two limits: 65536 bytes stop a reply, while the 1000 given with each
    // post is also how far ReplyText reads.
    Settings.ReplyLimit = MyLapsReplyBound;
    THttpsClient Client(Settings);

    Progress(MyLapsContactingText);
    // These fields are sent twice: alone to open the session, then again in front of the user code
    // and password.
    const QString SignInFields = QStringLiteral("VendorID=") + MyLapsUrlEncode(Account.VendorID, false) + QStringLiteral("&PackageID=")
                                 + MyLapsUrlEncode(Account.PackageID, false) + QStringLiteral("&PackageUID=")
                                 + MyLapsUrlEncode(Account.PackageUID, false);
    // The sign-in's own failure does not count: only whether it opened a session.
    const THttpsReply SignIn = Client.Post(MyLapsSignInPath, SignInFields.toUtf8(), FormContentType, MyLapsReplyLimit);
    const QByteArray SetCookie = SignIn.Header(QByteArrayLiteral("Set-Cookie"));
    // Only the part before the first ";" is the cookie itself; the attributes after it are
    // dropped. "S=ab12; Path=/" leaves "S=ab12", and a header without ";" is taken whole.
    const qsizetype End = SetCookie.indexOf(';');
    const QByteArray Cookie = End < 0 ? SetCookie : SetCookie.left(End);
    // A sign-in whose reply never ended opened no session worth the account.
    if (Cookie.isEmpty() || SignIn.OverLimit) {
        LogText(MyLapsUploadLogName, QStringLiteral("sign-in gave no session: ") + (SignIn.Error.isEmpty() ? QStringLiteral("no cookie") : SignIn.Error));
        TellReplyOverBound(SignIn, Progress);
        Progress(MyLapsConnectFailedText);
        return false;
    }
    // The cookie is the session's secret: it is neither shown nor logged.
    LogText(MyLapsUploadLogName, QStringLiteral("session opened"));
    Progress(MyLapsConnectedText);
    Progress(MyLapsLoggingInText);

    // The session travels in the path, as in "signin.jsp;S=ab12", and not in a Cookie header set
    // here. Both later posts need this suffix.
    const QByteArray SessionSuffix = ';' + CookiePathText(Cookie);
    const QString LogInFields = SignInFields + QStringLiteral("&loginName=") + MyLapsUrlEncode(Account.Usercode, false)
                                + QStringLiteral("&loginPass=") + MyLapsUrlEncode(Account.Password, false);
    const THttpsReply LogIn = Client.Post(MyLapsSignInPath + SessionSuffix, LogInFields.toUtf8(), FormContentType, MyLapsReplyLimit);
    if (!LogIn.Ok()) {
        LogText(MyLapsUploadLogName, QStringLiteral("log-in post failed: ") + LogIn.Error);
        TellReplyOverBound(LogIn, Progress);
        Progress(MyLapsPostFailedText);
        return false;
    }
    // A post that went through is not yet a log-in: the service's verdict is in the reply's text,
    // compared with exact case.
    if (!ReplyText(LogIn).contains(QStringLiteral("AuthOk=1"))) {
        LogText(MyLapsUploadLogName, QStringLiteral("log-in refused"));
        Progress(MyLapsLoginFailedText);
        return false;
    }
    Progress(MyLapsAuthReceivedText);
    Progress(MyLapsLoggedInText);

    LogTextNumber(MyLapsUploadLogName, QStringLiteral("upload bytes"), int32_t(Document.size()));
    const THttpsReply Upload = Client.Post(MyLapsUploadPath + SessionSuffix, Document, FormContentType, MyLapsReplyLimit);
    if (!Upload.Ok()) {
        LogText(MyLapsUploadLogName, QStringLiteral("upload post failed: ") + Upload.Error);
        TellReplyOverBound(Upload, Progress);
        Progress(MyLapsPostFailedText);
        return false;
    }
    const QString Reply = ReplyText(Upload);
    if (!Reply.contains(QStringLiteral("DataOk=1"))) {
        LogText(MyLapsUploadLogName, QStringLiteral("upload refused"));
        Progress(MyLapsUploadFailedText);
        return false;
    }
    Progress(MyLapsDataOkText);
    Progress(MyLapsDataSentText);
    // Everything after the key is taken as the address, up to the end of the text read, with outer
    // blanks and line ends trimmed. A reply without the key still counts as a completed upload.
    const QString UrlKey = QStringLiteral("ResultURL=");
    const qsizetype At = Reply.indexOf(UrlKey);
    if (At >= 0)
        Progress(MyLapsYourUrlText + Reply.mid(At + UrlKey.size()).trimmed());
    LogText(MyLapsUploadLogName, QStringLiteral("upload completed"));
    Progress(MyLapsCompletedText);
    return true;
}

bool RunMyLapsExchangeInBackground(const TMyLapsAccount& Account, const QByteArray& Document, const TMyLapsProgress& Progress)
{
    // Every text and the end travel as events to Context, in the order they were posted, so the
    // last text is handed on before the wait ends.
    QObject Context;
    // Context and Loop are created before the worker, which refers to both, and they belong to the
    // calling thread, so events posted to Context are run there.
    QEventLoop Loop;
    bool Result = false;
    std::thread Worker([&] {
        const auto Post = [&Context, &Progress](const QString& Text) {
            // Text is captured by value because the worker's string may be gone when the event
            // runs. Progress can stay a reference, since the caller's object outlives the wait
            // below.
            QMetaObject::invokeMethod(&Context, [Text, &Progress] { Progress(Text); }, Qt::QueuedConnection);
        };
        const bool Done = RunMyLapsExchange(Account, Document, Post);
        // Result is written on the calling thread, not by the worker, so it needs no lock. As the
        // quit is itself a queued event, a worker that finishes very early cannot quit the loop
        // before exec has started.
        QMetaObject::invokeMethod(&Context, [&Loop, &Result, Done] {
            Result = Done;
            Loop.quit();
        }, Qt::QueuedConnection);
    });
    Loop.exec();
    // Required even though the work is done: destroying a std::thread that has not been joined
    // terminates the program.
    Worker.join();
    return Result;
}

bool UploadMeetingToMyLaps(const TMyLapsAccount& Account, const TMyLapsProgress& Progress)
{
    // The document comes first, so a meeting without race files ends after the "Creating" text and
    // the missing address is not mentioned.
    const QByteArray Document = BuildMyLapsDocument(SaveDirectory, Progress);
    if (Document.isEmpty())
        return false;
    if (Account.Address.trimmed().isEmpty()) {
        Progress(MyLapsNoAddressText);
        return false;
    }
    return RunMyLapsExchangeInBackground(Account, Document, Progress);
}
