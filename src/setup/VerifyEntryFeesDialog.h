#pragma once
// The verify view of the entry fees: every entry's calculated fee against its stored fee, the
// rows that differ in red. It changes nothing but what the code questions of the calculation
// change.

class TCustomDialogForm;
class TtvStringGrid;

// The dialog filled with the rows of the meeting; the caller shows and frees it.
TCustomDialogForm* MakeVerifyEntryFeesDialog();
// The grid of a dialog made by MakeVerifyEntryFeesDialog.
TtvStringGrid* VerifyEntryFeesGrid(TCustomDialogForm* Dialog);
// Shows the view until it is closed.
void VerifyEntryFees();
