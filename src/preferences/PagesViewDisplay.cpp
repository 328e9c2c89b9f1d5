/*
 * Builds seven pages of the Preferences window: View, Driver Entry, Fonts, Grids, automatic
 * printing, General Display and Multiple Monitors. Each page starts as a table of controls tied to
 * preference fields, and ViewDisplayPreferencePages hands those tables out with a maker for the
 * page class. When a page is created, its PageCreated adds what the table cannot express, such as
 * grids, previews and click rules, and finds table controls again by the field they edit. Handlers
 * write into the preference set being edited; where one writes past the bound controls, it also
 * marks the form as changed. CopyBackUnbound then settles dependent fields and raises the flags
 * that tell the program what changed.
 */
#include "preferences/PagesViewDisplay.h"
#include "kit/tvColours.h"

#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvMessageTable.h"
#include "kit/tvPanel.h"
#include "kit/tvStringGrid.h"
#include "kit/tvWindowUtilities.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "model/Validations.h"
#include "kit/tvModalResult.h"
#include "platform/Printers.h"
#include "preferences/PageInternational.h"
#include "preferences/PagesRunning.h"
#include "preferences/PreferencesWindow.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <algorithm>

// These three seams may be unset, and each use has a fallback: without a style source the style
// list is empty, without a responder the first run page gets an empty answer function, and without
// a chooser the ordinary Qt file dialog opens.
TSeam<std::function<QStringList()>> WindowStyleNamesSource;
TSeam<TFirstRunViewResponder> FirstRunViewResponder;
TSeam<std::function<QString(QWidget* Parent)>> ExternalProgramFileChooser;

namespace {

constexpr uint8_t ViewPageId = 2;
// The room between the View page's boxes when it stands alone on a new build's first run.
constexpr int FirstRunViewBoxSpacing = 1;
constexpr uint8_t DriverEntryPageId = 4;
constexpr uint8_t PagesViewDisplayFontsPageId = 28;
constexpr uint8_t GridsPageId = 160;
constexpr uint8_t PrintingAutoPageId = 170;
constexpr uint8_t GeneralDisplayPageId = 199;
// The number DisplayDialog gets for the warning about changing the group order in a meeting that
// is already set up.
constexpr uint16_t GroupOrderMessage = 35;
// Shared by the fee edits of the table, the cell editor of the misc fees and the text drawn in
// that grid, so a cost reads the same while it is typed and afterwards: 5 is drawn as 5.00.
constexpr int MoneyDecimals = 2;
const QString NoPrinter = QStringLiteral("(none)");
// Must match the spelling in the Driver Entry captions exactly, since it is the text
// ReplaceAllCaptions looks for when the operator's own name for the ID is put in.
const QString ID2Marker = QStringLiteral("ID#2");

// The letter goes with the text as the item's value, so the caption may be reworded freely, while
// changing the letter would no longer fit sets already stored.
TPrefListItem Lettered(const char* Text, char Letter) { return {QString::fromUtf8(Text), QChar(Letter), {}}; }
// Carries neither a letter nor a number, which leaves an item only its place in the list to tell
// it apart. The order of such items, as in the Marshals combo, is therefore part of their meaning.
TPrefListItem Plain(const char* Text) { return {QString::fromUtf8(Text), {}, {}}; }

// Turns a page class into a function that creates it, so a table entry can name its class without
// a page existing yet. The page comes back as a plain pointer made with new, and whoever calls the
// maker has to see to its lifetime.
template <class TPage>
TPreferencePageMaker MakerOf()
{
    return [](const TPrefPageSpec& Spec) { return new TPage(Spec); };
}

// The view fields in the order the page shows them, and whether "Typical" turns each on.
struct TViewField {
    // Field and Ref have to name the same preference. The check box edits through Ref, while "Set
    // All on" and "Typical" write through Field; if the two differed, the buttons would change one
    // setting and the box would show another.
    bool TPreferences::*Field;
    TPrefCheckField Ref;
    const char* Caption;
    bool Typical;
};

const QList<TViewField>& ViewFields()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A row added here gets its check box and takes part in both bulk buttons without
    // further code; the order of the rows is the order of the boxes.
    static const QList<TViewField> Fields{
        {&TPreferences::OptionsDriverPScore, PF(OptionsDriverPScore), "Show options for Drivers Point Score", true},
        {&TPreferences::OptionsDatabase, PF(OptionsDatabase), "Show options for Driver Database", true},
        {&TPreferences::OptionsQuickDriverEntry, PF(OptionsQuickDriverEntry), "Show Quick Driver Entry", true},
        {&TPreferences::OptionsSkill, PF(OptionsSkill), "Show options for driver Skill", true},
        {&TPreferences::OptionsID1, PF(OptionsID1), "Show options for ID#1", true},
        {&TPreferences::OptionsID2, PF(OptionsID2), "Show options for ID#2", true},
        {&TPreferences::OptionsID3, PF(OptionsID3), "Show options for ID#3", false},
        {&TPreferences::OptionsClub, PF(OptionsClub), "Show options for Club", false},
        {&TPreferences::OptionsPreCalcGrids, PF(OptionsPreCalcGrids), "Show options for pre-calculated grids", false},
        {&TPreferences::OptionsChTrees, PF(OptionsChTrees), "Show options for Championship trees", false},
        {&TPreferences::OptionsRollStart, PF(OptionsRollStart), "Show options for Rolling starts", false},
        {&TPreferences::OptionsIGridStart, PF(OptionsIGridStart), "Show options for Individual Grid starts", false},
        {&TPreferences::OptionsMultipleFinals, PF(OptionsMultipleFinals), "Show options for Multiple Finals (Legs)", true},
        {&TPreferences::OptionsRoundsRaces, PF(OptionsRoundsRaces), "Show options for Rounds races", false},
        {&TPreferences::OptionsFastest, PF(OptionsFastest), "Show options for Fastest laps, Track Records and PBs", true},
        {&TPreferences::OptionsTransponders, PF(OptionsTransponders), "Show options for Transponders", true},
        {&TPreferences::OptionsBackDoors, PF(OptionsBackDoors), "Show \"back door\" options", true},
        {&TPreferences::OptionsHTMLviaLAN, PF(OptionsHTMLviaLAN), "Show options for Exporting Results (web, LAN, e-mail)", false},
        {&TPreferences::OptionsMultipleMonitors, PF(OptionsMultipleMonitors), "Show options for Multiple Monitors", false},
        {&TPreferences::OptionsMasterSlave, PF(OptionsMasterSlave), "Show options for Master/Slave computers", false},
        {&TPreferences::OptionsFrequencies, PF(OptionsFrequencies), "Show options for Frequencies", false},
        {&TPreferences::OptionsClubTransponders, PF(OptionsClubTransponders), "Show options for Club Transponders", false},
        {&TPreferences::OptionsGoKartRental, PF(OptionsGoKartRental), "Show options for Go-Kart Rental", false},
    };
    return Fields;
}

// Called for the Preferences window and again by ShowFirstRunViewPage, so the page that stands
// alone on a first run offers the same boxes as the one in the window.
TPrefPageSpec ViewPage()
{
    QList<TPrefControl> Controls;
    for (const TViewField& Field : ViewFields())
        Controls << PrefCheck(Field.Ref, QString::fromUtf8(Field.Caption));
    return {ViewPageId, QStringLiteral("View"), Controls, MakerOf<TPreferencesViewForm>()};
}

