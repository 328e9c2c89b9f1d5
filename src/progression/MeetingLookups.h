#pragma once
// Small questions about the meeting: choosing an overall race, the latest regrade round, a
// class's colour number for printed reports, whether a step that changes the entries may run,
// and deleting a file that may not be there.

#include <QString>
#include <QStringList>
#include <cstdint>

// The lines of the race chooser, one per overall race of the running order: race row number
// (two wide), class, group and round ("12: Buggy A Heat 2").
QStringList OverallRaceLines();

// Lets the operator pick an overall race from the running order; its number, or -1 when
// cancelled or no meeting is set up. The next race is chosen at first.
int GetOverallRaceNum(const QString& Caption, const QString& Text);

// The highest regrade round at or below Round; 0 when there is none.
uint16_t GetLastRegradeRound(uint16_t Round);

// The colour number (1 to 12) of class ClassName for printed reports: its place among the
// meeting's class names (case ignored); 0 when absent, beyond 12, or class colours are off.
int GetClassNumberInEntries(const QString& ClassName);

// Whether step Step, which changes the entries, runs: by MessagesOptionEntryChanging 'A' the
// operator answers Question, 'D' always, 'L' never (the status bar says so), others never.
bool CheckEntryChangingEvent(const QString& Step, const QString& Question);

// Deletes FileName when it exists.
void DeleteFileIfExists(const QString& FileName);
