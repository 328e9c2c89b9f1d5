#pragma once
// A text file read and written line by line, as the data files of the program are: each line
// ends in CR LF when written; a reader takes CR LF or LF. Lines are in the data files' code page
// (Windows-1252) unless the file is opened as UTF-8; a UTF-8 reader takes a line that is not
// UTF-8 as Windows-1252, so files written before in the code page still read.
//
// A failure of the file raises EInOutError. The end of the file reads as the empty text. A file
// opened here whose last byte is NUL (a write cut off by a power failure) raises EInOutError when
// it is read; a NUL byte within a line is read as it stands.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>

class EInOutError;
class QFile;
class TSafeWriteSession;

// The kinds of file the program reads, each with the most bytes a file of it can hold (far above
// any real file of the kind): the one table every read goes by (FileKindBytes, FileKindName).
enum class TFileKind {
    BootIni,         // Tarvex.ini
    SettingsIni,     // Settings.ini
    MeetingIni,      // Meeting.ini
    LayoutFile,      // the layout of windows and tool bars (Components01.dat)
    KeptChoice,      // a small choice kept between starts (Next Race Chosen.ini)
    CrashState,      // the crash-restart state
    FtpProfile,      // the FTP profiles
    PreferenceSet,   // a preference set
    Entries,         // a meeting's entries (a template's too)
    RaceResults,     // a race result file
    Database,        // the driver database
    PointScores,     // a driver point score file
    Records,         // fastest times and track records
    Summary,         // a meeting summary
    Treasurer,       // the treasurer's data
    Practice,        // a practice session
    Log,             // a log, a boot log, a crash report: read line by line, never whole
    DataFile,        // a data file of any kind: a rollback copy restored, a round cancel's copy
    Credentials,     // the credential store
    TextList,        // a list of lines the program keeps (help and search indexes, translations)
    Passings,        // recorded passings of the decoder emulation
    Import,          // an online-entry import
    SoundClip,       // a sound clip
    HelpPage,        // a help or web page
    EmailMessage,    // an e-mail message kept to be sent
    Upload,          // a file sent by FTP
    ProgramFile,     // the program's own file (its version)
    SystemStatus,    // a status file of the system (/proc)
    Picture,         // a picture the user picks (the printout's logo)
};
// The most bytes a file of Kind can hold.
qint64 FileKindBytes(TFileKind Kind);
// The kind in words, with its article ("a Settings.ini", "an entries file").
QString FileKindName(TFileKind Kind);

// How a file is opened for writing through the door.
enum class TWriteOpening {
    Anew,    // made, or emptied when it is there
    Append,  // made, or written on after its end
};

class TTextFile {
public:
    enum class TTextEncoding { Ansi, Utf8 };

    explicit TTextFile(TTextEncoding Encoding = TTextEncoding::Ansi);
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    // Opening a file on disk; each raises EInOutError when the file cannot be opened. A file is
    // read only through OpenFileOfKind (within its kind's bound) and written only through
    // OpenFileForWriting: never a FIFO, device or folder.
    void OpenRead(const QString& FileName, TFileKind Kind);
    // Writes the file anew: the lines go to a temporary file beside it, which takes the file's
    // place at Close (kit/tvSafeWrite.h). A failure, or an exception that unwinds past this file
    // before Close, leaves the old file as it was and no new file where there was none. A name
    // that stands for something other than a file (a FIFO, a device) is written directly.
    void OpenWrite(const QString& FileName);
    void OpenAppend(const QString& FileName);

    // Reading from or writing to a device the caller owns (an in-memory buffer, a socket).
    void Attach(QIODevice* Device);

    void Close();
    // Closes without keeping what was written: a file written anew is dropped and the old one
    // (or none) stays; any other is closed as it stands.
    void Discard();
    bool IsOpen() const;
    QString FileName() const { return FFileName; }

    // The next line without its line end; the empty text at the end of the file.
    QString ReadLine();
    // True when no further line can be read.
    bool Eof();
    void WriteLine(const QString& Line);
    void Flush();

private:
    QString Decode(const QByteArray& Bytes) const;
    QByteArray Encode(const QString& Text) const;
    void OpenForWriting(const QString& FileName, TWriteOpening How);
    [[noreturn]] void RaiseError(const QString& What) const;

