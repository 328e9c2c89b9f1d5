/*
 * Copies one setup field from a source race row or running-order entry to the targets picked in a
 * modal dialog. MultiEditCommand drives it: the focused control's name is looked up in one of two
 * tables, the choice found decides which items are listed, and after OK the selection flags go to
 * ApplyMultiEdit, which calls MultiEditCopy for the chosen items. Items, list rows and flags are
 * matched by index, so their order must not change on the way. A target is a race row in RaceData
 * for race data fields, but a position in OverallRaces for running-order fields.
 */
#include "setup/MultiEdit.h"

#include "kit/tvComboBox.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvFormScreen.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"
#include "setup/RaceRows.h"
#include "setup/RunningOrder.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>

namespace {

using F = TMultiEditField;

// Ties a control, by its Qt object name, to the field it edits. In both tables an entry fills
// either Text or LabelName and leaves the other empty. Several controls may share one field, such
// as an edit and the combo box holding its unit or method; MultiEditCopy then copies the whole
// pair whichever of them has the focus.
struct TControlField {
    const char* Control;
    F Field;
    bool ClassWide;
    const char* Text;
    const char* LabelName;
};

// The race data page's controls. Where the caption carries the user's words, the label tells
// the field as the screen shows it.
const TControlField RaceDataFields[] = {
    {"StartMethodComboBox", F::StartMethod, true, "Start Method", ""},
    {"FirstLapComboBox", F::FirstLap, true, "First Lap", ""},
    {"RaceMethodComboBox", F::RaceMethod, true, "Race Method", ""},
    {"Group1Edit", F::InEachGroup1, true, "", "InEachGroupExplanation"},
    {"Group2Edit", F::InEachGroup2, true, "", "InEachGroupExplanation"},
    {"Group3Edit", F::InEachGroup3, true, "", "InEachGroupExplanation"},
    {"Group4Edit", F::InEachGroup4, true, "", "InEachGroupExplanation"},
    {"Group5Edit", F::InEachGroup5, true, "", "InEachGroupExplanation"},
    {"Group6Edit", F::InEachGroup6, true, "", "InEachGroupExplanation"},
    {"MaxCarsInRaceClassEdit", F::MaximumCarsByClass, true, "Max drivers that can be entered in each group", ""},
    {"RaceOtherClassComboBox", F::OtherClass, true, "In \"other\" class", ""},
    {"IncludeInTrackRecordsCheckBox", F::IncludeInRecords, true, "Records", ""},
    {"IncludeInDPSCheckBox", F::IncludeInDriverPointScore, true, "Driver PS", ""},
    {"HeatSortCheckBox", F::HeatSort, true, "Heat sorts", ""},
    {"SortForFinalsComboBox", F::SortFinalsMethod, true, "Sort drivers for mains/finals, using", ""},
    {"CountdownSoundSetComboBox", F::CountdownSoundSet, true, "Countdown Sounds \"Set\"", ""},
    {"StartRaceSoundsSetComboBox", F::StartRaceSoundSet, true, "Start Race Sounds \"Set\"", ""},
    {"GridsForHeatsComboBox", F::GridMethodHeats, true, "Grids for Qual/ Heats", ""},
    {"NumHeatsEdit", F::NumberHeats, false, "", "NumHeatsEditLabel"},
    {"NumFinalsEdit", F::NumberFinals, false, "", "NumFinalsEditLabel"},
    {"DroppedEdit", F::DropHeats, false, "Drop:", ""},
    {"DropMethodComboBox", F::DropHeats, false, "Drop:", ""},
    {"NumDroppedFinalsEdit", F::DroppedLegs, false, "", "NumDroppedFinalsEditLabel"},
    {"DefaultHeatDurationEdit", F::DefaultHeatTime, false, "Default Race Dur'n - heats", ""},
    {"DefaultFinalDurationEdit", F::DefaultFinalTime, false, "- finals", ""},
    {"DurationMethodComboBox", F::DurationMethod, false, "Duration is", ""},
    {"MinimumLapEdit", F::MinimumLap, false, "Minimum Lap", ""},
    {"RaceGapEdit", F::Gap, false, "Race Gaps and Mins/Secs", ""},
    {"RaceGapMinsSecsComboBox", F::Gap, false, "Race Gaps and Mins/Secs", ""},
    {"NoMarshallingCheckBox", F::NoMarshalling, false, "Do not use marshalls", ""},
    {"UseRandomStartCheckBox", F::UseRandomStart, false, "Use \"Random\" Race Starts", ""},
    {"LapDistanceEdit", F::LapDistance, false, "Lap dist for speed", ""},
    {"EstimateSecsEdit", F::Refuel, false, "Duration is", ""},
    {"EstimateEveryEdit", F::Refuel, false, "Duration is", ""},
    {"MarshalGroupComboBox", F::MarshalGroup, false, "In \"Marshalling Group\":", ""},
    {"PracticeSessionsEdit", F::NumberHeats, false, "", "PracticeSessionsEditLabel"},
    {"PracticeDurationEdit", F::DefaultHeatTime, false, "Controlled Practice Duration", ""},
    {"PracticeDurationMethodComboBox", F::DurationMethod, false, "Duration is", ""},
    {"PracticeMinimumLapEdit", F::MinimumLap, false, "Minimum Lap", ""},
    {"PracticeGapEdit", F::Gap, false, "Prior Gap", ""},
};

// The check boxes here name themselves in LabelName, so the dialog shows their own caption, and
// each maps to the same field as the control it belongs with.
const TControlField RunningOrderFields[] = {
    {"MeetingStartMethodComboBox", F::OverallStartMethod, true, "Start Method", ""},
    {"MeetingStartMethodDefaultCheckBox", F::OverallStartMethod, true, "", "MeetingStartMethodDefaultCheckBox"},
    {"MeetingRaceTimeEdit", F::OverallRaceTime, false, "Race Duration", ""},
    {"MeetingRaceTimeDefaultCheckBox", F::OverallRaceTime, false, "", "MeetingRaceTimeDefaultCheckBox"},
    {"MeetingPriorGapEdit", F::OverallPriorGap, false, "Prior Gap", ""},
    {"MeetingPriorGapDefaultCheckBox", F::OverallPriorGap, false, "", "MeetingPriorGapDefaultCheckBox"},
};

// Works on the arrays with a single index. SetValue takes the index first and the value second.
template <class TArray>
void CopyValue(TArray& Array, int From, int To)
{
    Array.SetValue(To, Array.GetValue(From));
}

// InEachGroupAfterSorting has two indexes, the race row first and then the group number 1 to 6, so
// CopyValue cannot serve it. The group stays the same and only the row changes.
void CopyGroupValue(int Group, int From, int To)
{
    RaceData->InEachGroupAfterSorting.SetValue(To, Group, RaceData->InEachGroupAfterSorting.GetValue(From, Group));
}

QString ClassName(int Row) { return RaceData->Name.GetValue(Row).trimmed(); }

// Class names match regardless of case and of spaces at either end: " Stock" and "STOCK" are one
// class.
bool MultiEditSameClass(int Row, int Other) { return ClassName(Row).toUpper() == ClassName(Other).toUpper(); }

// Tells the fields whose Source and Target are positions in OverallRaces from those where they are
// rows of RaceData. A new running-order field must be added here too if it is marked class-wide,
// or its position would be taken for a race row in MultiEditCopy.
bool IsRunningOrderField(F Field)
{
    return Field == F::OverallStartMethod || Field == F::OverallRaceTime || Field == F::OverallPriorGap;
}

// MultiEditCommand finds the list again by this name once the dialog has closed. If the names
// differed, no flags would be read and nothing would be copied.
const QString MultiEditListName = QStringLiteral("MultiEditListBox");
const QString SelectAllName = QStringLiteral("MultiEditSelectAll");
const QString SelectRoundName = QStringLiteral("MultiEditSelectRnd");
const QString RoundBoxName = QStringLiteral("MultiEditRoundComboBox");
constexpr int MultiEditDialogWidth = 400;
constexpr int MultiEditListMargin = 10;
constexpr int MultiEditListHeight = 150;
constexpr int ButtonGap = 8;
// The dialog's icon: the race data picture.
constexpr int MultiEditIcon = 1002;

}  // namespace

