#pragma once
// The running-order page of the meeting setup screen: the grid of OverallRaces, the details of
// the selected entry with its overrides of the class defaults, the schedule time, and dragging
// entries into another place. The page edits OverallRaces in place; the screen saves it.

#include <QPoint>
#include <QWidget>

class QAction;
class TGridRowDrag;
class QMenu;
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class TtvCheckBox;
class TtvComboBox;
class TtvEdit;
class TtvStringGrid;

// Set once the operator was offered the group-finals setting after moving an entry; for the
// rest of the run the offer is not made again.
extern bool GroupFinalsSettingOffered;
// How long the button must stay down on an entry before it drags.
inline constexpr int RunningOrderDragDelayMs = 500;

class TRunningOrderPage : public QWidget {
    Q_OBJECT

public:
    explicit TRunningOrderPage(QWidget* Parent = nullptr);

    // What the screen does for the page: a refresh (counting a change or not), re-applying the
    // restrictions of a running race, the Initialise and MultiEdit commands.
    std::function<void(bool SetChanged)> RefreshScreen;
    std::function<void()> ApplyRestrictions;
    std::function<void()> Initialise;
    std::function<void()> MultiEdit;

    // Refills the grid from OverallRaces.
    void FillMeetingOverallGrid();
    // Selects entry Row (1-based) and shows it in the detail panel.
    void MeetingOverallStringGridSelectCell(int Row);
    // The details let go of the entry they showed: the running order changed while the page was
    // not shown, so that entry may now stand elsewhere. Showing the page binds them afresh.
    void ReleaseDetails();
    int SelectedRow() const { return FSelectedRow; }
    // Locks the detail panel while the selected entry's class runs, and the commands that
    // restructure the running order while any race holds the meeting.
    void SetRestrictions(bool EntryLocked, bool Restricting);

    // ---- Commands ----
    void DeleteClick();
    void InsertClick();
    void GroupFinalsClick();
    // The grid's right-click menu is about to show.
    void RightClickMenuPopup();
    // Entry From dropped on grid row To: moved there with every field when To is another entry.
    void EntryDropped(int From, int To);

    // ---- Dragging (grid co-ordinates) ----
    // The entry row at Pos a drag may drop on, or NoDropRow.
    int MeetingOverallCheckIfDropOk(const QPoint& Pos) const;
    void GridMousePressed(const QPoint& Pos);
    void GridMouseMoved(const QPoint& Pos);
    void GridMouseReleased(const QPoint& Pos);
    // The drag timer's handler: the held button starts a drag.
    void DragTimerFired();
    // 0 idle, 1 button down and the timer armed, 2 dragging.
    int DragState() const;
    QTimer* DragTimer() const;
    QLabel* DragWindow() const;

private:
    void BuildControls();
    void BuildRightClickMenu();
    void OfferGroupFinalsSetting(const QString& Text);
    void StartMethodDefaultClicked();
    void RaceTimeDefaultClicked();
    void PriorGapDefaultClicked();
    void CallCountdownDefaultClicked();
    void ShowOverrideStates();
    bool RefusedInEnduro() const;

    int FSelectedRow = 0;
    TGridRowDrag* FDrag = nullptr;
    bool FShowing = false;

    TtvStringGrid* MeetingOverallStringGrid = nullptr;
    QMenu* MeetingSetupRightClickPopupMenu = nullptr;
    QAction* DeleteMeetingRightClickMenuItem = nullptr;
    QLabel* NotInScheduleLabel = nullptr;
    QWidget* MeetingRightHolderPanel = nullptr;
    QLabel* MeetingPanel = nullptr;
    QGroupBox* MeetingScheduleGroupBox = nullptr;
    QLabel* ScheduleWarningLabel = nullptr;
    QLabel* ScheduleLabel = nullptr;
    TtvComboBox* OverallRaceComboBox = nullptr;
    TtvComboBox* MeetingRoundComboBox = nullptr;
    QCheckBox* MeetingStartMethodDefaultCheckBox = nullptr;
    TtvComboBox* MeetingStartMethodComboBox = nullptr;
    QLabel* MeetingDefaultStartMethodLabel = nullptr;
    QCheckBox* MeetingCallCountdownDefaultCheckBox = nullptr;
    TtvCheckBox* MeetingDoNotCallCountdownCheckBox = nullptr;
    QCheckBox* MeetingRaceTimeDefaultCheckBox = nullptr;
    TtvEdit* MeetingRaceTimeEdit = nullptr;
    QLabel* MeetingDefaultRaceTimeLabel = nullptr;
    QCheckBox* MeetingPriorGapDefaultCheckBox = nullptr;
    TtvEdit* MeetingPriorGapEdit = nullptr;
    QLabel* MeetingDefaultPriorGapLabel = nullptr;
};
