#pragma once
// The race row editor of the meeting setup screen's race data page: every setting of the
// focused race row in a bound control, with the limits each value keeps. The lists it offers
// and the rules behind its controls are free functions, usable without the window.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class TtvCheckBox;
class TtvComboBox;
class TtvDatabaseComboBox;
class TtvEdit;
class TtvRadioButton;
class TtvBinding;

// The longest race a class or a single race may be set to, in its duration unit.
inline constexpr int RaceDurationLimit = 9999;
// Binds a whole-number edit with its limits (0: none; a maximum of -1 allows only 0).
void BindNumber(TtvEdit* Edit, const TtvBinding& Binding, int Minimum, int Maximum);

// One item of a keyed list: the text shown and the letter stored.
struct TKeyedItem {
    QString Text;
    QChar Key;
    bool operator==(const TKeyedItem&) const = default;
};

// The race methods offered: only "Enduro" in an enduro meeting, else Finals, Christmas Trees
// (with OptionsChTrees), Bump Ups and Rounds (with OptionsRoundsRaces).
QList<TKeyedItem> RaceMethodItems();
// The start methods offered: entries 1 to 6 of the settings' descriptions, the individual grid
// start only with OptionsIGridStart and the rolling start only with OptionsRollStart. WithDefault
// adds entry 7, "(default)", as the running order offers it.
QList<TKeyedItem> StartMethodItems(bool WithDefault);
// The grid methods a class may run its heats with (qualifying is not one of them).
QList<TKeyedItem> GridMethodItems();
// "(No group)", then "Group: n" for 1 to one past the highest marshalling group of all rows.
QStringList MarshalGroupItems();
// "(None)", then the track layouts of the settings; item position = stored value.
QStringList TrackLayoutItems();
// "(None)", then the meeting's other classes that have a name; item position = stored value.
QStringList OtherClassItems();

// The captions of the "in each group after sorting" box for a race method. Keep: the method
// leaves the box as it is (enduro); otherwise Labels holds the captions of the group edits
// shown, the others are hidden.
struct TGroupCaptions {
    bool Keep = false;
    QString Explanation;
    QStringList Labels;
};
TGroupCaptions GroupCaptionsForMethod(QChar Method);

// The upper limit of the dropped-finals edit: one less than the finals, or -1 (only 0) for
// one final.
int DroppedLegsLimit(int NumberFinals);
// Lowers every "in each group" value of race row Row above Maximum to it; true when any changed.
bool LimitGroupsToMaximum(int Row, int Maximum);
// "(contains n Drivers)" for race row Row; empty for an enduro meeting or a controlled practice.
QString ContainedDriversText(int Row);
// "Do not call for race director", then every driver entered in any race row, once each, sorted
// without regard to case.
QStringList RaceDirectorItems();
// True when race row Row shows the finals controls (every method but rounds, and nothing in an
// enduro meeting, which shows neither).
bool RowShowsFinals(int Row);

// "This will remove any records for drivers in this class ... Driver Point Score ..."
inline constexpr int NoticeDriverPointScoreCleared = 81;

class TRaceRowEditor : public QWidget {
    Q_OBJECT

public:
    explicit TRaceRowEditor(QWidget* Parent = nullptr);

    // Binds every control to race row Row, builds the lists and applies the row's rules.
    void Bind(int Row);
    int Row() const { return FRow; }
    // Locks the controls while the row's class runs (RowLocked) and what restructures the
    // meeting while any race holds it (Restricting); frees them again otherwise.
    void SetRestrictions(bool RowLocked, bool Restricting);

    // What the screen does after a class-wide change: a refresh that counts a change.
    std::function<void(bool SetChanged)> RefreshScreen;
    // What the screen does when a field of the row was left: the row's line shows the value.
    std::function<void()> RowFieldLeft;

    // ---- Handlers, also run by the screen ----
    // The method list changed: it is committed and the group captions follow.
    void RaceMethodChanged();
    // A class-wide control was left.
    void ClassWideControlLeft(QWidget* Control);
    // A class-wide check box was clicked.
    void ClassWideCheckBoxClicked(TtvCheckBox* Box);
    // The finals count typed so far: the dropped-finals limit follows.
    void FinalsCountEdited();
    // A race of the controlled practice list was checked or unchecked.
    void PracticeRaceChecked(QListWidgetItem* Item);
    // The practice's caption says where its drivers come from.
    void ShowPracticeDriversSource();
    // The database class of the item chosen in the look-up box (0: none, or a typed text).
    int LookUpDatabaseClass() const;
    // The look-up box is done: a chosen database class is pasted into the row, a typed text
    // names it.
    void RaceNameLookUpDone();

private:
    void BuildControls();
    void ShowFinalsControls();
    // An enduro runs one race for its set time: its rows show no rounds, finals, gaps or
    // marshalling, and the duration is the enduro's.
    void ShowEnduroFace();
    void ApplyMethodCaptions();
    void FillPracticeRaces();

