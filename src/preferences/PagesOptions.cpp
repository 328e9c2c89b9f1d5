/*
 * Describes the option pages as tables of bound controls and adds the behaviour that a table
 * cannot express. A page function returns the id, title, controls and form maker, and
 * OptionPreferencePages gathers them. The forms look up table controls by the names given in those
 * specs, so a name has to agree in both places. Handlers that react to a bound control first have
 * its value stored, then read the record. What has no binding, such as check lists, the password,
 * the link key and colour names, is written by the forms themselves, mostly from CopyBackUnbound.
 */
#include "preferences/PagesOptions.h"
#include "kit/tvColours.h"
#include "platform/GraphicsQt.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvDialogs.h"
#include "kit/tvCommon.h"
#include "kit/tvEdit.h"
#include "kit/tvListBox.h"
#include "kit/tvMessageTable.h"
#include "kit/tvSpinButton.h"
#include "kit/tvStringGrid.h"
#include "meeting/MeetingEntries.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "preferences/OptionPageRules.h"
#include "preferences/PagesPrinting.h"
#include "preferences/PagesRunning.h"
#include "progression/CommandGuard.h"
#include "race/MasterSlaveProtocol.h"
#include "progression/RequestDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Number of the sort shown on the heats sorting page, counted from 1. StoreExcluded writes under
// this number, so it may change only after the ticks of the sort being left have been stored.
int CurrentRegradeSort = 1;
// Colour set shown on the transponder colours page, counted from 1 like the list's captions. It is
// also the index into the colour and name arrays, whose element 0 the page does not use.
int SelectedColourSet = 1;

