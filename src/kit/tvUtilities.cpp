/*
 * Text, path, file and bit helpers that work from their arguments and the file system. EscapeText
 * and UnescapeText form a pair, as do NumberToFileCode and FileCodeToNumber, so a change to one
 * side needs the matching change on the other. A failed system call travels as an errno, becomes a
 * result code in IOErrorCodeFromErrno and then words in IOErrorText, which the file copy hands to
 * its caller's report function. The copy opens both ends first, moves the bytes through the raw
 * handles, and sets permissions and date at the end.
 */
#include "kit/tvUtilities.h"
#include "kit/tvTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QChar Backslash = QLatin1Char('\\');

// Codes from 127 up count as well, so the escaped form is plain printable ASCII. The backslash
// passes as harmless here; EscapeText deals with it before asking.
bool NeedsCode(char16_t Code)
{
    return Code < 32 || Code >= 127 || Code == u'<' || Code == u'>';
}

// Hexadecimal letters are taken in either case, though EscapeText writes capitals. In base 10 a
// letter gives -1, which makes ReadNumber give up.
int DigitValue(QChar Char, int Base)
{
    const char16_t Code = Char.unicode();
    if (Code >= u'0' && Code <= u'9')
        return Code - u'0';
    if (Base == 16 && Code >= u'A' && Code <= u'F')
        return Code - u'A' + 10;
    if (Base == 16 && Code >= u'a' && Code <= u'f')
        return Code - u'a' + 10;
    return -1;
}

// Reads Count digits of Base at Position; -1 when they are not all there.
int ReadNumber(const QString& Text, qsizetype Position, int Count, int Base)
{
    // The whole run is checked against the end first, so the loop can index without a test of its
    // own. Callers ask for at most four hexadecimal digits, so Value stays within 65535 and fits a
    // char16_t.
    if (Position + Count > Text.size())
        return -1;
    int Value = 0;
    for (int i = 0; i < Count; ++i) {
        const int Digit = DigitValue(Text[Position + i], Base);
        if (Digit < 0)
            return -1;
        Value = Value * Base + Digit;
    }
    return Value;
}

} // namespace

QString EscapeText(const QString& Text)
{
    QString Result;
    Result.reserve(Text.size() + 8);
    for (QChar Char : Text) {
        const char16_t Code = Char.unicode();
        // Tested ahead of NeedsCode, which would let a single backslash through and make the text
        // ambiguous to read back.
        if (Char == Backslash) {
            Result.append(Backslash).append(Backslash);
        } else if (!NeedsCode(Code)) {
            Result.append(Char);
        } else if (Code < 1000) {
            // "<" has code 60 and becomes \060. The padding to three digits gives the escape a
            // fixed length, so a digit that follows it in the text is not taken as part of the
            // code.
            Result.append(Backslash).append(QStringLiteral("%1").arg(int(Code), 3, 10, QLatin1Char('0')));
        } else {
            Result.append(Backslash).append(QLatin1Char('u'))
                .append(QStringLiteral("%1").arg(int(Code), 4, 16, QLatin1Char('0')).toUpper());
        }
    }
    return Result;
}

QString UnescapeText(const QString& Text)
{
    QString Result;
    Result.reserve(Text.size());
    qsizetype i = 0;
    // Each pass moves i past exactly what it recognised: 2 characters for a doubled backslash, 4
    // for a decimal escape, 6 for a "u" escape, otherwise 1. A broken escape such as \06x gives
    // back its backslash, and the following passes copy the rest as ordinary text.
    while (i < Text.size()) {
        const QChar Char = Text[i];
        if (Char != Backslash) {
            Result.append(Char);
            ++i;
            continue;
        }
        if (i + 1 == Text.size()) {
            // A backslash at the very end stands for the character of code 0.
            Result.append(QChar(0));
            ++i;
            continue;
        }
        // Both backslashes are consumed together. Were only one skipped, the second could start an
        // escape: \\060 has to read as a backslash and the text 060, not as a backslash and "<".
        if (Text[i + 1] == Backslash) {
            Result.append(Backslash);
            i += 2;
            continue;
        }
        if (Text[i + 1] == QLatin1Char('u')) {
            const int Code = ReadNumber(Text, i + 2, 4, 16);
            if (Code >= 0) {
                Result.append(QChar(static_cast<char16_t>(Code)));
                i += 6;
                continue;
            }
        } else {
            const int Code = ReadNumber(Text, i + 1, 3, 10);
            if (Code >= 0) {
                Result.append(QChar(static_cast<char16_t>(Code)));
                i += 4;
                continue;
            }
        }
        // Not a well-formed escape: keep the backslash as it stands.
        Result.append(Char);
        ++i;
    }
    return Result;
}

