/*
 * Works out how many character cells a printout column needs. GetMaximumPrintedSize checks the
 * field code, lets ScanValues gather the texts of the records in that code's group, keeps the
 * widest in pixels and has CellsForWidth turn it into cells. The code ranges do not overlap, so a
 * code reaches one group; the groups read the global tables, or the race or class list handed over
 * in TPrintedSizeSource. CutDetailsToWidth and GetDriverFrequencyText make texts that the scan
 * also measures.
 */
#include "output/ColumnWidths.h"
#include "output/OutputServices.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvDialogs.h"
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "output/PrintSettings.h"
#include "platform/GraphicsQt.h"

#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace {

// The band number of a car on the open 2.4 GHz band.
constexpr int OpenBand = -1;
// Serves both as a measured value in EntryValues and as the text GetDriverFrequencyText returns,
// so the two stay equally wide.
const QString OpenBandText = QStringLiteral("2.4Ghz Open");
// Cells left between two columns.

QString DurationText(int64_t Milliseconds)
{
    QString Text;
    FormatDuration(Milliseconds, QLatin1Char('P'), Text);
    return Text;
}

QString FixedTwo(double Value) { return QString::number(Value, 'f', 2); }

// The values of one record; a record's width is its widest value.
using TRecordValues = QList<QStringList>;

// Codes whose column shows the heading only.
bool HeadingOnly(uint16_t Code, const TPrintedSizeSource& Object)
{
    // For these codes the scan is skipped and the heading alone sets the width. 5083 joins them
    // only when no class list is handed over.
    return Code == 5026 || Code == 5029 || Code == 5071 || Code == 5086 || (Code == 5083 && Object.Drivers == nullptr);
}

// ScanValues and KnownCode both rest on these five range tests. A new code has to fall into
// exactly one range and get a case in that group's value function; with the range alone it counts
// as known but is measured by its heading only.
bool EntryCode(uint16_t Code) { return (Code >= 5001 && Code <= 5009) || Code == 5040; }
bool RaceCode(uint16_t Code) { return (Code >= 5011 && Code <= 5021) || Code == 5041; }
bool MeetingCode(uint16_t Code) { return Code >= 5022 && Code <= 5037; }
bool DatabaseCode(uint16_t Code) { return Code >= 5051 && Code <= 5074; }
bool WorkingSetCode(uint16_t Code) { return Code >= 5081 && Code <= 5086; }

// One entry [Row, Slot]; Team is false for an enduro team member's row.
QStringList EntryValues(uint16_t Code, int Row, int Slot, bool Team, int RaceRow, const TPrintedSizeSource& Object)
{
    const TResizeDriver& E = *RaceEntries;
    switch (Code) {
    case 5001: return {E.Name.GetValue(Row, Slot)};
    case 5002: return {QString::number(E.ID1.GetValue(Row, Slot))};
    case 5003: return {QString(E.ID2.GetValue(Row, Slot))};
    case 5004: return {QString::number(E.ID3.GetValue(Row, Slot))};
    // Club and details count for row RaceNumber alone: ScanValues passes m > 0 as Team, so the
    // rows after it add nothing to these two columns.
    case 5005: return Team ? QStringList{} : QStringList{E.Club.GetValue(Row, Slot)};
    // Cut before measuring, so long details cannot widen the column: with a details width of 20, a
    // text of 35 characters is measured as its first 20.
    case 5006: return Team ? QStringList{} : QStringList{CutDetailsToWidth(E.Specs.GetValue(Row, Slot))};
    case 5007:
        return {TransponderNumberText(LivePreferences->RaceInputMethod, E.AMBrc.GetValue(Row, Slot), E.AMBrcCarId.GetValue(Row, Slot))};
    case 5008: {
        // The frequency comes from the row being read, but the number in use comes from RaceRow,
        // which stays the same for all rows of a team.
        QStringList Values{E.Frequencies.GetValue(Row, Slot, E.FreqUsed.GetValue(RaceRow, Slot))};
        // Added as a second value; the wider of the two counts, so the column also has room for
        // the open band text.
        if (E.FreqBand1.GetValue(Row, Slot) == OpenBand)
            Values << OpenBandText;
        return Values;
    }
    case 5009:
        // A car on the open band is measured as the single character 0. Any other is looked up
        // under Object.Frequency, which the caller sets for this code.
        return {E.FreqBand1.GetValue(Row, Slot) == OpenBand ? QStringLiteral("0")
                                                            : E.Frequencies.GetValue(Row, Slot, Object.Frequency)};
    // The flag depends on the slot only, so the rows of a team repeat the same text.
    case 5040: return {LivePreferences->CarFlag.GetValue(Slot)};
    }
    return {};
}

