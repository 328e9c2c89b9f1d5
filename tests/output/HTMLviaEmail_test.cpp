/*
 * Checks the mailing of drivers' result pages against a scripted SMTP server on the loopback
 * address. A test starts the server in one of its modes and queues a page; a background thread
 * then stores a copy in TempFiles, connects, sends and reports its steps as status texts.
 * StatusTexts gathers these until the mail has ended, and the test compares them with what the
 * server wrote in the mail folder. Folders, preferences and status list are shared globals, so
 * SetUp fills them before the thread starts and TearDown stops the thread before restoring them.
 * The last tests store and load messages without a server.
 */
#include "output/HTMLviaEmail.h"

#include "kit/tvCodePage.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingResultsServices.h"
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/ShellServices.h"
#include "output/EmailStatus.h"
#include "output/OutputServices.h"
#include "output/SendEmail.h"
#include "output/PrintSettings.h"
#include "output/WebPublishing.h"
#include "model/RunRaceTables.h"
#include "results/IndividualResults.h"
#include "platform/WindowMessages.h"

#include "model/MeetingStateTest.h"
#include "support/FailingFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>
#include <optional>

namespace {


// Two letters outside ASCII, so a wrong conversion shows in the page, the subject or the stored
// copy.
const QString Jose = QStringLiteral("Jos\u00e9 M\u00fcller");

// Sets up one driver for whom the conditions for a mail hold: an address in the database, an entry
// in race 1 that asks for mail, and the preferences switched on. A test then needs to change just
// the condition it is about.
class HTMLviaEmailTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        ClearEmailStatus();
        FServices.emplace(OutputServices, MeetingLayerOutputServices());
        FTarget.emplace(MainWindowTarget, QPointer<QObject>(&Main));
        // TearDown restores these by position: 0 is TempFiles, 1 is VersionDataArea. Keep both
        // lists in the same order.
        FOld = {TempFiles, VersionDataArea};
        TempFiles = Path(QStringLiteral("Temporary Files"));
        VersionDataArea = Path(QStringLiteral("data"));
        QDir().mkpath(VersionDataArea);
        QDir().mkpath(Path(QStringLiteral("mail")));
        DatabaseLoaded = true;
        AddDriver(1, Jose, QStringLiteral("jose@example.org"));
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceEntries->Name.SetValue(1, 1, Jose);
        RaceEntries->SendHTMLviaEmail.SetValue(1, 1, true);
        TPreferences& P = *LivePreferences;
        P.HTMLviaLANUse = true;
        P.HTMLIndividualDriver = QLatin1Char('A');
        P.HTMLviaEmailSendEmails = true;
        P.HTMLviaEmailSMTPReplyTo = QStringLiteral("club@example.org");
        P.HTMLviaEmailSMTPAuthenticate = false;
        PageFile = Path(QStringLiteral("page.html"));
        // The page is written in ANSI bytes and holds the name twice, in the heading and in the
        // text. This lets a test see that the heading style goes to the first occurrence and not
        // to the second.
        WriteFileBytes(PageFile, TextToAnsi(QStringLiteral("<HTML>\r\n<SPAN CLASS=\"Heading\">Driver: Buggy ") + Jose
                                            + QStringLiteral("</SPAN><BR><BR>\r\n<P>") + Jose + QStringLiteral(" fastest</P>\r\n")));
        // Comes last because it starts the sending thread, which works with the folders,
        // preferences and tables filled above.
        SetupHTMLviaEmail();
    }
    void TearDown() override
    {
        // Must come first: the thread still works with the server, the folders and the status
        // target released below. Some tests have already shut it down themselves, so a second call
        // has to do nothing.
        ShutdownHTMLviaEmail();
        // A test without a server, or one whose server has ended, has nothing to kill. The wait is
        // limited to 5 seconds so that a stuck process can't hold up the run.
        if (Server.state() != QProcess::NotRunning) {
            Server.kill();
            Server.waitForFinished(5000);
        }
        DatabaseLoaded = false;
        TempFiles = FOld[0];
        VersionDataArea = FOld[1];
        // The seams are ended in the reverse order of their making, after the thread that reports
        // through them has stopped.
        FTarget.reset();
        FServices.reset();
        ClearEmailStatus();
        TMeetingStateTest::TearDown();
    }
    // Overwrites record d, so a test can call it again to put a changed driver back.
    static void AddDriver(int d, const QString& Name, const QString& Address)
    {
        DriverDatabase->DriverData.Name.SetValue(d, Name);
        DriverDatabase->DriverData.EmailAddress.SetValue(d, Address);
    }
    // Runs the Python SMTP script in the given mode, with the mail folder as the place for its
    // records, and points the address preference at the port it got. Call it before queueing a
    // page. Extra goes to the script after the folder; the TLS test passes its certificate and key
    // there.
    int StartServer(const QString& Mode, const QStringList& Extra = {})
    {
        const int Port = StartPythonServer(Server, Path(QStringLiteral("smtp.py")), TestSMTPServerScript,
                                           QStringList{Mode, Path(QStringLiteral("mail"))} + Extra);
        // ASSERT_GT can't be used in a function that returns a value, so a server that did not
        // start marks the test as failed but does not stop it here.
        EXPECT_GT(Port, 0) << "the SMTP server did not start";
        LivePreferences->HTMLviaEmailSMTPAddress = QStringLiteral("127.0.0.1:%1").arg(Port);
        return Port;
    }
    // The status texts until one ends with an ending text (or the time runs out), prefix removed.
    QStringList StatusTexts(int Endings = 1, int TimeoutMs = 60000)
    {
        // Progress describes one call only. A test that calls this twice must read it in between
        // or lose the first values.
        Progress.clear();
        QStringList Texts;
        QElapsedTimer Clock;
        Clock.start();
        int Ended = 0;
        // On a timeout the texts gathered so far are returned, so the caller's comparison fails
        // and shows how far the mail came.
        while (Ended < Endings && Clock.elapsed() < TimeoutMs) {
            // No event loop runs in these tests, so messages posted to Main are delivered by hand;
            // otherwise its count would stay at zero.
            QCoreApplication::sendPostedEvents(&Main);
            QString Text;
            if (!NextEmailStatus(Text)) {
                QThread::msleep(20);
                continue;
            }
            // A status text opens with the cut subject and the recipient. The address has 16
            // characters, so skipping them after its position leaves the step with its leading
            // space, for example " Connecting...". A text without the address is kept whole.
            const qsizetype Cut = Text.indexOf(QStringLiteral("jose@example.org"));
            const QString Step = Cut >= 0 ? Text.mid(Cut + 16) : Text;
            // Progress texts are kept apart: how many come depends on how the bytes are handed over.
            static const QRegularExpression ProgressText(QStringLiteral("^ [0-9,]+ \\(([0-9]+)%\\)$"));
            // For example " 1,234 (45%)" adds 45 to Progress and leaves Texts unchanged.
            const QRegularExpressionMatch Match = ProgressText.match(Step);
            if (Match.hasMatch())
                Progress << Match.captured(1).toInt();
            else
                Texts << Step;
            // A failure to connect is not an ending, because the thread follows it with a failure
            // to send. Counting both would end the loop one text early.
            if (Text.endsWith(QStringLiteral(" Sent.")) || Text.contains(QStringLiteral(" Failed to send to SMTP server: ")))
                ++Ended;
        }
        // Delivers the messages posted since the last round, so that Main's count can be compared
        // with the number of texts.
        QCoreApplication::sendPostedEvents(&Main);
        return Texts;
    }
    // The server numbers its mails from 1. Bytes that are no JSON object give an empty object, so
    // a missing mail shows up as empty fields in the comparisons.
    QJsonObject Mail(int n) const
    {
        return QJsonDocument::fromJson(ReadFileBytes(Path(QStringLiteral("mail/%1.json").arg(n)))).object();
    }
    // Counts the *.json files only, because the server also keeps sessions.txt and auth.txt in
    // this folder.
    int MailCount() const { return int(QDir(Path(QStringLiteral("mail"))).entryList({QStringLiteral("*.json")}).size()); }
    // The copies the thread stored of the messages it took, oldest first.
    static QStringList StoredCopies()
    {
        QStringList Copies;
        // QDir::Time sorts the newest first; Reversed turns that round.
        for (const QFileInfo& File : QDir(TempFiles).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed))
            Copies << File.filePath();
        return Copies;
    }

    TMainWindowStandIn Main;  // counts the status messages that reach the main window
    QList<int> Progress;  // the percentages of the progress texts of the last StatusTexts
    QProcess Server;
    QString PageFile;

