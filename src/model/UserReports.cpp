/*
 * Keeps two tables, user-defined reports and reminder messages, as parallel columns in which one
 * index is one record, and writes them to and reads them from text sections. The first column of a
 * section decides whether it holds anything: when that is empty, the section is just its end line.
 * Loads must read the columns in the order the saves write them. The reports are stored in two
 * parts, and the second part relies on the names that the first has loaded.
 */
#include "model/UserReports.h"

// ---------------------------------------------------------------------------------------------
// User-defined reports

void TResizeUserDefinedReports::Clear()
{
    TARVEX_USER_REPORT_COLUMNS(TARVEX_CLEAR_COLUMN)
}

void TResizeUserDefinedReports::CopyTo(TResizeUserDefinedReports* pvDestn) const
{
    if (!pvDestn || pvDestn == this)
        return;
    // The column macro expands to code that names pvDestn, so the parameter has to keep that name.
    TARVEX_USER_REPORT_COLUMNS(TARVEX_COPY_WHOLE_COLUMN)
}

// Compares names exactly, case included. Of reports with equal names the lowest index is found,
// and 0 means none, as records start at 1.
int TResizeUserDefinedReports::FindReport(const QString& pvName) const
{
    for (int Report = 1; Report <= ReportCount(); ++Report)
        if (Name.GetValue(Report) == pvName)
            return Report;
    return 0;
}

// Lists the columns by hand instead of through the column macro, so a column added to the table
// must be added here too, and in DeleteReport and the save and load pairs.
void TResizeUserDefinedReports::CopyReportTo(int pvFrom, TResizeUserDefinedReports& pvDestn, int pvTo) const
{
    pvDestn.Append.SetValue(pvTo, Append.GetValue(pvFrom));
    pvDestn.AutoRun.SetValue(pvTo, AutoRun.GetValue(pvFrom));
    pvDestn.DataSource.SetValue(pvTo, DataSource.GetValue(pvFrom));
    pvDestn.Name.SetValue(pvTo, Name.GetValue(pvFrom));
    pvDestn.Order.SetValue(pvTo, Order.GetValue(pvFrom));
    pvDestn.Prepend.SetValue(pvTo, Prepend.GetValue(pvFrom));
    pvDestn.ReportHeading.SetValue(pvTo, ReportHeading.GetValue(pvFrom));
    pvDestn.SortField.SetValue(pvTo, SortField.GetValue(pvFrom));
    pvDestn.UseSortAsHeading.SetValue(pvTo, UseSortAsHeading.GetValue(pvFrom));
    // A copy onto itself keeps its row.
    if (&pvDestn == this && pvFrom == pvTo)
        return;
    // The old row is emptied first: 3 fields copied over a row of 5 would otherwise leave fields 4
    // and 5 of the old report behind.
    pvDestn.PrintFields.Clear(pvTo);
    for (int Field = 1; Field <= PrintFields.GetLength(pvFrom); ++Field)
        pvDestn.PrintFields.SetValue(pvTo, Field, PrintFields.GetValue(pvFrom, Field));
}

void TResizeUserDefinedReports::DeleteReport(int pvIndex)
{
    const int Count = ReportCount();
    if (pvIndex < 1 || pvIndex > Count)
        return;
    // Moves the later reports down one place, lowest first, so that each is read before it is
    // overwritten. Deleting 2 of 4 copies 3 to 2 and 4 to 3, which leaves row 4 surplus to be
    // removed below.
    for (int Report = pvIndex; Report < Count; ++Report)
        CopyReportTo(Report + 1, *this, Report);
    Append.Delete(Count);
    AutoRun.Delete(Count);
    DataSource.Delete(Count);
    Name.Delete(Count);
    Order.Delete(Count);
    Prepend.Delete(Count);
    PrintFields.Clear(Count);
    ReportHeading.Delete(Count);
    SortField.Delete(Count);
    UseSortAsHeading.Delete(Count);
}

// Leaves out Prepend and Append, which SaveToDisk2 writes as a section of their own.
void TResizeUserDefinedReports::SaveToDisk1(PTextFile pvTextFile, const QString& pvEOR) const
{
    if (Name.GetLength() > 0) {
        Name.SaveToDisk(pvTextFile, pvEOR);
        DataSource.SaveToDisk(pvTextFile, pvEOR);
        SortField.SaveToDisk(pvTextFile, pvEOR);
        PrintFields.SaveToDisk(pvTextFile, pvEOR);
        AutoRun.SaveToDisk(pvTextFile, pvEOR);
        UseSortAsHeading.SaveToDisk(pvTextFile, pvEOR);
        ReportHeading.SaveToDisk(pvTextFile, pvEOR);
        Order.SaveToDisk(pvTextFile, pvEOR);
    }
    pvTextFile->WriteLine(pvEOR);
}

