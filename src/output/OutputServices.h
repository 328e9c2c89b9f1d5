#pragma once
// What the output routines need of the layers above them: the race result file reader and the
// finishing positions. The meeting layer fills them at start-up (InstallMeetingRoutines); unset,
// no race is read.

#include "kit/tvSeam.h"

#include <QString>
#include <functional>
#include <memory>

class TResizeRunRace;

struct TOutputServices {
    std::function<bool(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName)> LoadRaceResult;
    // Finishing positions of a race, worked out again with no options.
    std::function<void(TResizeRunRace& Race)> GetPos;
};

extern TSeam<TOutputServices> OutputServices;
inline void SetOutputServices(TOutputServices Services) { OutputServices.Set(std::move(Services)); }

// The calls the output routines make, each its neutral answer while unset.
namespace OutputCall {
// Race always holds a race afterwards; false when the file could not be read whole.
bool LoadRaceResult(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName);
void GetPos(TResizeRunRace& Race);
}  // namespace OutputCall
