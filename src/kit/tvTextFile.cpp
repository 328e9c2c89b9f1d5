#include "kit/tvTextFile.h"

#include "kit/tvCodePage.h"
#include "kit/tvExceptions.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvUtilities.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <exception>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TTextFile::TTextFile(TTextEncoding Encoding) : FEncoding(Encoding) {}

TTextFile::~TTextFile()
{
    if (FSession && std::uncaught_exceptions() > FUnwinding) {
        FDevice = nullptr;
        FSession.reset();
    }
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; a caller that cares closes the file itself.
    }
}

void TTextFile::OpenForWriting(const QString& FileName, TWriteOpening How)
{
    Close();
    FFileName = FileName;
    TOpenedFile Opened = OpenFileForWriting(FileName, How);
    if (!Opened.File)
        throw RefusedOpeningError(Opened, QStringLiteral("cannot open"), FileName);
    FDevice = Opened.File.get();
    FOwned = std::move(Opened.File);
}

void TTextFile::OpenRead(const QString& FileName, TFileKind Kind)
{
    Close();
    FFileName = FileName;
    TOpenedFile Opened = OpenFileOfKind(FileName, Kind);
    if (!Opened.File)
        throw RefusedOpeningError(Opened, QStringLiteral("cannot open"), FileName);
    FDevice = Opened.File.get();
    FOwned = std::move(Opened.File);
    // A write cut off by a power failure leaves NUL bytes at the end of a file: its reading is
    // refused from the first line on, so the reader takes it for the damaged file it is.
    QFile& File = *static_cast<QFile*>(FOwned.get());
    char Last = 1;
    if (File.size() > 0 && File.seek(File.size() - 1) && File.read(&Last, 1) == 1 && Last == '\0')
        FReadRefusal = QStringLiteral("ends in NUL bytes, as a write cut off by a power failure leaves it:");
    File.seek(0);
}

void TTextFile::OpenWrite(const QString& FileName)
{
    // What is no regular file (a FIFO, a device, a folder) is refused by the door with its reason.
    if (struct stat Existing {}; ::stat(QFile::encodeName(FileName).constData(), &Existing) == 0 && !S_ISREG(Existing.st_mode)) {
        OpenForWriting(FileName, TWriteOpening::Anew);
        return;
    }
    Close();
    FFileName = FileName;
    FSession = std::make_unique<TSafeWriteSession>(FileName);
    FUnwinding = std::uncaught_exceptions();
    FDevice = &FSession->Device();
}

void TTextFile::OpenAppend(const QString& FileName) { OpenForWriting(FileName, TWriteOpening::Append); }

void TTextFile::Attach(QIODevice* Device)
{
    Close();
    FDevice = Device;
    FFileName.clear();
}

void TTextFile::Close()
{
    FReadRefusal.clear();
    if (FSession) {
        // Let go of before the commit: a failed commit leaves nothing open to close again.
        const std::unique_ptr<TSafeWriteSession> Session = std::move(FSession);
        FDevice = nullptr;
        Session->Commit();
        return;
    }
    if (FOwned) {
        auto* File = static_cast<QFile*>(FOwned.get());
        const bool Ok = !File->isWritable() || File->flush();
        File->close();
        FOwned.reset();
        FDevice = nullptr;
        if (!Ok)
            RaiseError(QStringLiteral("cannot write"));
    }
    FDevice = nullptr;
}

void TTextFile::Discard()
{
    FDevice = nullptr;
    FSession.reset();
    Close();
}

bool TTextFile::IsOpen() const { return FDevice != nullptr && FDevice->isOpen(); }

QString TTextFile::Decode(const QByteArray& Bytes) const
{
    return FEncoding == TTextEncoding::Utf8 ? Utf8OrAnsiToText(Bytes) : AnsiToText(Bytes);
}

QByteArray TTextFile::Encode(const QString& Text) const
{
    return FEncoding == TTextEncoding::Utf8 ? Text.toUtf8() : TextToAnsi(Text);
}

