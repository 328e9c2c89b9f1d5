// The web files upload and the server test against a real FTP server (Debian's pyftpdlib) on
// 127.0.0.1, started by each test.
#include "output/WebUpload.h"

#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvFTP.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "model/DataAreaTest.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "output/HtmlWriter.h"
#include "output/WebUploadCheckDialog.h"
#include "platform/TransferBound.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The server is started with this account and SetUp puts the same name and password into the
// preferences, so a login succeeds unless a test changes one side. The blank and the exclamation
// mark in the password have to arrive unaltered for that.
const QString TestUser = QStringLiteral("webmaster");
const QString TestPassword = QStringLiteral("Pa55 w0rd!");
const QString WebFolder = QStringLiteral("RaceMeetingsData");
// The index line for the folder "Club Day" with the description "A & <B>" that SetUp sets. The
// folder name is URL-encoded, so the blank becomes %20, while the description is HTML-escaped, so
// & becomes &amp; and <B> becomes &lt;B&gt;.
const QString FirstLink = QStringLiteral("<A HREF=\"Club%20Day/index.html\">A &amp; &lt;B&gt;</A><BR>");

// Each test runs the real upload code against a server whose root is the folder "server" of the
// test's own directory, then compares what lies there with the local reports. The upload takes its
// input from globals (meeting folder, reports folder, index name, description, preferences), so
// SetUp fills them and TearDown puts the plain ones back. Tests steer an upload by changing these
// globals before calling UploadWebFilesToServer.
class WebUploadTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        TDataAreaTest::SetUp();
        // This check comes before FOld is filled. googletest still runs TearDown after a skip
        // here, and TearDown tells by the empty FOld that there is nothing to restore.
        if (!QFile::exists(SystemPython))
            GTEST_SKIP() << "no /usr/bin/python3";
        // Must be taken before the assignments below overwrite the globals. TearDown reads the
        // list by position, so the order here and the indices 0 to 3 there belong together.
        FOld = {MeetingReportsDirectory, TempFiles, IndexFile, MeetingDescription};
        ClearFTPProfileEnvironment();
        // Points the FTP profiles at a file inside the test's directory, so that settings of the
        // machine running the test play no part. Only the TLS test writes this file.
        SetFTPProfileFileName(Path("config/FTPProfiles.ini"));
        UseNativeFTP = false;
        MeetingReportsDirectory = SaveDirectory + QStringLiteral("/Reports");
        TempFiles = Path("Temporary Files");
        IndexFile = QStringLiteral("index");
        MeetingDescription = QStringLiteral("A & <B>");
        ASSERT_TRUE(QDir().mkpath(MeetingReportsDirectory));
        ASSERT_TRUE(QDir().mkpath(Path("server")));
        TPreferences& P = *LivePreferences;
        P.HTMLCreateWebFilesUsername = TestUser;
        P.HTMLCreateWebFilesPassword = TestPassword;
        P.HTMLCreateWebFilesFolder = WebFolder;
        P.HTMLviaLANUse = false;
    }

    void TearDown() override
    {
        // An expectation and not an assertion: a fatal failure would leave TearDown at once, with
        // the server still running and the globals of this test still set for the next one.
        EXPECT_TRUE(WaitForFTPWorkers(10000));
        FServer.Stop();
        SetFTPProfileFileName(QString());
        // Empty when SetUp skipped, and then indexing the list would go out of range.
        if (!FOld.isEmpty()) {
            MeetingReportsDirectory = FOld[0];
            TempFiles = FOld[1];
            IndexFile = FOld[2];
            MeetingDescription = FOld[3];
        }
        TDataAreaTest::TearDown();
    }

    // Starts the server on the folder "server" and points the settings at it; false when it
    // could not start.
    bool StartServer(const QString& Mode, const QString& Permissions = QStringLiteral("elradfmwMT"))
    {
        const int Port = FServer.Start(Path("server"), Mode, TestUser, TestPassword, Permissions);
        LivePreferences->HTMLCreateWebFilesAddress = QStringLiteral("127.0.0.1:") + QString::number(Port);
        return Port > 0;
    }

    // The folder is looked up at each call, so after OtherMeeting the file lands in the new
    // meeting's reports and no longer in those of SetUp.
    void Report(const QString& Name, const QByteArray& Bytes) const
    {
        WriteFileBytes(QDir(MeetingReportsDirectory).filePath(Name), Bytes);
    }
    // Gives the place on disk of what FTP calls /RaceMeetingsData/Name, so tests can prepare or
    // inspect the server's files without a connection. An empty Name gives the web folder itself.
    QString ServerFile(const QString& Name) const { return Path(QStringLiteral("server/") + WebFolder + u'/' + Name); }
    // The link lines of the server's overall index page.
    QStringList ServerLinks() const
    {
        QStringList Links;
        // The page heading can hold a link of its own, on the line with "Website:". It is left out
        // so that the result can be compared with the expected list of meetings and club links
        // alone.
        for (const QString& Line : ReadCrLfLines(ServerFile("index.html")))
            if (Line.contains(QStringLiteral("<A HREF=")) && !Line.contains(QStringLiteral("Website:")))
                Links << Line;
        return Links;
    }
    // Makes SaveDirectory the meeting folder Name, with its reports folder holding Files.
    void OtherMeeting(const QString& Name, const QString& Description, const QStringList& Files)
    {
        // The last part of SaveDirectory becomes the meeting's folder name on the server and in
        // its link, so changing it is what makes the next upload count as another meeting.
        SaveDirectory = VersionDataArea + QStringLiteral("/Meeting Results/") + Name;
        MeetingReportsDirectory = SaveDirectory + QStringLiteral("/Reports");
        MeetingDescription = Description;
        // A failure here ends only this helper, since a fatal assertion returns from the function
        // it stands in. The calling test runs on and is reported as failed.
        ASSERT_TRUE(QDir().mkpath(MeetingReportsDirectory));
        // Each file holds its own meeting and name, for example "Winter Round 2/Heat_1.html", so a
        // test can see from the bytes on the server that a file went to the right meeting's
        // folder.
        for (const QString& File : Files)
            Report(File, (Name + u'/' + File).toUtf8());
    }
    // The list grows over the whole test and is not emptied between uploads. Tests with several
    // uploads therefore compare with the size before, or expect the earlier errors to be still
    // there.
    QStringList Errors() const { return DialogTexts(TDialogKind::Error); }
    // The server's overall index with another meeting's line, and one report of this meeting;
    // the index's bytes.
    QByteArray ServeIndexAndOneReport()
    {
        // googletest's fatal assertions can be used only in functions that return void, and this
        // one returns the bytes, so a failure is recorded with EXPECT and the function goes on.
        EXPECT_TRUE(QDir().mkpath(ServerFile(QString())));
        const QByteArray Index = "<HTML>\r\n<A HREF=\"Spring Cup/index.html\">Spring Cup</A><BR>\r\n</HTML>\r\n";
        WriteFileBytes(ServerFile("index.html"), Index);
        Report(QStringLiteral("Heat_1.html"), "heat");
        return Index;
    }

    // Created together with the fixture, before SetUp, but started only through StartServer. Tests
    // that need no server never start one.
    TTestFTPServer FServer{Path("ftp")};
    QList<int> Waits;
    // Stands in for the upload's wait routine: the length asked for is noted and no time is spent,
    // so tests run fast and can still check how often a wait was requested. It is declared after
    // Waits, so it is destroyed first and the lambda does not outlive the list it writes to.
    const TScopedSeam<TWebUploadWaitRoutine> FWaitRecorder{WebUploadWait, [this](int Ms) { Waits << Ms; }};

