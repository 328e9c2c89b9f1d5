#include "race/CurrentStandings.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "progression/ClassGroups.h"
#include "progression/Reseeding.h"
#include "results/CombinedResults.h"
#include "results/StoredResults.h"

#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

std::unique_ptr<TResizeTempDriver> StandingsDrivers;
std::unique_ptr<TResizeMatchDriverInfo> StandingsMatch;
std::unique_ptr<TResizeTempDriver> StandingsDriversCopy;
std::unique_ptr<TResizeMatchDriverInfo> StandingsMatchCopy;
bool StandingsUpdateActive = false;

namespace {

const QString UpdateName = QStringLiteral("UpdateCurrentResults");
// An estimate and a stored time closer than this are the same result.
constexpr double EstimateTimeTolerance = 0.005;
// The combinations run quietly: this window refreshes at every lap of a race, and a message box
// each time would stop the race screen. The reports show what a combination has to say.
constexpr bool CombineQuietly = true;

// True once the base holds a gathering made between races; a window opened during a race, and
// any failed gathering, leave it false until the next gathering outside a race.
bool StandingsBaseGathered = false;

void CurrentStandingsLog(const QString& Text) { LogText(UpdateName, Text); }

void FreeWorkingPair()
{
    StandingsDrivers = std::make_unique<TResizeTempDriver>();
    StandingsMatch = std::make_unique<TResizeMatchDriverInfo>();
}

void TakeBase()
{
    CurrentStandingsLog(QStringLiteral("taking copy..."));
    StandingsMatchCopy = std::make_unique<TResizeMatchDriverInfo>();
    StandingsDriversCopy = std::make_unique<TResizeTempDriver>();
    StandingsMatch->CopyTo(StandingsMatchCopy.get());
    StandingsDrivers->CopyTo(StandingsDriversCopy.get());
    StandingsBaseGathered = true;
    CurrentStandingsLog(QStringLiteral("taken copy."));
}

void CopyBaseBack()
{
    CurrentStandingsLog(QStringLiteral("copying back..."));
    FreeWorkingPair();
    StandingsMatchCopy->CopyTo(StandingsMatch.get());
    StandingsDriversCopy->CopyTo(StandingsDrivers.get());
    CurrentStandingsLog(QStringLiteral("copied back."));
}

// A driver entered twice in his class (put into a second heat of it when its results were
// corrected) has every result of his at his first entry: he stands there, once. With Placed the
// combined places are counted again without the entries left out.
void KeepEachDriverOnce(bool Placed)
{
    const TResizeTempDriver& List = *StandingsDrivers;
    const int Drivers = std::max<int>(List.NoDrivers, StandingsMatch->Drivers);
    std::vector<int> Kept;
    QSet<QString> Seen;
    for (int i = 1; i <= Drivers; ++i) {
        const QString Name = TrimUpper(List.DriverData.Name.GetValue(i, 1));
        if (!Name.isEmpty() && Seen.contains(Name))
            continue;
        Seen.insert(Name);
        Kept.push_back(i);
    }
    if (int(Kept.size()) == Drivers)
        return;
    LogTextNumber(UpdateName, QStringLiteral("Entered twice: "), Drivers - int(Kept.size()));
    auto Once = std::make_unique<TResizeTempDriver>();
    for (size_t k = 0; k < Kept.size(); ++k)
        List.CopyTo(uint16_t(Kept[k]), uint16_t(k + 1), Once.get());
    // The leg letters belong to the list, not to a driver.
    Once->AggnsNo.Clear();
    for (int w = 1; w <= List.AggnsNo.GetLength(); ++w)
        Once->AggnsNo.SetValue(w, List.AggnsNo.GetValue(w));
    Once->NoDrivers = uint16_t(Kept.size());
    if (Placed) {
        std::vector<int> ByPlace(Kept.size());
        for (size_t k = 0; k < ByPlace.size(); ++k)
            ByPlace[k] = int(k) + 1;
        std::stable_sort(ByPlace.begin(), ByPlace.end(), [&Once](int a, int b) {
            return std::abs(Once->DriverData.RacePosition.GetValue(a, 1)) < std::abs(Once->DriverData.RacePosition.GetValue(b, 1));
        });
        for (size_t k = 0; k < ByPlace.size(); ++k) {
            const int32_t Old = Once->DriverData.RacePosition.GetValue(ByPlace[k], 1);
            Once->DriverData.RacePosition.SetValue(ByPlace[k], 1, Old < 0 ? -int32_t(k + 1) : int32_t(k + 1));
        }
    }
    StandingsDrivers = std::move(Once);
    StandingsMatch->Drivers = uint16_t(Kept.size());
}

// Gathers the class of Row afresh between races; false when a gathering routine failed.
bool GatherStandings(int Row, int Round, int FirstFinal, bool Legs)
{
    FreeWorkingPair();
    TResizeTempDriver& List = *StandingsDrivers;
    TResizeMatchDriverInfo& Match = *StandingsMatch;
    if (Round > FirstFinal && Legs) {
        if (!GetCombinedResult(uint16_t(FirstFinal), QLatin1Char('L'), uint16_t(Row), false, Match, List, 0,
                               CombineQuietly, 0, false))
            return false;
        const int Leg = NumberOfHeatRounds + (CurrentRunRace ? CurrentRunRace->LegNo : 0);
        for (int i = 1; i <= LivePreferences->MaximumCarsInRace; ++i)
            List.AggnOrgRnd.SetValue(i, Leg, Leg);
        KeepEachDriverOnce(true);
    } else if (RaceData->SortFinalsMethod.GetValue(Row) == QLatin1Char('A')) {
        if (!GetCombinedResult(uint16_t(FirstFinal), QLatin1Char('H'), uint16_t(Row), false, Match, List, 0,
                               CombineQuietly, 0, true))
            return false;
        KeepEachDriverOnce(true);
        LogTextNumber(UpdateName, QStringLiteral("Drivers: "), StandingsDrivers->NoDrivers);
    } else {
        GetDrivers(uint16_t(Row), 3, false, false, false, List, Match);
        KeepEachDriverOnce(false);
        TResizeTempDriver& Gathered = *StandingsDrivers;
        // Before the meeting's first race is stored the class stands without results: that is
        // no failed gathering, and the first race's estimates need this base. The gathering is
        // quiet: the standings are brought up to date from the race's tick and close, where a
        // box would hold the race, so a failed gathering goes to the log.
        if (RaceResultFilesIn(SaveDirectory).isEmpty() && !StoredResultsSource.Get())
            CurrentStandingsLog(QStringLiteral("no race results stored yet"));
        else if (!GetResults(uint16_t(Row), 15, 0, Match, Gathered, false, true)) {
            CurrentStandingsLog(QStringLiteral("=== ERROR the race results could not be gathered"));
            return false;
        }
        LogTextNumber(UpdateName, QStringLiteral("Drivers: "), Gathered.DriverData.Name.GetLength());
    }
    return true;
}

// A car's estimate in the list's seconds. The race keeps "no estimate yet" as its no-time value
// in milliseconds; the list's own no-time value is the same number of seconds, read as "DNS".
double EstimatedSeconds(int32_t EstimateMs)
{
    return EstimateMs == NO_LAP_TIME ? double(NO_LAP_TIME) : EstimateMs / 1000.0;
}

// Each car of the running race takes its estimate as round Round's result of the first entry of
// its name; DriverData.ID1 of an entry becomes the car's slot (0: not in the race).
void AddInEstimates(int Round)
{
    CurrentStandingsLog(QStringLiteral("adding in estimates..."));
    TResizeTempDriver& List = *StandingsDrivers;
    const int Entries = std::max<int>(List.NoDrivers, List.DriverData.Name.GetLength());
    for (int j = 1; j <= Entries; ++j)
        List.DriverData.ID1.SetValue(j, 1, 0);
    if (!CurrentRunRace)
        return;
    const TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
    for (int d = 1; d <= Cars.Name.GetLength(); ++d) {
        const QString Car = TrimUpper(Cars.Name.GetValue(d));
        if (Car.isEmpty())
            continue;
        for (int j = 1; j <= Entries; ++j) {
            if (TrimUpper(List.DriverData.Name.GetValue(j, 1)) != Car)
                continue;
            List.LapsRnd.SetValue(j, Round, Cars.EstimateLaps.GetValue(d));
            List.TimesRnd.SetValue(j, Round, EstimatedSeconds(Cars.EstimateTime.GetValue(d)));
            List.AggnOrgRnd.SetValue(j, Round, Round);
            List.DriverData.ID1.SetValue(j, 1, d);
            break;
        }
    }
    CurrentStandingsLog(QStringLiteral("added in estimates..."));
}

// Ranks the working pair; during a race from the lists as they are. False when a combination
// failed.
bool RankStandings(int Row, int Round, int FirstFinal, bool Legs, bool Racing)
{
    CurrentStandingsLog(QStringLiteral("sorting..."));
    const uint16_t Prepared = Racing ? 2 : 0;
    // Between races the gathering has just combined the same lists the same way: ranking them
    // again would only repeat it.
    const bool AlreadyCombined = !Racing && ((Round > FirstFinal && Legs) ||
                                             (!(Round >= FirstFinal && Legs) &&
                                              RaceData->SortFinalsMethod.GetValue(Row) == QLatin1Char('A')));
    if (Round >= FirstFinal && Legs) {
        if (AlreadyCombined) {
            ++StandingsDrivers->Aggns;
            return true;
        }
        if (!Racing)
            FreeWorkingPair();
        if (!GetCombinedResult(uint16_t(FirstFinal), QLatin1Char('L'), uint16_t(Row), false, *StandingsMatch,
                               *StandingsDrivers, Prepared, CombineQuietly, 0, false))
            return false;
        ++StandingsDrivers->Aggns;
        return true;
    }
    if (RaceData->SortFinalsMethod.GetValue(Row) == QLatin1Char('A')) {
        if (AlreadyCombined)
            return true;
        if (Racing)
            StandingsDrivers->Aggns = std::max<int32_t>(StandingsDrivers->Aggns, Round);
        else
            FreeWorkingPair();
        return GetCombinedResult(uint16_t(FirstFinal), QLatin1Char('H'), uint16_t(Row), false, *StandingsMatch,
                                 *StandingsDrivers, Prepared, CombineQuietly, 0, true);
    }
    SortQul(RaceData->SortFinalsMethod.GetValue(Row), QLatin1Char('H'), false, Row, 0, 0, *StandingsMatch,
            *StandingsDrivers);
    return true;
}

// The mark of entry i of the working list: in the race, and on its estimate when one of the first
// Counted rounds holds exactly the estimated laps at the estimated time.
int MarkOf(int i, int Counted)
{
    const TResizeTempDriver& List = *StandingsDrivers;
    const int Car = List.DriverData.ID1.GetValue(i, 1);
    if (!CurrentRunRace)
        return STANDINGS_PLAIN;
    const TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
    if (Car <= 0 || Car > Cars.Name.GetLength())
        return STANDINGS_PLAIN;
    const int32_t Laps = Cars.EstimateLaps.GetValue(Car);
    const double Time = EstimatedSeconds(Cars.EstimateTime.GetValue(Car));
    for (int k = 1; k <= Counted; ++k)
        if (Laps != 0 && List.LapsRnd.GetValue(i, k) == Laps &&
            std::abs(List.TimesRnd.GetValue(i, k) - Time) < EstimateTimeTolerance)
            return STANDINGS_ON_ESTIMATE;
    return STANDINGS_IN_RACE;
}

QString LapsAndTime(const TResizeTempDriver& List, int i)
{
    const double Seconds = List.TimesRnd.GetValue(i, 1);
    if (Seconds == 999999.0)
        return StandingsNotStartedText;
    QString Duration;
    FormatDuration(std::llround(Seconds * 1000.0), QLatin1Char('P'), Duration);
    return QString::number(List.LapsRnd.GetValue(i, 1)) + QLatin1Char('/') + Duration;
}

void FillRows(TStandingsChange& Change, int Row, int Round, int FirstFinal, bool Racing)
{
    const TResizeTempDriver& List = *StandingsDrivers;
    const int Drivers = List.NoDrivers;
    LogTextNumber(UpdateName, QStringLiteral("Displaying: "), Drivers);
    const bool PointsMode = (Round > FirstFinal || RaceData->SortFinalsMethod.GetValue(Row) == QLatin1Char('A')) &&
                            !(Round > FirstFinal && LivePreferences->CombineMethodLegs == QLatin1Char('D'));
    Change.Grid = TStandingsChange::GridFilled;
    Change.ResultHeading = PointsMode ? PointsHeading : LapsTimeHeading;
    Change.Rows.resize(Drivers);
    int Counted = 1;
    if (PointsMode) {
        Counted = std::max(0, List.Aggns - GetNumberOfDropped(QLatin1Char('H'), List.Aggns, uint16_t(Row)));
        LogTextNumber(UpdateName, QStringLiteral("Rounds: "), Counted);
    }
    for (int i = 1; i <= Drivers; ++i) {
        TStandingsRow Shown;
        int r = i;
        if (PointsMode) {
            r = std::abs(List.DriverData.RacePosition.GetValue(i, 1));
            const int32_t Points = List.AggnTotPts.GetValue(i);
            Shown.Result = Points < StandingsNoPoints ? QString::number(Points) : QString();
        } else {
            Shown.Result = LapsAndTime(List, i);
        }
        LogTextNumber(UpdateName, QStringLiteral("Position: "), r);
        if (r < 1 || r > Drivers) {
            CurrentStandingsLog(QStringLiteral("=== ERROR position outside the list: ") + QString::number(r));
            continue;
        }
        Shown.Position = QString::number(r);
        Shown.Name = List.DriverData.Name.GetValue(i, 1);
        // The mark belongs to the driver shown in the row, whichever list entry he is.
        if (Racing)
            Shown.Mark = MarkOf(i, Counted);
        Change.Rows[r - 1] = Shown;
    }
}

}  // namespace

