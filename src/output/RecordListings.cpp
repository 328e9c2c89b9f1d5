/*
 * Builds the listings of point scores, personal bests, fastest times, track records and frequency
 * changes as print jobs. Most take the same path: make a title, open a job, give up if none came,
 * send the items in reading order and close the job. Point scores and personal bests can instead
 * just add their title to a list, without opening a job. Track records are gathered in full first,
 * because the columns are fitted to the page before the first item goes out. The frequency listing
 * hands its job back still open, and the caller then owns it.
 */
#include "output/RecordListings.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCommaText.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "output/OutputServices.h"
#include "output/PrintCanvas.h"
#include "output/PrintJob.h"
#include "output/PrintSettings.h"
#include "output/ReportHeading.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QChar D = QLatin1Char('D');
const QChar I = QLatin1Char('I');
// The report mode of a web-files run that only collects the printouts' titles.
const QChar ListTitlesMode = QLatin1Char('W');
const QChar PrintMode = QLatin1Char(' ');
// Point score files carry a number from 1 to 99.
constexpr uint16_t HighestPointScore = 99;

void Item(TPrintSystem& Job, int Position, QChar Font, const QString& Text = QString())
{
    Job.Print(Position, Font, Text, false, PRINT_TRANSLATE_TEXT);
}

// The laps, "/" and the time of a result.
QString ResultText(int32_t Laps, int64_t Time)
{
    return QString::number(Laps) + QLatin1Char('/') + FormatDuration(Time, QLatin1Char(' '));
}

// One column of a table laid out from the settings: where it starts, and its heading and values
// as they are printed.
struct TTableColumn {
    int Start = 0;
    QString Heading;
    // One text for each printed row, in the same order in every column, so that one index reads a
    // whole row.
    QStringList Values;
};

// The width of Column on Page in columns: its widest text, the heading in font I, the values in D.
int ColumnNeed(const TPrintCanvas& Page, const TTableColumn& Column)
{
    // The fonts must be the ones the table is printed in, or the measured width would not match
    // the page. With no values the heading alone decides.
    int Widest = Page.TextColumns(I, Column.Heading);
    for (const QString& Value : Column.Values)
        Widest = std::max(Widest, Page.TextColumns(D, Value));
    return Widest;
}

// Pulls the columns of a table to the left where its last column would run past the right edge
// of a page the job draws on: a column wider than its texts gives up its room first, the widest
// room first, and a column never gets narrower than its widest text and one blank. Text files
// have no page: their columns stay as set.
void KeepColumnsOnThePage(const TPrintSystem& Job, std::vector<TTableColumn>& Columns)
{
    // A single column has no gap to give up, and with none at all the subtraction below would wrap
    // round to a huge index.
    if (Columns.size() < 2)
        return;
    const size_t Last = Columns.size() - 1;
    int Overflow = 0;
    // How far each column but the last can shrink. It starts at the full width, and the pages
    // below can only lower it.
    std::vector<int> Room(Last, 0);
    for (size_t k = 0; k < Last; ++k)
        Room[k] = Columns[k + 1].Start - Columns[k].Start;
    // The job and its chain of children share one set of column positions, so the largest overflow
    // and the smallest room found on any of their pages count.
    for (const TPrintSystem* Link = &Job; Link != nullptr; Link = Link->Child()) {
        const TPrintCanvas* Page = Link->Canvas();
        if (Page == nullptr)
            continue;
        // A column's text begins Start - 1 columns to the right of the indent; the page keeps as
        // much blank at its right as the indent at its left.
        const int Indent = int(std::ceil(std::max(0, PrintSettings.IndentScreenOutput) / Page->CharWidth()));
        // The indent is taken off twice, once for each side: a page of 100 columns with an indent
        // of 2 leaves 96.
        const int Usable = Page->GetPageWidthInChars() - 2 * Indent;
        // A last column starting at 80 whose widest text takes 20 columns ends at 99; with 96
        // usable, the overflow is 3.
        Overflow = std::max(Overflow, Columns[Last].Start - 1 + ColumnNeed(*Page, Columns[Last]) - Usable);
        for (size_t k = 0; k < Last; ++k)
            Room[k] = std::min(Room[k], Columns[k + 1].Start - Columns[k].Start - (ColumnNeed(*Page, Columns[k]) + 1));
    }
    // Also the way out when no link of the chain has a page, since the overflow is then still 0.
    if (Overflow <= 0)
        return;
    // Widths are worked on instead of starts, so that narrowing one column leaves the figures of
    // the others alone.
    std::vector<int> Width(Last, 0);
    for (size_t k = 0; k < Last; ++k)
        Width[k] = Columns[k + 1].Start - Columns[k].Start;
    // Each pass either uses up the overflow or empties the room of one column, so the loop ends.
    // With rooms of 5 and 2 and an overflow of 6, the first column gives 5 and the second gives 1.
    while (Overflow > 0) {
        const auto Widest = std::max_element(Room.begin(), Room.end());
        // No column can shrink any further without its text touching the next, so the rest of the
        // overflow stays. Room can even be negative, where a text is already wider than its
        // column; such a column keeps its width.
        if (*Widest <= 0)
            break;
        const int Taken = std::min(*Widest, Overflow);
        Width[size_t(Widest - Room.begin())] -= Taken;
        *Widest -= Taken;
        Overflow -= Taken;
    }
    // Goes from left to right, because each start builds on the new start before it. The first
    // column never moves.
    for (size_t k = 0; k < Last; ++k)
        Columns[k + 1].Start = Columns[k].Start + Width[k];
}

}  // namespace