    TTextEncoding FEncoding;
    std::unique_ptr<QIODevice> FOwned;
    std::unique_ptr<TSafeWriteSession> FSession;
    // The exceptions under way when OpenWrite began: more at the destructor means the writer
    // is unwinding, and its half-written file is dropped.
    int FUnwinding = 0;
    QIODevice* FDevice = nullptr;
    QString FFileName;
    QString FReadRefusal;  // why the file opened is not read (it ends in NUL bytes)
};

// Every line of the code-page text file FileName, without line ends (CR LF or LF) and without the
// empty text after the last line end; empty when the file cannot be read, which Ok (when given)
// tells apart from an empty file.
QStringList ReadTextFileLines(const QString& FileName, TFileKind Kind, bool* Ok = nullptr);

// A small file read whole, no larger than its kind can be (a state file, a kept choice): what
// ReadFileBounded found under a name.
struct TBoundedFile {
    bool Present = false;  // something stands under the name (a link is followed)
    bool Read = false;     // a regular file within the bound, read whole into Bytes
    QByteArray Bytes;
    QString Refused;       // why a file Present was not read, in words for the log
};
// Reads FileName whole when it is a regular file (or a link to one) of at most MostBytes bytes.
// Anything else is refused before a byte of it is read: a larger file, and what is no regular
// file at all (a device such as /dev/zero, a FIFO, a folder, a socket), whose reading may never
// end or never begin. What the name stands for is looked at before it is opened, and it is
// opened so that the opening cannot wait, so the call never blocks.
TBoundedFile ReadFileBounded(const QString& FileName, qint64 MostBytes);
// The door every file of the program is read through: as above within the bound of Kind, a
// refusal naming the kind ("1,073,741,824 bytes, more than the 16,777,216 a Settings.ini can
// hold").
TBoundedFile ReadFileOfKind(const QString& FileName, TFileKind Kind);

// A file opened for reading piece by piece (a log, a large data file) through the same door: the
// name looked at first, opened without waiting, refused as ReadFileOfKind refuses; the file is
// open for blocking reads once it is known to be a regular file within its bound.
struct TOpenedFile {
    bool Present = false;         // something stands under the name
    std::unique_ptr<QFile> File;  // open when it may be read (or written)
    QString Refused;              // why a file Present was not opened, in words for the log
    int Errno = 0;                // the system's number of the failure, when the system failed
    TOpenedFile();
    TOpenedFile(TOpenedFile&&) noexcept;
    TOpenedFile& operator=(TOpenedFile&&) noexcept;
    ~TOpenedFile();
};
TOpenedFile OpenFileOfKind(const QString& FileName, TFileKind Kind);
// The error for a file the door did not open (What: "cannot read", "cannot open"): it names the
// file and says why in the door's words alone - what the name stands for ("not a regular file but
// a FIFO"), or the system's reason when the system refused - and nothing after them, so no caller
// adds a reason of its own that belongs to some other call. Its Reason() is that same why (the
// system's text when the system refused; none for a name with nothing under it).
EInOutError RefusedOpeningError(const TOpenedFile& Opened, const QString& What, const QString& FileName);

// Whether FileName is a regular file or a link to one, looked at without opening it: what a list
// of files to choose from offers (never a FIFO, a device or a folder, which hold no data).
bool IsRegularFile(const QString& FileName);

// The door a file is opened through for writing in place (a log, a marker, a page written line
// by line; a data file is written safely, tvSafeWrite.h): the name is looked at first, and what is
// no regular file (or link to one) is refused before it is opened, as a read refuses it ("not a
// regular file but a FIFO"): a FIFO, whose opening would wait for a reader without end, a device,
// a folder. The opening cannot wait, and what was opened is looked at again. When File is not
// open, Refused says why in words for the log (the system's reason when the system refused, its
// number in Errno). Extra adds to the file's open mode (QIODevice::Unbuffered).
TOpenedFile OpenFileForWriting(const QString& FileName, TWriteOpening How, QIODevice::OpenMode Extra = {});

// The routines of the data files take the caller's open text file by this name.
using PTextFile = TTextFile*;
