/*
 * Turns a class's combined ranking into a printed table. A menu command asks for a race row and
 * checks that it suits the report. PrintCombinedResult then has GetCombinedResult fill a driver
 * list, opens a print job, writes the header block and lets a TCombinedSheet write the heading row
 * and the drivers in rank order. The heading must come first, because it measures the widths that
 * the driver rows reuse. The kind letter (H, L or R) and the extent letter (F or other) select the
 * combine, tie-break and drop settings.
 */
#include "printouts/CombinedResultsPrint.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvTranslation.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "output/ColumnWidths.h"
#include "output/HtmlWriter.h"
#include "output/OutputDestination.h"
#include "output/PrintJob.h"
#include "output/PrintSettings.h"
#include "output/ReportHeading.h"
#include "output/WebPublishing.h"
#include "progression/MeetingLookups.h"
#include "progression/RaceChooser.h"
#include "progression/Reseeding.h"
#include "results/CombineChoices.h"
#include "results/CombinedResults.h"
#include "results/StoredResults.h"

#include <QDir>
#include <cmath>
#include <cstdlib>

namespace {

const QString CombinedResultsPrintLogName = QStringLiteral("PrintCombinedResult");
// The widest cell a result column is expected to hold: a wrap keeps it whole on the line.
const QString ColumnSample = QStringLiteral("99/99m 12.345s (99)");
// A did-not-start counts this many points (added or taken, as lower or higher points win).
constexpr int32_t DNSPenalty = 100000;
// The time of a result slot of a driver who did not start.
constexpr double NotStartedTime = 999999.0;

QChar Upper(QChar Letter) { return Letter.toUpper(); }

// The combine method and tie-break settings that apply to the extent and kind.
QChar CombineMethodFor(QChar Kind, QChar Extent)
{
    // An extent other than F takes the heats setting whatever the kind. Under F, kind L takes the
    // legs setting and other kinds the rounds setting. Both letters must already be upper case,
    // since the comparisons are exact.
    const TPreferences& P = *LivePreferences;
    if (Extent != QLatin1Char('F'))
        return P.CombineMethodHeats;
    return Kind == QLatin1Char('L') ? P.CombineMethodLegs : P.CombineMethodRounds;
}

QChar TieMethodFor(QChar Kind, QChar Extent)
{
    const TPreferences& P = *LivePreferences;
    // The branches match those of CombineMethodFor, so the header's method line and tie-break line
    // speak of the same extent and kind.
    if (Extent != QLatin1Char('F'))
        return P.TieMethodHeats;
    return Kind == QLatin1Char('L') ? P.TieMethodLegs : P.TieMethodRounds;
}

// The heats figure is asked for with the number of aggregated results, while legs and rounds pass
// 0 in that place. PrintCombinedResultHeader makes the same calls for its text, so a change here
// has to be made there too.
uint16_t DroppedFor(QChar Kind, QChar Extent, int Aggregated, int Class)
{
    if (Extent != QLatin1Char('F'))
        return GetNumberOfDropped(QLatin1Char('H'), Aggregated, uint16_t(Class));
    return GetNumberOfDropped(Kind == QLatin1Char('L') ? QLatin1Char('L') : QLatin1Char('R'), 0, uint16_t(Class));
}

// The titles start with "Print ", six characters, which PrintCombinedResult cuts off with mid(6)
// to name the job; another prefix needs another cut. The full title also gives the web page its
// file name.
QString CombinedTitle(QChar Kind, int Class)
{
    const TPreferences& P = *LivePreferences;
    QString Title;
    if (Kind == QLatin1Char('H'))
        Title = QStringLiteral("Print Qualifying (Combined)");
    else if (Kind == QLatin1Char('L'))
        Title = QStringLiteral("Print ") + P.DescriptionMeetingFinal + QStringLiteral("s (Combined)");
    else
        Title = QStringLiteral("Print Rounds (Combined)");
    Title += QStringLiteral(" - ") + RaceData->Name.GetValue(Class);
    if (Kind != QLatin1Char('H'))
        Title += QLatin1Char(' ') + QString(RaceData->Group.GetValue(Class));
    return Title;
}

QString ResultColumnHeading(QChar Kind, int k)
{
    if (Kind == QLatin1Char('H'))
        return LivePreferences->DescriptionMeetingHeat + QStringLiteral("  ") + QString::number(k);
    if (Kind == QLatin1Char('L'))
        return QStringLiteral("Leg  ") + QString::number(k);
    return QStringLiteral("Round ") + QString::number(k);
}

// Results counted into a progressive or final result, before the excluded ones.
int CountedResults(QChar Kind, int Class, bool Final, int Aggregated, int Dropped)
{
    int Counted = 0;
    // A final result, and progressive heats with drop method 2, start from the aggregated count.
    // The other cases ask GetNumberOfRounds, with true for heats and rounds and false for legs.
    // For example, 4 rounds with 1 dropped give 3, but 2 when only 2 results are aggregated.
    if (Final)
        Counted = Aggregated;
    else if (Kind == QLatin1Char('H'))
        Counted = RaceData->DropHeatsQualifyingMethod.GetValue(Class) == 2 ? Aggregated
                                                                           : GetNumberOfRounds(uint16_t(Class), true);
    else if (Kind == QLatin1Char('L'))
        Counted = GetNumberOfRounds(uint16_t(Class), false);
    else if (Kind == QLatin1Char('R'))
        Counted = GetNumberOfRounds(uint16_t(Class), true);
    // A drop count above the number counted is not subtracted, so the figure cannot go below zero:
    // 2 counted with 3 dropped stays 2.
    if (Dropped <= Counted)
        Counted -= Dropped;
    // The cap matters because ResultCell takes the excluded results off this figure. With 4 slots
    // and 1 excluded, an uncapped 6 would star nothing, while the capped 4 stars slot 4.
    return std::min(Counted, Aggregated);
}

// Writes the table part of the printout. It refers to the job and the driver list without owning
// them, so both must outlive it. HeadingRow has to run before DriverRow.
class TCombinedSheet {
public:
    TCombinedSheet(TPrintSystem& Job, TResizeTempDriver& List, QChar Kind, QChar Method)
        : J(Job), L(List), Kind(Kind), Method(Method)
    {
        // Legs are stored behind the heat rounds: with 6 heat rounds, leg 2 is round 8. Heats and
        // rounds count from 1, so they need no shift.
        Offset = Kind == QLatin1Char('L') ? NumberOfHeatRounds : 0;
    }
    void HeadingRow();
    void DriverRow(int Driver, int Rank, int Counted, int Excluded);

private:
    void Item(int Position, QChar Font, const QString& Text = QString()) { J.Print(Position, Font, Text, false, PRINT_AS_IS); }
    void Cell() { Item(PRINT_TABLE_CELL, QLatin1Char(' ')); }
    // The driver list is the source for the measuring, so it must be filled before the heading is
    // printed.
    int Width(uint16_t Code, const QString& Heading)
    {
        TPrintedSizeSource Source;
        Source.Drivers = &L;
        return GetMaximumPrintedSize(Code, Heading, 0, Source, QLatin1Char('I'), QLatin1Char('S'), false);
    }
    QString ResultCell(int Driver, int Column, int Counted, int Excluded) const;

