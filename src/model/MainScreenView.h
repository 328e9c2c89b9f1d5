#pragma once
// What the logic of several subsystems may show on, or ask of, the main window. The units work
// out rows, texts and flags as plain values; the main window draws them. The window sets itself
// here while it lives; without a main window (and in most tests) nothing is shown.

#include "kit/tvSeam.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The size and the heading row of one of the main window's grids.
struct TGridHeadings {
    int RowCount = 0;      // the heading row included; 0 keeps the grid's count
    QStringList Headings;  // row 0, from column 0
};

// Rows of cells, each by column. A grid shows them from its first row below the headings and
// empties the rows after them.
using TGridRows = QList<QStringList>;

// The main window's grid of the next race.
struct TNextRaceGridDisplay {
    QString Caption;
    TGridRows Rows;
    // A race's grid is shown, so the button may call it; the button stays armed once it is.
    bool CallGridsArmed = false;
};

// The main window's next-race details: label and value by row, from row 0. A status text alone
// ("No races have been setup", "... is in progress") takes the whole width of the grid.
struct TNextRaceDetails {
    bool StatusOnly = false;
    TGridRows Rows;
    bool operator==(const TNextRaceDetails&) const = default;
};

// The main window's marshal box: its caption, the grid's size and headings and its rows from
// row 1 (columns car, name, frequency).
struct TMarshalsDisplay {
    QString Caption;
    TGridHeadings Grid;
    TGridRows Rows;
    bool ShowBox = false;  // the box is made visible
};

// The program's memory use on the status panel.
struct TMemoryDisplay {
    QString Text;
    bool Red = false;      // red on white instead of the style's look
    bool Warning = false;  // the warning to restart the program shown; once shown it stays
};

class TMainScreenView {
public:
    virtual ~TMainScreenView() = default;
    // The details of the next race, two columns (caption, value).
    virtual void ShowNextRace(const TNextRaceDetails& Details) = 0;
    virtual void SetNextRaceGridHeadings(const TGridHeadings& Headings) = 0;
    virtual void ShowNextRaceGrid(const TNextRaceGridDisplay& Grid) = 0;
    // The grid call button's caption ("Cancel calc's" while a random grid is drawn).
    virtual void ShowCallGridsCaption(const QString& /*Caption*/) {}
    virtual void ShowMarshals(const TMarshalsDisplay& Marshals) = 0;
    // The start time of the next race in the meeting panel.
    virtual void ShowCountdown(const QString& Text) = 0;
    // The countdown itself in the Next Race Details window, when it is open: Look 0 grey (none or
    // not running), 1 normal, 2 urgent (red on white).
    virtual void ShowCountdownText(const QString& /*Text*/, int /*Look*/) {}
    // The caption of the Next Race Details window's pause button ("Pause" or "Resume").
    virtual void ShowPauseCaption(const QString& /*Caption*/) {}
    virtual void ShowMemoryUsage(const TMemoryDisplay& Memory) = 0;
    // The number the next race result file is saved under ("Save#:" and its code).
    virtual void ShowSaveNumber(const QString& /*Text*/) {}
    // The race monitor feed's read and write positions ("read,write").
    virtual void ShowRaceMonitorPanel(const QString& /*Text*/) {}
    // The main window kept above the other windows, or no longer ("Keep the main screen on top").
    virtual void KeepOnTop(bool /*Above*/) {}
};

// The main window while it lives; null before it is made and after it is gone.
extern TSeam<TMainScreenView*> MainScreenView;
// The further monitors' main screens, while one is open: they show the next race, its grid and
// the countdown as the main window does.
extern TSeam<TMainScreenView*> FurtherMonitorsView;
// Runs Show on the main window's view and on the further monitors' view, those that are set.
void ShowOnScreenViews(const std::function<void(TMainScreenView&)>& Show);

// The main screen's frequency clash check and pre-race warnings have run since they were last
// re-armed. Whatever changes the next race or ends a race re-arms them.
extern bool ClashCheckDone;
extern bool PreRaceChecksDone;
// Re-arms both, so they run once more at the next refresh of the main screen.
void RearmMainScreenChecks();
// The race director has been called for the next race (the countdown's call); whatever changes
// the next race clears it.
extern bool RaceDirectorCalled;

// The main window's clock ticks since the counter was last reset: -1 at start, after each race
// and after a meeting load, so the next tick refreshes the memory display, the meeting log line
// and the meeting panel at once.
extern int ClockTickCounter;