private:
    // Reports folder, temporary folder, index name and meeting description as they were before the
    // test, in that order.
    QStringList FOld;
};

// This has to be a macro: GTEST_SKIP returns from the function in which it is written, so inside a
// helper it would leave the helper while the test body ran on without a server.
#define START_SERVER(...)                                                                             \
    if (!StartServer(__VA_ARGS__))                                                                    \
    GTEST_SKIP() << "the pyftpdlib server did not start (python3-pyftpdlib missing?)"

// Settings are checked before anything else. A value of blanks only counts as missing, and when
// both are missing the host's line comes first and one dialog carries both.
TEST_F(WebUploadTest, MissingSettingsAreNamedInOneDialog)
{
    const struct {
        const char* Host;
        const char* User;
        const char* Text;
    } Cases[] = {
        {"", "", "No host set in Preferences\r\nNo Username set in Preferences\r\n"},
        {"  ", "webmaster", "No host set in Preferences\r\n"},
        {"ftp.example.org", " ", "No Username set in Preferences\r\n"},
    };
    for (const auto& Case : Cases) {
        LivePreferences->HTMLCreateWebFilesAddress = QString::fromUtf8(Case.Host);
        LivePreferences->HTMLCreateWebFilesUsername = QString::fromUtf8(Case.User);
        // Dialogs pile up over the three cases, so each case must add exactly one and is judged by
        // the last.
        const qsizetype Before = Errors().size();
        UploadWebFilesToServer(QString());
        ASSERT_EQ(Errors().size(), Before + 1) << Case.Text;
        EXPECT_EQ(Errors().last(), QString::fromUtf8(Case.Text));
    }
    EXPECT_TRUE(StatusLines.isEmpty()) << "nothing was begun";
}

TEST_F(WebUploadTest, AMissingReportsFolderIsReported)
{
    // The address only has to pass the check for missing settings. Nothing needs to listen there,
    // because the reports folder is looked at before a connection is tried, as the empty status
    // lines show.
    LivePreferences->HTMLCreateWebFilesAddress = QStringLiteral("127.0.0.1:1");
    MeetingReportsDirectory = SaveDirectory + QStringLiteral("/No Reports");
    UploadWebFilesToServer(QString());
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error searching for Web Files in:\r\n") + MeetingReportsDirectory});
    EXPECT_TRUE(StatusLines.isEmpty());
}

// A hidden file and a subfolder do not count as web files. The search runs after the first status
// line and before the login, so an empty result costs no connection.
TEST_F(WebUploadTest, NothingButHiddenEntriesGivesMessage26WithoutLoggingIn)
{
    START_SERVER(QStringLiteral("plain"));
    Report(QStringLiteral(".directory"), "hidden");
    ASSERT_TRUE(QDir().mkpath(MeetingReportsDirectory + QStringLiteral("/Pictures")));
    UploadWebFilesToServer(QString());
    // Compares the dialogs of every kind and not just the errors, so a second message of another
    // kind would fail the test as well.
    EXPECT_EQ(Dialogs.Texts(), QStringList{DialogMessages[26]}) << qPrintable(Dialogs.Texts().join("|"));
    EXPECT_EQ(DialogMessages[26], QStringLiteral("No web files found to upload"));
    EXPECT_EQ(StatusLines, QStringList{"Uploading files..."});
    EXPECT_TRUE(FServer.Logins().isEmpty()) << qPrintable(FServer.Logins().join("|"));
}

