/*
 * Works out who starts from which place in the next race, then shows, records and speaks the
 * result. NextRaceGridDisplay picks the race, fills CalculatedGrid by the method letter, calls
 * PackGrid and lets DisplayFinalGrid turn NextRaceGrid into rows of text while it writes the
 * places back to the entries. The outcome gathers in ShownGrid, which ShowGrid hands to the screen
 * views. GridRaceNumber is set during that run and read afterwards by the headings and by
 * CallGrids, so the grid has to be worked out before either can refer to the right race.
 */
#include "progression/NextRaceGrid.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvTranslation.h"
#include "decoder/TransponderMatching.h"
#include "model/InstallationFolders.h"
#include "model/RaceCodes.h"
#include "model/ShellServices.h"
#include "progression/ClassGroups.h"
#include "progression/CrashState.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "progression/MeetingProgress.h"
#include "progression/RaceTexts.h"
#include "setup/TurnDialFrequency.h"
#include "progression/GridMethods.h"
#include "progression/LapTimesAndCalls.h"

namespace {
// Without preferences the grid is still given a size, that of 10 cars.
int CarsInRace() { return LivePreferences != nullptr ? LivePreferences->MaximumCarsInRace : 10; }
} // namespace

TGridHeadings NextRaceGridHeadings()
{
    // Row 0 means that no next race is known yet; the size then comes from the general maximum
    // instead of the race's own.
    const int Row = GridRaceNumber > 0 && OverallRaces != nullptr ? OverallRaces->RacePointer.GetValue(GridRaceNumber) : 0;
    const int Cars = Row > 0 && RaceData != nullptr ? GetMaximumCarsInRace(Row) : CarsInRace();
    const bool Frequencies = LivePreferences == nullptr || LivePreferences->OptionsFrequencies;
    // One row more than the cars, for the heading: 10 cars give 11 rows, and the minimum of 2
    // keeps one place row below the heading. With frequencies off only the heading text goes; the
    // column stays, so the cell numbers used by DisplayFinalGrid still match.
    return {qMax(2, Cars + 1),
            {QStringLiteral("Grid"), QStringLiteral("Car"), QStringLiteral("Name"),
             Frequencies ? QStringLiteral("Freq") : QString(), QStringLiteral("Transponder")}};
}

void SetupGridHeadings()
{
    const TGridHeadings Headings = NextRaceGridHeadings();
    ShowOnScreenViews([&Headings](TMainScreenView& View) { View.SetNextRaceGridHeadings(Headings); });
}

// A negative value in NextRaceGrid counts as no place, the same as 0.
int NextRaceGridPlace(int Slot) { return qMax(0, int(NextRaceGrid.GetValue(Slot))); }