    TPrintSystem& J;
    TResizeTempDriver& L;
    QChar Kind;
    QChar Method;
    int Offset = 0;
    // Set by HeadingRow. While it is 0, DriverRow would print the position on top of the name.
    int NameWidth = 0;
    QList<int> ColumnWidths;
};

// P is the running print position. DriverRow advances by the same steps: 3 at the start, then the
// name width, 5 for the position and the result widths. Changing a step in one method alone puts
// headings and values out of line.
void TCombinedSheet::HeadingRow()
{
    const QString NameHeading = LivePreferences->DescriptionDriver + QStringLiteral(" Name");
    int P = 3;
    Item(P, QLatin1Char('I'), NameHeading);
    Cell();
    NameWidth = Width(5081, NameHeading);
    P += NameWidth;
    Item(P, QLatin1Char('I'), QStringLiteral("Posn  "));
    Cell();
    P += 5;
    // The indent is taken here, after the name and position columns, so it equals the position of
    // the first result column.
    J.SetIndentNewLine(P);
    // Without this a second heading would append its widths behind the old ones, and DriverRow
    // would go on using the first set.
    ColumnWidths.clear();
    for (int k = 1; k <= L.Aggns; ++k) {
        J.CheckForLineWrap(P, ColumnSample);
        Item(P, QLatin1Char(' '), ResultColumnHeading(Kind, k));
        Cell();
        // The width is measured with the heats' heading whatever the kind, as the cells are alike.
        ColumnWidths << Width(5084, LivePreferences->DescriptionMeetingHeat + QStringLiteral("  ") + QString::number(k));
        P += ColumnWidths.last();
    }
    J.CheckForLineWrap(P, ColumnSample);
    Item(P, QLatin1Char(' '), QStringLiteral("Combined"));
    Item(PRINT_CONTINUE, QLatin1Char('D'), QStringLiteral(" "));
    Item(PRINT_NEW_LINE, QLatin1Char(' '), QStringLiteral(" "));
    Item(PRINT_NEW_LINE, QLatin1Char(' '), QStringLiteral(" "));
    // Starts the row that the first driver fills. DriverRow ends in the same way, by starting the
    // row for the next driver.
    Item(PRINT_TABLE_ROW, QLatin1Char(' '));
}

// Finds the result for a printed column by the round it came from, not by its place in the list.
// AggnOrgRnd holds that round for a slot, and its sign is ignored. If slots 1 to 3 hold 3, -1 and
// 2, column 1 of a heats sheet is read from slot 2. The slot's place still counts afterwards, as
// it decides the dropped mark.
QString TCombinedSheet::ResultCell(int Driver, int Column, int Counted, int Excluded) const
{
    int Slot = 0;
    for (int s = Offset + 1; s <= Offset + L.Aggns; ++s)
        if (std::abs(L.AggnOrgRnd.GetValue(Driver, s)) == Offset + Column) {
            Slot = s;
            break;
        }
    // No slot carries this round, so a placeholder is shown and the tables are not read at slot 0.
    if (Slot == 0)
        return QStringLiteral("???");
    const int Laps = L.LapsRnd.GetValue(Driver, Slot);
    const double Time = L.TimesRnd.GetValue(Driver, Slot);
    // A result with no laps that is not marked as not started prints as "0/", without a time.
    QString Text = Time == NotStartedTime ? QStringLiteral("DNS") : QString::number(Laps) + QLatin1Char('/');
    // Times are held in seconds and passed on as rounded milliseconds, so 12.345 becomes 12345.
    // Rounding keeps a product that lands just under the whole number from losing a millisecond.
    if (Laps > 0)
        Text += FormatDuration(std::llround(Time * 1000.0), QLatin1Char(' '));
    // The points are indexed without the heat rounds in front, unlike laps and times, so the
    // offset comes off again.
    const int32_t Points = L.AggnPts.GetValue(Driver, Slot - Offset);
    // Combining by distance uses no points, and the bare penalty is left out because it would only
    // show 100000 or -100000.
    if (Method != CombineLetter::Distance && std::abs(Points) != DNSPenalty)
        Text += QStringLiteral(" (") + QString::number(Points) + QLatin1Char(')');
    // Slots past the counted ones get the mark. Heats with 4 counted and 1 excluded star slot 4
    // onwards; legs after 6 heat rounds, with 3 counted and none excluded, star slot 10 onwards.
    if (Slot > Offset + Counted - Excluded)
        Text += QLatin1Char('*');
    return Text;
}

void TCombinedSheet::DriverRow(int Driver, int Rank, int Counted, int Excluded)
{
    int P = 3;
    Item(P, QLatin1Char('D'));
    Item(P, QLatin1Char('S'), L.DriverData.Name.GetValue(Driver, 1));
    P += NameWidth;
    Cell();
    // The last two digits are enough to choose an English ordinal ending, and they fit the byte
    // that is passed: 112 is looked up as 12.
    Item(P, QLatin1Char('S'), QString::number(Rank) + GetOrdinalSuffix(uint8_t(Rank % 100)));
    P += 5;
    Cell();
    for (int k = 1; k <= L.Aggns; ++k) {
        J.CheckForLineWrap(P, ColumnSample);
        Item(P, QLatin1Char('S'), ResultCell(Driver, k, Counted, Excluded));
        Cell();
        // QList::value gives 0 for an index outside the list, so a missing width leaves P where it
        // is.
        P += ColumnWidths.value(k - 1);
    }
    J.CheckForLineWrap(P, ColumnSample);
    J.PrinterSetSpaceCharSize(QLatin1Char('S'));
    Item(P, QLatin1Char('S'), QStringLiteral(" "));
    // The total follows the combine method: points in brackets, or laps and time when combining by
    // distance. A driver with no laps under distance gets an empty total.
    if (Method != CombineLetter::Distance)
        Item(PRINT_CONTINUE, QLatin1Char('S'), QLatin1Char('(') + CombinedPointsTotalText(L.AggnTotPts.GetValue(Driver)) + QLatin1Char(')'));
    else if (L.AggnTotLaps.GetValue(Driver) > 0)
        Item(PRINT_CONTINUE, QLatin1Char('S'),
             QString::number(L.AggnTotLaps.GetValue(Driver)) + QLatin1Char('/')
                 + FormatDuration(std::llround(L.AggnTotTime.GetValue(Driver) * 1000.0), QLatin1Char(' ')));
    Item(PRINT_PAGE_BREAK_HINT, QLatin1Char(' '));
    Item(PRINT_NEW_LINE, QLatin1Char(' '), QStringLiteral(" "));
    Item(PRINT_TABLE_ROW, QLatin1Char(' '));
}

// The first driver holding Rank (as placed or unplaced); 0 when nobody holds it.
int DriverOfRank(const TResizeTempDriver& List, int Drivers, int Rank)
{
    // Entries count from 1, and the search stops at the first match, so the result is at most one
    // driver for a rank.
    for (int i = 1; i <= Drivers; ++i)
        if (std::abs(List.DriverData.RacePosition.GetValue(i, 1)) == Rank)
            return i;
    return 0;
}

}  // namespace