// ---- Paths and files ----

namespace {

bool IsDelimiter(QChar Char) { return Char == QLatin1Char('/') || Char == Backslash; }

} // namespace

QString JoinPath(const QString& Folder, const QString& Name)
{
    QString Result = Folder;
    // The empty test must come first, since back() needs at least one character. An empty folder
    // also gets the delimiter, so the result then begins with "/".
    if (Result.isEmpty() || !IsDelimiter(Result.back()))
        Result.append(QLatin1Char('/'));
    Result.append(Name);
    // "data/" and "./a.txt" first join to "data/./a.txt"; the three characters at i = 4 shrink to
    // one, giving "data/a.txt". The bound i + 2 keeps the look-ahead inside the text.
    for (qsizetype i = 0; i + 2 < Result.size(); ++i) {
        if (IsDelimiter(Result[i]) && Result[i + 1] == QLatin1Char('.') && IsDelimiter(Result[i + 2])) {
            Result.replace(i, 3, QLatin1Char('/'));
            break;
        }
    }
    return Result;
}

QString MakeFullPath(const QString& BaseFolder, const QString& Path)
{
    if ((!Path.isEmpty() && IsDelimiter(Path[0])) || (Path.size() > 1 && Path[1] == QLatin1Char(':')))
        return Path;
    return JoinPath(BaseFolder, Path);
}

QString GetExePath()
{
    // The kernel's link to the running program works with or without an application object.
    const QFileInfo Exe(QStringLiteral("/proc/self/exe"));
    return QFileInfo(Exe.symLinkTarget()).absolutePath() + QLatin1Char('/');
}

int IOErrorCodeFromErrno(int Errno, int Fallback, const QString& Path)
{
    switch (Errno) {
    case ENOENT:
        // ENOENT is given for a missing file and a missing folder alike, so the folder is looked
        // up to tell them apart. Without a Path the answer is file not found.
        if (!Path.isEmpty() && !QFileInfo(Path).absoluteDir().exists())
            return IO_PATH_NOT_FOUND;
        return IO_FILE_NOT_FOUND;
    case ENOTDIR:
        return IO_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return IO_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
        return IO_ACCESS_DENIED;
    case EBADF:
        return IO_INVALID_HANDLE;
    case EROFS:
        return IO_WRITE_PROTECTED;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return IO_DISK_WRITE_ERROR;
    case ENXIO:
    case ENODEV:
        return IO_DRIVE_NOT_READY;
    default:
        return Fallback;
    }
}