// The name must match exactly, including case, and the first matching entry wins.
std::optional<TMultiEditChoice> MultiEditChoiceForControl(const QString& ControlName, bool RunningOrder)
{
    // The lambda is generic because the two tables are arrays of different lengths and thus of
    // different types; taking them by reference keeps the length that the range loop needs.
    const auto Look = [&](const auto& Table) -> std::optional<TMultiEditChoice> {
        for (const TControlField& Entry : Table)
            if (ControlName == QLatin1String(Entry.Control))
                return TMultiEditChoice{Entry.Field, Entry.ClassWide, QString::fromUtf8(Entry.Text),
                                        QString::fromLatin1(Entry.LabelName)};
        return std::nullopt;
    };
    return RunningOrder ? Look(RunningOrderFields) : Look(RaceDataFields);
}

// PracticeOf is a race row on both pages, even when the items returned are running-order
// positions. Rows and positions count from 1, and the result is empty when nothing is of the same
// kind.
QList<TMultiEditItem> MultiEditItems(bool ClassWide, bool RunningOrder, int PracticeOf)
{
    const bool Practice = RaceData->ControlPractice.GetValue(PracticeOf);
    QList<TMultiEditItem> Items;
    if (RunningOrder) {
        for (int Position = 1; Position <= RunningOrderLength(); ++Position) {
            // An entry holds no class, group or method itself; RacePointer gives the race row that
            // does. The kind is also tested on that row, while the item keeps the position,
            // because the same race can occur in several rounds.
            const int Row = OverallRaces->RacePointer.GetValue(Position);
            if (RaceData->ControlPractice.GetValue(Row) != Practice)
                continue;
            const int Round = OverallRaces->RoundNo.GetValue(Position);
            const QString Text = ClassName(Row) + RaceData->Group.GetValue(Row) + QStringLiteral(" Round: ") +
                                 SetupServices().RoundDescription(Round, RaceData->Method.GetValue(Row));
            Items << TMultiEditItem{Text.trimmed(), Position};
        }
        return Items;
    }
    for (int Row = 1; Row <= RaceRowCount(); ++Row) {
        if (RaceData->ControlPractice.GetValue(Row) != Practice)
            continue;
        // A class-wide field needs one target per class, since MultiEditCopy passes the value on
        // to the class through EnforceClassWideSettings. A row is therefore listed only if no
        // lower row has the same class name: rows 1 to 3 named Stock, Super and stock, all of one
        // kind, give two items with targets 1 and 2.
        if (ClassWide) {
            bool Earlier = false;
            for (int Other = 1; Other < Row && !Earlier; ++Other)
                Earlier = MultiEditSameClass(Other, Row);
            if (!Earlier)
                Items << TMultiEditItem{ClassName(Row), Row};
        } else {
            Items << TMultiEditItem{ClassName(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row), Row};
        }
    }
    return Items;
}

