#pragma once
// The meeting folder and Meeting.ini, which remembers it from one run to the next: one section
// [Meeting] with the key SaveDirectory, relative to the version data area when the folder lies
// inside it. Also the meeting-level commands of the setup screen without their window part:
// a new or an old meeting folder, reloading the meeting, copying an old meeting's entries, and
// the meeting date.

#include "model/InstallationFolders.h"

#include <QString>

inline const QString MeetingIniName = QStringLiteral("Meeting.ini");
// The online import's record of what it has imported, in the temporary files folder.
inline const QString LastImportDataName = QStringLiteral("LastImportData.dat");

// Sets SaveDirectory from Meeting.ini [Meeting] SaveDirectory (the meeting results root when the
// key is missing or blank), and MeetingReportsDirectory with it. A value beginning with "/" is
// the whole path; any other is relative to the version data area. "\" is read as "/", so a
// folder written on Windows still reads. A Meeting.ini that cannot be read (damaged, or no file)
// is set aside as "Meeting.ini.damaged" (or the next free name), the meeting results root is
// used, and a log line and a box name the file and that folder and tell the user to use Load;
// false then, with the folder the damaged file still seems to name in Named (empty when none can
// be made out). A Meeting.ini that names no folder that exists (no key, a blank value, a value cut
// short, a folder gone) is told the same way and left as it is; false, with the folder it names.
// With no Meeting.ini the meeting results root is used without a word.
bool ReadMeetingIni(QString* Named = nullptr);
// Writes SaveDirectory to Meeting.ini: relative when it begins with the version data area and a
// delimiter (letter case counts), else whole. The file is replaced only by a complete new one;
// false, after telling the user, when it could not be written.
bool WriteMeetingIni();
// Makes Folder the meeting folder: SaveDirectory, MeetingReportsDirectory and Meeting.ini.
void SetMeetingFolder(const QString& Folder);

// Lets the operator choose the folder of a new meeting (made below the meeting results root,
// named by today's date) or of an old one, makes it the meeting folder and starts a new meeting
// there or loads the old one. False, after message 13, when the chooser was cancelled, and after
// an error when a new meeting's folder already holds a meeting's entries: nothing has changed
// then.
bool OpenMeetingFolder(bool NewMeeting);
// What a new meeting leaves behind of the previous one: the local-network pages and the online
// import's record.
void TidyAfterNewMeeting();
// Loads the meeting of SaveDirectory again.
void ReloadMeeting();

// The refusals of bringing entries into the current meeting from elsewhere.
inline const QString NoMeetingSetUpText = QStringLiteral("No meeting setup setup , use New");
inline const QString EntriesAlreadyExistText =
    QStringLiteral("Entries already exist in this directory. - Unable to load more entries");
// A new meeting, or the wizard's, is refused a folder that already holds a meeting's entries.
inline QString EntriesExistInFolderText(const QString& Folder)
{
    return QStringLiteral("Entries already exists in the folder selected: \r\n") + Folder;
}

enum class TCopyEntriesOutcome {
    NotDone,        // refused, or the operator cancelled the question
    FolderCancelled,
    NoOldEntries,   // the old folder holds no entries file: the meeting counts as not loaded
    Copied,
};
// Copies the race rows, entries and running order of an old meeting into the current meeting,
// which must be loaded and not yet saved; fees, debts, promotions and "has raced" marks are
// cleared, and the date is now. With the second choice the drivers of each class are ordered by
// their results at the old meeting.
TCopyEntriesOutcome CopyEntriesFromOldMeeting();
// Clears what a copied entry must not take into a new meeting: fees, debts, promotions and the
// mark of having raced, of every named race row.
void ClearCopiedEntryFees();

// Asks for the meeting date; true when it was changed (MeetingDateText).
bool ChangeEntryTime();
