/*
 * Prints the grid listings of races. PrintGrids asks which races and which round are wanted, opens
 * one print job and walks the running order, calling PrintGrid for each race that fits. PrintGrid
 * settles frequency clashes with the operator first, then drives a TGridListing through its steps:
 * heading block, best times, column layout, heading rows and driver lines. Those steps depend on
 * each other's results and must keep that order. A false from PrintGrid means that the operator
 * stopped the printing, and it ends the whole run.
 */
#include "printouts/GridPrint.h"

#include "decoder/TransponderMatching.h"
#include "kit/tvAutoArrays.h"
#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RaceCodes.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "output/ColumnWidths.h"
#include "output/OutputDestination.h"
#include "output/PrintJob.h"
#include "progression/ClassGroups.h"
#include "progression/GridMethods.h"
#include "progression/RaceTimings.h"
#include "progression/MeetingLookups.h"
#include "progression/DriverEntries.h"
#include "progression/RaceChooser.h"
#include "progression/RaceTexts.h"
#include "progression/RequestDialogs.h"
#include "progression/Reseeding.h"
#include "results/FrequencyClash.h"
#include "results/StoredResults.h"
#include "setup/MeetingsScreen.h"
#include "setup/RunningOrder.h"

#include <algorithm>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cmath>

namespace {

const QString GridPrintLogName = QStringLiteral("PrintGrid");
const QString ClashButtons = QStringLiteral("Alter race entries,Stop printing of grids,Continue (print with clashes)");
// PopupAskButtons answers with negative button numbers counted from 1, so these values follow the
// order of the captions in ClashButtons: -1 is the first and -3 the third. Moving a caption means
// changing them.
constexpr int AlterEntries = -1;
constexpr int ContinueWithClashes = -3;
const QString ClashMark = QStringLiteral("  ***CLASH***");
// GetDrivers: every race row of the class; GetResults: the heats the current sort uses.
constexpr uint16_t AllRowsOfClass = 3;
constexpr uint16_t SortedHeats = 15;

// Decides both the transponder colour line in the heading block and the Transponder column, so the
// two appear together.
bool UsesDecoder(QChar Input)
{
    return Input == QLatin1Char('4') || Input == QLatin1Char('A') || Input == QLatin1Char('N') || Input == QLatin1Char('S');
}

// Looks at the grid method for heats; the finals have a setting of their own in the preferences.
bool PreCalculatedGrids(int Row)
{
    const QChar Method = RaceData->GridMethodHeats.GetValue(Row);
    return Method == QLatin1Char('C') || Method == QLatin1Char('T');
}

QString GroupDisplay(int Row, int Round)
{
    return ConvertGroup(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row), RaceData->Method.GetValue(Row), Round,
                        RaceData->SuperPole.GetValue(Row), false);
}

// Opens the meeting setup screen and waits until the operator has closed it.
void AlterRaceEntries()
{
    ShowMeetingsScreen(false, false);
    // The local event loop holds this function while the operator works in the screen. A timer
    // looks every 100 ms whether the form has been hidden or destroyed and then ends the loop.
    // PrintGrid depends on this wait, because it checks for clashes again as soon as the function
    // returns.
    QEventLoop Loop;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, &Loop, [&Loop] {
        if (!SetupMeetingsForm || !SetupMeetingsForm->isVisible())
            Loop.quit();
    });
    Watch.start(100);
    // When the screen did not open there is nothing to wait for, so the loop is not entered.
    if (SetupMeetingsForm && SetupMeetingsForm->isVisible())
        Loop.exec();
}

enum class TGridField { Car, Name, ID1, ID2, ID3, Club, Details, Transponder, Selected, Frequency, BestTime, OtherClass };

// One printed column. Position is worked out by TGridListing::Columns, and Frequency is above 0
// only for the numbered "Freq#" columns, where it says which frequency to print.
struct TGridColumn {
    TGridField Field;
    QString Heading;
    QChar HeadingFont = QLatin1Char('D');
    int Position = 0;
    int Frequency = 0;
};

