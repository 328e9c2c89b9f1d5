#pragma once
// The printed qualifying list of a class: every driver in qualifying order with his best result
// and the result of each heat round (the one that counts starred), the times on a second line.
// While it prints it may call out the first three places and queue the page to the drivers.

#include "printouts/RaceResultsPrint.h"

#include <QStringList>

// The qualifying list of race row Class's class; a class sorted by combined results gets its
// combined result instead. Mode 'W' with a List only adds the title; NoEffect is not used.
void PrintQual(int Class, bool NoEffect = false, QStringList* List = nullptr, TReportMode Mode = TReportMode(u' '));

// The menu command: asks for classes and prints the list of each.
void PrintQualLists();