QStringList CarValues(uint16_t Code, const TResizeRunRace& Race, int Member, int Car)
{
    const TResizeRunRaceDriver& D = *Race.Drivers[size_t(Member)];
    // Member 0 is the car itself and higher members are its team. Club, average laps, best lap and
    // consistency are measured for member 0 only.
    const bool IsCar = Member == 0;
    switch (Code) {
    case 5011: return {D.Name.GetValue(Car)};
    case 5012: return {D.Specs.GetValue(Car)};
    case 5013: return {QString::number(D.ID1.GetValue(Car))};
    case 5014: return {QString::number(D.ID3.GetValue(Car))};
    case 5015: return IsCar ? QStringList{D.Club.GetValue(Car)} : QStringList{};
    case 5016: return {QString::number(D.LapsDone.GetValue(Car))};
    case 5017: return {DurationText(D.FinalTime.GetValue(Car))};
    case 5018:
        if (!IsCar)
            return {};
        // The three averages form one text with two blanks between them, so their widths add up;
        // as separate list items only the widest would count.
        return {OutputCall::LapTimeText(D.AvgeLap.GetValue(Car), Race.LapDist) + QStringLiteral("  ")
                + OutputCall::LapTimeText(D.AvgeLap5.GetValue(Car), Race.LapDist) + QStringLiteral("  ")
                + OutputCall::LapTimeText(D.AvgeLap10.GetValue(Car), Race.LapDist)};
    case 5019: return IsCar ? QStringList{OutputCall::LapTimeText(D.BestLap.GetValue(Car), Race.LapDist)} : QStringList{};
    case 5020:
        if (!IsCar)
            return {};
        return {FixedTwo(D.Consistency0.GetValue(Car)) + QStringLiteral("  ") + FixedTwo(D.Consistency1.GetValue(Car))
                + QStringLiteral("  ") + FixedTwo(D.Consistency2.GetValue(Car))};
    case 5021: return {QString::number(D.AMBrc.GetValue(Car))};
    case 5041: return {QString::number(D.LapsDone.GetValue(Car)) + QLatin1Char('/') + DurationText(D.FinalTime.GetValue(Car))};
    }
    return {};
}

QStringList MeetingValues(uint16_t Code, int Row, int Slot)
{
    const TResizeDriver& E = *RaceEntries;
    switch (Code) {
    case 5022: return {E.Name.GetValue(Row, Slot)};
    case 5023: return {E.Club.GetValue(Row, Slot)};
    case 5024: return {QString::number(E.EntryFees.GetValue(Row, Slot), 'g', 6)};
    case 5025: return {QString::number(E.ID1.GetValue(Row, Slot))};
    case 5027: return {QString::number(E.ID3.GetValue(Row, Slot))};
    case 5030: return {E.Specs.GetValue(Row, Slot)};
    case 5031: return {QString::number(E.Skill.GetValue(Row, Slot))};
    case 5032: return {QString::number(E.AMBrc.GetValue(Row, Slot))};
    case 5033: return {E.Phonetic.GetValue(Row, Slot)};
    case 5034: {
        QStringList Values;
        // For a car with a band number, GetDriverFrequencyText returns an empty text for any n
        // from 1, so only cars with band 0 widen this column.
        for (int n = 1; n <= LivePreferences->NumberFrequencies; ++n)
            Values << GetDriverFrequencyText(E, Row, uint16_t(Slot), uint16_t(n), true);
        return Values;
    }
    // Number 0 asks for the frequency in use, and Known is true so that the real text is measured
    // instead of "TBA".
    case 5035: return {GetDriverFrequencyText(E, Row, uint16_t(Slot), 0, true)};
    case 5037: return {OtherClassNames->GetValue(E.InAnotherClass.GetValue(Row, Slot))};
    }
    return {};
}