private:
    // Optional, so that the seams can begin in SetUp and end in TearDown at a chosen point, not
    // with the fixture object.
    std::optional<TScopedSeam<TOutputServices>> FServices;
    std::optional<TScopedSeam<QPointer<QObject>>> FTarget;
    QStringList FOld;
};

TEST_F(HTMLviaEmailTest, APageReachesTheDriverWithItsAccentsIntact)
{
    StartServer(QStringLiteral("plain"));
    QueueHTMLviaEmail(QStringLiteral("Buggy"), Jose, PageFile, QLatin1Char('I'));
    const QStringList Texts = StatusTexts();
    EXPECT_EQ(Texts, (QStringList{" Sending...", " Connecting...", " Connected.", " Sending...", " Sent."}));
    EXPECT_EQ(Main.Count(WM_EMAIL_STATUS), Texts.size() + Progress.size()) << "one message per status text";
    // Progress at least ten per cent apart, ending at the whole message.
    ASSERT_FALSE(Progress.isEmpty());
    // Steps of at least ten below 100 leave room for ten values at most, as in 9, 19 and so on up
    // to 99.
    EXPECT_LE(Progress.size(), 10);
    for (int i = 1; i < Progress.size(); ++i)
        EXPECT_GE(Progress[i], Progress[i - 1] + 10);
    // The stored copy (its flags line more than what is sent) is the 100 %: the whole message
    // sent ends in its last tenth, short of it.
    EXPECT_GE(Progress.last(), 90);
    EXPECT_LT(Progress.last(), 100);
    ASSERT_EQ(MailCount(), 1);
    const QJsonObject M = Mail(1);
    EXPECT_EQ(M[QStringLiteral("subject")].toString(), QStringLiteral("Tarvex Results for ") + Jose);
    EXPECT_EQ(M[QStringLiteral("from")].toString(), QStringLiteral("club@example.org"));
    EXPECT_EQ(M[QStringLiteral("rcpt")].toArray().at(0).toString(), QStringLiteral("jose@example.org"));
    const QJsonArray Parts = M[QStringLiteral("parts")].toArray();
    // An assertion, because the lines below index both parts.
    ASSERT_EQ(Parts.size(), 2);
    EXPECT_EQ(Parts[0].toObject()[QStringLiteral("type")].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(Parts[0].toObject()[QStringLiteral("text")].toString().trimmed(), EmailPlainText);
    EXPECT_EQ(Parts[1].toObject()[QStringLiteral("type")].toString(), QStringLiteral("text/html"));
    const QString Html = Parts[1].toObject()[QStringLiteral("text")].toString();
    // The span before the name's first occurrence only.
    EXPECT_TRUE(Html.contains(QStringLiteral("Driver: Buggy <span class=\"SecondHeading\">") + Jose + QStringLiteral("</SPAN>")));
    // The second occurrence of the name stays as the page had it.
    EXPECT_TRUE(Html.contains(QStringLiteral("<P>") + Jose + QStringLiteral(" fastest")));
    EXPECT_EQ(Html.count(QStringLiteral("SecondHeading")), 1);
    // The copy of the message in the temporary files, named by a GUID, reads back as the mail.
    const QStringList Copies = StoredCopies();
    ASSERT_EQ(Copies.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9a-f-]{36}\\}$")).match(QFileInfo(Copies[0]).fileName()).hasMatch())
        << qPrintable(Copies[0]);
    TMyidMessage Copy;
    ASSERT_TRUE(Copy.LoadFromFile(Copies[0], false));
    EXPECT_EQ(Copy.Subject, QStringLiteral("Tarvex Results for ") + Jose);
    EXPECT_EQ(Copy.Sender, QStringLiteral("club@example.org"));
    EXPECT_EQ(Copy.Recipient, QStringLiteral("jose@example.org"));
    EXPECT_FALSE(Copy.Seen);
    EXPECT_TRUE(Copy.Html.contains(QStringLiteral("Driver: Buggy <span class=\"SecondHeading\">") + Jose));
    // Carriage returns are removed from both sides, so the texts may differ in their line ends but
    // in nothing else.
    EXPECT_EQ(QString(Copy.Html).remove(QLatin1Char('\r')), QString(Html).remove(QLatin1Char('\r')));
    // Stored again it is the same file, byte for byte.
    EXPECT_TRUE(Copy.SaveToFile(Path(QStringLiteral("again"))));
    EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("again"))), ReadFileBytes(Copies[0]));
    EXPECT_EQ(Copy.WorkTotal, QFileInfo(Copies[0]).size());
}

