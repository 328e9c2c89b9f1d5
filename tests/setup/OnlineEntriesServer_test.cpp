// Online entries from a real FTP server (Debian's pyftpdlib on 127.0.0.1, plain and explicit
// TLS) holding the club's folder: the meeting chooser, the import window's download and import,
// the re-import, and what goes wrong on the way.
#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvCheckBox.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvFTP.h"
#include "kit/tvLog.h"
#include "kit/tvRadioButton.h"
#include "kit/tvStringGrid.h"
#include "platform/TransferBound.h"
#include "setup/OnlineEntriesForm.h"
#include "setup/OnlineEntriesMeetingForm.h"
#include "setup/OnlineEntriesServer.h"
#include "setup/OnlineEntriesTest.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// The account StartServer gives both to the server and to the FTP settings.
// AWrongPasswordIsReportedAndNeverLogged searches the trace log and the popup for this password,
// so it has to stay a text that could not turn up there by chance.
const QString TestUser = QStringLiteral("club");
const QString TestPassword = QStringLiteral("Secr3t pw!");

// Runs Action on the first visible top-level window of type T once Ready says so; polled from
// the event loop that the code under test runs while it waits.
template <class T>
void WhenShown(std::function<void(T*)> Action, std::function<bool(T*)> Ready = {})
{
    // The timer has no parent: it is deleted either when the window is found or when the time is
    // up. WhenShown itself returns at once, so it has to be called before the call that opens and
    // waits on the window.
    auto* Timer = new QTimer;
    auto Clock = std::make_shared<QElapsedTimer>();
    Clock->start();
    // Everything is captured by value because WhenShown has returned long before the first tick.
    // Whatever an Action itself captures by reference must live until the window has been handled.
    QObject::connect(Timer, &QTimer::timeout, [Timer, Clock, Action, Ready] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Found = qobject_cast<T*>(Window); Found != nullptr && Found->isVisible() && (!Ready || Ready(Found))) {
                // The timer is stopped before Action runs, since Action may run an event loop of
                // its own (the picture code waits 300 ms) and a further tick would then press the
                // buttons twice. It is deleteLater and not delete because this code runs inside
                // the timer's own signal.
                Timer->deleteLater();
                Timer->stop();
                Action(Found);
                return;
            }
        // The limit of one minute also ends the wait for a window that is shown but whose Ready
        // stays false. The failure is recorded without leaving the test.
        if (Clock->elapsed() > 60000) {
            Timer->stop();
            Timer->deleteLater();
            ADD_FAILURE() << "the window never came";
        }
    });
    Timer->start(10);
}

// Chooses grid row Row of the meeting chooser and presses OK.
void ChooseMeetingRow(int Row)
{
    // Row 0 holds the column titles, so the first meeting of the list is row 1.
    WhenShown<TWhatOnlineEntriesMeetingForm>([Row](TWhatOnlineEntriesMeetingForm* Form) {
        Form->WhatMeetingStringGrid->SetRow(Row);
        // Reading the row back shows a choice the grid did not take, and the message gives the row
        // count to tell why.
        EXPECT_EQ(Form->WhatMeetingStringGrid->Row(), Row) << Form->WhatMeetingStringGrid->RowCount();
        Form->OKButton->click();
    });
}

// Presses OK of the progress box once the import has finished.
void CloseProgressWhenFinished()
{
    WhenShown<TCustomDialogForm>([](TCustomDialogForm* Box) { Box->OKButton->click(); },
                                 [](TCustomDialogForm* Box) {
                                     // A custom dialog without this list gives null here and is
                                     // passed over, so another box of the same type does not get
                                     // its OK pressed. An empty list, or one whose last line is
                                     // still some other progress text, is tried again at the next
                                     // tick.
                                     auto* List = Box->findChild<QListWidget*>(QStringLiteral("ImportProgressList"));
                                     return List != nullptr && List->count() > 0 &&
                                            List->item(List->count() - 1)->text() == "Finished - click Ok to close.";
                                 });
}

}  // namespace

