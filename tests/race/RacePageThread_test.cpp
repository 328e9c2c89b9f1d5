/*
 * Checks the web pages a running race or practice writes to a local-network folder, from the text
 * of a single page up to whole races on an offscreen window. The first fixture hands settings and
 * data straight to the page writers and to a page thread, then compares the output line by line.
 * The second starts races and practices, moves a test clock by hand and calls the timer handler,
 * which asks the thread for a page once the resend interval has passed. The thread, its data, its
 * file name and its folders are globals, so tests put them back and stop the thread before
 * leaving. A page may be read only after the thread has dropped its request flag, which the tests
 * poll for.
 */
#include "race/RacePageThread.h"

#include "kit/tvClock.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTextFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "output/HtmlWriter.h"
#include "output/PrintSettings.h"
#include "race/CloseRace.h"
#include "race/LapRegistration.h"
#include "race/RaceSession.h"
#include "race/PracticeLapPage.h"
#include "race/RacePage.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RaceTick.h"
#include "race/RunRaceForm.h"
#include "support/TestSupport.h"

#include "RaceScreenTest.h"
#include "RunRaceFormTestAccess.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace {

QString PageText(const std::function<void(PTextFile)>& Write) { return TextWrittenBy(Write); }

// The page's lines after its heading block.
QStringList LinesAfterHeading(const QString& Page)
{
    // The search is for a line that equals the closing tags exactly, so heading lines that merely
    // end in them are passed over. When there is no such line the result is an empty list, which
    // matches none of the expected pages. A page that ends in CR LF gives one empty string at the
    // end, and for that reason the expected lists close with an empty QString.
    const QStringList Lines = Page.split(QStringLiteral("\r\n"));
    const qsizetype End = Lines.indexOf(QStringLiteral("</SPAN><BR>"));
    return End < 0 ? QStringList() : Lines.mid(End + 1);
}

// Latin-1 turns each byte into one character, so comparing two pages read this way compares their
// bytes, and an accented letter of that set comes back as a single character.
QString ReadPage(const QString& FileName) { return QString::fromLatin1(ReadFileBytes(FileName)); }

// The rows of the page's table, heading row first.
QStringList TableRows(const QString& Page)
{
    // What precedes the first row tag is the first piece of the split and is dropped, so the list
    // has one entry for each row. A table without rows leaves just that piece and so gives an
    // empty list.
    QStringList Rows = Page.section(QStringLiteral("</TABLE>"), 0, 0).split(QStringLiteral("<TR>"));
    Rows.removeFirst();
    return Rows;
}

TRacePageSettings Settings(bool Practice)
{
    // The values are picked to be recognised in the output: the 7 comes back in the refresh tag,
    // and the colour, stored blue first, comes back red first as CCFF00. The stamp is the one
    // inside the practice title and also goes into the names of the lap pages.
    TRacePageSettings S;
    S.Practice = Practice;
    S.Title = Practice ? QStringLiteral("Practice Session 20180603 1405") : QStringLiteral("Current Race");
    S.RefreshSeconds = 7;
    S.ShadeRows = true;
    S.ShadeColour = 0x00FFCC;  // blue 00, green FF, red CC
    S.PracticeStamp = QStringLiteral("20180603 1405");
    return S;
}

const QString Shaded = QStringLiteral(" BGCOLOR=#CCFF00");
// Begins by closing the cell before it, so it is appended directly to a cell's text. On the race
// page this narrow gap column stays uncoloured even in a shaded row.
const QString Spacer = QStringLiteral("</TD><TD WIDTH=10><SPAN CLASS=\"SecondHeading\">&nbsp;</SPAN></TD>");

// Adds nothing to its base: these tests pass settings and data to the writers and the thread
// themselves, without opening a race window.
class RacePageWriterTest : public TMeetingStateTest {};

TEST_F(RacePageWriterTest, TheRacePageLineForLine)
{
    THTMLRacePassedData Data;
    Data.RaceHeading1 = QStringLiteral("Summer <Club> Meeting");
    Data.RaceHeading2 = QStringLiteral("Race 3 & Final");
    Data.HeaderRow = {QStringLiteral("Pos'n"), QStringLiteral("Best\rLap")};
    // The data is held by column, then by row: the first inner list is the whole first column. Row
    // 1 of the page is therefore "1" beside the marked-up A, and row 3 is "3" beside an empty
    // cell, which must still be written.
    Data.CellData = {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                     {QStringLiteral("<i>A</i>"), QStringLiteral("B"), QString()}};
    Data.RemainingLabel = QStringLiteral("Remaining");
    Data.RemainingTime = QStringLiteral("04:10");
    Data.ElapsedLabel = QStringLiteral("Elapsed");
    Data.ElapsedTime = QStringLiteral("00:50");
    const QString Page = PageText([&Data](PTextFile File) { WriteRacePage(File, Settings(false), Data); });

    EXPECT_TRUE(Page.startsWith(QStringLiteral("<HTML>\r\n<HEAD>\r\n")));
    EXPECT_TRUE(Page.contains(QStringLiteral("<meta http-equiv=\"refresh\" content=\"7\" >")));
    // Only the part before the first closing line is taken, so later heading lines with the same
    // ending do not get into Head.
    const QStringList Head = Page.section(QStringLiteral("</SPAN><BR>\r\n"), 0, 0).split(QStringLiteral("\r\n"));
    const qsizetype Body = Head.indexOf(QStringLiteral("<BODY>"));
    // Rejects both a missing body tag (-1) and one on the first line (0), since the line before it
    // is read next.
    ASSERT_GT(Body, 0);
    EXPECT_TRUE(Head.at(Body - 1).contains(QStringLiteral("Return to Index")));
    EXPECT_EQ(Head.at(Body + 1), QStringLiteral("<SPAN CLASS=\"Small\">"));
    EXPECT_TRUE(Head.at(Body + 2).contains(QStringLiteral("Current Race")));

    // Shading starts on the first data row and skips every second one, so rows 1 and 3 carry the
    // colour and row 2 does not. A carriage return in a heading becomes a line break tag, while
    // markup, ampersands and apostrophes from the data come out as entities.
    const QStringList Expected = {
        QStringLiteral("<SPAN CLASS=\"Heading\">Current Race</SPAN>"),
        QStringLiteral("<SPAN CLASS=\"Heading\">Summer &lt;Club&gt; Meeting</SPAN><BR>"),
        QStringLiteral("<SPAN CLASS=\"Heading\">Race 3 &amp; Final</SPAN><BR><BR>"),
        QStringLiteral("<SPAN CLASS=\"SecondHeading\">Remaining: 04:10&nbsp;Elapsed: 00:50</SPAN><BR><BR>"),
        QStringLiteral("<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0>"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TD VALIGN=\"TOP\"><SPAN CLASS=\"SecondHeading\">Pos&#39;n</SPAN></TD><TD WIDTH=10></TD>"),
        QStringLiteral("<TD VALIGN=\"TOP\"><SPAN CLASS=\"SecondHeading\">Best<BR>Lap</SPAN></TD><TD WIDTH=10></TD>"),
        QStringLiteral("</TR>"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TD VALIGN=\"TOP\"") + Shaded + QStringLiteral(">1") + Spacer,
        QStringLiteral("<TD VALIGN=\"TOP\"") + Shaded + QStringLiteral(">&lt;i&gt;A&lt;/i&gt;") + Spacer,
        QStringLiteral("</TR>"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TD VALIGN=\"TOP\">2") + Spacer,
        QStringLiteral("<TD VALIGN=\"TOP\">B") + Spacer,
        QStringLiteral("</TR>"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TD VALIGN=\"TOP\"") + Shaded + QStringLiteral(">3") + Spacer,
        QStringLiteral("<TD VALIGN=\"TOP\"") + Shaded + QStringLiteral(">") + Spacer,
        QStringLiteral("</TR>"),
        QStringLiteral("</TABLE>"),
        QStringLiteral("</BODY>"),
        QStringLiteral("</HTML>"),
        QString(),
    };
    EXPECT_EQ(LinesAfterHeading(Page), Expected);

    // Without the shading no row has a colour.
    TRacePageSettings Plain = Settings(false);
    Plain.ShadeRows = false;
    EXPECT_FALSE(PageText([&](PTextFile File) { WriteRacePage(File, Plain, Data); }).contains(QStringLiteral("BGCOLOR")));
}