TEST_F(HTMLviaEmailTest, TheDriversOwnResultsPageIsTheMail)
{
    StartServer(QStringLiteral("plain"));
    // These two globals are not saved by the fixture, so the test keeps them itself.
    const QStringList Old{HTMLviaLANTemp, HTMLviaLANFolder};
    HTMLviaLANTemp = Path(QStringLiteral("lan work"));
    HTMLviaLANFolder = Path(QStringLiteral("lan"));
    QDir().mkpath(HTMLviaLANFolder);
    TResizeRunRace Race;
    Race.Name = QStringLiteral("Buggy");
    Race.RndNo = 1;
    Race.Drivers[0]->Name.SetValue(1, Jose);
    // The lap time is in thousandths of a second: 5000 appears on the page as 5.000. The end mark
    // in the next slot closes the list of laps.
    Race.Drivers[0]->RaceTimes.SetValue(1, 0, 5000);
    Race.Drivers[0]->RaceTimes.SetValue(1, 1, TIMES_END_MARK);
    UpdateIndividualDriverResults(Race);
    const QString Page = WriteIndividualDriverHTMLFile(QStringLiteral("Buggy"), Jose);
    // Restored before the first assertion that can leave the test, so a failure doesn't pass the
    // folders on to later tests.
    HTMLviaLANTemp = Old[0];
    HTMLviaLANFolder = Old[1];
    ASSERT_FALSE(Page.isEmpty());
    QueueHTMLviaEmail(QStringLiteral("Buggy"), Jose, Page, QLatin1Char('I'));
    EXPECT_TRUE(StatusTexts().endsWith(QStringLiteral(" Sent.")));
    ASSERT_EQ(MailCount(), 1);
    const QString Html = Mail(1)[QStringLiteral("parts")].toArray()[1].toObject()[QStringLiteral("text")].toString();
    EXPECT_TRUE(Html.contains(QStringLiteral("Driver: Buggy <span class=\"SecondHeading\">") + Jose + QStringLiteral("</SPAN>")));
    // Accepts both line ends, since the text is the one the server read from the mail.
    EXPECT_TRUE(Html.contains(QStringLiteral(">\r\n5.000</TD>")) || Html.contains(QStringLiteral(">\n5.000</TD>")));
}

