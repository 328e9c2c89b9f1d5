#include "kit/tvTextFile.h"

#include "kit/tvCodePage.h"
#include "kit/tvExceptions.h"
#include "kit/tvUtilities.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TTextFile::TTextFile(TTextEncoding Encoding) : FEncoding(Encoding) {}

TTextFile::~TTextFile()
{
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; a caller that cares closes the file itself.
    }
}

void TTextFile::Open(const QString& FileName, QIODevice::OpenMode Mode)
{
    Close();
    auto File = std::make_unique<QFile>(FileName);
    FFileName = FileName;
    errno = 0;
    if (!File->open(Mode)) {
        // The result code lets a caller tolerate a missing file.
        const int Code = IOErrorCodeFromErrno(errno, IO_ACCESS_DENIED, FileName);
        throw EInOutError(QStringLiteral("I/O error: cannot open \"%1\" (%2)").arg(FileName, File->errorString()), Code);
    }
    FDevice = File.get();
    FOwned = std::move(File);
}

void TTextFile::OpenRead(const QString& FileName) { Open(FileName, QIODevice::ReadOnly); }

void TTextFile::OpenWrite(const QString& FileName)
{
    Open(FileName, QIODevice::WriteOnly | QIODevice::Truncate);
}

void TTextFile::OpenAppend(const QString& FileName)
{
    Open(FileName, QIODevice::WriteOnly | QIODevice::Append);
}

void TTextFile::Attach(QIODevice* Device)
{
    Close();
    FDevice = Device;
    FFileName.clear();
}

void TTextFile::Close()
{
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
    throw EInOutError(Message);
}

QStringList ReadTextFileLines(const QString& FileName, bool* Ok)
{
    QFile File(FileName);
    const bool Opened = File.open(QIODevice::ReadOnly);
    if (Ok != nullptr)
        *Ok = Opened;
    if (!Opened)
        return {};
    QStringList Lines = AnsiToText(File.readAll()).split(QLatin1Char('\n'));
    for (QString& Line : Lines)
        if (Line.endsWith(QLatin1Char('\r')))
            Line.chop(1);
    if (Lines.last().isEmpty())
        Lines.removeLast();
    return Lines;
}

namespace {

QString BoundedFileErrorText(int Errno) { return QString::fromLocal8Bit(std::strerror(Errno)); }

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

// Why a file of Info is not read under the bound; empty when it may be.
QString BoundedFileRefusal(const struct stat& Info, qint64 MostBytes)
{
    if (!S_ISREG(Info.st_mode))
        return QStringLiteral("not a regular file but ") + NotRegularFileText(Info.st_mode);
    if (qint64(Info.st_size) > MostBytes)
        return QStringLiteral("%1 bytes, more than the %2 it can hold").arg(qint64(Info.st_size)).arg(MostBytes);
    return QString();
}

} // namespace

TBoundedFile ReadFileBounded(const QString& FileName, qint64 MostBytes)
{
    TBoundedFile File;
    if (FileName.isEmpty())
        return File;
    const QByteArray Name = QFile::encodeName(FileName);
    struct stat Info {};
    if (::stat(Name.constData(), &Info) != 0) {
        // Nothing under the name (or a link to nothing) is no file; a name that cannot be looked
        // at is one that cannot be read.
        if (errno != ENOENT && errno != ENOTDIR) {
            File.Present = true;
            File.Refused = QStringLiteral("cannot be looked at (") + BoundedFileErrorText(errno) + QLatin1Char(')');
        }
        return File;
    }
    File.Present = true;
    File.Refused = BoundedFileRefusal(Info, MostBytes);
    if (!File.Refused.isEmpty())
        return File;
    // The name may stand for something else by the time it is opened: opened so that a FIFO or a
    // device cannot hold the opening up, then what was opened is looked at again.
    const int Handle = ::open(Name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Handle < 0) {
        File.Refused = QStringLiteral("cannot be opened (") + BoundedFileErrorText(errno) + QLatin1Char(')');
        return File;
    }
    if (::fstat(Handle, &Info) != 0)
        File.Refused = QStringLiteral("cannot be looked at (") + BoundedFileErrorText(errno) + QLatin1Char(')');
    else
        File.Refused = BoundedFileRefusal(Info, MostBytes);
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
            File.Refused = QStringLiteral("cannot be read (") + BoundedFileErrorText(errno) + QLatin1Char(')');
            break;
        }
        Bytes.resize(Had + qsizetype(Got));
        if (qint64(Bytes.size()) > MostBytes)
            File.Refused = QStringLiteral("grew past the %1 bytes it can hold while it was read").arg(MostBytes);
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
