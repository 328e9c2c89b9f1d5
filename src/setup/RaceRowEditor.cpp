/*
 * Edits one race row: free functions work out what the boxes offer and which limits apply, and the
 * widget builds its controls once and then binds them to a row of RaceData. Bind raises FBinding
 * while it loads a row, and the handlers that spread values or refresh the screen return early
 * while it is set, so loading is not taken for the operator's editing. Later, a class-wide control
 * that is left or clicked has its value carried to the class, fees are recalculated where they
 * depend on it, and RefreshScreen is called. The handlers work on FRow, so a row must be bound
 * first.
 */
#include "setup/RaceRowEditor.h"


#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvDatabaseComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvLog.h"
#include "kit/tvRadioButton.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/DatabaseTables.h"
#include "model/Preferences.h"
#include "setup/DriverDatabaseOperations.h"
#include "setup/EntryFees.h"
#include "setup/MeetingSetupServices.h"
#include "setup/PracticeSetup.h"
#include "setup/RaceRows.h"
#include "setup/RunningOrder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The number of group boxes, and the range of the second index of InEachGroupAfterSorting. That
// index counts from 1, while GroupEdits and GroupLabels count from 0, so group 1 is GroupEdits[0].
constexpr int GroupSlots = 6;

const QList<TKeyedItem> MinutesSecondsItems = {{QStringLiteral("Mins"), QLatin1Char('M')}, {QStringLiteral("Secs"), QLatin1Char('S')}};

// A row keeps the letter, not the position in this list. The lines may be put in another order,
// but a changed letter would leave rows stored with the old one without a matching item.
const QList<TKeyedItem> GridMethods = {
    {QStringLiteral("Entry Order"), QLatin1Char('E')},
    {QStringLiteral("Entry 1st heat, then previous result"), QLatin1Char('N')},
    {QStringLiteral("Previous round result"), QLatin1Char('P')},
    {QStringLiteral("Random (computer generated)"), QLatin1Char('R')},
    {QStringLiteral("Pre-calculated before meeting"), QLatin1Char('C')},
    {QStringLiteral("Adjusted Pre-calculated (forces totals)"), QLatin1Char('T')},
    {QStringLiteral("Entry 1st heat, then best times in group"), QLatin1Char('F')},
    {QStringLiteral("Rotated Entry Order"), QLatin1Char('O')},
    {QStringLiteral("Entry 1st heat, then reverse prev result"), QLatin1Char('V')},
};

// Fills a keyed box afresh; the stored letter of item n is the item's key.
void FillKeyedBox(TtvComboBox* Box, const QList<TKeyedItem>& Items)
{
    Box->ClearItems();
    for (int i = 0; i < Items.size(); ++i) {
        Box->addItem(Items[i].Text);
        Box->SetCharIndex(i, Items[i].Key);
    }
}

void FillBox(TtvComboBox* Box, const QStringList& Items)
{
    Box->ClearItems();
    Box->addItems(Items);
}

void BindReal(TtvEdit* Edit, const TtvBinding& Binding)
{
    // The number format is set before Setup, so that the value is bound with it in place.
    Edit->SetFormatDecimal(2);
    Edit->SetFormatNumber(12);
    Edit->Setup(Binding, TV_REAL_NUMBER);
}

bool RaceRowEditorIsControlledPractice(int Row) { return RaceData->ControlPractice.GetValue(Row); }

}  // namespace

// The limits are set before the value is bound, so the edit does not meet a new row's value with
// the limits of the row shown before. Callers use 0 and -1 as different maximums: a field such as
// the gap passes 0, while a row that cannot drop a final passes -1.
void BindNumber(TtvEdit* Edit, const TtvBinding& Binding, int Minimum, int Maximum)
{
    Edit->SetMinValue(Minimum);
    Edit->SetMaxValue(Maximum);
    Edit->Setup(Binding, TV_INTEGER_NUMBER);
}

// ---- The rules ----

QList<TKeyedItem> RaceMethodItems()
{
    // An enduro meeting has a single method to offer. In other meetings finals and bump ups are
    // always listed, and the other two depend on the preferences. The list takes no account of
    // what a row holds, so a method switched off there is not offered even when a row still uses
    // it.
    if (IsEnduroMeeting())
        return {{RaceMethodDescription(QChar(RACE_METHOD_ENDURO)), QChar(RACE_METHOD_ENDURO)}};
    QList<TKeyedItem> Items;
    for (const char16_t Method : {RACE_METHOD_FINALS, RACE_METHOD_CHRISTMAS_TREES, RACE_METHOD_BUMP_UPS, RACE_METHOD_ROUNDS}) {
        if (Method == RACE_METHOD_CHRISTMAS_TREES && !LivePreferences->OptionsChTrees)
            continue;
        if (Method == RACE_METHOD_ROUNDS && !LivePreferences->OptionsRoundsRaces)
            continue;
        Items << TKeyedItem{RaceMethodDescription(QChar(Method)), QChar(Method)};
    }
    return Items;
}

QList<TKeyedItem> StartMethodItems(bool WithDefault)
{
    const TPreferences& P = *LivePreferences;
    QList<TKeyedItem> Items;
    // Runs over descriptions 1 to 6, or to 7 when the default is wanted, and leaves out 2 and 4
    // when their options are off. With both off and no default the list holds 1, 3, 5 and 6, so a
    // position in the box does not tell the description's number; the key letter identifies the
    // method.
    for (int i = 1; i <= (WithDefault ? 7 : 6); ++i) {
        if ((i == 2 && !P.OptionsIGridStart) || (i == 4 && !P.OptionsRollStart))
            continue;
        Items << TKeyedItem{P.RaceStartDescriptions[i].Description, P.RaceStartDescriptions[i].Key};
    }
    return Items;
}

QList<TKeyedItem> GridMethodItems() { return GridMethods; }

QStringList MarshalGroupItems()
{
    // Offers one group more than the highest in use, so that a new group can be started. With
    // groups up to 3 in use the last item is "Group: 4"; with none in use, Highest stays 1 and the
    // list ends at "Group: 2". Item n is group n and item 0 is no group, which the number binding
    // in Bind depends on, so "(No group)" has to stay first.
    int Highest = 1;
    for (int Row = 1; Row <= RaceRowCount(); ++Row)
        Highest = std::max(Highest, RaceData->MarshalGroup.GetValue(Row));
    QStringList Items{QStringLiteral("(No group)")};
    for (int Group = 1; Group <= Highest + 1; ++Group)
        Items << QStringLiteral("Group: ") + QString::number(Group);
    return Items;
}

QStringList TrackLayoutItems()
{
    // Item i is track layout i, with 0 for none. Blank layout names are therefore kept in the
    // list: skipping one would shift the numbers of all that follow.
    QStringList Items{QStringLiteral("(None)")};
    for (int i = 1; i <= LivePreferences->TrackLayout.GetLength(); ++i)
        Items << LivePreferences->TrackLayout.GetValue(i);
    return Items;
}

QStringList OtherClassItems()
{
    QStringList Items{QStringLiteral("(None)")};
    for (int i = 1; i <= OtherClassNames->GetLength(); ++i)
        if (!OtherClassNames->GetValue(i).trimmed().isEmpty())
            Items << OtherClassNames->GetValue(i);
    return Items;
}

