/*
 * Prints the result sheet of one race: a table in finishing order, the manual adjustments and the
 * footnotes. Print first completes the figures (positions if missing, consistency, averages, lap
 * distance), then lays out the columns from the widths of the texts, then prints the cars. That
 * order matters, because the widths are measured on the finished figures and the car rows use the
 * column positions the headings have stored. The race's lap distance is shared state: it decides
 * whether lap figures appear as speeds or times, and is switched off briefly to print the times
 * under the speeds. PrintResults either adds the sheet to a job it is given or opens and closes
 * one itself.
 */
#include "printouts/RaceResultsPrint.h"

#include "kit/tvCommaText.h"
#include "kit/tvLog.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "output/ColumnWidths.h"
#include "output/OutputDestination.h"
#include "output/PrintJob.h"
#include "output/ReportHeading.h"
#include "progression/FinishingPositions.h"
#include "progression/RaceTimings.h"
#include "progression/DriverEntries.h"
#include "progression/NextRaceDisplay.h"
#include "progression/LapTimesAndCalls.h"
#include "progression/RaceTexts.h"
#include "results/DriverComments.h"
#include "results/LapAverages.h"

#include <cstdlib>

namespace {

// An average from this value upwards, or below 0, counts as missing and is printed as stars.
constexpr int32_t NoAverage = 100000;

// The start position of each column, filled in by Headings. A 0 in Details, ID1, ID3 or Club means
// the column is not printed, and CarRows tests for that, so a printed column must never start at
// 0.
struct TResultColumns {
    int Pos = 2, Car = 0, Name = 0, Details = 0, ID1 = 0, ID3 = 0, Club = 0, Laps = 0, Fastest = 0, Average = 0,
        Consistency = 0, Comments = 0;
};

class TResultSheet {
public:
    TResultSheet(TResizeRunRace& Race, TPrintSystem& Job) : R(Race), J(Job), T{Job}, P(*LivePreferences) {}
    void Print();

private:
    void Item(int Position, QChar Font, const QString& Text = QString()) { T.Item(Position, Font, Text); }
    void Cell() { T.Cell(); }
    void RowEnd() { T.RowEnd(); }
    void Headings();
    void UnitsRows();
    void CarRows(int Car);
    void SecondRow(const TResizeRunRaceDriver& Level, int Car);
    void Adjustments();
    // Tells a race that has been ranked from one whose slots all hold the starting value.
    bool PositionsWorkedOut() const;
    QString LapTime(int Laps, int32_t Time) const;
    QString AveragesText(const TResizeRunRaceDriver& D, int Car) const;
    QString ConsistencyText(const TResizeRunRaceDriver& D, int Car) const;
    // The columns' cells: at least what the texts printed there take.
    int PrintedCells(int Measured, QString (TResultSheet::*Text)(const TResizeRunRaceDriver&, int) const) const;
    QString NameOf(int Level, int Car) const;
    QString ClubOf(int Level, int Car) const;
    QString FlagOf(int Car) const;

