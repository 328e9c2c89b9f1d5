#pragma once
// The marshals of the next race on the main screen. Least form until the marshalling rules are
// in place: the box gets its headings and its caption, and nobody is called.

// Prepares the main screen's marshal grid.
void SetupMarshals();
// Decides and shows who marshals the next race: Marshal 0 all, else that one; Speak also calls.
void DisplayMarshals(int Marshal, bool Speak);
