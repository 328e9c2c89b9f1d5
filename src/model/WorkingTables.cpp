/*
 * Empties and copies working tables whose columns come from macro lists, so a column added to a
 * list is handled here without a change. The plain counts and DriverData lie outside the lists and
 * need their own line in each method that clears or copies. A copy to a null destination does
 * nothing.
 */
#include "model/WorkingTables.h"

void TResizeMatchDriverInfo::Clear()
{
    TARVEX_MATCH_DRIVER_INFO_COLUMNS(TARVEX_CLEAR_COLUMN)
    Drivers = 0;
    Race = 0;
    Races = 0;
}

void TResizeMatchDriverInfo::CopyTo(uint16_t pvPosFrom, uint16_t pvPosTo, TResizeMatchDriverInfo* pvDestn) const
{
    if (!pvDestn)
        return;
    // The counts are taken over even though only one record is copied.
    pvDestn->Race = Race;
    pvDestn->Races = Races;
    pvDestn->Drivers = Drivers;
    using namespace TableColumns;
    TARVEX_MATCH_DRIVER_INFO_COLUMNS(TARVEX_COPY_RECORD_COLUMN)
}

void TResizeMatchDriverInfo::CopyTo(TResizeMatchDriverInfo* pvDestn) const
{
    // Unlike the record copy, which may work within one table, a whole copy onto itself is
    // skipped.
    if (!pvDestn || pvDestn == this)
        return;
    pvDestn->Race = Race;
    pvDestn->Races = Races;
    pvDestn->Drivers = Drivers;
    TARVEX_MATCH_DRIVER_INFO_COLUMNS(TARVEX_COPY_WHOLE_COLUMN)
}

void TResizeTempDriver::Clear()
{
    Aggns = 0;
    TARVEX_TEMP_DRIVER_COLUMNS(TARVEX_CLEAR_COLUMN)
    DriverData.Clear();
    NoDrivers = 0;
    RacesFound = 0;
}

void TResizeTempDriver::CopyTo(uint16_t pvPosFrom, uint16_t pvPosTo, TResizeTempDriver* pvDestn) const
{
    if (!pvDestn)
        return;
    pvDestn->Aggns = Aggns;
    using namespace TableColumns;
    TARVEX_TEMP_DRIVER_COLUMNS(TARVEX_COPY_RECORD_COLUMN)
    DriverData.CopyTo(pvPosFrom, 1, pvPosTo, 1, &pvDestn->DriverData);
    pvDestn->NoDrivers = NoDrivers;
    pvDestn->RacesFound = RacesFound;
}

void TResizeTempDriver::CopyTo(TResizeTempDriver* pvDestn) const
{
    if (!pvDestn || pvDestn == this)
        return;
    pvDestn->Aggns = Aggns;
    TARVEX_TEMP_DRIVER_COLUMNS(TARVEX_COPY_WHOLE_COLUMN)
    DriverData.CopyTo(&pvDestn->DriverData);
    pvDestn->NoDrivers = NoDrivers;
    pvDestn->RacesFound = RacesFound;
}

void TResizeIndividualDriverResults::Clear()
{
    TARVEX_INDIVIDUAL_RESULTS_COLUMNS(TARVEX_CLEAR_COLUMN)
}
