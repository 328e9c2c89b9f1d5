/*
 * Describes four preference pages as data, each spec joining a page number, a title, a list of
 * controls bound to preference fields and a maker for the page's form class.
 * RunningPreferencePages gathers the specs into one table. What a list of controls can't express,
 * such as a grid and its editing, is left to the form class the maker names. The helpers at the
 * end serve such forms, and the sound pages use them too: a grid is made with MakePageGrid, put on
 * the page directly or inside a panel, and placed with AddBelowTable.
 */
#include "preferences/PagesRunning.h"

#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "preferences/PreferencesWindow.h"

#include <QVBoxLayout>

namespace {



// The two drop-down lists pair each text with the code that stands for it, a letter for the clash
// resolution and a number for the forced display. A text may therefore be reworded freely, but
// changing a code changes what settings already stored mean. "None" in the display list has a code
// of its own, 4, and isn't the absence of a value.
TPrefPageSpec FrequenciesPage()
{
    return {30,
            QStringLiteral("Frequencies"),
            {PrefCombo(PF(FrequencyResolution), QStringLiteral("After sorting, resolve any frequencies clashes"),
                       {Lettered("Resolve, with no confirmation", 'A'),
                        Lettered("Resolve, with confirmation to screen", 'I'),
                        Lettered("Resolve, with confirmation to printer", 'P'),
                        Lettered("No resolution performed", 'N')}),
             PrefCheck(PF(FreqResnHigherDriverPriority),
                       QStringLiteral("When resolving clashes, the higher driver has priority")),
             PrefEdit(PF(FrequencyAllowedDiff),
                      QStringLiteral("For \"close\" frequencies, regard as clash if less than")),
             PrefCombo(PF(FreqConvScreen), QStringLiteral("Force frequency display"),
                       {Numbered("To Channels", 1), Numbered("To Colours", 2), Numbered("To Frequencies", 3),
                        Numbered("None", 4)}),
             PrefEdit(PF(NumberFrequencies), QStringLiteral("Number of frequencies per driver")),
             PrefEdit(PF(FrequencySetToOpenRadio),
                      QStringLiteral("Set a driver's frequency to \"Open Radio\" if a frequency is entered of")),
             PrefCheck(PF(FrequencyResolutionBRCA), QStringLiteral("After sorting, run BRCA Freq Resolution")),
             PrefCheck(PF(PrintGridAfterBRCA),
                       QStringLiteral("If auto printing grids after sorting a class, print grids (but without "
                                      "selected frequency)")),
             PrefCheck(PF(UseFrequencyValidation), QStringLiteral("Use Frequency Validation")),
             PrefLink(QStringLiteral("Printer Frequency Settings"), 202)},
            MakerOf<TPreferencesFrequencyForm>()};
}

// Controls appear as listed, so a text that completes the control before it must stay directly
// behind it: the minutes label belongs to the auto save edit, and "but ignore if variation more
// than" continues the query limit above it. By those two captions, limits of 10 and 50 would query
// a variation of 30 and pass over one of 60.
TPrefPageSpec RunningFinishPage()
{
    // The decoder count includes the primary one, which is why its range starts at 1 and not at 0:
    // a value of 3 means the primary decoder and two intermediate ones.
    return {227,
            QStringLiteral("Running & Finish"),
            {PrefEdit(PF(MaximumLastLap), QStringLiteral("Force finish races after a maximum last lap of")),
             PrefEdit(PF(ForceFinishInterval), QStringLiteral("Force finish drivers if no laps done in the last")),
             PrefEdit(PF(SaveRaceInterval), QStringLiteral("Auto save during races")),
             PrefLabel(QStringLiteral("minutes (and after every lap; 0: off)")).Named(QStringLiteral("SaveRaceIntervalUnitLabel")),
             PrefCombo(PF(AdjustDNFDrivers), QStringLiteral("Adjust DNF drivers' times?"),
                       {Lettered("Leave", 'L'), Lettered("Max last", 'M')}),
             PrefCheck(PF(CloseResultsIfOK),
                       QStringLiteral("After race, and if no \"suspect\" laps, close result screen")),
             PrefEdit(PF(FastestLapsNum), QStringLiteral("Qualifying by laps: number")),
             PrefEdit(PF(SuspectLapsVarn1), QStringLiteral("Query if variation more than ")),
             PrefEdit(PF(SuspectLapsVarn2), QStringLiteral("but ignore if variation more than ")),
             PrefCheck(PF(SuspectLapsIgnore), QStringLiteral("Ignore above, ignore all suspect laps")),
             PrefCheck(PF(SectorTiming), QStringLiteral("Use Sector Timing")),
             PrefEdit(PF(SuperPoleGroupWarmup), QStringLiteral("Group warmup duration")),
             PrefEdit(PF(SuperPoleIndividualWarmup), QStringLiteral("Individual warmup duration")),
             PrefEdit(PF(SuperPoleDuration), QStringLiteral("Individual qualifying duration")),
             PrefEdit(PF(SuperPoleGap), QStringLiteral("Gap between \"sessions\"")),
             PrefLabel(QStringLiteral("\"Intermediate\" Decoders")).Named(QStringLiteral("IntermediateGroupLabel")),
             PrefCheck(PF(IntermediateDecodersUse), QStringLiteral("Use \"intermediate\" decoders")),
             PrefSpin(PF(IntermediateDecodersNo), QStringLiteral("Number of decoders (primary plus intermediate)"), 1,
                      99),
             PrefCheck(PF(IntermediateDecodersEnforce), QStringLiteral("Enforce intermediate decoder order each lap"))},
            MakerOf<TPreferencesRaceSettingsRunningForm>()};
}

// The table holds just a link, because the car positions are edited in a grid that
// TPreferencesFlagNumbersForm adds itself.
TPrefPageSpec FlagNumbersPage()
{
    return {27,
            QStringLiteral("Flags/Numbers"),
            {PrefLink(QStringLiteral("Maximum cars in any race group"), 231)},
            MakerOf<TPreferencesFlagNumbersForm>()};
}

// The first four controls concern club transponders and depend on one option; the quick test and
// decoder settings from the label onwards carry no condition. The allocation codes 1 to 3 follow
// the captions: with code 1 driver 5 gets club number 5, while with code 2, if drivers 1 and 2
// have their own transponders, driver 3 gets club number 1.
TPrefPageSpec MyLapsPage()
{
    // The option is named once here and passed to each ShownWhen below, so the four club controls
    // can't come to depend on different fields.
    const TPrefFieldRef& Club = PF(OptionsClubTransponders);
    return {82,
            QStringLiteral("MyLaps"),
            {PrefSpin(PF(TransponderAColoursNum), QStringLiteral("No of Transponder Sets"), 0, 99).ShownWhen(Club),
             PrefCheck(PF(AMBrcNumbersEnforceColours),
                       QStringLiteral("Enforce colours (incorrect colour in a race will NOT count)"))
                 .ShownWhen(Club),
             PrefCombo(PF(AMBrcClubAllocation), QStringLiteral("Allocating of MyLaps \"Club\" transponders"),
                       {Numbered("Entry position (e.g. driver 5 gets club# 5)", 1),
                        Numbered("Skip Personals (first non-PT gets club# 1)", 2),
                        Numbered("Skip, but only if more than 10 drivers in race", 3)})
                 .ShownWhen(Club),
             PrefCheck(PF(AMBrcAllowClubWithPT),
                       QStringLiteral("Allow a driver with PT in entries to register with a correct \"Club\" "
                                      "transponder"))
                 .ShownWhen(Club),
             PrefLabel(QStringLiteral("Quick transponder test")),
             PrefCheck(PF(TransponderQuickStartRace), QStringLiteral("Start automatically after each race during meeting")),
             PrefEdit(PF(StartQuickTestAfterRace), QStringLiteral("Delay above quick test after a race for")),
             PrefCheck(PF(TransponderQuickStartEntries),
                       QStringLiteral("When saving entries before meeting, start automatically")),
             PrefCheck(PF(TransponderQuickStartPractice),
                       QStringLiteral("When closing Practice session, start automatically")),
             PrefCheck(PF(TransponderWarnIfNoDecoder), QStringLiteral("Warning indicator if connection to decoder lost")),
             PrefCheck(PF(TransponderCallIfNoDecoder), QStringLiteral("Call warning if connection to decoder lost")),
             PrefCheck(PF(TransponderSuspendIfNoDecoder),
                       QStringLiteral("Suspend countdown if connection to decoder lost")),
             PrefCheck(PF(TransponderAutoAllocateInvalid),
                       QStringLiteral("At start of race auto allocate any incorrect transponders in Quick Test ")),
             PrefCheck(PF(AutoAdjustCountdown), QStringLiteral("When all drivers checked, reduce countdown timer")),
             PrefEdit(PF(AutoAdjustCountdownTime), QStringLiteral("Reduce Countdown timer to "))},
            MakerOf<TPreferencesTranspondersAMBrcForm>()};
}

}  // namespace