// Runs the online entries code against a server that serves a folder of the test area. A test
// first calls START_SERVER, then writes the served files with the Serve methods, arms WhenShown
// for the window that will block, and only then calls the code under test. The results are read
// from the meeting's data, from Said() and from the server's own list of downloads.
class OnlineServerTest : public OnlineImportTest {
protected:
    void SetUp() override
    {
        OnlineImportTest::SetUp();
        // A skip or a failed ASSERT leaves SetUp here, but GoogleTest still calls TearDown, so
        // TearDown has to cope with a log, a profile file and a server that were never set up.
        if (!QFile::exists(SystemPython))
            GTEST_SKIP() << "no /usr/bin/python3";
        ClearFTPProfileEnvironment();
        // The profile file lies in the test area and does not exist until StartServer writes one
        // for "tls".
        SetFTPProfileFileName(Path("config/FTPProfiles.ini"));
        UseNativeFTP = false;
        // The FTP component's own lines go into the trace log too, as in the program.
        SetCommonLogRoutine(LogText);
        // The server's root is the "server" folder, so this folder appears to the client as
        // /public_html/TarvexOED/, the path OnlineEntriesServerFile builds. The closing slash is
        // needed because the Serve methods append the file name directly.
        ServerFolder = Path("server/public_html/TarvexOED/");
        ASSERT_TRUE(QDir().mkpath(ServerFolder));
        // The base SetUp has put a file name here. It is cleared so that a name found after an
        // import is the one the import itself chose.
        ImportFileName.clear();
        LoggingInitialise(Path("trace.log"));
    }

    void TearDown() override
    {
        LoggingClose(QStringLiteral("test"));
        // Workers get ten seconds to end before the log routine, the account and the server they
        // may still be using are taken away. EXPECT and not ASSERT, so that the rest of the
        // cleaning up runs even when one hangs.
        EXPECT_TRUE(WaitForFTPWorkers(10000));
        SetCommonLogRoutine(nullptr);
        SetFTPProfileFileName(QString());
        LocalFTPServer.clear();
        LocalFTPUsername.clear();
        LocalFTPPassword.clear();
        // OnlineEntriesForm becomes null when the window is deleted, so a window that a test has
        // already closed is not deleted twice. One left open goes here, while the FTP component it
        // points to still exists.
        if (OnlineEntriesForm)
            delete OnlineEntriesForm.data();
        FServer.Stop();
        OnlineImportTest::TearDown();
    }

    // Starts the server ("plain", "tls" or "cut"), which only lets the account read, and points
    // profile 'E' at it.
    bool StartServer(const QString& Mode)
    {
        // The letters are pyftpdlib's permissions: e to change folder, l to list, r to retrieve.
        // Mode is handed on as it is; "tls" is the one value that changes anything further in this
        // method.
        const int Port = FServer.Start(Path("server"), Mode, TestUser, TestPassword, QStringLiteral("elr"));
        if (Mode == QLatin1String("tls")) {
            QDir().mkpath(Path("config"));
            // The server's own certificate is named as the CA file, so the client can check a
            // certificate that no public authority has signed.
            WriteFileBytes(Path("config/FTPProfiles.ini"), ("[E]\nRequireTLS=1\nCAFile=" + FServer.CertFile() + "\n").toUtf8());
            QFile::setPermissions(Path("config/FTPProfiles.ini"), QFile::ReadOwner | QFile::WriteOwner);
        }
        LocalFTPServer = QStringLiteral("127.0.0.1:%1").arg(Port);
        LocalFTPUsername = TestUser;
        LocalFTPPassword = TestPassword;
        return Port > 0;
    }

