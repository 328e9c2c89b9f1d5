#pragma once
// Blank sign-in forms for the meeting: lines for the chosen personal fields, then a row per
// chosen class with empty columns for the frequencies and the transponder number.

// Asks for the fields, classes and number of sheets and prints them; the classes come from the
// driver database, or (when asked) from the meeting's race rows.
void PrintSignInSheets();
