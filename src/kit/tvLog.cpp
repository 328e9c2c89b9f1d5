#include "kit/tvLog.h"

#include "kit/tvClock.h"
#include "kit/tvCodePage.h"
#include "kit/tvDateTime.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QRecursiveMutex>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

std::atomic<bool> LoggingActive{false};
std::atomic<int> LogFileDescriptor{-1};
TSeam<TLogErrorRoutine> LogErrorRoutine;
QString LogFolder;
QString LogFilePrefix = QStringLiteral("BlackBox");
QString LogFileExtension = QStringLiteral(".log");
std::atomic<int64_t> LogMaxRecords{-1};

namespace {

constexpr int NameWidth = 20;
constexpr int MaxClosedNameTries = 1000;
const QString RolloverReason = QStringLiteral("Maximum records per log file reached, closing...");
const QString CopyName = QStringLiteral("LoggingCopyToLogFile");
const QString DirectoryName = QStringLiteral("LoggingLogDirectory");

// Records wait in memory and reach the file in one write: when the buffer is full, when an error
// record is written, at the latest LogFlushIntervalMs after the first record waiting, when the
// log is closed and at exit. The buffer is plain memory so that the crash path can write it
// out with a raw write.
constexpr size_t LogBufferBytes = 64 * 1024;
char LogPendingBytes[LogBufferBytes];
std::atomic<size_t> LogPendingSize{0};

// Writes the waiting records out LogFlushIntervalMs after the first of them came.
class TLogFlusher {
public:
    ~TLogFlusher() { Stop(); }
    // Called under the log lock with records waiting.
    void Wake()
    {
        {
            const std::lock_guard<std::mutex> Hold(FMutex);
            if (FDue)
                return;
            FDue = true;
            if (!FThread.joinable())
                FThread = std::thread([this] { Run(); });
        }
        FWake.notify_one();
    }
    void Stop()
    {
        {
            const std::lock_guard<std::mutex> Hold(FMutex);
            FStopping = true;
        }
        FWake.notify_one();
        if (FThread.joinable())
            FThread.join();
        const std::lock_guard<std::mutex> Hold(FMutex);
        FStopping = false;
        FDue = false;
    }

private:
    void Run();

