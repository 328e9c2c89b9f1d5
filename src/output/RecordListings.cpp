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
#include "output/PrintJob.h"
#include "output/ReportHeading.h"

#include <QDir>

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

}  // namespace

void PrintDriverPScore(int Number, QStringList* List, QChar Mode)
{
    const TPreferences& P = *LivePreferences;
    const QString Title = P.DescriptionDriverPScore + QLatin1Char(' ') + QString::number(Number);
    if (Mode == ListTitlesMode && List != nullptr) {
        AddToPrintoutList(*List, QStringLiteral("Print ") + Title);
        return;
    }
    std::unique_ptr<TPrintSystem> Job =
        PrintSystemCreate(Title, P.PrinterDestinationAll, QStringLiteral("Print  ") + Title, false, 0, false, QString(), 0);
    if (!Job)
        return;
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
    constexpr int ClassColumn = 0, TimeColumn = 22, NameColumn = 28, ResultColumn = 50;
    Item(*Job, PRINT_NEW_LINE, D);
    Item(*Job, ClassColumn, I, QStringLiteral("Class"));
    Item(*Job, TimeColumn, I, QStringLiteral("Time"));
    Item(*Job, NameColumn, I, QStringLiteral("Name"));
    Item(*Job, ResultColumn, I, QStringLiteral("FTD"));
    Item(*Job, PRINT_NEW_LINE, D);
    for (int Entry = 1; Entry <= FtdClassNames->GetLength(); ++Entry) {
        const QString ClassName = FtdClassNames->GetValue(Entry);
        if (TrimText(ClassName).isEmpty())
            continue;
        Item(*Job, ClassColumn, D, ClassName);
        Item(*Job, TimeColumn, D, QString::number(FtdRaceTimes->GetValue(Entry)));
        Item(*Job, NameColumn, D, FtdDriverNames->GetValue(Entry));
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
    const int X0 = P.PrintTrackRecordsMargin;
    const int X1 = X0 + P.PrintTrackRecordsClass;
    const int X2 = X1 + P.PrintTrackRecordsTime;
    const int X3 = X2 + P.PrintTrackRecordsLayout;
    const int X4 = X3 + P.PrintTrackRecordsName;
    const int X5 = X4 + P.PrintTrackRecordsRecord;
    const auto Cell = [&Job](QChar Font) { Item(*Job, PRINT_TABLE_CELL, Font); };
    Item(*Job, PRINT_NEW_LINE, D);
    Item(*Job, PRINT_TABLE_START, D);
    const std::pair<int, QString> Heads[] = {{X0, QStringLiteral("Class")},
                                             {X1, QStringLiteral("Time")},
                                             {X2, QStringLiteral("Layout")},
                                             {X3, P.DescriptionDriver + QStringLiteral(" Name")},
                                             {X4, QStringLiteral("Record")}};
    for (const auto& [Column, Head] : Heads) {
        Item(*Job, Column, I, Head);
        Cell(I);
    }
    Item(*Job, X5, I, QStringLiteral("Date"));
    Item(*Job, PRINT_NEW_LINE, D);
    Item(*Job, PRINT_TABLE_ROW, D);
    for (int Record = 1; Record <= TrackRecordClasses->GetLength(); ++Record) {
        const QString ClassName = TrackRecordClasses->GetValue(Record);
        if (TrimText(ClassName).isEmpty())
            continue;
        Item(*Job, X0, D, ClassName);
        Cell(D);
        Item(*Job, X1, D, QString::number(TrackRecordDurations->GetValue(Record)));
        Cell(D);
        Item(*Job, X2, D, QString(TrackRecordLayouts->GetValue(Record)));
        Cell(D);
        Item(*Job, X3, D, TrackRecordHolders->GetValue(Record));
        Cell(D);
        if (TrackRecordLaps->GetValue(Record) > 0) {
            Item(*Job, X4, D, ResultText(TrackRecordLaps->GetValue(Record), TrackRecordTimes->GetValue(Record)));
            Cell(D);
            Item(*Job, X5, D, TrackRecordDates->GetValue(Record));
        }
        Item(*Job, PRINT_NEW_LINE, D);
        Item(*Job, PRINT_TABLE_ROW, D);
    }
    Item(*Job, PRINT_TABLE_END, D);
    Job->PrinterClose(true);
    LogExit(QStringLiteral("PrintFTRecords"));
}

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
    Item(Job, PRINT_CONTINUE, I, QStringLiteral("Class:") + RaceData->Name.GetValue(Row));
    Item(Job, PRINT_NEW_LINE, D);
    Item(Job, PRINT_NEW_LINE, D);
    Item(Job, PRINT_CONTINUE, D);
    LogExit(QStringLiteral("PrintFreqChanges"));
}
