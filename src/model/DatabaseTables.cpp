/*
 * Clears, copies and deletes records of the driver database by expanding the column lists of the
 * header, so a column added to a list takes part in each of these operations. Records are rows
 * spread over parallel columns, which is why every operation must run over the whole list to keep
 * them in step. TResizeDatabase copies its three tables through their own CopyTo.
 */
#include "model/DatabaseTables.h"

namespace {

// Removing one record from a column: a position the column never stored is left alone, so a
// short column keeps the values it has.
template <class TColumn>
void DeleteRecord(TColumn& Column, int Index)
{
    Column.Delete(Index);
}

// Two-index columns drop everything held under the record's first index; overload resolution
// prefers these to the template.
void DeleteRecord(TResizeIntegerX2& Column, int Index) { Column.DeleteByIndex1(Index); }
void DeleteRecord(TResizeStringX2& Column, int Index) { Column.DeleteByIndex1(Index); }

}  // namespace

void TResizeDatabaseDriver::Clear()
{
    TARVEX_DATABASE_DRIVER_COLUMNS(TARVEX_CLEAR_COLUMN)
}

void TResizeDatabaseDriver::CopyTo(uint16_t pvPosFrom, uint16_t pvPosTo, TResizeDatabaseDriver* pvDestn) const
{
    if (!pvDestn)
        return;
    using namespace TableColumns;
    TARVEX_DATABASE_DRIVER_COLUMNS(TARVEX_COPY_RECORD_COLUMN)
}

void TResizeDatabaseDriver::CopyTo(TResizeDatabaseDriver* pvDestn) const
{
    // Copying a table onto itself is left out, as source and target would be the same columns.
    if (!pvDestn || pvDestn == this)
        return;
    TARVEX_DATABASE_DRIVER_COLUMNS(TARVEX_COPY_WHOLE_COLUMN)
}

void TResizeDatabaseDriver::Delete(int pvIndex)
{
    // Position 0 holds no driver.
    if (pvIndex < 1)
        return;
// Only the column name is used; its type picks the DeleteRecord overload.
#define TARVEX_DELETE_COLUMN(Kind, Column, Default, Rule) DeleteRecord(Column, pvIndex);
    TARVEX_DATABASE_DRIVER_COLUMNS(TARVEX_DELETE_COLUMN)
#undef TARVEX_DELETE_COLUMN
}

void TResizeDataBaseDriverSub::Delete(int pvIndex)
{
    if (pvIndex < 1)
        return;
#define TARVEX_DELETE_COLUMN(Kind, Column, Default, Rule) DeleteRecord(Column, pvIndex);
    TARVEX_DATABASE_DRIVER_SUB_COLUMNS(TARVEX_DELETE_COLUMN)
#undef TARVEX_DELETE_COLUMN
}

void TResizeDataBaseDriverSub::Clear()
{
    TARVEX_DATABASE_DRIVER_SUB_COLUMNS(TARVEX_CLEAR_COLUMN)
}

void TResizeDataBaseDriverSub::CopyTo(uint16_t pvPosFrom, uint16_t pvPosTo, TResizeDataBaseDriverSub* pvDestn) const
{
    if (!pvDestn)
        return;
    using namespace TableColumns;
    TARVEX_DATABASE_DRIVER_SUB_COLUMNS(TARVEX_COPY_RECORD_COLUMN)
}

void TResizeDataBaseDriverSub::CopyTo(TResizeDataBaseDriverSub* pvDestn) const
{
    if (!pvDestn || pvDestn == this)
        return;
    TARVEX_DATABASE_DRIVER_SUB_COLUMNS(TARVEX_COPY_WHOLE_COLUMN)
}

void TResizeDatabase::CopyTo(TResizeDatabase* pvDestn) const
{
    if (!pvDestn || pvDestn == this)
        return;
    // All three go together, because DrsPtr and ClassPtr are positions that fit only the drivers
    // and classes copied with them.
    DriverData.CopyTo(&pvDestn->DriverData);
    DriverSubRecords.CopyTo(&pvDestn->DriverSubRecords);
    RaceClass.CopyTo(&pvDestn->RaceClass);
}
