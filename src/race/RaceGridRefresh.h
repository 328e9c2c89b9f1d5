#pragma once
// The race grid brought up to date after a passing or a tick: positions, laps, times, last and
// best laps with sector splits, suspect-lap marks, estimates, gaps and lapping warnings; the
// colours of its gap bars; and the forced start of cars that wait too long under a staggered
// start.

#include <QChar>
#include <QColor>
#include <QPalette>
#include <QSize>
#include <QString>

#include <vector>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class TResizeRunRace;

// Columns of a race grid: position, car, ID, gap bar, name, laps, time, laps, gaps, frequency,
// ID2, comments.
inline constexpr int RaceGridColumnCount = 12;

// Rewrites the race grid; Car is the car whose passing caused it (0 when none).
void RunRaceRefreshScreen(int Car);

// The spoken gap of the car at Position to the car ahead (or to the leader), as the gap calls say
// it: the laps behind ("1 lap, ") and the time; made from the gap of the last refresh the first
// time it is asked for.
QString SpokenGapText(int Position, bool ToLeader = false);

// The brush of the gap bar at Position: red while a close gap grows, green while it shrinks
// faster than CloseInRace2 ms a lap, yellow otherwise; invalid when the gap is not close.
QColor CloseRacingColour(int Position);

// The decoder's temperature and the voltage of Car as "temperature/voltage"; empty without
// either.
QString TemperatureVoltageText(int Car);

// The race time now: from the race start stamp (a rolling start's first crossing), with the
// resumed offset.
int64_t RaceElapsedNow();

// Under a staggered start, starts (or disqualifies) every car still waiting once the limit of
// StaggeredMaxRelStartNo seconds or laps is reached.
void CheckForceStartedCars();

// Each car's race is timed from its own start (start methods 'I', 'Q', 'S', 'U').
bool StartsOwnClock(QChar Method);
// Cars are released one by one, or called ('I', 'S', 'U'): no random delay, no records line, a
// staggered finish.
bool IsStaggeredStart(QChar Method);
// An IFMAR start, called or not ('S', 'U').
bool IsIfmarStart(QChar Method);
// A heat round (a round not above the heat rounds) run with an IFMAR start: the settings may
// keep the position and lapping calls quiet in it.
bool IsStaggeredHeat(const TResizeRunRace& Race);
// A lap time as the race screen's grids show it (seconds or speed, by the settings copy).
QString RaceLapText(int32_t Time);
// The tops of the estimated-lap markers down the strip beside the race grid: each as near its
// wanted top (its car's share of the lap) as the others let it, in the order of the wanted tops,
// none on another and all within the strip while they fit. Wanted and the answer by marker.
std::vector<int> StackedLapMarkerTops(const std::vector<int>& Wanted, int MarkerHeight, int StripHeight);
// The race screen's split between the race grid and the right-hand panel, the grid's columns
// needing Need pixels across out of Total: the grid keeps its width GridNow where that serves
// (nothing, then); else it takes what it needs, the comments column (Comments wide) giving up
// to its heading's width where the panel would be narrower than PanelHint (a column without a
// heading keeps its width), and the panel narrower than that only down to PanelLeast.
struct TRaceGridSplit {
    int Grid = 0;
    int Comments = 0;
};
std::optional<TRaceGridSplit> RaceGridSplit(int GridNow, int Total, int Need, int Comments, int CommentsHeading,
                                            int PanelHint, int PanelLeast);

// The ordinal suffix of a position: "st", "nd", "rd" or "th".
QString OrdinalSuffix(int Position);

// The status bar's records panels: the class's track record (panel 0) and the fastest time of
// the day (panel 1), whose entry the grid's "improving" marks compare with.
void ShowRecordsLine();
// "laps/time" as the records line shows a performance.
QString LapsInTimeText(int64_t Laps, int64_t Time);

// The row heights of the operator's race grid for its default row height: the heading row
// twice that, or more when its lines of LineSpacing need it; every other row the default
// scaled by LargerFontSize percent, to the nearest pixel.
struct TRaceGridRowHeights {
    int Heading = 0;
    int Row = 0;
};
TRaceGridRowHeights RaceGridRowHeights(int DefaultRowHeight, int LargerFontSize, int LineSpacing, int HeadingLines);
// The lines of the tallest heading, two at the least (headings are written for two lines).
int HeadingLineCount(const QStringList& Headings);
// Gives the operator's race grid its row heights; its window is made first, so that the
// first showing keeps them.
void SetRaceGridRowHeights();
// The remaining time's font size on a panel of Panel's size: the largest size from 9 upward at
// which TextSize (the text's size at a size) fits the panel, in height and in width, so the whole
// time shows and the text never asks the panel for more room; 9 when even that is too large.
int RemainingTimeFontSize(const QSize& Panel, const std::function<QSize(int Size)>& TextSize);

class TtvStringGrid;
class TtvTextCells;

// How one cell of a race grid is drawn.
struct TRaceCellLook {
    QColor Brush;
    QColor Font;
    double Size = 0;  // points
};
// The look of cell (Col, Row) of Grid, a race grid of two rows a position (Simple: the simple
// further-monitor screen, one row a position): colours by the car whose position the row shows,
// sizes from BaseSize, the main window's font size; Style gives the window colours.
TRaceCellLook RaceGridCellLook(int Row, int Col, const TtvStringGrid& Grid, bool Simple, const QPalette& Style,
                               double BaseSize);

// The simple further-monitor screen's row for Position, from the race grid's two rows of that
// position: position, car, bar, name, laps, time, last lap without its sector, best lap, gap to
// the leader, comments.
QStringList SimpleMonitorRow(const TtvTextCells& Grid, int Position);
// The simple screen's rows for the first Cars positions of the operator's grid: what the simple
// screen shows from the race's start (every car's row) and after each refresh.
QList<QStringList> SimpleMonitorRows(const TtvTextCells& Grid, int Cars);