namespace {
const QString GridUnit = QStringLiteral("DisplayNextRaceGrid");
const QString CallGridsCaption = QStringLiteral("Call Grids");
const QString CancelCalculationCaption = QStringLiteral("Cancel calc's");

// What the grid shows while it is worked out; handed to the main window at each stage.
TNextRaceGridDisplay ShownGrid;

void ShowGrid()
{
    ShowOnScreenViews([](TMainScreenView& View) { View.ShowNextRaceGrid(ShownGrid); });
}

// The grid with its caption and every cell empty.
void EmptyGrid(const QString& Caption)
{
    // Only caption and rows change here; CallGridsArmed stays as the caller left it.
    ShownGrid.Caption = Caption;
    ShownGrid.Rows.clear();
}

void ShowCallGridsCaption(const QString& Caption)
{
    if (TMainScreenView* View = MainScreenView.Get())
        View->ShowCallGridsCaption(Caption);
}

// The entry's band decides the source: the open radio text, a turn dial frequency worked out from
// the band, or, with no band, one of the entry's own listed frequencies.
QString FrequencyCell(int Row, int Slot)
{
    if (!LivePreferences->OptionsFrequencies)
        return QString();
    const int Band = RaceEntries->FreqBand1.GetValue(Row, Slot);
    if (Band == OpenRadioBand)
        return DisplayedFrequencyText(OpenRadioFrequencyText);
    if (Band > 0)
        return DisplayedFrequencyText(GetDriverTurnDialFrequency(Band, RaceEntries->FreqBand2.GetValue(Row, Slot),
                                                                 RaceEntries->FreqUsed.GetValue(Row, Slot), 0));
    // The entry's frequencies are picked by a number that starts at 1, so an unset choice becomes
    // the first one. This is written to the entry itself, so showing the grid can change entry
    // data.
    if (RaceEntries->FreqUsed.GetValue(Row, Slot) <= 0)
        RaceEntries->FreqUsed.SetValue(Row, Slot, 1);
    return DisplayedFrequencyText(RaceEntries->Frequencies.GetValue(Row, Slot, RaceEntries->FreqUsed.GetValue(Row, Slot)));
}

// Tries the sources in order: the car's key under keyboard input, the slot number for methods
// without transponder numbers, then the driver's personal transponder, and last the club
// transponder of the slot.
QString TransponderCell(int Row, int Slot)
{
    const QChar Input = LivePreferences->RaceInputMethod;
    // With the keyboard the car's key stands for its transponder.
    if (Input == QLatin1Char('K')) {
        const QChar Key = LivePreferences->CarKey.GetValue(Slot);
        return Key.isSpace() || Key.isNull() ? QString() : KeyboardGridKeyText.arg(Key);
    }
    if (Input != QLatin1Char('4') && Input != QLatin1Char('A') && Input != QLatin1Char('N'))
        return QString::number(Slot);
    // A personal number of 0 means that the driver has none, and the club transponder is used.
    const int32_t Personal = RaceEntries->AMBrc.GetValue(Row, Slot);
    if (Personal != 0)
        return TransponderNumberText(Input, Personal, RaceEntries->AMBrcCarId.GetValue(Row, Slot));
    const int Club = GetClubTransponderIndex(*LivePreferences, Row, Slot);
    if (!LivePreferences->AMBrcNumbersEnforceColours)
        return QString::number(Club);
    // The club number follows in brackets: club transponder 3 with the stored number 4711 reads
    // "4711(3)".
    return QString::number(LivePreferences->AMBrcNumbers.GetValue(TransponderColour(u'N', 0), Club))
           + QStringLiteral("(%1)").arg(Club);
}

// The caption Text completed by the method word, as shown.
void ShowGridMethodLabel(const QString& Text, QChar Letter)
{
    // Text and method word are joined before translation, so the translation sees the whole
    // caption.
    ShownGrid.Caption = TranslateText(Text + GridMethodWord(Letter));
}
} // namespace

// Goes through the places in order and searches NextRaceGrid for the slot that holds each one, so
// PackGrid must have run first. A place without a named driver still gets a row, with only its
// number filled in, and records nothing.
TGridRows DisplayFinalGrid(int Row, int Round, int Cars, bool KeepRecorded)
{
    TGridRows Rows;
    for (int Place = 1; Place <= Cars; ++Place) {
        QStringList Cells{QStringLiteral("%1").arg(Place, 2), QString(), QString(), QString(), QString()};
        // The search ends at the first slot with this place; 0 afterwards means that no slot holds
        // it.
        int Slot = 0;
        for (int Candidate = 1; Candidate <= Cars && Slot == 0; ++Candidate)
            if (NextRaceGrid.GetValue(Candidate) == Place)
                Slot = Candidate;
        const QString Name = Slot > 0 ? RaceEntries->Name.GetValue(Row, Slot) : QString();
        if (!Name.trimmed().isEmpty()) {
            Cells[1] = LivePreferences->CarFlag.GetValue(Slot);
            Cells[2] = Name;
            Cells[3] = FrequencyCell(Row, Slot);
            Cells[4] = TransponderCell(Row, Slot);
            if (!KeepRecorded || RaceEntries->Prevgrd1.GetValue(Row, Slot) != Place) {
                // The older place has to be saved before Prevgrd1 is overwritten: with 4 and 7
                // recorded and a new place of 2, the entry ends with Prevgrd1 at 2 and Prevgrd2 at
                // 4.
                RaceEntries->Prevgrd2.SetValue(Row, Slot, RaceEntries->Prevgrd1.GetValue(Row, Slot));
                RaceEntries->Prevgrd1.SetValue(Row, Slot, Place);
            }
            // PreCalc is filled for heat rounds only; method 'C' in NextRaceGridDisplay reads its
            // grid from there.
            if (Round <= NumberOfHeatRounds)
                RaceEntries->PreCalc.SetValue(Row, Slot, Round, Place);
            LogText(GridUnit, Cells.join(QLatin1Char(',')));
        }
        Rows << Cells;
    }
    return Rows;
}

