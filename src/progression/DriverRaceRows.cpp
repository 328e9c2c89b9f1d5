/*
 * Turns one car slot into the texts of two neighbouring grid rows. The main routine writes through
 * TtvTextCells; the TtvStringGrid form wraps its grid in an adapter and hands over. The slot's
 * CarWithDriver mark decides first: 'T' blanks just the empty cells and then writes class, number
 * and flag, while any other mark blanks both rows. Both paths then write the name, and an empty
 * name ends the work before frequency, ID, specs and personal best. Whether Race is the very
 * object CurrentRunRace points to decides which cells and columns are used.
 */
#include "progression/DriverRaceRows.h"

#include "decoder/TransponderMatching.h"
#include "kit/tvAutoArrays.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTextCells.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"
#include "setup/TurnDialFrequency.h"

#include <algorithm>

namespace {

// Columns of a car's rows.
constexpr int ColTransponder = 1;   // second row
constexpr int ColNumber = 1;        // first row
constexpr int ColFlagOrId = 2;      // first row
constexpr int ColOtherClass = 2;    // second row
constexpr int ColName = 4;          // first row
constexpr int ColSpecs = 4;         // second row
constexpr int ColFrequency = 9;     // first row, race screen
constexpr int ColId2 = 10;          // first row on the race screen, else 9
constexpr int ColCleared = 10;      // second row
constexpr int ColPersonalBest = 11; // second row

// A space, not an empty text: isEmpty() is false for it, so a later OnlyEmpty pass leaves such a
// cell alone.
const QString DriverRaceRowsBlank = QStringLiteral(" ");

void BlankRow(TtvTextCells& Grid, int Row, bool OnlyEmpty)
{
    for (int Col = 0; Col < Grid.ColCount(); ++Col)
        if (!OnlyEmpty || Grid.Cells(Col, Row).isEmpty())
            Grid.SetCells(Col, Row, DriverRaceRowsBlank);
}

QString TransponderText(const TResizeRunRaceDriver& Cars, int Car, const TPreferences& Settings)
{
    // A personal number of 0 counts as none, and the slot then falls back to its club number in
    // brackets.
    const int32_t Personal = Cars.AMBrc.GetValue(Car);
    if (Personal != 0)
        return TransponderNumberText(Settings.RaceInputMethod, Personal, Cars.AMBrcCarId.GetValue(Car));
    const int Club = GetClubTransponderIndex(Settings, 0, Car);
    // With colours enforced the club index is looked up in the number table of colour 'N';
    // without, the index itself is shown, so index 3 gives (3).
    const int Number = Settings.AMBrcNumbersEnforceColours
                           ? Settings.AMBrcNumbers.GetValue(TransponderColour(u'N', 0), Club)
                           : Club;
    return QLatin1Char('(') + QString::number(Number) + QLatin1Char(')');
}

QString FrequencyText(const TResizeRunRaceDriver& Cars, int Car)
{
    const int Band = Cars.FreqBand1.GetValue(Car);
    if (Band == OpenRadioBand)
        return OpenRadioFrequencyText;
    const int Used = Cars.FreqUsed.GetValue(Car);
    if (Band != FixedFrequenciesBand)
        return GetDriverTurnDialFrequency(Band, Cars.FreqBand2.GetValue(Car), Used, 0);
    // Used is capped at NumberFrequencies, so a stored index past the configured ones reads the
    // last: with 6 frequencies, 8 reads the sixth.
    return Cars.Frequencies.GetValue(Car, std::min<int>(Used, LivePreferences->NumberFrequencies));
}

}  // namespace