QStringList DatabaseValues(uint16_t Code, int i)
{
    const TResizeDatabaseDriver& D = DriverDatabase->DriverData;
    const TResizeDataBaseDriverSub& S = DriverDatabase->DriverSubRecords;
    switch (Code) {
    case 5051: return {D.Name.GetValue(i)};
    case 5052: return {QString::number(D.ID1.GetValue(i))};
    case 5053: return {QString(D.ID2.GetValue(i))};
    case 5054: return {QString::number(D.ID3.GetValue(i))};
    case 5055: return {D.Club.GetValue(i)};
    case 5056: return {QString::number(D.Skill.GetValue(i))};
    case 5057: return {QString::number(D.UserField1.GetValue(i))};
    case 5058: return {D.Address1.GetValue(i)};
    case 5059: return {D.Address2.GetValue(i)};
    case 5060: return {D.State.GetValue(i)};
    case 5061: return {D.Postcode.GetValue(i)};
    case 5062: return {D.Phone1.GetValue(i)};
    case 5063: return {D.Phone2.GetValue(i)};
    case 5064: return {D.Date1.GetValue(i)};
    case 5065: return {D.Date2.GetValue(i)};
    case 5066: return {D.Phonetic.GetValue(i)};
    case 5067: return {D.EmailAddress.GetValue(i)};
    case 5068: return {D.Website.GetValue(i)};
    case 5069: return {D.UserField2.GetValue(i)};
    case 5070: return {QString::number(S.AMBrc.GetValue(i))};
    case 5072: return {FixedTwo(S.Fees.GetValue(i))};
    case 5073: return {S.Flag.GetValue(i)};
    case 5074: {
        // One value for each frequency number: the column is sized for the widest frequency, not
        // for all of them side by side.
        QStringList Values;
        for (int n = 1; n <= LivePreferences->NumberFrequencies; ++n)
            Values << S.Freq.GetValue(i, n);
        return Values;
    }
    }
    return {};
}

QStringList WorkingSetValues(uint16_t Code, const TResizeTempDriver& List, int Driver)
{
    switch (Code) {
    case 5081: return {List.DriverData.Name.GetValue(Driver, 1)};
    case 5082: return {QString::number(List.DriverData.ID1.GetValue(Driver, 1))};
    case 5083:
        // A round without a result holds -1 laps and the time 999999.0; the test keeps such a
        // filler from widening the column.
        if (List.LapsRnd.GetValue(Driver, 1) <= 0)
            return {};
        // Times are stored as doubles, while DurationText takes whole milliseconds: 312345.6 is
        // rounded to 312346.
        return {QString::number(List.LapsRnd.GetValue(Driver, 1)) + QLatin1Char('/')
                + DurationText(std::llround(List.TimesRnd.GetValue(Driver, 1)))};
    case 5084: {
        QStringList Values;
        // Runs over the length of this driver's own row. Each round with laps is a value of its
        // own, and the fixed ending " (999)" is measured with it, which reserves six more
        // characters.
        for (int r = 1; r <= List.LapsRnd.GetLength(Driver); ++r)
            if (List.LapsRnd.GetValue(Driver, r) > 0)
                Values << QString::number(List.LapsRnd.GetValue(Driver, r)) + QLatin1Char('/')
                              + DurationText(std::llround(List.TimesRnd.GetValue(Driver, r))) + QStringLiteral(" (999)");
        return Values;
    }
    case 5085: return {List.DriverData.Specs.GetValue(Driver, 1)};
    }
    return {};
}