QString CombineMethodText(QChar Letter)
{
    // The choices for rounds are searched for heats and legs letters as well.
    for (const TCombineChoice& Choice : CombineMethodChoices(TCombineKind::Rounds))
        if (Choice.Letter == Letter)
            return Choice.Text;
    return QString();
}

QString TieMethodText(QChar Letter)
{
    for (const TTieBreakEntry& Entry : TieBreakTable())
        if (Entry.Letter == Letter)
            return Entry.Text;
    return QString();
}

QString CombinedPointsTotalText(int32_t Total)
{
    // The C++ remainder keeps the sign of the total, so a negative one needs a full unit added
    // back. -199988 leaves -99988, which becomes 12 and prints as "12+DNS". The number of
    // penalties is not shown.
    int32_t Shown = Total % DNSPenalty;
    if (Shown < 0)
        Shown += DNSPenalty;
    const bool Penalised = Total >= DNSPenalty || Total < 0;
    return QString::number(Shown) + (Penalised ? QStringLiteral("+DNS") : QString());
}

void PrintCombinedResultHeader(int Class, QChar RoundsLegsHeats, QChar Extent, int Aggregated, TPrintSystem& Job)
{
    const TPreferences& P = *LivePreferences;
    const QChar Kind = Upper(RoundsLegsHeats);
    Extent = Upper(Extent);
    // The numbers are translated apart from the words around them, so the line built from these
    // pieces is later printed as is.
    const auto Number = [](int N) { return TranslateNumber(QString::number(N)); };
    QString Dropped;
    if (Extent != QLatin1Char('F')) {
        Dropped = TranslateText(P.DescriptionMeetingHeat + QStringLiteral("s dropped: "))
                  + Number(GetNumberOfDropped(QLatin1Char('H'), Aggregated, uint16_t(Class)));
        const int By = RaceData->DropHeatsQualifyingMethod.GetValue(Class);
        if (By == 1)
            Dropped += TranslateText(QStringLiteral(" (dropped by number of rounds, only dropped when sufficient rounds completed)"));
        else if (By == 2)
            Dropped += TranslateText(QStringLiteral(" (dropped by percent of rounds run, dropped from start of meeting)"));
    } else if (Kind == QLatin1Char('L')) {
        Dropped = TranslateText(P.DescriptionMeetingFinal + QStringLiteral("s (Legs) dropped: "))
                  + Number(GetNumberOfDropped(QLatin1Char('L'), 0, uint16_t(Class)));
    } else if (P.DroppingRounds == QLatin1Char('D')) {
        // Depending on DroppingRounds, the line names the rounds dropped or the rounds counted.
        // With 5 aggregated and 2 dropped it reads 2 in the first case and 3 in the second.
        Dropped = TranslateText(QStringLiteral("Rounds dropped: ")) + Number(GetNumberOfDropped(QLatin1Char('R'), 0, uint16_t(Class)));
    } else {
        Dropped = TranslateText(QStringLiteral("Rounds counted: "))
                  + Number(Aggregated - GetNumberOfDropped(QLatin1Char('R'), 0, uint16_t(Class)));
    }
    const auto Text = [&](int Position, QChar Font, const QString& Value, uint16_t Translation = PRINT_AS_IS) {
        Job.Print(Position, Font, Value, false, Translation);
    };
    const QChar Here = QLatin1Char(' ');
    Text(PRINT_NEW_LINE, Here, QString());
    Text(PRINT_CONTINUE, QLatin1Char('D'), QStringLiteral(" Ranking of drivers is based on combined result."));
    Text(PRINT_NEW_LINE, Here, QString());
    QString Total = QStringLiteral(" Total no. of Rounds:");
    if (Kind == QLatin1Char('H'))
        Total = QStringLiteral(" Total no. of Heats :");
    else if (Kind == QLatin1Char('L'))
        Total = QStringLiteral(" Total no. of Finals (Legs)  :");
    Text(PRINT_CONTINUE, QLatin1Char('D'), Total);
    Text(PRINT_CONTINUE, Here, QString::number(Aggregated), PRINT_TRANSLATE_NUMBER);
    Text(PRINT_NEW_LINE, Here, QString());
    Text(PRINT_CONTINUE, Here, QLatin1Char(' ') + Dropped);
    Text(PRINT_NEW_LINE, Here, QString());
    Text(PRINT_CONTINUE, Here, QStringLiteral(" Drivers' results combined based on :"));
    Text(PRINT_CONTINUE, Here, CombineMethodText(CombineMethodFor(Kind, Extent)));
    Text(PRINT_NEW_LINE, Here, QString());
    Text(PRINT_CONTINUE, Here, QStringLiteral(" If drivers are equal, tie-break method:"));
    Text(PRINT_CONTINUE, Here, TieMethodText(TieMethodFor(Kind, Extent)));
    Text(PRINT_NEW_LINE, Here, QString());
}