// The four membership combos are given empty lists and marked ListedByPage, because their items
// depend on the ID#2 codes in the set; PageCreated fills them. The rows tied to ID#2 share one
// condition, and the note about switching ID#2 on, also added in PageCreated, is shown in the
// opposite case.
TPrefPageSpec DriverEntryPage()
{
    const TPrefFieldRef& ID2 = PF(OptionsID2);
    const TPrefFieldRef& Skill = PF(OptionsSkill);
    const QString Money = QStringLiteral(" fee");
    return {DriverEntryPageId,
            QStringLiteral("Driver Entry"),
            {PrefLabel(QStringLiteral("Automatic Calculation of Entry Fees")).ShownWhen(ID2).Named(QStringLiteral("FeesGroupLabel")),
             PrefCheck(PF(AutoCalcUse), QStringLiteral("Use automatic calculation of entry fees")).ShownWhen(ID2),
             PrefCombo(PF(AutoCalcMember), QStringLiteral("ID#2 code of a member"), {}).ListedByPage().ShownWhen(ID2),
             PrefCombo(PF(AutoCalcVisitor), QStringLiteral("ID#2 code of a visitor"), {}).ListedByPage().ShownWhen(ID2),
             PrefCombo(PF(AutoCalcExempt), QStringLiteral("ID#2 code of an exempt driver"), {}).ListedByPage().ShownWhen(ID2),
             PrefCombo(PF(AutoCalcConcessional), QStringLiteral("ID#2 code of a concessional driver"), {}).ListedByPage().ShownWhen(ID2),
             PrefEdit(PF(AutoCalcStandard), QStringLiteral("Standard") + Money).ShownWhen(ID2).WithDecimals(MoneyDecimals),
             PrefEdit(PF(AutoCalcNonMember), QStringLiteral("Non-member") + Money).ShownWhen(ID2).WithDecimals(MoneyDecimals),
             PrefEdit(PF(AutoCalcClass2M), QStringLiteral("2nd class, member")).ShownWhen(ID2).WithDecimals(MoneyDecimals),
             PrefEdit(PF(AutoCalcClass2N), QStringLiteral("2nd class, non-member")).ShownWhen(ID2).WithDecimals(MoneyDecimals),
             PrefEdit(PF(AutoCalcClass3M), QStringLiteral("3rd class, member")).ShownWhen(ID2).WithDecimals(MoneyDecimals),
             PrefEdit(PF(AutoCalcClass3N), QStringLiteral("3rd class, non-member")).ShownWhen(ID2).WithDecimals(MoneyDecimals),
             PrefEdit(PF(AutoCalcConcessionalFee), QStringLiteral("Concessional") + Money).ShownWhen(ID2).WithDecimals(MoneyDecimals),
             PrefEdit(PF(AutoCalcVisitor1Fee), QStringLiteral("Visitor, 1 class")).ShownWhen(ID2).WithDecimals(MoneyDecimals),
             PrefEdit(PF(AutoCalcVisitor2Fee), QStringLiteral("Visitor, 2 classes")).ShownWhen(ID2).WithDecimals(MoneyDecimals),
             PrefEdit(PF(AutoCalcVisitor3Fee), QStringLiteral("Visitor, 3 classes")).ShownWhen(ID2).WithDecimals(MoneyDecimals),
             PrefCheck(PF(AutoCalcUseFamily), QStringLiteral("Use Family discounts")).ShownWhen(ID2),
             PrefCombo(PF(AutoCalcFamilyFullPriceDriver), QStringLiteral("Full fee driver is"),
                       {{QStringLiteral("the highest"), {}, 1}, {QStringLiteral("the lowest"), {}, 2}})
                 .ShownWhen(ID2),
             PrefEdit(PF(AutoCalcFamilyDiscount), QStringLiteral("Discount to be applied to remaining members"))
                 .ShownWhen(ID2)
                 .WithDecimals(MoneyDecimals),
             PrefLabel(QStringLiteral("Groups")),
             PrefCheck(PF(SwapGroups123ToABC), QStringLiteral("Show groups as A,B,C rather than 1,2,3")),
             PrefCheck(PF(AutoSortEntriesUseMinimumGroups), QStringLiteral("When sorting, use the minimum number of groups")),
             PrefCombo(PF(AutoSortEntriesOrder), QStringLiteral("Order of entries when sorting"),
                       {Lettered("Sort Randomly", 'R'), Lettered("Sort by Skill", 'S'), Lettered("Leave as is", 'N')}),
             PrefCheck(PF(AutoSortEntries10IsBest), QStringLiteral("If sorting by Skill, a value of 10 is best")).ShownWhen(Skill),
             PrefCheck(PF(AutoSortEntries10InTopGroup), QStringLiteral("If sorting by Skill, place best drivers in \"top\" group"))
                 .ShownWhen(Skill),
             PrefCheck(PF(AutoSortEntriesUniformly), QStringLiteral("Spread drivers uniformly over the groups")),
             PrefLink(QStringLiteral("Group order after sorting for mains/finals"), 110),
             PrefLabel(QStringLiteral("Columns in the list of drivers")),
             PrefCheck(PF(ShowDriverDetailsInList), QStringLiteral("Driver details")),
             PrefCheck(PF(ShowEntryFeeInList), QStringLiteral("Entry fee")),
             PrefCheck(PF(ShowID1InList), QStringLiteral("ID#1")).ShownWhen(PF(OptionsID1)).Named(QStringLiteral("ShowID1InListBox")),
             PrefCheck(PF(ShowID2InList), QStringLiteral("ID#2")).ShownWhen(ID2).Named(QStringLiteral("ShowID2InListBox")),
             PrefCheck(PF(ShowID3InList), QStringLiteral("ID#3")).ShownWhen(PF(OptionsID3)).Named(QStringLiteral("ShowID3InListBox")),
             PrefCheck(PF(ShowClubInList), QStringLiteral("Club")).ShownWhen(PF(OptionsClub)),
             PrefCheck(PF(ShowUser1InList), QStringLiteral("User field 1")),
             PrefCheck(PF(ShowSkillInList), QStringLiteral("Skill")).ShownWhen(Skill),
             PrefCheck(PF(ShowAMBrcInList), QStringLiteral("MyLaps Num")).Named(QStringLiteral("ShowAMBrcInListBox")),
             PrefCheck(PF(ShowOwedInList), QStringLiteral("Owed")),
             PrefCheck(PF(ShowDisqDPSInList), QStringLiteral("Disq from DPS")).ShownWhen(PF(OptionsDriverPScore)),
             PrefCheck(PF(ShowMeetingsCompetedInList), QStringLiteral("Meetings competed")),
             PrefCheck(PF(ShowOtherClassInList), QStringLiteral("In other class")).Named(QStringLiteral("ShowOtherClassInListBox")),
             PrefEdit(PF(NumberMeetingsWarning), QStringLiteral("Warn when a driver has competed in more meetings than")),
             PrefLink(QStringLiteral("Prompt options for these messages"), 120)},
            MakerOf<TPreferencesDriverEntryForm>()};
}

// Only the race screen size is an ordinary bound field. The program font size, the style list and
// the preview are built in TPreferencesFontForm::PageCreated and placed under it.
TPrefPageSpec FontsPage()
{
    return {PagesViewDisplayFontsPageId,
            QStringLiteral("Fonts, Styles"),
            {PrefEdit(PF(RaceLargerFontSize), QStringLiteral("Race screen font size (% of normal)"))},
            MakerOf<TPreferencesFontForm>()};
}

// The empty last item means this page names no class of its own: its table is the whole page and
// no click rule or extra control is added to it here.
TPrefPageSpec GridsPage()
{
    return {GridsPageId,
            QStringLiteral("Grids and Marshals"),
            {PrefCombo(PF(GridMethodRegrade), QStringLiteral("Grids for regrading"),
                       {Lettered("Previous round result", 'P'), Lettered("Qualifying", 'Q')}),
             PrefCombo(PF(GridMethodFinals), QStringLiteral("Grids for finals"),
                       {Lettered("Previous round result", 'P'), Lettered("Rotated Entry Order", 'O'),
                        Lettered("Qualifying", 'Q')}),
             PrefCheck(PF(GridPacked),
                       QStringLiteral("Move drivers forward in grids to eliminate any empty spaces (only applies to "
                                      "random grids)")),
             PrefCombo(PF(RaceToMarshal), QStringLiteral("Marshals"),
                       {Plain("No marshals"), Plain("Race after their race"), Plain("Two races after their race"),
                        Plain("Race before their race "), Plain("Next group in their class"),
                        Plain("Next race in the \"marshalling group\"")})
                 .FromZero(),
             PrefCombo(PF(Marshal1stFinal), QStringLiteral("Marshals of the first final"),
                       {Lettered("Last race run", 'L'), Lettered("Entries", 'E')})},
            {}};
}

