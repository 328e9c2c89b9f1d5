#pragma once
// What the further monitors for drivers and spectators show, worked out without widgets: the
// simple race screen's columns, the row heights and font sizes of the further screens, the
// next-race labels of the further main screens, and the rows of their results, top ten and top
// qualifier grids. The windows (race/RunRaceForm, race/MultipleMonitorMainForm) only draw them.

#include "model/MainScreenView.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class TPreferences;
class TResizeMatchDriverInfo;
class TResizeRunRace;
class TResizeTempDriver;

// ---- Race screens on further monitors ----

// One column of the simple race screen: its heading (kept when SetHeading is off) and width in
// pixels (-1 keeps the width it has).
struct TSimpleMonitorColumn {
    bool SetHeading = false;
    QString Heading;
    int Width = -1;
    bool operator==(const TSimpleMonitorColumn&) const = default;
};
// The simple screen's twelve columns from the operator's race grid headings (lines split by
// "\r"); a column whose switch is off gets width 0.
QList<TSimpleMonitorColumn> SimpleMonitorColumns(const QStringList& OperatorHeadings, const TPreferences& P);
// Line Line (from 1) of a race grid heading; empty when it has fewer lines.
QString RaceHeadingLine(const QString& Heading, int Line);
// One row a car on the simple screen: the operator's grid has a heading and two rows a car.
int SimpleMonitorRowCount(int OperatorRowCount);
// Percent of a size, to the nearest whole number.
int PercentOf(int Percent, double Size);

// The rows of a further race screen: the simple one (every row, the heading too, by
// MultipleMonitorsSimpleFont) or the normal one (by RaceLargerFontSize, the heading twice as high).
struct TMonitorRowHeights {
    int Heading = 0;
    int Row = 0;
    bool operator==(const TMonitorRowHeights&) const = default;
};
TMonitorRowHeights MultipleMonitorGridRowHeights(bool Simple, int DefaultRowHeight, const TPreferences& P);

// ---- The further main screens ----

// The percent a main screen's fonts and rows take of the main window's.
int MainScreenPercent(bool Simple, const TPreferences& P);
// The main screen is wanted: its race screen is on and the cut-down main screens are.
bool MainScreenWanted(bool Simple, const TPreferences& P);

// The three next-race labels of a further main screen for what the main window's next-race grid
// shows. A status text goes whole into the first label (without a leading "Class: "); the class
// text otherwise, and the round and race either in the second label (normal screen) or after
// the class in the first (simple screen).
QStringList FurtherMonitorNextRaceLabels(const TNextRaceDetails& Details, bool Simple);

// A results grid of a further main screen: header, headings, the sample texts that size the
// columns, which columns are switched on, and a row a place (row v the first car at place v;
// an empty row where no car holds it), each with the comment the printed results give it.
struct TMonitorResults {
    QString Header;
    QStringList Headings;
    QStringList WidthTexts;
    QList<bool> Shown;
    TGridRows Rows;
};
// The header before a race is loaded.
inline const QString MonitorResultsEmptyHeader = QStringLiteral("Results:");
// The results of Race, loaded from its result file: its positions and consistency worked out,
// then its rows.
TMonitorResults MonitorResults(TResizeRunRace& Race, const TPreferences& P);
// The same from the positions Race holds now.
TMonitorResults MonitorResultRows(TResizeRunRace& Race, const TPreferences& P);

// The Top 10 grid: header and a row a driver of the ranked List (at most TopTenRows), each place,
// name, laps and time ("DNS" and no time for a driver without a first-round time).
inline constexpr int TopTenRows = 10;
struct TMonitorTopTen {
    QString Header;
    TGridRows Rows;
};
TMonitorTopTen MonitorTopTen(const QString& ClassName, TResizeTempDriver& List);

// The top qualifiers grid: headings, the sample texts of their widths and a row a class (class,
// the best driver by his best single heat, laps and time).
struct TMonitorTopQualifiers {
    QStringList Headings;
    QStringList WidthTexts;
    TGridRows Rows;
};
TMonitorTopQualifiers MonitorTopQualifiers();
// Each driver's best single heat of List (more laps, then the lower time) moved into its first
// round, the other rounds emptied, so that ranking by the first round ranks by the best heat.
void KeepBestSingleHeat(TResizeTempDriver& List);

// ---- Program-wide values ----

// The result files last shown in the results grid and in the previous-results grid.
extern uint16_t MultipleMonitorsLastResultNumber;
extern uint16_t MultipleMonitorsPreviousResultNumber;
// Forgets both (a meeting is loaded).
void ForgetMultipleMonitorResultRaces();