    int FRow = 1;
    bool FBinding = false;
    bool FRowLocked = false;
    bool FRestricting = false;

    QLabel* NoDriversLabel = nullptr;
    QLabel* GroupLabel = nullptr;
    TtvEdit* RaceNameEdit = nullptr;
    TtvDatabaseComboBox* RaceNameDatabaseComboBox = nullptr;
    TtvComboBox* RaceMethodComboBox = nullptr;
    TtvComboBox* StartMethodComboBox = nullptr;
    TtvComboBox* FirstLapComboBox = nullptr;
    TtvComboBox* DurationMethodComboBox = nullptr;
    TtvEdit* DefaultHeatDurationEdit = nullptr;
    TtvEdit* DefaultFinalDurationEdit = nullptr;
    TtvEdit* MinimumLapEdit = nullptr;
    TtvEdit* RaceGapEdit = nullptr;
    TtvComboBox* RaceGapMinsSecsComboBox = nullptr;
    TtvEdit* NumHeatsEdit = nullptr;
    QLabel* NumFinalsLabel = nullptr;
    TtvEdit* NumFinalsEdit = nullptr;
    QLabel* NumDroppedFinalsLabel = nullptr;
    TtvEdit* NumDroppedFinalsEdit = nullptr;
    QLabel* RoundsNoFinalsLabel = nullptr;
    TtvEdit* DroppedEdit = nullptr;
    TtvComboBox* DropMethodComboBox = nullptr;
    TtvComboBox* GridsForHeatsComboBox = nullptr;
    TtvComboBox* SortForFinalsComboBox = nullptr;
    QGroupBox* ClassWideGroupBox = nullptr;
    QGroupBox* GroupSettingsPanel = nullptr;
    QGroupBox* InEachGroupBox = nullptr;
    QLabel* InEachGroupExplanation = nullptr;
    QList<QLabel*> GroupLabels;
    QList<TtvEdit*> GroupEdits;
    TtvEdit* MaxCarsInRaceClassEdit = nullptr;
    TtvEdit* StaggeredSpreadEdit = nullptr;
    TtvEdit* StaggeredGapEdit = nullptr;
    TtvRadioButton* SpreadRadioButton = nullptr;
    TtvRadioButton* GapRadioButton = nullptr;
    TtvCheckBox* UseRandomStartCheckBox = nullptr;
    TtvCheckBox* UseRaceSirenCheckBox = nullptr;
    TtvComboBox* CountdownSoundSetComboBox = nullptr;
    TtvComboBox* StartRaceSoundsSetComboBox = nullptr;
    TtvCheckBox* IncludeInDPSCheckBox = nullptr;
    TtvCheckBox* IncludeInTrackRecordsCheckBox = nullptr;
    TtvComboBox* TrackLayoutComboBox = nullptr;
    TtvComboBox* RaceOtherClassComboBox = nullptr;
    TtvCheckBox* HeatSortCheckBox = nullptr;
    TtvCheckBox* ShowPracticeCheckBox = nullptr;
    TtvCheckBox* AutoCalcRaceCheckBox = nullptr;
    TtvEdit* AutoCalcRaceFeeEdit = nullptr;
    TtvEdit* RacePhoneticEdit = nullptr;
    TtvCheckBox* NoMarshallingCheckBox = nullptr;
    TtvComboBox* MarshalGroupComboBox = nullptr;
    TtvEdit* LapDistanceEdit = nullptr;
    TtvEdit* EstimateSecsEdit = nullptr;
    TtvEdit* EstimateEveryEdit = nullptr;
    TtvComboBox* RaceDirectorComboBox = nullptr;
    QGroupBox* ControlPracticeGroupBox = nullptr;
    TtvEdit* PracticeDurationEdit = nullptr;
    TtvComboBox* PracticeDurationMethodComboBox = nullptr;
    TtvEdit* PracticeSessionsEdit = nullptr;
    TtvEdit* PracticeMinimumLapEdit = nullptr;
    TtvEdit* PracticeGapEdit = nullptr;
    TtvComboBox* PracticeGapMinsSecsComboBox = nullptr;
    TtvComboBox* PracticeStartSoundsComboBox = nullptr;
    TtvEdit* PracticeEliminateDrivers1Edit = nullptr;
    TtvEdit* PracticeEliminateTime1Edit = nullptr;
    TtvComboBox* PracticeEliminateMinSecs1ComboBox = nullptr;
    TtvEdit* PracticeEliminateDrivers2Edit = nullptr;
    TtvEdit* PracticeEliminateTime2Edit = nullptr;
    TtvComboBox* PracticeEliminateMinSecs2ComboBox = nullptr;
    QLabel* RacesIncludedLabel = nullptr;
    QListWidget* RacesIncludedCheckListBox = nullptr;
    TtvCheckBox* RestrictPracticeCheckBox = nullptr;
    QLabel* SuperPolePanel = nullptr;
};
