#pragma once
// The marshals of the next race on the main screen.

// Prepares the main screen's marshal grid.
void SetupMarshals();
// Decides and shows who marshals the next race: Marshal 0 all, else that one; Speak also calls.
// Until the marshalling rules are filled in the box gets its headings and its caption, and
// nobody is called.
// LEAST FORM: filled by the marshals (src/progression)
void DisplayMarshals(int Marshal, bool Speak);