    void ServeMeetings(const QStringList& Records)
    {
        WriteFileBytes(ServerFolder + "MeetingData.dat", TextToAnsi(Records.join("\r\n") + "\r\n"));
    }
    void ServeEntries(const QString& Code, const QStringList& Lines)
    {
        // A second call with the same code replaces the file. The re-import test relies on this to
        // let the list on the server grow.
        WriteFileBytes(ServerFolder + "DriverData-" + Code + ".dat", TextToAnsi(Lines.join("\r\n") + "\r\n"));
    }
    // One text for each download the server saw, as "RETR " and the full path, so a test can tell
    // a fresh download from the use of a local copy.
    QStringList ServerLog() const { return FServer.Downloads(); }
    // The meeting "CLUB" open for entry, with Drivers entries in Touring; the entries' lines.
    QStringList ServeClubMeeting(int Drivers)
    {
        // Both files are needed: the chooser reads the meeting list, the import reads the entries
        // file named after the chosen code.
        ServeMeetings({MeetingRecord("CLUB", false)});
        QStringList Lines;
        for (int n = 1; n <= Drivers; ++n)
            Lines << DriverRecord("Touring", QStringLiteral("\"Driver %1\"").arg(n), "4.1.18");
        ServeEntries("CLUB", Lines);
        return Lines;
    }

    // The import window as the Import command opens it, with the command's FTP component.
    TOnlineEntriesForm* OpenWindow()
    {
        TOnlineEntriesForm* Form = CreateForm(OnlineEntriesForm, true, false, false);
        // The window holds a pointer to the fixture's component and does not own it.
        Form->ImportFTP = &FTP;
        return Form;
    }

    // What the popups said, the wait box's texts left out.
    QStringList Said() const
    {
        // The texts keep the order in which the popups came, so Said()[0] is the first one and
        // Said().mid(n) gives those that came after the first n.
        QStringList Texts;
        for (const TDialogRequest& Request : Dialogs.Requests())
            if (Request.Kind != TDialogKind::Lock)
                Texts << Request.Text;
        return Texts;
    }

    QString ServerFolder;
    TtvFTP FTP;
    TTestFTPServer FServer{FTemp.path()};
};

// A macro and not a method, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave the helper and the test would run on without a server.
#define START_SERVER(Mode)                                                                            \
    if (!StartServer(Mode))                                                                           \
        GTEST_SKIP() << "the pyftpdlib server did not start (python3-pyftpdlib missing?)";

