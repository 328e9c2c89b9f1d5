#pragma once
// Where the meeting stands: the end-of-meeting test, the choice of the next race, and the memory
// display of the main window. The after-race tasks are printouts/AfterRaceTasks: they run the
// race printouts, which sit above this folder.

#include "kit/tvSeam.h"
#include "model/MainScreenView.h"
#include "progression/JumpToRace.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>

// 0 when no meeting is loaded, the running order is empty, OverallRaceNumber is 0 or races
// remain; 2 when OverallRaceNumber lies past the running order or on an empty entry; 3 when the
// race just run there (results open or after-race tasks pending) was the last one. Tag only
// marks the log lines.
int CheckMeetingOver(int Tag);


// The program's resident size in bytes, read from /proc/self/status; 0 when it cannot be read.
quint64 ReadResidentMemory();
// Where GetMemoryUsage reads the resident size; unset, ReadResidentMemory. Tests put their own here.
using TResidentMemoryReader = std::function<quint64()>;
extern TSeam<TResidentMemoryReader> ResidentMemoryReader;
// The program's memory use in whole megabytes (rounded down); 0 when it cannot be read.
uint32_t GetMemoryUsage();
// The memory display for Megabytes in use: red on white above 250 MB, and above 350 MB the
// warning to restart.
TMemoryDisplay MemoryUsageDisplay(uint32_t Megabytes);
// Logs the program's memory use and shows it on the main window's status panel.
void DisplayMemoryUsage();
