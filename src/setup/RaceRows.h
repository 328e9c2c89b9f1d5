#pragma once
// The race rows of a meeting as the setup screen changes them: the heats and finals counts that
// the running order last followed.

#include "kit/tvAutoArrays.h"
#include "kit/tvSeam.h"

#include <functional>

// Each race row's NumberHeats and NumberFinals as the running order last reflected them.
extern TResizeInteger KeptNumberHeats;
extern TResizeInteger KeptNumberFinals;

// Records every race row's counts (0 for a row without a class name).
void KeepHeatsAndFinalsCounts();
// Brings the running order in step with every named race row whose heats or finals count
// changed since it was kept: missing runs inserted, surplus runs removed, the kept counts updated.
// Lowering the heats after races were run warns that automatic work of the removed heats is lost.
void FollowHeatsAndFinalsCounts();

// Changes counted on the setup screen since the entries were last saved by themselves.
extern int EntriesChangeCount;
// How many changes the setup screen counts before it saves the entries by itself (the
// installation setting); unset, 30.
extern TSeam<std::function<int()>> SaveEntriesAfterChangesSetting;
// How long a button stays down on a setup list before a drag starts (the installation setting
// DBDragDropDelay); unset, 250 ms.
extern TSeam<std::function<int()>> DragDropDelaySetting;
int DragDropDelayMs();
// Counts one change of the setup screen.
void CountEntriesChange();
// Past the setting's number of counted changes the entries are saved and the count starts
// again; true when they were saved. The screen asks once a change is whole (the running order
// has followed the rows' counts), so that a save never writes half a change.
bool SaveEntriesWhenDue();

// The values of the quick-set edits for heats and finals.
extern int QuickSetHeatsValue;
extern int QuickSetFinalsValue;
// Quick set: every race row run by finals that is not a controlled practice gets Value as its
// heats count (Finals: its finals count); AfterChange runs after each row changed.
void QuickSetRaceCounts(bool Finals, int Value, const std::function<void()>& AfterChange);

// The number of race rows: the last row with a class name.
int RaceRowCount();
// True for an enduro meeting (race row 1 runs the enduro method).
bool IsEnduroMeeting();

// Deletes race row RaceRow: every later row moves up one place with its entries, the row's races
// leave the running order and its mark leaves every class's practice list. Notice tells the
// user when the next race moved.
void DeleteRace(int RaceRow, bool Notice);
// Opens a blank row "<inserted>" at RaceRow: the rows from there move down one place with their
// entries, running-order entries and practice marks. It keeps the settings the row had, except
// the timing ones, which start afresh.
void InsertRace(int RaceRow);
// Appends a row "<New Race>" with the settings of the last row and its runs from round 1;
// returns the new row.
int AppendRace();
// Moves race row From to place To with its entries, settings and practice marks; its runs are
// made again from round 1. False, with a beep, when the move would leave a gap.
bool MoveRaceRow(int From, int To);
// Adds the next group of the class of race row Row (after its last group, or before its first
// with descending groups), its runs from FirstRound on (finals only: no final legs); Refresh
// focuses the new row on the screen. Returns the new row.
int CreateNewGroup(bool Refresh, int Row, int FirstRound, bool FinalsOnly);
// Reports every other row of Row's class with Row's group letter; the last such row, or 0.
int CheckDuplicateGroup(int Row);
// Where the drivers of the controlled practice on Row come from: every race of the meeting, or
// with the session restricted the races ticked for it, named, or that none is ticked yet.
QString PracticeDriversSource(int Row);
// The named race rows ticked for the controlled practice on Row.
QList<int> PracticeRaceRows(int Row);
// The same for the races list's drivers column: "all races", "2 races", "no race".
QString PracticeDriversSummary(int Row);
// Keeps NumberFinals fitting the method of race row Row; true when it changed.
bool SetFinalsForRaceMethod(int Row);
// Copies the settings that hold for a whole class from race row Row to the rest of its class;
// true (after telling the user) when anything changed.
bool EnforceClassWideSettings(int Row);
// The line of race row Row in the drivers page's "Races in meeting": its class and group, or in
// an enduro meeting the row of team names and the rows of each team's n-th driver.
QString RaceListLine(int Row);
// Lays out the enduro rows from race row Row (its team-names row, then one row per team member)
// and reduces the running order to the one race.
void SetupEnduro(int Row);
// Builds the running order afresh from the race rows: every first heat in row order, then every
// second heat, ..., then every first final leg, and so on.
void SetupRaceByRaceData();

// Running-order edits of the meeting setup screen. Each keeps OverallRaceNumber on the race it
// named; the next race itself, when moved, runs at its new place.
// Moves entry From to position To with every field; the later entries close up and open up.
void MoveOverallEntry(int From, int To);
// Removes the entry at Position.
void DeleteOverallEntry(int Position);
// Runs the entry at Position twice: a copy of it follows it.
void DuplicateOverallEntry(int Position);

// A row of the running-order grid moved: the entry at position From + 1 goes to position To
// when From < To, else to To + 1. The next race stays the same race.
void MeetingDataStringGridRowMoved(int From, int To);
// Groups similar finals: the first legs of classes with several legs go to the start of the
// finals, the last legs to the end, the middle legs spread between them. AfterMove runs after
// every move. Returns the position of the first final leg, 0 when the order has none.
int GroupSimilarFinals(const std::function<void()>& AfterMove);

// Redraws the meeting setup screen, when it is open, after the meeting's tables changed;
// SetChanged also counts a change on it.
void RefreshMeetingScreen(bool SetChanged);