TEST_F(OnlineServerTest, TheChooserFetchesTheListAndGivesTheChosenMeeting)
{
    START_SERVER("plain");
    ServeMeetings({MeetingRecord("CLUB", false), MeetingRecord("OLD", true), MeetingRecord("XMAS", false)});
    QList<int> ClosedRows;
    WhenShown<TWhatOnlineEntriesMeetingForm>([&](TWhatOnlineEntriesMeetingForm* Form) {
        TtvStringGrid* Grid = Form->WhatMeetingStringGrid;
        EXPECT_EQ(Grid->Rows(0), (QStringList{"Meeting Code", "Meeting Details", "Meeting Date"}));
        // The date is joined from the record's items 12, 03 and 2026; the item 1/2/2026 earlier in
        // the same record is not the one shown.
        EXPECT_EQ(Grid->Rows(2), (QStringList{"OLD", "Club Day", "12/03/2026"}));
        // Rows hold the font's descenders and the date column its widest text, as drawn.
        const QFontMetrics Metrics(Grid->font());
        for (int Row = 0; Row < Grid->RowCount(); ++Row)
            EXPECT_GE(Grid->RowHeights(Row), Metrics.height()) << Row;
        // The margin is counted twice, once for each side of the text.
        EXPECT_GE(Grid->ColWidths(2), Metrics.horizontalAdvance("Meeting Date") + 2 * GridOwnerDrawMargin);
        // The attribute is a set of bits, so the closed mark is tested with & and other marks do
        // not disturb it. Row 0 is left out as the title row.
        for (int Row = 1; Row < Grid->RowCount(); ++Row)
            if (Grid->CellAttribute(1, Row) & ClosedMeetingAttribute)
                ClosedRows << Row;
        Grid->SetRow(2);
        // With the variable set to a file name, a picture of the window is saved for looking at;
        // without it this step is passed over. The wait gives the window time to be painted.
        if (const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_ONLINE_CHOOSER_TEST"); !GrabFile.isEmpty()) {
            QTest::qWait(300);
            EXPECT_TRUE(Form->grab().save(GrabFile));
        }
        Form->OKButton->click();
    });
    // The result is the number of the chosen meeting counted from 1. "OLD" is closed and can still
    // be chosen.
    EXPECT_EQ(SelectOnlineEntriesMeeting(FTP, QString()), 2);
    EXPECT_EQ(ClosedRows, QList<int>{2});
    EXPECT_EQ(OnlineMeetings.MeetingCount(), 3);
    EXPECT_EQ(ServerLog(), QStringList{"RETR /public_html/TarvexOED/MeetingData.dat"});

    // Cancel gives nothing even with a row chosen; a restriction lists only the codes it begins.
    WhenShown<TWhatOnlineEntriesMeetingForm>([](TWhatOnlineEntriesMeetingForm* Form) {
        // "XMAS" is the third record of the list but stands in row 1 here, since the two codes
        // that do not begin with "XM" take up no rows.
        EXPECT_EQ(Form->WhatMeetingStringGrid->Cells(0, 1), "XMAS");
        EXPECT_TRUE(Form->LimitedLabel->isVisibleTo(Form));
        Form->CancelButton->click();
    });
    EXPECT_EQ(SelectOnlineEntriesMeeting(FTP, "XM"), -1);
    EXPECT_TRUE(Said().isEmpty()) << qPrintable(Said().join('\n'));
}

TEST_F(OnlineServerTest, ADoubleClickChoosesOverExplicitTls)
{
    START_SERVER("tls");
    ServeMeetings({MeetingRecord("CLUB", false)});
    WhenShown<TWhatOnlineEntriesMeetingForm>([](TWhatOnlineEntriesMeetingForm* Form) {
        Form->WhatMeetingStringGrid->SetRow(1);
        // The grid's signal is sent by hand and OK is not pressed, so the double click alone has
        // to close the chooser with the row set before it.
        emit Form->WhatMeetingStringGrid->doubleClicked(Form->WhatMeetingStringGrid->model()->index(1, 0));
    });
    EXPECT_EQ(SelectOnlineEntriesMeeting(FTP, QString()), 1) << qPrintable(Said().join('\n'));
    EXPECT_EQ(ServerLog().size(), 1);
}

TEST_F(OnlineServerTest, AWrongPasswordIsReportedAndNeverLogged)
{
    START_SERVER("plain");
    ServeMeetings({MeetingRecord("CLUB", false)});
    // A meeting known from an earlier list. Had the login worked, "CLUB" would have replaced it,
    // so finding "KEPT" afterwards shows that a failed connection leaves the old list alone.
    ParseMeetingList(MeetingRecord("KEPT", false), OnlineMeetings);
    // This has to come after START_SERVER, which writes the right password into the same setting.
    LocalFTPPassword = QStringLiteral("Wr0ng pass!");
    EXPECT_EQ(SelectOnlineEntriesMeeting(FTP, QString()), -1);
    ASSERT_EQ(Said().size(), 1);
    EXPECT_TRUE(Said()[0].startsWith("Unable to connect to server.\r\n"));
    EXPECT_EQ(OnlineMeetings.MeetingName.GetValue(1), "KEPT");
    // The log is closed so that all of it is in the file before the file is read.
    LoggingClose(QStringLiteral("test"));
    const QString Trace = QString::fromUtf8(ReadFileBytes(GetLogFileName()));
    // These two checks show that the chooser and the FTP component did write to the log. Without
    // them an empty log would pass the search for the passwords below.
    EXPECT_TRUE(Trace.contains("SelectOnlineEntriesMeeting"));
    EXPECT_TRUE(Trace.contains("TtvFTP"));
    for (const QString& Secret : {TestPassword, QStringLiteral("Wr0ng pass!")}) {
        EXPECT_FALSE(Trace.contains(Secret));
        EXPECT_FALSE(Said()[0].contains(Secret));
    }
}