// The program name and its parameters keep the case they are typed in, since a path or a switch
// can depend on it. The second printer's list is empty here because the printers are known only on
// the machine the page is opened on.
TPrefPageSpec PrintingAutoPage()
{
    return {PrintingAutoPageId,
            QStringLiteral("Automatic"),
            {PrefCheck(PF(AutoPrintQualList), QStringLiteral("Print qualifying lists automatically")),
             PrefCheck(PF(PrintQualListIf1Group), QStringLiteral("Print qualifying lists even with one group")),
             PrefCombo(PF(AutoPrintGridsAfterSort), QStringLiteral("Print grids after sorting"),
                       {Lettered("Yes", 'Y'), Lettered("No", 'N'), Lettered("Only if Multiple groups", 'O')}),
             PrefCombo(PF(AutoPrintCombined), QStringLiteral("Print combined results"),
                       {Lettered("All", 'A'), Lettered("Final", 'F'), Lettered("None", 'N')}),
             PrefCheck(PF(AutoSummaryPrint), QStringLiteral("Print the Meeting Summary automatically")),
             PrefLink(QStringLiteral("Auto produce Meeting Summary settings"), 180),
             PrefLink(QStringLiteral("Mains/Finals Sort settings"), 110),
             PrefEdit(PF(AfterRaceExternalProgramName), QStringLiteral("After each race, run program"))
                 .Named(QStringLiteral("ExternalProgramEdit"))
                 .KeepingCase(),
             PrefEdit(PF(AfterRaceExternalProgramParam), QStringLiteral("with parameters")).KeepingCase(),
             PrefCheck(PF(PrintSecondGridListings), QStringLiteral("Print grid listings on the second printer too")),
             PrefCheck(PF(PrintSecondRaceResults), QStringLiteral("Print race results on the second printer too")),
             PrefCombo(PF(PrintSecondPrinter), QStringLiteral("Second printer"), {}).ListedByPage()
                 .Named(QStringLiteral("SecondPrinterComboBox"))},
            MakerOf<TPreferencesPrintingAutoForm>()};
}

// The closing label is the heading of the grid of excluded names, which PageCreated adds below the
// table. It has to stay the last entry, or other controls would come between the heading and its
// grid.
TPrefPageSpec GeneralDisplayPage()
{
    return {GeneralDisplayPageId,
            QStringLiteral("General Display"),
            {PrefCheck(PF(PromptWhenDeletingDriver), QStringLiteral("Prompt when deleting a driver")),
             PrefCheck(PF(SynchroDriverRace), QStringLiteral("Keep driver and race lists in step")),
             PrefCheck(PF(KeepMainScreenOnTop), QStringLiteral("Keep the main screen on top")),
             PrefCombo(PF(CaseConversion), QStringLiteral("Case conversion of names"),
                       {Lettered("None", 'N'), Lettered("Proper", 'P'), Lettered("Uppercase", 'U')}),
             PrefCheck(PF(CutDeletesDriver), QStringLiteral("Cut deletes the driver")),
             PrefCheck(PF(MaximizeAllForms), QStringLiteral("Maximize all windows")),
             PrefCheck(PF(AllFormsOnTaskbar), QStringLiteral("All windows on the taskbar")),
             PrefCheck(PF(AllDialogsOnTaskbar), QStringLiteral("All dialogs on the taskbar")),
             PrefCheck(PF(StrGridShadeSecondRows), QStringLiteral("Shade every second row of grids")),
             PrefCheck(PF(ShowQuickLinks), QStringLiteral("Show quick links")),
             PrefCheck(PF(QuickLinksOwnFont), QStringLiteral("Quick links in their own font")),
             PrefCheck(PF(CurrentQualifyingList), QStringLiteral("Show the current qualifying list")),
             PrefLabel(QStringLiteral("Names not changed by case conversion"))},
            MakerOf<TPreferencesDisplayGeneralForm>()};
}

// Component names of the monitor boxes the rules read and set.
const QString NormalBox = QStringLiteral("MultipleMonitorsNormalRace");
const QString SimpleBox = QStringLiteral("MultipleMonitorsSimpleRace");
const QString CutDownBox = QStringLiteral("MultipleMonitorsCutDownMain");
const QString ResultsBox = QStringLiteral("MultipleMonitorsResults");
const QString CurrentBox = QStringLiteral("MultipleMonitorsDisplayCurrent");

// The named boxes are those PageCreated looks up by name to attach the click rules, apart from
// CurrentBox, which is only enabled or greyed through its field. A control that should follow the
// ticks must also be listed in one of the two detail lists below or be set in ShowEnabling.
TPrefPageSpec MultipleMonitorsPage()
{
    return {MultipleMonitorsPageId,
            QStringLiteral("Multiple Monitors"),
            {PrefLabel(QStringLiteral("Multiple Monitors Support")),
             PrefCheck(PF(MultipleMonitorsNormalRace), QStringLiteral("Show \"normal\" race screen")).Named(NormalBox),
             PrefCheck(PF(MultipleMonitorsSimpleRace), QStringLiteral("Show \"simplified\" race screen")).Named(SimpleBox),
             PrefCheck(PF(MultipleMonitorsCutDownMain), QStringLiteral("Show cut-down main screen")).Named(CutDownBox),
             PrefCheck(PF(MultipleMonitorsDisplayCurrent), QStringLiteral("Display Current Qual/Combined Multiple Monitor"))
                 .Named(CurrentBox),
             PrefCheck(PF(MultipleMonitorsResults), QStringLiteral("Display race results")).Named(ResultsBox),
             PrefCheck(PF(MultipleMonitorsResultsPosn), QStringLiteral("Show positions")),
             PrefCheck(PF(MultipleMonitorsResultsName), QStringLiteral("Show names")),
             PrefCheck(PF(MultipleMonitorsResultsLaps), QStringLiteral("Show laps")),
             PrefCheck(PF(MultipleMonitorsResultsTime), QStringLiteral("Show time")),
             PrefCheck(PF(MultipleMonitorsResultsComments), QStringLiteral("Show comments")),
             PrefCheck(PF(MultipleMonitorsResultsFast), QStringLiteral("Show fastest lap")),
             PrefCheck(PF(MultipleMonitorsResultsCons), QStringLiteral("Show consistency")),
             PrefCheck(PF(MultipleMonitorsDelayResults), QStringLiteral("Delay results until the next race starts")),
             PrefEdit(PF(MultipleMonitorsNormalMainFontSize), QStringLiteral("Font size, normal main screen")),
             PrefEdit(PF(MultipleMonitorsSimpleMainFontSize), QStringLiteral("Font size, simplified main screen")),
             PrefCheck(PF(MultipleMonitorsShowTop10Qualifying), QStringLiteral("Display top 10 qualifying lists")),
             PrefCheck(PF(MultipleMonitorsShowTopQualifiers), QStringLiteral("Display top qualifiers in each class")),
             PrefEdit(PF(MultipleMonitorsSimpleSwapToGrid), QStringLiteral("Swap to grid after (seconds)")),
             PrefEdit(PF(MultipleMonitorsSimpleFont), QStringLiteral("Simplified race screen font size")),
             PrefCheck(PF(MultipleMonitorsSimplePosition), QStringLiteral("Position")),
             PrefCheck(PF(MultipleMonitorsSimpleName), QStringLiteral("Name")),
             PrefCheck(PF(MultipleMonitorsSimpleElapsed), QStringLiteral("Elapsed time")),
             PrefCheck(PF(MultipleMonitorsSimpleLastLap), QStringLiteral("Last lap")),
             PrefCheck(PF(MultipleMonitorsSimpleGapNext), QStringLiteral("Gap to next")),
             PrefCheck(PF(MultipleMonitorsSimpleComments), QStringLiteral("Comments"))},
            MakerOf<TPreferencesDisplayMultipleMonitorsForm>()};
}