void PrintDriverPScore(int Number, QStringList* List, QChar Mode)
{
    const TPreferences& P = *LivePreferences;
    const QString Title = P.DescriptionDriverPScore + QLatin1Char(' ') + QString::number(Number);
    // Collecting titles needs a list to put them in; with a null List, this mode goes on to open a
    // job like the others.
    if (Mode == ListTitlesMode && List != nullptr) {
        AddToPrintoutList(*List, QStringLiteral("Print ") + Title);
        return;
    }
    std::unique_ptr<TPrintSystem> Job =
        PrintSystemCreate(Title, P.PrinterDestinationAll, QStringLiteral("Print  ") + Title, false, 0, false, QString(), 0);
    if (!Job)
        return;
    // The table itself is written by the output service; this function just opens and closes the
    // job around it.
    OutputCall::PrintPointScoreTable(uint16_t(Number), *Job);
    Job->PrinterClose(Mode == PrintMode);
}

void PrintDriverPScoreAll(QStringList* List, QChar Mode)
{
    LogEnter(QStringLiteral("PrintDriverPScoreAll"));
    // In order of name, whatever order the file system keeps them in.
    const QStringList Names = DriverPointScore.isEmpty()
                                  ? QStringList()
                                  : QDir(DriverPointScore).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QList<uint16_t> Numbers;
    for (const QString& Name : Names) {
        // The length test keeps the start and the end of the name from sharing characters. With a
        // start of "AB" and an end of "BC", the name "ABC" would pass both of the other tests, but
        // it is shorter than the 4 characters needed.
        if (!Name.startsWith(DriverPointScoreMain, Qt::CaseInsensitive) || !Name.endsWith(DriverPointScoreExt, Qt::CaseInsensitive)
            || Name.size() < DriverPointScoreMain.size() + DriverPointScoreExt.size())
            continue;
        const uint16_t Number = FileCodeToNumber(Name);
        if (Number >= 1 && Number <= HighestPointScore)
            Numbers << Number;
    }
    if (Numbers.isEmpty()) {
        LogText(QStringLiteral("PrintDriverPScoreAll"), QStringLiteral("No DPS files found"));
        LogExit(QStringLiteral("PrintDriverPScoreAll"));
        return;
    }
    // The selection in the preferences counts in print mode alone; any other mode takes every
    // number found.
    for (const uint16_t Number : Numbers)
        if (LivePreferences->SelectedDriverPScore.GetValue(Number) || Mode != PrintMode)
            PrintDriverPScore(Number, List, Mode);
    LogExit(QStringLiteral("PrintDriverPScoreAll"));
}

