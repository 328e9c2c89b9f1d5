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
#include <initializer_list>
#include <string_view>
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
    // Called under the log lock with records waiting. A flush already due takes them too, and
    // that is the case for nearly every record, so it is told without the mutex.
    void Wake()
    {
        if (FDue.load())
            return;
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
    // Cleared by the flusher before it flushes, so a record that sees it set is flushed.
    std::atomic<bool> FDue{false};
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
    // The system's number of the last write to the file that failed (0: none since it opened).
    int WriteErrno = 0;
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

// The pieces of one record's text in order; the first is filled with blanks to NameWidth
// characters when Padded. A record is put together straight in code-page bytes: no text is
// built for it.
struct TLogPieces {
    std::initializer_list<QStringView> Parts;
    bool Padded = false;
};

// "hh:nn:ss:zzz--" before every record's text.
constexpr size_t StampBytes = 14;
constexpr size_t RecordBufferBytes = 512;

void PutDigits(char* Out, int Value, int Digits)
{
    for (int i = Digits - 1; i >= 0; --i) {
        Out[i] = char('0' + Value % 10);
        Value /= 10;
    }
}

// The most bytes a record can take: a line break in the text becomes the two characters "\n".
size_t RecordBound(const TLogPieces& Pieces)
{
    size_t Chars = Pieces.Padded ? size_t(NameWidth) : 0;
    for (const QStringView Part : Pieces.Parts)
        Chars += size_t(Part.size());
    return StampBytes + 2 * Chars + 2;
}

// The record, its time first, ended by CR LF, into Out (RecordBound bytes); its size. Each line
// break of the text (CR LF, or either alone) is written as the two characters "\n", so that the
// record stays on one line.
size_t EncodeRecord(const QTime& Time, const TLogPieces& Pieces, char* Out)
{
    char* At = Out;
    PutDigits(At, Time.hour(), 2);
    At[2] = ':';
    PutDigits(At + 3, Time.minute(), 2);
    At[5] = ':';
    PutDigits(At + 6, Time.second(), 2);
    At[8] = ':';
    PutDigits(At + 9, Time.msec(), 3);
    At[12] = '-';
    At[13] = '-';
    At += StampBytes;
    bool AfterReturn = false;
    bool First = true;
    for (const QStringView Part : Pieces.Parts) {
        for (const QChar Char : Part) {
            if (Char == QLatin1Char('\r') || (Char == QLatin1Char('\n') && !AfterReturn)) {
                *At++ = '\\';
                *At++ = 'n';
            } else if (Char != QLatin1Char('\n')) {
                *At++ = CharToAnsi(Char);
            }
            AfterReturn = Char == QLatin1Char('\r');
        }
        if (First && Pieces.Padded && Part.size() < NameWidth) {
            std::memset(At, ' ', size_t(NameWidth - Part.size()));
            At += NameWidth - Part.size();
            AfterReturn = false;
        }
        First = false;
    }
    *At++ = '\r';
    *At++ = '\n';
    return size_t(At - Out);
}

char LowerAscii(char Byte) { return Byte >= 'A' && Byte <= 'Z' ? char(Byte | 0x20) : Byte; }

// Whether the bytes hold Word (lower case), letters compared without case.
bool HoldsWord(const char* Bytes, size_t Size, std::string_view Word)
{
    for (size_t Start = 0; Start + Word.size() <= Size; ++Start) {
        size_t i = 0;
        while (i < Word.size() && LowerAscii(Bytes[Start + i]) == Word[i])
            ++i;
        if (i == Word.size())
            return true;
    }
    return false;
}

// The time and date as the user's regional settings write them, for the opening and closing lines.
QString RegionalTimeAndDate()
{
    const QDateTime Now = NowDateTime();
    const QLocale Locale;
    return Locale.toString(Now.time(), LongTimeFormat()) + QLatin1Char(' ') + Locale.toString(Now.date(), ShortDateFormat());
}

constexpr QStringView NameSeparator = u" : ";

// A number's decimal text in place, without memory of its own.
class TLogDigits {
public:
    TLogDigits(bool Negative, uint64_t Value)
    {
        char16_t* At = FText + sizeof FText / sizeof FText[0];
        do {
            *--At = char16_t(u'0' + Value % 10);
            Value /= 10;
        } while (Value != 0);
        if (Negative)
            *--At = u'-';
        FStart = At;
    }
    QStringView View() const { return QStringView(FStart, FText + sizeof FText / sizeof FText[0]); }

private:
    char16_t FText[24];
    const char16_t* FStart;
};

// The operating system's words for the last failed write ("No space left on device"), or what
// the file said when no write failed.
QString DeviceError()
{
    const TLogState& Log = State();
    if (Log.WriteErrno != 0)
        return SystemErrorText(Log.WriteErrno);
    return Log.Device ? Log.Device->errorString() : QString();
}

// A write the file did not take: logging stops and the user is told why.
void SwitchOffAfterWriteError(const TLogState& Log)
{
    LoggingActive = false;
    QueueError(QStringLiteral("Logging System: error writing to log file, logging switched off!\n") + Log.FileName +
               DeviceError());
}

// Bytes straight into the open file; false when they could not be written whole.
bool WriteBytes(TLogState& Log, const char* Bytes, size_t Size)
{
    if (!Log.Device || !Log.Device->isOpen())
        return false;
    // Straight to the descriptor, so that the failure's errno is the system's own: a full disk
    // takes part of a write and refuses the rest with ENOSPC.
    const int Fd = Log.Device->handle();
    size_t Done = 0;
    while (Done < Size) {
        const ssize_t Written = ::write(Fd, Bytes + Done, Size - Done);
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0) {
            Log.WriteErrno = Written < 0 ? errno : EIO;
            return false;
        }
        Done += size_t(Written);
    }
    return true;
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

// Bytes of whole lines to the waiting records; false when the file took them not whole. An
// error record is written out at once with all before it.
bool AppendLineBytes(const char* Bytes, size_t Size, bool Urgent)
{
    TLogState& Log = State();
    if (!Log.Device || !Log.Device->isOpen())
        return false;
    size_t Pending = LogPendingSize.load();
    if (Pending + Size > LogBufferBytes) {
        if (!FlushPending(Log))
            return false;
        Pending = 0;
    }
    if (Size > LogBufferBytes)
        return WriteBytes(Log, Bytes, Size);
    std::memcpy(LogPendingBytes + Pending, Bytes, Size);
    // Stored after the bytes: the crash path writes out no more than is complete.
    LogPendingSize.store(Pending + Size);
    if (Urgent)
        return FlushPending(Log);
    Log.Flusher.Wake();
    return true;
}

// One line as it stands (the opening and closing lines), in the code page and ended by CR LF.
bool WriteLine(const QString& Line)
{
    QByteArray Bytes = TextToAnsi(Line);
    Bytes.append("\r\n", 2);
    return AppendLineBytes(Bytes.constData(), size_t(Bytes.size()), false);
}

// Whether a record's text (its bytes after the time) tells of a failure: it reaches the file at
// once, with everything before it.
bool IsErrorRecord(const char* Text, size_t Size)
{
    return HoldsWord(Text, Size, "error") || HoldsWord(Text, Size, "exception");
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
    Log.WriteErrno = 0;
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

void WriteRecord(const TLogPieces& Pieces)
{
    if (!MayWrite())
        return;
    // Put together before the lock (its time too, so records of two threads may stand a
    // millisecond out of order); only a long record needs memory of its own.
    const size_t Bound = RecordBound(Pieces);
    char Local[RecordBufferBytes];
    QByteArray Long;
    char* Bytes = Local;
    if (Bound > sizeof Local) {
        Long.resize(qsizetype(Bound));
        Bytes = Long.data();
    }
    const size_t Size = EncodeRecord(NowTime(), Pieces, Bytes);
    const bool Urgent = IsErrorRecord(Bytes + StampBytes, Size - StampBytes);
    TLogGuard Guard;
    if (!LoggingActive)
        return;
    TLogState& Log = State();
    if (!AppendLineBytes(Bytes, Size, Urgent)) {
        SwitchOffAfterWriteError(Log);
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

void LogWrite(const TLogPieces& Pieces)
{
    try {
        WriteRecord(Pieces);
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
        FWake.wait(Hold, [this] { return FDue.load() || FStopping; });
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
            SwitchOffAfterWriteError(Log);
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
        LogWrite({{u"Enter proc           : ", Name}});
}

void LogExit(const QString& Name)
{
    if (MayWrite())
        LogWrite({{u"Exit proc            : ", Name}});
}

QString LogQuoted(const QString& Text)
{
    const QChar Quote = QLatin1Char('"');
    if (Text.size() <= LogQuoteLength)
        return Quote + Text + Quote;
    // Never half of a character outside the basic plane.
    const qsizetype Kept = Text.at(LogQuoteLength - 1).isHighSurrogate() ? LogQuoteLength - 1 : LogQuoteLength;
    return Quote + Text.left(Kept) + QStringLiteral("...\" (%1 characters)").arg(Text.size());
}

void LogText(const QString& Name, const QString& Text)
{
    if (MayWrite())
        LogWrite({{Name, NameSeparator, Text}, true});
}

void LogTextNumber(const QString& Name, const QString& Text, int32_t Number)
{
    if (!MayWrite())
        return;
    TLogDigits Digits(Number < 0, uint64_t(Number < 0 ? -int64_t(Number) : int64_t(Number)));
    LogWrite({{Name, NameSeparator, Text, u",", Digits.View()}, true});
}

void LogNumber(const QString& Name, uint64_t Number)
{
    if (!MayWrite())
        return;
    TLogDigits Digits(false, Number);
    LogWrite({{Name, NameSeparator, Digits.View()}, true});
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

    // Through the door: a FIFO, a device or a folder under the name is refused at once, never
    // waited on. Unbuffered: the records are gathered here and written out in one piece.
    TOpenedFile Opened = OpenFileForWriting(Log.FileName, TWriteOpening::Append, QIODevice::Unbuffered);
    if (!Opened.File) {
        QueueError((Existed ? QStringLiteral("Logging System: error setting up log file\n")
                            : QStringLiteral("Logging System: error writing log file\n")) +
                   Log.FileName + QLatin1Char(' ') + Opened.Refused);
        return;
    }
    Log.Device = std::move(Opened.File);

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
    // Looked at, never waited for: a FIFO, a device or a folder under the name is refused, and a
    // file is taken line by line, so a log of millions of records is never held whole.
    TOpenedFile Opened = OpenFileOfKind(FileName, TFileKind::Log);
    if (!Opened.Present) {
        LogText(CopyName, QStringLiteral("Missing File: ") + FileName);
        return;
    }
    if (!Opened.File) {
        LogText(CopyName, QStringLiteral("Error opening file: ") + FileName);
        LogText(CopyName, Opened.Refused);
        return;
    }
    LogText(CopyName, QStringLiteral("StartOfFile"));
    int Count = 1;
    TSecretMask Mask;
    QFile& File = *Opened.File;
    // A line longer than any record (a file of NUL bytes) is cut: what follows it to the line's
    // end is passed over, not held.
    constexpr qint64 MostCopiedLineBytes = 64 * 1024;
    do {
        QByteArray Bytes = File.readLine(MostCopiedLineBytes + 1);
        if (Bytes.isEmpty() && File.error() != QFileDevice::NoError)
            break;
        bool Whole = Bytes.endsWith('\n') || File.atEnd();
        if (!Whole)
            Bytes.append(" ...");
        while (!Whole) {
            const QByteArray Rest = File.readLine(MostCopiedLineBytes + 1);
            if (Rest.isEmpty())
                break;
            Whole = Rest.endsWith('\n');
        }
        if (Bytes.endsWith('\n'))
            Bytes.chop(1);
        if (Bytes.endsWith('\r'))
            Bytes.chop(1);
        const QString Line = Mask.Shown(AnsiToText(Bytes));
        LogText(QString(), Line);
        if (++Count % 100 == 0 && Progress)
            Progress(Line.left(8));
    } while (!File.atEnd());
    File.close();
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