TEST_F(HTMLviaEmailTest, ASenderThatIsNotOnePlainAddressSendsNothing)
{
    StartServer(QStringLiteral("plain"));
    // In turn: a line break that would start a header of its own, two addresses, an address with a
    // display name, and no address.
    for (const char* Sender : {"club@example.org\r\nBcc: x@y", "a@b, c@d", "Club <club@example.org>", ""}) {
        LivePreferences->HTMLviaEmailSMTPReplyTo = QString::fromLatin1(Sender);
        QueueHTMLviaEmail(QStringLiteral("Buggy"), Jose, PageFile, QLatin1Char('I'));
        QString Text;
        QElapsedTimer Clock;
        Clock.start();
        // StatusTexts is no use here: this refusal is neither of its endings, so it would wait for
        // its full 60 seconds.
        while (!NextEmailStatus(Text) && Clock.elapsed() < 20000)
            QThread::msleep(20);
        EXPECT_EQ(Text, QStringLiteral(" Not sent: the sender or recipient is not one plain e-mail address")) << Sender;
    }
    EXPECT_EQ(MailCount(), 0);
    // A refused mail still leaves its stored copy, one for each of the four senders.
    EXPECT_EQ(StoredCopies().size(), 4);
}

TEST_F(HTMLviaEmailTest, TheStatusPrefixCutsTheSubject)
{
    StartServer(QStringLiteral("plain"));
    // A second driver needs a record, an entry and the entry's mail flag of his own before his
    // page is taken.
    AddDriver(2, QStringLiteral("Al"), QStringLiteral("al@example.org"));
    RaceEntries->Name.SetValue(1, 2, QStringLiteral("Al"));
    RaceEntries->SendHTMLviaEmail.SetValue(1, 2, true);
    QueueHTMLviaEmail(QStringLiteral("Buggy"), QStringLiteral("Al"), PageFile, QLatin1Char('I'));
    QString First;
    QElapsedTimer Clock;
    Clock.start();
    while (!NextEmailStatus(First) && Clock.elapsed() < 20000)
        QThread::msleep(20);
    // The first 20 characters of the subject are kept, so "Tarvex Results for Al" loses its last
    // letter to the dots. The address follows without a space.
    EXPECT_EQ(First, QStringLiteral(" Tarvex Results for A...al@example.org Sending..."));
}

TEST_F(HTMLviaEmailTest, AServerThatClosesTwiceGetsTheMailAtTheThirdAttempt)
{
    StartServer(QStringLiteral("closing"));
    QueueHTMLviaEmail(QStringLiteral("Buggy"), Jose, PageFile, QLatin1Char('I'));
    // The first attempt carries no number; the count appears from the second on. Two lost
    // connections add two texts and no second mail.
    EXPECT_EQ(StatusTexts(), (QStringList{" Sending...", " Connecting...", " Connecting... (attempt 2 of 5)",
                                          " Connecting... (attempt 3 of 5)", " Connected.", " Sending...", " Sent."}));
    EXPECT_EQ(MailCount(), 1);
}

// The sessions the server took, as it counted them.
int SessionCount(const QString& MailFolder)
{
    // The server writes one such line for a session. The folder is passed in because this function
    // stands outside the fixture.
    return int(ReadFileBytes(JoinPath(MailFolder, QStringLiteral("sessions.txt"))).count("session\n"));
}

