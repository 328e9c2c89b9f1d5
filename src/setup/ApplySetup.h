#pragma once
// What OK on the meeting setup screen runs before the screen is left: the verification of the
// whole meeting, the follow-up work after changes and the race monitor records.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// What the verification found, for the question that follows it.
struct TSetupFindings {
    QStringList Found;           // a short line for each problem
    QList<int> UnsetDurations;   // race rows whose duration is still 0: OK waits for them
};

// Verifies race rows, groups, drivers, other classes, frequencies and transponder numbers; each
// check reports its problems in one message as it finds them. True when problems were found;
// ProblemRace and ProblemDriver then name the last one recorded (either may be 0), and
// Findings, when given, lists them.
bool VerifyMeetingSetup(uint16_t& ProblemRace, uint16_t& ProblemDriver, TSetupFindings* Findings = nullptr);

// The race class database panel's side is the one the settings keep: docked on the other side
// than DockRaceDatabaseLeft says, the setting takes the side it is docked on and the settings
// are saved.
void KeepDockSide(bool DockedLeft);

// After changes: personal bests read again, the entries saved, the quick transponder test
// refilled, the automatic sort, the hand-over to the slave PC and new drivers offered to the
// driver database.
void ApplyChangedEntries();

// The driver database is saved when an entry field it keeps was edited.
void SaveChangedDatabaseFields();

// With RaceMonitor on: every entry, every race row and the run sent to the race monitor feed.
void SendRaceMonitorRecords();
