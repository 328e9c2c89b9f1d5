#pragma once
// Rounds and races named in the meeting's own words, the suspect-lap test, and a few small
// texts and look-ups of the race screens and results.

#include "model/DataLinesAndTexts.h"

#include <QChar>
#include <QString>
#include <cstdint>

class TResizeRunRace;

// The round's name: the final word (with ", Leg " and the leg from the second leg) for a final
// round; the round word and the round for a class run in rounds ('R'); else the heat word and
// the round.
QString GetRoundDescription(int Round, QChar RaceMethod);

// The race's name: its class, and unless it is an enduro race its group, round or final (and
// leg) and its race number within the round.
QString GetRaceDescription(const TResizeRunRace& Race);

// True when Lap lies strictly between the two suspect-lap bounds above Reference (the upper one
// only when set); never while suspect laps are ignored.
bool IsSuspectLap(int32_t Reference, int32_t Lap);


// The lowest preference set number from 1 to 98 that has no file yet; 99 when all have one.
// Kind 'P' only; any other kind gives 0.
uint16_t GetNextPreferenceFileNumber(QChar Kind);

// The note of the results display that Race was read back from its file.
void PrtRst(const TResizeRunRace& Race, QString& StatusMessage1);
