#pragma once
// The end-of-meeting reports: from the menu and after the last race's results.

#include <QString>

// The driver database, summary, point scores, track records, reminders, web files and settings
// backup at the end of a meeting; marks the meeting as processed (MeetingEndProcessed).
void ProcessEndOfMeeting();

// The file in the meeting folder that tells the raced drivers' meeting counts were raised, so a
// second run of the reports (early from the menu, then at the end) does not raise them again.
inline const QString MeetingCountsRaisedFileName = QStringLiteral("MeetingCountsRaised.txt");