TEST_F(RacePageWriterTest, ThePracticePageLineForLine)
{
    THTMLPracticePassedData Data;
    // The list of classes ends at the first blank one.
    Data.ClassName = {QStringLiteral("A & B"), QStringLiteral("Truggy"), QStringLiteral(" "), QStringLiteral("Lost")};
    // The columns end at the last heading.
    Data.HeaderRow = {QStringLiteral("Pos'n"), QStringLiteral("Name"), QStringLiteral("Laps"), QString()};
    // A class's rows end at the first blank position.
    Data.CellData = {{{QStringLiteral("1"), QStringLiteral("2"), QString(), QStringLiteral("9")},
                      {QStringLiteral("Al"), QStringLiteral("<b>Bo</b>"), QString(), QStringLiteral("Ghost")},
                      {QStringLiteral("5"), QStringLiteral("4"), QString(), QStringLiteral("1")},
                      {QStringLiteral("x"), QStringLiteral("y"), QString(), QString()}},
                     {{QStringLiteral("1")}, {QStringLiteral("Cy")}, {QStringLiteral("3")}}};
    const TRacePageSettings S = Settings(true);
    const QString Page = PageText([&](PTextFile File) { WritePracticePage(File, S, Data); });
    EXPECT_TRUE(Page.section(QStringLiteral("</SPAN><BR>"), 0, 0).contains(S.Title));

    // Unlike the race page, the practice page puts no span around a cell's text and colours the
    // gap column along with the row, so the shade appears twice.
    const auto Cell = [](const QString& Shade, const QString& Text) {
        return QStringLiteral("<TD") + Shade + QLatin1Char('>') + Text + QStringLiteral("</TD><TD") + Shade
               + QStringLiteral(" WIDTH=10></TD>");
    };
    // Takes the driver and class as typed, not escaped for HTML: the file name is built from the
    // raw names and only then encoded as a link. No gap column follows this last cell.
    const auto LinkCell = [&S](const QString& Shade, const QString& Driver, const QString& ClassName) {
        return QStringLiteral("<TD") + Shade + QStringLiteral("><A HREF=\"")
               + HTMLFileLink(PracticeLapPageLink(S.PracticeStamp, Driver, ClassName))
               + QStringLiteral("\" TARGET=_TOP>  Lap times</A></TD>");
    };
    // Three headings are expected from four entries because the last one is blank. The "x" and "y"
    // in the fourth data column must not appear for the same reason.
    const QStringList HeadingRow = {
        QStringLiteral("<TR>"),
        QStringLiteral("<TD><SPAN CLASS=\"SecondHeading\">Pos&#39;n</SPAN></TD><TD WIDTH=10></TD>"),
        QStringLiteral("<TD><SPAN CLASS=\"SecondHeading\">Name</SPAN></TD><TD WIDTH=10></TD>"),
        QStringLiteral("<TD><SPAN CLASS=\"SecondHeading\">Laps</SPAN></TD><TD WIDTH=10></TD>"),
        QStringLiteral("</TR>"),
    };
    QStringList Expected = {
        QStringLiteral("<SPAN CLASS=\"Heading\">Current Practice Session</SPAN>"),
        QStringLiteral("<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0>"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TD COLSPAN=4><SPAN CLASS=\"SecondHeading\">A &amp; B</SPAN></TD>"),
        QStringLiteral("</TR>"),
    };
    Expected << HeadingRow;
    Expected << QStringLiteral("<TR>") << Cell(Shaded, QStringLiteral("1")) << Cell(Shaded, QStringLiteral("Al"))
             << Cell(Shaded, QStringLiteral("5")) << LinkCell(Shaded, QStringLiteral("Al"), QStringLiteral("A & B"))
             << QStringLiteral("</TR>");
    // The driver's name is escaped where it is shown but passed raw to the link. This is also the
    // last row of the class: the third position is blank, so the fourth row, though filled in, is
    // not expected.
    Expected << QStringLiteral("<TR>") << Cell(QString(), QStringLiteral("2"))
             << Cell(QString(), QStringLiteral("&lt;b&gt;Bo&lt;/b&gt;")) << Cell(QString(), QStringLiteral("4"))
             << LinkCell(QString(), QStringLiteral("<b>Bo</b>"), QStringLiteral("A & B")) << QStringLiteral("</TR>");
    // Truggy is the last class expected, since the entry after it holds only a space and ends the
    // list before "Lost".
    Expected << QStringLiteral("<TR>") << QStringLiteral("<TD COLSPAN=4><SPAN CLASS=\"SecondHeading\">Truggy</SPAN></TD>")
             << QStringLiteral("</TR>");
    Expected << HeadingRow;
    Expected << QStringLiteral("<TR>") << Cell(Shaded, QStringLiteral("1")) << Cell(Shaded, QStringLiteral("Cy"))
             << Cell(Shaded, QStringLiteral("3")) << LinkCell(Shaded, QStringLiteral("Cy"), QStringLiteral("Truggy"))
             << QStringLiteral("</TR>");
    Expected << QStringLiteral("</TABLE>") << QStringLiteral("</BODY>") << QStringLiteral("</HTML>") << QString();
    EXPECT_EQ(LinesAfterHeading(Page), Expected);
    // The link names the lap page the practice writes for the driver; an ampersand in it is URL-encoded.
    EXPECT_EQ(PracticeLapPageLink(S.PracticeStamp, QStringLiteral("Al"), QStringLiteral("A & B")),
              QStringLiteral("Print_Practice_Laps_20180603_1405_Al_A_&_B.html"));
    // The file on disk keeps its plain ampersand, while the link carries it as %26. Both must be
    // built from the same name or the link would lead nowhere.
    EXPECT_TRUE(Page.contains(QStringLiteral("HREF=\"Print_Practice_Laps_20180603_1405_Al_A_%26_B.html\"")));
    // Looks at the whole page, so it covers the name inside the link as well as the one in the
    // cell.
    EXPECT_FALSE(Page.contains(QStringLiteral("<b>")));
}

