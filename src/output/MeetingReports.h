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
// The system's printer set-up dialog.
// LEAST FORM: filled by the print system (src/output)
void PrinterSetupDialog();