QString TTextFile::ReadLine()
{
    if (!IsOpen())
        RaiseError(QStringLiteral("file not open for reading"));
    if (!FReadRefusal.isEmpty())
        RaiseError(FReadRefusal);
    if (FDevice->atEnd())
        return QString();
    QByteArray Line = FDevice->readLine();
    if (Line.endsWith('\n'))
        Line.chop(1);
    if (Line.endsWith('\r'))
        Line.chop(1);
    return Decode(Line);
}

bool TTextFile::Eof() { return !IsOpen() || FDevice->atEnd(); }

void TTextFile::WriteLine(const QString& Line)
{
    if (!IsOpen())
        RaiseError(QStringLiteral("file not open for writing"));
    QByteArray Bytes = Encode(Line);
    Bytes.append("\r\n", 2);
    if (FDevice->write(Bytes) != Bytes.size())
        RaiseError(QStringLiteral("cannot write"));
}

void TTextFile::Flush()
{
    if (auto* File = qobject_cast<QFile*>(FDevice); File && !File->flush())
        RaiseError(QStringLiteral("cannot write"));
}

void TTextFile::RaiseError(const QString& What) const
{
    const QString Detail = FDevice ? FDevice->errorString() : QString();
    QString Message = QStringLiteral("I/O error: %1").arg(What);
    if (!FFileName.isEmpty())
        Message += QStringLiteral(" \"%1\"").arg(FFileName);
    if (!Detail.isEmpty())
        Message += QStringLiteral(" (%1)").arg(Detail);
    throw EInOutError(Message, 0, Detail);
}

QStringList ReadTextFileLines(const QString& FileName, TFileKind Kind, bool* Ok)
{
    const TBoundedFile File = ReadFileOfKind(FileName, Kind);
    if (Ok != nullptr)
        *Ok = File.Read;
    if (!File.Read)
        return {};
    QStringList Lines = AnsiToText(File.Bytes).split(QLatin1Char('\n'));
    for (QString& Line : Lines)
        if (Line.endsWith(QLatin1Char('\r')))
            Line.chop(1);
    if (Lines.last().isEmpty())
        Lines.removeLast();
    return Lines;
}