TEST_F(RacePageWriterTest, APracticeWithNoClassYetHasHeadingsAndAnEmptyTable)
{
    // Default data has no class at all. The page must still be complete, with its refresh tag, so
    // that a browser opened early keeps reloading until there are rows to show.
    const QString Page = PageText([](PTextFile File) { WritePracticePage(File, Settings(true), THTMLPracticePassedData()); });
    EXPECT_TRUE(Page.contains(QStringLiteral("<meta http-equiv=\"refresh\" content=\"7\" >")));
    EXPECT_EQ(LinesAfterHeading(Page),
              QStringList({QStringLiteral("<SPAN CLASS=\"Heading\">Current Practice Session</SPAN>"),
                           QStringLiteral("<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0>"), QStringLiteral("</TABLE>"),
                           QStringLiteral("</BODY>"), QStringLiteral("</HTML>"), QString()}));
}

// Waits (at most a few seconds) until the page thread has finished the page asked of it.
bool PageFinished(TRacePageThread* Thread)
{
    // The thread drops PageRequested when it is done with a page, whether that page succeeded or
    // failed, so FatalError can be read after this returns true. With no request pending it
    // returns true at once, so call it only after a page has been asked for.
    const QDeadlineTimer Deadline(10000);
    while (Thread->PageRequested && !Deadline.hasExpired())
        QThread::msleep(2);
    // The flag is read once more, so a page finished just as the time ran out still counts.
    return !Thread->PageRequested;
}

// Stops a page thread made here and waits for its end.
void StopAndWait(TRacePageThread* Thread)
{
    // The thread must have ended before its object leaves scope, because destroying a QThread that
    // is still running aborts the program. The thread's own stop flag has to be down again by
    // then.
    Thread->RequestStop();
    ASSERT_TRUE(Thread->wait(QDeadlineTimer(10000)));
    EXPECT_FALSE(Thread->FDoStop);
}