int CopyFileWithProgress(const QString& Source, const QString& Destination, QByteArray& Buffer,
                         uint16_t BlockSize, const TCopyProgress& Progress)
{
    auto Report = [&](const QString& Text, char Kind) {
        if (Progress)
            Progress(Text, QLatin1Char(Kind));
    };
    // Returns the copy's own failure result, so each failing step can report and leave in a single
    // return statement.
    auto Fail = [&](const char* What, const QString& Path, int Code) {
        Report(QLatin1String(What) + Path + QStringLiteral(": ") + IOErrorText(Code), 'E');
        return 1;
    };
    const auto OpeningCode = [](const TOpenedFile& Opened, const QString& Path) {
        // An opening can fail with no errno set; that too is reported as access denied.
        return Opened.Errno != 0 ? IOErrorCodeFromErrno(Opened.Errno, IO_ACCESS_DENIED, Path) : IO_ACCESS_DENIED;
    };

    // Both ends through the door: a FIFO or a device is refused at once, never waited on.
    const TOpenedFile In = OpenFileOfKind(Source, TFileKind::DataFile);
    // A missing source or a folder ends with 1 but without an 'E' report; the other opening
    // failures are reported.
    if (!In.File) {
        // Nothing, or a folder, under the name: nothing to copy.
        if (!In.Present || QFileInfo(Source).isDir())
            return 1;
        return Fail("Error opening source file:", Source, OpeningCode(In, Source));
    }
    struct stat SourceStat {};
    ::fstat(In.File->handle(), &SourceStat);
    const QDateTime Modified = GetFileDate(Source);
    const TOpenedFile Out = OpenFileForWriting(Destination, TWriteOpening::Anew);
    if (!Out.File)
        return Fail("Error opening destination file:", Destination, OpeningCode(Out, Destination));

    Report(QStringLiteral("Copying ") + Source + QStringLiteral(" to ") + Destination, '1');
    Report(QString::number(qint64(SourceStat.st_size)), '2');

    // A block of no bytes would end the copy at once and leave an empty destination.
    const qsizetype Block = BlockSize > 0 ? BlockSize : 4096;
    // The buffer only grows, so a caller can reuse it over many copies. A larger one is kept, but
    // a read still asks for no more than Block bytes.
    if (Buffer.size() < Block)
        Buffer.resize(Block);
    qint64 Position = 0;
    const int InHandle = In.File->handle();
    const int OutHandle = Out.File->handle();
    for (;;) {
        ssize_t Read;
        // A signal can interrupt the read before any byte arrives; that is no failure, so the call
        // is repeated.
        do
            Read = ::read(InHandle, Buffer.data(), size_t(Block));
        while (Read < 0 && errno == EINTR);
        if (Read < 0)
            return Fail("Error reading source file:", Source, IOErrorCodeFromErrno(errno, IO_DISK_READ_ERROR));
        Position += Read;
        // Reported before the block is written, and once more for the closing read of 0 bytes; an
        // empty source therefore reports a single "0".
        Report(QString::number(Position), 'R');
        // A write may take fewer bytes than offered. If 4096 were read and 1000 accepted, the next
        // turn offers the remaining 3096 from offset 1000. A result of 0 counts as a disk write
        // error, since retrying might never end.
        for (ssize_t Written = 0; Written < Read;) {
            const ssize_t Done = ::write(OutHandle, Buffer.constData() + Written, size_t(Read - Written));
            if (Done < 0 && errno == EINTR)
                continue;
            if (Done <= 0)
                return Fail("Error writing destination file:", Destination,
                            Done < 0 ? IOErrorCodeFromErrno(errno, IO_DISK_WRITE_ERROR) : IO_DISK_WRITE_ERROR);
            Written += Done;
        }
        if (Read == 0)
            break;
    }
    // What a network disk reports only as the file is closed is asked for before.
    if (::fsync(OutHandle) != 0 && errno != EINVAL && errno != EROFS)
        return Fail("Error writing destination file:", Destination, IOErrorCodeFromErrno(errno, IO_DISK_WRITE_ERROR));
    ::fchmod(OutHandle, SourceStat.st_mode & 07777);
    // The date comes after the last write, because writing moves the modification time.
    SetFileDate(Destination, Modified);
    return 0;
}

QDateTime GetFileDate(const QString& Path)
{
    const QFileInfo Info(Path);
    // The fixed old date stands in for an unreadable file, so callers always get a valid time to
    // compare.
    if (!Info.exists() || !Info.isReadable())
        return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    return Info.lastModified();
}