// The number of labels also decides how many of the group boxes ApplyMethodCaptions shows: four
// for Christmas trees, three for finals and bump ups, none for rounds. A method not named here,
// such as the enduro one, sets the first member, Keep, and the captions on screen then stay as
// they are.
TGroupCaptions GroupCaptionsForMethod(QChar Method)
{
    switch (Method.unicode()) {
    case RACE_METHOD_CHRISTMAS_TREES:
        return {false, QStringLiteral("No. to be promoted"),
                {QStringLiteral("A direct"), QStringLiteral("from Semi"), QStringLiteral("from Semi(time)"),
                 QStringLiteral("from lower")}};
    case RACE_METHOD_FINALS:
        return {false, QStringLiteral("No. in each group after sorting: zero will default to-"),
                {QStringLiteral("A Final"), QStringLiteral("B Final"), QStringLiteral("Lower Finals")}};
    case RACE_METHOD_BUMP_UPS:
        return {false, QStringLiteral("No. to be promoted"), {QStringLiteral("to A"), QStringLiteral("to B"), QStringLiteral("to C")}};
    case RACE_METHOD_ROUNDS:
        return {false, QStringLiteral("Rounds - not used"), {}};
    default:
        return {true, QString(), {}};
    }
}

// At least one final always has to count, so 3 finals allow 2 to be dropped and 2 allow 1. One
// final or none gives -1 and not 0; the result is a limit for the edit, not a count to loop over.
int DroppedLegsLimit(int NumberFinals) { return NumberFinals <= 1 ? -1 : NumberFinals - 1; }

// Lowers values above Maximum and leaves the rest: with a maximum of 10, groups of 12, 8 and 0
// become 10, 8 and 0. It goes through all the slots, those whose box the race method hides
// included, and tells whether any value was lowered.
bool LimitGroupsToMaximum(int Row, int Maximum)
{
    bool Changed = false;
    for (int Group = 1; Group <= GroupSlots; ++Group)
        if (RaceData->InEachGroupAfterSorting.GetValue(Row, Group) > Maximum) {
            RaceData->InEachGroupAfterSorting.SetValue(Row, Group, Maximum);
            Changed = true;
        }
    return Changed;
}

// Counts the names in all slots and does not stop at the first blank one, so a gap between entries
// does not shorten the count. Enduro meetings and practice rows get an empty text.
QString ContainedDriversText(int Row)
{
    if (IsEnduroMeeting() || RaceRowEditorIsControlledPractice(Row))
        return QString();
    int Drivers = 0;
    for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
        if (!RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())
            ++Drivers;
    return QStringLiteral("(contains ") + QString::number(Drivers) + QStringLiteral(" ") + LivePreferences->DescriptionDriver +
           QStringLiteral("s)");
}

// Names are compared in upper case, so "Driver A" in one race and "DRIVER A" in another give one
// item, in the spelling met first by row and then slot. The entry for no director is put in front
// after the sort, which keeps it at the top whatever the names are.
QStringList RaceDirectorItems()
{
    QStringList Names;
    QSet<QString> Seen;
    for (int Row = 1; Row <= RaceRowCount(); ++Row)
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
            const QString Name = RaceEntries->Name.GetValue(Row, Slot).trimmed();
            if (!Name.isEmpty() && !Seen.contains(Name.toUpper())) {
                Seen.insert(Name.toUpper());
                Names << Name;
            }
        }
    Names.sort(Qt::CaseInsensitive);
    return QStringList{NoRaceDirector} + Names;
}

// Only the rounds method and an enduro meeting hide the finals; the number of finals set for the
// row plays no part.
bool RowShowsFinals(int Row) { return !IsEnduroMeeting() && RaceData->Method.GetValue(Row) != QChar(RACE_METHOD_ROUNDS); }

// ---- The window part ----

TRaceRowEditor::TRaceRowEditor(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("RaceRowEditor"));
    BuildControls();
}

