#pragma once
// The membership receipt printout.

// Prints membership receipts from a whole copy of DriverDatabase, deleting drivers from the copy
// only.
void PrintMembershipReceipts();