// Goes through the whole running order without regard to practice or race, so a round can be
// offered that none of the listed items belongs to.
QList<TMultiEditItem> MultiEditRounds()
{
    QList<TMultiEditItem> Rounds;
    QSet<int> Seen;
    for (int Position = 1; Position <= RunningOrderLength(); ++Position) {
        const int Round = OverallRaces->RoundNo.GetValue(Position);
        if (Seen.contains(Round))
            continue;
        Seen.insert(Round);
        // Heats and finals share one numbering, with the finals following the last heat round. If
        // NumberOfHeatRounds were 10, round 10 would read as heat 10 and round 12 as final 2.
        const QString Text = Round > NumberOfHeatRounds
                                 ? LivePreferences->DescriptionMeetingFinal + QLatin1Char(' ') + QString::number(Round - NumberOfHeatRounds)
                                 : LivePreferences->DescriptionMeetingHeat + QLatin1Char(' ') + QString::number(Round);
        Rounds << TMultiEditItem{Text, Round};
    }
    return Rounds;
}

// The targets must be running-order positions, as MultiEditItems gives them with RunningOrder
// true; race rows would look up unrelated entries. The result is empty when no item runs the
// round.
QList<int> MultiEditItemsOfRound(const QList<TMultiEditItem>& Items, int Round)
{
    QList<int> Positions;
    for (int i = 0; i < Items.size(); ++i)
        if (OverallRaces->RoundNo.GetValue(Items[i].Target) == Round)
            Positions << i;
    return Positions;
}