    TResizeRunRace& R;
    TPrintSystem& J;
    TReportTable T;
    const TPreferences& P;
    TResultColumns C;
    // Set at the start of Print. The names, clubs, flags and ranking depend on it, so nothing may
    // be printed before.
    bool OnRaceScreen = false;
    // The row of the race in the entries table. It stays 0 for a stored race, whose names and
    // clubs come from the race itself.
    int EntryRow = 0;
};

// R.LapDist decides what kind of figure comes out. SecondRow relies on this and sets it to 0 to
// get plain lap times.
QString TResultSheet::LapTime(int Laps, int32_t Time) const
{
    QString Text;
    RunRaceDisplayLapTime(uint16_t(Laps), Time, P.DistanceInput, Text, P.SpeedDisplay, R.LapDist);
    return Text;
}

QString TResultSheet::AveragesText(const TResizeRunRaceDriver& D, int Car) const
{
    const int Laps = D.LapsDone.GetValue(Car);
    // The order has to match the footnote under the table: all laps, best 10, best 5.
    const int32_t Averages[3] = {D.AvgeLap.GetValue(Car), D.AvgeLap10.GetValue(Car), D.AvgeLap5.GetValue(Car)};
    QString Text;
    for (int i = 0; i < 3; ++i) {
        const bool Last = i == 2;
        // Stars padded with blanks take the place of a missing average, so the figures after it
        // stay roughly in line. An average of -1 or 100000 is printed this way.
        if (Averages[i] < 0 || Averages[i] >= NoAverage)
            Text += Last ? QStringLiteral(" ****      ") : QStringLiteral(" ****     | ");
        else
            Text += LapTime(Laps, Averages[i]) + (Last ? QString() : QStringLiteral("| "));
    }
    return Text;
}

QString TResultSheet::ConsistencyText(const TResizeRunRaceDriver& D, int Car) const
{
    // Two decimals each, joined like the averages: 1.5, 2.25 and 3 become "1.50| 2.25| 3.00".
    return QStringList{QString::number(D.Consistency0.GetValue(Car), 'f', 2), QString::number(D.Consistency1.GetValue(Car), 'f', 2),
                       QString::number(D.Consistency2.GetValue(Car), 'f', 2)}
        .join(QStringLiteral("| "));
}

// The field measure takes the figures apart, but they print joined by "| " (and a missing
// average as " ****     | "): a column narrower than that runs into the next one.
int TResultSheet::PrintedCells(int Measured, QString (TResultSheet::*Text)(const TResizeRunRaceDriver&, int) const) const
{
    // Collects the texts with the same function that prints them, so width and print cannot drift
    // apart. The conditions follow CarRows, which prints these figures only for named drivers with
    // more than one lap.
    QStringList Texts;
    for (const auto& Level : R.Drivers)
        for (int Car = 1; Car <= P.MaximumCarsInRace; ++Car)
            if (Level->LapsDone.GetValue(Car) > 1 && !TrimText(Level->Name.GetValue(Car)).isEmpty())
                Texts << (this->*Text)(*Level, Car);
    // The wider of the two wins. If the field measure gave 20, the longest text took 31 and the
    // gap were 2, the column would get 33.
    return std::max(Measured, PrintedTextsCells(Texts, QLatin1Char('S')) + PrintedColumnGap);
}

// The race screen's own arrays may not hold the names and clubs yet: the entries do.
QString TResultSheet::NameOf(int Level, int Car) const
{
    // Only the first driver of a car is looked up in the entries. The further drivers of an enduro
    // team come from the race even on the race screen.
    if (OnRaceScreen && Level == 0 && RaceEntries)
        return RaceEntries->Name.GetValue(EntryRow, Car);
    return R.Drivers[Level]->Name.GetValue(Car);
}

QString TResultSheet::ClubOf(int Level, int Car) const
{
    if (OnRaceScreen && Level == 0 && RaceEntries)
        return RaceEntries->Club.GetValue(EntryRow, Car);
    return R.Drivers[Level]->Club.GetValue(Car);
}

// For the race on the race screen the flags are those of the settings, for a stored race those
// kept with it.
QString TResultSheet::FlagOf(int Car) const
{
    return OnRaceScreen ? P.CarFlag.GetValue(Car) : R.Drivers[0]->Flag.GetValue(Car);
}

// Prints the heading row and at the same time fixes where every column starts. CarRows, UnitsRows
// and SecondRow take their positions from here.
void TResultSheet::Headings()
{
    const bool Enduro = R.Method == RACE_METHOD_ENDURO;
    TPrintedSizeSource Source;
    Source.Race = &R;
    // Width measures a column over its heading and the race's contents. The enduro way of
    // measuring applies only when the column asks for it and the race is an enduro.
    auto Width = [&](uint16_t Code, const QString& Heading, bool UseEnduro) {
        return int(GetMaximumPrintedSize(Code, Heading, 0, Source, QLatin1Char('B'), QLatin1Char('S'), UseEnduro && Enduro));
    };
    auto Heading = [&](int Column, const QString& Text, QChar Font = QLatin1Char('B')) {
        Item(Column, Font, Text);
        Item(PRINT_TABLE_CELL, QLatin1Char('B'));
    };
    Item(PRINT_NEW_LINE, QLatin1Char('B'));
    Item(PRINT_TABLE_START, QLatin1Char('B'));
    C.Car = P.PrintResultsPos + 2;
    C.Name = C.Car + P.PrintResultsCar;
    Heading(C.Pos, QStringLiteral("Pos"));
    Heading(C.Car, P.DisplayID ? QStringLiteral("ID#") : QStringLiteral("Car"));
    Heading(C.Name, QStringLiteral("Name"));
    // Next is the start of the next column that is actually printed. With Name at 10 and a width
    // of 25 it becomes 10 + 25 - 1 = 34, and a column switched off does not move it, so no gap is
    // left.
    int Next = C.Name + Width(5011, QStringLiteral("Name"), true) - 1;
    if (P.PrintSpecs) {
        C.Details = Next;
        Heading(C.Details, QStringLiteral("Details"));
        Next += Width(5012, QStringLiteral("Details"), false) - 1;
    }
    if (P.OptionsID1 && P.PrintID1) {
        C.ID1 = Next;
        Heading(C.ID1, P.DescriptionID1);
        Next += Width(5013, P.DescriptionID1, true) - 1;
    }
    if (P.OptionsID3 && P.PrintID3) {
        C.ID3 = Next;
        Heading(C.ID3, P.DescriptionID3);
        Next += Width(5014, P.DescriptionID3, true) - 1;
    }
    if (P.OptionsClub) {
        C.Club = Next;
        Heading(C.Club, QStringLiteral("Club"), QLatin1Char(' '));
        Next += Width(5015, QStringLiteral("Club"), false) - 1;
    }
    C.Laps = Next;
    Heading(C.Laps, QStringLiteral("Laps/Time"));
    C.Fastest = C.Laps + Width(5041, QStringLiteral("Laps/Time"), true) - 1;
    Heading(C.Fastest, QStringLiteral("Fastest"));
    C.Average = C.Fastest + Width(5019, QStringLiteral("Fastest"), true) - 1;
    Heading(C.Average, QStringLiteral("Average Lap **"));
    // The two columns of joined figures go through PrintedCells, because the field measure alone
    // would be too narrow for them.
    Next = C.Average + PrintedCells(Width(5018, QStringLiteral("Average Lap **"), true), &TResultSheet::AveragesText) - 1;
    if (P.DisplayConsistency) {
        C.Consistency = Next;
        Heading(C.Consistency, QStringLiteral("Consistency ***"));
        Next += PrintedCells(Width(5020, QStringLiteral("Consistency ***"), true), &TResultSheet::ConsistencyText) - 1;
    }
    C.Comments = Next;
    Heading(C.Comments, QStringLiteral("Comments"));
    RowEnd();
}

void TResultSheet::UnitsRows()
{
    // Without a lap distance no speed can be worked out, so the figures are times and need no unit
    // line.
    if (R.LapDist < 0.01)
        return;
    QString Unit;
    // Any other letter leaves the unit empty, but the row is still printed.
    switch (P.SpeedDisplay.unicode()) {
    case u'K': Unit = QStringLiteral("(kph)"); break;
    case u'M': Unit = QStringLiteral("(mph)"); break;
    case u'S': Unit = QStringLiteral("(mps)"); break;
    default: break;
    }
    auto UnitsAt = [&](const QString& Text) {
        for (int i = 0; i < 7; ++i)
            Cell();
        Item(C.Average, QLatin1Char('S'), Text);
        Cell();
        Item(C.Fastest, QLatin1Char('S'), Text);
    };
    UnitsAt(Unit);
    // The second unit line belongs to the second row that SecondRow prints for each car.
    if (P.PrintSpeedAndLapTimes) {
        Cell();
        RowEnd();
        UnitsAt(QStringLiteral("(secs)"));
    }
    RowEnd();
}

// Prints one row per driver of the car. Cells are closed whether or not they have text, so that an
// empty figure does not pull the following ones into the wrong column.
void TResultSheet::CarRows(int Car)
{
    const TResizeRunRaceDriver& Main = *R.Drivers[0];
    // Only an enduro has several drivers in one car. For other methods the further levels are
    // ignored even if they exist.
    const int Levels = R.Method == RACE_METHOD_ENDURO ? int(R.Drivers.size()) : 1;
    const int Position = Main.RacePosition.GetValue(Car);
    for (int Level = 0; Level < Levels; ++Level) {
        const TResizeRunRaceDriver& D = *R.Drivers[Level];
        // A team may leave driver places unused. The first driver needs no test here, since Print
        // has already made it.
        if (Level > 0 && TrimText(D.Name.GetValue(Car)).isEmpty())
            continue;
        const int Laps = D.LapsDone.GetValue(Car);
        if (Level == 0) {
            Item(C.Pos, QLatin1Char('B'));
            // A car with a negative position is listed at that place, but without the number.
            if (Position > 0)
                Item(PRINT_CONTINUE, QLatin1Char('S'), QString::number(Position) + GetOrdinalSuffix(uint8_t(Position)));
        }
        Cell();
        // The car number stands only in the first driver's row; the rows below it belong to the
        // same car.
        if (Level == 0)
            Item(C.Car, QLatin1Char('S'), GetIDValue(uint8_t(Car), uint16_t(EntryRow), R));
        Cell();
        Item(C.Name, QLatin1Char('S'), NameOf(Level, Car));
        Cell();
        if (C.Details) {
            Item(C.Details, QLatin1Char('S'), D.Specs.GetValue(Car));
            Cell();
        }
        if (C.ID1) {
            const int Id = D.ID1.GetValue(Car);
            // An ID of 0 counts as none and is left blank.
            Item(C.ID1, QLatin1Char('S'), Id != 0 ? QString::number(Id) : QString());
            Cell();
        }
        if (C.ID3) {
            const int Id = D.ID3.GetValue(Car);
            Item(C.ID3, QLatin1Char('S'), Id != 0 ? QString::number(Id) : QString());
            Cell();
        }
        if (C.Club) {
            Item(C.Club, QLatin1Char('S'), ClubOf(Level, Car));
            Cell();
        }
        QString Time;
        FormatDuration(D.FinalTime.GetValue(Car), QLatin1Char('P'), Time);
        QString LapsText = QString::number(Laps) + QLatin1Char('/') + Time;
        // The star points to the adjustments under the table. Adjusted laps count for the first
        // driver's row only, adjusted time for the driver whose row it is.
        if ((Level == 0 && Main.ManualLaps.GetValue(Car) != 0) || D.ManualTimes.GetValue(Car) != 0.0)
            LapsText += QLatin1Char('*');
        Item(C.Laps, QLatin1Char('S'), LapsText);
        Cell();
        const int32_t Best = D.BestLap.GetValue(Car);
        // A car without a best lap gets an empty cell.
        if (IsLapTimeSet(Best))
            Item(C.Fastest, QLatin1Char('S'), LapTime(Laps, Best));
        Cell();
        // Averages and consistency need at least two laps. PrintedCells uses the same limit, so
        // both have to change together.
        if (Laps > 1) {
            Item(C.Average, QLatin1Char('S'), AveragesText(D, Car));
        }
        Cell();
        if (P.DisplayConsistency) {
            if (Laps > 1) {
                Item(C.Consistency, QLatin1Char('S'), ConsistencyText(D, Car));
            }
            Cell();
        }
        if (Level == 0) {
            QString Comment = GetDriverCommentString(R, uint16_t(Car), true, false, true);
            if (Position > 0) {
                // The second position follows the driver's own comment after a blank. With
                // position 2 and another class called Stock it reads "2nd in Stock"; without
                // another class just "2nd".
                const int Second = Main.RacePosition2.GetValue(Car);
                QString SecondText = QString::number(Second) + GetOrdinalSuffix(uint8_t(Second));
                const int Other = Main.InAnotherClass.GetValue(Car);
                if (Other != 0 && OtherClassNames)
                    SecondText += QStringLiteral(" in ") + OtherClassNames->GetValue(Other);
                Comment = Comment.isEmpty() ? SecondText : Comment + QLatin1Char(' ') + SecondText;
            }
            Item(C.Comments, QLatin1Char('S'), Comment);
        }
        Cell();
        RowEnd();
        // Needs a lap distance, as without one the first row already shows times.
        if (P.PrintSpeedAndLapTimes && R.LapDist > 0.01)
            SecondRow(D, Car);
    }
}

// The same figures as lap times, under the speeds.
void TResultSheet::SecondRow(const TResizeRunRaceDriver& Level, int Car)
{
    const double Distance = R.LapDist;
    // With the distance at 0, LapTime gives times instead of speeds. The race's own value is
    // changed, so this function must not return before it is put back at the end.
    R.LapDist = 0.0;
    const int Laps = Level.LapsDone.GetValue(Car);
    for (int i = 0; i < 6; ++i)
        Cell();
    if (Laps > 1)
        Item(C.Average, QLatin1Char('S'), LapTime(Laps, Level.AvgeLap.GetValue(Car)));
    Cell();
    if (P.DisplayConsistency)
        Cell();
    if (IsLapTimeSet(Level.BestLap.GetValue(Car)))
        Item(C.Fastest, QLatin1Char('S'), LapTime(Laps, Level.BestLap.GetValue(Car)));
    Cell();
    RowEnd();
    R.LapDist = Distance;
}

// Lists every car whose laps or time were changed by hand, or says that there are none.
void TResultSheet::Adjustments()
{
    Item(1, QLatin1Char('S'), QStringLiteral("* Manual Adjustments"));
    Item(PRINT_CONTINUE, QLatin1Char('S'), QStringLiteral(" "));
    const TResizeRunRaceDriver& Main = *R.Drivers[0];
    bool Any = false;
    for (int Car = 1; Car <= P.MaximumCarsInRace; ++Car) {
        const int Laps = Main.ManualLaps.GetValue(Car);
        const double Seconds = Main.ManualTimes.GetValue(Car);
        // One of the two is enough: 0 laps and -2.5 seconds is listed as "0 laps, -2.50 seconds".
        if (Laps == 0 && Seconds == 0.0)
            continue;
        Any = true;
        Item(PRINT_NEW_LINE, QLatin1Char('S'));
        Item(20, QLatin1Char('S'), QStringLiteral("for car: ") + FlagOf(Car));
        Item(PRINT_CONTINUE, QLatin1Char('S'),
             QStringLiteral(" Adjustment= ") + QString::number(Laps) + QStringLiteral(" laps, ")
                 + QString::number(Seconds, 'f', 2) + QStringLiteral(" seconds"));
    }
    Item(PRINT_NEW_LINE, QLatin1Char('S'));
    if (!Any)
        Item(1, QLatin1Char('S'), QStringLiteral("    (No Manual Adjustments)"));
}

// A race read back from its file has no positions yet: every slot still holds the starting -1.
bool TResultSheet::PositionsWorkedOut() const
{
    // One slot with another value is enough to show that the race has been ranked.
    const TResizeRunRaceDriver& Main = *R.Drivers[0];
    for (int Car = 1; Car <= P.MaximumCarsInRace; ++Car)
        if (Main.RacePosition.GetValue(Car) != -1)
            return true;
    return false;
}

void TResultSheet::Print()
{
    // Compared by address: a copy of the current race counts as a stored one.
    OnRaceScreen = &R == CurrentRunRace;
    if (OnRaceScreen && OverallRaces)
        EntryRow = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    // The race screen keeps its positions up to date; a stored race printed again gets them here.
    if (!OnRaceScreen && !PositionsWorkedOut())
        GetPos(0, false, false, &R);
    J.PrinterSetSpaceCharSize(QLatin1Char('S'));
    // Must come before Headings, which measures the consistency texts to set their column.
    if (P.DisplayConsistency)
        CalcConsistency(&R);
    // The averages and the lap distance are needed before Headings too: the averages column is
    // measured on its printed texts, and their length depends on whether they are speeds or times.
    GetAverageAndSuspectLaps(&R);
    R.LapDist = GetLapDistance(R);
    Headings();
    UnitsRows();
    const TResizeRunRaceDriver& Main = *R.Drivers[0];
    // Goes through the places and looks for the car holding each one, ignoring the sign. A car at
    // position 0 matches no place and is not listed, nor is one without a name.
    for (int Place = 1; Place <= P.MaximumCarsInRace; ++Place) {
        for (int Car = 1; Car <= P.MaximumCarsInRace; ++Car) {
            if (std::abs(Main.RacePosition.GetValue(Car)) != Place)
                continue;
            if (!TrimText(NameOf(0, Car)).isEmpty())
                CarRows(Car);
            break;
        }
    }
    Item(PRINT_TABLE_END, QLatin1Char('S'));
    Adjustments();
    Item(PRINT_NEW_LINE, QLatin1Char('S'));
    Item(1, QLatin1Char('S'),
         QStringLiteral("** Average laps: First item is all laps, second is average of driver's best 10, third is best 5."));
    Item(PRINT_NEW_LINE, QLatin1Char('S'));
    Item(1, QLatin1Char('S'),
         QStringLiteral("*** Consistency: First item is all laps, second drops driver's worst lap, third drops 2 worst"));
}

}  // namespace