// Lays out one race's listing. The constructor fixes the flags and the left margin, Columns fills
// Cols, and HeadingRows and DriverLines both walk Cols, so headings and values share their
// positions. GatherBestTimes must precede Columns, since the width of the best time column is
// measured from the list it fills. The job is referred to, not owned.
class TGridListing {
public:
    TGridListing(TPrintSystem& Job, int Row, int Round, bool Known)
        : J(Job), P(*LivePreferences), Row(Row), Round(Round), Known(Known),
          Enduro(RaceData->Method.GetValue(Row) == QLatin1Char(RACE_METHOD_ENDURO)),
          Final(Round > NumberOfHeatRounds)
    {
        // Finals show grid numbers, and so does an earlier round when CheckIfRegraded gives
        // something other than 0 for the round after it. This must be set before the margin,
        // because FirstColumn reads it.
        GridColumn = Final || CheckIfRegraded(uint16_t(Round + 1)) != 0;
        Margin = FirstColumn();
    }
    bool HeadingBlock(int Overall);
    bool GatherBestTimes();
    void Columns();
    void HeadingRows();
    void DriverLines(const TResizeBoolean* Clashes);

private:
    void Item(int Position, QChar Font, const QString& Text = QString()) { J.Print(Position, Font, Text, false, PRINT_AS_IS); }
    void Cell() { Item(PRINT_TABLE_CELL, QLatin1Char('D')); }
    int Width(uint16_t Code, const QString& Heading, QChar Font = QLatin1Char('D'), int Frequency = 0)
    {
        TPrintedSizeSource Source;
        Source.Frequency = uint16_t(Frequency);
        // Code 5083 belongs to the best time column. The driver list is handed over only once it
        // has been gathered; otherwise the source names no list.
        if (Code == 5083 && Best)
            Source.Drivers = &BestList;
        return GetMaximumPrintedSize(Code, Heading, Row, Source, Font, Font, Enduro);
    }
    // Where the columns after the grid column begin: past the margin and the heading "Grid",
    // measured in the font it is printed in; a narrow margin still leaves a column clear after
    // "Grid", which stands at the line's start.
    int FirstColumn() const
    {
        if (!GridColumn)
            return P.PrintGridListingsMargin;
        const int GridWidth = J.PrinterGetTextWidthIn(QLatin1Char('D'), QStringLiteral("Grid"));
        // With "Grid" 4 wide, a margin of 5 gives max(9, 6) = 9, and a margin of 0 gives max(4, 6)
        // = 6, one clear position after the word.
        return std::max(P.PrintGridListingsMargin + GridWidth, 1 + GridWidth + 1);
    }
    QString Value(const TGridColumn& Column, int EntryRow, int Slot) const;
    QString BestTime(const QString& Name) const;
    void PreCalculatedLine(int Slot);

    TPrintSystem& J;
    const TPreferences& P;
    int Row;
    int Round;
    bool Known;
    bool Enduro;
    bool Final;
    bool GridColumn = false;
    int Margin = 0;
    QList<TGridColumn> Cols;
    // The best results of the class, when the listing shows them.
    bool Best = false;
    TResizeTempDriver BestList;
    TResizeMatchDriverInfo BestMatch;
};