QString MultiEditHeading(const QString& FieldText, bool ClassWide)
{
    QString Text = QStringLiteral("Copy data from current field to selected races\r\n\r\nThis will copy data from the current field: ") +
                   FieldText + QStringLiteral("\r\n\r\nto the races selected below.\r\n");
    if (ClassWide)
        Text += QStringLiteral("\r\n\r\n(the current field is \"Class Wide Settings\", so only class names are shown below)");
    return Text;
}

// The memory is indexed from 1 and goes by place in the list, not by race. Fields with the same
// ClassWide value share it, so after a change of field or page a remembered tick applies to
// whatever item now stands at that place.
TResizeBoolean& MultiEditSelection(bool ClassWide)
{
    static TResizeBoolean GroupSelection(false);
    static TResizeBoolean ClassSelection(false);
    return ClassWide ? ClassSelection : GroupSelection;
}

// Source and Target must be of the kind the field calls for, either both race rows or both
// running-order positions. The value is written straight to the global arrays; marking the form as
// changed and redrawing are left to MultiEditCommand.
bool MultiEditCopy(const TMultiEditChoice& Choice, int Source, int Target)
{
    if (Source == Target)
        return false;
    TResizeRaceClass& D = *RaceData;
    switch (Choice.Field) {
    case F::StartMethod: CopyValue(D.Start, Source, Target); break;
    case F::FirstLap: CopyValue(D.FinalsStart, Source, Target); break;
    case F::RaceMethod:
        CopyValue(D.Method, Source, Target);
        // Has to follow the copy, because the finals count is to suit the method the target has
        // just received.
        SetFinalsForRaceMethod(Target);
        break;
    case F::InEachGroup1: CopyGroupValue(1, Source, Target); break;
    case F::InEachGroup2: CopyGroupValue(2, Source, Target); break;
    case F::InEachGroup3: CopyGroupValue(3, Source, Target); break;
    case F::InEachGroup4: CopyGroupValue(4, Source, Target); break;
    case F::InEachGroup5: CopyGroupValue(5, Source, Target); break;
    case F::InEachGroup6: CopyGroupValue(6, Source, Target); break;
    case F::MaximumCarsByClass: CopyValue(D.MaximumCarsInRaceByClass, Source, Target); break;
    case F::OtherClass: CopyValue(D.AnotherClass, Source, Target); break;
    case F::IncludeInRecords: CopyValue(D.IncludeInTR, Source, Target); break;
    case F::IncludeInDriverPointScore: CopyValue(D.IncludeInDPS, Source, Target); break;
    case F::HeatSort: CopyValue(D.HeatSort, Source, Target); break;
    case F::SortFinalsMethod: CopyValue(D.SortFinalsMethod, Source, Target); break;
    case F::CountdownSoundSet: CopyValue(D.CountdownSoundSet, Source, Target); break;
    case F::StartRaceSoundSet: CopyValue(D.StartRaceSoundSet, Source, Target); break;
    case F::GridMethodHeats: CopyValue(D.GridMethodHeats, Source, Target); break;
    case F::NumberHeats: CopyValue(D.NumberHeats, Source, Target); break;
    case F::NumberFinals: CopyValue(D.NumberFinals, Source, Target); break;
    // The number of dropped heats and the method of dropping belong together. Copying one alone
    // would leave the target with a mix of its own setting and the source's, and the same holds
    // for the gap with its unit and for the two refuel values below.
    case F::DropHeats:
        CopyValue(D.DropHeatsQualifying, Source, Target);
        CopyValue(D.DropHeatsQualifyingMethod, Source, Target);
        break;
    case F::DroppedLegs: CopyValue(D.DroppedLegs, Source, Target); break;
    case F::DefaultHeatTime: CopyValue(D.DefaultHeatTime, Source, Target); break;
    case F::DefaultFinalTime: CopyValue(D.DefaultFinalTime, Source, Target); break;
    case F::DurationMethod: CopyValue(D.DurnMth, Source, Target); break;
    case F::MinimumLap: CopyValue(D.MinLap, Source, Target); break;
    case F::Gap:
        CopyValue(D.Gap, Source, Target);
        CopyValue(D.GapMinsSecs, Source, Target);
        break;
    case F::NoMarshalling: CopyValue(D.NoMarshalling, Source, Target); break;
    case F::UseRandomStart: CopyValue(D.UseRandomStart, Source, Target); break;
    case F::LapDistance: CopyValue(D.LapDis, Source, Target); break;
    case F::Refuel:
        CopyValue(D.RefuelDelay, Source, Target);
        CopyValue(D.RefuelFreq, Source, Target);
        break;
    case F::MarshalGroup: CopyValue(D.MarshalGroup, Source, Target); break;
    case F::OverallStartMethod: CopyValue(OverallRaces->StartMethod, Source, Target); break;
    case F::OverallRaceTime: CopyValue(OverallRaces->RaceTime, Source, Target); break;
    case F::OverallPriorGap: CopyValue(OverallRaces->PriorGap, Source, Target); break;
    }
    // A class-wide setting holds for every group of the class it reached.
    if (Choice.ClassWide && !IsRunningOrderField(Choice.Field))
        EnforceClassWideSettings(Target);
    return true;
}

