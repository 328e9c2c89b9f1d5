#pragma once
// The club's driver database in memory: drivers, class records (a race class table) and
// sub-records that enter one driver in one class. A sub-record names its driver (DrsPtr) and its
// class (ClassPtr) by index; these indices are the only links between the three tables, so
// removing a driver or a class means renumbering them.

#include "kit/tvAutoArrays.h"
#include "model/RaceClassTable.h"
#include "model/TableColumns.h"

#include <cstdint>

// The columns of a driver in declaration order: kind, name, default, copy rule of one record.
#define TARVEX_DATABASE_DRIVER_COLUMNS(X)                         \
    X(TResizeString, Address1, QString(), Value)                  \
    X(TResizeString, Address2, QString(), Value)                  \
    X(TResizeStringX2, AMBrcHistory, QStringLiteral(" "), List)   \
    X(TResizeString, Club, QString(), Value)                      \
    X(TResizeString, Date1, QString(), Value)                     \
    X(TResizeString, Date2, QString(), Value)                     \
    X(TResizeString, EmailAddress, QString(), Value)              \
    X(TResizeBoolean, ExcludeMeetingWarnings, false, Value)       \
    X(TResizeInteger, ID1, 0, Value)                              \
    X(TResizeChar, ID2, QChar(u' '), Value)                       \
    X(TResizeInteger, ID3, 0, Value)                              \
    X(TResizeString, Name, QString(), Value)                      \
    X(TResizeInteger, NumMeetings, 0, Value)                      \
    X(TResizeInteger, NumMeetingsEver, 0, Value)                  \
    X(TResizeIntegerX2, NumWarnings, 0, List)                     \
    X(TResizeString, Phone1, QString(), Value)                    \
    X(TResizeString, Phone2, QString(), Value)                    \
    X(TResizeString, Phonetic, QString(), Value)                  \
    X(TResizeString, Postcode, QString(), Value)                  \
    X(TResizeInteger, Skill, 5, Value)                            \
    X(TResizeString, State, QString(), Value)                     \
    X(TResizeInteger, UserField1, 0, Value)                       \
    X(TResizeString, UserField2, QString(), Value)                \
    X(TResizeString, Website, QString(), Value)                   \
    X(TResizeBoolean, SendHTMLviaEmail, false, Value)

// One record per driver; the drivers are counted by Name.GetLength().
class TResizeDatabaseDriver {
public:
    TResizeDatabaseDriver() = default;
    TResizeDatabaseDriver(const TResizeDatabaseDriver&) = delete;
    TResizeDatabaseDriver& operator=(const TResizeDatabaseDriver&) = delete;

    TARVEX_DATABASE_DRIVER_COLUMNS(TARVEX_DECLARE_COLUMN)

    void Clear();
    void CopyTo(uint16_t pvPosFrom, uint16_t pvPosTo, TResizeDatabaseDriver* pvDestn) const;
    void CopyTo(TResizeDatabaseDriver* pvDestn) const;
    // Removes driver pvIndex from every column, every later driver moving down by one. The
    // sub-records are not touched: the caller renumbers their DrsPtr.
    void Delete(int pvIndex);
};

// The columns of a driver-in-class record in declaration order.
#define TARVEX_DATABASE_DRIVER_SUB_COLUMNS(X)        \
    X(TResizeInteger, AMBrc, 0, Value)               \
    X(TResizeInteger, AMBrcCarId, 0, Value)          \
    X(TResizeInteger, ClassPtr, 0, Value)            \
    X(TResizeBoolean, DisqFromDPS, false, Value)     \
    X(TResizeInteger, DrsPtr, 0, Value)              \
    X(TResizeBoolean, EntryFeeOwed, false, Value)    \
    X(TResizeDouble, Fees, 0.0, Value)               \
    X(TResizeString, Flag, QString(), Value)         \
    X(TResizeStringX2, Freq, QString(), List)        \
    X(TResizeInteger, FreqBand1, -1, Value)          \
    X(TResizeInteger, FreqBand2, 0, Value)           \
    X(TResizeInteger, FUsed, 0, Value)               \
    X(TResizeInteger, InAnotherClass, 0, Value)      \
    X(TResizeString, LastRun, QString(), Value)      \
    X(TResizeString, Specs, QString(), Value)        \
    X(TResizeInteger, Status, 0, Value)

// One record per driver entered in a class: DrsPtr the driver, ClassPtr the class record.
class TResizeDataBaseDriverSub {
public:
    TResizeDataBaseDriverSub() = default;
    TResizeDataBaseDriverSub(const TResizeDataBaseDriverSub&) = delete;
    TResizeDataBaseDriverSub& operator=(const TResizeDataBaseDriverSub&) = delete;

    TARVEX_DATABASE_DRIVER_SUB_COLUMNS(TARVEX_DECLARE_COLUMN)

    void Clear();
    void CopyTo(uint16_t pvPosFrom, uint16_t pvPosTo, TResizeDataBaseDriverSub* pvDestn) const;
    void CopyTo(TResizeDataBaseDriverSub* pvDestn) const;
    // Removes record pvIndex from every column, every later record moving down by one.
    void Delete(int pvIndex);
};

class TResizeDatabase {
public:
    TResizeDatabase() = default;
    TResizeDatabase(const TResizeDatabase&) = delete;
    TResizeDatabase& operator=(const TResizeDatabase&) = delete;

    TResizeDatabaseDriver DriverData;
    TResizeDataBaseDriverSub DriverSubRecords;
    // The class records; FinalsNumberByGroup, FinalTimeByGroup, RaceTimesByRnd and Valid are
    // used here only.
    TResizeRaceClass RaceClass;

    // A deep copy into the tables pvDestn owns.
    void CopyTo(TResizeDatabase* pvDestn) const;
};
