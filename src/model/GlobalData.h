#pragma once
// The program-wide state of the running meeting: one object of each meeting table, the lists of
// fastest times and track records, the settings in force, and the plain values and texts every
// part of the program reads (what is loaded, where the meeting folder is, which race is next,
// whether a race runs). All of it belongs to the main thread.
//
// CreateGlobalData makes the objects once at start-up; FreeGlobalData, at the end, frees them and
// puts every value and text back to its start value (so a test can create and free the state
// around each case).

#include "kit/tvAutoArrays.h"
#include "kit/tvDateTime.h"
#include "kit/tvVersion.h"
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"

#include <QChar>
#include <QString>
#include <atomic>
#include <cstdint>

// ---- Objects made by CreateGlobalData, in the order it makes them (null before and after) ----

extern TResizeRunRace* CurrentRunRace;       // the race on the race screen
extern TResizeString* OtherClassNames;       // the meeting's other classes, from 1
extern TResizeDatabase* DriverDatabase;      // the loaded driver database
extern TResizeString* DpsDescriptions;       // description of each driver point score
extern TResizeDriver* RaceEntries;           // entries by [race row, driver slot]
// Fastest time of the day; the five lists share one index.
extern TResizeString* FtdClassNames;
extern TResizeString* FtdDriverNames;
extern TResizeInteger* FtdLaps;              // -1 = none
extern TResizeInteger* FtdRaceTimes;         // the race's duration
extern TResizeLongint* FtdTimes;             // milliseconds; 999999999 = none
// Loaded track records; the seven lists share one index.
extern TResizeString* TrackRecordClasses;
extern TResizeString* TrackRecordDates;
extern TResizeString* TrackRecordHolders;
extern TResizeInteger* TrackRecordLaps;      // -1 = none
extern TResizeChar* TrackRecordLayouts;
extern TResizeInteger* TrackRecordDurations;
extern TResizeLongint* TrackRecordTimes;     // milliseconds; 999999 = none
extern TResizeStringX2* SavedFrequencies;    // [driver slot, n] of the race on the setup screen
extern TResizeIndividualDriverResults* IndividualResults;
extern TResizeInteger* SavedFreqUsed;        // chosen frequency of each driver slot
extern TResizeOverall* OverallRaces;         // the running order
// A race result as it stood before it is evaluated again for the fastest-time lists.
extern TResizeInteger* PriorLapsDone;        // -1 = none
extern TResizeLongint* PriorFinalTimes;
// LivePreferences (the settings in force) is declared with its record in model/Preferences.h.
extern TResizeRaceClass* RaceData;           // the race rows
// Per car of the race screen, the track record of its class.
extern TResizeInteger* RaceRecordLaps;
extern TResizeLongint* RaceRecordTimes;

// ---- Plain values ----

// What the race screen is doing.
enum TRaceRunningState : uint8_t {
    RUNNING_NOTHING = 0,
    RUNNING_RACE = 1,
    RUNNING_RACE_FINISHED = 2,        // results open
    RUNNING_OPEN_PRACTICE = 3,
    RUNNING_CONTROLLED_PRACTICE = 4,
    RUNNING_RESULTS_CLOSED = 5,       // after-race tasks
};

// Outcome of the last checked file operation (IOState).
inline constexpr char16_t IO_STATE_OK = u' ';
inline constexpr char16_t IO_STATE_EXPECTED = u'>';
inline constexpr char16_t IO_STATE_FAILED = u'A';

// The team drivers per car of an enduro race until an entries file says otherwise.
inline constexpr uint16_t DefaultEnduroTeamSize = 4;

extern bool GlobalDataCreated;
extern uint16_t OverallRaceNumber;           // position in OverallRaces of the next race; 0 = none
extern bool MeetingDataLoaded;
extern uint16_t MeetingRaces;                // races run so far
extern uint16_t PracticeSaveNumber;          // number of the last practice session file saved
extern uint16_t ResultSaveNumber;            // number of the last race result file handed out
extern double RaceMinutesRun;                // minutes raced so far
extern int32_t MeetingStartSeconds;          // second of the day the meeting began; -1 = not yet
extern bool MeetingScheduleSet;              // start times are in OverallRaces.ScheduleTime
extern bool MeetingEndProcessed;
extern bool MeetingOver;                     // no race of the running order is left to run
// Set once the meeting schedule was printed: every re-seeding then offers to print it again.
extern bool MeetingSchedulePrinted;
// The race row whose top ten qualifiers the further-monitor main screen shows; 0 = take the
// newest qualifying list.
extern int Top10QualifyingRaceRow;
// The main window's mobile interface is on (off at start, kept for the run): the dialogs that
// follow its size ask this, not the dialog scale, which may be 1 while the mode is on.
extern bool MobileInterfaceActive;
extern int32_t MainClockTicks;               // seconds of the main window's clock
extern uint16_t EnduroTeamSize;
extern bool DatabaseLoaded;
extern uint16_t CurrentPreferenceNumber;     // 255 = a set loaded from a meeting folder
extern TRaceRunningState RaceRunningState;
extern QChar IOState;
extern int32_t CountdownStartTime;           // time of day in ms; -1 = none
extern int32_t CountdownSetSeconds;          // length chosen for the countdown; 0 = the next race's gap
// The moment the running race was paused; both parts 0 when it is not. The decoder reader
// thread reads it to drop passings while a race stands, hence atomic.
extern std::atomic<TTimeStamp> RacePausedAt;
// True while RacePausedAt holds a moment. Any thread.
bool IsRacePaused();
extern TTimeStamp RaceStartTime;             // when the running race started
extern int32_t CurrentRaceTime;              // ms for a race timed by duration, else laps

// ---- Texts (ExeVersion and ExeRelease are the kit's, in kit/tvVersion.h) ----

extern QString LastProgramVersion;
extern QString WindowsUserName;
// The club or person this installation belongs to; names the sender of uploads.
extern QString OwnerName;
extern QString AdjustResultFile;
extern QString LastResultFile;
extern QString PracticeStartText;
extern QString DatabaseDescription;
extern QString DelayedPrintResultFile;
extern QString ExeFolder;
extern QString SaveDirectory;                // the current meeting folder
extern QString MeetingDateText;
extern QString EndOfSectionRead1;            // a line equal to it ends a section
extern QString EndOfSectionRead2;            // a second accepted end line
extern QString EndOfSectionWrite;            // the end line written
extern QString FastestTimesDescription;
extern QString PriorFtdHolder;
extern QString MeetingDescription;
extern QString BootIniFileName;
// The per-user boot folder, set by the boot once it has made it (SetUpBootFolder); empty before.
extern QString BootFolder;
extern QString RaceMonitorHostAddress;
extern QString PriorTrackRecordHolder;

// The end line of data files as the program has always written it.
inline const QString DefaultEndOfSection = QStringLiteral("##_##");

// Makes every object above (and LivePreferences), empty, once; a second call does nothing. It
// also points the meeting routines' notices at the dialogs and the offer of a backup copy after a
// failed load at RollBackData; FreeGlobalData disconnects both.
void CreateGlobalData();
// Frees the objects when they were made and puts every value and text back to its start
// value; harmless before CreateGlobalData and when called twice.
void FreeGlobalData();
