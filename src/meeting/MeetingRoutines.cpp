/*
 * Connects the lower layers to the routines above them. Two adapter classes override the service
 * interfaces of meeting setup and of the transponder tests, mostly by forwarding to a free
 * function with some arguments fixed or reordered. InstallMeetingRoutines puts both adapters, the
 * results and output tables and several single hooks in place, and has to run before the lower
 * layers call through them. Each adapter is a single static object handed out by pointer, and both
 * work on the program's global meeting data. ReloadRestored is one of the installed hooks: it
 * reads a data file into memory again after a rollback.
 */
#include "meeting/MeetingRoutines.h"

#include "decoder/TransponderEmulation.h"
#include "decoder/TransponderTestServices.h"
#include "kit/tvTranslation.h"
#include "kit/tvVersion.h"
#include "meeting/ApplyPreferences.h"
#include "meeting/MeetingEntries.h"
#include "meeting/MeetingLoad.h"
#include "meeting/MeetingResultsServices.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "model/ShellServices.h"
#include "printouts/AfterRaceTasks.h"
#include "progression/ClassGroups.h"
#include "progression/ClassLimits.h"
#include "progression/CommandGuard.h"
#include "progression/DataFileDescriptions.h"
#include "progression/DriverNames.h"
#include "progression/GridMethods.h"
#include "progression/MeetingProgress.h"
#include "progression/RaceTimings.h"
#include "progression/DriverEntries.h"
#include "progression/RaceChooser.h"
#include "progression/LapTimesAndCalls.h"
#include "progression/RaceResultFile.h"
#include "progression/NextRaceDisplay.h"
#include "progression/NextRaceGrid.h"
#include "progression/RaceTexts.h"
#include "progression/RequestData.h"
#include "progression/RequestDialogs.h"
#include "progression/MeetingLookups.h"
#include "progression/Promotion.h"
#include "progression/Reseeding.h"
#include "progression/SetupWindows.h"
#include "progression/WebFolderCommands.h"
#include "output/PrintJob.h"
#include "output/RecordListings.h"
#include "race/Countdown.h"
#include "race/CurrentStandings.h"
#include "race/LiveOutputs.h"
#include "race/MultipleMonitors.h"
#include "progression/JumpToRace.h"
#include "race/MasterSlave.h"
#include "race/PracticeSessions.h"
#include "race/PracticeSessions.h"
#include "race/RaceMonitorFeed.h"
#include "race/RideScoreboard.h"
#include "race/MeetingEstimate.h"
#include "results/TrackRecords.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/MeetingSetupServices.h"
#include "setup/RaceRows.h"