void DisplayDriverRaceRows(TResizeRunRace* Race, uint16_t Car, uint16_t GridRow, bool /*Selected*/, bool NamesOnly,
                           const TPreferences& Settings, TtvTextCells& Grid)
{
    const TResizeRunRaceDriver& Cars = *Race->Drivers[0];
    const bool OnRaceScreen = Race == CurrentRunRace;
    // GridRow counts from 1: 1 gives rows 1 and 2, 3 gives rows 5 and 6.
    const int First = 2 * GridRow - 1;
    const int Second = 2 * GridRow;

    if (Cars.CarWithDriver.GetValue(Car) == QLatin1Char('T')) {
        BlankRow(Grid, First, true);
        BlankRow(Grid, Second, true);
        const int Other = Cars.InAnotherClass.GetValue(Car);
        // The index is checked against the list before it is used, and 0 means no other class.
        // Otherwise both cells are emptied by hand, because the OnlyEmpty blanking above kept the
        // text of whatever was shown here before.
        if (Other != 0 && Other <= OtherClassNames->GetLength()) {
            Grid.SetCells(ColOtherClass, Second, OtherClassNames->GetValue(Other));
        } else {
            Grid.SetCells(0, Second, QString());
            Grid.SetCells(ColOtherClass, Second, QString());
        }
        if (!NamesOnly) {
            if (Settings.DisplayID) {
                const int32_t Id = Cars.ID1.GetValue(Car);
                Grid.SetCells(ColFlagOrId, First, Id == 0 ? DriverRaceRowsBlank : QString::number(Id));
                Grid.SetCells(ColNumber, First, QStringLiteral("(%1)").arg(Car));
            } else {
                Grid.SetCells(ColNumber, First, QString::number(Car));
                // The race screen shows the flag set for the slot in Settings; other races show
                // the flag stored with their own cars.
                QString Flag = OnRaceScreen ? Settings.CarFlag.GetValue(Car) : Cars.Flag.GetValue(Car);
                if (Flag.isEmpty())
                    Flag = QStringLiteral("N/A");
                Grid.SetCells(ColFlagOrId, First, Flag);
            }
            Grid.SetCells(ColCleared, Second, QString());
        }
    } else {
        BlankRow(Grid, First, false);
        BlankRow(Grid, Second, false);
        Grid.SetCells(ColCleared, Second, QString());
    }

    const QString Name = Cars.Name.GetValue(Car);
    Grid.SetCells(ColName, First, Name);
    // Done before the exit for empty names, so a slot without a driver still shows its
    // transponder.
    if (OnRaceScreen && !NamesOnly && IsTransponderNumberInputMethod(Settings.RaceInputMethod))
        Grid.SetCells(ColTransponder, Second, TransponderText(Cars, Car, Settings));
    if (!Name.isEmpty()) {
        const int NextRow = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
        if (RaceData->Method.GetValue(NextRow) == QChar(RACE_METHOD_ENDURO))
            Grid.SetCells(ColName, First, Name.trimmed() + QStringLiteral(" ..."));
    }
    if (Name.isEmpty())
        return;

    if (OnRaceScreen)
        Grid.SetCells(ColFrequency, First, FrequencyText(Cars, Car));
    Grid.SetCells(OnRaceScreen ? ColId2 : ColFrequency, First, QString(Cars.ID2.GetValue(Car)));
    Grid.SetCells(ColSpecs, Second, Cars.Specs.GetValue(Car));
    // Laps and time share the cell, so 12 laps read as "12/" and the time. With no laps the cell
    // keeps what the blanking left.
    if (OnRaceScreen && Cars.PbdLaps.GetValue(Car) > 0) {
        QString Time;
        FormatDuration(Cars.PbdTime.GetValue(Car), QLatin1Char('S'), Time);
        Grid.SetCells(ColPersonalBest, Second, QString::number(Cars.PbdLaps.GetValue(Car)) + QLatin1Char('/') + Time);
    }
}

void DisplayDriverRaceRows(TResizeRunRace* Race, uint16_t Car, uint16_t GridRow, bool Selected, bool NamesOnly,
                           const TPreferences& Settings, TtvStringGrid& Grid)
{
    // Cells is a TtvTextCells, so the call below picks the other overload and does not call
    // itself.
    TtvGridTextCells Cells(Grid);
    DisplayDriverRaceRows(Race, Car, GridRow, Selected, NamesOnly, Settings, Cells);
}
