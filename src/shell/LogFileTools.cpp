/*
 * Looks after the session log files: it deletes old ones by age, builds the sorted list of earlier
 * logs, reduces a log to a short summary, and names and uploads an archive of logs. A list item is
 * a nine-digit key followed by the file name; GatherLogFiles builds it, and LogFileOfItem and
 * LogFileDisplayText take it apart by position, so the key's width binds the three together. The
 * summary works the same way by text: SummariseLogLine recognises fixed phrases of the log, and
 * SummaryItemStyle recognises the items it made. An upload needs a sender's name for the archive
 * name, and the server check is a separate call from the upload itself.
 */
#include "shell/LogFileTools.h"
#include "kit/tvTextFile.h"

#include "kit/tvClock.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvFTP.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "kit/tvVariableBinding.h"
#include "model/GlobalData.h"
#include "progression/RequestData.h"
#include "shell/BootFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>
#include <algorithm>

QString LogSenderName;

namespace {

constexpr int ReferenceDays = 3650;
constexpr int SameDayCharacters = 19;

void LogFileToolsLog(const QString& Name, const QString& Text) { LogText(Name, Text); }

// Deletes the files of Folder matching Pattern that are older than Days.
void DeleteOlderThan(const QDir& Folder, const QString& Pattern, double Days, bool ClearReadOnly)
{
    // The moment is taken once, so all the files of one sweep are measured against the same time,
    // however long the deletions take.
    const QDateTime Now = NowDateTime();
    const QFileInfoList Files =
        Folder.entryInfoList({Pattern}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& File : Files) {
        // A link may point anywhere: neither it nor what it points to is ours to remove.
        if (File.isSymLink())
            continue;
        // Age in days with a fraction: a file last written 36 hours ago is 1.5 days old, stays
        // with a limit of 1.5 and goes with a limit of 1. A file dated in the future has a
        // negative age and stays under any limit of zero or more.
        const double Age = double(File.lastModified().msecsTo(Now)) / (24.0 * 3600.0 * 1000.0);
        if (Age <= Days)
            continue;
        QFile Target(File.absoluteFilePath());
        // A read-only file cannot be removed on Windows, so the write permission is added first.
        // CleanupOldLogFiles asks for this with the logs but not with the archives, so a read-only
        // archive ends in the error message there.
        if (ClearReadOnly)
            Target.setPermissions(Target.permissions() | QFileDevice::WriteOwner);
        if (!Target.remove())
            PopupError(QStringLiteral("Error deleting: ") + File.absoluteFilePath() + QStringLiteral(" - ") +
                       Target.errorString());
    }
}

QString ThousandsText(qint64 Value) { return QLocale(QLocale::English).toString(Value); }

} // namespace

void CleanupOldLogFiles(const QString& Folder, double ZipDays, double LogDays)
{
    const QString Name = QStringLiteral("CleanupOldLogFiles");
    LogEnter(Name);
    const QDir Dir(Folder.isEmpty() ? QFileInfo(GetLogFileName()).absolutePath() : Folder);
    TCustomDialogForm* Wait = PopupLock(QStringLiteral("Cleanup Log Files"), false);
    DeleteOlderThan(Dir, QStringLiteral("*.zip"), ZipDays, false);
    DeleteOlderThan(Dir, QStringLiteral("*.log"), LogDays, true);
    if (Wait != nullptr)
        Wait->CloseLock();
    LogExit(Name);
}

quint32 PackedFileDateTime(const QDateTime& Time)
{
    // The fields do not overlap, so comparing two packed values compares the times. 2024-03-05
    // 14:30:10 has year 44, month 3, day 5, hour 14, minute 30 and half-seconds 5, which gives
    // 1483043781. A year before 1980 counts as 0, and two times in the same two-second step pack
    // alike.
    const QDate D = Time.date();
    const QTime T = Time.time();
    return (quint32(std::max(0, D.year() - 1980)) << 25) | (quint32(D.month()) << 21) | (quint32(D.day()) << 16) |
           (quint32(T.hour()) << 11) | (quint32(T.minute()) << 5) | quint32(T.second() / 2);
}