void PrintPersonalBests(QStringList* List, QChar Mode)
{
    const TPreferences& P = *LivePreferences;
    const QString Title = P.DescriptionDriver + QStringLiteral("s' Personal Bests");
    if (Mode == ListTitlesMode && List != nullptr) {
        AddToPrintoutList(*List, QStringLiteral("Print ") + Title);
        return;
    }
    std::unique_ptr<TPrintSystem> Job = PrintSystemCreate(Title, P.PrinterDestinationAll, QStringLiteral("Print ") + Title, false);
    if (!Job)
        return;
    OutputCall::PrintPersonalBestsList(*Job);
    // A blank Mode passes true here, any other mode false.
    Job->PrinterClose(Mode == PrintMode);
}

void PrintFTD()
{
    LogEnter(QStringLiteral("PrintFTD"));
    std::unique_ptr<TPrintSystem> Job =
        PrintSystemCreate(QStringLiteral("Fastest Times of the Day"), LivePreferences->PrinterDestinationAll, QString(), false);
    if (!Job) {
        LogExit(QStringLiteral("PrintFTD"));
        return;
    }
    // These positions are fixed, unlike those of the track records: the time has the 6 columns
    // from 22 up to the name at 28.
    constexpr int ClassColumn = 0, TimeColumn = 22, NameColumn = 28, ResultColumn = 50;
    Item(*Job, PRINT_NEW_LINE, D);
    Item(*Job, ClassColumn, I, QStringLiteral("Class"));
    Item(*Job, TimeColumn, I, QStringLiteral("Time"));
    Item(*Job, NameColumn, I, QStringLiteral("Name"));
    Item(*Job, ResultColumn, I, QStringLiteral("FTD"));
    Item(*Job, PRINT_NEW_LINE, D);
    // The arrays are read side by side with the same index, which starts at 1. A blank class name
    // drops the whole entry, including its line end, so no gap appears in the list.
    for (int Entry = 1; Entry <= FtdClassNames->GetLength(); ++Entry) {
        const QString ClassName = FtdClassNames->GetValue(Entry);
        if (TrimText(ClassName).isEmpty())
            continue;
        Item(*Job, ClassColumn, D, ClassName);
        Item(*Job, TimeColumn, D, QString::number(FtdRaceTimes->GetValue(Entry)));
        Item(*Job, NameColumn, D, FtdDriverNames->GetValue(Entry));
        // An entry without laps still gets its line, with the result left blank.
        if (FtdLaps->GetValue(Entry) > 0)
            Item(*Job, ResultColumn, D, ResultText(FtdLaps->GetValue(Entry), FtdTimes->GetValue(Entry)));
        Item(*Job, PRINT_NEW_LINE, D);
    }
    Job->PrinterClose(true);
    LogExit(QStringLiteral("PrintFTD"));
}

