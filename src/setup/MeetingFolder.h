#pragma once
// The meeting folder and Meeting.ini.

// Sets SaveDirectory from Meeting.ini [Meeting] SaveDirectory (relative to the version data area
// unless it names a drive).
void ReadMeetingIni();
