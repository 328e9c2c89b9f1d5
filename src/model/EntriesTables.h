#pragma once
// The driver entries of a meeting (one record per race row and driver slot) and its running
// order (one record per overall race number).

#include "kit/tvAutoArrays.h"
#include "model/TableColumns.h"
#include "model/DataLinesAndTexts.h"

#include <cstdint>

// How an entry fee was paid (EntryPaidBy).
inline constexpr char16_t FEE_PAID_NOT_RECORDED = u'N';
inline constexpr char16_t FEE_PAID_CASH = u'C';
inline constexpr char16_t FEE_PAID_PAYPAL = u'P';
inline constexpr char16_t FEE_PAID_BANK_DEPOSIT = u'B';

// The columns of an entry [race row, slot] in declaration order: kind, name, default, and how
// the copy of one entry treats the column (Value: the entry's value, the default where never
// stored; List: the entry's whole list; Frequencies: the list, with at least one position).
#define TARVEX_DRIVER_COLUMNS(X)                                          \
    X(TResizeIntegerX2, AMBrc, 0, Value)                                  \
    X(TResizeIntegerX2, AMBrcCarId, 0, Value)                             \
    X(TResizeBooleanX2, AutoCalcFees, true, Value)                        \
    X(TResizeIntegerX3, AutoCalcMiscItems, 0, List)                       \
    X(TResizeStringX2, Club, QString(), Value)                            \
    X(TResizeBooleanX2, DisqFromDPS, false, Value)                        \
    X(TResizeDoubleX2, EntryFees, 0.0, Value)                             \
    X(TResizeBooleanX2, EntryFeeOwed, false, Value)                       \
    X(TResizeCharX2, EntryPaidBy, QChar(FEE_PAID_NOT_RECORDED), Value)    \
    X(TResizeDoubleX2, EntryFeeCash, 0.0, Value)                          \
    X(TResizeDoubleX2, EntryFeePayPal, 0.0, Value)                        \
    X(TResizeDoubleX2, EntryFeeBankDeposit, 0.0, Value)                   \
    X(TResizeStringX2, FeeReason, QString(), Value)                       \
    X(TResizeIntegerX2, FreqBand1, -1, Value)                             \
    X(TResizeIntegerX2, FreqBand2, 0, Value)                              \
    X(TResizeIntegerX2, FreqUsed, 0, Value)                               \
    X(TResizeStringX3, Frequencies, QString(), Frequencies)               \
    X(TResizeIntegerX2, Grids2, 0, Value)                                 \
    X(TResizeIntegerX2, Hand, 0, Value)                                   \
    X(TResizeIntegerX2, HasRaced, 0, Value)                               \
    X(TResizeIntegerX2, ID1, 0, Value)                                    \
    X(TResizeCharX2, ID2, QChar(u' '), Value)                             \
    X(TResizeIntegerX2, ID3, 0, Value)                                    \
    X(TResizeIntegerX2, InAnotherClass, 0, Value)                         \
    X(TResizeIntegerX2, InRace, 0, Value)                                 \
    X(TResizeIntegerX2, LapsLed, 0, Value)                                \
    X(TResizeStringX2, Name, QString(), Value)                            \
    X(TResizeIntegerX2, OldPos, 0, Value)                                 \
    X(TResizeLongintX2, PbdLaps, 0, Value)                                \
    X(TResizeLongintX2, PbdTime, 0, Value)                                \
    X(TResizeLongintX2, PbLaps, 0, Value)                                 \
    X(TResizeLongintX2, PbTime, 0, Value)                                 \
    X(TResizeStringX2, Phonetic, QString(), Value)                        \
    X(TResizeIntegerX3, PreCalc, 0, List)                                 \
    X(TResizeIntegerX2, Prevgrd1, 0, Value)                               \
    X(TResizeIntegerX2, Prevgrd2, 0, Value)                               \
    X(TResizeIntegerX2, Prevrace, 0, Value)                               \
    X(TResizeIntegerX2, Promoted, 0, Value)                               \
    X(TResizeIntegerX2, RacePosition, -1, Value)                          \
    X(TResizeIntegerX2, Skill, 5, Value)                                  \
    X(TResizeStringX2, Specs, QString(), Value)                           \
    X(TResizeIntegerX2, UserField1, 0, Value)                             \
    X(TResizeBooleanX2, SendHTMLviaEmail, false, Value)

// The driver entries: entry [race row, slot]; the slots of a race row are counted by
// Name.GetLength(row).
class TResizeDriver {
public:
    TResizeDriver() = default;
    TResizeDriver(const TResizeDriver&) = delete;
    TResizeDriver& operator=(const TResizeDriver&) = delete;

    TARVEX_DRIVER_COLUMNS(TARVEX_DECLARE_COLUMN)

    void Clear();
    // Entry [pvIndex1, pvIndex2] back to the defaults: its frequency list then holds one empty
    // text, its fee items and pre-calculated grid places none.
    void Clear(int pvIndex1, int pvIndex2);
    // Entry [pvPosFrom1, pvPosFrom2] written as entry [pvPosTo1, pvPosTo2] of pvDestn, which
    // may be this table (moving a driver within or between race rows).
    void CopyTo(uint16_t pvPosFrom1, uint16_t pvPosFrom2, uint16_t pvPosTo1, uint16_t pvPosTo2,
                TResizeDriver* pvDestn) const;
    void CopyTo(TResizeDriver* pvDestn) const;
};

// The columns of a race of the running order, in declaration order.
#define TARVEX_OVERALL_COLUMNS(X)                           \
    X(TResizeBoolean, DoNotCallCountdown, false, Value)     \
    X(TResizeInteger, PriorGap, -1, Value)                  \
    X(TResizeInteger, RacePointer, 0, Value)                \
    X(TResizeInteger, RaceTime, 0, Value)                   \
    X(TResizeInteger, RoundNo, 0, Value)                    \
    X(TResizeDouble, ScheduleTime, -1.0, Value)             \
    X(TResizeChar, StartMethod, QChar(START_DEFAULT), Value)

// The running order: race n of the meeting runs race row RacePointer(n) in round RoundNo(n);
// the number of races is RacePointer.GetLength().
class TResizeOverall {
public:
    TResizeOverall() = default;
    TResizeOverall(const TResizeOverall&) = delete;
    TResizeOverall& operator=(const TResizeOverall&) = delete;

    TARVEX_OVERALL_COLUMNS(TARVEX_DECLARE_COLUMN)

    void Clear();
    // Race pvPosFrom written as race pvPosTo of pvDestn (which may be this table: the race
    // order routines open and close places in the running order with it).
    void CopyTo(uint16_t pvPosFrom, uint16_t pvPosTo, TResizeOverall* pvDestn) const;
    void CopyTo(TResizeOverall* pvDestn) const;
};