TEST_F(WebUploadTest, AMeetingsFilesAndItsLineInTheOverallIndex)
{
    START_SERVER(QStringLiteral("plain"));
    // More than a few network blocks of data, with values running through 0 to 250: index 0 gives
    // 0, index 36 gives 252 % 251 = 1, index 37 gives 8. Zero, CR and LF bytes are thus included,
    // and a transfer in text mode or one that stops at a zero byte would change the file.
    QByteArray Binary(70000, '\0');
    for (int i = 0; i < Binary.size(); ++i)
        Binary[i] = char(i * 7 % 251);
    Report(QStringLiteral("index.html"), "<HTML>meeting index</HTML>\r\n");
    Report(QStringLiteral("Race_Results.html"), "results\r\n");
    Report(QStringLiteral("Grid.jpg"), Binary);
    Report(QStringLiteral(".hidden"), "not sent");
    ASSERT_TRUE(QDir().mkpath(MeetingReportsDirectory + QStringLiteral("/Pictures")));
    WriteFileBytes(MeetingReportsDirectory + QStringLiteral("/Pictures/car.jpg"), "in a subfolder");

    UploadWebFilesToServer(QString());
    EXPECT_TRUE(Errors().isEmpty()) << qPrintable(Errors().join("|"));

    // Every file, byte for byte, in the meeting's folder; the subfolder and hidden file stay home.
    const QString Meeting = ServerFile("Club Day");
    // Folders and hidden entries are listed too, as otherwise a wrongly sent "Pictures" or
    // ".hidden" would go unnoticed.
    QStringList Sent = QDir(Meeting).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // QStringList sorts by character code, capitals before small letters, which is why
    // "index.html" stands last in the expected list.
    Sent.sort();
    EXPECT_EQ(Sent, (QStringList{"Grid.jpg", "Race_Results.html", "index.html"})) << qPrintable(Sent.join("|"));
    for (const char* Name : {"Grid.jpg", "Race_Results.html", "index.html"})
        EXPECT_EQ(ReadFileBytes(Meeting + u'/' + Name), ReadFileBytes(MeetingReportsDirectory + u'/' + Name)) << Name;
    // Taken in the order of their names (as the file system's listing sorts them).
    const QStringList Names = QDir(MeetingReportsDirectory).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(Names.size(), 3);
    // The expected commands and status lines are built from the directory listing and not written
    // out, so the test does not depend on how the file system's listing orders capitals and small
    // letters.
    QStringList Stored, Status{"Uploading files...", "Connecting to FTP Site...", "Connected.", "Creating server directories..."};
    for (const QString& Name : Names) {
        Stored << QStringLiteral("STOR /RaceMeetingsData/Club Day/") + Name;
        Status << QStringLiteral("Uploading Web Files...") << QStringLiteral("Uploading ") + Name;
    }
    // The overall index goes up last, after every report, so its new link never points to a
    // meeting whose files have yet to arrive. The exact comparison also shows that each file is
    // stored once.
    EXPECT_EQ(FServer.Changes(), Stored + QStringList{"STOR /RaceMeetingsData/index.html"}) << qPrintable(FServer.Changes().join("|"));
    EXPECT_EQ(StatusLines, Status + QStringList{"Web Files Uploaded."}) << qPrintable(StatusLines.join("|"));
    // One wait is requested per upload, however many files it sends.
    EXPECT_EQ(Waits, QList<int>{200});
    EXPECT_EQ(FServer.Logins().size(), 1);

    // The overall index page: a first upload has exactly one line, this meeting's.
    EXPECT_EQ(ServerLinks(), QStringList{FirstLink});
    const QStringList Page = ReadCrLfLines(ServerFile("index.html"));
    ASSERT_GE(Page.size(), 8);
    EXPECT_EQ(Page.first(), QStringLiteral("<HTML>"));
    EXPECT_FALSE(Page.join("\n").contains(QStringLiteral("refresh"))) << "the overall page does not refresh itself";
    EXPECT_TRUE(Page.contains(QStringLiteral("<SPAN CLASS=\"Heading\">Overall Meetings Index</SPAN>")));
    // indexOf gives -1 when the line is missing, so the next assertion has to stand before the
    // position is used.
    const qsizetype Centre = Page.indexOf(QStringLiteral("    <CENTER>"));
    ASSERT_GE(Centre, 0);
    // Taking everything from the centre line to the end of the page pins down the place of the
    // links, directly between the opening of the centred part and the footer, and that nothing
    // else stands there.
    EXPECT_EQ(Page.mid(Centre), (QStringList{"    <CENTER>", FirstLink,
                                             "    <SPAN CLASS=\"Footer\">Produced with Tarvex \"HTML via LAN\"</SPAN>",
                                             "  </CENTER>", "  </BODY>", "</HTML>"}));
    // The working copy stays in the temporary files.
    EXPECT_EQ(ReadFileBytes(QDir(TempFiles).filePath("index.html")), ReadFileBytes(ServerFile("index.html")));
}

// Three uploads in a row, each reading back the page the one before it stored. A new folder name
// adds a line at the end, while a known one changes its line in place, so the order of the
// meetings stays stable.
TEST_F(WebUploadTest, LaterMeetingsAddTheirLinesAndAMeetingUploadedAgainReplacesItsOwn)
{
    START_SERVER(QStringLiteral("plain"));
    Report(QStringLiteral("index.html"), "first meeting");
    UploadWebFilesToServer(QString());
    ASSERT_EQ(ServerLinks(), QStringList{FirstLink});

    // The quotes in the description must come out as &quot; in the link's text, while the folder's
    // blanks and digits check the URL-encoding of the address.
    OtherMeeting(QStringLiteral("Winter Round 2"), QStringLiteral("Winter \"Series\" 2"), {"index.html", "Heat_1.html"});
    UploadWebFilesToServer(QString());
    const QString SecondLink = QStringLiteral("<A HREF=\"Winter%20Round%202/index.html\">Winter &quot;Series&quot; 2</A><BR>");
    // The first line still reads as it did: escaped once, not twice.
    EXPECT_EQ(ServerLinks(), (QStringList{FirstLink, SecondLink}));
    EXPECT_EQ(ReadFileBytes(ServerFile("Winter Round 2/Heat_1.html")), "Winter Round 2/Heat_1.html");

    // The first meeting again, with a new description: its line changes in its place.
    OtherMeeting(QStringLiteral("Club Day"), QStringLiteral("Club Day (corrected)"), {"index.html"});
    // The folder name and not the description decides which line belongs to the meeting. A match
    // on the description would add a second "Club Day" line here.
    UploadWebFilesToServer(QString());
    EXPECT_EQ(ServerLinks(), (QStringList{"<A HREF=\"Club%20Day/index.html\">Club Day (corrected)</A><BR>", SecondLink}));
    EXPECT_EQ(ReadFileBytes(ServerFile("Club Day/index.html")), "Club Day/index.html");
    EXPECT_TRUE(Errors().isEmpty()) << qPrintable(Errors().join("|"));
    EXPECT_EQ(Waits, (QList<int>{200, 200, 200}));
}

