#pragma once
// The end-of-meeting processing and the file-transfer progress the main window passes on.

#include <QtGlobal>

// The end-of-meeting reports; marks the meeting as processed (MeetingEndProcessed). Least form
// until the reports are in place: only the mark and the log.
void ProcessEndOfMeeting();

// Progress of the log-file upload (the log-file window) and of the update check's download.
// Least forms until those windows are in place: log.
void LogFilesFTPOnWorkBegin(qint64 ExpectedBytes);
void LogFilesFTPOnWork(qint64 BytesSoFar);
void UpdateCheckFTPOnWorkBegin(qint64 ExpectedBytes);
void UpdateCheckFTPOnWork(qint64 BytesSoFar);