TStandingsChange WorkOutCurrentStandings(bool HeadingsOnly)
{
    TStandingsChange Change;
    if (!MeetingDataLoaded) {
        CurrentStandingsLog(QStringLiteral("no entries made"));
        Change.Label = NoEntriesMadeText;
        Change.Grid = TStandingsChange::GridCleared;
        return Change;
    }
    const int Race = OverallRaceNumber == 0 ? 1 : OverallRaceNumber;
    const int Row = OverallRaces->RacePointer.GetValue(Race);
    LogTextNumber(UpdateName, QStringLiteral("Overall: "), Race);
    LogTextNumber(UpdateName, QStringLiteral("Race data: "), Row);
    if (Row == 0) {
        CurrentStandingsLog(QStringLiteral("meeting concluded"));
        Change.Label = MeetingFinishedText;
        Change.Grid = TStandingsChange::GridCleared;
        return Change;
    }
    const bool Racing = RaceRunningState == RUNNING_RACE;
    CurrentStandingsLog(QStringLiteral("Task: ") + (Racing ? QStringLiteral("R") : QStringLiteral("N")));
    const int Round = OverallRaceNumber == 0 ? 0 : OverallRaces->RoundNo.GetValue(OverallRaceNumber);
    const int FirstFinal = NumberOfHeatRounds + 1;
    const bool Legs = ChkWithLegs(Row);
    const QString ClassName = RaceData->Name.GetValue(Row);

    if (!Racing) {
        if (Round > FirstFinal && Legs) {
            Change.Label = ClassName + QLatin1Char(' ') +
                           ConvertGroup(ClassName, RaceData->Group.GetValue(Row), RaceData->Method.GetValue(Row), Round,
                                        RaceData->SuperPole.GetValue(Row), false);
            Change.Caption = CurrentCombinedCaption;
        } else {
            Change.Label = ClassName;
            Change.Caption = CurrentQualifyingCaption;
        }
        CurrentStandingsLog(QStringLiteral("Caption: ") + *Change.Label);
        if (HeadingsOnly)
            return Change;
        if (!GatherStandings(Row, Round, FirstFinal, Legs)) {
            StandingsBaseGathered = false;
            CurrentStandingsLog(QStringLiteral("=== ERROR gathering failed, standings left as they were"));
            return Change;
        }
        TakeBase();
    } else {
        if (!StandingsBaseGathered || !StandingsDriversCopy || !StandingsMatchCopy) {
            // Nothing was gathered before this race: the class with an empty grid until the next
            // update outside a race gathers it.
            CurrentStandingsLog(QStringLiteral("=== ERROR no standings gathered before the race"));
            Change.Label = ClassName;
            Change.Grid = TStandingsChange::GridCleared;
            return Change;
        }
        CopyBaseBack();
        AddInEstimates(Round);
    }

    if (!RankStandings(Row, Round, FirstFinal, Legs, Racing)) {
        CurrentStandingsLog(QStringLiteral("=== ERROR combining failed, standings left as they were"));
        return Change;
    }
    FillRows(Change, Row, Round, FirstFinal, Racing);
    return Change;
}

