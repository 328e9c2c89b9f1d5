#pragma once
// What the program does with its session log files as a whole: removing old ones at start-up,
// listing the logs of earlier sessions, summarising one, packing chosen ones into an archive and
// uploading it to the maker's server. The log-file window (SendLogFilesForm) draws what these
// return.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TtvFTP;

// The sender's name of this session's log uploads: never empty once taken; part of a file name.
extern QString LogSenderName;

// Deletes the "*.zip" files of Folder older than ZipDays and the "*.log" files older than LogDays
// (days with fraction, strictly older), read-only logs too. Each failed delete is reported and
// the scan goes on. Symbolic links are left alone. An empty folder means the current log's.
void CleanupOldLogFiles(const QString& Folder, double ZipDays, double LogDays);

// ---- The list of earlier logs ----

// A file time packed the file system's two-second way: years since 1980, month, day, hour,
// minute, seconds / 2 in one 32-bit value.
quint32 PackedFileDateTime(const QDateTime& Time);
// The sort key of a file: the packed reference (ten years after Reference) less the packed file
// time, nine digits, so that the text order is newest first.
QString LogFileSortKey(const QDateTime& FileTime, const QDateTime& Reference);
inline constexpr int LogFileSortKeyLength = 9;
// The hidden list: key + name of every "*.log" in Folder except hidden ones, CurrentLogName and
// "Boot.log", in text order. Reference is the program's start (the tests pass their own).
QStringList GatherLogFiles(const QString& Folder, const QString& CurrentLogName, const QDateTime& Reference);
// The file name of a hidden-list item.
QString LogFileOfItem(const QString& HiddenItem);
// The visible text of a hidden-list item: without key, prefix and blank, its first "==" blanked.
QString LogFileDisplayText(const QString& HiddenItem);
// Indexes of the visible items opened on the same day as item Current (their first 19
// characters agree); empty when Current is no item.
QList<int> SimilarLogFiles(const QStringList& DisplayItems, int Current);

// ---- The summary of one log ----

struct TLogSummary {
    QStringList Items;
    int Errors = 0;
    int Races = 0;
    qint64 Lines = 0;
    qint64 CharactersRead = 0;  // line breaks not counted; drives the progress bar
    bool Stopped = false;       // GoOn said stop
};
// Adds what one log line contributes to the summary.
void SummariseLogLine(QString Line, TLogSummary& Summary);
// Reads the log at Path line by line; GoOn is asked after every line (with the characters read
// so far) and ends the reading when it says false. The closing totals are added either way.
TLogSummary SummariseLogFile(const QString& Path, const std::function<bool(qint64 CharactersRead)>& GoOn = {});
// How the summary list draws an item.
struct TSummaryItemStyle {
    QString Text;
    bool Bold = false;
    bool Red = false;
};
TSummaryItemStyle SummaryItemStyle(const QString& Item);

// ---- Packing and sending ----

// Keeps only letters A-Z, a-z, digits, blank, "_" and "-", trimmed: the name goes into a file
// name on this machine and on the server.
QString FilterSenderName(const QString& Name);
// LogSenderName: OwnerName when it is set, else asked; never empty.
QString TakeLogSenderName();
// LogFolder / LogFilePrefix " from " sender " == Zipped " <date F> ".zip".
QString MakeLogArchiveName(const QString& Sender, const QDateTime& Now);
// The archive's comment: the running program's version.
QString LogArchiveComment();

// Whether the maker's server takes logs from program version Version now; tells the user why
// not.
bool CheckLogServerAvailable(const QString& Version);
// Uploads the archive through FTP (connected here with profile 'L') as "<name>.tmp", then renames
// it to its own name; Show gets each step's text. True when stored and renamed.
bool UploadLogArchive(TtvFTP& FTP, const QString& ArchivePath, const std::function<void(const QString&)>& Show);

// The privacy note shown before logs are sent.
void ShowLogPrivacyNote();
// Asks the user for a note and writes it into the log as "=== USER: " + note.
void LogUserMessage();

// Texts the window and the tests share.
inline const QString LogServerUnreachableText = QStringLiteral("Unable to connect to Tarvex FTP Server.");
inline const QString LogServerOffFile = QStringLiteral("SENDLOGFILESOFF");
inline const QString LogServerVersionFile = QStringLiteral("SENDLOGFILESVERSION");
// The most either of the two server files may bring: a reason for the user and a version.
inline constexpr qint64 LogServerAnswerLimit = 64 * 1024;