// Every record's values for the code.
TRecordValues ScanValues(uint16_t Code, int RaceNumber, const TPrintedSizeSource& Object, bool Enduro)
{
    TRecordValues Records;
    if (EntryCode(Code)) {
        // Outside enduro this is 0 and the inner loop runs once, for row RaceNumber itself. In
        // enduro the team's rows follow directly: RaceNumber 7 with two members would read rows 7,
        // 8 and 9.
        const int Members = Enduro ? EnduroTeamSize : 0;
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
            QStringList Values;
            for (int m = 0; m <= Members; ++m)
                Values << EntryValues(Code, RaceNumber + m, Slot, m > 0, RaceNumber, Object);
            Records << Values;
        }
    } else if (RaceCode(Code) && Object.Race != nullptr) {
        const TResizeRunRace& Race = *Object.Race;
        // Drivers[0] has to exist, as it also gives the number of cars. The limit keeps m inside
        // the list: with three objects in Drivers, m ends at 2 even if EnduroTeamSize is larger.
        const int Members = Enduro ? std::min<int>(EnduroTeamSize, int(Race.Drivers.size()) - 1) : 0;
        for (int Car = 1; Car <= Race.Drivers[0]->Name.GetLength(); ++Car) {
            QStringList Values;
            for (int m = 0; m <= Members; ++m)
                Values << CarValues(Code, Race, m, Car);
            Records << Values;
        }
    } else if (MeetingCode(Code)) {
        for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
            // 5028 and 5036 describe the race row and not an entry, so each row gives one record
            // and its slots are passed over.
            if (Code == 5028) {
                Records << QStringList{RaceData->Name.GetValue(Row)};
                continue;
            }
            if (Code == 5036) {
                Records << QStringList{OutputCall::ConvertGroup(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row),
                                                                RaceData->Method.GetValue(Row), 1)};
                continue;
            }
            // Goes to the row's own length, unlike the entry codes above, which go to
            // MaximumCarsInRace.
            for (int Slot = 1; Slot <= RaceEntries->Name.GetLength(Row); ++Slot)
                Records << MeetingValues(Code, Row, Slot);
        }
    } else if (DatabaseCode(Code) && DriverDatabase != nullptr) {
        // Codes from 5070 read the sub-records, which have a length of their own; for them i
        // counts sub-records and not drivers.
        const int Count = Code >= 5070 ? DriverDatabase->DriverSubRecords.AMBrc.GetLength()
                                       : DriverDatabase->DriverData.Name.GetLength();
        for (int i = 1; i <= Count; ++i)
            Records << DatabaseValues(Code, i);
    } else if (WorkingSetCode(Code) && Object.Drivers != nullptr) {
        for (int Driver = 1; Driver <= Object.Drivers->NoDrivers; ++Driver)
            Records << WorkingSetValues(Code, *Object.Drivers, Driver);
    }
    // Still empty when the group's source is null, for example a race code without Object.Race.
    // The heading then decides the width.
    return Records;
}

bool KnownCode(uint16_t Code)
{
    return EntryCode(Code) || RaceCode(Code) || MeetingCode(Code) || DatabaseCode(Code) || WorkingSetCode(Code);
}

// Turns a blank or a null character into D. PrintFontOfLetter applies it again to letters already
// converted, which changes nothing, since D stays D.
QChar FontLetter(QChar Letter) { return Letter == QLatin1Char(' ') || Letter.unicode() == 0 ? QLatin1Char('D') : Letter; }

} // namespace

// Letters are raised to upper case, so b and B give the same font.
QFont PrintFontOfLetter(QChar Letter) { return FontToQFont(PrintLetterFont(PrintSettings, FontLetter(Letter).toUpper())); }

namespace {

QFontMetrics MetricsOfLetter(QChar Letter)
{
    // The measuring surface: a small image stands for the page, so no window is needed; each
    // thread that prints measures on its own.
    thread_local const QImage Surface(8, 8, QImage::Format_ARGB32);
    // The metrics are those of the font on this image, so all widths and the "Dv" cell share one
    // pixel scale and can be divided by each other.
    return QFontMetrics(PrintFontOfLetter(Letter), &Surface);
}

} // namespace

int PrintedTextWidth(const QString& Text, QChar Letter) { return MetricsOfLetter(Letter).horizontalAdvance(Text); }