namespace {

// What meeting setup calls of the layers above it.
class TMeetingLayerSetupServices : public TMeetingSetupServices {
public:
    // The opener is fetched once and the same copy is tested and called. While none is set, the
    // base class handles the request.
    void OpenPreferencesPage(const QString& PageCaption) override
    {
        if (const TPreferencesPageOpener Open = PreferencesPageOpener.Get())
            Open(PageCaption);
        else
            TMeetingSetupServices::OpenPreferencesPage(PageCaption);
    }
    // The leading :: matters in this and the following overrides: the member hides the free
    // function of the same name, so a plain InitEnt(ClearOnly) would call itself without end.
    void InitEnt(bool ClearOnly) override { ::InitEnt(ClearOnly); }
    bool LoadEntries(bool ClearOnly, const QString& Folder) override { return ::LoadEntries(ClearOnly, Folder); }
    bool SaveEntries() override { return ::SaveEntries(false); }
    bool SaveEntriesInFolder(const QString& Folder) override { return ::SaveEntries(false, Folder); }
    bool EntriesSaveRefused() override { return ::EntriesSaveRefused(); }
    bool SaveEntriesCopyInFolder(const QString& Folder) override { return ::SaveEntriesCopyInFolder(Folder); }
    // The flag separates this from SaveEntries above: true writes the temporary entries, false the
    // meeting's entries.
    bool SaveTemporaryEntries() override { return ::SaveEntries(true); }
    void LoadMeetingData(bool Quiet) override { ::LoadMeetingData(Quiet); }
    QString RoundDescription(int Round, QChar RaceMethod) override { return GetRoundDescription(Round, RaceMethod); }
    QString GetDataFileDescription(QChar Kind, uint16_t Number) override { return ::GetDataFileDescription(Kind, Number); }
    void SetDataFileDescription(const QString& Description, QChar Kind, uint16_t Number) override
    {
        ::SetDataFileDescription(Description, Kind, Number);
    }
    int CheckMeetingOver(int Tag) override { return ::CheckMeetingOver(Tag); }
    void CheckDriversOverClassMaximum() override { ::CheckDriversOverClassMaximum(); }
    void CleanOutHTMLviaLANFolder() override { ::CleanOutHTMLviaLANFolder(); }
    void UpdateCurrentResults(bool HeadingsOnly) override { ::UpdateCurrentResults(HeadingsOnly); }
    // The car limit is read from the live preferences on each call, so LivePreferences must be set
    // before this is used.
    void UpdateRIDE() override { ::UpdateRIDE(LivePreferences->MaximumCarsInRace); }
    void MultipleMonitorsShowNextRaceGrid() override { ::MultipleMonitorsShowNextRaceGrid(); }
    void ForgetMonitorResultRaces() override { ForgetMultipleMonitorResultRaces(); }
    // The main window's schedule command, which the boot hands to the meeting layer.
    void SetupMeetingSchedule() override
    {
        // With no routine set, the command does nothing; there is no fallback to the base class as
        // there is for the preferences page.
        if (const auto Recalculate = RecalculateScheduleRoutine.Get())
            Recalculate();
    }
    void MultipleMonitorsResultsClosed(uint16_t FileNumber) override { ::MultipleMonitorsResultsClosed(FileNumber); }
    void RefreshMonitorResults(uint16_t FileNumber) override { RefreshMultipleMonitorsResults(FileNumber); }
    void MoveDrs(int Position, uint16_t RaceRow, uint16_t Slot, QChar Letter, TResizeTempDriver* List) override
    {
        ::MoveDrs(Position, RaceRow, Slot, Letter, List);
    }
    QChar GetNextGroup(uint16_t Row) override { return ::GetNextGroup(Row); }
    void SetupGroupsForRace(uint16_t Row, bool Refresh) override { ::SetupGroupsForRace(Row, Refresh); }
    int GetClass(const QString& ClassName, QChar Group) override { return ::GetClass(ClassName, Group); }
    QString EnterDriverName(const QString& Prompt) override { return ::EnterDriverName(Prompt); }
    bool CheckCommandRequirement(QChar Letter, int Number) override { return ::CheckCommandRequirement(Letter, Number); }
    // The third argument is the header-only choice offered in the results table. It is false here,
    // so setup gets the whole race.
    bool LoadRaceResult(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName) override
    {
        return ::LoadRaceResult(Race, FileName, false, false);
    }
    QStringList SetResultsAside(const QString& Folder) override { return SetResultFilesAside(Folder); }
    QString GroupDisplay(int Row, int Round) override
    {
        return ConvertGroup(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row), RaceData->Method.GetValue(Row), Round,
                            RaceData->SuperPole.GetValue(Row), false);
    }
    uint16_t MaximumCarsInRace(int Row) override { return GetMaximumCarsInRace(Row); }
    // The race number is narrowed to 16 bits, so OverallRace must lie in 0 to 65535; 65537 would
    // ask for race 1.
    int EntryRaceTime(int OverallRace) override { return GetRaceTime(uint16_t(OverallRace), 0); }
    QChar EntryStartMethod(int OverallRace) override { return GetStartMethod(nullptr, OverallRace); }
    void SetupGridHeadings() override { ::SetupGridHeadings(); }
    void InitCalcGrids() override { ::InitCalcGrids(); }
    QList<int> GetRaceNumber(const QString& Options, int& Races) override
    {
        // 'L' asks for several races.
        TResizeInteger Chosen(0);
        // Chosen receives the rows picked, counted from 1, while the return value goes to the
        // caller through Races.
        const int Choice = ::GetRaceNumber(1, Options, Options.contains(QLatin1Char('L')), Chosen);
        // Races is written for a positive choice only. Otherwise it keeps the caller's value while
        // a list is still returned, so set Races beforehand and go by it, not by the list being
        // filled.
        if (Choice > 0)
            Races = Choice;
        QList<int> Rows;
        // At least one value is taken, even when Chosen has length 0. The rows move from counting
        // from 1 to counting from 0: with three rows chosen, Chosen 1 to 3 become list entries 0
        // to 2.
        for (int Index = 1; Index <= qMax(1, Chosen.GetLength()); ++Index)
            Rows << Chosen.GetValue(Index);
        // The closing 0 follows the last row, so three rows give four entries and the list never
        // has fewer than two. A caller that goes by the list's size must leave this entry out.
        Rows << 0;
        return Rows;
    }
    // Meeting setup never offers the output destinations with the round.
    int GetRound(int Round, const QString& Options) override { return ::GetRound(Round, Options, false); }
    QString WhatDateTime(const QString& Prompt, const QString& Start) override { return ::WhatDateTime(Prompt, Start); }
    void CheckMeetingSchedule() override { ::CheckMeetingSchedule(); }
    void SetupCountdownBeeps(int32_t RemainingMs, bool UseNow) override { ::SetupCountdownBeeps(RemainingMs, UseNow); }
    void TransferFileMasterSlave(QChar Kind, int Option) override { ::TransferFileMasterSlave(Kind, Option); }
    // ClassNumber comes last here but third in the free function. Name and Nationality are both
    // strings, so the compiler would not notice if those two were swapped.
    void RaceMonitorSendCompetitor(const QString& Number, int Transponder, const QString& Name,
                                   const QString& Nationality, int ClassNumber) override
    {
        ::RaceMonitorSendCompetitor(Number, Transponder, ClassNumber, Name, Nationality);
    }
    // Specs moves from last place to third in the call. All three texts are strings, so a wrong
    // order would compile and send them in each other's place.
    void RaceMonitorSendCompetitorExt(const QString& Number, int Slot, const QString& Name, const QString& Extra,
                                      const QString& Specs) override
    {
        ::RaceMonitorSendCompetitorExt(Number, Slot, Specs, Name, Extra);
    }
    void RaceMonitorSendClass(int ClassNumber, const QString& Name) override { ::RaceMonitorSendClass(ClassNumber, Name); }
    void RaceMonitorSendRun(int Run, const QString& Description) override { ::RaceMonitorSendRun(Run, Description); }
    void GetDrivers(uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, bool IncludePromoted, TResizeTempDriver& List,
                    TResizeMatchDriverInfo& Match) override
    {
        ::GetDrivers(Row, Mode, ExcludeSuperPole, IncludePromoted, false, List, Match);
    }
    void PutBackDrivers(QChar Mode, int Round, bool KeepFlags, int SeedingMode, TResizeTempDriver& List,
                        TResizeMatchDriverInfo& Match, const TResizeInteger& Counts) override
    {
        ::PutBackDrivers(Mode, Round, KeepFlags, SeedingMode, List, Match, Counts);
    }
    void DeleteEmptyMatchedRaces(const TResizeMatchDriverInfo& Match) override { ::DeleteEmptyMatchedRaces(Match); }
    // Renaming is a guarded command: when the requirement is refused, ChangeName is not called and
    // the caller is told nothing.
    void ChangeDriverName() override
    {
        if (::CheckCommandRequirement(QLatin1Char('E')))
            ::ChangeName();
    }
    bool CheckEntryChangingEvent(const QString& Caption, const QString& Question) override
    {
        return ::CheckEntryChangingEvent(Caption, Question);
    }
    void ShowAddedPracticeCar(int Car) override { ::ShowAddedPracticeCar(Car); }
    void PromoteDrivers(int Run) override { ::PromoteDrivers(Run); }
    void PromoteDriversByTime(int Run) override { ::PromoteDriversByTime(Run); }
    void PromoteDriversFromSuperPole(int Run) override { ::PromoteDriversFromSuperPole(Run); }
    // FrequencyJob asks for the changes to go to the job held in FFrequencyJob, so
    // OpenFrequencyChangesJob has to come first. If no job is open, a null pointer goes on, just
    // as when FrequencyJob is false. The job stays owned by this object.
    int SortReplace(int Row, int Variant, bool FrequencyJob, int Round) override
    {
        return ::SortReplace(Row, false, false, Variant, FrequencyJob ? FFrequencyJob.get() : nullptr, Round);
    }
    // Opens the job that later SortReplace calls share until CloseFrequencyChangesJob. Close a
    // previous job first: assigning a new one destroys the old one without the PrinterClose call.
    // The result is false when no job was obtained, and FFrequencyJob is then empty.
    bool OpenFrequencyChangesJob(int Row) override
    {
        FFrequencyJob = OpenFrequencyChangesPrintJob(Row);
        return FFrequencyJob != nullptr;
    }
    void CloseFrequencyChangesJob() override
    {
        // PrinterClose needs the job still alive, so it comes before the reset. With no job open
        // both steps do nothing, so a second close or one after a failed open has no effect.
        if (FFrequencyJob)
            FFrequencyJob->PrinterClose(true);
        FFrequencyJob.reset();
    }
    bool RequestData(const QString& Prompt, const QString& Caption, QChar Kind, const TtvBinding& Value) override
    {
        return ::RequestData(Prompt, Caption, Kind, Value);
    }
    // The choice byte carries the re-scan box.
    QStringList WhatPracticeSession(const QString& Options, uint8_t& Choice) override
    {
        const TPracticeChoice Chosen = ::WhatPracticeSession(Options);
        // Choice becomes 1 or 0, and LoadPracticeSession turns it back into a flag. The caller
        // must hand the byte on unchanged between the two calls: a ticked box gives 1 here and
        // true there.
        Choice = Chosen.Rescan ? 1 : 0;
        return Chosen.Files;
    }
    bool LoadPracticeSession(TResizeRunRace& Race, const QString& Path, bool Add, uint8_t Choice) override
    {
        return ::LoadPracticeSession(Race, Path, Add, Choice != 0);
    }

private:
    // The "Frequency Changes" job open around a sort by results.
    std::unique_ptr<TPrintSystem> FFrequencyJob;
};

