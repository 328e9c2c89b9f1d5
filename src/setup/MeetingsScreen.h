#pragma once
// The meeting setup screen, where a meeting's race rows, entries, running order, fees and
// practice sessions are set up and corrected.

// The page the screen opens at; it keeps the page last shown.
extern int SetupPageIndex;
inline constexpr int SetupRaceDataPage = 0;
inline constexpr int SetupDriversPage = 1;

// LEAST FORM: filled by meeting setup (src/setup)
// Opens and prepares the screen at SetupPageIndex (prepares it again when it is open); true only
// for a driver-only screen closed with OK. Until the screen is built it shows nothing.
bool ShowMeetingsScreen(bool DriverOnly, bool SortPreview);
