#include "kit/tvTextFile.h"

#include "kit/tvCodePage.h"
#include "kit/tvExceptions.h"
#include "kit/tvUtilities.h"

#include <QFile>

#include <cerrno>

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
