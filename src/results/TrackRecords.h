#pragma once
// Track records and personal bests.

// Set once the selected fastest-times file has been read into the track-record lists.
extern bool TrackRecordsLoaded;

// Reads the selected fastest-times file into the track-record lists. Full: the lists are
// emptied first and every personal best of the meeting's entries is set; otherwise only the
// personal bests still missing are filled.
// LEAST FORM: filled by the results (src/results)
void LoadTrackRecords(bool Full);
// Empties the in-memory track-record lists.
void ClearTrackRecords();
