#pragma once
// Track records and personal bests.

class TResizeRunRace;

// Set once the selected fastest-times file has been read into the track-record lists.
extern bool TrackRecordsLoaded;

// Reads the selected fastest-times file into the track-record lists. Full: the lists are
// emptied first and every personal best of the meeting's entries is set; otherwise only the
// personal bests still missing are filled.
// LEAST FORM: filled by the results (src/results)
void LoadTrackRecords(bool Full);
// A ranked race's winner takes the track record of its class, duration and layout when he did
// more laps, or as many in less time, than the holder.
// LEAST FORM: filled by the results (src/results)
void UpdateFTS(const TResizeRunRace& Race);
// Empties the in-memory track-record lists.
void ClearTrackRecords();
