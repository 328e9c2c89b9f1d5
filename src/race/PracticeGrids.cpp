/*
 * Turns the lap data of the running race or practice into text cells: split laps per car, a
 * newest-first list of practice laps, and one ranked grid per practice class. A practice lap
 * enters through RegisterPracticeLap, which adds it to the each-lap list, finds or opens the
 * window of the car's class and has that grid ranked and rewritten. A car set up by hand goes
 * through ShowNewPracticeCar instead, which prepares its data first and then takes the same class
 * step. Both share RaceArrays->PracticeClasses, where the index of a class is also the number of
 * its window and of its list in PracticeClassRowCars, so entries must keep their places.
 */
#include "race/PracticeGrids.h"

#include "kit/tvLog.h"
#include "kit/tvStringGrid.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"
#include "progression/ClassGroups.h"
#include "progression/FinishingPositions.h"
#include "progression/LapTimesAndCalls.h"
#include "race/RacePage.h"
#include "race/PracticeLapPage.h"
#include "race/RaceGridRefresh.h"
#include "race/RaceState.h"
#include "race/RaceView.h"
#include "results/LapAverages.h"

#include <algorithm>

namespace {

const QString PracticeGridsName = QStringLiteral("PracticeGrids");
// The final time of a car that has done no lap yet.
constexpr int32_t NewPracticeCarFinalTime = 999999;

QString PracticeGridsDurationText(int64_t Milliseconds)
{
    QString Text;
    FormatDuration(Milliseconds, QChar(u'C'), Text);
    return Text;
}

// Column 0 of RaceTimes holds the first crossing, so lap n is column n minus column n - 1; below
// one lap there is no earlier crossing to subtract.
int32_t LastLapOf(const TResizeRunRaceDriver& D, int Car)
{
    const int Laps = D.LapsDone.GetValue(Car);
    if (Laps < 1)
        return 0;
    return int32_t(D.RaceTimes.GetValue(Car, Laps) - D.RaceTimes.GetValue(Car, Laps - 1));
}

// The average lap of a rental kart over its counted laps; 0 before it has one.
int32_t AverageLapOf(const TResizeRunRaceDriver& D, int Car)
{
    // The laps between the first and last crossing add up to their difference, so only two columns
    // are read: crossings at 5000, 25000 and 47000 with two laps done give (47000 - 5000) / 2 =
    // 21000. Laps is at least 1 at the division.
    const int Laps = D.LapsDone.GetValue(Car);
    if (Laps < 1)
        return 0;
    return int32_t((D.RaceTimes.GetValue(Car, Laps) - D.RaceTimes.GetValue(Car, 0)) / Laps);
}

// Tests the pointers before anything is read through them. ShowSplitLapsOfRace passes car 1 merely
// to ask whether the grid is in use at all.
bool SplitLapsShown(TRaceView* View, int Car)
{
    return View != nullptr && RacePreferences != nullptr && CurrentRunRace != nullptr && RacePreferences->SplitLapsRace
           && Car >= 1 && Car <= int(RacePreferences->MaximumCarsInRace);
}

// Car's lap Laps (its lap time LapTime) in its row of the split laps grid, the row made when new.
void SetSplitLap(TRaceView* View, int Car, int Laps, int32_t LapTime)
{
    if (Laps < 0)
        return;
    TtvTextCells* Grid = &View->SplitLapsCells();
    const int Row = Laps + RaceRun.LapsStart + 2;
    // A row gets its lap number only when it is made, and the grid grows straight to the row asked
    // for. Laps must therefore arrive in rising order, or a row jumped over stays without its
    // number.
    if (Row >= Grid->RowCount()) {
        Grid->SetRowCount(Row + 1);
        Grid->SetCells(0, Row, QString::number(Laps));
    }
    if (Car < Grid->ColCount())
        Grid->SetCells(Car, Row, RaceLapText(LapTime));
}

}  // namespace

void UpdateSplitLapsGrid(TRaceView* View, int Car, int32_t LapTime)
{
    if (!SplitLapsShown(View, Car))
        return;
    // The second screen is added only when View is the main race view, so filling any other view
    // does not touch it. Each view has its own grid and row count, which is why the row is worked
    // out again for each one.
    QList<TRaceView*> Views{View};
    // The drivers' copy of the race screen shows the split laps too.
    if (View == RaceView() && RacePreferences->MultipleMonitorsNormalRace)
        if (TRaceView* Further = NormalMonitorRaceView())
            Views << Further;
    for (TRaceView* Shown : Views) {
        SetSplitLap(Shown, Car, CurrentRunRace->Drivers[0]->LapsDone.GetValue(Car), LapTime);
        Shown->SplitLapsCells().ShowLastRows();
    }
}

