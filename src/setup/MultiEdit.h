#pragma once
// Multi-edit of the meeting setup screen: the value of the focused field of one race row (or
// running-order entry) copied to the rows or entries the operator picks from a list. What the
// focused control means, the list, the rounds, the copy and the remembered choices are here,
// without widgets; MultiEditCommand runs the whole command with its dialog.

#include "kit/tvAutoArrays.h"

#include <QList>
#include <QString>
#include <optional>

class QWidget;
class TCustomDialogForm;

// What a multi-edit copies.
enum class TMultiEditField {
    // Race rows, class-wide
    StartMethod,
    FirstLap,
    RaceMethod,
    InEachGroup1,
    InEachGroup2,
    InEachGroup3,
    InEachGroup4,
    InEachGroup5,
    InEachGroup6,
    MaximumCarsByClass,
    OtherClass,
    IncludeInRecords,
    IncludeInDriverPointScore,
    HeatSort,
    SortFinalsMethod,
    CountdownSoundSet,
    StartRaceSoundSet,
    GridMethodHeats,
    // Race rows, per group
    NumberHeats,
    NumberFinals,
    DropHeats,
    DroppedLegs,
    DefaultHeatTime,
    DefaultFinalTime,
    DurationMethod,
    MinimumLap,
    Gap,
    NoMarshalling,
    UseRandomStart,
    LapDistance,
    Refuel,
    MarshalGroup,
    // Running-order entries
    OverallStartMethod,
    OverallRaceTime,
    OverallPriorGap,
};

// The field a focused control stands for. LabelName names the label whose caption tells the
// field at run time (empty: Text is the field's name as the dialog shows it).
struct TMultiEditChoice {
    TMultiEditField Field = TMultiEditField::StartMethod;
    bool ClassWide = false;
    QString Text;
    QString LabelName;
};

// The choice for the control named ControlName on the race data page (RunningOrder false) or
// the running-order page; none when multi-edit does not serve that control.
std::optional<TMultiEditChoice> MultiEditChoiceForControl(const QString& ControlName, bool RunningOrder);

// "Multi-Editing not supported for the current field"
inline constexpr int MessageMultiEditNotSupported = 68;

// One item of the dialog's list: its text and the race row (race data page) or overall race
// number (running-order page) it stands for.
struct TMultiEditItem {
    QString Text;
    int Target = 0;
    bool operator==(const TMultiEditItem&) const = default;
};

// The rows or entries offered: those of the same kind (practice or race) as race row
// PracticeOf. A class-wide race-data field offers each class once, at its first row.
QList<TMultiEditItem> MultiEditItems(bool ClassWide, bool RunningOrder, int PracticeOf);

// The rounds of the running order, each once in order of first occurrence (Target = round).
QList<TMultiEditItem> MultiEditRounds();
// The positions (0-based) of the running-order items whose entry runs Round.
QList<int> MultiEditItemsOfRound(const QList<TMultiEditItem>& Items, int Round);

// The dialog's text for a field.
QString MultiEditHeading(const QString& FieldText, bool ClassWide);

// The remembered selections by list position, one for class-wide fields and one for the others;
// they last for the run of the program.
TResizeBoolean& MultiEditSelection(bool ClassWide);

// Copies the field from race row (or entry) Source to Target; the race method then sets the
// target's finals count, a class-wide field spreads over the target's class. False when Target
// is Source.
bool MultiEditCopy(const TMultiEditChoice& Choice, int Source, int Target);
// Copies to every selected item in list order and remembers every item's selection; the
// number of copies made.
int ApplyMultiEdit(const TMultiEditChoice& Choice, int Source, const QList<TMultiEditItem>& Items,
                   const QList<bool>& Selected);

// ---- The dialog ----

// The dialog for Choice with the items pre-selected from the remembered selection (with the
// round buttons on the running-order page). The caller shows and frees it.
TCustomDialogForm* MakeMultiEditDialog(const TMultiEditChoice& Choice, const QString& FieldText,
                                       const QList<TMultiEditItem>& Items, bool RunningOrder);

// The whole command for the setup screen Screen (the button of the race data page or of the
// running-order page): the focused control names the field, the dialog picks the targets, OK
// copies. Source is the race row or the running-order entry shown; Refresh redraws the screen.
// True when OK was pressed.
bool MultiEditCommand(QWidget* Screen, bool RunningOrder, int Source);
