#include "setup/MeetingFolder.h"

#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvFolderChooser.h"
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/ShellServices.h"
#include "output/OutputDestination.h"
#include "results/MeetingSummary.h"
#include "setup/MeetingSetupServices.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString Meeting = QStringLiteral("Meeting");
const QString SaveDirectoryKey = QStringLiteral("SaveDirectory");
// The longest relative folder written, as the file has always allowed.
constexpr int MaxRelativeFolder = 999;
// "New Meeting Setup aborted".
constexpr int NoticeNewMeetingAborted = 13;

QString MeetingIniFile() { return JoinPath(VersionDataArea, MeetingIniName); }

// A new reports folder may now be the local-network folder, where HTML reports must not go.
void SetReportsDirectory()
{
    MeetingReportsDirectory = JoinPath(SaveDirectory, FileOutput);
    CheckPrintDestination();
}

QString WithoutTrailingDelimiter(QString Folder)
{
    while (Folder.size() > 1 && Folder.endsWith(QLatin1Char('/')))
        Folder.chop(1);
    return Folder;
}
} // namespace

namespace {

// The folder a damaged Meeting.ini still seems to name: its SaveDirectory line before the damage
// (a power cut leaves NUL bytes after the text); empty when none can be made out.
QString FolderNamedByDamagedMeetingIni(const QString& FileName)
{
    const TBoundedFile File = ReadFileOfKind(FileName, TFileKind::MeetingIni);
    if (!File.Read)
        return QString();
    const QByteArray Text = File.Bytes.left(File.Bytes.indexOf('\0') < 0 ? File.Bytes.size() : File.Bytes.indexOf('\0'));
    for (QByteArray Line : Text.split('\n')) {
        Line = Line.trimmed();
        const QByteArray Key = SaveDirectoryKey.toLatin1() + '=';
        if (Line.startsWith(Key) && Line.size() > Key.size())
            return QString::fromUtf8(Line.mid(Key.size())).trimmed();
    }
    return QString();
}

// What was done with a Meeting.ini whose meeting cannot be found.
struct TMeetingIniSetAside {
    bool Tried = false;  // it was to be set aside
    QString Kept;
    QString NotKept;
};

// A Meeting.ini whose meeting cannot be found: told in the log and a box naming the file, what
// is wrong with it (Why), what was done with it and the folder it named; the meeting results
// root is used.
void TellMeetingNotFound(const QString& Why, const TMeetingIniSetAside& Done, const QString& Named)
{
    LogText(QStringLiteral("ReadMeetingIni"), Why + (Done.Tried ? QStringLiteral("; ") + SetAsideText(Done.Kept, Done.NotKept, true) : QString())
                                                 + QStringLiteral("; the meeting results root is used: ") + SaveResultsRoot
                                                 + (Named.isEmpty() ? QString() : QStringLiteral("; it named ") + Named));
    PopupWarning(Why + QStringLiteral(".\r\n") + (Done.Tried ? SetAsideText(Done.Kept, Done.NotKept) + QStringLiteral("\r\n") : QString())
                 + (Named.isEmpty() ? QString() : QStringLiteral("It named the meeting folder:\r\n") + Named + QStringLiteral("\r\n"))
                 + QStringLiteral("The meeting results root is used:\r\n") + SaveResultsRoot
                 + QStringLiteral("\r\nTo open your meeting, use Load in the meeting setup (or the start-up wizard's old meeting choice)."));
}

// A Meeting.ini that cannot be read: kept aside, so that the next write succeeds, and told.
void TellDamagedMeetingIni(const TIniFile& Ini, const QString& Named)
{
    const QString FileName = MeetingIniFile();
    TMeetingIniSetAside Done;
    Done.Tried = true;
    Done.Kept = SetAsideDamagedFile(FileName, &Done.NotKept);
    TellMeetingNotFound(FileName + QStringLiteral(" could not be read (") + Ini.ReadRefused() + QLatin1Char(')'), Done, Named);
}

} // namespace

