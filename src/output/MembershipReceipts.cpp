/*
 * Turns a choice of members and fields into a print job. The selection dialog answers through two
 * arrays: Fields, indexed by field number, and Chosen, which holds positions in the working copy
 * of the database. For each chosen driver PrintReceipt walks the field numbers and gets caption
 * and value from ReceiptField. Because Chosen refers to positions, the copy must not be sorted or
 * shortened once the dialog has run.
 */
#include "output/MembershipReceipts.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "output/DatabaseFieldsRequest.h"
#include "output/OutputServices.h"
#include "output/ReportWriter.h"

#include <memory>

namespace {

constexpr int CaptionColumn = 10;
constexpr int ValueColumn = 35;
// The highest field number; PrintReceipt and the switch in ReceiptField must agree with it when a
// field is added.
constexpr int FieldCount = 19;
// The phonetic name is for the speech only.
constexpr int NeverPrintedField = 16;

// The caption and the value of field Number (1 to 19) of Driver.
QPair<QString, QString> ReceiptField(const TResizeDatabaseDriver& D, int Driver, int Number)
{
    const TPreferences& P = *LivePreferences;
    // Field numbers start at 1 and the name list at 0, so field 1 takes entry 0. Fields 2, 3, 4
    // and 7 ignore this caption and use the one set in the preferences.
    const QString Caption = DatabaseFieldNames.value(Number - 1);
    switch (Number) {
    case 1: return {Caption, D.Name.GetValue(Driver)};
    case 2: return {P.DescriptionID1, QString::number(D.ID1.GetValue(Driver))};
    case 3: return {P.DescriptionID2, QString(D.ID2.GetValue(Driver))};
    case 4: return {P.DescriptionID3, QString::number(D.ID3.GetValue(Driver))};
    case 5: return {Caption, D.Club.GetValue(Driver)};
    case 6: return {Caption, QString::number(D.Skill.GetValue(Driver))};
    case 7: return {P.DescriptionUserField1, QString::number(D.UserField1.GetValue(Driver))};
    case 8: return {Caption, D.Address1.GetValue(Driver)};
    case 9: return {Caption, D.Address2.GetValue(Driver)};
    case 10: return {Caption, D.State.GetValue(Driver)};
    case 11: return {Caption, D.Postcode.GetValue(Driver)};
    case 12: return {Caption, D.Phone1.GetValue(Driver)};
    case 13: return {Caption, D.Phone2.GetValue(Driver)};
    case 14: return {Caption, D.Date1.GetValue(Driver)};
    case 15: return {Caption, D.Date2.GetValue(Driver)};
    case 17: return {Caption, D.EmailAddress.GetValue(Driver)};
    case 18: return {Caption, D.Website.GetValue(Driver)};
    case 19: return {Caption, D.UserField2.GetValue(Driver)};
    }
    // Field 16 and numbers outside 1 to 19 end here with two empty texts; PrintReceipt leaves 16
    // out before it asks.
    return {};
}

// Writes one receipt from the current position and starts no page itself; that is left to the
// caller. A ticked field with an empty value still takes its line, with the caption alone.
void PrintReceipt(TReportWriter& Out, const TResizeDatabaseDriver& D, int Driver, const TResizeBoolean& Fields)
{
    for (int i = 0; i < 4; ++i)
        Out.NewLine();
    Out.At(CaptionColumn, QStringLiteral("Date:"), PrintFontI);
    // The date is the moment of printing, not one from the driver's record.
    Out.At(ValueColumn, FormatDateTimeCode(QLatin1Char('P'), NowDateTime()), PrintFontD);
    Out.NewLine();
    for (int Number = 1; Number <= FieldCount; ++Number) {
        if (Number == NeverPrintedField || !Fields.GetValue(Number))
            continue;
        const auto [Caption, Value] = ReceiptField(D, Driver, Number);
        Out.At(CaptionColumn, Caption, PrintFontI);
        Out.At(ValueColumn, Value, PrintFontD);
        Out.NewLine();
    }
    Out.NewLine();
    Out.NewLine();
    Out.At(CaptionColumn, LivePreferences->MembershipReceiptText, PrintFontD);
    Out.NewLine();
}

}  // namespace

void PrintMembershipReceipts()
{
    if (DriverDatabase == nullptr)
        return;
    // The sort and the removals touch the copy only: the database itself stays as it is.
    auto Members = std::make_unique<TResizeDatabase>();
    DriverDatabase->CopyTo(Members.get());
    OutputCall::SortDatabase(QLatin1Char('L'), Members.get());
    TResizeDatabaseDriver& D = Members->DriverData;
    // Counting down keeps the numbers still to be visited valid while Delete shortens the arrays.
    for (int Driver = D.Name.GetLength(); Driver >= 1; --Driver)
        if (D.ID1.GetValue(Driver) == 0)
            D.Delete(Driver);

    TPreferences& P = *LivePreferences;
    TResizeBoolean Fields(false);
    // The dialog works on a copy of the field choice, so leaving it without a selection does not
    // change the preferences.
    P.MembershipReportFields.CopyTo(&Fields);
    TResizeInteger Chosen(0);
    TDatabaseFieldsRequest Request;
    // The request holds plain pointers, so the copy, Fields and Chosen must all live until the
    // dialog has returned.
    Request.Database = Members.get();
    Request.Fields = &Fields;
    Request.Result = &Chosen;
    if (OutputCall::SelectDatabaseFields(Request) < 1)
        return;

    std::unique_ptr<TPrintSystem> Job = PrintSystemCreate(QStringLiteral("Membership Receipt"), P.PrinterDestinationAll,
                                                          QStringLiteral("Membership Receipt"), false, 0, false,
                                                          P.MembershipReceiptFooter);
    if (!Job)
        return;
    TReportWriter Out(*Job);
    // The list ends at its length or at the first entry that is not positive: 4, 9, 0, 7 prints
    // drivers 4 and 9 only.
    for (int Entry = 1; Entry <= Chosen.GetLength() && Chosen.GetValue(Entry) > 0; ++Entry) {
        const int Driver = Chosen.GetValue(Entry);
        // The page break comes before every receipt but the first, so no empty page follows the
        // last one.
        if (Entry > 1)
            Out.Command(PRINT_NEW_PAGE);
        AddStatusBarMessage(QStringLiteral("Membership Receipts - printing: ") + QString::number(D.ID1.GetValue(Driver))
                                + QStringLiteral("..."),
                            QStringLiteral("R"));
        PrintReceipt(Out, D, Driver, Fields);
    }
    AddStatusBarMessage(QStringLiteral("Membership Receipts - printed."), QString());
    // Reached only when the receipts have been written; a dialog left without a choice, or a job
    // that could not be made, returns earlier and keeps the old choice.
    Fields.CopyTo(&P.MembershipReportFields);
    SavePreferences();
    Job->PrinterClose(true);
}