void TResizeUserDefinedReports::LoadFromDisk1(PTextFile pvTextFile, const QString& pvEOR)
{
    AutoRun.Clear();
    DataSource.Clear();
    Name.Clear();
    Order.Clear();
    PrintFields.Clear();
    ReportHeading.Clear();
    SortField.Clear();
    UseSortAsHeading.Clear();

    // An empty section is the end line alone, which reads as an empty list of names.
    Name.LoadFromDisk(pvTextFile, pvEOR);
    // The end line has already been used up by the load of the names; reading another here would
    // swallow the first line of whatever follows.
    if (Name.GetLength() == 0)
        return;
    DataSource.LoadFromDisk(pvTextFile, pvEOR);
    SortField.LoadFromDisk(pvTextFile, pvEOR);
    PrintFields.LoadFromDisk(pvTextFile, pvEOR);
    AutoRun.LoadFromDisk(pvTextFile, pvEOR);
    UseSortAsHeading.LoadFromDisk(pvTextFile, pvEOR);
    ReportHeading.LoadFromDisk(pvTextFile, pvEOR);
    Order.LoadFromDisk(pvTextFile, pvEOR);
    ReadDataLine(pvTextFile, pvEOR);  // the section's closing end line
}

void TResizeUserDefinedReports::SaveToDisk2(PTextFile pvTextFile, const QString& pvEOR) const
{
    if (Name.GetLength() > 0) {
        Prepend.SaveToDisk(pvTextFile, pvEOR);
        Append.SaveToDisk(pvTextFile, pvEOR);
    }
    pvTextFile->WriteLine(pvEOR);
}

// Call this after LoadFromDisk1 on the same table: Name tells whether the two lists are present.
// With no names neither list is read, so the end line is still waiting and is read below in both
// cases.
void TResizeUserDefinedReports::LoadFromDisk2(PTextFile pvTextFile, const QString& pvEOR)
{
    Prepend.Clear();
    Append.Clear();
    if (Name.GetLength() > 0) {
        Prepend.LoadFromDisk(pvTextFile, pvEOR);
        Append.LoadFromDisk(pvTextFile, pvEOR);
    }
    ReadDataLine(pvTextFile, pvEOR);  // the closing end line, or the whole of an empty section
}

// ---------------------------------------------------------------------------------------------
// Reminder messages

int TResizeUserMessages::MessageCount() const { return Key.GetLength(); }

void TResizeUserMessages::Clear()
{
    TARVEX_USER_MESSAGE_COLUMNS(TARVEX_CLEAR_COLUMN)
}

void TResizeUserMessages::CopyTo(TResizeUserMessages* pvDestn) const
{
    if (!pvDestn || pvDestn == this)
        return;
    TARVEX_USER_MESSAGE_COLUMNS(TARVEX_COPY_WHOLE_COLUMN)
}

void TResizeUserMessages::SetLength(uint16_t pvLength)
{
// Brings every column to the same length. With pvLength 5, a column that stores 3 values gets its
// own default written at position 5, while one that stores 8 is cut back.
#define TARVEX_TRIM_COLUMN(Kind, Column, Default, Rule) TableColumns::TrimColumn(Column, pvLength);
    TARVEX_USER_MESSAGE_COLUMNS(TARVEX_TRIM_COLUMN)
#undef TARVEX_TRIM_COLUMN
}

void TResizeUserMessages::SaveToDisk(PTextFile pvTextFile, const QString& pvEOR) const
{
    if (MessageCount() > 0) {
        Key.SaveToDisk(pvTextFile, pvEOR);
        Value.SaveToDisk(pvTextFile, pvEOR);
        Text.SaveToDisk(pvTextFile, pvEOR);
        UseSpeech.SaveToDisk(pvTextFile, pvEOR);
        DisplayModal.SaveToDisk(pvTextFile, pvEOR);
    }
    pvTextFile->WriteLine(pvEOR);
}

void TResizeUserMessages::LoadFromDisk(PTextFile pvTextFile, const QString& pvEOR)
{
    // Empties all columns first, so that the early return for an empty section leaves no values of
    // earlier messages behind.
    Clear();
    // An empty section is the end line alone, which reads as no keys.
    Key.LoadFromDisk(pvTextFile, pvEOR);
    if (Key.GetLength() == 0)
        return;
    Value.LoadFromDisk(pvTextFile, pvEOR);
    Text.LoadFromDisk(pvTextFile, pvEOR);
    UseSpeech.LoadFromDisk(pvTextFile, pvEOR);
    DisplayModal.LoadFromDisk(pvTextFile, pvEOR);
    ReadDataLine(pvTextFile, pvEOR);  // the section's closing end line
}
