#pragma once
// Look-ups into the track records and the fastest times of the day, the label of a performance
// against them, and two orders of a gathered driver list. A performance is laps in a time:
// more laps is better, with equal laps the lower time.

#include <QString>
#include <cstdint>

class TResizeRunRace;
class TResizeMatchDriverInfo;
class TResizeTempDriver;

// The track record for a class, race duration and layout; 0 for none. Row 0 takes Race (which
// must be given), -1 the next race of the meeting, a positive number that race row with
// Duration. A car Slot whose driver also counts for another class looks up that class. With
// FirstFree the first unused record is taken; with Store it receives the class, duration and
// layout.
uint16_t GetRecordClass(TResizeRunRace* Race, int Row, uint16_t Duration, uint16_t Slot, bool FirstFree, bool Store);

// The fastest time of the day for a class and duration; 0 for none. Row 0 takes Race, which
// must be given. With FirstFree the first unused entry, one past the last when all are used.
uint16_t GetFtdCls(TResizeRunRace* Race, int Row, uint16_t Duration, bool FirstFree);

// The best that Laps in Time (ms) equals or beats for the driver in Slot of race row Row: "TR ",
// "FTD", "PBD", "PB " or empty.
void GetBetter(int Row, uint16_t Duration, uint16_t Slot, int32_t Laps, int32_t Time, QString& Label);

// Orders drivers 1 to Info.Drivers by fastest lap (TimesRnd column 2), ascending; equal
// values keep their order.
void SortByFastestLap(const TResizeMatchDriverInfo& Info, TResizeTempDriver& List);
// Orders drivers 1 to Info.Drivers by laps (LapsRnd column 1) descending, then time (TimesRnd
// column 1) ascending; equal performances keep their order.
void SortFT(const TResizeMatchDriverInfo& Info, TResizeTempDriver& List);