bool SetFileDate(const QString& Path, const QDateTime& DateTime)
{
    // Set on the name, never by opening it: nothing is made, emptied or waited on (a FIFO).
    const qint64 Ms = DateTime.toMSecsSinceEpoch();
    // UTIME_OMIT leaves the access time alone. Milliseconds are split into seconds and
    // nanoseconds: 1234567 becomes 1234 s and 567000000 ns.
    const timespec Times[2] = {{0, UTIME_OMIT}, {time_t(Ms / 1000), long(Ms % 1000) * 1000000L}};
    return !Path.isEmpty() && ::utimensat(AT_FDCWD, QFile::encodeName(Path).constData(), Times, 0) == 0;
}

namespace {

// Null means the code has no message; IOErrorText then writes the number itself.
const char* IOErrorMessage(int Code)
{
    switch (Code) {
    case 2: return "(2) File not found";
    case 3: return "(3) Path not found";
    case 4: return "(4) Too many open files";
    case 5: return "(5) File access denied";
    case 6: return "(6) Invalid file handle";
    case 12: return "(12) Invalid file access code";
    case 15: return "(15) Invalid drive number";
    case 16: return "(16) Cannot remove current directory";
    case 17: return "(17) Cannot rename across drives";
    case 100: return "(100) Disk read error";
    case 101: return "(101) Disk write error";
    case 102: return "(102) File not assigned";
    case 103: return "(103) File not open";
    case 104: return "(104) File not open for input";
    case 105: return "(105) File not open for output";
    case 106: return "(106) Invalid numeric format";
    case 150: return "(150) Disk is write-protected";
    case 151: return "(151) Unknown unit";
    case 152: return "(152) Drive not ready";
    case 153: return "(153) Unknown command";
    case 154: return "(154) CRC error in data";
    case 155: return "(155) Bad drive request structure length";
    case 156: return "(156) Disk seek error";
    case 157: return "(157) Unknown media type";
    case 158: return "(158) Sector not found";
    case 159: return "(159) Printer out of paper";
    case 160: return "(160) Device write fault";
    case 161: return "(161) Device read fault";
    case 162: return "(162) Hardware failure";
    case 200: return "(200) Division by zero";
    case 201: return "(201) Range check error";
    case 202: return "(202) Stack overflow error";
    case 203: return "(203) Heap overflow error";
    case 204: return "(204) Invalid pointer operation";
    case 205: return "(205) Floating point overflow";
    case 206: return "(206) Floating point underflow";
    case 207: return "(207) Invalid floating point operation";
    case 208: return "(208) Overlay manager not installed";
    case 209: return "(209) Overlay file read error";
    default: return nullptr;
    }
}

} // namespace

QString SystemErrorText(int Errno)
{
    // The GNU form of strerror_r: the text is the library's own or the buffer's, never shared
    // with another thread's call.
    char Buffer[256];
    const char* Text = strerror_r(Errno, Buffer, sizeof Buffer);
    return QString::fromLocal8Bit(Text != nullptr ? Text : Buffer);
}

QString IOErrorText(int Code)
{
    // The prefix depends on the range alone, so a code without a message still gets its class: 120
    // gives "I/O error-Undocumented error (120)". Codes of 0, below 0 or above 255 keep this first
    // prefix.
    const char* Prefix = "Non DOS error-";
    if (Code >= 1 && Code <= 99)
        Prefix = "DOS error-";
    else if (Code >= 100 && Code <= 149)
        Prefix = "I/O error-";
    else if (Code >= 150 && Code <= 199)
        Prefix = "Critical error-";
    else if (Code >= 200 && Code <= 255)
        Prefix = "Fatal error-";
    const char* Message = IOErrorMessage(Code);
    return QLatin1String(Prefix) +
           (Message ? QLatin1String(Message) : QStringLiteral("Undocumented error (%1)").arg(Code));
}

// ---- Numbered files and texts ----

