#pragma once
// The output destination check boxes that a request dialog may carry.

#include <QString>

class TCustomDialogForm;

// Adds the output destination check boxes at the left of Dialog's user area; their width.
// LEAST FORM: filled by the print system (src/output)
int RequestOutputAddCheckBoxes(TCustomDialogForm* Dialog);
// The destination letters the check boxes of Dialog say.
// LEAST FORM: filled by the print system (src/output)
QString RequestOutputGetResult(TCustomDialogForm* Dialog, const QString& Current);

// Asks for the printout destination; the letters chosen, or the current ones when cancelled.
// The setting itself is not changed.
// LEAST FORM: filled by the print system (src/output)
QString RequestOutputDestination();
// Corrects a printout destination that clashes with the local-network output.
// LEAST FORM: filled by the print system (src/output)
void CheckPrintDestination();
