#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"

#include "kit/tvExceptions.h"
#include "kit/tvUtilities.h"

#include <QDateTime>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often a taken temporary name is passed over before giving up.
constexpr int TemporaryNameTries = 100;
constexpr qint64 CopyBlockSize = 64 * 1024;

std::atomic<unsigned> TemporaryCounter{0};

[[noreturn]] void Fail(const QString& What, const QString& Path, int Errno, int Fallback)
{
    const QString Reason = SystemErrorText(Errno);
    throw EInOutError(QStringLiteral("I/O error: %1 \"%2\" (%3)").arg(What, Path, Reason),
                      IOErrorCodeFromErrno(Errno, Fallback, Path), Reason);
}

// The highest number the system gives a process (/proc/sys/kernel/pid_max); the largest it can
// be set to when that cannot be read.
long long HighestProcessNumber()
{
    constexpr long long LargestPidMax = 4194304;
    const TBoundedFile File = ReadFileOfKind(QStringLiteral("/proc/sys/kernel/pid_max"), TFileKind::SystemStatus);
    bool Read = false;
    const long long Value = File.Read ? File.Bytes.trimmed().toLongLong(&Read) : 0;
    return Read && Value > 0 ? Value : LargestPidMax;
}

// Whether the process whose number names a temporary file still runs. 0 and numbers above the
// system's highest process number name no process (and 0 or a number that wraps negative would
// make kill() ask about a whole process group), so their files are stale.
bool TemporaryWriterRuns(const QString& Digits)
{
    bool Read = false;
    const qulonglong Number = Digits.toULongLong(&Read);
    if (!Read || Number == 0 || Number > qulonglong(HighestProcessNumber()))
        return false;
    const pid_t Writer = pid_t(Number);
    // EPERM: the process runs under another user, so it runs.
    return Writer == ::getpid() || ::kill(Writer, 0) == 0 || errno == EPERM;
}

}  // namespace

