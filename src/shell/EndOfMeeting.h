#pragma once
// The end-of-meeting processing and the file-transfer progress the main window passes on.

#include <QtGlobal>

// The end-of-meeting reports; marks the meeting as processed (MeetingEndProcessed).
// LEAST FORM: filled by the results (src/results)
void ProcessEndOfMeeting();

// Progress of the log-file upload (the log-file window) and of the update check's download.
// LEAST FORM: filled by the main window (src/shell)
void LogFilesFTPOnWorkBegin(qint64 ExpectedBytes);
// LEAST FORM: filled by the main window (src/shell)
void LogFilesFTPOnWork(qint64 BytesSoFar);
// LEAST FORM: filled by the main window (src/shell)
void UpdateCheckFTPOnWorkBegin(qint64 ExpectedBytes);
// LEAST FORM: filled by the main window (src/shell)
void UpdateCheckFTPOnWork(qint64 BytesSoFar);
