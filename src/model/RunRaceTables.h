#pragma once
// One race as it is run, or as it is read back from a race result file: a header of plain
// values, the table of the cars (element 0 of Drivers; in an enduro race elements 1 onwards
// hold each car's team drivers, indexed by car like element 0) and the history of passings.

#include "kit/tvAutoArrays.h"
#include "model/TableColumns.h"
#include "model/DataLinesAndTexts.h"
#include "model/PassingStatus.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// What CarWithDriver holds for the driver of an entry who raced the car, and for one shown the
// black flag.
inline constexpr char16_t CAR_RACED = u'T';
inline constexpr char16_t CAR_BLACK_FLAGGED = u'B';

// A time that a car has not set yet (best lap, best sector, best run), in milliseconds.
inline constexpr int32_t NO_LAP_TIME = 999999;
// A lap time a car has set: above 0 and below NO_LAP_TIME. What fails it (NO_LAP_TIME above all)
// is no time: never printed, shown or sent as one.
inline constexpr bool IsLapTimeSet(int64_t Milliseconds) { return Milliseconds > 0 && Milliseconds < NO_LAP_TIME; }
// The lap time that ends a car's lap and sector times, in the stored race too.
inline constexpr int32_t TIMES_END_MARK = -1000;
// A car's own start time (StartTcar) before it has crossed the line in an individual start.
inline constexpr int32_t START_NOT_SET = -1000;

// The columns of a car, in declaration order (kind, name, default; the copy rule is unused).
#define TARVEX_RUN_RACE_DRIVER_COLUMNS(X)                     \
    X(TResizeInteger, AMBrc, 0, Value)                        \
    X(TResizeInteger, AMBrcCarId, 0, Value)                   \
    X(TResizeInteger, APosition, -1, Value)                   \
    X(TResizeLongint, AvgeLap, 0, Value)                      \
    X(TResizeLongint, AvgeLap5, 0, Value)                     \
    X(TResizeLongint, AvgeLap10, 0, Value)                    \
    X(TResizeLongint, BestLap, NO_LAP_TIME, Value)            \
    X(TResizeLongint, BestLapsConsecutive, NO_LAP_TIME, Value)    \
    X(TResizeLongint, BestLapsNonConsecutive, NO_LAP_TIME, Value) \
    X(TResizeLongint, BestLapNo, 0, Value)                    \
    X(TResizeLongint, BestSector, NO_LAP_TIME, Value)         \
    X(TResizeChar, CarWithDriver, QChar(u' '), Value)         \
    X(TResizeString, Club, QString(), Value)                  \
    X(TResizeDouble, Consistency0, 0.0, Value)                \
    X(TResizeDouble, Consistency1, 0.0, Value)                \
    X(TResizeDouble, Consistency2, 0.0, Value)                \
    X(TResizeBoolean, DisqFromDPS, false, Value)              \
    X(TResizeDouble, EntryFees, 0.0, Value)                   \
    X(TResizeBoolean, EntryFeeOwed, false, Value)             \
    X(TResizeLongint, EstimateLaps, 0, Value)                 \
    X(TResizeLongint, EstimateTime, 0, Value)                 \
    X(TResizeLongint, FinalTime, 0, Value)                    \
    X(TResizeChar, Finished, QChar(u' '), Value)              \
    X(TResizeString, Flag, QString(), Value)                  \
    X(TResizeBoolean, ForceStarted, false, Value)             \
    X(TResizeInteger, FreqBand1, -1, Value)                   \
    X(TResizeInteger, FreqBand2, 0, Value)                    \
    X(TResizeInteger, FreqUsed, 0, Value)                     \
    X(TResizeStringX2, Frequencies, QString(), Value)         \
    X(TResizeLongint, FudgedElap, 0, Value)                   \
    X(TResizeInteger, Grid2, 0, Value)                        \
    X(TResizeInteger, GridRelative, 0, Value)                 \
    X(TResizeInteger, HasRaced, 0, Value)                     \
    X(TResizeInteger, ID1, 0, Value)                          \
    X(TResizeChar, ID2, QChar(u' '), Value)                   \
    X(TResizeInteger, ID3, 0, Value)                          \
    X(TResizeInteger, Improving, 0, Value)                    \
    X(TResizeInteger, InAnotherClass, 0, Value)               \
    X(TResizeInteger, LapsLed, 0, Value)                      \
    X(TResizeInteger, LapsDone, 0, Value)                     \
    X(TResizeInteger, ManualLaps, 0, Value)                   \
    X(TResizeDouble, ManualTimes, 0.0, Value)                 \
    X(TResizeString, Name, QString(), Value)                  \
    X(TResizeInteger, OldPositions, 0, Value)                 \
    X(TResizeLongint, PbdLaps, 0, Value)                      \
    X(TResizeLongint, PbdTime, 0, Value)                      \
    X(TResizeString, Phonetic, QString(), Value)              \
    X(TResizeInteger, Position1, 0, Value)                    \
    X(TResizeString, PracticeClass, QString(), Value)         \
    X(TResizeLongint, PracticeDurationGoKart, 0, Value)       \
    X(TResizeInteger, PreCalc, 0, Value)                      \
    X(TResizeInteger, Promoted, 0, Value)                     \
    X(TResizeInteger, RacePosition, -1, Value)                \
    X(TResizeInteger, RacePosition2, -1, Value)               \
    X(TResizeLongintX2, RaceTimes, 0, Value)                  \
    X(TResizeInteger, Removed, 0, Value)                      \
    X(TResizeLongintX2, SectorTimes, 0, Value)                \
    X(TResizeInteger, Skill, 0, Value)                        \
    X(TResizeString, Specs, QString(), Value)                 \
    X(TResizeDouble, SpeedTrap, 0.0, Value)                   \
    X(TResizeInteger, StartTcar, 0, Value)                    \
    X(TResizeInteger, SuspectLaps, 0, Value)                  \
    X(TResizeInteger, Temperature, 0, Value)                  \
    X(TResizeInteger, Voltage, 0, Value)

