/*
 * Prints the meeting's entries as one table. CollectEntries turns each filled slot into a joined
 * text that begins with the surname, and sorts these texts. PrintAllEntries first fixes the column
 * positions from the measured widths, then prints the heads and splits each record back into its
 * fields. The order of TEntryField has to match the order in which the fields are joined.
 */
#include "output/EntriesList.h"

#include "kit/tvCommaText.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "output/ColumnWidths.h"
#include "output/OutputServices.h"
#include "output/ReportWriter.h"

#include <algorithm>

namespace {

// The fields of a collected record, in the order they sort by.
enum class TEntryField { Surname = 0, Name, Club, Fee, ID1, ID2, ID3, Class };

// A record with too few fields gives an empty text here, as value() checks the index.
QString EntryRecordField(const QStringList& Fields, TEntryField Field) { return Fields.value(static_cast<int>(Field)); }

// The last word of the name, or all of it.
QString Surname(const QString& Name)
{
    // "Anna van Berg" sorts under "Berg"; a name without a blank is used whole.
    const int Blank = Name.lastIndexOf(QLatin1Char(' '));
    return Blank < 0 ? Name : Name.mid(Blank + 1);
}

QStringList CollectEntries()
{
    QStringList Records;
    const TPreferences& P = *LivePreferences;
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
        const QString ClassName = RaceData->Name.GetValue(Row);
        const QString Class = ClassName + QLatin1Char(' ')
                              + OutputCall::ConvertGroup(ClassName, RaceData->Group.GetValue(Row), RaceData->Method.GetValue(Row), 1);
        for (int Slot = 1; Slot <= P.MaximumCarsInRace; ++Slot) {
            // Slots are read up to the maximum, and an empty name marks one without an entry.
            const QString Name = RaceEntries->Name.GetValue(Row, Slot);
            if (Name.isEmpty())
                continue;
            // Joined in the order of TEntryField. The surname is there for sorting only and is not
            // a printed column.
            Records << CommaTextJoin({Surname(Name), Name, RaceEntries->Club.GetValue(Row, Slot),
                                      FixedMoney(RaceEntries->EntryFees.GetValue(Row, Slot)),
                                      QString::number(RaceEntries->ID1.GetValue(Row, Slot)),
                                      QString(RaceEntries->ID2.GetValue(Row, Slot)),
                                      QString::number(RaceEntries->ID3.GetValue(Row, Slot)), Class});
        }
    }
    // Compares whole joined texts, so equal surnames fall back on the full name, then the club and
    // so on. Numbers compare as text: 10 comes before 9.
    Records.sort(Qt::CaseInsensitive);
    return Records;
}

// A column of the list: its field code, head, record field and whether it is shown.
struct TEntryColumn {
    // Code selects the values that are measured for the width, while Field selects the text that
    // is printed; the two have to describe the same data.
    uint16_t Code;
    QString Head;
    TEntryField Field;
    bool Shown;
};

}  // namespace

void PrintAllEntries()
{
    const TPreferences& P = *LivePreferences;
    std::unique_ptr<TPrintSystem> Job = PrintSystemCreate(QStringLiteral("List of all Drivers"), P.PrinterDestinationAll,
                                                          QStringLiteral("Print  List Of All Drivers"), false);
    if (!Job)
        return;
    const QList<TEntryColumn> Columns = {
        {5022, QStringLiteral("Driver Name"), TEntryField::Name, true},
        {5023, QStringLiteral("Club"), TEntryField::Club, P.OptionsClub},
        {5024, QStringLiteral("Entry"), TEntryField::Fee, true},
        {5025, P.DescriptionID1, TEntryField::ID1, P.PrintID1},
        {5029, P.DescriptionID2, TEntryField::ID2, true},
        {5027, P.DescriptionID3, TEntryField::ID3, P.PrintID3},
    };
    // The widths are measured once; the records use the heads' positions.
    QList<int> Positions;
    int Position = 2;
    for (const TEntryColumn& Column : Columns) {
        if (!Column.Shown)
            continue;
        Positions << Position;
        // The measured width already includes the gap: a name column of 20 cells starting at 2
        // puts the next shown column at 22.
        Position += GetMaximumPrintedSize(Column.Code, Column.Head, 0, TPrintedSizeSource(), PrintFontB, PrintFontS, false);
    }
    // The class column comes last and needs no width, only the place where the others end.
    const int ClassPosition = Position;

    TReportWriter Out(*Job);
    Out.NewLine();
    Out.Command(PRINT_TABLE_START);
    int Shown = 0;
    for (const TEntryColumn& Column : Columns) {
        if (!Column.Shown)
            continue;
        // Positions holds shown columns only, so its index moves on separately from the loop over
        // Columns.
        Out.At(Positions[Shown++], Column.Head, PrintFontB);
        Out.Command(PRINT_TABLE_CELL);
    }
    Out.At(ClassPosition, QStringLiteral("Driver in Race"), PrintFontB);
    Out.Command(PRINT_TABLE_CELL);
    Out.NewLine();
    Out.NewLine();
    Out.Command(PRINT_TABLE_ROW);

    for (const QString& Record : CollectEntries()) {
        const QStringList Fields = CommaTextSplit(Record);
        // Starts again for each record, with the same Shown test as the heads, so values stand
        // under their own head.
        Shown = 0;
        for (const TEntryColumn& Column : Columns) {
            if (!Column.Shown)
                continue;
            Out.At(Positions[Shown++], EntryRecordField(Fields, Column.Field), PrintFontS);
            Out.Command(PRINT_TABLE_CELL);
        }
        Out.At(ClassPosition, EntryRecordField(Fields, TEntryField::Class), PrintFontS);
        Out.Command(PRINT_TABLE_CELL);
        Out.NewLine();
        Out.Command(PRINT_TABLE_ROW);
        Out.BreakHint();
    }
    Out.Command(PRINT_TABLE_END);
    Job->PrinterClose(true);
}