// A club's own link lines in its overall index stay as they stand; the meetings' lines are
// written again in this program's form.
TEST_F(WebUploadTest, TheClubsOwnLinkLinesOfTheServersIndexAreKept)
{
    START_SERVER(QStringLiteral("plain"));
    // Gives the new page a Website line of its own, so the checks at the end can tell the current
    // setting from the address in the old page.
    LivePreferences->HTMLHeadingURL = QStringLiteral("www.club.example");
    ASSERT_TRUE(QDir().mkpath(ServerFile(QString())));
    // None of these has the exact form of a meeting's line: one has a further attribute, three
    // have a slash or backslash within the folder part, one leads to another page and one is
    // wrapped in a paragraph. They must come back unchanged and in their old places.
    const QStringList Own{"<A HREF=\"x\" onclick=\"y\">z</A><BR>", "<A HREF=\"../../etc/index.html\">away</A><BR>",
                          "<A HREF=\"a/b/index.html\">deeper</A><BR>", "<A HREF=\"c\\d/index.html\">back</A><BR>",
                          "<A HREF=\"Other/other.html\">another page</A><BR>",
                          "<P><A HREF=\"http://club.example/rules.pdf\">Club rules</A></P>"};
    WriteCrLfLines(ServerFile("index.html"),
                   QStringList{"<HTML>", "<SPAN STYLE=\"float:right\">Website: <A HREF=\"http://old.example\">old</A></SPAN><BR>",
                               "    <CENTER>", "<A HREF=\"Spring Cup/index.html\">Spring &amp; Cup</A><BR>"}
                       + Own
                       + QStringList{"<A HREF=\"Raw/index.html\"><B>bold</B></A><BR>",
                                     "    <SPAN CLASS=\"Footer\">Produced with Tarvex \"HTML via LAN\"</SPAN>", "</HTML>"});
    Report(QStringLiteral("index.html"), "meeting");
    UploadWebFilesToServer(QString());
    EXPECT_TRUE(Errors().isEmpty()) << qPrintable(Errors().join("|"));
    // A line of an earlier version, its folder name as it is, comes back URL-encoded.
    const QStringList Expected = QStringList{"<A HREF=\"Spring%20Cup/index.html\">Spring &amp; Cup</A><BR>"} + Own
                                 + QStringList{"<A HREF=\"Raw/index.html\">&lt;B&gt;bold&lt;/B&gt;</A><BR>", FirstLink};
    // The text of a meeting's line is unescaped and then escaped again. "Spring &amp; Cup"
    // therefore stays as it is, while the raw tags around "bold" become visible text.
    EXPECT_EQ(ServerLinks(), Expected) << "the heading's own Website line comes from the settings, not from the old page";
    const QString Text = QString::fromLatin1(ReadFileBytes(ServerFile("index.html")));
    EXPECT_EQ(Text.count(QStringLiteral("Website:")), 1);
    EXPECT_TRUE(Text.contains(QStringLiteral("www.club.example")));
    EXPECT_FALSE(Text.contains(QStringLiteral("old.example")));
    // The next upload of the meeting keeps every line once.
    UploadWebFilesToServer(QString());
    // Running the upload over its own result must change nothing. Otherwise the page would grow or
    // its escapes would double with every upload.
    EXPECT_EQ(ServerLinks(), Expected);
}

// Meetings whose folders hold what a URL gives a meaning of its own: every link of the overall
// index, resolved as a browser resolves it against the page, reaches its meeting's page.
TEST_F(WebUploadTest, EveryLinkOfTheOverallIndexReachesItsMeetingWhateverTheFolderName)
{
    START_SERVER(QStringLiteral("plain"));
    // A page of an earlier version, which wrote the folder name as it is.
    ASSERT_TRUE(QDir().mkpath(ServerFile(QStringLiteral("Spring Cup"))));
    // The meeting was never uploaded in this test, so its page is put there by hand for its link
    // to have something to reach.
    WriteFileBytes(ServerFile(QStringLiteral("Spring Cup/index.html")), "spring");
    WriteCrLfLines(ServerFile("index.html"),
                   {"<HTML>", "    <CENTER>", "<A HREF=\"Spring Cup/index.html\">Spring Cup</A><BR>", "</HTML>"});
    // Unencoded, "#" would begin a fragment and "?" a query, and "%" would begin an escape. The
    // fourth name starts with a letter outside ASCII, written here as its two UTF-8 bytes.
    const QStringList Folders{QStringLiteral("Truggy #2"), QStringLiteral("Scale 50%"), QStringLiteral("Why?"),
                              QString::fromUtf8("\xC3\x89lan Day"), QStringLiteral("Club Day")};
    for (const QString& Folder : Folders) {
        OtherMeeting(Folder, Folder + QStringLiteral(" results"), {"index.html"});
        UploadWebFilesToServer(QString());
    }
    // One meeting uploaded again keeps its one line.
    OtherMeeting(Folders.first(), QStringLiteral("Again"), {"index.html"});
    UploadWebFilesToServer(QString());
    EXPECT_TRUE(Errors().isEmpty()) << qPrintable(Errors().join("|"));

    const QString Page = ServerFile("index.html");
    const QRegularExpression Href(QStringLiteral("<A HREF=\"([^\"]+)\">"));
    QStringList Reached;
    for (const QString& Line : ServerLinks()) {
        const QRegularExpressionMatch Match = Href.match(Line);
        ASSERT_TRUE(Match.hasMatch()) << qPrintable(Line);
        // The two layers come off in the reverse order of writing: first the HTML escapes of the
        // attribute, then the URL. Strict mode refuses characters that should have been encoded
        // instead of quietly repairing them.
        const QUrl Link(UnescapeHTMLText(Match.captured(1)), QUrl::StrictMode);
        ASSERT_TRUE(Link.isValid()) << qPrintable(Line) << ": " << qPrintable(Link.errorString());
        // Resolving against the page's own path on disk does what a browser does with a relative
        // link. A raw "Truggy #2/index.html" would lose everything from "#" on and end at a file
        // that does not exist.
        const QUrl Resolved = QUrl::fromLocalFile(Page).resolved(Link);
        ASSERT_TRUE(Resolved.isLocalFile()) << qPrintable(Line);
        EXPECT_TRUE(QFile::exists(Resolved.toLocalFile())) << qPrintable(Line) << " -> " << qPrintable(Resolved.toLocalFile());
        Reached << Resolved.toLocalFile();
    }
    // The line already in the old page comes first, then the meetings in the order of their first
    // upload. Comparing whole lists also catches a double line for the folder that was uploaded
    // twice.
    QStringList Wanted{ServerFile(QStringLiteral("Spring Cup/index.html"))};
    for (const QString& Folder : Folders)
        Wanted << ServerFile(Folder + QStringLiteral("/index.html"));
    EXPECT_EQ(Reached, Wanted);
    for (const QString& Folder : Folders)
        EXPECT_EQ(ReadFileBytes(ServerFile(Folder + QStringLiteral("/index.html"))), (Folder + QStringLiteral("/index.html")).toUtf8());
}

