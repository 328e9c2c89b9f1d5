/*
 * Keeps the table of drivers as text rows, one per driver name and class. FKeys and FStorage share
 * their indexes, and FSorted lists those indexes in display order, so sorting never moves a row.
 * Entry columns come first, as many as the settings call for, followed by three columns for each
 * heat and then for each final. The columns must be numbered and the rounds counted before results
 * are merged into built rows, and methods that take a display index need Sort to have run since
 * the last row was added.
 */
#include "setup/AllDriversGrid.h"

#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"

#include <QDir>
#include <QLocale>
#include <algorithm>

namespace {

const QString OpenRadioText = QStringLiteral("2.4Ghz Open");
const QString NoOtherClassText = QStringLiteral("(none)");
// Keys of numbers sort by value: right-aligned in this many places.
constexpr uint8_t NumberKeyWidth = 6;

QString TrueFalse(bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); }

// A fee with two decimals and the thousands separated.
QString FeeText(double Fee)
{
    // The default options keep the group separators, so 1234.5 reads 1,234.50 in an English
    // locale.
    QLocale Locale;
    Locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return Locale.toString(Fee, 'f', 2);
}

// The class is part of the key so that a driver entered in two classes gets two rows.
QString Key(const QString& DriverName, const QString& ClassName) { return DriverName + QLatin1Char('&') + ClassName; }

}  // namespace

void TAllDriverData::NumberColumns()
{
    const TPreferences& P = *LivePreferences;
    TAllDriverColumns C;
    // These seven are not numbered here, so their order has to agree with the numbers
    // TAllDriverColumns already gives them.
    C.Headings = QStringList{QStringLiteral("Driver Name"), QStringLiteral("First Name"), QStringLiteral("Last Name"),
                             QStringLiteral("In race#"),    QStringLiteral("Driver#"),    P.DescriptionMeetingRace,
                             QStringLiteral("Entry Fee")};
    // Returns the index of the heading just added. Seven headings stand before it, so the first
    // optional column becomes number 7.
    const auto Add = [&C](const QString& Heading) {
        C.Headings << Heading;
        return int(C.Headings.size()) - 1;
    };
    // A column switched off keeps the number it started with; the other methods test for >= 0
    // before they use it.
    if (P.OptionsID1)
        C.ID1 = Add(P.DescriptionID1);
    if (P.OptionsID2)
        C.ID2 = Add(P.DescriptionID2);
    if (P.OptionsID3)
        C.ID3 = Add(P.DescriptionID3);
    C.Details = Add(QStringLiteral("Details"));
    C.Club = Add(QStringLiteral("Club"));
    // Only the first frequency column is remembered. Frequency i is found at FirstFrequency + i -
    // 1, so these columns must stay side by side.
    if (P.OptionsFrequencies) {
        C.Frequencies = P.NumberFrequencies;
        for (int i = 1; i <= C.Frequencies; ++i) {
            const int Column = Add(QStringLiteral("Freq#") + QString::number(i));
            if (i == 1)
                C.FirstFrequency = Column;
        }
        C.SelectedFrequency = Add(QStringLiteral("Selected"));
    }
    C.Transponder = Add(QStringLiteral("MyLaps #"));
    C.Phonetic = Add(QStringLiteral("Phonetic"));
    C.FeeOwed = Add(QStringLiteral("Fee Owed"));
    C.DisqFromDPS = Add(QStringLiteral("Disq DPS"));
    // Has to be the last entry column: rows are sized by it, and the columns of the rounds start
    // right after it.
    C.OtherClass = Add(QStringLiteral("Other Class"));
    FColumns = C;
}

// Takes the highest round number, not the number of races. Heats 1 and 3 alone give a count of 3,
// and heat 2 keeps its empty columns. Rounds above NumberOfHeatRounds are finals, numbered again
// from 1.
void TAllDriverData::CountRounds(const QList<const TResizeRunRace*>& Races)
{
    FHeats = FFinals = 0;
    for (const TResizeRunRace* Race : Races) {
        const int Round = Race->RndNo;
        if (Round <= NumberOfHeatRounds)
            FHeats = std::max(FHeats, Round);
        else
            FFinals = std::max(FFinals, Round - int(NumberOfHeatRounds));
    }
}

