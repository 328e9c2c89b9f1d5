#pragma once
// Re-seeding the drivers of a class by their results: ranking a gathered list, the places a
// number of races holds, writing the ranked drivers back into the class's race rows, and the
// whole re-seeding of one class.

#include "model/DataLinesAndTexts.h"

#include <QChar>
#include <QString>
#include <cstdint>

class TPrintSystem;
class TResizeInteger;
class TResizeMatchDriverInfo;
class TResizeTempDriver;

// The drivers of race row RaceRow: its slots 1 to MaximumCarsInRace whose name is not blank.
uint16_t CountDriversInRace(int RaceRow);
// Row's InEachGroupAfterSorting setting at Column.
int Iegas(int Row, int Column);

// True when the finals of race row RaceRow have more than one leg.
bool ChkWithLegs(int RaceRow);

// Ranks List in place, best first. Mode 'A' by RacePosition; other modes compare the round
// columns in turn (from the last for 'R'): more laps, then the lower time; times within half a
// millisecond tie and the next column decides, drivers tied throughout keep their order. Kind
// names the rounds whose results each driver's own list is first ordered by ('C' final legs,
// 'F' all, 'N'/'O' none, others the heats). Row is only logged; Flag and the two words are
// not used.
void SortQul(QChar Mode, QChar Kind, bool Flag, int Row, uint16_t Word1, uint16_t Word2,
             TResizeMatchDriverInfo& Match, TResizeTempDriver& List);

// How many drivers Races races of Row's class hold, seeded plainly or like finals (by the
// class's method).
uint16_t SortRepFit(int Row, int Races, bool Finals);

// Empties the race rows of Match's class and writes List back into them in list order, each
// row taking up to Counts[row] drivers into the slots that have a car flag (KeepFlags: each
// driver's old slot). Rows are walked by group letter, from the last letter with Mode 'R' or
// descending groups; Mode 'D' deals the drivers round robin, 'C' places them in Christmas-tree
// order. SeedingMode 1 also fills the Super Pole row after the class, 2 keeps the top final and
// the Super Pole rows as they are. A Round above 0 letters the groups again afterwards.
// False when the placing failed after the rows were emptied: the class is then put back as it
// was. A list without drivers is told and changes nothing.
bool PutBackDrivers(QChar Mode, int Round, bool KeepFlags, int SeedingMode, TResizeTempDriver& List,
                    TResizeMatchDriverInfo& Match, const TResizeInteger& Counts);

// Re-seeds the class of race row Row by its results for round Round: ranks them, gives the
// class as many groups as the ranking needs (asking the operator where a choice is due) and
// writes the drivers back, best into the top group. SeedingMode 0 plain, 1 before a Super Pole
// (which it adds), 2 after one. Frequency changes go into Job when given. 1 when the sort was
// abandoned or could not be done (the entries then stand as before), else 0.
int SortReplace(int& Row, bool SortInGroups, bool ReuseGathered, int SeedingMode, TPrintSystem* Job, int Round);