// The controls each monitor group holds, by the field they edit.
const QList<const TPrefFieldRef*>& ResultDetailFields()
{
    // These are greyed and enabled together by the ResultDetails flag. The group reaches further
    // than the result columns: it also holds the main screen font sizes, the qualifying displays
    // and the swap to grid time. A field left out keeps its state whatever is ticked.
    static const QList<const TPrefFieldRef*> Fields{
        &PF(MultipleMonitorsResultsPosn),        &PF(MultipleMonitorsResultsName),
        &PF(MultipleMonitorsResultsLaps),        &PF(MultipleMonitorsResultsTime),
        &PF(MultipleMonitorsResultsComments),    &PF(MultipleMonitorsResultsFast),
        &PF(MultipleMonitorsResultsCons),        &PF(MultipleMonitorsDelayResults),
        &PF(MultipleMonitorsNormalMainFontSize), &PF(MultipleMonitorsSimpleMainFontSize),
        &PF(MultipleMonitorsShowTop10Qualifying), &PF(MultipleMonitorsShowTopQualifiers),
        &PF(MultipleMonitorsSimpleSwapToGrid)};
    return Fields;
}

const QList<const TPrefFieldRef*>& SimpleDetailFields()
{
    // Follows the SimpleDetails flag, which depends on the simplified race screen alone. The swap
    // to grid time is not in this group, although its name begins like these; it goes with the
    // result details.
    static const QList<const TPrefFieldRef*> Fields{
        &PF(MultipleMonitorsSimpleFont),     &PF(MultipleMonitorsSimplePosition), &PF(MultipleMonitorsSimpleName),
        &PF(MultipleMonitorsSimpleElapsed),  &PF(MultipleMonitorsSimpleLastLap),  &PF(MultipleMonitorsSimpleGapNext),
        &PF(MultipleMonitorsSimpleComments)};
    return Fields;
}

// Every control of a page's table that edits Field, with the caption beside it.
QList<QWidget*> ControlsOf(const TPreferencePageForm& Page, const TPrefFieldRef* Field)
{
    // Controls and TableControls run in parallel, so a position found in one is used in the other.
    // Fields are compared by address, not by content, and a caller has to pass the reference that
    // PF gives.
    QList<QWidget*> Found;
    const QList<TPrefControl>& Specs = Page.Spec().Controls;
    for (int Position = 0; Position < Specs.size(); ++Position) {
        if (Specs.at(Position).Field != Field)
            continue;
        QWidget* Control = Page.TableControls().at(Position);
        Found << Control;
        // A caption is found by its control's object name with "Label" added:
        // SecondPrinterComboBox leads to SecondPrinterComboBoxLabel. A control without such a
        // caption adds itself alone.
        if (auto* Caption = Page.HolderPanel()->findChild<QWidget*>(Control->objectName() + QStringLiteral("Label")))
            Found << Caption;
    }
    return Found;
}

// Relies on ControlsOf placing a control before its caption, so the first entry is the control
// itself. Gives null when the page has no control for the field, which callers let qobject_cast
// pass through or test before use.
QWidget* ControlOf(const TPreferencePageForm& Page, const TPrefFieldRef* Field)
{
    const QList<QWidget*> Found = ControlsOf(Page, Field);
    return Found.isEmpty() ? nullptr : Found.first();
}

// The label is a child of the panel's content widget, so Qt deletes it with the panel and the
// pages keep plain pointers to it.
QLabel* AddNote(TPreferencePageForm& Page, const QString& Name, const QString& Text)
{
    auto* Label = new QLabel(Text, Page.HolderPanel()->widget());
    Label->setObjectName(Name);
    Label->setWordWrap(true);
    AddBelowTable(Page, Label);
    return Label;
}

}  // namespace

// Each call builds the specifications anew; the pages themselves come into being only when a maker
// is run.
TPrefPageTable ViewDisplayPreferencePages()
{
    return {ViewPage(), DriverEntryPage(), FontsPage(), GridsPage(), PrintingAutoPage(), GeneralDisplayPage(),
            MultipleMonitorsPage()};
}

// ---- View ----

void SetAllViewFields(TPreferences& Prefs)
{
    for (const TViewField& Field : ViewFields())
        Prefs.*Field.Field = true;
}

// Writes both ways: a field whose Typical is false is switched off, even if the operator had it
// on. Starting from ID#3 on and ID#1 off, the result is ID#3 off and ID#1 on.
void SetTypicalViewFields(TPreferences& Prefs)
{
    for (const TViewField& Field : ViewFields())
        Prefs.*Field.Field = Field.Typical;
}

// A selection made while an option was shown would otherwise stay in force after the option is
// hidden, with no control left in sight to undo it. Options that are on leave their selections
// untouched, so calling this repeatedly changes nothing further.
void SettleViewSelections(TPreferences& Prefs)
{
    if (!Prefs.OptionsDatabase)
        Prefs.SelectedDataBase = 0;
    if (!Prefs.OptionsFastest)
        Prefs.SelectedTrackRecordsPBs = 0;
    if (!Prefs.OptionsDriverPScore)
        Prefs.SelectedDriverPScore.Clear();
    if (!Prefs.OptionsTransponders)
        Prefs.RaceInputMethod = QLatin1Char('K');
}

