#include "output/OverallPrint.h"

#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "output/ColumnWidths.h"
#include "output/OutputDestination.h"
#include "output/OutputServices.h"
#include "output/PrintJob.h"

#include <cmath>

namespace {

// A time of exactly this many seconds marks a driver who did not start.
constexpr double DidNotStartTime = 999999.0;
constexpr int PositionColumn = 3;
constexpr int NameColumn = 8;
constexpr int NameGap = 8;
constexpr QChar BumpUpRequirement = QLatin1Char('6');
constexpr QChar ChristmasTreeRequirement = QLatin1Char('5');
// GetDrivers modes: every row of the class with the rows it matched, the row alone.
constexpr uint16_t ClassDrivers = 1;
constexpr uint16_t RowDrivers = 2;
constexpr uint16_t ClassRows = 3;
// GetResults modes: the legs of the row's final, the final with a number of finals above it,
// the row's Christmas-tree final.
constexpr uint16_t FinalLegsResults = 3;
constexpr uint16_t FinalsBelowResults = 5;
constexpr uint16_t TreeFinalResults = 6;

// The names already in the overall order, compared as stored results are matched.
class TTakenNames {
public:
    bool Contains(const QString& Name) const { return FNames.contains(Key(Name)); }
    void Take(const QString& Name) { FNames << Key(Name); }

private:
    static QString Key(const QString& Name) { return Name.trimmed().toUpper(); }
    QStringList FNames;
};

// Appends driver Slot of From to Overall as its next entry.
void Append(const TResizeTempDriver& From, int Slot, TResizeTempDriver& Overall, int& Count)
{
    ++Count;
    From.CopyTo(uint16_t(Slot), uint16_t(Count), &Overall);
}

// Marks the first Drivers entries of List as results of the final of race row Final. A gathered
// driver's race row is the one he was first entered from, which after the sorting into the
// finals or a promotion is his heat group or a lower final: the overall table names the final
// his result comes from.
void FromFinal(TResizeTempDriver& List, int Drivers, int Final)
{
    for (int Slot = 1; Slot <= Drivers; ++Slot)
        List.DriverData.InRace.SetValue(Slot, 1, Final);
}

// The race rows of Row's class in class order, as GetDrivers matches them.
QList<int> ClassRaceRows(int Row, bool ExcludeSuperPole)
{
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    OutputCall::GetDrivers(uint16_t(Row), ClassRows, ExcludeSuperPole, false, List, Match);
    QList<int> Rows;
    for (int n = 1; n <= Match.Races; ++n)
        if (const int r = Match.DataNos.GetValue(n); r > 0)
            Rows << r;
    return Rows;
}

// The first of Rows whose final has Level finals above it; 0 when none has.
int RowAtLevel(const QList<int>& Rows, int Level)
{
    for (int r : Rows)
        if (GetHigherRaces(RaceData->Name.GetValue(r), RaceData->Group.GetValue(r)) == Level)
            return r;
    return 0;
}

// The drivers of the Christmas-tree final with Higher finals above it: every driver of the class
// gathered, the final's results stored into them; only those who have a result of that final are
// its drivers. False when the results could not be read.
bool GatherTreeFinal(int Row, const QList<int>& Rows, int Higher, TResizeTempDriver& Final,
                     TResizeMatchDriverInfo& FinalMatch)
{
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    OutputCall::GetDrivers(uint16_t(Row), ClassDrivers, false, true, List, Match);
    if (!OutputCall::GetResults(uint16_t(Row), FinalsBelowResults, uint16_t(Higher), Match, List))
        return false;
    int Count = 0;
    for (int Slot = 1; Slot <= Match.Drivers; ++Slot)
        if (!List.DriverData.Name.GetValue(Slot, 1).trimmed().isEmpty() && List.LapsRnd.GetValue(Slot, 1) >= 0)
            Append(List, Slot, Final, Count);
    Final.NoDrivers = uint16_t(Count);
    Final.RacesFound = List.RacesFound;
    FromFinal(Final, Count, RowAtLevel(Rows, Higher));
    FinalMatch.Drivers = uint16_t(Count);
    OutputCall::SortQul(QLatin1Char(' '), QLatin1Char('C'), Row, FinalMatch, Final);
    return true;
}

// Appends Final's drivers not yet listed.
void AppendUntaken(const TResizeTempDriver& Final, int Drivers, TTakenNames& Taken, TResizeTempDriver& Overall, int& Count)
{
    for (int Slot = 1; Slot <= Drivers; ++Slot) {
        const QString Name = Final.DriverData.Name.GetValue(Slot, 1);
        if (Name.trimmed().isEmpty() || Taken.Contains(Name))
            continue;
        Append(Final, Slot, Overall, Count);
        Taken.Take(Name);
    }
}

void Cell(TPrintSystem& Job) { Job.Print(PRINT_TABLE_CELL, QLatin1Char(' '), QString(), false, 0); }
void LineEnd(TPrintSystem& Job) { Job.Print(PRINT_NEW_LINE, QLatin1Char(' '), QString(), false, 0); }
void RowEnd(TPrintSystem& Job) { Job.Print(PRINT_TABLE_ROW, QLatin1Char(' '), QString(), false, 0); }

void PrintOverallTable(TPrintSystem& Job, TResizeTempDriver& Overall)
{
    const TPreferences& P = *LivePreferences;
    TPrintedSizeSource Source;
    Source.Drivers = &Overall;
    const auto Width = [&Source](uint16_t Code, const QString& Heading) {
        return int(GetMaximumPrintedSize(Code, Heading, 0, Source, QLatin1Char('I'), QLatin1Char('D'), false));
    };
    const int A = std::max(Width(5081, QStringLiteral("Driver Name")), Width(5085, QStringLiteral("Details"))) + NameGap;
    const int B = Width(5082, P.DescriptionID1 + QLatin1Char('/'));
    const int LapsHeading = Width(5084, QStringLiteral("Laps"));
    const int LapsLine = Width(5084, QStringLiteral("Laps/"));

    Job.Print(PRINT_TABLE_START, QLatin1Char(' '), QString(), false, 0);
    Job.Print(PositionColumn, QLatin1Char('D'), QStringLiteral(" "), false, 0);
    Job.Print(PositionColumn, QLatin1Char('I'), QStringLiteral("Pos"), false, 0);
    Cell(Job);
    Job.Print(NameColumn, QLatin1Char(' '), QStringLiteral("Driver Name"), false, 0);
    Cell(Job);
    Job.Print(A, QLatin1Char(' '), P.DescriptionID1, false, 0);
    Cell(Job);
    Job.Print(A + B, QLatin1Char(' '), QStringLiteral("Laps"), false, 0);
    Cell(Job);
    Job.Print(A + B + LapsHeading, QLatin1Char(' '), P.DescriptionMeetingRace, false, 0);
    Cell(Job);
    LineEnd(Job);
    Cell(Job);
    RowEnd(Job);

    Job.Print(PositionColumn, QLatin1Char('I'), QString(), false, 0);
    Cell(Job);
    if (P.PrintSpecs)
        Job.Print(NameColumn, QLatin1Char(' '), QStringLiteral("Details"), false, 0);
    Cell(Job);
    Cell(Job);
    Job.Print(A, QLatin1Char(' '), P.DescriptionID2, false, 0);
    Cell(Job);
    Job.Print(A + B, QLatin1Char(' '), QStringLiteral("Time"), false, 0);
    Cell(Job);
    LineEnd(Job);
    RowEnd(Job);

    const TResizeDriver& D = Overall.DriverData;
    for (int i = 1; i <= Overall.NoDrivers; ++i) {
        const int Laps = Overall.LapsRnd.GetValue(i, 1);
        const double Time = Overall.TimesRnd.GetValue(i, 1);
        const int RaceRow = D.InRace.GetValue(i, 1);
        Job.Print(PositionColumn, QLatin1Char('D'), QString::number(i), false, 0);
        Cell(Job);
        Job.Print(NameColumn, QLatin1Char(' '), D.Name.GetValue(i, 1), false, 0);
        Cell(Job);
        Job.Print(A, QLatin1Char(' '), QString::number(D.ID1.GetValue(i, 1)), false, 0);
        Cell(Job);
        if (Time == DidNotStartTime)
            Job.Print(A + B, QLatin1Char(' '), QStringLiteral("DNS"), false, 0);
        else
            Job.Print(A + B, QLatin1Char(' '), QString::number(Laps) + (Time > 0 ? QStringLiteral("/ ") : QString()), false, 0);
        Cell(Job);
        Job.Print(A + B + LapsLine, QLatin1Char(' '),
                  RaceData->Name.GetValue(RaceRow) + QLatin1Char(' ') +
                      OutputCall::ConvertRaceGroup(RaceRow, NumberOfHeatRounds + 1),
                  false, 0);
        LineEnd(Job);
        RowEnd(Job);

        Cell(Job);
        if (P.PrintSpecs)
            Job.Print(NameColumn, QLatin1Char(' '), D.Specs.GetValue(i, 1), false, 0);
        Cell(Job);
        Job.Print(A, QLatin1Char(' '), QString(D.ID2.GetValue(i, 1)), false, 0);
        Cell(Job);
        if (Laps > 0)
            Job.Print(A + B, QLatin1Char(' '), FormatDuration(std::llround(Time * 1000.0), QLatin1Char('P')), false, 0);
        Cell(Job);
        Job.Print(PRINT_PAGE_BREAK_HINT, QLatin1Char(' '), QString(), false, 0);
        LineEnd(Job);
        RowEnd(Job);
    }
}

// What sets the two printouts apart.
struct TOverallKind {
    QString LogName;
    QString Status;
    QChar Requirement;
    QString Title;     // followed by the class name
    QString FileName;  // followed by the class name
    QString ListTitle; // followed by the class name
    bool (*Build)(int Row, TResizeTempDriver& Overall);
    QString Done;      // the status text once printed; none when empty
};

void PrintOverall(const TOverallKind& Kind, int Row, QStringList* List, TReportMode Mode)
{
    const QString ClassName = RaceData->Name.GetValue(Row);
    if (List != nullptr && Mode == QLatin1Char('W')) {
        AddToPrintoutList(*List, Kind.ListTitle + ClassName);
        return;
    }
    LogEnter(Kind.LogName + QLatin1Char(',') + ClassName);
    AddStatusBarMessage(Kind.Status, QString());
    if (!OutputCall::CheckCommandRequirement(Kind.Requirement, Row)) {
        LogExit(Kind.LogName);
        return;
    }
    std::unique_ptr<TPrintSystem> Job =
        PrintSystemCreate(Kind.Title + ClassName, LivePreferences->PrinterDestinationAll, Kind.FileName + ClassName,
                          CheckHTMLviaLANOutput(QLatin1Char('C')), 0, false, QString(), 0);
    if (!Job) {
        LogExit(Kind.LogName);
        return;
    }
    TResizeTempDriver Overall;
    if (!Kind.Build(Row, Overall)) {
        // Nothing half made is left behind: the files the job began go with it.
        Job->PrinterAbort();
        LogExit(Kind.LogName);
        return;
    }
    PrintOverallTable(*Job, Overall);
    Job->PrinterClose(true);
    if (!Kind.Done.isEmpty())
        AddStatusBarMessage(Kind.Done, QString());
    LogExit(Kind.LogName);
}

}  // namespace