namespace {

QString T(const char* Text) { return QString::fromUtf8(Text); }


// Shared by the list for entry changing events and the one for deleting DNS drivers. ShowNote
// tests for the letter L, so that letter cannot change here alone.
const QList<TPrefListItem> PromptItems{Lettered("Prompt me first", 'A'), Lettered("Just do it anyway", 'D'),
                                       Lettered("Do nothing", 'L')};
const QList<TPrefListItem> MinsSecs{Lettered("Mins", 'M'), Lettered("Secs", 'S')};

// The names given here are the ones SetLimits looks for. An edit without its name would simply get
// no limits, with no error to show for it.
TPrefPageSpec RaceSizePage()
{
    return {231,
            T("Cars in a Race"),
            {PrefEdit(PF(MaximumCarsInRace), T("Maximum cars in any race group")).Named(T("OverallMaxEdit")),
             PrefEdit(PF(SortMaximumCars), T("When sorting, maximum cars in a race")).Named(T("SortMaxEdit")),
             PrefEdit(PF(SortMinimumCars), T("When sorting, minimum cars in a race")).Named(T("SortMinEdit")),
             PrefLink(T("Flags/Numbers"), 27), PrefLink(T("Sounds-Flags/Numbers"), 209)},
            MakerOf<TPreferencesRaceSizeForm>()};
}

// The table holds just the list and a caption. The check list of messages, whose length comes from
// the message table, is added below by the form.
TPrefPageSpec MessagesPage()
{
    return {120,
            T("Messages"),
            {PrefCombo(PF(MessagesOptionEntryChanging), T("Before \"entry changing\" events (e.g. Sorting, Promoting) "),
                       PromptItems)
                 .Named(T("EntryChangingComboBox")),
             PrefLabel(T("Messages shown as a dialog (unchecked: on the status bar)"))},
            MakerOf<TPreferencesDisplayMessagesForm>()};
}

TPrefPageSpec SchedulePage()
{
    TPrefPageSpec Spec{150, T("Gaps/Schedule"), {PrefCheck(PF(ScheduleEnforce), T("Enforce the schedule"))},
                       MakerOf<TPreferencesScheduleForm>()};
    // Element 0 of the gap and its unit belongs to the first race of a round. Elements 1 to 4,
    // added in the loop below, go with the four chosen rounds.
    Spec.Controls << PrefEdit(PF(GapBetweenRounds), T("Gap before the first race of a round")).At(0)
                  << PrefCombo(PF(GapBetweenRoundsMinsSecs), T("units"), MinsSecs).At(0);
    // List is both the array element and the number in the control's name, giving RoundComboBox1
    // to RoundComboBox4. The schedule form counts the same 1 to 4 to find them, so both loops have
    // to keep the same bounds.
    for (int List = 1; List <= 4; ++List) {
        Spec.Controls << PrefCombo(PF(GapBetweenRoundNum), T("Gap before round"), {TPrefListItem{T("(None)"), {}, {}}}).At(List).FromZero().Named(
                             QStringLiteral("RoundComboBox%1").arg(List))
                      << PrefEdit(PF(GapBetweenRounds), T("gap")).At(List)
                      << PrefCombo(PF(GapBetweenRoundsMinsSecs), T("units"), MinsSecs).At(List);
    }
    Spec.Controls << PrefEdit(PF(GapDefault), T("Default gap between races"))
                  << PrefCombo(PF(GapDefaultMins), T("units"), MinsSecs)
                  << PrefEdit(PF(ScheduleStartHour), T("Meeting start hour")).Range(0, 23)
                  << PrefEdit(PF(ScheduleStartMinute), T("Meeting start minute")).Range(0, 59)
                  << PrefEdit(PF(ScheduleMinimumGap), T("Minimum gap between races"))
                  << PrefCheck(PF(UseCountdownasStopWatch), T("Use the countdown as a stop watch"))
                  << PrefEdit(PF(FirstDayRounds), T("Rounds on the first day")).Range(0, 59);
    return Spec;
}

TPrefPageSpec MeetingStartEndPage()
{
    // The maker is left empty because the page needs nothing beyond its table.
    return {180,
            T("Meeting-Start/End"),
            {PrefCheck(PF(AutoSettingsBackup), T("Back up the settings automatically")),
             PrefCheck(PF(UseStartupWizard), T("Use the start-up wizard")),
             PrefCheck(PF(WarnIfNoTranTest), T("Warn if no transponder test was run")),
             PrefCheck(PF(WarnIfNoPrinterTest), T("Warn if no printer test was run")),
             PrefCheck(PF(AutoCreateWebFiles), T("Create the web files automatically")),
             PrefCombo(PF(AutoSummary), T("Summary at the end of the meeting"),
                       {Lettered("Both (Full, Presentation)", 'B'), Lettered("Full summary", 'F'),
                        Lettered("Presentation list", 'P'), Lettered("Full, with no DNQ checking, no FTDs", 'N'),
                        Lettered("Off", 'O')})},
            {}};
}

TPrefPageSpec OtherClassesPage()
{
    // Just the two check boxes are table controls; the editable list of class names and its
    // buttons come from the form.
    return {3,
            T("\"Other\" Classes"),
            {PrefCheck(PF(OtherClassesUseInDPS), T("Use \"Other\" classes in driver point scores")),
             PrefCheck(PF(OtherClassesUseInTR), T("Use \"Other\" classes in track records"))},
            MakerOf<TPreferencesOtherClassesForm>()};
}

TPrefPageSpec PracticePage()
{
    // The password for leaving practice is not in this table, because its stored value cannot be
    // shown or edited as text. The form adds a field for it.
    return {236,
            T("Practice"),
            {PrefCheck(PF(PracticeSearchEntries), T("Search the entries for unknown transponders")),
             PrefCheck(PF(PracticeSearchDatabase), T("Search the driver database for unknown transponders")),
             PrefCheck(PF(PracticeNoStoreIfUnmatched), T("Do not store laps of unmatched transponders")),
             PrefEdit(PF(CallPracticeTimesDecimal), T("Call lap times with decimals (decimal places)")),
             PrefEdit(PF(CallPracticeTimesMaxLap), T("Do not call laps longer than")),
             PrefEdit(PF(CallPracticeTimesMinLap), T("Do not call laps shorter than")),
             PrefEdit(PF(PracticeEstimateTime), T("Estimate the laps in a session of (minutes, 0: no estimate)")),
             PrefEdit(PF(PurgeSpeechQueueSize), T("Purge the speech queue above")),
             PrefCheck(PF(CallPracticeDriverName), T("Call the driver's name")),
             PrefCheck(PF(CallPracticeDriverName1stLap), T("Call the driver's name on the first lap")),
             PrefCheck(PF(CallPracticeLapTimes), T("Call lap times")),
             PrefEdit(PF(PracticeSortLapsNo), T("Sort by the best time over (laps)")),
             PrefCheck(PF(PracticeShowFastestLap), T("Show the fastest lap")),
             PrefEdit(PF(PracticeNumberClasses), T("Classes shown at once (number of classes)")),
             PrefCheck(PF(PracticeShowTempVoltage), T("Show temperature and voltage")),
             PrefCheck(PF(AutoPracticePrintSession), T("Print each session automatically")),
             PrefCheck(PF(AutoPracticePrintClass), T("Print each class automatically")),
             PrefCheck(PF(AutoPracticeAllLaps), T("Print all laps")),
             PrefCheck(PF(UseRaceScreenForControlledPractice), T("Use the race screen for controlled practice")),
             PrefCheck(PF(PracticeBestLapsConsecutive), T("Best laps are consecutive laps"))},
            MakerOf<TPreferencesPracticeForm>()};
}

// The speed trap distance and its unit label carry names because the form sets their decimals and
// text from the distance setting of the record.
TPrefPageSpec RaceDisplayPage()
{
    return {77,
            T("Display during race"),
            {PrefCheck(PF(DisplayEstimate), T("Display the estimate")),
             PrefCheck(PF(DisplayID), T("Display the ID")),
             PrefCheck(PF(DisplayConsistency), T("Display the consistency")),
             PrefEdit(PF(EstimateOnScreen), T("Estimate on screen until a car has no lap for (seconds, 0: always)")),
             PrefEdit(PF(LappingGap), T("Lapping gap")),
             PrefEdit(PF(LappingTime), T("Lapping time")),
             PrefCombo(PF(SortStaggeredRaces), T("Sort staggered races by"),
                       {Lettered("Estimated laps/times", 'E'), Lettered("Actual lap/times", 'N')}),
             PrefCombo(PF(RunRaceProgressDisplay), T("Race progress display"),
                       {Lettered("Horizontal", 'H'), Lettered("Vertical", 'V'), Lettered("None", 'N')}),
             PrefCheck(PF(RunRaceShowModally), T("Show the race screen modally")),
             PrefCheck(PF(ShowDriverCommentsInRace), T("Show drivers' comments in the race")),
             PrefLink(T("Settings and Text are as Printing Drivers' Comments"), 202),
             PrefCheck(PF(SpeedTrapUse), T("Use a speed trap")),
             PrefEdit(PF(SpeedTrapDistance), T("Speed trap distance")).Named(T("SpeedTrapDistanceEdit")),
             PrefLabel(T("metres")).Named(T("SpeedTrapUnitLabel")),
             PrefEdit(PF(SpeedTrapTime), T("Speed trap time")),
             PrefCheck(PF(SplitLapsRace), T("Split laps in the race")),
             PrefCheck(PF(FlashImprovers), T("Flash improvers")),
             PrefEdit(PF(FlashImproversInterval), T("Flash interval")),
             PrefCheck(PF(RIDEScoreboardUse), T("Use the RIDE scoreboard")),
             PrefCheck(PF(RIDEUseExtendedFeatures22), T("Use extended features")),
             PrefEdit(PF(RIDEScoreboardAtComPort), T("RIDE scoreboard COM port")).Range(1, 4),
             PrefEdit(PF(RIDESwapToGridSeconds), T("Swap to the grid after (seconds)")).Range(1, 0),
             PrefEdit(PF(CloseInRace1), T("Close in race: gaps up to (seconds, 0: off)")),
             PrefEdit(PF(CloseInRace2), T("Close in race: a gap changing by more than (milliseconds)")),
             PrefCheck(PF(RaceShowTempVoltage), T("Show temperature and voltage")),
             PrefCheck(PF(EstimatedNextLapPosition), T("Estimated next lap position"))},
            MakerOf<TPreferencesRaceDisplayForm>()};
}

// A range of 1 to 0 means at least 1 with no upper limit of its own: the form's check of the typed
// number takes a maximum of 0 as none. The three names are needed by the form to keep its
// explanation in step.
TPrefPageSpec StaggeredPage()
{
    return {205,
            T("IFMAR/Staggered Start"),
            {PrefCombo(PF(StaggeredMaxRelStartMethod), T("Maximum release start by"),
                       {Lettered("Laps", 'L'), Lettered("Time", 'T')})
                 .Named(T("MethodComboBox")),
             PrefCombo(PF(StaggeredMaxRelStartEffect), T("Effect"),
                       {Lettered("Force Start", 'S'), Lettered("Disqualify", 'D')})
                 .Named(T("EffectComboBox")),
             PrefEdit(PF(StaggeredMaxRelStartNo), T("Number")).Range(1, 0).Named(T("NumberEdit"))},
            MakerOf<TPreferencesRaceSettingsStaggeredForm>()};
}

// The controls for linking two computers are shown when OptionsMasterSlave is on, and the form
// hides its link key group by the same flag. In the Master/Slave list, number 1 stands for no
// link, which is the value SetupEnabling tests.
TPrefPageSpec StartPage()
{
    return {226,
            T("Start"),
            {PrefEdit(PF(RaceDelayStart1), T("Start delay from")).Range(2, 10),
             PrefEdit(PF(RaceDelayStart2), T("to")).Range(0, 10),
             PrefCombo(PF(RandomRaceStartBeeps), T("Beeps before a random start"),
                       {Numbered("Once a second", 1), Numbered("Twice a second", 2), Numbered("None", 3)}),
             PrefEdit(PF(Lap1Min), T("Minimum first lap")).WithDecimals(2),
             PrefLabel(T("Synchronising race starts between two computers"))
                 .ShownWhen(PF(OptionsMasterSlave))
                 .Named(T("MasterSlaveGroupLabel")),
             PrefCombo(PF(MasterSlaveOption), T("Master/Slave"),
                       {Numbered("Do not use Master/Slave", 1), Numbered("Use as a \"Master\"", 2),
                        Numbered("Use as a \"Slave\"", 3)})
                 .ShownWhen(PF(OptionsMasterSlave))
                 .Named(T("MasterSlaveComboBox")),
             PrefLabel(T("UDP port to be used")).ShownWhen(PF(OptionsMasterSlave)).Named(T("PortLabel")),
             PrefEdit(PF(MasterSlavePort), T("Port")).ShownWhen(PF(OptionsMasterSlave)).Named(T("PortEdit")),
             PrefCheck(PF(AMBrcMultiNetworkScan), T("Scan several networks")).ShownWhen(PF(OptionsMasterSlave)),
             PrefCheck(PF(MasterSlaveSyncEntries), T("Synchronise the entries")).ShownWhen(PF(OptionsMasterSlave)),
             PrefCheck(PF(MasterSlaveSyncPreferences), T("Synchronise the preferences"))
                 .ShownWhen(PF(OptionsMasterSlave))},
            MakerOf<TPreferencesRaceSettingsStartForm>()};
}

// Holds links alone, since the number of sorts varies from record to record and a fixed table
// cannot list them. The form builds the sort editor below.
TPrefPageSpec SortingHeatsPage()
{
    return {100,
            T("Qualifiers/Heats"),
            {PrefLink(T("Refer \"Sort during the round as each class is completed\""), 110),
             PrefLink(T("Finals Sorting method"), 22)},
            MakerOf<TPreferencesSortingHeatsForm>()};
}

TPrefPageSpec SortingFinalsPage()
{
    // Other pages link here by the bare number 110, the heats sorting page above and the heats
    // combining page among them, so a new id has to be carried to those links.
    return {110,
            T("Mains/Finals"),
            {PrefCheck(PF(SortDuringRound), T("Sort during the round as each class is completed")),
             PrefEdit(PF(SortMaximumRaces), T("Maximum races to sort")),
             PrefCombo(PF(GroupOrderForFinals), T("Group order for finals"),
                       {Lettered("Ascending A..C", 'N'), Lettered("Descending C..A", 'R'), Lettered("User settable", 'U')}),
             PrefCheck(PF(UseBestFitForFinals), T("Use best fit for finals")),
             PrefCheck(PF(KeepFlagsAfterSorting), T("Keep flags after sorting")),
             PrefCombo(PF(DeleteDNSDrivers), T("Delete DNS drivers"), PromptItems),
             PrefCheck(PF(PreviewSortBeforeSaving), T("Preview the sort before saving")),
             PrefLink(T("If sorting is set to Combined Result, sort will use Combined Qualifiers setup"), 20),
             PrefLink(T("For settings to control auto sorting, see Before \"entry changing\" events (e.g. Sorting, "
                        "Promoting) "),
                      120)},
            MakerOf<TPreferencesSortingFinalsForm>()};
}

TPrefPageSpec SortingRoundsPage()
{
    return {245, T("Rounds"), {PrefCheck(PF(SortRegrades), T("Sort regrades"))}, {}};
}

// Uses the form of the race size page for its SetLimits: the number of volunteers to call may not
// exceed the maximum number of cars.
TPrefPageSpec AfterRacePage()
{
    return {80,
            T("After race"),
            {PrefCheck(PF(CallReturnTransponders), T("Call to return transponders")),
             PrefCheck(PF(CallNextRaceMarshals), T("Call the next race's marshals")),
             PrefCheck(PF(CallRaceResults), T("Call the race results")),
             PrefEdit(PF(CallRaceResultsNo), T("Number of results to call")),
             PrefCheck(PF(CallRaceResultsLaps), T("Call the laps with the results")),
             PrefCheck(PF(CallQualifyingPlaces), T("Call qualifying places")),
             PrefEdit(PF(CallVolunteerMarshals), T("Volunteer marshals to call")).Named(T("VolunteerEdit")),
             PrefCheck(PF(CallVolunteerNoFlag), T("Call volunteers without flags"))},
            MakerOf<TPreferencesRaceSizeForm>()};
}

// Made with the race size form too, so that PositionsNoEdit is held to the maximum number of cars.
TPrefPageSpec AutoCallingPage()
{
    return {241,
            T("Auto Calling In Races"),
            {PrefCombo(PF(AutoCallRacePosnUsing), T("Call positions using"),
                       {Lettered("Pos'ns and Estimate (secs)", 'E'), Lettered("Pos'ns and Estimate (mins/secs)", 'P'),
                        Lettered("Pos'ns and Laps", 'L'), Lettered("Just Pos'ns", 'J')}),
             PrefEdit(PF(AutoCallRacePositions1), T("Call positions every")).Range(0, 999),
             PrefEdit(PF(AutoCallRacePositions2), T("and")).Range(0, 999),
             PrefEdit(PF(AutoCallLeaderGaps1), T("Call leader gaps every")).Range(0, 999),
             PrefEdit(PF(AutoCallLeaderGaps2), T("and")).Range(0, 999),
             PrefEdit(PF(CallStopInRace), T("Stop calling in the race after")).Range(0, 999),
             PrefEdit(PF(AutoCallRacePositionsNo), T("Positions to call")).Named(T("PositionsNoEdit")),
             PrefEdit(PF(CallStandardRemaining1), T("Call the time remaining at")).Range(0, 999),
             PrefEdit(PF(CallStandardRemaining2), T("and")).Range(0, 999),
             PrefCheck(PF(NeverCallPosnsUnderStagd), T("Never call positions under staggered starts")),
             PrefCheck(PF(NeverCallLast10UnderStagd), T("Never call the last 10 under staggered starts")),
             PrefCheck(PF(CallRaceSoundsInLaps), T("Call race sounds in laps"))},
            MakerOf<TPreferencesRaceSizeForm>()};
}

TPrefPageSpec CallNextRacePage()
{
    return {229,
            T("Calling Next race, Calling Grids"),
            {PrefEdit(PF(CallNextRaceMaxGap), T("Maximum gap")).Range(0, 99),
             PrefEdit(PF(CallNextRaceThisMins), T("Call this race at (mins)")).Range(0, 99),
             PrefEdit(PF(CallNextRaceThisSecs), T("secs")).Range(0, 59),
             PrefEdit(PF(CallNextRaceBeforeMins), T("Call the next race before (mins)")).Range(0, 99),
             PrefEdit(PF(CallNextRaceBeforeSecs), T("secs")).Range(0, 59),
             PrefCheck(PF(CallNextRaceDrivers), T("Call the next race's drivers")),
             PrefEdit(PF(CallResultsOpenMins), T("Call while results open (mins)")).Range(0, 99),
             PrefEdit(PF(CallResultsOpenSecs), T("secs")).Range(0, 59),
             PrefCheck(PF(GridCallAfterRace), T("Call the grid after the race")),
             PrefEdit(PF(GridCallAtToRaceMins), T("Call the grid before the race (mins)")).Range(0, 99),
             PrefEdit(PF(GridCallAtToRaceSecs), T("secs")).Range(0, 59),
             PrefCheck(PF(GridCallForFinals), T("Call grids for finals"))},
            {}};
}

// The name CommentsNoEdit lets SetLimits hold the number of comments between 1 and the maximum
// number of cars.
TPrefPageSpec CommentsPage()
{
    return {83,
            T("Driver \"Comments\""),
            {PrefEdit(PF(CallRaceCommentsNo), T("Comments to call")).Named(T("CommentsNoEdit")),
             PrefCheck(PF(CallResultsDSQ), T("DSQ")), PrefCheck(PF(CallResultsTR), T("TR")),
             PrefCheck(PF(CallResultsFTD), T("FTD")), PrefCheck(PF(CallResultsPB), T("PB")),
             PrefCheck(PF(CallResultsPBD), T("PBD")), PrefCheck(PF(CallResultsDNF), T("DNF")),
             PrefLink(T("To change the speech used to call the above \"comments\""), 221)},
            MakerOf<TPreferencesRaceSizeForm>()};
}

// Both sirens bind elements 1 and 2 of their own array, one edit to an element. PositionsNoEdit is
// also a name on the auto calling page, for another field; the two do not clash, because a form
// searches its own controls.
TPrefPageSpec StartLapsPage()
{
    return {235,
            T("Start Race, Calling Laps"),
            {PrefEdit(PF(SoundSirenBeforeRace1), T("Siren #1 at")).At(1),
             PrefEdit(PF(SoundSirenBeforeRace1), T("secs and")).At(2),
             PrefEdit(PF(SoundSirenBeforeRace2), T("Siren #2 at")).At(1),
             PrefEdit(PF(SoundSirenBeforeRace2), T("secs and")).At(2),
             PrefCheck(PF(UseRaceReadySound), T("Use the race ready sound")),
             PrefCheck(PF(SoundBeepsAfterFinish), T("Beeps after the finish")),
             PrefCheck(PF(SoundBeepsUseFlags), T("Beeps use flags")),
             PrefCheck(PF(CallRacePositionsEachLap), T("Call race positions each lap")),
             PrefCheck(PF(CallIfDriversBestLapInRace), T("Call a driver's best lap in the race")),
             PrefCheck(PF(CallIfBestLapInRace), T("Call the best lap in the race")),
             PrefCombo(PF(SoundCallLapping), T("Call lapping by"),
                       {Lettered("Flags/Numbers", 'F'), Lettered("Names", 'N'), Lettered("Do not call", 'D')}),
             PrefCheck(PF(NeverCallLappingUnderStagd), T("Never call lapping under staggered starts")),
             PrefEdit(PF(CallRacePositionsNo), T("Positions to call")).Named(T("PositionsNoEdit")),
             PrefLink(T("Options are the same as \"After Race\" calling"), 80),
             PrefCheck(PF(CallQualifyingAllLaps), T("Call qualifying on all laps")),
             PrefCheck(PF(CallQualifyingBest), T("Call the best qualifying")),
             PrefEdit(PF(DoNotCallBeforeStagd), T("Do not call before (staggered)")).Range(0, 999),
             PrefCheck(PF(CallLapDiscarded), T("Call a discarded lap")),
             PrefCheck(PF(CallRaceComments), T("Call race comments")),
             PrefCheck(PF(OnlyCallChangedComments), T("Only call changed comments")),
             PrefCombo(PF(CallStaggeredFirstLap), T("First lap under staggered starts"),
                       {Lettered("Never call first lap under IFMAR/Staggered Starts", 'N'),
                        Lettered("Always call using beeps", 'B'), Lettered("Always call using names", 'A'),
                        Lettered("Call using beeps but only uncalled starts", 'U'),
                        Lettered("Call using names but only uncalled starts", 'E')}),
             PrefCheck(PF(CallGridFirstLap), T("Call the grid's first lap")),
             PrefEdit(PF(CallFastestLapTimesDecimal), T("Call fastest lap times with decimals (decimal places)")),
             PrefCheck(PF(RecallCheckedDriversInQuickTest), T("Recall checked drivers in the quick test")),
             PrefEdit(PF(CallUncheckedInQuickAt), T("Call unchecked drivers in the quick test at")),
             PrefCheck(PF(CallWarnInvalidInQuickTest), T("Warn of invalid transponders in the quick test")),
             PrefLink(T("Speech text"), 221), PrefLink(T("Siren Speech settings"), 211)},
            MakerOf<TPreferencesRaceSizeForm>()};
}

TPrefPageSpec CallDriversPage()
{
    return {230,
            T("Using Driver Names"),
            {PrefCheck(PF(SoundConfirmEntry), T("Confirm entries")), PrefCheck(PF(SoundCallGrids), T("Call grids")),
             PrefCheck(PF(SoundCallStaggered), T("Call staggered starts")),
             PrefCheck(PF(SoundCallRaceFinish), T("Call the race finish")),
             PrefCheck(PF(CallDriversUsingID1), T("Call drivers using their ID"))},
            {}};
}

// The locked form disables this whole table while the transponders are in use.
TPrefPageSpec TranspondersGeneralPage()
{
    return {196,
            T("General Settings"),
            {PrefCombo(PF(RaceInputMethod), T("Race input method"),
                       {Lettered("Keyboard (1-9,0 keys)", 'K'), Lettered("MyLaps PureRC4 via Network", '4'),
                        Lettered("MyLaps RC3/RC4Hybrid via Network", 'N'), Lettered("AMBrc via serial", 'A'),
                        Lettered("AMB20 Serial (Old style)/KO", 'S')}),
             PrefSpin(PF(TransponderPort), T("COM port"), 1, 4)},
            MakerOf<TPreferencesTranspondersLockedForm>()};
}

// The form looks for SetsEdit to follow a typed number and for SetsEditSpin to follow the arrows,
// so both lookups depend on the name given here.
TPrefPageSpec TranspondersColoursPage()
{
    return {240,
            T("Colours"),
            {PrefCheck(PF(TransponderRestartSwap), T("Restart swaps transponders")).Named(T("RestartSwapCheckBox")),
             PrefCheck(PF(TransponderRestartDuringFinals), T("Restart during finals")),
             PrefSpin(PF(TransponderAColoursNum), T("Number of colour sets"), 0, 99).Named(T("SetsEdit"))},
            MakerOf<TPreferencesTranspondersColoursForm>()};
}

// The locked form tests for id 193 to choose the wording of its note, so the number appears in
// both places.
TPrefPageSpec TranspondersInterfacePage()
{
    return {193,
            T("Interface"),
            {PrefEdit(PF(TransponderHitsMin), T("Minimum hits")), PrefEdit(PF(TransponderHitsMax), T("Maximum hits")),
             PrefEdit(PF(TransponderTicksMin), T("Minimum ticks")),
             PrefEdit(PF(TransponderBeep), T("Beep")).Range(0, 100), PrefEdit(PF(TransponderIrq), T("IRQ")).Range(0, 9)},
            MakerOf<TPreferencesTranspondersLockedForm>()};
}

// Gives null when the page has no control of that name or when it is not a TtvEdit. That lets
// SetLimits run on pages that have just some of the names.
TtvEdit* EditNamed(const TPreferencePageForm& Page, const char* Name)
{
    return qobject_cast<TtvEdit*>(Page.FindControl(QString::fromLatin1(Name)));
}

// Needed after a control's format or list has changed, since its first binding was made with the
// old one. The control's position in the table finds its spec; a control outside the table gives
// -1 and is left alone.
void BindAgain(TPreferencePageForm& Page, QWidget* Control)
{
    const int Position = int(Page.TableControls().indexOf(Control));
    if (Position >= 0)
        BindPreferenceControl(Control, Page.Spec().Controls.at(Position), Page.Prefs());
}

}  // namespace

