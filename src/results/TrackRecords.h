#pragma once
// Track records and personal bests: the selected fastest-times file read into the track-record
// lists and the entries' personal bests, the meeting merged into it, and its personal bests
// printed.

#include <QChar>

class TPrintSystem;
class TResizeRunRace;

// Set once the selected fastest-times file has been read into the track-record lists.
extern bool TrackRecordsLoaded;

// Reads the selected fastest-times file. Full: the lists are emptied first, each block's first
// record becomes its track record and every personal best found for a meeting entry is set.
// Otherwise only entries without a personal best (PbLaps below 0) get one. A block of a class
// the meeting runs on another layout gives no personal bests. A record that cannot be read
// stops the load and leaves TrackRecordsLoaded false; a missing file is de-selected.
void LoadTrackRecords(bool Full);
// Empties the class, laps, layout and time lists; durations, holders and dates stay.
void ClearTrackRecords();

// What UpdateTrackRecords does: 'F' merges the meeting's results (its temporary file) into the
// selected file, 'C' creates the selected file with heading and description only, 'P' prints
// the personal bests of the selected file into the job.
using TTrackRecordsUpdateMode = QChar;
inline constexpr char16_t TRACK_RECORDS_MERGE = u'F';
inline constexpr char16_t TRACK_RECORDS_CREATE = u'C';
inline constexpr char16_t TRACK_RECORDS_PRINT = u'P';

// 'F' writes the new file whole or not at all: a line that cannot be read leaves the file as it
// was, takes no rollback copy and names the line. The rollback copy of the old file is taken
// just before the new file replaces it. 'F' and 'P' reload the lists afterwards.
void UpdateTrackRecords(TTrackRecordsUpdateMode Mode, TPrintSystem* Job);
// Creates the selected file empty and marks the lists loaded.
void FtsCreate();

// Each car of a ranked race takes the track record of its class (or other class), duration and
// layout when it did more laps, or as many in less time, than the holder; a record without an
// entry yet claims a free one.
void UpdateFTS(const TResizeRunRace& Race);
