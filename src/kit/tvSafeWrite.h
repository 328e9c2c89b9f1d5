#pragma once
// Writing a data file so that the file under its name is always complete: the new contents go
// to a temporary file beside it, which is flushed to the disk; only then may the caller keep a
// copy of the old file (its rollback copy), and the temporary file takes the old one's place in
// one rename. A failure or an exception at any step before that rename leaves the old file as
// it was and removes the temporary file. Every data file of the program is written this way.

#include "kit/tvTextFile.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>

// Writes the new contents; a failure raises (EInOutError, or whatever the caller's data raises).
using TSafeWriteBody = std::function<void(QIODevice& Device)>;
using TSafeTextBody = std::function<void(TTextFile& File)>;
// Runs after the new contents are on the disk and before they replace the old file.
using TBeforeReplace = std::function<void()>;

// Writes FileName anew through Body. The new file keeps the permissions of the file it replaces.
// Raises EInOutError (with the result code of the failure) when the temporary file cannot be
// made, written, flushed or renamed; Body's own exceptions pass through unchanged.
void SafeWriteFile(const QString& FileName, const TSafeWriteBody& Body, const TBeforeReplace& BeforeReplace = {});
// The same for a text file written line by line.
void SafeWriteTextFile(const QString& FileName, const TSafeTextBody& Body, const TBeforeReplace& BeforeReplace = {},
                       TTextFile::TTextEncoding Encoding = TTextFile::TTextEncoding::Ansi);
// Copies Source onto Destination the same way; the copy keeps Source's modification time.
// Raises EInOutError when Source cannot be read or Destination not written.
void SafeCopyFile(const QString& Source, const QString& Destination, const TBeforeReplace& BeforeReplace = {});
// Gives From the name To in one step, replacing a file To; From stays as it was when that fails,
// and the system's text of the failure goes to ErrorText.
bool RenameOverFile(const QString& From, const QString& To, QString* ErrorText = nullptr);

// Removes the temporary files that the writes of processes no longer running left below Folder
// (its sub-folders too): a write cut short by a crash or a power cut leaves one. Files of a
// process that still runs stay. Gives the names removed.
QStringList RemoveStaleTemporaryFiles(const QString& Folder);