// The parts of a write under way (TSafeWriteSession holds them).
namespace SafeWriteParts {

// Removes the temporary file unless it has taken the place of the data file.
class TTemporaryFile {
public:
    explicit TTemporaryFile(const QString& Target)
    {
        for (int Try = 0; Try < TemporaryNameTries; ++Try) {
            FName = QStringLiteral("%1.~%2-%3.tmp").arg(Target).arg(::getpid()).arg(TemporaryCounter++);
            FHandle = ::open(QFile::encodeName(FName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (FHandle >= 0 || errno != EEXIST)
                break;
        }
        if (FHandle < 0)
            Fail(QStringLiteral("cannot create a temporary file for"), Target, errno, IO_ACCESS_DENIED);
    }
    ~TTemporaryFile()
    {
        if (FHandle >= 0)
            ::close(FHandle);
        if (!FKept)
            ::unlink(QFile::encodeName(FName).constData());
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    int Handle() const { return FHandle; }
    const QString& Name() const { return FName; }
    void Close(const QString& Target)
    {
        const int Handle = FHandle;
        FHandle = -1;
        if (::close(Handle) != 0)
            Fail(QStringLiteral("cannot write"), Target, errno, IO_DISK_WRITE_ERROR);
    }
    void Keep() { FKept = true; }

private:
    QString FName;
    int FHandle = -1;
    bool FKept = false;
};

// The temporary file as the caller's body writes it: every byte reaches the file or the first
// failure is kept, so that a body that does not look at what a write returned cannot have a
// short file taken for a complete one (a full disk accepts part of a write without an error).
class TDescriptorDevice : public QIODevice {
public:
    explicit TDescriptorDevice(int Handle) : FHandle(Handle) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    ~TDescriptorDevice() override { close(); }

    // Writes what is held back; false, with the failure's errno in Errno(), once anything failed.
    bool Drain()
    {
        qsizetype Done = 0;
        while (FErrno == 0 && Done < FPending.size()) {
            const ssize_t Written = ::write(FHandle, FPending.constData() + Done, size_t(FPending.size() - Done));
            if (Written < 0 && errno == EINTR)
                continue;
            if (Written <= 0) {
                FErrno = Written < 0 ? errno : EIO;
                setErrorString(SystemErrorText(FErrno));
            } else {
                Done += Written;
            }
        }
        FPending.clear();
        return FErrno == 0;
    }
    int Errno() const { return FErrno; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* Data, qint64 Size) override
    {
        if (FErrno != 0)
            return -1;
        FPending.append(Data, qsizetype(Size));
        if (FPending.size() >= PendingLimit && !Drain())
            return -1;
        return Size;
    }

private:
    static constexpr qsizetype PendingLimit = 64 * 1024;
    int FHandle;
    int FErrno = 0;
    QByteArray FPending;
};

}  // namespace SafeWriteParts

namespace {

// The rename is only durable once the folder's entry is on the disk; a folder that cannot be
// synchronised (some network file systems) is left to the system.
void SyncFolder(const QString& Folder)
{
    const int Handle = ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Handle >= 0) {
        ::fsync(Handle);
        ::close(Handle);
    }
}

void WriteReplacing(const QString& FileName, const TSafeWriteBody& Body, const TBeforeReplace& BeforeReplace,
                    const QDateTime& ModificationTime, TFolderInPlace Folder = TFolderInPlace::Refused)
{
    TSafeWriteSession Session(FileName, Folder);
    Body(Session.Device());
    Session.Commit(BeforeReplace, ModificationTime);
}

}  // namespace

struct TSafeWriteSession::TParts {
    explicit TParts(const QString& Target) : Target(Target), Temporary(Target), Device(Temporary.Handle()) {}
    QString Target;
    SafeWriteParts::TTemporaryFile Temporary;
    SafeWriteParts::TDescriptorDevice Device;
};

namespace {

// The file a write under FileName replaces. A link that leads to a regular file keeps leading to
// it: the file is written anew beside itself. A link that leads nowhere, or to anything else (a
// device), is itself replaced by the file, never followed. A folder can never be replaced by a
// file: refused before a byte is written, unless the caller moves it aside first (a restore, which
// replaces the name itself once what stood under it is kept aside, link or not).
QString WriteTarget(const QString& FileName, TFolderInPlace Folder)
{
    QString Target = QFileInfo(FileName).absoluteFilePath();
    if (Folder == TFolderInPlace::MovedAsideBeforeReplace)
        return Target;
    struct stat Standing {};
    if (QFileInfo(Target).isSymLink() && ::stat(QFile::encodeName(Target).constData(), &Standing) == 0 && S_ISREG(Standing.st_mode))
        Target = QFileInfo(Target).canonicalFilePath();
    if (::lstat(QFile::encodeName(Target).constData(), &Standing) == 0 && S_ISDIR(Standing.st_mode))
        Fail(QStringLiteral("cannot replace the folder"), Target, EISDIR, IO_ACCESS_DENIED);
    return Target;
}

}  // namespace

TSafeWriteSession::TSafeWriteSession(const QString& FileName, TFolderInPlace Folder)
    : F(std::make_unique<TParts>(WriteTarget(FileName, Folder)))
{
}

TSafeWriteSession::~TSafeWriteSession() = default;

QIODevice& TSafeWriteSession::Device() { return F->Device; }

void TSafeWriteSession::Commit(const TBeforeReplace& BeforeReplace, const QDateTime& ModificationTime)
{
    const QString& Target = F->Target;
    SafeWriteParts::TTemporaryFile& Temporary = F->Temporary;
    if (!F->Device.Drain())
        Fail(QStringLiteral("cannot write"), Target, F->Device.Errno(), IO_DISK_WRITE_ERROR);
    F->Device.close();
    if (::fsync(Temporary.Handle()) != 0)
        Fail(QStringLiteral("cannot write"), Target, errno, IO_DISK_WRITE_ERROR);

    struct stat Old {};
    if (::stat(QFile::encodeName(Target).constData(), &Old) == 0 && S_ISREG(Old.st_mode))
        ::fchmod(Temporary.Handle(), Old.st_mode & 07777);
    if (ModificationTime.isValid()) {
        const qint64 Ms = ModificationTime.toMSecsSinceEpoch();
        const timespec Times[2] = {{0, UTIME_OMIT}, {time_t(Ms / 1000), long(Ms % 1000) * 1000000L}};
        ::futimens(Temporary.Handle(), Times);
    }
    Temporary.Close(Target);

    if (BeforeReplace)
        BeforeReplace();
    if (::rename(QFile::encodeName(Temporary.Name()).constData(), QFile::encodeName(Target).constData()) != 0)
        Fail(QStringLiteral("cannot replace"), Target, errno, IO_ACCESS_DENIED);
    Temporary.Keep();
    SyncFolder(QFileInfo(Target).absolutePath());
}

QString WriteFailureText(const QString& Lead, const EInOutError& Error)
{
    const QString Reason = Error.Reason().isEmpty() ? Error.Message() : Error.Reason();
    return Reason.isEmpty() ? Lead : Lead + QStringLiteral("\r\n") + Reason;
}

void SafeWriteFile(const QString& FileName, const TSafeWriteBody& Body, const TBeforeReplace& BeforeReplace)
{
    WriteReplacing(FileName, Body, BeforeReplace, QDateTime());
}

void SafeWriteTextFile(const QString& FileName, const TSafeTextBody& Body, const TBeforeReplace& BeforeReplace,
                       TTextFile::TTextEncoding Encoding)
{
    SafeWriteFile(
        FileName,
        [&](QIODevice& Device) {
            TTextFile File(Encoding);
            File.Attach(&Device);
            Body(File);
        },
        BeforeReplace);
}

namespace {

void CopyReplacing(const QString& Source, TFileKind Kind, const QString& Destination, const TBeforeReplace& BeforeReplace,
                   TFolderInPlace Folder)
{
    TOpenedFile Opened = OpenFileOfKind(Source, Kind);
    if (!Opened.File && !Opened.Present)
        Fail(QStringLiteral("cannot read"), Source, ENOENT, IO_FILE_NOT_FOUND);
    if (!Opened.File)
        throw RefusedOpeningError(Opened, QStringLiteral("cannot read"), Source);
    QFile& Input = *Opened.File;
    const QDateTime Modified = QFileInfo(Source).lastModified();
    WriteReplacing(
        Destination,
        [&](QIODevice& Output) {
            while (!Input.atEnd()) {
                const QByteArray Block = Input.read(CopyBlockSize);
                if (Block.isEmpty() && Input.error() != QFileDevice::NoError)
                    Fail(QStringLiteral("cannot read"), Source, errno ? errno : EIO, IO_DISK_READ_ERROR);
                if (Output.write(Block) != Block.size())
                    Fail(QStringLiteral("cannot write"), Destination, errno ? errno : EIO, IO_DISK_WRITE_ERROR);
            }
        },
        BeforeReplace, Modified, Folder);
}

}  // namespace

void SafeCopyFile(const QString& Source, TFileKind Kind, const QString& Destination, const TBeforeReplace& BeforeReplace)
{
    CopyReplacing(Source, Kind, Destination, BeforeReplace, TFolderInPlace::Refused);
}

namespace {

// Moves From to To unless something stands under To: 0, or the failure's errno (EEXIST when To
// is taken).
int MoveUnlessTaken(const QString& From, const QString& To)
{
    const QByteArray FromName = QFile::encodeName(From);
    const QByteArray ToName = QFile::encodeName(To);
    if (::renameat2(AT_FDCWD, FromName.constData(), AT_FDCWD, ToName.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system that cannot refuse a taken name as it moves: the name is looked at first.
    if (struct stat Standing {}; ::lstat(ToName.constData(), &Standing) == 0)
        return EEXIST;
    return ::rename(FromName.constData(), ToName.constData()) == 0 ? 0 : errno;
}

bool NameStandsFor(const QString& FileName, struct stat& Info)
{
    return ::lstat(QFile::encodeName(FileName).constData(), &Info) == 0;
}

}  // namespace

QString NumberedFileName(const QString& First, int Number)
{
    if (Number <= 1)
        return First;
    const QFileInfo Info(First);
    const QString Suffix = Info.completeSuffix();
    const QString Name = Info.baseName() + QStringLiteral(" (%1)").arg(Number) + (Suffix.isEmpty() ? QString() : QLatin1Char('.') + Suffix);
    return Info.dir().filePath(Name);
}

QString SetAsideUnderFreeName(const QString& FileName, const TKeptNames& Kept, QString* ErrorText)
{
    const auto Refused = [ErrorText](const QString& Why) {
        if (ErrorText)
            *ErrorText = Why;
        return QString();
    };
    if (struct stat Info {}; !NameStandsFor(FileName, Info))
        return Refused(SystemErrorText(errno));
    for (int Number = 1; Number <= MostKeptNames; ++Number) {
        const QString Name = Kept(Number);
        const int Error = MoveUnlessTaken(FileName, Name);
        if (Error == 0) {
            SyncFolder(QFileInfo(Name).absolutePath());
            return Name;
        }
        if (Error != EEXIST && Error != ENOTEMPTY)
            return Refused(SystemErrorText(Error));
    }
    return Refused(QStringLiteral("every name up to %1 is taken").arg(Kept(MostKeptNames)));
}

QString RestoreCopyInPlaceOf(const QString& Source, TFileKind Kind, const QString& FileName, const TKeptNames& Kept)
{
    QString KeptName;
    bool Moved = false;
    const auto KeepOld = [&] {
        struct stat Info {};
        if (!NameStandsFor(FileName, Info))
            return;
        // A second name for the old file: it stays under its own until the copy takes its place.
        int Error = S_ISDIR(Info.st_mode) ? EPERM : 0;
        for (int Number = 1; Error == 0 && Number <= MostKeptNames; ++Number) {
            const QString Name = Kept(Number);
            if (::link(QFile::encodeName(FileName).constData(), QFile::encodeName(Name).constData()) == 0) {
                KeptName = Name;
                return;
            }
            Error = errno == EEXIST ? 0 : errno;
        }
        // A folder, or a file system without second names: the old file is moved aside.
        QString Why;
        KeptName = SetAsideUnderFreeName(FileName, Kept, &Why);
        if (KeptName.isEmpty())
            throw EInOutError(QStringLiteral("I/O error: cannot keep \"%1\" aside (%2)").arg(FileName, Why), IO_ACCESS_DENIED);
        Moved = true;
    };
    try {
        CopyReplacing(Source, Kind, FileName, KeepOld, TFolderInPlace::MovedAsideBeforeReplace);
    } catch (const EInOutError&) {
        // The old file back under its name alone.
        if (!KeptName.isEmpty()) {
            if (Moved)
                MoveUnlessTaken(KeptName, FileName);
            else
                ::unlink(QFile::encodeName(KeptName).constData());
        }
        throw;
    }
    return KeptName;
}

bool RenameOverFile(const QString& From, const QString& To, QString* ErrorText)
{
    if (::rename(QFile::encodeName(From).constData(), QFile::encodeName(To).constData()) == 0) {
        SyncFolder(QFileInfo(To).absolutePath());
        return true;
    }
    const int Errno = errno;
    if (ErrorText)
        *ErrorText = SystemErrorText(Errno);
    return false;
}

QStringList RemoveStaleTemporaryFiles(const QString& Folder)
{
    static const QRegularExpression TemporaryName(QStringLiteral("^.+\\.~(\\d+)-\\d+\\.tmp$"));
    QStringList Removed;
    QDirIterator It(Folder, {QStringLiteral("*.~*-*.tmp")}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Name = It.next();
        const QRegularExpressionMatch Match = TemporaryName.match(It.fileName());
        if (Match.hasMatch() && !TemporaryWriterRuns(Match.captured(1)) && QFile::remove(Name))
            Removed << Name;
    }
    return Removed;
}
