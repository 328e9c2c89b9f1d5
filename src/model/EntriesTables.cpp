#include "model/EntriesTables.h"


#include <QStringList>

namespace {

// Copy rules of one entry [race row, slot].

template <class TColumn>
void CopyEntryValue(const TColumn& Source, int From1, int From2, TColumn& Destn, int To1, int To2)
{
    Destn.SetValue(To1, To2, Source.GetValue(From1, From2));
}

void CopyEntryList(const TResizeIntegerX3& Source, int From1, int From2, TResizeIntegerX3& Destn, int To1,
                   int To2)
{
    Source.CopyTo(From1, From2, To1, To2, &Destn);
}

// The destination's list always keeps a first position (the empty text, the column's default)
// and takes the source's list when there is one. The source list is read before the
// destination is touched, so a list may move within the same table.
void CopyEntryFrequencies(const TResizeStringX3& Source, int From1, int From2, TResizeStringX3& Destn,
                          int To1, int To2)
{
    QStringList List;
    for (int Position = 1; Position <= Source.GetLength(From1, From2); ++Position)
        List.append(Source.GetValue(From1, From2, Position));
    Destn.Clear(To1, To2);
    Destn.SetValue(To1, To2, 1, QString());
    for (int Position = 1; Position <= List.size(); ++Position)
        Destn.SetValue(To1, To2, Position, List.at(Position - 1));
}

}  // namespace

void TResizeDriver::Clear()
{
    TARVEX_DRIVER_COLUMNS(TARVEX_CLEAR_COLUMN)
}

void TResizeDriver::Clear(int pvIndex1, int pvIndex2)
{
    if (pvIndex1 < 0 || pvIndex1 > UINT16_MAX || pvIndex2 < 0 || pvIndex2 > UINT16_MAX)
        return;
    const TResizeDriver Fresh;
    Fresh.CopyTo(1, 1, static_cast<uint16_t>(pvIndex1), static_cast<uint16_t>(pvIndex2), this);
}

void TResizeDriver::CopyTo(uint16_t pvPosFrom1, uint16_t pvPosFrom2, uint16_t pvPosTo1, uint16_t pvPosTo2,
                           TResizeDriver* pvDestn) const
{
    // An entry copied onto itself stays as it is.
    if (!pvDestn || (pvDestn == this && pvPosFrom1 == pvPosTo1 && pvPosFrom2 == pvPosTo2))
        return;
#define TARVEX_COPY_ENTRY_COLUMN(Kind, Column, Default, Rule) \
    CopyEntry##Rule(Column, pvPosFrom1, pvPosFrom2, pvDestn->Column, pvPosTo1, pvPosTo2);
    TARVEX_DRIVER_COLUMNS(TARVEX_COPY_ENTRY_COLUMN)
#undef TARVEX_COPY_ENTRY_COLUMN
}

void TResizeDriver::CopyTo(TResizeDriver* pvDestn) const
{
    if (!pvDestn || pvDestn == this)
        return;
    TARVEX_DRIVER_COLUMNS(TARVEX_COPY_WHOLE_COLUMN)
}

void TResizeOverall::Clear()
{
    TARVEX_OVERALL_COLUMNS(TARVEX_CLEAR_COLUMN)
}

void TResizeOverall::CopyTo(uint16_t pvPosFrom, uint16_t pvPosTo, TResizeOverall* pvDestn) const
{
    if (!pvDestn)
        return;
    using namespace TableColumns;
    TARVEX_OVERALL_COLUMNS(TARVEX_COPY_RECORD_COLUMN)
}

void TResizeOverall::CopyTo(TResizeOverall* pvDestn) const
{
    if (!pvDestn || pvDestn == this)
        return;
    TARVEX_OVERALL_COLUMNS(TARVEX_COPY_WHOLE_COLUMN)
}
