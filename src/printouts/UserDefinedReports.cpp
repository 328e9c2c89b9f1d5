/*
 * Prints column reports whose fields the user picks, and keeps their definitions in the live
 * preferences. A report's source letter chooses the records, the field list, the headings, the
 * widths and the cells, each in its own function, and a field is known by its number from 1 in
 * UserReportFields. PrintUserDefinedReport lays out the headings first and notes where each column
 * starts, then gathers the cells, sorts the records by key and prints the cells at the noted
 * positions. This works only while FieldHeadings and FieldCells give the same number of columns
 * for a field.
 */
#include "printouts/UserDefinedReports.h"

#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/UserReports.h"
#include "output/ColumnWidths.h"
#include "output/PrintJob.h"
#include "output/ReportWriter.h"
#include "setup/DriverDatabaseFile.h"

#include <algorithm>
#include <memory>

namespace {

const QString UserDefinedReportsLogName = QStringLiteral("UserDefinedReportsForm.PrintButtonClick");
// The narrowest column of a race field.
constexpr int RaceFieldWidth = 6;
// The race fields that have a column; the later ones have no value to print.
constexpr int RaceFieldsPrinted = 8;
// Frequency fields: one column per frequency number.
constexpr int EntryFrequencyField = 10;
// Both frequency numbers are the places of those fields in UserReportFields and must move with
// them.
constexpr int SubRecordFrequencyField = 7;

QString Flag(bool Value) { return BooleanToLogText(Value); }
// At most six significant digits, without trailing zeros: 12.50 gives "12.5", and 1234567 turns
// into "1.23457e+06".
QString General(double Value) { return QString::number(Value, 'g', 6); }

// The number is the caption's place, so inserting a caption in the middle renumbers those after
// it.
QList<TReportField> Numbered(const QStringList& Captions)
{
    QList<TReportField> Fields;
    for (int i = 0; i < Captions.size(); ++i)
        Fields.append({Captions[i], i + 1});
    return Fields;
}

// One record of a source: [race row, slot] of the entries, or the index of a driver, a
// sub-record or a car in Row.
struct TRecord {
    int Row = 0;
    // Counts from 1 for the entries and stays 0 for the other sources, which need Row alone.
    int Slot = 0;
};

// The records in their order before sorting. Entries go row by row and slot by slot, leaving out
// slots with a blank name, so a gap in a row does not end it.
QList<TRecord> SourceRecords(QChar Source, const TResizeRunRace* Race)
{
    QList<TRecord> Records;
    switch (Source.unicode()) {
    case REPORT_SOURCE_ENTRIES:
        for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
            for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
                if (!RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())
                    Records.append({Row, Slot});
        break;
    case REPORT_SOURCE_DATABASE:
        for (int Driver = 1; Driver <= DbDriverCount; ++Driver)
            Records.append({Driver, 0});
        break;
    case REPORT_SOURCE_SUB_RECORD:
        for (int Sub = 1; Sub <= DbSubRecordCount; ++Sub)
            Records.append({Sub, 0});
        break;
    case REPORT_SOURCE_RACE:
        // Without a race there are no records, so the printout shows headings only.
        if (Race)
            for (int Car = 1; Car <= Race->Drivers[0]->Name.GetLength(); ++Car)
                Records.append({Car, 0});
        break;
    default: break;
    }
    return Records;
}

// The headings of field Number: one per column; none for a field without a column.
QStringList FieldHeadings(QChar Source, int Number)
{
    const TPreferences& P = *LivePreferences;
    // One heading per frequency number, for example "Freq#1" and "Freq#2" when NumberFrequencies
    // is 2. The cells of these fields must loop to the same limit, or the later columns shift.
    const auto PerFrequency = [&](const QString& Stem) {
        QStringList Headings;
        for (int n = 1; n <= P.NumberFrequencies; ++n)
            Headings << Stem + QString::number(n);
        return Headings;
    };
    switch (Source.unicode()) {
    case REPORT_SOURCE_ENTRIES:
        if (Number == EntryFrequencyField)
            return PerFrequency(QStringLiteral("Freq#"));
        // The list is indexed by Number - 1, and the empty text at place 10 only holds the place
        // of the frequencies handled above. The outer braces make the one picked text a list of
        // one.
        return {QStringList{P.DescriptionMeetingRace, QStringLiteral("Race Group"), P.DescriptionDriver,
                            QStringLiteral("Driver Details"), QStringLiteral("Entry Fee"), P.DescriptionID1,
                            P.DescriptionID2, P.DescriptionID3, QStringLiteral("Club"), QString(),
                            QStringLiteral("Selected Frequency"), QStringLiteral("Skill"), QStringLiteral("MyLaps Num"),
                            QStringLiteral("Phonetic Name"), QStringLiteral("Entry Fee Owed"), QStringLiteral("Disq"),
                            QStringLiteral("In Another Class")}
                    .value(Number - 1)};
    case REPORT_SOURCE_DATABASE:
        return {QStringList{P.DescriptionDriver, P.DescriptionID1, P.DescriptionID2, P.DescriptionID3,
                            QStringLiteral("Club"), QStringLiteral("Skill"), QStringLiteral("Membership"),
                            QStringLiteral("Address 1"), QStringLiteral("Address 2"), QStringLiteral("State"),
                            QStringLiteral("Postcode"), QStringLiteral("Phone 1"), QStringLiteral("Phone 2"),
                            QStringLiteral("Date 1"), QStringLiteral("Date 2"), QStringLiteral("Phonetic Name"),
                            QStringLiteral("Email"), QStringLiteral("Website"), QStringLiteral("User Field 1")}
                    .value(Number - 1)};
    case REPORT_SOURCE_SUB_RECORD:
        if (Number == SubRecordFrequencyField)
            return PerFrequency(QStringLiteral("Frequencies#"));
        // Place 7 is empty for the same reason as place 10 of the entries.
        return {QStringList{P.DescriptionDriver, QStringLiteral("MyLaps"), QStringLiteral("Disq from DPS"),
                            QStringLiteral("Entry Fee Owed"), QStringLiteral("Entry Fee"), QStringLiteral("Flag"), QString(),
                            QStringLiteral("Selected Frequency"), QStringLiteral("In Another Class"),
                            QStringLiteral("Last Run"), QStringLiteral("Driver Details")}
                    .value(Number - 1)};
    case REPORT_SOURCE_RACE:
        // An empty list means no column at all, which differs from one empty heading: the printout
        // then skips the field's cells too.
        if (Number > RaceFieldsPrinted)
            return {};
        return {QStringList{P.DescriptionDriver, QStringLiteral("Group"), QStringLiteral("Race"), QStringLiteral("Leg"),
                            QStringLiteral("Race #"), QStringLiteral("Total Rnds"), QStringLiteral("Min Lap"),
                            QStringLiteral("Duration")}
                    .value(Number - 1)};
    default: return {};
    }
}

// The column width code of field Number of the entries, the database or its sub-records.
uint16_t FieldWidthCode(QChar Source, int Number)
{
    // Indexed by Number - 1, so each table needs one code per field of its source, in field order.
    static const uint16_t Entries[] = {5028, 5036, 5022, 5030, 5024, 5025, 5026, 5027, 5023,
                                       5034, 5035, 5031, 5032, 5033, 5029, 5029, 5037};
    static const uint16_t SubRecords[] = {5051, 5070, 5071, 5071, 5072, 5073, 5074, 5035, 5037, 5037, 5030};
    if (Source == QChar(REPORT_SOURCE_ENTRIES))
        return Entries[Number - 1];
    if (Source == QChar(REPORT_SOURCE_SUB_RECORD))
        return SubRecords[Number - 1];
    // The database codes run on with the field number, so field 3 has code 5053.
    return uint16_t(5050 + Number);
}

// The width in character cells of field Number's column Column (the frequency number of a
// frequency field, else 1) headed Heading.
int FieldWidth(QChar Source, int Number, int Column, const QString& Heading, const TResizeRunRace* Race)
{
    if (Source == QChar(REPORT_SOURCE_RACE)) {
        // No width code measures a race header: the heading and the value set the width, as the
        // other codes do with their two cells of gap.
        QStringList Texts{Heading};
        // The class name is the one value measured; the other race fields go by their headings.
        if (Number == 1 && Race)
            Texts << Race->Name;
        // A heading of 3 cells would need 5 with the gap and is raised to 6; one of 8 cells gets
        // 10.
        return std::max(RaceFieldWidth, PrintedTextsCells(Texts, PrintFontH) + 2);
    }
    TPrintedSizeSource Object;
    // The column number doubles as the frequency number, so each frequency column is measured on
    // its own.
    Object.Frequency = uint16_t(Column);
    return GetMaximumPrintedSize(FieldWidthCode(Source, Number), Heading, 0, Object, PrintFontH, QLatin1Char(' '), false);
}

// One cell per column that FieldHeadings gives for the same number. Race name and group come from
// the race row alone, the other fields from the row and slot together.
QStringList EntryCells(int Number, const TRecord& R)
{
    const TResizeDriver& E = *RaceEntries;
    const int Row = R.Row, Slot = R.Slot;
    switch (Number) {
    case 1: return {RaceData->Name.GetValue(Row)};
    case 2: return {QString(RaceData->Group.GetValue(Row))};
    case 3: return {E.Name.GetValue(Row, Slot)};
    case 4: return {E.Specs.GetValue(Row, Slot)};
    case 5: return {General(E.EntryFees.GetValue(Row, Slot))};
    case 6: return {QString::number(E.ID1.GetValue(Row, Slot))};
    case 7: return {QString(E.ID2.GetValue(Row, Slot))};
    case 8: return {QString::number(E.ID3.GetValue(Row, Slot))};
    case 9: return {E.Club.GetValue(Row, Slot)};
    case EntryFrequencyField: {
        QStringList Cells;
        for (int n = 1; n <= LivePreferences->NumberFrequencies; ++n)
            Cells << GetDriverFrequencyText(E, Row, uint16_t(Slot), uint16_t(n), true);
        return Cells;
    }
    // Frequency number 0 asks for the selected frequency; the numbers from 1 are the columns of
    // field 10.
    case 11: return {GetDriverFrequencyText(E, Row, uint16_t(Slot), 0, true)};
    case 12: return {QString::number(E.Skill.GetValue(Row, Slot))};
    case 13: return {QString::number(E.AMBrc.GetValue(Row, Slot))};
    case 14: return {E.Phonetic.GetValue(Row, Slot)};
    case 15: return {Flag(E.EntryFeeOwed.GetValue(Row, Slot))};
    case 16: return {Flag(E.DisqFromDPS.GetValue(Row, Slot))};
    case 17: {
        // Numbers from 1 index OtherClassNames; 0 or less leaves the cell empty but keeps its
        // column.
        const int Other = E.InAnotherClass.GetValue(Row, Slot);
        return {Other >= 1 ? OtherClassNames->GetValue(Other) : QString()};
    }
    default: return {};
    }
}

// The case numbers follow the database list of UserReportFields. The field captioned Membership is
// read from UserField1, so the one captioned User Field 1 comes from UserField2.
QStringList DatabaseCells(int Number, const TRecord& R)
{
    const TResizeDatabaseDriver& D = DriverDatabase->DriverData;
    const int i = R.Row;
    switch (Number) {
    case 1: return {D.Name.GetValue(i)};
    case 2: return {QString::number(D.ID1.GetValue(i))};
    case 3: return {QString(D.ID2.GetValue(i))};
    case 4: return {QString::number(D.ID3.GetValue(i))};
    case 5: return {D.Club.GetValue(i)};
    case 6: return {QString::number(D.Skill.GetValue(i))};
    case 7: return {QString::number(D.UserField1.GetValue(i))};
    case 8: return {D.Address1.GetValue(i)};
    case 9: return {D.Address2.GetValue(i)};
    case 10: return {D.State.GetValue(i)};
    case 11: return {D.Postcode.GetValue(i)};
    case 12: return {D.Phone1.GetValue(i)};
    case 13: return {D.Phone2.GetValue(i)};
    case 14: return {D.Date1.GetValue(i)};
    case 15: return {D.Date2.GetValue(i)};
    case 16: return {D.Phonetic.GetValue(i)};
    case 17: return {D.EmailAddress.GetValue(i)};
    case 18: return {D.Website.GetValue(i)};
    case 19: return {D.UserField2.GetValue(i)};
    default: return {};
    }
}

QStringList SubRecordCells(int Number, const TRecord& R)
{
    const TResizeDataBaseDriverSub& S = DriverDatabase->DriverSubRecords;
    const int i = R.Row;
    switch (Number) {
    case 1: {
        // A link to the driver record, counting from 1; without one the name stays empty.
        const int Driver = S.DrsPtr.GetValue(i);
        return {Driver >= 1 ? DriverDatabase->DriverData.Name.GetValue(Driver) : QString()};
    }
    case 2: return {QString::number(S.AMBrc.GetValue(i))};
    case 3: return {Flag(S.DisqFromDPS.GetValue(i))};
    case 4: return {Flag(S.EntryFeeOwed.GetValue(i))};
    case 5: return {General(S.Fees.GetValue(i))};
    case 6: return {S.Flag.GetValue(i)};
    // The frequencies, the other class and the last run print their columns empty.
    case SubRecordFrequencyField: {
        QStringList Cells;
        // One empty cell per frequency keeps the fields after this one under their headings.
        for (int n = 1; n <= LivePreferences->NumberFrequencies; ++n)
            Cells << QString();
        return Cells;
    }
    // A list holding one empty text fills the column; an empty list would pull the later cells one
    // column to the left.
    case 8:
    case 9:
    case 10: return {QString()};
    case 11: return {S.Specs.GetValue(i)};
    default: return {};
    }
}

QStringList RaceCells(int Number, const TResizeRunRace& Race)
{
    switch (Number) {
    case 1: return {Race.Name};
    case 2: return {QString(Race.Group)};
    case 3: return {QString::number(Race.RndNo)};
    case 4: return {QString::number(Race.LegNo)};
    case 5: return {QString::number(Race.RaceRnd)};
    case 6: return {QString::number(Race.TotRnds)};
    case 7: return {QString::number(Race.MinLap)};
    case 8: return {QString::number(Race.Rtime)};
    default: return {};
    }
}

QStringList FieldCells(QChar Source, int Number, const TRecord& R, const TResizeRunRace* Race)
{
    switch (Source.unicode()) {
    case REPORT_SOURCE_ENTRIES: return EntryCells(Number, R);
    case REPORT_SOURCE_DATABASE: return DatabaseCells(Number, R);
    case REPORT_SOURCE_SUB_RECORD: return SubRecordCells(Number, R);
    case REPORT_SOURCE_RACE: return Race ? RaceCells(Number, *Race) : QStringList();
    default: return {};
    }
}

// Whether the source has anything to head: a race row, a class record, a sub-record, or 'R'.
bool SourceHasHeadings(QChar Source)
{
    // Decides over the whole table: on false the printout has neither headings nor lines. The
    // tests look at the first race row or at record counts, so a source that has headings may
    // still yield no records.
    switch (Source.unicode()) {
    case REPORT_SOURCE_ENTRIES: return !RaceData->Name.GetValue(1).trimmed().isEmpty();
    case REPORT_SOURCE_DATABASE: return DriverDatabase && DriverDatabase->RaceClass.Name.GetLength() >= 1;
    case REPORT_SOURCE_SUB_RECORD: return DriverDatabase && DbSubRecordCount >= 1;
    case REPORT_SOURCE_RACE: return true;
    default: return false;
    }
}

} // namespace

