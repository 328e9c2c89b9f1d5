#pragma once
// What the meeting tables share: a table is a record of columns, each column a resizable array,
// and one record is one index across all of them. Each table lists its columns once (an X-macro
// of kind, name, default and copy rule); these routines are what the rules expand to.

#include "kit/tvAutoArrays.h"

#include <QChar>

// What a table's column list expands to: the column as a member with its default, emptied,
// copied whole into the same column of pvDestn.
#define TARVEX_DECLARE_COLUMN(Kind, Column, Default, Rule) Kind Column{Default};
#define TARVEX_CLEAR_COLUMN(Kind, Column, Default, Rule) Column.Clear();
#define TARVEX_COPY_WHOLE_COLUMN(Kind, Column, Default, Rule) Column.CopyTo(&pvDestn->Column);
// The copy of one record pvPosFrom to pvPosTo of pvDestn by the column's rule (a routine
// Copy<Rule> found here or beside the table, with "using namespace TableColumns").
#define TARVEX_COPY_RECORD_COLUMN(Kind, Column, Default, Rule) Copy##Rule(Column, pvPosFrom, pvDestn->Column, pvPosTo);

namespace TableColumns {

// The number of positions a column has stored (position 0 not counted), whatever it holds.
inline int AllocatedCount(const TResizeBoolean& Column) { return Column.GetLength(); }
inline int AllocatedCount(const TResizeChar& Column) { return Column.GetLength(); }
inline int AllocatedCount(const TResizeDouble& Column) { return Column.GetLength(); }
inline int AllocatedCount(const TResizeInteger& Column) { return Column.GetRealLength(); }
inline int AllocatedCount(const TResizeString& Column) { return Column.GetRealLength(); }

// Copy rule Value: the source's value at From, its default when never stored, written at To.
template <class TColumn>
void CopyValue(const TColumn& Source, int From, TColumn& Destn, int To)
{
    Destn.SetValue(To, Source.GetValue(From));
}

// Copy rule Stored: as Value, but only from a position the source has stored; otherwise the
// destination keeps what it holds at To.
template <class TColumn>
void CopyStored(const TColumn& Source, int From, TColumn& Destn, int To)
{
    if (From <= AllocatedCount(Source))
        Destn.SetValue(To, Source.GetValue(From));
}

// Copy rule List: the record's whole list, by the row copy of the two-dimensional arrays
// (which empties the destination's list when the source has none).
template <class TColumn>
void CopyList(const TColumn& Source, int From, TColumn& Destn, int To)
{
    Source.CopyTo(From, To, &Destn);
}

// Cuts a column back to Length records. A column shorter than that is grown with its default,
// not with the zero value the array's own trim gives: a record beyond what a column stored must
// still read that column's default (a race method of character 0 or a class made invalid would
// be plainly wrong).
template <class TColumn>
void TrimColumn(TColumn& Column, int Length)
{
    if (AllocatedCount(Column) >= Length)
        Column.TrimLength(Length);
    else
        Column.SetValue(Length, Column.GetValue(Length));
}

}  // namespace TableColumns
