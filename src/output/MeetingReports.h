#pragma once
// The Print menu's printer set-up.

// The system's printer set-up dialog.
// LEAST FORM: filled by the print system (src/output)
void PrinterSetupDialog();
