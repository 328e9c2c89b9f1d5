// Reports printed through a real CUPS queue: a private CUPS daemon started by the test, with a
// queue of the CUPS-PDF printer, whose PDF is read back.

#include "kit/tvDialogs.h"
#include "model/DataAreaTest.h"
#include "model/InstallationFolders.h"
#include "output/PrintCanvas.h"
#include "output/PrintJob.h"
#include "output/PrintPreviewForm.h"
#include "output/PrintSettings.h"
#include "platform/Printers.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Start() looks for the daemon, the backend and the driver at these fixed places and gives up,
// with the reason in Why(), if one is not there.
const QString CupsDaemon = QStringLiteral("/usr/sbin/cupsd");
const QString CupsPdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString CupsPdfDriver = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
const QString CupsPdfConfigFolder = QStringLiteral("/etc/cups");
const QString QueueName = QStringLiteral("TarvexPdf");

// Waits for Ready, giving an outside process its time.
bool WaitFor(const std::function<bool()>& Ready, int Milliseconds)
{
    // Ready is asked at least once, even with no time allowed, and then about every 100 ms. The
    // thread sleeps in between and runs no event loop, so Ready must not wait for something that a
    // queued Qt event would bring.
    QElapsedTimer Clock;
    Clock.start();
    while (!Ready()) {
        if (Clock.elapsed() > Milliseconds)
            return false;
        QThread::msleep(100);
    }
    return true;
}

// The first page of a PDF as a picture.
QImage PageImage(const QString& FileName, const QString& Prefix)
{
    // At 72 dots per inch one pixel is one point. With -singlefile the picture is named
    // Prefix.png, without a page number, which is the name read below.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-f"),
                                                  QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                                  FileName, Prefix});
    // The picture is null if pdftoppm wrote nothing readable; callers have to test for that.
    return QImage(Prefix + QStringLiteral(".png"));
}

// A CUPS daemon of its own in Folder, listening on a local socket, with one CUPS-PDF queue that
// writes into Folder/pdf. Why() says what kept it from starting.
class TPrivateCups {
public:
    explicit TPrivateCups(const QString& Folder) : FFolder(Folder)
    {
        // The process id keeps test runs at the same time apart: process 4321 uses the instance
        // tarvex4321 and the file cups-pdf-tarvex4321.conf. The backend finds that file by the
        // instance name in the queue's device address.
        FInstance = QStringLiteral("tarvex%1").arg(QCoreApplication::applicationPid());
        FInstanceConfig = QDir(CupsPdfConfigFolder).filePath(QStringLiteral("cups-pdf-") + FInstance + QStringLiteral(".conf"));
    }
    ~TPrivateCups()
    {
        // Asks the daemon to end, waits up to five seconds and only then kills it. The last wait
        // collects the killed process; it returns at once if the daemon has already ended.
        if (FDaemon.state() != QProcess::NotRunning) {
            FDaemon.terminate();
            if (!FDaemon.waitForFinished(5000))
                FDaemon.kill();
            FDaemon.waitForFinished(2000);
        }
        // The settings file lies in the system's CUPS folder, not in the test's own, so it must be
        // removed by hand, and only if this object wrote it.
        if (FWroteConfig)
            QFile::remove(FInstanceConfig);
    }

