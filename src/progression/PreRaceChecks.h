#pragma once
// The warnings given before the next race: unpaid drivers, free disk space, empty races and
// drivers at a blank flag; and the check for two result files of the same race.

#include <QChar>
#include <QString>
#include <cstdint>
#include <vector>

// Each warning is given while its switch is on (the main window's Warnings menu); all start on.
extern bool WarnLowDiskSpace;
extern bool WarnBlankFlagDrivers;
extern bool WarnEmptyRaces;
extern bool WarnDuplicateResultFiles;

// Below this many free bytes in the meeting folder's file system the disk counts as low.
inline constexpr int64_t LowDiskSpaceBytes = 10 * 1048576;

// Message 34 once, naming every driver of the next race who owes his fee: the entry is marked
// owed, or nothing is paid (below 0.01 either way) at a meeting whose entries carry fees. A
// driver whose ID2 is the exempt code owes nothing while fees are worked out automatically.
void ChkUnpaidDrs();
// Message 52 when the file system of the meeting folder has less than LowDiskSpaceBytes free or
// cannot be read.
void ChkDisk();
// Once any class has a driver, a status-bar line for each other class (not a controlled
// practice) that has none.
void ChkEmpty();
// Message 53 for each driver entered at a car whose flag is blank.
void ChkNA();

// The header of one race result file of the meeting folder.
struct TDupRaceData {
    QString ClassName;
    QChar Group;
    uint16_t Round = 0;
    uint16_t LegNo = 0;
    uint16_t FileNo = 0;  // the number of the file's two-character code
    QChar Method;
};

// Appends the header of every race result file of the meeting folder to List (element 0 holds
// nothing; files from 1), in the order of their names.
void GatherCheckDuplicate(std::vector<TDupRaceData>& List);
// An error for every ordered pair of result files that hold the same class, group, round and leg.
void CheckForDuplicateRaces();