QList<TReportField> UserReportFields(QChar Source)
{
    const TPreferences& P = *LivePreferences;
    switch (Source.unicode()) {
    case REPORT_SOURCE_ENTRIES:
        // Saved definitions keep their marks and sort field by number, so the order here is part
        // of the stored data: a new field belongs at the end, with its heading, width code and
        // cells added under the same number.
        return Numbered({QStringLiteral("Race Name"), QStringLiteral("Race Group"), P.DescriptionDriver,
                         QStringLiteral("Driver Details"), QStringLiteral("Entry Fee"), P.DescriptionID1, P.DescriptionID2,
                         P.DescriptionID3, QStringLiteral("Club"), QStringLiteral("Frequencies"),
                         QStringLiteral("Selected Frequency"), QStringLiteral("Skill"), QStringLiteral("MyLaps Num"),
                         QStringLiteral("Phonetic Name"), QStringLiteral("Entry Fee Owed"), QStringLiteral("Disq from DPS"),
                         QStringLiteral("In Another Class")});
    case REPORT_SOURCE_DATABASE:
        return Numbered({P.DescriptionDriver, P.DescriptionID1, P.DescriptionID2, P.DescriptionID3, QStringLiteral("Club"),
                         QStringLiteral("Skill"), QStringLiteral("Membership"), QStringLiteral("Address 1"),
                         QStringLiteral("Address 2"), QStringLiteral("State"), QStringLiteral("Postcode"),
                         QStringLiteral("Phone 1"), QStringLiteral("Phone 2"), QStringLiteral("Date 1"),
                         QStringLiteral("Date 2"), QStringLiteral("Phonetic Name"), QStringLiteral("Email"),
                         QStringLiteral("Website"), QStringLiteral("User Field 1")});
    case REPORT_SOURCE_SUB_RECORD:
        return Numbered({QStringLiteral("Driver Name (from Driver record)"), QStringLiteral("MyLaps"),
                         QStringLiteral("Disq from DPS"), QStringLiteral("Entry Fee Owed"), QStringLiteral("Entry Fee"),
                         QStringLiteral("Flag"), QStringLiteral("Frequencies"), QStringLiteral("Selected Frequency"),
                         QStringLiteral("In Another Class"), QStringLiteral("Last Run"), QStringLiteral("Driver Details")});
    case REPORT_SOURCE_RACE:
        return Numbered({QStringLiteral("Class Name"), QStringLiteral("Group"), QStringLiteral("Round"),
                         QStringLiteral("Leg"), QStringLiteral("Race In Round"), QStringLiteral("Total Rounds"),
                         QStringLiteral("Minimum Lap"), QStringLiteral("Duration"), QStringLiteral("Duration Method"),
                         QStringLiteral("Race Method"), QStringLiteral("Driver Flag"), QStringLiteral("Driver Name"),
                         QStringLiteral("Driver Club"), QStringLiteral("Driver Lap Times")});
    default: return {};
    }
}