    // Every step needs the one before: folders, settings files, daemon, socket, queue. The first
    // that fails stores its reason and returns false; what was begun by then is cleared up by the
    // destructor.
    bool Start()
    {
        for (const QString& Needed : {CupsDaemon, CupsPdfBackend, CupsPdfDriver})
            if (!QFileInfo::exists(Needed))
                return Fail(Needed + QStringLiteral(" is not installed"));
        // The daemon's filters run under their own user: the folders must be open to them.
        for (const QString& Sub : {QString(), QStringLiteral("etc/ppd"), QStringLiteral("spool/tmp"), QStringLiteral("cache"),
                                   QStringLiteral("state"), QStringLiteral("log"), QStringLiteral("pdf"), QStringLiteral("pdfspool")}) {
            // The empty name in the list stands for FFolder itself, which is therefore made and
            // opened first.
            QDir().mkpath(Path(Sub));
            // Qt's permission flags take one hexadecimal digit each for owner, user, group and
            // others, so 0x7777 gives all of them full rights. It is not an octal mode.
            QFile::setPermissions(Path(Sub), QFileDevice::Permissions(0x7777));
        }
        // A folder open to all is still out of reach if a parent cannot be passed through. The
        // walk goes up as far as the temporary folder and adds only the right to pass, not to
        // list.
        for (QString Up = QFileInfo(FFolder).path(); Up != QStringLiteral("/") && Up.startsWith(QDir::tempPath()); Up = QFileInfo(Up).path())
            QFile::setPermissions(Up, QFile::permissions(Up) | QFileDevice::ExeOther | QFileDevice::ExeGroup);
        // An ordinary user often may not write here; the test is then skipped, not failed.
        QFile Config(FInstanceConfig);
        if (!Config.open(QIODevice::WriteOnly))
            return Fail(QStringLiteral("the CUPS-PDF settings cannot be written: ") + FInstanceConfig);
        // Out and AnonDirName name the same folder, so the PDF lands there whether or not the
        // backend knows the user who printed. The empty umask lets this process read files written
        // by another user.
        Config.write(QStringLiteral("Out %1\nSpool %2\nAnonDirName %1\nUserUMask 0000\n").arg(Path("pdf"), Path("pdfspool")).toUtf8());
        Config.close();
        FWroteConfig = true;
        // The socket file is the only place the daemon listens at. The policy asks for no login,
        // as lpadmin below has to add a queue without one.
        WriteFileBytes(Path("etc/cupsd.conf"), QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                                      .arg(Socket())
                                                      .toUtf8());
        // Every path points into the private folder, which keeps spool, state and logs apart from
        // those of a CUPS daemon the machine may already run.
        WriteFileBytes(Path("etc/cups-files.conf"),
                       QStringLiteral("ServerRoot %1\nRequestRoot %2\nTempDir %3\nCacheDir %4\nStateDir %5\n"
                                      "AccessLog %6/access_log\nErrorLog %6/error_log\nPageLog %6/page_log\nSandboxing Relaxed\n")
                           .arg(Path("etc"), Path("spool"), Path("spool/tmp"), Path("cache"), Path("state"), Path("log"))
                           .toUtf8());
        // With -f the daemon stays in the foreground, so FDaemon is the daemon itself and the
        // destructor can end it.
        FDaemon.start(CupsDaemon, {QStringLiteral("-f"), QStringLiteral("-c"), Path("etc/cupsd.conf"), QStringLiteral("-s"),
                                   Path("etc/cups-files.conf")});
        if (!FDaemon.waitForStarted(5000))
            return Fail(QStringLiteral("the CUPS daemon did not start"));
        // A started process does not take requests yet; the socket file shows that it listens, and
        // lpadmin would fail before that.
        if (!WaitFor([this] { return QFileInfo::exists(Socket()) || FDaemon.state() == QProcess::NotRunning; }, 10000)
            || FDaemon.state() == QProcess::NotRunning)
            return Fail(QStringLiteral("the CUPS daemon did not listen: ") + QString::fromUtf8(FDaemon.readAllStandardError()));
        // The first call makes the queue, lets it accept jobs and ties it to this instance's
        // settings. The second makes it the default, since the test prints without naming a queue.
        // -h sends both to the private daemon.
        for (const QStringList& Admin : {QStringList{QStringLiteral("-h"), Socket(), QStringLiteral("-p"), QueueName, QStringLiteral("-E"),
                                                     QStringLiteral("-v"), QStringLiteral("cups-pdf:/") + FInstance, QStringLiteral("-P"), CupsPdfDriver,
                                                     QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=gs")},
                                         QStringList{QStringLiteral("-h"), Socket(), QStringLiteral("-d"), QueueName}}) {
            QProcess Run;
            Run.start(QStringLiteral("lpadmin"), Admin);
            if (!Run.waitForFinished(10000) || Run.exitCode() != 0)
                return Fail(QStringLiteral("lpadmin failed: ") + QString::fromUtf8(Run.readAllStandardError()));
        }
        return true;
    }
    QString Socket() const { return Path("cups.sock"); }
    QString PdfFolder() const { return Path("pdf"); }
    const QString& Why() const { return FWhy; }

private:
    QString Path(const QString& Sub) const { return Sub.isEmpty() ? FFolder : QDir(FFolder).filePath(Sub); }
    bool Fail(const QString& Why)
    {
        // The reason is stored and false returned in one go, so Start() can leave with a single
        // statement.
        FWhy = Why;
        return false;
    }

    QString FFolder;
    QString FInstance;
    QString FInstanceConfig;
    bool FWroteConfig = false;
    QString FWhy;
    QProcess FDaemon;
};

class PrinterOutputTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        TDataAreaTest::SetUp();
        // The globals are saved before they are changed; TearDown() puts them back before the base
        // class clears up.
        FOldReports = MeetingReportsDirectory;
        FOldSettings = PrintSettingsSnapshot();
        MeetingReportsDirectory = Path("Reports");
        TPrintSettings Settings = FOldSettings;
        // The printed page and the reference are both drawn from these settings, so one font for
        // all four styles keeps them comparable.
        for (TFont* Font : {&Settings.FontDefault, &Settings.FontHeading, &Settings.FontSmall, &Settings.FontHigh})
            Font->Name = QStringLiteral("DejaVu Sans");
        // A logo would add ink that is not text.
        Settings.LogoFile.clear();
        SetPrintSettings(Settings);
    }
    void TearDown() override
    {
        MeetingReportsDirectory = FOldReports;
        SetPrintSettings(FOldSettings);
        TDataAreaTest::TearDown();
    }

    // As a member it is in force from before SetUp() until after TearDown().
    TScopedRealPrintSystem FReal;

