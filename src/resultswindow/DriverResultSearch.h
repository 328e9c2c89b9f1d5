#pragma once
// Stepping through the race result files of a results folder that hold one driver: each hit
// opens the results display on that file with the driver's car marked, ready for correction.

#include <QString>
#include <cstdint>

// The driver being searched for and the number of the file of the last hit; they last for the
// whole run, so that a continued search resumes after the last hit.
extern QString DriverSearchName;
extern uint16_t DriverSearchFileNumber;

// Highest result file number the search looks at.
inline constexpr uint16_t LastSearchedResultFile = 255;

// Starts a search for DriverName from file 1 of Folder.
bool FindDriverResults(const QString& DriverName, const QString& Folder);
// Goes on with the file after the last hit.
bool FindNextDriverResults(const QString& Folder);
// Searches Folder from DriverSearchFileNumber on. At a hit the file becomes AdjustResultFile, the
// results display opens on it with the car marked, the "Adjust Results" window shows its search
// buttons, and the result is true. Without one the user is told and the last hit's number stays.
bool SearchDriverResults(const QString& Folder);

// The display's car mask for car Car: bit Car set; none from car 16 on, which the 16-bit mask
// cannot hold.
uint16_t DriverSearchCarMask(int Car);