void SetupCurrentResults()
{
    RecordBoundaryCall(QStringLiteral("SetupCurrentResults"));
    LogEnter(QStringLiteral("SetupCurrentResults"));
    const auto Exit = qScopeGuard([] { LogExit(QStringLiteral("SetupCurrentResults")); });
    StandingsDrivers.reset();
    StandingsMatch.reset();
    StandingsDriversCopy.reset();
    StandingsMatchCopy.reset();
    StandingsBaseGathered = false;
    // Opened again while open (the link restarted): the old window goes rather than stay beside
    // the new one with nothing updating it.
    CloseCurrentResultsWindow();
    if (!LivePreferences || !LivePreferences->CurrentQualifyingList)
        return;
    StandingsMatchCopy = std::make_unique<TResizeMatchDriverInfo>();
    StandingsDriversCopy = std::make_unique<TResizeTempDriver>();
    OpenCurrentResultsWindow();
}

void ShutdownCurrentResults()
{
    RecordBoundaryCall(QStringLiteral("ShutdownCurrentResults"));
    LogEnter(QStringLiteral("ShutdownCurrentResults"));
    CloseCurrentResultsWindow();
    StandingsDriversCopy.reset();
    StandingsMatchCopy.reset();
    StandingsDrivers.reset();
    StandingsMatch.reset();
    StandingsBaseGathered = false;
    if (LivePreferences && LivePreferences->MultipleMonitorsDisplayCurrent)
        ShutdownMultipleMonitorCurrentResults();
    LogExit(QStringLiteral("ShutdownCurrentResults"));
}

