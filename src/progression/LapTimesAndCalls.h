#pragma once
// Lap times and calls that the race screen, the results window, the grids and the reports share:
// the text of a lap time or speed, sector splits, the ready and start calls, and the number of
// cars a race or a group holds.

#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>

class TResizeLongint;
class TResizeRunRace;

// The text of a lap-time cell: the time in seconds when LapDistance is 0.01 or less, else the
// lap speed in SpeedUnit ('K' km/h, 'S' m/s, 'M' mph) from a distance in DistanceUnit ('E'
// feet, else metres). "***" when there is nothing to show.
void RunRaceDisplayLapTime(uint16_t Laps, int32_t Time, QChar DistanceUnit, QString& Text, QChar SpeedUnit,
                           double LapDistance);

// Plays the ready (Kind 'R') or start (Kind 'S') call of start method StartKey for the next
// race; a null StartKey is controlled practice. An unknown key plays nothing.
void PlayReadyOrStartCall(QChar StartKey, QChar Kind);

// The split of the first sector passing after each lap passing of car Car, measured from that
// lap passing, in the order they happened; positions past the last read -1.
std::unique_ptr<TResizeLongint> GetSectorSplits(const TResizeRunRace& Race, uint16_t Car);

// The cars race row RaceRow may hold: its own maximum, else the settings', never more than
// the settings'.
uint16_t GetMaximumCarsInRace(int RaceRow);
// The cars group Group (1 the top; 3 stands for every lower group) of RaceRow takes after
// sorting.
uint16_t GetCarsInGroupAfterSorting(int RaceRow, int Group);
// The cars the group lettered Group of RaceRow takes.
uint16_t GetCarsInGroupOfRace(int RaceRow, QChar Group);

inline QString IfThenStr(bool Condition, const QString& Then, const QString& Else) { return Condition ? Then : Else; }
inline int32_t IfThenInt(bool Condition, int32_t Then, int32_t Else) { return Condition ? Then : Else; }
inline int64_t IfThenInt(bool Condition, int64_t Then, int64_t Else) { return Condition ? Then : Else; }