// What the transponder tests and the number collection call of the layers above the decoder.
class TMeetingLayerTransponderServices : public TTransponderTestServices {
public:
    bool CheckCommandRequirement(QChar Letter) override { return ::CheckCommandRequirement(Letter); }
    int32_t CountdownRemaining() override { return GetCountdownRemaining(false); }
    void StartCountdown(int32_t Seconds) override { ::StartCountdown(Seconds, false); }
    void DelayCountdown() override { ::DelayCountdown(true); }
    bool SaveEntries() override { return ::SaveEntries(false); }
    void DisplayNextRaceGrid() override { ::DisplayNextRaceGrid(); }
    void RefreshMeetingScreen() override { ::RefreshMeetingScreen(false); }
    // The round comes from the current race, OverallRaceNumber, whichever Row is asked for; only
    // the class, group, method and super pole flag belong to Row.
    QString RaceGroupText(int Row) override
    {
        return ConvertGroup(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row), RaceData->Method.GetValue(Row),
                            OverallRaces->RoundNo.GetValue(OverallRaceNumber), RaceData->SuperPole.GetValue(Row), false);
    }
    QString RaceTitle(int OverallRace) override { return NextRaceTitle(OverallRace); }
    bool OpenPreferencesPage(const QString& PageCaption) override
    {
        // True means that an opener was set and called, not that the operator changed anything.
        // Without an opener, the base class gives the answer.
        const TPreferencesPageOpener Open = PreferencesPageOpener.Get();
        if (!Open)
            return TTransponderTestServices::OpenPreferencesPage(PageCaption);
        Open(PageCaption);
        return true;
    }
    void CancelPreferences() override
    {
        const TPreferencesCanceller Cancel = PreferencesCanceller.Get();
        if (!Cancel)
            return TTransponderTestServices::CancelPreferences();
        Cancel();
    }
    bool SelectedSetupDriver(int& RaceRow, int& Slot) override
    {
        // One snapshot supplies the row, the slot and the window state, so they belong to the same
        // moment. RaceRow and Slot are written even when the result is false, so use them only on
        // true: with the window open, row 3 and slot 0 give false.
        const TSetupWindowsState State = SetupWindowsState();
        RaceRow = State.SelectedRaceRow;
        Slot = State.SelectedSlot;
        return State.SetupMeetingsOpen && RaceRow > 0 && Slot > 0;
    }
    // The row and slot are not used: the whole meeting screen is refreshed, with the flag true
    // where RefreshMeetingScreen above passes false.
    void ShowCollectedDriver(int, int) override { ::RefreshMeetingScreen(true); }
};

}  // namespace