TEST_F(HTMLviaEmailTest, EachMailIsOneSessionWithTheServer)
{
    StartServer(QStringLiteral("plain"));
    QueueHTMLviaEmail(QStringLiteral("Buggy"), Jose, PageFile, QLatin1Char('I'));
    EXPECT_EQ(StatusTexts(), (QStringList{" Sending...", " Connecting...", " Connected.", " Sending...", " Sent."}));
    EXPECT_EQ(MailCount(), 1);
    // Connecting and sending share one session: the " Connected." text does not come from a trial
    // connection that is closed again before the mail.
    EXPECT_EQ(SessionCount(Path(QStringLiteral("mail"))), 1);
}

// A server that takes the connection and closes it at once: the cause is told, not the error
// number of some earlier call, and each of the five attempts is one session.
TEST_F(HTMLviaEmailTest, AServerThatClosesEveryConnectionIsToldAsTheCause)
{
    StartServer(QStringLiteral("dropping"));
    QueueHTMLviaEmail(QStringLiteral("Buggy"), Jose, PageFile, QLatin1Char('I'));
    const QStringList Texts = StatusTexts();
    // Eight texts: one " Sending...", five attempts to connect, then the failure to connect at
    // index 6 and the failure to send at index 7.
    ASSERT_EQ(Texts.size(), 1 + 5 + 2) << qPrintable(Texts.join(QLatin1Char('|')));
    for (const int Line : {6, 7}) {
        EXPECT_TRUE(Texts[Line].endsWith(QStringLiteral(" connection closed by the server"))) << qPrintable(Texts[Line]);
        EXPECT_FALSE(Texts[Line].contains(QStringLiteral("errno"))) << qPrintable(Texts[Line]);
    }
    EXPECT_TRUE(Texts[6].startsWith(QStringLiteral(" Failed to connect to SMTP server: ")));
    EXPECT_EQ(SessionCount(Path(QStringLiteral("mail"))), 5);
    EXPECT_EQ(MailCount(), 0);
}

TEST_F(HTMLviaEmailTest, ARefusedMailIsTriedFiveTimesThenDropped)
{
    StartServer(QStringLiteral("reject"));
    QueueHTMLviaEmail(QStringLiteral("Buggy"), Jose, PageFile, QLatin1Char('I'));
    const QStringList Texts = StatusTexts();
    // Nine texts: three up to " Connected.", five attempts to send at indexes 3 to 7, and the
    // failure at index 8. The attempts to send are counted apart from those to connect, which is
    // why " Connecting..." appears once.
    ASSERT_EQ(Texts.size(), 3 + 5 + 1) << qPrintable(Texts.join(QLatin1Char('|')));
    EXPECT_EQ(Texts.mid(0, 5), (QStringList{" Sending...", " Connecting...", " Connected.", " Sending...", " Sending... (attempt 2 of 5)"}));
    EXPECT_EQ(Texts[7], QStringLiteral(" Sending... (attempt 5 of 5)"));
    EXPECT_TRUE(Texts[8].startsWith(QStringLiteral(" Failed to send to SMTP server: ")));
    EXPECT_EQ(MailCount(), 0);
    // The five attempts share one stored copy, and it stays after the mail is given up.
    EXPECT_EQ(StoredCopies().size(), 1);
}

TEST_F(HTMLviaEmailTest, AClosedPortFailsAfterFiveAttempts)
{
    // Listening without a port number lets the system pick a free one. Once the probe is closed
    // nothing answers there, so a connection is refused at once instead of timing out.
    QTcpServer Probe;
    ASSERT_TRUE(Probe.listen(QHostAddress::LocalHost));
    const int Port = Probe.serverPort();
    Probe.close();
    LivePreferences->HTMLviaEmailSMTPAddress = QStringLiteral("127.0.0.1:%1").arg(Port);
    QueueHTMLviaEmail(QStringLiteral("Buggy"), Jose, PageFile, QLatin1Char('I'));
    const QStringList Texts = StatusTexts();
    ASSERT_EQ(Texts.size(), 1 + 5 + 2) << qPrintable(Texts.join(QLatin1Char('|')));
    EXPECT_EQ(Texts.mid(0, 3), (QStringList{" Sending...", " Connecting...", " Connecting... (attempt 2 of 5)"}));
    EXPECT_EQ(Texts[5], QStringLiteral(" Connecting... (attempt 5 of 5)"));
    EXPECT_TRUE(Texts[6].startsWith(QStringLiteral(" Failed to connect to SMTP server: 127.0.0.1:%1 ").arg(Port)));
    // Both failures name the server address as it was set, and this one ends with the system's own
    // words for the cause.
    EXPECT_TRUE(Texts[7].startsWith(QStringLiteral(" Failed to send to SMTP server: 127.0.0.1:%1 ").arg(Port)));
    EXPECT_TRUE(Texts[7].endsWith(QStringLiteral("(Connection refused)"))) << qPrintable(Texts[7]);
    EXPECT_FALSE(Texts.contains(QStringLiteral(" Connected.")));
    EXPECT_EQ(StoredCopies().size(), 1);
}

