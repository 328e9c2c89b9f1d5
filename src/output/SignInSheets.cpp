/*
 * Prints blank forms that people fill in by hand, one after another in a single print job.
 * PrintSignInSheets settles where the classes come from, lets the user pick fields, classes and a
 * sheet count through one request, then has PrintSheet draw the same sheet that many times. The
 * field choice starts from the preferences and goes back to them at the end, so it is offered
 * again next time.
 */
#include "output/SignInSheets.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvDialogs.h"
#include "model/GlobalData.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "output/DatabaseFieldsRequest.h"
#include "output/OutputServices.h"
#include "output/ReportWriter.h"

namespace {

constexpr int SignInSheetsCaptionColumn = 10;
constexpr int BlankColumn = 35;
const QString BlankLine = QStringLiteral("_________________________");
const QString BlankCell = QStringLiteral("_______");
constexpr int CutLineDashes = 30;

// The personal fields a sheet can ask for: the others are not filled in by hand.
bool SheetField(int Number) { return (Number >= 1 && Number <= 13) || Number == 17 || Number == 18; }

// Slot counts from 1 in steps of eight: slot 1 gives 8 * 1 + 27 = 35, level with BlankColumn, and
// slot 2 gives 43.
int FrequencyColumn(int Slot) { return 8 * Slot + 27; }
// The column a further frequency slot would take: with two frequencies 8 * 2 + 35 = 51, the same
// as FrequencyColumn(3). Change both formulas together, or the last cells overlap.
int TransponderColumn(int Frequencies) { return 8 * Frequencies + 35; }

void PrintSheet(TReportWriter& Out, const TResizeBoolean& Fields, const QStringList& Classes)
{
    const TPreferences& P = *LivePreferences;
    const int Frequencies = P.NumberFrequencies;
    // Field numbers count from 1, as in Fields and SheetField, while DatabaseFieldNames is indexed
    // from 0, hence the Number - 1 below.
    for (int Number = 1; Number <= DatabaseFieldNames.size(); ++Number) {
        if (!SheetField(Number) || !Fields.GetValue(Number))
            continue;
        Out.NewLine();
        Out.At(SignInSheetsCaptionColumn, DatabaseFieldNames[Number - 1], PrintFontI);
        Out.At(BlankColumn, BlankLine, PrintFontD);
        Out.NewLine();
    }
    Out.NewLine();
    Out.At(SignInSheetsCaptionColumn, QStringLiteral("Class"), PrintFontI);
    for (int f = 1; f <= Frequencies; ++f)
        Out.At(FrequencyColumn(f), QStringLiteral("Freq #") + QString::number(f), PrintFontI);
    Out.At(TransponderColumn(Frequencies), QStringLiteral("MyLaps#"), PrintFontI);
    Out.NewLine();
    for (const QString& Class : Classes) {
        Out.At(SignInSheetsCaptionColumn, Class, PrintFontI);
        for (int f = 1; f <= Frequencies; ++f)
            Out.At(FrequencyColumn(f), BlankCell, PrintFontD);
        Out.At(TransponderColumn(Frequencies), BlankCell, PrintFontD);
        Out.NewLine();
    }
    // A footer of blanks alone counts as none; any other is printed untrimmed.
    if (!P.SignInSheetsFooter.trimmed().isEmpty()) {
        Out.At(PRINT_CONTINUE, P.SignInSheetsFooter, PrintFontD);
        Out.NewLine();
    }
    Out.At(PRINT_CONTINUE, QStringLiteral("  -  ").repeated(CutLineDashes));
    Out.BreakHint();
}

}  // namespace

void PrintSignInSheets()
{
    TPreferences& P = *LivePreferences;
    const QString Sheets = P.DescriptionSignInSheets;
    if (!DatabaseLoaded && !MeetingDataLoaded) {
        PopupError(QStringLiteral("No database is loaded. No entries have been setup. There are no classes for which to print ") + Sheets);
        return;
    }
    TDatabaseFieldsRequest Request;
    Request.Drivers = false;
    Request.Database = DatabaseLoaded ? DriverDatabase : nullptr;
    if (!DatabaseLoaded) {
        if (!PopupAskYesNo(QStringLiteral("Print ") + Sheets,
                           QStringLiteral("Race classes for ") + Sheets + QStringLiteral(" are ")
                               + QStringLiteral("obtained from the Database, which is not loaded - use race classes ")
                               + QStringLiteral("from entries?")))
            return;
        // Goes with the null Database set above: the classes are then taken from the entries.
        Request.FromEntries = true;
    }
    TResizeBoolean Fields(false);
    P.SignInSheetsReportFields.CopyTo(&Fields);
    TResizeInteger Chosen(0);
    uint16_t Count = 1;
    Request.Fields = &Fields;
    Request.Result = &Chosen;
    Request.Number = &Count;
    Request.NumberCaption = QStringLiteral("Number of sheets to print");
    if (OutputCall::SelectDatabaseFields(Request) >= 1) {
        const QStringList Items = DatabaseFieldsItems(Request);
        QStringList Classes;
        // Chosen holds positions in Items counted from 1, and the first 0 ends the list: 3, 1, 0
        // gives the third item, then the first.
        for (int Entry = 1; Entry <= Chosen.GetLength() && Chosen.GetValue(Entry) > 0; ++Entry)
            Classes << Items.value(Chosen.GetValue(Entry) - 1);
        std::unique_ptr<TPrintSystem> Job = PrintSystemCreate(Sheets, P.PrinterDestinationAll, Sheets, false);
        // Without a job the choice is not kept either.
        if (!Job)
            return;
        TReportWriter Out(*Job);
        for (int Sheet = 1; Sheet <= Count; ++Sheet)
            PrintSheet(Out, Fields, Classes);
        Job->PrinterClose(true);
    }
    // Also reached when the selection returned less than 1; only the early returns above leave the
    // stored fields as they were.
    Fields.CopyTo(&P.SignInSheetsReportFields);
    SavePreferences();
}
