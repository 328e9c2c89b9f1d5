#pragma once
// Small routines the whole program shares: paths, file copies and dates, I/O error texts, the
// two-character code of numbered files, the one-line escape form and bit fields. None keeps
// state and none writes to the trace log. Window routines are in tvWindowUtilities.h, starting
// programs and documents in tvExecuteFile.h.

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

// ---- Paths and files ----

// Folder and name joined with one path delimiter; the first "/./" of the result becomes "/".
// Either delimiter ends a folder or starts a "./" (paths may come from a Windows data area).
QString JoinPath(const QString& Folder, const QString& Name);
// Path unchanged when it is absolute (begins with a delimiter, or a drive as its second
// character says "X:"), else joined to BaseFolder.
QString MakeFullPath(const QString& BaseFolder, const QString& Path);
// The folder of the program file, ending with a delimiter.
QString GetExePath();

// Reports of CopyFileWithProgress: the kind '1' (the copying text), '2' (source size), 'R'
// (bytes read so far) or 'E' (failure; the copy ends).
using TCopyProgress = std::function<void(const QString& Text, QChar Kind)>;
// Copies Source to Destination block by block through the caller's Buffer (grown to one block
// when smaller); the destination gets the source's permissions and modification time. Both are
// opened through the file door: a FIFO or a device at either end is refused at once ('E').
// 0 when the copy is complete, 1 otherwise; never raises.
int CopyFileWithProgress(const QString& Source, const QString& Destination, QByteArray& Buffer,
                         uint16_t BlockSize, const TCopyProgress& Progress = {});

// The last-modified time; 1 January 1900 when the file cannot be read.
QDateTime GetFileDate(const QString& Path);
// Sets the last-modified time on the name (never opening it); false when it cannot be set.
bool SetFileDate(const QString& Path, const QDateTime& DateTime);

// The result codes of file operations that IOErrorText names, as the program has always
// numbered them.
enum TIOErrorCode : int {
    IO_FILE_NOT_FOUND = 2,
    IO_PATH_NOT_FOUND = 3,
    IO_TOO_MANY_OPEN_FILES = 4,
    IO_ACCESS_DENIED = 5,
    IO_INVALID_HANDLE = 6,
    IO_DISK_READ_ERROR = 100,
    IO_DISK_WRITE_ERROR = 101,
    IO_WRITE_PROTECTED = 150,
    IO_DRIVE_NOT_READY = 152,
};
// The result code of a failed system call with this errno; Path tells a missing file from a
// missing folder; Fallback is given for an errno without a code of its own.
int IOErrorCodeFromErrno(int Errno, int Fallback, const QString& Path = QString());
// The class prefix and message of a result code, e.g. "DOS error-(2) File not found".
QString IOErrorText(int Code);
// The operating system's own words for a failure with this errno ("No space left on device",
// "Read-only file system"): what a failed file operation tells the user as its reason.
QString SystemErrorText(int Errno);

// ---- Numbered files and texts ----

// The two characters of a numbered file: 00 to 99, then a capital letter for the tens from
// 10 on (A0 = 100 ... P3 = 253, P6 = 256 ... Z9 = 359); 254 and 255 give the empty text.
QString NumberToFileCode(uint16_t Number);
// The number coded by the last two characters of a file name before its extension; 255 when
// they are not a code.
uint16_t FileCodeToNumber(const QString& FileName);
// The sentinel FileCodeToNumber gives for a name without a code.
inline constexpr uint16_t NoFileCode = 255;

// One-line form of a text: a backslash is doubled; control characters, "<", ">" and codes
// 127 to 999 become a backslash and three decimal digits; codes of 1000 and above become
// a backslash, "u" and four hexadecimal digits (a form that older files cannot hold, since
// every backslash they hold stands doubled or before digits).
QString EscapeText(const QString& Text);
// The inverse; an escape that is not well formed is kept literally.
QString UnescapeText(const QString& Text);

// The number of characters.
int TextLength(const QString& Text);

// ---- Bits of 32-bit values; bit 0 is the lowest ----

int32_t ClearBit(int32_t Value, int Bit);
int32_t SetBit(int32_t Value, int Bit);
// The Width bits from FirstBit on, shifted down to bit 0.
int32_t GetBits(int32_t Value, int FirstBit, int Width);
// Value with the field of Width bits from FirstBit replaced by FieldValue, cut to the width so
// that it never spills into the neighbouring bits.
int32_t SetBits(int32_t Value, int FirstBit, int Width, int32_t FieldValue);