// The block above the table; false for a controlled practice, whose listing ends there.
bool TGridListing::HeadingBlock(int Overall)
{
    const QChar D = QLatin1Char('D'), H = QLatin1Char('H'), S = QLatin1Char('S');
    const QString ClassName = RaceData->Name.GetValue(Row);
    Item(PRINT_PAGE_BREAK_HINT, D);
    Item(PRINT_NEW_LINE, D);
    // The coloured band is switched on for screen or printer output alone, and the same flag
    // guards switching it off below, so the two stay paired.
    const bool Band = J.CheckIfScreenOrPrinter();
    if (Band)
        Item(PRINT_BAND, D, QString::number(GetClassNumberInEntries(ClassName)));
    Item(1, H, TrimText(ClassName) + QLatin1Char(' ') + GroupDisplay(Row, Round));
    const int Minutes = GetRaceTime(uint16_t(Overall), 0);
    // A race that is not in the running order has no overall number, so the unit of its duration
    // is read from its own row.
    const int OverallRow = Overall > 0 ? OverallRaces->RacePointer.GetValue(Overall) : Row;
    // DurnMth decides the unit: with 1 the number is minutes, otherwise the variable Minutes holds
    // laps.
    Item(PRINT_CONTINUE, H,
         QStringLiteral(" ( Duration: ") + QString::number(Minutes)
             + (RaceData->DurnMth.GetValue(OverallRow) == 1 ? QStringLiteral(" mins)") : QStringLiteral(" laps)")));
    Item(PRINT_RIGHT, H, P.DescriptionMeetingRace + QLatin1Char(' ') + QString::number(OverallToRaceNumberInRound(Overall, true)));
    if (UsesDecoder(P.RaceInputMethod)) {
        Item(PRINT_NEW_LINE, D);
        // The colour text is written through this callback, so it lands in the same job and at
        // this point of the heading.
        TransponderColour(QLatin1Char('P'), Overall, [this](int Position, QChar Font, const QString& Text) { Item(Position, Font, Text); });
    }
    if (Band)
        Item(PRINT_BAND_OFF, D);
    Item(PRINT_NEW_LINE, H);
    const bool Practice = RaceData->ControlPractice.GetValue(Row);
    if (!Practice) {
        // The director is looked up by the race's number within its round, not by its class row.
        const QString Director = RaceData->RaceDirector.GetValue(OverallToRaceNumberInRound(Overall, false));
        if (Director != NoRaceDirector && !TrimText(Director).isEmpty())
            Item(PRINT_RIGHT, S, QStringLiteral("Race Director: ") + Director);
    }
    Item(PRINT_NEW_LINE, D);
    Item(PRINT_NEW_LINE, D);
    if (Final && ChkWithLegs(Row)) {
        // Rounds of finals continue the count of the heats, so with 6 heat rounds round 8 is
        // printed as leg 2.
        Item(1, D, QStringLiteral("This race is Leg ") + QString::number(Round - NumberOfHeatRounds));
        Item(PRINT_NEW_LINE, D);
    }
    if (MeetingScheduleSet && Overall > 0) {
        Item(1, D, QStringLiteral(" Scheduled start time: ")
                       + FormatTimeOfDay(false, true, true, OverallRaces->ScheduleTime.GetValue(Overall)));
        Item(PRINT_NEW_LINE, D);
    }
    // An ordinary race is done here, and true lets PrintGrid go on to the table. A controlled
    // practice goes on to list the races whose drivers take part.
    if (!Practice)
        return true;
    Item(1, D, QStringLiteral("Controlled Practice for drivers in the following races:"));
    Item(PRINT_PAGE_BREAK_HINT, D);
    for (int r = 1; r <= RaceData->Name.GetLength(); ++r) {
        // Row is the practice and r a race that may belong to it; the table is indexed in that
        // order.
        if (!RaceData->RacesInControlPractice.GetValue(Row, r))
            continue;
        Item(PRINT_NEW_LINE, D);
        Item(1, D, RaceData->Name.GetValue(r) + QLatin1Char(' ') + GroupDisplay(r, 1));
    }
    Item(PRINT_NEW_LINE, D);
    Item(PRINT_PAGE_BREAK_HINT, D);
    return false;
}

// False when the best results are wanted but cannot be gathered: the listing then ends.
bool TGridListing::GatherBestTimes()
{
    // Not wanting best times, or having no races yet, is not a failure. Best stays false, and a
    // wanted column is then printed with empty cells.
    if (!P.IncludeFastOnGrids || MeetingRaces == 0)
        return true;
    // The three calls build on each other: the drivers of the class, then their results, then the
    // sort by the class's method for finals. BestTime reads result slot 1 of each driver as it
    // stands after the sort.
    GetDrivers(uint16_t(Row), AllRowsOfClass, true, false, false, BestList, BestMatch);
    if (!GetResults(uint16_t(Row), SortedHeats, 0, BestMatch, BestList, false, true))
        return false;
    SortQul(RaceData->SortFinalsMethod.GetValue(Row), QLatin1Char('H'), false, Row, 0, 0, BestMatch, BestList);
    Best = true;
    return true;
}

