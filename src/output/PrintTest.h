#pragma once
// The printer test page.

// Set once a printer test has been printed since the program started.
extern bool PrinterTestDone;
// Prints the printer test page and marks the test as done.
void PrintTest();