// A page becomes known through its call in this list, so a new page function has to be added here
// as well.
TPrefPageTable OptionPreferencePages()
{
    return {RaceSizePage(),       MessagesPage(),       SchedulePage(),         MeetingStartEndPage(),
            OtherClassesPage(),   PracticePage(),       RaceDisplayPage(),      StaggeredPage(),
            StartPage(),          SortingHeatsPage(),   SortingFinalsPage(),    SortingRoundsPage(),
            AfterRacePage(),      AutoCallingPage(),    CallNextRacePage(),     CommentsPage(),
            StartLapsPage(),      CallDriversPage(),    TranspondersGeneralPage(), TranspondersColoursPage(),
            TranspondersInterfacePage()};
}

// ---- Cars in a Race, and the sound pages whose counts it bounds ----

void TPreferencesRaceSizeForm::SetLimits()
{
    // Read afresh on each call, because on the race size page the maximum itself can change while
    // the form is open.
    const int Maximum = Prefs().MaximumCarsInRace;
    const auto Limit = [this](const char* Name, int Min, int Max) {
        if (TtvEdit* Edit = EditNamed(*this, Name)) {
            Edit->SetMinValue(Min);
            Edit->SetMaxValue(Max);
        }
    };
    // The maximum of 0 stands for no upper limit. This edit sets the bound that the others follow.
    Limit("OverallMaxEdit", 1, 0);
    Limit("SortMaxEdit", 1, Maximum);
    // The minimum for sorting stays one below the overall maximum: with 12 cars it may run from 0
    // to 11.
    Limit("SortMinEdit", 0, std::max(0, Maximum - 1));
    Limit("VolunteerEdit", 0, Maximum);
    Limit("PositionsNoEdit", 0, Maximum);
    Limit("CommentsNoEdit", 1, Maximum);
}

