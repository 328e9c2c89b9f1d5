#pragma once
// The race class table: one record per race row of a meeting (a class name, a group letter and
// the race settings of that row); the record's index is the race number. The driver database
// keeps its class records in a second table of this kind and uses a few columns that a meeting
// leaves alone (the group lists, RaceTimesByRnd and Valid).

#include "kit/tvAutoArrays.h"
#include "model/TableColumns.h"
#include "model/DataLinesAndTexts.h"

#include <cstdint>

// Race methods (Method), in the order offered.
inline constexpr char16_t RACE_METHOD_FINALS = u'F';
inline constexpr char16_t RACE_METHOD_CHRISTMAS_TREES = u'C';
inline constexpr char16_t RACE_METHOD_BUMP_UPS = u'P';
inline constexpr char16_t RACE_METHOD_ROUNDS = u'R';
inline constexpr char16_t RACE_METHOD_ENDURO = u'E';

// A race row's choice when nobody is called as race director.
inline const QString NoRaceDirector = QStringLiteral("Do not call for race director");

// The columns in declaration order: kind, name, default, and how the copy of one record treats
// the column (Value: always written, the default where the source never stored the row;
// Stored: only from a row the source has stored; List: the row's whole list; GroupSlots: list
// positions 1 to 6 only).
#define TARVEX_RACE_CLASS_COLUMNS(X)                                                        \
    X(TResizeInteger, AnotherClass, 0, Value)                                               \
    X(TResizeDouble, AutoCalcRaceFee, 0.0, Value)                                           \
    X(TResizeBoolean, AutoCalcUseRaceFee, false, Value)                                     \
    X(TResizeBoolean, ControlPractice, false, Value)                                        \
    X(TResizeInteger, CountdownSoundSet, 1, Value)                                          \
    X(TResizeInteger, DefaultFinalTime, 0, Stored)                                          \
    X(TResizeInteger, DefaultHeatTime, 0, Stored)                                           \
    X(TResizeInteger, DropHeatsQualifying, 0, Value)                                        \
    X(TResizeInteger, DropHeatsQualifyingMethod, 1, Value)                                  \
    X(TResizeInteger, DroppedLegs, 0, Value)                                                \
    X(TResizeInteger, DurnMth, 1, Value)                                                    \
    X(TResizeInteger, FinalsStart, 1, Value)                                                \
    X(TResizeIntegerX2, FinalsNumberByGroup, 0, List)                                       \
    X(TResizeIntegerX2, FinalTimeByGroup, 0, List)                                          \
    X(TResizeInteger, Gap, 0, Value)                                                        \
    X(TResizeChar, GapMinsSecs, QChar(u'M'), Value)                                         \
    X(TResizeChar, GridMethodHeats, QChar(u'R'), Value)                                     \
    X(TResizeChar, Group, QChar(u' '), Value)                                               \
    X(TResizeBoolean, HeatSort, true, Value)                                                \
    X(TResizeBoolean, IncludeInDPS, true, Value)                                            \
    X(TResizeBoolean, IncludeInTR, true, Value)                                             \
    X(TResizeDouble, LapDis, 0.0, Value)                                                    \
    X(TResizeInteger, MarshalGroup, 0, Value)                                               \
    X(TResizeIntegerX2, InEachGroupAfterSorting, 0, GroupSlots)                             \
    X(TResizeInteger, MaximumCarsInRaceByClass, 0, Value)                                   \
    X(TResizeChar, Method, QChar(RACE_METHOD_FINALS), Value)                                \
    X(TResizeInteger, MinLap, 0, Value)                                                     \
    X(TResizeString, Name, QString(), Value)                                                \
    X(TResizeBoolean, NoMarshalling, false, Value)                                          \
    X(TResizeInteger, NumberHeats, 3, Value)                                                \
    X(TResizeInteger, NumberFinals, 1, Value)                                               \
    X(TResizeString, Phonetic, QString(), Value)                                            \
    X(TResizeInteger, PracticeEliminateDrivers1, 0, Value)                                  \
    X(TResizeInteger, PracticeEliminateTime1, 0, Value)                                     \
    X(TResizeChar, PracticeEliminateMinSecs1, QChar(u'M'), Value)                           \
    X(TResizeInteger, PracticeEliminateDrivers2, 0, Value)                                  \
    X(TResizeInteger, PracticeEliminateTime2, 0, Value)                                     \
    X(TResizeChar, PracticeEliminateMinSecs2, QChar(u'M'), Value)                           \
    X(TResizeInteger, Prev, 0, Value)                                                       \
    X(TResizeString, RaceDirector, NoRaceDirector, Value)                                    \
    X(TResizeBooleanX2, RacesInControlPractice, false, List)                                \
    X(TResizeString, RaceTimesByRnd, QString(), Stored)                                     \
    X(TResizeInteger, RefuelDelay, 0, Value)                                                \
    X(TResizeInteger, RefuelFreq, 0, Value)                                                 \
    X(TResizeBoolean, RestrictControlPractice, true, Value)                                 \
    X(TResizeBoolean, ShowInPractice, true, Value)                                          \
    X(TResizeChar, SortFinalsMethod, QChar(u'B'), Value)                                    \
    X(TResizeInteger, StaggeredSpread, 12, Value)                                           \
    X(TResizeDouble, StaggeredGap, 0.75, Value)                                             \
    X(TResizeBoolean, StaggeredUseSpread, true, Value)                                      \
    X(TResizeChar, Start, QChar(START_HEADS_UP), Stored)                                    \
    X(TResizeInteger, StartRaceSoundSet, 1, Value)                                          \
    X(TResizeBoolean, SuperPole, false, Value)                                              \
    X(TResizeInteger, TrackLayout, 0, Value)                                                \
    X(TResizeBoolean, UseRaceSiren, true, Value)                                            \
    X(TResizeBoolean, UseRandomStart, true, Value)                                          \
    X(TResizeBoolean, Valid, true, Value)

class TResizeRaceClass {
public:
    TResizeRaceClass() = default;
    TResizeRaceClass(const TResizeRaceClass&) = delete;
    TResizeRaceClass& operator=(const TResizeRaceClass&) = delete;

    TARVEX_RACE_CLASS_COLUMNS(TARVEX_DECLARE_COLUMN)

    // Every record reads its defaults again.
    void Clear();
    // Race row pvIndex1 back to the defaults, except the columns copied only from stored rows,
    // which keep their values.
    void Clear(int pvIndex1);
    // Race row pvPosFrom of this table written as row pvPosTo of pvDestn (which may be this one).
    void CopyTo(uint16_t pvPosFrom, uint16_t pvPosTo, TResizeRaceClass* pvDestn) const;
    // The whole table into the arrays pvDestn already owns.
    void CopyTo(TResizeRaceClass* pvDestn) const;
    // Cuts the table back to pvLength race rows.
    void SetLength(uint16_t pvLength);
};