void UpdateCurrentResults(bool HeadingsOnly)
{
    RecordBoundaryCall(UpdateName, HeadingsOnly);
    if (!LivePreferences || !LivePreferences->CurrentQualifyingList || !CurrentResultsWindowOpen())
        return;
    if (StandingsUpdateActive) {
        CurrentStandingsLog(QStringLiteral("=== ERROR Already active!"));
        return;
    }
    StandingsUpdateActive = true;
    const auto Done = qScopeGuard([] { StandingsUpdateActive = false; });
    LogEnter(UpdateName);
    const auto Exit = qScopeGuard([] { LogExit(UpdateName); });
    const TStandingsChange Change = WorkOutCurrentStandings(HeadingsOnly);
    // Shown only while the window is still open.
    if (!ShowStandingsInWindow(Change))
        return;
    if (Change.Grid != TStandingsChange::GridKept)
        UpdateMultipleMonitorCurrentResults();
}

void SetupMultipleMonitorCurrentResults()
{
    LogEnter(QStringLiteral("SetupMultipleMonitorCurrentResults"));
    if (LivePreferences && LivePreferences->CurrentQualifyingList && LivePreferences->MultipleMonitorsDisplayCurrent)
        OpenMultipleMonitorCurrentResultsWindow();
    LogExit(QStringLiteral("SetupMultipleMonitorCurrentResults"));
}

void ShutdownMultipleMonitorCurrentResults()
{
    LogEnter(QStringLiteral("ShutdownMultipleMonitorCurrentResults"));
    CloseMultipleMonitorCurrentResultsWindow();
    LogExit(QStringLiteral("ShutdownMultipleMonitorCurrentResults"));
}

void UpdateMultipleMonitorCurrentResults()
{
    if (!LivePreferences || !LivePreferences->CurrentQualifyingList || !LivePreferences->MultipleMonitorsDisplayCurrent)
        return;
    CopyCurrentResultsToMultipleMonitor();
}
