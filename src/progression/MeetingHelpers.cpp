/*
 * Gathers separate helpers for race lengths and gaps, lap distance, round lists, the time of day,
 * value requests and grid sizes. They keep no state of their own; the race lookups read the global
 * meeting tables, going from an overall race number through RacePointer to a race row, and let a
 * specific setting win over a general default. The others work on the widget, binding or variables
 * passed in by the caller.
 */
#include "progression/MeetingHelpers.h"

#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "kit/tvStringGrid.h"
#include "kit/tvVariableBinding.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/RaceClassTable.h"
#include "progression/ClassGroups.h"
#include "setup/RunningOrder.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>

// Looks for the race's own time first and then the default of its race row. With 3 heat rounds, a
// race in round 3 falls back to the heat default and one in round 4 to the final default.
int GetRaceTime(uint16_t RaceNumber, uint16_t Round)
{
    // Round 0 means that RaceNumber is already an overall race number.
    const int Overall = Round != 0 ? RaceNumberInRoundToOverall(RaceNumber, Round) : RaceNumber;
    if (OverallRaces == nullptr || RaceData == nullptr)
        return 0;
    const int OwnTime = OverallRaces->RaceTime.GetValue(Overall);
    if (OwnTime != 0)
        return OwnTime;
    const int Row = OverallRaces->RacePointer.GetValue(Overall);
    if (OverallRaces->RoundNo.GetValue(Overall) <= NumberOfHeatRounds)
        return RaceData->DefaultHeatTime.GetValue(Row);
    return RaceData->DefaultFinalTime.GetValue(Row);
}

namespace {

constexpr int SecondsPerMinute = 60;
// The gap settings count in minutes with this letter, else in seconds.
constexpr char16_t GapInMinutes = u'M';

// A gap of 2 is 120 seconds with the unit 'M' and 2 seconds with any other.
int GapSeconds(int Gap, QChar Unit) { return Unit == GapInMinutes ? Gap * SecondsPerMinute : Gap; }

}  // namespace

// Finds the gap in seconds by letting later settings replace earlier ones. A row gap of 90 seconds
// becomes 300 for the first race of a round whose gap is 5 minutes, and a PriorGap of 2 then makes
// it 120. A countdown already set beats them all, and the default serves when the result is 0.
int GetGapBeforeNextRace()
{
    if (CountdownSetSeconds != 0)
        return CountdownSetSeconds;
    if (OverallRaces == nullptr || RaceData == nullptr || LivePreferences == nullptr)
        return 0;
    // While a race is on the gap after it is wanted.
    const int Race = OverallRaceNumber + (RaceRunningState != RUNNING_NOTHING ? 1 : 0);
    if (Race == 0 || OverallRaceNumber > OverallRaces->RacePointer.GetLength())
        return 0;
    const TPreferences& P = *LivePreferences;
    const int Row = OverallRaces->RacePointer.GetValue(Race);
    int Gap = GapSeconds(RaceData->Gap.GetValue(Row), RaceData->GapMinsSecs.GetValue(Row));
    // The gap between rounds matters just for the first race of a round.
    if (OverallToRaceNumberInRound(Race, false) == 1) {
        // Entry 0 holds the gap before every round not named in entries 1 to 4.
        size_t Entry = 0;
        for (size_t i = 1; i < P.GapBetweenRoundNum.size(); ++i) {
            if (P.GapBetweenRoundNum[i] == OverallRaces->RoundNo.GetValue(Race)) {
                Entry = i;
                break;
            }
        }
        // A round gap of 0 counts as not set and leaves the row's gap standing.
        if (P.GapBetweenRounds[Entry] != 0)
            Gap = GapSeconds(P.GapBetweenRounds[Entry], P.GapBetweenRoundsMinsSecs[Entry]);
    }
    // Held in minutes whatever the other units are; a negative value means none was given.
    const int PriorGap = OverallRaces->PriorGap.GetValue(Race);
    if (PriorGap >= 0)
        Gap = PriorGap * SecondsPerMinute;
    if (Gap != 0)
        return Gap;
    return GapSeconds(P.GapDefault, P.GapDefaultMins);
}

// Returns 0.0 when no race row is found, a distance at which RunRaceDisplayLapTime shows the lap
// time instead of a speed.
double GetLapDistance(const TResizeRunRace& Race)
{
    if (RaceData == nullptr)
        return 0.0;
    int Row = 0;
    // The race is compared by address: the current one finds its row through the running order,
    // any other through its class name and group.
    if (&Race == CurrentRunRace)
        Row = OverallRaces ? OverallRaces->RacePointer.GetValue(OverallRaceNumber) : 0;
    else
        Row = GetClass(Race.Name, Race.Group);
    return Row == 0 ? 0.0 : RaceData->LapDis.GetValue(Row);
}

// Fills a combo box or a list widget and leaves other controls alone. With 3 heat rounds, kind 'E'
// gives a combo box "(None)", rounds 1 to 3 and the final, while 'X' gives rounds 2 and 3. A list
// widget ignores Kind.
void FillRoundList(QWidget* Control, QChar Kind)
{
    const QString FinalWord = LivePreferences ? LivePreferences->DescriptionMeetingFinal : QString();
    if (auto* Combo = qobject_cast<QComboBox*>(Control)) {
        Combo->clear();
        // This extra entry shifts the rest: round 1 is then at index 1 instead of 0.
        if (Kind == u'E' || Kind == u'R')
            Combo->addItem(QStringLiteral("(None)"));
        const QString RoundWord = LivePreferences ? LivePreferences->DescriptionMeetingRound : QString();
        for (int Round = Kind == u'X' ? 2 : 1; Round <= NumberOfHeatRounds; ++Round)
            Combo->addItem(RoundWord + u':' + QString::number(Round));
        if (Kind != u'X')
            Combo->addItem(FinalWord);
    } else if (auto* List = qobject_cast<QListWidget*>(Control)) {
        List->clear();
        for (int Round = 1; Round <= NumberOfHeatRounds; ++Round)
            List->addItem(QStringLiteral("Rnd:") + QString::number(Round));
        List->addItem(FinalWord);
    }
}