void TGridListing::Columns()
{
    const QChar I = QLatin1Char('I');
    int Next = Margin;
    const auto Add = [&](TGridField Field, const QString& Heading, int Width, QChar Font = QLatin1Char('D'), int Frequency = 0) {
        // A column starts where the previous one ended. With a margin of 5 and a Car column 4
        // wide, Car stands at 5 and Name at 9.
        Cols << TGridColumn{Field, Heading, Font, Next, Frequency};
        Next += Width;
    };
    // The order of these calls is the printed order from left to right. Value supplies the text
    // for each field, so a new column needs a case there as well.
    if (!P.DisplayID)
        Add(TGridField::Car, QStringLiteral("Car"), Width(5040, QStringLiteral("Car")));
    Add(TGridField::Name, QStringLiteral("Name"), Width(5001, QStringLiteral("Name")));
    // ID1 and ID3 need both their option and their print setting, while ID2 follows its option
    // alone.
    if (P.OptionsID1 && P.PrintID1)
        Add(TGridField::ID1, P.DescriptionID1, Width(5002, P.DescriptionID1));
    if (P.OptionsID2)
        Add(TGridField::ID2, P.DescriptionID2, Width(5003, P.DescriptionID2));
    if (P.OptionsID3 && P.PrintID3)
        Add(TGridField::ID3, P.DescriptionID3, Width(5004, P.DescriptionID3));
    if (P.OptionsClub)
        Add(TGridField::Club, QStringLiteral("Club"), Width(5005, QStringLiteral("Club")));
    if (P.PrintSpecs)
        Add(TGridField::Details, QStringLiteral("Details"), Width(5006, QStringLiteral("Details")));
    if (UsesDecoder(P.RaceInputMethod))
        Add(TGridField::Transponder, QStringLiteral("Transponder"), Width(5007, QStringLiteral("Transponder"), I), I);
    if (P.OptionsFrequencies) {
        Add(TGridField::Selected, QStringLiteral("Selected"), Width(5008, QStringLiteral("Selected"), I), I);
        // "Selected" is shown whenever frequencies are in use; the numbered columns come in
        // addition unless the setting limits the listing to the selected one.
        if (!P.ShowOnlySelectedFrequency)
            for (int n = 1; n <= P.NumberFrequencies; ++n) {
                const QString Heading = QStringLiteral("Freq#") + QString::number(n);
                Add(TGridField::Frequency, Heading, Width(5009, Heading, QLatin1Char('D'), n), QLatin1Char('D'), n);
            }
    }
    if (P.IncludeFastOnGrids)
        Add(TGridField::BestTime, QStringLiteral("Best time"), Width(5083, QStringLiteral("Best time")));
    // Its width is 0 because nothing is placed after it. The null test here also covers Value,
    // which uses OtherClassNames without testing it again.
    if (OtherClassNames != nullptr && OtherClassNames->GetLength() > 0)
        Add(TGridField::OtherClass, QStringLiteral("(Other class)"), 0);
}

void TGridListing::HeadingRows()
{
    const QChar D = QLatin1Char('D');
    Item(PRINT_NEW_LINE, D);
    Item(PRINT_TABLE_START, D);
    if (GridColumn) {
        Item(1, D, QStringLiteral("Grid"));
        Cell();
    }
    for (const TGridColumn& C : Cols) {
        Item(C.Position, C.HeadingFont, C.Heading);
        Cell();
    }
    Item(PRINT_CONTINUE, D);
    Item(PRINT_NEW_LINE, D);
    Item(PRINT_TABLE_ROW, D);
    // The second heading line repeats the cell structure of the first, with an empty cell under
    // "Grid", so that its texts stay under the right columns.
    if (GridColumn)
        Cell();
    int Last = Margin;
    for (const TGridColumn& C : Cols) {
        if (C.Field == TGridField::Selected)
            Item(C.Position, QLatin1Char('I'), QStringLiteral("Freq"));
        Cell();
        Last = C.Position;
    }
    if (PreCalculatedGrids(Row)) {
        // The heading is placed from the start of the last column. The 11 added below equals the 6
        // * q + 5 that PreCalculatedLine uses for heat 1.
        const int Position = Last + P.PrintGridListingsFreq;
        Cell();
        Item(Position + 11, D, QStringLiteral("Pre-Calculated Grids for Rounds-"));
    }
    Item(PRINT_NEW_LINE, D);
    Item(PRINT_NEW_LINE, D);
    Item(PRINT_TABLE_ROW, D);
}