// Both seams stand outside the unnamed namespace so that other units can fill them. The adapters
// fetch their content on each call, so an opener or canceller set later is picked up without
// installing anything again.
TSeam<TPreferencesPageOpener> PreferencesPageOpener;
TSeam<TPreferencesCanceller> PreferencesCanceller;

// The object is made on the first call and lives until the program ends, so the pointer must not
// be deleted. Each call returns the same object, which keeps an open frequency job reachable from
// one call to the next.
TMeetingSetupServices* MeetingLayerSetupServices()
{
    static TMeetingLayerSetupServices Services;
    return &Services;
}

// Ownership is as for MeetingLayerSetupServices: one static object, made on first use and not to
// be deleted by the caller.
TTransponderTestServices* MeetingLayerTransponderServices()
{
    static TMeetingLayerTransponderServices Services;
    return &Services;
}

// Run this at start-up, before meeting setup, the transponder tests or the results and output
// routines are used. It does not fill PreferencesPageOpener, PreferencesCanceller or
// RecalculateScheduleRoutine; until those are set, the adapters fall back to their base class or
// do nothing.
void InstallMeetingRoutines()
{
    ApplyPreferencesRoutine.Set(ApplyPreferencesToGlobals);
    ReloadRestoredRoutine.Set(ReloadRestored);
    SetMeetingSetupServices(MeetingLayerSetupServices());
    SetTransponderTestServices(MeetingLayerTransponderServices());
    SetResultsServices(MeetingLayerResultsServices());
    SetOutputServices(MeetingLayerOutputServices());
    SlaveRaceChange.Set(TellSlaveToChangeRace);
    // The two routines are matched by position, printing first and sorting second, so their order
    // must follow the members of the hook's type. The lambda is there to narrow the row to the 16
    // bits PrintPracticeSession is given.
    AfterRacePractice.Set({[](QChar Mode, int Row) { PrintPracticeSession(Mode, uint16_t(Row)); }, AutoSortPracticeClasses});
}