int CellsForWidth(int Pixels, int DvPixels)
{
    // Whole pixels, and at least 1 so that the division below cannot be by zero. The sum then
    // rounds up: with "Dv" 15 pixels wide a cell is 7, and 50 pixels give (50 + 6) / 7 = 8 cells.
    const int Cell = std::max(1, DvPixels / 2);
    return (Pixels + Cell - 1) / Cell;
}

int PrintedTextsCells(const QStringList& Texts, QChar Letter)
{
    // One font and its metrics for the whole list.
    const QFontMetrics Metrics = MetricsOfLetter(Letter);
    int Widest = 0;
    for (const QString& Text : Texts)
        Widest = std::max(Widest, Metrics.horizontalAdvance(Text));
    // Neither a heading nor PrintedColumnGap is included here; a caller that needs space after the
    // texts adds it.
    return CellsForWidth(Widest, Metrics.horizontalAdvance(QStringLiteral("Dv")));
}

uint16_t GetMaximumPrintedSize(uint16_t Code, const QString& Heading, int RaceNumber, const TPrintedSizeSource& Object,
                               QChar HeadingFont, QChar ValueFont, bool Enduro)
{
    // Tested before any table is read. The 0 cannot be mistaken for a measured width, because a
    // known code gives at least the gap of 2.
    if (!KnownCode(Code)) {
        ShowAssertionFailure(QStringLiteral("GetMaximumPrintedSize"), QStringLiteral("Illegal parameter"), false);
        return 0;
    }
    const QFontMetrics Value = MetricsOfLetter(FontLetter(ValueFont));
    int Widest = 0;
    if (!HeadingOnly(Code, Object))
        for (const QStringList& Record : ScanValues(Code, RaceNumber, Object, Enduro))
            for (const QString& Text : Record)
                Widest = std::max(Widest, Value.horizontalAdvance(Text));
    // The heading is measured in its own font but divided by the value font's cell, as positions
    // count in that cell. A heading of 50 pixels over values of 40, with "Dv" 14 wide, gives 8
    // cells and with the gap 10.
    Widest = std::max(Widest, PrintedTextWidth(Heading, FontLetter(HeadingFont)));
    return uint16_t(CellsForWidth(Widest, Value.horizontalAdvance(QStringLiteral("Dv"))) + PrintedColumnGap);
}

QString CutDetailsToWidth(const QString& Text)
{
    // Without loaded preferences the width counts as 0, which leaves the text uncut.
    const int Width = LivePreferences ? LivePreferences->PrintGridListingsDetailsWidth : 0;
    return Width == 0 ? Text : Text.left(Width);
}

QString GetDriverFrequencyText(const TResizeDriver& Entries, int Race, uint16_t Slot, uint16_t Number, bool Known)
{
    const int Display = LivePreferences ? LivePreferences->PrinterFrequencyDisplay : 3;
    const int Band = Entries.FreqBand1.GetValue(Race, Slot);
    QString Text;
    // With band 0 the frequency is looked up by number: Number 3 takes the third one, Number 0 the
    // one FreqUsed names.
    if (Band == 0) {
        const int Used = Number == 0 ? Entries.FreqUsed.GetValue(Race, Slot) : Number;
        Text = ConvertFrequencyText(Entries.Frequencies.GetValue(Race, Slot, Used), Display);
    } else if (Number != 0) {
        // Returns ahead of the last step, so the text is empty and not "TBA" even while the
        // frequencies are not Known.
        return QString();
    } else if (Band < 0) {
        Text = OpenBandText;
    } else {
        // The dial frequency passes through the same conversion as a numbered one, so both follow
        // PrinterFrequencyDisplay.
        Text = ConvertFrequencyText(
            OutputCall::GetDriverTurnDialFrequency(Band, Entries.FreqBand2.GetValue(Race, Slot), Entries.FreqUsed.GetValue(Race, Slot), 0),
            Display);
    }
    // Frequencies not yet handed out.
    return Known ? Text : QStringLiteral("TBA");
}
