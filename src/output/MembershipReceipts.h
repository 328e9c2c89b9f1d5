#pragma once
// Membership receipts for members of the driver database: one page each, with the fields the
// user chooses.

// Works on a copy of the driver database sorted by surname, without the drivers who have no
// membership number (ID1 0); asks for the drivers and fields, prints a receipt each and keeps
// the field choice in the preferences.
void PrintMembershipReceipts();
