/*
 * Carries out FTP operations on worker threads while the calling thread waits and keeps serving
 * its events. A public call checks the remote names, NewOperation copies the component's settings
 * into a shared TFTPOperation, Perform starts ExecuteFTPTask on it and waits, and TakeResults
 * brings the outcome back. Connect has to succeed before the other operations are let through. A
 * wait that stays quiet too long leaves the operation and its client to the worker, and the next
 * call gets a new client. Accounts come from a private ini file, overridden by environment
 * variables.
 */
#include "kit/tvFTP.h"
#include "kit/tvTextFile.h"

#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvIniFile.h"
#include "platform/CrashCapture.h"
#include "platform/FtpTransport.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The account SetServerProfile uses for the letter E, read anew at each call. LocalFTPServer may
// carry its port, as in "host:2121".
QString LocalFTPServer;
QString LocalFTPUsername;
QString LocalFTPPassword;
// When true, Perform runs the task on the calling thread: one connect attempt, no progress
// messages and no count of quiet time. Disconnect then closes the connection on the calling thread
// too.
bool UseNativeFTP = false;

// One operation, shared by the waiting call and its worker. The worker touches nothing else of
// the component, so a call that gave up may free the component while the worker still runs.
struct TFTPOperation {
    // What to do, fixed before the worker starts.
    QChar Task;
    // Comes back with each progress message, so that the receiver can tell transfers apart; a
    // negative number means that no progress is posted.
    int MessageID = -1;
    QString String1;  // remote name or specifier (L, G, R, M), local source file (P)
    QString String2;  // local destination file (G), remote destination name (P, R)
    QString Folder;   // the component's current folder
    QString Path;     // the remote file or folder, resolved against Folder (G, P, D)
    bool Threaded = true;
    bool AlreadyConnected = false;
    bool ToStream = false;
    bool FromStream = false;
    std::atomic<bool> Moving{false};  // the file itself is on its way (not a listing before it)
    QByteArray UploadData;
    TFtpTransportSettings Settings;
    // Shared with the component, so that the client lives on for the worker after the component
    // has let go of it.
    std::shared_ptr<TFtpTransport> Client;

    // Between the two threads.
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    bool Result = false;  // a failure until the worker says otherwise
    // Set by Perform under Lock when it gives up. RunGet asks it under the same lock before it
    // puts a downloaded file in place.
    std::atomic<bool> Abandoned{false};
    // Raised by the worker at each sign of life and taken down by Perform at the end of a slice,
    // which then starts its count of quiet slices again.
    std::atomic<bool> StillActive{false};

    // What the worker found; read by the waiting call only after Finished.
    qint64 WorkCountMax = 0;
    QStringList Lines;
    QByteArray Downloaded;
    // Set by the calls that receive data, List and Download, before the worker starts.
    qint64 DownloadLimit = 0;    // the most the download or the listing may bring
    bool OverLimit = false;      // the server sent more: the transfer was stopped
    QString EntryPath;
    bool TLSNotOffered = false;  // connect: the server refused AUTH TLS before the account went
    QStringList Reply;
};