QString TGridListing::BestTime(const QString& Name) const
{
    if (!Best)
        return QString();
    // Names are compared trimmed and without regard to case, since the best list is matched to the
    // entries by name and not by slot. A driver without laps in slot 1 gets an empty cell.
    const QString Wanted = TrimText(Name).toUpper();
    for (int j = 1; j <= BestMatch.Drivers; ++j)
        if (TrimText(BestList.DriverData.Name.GetValue(j, 1)).toUpper() == Wanted && BestList.LapsRnd.GetValue(j, 1) > 0)
            return QString::number(BestList.LapsRnd.GetValue(j, 1)) + QLatin1Char('/')
                   + FormatDuration(std::llround(BestList.TimesRnd.GetValue(j, 1) * 1000.0), QLatin1Char('P'));
    return QString();
}

QString TGridListing::Value(const TGridColumn& Column, int EntryRow, int Slot) const
{
    const TResizeDriver& E = *RaceEntries;
    // In an endurance race the car's own line is at Row and its drivers are in the rows after it,
    // so this tells the car line from the driver lines. In other races it is true for each line.
    const bool CarLine = EntryRow == Row;
    switch (Column.Field) {
    case TGridField::Car: return CarLine ? P.CarFlag.GetValue(Slot) : QString();
    case TGridField::Name: return E.Name.GetValue(EntryRow, Slot);
    // An ID1 of 0 is left blank, whereas ID3 is printed even when it is 0.
    case TGridField::ID1: {
        const int Id = E.ID1.GetValue(EntryRow, Slot);
        return Id != 0 ? QString::number(Id) : QString();
    }
    case TGridField::ID2: return QString(E.ID2.GetValue(EntryRow, Slot));
    case TGridField::ID3: return QString::number(E.ID3.GetValue(EntryRow, Slot));
    case TGridField::Club: return E.Club.GetValue(EntryRow, Slot);
    case TGridField::Details: {
        const QString Specs = E.Specs.GetValue(EntryRow, Slot);
        return Specs.isEmpty() ? QString() : CutDetailsToWidth(Specs);
    }
    case TGridField::Transponder: {
        // In an endurance race the transponders are shown on the drivers' lines, so the car's line
        // stays blank here.
        if (Enduro && CarLine)
            return QString();
        // With input S the slot number itself stands in for a transponder number.
        if (P.RaceInputMethod == QLatin1Char('S'))
            return QString::number(Slot);
        // An entry with no number of its own shows the index from GetClubTransponderIndex. That
        // lookup uses the car's row and slot, so it does not vary between the drivers of one team.
        const int32_t Number = E.AMBrc.GetValue(EntryRow, Slot);
        if (Number != 0)
            return TransponderNumberText(P.RaceInputMethod, Number, E.AMBrcCarId.GetValue(EntryRow, Slot));
        return QString::number(GetClubTransponderIndex(P, Row, Slot));
    }
    case TGridField::Selected: return GetDriverFrequencyText(E, EntryRow, uint16_t(Slot), 0, Known);
    case TGridField::Frequency: return GetDriverFrequencyText(E, EntryRow, uint16_t(Slot), uint16_t(Column.Frequency), Known);
    case TGridField::BestTime: return BestTime(E.Name.GetValue(EntryRow, Slot));
    case TGridField::OtherClass: {
        // The stored value is an index into OtherClassNames counting from 1; 0 or a value past the
        // end prints nothing.
        const int Other = E.InAnotherClass.GetValue(Row, Slot);
        return Other >= 1 && Other <= OtherClassNames->GetLength() ? OtherClassNames->GetValue(Other) : QString();
    }
    }
    return QString();
}

