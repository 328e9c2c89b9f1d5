#pragma once
// The transponder tests before a race: the normal test lists every decoder message with its
// fields; the quick test ticks the next race's drivers off as their transponders are read, calls
// their names and warns of transponders that match nobody (MissedTransponders). Only one of the
// two is open at a time. The logic here keeps what the window shows (TTransponderTestSession);
// the window (TransponderTestForm) draws it, runs the 50 ms timer and forwards its input.

#include "decoder/PassingBuffer.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// TransponderTestState.
constexpr uint8_t TRANSPONDER_TEST_CLOSED = 0;
constexpr uint8_t TRANSPONDER_TEST_QUICK_OPEN = 1;
constexpr uint8_t TRANSPONDER_TEST_NORMAL_OPEN = 2;
constexpr uint8_t TRANSPONDER_TEST_CLOSING_FOR_START = 3;
constexpr uint8_t TRANSPONDER_TEST_CLOSE_REQUESTED = 5;

// The tests' options.
constexpr char16_t TRANSPONDER_TEST_NORMAL = u'A';
constexpr char16_t TRANSPONDER_TEST_QUICK = u'Q';

// The windows' object names tell the tests apart.
inline const QString TransponderTestFormName = QStringLiteral("TransponderTestForm");
inline const QString TransponderQuickFormName = QStringLiteral("TransponderQuickForm");

// 0 closed, 1 quick test open, 2 normal test open, 3 quick test closing for a race start,
// 5 close requested.
extern uint8_t TransponderTestState;
// Set once a transponder test has been run since the link was last set up.
extern bool TransponderTestDone;
// The quick test lists the drivers of every race instead of the next race's.
extern bool TestUseAllRaces;
// A car key pressed in the test window, not yet taken by the check; null when none.
extern QChar TestKeyPressed;
// Per quick-test row (from 1): the name and phonetic name of a driver not seen yet; blank once
// seen.
extern QStringList UncheckedDriverNames;
extern QStringList UncheckedDriverPhonetics;
// (race row, slot) to the quick-test row that lists the driver.
extern QHash<QPair<int, int>, int> TestGridRows;

// The colour of the decoder status panel.
enum class TDecoderStatusShown { None, Connected, NotConnected };

// What the open test window shows.
struct TTransponderTestSession {
    QChar Option;                 // TRANSPONDER_TEST_NORMAL or TRANSPONDER_TEST_QUICK
    TCriticalReadIndex ReadPos = 0;
    QString Caption;
    // The main grid: row 0 the headings; 9 columns each.
    QList<QStringList> Grid;
    QList<bool> ColumnShown;      // per column
    int ScrollToRow = 0;          // the row last added (0: none)
    QString InfoText;
    bool InfoShown = false;
    // The decoder's status in the bottom panel: both tests show it; only the quick test may leave
    // it out (TransponderWarnIfNoDecoder off).
    bool DecoderStatusShownPanel = true;
    TDecoderStatusShown DecoderStatus = TDecoderStatusShown::None;
    QString DecoderStatusText;
    bool UncheckedShown = true;   // the "Unchecked" label
    bool AllCheckedShown = false;
    bool QuickControlsShown = true; // "Call Unchecked" and "All Unchecked"
    // The missed transponders: the list of combined numbers, each once, and the grid
    // ("Tran #", "Driver Name", "Race"; row 0 the headings, the last row always empty).
    QStringList MissedList;
    QList<QStringList> MissedGrid;
    bool ShelledToPrefs = false;
};

// The open test, null while none is.
TTransponderTestSession* OpenTransponderTest();

// Opens the test with Option, or brings the open one forward.
void TestTransponders(QChar Option);
// Opens the quick test as the meeting goes (a session just closed, a delay run out), not at a
// command of the user's, and says so on the status line: it leaves the keys with the window the
// user types into and stands clear of the main window's commands. Not while the user has the
// normal test open.
void StartQuickTestOnItsOwn();
// One check of the open test (the window's 50 ms timer): closes it when asked, shows the decoder
// status and takes one record or pressed key.
void TestTransponderCheck();
// Refills the quick test's checklist with the next race's drivers (every race's with
// TestUseAllRaces).
void FillTransponderTestGrid();
// The race row the quick test checks: the next race's; the race after it while a race or its
// results are open.
int NextRaceRow();
// Speaks the drivers not yet seen in the quick test.
void CallUncheckedDrivers();
// Closes the open test: the timer stops, the link stops, a quick test closing for a race start
// asks for the start.
void EndTransponderTest();

// The window's buttons.
void TransponderTestOkClick();
void UseAllRacesClick();
void SetAllUncheckedClick();
// A key typed in the window: a car key is kept for the next check.
void TransponderTestKeyPress(QChar Key);
// "Colours", "MyLaps" or "Start Race, Calling Laps" of the preferences.
void OpenTestPreferencesPage(const QString& PageCaption);

// The window's texts.
inline const QString CheckedText = QStringLiteral("Checked");
inline const QString NotCheckedText = QStringLiteral("Not checked");
inline const QString RegisteredText = QStringLiteral("registered");
inline const QString DecoderConnectedText = QStringLiteral("Decoder: connected");
inline const QString DecoderNotConnectedText = QStringLiteral("Decoder: not connected");
inline const QString UseAllRacesOnCaption = QStringLiteral("One Race");
inline const QString UseAllRacesOffCaption = QStringLiteral("All Races");

// The normal test keeps about this many passing rows.
constexpr int TRANSPONDER_TEST_MAX_ROWS = 100;
// The decoder counts as lost after this long without a status.
constexpr int DECODER_LOST_AFTER_MS = 15000;
// Columns of the main grid.
constexpr int TRANSPONDER_TEST_COLUMNS = 9;
