#pragma once
// The trace log: one text file per run into which every routine writes what it does. Each
// record is one line: the time of day "hh:nn:ss:zzz", "--" and the text, each line break in it
// written as the two characters "\n". Every thread writes through one lock; a failed write
// switches logging off for the rest of the run (after one error box) and the program goes on.
// A file is created with "== Not Closed" in its name and renamed "== Closed <date>" when
// closed; one that reaches LogMaxRecords records is closed and a new one begun.

#include "kit/tvSeam.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

// The writers; they never fail towards the caller and do nothing while logging is off.
void LogEnter(const QString& Name);
void LogExit(const QString& Name);
// Name filled with blanks to 20 characters, " : " and the text.
void LogText(const QString& Name, const QString& Text);
void LogTextNumber(const QString& Name, const QString& Text, int32_t Number);
void LogNumber(const QString& Name, uint64_t Number);

// Text read from a file that may be damaged or hostile, as a log line quotes it: in double quotes,
// at most LogQuoteLength characters of it, and for a longer text "..." and its length after the
// quotes, so that a line megabytes long never goes whole into the log. Line breaks show as "\n"
// as in every record.
inline constexpr int LogQuoteLength = 80;
QString LogQuoted(const QString& Text);

// Opens the log (appending to an existing file, else creating it with the header line) and
// switches logging on. A blank name means the default name in LogFolder:
// LogFilePrefix " Opened " <date F> "== Not Closed" LogFileExtension.
void LoggingInitialise(const QString& FileName = QString());
// Writes the closing lines with the reason, switches logging off and gives the file its closed
// name. A closed log is never overwritten: a name already taken gets " (2)", " (3)" ...
void LoggingClose(const QString& Reason);
// Copies a text file line by line into the log, every password in it shown as "********" (the
// value line after a comment line naming a password, or the value of a "Key=Value" line whose
// key names one). Progress, when given, is shown the first 8 characters of every hundredth line.
using TLogCopyProgress = std::function<void(const QString& Text)>;
void LoggingCopyToLogFile(const QString& FileName, const TLogCopyProgress& Progress = {});
// Writes the names of every file and folder below Folder into the log. Symbolic links are
// listed but never followed.
void LoggingLogDirectory(const QString& Folder);
// Records are gathered in memory and written out together: an error record (one that speaks of an
// error or an exception) at once with all before it, the others at the latest LogFlushIntervalMs
// after they were written, and all of them when the log is closed, at exit and on a crash.
inline constexpr int LogFlushIntervalMs = 100;
// Writes out the records gathered so far.
void LogFlush();
// The crash path's flush: writes the records gathered so far to Fd with raw writes and takes no
// lock, so a fatal signal's handler may call it.
void LogFlushFromCrash(int Fd);
// The full path of the current (or last) log file.
QString GetLogFileName();
// The first line of files created from now on.
void SetLogFileHeader(const QString& Header);

// Settings of the log, set by start-up, shut-down and the log-file tools.
extern std::atomic<bool> LoggingActive;
// The descriptor of the open log file, -1 while none is open. Only the crash path reads it: a
// fatal signal can write nothing but raw bytes to a descriptor.
extern std::atomic<int> LogFileDescriptor;
extern QString LogFolder;         // folder of default names; empty: the program's folder
extern QString LogFilePrefix;     // "BlackBox"
extern QString LogFileExtension;  // ".log"
// Records per file; in force only above 1000.
extern std::atomic<int64_t> LogMaxRecords;
inline constexpr int64_t LogMaxRecordsFloor = 1000;

// Shows the log's own failures to the user. It is always called on the main thread (the
// failure is posted there), never while the log lock is held; unset, it writes to stderr.
using TLogErrorRoutine = void (*)(const QString& Message);
extern TSeam<TLogErrorRoutine> LogErrorRoutine;
inline void SetLogErrorRoutine(TLogErrorRoutine Routine) { LogErrorRoutine.Set(Routine); }