TEST_F(HTMLviaEmailTest, TLSCarriesTheLoginAndNeverShowsThePassword)
{
    const QString Cert = Path(QStringLiteral("cert.pem")), Key = Path(QStringLiteral("key.pem"));
    // The certificate is made for this test, so nothing on the machine vouches for it until the
    // settings file names it below.
    ASSERT_TRUE(MakeLoopbackCertificate(Cert, Key));
    StartServer(QStringLiteral("tls"), {Cert, Key});
    LivePreferences->HTMLviaEmailSMTPAuthenticate = true;
    const QString Password = QStringLiteral("s3cret-Pa55");
    LivePreferences->HTMLviaEmailSMTPPassword = Password;
    // Logging is on during both sends, so that the log is among the files searched for the
    // password at the end.
    LoggingInitialise(Path(QStringLiteral("trace.log")));

    // Not trusted yet: the connection fails before any login.
    QueueHTMLviaEmail(QStringLiteral("Buggy"), Jose, PageFile, QLatin1Char('I'));
    QStringList Texts = StatusTexts();
    EXPECT_FALSE(Texts.contains(QStringLiteral(" Connected."))) << qPrintable(Texts.join(QLatin1Char('|')));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("mail/auth.txt"))));
    EXPECT_EQ(MailCount(), 0);

    // Names the certificate as a trusted authority. The thread is not restarted, so the second
    // mail has to pick the setting up while it runs.
    WriteFileBytes(JoinPath(VersionDataArea, SettingsIniName), "[Email]\r\nSMTPCAFile=" + QFile::encodeName(Cert) + "\r\n");
    QueueHTMLviaEmail(QStringLiteral("Buggy"), Jose, PageFile, QLatin1Char('I'));
    // Adds to the texts of the failed mail, so that the password check below covers both runs.
    Texts += StatusTexts();
    EXPECT_TRUE(Texts.endsWith(QStringLiteral(" Sent."))) << qPrintable(Texts.join(QLatin1Char('|')));
    EXPECT_EQ(MailCount(), 1);
    // Shows that the login did use the password. Without this, its absence elsewhere would prove
    // nothing.
    EXPECT_TRUE(ReadFileBytes(Path(QStringLiteral("mail/auth.txt"))).contains("club@example.org " + Password.toUtf8()));
    for (const QString& Text : std::as_const(Texts))
        EXPECT_FALSE(Text.contains(Password));
    EXPECT_EQ(StoredCopies().size(), 2);
    // The log is closed before the search so that its last lines are in the file when it is read.
    LoggingClose(QStringLiteral("test over"));
    // No file of the data area holds it but the server's own record of the login.
    QDirIterator Files(FTemp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int Looked = 0;
    while (Files.hasNext()) {
        const QString File = Files.next();
        ++Looked;
        if (!File.endsWith(QStringLiteral("mail/auth.txt"))) {
            EXPECT_FALSE(ReadFileBytes(File).contains(Password.toUtf8())) << qPrintable(File);
        }
    }
    // Guards against a search that passes because it found no files.
    EXPECT_GT(Looked, 3);
}