// A 451 reply means that the page may well exist but could not be read just now. It must not be
// taken for a missing index, because a new page started from nothing would drop the "Spring Cup"
// line.
TEST_F(WebUploadTest, APassingErrorOnTheIndexDownloadLeavesTheServersIndexAlone)
{
    START_SERVER(QStringLiteral("busy"));
    const QByteArray Index = ServeIndexAndOneReport();
    UploadWebFilesToServer(QString());

    EXPECT_EQ(ReadFileBytes(ServerFile("index.html")), Index);
    EXPECT_EQ(FServer.Downloads(), QStringList{"RETR /RaceMeetingsData/index.html"});
    // The report was stored before the index was asked for, and no store of index.html follows the
    // failed download.
    EXPECT_EQ(FServer.Changes(), QStringList{"STOR /RaceMeetingsData/Club Day/Heat_1.html"});
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].startsWith(QStringLiteral("Error reading from FTP server:\r\nindex.html\r\n451")))
        << Errors()[0].toStdString();
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Web Files Uploaded.")) << "the meeting's files are there";
}

// An overall index whose download never ends stops at the page's limit; the reason is told, the
// server's index stays as it was and no part of it is left here.
TEST_F(WebUploadTest, AnIndexDownloadWithoutEndLeavesTheServersIndexAlone)
{
    START_SERVER(QStringLiteral("endless"));
    const QByteArray Index = ServeIndexAndOneReport();
    UploadWebFilesToServer(QString());

    // 16 * 1024 * 1024 = 16777216 bytes. The error text is built from this number, so it has to
    // equal the limit the upload itself applies.
    constexpr qint64 PageLimit = 16 * 1024 * 1024;
    EXPECT_EQ(ReadFileBytes(ServerFile("index.html")), Index);
    EXPECT_EQ(FServer.Changes(), QStringList{"STOR /RaceMeetingsData/Club Day/Heat_1.html"});
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error reading from FTP server:\r\nindex.html\r\n") + TransferBoundText(PageLimit) +
                                    QStringLiteral("\r\nThe overall index on the server was left as it is.")});
    // The trailing asterisk and the hidden entries also cover a partial download kept under a
    // longer or hidden name.
    EXPECT_TRUE(QDir(TempFiles).entryList({QStringLiteral("index.html*")}, QDir::Files | QDir::Hidden).isEmpty());
    const QList<qint64> Sent = FServer.Sent(QStringLiteral("RETR"), 1);
    ASSERT_EQ(Sent.size(), 1);
    ExpectStreamStoppedAt(Sent[0], PageLimit);
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Web Files Uploaded.")) << "the meeting's files are there";
}

// A file name as the argument sends just that file. The overall index is neither read nor written,
// and Heat_1.html stays behind although it lies in the same folder.
TEST_F(WebUploadTest, OneFileGoesAloneAndTheOverallIndexIsLeft)
{
    START_SERVER(QStringLiteral("plain"));
    Report(QStringLiteral("Heat_1.html"), "heat one");
    Report(QStringLiteral("Heat_2.html"), "heat two");
    UploadWebFilesToServer(QDir(MeetingReportsDirectory).filePath("Heat_2.html"));
    EXPECT_TRUE(Errors().isEmpty()) << qPrintable(Errors().join("|"));
    EXPECT_EQ(FServer.Changes(), QStringList{"STOR /RaceMeetingsData/Club Day/Heat_2.html"});
    EXPECT_EQ(ReadFileBytes(ServerFile("Club Day/Heat_2.html")), "heat two");
    EXPECT_TRUE(FServer.Downloads().isEmpty());
    EXPECT_FALSE(QFile::exists(ServerFile("index.html")));
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Web Files Uploaded."));
}

// The login fails with reply 530, and the upload ends there: no folder is made, no file is stored
// and one dialog tells the reason.
TEST_F(WebUploadTest, AWrongPasswordStopsBeforeAnythingIsSent)
{
    START_SERVER(QStringLiteral("plain"));
    LivePreferences->HTMLCreateWebFilesPassword = QStringLiteral("not the password");
    Report(QStringLiteral("Heat_1.html"), "heat");
    UploadWebFilesToServer(QString());
    ASSERT_EQ(Errors().size(), 1);
    const QString Prefix = QStringLiteral("Unable to connect to FTP site: ") + LivePreferences->HTMLCreateWebFilesAddress +
                           QStringLiteral("\r\n530");
    EXPECT_TRUE(Errors()[0].startsWith(Prefix)) << Errors()[0].toStdString();
    EXPECT_TRUE(FServer.Changes().isEmpty());
    EXPECT_EQ(StatusLines.mid(0, 2), (QStringList{"Uploading files...", "Connecting to FTP Site..."}));
    EXPECT_TRUE(StatusLines.last().startsWith(QStringLiteral("530"))) << "the server's reply in the status bar";
}