// Runs once, from the constructor; Bind later only refills and rebinds what is made here. The
// connecting loops near the end collect the fields with findChildren, which sees only what exists
// by then, so a new edit or combo box has to be created above them.
void TRaceRowEditor::BuildControls()
{
    auto* Layout = new QVBoxLayout(this);
    // The heading names the row: its class, its group and how many drivers it holds.
    auto* Head = new QHBoxLayout;
    auto* RaceNameLabel = new QLabel(QStringLiteral("Race Class"), this);
    RaceNameLabel->setObjectName(QStringLiteral("RaceNameEditLabel"));
    RaceNameEdit = new TtvEdit(this);
    RaceNameEdit->setObjectName(QStringLiteral("RaceNameEdit"));
    RaceNameLabel->setBuddy(RaceNameEdit);
    GroupLabel = new QLabel(this);
    GroupLabel->setObjectName(QStringLiteral("GroupLabel"));
    // Keeps a group text that happens to look like markup from being drawn as rich text.
    GroupLabel->setTextFormat(Qt::PlainText);
    NoDriversLabel = new QLabel(this);
    NoDriversLabel->setObjectName(QStringLiteral("NoDriversLabel"));
    Head->addWidget(RaceNameLabel);
    Head->addWidget(RaceNameEdit, 2);
    Head->addWidget(GroupLabel);
    Head->addWidget(NoDriversLabel, 3);
    Layout->addLayout(Head);

    // One caption and one control a line of a two-column grid.
    int Line = 0;
    QGridLayout* Grid = nullptr;
    QWidget* Holder = nullptr;
    // The helpers below share Grid, Holder and Line, and each call of NewPanel points all three at
    // the new box. The panel a control lands in is therefore decided by the order of the calls:
    // moving a line above its NewPanel call would put the control at the end of the panel before
    // it.
    const auto NewPanel = [&](const QString& Title, const QString& Name) {
        auto* Box = new QGroupBox(Title, this);
        Box->setObjectName(Name);
        Grid = new QGridLayout(Box);
        Holder = Box;
        Line = 0;
        Layout->addWidget(Box);
        return Box;
    };
    const auto Caption = [&](const QString& Text, const QString& Name) {
        auto* Label = new QLabel(Text, Holder);
        Label->setObjectName(Name);
        return Label;
    };
    const auto Place = [&](QLabel* Label, QWidget* Control) {
        if (Label)
            Grid->addWidget(Label, Line, 0);
        Grid->addWidget(Control, Line, 1);
        ++Line;
    };
    // The caption is named after the control with "Label" added. The group loop, Bind and
    // ShowEnduroFace find captions by that name, so a renamed edit or a changed suffix has to be
    // followed there too.
    const auto Edit = [&](const QString& Text, const QString& Name) {
        auto* Control = new TtvEdit(Holder);
        Control->setObjectName(Name);
        Place(Caption(Text, Name + QStringLiteral("Label")), Control);
        return Control;
    };
    // An empty text makes no caption at all, which suits a box that belongs to the edit on the
    // line above, such as the Mins/Secs units. The size policy keeps long items from widening the
    // window.
    const auto Box = [&](const QString& Text, const QString& Name) {
        auto* Control = new TtvComboBox(Holder);
        Control->setObjectName(Name);
        Control->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        Place(Text.isEmpty() ? nullptr : Caption(Text, Name + QStringLiteral("Label")), Control);
        return Control;
    };
    const auto Check = [&](const QString& Text, const QString& Name) {
        auto* Control = new TtvCheckBox(Text, Holder);
        Control->setObjectName(Name);
        Place(nullptr, Control);
        return Control;
    };

    ClassWideGroupBox =
        NewPanel(QStringLiteral("Values set here will apply to all groups within this class"), QStringLiteral("ClassWideGroupBox"));
    RaceNameDatabaseComboBox = new TtvDatabaseComboBox(Holder);
    RaceNameDatabaseComboBox->setObjectName(QStringLiteral("RaceNameDatabaseComboBox"));
    RaceNameDatabaseComboBox->SetDataType(LOOKUP_CLASS_NAME);
    connect(RaceNameDatabaseComboBox, &TtvDatabaseComboBox::SelectDone, this, [this] { RaceNameLookUpDone(); });
    Place(Caption(QStringLiteral("Look up"), QStringLiteral("RaceNameDatabaseComboBoxLabel")), RaceNameDatabaseComboBox);
    RaceMethodComboBox = Box(QStringLiteral("Race Method"), QStringLiteral("RaceMethodComboBox"));
    StartMethodComboBox = Box(QStringLiteral("Start Method"), QStringLiteral("StartMethodComboBox"));
    FirstLapComboBox = Box(QStringLiteral("First Lap"), QStringLiteral("FirstLapComboBox"));
    FirstLapComboBox->addItems({QStringLiteral("counts as 0"), QStringLiteral("counts as 1")});
    GridsForHeatsComboBox = Box(QStringLiteral("Grids for Qual/ Heats"), QStringLiteral("GridsForHeatsComboBox"));
    SortForFinalsComboBox = Box(QStringLiteral("Sort drivers for mains/finals, using"), QStringLiteral("SortForFinalsComboBox"));
    DroppedEdit = Edit(QStringLiteral("Drop:"), QStringLiteral("DroppedEdit"));
    DropMethodComboBox = Box(QString(), QStringLiteral("DropMethodComboBox"));
    DropMethodComboBox->addItems({QStringLiteral("heats from total heats to be run"), QStringLiteral("% of heats already completed")});
    MaxCarsInRaceClassEdit = Edit(QStringLiteral("Max drivers that can be entered in each group"), QStringLiteral("MaxCarsInRaceClassEdit"));
    StaggeredSpreadEdit = Edit(QStringLiteral("Staggered starts: seconds"), QStringLiteral("StaggeredSpreadEdit"));
    StaggeredGapEdit = Edit(QStringLiteral("Seconds between starts"), QStringLiteral("StaggeredGapEdit"));
    SpreadRadioButton = new TtvRadioButton(QStringLiteral("Spread over"), Holder);
    SpreadRadioButton->setObjectName(QStringLiteral("SpreadRadioButton"));
    GapRadioButton = new TtvRadioButton(QStringLiteral("Gap b'tween"), Holder);
    GapRadioButton->setObjectName(QStringLiteral("GapRadioButton"));
    // The two buttons share one line, the first in the caption column, so they go round Place, and
    // only the second call moves Line on.
    Grid->addWidget(SpreadRadioButton, Line, 0);
    Grid->addWidget(GapRadioButton, Line++, 1);
    UseRaceSirenCheckBox = Check(QStringLiteral("Use pre-race siren"), QStringLiteral("UseRaceSirenCheckBox"));
    CountdownSoundSetComboBox = Box(QStringLiteral("Countdown sounds"), QStringLiteral("CountdownSoundSetComboBox"));
    StartRaceSoundsSetComboBox = Box(QStringLiteral("Start race sounds"), QStringLiteral("StartRaceSoundsSetComboBox"));
    for (TtvComboBox* Sounds : {CountdownSoundSetComboBox, StartRaceSoundsSetComboBox})
        Sounds->addItems({QStringLiteral("1"), QStringLiteral("2")});
    IncludeInDPSCheckBox = Check(QStringLiteral("Driver PS"), QStringLiteral("IncludeInDPSCheckBox"));
    IncludeInTrackRecordsCheckBox = Check(QStringLiteral("Records"), QStringLiteral("IncludeInTrackRecordsCheckBox"));
    TrackLayoutComboBox = Box(QStringLiteral("Track layout for Records"), QStringLiteral("TrackLayoutComboBox"));
    RaceOtherClassComboBox = Box(QStringLiteral("In \"other\" class"), QStringLiteral("RaceOtherClassComboBox"));
    HeatSortCheckBox = Check(QStringLiteral("Heat sorts"), QStringLiteral("HeatSortCheckBox"));
    ShowPracticeCheckBox = Check(QStringLiteral("Show Class on Practice Screen"), QStringLiteral("ShowPracticeCheckBox"));
    AutoCalcRaceCheckBox =
        Check(QStringLiteral("Ignore auto-calc, set all drivers in class to fee of:"), QStringLiteral("AutoCalcRaceCheckBox"));
    AutoCalcRaceFeeEdit = Edit(QStringLiteral("Entry fee"), QStringLiteral("AutoCalcRaceFeeEdit"));

    InEachGroupBox = NewPanel(QStringLiteral("In each group after sorting for Finals"), QStringLiteral("InEachGroupBox"));
    InEachGroupExplanation = Caption(QString(), QStringLiteral("InEachGroupExplanation"));
    Grid->addWidget(InEachGroupExplanation, Line++, 0, 1, 2);
    for (int Group = 1; Group <= GroupSlots; ++Group) {
        TtvEdit* GroupEdit = Edit(QString(), QStringLiteral("Group%1Edit").arg(Group));
        GroupEdits << GroupEdit;
        // Edit makes a caption even for an empty text, unlike Box, so one is found here. Its words
        // come later, from ApplyMethodCaptions. Both lists grow together, so the same index means
        // the same group in each.
        GroupLabels << Holder->findChild<QLabel*>(GroupEdit->objectName() + QStringLiteral("Label"));
    }

    GroupSettingsPanel = NewPanel(QStringLiteral("This group"), QStringLiteral("GroupSettingsPanel"));
    DurationMethodComboBox = Box(QStringLiteral("Duration is"), QStringLiteral("DurationMethodComboBox"));
    DurationMethodComboBox->addItems({QStringLiteral("Laps"), QStringLiteral("mins")});
    DefaultHeatDurationEdit = Edit(QStringLiteral("Default Race Dur'n - heats"), QStringLiteral("DefaultHeatDurationEdit"));
    DefaultFinalDurationEdit = Edit(QStringLiteral("- finals"), QStringLiteral("DefaultFinalDurationEdit"));
    MinimumLapEdit = Edit(QStringLiteral("Minimum Lap"), QStringLiteral("MinimumLapEdit"));
    RaceGapEdit = Edit(QStringLiteral("Prior Gap"), QStringLiteral("RaceGapEdit"));
    RaceGapMinsSecsComboBox = Box(QString(), QStringLiteral("RaceGapMinsSecsComboBox"));
    FillKeyedBox(RaceGapMinsSecsComboBox, MinutesSecondsItems);
    NumHeatsEdit = Edit(QStringLiteral("Number of Heats"), QStringLiteral("NumHeatsEdit"));
    NumFinalsEdit = Edit(QStringLiteral("Number of Finals"), QStringLiteral("NumFinalsEdit"));
    NumFinalsLabel = Holder->findChild<QLabel*>(QStringLiteral("NumFinalsEditLabel"));
    NumDroppedFinalsEdit = Edit(QStringLiteral("Dropped finals"), QStringLiteral("NumDroppedFinalsEdit"));
    NumDroppedFinalsLabel = Holder->findChild<QLabel*>(QStringLiteral("NumDroppedFinalsEditLabel"));
    RoundsNoFinalsLabel = Caption(QStringLiteral("Rounds selected, no finals"), QStringLiteral("RoundsNoFinalsLabel"));
    Place(nullptr, RoundsNoFinalsLabel);
    UseRandomStartCheckBox = Check(QStringLiteral("Use \"Random\" Race Starts"), QStringLiteral("UseRandomStartCheckBox"));
    NoMarshallingCheckBox = Check(QStringLiteral("Do not use marshalls"), QStringLiteral("NoMarshallingCheckBox"));
    MarshalGroupComboBox = Box(QStringLiteral("In \"Marshalling Group\":"), QStringLiteral("MarshalGroupComboBox"));
    RacePhoneticEdit = Edit(QStringLiteral("Phonetic"), QStringLiteral("RacePhoneticEdit"));
    LapDistanceEdit = Edit(QStringLiteral("Lap dist for speed"), QStringLiteral("LapDistanceEdit"));
    EstimateSecsEdit = Edit(QStringLiteral("Race estimate uses fuel stops of"), QStringLiteral("EstimateSecsEdit"));
    EstimateEveryEdit = Edit(QStringLiteral("secs every (mins)"), QStringLiteral("EstimateEveryEdit"));
    // Races and practice sessions alike may call a race director.
    NewPanel(QStringLiteral("Race director"), QStringLiteral("RaceDirectorPanel"));
    RaceDirectorComboBox = Box(QStringLiteral("Call the following driver as race director for this race"),
                               QStringLiteral("RaceDirectorComboBox"));

    ControlPracticeGroupBox = NewPanel(QStringLiteral("Controlled Practice Settings"), QStringLiteral("ControlPracticeGroupBox"));
    // A practice row shows its own settings at the top, where the class settings would be.
    Layout->removeWidget(ControlPracticeGroupBox);
    // Index 1 is the place just below the heading. SuperPolePanel is inserted at the same index
    // further down and so ends up above this box.
    Layout->insertWidget(1, ControlPracticeGroupBox);
    PracticeDurationEdit = Edit(QStringLiteral("Controlled Practice Duration"), QStringLiteral("PracticeDurationEdit"));
    PracticeDurationMethodComboBox = Box(QStringLiteral("Duration is"), QStringLiteral("PracticeDurationMethodComboBox"));
    PracticeDurationMethodComboBox->addItems({QStringLiteral("Laps"), QStringLiteral("mins")});
    PracticeSessionsEdit = Edit(QStringLiteral("Number of sessions"), QStringLiteral("PracticeSessionsEdit"));
    PracticeMinimumLapEdit = Edit(QStringLiteral("Minimum Lap (secs)"), QStringLiteral("PracticeMinimumLapEdit"));
    PracticeGapEdit = Edit(QStringLiteral("Prior Gap"), QStringLiteral("PracticeGapEdit"));
    PracticeGapMinsSecsComboBox = Box(QString(), QStringLiteral("PracticeGapMinsSecsComboBox"));
    PracticeStartSoundsComboBox = Box(QStringLiteral("Start Session Sounds \"Set\""), QStringLiteral("PracticeStartSoundsComboBox"));
    PracticeStartSoundsComboBox->addItems({QStringLiteral("1"), QStringLiteral("2")});
    auto* Eliminate = Caption(QStringLiteral("Auto remove slowest drivers"), QStringLiteral("PracticeEliminateLabel"));
    Grid->addWidget(Eliminate, Line++, 0, 1, 2);
    PracticeEliminateDrivers1Edit = Edit(QStringLiteral("Remove slowest"), QStringLiteral("PracticeEliminateDrivers1Edit"));
    PracticeEliminateTime1Edit = Edit(QStringLiteral("drivers after"), QStringLiteral("PracticeEliminateTime1Edit"));
    PracticeEliminateMinSecs1ComboBox = Box(QString(), QStringLiteral("PracticeEliminateMinSecs1ComboBox"));
    PracticeEliminateDrivers2Edit = Edit(QStringLiteral("then remove"), QStringLiteral("PracticeEliminateDrivers2Edit"));
    PracticeEliminateTime2Edit = Edit(QStringLiteral("drivers every"), QStringLiteral("PracticeEliminateTime2Edit"));
    PracticeEliminateMinSecs2ComboBox = Box(QString(), QStringLiteral("PracticeEliminateMinSecs2ComboBox"));
    // The units never change, so these boxes are filled once here. Boxes whose items depend on the
    // preferences or on the race rows are filled afresh by Bind.
    for (TtvComboBox* Unit : {PracticeGapMinsSecsComboBox, PracticeEliminateMinSecs1ComboBox, PracticeEliminateMinSecs2ComboBox})
        FillKeyedBox(Unit, MinutesSecondsItems);
    RacesIncludedLabel = Caption(QStringLiteral("Session contains drivers from:"), QStringLiteral("RacesIncludedLabel"));
    RacesIncludedLabel->setWordWrap(true);
    Grid->addWidget(RacesIncludedLabel, Line++, 0, 1, 2);
    RacesIncludedCheckListBox = new QListWidget(Holder);
    RacesIncludedCheckListBox->setObjectName(QStringLiteral("RacesIncludedCheckListBox"));
    Place(nullptr, RacesIncludedCheckListBox);
    RestrictPracticeCheckBox = Check(QStringLiteral("Restrict this session to above races"), QStringLiteral("RestrictPracticeCheckBox"));
    auto* PracticeLink = new QLabel(QStringLiteral("<a href=\"#\">Practice Preferences</a>"), Holder);
    PracticeLink->setObjectName(QStringLiteral("PracticeQuickLinkLabel"));
    PracticeLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(PracticeLink, &QLabel::linkActivated, this, [] { SetupServices().OpenPreferencesPage(QStringLiteral("Practice")); });
    Grid->addWidget(PracticeLink, Line++, 0, 1, 2);
    SuperPolePanel = new QLabel(QStringLiteral("Super Pole set up in Preferences"), this);
    SuperPolePanel->setObjectName(QStringLiteral("SuperPolePanel"));
    Layout->insertWidget(1, SuperPolePanel);
    Layout->addStretch(1);

    // Every field left shows its value in the race row's line at once (and a new class name in
    // the look-up box).
    for (TtvEdit* Field : findChildren<TtvEdit*>())
        connect(Field, &TtvEdit::Exited, this, [this, Field] {
            if (FBinding)
                return;
            if (Field == RaceNameEdit)
                RaceNameDatabaseComboBox->ReSetup();
            if (RowFieldLeft)
                RowFieldLeft();
        });
    // The look-up box is a TtvComboBox too and would be found here. It is left out because it
    // reports through SelectDone, and RaceNameLookUpDone makes its own refresh.
    for (TtvComboBox* Field : findChildren<TtvComboBox*>())
        if (Field != RaceNameDatabaseComboBox)
            connect(Field, &TtvComboBox::Exited, this, [this] {
                if (!FBinding && RowFieldLeft)
                    RowFieldLeft();
            });
    // The class-wide controls copy their value to the whole class when left.
    for (TtvComboBox* Control : {RaceMethodComboBox, StartMethodComboBox, FirstLapComboBox, TrackLayoutComboBox,
                                 RaceOtherClassComboBox, CountdownSoundSetComboBox, StartRaceSoundsSetComboBox,
                                 GridsForHeatsComboBox, SortForFinalsComboBox, DropMethodComboBox})
        connect(Control, &TtvComboBox::Exited, this, [this, Control] { ClassWideControlLeft(Control); });
    // These edits already got a connection in the loop over all edits. Qt calls slots in the order
    // they were connected, so RowFieldLeft runs before ClassWideControlLeft.
    QList<TtvEdit*> ClassWideEdits = GroupEdits;
    ClassWideEdits << DroppedEdit << MaxCarsInRaceClassEdit << StaggeredSpreadEdit << StaggeredGapEdit << AutoCalcRaceFeeEdit;
    for (TtvEdit* Control : ClassWideEdits)
        connect(Control, &TtvEdit::Exited, this, [this, Control] { ClassWideControlLeft(Control); });
    for (TtvCheckBox* Box : {IncludeInDPSCheckBox, IncludeInTrackRecordsCheckBox, HeatSortCheckBox, UseRaceSirenCheckBox,
                             ShowPracticeCheckBox, AutoCalcRaceCheckBox})
        connect(Box, &QCheckBox::clicked, this, [this, Box] { ClassWideCheckBoxClicked(Box); });
    for (TtvRadioButton* Radio : {SpreadRadioButton, GapRadioButton})
        connect(Radio, &QRadioButton::clicked, this, [this, Radio] {
            // Only the Spread button is bound to the row. A click on either button changes its
            // state, as the two exclude each other, so closing Spread stores the choice in both
            // cases, and it has to happen before the value is carried to the class.
            SpreadRadioButton->Close();
            ClassWideControlLeft(Radio);
        });
    // The activated signal comes from the operator's choice only, not from Bind setting the box.
    connect(RaceMethodComboBox, &QComboBox::activated, this, [this] { RaceMethodChanged(); });
    // The grid method chosen counts at once: the commands that depend on it follow without the
    // box being left first.
    connect(GridsForHeatsComboBox, &QComboBox::activated, this, [this] {
        if (!FBinding)
            GridsForHeatsComboBox->Close(GridsForHeatsComboBox);
    });
    connect(NumFinalsEdit, &QLineEdit::textChanged, this, [this] { FinalsCountEdited(); });
    connect(RacesIncludedCheckListBox, &QListWidget::itemChanged, this, &TRaceRowEditor::PracticeRaceChecked);
    connect(RestrictPracticeCheckBox, &QCheckBox::clicked, this, [this](bool Checked) {
        if (FBinding || FRow < 1)
            return;
        RaceData->RestrictControlPractice.SetValue(FRow, Checked);
        ShowPracticeDriversSource();
    });
}

