#pragma once
// The current qualifying and combined standings of the next race's class (or of the race being
// run), shown in a narrow window down the screen's right-hand edge and, when asked, copied onto a
// further monitor. Between races every update gathers the class's stored results and keeps them
// as the base; during a race every update starts from that base, puts in each car's estimate of
// its laps and time at the finish as this round's result and ranks again, reading no file.
//
// WorkOutCurrentStandings is the whole decision without widgets; the window only draws what it
// returns. Everything here runs on the main thread.

#include <QRect>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>

class TResizeMatchDriverInfo;
class TResizeTempDriver;

// The mark a row carries in the attribute of its column 0 (so that copying the grid takes it).
enum TStandingsMark : int {
    STANDINGS_PLAIN = 0,
    STANDINGS_IN_RACE = 1,      // the driver's car runs in the race now
    STANDINGS_ON_ESTIMATE = 2,  // ... and the row's result is that car's estimate
};

struct TStandingsRow {
    QString Position;
    QString Name;
    QString Result;
    int Mark = STANDINGS_PLAIN;
    bool operator==(const TStandingsRow&) const = default;
};

// What one update does to the window. Caption and label change only when given; the grid is
// left as it was, emptied (every cell below the heading blank, the row count kept) or filled.
struct TStandingsChange {
    enum TGridChange { GridKept, GridCleared, GridFilled };
    std::optional<QString> Caption;
    std::optional<QString> Label;
    TGridChange Grid = GridKept;
    QString ResultHeading;          // "Points" or "Laps/Time" when filled
    QVector<TStandingsRow> Rows;    // grid row r is Rows[r - 1]
};

// Texts the window shows.
inline const QString CurrentQualifyingCaption = QStringLiteral("Current Qualifying");
inline const QString CurrentCombinedCaption = QStringLiteral("Current Combined");
inline const QString NoEntriesMadeText = QStringLiteral("No entries made");
inline const QString MeetingFinishedText = QStringLiteral("Meeting Finished");
inline const QString PointsHeading = QStringLiteral("Points");
inline const QString LapsTimeHeading = QStringLiteral("Laps/Time");
inline const QString StandingsNotStartedText = QStringLiteral("DNS");
// A total from here up is no total and shows as an empty cell.
inline constexpr int StandingsNoPoints = 100000;

// The working lists from which the grid is filled, and the same pair as gathered between races
// before any estimate (the base). The base exists while the window is open; the working pair only
// after a gathering.
extern std::unique_ptr<TResizeTempDriver> StandingsDrivers;
extern std::unique_ptr<TResizeMatchDriverInfo> StandingsMatch;
extern std::unique_ptr<TResizeTempDriver> StandingsDriversCopy;
extern std::unique_ptr<TResizeMatchDriverInfo> StandingsMatchCopy;
// Set while an update runs.
extern bool StandingsUpdateActive;

// Steps of one update after its guard: works out caption, label and rows from the meeting, the
// race state and the lists, and keeps the lists for the next update. HeadingsOnly outside a race
// stops after the caption and label.
TStandingsChange WorkOutCurrentStandings(bool HeadingsOnly);

// Opens the window (when CurrentQualifyingList is on) with an empty base.
void SetupCurrentResults();
// Closes the window and its copy and frees the four lists.
void ShutdownCurrentResults();
// Rebuilds the standings (only the caption and label when HeadingsOnly and no race runs); called
// after every load and every saved change of the entries, at the race start (HeadingsOnly) and at
// every refresh of the race screen. A call made while an update runs only logs.
void UpdateCurrentResults(bool HeadingsOnly);
// The copy on a further monitor, while CurrentQualifyingList and MultipleMonitorsDisplayCurrent
// are both on.
void SetupMultipleMonitorCurrentResults();
void ShutdownMultipleMonitorCurrentResults();
// Copies caption, grid (with the row marks) and label into the copy.
void UpdateMultipleMonitorCurrentResults();

// The window and its further-monitor copy are the window's own unit's (race/CurrentResultsForm.cpp):
// opened (at its strip down the right edge unless it has a place of its own) and shown, closed,
// and handed what the routines above work out.
void OpenCurrentResultsWindow();
void CloseCurrentResultsWindow();
// The window's frame on the screen (as guessed until a window manager has framed it); empty
// while the window is closed or hidden. The main window's first place leaves its column free.
QRect CurrentResultsFrame();
// Brings the window above the others without making it the active one: the main window, shown
// after it, must not cover it.
void RaiseCurrentResultsWindow();
bool CurrentResultsWindowOpen();
// Draws Change; false when the window is not open.
bool ShowStandingsInWindow(const TStandingsChange& Change);
void OpenMultipleMonitorCurrentResultsWindow();
void CloseMultipleMonitorCurrentResultsWindow();
void CopyCurrentResultsToMultipleMonitor();