private:
    QString FOldReports;
    TPrintSettings FOldSettings;
};

TEST_F(PrinterOutputTest, AReportPrintedThroughTheQueueHoldsItsLines)
{
    // Lives to the end of the test, because the preview prints through the same daemon further
    // down.
    TPrivateCups Cups(Path("cups"));
    if (!Cups.Start())
        GTEST_SKIP() << "no CUPS daemon can be started: " << Cups.Why().toStdString();
    // The printer system of this process now asks the test's daemon.
    qputenv("CUPS_SERVER", Cups.Socket().toLocal8Bit());
    // Without this check the report could go to one of the machine's own printers.
    if (!AvailablePrinterNames().contains(QueueName))
        GTEST_SKIP() << "no CUPS daemon can be started for this process: its printers were listed before the test's queue";

    // The two letters send one job both to the printer and to a text file; each is checked below.
    auto Job = PrintSystemCreate(QStringLiteral("Heat Results"), QStringLiteral("PD"), QStringLiteral("Heat Results"), false);
    ASSERT_NE(Job, nullptr);
    for (const char* Line : {"1 Alice Brown 12 laps", "2 Carl Dunn 11 laps"})
        Job->Print(PRINT_NEW_LINE, u'D', QString::fromLatin1(Line), false, PRINT_AS_IS);
    Job->PrinterClose(true);
    EXPECT_TRUE(Dialogs.Requests().isEmpty()) << DialogTexts(TDialogKind::Error).join('\n').toStdString();
    // The blank in the title becomes an underscore in the file name.
    EXPECT_TRUE(ReadFileBytes(QDir(MeetingReportsDirectory).filePath("Heat_Results.prn")).contains("Alice Brown"));

    QString Printed;
    // The queue works in its own processes, so the file turns up some time after PrinterClose().
    // The condition also stores its path in Printed, which everything below needs.
    ASSERT_TRUE(WaitFor(
        [&] {
            const QStringList Files = QDir(Cups.PdfFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
            if (Files.isEmpty())
                return false;
            Printed = QDir(Cups.PdfFolder()).filePath(Files.first());
            return true;
        },
        30000))
        << "no PDF from the queue";
    // The queue's PDF renderer keeps the glyphs but not their letters, so the printed words
    // are compared by place with the same lines drawn straight into a PDF.
    TPrinterPage Page;
    // The reference takes the page size of the default printer, which is the test's queue, so that
    // both pictures come out the same size.
    ASSERT_TRUE(PrinterPageSize(QString(), Page));
    TPrintCanvas Reference(u'P', PrintSettingsSnapshot(), Page);
    // The canvas is filled directly, without a print job. The empty line before the text counts in
    // the comparison: the top edges agree only if the printed page leaves the same space.
    Reference.Item(PRINT_NEW_LINE, u'D', QString());
    for (const char* Line : {"1 Alice Brown 12 laps", "2 Carl Dunn 11 laps"})
        Reference.Item(PRINT_NEW_LINE, u'D', QString::fromLatin1(Line));
    Reference.StorePrintItem(PRINT_PAGE_FOOTER, u' ', QString());
    const QString Expected = Path("expected.pdf");
    {
        // The block ends the writer before the file is read, so nothing of the PDF is still
        // unwritten.
        QPdfWriter Writer(Expected);
        Writer.setResolution(CanvasPixelsPerInch);
        // Turns printer dots into points: 2480 dots at 300 per inch are 2480 * 72 / 300 = 595.2
        // points.
        Writer.setPageSize(QPageSize(QSizeF(Page.Width * 72.0 / Page.DotsPerInch, Page.Height * 72.0 / Page.DotsPerInch), QPageSize::Point));
        Writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        Reference.SendToDevice(Writer);
    }
    const QImage Want = PageImage(Expected, Path("expected"));
    QImage Got;
    // The PDF may be listed while it is still being written, so drawing is tried again until a
    // picture comes out. If none does, Got stays null and the size check fails.
    WaitFor([&] { return !(Got = PageImage(Printed, Path("printed"))).isNull(); }, 10000);
    ASSERT_FALSE(Want.isNull());
    ASSERT_EQ(Got.size(), Want.size());
    // The same lines in the same places: the inked area and the amount of ink agree.
    const auto Ink = [](const QImage& Image, int& Count) {
        // The box starts out null and grows by each dark pixel; it stays null on a blank page. The
        // limit of 160 of 255 takes in the grey edges of the letters as well.
        QRect Box;
        Count = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (qGray(Image.pixel(x, y)) < 160) {
                    Box |= QRect(x, y, 1, 1);
                    ++Count;
                }
        return Box;
    };
    int WantInk = 0, GotInk = 0;
    const QRect WantBox = Ink(Want, WantInk), GotBox = Ink(Got, GotInk);
    // Also keeps the division below from dividing by zero.
    ASSERT_GT(WantInk, 100) << "the reference has its lines";
    EXPECT_NEAR(GotBox.left(), WantBox.left(), 3);
    EXPECT_NEAR(GotBox.top(), WantBox.top(), 3);
    EXPECT_NEAR(GotBox.right(), WantBox.right(), 3);
    EXPECT_NEAR(GotBox.bottom(), WantBox.bottom(), 3);
    // Two renderers thicken letters differently, so the amount of ink has wide room: with 1000
    // dark pixels wanted, 650 to 1350 pass. The box edges above may differ by three pixels, which
    // is three points.
    EXPECT_NEAR(double(GotInk) / WantInk, 1.0, 0.35);

    // The preview's Print sends the same pages to the printer and closes the window.
    std::shared_ptr<TPrintCanvas> Shown;
    {
        // The opener is replaced only inside this block and just catches the canvas; the window is
        // opened by hand afterwards.
        const TScopedSeam Preview(PrintPreviewOpener, std::function<void(std::shared_ptr<TPrintCanvas>, const QString&)>(
                                                          [&](std::shared_ptr<TPrintCanvas> Canvas, const QString&) { Shown = Canvas; }));
        auto Screen = PrintSystemCreate(QStringLiteral("Heat Results"), QStringLiteral("S"), QStringLiteral("Heat Results"), false);
        ASSERT_NE(Screen, nullptr);
        Screen->Print(PRINT_NEW_LINE, u'D', QStringLiteral("3 Eve Fox 10 laps"), false, PRINT_AS_IS);
        Screen->PrinterClose(true);
    }
    ASSERT_NE(Shown, nullptr);
    QPointer<TPrintPreviewForm> Form = ShowPrintPreview(Shown, QStringLiteral("Tarvex - Heat Results"));
    Form->PrintButtonClick();
    // No event loop runs here, so the form's delayed deletion has to be carried out by hand. The
    // QPointer then turns null, which shows that the window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Form.isNull());
    // The first report's PDF is still in the folder, so the second file is the one from the
    // preview.
    EXPECT_TRUE(WaitFor([&] { return QDir(Cups.PdfFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size() == 2; }, 30000))
        << "the preview's pages reached the printer";
    EXPECT_TRUE(DialogTexts(TDialogKind::Error).isEmpty());
}

}  // namespace
