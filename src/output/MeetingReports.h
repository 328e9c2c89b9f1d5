#pragma once
// The meeting's printed reports that the after-race tasks send out on their own: qualifying
// lists, the meeting schedule, combined results and the frequency-changes heading.

#include <QChar>

class TPrintSystem;

// Prints the qualifying list of race row Row's class.
// LEAST FORM: filled by the print system (src/output)
void PrintQual(int Row);

// Prints the meeting schedule; sets MeetingSchedulePrinted.
// LEAST FORM: filled by the print system (src/output)
void PrintSchedule();

// Prints the combined result of race row Row's class over its rounds (Kind 'R') or final legs
// ('L'); Final false gives the progressive (interim) result.
// LEAST FORM: filled by the print system (src/output)
void PrintCombinedResult(QChar Kind, int Row, bool Final);

// Prints the Christmas-tree overall result of race row Row's class.
// LEAST FORM: filled by the print system (src/output)
void PrintChristmasTreeOverall(int Row);

// Prints into Job the heading of the frequency changes of race row Row's class.
// LEAST FORM: filled by the print system (src/output)
void PrintFreqChanges(int Row, TPrintSystem& Job);

// The reports of the main window's Print menu.
// LEAST FORM: filled by the print system (src/output)
void PrintGrids();
// LEAST FORM: filled by the print system (src/output)
void PrintQualLists();
// LEAST FORM: filled by the print system (src/output)
void PrintLegAggnLists();
// LEAST FORM: filled by the print system (src/output)
void PrintRoundAggnLists();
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
