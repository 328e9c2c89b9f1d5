#pragma once
// The marshals of the next race on the main screen.

#include "model/MainScreenView.h"

// The marshal box as it is prepared: its caption and the grid's heading row.
TMarshalsDisplay MarshalsBoxDisplay();
// Prepares the main screen's marshal grid (MarshalsBoxDisplay).
void SetupMarshals();
// Decides and shows who marshals the next race: Marshal 0 all, else that one; Speak also calls.
// Until the marshalling rules are filled in the box gets its headings and its caption, and
// nobody is called.
// LEAST FORM: filled by the marshals (src/progression)
void DisplayMarshals(int Marshal, bool Speak);