void StoreReportFieldMarks(const QList<TReportFieldItem>& Items, TResizeUserDefinedReports& Reports, int Report)
{
    // Clearing first removes old marks for numbers that Items does not hold.
    Reports.PrintFields.Clear(Report);
    for (const TReportFieldItem& Item : Items)
        Reports.PrintFields.SetValue(Report, Item.Number, Item.Selected);
}

void ApplyReportFieldMarks(QList<TReportFieldItem>& Items, const TResizeUserDefinedReports& Reports, int Report)
{
    // The items keep their order and only the marks change, so a list whose fields were dragged
    // about can be passed in.
    for (TReportFieldItem& Item : Items)
        Item.Selected = Reports.PrintFields.GetValue(Report, Item.Number);
}

void LoadReportDefinition(int Saved, TResizeUserDefinedReports& Edited)
{
    // Cleared first, so that nothing of the definition edited before stays behind.
    Edited.Clear();
    LivePreferences->UserDefinedReports.CopyReportTo(Saved, Edited, 1);
}

int SaveReportDefinition(const TResizeUserDefinedReports& Edited)
{
    TResizeUserDefinedReports& Saved = LivePreferences->UserDefinedReports;
    int Index = Saved.FindReport(Edited.Name.GetValue(1));
    // FindReport gives 0 when no report has the name. With four saved reports the new one becomes
    // report 5.
    if (Index == 0)
        Index = Saved.ReportCount() + 1;
    Edited.CopyReportTo(1, Saved, Index);
    SavePreferences();
    return Index;
}