// Rebuilds the grid from the stored crossing times. The first lap after LapsStart has no
// predecessor to subtract and shows its race time as it stands: with LapsStart 0 and crossings at
// 12000 and 31000 the rows read 12000 and 19000. When no car is past LapsStart, no lap is written.
void ShowSplitLapsOfRace(TRaceView* View)
{
    if (!SplitLapsShown(View, 1))
        return;
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    const int Cars = int(RacePreferences->MaximumCarsInRace);
    int MostLaps = RaceRun.LapsStart;
    for (int Car = 1; Car <= Cars; ++Car)
        MostLaps = std::max(MostLaps, D.LapsDone.GetValue(Car));
    // Lap by lap, so that the rows come in their order; each lap's time as it was taken.
    for (int Lap = RaceRun.LapsStart + 1; Lap <= MostLaps; ++Lap)
        for (int Car = 1; Car <= Cars; ++Car)
            if (Lap <= D.LapsDone.GetValue(Car))
                SetSplitLap(View, Car, Lap,
                            int32_t(D.RaceTimes.GetValue(Car, Lap) - (Lap > RaceRun.LapsStart + 1 ? D.RaceTimes.GetValue(Car, Lap - 1) : 0)));
    View->SplitLapsCells().ShowLastRows();
}

void UpdatePracticeEachLapStringGrid(int Car, int32_t LapTime)
{
    LogTextNumber(PracticeGridsName, QStringLiteral("UpdatePracticeEachLapStringGrid,"), Car);
    if (RaceView() == nullptr || CurrentRunRace == nullptr)
        return;
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    TtvTextCells* Grid = &RaceView()->EachLapCells();
    Grid->SetRowCount(Grid->RowCount() + 1);
    // Copies from the bottom up, so each row is read before it is overwritten; from the top down,
    // row 1 would be repeated through the whole grid. Row 0 stays put and row 1 is freed for the
    // new lap.
    for (int Row = Grid->RowCount() - 1; Row >= 2; --Row)
        Grid->SetRows(Row, Grid->Rows(Row - 1));
    Grid->SetCells(0, 1, D.Name.GetValue(Car));
    Grid->SetCells(1, 1, PracticeClassOfCar(Car));
    // With no lap done the car has only started its timing, so 0 is shown in place of LapTime.
    Grid->SetCells(2, 1, RaceLapText(D.LapsDone.GetValue(Car) == 0 ? 0 : LapTime));
    Grid->SetCells(3, 1, RaceLapText(D.BestLapsConsecutive.GetValue(Car)));
}

// The meeting's own classes are asked before the database. A database match ignores case and outer
// blanks and returns the database's spelling with a star: " stock" finds "Stock" and shows as
// "Stock *".
QString PracticeClassOfCar(int Car)
{
    const QString Class = CurrentRunRace->Drivers[0]->PracticeClass.GetValue(Car);
    if (Class.isEmpty())
        return NoMatchingPracticeClass;
    if (RacePreferences->PracticeSearchEntries && GetClass(Class, QChar(AnyGroup)) > 0)
        return Class;
    if (RacePreferences->PracticeSearchDatabase && DriverDatabase != nullptr) {
        const QString Wanted = Class.trimmed().toUpper();
        const TResizeString& Names = DriverDatabase->RaceClass.Name;
        for (int i = 1; i <= Names.GetLength(); ++i) {
            const QString Name = Names.GetValue(i).trimmed();
            // Blank database names are skipped, since a class made only of blanks passes the empty
            // test above and would otherwise match one.
            if (!Name.isEmpty() && Name.toUpper() == Wanted)
                return Name + QStringLiteral(" *");
        }
    }
    return NoMatchingPracticeClass;
}

// The order and conditions here must agree with the cells UpdatePracticeByClassStringGrid puts in
// a row, because those are placed by position alone. Temp/Volt comes last, so a row that leaves it
// out shifts no other column.
QStringList PracticeClassGridHeadings(const TPreferences& P)
{
    QStringList Headings = {QStringLiteral("Pos"), QStringLiteral("Driver"), QStringLiteral("Laps")};
    if (P.OptionsGoKartRental) {
        Headings << QStringLiteral("Average") << QStringLiteral("Best Lap") << QStringLiteral("Running Time")
                 << QStringLiteral("Purchased Time");
        return Headings;
    }
    Headings << QStringLiteral("Last") << QStringLiteral("Best ") + QString::number(LivePreferences->PracticeSortLapsNo);
    if (LivePreferences->PracticeSortLapsNo > 1 && P.PracticeShowFastestLap)
        Headings << QStringLiteral("Best Lap");
    if (P.PracticeEstimateTime != 0)
        Headings << QStringLiteral("Estimate");
    if (P.PracticeShowTempVoltage)
        Headings << QStringLiteral("Temp/Volt");
    return Headings;
}