// One page through the thread: what is written, what is copied, and what fails.
TEST_F(RacePageWriterTest, TheThreadWritesEachPageAskedForAndStopsWhenAFileStepFails)
{
    // The thread reads its data from this global, so it is cleared first and no text of an earlier
    // test can reach the page.
    HTMLviaLANRaceData = THTMLRacePassedData();
    HTMLviaLANRaceData.RaceHeading1 = QStringLiteral("Club Day");
    const QString OldFolder = HTMLviaLANFolder;
    HTMLviaLANFolder = Path(QStringLiteral("lan"));
    QDir().mkpath(HTMLviaLANFolder);
    // Only "lan" and "work" are created. The "gone" folder of the second case is left out on
    // purpose, so that writing fails before any copy is tried.
    QDir().mkpath(Path(QStringLiteral("work")));
    struct TCase {
        const char* Name;
        QString FileName;
        bool CopyWorks;
        bool Fatal;
        int Copies;
    };
    // The copy counts follow from the steps: a good page is copied once when asked for and once
    // more at the stop, giving 2. A page that cannot be written is never copied, giving 0. A
    // failed copy counts as 1, and the stop then adds no further page.
    const TCase Cases[] = {
        {"written and copied", Path(QStringLiteral("work/page.html")), true, false, 2},
        {"the working folder is missing", Path(QStringLiteral("gone/page.html")), true, true, 0},
        {"the copy fails", Path(QStringLiteral("work/page2.html")), false, true, 1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Atomic because the copy routine runs on the page thread while the test reads the count.
        std::atomic<int> Copies{0};
        // Declared before the thread so that it outlives it: the stop copies a page too and must
        // still come through this routine.
        const TScopedSeam<TRacePageCopyRoutine> Copy(RacePageCopy, [&](const QString& FileName) {
            ++Copies;
            // In the failing case the real copy is not called, so the failure leaves the folder
            // untouched and the count alone shows the attempt.
            return Case.CopyWorks && CopyFileToHTMLviaLAN(FileName);
        });
        TRacePageSettings S = Settings(false);
        S.FileName = Case.FileName;
        THTMLviaLANRaceThread Thread(S);
        Thread.start(QThread::LowestPriority);
        Thread.RequestPage();
        ASSERT_TRUE(PageFinished(&Thread));
        EXPECT_EQ(Thread.FatalError, Case.Fatal);
        // The stop writes the page once more, unless one failed already.
        StopAndWait(&Thread);
        EXPECT_EQ(Copies, Case.Copies);
        if (!Case.Fatal) {
            const QString Copied = ReadPage(QDir(HTMLviaLANFolder).filePath(QStringLiteral("page.html")));
            EXPECT_TRUE(Copied.contains(QStringLiteral("Club Day")));
            EXPECT_EQ(Copied, ReadPage(Case.FileName));
        }
        // After a failure as well as a success, no file whose name ends in $$$ may be left where
        // browsers read the pages.
        EXPECT_TRUE(QDir(HTMLviaLANFolder).entryList({QStringLiteral("*$$$")}, QDir::Files).isEmpty());
    }
    HTMLviaLANFolder = OldFolder;
}

// The path of the browser, empty when it is not installed.
QString Chromium()
{
    // The program goes by either name depending on the system, and the first one found on the
    // search path is used.
    for (const char* Name : {"chromium", "chromium-browser"}) {
        const QString Found = QStandardPaths::findExecutable(QString::fromLatin1(Name));
        if (!Found.isEmpty())
            return Found;
    }
    return QString();
}

// Runs the headless browser on the page file with Extra, with a home and profile of its own; its
// standard output.
QByteArray RunChromium(const QString& Page, const QStringList& Extra)
{
    // The folder is removed with this object at the end of the function, so each run starts from a
    // fresh profile and nothing is kept from the user's own browser settings.
    QTemporaryDir Profile;
    QProcess Browser;
    Browser.setProcessEnvironment(ToolEnvironmentIn(Profile.filePath(QStringLiteral("home"))));
    QStringList Arguments = {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                             QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                             QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                             QStringLiteral("--user-data-dir=") + Profile.filePath(QStringLiteral("profile"))};
    // The page path has to be absolute: its leading slash becomes the third one of the file URL.
    Arguments << Extra << QStringLiteral("file://") + Page;
    Browser.start(Chromium(), Arguments);
    // Also false when the browser could not be started. A browser past its two minutes is killed
    // and waited for, so that it no longer uses the profile folder when that is removed. The
    // output may then be cut short, which callers have to check.
    if (!Browser.waitForFinished(120000)) {
        Browser.kill();
        Browser.waitForFinished();
    }
    return Browser.readAllStandardOutput();
}

// A race or practice of the small meeting on the offscreen race screen, laps keyed in, the clock
// moved by each tick, the page made in a working folder and copied into the local-network folder.
class LocalNetworkRacePageTest : public TRaceScreenTest {
protected:
    void SetUp() override
    {
        TRaceScreenTest::SetUp();
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        RestartSoundWithRecordingEngine();
        FStatusBar.emplace(StatusBarMessageRoutine, [](const QString&, const QString&) {});
        FMainWindow.emplace(MainWindowTarget, QPointer<QObject>(&MainWindow));
        Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
        TPreferences& P = *LivePreferences;
        P.MaximumCarsInRace = 3;
        P.RaceInputMethod = QLatin1Char('K');
        P.CallLapDiscarded = false;
        P.PracticeSearchEntries = true;
        P.HTMLviaLANUse = true;
        P.HTMLCurrentRace = QLatin1Char('A');
        P.HTMLPractice = QLatin1Char('A');
        // The interval in milliseconds that the tick amounts in these tests are built around: a
        // tick that takes the race past 2000 asks for the first page, and one past 4000 for the
        // second.
        P.HTMLviaLANRaceResend = 2000;
        P.PrinterHTMLShadeSecondRows = true;
        P.PrinterHTMLShadeColor = 0x00FFCC;
        MeetingDescription = QStringLiteral("Summer Club Meeting");
        // The order matters: TearDown takes the shared folder back from index 0 and the working
        // folder from index 1.
        FOldFolders = {HTMLviaLANFolder, HTMLviaLANTemp};
        HTMLviaLANFolder = Path(QStringLiteral("lan"));
        QDir().mkpath(HTMLviaLANFolder);
        // Unlike the shared folder, the working folder is only named here and not created.
        HTMLviaLANTemp = Path(QStringLiteral("work"));
    }
    void TearDown() override
    {
        // Reached with a thread only when the test did not close its race. The thread is ended
        // before the folders are put back, so a last page cannot land in the restored ones, and
        // the global is cleared so that no later test meets a deleted thread.
        if (TRacePageThread* Thread = HTMLviaLANRaceThread) {
            Thread->RequestStop();
            Thread->wait();
            delete Thread;
            HTMLviaLANRaceThread = nullptr;
        }
        HTMLviaLANFolder = FOldFolders.value(0);
        HTMLviaLANTemp = FOldFolders.value(1);
        MeetingDescription.clear();
        HTMLviaLANRaceFileName.clear();
        FMainWindow.reset();
        FStatusBar.reset();
        SoundFree();
        TRaceScreenTest::TearDown();
    }

    void StartRace()
    {
        // Some tests start a second race after closing the first, which leaves the state at
        // finished, so it is reset before loading.
        RaceRunningState = RUNNING_NOTHING;
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_RACE), 0);
        ASSERT_TRUE(RunRaceForm);
        // With no minimum, cars keyed within moments of each other still count. Car 2, for
        // example, is keyed again after just one second.
        MinimumLapTime = 0;
        CurrentRunRace->DurnMth = 1;
        // Five minutes in milliseconds, 300000, which is longer than the races run here, so they
        // end by being closed and not by time.
        CurrentRaceTime = 5 * 60000;
    }
    void StartPractice()
    {
        RunRaceInitLoad();
        RunRaceStart(QLatin1Char('P'), 0);
        ASSERT_TRUE(RunRaceForm);
        MinimumLapTime = 0;
    }
    void Tick(int64_t Ms)
    {
        // The clock moves first and the handler runs once after it, so one call is one timer tick
        // at the new time however far it jumped. Tick(0) runs the handler without moving the
        // clock.
        AdvanceClockForTest(Ms);
        if (RunRaceForm)
            RunRaceForm->RunRaceTimerTimer();
    }
    void Key(int Car)
    {
        RunRaceForm->RunRaceStringGridKeyPress(RacePreferences->CarKey.GetValue(Car));
    }
    // Laps of the three cars, then the tick past the page's time; the page written.
    void RunToFirstPage()
    {
        // The clock stands at 0 when the three cars are keyed, at 1000 when car 2 is keyed again,
        // and at 2500 after the last tick. That passes the 2000 interval, so one page is asked for
        // and the next falls due at 4000. Car 2 ends up with more laps than the others.
        Tick(0);
        for (int Car : {1, 2, 3})
            Key(Car);
        Tick(1000);
        Key(2);
        Tick(1500);
        ASSERT_NE(HTMLviaLANRaceThread, nullptr);
        // Asked for: the next page is due one interval later.
        ASSERT_EQ(RaceRun.HTMLviaLANNextSendAt, 2 * RacePreferences->HTMLviaLANRaceResend);
        // The page is made on another thread, so the files may be read only after this wait.
        ASSERT_TRUE(PageFinished(HTMLviaLANRaceThread));
    }
    QString LanPage(const QString& Name = QStringLiteral("Print_Current_Race.html")) const
    {
        return QDir(HTMLviaLANFolder).filePath(Name);
    }
    // Names and classes of cars 1 to 3 (each class named in the meeting), then two laps of each.
    void PracticeLaps(const QStringList& Names, const QStringList& Classes)
    {
        // Each class is entered once, numbered from 1 in order of first appearance. For A, B, A
        // the meeting gets class 1 = A and class 2 = B.
        QStringList Named;
        for (const QString& Class : Classes)
            if (!Named.contains(Class)) {
                Named << Class;
                RaceData->Name.SetValue(int(Named.size()), Class);
            }
        TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
        for (int Car = 1; Car <= 3; ++Car) {
            Cars.Name.SetValue(Car, Names[Car - 1]);
            Cars.PracticeClass.SetValue(Car, Classes[Car - 1]);
            Cars.CarWithDriver.SetValue(Car, QLatin1Char('T'));
        }
        for (int Lap = 0; Lap < 2; ++Lap)
            for (int Car = 1; Car <= 3; ++Car) {
                // The race time is set before the passing that uses it. Car 1 passes at 3001 and
                // 23001, car 3 at 3003 and 23003: each car's passings lie 20000 apart, and no two
                // cars share a time. The test clock is not moved, so no page is asked for
                // meanwhile.
                CurrentRunRace->RaceElap = 3000 + Lap * 20000 + Car;
                RaceSession().Passing(Car, 0, 0, 0, QLatin1Char(' '), 0, 0, 0, 0);
            }
    }
    void CloseRace()
    {
        // The close waits for the timer to acknowledge its stop request, and here the handler is
        // run by hand. Without this call in the wait routine the request would go unanswered. The
        // short sleep leaves the page thread time to finish.
        const TScopedSeam<TRaceCloseWaitRoutine> Wait(RaceCloseWait, [](int) {
            if (RaceTimerStopState == RACE_TIMER_STOP_REQUESTED && RunRaceForm)
                RunRaceForm->RunRaceTimerTimer();
            QThread::msleep(1);
        });
        CheckCloseRace(CLOSE_FORCE_FINISH);
        // Delivers what the close left in the event queue before the caller checks the result.
        QCoreApplication::processEvents();
    }

    // A member, so the fixed time is already in place when SetUp runs and the practice stamp does
    // not depend on the day of the run.
    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    TMainWindowStandIn MainWindow;

