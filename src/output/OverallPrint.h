#pragma once
// The overall results of a class whose finals run as a ladder: bump-up finals, where the leaders
// of a lower final move up, and Christmas-tree finals, where the lower finals feed the top one in
// pairs. The single finals do not say who finished where overall; these printouts do, listing
// each driver once, at the highest final he reached.

#include "output/ReportHeading.h"

#include <QStringList>

class TResizeTempDriver;

// Prints the bump-up overall result of race row Row's class; with List and mode 'W' only adds
// its title to List.
void PrintBumpUpsOverall(int Row, QStringList* List = nullptr, TReportMode Mode = QLatin1Char(' '));
// Prints the Christmas-tree overall result of race row Row's class; as above for List and 'W'.
void PrintChristmasTreeOverall(int Row, QStringList* List = nullptr, TReportMode Mode = QLatin1Char(' '));

// The overall orders themselves, into Overall (entry [n, 1], NoDrivers entries); false when a
// stored result could not be read or, for the Christmas tree, the class has no top final.
bool BuildBumpUpsOverall(int Row, TResizeTempDriver& Overall);
bool BuildChristmasTreeOverall(int Row, TResizeTempDriver& Overall);
