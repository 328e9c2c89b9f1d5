#pragma once
// INI text files as the program has always kept them: "[Section]" lines, then "Key=Value"
// lines; section and key names compared without regard to case. The whole file is read when
// the object is made and changes stay in memory until UpdateFile writes it back whole (CR LF
// line ends, UTF-8 text; a value that is not UTF-8 is read as Windows-1252, so files from
// older installations still read).
//
// A file that exists but cannot be read is never written over: its values read as the
// defaults and UpdateFile refuses, so nothing stored in it is lost.

#include "kit/tvTextFile.h"

#include <QString>
#include <QStringList>
#include <memory>

class TIniFile {
public:
    // A file of Kind, read through the one door (ReadFileOfKind): a file larger than its kind can
    // hold, or a name that stands for no regular file (a device, a FIFO, a folder), is refused
    // before it is read, reads as the defaults and tells why in ReadRefused.
    TIniFile(const QString& FileName, TFileKind Kind);
    // A file to be written anew whole: nothing under the name is read, and UpdateFile puts the
    // new text in the place of whatever stands there (a file of any size, a link to a device).
    static TIniFile Anew(const QString& FileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;
    TIniFile(TIniFile&&) noexcept;
    TIniFile& operator=(TIniFile&&) noexcept;

    const QString& FileName() const { return FFileName; }
    // The file exists but could not be read (or was not an INI text); see above.
    bool ReadFailed() const { return FReadFailed; }
    // Why the file was not read, in words for the log; empty when it was (or was not there).
    const QString& ReadRefused() const { return FReadRefused; }

    QString ReadString(const QString& Section, const QString& Key, const QString& Default) const;
    // A value that is not an integer (decimal, or hexadecimal written "0x" or "$") gives Default.
    int ReadInteger(const QString& Section, const QString& Key, int Default) const;
    // An integer other than 0 is true; anything else gives Default.
    bool ReadBool(const QString& Section, const QString& Key, bool Default) const;
    // A decimal number written with "." or ","; anything else gives Default.
    double ReadFloat(const QString& Section, const QString& Key, double Default) const;

    // A line break in Value would start a new line of the file: it is written as a blank. A value
    // that begins or ends with a blank, or is itself enclosed in double quotes, is written
    // enclosed in double quotes, and a value so enclosed in the file reads without them, so that
    // every value reads back whole. A section name holding "]" raises EInOutError (the file
    // could not give it back); so do the other writers, which go through this one.
    void WriteString(const QString& Section, const QString& Key, const QString& Value);
    void WriteInteger(const QString& Section, const QString& Key, int Value);
    // "1" or "0".
    void WriteBool(const QString& Section, const QString& Key, bool Value);
    void WriteFloat(const QString& Section, const QString& Key, double Value);

    bool SectionExists(const QString& Section) const;
    bool ValueExists(const QString& Section, const QString& Key) const;
    // Names in the order of the file.
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& Section) const;
    void DeleteKey(const QString& Section, const QString& Key);
    void EraseSection(const QString& Section);
    // Forgets every section, key and comment: the next UpdateFile writes only what was written
    // after, so a file can be written anew whole.
    void Clear();

    // Changes not yet written.
    bool Modified() const { return FModified; }
    // Writes the file when anything changed; it is replaced only once the new text is complete.
    // Raises EInOutError when it cannot be written (also for a read-only file and a file that
    // could not be read).
    void UpdateFile();

private:
    struct TData;
    std::unique_ptr<TData> FData;
    void Load(const QByteArray& Bytes);

    QString FFileName;
    QString FReadRefused;
    bool FReadFailed = false;
    bool FModified = false;
};

// How a failed write of one of the program's own INI files is told.
enum class TIniWriteTelling { LogOnly, LogAndBox };
// The one way the program writes its own INI files: Ini's changes through UpdateFile; a failure
// is caught and told (a log line under Who naming the file and why, and an error box when asked)
// and gives false. Nothing is thrown.
bool WriteIniChanges(TIniFile& Ini, const QString& Who, TIniWriteTelling Telling = TIniWriteTelling::LogAndBox);

// Sets a file that exists but cannot be read aside beside itself, as FileName + ".damaged", or,
// when that name is taken by a copy kept before, the first free of ".damaged2", ".damaged3" ...
// (never over a copy kept before), so the next write under the name succeeds and nothing of it
// is lost. The name kept; empty when it could not be moved (ErrorText, when given, says why).
QString SetAsideDamagedFile(const QString& FileName, QString* ErrorText = nullptr);
// What SetAsideDamagedFile did, in words for a box ("It is kept as:" and a line with the name, or
// "It could not be set aside (" the reason ")"), or on one line for the log.
QString SetAsideText(const QString& Kept, const QString& NotKept, bool OneLine = false);

// What can still be read of an INI file that a write cut off by a power failure damaged: the
// whole lines before the first NUL byte of Damaged are written to FileName (in the place of what
// stands there, safely), when they are an INI text with at least one key. False, and FileName
// untouched, when Damaged holds no NUL, cannot be read within its kind's bound, or keeps nothing.
bool RestoreIniTextBeforeDamage(const QString& Damaged, const QString& FileName, TFileKind Kind);

// The integer of an INI value: decimal with an optional sign, or hexadecimal written "0x" or
// "$"; false (Value untouched) for anything else, or a number beyond 32 bits.
bool ParseIniInteger(const QString& Text, int& Value);
