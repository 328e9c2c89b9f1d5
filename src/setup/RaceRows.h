#pragma once
// Changes to the race rows that the meeting setup makes for the rest of the program.

// Deletes race row RaceRow: every later row moves up one place with its entries, the row's races
// leave the running order and its mark leaves every class's practice list. Notice tells the
// user when the next race moved.
// LEAST FORM: filled by meeting setup (src/setup)
void DeleteRace(int RaceRow, bool Notice);

// Refreshes the meeting setup screen when it is open (Full: every page, else the race rows).
// LEAST FORM: filled by meeting setup (src/setup)
void RefreshMeetingScreen(bool Full);
