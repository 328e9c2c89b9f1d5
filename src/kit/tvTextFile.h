#pragma once
// A text file read and written line by line, as the data files of the program are: each line
// ends in CR LF when written; a reader takes CR LF or LF. Lines are in the data files' code page
// (Windows-1252) unless the file is opened as UTF-8; a UTF-8 reader takes a line that is not
// UTF-8 as Windows-1252, so files written before in the code page still read.
//
// A failure of the file raises EInOutError. The end of the file reads as the empty text.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>

class TTextFile {
public:
    enum class TTextEncoding { Ansi, Utf8 };

    explicit TTextFile(TTextEncoding Encoding = TTextEncoding::Ansi);
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    // Opening a file on disk; each raises EInOutError when the file cannot be opened.
    void OpenRead(const QString& FileName);
    void OpenWrite(const QString& FileName);  // creates or empties the file
    void OpenAppend(const QString& FileName);

    // Reading from or writing to a device the caller owns (an in-memory buffer, a socket).
    void Attach(QIODevice* Device);

    void Close();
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
    void Open(const QString& FileName, QIODevice::OpenMode Mode);
    [[noreturn]] void RaiseError(const QString& What) const;

    TTextEncoding FEncoding;
    std::unique_ptr<QIODevice> FOwned;
    QIODevice* FDevice = nullptr;
    QString FFileName;
};

// Every line of the code-page text file FileName, without line ends (CR LF or LF) and without the
// empty text after the last line end; empty when the file cannot be read, which Ok (when given)
// tells apart from an empty file.
QStringList ReadTextFileLines(const QString& FileName, bool* Ok = nullptr);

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

// The routines of the data files take the caller's open text file by this name.
using PTextFile = TTextFile*;
