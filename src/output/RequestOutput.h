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
// carries no boxes, and when it was left by another button than OK: what was ticked in a
// dialog the user cancelled chooses nothing.
QString RequestOutputGetResult(TCustomDialogForm* Dialog, const QString& Current);
// The ticked letters of Dialog (as RequestOutputGetResult gives them) become the preference
// PrinterDestinationAll, and the output tool button shows them at once. A dialog left by
// another button than OK changes nothing.
void RequestOutputTakeResult(TCustomDialogForm* Dialog);
// Asks for the destinations: Letters is PrinterDestinationAll, or the ticked letters after OK;
// true after OK. The preference itself is left as it is.
bool RequestOutputDestination(QString& Letters);