void PrintCombinedResult(QChar RoundsLegsHeats, int Class, QChar Extent, bool Final, QStringList* List, TReportMode Mode)
{
    // Leaving before LogEnter keeps the log's enter and exit entries in pairs; the later early
    // returns each call LogExit themselves.
    if (LivePreferences == nullptr || Class < 1)
        return;
    const TPreferences& P = *LivePreferences;
    const QChar Kind = Upper(RoundsLegsHeats);
    LogEnter(CombinedResultsPrintLogName + QStringLiteral(",%1,%2,%3").arg(RoundsLegsHeats).arg(Class).arg(Extent));
    AddStatusBarMessage(QStringLiteral("Printing combined results..."), QString());
    const QString Title = CombinedTitle(Kind, Class);
    // Mode W without a list does not stop here but goes on to print.
    if (Mode == QLatin1Char('W') && List != nullptr) {
        AddToPrintoutList(*List, Title);
        LogExit(CombinedResultsPrintLogName);
        return;
    }
    TResizeTempDriver Drivers;
    TResizeMatchDriverInfo Match;
    // The combining comes before the job is created, so a class without a combined result opens no
    // output.
    if (!GetCombinedResult(uint16_t(NumberOfHeatRounds + 1), Kind, uint16_t(Class), true, Match, Drivers, 0, false, 0, false)) {
        LogExit(CombinedResultsPrintLogName);
        return;
    }
    Extent = Upper(Extent);
    const int Aggregated = Drivers.Aggns;
    const int Dropped = DroppedFor(Kind, Extent, Aggregated, Class);
    // Excluded rounds are looked up for heats alone; for legs and rounds the dropped mark depends
    // on the counted figure by itself.
    const int Excluded = Kind == QLatin1Char('H') ? GetNumberOfExcludedRounds(uint16_t(Class), uint16_t(NumberOfHeatRounds + 1)) : 0;
    const bool WantLAN = CheckHTMLviaLANOutput(QLatin1Char('C'));
    const QString ClassName = RaceData->Name.GetValue(Class);
    std::unique_ptr<TPrintSystem> Job = PrintSystemCreate(Title.mid(6), P.PrinterDestinationAll, Title, WantLAN, 0, false,
                                                          QString(), uint16_t(GetClassNumberInEntries(ClassName)));
    if (!Job) {
        LogExit(CombinedResultsPrintLogName);
        return;
    }
    PrintCombinedResultHeader(Class, Kind, Extent, Aggregated, *Job);
    Job->PrinterSetSpaceCharSize(QLatin1Char('S'));
    Job->Print(PRINT_NEW_LINE, QLatin1Char(' '), QStringLiteral(" "), false, PRINT_AS_IS);
    Job->Print(PRINT_NEW_LINE, QLatin1Char(' '), QStringLiteral(" "), false, PRINT_AS_IS);
    Job->Print(PRINT_TABLE_START, QLatin1Char(' '), QString(), false, PRINT_AS_IS);
    // The sheet gets its method from the same function as the header, so the cells show points
    // exactly when the stated method is not distance.
    TCombinedSheet Sheet(*Job, Drivers, Kind, CombineMethodFor(Kind, Extent));
    Sheet.HeadingRow();
    const int Counted = CountedResults(Kind, Class, Final, Aggregated, Dropped);
    Job->Print(PRINT_CONTINUE, QLatin1Char('S'), QString(), false, PRINT_AS_IS);
    Job->PrinterSetSpaceCharSize(QLatin1Char('S'));
    for (int Rank = 1; Rank <= Match.Drivers; ++Rank) {
        // The ranking gives each rank to one driver; should one be missing, no line is printed
        // for it rather than a driver twice.
        const int Driver = DriverOfRank(Drivers, Match.Drivers, Rank);
        if (Driver == 0 || TrimText(Drivers.DriverData.Name.GetValue(Driver, 1)).isEmpty())
            continue;
        Sheet.DriverRow(Driver, Rank, Counted, Excluded);
    }
    Job->Print(PRINT_TABLE_END, QLatin1Char(' '), QString(), false, PRINT_AS_IS);
    Job->Print(PRINT_NEW_LINE, QLatin1Char(' '), QString(), false, PRINT_AS_IS);
    Job->Print(1, QLatin1Char(' '), QStringLiteral("* ") + P.DescriptionMeetingFinal + QStringLiteral(" dropped"), false, PRINT_AS_IS);
    Job->PrinterClose(Mode == QLatin1Char(' '));
    // Mails are queued after the job has been closed. The page's file name is built from the same
    // title that the job was created with, so the two must stay equal.
    if (Kind == QLatin1Char('H') && WantLAN) {
        const QString Page = QDir(HTMLviaLANTemp).filePath(ConvertTitleToFileName(Title) + QStringLiteral(".html"));
        for (int i = 1; i <= Match.Drivers; ++i)
            QueueHTMLviaEmail(ClassName, Drivers.DriverData.Name.GetValue(i, 1), Page, QLatin1Char('Q'));
    }
    AddStatusBarMessage(QStringLiteral("Printed combined results."), QString());
    LogExit(CombinedResultsPrintLogName);
}

