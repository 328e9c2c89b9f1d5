#pragma once
// One car's two rows in a race grid.

#include <cstdint>

class TResizeRunRace;
class TtvStringGrid;
class TtvTextCells;
struct TPreferences;

// Fills grid rows 2 GridRow - 1 and 2 GridRow with car Car of Race under Settings: its number
// and flag or ID, name, transponder, frequency, specs and personal best. An empty slot is
// blanked but still gets its name cell. NamesOnly leaves the number, flag and transponder
// cells alone. Selected is accepted from callers and changes nothing here.
void DisplayDriverRaceRows(TResizeRunRace* Race, uint16_t Car, uint16_t GridRow, bool Selected, bool NamesOnly,
                           const TPreferences& Settings, TtvTextCells& Grid);
void DisplayDriverRaceRows(TResizeRunRace* Race, uint16_t Car, uint16_t GridRow, bool Selected, bool NamesOnly,
                           const TPreferences& Settings, TtvStringGrid& Grid);
