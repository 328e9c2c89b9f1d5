#pragma once
// Working out a race's starting grid by its grid method, without any window: the place each
// driver slot of the race row takes. The grid's display and its call are in NextRaceGrid.

#include "kit/tvAutoArrays.h"
#include "kit/tvSeam.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// Overall race number whose grid is being worked out.
extern uint16_t GridRaceNumber;
// Place per slot as the method computed it, and the final place per slot after checking and
// packing (0: no place). Both keep the last grid until the next calculation.
extern TResizeInteger CalculatedGrid;
extern TResizeInteger NextRaceGrid;
// The class, group and method of the last random grid drawn, so that showing the grid again
// does not draw a new one.
extern QString LastRandomGridClass;
extern QChar LastRandomGridGroup;
extern QChar LastRandomGridMethod;
// The last random grid as drawn and shown: its class (trimmed, upper case), group and method and
// the place of each slot. The crash state keeps it, so that a restart after a crash or a race
// taken up again shows the grid drawn before rather than draw another. Kept false: none.
struct TKeptRandomGrid {
    bool Kept = false;
    QString ClassName;
    QChar Group = QLatin1Char(' ');
    QChar Method = QLatin1Char(' ');
    QList<int> Places;  // slot 1 first
    bool operator==(const TKeptRandomGrid&) const = default;
};
TKeptRandomGrid KeptRandomGrid();
// Keeps the grid just drawn and shown (CalculatedGrid, Cars slots) as the last random grid.
void KeepRandomGridDrawn(int Cars);
// Takes up a grid the crash state kept: the next display of its class, group and method shows it
// again. That display leaves the previous places (Prevgrd1, Prevgrd2) of a slot whose Prevgrd1 is
// already its place as they are: the entries read back were saved after the grid was shown, and a
// random place never lies on the slot's Prevgrd1 otherwise.
void TakeUpRandomGrid(const TKeptRandomGrid& Grid);
// True once, for the first display of a grid taken up (TakeUpRandomGrid).
bool TakeRandomGridTakenUp();
// Why Places does not fit a grid of Cars places, for the log ("12 places do not fit a grid of
// 10", "a place of 65535 does not fit a grid of 10"); empty when it fits: no more places than
// cars, none past the last. Places of 0 or below and repeated places are settled as the grid is
// packed.
QString RandomGridMisfit(const QList<int>& Places, int Cars);
// A grid taken up and not shown yet that does not fit the grid race's Cars places is refused
// and logged: forgotten, so that the grid is drawn anew. False when it was refused.
bool KeepTakenUpRandomGridWithin(int Cars);
// Forgets the last random grid: the next random grid is drawn anew.
void ForgetRandomGrid();
// Set while DisplayNextRaceGrid runs.
extern bool GridCalculationActive;
// Set by the grid call button while a random grid is drawn: the draw stops.
extern bool CancelGridCalculation;

// Between restarts of a random draw the window's pending events run here, so that the cancel
// button and the grid commands act: the boot sets it to run them; unset, nothing runs.
extern TSeam<std::function<void()>> GridCalculationEvents;

// The grid method letter of the grid race (GridRaceNumber) of race row Row in Round, with the
// regrade and final overrides; RandomNeeded says whether a random grid is still to be drawn.
// 'n', 'p', 'v': a previous result is still to be looked for.
QChar ChooseGridMethod(int Row, int Round, bool& RandomNeeded);

// Entry order rotated by two places for each round after the first, over the named slots.
void RotateEntryOrder(int Row, int Round, int Cars, TResizeInteger& Grid);

// Looks for the stored result of Row's class and group in the round before Round; when found
// (and its round is not excluded) fills Grid with the finishing places ('v': reversed) and
// upper-cases Letter. False when no such result file was found.
bool FindPreviousResultGrid(int Row, int Round, int Cars, QChar& Letter, TResizeInteger& Grid);

// Fills List from the class's results for qualifying ('Q') and best-times ('F') grids; false when
// nothing could be matched.
bool CalculateGridsIfQualifyingMethod(int Row, QChar Letter, TResizeInteger& List, bool FromDisplay);

// Draws a random grid into CalculatedGrid for Cars places, each at least MinimumVariation away
// from the slot's two previous places; remembers Row's class, group and Letter as the last random
// grid. False when it was cancelled (or MinimumVariation fell to 0): CalculatedGrid is then
// partly drawn and must not be shown. Restarting runs at the start of each attempt.
bool CalculateRandomGrid(int Row, QChar Letter, int Cars, const std::function<void()>& Restarting = {});

// Adjusts CalculatedGrid so that each slot's places over the heats of an adjusted pre-calculated
// class add up to the class's target.
void AdjustPreCalcGrid(int Row, int Round, int Cars);

// Slots without a place in 1..Cars get k+1, k+2 ... after the k slots that have one.
void NumberUnplacedSlots(TResizeInteger& Grid, int Cars);

// Makes the places of List unique (1..MaximumCarsInRace), in place; a repeated place and all
// later places at or above it move up by one.
void VerifyGrid(TResizeInteger& List);

// NextRaceGrid := CalculatedGrid, made unique, packed (GridPacked) and with a place for every
// named slot of the grid race's row.
void PackGrid();

// The word the grid's caption ends with for a method letter; empty for any other letter.
QString GridMethodWord(QChar Letter);

// Fills PreCalc of race row Row (slots 1..10, its heats) from the pre-calculated tables for 3 or
// 4 heats, starting at a random column and pattern row.
void FillPreCalcGrids(int Row);

// Whether pre-calculated grids can be set up for the next race; the refusal's text otherwise.
extern const QString PreCalcGridsRefusal;
// The refusal when the next race's class does not use the adjusted pre-calculated grids.
extern const QString PreCalcGridsMethodRefusal;
bool CanSetupPreCalcGrids();
// The meeting setup's command: asks which races and fills their pre-calculated grids.
void InitCalcGrids();

// The meeting's race result files, full paths in name order (case ignored).
QStringList ResultFilesOfMeeting();