// With an odd number of classes the right column takes the extra window. For 5 classes there are 3
// slots per column: windows 0 and 1 go left into slots 0 and 1, windows 2, 3 and 4 go right into
// slots 2, 0 and 1. The minimum of 1 keeps the remainder from dividing by zero when there are no
// classes.
TPracticeWindowPlace PracticeWindowPlace(int VisibleIndex, int NumberClasses)
{
    TPracticeWindowPlace Place;
    const int PerColumn = std::max(1, (NumberClasses + 1) / 2);
    Place.RightColumn = VisibleIndex + 1 > NumberClasses / 2;
    Place.Slot = VisibleIndex % PerColumn;
    Place.SlotsPerColumn = PerColumn;
    return Place;
}

// Minutes become milliseconds in 64 bits. A kart started at 30000 with 10 minutes bought and 2
// minutes of further display reads "Time Up" once Now passes 630000 and "Finished" once it passes
// 750000. Asking for the texts thus also changes the kart: the O set here is what the passing
// intake looks for to block its later passings.
QStringList GoKartTimeTexts(const TPreferences& P, TResizeRunRaceDriver& D, int Car, int64_t Now)
{
    const int64_t Start = D.StartTcar.GetValue(Car);
    const int64_t Purchased = int64_t(D.PracticeDurationGoKart.GetValue(Car)) * 60000;
    if (Start != START_NOT_SET && Now - Start > Purchased + int64_t(P.GoKartLeaveDisplay) * 60000) {
        D.Finished.SetValue(Car, QChar(u'O'));
        return {GoKartFinishedText, GoKartFinishedText};
    }
    // A negative start counts as 0, so a kart that has not started counts down from the beginning
    // of the race clock while its running time stays blank.
    const int64_t Left = Purchased + std::max<int64_t>(Start, 0) - Now;
    return {Now - Start >= 0 && Start != START_NOT_SET ? PracticeGridsDurationText(Now - Start) : QString(),
            Left < 0 ? GoKartTimeUpText : PracticeGridsDurationText(Left)};
}

// Both lookups fall back to a default, so a class or row out of range gives 0 as well.
int PracticeClassRowCar(int Class, int Row)
{
    return RaceArrays == nullptr ? 0 : RaceArrays->PracticeClassRowCars.value(Class).value(Row);
}

