#pragma once
// Helpers shared by the tests: a temporary data area and file text in and out.

#include <QByteArray>
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

class QProcessEnvironment;
class QSize;

// The program's primary screen has Size.
bool ScreenSizeInUse(const QSize& Size);
// Runs the tests that Filter names again in a process of this program whose one screen is Size
// (offscreen, with window frames); true when the process ended well and they ran and passed
// (none skipped). Output gets what it wrote. Within that process it starts no further one.
bool RunTestsOnScreen(const QString& Filter, const QSize& Size, QByteArray& Output);
// For a test that sizes a window beyond this program's own screen and then works on it: the kit
// brings a framed window inside its screen a moment after it shows, so on a loaded machine the
// window could shrink between the test's sizing and its clicks. Unless this process has a screen
// of Size, runs the running test again in a process with that screen (RunTestsOnScreen, its
// failure this test's) and answers true: the test then returns. False: go on here.
bool RanOnScreen(const QSize& Size);

// The environment for a tool a test starts (a browser, a window manager) with its home and XDG
// folders inside Folder, one of the test's temporary folders, made here (the runtime folder for
// this user alone): what the tool writes for itself there (settings, crash reports, logs) goes
// with the test's folder, never into the user's home.
QProcessEnvironment ToolEnvironmentIn(const QString& Folder);

// A test with its own temporary folder as home and data area, removed afterwards.
class TTempAreaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString Path(const QString& Name) const;
    QTemporaryDir FTemp;

private:
    QByteArray FOldHome, FOldXdg;
    QString FOldCurrent;
};

QByteArray ReadFileBytes(const QString& FileName);
void WriteFileBytes(const QString& FileName, const QByteArray& Bytes);
// Damages the entries file FileName as a cut write would: the line of race row Class keeps only
// the class name. The damaged bytes; empty (with a test failure) when the file has no such row.
QByteArray DamageEntriesRaceRow(const QString& FileName, const QString& Class);
// The lines of a data file, each of which must end in CR LF (a test failure otherwise).
QStringList ReadCrLfLines(const QString& FileName);
// Writes Lines, each ended by CR LF, in Latin-1.
void WriteCrLfLines(const QString& FileName, const QStringList& Lines);
// What Write puts into a text file, read back from the code page.
class TTextFile;
QString TextWrittenBy(const std::function<void(TTextFile*)>& Write);

// The running program's version and release for a scope, so that written files begin with a
// known version line.
class TScopedProgramVersion {
public:
    TScopedProgramVersion(const QString& Version, const QString& Release);
    ~TScopedProgramVersion();
    TScopedProgramVersion(const TScopedProgramVersion&) = delete;
    TScopedProgramVersion& operator=(const TScopedProgramVersion&) = delete;

private:
    QString FOldVersion, FOldRelease;
};

// A program variable as a test found it, put back when the keeper goes.
template <typename T>
class TKeptValue {
public:
    explicit TKeptValue(T& Variable) : FVariable(Variable), FFound(Variable) {}
    ~TKeptValue() { FVariable = FFound; }
    TKeptValue(const TKeptValue&) = delete;
    TKeptValue& operator=(const TKeptValue&) = delete;

private:
    T& FVariable;
    T FFound;
};

// Every folder setting of the program (the data area's folders, the meeting folder and its reports
// folder, the local-network folder and the folder its pages are written in first) pointed into
// Root for a scope, each made, and each put back afterwards: pages, logs, meeting files and
// temporary files a test has written go into its own area, never into the folder the tests run in
// nor, through a path joined to an empty folder, into the root of the file system.
class TScopedDataFolders {
public:
    explicit TScopedDataFolders(const QString& Root);
    ~TScopedDataFolders();
    TScopedDataFolders(const TScopedDataFolders&) = delete;
    TScopedDataFolders& operator=(const TScopedDataFolders&) = delete;

private:
    std::vector<std::pair<QString*, QString>> FFound;
};

// The folder of shared fixtures captured outside the project; empty when it is not there.
QString SharedFixturesFolder();

class QColor;
class QImage;
// The contrast of a picture of one text as a reader sees it: its commonest colour is the ground,
// the colour that differs most from it the text (both handed back when asked).
double PictureContrast(const QImage& Picture, QColor* Ground = nullptr, QColor* Text = nullptr);

// The words of a PDF with their boxes (points) and pages (from 1), as poppler's pdftotext -bbox
// reads them, and the height of each page when asked; empty when the tool is missing (tests skip
// then: PdfReaderInstalled).
struct TPdfWord {
    int Page = 0;
    QString Text;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};
bool PdfReaderInstalled();
QList<TPdfWord> PdfWords(const QString& Pdf, QList<double>* PageHeights = nullptr);
// The first word Text of Words; a failure and an empty word when it is not there.
TPdfWord PdfWordNamed(const QList<TPdfWord>& Words, const QString& Text);

class TRecordingSpeechEngine;
// Closes the sound service and opens it again, speech on, over a new recording engine; the
// service owns the engine, which stays valid until the next SoundFree.
TRecordingSpeechEngine* RestartSoundWithRecordingEngine();