// The text is worked out from the row's number alone, so a caller has to write its change into
// RaceData before calling this.
void TRaceRowEditor::ShowPracticeDriversSource()
{
    RacesIncludedLabel->setText(QStringLiteral("Session contains drivers from: ") + PracticeDriversSource(FRow));
}

// Gives the database record of the class shown, or 0 when the text is not that of a list item. The
// index alone does not settle it: it can stay on an item while the operator types something else,
// so the item's text is compared with the text in the box.
int TRaceRowEditor::LookUpDatabaseClass() const
{
    const int Item = RaceNameDatabaseComboBox->currentIndex();
    if (Item < 0 || RaceNameDatabaseComboBox->itemText(Item) != RaceNameDatabaseComboBox->currentText())
        return 0;
    return RaceNameDatabaseComboBox->RecordNumber(Item);
}

void TRaceRowEditor::RaceNameLookUpDone()
{
    // Race rows count from 1, so a smaller FRow means that there is no row to write to.
    if (FBinding || FRow < 1)
        return;
    const QString Text = RaceNameDatabaseComboBox->currentText();
    if (Text.isEmpty())
        return;
    // Only a class chosen or a name typed afresh: the box entered and left as it was shows the
    // name it was bound with, which may be older than the one just typed into "Race Class".
    if (LookUpDatabaseClass() <= 0 && !RaceNameDatabaseComboBox->HasChanged())
        return;
    // A class of the database is pasted with its settings into the row. A name the database does
    // not have only becomes the row's class name, and the other settings stay.
    if (LookUpDatabaseClass() > 0) {
        PasteRace(3);
    } else {
        RaceData->Name.SetValue(FRow, Text);
    }
    if (RefreshScreen)
        RefreshScreen(true);
}