namespace {

// The race row the operator chose (the next race's item preselected); 0 when none.
int ChooseRace(const QString& Options)
{
    TResizeInteger Chosen(0);
    GetRaceNumber(RaceChooserItemOfNextRace(Options), Options, false, Chosen);
    return Chosen.GetValue(1);
}

QString RaceAndClass(int Row)
{
    return LivePreferences->DescriptionMeetingRace + QLatin1Char(' ') + RaceData->Name.GetValue(Row);
}

}  // namespace

void PrintRoundAggnLists()
{
    LogEnter(QStringLiteral("PrintRoundAggnLists"));
    const int Row = ChooseRace(QStringLiteral("CO"));
    if (Row > 0) {
        // A row of another method is refused with a message, since the report combines rounds. The
        // group is part of the choice, as the row stands for one class and group.
        if (RaceData->Method.GetValue(Row) == QLatin1Char(RACE_METHOD_ROUNDS))
            PrintCombinedResult(QLatin1Char('R'), Row, QLatin1Char('F'), true, nullptr, QLatin1Char(' '));
        else
            PopupError(RaceAndClass(Row) + QStringLiteral(" is not a \"Rounds\" race"));
    }
    LogExit(QStringLiteral("PrintRoundAggnLists"));
}

void PrintLegAggnLists()
{
    LogEnter(QStringLiteral("PrintLegAggnLists"));
    const int Row = ChooseRace(QStringLiteral("O"));
    if (Row > 0) {
        // Both conditions must hold, and the one message covers either refusal: a rounds race, or
        // a class without several legs.
        if (RaceData->Method.GetValue(Row) != QLatin1Char(RACE_METHOD_ROUNDS) && ChkWithLegs(Row))
            PrintCombinedResult(QLatin1Char('L'), Row, QLatin1Char('F'), true, nullptr, QLatin1Char(' '));
        else
            PopupError(RaceAndClass(Row) + QStringLiteral(" is a \"Rounds\" race (no finals) or does not have multiple finals"));
    }
    LogExit(QStringLiteral("PrintLegAggnLists"));
}
