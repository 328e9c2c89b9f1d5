#include "model/RaceClassTable.h"


namespace {

// The number of groups a race row keeps a count of after sorting for the finals: "A final",
// "B final" and the lower finals.
constexpr int GroupSlotsCopied = 6;

void CopyGroupSlots(const TResizeIntegerX2& Source, int From, TResizeIntegerX2& Destn, int To)
{
    for (int Slot = 1; Slot <= GroupSlotsCopied; ++Slot)
        Destn.SetValue(To, Slot, Source.GetValue(From, Slot));
}

// Cutting back, by kind of column. One-dimensional columns hold a value per race row.
template <class TColumn>
void CutColumn(TColumn& Column, int Length)
{
    TableColumns::TrimColumn(Column, Length);
}

// RacesInControlPractice: its second index is a race row as well, so every practice row's list
// is cut to the same length.
void CutColumn(TResizeBooleanX2& Column, int Length)
{
    for (int Row = 1; Row <= Column.GetLength(); ++Row)
        Column.TrimLength(Row, Length);
}

// The group lists (indexed by group, not race row): the lists of the rows kept survive whole,
// the lists of the rows cut off go with them, so that a row added later starts empty.
void CutColumn(TResizeIntegerX2& Column, int Length)
{
    for (int Row = Column.GetLength2(); Row > Length; --Row)
        Column.DeleteByIndex1(Row);
}

}  // namespace

void TResizeRaceClass::Clear()
{
    TARVEX_RACE_CLASS_COLUMNS(TARVEX_CLEAR_COLUMN)
}

void TResizeRaceClass::Clear(int pvIndex1)
{
    if (pvIndex1 < 0 || pvIndex1 > UINT16_MAX)
        return;
    const TResizeRaceClass Fresh;
    Fresh.CopyTo(1, static_cast<uint16_t>(pvIndex1), this);
}

void TResizeRaceClass::CopyTo(uint16_t pvPosFrom, uint16_t pvPosTo, TResizeRaceClass* pvDestn) const
{
    if (!pvDestn)
        return;
    using namespace TableColumns;
    TARVEX_RACE_CLASS_COLUMNS(TARVEX_COPY_RECORD_COLUMN)
}

void TResizeRaceClass::CopyTo(TResizeRaceClass* pvDestn) const
{
    if (!pvDestn || pvDestn == this)
        return;
    TARVEX_RACE_CLASS_COLUMNS(TARVEX_COPY_WHOLE_COLUMN)
}

void TResizeRaceClass::SetLength(uint16_t pvLength)
{
#define TARVEX_CUT_COLUMN(Kind, Column, Default, Rule) CutColumn(Column, pvLength);
    TARVEX_RACE_CLASS_COLUMNS(TARVEX_CUT_COLUMN)
#undef TARVEX_CUT_COLUMN
}
