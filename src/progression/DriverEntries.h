#pragma once
// The driver entries of the race rows and the running order: whether a round re-sorts them
// (regrade rounds), an entry's start method, the identification shown for a car, and the moving
// of driver entries between the entries, a gathered list and the setup screen's buffer.

#include "model/DriverPasteBuffer.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TPreferences;
class TResizeDriver;
class TResizeRunRace;
class TResizeTempDriver;

// The place of Round in the settings' list of regrade rounds; 0 when it is none (or Round is 0).
uint16_t CheckIfRegraded(uint16_t Round);

// The start method letter of running-order entry OverallRace (0: OverallRaceNumber): its own
// letter, or the race row's when it is 'D'. A Race whose StMth is still unresolved gets it
// filled in and keeps it. In a final ('I', 'Q', 'S', 'U' and 'i' become 'G'); whether a race is
// a final goes by the running order for the race screen's race and by the race's own round
// count for any other race.
QChar GetStartMethod(TResizeRunRace* Race, int OverallRace);

// The identification of car Slot followed by three blanks: with DisplayID its first ID when
// not 0, else its flag. For the race screen's race the ID comes from the entries of RaceRow
// and the flag from the settings; for another race both come from the race.
QString GetIDValue(uint8_t Slot, uint16_t RaceRow, const TResizeRunRace& Race);

// Moves one driver entry by Letter between the entries (RaceRow, Slot), the gathered List and
// DriverBuffer; Position is a list position, a count or a buffer index by letter:
//   'T' list Position := entry; its OldPos the slot       'F' entry := list Position (Grids2 kept)
//   'S' list Position and Position + Slot swapped (Slot 0 counts as 1)
//   'R' list Position := Position + 1, its round results too
//   'B' entry blanked, given the lowest grid place the row's other slots leave free
//   'D' / 'U' entry := the same slot of the next / previous row
//   'd' / 'I' entry := the slot Position (0: 1) after / before it
//   't' a copy of the entry appended to DriverBuffer
//   'f' entry := DriverBuffer element Position (from 0; a negative one is 0), which leaves it
//   'e' entry := the last DriverBuffer element, which leaves it
// 'f' and 'e' with nothing to take, and any other letter, do nothing. 'T', 'F', 'S' and 'R'
// without a List show "Invalid pointer passed to MoveDrs" and move nothing.
void MoveDrs(int Position, uint16_t RaceRow, uint16_t Slot, QChar Letter, TResizeTempDriver* List);
