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