    std::mutex FMutex;
    std::condition_variable FWake;
    std::thread FThread;
    bool FDue = false;
    bool FStopping = false;
};

struct TLogState {
    // At exit: whatever is waiting reaches the file.
    ~TLogState();
    // Re-entrant: the rollover and the opening write their own records while holding it.
    QRecursiveMutex Lock;
    TLogFlusher Flusher;
    std::unique_ptr<QFile> Device;
    QString FileName;
    int64_t RecordCount = 0;
    QString Header;
    // Failures to show once the lock is let go.
    QStringList PendingErrors;
};

TLogState& State()
{
    static TLogState Instance;
    return Instance;
}

// Set while a full file is closed and the next one opened: logging is off for that moment,
// but the records of other threads must wait for the new file, not be dropped.
std::atomic<bool> RollingOver{false};

// Whether a writer should build its record and wait for the lock.
bool MayWrite()
{
    if (LoggingActive.load())
        return true;
    if (RollingOver.load())
        return true;
    // Read again: a rollover that ended between the two reads has switched logging back on.
    return LoggingActive.load();
}
thread_local int LockDepth = 0;

void WriteErrorToStderr(const QString& Message)
{
    std::fprintf(stderr, "%s\n", qPrintable(Message));
}

void ShowLogError(const QString& Message)
{
    const TLogErrorRoutine Routine = LogErrorRoutine.Get();
    (Routine ? Routine : WriteErrorToStderr)(Message);
}

// The error box belongs to the main thread; a failure on any thread is posted there.
void PostLogError(const QString& Message)
{
    if (QCoreApplication* App = QCoreApplication::instance())
        QMetaObject::invokeMethod(App, [Message] { ShowLogError(Message); }, Qt::QueuedConnection);
    else
        ShowLogError(Message);
}

// Holds the log lock; the outermost holder posts the failures met meanwhile after unlocking.
class TLogGuard {
public:
    TLogGuard()
    {
        State().Lock.lock();
        ++LockDepth;
    }
    ~TLogGuard()
    {
        QStringList Errors;
        if (--LockDepth == 0)
            Errors.swap(State().PendingErrors);
        State().Lock.unlock();
        for (const QString& Error : Errors)
            PostLogError(Error);
    }
    TLogGuard(const TLogGuard&) = delete;
    TLogGuard& operator=(const TLogGuard&) = delete;
};

void QueueError(const QString& Message) { State().PendingErrors.append(Message); }

// "hh:nn:ss:zzz", made by hand: this runs for every record.
QString TimeStampText(const QTime& Time)
{
    char Text[13];
    std::snprintf(Text, sizeof Text, "%02d:%02d:%02d:%03d", Time.hour(), Time.minute(), Time.second(), Time.msec());
    return QString::fromLatin1(Text, 12);
}

// The time and date as the user's regional settings write them, for the opening and closing lines.
QString RegionalTimeAndDate()
{
    const QDateTime Now = NowDateTime();
    const QLocale Locale;
    return Locale.toString(Now.time(), LongTimeFormat()) + QLatin1Char(' ') + Locale.toString(Now.date(), ShortDateFormat());
}

QString PaddedName(const QString& Name) { return Name.leftJustified(NameWidth, QLatin1Char(' ')); }

QString DeviceError()
{
    const auto& Device = State().Device;
    return Device ? Device->errorString() : QString();
}

// Bytes straight into the open file; false when they could not be written whole.
bool WriteBytes(TLogState& Log, const char* Bytes, size_t Size)
{
    if (!Log.Device || !Log.Device->isOpen())
        return false;
    return Log.Device->write(Bytes, qint64(Size)) == qint64(Size);
}

// The waiting records into the file; under the log lock.
bool FlushPending(TLogState& Log)
{
    const size_t Size = LogPendingSize.load();
    if (Size == 0)
        return true;
    const bool Written = WriteBytes(Log, LogPendingBytes, Size);
    LogPendingSize = 0;
    return Written;
}

// One line, in the code page and ended by CR LF, to the waiting records; false when the file
// took it not whole. An error record is written out at once with all before it.
bool WriteLine(const QString& Line, bool Urgent = false)
{
    TLogState& Log = State();
    if (!Log.Device || !Log.Device->isOpen())
        return false;
    QByteArray Bytes = TextToAnsi(Line);
    Bytes.append("\r\n", 2);
    const size_t Size = size_t(Bytes.size());
    size_t Pending = LogPendingSize.load();
    if (Pending + Size > LogBufferBytes) {
        if (!FlushPending(Log))
            return false;
        Pending = 0;
    }
    if (Size > LogBufferBytes)
        return WriteBytes(Log, Bytes.constData(), Size);
    std::memcpy(LogPendingBytes + Pending, Bytes.constData(), Size);
    // Stored after the bytes: the crash path writes out no more than is complete.
    LogPendingSize.store(Pending + Size);
    if (Urgent)
        return FlushPending(Log);
    Log.Flusher.Wake();
    return true;
}

// Whether a record tells of a failure: it reaches the file at once, with everything before it.
bool IsErrorRecord(const QString& Text)
{
    return Text.contains(QLatin1String("error"), Qt::CaseInsensitive) ||
           Text.contains(QLatin1String("exception"), Qt::CaseInsensitive);
}

void CloseDevice()
{
    TLogState& Log = State();
    FlushPending(Log);
    LogFileDescriptor = -1;
    if (Log.Device) {
        Log.Device->close();
        Log.Device.reset();
    }
}

QString DefaultLogFileName()
{
    return JoinPath(LogFolder, LogFilePrefix + QStringLiteral(" Opened ") + FormatDateTimeCode(QLatin1Char('F'), NowDateTime()) +
                                   QStringLiteral("== Not Closed") + LogFileExtension);
}

// The name cut after the character that follows its last "=" (the blank of "== "), then
// "Closed " with the date and time; unchanged when the file's own name holds no "=".
QString ClosedLogFileName(const QString& FileName)
{
    const qsizetype NameStart = FileName.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype Equals = FileName.lastIndexOf(QLatin1Char('='));
    if (Equals < NameStart)
        return FileName;
    return FileName.left(Equals + 2) + QStringLiteral("Closed ") + FormatDateTimeCode(QLatin1Char('F'), NowDateTime()) +
           LogFileExtension;
}

// Renames From to Target, or to Target with " (2)", " (3)" ... before its extension when that
// name is taken; rename never replaces a file here. The name reached, or empty on failure.
QString RenameWithoutOverwrite(const QString& From, const QString& Target)
{
    const QString Extension = Target.endsWith(LogFileExtension) ? LogFileExtension : QString();
    const QString Stem = Target.left(Target.size() - Extension.size());
    for (int Number = 1; Number <= MaxClosedNameTries; ++Number) {
        const QString Candidate = Number == 1 ? Target : Stem + QStringLiteral(" (%1)").arg(Number) + Extension;
        if (QFile::rename(From, Candidate))
            return Candidate;
        if (!QFile::exists(Candidate))
            return QString();
    }
    return QString();
}

// A text with line breaks (a server's reply, a message of several lines) stays on its record's
// line: each break, CR LF or either alone, is written as the two characters "\n".
QString OneLineText(const QString& Text)
{
    if (!Text.contains(QLatin1Char('\r')) && !Text.contains(QLatin1Char('\n')))
        return Text;
    QString Line = Text;
    Line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Line.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

void WriteRecord(const QString& Text)
{
    if (!MayWrite())
        return;
    // Taken before the lock, so records of two threads may stand a millisecond out of order.
    const QString Record = TimeStampText(NowTime()) + QStringLiteral("--") + OneLineText(Text);
    TLogGuard Guard;
    if (!LoggingActive)
        return;
    TLogState& Log = State();
    if (!WriteLine(Record, IsErrorRecord(Text))) {
        LoggingActive = false;
        QueueError(QStringLiteral("Logging System: error writing to log file, logging switched off!\n") + Log.FileName +
                   DeviceError());
        return;
    }
    ++Log.RecordCount;
    const int64_t Limit = LogMaxRecords.load();
    if (Limit > LogMaxRecordsFloor && Log.RecordCount >= Limit) {
        RollingOver = true;
        LoggingClose(RolloverReason);
        LoggingInitialise(QString());
        RollingOver = false;
    }
}

void LogWrite(const QString& Text)
{
    try {
        WriteRecord(Text);
    } catch (...) {
        // The log never fails towards the routine that writes to it.
    }
}

void ListFolder(const QString& Folder)
{
    LogText(DirectoryName, QStringLiteral("Logging files in ") + Folder);
    const QDir Dir(Folder);
    if (!Dir.exists())
        return;
    const QFileInfoList Entries =
        Dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& Entry : Entries) {
        const QString Path = JoinPath(Folder, Entry.fileName());
        LogText(QString(), Path);
        // A link to a folder above would make the walk endless.
        if (Entry.isDir() && !Entry.isSymLink())
            ListFolder(Path);
    }
}

// Keeps passwords out of a data file copied into the log. Settings are stored either as a
// comment line naming the setting followed by its value line (the preference sets) or as
// "Key=Value" (the ini files); the value of a setting whose name speaks of a password or a
// secret is shown as "********". Empty values stay empty: there is nothing to hide.
class TSecretMask {
public:
    QString Shown(const QString& Line)
    {
        const bool ValueOfSecret = FNextIsSecret;
        FNextIsSecret = false;
        if (Line.startsWith(QLatin1Char(';'))) {
            FNextIsSecret = NamesSecret(Line);
            return Line;
        }
        if (ValueOfSecret)
            return Line.isEmpty() ? Line : Masked;
        const qsizetype Equals = Line.indexOf(QLatin1Char('='));
        if (Equals > 0 && NamesSecret(Line.left(Equals)) && Equals + 1 < Line.size())
            return Line.left(Equals + 1) + Masked;
        return Line;
    }

private:
    static bool NamesSecret(const QString& Name)
    {
        return Name.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
               Name.contains(QLatin1String("passwd"), Qt::CaseInsensitive) ||
               Name.contains(QLatin1String("secret"), Qt::CaseInsensitive);
    }