void TPreferencesViewForm::PageCreated()
{
    // Two copies are kept so that the key can be pressed any number of times while the page is
    // open. Only the difference between them at closing counts, and WizardMode itself is not
    // written here.
    FWizardModeAtOpen = WizardMode;
    FWizardModeWanted = WizardMode;
    // The key reaches the panel from any of its controls, also while the panel is lent to the
    // preferences window.
    HolderPanel()->widget()->installEventFilter(this);
    auto* Buttons = new QWidget(HolderPanel()->widget());
    auto* Row = new QHBoxLayout(Buttons);
    Row->setContentsMargins(0, 0, 0, 0);
    SetAllButton = new QPushButton(QStringLiteral("Set All on"), Buttons);
    SetAllButton->setObjectName(QStringLiteral("SetAllButton"));
    TypicalButton = new QPushButton(QStringLiteral("Typical"), Buttons);
    TypicalButton->setObjectName(QStringLiteral("TypicalButton"));
    Row->addWidget(SetAllButton);
    Row->addWidget(TypicalButton);
    Row->addStretch(1);
    AccessOKButton = new QPushButton(QStringLiteral("OK"), Buttons);
    AccessOKButton->setObjectName(QStringLiteral("AccessOKButton"));
    AccessCancelButton = new QPushButton(QStringLiteral("Cancel"), Buttons);
    AccessCancelButton->setObjectName(QStringLiteral("AccessCancelButton"));
    Row->addWidget(AccessOKButton);
    Row->addWidget(AccessCancelButton);
    // Inside the Preferences window these two stay hidden. ShowFirstRunViewPage shows them, since
    // there the page is a dialog of its own and needs its own way to end.
    AccessOKButton->hide();
    AccessCancelButton->hide();
    connect(AccessOKButton, &QPushButton::clicked, this, [this] {
        // The control in use is closed before the dialog ends, so that its value is in the set by
        // the time the caller sees mrOk. Cancel leaves this step out.
        CloseActiveControl(false);
        SetModalResult(mrOk);
    });
    connect(AccessCancelButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    AddBelowTable(*this, Buttons);
    NoteLabel = AddNote(*this, QStringLiteral("NoteLabel"),
                        QStringLiteral("NOTE: before running major meetings, you should investigate each option and "
                                       "determine if it is required for your meeting."));
    NoteLabel->setStyleSheet(FrameAlertStyleSheet());
    connect(SetAllButton, &QPushButton::clicked, this, &TPreferencesViewForm::SetAllButtonClick);
    connect(TypicalButton, &QPushButton::clicked, this, &TPreferencesViewForm::TypicalButtonClick);
    // The box's own handler writes its value first, so the tree sees the new one.
    for (QWidget* Control : TableControls()) {
        if (auto* Box = qobject_cast<TtvCheckBox*>(Control))
            connect(Box, &QCheckBox::clicked, this, &TPreferencesViewForm::ViewBoxClick, Qt::QueuedConnection);
    }
}

// The bulk setters write to the preference set behind the boxes' backs. The form must therefore be
// marked as changed by hand, and the controls bound again so that they show the new values.
void TPreferencesViewForm::AfterBulkChange()
{
    SetFormAsChanged();
    BindControls();
    PreferCheckButtons();
}

void TPreferencesViewForm::SetAllButtonClick()
{
    // Done before the fields are set: a box still being edited could otherwise write its earlier
    // value over the new one when it closes later.
    CloseActiveControl(false);
    SetAllViewFields(Prefs());
    AfterBulkChange();
}

void TPreferencesViewForm::TypicalButtonClick()
{
    CloseActiveControl(false);
    SetTypicalViewFields(Prefs());
    AfterBulkChange();
}

void TPreferencesViewForm::ViewBoxClick()
{
    // Closing a box stores its tick in the set. All boxes are gone through, not just the one
    // clicked, so EnforceViewSettings works on a set that agrees with everything on the screen.
    for (QWidget* Control : TableControls()) {
        if (auto* Box = qobject_cast<TtvCheckBox*>(Control))
            Box->Close(Box);
    }
    PreferCheckButtons();
    Prefs().EnforceViewSettings();
}

void TPreferencesViewForm::CopyBackUnbound()
{
    // Runs even when nothing was edited, so a set that arrived with a selection for a hidden
    // option is settled too. The flag for the rest of the program is raised only when
    // ChangedEditedSet reports a change.
    SettleViewSelections(Prefs());
    if (ChangedEditedSet())
        PreferencesViewChanged = true;
}

bool TPreferencesViewForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        // The modifiers are compared as a whole, so Ctrl+Shift+Alt+W does not count.
        if (Key->key() == Qt::Key_W && Key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
            // Flips the wish only; nothing visible happens until the page closes. Pressing the
            // keys twice brings it back to the mode at opening, and FormClose then does nothing.
            // Returning true keeps the key from reaching the control that has the focus.
            FWizardModeWanted = !FWizardModeWanted;
            return true;
        }
    }
    return TPreferencePageForm::eventFilter(Watched, Event);
}

void TPreferencesViewForm::FormClose(TCloseAction& Action)
{
    // The base class finishes its own closing first, so the switch of mode, if one is wanted,
    // comes after the page's ordinary close work.
    TPreferencePageForm::FormClose(Action);
    if (FWizardModeWanted == FWizardModeAtOpen)
        return;
    // Asked once: a second close of the page finds nothing changed.
    FWizardModeAtOpen = FWizardModeWanted;
    if (const auto Become = BecomeWizardRoutine.Get())
        Become();
}

// Runs the View page as a dialog of its own and returns what RunFirstRunPage reports. Without a
// live preference set there is nothing to edit, and false comes back before any page is made.
bool ShowFirstRunViewPage()
{
    if (LivePreferences == nullptr)
        return false;
    const auto Make = []() -> TPreferencePageForm* {
        auto* Page = new TPreferencesViewForm(ViewPage());
        // Has to come before the buttons are touched: they are created in PageCreated, and until
        // that has run their pointers lead to nothing usable.
        FinishCreateForm(Page, false, false);
        Page->setWindowTitle(QStringLiteral("Tarvex View Settings"));
        Page->AccessOKButton->show();
        Page->AccessCancelButton->show();
        // Standing alone the window's title names the page, and the boxes stand closer, so that
        // every one of them is in sight on a 1366x768 screen without scrolling.
        Page->TopPanel()->hide();
        if (auto* Boxes = Page->HolderPanel()->widget()->findChild<QGridLayout*>())
            Boxes->setVerticalSpacing(FirstRunViewBoxSpacing);
        Page->KeepButtonsBelowPage({Page->AccessOKButton, Page->AccessCancelButton});
        return Page;
    };
    std::function<void(TPreferencePageForm&)> Answer;
    // Answer stays empty when no responder is installed. The responder is copied into the lambda,
    // so later changes to the seam do not affect a page already running, and the cast holds
    // because Make creates no other kind of page.
    if (const TFirstRunViewResponder Responder = FirstRunViewResponder.Get())
        Answer = [Responder](TPreferencePageForm& Shown) { Responder(static_cast<TPreferencesViewForm&>(Shown)); };
    return RunFirstRunPage(Make, Answer);
}

// ---- Driver Entry ----

void DeleteMiscFeeItem(TPreferences& Prefs, int Element)
{
    // Descriptions and costs are two lists joined only by position, so an item must leave both.
    // With A, B, C costing 1, 2, 3, deleting item 2 from both leaves A at 1 and C at 3; deleting
    // from one alone would give C the cost of B.
    Prefs.AutoCalcMiscDesc.Delete(Element);
    Prefs.AutoCalcMiscFee.Delete(Element);
}

QString GroupOrderChangedText()
{
    return QStringLiteral("Group order is being changed after the meeting has been setup") +
           QStringLiteral(" - individual race settings, e.g. number of heats, finals, ") +
           QStringLiteral("main/finals duration, will ") + QStringLiteral("{r") + QStringLiteral("NOT") +
           QStringLiteral("}r") + QStringLiteral(" have been changed and will need to be set ") +
           QStringLiteral("manually");
}