// Brings memory into line with a data file that a rollback has restored. Kind selects the data;
// Number counts for the preferences only. A kind without a case leaves memory as it is, so new
// data held in memory needs a case here, or the program would go on with the old values.
void ReloadRestored(QChar Kind, uint16_t Number)
{
    switch (Kind.unicode()) {
    case ROLLBACK_DATABASE:
        LoadDatabase(false, false);
        // The display is refreshed after the load, since the other way round it would still show
        // the records from before the rollback.
        DbRefreshDisplay();
        break;
    case ROLLBACK_ENTRIES:
        // Reads the entries of the open meeting's folder. LoadMeetingData, which also goes through
        // the race result files, is not called here.
        LoadEntries(true, SaveDirectory);
        break;
    case ROLLBACK_FASTEST_TIMES:
        LoadTrackRecords(true);
        break;
    // With set 3 current, a restored set 2 changes nothing here, while a restored set 3 is read
    // into the live settings. Before LivePreferences exists there is nothing to refresh, so the
    // case does nothing.
    case ROLLBACK_PREFERENCES:
        // Only the current set is in the live settings; a record loaded from another set reads
        // its restored file back itself.
        if (LivePreferences && Number == CurrentPreferenceNumber)
            LivePreferences->LoadFromDisk(Number, false);
        break;
    case ROLLBACK_LANGUAGE:
        // Runs the language setup again, with the version and release joined by a dot and the
        // folder of the preference files, so that the restored texts replace those in memory.
        LanguageTranslationSetup(ExeVersion + QLatin1Char('.') + ExeRelease, PreferenceFilesFolder);
        break;
    default:
        break;  // point scores and treasurer data are read when they are next needed
    }
}