// The cars of a race, car 1 onwards; the cars are counted by Name.GetLength().
class TResizeRunRaceDriver {
public:
    TResizeRunRaceDriver() = default;
    TResizeRunRaceDriver(const TResizeRunRaceDriver&) = delete;
    TResizeRunRaceDriver& operator=(const TResizeRunRaceDriver&) = delete;

    TARVEX_RUN_RACE_DRIVER_COLUMNS(TARVEX_DECLARE_COLUMN)

    void Clear();
    // Every column whole; a car whose RaceTimes row holds nothing but its starting value
    // (position 0) keeps that value in the copy too.
    void CopyTo(TResizeRunRaceDriver* pvDestn) const;
    // Ends car Car's lap times after lap Laps, and its sector times where it has any.
    void MarkTimesEnd(int Car, int Laps);
    // Whether car Car passed the sector at least once (a time neither 0 nor the end mark).
    bool HasSectorTime(int Car) const;
};

// The columns of a passing, in declaration order.
#define TARVEX_RUN_RACE_HISTORY_COLUMNS(X)          \
    X(TResizeInteger, AMBrcCarId, 0, Value)         \
    X(TResizeInteger, CarNo, 0, Value)              \
    X(TResizeLongint, DecoderID, 0, Value)          \
    X(TResizeInteger, Hits, 0, Value)               \
    X(TResizeLongint, Sequence, 0, Value)           \
    X(TResizeChar, Status, QChar(LAP_VALID), Value) \
    X(TResizeInteger, Strength, 0, Value)           \
    X(TResizeLongint, Time, 0, Value)               \
    X(TResizeLongint, TxNum, 0, Value)

// The passings of a race, 1 to NoPush of the race.
class TResizeRunRaceHistory {
public:
    TResizeRunRaceHistory() = default;
    TResizeRunRaceHistory(const TResizeRunRaceHistory&) = delete;
    TResizeRunRaceHistory& operator=(const TResizeRunRaceHistory&) = delete;

    TARVEX_RUN_RACE_HISTORY_COLUMNS(TARVEX_DECLARE_COLUMN)

    void Clear();
    void CopyTo(TResizeRunRaceHistory* pvDestn) const;
};

// The plain values of the race header: type, name, initial value.
#define TARVEX_RUN_RACE_HEADER_VALUES(X)          \
    X(uint16_t, DayNumber, 0)                     \
    X(uint16_t, DurnMth, 0)                       \
    X(uint16_t, FinalsStart, 0)                   \
    X(QChar, Group, QChar(u' '))                  \
    X(double, Lap1min, 0.0)                       \
    X(double, LapDist, 0.0)                       \
    X(QChar, Layout, QChar(u' '))                 \
    X(uint16_t, LegNo, 0)                         \
    X(QChar, Method, QChar(u' '))                 \
    X(int32_t, MinLap, 0)                         \
    X(QString, Name, QString())                   \
    X(int32_t, NoPush, 0)                         \
    X(QString, Phonetic, QString())               \
    X(int32_t, PracticeEliminateDrivers1, 0)      \
    X(int32_t, PracticeEliminateTime1, 0)         \
    X(QChar, PracticeEliminateMinSecs1, QChar(u'M')) \
    X(int32_t, PracticeEliminateDrivers2, 0)      \
    X(int32_t, PracticeEliminateTime2, 0)         \
    X(QChar, PracticeEliminateMinSecs2, QChar(u'M')) \
    X(uint16_t, QulLaps, 0)                       \
    X(int64_t, RaceElap, 0)                       \
    X(uint8_t, RaceRnd, 0)                        \
    X(uint8_t, RacesRnd, 0)                       \
    X(uint8_t, RndNo, 0)                          \
    X(int32_t, Rtime, 0)                          \
    X(int32_t, SectorDecoder, 0)                  \
    X(QChar, StMth, QChar(START_UNRESOLVED))      \
    X(bool, SuperPole, false)                     \
    X(QString, Time, QString())                   \
    X(uint8_t, TotRnds, 0)

// One race: the header, the cars and their team drivers, the passings. A heat is a race whose
// RndNo is at most TotRnds.
class TResizeRunRace {
public:
    TResizeRunRace();
    ~TResizeRunRace();
    TResizeRunRace(const TResizeRunRace&) = delete;
    TResizeRunRace& operator=(const TResizeRunRace&) = delete;

    // Per car: 0, plus 1 for a suspect lap, plus 2 when in a rolling start the car's place
    // after the first lap is better than its grid place.
    TResizeInteger CleanResult{0};
    // Element 0 the cars; never empty.
    std::vector<std::unique_ptr<TResizeRunRaceDriver>> Drivers;
    TResizeRunRaceHistory History;
    TResizeInteger TmpClean{0};

#define TARVEX_DECLARE_VALUE(Type, Value, Initial) Type Value = Initial;
    TARVEX_RUN_RACE_HEADER_VALUES(TARVEX_DECLARE_VALUE)
#undef TARVEX_DECLARE_VALUE

    // Empties the race; Drivers keeps its number of elements, each emptied.
    void Clear();
    // The whole race into pvDestn, whose Drivers takes as many elements as this race has.
    void CopyTo(TResizeRunRace* pvDestn) const;
};