// Finds the last row with a driver first, then collects the blank rows before it. With names in
// rows 0, 2 and 3 of five, the last taken is 3 and the result is row 1 alone; row 4 is left out.
QList<int> FreeGridPlaces(const TGridRows& Rows)
{
    const auto Free = [&Rows](int Place) { return Rows[Place].value(2).trimmed().isEmpty(); };
    // With no driver at all this stays -1, the second loop does not run and the list is empty.
    int LastTaken = -1;
    for (int Place = 0; Place < Rows.size(); ++Place)
        if (!Free(Place))
            LastTaken = Place;
    QList<int> Places;
    for (int Place = 0; Place < LastTaken; ++Place)
        if (Free(Place))
            Places << Place;
    return Places;
}

// Runs in fixed stages: rule out the cases without a grid, choose the race, fill CalculatedGrid by
// method, caption it, reuse or draw a random grid, then pack, show and record. An early exit
// leaves ShownGrid with a caption and no rows.
TNextRaceGridDisplay NextRaceGridDisplay()
{
    LogEnter(GridUnit);
    // A call made while a calculation is under way gets the grid as it stands at that moment. It
    // returns before ActiveEnd exists, so it cannot clear the flag of the running calculation.
    if (GridCalculationActive) {
        LogText(GridUnit, QStringLiteral("already active"));
        return ShownGrid;
    }
    GridCalculationActive = true;
    // The destructor clears the flag on every way out below, including the many early returns; a
    // flag left set would block all later calculations.
    struct TActiveEnd {
        ~TActiveEnd() { GridCalculationActive = false; }
    } ActiveEnd;
    AddStatusBarMessage(QStringLiteral("Calculating next race grids..."), QString());
    // A cancel left from an earlier run must not stop this one.
    CancelGridCalculation = false;
    // Stays off until a complete grid is ready, so stopped and cancelled runs return with it off.
    ShownGrid.CallGridsArmed = false;
    const auto Stop = [](const QString& Reason, const QString& Caption) {
        LogText(GridUnit, Reason);
        EmptyGrid(Caption);
        return ShownGrid;
    };
    if (!MeetingDataLoaded || RaceData == nullptr || OverallRaces == nullptr)
        return Stop(QStringLiteral("no entries made"), QStringLiteral("Grid:"));
    if (CheckMeetingOver(9) != 0)
        return Stop(QStringLiteral("meeting over"), QStringLiteral("Grid: (Meeting over)"));
    if (RaceRunningState == RUNNING_RACE)
        return Stop(QStringLiteral("race in progress"), QStringLiteral("Grid: (Race in progress)"));

    // Once the current race has finished or its results are closed, the next race is the one after
    // it: with race 5 finished the grid is for race 6, while before its start it is for race 5
    // itself.
    GridRaceNumber = OverallRaceNumber
                     + ((RaceRunningState == RUNNING_RACE_FINISHED || RaceRunningState == RUNNING_RESULTS_CLOSED) ? 1 : 0);
    LogTextNumber(GridUnit, QStringLiteral("Overall Race Number="), OverallRaceNumber);
    if (GridRaceNumber == 0)
        return Stop(QStringLiteral("no race"), QStringLiteral("Grid:"));
    // Past the end of the running order the grid goes back to the first race.
    if (GridRaceNumber > OverallRaces->RacePointer.GetLength())
        GridRaceNumber = 1;
    const int Row = OverallRaces->RacePointer.GetValue(GridRaceNumber);
    const int Round = OverallRaces->RoundNo.GetValue(GridRaceNumber);
    if (Round > NumberOfHeatRounds + NumberOfFinalRounds)
        return Stop(QStringLiteral("meeting over"), QStringLiteral("Grid:"));
    if (RaceData->ControlPractice.GetValue(Row))
        return Stop(QStringLiteral("controlled practice"), QStringLiteral("Grid: Controlled Practice"));

    // Has to follow the choice of GridRaceNumber, since the headings take their row count from
    // that race.
    SetupGridHeadings();
    const int Cars = GetMaximumCarsInRace(Row);
    bool RandomNeeded = true;
    QChar Letter = ChooseGridMethod(Row, Round, RandomNeeded);

    static const QString EntryOrderMethods = QStringLiteral("ERnpv");
    TResizeInteger Previous(-1);
    // These methods start from entry order, slot 1 on place 1 and so on. The grid that was there
    // is kept in Previous, because a random grid already drawn may have to be put back further
    // down.
    if (EntryOrderMethods.contains(Letter)) {
        for (int Slot = 1; Slot <= Cars; ++Slot) {
            Previous.SetValue(Slot, CalculatedGrid.GetValue(Slot));
            CalculatedGrid.SetValue(Slot, Slot);
        }
    }
    if (Letter == QLatin1Char('O'))
        RotateEntryOrder(Row, Round, Cars, CalculatedGrid);
    // If the qualifying grid cannot be worked out, the letter changes to 'E' before the caption is
    // built, so the caption names the method really used.
    if (Letter == QLatin1Char('F') && !CalculateGridsIfQualifyingMethod(Row, Letter, CalculatedGrid, true))
        Letter = QLatin1Char('E');
    if (Letter == QLatin1Char('Q'))
        CalculateGridsIfQualifyingMethod(Row, Letter, CalculatedGrid, true);
    if (Letter == QLatin1Char('C')) {
        for (int Slot = 1; Slot <= Cars; ++Slot)
            CalculatedGrid.SetValue(Slot, RaceEntries->PreCalc.GetValue(Row, Slot, Round));
        // The places were fixed beforehand, so nothing is left to draw.
        RandomNeeded = false;
    }
    // If no grid comes from a previous result, RandomNeeded keeps the value it had.
    if ((Letter == QLatin1Char('n') || Letter == QLatin1Char('p') || Letter == QLatin1Char('v'))
        && FindPreviousResultGrid(Row, Round, Cars, Letter, CalculatedGrid))
        RandomNeeded = false;

    const QString ClassName = RaceData->Name.GetValue(Row);
    const QChar Group = RaceData->Group.GetValue(Row);
    // Captioned before a random grid already drawn is shown again: a program started again after
    // a crash, or a race stopped for a restart (which left its own heading), shows that grid under
    // its own caption too.
    QString Caption = QStringLiteral("Grid for ") + ClassName.trimmed();
    // A blank group adds nothing to the caption.
    if (Group != QLatin1Char(' '))
        Caption += QLatin1Char(' ')
                   + ConvertGroup(ClassName, Group, RaceData->Method.GetValue(Row), Round, RaceData->SuperPole.GetValue(Row),
                                  false);
    Caption += QStringLiteral(", ");
    ShowGridMethodLabel(Caption, Letter);

    // Class, group and method must all match the last random grid; a change in one of them means a
    // new draw.
    const bool SameRandomGrid = (Letter == QLatin1Char('R') || Letter == QLatin1Char('p'))
                                && TrimUpper(ClassName) == LastRandomGridClass && Group == LastRandomGridGroup
                                && Letter == LastRandomGridMethod;
    // A grid taken up that does not fit this race would leave drivers off it: drawn anew.
    if (SameRandomGrid && KeepTakenUpRandomGridWithin(Cars)) {
        // Showing the grid again must not draw a new one.
        LogText(GridUnit, QStringLiteral("random, already done"));
        // Puts back the places that the entry order step overwrote; 'R' and 'p' are both among its
        // letters, so Previous is filled here.
        for (int Slot = 1; Slot <= Cars; ++Slot)
            CalculatedGrid.SetValue(Slot, Previous.GetValue(Slot));
        PackGrid();
        // The grid drawn before a crash restart, shown again: the entries may hold its places.
        ShownGrid.Rows = DisplayFinalGrid(Row, Round, Cars, TakeRandomGridTakenUp());
        ShownGrid.CallGridsArmed = true;
        return ShownGrid;
    }

    if (RandomNeeded) {
        // The function passed in empties the rows on screen and turns the Call Grids caption into
        // the one for cancelling.
        const bool Drawn = CalculateRandomGrid(Row, Letter, Cars, [] {
            ShownGrid.Rows.clear();
            ShowGrid();
            ShowCallGridsCaption(CancelCalculationCaption);
        });
        // Without a finished draw PackGrid is not reached and no places are recorded in the
        // entries.
        if (!Drawn) {
            // NextRaceGrid keeps the grid shown before.
            ShowCallGridsCaption(CallGridsCaption);
            ShownGrid.Rows.clear();
            return ShownGrid;
        }
    }
    if (RaceData->GridMethodHeats.GetValue(Row) == QLatin1Char('T'))
        AdjustPreCalcGrid(Row, Round, Cars);
    // Comes before PackGrid, so that slots still without a place have a number when the grid is
    // packed.
    NumberUnplacedSlots(CalculatedGrid, Cars);
    PackGrid();
    ShowGridMethodLabel(Caption, Letter);
    ShownGrid.Rows = DisplayFinalGrid(Row, Round, Cars);
    ShownGrid.CallGridsArmed = true;
    // Still true only when a grid was drawn in this run. The grid must be kept before the crash
    // state is written, or the file would miss it.
    if (RandomNeeded) {
        // A grid drawn is kept with the crash state: a restart after a crash shows it again.
        KeepRandomGridDrawn(Cars);
        WriteCrashState();
    }
    AddStatusBarMessage(QStringLiteral("Calculated next race grids."), QString());
    return ShownGrid;
}