bool DeleteReportDefinition(int Saved)
{
    TResizeUserDefinedReports& Reports = LivePreferences->UserDefinedReports;
    // Checked before the question, which reads the report's name.
    if (Saved < 1 || Saved > Reports.ReportCount())
        return false;
    if (!PopupAskYesNo(QStringLiteral("Delete report"),
                       QStringLiteral("Delete report ") + Reports.Name.GetValue(Saved) + QStringLiteral("?")))
        return false;
    Reports.DeleteReport(Saved);
    SavePreferences();
    return true;
}

void PrintUserDefinedReport(const TUserReportPrint& Report)
{
    // Each early return below logs the exit as well, so that enter and exit stay paired in the
    // log.
    LogEnter(UserDefinedReportsLogName);
    const QChar Source = Report.Source;
    const bool Entries = Source == QChar(REPORT_SOURCE_ENTRIES);
    if (Entries && !MeetingDataLoaded) {
        PopupError(QStringLiteral("No entries made"));
        LogExit(UserDefinedReportsLogName);
        return;
    }
    // DatabaseCells and SubRecordCells read DriverDatabase without testing it, so a missing one
    // has to be refused here.
    if ((Source == QChar(REPORT_SOURCE_DATABASE) || Source == QChar(REPORT_SOURCE_SUB_RECORD))
        && (LivePreferences->SelectedDataBase == 0 || DriverDatabase == nullptr)) {
        PopupError(QStringLiteral("No Database loaded"));
        LogExit(UserDefinedReportsLogName);
        return;
    }
    const std::unique_ptr<TPrintSystem> Job = PrintSystemCreate(Report.Heading, Report.Destinations, QString(), false);
    if (!Job) {
        LogExit(UserDefinedReportsLogName);
        return;
    }
    TReportWriter Out(*Job);
    Out.NewLine();
    if (SourceHasHeadings(Source)) {
        Out.NewLine();
        // The starting cell of each printed column, left to right; the cells of a line are matched
        // to it by index alone. With a start at 2 and a first column 12 wide, the second starts at
        // 14.
        QList<int> Columns;
        int Position = 2;
        if (Entries && !Report.Prepend.isEmpty()) {
            // The text before each line takes a column with an empty heading, because each data
            // line will start with its cell.
            Columns << Position;
            Out.At(Position, QString(), PrintFontH);
            Position += GetMaximumPrintedSize(5086, Report.Prepend, 0, {}, PrintFontD, QLatin1Char(' '), false);
        }
        for (const TReportFieldItem& Field : Report.Fields) {
            if (!Field.Selected)
                continue;
            const QStringList Headings = FieldHeadings(Source, Field.Number);
            // Counts from 1 because FieldWidth takes it as the frequency number.
            for (int Column = 1; Column <= Headings.size(); ++Column) {
                Columns << Position;
                Out.At(Position, Headings[Column - 1], PrintFontH);
                Position += FieldWidth(Source, Field.Number, Column, Headings[Column - 1], Report.Race);
            }
        }
        // Being last, this column needs no width.
        if (Entries && !Report.Append.isEmpty()) {
            Columns << Position;
            Out.At(Position, QString(), PrintFontH);
        }
        if (Entries) {
            Out.BreakHint();
            Out.NewLine(PrintFontH);
        } else {
            Out.NewLine();
        }

        // The cells of every record in source order, and a sort key per record when there is one.
        const QList<TRecord> Records = SourceRecords(Source, Report.Race);
        QList<QStringList> Cells;
        QList<std::pair<QString, int>> Keys;
        // With no sort field each record gets an empty key, which the stable sort leaves in order.
        // The database then gets no keys at all and falls back to record order below.
        const bool EmptyKeys = Report.SortField == 0 && Source != QChar(REPORT_SOURCE_DATABASE);
        for (const TRecord& Record : Records) {
            QStringList Row;
            if (EmptyKeys)
                Keys.append({QString(), int(Keys.size()) + 1});
            if (Entries && !Report.Prepend.isEmpty())
                Row << Report.Prepend;
            for (const TReportFieldItem& Field : Report.Fields) {
                // The same test that left the field out of the headings; without it the cells
                // would run ahead of their columns.
                if (!Field.Selected || FieldHeadings(Source, Field.Number).isEmpty())
                    continue;
                const QStringList Values = FieldCells(Source, Field.Number, Record, Report.Race);
                Row << Values;
                // The key is the field's first cell, so a frequency field sorts by frequency 1. A
                // key arises only for a printed field: if the sort field is not marked, Keys stays
                // empty and the records keep their order.
                if (Field.Number == Report.SortField)
                    Keys.append({Values.value(0), int(Keys.size()) + 1});
            }
            if (Entries && !Report.Append.isEmpty())
                Row << Report.Append;
            Cells << Row;
        }
        // Equal keys keep their records' order.
        std::stable_sort(Keys.begin(), Keys.end(), [](const auto& A, const auto& B) {
            // Keys compare as text, so "10" comes before "9".
            return A.first.compare(B.first, Qt::CaseInsensitive) < 0;
        });
        for (int r = 1; r <= Cells.size(); ++r) {
            const int Shown = r <= Keys.size() ? Keys[r - 1].second : r;
            const QStringList& Row = Cells[Shown - 1];
            // Stops at the shorter list, so a cell without a column is not printed.
            for (int Cell = 0; Cell < Row.size() && Cell < Columns.size(); ++Cell)
                Out.At(Columns[Cell], Row[Cell], PrintFontD);
            Out.BreakHint();
            Out.NewLine();
        }
    }
    // Reached with or without a table, so the job is closed even when the source had nothing to
    // head.
    Job->PrinterClose(true);
    LogExit(UserDefinedReportsLogName);
}