private:
    QStringList FOldFolders;
    // Optional, so that both seams can be set after the base SetUp and removed before the base
    // TearDown instead of living as long as the fixture.
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatusBar;
    std::optional<TScopedSeam<QPointer<QObject>>> FMainWindow;
};

TEST_F(LocalNetworkRacePageTest, AKeyboardRaceOfThreeCarsReachesTheLocalNetworkFolder)
{
    StartRace();
    EXPECT_EQ(HTMLviaLANRaceFileName, QDir(HTMLviaLANTemp).filePath(QStringLiteral("Print_Current_Race.html")));
    EXPECT_EQ(HTMLviaLANRaceThread->priority(), QThread::LowestPriority);
    RunToFirstPage();
    ASSERT_TRUE(QFile::exists(LanPage()));
    EXPECT_TRUE(QDir(HTMLviaLANFolder).entryList({QStringLiteral("*$$$")}, QDir::Files).isEmpty());
    const QString Page = ReadPage(LanPage());
    // The shared page must be an exact copy of the working one.
    EXPECT_EQ(Page, ReadPage(HTMLviaLANRaceFileName));
    EXPECT_TRUE(Page.contains(QStringLiteral("<SPAN CLASS=\"Heading\">Current Race</SPAN>")));
    EXPECT_TRUE(Page.contains(QStringLiteral("<SPAN CLASS=\"Heading\">Summer Club Meeting</SPAN><BR>")));
    EXPECT_TRUE(Page.contains(QStringLiteral("<SPAN CLASS=\"Heading\">") + EscapeHTMLText(RunRaceForm->RaceDetailsText())
                              + QStringLiteral("</SPAN><BR><BR>")));
    const QStringList Times = RunRaceForm->TimeLabelTexts();
    // The texts come as two pairs of label and time, so index 1 is the remaining time and index 3
    // the elapsed time. The size is asserted before they are indexed.
    ASSERT_EQ(Times.size(), 4);
    EXPECT_EQ(Times.at(2), QStringLiteral("Elapsed"));
    EXPECT_TRUE(Page.contains(QStringLiteral("<SPAN CLASS=\"SecondHeading\">Remaining: ") + Times.at(1)
                              + QStringLiteral("&nbsp;Elapsed: ") + Times.at(3) + QStringLiteral("</SPAN><BR><BR>")));
    const QStringList Rows = TableRows(Page);
    // One heading row and three cars.
    ASSERT_EQ(Rows.size(), 4);
    EXPECT_EQ(Rows.at(0).count(QStringLiteral("<SPAN CLASS=\"SecondHeading\">")), RacePageColumns);
    EXPECT_TRUE(Rows.at(0).contains(QStringLiteral(">Pos&#39;n<")));
    EXPECT_TRUE(Rows.at(0).contains(QStringLiteral(">Gap to Leader<")));
    for (int Row = 1; Row <= 3; ++Row) {
        // Only cells with text carry the VALIGN attribute, so the gap columns are not counted.
        EXPECT_EQ(Rows.at(Row).count(QStringLiteral("<TD VALIGN=\"TOP\"")), RacePageColumns) << Row;
        EXPECT_EQ(Rows.at(Row).contains(QStringLiteral("BGCOLOR=#CCFF00")), Row != 2) << Row;
    }
    // Car 2 has the most laps and leads.
    EXPECT_TRUE(Rows.at(1).contains(QStringLiteral("Carl Dunn")));
    for (const QString& Name : {QStringLiteral("Alice Brown"), QStringLiteral("Eve Ford")})
        EXPECT_TRUE(Page.contains(Name)) << Name.toStdString();

    // The close asks for the last page and lets go of the thread.
    CloseRace();
    EXPECT_EQ(HTMLviaLANRaceThread, nullptr);
    EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    EXPECT_TRUE(QFile::exists(LanPage()));
}