// Loads race row Row into the controls. Boxes with changing lists are filled before their Setup,
// since the stored letter or number has to find its item. SetFinalsForRaceMethod may alter the
// number of finals, so both finals edits are bound after it. The visibility steps come near the
// end, because later ones overrule earlier ones.
void TRaceRowEditor::Bind(int Row)
{
    FBinding = true;
    FRow = Row;
    TResizeRaceClass& D = *RaceData;
    const TPreferences& P = *LivePreferences;
    TMeetingSetupServices& Services = SetupServices();

    NoDriversLabel->setText(ContainedDriversText(Row));
    RaceNameEdit->Setup(TtvBinding(D.Name, Row), TV_LONG_STRING);
    // The look-up offers the database's classes; a chosen one is pasted into this row.
    RaceNameDatabaseComboBox->SetClassData(DriverDatabase != nullptr ? &DriverDatabase->RaceClass : nullptr);
    // This box and RaceNameEdit are bound to the same name, which is why leaving the edit sets
    // this box up again.
    RaceNameDatabaseComboBox->Setup(TtvBinding(D.Name, Row), TV_COMBOBOX_STRING);
    GroupLabel->setText(Services.GroupDisplay(Row, 1));

    FillKeyedBox(RaceMethodComboBox, RaceMethodItems());
    RaceMethodComboBox->Setup(TtvBinding(D.Method, Row), TV_COMBOBOX_CHAR_INDEX);
    FillKeyedBox(StartMethodComboBox, StartMethodItems(false));
    StartMethodComboBox->Setup(TtvBinding(D.Start, Row), TV_COMBOBOX_CHAR_INDEX);
    FirstLapComboBox->Setup(TtvBinding(D.FinalsStart, Row), TV_COMBOBOX_NUMBER_ZERO);
    DurationMethodComboBox->Setup(TtvBinding(D.DurnMth, Row), TV_COMBOBOX_NUMBER_ZERO);
    BindNumber(DefaultHeatDurationEdit, TtvBinding(D.DefaultHeatTime, Row), 0, RaceDurationLimit);
    BindNumber(DefaultFinalDurationEdit, TtvBinding(D.DefaultFinalTime, Row), 0, RaceDurationLimit);
    BindNumber(MinimumLapEdit, TtvBinding(D.MinLap, Row), 0, 0);
    BindNumber(RaceGapEdit, TtvBinding(D.Gap, Row), 0, 0);
    RaceGapMinsSecsComboBox->Setup(TtvBinding(D.GapMinsSecs, Row), TV_COMBOBOX_CHAR_INDEX);
    BindNumber(NumHeatsEdit, TtvBinding(D.NumberHeats, Row), 1, NumberOfHeatRounds);
    BindNumber(DroppedEdit, TtvBinding(D.DropHeatsQualifying, Row), 0, 0);
    DropMethodComboBox->Setup(TtvBinding(D.DropHeatsQualifyingMethod, Row), TV_COMBOBOX_NUMBER);
    FillKeyedBox(GridsForHeatsComboBox, GridMethodItems());
    GridsForHeatsComboBox->Setup(TtvBinding(D.GridMethodHeats, Row), TV_COMBOBOX_CHAR_INDEX);
    FillKeyedBox(SortForFinalsComboBox,
                 {{QStringLiteral("Best Laps/Times"), QLatin1Char('B')}, {QStringLiteral("Combined Result"), QLatin1Char('A')}});
    SortForFinalsComboBox->Setup(TtvBinding(D.SortFinalsMethod, Row), TV_COMBOBOX_CHAR_INDEX);
    // This limit is asked for by row and can change with the class maximum. ClassWideControlLeft
    // asks again and rebinds the group edits when MaxCarsInRaceClassEdit is left.
    const int MaximumCars = Services.MaximumCarsInRace(Row);
    for (int Group = 1; Group <= GroupSlots; ++Group)
        BindNumber(GroupEdits[Group - 1], TtvBinding(D.InEachGroupAfterSorting, Row, Group), 0, MaximumCars);
    // The bound here is the general maximum of the preferences, not the row's own MaximumCars, so
    // a class limit once lowered can be raised again.
    BindNumber(MaxCarsInRaceClassEdit, TtvBinding(D.MaximumCarsInRaceByClass, Row), 0, P.MaximumCarsInRace);
    BindNumber(StaggeredSpreadEdit, TtvBinding(D.StaggeredSpread, Row), 0, 0);
    BindReal(StaggeredGapEdit, TtvBinding(D.StaggeredGap, Row));
    SpreadRadioButton->Setup(TtvBinding(D.StaggeredUseSpread, Row));
    GapRadioButton->Setup();
    // The Gap button has no field of its own. It shows the opposite of the Spread button and can
    // be set only after that one has been loaded: StaggeredUseSpread false means that Gap is
    // checked.
    GapRadioButton->setChecked(!SpreadRadioButton->isChecked());
    UseRandomStartCheckBox->Setup(TtvBinding(D.UseRandomStart, Row), TV_CHECKBOX_BOOLEAN);
    UseRaceSirenCheckBox->Setup(TtvBinding(D.UseRaceSiren, Row), TV_CHECKBOX_BOOLEAN);
    CountdownSoundSetComboBox->Setup(TtvBinding(D.CountdownSoundSet, Row), TV_COMBOBOX_NUMBER);
    StartRaceSoundsSetComboBox->Setup(TtvBinding(D.StartRaceSoundSet, Row), TV_COMBOBOX_NUMBER);
    IncludeInDPSCheckBox->Setup(TtvBinding(D.IncludeInDPS, Row), TV_CHECKBOX_BOOLEAN);
    IncludeInTrackRecordsCheckBox->Setup(TtvBinding(D.IncludeInTR, Row), TV_CHECKBOX_BOOLEAN);
    FillBox(TrackLayoutComboBox, TrackLayoutItems());
    TrackLayoutComboBox->Setup(TtvBinding(D.TrackLayout, Row), TV_COMBOBOX_NUMBER_ZERO);
    FillBox(RaceOtherClassComboBox, OtherClassItems());
    RaceOtherClassComboBox->Setup(TtvBinding(D.AnotherClass, Row), TV_COMBOBOX_NUMBER_ZERO);
    HeatSortCheckBox->Setup(TtvBinding(D.HeatSort, Row), TV_CHECKBOX_BOOLEAN);
    ShowPracticeCheckBox->Setup(TtvBinding(D.ShowInPractice, Row), TV_CHECKBOX_BOOLEAN);
    AutoCalcRaceCheckBox->Setup(TtvBinding(D.AutoCalcUseRaceFee, Row), TV_CHECKBOX_BOOLEAN);
    BindReal(AutoCalcRaceFeeEdit, TtvBinding(D.AutoCalcRaceFee, Row));
    // The class fee overrides the calculation by ID#2, so it shows only where that calculation does.
    const bool ClassFee = LivePreferences->AutoCalcUse && LivePreferences->OptionsID2;
    AutoCalcRaceCheckBox->setVisible(ClassFee);
    AutoCalcRaceFeeEdit->setVisible(ClassFee);
    // No member holds this caption, so it is found by the name that Edit gave it, and it has to
    // disappear together with its field.
    if (auto* FeeLabel = findChild<QLabel*>(QStringLiteral("AutoCalcRaceFeeEditLabel")))
        FeeLabel->setVisible(ClassFee);
    RacePhoneticEdit->Setup(TtvBinding(D.Phonetic, Row), TV_LONG_STRING);
    NoMarshallingCheckBox->Setup(TtvBinding(D.NoMarshalling, Row), TV_CHECKBOX_BOOLEAN);
    FillBox(MarshalGroupComboBox, MarshalGroupItems());
    MarshalGroupComboBox->Setup(TtvBinding(D.MarshalGroup, Row), TV_COMBOBOX_NUMBER_ZERO);
    BindReal(LapDistanceEdit, TtvBinding(D.LapDis, Row));
    BindNumber(EstimateSecsEdit, TtvBinding(D.RefuelDelay, Row), 0, 0);
    BindNumber(EstimateEveryEdit, TtvBinding(D.RefuelFreq, Row), 0, 0);
    // The row's choice always shows, even when that driver left the entries.
    QStringList Directors = RaceDirectorItems();
    if (!Directors.contains(D.RaceDirector.GetValue(Row)))
        Directors << D.RaceDirector.GetValue(Row);
    FillBox(RaceDirectorComboBox, Directors);
    RaceDirectorComboBox->Setup(TtvBinding(D.RaceDirector, Row), TV_COMBOBOX_STRING);

    // The finals count fits the method; Super Pole rows keep theirs.
    const QChar Method = D.Method.GetValue(Row);
    // These two methods run no finals, and their finals edit gets -1 as its maximum below.
    const bool NoFinals = Method == QChar(RACE_METHOD_ENDURO) || Method == QChar(RACE_METHOD_ROUNDS);
    // A row with finals runs at least one (a controlled practice or Super Pole row may run none).
    SetFinalsForRaceMethod(Row);
    const bool SuperPole = D.SuperPole.GetValue(Row);
    // An ordinary row with finals takes 1 to NumberOfFinalRounds. A Super Pole or controlled
    // practice row may go down to 0.
    BindNumber(NumFinalsEdit, TtvBinding(D.NumberFinals, Row), SuperPole || RaceRowEditorIsControlledPractice(Row) ? 0 : 1,
               NoFinals ? -1 : NumberOfFinalRounds);
    // Reads the number of finals back from the table, as it may just have been corrected: 3 finals
    // there give a range of 0 to 2 dropped.
    BindNumber(NumDroppedFinalsEdit, TtvBinding(D.DroppedLegs, Row), 0, DroppedLegsLimit(D.NumberFinals.GetValue(Row)));
    ShowFinalsControls();
    ApplyMethodCaptions();
    FillPracticeRaces();
    // A practice row shows its own settings in place of the class and group ones.
    const TPracticePageFace Face = PracticePageFace(Row);
    ClassWideGroupBox->setVisible(Face.ClassGroupBox);
    InEachGroupBox->setVisible(Face.GroupControls);
    GroupSettingsPanel->setVisible(Face.GroupControls);
    ControlPracticeGroupBox->setVisible(Face.ControlledPracticeGroupBox);
    SuperPolePanel->setVisible(SuperPole);
    // Has to follow the visibility calls above. In an enduro meeting GroupControls is true for an
    // ordinary row and shows InEachGroupBox, which this call hides again.
    ShowEnduroFace();
    FBinding = false;
    // Applies the last known restrictions again, because some of them depend on the row: a Super
    // Pole row, for one, has its finals edit disabled.
    SetRestrictions(FRowLocked, FRestricting);
}

