#pragma once
// The one comment that follows a car's result: disqualified, black flag, track record, fastest
// time of the day, personal best, personal best of the day or did not finish.

#include <QString>
#include <cstdint>

class TResizeRunRace;

// The comment on car Car of Race: the printed text of the settings (Printing) or the text of the
// speech item. UseEstimates judges the car's estimated laps and time instead of its result;
// CheckDNF lets a timed race's car that stopped before the race time be commented. Empty, or
// starting with one blank. A result equal to a mark holds it; the marks of the day and the
// personal bests need a round after the first.
QString GetDriverCommentString(TResizeRunRace& Race, uint16_t Car, bool Printing, bool UseEstimates, bool CheckDNF);