// The returned grid can be ignored, because ShowGrid takes the same content from ShownGrid.
void DisplayNextRaceGrid()
{
    NextRaceGridDisplay();
    ShowGrid();
}

void CallGrids(int GridPlace, bool AfterRace)
{
    // This is the round of the current race, whereas the grid spoken below belongs to
    // GridRaceNumber.
    const int Round = OverallRaces != nullptr ? OverallRaces->RoundNo.GetValue(OverallRaceNumber) : 0;
    LogTextNumber(QStringLiteral("CallGrids"), QStringLiteral("round: "), Round);
    if (AfterRace && Round > NumberOfHeatRounds && !LivePreferences->GridCallForFinals)
        return;
    PackGrid();
    if (GridPlace == 0) {
        QString RaceName;
        GetSpokenRaceName(GridRaceNumber, RaceName);
        // The race name is added to a copy, so the call text in the preferences stays as it was
        // set.
        TSpeechInfo Call = LivePreferences->WavGridsCall;
        Call.SpeechText = Call.SpeechText + QLatin1Char(' ') + RaceName;
        Sound(Call);
    }
    const int Row = OverallRaces != nullptr && GridRaceNumber > 0 ? OverallRaces->RacePointer.GetValue(GridRaceNumber) : 0;
    if (Row == 0)
        return;
    const int Cars = GetMaximumCarsInRace(Row);
    for (int Place = 1; Place <= Cars; ++Place) {
        // Checked before each place, so that calling ends once the race is running.
        if (RaceRunningState == RUNNING_RACE)
            return;
        if (GridPlace != 0 && Place != GridPlace)
            continue;
        // A place that no named driver holds is passed over in silence.
        for (int Slot = 1; Slot <= Cars; ++Slot) {
            if (NextRaceGrid.GetValue(Slot) != Place || RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())
                continue;
            // The driver is announced by name or by the flag sound of the slot, and the place
            // number follows.
            if (LivePreferences->SoundCallGrids)
                Sound(RaceEntries->Name.GetValue(Row, Slot), RaceEntries->Phonetic.GetValue(Row, Slot));
            else
                SoundListItem(LivePreferences->WavFlagID, Slot);
            SoundListItem(LivePreferences->WavGridsNo, Place);
            Sound(LivePreferences->WavSilence);
            break;
        }
    }
}
