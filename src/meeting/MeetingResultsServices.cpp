/*
 * Builds the two callback tables through which the results and output routines reach functions in
 * the progression, race, setup and results layers. A function whose parameters fit its slot is
 * assigned as it is; the others go through a lambda that fixes the extra arguments or turns an
 * output parameter into a return value. The lambdas capture nothing, so state such as RaceData and
 * LivePreferences is read when a service is called, not when the table is built. Both functions
 * return a fresh table by value and store nothing: a table takes effect once it is installed,
 * which InstallMeetingRoutines does.
 */
#include "meeting/MeetingResultsServices.h"

#include "meeting/MeetingEntries.h"
#include "meeting/MeetingLoad.h"
#include "model/GlobalData.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/Preferences.h"
#include "progression/ClassGroups.h"
#include "progression/CommandGuard.h"
#include "resultswindow/ResultsWindowForm.h"
#include "progression/LapTimesAndCalls.h"
#include "progression/FinishingPositions.h"
#include "progression/MeetingProgress.h"
#include "progression/DriverEntries.h"
#include "progression/RaceResultFile.h"
#include "progression/RaceTexts.h"
#include "progression/RecordLookups.h"
#include "progression/RaceTimings.h"
#include "progression/Promotion.h"
#include "progression/Reseeding.h"
#include "race/MeetingEstimate.h"
#include "results/MeetingSummary.h"
#include "results/StoredResults.h"
#include "results/DriverPointScores.h"
#include "results/TrackRecords.h"
#include "setup/DriverDatabaseDialogs.h"
#include "setup/DriverDatabaseRecords.h"
#include "setup/DriverDatabaseOperations.h"
#include "setup/Frequencies.h"
#include "setup/TurnDialFrequency.h"
#include "race/MultipleMonitorMainForm.h"

TResultsServices MeetingLayerResultsServices()
{
    TResultsServices Services;
    // HeaderOnly is left to the caller, while the last argument is fixed to false. Race is a
    // reference to the caller's own pointer, so the loader can put a race in it; test the returned
    // value before using it.
    Services.LoadRaceResult = [](std::unique_ptr<TResizeRunRace>& Race, const QString& FileName, bool HeaderOnly) {
        return LoadRaceResult(Race, FileName, HeaderOnly, false);
    };
    // The fifth argument is fixed to false here, in the output table and in the setup services
    // alike, so the same arguments ask for the same driver list from all three.
    Services.GetDrivers = [](uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, bool IncludePromoted,
                             TResizeTempDriver& List, TResizeMatchDriverInfo& Match) {
        GetDrivers(Row, Mode, ExcludeSuperPole, IncludePromoted, false, List, Match);
    };
    Services.GetPos = [](TResizeRunRace& Race) { GetPos(0, false, false, &Race); };
    Services.GetFirstLap = [](TResizeRunRace* Race) { return GetFirstLap(Race); };
    Services.IsSuspectLap = IsSuspectLap;
    Services.IsEndOfRaceTimes = IsEndOfRaceTimes;
    Services.CheckIfRegraded = CheckIfRegraded;
    Services.FrequencyToNumber = FrequencyToNumber;
    Services.GetDriverTurnDialFrequency = GetDriverTurnDialFrequency;
    // The fifth argument is the super pole flag, as ConvertRaceGroup in the output table shows by
    // passing RaceData->SuperPole there. A caller of this service gives a class name and no race
    // row to look the flag up in, so it is false.
    Services.ConvertGroup = [](const QString& ClassName, QChar Group, QChar Method, int Round) {
        return ConvertGroup(ClassName, Group, Method, Round, false, false);
    };
    Services.CheckMeetingOver = CheckMeetingOver;
    Services.GetRecordClass = GetRecordClass;
    Services.GetFtdCls = GetFtdCls;
    Services.GetClass = GetClass;
    // FileName goes on as a non-const reference, so the save may change the caller's string. Use
    // the string as it stands after the call, not a copy taken before it.
    Services.SaveCorrectedRace = [](TResizeRunRace& Race, QString& FileName) { return ResaveStoredRace(Race, FileName); };
    Services.GetRoundDescription = GetRoundDescription;
    Services.DisplayResults = [](const QString& FileName, int SortMode, const QString& DriverName) {
        OpenResultsWindow(FileName, SortMode, DriverName);
    };
    // Translates the parts asked for by the results routines into GetRD's own bits, then has GetRD
    // rebuild them from the race result files. Track records and personal bests together give 4 |
    // 64 = 68.
    Services.RebuildResultLists = [](TResultListParts Parts) {
        // ReloadMeetingState has no row here, so rebuilding a list never asks GetRD for the
        // meeting state or the next race. A new list needs a row of its own, or its bit is dropped
        // without a word.
        const std::pair<TResultListParts, TMeetingReloadParts> Map[] = {{RebuildTrackRecords, ReloadTrackRecords},
                                                                        {RebuildFastestOfDay, ReloadFastestOfDay},
                                                                        {RebuildPersonalBests, ReloadPersonalBests},
                                                                        {RebuildPersonalBestsOfDay, ReloadPersonalBestsOfDay}};
        TMeetingReloadParts Reload = 0;
        for (const auto& [Part, Bit] : Map)
            if (Parts & Part)
                Reload |= Bit;
        uint16_t Newest = 0, SecondNewest = 0;
        // The two file numbers are required by GetRD but not used here. Quiet is false, so this
        // may show the wait box and ask the operator something; call the service only where a
        // dialog may open.
        GetRD(Reload, Newest, SecondNewest, false);
    };
    Services.SortByFastestLap = SortByFastestLap;
    Services.SortFT = SortFT;
    Services.SortQul = [](QChar Mode, QChar Kind, int Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List) {
        SortQul(Mode, Kind, false, Row, 0, 0, Match, List);
    };
    Services.GetDNQ = GetDNQ;
    // GetBetter delivers its text through the last parameter. Label starts empty, so the service
    // returns an empty string when nothing is written to it.
    Services.GetBetter = [](int Row, uint16_t Duration, uint16_t Slot, int32_t Laps, int32_t Time) {
        QString Label;
        GetBetter(Row, Duration, Slot, Laps, Time, Label);
        return Label;
    };
    Services.GetRaceTime = GetRaceTime;
    Services.ChkWithLegs = ChkWithLegs;
    return Services;
}