void PrintResults(TResizeRunRace& Race, TPrintSystem* Job, QStringList* List, TReportMode Mode)
{
    if (LivePreferences == nullptr)
        return;
    const TPreferences& P = *LivePreferences;
    const QString Description = GetRaceDescription(Race);
    AddStatusBarMessage(QStringLiteral("Printing results for ") + Description + QStringLiteral("..."), QString());
    const QString Title =
        QStringLiteral("Print ") + P.DescriptionMeetingRace + QStringLiteral(" Results") + QStringLiteral(" - ") + Description;
    // Only the title is wanted here, so no job is opened and nothing is ranked or measured.
    if (Mode == QLatin1Char('W')) {
        if (List)
            AddToPrintoutList(*List, Title);
        return;
    }
    std::unique_ptr<TPrintSystem> Own;
    // Target is only borrowed. Own keeps a job opened here alive until the end and stays empty
    // when the caller supplied one.
    TPrintSystem* Target = Job;
    if (Target == nullptr) {
        QString Letters;
        GetPrinterDestinations(P.PrintSecondRaceResults, Letters);
        Own = PrintSystemCreate(P.DescriptionRaceResults, Letters, Title, CheckHTMLviaLANOutput(QLatin1Char('R')));
        // Without a job nothing is printed, and the closing status message is not shown.
        if (!Own)
            return;
        Target = Own.get();
        // The heading is printed only for a job opened here; PrintAnalysis has already printed it
        // in the job it passes.
        DisplayNextRace(QLatin1Char('P'), &Race, Target);
    }
    TResultSheet(Race, *Target).Print();
    // Closing a caller's job would cut off what he still has to print, such as the lap table that
    // follows in an analysis.
    if (Own)
        Own->PrinterClose(Mode == QLatin1Char(' '));
    AddStatusBarMessage(QStringLiteral("Printed results for ") + Description + QStringLiteral("."), QString());
}