class QProcess;
// Debian's own interpreter: the Python peers of the tests (pyftpdlib, aiosmtpd) import only
// under it.
inline const QString SystemPython = QStringLiteral("/usr/bin/python3");
// Writes Script to ScriptFile and starts it under SystemPython with Arguments after the script's
// name; returns the port the server prints as its first line, 0 when it did not start within ten
// seconds.
int StartPythonServer(QProcess& Server, const QString& ScriptFile, const QByteArray& Script, const QStringList& Arguments);

// An SMTP server (Debian's aiosmtpd) for StartPythonServer. Arguments: mode (plain, tls, closing,
// silent, reject), mail folder[, certificate, key]; see the script's own notes.
extern const char* const TestSMTPServerScript;

// A self-signed certificate for 127.0.0.1 (as its IP address) and its key, made by openssl; false,
// with a test failure, when openssl made none.
bool MakeLoopbackCertificate(const QString& CertFile, const QString& KeyFile);

// An FTP server on 127.0.0.1 (Debian's pyftpdlib) with one account, its script, certificate and
// download log kept in a folder of the test's. Modes: "plain"; "tls" (TLS required on the
// control and data connections, with a certificate made by openssl for 127.0.0.1); "stall" (a
// download is never answered); "slow" (downloads at 16 KiB a second); "cut" (half of the file,
// then the data connection ends as if the line had dropped); "busy" (every download refused with
// 451, a passing error of the server); "endless" (the download of a file that is there never ends); "endlesslist" (a
// listing's data never ends); "chatty" (the reply to PWD, which every login asks, never ends). The
// endless data's end is logged (Sent). Stopped when destroyed.
class TTestFTPServer {
public:
    explicit TTestFTPServer(const QString& WorkFolder);
    ~TTestFTPServer();
    TTestFTPServer(const TTestFTPServer&) = delete;
    TTestFTPServer& operator=(const TTestFTPServer&) = delete;

    // Serves Root with the pyftpdlib permission letters given; the port it listens on, 0 when it
    // did not start (a failure to make the certificate is also a test failure).
    int Start(const QString& Root, const QString& Mode, const QString& User, const QString& Password,
              const QString& Permissions = QStringLiteral("elradfmwMT"));
    void Stop();
    // Every mode but "tls" offers no encryption: Start records, in the FTP profile settings file
    // in use then, that the user agreed to log in to it without (as a club does once for its
    // own plain server). AgreePlain records it again, after that file was replaced.
    void AgreePlain() const;
    // The certificate of "tls", for the client's trust.
    QString CertFile() const;
    // Every download asked for, "RETR /" + its path under the root, in order.
    QStringList Downloads() const;
    // Every login asked for, "USER " + the name, in order.
    QStringList Logins() const;
    // Every file stored and renamed, "STOR /", "RNFR /" and "RNTO /" + its path under the root.
    QStringList Changes() const;
    // The bytes of endless data sent before the client stopped it, for "RETR" or "LIST", in
    // order, once Streams of them have ended (or after 20 s, when fewer did).
    QList<qint64> Sent(const QString& Command, int Streams) const;

private:
    QStringList Log() const;

    QString FFolder;
    std::unique_ptr<QProcess> FProcess;
    int FPort = 0;
    bool FPlain = false;
};

// A stream without end that the client stopped at Limit: the server sent more than Limit (the
// stream did run on to it), and at most what sockets' buffers and the server's read-ahead hold
// beyond it (the client stopped there, not later).
void ExpectStreamStoppedAt(qint64 Sent, qint64 Limit);

// Takes every TARVEX_FTP_<letter>_<key> out of the environment, so that only the test's FTP
// settings file speaks.
void ClearFTPProfileEnvironment();

class TCustomDialogForm;
// Runs Action on the modal kit dialog once it is up, from the dialog's own loop; a test failure
// when none comes within Tries turns of the loop.
void RunOnModalDialog(std::function<void(TCustomDialogForm*)> Action, int Tries = 200);

// Stands for the main window: keeps the numbered window messages it receives.
class TMainWindowStandIn : public QObject {
public:
    std::vector<int> Messages;
    int Count(int Msg) const { return int(std::count(Messages.begin(), Messages.end(), Msg)); }

protected:
    bool event(QEvent* Event) override;
};

// Runs Action on the first kit dialog that shows, modal or as a locked wait; a test failure when
// none comes within Tries turns of the loop.
void RunOnShownDialog(std::function<void(TCustomDialogForm*)> Action, int Tries = 200);

// Records each opening of the race results window ("DisplayResultsProc": file, sort mode,
// driver) in the living TRecordedCalls instead of opening it; the other results services stay
// as they were. For callers' tests whose own work ends where the window would open.
class TRecordedResultsWindows {
public:
    TRecordedResultsWindows();
    ~TRecordedResultsWindows();
    TRecordedResultsWindows(const TRecordedResultsWindows&) = delete;
    TRecordedResultsWindows& operator=(const TRecordedResultsWindows&) = delete;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
