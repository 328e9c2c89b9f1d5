#pragma once
// The meeting folder and Meeting.ini, which remembers it from one run to the next: one section
// [Meeting] with the key SaveDirectory, relative to the version data area when the folder lies
// inside it.

#include <QString>

inline const QString MeetingIniName = QStringLiteral("Meeting.ini");

// Where the meeting's reports go: SaveDirectory and the [Directories] FileOutput name.
extern QString MeetingReportsDirectory;

// Sets SaveDirectory from Meeting.ini [Meeting] SaveDirectory (relative to the version data area
// unless it is absolute; the meeting results root when the key is missing), and
// MeetingReportsDirectory with it.
void ReadMeetingIni();
// Writes SaveDirectory to Meeting.ini (relative when it lies inside the version data area). The
// file is replaced only by a complete new one; false, after telling the user, when it could not
// be written.
bool WriteMeetingIni();
