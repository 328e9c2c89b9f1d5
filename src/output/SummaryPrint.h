#pragma once
// The meeting summary and the presentation summary printed from the report files the summary
// run leaves in the meeting folder.

#include "output/ReportHeading.h"

#include <QStringList>

// Prints the meeting summary file, offering to write it first when it is missing. With List and
// mode 'W' only adds the page's title to List.
void PrintMeetingSummary(QStringList* List = nullptr, TReportMode Mode = QLatin1Char(' '));
// The same for the presentation summary file.
void PrintPresentation(QStringList* List = nullptr, TReportMode Mode = QLatin1Char(' '));