namespace {

struct TFileKindRow {
    TFileKind Kind;
    const char* Name;
    qint64 MostBytes;
};

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;
constexpr qint64 GiB = 1024 * MiB;

// Each bound is far above any real file of its kind, and a size the program's reader of the kind
// takes in about a second on a track-side laptop (bench/FileKindBounds_bench times them): only a
// damaged file, or something that is not the kind's file at all, comes near it, and none holds a
// start up for long. The files read piece by piece (a log, a file copied or sent) keep bounds of
// their own.
constexpr TFileKindRow FileKindRows[] = {
    {TFileKind::BootIni, "a Tarvex.ini", 1 * MiB},
    // Some 6 kilobytes; read, written back whole and copied into the log at every start.
    {TFileKind::SettingsIni, "a Settings.ini", 1 * MiB},
    {TFileKind::MeetingIni, "a Meeting.ini", 1 * MiB},
    // A few kilobytes; read again by every window, grid and tool bar as it is placed.
    {TFileKind::LayoutFile, "a layout file", 512 * KiB},
    // Four short keys (Next Race Chosen.ini).
    {TFileKind::KeptChoice, "a kept choice", 64 * KiB},
    // A few short lines; a random grid of every place a race can have is some hundred kilobytes.
    {TFileKind::CrashState, "a crash state", 1 * MiB},
    {TFileKind::FtpProfile, "an FTP profile file", 1 * MiB},
    // Some 45 kilobytes.
    {TFileKind::PreferenceSet, "a preference set", 4 * MiB},
    // A club day of 200 entries is some 40 kilobytes.
    {TFileKind::Entries, "an entries file", 1 * MiB},
    // An endurance race of 20 karts and 300 laps each is some 55 kilobytes.
    {TFileKind::RaceResults, "a race result file", 4 * MiB},
    // 5,000 drivers are some 860 kilobytes.
    {TFileKind::Database, "a driver database", 4 * MiB},
    {TFileKind::PointScores, "a point score file", 4 * MiB},
    {TFileKind::Records, "a records file", 4 * MiB},
    {TFileKind::Summary, "a summary file", 8 * MiB},
    // 5,000 records are some 270 kilobytes.
    {TFileKind::Treasurer, "a treasurer's file", 4 * MiB},
    {TFileKind::Practice, "a practice session file", 4 * MiB},
    // 20,000,000 records of a few hundred bytes each, and room above; read line by line.
    {TFileKind::Log, "a log", 64 * GiB},
    // Copied piece by piece; a copy restored is read as its own kind.
    {TFileKind::DataFile, "a data file", 1 * GiB},
    {TFileKind::Credentials, "a credential store", 1 * MiB},
    {TFileKind::TextList, "a list of lines", 4 * MiB},
    {TFileKind::Passings, "a passings file", 8 * MiB},
    {TFileKind::Import, "an online-entry import", 8 * MiB},
    {TFileKind::SoundClip, "a sound clip", 64 * MiB},
    {TFileKind::HelpPage, "a help page", 64 * MiB},
    {TFileKind::EmailMessage, "an e-mail message", 256 * MiB},
    {TFileKind::Upload, "a file to upload", 4 * GiB},
    {TFileKind::ProgramFile, "a program file", 4 * GiB},
    {TFileKind::SystemStatus, "a status file of the system", 1 * MiB},
    {TFileKind::Picture, "a picture", 256 * MiB},
};

const TFileKindRow& FileKindRow(TFileKind Kind)
{
    for (const TFileKindRow& Row : FileKindRows)
        if (Row.Kind == Kind)
            return Row;
    return FileKindRows[0];
}

// What a name that is no regular file stands for, in words for the log.
QString NotRegularFileText(mode_t Mode)
{
    if (S_ISDIR(Mode))
        return QStringLiteral("a folder");
    if (S_ISCHR(Mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(Mode))
        return QStringLiteral("a block device");
    if (S_ISFIFO(Mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(Mode))
        return QStringLiteral("a socket");
    return QStringLiteral("no regular file");
}

// The bound a read keeps to and how a refusal names it: "it" and plain numbers, or the kind and
// numbers grouped in thousands.
struct TReadBound {
    qint64 MostBytes;
    QString Holder;
    bool Grouped;
    QString Number(qint64 Value) const
    {
        return Grouped ? QLocale(QLocale::English).toString(Value) : QString::number(Value);
    }
};

// Why a file of Info is not read under the bound; empty when it may be.
QString BoundedFileRefusal(const struct stat& Info, const TReadBound& Bound)
{
    if (!S_ISREG(Info.st_mode))
        return QStringLiteral("not a regular file but ") + NotRegularFileText(Info.st_mode);
    if (qint64(Info.st_size) > Bound.MostBytes)
        return QStringLiteral("%1 bytes, more than the %2 %3 can hold")
            .arg(Bound.Number(qint64(Info.st_size)), Bound.Number(Bound.MostBytes), Bound.Holder);
    return QString();
}

// Looks at the name, opens it without waiting and looks again at what was opened: the handle of
// a regular file within the bound, or -1 with Refused set when something stood there.
int OpenWithinBound(const QString& FileName, const TReadBound& Bound, bool& Present, QString& Refused)
{
    Present = false;
    if (FileName.isEmpty())
        return -1;
    const QByteArray Name = QFile::encodeName(FileName);
    struct stat Info {};
    if (::stat(Name.constData(), &Info) != 0) {
        // Nothing under the name (or a link to nothing) is no file; a name that cannot be looked
        // at is one that cannot be read.
        if (errno != ENOENT && errno != ENOTDIR) {
            Present = true;
            Refused = QStringLiteral("cannot be looked at (") + SystemErrorText(errno) + QLatin1Char(')');
        }
        return -1;
    }
    Present = true;
    Refused = BoundedFileRefusal(Info, Bound);
    if (!Refused.isEmpty())
        return -1;
    // The name may stand for something else by the time it is opened: opened so that a FIFO or a
    // device cannot hold the opening up, then what was opened is looked at again.
    const int Handle = ::open(Name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Handle < 0) {
        Refused = QStringLiteral("cannot be opened (") + SystemErrorText(errno) + QLatin1Char(')');
        return -1;
    }
    if (::fstat(Handle, &Info) != 0)
        Refused = QStringLiteral("cannot be looked at (") + SystemErrorText(errno) + QLatin1Char(')');
    else
        Refused = BoundedFileRefusal(Info, Bound);
    if (!Refused.isEmpty()) {
        ::close(Handle);
        return -1;
    }
    return Handle;
}

TBoundedFile ReadWithinBound(const QString& FileName, const TReadBound& Bound)
{
    TBoundedFile File;
    const int Handle = OpenWithinBound(FileName, Bound, File.Present, File.Refused);
    if (Handle < 0)
        return File;
    const qint64 MostBytes = Bound.MostBytes;
    // One byte past the bound tells a file that grew since it was looked at.
    QByteArray Bytes;
    while (File.Refused.isEmpty()) {
        constexpr qint64 ChunkBytes = 65536;
        const qsizetype Had = Bytes.size();
        Bytes.resize(Had + qsizetype(std::min(ChunkBytes, MostBytes + 1 - Had)));
        const ssize_t Got = ::read(Handle, Bytes.data() + Had, size_t(Bytes.size() - Had));
        if (Got < 0 && errno == EINTR) {
            Bytes.resize(Had);
            continue;
        }
        if (Got < 0) {
            File.Refused = QStringLiteral("cannot be read (") + SystemErrorText(errno) + QLatin1Char(')');
            break;
        }
        Bytes.resize(Had + qsizetype(Got));
        if (qint64(Bytes.size()) > MostBytes)
            File.Refused = QStringLiteral("grew past the %1 bytes %2 can hold while it was read")
                               .arg(Bound.Number(MostBytes), Bound.Holder);
        else if (Got == 0)
            break;
    }
    ::close(Handle);
    if (File.Refused.isEmpty()) {
        File.Read = true;
        File.Bytes = std::move(Bytes);
    }
    return File;
}

TReadBound BoundOfKind(TFileKind Kind) { return {FileKindBytes(Kind), FileKindName(Kind), true}; }

} // namespace

qint64 FileKindBytes(TFileKind Kind) { return FileKindRow(Kind).MostBytes; }

QString FileKindName(TFileKind Kind) { return QString::fromLatin1(FileKindRow(Kind).Name); }

TBoundedFile ReadFileBounded(const QString& FileName, qint64 MostBytes)
{
    return ReadWithinBound(FileName, {MostBytes, QStringLiteral("it"), false});
}

TBoundedFile ReadFileOfKind(const QString& FileName, TFileKind Kind) { return ReadWithinBound(FileName, BoundOfKind(Kind)); }

TOpenedFile::TOpenedFile() = default;
TOpenedFile::TOpenedFile(TOpenedFile&&) noexcept = default;
TOpenedFile& TOpenedFile::operator=(TOpenedFile&&) noexcept = default;
TOpenedFile::~TOpenedFile() = default;

TOpenedFile OpenFileOfKind(const QString& FileName, TFileKind Kind)
{
    TOpenedFile Opened;
    const int Handle = OpenWithinBound(FileName, BoundOfKind(Kind), Opened.Present, Opened.Refused);
    if (Handle < 0)
        return Opened;
    // A regular file: its reads may wait as any file's do.
    ::fcntl(Handle, F_SETFL, ::fcntl(Handle, F_GETFL) & ~O_NONBLOCK);
    auto File = std::make_unique<QFile>();
    if (!File->open(Handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(Handle);
        Opened.Refused = QStringLiteral("cannot be opened (") + File->errorString() + QLatin1Char(')');
        return Opened;
    }
    Opened.File = std::move(File);
    return Opened;
}

bool IsRegularFile(const QString& FileName)
{
    struct stat Info {};
    return !FileName.isEmpty() && ::stat(QFile::encodeName(FileName).constData(), &Info) == 0 && S_ISREG(Info.st_mode);
}

EInOutError RefusedOpeningError(const TOpenedFile& Opened, const QString& What, const QString& FileName)
{
    // The result code lets a caller tolerate a missing file or folder.
    const int Errno = Opened.Errno != 0 ? Opened.Errno : Opened.Present ? 0 : ENOENT;
    const int Code = Errno != 0 ? IOErrorCodeFromErrno(Errno, IO_ACCESS_DENIED, FileName) : IO_ACCESS_DENIED;
    const QString Why = Opened.Refused.isEmpty() ? SystemErrorText(Errno != 0 ? Errno : ENOENT) : Opened.Refused;
    // A name with nothing under it is said by the result code alone.
    const QString Reason = Opened.Errno != 0 ? SystemErrorText(Opened.Errno) : Opened.Present ? Why : QString();
    return EInOutError(QStringLiteral("I/O error: %1 \"%2\" (%3)").arg(What, FileName, Why), Code, Reason);
}

TOpenedFile OpenFileForWriting(const QString& FileName, TWriteOpening How, QIODevice::OpenMode Extra)
{
    TOpenedFile Opened;
    const auto Fail = [&Opened](const char* What, int Errno) {
        Opened.Errno = Errno;
        Opened.Refused = QLatin1String(What) + QStringLiteral(" (") + SystemErrorText(Errno) + QLatin1Char(')');
        return std::move(Opened);
    };
    if (FileName.isEmpty())
        return Fail("cannot be opened", ENOENT);
    const QByteArray Name = QFile::encodeName(FileName);
    struct stat Info {};
    if (::stat(Name.constData(), &Info) == 0) {
        Opened.Present = true;
        if (!S_ISREG(Info.st_mode)) {
            Opened.Refused = QStringLiteral("not a regular file but ") + NotRegularFileText(Info.st_mode);
            return Opened;
        }
    } else if (errno != ENOENT) {
        return Fail("cannot be looked at", errno);
    }
    // Never emptied on opening: the name may stand for something else by now.
    const int Flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (How == TWriteOpening::Append ? O_APPEND : 0);
    const int Handle = ::open(Name.constData(), Flags, 0666);
    if (Handle < 0)
        return Fail("cannot be opened", errno);
    const auto Refuse = [&](const QString& Why, int Errno) {
        ::close(Handle);
        Opened.Present = true;
        Opened.Errno = Errno;
        Opened.Refused = Why;
        return std::move(Opened);
    };
    if (::fstat(Handle, &Info) != 0)
        return Refuse(QStringLiteral("cannot be looked at (") + SystemErrorText(errno) + QLatin1Char(')'), errno);
    if (!S_ISREG(Info.st_mode))
        return Refuse(QStringLiteral("not a regular file but ") + NotRegularFileText(Info.st_mode), 0);
    if (How == TWriteOpening::Anew && ::ftruncate(Handle, 0) != 0)
        return Refuse(QStringLiteral("cannot be emptied (") + SystemErrorText(errno) + QLatin1Char(')'), errno);
    // A regular file: its writes may wait as any file's do.
    ::fcntl(Handle, F_SETFL, ::fcntl(Handle, F_GETFL) & ~O_NONBLOCK);
    auto File = std::make_unique<QFile>(FileName);
    const QIODevice::OpenMode Mode = QIODevice::WriteOnly | Extra | (How == TWriteOpening::Append ? QIODevice::Append : QIODevice::OpenMode());
    if (!File->open(Handle, Mode, QFileDevice::AutoCloseHandle)) {
        ::close(Handle);
        Opened.Refused = QStringLiteral("cannot be opened (") + File->errorString() + QLatin1Char(')');
        return Opened;
    }
    Opened.File = std::move(File);
    return Opened;
}