QString NumberToFileCode(uint16_t Number)
{
    // 255 is NoFileCode, so it can't also name a file; 254 is held back in the same way.
    if (Number == 254 || Number == 255)
        return QString();
    const int Tens = Number / 10;
    // Beyond Z9 there is no letter left; such numbers have no code either.
    if (Tens >= 36)
        return QString();
    // For 253 Tens is 25, the letter is 15 places after "A", which is "P", and the units digit is
    // 3: "P3".
    const QChar TensChar = Tens < 10 ? QChar(u'0' + Tens) : QChar(u'A' + (Tens - 10));
    return QString(TensChar) + QChar(u'0' + Number % 10);
}

uint16_t FileCodeToNumber(const QString& FileName)
{
    QString Name = FileName;
    // The extension starts at the last "." of the name itself, not of a folder above it.
    const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    const qsizetype Delimiter = std::max(Name.lastIndexOf(QLatin1Char('/')), Name.lastIndexOf(Backslash));
    // With no "." Dot is -1 and can't exceed Delimiter, so nothing is cut.
    if (Dot > Delimiter)
        Name.truncate(Dot);
    if (Name.size() < 2)
        return NoFileCode;
    // A one-character name after a folder, as in "x/7", puts the delimiter in the tens place, and
    // the tests below refuse it. Small letters are refused too.
    const char16_t TensChar = Name[Name.size() - 2].unicode();
    const char16_t UnitsChar = Name[Name.size() - 1].unicode();
    int Tens;
    if (TensChar >= u'0' && TensChar <= u'9')
        Tens = TensChar - u'0';
    else if (TensChar >= u'A' && TensChar <= u'Z')
        Tens = TensChar - u'A' + 10;
    else
        return NoFileCode;
    if (UnitsChar < u'0' || UnitsChar > u'9')
        return NoFileCode;
    // "FILEA7.TXT" is cut to "FILEA7"; "A" counts 10 tens and the result is 107.
    return uint16_t(Tens * 10 + (UnitsChar - u'0'));
}

int TextLength(const QString& Text) { return int(Text.size()); }

// ---- Bits ----

namespace {

// Shifting a 32-bit value by 32 is undefined in C++, so a full or wider field is given its mask
// directly, and a width of 0 or less selects no bits.
uint32_t FieldMask(int Width)
{
    return Width >= 32 ? 0xFFFFFFFFu : (Width <= 0 ? 0u : (1u << Width) - 1u);
}

// Guards the shifts below, which are undefined for a negative count or one of 32 and more. The
// setters return Value unchanged when this fails, GetBits returns 0.
bool ValidBit(int Bit) { return Bit >= 0 && Bit < 32; }

} // namespace

int32_t ClearBit(int32_t Value, int Bit)
{
    return ValidBit(Bit) ? int32_t(uint32_t(Value) & ~(1u << Bit)) : Value;
}

int32_t SetBit(int32_t Value, int Bit)
{
    return ValidBit(Bit) ? int32_t(uint32_t(Value) | (1u << Bit)) : Value;
}

int32_t GetBits(int32_t Value, int FirstBit, int Width)
{
    if (!ValidBit(FirstBit))
        return 0;
    // Shifted as unsigned so zeros come in from the top, even for a negative Value. With 0xB4,
    // FirstBit 4 and Width 4 the result is 0xB.
    return int32_t((uint32_t(Value) >> FirstBit) & FieldMask(Width));
}

int32_t SetBits(int32_t Value, int FirstBit, int Width, int32_t FieldValue)
{
    if (!ValidBit(FirstBit))
        return Value;
    // A field that runs past bit 31 loses its upper part in the shift. With Value 0xFF, FirstBit
    // 4, Width 4 and FieldValue 0x12, Mask is 0xF0, Field is 0x20 and the result is 0x2F.
    const uint32_t Mask = FieldMask(Width) << FirstBit;
    const uint32_t Field = (uint32_t(FieldValue) << FirstBit) & Mask;
    return int32_t((uint32_t(Value) & ~Mask) | Field);
}