// Adds three headings a round, heats before finals. MergeResult and ResultNumberAt rely on the
// same layout.
QStringList TAllDriverData::Headings() const
{
    QStringList Headings = FColumns.Headings;
    const QStringList Result{QStringLiteral("Race File#"), QStringLiteral("Result")};
    for (int r = 1; r <= FHeats; ++r)
        Headings << LivePreferences->DescriptionMeetingHeat + QLatin1Char('#') << Result;
    for (int l = 1; l <= FFinals; ++l)
        Headings << LivePreferences->DescriptionMeetingFinal + QLatin1Char('#') << Result;
    return Headings;
}

// Builds the entry's cells afresh and then either adds them as a new row or writes them over the
// row with the same key. A slot without a name gets no row.
void TAllDriverData::BuildRow(int Row, int Slot)
{
    const TResizeDriver& E = *RaceEntries;
    const QString Name = E.Name.GetValue(Row, Slot);
    if (Name.trimmed().isEmpty())
        return;
    const TAllDriverColumns& C = FColumns;
    QStringList Cells(C.OtherClass + 1, QStringLiteral(" "));
    Cells[C.Name] = Name;
    // The split is at the last blank: "Mary Ann Lee" gives "Mary Ann" and "Lee". Without a blank
    // the index is -1, and the whole name becomes the last name.
    const int LastBlank = Name.lastIndexOf(QLatin1Char(' '));
    Cells[C.FirstName] = LastBlank < 0 ? QString() : Name.left(LastBlank);
    Cells[C.LastName] = Name.mid(LastBlank + 1);
    Cells[C.RaceRow] = QString::number(Row);
    Cells[C.Slot] = QString::number(Slot);
    const QString ClassName = RaceData->Name.GetValue(Row);
    Cells[C.ClassName] = ClassName;
    Cells[C.EntryFee] = FeeText(E.EntryFees.GetValue(Row, Slot));
    if (C.ID1 >= 0)
        Cells[C.ID1] = QString::number(E.ID1.GetValue(Row, Slot));
    if (C.ID2 >= 0)
        Cells[C.ID2] = E.ID2.GetValue(Row, Slot);
    if (C.ID3 >= 0)
        Cells[C.ID3] = QString::number(E.ID3.GetValue(Row, Slot));
    Cells[C.Details] = E.Specs.GetValue(Row, Slot);
    Cells[C.Club] = E.Club.GetValue(Row, Slot);
    const int Band = E.FreqBand1.GetValue(Row, Slot);
    if (C.FirstFrequency >= 0) {
        // Frequencies are listed only for band 0; the cells are emptied for the others.
        for (int i = 1; i <= C.Frequencies; ++i)
            Cells[C.FirstFrequency + i - 1] = Band == 0 ? E.Frequencies.GetValue(Row, Slot, i) : QString();
        // FreqUsed is raised to at least 1, so an entry with 0 shows its first frequency. A
        // negative band shows the open radio text, a positive one nothing.
        if (Band == 0)
            Cells[C.SelectedFrequency] = E.Frequencies.GetValue(Row, Slot, std::max(1, int(E.FreqUsed.GetValue(Row, Slot))));
        else
            Cells[C.SelectedFrequency] = Band < 0 ? OpenRadioText : QString();
    }
    Cells[C.Transponder] = TransponderNumberText(LivePreferences->RaceInputMethod, E.AMBrc.GetValue(Row, Slot),
                                                 E.AMBrcCarId.GetValue(Row, Slot));
    Cells[C.Phonetic] = E.Phonetic.GetValue(Row, Slot);
    Cells[C.FeeOwed] = TrueFalse(E.EntryFeeOwed.GetValue(Row, Slot));
    Cells[C.DisqFromDPS] = TrueFalse(E.DisqFromDPS.GetValue(Row, Slot));
    const QString Other = OtherClassNames->GetValue(E.InAnotherClass.GetValue(Row, Slot));
    Cells[C.OtherClass] = Other.trimmed().isEmpty() ? NoOtherClassText : Other;

    const QString RowKey = Key(Name, ClassName);
    const int Index = KeyIndex(RowKey);
    if (Index < 0) {
        // Both lists are extended together, which keeps a key and its row on the same index. The
        // new row is not displayed until Sort has listed it.
        FKeys << RowKey;
        FStorage << Cells;
        return;
    }
    // The results already merged stay with the rebuilt entry.
    QStringList& Stored = FStorage[Index];
    for (int i = 0; i < Cells.size(); ++i)
        Stored[i] = Cells[i];
}