// An item without a flag in Selected counts as not chosen. The source itself may be chosen: it is
// remembered as such but not counted, so ticking three items of which one is the source returns 2.
int ApplyMultiEdit(const TMultiEditChoice& Choice, int Source, const QList<TMultiEditItem>& Items, const QList<bool>& Selected)
{
    TResizeBoolean& Memory = MultiEditSelection(Choice.ClassWide);
    int Copies = 0;
    for (int i = 0; i < Items.size(); ++i) {
        const bool Chosen = i < Selected.size() && Selected[i];
        if (Chosen && MultiEditCopy(Choice, Source, Items[i].Target))
            ++Copies;
        // Stored for unchosen items as well, so that a tick removed this time does not come back.
        // Places beyond the end of this list keep what they had.
        Memory.SetValue(i + 1, Chosen);
    }
    return Copies;
}

// ---- The dialog ----

TCustomDialogForm* MakeMultiEditDialog(const TMultiEditChoice& Choice, const QString& FieldText,
                                       const QList<TMultiEditItem>& Items, bool RunningOrder)
{
    auto* Dialog = new TCustomDialogForm();
    Dialog->setWindowTitle(QStringLiteral("Multi-Edit Race Data"));
    Dialog->SetIcon(MultiEditIcon);
    Dialog->SetClientWidth(MultiEditDialogWidth);
    Dialog->SetText(MultiEditHeading(FieldText, Choice.ClassWide));
    Dialog->SetTopOfUserArea();

    auto* List = new QListWidget(Dialog);
    List->setObjectName(MultiEditListName);
    // Must be set before the items are selected below. In Qt's default single selection mode each
    // selected item would replace the one before.
    List->setSelectionMode(QAbstractItemView::MultiSelection);
    // The positions build on TopOfUserArea, so the heading and SetTopOfUserArea come first. With
    // the top at 100 the list starts at 110, is 380 wide and 150 high, and the buttons start at
    // 268.
    const int ListTop = Dialog->TopOfUserArea + MultiEditListMargin;
    List->setGeometry(MultiEditListMargin, ListTop, MultiEditDialogWidth - 2 * MultiEditListMargin, MultiEditListHeight);
    const TResizeBoolean& Memory = MultiEditSelection(Choice.ClassWide);
    for (int i = 0; i < Items.size(); ++i) {
        // Passing List to the constructor adds the item at once, which setSelected needs: an item
        // outside a list has no selection to change.
        auto* Item = new QListWidgetItem(Items[i].Text, List);
        Item->setData(Qt::UserRole, Items[i].Target);
        Item->setSelected(Memory.GetValue(i + 1));
    }

    const int ButtonsTop = ListTop + MultiEditListHeight + ButtonGap;
    auto* SelectAll = new QPushButton(QStringLiteral("Select All"), Dialog);
    SelectAll->setObjectName(SelectAllName);
    SelectAll->adjustSize();
    SelectAll->move(MultiEditListMargin, ButtonsTop);
    QObject::connect(SelectAll, &QPushButton::clicked, List, &QListWidget::selectAll);
    int Bottom = ButtonsTop + SelectAll->height();
    if (RunningOrder) {
        auto* SelectRound = new QPushButton(QStringLiteral("Select ..."), Dialog);
        SelectRound->setObjectName(SelectRoundName);
        SelectRound->adjustSize();
        SelectRound->move(SelectAll->geometry().right() + ButtonGap, ButtonsTop);
        auto* Rounds = new TtvComboBox(Dialog);
        Rounds->setObjectName(RoundBoxName);
        Rounds->setEditable(false);
        for (const TMultiEditItem& Round : MultiEditRounds())
            Rounds->addItem(Round.Text, Round.Target);
        Rounds->setCurrentIndex(Rounds->count() > 0 ? 0 : -1);
        Rounds->adjustSize();
        Rounds->move(SelectRound->geometry().right() + ButtonGap, ButtonsTop);
        // Items is captured by value because the button is clicked after this function has
        // returned. List and Rounds may be captured as pointers, since they are children of the
        // dialog and live as long as it does.
        QObject::connect(SelectRound, &QPushButton::clicked, List, [List, Rounds, Items] {
            if (Rounds->currentIndex() < 0)
                return;
            // Adds to the selection and clears nothing, so several rounds can be picked one after
            // another. The positions fit List because it was filled in the order of Items.
            for (int i : MultiEditItemsOfRound(Items, Rounds->currentData().toInt()))
                List->item(i)->setSelected(true);
        });
        Bottom = std::max(Bottom, ButtonsTop + Rounds->height());
    }
    // Moves the top of the user area below the lowest control placed here, before
    // PositionButtonsAndSize lays out the rest.
    Dialog->TopOfUserArea = uint16_t(Bottom + ButtonGap);
    Dialog->OKButton->show();
    Dialog->CancelButton->show();
    Dialog->PositionButtonsAndSize();
    return Dialog;
}