void TPreferencesRaceSizeForm::PageCreated()
{
    // Limits are set on whichever page uses this form. The exit handler is connected just where
    // the overall maximum can be edited.
    SetLimits();
    if (TtvEdit* Edit = EditNamed(*this, "OverallMaxEdit"))
        connect(Edit, &TtvEdit::Exited, this, [this] { OverallMaxEditExit(); });
}

void TPreferencesRaceSizeForm::OverallMaxEditExit()
{
    // The maximum being edited is compared with the one in force, to report drivers that the new
    // one would leave out. Without live preferences there is nothing to compare with.
    if (LivePreferences != nullptr)
        ReportDriversBeyondLimit(Prefs().MaximumCarsInRace, LivePreferences->MaximumCarsInRace);
    // The new maximum moves the other limits at once: lowering it from 12 to 10 lets the sort
    // minimum go no higher than 9.
    SetLimits();
}

// ---- Messages ----

void TPreferencesDisplayMessagesForm::PageCreated()
{
    NoteLabel = new QLabel(T("NOTE: the program will NOT automatically sort nor promote, the user will need to do this."),
                           HolderPanel()->widget());
    NoteLabel->setObjectName(T("NoteLabel"));
    AddBelowTable(*this, NoteLabel);
    MessagesCheckListBox = new TtvCheckListBox(HolderPanel()->widget());
    MessagesCheckListBox->setObjectName(T("MessagesCheckListBox"));
    MessagesCheckListBox->setMinimumHeight(400);
    // The list is in sorted order, so a line's position says nothing about its message number.
    // ItemNumbers receives the numbers in the same order and leads from position back to message.
    for (const TMessageItem& Item : SortedDialogMessageItems()) {
        MessagesCheckListBox->AddItem(Item.Text, Prefs().DialogDisplays.GetValue(Item.Number));
        ItemNumbers.append(Item.Number);
    }
    AddBelowTable(*this, MessagesCheckListBox);
    // Connected after the list has been filled, so that the ticks set while filling do not mark
    // the form as changed.
    connect(MessagesCheckListBox, &QListWidget::itemChanged, this, [this] { SetFormAsChanged(); });
    if (auto* Combo = qobject_cast<TtvComboBox*>(FindControl(T("EntryChangingComboBox"))))
        connect(Combo, &QComboBox::activated, this, [this, Combo] {
            // Closing the list stores the choice, and ShowNote reads the record, so the order
            // matters: the other way round the note would follow the previous choice.
            Combo->Close();
            ShowNote();
        });
    ShowNote();
}

// L is the Do nothing entry of PromptItems, the one choice under which the note holds true.
void TPreferencesDisplayMessagesForm::ShowNote() { NoteLabel->setVisible(Prefs().MessagesOptionEntryChanging == u'L'); }

// Position 0 may be message 35, say, in which case the first tick goes to element 35. The ticks
// reach the record here and not as they are made.
void TPreferencesDisplayMessagesForm::CopyBackUnbound()
{
    for (int Position = 0; Position < ItemNumbers.size(); ++Position)
        Prefs().DialogDisplays.SetValue(ItemNumbers.at(Position), MessagesCheckListBox->Checked(Position));
}