bool ReadMeetingIni(QString* Named)
{
    const TIniFile Ini(MeetingIniFile(), TFileKind::MeetingIni);
    if (Ini.ReadFailed()) {
        const QString Folder = FolderNamedByDamagedMeetingIni(MeetingIniFile());
        if (Named != nullptr)
            *Named = Folder;
        SaveDirectory = SaveResultsRoot;
        SetReportsDirectory();
        TellDamagedMeetingIni(Ini, Folder);
        return false;
    }
    QString Value = Ini.ReadString(Meeting, SaveDirectoryKey, QString()).trimmed();
    Value.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A value of delimiters alone names no folder, as a blank one does: taken whole it would keep
    // the meeting's files at the top of the file system.
    const QString Folder = Value.count(QLatin1Char('/')) == Value.size()
                               ? QString()
                               : WithoutTrailingDelimiter(Value.startsWith(QLatin1Char('/')) ? Value : JoinPath(VersionDataArea, Value));
    // A Meeting.ini that names no meeting folder there is (cut short, or its folder gone) is told
    // as a damaged one is: the meeting would be dropped without a word, and a folder made under a
    // name cut short. It is left as it is: its folder may come back (a drive put in again), and
    // the next meeting opened writes it anew.
    if (QFileInfo::exists(MeetingIniFile()) && (Folder.isEmpty() || !QFileInfo(Folder).isDir())) {
        if (Named != nullptr)
            *Named = Folder;
        SaveDirectory = SaveResultsRoot;
        SetReportsDirectory();
        TellMeetingNotFound(MeetingIniFile() + (Folder.isEmpty() ? QStringLiteral(" names no meeting folder")
                                                                 : QStringLiteral(" names a meeting folder that does not exist")),
                            TMeetingIniSetAside{}, Folder);
        return false;
    }
    SaveDirectory = Folder.isEmpty() ? SaveResultsRoot : Folder;
    SetReportsDirectory();
    LogText(QStringLiteral("ReadMeetingIni"), SaveDirectory);
    return true;
}

bool WriteMeetingIni()
{
    const QString Prefix = JoinPath(VersionDataArea, QString());
    const QString Value =
        SaveDirectory.startsWith(Prefix) ? SaveDirectory.mid(Prefix.size()).left(MaxRelativeFolder) : SaveDirectory;
    TIniFile Ini(MeetingIniFile(), TFileKind::MeetingIni);
    // Damaged since it was read: kept aside, and written anew (its one key is the one written).
    if (Ini.ReadFailed()) {
        const QString Kept = SetAsideDamagedFile(MeetingIniFile());
        LogText(QStringLiteral("WriteMeetingIni"), MeetingIniFile() + QStringLiteral(" could not be read (") + Ini.ReadRefused()
                                                      + QStringLiteral("), kept as ") + Kept);
        if (!Kept.isEmpty())
            Ini = TIniFile::Anew(MeetingIniFile());
    }
    Ini.WriteString(Meeting, SaveDirectoryKey, Value);
    return WriteIniChanges(Ini, QStringLiteral("WriteMeetingIni"));
}

void SetMeetingFolder(const QString& Folder)
{
    SaveDirectory = WithoutTrailingDelimiter(Folder);
    SetReportsDirectory();
    WriteMeetingIni();
}

bool OpenMeetingFolder(bool NewMeeting)
{
    QString Folder = SaveDirectory;
    const bool Chosen =
        NewMeeting ? GetDirectory(QStringLiteral("{bEach new meeting requires a separate folder in which to store entries, "
                                                 "results, etc..}b"),
                                  Folder, NowDateTime().toString(QStringLiteral("yyyyMMdd")), QStringLiteral("F"))
                   : GetDirectory(QStringLiteral("Select folder from which to load results, entries, etc.. for the meeting"),
                                  Folder, QString(), QString());
    if (!Chosen) {
        ShowMeetingNotice(NoticeNewMeetingAborted, QString());
        return false;
    }
    // A new meeting starts empty: in a folder that holds one, a save would write it over that.
    if (NewMeeting && QFile::exists(EntriesFileName(WithoutTrailingDelimiter(Folder)))) {
        PopupError(EntriesExistInFolderText(WithoutTrailingDelimiter(Folder)));
        return false;
    }
    SetMeetingFolder(Folder);
    TMeetingSetupServices& Services = SetupServices();
    Services.ForgetMonitorResultRaces();
    if (NewMeeting) {
        Services.InitEnt(false);
        Services.UpdateCurrentResults(false);
    } else {
        Services.LoadMeetingData(false);
    }
    return true;
}