TEST_F(HTMLviaEmailTest, NothingIsQueuedUnlessEverythingHolds)
{
    ShutdownHTMLviaEmail();  // no thread: what is queued stays in the ring to be counted
    const QString Injected = QStringLiteral("Al\r\nBcc: x@y");
    // Puts every condition back, so that a case differs from a mail that would be queued in its
    // own change alone. A new condition for mailing needs a line here as well as a case below.
    const auto Restore = [&] {
        DatabaseLoaded = true;
        AddDriver(1, Jose, QStringLiteral("jose@example.org"));
        // This driver has a good address and a flagged entry, which leaves the line break in his
        // name as the one ground for refusal.
        AddDriver(2, Injected, QStringLiteral("al@example.org"));
        RaceEntries->Name.SetValue(1, 2, Injected);
        RaceEntries->SendHTMLviaEmail.SetValue(1, 1, true);
        RaceEntries->SendHTMLviaEmail.SetValue(1, 2, true);
        LivePreferences->HTMLIndividualDriver = QLatin1Char('A');
        LivePreferences->HTMLviaEmailSendEmails = true;
        LivePreferences->HTMLviaLANUse = true;
    };
    // Kind 'I' is an individual page and 'Q' a combined one. The cases with 'Q' show that the
    // general switches stop combined pages too.
    const struct {
        const char* What;
        std::function<void()> Change;
        QChar Kind;
        QString Driver;
    } Cases[] = {
        {"no address", [] { DriverDatabase->DriverData.EmailAddress.SetValue(1, QString()); }, QLatin1Char('I'), Jose},
        {"entry does not ask", [] { RaceEntries->SendHTMLviaEmail.SetValue(1, 1, false); }, QLatin1Char('I'), Jose},
        {"individual pages never", [] { LivePreferences->HTMLIndividualDriver = QLatin1Char('N'); }, QLatin1Char('I'), Jose},
        {"e-mails off", [] { LivePreferences->HTMLviaEmailSendEmails = false; }, QLatin1Char('Q'), Jose},
        {"pages off", [] { LivePreferences->HTMLviaLANUse = false; }, QLatin1Char('Q'), Jose},
        {"no database", [] { DatabaseLoaded = false; }, QLatin1Char('Q'), Jose},
        {"not in the database", [] {}, QLatin1Char('I'), QStringLiteral("Nobody")},
        {"two addresses", [] { DriverDatabase->DriverData.EmailAddress.SetValue(1, QStringLiteral("a@b, c@d")); }, QLatin1Char('I'), Jose},
        {"address in brackets", [] { DriverDatabase->DriverData.EmailAddress.SetValue(1, QStringLiteral("Jo <a@b>")); }, QLatin1Char('I'), Jose},
        {"line break in the name", [] {}, QLatin1Char('I'), Injected},
        {"no page written", [this] { PageFile.clear(); }, QLatin1Char('I'), Jose},
    };
    const QString Page = PageFile;
    for (const auto& Case : Cases) {
        Restore();
        // Set before Change runs, because the last case clears it.
        PageFile = Page;
        Case.Change();
        QueueHTMLviaEmail(QStringLiteral("Buggy"), Case.Driver, PageFile, Case.Kind);
        EXPECT_EQ(HTMLviaEmailWaiting(), 0) << Case.What;
    }
    QString Text;
    EXPECT_FALSE(NextEmailStatus(Text)) << "refusals are silent on the status line";
    // With everything holding, a combined page goes even while individual pages are never made.
    Restore();
    PageFile = Page;
    LivePreferences->HTMLIndividualDriver = QLatin1Char('N');
    QueueHTMLviaEmail(QStringLiteral("Buggy"), Jose, PageFile, QLatin1Char('Q'));
    // The counterpart of the cases above: it shows that they were refused for their change and not
    // because nothing can be queued in this setup.
    EXPECT_EQ(HTMLviaEmailWaiting(), 1);
}

TEST_F(HTMLviaEmailTest, AFullRingRefusesAndShutDownEndsTheSendInProgress)
{
    StartServer(QStringLiteral("silent"));
    QueueHTMLviaEmail(QStringLiteral("Buggy"), Jose, PageFile, QLatin1Char('I'));
    // The thread takes the first mail and hangs on the silent server.
    QElapsedTimer Clock;
    Clock.start();
    // The ring must be empty before it is filled, or the counts below would be off by one.
    while (HTMLviaEmailWaiting() != 0 && Clock.elapsed() < 10000)
        QThread::msleep(10);
    ASSERT_EQ(HTMLviaEmailWaiting(), 0);
    for (int i = 0; i < 205; ++i)
        QueueHTMLviaEmail(QStringLiteral("Buggy"), Jose, PageFile, QLatin1Char('I'));
    // The ring holds one mail less than its size. Of the 205 mails six are refused, so 199 wait,
    // which fits a size of 200.
    EXPECT_EQ(HTMLviaEmailWaiting(), HTMLviaEmailQueueSize - 1);
    int Refused = 0;
    QString Text;
    // Reads the status list to its end. The texts of the first mail are in it too and count as 0.
    while (NextEmailStatus(Text))
        Refused += Text.startsWith(QStringLiteral(" E-mail queue full, not sent: Tarvex Results for ")) ? 1 : 0;
    EXPECT_EQ(Refused, 6);

    Clock.restart();
    ShutdownHTMLviaEmail();
    // The time is in milliseconds: shutting down may take about ten seconds even though the server
    // never answers.
    EXPECT_LT(Clock.elapsed(), 10100);
    EXPECT_FALSE(HTMLviaEmailRunning());
    EXPECT_EQ(HTMLviaEmailWaiting(), 0);
    // A copy is stored when the thread takes a mail, not when it is queued, so the mails dropped
    // from the ring leave none.
    EXPECT_EQ(StoredCopies().size(), 1);
}

