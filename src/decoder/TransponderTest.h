#pragma once
// The transponder test windows as the main window's clock uses them.

#include <QChar>
#include <cstdint>

// 0 closed, 1 quick test open, 2 normal test open, 3 quick test closing for a race start,
// 5 close requested.
extern uint8_t TransponderTestState;
// 'Q' opens the quick test, 'A' the full test.
// LEAST FORM: filled by the decoder link (src/decoder)
void TestTransponders(QChar Kind);
// Speaks the drivers not yet seen in the quick test.
// LEAST FORM: filled by the decoder link (src/decoder)
void CallUncheckedDrivers();
// Set once a transponder test has been run since the program started.
extern bool TransponderTestDone;