// Sets all child widgets alike first and then refines single ones, so the exceptions have to stay
// below that loop. The two flags are remembered for the next Bind. A row must be bound, as the
// Super Pole setting is read from FRow.
void TRaceRowEditor::SetRestrictions(bool RowLocked, bool Restricting)
{
    FRowLocked = RowLocked;
    FRestricting = Restricting;
    for (QWidget* Child : findChildren<QWidget*>())
        Child->setEnabled(!RowLocked);
    // What restructures the meeting waits for the race, whatever the class.
    for (QWidget* Control : {static_cast<QWidget*>(NumHeatsEdit), static_cast<QWidget*>(NumFinalsEdit)})
        Control->setEnabled(!RowLocked && !Restricting);
    // A locked row is finished here; going on would enable some of its controls again.
    if (RowLocked)
        return;
    RaceMethodComboBox->setEnabled(!IsEnduroMeeting());
    // This is the final word on the finals edit and replaces the state set in the loop above. It
    // opens only when multiple finals are switched on, the row is not a Super Pole one and no
    // restriction holds. Its label looks at the preference alone, so it can stay enabled beside a
    // disabled edit.
    const bool Finals = LivePreferences->OptionsMultipleFinals && !RaceData->SuperPole.GetValue(FRow) && !Restricting;
    NumFinalsEdit->setEnabled(Finals);
    NumFinalsLabel->setEnabled(LivePreferences->OptionsMultipleFinals);
    GapRadioButton->setEnabled(true);
}