void TAllDriverData::BuildAllRows()
{
    // Stops at the first race row without a name, so rows after a gap are not read. Slots are all
    // tried, as BuildRow passes over the empty ones.
    for (int Row = 1; !RaceData->Name.GetValue(Row).trimmed().isEmpty(); ++Row)
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
            BuildRow(Row, Slot);
}

// Adds the race's results to rows that exist already; a car whose name and race name match no key
// is left out. Merging the same round again overwrites its three cells, which is how a corrected
// result replaces the old one.
void TAllDriverData::MergeResult(const TResizeRunRace& Race, int ResultNumber)
{
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    const int Round = Race.RndNo;
    const bool Heat = Round <= NumberOfHeatRounds;
    const int Number = Heat ? Round : Round - int(NumberOfHeatRounds);
    // A round outside the counted range has no columns to go to.
    if (Number < 1 || (Heat && Number > FHeats) || (!Heat && Number > FFinals))
        return;
    // With OtherClass at 15 and 3 heats, final 2 starts at 16 + 3 * (3 + 2 - 1) = 28 and fills
    // columns 28 to 30.
    const int Block = FColumns.OtherClass + 1 + 3 * (Heat ? Number - 1 : FHeats + Number - 1);
    for (int Car = 1; Car <= Cars.Name.GetLength(); ++Car) {
        const int Index = KeyIndex(Key(Cars.Name.GetValue(Car), Race.Name));
        if (Index < 0)
            continue;
        QStringList& Row = FStorage[Index];
        // Rows are built with entry cells only. The first result widens them to the full width, so
        // the three writes below stay within the list.
        while (Row.size() < ColumnCount())
            Row << QString();
        QString Time;
        FormatDuration(Cars.FinalTime.GetValue(Car), QLatin1Char('S'), Time);
        Row[Block] = QString::number(Number);
        Row[Block + 1] = QString::number(ResultNumber);
        Row[Block + 2] = QString::number(Cars.LapsDone.GetValue(Car)) + QLatin1Char('/') + Time;
    }
}

// Only stores the key, so the caller has to sort afterwards. For a column that is not in the list
// it returns false and the former key stays.
bool TAllDriverData::SortByColumn(int Column)
{
    const TAllDriverColumns& C = FColumns;
    const QList<QPair<int, TAllDriverSortKey>> Sortable{
        {C.FirstName, TAllDriverSortKey::FirstName}, {C.LastName, TAllDriverSortKey::LastName},
        {C.ClassName, TAllDriverSortKey::ClassName}, {C.ID1, TAllDriverSortKey::ID1},
        {C.ID2, TAllDriverSortKey::ID2},             {C.ID3, TAllDriverSortKey::ID3},
        {C.Club, TAllDriverSortKey::Club},           {C.Transponder, TAllDriverSortKey::Transponder}};
    // The test for >= 0 keeps a column that is switched off from matching.
    for (const auto& [Place, SortKey] : Sortable)
        if (Place >= 0 && Place == Column) {
            FSortKey = SortKey;
            return true;
        }
    return false;
}

int TAllDriverData::SortColumn() const
{
    const TAllDriverColumns& C = FColumns;
    switch (FSortKey) {
    case TAllDriverSortKey::FirstName: return C.FirstName;
    case TAllDriverSortKey::LastName: return C.LastName;
    case TAllDriverSortKey::ClassName: return C.ClassName;
    case TAllDriverSortKey::ID1: return C.ID1;
    case TAllDriverSortKey::ID2: return C.ID2;
    case TAllDriverSortKey::ID3: return C.ID3;
    case TAllDriverSortKey::Club: return C.Club;
    case TAllDriverSortKey::Transponder: return C.Transponder;
    }
    return C.LastName;
}