TEST_F(OnlineServerTest, NoListOnTheServerIsReported)
{
    // The folder exists but MeetingData.dat is not written, so the login succeeds and the
    // retrieval fails. That gives a different message from a failed connection.
    START_SERVER("plain");
    EXPECT_EQ(SelectOnlineEntriesMeeting(FTP, QString()), -1);
    ASSERT_EQ(Said().size(), 1);
    EXPECT_TRUE(Said()[0].startsWith("Unable to obtain meeting info.\r\n"));
}

// A server whose meeting list never ends: the transfer stops at the list's limit with a message
// (it does not run on, filling the memory) and no meeting is offered.
TEST_F(OnlineServerTest, AMeetingListWithoutEndStopsAtItsLimit)
{
    START_SERVER("endless");
    ServeMeetings({QStringLiteral("1,\"Club Day\"")});
    EXPECT_EQ(SelectOnlineEntriesMeeting(FTP, QString()), -1);
    ASSERT_EQ(Said().size(), 1);
    EXPECT_TRUE(Said()[0].startsWith("Unable to obtain meeting info.\r\n")) << Said()[0].toStdString();
    // The whole text is compared, so the popup has to name the list's own limit of 1024 * 1024 =
    // 1,048,576 bytes.
    EXPECT_EQ(Said()[0], QStringLiteral("Unable to obtain meeting info.\r\n") + TransferBoundText(1024 * 1024) + QStringLiteral("\r\n"));
    // The same component later downloads the entries file, so the limit set for the list must be
    // put back. A newly made component supplies the value to compare with.
    EXPECT_EQ(FTP.MemoryDownloadLimit, TtvFTP().MemoryDownloadLimit);
}

TEST_F(OnlineServerTest, CodesThatWouldNameAnotherFileAreRefused)
{
    START_SERVER("plain");
    ServeMeetings({MeetingRecord("../x", false), MeetingRecord("a/b", false)});
    // Both codes appear in the chooser and are refused once chosen. "../x" would lead out of the
    // folder and "a/b" into another one.
    for (int Row : {1, 2}) {
        SCOPED_TRACE(Row);
        ChooseMeetingRow(Row);
        EXPECT_EQ(SelectOnlineEntriesMeeting(FTP, QString()), -1);
    }
    ASSERT_EQ(Said().size(), 2);
    EXPECT_TRUE(Said()[0].contains("\"../x\" cannot be used as a file name"));
    EXPECT_TRUE(Said()[1].contains("\"a/b\" cannot be used as a file name")) << qPrintable(Said()[1]);
}