TOutputServices MeetingLayerOutputServices()
{
    TOutputServices Services;
    Services.LoadRaceResult = [](std::unique_ptr<TResizeRunRace>& Race, const QString& FileName) {
        return LoadRaceResult(Race, FileName, false, false);
    };
    Services.GetPos = [](TResizeRunRace& Race) { GetPos(0, false, false, &Race); };
    // The distance and speed settings are read on each call, so a changed preference shows in the
    // next text without installing the table again. LivePreferences must be set by then.
    Services.LapTimeText = [](int32_t Time, double LapDistance) {
        QString Text;
        RunRaceDisplayLapTime(1, Time, LivePreferences->DistanceInput, Text, LivePreferences->SpeedDisplay, LapDistance);
        return Text;
    };
    Services.ConvertGroup = [](const QString& ClassName, QChar Group, QChar Method, int Round) {
        return ConvertGroup(ClassName, Group, Method, Round, false, false);
    };
    Services.GetDriverTurnDialFrequency = GetDriverTurnDialFrequency;
    Services.SelectDatabaseFields = SelectDatabaseFields;
    Services.SortDatabase = SortDatabase;
    Services.DbFindDriver = DbFindDriver;
    Services.CheckCommandRequirement = [](QChar Letter, int Number) { return CheckCommandRequirement(Letter, Number); };
    Services.GetDrivers = [](uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, bool IncludePromoted,
                             TResizeTempDriver& List, TResizeMatchDriverInfo& Match) {
        GetDrivers(Row, Mode, ExcludeSuperPole, IncludePromoted, false, List, Match);
    };
    Services.GetResults = [](uint16_t Row, uint16_t Mode, uint16_t Parameter, TResizeMatchDriverInfo& Match,
                             TResizeTempDriver& List) { return GetResults(Row, Mode, Parameter, Match, List, false, false); };
    Services.SortQul = [](QChar Mode, QChar Kind, int Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List) {
        SortQul(Mode, Kind, false, Row, 0, 0, Match, List);
    };
    // Unlike ConvertGroup above, this takes a race row and looks up name, group, method and super
    // pole flag itself, so Row must be a valid row of RaceData at the time of the call.
    Services.ConvertRaceGroup = [](int Row, int Round) {
        return ConvertGroup(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row), RaceData->Method.GetValue(Row),
                            Round, RaceData->SuperPole.GetValue(Row), false);
    };
    Services.GetStartMethod = [](int OverallRace) { return GetStartMethod(nullptr, OverallRace); };
    Services.CalculateMeetingSchedule = [] {
        uint16_t RacesLeft = 0;
        // The estimate runs before the save, so what it changes in the entries gets into the file.
        // The number of races left is not used.
        CalculateEstimatedCompletion(true, RacesLeft, false);
        SaveEntries(false);
    };
    // The full summary is a guarded command of the main window; the presentation list is not.
    Services.RunSummaryCommand = [](QChar Mode) {
        // The requirement is checked for mode F alone; the other modes go straight to WriteSummary
        // without it. When it is refused, the command ends here and no summary is written.
        if (Mode == QLatin1Char('F') && !CheckCommandRequirement(QLatin1Char('E')))
            return;
        WriteSummary(Mode);
    };
    // Printing is one mode of the general point score routine: DPS_PRINT selects it, the name
    // arguments stay empty, and the caller's job is passed by address, so it stays the caller's.
    Services.PrintPointScoreTable = [](uint16_t Number, TPrintSystem& Job) {
        DpsUpdate(QChar(DPS_PRINT), Number, 0, QString(), QString(), &Job);
    };
    Services.PrintPersonalBestsList = [](TPrintSystem& Job) { UpdateTrackRecords(QChar(TRACK_RECORDS_PRINT), &Job); };
    Services.ShowTopTenOnMonitors = DisplayMultipleMonitorsTop10Qualifying;
    Services.ShowTopQualifiersOnMonitors = DisplayMultipleMonitorsTopQualifiers;
    return Services;
}