TEST_F(WebUploadTest, ARefusedFileStopsTheUploadAndTheIndexIsNotUpdated)
{
    // The server lets the account read and enter folders but not store files.
    START_SERVER(QStringLiteral("plain"), QStringLiteral("elr"));
    // The letters "elr" contain no m, so the account could not make the meeting's folder itself.
    // With the folder in place the first refusal falls on storing a file.
    ASSERT_TRUE(QDir().mkpath(ServerFile("Club Day")));
    Report(QStringLiteral("Heat_1.html"), "heat one");
    Report(QStringLiteral("Heat_2.html"), "heat two");
    UploadWebFilesToServer(QString());
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].startsWith(QStringLiteral("Error sending to FTP server:\r\nHeat_1.html\r\n550")))
        << Errors()[0].toStdString();
    EXPECT_TRUE(FServer.Downloads().isEmpty());
    EXPECT_FALSE(QFile::exists(ServerFile("Club Day/Heat_1.html")));
    EXPECT_FALSE(QFile::exists(ServerFile("Club Day/Heat_2.html")));
    EXPECT_FALSE(QFile::exists(ServerFile("index.html")));
    // The status stays at the file that was refused. Neither Heat_2.html nor the closing "Web
    // Files Uploaded." follows.
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Uploading Heat_1.html"));
}

TEST_F(WebUploadTest, ALineBreakInAFolderNameSendsNothing)
{
    START_SERVER(QStringLiteral("plain"));
    Report(QStringLiteral("Heat_1.html"), "heat");
    // FTP commands end at a line break, so this name, sent as it is, would reach the server as two
    // commands, the second one deleting a file. The name has to be refused before it is sent.
    LivePreferences->HTMLCreateWebFilesFolder = QStringLiteral("Race\r\nDELE index.html");
    UploadWebFilesToServer(QString());
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].startsWith(QStringLiteral("Unable to access server directory: \r\nRace\r\nDELE index.html\r\n")))
        << Errors()[0].toStdString();
    EXPECT_TRUE(FServer.Changes().isEmpty());

    LivePreferences->HTMLCreateWebFilesFolder = WebFolder;
    // The same rule holds for the meeting's folder, which comes from the last part of
    // SaveDirectory, and for a single line feed without a carriage return.
    SaveDirectory = VersionDataArea + QStringLiteral("/Meeting Results/Club\nDay");
    UploadWebFilesToServer(QString());
    ASSERT_EQ(Errors().size(), 2);
    // This message has no blank between the colon and the line break, unlike the one for the web
    // folder above. The comparison depends on that difference.
    EXPECT_TRUE(Errors()[1].startsWith(QStringLiteral("Unable to access server directory:\r\nClub\nDay\r\n")))
        << Errors()[1].toStdString();
    EXPECT_TRUE(FServer.Changes().isEmpty());
}

