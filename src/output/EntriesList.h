#pragma once
// The list of every entry of the meeting in surname order, with club, fee, IDs and class.

// Prints the list to the destinations of PrinterDestinationAll.
void PrintAllEntries();
