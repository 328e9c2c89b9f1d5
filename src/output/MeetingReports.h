#pragma once
// The meeting's printed reports of the Print menu not yet in units of their own.

#include <QChar>
#include <QString>

// The reports of the main window's Print menu.
// LEAST FORM: filled by the print system (src/output)
void StartUserDefinedReports();
// Race results; Row 0 lets the operator choose.
// LEAST FORM: filled by the print system (src/output)
void PrintRaceResults(int Row);
// Uploads FileName of the meeting's reports folder, or every file there when it is empty.
// LEAST FORM: filled by the web files (src/output)
void UploadWebFilesToServer(const QString& FileName);
// The system's printer set-up dialog.
// LEAST FORM: filled by the print system (src/output)
void PrinterSetupDialog();