// Prints a line under a driver with his pre-calculated grid place for each heat. Its start is
// added up afresh from the widths of the columns from Car to Transponder, not taken from Cols, so
// a change to those columns in Columns has to be weighed here too.
void TGridListing::PreCalculatedLine(int Slot)
{
    const QChar S = QLatin1Char('S');
    int m = FirstColumn();
    m += Width(5040, QStringLiteral("Car")) + Width(5001, QStringLiteral("Name"));
    if (P.OptionsID1 && P.PrintID1)
        m += Width(5002, P.DescriptionID1);
    if (P.OptionsID2)
        m += Width(5003, P.DescriptionID2);
    if (P.OptionsID3 && P.PrintID3)
        m += Width(5004, P.DescriptionID3);
    if (P.OptionsClub)
        m += Width(5005, QStringLiteral("Club"));
    if (P.PrintSpecs)
        m += Width(5006, QStringLiteral("Details"));
    if (UsesDecoder(P.RaceInputMethod))
        m += Width(5007, QStringLiteral("Tpond"), QLatin1Char('I'));
    const int Heats = GetMaxNumberHeats();
    for (int q = 1; q <= Heats; ++q) {
        // Each heat takes 6 positions: heat 1 stands at m + 11, heat 2 at m + 17. A place of 3 in
        // heat 2 prints as "(2)3".
        Item(m + 6 * q + 5, S, QLatin1Char('(') + QString::number(q) + QLatin1Char(')')
                                   + QString::number(RaceEntries->PreCalc.GetValue(Row, Slot, q)));
        Cell();
    }
    Item(PRINT_NEW_LINE, S);
    Item(PRINT_TABLE_ROW, S);
}

void TGridListing::DriverLines(const TResizeBoolean* Clashes)
{
    const QChar D = QLatin1Char('D');
    const int Cars = P.MaximumCarsInRace;
    TResizeInteger Places(0);
    // Sorting by grid place needs both settings and a final. Otherwise the slot number serves as
    // the place, and the drivers appear in entry order.
    const bool Sorted = P.SortedGridListingAlways && P.KeepFlagsAfterSorting && Final;
    if (Sorted) {
        // Fills Places with the grid place of each slot, which VerifyGrid then checks before the
        // loop relies on it.
        CalculateGridsIfQualifyingMethod(Row, P.GridMethodFinals, Places, false);
        VerifyGrid(Places);
    }
    for (int Place = 1; Place <= Cars; ++Place) {
        int Slot = Place;
        if (Sorted) {
            Slot = 0;
            // Places runs from slot to place, so the slot for a place has to be searched for. If
            // slots 1 to 3 hold places 3, 1 and 2, place 1 is found in slot 2.
            for (int s = 1; s <= Cars && Slot == 0; ++s)
                if (Places.GetValue(s) == Place)
                    Slot = s;
            // No car holds this place, so the number is passed over and the next place keeps its
            // own number.
            if (Slot == 0)
                continue;
        }
        // Empty slots get no line, and the places after them are not renumbered.
        if (RaceEntries->Name.GetValue(Row, Slot).isEmpty())
            continue;
        // The first line is the entry itself. An endurance car adds its team from the next
        // EnduroTeamSize rows at the same slot, leaving out blank names.
        QList<int> Lines{Row};
        if (Enduro)
            for (int m = 1; m <= EnduroTeamSize; ++m)
                if (!TrimText(RaceEntries->Name.GetValue(Row + m, Slot)).isEmpty())
                    Lines << Row + m;
        for (int n = 0; n < Lines.size(); ++n) {
            const int EntryRow = Lines[n];
            Item(1, D);
            if (GridColumn) {
                // The grid number stands on the car's first line only, but the cell is written on
                // each line to keep the columns even.
                if (n == 0)
                    Item(1, D, QString::number(Place));
                Cell();
            }
            for (const TGridColumn& C : Cols) {
                QChar Font = C.Field == TGridField::Transponder || C.Field == TGridField::Selected ? QLatin1Char('I') : D;
                if (C.Field == TGridField::Name && Enduro && EntryRow == Row)
                    Font = QLatin1Char('I');
                const QString Text = Value(C, EntryRow, Slot);
                // An empty value prints no text, yet its cell still follows; without it the later
                // values would move one column to the left.
                if (!Text.isEmpty())
                    Item(C.Position, Font, Text);
                Cell();
            }
            // Clashes is null unless the operator chose to print in spite of them, and the mark
            // goes on the car's first line only.
            if (n == 0 && Clashes != nullptr && Clashes->GetValue(Slot)) {
                Item(PRINT_CONTINUE, D, ClashMark);
                Cell();
            }
            Item(PRINT_CONTINUE, D);
            Item(PRINT_NEW_LINE, D);
            Item(PRINT_TABLE_ROW, D);
        }
        // An extra blank line separates one team from the next.
        if (Enduro) {
            Item(PRINT_NEW_LINE, D);
            Item(PRINT_TABLE_ROW, D);
        }
        if (PreCalculatedGrids(Row) && !Final)
            PreCalculatedLine(Slot);
    }
}

}  // namespace