QString LogFileSortKey(const QDateTime& FileTime, const QDateTime& Reference)
{
    // Both values are widened before the subtraction, so a file newer than the moved reference
    // gives a negative number, which the clamp makes 0, instead of wrapping round. With file and
    // reference both at 2024-01-01 00:00 the reference moves to 2033-12-29 and the key is
    // 326893568. A newer file has a larger packed time, hence a smaller key.
    const qint64 Difference =
        qint64(PackedFileDateTime(Reference.addDays(ReferenceDays))) - qint64(PackedFileDateTime(FileTime));
    // Kept to nine digits so that the key's width, which the display text relies on, never changes.
    const qint64 Key = std::clamp<qint64>(Difference, 0, 999999999);
    return QStringLiteral("%1").arg(Key, LogFileSortKeyLength, 10, QLatin1Char('0'));
}

QStringList GatherLogFiles(const QString& Folder, const QString& CurrentLogName, const QDateTime& Reference)
{
    const QString Name = QStringLiteral("CompressLogFile");
    QStringList Hidden;
    const QFileInfoList Files = QDir(Folder).entryInfoList({QStringLiteral("*.log")},
                                                           QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& File : Files) {
        const QString FileName = File.fileName();
        LogFileToolsLog(Name, QStringLiteral("checking ") + FileName);
        if (FileName.startsWith(QLatin1Char('.')) || FileName == CurrentLogName || FileName == BootLogName) {
            LogFileToolsLog(Name, QStringLiteral("skipped ") + FileName);
            continue;
        }
        LogFileToolsLog(Name, QStringLiteral("adding ") + FileName);
        const QDateTime Time = File.lastModified();
        LogFileToolsLog(Name, QStringLiteral("age ") + Time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        const QString Item = LogFileSortKey(Time, Reference) + FileName;
        Hidden.append(Item);
        LogFileToolsLog(Name, QStringLiteral("added ") + Item);
        LogFileToolsLog(Name, QStringLiteral("List.Count= ") + QString::number(Hidden.size()));
    }
    // The keys have equal width, so plain text order is also number order; files with the same key
    // fall into name order.
    Hidden.sort();
    return Hidden;
}

QString LogFileOfItem(const QString& HiddenItem) { return HiddenItem.mid(LogFileSortKeyLength); }

QString LogFileDisplayText(const QString& HiddenItem)
{
    // Skips the key, the prefix and one character after it. The two equals signs become two
    // blanks, not one, so everything behind them keeps its column.
    QString Text = HiddenItem.mid(LogFilePrefix.size() + LogFileSortKeyLength + 1);
    const int Equals = Text.indexOf(QStringLiteral("=="));
    if (Equals >= 0)
        Text.replace(Equals, 2, QStringLiteral("  "));
    return Text;
}

QList<int> SimilarLogFiles(const QStringList& DisplayItems, int Current)
{
    QList<int> Similar;
    if (Current < 0 || Current >= DisplayItems.size())
        return Similar;
    // Item Current is part of the result. A text shorter than 19 characters is compared whole, so
    // it matches only texts that equal it.
    const QString Day = DisplayItems.at(Current).left(SameDayCharacters);
    for (int i = 0; i < DisplayItems.size(); ++i)
        if (DisplayItems.at(i).left(SameDayCharacters) == Day)
            Similar.append(i);
    return Similar;
}

void SummariseLogLine(QString Line, TLogSummary& Summary)
{
    // Counted before the time prefix is cut off, so that the progress follows the line as it was
    // read. The tests below do not exclude each other: one line may add several items.
    // "12:34:56.789--=== Log file closed" has its dashes at 12, loses 14 characters, and adds "Log
    // file closed".
    Summary.CharactersRead += Line.size();
    ++Summary.Lines;
    // The time prefix of a record ends with the first "--".
    const int Dashes = Line.indexOf(QStringLiteral("--"));
    if (Dashes >= 0 && Dashes <= 12)
        Line.remove(0, Dashes + 2);
    const QString RaceStart = QStringLiteral("RunRaceStart         : starting:");
    const QString Exception = QStringLiteral("LogBugReport         : exception message :");
    const QString TimeLogged = QStringLiteral("MainForm.ScreenTimers : === Logging current time-");
    if (Line.contains(QStringLiteral("GDI")))
        Summary.Items.append(Line.mid(10));
    if (Line.startsWith(QStringLiteral("=== Log file created")) || Line.startsWith(QStringLiteral("=== Log file appended")) ||
        Line.startsWith(QStringLiteral("=== Log file closed")))
        Summary.Items.append(Line.mid(4));
    if (Line.startsWith(RaceStart)) {
        Summary.Items.append(QStringLiteral("Race started: ") + Line.mid(RaceStart.size() - 1));
        ++Summary.Races;
    }
    if (Line.startsWith(Exception)) {
        Summary.Items.append(QStringLiteral("ERROR:"));
        Summary.Items.append(Line.mid(Exception.size() + 1));
        ++Summary.Errors;
    }
    if (Line.startsWith(TimeLogged))
        Summary.Items.append(QStringLiteral("Time logged at: ") + Line.mid(TimeLogged.size()));
}

TLogSummary SummariseLogFile(const QString& Path, const std::function<bool(qint64 CharactersRead)>& GoOn)
{
    TLogSummary Summary;
    Summary.Items << QStringLiteral("Summary of log file: ") << QFileInfo(Path).fileName();
    TOpenedFile Opened = OpenFileOfKind(Path, TFileKind::Log);
    // A log that cannot be opened still gives a usable result: the reason as an item, then totals
    // of zero. When GoOn stops the reading, the line just read is already counted. An empty GoOn
    // lets the reading run to the end of the file.
    if (Opened.File) {
        QTextStream In(Opened.File.get());
        QString Line;
        while (In.readLineInto(&Line)) {
            SummariseLogLine(Line, Summary);
            if (GoOn && !GoOn(Summary.CharactersRead)) {
                Summary.Stopped = true;
                break;
            }
        }
    } else {
        Summary.Items.append(QStringLiteral("Unable to read: ") + Path);
    }
    // The leading "=" is a mark for SummaryItemStyle, which strips it and makes the item bold; it
    // is not meant to be seen.
    Summary.Items << QStringLiteral("=Fatal program errors found: ") + QString::number(Summary.Errors)
                  << QStringLiteral("=Races started: ") + QString::number(Summary.Races)
                  << QStringLiteral("=Lines read: ") + ThousandsText(Summary.Lines);
    return Summary;
}

TSummaryItemStyle SummaryItemStyle(const QString& Item)
{
    TSummaryItemStyle Style{Item, false, false};
    if (Item.startsWith(QStringLiteral("Log file created")) || Item.startsWith(QStringLiteral("Log file closed")) ||
        Item.startsWith(QStringLiteral("Log file appended")) || Item == QStringLiteral("ERROR:")) {
        Style.Bold = true;
        Style.Red = true;
    } else if (Item.startsWith(QLatin1Char('='))) {
        Style.Text = Item.mid(1);
        Style.Bold = true;
    }
    return Style;
}

QString FilterSenderName(const QString& Name)
{
    // "Joe's R/C Club!" becomes "Joes RC Club". Accented letters are dropped too, so a name may
    // come out empty although something was typed; TakeLogSenderName then asks again.
    QString Kept;
    for (const QChar C : Name)
        if ((C >= QLatin1Char('A') && C <= QLatin1Char('Z')) || (C >= QLatin1Char('a') && C <= QLatin1Char('z')) ||
            (C >= QLatin1Char('0') && C <= QLatin1Char('9')) || C == QLatin1Char(' ') || C == QLatin1Char('_') ||
            C == QLatin1Char('-'))
            Kept.append(C);
    return Kept.trimmed();
}

QString TakeLogSenderName()
{
    // The name is set from OwnerName at each call, so a name typed earlier in the session is not
    // kept when OwnerName filters to nothing: the question comes again. Only an accepted text that
    // survives the filter or a cancel ends the loop.
    LogSenderName = FilterSenderName(OwnerName);
    while (LogSenderName.isEmpty()) {
        QString Typed;
        if (!RequestData(QStringLiteral("Please enter the name of your club (or your own name), to identify your log files:"),
                         QStringLiteral("Sender of Log Files"), QLatin1Char('T'), TtvBinding(Typed))) {
            // Cancelled: the signed-in user's name still tells the maker whose logs these are.
            LogSenderName = FilterSenderName(WindowsUserName);
            if (LogSenderName.isEmpty())
                LogSenderName = QStringLiteral("Unknown");
            break;
        }
        LogSenderName = FilterSenderName(Typed);
    }
    return LogSenderName;
}

QString MakeLogArchiveName(const QString& Sender, const QDateTime& Now)
{
    return JoinPath(LogFolder, LogFilePrefix + QStringLiteral(" from ") + Sender.trimmed() + QStringLiteral(" == Zipped ") +
                                   FormatDateTimeCode(QLatin1Char('F'), Now) + QStringLiteral(".zip"));
}

QString LogArchiveComment() { return ExeVersion + QLatin1Char('.') + ExeRelease; }

bool CheckLogServerAvailable(const QString& Version)
{
    const QString Name = QStringLiteral("CheckLogServerAvailable");
    LogEnter(Name);
    TtvFTP FTP;
    if (!FTP.Connect(QLatin1Char('L'), 0)) {
        LogFileToolsLog(Name, QStringLiteral("failed to connect to read availability."));
        PopupError(LogServerUnreachableText);
        return false;
    }
    // Set before the first Get, since both answers are read into memory; the limit is 65536 bytes.
    const TScopedFTPLimit Limit(FTP.MemoryDownloadLimit, LogServerAnswerLimit);
    QBuffer Off;
    Off.open(QIODevice::ReadWrite);
    // An off file too long to read is there all the same: the server refuses logs, and the
    // reason shown is the limit that stopped its download.
    const bool OffThere = FTP.Get(LogServerOffFile, Off, 0);
    if (OffThere || FTP.OverLimit()) {
        const QString Reason = OffThere ? QString::fromUtf8(Off.data()) : FTPErrorText(FTP);
        FTP.Disconnect();
        PopupError(QStringLiteral("Sending of Log Files is currently unavailable.\r\n\r\nReason is:\r\n\r\n") + Reason);
        return false;
    }
    // A missing off file is the normal case and means that logs are accepted, so the check goes on
    // to the version in spite of the wording logged here.
    LogFileToolsLog(Name, QStringLiteral("failed to get availability."));
    QBuffer Wanted;
    Wanted.open(QIODevice::ReadWrite);
    if (!FTP.Get(LogServerVersionFile, Wanted, 0)) {
        LogFileToolsLog(Name, QStringLiteral("failed to get version."));
        const QString Reason = FTPOverLimitText(FTP);
        FTP.Disconnect();
        PopupError(LogServerUnreachableText + Reason);
        return false;
    }
    FTP.Disconnect();
    const QString Least = QString::fromUtf8(Wanted.data()).trimmed();
    // The server's text is trimmed first, so that a line break at its end does not enter the
    // comparison. A version equal to the wanted one is accepted.
    if (CompareVersions(Version, QStringLiteral("<"), Least)) {
        PopupError(QStringLiteral("Program version: ") + Version + QStringLiteral(" is too old to upload log files."));
        return false;
    }
    LogExit(Name);
    return true;
}

bool UploadLogArchive(TtvFTP& FTP, const QString& ArchivePath, const std::function<void(const QString&)>& Show)
{
    const QString Name = QStringLiteral("TSendFileThread.Execute");
    const auto Tell = [&Show](const QString& Text) {
        if (Show)
            Show(Text);
    };
    LogFileToolsLog(Name, QStringLiteral("Connecting..."));
    Tell(QStringLiteral("Connecting..."));
    if (!FTP.Connect(QLatin1Char('L'), 0)) {
        Tell(QStringLiteral("Unable to connect to the Tarvex server - it is either unavailable, or your version is too "
                            "old to send logs."));
        return false;
    }
    LogFileToolsLog(Name, QStringLiteral("Connected"));
    Tell(QStringLiteral("Connected."));
    Tell(QStringLiteral("Sending compressed file...") + ArchivePath);
    LogFileToolsLog(Name, QStringLiteral("Sending..."));
    const QString Remote = QFileInfo(ArchivePath).fileName();
    const QString Temporary = QFileInfo(ArchivePath).completeBaseName() + QStringLiteral(".tmp");
    constexpr int LogUploadMessage = 1;
    // The file has its final name on the server only after the whole of it has arrived. A failed
    // Put skips the rename, and both failures are reported alike. The 1 given to Put is the value
    // by which the main window's transfer handlers tell a log upload from a download.
    const bool Sent = FTP.Put(ArchivePath, Temporary, LogUploadMessage) && FTP.Rename(Temporary, Remote);
    if (Sent) {
        Tell(QStringLiteral("Sent."));
    } else {
        LogFileToolsLog(Name, QStringLiteral("Sending of compressed log file failed."));
        Tell(QStringLiteral("Sending of compressed log file failed."));
    }
    FTP.Disconnect();
    return Sent;
}

void ShowLogPrivacyNote()
{
    const QString Bullets[] = {
        QStringLiteral("{nkeystrokes, mouse clicks, etc. used {bwithin Tarvex}b}n"),
        QStringLiteral("{nwhen loaded, Tarvex logs all filenames in the home directory and below}n"),
        QStringLiteral("{nthe directory component (e.g. \"New Meeting\" command) logs all directory names (but {bnot}b "
                       "files therein) that are displayed}n"),
        QStringLiteral("{nall data contained in your entry files, race results, database, point scores}n"),
        QStringLiteral("{nif an error was logged, the error logging component logs additional data, including free disk "
                       "space, your PC name, your user name}n"),
    };
    // The markers work in pairs: a "{b" is closed by "}b", and "{r", "{n" likewise, also when
    // nested as in the last sentence. Keep the pairs whole when changing the text.
    QString Text = QStringLiteral(
        "It needs to be noted that sending log files (Black Box files) involves sending information about your "
        "computer to Tarvex Software.\r\n\r\n{bAll information supplied is used only for solving Tarvex problems.}b "
        "Information is {bnot}b divulged, on-sold nor in any other way released.\r\n\r\nInformation in your log file "
        "includes:\r\n\r\n");
    for (const QString& Bullet : Bullets)
        Text += Bullet + QStringLiteral("\r\n");
    Text += QStringLiteral("\r\n{bAll}b data that is logged is included, unencrypted, in the log file and can be viewed by "
                           "users. There is {bno}b \"hidden\" data collected\r\n\r\n{r{bIf you have any concerns about the "
                           "above, please do not send your log files; contact Tarvex Software to discuss them.}b}r");
    PopupOk(Text);
}

void LogUserMessage()
{
    // The field opens with three blanks in it. A cancelled question writes nothing to the log.
    QString Note = QStringLiteral("   ");
    if (RequestData(QStringLiteral("Enter an explanatory message to be added to the Tarvex log file"),
                    QStringLiteral("Enter Message"), QLatin1Char('T'), TtvBinding(Note)))
        LogText(QStringLiteral("ToolsLogMessageClick"), QStringLiteral("=== USER: ") + Note);
}