// The order matters in places: lists are filled before their combos are bound, the family rule is
// applied once its controls exist, and captions are replaced at the end, when the texts they work
// on are in place.
void TPreferencesDriverEntryForm::PageCreated()
{
    TPreferences& P = Prefs();
    QWidget* Content = HolderPanel()->widget();
    FeesNeedID2Label = AddNote(*this, QStringLiteral("FeesNeedID2Label"),
                               QStringLiteral("Automatic Calculation of Entry Fees requires ID#2 to be on in View"));
    FeesNeedID2Label->setVisible(!P.OptionsID2);

    // The membership boxes list the ID#2 codes that have a description.
    for (const TPrefFieldRef* Field : {&PF(AutoCalcMember), &PF(AutoCalcVisitor), &PF(AutoCalcExempt), &PF(AutoCalcConcessional)}) {
        if (auto* Box = qobject_cast<TtvComboBox*>(ControlOf(*this, Field))) {
            FillID2CodesComboBox(*Box);
            // The box is bound again after its list is filled, because the table bound it while it
            // was still empty and the stored code had no item to match.
            Box->Setup(Field->Bind(P, -1, -1, -1), TV_DEFAULT_VALUE);
        }
    }
    // Sorting by skill is offered only while skills are shown.
    if (!P.OptionsSkill) {
        if (auto* Order = qobject_cast<QComboBox*>(ControlOf(*this, &PF(AutoSortEntriesOrder)))) {
            const int Skill = Order->findText(QStringLiteral("Sort by Skill"));
            // An order already stored as "Sort by Skill" is left in the list, since removing the
            // selected item would make the combo move to another one. With "Sort Randomly" stored,
            // the item is found at 1, the current one is 0, and the item goes.
            if (Skill >= 0 && Order->currentIndex() != Skill)
                Order->removeItem(Skill);
        }
    }

    // The misc fee items, one row each.
    MiscStringGrid = MakePageGrid(Content, QStringLiteral("MiscStringGrid"), 2, 1, 0);
    MiscStringGrid->SetCells(0, 0, QStringLiteral("Description"));
    MiscStringGrid->SetCells(1, 0, QStringLiteral("Cost/Item"));
    MiscStringGrid->OnDrawLine = [this](int Line) { MiscStringGridDrawLine(Line); };
    MiscStringGrid->OnDeleteLine = [this](int Line) { MiscStringGridDeleteLine(Line); };
    MiscStringGrid->SetAutoIncreaseRows(true);
    MiscEdit = MakeCellEdit(Content, QStringLiteral("MiscEdit"));
    MiscEdit->SetFormatDecimal(MoneyDecimals);
    // One edit serves the whole grid and is bound anew each time a cell opens. Row 0 holds the
    // headings, so the grid line is also the item number and needs no shift. A column other than
    // these two leaves Ctrl1 as it was.
    MiscStringGrid->OnCellEditor = [this](TtvStringGrid*, int Col, int Line, QWidget*& Ctrl1, QWidget*&) {
        if (Col == 0)
            MiscEdit->Setup(TtvBinding(Prefs().AutoCalcMiscDesc, Line), TV_LONG_STRING);
        else if (Col == 1)
            MiscEdit->Setup(TtvBinding(Prefs().AutoCalcMiscFee, Line), TV_REAL_NUMBER);
        else
            return;
        Ctrl1 = MiscEdit;
    };
    MiscStringGrid->setVisible(P.OptionsID2);
    AddBelowTable(*this, MiscStringGrid);
    ResetMiscRows();

    // The group order: descending is the field, ascending its opposite.
    auto* Order = new QGroupBox(QStringLiteral("Group order"), Content);
    Order->setObjectName(QStringLiteral("GroupOrderGroup"));
    auto* OrderColumn = new QVBoxLayout(Order);
    // Only this control is bound to the field. The ascending button has no binding, so the two
    // click handlers below keep the pair opposite to each other by hand.
    auto* Descending = new TtvCheckBox(QStringLiteral("Descending (e.g. C,B,A or 3,2,1)"), Order);
    Descending->setObjectName(QStringLiteral("DescendingRadioButton"));
    Descending->Setup(PF(CreateGroupsDescending).Bind(P, -1, -1, -1), TV_DEFAULT_VALUE);
    auto* Ascending = new QRadioButton(QStringLiteral("Ascending (e.g. A,B,C or 1,2,3)"), Order);
    Ascending->setObjectName(QStringLiteral("AscendingRadioButton"));
    Ascending->setChecked(!P.CreateGroupsDescending);
    OrderColumn->addWidget(Descending);
    OrderColumn->addWidget(Ascending);
    AddBelowTable(*this, Order);
    connect(Descending, &QCheckBox::clicked, this, [this, Descending, Ascending] {
        // The tick must be stored before the next line reads the field; otherwise the ascending
        // button would be set from the value before the click.
        Descending->Close(Descending);
        Ascending->setChecked(!Prefs().CreateGroupsDescending);
        GroupOrderClick();
    });
    connect(Ascending, &QRadioButton::clicked, this, [this, Descending] {
        // With no binding behind this button, the handler writes the field itself and has to mark
        // the form as changed as well.
        Prefs().CreateGroupsDescending = false;
        Descending->setChecked(false);
        SetFormAsChanged();
        GroupOrderClick();
    });

    // MyLaps numbers exist only for the decoders that have them.
    if (QWidget* AMBrc = ControlOf(*this, &PF(ShowAMBrcInList))) {
        const QChar Input = P.RaceInputMethod;
        // Any other input letter hides the box. This is decided when the page is created, from the
        // input method the set has at that moment.
        AMBrc->setVisible(Input == QLatin1Char('4') || Input == QLatin1Char('A') || Input == QLatin1Char('N'));
    }
    if (QWidget* Other = ControlOf(*this, &PF(ShowOtherClassInList)))
        Other->setVisible(P.OptionsDriverPScore || P.OptionsFastest);
    // The ID boxes carry the operator's names for the IDs.
    const QList<QPair<const TPrefFieldRef*, QString>> IdCaptions{
        {&PF(ShowID1InList), P.DescriptionID1}, {&PF(ShowID2InList), P.DescriptionID2}, {&PF(ShowID3InList), P.DescriptionID3}};
    for (const auto& [Field, Caption] : IdCaptions) {
        if (auto* Box = qobject_cast<QCheckBox*>(ControlOf(*this, Field)))
            Box->setText(Caption);
    }

    // The queued connection lets the box deal with its own click first, so FamilyBoxClick runs
    // once the event is over and finds the new tick.
    if (auto* Family = qobject_cast<QCheckBox*>(ControlOf(*this, &PF(AutoCalcUseFamily))))
        connect(Family, &QCheckBox::clicked, this, &TPreferencesDriverEntryForm::FamilyBoxClick, Qt::QueuedConnection);
    // Called once without a click, so the two family controls already match the stored setting
    // when the page appears.
    FamilyBoxClick();

    // With the ID described as Licence, the caption "ID#2 code of a member" becomes "Licence" in
    // quotation marks followed by "code of a member".
    ReplaceAllCaptions(ID2Marker, QLatin1Char('"') + P.DescriptionID2 + QLatin1Char('"'));
}

void TPreferencesDriverEntryForm::FamilyBoxClick()
{
    auto* Family = qobject_cast<TtvCheckBox*>(ControlOf(*this, &PF(AutoCalcUseFamily)));
    if (Family == nullptr)
        return;
    // Stores the tick, which is then read from the set and not from the box. The captions are
    // switched along with the controls because ControlsOf returns both.
    Family->Close(Family);
    const bool On = Prefs().AutoCalcUseFamily;
    for (const TPrefFieldRef* Field : {&PF(AutoCalcFamilyFullPriceDriver), &PF(AutoCalcFamilyDiscount)}) {
        for (QWidget* Control : ControlsOf(*this, Field))
            Control->setEnabled(On);
    }
}

void TPreferencesDriverEntryForm::GroupOrderClick()
{
    // Warns only when a meeting is loaded and its first race has a name that is not just blanks;
    // before that there are no race settings to put right. The null test has to stand ahead of the
    // name. The new order is already in the set by now, and the message does not take it back.
    if (MeetingDataLoaded && RaceData != nullptr && !RaceData->Name.GetValue(1).trimmed().isEmpty())
        DisplayDialog(GroupOrderMessage, GroupOrderChangedText());
}

void TPreferencesDriverEntryForm::ResetMiscRows()
{
    // An item is a line while it has a description or a cost: one with a cost alone is shown.
    const int Items = std::max(Prefs().AutoCalcMiscDesc.GetLength(), Prefs().AutoCalcMiscFee.GetLength());
    // One row for the headings plus the items, with at least one line to type in. Three
    // descriptions and four costs give five rows; an empty list gives two.
    MiscStringGrid->SetRowCount(1 + std::max(Items, 1));
    for (int Line = 1; Line < MiscStringGrid->RowCount(); ++Line)
        MiscStringGridDrawLine(Line);
}

void TPreferencesDriverEntryForm::MiscStringGridDrawLine(int Line)
{
    TPreferences& P = Prefs();
    MiscStringGrid->SetCells(0, Line, P.AutoCalcMiscDesc.GetValue(Line));
    // The cost is left blank only on a line that has neither part. A described item that is free
    // shows 0.00, and a cost of 5 without a description shows 5.00, so the operator can tell a
    // free item from an unused line.
    const bool Empty = P.AutoCalcMiscDesc.GetValue(Line).isEmpty() && P.AutoCalcMiscFee.GetValue(Line) == 0.0;
    MiscStringGrid->SetCells(1, Line, Empty ? QString() : QString::number(P.AutoCalcMiscFee.GetValue(Line), 'f', MoneyDecimals));
}