void TRaceRowEditor::ShowFinalsControls()
{
    // An enduro is left alone here because ShowEnduroFace hides both the finals controls and the
    // rounds notice; showing either would undo that.
    if (IsEnduroMeeting())
        return;
    const bool Finals = RowShowsFinals(FRow);
    for (QWidget* Control : {static_cast<QWidget*>(NumFinalsLabel), static_cast<QWidget*>(NumFinalsEdit),
                             static_cast<QWidget*>(NumDroppedFinalsLabel), static_cast<QWidget*>(NumDroppedFinalsEdit)})
        Control->setVisible(Finals);
    RoundsNoFinalsLabel->setVisible(!Finals);
}

// Works in both directions: the same list of controls is hidden for an enduro and shown again for
// other meetings, so the panel recovers when the kind of meeting changes. The heat duration edit
// serves as the enduro's duration, so only its caption changes.
void TRaceRowEditor::ShowEnduroFace()
{
    const bool Enduro = IsEnduroMeeting();
    if (auto* Duration = findChild<QLabel*>(QStringLiteral("DefaultHeatDurationEditLabel")))
        Duration->setText(Enduro ? QStringLiteral("Duration for Enduro") : QStringLiteral("Default Race Dur'n - heats"));
    QList<QWidget*> Hidden{NumHeatsEdit, DefaultFinalDurationEdit, RaceGapEdit, RaceGapMinsSecsComboBox,
                           UseRandomStartCheckBox, NoMarshallingCheckBox, MarshalGroupComboBox, LapDistanceEdit};
    // Goes over a copy, because the loop appends the captions to Hidden, and growing a list while
    // walking it would invalidate the iterators. The check boxes and the unit box have no caption
    // of that name and add nothing.
    for (QWidget* Control : QList<QWidget*>(Hidden))
        if (auto* Label = findChild<QLabel*>(Control->objectName() + QStringLiteral("Label")))
            Hidden << Label;
    for (QWidget* Control : Hidden)
        Control->setVisible(!Enduro);
    // The finals controls follow the method once the meeting is not an enduro; an enduro sorts
    // no drivers into finals groups.
    if (Enduro)
        for (QWidget* Control : std::initializer_list<QWidget*>{InEachGroupBox, NumFinalsLabel, NumFinalsEdit, NumDroppedFinalsLabel,
                                                                NumDroppedFinalsEdit, RoundsNoFinalsLabel})
            Control->hide();
}

// Reads the method from RaceData, not from the box, so a newly chosen method must be stored before
// this is called.
void TRaceRowEditor::ApplyMethodCaptions()
{
    const TGroupCaptions Captions = GroupCaptionsForMethod(RaceData->Method.GetValue(FRow));
    if (Captions.Keep)
        return;
    InEachGroupExplanation->setText(Captions.Explanation);
    // Boxes without a label are hidden, but their stored values are not touched. The finals method
    // has three labels, so groups 1 to 3 show and 4 to 6 do not; rounds has none and hides all
    // six.
    for (int i = 0; i < GroupSlots; ++i) {
        const bool Shown = i < Captions.Labels.size();
        GroupLabels[i]->setText(Shown ? Captions.Labels[i] : QString());
        GroupLabels[i]->setVisible(Shown);
        GroupEdits[i]->setVisible(Shown);
    }
}

