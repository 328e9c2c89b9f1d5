#pragma once
// Tables of the results routines rather than of the stored meeting: the drivers gathered for one
// class (which race rows belong to it, and copies of its drivers' entries with their per-round
// results and combined totals), and each driver's results per round across the meeting.

#include "kit/tvAutoArrays.h"
#include "model/EntriesTables.h"
#include "model/TableColumns.h"

#include <cstdint>

// The arrays of a gathering, in declaration order, each copied for one record only from a
// position the source has stored.
#define TARVEX_MATCH_DRIVER_INFO_COLUMNS(X)          \
    X(TResizeInteger, DataNos, 0, Stored)            \
    X(TResizeChar, Groups, QChar(u' '), Stored)      \
    X(TResizeInteger, InEachGroup, 0, Stored)        \
    X(TResizeBoolean, Matches, false, Stored)

// Which race rows belong to the class being gathered (Matches, by race row), their race rows
// and group letters in class order (DataNos and Groups, 1 to Races) and the drivers each gave.
class TResizeMatchDriverInfo {
public:
    TResizeMatchDriverInfo() = default;
    TResizeMatchDriverInfo(const TResizeMatchDriverInfo&) = delete;
    TResizeMatchDriverInfo& operator=(const TResizeMatchDriverInfo&) = delete;

    TARVEX_MATCH_DRIVER_INFO_COLUMNS(TARVEX_DECLARE_COLUMN)
    uint16_t Drivers = 0;  // drivers gathered
    uint16_t Race = 0;     // the race row the drivers were gathered for
    uint16_t Races = 0;    // race rows of the class

    void Clear();
    // The plain values, and position pvPosFrom of each array written at pvPosTo.
    void CopyTo(uint16_t pvPosFrom, uint16_t pvPosTo, TResizeMatchDriverInfo* pvDestn) const;
    void CopyTo(TResizeMatchDriverInfo* pvDestn) const;
};

// The per-driver arrays of a gathered list, in declaration order; driver n is position n, or
// row n of a list [driver, n] or [driver, round].
#define TARVEX_TEMP_DRIVER_COLUMNS(X)                   \
    X(TResizeChar, AggnsNo, QChar(u' '), Value)         \
    X(TResizeIntegerX2, AggnOrgRnd, -254, List)         \
    X(TResizeIntegerX2, AggnPts, 0, List)               \
    X(TResizeInteger, AggnTotLaps, 0, Value)            \
    X(TResizeInteger, AggnTotPts, 0, Value)             \
    X(TResizeDouble, AggnTotTime, 0.0, Value)           \
    X(TResizeIntegerX2, LapsRnd, -1, List)              \
    X(TResizeDoubleX2, TimesRnd, 999999.0, List)        \
    X(TResizeStringX2, TmpRdates, QString(), List)      \
    X(TResizeInteger, TotalLapsDone, 0, Value)          \
    X(TResizeInteger, TotalLapsFinals, 0, Value)

// The drivers gathered for one class: driver n's entry is [n, 1] of DriverData, whose InRace
// [n, 1] holds the race row it came from.
class TResizeTempDriver {
public:
    TResizeTempDriver() = default;
    TResizeTempDriver(const TResizeTempDriver&) = delete;
    TResizeTempDriver& operator=(const TResizeTempDriver&) = delete;

    int32_t Aggns = 0;  // results counted into the combined totals
    TARVEX_TEMP_DRIVER_COLUMNS(TARVEX_DECLARE_COLUMN)
    TResizeDriver DriverData;
    uint16_t NoDrivers = 0;   // drivers gathered
    uint16_t RacesFound = 0;  // races found for the class

    void Clear();
    // Driver pvPosFrom written as driver pvPosTo of pvDestn (used to reorder the list).
    void CopyTo(uint16_t pvPosFrom, uint16_t pvPosTo, TResizeTempDriver* pvDestn) const;
    void CopyTo(TResizeTempDriver* pvDestn) const;
};

// Each driver's results across the meeting, in declaration order; record k is one driver in one
// class, the second index the round of the result.
#define TARVEX_INDIVIDUAL_RESULTS_COLUMNS(X)               \
    X(TResizeString, RaceDriverDetail, QString(), Value)   \
    X(TResizeDoubleX3, DriverLapTimes, 999999.0, Value)    \
    X(TResizeIntegerX2, DriverLaps, -1, Value)             \
    X(TResizeIntegerX2, RacePosition, -1, Value)           \
    X(TResizeDoubleX2, Consistency0, 0.0, Value)           \
    X(TResizeDoubleX2, Consistency1, 0.0, Value)           \
    X(TResizeDoubleX2, Consistency2, 0.0, Value)           \
    X(TResizeLongintX2, AverageLap, 0, Value)              \
    X(TResizeLongintX2, AverageLap10, 0, Value)            \
    X(TResizeLongintX2, AverageLap5, 0, Value)             \
    X(TResizeLongintX2, BestLap, 0, Value)

// The character between the class name and the driver name in the key of a record.
inline constexpr char16_t INDIVIDUAL_RESULTS_KEY_SEPARATOR = u'\u00FF';

class TResizeIndividualDriverResults {
public:
    TResizeIndividualDriverResults() = default;
    TResizeIndividualDriverResults(const TResizeIndividualDriverResults&) = delete;
    TResizeIndividualDriverResults& operator=(const TResizeIndividualDriverResults&) = delete;

    TARVEX_INDIVIDUAL_RESULTS_COLUMNS(TARVEX_DECLARE_COLUMN)

    void Clear();
};
