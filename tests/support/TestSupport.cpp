/*
 * Gives tests surroundings of their own and real counterparts to talk to: folders under a
 * temporary area, loopback FTP and mail servers run as Python scripts, dialogs driven from timers,
 * and readers for PDF text and picture colours. Program-wide state changed by the scoped classes
 * and the test fixture is kept first and put back by the matching destructor or TearDown. A server
 * script prints its port as its first line, which StartPythonServer reads, and what its clients
 * did comes back through files in a work folder. A test that needs another screen runs again in a
 * child process of this same program, and its printed summary decides the result.
 */
#include "support/TestSupport.h"

#include "kit/tvFTP.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvColours.h"
#include "kit/tvCodePage.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvFormScreen.h"
#include "kit/tvSpeech.h"
#include "kit/tvTextFile.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"
#include "output/PrintSettings.h"
#include "platform/SpeechEngineRecording.h"
#include "platform/WindowMessages.h"
#include "results/ResultsServices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QThread>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSize>
#include <QTimer>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <map>
#include <QPointer>
#include <QStandardPaths>
#include <optional>

// Builds an environment for a child process; this process's own variables stay as they are. With
// Folder "/tmp/a", HOME becomes "/tmp/a" itself, its suffix being empty, and XDG_DATA_HOME becomes
// "/tmp/a/.local/share". Each folder is made as its variable is set, so a tool finds it there.
QProcessEnvironment ToolEnvironmentIn(const QString& Folder)
{
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    const std::pair<const char*, const char*> Folders[] = {{"HOME", ""},
                                                           {"XDG_CONFIG_HOME", "/.config"},
                                                           {"XDG_CACHE_HOME", "/.cache"},
                                                           {"XDG_DATA_HOME", "/.local/share"},
                                                           {"XDG_RUNTIME_DIR", "/run"}};
    for (const auto& [Name, Below] : Folders) {
        const QString Path = Folder + QLatin1String(Below);
        EXPECT_TRUE(QDir().mkpath(Path)) << Path.toStdString();
        Environment.insert(QLatin1String(Name), Path);
    }
    // The XDG rules ask that the runtime folder be open to its owner alone, and programs that
    // check this complain about or refuse a folder with wider rights.
    QFile::setPermissions(Folder + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Environment;
}

// The old values are read before the new ones are set, for TearDown to put back. The variables
// belong to the whole process, so Qt's standard paths and any child started during the test follow
// them into the area too.
void TTempAreaTest::SetUp()
{
    ASSERT_TRUE(FTemp.isValid());
    FOldHome = qgetenv("HOME");
    FOldXdg = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", FTemp.path().toUtf8());
    qputenv("XDG_DATA_HOME", (FTemp.path() + "/.local/share").toUtf8());
    // A meeting made or a program run may move the working folder into the area, which goes
    // with the test: the folder is put back afterwards.
    FOldCurrent = QDir::currentPath();
}

// Undoes SetUp in an order that matters: windows go first, while the folders and variables they
// were used with still stand, and then the working folder leaves the area, before the area itself
// is removed.
void TTempAreaTest::TearDown()
{
    // A test's windows must not linger into the next test of the same program (window lists,
    // tool bar owners): those closed with their freeing asked for go now, and any window still
    // there (hidden while the program was ending, say) goes too.
    if (QCoreApplication::instance()) {
        // Deletions asked for with deleteLater wait for an event loop to take them up, and none
        // may run again before the next test. A null receiver means those of all objects in this
        // thread.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The forms are copied into a list of their own first, so that AllForms is not walked
        // while forms are being destroyed. A QPointer turns null when its object goes, and
        // deleting null does nothing.
        QList<QPointer<TtvFormScreen>> Left;
        for (TtvFormScreen* Form : AllForms())
            Left << Form;
        for (const QPointer<TtvFormScreen>& Form : Left)
            delete Form.data();  // one may have taken another with it
    }
    QDir::setCurrent(FOldCurrent);
    qputenv("HOME", FOldHome);
    // qgetenv gives an empty value both for an unset variable and for one set to nothing, so both
    // end up unset here. The XDG rules treat the two alike.
    if (FOldXdg.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", FOldXdg);
}

QString TTempAreaTest::Path(const QString& Name) const { return FTemp.filePath(Name); }

// Moves the program's global folder settings under Root for a scope and makes each folder on disk.
// With Root "/tmp/a", DataBase becomes "/tmp/a/Databases". The folders and what is written in them
// stay when the scope ends; only the settings go back.
TScopedDataFolders::TScopedDataFolders(const QString& Root)
{
    // The table holds the addresses of the globals, so one loop can read the old value and write
    // the new one. A setting left out of the table keeps pointing at its usual folder during a
    // test.
    const std::pair<QString*, QString> Folders[] = {
        {&DataBase, QStringLiteral("Databases")},
        {&FastTimes, QStringLiteral("Fastest Times")},
        {&DriverPointScore, QStringLiteral("Driver Point Score")},
        {&PreferenceFilesFolder, QStringLiteral("Preferences")},
        {&BackupDataRoot, QStringLiteral("Backup")},
        {&BlackBox, QStringLiteral("Log Files")},
        {&HelpFiles, QStringLiteral("Help Files")},
        {&GraphicFiles, QStringLiteral("Graphics")},
        {&SaveResultsRoot, QStringLiteral("Meeting Results")},
        {&Sounds, QStringLiteral("Sound Files")},
        {&TempFiles, QStringLiteral("Temporary Files")},
        {&HTMLviaLANTemp, QStringLiteral("Temporary Files/HTMLviaLANTemp")},
        {&Templates, QStringLiteral("Templates")},
        {&Installation, QStringLiteral("Installation Files")},
        {&HTMLviaLANFolder, QStringLiteral("HTML via LAN")},
        {&SaveDirectory, QStringLiteral("Meeting Results/Meeting")},
        {&MeetingReportsDirectory, QStringLiteral("Meeting Results/Meeting/Reports")},
    };
    for (const auto& [Setting, Name] : Folders) {
        FFound.emplace_back(Setting, *Setting);
        *Setting = QDir(Root).filePath(Name);
        // mkpath also makes missing parents and accepts a folder that is already there, so nested
        // entries such as "Meeting Results/Meeting/Reports" do not depend on the order of the
        // table.
        QDir().mkpath(*Setting);
    }
}

TScopedDataFolders::~TScopedDataFolders()
{
    // No setting is in the table twice, so the order in which they are put back does not matter.
    for (const auto& [Setting, Found] : FFound)
        *Setting = Found;
}

// The bytes come back without any line-end translation, so CR LF can be checked. A file that
// cannot be opened and an empty file both give an empty array, which lets the FTP log be read
// before it has any lines.
QByteArray ReadFileBytes(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return QByteArray();
    return File.readAll();
}

// Cuts the first row of the given class down to its name, so that a reader finds a row without its
// fields: "Club,1,2" becomes "Club". Returns the bytes written, for comparing with the file later.
// When no row is found the test is marked failed, the file is left alone and the result is empty.
QByteArray DamageEntriesRaceRow(const QString& FileName, const QString& Class)
{
    // Latin-1 turns each byte into one character and back again, so the rows that are not touched
    // are written exactly as they were read.
    QStringList Lines = QString::fromLatin1(ReadFileBytes(FileName)).split(QStringLiteral("\r\n"));
    // The search matches whole lines, and the escaping makes signs in the class name literal:
    // "Club" finds "Club,1" but not "Club A,1". A match at index 0, the first line, is refused
    // just as the -1 of no match is.
    const qsizetype Row = Lines.indexOf(QRegularExpression(QRegularExpression::escape(Class) + QStringLiteral(",.*")));
    EXPECT_GT(Row, 0) << Class.toStdString();
    if (Row <= 0)
        return QByteArray();
    Lines[Row] = Class;
    const QByteArray Damaged = Lines.join(QStringLiteral("\r\n")).toLatin1();
    WriteFileBytes(FileName, Damaged);
    return Damaged;
}

// Replaces the whole content of the file. The file is closed when this returns, so a process
// started next, such as a Python server given its script, reads all of it.
void WriteFileBytes(const QString& FileName, const QByteArray& Bytes)
{
    QFile File(FileName);
    if (File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        File.write(Bytes);
}

// Returns the port the script prints, or 0 when it does not start, ends without printing a number,
// or says nothing within about ten seconds. The caller owns Server and has to stop it.
int StartPythonServer(QProcess& Server, const QString& ScriptFile, const QByteArray& Script, const QStringList& Arguments)
{
    WriteFileBytes(ScriptFile, Script);
    // Only standard output is read here, and nothing drains the pipes steadily once this has
    // returned. Messages sent to a pipe could fill it and leave the server blocked in the middle
    // of a test.
    Server.setStandardErrorFile(QProcess::nullDevice());
    Server.start(SystemPython, QStringList{ScriptFile} + Arguments);
    if (!Server.waitForStarted(5000))
        return 0;
    QByteArray Line;
    QElapsedTimer Clock;
    Clock.start();
    // The line may arrive in pieces, so they are gathered until the line end. The short waits let
    // the loop notice soon that the process has ended, and what it printed before ending is read
    // before its state is looked at.
    while (!Line.contains('\n') && Clock.elapsed() < 10000) {
        if (Server.waitForReadyRead(200))
            Line += Server.readAllStandardOutput();
        if (Server.state() == QProcess::NotRunning)
            break;
    }
    return Line.trimmed().toInt();
}

// Makes a self-signed certificate, so a client can check it by taking CertFile itself as its
// authority. The address has to be in subjectAltName as an IP entry, because clients match an IP
// address against that. The key has no passphrase, so the server can load it unattended.
bool MakeLoopbackCertificate(const QString& CertFile, const QString& KeyFile)
{
    QProcess OpenSsl;
    OpenSsl.setProcessChannelMode(QProcess::MergedChannels);
    OpenSsl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", KeyFile,
                   "-out", CertFile, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    // The wait also fails when openssl could not be started at all, so a machine without it ends
    // in this branch with the same failure message.
    if (!OpenSsl.waitForFinished(20000) || OpenSsl.exitCode() != 0) {
        ADD_FAILURE() << "openssl made no certificate: " << OpenSsl.readAll().toStdString();
        return false;
    }
    return true;
}

namespace {

// Arguments: root, mode, user, password, permissions, download log[, certificate, key].
const char* const FTPServerScript = R"PY(
import os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler, TLS_DTPHandler, ThrottledDTPHandler, FileProducer
from pyftpdlib.servers import FTPServer

root, mode, user, password, perm, logname = sys.argv[1:7]
root = os.path.realpath(root)
log = open(logname, 'a')
Base = TLS_FTPHandler if mode == 'tls' else FTPHandler
class Handler(Base):
    def ftp_USER(self, line):
        log.write('USER ' + line + '\n'); log.flush()
        return super().ftp_USER(line)
    def ftp_RETR(self, file):
        log.write('RETR /' + os.path.relpath(os.path.realpath(file), root) + '\n'); log.flush()
        if mode == 'stall':
            return
        if mode == 'busy':
            self.respond('451 Requested action aborted: local error in processing.')
            return
        if mode == 'endless' and os.path.isfile(file):
            self.push_endless(file, b'1,"Club Day",\r\n', 'RETR')
            return
        if mode == 'cut':
            with open(file, 'rb') as f:
                data = f.read()
            self.push_dtp_data(data[:len(data) // 2], isproducer=False, cmd='RETR')
            return
        return super().ftp_RETR(file)
    def push_endless(self, file, line, cmd):
        # Data that never ends; the counts of bytes sent go to the log ("SENT <cmd> <bytes>").
        class Endless:
            name, closed, sent = file, False, 0
            def read(self, size=-1):
                self.sent += len(line) * 1024
                return line * 1024
            def close(self):
                if not self.closed:
                    log.write('SENT %s %d\n' % (cmd, self.sent)); log.flush()
                self.closed = True
        endless = Endless()
        self.push_dtp_data(FileProducer(endless, 'i'), isproducer=True, file=endless, cmd=cmd)
    def ftp_LIST(self, path):
        if mode == 'endlesslist':
            self.push_endless(path, b'-rw-r--r--   1 owner    group          10 Jan 01  2020 TarvexSetup2018.2.18.exe\r\n',
                              'LIST')
            return
        return super().ftp_LIST(path)
    def ftp_PWD(self, line):
        # A reply on the control connection whose lines never end.
        if mode == 'chatty':
            class Chatter:
                def more(self):
                    return b'257-"/" and more to say\r\n' * 1024
            self.push_with_producer(Chatter())
            return
        return super().ftp_PWD(line)
    def ftp_SIZE(self, path):
        # A stream without end: its size as large as a size can be told.
        if mode == 'endless' and os.path.isfile(path):
            self.respond('213 9223372036854775807')
            return
        return super().ftp_SIZE(path)
    def ftp_STOR(self, file, mode='w'):
        log.write('STOR /' + os.path.relpath(os.path.realpath(file), root) + '\n'); log.flush()
        return super().ftp_STOR(file, mode)
    def ftp_RNTO(self, path):
        if self._rnfr:
            log.write('RNFR /' + os.path.relpath(os.path.realpath(self._rnfr), root) + '\n')
        log.write('RNTO /' + os.path.relpath(os.path.realpath(path), root) + '\n'); log.flush()
        return super().ftp_RNTO(path)
if mode == 'tls':
    Handler.certfile = sys.argv[7]
    Handler.keyfile = sys.argv[8]
    Handler.tls_control_required = True
    Handler.tls_data_required = True
    # libcurl begins the data connection's TLS handshake before it sends the transfer command;
    # pyftpdlib would take the early bytes for a closed connection and drop it.
    class DataHandler(TLS_DTPHandler):
        def readable(self):
            if not self.receive and not self._initialized:
                return True
            return super().readable()
    Handler.dtp_handler = DataHandler
elif mode == 'slow':
    class DataHandler(ThrottledDTPHandler):
        write_limit = 16384
    Handler.dtp_handler = DataHandler
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm=perm)
Handler.authorizer = authorizer
Handler.auth_failed_timeout = 0
server = FTPServer(('127.0.0.1', 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
)PY";

} // namespace

TTestFTPServer::TTestFTPServer(const QString& WorkFolder) : FFolder(WorkFolder) { QDir().mkpath(FFolder); }

TTestFTPServer::~TTestFTPServer() { Stop(); }

// Starts the server afresh and returns its port, or 0 if it did not come up. The script opens its
// log for appending, so notes from an earlier start in the same work folder are still there, and a
// test that restarts the server sees both runs in Log.
int TTestFTPServer::Start(const QString& Root, const QString& Mode, const QString& User, const QString& Password,
                          const QString& Permissions)
{
    const QDir Folder(FFolder);
    // The script takes these by position: six here, then the certificate and the key as the
    // seventh and eighth, which it reads in tls mode only.
    QStringList Arguments{Root, Mode, User, Password, Permissions, Folder.filePath(QStringLiteral("ftpserver.log"))};
    if (Mode == QLatin1String("tls")) {
        if (!MakeLoopbackCertificate(CertFile(), Folder.filePath(QStringLiteral("key.pem"))))
            return 0;
        Arguments << CertFile() << Folder.filePath(QStringLiteral("key.pem"));
    }
    // The old process has to be gone before its QProcess is replaced and before the script file is
    // written again.
    Stop();
    FProcess = std::make_unique<QProcess>();
    FPort = StartPythonServer(*FProcess, Folder.filePath(QStringLiteral("ftpserver.py")), FTPServerScript, Arguments);
    // Set before AgreePlain is called, since that decides by FPlain and FPort together.
    FPlain = Mode != QLatin1String("tls");
    AgreePlain();
    return FPort;
}

// The system picks the port anew at each start, so Start calls this every time with the current
// one. A TLS server, or one that did not start, is passed over.
void TTestFTPServer::AgreePlain() const
{
    if (FPlain && FPort > 0) {
        EXPECT_TRUE(AgreePlainFTP(QStringLiteral("127.0.0.1"), FPort)) << FTPProfileFileName().toStdString();
    }
}

// Does nothing when no server is running, so the destructor can follow an explicit Stop. The wait
// lets the killed process end before its QProcess is destroyed. FPort keeps its last value.
void TTestFTPServer::Stop()
{
    if (!FProcess)
        return;
    FProcess->kill();
    FProcess->waitForFinished(5000);
    FProcess.reset();
}

QString TTestFTPServer::CertFile() const { return QDir(FFolder).filePath(QStringLiteral("cert.pem")); }

// Reads the file again on each call. The script flushes its notes as it makes them, so a command
// is here as soon as the server has taken it up, and a missing log gives an empty list.
QStringList TTestFTPServer::Log() const
{
    return QString::fromUtf8(ReadFileBytes(QDir(FFolder).filePath(QStringLiteral("ftpserver.log"))))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The script notes a RETR before its mode decides how to answer, so downloads that were refused,
// stalled or cut short are listed too. Paths are relative to the server's root, with a leading
// slash.
QStringList TTestFTPServer::Downloads() const { return Log().filter(QRegularExpression(QStringLiteral("^RETR "))); }

QStringList TTestFTPServer::Logins() const { return Log().filter(QRegularExpression(QStringLiteral("^USER "))); }

// A rename shows as two lines, RNFR then RNTO, both written when the RNTO arrives. An RNFR with no
// RNTO after it leaves no trace.
QStringList TTestFTPServer::Changes() const { return Log().filter(QRegularExpression(QStringLiteral("^(STOR|RNFR|RNTO) "))); }

// Polls the log until at least Streams ended streams of this command are noted, or about twenty
// seconds have passed, and then returns what there is, so the caller has to check the size of the
// list. For RETR the endless line is 15 bytes and is handed out 1024 at a time, so a stream that
// was read twice counts 30720.
QList<qint64> TTestFTPServer::Sent(const QString& Command, int Streams) const
{
    // The server notes a stream's end when it sees the client gone, a moment after the client's
    // call has returned.
    QElapsedTimer Clock;
    Clock.start();
    const QString Prefix = QStringLiteral("SENT ") + Command + QLatin1Char(' ');
    for (;;) {
        QList<qint64> Counts;
        for (const QString& Line : Log())
            if (Line.startsWith(Prefix))
                Counts.append(Line.mid(Prefix.size()).toLongLong());
        if (Counts.size() >= Streams || Clock.elapsed() > 20000)
            return Counts;
        QThread::msleep(5);
    }
}

// Checks that a client gave up an endless stream soon after its limit. The server counts what it
// handed over, which includes bytes still in socket buffers that the client never took, hence the
// 32 MiB allowance. With a limit of 10485760 (10 MiB), counts above that and below 44040192 (42
// MiB) pass.
void ExpectStreamStoppedAt(qint64 Sent, qint64 Limit)
{
    constexpr qint64 InFlight = 32 * 1024 * 1024;
    EXPECT_GT(Sent, Limit);
    EXPECT_LT(Sent, Limit + InFlight);
}

// Unsets all 24 combinations, from TARVEX_FTP_E_HOST to TARVEX_FTP_U_CAFILE, so that values from
// the shell that started the tests cannot change a result. They are not put back.
void ClearFTPProfileEnvironment()
{
    for (const char* Key : {"HOST", "PORT", "USERNAME", "PASSWORD", "REQUIRETLS", "CAFILE"})
        for (const char* Letter : {"E", "L", "N", "U"})
            qunsetenv(QByteArray("TARVEX_FTP_") + Letter + "_" + Key);
}

// An empty result means the folder is not on this machine, so callers have to check for it before
// building paths. Otherwise links in the path are resolved.
QString SharedFixturesFolder()
{
    const QString Folder = QStringLiteral(TARVEX_SHARED_FIXTURES);
    return QDir(Folder).exists() ? QDir(Folder).canonicalPath() : QString();
}

// Puts a recording engine in place between freeing the sound layer and creating it again, so the
// new layer starts with it. The returned pointer is for looking at the record only: ownership went
// to SoundSetEngine, and the caller must not delete it.
TRecordingSpeechEngine* RestartSoundWithRecordingEngine()
{
    SoundFree();
    SoundSetUseSpeech(true);
    auto Owned = std::make_unique<TRecordingSpeechEngine>();
    // Taken before the move, after which Owned is null.
    TRecordingSpeechEngine* Engine = Owned.get();
    SoundSetEngine(std::move(Owned));
    SoundCreate();
    return Engine;
}

// To be called before the code that opens the dialog: a modal dialog blocks its caller, and the
// timer then fires inside the dialog's own event loop. Tries counts further turns of the loop, not
// time, so with Tries 2 the dialog is looked for three times before the test is marked failed.
void RunOnModalDialog(std::function<void(TCustomDialogForm*)> Action, int Tries)
{
    // Action is captured by value because this function has long returned when the timer fires.
    QTimer::singleShot(0, [Action, Tries] {
        auto* Dialog = qobject_cast<TCustomDialogForm*>(QApplication::activeModalWidget());
        if (Dialog == nullptr || !Dialog->isVisible()) {
            if (Tries > 0)
                RunOnModalDialog(Action, Tries - 1);
            else
                ADD_FAILURE() << "no dialog came";
            return;
        }
        // Keyboard focus follows the active window, so this comes before Action, which may type
        // into the dialog.
        QApplication::setActiveWindow(Dialog);
        Action(Dialog);
    });
}

// Like RunOnModalDialog, but finds dialogs shown without blocking as well, by going through all
// top-level windows. The first visible one is taken in no promised order, so only one should be
// showing. It is not made the active window.
void RunOnShownDialog(std::function<void(TCustomDialogForm*)> Action, int Tries)
{
    QTimer::singleShot(0, [Action, Tries] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Window); Dialog != nullptr && Dialog->isVisible()) {
                Action(Dialog);
                // Action may have closed or deleted windows, so the rest of the list is not looked
                // at afterwards.
                return;
            }
        if (Tries > 0)
            RunOnShownDialog(Action, Tries - 1);
        else
            ADD_FAILURE() << "no dialog came";
    });
}

// The text "a", CR LF, "b", CR LF splits into "a", "b" and an empty last piece, which is dropped.
// An empty file fails the check and gives an empty list.
QStringList ReadCrLfLines(const QString& FileName)
{
    const QByteArray Bytes = ReadFileBytes(FileName);
    EXPECT_TRUE(Bytes.endsWith("\r\n")) << "every line ends in CR LF";
    QStringList Lines = QString::fromLatin1(Bytes).split(QStringLiteral("\r\n"));
    Lines.removeLast();
    return Lines;
}

// The counterpart of ReadCrLfLines, with a line end after the last line too. An empty list still
// writes one CR LF, which reads back as a single empty line. The text has to fit Latin-1.
void WriteCrLfLines(const QString& FileName, const QStringList& Lines)
{
    WriteFileBytes(FileName, (Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

// The old values are copied in the initialiser list, before the body overwrites them. Scopes may
// be nested, since the inner one puts back what the outer one had set.
TScopedProgramVersion::TScopedProgramVersion(const QString& Version, const QString& Release)
    : FOldVersion(ExeVersion), FOldRelease(ExeRelease)
{
    ExeVersion = Version;
    ExeRelease = Release;
}

TScopedProgramVersion::~TScopedProgramVersion()
{
    ExeVersion = FOldVersion;
    ExeRelease = FOldRelease;
}

// Records the number of each window message in order of arrival and reports it as handled. Other
// events go on to QObject, so timers and deferred deletion still work. The type check is what
// makes the cast below valid.
bool TMainWindowStandIn::event(QEvent* Event)
{
    if (Event->type() != TWindowMessageEvent::MessageEventType())
        return QObject::event(Event);
    Messages.push_back(int(static_cast<TWindowMessageEvent*>(Event)->Msg()));
    return true;
}

// Lets Write print into memory and returns the result as text. File is closed before the buffer is
// read, so the text is that of a finished file, and Buffer is declared first so that it outlives
// File.
QString TextWrittenBy(const std::function<void(TTextFile*)>& Write)
{
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    TTextFile File;
    File.Attach(&Buffer);
    Write(&File);
    File.Close();
    return AnsiToText(Buffer.data());
}

// The seam is optional because it can only be filled in the constructor's body, once the changed
// services are ready.
struct TRecordedResultsWindows::TState {
    std::optional<TScopedSeam<TResultsServices>> Seam;
};

// Works on a copy of the services now in place and replaces DisplayResults alone, so the others
// act as before. A call that would show results is then recorded with its file name, sort mode and
// driver.
TRecordedResultsWindows::TRecordedResultsWindows() : FState(std::make_unique<TState>())
{
    TResultsServices Services = ResultsServices.Get();
    Services.DisplayResults = [](const QString& FileName, int SortMode, const QString& DriverName) {
        RecordBoundaryCall(QStringLiteral("DisplayResultsProc"), FileName, SortMode, DriverName);
    };
    FState->Seam.emplace(ResultsServices, std::move(Services));
}

// Defaulted here, where TState is complete, since the unique_ptr needs the full type to delete it.
// Destroying the state ends the seam's scope.
TRecordedResultsWindows::~TRecordedResultsWindows() = default;

// Arguments: mode (plain, tls, closing, silent, reject: every mail refused), mail folder[, certificate, key]. Prints its
// port. Each mail arrives as N.json (read back with Python's email: subject, sender, recipients,
// parts) and N.eml (as sent); each AUTH as a line of auth.txt.
const char* const TestSMTPServerScript = R"PY(
import json, os, socket, ssl, sys, threading, time
from email import policy
from email.parser import BytesParser
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult

mode, folder = sys.argv[1], sys.argv[2]
count = [0]

class Handler:
    async def handle_DATA(self, server, session, envelope):
        if mode == 'reject':
            return '554 Transaction failed'
        count[0] += 1
        n = count[0]
        with open(os.path.join(folder, '%d.eml' % n), 'wb') as f:
            f.write(envelope.original_content)
        msg = BytesParser(policy=policy.default).parsebytes(envelope.original_content)
        parts = [{'type': p.get_content_type(), 'charset': p.get_content_charset(), 'text': p.get_content()}
                 for p in msg.walk() if not p.is_multipart()]
        with open(os.path.join(folder, '%d.json' % n), 'w') as f:
            json.dump({'subject': str(msg['subject']), 'from': envelope.mail_from, 'rcpt': envelope.rcpt_tos, 'parts': parts}, f)
        return '250 OK'

def authenticator(server, session, envelope, mechanism, auth_data):
    with open(os.path.join(folder, 'auth.txt'), 'a') as f:
        f.write('%s %s\n' % (auth_data.login.decode(), auth_data.password.decode()))
    return AuthResult(success=True)

counting = [False]

def note_session():
    # One line per connection the server takes: the sessions a client opened (not the one the
    # controller makes to itself as it starts).
    if not counting[0]:
        return
    with open(os.path.join(folder, 'sessions.txt'), 'a') as f:
        f.write('session\n')

class CountingSMTP(SMTP):
    def connection_made(self, transport):
        note_session()
        super().connection_made(transport)

class CountingController(Controller):
    def factory(self):
        return CountingSMTP(self.handler, **self.SMTP_kwargs)

def free_port():
    s = socket.socket(); s.bind(('127.0.0.1', 0)); p = s.getsockname()[1]; s.close(); return p

if mode == 'silent':
    listener = socket.socket(); listener.bind(('127.0.0.1', 0)); listener.listen(50)
    print(listener.getsockname()[1], flush=True)
    held = []
    while True:
        c, _ = listener.accept(); held.append(c)

port = free_port()
kwargs = {}
if mode == 'tls':
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(sys.argv[3], sys.argv[4])
    kwargs = dict(ssl_context=ctx, authenticator=authenticator, auth_require_tls=False)
controller = CountingController(Handler(), hostname='127.0.0.1', port=port, **kwargs)
controller.start()
counting[0] = True

if mode in ('closing', 'dropping'):
    # 'closing': the first two connections are closed before any greeting, later ones reach the
    # server; 'dropping': every connection is closed so.
    front = socket.socket(); front.bind(('127.0.0.1', 0)); front.listen(50)
    print(front.getsockname()[1], flush=True)
    accepted = 0
    def pump(a, b):
        try:
            while True:
                d = a.recv(65536)
                if not d: break
                b.sendall(d)
        except OSError: pass
        for s in (a, b):
            try: s.shutdown(socket.SHUT_RDWR)
            except OSError: pass
    while True:
        c, _ = front.accept(); accepted += 1
        if mode == 'dropping' or accepted <= 2:
            note_session()
            c.close(); continue
        back = socket.create_connection(('127.0.0.1', port))
        threading.Thread(target=pump, args=(c, back), daemon=True).start()
        threading.Thread(target=pump, args=(back, c), daemon=True).start()
else:
    print(port, flush=True)
    while True: time.sleep(3600)
)PY";

bool PdfReaderInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

// Reads each word with its box from pdftotext, whose final "-" sends the result to standard
// output. Positions are in points, measured from the top left of the page. The list is empty when
// the tool cannot start or takes over thirty seconds. Heights are added to PageHeights, one for
// each page, without clearing it first.
QList<TPdfWord> PdfWords(const QString& Pdf, QList<double>* PageHeights)
{
    QProcess Reader;
    Reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Pdf, QStringLiteral("-")});
    if (!Reader.waitForFinished(30000))
        return {};
    const QString Xml = QString::fromUtf8(Reader.readAllStandardOutput());
    QList<TPdfWord> Words;
    int Page = 0;
    static const QRegularExpression PageLine(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    // The word is taken as the tool writes it in its XML, so signs such as an ampersand stay in
    // their escaped form.
    static const QRegularExpression WordLine(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const QString& Line : Xml.split(u'\n')) {
        if (const auto P = PageLine.match(Line); P.hasMatch()) {
            // A page's line comes before its words, so the words that follow carry this number,
            // and the first page is 1.
            ++Page;
            if (PageHeights)
                *PageHeights << P.captured(2).toDouble();
        } else if (const auto W = WordLine.match(Line); W.hasMatch()) {
            Words << TPdfWord{Page, W.captured(5), W.captured(1).toDouble(), W.captured(2).toDouble(), W.captured(3).toDouble(),
                              W.captured(4).toDouble()};
        }
    }
    return Words;
}

// Returns the first word that equals Text exactly, case included. When there is none the test is
// marked failed but goes on, with an empty word in hand.
TPdfWord PdfWordNamed(const QList<TPdfWord>& Words, const QString& Text)
{
    for (const TPdfWord& Word : Words)
        if (Word.Text == Text)
            return Word;
    ADD_FAILURE() << Text.toStdString() << " not on the page";
    return TPdfWord{};
}

// Takes the commonest colour as the ground and the colour that stands out most from it as the
// text, and returns their ratio. With 80 white, 15 black and 5 grey pixels, that is black on
// white. Ground and Text may be null.
double PictureContrast(const QImage& Picture, QColor* Ground, QColor* Text)
{
    std::map<QRgb, int> Counts;
    // The alpha part is forced to opaque, so pixels that differ only in transparency count as one
    // colour.
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width(); ++x)
            ++Counts[Picture.pixel(x, y) | 0xFF000000u];
    QRgb Commonest = 0;
    int Most = 0;
    for (const auto& [Colour, Count] : Counts)
        if (Count > Most) {
            Most = Count;
            Commonest = Colour;
        }
    // Starts at the ratio of a colour with itself. Smoothed letter edges are blends of ground and
    // text and so score lower than the full text colour, which is why the highest ratio is sought
    // and not the second commonest colour.
    double Best = 1.0;
    QRgb Furthest = Commonest;
    for (const auto& Entry : Counts)
        if (const double Ratio = ContrastRatio(QColor(Entry.first), QColor(Commonest)); Ratio > Best) {
            Best = Ratio;
            Furthest = Entry.first;
        }
    if (Ground != nullptr)
        *Ground = QColor(Commonest);
    if (Text != nullptr)
        *Text = QColor(Furthest);
    return Best;
}

bool ScreenSizeInUse(const QSize& Size)
{
    const QScreen* Screen = QGuiApplication::primaryScreen();
    return Screen != nullptr && Screen->geometry().size() == Size;
}

// A test calls this first and returns at once when it gives true: the child process has then done
// the checks and any failure is already reported here. In the child the size matches, so the same
// call gives false and the test's body runs.
bool RanOnScreen(const QSize& Size)
{
    if (ScreenSizeInUse(Size))
        return false;
    const ::testing::TestInfo* Test = ::testing::UnitTest::GetInstance()->current_test_info();
    QByteArray Output;
    // Suite and name joined by a dot pick out the one running test as the child's filter.
    EXPECT_TRUE(RunTestsOnScreen(QString::fromLatin1(Test->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(Test->name()),
                                 Size, Output))
        << Output.toStdString();
    return true;
}

// Runs this same program with Filter on an offscreen screen of Size. Output gets everything the
// child printed or the reason it was not started, but stays untouched when the folder or file
// below cannot be made. Success rests on the printed summary as well as the exit code, since gtest
// also exits with 0 when no test matched.
bool RunTestsOnScreen(const QString& Filter, const QSize& Size, QByteArray& Output)
{
    // A process started here that did not get the screen would start another, and so on.
    static const char* const ScreenAsked = "TARVEX_TEST_SCREEN_ASKED";
    // The variable is inherited, so a child that asks for a second, different size stops here as
    // well, and the message names the size it was started for.
    if (qEnvironmentVariableIsSet(ScreenAsked)) {
        Output = "The screen asked for (" + qgetenv(ScreenAsked) + ") was not given to the tests' process";
        return false;
    }
    QTemporaryDir Folder;
    if (!Folder.isValid())
        return false;
    const QString Config = Folder.filePath(QStringLiteral("screen.json"));
    QFile File(Config);
    if (!File.open(QIODevice::WriteOnly))
        return false;
    // The first arg fills %1 and the second %2. Equal DPI values and a ratio of 1 keep Qt from
    // scaling, so the geometry ScreenSizeInUse compares is exactly Size.
    File.write(QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "Test", "x": 0, "y": 0, "width": %1,
                "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(Size.width())
                   .arg(Size.height())
                   .toUtf8());
    // Closed now so that the child finds the whole configuration on disk. Folder lasts until this
    // function returns, after the child has been waited for.
    File.close();
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + Config);
    Environment.insert(QString::fromLatin1(ScreenAsked), QStringLiteral("%1x%2").arg(Size.width()).arg(Size.height()));
    Child.setProcessEnvironment(Environment);
    // Error output joins standard output, so the single readAll below gets both in the order they
    // were written.
    Child.setProcessChannelMode(QProcess::MergedChannels);
    Child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + Filter});
    // Up to four minutes. The output is read even after a time-out, to show how far the child
    // came.
    const bool Finished = Child.waitForFinished(240000);
    Output = Child.readAll();
    // A filter that names no test, or a test that skipped itself there, passed nothing.
    return Finished && Child.exitStatus() == QProcess::NormalExit && Child.exitCode() == 0
           && Output.contains("[  PASSED  ]") && !Output.contains("[  PASSED  ] 0 tests") && !Output.contains("[  FAILED  ]")
           && !Output.contains("[  SKIPPED ]");
}