    inline static const QString Masked = QStringLiteral("********");
    bool FNextIsSecret = false;
};

TLogState::~TLogState()
{
    Flusher.Stop();
    FlushPending(*this);
}

void TLogFlusher::Run()
{
    std::unique_lock<std::mutex> Hold(FMutex);
    for (;;) {
        FWake.wait(Hold, [this] { return FDue || FStopping; });
        if (FStopping)
            return;
        FWake.wait_for(Hold, std::chrono::milliseconds(LogFlushIntervalMs), [this] { return FStopping; });
        FDue = false;
        Hold.unlock();
        LogFlush();
        Hold.lock();
    }
}

} // namespace

void LogFlush()
{
    try {
        TLogGuard Guard;
        TLogState& Log = State();
        if (!FlushPending(Log) && LoggingActive) {
            LoggingActive = false;
            QueueError(QStringLiteral("Logging System: error writing to log file, logging switched off!\n") + Log.FileName +
                       DeviceError());
        }
    } catch (...) {
        // The log never fails towards its caller.
    }
}

void LogFlushFromCrash(int Fd)
{
    const size_t Size = LogPendingSize.exchange(0);
    size_t Done = 0;
    while (Done < Size) {
        const ssize_t Written = ::write(Fd, LogPendingBytes + Done, Size - Done);
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0)
            return;
        Done += size_t(Written);
    }
}

void LogEnter(const QString& Name)
{
    if (MayWrite())
        LogWrite(QStringLiteral("Enter proc           : ") + Name);
}

void LogExit(const QString& Name)
{
    if (MayWrite())
        LogWrite(QStringLiteral("Exit proc            : ") + Name);
}

void LogText(const QString& Name, const QString& Text)
{
    if (MayWrite())
        LogWrite(PaddedName(Name) + QStringLiteral(" : ") + Text);
}

void LogTextNumber(const QString& Name, const QString& Text, int32_t Number)
{
    if (MayWrite())
        LogWrite(PaddedName(Name) + QStringLiteral(" : ") + Text + QLatin1Char(',') + QString::number(Number));
}