void PrintFTRecords()
{
    LogEnter(QStringLiteral("PrintFTRecords"));
    const TPreferences& P = *LivePreferences;
    std::unique_ptr<TPrintSystem> Job = PrintSystemCreate(QStringLiteral("Track Records"), P.PrinterDestinationAll, QString(), false);
    if (!Job) {
        LogExit(QStringLiteral("PrintFTRecords"));
        return;
    }
    // The values are indexes into Columns, so their order is the order across the page, and the
    // vector's size has to match their number.
    enum { ClassColumn, TimeColumn, LayoutColumn, NameColumn, RecordColumn, DateColumn };
    std::vector<TTableColumn> Columns(6);
    // The first setting is a position, the others are widths that add up. A margin of 1, a class
    // width of 20 and a time width of 6 put the time at 21 and the layout at 27.
    Columns[ClassColumn].Start = P.PrintTrackRecordsMargin;
    Columns[TimeColumn].Start = Columns[ClassColumn].Start + P.PrintTrackRecordsClass;
    Columns[LayoutColumn].Start = Columns[TimeColumn].Start + P.PrintTrackRecordsTime;
    Columns[NameColumn].Start = Columns[LayoutColumn].Start + P.PrintTrackRecordsLayout;
    Columns[RecordColumn].Start = Columns[NameColumn].Start + P.PrintTrackRecordsName;
    Columns[DateColumn].Start = Columns[RecordColumn].Start + P.PrintTrackRecordsRecord;
    Columns[ClassColumn].Heading = QStringLiteral("Class");
    Columns[TimeColumn].Heading = QStringLiteral("Time");
    Columns[LayoutColumn].Heading = QStringLiteral("Layout");
    Columns[NameColumn].Heading = P.DescriptionDriver + QStringLiteral(" Name");
    Columns[RecordColumn].Heading = QStringLiteral("Record");
    Columns[DateColumn].Heading = QStringLiteral("Date");
    // Maps a printed row back to its record, since blank classes are skipped. If record 2 is
    // blank, rows 0 and 1 stand for records 1 and 3.
    QList<int> Records;
    for (int Record = 1; Record <= TrackRecordClasses->GetLength(); ++Record) {
        if (TrimText(TrackRecordClasses->GetValue(Record)).isEmpty())
            continue;
        Records << Record;
        Columns[ClassColumn].Values << TrackRecordClasses->GetValue(Record);
        Columns[TimeColumn].Values << QString::number(TrackRecordDurations->GetValue(Record));
        Columns[LayoutColumn].Values << QString(TrackRecordLayouts->GetValue(Record));
        Columns[NameColumn].Values << TrackRecordHolders->GetValue(Record);
        const bool HasTime = TrackRecordLaps->GetValue(Record) > 0;
        // A record without laps adds empty texts here and for the date, which keeps the values of
        // all columns equally long and the row index valid.
        Columns[RecordColumn].Values
            << (HasTime ? ResultText(TrackRecordLaps->GetValue(Record), TrackRecordTimes->GetValue(Record)) : QString());
        Columns[DateColumn].Values << (HasTime ? TrackRecordDates->GetValue(Record) : QString());
    }
    // Has to come after the last value is gathered, as the widths depend on every text, and before
    // the first item is sent, as the headings and rows share these starts.
    KeepColumnsOnThePage(*Job, Columns);

    const auto Cell = [&Job](QChar Font) { Item(*Job, PRINT_TABLE_CELL, Font); };
    Item(*Job, PRINT_NEW_LINE, D);
    Item(*Job, PRINT_TABLE_START, D);
    // Cell marks stand between columns, so the last heading follows after the loop without one.
    for (size_t k = 0; k + 1 < Columns.size(); ++k) {
        Item(*Job, Columns[k].Start, I, Columns[k].Heading);
        Cell(I);
    }
    Item(*Job, Columns[DateColumn].Start, I, Columns[DateColumn].Heading);
    Item(*Job, PRINT_NEW_LINE, D);
    Item(*Job, PRINT_TABLE_ROW, D);
    for (int n = 0; n < Records.size(); ++n) {
        for (size_t k = ClassColumn; k <= NameColumn; ++k) {
            Item(*Job, Columns[k].Start, D, Columns[k].Values[n]);
            Cell(D);
        }
        if (TrackRecordLaps->GetValue(Records[n]) > 0) {
            Item(*Job, Columns[RecordColumn].Start, D, Columns[RecordColumn].Values[n]);
            Cell(D);
            Item(*Job, Columns[DateColumn].Start, D, Columns[DateColumn].Values[n]);
        }
        Item(*Job, PRINT_NEW_LINE, D);
        Item(*Job, PRINT_TABLE_ROW, D);
    }
    Item(*Job, PRINT_TABLE_END, D);
    Job->PrinterClose(true);
    LogExit(QStringLiteral("PrintFTRecords"));
}

// Returns the job open with the class line already written, or null if none could be opened.
std::unique_ptr<TPrintSystem> OpenFrequencyChangesPrintJob(int Row)
{
    const QString Title = QStringLiteral("Frequency Changes");
    std::unique_ptr<TPrintSystem> Job = PrintSystemCreate(Title, LivePreferences->PrinterDestinationAll, Title, false);
    if (Job)
        PrintFreqChanges(Row, *Job);
    return Job;
}

void PrintFreqChanges(int Row, TPrintSystem& Job)
{
    LogEnter(QStringLiteral("PrintFreqChanges"));
    // Row goes to the race data unchecked, so the caller must pass a valid one.
    Item(Job, PRINT_CONTINUE, I, QStringLiteral("Class:") + RaceData->Name.GetValue(Row));
    Item(Job, PRINT_NEW_LINE, D);
    Item(Job, PRINT_NEW_LINE, D);
    Item(Job, PRINT_CONTINUE, D);
    LogExit(QStringLiteral("PrintFreqChanges"));
}