void UpdatePracticeByClassStringGrid(TtvTextCells& Grid, int Class, int Car)
{
    LogText(PracticeGridsName, QStringLiteral("UpdatePracticeByClassStringGrid,") + QString::number(Class)
                                   + QStringLiteral(",") + QString::number(Car));
    const TPreferences& P = *RacePreferences;
    TResizeRunRace& Race = *CurrentRunRace;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    // Rental karts rank by their average lap.
    if (P.OptionsGoKartRental)
        GetAverageAndSuspectLaps(&Race);
    // The averages have to be ready before this ranking, and the counting and row filling below
    // read the RacePosition values that belong to it.
    GetPos(RaceRun.LapsStart, true, false, &Race, &D.PracticeClass, uint16_t(Car), P.OptionsGoKartRental);
    const int Cars = D.Name.GetLength();
    // The cars ranked in this car's class.
    int InClass = 0;
    for (int c = 1; c <= Cars; ++c)
        if (D.PracticeClass.GetValue(c) == D.PracticeClass.GetValue(Car) && D.RacePosition.GetValue(c) > 0)
            ++InClass;
    // Row 0 is left alone, the cars start at row 1 and one spare row follows them: three ranked
    // cars make five rows.
    Grid.SetRowCount(InClass + 2);
    QList<QList<int>>& RowCars = RaceArrays->PracticeClassRowCars;
    while (RowCars.size() <= Class)
        RowCars.append(QList<int>());
    // Reset to 0 before the rows are filled, so no car of an earlier ranking stays attached to a
    // row.
    RowCars[Class] = QList<int>(Grid.RowCount(), 0);
    const bool ShowFastest = LivePreferences->PracticeSortLapsNo > 1 && P.PracticeShowFastestLap;
    for (int Position = 1; Position <= std::min(InClass, Grid.RowCount() - 1); ++Position) {
        int Holder = 0;
        // Should two cars of the class hold the same position, the lower car number gets the row.
        for (int c = 1; c <= Cars && Holder == 0; ++c)
            if (D.RacePosition.GetValue(c) == Position && D.PracticeClass.GetValue(c) == D.PracticeClass.GetValue(Car))
                Holder = c;
        if (Holder == 0)
            continue;
        RowCars[Class][Position] = Holder;
        QStringList Row;
        // A car with removed laps shows their number in brackets in place of its position.
        const int Removed = D.Removed.GetValue(Holder);
        Row << (Removed > 0 ? QStringLiteral("(") + QString::number(Removed) + QStringLiteral(")") : QString::number(Position));
        Row << D.Name.GetValue(Holder) << QString::number(std::max(0, D.LapsDone.GetValue(Holder)));
        if (P.OptionsGoKartRental) {
            Row << RaceLapText(AverageLapOf(D, Holder)) << RaceLapText(D.BestLap.GetValue(Holder));
            // Now is the kart's own last passing, not the running clock, so these two texts move
            // on only with its crossings.
            Row << GoKartTimeTexts(P, D, Holder, D.FudgedElap.GetValue(Holder));
        } else {
            const int32_t BestRun =
                P.PracticeBestLapsConsecutive ? D.BestLapsConsecutive.GetValue(Holder) : D.BestLapsNonConsecutive.GetValue(Holder);
            Row << RaceLapText(LastLapOf(D, Holder));
            Row << (D.BestLap.GetValue(Holder) == NO_LAP_TIME ? QString() : RaceLapText(BestRun));
            if (ShowFastest)
                Row << (D.BestLap.GetValue(Holder) == NO_LAP_TIME ? QString() : RaceLapText(D.BestLap.GetValue(Holder)));
            if (P.PracticeEstimateTime != 0)
                Row << (D.EstimateLaps.GetValue(Holder) > 0
                            ? QString::number(D.EstimateLaps.GetValue(Holder)) + QStringLiteral("/")
                                  + PracticeGridsDurationText(D.EstimateTime.GetValue(Holder))
                            : QString());
            if (P.PracticeShowTempVoltage && P.RaceInputMethod == QChar(INPUT_PURE_RC4_NETWORK))
                Row << TemperatureVoltageText(Holder);
        }
        for (int Col = 0; Col < Row.size() && Col < Grid.ColCount(); ++Col)
            Grid.SetCells(Col, Position, Row[Col]);
    }
}

void RegisterPracticeLap(int Car, int32_t LapTime)
{
    if (RaceView() == nullptr || RaceArrays == nullptr)
        return;
    UpdatePracticeEachLapStringGrid(Car, LapTime);
    const QString Class = CurrentRunRace->Drivers[0]->PracticeClass.GetValue(Car);
    QStringList& Classes = RaceArrays->PracticeClasses;
    int Index = int(Classes.indexOf(Class));
    LogTextNumber(PracticeGridsName, QStringLiteral("Practice class:"), Index);
    if (Index < 0) {
        LogText(PracticeGridsName, QStringLiteral("Practice class: creating..."));
        Classes.append(Class);
        Index = int(Classes.size()) - 1;
        // The window has to exist before its cells are fetched below.
        RaceView()->CreatePracticeByClassStringGrid(Index, Class);
    }
    UpdatePracticeByClassStringGrid(*RaceView()->PracticeClassCells(Index), Index, Car);
    const TPreferences& P = *RacePreferences;
    if (LocalNetworkPageWanted(P, true))
        WritePracticeLapPage(Car, RaceView()->PracticeClassHeading(Index));
}

// Car data is set before the class grid is written, because the ranking there reads the car's
// class and laps. Clearing Finished also lifts an earlier O, so a rental kart used again is no
// longer blocked at intake.
void ShowNewPracticeCar(int Car, const QString& Class)
{
    if (CurrentRunRace == nullptr || RaceArrays == nullptr || Car < 1)
        return;
    TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    RaceArrays->PracticeCarIdentified.SetValue(Car, true);
    D.PracticeClass.SetValue(Car, Class);
    D.Finished.SetValue(Car, QChar(u' '));
    D.LapsDone.SetValue(Car, RaceRun.LapsStart);
    D.FinalTime.SetValue(Car, NewPracticeCarFinalTime);
    QStringList& Classes = RaceArrays->PracticeClasses;
    int Index = int(Classes.indexOf(Class));
    if (Index < 0) {
        Classes.append(Class);
        Index = int(Classes.size()) - 1;
        if (RaceView() != nullptr)
            RaceView()->CreatePracticeByClassStringGrid(Index, Class);
    }
    // A class may be listed without a window, as when it was added while no race view was open.
    if (RaceView() != nullptr && RaceView()->PracticeClassCells(Index) != nullptr)
        UpdatePracticeByClassStringGrid(*RaceView()->PracticeClassCells(Index), Index, Car);
    RunRaceRefreshScreen(Car);
}