// ---- Gaps/Schedule ----

void TPreferencesScheduleForm::PageCreated()
{
    for (int List = 1; List <= 4; ++List) {
        auto* Combo = qobject_cast<TtvComboBox*>(FindControl(QStringLiteral("RoundComboBox%1").arg(List)));
        if (Combo == nullptr)
            continue;
        // The spec gave the list a lone (None) entry as a placeholder. It is replaced by the
        // rounds and the control bound again, because the stored round could not be found among
        // the old entries.
        Combo->ClearItems();
        FillRoundList(Combo, u'E');
        BindAgain(*this, Combo);
    }
}

// ---- "Other" Classes ----

void TPreferencesOtherClassesForm::PageCreated()
{
    QWidget* Holder = HolderPanel()->widget();
    DPSSpecClsStringGrid = MakePageGrid(Holder, T("DPSSpecClsStringGrid"), 2, 0, 1);
    DPSSpecClsStringGrid->setMinimumHeight(200);
    // The list grows by a click on its last row, as by the line menu.
    DPSSpecClsStringGrid->SetAutoIncreaseRows(true);
    ClassEdit = MakeCellEdit(DPSSpecClsStringGrid, T("ClassEdit"));
    DPSSpecClsStringGrid->OnDrawLine = [this](int Line) { DPSSpecClsStringGridDrawLine(Line); };
    DPSSpecClsStringGrid->OnDeleteLine = [this](int Line) { DPSSpecClsStringGridDeleteLine(Line); };
    DPSSpecClsStringGrid->OnCellEditor = [this](TtvStringGrid*, int, int Line, QWidget*& Ctrl1, QWidget*&) {
        ClassEdit->Setup(PF(DPSInitAltClasses).Bind(Prefs(), Line + 1, -1, -1), TV_DEFAULT_VALUE);
        Ctrl1 = ClassEdit;
    };
    AddBelowTable(*this, DPSSpecClsStringGrid);
    auto* Buttons = new QWidget(Holder);
    auto* Row = new QHBoxLayout(Buttons);
    AddButton = new QPushButton(T("Add"), Buttons);
    OverrideButton = new QPushButton(T("Override"), Buttons);
    UpdateButton = new QPushButton(T("Update"), Buttons);
    AddButton->setObjectName(T("AddButton"));
    OverrideButton->setObjectName(T("OverrideButton"));
    UpdateButton->setObjectName(T("UpdateButton"));
    Row->addWidget(AddButton);
    Row->addWidget(OverrideButton);
    Row->addWidget(UpdateButton);
    Row->addStretch();
    AddBelowTable(*this, Buttons);
    connect(AddButton, &QPushButton::clicked, this, [this] { CopyFromDatabaseClick(); });
    connect(OverrideButton, &QPushButton::clicked, this, [this] { OverrideOtherLabelClick(); });
    connect(UpdateButton, &QPushButton::clicked, this, [this] { UpdateOtherLabelClick(); });
    // Comes last, when the draw callback that fills the lines is in place.
    ResetRows();
}

void TPreferencesOtherClassesForm::ResetRows()
{
    // Every class and a line for the next one.
    DPSSpecClsStringGrid->SetInitialAutoRows(Prefs().DPSInitAltClasses.GetLength() + 1);
}

void TPreferencesOtherClassesForm::DPSSpecClsStringGridDrawLine(int Row)
{
    DPSSpecClsStringGrid->SetRows(Row, {QString::number(Row + 1), Prefs().DPSInitAltClasses.GetValue(Row + 1)});
}

// Called before the class list is copied in either direction, so that a name still being typed
// takes part in the copy.
void TPreferencesOtherClassesForm::StoreEdit()
{
    if (ClassEdit->isVisible())
        ClassEdit->Close();
    ClassEdit->Flush();
}

void TPreferencesOtherClassesForm::DPSSpecClsStringGridDeleteLine(int Row)
{
    // The edit may be bound to the class being deleted or to one that is about to move up, so it
    // is flushed before the list changes under it.
    ClassEdit->Flush();
    Prefs().DPSInitAltClasses.Delete(Row + 1);
    ResetRows();
    SetFormAsChanged();
}

void TPreferencesOtherClassesForm::CopyFromDatabaseClick()
{
    if (!CheckCommandRequirement(u'B'))
        return;
    // With no driver database, or one without classes, the command ends here before the open edit
    // or the list is touched.
    if (DriverDatabase == nullptr || DriverDatabase->RaceClass.Name.GetLength() == 0)
        return;
    StoreEdit();
    // Copies from the database to the page and adds just the classes the list lacks, so the names
    // already there keep their places.
    const int Appended = AppendMissingClassesExact(Prefs().DPSInitAltClasses, DriverDatabase->RaceClass.Name);
    // The form is marked once per class added; when nothing was missing the loop does not run and
    // the form keeps its state.
    for (int Count = 0; Count < Appended; ++Count)
        SetFormAsChanged();
    ResetRows();
    DisplayDialog(20, DialogMessages[20]);
}

void TPreferencesOtherClassesForm::OverrideOtherLabelClick()
{
    if (!CheckCommandRequirement(u'E'))
        return;
    OtherClassNames->Clear();
    StoreEdit();
    if (Prefs().DPSInitAltClasses.GetLength() == 0)
        return;
    // The opposite direction to Add: the page's list goes out to OtherClassNames, which is not
    // part of the preference record. It is saved with the entries here and does not wait for the
    // page to be saved.
    Prefs().DPSInitAltClasses.CopyTo(OtherClassNames);
    SaveEntries(false);
    DisplayDialog(21, DialogMessages[21]);
}

void TPreferencesOtherClassesForm::UpdateOtherLabelClick()
{
    // Guarded by the same requirement as Override, since it also changes the entries and saves
    // them.
    if (!CheckCommandRequirement(u'E'))
        return;
    StoreEdit();
    if (Prefs().DPSInitAltClasses.GetLength() == 0)
        return;
    // Where Override replaces the names, this keeps those already in OtherClassNames and adds the
    // page's classes that are missing from it.
    AppendMissingClassesTrimmed(*OtherClassNames, Prefs().DPSInitAltClasses);
    SaveEntries(false);
    DisplayDialog(21, DialogMessages[21]);
}

// ---- Practice ----

namespace {
// Stands in the field for a password that is set. CopyBackUnbound compares with it to see whether
// the field was left as it was.
const QString PasswordMask = QStringLiteral("********");
}

