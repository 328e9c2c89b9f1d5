#pragma once
// Opening the meeting of the current meeting folder: its entries, then what the race result
// files say about the races already run.

#include "kit/tvSeam.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// Loads the meeting of SaveDirectory: the entries file (a folder without one starts a new
// meeting there, said on the status bar unless Quiet), then the state of the races already run
// from the race result files, with OverallRaceNumber on the race after the last one run (1 when
// none). Quiet shows no wait box, status text or question.
void LoadMeetingData(bool Quiet);
// A quiet load asks nothing, so a damaged newest result whose backup copy could be brought back
// is not told by it at once: the next load that may ask offers the copy, and that question is all
// the operator is told of it. When no such load came (the start-up wizard closed, another meeting
// opened), this tells it now; nothing when nothing is left to tell.
void TellResultsLeftUntold();

// The parts of the meeting that GetRD rebuilds from the race result files, one bit each.
using TMeetingReloadParts = uint8_t;
inline constexpr TMeetingReloadParts ReloadMeetingState = 2;         // everything, and the next race
inline constexpr TMeetingReloadParts ReloadTrackRecords = 4;
inline constexpr TMeetingReloadParts ReloadFastestOfDay = 8;
inline constexpr TMeetingReloadParts ReloadPersonalBests = 64;
inline constexpr TMeetingReloadParts ReloadPersonalBestsOfDay = 128;

// Reads every race result file of the meeting folder again and rebuilds Parts from them. Newest
// and SecondNewest get the two highest result file numbers found (0 for none). A file that
// cannot be read is left out, and the status bar names it. Quiet shows no wait box and asks
// nothing. With ReloadMeetingState, OverallRaceNumber is the race of the newest file (0 when that
// race is not in the running order, or is left as the operator's choice of the next race when
// no race row matches it).
void GetRD(TMeetingReloadParts Parts, uint16_t& Newest, uint16_t& SecondNewest, bool Quiet);

// Told of each race result file a meeting load reads from disk.
using TMeetingRaceFileRead = std::function<void(const QString& FileName)>;
extern TSeam<TMeetingRaceFileRead> MeetingRaceFileRead;

// While one lives, GetRD keeps each race result it reads, and the next GetRD takes the kept
// race instead of reading the file again, as long as the file, the entries file and the settings
// the reading depends on are as they were. The boot holds one from the start-up wizard's look at
// the meeting to the load of it, so that each file is read once.
class TKeptRaceResults {
public:
    TKeptRaceResults();
    ~TKeptRaceResults();
    TKeptRaceResults(const TKeptRaceResults&) = delete;
    TKeptRaceResults& operator=(const TKeptRaceResults&) = delete;

    // The races kept, by file name.
    struct TStore;

private:
    std::unique_ptr<TStore> FStore;
    TStore* FPrevious;
};