// The stored copy's flags line and the headers read back from a copy.
TEST_F(HTMLviaEmailTest, AStoredCopyKeepsItsFlagAndReadsItsHeadersBack)
{
    TMyidMessage Message;
    Message.Date = QDateTime(QDate(2026, 6, 3), QTime(14, 5, 7), Qt::UTC);
    Message.Sender = QStringLiteral("club@example.org");
    Message.Recipient = QStringLiteral("jose@example.org");
    Message.Subject = QStringLiteral("Tarvex Results for ") + Jose;
    // The accents and the equals sign must come back unchanged from whatever encoding the stored
    // body has.
    Message.Html = QStringLiteral("<P>") + Jose + QStringLiteral(" = 1st</P>");
    for (const bool Seen : {false, true}) {
        Message.Seen = Seen;
        const QString File = Path(Seen ? QStringLiteral("seen") : QStringLiteral("unseen"));
        ASSERT_TRUE(Message.SaveToFile(File));
        const QByteArray Bytes = ReadFileBytes(File);
        // Counted, not just looked for, so a second flags line would fail as well.
        EXPECT_EQ(Bytes.count(Seen ? "\r\nFlags:mfSeen\r\n" : "\r\nFlags:\r\n"), 1) << Seen;
        EXPECT_EQ(Message.WorkTotal, Bytes.size());
        TMyidMessage Back;
        ASSERT_TRUE(Back.LoadFromFile(File, false));
        EXPECT_EQ(Back.Seen, Seen);
        EXPECT_EQ(Back.Date, Message.Date);
        EXPECT_EQ(Back.Subject, Message.Subject);
        EXPECT_EQ(Back.Html, Message.Html);
    }
    // A space after the colon is accepted, but the flag must be the whole word: "mfSeenToo" does
    // not count as seen.
    struct {
        const char* Flags;
        bool Seen;
    } const Cases[] = {{"Flags: mfSeen", true}, {"Flags:mfSeenToo", false}, {"Flags:", false}};
    for (const auto& Case : Cases) {
        QByteArray Bytes = ReadFileBytes(Path(QStringLiteral("unseen")));
        // Starts from the unseen copy stored by the loop above and puts a Delivered-To line before
        // the flags; it is read back as BlindCopy.
        Bytes.replace("\r\nFlags:\r\n", "\r\nDelivered-To: office@example.org\r\n" + QByteArray(Case.Flags) + "\r\n");
        WriteFileBytes(Path(QStringLiteral("edited")), Bytes);
        TMyidMessage Back;
        // With true as the second argument the headers are read and the body is left empty.
        ASSERT_TRUE(Back.LoadFromFile(Path(QStringLiteral("edited")), true));
        EXPECT_EQ(Back.Seen, Case.Seen) << Case.Flags;
        EXPECT_EQ(Back.BlindCopy, QStringLiteral("office@example.org"));
        EXPECT_TRUE(Back.Html.isEmpty()) << "headers only";
    }
    EXPECT_FALSE(TMyidMessage().LoadFromFile(Path(QStringLiteral("missing")), false));
}

// The folder of the stored messages stops taking writes, in each way a disk does: the copy
// stored before stays whole, never cut short by the one that could not be written.
class StoredMessageWriteFailureTest : public TTempAreaTest, public ::testing::WithParamInterface<TWriteFault> {};

TEST_P(StoredMessageWriteFailureTest, AMessageTheDiskCannotTakeLeavesTheCopyBefore)
{
    // The parameter picks the way the disk fails. Nothing fails until Fail is called, so the first
    // copy can be stored normally.
    TFailingFolder Disk(Path(QStringLiteral("mail")), GetParam());
    // Some faults can't be produced on every machine; the text says why, and the test is skipped
    // rather than passed.
    if (!Disk.Unavailable().isEmpty())
        GTEST_SKIP() << Disk.Unavailable().toStdString();
    TMyidMessage Message;
    Message.Date = QDateTime(QDate(2018, 6, 3), QTime(14, 5));
    Message.Sender = QStringLiteral("club@example.org");
    Message.Recipient = QStringLiteral("jose@example.org");
    Message.Subject = QStringLiteral("Tarvex Results");
    Message.Html = QStringLiteral("<P>first</P>");
    const QString File = Path(QStringLiteral("mail/{message}"));
    ASSERT_TRUE(Message.SaveToFile(File));
    const QByteArray Before = ReadFileBytes(File);
    Disk.Fail();
    Message.Seen = true;
    // Much longer than the first message, so a partly written or overwritten file could not equal
    // the bytes kept before.
    Message.Html = QString(5000, QLatin1Char('x'));
    EXPECT_FALSE(Message.SaveToFile(File));
    EXPECT_EQ(ReadFileBytes(File), Before);
    // The name of the message is the sole entry, so a failed write leaves no staging file beside
    // it.
    EXPECT_EQ(QDir(Path(QStringLiteral("mail"))).entryList(QDir::Files), QStringList{QStringLiteral("{message}")});
}

INSTANTIATE_TEST_SUITE_P(EveryWayADiskFails, StoredMessageWriteFailureTest, EveryWriteFault, TWriteFaultTestName());

} // namespace