// Lists the races whose drivers can join the practice, ticks those already chosen and binds the
// practice fields. For an ordinary row it only hides the box and empties the list.
void TRaceRowEditor::FillPracticeRaces()
{
    const bool Practice = RaceRowEditorIsControlledPractice(FRow);
    ControlPracticeGroupBox->setVisible(Practice);
    RacesIncludedCheckListBox->clear();
    if (!Practice)
        return;
    // Setting an item's data, flags or tick sends itemChanged, which would reach
    // PracticeRaceChecked as though the operator had ticked it. The blocker holds to the end of
    // the function.
    const QSignalBlocker Quiet(RacesIncludedCheckListBox);
    for (int Other = 1; Other <= RaceRowCount(); ++Other) {
        // Leaves out practice rows, this one included, and rows without a class name.
        if (RaceRowEditorIsControlledPractice(Other) || RaceData->Name.GetValue(Other).trimmed().isEmpty())
            continue;
        auto* Item = new QListWidgetItem(RaceData->Name.GetValue(Other) + QStringLiteral(" ") +
                                             SetupServices().GroupDisplay(Other, 1),
                                         RacesIncludedCheckListBox);
        // Because rows are skipped, the position in the list is not the race row, so the row
        // travels with the item. With a practice in row 1 and races in rows 2 and 3, items 0 and 1
        // hold 2 and 3.
        Item->setData(Qt::UserRole, Other);
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        Item->setCheckState(RaceData->RacesInControlPractice.GetValue(FRow, Other) ? Qt::Checked : Qt::Unchecked);
    }
    TResizeRaceClass& D = *RaceData;
    RestrictPracticeCheckBox->Setup(TtvBinding(D.RestrictControlPractice, FRow), TV_CHECKBOX_BOOLEAN);
    ShowPracticeDriversSource();
    // A practice uses the same table fields as heats do: its duration is DefaultHeatTime and its
    // number of sessions is NumberHeats. These edits are thus a second view of fields that the
    // group panel also binds, and the two panels are not shown together.
    BindNumber(PracticeDurationEdit, TtvBinding(D.DefaultHeatTime, FRow), 0, RaceDurationLimit);
    PracticeDurationMethodComboBox->Setup(TtvBinding(D.DurnMth, FRow), TV_COMBOBOX_NUMBER_ZERO);
    BindNumber(PracticeSessionsEdit, TtvBinding(D.NumberHeats, FRow), 1, NumberOfHeatRounds);
    BindNumber(PracticeMinimumLapEdit, TtvBinding(D.MinLap, FRow), 0, 0);
    BindNumber(PracticeGapEdit, TtvBinding(D.Gap, FRow), 0, 0);
    PracticeGapMinsSecsComboBox->Setup(TtvBinding(D.GapMinsSecs, FRow), TV_COMBOBOX_CHAR_INDEX);
    PracticeStartSoundsComboBox->Setup(TtvBinding(D.StartRaceSoundSet, FRow), TV_COMBOBOX_NUMBER);
    BindNumber(PracticeEliminateDrivers1Edit, TtvBinding(D.PracticeEliminateDrivers1, FRow), 0, 0);
    BindNumber(PracticeEliminateTime1Edit, TtvBinding(D.PracticeEliminateTime1, FRow), 0, 0);
    PracticeEliminateMinSecs1ComboBox->Setup(TtvBinding(D.PracticeEliminateMinSecs1, FRow), TV_COMBOBOX_CHAR_INDEX);
    BindNumber(PracticeEliminateDrivers2Edit, TtvBinding(D.PracticeEliminateDrivers2, FRow), 0, 0);
    BindNumber(PracticeEliminateTime2Edit, TtvBinding(D.PracticeEliminateTime2, FRow), 0, 0);
    PracticeEliminateMinSecs2ComboBox->Setup(TtvBinding(D.PracticeEliminateMinSecs2, FRow), TV_COMBOBOX_CHAR_INDEX);
}

void TRaceRowEditor::RaceMethodChanged()
{
    if (FBinding)
        return;
    // Stores the chosen letter first, since the captions and the finals count below are worked out
    // from the table.
    RaceMethodComboBox->Close(RaceMethodComboBox);
    ApplyMethodCaptions();
    // A method without finals drops the row's final legs: the counted change makes the running
    // order follow at once.
    ClassWideControlLeft(RaceMethodComboBox);
    // ClassWideControlLeft refreshes only when it changed something; here the method itself is
    // new, so the screen is refreshed in any case.
    if (RefreshScreen)
        RefreshScreen(true);
}

// Carries out what follows from a class-wide value once its control has stored it: group limits
// first, then the finals count, the other rows of the class and the fees. All steps report into
// one flag, so the screen is refreshed at most once here, after the table is complete.
void TRaceRowEditor::ClassWideControlLeft(QWidget* Control)
{
    if (FBinding)
        return;
    const int Row = FRow;
    if (Control == MaxCarsInRaceClassEdit) {
        // The maximum is asked for again now that the class limit has changed. If it falls from 12
        // to 10, a group of 11 is stored as 10, and the edits are bound anew to show that value
        // and to refuse larger ones.
        const int Maximum = SetupServices().MaximumCarsInRace(Row);
        LimitGroupsToMaximum(Row, Maximum);
        for (int Group = 1; Group <= GroupSlots; ++Group)
            BindNumber(GroupEdits[Group - 1], TtvBinding(RaceData->InEachGroupAfterSorting, Row, Group), 0, Maximum);
    }
    // The method decides the finals count; the running order follows through the refresh.
    bool Changed = SetFinalsForRaceMethod(Row);
    // The |= always makes the call. Writing Changed || EnforceClassWideSettings(Row) would skip it
    // whenever the finals count had already changed, and the rest of the class would keep its old
    // values.
    Changed |= EnforceClassWideSettings(Row);
    // The class fee and the staggered starts decide what the class's drivers pay.
    if (Control == AutoCalcRaceFeeEdit || Control == StaggeredSpreadEdit || Control == StaggeredGapEdit ||
        Control == SpreadRadioButton || Control == GapRadioButton)
        Changed |= RecalculateClassFees(Row, nullptr);
    if (Changed && RefreshScreen)
        RefreshScreen(true);
    // Looks for drivers over the limit only after the new maximum has been applied and the screen
    // refreshed.
    if (Control == MaxCarsInRaceClassEdit)
        SetupServices().CheckDriversOverClassMaximum();
    // The method may have been the control that was left, so the finals edits and the rounds
    // notice are brought into line with it.
    ShowFinalsControls();
    DeleteUnNeededOverall(1);
}

void TRaceRowEditor::ClassWideCheckBoxClicked(TtvCheckBox* Box)
{
    if (FBinding)
        return;
    // Stores the tick first, because the two functions below get only the row and not the box.
    Box->Close(Box);
    // The fee box leads to a new fee calculation, while the other boxes go the way of the
    // class-wide values. Either way the result tells whether a refresh is due.
    const bool Changed = Box == AutoCalcRaceCheckBox ? RecalculateClassFees(FRow, nullptr) : EnforceClassWideSettings(FRow);
    // The notice comes up only when the tick is taken away, not when it is set.
    if (Box == IncludeInDPSCheckBox && !Box->isChecked())
        ShowMeetingNotice(NoticeDriverPointScoreCleared, QString());
    if (Changed && RefreshScreen)
        RefreshScreen(true);
}

void TRaceRowEditor::FinalsCountEdited()
{
    // Works from the text being typed, as the table has the new number only once the field is
    // left. Typing 4 lets up to 3 finals be dropped at once. An empty field reads as 0 and gives
    // the limit -1.
    NumDroppedFinalsEdit->SetMaxValue(DroppedLegsLimit(NumFinalsEdit->text().toInt()));
}

// Writes a tick or its removal straight into the table under the race row that the item carries,
// then rebuilds the text naming the session's drivers. The list is a plain QListWidget without a
// binding, so the change is reported by hand.
void TRaceRowEditor::PracticeRaceChecked(QListWidgetItem* Item)
{
    if (FBinding || !Item)
        return;
    RaceData->RacesInControlPractice.SetValue(FRow, Item->data(Qt::UserRole).toInt(), Item->checkState() == Qt::Checked);
    ShowPracticeDriversSource();
    ReportControlChange(this);
}
