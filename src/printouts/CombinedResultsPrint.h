#pragma once
// The printed combined result of a class over its heats, final legs or rounds: one line a driver
// in the combined order with his result, points and dropped mark per heat, leg or round and his
// total, under a header that says how the results were combined and tie-broken.

#include "printouts/RaceResultsPrint.h"

#include <QChar>
#include <QStringList>

class TPrintSystem;

// Combined over 'H' heats, 'L' final legs or 'R' rounds of race row Class's class. Extent 'F'
// for a result over legs or rounds, 'H' over heats; Final true when the class is complete (only
// the dropped results do not count), false for a progressive result. Mode 'W' with a List only
// adds the report's title to it.
void PrintCombinedResult(QChar RoundsLegsHeats, int Class, QChar Extent, bool Final, QStringList* List, TReportMode Mode);

// The header block of the printout into Job: counts, dropped or counted results, the combine
// method and the tie-break.
void PrintCombinedResultHeader(int Class, QChar RoundsLegsHeats, QChar Extent, int Aggregated, TPrintSystem& Job);

// The text the printouts show for a combine method letter and for a tie-break letter; empty for
// a letter they do not know.
QString CombineMethodText(QChar Letter);
QString TieMethodText(QChar Letter);

// A combined points total as printed: the remainder after the did-not-start penalties (units of
// 100000), with "+DNS" when a penalty was counted, e.g. 100003 "3+DNS", -99993 "7+DNS".
QString CombinedPointsTotalText(int32_t Total);

// The menu commands: the combined result of a chosen rounds class, and of a chosen class with
// several final legs.
void PrintRoundAggnLists();
void PrintLegAggnLists();
