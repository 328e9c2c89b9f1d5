#pragma once
// Writing a data file so that the file under its name is always complete: the new contents go
// to a temporary file beside it, which is flushed to the disk; only then may the caller keep a
// copy of the old file (its rollback copy), and the temporary file takes the old one's place in
// one rename. A failure or an exception at any step before that rename leaves the old file as
// it was and removes the temporary file. Every data file of the program is written this way.

#include "kit/tvExceptions.h"
#include "kit/tvTextFile.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Writes the new contents; a failure raises (EInOutError, or whatever the caller's data raises).
using TSafeWriteBody = std::function<void(QIODevice& Device)>;
using TSafeTextBody = std::function<void(TTextFile& File)>;
// Runs after the new contents are on the disk and before they replace the old file.
using TBeforeReplace = std::function<void()>;

// Writes FileName anew through Body. The new file keeps the permissions of the file it replaces.
// A folder under the name is refused before anything is written; a link that leads to a regular
// file keeps leading to it (that file is written anew), any other link is replaced. Raises
// EInOutError (with the result code of the failure) when the temporary file cannot be made,
// written, flushed or renamed; Body's own exceptions pass through unchanged.
void SafeWriteFile(const QString& FileName, const TSafeWriteBody& Body, const TBeforeReplace& BeforeReplace = {});
// The same for a text file written line by line.
void SafeWriteTextFile(const QString& FileName, const TSafeTextBody& Body, const TBeforeReplace& BeforeReplace = {},
                       TTextFile::TTextEncoding Encoding = TTextFile::TTextEncoding::Ansi);
// A file written anew in steps, as a text file kept open while its lines are added: the new
// contents go to a temporary file beside it and Commit puts them in the file's place as
// SafeWriteFile does (ModificationTime, when valid, becomes the new file's). A session that ends
// without Commit, or whose Commit failed, leaves the old file as it was (no file at all when there
// was none) and removes the temporary file. The constructor and Commit raise EInOutError; a write
// to Device that fails makes Device's writes fail from then on, with the system's reason as its
// errorString(). A folder under the name is refused by the constructor, unless the caller moves
// it aside before the replace (its BeforeReplace).
enum class TFolderInPlace { Refused, MovedAsideBeforeReplace };
class TSafeWriteSession {
public:
    explicit TSafeWriteSession(const QString& FileName, TFolderInPlace Folder = TFolderInPlace::Refused);
    ~TSafeWriteSession();
    TSafeWriteSession(const TSafeWriteSession&) = delete;
    TSafeWriteSession& operator=(const TSafeWriteSession&) = delete;

    QIODevice& Device();
    void Commit(const TBeforeReplace& BeforeReplace = {}, const QDateTime& ModificationTime = QDateTime());

private:
    struct TParts;
    std::unique_ptr<TParts> F;
};

// What the user is told of a failed write: Lead, which names the file, and on the next line the
// operating system's reason for the failure ("No space left on device", "Read-only file
// system"), or the error's own message when the system gave none. Every box that tells of a
// failed write words it so.
QString WriteFailureText(const QString& Lead, const EInOutError& Error);

// A write made again and again (a copy of the running race at every lap, the crash state at
// every change, the entries after each race): its failure is told the first time, and again
// only once a write of it has succeeded since (or the failure is another file's), so a disk that
// stays full is not told of at every try.
class TRepeatedWrite {
public:
    // The write of FileName failed: true when this failure is to be told.
    bool Failed(const QString& FileName)
    {
        const bool Told = FFailing && FFileName == FileName;
        FFailing = true;
        FFileName = FileName;
        return !Told;
    }
    // A write succeeded: true when the writes before it had failed.
    bool Succeeded()
    {
        const bool Were = FFailing;
        FFailing = false;
        FFileName.clear();
        return Were;
    }
    bool Failing() const { return FFailing; }

private:
    bool FFailing = false;
    QString FFileName;
};

// Copies Source onto Destination the same way; the copy keeps Source's modification time.
// Source is read through the door as a file of Kind (a FIFO, a device, a folder or a file larger
// than its kind can hold is refused at once, with the reason). Raises EInOutError when Source
// cannot be read or Destination not written.
void SafeCopyFile(const QString& Source, TFileKind Kind, const QString& Destination, const TBeforeReplace& BeforeReplace = {});

// The names a file is set aside under, the first choice first: Number counts from 1.
using TKeptNames = std::function<QString(int Number)>;
// Name Number of a family of names that begins with First: First itself, then First with
// " (2)", " (3)" ... before its extensions ("Race Result01 (2).BRS", "Race Result03 (2).int.BRS").
QString NumberedFileName(const QString& First, int Number);
// The most names tried before a file is not set aside (far more than a folder ever keeps).
inline constexpr int MostKeptNames = 1000;
// Moves what stands under FileName (a file, a FIFO, a folder, a link) aside under the first of
// Kept(1), Kept(2), ... under which nothing stands. A name is taken in one step that fails when
// it is taken, so nothing kept before is ever written over. The name kept; empty when nothing
// stands under FileName, or when it could not be moved (ErrorText, when given, says why).
QString SetAsideUnderFreeName(const QString& FileName, const TKeptNames& Kept, QString* ErrorText = nullptr);
// Puts a copy of Source (read as a file of Kind) in the place of FileName, which could not be
// read: the copy is written whole and flushed beside FileName first; only then is what stands
// under FileName kept under the first free name of Kept (SetAsideUnderFreeName) and the copy
// takes its place, so the name never stands empty and nothing kept before is written over. The
// name the old file is kept under (empty when there was none). Raises EInOutError, FileName as
// it was, when Source cannot be read, the copy not written or the old file not kept.
QString RestoreCopyInPlaceOf(const QString& Source, TFileKind Kind, const QString& FileName, const TKeptNames& Kept);
// Gives From the name To in one step, replacing a file To; From stays as it was when that fails,
// and the system's text of the failure goes to ErrorText.
bool RenameOverFile(const QString& From, const QString& To, QString* ErrorText = nullptr);

// Removes the temporary files that the writes of processes no longer running left below Folder
// (its sub-folders too): a write cut short by a crash or a power cut leaves one. Files of a
// process that still runs stay. Gives the names removed.
QStringList RemoveStaleTemporaryFiles(const QString& Folder);