// Each call builds the four specs anew. A further page of this group needs its own function above
// and an entry here, or it won't be in the table.
TPrefPageTable RunningPreferencePages() { return {FrequenciesPage(), RunningFinishPage(), FlagNumbersPage(), MyLapsPage()}; }

// Places a page's own widgets below its table's controls.
void AddBelowTable(TPreferencePageForm& Page, QWidget* Widget)
{
    // The page's holder must already contain a widget laid out by a QVBoxLayout. With another kind
    // of layout, or none, the cast gives null and the next line would dereference it.
    auto* Column = qobject_cast<QVBoxLayout*>(Page.HolderPanel()->widget()->layout());
    // Inserting at count - 1 keeps the column's last item last. In a column of five items the
    // widget gets index 4 and the old fifth item moves to 5, so widgets added by successive calls
    // stay in call order.
    Column->insertWidget(Column->count() - 1, Widget);
}

// The number of rows is left to the caller, who sets it once the content is known. Parent owns the
// grid, so the caller keeps a plain pointer and doesn't delete it.
TtvStringGrid* MakePageGrid(QWidget* Parent, const QString& Name, int Columns, int FixedRows, int FixedCols)
{
    auto* Grid = new TtvStringGrid(Parent);
    Grid->setObjectName(Name);
    Grid->SetColCount(Columns);
    Grid->SetFixedRows(FixedRows);
    Grid->SetFixedCols(FixedCols);
    return Grid;
}

TtvEdit* MakeCellEdit(QWidget* Parent, const QString& Name)
{
    auto* Edit = new TtvEdit(Parent);
    Edit->setObjectName(Name);
    Edit->SetHideOnExit(true);
    // Qt shows child widgets together with their parent unless they were hidden explicitly, so
    // without this call the editor would appear along with the page before any cell is edited.
    Edit->hide();
    return Edit;
}