TEST_F(WebUploadTest, ATlsOnlyServerIsUsedWithItsCertificateAndRefusedWithout)
{
    START_SERVER(QStringLiteral("tls"));
    Report(QStringLiteral("Heat_1.html"), "over TLS");
    // Without the certificate named as trusted the server cannot be vouched for.
    UploadWebFilesToServer(QString());
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].startsWith(QStringLiteral("Unable to connect to FTP site: "))) << Errors()[0].toStdString();
    EXPECT_TRUE(FServer.Changes().isEmpty());

    ASSERT_TRUE(QDir().mkpath(Path("config")));
    // This is the path SetUp named for the profiles. The file appears only after the first upload
    // has failed, and the second upload picks it up without any further call, so the settings are
    // not fixed by the first attempt.
    WriteFileBytes(Path("config/FTPProfiles.ini"), "[U]\nRequireTLS=true\nCAFile=" + FServer.CertFile().toUtf8() + "\n");
    ASSERT_TRUE(QFile::setPermissions(Path("config/FTPProfiles.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    UploadWebFilesToServer(QString());
    // Still one error, the one from the upload without the certificate.
    EXPECT_EQ(Errors().size(), 1) << qPrintable(Errors().join("|"));
    EXPECT_EQ(ReadFileBytes(ServerFile("Club Day/Heat_1.html")), "over TLS");
    EXPECT_EQ(ServerLinks(), QStringList{FirstLink}) << "a first upload over TLS begins the overall index";
    // The next meeting's upload reads it back over TLS and adds its line.
    OtherMeeting(QStringLiteral("Second Day"), QStringLiteral("Second"), {"Heat_1.html"});
    UploadWebFilesToServer(QString());
    EXPECT_EQ(Errors().size(), 1) << qPrintable(Errors().join("|"));
    EXPECT_EQ(ServerLinks(), (QStringList{FirstLink, "<A HREF=\"Second%20Day/index.html\">Second</A><BR>"}));
}

TEST_F(WebUploadTest, ThePasswordNeverReachesTheLog)
{
    START_SERVER(QStringLiteral("plain"));
    Report(QStringLiteral("Heat_1.html"), "heat");
    // Sends what goes to the common log to LogText, so that it lands in the trace file opened
    // next.
    const TScopedSeam<TLogRoutine> Everything(CommonLog, LogText);
    LoggingInitialise(Path("trace.log"));
    UploadWebFilesToServer(QString());
    RunWebFilesFTPCheck(*LivePreferences, [](const QString&) {});
    // A login that is refused takes a different path through the code, with the error text written
    // along the way, and the password must be absent from that one too.
    LivePreferences->HTMLCreateWebFilesUsername = QStringLiteral("nobody");
    UploadWebFilesToServer(QString());
    // The log is closed before it is read, so that nothing still waiting to be written is missed.
    LoggingClose(QStringLiteral("test over"));
    const QString Log = QString::fromUtf8(ReadFileBytes(GetLogFileName()));
    // These two lines prove that the upload and the connection test were really logged. Without
    // them an empty log would pass the password check below.
    EXPECT_TRUE(Log.contains(QStringLiteral("Uploading Heat_1.html")));
    EXPECT_TRUE(Log.contains(QStringLiteral("Checked HTML FTP server connection ... ok.")));
    EXPECT_FALSE(Log.contains(TestPassword));
    EXPECT_EQ(Errors().size(), 1) << "the second account was refused";
}

TEST_F(WebUploadTest, TheConnectionTestGivesItsLinesInOrder)
{
    START_SERVER(QStringLiteral("plain"));
    const QString Address = LivePreferences->HTMLCreateWebFilesAddress;
    QStringList Lines;
    const auto Collect = [&Lines](const QString& Line) { Lines << Line; };

    // A missing folder is made by the test.
    EXPECT_TRUE(RunWebFilesFTPCheck(*LivePreferences, Collect));
    EXPECT_EQ(Lines, (QStringList{"Checking HTML FTP Server connection", "Connecting to FTP site...",
                                  "Connected to FTP site.", "Checking server directory: RaceMeetingsData",
                                  "Accessed server directory: RaceMeetingsData",
                                  "Checked HTML FTP server connection ... ok."}));
    EXPECT_TRUE(QFileInfo(ServerFile(QString())).isDir());
    EXPECT_EQ(Waits, QList<int>{200});

    // A folder that cannot be made or entered.
    Lines.clear();
    // The test works on the preferences it is handed. Changing a copy shows this, as the live ones
    // still hold the good folder and password.
    TPreferences Edited;
    LivePreferences->CopyTo(Edited);
    // The parent "no such" does not exist, so the folder can neither be entered nor made in one
    // step, and the server answers 550.
    Edited.HTMLCreateWebFilesFolder = QStringLiteral("no such/folder");
    EXPECT_FALSE(RunWebFilesFTPCheck(Edited, Collect));
    // The first four lines are the same as in the good run. The error takes the place of the
    // "Accessed" line and ends the test.
    ASSERT_EQ(Lines.size(), 5);
    EXPECT_TRUE(Lines.last().startsWith(QStringLiteral("Unable to access server directory: \r\nno such/folder\r\n550")))
        << Lines.last().toStdString();
    EXPECT_FALSE(Lines.contains(QStringLiteral("Checked HTML FTP server connection ... ok.")));

    // A wrong password.
    Lines.clear();
    // The bad folder is still set, yet the login comes first and fails, which leaves two opening
    // lines and the error.
    Edited.HTMLCreateWebFilesPassword = QStringLiteral("wrong");
    EXPECT_FALSE(RunWebFilesFTPCheck(Edited, Collect));
    ASSERT_EQ(Lines.size(), 3);
    EXPECT_TRUE(Lines.last().startsWith(QStringLiteral("Unable to connect to FTP site: ") + Address + QStringLiteral("\r\n530")))
        << Lines.last().toStdString();
}

TEST_F(WebUploadTest, TheConnectionTestDialogShowsTheLinesThenWaitsForOk)
{
    START_SERVER(QStringLiteral("plain"));
    QStringList Shown;
    QSize Size;
    QString Caption;
    bool Pressed = false;
    // Waits for OK to show, then reads the list and presses it.
    std::function<void()> Poll = [&] {
        // The call under test returns only when the dialog is closed, so the dialog has to be
        // found and operated from a timer while that call is running.
        for (QWidget* Window : QApplication::topLevelWidgets()) {
            auto* Dialog = qobject_cast<TCustomDialogForm*>(Window);
            // OK stays hidden while the connection test is running. Until it shows, the list may
            // be incomplete, so this round passes the dialog over and tries again later.
            if (Dialog == nullptr || !Dialog->isVisible() || Dialog->OKButton->isHidden())
                continue;
            auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("CheckLines"));
            for (int Row = 0; List != nullptr && Row < List->count(); ++Row)
                Shown << List->item(Row)->text();
            // Everything is read before the click, since the dialog closes on it.
            Size = Dialog->size();
            Caption = Dialog->windowTitle();
            EXPECT_TRUE(Dialog->CancelButton->isHidden());
            Pressed = true;
            Dialog->OKButton->click();
            return;
        }
        QTimer::singleShot(20, Poll);
    };
    // Has to be queued before the next line, which does not return until Poll has pressed OK.
    QTimer::singleShot(0, Poll);
    CheckWebFilesFTPConnection(*LivePreferences);
    ASSERT_TRUE(Pressed);
    EXPECT_EQ(Caption, QStringLiteral("Checking FTP Connection"));
    EXPECT_EQ(Size.width(), 350);
    EXPECT_EQ(Shown.last(), QStringLiteral("Checked HTML FTP server connection ... ok."));
    EXPECT_EQ(Shown.size(), 6);
    for (QWidget* Window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TCustomDialogForm*>(Window) && Window->isVisible()) << "the dialog closed";
}

// OverallIndexLinks gets the old page, the meeting's folder, its description and the index name,
// and returns the link lines of the new page. It is tested here without a server.
TEST(OverallIndexLinksTest, KeptLinesAreRewrittenTheSameEveryTime)
{
    // Of these twelve lines eight survive. The plain tag, the Website line and the link in small
    // letters are dropped, and the two "Club Day" lines become one in the place of the first. The
    // "Spring" line also loses the blanks around it, because it is written anew.
    const QStringList Page{
        "<HTML>",
        "<SPAN STYLE=\"float:right\">Website: <A HREF=\"http://club.example\">club</A></SPAN><BR>",
        "  <A HREF=\"Spring/index.html\">Spring &amp; &lt;Cup&gt;</A><BR>  ",
        "<A HREF=\"Club Day/index.html\">old text</A><BR>",
        "<A HREF=\"Summer/index.html\">O&#39;Neil &quot;Trophy&quot; <I>x</I></A><BR>",
        "<A HREF=\"Club Day/index.html\">a second old line</A><BR>",
        "<A HREF=\"Summer/index.htm\">wrong page</A><BR>",
        "<a href=\"Lower/index.html\">lower case</a><br>",
        "<A HREF=\"..\\index.html\">up</A><BR>",
        "<A HREF=\"/index.html\">no folder</A><BR>",
        "<A HREF=\"Evil\"/index.html\">quote</A><BR>",
        "<A HREF=\"Ev<il/index.html\">angle</A><BR>",
    };
    const QStringList Links = OverallIndexLinks(Page, QStringLiteral("Club Day"), QStringLiteral("Club & Day"), QStringLiteral("index"));
    // Link lines that are no meeting's line as this program writes it are kept as they stand.
    const QStringList Expected{
        "<A HREF=\"Spring/index.html\">Spring &amp; &lt;Cup&gt;</A><BR>",
        "<A HREF=\"Club%20Day/index.html\">Club &amp; Day</A><BR>",
        "<A HREF=\"Summer/index.html\">O&#39;Neil &quot;Trophy&quot; &lt;I&gt;x&lt;/I&gt;</A><BR>",
        "<A HREF=\"Summer/index.htm\">wrong page</A><BR>",
        "<A HREF=\"..\\index.html\">up</A><BR>",
        "<A HREF=\"/index.html\">no folder</A><BR>",
        "<A HREF=\"Evil\"/index.html\">quote</A><BR>",
        "<A HREF=\"Ev<il/index.html\">angle</A><BR>",
    };
    EXPECT_EQ(Links, Expected);
    // The page of the next upload keeps every line as it reads now.
    EXPECT_EQ(OverallIndexLinks(Links, QStringLiteral("Club Day"), QStringLiteral("Club & Day"), QStringLiteral("index")), Expected);
    // "Summer" is uploaded with the very text its line already shows once unescaped, so escaping
    // it gives the same line again. The new meeting is then added at the end.
    EXPECT_EQ(OverallIndexLinks(OverallIndexLinks(Links, QStringLiteral("Summer"), QStringLiteral("O'Neil \"Trophy\" <I>x</I>"),
                                                  QStringLiteral("index")),
                                QStringLiteral("New"), QStringLiteral("New"), QStringLiteral("index")),
              Expected + QStringList{"<A HREF=\"New/index.html\">New</A><BR>"});
    // A folder name with a character of markup stands URL-encoded in the link and keeps its line.
    const QStringList Odd = OverallIndexLinks({}, QStringLiteral("R&D 'Cup'"), QStringLiteral("R&D"), QStringLiteral("index"));
    // In the address & becomes %26, the blank %20 and the apostrophe %27, while in the visible
    // text & becomes &amp;.
    EXPECT_EQ(Odd, QStringList{"<A HREF=\"R%26D%20%27Cup%27/index.html\">R&amp;D</A><BR>"});
    // The encoded folder in the page is recognised as the plain name given, so the line is
    // replaced and not added a second time.
    EXPECT_EQ(OverallIndexLinks(Odd, QStringLiteral("R&D 'Cup'"), QStringLiteral("R&D"), QStringLiteral("index")), Odd);
    // A first upload, and another index name.
    EXPECT_EQ(OverallIndexLinks({}, QStringLiteral("Club Day"), QStringLiteral("A & <B>"), QStringLiteral("index")),
              QStringList{FirstLink});
    // Under another index name the meetings' lines are lines of the club's own.
    const QStringList Other = OverallIndexLinks(Page, QStringLiteral("New"), QStringLiteral("New"), QStringLiteral("default"));
    // With the index name "default" no line of the page counts as a meeting's. Nine link lines are
    // kept, both "Club Day" lines among them, and the new one makes ten.
    EXPECT_EQ(Other.size(), 10);
    EXPECT_EQ(Other.last(), QStringLiteral("<A HREF=\"New/default.html\">New</A><BR>"));
    // A kept line is not trimmed, so it still has the blanks around it that the rewritten form
    // loses.
    EXPECT_EQ(Other.first(), Page[2]);
}

// Lines of pages written before links were URL-encoded, and after: each comes back encoded once,
// and the meeting's own line is found in either form.
TEST(OverallIndexLinksTest, FolderNamesAreUrlEncodedOnceWhicheverVersionWroteThePage)
{
    const QString Cafe = QString::fromUtf8("Caf\xC3\xA9 #1");
    // A reference that is already encoded is decoded before it is encoded again: "100%25" stands
    // for "100%" and comes out as "100%25", not "100%2525". In "Scale 50%" no hex digits follow
    // the percent sign, so it is taken as it is and becomes %25. HTML escapes such as &amp; are
    // undone first.
    const struct {
        const char* Held;     // the reference in the server's page
        const char* Written;  // the reference after an upload of another meeting
    } Cases[] = {
        {"Spring Cup", "Spring%20Cup"},
        {"Spring%20Cup", "Spring%20Cup"},
        {"Truggy #2", "Truggy%20%232"},
        {"Scale 50%", "Scale%2050%25"},
        {"100%25", "100%25"},
        {"Why?", "Why%3F"},
        {"R&amp;D &#39;Cup&#39;", "R%26D%20%27Cup%27"},
        {"Caf\xC3\xA9", "Caf%C3%A9"},
        {"Caf%C3%A9", "Caf%C3%A9"},
    };
    for (const auto& Case : Cases) {
        const QString Line = QStringLiteral("<A HREF=\"") + QString::fromUtf8(Case.Held) + QStringLiteral("/index.html\">old</A><BR>");
        // The upload is for a different meeting, so the held line has to be kept with its text
        // "old" and only its address may change.
        EXPECT_EQ(OverallIndexLinks({Line}, QStringLiteral("New"), QStringLiteral("New"), QStringLiteral("index")),
                  (QStringList{QStringLiteral("<A HREF=\"") + QString::fromUtf8(Case.Written) + QStringLiteral("/index.html\">old</A><BR>"),
                               "<A HREF=\"New/index.html\">New</A><BR>"}))
            << Case.Held;
    }
    const QString Own = QStringLiteral("<A HREF=\"Caf%C3%A9%20%231/index.html\">") + Cafe + QStringLiteral("</A><BR>");
    // Whether the page holds the encoded or the plain name, the result is one line with the new
    // description, so the old one was found and replaced.
    for (const QString& Held : {QStringLiteral("Caf%C3%A9%20%231"), Cafe})
        EXPECT_EQ(OverallIndexLinks({QStringLiteral("<A HREF=\"") + Held + QStringLiteral("/index.html\">old</A><BR>")}, Cafe, Cafe,
                                    QStringLiteral("index")),
                  QStringList{Own})
            << qPrintable(Held);
    // An encoded "/" or ".." is not taken for a folder of its own: the line stays as it stands.
    EXPECT_EQ(OverallIndexLinks({"<A HREF=\"a%2F..%2Fb/index.html\">x</A><BR>", "<A HREF=\"..%2F/index.html\">y</A><BR>"},
                                QStringLiteral("New"), QStringLiteral("New"), QStringLiteral("index")),
              (QStringList{"<A HREF=\"a%2F..%2Fb/index.html\">x</A><BR>", "<A HREF=\"..%2F/index.html\">y</A><BR>",
                           "<A HREF=\"New/index.html\">New</A><BR>"}));
}

} // namespace