void TidyAfterNewMeeting()
{
    SetupServices().CleanOutHTMLviaLANFolder();
    // The next import of online entries starts afresh for the new meeting.
    QFile::remove(JoinPath(TempFiles, LastImportDataName));
}

void ReloadMeeting()
{
    MeetingDataLoaded = false;
    SetupServices().LoadMeetingData(false);
}

TCopyEntriesOutcome CopyEntriesFromOldMeeting()
{
    const QString Name = QStringLiteral("CopyOldEntriesClick");
    LogEnter(Name);
    if (!MeetingDataLoaded) {
        PopupError(NoMeetingSetUpText);
        return TCopyEntriesOutcome::NotDone;
    }
    enum { Copy = 0, CopyAndSort = 1 };
    bool Cancelled = false;
    const int Choice = PopupAskRadio(QStringLiteral("Copy Entries from Old Meeting. Select old meeting folder."),
                                     QStringLiteral("This loads driver and race entries from a previous meeting. \r\n"
                                                    "NO RESULTS DATA ARE LOADED NOR ENTRY FEES."),
                                     QStringLiteral("Copy,Copy and sort drivers by previous results,Cancel"), &Cancelled);
    if (Cancelled || (Choice != Copy && Choice != CopyAndSort))
        return TCopyEntriesOutcome::NotDone;
    // Only into a meeting that has not been saved: its own entries would be lost.
    if (QFile::exists(EntriesFileName(SaveDirectory))) {
        PopupError(EntriesAlreadyExistText);
        return TCopyEntriesOutcome::NotDone;
    }
    QString Old = SaveDirectory;
    if (!GetDirectory(QStringLiteral("Select folder of old meeting:"), Old, QString(), QString()))
        return TCopyEntriesOutcome::FolderCancelled;

    const QString Current = SaveDirectory;
    SaveDirectory = WithoutTrailingDelimiter(Old);
    TMeetingSetupServices& Services = SetupServices();
    // Looked at before anything is read, so that a missing file is told once, as a warning.
    if (!QFile::exists(EntriesFileName(SaveDirectory))) {
        AddStatusBarMessage(QStringLiteral("Warning - no entries have yet been made in folder: ") + SaveDirectory, QString());
        MeetingDataLoaded = false;
        SaveDirectory = Current;
        return TCopyEntriesOutcome::NoOldEntries;
    }
    Services.LoadEntries(false, SaveDirectory);
    if (Choice == CopyAndSort)
        WriteSummary(QLatin1Char('S'));
    MeetingDateText = FormatDateTimeCode(QLatin1Char('I'), NowDateTime());
    MeetingDescription.clear();
    SaveDirectory = Current;
    ClearCopiedEntryFees();
    LogTextNumber(Name, QStringLiteral("OverallRaceNumber="), OverallRaceNumber);
    return TCopyEntriesOutcome::Copied;
}

void ClearCopiedEntryFees()
{
    for (int Row = 1; !RaceData->Name.GetValue(Row).trimmed().isEmpty(); ++Row) {
        const int Slots = RaceEntries->Name.GetLength(Row);
        for (int Slot = 1; Slot <= Slots; ++Slot) {
            RaceEntries->EntryFees.SetValue(Row, Slot, 0.0);
            RaceEntries->EntryFeeOwed.SetValue(Row, Slot, false);
            RaceEntries->Promoted.SetValue(Row, Slot, 0);
            RaceEntries->HasRaced.SetValue(Row, Slot, 0);
        }
    }
}

bool ChangeEntryTime()
{
    LogEnter(QStringLiteral("ChangeEntryTime"));
    // The text is "hh:mm dd/mm/yyyy": the dialog starts from its date.
    const QString Answer = SetupServices().WhatDateTime(QStringLiteral("Enter time and date to be used for entry creation"),
                                                        MeetingDateText.section(QLatin1Char(' '), 1));
    if (Answer.isEmpty())
        return false;
    MeetingDateText = Answer;
    return true;
}