namespace {

const QString PerformName = QStringLiteral("TtvFTP.Perform");
const QString ExecuteName = QStringLiteral("TFTPCheckThread.Execute");
const QString ProfileName = QStringLiteral("FTPProfileSettings");
const QString UnsafeNameText = QStringLiteral("Refused a name holding a line break or NUL character");
const QString TimedOutText = QStringLiteral("No answer from the FTP server in time");
const QString NotConnectedText = QStringLiteral("Not connected.");
constexpr int ConnectAttempts = 5;
constexpr int DefaultConnectTimeout = 30000;
constexpr int DefaultReadTimeout = 90000;
constexpr int DefaultFTPPort = 21;
// The listing of the one file a download asks for its size.
constexpr qint64 FileSizeListingLimit = 64 * 1024;

// How often a waiting call serves the caller's events.
constexpr int EventStepMs = 20;
// With these values Perform gives up after 99 quiet slices of 600 ms, which is 59.4 seconds
// without a sign of life.
std::atomic<int> WaitSliceMs{600};
std::atomic<int> QuietWaitLimit{99};

// Guards the override, which may be set on one thread while another works out the file name.
std::mutex ProfileFileLock;
QString ProfileFileOverride;

// Every worker and closer thread, so that shut-down and tests can wait for the last of them.
std::mutex WorkersLock;
std::condition_variable WorkersEnded;
int RunningWorkers = 0;

void StartWorker(std::function<void()> Body)
{
    {
        std::lock_guard<std::mutex> Guard(WorkersLock);
        // Counted before the thread exists, so that a WaitForFTPWorkers called right after this
        // cannot find zero while the worker is only starting.
        ++RunningWorkers;
    }
    try {
        std::thread([Body = std::move(Body)]() mutable {
            // An exception of the transfer is reported; the count below must drop all the same.
            GuardThread(QStringLiteral("FTP worker"), Body);
            Body = nullptr;  // what it holds (a connection among it) goes before the count drops
            std::lock_guard<std::mutex> Guard(WorkersLock);
            --RunningWorkers;
            // Notified with the lock held: a waiter gets on only after this call has returned.
            WorkersEnded.notify_all();
        }).detach();
    } catch (...) {
        // The thread could not be made, so its count is taken back here; otherwise
        // WaitForFTPWorkers would wait for a worker that never ran. The callers deal with the
        // exception.
        std::lock_guard<std::mutex> Guard(WorkersLock);
        --RunningWorkers;
        throw;
    }
}

void TraceStep(const TFTPOperation& Op, const QString& Word)
{
    CommonLog(ExecuteName, QString(Op.Task) + QStringLiteral(", ") + Op.String1 + QStringLiteral(", ") + Op.String2 +
                               QStringLiteral(", ") + Word);
}

// Progress goes out only for transfers whose caller gave a number, and never for a caller
// that has given up: its main window may be gone by now.
void PostWork(TFTPOperation& Op, TMessageNumber Msg, qint64 Value)
{
    if (!Op.Threaded || Op.MessageID < 0)
        return;
    if (Op.Abandoned.load()) {
        TraceStep(Op, QStringLiteral("orphaned thread? 1"));
        return;
    }
    PostToMainWindow(Msg, static_cast<qintptr>(Value), Op.MessageID);
}

// Takes listings with either line ending and drops blank lines: "a\r\n\r\nb\n" gives "a" and "b".
// The names are read as UTF-8.
QStringList SplitListing(const QByteArray& Bytes)
{
    QStringList Lines;
    for (QByteArray Line : Bytes.split('\n')) {
        if (Line.endsWith('\r'))
            Line.chop(1);
        if (!Line.isEmpty())
            Lines.append(QString::fromUtf8(Line));
    }
    return Lines;
}

// A reply of the 4xx or 5xx kinds: the server said no.
bool IsRefusal(const QStringList& Reply)
{
    // value(0) gives an empty text when there is no reply, so silence does not count as a refusal.
    const QString First = Reply.value(0);
    return First.startsWith(QLatin1Char('4')) || First.startsWith(QLatin1Char('5'));
}

// Tries up to five times on a worker but once in direct mode, where the caller's thread is held up
// meanwhile. An operation made while the component was connected succeeds without asking the
// server.
bool RunConnect(TFTPOperation& Op, TFtpTransport& Client)
{
    TraceStep(Op, QStringLiteral("setup connection..."));
    if (Op.AlreadyConnected)
        return true;
    const int Attempts = Op.Threaded ? ConnectAttempts : 1;
    for (int Attempt = 1; Attempt <= Attempts && !GetConnectionTerminating() && !Op.Abandoned.load(); ++Attempt) {
        TraceStep(Op, QStringLiteral("connecting..."));
        if (Client.Connect()) {
            Op.EntryPath = Client.EntryPath();
            TraceStep(Op, Client.UsedTLS() ? QStringLiteral("connected with TLS...")
                                           : QStringLiteral("connected without TLS..."));
            return true;
        }
        // A refused login or certificate gives the same answer however often it is asked.
        if (Client.LastFailure() != TFtpFailure::Connection) {
            // Connect reads this afterwards to decide whether to ask the user about a connection
            // without encryption.
            Op.TLSNotOffered = Client.TLSNotOffered();
            break;
        }
        TraceStep(Op, QStringLiteral("retrying: ") + QString::number(Attempt));
        TraceStep(Op, QStringLiteral("setting still active..."));
        // A failed try counts as a sign of life. Five tries at the default connect time-out of 30
        // seconds may take 150 seconds, and without this Perform would give up after 59.4.
        Op.StillActive.store(true);
        TraceStep(Op, QStringLiteral("set still active..."));
    }
    TraceStep(Op, QStringLiteral("all retries ..."));
    return false;
}

bool RunList(TFTPOperation& Op, TFtpTransport& Client)
{
    TraceStep(Op, QStringLiteral("List ..."));
    QByteArray Listing;
    if (!Client.List(Op.Folder, Op.String1, Listing, Op.DownloadLimit)) {
        TraceStep(Op, QStringLiteral("List failed."));
        return false;
    }
    // Only split here; List parses the lines on the calling thread once the worker is done.
    Op.Lines = SplitListing(Listing);
    return true;
}

// Lists the file for its size, then downloads it to memory or to a file. A listing that fails or
// cannot be parsed does not stop the download, since the size serves the progress display only.
bool RunGet(TFTPOperation& Op, TFtpTransport& Client)
{
    // The size for the progress display comes from a listing of the one file.
    TraceStep(Op, QStringLiteral("Get, List ..."));
    // One line is asked for: a listing longer than a folder's may be is no size worth reading.
    QByteArray Listing;
    if (Client.List(Op.Folder, Op.String1, Listing, FileSizeListingLimit)) {
        const QList<TtvFTPListItem> Items = ParseFTPListing(SplitListing(Listing));
        if (!Items.isEmpty())
            Op.WorkCountMax = Items.first().Size;
    } else {
        TraceStep(Op, QStringLiteral("Get List failed"));
    }
    TraceStep(Op, QStringLiteral("NIL OnWorkBegin..."));
    if (Op.MessageID >= 0) {
        TraceStep(Op, QStringLiteral("Post Message..."));
        PostWork(Op, WM_FTP_WORK_BEGIN, Op.WorkCountMax);
    }
    TraceStep(Op, QStringLiteral("Get..."));

    bool Result = false;
    // From here the progress routine of ExecuteFTPTask posts its byte counts. Before this they
    // would be those of the listing, which the display would take for the file's.
    Op.Moving.store(true);
    // Gathered in memory instead of written to the caller's device: the worker must not touch that
    // device, which may be gone once the caller has given up. Download writes it out after the
    // wait.
    if (Op.ToStream) {
        Result = Client.Download(Op.Path, [&Op](const char* Data, size_t Size) {
            Op.Downloaded.append(Data, static_cast<qsizetype>(Size));
            return true;
        }, Op.DownloadLimit);
        // Half a file is of no use to the caller, and its memory need not stay with the operation.
        if (!Result)
            Op.Downloaded.clear();
    } else {
        // A temporary file beside the destination, renamed over it only when all has arrived.
        QSaveFile File(Op.String2);
        if (!File.open(QIODevice::WriteOnly)) {
            // A reply filled in here is kept as it is: ExecuteFTPTask looks for the server's words
            // only while Reply is empty.
            Op.Reply.append(QStringLiteral("Cannot write ") + Op.String2 + QStringLiteral(": ") + File.errorString());
        } else if (Client.Download(Op.Path, [&File](const char* Data, size_t Size) {
                       // A short write, as on a full disk, is answered with false like a failed
                       // one.
                       return File.write(Data, static_cast<qint64>(Size)) == static_cast<qint64>(Size);
                   }, Op.DownloadLimit)) {
            // The question and the commit share the lock under which Perform gives up. So the
            // destination is either replaced before the caller gives up or left alone, and never
            // changes after the caller was told of a time-out.
            std::lock_guard<std::mutex> Guard(Op.Lock);
            if (Op.Abandoned.load()) {
                TraceStep(Op, QStringLiteral("orphaned thread? 1"));
                File.cancelWriting();
            } else {
                Result = File.commit();
                if (!Result)
                    Op.Reply.append(QStringLiteral("Cannot write ") + Op.String2 + QStringLiteral(": ") +
                                    File.errorString());
            }
        } else {
            // Drops the temporary file, so that a destination that was there before keeps its old
            // content.
            File.cancelWriting();
        }
    }
    if (!Result)
        TraceStep(Op, QStringLiteral("Get failed, or orphaned thread?..."));
    return Result;
}

// Sends either the bytes already read from the caller's stream or a local file that is opened
// here, on the worker. The size is fixed before the transfer and goes to both the display and the
// client.
bool RunPut(TFTPOperation& Op, TFtpTransport& Client)
{
    TraceStep(Op, QStringLiteral("Put..."));
    TOpenedFile Opened;
    QFile NoFile;
    qint64 Size = Op.UploadData.size();
    if (!Op.FromStream) {
        // No file comes back for two reasons: it is not there, or it is there and was refused.
        // Present tells them apart, and the reply names the right one.
        Opened = OpenFileOfKind(Op.String1, TFileKind::Upload);
        if (!Opened.File) {
            Op.Reply.append(QStringLiteral("Cannot read ") + Op.String1 + QStringLiteral(": ")
                            + (Opened.Present ? Opened.Refused : QStringLiteral("No such file or directory")));
            TraceStep(Op, QStringLiteral("Put failed, or orphaned thread?..."));
            return false;
        }
        Size = Opened.File->size();
    }
    // The reference needs an object even for an upload from memory. NoFile is that object and is
    // never read, because Source asks FromStream first.
    QFile& File = Opened.File ? *Opened.File : NoFile;
    qint64 Position = 0;
    const auto Source = [&](char* Buffer, qint64 Room) -> qint64 {
        if (!Op.FromStream)
            return File.read(Buffer, Room);
        // Never hands out more than is left: 10 bytes asked for 4 at a time go out as 4, 4 and 2,
        // and the next call returns 0 for the end.
        const qint64 Count = std::min(Room, Size - Position);
        memcpy(Buffer, Op.UploadData.constData() + Position, static_cast<size_t>(Count));
        Position += Count;
        return Count;
    };
    PostWork(Op, WM_FTP_WORK_BEGIN, Size);
    Op.Moving.store(true);
    const bool Result = Client.Upload(Op.Path, Source, Size);
    if (!Result)
        TraceStep(Op, QStringLiteral("Put failed, or orphaned thread?..."));
    return Result;
}

bool RunTask(TFTPOperation& Op, TFtpTransport& Client)
{
    // The letters are those the public methods give to NewOperation: C connects, L lists, G
    // downloads, P uploads, R renames, M makes a folder and D checks one. Another letter counts as
    // a failure.
    switch (Op.Task.unicode()) {
    case 'C':
        return RunConnect(Op, Client);
    case 'L':
        return RunList(Op, Client);
    case 'G':
        return RunGet(Op, Client);
    case 'P':
        return RunPut(Op, Client);
    case 'R':
        // The server takes RNTO only directly after RNFR, so the order matters. The names go into
        // the command lines as they are, which is why Rename has them checked first: a line break
        // would end the command and begin another.
        return Client.Commands(Op.Folder, {QStringLiteral("RNFR ") + Op.String1, QStringLiteral("RNTO ") + Op.String2});
    case 'M':
        return Client.Commands(Op.Folder, {QStringLiteral("MKD ") + Op.String1});
    case 'D':
        return Client.CheckFolder(Op.Path);
    default:
        return false;
    }
}

// The worker's body (also run on the caller's thread in direct mode).
void ExecuteFTPTask(TFTPOperation& Op)
{
    TFtpTransport& Client = *Op.Client;
    Client.SetSettings(Op.Settings);
    // Stays false when the task throws, so an exception ends as an ordinary failure.
    bool Result = false;
    {
        // The routines reach into Op, so they are the client's only while the task runs.
        const TScopedSeam Activity(Client.ActivityRoutine, [&Op] { Op.StillActive.store(true); });
        // Marks life before anything else, so that a transfer without a message number also keeps
        // Perform waiting. The byte count goes out only while the file itself is moving.
        const TScopedSeam Progress(Client.ProgressRoutine, [&Op](qint64 Bytes) {
            Op.StillActive.store(true);
            if (GetConnectionTerminating())
                return false;
            if (Op.Moving.load() && Op.Threaded && Op.MessageID >= 0) {
                PostWork(Op, WM_FTP_WORK, Bytes);
                CommonLog(QStringLiteral("TtvFTP.OnInternalWork"), QString::number(Bytes));
            }
            return true;
        });
        // Nothing may leave this function early: Finished has to be set below, or the waiting call
        // would sit out its whole quiet time.
        try {
            Result = RunTask(Op, Client);
        } catch (const std::exception& Error) {
            TraceStep(Op, QStringLiteral("failed: ") + QString::fromUtf8(Error.what()));
        } catch (...) {
            TraceStep(Op, QStringLiteral("failed"));
        }
    }

    // A local problem (a file that cannot be read or written) says all; otherwise the server's
    // refusal, and what went wrong on this side unless that refusal explains it. A reply that
    // refuses nothing ("150 Opening data connection." before a transfer that broke off) is no
    // explanation: the transfer's own error is.
    Op.OverLimit = !Result && Client.LastFailure() == TFtpFailure::OverLimit;
    if (!Result && Op.Reply.isEmpty()) {
        const TFtpFailure Failure = Client.LastFailure();
        const QStringList Reply = Client.LastReply();
        if (IsRefusal(Reply))
            Op.Reply = Reply;
        // A "550" that failed as a command stands alone. With another kind of failure the client's
        // own error is added below the refusal, and without a refusal it stands alone.
        if (!Client.LastError().isEmpty() &&
            (Op.Reply.isEmpty() || (Failure != TFtpFailure::Command && Failure != TFtpFailure::Refused)))
            Op.Reply.append(Client.LastError());
        // Neither a refusal nor an error of the client: the last reply is better than no text at
        // all.
        if (Op.Reply.isEmpty())
            Op.Reply = Reply;
    }
    TraceStep(Op, QStringLiteral("exiting..."));
    TraceStep(Op, QStringLiteral("SetEvent"));
    {
        // The lock also carries over all that the worker wrote into Op before: once Perform has
        // seen Finished under it, the results can be read. Nothing may be written into Op after
        // this block.
        std::lock_guard<std::mutex> Guard(Op.Lock);
        Op.Result = Result;
        Op.Finished = true;
    }
    Op.Done.notify_all();
}

bool IsTrueText(const QString& Text)
{
    // Only these three words count, in either case and with spaces around them; "on" reads as
    // false.
    const QString Word = Text.trimmed().toLower();
    return Word == QLatin1String("1") || Word == QLatin1String("true") || Word == QLatin1String("yes");
}

// "name:port" into its parts; a name without a port, or an IPv6 literal, stays whole.
void SplitHostPort(const QString& Text, QString& Host, int& Port)
{
    // Host is always set, but Port changes only when the text names a valid one, so the caller has
    // to put the default there first. "host:2121" gives "host" and 2121.
    Host = Text.trimmed();
    const qsizetype Colon = Host.lastIndexOf(QLatin1Char(':'));
    // No colon, a colon at the start, or more than one of them, as in "::1": nothing is split off.
    if (Colon <= 0 || Host.indexOf(QLatin1Char(':')) != Colon)
        return;
    bool Ok = false;
    const int Number = Host.mid(Colon + 1).toInt(&Ok);
    // A number outside 1 to 65535 is not taken for a port, and "host:70000" stays whole as the
    // name.
    if (Ok && Number > 0 && Number < 65536) {
        Port = Number;
        Host.truncate(Colon);
    }
}

// Folder paths with "." and ".." worked out; an absolute path never climbs above the root.
QString NormalisePath(const QString& Path)
{
    // "/a/b/../c" becomes "/a/c" and "/.." becomes "/". A relative path keeps the steps it cannot
    // resolve: "a/../../b" becomes "../b".
    const bool Absolute = Path.startsWith(QLatin1Char('/'));
    QStringList Parts;
    for (const QString& Part : Path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (Part == QLatin1String("."))
            continue;
        if (Part == QLatin1String("..")) {
            // Only a real folder name is taken back. A ".." already kept stays, since removing it
            // would turn "../.." into an empty path.
            if (!Parts.isEmpty() && Parts.last() != QLatin1String(".."))
                Parts.removeLast();
            else if (!Absolute)
                Parts.append(Part);
            continue;
        }
        Parts.append(Part);
    }
    const QString Joined = Parts.join(QLatin1Char('/'));
    return Absolute ? QLatin1Char('/') + Joined : Joined;
}

} // namespace