TEST_F(OnlineServerTest, TheWindowDownloadsAndImportsAndAReimportTakesOnlyNewLines)
{
    START_SERVER("plain");
    QStringList Lines = ServeClubMeeting(10);
    TOnlineEntriesForm* Form = OpenWindow();
    EXPECT_FALSE(Form->ImportButton->isEnabled());
    // The chooser is armed first, because SelectMeetingButtonClick does not return until that
    // window has been closed. The progress box further down is armed before the import for the
    // same reason.
    ChooseMeetingRow(1);
    Form->SelectMeetingButtonClick();
    EXPECT_EQ(Form->SelectedMeetingLabel->text(), "CLUB");
    ASSERT_TRUE(Form->ImportButton->isEnabled());
    CloseProgressWhenFinished();
    Form->ImportButtonClick();
    const QString Local = TempFiles + "/DriverData-CLUB.dat";
    EXPECT_EQ(ImportFileName, Local);
    EXPECT_TRUE(QFile::exists(Local));
    // With eight cars to a race the ten entries are spread over two rows, 8 and 2, so both rows
    // have to be counted.
    EXPECT_EQ(DriversIn(1) + DriversIn(2), 10);
    // The first line of the import record is the name of the imported file; a re-import finds its
    // file there.
    EXPECT_EQ(ReadCrLfLines(LastImportDataFile()).value(0), Local);

    Lines << DriverRecord("Touring", "\"Driver 11\"", "4.1.18") << DriverRecord("Buggy", "\"Driver 12\"", "4.1.18");
    ServeEntries("CLUB", Lines);
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());  // the running order is set up again for the new class
    CloseProgressWhenFinished();
    ReImportFromOnlineEntries();
    // Eleven Touring drivers are in rows 1 and 2. "Driver 12" is not counted here, because the new
    // class Buggy starts row 3.
    EXPECT_EQ(DriversIn(1) + DriversIn(2), 11);
    EXPECT_EQ(RaceData->Name.GetValue(3), "Buggy");
    // One line for the file name and one for each of the twelve records.
    EXPECT_EQ(ReadCrLfLines(LastImportDataFile()).size(), 13);
    EXPECT_EQ(ServerLog().filter("DriverData-CLUB.dat").size(), 2);
    // The window is deleted by a posted event, which is not handled until an event loop runs. The
    // test runs none at this point, so the event is sent by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(OnlineEntriesForm) << "the re-import closes the window";
}

TEST_F(OnlineServerTest, ADiskFileIsNeitherOverwrittenNorDownloadedAgain)
{
    START_SERVER("plain");
    // The server holds a file for the same code with another driver name, so an import from the
    // wrong source would show "Server" in the first slot.
    ServeEntries("CLUB", {DriverRecord("Touring", "Server", "4.1.18")});
    const QString Mine = Path("mine/DriverData-CLUB.dat");
    QDir().mkpath(Path("mine"));
    const QByteArray Content = TextToAnsi(DriverRecord("Touring", "Disk", "4.1.18") + "\r\n");
    WriteFileBytes(Mine, Content);
    TOnlineEntriesForm* Form = OpenWindow();
    Form->DiskRadioButton->click();
    EXPECT_TRUE(Form->SelectFileButton->isEnabled());
    EXPECT_FALSE(Form->SelectMeetingButton->isEnabled());
    Form->SelectFileButtonClick(Mine);
    // Back to the server without a meeting chosen: nothing to import from there.
    Form->FTPRadioButton->click();
    EXPECT_FALSE(Form->ImportButton->isEnabled());
    // The disk file chosen before stays chosen while the source is switched to the server and
    // back, so the import can run without selecting it again.
    Form->DiskRadioButton->click();
    CloseProgressWhenFinished();
    Form->ImportButtonClick();
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), "Disk");
    EXPECT_EQ(ReadFileBytes(Mine), Content);

    // The slot is emptied, but the import record still has the line for "Disk". The re-import
    // therefore takes "Later" alone, which moves into the free first slot.
    RaceEntries->Name.SetValue(1, 1, QString());
    WriteFileBytes(Mine, Content + TextToAnsi(DriverRecord("Touring", "Later", "4.1.18") + "\r\n"));
    CloseProgressWhenFinished();
    ReImportFromOnlineEntries();
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), "Later");
    EXPECT_TRUE(ServerLog().isEmpty());
}

