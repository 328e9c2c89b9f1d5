#pragma once
// The printed result sheet of one run race.

#include "output/PrintJob.h"
#include "output/ReportHeading.h"

#include <QChar>
#include <QStringList>

class TResizeRunRace;

// The result sheet of Race. With Job the rows go into that job (no detail block) and the job
// stays open; without, a job is opened for the race results destinations and closed here.
void PrintResults(TResizeRunRace& Race, TPrintSystem* Job, QStringList* List, TReportMode Mode);

// The items of a report's table in Job, each text as it stands.
struct TReportTable {
    TPrintSystem& Job;
    void Item(int Position, QChar Font, const QString& Text = QString()) { Job.Print(Position, Font, Text, false, PRINT_AS_IS); }
    void Cell() { Item(PRINT_TABLE_CELL, QLatin1Char('S')); }
    void RowEnd()
    {
        Item(PRINT_TABLE_ROW, QLatin1Char('S'));
        Item(PRINT_NEW_LINE, QLatin1Char('S'));
    }
};