bool PrintGrid(int RaceRow, int Round, TPrintSystem& Job, bool FrequencyText, bool NoClashCheck)
{
    // With nothing to print the answer is still true, because false would make PrintGrids end the
    // whole run.
    if (LivePreferences == nullptr || RaceRow < 1)
        return true;
    const QString ClassName = RaceData->Name.GetValue(RaceRow);
    const QString Heading = ClassName + QLatin1Char(' ') + GroupDisplay(RaceRow, Round);
    LogEnter(GridPrintLogName + QStringLiteral(",%1,%2").arg(RaceRow).arg(Round));
    AddStatusBarMessage(QStringLiteral("Printing grid listings for ") + Heading + QStringLiteral("..."), QString());
    // A rounds class has grids only in its heat rounds.
    if (RaceData->Method.GetValue(RaceRow) == QLatin1Char(RACE_METHOD_ROUNDS) && Round > NumberOfHeatRounds) {
        LogExit(GridPrintLogName);
        return true;
    }
    TResizeBoolean Clashes(false);
    bool Checked = false;
    if (!NoClashCheck) {
        // The check is repeated after each visit to the setup screen, so the operator leaves the
        // loop by removing the clashes, by accepting them or by stopping.
        for (;;) {
            // Clearing first keeps marks from the previous pass from standing for clashes that
            // have since been removed.
            Clashes.Clear();
            CheckIfClash(RaceRow, &Clashes);
            bool Any = false;
            for (int s = 1; s <= Clashes.GetLength() && !Any; ++s)
                Any = Clashes.GetValue(s);
            if (!Any)
                break;
            // The group in the question is shown for the round of the race at OverallRaceNumber,
            // or for this listing's round when there is none.
            const int NextRound = OverallRaceNumber > 0 ? OverallRaces->RoundNo.GetValue(OverallRaceNumber) : Round;
            const QString Question = QStringLiteral("Clash of frequencies in race ") + TrimText(ClassName) + QStringLiteral(" Group ")
                                     + GroupDisplay(RaceRow, NextRound);
            const int Answer = PopupAskButtons(QStringLiteral("Clash of frequencies in race"), Question, ClashButtons);
            if (Answer == AlterEntries) {
                AlterRaceEntries();
                continue;
            }
            if (Answer == ContinueWithClashes) {
                // Records that clashes were accepted, which is what makes the driver lines carry
                // their marks.
                Checked = true;
                break;
            }
            // Stopped (or the question closed): nothing more is printed.
            Job.PrinterAbort();
            LogExit(GridPrintLogName);
            return false;
        }
    }
    const int Overall = RaceNumberInRoundToOverall(GetRaceNumberInRound(RaceRow, Round), Round);
    TGridListing Listing(Job, RaceRow, Round, FrequencyText);
    // A controlled practice has finished its listing in the heading block, so the table and its
    // end mark are left out. If best times are wanted but cannot be gathered, the table is left
    // out too, and the function still returns true.
    if (Listing.HeadingBlock(Overall)) {
        if (Listing.GatherBestTimes()) {
            Listing.Columns();
            Listing.HeadingRows();
            Listing.DriverLines(Checked ? &Clashes : nullptr);
            Job.Print(PRINT_TABLE_END, QLatin1Char('D'), QString(), false, PRINT_AS_IS);
            Job.Print(PRINT_PAGE_BREAK_HINT, QLatin1Char('D'), QString(), false, PRINT_AS_IS);
        }
        AddStatusBarMessage(QStringLiteral("Printed grid listings for ") + Heading + QLatin1Char('.'), QString());
    }
    LogExit(GridPrintLogName);
    return true;
}