void GetTimeOfDayParts(uint16_t& Hour, uint16_t& Minute, uint16_t& Second, uint16_t& Millisecond)
{
    // Read once, so that the four parts belong to the same moment; separate readings could
    // straddle a change of second or hour.
    const QTime Now = NowTime();
    Hour = uint16_t(Now.hour());
    Minute = uint16_t(Now.minute());
    Second = uint16_t(Now.second());
    Millisecond = uint16_t(Now.msec());
}

// An unknown kind returns false and leaves Info as the caller passed it.
bool GetRequestDataKind(QChar Kind, TRequestDataKind& Info)
{
    switch (Kind.unicode()) {
    case u'I': Info = {TV_INTEGER_NUMBER, 3, 0, true, false, false}; return true;
    case u'L': Info = {TV_LONGINT_NUMBER, 2, 0, true, false, false}; return true;
    case u'W': Info = {TV_WORD_NUMBER, 3, 0, true, false, false}; return true;
    case u'R': Info = {TV_REAL_NUMBER, 10, 3, false, false, false}; return true;
    case u'T': Info = {TV_LONG_STRING, 0, 0, false, false, true}; return true;
    case u'P': Info = {TV_LONG_STRING, 50, 0, false, true, false}; return true;
    default: return false;
    }
}

// Stores the value that stands for a cancelled request. Nothing is written when the binding does
// not give a target of the type that the kind expects.
void SetRequestDataCancelValue(QChar Kind, const TtvBinding& Value)
{
    switch (Kind.unicode()) {
    case u'I':
    case u'L':
        if (int32_t* Number = Value.Target<int32_t>())
            *Number = -1;
        break;
    case u'W':
        // The word is unsigned and cannot hold -1, so its highest value is used.
        if (uint16_t* Word = Value.Target<uint16_t>())
            *Word = 65535;
        break;
    case u'R':
        if (double* Real = Value.Target<double>())
            *Real = -1.0;
        break;
    case u'T':
        if (QString* Text = Value.Target<QString>())
            *Text = NoTextGiven;
        break;
    default:
        // A masked request keeps what was typed.
        break;
    }
}

namespace {

// The smallest default cell a grid keeps, and what an empty cell measures as.
constexpr int MinimumDefaultColWidth = 10;
constexpr int MinimumDefaultRowHeight = 2;
const QString EmptyCellMeasure = QStringLiteral("A");
constexpr int BoldCellAttribute = 2;
constexpr int CellWidthMargin = 5;
constexpr int CellHeightMargin = 2;
} // namespace

// Widens columns and raises rows until each cell's text fits, then returns the full size with grid
// lines. Sizes only grow here: a text 40 pixels wide needs a column of 45, but one already at 60
// stays at 60.
void CheckGridSize(TtvStringGrid* Grid, int& TotalWidth, int& TotalHeight)
{
    LogEnter(QStringLiteral("CheckGridSize,") + Grid->objectName());
    if (Grid->DefaultColWidth() < MinimumDefaultColWidth)
        Grid->SetDefaultColWidth(MinimumDefaultColWidth);
    if (Grid->DefaultRowHeight() < MinimumDefaultRowHeight)
        Grid->SetDefaultRowHeight(MinimumDefaultRowHeight);
    QFont Bold = Grid->font();
    Bold.setBold(true);
    const QFontMetrics Plain(Grid->font());
    const QFontMetrics Strong(Bold);
    for (int Col = 0; Col < Grid->ColCount(); ++Col) {
        for (int Row = 0; Row < Grid->RowCount(); ++Row) {
            QString Text = Grid->Cells(Col, Row);
            if (Text.isEmpty())
                Text = EmptyCellMeasure;
            // Bold cells are measured in the bold font, since their text can be wider than the
            // plain font suggests.
            const QFontMetrics& Metrics = Grid->CellAttribute(Col, Row) == BoldCellAttribute ? Strong : Plain;
            const int Height = Metrics.height() + CellHeightMargin;
            const int Width = Metrics.horizontalAdvance(Text) + CellWidthMargin;
            if (Grid->RowHeights(Row) < Height)
                Grid->SetRowHeights(Row, Height);
            if (Grid->ColWidths(Col) < Width)
                Grid->SetColWidths(Col, Width);
        }
    }
    // Summed after the loop above, when no cell can change a size any more. Each column and row
    // adds one line width: three columns of 50 with lines of 1 make 153.
    TotalWidth = 0;
    TotalHeight = 0;
    for (int Col = 0; Col < Grid->ColCount(); ++Col)
        TotalWidth += Grid->ColWidths(Col) + Grid->GridLineWidth();
    for (int Row = 0; Row < Grid->RowCount(); ++Row)
        TotalHeight += Grid->RowHeights(Row) + Grid->GridLineWidth();
    LogExit(QStringLiteral("CheckGridSize"));
}
