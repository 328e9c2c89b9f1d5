#pragma once
// The output destination check boxes that a request dialog may carry, and the "Printout
// Destination" dialog made of them.

#include <QString>

class TCustomDialogForm;

// Adds the twelve destination boxes and "Allow multiple selections" at the left of Dialog's user
// area, ticked from the preference PrinterDestinationAll; their width.
int RequestOutputAddCheckBoxes(TCustomDialogForm* Dialog);
// The destination letters the ticked boxes of Dialog say, in the order P, P, P, S, D, H, F, C,
// J, Q, ?, R; only the first ticked box counts without multiple selection. Current when Dialog
// carries no boxes.
QString RequestOutputGetResult(TCustomDialogForm* Dialog, const QString& Current);
// Asks for the destinations: Letters is PrinterDestinationAll, or the ticked letters after OK.
// The preference itself is left as it is.
void RequestOutputDestination(QString& Letters);