void PrintGrids()
{
    const QString Name = QStringLiteral("PrintGrids");
    LogEnter(Name);
    const TPreferences& P = *LivePreferences;
    const int Choice = PopupAskButtons(QStringLiteral("Print Race Grids"), QStringLiteral("Print Race Grids"),
                                       QStringLiteral("All races current round,All races...,all races in Class...,one Race...,Cancel"));
    // The buttons answer -1 to -4 in the order of the captions, and Cancel is the fifth, so
    // anything outside that range ends the command.
    if (Choice > -1 || Choice < -4) {
        LogExit(Name);
        return;
    }
    const int Entries = OverallRaces->RacePointer.GetLength();
    // One past the last real round number stands for all finals together. With 6 heat rounds and 3
    // final rounds it is 10.
    const int AllFinals = NumberOfHeatRounds + NumberOfFinalRounds + 1;
    // When no race is current, round 1 is taken.
    const int Current = OverallRaceNumber >= 1 && OverallRaceNumber <= Entries ? OverallRaces->RoundNo.GetValue(OverallRaceNumber) : 1;
    int Round = Current;
    if (Choice == -1) {
        // Once the current race is a final, "current round" widens to all finals.
        if (Round > NumberOfHeatRounds)
            Round = AllFinals;
    } else {
        // The round dialog also asks where the listings go.
        Round = GetRound(Current, QStringLiteral("A"), true);
        // 255 is the dialog's answer for no round chosen.
        if (Round == 255) {
            LogExit(Name);
            return;
        }
    }
    QList<int> Selected;
    QString FileSuffix;
    if (Choice == -1 || Choice == -2) {
        // Rows without a name are unused and are passed over.
        for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
            if (!TrimText(RaceData->Name.GetValue(Row)).isEmpty())
                Selected << Row;
    } else {
        TResizeInteger Chosen(0);
        GetRaceNumber(1, Choice == -3 ? QStringLiteral("C") : QStringLiteral(" "), false, Chosen);
        const int First = Chosen.GetValue(1);
        if (First == 0) {
            LogExit(Name);
            return;
        }
        if (Choice == -3) {
            // A class can have several rows, one for each group, so every row with the same name
            // is taken, ignoring case and outer blanks.
            const QString Class = TrimText(RaceData->Name.GetValue(First)).toUpper();
            for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
                if (TrimText(RaceData->Name.GetValue(Row)).toUpper() == Class)
                    Selected << Row;
            FileSuffix = QLatin1Char(' ') + RaceData->Name.GetValue(First);
        } else {
            Selected << First;
            FileSuffix = QLatin1Char(' ') + RaceData->Name.GetValue(First) + QLatin1Char(' ') + QString(RaceData->Group.GetValue(First));
        }
    }
    // Round numbers past the heats are cut to the first final round for the description. With 6
    // heat rounds, the all-finals value 10 becomes 7.
    const QString RoundText = GetRoundDescription(std::min<int>(Round, NumberOfHeatRounds + 1), QLatin1Char('G'));
    QString Letters;
    GetPrinterDestinations(P.PrintSecondGridListings, Letters);
    std::unique_ptr<TPrintSystem> Job =
        PrintSystemCreate(P.DescriptionGridListing + QStringLiteral(" for ") + RoundText, Letters,
                          QStringLiteral("Print ") + P.DescriptionGridListing + QLatin1Char(' ') + RoundText + FileSuffix,
                          CheckHTMLviaLANOutput(QLatin1Char('G')));
    if (!Job) {
        LogExit(Name);
        return;
    }
    Job->Print(PRINT_NEW_LINE, QLatin1Char('D'), QString(), false, PRINT_AS_IS);
    // The running order is followed up to its first empty entry, so the listings come out in race
    // order whatever the order of Selected.
    for (int n = 1; n <= Entries && OverallRaces->RacePointer.GetValue(n) != 0; ++n) {
        // Pending window events are handled between races so that the program keeps responding.
        // The row and round are read afterwards, as an event may have changed them.
        QCoreApplication::processEvents();
        const int Row = OverallRaces->RacePointer.GetValue(n);
        const int EntryRound = OverallRaces->RoundNo.GetValue(n);
        // Either the exact round matches or all finals are wanted and this entry lies past the
        // heats. PrintGrid then gets the entry's own round, never the all-finals value.
        const bool InRound = EntryRound == Round || (Round == AllFinals && EntryRound > NumberOfHeatRounds);
        if (!Selected.contains(Row) || !InRound)
            continue;
        // PrintGrid has already aborted the job when it returns false, so the output is closed
        // here without the normal PrinterClose.
        if (!PrintGrid(Row, EntryRound, *Job, true, false)) {
            Job->CloseOutput();
            LogExit(Name);
            return;
        }
    }
    Job->PrinterClose(true);
    LogExit(Name);
}