// The earlier download stays whole: nothing of the broken one replaces it, and no part of it is
// left beside it.
TEST_F(OnlineServerTest, ADroppedDownloadLeavesTheEarlierCopyWhole)
{
    START_SERVER("cut");
    QStringList Lines;
    // At about 120 bytes a line the file comes to more than 200 kB.
    for (int n = 1; n <= 2000; ++n)
        Lines << DriverRecord("Touring", QStringLiteral("\"Driver %1\"").arg(n), "4.1.18");
    ServeEntries("CLUB", Lines);
    const QString Local = OnlineEntriesLocalFile("CLUB");
    WriteFileBytes(Local, "old");
    // DownloadFTPFile is called directly and not through the window, so the test has to connect
    // and disconnect itself. 'E' is the profile StartServer has set up.
    ASSERT_TRUE(FTP.Connect('E', 0));
    QStringList Progress;
    EXPECT_FALSE(DownloadFTPFile(FTP, Local, [&](const QString& Line) { Progress << Line; }));
    FTP.Disconnect();
    EXPECT_EQ(Said(), QStringList{"Unable to GET required file"});
    EXPECT_EQ(Progress, QStringList{"GET on file: CLUB"});
    EXPECT_EQ(ReadFileBytes(Local), "old");
    // The pattern also finds names that continue after ".dat", and hidden files are included, so a
    // partial file left next to the old one under a longer name would make the list differ.
    EXPECT_EQ(QDir(QFileInfo(Local).path()).entryList({QFileInfo(Local).fileName() + "*"}, QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(Local).fileName()});
}

// A re-import from a server whose entries file never ends: the download stops at the file's
// bound with the reason told, and the earlier download, the import record and the meeting's
// entries stay as they were.
TEST_F(OnlineServerTest, AReimportFromAServerWithoutEndChangesNothing)
{
    START_SERVER("plain");
    ServeClubMeeting(3);
    TOnlineEntriesForm* Form = OpenWindow();
    ChooseMeetingRow(1);
    Form->SelectMeetingButtonClick();
    ASSERT_TRUE(Form->ImportButton->isEnabled());
    CloseProgressWhenFinished();
    Form->ImportButtonClick();
    ASSERT_EQ(DriversIn(1) + DriversIn(2), 3);
    const QString Local = OnlineEntriesLocalFile("CLUB");
    const QByteArray Downloaded = ReadFileBytes(Local);
    const QByteArray Record = ReadFileBytes(LastImportDataFile());
    ASSERT_FALSE(Downloaded.isEmpty());

    // A second server takes the place of the first, and StartServer points the settings at its
    // port. What the first download left on disk is what the re-import must not touch.
    START_SERVER("endless");
    // The number of popups so far is kept so that the comparison covers those of the re-import and
    // nothing earlier.
    const qsizetype Before = Said().size();
    ReImportFromOnlineEntries();
    // The bound for an entries file is 16 * 1024 * 1024 = 16,777,216 bytes, sixteen times that of
    // the meeting list.
    EXPECT_EQ(Said().mid(Before), QStringList{QStringLiteral("Unable to GET required file\r\n") + TransferBoundText(16 * 1024 * 1024) +
                                  QStringLiteral("\r\n")});
    EXPECT_EQ(ReadFileBytes(Local), Downloaded);
    EXPECT_EQ(ReadFileBytes(LastImportDataFile()), Record);
    EXPECT_EQ(QDir(TempFiles).entryList({QFileInfo(Local).fileName() + "*"}, QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(Local).fileName()});
    EXPECT_EQ(DriversIn(1) + DriversIn(2), 3);
    const QList<qint64> Sent = FServer.Sent(QStringLiteral("RETR"), 1);
    ASSERT_EQ(Sent.size(), 1) << "the server's stream was stopped";
    ExpectStreamStoppedAt(Sent[0], 16 * 1024 * 1024);
}

TEST_F(OnlineServerTest, NoServerMeansNothingImported)
{
    START_SERVER("plain");
    // Set after START_SERVER, which would overwrite it. The account stays valid, so the address is
    // what makes the connection fail.
    LocalFTPServer = "127.0.0.1:1";
    ImportFileName = OnlineEntriesLocalFile("CLUB");
    RunOnlineImport(true, false, FTP, {});
    EXPECT_EQ(Said(), QStringList{"Unable to connect to the Tarvex FTP server"});
    EXPECT_TRUE(RaceData->Name.GetValue(1).isEmpty());
    EXPECT_FALSE(OnlineEntriesForm);
}