void TPreferencesDriverEntryForm::MiscStringGridDeleteLine(int Line)
{
    DeleteMiscFeeItem(Prefs(), Line);
    SetFormAsChanged();
    // The items after the deleted one have moved up, so the row count and all lines are done
    // again, not just the one that was removed.
    ResetMiscRows();
}

// ---- Fonts, Styles ----

QStringList OfferedStyleNames()
{
    // With no source installed the list is empty. The Fonts page then selects nothing, shows no
    // preview and leaves the stored style name as it is.
    const auto Source = WindowStyleNamesSource.Get();
    QStringList Names = Source ? Source() : QStringList();
    std::sort(Names.begin(), Names.end(),
              [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    return Names;
}

void TPreferencesFontForm::PageCreated()
{
    TPreferences& P = Prefs();
    QWidget* Content = HolderPanel()->widget();
    auto* Size = new QSpinBox(Content);
    Size->setObjectName(QStringLiteral("FontSizeEdit"));
    Size->setRange(4, 72);
    FontSizeCopy = P.ProgramFont.Size;
    // The spin box holds values from 4 to 72 and pulls others to the nearer end, while
    // FontSizeCopy keeps the stored number. A stored 3 is shown as 4 but written back as 3 unless
    // the operator changes it. The signal is connected further down, so filling the box does not
    // count as an edit.
    Size->setValue(FontSizeCopy);
    auto* SizeRow = new QWidget(Content);
    auto* SizeLayout = new QHBoxLayout(SizeRow);
    SizeLayout->setContentsMargins(0, 0, 0, 0);
    SizeLayout->addWidget(new QLabel(QStringLiteral("General (default) program font size"), SizeRow));
    SizeLayout->addWidget(Size);
    SizeLayout->addStretch(1);
    AddBelowTable(*this, SizeRow);
    connect(Size, &QSpinBox::valueChanged, this, &TPreferencesFontForm::FontSizeChange);
    Size->setEnabled(!ControlsReadOnly());

    StyleListBox = new QListWidget(Content);
    StyleListBox->setObjectName(QStringLiteral("StyleListBox"));
    StyleListBox->addItems(OfferedStyleNames());
    StyleListBox->setMaximumHeight(120);
    AddBelowTable(*this, StyleListBox);
    PreviewPanel = new QWidget(Content);
    PreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    PreviewPanel->setMinimumHeight(140);
    new QVBoxLayout(PreviewPanel);
    AddBelowTable(*this, PreviewPanel);

    // A stored name the list does not know selects the first style.
    int Selected = 0;
    for (int Row = 0; Row < StyleListBox->count(); ++Row) {
        // Ignores case, so a stored "fusion" finds "Fusion". Selecting the row from code raises no
        // itemClicked, so opening the page neither stores a style nor marks the form as changed,
        // even when the first row stands in for an unknown name.
        if (StyleListBox->item(Row)->text().compare(P.StyleName, Qt::CaseInsensitive) == 0)
            Selected = Row;
    }
    if (StyleListBox->count() > 0) {
        StyleListBox->setCurrentRow(Selected);
        ShowPreview(StyleListBox->item(Selected)->text());
    }
    connect(StyleListBox, &QListWidget::itemClicked, this, &TPreferencesFontForm::StyleListBoxClick);
}

void TPreferencesFontForm::StyleListBoxClick()
{
    // The list can still be clicked while the page is read only, so the test is made here before
    // anything is written.
    if (ControlsReadOnly() || StyleListBox->currentItem() == nullptr)
        return;
    const QString Name = StyleListBox->currentItem()->text();
    Prefs().StyleName = Name;
    SetFormAsChanged();
    FChanged = true;
    ShowPreview(Name);
}

void TPreferencesFontForm::ShowPreview(const QString& Name)
{
    // The old sample goes first, so the panel holds at most one. Deleting null is harmless on the
    // first call, and clearing the pointer matters because the next test can leave the function
    // without making a new sample.
    delete FPreview;
    FPreview = nullptr;
    if (Name.compare(QStringLiteral("Windows"), Qt::CaseInsensitive) == 0)
        return;
    // A few controls drawn in the chosen style, under the style's name.
    auto* Sample = new QGroupBox(Name, PreviewPanel);
    Sample->setObjectName(QStringLiteral("StylePreview"));
    auto* Layout = new QVBoxLayout(Sample);
    Layout->addWidget(new QPushButton(QStringLiteral("Button"), Sample));
    Layout->addWidget(new QCheckBox(QStringLiteral("Check box"), Sample));
    Layout->addWidget(new QLineEdit(QStringLiteral("Edit"), Sample));
    // The program's own style is Fusion with its palette; other names are Qt's styles.
    const QString QtName = QStyleFactory::keys().contains(Name, Qt::CaseInsensitive) ? Name : QStringLiteral("Fusion");
    if (QStyle* Style = QStyleFactory::create(QtName)) {
        // A widget does not take ownership of a style given to it, so the sample is made its
        // parent and the style goes when the sample does.
        Style->setParent(Sample);
        const auto Children = Sample->findChildren<QWidget*>();
        Sample->setStyle(Style);
        // Setting a style on a widget does not pass it on to its children in Qt. Without this loop
        // the frame alone would be drawn in the chosen style.
        for (QWidget* Child : Children)
            Child->setStyle(Style);
    }
    PreviewPanel->layout()->addWidget(Sample);
    FPreview = Sample;
}

void TPreferencesFontForm::FontSizeChange()
{
    // Finds the box by the object name PageCreated gave it, so the name has to be the same in both
    // places.
    auto* Size = HolderPanel()->findChild<QSpinBox*>(QStringLiteral("FontSizeEdit"));
    FontSizeCopy = Size->value();
    Prefs().ProgramFont.Size = FontSizeCopy;
    SetFormAsChanged();
    FChanged = true;
}

void TPreferencesFontForm::CopyBackUnbound()
{
    // Writes the copy, not the spin box value, so a size outside the box's range survives a visit
    // to the page. FChanged tells ChangedEditedSet about edits made by the size and style
    // handlers, which do not go through bound controls.
    Prefs().ProgramFont.Size = FontSizeCopy;
    if (ChangedEditedSet(FChanged))
        PreferencesFontsChanged = true;
}

// ---- Printing > Automatic ----

QStringList SecondPrinterChoices() { return QStringList{NoPrinter} + AvailablePrinterNames(); }

void TPreferencesPrintingAutoForm::PageCreated()
{
    TPreferences& P = Prefs();
    if (auto* Printers = qobject_cast<TtvComboBox*>(ControlOf(*this, &PF(PrintSecondPrinter)))) {
        Printers->ClearItems();
        Printers->addItems(SecondPrinterChoices());
        // Bound again after the names are in the list, so that the stored printer has an item to
        // match.
        Printers->Setup(PF(PrintSecondPrinter).Bind(P, -1, -1, -1), TV_DEFAULT_VALUE);
    }
    SearchButton = new QPushButton(QStringLiteral("Search"), HolderPanel()->widget());
    SearchButton->setObjectName(QStringLiteral("SearchButton"));
    SearchButton->setEnabled(!ControlsReadOnly());
    AddBelowTable(*this, SearchButton);
    connect(SearchButton, &QPushButton::clicked, this, &TPreferencesPrintingAutoForm::SearchButtonClick);
}

void TPreferencesPrintingAutoForm::SearchButtonClick()
{
    const auto Chooser = ExternalProgramFileChooser.Get();
    const QString File = Chooser ? Chooser(this) : QFileDialog::getOpenFileName(ChooserParent(this));
    // An empty name means the chooser was cancelled, and the program already stored stays as it
    // was.
    if (File.isEmpty())
        return;
    Prefs().AfterRaceExternalProgramName = File;
    // The field was written directly, so the edit is bound again to show the chosen file and not
    // keep the text it had before.
    if (auto* Edit = qobject_cast<TtvEdit*>(ControlOf(*this, &PF(AfterRaceExternalProgramName))))
        Edit->Setup(PF(AfterRaceExternalProgramName).Bind(Prefs(), -1, -1, -1), TV_DEFAULT_VALUE);
    SetFormAsChanged();
}

// ---- General Display ----

void TPreferencesDisplayGeneralForm::PageCreated()
{
    ExcludedStringGrid = MakePageGrid(HolderPanel()->widget(), QStringLiteral("ExcludedStringGrid"), 1, 0, 0);
    ExcludedStringGrid->OnDrawLine = [this](int Line) { ExcludedStringGridDrawLine(Line); };
    ExcludedStringGrid->OnDeleteLine = [this](int Line) { ExcludedStringGridDeleteLine(Line); };
    // Each name is typed in place, on its line or on one the line menu added; it keeps the
    // capitals typed, since they are what the conversion restores.
    ExcludedNameEdit = MakeCellEdit(ExcludedStringGrid, QStringLiteral("ExcludedNameEdit"));
    ExcludedNameEdit->SetDoNotUseCaseConversion(true);
    ExcludedStringGrid->OnCellEditor = [this](TtvStringGrid*, int, int Line, QWidget*& Ctrl1, QWidget*&) {
        ExcludedNameEdit->Setup(TtvBinding(Prefs().ExcludedConversionNames, Line + 1), TV_LONG_STRING);
        Ctrl1 = ExcludedNameEdit;
    };
    ExcludedStringGrid->SetColWidths(0, 300);
    AddBelowTable(*this, ExcludedStringGrid);
    ResetExcludedRows();
}

void TPreferencesDisplayGeneralForm::ResetExcludedRows()
{
    // Keeps one line even when there are no names, so there is a cell in which to type the first.
    ExcludedStringGrid->SetRowCount(std::max(Prefs().ExcludedConversionNames.GetLength(), 1));
    for (int Line = 0; Line < ExcludedStringGrid->RowCount(); ++Line)
        ExcludedStringGridDrawLine(Line);
}

void TPreferencesDisplayGeneralForm::ExcludedStringGridDrawLine(int Line)
{
    ExcludedStringGrid->SetCells(0, Line, Prefs().ExcludedConversionNames.GetValue(Line + 1));
}

void TPreferencesDisplayGeneralForm::ExcludedStringGridDeleteLine(int Line)
{
    Prefs().ExcludedConversionNames.Delete(Line + 1);
    SetFormAsChanged();
    ResetExcludedRows();
}

// ---- Multiple Monitors ----

void ApplyMonitorRule(TMonitorClick Click, const TMonitorTicks& T, TMonitorEnabling& E)
{
    // Each case sets only the flags it decides and leaves the others as they were, so E must carry
    // over from one click to the next. The rules read the stored ticks, not whether a box is
    // enabled: a greyed box that is ticked still counts as ticked.
    switch (Click) {
    case TMonitorClick::RaceScreen:
        E.CutDown = T.Normal || T.Simple;
        E.ResultDetails = (T.Normal || T.Simple) && T.CutDown;
        E.SimpleDetails = T.Simple;
        break;
    case TMonitorClick::CutDown:
        E.Results = T.Normal && T.CutDown;
        E.DisplayCurrent = T.Normal || T.CutDown;
        // Whether the details are available depends on the cut-down tick too, so the Results rule
        // is applied here as well. That case calls nothing further, which ends the recursion after
        // one step.
        ApplyMonitorRule(TMonitorClick::Results, T, E);
        break;
    case TMonitorClick::Results:
        E.ResultDetails = T.Results && T.CutDown;
        break;
    }
}

TMonitorEnabling InitialMonitorEnabling(const TMonitorTicks& Ticks)
{
    TMonitorEnabling Enabling;
    // The order decides ResultDetails, which both calls set; the later one wins. With Normal and
    // CutDown ticked and Results not, the first call turns it on, then the second turns it off
    // through the Results rule, while the results box itself is enabled.
    ApplyMonitorRule(TMonitorClick::RaceScreen, Ticks, Enabling);
    ApplyMonitorRule(TMonitorClick::CutDown, Ticks, Enabling);
    return Enabling;
}

bool MonitorSettingsLocked()
{
    // Only the set in use is locked. Another set can be edited during a race or an open practice,
    // since the running screens do not depend on it.
    return EditingCurrentPreferences && (RaceRunningState == RUNNING_RACE || RaceRunningState == RUNNING_OPEN_PRACTICE);
}

TMonitorTicks TPreferencesDisplayMultipleMonitorsForm::Ticks() const
{
    const TPreferences& P = Prefs();
    // Filled by position, so the order here has to follow the members of TMonitorTicks. The values
    // come from the set, and a box must be closed before its new tick is seen.
    return {P.MultipleMonitorsNormalRace, P.MultipleMonitorsSimpleRace, P.MultipleMonitorsCutDownMain,
            P.MultipleMonitorsResults};
}

void TPreferencesDisplayMultipleMonitorsForm::PageCreated()
{
    FEnabling = InitialMonitorEnabling(Ticks());
    const QList<QPair<QString, TMonitorClick>> Clicks{{NormalBox, TMonitorClick::RaceScreen},
                                                       {SimpleBox, TMonitorClick::RaceScreen},
                                                       {CutDownBox, TMonitorClick::CutDown},
                                                       {ResultsBox, TMonitorClick::Results}};
    for (const auto& [Name, Click] : Clicks) {
        if (auto* Box = qobject_cast<TtvCheckBox*>(FindControl(Name))) {
            const TMonitorClick Rule = Click;
            connect(Box, &QCheckBox::clicked, this, [this, Box, Rule] {
                // Stores the new tick before the rule reads it through Ticks. The rule is copied
                // into a local first because the lambda outlives the loop.
                Box->Close(Box);
                MonitorBoxClick(Rule);
            }, Qt::QueuedConnection);
        }
    }
    ShowEnabling();
    const bool Locked = MonitorSettingsLocked();
    LockedLabel = AddNote(*this, QStringLiteral("LockedLabel"),
                          QStringLiteral("These settings cannot be changed at present - please close any practice "
                                         "session or race."));
    LockedLabel->setVisible(Locked);
    // Must follow ShowEnabling, which would otherwise switch controls on again. Once everything is
    // disabled no box can be clicked, so the rules do not run and the lock holds while the page is
    // open.
    if (Locked) {
        // The captions grey with their fields.
        for (const QList<QWidget*>* Widgets : {&TableControls(), &TableCaptions()})
            for (QWidget* Control : *Widgets)
                if (Control != nullptr)
                    Control->setEnabled(false);
    }
}

void TPreferencesDisplayMultipleMonitorsForm::MonitorBoxClick(TMonitorClick Click)
{
    // FEnabling brings in the results of earlier clicks, and the rule overwrites just its own part
    // of them.
    ApplyMonitorRule(Click, Ticks(), FEnabling);
    ShowEnabling();
}

// Puts all flags on the screen, not only those the last click touched, so it can be called again
// at any time with the same result. The normal and simplified race screen boxes are in none of the
// groups and stay available as the starting point of the rules.
void TPreferencesDisplayMultipleMonitorsForm::ShowEnabling()
{
    const auto Enable = [this](const TPrefFieldRef* Field, bool On) {
        for (QWidget* Control : ControlsOf(*this, Field))
            Control->setEnabled(On);
    };
    Enable(&PF(MultipleMonitorsCutDownMain), FEnabling.CutDown);
    Enable(&PF(MultipleMonitorsResults), FEnabling.Results);
    Enable(&PF(MultipleMonitorsDisplayCurrent), FEnabling.DisplayCurrent);
    for (const TPrefFieldRef* Field : ResultDetailFields())
        Enable(Field, FEnabling.ResultDetails);
    for (const TPrefFieldRef* Field : SimpleDetailFields())
        Enable(Field, FEnabling.SimpleDetails);
}