TEST_F(LocalNetworkRacePageTest, NamesStandInThePageAsTyped)
{
    const QString Marked = QStringLiteral("<b>Al & \"Bo\"</b>");
    const QString Accented = QStringLiteral("Zo\u00EB M\u00FCller");
    // Set in the entries before the start, because the race takes its drivers' names from there.
    RaceEntries->Name.SetValue(1, 1, Marked);
    RaceEntries->Name.SetValue(1, 2, Accented);
    StartRace();
    RunToFirstPage();
    const QString Page = ReadPage(LanPage());
    EXPECT_TRUE(Page.contains(QStringLiteral("&lt;b&gt;Al &amp; &quot;Bo&quot;&lt;/b&gt;")));
    EXPECT_FALSE(Page.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(Page.contains(Accented));

    const QString Browser = Chromium();
    if (Browser.isEmpty())
        GTEST_SKIP() << "chromium is not installed: the page is not loaded in a browser";
    const QString Dom = QString::fromUtf8(RunChromium(LanPage(), {QStringLiteral("--dump-dom")}));
    // The page itself writes its tags in capitals, so a closing tag in small letters shows that
    // the browser really parsed it. If the browser failed or was killed, the test stops here.
    ASSERT_TRUE(Dom.contains(QStringLiteral("</html>"))) << Dom.left(500).toStdString();
    // No element is made from a name: the name is text, shown as typed.
    EXPECT_FALSE(Dom.contains(QStringLiteral("<b>")));
    // The browser writes its document out again by its own rules: in text it escapes the angle
    // brackets and the ampersand but leaves quotes bare, unlike the page file.
    EXPECT_TRUE(Dom.contains(QStringLiteral("&lt;b&gt;Al &amp; \"Bo\"&lt;/b&gt;"))) << Dom.toStdString();
    EXPECT_TRUE(Dom.contains(Accented));
    EXPECT_EQ(Dom.count(QRegularExpression(QStringLiteral("<tr>"))), 4);
    EXPECT_TRUE(Dom.contains(QRegularExpression(QStringLiteral("<meta http-equiv=\"refresh\" content=\"5\"\\s*>"))));

    // A picture of the page to look at.
    const QString Picture = qEnvironmentVariable("TARVEX_GRAB_LAN_PAGE");
    if (!Picture.isEmpty())
        RunChromium(LanPage(), {QStringLiteral("--screenshot=") + Picture, QStringLiteral("--window-size=1100,500"),
                                QStringLiteral("--hide-scrollbars")});
}

TEST_F(LocalNetworkRacePageTest, ARaceKeepsNoHeadingOfTheRaceBefore)
{
    StartRace();
    TtvStringGrid* Grid = TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceStringGrid();
    // The carriage return makes a heading of two lines. The page turns it into a break tag, so the
    // second line stands alone between ">" and "<" in the checks below.
    Grid->SetCells(1, 0, QStringLiteral("No.\rTransponder"));
    Grid->SetCells(8, 0, QStringLiteral("Gap\rLeader Gap"));
    RunToFirstPage();
    const QString First = ReadPage(LanPage());
    EXPECT_TRUE(First.contains(QStringLiteral(">Transponder<")));
    EXPECT_TRUE(First.contains(QStringLiteral(">Leader Gap<")));
    CloseRace();
    ASSERT_EQ(HTMLviaLANRaceThread, nullptr);

    StartRace();
    // Fetched again, since the earlier pointer belongs to the window of the first race.
    Grid = TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceStringGrid();
    // If the grid itself still held the old headings, the page would show them rightly. Ruling
    // that out first means that an old heading on the second page could only come from kept page
    // data.
    ASSERT_FALSE(Grid->Cells(1, 0).contains(QLatin1Char('\r')));
    RunToFirstPage();
    const QString Second = ReadPage(LanPage());
    EXPECT_FALSE(Second.contains(QStringLiteral("Transponder")));
    EXPECT_FALSE(Second.contains(QStringLiteral("Leader Gap")));
    EXPECT_EQ(TableRows(Second).value(0).count(QStringLiteral("<SPAN CLASS=\"SecondHeading\">")), RacePageColumns);
}

TEST_F(LocalNetworkRacePageTest, ALostLocalNetworkFolderSwitchesThePageOffOnce)
{
    std::atomic<int> Copies{0};
    const TScopedSeam<TRacePageCopyRoutine> Copy(RacePageCopy, [&Copies](const QString& FileName) {
        ++Copies;
        return CopyFileToHTMLviaLAN(FileName);
    });
    StartRace();
    RunToFirstPage();
    ASSERT_EQ(Copies, 1);
    // Removed only after the first page has arrived, so the loss happens during a race that had
    // been working.
    ASSERT_TRUE(QDir(HTMLviaLANFolder).removeRecursively());

    // Takes the clock from 2500 to 4500, past the 4000 at which the second page is due.
    Tick(2000);
    ASSERT_TRUE(PageFinished(HTMLviaLANRaceThread));
    EXPECT_EQ(Copies, 2);
    EXPECT_TRUE(HTMLviaLANRaceThread->FatalError);
    // The failure came on the page thread after the tick had returned, so the operator cannot have
    // been told yet.
    EXPECT_EQ(Dialogs.Texts().count(PageThreadFailedText), 0);
    // The next tick tells once; the race goes on without the page.
    for (int i = 0; i < 10; ++i) {
        // Ten seconds of race span five resend intervals, so a page still switched on would be
        // asked for again and raise the copy count. Car 1 is keyed on turns 0, 3, 6 and 9, which
        // gives it the laps checked below.
        Tick(1000);
        Key(1 + i % 3);
    }
    EXPECT_EQ(Dialogs.Texts().count(PageThreadFailedText), 1);
    // Changed from the "A" of SetUp: the failure turns the page off in the preferences of the
    // race, and that keeps later ticks from asking again.
    EXPECT_EQ(RacePreferences->HTMLCurrentRace, QLatin1Char('N'));
    EXPECT_FALSE(HTMLviaLANRaceThread->PageRequested);
    EXPECT_EQ(RaceRunningState, RUNNING_RACE);
    EXPECT_GT(CurrentRunRace->Drivers[0]->LapsDone.GetValue(1), 1);
    // Nor does the close try the folder again.
    CloseRace();
    EXPECT_EQ(Copies, 2);
    EXPECT_FALSE(QDir(HTMLviaLANFolder).exists());
    EXPECT_EQ(Dialogs.Texts().count(PageThreadFailedText), 1);
}

// The close stops the thread while it copies a page: the page is finished, and a thread that
// cannot finish within the close's bound is left to end alone and goes only then.
TEST_F(LocalNetworkRacePageTest, TheCloseWaitsForThePageBeingWrittenWithinItsBound)
{
    struct TCase {
        const char* Name;
        int ReleaseOnTurn;  // of the close's waits for the thread; 0: after the close
    };
    for (const TCase Case : {TCase{"released on the third turn", 3}, TCase{"slower than the bound", 0}}) {
        SCOPED_TRACE(Case.Name);
        // Entered tells the test that the thread is inside the copy, and Release holds it there
        // until the test lets it go. The close can thus be made to meet a page half done without
        // relying on timing.
        QSemaphore Entered, Release;
        std::atomic<int> Copies{0};
        const TScopedSeam<TRacePageCopyRoutine> Copy(RacePageCopy, [&](const QString& FileName) {
            ++Copies;
            Entered.release();
            Release.acquire();
            return CopyFileToHTMLviaLAN(FileName);
        });
        StartRace();
        // Kept because the close clears the global, while the thread object can live on after
        // that.
        TRacePageThread* Thread = HTMLviaLANRaceThread;
        // With no receiver object given, these handlers run on whichever thread emits the signal,
        // so the flags are atomic. The second handler notes whether the end had already been seen
        // when the object was destroyed.
        std::atomic<bool> Ended{false}, Destroyed{false}, DestroyedAfterEnd{false};
        QObject::connect(Thread, &QThread::finished, [&Ended] { Ended = true; });
        QObject::connect(Thread, &QObject::destroyed, [&] {
            DestroyedAfterEnd = Ended.load();
            Destroyed = true;
        });
        Tick(0);
        Key(1);
        Tick(2500);
        // The close may start only once the thread is known to be held in the copy, otherwise
        // there would be no page under way to wait for.
        ASSERT_TRUE(Entered.tryAcquire(1, 10000));

        int PageTurns = 0;
        {
            const TScopedSeam<TRaceCloseWaitRoutine> Wait(RaceCloseWait, [&](int Ms) {
                if (RaceTimerStopState == RACE_TIMER_STOP_REQUESTED && RunRaceForm)
                    RunRaceForm->RunRaceTimerTimer();
                // The close uses the same routine for its other waits, and the length of the turn
                // picks out those made for the page thread.
                if (Ms != PageThreadWaitTurnMs)
                    return;
                // The count is raised before it is compared, so it starts at 1 and a case value of
                // 0 never releases the thread here. With 3, two turns pass with the thread still
                // blocked.
                if (++PageTurns == Case.ReleaseOnTurn)
                    Release.release();
                // The thread's end, not a fixed time, ends the wait early.
                if (Case.ReleaseOnTurn != 0)
                    Thread->wait(QDeadlineTimer(20));
            });
            CheckCloseRace(CLOSE_FORCE_FINISH);
        }
        EXPECT_EQ(HTMLviaLANRaceThread, nullptr);
        EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
        if (Case.ReleaseOnTurn != 0) {
            EXPECT_GE(PageTurns, Case.ReleaseOnTurn);
            EXPECT_LT(PageTurns, CloseWaitTurns);
            // The page under way was the last: written, copied, and the thread gone after its end.
            EXPECT_EQ(Copies, 1);
            EXPECT_TRUE(ReadPage(LanPage()).contains(QStringLiteral("Alice Brown")));
            EXPECT_TRUE(Destroyed);
            EXPECT_TRUE(DestroyedAfterEnd);
        } else {
            // The bound, and perhaps the close's last pause for its dialogs, which is as long.
            EXPECT_GE(PageTurns, CloseWaitTurns);
            EXPECT_LE(PageTurns, CloseWaitTurns + 1);
            QCoreApplication::processEvents();
            // The close has let go of the thread, but the thread is still blocked in the copy.
            // Destroying it now would destroy a running thread.
            EXPECT_FALSE(Destroyed);
            Release.release();
            const QDeadlineTimer Deadline(10000);
            while (!Destroyed && !Deadline.hasExpired()) {
                QCoreApplication::processEvents();
                // Deferred deletes are not carried out by processEvents when no event loop is
                // running, so they are sent explicitly. Without this the object would never go and
                // the loop would run to its deadline.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QThread::msleep(2);
            }
            EXPECT_TRUE(Destroyed);
            EXPECT_TRUE(DestroyedAfterEnd);
            EXPECT_EQ(Copies, 1);
        }
        EXPECT_TRUE(QDir(HTMLviaLANFolder).entryList({QStringLiteral("*$$$")}, QDir::Files).isEmpty());
    }
}

TEST_F(LocalNetworkRacePageTest, APracticePageHasABlockForEachClassWithLinksToTheLapPages)
{
    StartPractice();
    const QString Name = QStringLiteral("Print_Practice_Session_") + ConvertTitleToFileName(RaceRun.PracticeSessionStamp)
                         + QStringLiteral(".html");
    EXPECT_EQ(HTMLviaLANRaceFileName, QDir(HTMLviaLANTemp).filePath(Name));

    // No class window yet: the headings and an empty table.
    Tick(2500);
    ASSERT_TRUE(PageFinished(HTMLviaLANRaceThread));
    const QString Empty = ReadPage(LanPage(Name));
    EXPECT_TRUE(Empty.contains(QStringLiteral("<SPAN CLASS=\"Heading\">Current Practice Session</SPAN>")));
    EXPECT_TRUE(TableRows(Empty).isEmpty());

    // Classes A and B: A with two drivers, B with one.
    const QStringList Names = {QStringLiteral("Driver 1"), QStringLiteral("Driver 2"), QStringLiteral("Driver 3")};
    PracticeLaps(Names, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")});
    ASSERT_EQ(RunRaceForm->PracticeClassWindowCount(), 2);
    // Brings the clock to 42500, well past the time of the second page, so the laps just recorded
    // are on the page read next.
    Tick(40000);
    ASSERT_TRUE(PageFinished(HTMLviaLANRaceThread));
    const QString Page = ReadPage(LanPage(Name));
    EXPECT_EQ(Page.count(QStringLiteral("<TD COLSPAN=4>")), 2);
    EXPECT_TRUE(Page.contains(QStringLiteral("<TD COLSPAN=4><SPAN CLASS=\"SecondHeading\">A</SPAN></TD>")));
    EXPECT_TRUE(Page.contains(QStringLiteral("<TD COLSPAN=4><SPAN CLASS=\"SecondHeading\">B</SPAN></TD>")));
    // Each driver's row links to the lap page the practice wrote for the driver.
    const QRegularExpression Link(QStringLiteral("<A HREF=\"([^\"]+)\" TARGET=_TOP>  Lap times</A>"));
    QStringList Targets;
    for (auto Match = Link.globalMatch(Page); Match.hasNext();)
        Targets << Match.next().captured(1);
    // One link for each driver. The captured targets can be used as file names directly, because
    // these names hold nothing that a link has to encode.
    ASSERT_EQ(Targets.size(), 3);
    for (const QString& Target : Targets)
        EXPECT_TRUE(QFile::exists(LanPage(Target))) << Target.toStdString();
    for (const QString& Driver : Names)
        EXPECT_TRUE(Page.contains(QStringLiteral(">") + Driver + QStringLiteral("</TD>"))) << Driver.toStdString();

    // A picture of the page to look at.
    const QString Picture = qEnvironmentVariable("TARVEX_GRAB_LAN_PRACTICE_PAGE");
    if (!Picture.isEmpty() && !Chromium().isEmpty())
        RunChromium(LanPage(Name), {QStringLiteral("--screenshot=") + Picture, QStringLiteral("--window-size=900,400"),
                                    QStringLiteral("--hide-scrollbars")});
}

// Drivers and classes named with what a URL gives a meaning of its own: each "Lap times" link,
// resolved as a browser resolves it against the page, reaches the driver's lap page.
TEST_F(LocalNetworkRacePageTest, EveryLapTimesLinkReachesItsPageWhateverTheNames)
{
    StartPractice();
    const QString Name = QStringLiteral("Print_Practice_Session_") + ConvertTitleToFileName(RaceRun.PracticeSessionStamp)
                         + QStringLiteral(".html");
    // In a URL "#" starts a fragment, "?" a query and "%" an escape, so a name put into a link
    // unencoded would cut the path short or change it. The last driver also has a letter outside
    // ASCII.
    const QStringList Names = {QStringLiteral("Ann #2"), QStringLiteral("Bo 100%"), QString::fromUtf8("Zo\xC3\xAB?")};
    const QStringList Classes = {QStringLiteral("Truggy #2"), QStringLiteral("Why? 50%"), QStringLiteral("Truggy #2")};
    PracticeLaps(Names, Classes);
    ASSERT_EQ(RunRaceForm->PracticeClassWindowCount(), 2);
    Tick(40000);
    ASSERT_TRUE(PageFinished(HTMLviaLANRaceThread));
    const QString Page = LanPage(Name);
    const QRegularExpression Link(QStringLiteral("<A HREF=\"([^\"]+)\" TARGET=_TOP>  Lap times</A>"));
    QStringList Reached;
    for (auto Match = Link.globalMatch(ReadPage(Page)); Match.hasNext();) {
        // The HTML entities are undone first, as a browser does with an attribute, and what
        // remains is read as a URL. Strict mode refuses a stray percent sign instead of quietly
        // repairing it.
        const QUrl Target(UnescapeHTMLText(Match.next().captured(1)), QUrl::StrictMode);
        ASSERT_TRUE(Target.isValid()) << qPrintable(Target.errorString());
        const QUrl Resolved = QUrl::fromLocalFile(Page).resolved(Target);
        ASSERT_TRUE(Resolved.isLocalFile());
        EXPECT_TRUE(QFile::exists(Resolved.toLocalFile())) << qPrintable(Resolved.toLocalFile());
        Reached << Resolved.toLocalFile();
    }
    QStringList Wanted;
    // Built from the plain file names, without any URL encoding, so both the encoding and the
    // names are checked against the files themselves.
    for (int Car = 0; Car < 3; ++Car)
        Wanted << LanPage(PracticeLapPageLink(RaceRun.PracticeSessionStamp, Names[Car], Classes[Car]));
    // The page lists drivers by class and the wanted list goes by car number, so both are sorted.
    // Comparing the whole lists also catches two links that lead to the same existing page, which
    // the file check alone would let through.
    Reached.sort();
    Wanted.sort();
    EXPECT_EQ(Reached, Wanted);
}

}  // namespace
