/*
 * Empties and copies the report and reminder message tables column by column, and cuts the message
 * table to a length. Each table is a set of parallel arrays in which one index is one record, so
 * every method here goes through all columns of its table. The columns are named by hand, so one
 * added to a column list in the header has to be added to these methods too.
 */
#include "model/UserTables.h"

TResizeUserDefinedReports::TResizeUserDefinedReports() = default;
TResizeUserDefinedReports::~TResizeUserDefinedReports() = default;

void TResizeUserDefinedReports::Clear()
{
    Append.Clear();
    AutoRun.Clear();
    DataSource.Clear();
    Name.Clear();
    Order.Clear();
    Prepend.Clear();
    PrintFields.Clear();
    ReportHeading.Clear();
    SortField.Clear();
    UseSortAsHeading.Clear();
}

// pvDestn is used without a null test, so it must point to a table.
void TResizeUserDefinedReports::CopyTo(TResizeUserDefinedReports* pvDestn) const
{
    Append.CopyTo(&pvDestn->Append);
    AutoRun.CopyTo(&pvDestn->AutoRun);
    DataSource.CopyTo(&pvDestn->DataSource);
    Name.CopyTo(&pvDestn->Name);
    Order.CopyTo(&pvDestn->Order);
    Prepend.CopyTo(&pvDestn->Prepend);
    PrintFields.CopyTo(&pvDestn->PrintFields);
    ReportHeading.CopyTo(&pvDestn->ReportHeading);
    SortField.CopyTo(&pvDestn->SortField);
    UseSortAsHeading.CopyTo(&pvDestn->UseSortAsHeading);
}

TResizeUserMessages::TResizeUserMessages() = default;
TResizeUserMessages::~TResizeUserMessages() = default;

void TResizeUserMessages::Clear()
{
    DisplayModal.Clear();
    Key.Clear();
    Text.Clear();
    UseSpeech.Clear();
    Value.Clear();
}

void TResizeUserMessages::CopyTo(TResizeUserMessages* pvDestn) const
{
    DisplayModal.CopyTo(&pvDestn->DisplayModal);
    Key.CopyTo(&pvDestn->Key);
    Text.CopyTo(&pvDestn->Text);
    UseSpeech.CopyTo(&pvDestn->UseSpeech);
    Value.CopyTo(&pvDestn->Value);
}

void TResizeUserMessages::SetLength(uint16_t pvLength)
{
    DisplayModal.TrimLength(pvLength);
    Key.TrimLength(pvLength);
    Text.TrimLength(pvLength);
    UseSpeech.TrimLength(pvLength);
    Value.TrimLength(pvLength);
}