// ---- listing -------------------------------------------------------------------------------

QList<TtvFTPListItem> ParseFTPListing(const QStringList& Lines)
{
    // "drwxr-xr-x 2 owner group 4096 Jan 15 10:30 name" (the group may be missing).
    static const QRegularExpression UnixLine(QStringLiteral(
        R"(^([-dlbcps])[-rwxsStTl]{9}\S*\s+\d+\s+\S+\s+(?:\S+\s+)?(\d+)\s+([A-Za-z]{3}\s+\d{1,2}\s+(?:\d{1,2}:\d{2}|\d{4}))\s(.+)$)"));
    // "01-15-24  10:30AM       <DIR>          name" or "... 1234 name".
    static const QRegularExpression DosLine(
        QStringLiteral(R"(^(\d{2}-\d{2}-\d{2,4}\s+\d{1,2}:\d{2}(?:[AaPp][Mm])?)\s+(<DIR>|\d+)\s+(.+)$)"));
    QList<TtvFTPListItem> Items;
    // The Unix form is tried before the DOS form. The sample line above gives a folder "name" with
    // the size 4096 and the date text "Jan 15 10:30"; the date stays text, as the server wrote it.
    for (const QString& Line : Lines) {
        TtvFTPListItem Item;
        Item.Text = Line;
        if (const QRegularExpressionMatch Match = UnixLine.match(Line); Match.hasMatch()) {
            const QChar Kind = Match.captured(1).at(0);
            Item.IsFolder = Kind == QLatin1Char('d');
            Item.IsLink = Kind == QLatin1Char('l');
            Item.Size = Match.captured(2).toLongLong();
            Item.ModifiedText = Match.captured(3);
            Item.FileName = Match.captured(4);
            if (Item.IsLink) {
                // A link is listed as "name -> target". Only the name is kept, because that is
                // what can be asked of the server.
                const qsizetype Arrow = Item.FileName.indexOf(QLatin1String(" -> "));
                if (Arrow >= 0)
                    Item.FileName.truncate(Arrow);
            }
        } else if (const QRegularExpressionMatch Dos = DosLine.match(Line); Dos.hasMatch()) {
            Item.ModifiedText = Dos.captured(1);
            Item.IsFolder = Dos.captured(2) == QLatin1String("<DIR>");
            // For a folder this column holds "<DIR>" and no number.
            Item.Size = Item.IsFolder ? 0 : Dos.captured(2).toLongLong();
            Item.FileName = Dos.captured(3);
        } else {
            // A line of neither form, such as "total 12", is no entry, so the result may be
            // shorter than Lines.
            continue;
        }
        Items.append(Item);
    }
    return Items;
}