TEST_F(OnlineServerTest, AReimportNeedsAnEarlierImport)
{
    // No server is started, as each of these calls has to end at a check before any connection is
    // made. At first there is no import record at all; then there is one whose first line is
    // blank, which gives a different message.
    RunOnlineImport(true, true, FTP, {});
    WriteFileBytes(LastImportDataFile(), " \r\n");
    RunOnlineImport(true, true, FTP, {});
    MeetingDataLoaded = false;
    ImportFromOnlineEntries();
    EXPECT_EQ(Said(),
              (QStringList{"Cannot find last import information, has an import been done?",
                           "Last imported data file not set - has an \"Import\" command been done?",
                           "No meeting has been setup - cannot import.\r\nUse \"New\" or \"Load\" to setup a meeting"}));
}

// The window's controls without a server: their starting choices and what they are bound to.
TEST_F(OnlineImportTest, TheImportWindowStartsWithItsChoicesAndWritesTheSettings)
{
    // The caption is built from the preference, so "Member" gives "Member (ID1)", while the
    // untouched second one shows "Status". Preferences have to be set before the form is created,
    // as its controls take their state from them.
    LivePreferences->DescriptionID1 = "Member";
    LivePreferences->ImportingOverrideSkill = true;
    LocalFTPServer = "ftp.club.example";
    TOnlineEntriesForm* Form = CreateForm(OnlineEntriesForm, true, false, false);
    EXPECT_TRUE(Form->FTPRadioButton->isChecked());
    EXPECT_TRUE(Form->JustUseThemRadioButton->isChecked());
    EXPECT_TRUE(Form->OverwriteDriversCheckBox->isChecked());
    EXPECT_FALSE(Form->ImportButton->isEnabled());
    EXPECT_TRUE(Form->SelectMeetingButton->isEnabled());
    EXPECT_FALSE(Form->SelectFileButton->isEnabled());
    EXPECT_EQ(Form->InsertID1CheckBox->text(), "Member (ID1)");
    EXPECT_EQ(Form->InsertID2CheckBox->text(), "Status (ID2)");
    EXPECT_TRUE(Form->OverrideSkillCheckBox->isChecked());
    EXPECT_EQ(Form->ServerEdit->text(), "ftp.club.example");
    EXPECT_EQ(Form->PasswordEdit->echoMode(), QLineEdit::Password);

    const QChar OldCase = GetCaseConversion();
    // With 'U' in force, an edit that followed the setting would turn "typed pw" into "TYPED PW".
    SetCaseConversion('U');  // a password keeps its case
    Form->PasswordEdit->setText("typed pw");
    // The text set above is checked in LocalFTPPassword after Close, the call that carries a
    // control's value to the setting bound to it.
    Form->PasswordEdit->Close();
    Form->NotInDatabaseCheckBox->click();
    Form->NotInDatabaseCheckBox->Close();
    Form->IssuePromptRadioButton->click();
    Form->OverwriteDriversCheckBox->click();
    SetCaseConversion(OldCase);
    EXPECT_EQ(LocalFTPPassword, "typed pw");
    EXPECT_TRUE(LivePreferences->ImportingWarnNotInDatabase);
    EXPECT_TRUE(Form->GetFormHasChanged());
    EXPECT_TRUE(Form->Choices().IssuePrompt);
    EXPECT_FALSE(Form->Choices().OverwriteDrivers);

    if (const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_ONLINE_IMPORT_TEST"); !GrabFile.isEmpty()) {
        Form->SelectedMeetingLabel->setText("CLUB");
        Form->show();
        QTest::qWait(300);
        EXPECT_TRUE(Form->grab().save(GrabFile));
    }
    // This test uses the base fixture, whose TearDown knows nothing of the server settings or the
    // import window, so both are cleaned up here.
    LocalFTPServer.clear();
    LocalFTPPassword.clear();
    delete Form;
}