bool BuildBumpUpsOverall(int Row, TResizeTempDriver& Overall)
{
    const int Cars = LivePreferences->MaximumCarsInRace;
    const QList<int> Rows = ClassRaceRows(Row, true);
    TTakenNames Taken;
    int Count = 0;
    for (int Level = 0;; ++Level) {
        const int Final = RowAtLevel(Rows, Level);
        if (Final == 0)
            break;
        TResizeTempDriver List;
        TResizeMatchDriverInfo Match;
        // The drivers promoted into this final raced it: their result is this final's.
        OutputCall::GetDrivers(uint16_t(Final), RowDrivers, false, true, List, Match);
        if (!OutputCall::GetResults(uint16_t(Final), FinalLegsResults, 0, Match, List))
            return false;
        if (List.RacesFound == 0)
            break;
        OutputCall::SortQul(QLatin1Char('D'), QLatin1Char('F'), Final, Match, List);
        FromFinal(List, Cars, Final);
        AppendUntaken(List, Cars, Taken, Overall, Count);
    }
    Overall.NoDrivers = uint16_t(Count);
    return true;
}

bool BuildChristmasTreeOverall(int Row, TResizeTempDriver& Overall)
{
    const int Cars = LivePreferences->MaximumCarsInRace;
    const QList<int> Rows = ClassRaceRows(Row, false);
    const int Top = RowAtLevel(Rows, 0);
    if (Top == 0)
        return false;
    TResizeTempDriver TopList;
    TResizeMatchDriverInfo TopMatch;
    OutputCall::GetDrivers(uint16_t(Top), RowDrivers, false, true, TopList, TopMatch);
    if (!OutputCall::GetResults(uint16_t(Top), TreeFinalResults, 0, TopMatch, TopList))
        return false;
    OutputCall::SortQul(QLatin1Char('D'), QLatin1Char('H'), Top, TopMatch, TopList);
    FromFinal(TopList, Cars, Top);
    // The top final's finishing order is the head of the overall order as it stands.
    TTakenNames Taken;
    for (int Slot = 1; Slot <= Cars; ++Slot) {
        TopList.CopyTo(uint16_t(Slot), uint16_t(Slot), &Overall);
        Taken.Take(TopList.DriverData.Name.GetValue(Slot, 1));
    }
    int Count = TopList.NoDrivers;
    // Below it the finals go in pairs, each pair ranked as one.
    for (int Higher = 1;; Higher += 2) {
        TResizeTempDriver First, Second;
        TResizeMatchDriverInfo FirstMatch, SecondMatch;
        if (!GatherTreeFinal(Row, Rows, Higher, First, FirstMatch)
            || !GatherTreeFinal(Row, Rows, Higher + 1, Second, SecondMatch))
            return false;
        if (First.RacesFound == 0)
            break;
        if (Second.RacesFound == 0) {
            // A last final without a partner is ranked on its own, so its drivers are not lost.
            AppendUntaken(First, First.NoDrivers, Taken, Overall, Count);
            break;
        }
        TResizeTempDriver Pair;
        TResizeMatchDriverInfo PairMatch;
        int Paired = 0;
        for (int Slot = 1; Slot <= First.NoDrivers; ++Slot)
            Append(First, Slot, Pair, Paired);
        for (int Slot = 1; Slot <= Second.NoDrivers; ++Slot)
            Append(Second, Slot, Pair, Paired);
        PairMatch.Drivers = uint16_t(Paired);
        OutputCall::SortQul(QLatin1Char(' '), QLatin1Char('C'), Row, PairMatch, Pair);
        AppendUntaken(Pair, Paired, Taken, Overall, Count);
    }
    Overall.NoDrivers = uint16_t(Count);
    return true;
}

void PrintBumpUpsOverall(int Row, QStringList* List, TReportMode Mode)
{
    const TOverallKind Kind{QStringLiteral("PrintBumpUpsOverall"),
                            QStringLiteral("Printing Bump Ups overall results..."),
                            BumpUpRequirement,
                            QStringLiteral("Bump Overall "),
                            QStringLiteral("Print Bump Ups Overall "),
                            QStringLiteral("Print Bump Ups Overall "),
                            BuildBumpUpsOverall,
                            QString()};
    PrintOverall(Kind, Row, List, Mode);
}

void PrintChristmasTreeOverall(int Row, QStringList* List, TReportMode Mode)
{
    const TOverallKind Kind{QStringLiteral("PrintChristmasTreeOverall"),
                            QStringLiteral("Printing christmas tree overall results..."),
                            ChristmasTreeRequirement,
                            QStringLiteral("Christmas Tree Overall "),
                            QStringLiteral("Print Christmas Tree Overall - "),
                            QStringLiteral("Print Christmas Tree Overall "),
                            BuildChristmasTreeOverall,
                            QStringLiteral("Printed christmas tree overall results.")};
    PrintOverall(Kind, Row, List, Mode);
}