void LogNumber(const QString& Name, uint64_t Number)
{
    if (MayWrite())
        LogWrite(PaddedName(Name) + QStringLiteral(" : ") + QString::number(Number));
}

void LoggingInitialise(const QString& FileName)
{
    TLogGuard Guard;
    TLogState& Log = State();
    LoggingActive = false;
    CloseDevice();
    if (LogFolder.isEmpty())
        LogFolder = GetExePath();
    Log.FileName = FileName.trimmed().isEmpty() ? DefaultLogFileName() : FileName;

    const QFileInfo Info(Log.FileName);
    const bool Existed = Info.exists();
    if (Existed && !(Info.permissions() & QFileDevice::WriteOwner))
        QFile::setPermissions(Log.FileName, Info.permissions() | QFileDevice::WriteOwner);

    const QString Folder = Info.absolutePath();
    if (!QDir().mkpath(Folder)) {
        QueueError(QStringLiteral("Logging System: error creating directory\n") + Folder + QLatin1Char(' ') +
                   QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }

    // Unbuffered: the records are gathered here and written out in one piece.
    Log.Device = std::make_unique<QFile>(Log.FileName);
    if (!Log.Device->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        QueueError((Existed ? QStringLiteral("Logging System: error setting up log file\n")
                            : QStringLiteral("Logging System: error writing log file\n")) +
                   Log.FileName + QLatin1Char(' ') + Log.Device->errorString());
        Log.Device.reset();
        return;
    }

    Log.RecordCount = 0;
    bool Written = Existed || WriteLine(Log.Header);
    Log.RecordCount = 1;
    Written = Written && WriteLine(QStringLiteral("=== Log file ") +
                                   (Existed ? QStringLiteral("appended ") : QStringLiteral("created ")) +
                                   RegionalTimeAndDate());
    if (!Written) {
        QueueError(QStringLiteral("Logging System: error setting up log file\n") + Log.FileName + QLatin1Char(' ') +
                   DeviceError());
        CloseDevice();
        return;
    }

    LogFileDescriptor = Log.Device->handle();
    LoggingActive = true;
    LogText(QStringLiteral("LoggingInitialise"), QStringLiteral("Logging system operative: logging to ") + Log.FileName);
    LogText(QStringLiteral("LoggingInitialise"), QStringLiteral("Logging setup."));
}

void LoggingClose(const QString& Reason)
{
    TLogGuard Guard;
    if (!LoggingActive)
        return;
    TLogState& Log = State();
    QString Error;
    if (!WriteLine(QStringLiteral("=== ") + Reason) ||
        !WriteLine(QStringLiteral("=== Log file closed ") + RegionalTimeAndDate()))
        Error = DeviceError();
    LoggingActive = false;
    CloseDevice();

    const QString ClosedName = ClosedLogFileName(Log.FileName);
    if (ClosedName != Log.FileName) {
        // A failed move leaves the file under its old name.
        const QString Moved = RenameWithoutOverwrite(Log.FileName, ClosedName);
        if (!Moved.isEmpty())
            Log.FileName = Moved;
    }
    if (!Error.isEmpty())
        QueueError(QStringLiteral("Error closing log file \n") + Log.FileName + QLatin1Char('\n') + Error);
}

void LoggingCopyToLogFile(const QString& FileName, const TLogCopyProgress& Progress)
{
    LogEnter(CopyName + QLatin1Char(',') + FileName);
    if (!QFileInfo::exists(FileName)) {
        LogText(CopyName, QStringLiteral("Missing File: ") + FileName);
        return;
    }
    TTextFile File;
    try {
        File.OpenRead(FileName);
    } catch (const std::exception&) {
        LogText(CopyName, QStringLiteral("Error opening file: ") + FileName);
        return;
    }
    LogText(CopyName, QStringLiteral("StartOfFile"));
    int Count = 1;
    TSecretMask Mask;
    try {
        do {
            const QString Line = Mask.Shown(File.ReadLine());
            LogText(QString(), Line);
            if (++Count % 100 == 0 && Progress)
                Progress(Line.left(8));
        } while (!File.Eof());
    } catch (const std::exception&) {
        // A read failure ends the copy; what was read is in the log.
    }
    try {
        File.Close();
    } catch (const std::exception&) {
    }
    LogText(CopyName, QStringLiteral("EndOfFile"));
    LogExit(CopyName);
}

void LoggingLogDirectory(const QString& Folder) { ListFolder(Folder); }

QString GetLogFileName()
{
    // Whoever asks for the file is about to read, send or list it.
    LogFlush();
    TLogGuard Guard;
    return State().FileName;
}

void SetLogFileHeader(const QString& Header)
{
    TLogGuard Guard;
    State().Header = Header;
}