QString TAllDriverData::SortValue(const QStringList& Row) const
{
    const int Column = SortColumn();
    // A key whose column is switched off gives an empty value; the order then rests on the row's
    // cells alone.
    const QString Value = Column >= 0 ? Row.value(Column) : QString();
    // As plain text "10" would come before "9"; padded to the same width, 9 comes first. Text that
    // is no number counts as 0.
    if (FSortKey == TAllDriverSortKey::ID1 || FSortKey == TAllDriverSortKey::ID3)
        return RightAlignNumber(Value.toInt(), NumberKeyWidth);
    return Value;
}

void TAllDriverData::Sort()
{
    if (FStorage.isEmpty())
        return;
    // Ordered as a sorted list of the texts "key,cells...", letter case ignored.
    QList<QPair<QString, int>> Texts;
    // The whole row follows the key, so equal keys are ordered by the driver name, which is the
    // first cell. The index travels along to find the row in FStorage afterwards.
    for (int i = 0; i < FStorage.size(); ++i)
        Texts << qMakePair(SortValue(FStorage[i]) + QLatin1Char(',') + FStorage[i].join(QLatin1Char(',')), i);
    // Stable, so rows whose texts differ only in letter case, or not at all, keep the order they
    // were built in.
    std::stable_sort(Texts.begin(), Texts.end(), [](const auto& A, const auto& B) {
        return QString::compare(A.first, B.first, Qt::CaseInsensitive) < 0;
    });
    FSorted.clear();
    for (const auto& Text : Texts)
        FSorted << Text.second;
}

QList<QStringList> TAllDriverData::SortedRows() const
{
    QList<QStringList> Rows;
    for (int i : FSorted)
        Rows << FStorage[i];
    return Rows;
}

// Any of a round's three cells leads to the middle one, the file number. With OtherClass at 15,
// columns 16 to 18 all read column 17. An empty or missing cell gives 0, the sign for no result.
int TAllDriverData::ResultNumberAt(int Index, int Column) const
{
    if (IsEntryColumn(Column) || Index < 0 || Index >= FSorted.size())
        return 0;
    const int Block = (Column - FColumns.OtherClass - 1) / 3;
    return FStorage[FSorted[Index]].value(FColumns.OtherClass + 1 + 3 * Block + 1).trimmed().toInt();
}

// Index is used unchecked here and in SlotOf and DriverNameOf, so the caller must have tested it
// against the row count.
int TAllDriverData::RaceRowOf(int Index) const { return FStorage[FSorted[Index]].value(FColumns.RaceRow).toInt(); }

int TAllDriverData::SlotOf(int Index) const { return FStorage[FSorted[Index]].value(FColumns.Slot).toInt(); }

QString TAllDriverData::DriverNameOf(int Index) const
{
    const QStringList& Row = FStorage[FSorted[Index]];
    return Row.value(FColumns.FirstName) + QLatin1Char(' ') + Row.value(FColumns.LastName);
}

// Compares exactly, letter case included. -1 tells BuildRow to add a row and MergeResult to skip
// the car.
int TAllDriverData::KeyIndex(const QString& RowKey) const { return int(FKeys.indexOf(RowKey)); }

// A result that holds only true leaves the colours to the grid, as for the headings and the
// unmarked cells of the first column.
TAllDriverCellColours AllDriverCellColours(int Row, int Col, bool Selected, int Attribute)
{
    if (Row == 0)
        return {true};
    if (Col == 0) {
        // The selected row's first cell stands out as the row the operator chose last.
        if (Attribute & SelectedRowAttribute)
            return {false, clHighlight, clHighlightText};
        return {true};
    }
    // Selection changes the background only; the text colour is the same either way.
    return {false, Selected ? clHighlight : clWindow, clWindowText};
}

QStringList MeetingRaceResultFiles() { return RaceResultFilesIn(SaveDirectory); }

// The number is cut to 16 bits, so it must lie between 0 and 65535 to name the right file.
QString RaceResultFileOfNumber(int Number) { return RaceResultFileName(SaveDirectory, uint16_t(Number)); }
