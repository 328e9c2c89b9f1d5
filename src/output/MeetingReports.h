#pragma once
// The meeting's printed reports that the after-race tasks send out on their own (the meeting
// schedule, the Christmas-tree result, the frequency-changes heading) and those of the Print menu.

#include <QChar>

class TPrintSystem;

// Prints the meeting schedule; sets MeetingSchedulePrinted.
// LEAST FORM: filled by the print system (src/output)
void PrintSchedule();

// Prints the Christmas-tree overall result of race row Row's class.
// LEAST FORM: filled by the print system (src/output)
void PrintChristmasTreeOverall(int Row);

// Prints into Job the heading of the frequency changes of race row Row's class.
// LEAST FORM: filled by the print system (src/output)
void PrintFreqChanges(int Row, TPrintSystem& Job);

// The reports of the main window's Print menu.
// LEAST FORM: filled by the print system (src/output)
void StartUserDefinedReports();
// Race results; Row 0 lets the operator choose.
// LEAST FORM: filled by the print system (src/output)
void PrintRaceResults(int Row);
// LEAST FORM: filled by the print system (src/output)
void PrintBumpUpsOverall(int Row);
// LEAST FORM: filled by the print system (src/output)
void PrintFTD();
// LEAST FORM: filled by the print system (src/output)
void PrintFTRecords();
// Prints driver point score file Number.
// LEAST FORM: filled by the print system (src/output)
void PrintDriverPScore(int Number);
// Uploads FileName of the meeting's reports folder, or every file there when it is empty.
// LEAST FORM: filled by the web files (src/output)
void UploadWebFilesToServer(const QString& FileName);
// The system's printer set-up dialog.
// LEAST FORM: filled by the print system (src/output)
void PrinterSetupDialog();
