#include "model/RunRaceTables.h"

#include <algorithm>

namespace {

// The highest car index an array may hold.
constexpr int MaximumRows = 65535;

}  // namespace

void TResizeRunRaceDriver::Clear()
{
    TARVEX_RUN_RACE_DRIVER_COLUMNS(TARVEX_CLEAR_COLUMN)
}

void TResizeRunRaceDriver::CopyTo(TResizeRunRaceDriver* pvDestn) const
{
    if (!pvDestn || pvDestn == this)
        return;
    TARVEX_RUN_RACE_DRIVER_COLUMNS(TARVEX_COPY_WHOLE_COLUMN)
    // The whole copy passes over rows that hold only position 0, the car's starting value;
    // write those once more. A row the source lacks reads 0 and is left alone, so that the
    // destination's cars beyond the source keep their rows as the whole copy leaves them: only
    // the source's own rows need a look.
    const int Rows = std::min(RaceTimes.GetLength(), MaximumRows);
    for (int Car = 1; Car <= Rows; ++Car) {
        const int32_t StartValue = RaceTimes.GetValue(Car, 0);
        if (StartValue != 0)
            pvDestn->RaceTimes.SetValue(Car, 0, StartValue);
    }
}

bool TResizeRunRaceDriver::HasSectorTime(int Car) const
{
    for (int Lap = 0; Lap <= SectorTimes.GetLength(Car); ++Lap) {
        const int32_t Time = SectorTimes.GetValue(Car, Lap);
        if (Time != 0 && Time != TIMES_END_MARK)
            return true;
    }
    return false;
}

void TResizeRunRaceDriver::MarkTimesEnd(int Car, int Laps)
{
    RaceTimes.SetValue(Car, Laps + 1, TIMES_END_MARK);
    // A car that never passed the sector gets no sector list at all: a mark would make one of
    // a zero per lap in the stored result.
    if (!HasSectorTime(Car))
        return;
    // An earlier copy's mark stays where a sector read was missed since: it would end the
    // sector times there. A missed read is no time, not an end.
    const int LastLap = std::min(Laps, SectorTimes.GetLength(Car));
    for (int Lap = 0; Lap <= LastLap; ++Lap)
        if (SectorTimes.GetValue(Car, Lap) == TIMES_END_MARK)
            SectorTimes.SetValue(Car, Lap, 0);
    SectorTimes.SetValue(Car, Laps + 1, TIMES_END_MARK);
}

void TResizeRunRaceHistory::Clear()
{
    TARVEX_RUN_RACE_HISTORY_COLUMNS(TARVEX_CLEAR_COLUMN)
}

void TResizeRunRaceHistory::CopyTo(TResizeRunRaceHistory* pvDestn) const
{
    if (!pvDestn || pvDestn == this)
        return;
    TARVEX_RUN_RACE_HISTORY_COLUMNS(TARVEX_COPY_WHOLE_COLUMN)
}

TResizeRunRace::TResizeRunRace()
{
    Drivers.push_back(std::make_unique<TResizeRunRaceDriver>());
}

TResizeRunRace::~TResizeRunRace() = default;

void TResizeRunRace::Clear()
{
    CleanResult.Clear();
    for (const std::unique_ptr<TResizeRunRaceDriver>& Team : Drivers)
        if (Team)
            Team->Clear();
    History.Clear();
    TmpClean.Clear();
#define TARVEX_RESET_VALUE(Type, Value, Initial) Value = Initial;
    TARVEX_RUN_RACE_HEADER_VALUES(TARVEX_RESET_VALUE)
#undef TARVEX_RESET_VALUE
}

void TResizeRunRace::CopyTo(TResizeRunRace* pvDestn) const
{
    if (!pvDestn || pvDestn == this)
        return;
    CleanResult.CopyTo(&pvDestn->CleanResult);
    if (!Drivers.empty()) {
        // The destination gets a table wherever it lacks one, rather than leaving the caller to
        // make them first (a missing one would be written through a null table).
        pvDestn->Drivers.resize(Drivers.size());
        for (size_t Element = 0; Element < Drivers.size(); ++Element) {
            if (!pvDestn->Drivers[Element])
                pvDestn->Drivers[Element] = std::make_unique<TResizeRunRaceDriver>();
            if (Drivers[Element])
                Drivers[Element]->CopyTo(pvDestn->Drivers[Element].get());
        }
    }
    History.CopyTo(&pvDestn->History);
    TmpClean.CopyTo(&pvDestn->TmpClean);
#define TARVEX_ASSIGN_VALUE(Type, Value, Initial) pvDestn->Value = Value;
    TARVEX_RUN_RACE_HEADER_VALUES(TARVEX_ASSIGN_VALUE)
#undef TARVEX_ASSIGN_VALUE
}
