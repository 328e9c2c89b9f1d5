#pragma once
// Where the meeting stands and what happens after each race: the end-of-meeting test, the
// after-race tasks, the user's reminder messages, the start method and spoken name of a race in
// the running order, the choice of the next race, and the memory display of the main window.

#include "model/MainScreenView.h"

#include <QChar>
#include <QString>
#include <cstdint>

class TResizeRunRace;

// 0 when no meeting is loaded, the running order is empty, OverallRaceNumber is 0 or races
// remain; 2 when OverallRaceNumber lies past the running order or on an empty entry; 3 when the
// race just run there (results open or after-race tasks pending) was the last one. Tag only
// marks the log lines.
int CheckMeetingOver(int Tag);

// The after-race tasks of the race just run: round completion, promotion, sorting and printouts.
// LEAST FORM: filled by the meeting progression (src/progression)
void CheckClassCompleted();
// The user's reminder messages due for Event ('R' after race Value1 of round Value2, 'U' after
// round, 'C' change of class, 'M' after the last race, 'K' a key).
// LEAST FORM: filled by the meeting progression (src/progression)
void CheckForMessages(QChar Event, int Value1, int Value2);

// The effective start method of the running-order entry OverallRace (0: OverallRaceNumber):
// its own letter, 'D' replaced by the race row's; in a final the grid starts become 'G'.
QChar GetStartMethod(const TResizeRunRace* Race, int OverallRace);
// The spoken title of a running-order entry: class (or its phonetic form), group and round.
void GetSpokenRaceName(int OverallRace, QString& Text);
// The round text of a round of a race row of the given method.
QString GetRoundDescription(int Round, QChar RaceMethod);

// Set when the user asked to choose the following race again after the next race.
extern bool JumpToRaceRePrompt;
// The "Set Next Race to Run" dialog.
// LEAST FORM: filled by the meeting progression (src/progression)
void SelectJumpToRace();
// Redraws the next race, its grid and marshals after OverallRaceNumber changed, and re-arms
// the main window's once-per-race checks.
void RefreshAfterChangeNextRace();

// Hours (whole), ":" and two-digit minutes of Seconds since midnight; WithSeconds adds ":" and
// two-digit seconds; TwelveHour gives " am"/" pm" (hour 0 shown as 12); Wrap folds hours past 23.
// A negative value gives "???".
QString FormatTimeOfDay(bool WithSeconds, bool TwelveHour, bool Wrap, int32_t Seconds);

// The memory display for Bytes in use: red above 250 MB, and above 350 MB the warning to restart.
TMemoryDisplay MemoryUsageDisplay(qint64 Bytes);
// Shows the program's memory use on the main window's status panel.
void DisplayMemoryUsage();
// The program's resident memory in bytes; 0 when it cannot be read.
qint64 ProgramMemoryUse();