void TPreferencesPracticeForm::PageCreated()
{
    auto* Caption = new QLabel(T("Password to exit practice"), HolderPanel()->widget());
    PasswordEdit = new QLineEdit(HolderPanel()->widget());
    PasswordEdit->setObjectName(T("ExitPracticePasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordEdit->setMaximumWidth(300);
    // The stored value is a hash: only whether one is set is shown.
    PasswordEdit->setText(Prefs().ExitPracticePassword.isEmpty() ? QString() : PasswordMask);
    // textEdited comes from typing and not from setText, so putting the mask into the field does
    // not mark the form as changed.
    connect(PasswordEdit, &QLineEdit::textEdited, this, [this] { SetFormAsChanged(); });
    AddBelowTable(*this, Caption);
    AddBelowTable(*this, PasswordEdit);
}

void TPreferencesPracticeForm::CopyBackUnbound()
{
    const QString Text = PasswordEdit->text();
    // Finding the mask still there means the stored password stays. Without this test the eight
    // asterisks would be hashed and become the new password. The rule needs a password to be set;
    // with none stored, whatever stands in the field is taken as typed.
    if (!Prefs().ExitPracticePassword.isEmpty() && Text == PasswordMask)
        return;
    Prefs().SetExitPracticePassword(Text);
    // The typed text is swapped for the mask, so a second copy back finds the field unchanged and
    // does not store again.
    PasswordEdit->setText(Text.isEmpty() ? QString() : PasswordMask);
}

// ---- Display during race ----

void TPreferencesRaceDisplayForm::PageCreated()
{
    const QChar Input = Prefs().DistanceInput;
    if (TtvEdit* Edit = EditNamed(*this, "SpeedTrapDistanceEdit")) {
        // The decimals depend on the distance setting, which the table cannot express. The edit
        // was already bound with its former format, so it is bound again to show the value with
        // the right number of places.
        Edit->SetFormatDecimal(uint8_t(SpeedTrapDecimals(Input)));
        BindAgain(*this, Edit);
    }
    if (auto* Unit = qobject_cast<QLabel*>(FindControl(T("SpeedTrapUnitLabel"))))
        Unit->setText(SpeedTrapUnit(Input));
}

// ---- IFMAR/Staggered Start ----

void TPreferencesRaceSettingsStaggeredForm::PageCreated()
{
    ExplanationLabel = new QLabel(HolderPanel()->widget());
    ExplanationLabel->setObjectName(T("ExplanationLabel"));
    ExplanationLabel->setWordWrap(true);
    AddBelowTable(*this, ExplanationLabel);
    for (const char* Name : {"MethodComboBox", "EffectComboBox"}) {
        if (auto* Combo = qobject_cast<TtvComboBox*>(FindControl(QString::fromLatin1(Name))))
            connect(Combo, &QComboBox::activated, this, [this, Combo] {
                // The choice has to be in the record before the explanation is made from it.
                Combo->Close();
                DisplayExplanation();
            });
    }
    // The explanation follows the number as it is typed: a number the edit would keep is stored
    // first. A text it would correct (empty, below the range) waits for the edit to be left,
    // which corrects it, stores it and explains it.
    if (TtvEdit* Number = EditNamed(*this, "NumberEdit")) {
        connect(Number, &QLineEdit::textEdited, this, [this, Number](const QString& Text) {
            bool IsNumber = false;
            // With a minimum of 1 and no maximum, 12 is stored at once, while an empty text, 0 and
            // letters are left for the exit handler. The bound 0xFFFF turns away numbers above
            // 65535.
            const int Value = Text.trimmed().toInt(&IsNumber);
            if (ControlsReadOnly() || !IsNumber || Value < Number->MinValue() || Value > 0xFFFF
                || (Number->MaxValue() > 0 && Value > Number->MaxValue()))
                return;
            // Stored before the explanation is rebuilt, because that reads the number from the
            // record and not from the edit.
            Number->SetValue(Text);
            DisplayExplanation();
        });
        // Covers the texts the handler above passed over: by now the edit has corrected and stored
        // them.
        connect(Number, &TtvEdit::Exited, this, [this] { DisplayExplanation(); });
    }
    DisplayExplanation();
}

// Works from the three stored fields alone, so a caller has to store a control's value before
// calling it.
void TPreferencesRaceSettingsStaggeredForm::DisplayExplanation()
{
    ExplanationLabel->setText(StaggeredExplanation(Prefs().StaggeredMaxRelStartMethod, Prefs().StaggeredMaxRelStartNo,
                                                   Prefs().StaggeredMaxRelStartEffect));
}

// ---- Race settings > Start ----

void TPreferencesRaceSettingsStartForm::PageCreated()
{
    if (auto* Combo = qobject_cast<TtvComboBox*>(FindControl(T("MasterSlaveComboBox"))))
        connect(Combo, &QComboBox::activated, this, [this, Combo] {
            // Stores the chosen number first, as SetupEnabling reads MasterSlaveOption from the
            // record.
            Combo->Close();
            SetFormAsChanged();
            SetupEnabling();
        });
    // The link key has no field in the table, so its controls are made here. One parent widget
    // lets the whole group be hidden or disabled with a single call.
    LinkKeyGroup = new QWidget(HolderPanel()->widget());
    LinkKeyGroup->setObjectName(T("LinkKeyGroup"));
    auto* Column = new QVBoxLayout(LinkKeyGroup);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->addWidget(new QLabel(T("Master/Slave link key (the same on both PCs)"), LinkKeyGroup));
    auto* Row = new QHBoxLayout;
    LinkKeyEdit = new QLineEdit(LinkKeyGroup);
    LinkKeyEdit->setObjectName(T("LinkKeyEdit"));
    LinkKeyEdit->setEchoMode(QLineEdit::Password);
    LinkKeyEdit->setMaximumWidth(360);
    LinkKeyEdit->setText(ShownMasterSlaveKey());
    GenerateKeyButton = new QPushButton(T("Generate"), LinkKeyGroup);
    GenerateKeyButton->setObjectName(T("GenerateKeyButton"));
    ShowKeyCheckBox = new QCheckBox(T("Show"), LinkKeyGroup);
    ShowKeyCheckBox->setObjectName(T("ShowKeyCheckBox"));
    Row->addWidget(LinkKeyEdit);
    Row->addWidget(GenerateKeyButton);
    Row->addWidget(ShowKeyCheckBox);
    Row->addStretch();
    Column->addLayout(Row);
    auto* Note = new QLabel(T("Without a key the link does not start. Versions of Tarvex without a link key cannot "
                              "take part in the link."),
                            LinkKeyGroup);
    Note->setWordWrap(true);
    Column->addWidget(Note);
    AddBelowTable(*this, LinkKeyGroup);
    // Hidden under the same flag that governs the linked controls of the table, so the key does
    // not stand alone on a page without them.
    LinkKeyGroup->setVisible(Prefs().OptionsMasterSlave);
    connect(LinkKeyEdit, &QLineEdit::textEdited, this, [this] { SetFormAsChanged(); });
    connect(GenerateKeyButton, &QPushButton::clicked, this, [this] { GenerateKeyClick(); });
    connect(ShowKeyCheckBox, &QCheckBox::toggled, this, [this](bool Shown) {
        // Just the way the text is drawn changes; the key in the edit and the changed state of the
        // form stay as they are.
        LinkKeyEdit->setEchoMode(Shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    SetupEnabling();
}

void TPreferencesRaceSettingsStartForm::GenerateKeyClick()
{
    // setText does not raise textEdited, so the form has to be marked as changed by hand. The new
    // key is merely in the edit until CopyBackUnbound takes it.
    LinkKeyEdit->setText(GenerateMasterSlaveKey());
    SetFormAsChanged();
}

void TPreferencesRaceSettingsStartForm::CopyBackUnbound()
{
    // Blanks around a pasted key are dropped before the comparison, so they do not count as a new
    // key. A key equal to the one shown ends the method without setting a pending one.
    const QString Key = LinkKeyEdit->text().trimmed();
    if (Key == ShownMasterSlaveKey())
        return;
    // An emptied field is not a faulty key: it skips the check and is passed on as an empty one,
    // which is how a key is removed.
    const QString Problem = Key.isEmpty() ? QString() : MasterSlaveKeyProblem(Key);
    if (!Problem.isEmpty()) {
        // The key in use stays; the operator is told why the typed one was not taken.
        PopupError(Problem);
        LinkKeyEdit->setText(ShownMasterSlaveKey());
        return;
    }
    SetPendingMasterSlaveKey(Key);
}

void TPreferencesRaceSettingsStartForm::SetupEnabling()
{
    // Option 1 is the entry for not using the link; 2 and 3 are master and slave. The key group,
    // the port label and the four fields below are thus enabled for 2 and 3 and greyed for 1.
    const int Option = Prefs().MasterSlaveOption;
    const bool Used = Option != 1;
    if (LinkKeyGroup != nullptr)
        LinkKeyGroup->setEnabled(Used);
    if (auto* Label = qobject_cast<QLabel*>(FindControl(T("PortLabel")))) {
        // The caption changes with the role, so it is set again on each call along with the
        // enabling.
        Label->setText(MasterSlavePortCaption(Option));
        Label->setEnabled(Used);
    }
    for (const TPrefFieldRef* Field : {&PF(MasterSlavePort), &PF(AMBrcMultiNetworkScan), &PF(MasterSlaveSyncEntries),
                                    &PF(MasterSlaveSyncPreferences)}) {
        for (int Position = 0; Position < Spec().Controls.size(); ++Position) {
            // The controls are found by the address of their field, as the check boxes were given
            // no names. The position in the spec is also the position in TableControls.
            if (Spec().Controls.at(Position).Field == Field)
                TableControls().at(Position)->setEnabled(Used);
        }
    }
}

// ---- Sorting > Qualifiers/Heats ----

namespace {

// Round n becomes the item at position n - 1, and the code that reads the ticks back relies on
// that. The callback supplies the stored tick, which lets the heats page ask by sort and round and
// the finals page by round alone.
void FillExcludedRounds(TtvCheckListBox* List, const std::function<bool(int)>& Excluded)
{
    List->clear();
    const QString Word = LivePreferences ? LivePreferences->DescriptionMeetingRound : QString();
    for (int Round = 1; Round <= NumberOfHeatRounds; ++Round)
        List->AddItem(T("exclude ") + Word + T(": ") + QString::number(Round), Excluded(Round));
}

}  // namespace

void TPreferencesSortingHeatsForm::PageCreated()
{
    // A page starts on the first sort, whatever an earlier page left in the shared variable.
    CurrentRegradeSort = 1;
    QWidget* Holder = HolderPanel()->widget();
    SortListComboBox = new TtvComboBox(Holder);
    SortListComboBox->setObjectName(T("SortListComboBox"));
    AddBelowTable(*this, SortListComboBox);
    NoSortsLabel = new QLabel(T("There are no sorts currently in force."), Holder);
    NoSortsLabel->setObjectName(T("NoSortsLabel"));
    AddBelowTable(*this, NoSortsLabel);

    // Holds the controls of one sort, so that they can be hidden together when there is no sort to
    // edit.
    SortGroup = new QWidget(Holder);
    SortGroup->setObjectName(T("SortGroup"));
    auto* Column = new QVBoxLayout(SortGroup);
    SortGroupCaption = new QLabel(SortGroup);
    RoundComboBox = new TtvComboBox(SortGroup);
    RoundComboBox->setObjectName(T("RoundComboBox"));
    ExcludedCheckListBox = new TtvCheckListBox(SortGroup);
    ExcludedCheckListBox->setObjectName(T("ExcludedCheckListBox"));
    MethodComboBox = new TtvComboBox(SortGroup);
    MethodComboBox->setObjectName(T("MethodComboBox"));
    DeleteButton = new QPushButton(T("Delete this sort"), SortGroup);
    DeleteButton->setObjectName(T("DeleteButton"));
    Column->addWidget(SortGroupCaption);
    Column->addWidget(new QLabel(T("Sort before"), SortGroup));
    Column->addWidget(RoundComboBox);
    Column->addWidget(ExcludedCheckListBox);
    Column->addWidget(new QLabel(T("Replace using"), SortGroup));
    Column->addWidget(MethodComboBox);
    // The order of these captions has to match the Fields array in SetupSortHeats, which binds the
    // boxes by their position in SortChecks. Swapping two here alone would store a tick in the
    // wrong field.
    for (const char* Caption : {"Sort in groups", "Use random", "Replace using the dirt track method"}) {
        auto* Check = new TtvCheckBox(SortGroup);
        Check->setText(T(Caption));
        Column->addWidget(Check);
        SortChecks.append(Check);
    }
    Column->addWidget(DeleteButton);
    AddBelowTable(*this, SortGroup);

    // activated comes from a choice by the user and not from setCurrentIndex, so refilling the
    // list in SetupSortHeats does not lead back into SortListChange.
    connect(SortListComboBox, &QComboBox::activated, this, [this](int Position) { SortListChange(Position); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteSortClick(); });
    connect(ExcludedCheckListBox, &QListWidget::itemChanged, this, [this] {
        // Refilling the check list changes its items too; the flag keeps that from counting as an
        // edit.
        if (!FFilling)
            SetFormAsChanged();
    });
    SetupSortHeats();
}

void TPreferencesSortingHeatsForm::SetupSortHeats()
{
    FFilling = true;
    NoSortsLabel->hide();
    const int Count = RegradeSortCount(Prefs());
    // The chosen position is kept over the refill. A list that is still empty reports -1, which
    // becomes 0, the first sort.
    const int Keep = std::max(0, SortListComboBox->currentIndex());
    SortListComboBox->clear();
    for (int Sort = 1; Sort <= Count; ++Sort)
        SortListComboBox->addItem(T("Sort number: ") + QString::number(Sort));
    // This entry follows the sorts, so its position equals their number. With 2 sorts it is at 2;
    // once chosen, a third sort is appended, the refill keeps position 2, and that is now sort 3.
    SortListComboBox->addItem(T("Create new sort"));
    SortListComboBox->setCurrentIndex(std::min(Keep, Count));
    const int Selected = SortListComboBox->currentIndex();
    // The editor is shown when the position names an existing sort. With no sorts the list has
    // just the entry for a new one, and the group gives way to the label.
    if (Count > 0 && Selected < Count) {
        CurrentRegradeSort = Selected + 1;
        const int K = CurrentRegradeSort;
        SortGroupCaption->setText(T("Sort number: ") + QString::number(K));
        SortGroup->show();
        RoundComboBox->ClearItems();
        FillRoundList(RoundComboBox, u'X');
        RoundComboBox->SetVariableType(TV_COMBOBOX_NUMBER_INDEX);
        // The first entry stands for round 2, as position 0 gets the number 2 and position 3 the
        // number 5: a sort before round 1 is not offered. The numbers are set before Setup, which
        // needs them to find the stored round.
        for (int Position = 0; Position < RoundComboBox->count(); ++Position)
            RoundComboBox->SetNumberIndex(Position, Position + 2);
        RoundComboBox->Setup(PF(SortHeatsBeforeRoundNumbers).Bind(Prefs(), K, -1, -1), TV_DEFAULT_VALUE);
        FillExcludedRounds(ExcludedCheckListBox,
                           [this, K](int Round) { return Prefs().SortHeatsExcludedRounds.GetValue(K, Round) != 0; });
        MethodComboBox->ClearItems();
        MethodComboBox->addItem(T("Best Fit"));
        MethodComboBox->addItem(T("Finals"));
        MethodComboBox->SetVariableType(TV_COMBOBOX_CHAR_INDEX);
        MethodComboBox->SetCharIndex(0, u'B');
        MethodComboBox->SetCharIndex(1, u'F');
        MethodComboBox->Setup(PF(RegradedRoundSortMethod).Bind(Prefs(), K, -1, -1), TV_DEFAULT_VALUE);
        // In the order of the check boxes made in PageCreated; the loop pairs them by index, and
        // its 3 is the length of both.
        const TPrefFieldRef* Fields[] = {&PF(RegradedSortInGroups), &PF(RegradedUseRandom), &PF(ReplaceUsingDirtTrackMethod)};
        for (int Index = 0; Index < 3; ++Index)
            static_cast<TtvCheckBox*>(SortChecks.at(Index))->Setup(Fields[Index]->Bind(Prefs(), K, -1, -1), TV_CHECKBOX_BOOLEAN);
    } else {
        SortGroup->hide();
        // An empty check list makes StoreExcluded return at once, so no ticks are written while no
        // sort is shown.
        ExcludedCheckListBox->clear();
        NoSortsLabel->show();
    }
    FFilling = false;
}

// Writes the ticks under CurrentRegradeSort, so it has to run while that still names the sort
// whose ticks are in the list. An empty list or a record without sorts has nothing to store.
void TPreferencesSortingHeatsForm::StoreExcluded()
{
    if (ExcludedCheckListBox->count() == 0 || RegradeSortCount(Prefs()) == 0)
        return;
    RoundComboBox->Close();
    MethodComboBox->Close();
    // Rounds count from 1 and list items from 0. The ticks are kept as 1 and 0, where filling the
    // list takes anything but 0 as excluded.
    for (int Round = 1; Round <= ExcludedCheckListBox->count(); ++Round)
        Prefs().SortHeatsExcludedRounds.SetValue(CurrentRegradeSort, Round, ExcludedCheckListBox->Checked(Round - 1) ? 1 : 0);
}

void TPreferencesSortingHeatsForm::SortListChange(int Position)
{
    // Comes first, while CurrentRegradeSort is still the sort being left; SetupSortHeats below
    // moves it to the chosen one and fills the list with other ticks.
    StoreExcluded();
    SortListComboBox->setCurrentIndex(Position);
    // The last entry is the one for a new sort. The sort is appended before the refill, so the
    // same position then shows it.
    if (Position == SortListComboBox->count() - 1)
        AppendRegradeSort(Prefs());
    SetupSortHeats();
    SetFormAsChanged();
}

void TPreferencesSortingHeatsForm::DeleteSortClick()
{
    DeleteRegradeSort(Prefs(), CurrentRegradeSort);
    // The ticks belong to the deleted sort, so they are dropped and cannot be stored under the
    // number that another sort may now have.
    ExcludedCheckListBox->clear();
    SetFormAsChanged();
    SetupSortHeats();
}

void TPreferencesSortingHeatsForm::CopyBackUnbound()
{
    // The bound controls look after themselves; the ticks of the sort on show are the part left to
    // store. The other sorts had theirs stored when the choice moved on.
    if (GetFormHasChanged())
        StoreExcluded();
}

// ---- Sorting > Mains/Finals ----

void TPreferencesSortingFinalsForm::PageCreated()
{
    ExcludedCheckListBox = new TtvCheckListBox(HolderPanel()->widget());
    ExcludedCheckListBox->setObjectName(T("ExcludedCheckListBox"));
    // One tick per round for the finals as a whole, unlike the heats page, where a tick belongs to
    // a sort and a round.
    FillExcludedRounds(ExcludedCheckListBox, [this](int Round) { return Prefs().SortFinalsExcludedRounds.GetValue(Round); });
    AddBelowTable(*this, ExcludedCheckListBox);
    // The connection follows the filling, so the stored ticks put in above do not mark the form,
    // and CopyBackUnbound leaves an untouched page alone.
    connect(ExcludedCheckListBox, &QListWidget::itemChanged, this, [this] { SetFormAsChanged(); });
}

void TPreferencesSortingFinalsForm::CopyBackUnbound()
{
    if (!GetFormHasChanged())
        return;
    // Round n is read from item n - 1, the order in which FillExcludedRounds added them.
    for (int Round = 1; Round <= ExcludedCheckListBox->count(); ++Round)
        Prefs().SortFinalsExcludedRounds.SetValue(Round, ExcludedCheckListBox->Checked(Round - 1));
}

// ---- Transponders ----

void TPreferencesTranspondersLockedForm::PageCreated()
{
    // Judged once, when the page is made. With the transponders free the page is just its table,
    // without a note.
    if (!TranspondersInUse())
        return;
    // Two pages share this form, and 193 is the interface page, which has its own wording.
    InUseLabel = new QLabel(PageId() == 193 ? TranspondersInUseInterfaceText : TranspondersInUseText, HolderPanel()->widget());
    InUseLabel->setObjectName(T("InUseLabel"));
    InUseLabel->setWordWrap(true);
    AddBelowTable(*this, InUseLabel);
    for (QWidget* Control : TableControls())
        Control->setEnabled(false);
}

void TPreferencesTranspondersColoursForm::PageCreated()
{
    SelectedColourSet = 1;
    QWidget* Holder = HolderPanel()->widget();
    SetComboBox = new TtvComboBox(Holder);
    SetComboBox->setObjectName(T("SetComboBox"));
    NameEdit = new QLineEdit(Holder);
    NameEdit->setObjectName(T("NameEdit"));
    NameEdit->setMaximumWidth(300);
    ColourLabel = new QLabel(Holder);
    ColourLabel->setObjectName(T("ColourLabel"));
    ChangeButton = new QPushButton(T("Change"), Holder);
    ChangeButton->setObjectName(T("ChangeButton"));
    for (QWidget* Widget : {static_cast<QWidget*>(SetComboBox), static_cast<QWidget*>(NameEdit),
                            static_cast<QWidget*>(ColourLabel), static_cast<QWidget*>(ChangeButton)})
        AddBelowTable(*this, Widget);
    connect(SetComboBox, &QComboBox::activated, this, [this](int Position) { SetListChange(Position); });
    connect(ChangeButton, &QPushButton::clicked, this, [this] { ChangeClick(); });
    connect(NameEdit, &QLineEdit::textEdited, this, [this] { SetFormAsChanged(); });
    // The number can be changed by typing or by the arrows. Typing is followed when the edit is
    // left; the arrows leave no such sign, so their clicks are connected separately.
    if (TtvEdit* Sets = EditNamed(*this, "SetsEdit"))
        connect(Sets, &TtvEdit::Exited, this, [this] { SetsChanged(); });
    if (auto* Spin = findChild<TtvSpinButton*>(T("SetsEditSpin"))) {
        connect(Spin->UpButton(), &QToolButton::clicked, this, [this] { SetsChanged(); });
        connect(Spin->DownButton(), &QToolButton::clicked, this, [this] { SetsChanged(); });
    }
    if (TranspondersInUse()) {
        InUseLabel = new QLabel(TranspondersInUseText, Holder);
        InUseLabel->setObjectName(T("InUseLabel"));
        AddBelowTable(*this, InUseLabel);
        // Unlike the locked pages, just the restart swap is blocked while transponders are in use;
        // names and colours can still be edited.
        if (QWidget* Swap = FindControl(T("RestartSwapCheckBox")))
            Swap->setEnabled(false);
    }
    // Brings the arrays to the stored number of sets and fills the list, the name and the colour
    // for the first time.
    SetsChanged();
}

// Writes the name to the set on show if it was typed in since it was last shown. The tests on the
// number of sets and the array size keep an index without an element from being written.
void TPreferencesTranspondersColoursForm::StoreName()
{
    const int Set = SelectedColourSet;
    if (Prefs().TransponderAColoursNum > 0 && Set >= 1 && Set < Prefs().TransponderColourName.size()
        && NameEdit->isModified()) {
        Prefs().TransponderColourName[Set] = NameEdit->text();
        // Needed because SetListChange leads here twice: once before the set changes and once
        // after, through SetupColourLabel. With the flag still up, the second call would write the
        // old set's name over the new one's.
        NameEdit->setModified(false);
    }
}

void TPreferencesTranspondersColoursForm::SetupColourLabel()
{
    StoreName();
    const int Set = SelectedColourSet;
    // With no sets there is nothing to show, and an index beyond the array must not reach at()
    // below.
    if (Prefs().TransponderAColoursNum < 1 || Set >= Prefs().TransponderColourCode.size())
        return;
    const TColor Colour = Prefs().TransponderColourCode.at(Set);
    ColourLabel->setText(ColourNameText(Colour));
    // The name in the colour itself, on black or white, whichever it reads on.
    const QColor Shown = ColorToQColor(Colour);
    ColourLabel->setStyleSheet(ColourStyleSheet(Shown, ReadableTextOn(Shown)));
    NameEdit->setText(Prefs().TransponderColourName.value(Set));
    // The text now shown is the stored one, so it must not count as typed.
    NameEdit->setModified(false);
}

void TPreferencesTranspondersColoursForm::SetsChanged()
{
    // A typed name is stored before the arrays are resized and before the selection can move to
    // another set.
    StoreName();
    const int Sets = Prefs().TransponderAColoursNum;
    // One element more than the sets, because they count from 1: 3 sets need indexes 0 to 3.
    // Lowering the number drops the colours and names of the sets above it.
    Prefs().TransponderColourCode.resize(Sets + 1);
    Prefs().TransponderColourName.resize(Sets + 1);
    const bool Any = Sets > 0;
    SetComboBox->setEnabled(Any);
    NameEdit->setEnabled(Any);
    ChangeButton->setEnabled(Any);
    // Leaving here with no sets also protects the clamp below, whose upper bound must not be under
    // its lower bound of 1.
    if (!Any)
        return;
    // With set 5 on show and the number lowered to 3, set 3 is shown instead; a selection still in
    // range stays.
    SelectedColourSet = std::clamp(SelectedColourSet, 1, Sets);
    SetComboBox->clear();
    for (int Set = 1; Set <= Sets; ++Set)
        SetComboBox->addItem(T("Set# ") + QString::number(Set));
    SetComboBox->setCurrentIndex(SelectedColourSet - 1);
    SetupColourLabel();
}

void TPreferencesTranspondersColoursForm::SetListChange(int Position)
{
    // The name belongs to the set being left, so it is stored before SelectedColourSet moves on.
    // Position 0 is set 1.
    StoreName();
    SelectedColourSet = Position + 1;
    SetupColourLabel();
}

void TPreferencesTranspondersColoursForm::ChangeClick()
{
    const int Set = SelectedColourSet;
    if (Set < 1 || Set >= Prefs().TransponderColourCode.size())
        return;
    // The dialog works on a copy, so the stored colour changes just when a choice is confirmed,
    // and the form is marked in the same case.
    TColor Chosen = Prefs().TransponderColourCode.at(Set);
    if (ChoosePreferenceColour(this, Chosen)) {
        Prefs().TransponderColourCode[Set] = Chosen;
        SetFormAsChanged();
    }
    SetupColourLabel();
}

// Colours are written as they are chosen, so what can remain is a name typed for the set on show.
void TPreferencesTranspondersColoursForm::CopyBackUnbound() { StoreName(); }