// ---- per-user profile settings -----------------------------------------------------------

QString FTPProfileFileName()
{
    {
        // The override is read and copied under the lock. The default place is worked out only
        // when there is none.
        std::lock_guard<std::mutex> Guard(ProfileFileLock);
        if (!ProfileFileOverride.isEmpty())
            return ProfileFileOverride;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarvex/FTPProfiles.ini");
}

void SetFTPProfileFileName(const QString& FileName)
{
    std::lock_guard<std::mutex> Guard(ProfileFileLock);
    // An empty name brings the default place back.
    ProfileFileOverride = FileName;
}

namespace {

// The file holds passwords: it counts only while no one else can read or change it. False too
// when it is not there. Told: log why a file that is there does not count.
bool ProfileFileUsable(const QString& FileName, bool Told = true)
{
    struct stat Status {};
    // stat follows a symbolic link, so the mode and the owner judged below are those of the file
    // itself.
    if (::stat(QFile::encodeName(FileName).constData(), &Status) != 0)
        return false;
    // No permission for group or others is accepted: 0600 passes, while 0640 leaves 040 after the
    // mask and is refused. The owner must be the user this process acts for.
    if ((Status.st_mode & 077) != 0 || Status.st_uid != ::geteuid()) {
        if (Told)
            CommonLog(ProfileName, QStringLiteral("ignoring ") + FileName +
                                       QStringLiteral(": other users may open it (it must be mode 0600)"));
        return false;
    }
    return true;
}

QString PlainSection(const QString& Host, int Port)
{
    // The port is part of the name, so an agreement for port 21 does not hold for 2121 on the same
    // host. Case and outer spaces of the host make no difference. The section cannot meet a
    // profile's, whose name is a single letter.
    return QStringLiteral("Plain %1 %2").arg(Host.trimmed().toLower()).arg(Port);
}

const QString PlainAgreedKey = QStringLiteral("PlainAgreed");

bool OnMainThread()
{
    const QCoreApplication* App = QCoreApplication::instance();
    // False also when there is no application object. Connect asks this before it opens a dialog,
    // which Qt allows on the main thread only.
    return App != nullptr && QThread::currentThread() == App->thread();
}

} // namespace

bool PlainFTPAgreed(const QString& Host, int Port)
{
    const QString FileName = FTPProfileFileName();
    // The profile's own reading already told about a file that does not count.
    if (!ProfileFileUsable(FileName, false))
        return false;
    const TIniFile Ini(FileName, TFileKind::FtpProfile);
    // Each doubt counts as no: a file that is missing, open to others or unreadable, and a section
    // or key that is not there.
    return !Ini.ReadFailed() && IsTrueText(Ini.ReadString(PlainSection(Host, Port), PlainAgreedKey, QString()).trimmed());
}

// Writes the agreement into the profile file, which is made first when it is not there. False
// means that it will not be found next time; Connect then still goes on for this once.
bool AgreePlainFTP(const QString& Host, int Port)
{
    const QString FileName = FTPProfileFileName();
    const bool Existed = QFileInfo::exists(FileName);
    // A file others may open is not written into: it would not be read back.
    if (Existed && !ProfileFileUsable(FileName))
        return false;
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    if (!Existed) {
        // Made empty and narrowed to 0600 before anything is written into it. With the usual
        // creation mode others could read it, and ProfileFileUsable would refuse it from then on.
        const TOpenedFile Empty = OpenFileForWriting(FileName, TWriteOpening::Anew);
        if (!Empty.File || ::fchmod(Empty.File->handle(), S_IRUSR | S_IWUSR) != 0) {
            CommonLog(ProfileName, QStringLiteral("cannot write ") + FileName);
            return false;
        }
    }
    try {
        TIniFile Ini(FileName, TFileKind::FtpProfile);
        Ini.WriteString(PlainSection(Host, Port), PlainAgreedKey, QStringLiteral("True"));
        Ini.UpdateFile();
    } catch (const ETarvexError& Error) {
        CommonLog(ProfileName, Error.Message());
        return false;
    }
    // Read back instead of taken for granted: the answer is true only if the file still counts
    // after the update and holds the entry.
    return PlainFTPAgreed(Host, Port);
}

// Reads the letter's section of the file first and then lets each environment variable replace its
// own field, so that an account may come from either or from both.
TFTPProfileSettings FTPProfileSettings(QChar Letter)
{
    TFTPProfileSettings Settings;
    const QString Section = QString(Letter).toUpper();
    const QString FileName = FTPProfileFileName();
    {
        if (ProfileFileUsable(FileName)) {
            const TIniFile Ini(FileName, TFileKind::FtpProfile);
            if (Ini.ReadFailed()) {
                CommonLog(ProfileName, QStringLiteral("cannot read ") + FileName);
            } else {
                const auto Value = [&](const char* Key) {
                    return Ini.ReadString(Section, QLatin1String(Key), QString()).trimmed();
                };
                Settings.Host = Value("Host");
                // A missing or unreadable number gives 0, which SetServerProfile takes as no port
                // given.
                Settings.Port = Value("Port").toInt();
                Settings.Username = Value("Username");
                // Read without the helper above, which trims: spaces at the ends may belong to a
                // password.
                Settings.Password = Ini.ReadString(Section, QStringLiteral("Password"), QString());
                const QString Require = Value("RequireTLS");
                // Tells a missing entry from one that says no. Only a given one changes the
                // component's RequireTLS.
                Settings.RequireTLSGiven = !Require.isEmpty();
                Settings.RequireTLS = IsTrueText(Require);
                Settings.CAFile = Value("CAFile");
            }
        }
    }
    const auto FromEnvironment = [&](const char* Key, auto Apply) {
        // For the letter l and the key HOST the variable is TARVEX_FTP_L_HOST.
        const QString Name = QStringLiteral("TARVEX_FTP_") + Section + QLatin1Char('_') + QLatin1String(Key);
        const QByteArray NativeKey = Name.toLatin1();
        // A variable that is set but empty applies too: an empty HOST clears the host read from
        // the file.
        if (qEnvironmentVariableIsSet(NativeKey.constData()))
            Apply(qEnvironmentVariable(NativeKey.constData()));
    };
    FromEnvironment("HOST", [&](const QString& V) { Settings.Host = V.trimmed(); });
    FromEnvironment("PORT", [&](const QString& V) { Settings.Port = V.trimmed().toInt(); });
    FromEnvironment("USERNAME", [&](const QString& V) { Settings.Username = V.trimmed(); });
    FromEnvironment("PASSWORD", [&](const QString& V) { Settings.Password = V; });
    FromEnvironment("REQUIRETLS", [&](const QString& V) {
        Settings.RequireTLSGiven = true;
        Settings.RequireTLS = IsTrueText(V);
    });
    FromEnvironment("CAFILE", [&](const QString& V) { Settings.CAFile = V.trimmed(); });
    return Settings;
}

// ---- waiting and workers -------------------------------------------------------------------

void SetFTPWaitTimings(int SliceMs, int QuietWaits)
{
    // Both are at least 1, so that Perform always has a slice to wait for. It reads them once as
    // its wait begins, so a call already waiting keeps the old ones.
    WaitSliceMs.store(std::max(1, SliceMs));
    QuietWaitLimit.store(std::max(1, QuietWaits));
}

bool WaitForFTPWorkers(int TimeoutMs)
{
    std::unique_lock<std::mutex> Guard(WorkersLock);
    // True once no worker is left, false when the time ran out first. The threads that only close
    // a connection count too. The caller's events are not served during this wait.
    return WorkersEnded.wait_for(Guard, std::chrono::milliseconds(TimeoutMs), [] { return RunningWorkers == 0; });
}

// ---- the component -------------------------------------------------------------------------

TtvFTP::TtvFTP() = default;

// A worker that still runs is not waited for: it holds its own share of the operation and the
// client and does not use the component.
TtvFTP::~TtvFTP() { Disconnect(); }

// Makes the client at its first use and again after ReplaceClient or Disconnect has let go of the
// last one.
std::shared_ptr<TFtpTransport> TtvFTP::Client()
{
    std::lock_guard<std::mutex> Guard(FClientLock);
    if (!FClient)
        FClient = std::make_shared<TFtpTransport>();
    return FClient;
}

void TtvFTP::ReplaceClient()
{
    std::lock_guard<std::mutex> Guard(FClientLock);
    // Drops only the component's share. An abandoned worker keeps the client through its
    // operation, and the next operation gets a new one that shares no connection with it.
    FClient.reset();
}

void TtvFTP::Abort()
{
    std::shared_ptr<TFtpTransport> Running;
    {
        std::lock_guard<std::mutex> Guard(FClientLock);
        // The copy keeps the client alive during the interrupt, even if the component lets go of
        // it meanwhile, and lets the lock be free by then.
        Running = FClient;
    }
    if (Running)
        Running->Interrupt();
}

void TtvFTP::Disconnect()
{
    const bool WasConnected = FConnected;
    // The component counts as disconnected at once, whether or not the closing below is still
    // under way.
    FConnected = false;
    FCurrentFolder.clear();
    std::shared_ptr<TFtpTransport> Old;
    {
        std::lock_guard<std::mutex> Guard(FClientLock);
        Old.swap(FClient);
    }
    if (!Old)
        return;
    // Without a login there is no session to say goodbye to, and in direct mode no thread may be
    // started, so these close here.
    if (UseNativeFTP || !WasConnected) {
        Old->Disconnect();
        return;
    }
    // Saying goodbye to a slow server must not hold up the caller.
    try {
        // The worker drops this share of the client, so whatever its end costs is spent there. An
        // operation still running has a share of its own, and the client then lasts until that one
        // ends.
        StartWorker([Old = std::move(Old)]() mutable { Old.reset(); });
    } catch (...) {
        // No thread to spare: the connection closes here instead.
    }
}

// E takes the account from the LocalFTP variables, L and N take it from the profile settings. Any
// other letter leaves the host, port and account as the caller set them and takes only the TLS
// settings of its section.
void TtvFTP::SetServerProfile(QChar Letter)
{
    FProfileProblem.clear();
    const TFTPProfileSettings Settings = FTPProfileSettings(Letter);
    if (Letter == QLatin1Char('E')) {
        // Set first, because SplitHostPort changes the port only when the text names one;
        // otherwise the port of the profile before would remain.
        Port = DefaultFTPPort;
        SplitHostPort(LocalFTPServer, Host, Port);
        Username = LocalFTPUsername;
        Password = LocalFTPPassword;
    } else if (Letter == QLatin1Char('L') || Letter == QLatin1Char('N')) {
        if (!Settings.HasAccount()) {
            // Host and account keep their former values here. Connect sees the text and stops
            // before it could use them.
            FProfileProblem = QStringLiteral("FTP profile ") + Letter + QStringLiteral(" is not configured");
        } else {
            Port = DefaultFTPPort;
            SplitHostPort(Settings.Host, Host, Port);
            // A port of its own wins over one written into the host: "host:2121" with Port 990
            // gives 990.
            if (Settings.Port > 0)
                Port = Settings.Port;
            Username = Settings.Username;
            Password = Settings.Password;
        }
    }
    if (Settings.RequireTLSGiven)
        RequireTLS = Settings.RequireTLS;
    if (!Settings.CAFile.isEmpty())
        CAFile = Settings.CAFile;
    {
        QString AgreedHost = Host;
        int AgreedPort = Port;
        // Host may still hold a port the caller wrote into it. It is split as in NewOperation, so
        // that the agreement is looked up under the same host and port that Connect stored it for.
        SplitHostPort(Host, AgreedHost, AgreedPort);
        AllowPlain = PlainFTPAgreed(AgreedHost, AgreedPort);
    }
    // Connect runs this method first, so a transfer type or time-out set before Connect is
    // replaced; one set after it lasts until the next Connect.
    TransferType = ftBinary;
    ConnectTimeout = DefaultConnectTimeout;
    ReadTimeout = DefaultReadTimeout;
}

QString TtvFTP::ResolvePath(const QString& Name) const
{
    // In the folder "/a/b" the name "../c" becomes "/a/c". A full path ignores the folder, and
    // while the folder is unknown a relative name stays relative.
    if (Name.startsWith(QLatin1Char('/')) || FCurrentFolder.isEmpty())
        return NormalisePath(Name);
    return NormalisePath(FCurrentFolder + QLatin1Char('/') + Name);
}

// True means refused. The reply and the result are then set as after a failed operation, so that
// FTPErrorText has something to say, and nothing is sent.
bool TtvFTP::RefuseUnsafeNames(const QString& Routine, const QStringList& Names)
{
    for (const QString& Name : Names) {
        if (TFtpTransport::IsUnsafeName(Name)) {
            CommonLog(Routine, UnsafeNameText);
            FLastReply = QStringList{UnsafeNameText};
            FResult = false;
            return true;
        }
    }
    return false;
}

// Copies all that the worker will need, because it may not look into the component. A setting
// changed by an event during the wait therefore reaches the next operation and not this one.
std::shared_ptr<TFTPOperation> TtvFTP::NewOperation(QChar Task, int MessageID, const QString& String1,
                                                    const QString& String2)
{
    auto Op = std::make_shared<TFTPOperation>();
    Op->Task = Task;
    Op->MessageID = MessageID;
    Op->String1 = String1;
    Op->String2 = String2;
    Op->Folder = FCurrentFolder;
    Op->AlreadyConnected = FConnected;
    Op->WorkCountMax = FWorkCountMax;
    TFtpTransportSettings& Settings = Op->Settings;
    // The component's port goes in first; one written into Host replaces it in the next line.
    Settings.Port = Port;
    SplitHostPort(Host, Settings.Host, Settings.Port);
    Settings.Username = Username;
    Settings.Password = Password;
    Settings.RequireTLS = RequireTLS;
    Settings.AllowPlain = AllowPlain;
    Settings.CAFile = CAFile;
    Settings.ConnectTimeoutMs = ConnectTimeout;
    Settings.ReadTimeoutMs = ReadTimeout;
    Settings.Binary = TransferType == ftBinary;
    Op->Client = Client();
    Op->Client->ClearInterrupt();  // an Abort ends the transfer it hit, not the next one
    return Op;
}

void TtvFTP::TakeResults(TFTPOperation& Op)
{
    FResult = Op.Result;
    FWorkCountMax = Op.WorkCountMax;
    FLastReply = Op.Reply;
    FOverLimit = Op.OverLimit;
    // Only a new connection sets the folder. Connecting while connected leaves the user in the
    // folder chosen before.
    if (Op.Task == QLatin1Char('C') && Op.Result && !Op.AlreadyConnected) {
        FConnected = true;
        // Without an absolute entry path the folder stays empty, and ResolvePath then leaves names
        // relative to wherever the server put the login.
        FCurrentFolder = Op.EntryPath.startsWith(QLatin1Char('/')) ? NormalisePath(Op.EntryPath) : QString();
    }
}

// Runs the operation and returns when it has finished or when its quiet time is used up. FResult
// is false from the start, so each early way out reports a failure.
bool TtvFTP::Perform(const std::shared_ptr<TFTPOperation>& Op)
{
    CommonLog(PerformName, QStringLiteral("TtvFTP.Perform"));
    FResult = false;
    FOverLimit = false;
    if (Op->Task != QLatin1Char('C') && !FConnected) {
        CommonLog(PerformName, NotConnectedText);
        FLastReply = QStringList{NotConnectedText};
        return false;
    }

    // On the calling thread there is no one to count quiet time; only the connect and read
    // time-outs given to the client apply.
    if (UseNativeFTP) {
        Op->Threaded = false;
        ExecuteFTPTask(*Op);
        TakeResults(*Op);
        return FResult;
    }

    CommonLog(PerformName, QStringLiteral("starting thread... ") + QString(Op->Task) + QStringLiteral(", ") +
                               Op->String1 + QStringLiteral(", ") + Op->String2);
    Op->StillActive.store(false);
    try {
        // The worker holds its own share of Op, which therefore outlives this call if the wait is
        // given up.
        StartWorker([Op] { ExecuteFTPTask(*Op); });
    } catch (...) {
        CommonLog(PerformName, QStringLiteral("no thread for the operation"));
        FLastReply = QStringList{QStringLiteral("No thread for the FTP operation")};
        return false;
    }
    CommonLog(PerformName, QStringLiteral("started thread..."));

    // Quiet time is counted in slices; the caller's events are served every few milliseconds
    // meanwhile, so that its timers (the race clock among them) keep their pace.
    using TClock = std::chrono::steady_clock;
    const auto Slice = std::chrono::milliseconds(WaitSliceMs.load());
    // 20 ms with the default slice; a slice shorter than that is waited for in one step.
    const auto Step = std::min<std::chrono::milliseconds>(Slice, std::chrono::milliseconds(EventStepMs));
    // Counter starts at 1 and is raised before it is compared, so the one added here makes the
    // setting the number of quiet slices: 99 gives the limit 100, reached at the end of the 99th
    // slice.
    const int Limit = QuietWaitLimit.load() + 1;
    int Counter = 1;
    bool Finished = false;
    auto SliceEnd = TClock::now() + Slice;
    for (;;) {
        bool SliceOver = false;
        {
            std::unique_lock<std::mutex> Guard(Op->Lock);
            const auto Left = std::max<TClock::duration>(SliceEnd - TClock::now(), TClock::duration::zero());
            const auto Wait = std::min<TClock::duration>(Step, Left);
            // The condition is looked at before the wait too, so a worker that finished between
            // two steps is noticed though its notification found no one waiting.
            Finished = Op->Done.wait_for(Guard, Wait, [&Op] { return Op->Finished; });
            SliceOver = !Finished && TClock::now() >= SliceEnd;
            // Must remain the same test as the one on the raised Counter below. If they differed,
            // the call could give up without telling the worker, or go on waiting for one already
            // abandoned.
            if (SliceOver && Counter + 1 >= Limit)
                Op->Abandoned.store(true);  // decided under the lock: the worker sees it or finished first
        }
        if (Finished) {
            CommonLog(PerformName, QStringLiteral("ok"));
            break;
        }
        if (SliceOver) {
            // Time the caller's events took counts as one slice at most, as it always has.
            SliceEnd = TClock::now() + Slice;
            if (++Counter >= Limit) {
                CommonLog(PerformName, QStringLiteral("timed out"));
                // Cut the worker's sockets so that it ends soon; it keeps the old client to itself.
                Op->Client->Interrupt();
                // The connection went down with the interrupt, so later operations are refused
                // until Connect has run again, with a new client.
                ReplaceClient();
                FConnected = false;
                FLastReply = QStringList{TimedOutText};
                break;
            }
            // Read and cleared in one step, so that a sign of life arriving just now is not lost
            // but counts for the next slice.
            if (Op->StillActive.exchange(false)) {
                CommonLog(PerformName, QStringLiteral("still active..."));
                Counter = 1;
            }
        }
        // Done with the lock released, so the worker can finish meanwhile. Handlers of the caller
        // run here, and one of them may call Abort.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    // After a time-out the worker may still be writing into Op, so its results are left alone.
    if (Finished)
        TakeResults(*Op);
    CommonLog(PerformName, QStringLiteral("exiting"));
    return FResult;
}

bool TtvFTP::Connect(QChar pvUserCodeOption, int pvMessageID)
{
    CommonLog(QStringLiteral("TtvFTP.Connect"), QString(pvUserCodeOption) + QStringLiteral(", ") +
                                                   QString::number(pvMessageID));
    SetServerProfile(pvUserCodeOption);
    // The profile has no account. Going on would log in with whatever host and name the component
    // held before.
    if (!FProfileProblem.isEmpty()) {
        CommonLog(QStringLiteral("TtvFTP.Connect"), FProfileProblem);
        FLastReply = QStringList{FProfileProblem};
        FResult = false;
        return false;
    }
    const auto Op = NewOperation(QLatin1Char('C'), -1, QString(), QString());
    // Success, and each failure but the missing encryption, ends here; FResult and the reply are
    // those Perform left.
    if (Perform(Op) || !Op->TLSNotOffered)
        return FResult;
    // The server refused encryption before the account went out: the password goes in clear
    // only once the user has agreed to it for this server, which a worker thread cannot ask.
    const QString Server = Op->Settings.Host + QLatin1Char(':') + QString::number(Op->Settings.Port);
    CommonLog(QStringLiteral("TtvFTP.Connect"), Server + QStringLiteral(": no encryption offered"));
    const QString Told = Server + QStringLiteral(": ") + FTPNoEncryptionText;
    // Asked only where a dialog can be shown. A call from another thread, or the answer no, ends
    // with the reason as its reply.
    if (!OnMainThread()
        || !PopupAskYesNo(QStringLiteral("FTP without encryption"), Told + QStringLiteral(".\r\nSend it in clear to this server?"))) {
        FLastReply = QStringList{Told};
        return false;
    }
    // If it cannot be stored, this connection is still made, but the next Connect looks into the
    // file again and asks once more.
    if (!AgreePlainFTP(Op->Settings.Host, Op->Settings.Port))
        CommonLog(QStringLiteral("TtvFTP.Connect"), QStringLiteral("the agreement could not be kept"));
    AllowPlain = true;
    // A new operation is needed, because the settings with AllowPlain are copied when it is made.
    return Perform(NewOperation(QLatin1Char('C'), -1, QString(), QString()));
}

bool TtvFTP::List(QStringList& pvFiles, const QString& ASpecifier, bool)
{
    // Emptied first, so that after a failure no entries of an earlier folder remain. pvFiles is
    // left as it was in that case.
    FDirectoryListing.clear();
    if (RefuseUnsafeNames(QStringLiteral("TtvFTP.List"), {ASpecifier}))
        return false;
    const auto Op = NewOperation(QLatin1Char('L'), -1, ASpecifier, QString());
    Op->DownloadLimit = ListingLimit;
    if (!Perform(Op))
        return false;
    pvFiles = Op->Lines;
    // May hold fewer entries than pvFiles, which also has the lines that could not be parsed.
    FDirectoryListing = ParseFTPListing(Op->Lines);
    return true;
}

bool TtvFTP::Rename(const QString& pvSourceFile, const QString& pvDestnFile)
{
    const QString Name = QStringLiteral("TtvFTP.Rename");
    CommonLog(Name, QStringLiteral("Renaming ") + pvSourceFile + QStringLiteral(" to ") + pvDestnFile +
                        QStringLiteral("..."));
    if (RefuseUnsafeNames(Name, {pvSourceFile, pvDestnFile}))
        return false;
    // The names go out as given, together with the current folder, and not through ResolvePath.
    if (!Perform(NewOperation(QLatin1Char('R'), -1, pvSourceFile, pvDestnFile)))
        return false;
    CommonLog(Name, QStringLiteral("Renamed ") + pvSourceFile + QStringLiteral(" to ") + pvDestnFile +
                        QStringLiteral("."));
    return true;
}

bool TtvFTP::Get(const QString& pvSourceFile, QIODevice& pvDest, int pvMessageID)
{
    return Download(pvSourceFile, &pvDest, QString(), true, pvMessageID);
}

bool TtvFTP::Get(const QString& pvSourceFile, const QString& pvDestFile, bool pvCanOverwrite, int pvMessageID)
{
    return Download(pvSourceFile, nullptr, pvDestFile, pvCanOverwrite, pvMessageID);
}

bool TtvFTP::Download(const QString& Source, QIODevice* Stream, const QString& DestFile, bool CanOverwrite,
                      int MessageID)
{
    const QString Name = QStringLiteral("TtvFTP.Get");
    CommonLog(Name, QStringLiteral("Downloading ") + Source + QStringLiteral("..."));
    if (RefuseUnsafeNames(Name, {Source}))
        return false;
    // Looked at before anything is asked of the server. A stream has no file to overwrite, so
    // CanOverwrite has no meaning for it.
    if (!Stream && !CanOverwrite && QFileInfo::exists(DestFile)) {
        CommonLog(Name, QStringLiteral("Get failed, destination exists"));
        FLastReply = QStringList{QStringLiteral("The local file exists: ") + DestFile};
        FResult = false;
        return false;
    }
    const auto Op = NewOperation(QLatin1Char('G'), MessageID, Source, DestFile);
    Op->ToStream = Stream != nullptr;
    // A download kept in memory has a limit of its own, apart from the one for a download written
    // to disk.
    Op->DownloadLimit = Stream ? MemoryDownloadLimit : FileDownloadLimit;
    Op->Path = ResolvePath(Source);
    if (!Perform(Op))
        return false;
    // Written here, on the caller's thread, after the worker is done. Perform has already set
    // FResult to true, so a device that takes less must set it back.
    if (Stream && Stream->write(Op->Downloaded) != Op->Downloaded.size()) {
        FLastReply = QStringList{QStringLiteral("Cannot store the download: ") + Stream->errorString()};
        FResult = false;
        return false;
    }
    CommonLog(Name, QStringLiteral("Downloaded ") + Source + QStringLiteral("."));
    return true;
}

bool TtvFTP::Put(const QString& pvSourceFile, const QString& pvDestFile, int pvMessageID)
{
    return Upload(pvSourceFile, nullptr, pvDestFile, pvMessageID);
}

bool TtvFTP::Put(QIODevice& pvSource, const QString& pvDestFile, int pvMessageID)
{
    return Upload(QString(), &pvSource, pvDestFile, pvMessageID);
}

bool TtvFTP::Upload(const QString& SourceFile, QIODevice* Stream, const QString& Dest, int MessageID)
{
    const QString Name = QStringLiteral("TtvFTP.Put");
    CommonLog(Name, QStringLiteral("Uploading ") + Dest);
    // Only the remote name is checked, because the local one never goes into a command.
    if (RefuseUnsafeNames(Name, {Dest}))
        return false;
    const auto Op = NewOperation(QLatin1Char('P'), MessageID, SourceFile, Dest);
    if (Stream) {
        Op->FromStream = true;
        // Read to its end on the caller's thread before the worker starts, so the worker never
        // touches the stream. The whole upload is held in memory.
        Op->UploadData = Stream->readAll();
    }
    Op->Path = ResolvePath(Dest);
    if (!Perform(Op))
        return false;
    CommonLog(Name, QStringLiteral("Uploaded ") + Dest + QStringLiteral("."));
    return true;
}

// Unlike the calls that return a result, this one and the folder changes report a failure by
// throwing EFTPError with the reply as its text.
void TtvFTP::MakeDir(const QString& ADirName)
{
    if (RefuseUnsafeNames(QStringLiteral("TtvFTP.MakeDir"), {ADirName}) ||
        !Perform(NewOperation(QLatin1Char('M'), -1, ADirName, QString())))
        throw EFTPError(FTPErrorText(*this));
}

void TtvFTP::ChangeFolder(const QString& Folder)
{
    if (RefuseUnsafeNames(QStringLiteral("TtvFTP.ChangeDir"), {Folder}))
        throw EFTPError(FTPErrorText(*this));
    const auto Op = NewOperation(QLatin1Char('D'), -1, Folder, QString());
    // Folder has already been resolved by ChangeDir or ChangeDirUp and is checked exactly as it
    // will be stored.
    Op->Path = Folder;
    if (!Perform(Op))
        throw EFTPError(FTPErrorText(*this));
    // Reached only after the server has accepted the folder; when the check throws, the old one
    // stays current.
    FCurrentFolder = Folder;
}

void TtvFTP::ChangeDir(const QString& ADirName) { ChangeFolder(ResolvePath(ADirName)); }

// From "/a/b" this goes to "/a", and from "/" it stays at "/".
void TtvFTP::ChangeDirUp() { ChangeFolder(ResolvePath(QStringLiteral(".."))); }

QString FTPOverLimitText(const TtvFTP& Client)
{
    // Begins with a line break, so that it can be put behind a caller's own message, and is empty
    // when the last failure was not about the limit.
    return Client.OverLimit() ? QStringLiteral("\r\n") + FTPErrorText(Client) : QString();
}

QString FTPErrorText(const TtvFTP& Client)
{
    if (Client.LastReply().isEmpty())
        return QStringLiteral("No error returned by FTP Client");
    QString Text;
    // Each line gets its line break, the last one too.
    for (const QString& Line : Client.LastReply())
        Text += Line + QStringLiteral("\r\n");
    return Text;
}
