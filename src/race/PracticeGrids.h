#pragma once
// The grids a practice session and a race keep beside the race grid: the split-laps grid (a
// column per car, a row per lap), the each-lap grid of a practice (newest lap first) and the
// class of a practice car as the grids show it.

#include <QString>
#include <QStringList>
#include <cstdint>

class TPreferences;
class TResizeRunRaceDriver;
class TtvTextCells;
class TRaceView;

// Where a shown practice-class window goes: the column, its slot in it and the slots a column
// has.
struct TPracticeWindowPlace {
    bool RightColumn = false;
    int Slot = 0;
    int SlotsPerColumn = 1;
};
// The place of the shown window VisibleIndex (from 0) when NumberClasses windows may show.
TPracticeWindowPlace PracticeWindowPlace(int VisibleIndex, int NumberClasses);

// The headings of a practice class grid under Settings.
QStringList PracticeClassGridHeadings(const TPreferences& Settings);

// Ranks the class of Car (window Class) and rewrites Grid with its cars.
void UpdatePracticeByClassStringGrid(TtvTextCells& Grid, int Class, int Car);
// The time left of a rental kart whose bought time has run out, until it leaves the display.
inline const QString GoKartTimeUpText = QStringLiteral("Time Up");
// A rental kart's running and time left at race time Now ("Time Up" once the bought time has run
// out), or "Finished" twice once its time (and the time it stays shown) is over, when the kart
// is marked finished.
inline const QString GoKartFinishedText = QStringLiteral("Finished");
QStringList GoKartTimeTexts(const TPreferences& P, TResizeRunRaceDriver& D, int Car, int64_t Now);
// The car row Row (from 1) of practice-by-class window Class shows; 0 for none.
int PracticeClassRowCar(int Class, int Row);

// Writes LapTime as car Car's latest lap into Form's split-laps grid.
void UpdateSplitLapsGrid(TRaceView* View, int Car, int32_t LapTime);
// Every lap the race holds in the split laps grid (a race taken up again after a restart).
void ShowSplitLapsOfRace(TRaceView* View);

// Puts car Car's lap at the top of the practice each-lap grid.
void UpdatePracticeEachLapStringGrid(int Car, int32_t LapTime);

// The practice class of Car as the grids show it, "No matching class" when it has none the
// meeting knows.
QString PracticeClassOfCar(int Car);

// What a shown practice passing updates beside the race grid.
void RegisterPracticeLap(int Car, int32_t LapTime);
// A car put into the running practice by hand (a rental kart, a driver from the setup screen):
// of practice class Class, ready for its first lap, and shown at once in its class's window
// (made when the class has none yet) and on the race grid.
void ShowNewPracticeCar(int Car, const QString& Class);

inline const QString NoMatchingPracticeClass = QStringLiteral("No matching class");