bool MultiEditCommand(QWidget* Screen, bool RunningOrder, int Source)
{
    // The focus may sit in a part of a control (the edit of a combo box).
    std::optional<TMultiEditChoice> Choice;
    // Climbs from the focused widget through its parents until a name is found in the table, and
    // stops at the screen itself. With no focused widget the loop does not run and the notice is
    // shown.
    for (QWidget* Control = Screen->focusWidget(); Control && Control != Screen && !Choice; Control = Control->parentWidget())
        Choice = MultiEditChoiceForControl(Control->objectName(), RunningOrder);
    if (!Choice) {
        ShowMeetingNotice(MessageMultiEditNotSupported, QString());
        return false;
    }
    QString FieldText = Choice->Text;
    // The caption is read from the screen at this moment. Labels are tried first, then buttons,
    // which is how the check boxes that name themselves are found. If neither exists, FieldText
    // stays as the table gave it.
    if (!Choice->LabelName.isEmpty()) {
        if (auto* Label = Screen->findChild<QLabel*>(Choice->LabelName))
            FieldText = Label->text();
        else if (auto* Button = Screen->findChild<QAbstractButton*>(Choice->LabelName))
            FieldText = Button->text();
    }
    // ScreenRaceNumber is passed rather than Source, because on the running-order page Source is a
    // position and not a race row.
    const QList<TMultiEditItem> Items = MultiEditItems(Choice->ClassWide, RunningOrder, ScreenRaceNumber);
    TCustomDialogForm* Dialog = MakeMultiEditDialog(*Choice, FieldText, Items, RunningOrder);
    // Its list is read after it closed.
    Dialog->SetFreeOnClose(false);
    const int Result = Dialog->ShowModal();
    // One flag per list row, in the order of Items. They have to be taken before the dialog is
    // deleted, as the list goes with it.
    QList<bool> Selected;
    if (auto* List = Dialog->findChild<QListWidget*>(MultiEditListName))
        for (int i = 0; i < List->count(); ++i)
            Selected << List->item(i)->isSelected();
    delete Dialog;
    // Leaving here on anything but OK keeps both the data and the remembered selection as they
    // were.
    if (Result != mrOk)
        return false;
    auto* Form = qobject_cast<TtvFormScreen*>(Screen);
    // The value on screen is the one copied.
    if (Form)
        Form->CloseActiveControl(false);
    const int Copies = ApplyMultiEdit(*Choice, Source, Items, Selected);
    // Called once for each copy made, so the form is not marked when nothing but the source was
    // chosen. A Screen of another type skips this, but the copies are still made.
    for (int i = 0; i < Copies && Form; ++i)
        Form->SetFormAsChanged();
    RefreshMeetingScreen(false);
    return true;
}
