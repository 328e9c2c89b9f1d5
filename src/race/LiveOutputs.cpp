/*
 * Passes each lap outcome to the live outputs and puts stored race results on the further main
 * screens. Results travel by file number: the public calls check the settings,
 * DisplayMultipleMonitorsResults records the number as latest or previous, and ShowResultsOn loads
 * that file for one screen. The two recorded numbers are shared state that decides what a later
 * refresh redraws, so they must change in step with the grids.
 */
#include "race/LiveOutputs.h"

#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "progression/MeetingProgress.h"
#include "progression/NextRaceGrid.h"
#include "progression/RaceResultFile.h"
#include "race/MultipleMonitors.h"
#include "race/RaceState.h"

#include <memory>

namespace {

const QString ResultsName = QStringLiteral("DisplayMultipleMonitorsResults");

} // namespace

void AnnounceLap(const TLapOutcome& Lap)
{
    ShowLapOnScreen(Lap);
    SavePracticeLap(Lap);
    AddHistoryLine(Lap);
    SendLapToRaceMonitor(Lap);
}

void MultipleMonitorsShowNextRaceGrid()
{
    if (LivePreferences == nullptr || !MainScreenWanted(true, *LivePreferences))
        return;
    if (ShowNextRaceGridPanelOnSimpleMainScreen())
        DisplayNextRaceGrid();
}

namespace {

// The results of file Number on the simple or normal main screen's results grid (Latest) or
// previous-results grid.
void ShowResultsOn(bool Simple, uint16_t FileNumber, bool Latest)
{
    if (!FurtherMainScreenOpen(Simple) || FileNumber == 0 || CheckMeetingOver(0) == 3 || LivePreferences == nullptr)
        return;
    // The race is read from its file at each call and freed on return, so a refresh after a
    // correction shows the stored values.
    std::unique_ptr<TResizeRunRace> Race;
    const QString FileName = RaceResultFileName(SaveDirectory, FileNumber);
    // A file that does not load leaves the grid as it was.
    if (!LoadRaceResult(Race, FileName, false, false) || !Race) {
        LogText(ResultsName, QStringLiteral("cannot load ") + FileName);
        return;
    }
    ShowResultsOnFurtherMainScreen(Simple, MonitorResults(*Race, *LivePreferences), Latest);
}

// Results go to the further main screens at all.
bool MonitorResultsWanted(const TPreferences& P)
{
    return (P.MultipleMonitorsNormalRace || P.MultipleMonitorsSimpleRace) && P.MultipleMonitorsCutDownMain
           && P.MultipleMonitorsResults;
}

} // namespace

void MultipleMonitorsResultsClosed(uint16_t FileNumber)
{
    if (LivePreferences == nullptr || !MonitorResultsWanted(*LivePreferences))
        return;
    // This must come before the latest number is overwritten below. With 7 as latest, closing race
    // 8 makes 7 the previous; then 8 is shown as latest and 7 as previous. When the display is
    // delayed, the latest number stays 7 as well.
    MultipleMonitorsPreviousResultNumber = MultipleMonitorsLastResultNumber;
    if (LivePreferences->MultipleMonitorsDelayResults && CheckMeetingOver(0) != 3) {
        AddStatusBarMessage(QStringLiteral("Multiple Monitor display of results delayed ... "), QString());
        return;
    }
    const uint16_t Previous = MultipleMonitorsPreviousResultNumber;
    DisplayMultipleMonitorsResults(FileNumber, true);
    // A previous number of 0 shows nothing and leaves that grid as it is.
    DisplayMultipleMonitorsResults(Previous, false);
}

void RefreshMultipleMonitorsResults(uint16_t FileNumber)
{
    if (LivePreferences == nullptr || !MonitorResultsWanted(*LivePreferences) || FileNumber == 0)
        return;
    if (FileNumber == MultipleMonitorsLastResultNumber)
        DisplayMultipleMonitorsResults(FileNumber, true);
    // Not an else: while results are delayed both numbers can name the same file, and then both
    // grids need redrawing.
    if (FileNumber == MultipleMonitorsPreviousResultNumber)
        DisplayMultipleMonitorsResults(FileNumber, false);
}

void ShowDelayedMultipleMonitorsResults()
{
    if (LivePreferences == nullptr || !LivePreferences->MultipleMonitorsDelayResults || DelayedPrintResultFile.isEmpty())
        return;
    const TPreferences& P = *LivePreferences;
    if (!P.MultipleMonitorsCutDownMain || !P.MultipleMonitorsResults)
        return;
    if (P.MultipleMonitorsNormalRace) {
        AddStatusBarMessage(QStringLiteral("Displaying Multiple Monitor delayed results ... "), QString());
        MultipleMonitorsLastResultNumber = ResultSaveNumber;
        ShowResultsOn(false, ResultSaveNumber, true);
    }
    if (P.MultipleMonitorsSimpleRace) {
        AddStatusBarMessage(QStringLiteral("Displaying Multiple Monitor delayed results ... "), QString());
        ShowResultsOn(true, MultipleMonitorsPreviousResultNumber, false);
    }
}

void DisplayMultipleMonitorsResults(uint16_t FileNumber, bool Latest)
{
    LogText(ResultsName, ResultsName + QLatin1Char(',') + QString::number(FileNumber) + QLatin1Char(',')
                             + (Latest ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    if (FileNumber == 0)
        return;
    // The number is kept before anything is shown, even if the screen is closed or the file does
    // not load, so RefreshMultipleMonitorsResults can still match it later. A file number of 0 has
    // already returned and never replaces a kept one.
    if (Latest)
        MultipleMonitorsLastResultNumber = FileNumber;
    else
        MultipleMonitorsPreviousResultNumber = FileNumber;
    for (const bool Simple : {false, true})
        ShowResultsOn(Simple, FileNumber, Latest);
}
