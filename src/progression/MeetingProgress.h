#pragma once
// Where the meeting stands and what happens after each race: the end-of-meeting test, the
// after-race tasks, the user's reminder messages, the choice of the next race, and the memory
// display of the main window.

#include "model/MainScreenView.h"
#include "progression/AfterRaceTasks.h"
#include "progression/JumpToRace.h"

#include <QChar>
#include <QString>
#include <cstdint>

// 0 when no meeting is loaded, the running order is empty, OverallRaceNumber is 0 or races
// remain; 2 when OverallRaceNumber lies past the running order or on an empty entry; 3 when the
// race just run there (results open or after-race tasks pending) was the last one. Tag only
// marks the log lines.
int CheckMeetingOver(int Tag);


// The memory display for Bytes in use: red above 250 MB, and above 350 MB the warning to restart.
TMemoryDisplay MemoryUsageDisplay(qint64 Bytes);
// Shows the program's memory use on the main window's status panel.
void DisplayMemoryUsage();
// The program's resident memory in bytes; 0 when it cannot be read.
qint64 ProgramMemoryUse();
